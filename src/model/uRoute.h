#pragma once

// One route of the user: title and description, the waypoints the user chose (start, vias,
// end), the route line that a planner returned or the manual planner joined, the planner and
// its raw reply, the record that ties the route to the user's cloud account, and the ".rte"
// file that holds it all. A route is held with its header only (title, dates, distance) or
// with its body as well, so that lists can show hundreds of routes without their points.

#include "uDateTime.h"
#include "uGeoPoint.h"
#include "uObject.h"
#include "uRouteExchange.h"
#include "uRouteTypes.h"
#include "uStreamUtils.h"
#include "uWaypoint.h"
#include "uZevroAPI_LocalRoutesTypes.h"

#include <QBuffer>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>

class TRoute;
class TRouteService;
class TRouteServices;

using TRouteEvent = std::function<void(TObject* Sender, TRoute* aRoute)>;
using TRouteProgressEvent =
    std::function<void(TObject* Sender, TRoute* aRoute, int32_t aCount, int32_t aPosition)>;
using TRouteErrorEvent =
    std::function<void(TObject* Sender, TRoute* aRoute, int32_t aCode, const QString& aMessage)>;
using TRouteEventEx = std::function<void(TObject* Sender, TRoute* aRoute, std::function<void(bool)> aResult)>;
using TRoutePreviewEvent = std::function<void(TObject* Sender, TRoute* aPrevious, TRoute* aRoute)>;
using TRequestRootDirEvent = std::function<void(TObject* Sender, QString& aRootDir)>;
using TRequestFilenameEvent = std::function<void(TObject* Sender, const QString& aTitle, QString& aFilename)>;

inline constexpr int32_t cRouteFileVersion = 2;

class TRoute : public TObject {
public:
    TRoute();
    ~TRoute() override;
    TRoute(const TRoute&) = delete;
    TRoute& operator=(const TRoute&) = delete;

    // --- Persistence -----------------------------------------------------------------
    // Reads the layout of aVersion (0: no header, the file starts with the title; 1: no sync
    // record). Raises on a damaged stream, after logging it. Nothing for a null stream.
    void LoadFromStream(TStream* aStream, bool aWithBody, int32_t aVersion);
    // Writes version 2 when the body is loaded; stamps the modification date unless importing.
    void SaveToStream(TStream* aStream);
    // Loads FullFilename when it exists and clears HasChanged; raises on a damaged file.
    void LoadFromFile(bool aWithBody);
    // Writes the route file (aFilename when given, else its own, renamed after the title when
    // the collection names it). The file is replaced only by a complete new one. False, with
    // an error in the log and HasChanged left set, when the folder is missing or writing fails.
    bool SaveToFile(const QString& aFilename = QString());
    void ClearBody();
    // Marks the route deleted for the account and moves its file to the ".rte~" form, with
    // what is in memory as the trashed file's content (see MoveFileToTrash).
    void SaveToTrash();
    // Moves the route file aFilename to the trash in one step (a rename over an older trashed
    // file of that name), then writes aTrashedBytes over the trashed file where given. A kill at
    // any moment leaves the route listed or in the trash, never both and never gone; a kill
    // before the bytes are written leaves the file as it was saved in the trash, which is as
    // deleted for the account as any trashed file. False, logged, when the file did not move.
    static bool MoveFileToTrash(const QString& aFilename, const QByteArray& aTrashedBytes);
    // The listed route file aFilename whose record says deleted (a move to the trash that was
    // cut off): the record is restored (see TRouteSyncData::RestoreInterruptedDeletion) and the
    // file written again with it, keeping its dates and planner. True when the file was such a
    // one; raises on a damaged file.
    static bool RepairInterruptedTrash(const QString& aFilename);
    // Gives a trashed file back its ".rte" form (made unique); the new name, or empty.
    static QString RestoreFromTrash(const QString& aTrashedFilename);

    void Backup();
    void ClearBackup();
    void Restore();
    // Whether the route differs from the backup (the modification stamp does not count).
    bool ChangedSinceBackup();

