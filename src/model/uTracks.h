#pragma once

// The user's tracks: every ".trk" file of the tracks folder held as a track with its header,
// the factories for new tracks, the tracks that currently receive fixes or are played back,
// and the ini section "tracks" with the folder and the chosen sort order.

#include "uSettingsObject.h"
#include "uSortOrders.h"
#include "uTrack.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TRoute;

// The tracks of the folder, owned, sorted by title (without regard to case) when the folder
// is listed; tracks added later are appended at the end.
class TTracksList {
public:
    int Count() const { return static_cast<int>(fItems.size()); }
    TTrack* Items(int aIndex) const { return fItems.at(static_cast<std::size_t>(aIndex)).get(); }
    TTrack* operator[](int aIndex) const { return Items(aIndex); }
    int IndexOf(const TTrack* aTrack) const;
    TTrack* Add(std::unique_ptr<TTrack> aTrack);
    // Removes and frees; the former index, or -1.
    int Remove(TTrack* aTrack);
    // Removes without freeing: the track, or null when it is not in the list.
    std::unique_ptr<TTrack> Take(TTrack* aTrack);
    void Clear() { fItems.clear(); }
    void Sort();
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }

    // Exact, case-sensitive comparison of the bare file names.
    TTrack* TrackByFilename(const QString& aFilename) const;
    bool HasTrackByFilename(const QString& aFilename) const { return TrackByFilename(aFilename) != nullptr; }

private:
    std::vector<std::unique_ptr<TTrack>> fItems;
};

class TTracks : public TSettingsObject {
public:
    explicit TTracks(TIniFile* aIniFile);
    ~TTracks() override;

    TTrack* Add(TRoute* aRoute = nullptr);
    TTrackMoB* AddMoB();
    TTrackRecording* AddRecording(TDateTime aDateTime);
    TTrack* AddRestoredTrack(const QString& aTrashedFilename);
    std::int64_t Remove(TTrack* aTrack);

    void MarkTrackActive(TTrack* aTrack);
    void MarkTrackInactive(TTrack* aTrack);
    void MarkTrackPlaybackActive(TTrack* aTrack);
    void MarkTrackPlaybackInactive(TTrack* aTrack);
    bool IsTrackActive(const TTrack* aTrack) const;
    bool GetHasActiveTracks() const { return !fActiveTracks.empty() || !fPlaybackTracks.empty(); }
    bool HasActiveTracks() const { return GetHasActiveTracks(); }

    // The bare, free file name for a track titled aName: characters that are not allowed in
    // file names become "_", ".trk" is appended and a number added when the name is taken.
    QString RequestFilename(const QString& aName) const;
    // aName with every character that is not allowed in a file name replaced by "_".
    static QString SanitizeFilename(const QString& aName);

    void ValidateTracks();
    // Lists the folder again. A track that is running (a man overboard or a recording, still
    // tracking) is not freed: it stays in the list with the same object, is saved in the
    // folder now set (under a free name when its own is taken there) and goes on there.
    void RefreshTracks();

    const QString& RootDir() const { return fRootDir; }
    void SetRootDir(const QString& aValue);
    TSortOrder SortOrder() const { return fSortOrder; }
    void SetSortOrder(TSortOrder aValue);
    TTracksList& Tracks() { return fTracks; }
    const TTracksList& Tracks() const { return fTracks; }
    const std::vector<TTrack*>& ActiveTracks() const { return fActiveTracks; }
    const std::vector<TTrack*>& PlaybackTracks() const { return fPlaybackTracks; }

protected:
    void _LoadProperties() override;
    void _SaveProperties() override;
    void _FactoryReset() override;

private:
    // Makes aTrack part of the collection, names its notes and saves it with backup.
    void Adopt(TTrack* aTrack);
    QStringList TrackFiles() const;
    // Takes the running tracks out of the list, and puts them back after a new listing.
    struct TRunningTrack {
        std::unique_ptr<TTrack> Track;
        QString FormerFile; // its file in the folder listed before
    };
    std::vector<TRunningTrack> TakeRunningTracks();
    void KeepRunningTracks(std::vector<TRunningTrack> aRunning);

    TTracksList fTracks;
    QString fRootDir;
    QString fListedDir; // the folder the list was last made from
    TSortOrder fSortOrder = TSortOrder::soNewestFirst;
    std::vector<TTrack*> fActiveTracks;   // not owned
    std::vector<TTrack*> fPlaybackTracks; // not owned
};
