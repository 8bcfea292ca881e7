/*
 * Implements one node of the area catalogue tree, where a node without children stands for an area
 * and the others gather the answers of their children. Loading and saving walk the tree
 * recursively in one fixed field order; the states that depend on files on disk are not stored but
 * derived afterwards. Server data is merged into a node, with the file name checked before it is
 * taken over. Adding or deleting nodes and setting a state or an outline report the change to the
 * catalogue.
 */
#include "uLocalAreaCatalogItem.h"

#include "uAreaCatalog.h"
#include "uAreaFilenames.h"
#include "uFMX.GraphicUtilities.h"
#include "uFormat.h"
#include "uHTTPUtils.h"
#include "uLogging.h"
#include "uRemoteAreaCatalog.h"
#include "uTileServerUtils.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <utility>

namespace {
// Deeper than root, country and area, with room to spare; a file nesting further is damaged.
constexpr int cMaxDepth = 8;
// The smallest node record: eleven fixed fields and four empty strings.
constexpr std::int32_t cMinNodeBytes = 4 + 4 + 4 + 4 + 4 + 8 + 4 + 1 + 1 + 4 + 4 + 4 + 4;

// Counts 1048576 bytes to the MB and shows no decimals: 157286400 bytes give "150 MB", and a file
// of 400000 bytes gives "0 MB".
QString SizeText(const QString& aFile) {
    const QFileInfo info(aFile);
    if (!info.exists())
        return QStringLiteral("? MB");
    return Format(QStringLiteral("%.0f MB"), {double(info.size()) / 1048576.0});
}

// The stream helpers read a value cut off by the end of the stream as zeros; a catalogue file
// that ends inside a record is damaged, so every value is first checked to be there whole.
void Need(TStream& aStream, qint64 aBytes) {
    // A sequential stream cannot tell how much is left, so it passes unchecked. Otherwise a stream
    // of 100 bytes at position 98 throws when 4 are needed.
    if (!aStream.isSequential() && aStream.size() - aStream.pos() < aBytes)
        throw EReadError();
}
std::int32_t NeedInteger(TStream& aStream) {
    Need(aStream, 4);
    return ReadInteger(aStream);
}
QString NeedString(TStream& aStream) {
    Need(aStream, 4);
    return ReadString(aStream);
}

// Runs aChange under the catalogue lock when the node belongs to one.
template <class F> void UnderCatalogLock(TLocalAreaCatalog* aCatalog, F&& aChange) {
    // The lock is given back when aChange throws, and the exception goes on to the caller. A node
    // outside a catalogue has no lock to take and runs the change directly.
    if (aCatalog != nullptr) {
        aCatalog->Lock();
        try {
            aChange();
        } catch (...) {
            aCatalog->Unlock();
            throw;
        }
        aCatalog->Unlock();
    } else {
        aChange();
    }
}
} // namespace

// The parent owns the child; the returned pointer stays valid while siblings are added, since the
// list holds owning pointers and not the nodes themselves. It ends with DeleteChildren. The child
// takes over the catalogue, without which its changes would go unreported.
TLocalAreaCatalogItem* TLocalAreaCatalogItem::AddChild(const QString& aTitle) {
    auto child = std::make_unique<TLocalAreaCatalogItem>();
    child->fParent = this;
    child->fCatalog = fCatalog;
    child->fTitle = aTitle;
    fChildren.push_back(std::move(child));
    Touch();
    return fChildren.back().get();
}

void TLocalAreaCatalogItem::Touch() {
    if (fCatalog != nullptr)
        fCatalog->TreeChanged();
}

// Pointers to nodes of this subtree are dead afterwards. The change is reported after the removal,
// so that a copy taken in answer to it no longer sees these children.
void TLocalAreaCatalogItem::DeleteChildren() {
    for (auto& child : fChildren)
        child->DeleteChildren();
    fChildren.clear();
    Touch();
}

TLocalAreaCatalogItem* TLocalAreaCatalogItem::ItemByID(std::int32_t aID) {
    if (fID == aID)
        return this;
    for (auto& child : fChildren)
        if (auto* found = child->ItemByID(aID))
            return found;
    return nullptr;
}

