/*
 * Drives the routing engine end to end against a loopback planner: an installed routine sets the
 * URL, the answer goes through an executor routine on a worker thread, and the outcome reaches the
 * main thread as events that the tests compare as an ordered list. The fixture keeps planner,
 * observers, engine and recorder together, and its Run helper takes one request until the engine
 * is idle. Tests that need a request caught midway hold the planner or block the executor, act,
 * then release it. The last tests cover the route cache, first through the engine and then on its
 * own.
 */
#include "RoutingTestSupport.h"
#include "uECObservers.h"
#include "uECRouting.h"
#include "uECShapes.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

// A line in a group of its own for the requests that fill one: the engine styles it.
struct TLineStandIn {
    // Members are initialised in declaration order, so Group must stay above Line, whose
    // initialiser calls into it.
    TECShapes Group;
    TECShapeLine* Line = Group.Lines().AddLine();
};
TECShapeLine* LineOf(TLineStandIn& aStandIn) {
    return aStandIn.Line;
}

// A flat list of latitude, longitude pairs: four numbers make the two points (52.1, 4.25) and
// (52.375, 4.9).
const std::vector<double> cTwoPoints{52.1, 4.25, 52.375, 4.9};

// Records what the engine reports, in order, and on which thread.
struct TRecorder {
    std::vector<std::string> Events;
    std::vector<std::shared_ptr<TECThreadDataRoute>> Seen;
    bool AllOnMain = true;

    // The handlers capture this recorder by address, so it has to stay where it is while they are
    // bound. A test that assigns its own handler afterwards replaces the recording of that event
    // only and calls Note itself if it still wants the entry.
    void Bind(TECRouting& aRouting) {
        aRouting.OnApplyRoute = [this](TECRouting*, TECThreadDataRoute*) { Note("apply"); };
        aRouting.OnAddRoute = [this](TECShapeLine*, const QString&) { Note("add"); };
        aRouting.OnChangeRoute = [this](TECShapeLine*, const QString&) { Note("change"); };
        aRouting.OnErrorRoute = [this](TECRouting*, TECThreadDataRoute*) { Note("error"); };
        aRouting.OnDrawRoute = [this](TECRouting*) { Note("draw"); };
    }
    void Note(const char* aWhat) {
        Events.push_back(aWhat);
        // The flag is and-ed with its old value, so a single call from another thread keeps it
        // false for the rest of the test.
        AllOnMain = AllOnMain && QThread::currentThread() == QCoreApplication::instance()->thread();
    }
};

// What a finished request told, copied out of the routing data (which lives only as long
// as its report).
struct TOutcome {
    QString Url, RequestResult, EngineName, Params, Error;
    QStringList LatLngWayPoints;
    std::vector<TLatLng> Points;
    double Distance = 0;
    // Starts at -1 because 0 is a real expectation here: it is what a request that got no HTTP
    // answer reports.
    int ResponseCode = -1;
    bool Valid = false, FromCache = false;
    TECShapeLine* Line = nullptr;
};

class TRoutingTest : public ::testing::Test {
protected:
    TLoopbackPlanner fPlanner;
    TNativeMapObservers fObservers;
    // Takes the address of fObservers, which is therefore declared first. Members are destroyed in
    // reverse order, so the engine also goes before the observers and the planner.
    TECRouting fRouting{&fObservers};
    TRecorder fRecorder;

    void SetUp() override { fRecorder.Bind(fRouting); }

