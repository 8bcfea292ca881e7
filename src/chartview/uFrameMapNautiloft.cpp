/*
 * Draws catalogue products on the map as markers, lines and polygons, and keeps the product card,
 * the bounding rectangles and the check marks on the route and track pages in step with them. A
 * product goes from its geometry to shapes in one map group and a record in fShown; the shapes are
 * tagged with the product, and the product with its record. Clicks and page requests meet in
 * NLF_ShowCatalogItem. Products are not owned here, so they must leave the map before their
 * catalogue goes: the replacing hook saves their ids and hides them, and the replaced hook shows
 * them again from the new catalogue.
 */
#include "uFrameMapNautiloft.h"

#include "uCatalogueAdvice.h"
#include "uCustomContentFrame.h"
#include "uECMapShapes.h"
#include "uECNativeMap.h"
#include "uFloatingFrames.h"
#include "uFrameFloat_NautiloftCatalogItem.h"
#include "uGroupScaling.h"
#include "uGuardedCall.h"
#include "uInfoPane.h"
#include "uLogging.h"
#include "uNautiloft.h"
#include "uNautiloftTypes.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

namespace {

// The colours here are written alpha first: 0x64 is 100 of 255, so the chart stays visible through
// the fill.
constexpr std::uint32_t cHoverFill = 0x640061AA;
constexpr std::uint32_t cHoverBorder = 0xB00061AA;
constexpr int cLineWeight = 4;
// Serves twice: as the highest place the card may take, and as the room left under it when its
// largest height is worked out.
constexpr int cCardTop = 50;
constexpr int cCardGap = 8; // between the window's panels and the card

// The result starts as the incoming scale, so the scale stays unchanged when DoGetScale leaves its
// second argument alone.
void GetScale(TECShape* /*aShape*/, double& aScale) {
    double scaled = aScale;
    DoGetScale(aScale, scaled);
    aScale = scaled;
}

// A geometry position: X latitude, Y longitude.
bool ValidPosition(const QPointF& aPoint) {
    // The limits themselves count as valid, so the poles and longitude 180 pass. NaN and infinite
    // values fail.
    return std::isfinite(aPoint.x()) && std::isfinite(aPoint.y()) && std::abs(aPoint.x()) <= 90 &&
           std::abs(aPoint.y()) <= 180;
}

// One bad point rejects the whole part, because leaving just that point out would draw a different
// outline. Callers pass 2 for a line and 3 for a polygon.
bool ValidPart(const TPolygon& aPoints, std::size_t aMinCount) {
    return aPoints.size() >= aMinCount && std::all_of(aPoints.begin(), aPoints.end(), ValidPosition);
}

} // namespace

// What a shown product has on the map: its shapes (one, or one per part of a multi-geometry)
// and the bounds of what was drawn.
class TFrameMapNautiloft::TShapeRecord : public TObject {
public:
    // Not owned. It is followed when shapes are hidden and in the destructor, so the product must
    // outlive its record.
    TCatalogItem* Item = nullptr;
    bool Multi = false;
    // Weak, because shapes can leave the map without this record being told. Read them through
    // Alive, which passes over the ones that have gone.
    std::vector<std::weak_ptr<TECShape>> Shapes;
    QRectF Bounds; // left west, top north, right east, bottom south
    // Needed beside Bounds because a single point gives a rectangle of zero width and height,
    // which QRectF reports as null just like an unset one.
    bool HasBounds = false;

    // Widens the bounds point by point. The points (52, 4) and (51, 5) give left 4, top 52, right
    // 5 and bottom 51. North is the larger number, so top exceeds bottom and QRectF's height is
    // negative; take the edges one by one and do not use isEmpty or height.
    void Include(const TPolygon& aPoints) {
        for (const QPointF& p : aPoints) {
            const double lat = p.x(), lng = p.y();
            if (!HasBounds) {
                Bounds = QRectF(QPointF(lng, lat), QPointF(lng, lat));
                HasBounds = true;
                continue;
            }
            Bounds.setLeft(std::min(Bounds.left(), lng));
            Bounds.setRight(std::max(Bounds.right(), lng));
            Bounds.setTop(std::max(Bounds.top(), lat));
            Bounds.setBottom(std::min(Bounds.bottom(), lat));
        }
    }
    // Returns a separate list, so a caller can remove shapes while walking through it. The plain
    // pointers hold no ownership: use them at once and do not store them.
    std::vector<TECShape*> Alive() const {
        std::vector<TECShape*> shapes;
        for (const auto& weak : Shapes)
            if (const std::shared_ptr<TECShape> shape = weak.lock())
                shapes.push_back(shape.get());
        return shapes;
    }
};

