// The points-on-route list over a real measured list: markers in layer groups beside a
// route due east along the equator, where 0.001° is 111.12 m.

#include "TestSupport.h"
#include "uDateTime.h"
#include "uDlgMessage.h"
#include "uECShapes.h"
#include "uFramePointsOnRoute.h"
#include "uGeneralSettings.h"
#include "uGlobalParams.h"
#include "uMarkerTypes.h"
#include "uSettingsObject.h"
#include "uSharedUtils.h"
#include "uWaypoint.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

// 60 minutes of 1852 m. On the equator it serves for longitude as well as latitude, so the tests
// can give both offsets in metres.
constexpr double cMetresPerDegree = 111120;
// Times count in days, so the fraction .5 is midday, here in UTC, and a second is 1/86400.
constexpr double cNoon = 46000.5;
constexpr double cSecond = 1.0 / 86400;

struct TPlace {
    TGroupType Kind;
    QString Name;
    double AlongM;  // along the route from the departure
    double BesideM; // positive: north, to port of the eastbound route
};

// The route, one group per layer kind, the measured list and the frame showing it.
class TListFixture {
public:
    // Fills and sorts the list before the frame gets it, so rows run in route order and a row
    // number also indexes List. The default end of 0.3° makes the route 33336 m long; places
    // should lie within it.
    explicit TListFixture(const std::vector<TPlace>& aPlaces, double aRouteEndDeg = 0.3) {
        Waypoints.AppendWpt(0, 0);
        Waypoints.AppendWpt(0, aRouteEndDeg);
        for (const TPlace& p : aPlaces) {
            TECShapes& group = Group(p.Kind);
            // Latitude comes first: BesideM moves the marker north or south, AlongM moves it east.
            // The list gets a pointer to the marker that was added to the group.
            TECShapeMarker* m =
                group.Markers().Add(p.BesideM / cMetresPerDegree, p.AlongM / cMetresPerDegree);
            m->SetName(p.Name);
            List.AddUnique(m);
        }
        List.SortBy(&Waypoints);
        Frame.resize(400, 600);
        Frame.SetPointsOnRoute(&List);
    }
    // Finds the group by the name of its kind and makes it on first use, so places of one kind
    // share a group. The groups sit behind unique_ptr, so a returned reference stays good when the
    // vector grows.
    TECShapes& Group(TGroupType aKind) {
        for (auto& g : fGroups)
            if (g->Name() == TGroupTypeHelper::ToString(aKind))
                return *g;
        fGroups.push_back(std::make_unique<TECShapes>(TGroupTypeHelper::ToString(aKind)));
        return *fGroups.back();
    }
    // A fix exactly on the route line, at latitude 0, with both angles due east. Calls in one test
    // should pass rising times, as a real voyage would.
    void Fix(double aAlongM, double aKnots, double aTime) {
        Frame.Update(aTime, 0, aAlongM / cMetresPerDegree, aKnots, 90, 90);
    }
    // Gives -1 when no row has the name. Hidden rows are found too, since it goes through the
    // whole list.
    int RowOf(const QString& aName) const {
        for (int i = 0; i < Frame.lbPointsOnRoute->count(); ++i)
            if (Frame.ItemText(i) == aName)
                return i;
        return -1;
    }

    // Declared first and so destroyed last: the frame goes before the list it shows, and the list
    // before the markers it points to.
    std::vector<std::unique_ptr<TECShapes>> fGroups;
    TWaypoints Waypoints;
    TPointsOnRoute List;
    TFramePointsOnRoute Frame{nullptr};
};

// Expected distances go through the program's own formatter, so the tests pin the wording around a
// distance and not its rounding.
QString D(double aMetres) {
    return DistanceToString(aMetres / 1852, TUnitDistance::duMile, TLanguage::lngDutch);
}

// Converts to the machine's local time, so the expected texts hold in whatever time zone the tests
// run.
QString LocalHHMM(TDateTime aUTC) {
    return DateTimeToQt(aUTC, Qt::UTC).toLocalTime().toString("hh:mm");
}

} // namespace

