#pragma once

// The shop's filter values (product tags), each belonging to a category, and the categories,
// with their display names in the current language. A catalogue carries one TProductTags; a
// category filter carries its own copy of the categories, whose values hold the user's
// selection and the product counts of the last run.

#include "uNautiloftGeometry.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TProductTag : public TObject {
public:
    bool Enabled() const { return fEnabled; }
    void SetEnabled(bool aValue) { fEnabled = aValue; }
    const QString& Category() const { return fCategory; }
    const QString& Value() const { return fValue; }
    const QString& Displayname() const { return fDisplayName; }
    std::int32_t ProductCount() const { return fProductCount; }
    void SetProductCount(std::int32_t aValue) { fProductCount = aValue; }
    bool Selected() const { return fSelected; }
    void SetSelected(bool aValue) { fSelected = aValue; }

    bool FromJSON(const TJSONValue& aJSONObject, const QString& aLanguage);
    // Enabled, category, value, display name, product count; the selection is not stored.
    void SaveToStream(TStream& aStream) const;
    void LoadFromStream(TStream& aStream);
    std::unique_ptr<TProductTag> Clone() const;
    void IncProductCount() { ++fProductCount; }

private:
    bool fEnabled = false;
    QString fValue;
    QString fDisplayName;
    std::int32_t fProductCount = 0;
    QString fCategory;
    bool fSelected = false;
};

// An owning list of tags: the tag list of a catalogue and the values of a category.
class TProductTagList {
public:
    std::size_t Count() const { return fItems.size(); }
    TProductTag& operator[](std::size_t aIndex) const { return *fItems[aIndex]; }
    TProductTag& Add(std::unique_ptr<TProductTag> aTag);
    void Clear() { fItems.clear(); }
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }

protected:
    std::vector<std::unique_ptr<TProductTag>> fItems;
};

class TCategoryValues : public TProductTagList {
public:
    int SelectedCount() const;
};

class TCategory : public TObject {
public:
    const QString& Value() const { return fValue; }
    const QString& Displayname() const { return fDisplayName; }
    bool Expanded() const { return fExpanded; }
    void SetExpanded(bool aValue) { fExpanded = aValue; }
    std::int32_t FilterOrder() const { return fFilterOrder; }
    void SetFilterOrder(std::int32_t aValue) { fFilterOrder = aValue; }
    TCategoryValues& CategoryValues() { return fCategoryValues; }
    const TCategoryValues& CategoryValues() const { return fCategoryValues; }

    bool FromJSON(const TJSONValue& aJSONObject, const QString& aLanguage);
    // Value and display name only.
    void SaveToStream(TStream& aStream) const;
    void LoadFromStream(TStream& aStream);
    // Value, display name and clones of the values; expanded and filter order as on creation.
    std::unique_ptr<TCategory> Clone() const;
    bool HasEnabledItems() const;
    bool HasSelectedItems() const;
    void UnselectCategoryValues();
    void ResetCounters();
    bool IncProductCount(const QString& aValue);
    bool HasProductTag(const TProductTag* aProductTag) const;

private:
    QString fValue;
    QString fDisplayName;
    TCategoryValues fCategoryValues;
    bool fExpanded = true;
    std::int32_t fFilterOrder = 0;
};

class TCategories {
public:
    std::size_t Count() const { return fItems.size(); }
    TCategory& operator[](std::size_t aIndex) const { return *fItems[aIndex]; }
    TCategory& Add(std::unique_ptr<TCategory> aCategory);
    void Clear() { fItems.clear(); }
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }

    // Reads a count and that many categories, appending.
    void LoadFromStream(TStream& aStream);
    void SaveToStream(TStream& aStream) const;
    void CopyFrom(const TCategories* aValue);
    int IndexOfName(const QString& aName) const;
    TCategory* ByName(const QString& aName) const;
    void UnselectCategoryValues();
    void ResetproductCount();
    void ClearFilterOrder();
    void IncProductCount(const QString& aValue);
    TCategory* CategoryByProductTag(const TProductTag* aProductTag) const;
    std::int32_t GetHighestFilterOrder() const;
    TCategory* CategoryByFilterOrder(std::int32_t aOrder) const;

private:
    std::vector<std::unique_ptr<TCategory>> fItems;
};

class TProductTags : public TProductTagList, public TObject {
public:
    const TErrorEvent& OnError() const { return fOnError; }
    void SetOnError(TErrorEvent aValue) { fOnError = std::move(aValue); }
    TCategories& Categories() { return fCategories; }
    const TCategories& Categories() const { return fCategories; }

    void ClearAll();
    bool FromJSON(const TJSONValue& aRoot, const QString& aLanguage);
    // Int32 tag count, the tags, then the categories.
    void SaveToStream(TStream& aStream) const;
    void LoadFromStream(TStream& aStream);
    void UpdateFilterValues();
    int IndexOfName(const QString& aName) const;
    bool Contains(const QString& aName) const { return IndexOfName(aName) >= 0; }
    QString DisplayNameOf(const QString& aName) const;
    QString AsString() const;
    void Error(std::int32_t aCode, const QString& aMessage);

private:
    TErrorEvent fOnError;
    TCategories fCategories;
};