TFrameMapNautiloft::TFrameMapNautiloft(TMapContext aContext) : fContext(std::move(aContext)) {
    RegisterCard();
}

// The facade's hooks are taken back and the products' tags cleared, since those tags point at
// records that are destroyed with fShown. Shapes still on the map keep their click handlers, which
// do nothing once fAlive has gone.
TFrameMapNautiloft::~TFrameMapNautiloft() {
    if (fNautiloft) {
        fNautiloft->OnCatalogReplacing = nullptr;
        fNautiloft->OnCatalogReplaced = nullptr;
    }
    for (auto& entry : fShown)
        entry.second->Item->SetTagObject(nullptr);
}

TFrameMapNautiloft::TColors TFrameMapNautiloft::ColorsOf(TPolyColorStyle aStyle) {
    // The first red value has alpha 0 and is fully transparent, while the other two are opaque. A
    // style without a case of its own gets the normal colours.
    switch (aStyle) {
    case TPolyColorStyle::csHighlight:
        return {0x640061AA, 0xB00061AA, 0xB00061AA};
    case TPolyColorStyle::csRed:
        return {0x00FF0000, 0xFFFF0000, 0xFFFF0000};
    case TPolyColorStyle::csNormal:
        break;
    }
    return {0x64009ADA, 0xB0009ADA, 0xB0009ADA};
}

void TFrameMapNautiloft::RegisterCard() {
    TFloatFrameClass card;
    card.NamePrefix = QStringLiteral("FrameNautiloftCatalogItem_%s");
    card.CanMove = true;
    card.CanResize = true;
    card.CanMinimize = false;
    card.AutoClose = false;
    // The registration is made on the class and not on one instance, so its callbacks can run
    // after this object has gone. Each one checks this token before it touches a member.
    std::weak_ptr<int> alive = fAlive;
    card.Wire = [this, alive](TFrameFloatCustom* aFrame) {
        if (auto* window = dynamic_cast<TFrameFloat_NautiloftCatalogItem*>(aFrame))
            window->OnRequestMaxHeight = [this, alive](TObject*, double& aMaxHeight) {
                // With an area 800 high and the card's top at 50, the card may be 800 - 50 - 50 =
                // 700 high. A very low area gives 0 instead of a negative height.
                if (alive.lock() && fContext.FloatingFrames.Area())
                    aMaxHeight = std::max(0, fContext.FloatingFrames.Area()->height() - CardTop() - cCardTop);
            };
    };
    // Closing the card hides its product.
    card.BeforeFinish = [this, alive](TFrameFloatCustom* aFrame) {
        auto* window = dynamic_cast<TFrameFloat_NautiloftCatalogItem*>(aFrame);
        TCatalogItem* item = window ? window->CatalogItem() : nullptr;
        // A card that was already emptied, or whose product is no longer shown, has nothing left
        // to hide. HideCatalogItemFrame empties the card first, so hiding it from here does not
        // come back to this product.
        if (!alive.lock() || !item || !RecordOf(item))
            return;
        // Hides the shapes alone and not through NLF_HideCatalogItem, which would also empty and
        // hide the card that is being closed.
        HideCatalogItemShape(item);
        UnselectNautiloftItem(item);
    };
    // The card keeps its place at the top right when the map's controls are laid out again.
    card.PlaceOnResize = [this, alive](TFrameFloatCustom*) {
        if (alive.lock())
            PositionNautiloftFrame(false);
    };
    TFloatingFrames::RegisterFloatFrameClass(typeid(TFrameFloat_NautiloftCatalogItem), card);
}

