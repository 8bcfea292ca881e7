#include "uClusterSettingsForms.h"

#include "uECShapes.h"
#include "uFMX.Base64Utils.h"
#include "uIniFile.h"
#include "uMapStyleValues.h"
#include "uStyleValues.h"

namespace {

constexpr int cStyleMax = static_cast<int>(TClusterStyle::csZIndex);

QString K(const char* aKey) {
    return QString::fromLatin1(aKey);
}

// An 8-bit value keeps the low bits of the number stored, as in the text form.
std::uint8_t ReadByte(const TIniFile& aIni, const char* aKey, std::uint8_t aDefault) {
    const int v = aIni.ReadInteger(TClusterSettingsForms::cIniSection, K(aKey), aDefault);
    return static_cast<std::uint8_t>(static_cast<unsigned>(v) & 0xFFu);
}

TAlphaColor ReadColor(const TIniFile& aIni, const char* aKey, TAlphaColor aDefault) {
    return HexToAlphaColor(aIni.ReadString(TClusterSettingsForms::cIniSection, K(aKey), QString()), aDefault);
}

} // namespace

void TClusterSettingsForms::SaveToIni(const TClusterSettings& s, TIniFile* aIni) {
    if (aIni == nullptr)
        return;
    TIniFile& ini = *aIni;
    const QString& sec = cIniSection;
    ini.WriteString(sec, K("ClusterColor"), AlphaColorToHex(s.Color));
    ini.WriteString(sec, K("ClusterTextColor"), AlphaColorToHex(s.TextColor));
    ini.WriteString(sec, K("ClusterBorderColor"), AlphaColorToHex(s.BorderColor));
    ini.WriteInteger(sec, K("ClusterBorderSize"), s.BorderSize);
    ini.WriteInteger(sec, K("ClusterOpacity"), s.Opacity);
    ini.WriteInteger(sec, K("ClusterFontsize"), s.FontSize);
    ini.WriteInteger(sec, K("ClusterSmallWidthHeight"), s.SmallWidthHeight);
    ini.WriteInteger(sec, K("ClusterWidthHeight"), s.WidthHeight);
    ini.WriteInteger(sec, K("ClusterMaxZoom"), s.MaxZoom());
    ini.WriteInteger(sec, K("ClusterSwitchZoom"), s.SwitchZoom);
    ini.WriteInteger(sec, K("ClusterMinZoom"), s.MinZoom());
    ini.WriteInteger(sec, K("ClusterMaxPixelDistance"), s.MaxPixelDistance);
    ini.WriteBool(sec, K("ClusterFillClusterList"), s.FillClusterList);
    ini.WriteBool(sec, K("ClusterDrawWhenMoving"), s.DrawWhenMoving);
    ini.WriteBool(sec, K("ClusterProportional"), s.Proportional);
    ini.WriteInteger(sec, K("ClusterStyle"), static_cast<int>(s.Style));
    ini.WriteBool(sec, K("ClusterClickable"), s.Clickable);
    ini.WriteBool(sec, K("ClusterZoomWhenClicked"), s.ZoomWhenClicked);
    ini.WriteBool(sec, K("ClusterUseOnAddShapeTo"), s.UseAddShapeToCluster);
    ini.WriteBool(sec, K("ClusterUseOnDraw"), s.UseDrawCluster);
    ini.WriteBool(sec, K("ClusterUseOnMouseOver"), s.UseMouseOverCluster);
    ini.WriteBool(sec, K("ClusterUseOnMouseOut"), s.UseMouseOutCluster);
    ini.WriteBool(sec, K("ClusterUseOnColorSize"), s.UseColorSizeCluster);
}