    // Runs one request to its end and returns the routing data it was reported with.
    TOutcome Run(TECShapeLine* aLine, const QString& aParams = QStringLiteral("A=1\r\nB=2")) {
        TOutcome result;
        bool done = false;
        // The callback fires for failed requests as well as for good ones, which is what lets the
        // failure tests use this helper too.
        const int id = fRouting.Request(cTwoPoints, aParams, aLine, [&](TECThreadDataRoute* aData) {
            result.Url = aData->Url;
            result.RequestResult = aData->RequestResult;
            result.LatLngWayPoints = aData->LatLngWayPoints;
            result.Points = aData->Points;
            result.Distance = aData->Distance;
            result.ResponseCode = aData->Http.ResponseCode;
            result.Valid = aData->Valid;
            result.Error = aData->Error;
            result.FromCache = aData->FromCache;
            result.Line = aData->Line;
            result.EngineName = aData->EngineName;
            result.Params = aData->Params;
            done = true;
        });
        // An id of 0 means the request was refused, and then no callback would follow.
        EXPECT_NE(id, 0);
        EXPECT_TRUE(WaitFor([&] { return done; }));
        // The callback alone does not show that the engine has finished with the request, so Busy
        // must clear too before a caller compares events or installs another engine.
        EXPECT_TRUE(WaitFor([&] { return !fRouting.Busy(); }));
        return result;
    }
};

TEST_F(TRoutingTest, RequestRoundTripThroughInstalledEngine) {
    // Atomic because the routines write it on another thread. It would also stay true if no
    // routine ran; the URL and the points checked below show that the first two did.
    std::atomic<bool> routinesOffMain{true};
    const QThread* mainThread = QCoreApplication::instance()->thread();
    // The first routine fills in the URL and headers, the second turns the answer into points and
    // a verdict, and the third can adjust the request's settings, as a cache test further down
    // does with the cache folder.
    fRouting.InstallEngine(
        QStringLiteral("Loopback"),
        [&](TECThreadDataRoute* aData) {
            routinesOffMain = routinesOffMain && QThread::currentThread() != mainThread;
            aData->Url = fPlanner.PlanUrl(*aData);
            aData->Http.setHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer abc"));
        },
        [&](TECThreadDataRoute* aData, bool& aValid) {
            routinesOffMain = routinesOffMain && QThread::currentThread() != mainThread;
            ReadPlannerAnswer(aData, aValid);
        },
        [&](TECThreadDataRoute*) {
            routinesOffMain = routinesOffMain && QThread::currentThread() != mainThread;
        });
    fRouting.SetUserAgent("QuillmereFMX/test");
    TLineStandIn standIn;
    const TOutcome data = Run(LineOf(standIn));

    EXPECT_TRUE(routinesOffMain);
    EXPECT_TRUE(fRecorder.AllOnMain);
    // A request with a line changes that line.
    EXPECT_EQ(fRecorder.Events, (std::vector<std::string>{"apply", "change", "draw"}));
    EXPECT_EQ(data.LatLngWayPoints, (QStringList{"52.100000", "4.250000", "52.375000", "4.900000"}));
    EXPECT_EQ(data.Params, QStringLiteral("A=1\r\nB=2"));
    EXPECT_EQ(data.EngineName, QStringLiteral("Loopback"));
    EXPECT_EQ(data.Line, LineOf(standIn));
    EXPECT_TRUE(data.Valid);
    EXPECT_EQ(data.ResponseCode, 200);
    ASSERT_EQ(data.Points.size(), 2u);
    EXPECT_DOUBLE_EQ(data.Points[1].Latitude, 52.375);
    EXPECT_DOUBLE_EQ(data.Points[1].Longitude, 4.9);
    EXPECT_DOUBLE_EQ(data.Distance, 12.5);
    // "\/" reads as "/" while an escaped backslash stays escaped, in one pass: "\\/" is an
    // escaped backslash and a slash.
    EXPECT_TRUE(data.RequestResult.contains(QStringLiteral("note=a/b\\\\c\\\\/d")))
        << data.RequestResult.toStdString();

    const auto requests = fPlanner.Requests();
    // Fatal on purpose, since the lines below index the first request.
    ASSERT_EQ(requests.size(), 1u);
    // The numbers are written with six decimals: 52.1 and 4.25 become 52.100000,4.250000, a comma
    // parting the pair and a semicolon the points.
    EXPECT_EQ(requests[0].Query, "points=52.100000,4.250000;52.375000,4.900000");
    const auto auth = requests[0].Headers.find("Authorization");
    ASSERT_NE(auth, requests[0].Headers.end());
    EXPECT_EQ(auth->second, "Bearer abc");
    const auto agent = requests[0].Headers.find("User-Agent");
    ASSERT_NE(agent, requests[0].Headers.end());
    EXPECT_EQ(agent->second, "QuillmereFMX/test");
}

