#pragma once

// One voyage of the user: the fixes recorded while sailing, the route that was followed, the
// notes made on the way, a map picture and a small log, kept in one ".trk" file. A listed
// track holds its header (identity, dates, distances, counts, title) and loads the rest on
// demand. The track records the fixes the map frame feeds it at the chosen interval and
// answers the instruments' questions about the followed route.

#include "uDateTime.h"
#include "uNoteCollection.h"
#include "uObject.h"
#include "uRoutePoints.h"
#include "uSet.h"
#include "uStreamUtils.h"
#include "uTrackingTypes.h"
#include "uWaypoint.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>

class TTracks;

enum class TTrackType : std::int32_t { tsTrack, tsTrackMoB, tsTrackRecording };
enum class TTrackingState : std::uint8_t { tsTracking, tsPause, tsMoB };
using TTrackingStates = TSet<TTrackingState>;

using TIntendedRoutepointChangeEvent = std::function<void(TObject* Sender, TWaypoint* aWpt)>;

inline constexpr std::int32_t cTrackFileVersion = 4;
// Positions handed to the chart carry no altitude.
inline constexpr double cNoAltitude = -9999;

// What a line on the chart is to a track: the chart view adapts its own line shapes to this,
// so the model never depends on the map component. Not owned by the track.
class TTrackShapeLine {
public:
    virtual ~TTrackShapeLine() = default;
    // The object a click on the line leads back to.
    virtual void SetItem(TObject* aItem) = 0;
    // Not ready: the line is not drawn while it is rebuilt.
    virtual void BeginUpdate() = 0;
    // Ready again.
    virtual void EndUpdate() = 0;
    virtual void Clear() = 0;
    virtual void Add(double aLat, double aLng, double aAltitude) = 0;
    virtual int Count() const = 0;
    virtual double PointLat(int aIndex) const = 0;
    virtual double PointLng(int aIndex) const = 0;
    // Asks the chart to redraw the line.
    virtual void Update() = 0;
    // Point markers in the line's own shape group, coloured like the line (fill, hover,
    // border and hover border).
    virtual void AddTriangleMarker(double aLat, double aLng, int aWidth, int aHeight, int aAnchorX,
                                   int aAnchorY, double aAngle) = 0;
    virtual void AddFadingEllipseMarker(double aLat, double aLng, int aStartSize, int aMaxSize,
                                        int aStartOpacity) = 0;
};

class TTrack : public TObject {
public:
    TTrack();
    ~TTrack() override;
    TTrack(const TTrack&) = delete;
    TTrack& operator=(const TTrack&) = delete;

    // --- recording and tracking ----------------------------------------------------------
    // Records a fix while tracking (see the recording rule in the implementation); the point
    // added by this call, or null.
    TTrackpoint* AddTrackPoint(TDateTime aDateTimeUTC, double aLat, double aLng, double aSpeed,
                               double aCourse, double aHeading);
    virtual void Start();
    void Pause();
    void Resume();
    void Stop();
    void SetRecordingEnabled(bool aValue);
    void SetRecordingInterval(std::int32_t aMinutes);
    void DoTimerRecordingSpeed(TObject* Sender);
    void ClearTrack();

    // --- route following -------------------------------------------------------------------
    void SetFirstRoutepoint();
    void SetNextRoutepoint();
    void SetPreviousRoutepoint();
    bool IsApproachingRoute() const;
    double DistanceToGo(double aLat, double aLng) const;
    double DistanceToGo() const;
    double RouteDistanceToWpt(const TWaypoint* aWpt) const;
    double Speed() const;

    // --- distances and times -------------------------------------------------------------
    double GetTrackpointsDistance();
    double GetTrackpointsDistance(double aLat, double aLng);
    double GetRouteDistance();
    TDateTime GetEndDateTime();
    bool GetRecorded() const;
    bool GetHasChanged() const;