void TFrameMapNautiloft::SetNautiloft(TNautiloft* aValue) {
    // The previous facade must let go of its hooks, or its next replacement would still clear and
    // refill this map. Passing null detaches without binding a new one.
    if (fNautiloft && fNautiloft != aValue) {
        fNautiloft->OnCatalogReplacing = nullptr;
        fNautiloft->OnCatalogReplaced = nullptr;
    }
    fNautiloft = aValue;
    // Pages opened before the facade came get it now; a facade that goes leaves none behind.
    for (TCatalogueAdvicePage* page : AdvicePages())
        if (!aValue || !page->Nautiloft())
            page->SetNautiloft(aValue);
    if (!fNautiloft)
        return;
    // Without a supported area the facade still gets a default TNautiloftArea, so an area set
    // earlier does not linger.
    TNautiloftArea area;
    if (!fSupportedArea.isNull()) {
        area.Left = static_cast<float>(fSupportedArea.left());
        area.Top = static_cast<float>(fSupportedArea.top());
        area.Right = static_cast<float>(fSupportedArea.right());
        area.Bottom = static_cast<float>(fSupportedArea.bottom());
    }
    fNautiloft->SetSupportedArea(area);
    // Whoever replaces the catalogue (an update, the language switch, the catalogue page),
    // the products leave the map first and come back by their ids.
    std::weak_ptr<int> alive = fAlive;
    fNautiloft->OnCatalogReplacing = [this, alive](TObject* aSender) {
        if (alive.lock())
            NLF_DoBeforeNewCatalog(aSender);
    };
    fNautiloft->OnCatalogReplaced = [this, alive](TObject* aSender) {
        if (alive.lock())
            NLF_DoAfterNewCatalog(aSender);
    };
}

// The pointer serves as a key and is not followed, so the tag of a product that has been deleted
// may be passed in. Null means that this object does not show it.
TFrameMapNautiloft::TShapeRecord* TFrameMapNautiloft::RecordOf(const TObject* aItem) const {
    const auto it = fShown.find(aItem);
    return it == fShown.end() ? nullptr : it->second.get();
}

// Ask for the group at each use instead of keeping the pointer: HideCatalogItemShapes removes it
// from the map, and the group that comes after it needs its scale handler set again.
TECShapes* TFrameMapNautiloft::Group() {
    TECShapes* group = fContext.Shapes.Group(cCatalogItemsGroup);
    group->OnGetScale = GetScale;
    return group;
}

const QImage& TFrameMapNautiloft::MarkerBitmap() {
    if (!fMarkerBitmapLoaded) {
        // Set before loading, so a missing picture is tried and logged once and not for each
        // marker. The null image is returned as it is, and addMarker then leaves the default
        // marker in place.
        fMarkerBitmapLoaded = true;
        fNautiloftMarkerBitmap = std::make_unique<QImage>(QStringLiteral(":/nautiloft"));
        if (fNautiloftMarkerBitmap->isNull())
            LogWarning(QStringLiteral(
                "TFrameMap._ShowCatalogItemShape - resource 'nautiloft' not found, default marker used"));
    }
    return *fNautiloftMarkerBitmap;
}

std::vector<TECShape*> TFrameMapNautiloft::ShapesOf(const TCatalogItem* aItem) const {
    const TShapeRecord* record = RecordOf(aItem);
    return record ? record->Alive() : std::vector<TECShape*>{};
}

QRectF TFrameMapNautiloft::DrawnBounds(const TCatalogItem* aItem) const {
    const TShapeRecord* record = RecordOf(aItem);
    return record && record->HasBounds ? record->Bounds : QRectF();
}

// Drawing ------------------------------------------------------------------------------------

void TFrameMapNautiloft::UpdatePolygonStyle(TECShapeLine* aPolygon, TPolyColorStyle aColorStyle) {
    if (!aPolygon)
        return;
    // A polygon's line and border take the same colour. The hover colours do not depend on the
    // style, so a highlighted polygon reacts to the mouse as a normal one does.
    const TColors colors = ColorsOf(aColorStyle);
    aPolygon->FillColor = colors.PolygonFill;
    aPolygon->FillOpacity = 100; // the colours carry their own opacity
    aPolygon->SetBorderColor(colors.PolygonBorder);
    aPolygon->SetColor(colors.PolygonBorder);
    aPolygon->SetHoverColor(cHoverFill);
    aPolygon->SetHoverBorderColor(cHoverBorder);
    aPolygon->Update();
}