TEST_F(TRoutingTest, RequestWithoutLineAddsRoute) {
    InstallPlanner(fRouting, fPlanner);
    const TOutcome data = Run(nullptr);
    EXPECT_EQ(fRecorder.Events, (std::vector<std::string>{"apply", "add", "draw"}));
    // The recorder's apply handler supplies no line, so the field stays null although the add
    // event came. The next test hands one over in OnApplyRoute.
    EXPECT_EQ(data.Line, nullptr);
}

// The engine gives a calculated line its own look before the add or change event, so the
// program's restyling in OnDrawRoute is what stays; a failed request leaves the line alone.
TEST_F(TRoutingTest, EngineStylesTheLineBeforeItIsReported) {
    InstallPlanner(fRouting, fPlanner);
    fRouting.LineColor = 0xFF112233;
    fRouting.LineHoverColor = 0xFF445566;
    fRouting.LineWeight = 7;
    fRouting.LinePenStyle = TPenStyle::psDash;
    TECShapes madeHere;
    // Runs before the styling and before the add event, so a line handed over here is the one that
    // gets styled and reported.
    fRouting.OnApplyRoute = [&](TECRouting*, TECThreadDataRoute* aData) {
        if (!aData->Line) // a request without a line: the result gets a new one
            aData->Line = madeHere.Lines().AddLine();
    };
    struct TLook {
        std::uint32_t Color = 0, Hover = 0;
        int Weight = 0;
        TPenStyle Pen = TPenStyle::psSolid;
    };
    auto lookOf = [](const TECShapeLine* aLine) {
        return TLook{aLine->Color(), aLine->HoverColor(), aLine->Weight(), aLine->PenStyle()};
    };
    // A copy of the look taken during the add or change event. Reading the line after the request
    // would show the colour that the draw handler sets later.
    TLook atReport;
    fRouting.OnAddRoute =
        fRouting.OnChangeRoute = [&](TECShapeLine* aLine, const QString&) { atReport = lookOf(aLine); };
    fRouting.OnDrawRoute = [&](TECRouting*) {
        for (TECShapeLine* line : {madeHere.Lines().getLine(0), madeHere.Lines().getLine(1)})
            if (line)
                line->SetColor(0xFFABCDEF); // the route's own appearance
    };

    struct TCase {
        const char* Why;
        bool GiveLine;
    };
    for (const TCase& c : {TCase{"a given line is changed", true}, TCase{"a new line is added", false}}) {
        SCOPED_TRACE(c.Why);
        // Back to defaults, so a case whose event never came cannot pass on the look of the case
        // before it.
        atReport = {};
        TECShapeLine* given = c.GiveLine ? madeHere.Lines().AddLine() : nullptr;
        const TOutcome data = Run(given);
        ASSERT_NE(data.Line, nullptr);
        EXPECT_EQ(atReport.Color, 0xFF112233u);
        EXPECT_EQ(atReport.Hover, 0xFF445566u);
        EXPECT_EQ(atReport.Weight, 7);
        EXPECT_EQ(atReport.Pen, TPenStyle::psDash);
        EXPECT_EQ(data.Line->Color(), 0xFFABCDEFu) << "the program's look after OnDrawRoute stays";
        // Has to follow the last use of data.Line, which points into this group. It also lets the
        // next case start without lines.
        madeHere.Clear();
    }

    // A planner that fails: the line keeps the look it had.
    fRouting.InstallEngine(QStringLiteral("Failing"),
                           [this](TECThreadDataRoute* aData) { aData->Url = fPlanner.StatusUrl(500); },
                           ReadPlannerAnswer, {});
    TECShapeLine* line = madeHere.Lines().AddLine();
    line->SetColor(0xFF010203);
    line->SetWeight(2);
    Run(line);
    EXPECT_EQ(line->Color(), 0xFF010203u);
    EXPECT_EQ(line->Weight(), 2);
}

