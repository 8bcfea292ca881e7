/*
 * Turns summaries, ship-fit assessments, distances and speeds into a passability verdict, a
 * display order and readable sentences. ArrangeByPassability groups by the verdict of
 * RoutePassabilityState, and FormatPassabilitySummary extends the sentence made by
 * FormatRouteObjectCount. The distance and hint texts drop their travel-time part when
 * AdvisedRouteTravelTime returns an empty string. Dutch templates go through L before their values
 * are filled in, so the lexicon sees the placeholders and not the numbers.
 */
#include "uAdvisedRoutesTexts.h"

#include "uDM_Language.h"
#include "uFormat.h"
#include "uSharedUtils.h"
#include "uTravelTimeText.h"

#include <QStringList>

#include <algorithm>

namespace {

QString L(const char* aDutch) {
    return InlineText(QString::fromUtf8(aDutch));
}

} // namespace

TRoutePassabilityState RoutePassabilityState(const TAdvisedRoute* aRoute) {
    if (!aRoute || aRoute->PointsOnRouteSummary.State != TPointsOnRouteSummaryState::porsReady)
        return TRoutePassabilityState::rpsIncomplete;
    const TPointsOnRouteSummary& s = aRoute->PointsOnRouteSummary;
    // Tested before PassabilityEvaluated, so one known obstacle decides the verdict even when the
    // assessment of the other objects is incomplete.
    if (s.FixedBridgeNotPassableCount > 0 || s.MovableBridgeNotPassableCount > 0 ||
        s.LockNotPassableCount > 0)
        return TRoutePassabilityState::rpsNotPassable;
    // With no bridge or lock there is nothing to assess, so the route is passable whether or not
    // PassabilityEvaluated is set; notices do not count here.
    if (s.FixedBridgeCount + s.MovableBridgeCount + s.LockCount < 1)
        return TRoutePassabilityState::rpsPassable;
    if (s.PassabilityEvaluated && s.FixedBridgeIncompleteAssessmentCount < 1 &&
        s.MovableBridgeIncompleteAssessmentCount < 1 && s.LockIncompleteAssessmentCount < 1)
        return TRoutePassabilityState::rpsPassable;
    return TRoutePassabilityState::rpsIncomplete;
}

std::vector<int> ArrangeByPassability(const TAdvisedRoutes& aRoutes) {
    std::vector<int> order;
    // One pass over the list per verdict keeps the list order within each group. Verdicts
    // incomplete, passable, not passable, passable give the order 1, 3, 0, 2. Each index appears
    // exactly once, because a route has one of these three verdicts.
    for (TRoutePassabilityState state :
         {TRoutePassabilityState::rpsPassable, TRoutePassabilityState::rpsIncomplete,
          TRoutePassabilityState::rpsNotPassable})
        for (int i = 0; i < aRoutes.Count(); ++i)
            if (RoutePassabilityState(aRoutes.Items(i)) == state)
                order.push_back(i);
    return order;
}

QString FormatRouteObjectCount(int aCount, const QString& aSingular, const QString& aPlural) {
    if (aCount <= 0)
        return QString();
    return Format(L("%d %s op de route"), {aCount, aCount == 1 ? aSingular : aPlural});
}

QString FormatPassabilitySummary(int aCount, int aNotPassable, int aIncomplete, const QString& aSingular,
                                 const QString& aPlural) {
    const QString base = FormatRouteObjectCount(aCount, aSingular, aPlural);
    // Empty for a count of zero or less, so the branches below can rely on at least one object.
    if (base.isEmpty())
        return base;
    const int n = aCount, np = aNotPassable, ic = aIncomplete;
    // A single object gets its own wording, because phrases such as "waarvan 1" only make sense
    // for a group.
    if (n == 1) {
        if (np > 0 && ic > 0)
            return Format(L("%s, niet passeerbaar en niet volledig beoordeeld"), {base});
        if (np > 0)
            return Format(L("%s, niet passeerbaar"), {base});
        if (ic > 0)
            return Format(L("%s, niet volledig beoordeeld"), {base});
        return Format(L("%s, passeerbaar"), {base});
    }
    if (np <= 0 && ic <= 0)
        return Format(L("%s, allemaal passeerbaar"), {base});
    // From here on at least one of the two counts is positive. The order of the tests matters:
    // "none passable" must come before "some not passable", since np > 0 holds for both. With n =
    // 3, np = 3 and ic = 1 the text says none can be passed and 1 is not fully assessed; with n =
    // 5, np = 2 and ic = 1 it names both numbers.
    if (np >= n)
        return ic > 0 ? Format(L("%s, geen daarvan passeerbaar; %d niet volledig beoordeeld"), {base, ic})
                      : Format(L("%s, geen daarvan passeerbaar"), {base});
    if (np > 0)
        return ic > 0 ? Format(L("%s, waarvan %d niet passeerbaar en %d niet volledig beoordeeld"),
                               {base, np, ic})
                      : Format(L("%s, waarvan %d niet passeerbaar"), {base, np});
    // Reached only with np at zero or below and ic above zero, so just the incomplete assessments
    // are left to tell.
    if (ic >= n)
        return Format(L("%s, geen daarvan volledig beoordeeld"), {base});
    return Format(L("%s, waarvan %d niet volledig beoordeeld"), {base, ic});
}

