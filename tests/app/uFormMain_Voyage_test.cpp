// A recorded voyage played through the real boat-data engine (a file source) into the main
// window on the offscreen platform: the own ship follows the fixes on the chart, each fix is
// handled once, course-up turns the chart, the instruments show the last fix, and an AIS
// target appears with its name and goes at the end of its lifespan.

#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uAISListener_Map.h"
#include "uAISManager.h"
#include "uAISRectangle.h"
#include "uAISSettings.h"
#include "uAreaTileDbReaderCache.h"
#include "uChartSources.h"
#include "uDM_NMEAEngine.h"
#include "uFMXLEDIndicator.h"
#include "uFormMain.h"
#include "uFrameMap.h"
#include "uFrameNotification.h"
#include "uGeneralSettings.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uLogging.h"
#include "uMainWindowHooks.h"
#include "uMyShip.h"
#include "uNMEASource.h"
#include "uSettingsObject.h"
#include "uTrack.h"
#include "uTrackingTypes.h"
#include "uTracks.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <QVariantAnimation>

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A number as the instruments write it: with the decimal separator of the user's language.
QString InLanguage(const QString& aText) {
    QString text = aText;
    return text.replace(u'.', clDecimalSeparator(Settings->GeneralSettings()->Language()));
}
QString SpeedUnit(TUnitSpeed aUnit) {
    return QLatin1Char(' ') + clUnitSpeedShort(Settings->GeneralSettings()->Language(), aUnit);
}

