/*
 * Turns shape groups into text lines and back. Saving builds the whole text in memory and opens
 * the target only once the groups have been converted, so a line that cannot be read costs nothing
 * on disk. Loading sorts the lines into sections first and touches the groups in a second pass, so
 * a malformed file is refused before any group has changed. The write and read helpers are pairs
 * that must agree on their keys. Polygons go through the line helpers, while markers use the
 * marker list's own text form.
 */
#include "uECShapesFile.h"

#include "uAtomicFile.h"
#include "uECShapeText.h"
#include "uECShapes.h"

#include <QFile>
#include <QStringList>

#include <cmath>
#include <memory>

namespace {

// Loading compares this whole text with the first line, so changing it makes files saved earlier
// unreadable.
const QString cSignature = QStringLiteral("QuillmereFMX shapes 1");
// Checked against the size on disk before reading, so an oversized file is refused without being
// pulled into memory. A file of exactly 536870912 bytes still passes.
constexpr qint64 cMaxFileBytes = 512LL * 1024 * 1024; // far beyond any chart's shapes

// What every drawn shape of the file carries.
void WriteCommon(QString& aLine, const TECShape& aShape) {
    // Entries are closed by a semicolon, so free text such as names goes through EncodeShapeText
    // before it gets here; numbers and flags are added as they are.
    auto add = [&aLine](const char* aKey, const QString& aValue) {
        aLine += QLatin1String(aKey) + u'=' + aValue + u';';
    };
    add("name", EncodeShapeText(aShape.Name()));
    add("desc", EncodeShapeText(aShape.Description()));
    add("title", EncodeShapeText(aShape.Hint()));
    add("showhint", ShapeTextBool(aShape.ShowHint()));
    add("prop", EncodeShapeText(aShape.getProperties()));
    add("visible", ShapeTextBool(aShape.Visible()));
    add("clickable", ShapeTextBool(aShape.Clickable()));
    add("drag", ShapeTextBool(aShape.Draggable()));
    add("zindex", QString::number(aShape.ZIndex()));
    add("opacity", QString::number(aShape.Opacity()));
    add("tag", QString::number(aShape.Tag()));
    add("scale", ShapeTextReal(aShape.Scale()));
    add("color", ShapeTextColour(aShape.Color(), true));
    add("hcolor", ShapeTextColour(aShape.HoverColor(), true));
    add("bcolor", ShapeTextColour(aShape.BorderColor(), true));
    add("hbcolor", ShapeTextColour(aShape.HoverBorderColor(), true));
    add("bsize", QString::number(aShape.BorderSize()));
    add("ehover", ShapeTextBool(aShape.EnabledHover()));
}

// The second argument of the typed getters is the value for a key that is absent, so a file
// lacking some keys still loads. Text keys pass no such value.
void ReadCommon(TECShape& aShape, const TECTextEntries& aEntries) {
    aShape.SetName(DecodeShapeText(aEntries.Text("name")));
    aShape.SetDescription(DecodeShapeText(aEntries.Text("desc")));
    aShape.SetHint(DecodeShapeText(aEntries.Text("title")));
    aShape.SetShowHint(aEntries.Bool("showhint", true));
    aShape.setProperties(DecodeShapeText(aEntries.Text("prop")));
    aShape.SetVisible(aEntries.Bool("visible", true));
    aShape.SetClickable(aEntries.Bool("clickable", true));
    aShape.SetDraggable(aEntries.Bool("drag", false));
    aShape.SetZIndex(aEntries.Int("zindex", 0));
    aShape.SetOpacity(aEntries.Int("opacity", 100));
    aShape.SetTag(aEntries.Int("tag", 0));
    aShape.SetScale(aEntries.Real("scale", 1));
    // Colours and border size fall back on what the shape already has, so a newly made shape keeps
    // its own defaults.
    aShape.SetColor(aEntries.Colour("color", aShape.Color()));
    aShape.SetHoverColor(aEntries.Colour("hcolor", aShape.HoverColor()));
    aShape.SetBorderColor(aEntries.Colour("bcolor", aShape.BorderColor()));
    aShape.SetHoverBorderColor(aEntries.Colour("hbcolor", aShape.HoverBorderColor()));
    aShape.SetBorderSize(aEntries.Int("bsize", aShape.BorderSize()));
    aShape.SetEnabledHover(aEntries.Bool("ehover", true));
}

QString WritePoi(const TECShapePOI& aPoi) {
    QString line;
    WriteCommon(line, aPoi);
    auto add = [&line](const char* aKey, const QString& aValue) {
        line += QLatin1String(aKey) + u'=' + aValue + u';';
    };
    const TLatLng p = aPoi.Position();
    add("lat", ShapeTextReal(p.Latitude));
    add("lng", ShapeTextReal(p.Longitude));
    // Enums are stored as ordinals: reordering or inserting enumerators would change the meaning
    // of files already saved.
    add("shape", QString::number(static_cast<int>(aPoi.POIShape())));
    add("w", QString::number(aPoi.Width()));
    add("h", QString::number(aPoi.Height()));
    add("px", ShapeTextBool(aPoi.UnitPixel()));
    add("pen", QString::number(static_cast<int>(aPoi.PenStyle())));
    add("ang", QString::number(aPoi.Angle()));
    add("text", EncodeShapeText(aPoi.Text));
    add("fs", QString::number(aPoi.FontSize));
    add("fn", EncodeShapeText(aPoi.FontFamily));
    add("fb", ShapeTextBool(aPoi.FontBold));
    add("fi", ShapeTextBool(aPoi.FontItalic));
    return line;
}

// Expects a POI that was just added: its position and look are overwritten from the entries, with
// 0,0 and a 10 by 10 size when those keys are missing.
void ReadPoi(TECShapePOI& aPoi, const QString& aLine) {
    const TECTextEntries e(aLine);
    ReadCommon(aPoi, e);
    aPoi.SetPosition(e.Real("lat", 0), e.Real("lng", 0));
    aPoi.SetPOIShape(EnumFromOrdinal<TPOIShape, TPOIShape::PoiNone>(e.Int("shape", 0)));
    aPoi.setWidth(e.Int("w", 10));
    aPoi.setHeight(e.Int("h", 10));
    aPoi.SetUnitPixel(e.Bool("px", true));
    aPoi.SetPenStyle(EnumFromOrdinal<TPenStyle, TPenStyle::psUserStyle>(e.Int("pen", 0)));
    aPoi.setAngle(e.Int("ang", 0));
    aPoi.Text = DecodeShapeText(e.Text("text"));
    aPoi.FontSize = e.Int("fs", 10);
    aPoi.FontFamily = DecodeShapeText(e.Text("fn"));
    aPoi.FontBold = e.Bool("fb", false);
    aPoi.FontItalic = e.Bool("fi", false);
}

// False when the routing thread holds the line: its points are being rebuilt.
bool WriteLine(const TECShapeLine& aLine, QString& aOut) {
    // The caller reuses one string for many shapes, so it starts empty here. When the result is
    // false it holds a half-built line that must not be written.
    aOut.clear();
    WriteCommon(aOut, aLine);
    auto add = [&aOut](const char* aKey, const QString& aValue) {
        aOut += QLatin1String(aKey) + u'=' + aValue + u';';
    };
    add("weight", QString::number(aLine.Weight()));
    add("pen", QString::number(static_cast<int>(aLine.PenStyle())));
    // Dashes of 4 and 2 become dash=4,2; an empty pattern gives an empty value, which ReadLine
    // turns back into no dashes.
    QStringList dashes;
    for (const double d : aLine.DashPattern)
        dashes.append(ShapeTextReal(d));
    add("dash", dashes.join(u','));
    add("type", QString::number(static_cast<int>(aLine.LineType)));
    add("dir", ShapeTextBool(aLine.ShowDirection));
    add("showtext", ShapeTextBool(aLine.ShowText));
    add("fill", ShapeTextColour(aLine.FillColor, true));
    add("fillop", QString::number(aLine.FillOpacity));
    add("brush", QString::number(static_cast<int>(aLine.BrushStyle)));
    // Only the points need the lock. Trying instead of waiting keeps the main thread from
    // blocking; on failure nothing was locked, so there is nothing to unlock.
    if (!aLine.TryLock())
        return false;
    QString points;
    // A reference into the line's own points, valid only until Unlock; that is why they are turned
    // into text before the lock is released.
    const std::vector<TECLinePoint>& all = aLine.PointsLocked();
    // 24 characters a point is just an estimate to spare reallocations; longer text still fits, as
    // the string grows.
    points.reserve(static_cast<qsizetype>(all.size()) * 24);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i > 0)
            points += u'|';
        points += ShapeTextReal(all[i].Latitude) + u',' + ShapeTextReal(all[i].Longitude);
        // -9999 stands for no altitude and is left out; ReadLine puts it back for a point with two
        // parts. Two points, the second at 120, give 48.5,2.25|48.6,2.3,120.
        if (all[i].Altitude != -9999)
            points += u',' + ShapeTextReal(all[i].Altitude);
    }
    aLine.Unlock();
    add("pts", points);
    return true;
}

