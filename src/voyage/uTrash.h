#pragma once

// What lies in the trash: the routes, tracks and user layers the user deleted, whose files
// were renamed in their own folder with "~" appended ("Trip.rte~", "Trip.trk~", "Mijn.nte~").
// TTrash lists them with a title and a detail line, gives an item back its normal file (under
// a free name) and deletes items for good.
//
// A trash list is built once from a snapshot of the folders and the user's units taken on the
// main thread (TTrashSources), so the build itself may run on a worker thread: it reads
// nothing but files. From the moment it is handed over, only the main thread uses it.

#include "uLanguageUtils.h"
#include "uLoggingTypes.h"
#include "uMaritimeConverters.h"
#include "uObject.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TSettings;
class TTrash;
class TTrashedItem;

enum class TTrashType { ttAll, ttRoute, ttTrack, ttUserlayer };

class TTrashTypeHelper {
public:
    // "Alles", "Routes", "Tracks", "Mijn gegevens", through the lexicon.
    static QString ToString(TTrashType aValue);
};

using TTrashItemRestored = std::function<void(TObject* Sender, TTrashedItem* aItem)>;
using TTrashLogEvent = std::function<void(const QString& aMsg, TLogLevel aLevel)>;

// Where the trash looks and how it words its detail lines. An empty folder adds nothing of
// its kind (as without a settings root).
struct TTrashSources {
    QString RoutesDir;
    QString TracksDir;
    QString UserLayersDir;
    TUnitDistance UnitDistance = TUnitDistance::duMile;
    TLanguage Language = TLanguage::lngDutch;
    QString LanguageCode = QStringLiteral("nl"); // for the dates of the track lines

    // The program's folders and the user's units now. Main thread only: it reads the settings
    // tree and the language engine.
    static TTrashSources FromSettings(const TSettings* aSettings);
};

// One trashed file.
class TTrashedItem : public TObject {
public:
    TTrashedItem(TTrash* aTrash, QString aFilename, QString aTitle, QString aDetail);

    TTrash* Trash() const { return fTrash; }
    // The trashed file; after a restore the restored file.
    const QString& Filename() const { return fFilename; }
    const QString& Title() const { return fTitle; }
    const QString& Detail() const { return fDetail; }

    // Gives the file its normal name back through the document model: the new full path, or
    // empty when it could not be restored (the file stays as it was).
    virtual QString Restore() = 0;

private:
    friend class TTrash;
    TTrash* fTrash; // not owned
    QString fFilename;
    QString fTitle;
    QString fDetail;
};

class TTrashedRoute final : public TTrashedItem {
public:
    using TTrashedItem::TTrashedItem;
    QString Restore() override;
};

class TTrashedTrack final : public TTrashedItem {
public:
    using TTrashedItem::TTrashedItem;
    QString Restore() override;
};

class TTrashedUserLayer final : public TTrashedItem {
public:
    using TTrashedItem::TTrashedItem;
    QString Restore() override;
};

class TTrash : public TObject {
public:
    explicit TTrash(TTrashSources aSources = {});
    ~TTrash() override;
    TTrash(const TTrash&) = delete;
    TTrash& operator=(const TTrash&) = delete;

    const TTrashSources& Sources() const { return fSources; }

    void Refresh() { BuildTrashContent(); }
    // Empties the list, then adds the trashed routes, tracks and user layers, in that order.
    // A file that does not read as its kind is left out without a message.
    void BuildTrashContent();

    // Restores one item. On success the item takes the restored file's name, OnItemRestored
    // is raised and the item leaves the list (freed): true. A file that is no longer there
    // leaves the list too, raising nothing; a file that could not be restored stays listed,
    // raising nothing: false for both, with a warning through OnLog.
    bool RestoreItem(TTrashedItem* aItem);
    // Deletes the item's file for good; the item stays listed. True when the file is gone
    // (also when it was gone already).
    bool DeleteTrashedFile(TTrashedItem* aItem);
    // Deletes for good every item of aTrashType (ttAll: every item) and drops it from the
    // list. An item whose file could not be deleted stays listed. Answers the number of
    // items that stayed for that reason.
    int EmptyTrash(TTrashType aTrashType);

    int Count() const { return static_cast<int>(fItems.size()); }
    TTrashedItem* Items(int aIndex) const { return fItems.at(static_cast<std::size_t>(aIndex)).get(); }
    bool Contains(const TTrashedItem* aItem) const { return IndexOf(aItem) >= 0; }
    int IndexOf(const TTrashedItem* aItem) const;
    int GetRoutesCount() const;
    int GetTracksCount() const;
    int GetUserLayersCount() const;
    int RoutesCount() const { return GetRoutesCount(); }
    int TracksCount() const { return GetTracksCount(); }
    int UserLayersCount() const { return GetUserLayersCount(); }
    bool HasRoutes() const { return GetRoutesCount() > 0; }
    bool HasTracks() const { return GetTracksCount() > 0; }
    bool HasUserLayers() const { return GetUserLayersCount() > 0; }
    bool IsEmpty() const { return fItems.empty(); }
    // Whether aItem is of the kind aTrashType stands for (ttAll: any).
    static bool IsOfType(const TTrashedItem* aItem, TTrashType aTrashType);

    void Log(const QString& aMsg, TLogLevel aLevel);

    TTrashItemRestored OnItemRestored;
    TTrashLogEvent OnLog;

private:
    void BuildTrashContent_Routes();
    void BuildTrashContent_Tracks();
    void BuildTrashContent_UserLayers();
    void Drop(TTrashedItem* aItem);

    TTrashSources fSources;
    std::vector<std::unique_ptr<TTrashedItem>> fItems;
};

// What the main window does with a restored item: the route, track or user layer is added to
// its collection in aSettings by the item's kind. The added document, or null.
TObject* AddRestoredDocument(TSettings* aSettings, const TTrashedItem* aItem);