QByteArray Sentence(const QByteArray& aBody) {
    unsigned sum = 0;
    for (char c : aBody.mid(1))
        sum ^= static_cast<unsigned char>(c);
    return aBody + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// Builds AIS payloads bit by bit and armours them.
class TPayloadWriter {
public:
    TPayloadWriter& Put(std::uint32_t aValue, int aBits) {
        for (int i = aBits - 1; i >= 0; --i)
            fBits.push_back(((aValue >> i) & 1u) != 0);
        return *this;
    }
    TPayloadWriter& PutText(const char* aText, int aChars) {
        for (int i = 0; i < aChars; ++i) {
            const char c = i < static_cast<int>(std::strlen(aText)) ? aText[i] : '@';
            Put(static_cast<std::uint32_t>(c >= 64 ? c - 64 : c), 6);
        }
        return *this;
    }
    QByteArray Armoured(int& aFill) const {
        std::vector<bool> bits = fBits;
        aFill = static_cast<int>((6 - bits.size() % 6) % 6);
        bits.resize(bits.size() + static_cast<std::size_t>(aFill), false);
        QByteArray text;
        for (std::size_t i = 0; i < bits.size(); i += 6) {
            int v = 0;
            for (std::size_t j = 0; j < 6; ++j)
                v = v * 2 + (bits[i + j] ? 1 : 0);
            text += static_cast<char>(v < 40 ? v + 48 : v + 56);
        }
        return text;
    }

private:
    std::vector<bool> fBits;
};

// An extended class B report (type 19): position, speed, course and the name in one line.
QByteArray Type19(std::uint32_t aMMSI, double aLat, double aLng, double aSoG, double aCoG,
                  const char* aName) {
    TPayloadWriter w;
    w.Put(19, 6).Put(0, 2).Put(aMMSI, 30).Put(0, 8).Put(std::uint32_t(std::lround(aSoG * 10)), 10).Put(0, 1);
    w.Put(std::uint32_t(std::lround(aLng * 600000)), 28).Put(std::uint32_t(std::lround(aLat * 600000)), 27);
    w.Put(std::uint32_t(std::lround(aCoG * 10)), 12).Put(511, 9).Put(30, 6).Put(0, 4);
    w.PutText(aName, 20)
        .Put(37, 8)
        .Put(10, 9)
        .Put(2, 9)
        .Put(2, 6)
        .Put(2, 6)
        .Put(1, 4)
        .Put(0, 1)
        .Put(0, 1)
        .Put(0, 1)
        .Put(0, 4);
    int fill = 0;
    const QByteArray payload = w.Armoured(fill);
    return Sentence("!AIVDM,1,1,,B," + payload + "," + QByteArray::number(fill));
}

QByteArray Coordinate(double aDegrees, int aDegreeDigits) {
    const int degrees = int(aDegrees);
    const double minutes = (aDegrees - degrees) * 60;
    return QByteArray::number(degrees).rightJustified(aDegreeDigits, '0') +
           QByteArray::number(minutes, 'f', 4).rightJustified(7, '0');
}

struct TFixRow {
    double Lat, Lng, SoG, CoG;
};

// One fix a second heading north-east, each as RMC, GGA, VTG and HDT of the same second,
// with an AIS report of a sailing yacht among them.
QByteArray Voyage(const std::vector<TFixRow>& aFixes) {
    QByteArray text;
    for (std::size_t i = 0; i < aFixes.size(); ++i) {
        const TFixRow& f = aFixes[i];
        const QByteArray time = "1200" + QByteArray::number(int(i)).rightJustified(2, '0') + ".00";
        const QByteArray lat = Coordinate(f.Lat, 2), lng = Coordinate(f.Lng, 3);
        const QByteArray sog = QByteArray::number(f.SoG, 'f', 1), cog = QByteArray::number(f.CoG, 'f', 1);
        text +=
            Sentence("$GPRMC," + time + ",A," + lat + ",N," + lng + ",E," + sog + "," + cog + ",281226,,,A");
        text += Sentence("$GPGGA," + time + "," + lat + ",N," + lng + ",E,1,08,0.9,1.0,M,47.0,M,,");
        text += Sentence("$GPVTG," + cog + ",T,,M," + sog + ",N," +
                         QByteArray::number(f.SoG * 1.852, 'f', 1) + ",K,A");
        text += Sentence("$GPHDT," + cog + ",T");
        if (i % 2 == 0)
            text += Type19(244000001, 52.20 + 0.001 * double(i), 5.35, 4.5, 270, "ZEEMEEUW");
    }
    return text;
}

class FormMainVoyageTest : public ::testing::Test {
protected:
    void SetUp() override {
        fProfile.Prepare();
        fProfile.Write(gIniFilename, QStringLiteral("[general]\nautosaveintervalsec=600\n"));
        fRecording = fProfile.Home() + "/reis.nmea";
        for (int i = 0; i < cFixes; ++i)
            // Speed and course change a little every second, so each fix brings three changed
            // values.
            fFixes.push_back({52.10 + 0.002 * i, 5.20 + 0.003 * i, 5.0 + 0.1 * i, 40.0 + i});
        WriteFile(fRecording, Voyage(fFixes));
        fProfile.WriteSources(QStringLiteral(R"({"sources":[
            {"classtype":"TNMEASource_File","displayname":"Reis","id":2,
             "options":{"fornavigationdata":true,"foraisdata":true,"startwithapp":false},"filename":"%1"}]})")
                                  .arg(fRecording)
                                  .toUtf8());
        ASSERT_TRUE(BeginMainWindowTest(fProfile.Home() + "/test-log.txt"));
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
    }
    void TearDown() override {
        EndMainWindow(fForm);
        EndMainWindowServices();
    }

    TFormMain& StartForm() {
        StartMainWindow(fForm);
        EXPECT_TRUE(WaitFor([&] { return AreaColourShare(fForm->layoutMain->grab().toImage()) > 0.5; },
                            std::chrono::seconds(60)));
        return *fForm;
    }
    void Play(TFormMain& aForm) {
        aForm.Engine()->SetFilePlaybackSpeed(20);
        TNMEASource* source = aForm.Engine()->Sources()->ByID(2);
        ASSERT_NE(source, nullptr);
        ASSERT_NE(aForm.Engine()->StartSource(source), nullptr);
    }
    // Where a position stands in the map control, and the control as the user sees it.
    static QPointF OnScreen(TFrameMap& aFrame, double aLat, double aLng) {
        return aFrame.Map->MapToControl(aFrame.Map->LatLngToXY(aLat, aLng));
    }
    // How many pixels around a point differ from the chart's own colour.
    static int DrawnAround(const QImage& aImage, QPointF aAt, int aRadius) {
        int drawn = 0;
        for (int dy = -aRadius; dy <= aRadius; ++dy)
            for (int dx = -aRadius; dx <= aRadius; ++dx) {
                const int x = int(std::lround(aAt.x())) + dx, y = int(std::lround(aAt.y())) + dy;
                if (x < 0 || y < 0 || x >= aImage.width() || y >= aImage.height())
                    continue;
                const QRgb p = aImage.pixel(x, y);
                if (std::abs(qRed(p) - qRed(cAreaTileColour)) > 12 ||
                    std::abs(qGreen(p) - qGreen(cAreaTileColour)) > 12 ||
                    std::abs(qBlue(p) - qBlue(cAreaTileColour)) > 12)
                    ++drawn;
            }
        return drawn;
    }
    static void Click(QWidget* aWidget) { ClickAsUser(aWidget); }
    static double BearingDeg(double aLat1, double aLng1, double aLat2, double aLng2) {
        const double p1 = aLat1 * M_PI / 180, p2 = aLat2 * M_PI / 180, dl = (aLng2 - aLng1) * M_PI / 180;
        const double y = std::sin(dl) * std::cos(p2);
        const double x = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl);
        return std::fmod(std::atan2(y, x) * 180 / M_PI + 360, 360);
    }

    static constexpr int cFixes = 12;
    TMainWindowProfile fProfile;
    QString fRecording;
    std::vector<TFixRow> fFixes;
    std::unique_ptr<TFormMain> fForm;
    QPointF fAt;
};

} // namespace

