/*
 * Keeps a track in memory, fed by position fixes while tracking, and moves it to and from its
 * file. A file starts with a header (dates, distances, counts, title) followed by a much larger
 * body of picture, points, notes and log; a track can hold the header alone, with fBodyLoaded
 * telling which. EnsureBody fetches the body when it is needed and ClearBody drops it again after
 * saving changes. Saving runs from SaveToFile or SaveToOwnFile through WriteTrackFile and
 * SaveToStream to WriteLayout, whose field order must match LoadFromStream.
 */
#include "uTrack.h"

#include "TPUMar1.h"
#include "uAtomicFile.h"
#include "uFileUtils.h"
#include "uFormat.h"
#include "uLogging.h"
#include "uStorageUtils.h"
#include "uTextDecoding.h"
#include "uTracks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <numbers>

namespace {

// NaN counts as different even from another NaN, so a date that is not a number never stops a
// setter from storing the new value.
bool Differs(double a, double b) {
    return std::isnan(a) || std::isnan(b) || a != b;
}

// Gives -1 for a sequential device, whose size and position do not tell how much is still to come.
qint64 BytesLeft(const TStream& aStream) {
    if (aStream.isSequential())
        return -1;
    return aStream.size() - aStream.pos();
}

// Scalars of a stream that ends early read as zeros; a track file that ends inside its
// fixed-size fields is damaged, so each group of them is checked against what is left.
void Need(const TStream& aStream, qint64 aBytes) {
    const qint64 left = BytesLeft(aStream);
    // An unknown length (-1) passes unchecked. With 10 bytes left and 16 needed, the message
    // reports 6 bytes.
    if (left >= 0 && left < aBytes)
        throw EReadError(
            QStringLiteral("Stream read error: the file ends %1 bytes early").arg(aBytes - left));
}

// The smallest notes block: "Notes", three flags, kind, empty name and description, no
// picture, no notes.
constexpr qint64 cMinNotesRecordSize = 14 + 3 + 4 + 4 + 4 + 4 + 4;

// The smallest waypoint record: position record, empty name, renamed flag, source.
constexpr qint64 cMinWaypointRecordSize = 4 + 38 * 2 + 3 * 8 + 4 + 1 + 4;

QString ErrorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

QString DefaultTitle() {
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    // The long time format ends in the zone name, which has no place in a title.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // A format such as "HH:mm:ss t" becomes "HH:mm:ss " here; the trimming below takes off the
    // space that remains.
    timeFormat.remove(QLatin1Char('t'));
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(now.time(), timeFormat.trimmed());
}

} // namespace

// Takes degrees and returns the initial bearing in degrees, clockwise from north, between -180 and
// 180, so west is -90 and not 270. From (0, 0) to (0, 10), y is sin 10° and x is 0, which gives
// 90. Two equal points on the equator give 0.
double GreatCircleBearing(double aLatA, double aLngA, double aLatB, double aLngB) {
    constexpr double rad = std::numbers::pi / 180.0;
    const double phi1 = aLatA * rad;
    const double phi2 = aLatB * rad;
    const double dLambda = (aLngB - aLngA) * rad;
    const double y = std::sin(dLambda) * std::cos(phi2);
    const double x = std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda);
    return std::atan2(y, x) / rad;
}

// ---- construction ----------------------------------------------------------------------

TTrack::TTrack()
    : fTrackPoints(std::make_unique<TTrackpoints>(true)), fRoutePoints(std::make_unique<TRoutePoints>(true)),
      fWaypoints(std::make_unique<TWaypoints>(true)), fNotes(std::make_unique<TTrackNotes>()),
      timerRecordingSpeed(std::make_unique<QTimer>()) {
    fVersion = cTrackFileVersion;
    fGUID = QUuid::createUuid();
    fDateCreated = NowUTC();
    fDateModified = fDateCreated;
    // The lambda holds a plain pointer to this track, so the object must stay at its address as
    // long as the timer can fire.
    QObject::connect(timerRecordingSpeed.get(), &QTimer::timeout, [this] { DoTimerRecordingSpeed(this); });
    SetRecordingInterval(1);
    fIsNew = true;
    // Assigned directly and not through SetTitle, which would mark the new track as changed.
    fTitle = DefaultTitle();
    fNotes->SaveAfterChange = false;
    fNotes->SetCanDelete(true);
    fNotes->SetCanEditStructure(true);
    // Lowered after the settings above, so that a fresh track does not report unsaved notes.
    fNotes->SetHasChanged(false);
    fHasChanged = false;
}

TTrack::~TTrack() {
    timerRecordingSpeed->stop();
    // Track notes live in the track file; the collection must not try to save itself.
    fNotes->SetHasChanged(false);
}

// Without a parent the name is returned as it stands, so it must then be a full path; EnsureBody
// relies on this for its temporary track. With a parent it is taken relative to the root folder of
// the collection.
QString TTrack::GetFullFilename() const {
    if (!fParent)
        return fFilename;
    return QDir(fParent->RootDir()).filePath(fFilename);
}

// ---- recording -------------------------------------------------------------------------

