/*
 * Checks the Dutch texts and the passability verdicts for advised routes, and the wording of the
 * ship-fit assessment of a single lock or bridge. Most tests walk a table of cases and compare the
 * result with the expected value, so a new rule is usually a new row. The route verdict and the
 * tile order share one table: its rows are built into routes by a helper and are also picked by
 * position as sample routes. The assessment tests build their reasons with a second small helper.
 * No state passes from one test to another.
 */
#include "uAdvisedRoutesTexts.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The rows fill this struct by position, and nine neighbouring fields are plain ints. Moving a
// field would therefore still compile while shifting the meaning of the rows. The counts come in
// three groups of fixed bridge, movable bridge and lock: how many there are, how many are not
// passable (NP) and how many are incompletely assessed (IC).
struct TSummaryCase {
    const char* Name;
    int Fixed, Movable, Locks, FixedNP, MovableNP, LockNP, FixedIC, MovableIC, LockIC;
    bool Evaluated;
    TPointsOnRouteSummaryState State;
    TRoutePassabilityState Expected;
};

std::unique_ptr<TAdvisedRoute> RouteWith(const TSummaryCase& c) {
    auto r = std::make_unique<TAdvisedRoute>();
    TPointsOnRouteSummary& s = r->PointsOnRouteSummary;
    s.State = c.State;
    s.FixedBridgeCount = c.Fixed;
    s.MovableBridgeCount = c.Movable;
    s.LockCount = c.Locks;
    // The total is derived, so a row cannot contradict itself: 2 fixed, 1 movable and 1 lock give
    // 4. The NP and IC counts are left out because they describe objects that are already counted.
    s.TotalCount = c.Fixed + c.Movable + c.Locks;
    s.FixedBridgeNotPassableCount = c.FixedNP;
    s.MovableBridgeNotPassableCount = c.MovableNP;
    s.LockNotPassableCount = c.LockNP;
    s.FixedBridgeIncompleteAssessmentCount = c.FixedIC;
    s.MovableBridgeIncompleteAssessmentCount = c.MovableIC;
    s.LockIncompleteAssessmentCount = c.LockIC;
    s.PassabilityEvaluated = c.Evaluated;
    return r;
}

constexpr auto Ready = TPointsOnRouteSummaryState::porsReady;
constexpr auto Passable = TRoutePassabilityState::rpsPassable;
constexpr auto Incomplete = TRoutePassabilityState::rpsIncomplete;
constexpr auto NotPassable = TRoutePassabilityState::rpsNotPassable;

// The tile order test picks rows 1, 3 and 4 by position, so add new rows at the end or adjust
// those indexes. In the row where not passable wins, the route has 2 movable bridges and 1 lock;
// the lock is not passable and one bridge is incomplete, and the lock decides. The pending and
// failed rows have no counts at all, yet give Incomplete, while the same zeros in the Ready state
// give Passable.
const TSummaryCase cPassability[] = {
    {"nothing on the way", 0, 0, 0, 0, 0, 0, 0, 0, 0, false, Ready, Passable},
    {"evaluated and all fit", 2, 1, 1, 0, 0, 0, 0, 0, 0, true, Ready, Passable},
    {"bridges but ship not taken into account", 2, 0, 0, 0, 0, 0, 0, 0, 0, false, Ready, Incomplete},
    {"a lock not fully assessed", 0, 0, 2, 0, 0, 0, 0, 0, 1, true, Ready, Incomplete},
    {"a fixed bridge too low", 3, 0, 0, 1, 0, 0, 0, 0, 0, true, Ready, NotPassable},
    {"not passable wins over incomplete", 0, 2, 1, 0, 0, 1, 0, 1, 0, true, Ready, NotPassable},
    {"summary still pending", 0, 0, 0, 0, 0, 0, 0, 0, 0, true, TPointsOnRouteSummaryState::porsPending,
     Incomplete},
    {"summary failed", 0, 0, 0, 0, 0, 0, 0, 0, 0, true, TPointsOnRouteSummaryState::porsFailed, Incomplete},
};

} // namespace

