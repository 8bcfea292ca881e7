// The track repair's worker over real track files in a temporary tracks folder: a glitched
// track repaired and saved with a backup while sound ones stay byte for byte, tracks in use
// (recording, playback, a track page, unsaved changes) skipped, a damaged file logged without
// ending the walk, and the listed tracks brought up to date afterwards on the main thread:
// a header re-read, a loaded (previewed) body repaired in its own points.
#include "uCleanTracksThread.h"

#include "CleanTracksTestSupport.h"
#include "TestSupport.h"

#include "uLogging.h"
#include "uTrack.h"
#include "uTracks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

struct CleanTracks : ::testing::Test {
    void SetUp() override {
        QDir().mkpath(Logs.File("logs"));
        ASSERT_TRUE(TryLogStart(Logs.File("logs/Log.txt")));
    }
    void TearDown() override { LogStop(); }
    QString LogText() const { return QString::fromUtf8(ReadFile(Logs.File("logs/Log.txt"))); }

    // Runs a walk over aTracks to its end, with the events as the dialog receives them.
    void Run(TCleanTracksThread& aThread) {
        aThread.SetOnThreadProgress([this](TObject*, int aValue, int aMax, const QString& aFilename) {
            Progress << QStringLiteral("%1/%2 %3").arg(aValue).arg(aMax).arg(aFilename);
        });
        aThread.SetOnThreadFinished([this](TObject*) { FinishedCount++; });
        aThread.Start();
        ASSERT_TRUE(WaitFor([this] { return FinishedCount > 0; }));
        aThread.WaitFor();
    }
    std::unique_ptr<TTracks> Listed() {
        auto tracks = std::make_unique<TTracks>(nullptr);
        tracks->SetRootDir(Folder.Path());
        return tracks;
    }

    TTempDir Folder, Logs;
    QStringList Progress;
    int FinishedCount = 0;
};

} // namespace

TEST_F(CleanTracks, RepairsTheGlitchedTrackWithABackupAndLeavesTheSoundOnesByteForByte) {
    const QString sound1 = SaveTrack(Folder.Path(), "Alpha", {10, 10, 11, 11});
    const QString glitched = SaveTrack(Folder.Path(), "Beta", {10, 12, 12, 10, 10});
    const QString sound2 = SaveTrack(Folder.Path(), "Gamma", {23, 0, 0, 1}); // midnight is no glitch
    const QByteArray before1 = Folder.Read(sound1), before2 = Folder.Read(sound2),
                     beforeGlitched = Folder.Read(glitched);
    auto tracks = Listed();
    ASSERT_EQ(tracks->Tracks().Count(), 3);

    TCleanTracksThread thread(tracks.get());
    Run(thread);

    EXPECT_EQ(thread.CleanedFiles(), QStringList{glitched});
    EXPECT_EQ(FileHours(Folder.File(glitched)), (std::vector<int>{10, 10, 10, 10, 10}));
    // The backup is the old file as it was.
    const QString backup = QFileInfo(glitched).completeBaseName() + ".bkp";
    EXPECT_TRUE(BytesEqual(beforeGlitched, Folder.Read(backup)));
    EXPECT_TRUE(BytesEqual(before1, Folder.Read(sound1)));
    EXPECT_TRUE(BytesEqual(before2, Folder.Read(sound2)));
    EXPECT_FALSE(QFileInfo::exists(Folder.File(QFileInfo(sound1).completeBaseName() + ".bkp")));
    // Progress for every track in collection order (sorted by title), then the end once.
    ASSERT_EQ(Progress.size(), 3);
    EXPECT_EQ(Progress[0], "1/3 " + sound1);
    EXPECT_EQ(Progress[1], "2/3 " + glitched);
    EXPECT_EQ(Progress[2], "3/3 " + sound2);
    EXPECT_EQ(FinishedCount, 1);
    // The repair changed the times of the two middle points, and nothing in the listed track.
    const std::vector<TCleanedTrack> cleaned = thread.CleanedTracks();
    ASSERT_EQ(cleaned.size(), 1u);
    ASSERT_EQ(cleaned[0].Changes.size(), 2u);
    EXPECT_EQ(cleaned[0].Changes[0].Index, 1);
    EXPECT_EQ(cleaned[0].Changes[1].Index, 2);
    EXPECT_FALSE(tracks->Tracks().TrackByFilename(glitched)->BodyLoaded());

    LogStop();
    const QString log = LogText();
    EXPECT_TRUE(log.contains("TDlgCleanTracks - Start"));
    EXPECT_TRUE(log.contains(glitched + ": Applied 2 corrections"));
    EXPECT_TRUE(log.contains(sound1 + ": Clean"));
    EXPECT_TRUE(log.contains(sound2 + ": Clean"));
    EXPECT_TRUE(log.contains("TDlgCleanTracks - End"));
}

