// A layer's group settings writing their style onto the map's objects: the group, each
// marker with its picture, points of interest, lines and polygons. Every write to a group's
// shapes sits in an update bracket of the group, so the map redraws once per bracket.

#include "uGroupSettings.h"

#include "uClusterSettingsForms.h"
#include "uecNativeShapeHelpers.h"

namespace {

// Closes the bracket on every way out.
class TGroupUpdate {
public:
    // The group may be null, so callers can pass getGroup() of a shape straight in; both ends of
    // the bracket then do nothing.
    explicit TGroupUpdate(TECShapes* aGroup) : fGroup(aGroup) {
        if (fGroup)
            fGroup->BeginUpdate();
    }
    ~TGroupUpdate() {
        if (fGroup)
            fGroup->EndUpdate();
    }
    // A copy would call EndUpdate a second time for a single BeginUpdate, so the bracket can be
    // neither copied nor assigned.
    TGroupUpdate(const TGroupUpdate&) = delete;
    TGroupUpdate& operator=(const TGroupUpdate&) = delete;

private:
    // Not owned; the group must outlive the bracket, because the destructor still calls it.
    TECShapes* fGroup;
};

// Stops at the first listed field that has a value on the shape; an empty list gives false.
bool HasAnyValue(const TECShape& aShape, const TPOIFields& aFields) {
    for (const TPOIField field : aFields)
        if (TECShapeHelper::HasPropertyValue(aShape, field))
            return true;
    return false;
}

// Compares identity, not pixels: copies of a QImage share one cache key until either is changed,
// while the same picture decoded twice has two keys. A marker without a graphic shows nothing, so
// it never matches.
bool ShowsBitmap(const TECShapeMarker& aMarker, const QImage& aBitmap) {
    return !aMarker.Graphic().isNull() && aMarker.Graphic().cacheKey() == aBitmap.cacheKey();
}

// Sizes a marker to the picture it now shows, with a hit box over the whole picture when it
// takes clicks, and sets its anchor and scale; a change of anchor or scale sits in one update
// bracket of the group.
void FitMarkerToBitmap(TECShapeMarker& aMarker, const QImage& aBitmap, bool aClickable, int aXAnchor,
                       int aYAnchor, double aScale) {
    aMarker.setWidth(aBitmap.width());
    aMarker.setHeight(aBitmap.height());
    // A marker that was clickable in a layer that isn't also comes through here, so its clicks get
    // switched off. When neither is clickable, the hit box is left alone.
    if (aMarker.Clickable() || aClickable) {
        aMarker.SetClickable(aClickable);
        aMarker.SetHitBox(QRect(0, 0, aBitmap.width(), aBitmap.height()));
    }
    // Compared first, so a marker that already has these values opens no bracket and causes no
    // redraw of its group.
    if (aMarker.Scale() != aScale || aMarker.XAnchor() != aXAnchor || aMarker.YAnchor() != aYAnchor) {
        const TGroupUpdate update(aMarker.getGroup());
        if (aMarker.Scale() != aScale)
            aMarker.SetScale(aScale);
        if (aMarker.XAnchor() != aXAnchor)
            aMarker.setXAnchor(aXAnchor);
        if (aMarker.YAnchor() != aYAnchor)
            aMarker.setYAnchor(aYAnchor);
    }
}

} // namespace

void TGroupSettings::AssignGroup(TECShapes* aGroup) const {
    if (!aGroup)
        return;
    // Lives until the method returns, so all the writes below, including those made by the
    // children, fall in one bracket.
    const TGroupUpdate update(aGroup);
    // The group takes a non-const pointer, hence the cast. It points at this very object and not
    // at a copy, so the settings must live as long as the group uses them.
    aGroup->SetData(const_cast<TGroupSettings*>(this));
    aGroup->SetClickable(Clickable);
    aGroup->setClusterable(Clusterable);
    if (const TClusterSettings* cluster = ClusterSettings())
        TClusterSettingsForms::AssignGroup(*cluster, aGroup);
    // With label settings, the lines and polygons keep what the label settings gave them and only
    // the other two follow LabelsVisible. Without them, the labels of all four kinds are off.
    if (const TLabelSettings* label = LabelSettings()) {
        label->AssignGroup(aGroup);
        // Set after the label settings have written to the group, so that the layer's own switch
        // decides.
        aGroup->Pois().Labels().Visible = LabelsVisible;
        aGroup->Markers().Labels().Visible = LabelsVisible;
    } else {
        aGroup->Pois().Labels().Visible = false;
        aGroup->Markers().Labels().Visible = false;
        aGroup->Lines().Labels().Visible = false;
        aGroup->Polygones().Labels().Visible = false;
    }
    aGroup->SetZIndex(ZIndex);
    aGroup->DontScaleToZoom = DontScaleToZoom;
    aGroup->setMinZoom(MinZoom());
    aGroup->setMaxZoom(MaxZoom());
    aGroup->Serialize = Serialize;
    aGroup->ShowHint = ShowHint || EnabledHint;
    if (const TMarkerSettings* marker = MarkerSettings())
        marker->AssignGroup(aGroup);
    // Comes after the marker settings have styled the group, so the layer's visibility is the one
    // that stands.
    aGroup->setVisible(Visible());
}