TEST(AdvisedRoutesTexts, PassabilityOfASummary) {
    for (const TSummaryCase& c : cPassability) {
        SCOPED_TRACE(c.Name);
        auto route = RouteWith(c);
        EXPECT_EQ(RoutePassabilityState(route.get()), c.Expected);
    }
    // Without a route there is nothing to judge, which must read as unknown and not as passable.
    EXPECT_EQ(RoutePassabilityState(nullptr), Incomplete);
}

// The result lists positions in the route list, in the order of the tiles. States {2, 1, 0} give
// {2, 1, 0}: the passable route 2 comes first, then the incomplete route 1, then route 0. Putting
// passable routes first and leaving the rest in list order would give {2, 0, 1}. Equal states keep
// their list order, as {0, 2, 0} giving {0, 2, 1} shows.
TEST(AdvisedRoutesTexts, TilesAreOrderedPassableFirstInListOrder) {
    struct TOrderCase {
        const char* Name;
        std::vector<int> States; // 0 passable, 1 incomplete, 2 not passable
        std::vector<int> Expected;
    };
    // The position in this array is the state number used in States, so the three rows must stay
    // in the order passable, incomplete, not passable.
    const TSummaryCase kinds[3] = {cPassability[1], cPassability[3], cPassability[4]};
    const TOrderCase cases[] = {
        {"passable last moves first", {2, 1, 0}, {2, 1, 0}},
        {"letters swapped for two", {1, 0}, {1, 0}},
        {"two passable keep their order", {0, 2, 0}, {0, 2, 1}},
        {"none passable", {2, 2, 2}, {0, 1, 2}},
    };
    for (const TOrderCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TAdvisedRoutes routes;
        for (int s : c.States)
            routes.Add(RouteWith(kinds[s]));
        EXPECT_EQ(ArrangeByPassability(routes), c.Expected);
    }
}

TEST(AdvisedRoutesTexts, CountsWithTheirVerdict) {
    const QString s = QStringLiteral("vaste brug"), p = QStringLiteral("vaste bruggen");
    struct TRow {
        int N, NP, IC;
        const char* Expected;
    };
    // NP and IC may overlap: in {3, 3, 1} they add up to 4 for 3 objects, since one object can be
    // both not passable and incompletely assessed. A count equal to N gets its own wording instead
    // of "waarvan 3", and a single object is described without any count of its parts.
    const TRow rows[] = {
        {0, 0, 0, ""},
        {1, 1, 1, "1 vaste brug op de route, niet passeerbaar en niet volledig beoordeeld"},
        {1, 1, 0, "1 vaste brug op de route, niet passeerbaar"},
        {1, 0, 1, "1 vaste brug op de route, niet volledig beoordeeld"},
        {1, 0, 0, "1 vaste brug op de route, passeerbaar"},
        {3, 0, 0, "3 vaste bruggen op de route, allemaal passeerbaar"},
        {3, 3, 1, "3 vaste bruggen op de route, geen daarvan passeerbaar; 1 niet volledig beoordeeld"},
        {3, 3, 0, "3 vaste bruggen op de route, geen daarvan passeerbaar"},
        {3, 1, 2, "3 vaste bruggen op de route, waarvan 1 niet passeerbaar en 2 niet volledig beoordeeld"},
        {3, 2, 0, "3 vaste bruggen op de route, waarvan 2 niet passeerbaar"},
        {3, 0, 3, "3 vaste bruggen op de route, geen daarvan volledig beoordeeld"},
        {3, 0, 1, "3 vaste bruggen op de route, waarvan 1 niet volledig beoordeeld"},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Expected);
        EXPECT_EQ(FormatPassabilitySummary(r.N, r.NP, r.IC, s, p), QString::fromUtf8(r.Expected));
    }
    EXPECT_EQ(FormatRouteObjectCount(2, QStringLiteral("sluis"), QStringLiteral("sluizen")),
              QStringLiteral("2 sluizen op de route"));
}

