// The instrument panels and their factory fed fixes along a real track that follows a
// five-point route due north (6 NM legs), over a temporary profile.
#include "ProgramLanguage.h"
#include "TestSupport.h"
#include "uFrameInstruments.h"
#include "uGeneralSettings.h"
#include "uInstrumentFactory.h"
#include "uMyShip.h"
#include "uSettingsObject.h"
#include "uSharedUtils.h"
#include "uTrack.h"
#include "uTrackSettings.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Feeds made-up position fixes to instrument panels through their factory and compares the texts
// the panels show. The fixture points the global Settings at a temporary profile and lays out the
// route; a test then adds panels, hands over the track, picks the intended route point and sends a
// fix with UpdateInstruments. Order counts, since a fix is worked out against the track, intended
// point and settings of that moment. After a change of settings alone, RefreshInstruments shows
// the last fix anew. Expected figures follow from a tenth of a degree of latitude being 6 NM.
constexpr double cSecond = 1.0 / 86400.0;
// The fraction .5 is noon.
constexpr TDateTime cFix = 46000.5; // UTC

// Local time in a zone with an offset, so that a missing conversion shows.
class TAmsterdamTime {
public:
    TAmsterdamTime() {
        // The text behind this pointer may vanish when the variable is changed, so it is copied
        // into fSaved before qputenv. A null pointer means unset, which is not the same as empty.
        const char* tz = std::getenv("TZ");
        fHad = tz != nullptr;
        if (fHad)
            fSaved = tz;
        qputenv("TZ", "Europe/Amsterdam");
        // Makes the C library take over the new TZ instead of the zone it has cached.
        tzset();
    }
    // Restores both cases, set and unset, so that the zone does not leak into other tests.
    ~TAmsterdamTime() {
        if (fHad)
            qputenv("TZ", fSaved);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool fHad = false;
    QByteArray fSaved;
};

// Member order carries the lifetimes. Dir comes before Root, whose ini file lies in it, and Track
// before Host, whose child panels refer to it. Destruction runs backwards: the factory goes first,
// then Host with its panels, then the track, the settings and the folder.
class TInstrumentsFixture {
public:
    TInstrumentsFixture() : Root(Dir.File(QStringLiteral("main.ini")), nullptr) {
        // Settings is global, so the old pointer is kept for the destructor; a test that left it
        // set would leave it pointing at a destroyed Root.
        fSaved = Settings;
        Settings = &Root;
        // Waypoints and route points get the same five places and names: P1 at 52.0 up to P5 at
        // 52.4, all on one meridian, which makes the course 0 and the whole route 24 NM.
        for (int i = 0; i < 5; ++i) {
            TWaypoint* w = Track.Waypoints()->AppendWpt(52.0 + 0.1 * i, 5.0);
            w->SetName(QStringLiteral("P%1").arg(i + 1));
            TWaypoint* r = Track.RoutePoints()->AppendWpt(52.0 + 0.1 * i, 5.0);
            r->SetName(QStringLiteral("P%1").arg(i + 1));
        }
        // Legs join neighbouring points, so they are determined once all five are in; after that
        // the first point becomes the intended one.
        Track.RoutePoints()->DetermineLegs();
        Track.SetFirstRoutepoint();
        Track.SetTitle(QStringLiteral("Demo"));
        Host.resize(800, 600);
    }
    ~TInstrumentsFixture() { Settings = fSaved; }

    // T has to be the class the factory makes for aKind, since the cast gives null for another one
    // and the result is used at once. The panel belongs to Host, not to the caller.
    template <typename T> T* Add(TInstrumentFactory::TInstrument aKind) {
        auto* panel = dynamic_cast<T*>(Factory.AddInstrument(aKind, &Host));
        panel->setFixedSize(350, 180);
        // Comes after the fixed size, so that the panel takes 180 as its expanded height.
        panel->UpdateExpandCollapse();
        return panel;
    }
    // Sets the speed and also selects it as the source for arrival times, so the speed in the fix
    // plays no part in them. Passing 0 gives the case of a source chosen without a speed.
    void Nominal(float aKnots) {
        Root.MyShip()->SetNominalSpeed(aKnots);
        Root.TrackSettings()->SetETASpeedSource(TETASpeedSource::esNominal);
    }
    // Counts from zero and starts again at the first point on each call: 4 ends at P5, and 5 steps
    // past it, leaving no intended point.
    void Intend(int aIndex) {
        Track.SetFirstRoutepoint();
        for (int i = 0; i < aIndex; ++i)
            Track.SetNextRoutepoint();
    }
    // Builds the expected text along the same road as the panels: UTC to local time, then the
    // Dutch notation.
    static QString Local(TDateTime aUTC) {
        return GetDateTimeStr(DateTimeFromQt(DateTimeToQt(aUTC, Qt::UTC).toLocalTime()), QStringLiteral("nl"),
                              false);
    }

