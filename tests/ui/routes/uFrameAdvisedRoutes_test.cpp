// The chooser of route alternatives offscreen: tiles, their order and colours as the user sees
// them, the details of the selected alternative, and the choice handed to the planner.

#include "TestSupport.h"
#include "uECShapes.h"
#include "uFrameAdvisedRoutes.h"
#include "uNotices.h"
#include "uZevro_2.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Feeds TFrameAdvisedRoutes with routes whose summaries are filled in by hand, then checks its
// tiles, its detail rows and the choice it passes on. The usual path is Add to create a route,
// Ready to fill its summary, Show to build the chooser, and PointsOnRouteSummariesFinished to sort
// the tiles and select the first. The choice is read back through the Zevro2 functions, which are
// global, so the fixture's destructor calls Zevro2_Finalize. For the expandable rows, Item and
// Exceeded build the listed objects with their verdicts. Counts and listed objects are set
// separately and have to be kept in step by each test.
struct TRouteState {
    // All counts start at 0, so a test names only those it needs. The second and third are part of
    // the first: {.Locks = 1, .LocksNotPassable = 1} means one lock, not two.
    int Locks = 0, LocksNotPassable = 0, LocksIncomplete = 0;
    int FixedBridges = 0, FixedNotPassable = 0;
    int Notices = 0;
};

class AdvisedRoutesChooserTest : public ::testing::Test {
protected:
    // The parent stands for the map area; its size sets the limits in the dragging test.
    AdvisedRoutesChooserTest() { Parent.resize(800, 600); }
    ~AdvisedRoutesChooserTest() override {
        // The chooser is a child of Parent and points to Routes. Routes is destroyed before
        // Parent, so leaving the deletion to Parent would let the chooser outlive its routes. If
        // Show was never called the pointer is null and the delete does nothing.
        delete Chooser;
        Zevro2_Finalize();
    }

    // Routes owns the route; the returned pointer is only borrowed and serves as the route's
    // identity in the tests. The points are the same for each route, so aMeters is not derived
    // from them.
    TAdvisedRoute* Add(double aMeters) {
        auto r = std::make_unique<TAdvisedRoute>();
        r->DistanceMeter = aMeters;
        r->AddPoint(52.1, 4.25);
        r->AddPoint(52.3, 4.9);
        return Routes.Add(std::move(r));
    }
    // Changes only the data. A tile that already exists shows it after a refresh call.
    static void Ready(TAdvisedRoute* aRoute, const TRouteState& aState) {
        TPointsOnRouteSummary& s = aRoute->PointsOnRouteSummary;
        s.State = TPointsOnRouteSummaryState::porsReady;
        s.PassabilityEvaluated = true;
        s.LockCount = aState.Locks;
        s.LockNotPassableCount = aState.LocksNotPassable;
        s.LockIncompleteAssessmentCount = aState.LocksIncomplete;
        s.FixedBridgeCount = aState.FixedBridges;
        s.FixedBridgeNotPassableCount = aState.FixedNotPassable;
        s.NotificationCount = aState.Notices;
        // Not passable and incomplete objects are already in their totals and are not added again:
        // 3 fixed bridges, 1 of them not passable, and 2 notices give 5. Movable bridges are not
        // covered, so a test that uses them must set the total itself.
        s.TotalCount = aState.Locks + aState.FixedBridges + aState.Notices;
    }
    void Show() {
        Chooser = new TFrameAdvisedRoutes(&Parent);
        // Connected before the routes are handed over, so that a highlight fired while the tiles
        // are built is recorded too.
        Chooser->OnHighlight = [this](TObject*, TAdvisedRoute* aRoute) { Highlighted.push_back(aRoute); };
        Chooser->SetAdvisedRoutes(&Routes);
        Chooser->SetSelectedColor(0xFF2060C0);
        Parent.show();
        Chooser->show();
        QApplication::processEvents();
    }
    // The colour at the middle of a tile's state circle.
    static QColor CircleColour(TFrameAdvisedRoute_Tile* aTile) {
        const QImage image = aTile->grab().toImage();
        // Measured from the right edge, so it holds for any tile width, but it depends on the
        // circle's place in the tile and on a screen scale of 1, since the image counts device
        // pixels.
        return image.pixelColor(image.width() - 14, 12);
    }

