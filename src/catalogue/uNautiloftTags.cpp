/*
 * Reads a shop's tags and filter categories from JSON, stores them in a stream and keeps, per
 * category, its own copies of the tags that belong to it. TProductTags owns the master tags and
 * the categories; UpdateFilterValues joins the two by comparing a tag's category with a category's
 * value, and runs after a successful JSON read and after each stream load. Selection, product
 * counts and filter order are then worked on through the categories, so they concern the copies
 * and not the master tags. Write and read methods come in pairs whose field order must stay
 * identical.
 */
#include "uNautiloftTags.h"

#include "uFormat.h"

#include <QBuffer>

#include <algorithm>

namespace {

// A string member of a JSON object; false when it is missing or no string.
bool TryGetString(const TJSONValue& aObject, const char* aKey, QString& aValue) {
    if (!aObject.is_object())
        return false;
    const auto it = aObject.find(aKey);
    // On failure aValue is left untouched, so a field keeps whatever it held before the call.
    if (it == aObject.end() || !it->is_string())
        return false;
    aValue = QString::fromStdString(it->get<std::string>());
    return true;
}

// The display name under the upper-cased language code.
bool TryGetDisplayName(const TJSONValue& aObject, const QString& aLanguage, QString& aValue) {
    // The key is held in a local string because the pointer from c_str() must stay valid during
    // the lookup. Language "en" looks up member "EN".
    const std::string key = aLanguage.toUpper().toStdString();
    return TryGetString(aObject, key.c_str(), aValue);
}

// The "properties" object of a list element; null when the element has none. Such an element
// is reported like a tag or category that failed to read.
const TJSONValue* PropertiesOf(const TJSONValue& aElement) {
    if (!aElement.is_object())
        return nullptr;
    const auto it = aElement.find("properties");
    // The pointer leads into the caller's JSON, so it may be used only while that document lives
    // unchanged.
    return it != aElement.end() && it->is_object() ? &*it : nullptr;
}

// Stored tags and categories: each holds at least its strings' counts.
constexpr std::int32_t cMinTagBytes = 1 + 3 * 4 + 4;
// Two empty strings, each with a 4-byte count, give 8 bytes; a stored tag adds a flag byte, a
// third string and an integer, which makes 17. A change to the stored fields must be carried over
// to these sizes.
constexpr std::int32_t cMinCategoryBytes = 2 * 4;

} // namespace

// ---- TProductTag ----

bool TProductTag::FromJSON(const TJSONValue& aJSONObject, const QString& aLanguage) {
    // The three reads are separate statements so that each one runs; joined directly with &&, a
    // missing category would leave the value and display name unread.
    const bool category = TryGetString(aJSONObject, "category", fCategory);
    const bool value = TryGetString(aJSONObject, "value", fValue);
    const bool name = TryGetDisplayName(aJSONObject, aLanguage, fDisplayName);
    return category && value && name;
}

// The selected state is not written, so neither a loaded tag nor a clone takes it over.
void TProductTag::SaveToStream(TStream& aStream) const {
    WriteBoolean(aStream, fEnabled);
    WriteString(aStream, fCategory);
    WriteString(aStream, fValue);
    WriteString(aStream, fDisplayName);
    WriteInteger(aStream, fProductCount);
}

void TProductTag::LoadFromStream(TStream& aStream) {
    fEnabled = ReadBoolean(aStream);
    fCategory = ReadString(aStream);
    fValue = ReadString(aStream);
    fDisplayName = ReadString(aStream);
    fProductCount = ReadInteger(aStream);
}

std::unique_ptr<TProductTag> TProductTag::Clone() const {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    SaveToStream(buffer);
    // Writing leaves the position at the end of the buffer, so without this step the clone would
    // find nothing to read.
    buffer.seek(0);
    auto clone = std::make_unique<TProductTag>();
    clone->LoadFromStream(buffer);
    return clone;
}

// Takes ownership. The returned reference survives later additions, since growth moves the
// pointers and not the tags.
TProductTag& TProductTagList::Add(std::unique_ptr<TProductTag> aTag) {
    fItems.push_back(std::move(aTag));
    return *fItems.back();
}

int TCategoryValues::SelectedCount() const {
    return static_cast<int>(
        std::count_if(fItems.begin(), fItems.end(), [](const auto& t) { return t->Selected(); }));
}

// ---- TCategory ----

bool TCategory::FromJSON(const TJSONValue& aJSONObject, const QString& aLanguage) {
    const bool value = TryGetString(aJSONObject, "value", fValue);
    const bool name = TryGetDisplayName(aJSONObject, aLanguage, fDisplayName);
    return value && name;
}