    // --- Points ----------------------------------------------------------------------
    TWaypoint* AddWaypoint();
    TWaypoint* AddWaypoint(double aLat, double aLng);
    TWaypoint* AddRoutepoint();
    TWaypoint* AddRoutepoint(double aLat, double aLng);
    TWaypoint* InsertFirst();
    TWaypoint* InsertFirst(double aLat, double aLng);
    TWaypoint* InsertBefore(TWaypoint* aWaypoint);
    void DeleteWaypoint(int aIndex);
    void DeleteWaypoint(TWaypoint* aWaypoint);
    void DeleteRoutePoint(int aIndex);
    void DeleteRoutePoint(TWaypoint* aPoint);
    void MoveUp(TWaypoint* aWaypoint);
    void MoveDown(TWaypoint* aWaypoint);
    void Reverse();
    TWaypoint* WptByLatLng(double aLat, double aLng) const;
    void UpdateRoutepointsFromWaypoints();
    void RepairDuplicateManualRouteEndpoint();

    // --- Distances and questions -------------------------------------------------------
    double CalcRouteDistance();
    double GetRouteDistance();
    double RouteDistance() { return GetRouteDistance(); }
    double GetWaypointDistance() const;
    double WaypointDistance() const { return GetWaypointDistance(); }
    bool IdenticalLists(const TGeoArray& aPositions) const;
    bool HasRoute();
    bool HasStartAndEnd() const;
    bool GetIsManual() const;
    bool IsManual() const { return GetIsManual(); }
    bool GetIsAutomatic() const;
    bool IsAutomatic() const { return GetIsAutomatic(); }
    bool GetIsNew() const { return fIsNew; }
    bool IsNew() const { return fIsNew; }
    QString GetFullFilename() const;
    QString FullFilename() const { return GetFullFilename(); }

    // --- Import and export -----------------------------------------------------------
    bool Import(const QString& aFilename);
    bool Import(const QString& aFilename, TRouteFormat aFormat);
    bool ImportGPX(const QString& aFilename);
    bool ImportKML(const QString& aFilename);
    bool ImportKMZ(const QString& aFilename);
    bool ReadFromGPXStr(const QString& aText);
    bool ReadFromKMLStr(const QString& aText);
    QString WriteToGPXStr();
    QString WriteToKMLStr();
    // The written file, or empty for rfNone or a failed KMZ; GPX and KML write errors raise.
    QString Export(TRouteFormat aFormat, TRouteConvention aConvention,
                   const QString& aDestinationFolder = QString());
    QString ExportGPX(TRouteConvention aConvention, const QString& aDestinationFolder = QString());
    QString ExportKML(TRouteConvention aConvention, const QString& aDestinationFolder = QString());
    QString ExportKMZ(TRouteConvention aConvention, const QString& aDestinationFolder = QString());
    bool FailImport(TRouteImportErrorKind aKind, int32_t aPointIndex = 0);
    // Exports a route file without a collection; a file that does not load is renamed to
    // ".rte-error".
    static QString ExportX(const QString& aFilename, TRouteFormat aFormat, TRouteConvention aConvention,
                           const QString& aDestinationFolder = QString());
    static QString ConvertTo(const QString& aFilename, TRouteFormat aFormat, TRouteConvention aConvention);

    // --- Change handling -------------------------------------------------------------
    void DoHasChanged(TObject* Sender);
    void DoRoutePointPositionChanged(TObject* Sender);
    void DisableUpdate() { fDoUpdate = false; }
    void EnableUpdate() { fDoUpdate = true; }
    bool DoUpdate() const { return fDoUpdate; }

