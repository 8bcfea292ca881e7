#include "TPUMar1.h"

#include "TPUMath1.h"

#include <cmath>

double CourseInverse(double aCourse) {
    if (aCourse < 0 || aCourse > 360)
        return aCourse;
    double r = aCourse + 180;
    if (r > 360)
        r -= 360;
    return r;
}

double LENGTE_VERSCHIL(double aLA, double aLB) {
    if (std::fabs(aLB) > 180 || std::fabs(aLA) > 180)
        return 0;
    double d = aLB - aLA;
    if (std::fabs(d) > 180)
        d -= d > 0 ? 360 : -360;
    return d;
}

double VERGROTENDE_BREEDTE(double aBA, bool& aError) {
    if (std::fabs(aBA) == 90)
        aBA *= 0.999999999; // the pole itself has no finite meridional parts
    const double t = TANG(aBA / 2 + 45, aError);
    double result = 0;
    // A latitude beyond the poles gives a negative tangent; its logarithm would be NaN
    // and poison every course computed from it, so it counts as an error like a zero.
    if (t > 0)
        result = std::log(t) * 57.29577951308232;
    else
        aError = true;
    if (aError)
        result = 0;
    return result;
}

double LOXODROOMKOERS(double aBA, double aLA, double aBB, double aLB) {
    const double dl = LENGTE_VERSCHIL(aLA, aLB);
    const double db = aBB - aBA;
    if (db == 0) {
        if (dl > 0)
            return 90;
        if (dl < 0)
            return 270;
        return 0;
    }
    if (dl == 0)
        return db > 0 ? 0 : 180;
    bool errB = false, errA = false;
    const double m = VERGROTENDE_BREEDTE(aBB, errB) - VERGROTENDE_BREEDTE(aBA, errA);
    const double x = m == 0 ? 0 : dl / m;
    const double a = ARCTANG(x);
    if (a > 0)
        return dl < 0 ? a + 180 : a;
    if (a < 0)
        return dl > 0 ? a + 180 : a + 360;
    return 0;
}

double LOXODROOMVERHEID(double aBA, double aLA, double aBB, double aLB) {
    const double c = LOXODROOMKOERS(aBA, aLA, aBB, aLB);
    const double db = aBB - aBA;
    if (c == 0 || c == 180)
        return std::fabs(db) * 60;
    if (c == 90 || c == 270)
        return std::fabs(LENGTE_VERSCHIL(aLA, aLB)) * 60 * COSG(aBA);
    return std::fabs(db * 60 / COSG(c));
}
