// The tracks page over a real tracks folder: the sort orders with their tie-breaks, the track
// being recorded left out, the play button only for a recorded track, deletion that never
// takes an open track (nor one that is not checked), previews, and a track restored from the
// trash dialog opened on the page coming back at once.
#include "uFrameSettings_tracks.h"

#include "TestSupport.h"
#include "TrashTestSupport.h"

#include "uDlgTrash.h"
#include "uTrash.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void SaveShot(QWidget* aWidget, const QString& aName) {
    const QString dir = qEnvironmentVariable("QFMX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        aWidget->grab().toImage().save(QDir(dir).filePath(aName));
}

struct TracksPage : ::testing::Test {
    void SetUp() override {
        Collection.SetRootDir(Dir.Path());
        Area.resize(420, 640);
        new QVBoxLayout(&Area);
    }
    void TearDown() override { delete Page; }
    // A saved track of the collection with aPoints fixes.
    TTrack* NewTrack(const QString& aTitle, int aPoints = 2) {
        QThread::msleep(3); // every track made at a moment of its own
        TTrack* track = Collection.Add();
        track->SetTitle(aTitle);
        for (int i = 0; i < aPoints; ++i)
            track->TrackPoints()->AddPoint(new TTrackpoint(52 + i * 0.1, 5));
        EXPECT_TRUE(track->SaveToFile(QString(), false));
        return track;
    }
    void Open() {
        Page = TFrameSettings_Tracks::Edit(&Area, &Collection);
        Area.show();
        QApplication::processEvents();
    }
    QStringList Rows() const {
        QStringList rows;
        for (int i = 0; i < Page->lbSettings->count(); ++i) {
            const TTrack* t = TFrameSettings_Tracks::TrackOf(Page->lbSettings->item(i));
            rows << t->Title() + ":" + t->Filename();
        }
        return rows;
    }
    QListWidgetItem* Row(const TTrack* aTrack) const { return Page->ItemByTagobject(aTrack); }
    void Check(const TTrack* aTrack) { Row(aTrack)->setCheckState(Qt::Checked); }

    TTempDir Dir;
    TTracks Collection{nullptr};
    QWidget Area;
    TFrameSettings_Tracks* Page = nullptr;
};

} // namespace

TEST_F(TracksPage, EveryOrderBreaksTiesByTitleThenFileName) {
    TTrack* older = NewTrack("Trip");
    TTrack* newer = NewTrack("Trip");
    NewTrack("Anders");
    const bool olderFirst = QString::localeAwareCompare(older->Filename(), newer->Filename()) < 0;
    const QString a = "Anders:" + Collection.Tracks()[2]->Filename();
    // The two trips by file name.
    const QString t1 = "Trip:" + (olderFirst ? older : newer)->Filename();
    const QString t2 = "Trip:" + (olderFirst ? newer : older)->Filename();
    Open();
    struct TCase {
        QAction* Item;
        TSortOrder Order;
        QStringList Rows;
    };
    // Every track sails no route: the distances tie and the titles decide, ascending.
    const TCase cases[] = {
        {Page->itemSort_LongestFirst, TSortOrder::soLongestFirst, {a, t1, t2}},
        {Page->itemSort_ShortestFirst, TSortOrder::soShortestFirst, {a, t1, t2}},
        {Page->itemSort_ZA, TSortOrder::soZA, {t1, t2, a}},
        {Page->itemSort_AZ, TSortOrder::soAZ, {a, t1, t2}},
        {Page->itemSort_OldestFirst,
         TSortOrder::soOldestFirst,
         {"Trip:" + older->Filename(), "Trip:" + newer->Filename(), a}},
        {Page->itemSort_NewestFirst,
         TSortOrder::soNewestFirst,
         {a, "Trip:" + newer->Filename(), "Trip:" + older->Filename()}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Order));
        c.Item->trigger();
        EXPECT_EQ(Rows(), c.Rows);
        // The order is the collection's from now on, and the menu shows it.
        EXPECT_EQ(Collection.SortOrder(), c.Order);
        Page->popupSortPopup();
        EXPECT_TRUE(c.Item->isChecked());
    }
}

