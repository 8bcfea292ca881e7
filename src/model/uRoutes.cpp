/*
 * Keeps the ".rte" files of one folder and a list of route objects in step. A change of folder
 * first loads each file in full and sets unreadable ones aside, then rebuilds the list from the
 * headers of the rest. New, duplicated, restored, track-made and imported routes pass through
 * AddToList, which hooks up the callbacks for folder and file name before the list takes
 * ownership. Callers get plain pointers that die with a removal or a rebuild, so Remove refuses a
 * route marked active and RefreshRoutes does nothing while one is marked.
 */
#include "uRoutes.h"

#include "uAtomicFile.h"
#include "uDirectories.h"
#include "uFMX.ShellUtils.h"
#include "uFileUtils.h"
#include "uFormat.h"
#include "uLogging.h"
#include "uRouteTrashWriter.h"
#include "uRoutingService.h"
#include "uRoutingServices.h"
#include "uStreamUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace {

const QString cSection = QStringLiteral("routes");

// The empty path is ruled out by name because QDir would read it as the current directory.
bool FolderExists(const QString& aFolder) {
    return !aFolder.isEmpty() && QFileInfo(aFolder).isDir();
}

// Subfolders are not searched. The result is a snapshot in file name order, so callers may rename
// or delete files while they walk through it.
QStringList RouteFiles(const QString& aFolder) {
    QStringList result;
    const QDir dir(aFolder);
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.rte")}, QDir::Files, QDir::Name))
        result.append(info.absoluteFilePath());
    return result;
}

// Saves that died left their temporary files beside the routes: "<name>.rte.XXXXXX", and
// ".<guid>.rte.tmp" from saves of a renamed route by earlier versions. No save runs while the
// collection is listed again.
void RemoveSaveLeftovers(const QString& aFolder) {
    RemoveStaleTemporariesIn(aFolder, {QStringLiteral(".rte"), QStringLiteral(".rte~")});
    static const QRegularExpression renamed(QStringLiteral(
        "^\\.[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\\.rte\\.tmp$"));
    const QDir dir(aFolder);
    // The wildcard is only a coarse filter; the expression then insists on a full GUID, so a file
    // such as ".notes.rte.tmp" stays. QDir::Hidden is needed because names with a leading dot
    // count as hidden on Unix.
    for (const QString& name : dir.entryList({QStringLiteral(".*.rte.tmp")}, QDir::Files | QDir::Hidden))
        if (renamed.match(name).hasMatch())
            QFile::remove(dir.filePath(name));
}

// Date-times of this section are written by other groups as the user's short date and time.
TDateTime ParseIniDateTime(const QString& aText) {
    if (aText.isEmpty())
        return 0;
    // The default locale decides how the short format is read, so text written under another
    // locale may not parse. ISO is the second try, and text that fits neither gives 0, the same as
    // no entry.
    const QLocale locale;
    QDateTime value = locale.toDateTime(aText, QLocale::ShortFormat);
    if (!value.isValid())
        value = QDateTime::fromString(aText, Qt::ISODate);
    return value.isValid() ? DateTimeFromQt(value) : 0;
}

// EQuillError keeps its text as a QString, which is taken as it is; the text of other exceptions
// is decoded as UTF-8.
QString ErrorText(const std::exception& e) {
    if (const auto* q = dynamic_cast<const EQuillError*>(&e))
        return q->Message();
    return QString::fromUtf8(e.what());
}

