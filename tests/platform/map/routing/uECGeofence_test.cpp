/*
 * Checks how circular geofences turn shape positions into enter and leave events. The fixture's
 * handlers append one line of text per event to a shared list; a test moves a dummy shape to a
 * distance from a common centre, or changes a fence, and then takes the lines this raised. Taking
 * empties the list, so an expectation covers only what happened since the previous one. Shapes and
 * fences keep their state within a test, so the order of its steps matters.
 */
#include "uECGeofence.h"
#include "uECProjection.h"

#include <QObject>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shapes are only told apart by address here; stand-ins give distinct ones.
struct TShapeStandIn {
    int Unused = 0;
};
// The result may only be stored and compared. No marker lies behind it, so reading a member
// through it would be undefined behaviour.
TECShapeMarker* ShapeOf(TShapeStandIn& aStandIn) {
    return reinterpret_cast<TECShapeMarker*>(&aStandIn);
}

// Fences are made at this centre and moves are measured from it, so a shape's metres north can be
// compared directly with a fence's radius.
constexpr double cLat = 52.0, cLng = 4.0;
constexpr double cRadius = 1000; // metres

// Records the events as "enter <fence name> <shape name>".
class TGeofenceTest : public ::testing::Test {
protected:
    // A plain QObject is enough for the map here; the handlers check that it arrives as the
    // sender. It is declared before the fences, so it outlives them.
    QObject fMap;
    TECGeofences fFences{&fMap};
    TShapeStandIn fShip, fBoat;
    std::vector<std::string> fEvents;

    void SetUp() override {
        fFences.OnEnterGeofence = [this](QObject* aSender, TECGeofenceCircle* aFence,
                                         TECShapeMarker* aShape) {
            EXPECT_EQ(aSender, &fMap);
            fEvents.push_back("enter " + aFence->Name.toStdString() + " " + Name(aShape));
        };
        fFences.OnLeaveGeofence = [this](QObject* aSender, TECGeofenceCircle* aFence,
                                         TECShapeMarker* aShape) {
            EXPECT_EQ(aSender, &fMap);
            fEvents.push_back("leave " + aFence->Name.toStdString() + " " + Name(aShape));
        };
    }
    // The cast is needed because fShip is const in this method; only its address is used. Any
    // shape other than the ship is reported as the boat, so a third one would be misnamed.
    std::string Name(TECShapeMarker* aShape) const {
        return aShape == ShapeOf(const_cast<TShapeStandIn&>(fShip)) ? "ship" : "boat";
    }
    // The events raised by one step, then forgotten.
    std::vector<std::string> Take() { return std::exchange(fEvents, {}); }
    // A position aMetres north of the fence centre.
    static TLatLng North(double aMetres) { return PointAtDistanceBearing(cLat, cLng, aMetres, 0); }
    // Sets a position measured from the centre, not a step from the last one: 500 followed by 400
    // leaves the shape at 400 metres.
    void Move(TShapeStandIn& aShape, double aMetresNorth) {
        const TLatLng p = North(aMetresNorth);
        fFences.ShapeMoved(ShapeOf(aShape), p.Latitude, p.Longitude);
    }
};

using TEvents = std::vector<std::string>;

TEST_F(TGeofenceTest, EnterAndLeaveAreEdgeTriggered) {
    fFences.AddCircle(cLat, cLng, cRadius, "anchor");
    const struct {
        double MetresNorth;
        TEvents Expected;
        const char* Why;
    } steps[] = {
        {5000, {}, "outside: nothing to tell"},
        {500, {"enter anchor ship"}, "crossing in"},
        {400, {}, "moving about inside raises nothing again"},
        {990, {}, "still inside, near the edge"},
        {1010, {"leave anchor ship"}, "crossing out"},
        {3000, {}, "moving about outside"},
        {0, {"enter anchor ship"}, "back in, at the centre"},
    };
    // State carries over from row to row, so the rows cannot be reordered. 990 and 1010 lie on
    // either side of the 1000 metre radius.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Why);
        Move(fShip, step.MetresNorth);
        EXPECT_EQ(Take(), step.Expected);
    }
}

TEST_F(TGeofenceTest, FenceWithoutTrackedItemWatchesShapesMovedAfterIt) {
    Move(fBoat, 0); // inside, but before the fence was made
    TECGeofenceCircle* fence = fFences.AddCircle(cLat, cLng, cRadius, "waypoint");
    EXPECT_EQ(Take(), TEvents{}) << "making a fence tests nothing";
    fence->SetRadius(2000);
    EXPECT_EQ(Take(), TEvents{}) << "the boat has not moved since the fence was made";
    Move(fBoat, 100);
    // 1500 metres is inside only because the radius was raised to 2000; the original 1000 would
    // give no event.
    Move(fShip, 1500);
    EXPECT_EQ(Take(), (TEvents{"enter waypoint boat", "enter waypoint ship"}));
    // Changing the fence tests again the shapes it watches.
    fence->SetRadius(1200);
    // At 1200 the ship at 1500 falls outside, while the boat at 100 stays in and raises nothing.
    EXPECT_EQ(Take(), TEvents{"leave waypoint ship"});
    const TLatLng far = North(20000);
    fence->SetCenter(far.Latitude, far.Longitude);
    // The ship is not reported again, as it had already left.
    EXPECT_EQ(Take(), TEvents{"leave waypoint boat"});
}