void TFrameMapNautiloft::UpdateLineStyle(TECShapeLine* aLine, TPolyColorStyle aColorStyle) {
    if (!aLine)
        return;
    aLine->SetColor(ColorsOf(aColorStyle).Line);
    aLine->SetWeight(cLineWeight);
    aLine->SetHoverColor(cHoverBorder);
}

// Returns the product's record, or null when there is no geometry or nothing could be drawn. In
// that last case the product's tag and visible flag are left untouched.
TObject* TFrameMapNautiloft::_ShowCatalogItemShape(TCatalogItem* aItem) {
    if (!aItem || !aItem->Geometry())
        return nullptr;
    // A product that still has a shape on the map is not drawn twice. When its shapes have all
    // gone, the code below builds a new record, which replaces the old one in fShown.
    if (TShapeRecord* existing = RecordOf(aItem); existing && !existing->Alive().empty()) {
        aItem->SetVisibleOnMap(true);
        return existing;
    }
    const TGeometryCustom* geometry = aItem->Geometry();
    auto record = std::make_unique<TShapeRecord>();
    record->Item = aItem;
    std::weak_ptr<int> alive = fAlive;
    const auto wire = [&](TECShape* aShape) {
        // The tag leads from a clicked shape back to its product, and GetVisibleCatalogItems and
        // DoCatalogItemShapeClick rely on it.
        aShape->SetTagObject(aItem);
        aShape->OnShapeClick = [this, alive](TECShape* aClicked) {
            if (alive.lock())
                DoCatalogItemShapeClick(aClicked);
        };
        record->Shapes.push_back(aShape->WeakRef());
    };
    // An unusable part is left out and counted while the other parts of a multi-geometry are still
    // drawn. The checks come before a shape is added, so no empty shape stays behind in the group.
    int skipped = 0;
    const auto addMarker = [&](const QPointF& aPoint) {
        if (!ValidPosition(aPoint)) {
            ++skipped;
            return;
        }
        TECShapeMarker* marker = Group()->Markers().Add(aPoint.x(), aPoint.y());
        if (const QImage& bitmap = MarkerBitmap(); !bitmap.isNull()) {
            marker->SetGraphic(bitmap, false);
            marker->setWidth(bitmap.width());
            marker->setHeight(bitmap.height());
            marker->SetHitBox(QRect(0, 0, bitmap.width(), bitmap.height()));
            // The anchor is the middle of the picture's bottom edge, so a pin's tip stands on the
            // position: a picture of 32 by 40 gets 16 and 40.
            marker->setXAnchor(bitmap.width() / 2);
            marker->setYAnchor(bitmap.height());
        }
        marker->SetScale(cMarkerScale);
        marker->SetShowHint(false);
        marker->SetClickable(true);
        marker->SetDraggable(false);
        marker->SetName(aItem->Name());
        record->Include({aPoint});
        wire(marker);
    };
    const auto addLine = [&](const TPolygon& aPoints) {
        if (!ValidPart(aPoints, 2)) {
            ++skipped;
            return;
        }
        TECShapeLine* line = Group()->Lines().AddLine();
        for (const QPointF& p : aPoints)
            line->Add(p.x(), p.y());
        UpdateLineStyle(line, TPolyColorStyle::csNormal);
        record->Include(aPoints);
        wire(line);
    };
    const auto addPolygon = [&](const TPolygon& aBoundary) {
        if (!ValidPart(aBoundary, 3)) {
            ++skipped;
            return;
        }
        TECShapePolygone* polygon = Group()->AddPolygone();
        for (const QPointF& p : aBoundary)
            polygon->Add(p.x(), p.y());
        UpdatePolygonStyle(polygon, TPolyColorStyle::csNormal);
        record->Include(aBoundary);
        wire(polygon);
    };

    // No update bracket: closing one makes the map prepare the whole group's drawing at once,
    // which a page that shows its thousands of products one by one would pay for each time;
    // without it each shape only asks for the coalesced repaint.
    switch (geometry->_type()) {
    case TGeometryType::gtPoint:
        addMarker(static_cast<const TGeometry_Point*>(geometry)->Point());
        break;
    case TGeometryType::gtMultiPoint:
        record->Multi = true;
        for (const QPointF& p : static_cast<const TGeometry_MultiPoint*>(geometry)->Points())
            addMarker(p);
        break;
    case TGeometryType::gtLineString:
        addLine(static_cast<const TGeometry_LineString*>(geometry)->Line());
        break;
    case TGeometryType::gtMultiLineString:
        record->Multi = true;
        for (const TPolygon& line : static_cast<const TGeometry_MultiLineString*>(geometry)->Lines())
            addLine(line);
        break;
    case TGeometryType::gtPolygon:
        addPolygon(static_cast<const TGeometry_Polygon*>(geometry)->SurfaceBoundary());
        break;
    case TGeometryType::gtMultiPolygon: {
        record->Multi = true;
        const TGeoPolygons& polygons = static_cast<const TGeometry_MultiPolygon*>(geometry)->Polygons();
        for (std::size_t i = 0; i < polygons.Count(); ++i)
            addPolygon(polygons[i].SurfaceBoundary());
        break;
    }
    // Other geometry types draw nothing, so the record stays without shapes and the method returns
    // null.
    default:
        break;
    }
    if (skipped > 0)
        LogWarning(
            QStringLiteral("TFrameMap._ShowCatalogItemShape - %1: %2 part(s) with unusable coordinates "
                           "not drawn")
                .arg(aItem->ID())
                .arg(skipped));
    // A record without shapes must not enter fShown: it would count as a shown product there and
    // let StyleCatalogItemShape highlight a product that stands alone on the map.
    if (record->Shapes.empty())
        return nullptr;
    // Taken before the move, which leaves the unique pointer empty. The record itself stays at the
    // same address, so the product's tag remains good until the entry is erased or replaced.
    TShapeRecord* shown = record.get();
    fShown[aItem] = std::move(record);
    aItem->SetTagObject(shown);
    aItem->SetVisibleOnMap(true);
    return shown;
}