    QWidget Parent;
    TAdvisedRoutes Routes;
    TFrameAdvisedRoutes* Chooser = nullptr;
    // In order of arrival, so back() is the route highlighted last.
    std::vector<TAdvisedRoute*> Highlighted;
};

} // namespace

TEST_F(AdvisedRoutesChooserTest, TilesShowProgressThenTheirOrderByPassability) {
    TAdvisedRoute* a = Add(4 * 1852.0);
    TAdvisedRoute* b = Add(8 * 1852.0);
    TAdvisedRoute* c = Add(60 * 1852.0);
    Show();
    ASSERT_EQ(Chooser->Tiles().size(), 3u);
    // Before the summaries are in, tiles stand in the order in which the routes were added and are
    // lettered that way.
    EXPECT_EQ(Chooser->Tiles()[0]->Title(), "Route A");
    EXPECT_EQ(Chooser->Tiles()[2]->Title(), "Route C");
    EXPECT_EQ(Chooser->Tiles()[0]->SummaryLine(), "Aandachtspunten wachten...");
    EXPECT_FALSE(Chooser->SelectButton()->isEnabled()) << "no choice before every summary is in";
    EXPECT_EQ(CircleColour(Chooser->Tiles()[0]).rgba(), TFrameAdvisedRoute_Tile::cPendingColor);

    // RefreshPointsOnRouteSummary updates one route's tile, so progress can show per route while
    // the others still wait.
    a->PointsOnRouteSummary.State = TPointsOnRouteSummaryState::porsCalculating;
    Chooser->RefreshPointsOnRouteSummary(a);
    EXPECT_EQ(Chooser->TileOf(a)->SummaryLine(), "Aandachtspunten bepalen...");
    // The three routes get different outcomes: a has a lock that is not passable, b a lock that
    // could not be fully assessed, and c no summary at all. That makes each place in the final
    // order distinct.
    Ready(a, {.Locks = 1, .LocksNotPassable = 1});
    Ready(b, {.Locks = 1, .LocksIncomplete = 1});
    c->PointsOnRouteSummary.State = TPointsOnRouteSummaryState::porsFailed;
    Chooser->RefreshAllPointsOnRouteSummaries();
    EXPECT_EQ(Chooser->TileOf(c)->SummaryLine(), "Aandachtspunten niet beschikbaar");
    // Only this call sorts and selects; the refreshes above change the texts but do not decide the
    // order.
    Chooser->PointsOnRouteSummariesFinished();

    // Incomplete (B, then the failed C) before not passable (A), lettered again from the left.
    ASSERT_EQ(Chooser->Tiles().size(), 3u);
    EXPECT_EQ(Chooser->Tiles()[0]->Route(), b);
    EXPECT_EQ(Chooser->Tiles()[1]->Route(), c);
    EXPECT_EQ(Chooser->Tiles()[2]->Route(), a);
    // The letter belongs to the place, not to the route: a began as "Route A" and is "Route C"
    // now. That is why tiles are looked up by route from here on.
    EXPECT_EQ(Chooser->TileOf(b)->Title(), "Route A");
    EXPECT_EQ(Chooser->TileOf(a)->Title(), "Route C");
    // Checks the positions on screen, as a sorted list alone would not show that the widgets
    // moved.
    EXPECT_LT(Chooser->TileOf(b)->x(), Chooser->TileOf(a)->x());
    EXPECT_TRUE(Chooser->TileOf(b)->Selected());
    // No tile was clicked: the first one after sorting is selected by itself and becomes the
    // choice for the planner.
    EXPECT_EQ(Zevro2_UserChosenRoute(), b);
    EXPECT_EQ(Highlighted.back(), b);
    EXPECT_TRUE(Chooser->SelectButton()->isEnabled());
    // Lets pending layout work finish, so the tiles are grabbed at their new places and sizes.
    QApplication::processEvents();
    EXPECT_EQ(CircleColour(Chooser->TileOf(b)).rgba(), TFrameAdvisedRoute_Tile::cIncompleteColor);
    EXPECT_EQ(CircleColour(Chooser->TileOf(a)).rgba(), TFrameAdvisedRoute_Tile::cNotPassableColor);
    // The selected tile is filled with the selection colour, the others are not.
    EXPECT_EQ(Chooser->TileOf(b)->grab().toImage().pixelColor(4, 30).rgba(), 0xFF2060C0u);
    EXPECT_NE(Chooser->TileOf(a)->grab().toImage().pixelColor(4, 30).rgba(), 0xFF2060C0u);
    // The text describes b, the selected route: one lock, in the singular, with an incomplete
    // verdict. Route a also has one lock, but its text would speak of not passable.
    EXPECT_EQ(Chooser->CountLabel(TPointsOnRouteObjectKind::porokLock)->text(),
              "1 sluis op de route, niet volledig beoordeeld");
}

