#include "TestSupport.h"

#include "uECShapes.h"
#include "uLayers.h"
#include "uMainThread.h"
#include "uPointsOnRouteScans.h"
#include "uSettingsObject.h"
#include "uThreadPointsOnRoute.h"
#include "uWaypoint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace {

// The notices list as the online services keep it, reduced to what a scan reads: the notices
// with their markers and the list's visibility, which may only change on the main thread.
class TScanNotices : public TCustomNotices {
public:
    void SetFilename(const QString&) override {}
    void SaveToFile() override {}
    std::vector<TNoticeMarker> ReadNoticeMarkers() const override { return Notices; }
    bool Visible() const override { return fVisible; }
    void SetVisible(bool aValue) override {
        OnMainThread = OnMainThread && IsMainThread();
        if (aValue != fVisible) {
            fVisible = aValue;
            ++Changes;
        }
    }
    std::vector<TNoticeMarker> Notices;
    bool fVisible = false;
    int Changes = 0;
    bool OnMainThread = true;
};

// The route runs due east along 52° N from 5.00° E to 5.05° E (3,438 m). Markers are placed by
// metres along and beside it in the route's own plane: along = 0 at the first waypoint,
// beside positive to the north (port).
constexpr double cLat = 52;
constexpr double cLngStart = 5.0, cLngEnd = 5.05;
const double cMetresPerDegLat = 6371000 * 0.017453292519943295;
const double cMetresPerDegLng = cMetresPerDegLat * std::cos(cLat * 0.017453292519943295);
const double cRouteM = (cLngEnd - cLngStart) * cMetresPerDegLng;

double LatAt(double aBesideM) {
    return cLat + aBesideM / cMetresPerDegLat;
}
double LngAt(double aAlongM) {
    return cLngStart + aAlongM / cMetresPerDegLng;
}

// A settings tree on a fresh folder with one marker layer file per kind, each layer given a
// map group of its own that the test fills.
struct TScanFixture {
    TScanFixture() {
        TCustomNotices::Factory = [] { return std::make_unique<TScanNotices>(); };
        Root = std::make_unique<TSettings>(Dir.File("Quillmere.ini"), [](TObject*, TPropID) {});
        TCustomNotices::Factory = nullptr;
        Notices = static_cast<TScanNotices*>(Root->Notices());
        const char* kinds[][2] = {{"locks.txt", "lock"},
                                  {"bridges.txt", "bridgefixed"},
                                  {"harbours.txt", "harbour"},
                                  {"restaurants.txt", "restaurant"},
                                  {"harbours_loading.txt", "harbour"}};
        for (const auto& [file, kind] : kinds)
            Dir.Write(file,
                      QByteArray("Markers\n[GroupSettings]\nCaption=") + file + "\nGroupType=" + kind + "\n");
        Root->Layers()->SetRootDir(Dir.PathWithDelim());
        for (TLayer* layer : Root->Layers()->Layers()) {
            auto group = std::make_unique<TECShapes>(layer->Filename());
            layer->SetShapes(group.get());
            layer->SetLoaded(true);
            Groups[layer->Filename()] = std::move(group);
            if (layer->Filename() == "harbours_loading.txt")
                layer->SetIsLoading(true);
        }
        Route.AppendWpt(cLat, cLngStart);
        Route.AppendWpt(cLat, cLngEnd);
    }
    TECShapeMarker* Add(const char* aFile, double aAlongM, double aBesideM) {
        return Groups.at(aFile)->Markers().Add(LatAt(aBesideM), LngAt(aAlongM));
    }
    std::shared_ptr<TECShape> AddNotice(double aAlongM, double aBesideM, bool aWithMarker = true) {
        std::shared_ptr<TECShape> marker;
        if (aWithMarker)
            marker = NoticeGroup.Markers().Add(LatAt(aBesideM), LngAt(aAlongM))->WeakRef().lock();
        Notices->Notices.push_back({LatAt(aBesideM), LngAt(aAlongM), marker});
        return marker;
    }