    // --- setters ---------------------------------------------------------------------------
    void SetTitle(const QString& aValue);
    void SetDescription(const QString& aValue);
    void SetFilename(const QString& aValue);
    void SetStartDateTime(TDateTime aValue);
    void SetMapImage(const QImage& aValue);
    void SetRouteDistance(double aValue);
    void SetTrackpointsDistance(double aValue);
    // Stores the flag and raises OnHasChanged, also for false.
    void SetHasChanged(bool aValue);
    void LogThis(const QString& aText);
    TNote* AddNote(double aLat, double aLng, const QString& aText);

    // --- map lines -------------------------------------------------------------------------
    void SetRouteShape(TTrackShapeLine* aValue);
    void SetTrackShape(TTrackShapeLine* aValue);
    void UpdateRouteShape();
    void UpdateTrackShape();
    void UpdateShapes();

    // --- persistence -----------------------------------------------------------------------
    // Loads the full file name. A missing file is a warning (restored first from its ".bkp"
    // when there is one); a damaged one is logged and, for a track of a collection, raised.
    void LoadFromFile(bool aWithBody);
    // Reads the layout of aVersion (0: no header, the file starts with the title; above 4
    // read as 4). Raises on a damaged stream after logging it. Nothing for a null stream.
    void LoadFromStream(TStream* aStream, bool aWithBody, std::int32_t aVersion);
    // Writes the track file (aFilename when given, else its own, named after the title).
    // The new content goes to a temporary file first; only a complete file replaces the
    // old one, and with aBackup the old one is kept as ".bkp" too (the track file keeps its
    // name all the while). False, with an error in
    // the log and the change flag left set, when the folder is missing, the backup cannot
    // be made or writing fails. A track without a collection is not saved (false).
    bool SaveToFile(const QString& aFilename, bool aBackup);
    // Writes a track that belongs to no collection, read from its full file name, back to
    // that file in the same way (temporary file, then the old one kept as ".bkp" with
    // aBackup). A worker repairs such copies without touching the listed tracks. False for a
    // listed track or one without a full file name.
    bool SaveToOwnFile(bool aBackup);
    // Writes the newest version and clears the change flags. Nothing for a null stream.
    void SaveToStream(TStream* aStream);
    void ClearBody();
    void SaveToTrash();
    // Gives a trashed ".trk~" file back its ".trk" form (made unique); the new name, or empty.
    static QString RestoreFromTrash(const QString& aTrashedFilename);

    // --- properties ------------------------------------------------------------------------
    const QString& VersionIdentifier() const { return fVersionIdentifier; }
    std::int32_t Version() const { return fVersion; }
    const QUuid& GUID() const { return fGUID; }
    TDateTime DateCreated() const { return fDateCreated; }
    TDateTime DateModified() const { return fDateModified; }
    bool HasChanged() const { return GetHasChanged(); }
    TTracks* Parent() const { return fParent; }
    void SetParent(TTracks* aValue) { fParent = aValue; }
    TTrackType TrackType() const { return fTrackType; }
    const QString& Filename() const { return fFilename; }
    QString GetFullFilename() const;
    QString FullFilename() const { return GetFullFilename(); }
    bool BodyLoaded() const { return fBodyLoaded; }
    void SetBodyLoaded(bool aValue) { fBodyLoaded = aValue; }
    bool IsNew() const { return fIsNew; }
    std::int32_t WaypointsCount() const { return fWaypointsCount; }
    std::int32_t RoutepointsCount() const { return fRoutepointsCount; }
    std::int32_t TrackpointsCount() const { return fTrackpointsCount; }
    TTrackingStates TrackingStates() const { return fTrackingStates; }
    bool RecordingEnabled() const { return fRecordingEnabled; }
    std::int32_t RecordingInterval() const { return fRecordingInterval; }
    bool CanRecordTrackpoint() const { return fCanRecordTrackpoint; }
    const TTrackpoint* PendingFix() const { return fPendingFix.get(); }
    // The interval timer, for the owner's event loop and for inspection.
    const QTimer& RecordingTimer() const { return *timerRecordingSpeed; }
    TTrackShapeLine* RouteShape() const { return fRouteShape; }
    TTrackShapeLine* TrackShape() const { return fTrackShape; }
    TDateTime StartDateTime() const { return fStartDateTime; }
    TDateTime EndDateTime() { return GetEndDateTime(); }
    const QString& Title() const { return fTitle; }
    const QString& Description() const { return fDescription; }
    const QImage& MapImage() const { return fMapImage; }
    TWaypoints* Waypoints() const { return fWaypoints.get(); }
    TRoutePoints* RoutePoints() const { return fRoutePoints.get(); }
    TTrackpoints* TrackPoints() const { return fTrackPoints.get(); }
    TTrackNotes* Notes() const { return fNotes.get(); }
    QStringList& Log() { return fLog; }
    const QStringList& Log() const { return fLog; }
    double RouteDistance() { return GetRouteDistance(); }
    double TrackpointsDistance() { return GetTrackpointsDistance(); }
    bool Recorded() const { return GetRecorded(); }
    std::int32_t Tag() const { return fTag; }
    void SetTag(std::int32_t aValue) { fTag = aValue; }
    TObject* TagObject() const { return fTagObject; }
    void SetTagObject(TObject* aValue) { fTagObject = aValue; }