void TGroupSettings::AssignMarker(TECShapeMarker* aMarker) const {
    if (!aMarker)
        return;
    const TGroupUpdate update(aMarker->getGroup());
    if (StyleIcon == TECStyleIcon::siSVG && !SVGImage.isEmpty())
        aMarker->FileName = SVGImage;
    // Anchors of the first picture, as a start; AssignImageToMarker replaces them with those of
    // the picture it really sets.
    aMarker->setXAnchor(GetXAnchorOf(0));
    aMarker->setYAnchor(GetYAnchorOf(0));
    // Icon style, colour and scale come from the marker settings. Without those the marker keeps
    // its own three values, while the layer values below are still written.
    if (const TMarkerSettings* marker = MarkerSettings()) {
        aMarker->setStyleIcon(marker->StyleIcon);
        aMarker->SetColor(marker->Color);
        aMarker->SetScale(marker->Scale);
    }
    aMarker->SetZIndex(ZIndex);
    aMarker->SetRotation(Rotation);
    aMarker->FontBold = TextBold;
    aMarker->FontItalic = TextItalic;
    aMarker->FontSize = FontSize;
    aMarker->FontFamily = FontFamily;
    aMarker->setProperty(TPOIFieldHelper::ToMarkerString(TPOIField::fldGroupType),
                         TGroupTypeHelper::ToString(GroupType()));
    aMarker->SetVisible(InitialVisible);
    aMarker->SetClickable(Clickable);
    aMarker->SetEnabledHover(EnabledHint);
    // A flag that is off leaves the handler already on the marker in place; it doesn't clear it.
    if (UseOnMarkerClick)
        aMarker->OnShapeClick = OnMarkerClick;
    if (UseOnMarkerDblClick)
        aMarker->OnShapeDblClick = OnMarkerDblClick;
    if (UseOnMarkerRightClick)
        aMarker->OnShapeRightClick = OnMarkerRightClick;
    if (UseOnMarkerMouseOver)
        aMarker->OnShapeMouseOver = OnMarkerMouseOver;
    // A marker with a value in one of these fields gets the draw handler even when the layer's
    // flag is off. Its properties must therefore be filled in before this method is called.
    if (UseOnMarkerBeforeDraw || HasAnyValue(*aMarker, fldsOnBeforeMarkerDraw))
        aMarker->OnShapeBeforeDraw = OnMarkerBeforeDraw;
    if (UseOnMarkerAfterDraw || HasAnyValue(*aMarker, fldsOnAfterMarkerDraw))
        aMarker->OnShapeAfterDraw = OnMarkerAfterDraw;
    // The scale handler sits on the group, so assigning one marker sets it for the whole group.
    if (UseOnMarkerGetScale && aMarker->getGroup())
        aMarker->getGroup()->OnGetScale = OnMarkerGetScale;
    aMarker->SetClusterable(Clusterable);
}

void TGroupSettings::AssignImageToMarker(TECShapeMarker* aMarker, int aIndex) const {
    // GetBitmap answers an index outside the list with the first picture, so the range is checked
    // here. With three pictures, indexes -1 and 3 leave the marker as it is.
    if (!aMarker || aIndex < 0 || !HasBitmap() || aIndex >= BitmapCount() || !MarkerSettings())
        return;
    const QImage* bitmap = GetBitmap(aIndex);
    // A marker that already shows this picture is left wholly alone: size, anchors, scale and
    // image index stay too.
    if (!bitmap || ShowsBitmap(*aMarker, *bitmap))
        return;
    aMarker->SetGraphic(*bitmap, false); // the layer keeps its picture
    TECShapeHelper::SetImageIndex(*aMarker, aIndex);
    FitMarkerToBitmap(*aMarker, *bitmap, Clickable, GetXAnchorOf(aIndex), GetYAnchorOf(aIndex),
                      MarkerSettings()->Scale);
}

