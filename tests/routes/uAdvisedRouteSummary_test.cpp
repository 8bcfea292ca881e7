// The summaries of the version 2 planner's alternatives over real marker layers: the planner
// on a loopback server answers two alternatives, one straight along a row of locks, bridges,
// a harbour and a notice, the other bending far north of them; the scans run on the routing
// thread while the host plays the chart view on the main thread.

#include "RoutesTestSupport.h"
#include "uAdvisedRouteSummary.h"
#include "uLayers.h"
#include "uMyShip.h"
#include "uRoutingService_Zevro_2.h"
#include "uZevro_2.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace {

// The notices list as the online services keep it, reduced to what a scan reads.
class TSummaryNotices : public TCustomNotices {
public:
    void SetFilename(const QString&) override {}
    void SaveToFile() override {}
    // The first FailingReads reads raise, as a list whose file is damaged would.
    std::vector<TNoticeMarker> ReadNoticeMarkers() const override {
        if (FailingReads > 0) {
            --FailingReads;
            throw EQuillError(QStringLiteral("notices list damaged"));
        }
        return Notices;
    }
    bool Visible() const override { return fVisible; }
    void SetVisible(bool aValue) override {
        fVisible = aValue;
        ++Changes;
    }
    std::vector<TNoticeMarker> Notices;
    mutable int FailingReads = 0;
    bool fVisible = false;
    int Changes = 0;
};

// The notices list exists in the tree only when its factory is set while the tree is built.
struct TNoticesFactoryScope {
    TNoticesFactoryScope() {
        TCustomNotices::Factory = [] { return std::make_unique<TSummaryNotices>(); };
    }
    ~TNoticesFactoryScope() { TCustomNotices::Factory = nullptr; }
};

// Alternative A runs due east along 52° N from 5.00° E to 5.05° E (3,438 m); places are given
// in metres along it and beside it (north positive).
constexpr double cLat = 52;
constexpr double cLngStart = 5.0, cLngEnd = 5.05;
const double cMetresPerDegLat = 6371000 * 0.017453292519943295;
const double cMetresPerDegLng = cMetresPerDegLat * std::cos(cLat * 0.017453292519943295);

double LatAt(double aBesideM) {
    return cLat + aBesideM / cMetresPerDegLat;
}
double LngAt(double aAlongM) {
    return cLngStart + aAlongM / cMetresPerDegLng;
}

std::string Point(double aLat, double aLng) {
    char text[96];
    std::snprintf(text, sizeof text, R"({"latitude":%.8f,"longitude":%.8f})", aLat, aLng);
    return text;
}
std::string Alternative(double aDistance, const std::vector<std::string>& aPoints) {
    std::string list;
    for (const auto& p : aPoints)
        list += (list.empty() ? "" : ",") + p;
    return R"({"distanceMeter":)" + std::to_string(aDistance) +
           R"(,"isFallback":false,"isAlternative":true,"routeList":[)" + list + "]}";
}
std::string Reply(const std::vector<std::string>& aAlternatives) {
    std::string list;
    for (const auto& a : aAlternatives)
        list += (list.empty() ? "" : ",") + a;
    return R"({"routeResultList":[)" + list + "]}";
}
// Straight along the row of objects.
const std::string cAlongTheRow = Alternative(3438, {Point(cLat, cLngStart), Point(cLat, cLngEnd)});
// Up to 52.02° N halfway (2.2 km north of the row) and back: no object lies within its corridors.
const std::string cNorthernBend =
    Alternative(5600, {Point(cLat, cLngStart), Point(52.02, 5.025), Point(cLat, cLngEnd)});

bool OnMain() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

