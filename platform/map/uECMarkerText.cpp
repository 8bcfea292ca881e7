// The marker text form of a marker list: one marker per line, each a row of key "=" value ";"
// entries in a fixed key order. The free texts ("name", "desc", "prop", "title", "icon") carry
// ";", "=", CR and LF as "#" + decimal code + "#"; only those four codes are read back, so the
// property text's own codes ("#44#" and the like) pass through untouched. Reals use ".",
// Booleans are "true"/"false" (any case on reading), colours "#RRGGBB".

#include "uECShapeText.h"
#include "uECShapes.h"

#include <QStringList>

namespace {

// The marker form's names for the shared pieces.
QString EncodeFree(const QString& aText) {
    return EncodeShapeText(aText);
}
QString DecodeFree(const QString& aText) {
    return DecodeShapeText(aText);
}
QString Real(double aValue) {
    return ShapeTextReal(aValue);
}
QString Bool(bool aValue) {
    return ShapeTextBool(aValue);
}
QString Colour(std::uint32_t aArgb) {
    return ShapeTextColour(aArgb);
}
using TEntries = TECTextEntries;

void ReadMarker(TECShapeMarker& aMarker, const QString& aLine) {
    const TEntries e(aLine);
    aMarker.SetName(DecodeFree(e.Text("name")));
    aMarker.SetDescription(DecodeFree(e.Text("desc")));
    aMarker.setProperties(DecodeFree(e.Text("prop")));
    aMarker.Address = DecodeFree(e.Text("adress"));
    aMarker.SetClickable(e.Bool("clickable", true));
    aMarker.Altitude = e.Real("alt", -9999);
    const bool kml = e.Has("kml.c");
    aMarker.setWidth(e.Int(kml ? "kml.w" : "w", 16));
    aMarker.setHeight(e.Int(kml ? "kml.h" : "h", 16));
    aMarker.SetTag(e.Int("tag", 0));
    aMarker.SetZIndex(e.Int("zindex", 0));
    aMarker.SetDraggable(e.Bool("drag", false));
    aMarker.SetVisible(e.Bool("visible", true));
    const double lat = e.Real("lat", -1), lng = e.Real("lng", -1);
    aMarker.SetPosition(lat, lng);
    aMarker.SetHint(DecodeFree(e.Text("title")));
    aMarker.SetOpacity(e.Int("opacity", 100));
    aMarker.SetRotation(e.Bool("rot", false));
    aMarker.setAngle(e.Int("ang", 0));
    aMarker.Focusable = e.Bool("foc", true);
    aMarker.setXAnchor(e.Int("xa", -7777));
    aMarker.setYAnchor(e.Int("ya", -7777));
    aMarker.IconId = e.Int("icon-id", -1);
    aMarker.FileName = DecodeFree(e.Text("icon"));
    aMarker.SetColor(e.Colour(kml ? "kml.c" : "color", cDefaultShapeColor));
    aMarker.SetHoverColor(e.Colour(kml ? "kml.hc" : "hcolor", aMarker.HoverColor()));
    aMarker.FitBounds = e.Bool("fit", false);
    aMarker.SetScale(e.Real("scale", 1));
    aMarker.SetClusterable(e.Bool("cl", true));
    aMarker.BoundNorth = e.Real("no", lat);
    aMarker.BoundSouth = e.Real("so", lat);
    aMarker.BoundEast = e.Real("ea", lng);
    aMarker.BoundWest = e.Real("we", lng);
    aMarker.setStyleIcon(
        EnumFromOrdinal<TECStyleIcon, TECStyleIcon::siSquare>(e.Int(kml ? "kml.si" : "si", 0)));
    if (aMarker.StyleIcon() == TECStyleIcon::siText) {
        aMarker.FontSize = e.Int("fs", 10);
        aMarker.FontFamily = e.Text("fn");
        aMarker.FontBold = e.Bool("fb", false);
    }
    aMarker.HoverIconId = e.Int("hi", -1);
    aMarker.Time = e.Real("time", 0);
    aMarker.SetEnabledHover(e.Bool("ehover", true));
}

QString WriteMarker(const TECShapeMarker& aMarker) {
    QString line;
    auto add = [&line](const char* aKey, const QString& aValue) {
        line += QLatin1String(aKey) + u'=' + aValue + u';';
    };
    const TLatLng p = aMarker.Position();
    add("name", EncodeFree(aMarker.Name()));
    add("desc", EncodeFree(aMarker.Description()));
    add("prop", EncodeFree(aMarker.getProperties()));
    add("adress", EncodeFree(aMarker.Address));
    add("clickable", Bool(aMarker.Clickable()));
    add("alt", Real(aMarker.Altitude));
    add("w", QString::number(aMarker.Width()));
    add("h", QString::number(aMarker.Height()));
    add("tag", QString::number(aMarker.Tag()));
    add("zindex", QString::number(aMarker.ZIndex()));
    add("drag", Bool(aMarker.Draggable()));
    add("visible", Bool(aMarker.Visible()));
    add("lat", Real(p.Latitude));
    add("lng", Real(p.Longitude));
    add("title", EncodeFree(aMarker.Hint()));
    add("opacity", QString::number(aMarker.Opacity()));
    add("rot", Bool(aMarker.Rotation()));
    add("ang", QString::number(aMarker.Angle()));
    add("foc", Bool(aMarker.Focusable));
    add("xa", QString::number(aMarker.XAnchor()));
    add("ya", QString::number(aMarker.YAnchor()));
    add("icon-id", QString::number(aMarker.IconId));
    add("icon", EncodeFree(aMarker.FileName));
    add("color", Colour(aMarker.Color()));
    add("hcolor", Colour(aMarker.HoverColor()));
    add("fit", Bool(aMarker.FitBounds));
    add("scale", Real(aMarker.Scale()));
    add("cl", Bool(aMarker.Clusterable()));
    add("no", Real(aMarker.BoundNorth));
    add("so", Real(aMarker.BoundSouth));
    add("ea", Real(aMarker.BoundEast));
    add("we", Real(aMarker.BoundWest));
    add("si", QString::number(static_cast<int>(aMarker.StyleIcon())));
    if (aMarker.StyleIcon() == TECStyleIcon::siText) {
        add("fs", QString::number(aMarker.FontSize));
        add("fn", aMarker.FontFamily);
        add("fb", Bool(aMarker.FontBold));
    }
    add("hi", QString::number(aMarker.HoverIconId));
    return line;
}

} // namespace

QString TECShapeList::ToTxt() const {
    if (fKind != TECShapeKind::skMarker)
        return {};
    QStringList lines;
    for (const auto& shape : ReadSnapshot())
        lines.append(WriteMarker(static_cast<const TECShapeMarker&>(*shape)));
    return lines.join(QLatin1String("\r\n"));
}

void TECShapeList::SetToTxt(const QString& aText) {
    if (fKind != TECShapeKind::skMarker)
        return;
    QStringList lines = aText.split(u'\n');
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    const int max = static_cast<int>(lines.size());
    // The loading hook may run the event loop: the group can be cleared or freed meanwhile.
    TECShapes* group = fGroup;
    const std::weak_ptr<int> alive = group->AliveToken();
    group->BeginUpdate();
    for (int i = 0; i < max; ++i) {
        TECShapeMarker* marker = Add(-1, -1);
        ReadMarker(*marker, lines[i]);
        if (group->OnLoadShapes) {
            bool cancel = false;
            TOnLoadShapes hook = group->OnLoadShapes; // the hook may replace itself
            hook(group, marker->ClassName(), i + 1, max, cancel);
            if (alive.expired())
                return;
            if (cancel)
                break;
        }
    }
    group->EndUpdate();
}