void TFrameMapNautiloft::StyleRecord(const TShapeRecord* aRecord, TPolyColorStyle aStyle) {
    if (!aRecord)
        return;
    // Markers are passed over, as the colour styles apply to polygons and lines alone.
    for (TECShape* shape : aRecord->Alive()) {
        if (shape->Kind() == TECShapeKind::skPolygone)
            UpdatePolygonStyle(static_cast<TECShapeLine*>(shape), aStyle);
        else if (shape->Kind() == TECShapeKind::skLine)
            UpdateLineStyle(static_cast<TECShapeLine*>(shape), aStyle);
    }
}

// Every shown product but the picked one is in the normal colours (they are made so, and only
// the emphasised one is ever changed), so only the previous and the new pick are restyled:
// showing a catalogue page's thousands of products one by one stays linear.
void TFrameMapNautiloft::StyleCatalogItemShape(TCatalogItem* aItem) {
    // A product that stands alone needs no emphasis and keeps its normal colours. Show A and it
    // stays normal; then show B, and B is highlighted while A remains as it was.
    if (fShown.size() <= 1)
        return;
    if (fEmphasised != aItem)
        StyleRecord(RecordOf(fEmphasised), TPolyColorStyle::csNormal);
    // May name a product that could not be drawn. That does no harm, as it is used for comparing
    // and for RecordOf, which returns null for it.
    fEmphasised = aItem;
    StyleRecord(RecordOf(aItem), TPolyColorStyle::csHighlight);
}

void TFrameMapNautiloft::ShowCatalogItemShape(TCatalogItem* aItem) {
    if (!aItem)
        return;
    _ShowCatalogItemShape(aItem);
    StyleCatalogItemShape(aItem);
    if (ShowBounds && ShowBounds())
        NLF_ShowCatalogItemBounds();
    const TShapeRecord* record = RecordOf(aItem);
    if (!record || !record->HasBounds)
        return;
    const QRectF& b = record->Bounds;
    const double neLat = b.top(), neLng = b.right(), swLat = b.bottom(), swLng = b.left();
    // Centring comes before the test below, which must compare the bounds with the view as it is
    // after the move. Bounds from 51 to 52 north and 4 to 5 east centre on 51.5, 4.5.
    if (fContext.CenterOnMap)
        fContext.CenterOnMap((neLat + swLat) / 2, (neLng + swLng) / 2);
    TECNativeMap* map = &fContext.Map;
    // The zoom is left alone when the whole product lies strictly inside the view; one that
    // touches or crosses an edge is fitted.
    if (neLng < map->NorthEastLongitude() && neLat < map->NorthEastLatitude() &&
        swLng > map->SouthWestLongitude() && swLat > map->SouthWestLatitude())
        return;
    // A single point has no extent to fit a zoom level to, so centring is enough.
    if (neLat == swLat && neLng == swLng)
        return;
    map->fitBounds(neLat, neLng, swLat, swLng);
}

