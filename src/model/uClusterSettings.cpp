#include "uClusterSettings.h"

#include "uConversionHelpers.h"
#include "uFMX.Base64Utils.h"
#include "uIniFile.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <type_traits>

namespace {

const QString cIniSection = QStringLiteral("ClusterSettings");

QString ColorText(std::uint32_t aColor) {
    return AlphaColorToHex(aColor);
}

QString BoolText(bool aValue) {
    return aValue ? QStringLiteral("True") : QStringLiteral("False");
}

class TValues {
public:
    explicit TValues(const QString& aText) {
        for (const QString& line :
             aText.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
            const qsizetype eq = line.indexOf(u'=');
            const QString key = line.left(eq).trimmed().toLower();
            if (eq > 0 && !fValues.contains(key)) // the first line of a key counts
                fValues.insert(key, line.mid(eq + 1).trimmed());
        }
    }
    std::uint32_t Color(const char* aKey, std::uint32_t aDefault) const {
        return HexToAlphaColor(Value(aKey), aDefault);
    }
    std::int32_t Int(const char* aKey, std::int32_t aDefault) const { return Str2Int(Value(aKey), aDefault); }
    // "True"/"False" in any letter case, or a number: 0 is false, any other true.
    bool Bool(const char* aKey, bool aDefault) const { return Str2Bool(Value(aKey), aDefault); }

private:
    QString Value(const char* aKey) const { return fValues.value(QString::fromLatin1(aKey).toLower()); }
    QHash<QString, QString> fValues;
};

// The settings as the stored text names them, in the order it lists them, with the value a
// missing or unreadable entry takes: one table for the writer and the reader alike.
// The settings as the stored text names them, in the order it lists them, with the value a
// missing or unreadable entry takes: one table for the writer and the reader alike. A byte
// field keeps the low eight bits of the number written (300 reads as 44), as the files made
// by the layer tools expect; the style is kept as written, as it is drawn by nothing.
enum class TClusterTextKind { ctkColor, ctkInt, ctkByte, ctkBool };

struct TClusterTextField {
    const char* Key;
    TClusterTextKind Kind;
    std::int32_t Default;
    std::int64_t (*Get)(const TClusterSettings&);
    void (*Set)(TClusterSettings&, std::int64_t);
};

template <auto aMember> std::int64_t GetMember(const TClusterSettings& aSettings) {
    return static_cast<std::int64_t>(aSettings.*aMember);
}
template <auto aMember> void SetMember(TClusterSettings& aSettings, std::int64_t aValue) {
    aSettings.*aMember = static_cast<std::remove_cvref_t<decltype(aSettings.*aMember)>>(aValue);
}
template <auto aMember>
constexpr TClusterTextField Field(const char* aKey, TClusterTextKind aKind, std::int64_t aDefault) {
    return {aKey, aKind, static_cast<std::int32_t>(aDefault), &GetMember<aMember>, &SetMember<aMember>};
}

using K = TClusterTextKind;
using C = TClusterSettings;

// The zoom bounds go through their (virtual) setters.
const TClusterTextField cTextFields[] = {
    Field<&C::Color>("ClusterColor", K::ctkColor, 0xFF000000),
    Field<&C::TextColor>("ClusterTextColor", K::ctkColor, 0xFFFFFFFF),
    Field<&C::BorderColor>("ClusterBorderColor", K::ctkColor, 0xFF000000),
    Field<&C::BorderSize>("ClusterBorderSize", K::ctkInt, 3),
    Field<&C::Opacity>("ClusterOpacity", K::ctkByte, 100),
    Field<&C::FontSize>("ClusterFontsize", K::ctkInt, 10),
    Field<&C::SmallWidthHeight>("ClusterSmallWidthHeight", K::ctkByte, 14),
    Field<&C::WidthHeight>("ClusterWidthHeight", K::ctkByte, 28),
    {"ClusterMaxZoom", K::ctkByte, 20, [](const C& aSettings) -> std::int64_t { return aSettings.MaxZoom(); },
     [](C& aSettings, std::int64_t aValue) { aSettings.SetMaxZoom(static_cast<std::uint8_t>(aValue)); }},
    Field<&C::SwitchZoom>("ClusterSwitchZoom", K::ctkByte, 12),
    {"ClusterMinZoom", K::ctkByte, 9, [](const C& aSettings) -> std::int64_t { return aSettings.MinZoom(); },
     [](C& aSettings, std::int64_t aValue) { aSettings.SetMinZoom(static_cast<std::uint8_t>(aValue)); }},
    Field<&C::MaxPixelDistance>("ClusterMaxPixelDistance", K::ctkByte, 50),
    Field<&C::FillClusterList>("ClusterFillClusterList", K::ctkBool, false),
    Field<&C::DrawWhenMoving>("ClusterDrawWhenMoving", K::ctkBool, true),
    Field<&C::Proportional>("ClusterProportional", K::ctkBool, false),
    Field<&C::Style>("ClusterStyle", K::ctkInt, 0),
    Field<&C::Clickable>("ClusterClickable", K::ctkBool, true),
    Field<&C::ZoomWhenClicked>("ClusterZoomWhenClicked", K::ctkBool, true),
    Field<&C::UseAddShapeToCluster>("ClusterUseOnAddShapeTo", K::ctkBool, false),
    Field<&C::UseDrawCluster>("ClusterUseOnDraw", K::ctkBool, false),
    Field<&C::UseMouseOverCluster>("ClusterUseOnMouseOver", K::ctkBool, false),
    Field<&C::UseMouseOutCluster>("ClusterUseOnMouseOut", K::ctkBool, false),
    Field<&C::UseColorSizeCluster>("ClusterUseOnColorSize", K::ctkBool, false),
};

} // namespace