TEST_F(TRoutingTest, RejectsWaypointsThatAreNoPairsOfNumbers) {
    InstallPlanner(fRouting, fPlanner);
    // Refusal is immediate: the call returns 0 and starts nothing, so Busy can be checked below
    // without waiting.
    EXPECT_EQ(fRouting.Request({}, QString(), nullptr), 0);
    // An odd count: 53.0 is a latitude with no longitude.
    EXPECT_EQ(fRouting.Request({52.0, 4.0, 53.0}, QString(), nullptr), 0);
    EXPECT_EQ(fRouting.Request({52.0, std::nan(""), 53.0, 4.0}, QString(), nullptr), 0);
    EXPECT_FALSE(fRouting.Busy());
}

// Every way a request can fail ends in one error event and no route events.
TEST_F(TRoutingTest, FailuresRaiseErrorRoute) {
    struct TCase {
        const char* Why;
        std::function<void(TECRouting&, const TLoopbackPlanner&)> Install;
        // 0 where no HTTP answer arrived, which covers a missing engine, an empty URL, a throwing
        // URL routine and a refused connection.
        int ResponseCode;
        bool HasError; // the engine itself names the failure (not only the executor)
    };
    const std::vector<TCase> cases{
        {"no engine installed after a reset", [](TECRouting& aR, const TLoopbackPlanner&) { aR.Reset(); }, 0,
         true},
        {"the URL routine leaves the URL empty",
         [](TECRouting& aR, const TLoopbackPlanner&) {
             aR.InstallEngine("Empty", [](TECThreadDataRoute*) {}, ReadPlannerAnswer, {});
         },
         0, true},
        {"the URL routine raises",
         [](TECRouting& aR, const TLoopbackPlanner&) {
             aR.InstallEngine("Raises", [](TECThreadDataRoute*) { throw std::runtime_error("bad"); },
                              ReadPlannerAnswer, {});
         },
         0, true},
        {"the planner answers 500",
         [](TECRouting& aR, const TLoopbackPlanner& aP) {
             // Capturing the reference parameter binds to the fixture's planner itself, so the
             // routine can still use it after Install has returned.
             aR.InstallEngine("Fails", [&aP](TECThreadDataRoute* aD) { aD->Url = aP.StatusUrl(500); },
                              ReadPlannerAnswer, {});
         },
         500, true},
        {"the planner is not there (connection refused)",
         [](TECRouting& aR, const TLoopbackPlanner&) {
             aR.InstallEngine(
                 "Gone", [](TECThreadDataRoute* aD) { aD->Url = QStringLiteral("http://127.0.0.1:1/plan"); },
                 ReadPlannerAnswer, {});
         },
         0, true},
        {"the executor finds the answer invalid",
         [](TECRouting& aR, const TLoopbackPlanner& aP) {
             // The executor only clears the flag, so the request fails with code 200 and no error
             // text.
             InstallPlanner(aR, aP, [](TECThreadDataRoute*, bool& aValid) { aValid = false; });
         },
         200, false},
        {"the executor raises",
         [](TECRouting& aR, const TLoopbackPlanner& aP) {
             // The flag is set to true before the throw: an exception must outweigh it, and the
             // outcome is still expected to be invalid.
             InstallPlanner(aR, aP, [](TECThreadDataRoute*, bool& aValid) {
                 aValid = true;
                 throw std::runtime_error("cannot parse");
             });
         },
         200, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        fRecorder.Events.clear();
        TECThreadDataRoute* reported = nullptr;
        // Bound anew for each case because it captures that round's own variable. It must be in
        // place before the request starts, and it calls Note since it displaces the recorder's
        // handler.
        fRouting.OnErrorRoute = [&](TECRouting* aSender, TECThreadDataRoute* aData) {
            EXPECT_EQ(aSender, &fRouting);
            reported = aData;
            fRecorder.Note("error");
        };
        c.Install(fRouting, fPlanner);
        const TOutcome data = Run(nullptr);
        EXPECT_EQ(fRecorder.Events, (std::vector<std::string>{"error"}));
        EXPECT_NE(reported, nullptr);
        EXPECT_FALSE(data.Valid);
        EXPECT_EQ(data.ResponseCode, c.ResponseCode);
        // Compares in both directions: an error text where none is expected fails as well.
        EXPECT_EQ(!data.Error.isEmpty(), c.HasError) << data.Error.toStdString();
    }
}

TEST_F(TRoutingTest, CancelledRequestsReportNothing) {
    InstallPlanner(fRouting, fPlanner);
    // With answers held back, the first request stays in its download and the second waits behind
    // it. One hit at the planner shows that this state is reached.
    fPlanner.Hold(true);
    const int running = fRouting.Request(cTwoPoints, QString(), nullptr);
    const int queued = fRouting.Request(cTwoPoints, QString(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return fPlanner.Hits() == 1; }));
    // The waiting request is cancelled first. In the other order, stopping the running one could
    // let the engine start this one, and the planner might see a second hit.
    EXPECT_TRUE(fRouting.Cancel(queued));
    // The running download stops at the cancel, though the planner has not answered.
    EXPECT_TRUE(fRouting.Cancel(running));
    // Waits while the planner is still holding, so the engine can become idle only through the
    // cancel and not through a late answer.
    EXPECT_TRUE(WaitFor([&] { return !fRouting.Busy(); }));
    fPlanner.Hold(false);
    // The request is no longer known to the engine, so a second cancel reports false.
    EXPECT_FALSE(fRouting.Cancel(running));
    EXPECT_TRUE(fRecorder.Events.empty());
    EXPECT_EQ(fPlanner.Hits(), 1);

    // The engine goes on with the next request.
    Run(nullptr);
    EXPECT_EQ(fRecorder.Events, (std::vector<std::string>{"apply", "add", "draw"}));
}

