/*
 * Runs a list of catalogue items through a filter and returns those that pass. Filter() drives a
 * run: it resets the counts, lets the subclass prepare itself, asks Allow for the items while the
 * filter is active, and lets the subclass look at the result before handing it over. The
 * subclasses decide by an item's bounds, its nearness to a line, or its tags. Backup writes the
 * state to a memory stream and Restore reads it back, so both must treat the fields in the same
 * order, base class first.
 */
#include "uNautiloftFilters.h"

#include "uFastGeo_Kestrava.h"
#include "uRouteNearness.h"

#include <algorithm>

// ---- TCustomFilter ----

TCustomFilter::TCustomFilter() = default;
TCustomFilter::~TCustomFilter() = default;

// The null check sits here so that a subclass's _Allow can use the item at once.
bool TCustomFilter::Allow(TCatalogItem* aCatalogItem) {
    return aCatalogItem != nullptr && _Allow(aCatalogItem);
}

std::unique_ptr<TCatalogItemList> TCustomFilter::Filter(const TCatalogItemList* aCatalogItems) {
    fPassedFilterCount = 0;
    fProcessedFilterCount = 0;
    // No input gives no list, with both counts at zero and neither hook called.
    if (aCatalogItems == nullptr)
        return nullptr;
    fFilteredItems.clear();
    fFilteredItems.reserve(aCatalogItems->size());
    // Must come before fActive is tested: the category filter decides in this hook whether it is
    // active.
    PreFilterProcessing();
    if (fActive) {
        for (TCatalogItem* item : *aCatalogItems) {
            ++fProcessedFilterCount;
            if (Allow(item)) {
                fFilteredItems.push_back(item);
                ++fPassedFilterCount;
            }
        }
    } else {
        fFilteredItems = *aCatalogItems;
        fProcessedFilterCount = fPassedFilterCount = static_cast<std::int32_t>(aCatalogItems->size());
    }
    // Runs for an inactive filter too, and before the move below, because the category filter
    // counts tags from fFilteredItems.
    PostFilterProcessing();
    auto result = std::make_unique<TCatalogItemList>(std::move(fFilteredItems));
    fFilteredItems.clear();
    return result;
}

void TCustomFilter::Clear() {
    fActive = false;
    fPassedFilterCount = 0;
    fProcessedFilterCount = 0;
}

// Starts a new buffer, dropping an earlier backup. Overrides call this first, since it creates the
// stream they append to.
void TCustomFilter::Backup() {
    fBackupStream = std::make_unique<QBuffer>();
    fBackupStream->open(QIODevice::ReadWrite);
    WriteBoolean(*fBackupStream, fActive);
}

void TCustomFilter::Restore() {
    if (!fBackupStream)
        return;
    // Rewinding lets the same backup be restored more than once; overrides read on from where this
    // method stops.
    fBackupStream->seek(0);
    fActive = ReadBoolean(*fBackupStream);
}

// ---- TAreaFilter ----

void TAreaFilter::Clear() {
    TCustomFilter::Clear();
    fBoundsArray.clear();
}

void TAreaFilter::Backup() {
    TCustomFilter::Backup();
    WriteInteger(*fBackupStream, static_cast<std::int32_t>(fBoundsArray.size()));
    for (const QRectF& r : fBoundsArray)
        WriteRectF(*fBackupStream, r);
}

void TAreaFilter::Restore() {
    // Emptied before the stream is checked, so without a backup the bounds are gone while fActive
    // keeps its value.
    fBoundsArray.clear();
    if (!fBackupStream)
        return;
    TCustomFilter::Restore();
    // 16 is the least one element takes in the stream: a rectangle of four 4-byte numbers.
    const std::int32_t count = ReadCount(*fBackupStream, 16);
    for (std::int32_t i = 0; i < count; ++i)
        fBoundsArray.push_back(ReadRectF(*fBackupStream));
}

void TAreaFilter::PreFilterProcessing() {
    if (fActive && OnRequestBoundsArray)
        OnRequestBoundsArray(this, fBoundsArray);
}

bool TAreaFilter::_Allow(TCatalogItem* aCatalogItem) {
    if (fBoundsArray.empty())
        return false;
    // front() needs a non-empty list, which the test above ensures.
    return !IsOutside(aCatalogItem->Geometry()->Bounds(), fBoundsArray.front());
}

// ---- TLineFilter ----

TLineFilter::TLineFilter() = default;
// Defined here because unique_ptr can only delete a complete type, and the header merely declares
// TRouteNearness.
TLineFilter::~TLineFilter() = default;

void TLineFilter::SetLine(TPolygon aValue) {
    fLine = std::move(aValue);
    // The index belongs to the old line; changing fLine without this reset would leave Nearness()
    // answering for the previous route.
    fNearness.reset();
}

void TLineFilter::Clear() {
    TCustomFilter::Clear();
    SetLine({});
}

void TLineFilter::Backup() {
    TCustomFilter::Backup();
    WriteInteger(*fBackupStream, static_cast<std::int32_t>(fLine.size()));
    for (const QPointF& p : fLine)
        WritePointF(*fBackupStream, p);
}

void TLineFilter::Restore() {
    TPolygon line;
    if (fBackupStream) {
        TCustomFilter::Restore();
        const std::int32_t count = ReadCount(*fBackupStream, 8);
        for (std::int32_t i = 0; i < count; ++i)
            line.push_back(ReadPointF(*fBackupStream));
    }
    SetLine(std::move(line));
}