// Serves lines and polygons alike. Points are added to those the shape already has, so it is meant
// for a new, empty one.
void ReadLine(TECShapeLine& aLine, const QString& aText) {
    const TECTextEntries e(aText);
    ReadCommon(aLine, e);
    aLine.SetWeight(e.Int("weight", 3));
    aLine.SetPenStyle(EnumFromOrdinal<TPenStyle, TPenStyle::psUserStyle>(e.Int("pen", 0)));
    aLine.DashPattern.clear();
    // Entries that are not numbers, or not above 0 and below 1000, are dropped one by one: 4,x,0,2
    // leaves 4 and 2.
    for (const QString& d : e.Text("dash").split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const double value = d.toDouble(&ok);
        if (ok && value > 0 && value < 1000)
            aLine.DashPattern.push_back(value);
    }
    aLine.LineType = EnumFromOrdinal<TECLineType, TECLineType::ltDotLine>(e.Int("type", 0));
    aLine.ShowDirection = e.Bool("dir", false);
    aLine.ShowText = e.Bool("showtext", false);
    aLine.FillColor = e.Colour("fill", aLine.FillColor);
    aLine.FillOpacity = e.Int("fillop", aLine.FillOpacity);
    aLine.BrushStyle = EnumFromOrdinal<TBrushStyle, TBrushStyle::bsGraphic>(e.Int("brush", 0));
    // Bad points are skipped with continue, never by returning, so EndUpdate is reached for this
    // call.
    aLine.BeginUpdate();
    for (const QString& point : e.Text("pts").split(u'|', Qt::SkipEmptyParts)) {
        const QStringList parts = point.split(u',');
        // A point needs two or three parts; one with a different count is dropped and the rest of
        // the line is kept.
        if (parts.size() < 2 || parts.size() > 3)
            continue;
        // okAlt starts true because a point without altitude never runs the conversion that would
        // set it.
        bool okLat = false, okLng = false, okAlt = true;
        const double lat = parts[0].toDouble(&okLat), lng = parts[1].toDouble(&okLng);
        const double alt = parts.size() == 3 ? parts[2].toDouble(&okAlt) : -9999;
        if (okLat && okLng && okAlt && std::isfinite(lat) && std::isfinite(lng) && std::isfinite(alt))
            aLine.Add(lat, lng, alt);
    }
    aLine.EndUpdate();
}

