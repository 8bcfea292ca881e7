// The settings root and the group base: loading the main ini file, change reports, saving,
// factory reset, auto-save and damaged files.

#include "SettingsTestSupport.h"

#include "uAISSettings.h"
#include "uAccountSettings.h"
#include "uAppSettings.h"
#include "uGeneralSettings.h"
#include "uIniFile.h"
#include "uMapSettings.h"
#include "uMyShip.h"
#include "uRouteSettings.h"
#include "uTrackSettings.h"
#include "uWaypoint.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <thread>

namespace {

// The fixture puts the given text in a main ini file, builds a settings tree on it and collects
// the change reports that the tree sends. This test loads the groups from a file whose values
// mostly differ from the defaults, so a key that is not read shows up as a wrong value. The test
// after it pins the defaults, and the two should be read side by side when a key is added.
TEST(SettingsRoot, LoadsEveryGroupOfTheFixture) {
    TSettingsFixture fx(ReadFixture("settings_full.ini"));
    // The account group is added by hand to the set of groups, here and in the other tests that
    // need the e-mail address from the file.
    fx.Root->LoadProperties(SettingsGroupAll + TSettingsGroups{TSettingsGroup::sgAccount});

    const TMapSettings& map = *fx.Root->MapSettings();
    EXPECT_FALSE(map.UseLocalCache());
    EXPECT_EQ(map.MaxDaysInCache(), 30);
    EXPECT_FALSE(map.UseMouseWheelZoom());
    EXPECT_DOUBLE_EQ(map.NELat(), 54.0);
    EXPECT_DOUBLE_EQ(map.NELng(), 8.0);
    EXPECT_DOUBLE_EQ(map.SWLat(), 51.0);
    EXPECT_DOUBLE_EQ(map.SWLng(), 3.0);
    EXPECT_DOUBLE_EQ(map.CenterLat(), 52.5);
    EXPECT_DOUBLE_EQ(map.CenterLng(), 5.5);
    EXPECT_EQ(map.Zoomlevel(), 11);
    EXPECT_FLOAT_EQ(map.ScaleFactor(), 1.25f);
    EXPECT_EQ(map.AreaCatalogFilename(), "/nonexistent/areas/LocalAreaCatalog.area");

    const TMyShip& ship = *fx.Root->MyShip();
    EXPECT_EQ(ship.BoatAppearance(), TBoatAppearance::baBoatBlue);
    EXPECT_FALSE(ship.ShowVector());
    // The default is 10000, so 2500 can only come from the file. Most checks here work that way,
    // and a new key needs a fixture value unlike its default for its check to mean something.
    EXPECT_EQ(ship.VectorLengthMeter(), 2500);
    EXPECT_FLOAT_EQ(ship.Length(), 1150);
    EXPECT_FLOAT_EQ(ship.Width(), 380);
    EXPECT_FLOAT_EQ(ship.Depth(), 160);
    EXPECT_FLOAT_EQ(ship.Height(), 350);
    EXPECT_FLOAT_EQ(ship.MinHeight(), 200);
    EXPECT_FLOAT_EQ(ship.SafetyMargin(), 50);
    EXPECT_TRUE(ship.LoweringMastAllowed());
    EXPECT_TRUE(ship.AccountForShipDimensions());
    EXPECT_EQ(ship.Shipname(), "Zeemeeuw");
    EXPECT_EQ(ship.ATIS(), "9221234567");
    EXPECT_EQ(ship.Callsign(), "PD1234");
    EXPECT_EQ(ship.MMSI(), 244123456);
    EXPECT_FLOAT_EQ(ship.Weight(), 8500);
    EXPECT_FLOAT_EQ(ship.NominalSpeed(), 6.2f);
    EXPECT_FLOAT_EQ(ship.MaxSpeed(), 8.5f);
    EXPECT_EQ(ship.VesselType(), TVesselType::vtCruiser);
    EXPECT_EQ(ship.AnchorWatchRadius(), 75);
    EXPECT_FALSE(ship.AnchorWatchUseSoundAlert());
    EXPECT_FALSE(ship.AnchorWatchUseEchoDots());
    EXPECT_FALSE(ship.AnchorWatchUseTimeout());
    EXPECT_EQ(ship.AnchorWatchTimeoutValue(), 120);
    EXPECT_TRUE(ship.KeepCentered());
    EXPECT_DOUBLE_EQ(ship.LookAhead(), -0.25);
    // Both sides are built as UTC, so the comparison does not depend on the time zone of the
    // machine that runs the test.
    EXPECT_EQ(DateTimeToQt(ship.LastFixUTC(), Qt::UTC),
              QDateTime(QDate(2024, 6, 1), QTime(12, 30, 15), Qt::UTC));
    EXPECT_DOUBLE_EQ(ship.LastLat(), 53.1);
    EXPECT_DOUBLE_EQ(ship.LastLng(), 5.1);
    EXPECT_DOUBLE_EQ(ship.LastSoG(), 5.75);
    EXPECT_DOUBLE_EQ(ship.LastCoG(), 123.5);
    EXPECT_DOUBLE_EQ(ship.LastCtS(), 120.0);
    EXPECT_FALSE(ship.ShipImage().isNull()); // no picture stored: the built-in one

    const TRouteSettings& route = *fx.Root->RouteSettings();
    EXPECT_EQ(route.RouteFillColor(), 0xFF00FF00u);
    EXPECT_EQ(route.RouteThickness(), 6);
    EXPECT_EQ(route.RouteStrokeColor(), 0xFFFFFFFFu); // 0x1FFFFFFFF keeps its lower 32 bits
    EXPECT_EQ(route.RouteStrokeThickness(), 2);
    EXPECT_FALSE(route.EnableAutoSync());
    // The file holds this distance as a whole number of thousandths, as the key order test below
    // shows with 299 for 0.2999, so 0.5 fits without loss.
    EXPECT_DOUBLE_EQ(route.PointsOnRouteSensitivityNM(), 0.5);

    const TAISSettings& ais = *fx.Root->AISSettings();
    EXPECT_FALSE(ais.ShowLabel());
    EXPECT_FALSE(ais.ShowSpeed());
    EXPECT_TRUE(ais.ShowCourse());
    EXPECT_FALSE(ais.ShowTrail());
    EXPECT_TRUE(ais.HideNonMovingTargets());

    const TGeneralSettings& general = *fx.Root->GeneralSettings();
    EXPECT_EQ(general.AutoSaveIntervalSec(), 300);
    EXPECT_EQ(general.FormPsnX(), 10);
    EXPECT_EQ(general.FormPsnY(), 20);
    EXPECT_EQ(general.FormWidth(), 1280);
    EXPECT_EQ(general.FormHeight(), 800);
    EXPECT_EQ(general.Language(), TLanguage::lngEnglish);
    // The formats and units are compared as plain numbers, which pins the position of each
    // enumerator. Inserting or moving one in front of these makes the checks fail even if the
    // names still compile.
    EXPECT_EQ(static_cast<int>(general.FormatLatitude()), 4);
    EXPECT_EQ(static_cast<int>(general.FormatLongitude()), 7);
    EXPECT_EQ(static_cast<int>(general.FormatSpeed()), 15);
    EXPECT_EQ(static_cast<int>(general.FormatDistance()), 11);
    EXPECT_EQ(static_cast<int>(general.FormatCourse()), 1);
    EXPECT_EQ(static_cast<int>(general.UnitSpeed()), 1);
    EXPECT_EQ(static_cast<int>(general.UnitDistance()), 1);
    EXPECT_EQ(static_cast<int>(general.FormatTime()), 22);
    EXPECT_TRUE(general.LogGPS());
    EXPECT_TRUE(general.LogUsage());
    EXPECT_TRUE(general.LogShowOnExit());
    EXPECT_TRUE(general.SaveLogPerSession());
    EXPECT_DOUBLE_EQ(general.WidthTrackPlayback(), 600);
    EXPECT_DOUBLE_EQ(general.WidthEditRoute(), 400);
    EXPECT_DOUBLE_EQ(general.WidthUseRoute(), 500);
    EXPECT_DOUBLE_EQ(general.WidthDatasets(), 700);
    EXPECT_EQ(general.SearchHistory(), "Amsterdam;Lelystad");
    EXPECT_FALSE(general.PreventSleep());
    EXPECT_EQ(general.ExportFormat(), TRouteFormat::rfGPX);
    // The mask info object keeps a language of its own, which has to follow the language that the
    // general group loaded.
    EXPECT_EQ(general.MaskInfo()->Language(), TLanguage::lngEnglish);

    const TTrackSettings& track = *fx.Root->TrackSettings();
    EXPECT_EQ(track.TrackFillColor(), 0x640000FFu);
    EXPECT_EQ(track.TrackThickness(), 5);
    EXPECT_EQ(track.TrackStrokeColor(), 0xB00000FFu);
    EXPECT_EQ(track.TrackStrokeThickness(), 3);
    EXPECT_EQ(track.WptCircleRadius(), 300);
    EXPECT_EQ(track.RecordingIntervalMinutes(), 5);
    EXPECT_EQ(track.ETASpeedSource(), TETASpeedSource::esNominal);

    const TAppSettings& app = *fx.Root->AppSettings();
    EXPECT_EQ(app.UpdateStartInterval(), 45);
    EXPECT_EQ(app.UpdateURL(), "https://updates.example.test/quillmerefmx/updates/");
    EXPECT_EQ(app.UpdateControlfile(), "control.json");
    EXPECT_EQ(app.Tips()->Count(), 2); // the null entry is dropped
    EXPECT_EQ(app.News()->Count(), 1);
    EXPECT_EQ(app.MicroMsg()->Title(), "Let op");
    EXPECT_EQ(app.MicroMsg()->FromDate(), DateOf(2024, 5, 1));
    EXPECT_EQ(app.MicroMsg()->ToDate(), DateOf(2024, 5, 31));
    EXPECT_EQ(app.AppInfo()->Title(), "Versie 9.1");
    // The body comes back with a real line break in it, although an ini entry sits on one line.
    // The load and save test below checks that the same text also survives being written again.
    EXPECT_EQ(app.AppInfo()->Body(), "Nieuwe versie\nmet verbeteringen");
    EXPECT_EQ(app.AppInfo()->VersionMajor(), 9);
    EXPECT_EQ(app.AppInfo()->VersionMinor(), 1);
    EXPECT_EQ(app.AppInfo()->Date(), DateOf(2024, 4, 15));
    EXPECT_TRUE(app.AppInfo()->HighPriority());
    EXPECT_EQ(app.AppInfo()->URL(), "https://updates.example.test/setup.exe");
    EXPECT_TRUE(app.AppInfo()->IsNewVersion());
    EXPECT_FALSE(app.AppInfo()->IsUserInformed());

    EXPECT_EQ(fx.Root->AccountSettings()->EMail(), "schipper@example.test");
    EXPECT_EQ(fx.Root->AccountSettings()->Password(), "");

    // Loading fills in many values that differ from the defaults, yet it must not leave the tree
    // marked as changed, or the next save would rewrite groups that nobody touched.
    EXPECT_FALSE(fx.Root->GetHasChanged());
    EXPECT_TRUE(fx.Reports.empty()); // loading reports nothing
}

// With no content given to the fixture the load has nothing to read, and each value below is the
// one a new user starts with. Other tests lean on these numbers: zoom level 8 and AIS labels
// switched on are how they recognise a group that was not loaded, was reset or met a bad value.
TEST(SettingsRoot, MissingFileGivesTheDefaults) {
    TSettingsFixture fx;
    fx.Root->LoadProperties(SettingsGroupAll + TSettingsGroups{TSettingsGroup::sgAccount});
    const TMapSettings& map = *fx.Root->MapSettings();
    EXPECT_TRUE(map.UseLocalCache());
    EXPECT_EQ(map.MaxDaysInCache(), 0);
    EXPECT_DOUBLE_EQ(map.NELat(), 53.81114);
    EXPECT_DOUBLE_EQ(map.NELng(), 7.40318);
    EXPECT_DOUBLE_EQ(map.SWLat(), 50.8434);
    EXPECT_DOUBLE_EQ(map.SWLng(), 3.2824);
    EXPECT_DOUBLE_EQ(map.CenterLat(), 52.1436);
    EXPECT_DOUBLE_EQ(map.CenterLng(), 5.23499);
    EXPECT_EQ(map.Zoomlevel(), 8);
    EXPECT_FLOAT_EQ(map.ScaleFactor(), 1.0f);
    // The expected path is the global itself, so the check holds whatever folder that global
    // points to on the test machine.
    EXPECT_EQ(map.AreaCatalogFilename(), gLocalAreaCatalogFilename);

    const TMyShip& ship = *fx.Root->MyShip();
    EXPECT_EQ(ship.BoatAppearance(), TBoatAppearance::baArrow);
    EXPECT_TRUE(ship.ShowVector());
    EXPECT_EQ(ship.VectorLengthMeter(), 10000);
    EXPECT_EQ(ship.VesselType(), TVesselType::vtYacht);
    EXPECT_EQ(ship.AnchorWatchRadius(), 50);
    EXPECT_EQ(ship.AnchorWatchTimeoutValue(), 60);
    EXPECT_TRUE(ship.AnchorWatchUseSoundAlert());
    EXPECT_DOUBLE_EQ(ship.LastLat(), 52.39723);
    EXPECT_DOUBLE_EQ(ship.LastLng(), 4.8786);
    // Zero stands for a ship without a stored fix. The damaged files test expects the same value
    // when the stored time cannot be read.
    EXPECT_EQ(ship.LastFixUTC(), 0.0);
    EXPECT_FALSE(ship.AccountForShipDimensions());

    const TRouteSettings& route = *fx.Root->RouteSettings();
    EXPECT_EQ(route.RouteFillColor(), 0xFFFFA500u);
    EXPECT_EQ(route.RouteStrokeColor(), 0xFFFF0000u);
    EXPECT_EQ(route.RouteThickness(), 4);
    EXPECT_EQ(route.RouteStrokeThickness(), 1);
    EXPECT_TRUE(route.EnableAutoSync());
    EXPECT_DOUBLE_EQ(route.PointsOnRouteSensitivityNM(), 0.2);

    const TTrackSettings& track = *fx.Root->TrackSettings();
    EXPECT_EQ(track.TrackFillColor(), 0x640061AAu);
    EXPECT_EQ(track.TrackStrokeColor(), 0xB00061AAu);
    EXPECT_EQ(track.WptCircleRadius(), 250);
    EXPECT_EQ(track.RecordingIntervalMinutes(), 1);
    EXPECT_EQ(track.ETASpeedSource(), TETASpeedSource::esAverage);

    const TAISSettings& ais = *fx.Root->AISSettings();
    EXPECT_TRUE(ais.ShowLabel() && ais.ShowSpeed() && ais.ShowCourse() && ais.ShowTrail());
    EXPECT_FALSE(ais.HideNonMovingTargets());

    const TGeneralSettings& general = *fx.Root->GeneralSettings();
    EXPECT_EQ(general.AutoSaveIntervalSec(), 600);
    EXPECT_EQ(general.Language(), TLanguage::lngDutch);
    EXPECT_EQ(static_cast<int>(general.FormatLatitude()), 5);
    EXPECT_EQ(static_cast<int>(general.FormatLongitude()), 8);
    EXPECT_EQ(static_cast<int>(general.FormatSpeed()), 14);
    EXPECT_EQ(static_cast<int>(general.FormatDistance()), 10);
    EXPECT_EQ(static_cast<int>(general.FormatCourse()), 2);
    EXPECT_EQ(static_cast<int>(general.FormatTime()), 21);
    EXPECT_DOUBLE_EQ(general.WidthTrackPlayback(), 560);
    EXPECT_DOUBLE_EQ(general.WidthEditRoute(), 380);
    EXPECT_DOUBLE_EQ(general.WidthUseRoute(), 560);
    EXPECT_DOUBLE_EQ(general.WidthDatasets(), 630);
    EXPECT_TRUE(general.PreventSleep());
    EXPECT_EQ(general.ExportFormat(), TRouteFormat::rfKML);
    // Without stored bounds the form has no position to restore, and this flag is how a caller can
    // tell that from a form placed at 0, 0.
    EXPECT_FALSE(general.HasFormBounds());

    const TAppSettings& app = *fx.Root->AppSettings();
    EXPECT_EQ(app.UpdateStartInterval(), 30);
    EXPECT_EQ(app.UpdateURL(), TAppSettings::cDefaultUpdateURL);
    // The line above compares with the class's own constant and would accept a change to it. This
    // one pins the end of the path as well, while leaving the host open.
    EXPECT_TRUE(app.UpdateURL().endsWith("/quillmerefmx/updates/"));
    EXPECT_EQ(app.UpdateControlfile(), "updates.json");
    EXPECT_EQ(app.Tips()->Count(), 0);
    EXPECT_EQ(app.MicroMsg()->FromDate(), DEFAULT_DATE);
    // The default follows the running program, so this check needs no edit when the version number
    // goes up.
    EXPECT_EQ(app.AppInfo()->VersionMajor(), TLocalApp::RunningVersionMajor());
    EXPECT_FALSE(fx.Root->GetHasChanged());
}

// The save has to merge its values into the existing file instead of writing a fresh one. Extra
// keys, foreign sections and the comment at the top must all come through, and a second tree must
// then read the same settings back.
TEST(SettingsRoot, UnknownSectionsAndKeysSurviveALoadSaveCycle) {
    TSettingsFixture fx(ReadFixture("settings_full.ini"));
    fx.Root->LoadProperties(SettingsGroupAll + TSettingsGroups{TSettingsGroup::sgAccount});
    // Change one value in every group so that every group writes its section.
    fx.Root->MapSettings()->SetZoomlevel(12);
    // A setter ignores a value that is already held, so each new value has to differ from the
    // fixture's: the route thickness goes from 6 to 7, the form position from 10 to 11, the track
    // thickness from 5 to 6. With an equal value the group would stay unmarked and its section
    // would not be written.
    fx.Root->MyShip()->SetMMSI(244000001);
    fx.Root->RouteSettings()->SetRouteThickness(7);
    fx.Root->AISSettings()->SetShowTrail(true);
    fx.Root->GeneralSettings()->SetFormPsnX(11);
    fx.Root->TrackSettings()->SetTrackThickness(6);
    fx.Root->AccountSettings()->SetEMail("ander@example.test");
    // No value is set here. Raising the flag by hand is enough to make the group write its section
    // from what it loaded.
    fx.Root->AppSettings()->SetHasChanged(true);
    fx.Root->SaveProperties();

    const QString text = QString::fromUtf8(ReadFile(fx.IniPath));
    // This extra key stands in a section that a group rewrites, which is a harder case than the
    // foreign section checked next: the group must replace its own keys one by one and not the
    // section as a whole.
    EXPECT_TRUE(text.contains("mapextra=kept"));
    EXPECT_TRUE(text.contains("[unknownsection]\nsomething=else"));
    // The [routes] section is a different one from [routesettings], which the route group writes,
    // so it has to stay as it was.
    EXPECT_TRUE(text.contains("[routes]\nsortorder=2"));
    EXPECT_TRUE(text.contains("[start]\naccountpath=/home/user/Documents/QuillmereFMX/"));
    EXPECT_TRUE(text.startsWith("; Hand-written main ini file"));

    // A second tree on the saved file reads back what the first one held.
    TSettingsFixture again(ReadFile(fx.IniPath));
    again.Root->LoadProperties(SettingsGroupAll + TSettingsGroups{TSettingsGroup::sgAccount});
    EXPECT_EQ(again.Root->MapSettings()->Zoomlevel(), 12);
    // The cache days were not changed by this test. A group with one changed value writes its
    // other values too, so they have to come back equal to what was loaded.
    EXPECT_EQ(again.Root->MapSettings()->MaxDaysInCache(), 30);
    EXPECT_DOUBLE_EQ(again.Root->MapSettings()->CenterLat(), 52.5);
    EXPECT_EQ(again.Root->MyShip()->MMSI(), 244000001);
    EXPECT_FLOAT_EQ(again.Root->MyShip()->MinHeight(), 200);
    EXPECT_FLOAT_EQ(again.Root->MyShip()->SafetyMargin(), 50);
    EXPECT_EQ(again.Root->RouteSettings()->RouteThickness(), 7);
    // The fixture's 0x1FFFFFFFF was cut to its lower 32 bits on loading. The cut value is what was
    // saved, and reading it again gives the same colour.
    EXPECT_EQ(again.Root->RouteSettings()->RouteStrokeColor(), 0xFFFFFFFFu);
    EXPECT_TRUE(again.Root->AISSettings()->ShowTrail());
    EXPECT_EQ(again.Root->GeneralSettings()->FormPsnX(), 11);
    EXPECT_EQ(again.Root->GeneralSettings()->SearchHistory(), "Amsterdam;Lelystad");
    EXPECT_EQ(again.Root->TrackSettings()->TrackThickness(), 6);
    EXPECT_EQ(again.Root->AccountSettings()->EMail(), "ander@example.test");
    EXPECT_EQ(again.Root->AppSettings()->Tips()->Count(), 2);
    EXPECT_EQ(again.Root->AppSettings()->AppInfo()->Body(), "Nieuwe versie\nmet verbeteringen");
    EXPECT_EQ(again.Root->AppSettings()->MicroMsg()->ToDate(), DateOf(2024, 5, 31));
}

// One changed value makes a group write its whole section, defaults included. The text is compared
// as runs of whole lines, so a missing key, an extra key in between or a different order fails the
// test.
TEST(SettingsRoot, SaveWritesTheSectionsInKeyOrder) {
    TSettingsFixture fx;
    fx.Root->LoadProperties();
    fx.Root->AISSettings()->SetShowLabel(false);
    fx.Root->TrackSettings()->SetETASpeedSource(TETASpeedSource::esNominal);
    // The distance is stored in whole thousandths and the rest is cut off: 0.2999 times 1000 is
    // 299.9, which is written as 299. Rounding would give 300, so the value is chosen to tell the
    // two apart.
    fx.Root->RouteSettings()->SetPointsOnRouteSensitivity(0.2999);
    fx.Root->SaveProperties();
    const QString text = QString::fromUtf8(ReadFile(fx.IniPath));
    EXPECT_TRUE(
        text.contains("[ais]\nShowLabel=0\nShowSpeed=1\nShowCourse=1\nShowTrail=1\nHideNonMovingTargets=0\n"))
        << text.toStdString();
    // Colours are written as unsigned decimal numbers: 0x640061AA is 1677746602 and 0xB00061AA is
    // 2952815018. The second is larger than a signed 32-bit number can hold, so a signed
    // conversion would put a minus sign in the file. The 1 for the speed source is the esNominal
    // set above.
    EXPECT_TRUE(text.contains("[tracksettings]\nTrackFillColor=1677746602\nTrackThickness=4\n"
                              "TrackStrokeColor=2952815018\nTrackStrokeThickness=1\nWptCircleRadius=250\n"
                              "RecordingInterval=1\nETASpeedSource=1\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("[routesettings]\nRouteFillColor=4294944000\nRouteThickness=4\n"
                              "RouteStrokeColor=4294901760\nRouteStrokeThickness=1\nRouteEnableAutoSync=1\n"
                              "PointsOnRouteSensitivity=299\n"))
        << text.toStdString();
    // Groups without changes wrote nothing.
    EXPECT_FALSE(text.contains("[ship]"));
    EXPECT_FALSE(text.contains("[general]"));
    // A save clears the marks of the groups it wrote, so a second save straight after it has no
    // settings left to write.
    EXPECT_FALSE(fx.Root->GetHasChanged());
}

// The whole file a first save writes: every group with its keys in order and its defaults in
// their stored forms. The fixture (written by hand from the key tables) holds %DIR% for the
// folder of the pictures, %CATALOG% for the default catalogue file and %HARBOUR% for the
// home harbour's JSON, whose GUID is new with every tree.
TEST(SettingsRoot, FirstSaveWritesEveryGroupWithItsDefaults) {
    // The groups are marked changed without touching a value, so the file shows pure defaults. The
    // comparison covers the whole text, which means that a new key in a group also needs its line
    // in the fixture.
    TSettingsFixture fx;
    fx.Root->LoadProperties(SettingsGroupAll + TSettingsGroups{TSettingsGroup::sgAccount});
    // The loop runs over the numbers of the enumeration up to sgAccount, so a group placed after
    // that one would not be covered. The null check is needed because a number may have no group
    // object behind it.
    for (int g = 0; g <= static_cast<int>(TSettingsGroup::sgAccount); ++g)
        if (TSettingsObject* group = fx.Root->Group(static_cast<TSettingsGroup>(g)))
            group->SetHasChanged(true);
    fx.Root->SaveProperties();
    QStringList lines = QString::fromUtf8(ReadFixture("settings_defaults_saved.ini")).split('\n');
    // Only the comment lines at the top of the fixture are dropped. They explain the fixture and
    // are not part of what a save writes.
    while (!lines.isEmpty() && lines.first().startsWith(';'))
        lines.removeFirst();
    // The harbour's JSON is taken from this same tree. Another tree would carry another GUID and
    // the texts could not match.
    const QString expected = lines.join('\n')
                                 .replace("%DIR%", fx.Dir.Path())
                                 .replace("%CATALOG%", gLocalAreaCatalogFilename)
                                 .replace("%HARBOUR%", fx.Root->MyShip()->HomeHarbourPoint()->ToJSON());
    // The conversion to std::string lets the test framework print both texts in readable form when
    // they differ.
    EXPECT_EQ(QString::fromUtf8(ReadFile(fx.IniPath)).toStdString(), expected.toStdString());
}

// A group saved or reset on its own reaches the file at once; the auto-save's snapshot stays
// in memory until its write.
TEST(SettingsRoot, WhenTheFileIsWritten) {
    // The test walks through three ways to the disk: a group's own save, a group's own reset, and
    // the two steps of the auto-save, where taking the snapshot and writing it are apart.
    TSettingsFixture fx;
    fx.Root->LoadProperties();
    fx.Root->AISSettings()->SetShowSpeed(false);
    fx.Root->AISSettings()->SaveProperties();
    EXPECT_TRUE(QString::fromUtf8(ReadFile(fx.IniPath)).contains("ShowSpeed=0"));

    fx.Root->AISSettings()->FactoryReset();
    // A reset removes the section from the file instead of filling it with defaults, so a later
    // load finds no keys and falls back to the defaults by itself.
    EXPECT_FALSE(QString::fromUtf8(ReadFile(fx.IniPath)).contains("[ais]"));

    fx.Root->TrackSettings()->SetTrackThickness(8);
    fx.Root->TakeSnapshot();
    // Taking the snapshot clears the mark although nothing is on disk yet. A group without the
    // mark has handed its values over for writing, which does not mean that the file already has
    // them.
    EXPECT_FALSE(fx.Root->TrackSettings()->GetHasChanged());
    EXPECT_FALSE(QString::fromUtf8(ReadFile(fx.IniPath)).contains("TrackThickness=8"));
    // The result tells whether the write worked. The threaded tests below rely on it, since they
    // have to pass a failure from the worker to the main thread.
    EXPECT_TRUE(fx.Root->WriteSnapshot());
    EXPECT_TRUE(QString::fromUtf8(ReadFile(fx.IniPath)).contains("TrackThickness=8"));
}

TEST(SettingsRoot, SaveOfAnUnchangedTreeWritesNoSettings) {
    TSettingsFixture fx;
    fx.Root->LoadProperties();
    fx.Root->SaveProperties();
    // The check looks for a section header, since a section is the form in which a group writes
    // its values.
    EXPECT_FALSE(QString::fromUtf8(ReadFile(fx.IniPath)).contains("["));
}

// A notices list of the online services' kind, as it plugs into the root.
class TRecordingNotices : public TCustomNotices {
public:
    void SetFilename(const QString& aValue) override { Filename = aValue; }
    void SaveToFile() override { ++Saves; }
    QString Filename;
    // Counting the calls, where a flag would only show that there was one, also reveals a tree
    // save that writes the notices twice.
    int Saves = 0;
};

// The root gets its notices list from a global factory, so the factory has to be set before the
// fixture builds the tree. The inner block ends the tree's life before the test does.
TEST(SettingsRoot, NoticesAreSavedWithEveryTreeSaveAndReportThroughTheRoot) {
    TCustomNotices::Factory = [] { return std::make_unique<TRecordingNotices>(); };
    {
        TSettingsFixture fx;
        TCustomNotices::Factory = nullptr;
        // The cast is sound because the factory above creates this one type.
        auto* notices = static_cast<TRecordingNotices*>(fx.Root->Notices());
        ASSERT_NE(notices, nullptr);
        // The file name is already set before any load, so the root passes it on while it is being
        // built.
        EXPECT_EQ(notices->Filename, gNoticesDir + "NtM.dat");
        fx.Root->LoadProperties();
        fx.Root->SaveProperties(); // nothing changed: the notices are written all the same
        EXPECT_EQ(notices->Saves, 1);
        // The test plays the part of the list and calls the handler itself. The root must pass the
        // report on with the list as the sender, in the same form as a report from a settings
        // group.
        notices->fOnHasChanged(notices, TPropID::pidNotices_Visible);
        EXPECT_EQ(fx.Reports, (TReports{{notices, TPropID::pidNotices_Visible}}));
        notices->fOnBeforeLoad(notices); // connected, and harmless
        notices->fOnAfterLoad(notices);
    }
    TCustomNotices::Factory = nullptr;
}

// An empty set has to mean no groups at all, which differs from a call without an argument: that
// one loads the tree, as other tests do.
TEST(SettingsRoot, LoadWithAnEmptySetLoadsNothing) {
    TSettingsFixture fx(ReadFixture("settings_full.ini"));
    fx.Root->LoadProperties(TSettingsGroups{});
    // The file holds 11, so the default 8 proves that the map group was not read.
    EXPECT_EQ(fx.Root->MapSettings()->Zoomlevel(), 8);
    EXPECT_TRUE(fx.Root->AISSettings()->ShowLabel());
    fx.Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgAISSettings});
    EXPECT_FALSE(fx.Root->AISSettings()->ShowLabel());
    EXPECT_EQ(fx.Root->MapSettings()->Zoomlevel(), 8); // only the asked group
}