TEST_F(FormMainVoyageTest, TheShipFollowsTheVoyageOneFixAtATime) {
    TFormMain& form = StartForm();
    TFrameMap& frame = *form.FrameMap();
    frame.SetPlotFixes(true);
    // A recording track: every fix handed on becomes one point.
    TTrack* track = Settings->Tracks()->Add();
    ASSERT_NE(track, nullptr);
    track->SetRecordingEnabled(true);
    track->SetRecordingInterval(0);
    track->Start();
    Settings->Tracks()->MarkTrackActive(track);
    EXPECT_FALSE(frame.ShipVisible()); // cleared at the first show
    EXPECT_EQ(form.Strip()->lblGPSLatitude->text(), "-");

    // What the user sees while the voyage plays: halfway the chart goes course-up, and at the
    // last fix the window is looked at (at the end of the file the source stops and the ship
    // goes again).
    struct TSeen {
        bool Visible = false, CentreButton = false;
        double Lat = 0, Lng = 0, Rotation = 0;
        int Angle = -1;
        TECLinePoint VectorFrom, VectorTo;
        QImage Shot;
        QString GPSLatitude, SoG, CoG;
    } seen;
    int handled = 0;
    frame.OnFixDispatched = [&](TDateTime, double, double, double, double, double) {
        ++handled;
        // From halfway the user asks for course-up, as soon as the chart offers it (the ship
        // shown with a known course; on a busy machine that may be a fix later).
        if (handled >= cFixes / 2 && frame.MapUpMode() != TMapUpMode::mumCourseUp)
            frame.SetMapUpMode(TMapUpMode::mumCourseUp);
        if (handled != cFixes)
            return;
        const TECShapeMarker* m = frame.ShipMarker().Marker();
        seen.Visible = frame.ShipVisible();
        seen.CentreButton = form.Strip()->rectShipCenter->isVisible();
        seen.Lat = m->Latitude();
        seen.Lng = m->Longitude();
        seen.Angle = m->Angle();
        seen.Rotation = std::fmod(frame.Map->RotationAngle() + 360, 360);
        if (const TECShapeLine* vector = frame.ShipMarker().Vector()) {
            seen.VectorFrom = vector->Point(0);
            seen.VectorTo = vector->Point(1);
        }
        seen.Shot = frame.Map->grab().toImage().convertToFormat(QImage::Format_RGB32);
        seen.GPSLatitude = form.Strip()->lblGPSLatitude->text();
        seen.SoG = form.Strip()->lblSoG->text();
        seen.CoG = form.Strip()->lblCoG->text();
    };

    Play(form);
    ASSERT_TRUE(
        WaitFor([&] { return handled >= cFixes && !form.FixDispatch().Pending(); }, std::chrono::seconds(60)))
        << "fixes " << frame.FixCount();
    // Let whatever else was queued arrive: no fix is handled twice.
    WaitFor([] { return false; }, std::chrono::milliseconds(500));
    frame.OnFixDispatched = nullptr;
    // Each fix came as several changed values (position, speed, course) and was handled once.
    EXPECT_EQ(frame.FixCount(), cFixes);
    EXPECT_EQ(frame.PlottedFixes(), cFixes);
    EXPECT_EQ(track->TrackPoints()->Count(), cFixes);

    const TFixRow& last = fFixes.back();
    EXPECT_TRUE(seen.Visible);
    EXPECT_TRUE(seen.CentreButton);
    EXPECT_NEAR(seen.Lat, last.Lat, 1e-4);
    EXPECT_NEAR(seen.Lng, last.Lng, 1e-4);
    EXPECT_EQ(seen.Angle, int(last.CoG));
    EXPECT_NEAR(Settings->MyShip()->LastLat(), last.Lat, 1e-4);
    // The instruments showed the last fix, in the program's language (Dutch, whatever the
    // system's locale): decimal commas as on the AIS labels.
    EXPECT_TRUE(seen.GPSLatitude.startsWith("52")) << seen.GPSLatitude.toStdString();
    EXPECT_EQ(seen.SoG, InLanguage(QString::number(last.SoG, 'f', 1).rightJustified(4, '0')) +
                            SpeedUnit(TUnitSpeed::suKnots));
    EXPECT_EQ(seen.CoG, InLanguage(QString::number(last.CoG, 'f', 1).rightJustified(5, '0') + " °"));
    // The course vector pointed along the course over ground.
    EXPECT_NEAR(BearingDeg(seen.VectorFrom.Latitude, seen.VectorFrom.Longitude, seen.VectorTo.Latitude,
                           seen.VectorTo.Longitude),
                last.CoG, 1.0);
    // Course-up turned the chart against the course.
    EXPECT_NEAR(seen.Rotation, 360 - last.CoG, 1);
    // On screen the marker stood at the last fix (in the turned chart), and not at the first.
    const QPointF at = OnScreen(frame, last.Lat, last.Lng);
    EXPECT_GT(DrawnAround(seen.Shot, at, 5), 10) << at.x() << "," << at.y();
    const QPointF first = OnScreen(frame, fFixes.front().Lat, fFixes.front().Lng);
    EXPECT_LT(DrawnAround(seen.Shot, first, 2), 25) << first.x() << "," << first.y();
    Settings->Tracks()->MarkTrackInactive(track);
}