TTrackpoint* TTrack::AddTrackPoint(TDateTime aDateTimeUTC, double aLat, double aLng, double aSpeed,
                                   double aCourse, double aHeading) {
    // Fixes that arrive before Start or after Stop are dropped, and the caller gets null.
    if (!fTrackingStates.Contains(TTrackingState::tsTracking))
        return nullptr;
    auto point = std::make_unique<TTrackpoint>(aLat, aLng, aSpeed, aCourse, aHeading);
    point->SetDateTimeUTC(aDateTimeUTC);
    point->SetXTE(fRoutePoints->XTE(*point));
    point->SetATD(fRoutePoints->ATD(*point));

    // Stays null when the fix does not enter the list, because the track is paused or the interval
    // has not passed. A point that is returned belongs to fTrackPoints; the caller must not delete
    // it.
    TTrackpoint* added = nullptr;
    if (!fRecordingEnabled) {
        // Without recording the track only shows where the ship is now.
        fTrackPoints->ClearPoints();
        added = point.release();
        fTrackPoints->AddPoint(added);
    } else {
        // The first fix is stored whatever the pause state or timer says, so the track begins
        // where recording began.
        if (fTrackPoints->IsEmpty()) {
            added = point.release();
            fTrackPoints->AddPoint(added);
        } else if (fTrackingStates.Contains(TTrackingState::tsPause)) {
            // paused: the line follows, the points do not
        } else if (fRecordingInterval == 0 || fCanRecordTrackpoint) {
            // With interval 0 each fix is stored and the flag plays no part. With interval 1 and a
            // fix every ten seconds, the flag is lowered here and the next fixes wait until the
            // timer raises it a minute later.
            if (fRecordingInterval != 0)
                fCanRecordTrackpoint = false;
            added = point.release();
            fTrackPoints->AddPoint(added);
            // The waiting fix is older than the point just stored; kept, it would be appended out
            // of order by Stop.
            fPendingFix.reset();
        } else {
            // Replaces the fix that was waiting before, so at most the latest one is held for
            // Stop.
            fPendingFix = std::move(point);
        }
        if (fTrackShape)
            fTrackShape->Add(aLat, aLng, cNoAltitude);
    }
    fTrackPointsDistance = fTrackPoints->DistanceTraveled();
    SetHasChanged(true);
    return added;
}

// The first route point is chosen before tsTracking is set, so a handler of
// OnIntendedRoutepointChanged runs before the tracking state is on. The timer is needed just for a
// non-zero interval with recording enabled; otherwise it is stopped, as it may still run from
// before.
void TTrack::Start() {
    SetFirstRoutepoint();
    fTrackPoints->SetDistanceTraveled(0);
    fTrackingStates.Include(TTrackingState::tsTracking);
    if (fRecordingInterval != 0 && fRecordingEnabled)
        timerRecordingSpeed->start();
    else
        timerRecordingSpeed->stop();
}

// The timer keeps running during a pause; AddTrackPoint looks at the pause state before it looks
// at the interval.
void TTrack::Pause() {
    fTrackingStates.Include(TTrackingState::tsPause);
}

void TTrack::Resume() {
    fTrackingStates.Exclude(TTrackingState::tsPause);
}

void TTrack::Stop() {
    // The last fix may still be waiting for the interval; adding it makes the track end at the
    // latest position received. It has to happen before the distance is taken, or the final
    // stretch would be missing from it.
    if (fPendingFix)
        fTrackPoints->AddPoint(fPendingFix.release());
    fTrackPointsDistance = fTrackPoints->DistanceTraveled();
    SetHasChanged(true);
    timerRecordingSpeed->stop();
    fRoutePoints->SetIntendedRoutepoint(nullptr);
    fTrackingStates.Exclude(TTrackingState::tsPause);
    fTrackingStates.Exclude(TTrackingState::tsTracking);
}

void TTrack::SetRecordingEnabled(bool aValue) {
    if (fRecordingEnabled == aValue)
        return;
    fRecordingEnabled = aValue;
    fTrackPoints->SetRecordingEnabled(aValue);
    SetHasChanged(true);
}

// The interval is in whole minutes, and 0 means that each fix is stored. An unchanged value
// returns early, so setting it again does not restart a wait in progress.
void TTrack::SetRecordingInterval(std::int32_t aMinutes) {
    if (fRecordingInterval == aMinutes)
        return;
    fRecordingInterval = aMinutes;
    const bool wasRunning = timerRecordingSpeed->isActive();
    timerRecordingSpeed->stop();
    if (aMinutes == 0) {
        // No timer is needed for interval 0, so it stays stopped.
        fCanRecordTrackpoint = true;
        return;
    }
    fCanRecordTrackpoint = false;
    // QTimer counts in milliseconds: 5 minutes become 300000.
    timerRecordingSpeed->setInterval(aMinutes * 60000);
    // The timer resumes just when it was running before, so changing the interval of a track that
    // has not started does not set it going. The wait begins anew with the full new interval.
    if (wasRunning && fRecordingEnabled)
        timerRecordingSpeed->start();
}

// Stores nothing itself, but lets the next fix through. The flag stays up until AddTrackPoint uses
// it, so several ticks without a fix still lead to one stored point.
void TTrack::DoTimerRecordingSpeed(TObject*) {
    fCanRecordTrackpoint = true;
}

void TTrack::ClearTrack() {
    fTrackPoints->ClearPoints();
    if (fTrackShape)
        fTrackShape->Clear();
    // The flag is set directly, so OnHasChanged is not called here.
    fHasChanged = true;
}

// ---- route following -------------------------------------------------------------------

void TTrack::IntendedRoutepointChanged(TWaypoint* aWpt) {
    if (OnIntendedRoutepointChanged)
        OnIntendedRoutepointChanged(this, aWpt);
}