// One group of the file, as read before anything is changed.
struct TSection {
    QString Name;
    int ZIndex = 0;
    // Still the raw text after the first equals sign; it is decoded only when the shapes are made.
    QStringList Markers, Pois, Lines, Polygones;
};

} // namespace

// Null groups and those with Serialize off are passed over. With none left the file holds just the
// signature, and it loads as a success that adds nothing.
bool SaveShapesToFile(const QString& aFileName, const std::vector<TECShapes*>& aGroups, QString& aError) {
    aError.clear();
    QStringList out{cSignature};
    QString text;
    for (TECShapes* group : aGroups) {
        if (!group || !group->Serialize)
            continue;
        out.append(QStringLiteral("group=name=%1;zindex=%2;")
                       .arg(EncodeShapeText(group->Name()))
                       .arg(group->ZIndex()));
        // The list's text has one marker per CR LF line; each gets its own prefix here, and
        // loading joins them again with the same separator.
        const QString markers = group->Markers().ToTxt();
        for (const QString& marker : markers.split(QLatin1String("\r\n"), Qt::SkipEmptyParts))
            out.append(QLatin1String("marker=") + marker);
        for (const auto& shape : group->Pois().ReadSnapshot())
            out.append(QLatin1String("poi=") + WritePoi(static_cast<const TECShapePOI&>(*shape)));
        // Both lists share one loop, and the list's address picks the prefix. The cast below is
        // unchecked, so both must hold only TECShapeLine objects or types derived from it.
        for (const TECShapeList* list : {&group->Lines(), &group->Polygones()}) {
            const QLatin1String kind(list == &group->Lines() ? "line=" : "polygon=");
            for (const auto& shape : list->ReadSnapshot()) {
                if (!WriteLine(static_cast<const TECShapeLine&>(*shape), text)) {
                    aError = QStringLiteral("a line of group \"%1\" is being rebuilt; nothing was saved")
                                 .arg(group->Name());
                    return false;
                }
                out.append(kind + text);
            }
        }
    }
    TAtomicFile file(aFileName);
    // The order matters: a failed open or write ends the condition early, so Commit runs only
    // after the complete text was accepted.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(out.join(QLatin1String("\r\n")).toUtf8() + "\r\n") < 0 || !file.Commit()) {
        aError =
            file.ErrorText().isEmpty() ? QStringLiteral("cannot write %1").arg(aFileName) : file.ErrorText();
        return false;
    }
    return true;
}