TEST_F(AdvisedRoutesChooserTest, DetailsPerKindFollowTheSelectedTile) {
    TAdvisedRoute* a = Add(1852.0);
    TAdvisedRoute* b = Add(1852.0);
    // a is added first and has a bridge that is not passable, b has nothing on its way. Sorting
    // must therefore turn the order of adding around.
    Ready(a, {.FixedBridges = 3, .FixedNotPassable = 1, .Notices = 2});
    Ready(b, {});
    Show();
    Chooser->PointsOnRouteSummariesFinished();
    EXPECT_EQ(Zevro2_UserChosenRoute(), b) << "the passable one first";
    EXPECT_TRUE(Chooser->NoPointsLabel()->isVisibleTo(Chooser));
    EXPECT_EQ(Chooser->NoPointsLabel()->text(), "Geen aandachtspunten gevonden op deze route");
    // Selecting a tile changes both the planner's choice and the details, so the two are checked
    // together.
    Chooser->TileOf(a)->SetIsSelected();
    EXPECT_EQ(Zevro2_UserChosenRoute(), a);
    EXPECT_FALSE(Chooser->NoPointsLabel()->isVisibleTo(Chooser));
    QLabel* bridges = Chooser->CountLabel(TPointsOnRouteObjectKind::porokFixedBridge);
    EXPECT_TRUE(bridges->isVisibleTo(Chooser));
    EXPECT_EQ(bridges->text(), "3 vaste bruggen op de route, waarvan 1 niet passeerbaar");
    // The tooltip sits on the label's parent, so it covers more than the text alone.
    EXPECT_EQ(bridges->parentWidget()->toolTip(), "Een of meer vaste bruggen zijn niet passeerbaar");
    // A kind with a count of 0 has its row hidden instead of showing a zero.
    EXPECT_FALSE(Chooser->CountLabel(TPointsOnRouteObjectKind::porokLock)->isVisibleTo(Chooser));
    EXPECT_EQ(Chooser->CountLabel(TPointsOnRouteObjectKind::porokNotification)->text(),
              "2 scheepvaartberichten van toepassing op deze route");
}

TEST_F(AdvisedRoutesChooserTest, CancelLeavesNoneChosenAndCancelledBeforeThePlannerLetsGo) {
    TAdvisedRoute* a = Add(1852.0);
    Add(1852.0);
    Show();
    Zevro2_ResetRouteChosen();
    // A route is chosen beforehand, so the null found later proves that cancelling clears the
    // choice and not that there never was one.
    Zevro2_SetUserChosenRoute(a);
    int closed = 0;
    // The state is checked inside the callback because the moment counts: a planner released by
    // OnClosed reads it right away, so setting it after the callback would be too late.
    Chooser->OnClosed = [&](TFrameAdvisedRoutes*) {
        ++closed;
        // What the planner reads when it wakes.
        EXPECT_TRUE(Zevro2_UserCancelled());
        EXPECT_EQ(Zevro2_UserChosenRoute(), nullptr);
    };
    Chooser->CloseButton()->click();
    // Also proves that the callback ran; otherwise the expectations inside it would be skipped
    // without a failure.
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(Chooser->isVisible());
}

