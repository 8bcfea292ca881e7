/*
 * Runs a position-based NMEA source against a scripted platform position source. Track file
 * validation is tested first, directly on files in a temporary directory; then come the
 * connectivity check, its cancellation, the sensor probes and the settings. A check case sets up a
 * TPositionSourceOverride before it creates the source, runs the check through RunCheck and then
 * reads the outcome from the source's diagnosis code, messages, sentence types and traffic. The
 * override also counts how often the platform was asked, which tells a live check from one that
 * uses a test track.
 */
#include "TestPositionSource.h"
#include "TestSupport.h"
#include "uNMEASource_WLS.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

// Runs the source's check the way the source manager does: on the check's own thread, with
// the outcome reported on the main thread.
bool RunCheck(TNMEASource_WLS& aSource) {
    // Plain bools are enough: the callback runs on the main thread, the same thread that waits
    // below, so neither flag is shared between threads. For the same reason it does not matter
    // that done is set before result.
    bool done = false;
    bool result = false;
    aSource.StartCheckConnectivity(nullptr, [&](TNMEASource*, bool aSuccess) {
        done = true;
        result = aSuccess;
    });
    EXPECT_TRUE(WaitFor([&] { return done; }, std::chrono::seconds(30)));
    return result;
}

// Writes the byte-order mark FF FE and then the low byte of each code unit before the high one.
// '5' (0x0035) becomes 35 00, so a reader that takes the file for 8-bit text would meet a zero
// byte after each digit.
QByteArray Utf16LE(const QString& aText) {
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar ch : aText) {
        bytes.append(static_cast<char>(ch.unicode() & 0xFF));
        bytes.append(static_cast<char>(ch.unicode() >> 8));
    }
    return bytes;
}

} // namespace

