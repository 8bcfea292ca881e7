#pragma once

// The webshop catalogue: its products (TCatalogItem), each tied to one GeoJSON geometry, and
// the catalogue itself (TCatalogItems) with its product tags, its viewer count, its filtering
// and its file "catalog.nlfc".
//
// A catalogue is filled once (from the shop's GeoJSON on the API client's request thread, or
// from its file on the main thread), then only read, re-sorted and viewed on the main thread;
// a newer catalogue replaces it as a whole, and only while nobody views it.

#include "uDateTime.h"
#include "uNautiloftGeometry.h"
#include "uNautiloftTags.h"
#include "uSortOrders.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TCatalogItem;
class TCatalogItems;
class TCatalogItemDetails;
class TCustomFilter;

using TCatalogItemEvent = std::function<void(TObject* aSender, TCatalogItem* aItem)>;
using TCatalogItemsEvent = std::function<void(TObject* aSender, TCatalogItems* aCatalog)>;
using TCatalogItemDetailsEvent = std::function<void(TObject* aSender, TCatalogItemDetails* aItemDetails)>;
// The filters' requests for their geometry: the bounds to filter on (bounds convention of the
// geometries) and the route or track line (X = longitude, Y = latitude).
using TRequestBoundsArrayEvent = std::function<void(TObject* aSender, std::vector<QRectF>& aBounds)>;
using TRequestLineEvent = std::function<void(TObject* aSender, TPolygon& aLine)>;

// A list of items that does not own them: filter results and their inputs.
using TCatalogItemList = std::vector<TCatalogItem*>;

class TCatalogItem : public TObject {
public:
    TCatalogItem();
    ~TCatalogItem() override;

    const QString& ID() const { return fID; }
    const QString& Name() const { return fName; }
    const QString& ProductPromotion() const { return fProductPromotion; }
    const QString& URL() const { return fURL; }
    // Never null: an item without a usable shape has the empty geometry.
    TGeometryCustom* Geometry() const { return fGeometry.get(); }
    double Price() const { return fPrice; }
    double ListPrice() const { return fListPrice; }
    const QStringList& Tags() const { return fTags; }
    std::int32_t Version() const { return fVersion; }
    bool VisibleOnMap() const { return fVisibleOnMap; }
    void SetVisibleOnMap(bool aValue) { fVisibleOnMap = aValue; }
    TObject* TagObject() const { return fTagObject; }
    void SetTagObject(TObject* aValue) { fTagObject = aValue; }
    const TErrorEvent& OnError() const { return fOnError; }
    void SetOnError(TErrorEvent aValue) { fOnError = std::move(aValue); }

    bool FromJSON(const TJSONValue& aFeature);
    void SaveToStream(TStream& aStream) const;
    // Raises EStreamError for a damaged record (error 24 first for an unknown geometry word);
    // the item then keeps the empty geometry.
    void LoadFromStream(TStream& aStream);
    std::unique_ptr<TCatalogItem> Clone() const;
    void CopyFrom(const TCatalogItem* aCatalogItem);
    // The tag list's own search, which ignores letter case.
    bool IsTagged(const QString& aTag) const;

private:
    void Error(std::int32_t aCode, const QString& aMessage);

    QString fID;
    QString fName;
    QString fProductPromotion;
    std::unique_ptr<TGeometryCustom> fGeometry;
    QString fURL;
    std::int32_t fVersion = 0;
    TObject* fTagObject = nullptr;
    TErrorEvent fOnError;
    double fListPrice = -1;
    double fPrice = -1;
    QStringList fTags;
    bool fVisibleOnMap = false;
};

class TCatalogItems : public TObject {
public:
    TCatalogItems();
    ~TCatalogItems() override;
    TCatalogItems(const TCatalogItems&) = delete;
    TCatalogItems& operator=(const TCatalogItems&) = delete;

    std::size_t Count() const { return fItems.size(); }
    TCatalogItem& operator[](std::size_t aIndex) const { return *fItems[aIndex]; }
    // Takes ownership (every item has a geometry: the empty one until it reads its own).
    TCatalogItem& Add(std::unique_ptr<TCatalogItem> aItem);
    // Removes and frees the item at aIndex.
    void Delete(std::size_t aIndex);
    // Every item, in catalogue order (not owning).
    TCatalogItemList AsList() const;

    std::int32_t Version() const { return fVersion; }
    const QString& Name() const { return fName; }
    std::int32_t ViewersCount() const { return fViewers; }
    const QString& Filename() const { return fFilename; }
    TProductTags& ProductTags() const { return *fProductTags; }
    // Frees the previous tag list and takes ownership of the new one.
    void SetProductTags(std::unique_ptr<TProductTags> aValue);
    std::int32_t TotalFiltered() const { return fTotalFiltered; }
    bool IsEmpty() const { return fItems.empty(); }
    TDateTime LastUpdate() const { return fLastUpdate; }
    TSortOrder SortOrder() const { return fSortOrder; }
    // Stores the order and at once saves the catalogue to its file.
    void SetSortOrder(TSortOrder aValue);
    const TErrorEvent& OnError() const { return fOnError; }
    void SetOnError(TErrorEvent aValue) { fOnError = std::move(aValue); }

    void Clear();
    void BeginView() { ++fViewers; }
    void EndView();
    bool HasViewers() const { return fViewers != 0; }
    void CopyFrom(const TCatalogItems* aCatalog);
    bool FromJSON(const TJSONValue& aGeojson);
    void EnableTags();
    TCatalogItem* ItemByID(const QString& aID) const;
    // A new list of the items that pass every filter, in order (each filter sees what the
    // previous one passed); sets TotalFiltered.
    std::unique_ptr<TCatalogItemList> Filtered(const std::vector<TCustomFilter*>& aFilters);

    bool IsValidFile(const QString& aFilename);
    std::int32_t GetFileVersion(const QString& aFilename);
    void LoadFromFile(const QString& aFilename);
    void SaveToFile(const QString& aFilename = QString());
    void SaveToStream(TStream& aStream) const;
    // Raises EStreamError for damage; the items read so far stay.
    void LoadFromStream(TStream& aStream);

    // The catalogue's own errors reach the handler on the main thread: at once when raised
    // there, else as a queued call.
    void Error(std::int32_t aCode, const QString& aMessage);

private:
    std::vector<std::unique_ptr<TCatalogItem>> fItems;
    std::int32_t fVersion = -1;
    std::int32_t fViewers = 0;
    QString fName;
    QString fFilename;
    TDateTime fLastUpdate = 0;
    TSortOrder fSortOrder = TSortOrder::soAZ;
    std::unique_ptr<TProductTags> fProductTags;
    TErrorEvent fOnError;
    std::int32_t fTotalFiltered = 0;
};