bool AssessmentNeedsAttention(const TShipFitAssessment& aAssessment) {
    // Returns before the reasons are looked at, so a missing-data reason in an assessment that was
    // not evaluated does not ask for attention.
    if (!aAssessment.Evaluated)
        return false;
    if (aAssessment.Fit == TShipFits::sfNo || aAssessment.Fit == TShipFits::sfNoWithOpenBridge)
        return true;
    // A fit other than the two refusals can still need attention, when one of its reasons reports
    // missing data.
    return std::any_of(aAssessment.Reasons.begin(), aAssessment.Reasons.end(),
                       [](const TShipFitReason& r) { return r.Kind == TShipFitReasonKind::sfrDataMissing; });
}

namespace {

// Sizes the tables in FormatAssessmentReasons and bounds their loops. It relies on
// sfctxLockBridgeOpened having the highest value in the enum; a context added after it would be
// skipped there.
constexpr int cContextCount = static_cast<int>(TShipFitContext::sfctxLockBridgeOpened) + 1;
// Length, width, depth and height, in the order they are named.
constexpr TShipFitConstraint cNamedConstraints[] = {
    TShipFitConstraint::sfcLength, TShipFitConstraint::sfcWidth, TShipFitConstraint::sfcDepth,
    TShipFitConstraint::sfcHeight};

// Used to choose the word for a height limit. The lock chamber falls under the default and gets
// the plain word for height.
bool IsBridgeContext(TShipFitContext aContext) {
    switch (aContext) {
    case TShipFitContext::sfctxFixedBridge:
    case TShipFitContext::sfctxMovableBridgeClosed:
    case TShipFitContext::sfctxMovableBridgeOpened:
    case TShipFitContext::sfctxLockBridgeClosed:
    case TShipFitContext::sfctxLockBridgeOpened:
        return true;
    default:
        return false;
    }
}

QString ContextText(TShipFitContext aContext) {
    switch (aContext) {
    case TShipFitContext::sfctxFixedBridge:
        return L("Vaste brug");
    case TShipFitContext::sfctxMovableBridgeClosed:
        return L("Gesloten brug");
    case TShipFitContext::sfctxMovableBridgeOpened:
        return L("Geopende brug");
    case TShipFitContext::sfctxLockChamber:
        return L("Sluiskolk");
    case TShipFitContext::sfctxLockBridgeClosed:
        return L("Gesloten brug bij de sluis");
    case TShipFitContext::sfctxLockBridgeOpened:
        return L("Geopende brug bij de sluis");
    default:
        return L("Object");
    }
}

// The limit's word: the height of a bridge is its clearance.
QString ConstraintWord(TShipFitConstraint aConstraint, TShipFitContext aContext) {
    switch (aConstraint) {
    case TShipFitConstraint::sfcLength:
        return L("lengte");
    case TShipFitConstraint::sfcWidth:
        return L("breedte");
    case TShipFitConstraint::sfcDepth:
        return L("diepte");
    default:
        return IsBridgeContext(aContext) ? L("doorvaarthoogte") : L("hoogte");
    }
}

QString ShipDimensionWord(TShipFitConstraint aConstraint) {
    switch (aConstraint) {
    case TShipFitConstraint::sfcLength:
        return L("scheepslengte");
    case TShipFitConstraint::sfcWidth:
        return L("scheepsbreedte");
    case TShipFitConstraint::sfcDepth:
        return L("scheepsdiepgang");
    default:
        return L("scheepshoogte");
    }
}

// "a", "a en b", "a, b en c".
QString JoinWords(const QStringList& aWords) {
    // The last word is preceded by "en" and the ones between by a comma. With two words the second
    // is also the last, so no comma appears; an empty list gives an empty string.
    QString result;
    for (int i = 0; i < aWords.size(); ++i) {
        if (i > 0)
            result += i == aWords.size() - 1 ? QStringLiteral(" ") + L("en") + QStringLiteral(" ")
                                             : QStringLiteral(", ");
        result += aWords[i];
    }
    return result;
}

} // namespace