bool LoadShapesFromFile(const QString& aFileName,
                        const std::function<TECShapes*(const QString& aName)>& aGroupOf, QString& aError) {
    aError.clear();
    QFile file(aFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        aError = file.errorString();
        return false;
    }
    if (file.size() > cMaxFileBytes) {
        aError = QStringLiteral("%1 is too large for a shapes file").arg(aFileName);
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    // Splitting at LF and then dropping a trailing CR accepts files with either line ending.
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // An empty file still gives one empty line, which fails the comparison and is refused here.
    if (lines.isEmpty() || lines.front().trimmed() != cSignature) {
        aError = QStringLiteral("%1 is no shapes file").arg(aFileName);
        return false;
    }
    std::vector<TSection> sections;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // Blank lines, such as the one after the final CR LF, are skipped but still counted, so
        // reported line numbers match the file.
        if (line.trimmed().isEmpty())
            continue;
        // Only the first equals sign splits: group=name=A;zindex=2; gives the kind group and the
        // rest name=A;zindex=2;. Without one, or with one in front, the kind stays empty and ends
        // as an unknown entry.
        const qsizetype eq = line.indexOf(u'=');
        const QString kind = eq > 0 ? line.left(eq) : QString();
        const QString rest = eq > 0 ? line.mid(eq + 1) : QString();
        if (kind == QLatin1String("group")) {
            const TECTextEntries e(rest);
            sections.push_back({DecodeShapeText(e.Text("name")), e.Int("zindex", 0), {}, {}, {}, {}});
            continue;
        }
        // Shapes belong to the latest group line, so one must come first. The index counts from 0,
        // hence i + 1 in the message.
        if (sections.empty()) {
            aError = QStringLiteral("%1, line %2: a shape before any group").arg(aFileName).arg(i + 1);
            return false;
        }
        TSection& section = sections.back();
        if (kind == QLatin1String("marker"))
            section.Markers.append(rest);
        else if (kind == QLatin1String("poi"))
            section.Pois.append(rest);
        else if (kind == QLatin1String("line"))
            section.Lines.append(rest);
        else if (kind == QLatin1String("polygon"))
            section.Polygones.append(rest);
        else {
            aError = QStringLiteral("%1, line %2: unknown entry").arg(aFileName).arg(i + 1);
            return false;
        }
    }
    // The form has been checked by now. A group that aGroupOf does not give is skipped, and the
    // result is still true.
    for (const TSection& section : sections) {
        TECShapes* group = aGroupOf(section.Name);
        if (!group)
            continue;
        // Taken while the group surely exists; asking the group itself later could touch a freed
        // object.
        const std::weak_ptr<int> alive = group->AliveToken();
        group->BeginUpdate();
        group->SetZIndex(section.ZIndex);
        // The 0, 0 is a placeholder that ReadPoi replaces.
        for (const QString& poi : section.Pois)
            ReadPoi(*group->Pois().AddPoi(0, 0), poi);
        for (const QString& line : section.Lines)
            ReadLine(*group->Lines().AddLine(), line);
        for (const QString& polygon : section.Polygones)
            ReadLine(*group->AddPolygone(), polygon);
        group->EndUpdate();
        // Last: the loading hook may run the event loop, and the group may go meanwhile.
        if (!section.Markers.isEmpty() && !alive.expired())
            group->Markers().SetToTxt(section.Markers.join(QLatin1String("\r\n")));
    }
    return true;
}
