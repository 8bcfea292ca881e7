/*
 * Builds the trash list by reading each trashed file into a temporary document and keeping only
 * its path, title and detail line. The list owns its items, and restoring or emptying works on
 * those items and their files together, so an entry normally leaves the list only once its file
 * has left the trash. Restoring goes through the item's virtual Restore to the matching document
 * class; the owner hears of it through OnItemRestored and can pass the item to AddRestoredDocument
 * while it still exists.
 */
#include "uTrash.h"

#include "uDM_Language.h"
#include "uFormat.h"
#include "uGeneralSettings.h"
#include "uNoteCollection.h"
#include "uNoteCollections.h"
#include "uRoute.h"
#include "uRoutes.h"
#include "uSettingsObject.h"
#include "uSharedUtils.h"
#include "uStorageUtils.h"
#include "uTrack.h"
#include "uTrackHelpers.h"
#include "uTracks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// The trashed files of one kind: top level only, the extension matched without regard to
// case, in name order.
QStringList TrashedFiles(const QString& aFolder, const QString& aPattern) {
    // QDir takes an empty path as the current directory, so without this test the working
    // directory would be searched.
    if (aFolder.isEmpty())
        return {};
    const QDir dir(aFolder);
    QStringList files;
    // Hidden is asked for so that a document whose name starts with a dot is listed too.
    for (const QString& name : dir.entryList({aPattern}, QDir::Files | QDir::Hidden, QDir::Name))
        files << dir.filePath(name);
    return files;
}

// Opens aFilename for one of the document readers; the file's layout version through aVersion.
// Raises when it cannot be read.
void OpenDocument(QFile& aFile, std::int32_t& aVersion) {
    // The version is fetched by file name before the stream is opened, so the reader receives a
    // stream that still stands at its start.
    aVersion = GetFileVersion(aFile.fileName());
    if (!aFile.open(QIODevice::ReadOnly))
        throw EQuillError(aFile.errorString());
}

} // namespace

QString TTrashTypeHelper::ToString(TTrashType aValue) {
    switch (aValue) {
    case TTrashType::ttAll:
        return InlineText(QStringLiteral("Alles"));
    case TTrashType::ttRoute:
        return InlineText(QStringLiteral("Routes"));
    case TTrashType::ttTrack:
        return InlineText(QStringLiteral("Tracks"));
    case TTrashType::ttUserlayer:
        return InlineText(QStringLiteral("Mijn gegevens"));
    }
    return {};
}

TTrashSources TTrashSources::FromSettings(const TSettings* aSettings) {
    TTrashSources sources;
    // Returns before the language engine is asked, so without settings the language code also
    // keeps its default.
    if (!aSettings)
        return sources;
    // Each missing collection leaves its folder empty, and TrashedFiles then finds nothing for
    // that kind.
    if (const TRoutes* routes = aSettings->Routes())
        sources.RoutesDir = routes->RootDir();
    if (const TTracks* tracks = aSettings->Tracks())
        sources.TracksDir = tracks->RootDir();
    if (const TNoteCollections* collections = aSettings->Collections())
        sources.UserLayersDir = collections->RootDir();
    if (const TGeneralSettings* general = aSettings->GeneralSettings()) {
        sources.UnitDistance = general->UnitDistance();
        sources.Language = general->Language();
    }
    if (DM_Language)
        sources.LanguageCode = DM_Language->LangManEngine.CurrentLanguageCode();
    return sources;
}

// ---- items ---------------------------------------------------------------------------------

TTrashedItem::TTrashedItem(TTrash* aTrash, QString aFilename, QString aTitle, QString aDetail)
    : fTrash(aTrash), fFilename(std::move(aFilename)), fTitle(std::move(aTitle)),
      fDetail(std::move(aDetail)) {}

QString TTrashedRoute::Restore() {
    return TRoute::RestoreFromTrash(Filename());
}

QString TTrashedTrack::Restore() {
    return TTrack::RestoreFromTrash(Filename());
}

QString TTrashedUserLayer::Restore() {
    return TNoteCollection::RestoreFromTrash(Filename());
}

// ---- the list ------------------------------------------------------------------------------

TTrash::TTrash(TTrashSources aSources) : fSources(std::move(aSources)) {}

TTrash::~TTrash() = default;

// Clearing frees every item, so item pointers taken before a rebuild must not be used after it.
void TTrash::BuildTrashContent() {
    fItems.clear();
    BuildTrashContent_Routes();
    BuildTrashContent_Tracks();
    BuildTrashContent_UserLayers();
}