// An empty route clears the intended point without calling OnIntendedRoutepointChanged; otherwise
// the handler receives the first point, even if it was already the intended one.
void TTrack::SetFirstRoutepoint() {
    if (fRoutePoints->Count() == 0) {
        fRoutePoints->SetIntendedRoutepoint(nullptr);
        return;
    }
    fRoutePoints->SetIntendedRoutepoint(fRoutePoints->First());
    IntendedRoutepointChanged(fRoutePoints->IntendedRoutepoint());
}

// Stepping past the last point leaves no intended point, and the handler is called with null. From
// then on this method and SetPreviousRoutepoint do nothing until SetFirstRoutepoint or another
// call picks a point again.
void TTrack::SetNextRoutepoint() {
    TWaypoint* current = fRoutePoints->IntendedRoutepoint();
    if (!current)
        return;
    const int index = fRoutePoints->IndexOf(current);
    TWaypoint* next =
        (index >= 0 && index + 1 < fRoutePoints->Count()) ? fRoutePoints->Items(index + 1) : nullptr;
    fRoutePoints->SetIntendedRoutepoint(next);
    IntendedRoutepointChanged(next);
}

void TTrack::SetPreviousRoutepoint() {
    TWaypoint* current = fRoutePoints->IntendedRoutepoint();
    if (!current)
        return;
    const int index = fRoutePoints->IndexOf(current);
    // Going back from the first point, or from a point that is no longer in the route (index -1),
    // leaves no intended point.
    TWaypoint* previous = index > 0 ? fRoutePoints->Items(index - 1) : nullptr;
    fRoutePoints->SetIntendedRoutepoint(previous);
    IntendedRoutepointChanged(previous);
}

// True as long as the first point is the one steered for. A route of a single point never counts
// as approached, so DistanceToGo then measures straight to that point.
bool TTrack::IsApproachingRoute() const {
    return fRoutePoints->Count() >= 2 && fRoutePoints->IntendedRoutepoint() &&
           fRoutePoints->IntendedRoutepoint() == fRoutePoints->First();
}

double TTrack::DistanceToGo(double aLat, double aLng) const {
    TWaypoint* intended = fRoutePoints->IntendedRoutepoint();
    if (!intended)
        return 0;
    if (IsApproachingRoute())
        return fRoutePoints->Distance();
    // Straight distance from the given position to the intended point; the legs of the route that
    // follow are added below.
    double result = LOXODROOMVERHEID(aLat, aLng, intended->Latitude(), intended->Longitude());
    TLegs* legs = fRoutePoints->Legs();
    const int first = legs->IndexOf(fRoutePoints->IntendedLeg());
    // An index of -1 means that there is no intended leg in the list, and the straight distance is
    // then the whole result. With four legs and the intended leg at index 2, legs 2 and 3 are
    // added.
    if (first >= 0)
        for (int i = first; i < legs->Count(); ++i)
            result += legs->Items(i)->Distance();
    return result;
}

double TTrack::DistanceToGo() const {
    const TTrackpoint* cursor = fTrackPoints->Cursor();
    // Without a cursor the ship's position is unknown, and 0 is returned, the same value as for a
    // track without an intended point.
    if (!cursor)
        return 0;
    return DistanceToGo(cursor->Latitude(), cursor->Longitude());
}

double TTrack::RouteDistanceToWpt(const TWaypoint* aWpt) const {
    if (!aWpt)
        return 0;
    const int index = fRoutePoints->IndexOf(aWpt);
    // Covers both the first point, which lies at distance 0, and a point that is not in the route
    // (index -1).
    if (index <= 0)
        return 0;
    double result = 0;
    TLegs* legs = fRoutePoints->Legs();
    for (int i = 0; i < legs->Count(); ++i) {
        result += legs->Items(i)->Distance();
        // Stops after the leg that ends at the point. With legs of 2, 3 and 5, the point at the
        // end of the second leg gives 2 + 3 = 5.
        if (legs->Items(i)->WptB() == aWpt)
            break;
    }
    return result;
}

double TTrack::Speed() const {
    const TTrackpoint* cursor = fTrackPoints->Cursor();
    return cursor ? cursor->Speed() : 0;
}

// ---- distances and times ---------------------------------------------------------------

double TTrack::GetTrackpointsDistance() {
    // Unchanged points keep the remembered distance, so a track with just its header can answer
    // without reading its body.
    if (!fTrackPoints->GetHasChanged())
        return fTrackPointsDistance;
    // True when this very call read the body. It is then dropped again, while a body that was
    // already in memory stays there for its other users.
    const bool loaded = EnsureBody();
    fTrackPointsDistance = fTrackPoints->DistanceTraveled();
    if (loaded)
        ClearBody();
    return fTrackPointsDistance;
}

double TTrack::GetTrackpointsDistance(double aLat, double aLng) {
    double result = GetTrackpointsDistance();
    // Adds the stretch from the cursor to the given position, which is not part of the stored
    // points yet.
    if (const TTrackpoint* cursor = fTrackPoints->Cursor())
        result += LOXODROOMVERHEID(cursor->Latitude(), cursor->Longitude(), aLat, aLng);
    return result;
}

double TTrack::GetRouteDistance() {
    if (!fRoutePoints->GetHasChanged())
        return fRouteDistance;
    // Works like GetTrackpointsDistance: a body read for this calculation is released again
    // afterwards.
    const bool loaded = EnsureBody();
    fRouteDistance = fRoutePoints->Distance();
    if (loaded)
        ClearBody();
    return fRouteDistance;
}

