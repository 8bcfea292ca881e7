/*
 * Tests the file source first on its own and then inside a running engine. The first tests cover
 * its JSON form and its check of a file on disk. The engine tests hand a source to the engine's
 * list, start it, and watch the reader through the log, progress and error callbacks and a
 * position subscriber. Recording makes the input, with positions that can be worked out from the
 * second they belong to, so the expected longitudes show which lines were played. The engine tests
 * also set the global NMEAEngine before use and clear it after Stop.
 */
#include "TestSupport.h"
#include "uDM_NMEAEngine.h"
#include "uNMEASource_File.h"
#include "uNMEAUtils.h"
#include "uReadingThread_File.h"
#include "uRWOSubscriptionManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <random>

namespace {

// Appends the checksum as '*' and two hex digits, padded with a zero: a checksum of 10 becomes
// "*0A". toUpper applies to that suffix alone, so the body keeps its case.
QString Sealed(const QString& aBody) {
    return aBody + QStringLiteral("*%1").arg(CalculateChecksum(aBody), 2, 16, QChar(u'0')).toUpper();
}

// A position report a second apart, each a little further east, so every one is new.
QByteArray Recording(int aSeconds) {
    // Each second gives two lines, a position and a heading, so 40 seconds make 80 lines. aSeconds
    // has to stay at 50 or below, because the longitude minutes are 10 + s and must remain under
    // 60.
    QByteArray bytes;
    for (int s = 0; s < aSeconds; ++s) {
        const QString time = QStringLiteral("1200%1").arg(s, 2, 10, QChar('0'));
        const QString lon = QStringLiteral("004%1.0000").arg(10 + s); // 4 degrees, 10 + s minutes
        bytes +=
            Sealed("$GPRMC," + time + ",A,5230.0000,N," + lon + ",E,5.0,90.0,010624,,").toLatin1() + "\r\n";
        bytes += Sealed("$HEHDT,272.5,T").toLatin1() + "\r\n";
    }
    return bytes;
}

// Collects the longitude, held in Y of the point, as text with four decimals, so tests can compare
// lists exactly without floating point tolerance.
class TPositions : public IRWODataSubscriber {
public:
    void UpdateData(const QString&, std::int32_t, const TValue& Value, TDateTime) override {
        Longitudes << QString::number(Value.AsType<TPointF>().Y, 'f', 4);
    }
    QStringList Longitudes;
};

} // namespace

TEST(FileSource, ProfileEntrySettingsAndRegistration) {
    auto factory = FindNMEASourceClass("TNMEASource_File");
    ASSERT_TRUE(factory);
    std::unique_ptr<TNMEASource> made = factory();
    auto* file = dynamic_cast<TNMEASource_File*>(made.get());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->StartLine(), 0);
    file->SetDisplayName("Trip");
    file->SetID(4);
    file->SetFilename("/data/trip.nmea");
    file->SetStartLine(120);
    // The whole text is compared, so the order of the keys is part of what is checked, not just
    // their values.
    EXPECT_EQ(
        file->ToJSON().dump(),
        R"({"classtype":"TNMEASource_File","displayname":"Trip","id":4,"options":{"fornavigationdata":false,)"
        R"("fornavigationdatavdo":false,"foraisdata":false,"startwithapp":false,)"
        R"("usechecksumvalidation":false},"filename":"/data/trip.nmea","startline":120})");
    EXPECT_EQ(file->SettingsAsString(), "Filename = /data/trip.nmea");

    struct Case {
        const char* Name;
        const char* Json;
        QString Filename;
        int StartLine;
    };
    const Case cases[] = {
        {"both keys", R"({"filename":"/x.nmea","startline":7,"options":{"startwithapp":true}})", "/x.nmea",
         7},
        {"no start line keeps the value", R"({"filename":"/y.nmea","options":{"startwithapp":true}})",
         "/y.nmea", 120},
        {"no file name leaves it empty", R"({"startline":3})", "", 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        // Both values are set again for each case: 120 shows whether an absent start line is left
        // alone, and true shows that FromJSON really switches StartWithApp off.
        file->SetStartLine(120);
        file->Options().SetStartWithApp(true);
        file->FromJSON(TJSONValue::parse(k.Json));
        EXPECT_EQ(file->Filename(), k.Filename);
        EXPECT_EQ(file->StartLine(), k.StartLine);
        EXPECT_FALSE(file->Options().StartWithApp()); // a recording never plays at program start
    }
}