TEST_F(AdvisedRoutesChooserTest, ReleasedAlternativesLeaveNoTileBehind) {
    TAdvisedRoute* a = Add(1852.0);
    Show();
    // Route and tile refer to each other, so both directions have to be undone on release.
    EXPECT_EQ(a->Tile, Chooser->TileOf(a));
    Chooser->ReleaseAdvisedRoutes();
    EXPECT_TRUE(Chooser->Tiles().empty());
    // The route lives on in Routes after its tile is gone; a pointer left here would dangle.
    EXPECT_EQ(a->Tile, nullptr);
    EXPECT_EQ(Chooser->AdvisedRoutes(), nullptr);
    // Later calls find nothing to touch.
    Chooser->RefreshPointsOnRouteSummary(a);
    Chooser->RefreshAllPointsOnRouteSummaries();
    Chooser->UpdateDistanceUnit();
    Chooser->PointsOnRouteSummariesFinished();
    EXPECT_FALSE(Chooser->SelectButton()->isEnabled());
}

TEST_F(AdvisedRoutesChooserTest, TheTitleDragsTheChooserWithinItsParent) {
    Add(1852.0);
    Show();
    // Starts away from the edges, so that the first small move is not limited by the parent.
    Chooser->move(100, 60);
    const QPoint grab(40, 12); // on the title
    // The positions are relative to the chooser, and the global position is worked out at each
    // call. As the chooser moves along, the same grab point means another place on the screen
    // later on.
    auto send = [&](QEvent::Type aType, QPoint aAt, Qt::MouseButtons aButtons) {
        QMouseEvent e(aType, QPointF(aAt), Chooser->mapToGlobal(QPointF(aAt)), Qt::LeftButton, aButtons,
                      Qt::NoModifier);
        // Delivered directly and at once, without a search for the child widget under the mouse,
        // so the position can be checked right after the call.
        QApplication::sendEvent(Chooser, &e);
    };
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    send(QEvent::MouseMove, grab + QPoint(30, 20), Qt::LeftButton);
    // The move is the distance from the grab point: (100, 60) plus (30, 20) gives (130, 80).
    EXPECT_EQ(Chooser->pos(), QPoint(130, 80));
    // Far beyond the parent in both directions, so the chooser must stop with its bottom right
    // corner in the parent's corner.
    send(QEvent::MouseMove, grab + QPoint(5000, 5000), Qt::LeftButton);
    EXPECT_EQ(Chooser->pos(), QPoint(Parent.width() - Chooser->width(), Parent.height() - Chooser->height()))
        << "never out of the map";
    send(QEvent::MouseButtonRelease, grab, Qt::NoButton);
    // After the release no button is held. This move would pull the chooser back from the corner
    // if the drag were still active.
    send(QEvent::MouseMove, grab + QPoint(-50, -50), Qt::NoButton);
    EXPECT_EQ(Chooser->pos(), QPoint(Parent.width() - Chooser->width(), Parent.height() - Chooser->height()));
}

namespace {

// Sets just the fields that matter for a limit that is exceeded; the others keep their defaults,
// so a reason has no measured values here.
TShipFitReason Exceeded(TShipFitConstraint aConstraint, TShipFitContext aContext) {
    TShipFitReason r;
    r.Kind = TShipFitReasonKind::sfrLimitExceeded;
    r.Constraint = aConstraint;
    r.Context = aContext;
    return r;
}

// A lock or bridge as the summary lists it, with its ship-fit verdict.
TPointsOnRoutePreviewItem Item(TPointsOnRouteObjectKind aKind, TECShape* aMarker, TShipFits aFit,
                               std::vector<TShipFitReason> aReasons = {}) {
    TPointsOnRoutePreviewItem item;
    item.ObjectKind = aKind;
    item.Marker = aMarker;
    // Evaluated exists on the item and on its assessment; both are set, so that the verdict is
    // consistently a finished one.
    item.Evaluated = true;
    item.Assessment.Evaluated = true;
    item.Assessment.Fit = aFit;
    item.Assessment.Reasons = std::move(aReasons);
    // Only sfNo counts as not passable. sfYesWithOpenBridge gives false, which is why such a
    // bridge does not need attention.
    item.NotPassable = aFit == TShipFits::sfNo;
    return item;
}

// Whether text of the names' colour (#424F78, anti-aliased) is drawn in aArea.
bool HasNameText(const QImage& aImage, const QRect& aArea) {
    for (int y = aArea.top(); y <= aArea.bottom(); ++y)
        for (int x = aArea.left(); x <= aArea.right(); ++x) {
            const QColor c = aImage.pixelColor(x, y);
            // The names' colour has red 0x42 (66) and blue 0x78 (120): 66 is below 144 and 120 is
            // above 86, so it matches. The panel colour #F2F4F8 fails on red (242), and so do pale
            // edge pixels, so a hit needs a fairly solid stroke.
            if (c.red() < 0x90 && c.blue() > c.red() + 20)
                return true;
        }
    return false;
}

} // namespace

