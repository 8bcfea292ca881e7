// The trash over real route, track and collection files that the document model trashed in
// temporary folders: what is listed (and what is not), restoring under a free name, the
// failures that must neither lose a file nor report it restored, and emptying by kind.
#include "uTrash.h"

#include "TestSupport.h"
#include "TrashTestSupport.h"

#include "uNoteCollection.h"
#include "uRoute.h"
#include "uTrack.h"
#include "uTracks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

struct Trash : ::testing::Test {
    TTrashSources Sources() const {
        TTrashSources s;
        s.RoutesDir = Routes.Path();
        s.TracksDir = Tracks.Path();
        s.UserLayersDir = Layers.Path();
        return s;
    }
    static TTrashedItem* ByTitle(const TTrash& aTrash, const QString& aTitle) {
        for (int i = 0; i < aTrash.Count(); ++i)
            if (aTrash.Items(i)->Title() == aTitle)
                return aTrash.Items(i);
        return nullptr;
    }
    static QStringList Titles(const TTrash& aTrash) {
        QStringList titles;
        for (int i = 0; i < aTrash.Count(); ++i)
            titles << aTrash.Items(i)->Title();
        return titles;
    }
    TTempDir Routes, Tracks, Layers;
};

} // namespace

TEST_F(Trash, ListsEveryKindInOrderAndLeavesOutWhatItCannotRead) {
    TrashRoute(Routes.Path(), "a.rte", "Vecht");
    TrashRoute(Routes.Path(), "b.rte", "Amstel");
    TrashTrack(Tracks.Path(), "Zondag");
    TrashLayer(Layers.Path(), "mijn.nte", "Steigers");
    Routes.Write("junk.rte~", "no route at all");      // not a route
    Tracks.Write("junk.trk~", QByteArray(40, '\x7f')); // not a track
    TrashRoute(Routes.Path(), "c.rte", "Levend");
    QFile::rename(Routes.File("c.rte~"), Routes.File("c.rte")); // a live route is no trash

    TTrash trash(Sources());
    trash.Refresh();
    EXPECT_EQ(Titles(trash), (QStringList{"Vecht", "Amstel", "Zondag", "Steigers"}));
    EXPECT_EQ(trash.RoutesCount(), 2);
    EXPECT_EQ(trash.TracksCount(), 1);
    EXPECT_EQ(trash.UserLayersCount(), 1);
    EXPECT_TRUE(dynamic_cast<TTrashedRoute*>(trash.Items(0)));
    EXPECT_TRUE(dynamic_cast<TTrashedTrack*>(trash.Items(2)));
    EXPECT_TRUE(dynamic_cast<TTrashedUserLayer*>(trash.Items(3)));
    EXPECT_TRUE(trash.Items(0)->Detail().startsWith("Totale afstand: "))
        << trash.Items(0)->Detail().toStdString();
    EXPECT_TRUE(trash.Items(2)->Detail().startsWith("Opgenomen")) << trash.Items(2)->Detail().toStdString();
    EXPECT_EQ(trash.Items(3)->Detail(), "Steigers beschrijving");
    EXPECT_EQ(trash.Items(0)->Filename(), Routes.File("a.rte~"));

    // Without a folder a kind adds nothing.
    TTrashSources tracksOnly;
    tracksOnly.TracksDir = Tracks.Path();
    TTrash some(tracksOnly);
    some.Refresh();
    EXPECT_EQ(Titles(some), QStringList{"Zondag"});
}

TEST_F(Trash, ARestoredTrackBesideItsNamesakeGetsAFreeNameAndIsReportedByIt) {
    const QString file = TrashTrack(Tracks.Path(), "Trip");
    ASSERT_EQ(file, "Trip.trk");
    Tracks.Write("Trip.trk", ReadFile(Tracks.File("Trip.trk~"))); // a new Trip meanwhile
    TTrash trash(Sources());
    trash.Refresh();
    ASSERT_EQ(trash.Count(), 1);
    QStringList reported;
    trash.OnItemRestored = [&](TObject* Sender, TTrashedItem* aItem) {
        EXPECT_EQ(Sender, &trash);
        reported << aItem->Filename();
    };
    EXPECT_TRUE(trash.RestoreItem(trash.Items(0)));
    EXPECT_EQ(reported, QStringList{Tracks.File("Trip_1.trk")});
    EXPECT_TRUE(trash.IsEmpty());
    EXPECT_TRUE(QFileInfo::exists(Tracks.File("Trip_1.trk")));
    EXPECT_FALSE(QFileInfo::exists(Tracks.File("Trip.trk~")));

    // The restored track is one the collection lists again.
    TTracks tracks(nullptr);
    tracks.SetRootDir(Tracks.Path());
    EXPECT_NE(tracks.Tracks().TrackByFilename("Trip_1.trk"), nullptr);
}

