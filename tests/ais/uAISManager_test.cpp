// The registry: merging by MMSI, lifespan ticks and deletion, distances to the own ship,
// the listeners and their order, and the name cache filling names of position-only vessels.
#include "uAISManager.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

TTarget Position(std::int32_t aMMSI, double aLat, double aLng,
                 TNavStatus aStatus = TNavStatus::nsUsingEngine) {
    TTarget r;
    r.Clear();
    r.MessageType = 1;
    r.Code = 0;
    r.mmsi = aMMSI;
    r.NavStatus = aStatus;
    r.lat = aLat;
    r.long_ = aLng;
    r.latavail = r.longavail = true;
    r.course = 90;
    r.courseavail = true;
    r.speed = 5;
    r.speedavail = true;
    return r;
}

TTarget Static(int aType, std::int32_t aMMSI, const QString& aName, const QString& aCallsign = QString()) {
    TTarget r;
    r.Clear();
    r.MessageType = aType;
    r.Code = 0;
    r.mmsi = aMMSI;
    r.SetVesselName(aName);
    r.SetCallSign(aCallsign);
    return r;
}

// Writes what it is told as "what:MMSI[:lifespan]".
class TLog : public IAISListener {
public:
    explicit TLog(QString aName = QString()) : fName(std::move(aName)) {}
    void DoBeforeTargetDelete(TObject*, TAISTarget* t) override { Add("delete", t); }
    void DoTargetAdded(TObject*, TAISTarget* t) override { Add("added", t); }
    void DoTargetUpdated(TObject*, TAISTarget* t) override { Add("updated", t); }
    void DoTargetLifespan(TObject*, TAISTarget* t) override {
        Entries << fName + QStringLiteral("lifespan:%1:%2").arg(t->MMSI()).arg(t->Lifespan());
    }
    void DoDeleteAllTargets() override {
        Entries << fName + "all";
        if (OnDeleteAll)
            OnDeleteAll();
    }
    QStringList Entries;
    std::function<void()> OnDeleteAll;

private:
    void Add(const char* aWhat, TAISTarget* t) {
        Entries << fName + QStringLiteral("%1:%2").arg(aWhat).arg(t->MMSI());
    }
    QString fName;
};

} // namespace

TEST(AISManager, FirstReportAddsLaterOnesUpdateAndRenewTheLifespan) {
    TAISManager registry;
    TLog log;
    registry.Subscribe(&log);
    EXPECT_TRUE(registry.TimerActive());
    TAISTarget* t = registry.Add(Position(244123456, 52.5, 4.5));
    EXPECT_EQ(t->Lifespan(), 10);
    EXPECT_EQ(registry.Targets().TargetsSinceStartOfSession(), 1);
    ASSERT_NE(registry.Cache().ItemByMMSI(244123456), nullptr);
    EXPECT_EQ(std::floor(registry.Cache().ItemByMMSI(244123456)->fDateLastSeen), std::floor(NowUTC()));
    registry.DoAdjustLifespan();
    EXPECT_EQ(t->Lifespan(), 9);
    EXPECT_EQ(registry.Add(Position(244123456, 52.6, 4.5)), t);
    EXPECT_EQ(t->Lifespan(), 10);
    EXPECT_DOUBLE_EQ(t->Latitude(), 52.6);
    EXPECT_EQ(log.Entries, QStringList({"added:244123456", "lifespan:244123456:9", "updated:244123456"}));
    registry.UnSubscribeAll();
}

TEST(AISManager, ATargetNoLongerHeardIsDeletedAtTheEleventhTick) {
    TAISManager registry;
    TLog log;
    registry.Subscribe(&log);
    registry.Subscribe(&log); // the same listener twice stays one entry
    EXPECT_EQ(registry.ListenerCount(), 1);
    registry.Add(Position(244000001, 52.5, 4.5));
    registry.Add(Position(244000002, 52.6, 4.6));
    for (int tick = 1; tick <= 5; ++tick)
        registry.DoAdjustLifespan();
    registry.Add(Position(244000002, 52.6, 4.7)); // the second one is heard again
    log.Entries.clear();
    for (int tick = 6; tick <= 10; ++tick)
        registry.DoAdjustLifespan();
    EXPECT_EQ(registry.Targets().ByMMSI(244000001)->Lifespan(), 0);
    log.Entries.clear();
    // Tick 11: the first is deleted and the tick goes on with the second at the same index.
    registry.DoAdjustLifespan();
    EXPECT_EQ(log.Entries, QStringList({"delete:244000001", "lifespan:244000002:4"}));
    EXPECT_EQ(registry.Targets().Count(), 1);
    EXPECT_EQ(registry.Targets().ByMMSI(244000001), nullptr);
    EXPECT_NE(registry.Targets().ByMMSI(244000002), nullptr);
    EXPECT_TRUE(registry.TimerActive());
    registry.UnSubscribeAll();
}