// With no points in memory, which includes a listed track whose body is not loaded, the start time
// stands in for the end.
TDateTime TTrack::GetEndDateTime() {
    if (fTrackPoints->IsEmpty())
        return fStartDateTime;
    return fTrackPoints->Last()->DateTimeUTC();
}

bool TTrack::GetRecorded() const {
    // Looks at the list and at the count from the header, so that a track without its body is
    // still recognised. One point is not enough, as a track without recording also holds its
    // current position.
    return fTrackPoints->Count() > 1 || fTrackpointsCount > 1;
}

// An edit can raise the flag of a list without touching fHasChanged, so the flags of the lists and
// the notes are asked too.
bool TTrack::GetHasChanged() const {
    return fHasChanged || fWaypoints->GetHasChanged() || fRoutePoints->GetHasChanged() ||
           fTrackPoints->GetHasChanged() || fNotes->GetHasChanged();
}

// ---- setters ---------------------------------------------------------------------------

void TTrack::SetTitle(const QString& aValue) {
    if (fTitle == aValue)
        return;
    fTitle = aValue;
    SetHasChanged(true);
}

void TTrack::SetDescription(const QString& aValue) {
    if (fDescription == aValue)
        return;
    fDescription = aValue;
    SetHasChanged(true);
}

void TTrack::SetFilename(const QString& aValue) {
    if (fFilename == aValue)
        return;
    fFilename = aValue;
    SetHasChanged(true);
}

void TTrack::SetStartDateTime(TDateTime aValue) {
    // Goes through Differs, so replacing a NaN date counts as a change.
    if (!Differs(fStartDateTime, aValue))
        return;
    fStartDateTime = aValue;
    SetHasChanged(true);
}

void TTrack::SetMapImage(const QImage& aValue) {
    fMapImage = aValue;
    // The stored bytes belong to the previous picture. Saving passes both to WriteStoredPicture,
    // so they must not outlive the image they came from.
    fMapImageBytes.clear();
    SetHasChanged(true);
}

void TTrack::SetRouteDistance(double aValue) {
    fRouteDistance = aValue;
    SetHasChanged(true);
}

void TTrack::SetTrackpointsDistance(double aValue) {
    fTrackPointsDistance = aValue;
    SetHasChanged(true);
}

// Sets the track's own flag; false does not lower the flags of the lists, so GetHasChanged can
// still be true afterwards. The handler is called on each call, also when the value stays the
// same.
void TTrack::SetHasChanged(bool aValue) {
    fHasChanged = aValue;
    if (OnHasChanged)
        OnHasChanged(this);
}

void TTrack::LogThis(const QString& aText) {
    fLog.append(aText);
    // Marks the track as changed without calling OnHasChanged, unlike the setters.
    fHasChanged = true;
}

TNote* TTrack::AddNote(double aLat, double aLng, const QString& aText) {
    TNote* note = fNotes->Add();
    note->SetPosition(aLat, aLng);
    note->SetText(aText);
    SetHasChanged(true);
    return note;
}

// ---- map lines -------------------------------------------------------------------------

void TTrack::SetRouteShape(TTrackShapeLine* aValue) {
    // Null is allowed and leaves the track without a route line, after which UpdateRouteShape
    // returns at once.
    fRouteShape = aValue;
    if (fRouteShape)
        fRouteShape->SetItem(this);
}

void TTrack::SetTrackShape(TTrackShapeLine* aValue) {
    fTrackShape = aValue;
    if (fTrackShape)
        fTrackShape->SetItem(this);
}

void TTrack::UpdateRouteShape() {
    if (!fRouteShape)
        return;
    // The line is emptied and refilled between BeginUpdate and EndUpdate, so the two calls must
    // stay paired.
    fRouteShape->BeginUpdate();
    fRouteShape->Clear();
    for (const TWaypoint* p : *fRoutePoints)
        fRouteShape->Add(p->Latitude(), p->Longitude(), cNoAltitude);
    fRouteShape->EndUpdate();
    fRouteShape->Update();
}

void TTrack::UpdateTrackShape() {
    // While tracking the line grows fix by fix.
    if (!fTrackShape || fTrackingStates.Contains(TTrackingState::tsTracking))
        return;
    // Rebuilds the line from the stored points. It can therefore lose positions drawn during a
    // pause or between two intervals, which AddTrackPoint put on the line but not in the list.
    fTrackShape->BeginUpdate();
    fTrackShape->Clear();
    for (const TTrackpoint* p : *fTrackPoints)
        fTrackShape->Add(p->Latitude(), p->Longitude(), cNoAltitude);
    fTrackShape->EndUpdate();
    fTrackShape->Update();
}

void TTrack::UpdateShapes() {
    UpdateRouteShape();
    UpdateTrackShape();
}

// ---- loading ---------------------------------------------------------------------------

