#pragma once

// The settings group that owns the user's routes: every ".rte" file directly in the routes
// folder, held with its header only in a list sorted by title. It keeps the folder and the
// sort order in the section "routes" of the main ini file, answers each route's questions
// about its folder and file name, makes unique titles and file names, creates routes (new,
// from a track, duplicated, imported, restored from the trash), exports and removes them, and
// remembers which routes are in use on the map.

#include "uGeoPoint.h"
#include "uRoute.h"
#include "uSettingsObject.h"
#include "uSortOrders.h"

#include <QStringList>

#include <memory>
#include <vector>

class TRouteServices;
class TRouteTrashWriter;

using TRoutesEvent = std::function<void(TObject* Sender, const std::vector<TRoute*>& aRoutes)>;
using TDeleteRouteEvent = std::function<void(TObject* Sender, TRoute* aRoute, bool aConfirmation)>;
using TWaypointEvent = std::function<void(TObject* Sender, TRoute* aRoute, TWaypoint* aWaypoint)>;
using TImportLogEvent = std::function<void(TObject* Sender, int32_t aCode, const QString& aMessage)>;
using TImportFileEvent = std::function<void(TObject* Sender, const QString& aFilename)>;

// What a route made from a track needs of the track. The track model implements it.
class TRouteTrackSource {
public:
    virtual ~TRouteTrackSource() = default;
    // The track is being recorded.
    virtual bool IsTracking() const = 0;
    // Loads the track's points when they are not in memory (they stay loaded).
    virtual void EnsureBodyLoaded() = 0;
    virtual int TrackpointCount() const = 0;
    virtual const TGeoPoint& Trackpoint(int aIndex) const = 0;
    virtual QString TrackTitle() const = 0;
    virtual QString TrackDescription() const = 0;
};

// The routes of the collection; frees them.
class TRoutesList {
public:
    int Count() const { return static_cast<int>(fItems.size()); }
    TRoute* Items(int aIndex) const { return fItems.at(static_cast<size_t>(aIndex)).get(); }
    TRoute* operator[](int aIndex) const { return Items(aIndex); }
    int Add(std::unique_ptr<TRoute> aRoute);
    int IndexOf(const TRoute* aRoute) const;
    // Takes the route out and frees it; its former index or -1.
    int Remove(TRoute* aRoute);
    // Takes the route out without freeing it.
    std::unique_ptr<TRoute> Extract(TRoute* aRoute);
    void Clear() { fItems.clear(); }
    // By title, ignoring the case of ASCII letters.
    void Sort();
    // The maximum most recently created routes (all for a maximum of 0 or less), newest first;
    // sorts the list itself by creation date. The result does not own the routes.
    std::vector<TRoute*> MostRecentRoutes(int aMaximum);
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }

private:
    std::vector<std::unique_ptr<TRoute>> fItems;
};

class TRoutes : public TSettingsObject {
public:
    explicit TRoutes(TIniFile* aIniFile);
    ~TRoutes() override;

    // Routes
    std::unique_ptr<TRoute> NewRoute();
    TRoute* Add();
    TRoute* Add(std::unique_ptr<TRoute> aRoute);
    int AddToList(std::unique_ptr<TRoute> aRoute);
    int Remove(TRoute* aRoute);
    void SaveRoutes();
    void SetRootDir(const QString& aValue);
    const QString& RootDir() const { return fRootDir; }
    void Reload();
    void ValidateRoutes();
    void RefreshRoutes();
    TSortOrder SortOrder() const { return fSortOrder; }
    void SetSortOrder(TSortOrder aValue);
    void MarkRouteActive(TRoute* aRoute);
    void MarkRouteInactive(TRoute* aRoute);
    bool IsRouteActive(const TRoute* aRoute) const;
    bool GetHasActiveRoutes() const { return !fActiveRoutes.empty(); }
    bool HasActiveRoutes() const { return GetHasActiveRoutes(); }
    const std::vector<TRoute*>& ActiveRoutes() const { return fActiveRoutes; }

    // Names
    bool RouteNameExists(const QString& aTitle) const;
    QString GetUniqueRouteName(const QString& aTitle) const;
    QString RequestFilename(const QString& aName) const;

    // Creation from other sources
    bool CanAddFromTrack(TRouteTrackSource* aTrack) const;
    TGeoArray SimplifyTrackPoints(const TRouteTrackSource& aTrack) const;
    TRoute* AddFromTrack(TRouteTrackSource* aTrack);
    TRoute* AddRestoredRoute(const QString& aTrashedFilename);
    TRoute* DuplicateRoute(TRoute* aRoute, const QString& aTitle);
    TRoute* ImportRoute(const QString& aFilename);
    void ImportRoutes(const QStringList& aFilenames);
    // Takes over a route that the import dialog read; raises EQuillError when the routes
    // folder is missing or the file cannot be written, and then lists nothing.
    TRoute* SaveImportedRoute(std::unique_ptr<TRoute> aRoute);
    // The files written, in order (empty texts for routes that failed).
    QStringList ExportRoutes(const std::vector<TRoute*>& aRoutes, TRouteFormat aFormat,
                             TRouteConvention aConvention);

    TRoutesList& Routes() { return fRoutes; }
    // The writer that moves route files to the trash off the main thread (made when first
    // asked for). It lives as long as the collection, so a page that started a batch of
    // deletions may go before the last file is in the trash; the collection waits for them
    // when it goes.
    TRouteTrashWriter& TrashWriter();
    // Route files are still on their way to the trash.
    bool TrashBusy() const;
    TRouteServices* RouteServices() const { return fRouteServices; }
    void SetRouteServices(TRouteServices* aValue) { fRouteServices = aValue; }
    TDateTime LastSyncedDateTime() const { return fLastSyncedDateTime; }
    // Set when a route sync has finished; not written to the ini file by this group.
    void SetLastSyncedDateTime(TDateTime aValue) { fLastSyncedDateTime = aValue; }
    TDateTime LastUpdatedDateTime() const { return fLastUpdatedDateTime; }
    void SetLastUpdatedDateTime(TDateTime aValue) { fLastUpdatedDateTime = aValue; }

    TNotifyEvent OnImportRoutes_Begin;
    TImportFileEvent OnImportRoutes_Progress;
    TRouteEvent OnImportRoutes_End;
    TImportLogEvent OnImportRoutes_Error;
    TRouteEvent OnImportRoute_End;
    TRouteProgressEvent OnImportRoute_Progress;
    TRouteEvent OnImportRoute_Begin;
    TRouteErrorEvent OnImportRoute_Error;
    // Shows the last written export in the file manager (the desktop's, unless replaced).
    std::function<void(const QString& aFilename)> OnShowInExplorer;

protected:
    void _LoadProperties() override;
    void _SaveProperties() override;
    void _FactoryReset() override;

private:
    // Of two listed routes with one GUID, keeps the one in the newer file, removes the other's
    // file and route and returns the one kept.
    TRoute* FinishInterruptedRename(TRoute* aListed, TRoute* aOther);
    void Connect(TRoute* aRoute);
    void GiveService(TRoute* aRoute) const;

    QString fRootDir;
    TSortOrder fSortOrder = TSortOrder::soNone;
    TRoutesList fRoutes;
    TRouteServices* fRouteServices = nullptr;
    std::vector<TRoute*> fActiveRoutes;
    TDateTime fLastSyncedDateTime = 0;
    TDateTime fLastUpdatedDateTime = 0;
    std::unique_ptr<TRouteTrashWriter> fTrashWriter;
};