void TClusterSettingsForms::LoadFromIni(TClusterSettings& s, const TIniFile* aIni) {
    if (aIni == nullptr)
        return;
    const TIniFile& ini = *aIni;
    const QString& sec = cIniSection;
    s.Color = ReadColor(ini, "ClusterColor", 0xFF000000);
    s.TextColor = ReadColor(ini, "ClusterTextColor", 0xFFFFFFFF);
    s.BorderColor = ReadColor(ini, "ClusterBorderColor", 0xFF000000);
    s.BorderSize = ini.ReadInteger(sec, K("ClusterBorderSize"), 3);
    s.Opacity = ReadByte(ini, "ClusterOpacity", 100);
    s.FontSize = ini.ReadInteger(sec, K("ClusterFontsize"), 10);
    s.SmallWidthHeight = ReadByte(ini, "ClusterSmallWidthHeight", 14);
    s.WidthHeight = ReadByte(ini, "ClusterWidthHeight", 28);
    s.SetMaxZoom(ReadByte(ini, "ClusterMaxZoom", 20));
    s.SwitchZoom = ReadByte(ini, "ClusterSwitchZoom", 12);
    s.SetMinZoom(ReadByte(ini, "ClusterMinZoom", 9));
    s.MaxPixelDistance = ReadByte(ini, "ClusterMaxPixelDistance", 50);
    s.FillClusterList = ini.ReadBool(sec, K("ClusterFillClusterList"), false);
    s.DrawWhenMoving = ini.ReadBool(sec, K("ClusterDrawWhenMoving"), true);
    s.Proportional = ini.ReadBool(sec, K("ClusterProportional"), false);
    const int style = ini.ReadInteger(sec, K("ClusterStyle"), 0);
    s.Style = style >= 0 && style <= cStyleMax ? static_cast<TClusterStyle>(style) : TClusterStyle::csEllipse;
    s.Clickable = ini.ReadBool(sec, K("ClusterClickable"), true);
    s.ZoomWhenClicked = ini.ReadBool(sec, K("ClusterZoomWhenClicked"), true);
    s.UseAddShapeToCluster = ini.ReadBool(sec, K("ClusterUseOnAddShapeTo"), false);
    s.UseDrawCluster = ini.ReadBool(sec, K("ClusterUseOnDraw"), false);
    s.UseMouseOverCluster = ini.ReadBool(sec, K("ClusterUseOnMouseOver"), false);
    s.UseMouseOutCluster = ini.ReadBool(sec, K("ClusterUseOnMouseOut"), false);
    s.UseColorSizeCluster = ini.ReadBool(sec, K("ClusterUseOnColorSize"), false);
}

QString TClusterSettingsForms::GetPropertiesString(const TClusterSettings& s) {
    // The keys shared by every style first (opacity, zoom range, colours), then the cluster's.
    TPropertiesWriter w{QString()};
    w.Int("Opacity", s.Opacity, 100);
    w.Int("MinZoom", s.MinZoom(), 9);
    w.Int("MaxZoom", s.MaxZoom(), 20);
    w.Color("Color", s.Color, 0xFF000000);
    w.Color("BorderColor", s.BorderColor, 0xFF000000);
    w.Int("BorderSize", s.BorderSize, 3);
    w.Color("TextColor", s.TextColor, 0xFFFFFFFF);
    w.Int("FontSize", s.FontSize, 10);
    w.Int("SwitchZoom", s.SwitchZoom, 12);
    w.Int("MaxPixelDistance", s.MaxPixelDistance, 50);
    w.Int("SmallWidthHeight", s.SmallWidthHeight, 14);
    w.Int("WidthHeight", s.WidthHeight, 28);
    w.Int("ClusterStyle", static_cast<int>(s.Style), 0);
    w.Bool("FillClusterList", s.FillClusterList, false);
    w.Bool("DrawWhenMoving", s.DrawWhenMoving, true);
    w.Bool("Proportional", s.Proportional, false);
    w.Bool("Clickable", s.Clickable, true);
    w.Bool("ZoomWhenClicked", s.ZoomWhenClicked, true);
    w.Bool("ClusterUseOnAddShapeTo", s.UseAddShapeToCluster, false);
    w.Bool("ClusterUseOnDraw", s.UseDrawCluster, false);
    w.Bool("ClusterUseOnMouseOver", s.UseMouseOverCluster, false);
    w.Bool("ClusterUseOnMouseOut", s.UseMouseOutCluster, false);
    w.Bool("ClusterUseOnColorSize", s.UseColorSizeCluster, false);
    return w.Result();
}

