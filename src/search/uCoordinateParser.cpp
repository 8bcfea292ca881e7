#include "uCoordinateParser.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

QRegularExpression Compile(const QString& aSource) {
    return QRegularExpression(aSource, QRegularExpression::CaseInsensitiveOption);
}

const QRegularExpression cLatLabel =
    Compile(QStringLiteral(R"((?:lat(?:itude)?)[ :=]*([-+]?\d+(?:\.\d+)?))"));
const QRegularExpression cLonLabel =
    Compile(QStringLiteral(R"((?:lon(?:gitude)?)[ :=]*([-+]?\d+(?:\.\d+)?))"));
const QRegularExpression cDecimalDirection =
    Compile(QStringLiteral(R"((-?[\d.]+)[°\s]*([NS])[, ]+(-?[\d.]+)[°\s]*([EW]))"));
const QRegularExpression cDMS = Compile(QStringLiteral(
    R"((\d+)[°\s]+(\d+)['\s]+([\d.]+)["\s]*([NS])[, ]+(\d+)[°\s]+(\d+)['\s]+([\d.]+)["\s]*([EW]))"));
const QRegularExpression cDMM = Compile(QStringLiteral(
    R"((\d+)\s*[°]?\s*([\d.]+)\s*['′]?\s*([NS])[,;\s]+(\d+)\s*[°]?\s*([\d.]+)\s*['′]?\s*([EW]))"));
// The whole text of one number: the user's number format with "." as the decimal separator.
const QRegularExpression cNumber(QStringLiteral(R"(^[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?$)"));
const QRegularExpression cPairSeparators(QStringLiteral("[,; ]"));

bool ReadCaptures(const QRegularExpressionMatch& aMatch, std::initializer_list<int> aGroups,
                  double* aValues) {
    for (int group : aGroups) {
        if (!TCoordinateParser::SafeTryStrToFloat(aMatch.captured(group), *aValues++))
            return false;
    }
    return true;
}

bool Letter(const QRegularExpressionMatch& aMatch, int aGroup, QChar aLetter) {
    return aMatch.captured(aGroup).toUpper() == aLetter;
}

void Store(TPointF& aPoint, double aLat, double aLon) {
    aPoint.X = static_cast<float>(aLon);
    aPoint.Y = static_cast<float>(aLat);
}

} // namespace

bool TCoordinateParser::SafeTryStrToFloat(const QString& aText, double& aValue) {
    if (!cNumber.match(aText).hasMatch())
        return false;
    bool ok = false;
    const double value = aText.toDouble(&ok); // QString::toDouble reads the C format
    if (!ok || !std::isfinite(value))
        return false;
    aValue = value;
    return true;
}

double TCoordinateParser::DmsToDecimal(double aDegrees, double aMinutes, double aSeconds, bool aNegate) {
    const double value = aDegrees + aMinutes / 60.0 + aSeconds / 3600.0;
    return aNegate ? -value : value;
}

double TCoordinateParser::ToDecimal(double aDegrees, double aMinutes, bool aNegate) {
    const double value = aDegrees + aMinutes / 60.0;
    return aNegate ? -value : value;
}

bool TCoordinateParser::TryParseLatLonLabeled(const QString& aInput, TPointF& aPoint) {
    const QString text = aInput.toLower();
    const auto lat = cLatLabel.match(text);
    const auto lon = cLonLabel.match(text);
    if (!lat.hasMatch() || !lon.hasMatch())
        return false;
    double latValue = 0, lonValue = 0;
    if (!SafeTryStrToFloat(lat.captured(1), latValue) || !SafeTryStrToFloat(lon.captured(1), lonValue))
        return false;
    Store(aPoint, latValue, lonValue);
    return true;
}

bool TCoordinateParser::TryParseDecimalWithDirection(const QString& aInput, TPointF& aPoint) {
    const auto match = cDecimalDirection.match(aInput);
    double v[2];
    if (!match.hasMatch() || !ReadCaptures(match, {1, 3}, v))
        return false;
    // The hemisphere letter sets the sign only for S and W: "-33.9N" keeps its minus.
    const double lat = Letter(match, 2, u'S') ? -std::fabs(v[0]) : v[0];
    const double lon = Letter(match, 4, u'W') ? -std::fabs(v[1]) : v[1];
    Store(aPoint, lat, lon);
    return true;
}

bool TCoordinateParser::TryParseDMS(const QString& aInput, TPointF& aPoint) {
    const auto match = cDMS.match(aInput);
    double v[6];
    if (!match.hasMatch() || !ReadCaptures(match, {1, 2, 3, 5, 6, 7}, v))
        return false;
    Store(aPoint, DmsToDecimal(v[0], v[1], v[2], Letter(match, 4, u'S')),
          DmsToDecimal(v[3], v[4], v[5], Letter(match, 8, u'W')));
    return true;
}

bool TCoordinateParser::TryParseDMM(const QString& aInput, TPointF& aPoint) {
    const auto match = cDMM.match(aInput);
    double v[4];
    if (!match.hasMatch() || !ReadCaptures(match, {1, 2, 4, 5}, v))
        return false;
    Store(aPoint, ToDecimal(v[0], v[1], Letter(match, 3, u'S')),
          ToDecimal(v[2], v[3], Letter(match, 6, u'W')));
    return true;
}

bool TCoordinateParser::TryParseDecimal(const QString& aInput, TPointF& aPoint) {
    const QStringList pieces = aInput.trimmed().split(cPairSeparators, Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return false;
    double lat = 0, lon = 0;
    if (!SafeTryStrToFloat(pieces[0].trimmed(), lat) || !SafeTryStrToFloat(pieces[1].trimmed(), lon))
        return false;
    Store(aPoint, lat, lon);
    return true;
}

bool TCoordinateParser::TryParse(const QString& aInput, TPointF& aPoint) {
    return TryParseLatLonLabeled(aInput, aPoint) || TryParseDecimalWithDirection(aInput, aPoint) ||
           TryParseDMS(aInput, aPoint) || TryParseDMM(aInput, aPoint) || TryParseDecimal(aInput, aPoint);
}

TArgumentKind ArgumentType(const QString& Value) {
    if (Value.startsWith(cCmdSwitch))
        return TArgumentKind::atCommand;
    TPointF point;
    if (TCoordinateParser::TryParse(Value, point))
        return TArgumentKind::atCoordinate;
    return TArgumentKind::atSearch;
}