TEST(AdvisedRoutesTexts, LineHintsGiveLengthAndTravelTime) {
    struct THint {
        int Index;
        double Meters;
        TUnitDistance Unit;
        double Knots;
        const char* Expected;
    };
    // The time is the distance in nautical miles divided by the knots, also when the text shows
    // kilometres: 12345 m is 6.67 NM, which at 5 knots takes 1.33 hours, or 1 uur 20 min. A speed
    // of 0 drops the time instead of dividing by it. The distance 2.25 pins the rounding of a tie:
    // it goes up to 2.3.
    const THint hints[] = {
        {0, 4 * 1852.0, TUnitDistance::duMile, 5, "Route A, 4.0 NM (ca. 48 min)"},
        {1, 8 * 1852.0, TUnitDistance::duMile, 5, "Route B, 8.0 NM (ca. 1 uur 36 min)"},
        {2, 60 * 1852.0, TUnitDistance::duMile, 5, "Route C, 60.0 NM (ca. 12 uur)"},
        {0, 12345, TUnitDistance::duKM, 5, "Route A, 12.3 KM (ca. 1 uur 20 min)"},
        {1, 12345, TUnitDistance::duKM, 0, "Route B, 12.3 KM"},
        {2, 1852 * 2.25, TUnitDistance::duMile, 0, "Route C, 2.3 NM"},
        // Just under an hour reads as a whole hour, never "60 min".
        {0, 1852 * 4.998, TUnitDistance::duMile, 5, "Route A, 5.0 NM (ca. 1 uur 0 min)"},
    };
    for (const THint& h : hints) {
        SCOPED_TRACE(h.Expected);
        EXPECT_EQ(AdvisedRouteHint(h.Index, h.Meters, h.Unit, h.Knots), QString::fromUtf8(h.Expected));
    }
}

TEST(AdvisedRoutesTexts, TileLineGivesDistanceAndDuration) {
    TAdvisedRoute route;
    route.DistanceMeter = 8 * 1852.0;
    const QString withTime =
        FormatRouteDistanceDuration(route, TUnitDistance::duMile, TLanguage::lngDutch, 5);
    // Just the end of the line is compared, which leaves the wording of the distance free. The
    // time is 8 NM at 5 knots, 1.6 hours.
    EXPECT_TRUE(withTime.endsWith(QStringLiteral(" (ca. 1 uur 36 min)"))) << withTime.toStdString();
    EXPECT_FALSE(
        FormatRouteDistanceDuration(route, TUnitDistance::duMile, TLanguage::lngDutch, 0).contains('('));
}

namespace {

using K = TShipFitReasonKind;
using C = TShipFitConstraint;
using X = TShipFitContext;

TShipFitReason Reason(K aKind, C aConstraint, X aContext) {
    TShipFitReason r;
    r.Kind = aKind;
    r.Constraint = aConstraint;
    r.Context = aContext;
    return r;
}

} // namespace

