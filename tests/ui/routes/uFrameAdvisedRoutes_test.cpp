// The chooser of route alternatives offscreen: tiles, their order and colours as the user sees
// them, the details of the selected alternative, and the choice handed to the planner.

#include "TestSupport.h"
#include "uFrameAdvisedRoutes.h"
#include "uZevro_2.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct TRouteState {
    int Locks = 0, LocksNotPassable = 0, LocksIncomplete = 0;
    int FixedBridges = 0, FixedNotPassable = 0;
    int Notices = 0;
};

class AdvisedRoutesChooserTest : public ::testing::Test {
protected:
    AdvisedRoutesChooserTest() { Parent.resize(800, 600); }
    ~AdvisedRoutesChooserTest() override {
        delete Chooser;
        Zevro2_Finalize();
    }

    TAdvisedRoute* Add(double aMeters) {
        auto r = std::make_unique<TAdvisedRoute>();
        r->DistanceMeter = aMeters;
        r->AddPoint(52.1, 4.25);
        r->AddPoint(52.3, 4.9);
        return Routes.Add(std::move(r));
    }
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
        s.TotalCount = aState.Locks + aState.FixedBridges + aState.Notices;
    }
    void Show() {
        Chooser = new TFrameAdvisedRoutes(&Parent);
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
        return image.pixelColor(image.width() - 14, 12);
    }

    QWidget Parent;
    TAdvisedRoutes Routes;
    TFrameAdvisedRoutes* Chooser = nullptr;
    std::vector<TAdvisedRoute*> Highlighted;
};

} // namespace

TEST_F(AdvisedRoutesChooserTest, TilesShowProgressThenTheirOrderByPassability) {
    TAdvisedRoute* a = Add(4 * 1852.0);
    TAdvisedRoute* b = Add(8 * 1852.0);
    TAdvisedRoute* c = Add(60 * 1852.0);
    Show();
    ASSERT_EQ(Chooser->Tiles().size(), 3u);
    EXPECT_EQ(Chooser->Tiles()[0]->Title(), "Route A");
    EXPECT_EQ(Chooser->Tiles()[2]->Title(), "Route C");
    EXPECT_EQ(Chooser->Tiles()[0]->SummaryLine(), "Aandachtspunten wachten...");
    EXPECT_FALSE(Chooser->SelectButton()->isEnabled()) << "no choice before every summary is in";
    EXPECT_EQ(CircleColour(Chooser->Tiles()[0]).rgba(), TFrameAdvisedRoute_Tile::cPendingColor);

    a->PointsOnRouteSummary.State = TPointsOnRouteSummaryState::porsCalculating;
    Chooser->RefreshPointsOnRouteSummary(a);
    EXPECT_EQ(Chooser->TileOf(a)->SummaryLine(), "Aandachtspunten bepalen...");
    Ready(a, {.Locks = 1, .LocksNotPassable = 1});
    Ready(b, {.Locks = 1, .LocksIncomplete = 1});
    c->PointsOnRouteSummary.State = TPointsOnRouteSummaryState::porsFailed;
    Chooser->RefreshAllPointsOnRouteSummaries();
    EXPECT_EQ(Chooser->TileOf(c)->SummaryLine(), "Aandachtspunten niet beschikbaar");
    Chooser->PointsOnRouteSummariesFinished();

    // Incomplete (B, then the failed C) before not passable (A), lettered again from the left.
    ASSERT_EQ(Chooser->Tiles().size(), 3u);
    EXPECT_EQ(Chooser->Tiles()[0]->Route(), b);
    EXPECT_EQ(Chooser->Tiles()[1]->Route(), c);
    EXPECT_EQ(Chooser->Tiles()[2]->Route(), a);
    EXPECT_EQ(Chooser->TileOf(b)->Title(), "Route A");
    EXPECT_EQ(Chooser->TileOf(a)->Title(), "Route C");
    EXPECT_LT(Chooser->TileOf(b)->x(), Chooser->TileOf(a)->x());
    EXPECT_TRUE(Chooser->TileOf(b)->Selected());
    EXPECT_EQ(Zevro2_UserChosenRoute(), b);
    EXPECT_EQ(Highlighted.back(), b);
    EXPECT_TRUE(Chooser->SelectButton()->isEnabled());
    QApplication::processEvents();
    EXPECT_EQ(CircleColour(Chooser->TileOf(b)).rgba(), TFrameAdvisedRoute_Tile::cIncompleteColor);
    EXPECT_EQ(CircleColour(Chooser->TileOf(a)).rgba(), TFrameAdvisedRoute_Tile::cNotPassableColor);
    // The selected tile is filled with the selection colour, the others are not.
    EXPECT_EQ(Chooser->TileOf(b)->grab().toImage().pixelColor(4, 30).rgba(), 0xFF2060C0u);
    EXPECT_NE(Chooser->TileOf(a)->grab().toImage().pixelColor(4, 30).rgba(), 0xFF2060C0u);
    EXPECT_EQ(Chooser->CountLabel(TPointsOnRouteObjectKind::porokLock)->text(),
              "1 sluis op de route, niet volledig beoordeeld");
}