// A node without children counts as an area, so an empty root returns itself. The order is that of
// the tree, on which FilenameError relies to decide who keeps a shared name.
TLocalAreaCatalogItemList TLocalAreaCatalogItem::AllAreas() {
    if (fChildren.empty())
        return {this};
    TLocalAreaCatalogItemList result;
    for (auto& child : fChildren) {
        const auto part = child->AllAreas();
        result.insert(result.end(), part.begin(), part.end());
    }
    return result;
}

// Partly downloaded areas are not filtered out here, unlike in LocalAvailableCount, so the list
// can be longer than that count. A user of the list has to test for them, as FindTile does.
TLocalAreaCatalogItemList TLocalAreaCatalogItem::LocalAvailableAreas() {
    if (fChildren.empty())
        return IsLocalAvailable() ? TLocalAreaCatalogItemList{this} : TLocalAreaCatalogItemList{};
    TLocalAreaCatalogItemList result;
    for (auto& child : fChildren) {
        const auto part = child->LocalAvailableAreas();
        result.insert(result.end(), part.begin(), part.end());
    }
    return result;
}

int TLocalAreaCatalogItem::LocalAvailableCount() const {
    if (fChildren.empty())
        return IsLocalAvailable() && !IsPartialDownloaded() ? 1 : 0;
    int count = 0;
    for (const auto& child : fChildren)
        count += child->LocalAvailableCount();
    return count;
}

int TLocalAreaCatalogItem::UpdateCount() const {
    if (fChildren.empty())
        return IsUpdateAvailable() && !IsPartialDownloaded() ? 1 : 0;
    int count = 0;
    for (const auto& child : fChildren)
        count += child->UpdateCount();
    return count;
}

bool TLocalAreaCatalogItem::IsDownloading() const {
    if (fChildren.empty())
        return AreaStates().Contains(TAreaState::asDownloading);
    for (const auto& child : fChildren)
        if (child->IsDownloading())
            return true;
    return false;
}

// The bits are changed atomically, so two threads setting different states do not undo each other:
// clearing 0100 in 0101 leaves 0001. The change is reported even when the bit already had the
// value.
void TLocalAreaCatalogItem::SetState(TAreaState aState, bool aValue) {
    const std::uint32_t bit = TAreaStates{aState}.ToMask();
    if (aValue)
        fAreaStates.fetch_or(bit);
    else
        fAreaStates.fetch_and(~bit);
    Touch();
}

// One lock spans both flags, so a reader under the lock does not see half the change. The error
// flag is added for a version of 0 or more, where a missing file is a loss and not merely an area
// not yet downloaded.
void TLocalAreaCatalogItem::SetIsLocalAvailable(bool aValue) {
    UnderCatalogLock(fCatalog, [&] {
        if (aValue) {
            SetState(TAreaState::asLocalNotFound, false);
            SetState(TAreaState::asLocalNotFoundError, false);
        } else {
            SetState(TAreaState::asLocalNotFound, true);
            if (fVersion >= 0)
                SetState(TAreaState::asLocalNotFoundError, true);
        }
    });
}

void TLocalAreaCatalogItem::SetIsPartialDownloaded(bool aValue) {
    UnderCatalogLock(fCatalog, [&] { SetState(TAreaState::asPartialDownloaded, aValue); });
}

// Derives three states from the installed file, the finished download beside it and that
// download's unfinished part. Installed file plus part gives partial, as during an update; without
// the installed file, a finished or unfinished download gives partial too; an installed file alone
// sets nothing, and no file at all sets not found. The whole tree has to be loaded first, because
// FullFilename compares names with other areas.
void TLocalAreaCatalogItem::SetFileStates() {
    SetState(TAreaState::asPartialDownloaded, false);
    SetState(TAreaState::asLocalNotFound, false);
    SetState(TAreaState::asLocalNotFoundError, false);
    const QString f = FullFilename();
    const QString t = f + AREA_DOWNLOAD_TEMP_EXT;
    const QString p = t + HTTPCLIENT_PART_EXT;
    if (!f.isEmpty() && QFileInfo::exists(f)) {
        if (QFileInfo::exists(p))
            SetState(TAreaState::asPartialDownloaded, true);
    } else if (!f.isEmpty() && (QFileInfo::exists(p) || QFileInfo::exists(t))) {
        SetState(TAreaState::asPartialDownloaded, true);
    } else {
        SetState(TAreaState::asLocalNotFound, true);
        if (fVersion >= 0)
            SetState(TAreaState::asLocalNotFoundError, true);
    }
}