TEST_F(Trash, RestoringWhatCannotBeRestoredReportsNothingAndLosesNothing) {
    TrashRoute(Routes.Path(), "gone.rte", "Weg");
    // A header that reads and a body that does not (a point count far beyond the file).
    ASSERT_TRUE(QFile::copy(ModelFixture("route_hugecount.rte"), Routes.File("broken.rte~")));
    QFile(Routes.File("broken.rte~")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TTrash trash(Sources());
    trash.Refresh();
    ASSERT_EQ(trash.Count(), 2);
    int restored = 0;
    QStringList warnings;
    trash.OnItemRestored = [&](TObject*, TTrashedItem*) { ++restored; };
    trash.OnLog = [&](const QString& aMsg, TLogLevel aLevel) {
        if (aLevel == TLogLevel::llWarning)
            warnings << aMsg;
    };

    // Removed from the folder meanwhile: nothing to restore, nothing renamed, nothing listed.
    QFile::remove(Routes.File("gone.rte~"));
    EXPECT_FALSE(trash.RestoreItem(ByTitle(trash, "Weg")));
    EXPECT_EQ(restored, 0);
    ASSERT_EQ(trash.Count(), 1);
    EXPECT_EQ(trash.Items(0)->Filename(), Routes.File("broken.rte~"));
    EXPECT_EQ(QDir(Routes.Path()).entryList(QDir::Files), QStringList{"broken.rte~"});

    // The route cannot be restored: it stays in the trash under its trash name and in the
    // list; the owner hears nothing of it.
    EXPECT_FALSE(trash.RestoreItem(trash.Items(0)));
    EXPECT_EQ(restored, 0);
    ASSERT_EQ(trash.Count(), 1);
    EXPECT_EQ(trash.Items(0)->Filename(), Routes.File("broken.rte~"));
    EXPECT_EQ(QDir(Routes.Path()).entryList(QDir::Files), QStringList{"broken.rte~"});
    ASSERT_GE(warnings.size(), 2);
    EXPECT_TRUE(warnings.last().startsWith("Unable to restore file")) << warnings.last().toStdString();
}

TEST_F(Trash, EmptyingByKindKeepsTheOtherKindsAndWhatCouldNotBeDeleted) {
    TrashRoute(Routes.Path(), "a.rte", "Vecht");
    TrashTrack(Tracks.Path(), "Zondag");
    TrashTrack(Tracks.Path(), "Maandag");
    TrashLayer(Layers.Path(), "mijn.nte", "Steigers");
    TTrash trash(Sources());
    trash.Refresh();
    ASSERT_EQ(trash.Count(), 4);
    QStringList warnings;
    trash.OnLog = [&](const QString& aMsg, TLogLevel) { warnings << aMsg; };

    // One trashed track file became something that cannot be deleted as a file.
    ASSERT_TRUE(QFile::remove(Tracks.File("Maandag.trk~")));
    ASSERT_TRUE(QDir(Tracks.Path()).mkpath("Maandag.trk~/inside"));

    EXPECT_EQ(trash.EmptyTrash(TTrashType::ttTrack), 1);
    EXPECT_EQ(Titles(trash), (QStringList{"Vecht", "Maandag", "Steigers"}));
    EXPECT_FALSE(QFileInfo::exists(Tracks.File("Zondag.trk~")));
    EXPECT_TRUE(QFileInfo::exists(Routes.File("a.rte~")));
    EXPECT_TRUE(QFileInfo::exists(Layers.File("mijn.nte~")));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("Unable to permanently delete file " + Tracks.File("Maandag.trk~")))
        << warnings[0].toStdString();

    EXPECT_EQ(trash.EmptyTrash(TTrashType::ttAll), 1);
    EXPECT_EQ(Titles(trash), QStringList{"Maandag"});
    EXPECT_FALSE(QFileInfo::exists(Routes.File("a.rte~")));
    EXPECT_FALSE(QFileInfo::exists(Layers.File("mijn.nte~")));
}