// The root's answer leaves out the account and application groups, but its save still looks at
// their own marks. Code that calls the save only when the root reports a change would therefore
// miss a change in just these two.
TEST(SettingsRoot, HasChangedIgnoresAccountApplicationAndTheirSaveStillHappens) {
    TSettingsFixture fx;
    fx.Root->LoadProperties(SettingsGroupAll + TSettingsGroups{TSettingsGroup::sgAccount});
    fx.Root->AccountSettings()->SetEMail("a@b.io");
    fx.Root->AppSettings()->SetHasChanged(true);
    EXPECT_FALSE(fx.Root->GetHasChanged());
    fx.Root->SaveProperties();
    const QString text = QString::fromUtf8(ReadFile(fx.IniPath));
    // The expected text starts at the section header, so it also pins the e-mail address as the
    // first key of a new section.
    EXPECT_TRUE(text.contains("[mydata]\nemail=a@b.io\n"));
    EXPECT_TRUE(text.contains("[application]\nupdatestartinterval=30\n"));

    // Every other group does count.
    fx.Root->TrackSettings()->SetWptCircleRadius(10);
    EXPECT_TRUE(fx.Root->GetHasChanged());
}

// The first reset keeps the user's settings and the second one clears them. They run on the same
// tree, so the second also shows that a partial reset does not get in the way of a full one.
TEST(SettingsRoot, FactoryReset) {
    TSettingsFixture fx(ReadFixture("settings_full.ini"));
    fx.Root->LoadProperties();
    // Starting from an empty list lets the comparison below cover exactly what the reset itself
    // reports.
    fx.Reports.clear();

    // Keeping the user's settings resets only the AIS settings (and the layer lists).
    fx.Root->FactoryReset(true);
    EXPECT_EQ(fx.Root->MapSettings()->Zoomlevel(), 11);
    // The fixture has ShowCourse on, which is also the default. The reset changes the other four
    // values of the group, so the list of reports below has four entries and none for ShowCourse.
    EXPECT_TRUE(fx.Root->AISSettings()->ShowLabel());
    EXPECT_TRUE(fx.Root->AISSettings()->ShowSpeed());
    EXPECT_FALSE(fx.Root->AISSettings()->HideNonMovingTargets());
    // The reset's load assigns through the setters, so every value it changed is reported.
    EXPECT_EQ(fx.Reports, (TReports{{fx.Root->AISSettings(), TPropID::pidAIS_ShowLabel},
                                    {fx.Root->AISSettings(), TPropID::pidAIS_ShowSpeed},
                                    {fx.Root->AISSettings(), TPropID::pidAIS_ShowTrail},
                                    {fx.Root->AISSettings(), TPropID::pidAIS_HideNonMovingTargets}}));
    QString text = QString::fromUtf8(ReadFile(fx.IniPath));
    EXPECT_FALSE(text.contains("[ais]"));
    EXPECT_TRUE(text.contains("[ship]"));
    // The setters that the reset goes through mark the group as changed, so the reset has to clear
    // that mark at the end. Otherwise the next save would put the section back in the file.
    EXPECT_FALSE(fx.Root->AISSettings()->GetHasChanged());

    fx.Root->FactoryReset(false);
    text = QString::fromUtf8(ReadFile(fx.IniPath));
    for (const char* section :
         {"[map]", "[ship]", "[routesettings]", "[general]", "[tracksettings]", "[mydata]", "[application]",
          "[application_micromessage]", "[application_update]"})
        EXPECT_FALSE(text.contains(section)) << section;
    // The reset removes sections by name and does not empty the file, so what belongs to nobody
    // here stays.
    EXPECT_TRUE(text.contains("[unknownsection]"));
    EXPECT_EQ(fx.Root->MapSettings()->Zoomlevel(), 8);
    EXPECT_FLOAT_EQ(fx.Root->MyShip()->Height(), 0);
    EXPECT_EQ(fx.Root->GeneralSettings()->Language(), TLanguage::lngDutch);
    EXPECT_EQ(fx.Root->AppSettings()->UpdateControlfile(), "updates.json");
    EXPECT_FALSE(fx.Root->GetHasChanged());
}

