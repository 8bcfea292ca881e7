#pragma once

// The news and tips lists: the items the update server published, with the user's read and
// deleted marks and the subset of high-priority items. The application settings keep one
// list of each (created through TCustomNewsItems::Factory, which InstallNewsItemsFactory
// sets) and store them as JSON in the main ini file. No locks: the users of a list decide on
// which thread it is touched.

#include "uAppSettings.h"
#include "uStreamUtils.h"

#include <QUuid>

#include <memory>
#include <vector>

class TNewsItem : public TObject {
public:
    TNewsItem(); // a fresh GUID, all marks false, dated now (UTC)

    // GUID, title, body, date and priority; the marks stay.
    void Assign(const TNewsItem& aValue);
    void GenerateGUID();
    // Raises EConvertError when the stored text is no braced GUID.
    QUuid GetGUID() const;
    void SetGUID(const QUuid& aValue);
    QUuid GUID() const { return GetGUID(); }
    const QString& GUIDText() const { return fGUID; }

    TDateTime Date() const { return fDate; }
    void SetDate(TDateTime aValue) { fDate = aValue; }
    const QString& Title() const { return fTitle; }
    void SetTitle(const QString& aValue) { fTitle = aValue; }
    const QString& Body() const { return fBody; }
    void SetBody(const QString& aValue) { fBody = aValue; }
    bool HighPriority() const { return fHighPriority; }
    void SetHighPriority(bool aValue) { fHighPriority = aValue; }
    bool MarkAsRead() const { return fMarkAsRead; }
    void SetMarkAsRead(bool aValue) { fMarkAsRead = aValue; }
    bool MarkAsDeleted() const { return fMarkAsDeleted; }
    void SetMarkAsDeleted(bool aValue) { fMarkAsDeleted = aValue; }

    QString AsJSON() const;
    void ReadJSON(const class TObjectJSONReader& aReader);
    // GUID, date, title, body, priority; the marks are not stored.
    void LoadFromStream(TStream* aStream, int aVersion);
    void SaveToStream(TStream* aStream) const;

private:
    bool fMarkAsDeleted = false;
    bool fMarkAsRead = false;
    QString fGUID;
    QString fTitle;
    QString fBody;
    TDateTime fDate; // UTC
    bool fHighPriority = false;
};

class TNewsItems : public TCustomNewsItems {
public:
    TNewsItems() = default;
    TNewsItems(const TNewsItems&) = delete;
    TNewsItems& operator=(const TNewsItems&) = delete;

    // The list never grows beyond this through AddCopyOf.
    static constexpr int cMaxItems = 10;

    int Count() const override { return static_cast<int>(fItems.size()); }
    TNewsItem* Item(int aIndex) const { return fItems.at(static_cast<std::size_t>(aIndex)).get(); }
    TNewsItem* Add(std::unique_ptr<TNewsItem> aItem);
    void Delete(int aIndex);
    void Clear();

    // Appends a copy (marks false) of aItem, first dropping Oldest (or the first item) while
    // the list holds cMaxItems or more; raises OnHasChanged. Nothing for null.
    void AddCopyOf(const TNewsItem* aItem);
    bool NotFound(const TNewsItem* aItem) const;
    TNewsItem* ItemByGUID(const QUuid& aGUID) const;

    // With aPrioOnly the operations below work on the high-priority items, in list order.
    // Raises EArgumentOutOfRange on an empty list or subset.
    TNewsItem* FirstItem(bool aPrioOnly = false);
    TNewsItem* FirstUnreadItem(bool aPrioOnly = false);
    TNewsItem* NextItem(const TNewsItem* aItem, bool aPrioOnly = false);
    TNewsItem* PrevItem(const TNewsItem* aItem, bool aPrioOnly = false);
    bool HasNextItem(const TNewsItem* aItem, bool aPrioOnly = false) { return NextItem(aItem, aPrioOnly); }
    bool HasPrevItem(const TNewsItem* aItem, bool aPrioOnly = false) { return PrevItem(aItem, aPrioOnly); }
    int ItemCount(bool aPrioOnly = false);
    bool IsEmpty() const { return fItems.empty(); }
    bool HasHighPriority() { return !PrioItems().empty(); }

    int UnreadCount() const;
    bool HasUnreadHighPriority() const;
    // Some unread item lies on a later calendar day than aDate.
    bool HasNewSince(TDateTime aDate) const;
    bool AllRead() const;
    // The item of the latest calendar day (first of equal days); null when none lies after
    // 1899-12-30.
    TNewsItem* Newest() const;
    // The item of the earliest calendar day before today (first of equal days); null when none.
    TNewsItem* Oldest() const;
    void SortOnUnread();
    void SortOnDate();
    void RequestSave();

    QString AsJSON() const;
    QString ToJSON() const override { return AsJSON(); }
    // The list's JSON form; a plain array of item objects (what older settings held) is read
    // too. Raises EQuillError; the list is then unchanged.
    void FromJSON(const QString& aJSON) override;
    // Appends the stored items.
    void LoadFromStream(TStream* aStream, int aVersion);
    void SaveToStream(TStream* aStream) const;

private:
    const std::vector<TNewsItem*>& PrioItems();
    // The list or the subset as plain pointers.
    std::vector<TNewsItem*> Items(bool aPrioOnly);
    void Changed() { fPrioItemsFilled = false; }

    std::vector<std::unique_ptr<TNewsItem>> fItems;
    std::vector<TNewsItem*> fPrioItems;
    bool fPrioItemsFilled = false;
};

// Raised by FirstItem on an empty list or subset.
class EArgumentOutOfRange : public EQuillError {
public:
    using EQuillError::EQuillError;
};

// Makes the application settings create their news and tips lists as TNewsItems. Call before
// the settings root is created.
void InstallNewsItemsFactory();
