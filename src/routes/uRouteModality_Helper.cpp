/*
 * Turns a modality into a word passed through HelperText, and a set of modalities into a bracketed
 * list built from those words.
 */
#include "uRouteModality_Helper.h"

#include "uDM_Language.h"

#include <QStringList>

QString TRouteModalityHelper::ToString(TRouteModality aValue) {
    switch (aValue) {
    case TRouteModality::rmNone:
        return HelperText(QStringLiteral("-"));
    case TRouteModality::rmBoat:
        return HelperText(QStringLiteral("boot"));
    case TRouteModality::rmCar:
        return HelperText(QStringLiteral("auto"));
    case TRouteModality::rmBike:
        return HelperText(QStringLiteral("fiets"));
    case TRouteModality::rmWalk:
        return HelperText(QStringLiteral("lopen"));
    }
    // Reached only by a number outside the enum's named values.
    return QString();
}

QString TRouteModalitiesHelper::ToString(TRouteModalities aValue) {
    QStringList texts;
    // Counts through the enum by number, so a modality numbered above rmWalk would be missing from
    // the list; an empty set gives "[]".
    for (int i = 0; i <= static_cast<int>(TRouteModality::rmWalk); ++i) {
        const auto m = static_cast<TRouteModality>(i);
        if (aValue.Contains(m))
            texts << TRouteModalityHelper::ToString(m);
    }
    return u'[' + texts.join(QStringLiteral(", ")) + u']';
}
