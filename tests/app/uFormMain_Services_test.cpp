// The main window's small services on a real profile, offscreen: the caption as the ship
// settings change, the timer states around an update, the log handlers and the usage line of
// every triggered action, the turning compass, the clicks on the instruments and the switch
// between online and offline working.

#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uAISRectangle.h"
#include "uAreaTileDbReaderCache.h"
#include "uChartSources.h"
#include "uDM_NMEAEngine.h"
#include "uFormMain.h"
#include "uFormMain_Nautiloft.h"
#include "uFrameMap.h"
#include "uFrameSearchbar.h"
#include "uGeneralSettings.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uLogging.h"
#include "uMainWindowHooks.h"
#include "uMyShip.h"
#include "uNautiloft.h"
#include "uNautiloftSource.h"
#include "uNotices.h"
#include "uNtMSource.h"
#include "uSearchEngine.h"
#include "uSearchSources.h"
#include "uSettingsObject.h"
#include "uVersionInfo.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVariantAnimation>

#include <cmath>

#include <gtest/gtest.h>

namespace {

class FormMainServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fProfile.Prepare();
        fProfile.Write(gIniFilename, QStringLiteral("[general]\nautosaveintervalsec=600\n"));
        fLogFile = fProfile.Home() + "/test-log.txt";
        ASSERT_TRUE(BeginMainWindowTest(fLogFile));
        paramDisableAutosave = false;
        paramDisableAutoUpdate = false;
        paramDebugModus = false;
        gMapOnlyLocal = false;
        gAreaTilesOnlyLocal = false;
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
    }
    void TearDown() override {
        EndMainWindow(fForm);
        FinalizeSearchEngine(); // after the window: its search bar lists the engine's results
        paramDebugModus = false;
        gMapOnlyLocal = false;
        gAreaTilesOnlyLocal = false;
        gLogUsage = false;
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
        EndMainWindowServices();
    }

    TFormMain& StartForm() {
        StartMainWindow(fForm);
        return *fForm;
    }
    QString LogText() const { return QString::fromUtf8(ReadFile(fLogFile)); }
    bool Logged(const QString& aText) const {
        return WaitFor([&] { return LogText().contains(aText); });
    }
    static void Click(QWidget* aWidget) { ClickAsUser(aWidget); }
    static bool Reddish(QRgb aPixel) {
        return qRed(aPixel) > 180 && qGreen(aPixel) < 110 && qBlue(aPixel) < 110;
    }
    static bool Bluish(QRgb aPixel) { return qBlue(aPixel) > 150 && qRed(aPixel) < 120; }
    // The compass picture as drawn, 7 pixels from its centre in the direction aAngle (degrees
    // clockwise from the top): on the needle's red half when that points there.
    static QRgb CompassPixel(const QImage& aImage, double aAngle) {
        const double r = 7;
        const double a = aAngle * M_PI / 180;
        const int x = int(std::lround(aImage.width() / 2.0 + r * std::sin(a)));
        const int y = int(std::lround(aImage.height() / 2.0 - r * std::cos(a)));
        return aImage.pixel(x, y);
    }

    TMainWindowProfile fProfile;
    QString fLogFile;
    std::unique_ptr<TFormMain> fForm;
};

} // namespace

