#include "uNewsItems.h"

#include "uJSONUtils.h"
#include "uObjectJSON.h"

#include <algorithm>
#include <cmath>

namespace {

double Day(TDateTime aValue) {
    return std::floor(aValue);
}

// The smallest stored item: three empty strings, a date and a Boolean.
constexpr std::int32_t cMinStoredItemBytes = 3 * 4 + 8 + 1;

} // namespace

TNewsItem::TNewsItem() : fDate(NowUTC()) {
    GenerateGUID();
}

void TNewsItem::Assign(const TNewsItem& aValue) {
    fGUID = aValue.fGUID;
    fTitle = aValue.fTitle;
    fBody = aValue.fBody;
    fDate = aValue.fDate;
    fHighPriority = aValue.fHighPriority;
}

void TNewsItem::GenerateGUID() {
    fGUID = GUIDToString(QUuid::createUuid());
}

QUuid TNewsItem::GetGUID() const {
    return StringToGUID(fGUID);
}

void TNewsItem::SetGUID(const QUuid& aValue) {
    fGUID = GUIDToString(aValue);
}

QString TNewsItem::AsJSON() const {
    using namespace ObjectJSON;
    return Object({{"markAsDeleted", Boolean(fMarkAsDeleted)},
                   {"markAsRead", Boolean(fMarkAsRead)},
                   {"gUID", String(fGUID)},
                   {"title", String(fTitle)},
                   {"body", String(fBody)},
                   {"date", ObjectJSON::Date(fDate)},
                   {"highPriority", Boolean(fHighPriority)}});
}

void TNewsItem::ReadJSON(const TObjectJSONReader& aReader) {
    fMarkAsDeleted = aReader.Boolean("markAsDeleted", fMarkAsDeleted);
    fMarkAsRead = aReader.Boolean("markAsRead", fMarkAsRead);
    fGUID = aReader.Text("gUID", fGUID);
    fTitle = aReader.Text("title", fTitle);
    fBody = aReader.Text("body", fBody);
    fDate = aReader.Date("date", fDate);
    fHighPriority = aReader.Boolean("highPriority", fHighPriority);
}

void TNewsItem::LoadFromStream(TStream* aStream, int aVersion) {
    (void)aVersion;
    if (!aStream)
        return;
    fGUID = ReadString(*aStream);
    fDate = ReadDateTime(*aStream);
    fTitle = ReadString(*aStream);
    fBody = ReadString(*aStream);
    fHighPriority = ReadBoolean(*aStream);
}

void TNewsItem::SaveToStream(TStream* aStream) const {
    if (!aStream)
        return;
    WriteString(*aStream, fGUID);
    WriteDateTime(*aStream, fDate);
    WriteString(*aStream, fTitle);
    WriteString(*aStream, fBody);
    WriteBoolean(*aStream, fHighPriority);
}

// ---------------------------------------------------------------------------------------------

TNewsItem* TNewsItems::Add(std::unique_ptr<TNewsItem> aItem) {
    fItems.push_back(std::move(aItem));
    Changed();
    return fItems.back().get();
}

void TNewsItems::Delete(int aIndex) {
    fItems.erase(fItems.begin() + aIndex);
    Changed();
}

void TNewsItems::Clear() {
    fItems.clear();
    Changed();
}

void TNewsItems::AddCopyOf(const TNewsItem* aItem) {
    if (!aItem)
        return;
    while (Count() >= cMaxItems) {
        const TNewsItem* oldest = Oldest();
        auto it =
            std::find_if(fItems.begin(), fItems.end(), [oldest](const auto& p) { return p.get() == oldest; });
        fItems.erase(oldest ? it : fItems.begin());
        Changed();
    }
    auto copy = std::make_unique<TNewsItem>();
    copy->Assign(*aItem);
    Add(std::move(copy));
    if (fOnHasChanged)
        fOnHasChanged(this);
}

bool TNewsItems::NotFound(const TNewsItem* aItem) const {
    return !aItem || !ItemByGUID(aItem->GetGUID());
}

TNewsItem* TNewsItems::ItemByGUID(const QUuid& aGUID) const {
    for (const auto& item : fItems)
        if (item->GetGUID() == aGUID)
            return item.get();
    return nullptr;
}

const std::vector<TNewsItem*>& TNewsItems::PrioItems() {
    if (!fPrioItemsFilled) {
        fPrioItems.clear();
        for (const auto& item : fItems)
            if (item->HighPriority())
                fPrioItems.push_back(item.get());
        fPrioItemsFilled = true;
    }
    return fPrioItems;
}

std::vector<TNewsItem*> TNewsItems::Items(bool aPrioOnly) {
    if (aPrioOnly)
        return PrioItems();
    std::vector<TNewsItem*> all;
    all.reserve(fItems.size());
    for (const auto& item : fItems)
        all.push_back(item.get());
    return all;
}

TNewsItem* TNewsItems::FirstItem(bool aPrioOnly) {
    const auto items = Items(aPrioOnly);
    if (items.empty())
        throw EArgumentOutOfRange(QStringLiteral("Argument out of range"));
    return items.front();
}

TNewsItem* TNewsItems::FirstUnreadItem(bool aPrioOnly) {
    for (TNewsItem* item : Items(aPrioOnly))
        if (!item->MarkAsRead())
            return item;
    return nullptr;
}

