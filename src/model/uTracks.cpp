/*
 * Keeps a list of track objects in step with the ".trk" files of one folder. A folder change first
 * tries every file and renames those that cannot be loaded, then builds the list anew from the
 * rest, carrying tracks that are still tracking over as the same objects. New tracks are appended
 * to the list and saved at once. The list owns the tracks, while the active and playback lists
 * hold bare pointers to them, so a track must be marked inactive in both before it may be removed
 * or the folder listed again.
 */
#include "uTracks.h"

#include "uAtomicFile.h"
#include "uDirectories.h"
#include "uFileUtils.h"
#include "uFormat.h"
#include "uIniFile.h"
#include "uLogging.h"
#include "uRoute.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString cSection = QStringLiteral("tracks");
// Without the dot, as QFileInfo::suffix() returns it.
const QString cTrackExt = QStringLiteral("trk");

// Case-insensitive comparison without the locale, as the runtime's text comparison does.
int CompareTitles(const QString& a, const QString& b) {
    // Titles that differ only in case, such as "Harbour" and "harbour", compare as 0, so Sort
    // leaves them in the order it found them.
    return QString::compare(a, b, Qt::CaseInsensitive);
}

QString ErrorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

} // namespace

// ---- TTracksList -----------------------------------------------------------------------

int TTracksList::IndexOf(const TTrack* aTrack) const {
    // Compares addresses, not contents, so a second track loaded from the same file is not found.
    for (std::size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].get() == aTrack)
            return static_cast<int>(i);
    return -1;
}

TTrack* TTracksList::Add(std::unique_ptr<TTrack> aTrack) {
    // The vector may move its unique_ptrs when it grows, but the tracks themselves stay where they
    // are, so the returned pointer holds until the track is removed.
    fItems.push_back(std::move(aTrack));
    return fItems.back().get();
}

int TTracksList::Remove(TTrack* aTrack) {
    const int index = IndexOf(aTrack);
    if (index >= 0)
        fItems.erase(fItems.begin() + index);
    return index;
}

std::unique_ptr<TTrack> TTracksList::Take(TTrack* aTrack) {
    const int index = IndexOf(aTrack);
    if (index < 0)
        return nullptr;
    // The ownership is moved out first, so the erase below destroys only an empty pointer and not
    // the track.
    std::unique_ptr<TTrack> track = std::move(fItems[static_cast<std::size_t>(index)]);
    fItems.erase(fItems.begin() + index);
    return track;
}

void TTracksList::Sort() {
    // Sorts by title whatever SortOrder() says; the chosen order is merely stored by this class
    // and does not reach the list.
    std::stable_sort(fItems.begin(), fItems.end(),
                     [](const auto& a, const auto& b) { return CompareTitles(a->Title(), b->Title()) < 0; });
}

TTrack* TTracksList::TrackByFilename(const QString& aFilename) const {
    for (const auto& track : fItems)
        if (track->Filename() == aFilename)
            return track.get();
    return nullptr;
}

// ---- TTracks ---------------------------------------------------------------------------

TTracks::TTracks(TIniFile* aIniFile) : TSettingsObject(aIniFile) {
    // Only the folder name is set here. The files are listed when _LoadProperties or SetRootDir
    // runs.
    fRootDir = fIniFile ? ReadString(cSection, QStringLiteral("RootDir"), gTracksDir) : gTracksDir;
}

TTracks::~TTracks() {
    // The bare pointers go before the tracks they point to, so neither list holds a freed track
    // while fTracks is being emptied.
    fPlaybackTracks.clear();
    fActiveTracks.clear();
    fTracks.Clear();
}

void TTracks::Adopt(TTrack* aTrack) {
    // The notes get their name before the save, so that the saved track has it. Callers finish
    // their own settings before they call this for the same reason.
    aTrack->SetParent(this);
    aTrack->Notes()->SetName(aTrack->Title());
    aTrack->SaveToFile(QString(), true);
}