TEST(NMEASourceWLS, TestTrackFileValidation) {
    TTempDir dir;
    struct TCase {
        const char* Name;
        QByteArray Content; // null: the file is not written
        bool Valid;
        // Compared in full, also for valid files, where it must be empty.
        QString Error;
    };
    const TCase cases[] = {
        {"two points", "52.1 4.2\n52.2 4.3\n", true, ""},
        {"one point and blank lines", "\n  52.1 4.2  \n\n   \n", false,
         "Test track file must contain at least two valid latitude/longitude pairs."},
        {"third field and semicolons", "52.1;4.2;hello\n52.2;;4.3\n", true, ""},
        {"tabs, commas and bounds", "90\t180\n-90 , -180\n", true, ""},
        {"single number", "52.1 4.2\n\n53.0\n", false,
         "Invalid test track line 3: expected latitude/longitude pair."},
        {"latitude out of range", "95,4\n52 4\n", false, "Latitude out of range on line 1: 95.000000."},
        {"longitude out of range", "52 4\n52 -180.5\n", false,
         "Longitude out of range on line 2: -180.500000."},
        {"latitude no number", "52 4\nabc 4\n", false, "Invalid latitude on line 2: \"abc\"."},
        {"longitude no number", "52 4.5x\n", false, "Invalid longitude on line 1: \"4.5x\"."},
        {"not a finite number", "nan 4\n52 4\n", false, "Invalid latitude on line 1: \"nan\"."},
        {"empty file", "", false,
         "Test track file must contain at least two valid latitude/longitude pairs."},
        {"UTF-16 with byte-order mark", Utf16LE("52 4\n53 5\n"), true, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case writes the same file name again. The "empty file" case does put a file on
        // disk, since a QByteArray made from "" is empty but not null; its expected message is
        // therefore about missing pairs, not about a missing file.
        const QString file = dir.Write(QStringLiteral("track.txt"), c.Content);
        // Starts with leftover text, so a valid file passes only if the validator clears the
        // message itself.
        QString error = "stale";
        EXPECT_EQ(TNMEASource_WLS::IsValidTestTrackFile(file, error), c.Valid);
        EXPECT_EQ(error, c.Error);
    }
    QString error;
    // A name of blanks only counts as no name, with a message of its own.
    EXPECT_FALSE(TNMEASource_WLS::IsValidTestTrackFile("  ", error));
    EXPECT_EQ(error, "No test track file specified.");
    // The trailing blank shows that the message quotes the path as the caller gave it, not a
    // trimmed one.
    const QString missing = dir.File("gone.txt") + " ";
    EXPECT_FALSE(TNMEASource_WLS::IsValidTestTrackFile(missing, error));
    EXPECT_EQ(error, QString("Test track file \"%1\" does not exist.").arg(missing));
}

TEST(NMEASourceWLS, CheckSucceedsOnlyWithAFreshFixOrAValidTestTrack) {
    TTempDir dir;
    const QString good = dir.Write("good.txt", "52.1 4.2\n52.2 4.3\n");
    const QString bad = dir.Write("bad.txt", "52.1 4.2\n");
    using A = TPositionScript::TAnswer;
    struct TCase {
        const char* Name;
        QString TestFile;
        bool NoSource;
        TPositionScript Script;
        // The expected outcome of the check, and also whether the source must afterwards report
        // NMEA, RMC sentences and navigation data.
        bool Result;
        TConnectivityDiagCode Code;
        QString Message;
        // Only the end of the technical message is compared; empty means the case does not look at
        // it.
        QString TechnicalEnd;
    };
    // Differs from netFix only in the positioning methods. That alone decides between
    // cdcWLSFixGoodGPS and cdcWLSFixGoodLocation, and whether the message speaks of a GPS sensor.
    const TPositionScript gpsFix{A::Fix, 52.25, 4.5, QGeoPositionInfoSource::NoError,
                                 QGeoPositionInfoSource::SatellitePositioningMethods};
    const TPositionScript netFix{A::Fix, 52.25, 4.5, QGeoPositionInfoSource::NoError,
                                 QGeoPositionInfoSource::NonSatellitePositioningMethods};
    // The default script gives no answer, but its methods still make the source count as a GPS
    // sensor, as the expected message shows.
    const TPositionScript silent{};
    // An access error has a diagnosis code of its own. The closed error below shares its code with
    // the silent source, and only the messages tell those two apart.
    const TPositionScript denied{A::Error, 0, 0, QGeoPositionInfoSource::AccessError,
                                 QGeoPositionInfoSource::SatellitePositioningMethods};
    const TPositionScript closed{A::Error, 0, 0, QGeoPositionInfoSource::ClosedError,
                                 QGeoPositionInfoSource::SatellitePositioningMethods};
    // The failing test tracks are paired with a script that would deliver a good fix. If a bad
    // track made the check fall back to the live sensor, these cases would succeed and the test
    // would notice.
    const TCase cases[] = {
        {"valid test track", good, false, silent, true, TConnectivityDiagCode::cdcWLSFixUsable,
         "WLS test mode active. Valid test track file found: " + good, ""},
        {"invalid test track", bad, false, gpsFix, false, TConnectivityDiagCode::cdcWLSTestStartFailed,
         "WLS test could not be started.", "at least two valid latitude/longitude pairs."},
        {"missing test track", dir.File("none.txt"), false, gpsFix, false,
         TConnectivityDiagCode::cdcWLSTestStartFailed, "WLS test could not be started.",
         QString("Test track file \"%1\" does not exist.").arg(dir.File("none.txt"))},
        {"no position source", "", true, gpsFix, false, TConnectivityDiagCode::cdcWLSNoGPSSensorFound,
         "No location sensor found.", ""},
        {"satellite fix", "", false, gpsFix, true, TConnectivityDiagCode::cdcWLSFixGoodGPS,
         "GPS location sensor found. Fix received: lat=52.250000 lon=4.500000", ""},
        {"network fix", "", false, netFix, true, TConnectivityDiagCode::cdcWLSFixGoodLocation,
         "Location sensor found. Fix received: lat=52.250000 lon=4.500000", ""},
        {"source without a fix", "", false, silent, false, TConnectivityDiagCode::cdcWLSGPSSensorFoundNoFix,
         "GPS location sensor found, but no fix received within 300 ms.", ""},
        {"access refused", "", false, denied, false, TConnectivityDiagCode::cdcAccessDenied,
         "Location access denied.", ": AccessError"},
        {"source closed", "", false, closed, false, TConnectivityDiagCode::cdcWLSGPSSensorFoundNoFix,
         "GPS location sensor found, but it reported an error.", ": ClosedError"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Must exist before the check asks for a position source. Declared before the source, it
        // is also destroyed after it.
        TPositionSourceOverride platform(c.Script, c.NoSource);
        TNMEASource_WLS source;
        source.SetTestFilename(c.TestFile);
        // Only a source that never answers waits the whole probe; one that answers may be
        // slow to do so on a loaded machine.
        source.SetFixProbeTimeoutMs(c.Script.Answer == A::Nothing ? 300 : 30000);
        // Has to come first: the lines below read what this check left behind in the source.
        EXPECT_EQ(RunCheck(source), c.Result);
        EXPECT_EQ(source.DiagCode(), c.Code);
        EXPECT_EQ(source.Message(), c.Message);
        EXPECT_TRUE(c.TechnicalEnd.isEmpty() || source.TechnicalMessage().endsWith(c.TechnicalEnd))
            << source.TechnicalMessage().toStdString();
        EXPECT_EQ(source.NMEAAvailable(), c.Result);
        EXPECT_EQ(source.SentenceTypes().Contains(TSentenceType::stRMC), c.Result);
        EXPECT_EQ(source.DetectedTraffic().Contains(TTrafficType::ttNavigationData), c.Result);
        // Only the live check asks the platform.
        EXPECT_EQ(platform.Created(), c.TestFile.isEmpty() ? 1 : 0);
    }
}

TEST(NMEASourceWLS, ACancelledCheckStopsWaitingForAFix) {
    TPositionSourceOverride platform; // a source that never answers
    TNMEASource_WLS source;
    // Ten minutes, so that within this test only the cancel can end the wait for a fix.
    source.SetFixProbeTimeoutMs(600000);
    bool completed = false;
    source.StartCheckConnectivity(nullptr, [&](TNMEASource*, bool) { completed = true; });
    // Waits until the check thread has asked the platform. A cancel before that could stop the
    // check early and would not show that the wait for a fix can be broken off.
    ASSERT_TRUE(WaitFor([&] { return platform.Created() == 1; }));
    source.CancelCheckConnectivity(); // returns once the check thread has ended
    EXPECT_FALSE(source.GetIsCheckingConnectivity());
    // Lets calls queued for the main thread run, so a completion that was already posted before
    // the cancel would show up here.
    QCoreApplication::processEvents();
    EXPECT_FALSE(completed);
}

TEST(NMEASourceWLS, SensorProbesAndSettings) {
    struct TCase {
        const char* Name;
        bool NoSource;
        QGeoPositionInfoSource::PositioningMethods Methods;
        bool Location;
        bool GPS;
    };
    // A source counts as a location sensor whatever its methods, but as GPS only if they include
    // satellites. AllPositioningMethods contains the satellite flag, so it passes both probes.
    const TCase cases[] = {
        {"none", true, QGeoPositionInfoSource::SatellitePositioningMethods, false, false},
        {"satellite", false, QGeoPositionInfoSource::SatellitePositioningMethods, true, true},
        {"all methods", false, QGeoPositionInfoSource::AllPositioningMethods, true, true},
        {"network only", false, QGeoPositionInfoSource::NonSatellitePositioningMethods, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPositionScript script;
        script.Methods = c.Methods;
        TPositionSourceOverride platform(script, c.NoSource);
        EXPECT_EQ(TNMEASource_WLS::LocationSensorAvailable(), c.Location);
        EXPECT_EQ(TNMEASource_WLS::GPSSensorAvailable(), c.GPS);
    }
    TNMEASource_WLS source;
    EXPECT_EQ(source.ReportIntervalMs(), 1000u);
    EXPECT_EQ(source.SettingsAsString(), "ReportInterval=1000ms");
    source.SetReportIntervalMs(250);
    source.SetTestFilename("/tmp/track.txt");
    // The test file name set above does not appear in the settings text.
    EXPECT_EQ(source.SettingsAsString(), "ReportInterval=250ms");
    // Nothing of its own goes into the profile file.
    TNMEASource_WLS fresh;
    // One source has a changed interval and a test file, the other only defaults. Equal sizes mean
    // that neither setting added an entry.
    EXPECT_EQ(source.ToJSON().size(), fresh.ToJSON().size());
    // Loading the changed source's JSON leaves the defaults in place: the interval stays 1000, not
    // 250, and no test file name comes across.
    fresh.FromJSON(source.ToJSON());
    EXPECT_EQ(fresh.ReportIntervalMs(), 1000u);
    EXPECT_TRUE(fresh.TestFilename().isEmpty());
}