// Every reporting setter of the groups, run one after the other on one tree (so a row sees
// what the rows before it set), each with the reports it must give; the same call again must
// give none and leave the group unchanged.
TEST(SettingsRoot, EverySetterReportsItsPropertyToTheRootHandler) {
    TSettingsFixture fx;
    fx.Root->LoadProperties(SettingsGroupAll + TSettingsGroups{TSettingsGroup::sgAccount});
    TSettings& s = *fx.Root;
    using P = TPropID;
    // One row of the table: the group expected as sender, the call to make and the properties it
    // must report. The order within Expected counts, because the lists are compared entry by
    // entry.
    struct TCase {
        const char* Name;
        TSettingsObject* Group;
        std::function<void()> Change;
        std::vector<TPropID> Expected;
    };
    // The lambdas below copy these plain pointers, so they stay valid for as long as the fixture
    // keeps the tree alive.
    TMyShip* ship = s.MyShip();
    TMapSettings* map = s.MapSettings();
    TGeneralSettings* gen = s.GeneralSettings();
    TRouteSettings* route = s.RouteSettings();
    TTrackSettings* track = s.TrackSettings();
    TAISSettings* ais = s.AISSettings();
    TAccountSettings* acc = s.AccountSettings();
    // The order of the rows matters. The first length switches on the use of the ship's dimensions
    // and reports that too, and the later row can switch it off only because of that. Height 350
    // over a minimum of 0 allows the mast to be lowered, a minimum of 350 takes that away again,
    // and only then does setting it to true count as a change. Moving or removing a row can break
    // the ones after it.
    const TCase cases[] = {
        {"Length",
         ship,
         [=] { ship->SetLength(500); },
         {P::pidMyShip_Length, P::pidMyShip_AccountForShipDimensions}},
        {"Width", ship, [=] { ship->SetWidth(300); }, {P::pidMyShip_Width}},
        {"Depth", ship, [=] { ship->SetDepth(150); }, {P::pidMyShip_Depth}},
        {"Height",
         ship,
         [=] { ship->SetHeight(350); },
         {P::pidMyShip_Height, P::pidMyShip_LoweringMastAllowed}},
        {"MinHeight",
         ship,
         [=] { ship->SetMinHeight(350); },
         {P::pidMyShip_MinHeight, P::pidMyShip_LoweringMastAllowed}},
        {"SafetyMargin", ship, [=] { ship->SetSafetyMargin(20); }, {P::pidMyShip_SafetyMargin}},
        {"Shipname", ship, [=] { ship->SetShipname("Albatros"); }, {P::pidMyShip_ShipName}},
        {"HomeHarbour", ship, [=] { ship->SetHomeHarbour("Urk"); }, {P::pidMyShip_HomeHarbour}},
        {"ATIS", ship, [=] { ship->SetATIS("9211"); }, {P::pidMyShip_ATIS}},
        {"Callsign", ship, [=] { ship->SetCallsign("PA1"); }, {P::pidMyShip_CallSign}},
        {"MMSI", ship, [=] { ship->SetMMSI(244000002); }, {P::pidMyShip_MMSI}},
        {"Weight", ship, [=] { ship->SetWeight(4000); }, {P::pidMyShip_Weight}},
        {"NominalSpeed", ship, [=] { ship->SetNominalSpeed(6); }, {P::pidMyShip_NominalSpeed}},
        {"MaxSpeed", ship, [=] { ship->SetMaxSpeed(8); }, {P::pidMyShip_MaxSpeed}},
        {"VesselType", ship, [=] { ship->SetVesselType(TVesselType::vtCanoe); }, {P::pidMyShip_VesselType}},
        {"BoatAppearance",
         ship,
         [=] { ship->SetBoatAppearance(TBoatAppearance::baCircle); },
         {P::pidMyShip_BoatAppearance}},
        {"LoweringMastAllowed",
         ship,
         [=] { ship->SetLoweringMastAllowed(true); },
         {P::pidMyShip_LoweringMastAllowed}},
        {"AccountForShipDimensions",
         ship,
         [=] { ship->SetAccountForShipDimensions(false); },
         {P::pidMyShip_AccountForShipDimensions}},
        {"ShowVector", ship, [=] { ship->SetShowVector(false); }, {P::pidMyShip_ShowVector}},
        {"VectorLengthMeter",
         ship,
         [=] { ship->SetVectorLengthMeter(500); },
         {P::pidMyShip_VectorLengthMeter}},
        {"KeepCentered", ship, [=] { ship->SetKeepCentered(true); }, {P::pidMyShip_KeepCentered}},
        {"LookAhead", ship, [=] { ship->SetLookAhead(0.5); }, {P::pidMyShip_LookAhead}},
        {"EMail", acc, [=] { acc->SetEMail("x@y.nl"); }, {P::pidMyData_EMail}},
        {"Password", acc, [=] { acc->SetPassword("geheim"); }, {P::pidMyData_Password}},
        {"UseLocalCache", map, [=] { map->SetUseLocalCache(false); }, {P::pidMapSettings_UseLocalCache}},
        {"MaxDaysInCache", map, [=] { map->SetMaxDaysInCache(30); }, {P::pidMapSettings_MaxDaysInCache}},
        {"UseMouseWheelZoom",
         map,
         [=] { map->SetUseMouseWheelZoom(false); },
         {P::pidMapSettings_UseMouseWheelZoom}},
        {"Language", gen, [=] { gen->SetLanguage(TLanguage::lngGerman); }, {P::pidGeneralSettings_Language}},
        {"FormatLatitude",
         gen,
         [=] { gen->SetFormatLatitude(TMask::DDMMss); },
         {P::pidGeneralSettings_FormatLatitude}},
        {"FormatLongitude",
         gen,
         [=] { gen->SetFormatLongitude(TMask::DDDMMss); },
         {P::pidGeneralSettings_FormatLongitude}},
        {"FormatCourse",
         gen,
         [=] { gen->SetFormatCourse(TMask::DDD); },
         {P::pidGeneralSettings_FormatCourse}},
        {"FormatSpeed", gen, [=] { gen->SetFormatSpeed(TMask::CC); }, {P::pidGeneralSettings_FormatSpeed}},
        {"FormatDistance",
         gen,
         [=] { gen->SetFormatDistance(TMask::NNNNNnn); },
         {P::pidGeneralSettings_FormatDistance}},
        {"FormatTime", gen, [=] { gen->SetFormatTime(TMask::HHmmss); }, {P::pidGeneralSettings_FormatTime}},
        {"UnitDistance",
         gen,
         [=] { gen->SetUnitDistance(TUnitDistance::duKM); },
         {P::pidGeneralSettings_UnitDistance}},
        {"UnitSpeed", gen, [=] { gen->SetUnitSpeed(TUnitSpeed::suKMH); }, {P::pidGeneralSettings_UnitSpeed}},
        {"LogUsage", gen, [=] { gen->SetLogUsage(true); }, {P::pidGeneralSettings_LogUsage}},
        {"LogGPS", gen, [=] { gen->SetLogGPS(true); }, {P::pidGeneralSettings_LogGPS}},
        {"LogShowOnExit", gen, [=] { gen->SetLogShowOnExit(true); }, {P::pidGeneralSettings_LogShowOnExit}},
        {"SaveLogPerSession",
         gen,
         [=] { gen->SetSaveLogPerSession(true); },
         {P::pidGeneralSettings_SaveLogPerSession}},
        {"WidthTrackPlayback",
         gen,
         [=] { gen->SetWidthTrackPlayback(500); },
         {P::pidGeneralSettings_WidthTrackPlayback}},
        {"WidthEditRoute", gen, [=] { gen->SetWidthEditRoute(300); }, {P::pidGeneralSettings_WidthEditRoute}},
        {"WidthUseRoute", gen, [=] { gen->SetWidthUseRoute(400); }, {P::pidGeneralSettings_WidthUseRoute}},
        {"WidthDatasets", gen, [=] { gen->SetWidthDatasets(500); }, {P::pidGeneralSettings_WidthDatasets}},
        {"PreventSleep", gen, [=] { gen->SetPreventSleep(false); }, {P::pidGeneralSettings_PreventSleep}},
        {"ExportFormat",
         gen,
         [=] { gen->SetExportFormat(TRouteFormat::rfGPX); },
         {P::pidGeneralSettings_ExportFormat}},
        {"RouteFillColor", route, [=] { route->SetRouteFillColor(1); }, {P::pidRouteSettings_FillColor}},
        {"RouteStrokeThickness",
         route,
         [=] { route->SetRouteStrokeThickness(3); },
         {P::pidRouteSettings_StrokeThickness}},
        {"RouteStrokeColor",
         route,
         [=] { route->SetRouteStrokeColor(2); },
         {P::pidRouteSettings_StrokeColor}},
        {"RouteThickness", route, [=] { route->SetRouteThickness(9); }, {P::pidRouteSettings_Thickness}},
        {"EnableAutoSync",
         route,
         [=] { route->SetEnableAutoSync(false); },
         {P::pidRouteSettings_EnableAutoSync}},
        {"PointsOnRouteSensitivity",
         route,
         [=] { route->SetPointsOnRouteSensitivity(1); },
         {P::pidRouteSettings_PointsOnRouteSensitivity}},
        {"TrackFillColor", track, [=] { track->SetTrackFillColor(1); }, {P::pidTrackSettings_FillColor}},
        {"TrackStrokeThickness",
         track,
         [=] { track->SetTrackStrokeThickness(2); },
         {P::pidTrackSettings_StrokeThickness}},
        {"TrackStrokeColor",
         track,
         [=] { track->SetTrackStrokeColor(2); },
         {P::pidTrackSettings_StrokeColor}},
        {"TrackThickness", track, [=] { track->SetTrackThickness(2); }, {P::pidTrackSettings_Thickness}},
        {"WptCircleRadius",
         track,
         [=] { track->SetWptCircleRadius(100); },
         {P::pidTrackSettings_WptCircleRadius}},
        {"RecordingInterval",
         track,
         [=] { track->SetRecordingIntervalMinutes(3); },
         {P::pidTrackSettings_RecordingInterval}},
        {"ETASpeedSource",
         track,
         [=] { track->SetETASpeedSource(TETASpeedSource::esNominal); },
         {P::pidTrackSettings_ETASpeedSource}},
        {"ShowLabel", ais, [=] { ais->SetShowLabel(false); }, {P::pidAIS_ShowLabel}},
        {"ShowSpeed", ais, [=] { ais->SetShowSpeed(false); }, {P::pidAIS_ShowSpeed}},
        {"ShowCourse", ais, [=] { ais->SetShowCourse(false); }, {P::pidAIS_ShowCourse}},
        {"ShowTrail", ais, [=] { ais->SetShowTrail(false); }, {P::pidAIS_ShowTrail}},
        {"HideNonMovingTargets",
         ais,
         [=] { ais->SetHideNonMovingTargets(true); },
         {P::pidAIS_HideNonMovingTargets}},
    };
    for (const TCase& c : cases) {
        // The row's name is added to each failure message, since the line number alone is the same
        // for the whole table.
        SCOPED_TRACE(c.Name);
        fx.Reports.clear();
        // The mark from the row before is cleared, because several rows share one group. Without
        // this the check after the call would pass even for a setter that forgets to mark its
        // group.
        c.Group->SetHasChanged(false);
        c.Change();
        TReports expected;
        // The comparison is with the full list, so a report too many fails the row just as a
        // missing one does.
        for (TPropID pid : c.Expected)
            expected.emplace_back(c.Group, pid);
        EXPECT_EQ(fx.Reports, expected);
        EXPECT_TRUE(c.Group->GetHasChanged());
        fx.Reports.clear();
        c.Group->SetHasChanged(false);
        // The same call with the same value must now do nothing. This matters to handlers that set
        // a property in answer to a report, because an equal value ends the chain there.
        c.Change();
        EXPECT_TRUE(fx.Reports.empty());
        EXPECT_FALSE(c.Group->GetHasChanged());
    }
}