TTrack* TTracks::Add(TRoute* aRoute) {
    TTrack* track = fTracks.Add(std::make_unique<TTrack>());
    track->SetParent(this);
    track->SetStartDateTime(NowUTC());
    // With a route, its waypoints and route points are taken over, and the legs are determined
    // before the distance is read. The body is marked as loaded because its content came from the
    // route and not from a file. Without a route the track is saved with just its parent and start
    // time set.
    if (aRoute) {
        track->Waypoints()->CopyFrom(aRoute->Waypoints());
        track->RoutePoints()->CopyFrom(aRoute->RoutePoints());
        track->RoutePoints()->DetermineLegs();
        track->SetRouteDistance(track->RoutePoints()->Distance());
        track->Notes()->SetName(track->Title());
        track->SetBodyLoaded(true);
    }
    track->SaveToFile(QString(), true);
    return track;
}

TTrackMoB* TTracks::AddMoB() {
    auto owned = std::make_unique<TTrackMoB>();
    // The typed pointer is fetched before the ownership moves into the list, as the list's Add
    // returns a plain TTrack.
    TTrackMoB* track = owned.get();
    fTracks.Add(std::move(owned));
    track->SetParent(this);
    track->SetRecordingEnabled(false);
    track->SetRecordingInterval(0);
    Adopt(track);
    return track;
}

TTrackRecording* TTracks::AddRecording(TDateTime aDateTime) {
    auto owned = std::make_unique<TTrackRecording>();
    TTrackRecording* track = owned.get();
    fTracks.Add(std::move(owned));
    track->SetParent(this);
    track->SetStartDateTime(aDateTime);
    Adopt(track);
    return track;
}

TTrack* TTracks::AddRestoredTrack(const QString& aTrashedFilename) {
    const QFileInfo info(aTrashedFilename);
    // Only the name counts, not the directory: "bin/Kiel.2.trk" has the complete base name
    // "Kiel.2" and becomes "Kiel.2.trk". A name already listed gives null, so one file never gets
    // two track objects here.
    const QString bare = info.completeBaseName() + QStringLiteral(".trk");
    if (fTracks.HasTrackByFilename(bare))
        return nullptr;
    auto track = std::make_unique<TTrack>();
    track->SetParent(this);
    track->SetFilename(bare);
    try {
        track->LoadFromFile(false);
    } catch (const std::exception&) {
        // The track is not in the list yet, so its unique_ptr frees it on this return.
        return nullptr;
    }
    return fTracks.Add(std::move(track));
}

// Returns the former index in the list, or -1 for null, for an active track and for one that is
// not listed. An active track is refused because fActiveTracks or fPlaybackTracks would keep a
// pointer to freed memory.
std::int64_t TTracks::Remove(TTrack* aTrack) {
    if (!aTrack)
        return -1;
    if (IsTrackActive(aTrack)) {
        LogWarning(
            Format(QStringLiteral("TTracks.Remove: skipped, track '%s' is active"), {aTrack->Title()}));
        return -1;
    }
    // The path has to be fetched while the track still exists, as the removal from the list frees
    // it. A file that cannot be deleted is logged and the track leaves the list all the same.
    const QString full = aTrack->GetFullFilename();
    if (QFileInfo(full).isFile() && !QFile::remove(full))
        LogError(Format(QStringLiteral("TTracks.Remove: unable to delete '%s'"), {full}));
    return fTracks.Remove(aTrack);
}

void TTracks::MarkTrackActive(TTrack* aTrack) {
    // This is a set, not a counter: however often a track is marked, a single MarkTrackInactive
    // ends it.
    if (aTrack && std::find(fActiveTracks.begin(), fActiveTracks.end(), aTrack) == fActiveTracks.end())
        fActiveTracks.push_back(aTrack);
}

void TTracks::MarkTrackInactive(TTrack* aTrack) {
    std::erase(fActiveTracks, aTrack);
}

void TTracks::MarkTrackPlaybackActive(TTrack* aTrack) {
    if (aTrack && std::find(fPlaybackTracks.begin(), fPlaybackTracks.end(), aTrack) == fPlaybackTracks.end())
        fPlaybackTracks.push_back(aTrack);
}

void TTracks::MarkTrackPlaybackInactive(TTrack* aTrack) {
    std::erase(fPlaybackTracks, aTrack);
}

bool TTracks::IsTrackActive(const TTrack* aTrack) const {
    if (!aTrack)
        return false;
    // Being in either list is enough. Only addresses are compared, so aTrack is not dereferenced.
    return std::find(fActiveTracks.begin(), fActiveTracks.end(), aTrack) != fActiveTracks.end() ||
           std::find(fPlaybackTracks.begin(), fPlaybackTracks.end(), aTrack) != fPlaybackTracks.end();
}