void TClusterSettingsForms::SetPropertiesString(TClusterSettings& s, const QString& aText) {
    const TPropertiesReader r(aText);
    s.Opacity = r.Byte("Opacity", 100);
    s.SetMinZoom(r.Byte("MinZoom", 9));
    s.SetMaxZoom(r.Byte("MaxZoom", 20));
    s.Color = r.Color("Color", 0xFF000000);
    s.BorderColor = r.Color("BorderColor", 0xFF000000);
    s.BorderSize = static_cast<std::int32_t>(r.Int("BorderSize", 3, INT32_MIN, INT32_MAX));
    s.TextColor = r.Color("TextColor", 0xFFFFFFFF);
    s.FontSize = static_cast<std::int32_t>(r.Int("FontSize", 10, INT32_MIN, INT32_MAX));
    s.SwitchZoom = r.Byte("SwitchZoom", 12);
    s.MaxPixelDistance = r.Byte("MaxPixelDistance", 50);
    s.SmallWidthHeight = r.Byte("SmallWidthHeight", 14);
    s.WidthHeight = r.Byte("WidthHeight", 28);
    s.Style = r.Enum("ClusterStyle", TClusterStyle::csEllipse, cStyleMax);
    s.FillClusterList = r.Bool("FillClusterList", false);
    s.DrawWhenMoving = r.Bool("DrawWhenMoving", true);
    s.Proportional = r.Bool("Proportional", false);
    s.Clickable = r.Bool("Clickable", true);
    s.ZoomWhenClicked = r.Bool("ZoomWhenClicked", true);
    s.UseAddShapeToCluster = r.Bool("ClusterUseOnAddShapeTo", false);
    s.UseDrawCluster = r.Bool("ClusterUseOnDraw", false);
    s.UseMouseOverCluster = r.Bool("ClusterUseOnMouseOver", false);
    s.UseMouseOutCluster = r.Bool("ClusterUseOnMouseOut", false);
    s.UseColorSizeCluster = r.Bool("ClusterUseOnColorSize", false);
}

void TClusterSettingsForms::AssignGroup(const TClusterSettings& aSettings, TECShapes* aGroup) {
    if (!aGroup)
        return;
    const TClusterManagerValues v = ClusterManagerValues(aSettings);
    TECClusterManager& m = aGroup->ClusterManager();
    m.setColor(v.Color);
    m.setTextColor(v.TextColor);
    m.setBorderColor(v.BorderColor);
    m.setBorderSize(v.BorderSize);
    m.setOpacity(v.Opacity);
    m.setFontSize(v.FontSize);
    m.FillClusterList = v.FillClusterList;
    m.setMaxZoom(v.MaxZoom);
    m.setMinZoom(v.MinZoom);
    m.setMaxPixelDistance(v.MaxPixelDistance);
    m.setWidthHeight(v.WidthHeight); // already 0 for clusters that cannot be clicked
    m.DrawWhenMoving = v.DrawWhenMoving;
    m.Proportional = v.Proportional;
    m.Clickable = v.Clickable;
    m.ZoomWhenClicked = v.ZoomWhenClicked;
    m.OnColorSizeCluster = aSettings.OnColorSizeCluster();
    m.OnAddShapeToCluster = aSettings.OnAddShapeToCluster();
    m.OnDrawCluster = aSettings.OnDrawCluster();
    m.OnMouseOverCluster = aSettings.OnMouseOverCluster();
    m.OnMouseOutCluster = aSettings.OnMouseOutCluster();
}