TEST_F(AdvisedRoutesChooserTest, ARowExpandsIntoTheObjectsThatNeedAttentionAndASecondClickCollapses) {
    using K = TPointsOnRouteObjectKind;
    TECShapes group(QStringLiteral("bruggen"));
    auto items = std::make_shared<std::vector<TPointsOnRoutePreviewItem>>();
    // Seven bridges too narrow and too low (the first without a name), one that fits, and a
    // lock: only the seven are listed under the fixed bridges.
    for (int i = 0; i < 8; ++i) {
        TECShape* marker = group.Markers().Add(52.1 + i * 0.01, 4.3);
        // The bridge at index 0 stays unnamed, which must lead to the name of its kind in the
        // list.
        if (i > 0)
            marker->SetName(QStringLiteral("Brug %1").arg(i));
        items->push_back(
            i < 7 ? Item(K::porokFixedBridge, marker, TShipFits::sfNo,
                         {Exceeded(TShipFitConstraint::sfcHeight, TShipFitContext::sfctxFixedBridge),
                          Exceeded(TShipFitConstraint::sfcWidth, TShipFitContext::sfctxFixedBridge)})
                  : Item(K::porokFixedBridge, marker, TShipFits::sfYes));
    }
    // Not passable as well, but of another kind, so it shows that the list is filtered by the row
    // that was clicked.
    items->push_back(Item(K::porokLock, group.Markers().Add(52.3, 4.4), TShipFits::sfNo));
    TAdvisedRoute* a = Add(1852.0);
    // These counts feed the rows' texts, while the list is filled from PreviewItems. They match
    // the items above: 8 bridges with 7 not passable, and 1 lock.
    Ready(a, {.Locks = 1, .LocksNotPassable = 1, .FixedBridges = 8, .FixedNotPassable = 7});
    a->PointsOnRouteSummary.PreviewItems = items;
    Show();
    std::vector<TECShape*> detailsAsked;
    // Stands in for the map: it records which marker's details were requested.
    Chooser->OnShowMarkerDetails = [&](TObject*, TECShape* aMarker) { detailsAsked.push_back(aMarker); };
    Chooser->PointsOnRouteSummariesFinished();
    QApplication::processEvents();

    TFrameAdvisedRouteDetails* details = Chooser->Details();
    QWidget* row = details->Row(K::porokFixedBridge);
    QListWidget* list = details->DetailsList();
    ASSERT_TRUE(row->isVisibleTo(Chooser));
    EXPECT_TRUE(details->Expander(K::porokFixedBridge)->isVisibleTo(Chooser));
    // The arrow points right while the row is closed and down while it is open.
    EXPECT_EQ(details->Expander(K::porokFixedBridge)->text(), QStringLiteral("\u25B8"));
    EXPECT_EQ(row->cursor().shape(), Qt::PointingHandCursor);
    // Height and picture are taken before the click, as the baseline for the growth, for the new
    // pixels and for the return to the closed state.
    const int collapsedHeight = Chooser->height();
    const QImage before = Chooser->grab().toImage();

    // The point lies inside the row at half its height, so it does not depend on the exact row
    // height.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));
    QApplication::processEvents();
    ASSERT_TRUE(list->isVisibleTo(Chooser));
    // Of the 8 bridges the one that fits is left out, and the lock belongs to another row.
    ASSERT_EQ(list->count(), 7);
    EXPECT_EQ(TFrameAdvisedRouteDetails::ItemName(list->item(0)), "Vaste brug") << "a bridge without a name";
    EXPECT_EQ(TFrameAdvisedRouteDetails::ItemName(list->item(1)), "Brug 1");
    // Two reasons of the same context are joined into one sentence. Width comes before height in
    // it, although the reasons were given the other way round.
    EXPECT_EQ(TFrameAdvisedRouteDetails::ItemDetail(list->item(1)),
              "Vaste brug: onvoldoende breedte en doorvaarthoogte voor het schip");
    EXPECT_EQ(details->Expander(K::porokFixedBridge)->text(), QStringLiteral("\u25BE"));
    // Five rows show, the other two scroll into view; the chooser grew by the list.
    int fiveRows = 0;
    for (int i = 0; i < 5; ++i) {
        // A row may be taller than the minimum, so the real heights are added up instead of taking
        // five times cItemHeight.
        EXPECT_GE(list->visualItemRect(list->item(i)).height(), TFrameAdvisedRouteDetails::cItemHeight);
        fiveRows += list->visualItemRect(list->item(i)).height();
    }
    // The list is as high as exactly five rows; with 7 objects, 2 remain to be reached by
    // scrolling.
    EXPECT_EQ(list->height(), fiveRows);
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(4))));
    // The sixth row must not show even in part, so the lower edge falls between two rows.
    EXPECT_FALSE(list->viewport()->rect().intersects(list->visualItemRect(list->item(5))));
    EXPECT_GE(Chooser->height(), collapsedHeight + list->height());
    // What the user sees: the list's panel just below the bridges' row, a name in its first line.
    const QImage expanded = Chooser->grab().toImage();
    const QPoint listTop = list->mapTo(Chooser, QPoint(0, 0));
    // Both points are mapped to the chooser first, since list and rows may have different parents
    // and their own coordinates could not be compared.
    EXPECT_GT(listTop.y(), row->mapTo(Chooser, QPoint(0, 0)).y());
    EXPECT_LT(listTop.y(), details->Row(K::porokLock)->mapTo(Chooser, QPoint(0, 0)).y())
        << "the list sits between the bridges and the locks";
    // Samples the panel's background one pixel below the list's top and halfway across, away from
    // the names at the left. The same place had another colour before the click, so the panel is
    // really new there.
    EXPECT_EQ(expanded.pixel(listTop + QPoint(list->width() / 2, 1)), 0xFFF2F4F8u);
    EXPECT_NE(before.pixel(listTop + QPoint(list->width() / 2, 1)), 0xFFF2F4F8u);
    // A small area at the start of the first row, where the name must be drawn; the picture from
    // before the click must have no such text there.
    const QRect firstName(listTop + QPoint(8, 2), QSize(60, 18));
    EXPECT_TRUE(HasNameText(expanded, firstName)) << "the name is drawn";
    EXPECT_FALSE(HasNameText(before, firstName));

    // An object of the list asks the map for its details.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    ASSERT_EQ(detailsAsked.size(), 1u);
    // Row 1 matches entry 1 because the seven listed bridges are the first seven items and keep
    // their order.
    EXPECT_EQ(detailsAsked[0], (*items)[1].Marker);

    // The second click closes the list again.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));
    QApplication::processEvents();
    EXPECT_FALSE(list->isVisibleTo(Chooser));
    EXPECT_FALSE(details->HasExpandedObjectKind());
    EXPECT_EQ(details->Expander(K::porokFixedBridge)->text(), QStringLiteral("\u25B8"));
    // Exactly the old height, so opening and closing a row leaves no extra space behind.
    EXPECT_EQ(Chooser->height(), collapsedHeight);
    EXPECT_NE(Chooser->grab().toImage().pixel(listTop + QPoint(list->width() / 2, 1)), 0xFFF2F4F8u);
}

