// The marker text form of a marker list: one marker per line, each a row of key "=" value ";"
// entries in a fixed key order. The free texts ("name", "desc", "prop", "title", "icon") carry
// ";", "=", CR and LF as "#" + decimal code + "#"; only those four codes are read back, so the
// property text's own codes ("#44#" and the like) pass through untouched. Reals use ".",
// Booleans are "true"/"false" (any case on reading), colours "#RRGGBB".

#include "uECShapeText.h"
#include "uECShapes.h"

#include <QStringList>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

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

} // namespace

// Fills a record from one line, with a default for each entry that is absent. The record is filled
// even when the line is damaged; a caller that cares passes aWhole and decides by it.
TECMarkerRecord ReadMarkerRecord(const QString& aLine, bool* aWhole) {
    const TEntries e(aLine);
    TECMarkerRecord r;
    r.Name = DecodeFree(e.Text("name"));
    r.Description = DecodeFree(e.Text("desc"));
    r.Properties = DecodeFree(e.Text("prop"));
    r.Address = DecodeFree(e.Text("adress"));
    r.Clickable = e.Bool("clickable", true);
    r.Altitude = e.Real("alt", -9999);
    // The presence of "kml.c" alone switches size, colour, hover colour and icon style to their
    // "kml." keys. Such a line without "kml.w" gets the width 16, even if it has a "w".
    const bool kml = e.Has("kml.c");
    r.Width = e.Int(kml ? "kml.w" : "w", 16);
    r.Height = e.Int(kml ? "kml.h" : "h", 16);
    r.Tag = e.Int("tag", 0);
    r.ZIndex = e.Int("zindex", 0);
    r.Draggable = e.Bool("drag", false);
    r.Visible = e.Bool("visible", true);
    r.Latitude = e.Real("lat", -1);
    r.Longitude = e.Real("lng", -1);
    r.Hint = DecodeFree(e.Text("title"));
    r.Opacity = e.Int("opacity", 100);
    r.Rotation = e.Bool("rot", false);
    r.Angle = e.Int("ang", 0);
    r.Focusable = e.Bool("foc", true);
    r.XAnchor = e.Int("xa", -7777);
    r.YAnchor = e.Int("ya", -7777);
    r.IconId = e.Int("icon-id", -1);
    r.FileName = DecodeFree(e.Text("icon"));
    r.Color = e.Colour(kml ? "kml.c" : "color", cDefaultShapeColor);
    // An unreadable hover colour keeps the marker's own: read twice with two defaults to tell.
    const char* hoverKey = kml ? "kml.hc" : "hcolor";
    r.HoverColor = e.Colour(hoverKey, 0);
    // An unreadable value comes back as 0 the first time and 1 the second, so the reads differ; a
    // readable one gives the same colour twice.
    r.HasHoverColor = e.Has(hoverKey) && r.HoverColor == e.Colour(hoverKey, 1);
    r.FitBounds = e.Bool("fit", false);
    r.Scale = e.Real("scale", 1);
    r.Clusterable = e.Bool("cl", true);
    // The bounds default to the marker's own position, so these reads must follow "lat" and "lng";
    // a line without them gets a box shrunk to that point.
    r.BoundNorth = e.Real("no", r.Latitude);
    r.BoundSouth = e.Real("so", r.Latitude);
    r.BoundEast = e.Real("ea", r.Longitude);
    r.BoundWest = e.Real("we", r.Longitude);
    // Clamped to the known styles: 42 becomes siSquare and -3 becomes si3D.
    r.StyleIcon = EnumFromOrdinal<TECStyleIcon, TECStyleIcon::siSquare>(e.Int(kml ? "kml.si" : "si", 0));
    if (r.StyleIcon == TECStyleIcon::siText) {
        r.FontSize = e.Int("fs", 10);
        r.FontFamily = e.Text("fn");
        r.FontBold = e.Bool("fb", false);
    }
    r.HoverIconId = e.Int("hi", -1);
    r.Time = e.Real("time", 0);
    r.EnabledHover = e.Bool("ehover", true);
    if (aWhole) {
        // The record's default of -1 is also a real latitude and longitude, so it can't show that
        // an entry is absent. Reading again with NaN as the default does.
        const double none = std::numeric_limits<double>::quiet_NaN();
        *aWhole = e.IsWhole() && std::isfinite(e.Real("lat", none)) && std::isfinite(e.Real("lng", none));
    }
    return r;
}