TEST_F(CleanTracks, SkipsEveryTrackInUseAndLeavesItAsItWas) {
    struct TCase {
        const char* Name;
        std::function<void(TTracks&, TTrack&)> Use;
    };
    TObject page;
    const TCase cases[] = {
        {"recording", [](TTracks&, TTrack& t) { t.Start(); }},
        {"paused",
         [](TTracks&, TTrack& t) {
             t.Start();
             t.Pause();
         }},
        {"active", [](TTracks& c, TTrack& t) { c.MarkTrackActive(&t); }},
        {"playback", [](TTracks& c, TTrack& t) { c.MarkTrackPlaybackActive(&t); }},
        {"track page", [&page](TTracks&, TTrack& t) { t.SetTagObject(&page); }},
        {"unsaved changes", [](TTracks&, TTrack& t) { t.SetDescription("nog niet bewaard"); }},
    };
    const QString file = SaveTrack(Folder.Path(), "Delta", {8, 10, 10, 8});
    const QByteArray bytes = Folder.Read(file);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto tracks = Listed();
        TTrack* track = tracks->Tracks().TrackByFilename(file);
        ASSERT_NE(track, nullptr);
        c.Use(*tracks, *track);
        EXPECT_TRUE(TCleanTracksThread::IsTrackInUse(*tracks, *track));
        const bool loaded = track->BodyLoaded();
        TCleanTracksThread thread(tracks.get());
        FinishedCount = 0;
        Run(thread);
        EXPECT_TRUE(thread.CleanedFiles().isEmpty());
        EXPECT_TRUE(BytesEqual(bytes, Folder.Read(file)));
        EXPECT_EQ(track->BodyLoaded(), loaded);
        track->Stop();
        track->SetTagObject(nullptr);
    }
    LogStop();
    EXPECT_EQ(LogText().count(file + ": File in use, unable to clean"), static_cast<int>(std::size(cases)));
}

TEST_F(CleanTracks, AReadErrorIsLoggedAndTheWalkGoesOn) {
    const QString good = SaveTrack(Folder.Path(), "Echo", {10, 12, 10});
    auto tracks = Listed();
    std::vector<TCleanTrackEntry> entries = TCleanTracksThread::TakeEntries(*tracks);
    Folder.Write("Damaged.trk", QByteArray("not a track file at all"));
    entries.insert(entries.begin(), {"Damaged.trk", Folder.File("Damaged.trk"), false});
    entries.insert(entries.begin(), {"Missing.trk", Folder.File("Missing.trk"), false});
    TCleanTracksThread thread(std::move(entries));
    Run(thread);
    EXPECT_EQ(thread.CleanedFiles(), QStringList{good});
    EXPECT_EQ(Folder.Read("Damaged.trk"), QByteArray("not a track file at all"));
    LogStop();
    const QString log = LogText();
    EXPECT_TRUE(log.contains("Damaged.trk: Error cleaning track"));
    EXPECT_TRUE(log.contains("Missing.trk: Error cleaning track"));
    EXPECT_TRUE(log.contains(good + ": Applied 1 corrections"));
}

TEST_F(CleanTracks, AFailedSaveLeavesTheOldFileAndIsNotReportedCleaned) {
    const QString file = SaveTrack(Folder.Path(), "Foxtrot", {10, 12, 10});
    const QByteArray bytes = Folder.Read(file);
    auto tracks = Listed();
    // A folder in the place of the backup: the old file cannot be kept, so nothing is written.
    const QString backup = QFileInfo(file).completeBaseName() + ".bkp";
    ASSERT_TRUE(QDir().mkpath(Folder.File(backup)));
    TCleanTracksThread thread(tracks.get());
    Run(thread);
    EXPECT_TRUE(thread.CleanedFiles().isEmpty());
    EXPECT_TRUE(BytesEqual(bytes, Folder.Read(file)));
    LogStop();
    EXPECT_TRUE(LogText().contains(file + ": Error cleaning track"));
}