void TLineFilter::PreFilterProcessing() {
    if (fActive && OnRequestLine) {
        // The handler gets a copy, so that its answer can be compared with the line the index was
        // built for.
        TPolygon line = fLine;
        OnRequestLine(this, line);
        // The same route again keeps its index.
        if (line != fLine)
            SetLine(std::move(line));
    }
}

const TRouteNearness& TLineFilter::Nearness() {
    if (!fNearness)
        fNearness = std::make_unique<TRouteNearness>(fLine);
    return *fNearness;
}

bool TLineFilter::_Allow(TCatalogItem* aCatalogItem) {
    if (fLine.empty())
        return false;
    const TGeometryCustom* geometry = aCatalogItem->Geometry();
    const TRouteNearness& route = Nearness();
    // The casts below rely on _type() matching the object's real class. Of a geometry with several
    // parts, one near part is enough; a collection or unknown type does not pass.
    switch (geometry->_type()) {
    case TGeometryType::gtPoint:
        return route.PositionNear(static_cast<const TGeometry_Point*>(geometry)->Point());
    case TGeometryType::gtMultiPoint: {
        const TPolygon& points = static_cast<const TGeometry_MultiPoint*>(geometry)->Points();
        return std::any_of(points.begin(), points.end(),
                           [&](const QPointF& p) { return route.PositionNear(p); });
    }
    case TGeometryType::gtLineString:
        return route.LineNear(static_cast<const TGeometry_LineString*>(geometry)->Line());
    case TGeometryType::gtMultiLineString: {
        const TPolygons& lines = static_cast<const TGeometry_MultiLineString*>(geometry)->Lines();
        return std::any_of(lines.begin(), lines.end(), [&](const TPolygon& l) { return route.LineNear(l); });
    }
    case TGeometryType::gtPolygon:
        return route.AnyPointInside(static_cast<const TGeometry_Polygon*>(geometry)->SurfaceBoundary());
    case TGeometryType::gtMultiPolygon: {
        const TGeoPolygons& polygons = static_cast<const TGeometry_MultiPolygon*>(geometry)->Polygons();
        for (std::size_t i = 0; i < polygons.Count(); ++i)
            if (route.AnyPointInside(polygons[i].SurfaceBoundary()))
                return true;
        return false;
    }
    default:
        return false;
    }
}

// ---- TCategoryFilter ----

TCategoryFilter::TCategoryFilter() : fCategories(std::make_unique<TCategories>()) {}
TCategoryFilter::~TCategoryFilter() = default;

void TCategoryFilter::Clear() {
    TCustomFilter::Clear();
    // The categories themselves stay in the list; their selection, order and counts are reset.
    fCategories->UnselectCategoryValues();
    fCategories->ClearFilterOrder();
    fCategories->ResetproductCount();
    fFilterCategories.clear();
}

TCategory* TCategoryFilter::SetFilterOrder(TProductTag* aProductTag) {
    TCategory* category = fCategories->CategoryByProductTag(aProductTag);
    if (category == nullptr)
        return nullptr;
    // With orders 1 and 2 in use, the next category gets 3 and keeps it while more of its values
    // are selected. Unselecting its last value sets it to 0; the other categories keep their
    // numbers, so gaps can occur.
    if (aProductTag->Selected()) {
        if (category->FilterOrder() == 0)
            category->SetFilterOrder(fCategories->GetHighestFilterOrder() + 1);
    } else if (!category->HasSelectedItems()) {
        category->SetFilterOrder(0);
    }
    return category;
}

void TCategoryFilter::Backup() {
    TCustomFilter::Backup();
    fCategories->SaveToStream(*fBackupStream);
}

// Puts the stored value and display name back on the categories of the same value; the
// selection and the order stay as they are.
void TCategoryFilter::Restore() {
    if (!fBackupStream)
        return;
    TCustomFilter::Restore();
    // Loaded into a separate list, so that the present categories are not overwritten. Stored ones
    // whose value is absent are added as clones, because this list goes away at the end.
    TCategories stored;
    stored.LoadFromStream(*fBackupStream);
    for (const auto& category : stored)
        if (fCategories->ByName(category->Value()) == nullptr)
            fCategories->Add(category->Clone());
}

void TCategoryFilter::PreFilterProcessing() {
    fFilterCategories.clear();
    for (const auto& category : *fCategories)
        if (category->FilterOrder() > 0)
            fFilterCategories.push_back(category.get());
    std::stable_sort(
        fFilterCategories.begin(), fFilterCategories.end(),
        [](const TCategory* a, const TCategory* b) { return a->FilterOrder() < b->FilterOrder(); });
    // The order numbers alone decide whether this filter is active; a value set through SetActive
    // or Restore is replaced at each run.
    fActive = !fFilterCategories.empty();
}

// With values x and y selected in one category and z in another, an item tagged y and z passes,
// and one tagged only x and y does not.
bool TCategoryFilter::_Allow(TCatalogItem* aCatalogItem) {
    for (TCategory* category : fFilterCategories) {
        bool passes = false;
        for (const auto& tag : category->CategoryValues())
            if (tag->Selected() && aCatalogItem->IsTagged(tag->Value())) {
                passes = true;
                break;
            }
        if (!passes)
            return false;
    }
    return true;
}

void TCategoryFilter::PostFilterProcessing() {
    // Counts start afresh from the items that passed; an item with two tags counts once for each
    // of them.
    fCategories->ResetproductCount();
    for (TCatalogItem* item : fFilteredItems)
        for (const QString& tag : item->Tags())
            fCategories->IncProductCount(tag);
}