TEST(FileSource, ConnectivityCheckProbesTheFile) {
    TTempDir dir;
    QByteArray junk(5000, '\0');
    // The fixed seed gives the same junk bytes on each run.
    std::mt19937 random(15);
    for (char& c : junk)
        c = static_cast<char>(random());
    struct Case {
        const char* Name;
        QString Path;
        bool Checksums;
        bool Result;
        bool FileAvailable;
        QString Message;
    };
    // File availability and NMEA detection are separate answers: junk and bad checksums leave the
    // file available while the check itself fails. Only the missing file turns both off.
    const Case cases[] = {
        {"recording", dir.Write("trip.nmea", Recording(3)), true, true, true, ""},
        {"binary junk", dir.Write("junk.bin", junk), false, false, true, "Geen NMEA gevonden"},
        {"only bad checksums",
         dir.Write("bad.nmea", "$GPRMC,120000,A,5230.0,N,00450.0,E,5.0,90.0,010624,,*00\r\n"), true, false,
         true, "Geen NMEA gevonden"},
        {"missing file", dir.File("missing.nmea"), false, false, false, "File not found"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TNMEASource_File source;
        source.SetFilename(k.Path);
        source.Options().SetUseChecksumValidation(k.Checksums);
        EXPECT_EQ(source.CheckConnectivity(), k.Result);
        EXPECT_EQ(source.FileAvailable(), k.FileAvailable);
        // GetAvailable follows the file and not its content, so it is true for the junk file too.
        EXPECT_EQ(source.GetAvailable(), k.FileAvailable);
        EXPECT_EQ(source.NMEAAvailable(), k.Result);
        EXPECT_EQ(source.Message(), k.Message);
        if (k.Result) {
            EXPECT_TRUE(source.SentenceTypes().Contains(TSentenceType::stRMC));
            EXPECT_TRUE(source.DetectedTraffic().Contains(TTrafficType::ttNavigationData));
        } else {
            EXPECT_TRUE(source.SentenceTypes().IsEmpty());
        }
    }
}

// Through the real engine: the file source's reader is the file reader with the engine's
// playback speed, its positions reach a subscriber, pausing stops it and resuming plays it
// again from its start line.
TEST(FileSource, EnginePlaysPausesAndResumesARecording) {
    TTempDir dir;
    // Declared before the engine, whose destruction still reports to them.
    QStringList logs;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    int userErrors = 0;
    auto positions = std::make_shared<TPositions>();
    TNMEAEngine engine;
    NMEAEngine = &engine;
    engine.OnLog = [&](TObject*, const QString& m) { logs << m; };
    engine.OnReadingProgress = [&](TObject*, int, std::int64_t aMax, std::int64_t aValue) {
        progress.emplace_back(aMax, aValue);
    };
    engine.OnReadingError = [&](TObject*, int, const QString&, int) { ++userErrors; };
    engine.RWOSubscriptionManager()->Subscribe("position", positions);
    engine.SetFilePlaybackSpeed(10);

    // The engine's list takes ownership, so a plain pointer is kept for the calls that follow.
    auto owned = std::make_unique<TNMEASource_File>();
    TNMEASource_File* source = owned.get();
    source->SetDisplayName("Trip");
    source->SetFilename(dir.Write("trip.nmea", Recording(40)));
    source->SetStartLine(2); // starts at the second position
    source->Options().SetForNavigationData(true);
    source->Options().SetUseChecksumValidation(true);
    engine.Sources()->Add(std::move(owned));

    auto* reader = dynamic_cast<TFileReadingThread*>(engine.StartSource(source));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetSpeedMultiplier(), 10);
    EXPECT_EQ(reader->GetNMEATimeOut(), 30000u);
    // The first report is already there when StartSource returns: a maximum of 80 lines, with 0
    // played.
    EXPECT_EQ(progress.front(), (std::pair<std::int64_t, std::int64_t>{80, 0}));
    ASSERT_TRUE(WaitFor([&] { return positions->Longitudes.size() >= 3; }));
    EXPECT_EQ(positions->Longitudes.mid(0, 3), QStringList({"4.1833", "4.2000", "4.2167"}));
    engine.SetFilePlaybackSpeed(2); // reaches the running reader
    EXPECT_EQ(reader->GetSpeedMultiplier(), 2);

    // From here on the reader pointer must not be used, as pausing ends that thread. The resumed
    // reader is fetched anew from SourceThreads.
    engine.PauseSource(source);
    EXPECT_TRUE(source->GetIsPausing());
    EXPECT_FALSE(source->GetIsRunning());
    ASSERT_TRUE(WaitFor([&] { return engine.SourceThreads().Count() == 0; }));
    // Handles events still queued for this thread, so late positions arrive before the list is
    // measured and cleared.
    QCoreApplication::processEvents();
    // 39 is the full count: 40 positions less the one before the start line.
    EXPECT_LT(positions->Longitudes.size(), 39); // paused before the end of the recording

    // Cleared so that the next entries come from the resumed reader. They begin at 4.1833 again,
    // which shows a replay from the start line and not from the point of pausing.
    positions->Longitudes.clear();
    engine.ResumeSource(source);
    EXPECT_FALSE(source->GetIsPausing());
    ASSERT_EQ(engine.SourceThreads().Count(), 1);
    // The new reader gets the engine's current speed of 2, not the 10 that the first one started
    // with.
    EXPECT_EQ(dynamic_cast<TFileReadingThread*>(engine.SourceThreads()[0])->GetSpeedMultiplier(), 2);
    ASSERT_TRUE(WaitFor([&] { return positions->Longitudes.size() >= 2; }));
    EXPECT_EQ(positions->Longitudes.mid(0, 2), QStringList({"4.1833", "4.2000"}));
    EXPECT_TRUE(source->GetIsRunning());

    // Played to the end at full speed: the last progress is every line of the file.
    engine.SetFilePlaybackSpeed(0);
    ASSERT_TRUE(WaitFor([&] { return engine.SourceThreads().Count() == 0; }, std::chrono::seconds(30)));
    QCoreApplication::processEvents();
    EXPECT_EQ(progress.back(), (std::pair<std::int64_t, std::int64_t>{80, 80}));
    // Counted since the clear, so this is one complete pass from the start line.
    EXPECT_EQ(positions->Longitudes.size(), 39);
    EXPECT_FALSE(source->GetIsRunning());
    EXPECT_EQ(userErrors, 0);
    engine.Stop();
    NMEAEngine = nullptr;
}