class TAdvisedRouteSummaryTest : public ::testing::Test {
protected:
    TAdvisedRouteSummaryTest() {
        const char* kinds[][2] = {{"locks.txt", "LOCK"},
                                  {"bridgesfixed.txt", "bridgefixed"},
                                  {"bridgesmovable.txt", "bridgemovable"},
                                  {"harbours.txt", "harbour"}};
        for (const auto& [file, kind] : kinds)
            fFx.Dir.Write(file, QByteArray("Markers\n[GroupSettings]\nCaption=") + file +
                                    "\nGroupType=" + kind + "\n");
        fFx.Root->Layers()->SetRootDir(fFx.Dir.PathWithDelim());
        for (TLayer* layer : fFx.Root->Layers()->Layers()) {
            auto group = std::make_unique<TECShapes>(layer->Filename());
            layer->SetShapes(group.get());
            layer->SetLoaded(true);
            fGroups[layer->Filename()] = std::move(group);
        }
        fNotices = static_cast<TSummaryNotices*>(fFx.Root->Notices());
        Zevro2_SetSummaryCalculator(MakePointsOnRouteSummaryCalculator());
    }
    ~TAdvisedRouteSummaryTest() override {
        Zevro2_SetSummaryCalculator({});
        Zevro2_SetHost({});
        Zevro2_Finalize();
    }

    TECShape* Add(const char* aFile, double aAlongM, double aBesideM) {
        return fGroups.at(aFile)->Markers().Add(LatAt(aBesideM), LngAt(aAlongM));
    }
    TECShape* AddNotice(double aAlongM, double aBesideM) {
        std::shared_ptr<TECShape> marker =
            fNoticeGroup.Markers().Add(LatAt(aBesideM), LngAt(aAlongM))->WeakRef().lock();
        fNotices->Notices.push_back({LatAt(aBesideM), LngAt(aAlongM), marker});
        return marker.get();
    }

    // The summaries as the host saw them on the main thread, by alternative, after the user
    // took the first alternative once all summaries were there.
    struct TSeen {
        std::map<int, TPointsOnRouteSummary> Summaries;
        std::vector<std::pair<int, TPointsOnRouteSummaryState>> States;
        int Finished = 0;
        bool AllOnMain = true;
    };
    TSeen Plan(const std::string& aReply) {
        fPlanner.Answer(aReply);
        TRouteRun run(fService);
        TSeen seen;
        TAdvisedRoutes* routes = nullptr;
        TZevro2Host host;
        host.UserSelectedAdvisedRoute = [&](TAdvisedRoutes* aRoutes) {
            routes = aRoutes;
            Zevro2_SetUserChosenRoute(aRoutes->Items(0));
        };
        host.UpdateAdvisedRoutePointsOnRouteSummary = [&](TAdvisedRoute* aRoute) {
            seen.AllOnMain = seen.AllOnMain && OnMain();
            const int index = routes->IndexOf(aRoute);
            seen.States.emplace_back(index, aRoute->PointsOnRouteSummary.State);
            seen.Summaries[index] = aRoute->PointsOnRouteSummary;
        };
        host.PointsOnRouteSummariesFinished = [&] {
            ++seen.Finished;
            Zevro2_SignalRouteChosen();
        };
        host.ReleaseAdvisedRoutes = [&](TAdvisedRoutes*) { routes = nullptr; };
        Zevro2_SetHost(host);
        const TRouteOutcome outcome = run.Run(cTwoWaypoints, ShipParams(false, fService->GetParameters()));
        EXPECT_TRUE(outcome.Valid);
        Zevro2_SetHost({}); // the host refers to this call's locals
        return seen;
    }

    TNoticesFactoryScope fFactory; // before the tree
    TPlannerServer fPlanner;
    TRouteServicesFixture fFx{QByteArray(), false, fPlanner.Base()};
    TRouteService_Zevro_2* fService = dynamic_cast<TRouteService_Zevro_2*>(fFx.Service(cZevro2GUID()));
    std::map<QString, std::unique_ptr<TECShapes>> fGroups;
    TECShapes fNoticeGroup{QStringLiteral("notices")};
    TSummaryNotices* fNotices = nullptr;
};