QString TTracks::SanitizeFilename(const QString& aName) {
    // The characters Windows refuses in file names, so that track folders stay portable.
    static const QString invalid = QStringLiteral("\"*/:<>?\\|");
    QString result = aName;
    // Each refused character is replaced one for one, so "Kiel: A/B" becomes "Kiel_ A_B" and the
    // length stays. Different names can end up equal, as "a:b" and "a?b" do, which is why
    // RequestFilename also asks for a unique name.
    for (QChar& c : result)
        if (c.unicode() < 32 || invalid.contains(c))
            c = QLatin1Char('_');
    return result;
}

QString TTracks::RequestFilename(const QString& aName) const {
    const QString name = SanitizeFilename(aName) + QStringLiteral(".trk");
    return QFileInfo(GetUniqueFilename(fRootDir, QString(), name)).fileName();
}

QStringList TTracks::TrackFiles() const {
    // Exact extension, without regard to case: "x.trk~" and "x.trk-error" are no track files.
    QStringList result;
    const QDir dir(fRootDir);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        if (info.suffix().compare(cTrackExt, Qt::CaseInsensitive) == 0)
            result.append(info.fileName());
    return result;
}

// Must run before RefreshTracks: a file renamed here no longer has the track extension, so the
// listing that follows passes it over.
void TTracks::ValidateTracks() {
    try {
        if (!QFileInfo(fRootDir).isDir()) {
            LogError(Format(QStringLiteral("TTracks.ValidateTracks: path not found: '%s'"), {fRootDir}));
            return;
        }
        // Saves that died left their temporary files; the folder is read before any save.
        RemoveStaleTemporariesIn(fRootDir, {QStringLiteral(".trk"), QStringLiteral(".bkp")});
        for (const QString& name : TrackFiles()) {
            // A throw-away track for each file; the list is not touched. The inner catch keeps one
            // bad file from ending the check of the others.
            TTrack track;
            track.SetParent(this);
            track.SetFilename(name);
            try {
                track.LoadFromFile(true);
            } catch (const std::exception& e) {
                const QString full = QDir(fRootDir).filePath(name);
                LogError(Format(QStringLiteral("TTracks.ValidateTracks: invalid track file '%s'"), {full}) +
                         QStringLiteral(" (%1)").arg(ErrorText(e)));
                const QFileInfo info(full);
                const QString errorName =
                    QDir(info.absolutePath())
                        .filePath(info.completeBaseName() + QStringLiteral(".trk-error"));
                QFile file(full);
                // QFile::rename does not overwrite, so an older ".trk-error" file of the same name
                // stays and the failure is logged. For "a.b.trk" the new name is "a.b.trk-error".
                if (!file.rename(errorName))
                    LogError(Format(QStringLiteral("Unable to rename file %s to %s (%s)"),
                                    {full, errorName, file.errorString()}));
            }
        }
    } catch (const std::exception&) {
        LogError(QStringLiteral("TTracks.ValidateTracks: error validating tracks"));
    }
}

void TTracks::RefreshTracks() {
    // The list is about to be freed, and the active and playback lists point into it, so nothing
    // is done while either has an entry.
    if (GetHasActiveTracks()) {
        LogWarning(Format(QStringLiteral("TTracks.RefreshTracks: skipped, %d track(s) active"),
                          {static_cast<int>(fActiveTracks.size())}));
        return;
    }
    if (!QFileInfo(fRootDir).isDir()) {
        LogError(Format(QStringLiteral("TTracks.RefreshTracks: path not found: '%s'"), {fRootDir}));
        return;
    }
    // Declared outside the try block so that the handler can still put the running tracks back
    // when the listing fails.
    std::vector<TRunningTrack> running;
    try {
        // The names are read before the list is touched, and before KeepRunningTracks saves
        // anything, so files written by that step are not listed as further tracks.
        const QStringList files = TrackFiles();
        running = TakeRunningTracks();
        fTracks.Clear();
        for (const QString& name : files) {
            auto track = std::make_unique<TTrack>();
            track->SetParent(this);
            track->SetFilename(name);
            try {
                track->LoadFromFile(false);
            } catch (const std::exception&) {
                continue; // logged by the loader
            }
            track->SetHasChanged(false);
            fTracks.Add(std::move(track));
        }
        // Changed only now because TakeRunningTracks needs the folder of the former listing. The
        // sort comes last so that the running tracks are placed by title too.
        fListedDir = fRootDir;
        KeepRunningTracks(std::move(running));
        fTracks.Sort();
    } catch (const std::exception&) {
        LogError(QStringLiteral("TTracks.RefreshTracks: error refreshing tracks"));
        KeepRunningTracks(std::move(running));
    }
}