void TTrack::RestoreFromBackup(const QString& aFullName) {
    // A save by an earlier version moved the track to its backup before the new file was in
    // place; a crash in between left only the backup.
    const QFileInfo info(aFullName);
    // completeBaseName drops just the last extension: "a.b.trk" has "a.b.bkp" as its backup, the
    // same name that WriteTrackFile makes.
    const QString backup =
        QDir(info.absolutePath()).filePath(info.completeBaseName() + QStringLiteral(".bkp"));
    if (!QFileInfo(backup).isFile())
        return;
    QString error;
    if (CopyFileAtomically(backup, aFullName, &error))
        LogWarning(
            Format(QStringLiteral("TTrack.LoadFromFile: file missing '%s', restored from its backup '%s'"),
                   {aFullName, backup}));
    else
        LogError(Format(QStringLiteral("TTrack.LoadFromFile: file missing '%s', could not be restored from "
                                       "its backup '%s' (%s)"),
                        {aFullName, backup, error}));
}

void TTrack::LoadFromFile(bool aWithBody) {
    const QString full = GetFullFilename();
    // The restored copy takes the missing file's own name, so the check below then finds it and
    // loading goes on as usual.
    if (!full.isEmpty() && !QFileInfo::exists(full))
        RestoreFromBackup(full);
    if (!QFileInfo(full).isFile()) {
        // A missing file is no exception: the method returns with a warning and leaves the track
        // as it was.
        LogWarning(Format(
            QStringLiteral("TTrack.LoadFromFile: file missing '%s' (title '%s', header-routepointcount %d)"),
            {full, fTitle, fRoutepointsCount}));
        return;
    }
    try {
        const std::int32_t version = GetFileVersion(full);
        QFile file(full);
        if (!file.open(QIODevice::ReadOnly))
            throw EStreamError(QStringLiteral("Cannot open file %1: %2").arg(full, file.errorString()));
        LoadFromStream(&file, aWithBody, version);
    } catch (const std::exception& e) {
        LogError(Format(QStringLiteral("TTrack.LoadFromFile: error loading file '%s'"), {full}) +
                 QStringLiteral(" (%1)").arg(ErrorText(e)));
        // A track in a collection passes the error on to its caller. One without a parent swallows
        // it after logging, so its caller has to look at fBodyLoaded, as EnsureBody does.
        if (fParent)
            throw;
    }
}

void TTrack::LoadFromStream(TStream* aStream, bool aWithBody, std::int32_t aVersion) {
    if (!aStream)
        return;
    try {
        // A file with a higher version than this code knows is read by the newest known layout.
        // Below 1 there is no marker, identifier or date, and the stream begins with the title.
        const std::int32_t layout = std::min(aVersion, cTrackFileVersion);
        if (layout < 1) {
            fVersion = aVersion;
        } else {
            const QString marker = ReadString(*aStream);
            if (marker != cVersionIdentifier)
                throw EReadError(QStringLiteral("Stream read error: no version marker"));
            fVersionIdentifier = marker;
            Need(*aStream, 4);
            fVersion = ReadInteger(*aStream);
            fGUID = ReadGUID(*aStream);
            // The size of the fixed fields grows with the layout: 16 bytes for layout 1, 24 for 2,
            // 36 for 3 and 48 for 4.
            Need(*aStream, 16 + (layout > 1 ? 8 : 0) + (layout > 2 ? 12 : 0) + (layout > 3 ? 12 : 0));
            fDateCreated = ReadDateTime(*aStream);
            fDateModified = ReadDateTime(*aStream);
            if (layout > 1)
                fRouteDistance = ReadDouble(*aStream);
            if (layout > 2) {
                const std::int32_t type = ReadInteger(*aStream);
                // Checked before the cast, as the enum must not take an unknown value. The bounds
                // are the first and last accepted type, so a type added after tsTrackRecording
                // needs a new upper bound.
                if (type < static_cast<std::int32_t>(TTrackType::tsTrack) ||
                    type > static_cast<std::int32_t>(TTrackType::tsTrackRecording))
                    throw EReadError(QStringLiteral("Stream read error: unknown track type %1").arg(type));
                fTrackType = static_cast<TTrackType>(type);
                fTrackPointsDistance = ReadDouble(*aStream);
            }
            if (layout > 3) {
                const std::int32_t waypoints = ReadInteger(*aStream);
                const std::int32_t routepoints = ReadInteger(*aStream);
                const std::int32_t trackpoints = ReadInteger(*aStream);
                // The counts describe the body that follows; counts it cannot hold mark a
                // damaged file.
                const qint64 left = BytesLeft(*aStream);
                // Calculated in 64 bits, so that large counts cannot overflow and slip past the
                // test. Two waypoints and three route points need at least 5 × 113 = 565 bytes.
                // The sum is a lower bound, since names and notes come on top of it.
                const qint64 needed =
                    (static_cast<qint64>(waypoints) + routepoints) * cMinWaypointRecordSize +
                    static_cast<qint64>(trackpoints) * TTrackpoint::cMinRecordSize;
                if (waypoints < 0 || routepoints < 0 || trackpoints < 0 || (left >= 0 && needed > left))
                    throw EReadError(
                        QStringLiteral("Stream read error: point counts %1, %2, %3 exceed the file")
                            .arg(waypoints)
                            .arg(routepoints)
                            .arg(trackpoints));
                fWaypointsCount = waypoints;
                fRoutepointsCount = routepoints;
                fTrackpointsCount = trackpoints;
            }
        }
        // Lowered before the body is read, so an error halfway leaves the track marked as having
        // no body.
        fBodyLoaded = false;
        fTitle = ::ReadString(*aStream);
        fDescription = ::ReadString(*aStream);
        Need(*aStream, 8);
        fStartDateTime = ReadDateTime(*aStream);
        if (aWithBody) {
            // picture count and the three list counts at the least
            Need(*aStream, 16);
            // Read into local variables first, so an exception in the picture leaves the current
            // image and its bytes as a matching pair.
            QImage picture;
            QByteArray pictureBytes;
            ReadStoredPicture(*aStream, picture, pictureBytes);
            fMapImage = picture;
            fMapImageBytes = pictureBytes;
            // The list counts still to come take four bytes each: 12 before the waypoints, 8
            // before the route points and 4 before the track points.
            Need(*aStream, 12);
            fWaypoints->LoadFromStream(aStream);
            Need(*aStream, 8);
            fRoutePoints->LoadFromStream(aStream);
            Need(*aStream, 4);
            fTrackPoints->LoadFromStream(aStream);
            fTrackPointsDistance = fTrackPoints->DistanceTraveled();
            Need(*aStream, cMinNotesRecordSize);
            const qint64 notesStart = aStream->pos();
            const std::int32_t notesVersion = GetStreamVersion(*aStream);
            // Finding the version moves the stream, while the notes have to be read from the start
            // of their block. Loading a body therefore needs a stream that can seek.
            if (!aStream->seek(notesStart))
                throw EReadError();
            fNotes->LoadFromStream(aStream, notesVersion);
            fNotes->SetHasChanged(false);
            // The log has no length of its own and takes everything up to the end of the stream,
            // so it has to remain the last part of the file.
            const QByteArray logBytes = aStream->readAll();
            fLog = logBytes.isEmpty() ? QStringList()
                                      : DecodeEightBitText(logBytes).split(QStringLiteral("\r\n"));
            // Each line is written with a line end behind it, so "a\r\nb\r\n" splits into "a", "b"
            // and an empty text that is no log line.
            if (!fLog.isEmpty() && fLog.back().isEmpty())
                fLog.removeLast();
            fBodyLoaded = true;
        }
        fIsNew = false;
        fHasChanged = false;
    } catch (const std::exception&) {
        // After an error the track's own flags say neither new nor changed, although fields read
        // before the error keep their new values. The exception goes on to the caller.
        fIsNew = false;
        fHasChanged = false;
        LogError(Format(QStringLiteral("TTrack.LoadFromStream: error loading stream for '%s'."), {fTitle}));
        throw;
    }
}

