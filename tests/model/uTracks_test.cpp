// The track collection on a real tracks folder: validation that renames damaged files,
// listing sorted by title, file names for titles, the factories, removal and the active
// and playback lists that block it, restoring from the trash, and the ini section.
#include "uTracks.h"

#include "uDirectories.h"
#include "uIniFile.h"
#include "uLogging.h"
#include "uRoute.h"

#include "SettingsTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// A track file written through a free-standing collection, so the folder under test starts
// with real files that it has not listed yet.
void WriteTrack(const QString& aFolder, const QString& aTitle) {
    TTracks writer(nullptr);
    // Setting the folder also lists the tracks of earlier calls. The clean-up at the end spares
    // listed files, so without this listing a second WriteTrack would delete the first one's file.
    writer.SetRootDir(aFolder);
    TTrack* t = writer.Add();
    t->SetTitle(aTitle);
    t->TrackPoints()->AddPoint(new TTrackpoint(52, 5));
    t->TrackPoints()->AddPoint(new TTrackpoint(52.5, 5));
    // A failed ASSERT leaves this helper, not the test that called it; the test goes on. It also
    // requires the helper to return void.
    ASSERT_TRUE(t->SaveToFile(QString(), false));
    // the untitled first save of Add leaves a file of its own
    for (const QString& name : QDir(aFolder).entryList({"*.trk"}, QDir::Files))
        if (name != TTracks::SanitizeFilename(aTitle) + ".trk" && !writer.Tracks().HasTrackByFilename(name))
            QFile::remove(QDir(aFolder).filePath(name));
}

// Keeps the order of the collection, so comparing the result checks the sorting as well as the
// contents.
QStringList Titles(const TTracks& aTracks) {
    QStringList result;
    for (const auto& t : aTracks.Tracks())
        result.append(t->Title());
    return result;
}

// Sorts by name with capitals first, so "Gamma.trk" comes before "beta.trk", unlike the titles in
// the collection.
QStringList Files(const TTempDir& aDir) {
    return QDir(aDir.Path()).entryList(QDir::Files, QDir::Name);
}

} // namespace

// Setting the folder first validates the files and then lists what is left. Damaged .trk files get
// another extension and keep their bytes, while files with other extensions are left as they are,
// even when they hold a good track.
TEST(TTracks, SettingTheFolderValidatesAndListsSortedByTitle) {
    TTempDir dir;
    WriteTrack(dir.Path(), "beta");
    WriteTrack(dir.Path(), "Alfa");
    WriteTrack(dir.Path(), "Gamma");
    const QByteArray good = ReadFixture("track_v4.trk");
    // The damaged files are put in after the last WriteTrack, since its own collection validates
    // the folder too and would already have renamed them.
    dir.Write("kapot.trk", good.left(good.size() / 2));
    dir.Write("leeg.trk", QByteArray());
    dir.Write("oud.trk~", good);
    dir.Write("eerder.trk-error", good);
    dir.Write("vorige.bkp", good);
    // Read before the collection sees the folder, to show that validating and listing a good file
    // doesn't rewrite it.
    const QByteArray alfaBefore = dir.Read("Alfa.trk");

    // The capture has to exist before the folder is set, because the messages are logged during
    // that call.
    TLogCapture log;
    TTracks tracks(nullptr);
    tracks.SetRootDir(dir.Path());
    // Sorting ignores case: "beta" stands between "Alfa" and "Gamma".
    EXPECT_EQ(Titles(tracks), QStringList({"Alfa", "beta", "Gamma"}));
    for (const auto& t : tracks.Tracks()) {
        // Listing leaves the body of a track unread; code that needs the track points has to load
        // the file first.
        EXPECT_FALSE(t->BodyLoaded());
        EXPECT_EQ(t->Parent(), &tracks);
        EXPECT_TRUE(t->Recorded());
        EXPECT_FALSE(t->GetHasChanged());
    }
    EXPECT_EQ(Files(dir), QStringList({"Alfa.trk", "Gamma.trk", "beta.trk", "eerder.trk-error",
                                       "kapot.trk-error", "leeg.trk-error", "oud.trk~", "vorige.bkp"}));
    EXPECT_TRUE(BytesEqual(alfaBefore, dir.Read("Alfa.trk")));
    EXPECT_TRUE(BytesEqual(good.left(good.size() / 2), dir.Read("kapot.trk-error")));
    EXPECT_TRUE(
        log.Text().contains("TTracks.ValidateTracks: invalid track file '" + dir.File("kapot.trk") + "'"));
    EXPECT_NE(tracks.Tracks().TrackByFilename("Alfa.trk"), nullptr);
    // Looking up a file name does distinguish case, unlike the sorting by title.
    EXPECT_EQ(tracks.Tracks().TrackByFilename("alfa.trk"), nullptr);
}