    // Runs one scan to its finished event and keeps what the events brought.
    std::unique_ptr<TGetPointsOnRouteThread> MakeThread(double aSensitivityNM = 0.2) {
        auto t = std::make_unique<TGetPointsOnRouteThread>(true);
        t->SetSensitivity(aSensitivityNM);
        t->SetWaypoints(&Route);
        t->SetLayersToCheck(POIsAlongsideRoute);
        t->SetSettings(Root.get());
        t->SetOnThreadStart([this](TObject*) { ++Starts; });
        t->SetOnThreadFinished([this](TObject*) { ++Finishes; });
        t->SetOnThreadProgress([this](TObject*, int aValue, int aMax) {
            EXPECT_TRUE(IsMainThread());
            EXPECT_GT(aValue, LastProgress);
            LastProgress = aValue;
            LastMax = aMax;
        });
        return t;
    }
    std::unique_ptr<TPointsOnRoute> Run(TGetPointsOnRouteThread& aThread) {
        aThread.Start();
        EXPECT_TRUE(WaitFor([&] { return Finishes == 1; }));
        aThread.WaitFor();
        return aThread.TakePointsOnRoute();
    }

    TTempDir Dir;
    std::unique_ptr<TSettings> Root;
    TScanNotices* Notices = nullptr;
    std::map<QString, std::unique_ptr<TECShapes>> Groups;
    TECShapes NoticeGroup{"notices"};
    TWaypoints Route;
    int Starts = 0, Finishes = 0, LastProgress = 0, LastMax = 0;
};

std::vector<const TECShape*> ShapesOf(const TPointsOnRoute& aList) {
    std::vector<const TECShape*> shapes;
    for (const auto& p : aList)
        shapes.push_back(p->Shape());
    return shapes;
}

} // namespace

TEST(PointsOnRouteScan, FindsWhatLiesInEachKindsCorridorInRouteOrder) {
    TScanFixture fx;
    const double mid = cRouteM / 2;
    struct TCase {
        const char* Why;
        const char* File;
        double Along, Beside;
        bool Found;
    } const cases[] = {
        {"harbour 100 m off: inside the wide corridor (370.4 m)", "harbours.txt", mid, 100, true},
        {"lock 100 m off: outside the narrow corridor (50 m)", "locks.txt", mid + 10, 100, false},
        {"lock 40 m to starboard", "locks.txt", mid + 20, -40, true},
        {"bridge 49 m off", "bridges.txt", mid + 30, 49, true},
        {"bridge 52 m off", "bridges.txt", mid + 40, 52, false},
        {"harbour 365 m off", "harbours.txt", 100, -365, true},
        {"harbour 376 m off", "harbours.txt", 200, 376, false},
        {"harbour 300 m past the last waypoint, on the route's line (square end)", "harbours.txt",
         cRouteM + 300, 0, true},
        {"harbour 380 m past the last waypoint", "harbours.txt", cRouteM + 380, 0, false},
        {"lock 45 m before the first waypoint", "locks.txt", -45, 0, true},
        {"restaurant on the route: its kind is not asked for", "restaurants.txt", mid, 0, false},
        {"harbour on the route in a layer still loading", "harbours_loading.txt", mid, 0, false},
    };
    std::map<const TECShape*, const TCase*> byShape;
    for (const auto& c : cases)
        byShape[fx.Add(c.File, c.Along, c.Beside)] = &c;
    const std::shared_ptr<TECShape> nearNotice = fx.AddNotice(1000, 200);
    fx.AddNotice(1500, 1000);     // far off
    fx.AddNotice(1200, 0, false); // no marker: nothing to list
    fx.Notices->Notices.push_back({LatAt(0), LngAt(mid), fx.Groups.at("harbours.txt")->Markers().ItemRef(0)});

    auto thread = fx.MakeThread(0.2);
    const auto result = fx.Run(*thread);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(fx.Starts, 1);
    EXPECT_FALSE(thread->FatalException());

    const std::vector<const TECShape*> listed = ShapesOf(*result);
    const std::set<const TECShape*> found(listed.begin(), listed.end());
    EXPECT_EQ(found.size(), static_cast<std::size_t>(result->Count())) << "a shape listed twice";
    for (const auto& [shape, c] : byShape) {
        SCOPED_TRACE(c->Why);
        EXPECT_EQ(found.count(shape) == 1, c->Found);
    }
    EXPECT_EQ(found.count(nearNotice.get()), 1u);
    EXPECT_EQ(result->Count(), 7);
    for (int i = 1; i < result->Count(); ++i)
        EXPECT_LE((*result)[i - 1]->RouteS_M(), (*result)[i]->RouteS_M());
    ASSERT_NE(result->RouteIndex(), nullptr);
    // Counted: 2 waypoints, 4 notices, the markers of locks, bridges and harbours (not the
    // restaurants, not the loading layer). That last step reports 100 %; the sorting steps
    // added after it report nothing more.
    EXPECT_EQ(fx.LastMax, 2 + 4 + (3 + 2 + 5));
    EXPECT_EQ(fx.LastProgress, fx.LastMax);
    // A notice lay in the corridor: the notices were shown, from the main thread.
    EXPECT_TRUE(WaitFor([&] { return fx.Notices->Visible(); }));
    EXPECT_EQ(fx.Notices->Changes, 1);
    EXPECT_TRUE(fx.Notices->OnMainThread);
}

