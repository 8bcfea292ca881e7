#include "uAdvisedRoutesTexts.h"

#include "uDM_Language.h"
#include "uFormat.h"
#include "uSharedUtils.h"
#include "uTravelTimeText.h"

namespace {

QString L(const char* aDutch) {
    return InlineText(QString::fromUtf8(aDutch));
}

} // namespace

TRoutePassabilityState RoutePassabilityState(const TAdvisedRoute* aRoute) {
    if (!aRoute || aRoute->PointsOnRouteSummary.State != TPointsOnRouteSummaryState::porsReady)
        return TRoutePassabilityState::rpsIncomplete;
    const TPointsOnRouteSummary& s = aRoute->PointsOnRouteSummary;
    if (s.FixedBridgeNotPassableCount > 0 || s.MovableBridgeNotPassableCount > 0 ||
        s.LockNotPassableCount > 0)
        return TRoutePassabilityState::rpsNotPassable;
    if (s.FixedBridgeCount + s.MovableBridgeCount + s.LockCount < 1)
        return TRoutePassabilityState::rpsPassable;
    if (s.PassabilityEvaluated && s.FixedBridgeIncompleteAssessmentCount < 1 &&
        s.MovableBridgeIncompleteAssessmentCount < 1 && s.LockIncompleteAssessmentCount < 1)
        return TRoutePassabilityState::rpsPassable;
    return TRoutePassabilityState::rpsIncomplete;
}

std::vector<int> ArrangeByPassability(const TAdvisedRoutes& aRoutes) {
    std::vector<int> order;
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
    if (base.isEmpty())
        return base;
    const int n = aCount, np = aNotPassable, ic = aIncomplete;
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
    if (np >= n)
        return ic > 0 ? Format(L("%s, geen daarvan passeerbaar; %d niet volledig beoordeeld"), {base, ic})
                      : Format(L("%s, geen daarvan passeerbaar"), {base});
    if (np > 0)
        return ic > 0 ? Format(L("%s, waarvan %d niet passeerbaar en %d niet volledig beoordeeld"),
                               {base, np, ic})
                      : Format(L("%s, waarvan %d niet passeerbaar"), {base, np});
    if (ic >= n)
        return Format(L("%s, geen daarvan volledig beoordeeld"), {base});
    return Format(L("%s, waarvan %d niet volledig beoordeeld"), {base, ic});
}

QString AdvisedRouteTravelTime(double aDistanceNM, double aSpeedKnots) {
    if (aSpeedKnots == 0)
        return QString();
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
    return QString(QChar(65 + aIndex));
}

QString AdvisedRouteHint(int aIndex, double aDistanceMeter, TUnitDistance aUnit, double aSpeedKnots) {
    const bool km = aUnit == TUnitDistance::duKM;
    const double distance = km ? aDistanceMeter / 1000 : aDistanceMeter / 1852;
    const QString letter = AdvisedRouteLetter(aIndex);
    const QString travel = AdvisedRouteTravelTime(aDistanceMeter / 1852, aSpeedKnots);
    if (travel.isEmpty())
        return Format(km ? L("Route %s, %0.1f KM") : L("Route %s, %0.1f NM"), {letter, distance});
    return Format(km ? L("Route %s, %0.1f KM (%s)") : L("Route %s, %0.1f NM (%s)"),
                  {letter, distance, travel});
}