TClusterSettings::TClusterSettings() : Color(cDefaultShapeColor) {}

QString TClusterSettings::GetToText() const {
    QStringList lines;
    lines << QString() << QStringLiteral("ClusterSettings");
    for (const TClusterTextField& f : cTextFields) {
        const std::int64_t value = f.Get(*this);
        QString text;
        switch (f.Kind) {
        case K::ctkColor:
            text = ColorText(static_cast<std::uint32_t>(value));
            break;
        case K::ctkInt:
        case K::ctkByte:
            text = QString::number(value);
            break;
        case K::ctkBool:
            text = BoolText(value != 0);
            break;
        }
        lines << QString::fromLatin1(f.Key) + QLatin1Char('=') + text;
    }
    return lines.join(QStringLiteral("\r\n"));
}

void TClusterSettings::SetToText(const QString& aText) {
    const TValues v(aText);
    for (const TClusterTextField& f : cTextFields) {
        switch (f.Kind) {
        case K::ctkColor:
            f.Set(*this, v.Color(f.Key, static_cast<std::uint32_t>(f.Default)));
            break;
        case K::ctkInt:
            f.Set(*this, v.Int(f.Key, f.Default));
            break;
        case K::ctkByte:
            f.Set(*this, static_cast<std::uint32_t>(v.Int(f.Key, f.Default)) & 0xFF);
            break;
        case K::ctkBool:
            f.Set(*this, v.Bool(f.Key, f.Default != 0));
            break;
        }
    }
}

void TClusterSettings::SaveToIni(TIniFile* aIni) const {
    if (!aIni)
        return;
    const QStringList lines = GetToText().split(QStringLiteral("\r\n"));
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
        if (eq > 0)
            aIni->WriteString(cIniSection, lines[i].left(eq), lines[i].mid(eq + 1));
    }
}

void TClusterSettings::LoadFromini(TIniFile* aIni) {
    if (!aIni || !aIni->SectionExists(cIniSection))
        return;
    QStringList lines{QString(), cIniSection};
    for (const QString& key : aIni->ReadSection(cIniSection))
        lines << key + QLatin1Char('=') + aIni->ReadString(cIniSection, key, QString());
    SetToText(lines.join(QStringLiteral("\r\n")));
}