// Null changes nothing. The server's version and size go to the remote fields, while the local
// version and download date stay as they were. The ID is set before the file name, which is
// derived with it.
void TLocalAreaCatalogItem::CopyFrom(const TRemoteAreaCatalogItem* aRemoteItem) {
    if (aRemoteItem == nullptr)
        return;
    SetID(aRemoteItem->ID());
    SetTitle(aRemoteItem->Name());
    fDescription = aRemoteItem->Descr_NL();
    fRemoteVersion = aRemoteItem->Version();
    fRemoteSize = aRemoteItem->Size();
    fURi = aRemoteItem->Filename();
    // Decoded first, then cut at the last delimiter: an encoded separator cannot bring a
    // folder part in.
    QString name = GetURLFilename(aRemoteItem->Filename(), QStringLiteral("/"));
    // The later of the two separators decides: "a/b\c.db" has them at 1 and 3, so the name starts
    // at 4, "c.db". Without a separator, -1 + 1 keeps the whole name.
    name = name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
    // Renaming an area that is on disk would lose its file: it keeps its name, and an update
    // downloads over it.
    const bool onDisk = !fFilename.isEmpty() && IsLocalAvailable();
    if (!onDisk && name != fFilename) {
        const QString catalogName = fCatalog ? QFileInfo(fCatalog->Filename()).fileName() : QString();
        // Three outcomes: an empty result refuses the name and the area keeps the one it had; a
        // changed result is stored with a warning; an equal one is stored silently.
        const QString usable = AreaFilenameFromServerName(fID, name, catalogName);
        if (usable.isEmpty())
            LogError(
                Format(QStringLiteral("TLocalAreaCatalogItem.CopyFrom - area %d: file name '%s' refused: %s"),
                       {fID, name, AreaFilenameError(name, catalogName)}));
        else if (usable != fFilename)
            SetFilename(usable);
        if (!usable.isEmpty() && usable != name)
            LogWarning(Format(
                QStringLiteral("TLocalAreaCatalogItem.CopyFrom - area %d: file name '%s' stored as '%s': %s"),
                {fID, name, usable, AreaFilenameError(name, catalogName)}));
    }
    if (aRemoteItem->OutlineValid())
        SetPolygon(aRemoteItem->Polygon());
}

// An empty result means the name can be used. The loop stops at this area, so just the earlier
// ones count: if areas 10 and 30 share a name, 10 has no error and 30 is told of area 10. Each
// call may walk the tree under the catalogue lock, which its callers may already hold.
QString TLocalAreaCatalogItem::FilenameError() const {
    const QString catalogName = fCatalog ? QFileInfo(fCatalog->Filename()).fileName() : QString();
    QString error = AreaFilenameError(fFilename, catalogName);
    if (!error.isEmpty() || fCatalog == nullptr || !fChildren.empty())
        return error;
    // Two areas on one file would overwrite each other's downloads: the first in tree order
    // keeps it.
    fCatalog->Lock();
    for (const auto* area : fCatalog->Root()->AllAreas()) {
        if (area == this)
            break;
        if (area->fFilename == fFilename) {
            error = Format(QStringLiteral("file name is that of area %d"), {area->fID});
            break;
        }
    }
    fCatalog->Unlock();
    return error;
}

// Empty stands for no usable path: no catalogue, a download folder that is empty or relative, or a
// name with an error. Callers must test for it before adding an extension or asking the disk.
QString TLocalAreaCatalogItem::FullFilename() const {
    if (fCatalog == nullptr)
        return QString();
    const QString folder = fCatalog->DownloadFolder();
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || !FilenameError().isEmpty())
        return QString();
    return QDir(folder).filePath(fFilename);
}

void TLocalAreaCatalogItem::SetPolygon(const QPolygonF& aValue) {
    // Held as the singles the file stores, so a saved and reloaded outline is the same.
    fPolygon.clear();
    fPolygon.reserve(aValue.size());
    for (const QPointF& p : aValue)
        fPolygon.append(QPointF(float(p.x()), float(p.y())));
    // ItemByPosition and the tile search use these bounds as a first test, so they have to be
    // renewed with the points.
    fPolygonBounds = PolyBounds(fPolygon);
    Touch();
}