using S = TPointsOnRouteSummaryState;

TEST_F(TAdvisedRouteSummaryTest, EachAlternativeCountsWhatLiesInItsCorridors) {
    // The default sensitivity is 0.2 NM: 370.4 m wide, 50 m narrow for locks and bridges.
    TECShape* lock = Add("locks.txt", 1000, 20);
    Add("locks.txt", 1200, 100); // beyond the narrow corridor
    TECShape* fixed = Add("bridgesfixed.txt", 1500, -40);
    TECShape* movable = Add("bridgesmovable.txt", 2000, 0);
    Add("harbours.txt", 2200, 300); // within the wide one: counted as other
    Add("harbours.txt", 2400, 500); // beyond it
    TECShape* notice = AddNotice(1800, -200);
    AddNotice(2600, 450); // beyond the wide corridor

    const TSeen seen = Plan(Reply({cAlongTheRow, cNorthernBend}));
    EXPECT_TRUE(seen.AllOnMain);
    EXPECT_EQ(seen.Finished, 1);
    EXPECT_EQ(seen.States,
              (std::vector<std::pair<int, S>>{
                  {0, S::porsCalculating}, {0, S::porsReady}, {1, S::porsCalculating}, {1, S::porsReady}}));

    const TPointsOnRouteSummary& a = seen.Summaries.at(0);
    EXPECT_EQ(a.TotalCount, 5);
    EXPECT_EQ(a.LockCount, 1);
    EXPECT_EQ(a.FixedBridgeCount, 1);
    EXPECT_EQ(a.MovableBridgeCount, 1);
    EXPECT_EQ(a.NotificationCount, 1);
    EXPECT_EQ(a.OtherCount, 1); // the harbour
    // The own ship does not ask for its dimensions to be taken into account.
    EXPECT_FALSE(a.PassabilityEvaluated);
    ASSERT_TRUE(a.PreviewItems);
    // Along the route: lock 1000 m, fixed bridge 1500 m, notice 1800 m, movable bridge 2000 m.
    const std::vector<std::pair<TECShape*, TPointsOnRouteObjectKind>> expected{
        {lock, TPointsOnRouteObjectKind::porokLock},
        {fixed, TPointsOnRouteObjectKind::porokFixedBridge},
        {notice, TPointsOnRouteObjectKind::porokNotification},
        {movable, TPointsOnRouteObjectKind::porokMovableBridge}};
    ASSERT_EQ(a.PreviewItems->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((*a.PreviewItems)[i].Marker, expected[i].first);
        EXPECT_EQ((*a.PreviewItems)[i].ObjectKind, expected[i].second);
        EXPECT_FALSE((*a.PreviewItems)[i].Evaluated);
    }
    EXPECT_NEAR((*a.PreviewItems)[0].RouteS_M, 1000, 2);
    EXPECT_NEAR((*a.PreviewItems)[3].RouteS_M, 2000, 2);
    // The layers are loaded again while the chooser lists the objects: the listed markers stay.
    const double lockLat = lock->Latitude();
    for (auto& [file, group] : fGroups)
        group->Markers().Clear();
    EXPECT_EQ((*a.PreviewItems)[0].Marker->Latitude(), lockLat);

    const TPointsOnRouteSummary& b = seen.Summaries.at(1);
    EXPECT_EQ(b.TotalCount, 0);
    ASSERT_TRUE(b.PreviewItems);
    EXPECT_TRUE(b.PreviewItems->empty());

    // The planner's scans never show the notices.
    EXPECT_EQ(fNotices->Changes, 0);
}