void TCategory::SaveToStream(TStream& aStream) const {
    WriteString(aStream, fValue);
    WriteString(aStream, fDisplayName);
}

void TCategory::LoadFromStream(TStream& aStream) {
    fValue = ReadString(aStream);
    fDisplayName = ReadString(aStream);
}

// The filter order is not copied, and the tags are cloned without their selection, so a copied
// category does not carry over an active filter.
std::unique_ptr<TCategory> TCategory::Clone() const {
    auto clone = std::make_unique<TCategory>();
    clone->fValue = fValue;
    clone->fDisplayName = fDisplayName;
    for (const auto& tag : fCategoryValues)
        clone->fCategoryValues.Add(tag->Clone());
    return clone;
}

bool TCategory::HasEnabledItems() const {
    return std::any_of(fCategoryValues.begin(), fCategoryValues.end(),
                       [](const auto& t) { return t->Enabled(); });
}

bool TCategory::HasSelectedItems() const {
    return std::any_of(fCategoryValues.begin(), fCategoryValues.end(),
                       [](const auto& t) { return t->Selected(); });
}

void TCategory::UnselectCategoryValues() {
    for (const auto& tag : fCategoryValues)
        tag->SetSelected(false);
    // Order 0 stands for a category that has no place in the filter sequence.
    fFilterOrder = 0;
}

void TCategory::ResetCounters() {
    for (const auto& tag : fCategoryValues)
        tag->SetProductCount(0);
}

// Counts on the first tag with this value and reports whether there was one, which lets
// TCategories stop searching.
bool TCategory::IncProductCount(const QString& aValue) {
    for (const auto& tag : fCategoryValues)
        if (tag->Value() == aValue) {
            tag->IncProductCount();
            return true;
        }
    return false;
}

// Compares addresses, not values: a master tag from TProductTags is not found here, even when its
// clone is in this category.
bool TCategory::HasProductTag(const TProductTag* aProductTag) const {
    return std::any_of(fCategoryValues.begin(), fCategoryValues.end(),
                       [&](const auto& t) { return t.get() == aProductTag; });
}

// ---- TCategories ----

TCategory& TCategories::Add(std::unique_ptr<TCategory> aCategory) {
    fItems.push_back(std::move(aCategory));
    return *fItems.back();
}

void TCategories::LoadFromStream(TStream& aStream) {
    // The categories read are appended to those already in the list.
    const std::int32_t count = ReadCount(aStream, cMinCategoryBytes);
    for (std::int32_t i = 0; i < count; ++i) {
        auto category = std::make_unique<TCategory>();
        category->LoadFromStream(aStream);
        Add(std::move(category));
    }
}

void TCategories::SaveToStream(TStream& aStream) const {
    WriteInteger(aStream, static_cast<std::int32_t>(fItems.size()));
    for (const auto& category : fItems)
        category->SaveToStream(aStream);
}

void TCategories::CopyFrom(const TCategories* aValue) {
    // Must come before the clear, which would otherwise destroy the source when a list is copied
    // onto itself. A null source leaves the list empty.
    if (aValue == this)
        return;
    fItems.clear();
    if (aValue == nullptr)
        return;
    for (const auto& category : aValue->fItems)
        Add(category->Clone());
}

// Searches by value, not by display name, and case counts. The first of several equal values wins,
// and -1 means none.
int TCategories::IndexOfName(const QString& aName) const {
    for (std::size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i]->Value() == aName)
            return static_cast<int>(i);
    return -1;
}

TCategory* TCategories::ByName(const QString& aName) const {
    const int i = IndexOfName(aName);
    return i < 0 ? nullptr : fItems[static_cast<std::size_t>(i)].get();
}

void TCategories::UnselectCategoryValues() {
    for (const auto& category : fItems)
        category->UnselectCategoryValues();
}

void TCategories::ResetproductCount() {
    for (const auto& category : fItems)
        category->ResetCounters();
}

void TCategories::ClearFilterOrder() {
    for (const auto& category : fItems)
        category->SetFilterOrder(0);
}

// Stops at the first category that knows the value, so a value present in two categories is
// counted once.
void TCategories::IncProductCount(const QString& aValue) {
    for (const auto& category : fItems)
        if (category->IncProductCount(aValue))
            return;
}

TCategory* TCategories::CategoryByProductTag(const TProductTag* aProductTag) const {
    for (const auto& category : fItems)
        if (category->HasProductTag(aProductTag))
            return category.get();
    return nullptr;
}

// Orders 0, 2 and 1 give 2; an empty list, or one without any filter order, gives 0.
std::int32_t TCategories::GetHighestFilterOrder() const {
    std::int32_t highest = 0;
    for (const auto& category : fItems)
        highest = std::max(highest, category->FilterOrder());
    return highest;
}