TEST_F(FormMainVoyageTest, AnAISTargetAppearsWithItsNameAndGoesAtTheEndOfItsLifespan) {
    TFormMain& form = StartForm();
    TFrameMap& frame = *form.FrameMap();
    ASSERT_NE(AISManager, nullptr);
    // Short lives, so that the end of one comes soon after the voyage.
    AISManager->SetLifespanInterval(1);
    AISManager->SetMaxLifeSpan(8);
    // AIS markers show from zoom 9 on.
    frame.Map->SetZoom(10);
    Play(form);
    TAISTarget* target = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            target = AISManager->Targets().Count() > 0 ? AISManager->Targets()[0] : nullptr;
            return target && target->HasPosition() && target->DisplayName().contains("ZEEMEEUW");
        },
        std::chrono::seconds(60)));
    TAISListener_Map* markers = frame.AISMarkers();
    ASSERT_NE(markers, nullptr);
    const TECShapeMarker* marker = markers->MarkerOf(target);
    ASSERT_NE(marker, nullptr);
    EXPECT_NEAR(marker->Latitude(), target->Latitude(), 1e-6);
    EXPECT_TRUE(markers->LabelText(*target).contains("ZEEMEEUW"));
    // Drawn where it is: what the chart shows there now differs from what it shows once the
    // target has gone.
    QImage with;
    ASSERT_TRUE(WaitFor(
        [&] {
            // The target and its marker are looked up again: the marker follows every report.
            if (AISManager->Targets().Count() == 0)
                return false;
            const TECShapeMarker* now = markers->MarkerOf(AISManager->Targets()[0]);
            if (!now)
                return false;
            fAt = OnScreen(frame, now->Latitude(), now->Longitude());
            with = frame.Map->ScreenShot().convertToFormat(QImage::Format_RGB32);
            return !form.Engine()->Sources()->ByID(2)->GetIsRunning();
        },
        std::chrono::seconds(60)));
    // Not heard any more: gone, from the registry and from the chart.
    ASSERT_TRUE(WaitFor([&] { return AISManager->Targets().Count() == 0; }, std::chrono::seconds(60)));
    EXPECT_EQ(markers->AISGroup() ? markers->AISGroup()->Markers().Count() : 0, 0);
    const QImage without = frame.Map->ScreenShot().convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx) {
            const QPoint p(int(fAt.x()) + dx, int(fAt.y()) + dy);
            if (with.rect().contains(p) && with.pixel(p) != without.pixel(p))
                ++differing;
        }
    EXPECT_GT(differing, 5) << fAt.x() << "," << fAt.y();
}