std::int64_t TLocalAreaCatalogItem::ProgressMax() const {
    if (fChildren.empty())
        return fProgressMax.load();
    std::int64_t sum = 0;
    for (const auto& child : fChildren)
        sum += child->ProgressMax();
    return sum;
}

std::int64_t TLocalAreaCatalogItem::ProgressValue() const {
    if (fChildren.empty())
        return fProgressValue.load();
    std::int64_t sum = 0;
    for (const auto& child : fChildren)
        sum += child->ProgressValue();
    return sum;
}

// Two separate stores: a reader in between can see the new maximum with the old value. On a node
// with children the figures are not reported, since the sums of the children are used instead.
void TLocalAreaCatalogItem::SetProgress(std::int64_t aMax, std::int64_t aValue) {
    fProgressMax = aMax;
    fProgressValue = aValue;
}

// Asks the disk itself and not the stored states. The order decides when several files exist: the
// installed file comes before a finished download, and that before an unfinished one. An installed
// area being updated can read "DOWNLOADED (150 MB) - DOWNLOADING NOW - UPDATE AVAILABLE".
QString TLocalAreaCatalogItem::StatusText() const {
    const QString f = FullFilename();
    QString text;
    if (f.isEmpty() && !fFilename.isEmpty()) {
        text = Format(QStringLiteral("INVALID FILE NAME (%s)"), {FilenameError()});
    } else {
        const QString t = f + AREA_DOWNLOAD_TEMP_EXT;
        const QString p = t + HTTPCLIENT_PART_EXT;
        if (!f.isEmpty() && QFileInfo::exists(f))
            text = QStringLiteral("DOWNLOADED (") + SizeText(f) + u')';
        else if (!f.isEmpty() && QFileInfo::exists(t))
            text = QStringLiteral("DOWNLOAD COMPLETE, NOT INSTALLED (") + SizeText(t) + u')';
        else if (!f.isEmpty() && QFileInfo::exists(p))
            text = QStringLiteral("PARTIAL DOWNLOADED (") + SizeText(p) + u')';
        else
            text = fVersion < 0 ? QStringLiteral("NOT DOWNLOADED") : QStringLiteral("FILE MISSING");
    }
    if (!text.isEmpty() && IsDownloading())
        text += QStringLiteral(" - DOWNLOADING NOW");
    if (IsUpdateAvailable() && !f.isEmpty() && QFileInfo::exists(f))
        text += QStringLiteral(" - UPDATE AVAILABLE");
    return text;
}