TEST_F(TAdvisedRouteSummaryTest, AnAlternativeThatCannotBeScannedHasAFailedSummary) {
    Add("locks.txt", 1000, 0);
    // The planner may answer a point on the pole, which no waypoint can hold.
    const std::string toThePole = Alternative(9000, {Point(cLat, cLngStart), Point(90, cLngStart)});
    const TSeen seen = Plan(Reply({toThePole, cAlongTheRow}));
    EXPECT_EQ(seen.Finished, 1);
    EXPECT_EQ(seen.States,
              (std::vector<std::pair<int, S>>{
                  {0, S::porsCalculating}, {0, S::porsFailed}, {1, S::porsCalculating}, {1, S::porsReady}}));
    EXPECT_EQ(seen.Summaries.at(0).TotalCount, 0);
    EXPECT_EQ(seen.Summaries.at(1).LockCount, 1);
}

TEST_F(TAdvisedRouteSummaryTest, ScanThatRaisesGivesAFailedSummary) {
    Add("locks.txt", 1000, 0);
    AddNotice(1500, 0);
    // The first scan fails while it copies the notices under the settings monitor; the
    // second takes the monitor again and finds both.
    fNotices->FailingReads = 1;
    const TSeen seen = Plan(Reply({cAlongTheRow, cAlongTheRow}));
    EXPECT_EQ(seen.Finished, 1);
    EXPECT_EQ(seen.States,
              (std::vector<std::pair<int, S>>{
                  {0, S::porsCalculating}, {0, S::porsFailed}, {1, S::porsCalculating}, {1, S::porsReady}}));
    EXPECT_EQ(seen.Summaries.at(1).LockCount, 1);
    EXPECT_EQ(seen.Summaries.at(1).NotificationCount, 1);
}