std::vector<TCatalogItem*> TFrameMapNautiloft::GetVisibleCatalogItems() const {
    std::vector<TCatalogItem*> items;
    // Reads the map's group and not fShown, so a product whose shapes have left the map is not
    // reported. The result is ordered by polygons, then lines, then markers, and not by when the
    // products were shown.
    const TECShapes* group = fContext.Shapes.FindGroup(cCatalogItemsGroup);
    if (!group)
        return items;
    std::unordered_set<const TShapeRecord*> seen;
    for (const TECShapeList* list : {&group->Polygones(), &group->Lines(), &group->Markers()})
        for (int i = 0; i < list->Count(); ++i) {
            // Only products this object shows: the tag of a product that has gone is not followed.
            const TShapeRecord* record = RecordOf(list->Item(i)->TagObject());
            // A multi-geometry has several shapes with the same record; the set lets it through
            // once.
            if (record && seen.insert(record).second)
                items.push_back(record->Item);
        }
    return items;
}

// Hiding -------------------------------------------------------------------------------------

void TFrameMapNautiloft::HideCatalogItemShape(TCatalogItem* aItem) {
    if (!aItem)
        return;
    if (const auto it = fShown.find(aItem); it != fShown.end()) {
        // The shapes go first, because erasing the entry destroys the record that lists them.
        for (TECShape* shape : it->second->Alive())
            shape->Remove();
        fShown.erase(it);
        if (fEmphasised == aItem)
            fEmphasised = nullptr;
        aItem->SetTagObject(nullptr);
        aItem->SetVisibleOnMap(false);
    }
    if (TECShapes* rectangles = fContext.Shapes.FindGroup(cBoundingRectanglesGroup))
        for (int i = 0; i < rectangles->Lines().Count(); ++i)
            if (rectangles->Lines().Item(i)->TagObject() == aItem) {
                // Deleting shifts the later indexes, so the loop must stop here. One pass is
                // enough, as ShowCatalogItemBoundary adds no second rectangle for a product.
                rectangles->Lines().Delete(i);
                break;
            }
}

void TFrameMapNautiloft::HideCatalogItemShapes() {
    // The group goes as a whole, with every shape: the products only let go of their links.
    for (auto& entry : fShown) {
        entry.second->Item->SetTagObject(nullptr);
        entry.second->Item->SetVisibleOnMap(false);
    }
    fShown.clear();
    fEmphasised = nullptr;
    fContext.Shapes.RemoveGroup(cCatalogItemsGroup);
    NLF_HideCatalogItemBounds();
}

TFrameFloat_NautiloftCatalogItem* TFrameMapNautiloft::CatalogItemFrame() const {
    return fContext.FloatingFrames.InstanceOf<TFrameFloat_NautiloftCatalogItem>();
}

void TFrameMapNautiloft::HideCatalogItemFrame() {
    if (TFrameFloat_NautiloftCatalogItem* card = CatalogItemFrame()) {
        // The card drops its product before it is hidden, so it does not hold on to one that may
        // go with the catalogue.
        card->SetCatalogItem(nullptr);
        card->hide();
    }
}

void TFrameMapNautiloft::NLF_HideCatalogItems() {
    HideCatalogItemShapes();
    HideCatalogItemFrame();
}

void TFrameMapNautiloft::NLF_HideCatalogItem(TCatalogItem* aItem) {
    HideCatalogItemShape(aItem);
    HideCatalogItemFrame();
    UnselectNautiloftItem(aItem);
}

// Bounds ------------------------------------------------------------------------------------