// A file that cannot be opened is only logged by the engine, and its source stops.
TEST(FileSource, EngineLogsAnUnopenableFileAndStopsTheSource) {
    TTempDir dir;
    QStringList logs;
    int userErrors = 0;
    TNMEAEngine engine;
    NMEAEngine = &engine;
    engine.OnLog = [&](TObject*, const QString& m) { logs << m; };
    engine.OnReadingError = [&](TObject*, int, const QString&, int) { ++userErrors; };
    auto owned = std::make_unique<TNMEASource_File>();
    TNMEASource_File* source = owned.get();
    source->SetDisplayName("Gone");
    source->SetFilename(dir.File("gone.nmea"));
    engine.Sources()->Add(std::move(owned));
    // Starting succeeds even though the file does not exist. The failure shows up afterwards, as a
    // log line and the end of the reader.
    ASSERT_NE(engine.StartSource(source), nullptr);
    ASSERT_TRUE(WaitFor([&] { return engine.SourceThreads().Count() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(userErrors, 0);
    // The expected text includes the system's own wording for a missing file, so it depends on the
    // platform and its language.
    EXPECT_TRUE(
        logs.contains(QStringLiteral("Error on source %1 (Gone): Error opening file '%2': No such file or "
                                     "directory (Pcode: 9011) (code: 9011)")
                          .arg(source->ID())
                          .arg(dir.File("gone.nmea"))))
        << logs.join("\n").toStdString();
    EXPECT_FALSE(source->GetIsRunning());
    engine.Stop();
    NMEAEngine = nullptr;
}