// Compares the whole text without regard to case: "Germany" becomes "Duitsland", while a longer
// title that merely contains it comes back unchanged.
QString TLocalAreaCatalogItem::Translate(const QString& aValue) {
    static const std::array<std::pair<const char*, const char*>, 7> cCountries{{
        {"netherlands", "Nederland"},
        {"germany", "Duitsland"},
        {"belgium", "Belgie"},
        {"england", "Groot Brittannie"},
        {"france", "Frankrijk"},
        {"denmark", "Denemarken"},
        {"switzerland", "Zwitserland"},
    }};
    for (const auto& [key, name] : cCountries)
        if (aValue.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(name);
    return aValue;
}

std::int64_t TLocalAreaCatalogItem::IndexByXYZ(std::int64_t X, std::int64_t Y, int Z) const {
    return fCatalog ? TLocalAreaCatalog::IndexByXYZ(X, Y, Z) : -1;
}

// Where areas overlap, the first in tree order wins. A node with children leaves the answer to
// them and ignores its own outline; for an area the cheap bounds test comes before the walk along
// the polygon.
TLocalAreaCatalogItem* TLocalAreaCatalogItem::ItemByPosition(double aLat, double aLng) {
    if (!fChildren.empty()) {
        for (auto& child : fChildren)
            if (auto* found = child->ItemByPosition(aLat, aLng))
                return found;
        return nullptr;
    }
    // Latitude against the first co-ordinate, longitude against the second.
    const QPointF p(aLat, aLng);
    if (fPolygon.size() < 3 || p.x() < fPolygonBounds.left() || p.x() > fPolygonBounds.right() ||
        p.y() < fPolygonBounds.top() || p.y() > fPolygonBounds.bottom())
        return nullptr;
    return PointInPoly(p, fPolygon) ? this : nullptr;
}

// Tests one point, the tile's north-west corner. A tile whose corner lies outside an area is not
// matched to it, even if the rest overlaps.
TLocalAreaCatalogItem* TLocalAreaCatalogItem::ItemByXYZ(std::int64_t X, std::int64_t Y, int Z) {
    return ItemByPosition(TileYToLat(Y, Z), TileXToLng(X, Z));
}

bool TLocalAreaCatalogItem::TileByXYZ(std::int64_t X, std::int64_t Y, int Z, QByteArray& aTile) {
    aTile.resize(0);
    TAreaTileSource source = AreaTileSourceFromItem(*this);
    // Only the pool reads the file; the partial state does not bar a database that is there.
    source.IsPartialDownloaded = false;
    // A node with children has no tiles of its own to give. This path asks one area directly and
    // uses no negative cache.
    if (!IsLocalAvailable() || fChildren.size() > 0) {
        if (gLogDetailed)
            LogDetailed(Format(QStringLiteral("AREA - %d, %d, %d - not found in '%s'"),
                               {qlonglong(X), qlonglong(Y), Z, fTitle}));
        return false;
    }
    return TryLoadTileFromSource(source, X, Y, Z, IndexByXYZ(X, Y, Z), aTile);
}

// Reads the fields in exactly the order SaveToStream writes them; a change to one needs the same
// change in the other. An EReadError leaves the node partly filled, so the caller cannot go on
// with the tree.
void TLocalAreaCatalogItem::LoadFromStream(TStream& aStream, int aDepth) {
    if (aDepth > cMaxDepth)
        throw EReadError(QStringLiteral("area catalogue nests deeper than %1 levels").arg(cMaxDepth));
    fID = NeedInteger(aStream);
    fTitle = NeedString(aStream);
    fDescription = NeedString(aStream);
    fFilename = NeedString(aStream);
    fVersion = NeedInteger(aStream);
    Need(aStream, 8);
    fDownloadDateTime = ReadDateTime(aStream);
    Need(aStream, 4);
    // A point takes 8 bytes, two singles, latitude first.
    const std::int32_t points = ReadCount(aStream, 8);
    QPolygonF polygon;
    polygon.reserve(points);
    for (std::int32_t i = 0; i < points; ++i) {
        const float lat = ReadSingle(aStream);
        const float lng = ReadSingle(aStream);
        polygon.append(QPointF(lat, lng));
    }
    SetPolygon(polygon);
    // Old states go first, since the stream holds just two of them, one byte each. They are read
    // in separate statements, which fixes their order.
    fAreaStates = 0;
    Need(aStream, 2);
    SetState(TAreaState::asUpdateAvailable, ReadBoolean(aStream));
    SetState(TAreaState::asDiscontinued, ReadBoolean(aStream));
    fURi = NeedString(aStream);
    fRemoteVersion = NeedInteger(aStream);
    fRemoteSize = NeedInteger(aStream);
    Need(aStream, 4);
    const std::int32_t children = ReadCount(aStream, cMinNodeBytes);
    // The child is added before it is read, so it already knows its parent and catalogue when its
    // outline and states report changes.
    for (std::int32_t i = 0; i < children; ++i)
        AddChild(QString())->LoadFromStream(aStream, aDepth + 1);
    // The file states are derived once the whole subtree is there, since a name is checked
    // against the other areas' names.
}

// Of the states, only update available and discontinued are written; the rest belong to the disk
// or to the running program. Both counts stand before their entries, because loading needs them to
// know where a list ends.
void TLocalAreaCatalogItem::SaveToStream(TStream& aStream) const {
    WriteInteger(aStream, fID);
    WriteString(aStream, fTitle);
    WriteString(aStream, fDescription);
    WriteString(aStream, fFilename);
    WriteInteger(aStream, fVersion);
    WriteDateTime(aStream, fDownloadDateTime);
    WriteInteger(aStream, std::int32_t(fPolygon.size()));
    for (const QPointF& p : fPolygon) {
        WriteSingle(aStream, float(p.x()));
        WriteSingle(aStream, float(p.y()));
    }
    WriteBoolean(aStream, IsUpdateAvailable());
    WriteBoolean(aStream, IsDiscontinued());
    WriteString(aStream, fURi);
    WriteInteger(aStream, fRemoteVersion);
    WriteInteger(aStream, fRemoteSize);
    WriteInteger(aStream, std::int32_t(fChildren.size()));
    for (const auto& child : fChildren)
        child->SaveToStream(aStream);
}