// Passability: counted only when the own ship asks for it and a ship-fit check answers for
// every lock and bridge found.
TEST_F(TAdvisedRouteSummaryTest, PassabilityFollowsTheShipAndTheCheck) {
    TECShape* lock = Add("locks.txt", 1000, 0);
    TECShape* fixed = Add("bridgesfixed.txt", 1500, 0);
    Add("harbours.txt", 2000, 0);
    auto route = std::make_unique<TAdvisedRoute>();
    route->AddPoint(cLat, cLngStart);
    route->AddPoint(cLat, cLngEnd);

    const TShipFitCheck lockTooSmallBridgeUnknown = [&](const TECShape& aMarker, TGroupType aKind) {
        EXPECT_EQ(aKind, &aMarker == lock ? TGroupType::gtLocks : TGroupType::gtBridgesFixed);
        return std::optional<TShipFitFacts>(&aMarker == lock ? TShipFitFacts{true, false}
                                                             : TShipFitFacts{false, true});
    };
    const TShipFitCheck bridgeNotAssessed = [&](const TECShape& aMarker, TGroupType) {
        return &aMarker == fixed ? std::nullopt : std::optional<TShipFitFacts>(TShipFitFacts{});
    };
    struct TCase {
        const char* Why;
        bool AccountForShip;
        TShipFitCheck Check;
        bool Evaluated;
        int LockNotPassable, FixedIncomplete;
    };
    const TCase cases[] = {
        {"ship asks, check answers", true, lockTooSmallBridgeUnknown, true, 1, 1},
        {"ship does not ask", false, lockTooSmallBridgeUnknown, false, 0, 0},
        {"no check yet", true, {}, false, 0, 0},
        {"check cannot answer for the bridge", true, bridgeNotAssessed, false, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        fFx.Root->MyShip()->SetAccountForShipDimensions(c.AccountForShip);
        const TPointsOnRouteSummary s = CalculatePointsOnRouteSummary(*route, fFx.Root.get(), c.Check);
        EXPECT_EQ(s.State, S::porsReady);
        EXPECT_EQ(s.TotalCount, 3);
        EXPECT_EQ(s.PassabilityEvaluated, c.Evaluated);
        EXPECT_EQ(s.LockNotPassableCount, c.LockNotPassable);
        EXPECT_EQ(s.FixedBridgeIncompleteAssessmentCount, c.FixedIncomplete);
        EXPECT_EQ(s.LockIncompleteAssessmentCount + s.FixedBridgeNotPassableCount, 0);
    }
}

// The assessment behind the facts travels with the bridge's preview item, so that the chooser
// can say why it needs attention.
TEST_F(TAdvisedRouteSummaryTest, TheAssessmentBehindTheFactsReachesThePreviewItem) {
    TECShape* fixed = Add("bridgesfixed.txt", 1500, 0);
    auto route = std::make_unique<TAdvisedRoute>();
    route->AddPoint(cLat, cLngStart);
    route->AddPoint(cLat, cLngEnd);
    TShipFitAssessment tooLow;
    tooLow.Evaluated = true;
    tooLow.Fit = TShipFits::sfNo;
    TShipFitReason height;
    height.Kind = TShipFitReasonKind::sfrLimitExceeded;
    height.Constraint = TShipFitConstraint::sfcHeight;
    height.Context = TShipFitContext::sfctxFixedBridge;
    tooLow.Reasons = {height};
    const TShipFitCheck check = [&](const TECShape&, TGroupType) {
        return std::optional<TShipFitFacts>(ShipFitFactsOfAssessment(tooLow));
    };
    fFx.Root->MyShip()->SetAccountForShipDimensions(true);
    const TPointsOnRouteSummary s = CalculatePointsOnRouteSummary(*route, fFx.Root.get(), check);
    ASSERT_EQ(s.FixedBridgeNotPassableCount, 1);
    ASSERT_TRUE(s.PreviewItems);
    ASSERT_EQ(s.PreviewItems->size(), 1u);
    const TPointsOnRoutePreviewItem& item = s.PreviewItems->front();
    EXPECT_EQ(item.Marker, fixed);
    EXPECT_TRUE(item.NotPassable);
    EXPECT_EQ(item.Assessment.Reasons, tooLow.Reasons);
}

TEST(AdvisedRouteSummary, FactsOfAnAssessment) {
    struct TCase {
        TShipFits Fit;
        TShipFitReasonKind ReasonKind;
        bool NotPassable, DataMissing;
    };
    const TCase cases[] = {
        {TShipFits::sfNo, TShipFitReasonKind::sfrLimitExceeded, true, false},
        {TShipFits::sfNoWithOpenBridge, TShipFitReasonKind::sfrLimitExceeded, true, false},
        {TShipFits::sfYesWithOpenBridge, TShipFitReasonKind::sfrBridgeMustOpen, false, false},
        {TShipFits::sfDataMissing, TShipFitReasonKind::sfrDataMissing, false, true},
        {TShipFits::sfYes, TShipFitReasonKind::sfrDataMissing, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Fit));
        TShipFitAssessment a;
        a.Evaluated = true;
        a.Fit = c.Fit;
        a.Reasons.push_back({c.ReasonKind, TShipFitConstraint::sfcHeight, TShipFitContext::sfctxFixedBridge});
        const TShipFitFacts facts = ShipFitFactsOfAssessment(a);
        EXPECT_EQ(facts.NotPassable, c.NotPassable);
        EXPECT_EQ(facts.DataMissing, c.DataMissing);
        EXPECT_EQ(facts.Assessment.Reasons, a.Reasons);
    }
}

TEST(AdvisedRouteSummary, WithoutSettingsNothingCanBeScanned) {
    TAdvisedRoute route;
    route.AddPoint(cLat, cLngStart);
    route.AddPoint(cLat, cLngEnd);
    EXPECT_THROW(CalculatePointsOnRouteSummary(route, nullptr, {}), EQuillError);
    TAdvisedRoute single;
    single.AddPoint(cLat, cLngStart);
    TTempDir dir;
    TSettings root(dir.File("Quillmere.ini"), [](TObject*, TPropID) {});
    EXPECT_THROW(CalculatePointsOnRouteSummary(single, &root, {}), EQuillError);
}

} // namespace