TEST_F(FormMainVoyageTest, TheInstrumentStripShowsWhatIsAskedAndTheOfflineMarkAlways) {
    TFormMain& form = StartForm();
    TInstrumentStrip& strip = *form.Strip();
    struct TCase {
        const char* Why;
        bool Offline;
        TInstruments Asked;
        bool InternetShown;
    } const cases[] = {
        {"online, the mark asked for: hidden all the same", false, DefaultInstruments, false},
        {"offline, the mark not asked for: shown all the same", true, NavigationInstruments, true},
        {"offline with the default set", true, DefaultInstruments, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        gMapOnlyLocal = c.Offline;
        form.FrameMap()->Map->SetOnlyLocal(c.Offline);
        form.ShowInstruments(c.Asked);
        EXPECT_EQ(strip.rectInternet->isVisible(), c.InternetShown);
        EXPECT_EQ(strip.rectCtS->isVisible(), c.Asked.Contains(TInstrument::instrCtS));
        EXPECT_EQ(strip.rectMouseCoords->isVisible(), c.Asked.Contains(TInstrument::instrMouseCoords));
    }
    gMapOnlyLocal = false;
    form.FrameMap()->Map->SetOnlyLocal(false);
    // The panels read, left to right, in the fixed order.
    form.ShowInstruments(TInstruments(AllInstruments).Include(TInstrument::instrUpdate));
    strip.rectShipCenter->show();
    strip.rectAIS->show();
    QCoreApplication::processEvents();
    const QWidget* order[] = {strip.rectUpdate, strip.rectAIS, strip.rectShipCenter, strip.rectMouseCoords,
                              strip.rectGPS,    strip.rectSoG, strip.rectCtS,        strip.rectCoG};
    // (Beside the search bar they may wrap: a later panel then stands on the line above.)
    for (std::size_t i = 1; i < std::size(order); ++i) {
        SCOPED_TRACE(order[i]->objectName().toStdString());
        const QPoint previous = order[i - 1]->mapTo(&strip, QPoint(0, 0));
        const QPoint at = order[i]->mapTo(&strip, QPoint(0, 0));
        if (at.y() == previous.y())
            EXPECT_LT(previous.x(), at.x());
        else
            EXPECT_LT(at.y(), previous.y());
    }
}

TEST_F(FormMainVoyageTest, ClearingTheGPSHidesTheShipUntilTheNextFix) {
    TFormMain& form = StartForm();
    TFrameMap& frame = *form.FrameMap();
    Settings->GeneralSettings()->SetUnitSpeed(TUnitSpeed::suKMH);
    form.DoNavigationDataChange(nullptr, 46000.5, 52.14, 5.23, 10, 90, 95);
    ASSERT_TRUE(WaitFor([&] { return frame.FixCount() == 1; }));
    EXPECT_TRUE(frame.ShipVisible());
    EXPECT_TRUE(form.Strip()->rectShipCenter->isVisible());
    // Shown in km/h, stored and handed on in knots.
    EXPECT_EQ(form.Strip()->lblSoG->text(), InLanguage("18.5") + SpeedUnit(TUnitSpeed::suKMH));
    EXPECT_EQ(Settings->MyShip()->LastSoG(), 10);
    EXPECT_EQ(form.Strip()->lblCtS->text(), InLanguage("095.0 °"));

    form.ClearInstruments(TInstruments{TInstrument::instrGPSCoords});
    EXPECT_FALSE(frame.ShipVisible());
    EXPECT_FALSE(form.Strip()->rectShipCenter->isVisible());
    EXPECT_EQ(form.Strip()->lblGPSLatitude->text(), "-");
    EXPECT_FALSE(form.Strip()->circleGPS->isVisible());
    form.DoNavigationDataChange(nullptr, 46000.6, 52.141, 5.231, 10, 90, 95);
    ASSERT_TRUE(WaitFor([&] { return frame.FixCount() == 2; }));
    EXPECT_TRUE(frame.ShipVisible());
    EXPECT_TRUE(form.Strip()->rectShipCenter->isVisible());
    EXPECT_NE(form.Strip()->lblGPSLatitude->text(), "-");
}

TEST_F(FormMainVoyageTest, TheInstrumentsFollowTheFormatSettingsAtOnce) {
    TFormMain& form = StartForm();
    TFrameMap& frame = *form.FrameMap();
    TInstrumentStrip& strip = *form.Strip();
    TGeneralSettings* general = Settings->GeneralSettings();
    general->SetFormatCourse(TMask::DDDd);
    form.DoNavigationDataChange(nullptr, 46000.5, 52.14, 5.23, 10, 90, 95);
    ASSERT_TRUE(WaitFor([&] { return frame.FixCount() == 1; }));
    EXPECT_EQ(strip.lblCoG->text(), InLanguage("090.0 °"));
    // A new course format shows on the value already there, without waiting for a fix.
    general->SetFormatCourse(TMask::DDD);
    EXPECT_EQ(strip.lblCoG->text(), "090 °");
    EXPECT_EQ(strip.lblCtS->text(), "095 °");
    EXPECT_EQ(strip.lblSoG->text(), InLanguage("10.0") + SpeedUnit(TUnitSpeed::suKnots));
    general->SetFormatSpeed(TMask::CC);
    EXPECT_EQ(strip.lblSoG->text(), "10" + SpeedUnit(TUnitSpeed::suKnots));
    // A cleared instrument stays cleared through a format change.
    form.ClearInstruments(TInstruments{TInstrument::instrCoG});
    general->SetFormatCourse(TMask::DDDdd);
    EXPECT_EQ(strip.lblCoG->text(), "-");
    EXPECT_EQ(strip.lblCtS->text(), InLanguage("095.00 °"));
}

TEST_F(FormMainVoyageTest, TheShipCentreButtonShowsAndTogglesKeepCentred) {
    TFormMain& form = StartForm();
    TInstrumentStrip& strip = *form.Strip();
    form.DoNavigationDataChange(nullptr, 46000.5, 52.14, 5.23, 5, 90, 95);
    ASSERT_TRUE(WaitFor([&] { return strip.rectShipCenter->isVisible(); }));
    const auto fillSeen = [&] {
        const QImage image = strip.rectShipCenter->grab().toImage();
        return image.pixel(3, image.height() / 2); // inside the border, beside the button
    };
    Settings->MyShip()->SetKeepCentered(false);
    form.SetButtons();
    const QRgb white = fillSeen();
    strip.btnShipCenter->click();
    EXPECT_TRUE(Settings->MyShip()->KeepCentered());
    const QRgb centred = fillSeen();
    EXPECT_GT(qGreen(centred) - qRed(centred), 60) << QColor(centred).name().toStdString(); // sea green
    EXPECT_NEAR(qRed(white), qGreen(white), 10) << QColor(white).name().toStdString();      // white
    strip.btnShipCenter->click();
    EXPECT_FALSE(Settings->MyShip()->KeepCentered());
    EXPECT_EQ(fillSeen(), white);
}

TEST_F(FormMainVoyageTest, AfterARestartWithKeepCentredOnTheButtonIsLitAndAMoveOfTheChartUnlightsIt) {
    // Stored on by the last session.
    ASSERT_TRUE(WriteFile(gIniFilename, ReadFile(gIniFilename) + "\n[ship]\nkeepcentered=1\n"));
    // The boat's network is quicker than the window: the first fix comes before the delayed
    // start-up has read the ship settings.
    fForm = std::make_unique<TFormMain>();
    fForm->show();
    fForm->DoNavigationDataChange(nullptr, 46000.5, 52.14, 5.23, 5, 90, 95);
    ASSERT_TRUE(WaitFor([&] { return fForm->DelayedStartupDone(); }, std::chrono::seconds(60)));
    TFormMain& form = *fForm;
    TInstrumentStrip& strip = *form.Strip();
    ASSERT_TRUE(Settings->MyShip()->KeepCentered());
    ASSERT_TRUE(WaitFor([&] { return strip.rectShipCenter->isVisible(); }));
    ASSERT_TRUE(WaitFor([&] { return AreaColourShare(form.layoutMain->grab().toImage()) > 0.5; },
                        std::chrono::seconds(60)));
    const auto fillSeen = [&] {
        const QImage image = strip.rectShipCenter->grab().toImage();
        return image.pixel(3, image.height() / 2);
    };
    QRgb lit = fillSeen();
    EXPECT_GT(qGreen(lit) - qRed(lit), 60) << QColor(lit).name().toStdString(); // sea green
    // The ship is in the centre of the chart.
    TFrameMap& frame = *form.FrameMap();
    const QPointF ship = OnScreen(frame, 52.14, 5.23);
    EXPECT_NEAR(ship.x(), frame.Map->width() / 2.0, 2);
    // An arrow key moves the chart away: keep-centred ends and the button shows it at once.
    frame.Map->setFocus();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(frame.Map, &key);
    }
    EXPECT_FALSE(Settings->MyShip()->KeepCentered());
    const QRgb white = fillSeen();
    EXPECT_NEAR(qRed(white), qGreen(white), 10) << QColor(white).name().toStdString();
    // The next fix leaves the chart where the user put it.
    form.DoNavigationDataChange(nullptr, 46000.51, 52.141, 5.231, 5, 90, 95);
    ASSERT_TRUE(WaitFor([&] { return frame.FixCount() == 2; }));
    EXPECT_GT(std::abs(OnScreen(frame, 52.141, 5.231).x() - frame.Map->width() / 2.0), 50);
}