TEST_F(FormMainServicesTest, TheCaptionNamesTheShipAndTheDebugMode) {
    TFormMain& form = StartForm();
    const QString title = GetTitle();
    EXPECT_EQ(form.windowTitle(), title) << "no ship name yet";
    TMyShip* ship = form.SettingsRoot()->MyShip();
    struct TCase {
        const char* Why;
        QString Name;
        TVesselType Type;
        bool Debug;
        QString Caption;
    } const cases[] = {
        {"a named yacht", "Zwaluw", TVesselType::vtYacht, false, title + " - voor Zwaluw"},
        {"an unknown vessel type keeps the bare title", "Zwaluw", TVesselType::vtUnKnown, false, title},
        {"no name keeps the bare title", "", TVesselType::vtCanoe, false, title},
        {"debug mode after the ship", "Zwaluw", TVesselType::vtCruiser, true,
         title + " - voor Zwaluw - DEBUGMODUS"},
        {"debug mode without a ship name", "", TVesselType::vtYacht, true, title + " - DEBUGMODUS"},
        {"a name with a placeholder in it stays as typed", "100%s", TVesselType::vtYacht, false,
         title + " - voor 100%s"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        paramDebugModus = c.Debug;
        // Each setting change rebuilds the caption by itself.
        ship->SetShipname(c.Name + "#");
        ship->SetVesselType(c.Type);
        ship->SetShipname(c.Name);
        EXPECT_EQ(form.windowTitle(), c.Caption);
    }
}

TEST_F(FormMainServicesTest, TimerStatesComeBackAfterAnUpdateWithAFreshInterval) {
    TFormMain& form = StartForm();
    form.timerAutoSave.setInterval(60000);
    form.timerAutoSave.setTimerType(Qt::PreciseTimer); // remainingTime to the millisecond
    form.timerAutoSave.start();
    form.timerUpdate.stop();
    EXPECT_FALSE(form.TimerStates().has_value());
    form.SaveTimerStates();
    ASSERT_TRUE(form.TimerStates().has_value());
    EXPECT_EQ(*form.TimerStates(),
              QStringList({"timerUpdate=0", "timerAutoSave=1", "timerDelayedStartup=0"}));

    // Some of the interval passes; the update stops the timers and starts one of its own.
    ASSERT_TRUE(WaitFor([&] { return form.timerAutoSave.remainingTime() < 59700; }));
    form.timerAutoSave.stop();
    form.timerUpdate.start();
    form.RestoreTimerStates();
    EXPECT_FALSE(form.TimerStates().has_value()) << "the saved states are used once";
    EXPECT_TRUE(form.timerAutoSave.isActive());
    EXPECT_GT(form.timerAutoSave.remainingTime(), 59700);
    EXPECT_FALSE(form.timerUpdate.isActive());
    EXPECT_FALSE(form.timerDelayedStartup.isActive());

    // Without saved states a restore changes nothing.
    form.timerUpdate.start();
    form.RestoreTimerStates();
    EXPECT_TRUE(form.timerUpdate.isActive());
}

TEST_F(FormMainServicesTest, StartupSwitchesAreOffDuringAnUpdateAndComeBack) {
    TFormMain& form = StartForm();
    paramDisableAutoUpdate = true;
    paramDisableLoadLayers = false;
    paramDisableAutosave = true;
    form.SaveStartupStates();
    form.DisableStartupStates();
    EXPECT_FALSE(paramDisableAutoUpdate || paramDisableLoadLayers || paramDisableAutosave);
    form.RestoreStartupStates();
    EXPECT_TRUE(paramDisableAutoUpdate);
    EXPECT_FALSE(paramDisableLoadLayers);
    EXPECT_TRUE(paramDisableAutosave);
    EXPECT_FALSE(form.StartupStates().has_value());
    // A second restore finds nothing saved and leaves the switches alone.
    paramDisableAutosave = false;
    form.RestoreStartupStates();
    EXPECT_FALSE(paramDisableAutosave);
    paramDisableAutoUpdate = false;
}

TEST_F(FormMainServicesTest, LogHandlersAndEveryTriggeredActionReachTheLog) {
    TFormMain& form = StartForm();
    gLogUsage = true;
    form.DoLog(QStringLiteral("pagina opgeslagen"), TLogLevel::llWarning);
    form.DoUpdateLog(nullptr, QStringLiteral("3 berichten"), TUpdateType::utNews, true);
    // The boat-data engine writes through the window.
    ASSERT_TRUE(form.Engine()->OnLog);
    form.Engine()->OnLog(nullptr, QStringLiteral("engine: bron 2 gestart"));
    ASSERT_TRUE(Logged("engine: bron 2 gestart"));
    const QString log = LogText();
    EXPECT_TRUE(log.contains("Update utNews: 3 berichten")) << log.toStdString();
    for (const QString& line : log.split('\n'))
        if (line.contains("pagina opgeslagen")) {
            EXPECT_TRUE(line.contains(ToString(TLogLevel::llWarning))) << line.toStdString();
        }

    // Actions made before and after, named and unnamed, in a menu and on the window.
    auto* named = new QAction(QStringLiteral("Wissel taal"), &form);
    named->setObjectName(QStringLiteral("actSwitchLanguage"));
    form.addAction(named);
    QMenu menu(&form);
    QAction* unnamed = menu.addAction(QStringLiteral("&Kaart && route"));
    menu.addAction(named); // added twice: still one line per trigger
    named->trigger();
    unnamed->trigger();
    named->trigger();
    ASSERT_TRUE(Logged("User triggered action Kaart & route"));
    EXPECT_EQ(int(LogText().count("USAGE - User triggered action actSwitchLanguage")), 2)
        << LogText().toStdString();
}

TEST_F(FormMainServicesTest, TheCompassTurnsTheShortWayRound) {
    TFormMain& form = StartForm();
    TInstrumentStrip& strip = *form.Strip();
    struct TCase {
        const char* Why;
        double From, To;
        double Middle; // where the picture stands halfway, 0 to 360
    } const cases[] = {
        {"350 to 10 goes through north", 350, 10, 0},   {"10 to 350 goes back through north", 10, 350, 0},
        {"a quarter turn clockwise", 0, 90, 45},        {"from 270 to north, clockwise", 270, 0, 315},
        {"from a wound-up rotation", 720 + 30, 60, 45},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        strip.SetCompassRotation(c.From);
        const QImage before = strip.imgCompass->grab().toImage();
        form.DoMapUpDisplayChanged(nullptr, TMapUpMode::mumCourseUp, float(c.To), true);
        ASSERT_EQ(strip.aniCompass->state(), QAbstractAnimation::Running);
        EXPECT_EQ(strip.aniCompass->duration(), 200);
        // Held halfway, the picture stands between the two on the short side.
        strip.aniCompass->pause();
        strip.aniCompass->setCurrentTime(100);
        EXPECT_NEAR(std::fmod(strip.CompassRotation() + 720, 360), c.Middle, 0.5);
        const QImage middle = strip.imgCompass->grab().toImage();
        EXPECT_NE(middle, before) << "the picture turns";
        EXPECT_TRUE(Reddish(CompassPixel(middle, c.Middle)))
            << QColor(CompassPixel(middle, c.Middle)).name().toStdString();
        EXPECT_TRUE(Bluish(CompassPixel(middle, c.Middle + 180)));
        strip.aniCompass->resume();
        ASSERT_TRUE(WaitFor([&] { return strip.aniCompass->state() == QAbstractAnimation::Stopped; }));
        EXPECT_NEAR(std::fmod(strip.CompassRotation() + 720, 360), c.To, 0.01);
        EXPECT_TRUE(Reddish(CompassPixel(strip.imgCompass->grab().toImage(), c.To)));
    }
    // The same angle again starts nothing.
    form.DoMapUpDisplayChanged(nullptr, TMapUpMode::mumCourseUp, float(strip.CompassRotation()), true);
    EXPECT_EQ(strip.aniCompass->state(), QAbstractAnimation::Stopped);
    // The hint says the mode.
    form.DoMapUpDisplayChanged(nullptr, TMapUpMode::mumNorthUp, 0, true);
    EXPECT_EQ(strip.rectMapUpMode->toolTip(), "Noorden naar boven gericht");
}

TEST_F(FormMainServicesTest, TheSpeedAndGPSInstrumentsAnswerClicks) {
    TFormMain& form = StartForm();
    TInstrumentStrip& strip = *form.Strip();
    TFrameMap& frame = *form.FrameMap();
    Settings->GeneralSettings()->SetUnitSpeed(TUnitSpeed::suKnots);
    Click(strip.rectSoG);
    EXPECT_EQ(Settings->GeneralSettings()->UnitSpeed(), TUnitSpeed::suKMH);
    Click(strip.rectSoG);
    EXPECT_EQ(Settings->GeneralSettings()->UnitSpeed(), TUnitSpeed::suKnots);

    // Without a fix the GPS instrument shows "-" and a click leaves the map where it is.
    const double lat0 = frame.Map->Latitude(), lng0 = frame.Map->Longitude();
    ASSERT_EQ(strip.lblGPSLatitude->text(), "-");
    Click(strip.rectGPS);
    EXPECT_EQ(frame.Map->Latitude(), lat0);

    double north = 0, east = 0, south = 0, west = 0;
    frame.Map->BoundingBox(north, east, south, west);
    struct TCase {
        const char* Why;
        double Lat, Lng;
        bool Centres;
    } const cases[] = {
        {"a fix in view is centred", lat0 + (north - lat0) / 2, lng0 + (east - lng0) / 2, true},
        {"a fix outside the view is not", north + 1, lng0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        frame.Map->setCenter(lat0, lng0);
        Settings->MyShip()->SetKeepCentered(false);
        form.DoNavigationDataChange(nullptr, 46000.5, c.Lat, c.Lng, 5, 90, 95);
        ASSERT_TRUE(WaitFor([&] { return Settings->MyShip()->LastLat() == c.Lat; }));
        frame.Map->setCenter(lat0, lng0);
        Click(strip.rectGPS);
        if (c.Centres) {
            EXPECT_TRUE(WaitFor([&] {
                return std::abs(frame.Map->Latitude() - c.Lat) < 1e-4 &&
                       std::abs(frame.Map->Longitude() - c.Lng) < 1e-4;
            })) << frame.Map->Latitude()
                << " " << frame.Map->Longitude();
        } else {
            EXPECT_NEAR(frame.Map->Latitude(), lat0, 1e-9);
        }
    }
}

TEST_F(FormMainServicesTest, OfflineWorkingSwitchesTheMapAndTheInternetMark) {
    TFormMain& form = StartForm();
    TInstrumentStrip& strip = *form.Strip();
    TFrameMap& frame = *form.FrameMap();
    struct TCase {
        const char* Why;
        bool Value, Refresh;
        QString Message;
        QString RefreshLine; // the map's refresh line, empty when none is expected
    } const cases[] = {
        {"offline with a refresh, no message", true, true, "",
         "TFrameMap.MapRefresh - trigger=TFormMain.SetOfflineWorking forced=True"},
        {"online again with a reason", false, true, "TFormMain - test online",
         "TFrameMap.MapRefresh - trigger=TFormMain - test online forced=True"},
        {"offline without a refresh", true, false, "TFormMain - test stil", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        const int refreshesBefore = int(LogText().count("TFrameMap.MapRefresh"));
        form.SetOfflineWorking(c.Value, c.Refresh, c.Message);
        EXPECT_EQ(gMapOnlyLocal, c.Value);
        EXPECT_EQ(gAreaTilesOnlyLocal.load(), c.Value);
        EXPECT_EQ(frame.Map->OnlyLocal(), c.Value);
        EXPECT_EQ(strip.rectInternet->isVisible(), c.Value);
        if (!c.RefreshLine.isEmpty()) {
            EXPECT_TRUE(Logged(c.RefreshLine)) << LogText().toStdString();
        } else {
            EXPECT_EQ(int(LogText().count("TFrameMap.MapRefresh")), refreshesBefore);
        }
        if (!c.Message.isEmpty()) {
            EXPECT_TRUE(Logged(c.Message));
        }
    }

    // The user clicks the offline mark: online again, and without data layers a first data
    // update is wanted once the services answer (here no checker answers for them).
    const int offLinesBefore = int(LogText().count("offline mode switched off without data layers"));
    ASSERT_TRUE(strip.rectInternet->isVisible());
    Click(strip.rectInternet);
    EXPECT_FALSE(gMapOnlyLocal);
    EXPECT_FALSE(frame.Map->OnlyLocal());
    EXPECT_FALSE(strip.rectInternet->isVisible());
    EXPECT_EQ(int(LogText().count("offline mode switched off without data layers")), offLinesBefore)
        << "asked in a queued call, after the click";
    EXPECT_TRUE(Logged("TFormMain.rectInternetClick - Local-only map mode disabled by user"));
    ASSERT_TRUE(WaitFor([&] {
        return int(LogText().count("offline mode switched off without data layers")) > offLinesBefore;
    }));

    // The map frame's prompt after connection errors switches offline with its reason.
    ASSERT_TRUE(frame.TileErrors().OnSetOfflineWorking);
    frame.TileErrors().OnSetOfflineWorking(QStringLiteral("TFrameMap.MapErrorConnexion - test"));
    EXPECT_TRUE(gMapOnlyLocal);
    EXPECT_TRUE(strip.rectInternet->isVisible());
    EXPECT_TRUE(Logged("TFrameMap.MapRefresh - trigger=TFrameMap.MapErrorConnexion - test forced=True"));
    // The chart still comes from the downloaded area.
    EXPECT_TRUE(WaitFor([&] { return AreaColourShare(form.layoutMain->grab().toImage()) > 0.5; },
                        std::chrono::seconds(60)));
}

TEST_F(FormMainServicesTest, TheSearchSourcesAreRegisteredOnceInTheirOrder) {
    InitializeSearchEngine(); // as the application services do before the window starts
    TFormMain& form = StartForm();
    ASSERT_NE(SearchEngine, nullptr);
    const auto& sources = SearchEngine->Sources();
    ASSERT_EQ(sources.size(), 4u);
    // Marker layers, notices, note collections, the webshop: the order the bar's groups come from.
    EXPECT_NE(dynamic_cast<TMapSource*>(sources[0].get()), nullptr);
    auto* notices = dynamic_cast<TNtMSource*>(sources[1].get());
    ASSERT_NE(notices, nullptr);
    EXPECT_EQ(notices->Notices, dynamic_cast<TNotices*>(form.SettingsRoot()->Notices()));
    // The settings hold the update service's notices list, headed in the program's language.
    ASSERT_NE(notices->Notices, nullptr);
    EXPECT_EQ(notices->Notices->Title(), "Scheepvaartberichten");
    EXPECT_NE(dynamic_cast<TNoteCollectionsSource*>(sources[2].get()), nullptr);
    auto* shop = dynamic_cast<TNautiloftSource*>(sources[3].get());
    ASSERT_NE(shop, nullptr);
    ASSERT_NE(form.NautiloftPart(), nullptr);
    EXPECT_EQ(shop->Nautiloft, form.NautiloftPart()->Nautiloft());
    EXPECT_NE(shop->Nautiloft, nullptr);
}

// The search bar, its menu button and the instruments take the user's clicks: the instrument
// strip, as wide as the chart, lies over the search bar with its empty part (the bar took no
// click in the running program).
TEST_F(FormMainServicesTest, TheSearchBarAndTheButtonsLieOnTop) {
    TFormMain& form = StartForm();
    form.resize(1280, 800);
    QApplication::processEvents();
    TFrameSearchbar* bar = form.FrameMap()->SearchBar();
    ASSERT_NE(bar, nullptr);
    for (QWidget* target : {static_cast<QWidget*>(bar->editSearch), static_cast<QWidget*>(bar->btnMenu),
                            static_cast<QWidget*>(form.Strip()->rectSoG)}) {
        const QPoint centre = target->mapTo(&form, QPoint(target->width() / 2, target->height() / 2));
        QWidget* hit = form.childAt(centre);
        EXPECT_TRUE(hit == target || target->isAncestorOf(hit))
            << target->objectName().toStdString() << " is covered by "
            << (hit ? hit->metaObject()->className() + std::string(" ") + hit->objectName().toStdString()
                    : std::string("nothing"));
    }
}