// Some values are kept without telling the root's handler, such as the map centre and the search
// history. They still have to mark their group, or the next save would skip them.
TEST(SettingsRoot, SettersWithoutReportStillMarkTheGroupChanged) {
    TSettingsFixture fx;
    fx.Root->LoadProperties();
    fx.Root->MapSettings()->SetCenterLat(50);
    fx.Root->GeneralSettings()->SetSearchHistory("Urk");
    fx.Root->MyShip()->SetAnchorWatchRadius(10);
    EXPECT_TRUE(fx.Reports.empty());
    EXPECT_TRUE(fx.Root->MapSettings()->GetHasChanged());
    EXPECT_TRUE(fx.Root->GeneralSettings()->GetHasChanged());
    EXPECT_TRUE(fx.Root->MyShip()->GetHasChanged());
}

// Between the two calls the group stays silent, but it goes on storing values and marking itself,
// so a save after a quiet change still writes it.
TEST(SettingsRoot, DisableUpdateSilencesReportsButKeepsValues) {
    TSettingsFixture fx;
    fx.Root->LoadProperties();
    TAISSettings& ais = *fx.Root->AISSettings();
    ais.DisableUpdate();
    ais.SetShowLabel(false);
    EXPECT_FALSE(ais.ShowLabel());
    EXPECT_TRUE(ais.GetHasChanged());
    EXPECT_TRUE(fx.Reports.empty());
    // Switching the reports on again does not send the one that was missed. The list below holds a
    // single entry, from the setter after this line, so code that makes quiet changes has to
    // refresh what depends on them itself.
    ais.EnableUpdate();
    ais.SetShowLabel(true);
    EXPECT_EQ(fx.Reports, (TReports{{&ais, TPropID::pidAIS_ShowLabel}}));
}

