#pragma once

// The catalogue filters, chained by TCatalogItems::Filtered: the area filter (items whose
// bounds meet a map or route area), the line filter (items within 0.5 nautical miles of a route
// or track) and the category filter (items carrying selected tag values: every category that
// takes part must be met, any selected value of it will do). Their owners (the main window,
// the route and track pages) name them, wire their request events and copy the catalogue's
// categories into their category filter. Filters run on the main thread.

#include "uNautiloftTypes.h"

#include <QBuffer>

#include <memory>
#include <vector>

class TRouteNearness;

class TCustomFilter : public TObject {
public:
    TCustomFilter();
    ~TCustomFilter() override;

    const QString& Name() const { return fName; }
    void SetName(const QString& aValue) { fName = aValue; }
    bool Active() const { return fActive; }
    void SetActive(bool aValue) { fActive = aValue; }
    bool Editable() const { return fEditable; }
    void SetEditable(bool aValue) { fEditable = aValue; }
    std::int32_t ProcessedFilterCount() const { return fProcessedFilterCount; }
    std::int32_t PassedFilterCount() const { return fPassedFilterCount; }

    // False for no item.
    bool Allow(TCatalogItem* aCatalogItem);
    // A new list the caller owns; null for no input. An inactive filter passes everything.
    std::unique_ptr<TCatalogItemList> Filter(const TCatalogItemList* aCatalogItems);

    virtual void Clear();
    virtual void Backup();
    virtual void Restore();

protected:
    virtual bool _Allow(TCatalogItem* aCatalogItem) = 0;
    virtual void PreFilterProcessing() {}
    virtual void PostFilterProcessing() {}

    QString fName;
    bool fActive = false;
    std::unique_ptr<QBuffer> fBackupStream;
    std::int32_t fPassedFilterCount = 0;
    std::int32_t fProcessedFilterCount = 0;
    TCatalogItemList fFilteredItems; // the result under construction, empty outside a run
    bool fEditable = true;
};

class TAreaFilter : public TCustomFilter {
public:
    const std::vector<QRectF>& BoundsArray() const { return fBoundsArray; }
    void SetBoundsArray(std::vector<QRectF> aValue) { fBoundsArray = std::move(aValue); }
    TRequestBoundsArrayEvent OnRequestBoundsArray;

    void Clear() override;
    void Backup() override;
    void Restore() override;

protected:
    bool _Allow(TCatalogItem* aCatalogItem) override;
    void PreFilterProcessing() override;

private:
    std::vector<QRectF> fBoundsArray;
};

class TLineFilter : public TCustomFilter {
public:
    TLineFilter();
    ~TLineFilter() override;
    const TPolygon& Line() const { return fLine; }
    void SetLine(TPolygon aValue);
    TRequestLineEvent OnRequestLine;

    void Clear() override;
    void Backup() override;
    void Restore() override;

protected:
    bool _Allow(TCatalogItem* aCatalogItem) override;
    void PreFilterProcessing() override;

private:
    const TRouteNearness& Nearness();
    TPolygon fLine;                            // X = longitude, Y = latitude
    std::unique_ptr<TRouteNearness> fNearness; // the index of fLine, built when first asked
};

class TCategoryFilter : public TCustomFilter {
public:
    TCategoryFilter();
    ~TCategoryFilter() override;
    TCategories& Categories() { return *fCategories; }
    // Copies the given list.
    void SetCategories(const TCategories* aValue) { fCategories->CopyFrom(aValue); }

    void Clear() override;
    void ClearFilterOrder() { fCategories->ClearFilterOrder(); }
    // After the user checked or unchecked a value: gives its category its place in the order
    // of filtering (or takes it away); the category, or null when no category holds the tag.
    TCategory* SetFilterOrder(TProductTag* aProductTag);
    std::int32_t GetHighestFilterOrder() const { return fCategories->GetHighestFilterOrder(); }
    void Backup() override;
    void Restore() override;

protected:
    bool _Allow(TCatalogItem* aCatalogItem) override;
    void PreFilterProcessing() override;
    void PostFilterProcessing() override;

private:
    std::unique_ptr<TCategories> fCategories;
    std::vector<TCategory*> fFilterCategories;
};