TNewsItem* TNewsItems::NextItem(const TNewsItem* aItem, bool aPrioOnly) {
    if (!aItem)
        return nullptr;
    const auto items = Items(aPrioOnly);
    const auto it = std::find(items.begin(), items.end(), aItem);
    // An item that is not in the list or subset is followed by the first one.
    const std::size_t next = it == items.end() ? 0 : static_cast<std::size_t>(it - items.begin()) + 1;
    return next < items.size() ? items[next] : nullptr;
}

TNewsItem* TNewsItems::PrevItem(const TNewsItem* aItem, bool aPrioOnly) {
    if (!aItem)
        return nullptr;
    const auto items = Items(aPrioOnly);
    const auto it = std::find(items.begin(), items.end(), aItem);
    if (it == items.end() || it == items.begin())
        return nullptr;
    return *(it - 1);
}

int TNewsItems::ItemCount(bool aPrioOnly) {
    return aPrioOnly ? static_cast<int>(PrioItems().size()) : Count();
}

int TNewsItems::UnreadCount() const {
    return static_cast<int>(std::count_if(fItems.begin(), fItems.end(), [](const auto& item) {
        return !item->MarkAsDeleted() && !item->MarkAsRead();
    }));
}

bool TNewsItems::HasUnreadHighPriority() const {
    return std::any_of(fItems.begin(), fItems.end(),
                       [](const auto& item) { return item->HighPriority() && !item->MarkAsRead(); });
}

bool TNewsItems::HasNewSince(TDateTime aDate) const {
    return std::any_of(fItems.begin(), fItems.end(), [aDate](const auto& item) {
        return !item->MarkAsRead() && Day(item->Date()) > Day(aDate);
    });
}

bool TNewsItems::AllRead() const {
    return std::all_of(fItems.begin(), fItems.end(), [](const auto& item) { return item->MarkAsRead(); });
}

TNewsItem* TNewsItems::Newest() const {
    TNewsItem* result = nullptr;
    double best = 0; // 1899-12-30
    for (const auto& item : fItems)
        if (Day(item->Date()) > best) {
            best = Day(item->Date());
            result = item.get();
        }
    return result;
}

TNewsItem* TNewsItems::Oldest() const {
    TNewsItem* result = nullptr;
    double best = Day(NowUTC());
    for (const auto& item : fItems)
        if (Day(item->Date()) < best) {
            best = Day(item->Date());
            result = item.get();
        }
    return result;
}

void TNewsItems::SortOnUnread() {
    std::sort(fItems.begin(), fItems.end(),
              [](const auto& a, const auto& b) { return !a->MarkAsRead() && b->MarkAsRead(); });
    Changed();
}

void TNewsItems::SortOnDate() {
    std::sort(fItems.begin(), fItems.end(),
              [](const auto& a, const auto& b) { return Day(a->Date()) < Day(b->Date()); });
    Changed();
}

void TNewsItems::RequestSave() {
    if (fOnRequestSave)
        fOnRequestSave(this);
}

QString TNewsItems::AsJSON() const {
    QStringList items;
    for (const auto& item : fItems)
        items << item->AsJSON();
    // The high-priority subset is derived: written empty, ignored on reading.
    TJSONFields fields{{"prioItems", ObjectJSON::Null()}, {"prioItemsFilled", ObjectJSON::Boolean(false)}};
    return ObjectJSON::ListFields(fields, items);
}

void TNewsItems::FromJSON(const QString& aJSON) {
    TJSONDocument doc;
    QString error = QStringLiteral("JSON parse error: empty text");
    if (!TryParseJSONValue(aJSON, doc, [&error](const QString& aMessage) { error = aMessage; }))
        throw EQuillError(error);
    std::vector<const TJSONDocument*> objects;
    if (doc.is_array()) {
        for (const TJSONDocument& item : doc)
            if (!item.is_null())
                objects.push_back(&item);
    } else if (doc.is_object()) {
        // An object without its list is no empty list: it would read as "no news" where the
        // document said nothing at all.
        const TJSONDocument* list = TObjectJSONReader(doc).Find("listHelper");
        if (!list || !list->is_array())
            throw EQuillError(QStringLiteral("not a list of news items: \"listHelper\" is missing"));
        objects = TObjectJSONReader(doc).Items();
    } else {
        throw EQuillError(QStringLiteral("not a list of news items"));
    }
    std::vector<std::unique_ptr<TNewsItem>> items;
    for (const TJSONDocument* o : objects) {
        auto item = std::make_unique<TNewsItem>();
        item->ReadJSON(TObjectJSONReader(*o));
        items.push_back(std::move(item));
    }
    fItems = std::move(items);
    Changed();
}

void TNewsItems::LoadFromStream(TStream* aStream, int aVersion) {
    if (!aStream)
        return;
    const std::int32_t count = ReadCount(*aStream, cMinStoredItemBytes);
    for (std::int32_t i = 0; i < count; ++i) {
        auto item = std::make_unique<TNewsItem>();
        item->LoadFromStream(aStream, aVersion);
        fItems.push_back(std::move(item));
    }
    Changed();
}

void TNewsItems::SaveToStream(TStream* aStream) const {
    if (!aStream)
        return;
    WriteInteger(*aStream, Count());
    for (const auto& item : fItems)
        item->SaveToStream(aStream);
}

void InstallNewsItemsFactory() {
    TCustomNewsItems::Factory = [] { return std::make_unique<TNewsItems>(); };
}