    TTempDir Dir;
    TSettings Root;
    TTrack Track;
    QWidget Host;
    TInstrumentFactory Factory;

private:
    TSettings* fSaved = nullptr;
};

using K = TInstrumentFactory::TInstrument;

} // namespace

TEST(Instruments, FactoryMakesEveryKindOnItsOwner) {
    TInstrumentsFixture f;
    const K kinds[] = {K::instrToEndpoint, K::instrToNextPoint, K::instrXTE, K::instrDistances, K::instrLog,
                       K::instrCoG,        K::instrCtS,         K::instrSoG, K::instrTrackInfo};
    for (K kind : kinds) {
        TFrameInstrument_Custom* panel = f.Factory.AddInstrument(kind, &f.Host);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->parentWidget(), &f.Host);
        // A new panel starts expanded.
        EXPECT_EQ(panel->TagString(), "expanded");
    }
    // A kind outside the enumeration gives null and is not added, so the count stays at nine.
    EXPECT_EQ(f.Factory.AddInstrument(static_cast<K>(99), &f.Host), nullptr);
    EXPECT_EQ(f.Factory.Count(), 9);
    delete f.Factory.Items(0); // a panel freed by its owner leaves the list
    EXPECT_EQ(f.Factory.Count(), 8);
    f.Factory.SetTrack(&f.Track);
    // Nothing is compared here; the update has to get through the remaining eight panels without
    // touching the deleted one.
    f.Factory.UpdateInstruments(cFix, 52.05, 5, 4, 0, 0);
    f.Factory.SetTrack(nullptr);
    EXPECT_EQ(f.Factory.Track(), nullptr);
}

TEST(Instruments, ArrivalAtFourKnotsInLocalTime) {
    // Stands before the fixture, so the zone is in force for everything the panels convert and is
    // put back last.
    TAmsterdamTime zone;
    TInstrumentsFixture f;
    auto* end = f.Add<TFrameInstrument_ToEndPoint>(K::instrToEndpoint);
    auto* next = f.Add<TFrameInstrument_ToNextPoint>(K::instrToNextPoint);
    f.Factory.SetTrack(&f.Track);
    f.Nominal(4);
    f.Intend(4); // heading for the last point, 6 NM north of the fix
    f.Factory.UpdateInstruments(cFix, 52.3, 5, 4, 0, 0);
    EXPECT_NEAR(end->DistanceToGo(), 6, 0.01);
    // From 52.3 to 52.4 is 6 NM, which takes 1.5 hours at 4 knots, thus 90 minutes. The margin of
    // 1e-9 day is about a tenth of a millisecond.
    EXPECT_NEAR(end->ETA(), cFix + 90 * 60 * cSecond, 1e-9);
    EXPECT_EQ(end->rowETA.Value->text(), f.Local(cFix + 90 * 60 * cSecond));
    // Guards the test itself: in a zone without an offset both texts would be equal and a
    // forgotten conversion would go unnoticed.
    EXPECT_NE(end->rowETA.Value->text(),
              GetDateTimeStr(cFix + 90 * 60 * cSecond, QStringLiteral("nl"), false))
        << "shown in local time, not UTC";
    EXPECT_EQ(end->rowTime.Value->text(), "1 uur 30 min");
    EXPECT_EQ(end->Title(), "Tot eindpunt: P5");
    EXPECT_EQ(next->Title(), "Volgend punt: P5");
    EXPECT_EQ(next->rowTime.Value->text(), "1 uur 30 min");

    // 0.05 NM to go: the minutes truncate to 0, so no time and the fix time as arrival.
    f.Factory.UpdateInstruments(cFix, 52.4 - 0.05 / 60, 5, 4, 0, 0);
    // 0.05 NM at 4 knots takes 45 seconds, less than one whole minute.
    EXPECT_EQ(end->rowTime.Value->text(), "-");
    EXPECT_EQ(end->ETA(), cFix);
    EXPECT_EQ(end->rowETA.Value->text(), f.Local(cFix));
}