// Returns true just when this call read the body, which tells the caller to release it with
// ClearBody. False covers a body already in memory, a new track and a missing file; a file that
// cannot be read raises an exception.
bool TTrack::EnsureBody() {
    if (fBodyLoaded || fIsNew)
        return false;
    const QString full = GetFullFilename();
    if (!QFileInfo(full).isFile())
        return false;
    // The body comes from a separate reading, so that header values changed in memory (a
    // new title, say) are not replaced by those of the file.
    TTrack other;
    // The temporary track has no parent, so its file name is the full path.
    other.fFilename = full;
    other.LoadFromFile(true);
    // Without a parent, LoadFromFile logs errors instead of passing them on, so this flag is the
    // way to notice a failed reading.
    if (!other.fBodyLoaded)
        throw EReadError(QStringLiteral("Stream read error: the body of '%1' could not be read").arg(full));
    // The former lists move to the temporary track and are destroyed with it at the end of this
    // method, so pointers to those list objects must not be kept across this call.
    std::swap(fMapImage, other.fMapImage);
    std::swap(fMapImageBytes, other.fMapImageBytes);
    std::swap(fWaypoints, other.fWaypoints);
    std::swap(fRoutePoints, other.fRoutePoints);
    std::swap(fTrackPoints, other.fTrackPoints);
    std::swap(fNotes, other.fNotes);
    std::swap(fLog, other.fLog);
    fBodyLoaded = true;
    return true;
}

// ---- saving ----------------------------------------------------------------------------

void TTrack::WriteLayout(TStream& aStream) {
    // Whatever version was loaded, saving writes the current layout, so an older file is converted
    // the first time it is saved.
    fVersion = cTrackFileVersion;
    WriteString(aStream, cVersionIdentifier);
    WriteInteger(aStream, fVersion);
    WriteGUID(aStream, fGUID);
    WriteDateTime(aStream, fDateCreated);
    fDateModified = NowUTC();
    WriteDateTime(aStream, fDateModified);
    WriteDouble(aStream, fRouteDistance);
    WriteInteger(aStream, static_cast<std::int32_t>(fTrackType));
    // Calculated from the points at this moment, as the header must agree with the body written
    // below.
    fTrackPointsDistance = fTrackPoints->CalcDistanceTraveled();
    WriteDouble(aStream, fTrackPointsDistance);
    // The header repeats the list sizes so that a listing can show them without the body, and
    // LoadFromStream tests them against the file size.
    fWaypointsCount = fWaypoints->Count();
    fRoutepointsCount = fRoutePoints->Count();
    fTrackpointsCount = fTrackPoints->Count();
    WriteInteger(aStream, fWaypointsCount);
    WriteInteger(aStream, fRoutepointsCount);
    WriteInteger(aStream, fTrackpointsCount);
    ::WriteString(aStream, fTitle);
    ::WriteString(aStream, fDescription);
    WriteDateTime(aStream, fStartDateTime);
    WriteStoredPicture(aStream, fMapImage, fMapImageBytes);
    fWaypoints->SaveToStream(&aStream);
    fRoutePoints->SaveToStream(&aStream);
    fTrackPoints->SaveToStream(&aStream);
    fNotes->SaveToStream(&aStream);
    QByteArray log;
    for (const QString& line : fLog) {
        log += line.toUtf8();
        log += "\r\n";
    }
    // A write can store fewer bytes than asked without raising an exception; turning that into an
    // error makes WriteTrackFile cancel the file.
    if (!log.isEmpty() && aStream.write(log) != log.size())
        throw EWriteError();
}