QString FormatAssessmentReasons(const TShipFitAssessment& aAssessment) {
    // Per place, the constraints exceeded and those whose ship's dimension is missing. A missing
    // value without a constraint is the place's own limits, named on its own below.
    bool exceeded[cContextCount][5] = {};
    // The second index is the numeric value of TShipFitConstraint, so a constraint with value 5 or
    // higher would need a larger table.
    bool missing[cContextCount][5] = {};
    for (const TShipFitReason& r : aAssessment.Reasons) {
        const int context = static_cast<int>(r.Context);
        const int constraint = static_cast<int>(r.Constraint);
        if (context < 0 || context >= cContextCount || r.Constraint == TShipFitConstraint::sfcNone)
            continue;
        // Setting flags instead of adding text makes repeated reasons for one place and constraint
        // count once. It also fixes the order of the clauses: by context value, then length,
        // width, depth and height, whatever order the reasons came in.
        if (r.Kind == TShipFitReasonKind::sfrLimitExceeded)
            exceeded[context][constraint] = true;
        else if (r.Kind == TShipFitReasonKind::sfrDataMissing)
            missing[context][constraint] = true;
    }
    QStringList clauses;
    for (int c = 0; c < cContextCount; ++c) {
        const auto context = static_cast<TShipFitContext>(c);
        QStringList limits, dimensions;
        for (TShipFitConstraint constraint : cNamedConstraints) {
            if (exceeded[c][static_cast<int>(constraint)])
                limits << ConstraintWord(constraint, context);
            if (missing[c][static_cast<int>(constraint)])
                dimensions << ShipDimensionWord(constraint);
        }
        if (!limits.isEmpty())
            clauses << Format(L("%s: onvoldoende %s voor het schip"),
                              {ContextText(context), JoinWords(limits)});
        if (!dimensions.isEmpty())
            clauses << Format(L("%s: %s niet ingevuld"), {ContextText(context), JoinWords(dimensions)});
    }
    // These clauses follow the order of the reasons and are not merged, so two such reasons for
    // the same place give two clauses. They come after all the limit and dimension clauses.
    for (const TShipFitReason& r : aAssessment.Reasons) {
        if (r.Kind == TShipFitReasonKind::sfrBridgeMustOpen)
            clauses << (r.Context == TShipFitContext::sfctxLockBridgeClosed ||
                                r.Context == TShipFitContext::sfctxLockBridgeOpened
                            ? L("De brug bij de sluis moet open om het schip te laten passeren")
                            : L("De brug moet open om het schip te laten passeren"));
        else if (r.Kind == TShipFitReasonKind::sfrDataMissing && r.Constraint == TShipFitConstraint::sfcNone)
            clauses << Format(L("%s: onvoldoende maatgegevens voor een volledige beoordeling"),
                              {ContextText(r.Context)});
    }
    return clauses.join(QStringLiteral("; "));
}

QString AdvisedRouteTravelTime(double aDistanceNM, double aSpeedKnots) {
    if (aSpeedKnots == 0)
        return QString();
    // Nautical miles divided by knots gives hours: 12.3 NM at 5 knots is 2.46 hours, about 2 hours
    // and 28 minutes.
    return TravelTimeText(aDistanceNM / aSpeedKnots);
}

QString FormatRouteDistanceDuration(const TAdvisedRoute& aRoute, TUnitDistance aUnit, TLanguage aLanguage,
                                    double aSpeedKnots) {
    const QString distance = DistanceToString(aRoute.DistanceNM(), aUnit, aLanguage);
    const QString travel = AdvisedRouteTravelTime(aRoute.DistanceNM(), aSpeedKnots);
    if (travel.isEmpty())
        return distance;
    return Format(QStringLiteral("%s (%s)"), {distance, travel});
}

QString AdvisedRouteLetter(int aIndex) {
    // 65 is the character code of "A", so index 2 gives "C". The index must lie between 0 and 25
    // to give a letter.
    return QString(QChar(65 + aIndex));
}

QString AdvisedRouteHint(int aIndex, double aDistanceMeter, TUnitDistance aUnit, double aSpeedKnots) {
    const bool km = aUnit == TUnitDistance::duKM;
    const double distance = km ? aDistanceMeter / 1000 : aDistanceMeter / 1852;
    const QString letter = AdvisedRouteLetter(aIndex);
    // Speed is in knots, so the travel time is worked out in nautical miles whatever unit is
    // shown. A line of 18520 metres reads 18.5 KM or 10.0 NM, and at 5 knots takes 2 hours in both
    // cases.
    const QString travel = AdvisedRouteTravelTime(aDistanceMeter / 1852, aSpeedKnots);
    if (travel.isEmpty())
        return Format(km ? L("Route %s, %0.1f KM") : L("Route %s, %0.1f NM"), {letter, distance});
    return Format(km ? L("Route %s, %0.1f KM (%s)") : L("Route %s, %0.1f NM (%s)"),
                  {letter, distance, travel});
}