TEST(Instruments, NextPointButtonsTitlesAndArrival) {
    TInstrumentsFixture f;
    auto* next = f.Add<TFrameInstrument_ToNextPoint>(K::instrToNextPoint);
    auto* end = f.Add<TFrameInstrument_ToEndPoint>(K::instrToEndpoint);
    auto* distances = f.Add<TFrameInstrument_Distances>(K::instrDistances);
    f.Factory.SetTrack(&f.Track);
    f.Nominal(5);
    // The fix lies 6 NM south of P1, before the start of the route.
    f.Factory.UpdateInstruments(cFix, 51.9, 5, 5, 0, 0);
    EXPECT_EQ(next->Title(), "Naar startpunt");
    EXPECT_FALSE(next->btnPreviousRoutepoint->isEnabled()) << "on the first point";
    EXPECT_TRUE(next->btnNextRoutepoint->isEnabled());
    // Four legs of 6 NM. The stretch to the start is not counted, otherwise this would be 30.
    EXPECT_NEAR(end->DistanceToGo(), 24, 0.05) << "approaching: the whole route";

    std::vector<QString> logged;
    next->OnLog = [&](TObject*, const QString& aMsg) { logged.push_back(aMsg); };
    next->btnNextRoutepoint->click();
    EXPECT_EQ(f.Track.RoutePoints()->IntendedRoutepoint()->Name(), "P2");
    // One click writes one message; the count is asserted first because the next line indexes the
    // list.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "Volgend punt is routepunt P2");
    EXPECT_EQ(next->Title(), "Volgend punt: P2");
    // Three more clicks go from P2 to P5, where there is no further point and the button has to
    // switch itself off.
    for (int i = 0; i < 3; ++i)
        next->btnNextRoutepoint->click();
    EXPECT_FALSE(next->btnNextRoutepoint->isEnabled()) << "on the last point";
    EXPECT_TRUE(next->btnPreviousRoutepoint->isEnabled());
    next->btnPreviousRoutepoint->click();
    EXPECT_EQ(f.Track.RoutePoints()->IntendedRoutepoint()->Name(), "P4");

    // Past the end: no point, both buttons off, placeholders; the distances say arrived.
    f.Intend(5);
    // The track receives a point at the place of P5, and the fix that follows lies there too, ten
    // seconds later.
    f.Track.TrackPoints()->AddPoint(new TTrackpoint(52.4, 5));
    f.Factory.UpdateInstruments(cFix + 10 * cSecond, 52.4, 5, 5, 0, 0);
    EXPECT_EQ(next->Title(), "Geen volgend punt bekend");
    EXPECT_FALSE(next->btnPreviousRoutepoint->isEnabled());
    EXPECT_FALSE(next->btnNextRoutepoint->isEnabled());
    EXPECT_EQ(next->rowETA.Value->text(), "-");
    EXPECT_EQ(distances->rowRemaining.Value->text(), "Aangekomen");
    EXPECT_EQ(end->rowDistance.Value->text(), "-");
    EXPECT_EQ(end->rowETA.Value->text(), "-");
    EXPECT_EQ(end->rowTime.Value->text(), "-");
}