void TTrack::SaveToStream(TStream* aStream) {
    if (!aStream)
        return;
    // The body must be in memory at this point, since WriteLayout writes the lists as they are;
    // WriteTrackFile calls EnsureBody first. If writing throws, the flags below keep their values.
    WriteLayout(*aStream);
    // What was written is the whole track: the body is in memory from now on.
    fBodyLoaded = true;
    fIsNew = false;
    fHasChanged = false;
}

QString TTrack::FilenameForTitle() {
    const QString base = TTracks::SanitizeFilename(fTitle);
    if (fFilename == base + QStringLiteral(".trk"))
        return fFilename;
    // A name the collection numbered because the plain one was taken still fits the title.
    static const QRegularExpression numbered(QStringLiteral("^(.*) \\(\\d+\\)\\.trk$"));
    // With the title "Trip", the name "Trip (2).trk" is kept. Without this test, each save would
    // ask the collection for another name and rename the file.
    const QRegularExpressionMatch match = numbered.match(fFilename);
    if (match.hasMatch() && match.captured(1) == base)
        return fFilename;
    // Needs a parent; SaveToFile has tested for one before it comes here.
    return fParent->RequestFilename(fTitle);
}

bool TTrack::SaveToFile(const QString& aFilename, bool aBackup) {
    if (!fParent)
        return false;
    const QString oldFull = GetFullFilename();
    QString newName;
    QString target;
    if (!aFilename.isEmpty()) {
        // A given name is used for this save alone: newName stays empty, so the track keeps its
        // own file name and its old file is not removed.
        target = QFileInfo(aFilename).isAbsolute() ? aFilename : QDir(fParent->RootDir()).filePath(aFilename);
    } else {
        newName = FilenameForTitle();
        target = QDir(fParent->RootDir()).filePath(newName);
    }
    if (!WriteTrackFile(target, oldFull, aBackup))
        return false;
    if (!newName.isEmpty() && newName != fFilename) {
        // Renamed after a new title: the file under the old name goes only now that the new
        // one is complete.
        if (!fFilename.isEmpty() && QFileInfo::exists(oldFull) && oldFull != target)
            QFile::remove(oldFull);
        fFilename = newName;
    }
    return true;
}

bool TTrack::SaveToOwnFile(bool aBackup) {
    // Only a copy read from its full file name: a listed track names its file through its
    // collection and is saved with SaveToFile.
    if (fParent || fFilename.isEmpty() || !QFileInfo(fFilename).isAbsolute())
        return false;
    return WriteTrackFile(fFilename, fFilename, aBackup);
}

// Writes the whole track to aTarget and returns false, after logging, when a step fails. aOldFull
// serves for the message when the body cannot be read; the file under that name is left to the
// caller.
bool TTrack::WriteTrackFile(const QString& aTarget, const QString& aOldFull, bool aBackup) {
    const QString folder = QFileInfo(aTarget).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        LogError(Format(QStringLiteral("TTrack.SaveToFile: folder not found '%s'"), {folder}));
        return false;
    }
    try {
        // A listed track holds only its header; its body has to be written again too.
        EnsureBody();
    } catch (const std::exception& e) {
        LogError(Format(QStringLiteral("TTrack.SaveToFile: the track '%s' could not be read, not saved"),
                        {aOldFull}) +
                 QStringLiteral(" (%1)").arg(ErrorText(e)));
        return false;
    }

    // The track file stays in place, old or new, at every moment: the new content goes to a
    // temporary file, the backup is the current file under a second name, and only then
    // does the temporary file take the track's name.
    QString backup;
    // The first save under a name has no earlier file to keep, so backup stays empty and no backup
    // is made.
    if (aBackup && QFileInfo::exists(aTarget)) {
        const QFileInfo info(aTarget);
        backup = QDir(info.absolutePath()).filePath(info.completeBaseName() + QStringLiteral(".bkp"));
        // A folder with the backup's name cannot be replaced by a file, so saving stops before
        // anything is written.
        if (QFileInfo::exists(backup) && !QFileInfo(backup).isFile()) {
            LogError(
                Format(QStringLiteral("TTrack.SaveToFile: unable to remove the old backup '%s', not saved"),
                       {backup}));
            return false;
        }
    }
    RemoveStaleTemporaries(aTarget);
    if (!backup.isEmpty())
        RemoveStaleTemporaries(backup);
    TAtomicFile file(aTarget);
    file.SetBackupName(backup);
    if (!file.open(QIODevice::WriteOnly)) {
        LogError(Format(QStringLiteral("TTrack.SaveToFile: unable to write '%s' (%s)"),
                        {aTarget, file.ErrorText()}));
        return false;
    }
    // SaveToStream lowers fIsNew as soon as the content is written, which is before Commit gives
    // the file its name. The old value is kept to undo that when a later step fails.
    const bool wasNew = fIsNew;
    try {
        SaveToStream(&file);
    } catch (const std::exception& e) {
        file.Cancel();
        fIsNew = wasNew;
        // Raised again, so that ClearBody still sees unsaved data and does not drop it.
        fHasChanged = true;
        LogError(
            Format(QStringLiteral("TTrack.SaveToFile: unable to write '%s' (%s)"), {aTarget, ErrorText(e)}));
        return false;
    }
    // Until this succeeds the target keeps its old content. SaveToStream has by then marked the
    // track as saved, so a failure has to put both flags back.
    if (!file.Commit()) {
        fIsNew = wasNew;
        fHasChanged = true;
        LogError(Format(QStringLiteral("TTrack.SaveToFile: unable to write '%s' (%s)"),
                        {aTarget, file.ErrorText()}));
        return false;
    }
    fHasChanged = false;
    return true;
}