void TFrameMapNautiloft::ShowCatalogItemBoundary(TCatalogItem* aItem) {
    const TShapeRecord* record = RecordOf(aItem);
    if (!record || !record->HasBounds)
        return;
    // The rectangles have a group of their own, so GetVisibleCatalogItems does not meet them and
    // they can be cleared without touching the products.
    TECShapes* rectangles = fContext.Shapes.Group(cBoundingRectanglesGroup);
    for (int i = 0; i < rectangles->Lines().Count(); ++i)
        if (rectangles->Lines().Item(i)->TagObject() == aItem)
            return; // one rectangle per product
    const TDoubleArray ring = TRectFHelper::AsArrayOfDouble(record->Bounds);
    TECShapeLine* line = rectangles->Lines().AddLine();
    // The numbers are taken in pairs, one pair for each corner: ten numbers give five points. The
    // test on i + 1 keeps an odd last number from being read as half a pair.
    for (std::size_t i = 0; i + 1 < ring.size(); i += 2)
        line->Add(ring[i], ring[i + 1]);
    line->SetTagObject(aItem);
    line->SetPenStyle(TPenStyle::psDash);
    line->SetWeight(2);
    line->SetColor(cBoundsColor);
    line->SetEditable(false);
}

void TFrameMapNautiloft::NLF_ShowCatalogItemBounds() {
    for (TCatalogItem* item : GetVisibleCatalogItems())
        ShowCatalogItemBoundary(item);
}

void TFrameMapNautiloft::NLF_HideCatalogItemBounds() {
    if (TECShapes* rectangles = fContext.Shapes.FindGroup(cBoundingRectanglesGroup))
        rectangles->Clear();
}

// Showing ------------------------------------------------------------------------------------

void TFrameMapNautiloft::NLF_ShowCatalogItem(TCatalogItem* aItem) {
    if (!aItem)
        return;
    // A product that cannot be drawn still gets its card and its check marks, as the steps below
    // do not depend on the shapes.
    ShowCatalogItemShape(aItem);
    StyleCatalogItemShape(aItem);
    ShowCatalogItemFrame(aItem);
    SelectNautiloftItem(aItem);
}

void TFrameMapNautiloft::ShowCatalogItemFrame(TCatalogItem* aItem) {
    auto* card = fContext.FloatingFrames.FrameFloatFactory<TFrameFloat_NautiloftCatalogItem>();
    if (!card)
        return;
    // The facade is handed over before the product, so the card already has it when the product
    // arrives.
    card->SetNautiloft(fNautiloft);
    card->SetCatalogItem(aItem);
    card->show();
    card->raise();
    PositionNautiloftFrame(false);
}

void TFrameMapNautiloft::PositionNautiloftFrame(bool aCenter) {
    TFrameFloat_NautiloftCatalogItem* card = CatalogItemFrame();
    QWidget* parent = card ? card->parentWidget() : nullptr;
    if (!card || !parent)
        return;
    if (aCenter) {
        card->move((parent->width() - card->width()) / 2, (parent->height() - card->height()) / 2);
        return;
    }
    // At the top right, below the window's panels where they stand over the chart, and clear
    // of the chart's controls.
    const QMargins margins = card->contentsMargins();
    // The side margins are added to the card's width: in a parent 1200 wide, a card of 300 with
    // margins of 10 on both sides starts at 1200 - 320 = 880. Keeping clear of the controls comes
    // afterwards, as it starts from this place.
    card->move(parent->width() - (card->width() + margins.left() + margins.right()), CardTop());
    fContext.FloatingFrames.KeepClearOfControls(card);
}

int TFrameMapNautiloft::CardTop() const {
    // With panels covering 120 the card starts at 128. With nothing covered the sum is 8, and the
    // minimum of 50 applies.
    return std::max(cCardTop, (fContext.CoveredTop ? fContext.CoveredTop() : 0) + cCardGap);
}

void TFrameMapNautiloft::DoCatalogItemShapeClick(TECShape* aShape) {
    if (!aShape)
        return;
    // A shape whose product is no longer shown (or gone with its catalogue) does nothing.
    if (const TShapeRecord* record = RecordOf(aShape->TagObject()))
        NLF_ShowCatalogItem(record->Item);
}

// Check marks and the catalogue's replacement -------------------------------------------------

