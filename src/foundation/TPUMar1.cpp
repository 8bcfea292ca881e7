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

double LENGTE_VERSCHIL(double lA, double lB) {
    if (std::fabs(lB) > 180 || std::fabs(lA) > 180)
        return 0;
    double d = lB - lA;
    if (std::fabs(d) > 180)
        d -= d > 0 ? 360 : -360;
    return d;
}

double VERGROTENDE_BREEDTE(double bA, bool& Error) {
    if (std::fabs(bA) == 90)
        bA *= 0.999999999; // the pole itself has no finite meridional parts
    const double t = TANG(bA / 2 + 45, Error);
    double result = 0;
    // A latitude beyond the poles gives a negative tangent; its logarithm would be NaN
    // and poison every course computed from it, so it counts as an error like a zero.
    if (t > 0)
        result = std::log(t) * 57.29577951308232;
    else
        Error = true;
    if (Error)
        result = 0;
    return result;
}

double LOXODROOMKOERS(double bA, double lA, double bB, double lB) {
    const double dl = LENGTE_VERSCHIL(lA, lB);
    const double db = bB - bA;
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
    const double m = VERGROTENDE_BREEDTE(bB, errB) - VERGROTENDE_BREEDTE(bA, errA);
    const double x = m == 0 ? 0 : dl / m;
    const double a = ARCTANG(x);
    if (a > 0)
        return dl < 0 ? a + 180 : a;
    if (a < 0)
        return dl > 0 ? a + 180 : a + 360;
    return 0;
}

double LOXODROOMVERHEID(double bA, double lA, double bB, double lB) {
    const double c = LOXODROOMKOERS(bA, lA, bB, lB);
    const double db = bB - bA;
    if (c == 0 || c == 180)
        return std::fabs(db) * 60;
    if (c == 90 || c == 270)
        return std::fabs(LENGTE_VERSCHIL(lA, lB)) * 60 * COSG(bA);
    return std::fabs(db * 60 / COSG(c));
}