// NaN is not equal to anything, itself included, so a setter that compares the old value with the
// new one sees a change each time. The two calls therefore give two reports, where an ordinary
// number would give one.
TEST(SettingsRoot, NaNAlwaysCountsAsAChange) {
    TSettingsFixture fx;
    fx.Root->LoadProperties();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    fx.Root->GeneralSettings()->SetWidthEditRoute(nan);
    fx.Root->GeneralSettings()->SetWidthEditRoute(nan);
    EXPECT_EQ(fx.Reports.size(), 2u);
}

// A write that fails leaves the old file whole, and what was not written reaches the file
// with the next save.
TEST(SettingsRoot, FailedSaveLeavesTheOldFileAndTheNextSaveWritesIt) {
    // The test builds its own folder and tree because it has to move the folder away underneath
    // the tree.
    TTempDir dir;
    const QString folder = dir.File("cfg");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString ini = folder + "/Quillmere.ini";
    ASSERT_TRUE(WriteFile(ini, "[ais]\nShowLabel=1\n"));
    TSettings root(ini, nullptr);
    root.LoadProperties();
    root.AISSettings()->SetShowLabel(false);

    const QString moved = dir.File("moved");
    ASSERT_TRUE(QDir().rename(folder, moved)); // the folder is gone: no temporary file can be made
    // The main thread's save reports a failure by throwing, whereas WriteSnapshot returns false. A
    // caller has to handle each in its own way.
    EXPECT_ANY_THROW(root.SaveProperties());
    // The old file moved along with its folder, so it is read from the new place, and it must be
    // byte for byte what the test wrote.
    EXPECT_EQ(ReadFile(moved + "/Quillmere.ini"), QByteArray("[ais]\nShowLabel=1\n"));

    ASSERT_TRUE(QDir().rename(moved, folder));
    // No setter is called again before this save. The value reaches the file only if the failed
    // attempt did not lose track of what it still had to write.
    root.SaveProperties();
    EXPECT_TRUE(QString::fromUtf8(ReadFile(ini)).contains("ShowLabel=0"));
}