TEST(AISManager, StaticReportsKeepTheStatusAndNamesComeFromTheCache) {
    TAISManager registry;
    TAISTarget* t = registry.Add(Position(244123456, 52.5, 4.5, TNavStatus::nsAtAnchor));
    for (int type : {5, 24}) {
        SCOPED_TRACE(type);
        registry.Add(Static(type, 244123456, "RIJNVAART 7"));
        EXPECT_EQ(t->NavStatus(), TNavStatus::nsAtAnchor);
        EXPECT_EQ(t->VesselName(), "RIJNVAART 7");
    }
    // A static report with an empty name does not erase the known one; part B sets only
    // the call sign.
    registry.Add(Static(24, 244123456, "", "PD1234"));
    EXPECT_EQ(t->VesselName(), "RIJNVAART 7");
    EXPECT_EQ(t->Callsign(), "PD1234");
    // A position report sets status and time again.
    TTarget p = Position(244123456, 52.5, 4.5, TNavStatus::nsMoored);
    p.DateTimeUTC = 45000.25;
    registry.Add(p);
    EXPECT_EQ(t->NavStatus(), TNavStatus::nsMoored);
    EXPECT_EQ(t->DateTimeUTC(), 45000.25);

    // A vessel of an earlier run heard only through position reports gets its name.
    registry.Clear();
    TAISTarget* again = registry.Add(Position(244123456, 52.4, 4.4));
    EXPECT_EQ(again->VesselName(), "RIJNVAART 7");
    EXPECT_EQ(again->Callsign(), "PD1234");
    EXPECT_EQ(again->DisplayName(), "RIJNVAART 7");
    EXPECT_EQ(registry.Add(Position(211000001, 52.4, 4.4))->DisplayName(), "211000001");
    // A sender with MMSI 0 (a badly set up transponder) stays one target.
    registry.Add(Position(0, 52.4, 4.4));
    registry.Add(Position(0, 52.41, 4.4));
    EXPECT_EQ(registry.Targets().Count(), 3);
    EXPECT_DOUBLE_EQ(registry.Targets().ByMMSI(0)->Latitude(), 52.41);
}

TEST(AISManager, TargetsWithoutAPositionAreNeitherPlacedNorMeasured) {
    TAISManager registry;
    registry.SetShipPosition(52.5, 4.5);
    // A base station without a position, and a report whose position is "not available".
    TAISTarget* base = registry.Add(Static(4, 2442000, ""));
    TTarget blind = Position(244000003, 91, 181);
    blind.latavail = blind.longavail = false;
    TAISTarget* t = registry.Add(blind);
    // Half a position is no position either.
    TTarget half = Position(244000004, 52.5, 181);
    half.longavail = false;
    TAISTarget* h = registry.Add(half);
    for (TAISTarget* x : {base, t, h}) {
        SCOPED_TRACE(x->MMSI());
        EXPECT_FALSE(x->HasPosition());
        EXPECT_TRUE(x->IsEmpty());
        EXPECT_EQ(x->DistanceToShip(), 0);
    }
    EXPECT_TRUE(t->Available().fCoG); // the rest of the report is taken
    registry.SetShipPosition(52.6, 4.6);
    EXPECT_EQ(t->DistanceToShip(), 0);
    // Once a position arrives the target is placed and measured.
    registry.Add(Position(244000003, 52.5, 4.6));
    EXPECT_TRUE(t->HasPosition());
    EXPECT_NEAR(t->DistanceToShip(), 6.0, 1e-9);
}

TEST(AISManager, ShipPositionUpdatesDistancesOfMovedTargets) {
    TAISManager registry;
    TLog log;
    registry.Subscribe(&log);
    TAISTarget* t = registry.Add(Position(244000001, 52.5, 4.5));
    EXPECT_EQ(t->DistanceToShip(), 0); // no own-ship position yet
    registry.SetShipPosition(0, 0);
    EXPECT_EQ(t->DistanceToShip(), 0);
    log.Entries.clear();
    registry.SetShipPosition(52.6, 4.5);
    EXPECT_NEAR(t->DistanceToShip(), 6.0, 1e-9);
    registry.SetShipPosition(52.6, 4.5 + 1e-15); // equal within the tolerance: nothing
    registry.Add(Position(244000001, 52.7, 4.5));
    EXPECT_NEAR(t->DistanceToShip(), 6.0, 1e-9);
    EXPECT_EQ(log.Entries, QStringList({"updated:244000001", "updated:244000001"}));
    registry.UnSubscribeAll();
}

TEST(AISManager, HistoryHoldsTheLastTwentyReports) {
    TAISManager registry;
    TAISTarget* t = nullptr;
    for (int i = 0; i < 21; ++i)
        t = registry.Add(Position(244000001, 50 + i * 0.01, 4.5));
    ASSERT_EQ(t->History().Count(), 20);
    EXPECT_DOUBLE_EQ(t->History().Items(0).fLatitude, 50.01); // the first report was dropped
    EXPECT_DOUBLE_EQ(t->History().Items(19).fLatitude, 50.2);
    EXPECT_THROW(t->History().Items(20), std::out_of_range);
}