TEST_F(CleanTracks, WithoutCollectionOrTracksTheWalkEndsAtOnce) {
    {
        TCleanTracksThread thread(static_cast<const TTracks*>(nullptr));
        Run(thread);
        EXPECT_TRUE(Progress.isEmpty());
        EXPECT_TRUE(thread.CleanedFiles().isEmpty());
    }
    {
        auto tracks = Listed();
        TCleanTracksThread thread(tracks.get());
        FinishedCount = 0;
        Run(thread);
        EXPECT_TRUE(Progress.isEmpty());
        EXPECT_EQ(FinishedCount, 1);
    }
    LogStop();
    const QString log = LogText();
    EXPECT_EQ(log.count("TDlgCleanTracks - No tracks assigned"), 1);
    EXPECT_EQ(log.count("TDlgCleanTracks - Start"), 1);
    EXPECT_EQ(log.count("TDlgCleanTracks - End"), 2);
}

TEST_F(CleanTracks, TheListedTracksFollowTheirRepairedFilesOnTheMainThread) {
    const QString header = SaveTrack(Folder.Path(), "Golf", {10, 12, 10});
    const QString previewed = SaveTrack(Folder.Path(), "Hotel", {6, 7, 9, 9, 7});
    auto tracks = Listed();
    TTrack* headerOnly = tracks->Tracks().TrackByFilename(header);
    TTrack* loaded = tracks->Tracks().TrackByFilename(previewed);
    const TDateTime modifiedBefore = headerOnly->DateModified();
    // A preview holds the body and its points while the repair runs.
    loaded->LoadFromFile(true);
    ASSERT_TRUE(loaded->BodyLoaded());
    const TTrackpoint* heldPoint = (*loaded->TrackPoints())[2];

    TCleanTracksThread thread(tracks.get());
    Run(thread);
    ASSERT_EQ(thread.CleanedFiles(), (QStringList{header, previewed}));
    // The worker changed nothing of the listed tracks.
    EXPECT_EQ(HoursOf(*loaded), (std::vector<int>{6, 7, 9, 9, 7}));
    EXPECT_EQ(headerOnly->DateModified(), modifiedBefore);

    ApplyCleanedTracks(*tracks, thread.CleanedTracks());
    EXPECT_FALSE(headerOnly->BodyLoaded());
    EXPECT_GT(headerOnly->DateModified(), modifiedBefore);
    // The same point objects, with the times the file now holds, and nothing left to save.
    EXPECT_EQ((*loaded->TrackPoints())[2], heldPoint);
    EXPECT_EQ(HoursOf(*loaded), (std::vector<int>{6, 7, 7, 7, 7}));
    EXPECT_EQ(FileHours(Folder.File(previewed)), HoursOf(*loaded));
    EXPECT_FALSE(loaded->HasChanged());
}

TEST_F(CleanTracks, ALoadedBodyThatDiffersFromTheRepairedFileIsLeftAlone) {
    const QString file = SaveTrack(Folder.Path(), "India", {10, 12, 10});
    auto tracks = Listed();
    TCleanTracksThread thread(tracks.get());
    Run(thread);
    ASSERT_EQ(thread.CleanedFiles(), QStringList{file});
    std::vector<TCleanedTrack> cleaned = thread.CleanedTracks();
    // The body loaded after the walk is the repaired one: a second repair must not apply.
    TTrack* track = tracks->Tracks().TrackByFilename(file);
    track->LoadFromFile(true);
    cleaned[0].Changes[0].Before += 0.5;
    ApplyCleanedTracks(*tracks, cleaned);
    EXPECT_EQ(HoursOf(*track), (std::vector<int>{10, 10, 10}));
    LogStop();
    EXPECT_TRUE(LogText().contains(file + ": cleaned, but the loaded points differ from the file"));
}