// The row panels' titles show whole in their column, whatever the panel's width.
TEST(Instruments, TheRowTitlesShowWhole) {
    TInstrumentsFixture f;
    auto* next = f.Add<TFrameInstrument_ToNextPoint>(K::instrToNextPoint);
    auto* end = f.Add<TFrameInstrument_ToEndPoint>(K::instrToEndpoint);
    auto* distances = f.Add<TFrameInstrument_Distances>(K::instrDistances);
    f.Host.show();
    // Column widths only exist once the layout has run, so the host is shown and its events are
    // handled before measuring.
    QApplication::processEvents();
    for (const TInstrumentRow* row :
         {&next->rowETA, &next->rowTime, &next->rowDistance, &end->rowETA, &end->rowTime, &end->rowDistance,
          &distances->rowSailed, &distances->rowRemaining, &distances->rowTotal}) {
        // Adds the row's title to a failure message, as the loop would otherwise not tell which
        // row is too narrow.
        SCOPED_TRACE(row->Title->text().toStdString());
        // Compares the width the text needs in its own font with the room inside the label's
        // margins.
        EXPECT_LE(QFontMetrics(row->Title->font()).horizontalAdvance(row->Title->text()),
                  row->Title->contentsRect().width());
    }
}

TEST(Instruments, SpeedCourseAndNoNominalSpeed) {
    TInstrumentsFixture f;
    auto* sog = f.Add<TFrameInstrument_SoG>(K::instrSoG);
    auto* cts = f.Add<TFrameInstrument_CtS>(K::instrCtS);
    auto* end = f.Add<TFrameInstrument_ToEndPoint>(K::instrToEndpoint);
    f.Factory.SetTrack(&f.Track);
    f.Intend(2);
    // A snapshot of the formats while the unit is still knots; it keeps that unit after the
    // setting changes and serves as the yardstick below.
    const TInstrumentFormats kn = TInstrumentFormats::Current();
    f.Factory.UpdateInstruments(cFix, 52.05, 5, 5, 10, 0);
    EXPECT_EQ(sog->lblValue->text(), kn.SpeedFigure(5) + " kn");
    EXPECT_EQ(sog->Title(), "SoG naar P3");
    EXPECT_EQ(cts->Title(), "CtS naar P3");
    // P3 lies due north of the fix, so the course to steer is 0, whatever the 10 fed in with the
    // fix.
    EXPECT_EQ(cts->lblValue->text(), kn.Course(0));

    f.Root.GeneralSettings()->SetUnitSpeed(TUnitSpeed::suKMH);
    // Shows the same fix in the new unit without a new one coming in.
    f.Factory.RefreshInstruments();
    const TInstrumentFormats kmh = TInstrumentFormats::Current();
    // 5 knots are 9.26 km/h, so the new format must write 5 as the old one writes 9.26.
    EXPECT_EQ(kmh.SpeedFigure(5), kn.SpeedFigure(5 * 1.852));
    EXPECT_EQ(sog->lblValue->text(),
              kmh.SpeedFigure(5) + " " +
                  TUnitSpeedHelper::ToStringShort(TUnitSpeed::suKMH, TLanguage::lngDutch));

    // The nominal speed chosen but not set: distance shown, no arrival.
    f.Nominal(0);
    f.Factory.RefreshInstruments();
    // The distance needs no speed and stays; time and arrival would need a division by the speed
    // of 0 and become dashes.
    EXPECT_NE(end->rowDistance.Value->text(), "-");
    EXPECT_EQ(end->rowETA.Value->text(), "-");
    EXPECT_EQ(end->rowTime.Value->text(), "-");
}