// Shared by SetToTxt and AddMarkers, so a marker comes out the same from either. A field added to
// the record has to be copied here as well as read in ReadMarkerRecord.
void ApplyMarkerRecord(TECShapeMarker& aMarker, const TECMarkerRecord& r) {
    aMarker.SetName(r.Name);
    aMarker.SetDescription(r.Description);
    aMarker.setProperties(r.Properties);
    aMarker.Address = r.Address;
    aMarker.SetClickable(r.Clickable);
    aMarker.Altitude = r.Altitude;
    aMarker.setWidth(r.Width);
    aMarker.setHeight(r.Height);
    aMarker.SetTag(r.Tag);
    aMarker.SetZIndex(r.ZIndex);
    aMarker.SetDraggable(r.Draggable);
    aMarker.SetVisible(r.Visible);
    aMarker.SetPosition(r.Latitude, r.Longitude);
    aMarker.SetHint(r.Hint);
    aMarker.SetOpacity(r.Opacity);
    aMarker.SetRotation(r.Rotation);
    aMarker.setAngle(r.Angle);
    aMarker.Focusable = r.Focusable;
    aMarker.setXAnchor(r.XAnchor);
    aMarker.setYAnchor(r.YAnchor);
    aMarker.IconId = r.IconId;
    aMarker.FileName = r.FileName;
    aMarker.SetColor(r.Color);
    // Without a readable hover colour in the line, the setter is not called and the marker keeps
    // what it has.
    if (r.HasHoverColor)
        aMarker.SetHoverColor(r.HoverColor);
    aMarker.FitBounds = r.FitBounds;
    aMarker.SetScale(r.Scale);
    aMarker.SetClusterable(r.Clusterable);
    aMarker.BoundNorth = r.BoundNorth;
    aMarker.BoundSouth = r.BoundSouth;
    aMarker.BoundEast = r.BoundEast;
    aMarker.BoundWest = r.BoundWest;
    aMarker.setStyleIcon(r.StyleIcon);
    // ReadMarkerRecord fills the font fields for siText only, so for other styles the marker's own
    // font is left alone.
    if (r.StyleIcon == TECStyleIcon::siText) {
        aMarker.FontSize = r.FontSize;
        aMarker.FontFamily = r.FontFamily;
        aMarker.FontBold = r.FontBold;
    }
    aMarker.HoverIconId = r.HoverIconId;
    aMarker.Time = r.Time;
    aMarker.SetEnabledHover(r.EnabledHover);
}

namespace {

// Writes the plain keys only: a marker read from "kml." keys goes out with "w", "h", "color",
// "hcolor" and "si". The key spellings, "adress" included, have to match those in
// ReadMarkerRecord, or the value falls back to its default on loading.
QString WriteMarker(const TECShapeMarker& aMarker) {
    QString line;
    auto add = [&line](const char* aKey, const QString& aValue) {
        // A tag of 7 becomes "tag=7;". The value goes in as it is, so free text has to be encoded
        // before it gets here.
        line += QLatin1String(aKey) + u'=' + aValue + u';';
    };
    const TLatLng p = aMarker.Position();
    // A name "a;b" is written as "a#59#b"; a bare ";" would end the entry early, and a bare line
    // feed would split the marker in two when SetToTxt reads it.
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
    // The same condition as on reading: font entries exist only for text icons.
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
    // Besides giving other kinds an empty text, this check is what permits the cast to
    // TECShapeMarker below.
    if (fKind != TECShapeKind::skMarker)
        return {};
    QStringList lines;
    for (const auto& shape : ReadSnapshot())
        lines.append(WriteMarker(static_cast<const TECShapeMarker&>(*shape)));
    return lines.join(QLatin1String("\r\n"));
}

// Adds one marker per non-blank line and removes none of those already in the list. Lists of
// another kind ignore the text.
void TECShapeList::SetToTxt(const QString& aText) {
    if (fKind != TECShapeKind::skMarker)
        return;
    // Splitting at LF and trimming drops the CR too, so both line endings are read. Blank lines go
    // before max is taken, so the total given to the hook equals the number of markers to load.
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
        // The position is a placeholder that ApplyMarkerRecord replaces at once.
        TECShapeMarker* marker = Add(-1, -1);
        ApplyMarkerRecord(*marker, ReadMarkerRecord(lines[i]));
        if (group->OnLoadShapes) {
            bool cancel = false;
            TOnLoadShapes hook = group->OnLoadShapes; // the hook may replace itself
            hook(group, marker->ClassName(), i + 1, max, cancel);
            // Once the token has expired the group is gone, so not even EndUpdate may be called.
            // This test has to come before anything else that uses group.
            if (alive.expired())
                return;
            // The marker just added stays in the list; leaving by break still reaches EndUpdate,
            // which pairs with BeginUpdate.
            if (cancel)
                break;
        }
    }
    group->EndUpdate();
}

// Adds one batch of records already read, so that a long list can be loaded in several calls.
// False tells the caller to stop: the hook cancelled, or the group was destroyed during it. The
// result doesn't say which, so the caller must check that the group still exists before using it.
// An empty batch or a list of another kind returns true and adds nothing.
bool TECShapeList::AddMarkers(const TECMarkerRecord* aRecords, int aCount, int aFirstIndex, int aMax) {
    if (fKind != TECShapeKind::skMarker || aCount <= 0)
        return true;
    TECShapes* group = fGroup;
    const std::weak_ptr<int> alive = group->AliveToken();
    group->BeginUpdate();
    for (int i = 0; i < aCount; ++i) {
        TECShapeMarker* marker = Add(-1, -1);
        ApplyMarkerRecord(*marker, aRecords[i]);
        if (group->OnLoadShapes) {
            bool cancel = false;
            TOnLoadShapes hook = group->OnLoadShapes;
            // Progress counts over the whole load, from 1: with aFirstIndex 200, the first record
            // of this batch is reported as 201 of aMax.
            hook(group, marker->ClassName(), aFirstIndex + i + 1, aMax, cancel);
            if (alive.expired())
                return false;
            if (cancel) {
                // The group is still alive here, so its update is closed before leaving; the
                // return above can't do that.
                group->EndUpdate();
                return false;
            }
        }
    }
    group->EndUpdate();
    return true;
}
