#include "uClusterSettings.h"

#include "uFMX.Base64Utils.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <type_traits>

namespace {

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
            if (eq > 0)
                fValues.insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
        }
    }
    std::uint32_t Color(const char* aKey, std::uint32_t aDefault) const {
        return HexToAlphaColor(fValues.value(QString::fromLatin1(aKey).toLower()), aDefault);
    }
    std::int64_t Int(const char* aKey, std::int64_t aDefault, std::int64_t aMin, std::int64_t aMax) const {
        bool ok = false;
        const qlonglong value = fValues.value(QString::fromLatin1(aKey).toLower()).toLongLong(&ok);
        return ok && value >= aMin && value <= aMax ? value : aDefault;
    }
    bool Bool(const char* aKey, bool aDefault) const {
        const QString s = fValues.value(QString::fromLatin1(aKey).toLower()).toLower();
        if (s == u"true" || s == u"-1" || s == u"1")
            return true;
        if (s == u"false" || s == u"0")
            return false;
        return aDefault;
    }

private:
    QHash<QString, QString> fValues;
};

// The settings as the stored text names them, in the order it lists them, with the value a
// missing or unreadable entry takes: one table for the writer and the reader alike.
enum class TClusterTextKind { ctkColor, ctkInt, ctkBool };

struct TClusterTextField {
    const char* Key;
    TClusterTextKind Kind;
    std::int64_t Default, Min, Max;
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
constexpr TClusterTextField Field(const char* aKey, TClusterTextKind aKind, std::int64_t aDefault,
                                  std::int64_t aMin = 0, std::int64_t aMax = 0) {
    return {aKey, aKind, aDefault, aMin, aMax, &GetMember<aMember>, &SetMember<aMember>};
}

using K = TClusterTextKind;
using C = TClusterSettings;
constexpr std::int64_t cStyleMax = static_cast<std::int64_t>(TClusterStyle::csCategories);

// The zoom bounds go through their (virtual) setters.
const TClusterTextField cTextFields[] = {
    Field<&C::Color>("ClusterColor", K::ctkColor, 0xFF000000),
    Field<&C::TextColor>("ClusterTextColor", K::ctkColor, 0xFFFFFFFF),
    Field<&C::BorderColor>("ClusterBorderColor", K::ctkColor, 0xFF000000),
    Field<&C::BorderSize>("ClusterBorderSize", K::ctkInt, 3, INT32_MIN, INT32_MAX),
    Field<&C::Opacity>("ClusterOpacity", K::ctkInt, 100, 0, 255),
    Field<&C::FontSize>("ClusterFontsize", K::ctkInt, 10, INT32_MIN, INT32_MAX),
    Field<&C::SmallWidthHeight>("ClusterSmallWidthHeight", K::ctkInt, 14, 0, 255),
    Field<&C::WidthHeight>("ClusterWidthHeight", K::ctkInt, 28, 0, 255),
    {"ClusterMaxZoom", K::ctkInt, 20, 0, 255,
     [](const C& aSettings) -> std::int64_t { return aSettings.MaxZoom(); },
     [](C& aSettings, std::int64_t aValue) { aSettings.SetMaxZoom(static_cast<std::uint8_t>(aValue)); }},
    Field<&C::SwitchZoom>("ClusterSwitchZoom", K::ctkInt, 12, 0, 255),
    {"ClusterMinZoom", K::ctkInt, 9, 0, 255,
     [](const C& aSettings) -> std::int64_t { return aSettings.MinZoom(); },
     [](C& aSettings, std::int64_t aValue) { aSettings.SetMinZoom(static_cast<std::uint8_t>(aValue)); }},
    Field<&C::MaxPixelDistance>("ClusterMaxPixelDistance", K::ctkInt, 50, 0, 255),
    Field<&C::FillClusterList>("ClusterFillClusterList", K::ctkBool, false),
    Field<&C::DrawWhenMoving>("ClusterDrawWhenMoving", K::ctkBool, true),
    Field<&C::Proportional>("ClusterProportional", K::ctkBool, false),
    Field<&C::Style>("ClusterStyle", K::ctkInt, 0, 0, cStyleMax),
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
            f.Set(*this, v.Int(f.Key, f.Default, f.Min, f.Max));
            break;
        case K::ctkBool:
            f.Set(*this, v.Bool(f.Key, f.Default != 0));
            break;
        }
    }
}