// The auto-save writes from a pool thread while the main thread goes on changing settings:
// the file always holds a whole snapshot.
TEST(SettingsRoot, AutoSaveWritesSnapshotsWhileTheMainThreadChangesSettings) {
    // Each round sets values that name the round, takes a snapshot on the main thread and then
    // writes it on another thread while a third group keeps changing.
    TSettingsFixture fx;
    fx.Root->LoadProperties();
    std::atomic<bool> stop = false;
    // The counters are atomic because the worker changes them, and the test framework's checks
    // stay on the main thread.
    std::atomic<int> written = 0;
    std::atomic<bool> failed = false;
    for (int round = 0; round < 20; ++round) {
        fx.Root->TrackSettings()->SetWptCircleRadius(1000 + round);
        // The division by 100.0 keeps the fraction, so round 7 gives 52.07; with a plain 100 the
        // latitude would stay at 52. The last argument is the course that ends up in the file as
        // lastcts, in hundredths: 91 becomes 9100.
        fx.Root->MyShip()->SetLastFix(45000 + round, 52 + round / 100.0, 4, 5, 90, 91);
        // The snapshot is taken before the worker starts. The worker then needs only the copy, and
        // the live groups remain the main thread's own.
        fx.Root->TakeSnapshot();
        std::thread saver([&] {
            if (fx.Root->WriteSnapshot())
                ++written;
            else
                failed = true;
        });
        // Meanwhile the main thread keeps changing values (in memory only).
        for (int i = 0; i < 50; ++i)
            fx.Root->GeneralSettings()->SetFormPsnX(i);
        // The worker has to finish before the file is read and before the next round, because it
        // refers to local variables of this test.
        saver.join();
        const QString text = QString::fromUtf8(ReadFile(fx.IniPath));
        // The line break in the pattern makes the number match in full, so 1001 is not found in a
        // longer number that starts the same way.
        EXPECT_TRUE(text.contains(QString("WptCircleRadius=%1\n").arg(1000 + round)));
        EXPECT_TRUE(text.contains("lastcts=9100\n")); // the ship section is whole
    }
    stop = true;
    EXPECT_FALSE(failed);
    EXPECT_EQ(written, 20);
}