void TTrash::BuildTrashContent_Routes() {
    for (const QString& file : TrashedFiles(fSources.RoutesDir, QStringLiteral("*.rte~"))) {
        // The try sits inside the loop, so a file that fails to read costs only its own entry and
        // the walk goes on.
        try {
            TRoute route;
            route.DisableUpdate();
            QFile stream(file);
            std::int32_t version = 0;
            OpenDocument(stream, version);
            route.LoadFromStream(&stream, false, version);
            route.SetHasChanged(false); // the header's distance stands, nothing is recomputed
            const QString detail = Format(
                InlineText(QStringLiteral("Totale afstand: %s")),
                {DistanceToString(route.GetRouteDistance(), fSources.UnitDistance, fSources.Language)});
            fItems.push_back(std::make_unique<TTrashedRoute>(this, file, route.Title(), detail));
        } catch (const std::exception&) {
            // Not a route this program can read: it is not shown.
        }
    }
}

void TTrash::BuildTrashContent_Tracks() {
    for (const QString& file : TrashedFiles(fSources.TracksDir, QStringLiteral("*.trk~"))) {
        try {
            TTrack track;
            QFile stream(file);
            std::int32_t version = 0;
            OpenDocument(stream, version);
            track.LoadFromStream(&stream, false, version);
            // Uses the overload that takes unit and language from the snapshot; the short one
            // reads the global settings and language engine, which belong to the main thread.
            const QString detail = TTrackHelper::DetailText(&track, fSources.UnitDistance, fSources.Language,
                                                            fSources.LanguageCode);
            fItems.push_back(std::make_unique<TTrashedTrack>(this, file, track.Title(), detail));
        } catch (const std::exception&) {
            // Not a track this program can read: it is not shown.
        }
    }
}

void TTrash::BuildTrashContent_UserLayers() {
    for (const QString& file : TrashedFiles(fSources.UserLayersDir, QStringLiteral("*.nte~"))) {
        try {
            TUserLayer layer;
            layer.DisableUpdate();
            QFile stream(file);
            std::int32_t version = 0;
            OpenDocument(stream, version);
            layer.LoadFromStream(&stream, version);
            // Loading a layer is no change of it: nothing may try to save it when it goes.
            layer.SetHasChanged(false);
            // A layer has no distance to show, so its description serves as the detail line.
            fItems.push_back(
                std::make_unique<TTrashedUserLayer>(this, file, layer.Name(), layer.Description()));
        } catch (const std::exception&) {
            // Not a collection this program can read: it is not shown.
        }
    }
}

// Compares addresses only and never looks inside aItem. Null gives -1, because the list holds no
// null entries.
int TTrash::IndexOf(const TTrashedItem* aItem) const {
    for (std::size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].get() == aItem)
            return static_cast<int>(i);
    return -1;
}

void TTrash::Drop(TTrashedItem* aItem) {
    const int index = IndexOf(aItem);
    if (index >= 0)
        fItems.erase(fItems.begin() + index);
}

bool TTrash::RestoreItem(TTrashedItem* aItem) {
    // Membership is checked before the item is first dereferenced.
    if (!aItem || !Contains(aItem))
        return false;
    // A copy, because the item's own name changes on success and the item itself is freed by Drop.
    const QString trashed = aItem->Filename();
    if (!QFileInfo(trashed).isFile()) {
        // Removed from the folder meanwhile: there is nothing left to restore or to list.
        Log(Format(QStringLiteral("TTrash.RestoreItem: file %s no longer exists"), {trashed}),
            TLogLevel::llWarning);
        Drop(aItem);
        return false;
    }
    QString restored;
    // An exception is logged and turned into an empty result, so both ways of failing end in the
    // same branch below.
    try {
        restored = aItem->Restore();
    } catch (const std::exception& e) {
        Log(Format(QStringLiteral("TTrash.RestoreItem: %s (%s)"), {trashed, QString::fromUtf8(e.what())}),
            TLogLevel::llWarning);
        restored.clear();
    }
    if (restored.isEmpty()) {
        // The file is still in the trash under its trash name. Telling the owner about it
        // would make it list the trash file as a live document.
        Log(Format(QStringLiteral("Unable to restore file %s"), {trashed}), TLogLevel::llWarning);
        return false;
    }
    // Set before the event, so a handler reading Filename gets the restored path, for example
    // "Trip.rte" instead of "Trip.rte~".
    aItem->fFilename = restored;
    if (OnItemRestored)
        OnItemRestored(this, aItem);
    // Comes after the event because Drop frees the item the handler was given; aItem must not be
    // used by the caller after a true result.
    Drop(aItem);
    return true;
}