// A listed object whose reasons run over more lines than one: its name and every line of its
// reasons show, one object below the other, none cut off; a short one keeps the usual height.
TEST_F(AdvisedRoutesChooserTest, AListedObjectWithLongReasonsShowsThemWhole) {
    using K = TPointsOnRouteObjectKind;
    TECShapes group(QStringLiteral("sluizen"));
    TECShape* houtrib = group.Markers().Add(52.53, 5.43);
    houtrib->SetName(QStringLiteral("Houtribsluizen"));
    TECShape* short_ = group.Markers().Add(52.6, 5.5);
    short_->SetName(QStringLiteral("Kleine sluis"));
    // This reason is no exceeded limit, so it is built by hand: its constraint stays at the
    // default.
    TShipFitReason mustOpen;
    mustOpen.Kind = TShipFitReasonKind::sfrBridgeMustOpen;
    mustOpen.Context = TShipFitContext::sfctxLockBridgeClosed;
    auto items = std::make_shared<std::vector<TPointsOnRoutePreviewItem>>();
    // Four reasons from three different contexts make the text wrap, while the second lock has a
    // single one that fits the usual height.
    items->push_back(
        Item(K::porokLock, houtrib, TShipFits::sfNo,
             {mustOpen, Exceeded(TShipFitConstraint::sfcHeight, TShipFitContext::sfctxLockBridgeOpened),
              Exceeded(TShipFitConstraint::sfcWidth, TShipFitContext::sfctxLockChamber),
              Exceeded(TShipFitConstraint::sfcLength, TShipFitContext::sfctxLockChamber)}));
    items->push_back(Item(K::porokLock, short_, TShipFits::sfNo,
                          {Exceeded(TShipFitConstraint::sfcLength, TShipFitContext::sfctxLockChamber)}));
    TAdvisedRoute* a = Add(1852.0);
    Ready(a, {.Locks = 2, .LocksNotPassable = 2});
    a->PointsOnRouteSummary.PreviewItems = items;
    Show();
    Chooser->PointsOnRouteSummariesFinished();
    QApplication::processEvents();
    TFrameAdvisedRouteDetails* details = Chooser->Details();
    QWidget* row = details->Row(K::porokLock);
    ASSERT_TRUE(details->Expander(K::porokLock)->isVisibleTo(Chooser));
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));
    QApplication::processEvents();
    QListWidget* list = details->DetailsList();
    ASSERT_EQ(list->count(), 2);

    struct TCase {
        int Index;
        // Whether the object is expected to need more than cItemHeight.
        bool Long;
    };
    for (const TCase& c : {TCase{0, true}, TCase{1, false}}) {
        SCOPED_TRACE(c.Index);
        QListWidgetItem* item = list->item(c.Index);
        const QWidget* cell = list->itemWidget(item);
        ASSERT_TRUE(cell);
        // The cell must hold exactly two labels, the name and the reasons; the checks below take
        // them as a pair.
        const QList<QLabel*> labels = cell->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 2);
        // findChildren gives no meaning to the order of the labels, so the name is recognised by
        // its text and the other one is taken as the reasons.
        const QLabel* name =
            labels[0]->text() == TFrameAdvisedRouteDetails::ItemName(item) ? labels[0] : labels[1];
        const QLabel* detail = name == labels[0] ? labels[1] : labels[0];
        // Every wrapped line of the reasons has its room, below the name, inside the object.
        EXPECT_GE(detail->height(), detail->heightForWidth(detail->width()));
        // Both rectangles are in the cell's own coordinates, so they can be compared directly, and
        // the lower edge against the cell's height.
        EXPECT_LE(name->geometry().bottom(), detail->geometry().top());
        EXPECT_LE(detail->geometry().bottom(), cell->height());
        const QRect shown = list->visualItemRect(item);
        // The list reserves the item's height separately from the widget in it. If the two
        // differed, the reasons would be cut off or leave a gap.
        EXPECT_EQ(shown.height(), cell->height());
        EXPECT_TRUE(list->viewport()->rect().contains(shown)) << "both show without scrolling";
        if (c.Long) {
            EXPECT_GT(shown.height(), TFrameAdvisedRouteDetails::cItemHeight) << detail->text().toStdString();
        } else {
            EXPECT_EQ(shown.height(), TFrameAdvisedRouteDetails::cItemHeight);
        }
    }
}