TEST_F(TRoutingTest, CancelLineDropsRequestsForThatLine) {
    TLineStandIn kept, dropped;
    // Keeps the executor blocked so that no request can finish before CancelLine is called.
    std::atomic<bool> release{false};
    InstallPlanner(fRouting, fPlanner, [&](TECThreadDataRoute* aData, bool& aValid) {
        WaitUntil(release);
        ReadPlannerAnswer(aData, aValid);
    });
    std::vector<TECShapeLine*> changed;
    fRouting.OnChangeRoute = [&](TECShapeLine* aLine, const QString&) { changed.push_back(aLine); };
    // The dropped line is requested before and after the kept one, so the cancel has to reach both
    // the request at the front and one further back, and leave the one between them alone.
    fRouting.Request(cTwoPoints, QString(), LineOf(dropped));
    fRouting.Request(cTwoPoints, QString(), LineOf(kept));
    fRouting.Request(cTwoPoints, QString(), LineOf(dropped));
    fRouting.CancelLine(LineOf(dropped));
    // Must come before the wait, because the kept request cannot leave its executor until then.
    release = true;
    ASSERT_TRUE(WaitFor([&] { return !fRouting.Busy(); }));
    EXPECT_EQ(changed, (std::vector<TECShapeLine*>{LineOf(kept)}));
}