TEST(AISManager, ClearAndListenersThatLeaveDuringTheirCall) {
    TAISManager registry;
    TLog first("a:"), second("b:");
    registry.Subscribe(&first);
    registry.Subscribe(&second);
    first.OnDeleteAll = [&] { registry.UnSubscribe(&first); };
    registry.Add(Position(244000001, 52.5, 4.5));
    registry.SetShipPosition(52.6, 4.5);
    registry.Clear();
    EXPECT_EQ(first.Entries, QStringList({"a:added:244000001", "a:updated:244000001", "a:all"}));
    EXPECT_EQ(second.Entries, QStringList({"b:added:244000001", "b:updated:244000001", "b:all"}));
    EXPECT_EQ(registry.Targets().Count(), 0);
    EXPECT_TRUE(registry.ShipPosition().IsZero());
    EXPECT_EQ(registry.ListenerCount(), 1);

    // A shared listener stays alive while subscribed, also when it leaves inside its call.
    auto shared = std::make_shared<TLog>("s:");
    std::weak_ptr<TLog> weak = shared;
    registry.Subscribe(std::static_pointer_cast<IAISListener>(shared));
    shared->OnDeleteAll = [&] { registry.UnSubscribe(weak.lock().get()); };
    shared.reset();
    EXPECT_FALSE(weak.expired());
    registry.Clear();
    EXPECT_TRUE(weak.expired());
    registry.UnSubscribeAll();
}

TEST(AISManager, EventsRunAfterTheListenersAndLifespanIntervalRestartsTheTimer) {
    TAISManager registry;
    QStringList order;
    TLog log;
    registry.Subscribe(&log);
    registry.OnTargetAdded = [&](TObject* s, TAISTarget*) {
        EXPECT_EQ(s, &registry);
        order << "event:" + log.Entries.last();
    };
    registry.Add(Position(244000001, 52.5, 4.5));
    EXPECT_EQ(order, QStringList({"event:added:244000001"}));
    registry.SetLifespanInterval(5);
    EXPECT_EQ(registry.LifespanInterval(), 5);
    EXPECT_TRUE(registry.TimerActive());
    registry.SetMaxLifeSpan(3);
    registry.Add(Position(244000001, 52.5, 4.5));
    EXPECT_EQ(registry.Targets()[0]->Lifespan(), 3);
    registry.UnSubscribeAll();
}

TEST(AISTargets, FoundByMMSIWhateverChangesIt) {
    TAISTargets list;
    auto a = std::make_unique<TAISTarget>();
    a->SetMMSI(244000001);
    auto b = std::make_unique<TAISTarget>();
    b->SetMMSI(244000001); // a second one with the same MMSI waits behind the first
    TAISTarget* ra = a.get();
    TAISTarget* rb = b.get();
    EXPECT_EQ(list.AddTarget(std::move(a)), 0);
    EXPECT_EQ(list.AddTarget(std::move(b)), 1);
    EXPECT_EQ(list.AddTarget(nullptr), -1);
    EXPECT_EQ(list.ByMMSI(244000001), ra);
    ra->SetMMSI(244000009);
    EXPECT_EQ(list.ByMMSI(244000009), ra);
    EXPECT_EQ(list.ByMMSI(244000001), rb);
    list.Delete(1);
    EXPECT_EQ(list.ByMMSI(244000001), nullptr);
    EXPECT_EQ(list.TargetsSinceStartOfSession(), 2);
    EXPECT_TRUE(ra->IsValidMMSI());
    ra->SetMMSI(99999999);
    EXPECT_FALSE(ra->IsValidMMSI());
}

TEST(AISTarget, ClearAssignAndCopyKeepWhatTheyShould) {
    TAISManager registry;
    TTarget r = Position(244000001, 52.5, 4.5);
    r.heading = 93;
    r.headingavail = true;
    r.rotavail = true;
    r.RoT = 4.5;
    TAISTarget* t = registry.Add(r);
    t->SetSelected(true);
    EXPECT_DOUBLE_EQ(t->Angle(), 93);
    TAISTarget copy;
    copy.Assign(t);
    EXPECT_EQ(copy.MMSI(), 244000001);
    EXPECT_DOUBLE_EQ(copy.Latitude(), 52.5);
    EXPECT_FALSE(copy.Selected());
    EXPECT_EQ(copy.History().Count(), 0);
    TAISTarget other;
    other.CopyFrom(*t);
    EXPECT_TRUE(other.Selected());
    EXPECT_EQ(other.Latitude(), 0); // the position is not copied
    EXPECT_EQ(other.RoT(), 4.5);
    int changes = 0;
    t->OnHasChanged = [&](TObject*) { ++changes; };
    t->Clear();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(t->MMSI(), -1);
    EXPECT_EQ(t->Lifespan(), 10); // lifespan and rate of turn stay
    EXPECT_EQ(t->RoT(), 4.5);
    EXPECT_FALSE(t->HasPosition());
    EXPECT_EQ(t->History().Count(), 0);
    EXPECT_DOUBLE_EQ(t->Angle(), 0);
    EXPECT_EQ(ToString(TNavStatus::nSWIG), "WIG");
    EXPECT_TRUE(cNavStatusDangerous.Contains(TNavStatus::nsAground));
    EXPECT_FALSE(cNavStatusActive.Contains(TNavStatus::nsHSC));
}