TEST(PointsOnRouteScan, SmallSensitivityNarrowsBothCorridors) {
    TScanFixture fx; // 0.01 NM: 18.52 m for the wide corridor and the narrow one
    TECShapeMarker* lockIn = fx.Add("locks.txt", 500, 15);
    fx.Add("locks.txt", 600, 20);
    TECShapeMarker* harbourIn = fx.Add("harbours.txt", 700, -18);
    fx.Add("harbours.txt", 800, -20);
    auto thread = fx.MakeThread(0.01);
    const auto result = fx.Run(*thread);
    EXPECT_EQ(ShapesOf(*result), (std::vector<const TECShape*>{lockIn, harbourIn}));
}

TEST(PointsOnRouteScan, ScanReadsTheRouteAsItWasHandedOver) {
    TScanFixture fx;
    TECShapeMarker* h = fx.Add("harbours.txt", 500, 0);
    fx.Route[1]->SetLongitude(cLngEnd + 0.001); // an edit the route's owner has yet to save
    ASSERT_TRUE(fx.Route[1]->HasChanged());
    auto thread = fx.MakeThread();
    EXPECT_TRUE(fx.Route[1]->HasChanged()) << "taking the copy must leave the route's change marks";
    fx.Route.Clear(); // the route is edited after the request: the scan has its own copy
    fx.Route.AppendWpt(10, 10);
    fx.Route.AppendWpt(10, 11);
    const auto result = fx.Run(*thread);
    EXPECT_EQ(ShapesOf(*result), (std::vector<const TECShape*>{h}));
}

TEST(PointsOnRouteScan, NoticesStayHiddenWhenNotToBeRevealed) {
    TScanFixture fx;
    const auto notice = fx.AddNotice(500, 10);
    auto thread = fx.MakeThread();
    thread->SetRevealNotices(false);
    const auto result = fx.Run(*thread);
    EXPECT_EQ(ShapesOf(*result), (std::vector<const TECShape*>{notice.get()}));
    // A reveal would have been queued before the finished event, so it would have run by now.
    EXPECT_FALSE(fx.Notices->Visible());
    EXPECT_EQ(fx.Notices->Changes, 0);
}