std::vector<TTracks::TRunningTrack> TTracks::TakeRunningTracks() {
    // Collected first and taken in a second loop, as Take erases from the vector that the first
    // loop walks through.
    std::vector<TTrack*> running;
    for (const auto& track : fTracks)
        if (track->TrackingStates().Contains(TTrackingState::tsTracking))
            running.push_back(track.get());
    std::vector<TRunningTrack> taken;
    for (TTrack* track : running) {
        // Built from fListedDir, not fRootDir, because SetRootDir has already set the new folder
        // by the time this runs. The path stays empty when there was no listing before or the
        // track has no file name.
        const QString former =
            fListedDir.isEmpty() || track->Filename().isEmpty()
                ? QString()
                : QFileInfo(QDir(fListedDir).filePath(track->Filename())).absoluteFilePath();
        taken.push_back({fTracks.Take(track), former});
    }
    return taken;
}

void TTracks::KeepRunningTracks(std::vector<TRunningTrack> aRunning) {
    for (TRunningTrack& running : aRunning) {
        if (!running.Track)
            continue;
        TTrack* track = fTracks.Add(std::move(running.Track));
        const bool sameFile = !running.FormerFile.isEmpty() &&
                              QFileInfo(track->FullFilename()).absoluteFilePath() == running.FormerFile;
        if (sameFile) {
            // The same folder listed again: its file was read as a track of its own; the
            // running one is the track.
            while (TTrack* copy = fTracks.TrackByFilename(track->Filename())) {
                if (copy == track)
                    break;
                fTracks.Remove(copy);
            }
            continue;
        }
        // Never over a track file of the folder now set.
        if (track->Filename().isEmpty() || QFileInfo::exists(track->FullFilename()))
            track->SetFilename(RequestFilename(track->Title()));
        // A failed save is only logged; the track is already back in the list and stays there.
        if (!track->SaveToFile(QString(), true))
            LogError(Format(QStringLiteral("TTracks.RefreshTracks: running track '%s' not saved in '%s'"),
                            {track->Title(), fRootDir}));
    }
}

void TTracks::SetRootDir(const QString& aValue) {
    fRootDir = aValue;
    ValidateTracks();
    RefreshTracks();
}

void TTracks::SetSortOrder(TSortOrder aValue) {
    fSortOrder = aValue;
    if (fIniFile)
        WriteInteger(cSection, QStringLiteral("SortOrder"), static_cast<int>(aValue));
}

void TTracks::_LoadProperties() {
    if (!fIniFile)
        return;
    SetRootDir(ReadString(cSection, QStringLiteral("RootDir"), gTracksDir));
    fSortOrder = TSortOrderFromOrdinal(ReadOrdinal(cSection, QStringLiteral("SortOrder"),
                                                   static_cast<int>(TSortOrder::soNewestFirst),
                                                   static_cast<int>(TSortOrder::soShortestFirst)));
    fHasChanged = false;
}

void TTracks::_SaveProperties() {
    if (!fIniFile)
        return;
    // A folder that no longer exists is not stored: the section is erased, and the next load falls
    // back to gTracksDir. The sort order has to be written after that, or the erase would take it
    // away.
    if (QFileInfo(fRootDir).isDir())
        WriteString(cSection, QStringLiteral("RootDir"), fRootDir);
    else
        EraseSection(cSection);
    WriteInteger(cSection, QStringLiteral("SortOrder"), static_cast<int>(fSortOrder));
    fHasChanged = false;
}

void TTracks::_FactoryReset() {
    Log(QStringLiteral("TTracks.FactoryReset"), TLogLevel::llInfo);
    if (!fIniFile)
        return;
    // With the section gone, the load below finds no values and takes the defaults, gTracksDir and
    // newest first, and lists that folder.
    EraseSection(cSection);
    _LoadProperties();
}