std::vector<TCatalogueAdvicePage*> TFrameMapNautiloft::AdvicePages() const {
    std::vector<TCatalogueAdvicePage*> pages;
    // The pages are looked up at each call, so no pointer to a closed page is kept. The cast gives
    // null for a page that is not there or is of another kind, and such a page is left out.
    for (TPageType type : {TPageType::ptRoute, TPageType::ptTrack})
        if (auto* page = dynamic_cast<TCatalogueAdvicePage*>(fContext.InfoPane.GetContentFrame(type)))
            pages.push_back(page);
    return pages;
}

void TFrameMapNautiloft::SelectNautiloftItem(TCatalogItem* aItem) {
    if (!aItem)
        return;
    for (TCatalogueAdvicePage* page : AdvicePages())
        page->SelectNautiloftItem(aItem);
}

void TFrameMapNautiloft::UnselectNautiloftItem(TCatalogItem* aItem) {
    if (!aItem)
        return;
    for (TCatalogueAdvicePage* page : AdvicePages())
        page->UnselectNautiloftItem(aItem);
}

void TFrameMapNautiloft::UnselectNautiloftItems() {
    for (TCatalogueAdvicePage* page : AdvicePages())
        page->UnselectNautiloftItems();
}

void TFrameMapNautiloft::BindAdvicePage(TCatalogueAdvicePage* aPage) {
    if (!aPage)
        return;
    // A page that already has a facade keeps it; SetNautiloft follows the same rule when a facade
    // arrives after the page.
    if (!aPage->Nautiloft() && fNautiloft)
        aPage->SetNautiloft(fNautiloft);
    // The page keeps these handlers for itself and may outlive this object, so each one checks the
    // token before it uses a member.
    std::weak_ptr<int> alive = fAlive;
    aPage->SetShowProductOnMap([this, alive](TObject*, TCatalogItem* aItem) {
        if (alive.lock())
            NLF_ShowCatalogItem(aItem);
    });
    aPage->SetHideProductOnMap([this, alive](TObject*, TCatalogItem* aItem) {
        if (alive.lock())
            NLF_HideCatalogItem(aItem);
    });
    aPage->SetShowShapeOnMap([this, alive](TObject*, TCatalogItem* aItem) {
        if (alive.lock())
            NLF_ShowCatalogItemShape(aItem);
    });
    aPage->SetHideShapesOnMap([this, alive](TObject*) {
        if (alive.lock())
            NLF_HideCatalogItems();
    });
    aPage->SetBeforeNewCatalog([this, alive](TObject* aSender) {
        if (alive.lock())
            NLF_DoBeforeNewCatalog(aSender);
    });
    aPage->SetAfterNewCatalog([this, alive](TObject* aSender) {
        if (alive.lock())
            NLF_DoAfterNewCatalog(aSender);
    });
}

// NLF_HideCatalogItems leaves the check marks on the pages as they are; use this one when the
// marks must go too.
void TFrameMapNautiloft::HideCatalogItemsAndMarks() {
    NLF_HideCatalogItems();
    UnselectNautiloftItems();
}

void TFrameMapNautiloft::NLF_BackupCatalogItems() {
    // Ids are kept instead of pointers, because the products are replaced along with their
    // catalogue.
    fBackupCatalogItems.clear();
    for (const TCatalogItem* item : GetVisibleCatalogItems())
        fBackupCatalogItems << item->ID();
}

void TFrameMapNautiloft::NLF_DoBeforeNewCatalog(TObject*) {
    // The backup reads the shapes on the map, so it must come before the hiding; the other way
    // round it would find nothing to save.
    NLF_BackupCatalogItems();
    NLF_HideCatalogItems();
    if (OnClearSearch)
        OnClearSearch();
}

void TFrameMapNautiloft::NLF_RestoreCatalogItems() {
    // The list is emptied as it is taken, so the ids are used for one restore, even when there is
    // no catalogue to look them up in.
    const QStringList backup = std::exchange(fBackupCatalogItems, {});
    TCatalogItems* catalog = fNautiloft ? fNautiloft->Catalog() : nullptr;
    if (!catalog)
        return;
    for (const QString& id : backup)
        if (TCatalogItem* item = catalog->ItemByID(id))
            NLF_ShowCatalogItem(item);
}
