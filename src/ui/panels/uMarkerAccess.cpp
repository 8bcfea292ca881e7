#include "uMarkerAccess.h"

#include "uBaseSettings.h"
#include "uDM_Language.h"
#include "uECCluster.h"
#include "uECPropertyValue.h"
#include "uECShapes.h"
#include "uHTMLText.h"

#include <algorithm>

namespace {
std::unique_ptr<TMarkerPropertyAccess> gMarkerAccess;
}

QString MarkerKey(TPOIField aField) {
    return TPOIFieldHelper::ToMarkerString(aField);
}

QString TFieldDefInfo::AsEMail(const QString& aValue) {
    return aValue.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)
               ? aValue
               : QStringLiteral("mailto:") + aValue;
}

QString TFieldDefInfo::AsURL(const QString& aValue) {
    if (aValue.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        aValue.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return aValue;
    return QStringLiteral("http://") + aValue;
}

TGroupType TMarkerPropertyAccess::GetGroupType(const TECShape& aShape) const {
    const TECShapes* group = aShape.getGroup();
    if (!group)
        return TGroupType::gtNone;
    if (const auto* settings = dynamic_cast<const TBaseSettings*>(group->Data()))
        if (settings->GroupType() != TGroupType::gtNone)
            return settings->GroupType();
    return TGroupTypeHelper::FromString(group->Name());
}

QString TMarkerPropertyAccess::GetPropertyValue(const TECShape& aShape, TPOIField aField) const {
    return aShape.getProperty(MarkerKey(aField));
}

bool TMarkerPropertyAccess::HasPropertyField(const TECShape& aShape, TPOIField aField) const {
    const QString key = MarkerKey(aField);
    if (TPropertyValue(aShape.getProperties()).HasProperty(key))
        return true;
    const TECShapes* group = aShape.getGroup();
    return group && !group->DefaultProperty(key).isEmpty();
}

bool TMarkerPropertyAccess::HasPropertyValue(const TECShape& aShape, TPOIField aField) const {
    return !GetPropertyValue(aShape, aField).isEmpty();
}

std::optional<TFieldDefInfo> TMarkerPropertyAccess::FieldDefByName(TPOIField aField) const {
    if (aField == TPOIField::fldNone || aField == TPOIField::fldCRLF || aField == TPOIField::fldEnd)
        return std::nullopt;
    TFieldDefInfo def;
    def.Field = aField;
    def.Caption = MarkerKey(aField);
    def.ShortCaption = def.Caption;
    const QString name = def.Caption.toUpper();
    def.IsEmail = name.contains(QLatin1String("EMAIL"));
    def.IsWeb = name == QLatin1String("WEB") || name.contains(QLatin1String("URL"));
    return def;
}

QString TMarkerPropertyAccess::FormattedValue(const QString& aValue, TFieldUnit aUnit) const {
    if (aUnit == TFieldUnit::uNone)
        return aValue;
    if (aUnit == TFieldUnit::uBool)
        return aValue == QLatin1String("0") || aValue.isEmpty() ? QStringLiteral("FALSE")
                                                                : QStringLiteral("TRUE");
    bool ok = false;
    const double number = QString(aValue).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        return InlineText(QStringLiteral("[fout]"));
    static const char* const words[] = {"", "m", "", "dagen", "kg", "euro", ""};
    const QString word = InlineText(QString::fromLatin1(words[static_cast<int>(aUnit)]));
    if (aUnit == TFieldUnit::uCount || aUnit == TFieldUnit::uDays)
        return QStringLiteral("%1 %2").arg(static_cast<long long>(number)).arg(word).trimmed();
    return QStringLiteral("%1 %2").arg(ProgramNumber(number, 2), word).trimmed();
}

QString TMarkerPropertyAccess::LabeledField(const TECShape& aShape, TPOIField aField,
                                            bool aShortCaption) const {
    const QString value = GetPropertyValue(aShape, aField);
    const std::optional<TFieldDefInfo> def = FieldDefByName(aField);
    if (!def)
        return value;
    return (aShortCaption ? def->ShortCaption : def->Caption) + QStringLiteral(": ") +
           FormattedValue(value, def->Unit);
}

QString TMarkerPropertyAccess::MarkerDescription(const TECShape& aShape, const TPOIFields& aFields,
                                                 int& aMaxLine) const {
    aMaxLine = 0;
    QStringList lines;
    bool pendingBreak = false;
    for (TPOIField field : aFields) {
        if (field == TPOIField::fldCRLF) {
            pendingBreak = !lines.isEmpty();
            continue;
        }
        if (!HasPropertyValue(aShape, field))
            continue;
        const QString line = LabeledField(aShape, field, false);
        if (pendingBreak)
            lines.append(QString());
        pendingBreak = false;
        aMaxLine = std::max(aMaxLine, static_cast<int>(line.size()));
        lines.append(HTMLEscape(line));
    }
    return lines.join(QStringLiteral("<br>"));
}

QColor TMarkerPropertyAccess::GroupColor(const TECShape& aShape) const {
    TECShapes* group = aShape.getGroup();
    if (!group)
        return QColor();
    return QColor::fromRgba(group->ClusterManager().Color);
}

bool TMarkerPropertyAccess::ShowDetailedView(const TECShape&) const {
    return false;
}

std::optional<bool> TMarkerPropertyAccess::LayerVisible(const TECShape&) const {
    return std::nullopt;
}

TMarkerPropertyAccess& MarkerAccess() {
    static TMarkerPropertyAccess plain;
    return gMarkerAccess ? *gMarkerAccess : plain;
}

void SetMarkerAccess(std::unique_ptr<TMarkerPropertyAccess> aAccess) {
    gMarkerAccess = std::move(aAccess);
}