TEST_F(FormMainVoyageTest, TheWindowsNotificationsReachTheBarAndAQuestionIsAnsweredOnce) {
    TFormMain& form = StartForm();
    ASSERT_NE(NotifyDlg, nullptr);
    TModalResult result = TModalResult::mrCancel;
    form.DoNotify(nullptr, TMsgDlgType::mtWarning, "Let op: ondiep water", TAudioType::atNone, QString(),
                  false, result);
    EXPECT_TRUE(NotifyDlg->isVisible());
    EXPECT_TRUE(NotifyDlg->lblNotification->text().contains("ondiep"))
        << NotifyDlg->lblNotification->text().toStdString();
    form.NotifyUpdate("Let op: nog steeds ondiep");
    EXPECT_TRUE(NotifyDlg->lblNotification->text().contains("nog steeds"));

    // A question replaced by another: each callback exactly once.
    std::vector<int> first, second;
    form.DoNotifyAsk(
        nullptr, TMsgDlgType::mtConfirmation, "Route opslaan?", [&](int r) { first.push_back(r); },
        TAudioType::atNone, QString());
    form.DoNotifyAsk(
        nullptr, TMsgDlgType::mtConfirmation, "Track opslaan?", [&](int r) { second.push_back(r); },
        TAudioType::atNone, QString());
    ASSERT_TRUE(WaitFor([&] { return NotifyDlg->AsyncMode(); }));
    NotifyDlg->NotifyClose(true);
    ASSERT_TRUE(WaitFor([&] { return !first.empty() && !second.empty(); }));
    WaitFor([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), 1u);

    // A notify command shows only after the current work has finished.
    NotifyDlg->NotifyClose(true);
    form.NotifyCmd("Commando klaar");
    EXPECT_FALSE(NotifyDlg->lblNotification->text().contains("Commando klaar"));
    ASSERT_TRUE(WaitFor([&] { return NotifyDlg->lblNotification->text().contains("Commando klaar"); }));
}