// Whatever the file holds, loading must end with a usable tree. The same expectations serve all
// the rows, because a value that cannot be used gives way to its default.
TEST(SettingsRoot, DamagedFilesLoadWithDefaultsAndALogLine) {
    struct TCase {
        const char* Name;
        QByteArray Content;
        const char* LogText; // expected in the log, or null
    };
    QByteArray junk;
    // The formula gives the same bytes on each run. Since 37 is odd, 256 steps pass through all
    // 256 byte values once, so the 4096 bytes hold each of them 16 times, including zeros, line
    // breaks and brackets.
    for (int i = 0; i < 4096; ++i)
        junk.append(static_cast<char>((i * 37 + 11) % 256));
    // The half-written file breaks off inside a key name, after one complete entry. That entry
    // must still be used, and the row asks for no log text.
    const TCase cases[] = {
        {"binary junk", junk, "no section [ship]"},
        {"half-written", QByteArray("[ship]\nLength=1150\nWid"), nullptr},
        {"out of range",
         QByteArray("[map]\nzoomlevel=999\n[ship]\nBoatAppearance=77\nMMSI=99999999999\n"
                    "[general]\nlanguage=42\n"),
         "invalid value \"999\" for [map] zoomlevel"},
        {"not a number", QByteArray("[ship]\nLength=abc\nlastfixutc=gisteren\n[ais]\nShowLabel=ja\n"),
         "invalid value \"abc\" for [ship] Length"},
        {"missing section", QByteArray("[other]\nx=1\n"), "no section [general]"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The capture has to exist before the tree is built and loaded, or it would miss the lines
        // it is meant to catch.
        TLogCapture log;
        TSettingsFixture fx(c.Content);
        fx.Root->LoadProperties(SettingsGroupAll + TSettingsGroups{TSettingsGroup::sgAccount});
        EXPECT_EQ(fx.Root->MapSettings()->Zoomlevel(), 8);
        EXPECT_EQ(fx.Root->MyShip()->BoatAppearance(), TBoatAppearance::baArrow);
        // One row stores 99999999999, more than 32 bits can hold. The number is refused and the
        // default 0 stays, unlike a colour with too many bits, which keeps its lower 32.
        EXPECT_EQ(fx.Root->MyShip()->MMSI(), 0);
        EXPECT_EQ(fx.Root->MyShip()->LastFixUTC(), 0.0);
        EXPECT_EQ(fx.Root->GeneralSettings()->Language(), TLanguage::lngDutch);
        EXPECT_TRUE(fx.Root->AISSettings()->ShowLabel());
        // The name is wrapped in a QByteArray so that the text is compared and not the address.
        // Only the half-written file holds a usable length.
        const float length = QByteArray(c.Name) == "half-written" ? 1150 : 0;
        EXPECT_FLOAT_EQ(fx.Root->MyShip()->Length(), length);
        // A null text means that the row does not look at the log. It does not claim that the log
        // is empty.
        if (c.LogText) {
            EXPECT_TRUE(log.Text().contains(c.LogText)) << log.Text().toStdString();
        }
    }
}

} // namespace