TEST_F(TRoutingTest, ResultForDestroyedRequesterIsDropped) {
    InstallPlanner(fRouting, fPlanner);
    fPlanner.Hold(true);
    // This pointer is the only owner on the test's side. The engine may watch the object but must
    // not keep it alive, or the reset below would destroy nothing and the result would be
    // delivered.
    auto requester = std::make_shared<int>(1);
    bool doneCalled = false;
    fRouting.Request(
        cTwoPoints, QString(), nullptr, [&](TECThreadDataRoute*) { doneCalled = true; }, requester);
    ASSERT_TRUE(WaitFor([&] { return fPlanner.Hits() == 1; }));
    requester.reset(); // the route page closed while the planner was busy
    fPlanner.Hold(false);
    ASSERT_TRUE(WaitFor([&] { return !fRouting.Busy(); }));
    EXPECT_TRUE(fRecorder.Events.empty());
    EXPECT_FALSE(doneCalled);

    // A requester that is still there hears of its route.
    auto alive = std::make_shared<int>(2);
    fRouting.Request(
        cTwoPoints, QString(), nullptr, [&](TECThreadDataRoute*) { doneCalled = true; }, alive);
    ASSERT_TRUE(WaitFor([&] { return doneCalled; }));
}

// Uses no fixture because the engine has to be destroyed in the middle of the test, while the
// planner lives on.
TEST(TRoutingLifetime, EngineDestroyedDuringRequestNeitherWaitsNorReports) {
    TLoopbackPlanner planner;
    // The count is shared by all engines, so the test compares with its starting value rather than
    // with zero.
    const int threadsBefore = TECRouting::RunningThreads();
    // Declared outside the block because the executor still reads and writes them after the engine
    // is gone.
    std::atomic<bool> inExecutor{false}, release{false}, executorDone{false};
    bool reported = false;
    {
        TECRouting routing;
        InstallPlanner(routing, planner, [&](TECThreadDataRoute* aData, bool& aValid) {
            inExecutor = true;
            WaitUntil(release);
            ReadPlannerAnswer(aData, aValid);
            executorDone = true;
        });
        routing.OnAddRoute = [&](TECShapeLine*, const QString&) { reported = true; };
        routing.OnErrorRoute = [&](TECRouting*, TECThreadDataRoute*) { reported = true; };
        routing.Request(cTwoPoints, QString(), nullptr);
        ASSERT_TRUE(WaitFor([&] { return inExecutor.load(); }));
        // Leaving the block destroys the engine while its executor still runs: the main
        // thread must not wait for it (the executor would wait forever for the release).
    }
    release = true;
    // Waits for both: executorDone is set inside the executor, so the thread may still be running
    // after it. The thread must be gone before the locals it refers to are.
    ASSERT_TRUE(
        WaitFor([&] { return executorDone.load() && TECRouting::RunningThreads() == threadsBefore; }));
    // Let any stray queued call run; none may arrive.
    QCoreApplication::processEvents();
    EXPECT_FALSE(reported);
}

TEST_F(TRoutingTest, RouteCacheServesRepeatedRequests) {
    TTempDir dir;
    const QString folder = dir.File("routes");
    fRouting.SetLocalCache(folder);
    InstallPlanner(fRouting, fPlanner);

    const TOutcome first = Run(nullptr);
    EXPECT_FALSE(first.FromCache);
    const TOutcome second = Run(nullptr);
    EXPECT_TRUE(second.FromCache);
    EXPECT_EQ(fPlanner.Hits(), 1);
    EXPECT_EQ(second.RequestResult, first.RequestResult);
    // The cache keeps the reply and not the points, so equal counts show that the cached reply was
    // read into points again.
    EXPECT_EQ(second.Points.size(), first.Points.size());
    EXPECT_TRUE(QFile::exists(TECRouteCache::FileName("Loopback", first.Url, folder)));

    // Another engine name is another key.
    fRouting.InstallEngine("Other", [&](TECThreadDataRoute* aData) { aData->Url = fPlanner.PlanUrl(*aData); },
                           ReadPlannerAnswer, {});
    // The URL is the same as before and only the engine name differs, so the lookup misses and the
    // planner gets its second hit.
    EXPECT_FALSE(Run(nullptr).FromCache);
    EXPECT_EQ(fPlanner.Hits(), 2);

    // The files outlive the memory copies: a new engine (the next start) reads them.
    TECRouting next;
    next.SetLocalCache(folder);
    InstallPlanner(next, fPlanner);
    bool fromCache = false, done = false;
    // Run works on the fixture's engine only, so this request is made and awaited by hand.
    next.Request(cTwoPoints, QString(), nullptr, [&](TECThreadDataRoute* aData) {
        fromCache = aData->FromCache && aData->Valid;
        done = true;
    });
    ASSERT_TRUE(WaitFor([&] { return done; }));
    EXPECT_TRUE(fromCache);
    EXPECT_EQ(fPlanner.Hits(), 2);
}