TEST_F(AdvisedRoutesChooserTest, RowsExpandOnlyWhereThereIsSomethingToShow) {
    using K = TPointsOnRouteObjectKind;
    TECShapes group(QStringLiteral("punten"));
    TNotice closure;
    closure.SetCategory(QStringLiteral("Stremming"));
    // Two sentences with a line break between them; just the first one, up to its full stop, may
    // appear in the list.
    closure.SetNote(QStringLiteral("Brug gestremd wegens onderhoud.<br/>Vaarwegbeheerder bellen."));
    // Has no note, so its category must take the place of the text.
    TNotice untitled;
    untitled.SetCategory(QStringLiteral("Hinder"));
    TECShape* closureMarker = group.Markers().Add(52.2, 4.4);
    closureMarker->setItem(&closure);
    TECShape* untitledMarker = group.Markers().Add(52.25, 4.45);
    untitledMarker->setItem(&untitled);
    TECShape* bridge = group.Markers().Add(52.3, 4.5);
    auto items = std::make_shared<std::vector<TPointsOnRoutePreviewItem>>();
    // Only the marker is set; the listing under notifications rests on the item's default values.
    // push_back stores a copy, so the same variable can serve for the second notice.
    TPointsOnRoutePreviewItem notice;
    notice.Marker = closureMarker;
    items->push_back(notice);
    notice.Marker = untitledMarker;
    items->push_back(notice);
    // A bridge that must open but fits: no attention needed, the row cannot expand.
    items->push_back(Item(K::porokMovableBridge, bridge, TShipFits::sfYesWithOpenBridge));

    TAdvisedRoute* a = Add(1852.0);
    Ready(a, {.Notices = 2});
    TPointsOnRouteSummary& s = a->PointsOnRouteSummary;
    // TRouteState has no count for movable bridges. Both lines must follow Ready, which would set
    // the total back to 2; with the bridge it is 3.
    s.MovableBridgeCount = 1;
    s.TotalCount = 3;
    s.PreviewItems = items;
    Show();
    Chooser->PointsOnRouteSummariesFinished();
    TFrameAdvisedRouteDetails* details = Chooser->Details();

    EXPECT_TRUE(details->Row(K::porokMovableBridge)->isVisibleTo(Chooser));
    EXPECT_FALSE(details->Expander(K::porokMovableBridge)->isVisibleTo(Chooser)) << "all passable";
    // Calls the method directly, past the hidden expander, to show that the method itself refuses
    // a kind with nothing to list.
    details->ShowRouteItems(K::porokMovableBridge);
    EXPECT_FALSE(details->HasExpandedObjectKind());

    // Notices list the first sentence of their text, else their category.
    QWidget* noticesRow = details->Row(K::porokNotification);
    ASSERT_TRUE(details->Expander(K::porokNotification)->isVisibleTo(Chooser));
    QTest::mouseClick(noticesRow, Qt::LeftButton, {}, QPoint(40, noticesRow->height() / 2));
    QListWidget* list = details->DetailsList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(TFrameAdvisedRouteDetails::ItemName(list->item(0)), "Scheepvaartbericht");
    EXPECT_EQ(TFrameAdvisedRouteDetails::ItemDetail(list->item(0)), "Brug gestremd wegens onderhoud.");
    EXPECT_EQ(TFrameAdvisedRouteDetails::ItemDetail(list->item(1)), "Hinder");
    // With fewer than five objects the list shrinks to its content: two short rows give twice
    // cItemHeight.
    EXPECT_EQ(list->height(), 2 * TFrameAdvisedRouteDetails::cItemHeight);

    // Another alternative's tile collapses the list; once the planner has the alternatives
    // back, a click on a row finds nothing to show.
    TAdvisedRoute* b = Add(1852.0);
    Ready(b, {});
    // b was added after the chooser was filled, so the routes are handed over again to give it a
    // tile.
    Chooser->SetAdvisedRoutes(&Routes);
    Chooser->PointsOnRouteSummariesFinished();
    // Selected explicitly, because sorting may have put b first and the notices belong to a.
    Chooser->TileOf(a)->SetIsSelected();
    details->ShowRouteItems(K::porokNotification);
    ASSERT_TRUE(details->HasExpandedObjectKind());
    Chooser->TileOf(b)->SetIsSelected();
    // The list showed objects of a, so it must close and be emptied as soon as b is selected.
    EXPECT_FALSE(details->HasExpandedObjectKind());
    EXPECT_EQ(list->count(), 0);
    // Goes back to the route that has notices, so that the refusal below comes from the release
    // and not from an empty summary.
    Chooser->TileOf(a)->SetIsSelected();
    Chooser->ReleaseAdvisedRoutes();
    EXPECT_EQ(details->DisplayedRoute(), nullptr);
    // Route a still exists with its items, but the details no longer display a route, so the call
    // has nothing to work from.
    details->ShowRouteItems(K::porokNotification);
    EXPECT_FALSE(details->HasExpandedObjectKind());
    EXPECT_EQ(list->count(), 0);
}
