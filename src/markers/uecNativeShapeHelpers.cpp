#include "uecNativeShapeHelpers.h"

#include <array>

namespace {

const std::array<const char*, 11> cWords = {
    "NONE",    "POINT",        "MULTIPOINT", "LINESTRING",    "MULTILINESTRING",   "CIRCULARSTRING",
    "POLYGON", "MULTIPOLYGON", "",           "COMPOUNDCURVE", "GEOMETRYCOLLECTION"};

} // namespace

QString TGeometryTypeHelper::ToString(TGeometryType aValue) {
    const auto i = static_cast<std::size_t>(aValue);
    return i < cWords.size() ? QString::fromLatin1(cWords[i]) : QString();
}

TGeometryType TGeometryTypeHelper::FromString(const QString& aText) {
    if (aText.isEmpty())
        return TGeometryType::gtNone;
    QString upper = aText;
    for (QChar& ch : upper)
        if (ch >= u'a' && ch <= u'z')
            ch = QChar(ch.unicode() - 32);
    for (std::size_t i = 0; i < cWords.size(); ++i)
        if (cWords[i][0] != '\0' && upper == QLatin1String(cWords[i]))
            return static_cast<TGeometryType>(i);
    return TGeometryType::gtNone;
}
