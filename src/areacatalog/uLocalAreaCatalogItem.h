#pragma once

// One node of the area catalogue: the invisible root, a country, or an area (a leaf). An area
// knows its database file, local and remote version, download date, outline and states.
//
// Threads: the shape of the tree and the fields below are changed under the catalogue lock.
// The states and the download progress are also read by the main thread while a download
// thread changes them, so they are atomic.

#include "uDateTime.h"
#include "uSet.h"
#include "uStreamUtils.h"

#include <QByteArray>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class TLocalAreaCatalog;
class TRemoteAreaCatalogItem;

enum class TAreaState {
    asUpdateAvailable,    // the server has a newer version
    asDiscontinued,       // the server no longer lists the area
    asLocalNotFound,      // neither the database nor a partial download is on disk
    asLocalNotFoundError, // as asLocalNotFound for an area that had been downloaded
    asDownloading,        // a download runs
    asPartialDownloaded,  // a download was started and has not completed
};
using TAreaStates = TSet<TAreaState>;

// 1 January 2000: the download date of an area never downloaded.
constexpr TDateTime NULLDATE = 36526.0;

class TLocalAreaCatalogItem;
using TLocalAreaCatalogItemList = std::vector<TLocalAreaCatalogItem*>;

class TLocalAreaCatalogItem {
public:
    TLocalAreaCatalogItem() = default;
    ~TLocalAreaCatalogItem() = default;
    TLocalAreaCatalogItem(const TLocalAreaCatalogItem&) = delete;
    TLocalAreaCatalogItem& operator=(const TLocalAreaCatalogItem&) = delete;

    TLocalAreaCatalogItem* AddChild(const QString& aTitle);
    void DeleteChildren();
    TLocalAreaCatalogItem* ItemByID(std::int32_t aID);

    TLocalAreaCatalog* Catalog() const { return fCatalog; }
    TLocalAreaCatalogItem* Parent() const { return fParent; }
    const std::vector<std::unique_ptr<TLocalAreaCatalogItem>>& Children() const { return fChildren; }
    int Count() const { return int(fChildren.size()); }
    bool HasChildren() const { return !fChildren.empty(); }
    bool IsRoot() const { return fParent == nullptr; }

    TLocalAreaCatalogItemList AllAreas();
    TLocalAreaCatalogItemList LocalAvailableAreas();
    int LocalAvailableCount() const;
    int UpdateCount() const;
    bool HasUpdates() const { return UpdateCount() > 0; }

    TAreaStates AreaStates() const { return TAreaStates::FromMask(fAreaStates.load()); }
    bool IsDownloading() const;
    void SetIsDownloading(bool aValue) { SetState(TAreaState::asDownloading, aValue); }
    bool IsLocalAvailable() const { return !AreaStates().Contains(TAreaState::asLocalNotFound); }
    void SetIsLocalAvailable(bool aValue);
    bool IsUpdateAvailable() const { return AreaStates().Contains(TAreaState::asUpdateAvailable); }
    void SetIsUpdateAvailable(bool aValue) { SetState(TAreaState::asUpdateAvailable, aValue); }
    bool IsDiscontinued() const { return AreaStates().Contains(TAreaState::asDiscontinued); }
    void SetIsDiscontinued(bool aValue) { SetState(TAreaState::asDiscontinued, aValue); }
    bool IsPartialDownloaded() const { return AreaStates().Contains(TAreaState::asPartialDownloaded); }
    void SetIsPartialDownloaded(bool aValue);
    // Takes the server's data of the area: id, title, Dutch description, remote version and
    // size, download address and (when the server's was valid) outline. The database name
    // comes from the address, URL-decoded and without any folder part; an area that is on
    // disk (downloaded or partly) keeps the name of its file, and a name that is no valid
    // database name is not taken. Version, download date and states stay.
    void CopyFrom(const TRemoteAreaCatalogItem* aRemoteItem);
    // Derives the partial and not-found states from the files on disk.
    void SetFileStates();