TEST(Instruments, CrossTrackLogAndTrackInformation) {
    const TProgramLanguage english(QStringLiteral("en")); // numbers with a point
    TAmsterdamTime zone;
    TInstrumentsFixture f;
    auto* xte = f.Add<TFrameInstrument_XTE>(K::instrXTE);
    auto* log = f.Add<TFrameInstrument_Log>(K::instrLog);
    auto* info = f.Add<TFrameInstrument_TrackInfo>(K::instrTrackInfo);
    f.Factory.SetTrack(nullptr);
    // Without a track the panel falls back to a fixed title.
    EXPECT_EQ(info->Title(), "Geen naam bekend");
    f.Factory.SetTrack(&f.Track);
    EXPECT_EQ(log->Memo->toPlainText(), "Tijdens de reis wordt hier informatie getoond");
    auto* a = new TTrackpoint(52.0, 5.0);
    a->SetDateTimeUTC(cFix);
    // The cross-track panel shows the figures stored on the track point, so they are set before
    // the point is added and the fix is sent.
    a->SetXTE(0.25);
    a->SetATD(1.5);
    f.Track.TrackPoints()->AddPoint(a);
    f.Factory.UpdateInstruments(cFix, 52.0, 5, 4, 0, 0);
    EXPECT_EQ(xte->lblXTE->text(), "0.25 nm");
    EXPECT_EQ(xte->lblATD->text(), "Afstand langs de route: 1.50 nm") << "no stray quote in front";

    log->Log(QStringLiteral("hallo"));
    // Only the end is compared, as the line starts with a part that is not fixed here.
    EXPECT_TRUE(log->Memo->toPlainText().endsWith(": hallo"));
    EXPECT_FALSE(log->Memo->toPlainText().contains("Tijdens de reis"));
    // A logged message does three things: it replaces the placeholder, enters the track's own log
    // and marks the track as changed.
    ASSERT_EQ(f.Track.Log().size(), 1);
    EXPECT_TRUE(f.Track.GetHasChanged());

    // The point came after SetTrack, so the panel is told to read the track again before its start
    // time is checked.
    info->InitDisplay();
    EXPECT_EQ(info->Title(), "Demo");
    EXPECT_EQ(info->lblStarted->text(), f.Local(cFix)) << "point times in local time";
}

// The Dutch program on a system whose locale writes a point: the cross-track figures read with
// a comma, as every other number on screen.
TEST(Instruments, CrossTrackFiguresAreWrittenInTheProgramsLanguage) {
    TInstrumentsFixture f;
    auto* xte = f.Add<TFrameInstrument_XTE>(K::instrXTE);
    f.Factory.SetTrack(&f.Track);
    auto* a = new TTrackpoint(52.0, 5.0);
    a->SetDateTimeUTC(cFix);
    a->SetXTE(0.25);
    a->SetATD(1.5);
    f.Track.TrackPoints()->AddPoint(a);
    f.Factory.UpdateInstruments(cFix, 52.0, 5, 4, 0, 0);
    // Same figures as in the previous test but without the English language object, so the comma
    // can only come from the program's language.
    EXPECT_EQ(xte->lblXTE->text(), "0,25 nm");
    EXPECT_EQ(xte->lblATD->text(), "Afstand langs de route: 1,50 nm");
}

TEST(Instruments, CollapseAnimatesToTheTitleBarAndBack) {
    TInstrumentsFixture f;
    auto* panel = f.Add<TFrameInstrument_CoG>(K::instrCoG);
    f.Host.show();
    EXPECT_EQ(panel->ExpandValue(), 180);
    // The title bar of 29 plus 8 around it makes the 37 the panel shrinks to.
    EXPECT_EQ(panel->CollapseValue(), 29 + 8);
    panel->btnCollapseExpand->click();
    // The height changes through an animation that needs the event loop. The tag only changes at
    // its end, so waiting for it makes the height check below reliable.
    EXPECT_TRUE(WaitFor([&] { return panel->TagString() == "collapsed"; }));
    EXPECT_EQ(panel->height(), 37);
    // The tip names what the next click will do, not the present state.
    EXPECT_EQ(panel->btnCollapseExpand->toolTip(), "Instrument uitklappen");
    panel->btnCollapseExpand->click();
    EXPECT_TRUE(WaitFor([&] { return panel->TagString() == "expanded"; }));
    EXPECT_EQ(panel->height(), 180);
    EXPECT_EQ(panel->btnCollapseExpand->toolTip(), "Instrument inklappen");

    // What the user sees: the azure title bar over the white tile.
    QImage image(panel->size(), QImage::Format_ARGB32);
    // Black first, so that a spot the panel does not paint shows up as black and cannot pass for
    // azure or white.
    image.fill(Qt::black);
    panel->render(&image);
    // Row 18 lies about halfway down the title bar; row 150 below is well inside the tile.
    EXPECT_EQ(QColor(image.pixel(12, 4 + 14)), QColor(0xF0, 0xFF, 0xFF));
    EXPECT_EQ(QColor(image.pixel(12, 150)), QColor(Qt::white));
}
