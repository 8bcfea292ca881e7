// The new-route dialog offscreen over the built-in route services pointed at a loopback
// planner: a tile per boat service, each probed in the background; what the tiles say and
// what the dialog answers.

#include "RoutesTestSupport.h"
#include "uDlgNewRoute.h"
#include "uDlgNewRoute_ServiceTile.h"
#include "uRoutingServices.h"

#include <QApplication>
#include <QPointer>
#include <QProgressBar>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Opens TDlgNewRoute over services that talk to a local planner server, waits until the probes
// behind the tiles are done, and then reads the tiles or clicks a button. Show passes a callback
// that stores the result and the chosen service in Answer, so a test clicks first and waits for
// Answer afterwards. Settled tells when the tiles' state is final, and TileOf finds a tile by its
// service. The last test builds the dialog without services and deletes it itself.
struct TAnswer {
    TModalResult Result = TModalResult::mrNone;
    TRouteService* Service = nullptr;
};

class DlgNewRouteTest : public ::testing::Test {
protected:
    TDlgNewRoute* Show() {
        return TDlgNewRoute::SelectRouteService(nullptr, &fx.Services(),
                                                [this](TModalResult aResult, TRouteService* aService) {
                                                    Answer = TAnswer{aResult, aService};
                                                });
    }
    // none_of is true for an empty range, so without the check on empty() a dialog that has no
    // tiles yet would count as settled. Both the probe flag and the busy indicator must be off.
    static bool Settled(TDlgNewRoute* aDialog) {
        const auto tiles = aDialog->Tiles();
        return !tiles.empty() && std::none_of(tiles.begin(), tiles.end(), [](TServiceTile* t) {
            return t->Checking() || t->aniIndicator->isVisible();
        });
    }
    // Compares service pointers, so it finds a tile only if the dialog shows the very objects of
    // the fixture's registry.
    TServiceTile* TileOf(TDlgNewRoute* aDialog, const QUuid& aGUID) {
        for (TServiceTile* tile : aDialog->Tiles())
            if (tile->Service() == fx.Service(aGUID))
                return tile;
        return nullptr;
    }

    // Must stay above fx: members are built in the order of declaration and fx needs
    // Planner.Base(). Destruction runs the other way round, so the server outlives the services
    // that call it.
    TPlannerServer Planner;
    TRouteServicesFixture fx{QByteArray(), true, Planner.Base()};
    std::optional<TAnswer> Answer;
};

TEST_F(DlgNewRouteTest, EveryBoatServiceGetsATileThatCanStartOnceItsProbeFoundItUsable) {
    // Done before the dialog opens, so the tile is built for a service that is already switched
    // off.
    fx.Service(cZevroGUID())->SetEnabled(false);
    TDlgNewRoute* dialog = Show();
    ASSERT_TRUE(WaitFor([&] { return Settled(dialog); }));
    const auto tiles = dialog->Tiles();
    // The expected number comes from the registry, not from a constant. enBOTH includes the
    // disabled service, which must still get a tile.
    const auto& boat =
        fx.Services().Filter(TRouteModalities{TRouteModality::rmBoat},
                             TRouteServiceTypes{TRouteServiceType::rsManual, TRouteServiceType::rsAPIService},
                             TRouteServiceEnabled::enBOTH);
    ASSERT_EQ(static_cast<int>(tiles.size()), boat.Count());
    // Details are expected only with more than one service, so the loop below would check the
    // wrong case with a single tile.
    ASSERT_GT(tiles.size(), 1u);
    for (TServiceTile* tile : tiles)
        EXPECT_TRUE(tile->layoutServiceDetails->isVisibleTo(tile)) << "more than one service: details shown";

    TServiceTile* manual = TileOf(dialog, cManualGUID());
    ASSERT_TRUE(manual);
    EXPECT_EQ(manual->lblTitle->text(), "Handmatig");
    EXPECT_FALSE(manual->lblServiceTitle->isVisibleTo(manual)) << "the manual tile shows its icon only";
    EXPECT_TRUE(manual->btnStart->isEnabled());

    TServiceTile* off = TileOf(dialog, cZevroGUID());
    ASSERT_TRUE(off);
    EXPECT_EQ(off->lblTitle->text(), "Automatisch");
    EXPECT_FALSE(off->btnStart->isEnabled());
    EXPECT_TRUE(off->rectWarning->isVisibleTo(off));
    EXPECT_EQ(off->lblWarning->text(), "Deze service is uitgeschakeld. Zie route instellingen.");

    manual->btnStart->click();
    ASSERT_TRUE(WaitFor([&] { return Answer.has_value(); }));
    EXPECT_EQ(Answer->Result, TModalResult::mrOk);
    EXPECT_EQ(Answer->Service, fx.Service(cManualGUID())) << "exactly that tile's service";
}

TEST_F(DlgNewRouteTest, AnUnreachablePlannerIsNotOffered) {
    // Set before Show, because the probes start with the dialog and would otherwise meet the
    // server's earlier answer.
    Planner.Answer("down", 500);
    TDlgNewRoute* dialog = Show();
    ASSERT_TRUE(WaitFor([&] { return Settled(dialog); }));
    TServiceTile* v1 = TileOf(dialog, cZevroGUID());
    ASSERT_TRUE(v1);
    EXPECT_FALSE(v1->btnStart->isEnabled());
    EXPECT_EQ(v1->lblWarning->text(), "Deze service is momenteel niet beschikbaar.");
    dialog->btnClose->click();
    ASSERT_TRUE(WaitFor([&] { return Answer.has_value(); }));
    EXPECT_EQ(Answer->Result, TModalResult::mrCancel);
    EXPECT_EQ(Answer->Service, nullptr);
}

// The probes' hand-over racing the tiles' destruction: the tiles wait for their tasks, never the reverse.
TEST_F(DlgNewRouteTest, ClosingWhileProbesRunAnswersCancelAndTouchesNoFreedTile) {
    Planner.Answer("{}", 200, 1500);
    TDlgNewRoute* dialog = Show();
    // A QPointer turns null when its object is deleted, so it can be tested after the dialog is
    // gone, where the raw pointer would dangle.
    QPointer<TDlgNewRoute> guard(dialog);
    ASSERT_TRUE(WaitFor([&] {
        const auto tiles = dialog->Tiles();
        return std::any_of(tiles.begin(), tiles.end(), [](TServiceTile* t) { return t->Checking(); });
    }));
    dialog->btnClose->click();
    ASSERT_TRUE(WaitFor([&] { return Answer.has_value(); }));
    // Qt holds back deleteLater requests until control returns to a suitable event loop. Sending
    // them here makes the deletion happen before guard is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard) << "the dialog and its tiles are gone";
    EXPECT_EQ(Answer->Result, TModalResult::mrCancel);
    EXPECT_EQ(Answer->Service, nullptr);
    // Whatever the probes hand over now finds no tile.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // After the pause, results queued by the worker threads are delivered here; a call into a
    // deleted tile would surface at this point.
    QApplication::processEvents();
}

TEST(DlgNewRouteNoServicesTest, WithoutARegistryItSaysThereAreNone) {
    // No callback is involved and the dialog is not closed, so the test keeps ownership and
    // deletes it below.
    auto* dialog = new TDlgNewRoute(nullptr);
    dialog->show();
    QApplication::processEvents();
    EXPECT_TRUE(dialog->tiNoServices->isVisibleTo(dialog));
    EXPECT_EQ(dialog->lblNoContent->text(), "Geen route services gevonden");
    delete dialog;
}

} // namespace