TEST_F(FormMainVoyageTest, TheAISPopupShowsAndChangesTheAISDisplay) {
    TFormMain& form = StartForm();
    TAISListener_Map* markers = form.FrameMap()->AISMarkers();
    ASSERT_TRUE(markers && markers->AISGroup());
    TInstrumentStrip& strip = *form.Strip();
    strip.rectAIS->show();
    markers->AISGroup()->setVisible(true);
    form.SetButtons();
    const auto fillSeen = [&] { return strip.rectAIS->grab().toImage().pixel(6, 22); };
    const QRgb shown = fillSeen();

    form.rectAISClick();
    EXPECT_TRUE(form.popupAIS->isVisible());
    EXPECT_TRUE(form.cbAIS_ShowTargets->isChecked());
    EXPECT_TRUE(form.cbAISShowLabel_Name->isChecked());
    EXPECT_TRUE(form.cbAISShowLabel_SoG->isEnabled());
    // "Toon scheepsnaam/MMSI" off: course and speed can no longer be chosen, the trail can;
    // the pop-up stays open for the next tick, and shows the box unticked.
    form.cbAISShowLabel_Name->click();
    EXPECT_TRUE(form.popupAIS->isVisible());
    EXPECT_FALSE(Settings->AISSettings()->ShowLabel());
    EXPECT_FALSE(form.cbAISShowLabel_CoG->isEnabled());
    EXPECT_FALSE(form.cbAISShowLabel_SoG->isEnabled());
    EXPECT_TRUE(form.cbAISShowLabel_Trail->isEnabled());
    form.cbAISShowLabel_Trail->click();
    EXPECT_TRUE(form.popupAIS->isVisible());
    EXPECT_EQ(Settings->AISSettings()->ShowTrail(), form.cbAISShowLabel_Trail->isChecked());
    EXPECT_TRUE(form.screen()->availableGeometry().contains(form.popupAIS->frameGeometry()));
    // A click outside it closes it (while open it gets every click, as the window system sends them).
    const QPointF outside(-20, -20);
    QMouseEvent press(QEvent::MouseButtonPress, outside, form.popupAIS->mapToGlobal(outside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.popupAIS, &press);
    EXPECT_FALSE(form.popupAIS->isVisible());

    // Hiding the targets hides the group (not stored) and turns the button's colour.
    form.rectAISClick();
    form.cbAIS_ShowTargets->click();
    EXPECT_FALSE(markers->AISGroup()->getVisible());
    EXPECT_FALSE(form.cbAIS_ShowMovingTargetsOnly->isEnabled());
    EXPECT_NE(fillSeen(), shown);
    // Moving targets only shows the warning mark once the targets are shown again.
    form.rectAISClick();
    form.cbAIS_ShowTargets->click();
    form.rectAISClick();
    form.cbAIS_ShowMovingTargetsOnly->click();
    EXPECT_TRUE(Settings->AISSettings()->HideNonMovingTargets());
    EXPECT_TRUE(strip.rectAISWarning->isVisible());
    EXPECT_EQ(fillSeen(), shown);
}

TEST_F(FormMainVoyageTest, FollowingATrackStartsAndEndsWithClearedInstruments) {
    TFormMain& form = StartForm();
    TFrameMap& frame = *form.FrameMap();
    TInstrumentStrip& strip = *form.Strip();
    struct TCase {
        const char* Why;
        void (TFrameMap::*Op)();
        bool Cleared;
    } const cases[] = {
        {"a track is followed", &TFrameMap::TrackingBegin, true},
        {"the track ends", &TFrameMap::TrackingEnd, true},
        {"a trip recording starts: the window does not listen", &TFrameMap::RecordingBegin, false},
        {"the recording ends", &TFrameMap::RecordingEnd, false},
    };
    int fixes = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // A fix first, so that there is something on the instruments to clear.
        form.DoNavigationDataChange(nullptr, 46000.5 + fixes / 86400.0, 52.14 + fixes * 0.001, 5.23, 10, 90,
                                    95);
        ++fixes;
        ASSERT_TRUE(WaitFor([&] { return frame.FixCount() == fixes; }));
        ASSERT_TRUE(frame.ShipVisible());
        ASSERT_NE(strip.lblGPSLatitude->text(), "-");
        (frame.*c.Op)();
        for (QLabel* label :
             {strip.lblGPSLatitude, strip.lblGPSLongitude, strip.lblCoG, strip.lblSoG, strip.lblCtS})
            EXPECT_EQ(label->text() == "-", c.Cleared) << label->objectName().toStdString();
        // Cleared, the ship waits for the next fix to come back.
        EXPECT_EQ(frame.ShipVisible(), !c.Cleared);
        EXPECT_EQ(strip.rectShipCenter->isVisible(), !c.Cleared);
    }
}