    // --- Properties ------------------------------------------------------------------
    TRouteStates State() const { return fState; }
    void SetState(TRouteStates aValue) { fState = aValue; }
    bool HasChanged() const { return fHasChanged; }
    void SetHasChanged(bool aValue) { fHasChanged = aValue; }
    TRouteSyncData& SyncData() { return *fSyncData; }
    const QString& VersionIdentifier() const { return fVersionIdentifier; }
    int32_t Version() const { return fVersion; }
    const QUuid& GUID() const { return fGUID; }
    void SetGUID(const QUuid& aValue) { fGUID = aValue; }
    TDateTime DateCreated() const { return fDateCreated; }
    void SetDateCreated(TDateTime aValue);
    TDateTime DateModified() const { return fDateModified; }
    // Kept by a save only while the route is importing; every other save stamps the time.
    void SetDateModified(TDateTime aValue) { fDateModified = aValue; }
    const QString& Title() const { return fTitle; }
    void SetTitle(const QString& aValue);
    const QString& Description() const { return fDescription; }
    void SetDescription(const QString& aValue);
    const QString& Filename() const { return fFilename; }
    void SetFilename(const QString& aValue);
    bool BodyLoaded() const { return fBodyLoaded; }
    TWaypoints* Waypoints() const { return fWaypoints.get(); }
    TWaypoints* RoutePoints() const { return fRoutePoints.get(); }
    TObject* RouteShape() const { return fRouteShape; }
    void SetRouteShape(TObject* aValue) { fRouteShape = aValue; }
    bool AutoCalculated() const { return fAutoCalculated; }
    void SetAutoCalculated(bool aValue);
    bool HasManualCorrections() const { return fHasManualCorrections; }
    void SetHasManualCorrections(bool aValue);
    TRouteServices* RouteServices() const { return fRouteServices; }
    void SetRouteServices(TRouteServices* aValue) { fRouteServices = aValue; }
    TRouteService* RouteService() const { return fRouteService; }
    void SetRouteService(TRouteService* aValue) { fRouteService = aValue; }
    const QUuid& StoredRouteServiceGUID() const { return fStoredRouteServiceGUID; }
    const QString& RequestResult() const { return fRequestResult; }
    void SetRequestResult(const QString& aValue);
    TDateTime RequestDate() const { return fRequestDateTime; }
    int32_t Tag() const { return fTag; }
    void SetTag(int32_t aValue) { fTag = aValue; }
    TObject* TagObject() const { return fTagObject; }
    void SetTagObject(TObject* aValue) { fTagObject = aValue; }
    const QString& TagString() const { return fTagString; }
    void SetTagString(const QString& aValue) { fTagString = aValue; }
    const TRouteImportError& ImportError() const { return fImportError; }
    bool IsLoading() const { return fIsLoading; }

    TRequestRootDirEvent OnRequestRootDir;
    TRequestFilenameEvent OnRequestFilename;
    TNotifyEvent OnBeforeSave;
    TRouteEvent OnImportRoute_Begin;
    TRouteProgressEvent OnImportRoute_Progress;
    TRouteEvent OnImportRoute_End;
    TRouteErrorEvent OnImportRoute_Error;

private:
    // A GPX or KML import: the checks, the import events and the error report around the
    // format's own reader.
    bool ImportExchangeText(const QString& aFilename, const QString& aFormat,
                            bool (TRoute::*aReadFromBytes)(QByteArray&));
    // The readers on the file's UTF-8 bytes (a large GPX is not copied into a text first);
    // the bytes are released once read, before the route's points are made.
    bool ReadFromGPXBytes(QByteArray& aUtf8);
    bool ReadFromKMLBytes(QByteArray& aUtf8);
    // Both empty aData's points as the route takes them.
    bool ApplyRead(TRouteExchangeData& aData, bool aWaypointsFirst);
    void WriteLayout(TStream& aStream, TDateTime aModified, bool aClearFlags);
    void LinkWaypoint(TWaypoint* aWaypoint);
    void LinkRoutepoint(TWaypoint* aPoint);
    // What every route point reports a move to, made with the first of them.
    TGeoPointEvent fRoutepointMoved;
    // Loads the body for an operation that needs it; true when it had to.
    bool EnsureBody();
    void ApplyImport(TRouteExchangeData& aData, bool aWaypointsFirst);
    QString ExportFolder(const QString& aDestinationFolder) const;
    QString ExportBaseName() const;
    bool MatchesWaypoints(int aOffset) const;
    void RaiseImportError(int32_t aCode, const QString& aFormat);

    std::unique_ptr<TRouteSyncData> fSyncData;
    QString fVersionIdentifier;
    int32_t fVersion = cRouteFileVersion;
    QUuid fGUID;
    TDateTime fDateCreated = 0;
    TDateTime fDateModified = 0;
    QString fTitle;
    QString fDescription;
    double fRouteDistance = 0;
    std::unique_ptr<TWaypoints> fWaypoints;
    std::unique_ptr<TWaypoints> fRoutePoints;
    TObject* fRouteShape = nullptr;
    TRouteService* fRouteService = nullptr;
    TRouteServices* fRouteServices = nullptr;
    QUuid fStoredRouteServiceGUID;
    bool fAutoCalculated = false;
    bool fHasManualCorrections = false;
    TRouteStates fState;
    QString fFilename;
    bool fIsNew = true;
    bool fIsLoading = false;
    bool fDoUpdate = true;
    std::unique_ptr<QBuffer> fBkUpStream;
    bool fHasChanged = false;
    TObject* fTagObject = nullptr;
    bool fBodyLoaded = true;
    TDateTime fRequestDateTime = 0;
    QString fRequestResult;
    TRouteImportError fImportError;
    int32_t fTag = 0;
    QString fTagString;
};