TEST_F(TGeofenceTest, FenceWithTrackedItemWatchesOnlyThatShape) {
    TECGeofenceCircle* fence = fFences.AddCircle(cLat, cLng, cRadius, "anchor");
    fence->SetTrackedItem(ShapeOf(fShip));
    Move(fBoat, 0);
    EXPECT_EQ(Take(), TEvents{});
    Move(fShip, 0);
    EXPECT_EQ(Take(), TEvents{"enter anchor ship"});
    // Re-pointed: the boat, inside already, enters; the ship is no longer watched.
    fence->SetTrackedItem(ShapeOf(fBoat));
    // Re-pointing tests the boat at once, without a new move, so its position must have been
    // remembered although no fence was watching it. The ship raises no leave when it is dropped.
    EXPECT_EQ(Take(), TEvents{"enter anchor boat"});
    Move(fShip, 5000);
    EXPECT_EQ(Take(), TEvents{});
}

TEST_F(TGeofenceTest, IdsStayStableAfterAnotherFenceIsDeleted) {
    TECGeofenceCircle* first = fFences.AddCircle(cLat, cLng, cRadius, "first");
    TECGeofenceCircle* second = fFences.AddCircle(cLat, cLng, cRadius, "second");
    TECGeofenceCircle* third = fFences.AddCircle(cLat, cLng, cRadius, "third");
    // Copied out now, so the checks after the deletion need not touch the deleted fence.
    const int firstId = first->Id(), secondId = second->Id(), thirdId = third->Id();
    EXPECT_NE(firstId, secondId);
    EXPECT_NE(secondId, thirdId);
    Move(fShip, 0);
    EXPECT_EQ(Take(), (TEvents{"enter first ship", "enter second ship", "enter third ship"}));

    EXPECT_TRUE(fFences.Delete(secondId));
    EXPECT_EQ(Take(), TEvents{}) << "deleting a fence raises no leave";
    EXPECT_EQ(fFences.ById(thirdId), third);
    EXPECT_EQ(fFences.ById(secondId), nullptr);
    EXPECT_FALSE(fFences.Delete(secondId));
    // A new fence never takes a freed id.
    const int newId = fFences.AddCircle(cLat, cLng, cRadius, "new")->Id();
    EXPECT_NE(newId, firstId);
    EXPECT_NE(newId, secondId);
    EXPECT_NE(newId, thirdId);
    EXPECT_EQ(fFences.Count(), 3);
    // Positions close up after a deletion: index 1 held the second fence and now holds the third.
    // Only the id stays with its fence.
    EXPECT_EQ(fFences.At(1), third);

    // The third fence kept its state under its id: no second enter, one leave.
    Move(fShip, 100);
    // The new fence was made around a ship already inside, so it reports the ship at this first
    // move; the two older fences already count it as in.
    EXPECT_EQ(Take(), TEvents{"enter new ship"});
    Move(fShip, 5000);
    EXPECT_EQ(Take(), (TEvents{"leave first ship", "leave third ship", "leave new ship"}));
}

TEST_F(TGeofenceTest, HandlersMayDeleteFencesAndShapesMayBeForgotten) {
    TECGeofenceCircle* first = fFences.AddCircle(cLat, cLng, cRadius, "first");
    const int secondId = fFences.AddCircle(cLat, cLng, cRadius, "second")->Id();
    // The waypoint reached: the app deletes the other fence from the handler.
    fFences.OnEnterGeofence = [&](QObject*, TECGeofenceCircle* aFence, TECShapeMarker*) {
        fEvents.push_back("enter " + aFence->Name.toStdString());
        fFences.Delete(secondId);
    };
    // The centre lies inside both fences. The first one's handler deletes the second before its
    // turn, so only one event is expected.
    Move(fShip, 0);
    EXPECT_EQ(Take(), TEvents{"enter first"});
    EXPECT_TRUE(fFences.IsInside(first->Id(), ShapeOf(fShip)));

    // A shape that went away raises nothing more, and comes back as a new one.
    fFences.ForgetShape(ShapeOf(fShip));
    EXPECT_FALSE(fFences.IsInside(first->Id(), ShapeOf(fShip)));
    // The ship last stood at the centre, inside even 10 metres. If it were still watched with its
    // state cleared, this change would raise a new enter.
    first->SetRadius(10);
    EXPECT_EQ(Take(), TEvents{});
    first->SetRadius(cRadius);
    Move(fShip, 0);
    EXPECT_EQ(Take(), TEvents{"enter first"});
}

TEST_F(TGeofenceTest, RadiusIsAGreatCircleDistanceInMetres) {
    TECGeofenceCircle* fence = fFences.AddCircle(cLat, cLng, cRadius, "edge");
    // East and west matter as well as north: at latitude 52 a degree of longitude is only about
    // 0.62 of a degree of latitude, so a distance taken in plain degrees would fail there. The
    // points lie one metre either side of the edge.
    for (const double bearing : {0.0, 90.0, 180.0, 270.0}) {
        SCOPED_TRACE(bearing);
        const TLatLng in = PointAtDistanceBearing(cLat, cLng, cRadius - 1, bearing);
        const TLatLng out = PointAtDistanceBearing(cLat, cLng, cRadius + 1, bearing);
        EXPECT_TRUE(fence->Contains(in.Latitude, in.Longitude));
        EXPECT_FALSE(fence->Contains(out.Latitude, out.Longitude));
    }
    // A negative radius is stored as 0.
    fence->SetRadius(-5);
    EXPECT_EQ(fence->Radius(), 0);
}

} // namespace