// Side distances round to the nearest 5 m, and a result of 0 drops the side altogether. Notices
// have a wider limit: 45 m would be a valid step, yet it is left out because it is under 50 m.
TEST(FramePointsOnRoute, SideDistancesInStepsOfFiveMetres) {
    struct TCase {
        TGroupType Kind;
        double BesideM;
        const char* Side; // printf form after D, empty: no side
        int Metres;
        const char* Why;
    };
    const TCase cases[] = {
        {TGroupType::gtHarbours, 2, "", 0, "2 m is on the line"},
        {TGroupType::gtHarbours, 12, "bakboord", 10, "12 m left rounds down to 10"},
        {TGroupType::gtLocks, -13, "stuurboord", 15, "13 m right rounds up to 15"},
        {TGroupType::gtNotifications, 45, "", 0, "a notice closer than 50 m has no side"},
        {TGroupType::gtNotifications, 55, "bakboord", 55, "a notice at 55 m has"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TListFixture f({{c.Kind, QStringLiteral("P"), 1111.2, c.BesideM}});
        ASSERT_EQ(f.Frame.lbPointsOnRoute->count(), 1);
        // Takes the distance the list measured, not the 1111.2 m put in, so a tiny measuring
        // difference cannot change the expected text.
        const QString d = D(f.List[0]->RouteS_M());
        const QString expected =
            QString::fromUtf8(c.Side).isEmpty()
                ? QStringLiteral("Afstand: %1").arg(d)
                : QStringLiteral("Afstand: %1 (%2 meter %3)").arg(d).arg(c.Metres).arg(c.Side);
        EXPECT_EQ(f.Frame.ItemDetail(0), expected);
    }
}

TEST(FramePointsOnRoute, FiltersCountAndTitleTheList) {
    std::vector<TPlace> places;
    const char* names[] = {"Jachthaven Noord", "Brug A", "Sluis B", "HAVEN Zuid",     "Brug C", "Bericht 1",
                           "Sluis D",          "Brug E", "Brug F",  "Passantenhaven", "Brug G", "Bericht 2"};
    // Runs parallel to names. Fixed and movable bridges share one checkbox: four fixed and one
    // movable make "Bruggen (5)".
    const TGroupType kinds[] = {
        TGroupType::gtHarbours, TGroupType::gtBridgesFixed,   TGroupType::gtLocks,
        TGroupType::gtHarbours, TGroupType::gtBridgesMovable, TGroupType::gtNotifications,
        TGroupType::gtLocks,    TGroupType::gtBridgesFixed,   TGroupType::gtBridgesFixed,
        TGroupType::gtHarbours, TGroupType::gtBridgesFixed,   TGroupType::gtNotifications};
    for (int i = 0; i < 12; ++i)
        places.push_back({kinds[i], QString::fromUtf8(names[i]), 500.0 + i * 500, 0});
    TListFixture f(places);
    ASSERT_EQ(f.Frame.lbPointsOnRoute->count(), 12);
    EXPECT_EQ(f.Frame.lblTitle->text(), QStringLiteral("12 aandachtspunten op de route"));
    EXPECT_EQ(f.Frame.cbHarbours->text(), QStringLiteral("Havens (3)"));
    EXPECT_EQ(f.Frame.cbBridges->text(), QStringLiteral("Bruggen (5)"));
    EXPECT_EQ(f.Frame.cbLocks->text(), QStringLiteral("Sluizen (2)"));
    EXPECT_EQ(f.Frame.cbNotifications->text(), QStringLiteral("Scheepvaartberichten (2)"));
    EXPECT_FALSE(f.Frame.btnNtM_Alert->isHidden()) << "there are notices on the route";

    // A search in any letter case, no category checked.
    f.Frame.SearchBox->setText(QStringLiteral("haven"));
    // Called directly, so the result doesn't hang on when typed text gets applied. Three names
    // contain "haven": Jachthaven Noord, HAVEN Zuid and Passantenhaven.
    f.Frame.ApplyVisibility();
    EXPECT_EQ(f.Frame.lblTitle->text(), QStringLiteral("3 van 12 aandachtspunten op de route"));
    EXPECT_EQ(f.Frame.SearchBox->property("searchStyle").toString(), QStringLiteral("pro_searchbox_active"));
    EXPECT_TRUE(f.Frame.ItemVisible(f.RowOf(QStringLiteral("HAVEN Zuid"))));
    EXPECT_FALSE(f.Frame.ItemVisible(f.RowOf(QStringLiteral("Brug A"))));
    // Next is the first row that is both visible and still ahead; no fix has come in yet, so
    // nothing is passed.
    EXPECT_TRUE(f.Frame.ItemIsNext(f.RowOf(QStringLiteral("Jachthaven Noord"))));

    // The alert button shows only the notices, and typing releases it.
    f.Frame.btnNtM_Alert->setChecked(true);
    // setChecked does not emit clicked, so the handler is called by hand after the button has its
    // new state.
    f.Frame.NtMAlertClick();
    EXPECT_TRUE(f.Frame.SearchBox->text().isEmpty());
    EXPECT_TRUE(f.Frame.cbNotifications->isChecked());
    EXPECT_TRUE(f.Frame.btnNtM_Alert->isChecked());
    EXPECT_EQ(f.Frame.lblTitle->text(), QStringLiteral("2 van 12 aandachtspunten op de route"));
    // This text matches the same two notices, so the button is released by the typing itself and
    // not by a change in what is shown.
    f.Frame.SearchBox->setText(QStringLiteral("Bericht"));
    f.Frame.ApplyVisibility();
    EXPECT_FALSE(f.Frame.btnNtM_Alert->isChecked());

    // Nothing left: the no-matches line and no next point.
    f.Frame.SearchBox->setText(QStringLiteral("zzz"));
    f.Frame.ApplyVisibility();
    EXPECT_FALSE(f.Frame.lblNoMatches->isHidden());
    EXPECT_EQ(f.Frame.NextIndex(), -1);
    f.Frame.SearchBox->clear();
    // Without a filter the title goes back to the plain total, without "van".
    f.Frame.ClearFilter();
    EXPECT_EQ(f.Frame.lblTitle->text(), QStringLiteral("12 aandachtspunten op de route"));
    EXPECT_TRUE(f.Frame.lblNoMatches->isHidden());
}

// The noun follows the total, not the number shown: "1 van 2" keeps the plural. The "van" form
// appears as soon as a search is active, even when it hides nothing, as in "1 van 1".
TEST(FramePointsOnRoute, TheTitleSaysOnePointInTheSingular) {
    const struct {
        int Points;
        const char* Search;
        const char* Title;
    } cases[] = {
        {1, "", "1 aandachtspunt op de route"},
        {1, "Sluis", "1 van 1 aandachtspunt op de route"},
        {2, "", "2 aandachtspunten op de route"},
        {2, "Sluis", "1 van 2 aandachtspunten op de route"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        std::vector<TPlace> places{{TGroupType::gtLocks, QStringLiteral("Sluis A"), 500, 0}};
        if (c.Points == 2)
            places.push_back({TGroupType::gtHarbours, QStringLiteral("Haven B"), 1000, 0});
        TListFixture f(places);
        f.Frame.SearchBox->setText(QString::fromUtf8(c.Search));
        f.Frame.ApplyVisibility();
        EXPECT_EQ(f.Frame.lblTitle->text(), QString::fromUtf8(c.Title));
    }
}

TEST(FramePointsOnRoute, PassedAndUpcomingTextsFollowTheFixes) {
    // Points 1111.2 m and 20000 m along a route of 0.3° (33336 m).
    TListFixture f({{TGroupType::gtLocks, QStringLiteral("Sluis"), 1111.2, 0},
                    {TGroupType::gtHarbours, QStringLiteral("Haven"), 20000, 0}});
    const int lock = f.RowOf(QStringLiteral("Sluis"));
    const int harbour = f.RowOf(QStringLiteral("Haven"));
    // The first fix puts both points ahead; the second, at 1200 m, is 88.8 m beyond the lock and
    // makes it passed.
    f.Fix(0, 4, cNoon);
    f.Fix(1200, 4, cNoon + 100 * cSecond);
    // Tag -1 stands for a passed row, and -2 for the upcoming harbour.
    ASSERT_EQ(f.Frame.ItemTag(lock), -1) << "the lock is passed";
    EXPECT_TRUE(f.Frame.ItemIsNext(harbour));
    EXPECT_EQ(f.Frame.ItemTag(harbour), -2);
    // Kept here because the later fixes must go on showing this moment, not their own time.
    const TDateTime passedAt = f.List[lock]->TimePassed();

    // 2 NM behind: the distance behind is shown.
    f.Fix(1111.2 + 3704, 4, cNoon + 1000 * cSecond);
    EXPECT_EQ(f.Frame.ItemDetail(lock), QStringLiteral("Afstand: %1, %2 achter je, gepasseerd om %3")
                                            .arg(D(1111.2), D(3704), LocalHHMM(passedAt)));
    // 6 NM behind: only when.
    f.Fix(1111.2 + 11112, 4, cNoon + 2000 * cSecond);
    EXPECT_EQ(f.Frame.ItemDetail(lock),
              QStringLiteral("Afstand: %1, gepasseerd om %2").arg(D(1111.2), LocalHHMM(passedAt)));

    // 3704 m ahead at 4 kn: half an hour after the fix.
    const TDateTime fixTime = cNoon + 3000 * cSecond;
    // 2 NM at 4 knots is 0.5 hour, or 1800 s. The fix is at 12:50 UTC, so the ETA is 13:20 UTC,
    // shown in local time.
    f.Fix(20000 - 3704, 4, fixTime);
    EXPECT_EQ(f.List[harbour]->ETA_Sec(), 1800);
    EXPECT_EQ(f.Frame.ItemDetail(harbour), QStringLiteral("Afstand: %1, nog %2, ETA %3")
                                               .arg(D(20000), D(3704), LocalHHMM(fixTime + 1800 * cSecond)));
}

TEST(FramePointsOnRoute, TheNextPointIsMarkedAndPassedPointsGreyOnScreen) {
    TListFixture f({{TGroupType::gtLocks, QStringLiteral("Sluis"), 1111.2, 0},
                    {TGroupType::gtHarbours, QStringLiteral("Haven"), 20000, 0}});
    f.Frame.show();
    f.Fix(0, 4, cNoon);
    f.Fix(1200, 4, cNoon + 100 * cSecond);
    // Lets the rows repaint after the fixes, before the picture is taken.
    QApplication::processEvents();
    const QImage image = f.Frame.lbPointsOnRoute->viewport()->grab().toImage();
    const QRect next = f.Frame.lbPointsOnRoute->visualItemRect(f.Frame.lbPointsOnRoute->item(1));
    // Near the right edge at half height, to hit the background and not the text. Item rectangles
    // are in widget coordinates, so each point is multiplied by the pixel ratio to find it in the
    // image.
    const QPoint nextBackground(next.right() - 6, next.center().y());
    EXPECT_EQ(image.pixelColor(nextBackground * image.devicePixelRatio()), QColor(0xFF, 0xF1, 0xC2))
        << "the next point's row is marked";
    const QRect passed = f.Frame.lbPointsOnRoute->visualItemRect(f.Frame.lbPointsOnRoute->item(0));
    EXPECT_NE(image.pixelColor(QPoint(passed.right() - 6, passed.center().y()) * image.devicePixelRatio()),
              QColor(0xFF, 0xF1, 0xC2));
    // The passed row's text is drawn in grey: no pixel of it is darker than the grey.
    int darkest = 255;
    // Looks for the darkest grey value in the row. Smoothed letter edges blend towards the lighter
    // background, so they cannot fall below the text colour itself.
    for (int y = passed.top(); y <= passed.bottom(); ++y)
        for (int x = passed.left(); x < passed.right(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(QPoint(x, y) * image.devicePixelRatio())));
    EXPECT_GE(darkest, 0x80);
    int darkestNext = 255;
    for (int y = next.top(); y <= next.bottom(); ++y)
        for (int x = next.left(); x < next.right(); ++x)
            darkestNext = std::min(darkestNext, qGray(image.pixel(QPoint(x, y) * image.devicePixelRatio())));
    // Also shows that the scan does find dark text when it is there, which gives the check on the
    // passed row its meaning.
    EXPECT_LT(darkestNext, 0x60) << "an upcoming row is drawn in the normal dark text";
}

// Having no list yet and having an empty one are different states: the first stays on the working
// page through a fix, the second shows the no-content page and a title without a count.
TEST(FramePointsOnRoute, AFixWithoutAListChangesNothing) {
    TFramePointsOnRoute frame(nullptr);
    frame.Update(cNoon, 0, 0, 4, 90, 90);
    EXPECT_EQ(frame.tcMain->currentWidget(), frame.tiWorking);
    TPointsOnRoute empty;
    frame.SetPointsOnRoute(&empty);
    EXPECT_EQ(frame.tcMain->currentWidget(), frame.tiNoContent);
    EXPECT_EQ(frame.lblTitle->text(), QStringLiteral("Aandachtspunten op de route"));
}

TEST(FramePointsOnRoute, ExpertModeShowsTheMeasuredValuesOfARow) {
    TListFixture f({{TGroupType::gtLocks, QStringLiteral("Sluis <1>"), 1111.2, 0}});
    const QString details = f.Frame.ExpertDetails(0);
    const QStringList lines = details.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Position: ")));
    // 1111.2 m is 0.6 NM, so the line ends in "0.600000 nm".
    EXPECT_EQ(lines[4], QStringLiteral("Dist. to point of departure: %1 nm").arg(1111.2 / 1852, 0, 'f', 6));

    // The mode is a global, so it is put back at the end for the tests that follow.
    const bool saved = paramExpertModus;
    paramExpertModus = false;
    f.Frame.ItemClick(0);
    EXPECT_EQ(TDlgMessage::Instance(), nullptr) << "only in expert mode";
    paramExpertModus = true;
    f.Frame.ItemClick(0);
    ASSERT_NE(TDlgMessage::Instance(), nullptr);
    // The name is escaped for the title, so "<1>" shows as text instead of being read as a tag.
    EXPECT_EQ(TDlgMessage::Instance()->lblTitle->text(), QStringLiteral("Sluis &lt;1&gt;"));
    // The dialog is one shared instance; left alive, it would break a later check that none
    // exists.
    TDlgMessage::FreeInstance();
    paramExpertModus = saved;
}

// Far more rows than fit in the 600 pixel frame, so the last one, at 24200 m, starts out of sight.
// ItemDetail gives its current text at once, while the list item itself need only catch up when it
// scrolls into view.
TEST(FramePointsOnRoute, RowsOutOfSightShowTheLastFixOnceScrolledIntoView) {
    std::vector<TPlace> places;
    for (int i = 0; i < 80; ++i)
        places.push_back({TGroupType::gtHarbours, QStringLiteral("Haven %1").arg(i), 500.0 + i * 300, 0});
    TListFixture f(places);
    f.Frame.show();
    QApplication::processEvents();
    f.Fix(0, 4, cNoon);
    f.Fix(100, 4, cNoon + 50 * cSecond);
    QListWidgetItem* last = f.Frame.lbPointsOnRoute->item(79);
    const QString expected = f.Frame.ItemDetail(79);
    // Makes sure the expected text has the remaining distance in it, so that comparing it with the
    // row really tests a fix and not the text from before.
    EXPECT_TRUE(expected.contains(QStringLiteral(", nog "))) << expected.toStdString();
    f.Frame.lbPointsOnRoute->scrollToBottom();
    // The row's text is read only after the events that follow the scrolling have been handled.
    QApplication::processEvents();
    EXPECT_TRUE(last->text().endsWith(expected)) << last->text().toStdString();
}