TEST_F(FormMainVoyageTest, ClicksOnTheCompassTurnTheChartCourseUpAndBack) {
    TFormMain& form = StartForm();
    TFrameMap& frame = *form.FrameMap();
    TInstrumentStrip& strip = *form.Strip();
    const auto normalised = [](double aAngle) { return std::fmod(std::fmod(aAngle, 360) + 360, 360); };
    // Where the compass picture stands, or is on its way to.
    const auto compassTarget = [&] {
        return strip.aniCompass->state() == QAbstractAnimation::Running
                   ? strip.aniCompass->endValue().toDouble()
                   : strip.CompassRotation();
    };
    struct TSeen {
        bool Enabled = false;
        TMapUpMode Mode = TMapUpMode::mumNorthUp;
        double Rotation = -1, Compass = -1;
    } clickedUp, courseUp, clickedNorth;
    int handled = 0;
    frame.OnFixDispatched = [&](TDateTime, double, double, double, double, double) {
        ++handled;
        if (handled == 4) {
            clickedUp.Enabled = strip.rectMapUpMode->isEnabled();
            Click(strip.rectMapUpMode);
            clickedUp.Mode = frame.MapUpMode();
        } else if (handled == 7) {
            courseUp.Mode = frame.MapUpMode();
            courseUp.Rotation = normalised(frame.Map->RotationAngle());
            courseUp.Compass = normalised(compassTarget());
        } else if (handled == 8) {
            Click(strip.rectMapUpMode);
            clickedNorth.Mode = frame.MapUpMode();
            clickedNorth.Rotation = normalised(frame.Map->RotationAngle());
        }
    };
    Play(form);
    ASSERT_TRUE(WaitFor([&] { return handled >= cFixes; }, std::chrono::seconds(60))) << handled;
    frame.OnFixDispatched = nullptr;

    EXPECT_TRUE(clickedUp.Enabled) << "with a fix and its course the compass takes clicks";
    EXPECT_EQ(clickedUp.Mode, TMapUpMode::mumCourseUp);
    // The seventh fix steers 46 degrees: the chart and the compass stand turned against it.
    EXPECT_EQ(courseUp.Mode, TMapUpMode::mumCourseUp);
    EXPECT_NEAR(courseUp.Rotation, 360 - fFixes[6].CoG, 1);
    EXPECT_NEAR(courseUp.Compass, 360 - fFixes[6].CoG, 1);
    EXPECT_EQ(clickedNorth.Mode, TMapUpMode::mumNorthUp);
    EXPECT_NEAR(clickedNorth.Rotation, 0, 0.5);
    ASSERT_TRUE(WaitFor([&] { return strip.aniCompass->state() == QAbstractAnimation::Stopped; }));
    EXPECT_NEAR(normalised(strip.CompassRotation()), 0, 0.5);
    EXPECT_EQ(strip.rectMapUpMode->toolTip(), "Noorden naar boven gericht");
}

// The ship's settings take effect on the chart as soon as they change, not at the next start.
TEST_F(FormMainVoyageTest, ChangedShipSettingsReachTheChartAtOnce) {
    TFormMain& form = StartForm();
    TFrameMap& frame = *form.FrameMap();
    TMyShip& ship = *Settings->MyShip();
    ship.SetShowVector(true);
    ship.SetVectorLengthMeter(2000);
    frame.Map->SetZoom(14); // two kilometres are far more than the 20 pixels a vector needs
    form.DoNavigationDataChange(nullptr, 46000.5, 52.14, 5.23, 5, 90, 95);
    ASSERT_TRUE(WaitFor([&] { return frame.FixCount() == 1; }));
    const auto vectorShown = [&] {
        const TECShapeLine* vector = frame.ShipMarker().Vector();
        return vector && vector->Visible();
    };
    const auto vectorEnd = [&] {
        const TECLinePoint p = frame.ShipMarker().Vector()->Point(1);
        return std::pair(p.Latitude, p.Longitude);
    };
    ASSERT_TRUE(vectorShown());

    ship.SetShowVector(false);
    EXPECT_FALSE(vectorShown()) << "switched off";
    ship.SetShowVector(true);
    EXPECT_TRUE(vectorShown()) << "switched on again";

    const auto before = vectorEnd();
    ship.SetVectorLengthMeter(4000);
    const auto after = vectorEnd();
    // Heading east: twice the length reaches twice as far east of the ship at 5.23.
    EXPECT_NEAR(after.second - 5.23, 2 * (before.second - 5.23), 1e-4);

    ship.SetVesselType(TVesselType::vtYacht);
    ship.SetShipname(QStringLiteral("Zwaluw"));
    EXPECT_EQ(frame.ShipMarker().Marker()->Hint(), "Zwaluw") << "the ship's hint is its name";
    EXPECT_TRUE(form.windowTitle().endsWith(QStringLiteral(" - voor Zwaluw")))
        << form.windowTitle().toStdString();

    ship.SetBoatAppearance(TBoatAppearance::baCircle);
    ship.SetBoatAppearance(TBoatAppearance::baArrow);
    const TECShapeMarker* arrow = frame.ShipMarker().Marker();
    ASSERT_TRUE(arrow);
    EXPECT_TRUE(arrow->Graphic().isNull()) << "the arrow is the map's own red symbol, no picture";
    EXPECT_TRUE(arrow->Visible());
    EXPECT_NEAR(arrow->Latitude(), 52.14, 1e-9) << "a new look keeps the ship where it was";
}
