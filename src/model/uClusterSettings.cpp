#include "uClusterSettings.h"

#include "uFMX.Base64Utils.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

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

} // namespace

TClusterSettings::TClusterSettings() : Color(cDefaultShapeColor) {}

QString TClusterSettings::GetToText() const {
    QStringList lines;
    lines << QString() << QStringLiteral("ClusterSettings");
    lines << QStringLiteral("ClusterColor=") + ColorText(Color);
    lines << QStringLiteral("ClusterTextColor=") + ColorText(TextColor);
    lines << QStringLiteral("ClusterBorderColor=") + ColorText(BorderColor);
    lines << QStringLiteral("ClusterBorderSize=%1").arg(BorderSize);
    lines << QStringLiteral("ClusterOpacity=%1").arg(Opacity);
    lines << QStringLiteral("ClusterFontsize=%1").arg(FontSize);
    lines << QStringLiteral("ClusterSmallWidthHeight=%1").arg(SmallWidthHeight);
    lines << QStringLiteral("ClusterWidthHeight=%1").arg(WidthHeight);
    lines << QStringLiteral("ClusterMaxZoom=%1").arg(MaxZoom());
    lines << QStringLiteral("ClusterSwitchZoom=%1").arg(SwitchZoom);
    lines << QStringLiteral("ClusterMinZoom=%1").arg(MinZoom());
    lines << QStringLiteral("ClusterMaxPixelDistance=%1").arg(MaxPixelDistance);
    lines << QStringLiteral("ClusterFillClusterList=") + BoolText(FillClusterList);
    lines << QStringLiteral("ClusterDrawWhenMoving=") + BoolText(DrawWhenMoving);
    lines << QStringLiteral("ClusterProportional=") + BoolText(Proportional);
    lines << QStringLiteral("ClusterStyle=%1").arg(static_cast<int>(Style));
    lines << QStringLiteral("ClusterClickable=") + BoolText(Clickable);
    lines << QStringLiteral("ClusterZoomWhenClicked=") + BoolText(ZoomWhenClicked);
    lines << QStringLiteral("ClusterUseOnAddShapeTo=") + BoolText(UseAddShapeToCluster);
    lines << QStringLiteral("ClusterUseOnDraw=") + BoolText(UseDrawCluster);
    lines << QStringLiteral("ClusterUseOnMouseOver=") + BoolText(UseMouseOverCluster);
    lines << QStringLiteral("ClusterUseOnMouseOut=") + BoolText(UseMouseOutCluster);
    lines << QStringLiteral("ClusterUseOnColorSize=") + BoolText(UseColorSizeCluster);
    return lines.join(QStringLiteral("\r\n"));
}

void TClusterSettings::SetToText(const QString& aText) {
    const TValues v(aText);
    Color = v.Color("ClusterColor", 0xFF000000);
    TextColor = v.Color("ClusterTextColor", 0xFFFFFFFF);
    BorderColor = v.Color("ClusterBorderColor", 0xFF000000);
    BorderSize = static_cast<std::int32_t>(v.Int("ClusterBorderSize", 3, INT32_MIN, INT32_MAX));
    Opacity = static_cast<std::uint8_t>(v.Int("ClusterOpacity", 100, 0, 255));
    FontSize = static_cast<std::int32_t>(v.Int("ClusterFontsize", 10, INT32_MIN, INT32_MAX));
    SmallWidthHeight = static_cast<std::uint8_t>(v.Int("ClusterSmallWidthHeight", 14, 0, 255));
    WidthHeight = static_cast<std::uint8_t>(v.Int("ClusterWidthHeight", 28, 0, 255));
    SetMaxZoom(static_cast<std::uint8_t>(v.Int("ClusterMaxZoom", 20, 0, 255)));
    SwitchZoom = static_cast<std::uint8_t>(v.Int("ClusterSwitchZoom", 12, 0, 255));
    SetMinZoom(static_cast<std::uint8_t>(v.Int("ClusterMinZoom", 9, 0, 255)));
    MaxPixelDistance = static_cast<std::uint8_t>(v.Int("ClusterMaxPixelDistance", 50, 0, 255));
    FillClusterList = v.Bool("ClusterFillClusterList", false);
    DrawWhenMoving = v.Bool("ClusterDrawWhenMoving", true);
    Proportional = v.Bool("ClusterProportional", false);
    Style = static_cast<TClusterStyle>(
        v.Int("ClusterStyle", 0, 0, static_cast<std::int64_t>(TClusterStyle::csCategories)));
    Clickable = v.Bool("ClusterClickable", true);
    ZoomWhenClicked = v.Bool("ClusterZoomWhenClicked", true);
    UseAddShapeToCluster = v.Bool("ClusterUseOnAddShapeTo", false);
    UseDrawCluster = v.Bool("ClusterUseOnDraw", false);
    UseMouseOverCluster = v.Bool("ClusterUseOnMouseOver", false);
    UseMouseOutCluster = v.Bool("ClusterUseOnMouseOut", false);
    UseColorSizeCluster = v.Bool("ClusterUseOnColorSize", false);
}