TEST_F(TracksPage, TheRecordingTrackIsLeftOutAndOnlyARecordedTrackCanBePlayed) {
    TTrack* single = NewTrack("Een punt", 1);
    TTrack* recorded = NewTrack("Opgenomen", 3);
    TTrack* recording = Collection.AddRecording(45000);
    recording->SetTitle("Nu bezig");
    recording->Start();
    QStringList played;
    const TTrack* open = nullptr;
    Open();
    Page->OnGetActiveTrack = [&] { return const_cast<TTrack*>(open); };
    Page->OnPlaybackTrack = [&](TObject*, TTrack* aTrack) { played << aTrack->Title(); };
    EXPECT_EQ(Page->lbSettings->count(), 2);
    EXPECT_EQ(Row(recording), nullptr);

    Page->SelectItem(Row(single));
    ASSERT_TRUE(Page->PlayButton());
    EXPECT_FALSE(Page->PlayButton()->isVisibleTo(Page));
    Page->SelectItem(Row(recorded));
    ASSERT_TRUE(Page->PlayButton());
    EXPECT_TRUE(Page->PlayButton()->isVisibleTo(Page));
    EXPECT_TRUE(Page->PlayButton()->isEnabled());
    // The selected row lies on its band, the other on white.
    QApplication::processEvents();
    const QImage image = Page->lbSettings->viewport()->grab().toImage();
    const QRect selected = Page->lbSettings->visualItemRect(Row(recorded));
    const QRect other = Page->lbSettings->visualItemRect(Row(single));
    EXPECT_EQ(image.pixelColor(selected.left() + 6, selected.top() + 3), QColor(0xD6, 0xE8, 0xFA));
    EXPECT_EQ(image.pixelColor(other.left() + 6, other.top() + 3), QColor(Qt::white));
    SaveShot(&Area, "tracks-list.png");
    Page->PlayButton()->click();
    EXPECT_EQ(played, QStringList{"Opgenomen"});

    // Open on the chart: no second playback of it.
    open = recorded;
    Page->SelectItem(Row(single));
    Page->SelectItem(Row(recorded));
    EXPECT_FALSE(Page->PlayButton()->isEnabled());
}