TEST(AdvisedRoutesTexts, AssessmentReasonsNameThePlaceAndWhatFallsShort) {
    struct TCase {
        const char* Why;
        std::vector<TShipFitReason> Reasons;
        const char* Expected;
    };
    // Reasons of the same kind at the same place merge into one clause, with dimensions and places
    // in a fixed order whatever the input order. Height is called "doorvaarthoogte" at a bridge
    // but "hoogte" in a lock chamber or at an unknown place. A missing value with a constraint
    // means that the ship's own dimension is not filled in; with sfcNone it is the place that
    // lacks its measurements.
    const TCase cases[] = {
        {"width and height at a fixed bridge: one clause, the height as clearance",
         {Reason(K::sfrLimitExceeded, C::sfcHeight, X::sfctxFixedBridge),
          Reason(K::sfrLimitExceeded, C::sfcWidth, X::sfctxFixedBridge)},
         "Vaste brug: onvoldoende breedte en doorvaarthoogte voor het schip"},
        {"three limits of a lock chamber in the order length, width, depth; height is plain there",
         {Reason(K::sfrLimitExceeded, C::sfcDepth, X::sfctxLockChamber),
          Reason(K::sfrLimitExceeded, C::sfcLength, X::sfctxLockChamber),
          Reason(K::sfrLimitExceeded, C::sfcWidth, X::sfctxLockChamber)},
         "Sluiskolk: onvoldoende lengte, breedte en diepte voor het schip"},
        {"height at a lock chamber and at an unknown place",
         {Reason(K::sfrLimitExceeded, C::sfcHeight, X::sfctxUnknown),
          Reason(K::sfrLimitExceeded, C::sfcHeight, X::sfctxLockChamber)},
         "Object: onvoldoende hoogte voor het schip; Sluiskolk: onvoldoende hoogte voor het schip"},
        {"the ship's own dimensions not filled in, after the limits of the same place",
         {Reason(K::sfrDataMissing, C::sfcHeight, X::sfctxMovableBridgeClosed),
          Reason(K::sfrDataMissing, C::sfcDepth, X::sfctxMovableBridgeClosed),
          Reason(K::sfrLimitExceeded, C::sfcHeight, X::sfctxMovableBridgeClosed)},
         "Gesloten brug: onvoldoende doorvaarthoogte voor het schip; Gesloten brug: scheepsdiepgang en "
         "scheepshoogte niet ingevuld"},
        {"places in their own order, whatever the reasons' order",
         {Reason(K::sfrLimitExceeded, C::sfcWidth, X::sfctxLockBridgeOpened),
          Reason(K::sfrLimitExceeded, C::sfcWidth, X::sfctxMovableBridgeOpened),
          Reason(K::sfrDataMissing, C::sfcLength, X::sfctxLockBridgeClosed)},
         "Geopende brug: onvoldoende breedte voor het schip; Gesloten brug bij de sluis: scheepslengte niet "
         "ingevuld; Geopende brug bij de sluis: onvoldoende breedte voor het schip"},
        {"a bridge that must open, at a lock and elsewhere, after the limits",
         {Reason(K::sfrBridgeMustOpen, C::sfcHeight, X::sfctxLockBridgeClosed),
          Reason(K::sfrBridgeMustOpen, C::sfcHeight, X::sfctxMovableBridgeClosed),
          Reason(K::sfrLimitExceeded, C::sfcLength, X::sfctxLockChamber)},
         "Sluiskolk: onvoldoende lengte voor het schip; De brug bij de sluis moet open om het schip te laten "
         "passeren; De brug moet open om het schip te laten passeren"},
        {"a place without its limits: named on its own, never as an empty list of dimensions",
         {Reason(K::sfrDataMissing, C::sfcNone, X::sfctxFixedBridge)},
         "Vaste brug: onvoldoende maatgegevens voor een volledige beoordeling"},
        {"no reasons", {}, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TShipFitAssessment a;
        a.Evaluated = true;
        // Fit keeps its default here, so the expected text rests on the reasons.
        a.Reasons = c.Reasons;
        EXPECT_EQ(FormatAssessmentReasons(a).toStdString(), c.Expected);
    }
}

TEST(AdvisedRoutesTexts, ALockOrBridgeNeedsAttentionWhenTheShipDoesNotFitOrDataIsMissing) {
    struct TCase {
        const char* Why;
        bool Evaluated;
        TShipFits Fit;
        std::vector<TShipFitReason> Reasons;
        bool Expected;
    };
    // The first two rows carry no reasons, so the fit alone must raise attention. A bridge that
    // has to open does carry a reason but is no cause for attention. The last row has the same fit
    // as the first and differs in Evaluated, which shows that a fit that was not evaluated is
    // ignored.
    const TCase cases[] = {
        {"does not fit", true, TShipFits::sfNo, {}, true},
        {"does not fit even opened", true, TShipFits::sfNoWithOpenBridge, {}, true},
        {"fits", true, TShipFits::sfYes, {}, false},
        {"fits once the bridge opens",
         true,
         TShipFits::sfYesWithOpenBridge,
         {Reason(K::sfrBridgeMustOpen, C::sfcHeight, X::sfctxMovableBridgeClosed)},
         false},
        {"a value missing",
         true,
         TShipFits::sfDataMissing,
         {Reason(K::sfrDataMissing, C::sfcNone, X::sfctxFixedBridge)},
         true},
        {"not evaluated", false, TShipFits::sfNo, {}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TShipFitAssessment a;
        a.Evaluated = c.Evaluated;
        a.Fit = c.Fit;
        a.Reasons = c.Reasons;
        EXPECT_EQ(AssessmentNeedsAttention(a), c.Expected);
    }
}