// Returns -1, 0 or 1. "route b" against "Route A" is equal up to the last character, where B is
// greater than A, so the result is 1. Letters outside ASCII compare by code unit, which puts "É"
// after "Z".
int CompareTitles(const QString& a, const QString& b) {
    // ASCII letters only, as the route list has always been ordered.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        if (x >= u'a' && x <= u'z')
            x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z')
            y = static_cast<char16_t>(y - 32);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // All shared characters are equal here, so the shorter title comes first: "Tour" before "Tour
    // 2".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

// ---------------------------------------------------------------------------------------
// TRoutesList

int TRoutesList::Add(std::unique_ptr<TRoute> aRoute) {
    // Appends without sorting. The index returned is good until the next sort, removal or clear.
    fItems.push_back(std::move(aRoute));
    return Count() - 1;
}

int TRoutesList::IndexOf(const TRoute* aRoute) const {
    for (size_t i = 0; i < fItems.size(); ++i) {
        if (fItems[i].get() == aRoute)
            return static_cast<int>(i);
    }
    return -1;
}

// Erasing the entry destroys the route, so the caller's pointer must not be used after a result of
// 0 or more. A route that is not listed is left alone.
int TRoutesList::Remove(TRoute* aRoute) {
    const int index = IndexOf(aRoute);
    if (index >= 0)
        fItems.erase(fItems.begin() + index);
    return index;
}

std::unique_ptr<TRoute> TRoutesList::Extract(TRoute* aRoute) {
    const int index = IndexOf(aRoute);
    if (index < 0)
        return nullptr;
    // The pointer is moved out before the erase, which then destroys an empty entry and not the
    // route.
    std::unique_ptr<TRoute> route = std::move(fItems[static_cast<size_t>(index)]);
    fItems.erase(fItems.begin() + index);
    return route;
}

void TRoutesList::Sort() {
    // A stable sort keeps routes with equal titles in the order they had, which after a refresh is
    // file name order.
    std::stable_sort(fItems.begin(), fItems.end(),
                     [](const auto& a, const auto& b) { return CompareTitles(a->Title(), b->Title()) < 0; });
}

std::vector<TRoute*> TRoutesList::MostRecentRoutes(int aMaximum) {
    std::stable_sort(fItems.begin(), fItems.end(),
                     [](const auto& a, const auto& b) { return a->DateCreated() > b->DateCreated(); });
    std::vector<TRoute*> result;
    for (const auto& r : fItems) {
        // With five routes, a maximum of 3 stops after the third, while a maximum of 0 never meets
        // the condition and returns all five.
        if (aMaximum > 0 && static_cast<int>(result.size()) >= aMaximum)
            break;
        result.push_back(r.get());
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// TRoutes: the settings group

TRoutes::TRoutes(TIniFile* aIniFile) : TSettingsObject(aIniFile) {
    // Set before the early return below, so exports can be shown without an ini file too.
    OnShowInExplorer = [](const QString& aFilename) { ShowInExplorer(aFilename); };
    if (fIniFile == nullptr) {
        fRootDir = gRoutesDir;
        return;
    }
    // The folder is assigned directly and not through SetRootDir, so construction does not scan
    // the disk. The list stays empty until _LoadProperties or Reload runs.
    fRootDir = ReadString(cSection, QStringLiteral("RootDir"), gRoutesDir);
    fLastUpdatedDateTime =
        ParseIniDateTime(ReadString(cSection, QStringLiteral("lastupdateddatetime"), QString()));
    fLastSyncedDateTime =
        ParseIniDateTime(ReadString(cSection, QStringLiteral("lastsynceddatetime"), QString()));
}

TRoutes::~TRoutes() {
    // Changed routes are written while they still exist. The active list holds plain pointers into
    // fRoutes, so it is emptied before the routes are freed.
    SaveRoutes();
    fActiveRoutes.clear();
    fRoutes.Clear();
    fTrashWriter.reset(); // every queued file reaches the trash
}

TRouteTrashWriter& TRoutes::TrashWriter() {
    if (!fTrashWriter)
        fTrashWriter = std::make_unique<TRouteTrashWriter>();
    return *fTrashWriter;
}

bool TRoutes::TrashBusy() const {
    // Asks without creating the writer: no writer yet means nothing is queued.
    return fTrashWriter && fTrashWriter->Busy();
}

void TRoutes::_LoadProperties() {
    if (fIniFile == nullptr)
        return;
    // This rescans the folder as well, so loading the properties replaces the route list unless
    // routes are active.
    SetRootDir(ReadString(cSection, QStringLiteral("RootDir"), gRoutesDir));
    fSortOrder = TSortOrderFromOrdinal(ReadInteger(cSection, QStringLiteral("SortOrder"), 0));
    fHasChanged = false;
}

void TRoutes::_SaveProperties() {
    if (fIniFile == nullptr)
        return;
    // A folder that no longer exists is not remembered: the section is erased, along with its
    // other keys, and the next load falls back to gRoutesDir. The sort order is written after the
    // erase, so it survives.
    if (FolderExists(fRootDir))
        WriteString(cSection, QStringLiteral("RootDir"), fRootDir);
    else
        EraseSection(cSection);
    WriteInteger(cSection, QStringLiteral("SortOrder"), static_cast<int>(fSortOrder));
    fHasChanged = false;
}

void TRoutes::_FactoryReset() {
    Log(QStringLiteral("TRoutes.FactoryReset"));
    if (fIniFile == nullptr)
        return;
    // With the section gone, _LoadProperties finds no values and takes the defaults: gRoutesDir
    // and sort order 0.
    EraseSection(cSection);
    _LoadProperties();
}

// Goes to the ini object at once and does not wait for _SaveProperties. The route list itself is
// not reordered here.
void TRoutes::SetSortOrder(TSortOrder aValue) {
    fSortOrder = aValue;
    if (fIniFile != nullptr)
        WriteInteger(cSection, QStringLiteral("SortOrder"), static_cast<int>(aValue));
}

void TRoutes::SetRootDir(const QString& aValue) {
    // The folder must be set before Reload, which reads it from fRootDir. The ini entry follows
    // later, in _SaveProperties.
    fRootDir = aValue;
    Reload();
}

void TRoutes::Reload() {
    // Validation comes first because it renames unreadable files to a suffix that the "*.rte"
    // search of RefreshRoutes does not match.
    ValidateRoutes();
    RefreshRoutes();
}

// ---------------------------------------------------------------------------------------
// Routes

void TRoutes::GiveService(TRoute* aRoute) const {
    aRoute->SetRouteServices(fRouteServices);
    // A route that has no service yet gets the first enabled API service for boats. Without a
    // service collection it stays without one.
    if (aRoute->RouteService() == nullptr && fRouteServices != nullptr)
        aRoute->SetRouteService(fRouteServices
                                    ->Filter({TRouteModality::rmBoat}, {TRouteServiceType::rsAPIService},
                                             TRouteServiceEnabled::enTRUE)
                                    .GetFirstEnabled());
}

// The route is loose: it is not listed and has no folder or file name callbacks until AddToList
// connects it. ValidateRoutes uses such routes as throwaways.
std::unique_ptr<TRoute> TRoutes::NewRoute() {
    auto route = std::make_unique<TRoute>();
    route->DisableUpdate();
    GiveService(route.get());
    route->EnableUpdate();
    return route;
}

// The callbacks capture this object, so a connected route must not outlive it. The folder is read
// at the time of each call, so a later change of fRootDir reaches routes that are already listed.
void TRoutes::Connect(TRoute* aRoute) {
    aRoute->OnRequestRootDir = [this](TObject*, QString& aRoot) { aRoot = fRootDir; };
    aRoute->OnRequestFilename = [this](TObject*, const QString& aTitle, QString& aName) {
        aName = RequestFilename(aTitle);
    };
}

int TRoutes::AddToList(std::unique_ptr<TRoute> aRoute) {
    if (!aRoute)
        return -1;
    // Has to come before the move, after which aRoute is empty.
    Connect(aRoute.get());
    return fRoutes.Add(std::move(aRoute));
}

TRoute* TRoutes::Add() {
    const int index = AddToList(NewRoute());
    return index < 0 ? nullptr : fRoutes.Items(index);
}

TRoute* TRoutes::Add(std::unique_ptr<TRoute> aRoute) {
    const int index = AddToList(std::move(aRoute));
    return index < 0 ? nullptr : fRoutes.Items(index);
}

int TRoutes::Remove(TRoute* aRoute) {
    if (aRoute == nullptr)
        return -1;
    // The active list would otherwise keep a pointer to a freed route. Callers must mark the route
    // inactive first.
    if (IsRouteActive(aRoute)) {
        LogWarning(Format("TRoutes.Remove: skipped, route '%s' is active", {aRoute->Title()}));
        return -1;
    }
    // The path is taken now because the route is freed at the end.
    const QString file = aRoute->FullFilename();
    // A route that was never saved has no file name, so only its list entry goes. The file is
    // deleted outright, without passing through the trash writer.
    if (!aRoute->Filename().isEmpty() && QFileInfo(file).isFile())
        QFile::remove(file);
    return fRoutes.Remove(aRoute);
}

void TRoutes::SaveRoutes() {
    for (const auto& route : fRoutes) {
        // Unchanged files are not rewritten and so keep their modification time, which
        // FinishInterruptedRename relies on to tell the newer file.
        if (!route->HasChanged())
            continue;
        route->DisableUpdate();
        route->SaveToFile();
        route->EnableUpdate();
    }
}

void TRoutes::MarkRouteActive(TRoute* aRoute) {
    // Marks are not counted: a route is entered once, and a single MarkRouteInactive undoes any
    // number of calls.
    if (aRoute != nullptr && !IsRouteActive(aRoute))
        fActiveRoutes.push_back(aRoute);
}

void TRoutes::MarkRouteInactive(TRoute* aRoute) {
    std::erase(fActiveRoutes, aRoute);
}

bool TRoutes::IsRouteActive(const TRoute* aRoute) const {
    return aRoute != nullptr &&
           std::find(fActiveRoutes.begin(), fActiveRoutes.end(), aRoute) != fActiveRoutes.end();
}

void TRoutes::ValidateRoutes() {
    if (!FolderExists(fRootDir)) {
        LogError(Format("TRoutes.ValidateRoutes: path not found: '%s'", {fRootDir}));
        return;
    }
    try {
        for (const QString& file : RouteFiles(fRootDir)) {
            // Each file is read into a temporary route that is dropped at the end of the round;
            // the route list is not touched.
            std::unique_ptr<TRoute> route = NewRoute();
            route->DisableUpdate();
            route->SetFilename(file);
            try {
                // Loads the body as well, so damage beyond the header is found here. RefreshRoutes
                // reads headers only and would miss it.
                route->LoadFromFile(true);
            } catch (const std::exception&) {
                LogError(Format("TRoutes.ValidateRoutes: invalid file '%s'. Renamed and excluded.", {file}));
                const QFileInfo info(file);
                // Only the last suffix is replaced: "Lake.v2.rte" becomes "Lake.v2.rte-error" in
                // the same folder.
                QFile::rename(file, info.path() + QLatin1Char('/') + info.completeBaseName() +
                                        QStringLiteral(".rte-error"));
            }
        }
    } catch (const std::exception&) {
        LogError(QStringLiteral("TRoutes.ValidateRoutes: Error validating routes"));
    }
}

void TRoutes::RefreshRoutes() {
    // Clearing the list would leave the pointers in fActiveRoutes dangling, so the whole refresh
    // is skipped and the old list stays. It is not repeated by itself when the routes become
    // inactive.
    if (!fActiveRoutes.empty()) {
        LogWarning(Format("TRoutes.RefreshRoutes: skipped, %d route(s) active",
                          {static_cast<int>(fActiveRoutes.size())}));
        return;
    }
    if (!FolderExists(fRootDir)) {
        LogError(Format("TRoutes.RefreshRoutes: path not found: '%s'", {fRootDir}));
        return;
    }
    RemoveSaveLeftovers(fRootDir);
    try {
        fRoutes.Clear();
        std::map<QUuid, TRoute*> byGUID;
        for (const QString& file : RouteFiles(fRootDir)) {
            // Listed before it is loaded, because Add connects the callback that supplies the
            // folder for the bare file name set below.
            TRoute* route = Add();
            route->DisableUpdate();
            route->SetFilename(QFileInfo(file).fileName());
            try {
                route->LoadFromFile(false);
                // A file that is marked deleted but still lies in the folder gets a repair. When
                // that reports success, the header is read again so that the listed route matches
                // the file.
                if (route->SyncData().LocalRouteStatus() == TLocalRouteStatus::lrsDeleted &&
                    TRoute::RepairInterruptedTrash(route->FullFilename()))
                    route->LoadFromFile(false);
                route->EnableUpdate();
            } catch (const std::exception&) {
                // This frees the route, so the rest of the round, which would use the pointer,
                // must be skipped.
                fRoutes.Remove(route);
                continue;
            }
            // emplace does not replace an existing entry: for a second file with the same GUID,
            // found points to the route listed earlier. One of the two is freed next, so the entry
            // must take the survivor, which a third file would then be compared with.
            const auto [found, first] = byGUID.emplace(route->GUID(), route);
            if (!first)
                found->second = FinishInterruptedRename(found->second, route);
        }
        // Sorting waits until all files are in, since Add appends in file name order.
        fRoutes.Sort();
    } catch (const std::exception&) {
        LogError(QStringLiteral("TRoutes.RefreshRoutes: Error refreshing routes"));
    }
}

TRoute* TRoutes::FinishInterruptedRename(TRoute* aListed, TRoute* aOther) {
    // A rename writes the route under its new name before the old name goes; a save cut off
    // in between leaves the route in two files. The newer file is the one the save wrote,
    // so it stays and the older name goes, as the save meant (the first listed on a tie).
    const QDateTime listedTime = QFileInfo(aListed->FullFilename()).lastModified();
    const QDateTime otherTime = QFileInfo(aOther->FullFilename()).lastModified();
    // With the listed file saved at 10:00 and the other at 10:05, the other is kept. The strict
    // comparison is what decides a tie for aListed.
    TRoute* kept = otherTime > listedTime ? aOther : aListed;
    TRoute* gone = kept == aOther ? aListed : aOther;
    // Copied because the path is still needed after the deletion attempt, and fRoutes.Remove frees
    // the route it came from.
    const QString goneFile = gone->FullFilename();
    LogWarning(
        Format("TRoutes.RefreshRoutes: '%s' and '%s' hold the same route %s; the older '%s' is removed",
               {aListed->Filename(), aOther->Filename(), GUIDToString(kept->GUID()), gone->Filename()}));
    // A failed deletion is only logged. The route still leaves the list, and the next refresh
    // meets the same pair again.
    if (!QFile::remove(goneFile))
        LogError(Format("TRoutes.RefreshRoutes: unable to remove '%s'", {goneFile}));
    fRoutes.Remove(gone);
    return kept;
}

// ---------------------------------------------------------------------------------------
// Names

bool TRoutes::RouteNameExists(const QString& aTitle) const {
    // The comparison is exact, so "Tour" and "tour" are different titles here although the sort
    // treats them as equal.
    return std::any_of(fRoutes.begin(), fRoutes.end(), [&](const auto& r) { return r->Title() == aTitle; });
}

QString TRoutes::GetUniqueRouteName(const QString& aTitle) const {
    if (!RouteNameExists(aTitle))
        return aTitle;
    // If "Tour" and "Tour (1)" are taken, the result is "Tour (2)". The loop ends because the list
    // is finite.
    for (int n = 1;; ++n) {
        const QString candidate = Format("%s (%d)", {aTitle, n});
        if (!RouteNameExists(candidate))
            return candidate;
    }
}

QString TRoutes::RequestFilename(const QString& aName) const {
    QString name = aName;
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        // Control characters and those that Windows forbids in file names become underscores:
        // "A/B: 1" turns into "A_B_ 1".
        if (u < 32 || QStringView(u"\"*/:<>?\\|").contains(c))
            c = QLatin1Char('_');
    }
    // Uniqueness is checked against the routes folder, but only the bare name is returned, as
    // routes get their folder through a callback.
    return QFileInfo(GetUniqueFilename(fRootDir, QString(), name + QStringLiteral(".rte"))).fileName();
}

// ---------------------------------------------------------------------------------------
// Creation from other sources

bool TRoutes::CanAddFromTrack(TRouteTrackSource* aTrack) const {
    if (aTrack == nullptr || aTrack->IsTracking())
        return false;
    // Must come before the count, since the points may not be in memory yet.
    aTrack->EnsureBodyLoaded();
    const int n = aTrack->TrackpointCount();
    if (n <= 1)
        return false;
    const TGeoPoint& first = aTrack->Trackpoint(0);
    // One point that differs from the first is enough. A track that stayed on a single position
    // has no line to make a route of.
    for (int i = 1; i < n; ++i) {
        if (!aTrack->Trackpoint(i).EqualPosition(first))
            return true;
    }
    return false;
}

TGeoArray TRoutes::SimplifyTrackPoints(const TRouteTrackSource& aTrack) const {
    TGeoArray result;
    for (int i = 0; i < aTrack.TrackpointCount(); ++i) {
        const TGeoPoint& p = aTrack.Trackpoint(i);
        // Only neighbours are compared, so a track that returns to a place keeps it: A A B B A
        // becomes A B A.
        if (!result.empty() && result.back().Equals(p.Lat(), p.Lng()))
            continue;
        result.push_back({p.Lat(), p.Lng()});
    }
    return result;
}

TRoute* TRoutes::AddFromTrack(TRouteTrackSource* aTrack) {
    if (!CanAddFromTrack(aTrack))
        return nullptr;
    const TGeoArray points = SimplifyTrackPoints(*aTrack);
    // Checked again because CanAddFromTrack compares with EqualPosition and the simplification
    // with Equals. The code below needs two separate ends.
    if (points.size() < 2)
        return nullptr;
    std::unique_ptr<TRoute> route = NewRoute();
    route->DisableUpdate();
    route->SetTitle(GetUniqueRouteName(aTrack->TrackTitle()));
    route->SetDescription(aTrack->TrackDescription());
    route->SetAutoCalculated(false);
    route->SetHasManualCorrections(true);
    // Only the two ends become waypoints, while every simplified point becomes a route point: 500
    // points give 2 waypoints and 500 route points.
    for (const TGeoPointF* p : {&points.front(), &points.back()})
        route->AddWaypoint(p->Lat, p->Lng)->SetSource(TWaypointSource::wsMap);
    for (const TGeoPointF& p : points)
        route->AddRoutepoint(p.Lat, p.Lng);
    route->EnableUpdate();
    route->CalcRouteDistance();
    // The route is listed before it is saved, because Add connects the callbacks that supply its
    // folder and file name.
    TRoute* added = Add(std::move(route));
    if (added != nullptr)
        added->SaveToFile();
    return added;
}

TRoute* TRoutes::AddRestoredRoute(const QString& aTrashedFilename) {
    const QFileInfo trashed(aTrashedFilename);
    // The suffix is swapped for ".rte" in the same folder. Nothing is moved here: the caller must
    // have put the file back already, or the result is null.
    const QString file =
        trashed.path() + QLatin1Char('/') + trashed.completeBaseName() + QStringLiteral(".rte");
    if (!QFileInfo(file).isFile())
        return nullptr;
    const QString name = QFileInfo(file).fileName();
    for (const auto& r : fRoutes) {
        // A file that is already listed, in whatever case its name is written, is not listed
        // twice.
        if (QFileInfo(r->Filename()).fileName().compare(name, Qt::CaseInsensitive) == 0)
            return nullptr;
    }
    TRoute* route = Add();
    route->DisableUpdate();
    route->SetFilename(name);
    try {
        route->LoadFromFile(false);
    } catch (const std::exception&) {
        fRoutes.Remove(route);
        return nullptr;
    }
    route->EnableUpdate();
    // The route stands at the end of the list, which is not sorted again here.
    return route;
}

TRoute* TRoutes::DuplicateRoute(TRoute* aRoute, const QString& aTitle) {
    if (aRoute == nullptr)
        return nullptr;
    std::unique_ptr<TRoute> copy = NewRoute();
    try {
        // A listed route may hold only its header, and a copy made from that would lack the body.
        // The body is loaded into the original.
        if (!aRoute->BodyLoaded())
            aRoute->LoadFromFile(true);
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        aRoute->SaveToStream(&buffer);
        // Writing left the position at the end, so reading has to start over from 0.
        buffer.seek(0);
        copy->DisableUpdate();
        copy->LoadFromStream(&buffer, true, 2);
        // Without a GUID of its own, the copy would look like an interrupted rename at the next
        // refresh, and one of the two files would be deleted.
        copy->SetGUID(QUuid::createUuid());
        copy->SyncData().Clear();
        copy->SetDateCreated(NowLocal());
        copy->SetTitle(GetUniqueRouteName(aTitle));
        copy->OnBeforeSave = aRoute->OnBeforeSave;
        // The copy must not keep a name that belongs to the original's file.
        copy->SetFilename(QString());
        copy->EnableUpdate();
    } catch (const std::exception& e) {
        LogError(
            Format("TRoutes.DuplicateRoute: error duplicating '%s' (%s)", {aRoute->Title(), ErrorText(e)}));
        return nullptr;
    }
    TRoute* added = Add(std::move(copy));
    if (added != nullptr)
        added->SaveToFile();
    return added;
}

TRoute* TRoutes::SaveImportedRoute(std::unique_ptr<TRoute> aRoute) {
    if (!aRoute)
        return nullptr;
    if (!FolderExists(fRootDir))
        throw EQuillError(Format("Route directory not found: %s", {fRootDir}));
    GiveService(aRoute.get());
    aRoute->SetAutoCalculated(false);
    if (RouteNameExists(aRoute->Title()))
        aRoute->SetTitle(GetUniqueRouteName(aRoute->Title()));
    // Derived after the title was made unique, so the file is named after the final title.
    const QString name = RequestFilename(aRoute->Title());
    const QString target = QDir(fRootDir).filePath(name);
    // The file is written in full under this name first, so a half-written import never matches
    // "*.rte". Staying in the same folder keeps the move a plain rename.
    const QString temp = QDir(fRootDir).filePath(
        QStringLiteral(".import_%1.tmp").arg(QRandomGenerator::global()->generate64(), 0, 16));
    const TRouteStates state = aRoute->State();
    aRoute->SetState(state + TRouteStates{TRouteState::rsImporting});
    try {
        // A false result is turned into an exception so that both failures share the clean-up
        // below.
        if (!aRoute->SaveToFile(temp))
            throw EQuillError(Format("Cannot write file \"%s\"", {temp}));
        if (!QFile::rename(temp, target))
            throw EQuillError(Format("Cannot move \"%s\" to \"%s\"", {temp, target}));
        aRoute->SetFilename(name);
        // The file is already up to date, so SaveRoutes need not write it again.
        aRoute->SetHasChanged(false);
    } catch (...) {
        aRoute->SetState(state);
        QFile::remove(temp);
        throw;
    }
    aRoute->SetState(state);
    return Add(std::move(aRoute));
}

TRoute* TRoutes::ImportRoute(const QString& aFilename) {
    // 104 stands unless a check below sets another code: 102 when there is no such file, 103 when
    // the suffix is none of the three. It is thus the code for an import that ran and failed.
    int32_t code = 104;
    const QFileInfo info(aFilename);
    // Upper case makes "trip.gpx" and "trip.GPX" alike. A name without a suffix gives "." and ends
    // in code 103.
    const QString suffix = QLatin1Char('.') + info.suffix().toUpper();
    TRoute* result = nullptr;
    if (!info.isFile()) {
        code = 102;
    } else if (suffix != QLatin1String(".GPX") && suffix != QLatin1String(".KML") &&
               suffix != QLatin1String(".KMZ")) {
        code = 103;
    } else {
        std::unique_ptr<TRoute> route = NewRoute();
        route->SetState({TRouteState::rsImporting});
        // The handlers are lent for the import only and cleared afterwards, so the route does not
        // keep them once it is listed.
        route->OnImportRoute_Begin = OnImportRoute_Begin;
        route->OnImportRoute_Progress = OnImportRoute_Progress;
        route->OnImportRoute_End = OnImportRoute_End;
        route->OnImportRoute_Error = OnImportRoute_Error;
        const bool ok = route->Import(aFilename);
        route->OnImportRoute_Begin = nullptr;
        route->OnImportRoute_Progress = nullptr;
        route->OnImportRoute_End = nullptr;
        route->OnImportRoute_Error = nullptr;
        route->SetState({});
        if (ok) {
            // May throw, which skips the warning and the error event at the end; ImportRoutes
            // catches that and reports it itself.
            result = SaveImportedRoute(std::move(route));
            if (result != nullptr) {
                const TRouteFormat format = suffix == QLatin1String(".GPX")   ? TRouteFormat::rfGPX
                                            : suffix == QLatin1String(".KML") ? TRouteFormat::rfKML
                                                                              : TRouteFormat::rfKMZ;
                Log(Format("Imported %s: %s", {ToString(format), aFilename}));
                return result;
            }
        }
    }
    LogWarning(Format("Not imported (%d): %s", {code, aFilename}));
    if (OnImportRoutes_Error)
        OnImportRoutes_Error(this, code, info.fileName());
    return nullptr;
}

void TRoutes::ImportRoutes(const QStringList& aFilenames) {
    if (OnImportRoutes_Begin)
        OnImportRoutes_Begin(this);
    TRoute* last = nullptr;
    int imported = 0;
    for (const QString& file : aFilenames) {
        TRoute* route = nullptr;
        try {
            // An exception is caught per file, so one bad file does not stop the rest. ImportRoute
            // has already reported a null result, so only exceptions are reported here.
            route = ImportRoute(file);
        } catch (const std::exception& e) {
            LogError(Format("Unexpected error importing %s: %s", {file, ErrorText(e)}));
            if (OnImportRoutes_Error)
                OnImportRoutes_Error(this, 104, QFileInfo(file).fileName());
        }
        if (OnImportRoutes_Progress)
            OnImportRoutes_Progress(this, QFileInfo(file).fileName());
        // Also called for a file that failed, then with a null route.
        if (OnImportRoute_End)
            OnImportRoute_End(this, route);
        if (route != nullptr) {
            last = route;
            ++imported;
        }
    }
    // With 3 of 5 files imported, the event gets code 101 and the text "3"; with none, code 100
    // and no text. An empty list raises neither.
    if (imported < aFilenames.size() && OnImportRoutes_Error) {
        if (imported > 0)
            OnImportRoutes_Error(this, 101, QString::number(imported));
        else
            OnImportRoutes_Error(this, 100, QString());
    }
    if (OnImportRoutes_End)
        OnImportRoutes_End(this, last);
}

QStringList TRoutes::ExportRoutes(const std::vector<TRoute*>& aRoutes, TRouteFormat aFormat,
                                  TRouteConvention aConvention) {
    QStringList written;
    if (aFormat == TRouteFormat::rfNone)
        return written;
    QString last;
    for (TRoute* route : aRoutes) {
        // A null entry adds nothing to the result, so positions match aRoutes only when it holds
        // no nulls.
        if (route == nullptr)
            continue;
        const TRouteStates state = route->State();
        route->SetState(state + TRouteStates{TRouteState::rsExporting});
        QString file;
        try {
            file = route->Export(aFormat, aConvention);
        } catch (const std::exception&) {
            // An exception counts as an empty name, so the state is still restored below and the
            // next route gets its turn.
            file.clear();
        }
        route->SetState(state);
        if (!file.isEmpty() && QFileInfo(file).isFile())
            Log(Format("Exported route '%s' to file '%s'", {route->Title(), file}));
        else
            LogError(Format("Error: unable to export route '%s'", {route->Title()}));
        written.append(file);
        last = file;
    }
    if (!last.isEmpty() && QFileInfo(last).isFile() && OnShowInExplorer)
        OnShowInExplorer(last);
    return written;
}