TEST_F(TracksPage, DeletingTakesExactlyTheCheckedTracksAndNeverAnOpenOne) {
    TTrack* a = NewTrack("Alfa");
    TTrack* b = NewTrack("Bravo");
    TTrack* c = NewTrack("Charlie");
    TTrack* d = NewTrack("Delta");
    TTrack* recording = Collection.AddRecording(45000);
    recording->Start();
    recording->SetTag(1); // an old mark must not make a track go
    d->SetTag(1);
    Collection.MarkTrackActive(c);
    const QString aFile = a->Filename(), bFile = b->Filename(), cFile = c->Filename(), dFile = d->Filename();
    Open();
    Page->ShowCheckboxes(true);
    Check(a);
    Check(b);
    Check(c);
    Page->PopupListPopup();
    EXPECT_EQ(Page->lblPopupTitle->text(), "Pas deze acties toe op de 3 tracks die je hebt geselecteerd");
    EXPECT_EQ(Page->btnSelectionDelete->text(), "Verwijder de 3 tracks");
    EXPECT_FALSE(Page->btnSelectionDelete->isEnabled());
    EXPECT_EQ(Page->btnSelectionDelete->toolTip(),
              "Ontvink de actieve track om de selectie te kunnen verwijderen");
    Row(c)->setCheckState(Qt::Unchecked);
    Page->PopupListPopup();
    EXPECT_TRUE(Page->btnSelectionDelete->isEnabled());
    EXPECT_EQ(Page->btnSelectionDelete->text(), "Verwijder de 2 tracks");
    EXPECT_EQ(Page->btnSelectionDelete->toolTip(), "");

    // Even when asked with the open track checked, it stays.
    Check(c);
    Page->DeleteCheckedItems();
    for (const QString& gone : {aFile, bFile}) {
        EXPECT_TRUE(QFileInfo::exists(Dir.File(gone + "~"))) << gone.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Dir.File(gone))) << gone.toStdString();
    }
    for (const QString& kept : {cFile, dFile, recording->Filename()})
        EXPECT_TRUE(QFileInfo::exists(Dir.File(kept))) << kept.toStdString();
    EXPECT_EQ(Collection.Tracks().Count(), 3);
    EXPECT_EQ(Collection.Tracks().IndexOf(d), 1);
    EXPECT_EQ(Collection.Tracks().IndexOf(recording), 2);
    Page->Display();
    EXPECT_EQ(Page->lbSettings->count(), 2);

    // One by one, from the item pop-up: refused for the open track.
    Page->ShowCheckboxes(false);
    Page->SelectItem(Row(c));
    Page->ItemPopup_Show();
    EXPECT_FALSE(Page->btnDeleteTrack->isEnabled());
    EXPECT_EQ(Page->btnDeleteTrack->toolTip(), "Sluit eerst het tabblad om deze track te verwijderen");
    Page->ItemPopup_Hide();
}

TEST_F(TracksPage, AClickPreviewsItsTrackAndARedisplayTakesThePreviewAway) {
    TTrack* a = NewTrack("Alfa");
    TTrack* b = NewTrack("Bravo");
    Open();
    std::vector<std::pair<const TTrack*, const TTrack*>> previews;
    Page->OnPreviewTrack = [&](TObject*, TTrack* aPrev, TTrack* aTrack) {
        previews.emplace_back(aPrev, aTrack);
    };
    Page->DoPreviewTrack(Row(a));
    Page->DoPreviewTrack(Row(a)); // the same entry again: nothing new
    Page->DoPreviewTrack(Row(b));
    Page->Display();
    using P = std::pair<const TTrack*, const TTrack*>;
    EXPECT_EQ(previews, (std::vector<P>{{nullptr, a}, {a, b}, {b, nullptr}}));
}

TEST_F(TracksPage, ATrackRestoredInTheTrashOfThePageIsListedAtOnce) {
    NewTrack("Alfa");
    TTrack* b = NewTrack("Bravo");
    Open();
    int totals = 0;
    Page->OnUpdateTotals = [&](TObject*, TTracks* aTracks) {
        EXPECT_EQ(aTracks, &Collection);
        ++totals;
    };
    Page->SelectItem(Row(b));
    Page->btnDeleteTrackClick();
    ASSERT_TRUE(WaitFor([&] { return Page->lbSettings->count() == 1; }));
    EXPECT_GE(totals, 1);

    Page->btnShowTrashClick();
    TDlgTrash* trash = TDlgTrash::Current();
    ASSERT_TRUE(trash);
    EXPECT_EQ(trash->TrashType(), TTrashType::ttTrack);
    // The program's folders are no settings tree here: the dialog is pointed at the test's.
    TTrashSources sources;
    sources.TracksDir = Dir.Path();
    trash->SetSources(sources);
    trash->LoadTrashAsync();
    ASSERT_TRUE(
        WaitFor([&] { return !trash->LoadingTrash() && trash->Trash() && trash->lbTrash->count() == 1; }));
    trash->SelectAll();
    trash->btnRestoreClick();
    ASSERT_TRUE(WaitFor([&] { return !trash->Restoring(); }));
    EXPECT_EQ(Page->lbSettings->count(), 2);
    EXPECT_EQ(Rows().filter("Bravo").size(), 1);
    trash->btnOK->click();
}