    TIntendedRoutepointChangeEvent OnIntendedRoutepointChanged;
    TNotifyEvent OnHasChanged;

protected:
    TTrackType fTrackType = TTrackType::tsTrack;
    TTrackingStates fTrackingStates;
    std::unique_ptr<TTrackpoints> fTrackPoints;
    std::unique_ptr<TRoutePoints> fRoutePoints;

private:
    void WriteLayout(TStream& aStream);
    // Writes the whole track to aTarget atomically (aOldFull: the name in the messages).
    bool WriteTrackFile(const QString& aTarget, const QString& aOldFull, bool aBackup);
    static void RestoreFromBackup(const QString& aFullName);
    void IntendedRoutepointChanged(TWaypoint* aWpt);
    // Loads the body for an operation that needs it; true when it had to.
    bool EnsureBody();
    // The name to save under when no name is given: the current one while it still fits
    // the title, else a new one from the collection.
    QString FilenameForTitle();

    std::int32_t fWaypointsCount = 0;
    std::int32_t fRoutepointsCount = 0;
    std::int32_t fTrackpointsCount = 0;
    double fTrackPointsDistance = 0;
    double fRouteDistance = 0;
    QString fVersionIdentifier;
    std::int32_t fVersion = cTrackFileVersion;
    QUuid fGUID;
    TDateTime fDateCreated = 0;
    TDateTime fDateModified = 0;
    QString fTitle;
    QString fDescription;
    TDateTime fStartDateTime = 0;
    QImage fMapImage;
    QByteArray fMapImageBytes; // the picture as read, written back unchanged
    std::unique_ptr<TWaypoints> fWaypoints;
    std::unique_ptr<TTrackNotes> fNotes;
    QStringList fLog;
    TTracks* fParent = nullptr; // not owned
    QString fFilename;
    bool fHasChanged = false;
    bool fBodyLoaded = false;
    bool fCanRecordTrackpoint = false;
    std::unique_ptr<QTimer> timerRecordingSpeed;
    std::int32_t fRecordingInterval = 0;
    std::unique_ptr<TTrackpoint> fPendingFix;
    bool fIsNew = true;
    TTrackShapeLine* fRouteShape = nullptr; // not owned
    TTrackShapeLine* fTrackShape = nullptr; // not owned
    TObject* fTagObject = nullptr;
    bool fRecordingEnabled = false;
    std::int32_t fTag = 0;
};

// The man-overboard track: also draws the line from the ship to the man-overboard position
// (the first route point).
class TTrackMoB : public TTrack {
public:
    TTrackMoB();
    void Start() override;
    void SetMoBShape(TTrackShapeLine* aValue);
    TTrackShapeLine* MoBShape() const { return fMoBShape; }
    void UpdateMoBShape();

private:
    TTrackShapeLine* fMoBShape = nullptr; // not owned
};

// The track of the trip recorder.
class TTrackRecording : public TTrack {
public:
    TTrackRecording();
};

// Initial great-circle bearing from A to B in degrees, -180..180, as the chart reports it.
double GreatCircleBearing(double aLatA, double aLngA, double aLatB, double aLngB);