void TGroupSettings::AssignImageToMarker(TECShapeMarker* aMarker, const QImage* aBitmap,
                                         bool aMarkerOwnsGraphic) const {
    if (!aMarker)
        return;
    // Without a usable picture the layer's first one is used. Without marker settings that call
    // returns at once, so the marker stays unchanged and MarkerSettings() can be used freely
    // below.
    if (!aBitmap || aBitmap->isNull() || !MarkerSettings()) {
        AssignImageToMarker(aMarker, 0);
        return;
    }
    if (ShowsBitmap(*aMarker, *aBitmap))
        return;
    aMarker->IconId = -1;
    aMarker->FileName.clear();
    aMarker->SetGraphic(*aBitmap, aMarkerOwnsGraphic);
    // The picture need not be in the layer's list, so its anchors are worked out from the picture
    // itself and not from an index.
    FitMarkerToBitmap(*aMarker, *aBitmap, Clickable, GetXAnchor(aBitmap), GetYAnchor(aBitmap),
                      MarkerSettings()->Scale);
}

void TGroupSettings::AssignPOI(TECShapePOI* aPoi) const {
    const TPoiSettings* poi = POISettings();
    if (!aPoi || !poi)
        return;
    const TGroupUpdate update(aPoi->getGroup());
    aPoi->FontSize = FontSize;
    aPoi->FontFamily = FontFamily;
    aPoi->SetColor(poi->Color);
    aPoi->FontBold = TextBold;
    aPoi->FontItalic = TextItalic;
    aPoi->SetEnabledHover(EnabledHint);
    aPoi->SetClickable(Clickable);
    aPoi->setProperty(TPOIFieldHelper::ToMarkerString(TPOIField::fldGroupType),
                      TGroupTypeHelper::ToString(GroupType()));
}

void TGroupSettings::AssignShapeLine(TECShapeLine* aLine) const {
    if (!aLine)
        return;
    // This bracket is the line's own and is closed by hand at the end, so a return added in
    // between must call EndUpdate first.
    aLine->BeginUpdate();
    if (const TLineSettings* line = LineSettings())
        aLine->SetColor(line->Color);
    aLine->SetBorderColor(BorderColor);
    aLine->SetBorderSize(BorderSize);
    aLine->setProperty(TPOIFieldHelper::ToMarkerString(TPOIField::fldGroupType),
                       TGroupTypeHelper::ToString(GroupType()));
    aLine->SetClickable(Clickable);
    if (UseOnMarkerClick)
        aLine->OnShapeClick = OnMarkerClick;
    if (UseOnMarkerDblClick)
        aLine->OnShapeDblClick = OnMarkerDblClick;
    if (UseOnMarkerRightClick)
        aLine->OnShapeRightClick = OnMarkerRightClick;
    if (UseOnMarkerMouseOver)
        aLine->OnShapeMouseOver = OnMarkerMouseOver;
    // Here only the flag counts; the line's own fields aren't looked at as AssignMarker does for a
    // marker.
    if (UseOnMarkerBeforeDraw)
        aLine->OnShapeBeforeDraw = OnMarkerBeforeDraw;
    if (UseOnMarkerAfterDraw)
        aLine->OnShapeAfterDraw = OnMarkerAfterDraw;
    // Restyles the whole group again for each line, and does nothing for a line without a group.
    // The line's remaining values are written after it.
    AssignGroup(aLine->getGroup());
    aLine->SetWeight(Weight);
    aLine->SetPenStyle(PenStyle);
    aLine->SetHoverColor(HoverColor);
    // The same colour as the normal border, so hovering changes only the line's own colour.
    aLine->SetHoverBorderColor(BorderColor);
    aLine->SetVisible(InitialVisible);
    aLine->EndUpdate();
}

void TGroupSettings::AssignPolygone(TECShapePolygone* aPolygone) const {
    if (!aPolygone)
        return;
    // A polygon is styled as a line first. That call has closed its update bracket by the time the
    // fill is set, which is why Update follows at the end.
    AssignShapeLine(aPolygone);
    aPolygone->FillColor = BackgroundColor;
    aPolygone->FillOpacity = Opacity();
    aPolygone->Update();
}