TEST_F(TRoutingTest, RouteCacheKeepsOnlyValidDownloadsAndHonoursItsSwitches) {
    TTempDir dir;
    fRouting.SetLocalCache(dir.File("routes"));

    // An invalid answer is not kept.
    std::atomic<bool> valid{false};
    InstallPlanner(fRouting, fPlanner, [&](TECThreadDataRoute* aData, bool& aValid) {
        ReadPlannerAnswer(aData, aValid);
        aValid = aValid && valid.load();
    });
    Run(nullptr);
    valid = true;
    // Had the refused first answer been stored, this run would come from the cache and the hit
    // count would stay at 1.
    EXPECT_FALSE(Run(nullptr).FromCache);
    EXPECT_EQ(fPlanner.Hits(), 2);

    // A planner that clears the folder for its requests is neither read from nor written to.
    fRouting.InstallEngine(
        "Loopback", [&](TECThreadDataRoute* aData) { aData->Url = fPlanner.PlanUrl(*aData); },
        ReadPlannerAnswer, [](TECThreadDataRoute* aData) { aData->GeoLocalise.setLocalCache(QString()); });
    // The run before stored a valid answer under this engine name and URL, so a lookup that
    // ignored the cleared folder would find it.
    EXPECT_FALSE(Run(nullptr).FromCache);
    EXPECT_EQ(fPlanner.Hits(), 3);

    // Cache only: a request with no cached answer fails without a download.
    fRouting.InstallEngine("Loopback",
                           [&](TECThreadDataRoute* aData) {
                               // The extra parameter gives a URL that has not been stored, so the
                               // copy from the earlier run cannot answer it.
                               aData->Url = fPlanner.PlanUrl(*aData) + QStringLiteral("&other=1");
                               aData->OnlyLocal = true;
                           },
                           ReadPlannerAnswer, {});
    fRecorder.Events.clear();
    const TOutcome data = Run(nullptr);
    EXPECT_EQ(fRecorder.Events, (std::vector<std::string>{"error"}));
    EXPECT_FALSE(data.Error.isEmpty());
    EXPECT_EQ(fPlanner.Hits(), 3);
}

TEST(TRouteCache, StaysWithinItsBoundAndNeedsAFolder) {
    TTempDir dir;
    TECRouteCache cache;
    cache.SetMaxEntries(3);
    for (int i = 0; i < 10; ++i)
        cache.Store("E", QStringLiteral("http://x/%1").arg(i), dir.Path(), QByteArray::number(i));
    // Ten entries went in with a bound of three, so only three remain in memory, while each was
    // also written to the folder.
    EXPECT_EQ(cache.Count(), 3);
    QByteArray reply;
    // The oldest left memory but is still on disk.
    ASSERT_TRUE(cache.Find("E", "http://x/0", dir.Path(), reply));
    EXPECT_EQ(reply, "0");
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
    // Memory was just cleared and no folder is given, so there is nowhere left to look, although
    // the file for this URL exists on disk.
    EXPECT_FALSE(cache.Find("E", "http://x/1", QString(), reply));
    // Without a folder nothing is kept in memory either, hence the count of 0.
    cache.Store("E", "http://x/new", QString(), "new");
    EXPECT_EQ(cache.Count(), 0);
}

} // namespace