TEST_F(AdvisedRoutesChooserTest, DetailsPerKindFollowTheSelectedTile) {
    TAdvisedRoute* a = Add(1852.0);
    TAdvisedRoute* b = Add(1852.0);
    Ready(a, {.FixedBridges = 3, .FixedNotPassable = 1, .Notices = 2});
    Ready(b, {});
    Show();
    Chooser->PointsOnRouteSummariesFinished();
    EXPECT_EQ(Zevro2_UserChosenRoute(), b) << "the passable one first";
    EXPECT_TRUE(Chooser->NoPointsLabel()->isVisibleTo(Chooser));
    EXPECT_EQ(Chooser->NoPointsLabel()->text(), "Geen aandachtspunten gevonden op deze route");
    Chooser->TileOf(a)->SetIsSelected();
    EXPECT_EQ(Zevro2_UserChosenRoute(), a);
    EXPECT_FALSE(Chooser->NoPointsLabel()->isVisibleTo(Chooser));
    QLabel* bridges = Chooser->CountLabel(TPointsOnRouteObjectKind::porokFixedBridge);
    EXPECT_TRUE(bridges->isVisibleTo(Chooser));
    EXPECT_EQ(bridges->text(), "3 vaste bruggen op de route, waarvan 1 niet passeerbaar");
    EXPECT_EQ(bridges->parentWidget()->toolTip(), "Een of meer vaste bruggen zijn niet passeerbaar");
    EXPECT_FALSE(Chooser->CountLabel(TPointsOnRouteObjectKind::porokLock)->isVisibleTo(Chooser));
    EXPECT_EQ(Chooser->CountLabel(TPointsOnRouteObjectKind::porokNotification)->text(),
              "2 scheepvaartberichten van toepassing op deze route");
}

TEST_F(AdvisedRoutesChooserTest, CancelLeavesNoneChosenAndCancelledBeforeThePlannerLetsGo) {
    TAdvisedRoute* a = Add(1852.0);
    Add(1852.0);
    Show();
    Zevro2_ResetRouteChosen();
    Zevro2_SetUserChosenRoute(a);
    int closed = 0;
    Chooser->OnClosed = [&](TFrameAdvisedRoutes*) {
        ++closed;
        // What the planner reads when it wakes.
        EXPECT_TRUE(Zevro2_UserCancelled());
        EXPECT_EQ(Zevro2_UserChosenRoute(), nullptr);
    };
    Chooser->CloseButton()->click();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(Chooser->isVisible());
}

TEST_F(AdvisedRoutesChooserTest, ReleasedAlternativesLeaveNoTileBehind) {
    TAdvisedRoute* a = Add(1852.0);
    Show();
    EXPECT_EQ(a->Tile, Chooser->TileOf(a));
    Chooser->ReleaseAdvisedRoutes();
    EXPECT_TRUE(Chooser->Tiles().empty());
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
    Chooser->move(100, 60);
    const QPoint grab(40, 12); // on the title
    auto send = [&](QEvent::Type aType, QPoint aAt, Qt::MouseButtons aButtons) {
        QMouseEvent e(aType, QPointF(aAt), Chooser->mapToGlobal(QPointF(aAt)), Qt::LeftButton, aButtons,
                      Qt::NoModifier);
        QApplication::sendEvent(Chooser, &e);
    };
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    send(QEvent::MouseMove, grab + QPoint(30, 20), Qt::LeftButton);
    EXPECT_EQ(Chooser->pos(), QPoint(130, 80));
    send(QEvent::MouseMove, grab + QPoint(5000, 5000), Qt::LeftButton);
    EXPECT_EQ(Chooser->pos(), QPoint(Parent.width() - Chooser->width(), Parent.height() - Chooser->height()))
        << "never out of the map";
    send(QEvent::MouseButtonRelease, grab, Qt::NoButton);
    send(QEvent::MouseMove, grab + QPoint(-50, -50), Qt::NoButton);
    EXPECT_EQ(Chooser->pos(), QPoint(Parent.width() - Chooser->width(), Parent.height() - Chooser->height()));
}