TCategory* TCategories::CategoryByFilterOrder(std::int32_t aOrder) const {
    for (const auto& category : fItems)
        if (category->FilterOrder() == aOrder)
            return category.get();
    return nullptr;
}

// ---- TProductTags ----

void TProductTags::ClearAll() {
    Clear();
    fCategories.Clear();
}

bool TProductTags::FromJSON(const TJSONValue& aRoot, const QString& aLanguage) {
    Clear();
    bool ok = true;
    const TJSONValue* tags = nullptr;
    if (aRoot.is_object() && aRoot.contains("tags") && aRoot["tags"].is_array())
        tags = &aRoot["tags"];
    // A missing list does not end the read, so one call can report both 55 and 57.
    if (tags == nullptr) {
        Error(55, Format(QStringLiteral("TProductTags.FromJSON - '%s' not found"), {QStringLiteral("tags")}));
        ok = false;
    } else {
        for (std::size_t i = 0; i < tags->size(); ++i) {
            const TJSONValue* properties = PropertiesOf((*tags)[i]);
            auto tag = std::make_unique<TProductTag>();
            const bool read = properties != nullptr && tag->FromJSON(*properties, aLanguage);
            // The tag is added even when its read failed, so positions in the list match those in
            // the JSON array and the index in the error message fits both.
            Add(std::move(tag));
            if (!read) {
                Error(56, Format(QStringLiteral("TProductTags.FromJSON - Error processing ProductTag %d"),
                                 {static_cast<int>(i)}));
                ok = false;
            }
        }
    }
    const TJSONValue* filters = nullptr;
    if (aRoot.is_object() && aRoot.contains("filters") && aRoot["filters"].is_array())
        filters = &aRoot["filters"];
    if (filters == nullptr) {
        Error(57,
              Format(QStringLiteral("TProductTags.FromJSON - '%s' not found"), {QStringLiteral("filters")}));
        ok = false;
    }
    // This test also guards the pointer: ok is false whenever filters is null. One bad tag is
    // therefore enough to leave the filters unread.
    if (ok) {
        for (std::size_t i = 0; i < filters->size(); ++i) {
            const TJSONValue* properties = PropertiesOf((*filters)[i]);
            auto category = std::make_unique<TCategory>();
            const bool read = properties != nullptr && category->FromJSON(*properties, aLanguage);
            fCategories.Add(std::move(category));
            if (!read) {
                Error(58, Format(QStringLiteral("TProductTags.FromJSON - Error processing Filter %d"),
                                 {static_cast<int>(i)}));
                ok = false;
            }
        }
    }
    if (ok)
        UpdateFilterValues();
    return ok;
}

// The tags inside the categories are not stored; loading rebuilds them from the master tags.
void TProductTags::SaveToStream(TStream& aStream) const {
    WriteInteger(aStream, static_cast<std::int32_t>(fItems.size()));
    for (const auto& tag : fItems)
        tag->SaveToStream(aStream);
    fCategories.SaveToStream(aStream);
}

void TProductTags::LoadFromStream(TStream& aStream) {
    Clear();
    const std::int32_t count = ReadCount(aStream, cMinTagBytes);
    for (std::int32_t i = 0; i < count; ++i) {
        auto tag = std::make_unique<TProductTag>();
        tag->LoadFromStream(aStream);
        Add(std::move(tag));
    }
    fCategories.LoadFromStream(aStream);
    UpdateFilterValues();
}

// Replaces each category's tags with fresh clones, so pointers to the earlier ones become invalid
// and selections made on them are lost. A tag whose category matches no category value appears in
// none, while two categories of equal value each get their own clone.
void TProductTags::UpdateFilterValues() {
    for (const auto& category : fCategories) {
        category->CategoryValues().Clear();
        for (const auto& tag : fItems)
            if (tag->Category() == category->Value())
                category->CategoryValues().Add(tag->Clone());
    }
}

int TProductTags::IndexOfName(const QString& aName) const {
    for (std::size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i]->Value() == aName)
            return static_cast<int>(i);
    return -1;
}

QString TProductTags::DisplayNameOf(const QString& aName) const {
    const int i = IndexOfName(aName);
    return i < 0 ? QStringLiteral("-") : fItems[static_cast<std::size_t>(i)]->Displayname();
}

QString TProductTags::AsString() const {
    QStringList values;
    for (const auto& tag : fItems)
        values.append(tag->Value());
    return values.join(u';');
}

// Without a callback the message is dropped, and the caller of FromJSON learns of the failure from
// its false result alone.
void TProductTags::Error(std::int32_t aCode, const QString& aMessage) {
    if (fOnError)
        fOnError(this, aCode, aMessage);
}