TEST(PointsOnRouteScan, InputThatCannotBeScannedGivesAnEmptyResultAndBothEvents) {
    struct TCase {
        const char* Why;
        std::vector<std::pair<double, double>> Route;
        bool WithSettings;
    } const cases[] = {
        {"one waypoint", {{cLat, cLngStart}}, true},
        {"a waypoint without a position", {{cLat, cLngStart}, {0, 0}}, true},
        {"a longitude out of range", {{cLat, cLngStart}, {cLat, 180}}, true},
        {"no settings", {{cLat, cLngStart}, {cLat, cLngEnd}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TScanFixture fx;
        fx.Add("harbours.txt", 100, 0);
        fx.Route.Clear();
        for (const auto& [lat, lng] : c.Route)
            fx.Route.AppendWpt(lat, lng);
        auto thread = fx.MakeThread();
        if (!c.WithSettings)
            thread->SetSettings(nullptr);
        const auto result = fx.Run(*thread);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->Count(), 0);
        EXPECT_EQ(fx.Starts, 1);
        EXPECT_EQ(fx.Finishes, 1);
    }
}

TEST(PointsOnRouteScan, TerminatedScanStillFinishes) {
    TScanFixture fx;
    for (int i = 0; i < 20000; ++i)
        fx.Add("harbours.txt", std::fmod(i * 7.0, cRouteM), (i % 200) - 100.0);
    // Held by the main thread, the settings monitor keeps the scan waiting before its first
    // step, so the termination lands in the run for certain.
    auto thread = fx.MakeThread();
    {
        std::lock_guard monitor(SettingsSaveLock());
        thread->Start();
        ASSERT_TRUE(WaitFor([&] { return fx.Starts == 1; }));
        thread->Terminate();
    }
    ASSERT_TRUE(WaitFor([&] { return fx.Finishes == 1; }));
    EXPECT_EQ(thread->TakePointsOnRoute()->Count(), 0);

    // Terminated while it runs: the finished event comes all the same, with what was found.
    TScanFixture fx2;
    for (int i = 0; i < 20000; ++i)
        fx2.Add("harbours.txt", std::fmod(i * 7.0, cRouteM), (i % 200) - 100.0);
    auto running = fx2.MakeThread();
    running->Start();
    ASSERT_TRUE(WaitFor([&] { return fx2.LastProgress > 0 || fx2.Finishes == 1; }));
    running->Terminate();
    ASSERT_TRUE(WaitFor([&] { return fx2.Finishes == 1; }));
    running->WaitFor();
    EXPECT_LE(running->PointsOnRoute()->Count(), 20000);
}

TEST(PointsOnRouteScan, ProgressComesAtMostEvery100Milliseconds) {
    TScanFixture fx;
    for (int i = 0; i < 20000; ++i)
        fx.Add("harbours.txt", std::fmod(i * 7.0, cRouteM), (i % 200) - 100.0);
    int reports = 0;
    auto thread = fx.MakeThread();
    thread->SetOnThreadProgress([&](TObject*, int aValue, int aMax) {
        ++reports;
        fx.LastProgress = aValue;
        fx.LastMax = aMax;
    });
    // Taken before the run starts and after it has ended, so this spans the whole run
    // however late the queued events arrive.
    const auto before = std::chrono::steady_clock::now();
    thread->Start();
    ASSERT_TRUE(WaitFor([&] { return fx.Finishes == 1; }, std::chrono::seconds(60)));
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
    // One report at once, then one per 100 ms at most, and the last step.
    EXPECT_LE(reports, static_cast<int>(elapsedMs / 100) + 2) << elapsedMs << " ms";
    EXPECT_GE(reports, 1);
    EXPECT_EQ(fx.LastProgress, fx.LastMax);
}

TEST(PointsOnRouteScan, NewScanOfTheSameRouteCancelsTheRunningOne) {
    TScanFixture fx;
    TECShapeMarker* h = fx.Add("harbours.txt", 500, 0);
    TObject panel;
    TPointsOnRouteScans scans;
    // Requester and number of points of each finished scan, by scan; the two scans may end in
    // either order.
    std::map<TObject*, std::pair<TObject*, int>> delivered;
    auto make = [&] {
        auto t = fx.MakeThread();
        t->SetCallingObject(&panel);
        t->SetOnThreadProgress(nullptr); // two scans at once: their progress is not followed here
        t->SetOnThreadFinished([&](TObject* aSender) {
            auto* t = static_cast<TGetPointsOnRouteThread*>(aSender);
            auto list = t->TakePointsOnRoute();
            delivered[aSender] = {t->CallingObject(), list ? list->Count() : -1};
        });
        return t;
    };
    TGetPointsOnRouteThread* first = nullptr;
    TGetPointsOnRouteThread* second = nullptr;
    {
        std::lock_guard monitor(SettingsSaveLock()); // keeps the first scan from ending early
        first = scans.Start(&fx.Route, make());
        second = scans.Start(&fx.Route, make());
        EXPECT_TRUE(first->Terminated());
        EXPECT_EQ(first->CallingObject(), nullptr); // its result goes nowhere
        EXPECT_FALSE(second->Terminated());
        EXPECT_EQ(scans.Current(&fx.Route), second);
        EXPECT_EQ(scans.Count(), 2);
    }
    ASSERT_TRUE(WaitFor([&] { return scans.Count() == 0; })); // both ended and were freed
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[first], std::make_pair(static_cast<TObject*>(nullptr), 0));
    EXPECT_EQ(delivered[second], std::make_pair(&panel, 1));
    (void)h;

    // A panel that goes away clears itself from its scans.
    auto third = make();
    TGetPointsOnRouteThread* t3 = third.get();
    {
        std::lock_guard monitor(SettingsSaveLock());
        scans.Start(&fx.Route, std::move(third));
        scans.CancelPointsOnRouteRequestsFor(&panel);
        EXPECT_EQ(t3->CallingObject(), nullptr);
    }
    ASSERT_TRUE(WaitFor([&] { return scans.Count() == 0; }));
    ASSERT_EQ(delivered.count(t3), 1u);
    EXPECT_EQ(delivered[t3].first, nullptr);
}

TEST(PointsOnRouteScan, EventsOfAFreedThreadAreDropped) {
    TScanFixture fx;
    fx.Add("harbours.txt", 500, 0);
    {
        auto thread = fx.MakeThread();
        thread->Start();
        thread->WaitFor(); // ended, its events still queued
    }
    // Give the queued start and finished calls their turn on the event loop.
    WaitFor([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(fx.Starts, 0);
    EXPECT_EQ(fx.Finishes, 0);
}