// Unsaved changes are written first, with a backup. A changed track without a parent keeps its
// body, because SaveToFile refuses it. The title, distances and counts from the header stay
// available after the body is gone.
void TTrack::ClearBody() {
    if (GetHasChanged() && !SaveToFile(QString(), true))
        return; // what could not be saved stays in memory
    fMapImage = QImage();
    fMapImageBytes.clear();
    if (fWaypoints->Count() > 0)
        fWaypoints->Clear();
    // Lowered after emptying, here and for the lists below, so that dropping the body from memory
    // is not reported as an edit by GetHasChanged.
    fWaypoints->SetHasChanged(false);
    if (fRoutePoints->Count() > 0)
        fRoutePoints->Clear();
    fRoutePoints->SetHasChanged(false);
    fTrackPoints->ClearPoints();
    fTrackPoints->SetHasChanged(false);
    fNotes->Clear();
    fNotes->SetHasChanged(false);
    fLog.clear();
    fBodyLoaded = false;
}

void TTrack::SaveToTrash() {
    if (fHasChanged)
        SaveToFile(QString(), true); // a failure is logged; the file on disk goes to the trash as it is
    // Asked after the save, which may have given the file a new name to fit its title.
    const QString full = GetFullFilename();
    const QString trash = full + QStringLiteral("~");
    // QFile::rename does not overwrite an existing file, so an earlier trashed file of the same
    // name has to go first.
    if (QFileInfo::exists(trash))
        QFile::remove(trash);
    QFile file(full);
    if (!file.rename(trash))
        LogError(
            Format(QStringLiteral("Unable to rename file %s to %s (%s)"), {full, trash, file.errorString()}));
}

QString TTrack::RestoreFromTrash(const QString& aTrashedFilename) {
    if (!QFileInfo(aTrashedFilename).isFile() || !aTrashedFilename.endsWith(QStringLiteral(".trk~")))
        return QString();
    // Taking off the "~" turns "Trip.trk~" into "Trip.trk"; GetUniqueFilename then supplies the
    // name to use, as a newer track may have taken the old one. The caller gets the resulting
    // path, or an empty text on failure.
    const QString target = GetUniqueFilename(aTrashedFilename.left(aTrashedFilename.size() - 1));
    QFile file(aTrashedFilename);
    if (!file.rename(target)) {
        LogError(Format(QStringLiteral("Unable to rename file %s to %s (%s)"),
                        {aTrashedFilename, target, file.errorString()}));
        return QString();
    }
    return target;
}

// ---- variants --------------------------------------------------------------------------

TTrackMoB::TTrackMoB() {
    fTrackType = TTrackType::tsTrackMoB;
}

void TTrackMoB::Start() {
    // Set before the general start, which calls the handler for the first route point, so that the
    // handler already finds tsMoB among the states.
    fTrackingStates.Include(TTrackingState::tsMoB);
    TTrack::Start();
}

void TTrackMoB::SetMoBShape(TTrackShapeLine* aValue) {
    fMoBShape = aValue;
    if (fMoBShape)
        fMoBShape->SetItem(this);
}

// Draws a line from the ship's latest position to the first route point, with markers at that
// point. Without a cursor the line stays empty, and without a route it holds one position and gets
// no markers.
void TTrackMoB::UpdateMoBShape() {
    if (!fMoBShape)
        return;
    fMoBShape->BeginUpdate();
    fMoBShape->Clear();
    if (const TTrackpoint* ship = fTrackPoints->Cursor()) {
        fMoBShape->Add(ship->Latitude(), ship->Longitude(), cNoAltitude);
        if (fRoutePoints->Count() > 0) {
            const TWaypoint* mob = fRoutePoints->First();
            fMoBShape->Add(mob->Latitude(), mob->Longitude(), cNoAltitude);
        }
    }
    if (fMoBShape->Count() == 2) {
        const double lat1 = fMoBShape->PointLat(0), lng1 = fMoBShape->PointLng(0);
        const double lat2 = fMoBShape->PointLat(1), lng2 = fMoBShape->PointLng(1);
        // The sign is turned around for the marker: a bearing of 90, due east, becomes an angle of
        // -90. Rounding keeps it to whole degrees.
        const double angle = -std::round(GreatCircleBearing(lat1, lng1, lat2, lng2));
        fMoBShape->AddTriangleMarker(lat2, lng2, 14, 14, 0, 0, angle);
        fMoBShape->AddFadingEllipseMarker(lat2, lng2, 4, 100, 90);
    }
    fMoBShape->EndUpdate();
}

TTrackRecording::TTrackRecording() {
    // The type is written to the file by WriteLayout. The base constructor has already run, so
    // this replaces whatever type it left.
    fTrackType = TTrackType::tsTrackRecording;
}