    std::int32_t ID() const { return fID; }
    void SetID(std::int32_t aValue) {
        fID = aValue;
        Touch();
    }
    const QString& Title() const { return fTitle; }
    void SetTitle(const QString& aValue) {
        fTitle = aValue;
        Touch();
    }
    const QString& Description() const { return fDescription; }
    void SetDescription(const QString& aValue) { fDescription = aValue; }
    std::int32_t Version() const { return fVersion; }
    void SetVersion(std::int32_t aValue) { fVersion = aValue; }
    const QString& Filename() const { return fFilename; }
    void SetFilename(const QString& aValue) {
        fFilename = aValue;
        Touch();
    }
    // Empty when the stored name may serve as this area's database; otherwise the reason.
    QString FilenameError() const;
    // The database in the catalogue's folder; empty when the name is refused (FilenameError)
    // or the catalogue has no absolute folder, so that no path is ever made from a bad name.
    QString FullFilename() const;
    TDateTime DownloadedDateTime() const { return fDownloadDateTime; }
    void SetDownloadedDateTime(TDateTime aValue) { fDownloadDateTime = aValue; }
    // x() latitude, y() longitude, stored as singles.
    const QPolygonF& Polygon() const { return fPolygon; }
    void SetPolygon(const QPolygonF& aValue);
    const QRectF& PolygonBounds() const { return fPolygonBounds; }
    const QString& URi() const { return fURi; }
    void SetURi(const QString& aValue) { fURi = aValue; }
    std::int32_t RemoteVersion() const { return fRemoteVersion; }
    void SetRemoteVersion(std::int32_t aValue) { fRemoteVersion = aValue; }
    // Megabytes.
    std::int32_t RemoteSize() const { return fRemoteSize; }
    void SetRemoteSize(std::int32_t aValue) { fRemoteSize = aValue; }
    const QString& TagString() const { return fTagString; }
    void SetTagString(const QString& aValue) { fTagString = aValue; }
    // Download progress in bytes; an inner node sums its children.
    std::int64_t ProgressMax() const;
    std::int64_t ProgressValue() const;
    void SetProgress(std::int64_t aMax, std::int64_t aValue);

    // "DOWNLOADED (12 MB)", "PARTIAL DOWNLOADED (3 MB) - DOWNLOADING NOW", ...
    QString StatusText() const;

    static QString Translate(const QString& aValue);
    std::int64_t IndexByXYZ(std::int64_t X, std::int64_t Y, int Z) const;
    TLocalAreaCatalogItem* ItemByPosition(double aLat, double aLng);
    TLocalAreaCatalogItem* ItemByXYZ(std::int64_t X, std::int64_t Y, int Z);
    bool TileInBounds(std::int64_t X, std::int64_t Y, int Z) { return ItemByXYZ(X, Y, Z) != nullptr; }
    // The tile from this area's database alone (for diagnostics; the map searches all areas
    // through the catalogue): false with aTile empty when the area is not on disk or lacks it.
    bool TileByXYZ(std::int64_t X, std::int64_t Y, int Z, QByteArray& aTile);

    // One node record and its subtree. Loading raises EReadError on a damaged record; aDepth
    // is the node's depth, bounded so that a damaged file cannot nest without end.
    void LoadFromStream(TStream& aStream, int aDepth = 0);
    void SaveToStream(TStream& aStream) const;

private:
    friend class TLocalAreaCatalog;
    void SetState(TAreaState aState, bool aValue);
    // Tells the catalogue that the node changed, so tile searches see the change.
    void Touch();

    TLocalAreaCatalogItem* fParent = nullptr;
    std::vector<std::unique_ptr<TLocalAreaCatalogItem>> fChildren;
    TLocalAreaCatalog* fCatalog = nullptr;
    std::int32_t fID = -1;
    QString fTitle;
    QString fDescription;
    QString fFilename;
    std::int32_t fVersion = -1;
    TDateTime fDownloadDateTime = NULLDATE;
    QPolygonF fPolygon;
    QRectF fPolygonBounds;
    std::atomic<std::uint32_t> fAreaStates{0};
    QString fURi;
    std::int32_t fRemoteVersion = -1;
    std::int32_t fRemoteSize = 0;
    QString fTagString;
    std::atomic<std::int64_t> fProgressMax{0};
    std::atomic<std::int64_t> fProgressValue{0};
};