bool TTrash::DeleteTrashedFile(TTrashedItem* aItem) {
    if (!aItem)
        return false;
    QFile file(aItem->Filename());
    // exists follows a symbolic link and answers false when its target is gone. The second test
    // catches such a dangling link, so the link itself is still removed instead of being taken for
    // already deleted.
    if (!QFileInfo::exists(aItem->Filename()) && !QFileInfo(aItem->Filename()).isSymLink())
        return true;
    if (file.remove())
        return true;
    Log(Format(QStringLiteral("Unable to permanently delete file %s"), {aItem->Filename()}) +
            QStringLiteral(" (%1)").arg(file.errorString()),
        TLogLevel::llWarning);
    return false;
}

// The index advances only past items that stay, since erasing moves the next item into the same
// place. With route, track, route and ttRoute: the first route goes at 0, the track is passed at
// 0, the second route goes at 1, and the track remains with 0 returned.
int TTrash::EmptyTrash(TTrashType aTrashType) {
    int kept = 0;
    std::size_t index = 0;
    while (index < fItems.size()) {
        TTrashedItem* item = fItems[index].get();
        if (!IsOfType(item, aTrashType)) {
            ++index;
        } else if (DeleteTrashedFile(item)) {
            fItems.erase(fItems.begin() + static_cast<std::ptrdiff_t>(index));
        } else {
            // Still on disk: it is still in the trash, and the list says so.
            ++kept;
            ++index;
        }
    }
    return kept;
}

// The kind is the item's class, not its file extension, so it still holds after a restore has
// changed the name. A null item matches no type, ttAll included.
bool TTrash::IsOfType(const TTrashedItem* aItem, TTrashType aTrashType) {
    switch (aTrashType) {
    case TTrashType::ttAll:
        return aItem != nullptr;
    case TTrashType::ttRoute:
        return dynamic_cast<const TTrashedRoute*>(aItem) != nullptr;
    case TTrashType::ttTrack:
        return dynamic_cast<const TTrashedTrack*>(aItem) != nullptr;
    case TTrashType::ttUserlayer:
        return dynamic_cast<const TTrashedUserLayer*>(aItem) != nullptr;
    }
    return false;
}

// Counted afresh on each call, as are the other two kinds, so there is no stored total to keep in
// step with the list.
int TTrash::GetRoutesCount() const {
    return static_cast<int>(std::count_if(fItems.begin(), fItems.end(), [](const auto& aItem) {
        return IsOfType(aItem.get(), TTrashType::ttRoute);
    }));
}

int TTrash::GetTracksCount() const {
    return static_cast<int>(std::count_if(fItems.begin(), fItems.end(), [](const auto& aItem) {
        return IsOfType(aItem.get(), TTrashType::ttTrack);
    }));
}

int TTrash::GetUserLayersCount() const {
    return static_cast<int>(std::count_if(fItems.begin(), fItems.end(), [](const auto& aItem) {
        return IsOfType(aItem.get(), TTrashType::ttUserlayer);
    }));
}

void TTrash::Log(const QString& aMsg, TLogLevel aLevel) {
    // Without a handler the message is dropped.
    if (OnLog)
        OnLog(aMsg, aLevel);
}

// Expects an item that has already been restored, as Filename is handed on as the path of a live
// document. During OnItemRestored that holds and the item still exists. When the matching
// collection is missing the answer is null, and the file on disk is left as it is.
TObject* AddRestoredDocument(TSettings* aSettings, const TTrashedItem* aItem) {
    if (!aSettings || !aItem)
        return nullptr;
    if (dynamic_cast<const TTrashedRoute*>(aItem))
        return aSettings->Routes() ? aSettings->Routes()->AddRestoredRoute(aItem->Filename()) : nullptr;
    if (dynamic_cast<const TTrashedTrack*>(aItem))
        return aSettings->Tracks() ? aSettings->Tracks()->AddRestoredTrack(aItem->Filename()) : nullptr;
    if (dynamic_cast<const TTrashedUserLayer*>(aItem))
        return aSettings->Collections() ? aSettings->Collections()->AddRestoredUserLayer(aItem->Filename())
                                        : nullptr;
    return nullptr;
}