// A missing folder is reported twice, once by the validation and once by the refresh. Neither
// empties the list, so the track from the earlier folder is still there.
TEST(TTracks, MissingFolderIsLoggedAndTheListStays) {
    TTempDir dir;
    WriteTrack(dir.Path(), "Eén");
    TTracks tracks(nullptr);
    tracks.SetRootDir(dir.Path());
    ASSERT_EQ(tracks.Tracks().Count(), 1);
    TLogCapture log;
    tracks.SetRootDir(dir.File("weg"));
    EXPECT_EQ(tracks.Tracks().Count(), 1);
    EXPECT_TRUE(log.Text().contains("TTracks.ValidateTracks: path not found: '" + dir.File("weg") + "'"));
    EXPECT_TRUE(log.Text().contains("TTracks.RefreshTracks: path not found: '" + dir.File("weg") + "'"));
}

// Each forbidden character becomes one underscore, control characters such as the tab included.
// RequestFilename just proposes a name and creates no file, so the cases don't get in each other's
// way.
TEST(TTracks, RequestFilenameReplacesForbiddenCharactersAndNumbersTakenNames) {
    TTempDir dir;
    TTracks tracks(nullptr);
    tracks.SetRootDir(dir.Path());
    struct Case {
        QString title, expected;
    } cases[] = {
        {"12:30 Hoorn/Enkhuizen", "12_30 Hoorn_Enkhuizen.trk"},
        {"a<b>c|d?e*f\"g\\h", "a_b_c_d_e_f_g_h.trk"},
        {QString("tab\there"), "tab_here.trk"},
        {"Gewoon", "Gewoon.trk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(tracks.RequestFilename(c.title), c.expected);
    }
    // This file appears after the folder was listed, so the collection doesn't know it. The number
    // (1) shows that taken names are looked for on disk.
    dir.Write("12_30 Hoorn_Enkhuizen.trk", "x");
    EXPECT_EQ(tracks.RequestFilename("12:30 Hoorn/Enkhuizen"), "12_30 Hoorn_Enkhuizen (1).trk");
}

// A track from any of the three factories has its file on disk when the call returns, so it is
// neither new nor changed.
TEST(TTracks, FactoriesSaveTheirTracksAtOnce) {
    TTempDir dir;
    TTracks tracks(nullptr);
    tracks.SetRootDir(dir.Path());
    TTrack* plain = tracks.Add();
    TTrackMoB* mob = tracks.AddMoB();
    TTrackRecording* trip = tracks.AddRecording(45600.5);
    ASSERT_EQ(tracks.Tracks().Count(), 3);
    // The casts give the braced list a single element type; without them the compiler can't deduce
    // it from three different pointer types.
    for (TTrack* t : {plain, static_cast<TTrack*>(mob), static_cast<TTrack*>(trip)}) {
        EXPECT_EQ(t->Parent(), &tracks);
        EXPECT_FALSE(t->Filename().isEmpty());
        EXPECT_TRUE(QFileInfo::exists(t->FullFilename())) << t->Filename().toStdString();
        EXPECT_FALSE(t->IsNew());
        EXPECT_FALSE(t->GetHasChanged());
    }
    // The plain track starts at the current time, which lies past day 45000. The recording starts
    // at the time it was given.
    EXPECT_GT(plain->StartDateTime(), 45000);
    EXPECT_EQ(trip->StartDateTime(), 45600.5);
    EXPECT_EQ(mob->Notes()->Name(), mob->Title());
    EXPECT_EQ(trip->Notes()->Name(), trip->Title());
    EXPECT_EQ(mob->RecordingInterval(), 0);

    // The files read back as what they are.
    TTracks again(nullptr);
    // A second collection on the same folder knows the tracks from their files alone, so the kind
    // of each one must have been stored there.
    again.SetRootDir(dir.Path());
    int mobs = 0, trips = 0;
    for (const auto& t : again.Tracks()) {
        // A comparison adds 1 when it is true and 0 when it isn't.
        mobs += t->TrackType() == TTrackType::tsTrackMoB;
        trips += t->TrackType() == TTrackType::tsTrackRecording;
    }
    EXPECT_EQ(mobs, 1);
    EXPECT_EQ(trips, 1);
}

// The track gets points of its own: the same GUID as in the route but another object, so later
// changes to the route don't reach into the track.
TEST(TTracks, ATrackFromARouteCopiesItsPointsAndMeasuresIt) {
    TTempDir dir;
    TTracks tracks(nullptr);
    tracks.SetRootDir(dir.Path());
    TRoute route;
    route.AddWaypoint(52.0, 5.0);
    route.AddWaypoint(53.0, 5.0);
    route.AddRoutepoint(52.0, 5.0);
    route.AddRoutepoint(52.5, 5.0);
    route.AddRoutepoint(53.0, 5.0);
    TTrack* t = tracks.Add(&route);
    ASSERT_EQ(t->RoutePoints()->Count(), 3);
    EXPECT_EQ(t->Waypoints()->Count(), 2);
    EXPECT_EQ(t->RoutePoints()->Items(1)->GUID(), route.RoutePoints()->Items(1)->GUID());
    EXPECT_NE(t->RoutePoints()->Items(1), route.RoutePoints()->Items(1));
    // Three points make two legs, and from 52 to 53 degrees along one meridian is 60 miles.
    EXPECT_EQ(t->RoutePoints()->Legs()->Count(), 2);
    EXPECT_DOUBLE_EQ(t->RouteDistance(), 60);
    EXPECT_EQ(t->Notes()->Name(), t->Title());
    EXPECT_TRUE(t->BodyLoaded());
    EXPECT_TRUE(QFileInfo::exists(t->FullFilename()));
    t->Start();
    // Checked while the track runs, between Start and Stop. The track is stopped again before the
    // collection goes.
    EXPECT_TRUE(t->IsApproachingRoute());
    t->Stop();
}

// There are two lists of tracks in use, active and playback, and being on either one blocks
// removal and refreshing. Remove returns -1 when it did nothing and otherwise the index the track
// had.
TEST(TTracks, ActiveAndPlaybackTracksBlockRemovalAndRefresh) {
    TTempDir dir;
    WriteTrack(dir.Path(), "Een");
    WriteTrack(dir.Path(), "Twee");
    TTracks tracks(nullptr);
    tracks.SetRootDir(dir.Path());
    TTrack* een = tracks.Tracks().TrackByFilename("Een.trk");
    TTrack* twee = tracks.Tracks().TrackByFilename("Twee.trk");
    ASSERT_TRUE(een && twee);
    EXPECT_EQ(tracks.Remove(nullptr), -1);
    EXPECT_FALSE(tracks.IsTrackActive(nullptr));

    TLogCapture log;
    tracks.MarkTrackActive(een);
    // Marking twice counts once, so the single MarkTrackInactive below is enough to free the
    // track.
    tracks.MarkTrackActive(een);
    EXPECT_EQ(tracks.ActiveTracks().size(), 1u);
    EXPECT_TRUE(tracks.HasActiveTracks());
    EXPECT_EQ(tracks.Remove(een), -1);
    EXPECT_TRUE(QFileInfo::exists(dir.File("Een.trk")));
    EXPECT_EQ(tracks.Tracks().Count(), 2);
    EXPECT_TRUE(log.Text().contains("TTracks.Remove: skipped, track 'Een' is active"));
    tracks.MarkTrackInactive(een);

    tracks.MarkTrackPlaybackActive(twee);
    EXPECT_TRUE(tracks.IsTrackActive(twee));
    EXPECT_EQ(tracks.Remove(twee), -1);
    // Written by a separate collection, so it reaches the folder while this one is blocked. The
    // count stays 2 until a refresh is let through.
    WriteTrack(dir.Path(), "Drie");
    tracks.RefreshTracks();
    EXPECT_EQ(tracks.Tracks().Count(), 2);
    // The number in the message is that of the active list. Here the playback list alone blocks
    // the refresh, hence 0.
    EXPECT_TRUE(log.Text().contains("TTracks.RefreshTracks: skipped, 0 track(s) active"));
    tracks.MarkTrackPlaybackInactive(twee);
    EXPECT_FALSE(tracks.HasActiveTracks());

    // The track is first in the sorted list, so its index is 0. Its file leaves the folder with
    // it, and the pointer must not be used after this.
    EXPECT_EQ(tracks.Remove(een), 0);
    EXPECT_FALSE(QFileInfo::exists(dir.File("Een.trk")));
    EXPECT_EQ(tracks.Tracks().Count(), 1);
    // With both lists empty the refresh goes through and finds the track that was written during
    // the block.
    tracks.RefreshTracks();
    EXPECT_EQ(Titles(tracks), QStringList({"Drie", "Twee"}));
}

TEST(TTracks, RestoredTracksAreAddedOnceAtTheEnd) {
    TTempDir dir;
    WriteTrack(dir.Path(), "Zomer");
    WriteTrack(dir.Path(), "Anker");
    TTracks tracks(nullptr);
    tracks.SetRootDir(dir.Path());
    TTrack* anker = tracks.Tracks().TrackByFilename("Anker.trk");
    // Saving to the trash leaves a .trk~ file but doesn't take the track off the list; that takes
    // a separate Remove.
    anker->SaveToTrash();
    ASSERT_TRUE(QFileInfo::exists(dir.File("Anker.trk~")));
    // Still listed under its name: nothing added.
    EXPECT_EQ(tracks.AddRestoredTrack(dir.File("Anker.trk~")), nullptr);
    ASSERT_EQ(tracks.Remove(anker), 0);

    // The file has to be restored before the track is added: this call brings back the .trk file
    // and returns its path.
    const QString restored = TTrack::RestoreFromTrash(dir.File("Anker.trk~"));
    ASSERT_EQ(restored, dir.File("Anker.trk"));
    // The argument is the trash name, not the restored one. The collection works out the .trk name
    // from it, and refuses a second call because that name is then listed.
    TTrack* back = tracks.AddRestoredTrack(dir.File("Anker.trk~"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Title(), "Anker");
    EXPECT_FALSE(back->BodyLoaded());
    // The restored track goes to the end instead of its sorted place, where Anker would come
    // before Zomer.
    EXPECT_EQ(Titles(tracks), QStringList({"Zomer", "Anker"}));
    EXPECT_EQ(tracks.AddRestoredTrack(dir.File("Anker.trk~")), nullptr);

    // A restored file that isn't a valid track gives null and leaves the list as it was. The .trk
    // file is the one read; no stuk.trk~ exists here.
    dir.Write("stuk.trk", "kapot");
    EXPECT_EQ(tracks.AddRestoredTrack(dir.File("stuk.trk~")), nullptr);
    EXPECT_EQ(tracks.Tracks().Count(), 2);
}

TEST(TTracks, IniSectionHoldsFolderAndSortOrder) {
    TTempDir dir;
    const QString folder = dir.File("sporen");
    QDir().mkpath(folder);
    WriteTrack(folder, "Ini");
    // The default folder is a global shared with other tests, so it is kept and put back at the
    // end.
    const QString oldTracksDir = gTracksDir;
    gTracksDir = dir.File("standaard");
    QDir().mkpath(gTracksDir);
    {
        // Declared before the collection, which holds a pointer to it, so the ini file is
        // destroyed after it.
        TIniFile ini(dir.File("Quillmere.ini"));
        ini.WriteString("tracks", "RootDir", folder);
        ini.WriteString("tracks", "SortOrder", "2");
        TTracks tracks(&ini);
        // The constructor already takes the folder from the ini file, but the sort order and the
        // listing are checked after LoadProperties.
        EXPECT_EQ(tracks.RootDir(), folder);
        EXPECT_EQ(tracks.Tracks().Count(), 0); // not listed before loading
        tracks.LoadProperties();
        EXPECT_EQ(tracks.SortOrder(), TSortOrder::soZA);
        EXPECT_EQ(tracks.Tracks().Count(), 1);
        EXPECT_FALSE(tracks.GetHasChanged());

        // Changing the sort order writes to the ini file at once, as number 5, so no change is
        // left to save.
        tracks.SetSortOrder(TSortOrder::soLongestFirst);
        EXPECT_EQ(ini.ReadString("tracks", "SortOrder", ""), "5");
        EXPECT_FALSE(tracks.GetHasChanged());

        // A folder that no longer exists is not written: the section goes.
        tracks.SetRootDir(dir.File("weg"));
        // Set by hand, so the check on saving doesn't depend on whether SetRootDir marks a change.
        tracks.SetHasChanged(true);
        tracks.SaveProperties();
        // The "-" is the default passed in, so getting it back means the key is gone. The sort
        // order is still there after the same save.
        EXPECT_EQ(ini.ReadString("tracks", "RootDir", "-"), "-");
        EXPECT_EQ(ini.ReadString("tracks", "SortOrder", ""), "5");

        tracks.SetRootDir(folder);
        // Falls back to the default folder and newest first, and removes the ini section. The
        // default folder was created empty, so no tracks are listed.
        tracks.FactoryReset();
        EXPECT_EQ(tracks.RootDir(), gTracksDir);
        EXPECT_EQ(tracks.SortOrder(), TSortOrder::soNewestFirst);
        EXPECT_FALSE(ini.SectionExists("tracks"));
        EXPECT_EQ(tracks.Tracks().Count(), 0);
        tracks.SetHasChanged(true);
        tracks.SaveProperties();
        // After the reset the folder exists again, so the next save writes both keys, with 4 for
        // newest first.
        EXPECT_EQ(ini.ReadSection("tracks"), QStringList({"RootDir", "SortOrder"}));
        EXPECT_EQ(ini.ReadString("tracks", "SortOrder", ""), "4");
    }
    gTracksDir = oldTracksDir;
}

// A man overboard and a recording that run while the user picks another tracks folder: the
// windows hold these very objects, so the new listing keeps them, and they go on saving there.
TEST(TTracks, AnotherFolderKeepsTheRunningTracksAndSavesThemThere) {
    TTempDir dir;
    const QString first = dir.File("first"), second = dir.File("second");
    ASSERT_TRUE(QDir().mkpath(first));
    ASSERT_TRUE(QDir().mkpath(second));
    // Gives the second folder a track whose file name the recording will ask for later on.
    WriteTrack(second, "Elders");
    TTracks tracks(nullptr);
    tracks.SetRootDir(first);
    TTrackMoB* mob = tracks.AddMoB();
    mob->SetTitle("Man over boord");
    mob->RoutePoints()->Add(new TWaypoint(52, 5));
    mob->SetRecordingEnabled(true);
    mob->Start();
    TTrackRecording* trip = tracks.AddRecording(NowLocal());
    trip->SetTitle("Elders"); // its file name is taken in the other folder
    trip->SetRecordingEnabled(true);
    trip->Start();
    TTrack* stopped = tracks.Add(); // not running: goes with the old listing
    stopped->SetTitle("Gestopt");
    const TDateTime t = NowUTC();
    mob->AddTrackPoint(t, 52.01, 5, 4, 0, 0);
    trip->AddTrackPoint(t, 52.01, 5, 4, 0, 0);
    ASSERT_TRUE(mob->SaveToFile(QString(), false));
    ASSERT_TRUE(trip->SaveToFile(QString(), false));
    // Kept before the switch, because FullFilename points into the new folder afterwards.
    const QString tripFileInFirst = trip->FullFilename();

    // From here on the pointer to the stopped track must not be used: it goes with the old
    // listing, while the two running tracks move over as the same objects.
    tracks.SetRootDir(second);
    EXPECT_GE(tracks.Tracks().IndexOf(mob), 0) << "the running MoB track is the same object";
    EXPECT_GE(tracks.Tracks().IndexOf(trip), 0);
    // (Looked for by its title: the freed object's address may already hold a new track.)
    for (int i = 0; i < tracks.Tracks().Count(); ++i)
        EXPECT_NE(tracks.Tracks().Items(i)->Title(), "Gestopt");
    EXPECT_EQ(tracks.Tracks().Count(), 3) << "the folder's own track and the two running ones";
    EXPECT_EQ(mob->Parent(), &tracks);
    EXPECT_TRUE(QFileInfo(mob->FullFilename()).absolutePath() == QFileInfo(second).absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(mob->FullFilename())) << "saved in the new folder at once";
    EXPECT_NE(trip->Filename(), "Elders.trk") << "the folder's own track is not written over";
    EXPECT_TRUE(QFileInfo::exists(tripFileInFirst)) << "what was saved before stays";

    // They keep recording and save in the new folder; the folder's track is untouched.
    mob->AddTrackPoint(t + 1.0 / 1440, 52.02, 5, 4, 0, 0);
    // The new point, a minute later (1/1440 of a day), is added before Stop, while the track is
    // still recording.
    mob->Stop();
    ASSERT_TRUE(mob->SaveToFile(QString(), true));
    trip->AddTrackPoint(t + 1.0 / 1440, 52.02, 5, 4, 0, 0);
    trip->Stop();
    ASSERT_TRUE(trip->SaveToFile(QString(), true));
    // A separate collection reads what is really on disk, apart from the objects still in memory.
    TTracks reader(nullptr);
    reader.SetRootDir(second);
    ASSERT_EQ(reader.Tracks().Count(), 3);
    TTrack* elders = reader.Tracks().TrackByFilename("Elders.trk");
    ASSERT_NE(elders, nullptr);
    // Listing doesn't read the body, so it is loaded before the points are counted.
    elders->LoadFromFile(true);
    // The two points that WriteTrack put in the folder's own track.
    EXPECT_EQ(elders->TrackPoints()->Count(), 2);
    TTrack* savedMoB = reader.Tracks().TrackByFilename(mob->Filename());
    ASSERT_NE(savedMoB, nullptr);
    savedMoB->LoadFromFile(true);
    // One point from before the switch and one from after it, so the file in the new folder holds
    // the whole recording.
    EXPECT_EQ(savedMoB->TrackPoints()->Count(), 2);
}

TEST(TTracks, ListingTheSameFolderAgainKeepsOneRunningTrack) {
    TTempDir dir;
    TTracks tracks(nullptr);
    tracks.SetRootDir(dir.Path());
    TTrackMoB* mob = tracks.AddMoB();
    mob->SetRecordingEnabled(true);
    mob->Start();
    const QString file = mob->Filename();
    // The running track's own file lies in this folder and would be found again. It has to be
    // recognised by its name, or the track would be listed twice, once as the running object and
    // once from the file.
    tracks.SetRootDir(dir.Path());
    EXPECT_GE(tracks.Tracks().IndexOf(mob), 0);
    EXPECT_EQ(tracks.Tracks().Count(), 1) << "its file is not listed beside it";
    EXPECT_EQ(mob->Filename(), file);
}