// The main thread saves the tree while the auto-save writes its snapshot from a pool thread
// at the same moment: the saves take turns, so the file on disk is always one whole save and
// the last values reach it.
TEST(SettingsRoot, TwoThreadsSavingAtOnceNeverInterleave) {
    // Unlike the auto-save test above, the worker here writes without pause while the main thread
    // saves the tree, so the two reach the file at the same time.
    TSettingsFixture fx;
    fx.Root->LoadProperties();
    fx.Root->MyShip()->SetLastFix(45000, 52, 4, 5, 90, 91);
    fx.Root->GeneralSettings()->SetFormPsnX(17);
    // This first save puts the ship and general sections in the file before the worker starts.
    // Each later file must contain them, even though the rounds change only the track group.
    fx.Root->SaveProperties();
    std::atomic<bool> stop = false;
    std::atomic<bool> failed = false;
    // The worker does not take snapshots. It writes again and again what the main thread's saves
    // have put in the shared copy, and a write that fails is remembered for the check at the end.
    std::thread saver([&] {
        while (!stop)
            if (!fx.Root->WriteSnapshot())
                failed = true;
    });
    for (int round = 0; round < 30; ++round) {
        fx.Root->TrackSettings()->SetWptCircleRadius(2000 + round);
        fx.Root->SaveProperties();
        // The worker may be replacing the file at this very moment, so the read also shows that a
        // reader meets a finished file and not one that is being filled.
        const QString text = QString::fromUtf8(ReadFile(fx.IniPath));
        // Every group saved before is there, whole.
        EXPECT_TRUE(text.contains("lastcts=9100\n")) << text.toStdString();
        EXPECT_TRUE(text.contains("[general]")) << text.toStdString();
        // This is the last key of the track section, so finding it shows that the section was not
        // cut short.
        EXPECT_TRUE(text.contains("ETASpeedSource=")) << text.toStdString();
    }
    // The order matters: the worker leaves its loop only after this is set, and joining it first
    // would wait forever.
    stop = true;
    saver.join();
    EXPECT_FALSE(failed);
    fx.Root->SaveProperties();
    // The last round set 2000 + 29 = 2029. Finding it here shows that no late write by the worker
    // put an older value back over it.
    EXPECT_TRUE(QString::fromUtf8(ReadFile(fx.IniPath)).contains("WptCircleRadius=2029\n"));
}

// A part that shows a setting subscribes to the tree: it hears each change before the owner's
// handler while it holds the subscription, nothing once it let go, and a tree that goes first
// leaves the subscription harmless.
TEST(SettingsRoot, SubscribersHearChangesWhileTheyHoldTheirSubscription) {
    // The order of the calls is checked through the owner's list: the subscriber notes how long
    // that list is at the moment it is called.
    TSettingsFixture fx;
    fx.Root->LoadProperties();
    fx.Reports.clear();
    std::vector<std::pair<TPropID, std::size_t>> heard; // what, and how many the owner had then
    // The callback refers to the local list, which is declared earlier and so outlives the
    // subscription. The returned handle has to be kept, since letting go of it ends the calls.
    TSettings::TSubscription subscription = fx.Root->Subscribe(
        [&](TObject*, TPropID aProperty) { heard.emplace_back(aProperty, fx.Reports.size()); });
    TMyShip& ship = *fx.Root->MyShip();
    // Setting the opposite of the current value is a change whatever the default is, so a report
    // must follow.
    ship.SetShowVector(!ship.ShowVector());
    // The assertion stops the test here if nothing was heard, because the next lines read the
    // first entry.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, TPropID::pidMyShip_ShowVector);
    EXPECT_EQ(heard[0].second, 0u) << "the subscriber hears it before the owner";
    ASSERT_EQ(fx.Reports.size(), 1u);

    // Dropping the handle is all it takes to stop listening; there is no separate call on the
    // tree.
    subscription.reset();
    ship.SetShowVector(!ship.ShowVector());
    EXPECT_EQ(heard.size(), 1u) << "a dropped subscription hears nothing";
    EXPECT_EQ(fx.Reports.size(), 2u) << "the owner still hears every change";

    // This callback would empty the list. The list still has its one entry at the end, which shows
    // that the callback was not called while the tree or the subscription went away.
    TSettings::TSubscription outlived = fx.Root->Subscribe([&](TObject*, TPropID) { heard.clear(); });
    // This destroys the tree while a subscription is still held. The ship reference from above is
    // no longer valid from here on.
    fx.Root.reset();
    outlived.reset(); // the tree went first: nothing is reached
    EXPECT_EQ(heard.size(), 1u);
}
