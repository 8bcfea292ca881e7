// The trash dialog offscreen over real trashed files: the loading text and what follows it,
// the group headers with their counts, the restore button's label and Ctrl+A, a restore of
// 500 items in slices that the dialog will not be closed during, a newer load replacing an
// older one, and emptying with its question, its route sync and what could not be deleted.
#include "uDlgTrash.h"

#include "TestSupport.h"
#include "TrashTestSupport.h"

#include "uDlgYesNo.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

// Saves what the test sees when QFMX_SCREENSHOT_DIR names a folder.
void SaveShot(QWidget* aWidget, const QString& aName) {
    // An unset variable and an empty one count the same, so an ordinary run writes no pictures.
    // The result of save() is ignored: a folder that is not there does not fail a test.
    const QString dir = qEnvironmentVariable("QFMX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        aWidget->grab().toImage().save(QDir(dir).filePath(aName));
}

// Each test gets its own three empty folders and fills them with trashed files before it opens a
// dialog. Open() returns a borrowed pointer; the fixture keeps the dialog until the test body has
// ended, so callbacks that refer to a test's locals must have finished by then.
struct DlgTrash : ::testing::Test {
    TTrashSources Sources() const {
        TTrashSources s;
        s.RoutesDir = Routes.Path();
        s.TracksDir = Tracks.Path();
        s.UserLayersDir = Layers.Path();
        return s;
    }
    // A dialog of aType on the folders, shown and loaded.
    TDlgTrash* Open(TTrashType aType, TTrashItemRestored aOnRestore = nullptr,
                    TTrashRequestSync aOnSync = nullptr) {
        auto* dialog = new TDlgTrash;
        dialog->SetTrashType(aType);
        dialog->SetSources(Sources());
        // Type, sources and callbacks go in before show(), because showing the dialog starts the
        // load.
        dialog->OnAfterItemRestore = std::move(aOnRestore);
        dialog->OnRequestSync = std::move(aOnSync);
        // The unique_ptr in Dialogs owns the dialog. If closing deleted it as well, the tests that
        // look at it after OK would read freed memory and the fixture would delete it a second
        // time.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->show();
        Dialogs.emplace_back(dialog);
        // An EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns a pointer. After a timeout the dialog is still returned, with the failure
        // recorded.
        EXPECT_TRUE(WaitFor([dialog] { return !dialog->LoadingTrash() && dialog->Trash(); }));
        return dialog;
    }
    static QStringList Rows(const TDlgTrash* aDialog) {
        QStringList rows;
        for (int i = 0; i < aDialog->lbTrash->count(); ++i) {
            const QListWidgetItem* row = aDialog->lbTrash->item(i);
            // The "# " mark puts order, kind and text of the rows in one list, so a single
            // comparison checks all three.
            rows << (TDlgTrash::IsHeader(row) ? "# " : "") + row->text();
        }
        return rows;
    }
    // The colour at the middle of row aRow, as the user sees it.
    static QColor RowColor(TDlgTrash* aDialog, int aRow) {
        // visualItemRect() answers in viewport coordinates, so the viewport is grabbed and not the
        // list with its frame. The row must be scrolled into view; a point outside the picture
        // gives an invalid colour.
        const QImage image = aDialog->lbTrash->viewport()->grab().toImage();
        const QRect rect = aDialog->lbTrash->visualItemRect(aDialog->lbTrash->item(aRow));
        // Four pixels in from the right edge at half height, to hit the row's background and not
        // its caption.
        return image.pixelColor(rect.right() - 4, rect.center().y());
    }
    // Three trashed tracks copied from one, as many as asked.
    void TrashedTracks(int aCount) {
        const QString first = TrashTrack(Tracks.Path(), "T0000");
        const QByteArray bytes = ReadFile(Tracks.File(first + "~"));
        // The track made above already counts as one, so copying starts at 1: for 500 the loop
        // writes T0001.trk~ to T0499.trk~. A count below 2 still leaves that first file.
        for (int i = 1; i < aCount; ++i)
            Tracks.Write(QStringLiteral("T%1.trk~").arg(i, 4, 10, QLatin1Char('0')), bytes);
    }

    // Members are destroyed in reverse order, so the dialogs declared below go before the folders
    // they read from.
    TTempDir Routes, Tracks, Layers;
    std::vector<std::unique_ptr<TDlgTrash>> Dialogs;
};

} // namespace

TEST_F(DlgTrash, ShowsLoadingUntilTheListArrivesThenTheEmptyTextOfItsType) {
    struct TCase {
        TTrashType Type;
        const char* Title;
        const char* Empty;
    };
    const TCase cases[] = {
        {TTrashType::ttAll, "Prullenbak", "De prullenbak is leeg"},
        {TTrashType::ttRoute, "Routes in de prullenbak", "Geen routes in de prullenbak"},
        {TTrashType::ttTrack, "Tracks in de prullenbak", "Geen tracks in de prullenbak"},
        {TTrashType::ttUserlayer, "Mijn gegevens in de prullenbak", "Geen gegevens in de prullenbak"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        // Built here and not through Open(), which returns after the load, when the loading text
        // has already gone.
        TDlgTrash dialog;
        dialog.SetTrashType(c.Type);
        dialog.SetSources(Sources());
        dialog.show();
        // The pool task has not handed anything back before the event loop runs.
        EXPECT_TRUE(dialog.LoadingTrash());
        EXPECT_EQ(dialog.lblNoContent->text(), "Prullenbak laden...");
        EXPECT_EQ(dialog.lblTitle->text(), c.Title);
        EXPECT_TRUE(dialog.lblNoContent->isVisible());
        EXPECT_FALSE(dialog.btnRestore->isEnabled());
        // A timeout here leaves the whole test, so the remaining types are not tried.
        ASSERT_TRUE(WaitFor([&] { return !dialog.LoadingTrash(); }));
        EXPECT_EQ(dialog.lblNoContent->text(), c.Empty);
        EXPECT_FALSE(dialog.btnPermanentDelete->isEnabled()); // nothing to delete
        EXPECT_EQ(dialog.tcTrash->currentWidget(), dialog.tiNoContent);
    }
}

TEST_F(DlgTrash, GroupsByKindWithCountsOrTitlesOneKindWithItsCount) {
    TrashRoute(Routes.Path(), "a.rte", "Vecht");
    TrashRoute(Routes.Path(), "b.rte", "Amstel");
    TrashTrack(Tracks.Path(), "Zondag");
    TDlgTrash* all = Open(TTrashType::ttAll);
    // Vecht comes before Amstel, so the entries are not sorted by title. The empty user layers
    // folder gets no header at all.
    EXPECT_EQ(Rows(all), (QStringList{"# Routes (2)", "Vecht", "Amstel", "# Tracks (1)", "Zondag"}));
    EXPECT_EQ(all->lblTitle->text(), "Prullenbak");
    EXPECT_EQ(all->tcTrash->currentWidget(), all->tiContent);
    EXPECT_EQ(all->lbTrash->visualItemRect(all->lbTrash->item(0)).height(), TDlgTrash::cHeaderHeight);
    EXPECT_EQ(all->lbTrash->visualItemRect(all->lbTrash->item(1)).height(), TDlgTrash::cEntryHeight);
    // A header is a grey band, an entry white.
    EXPECT_EQ(RowColor(all, 0), QColor(0xE8, 0xEA, 0xF0));
    EXPECT_EQ(RowColor(all, 1), QColor(Qt::white));
    SaveShot(all, "trash-all.png");

    TrashTrack(Tracks.Path(), "Maandag");
    TrashTrack(Tracks.Path(), "Dinsdag");
    // A second dialog with its own load: it counts Zondag and the two tracks trashed since the
    // first dialog read the folders. With one kind the count stands in the title and there are no
    // header rows.
    TDlgTrash* tracks = Open(TTrashType::ttTrack);
    EXPECT_EQ(tracks->lblTitle->text(), "Tracks in de prullenbak (3)");
    EXPECT_EQ(Rows(tracks).size(), 3);
    for (const QString& row : Rows(tracks))
        EXPECT_FALSE(row.startsWith("# "));
}

TEST_F(DlgTrash, TheRestoreButtonCountsTheSelectedEntriesAndCtrlASkipsTheHeaders) {
    TrashRoute(Routes.Path(), "a.rte", "Vecht");
    TrashTrack(Tracks.Path(), "Zondag");
    TrashTrack(Tracks.Path(), "Maandag");
    TDlgTrash* dialog = Open(TTrashType::ttAll);
    // Two headers, one route and two tracks: rows 0 and 2 are the headers, rows 1, 3 and 4 the
    // entries.
    ASSERT_EQ(dialog->lbTrash->count(), 5);
    dialog->lbTrash->item(1)->setSelected(true);
    EXPECT_EQ(dialog->btnRestore->text(), "Terugzetten");
    EXPECT_TRUE(dialog->btnRestore->isEnabled());
    // The selected entry is drawn on its band.
    EXPECT_EQ(RowColor(dialog, 1), QColor(0xD6, 0xE8, 0xFA));

    dialog->lbTrash->setFocus();
    QTest::keyClick(dialog->lbTrash, Qt::Key_A, Qt::ControlModifier);
    // One route and two tracks; a Ctrl+A that took the headers along would give 5.
    EXPECT_EQ(dialog->SelectedItemsCount(), 3);
    EXPECT_EQ(dialog->btnRestore->text(), "Terugzetten (3)");
    EXPECT_FALSE(dialog->lbTrash->item(0)->isSelected());
    EXPECT_FALSE(dialog->lbTrash->item(2)->isSelected());
    EXPECT_EQ(RowColor(dialog, 0), QColor(0xE8, 0xEA, 0xF0));
    SaveShot(dialog, "trash-selected.png");
}

TEST_F(DlgTrash, FiveHundredItemsRestoreOverSeveralSlicesAndTheDialogStaysOpenMeanwhile) {
    TrashedTracks(500);
    TTracks collection(nullptr);
    collection.SetRootDir(Tracks.Path());
    int restored = 0;
    TDlgTrash* dialog = Open(TTrashType::ttTrack, [&](TObject* Sender, TTrashedItem* aItem) {
        EXPECT_NE(Sender, nullptr);
        // As the tracks page does: the restored file joins the collection at once.
        if (collection.AddRestoredTrack(aItem->Filename()))
            ++restored;
    });
    ASSERT_EQ(dialog->lbTrash->count(), 500);
    dialog->SelectAll();
    EXPECT_EQ(dialog->btnRestore->text(), "Terugzetten (500)");

    std::vector<int> progress;
    // Connected before the click, or a value set inside btnRestoreClick() would be missed.
    QObject::connect(dialog->pbRestore, &QProgressBar::valueChanged,
                     [&](int aValue) { progress.push_back(aValue); });
    dialog->btnRestoreClick();
    // Still restoring when the click handler returns: the work goes on from the event loop, which
    // WaitFor() keeps running below.
    EXPECT_TRUE(dialog->Restoring());
    EXPECT_TRUE(dialog->pbRestore->isVisible());
    EXPECT_FALSE(dialog->btnOK->isEnabled());
    bool refusedEveryClose = true;
    ASSERT_TRUE(WaitFor([&] {
        // The attempts stop with the restore, since OK closes the dialog once it is idle and the
        // checks below need it open.
        if (dialog->Restoring()) {
            dialog->btnOK->click();
            QTest::keyClick(dialog, Qt::Key_Escape);
            dialog->reject();
            // Once false this stays false, so one close that got through during any turn is
            // remembered.
            refusedEveryClose = refusedEveryClose && dialog->isVisible();
        }
        return !dialog->Restoring();
    }));
    EXPECT_TRUE(refusedEveryClose);
    EXPECT_GE(progress.size(), 3u) << "one slice restored everything"; // 0, at least two slices
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 500);
    // The callback's count, the dialog's own and the collection's must agree: no item was reported
    // twice, skipped or refused.
    EXPECT_EQ(restored, 500);
    EXPECT_EQ(dialog->RestoredItemsCount(), 500);
    EXPECT_FALSE(dialog->pbRestore->isVisible());
    EXPECT_EQ(dialog->lblNoContent->text(), "Geen tracks in de prullenbak");
    EXPECT_EQ(collection.Tracks().Count(), 500);
    EXPECT_TRUE(dialog->Results().Contains(TTrashResult::trRestored));
    dialog->btnOK->click();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(DlgTrash, AnItemThatCannotBeRestoredStaysListedAndIsSaidSo) {
    // A header that reads and a body that does not (a point count far beyond the file).
    ASSERT_TRUE(QFile::copy(ModelFixture("route_hugecount.rte"), Routes.File("a.rte~")));
    // QFile::copy takes over the permissions of its source, so a read-only fixture would give a
    // read-only copy. This makes it writable either way.
    QFile(Routes.File("a.rte~")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TrashRoute(Routes.Path(), "b.rte", "Amstel");
    QStringList restored;
    TDlgTrash* dialog =
        Open(TTrashType::ttRoute, [&](TObject*, TTrashedItem* aItem) { restored << aItem->Filename(); });
    dialog->SelectAll();
    dialog->btnRestoreClick();
    ASSERT_TRUE(WaitFor([&] { return !dialog->Restoring(); }));
    // The callback ran for the good route alone, and by then the item already carried its name
    // without the "~".
    EXPECT_EQ(restored, QStringList{Routes.File("b.rte")});
    ASSERT_EQ(dialog->lbTrash->count(), 1);
    // The failed item keeps its trashed name, and the title's count drops from 2 to 1.
    EXPECT_EQ(TDlgTrash::ItemOf(dialog->lbTrash->item(0))->Filename(), Routes.File("a.rte~"));
    EXPECT_EQ(dialog->lblTitle->text(), "Routes in de prullenbak (1)");
    EXPECT_TRUE(dialog->lblProblem->isVisible());
    EXPECT_EQ(dialog->lblProblem->text(), "1 item kon niet worden teruggezet");
    EXPECT_TRUE(QFileInfo::exists(Routes.File("a.rte~")));
    SaveShot(dialog, "trash-restore-failed.png");
}

TEST_F(DlgTrash, ANewerLoadReplacesAnOlderOne) {
    TrashRoute(Routes.Path(), "a.rte", "Vecht");
    TTempDir other;
    TrashTrack(other.Path(), "Elders");
    TDlgTrash dialog;
    // No type is set here; the header row expected below shows that a new dialog groups all kinds.
    dialog.SetSources(Sources());
    dialog.show(); // the first load
    TTrashSources second;
    second.TracksDir = other.Path();
    // No events have run since show(), so the first load cannot have delivered its list yet and
    // both loads are under way together.
    dialog.SetSources(second);
    dialog.ShowLoadingTrash();
    dialog.LoadTrashAsync();
    // One for show() and one for LoadTrashAsync().
    EXPECT_EQ(dialog.LoadGeneration(), 2);
    ASSERT_TRUE(WaitFor([&] { return !dialog.LoadingTrash() && dialog.Trash(); }));
    // Both tasks have had time to come back; only the second list is shown.
    QTest::qWait(200);
    // Had the first load's list come through, "# Routes (1)" and Vecht would be here.
    EXPECT_EQ(Rows(&dialog), (QStringList{"# Tracks (1)", "Elders"}));
    EXPECT_EQ(dialog.Trash()->Count(), 1);
}

TEST_F(DlgTrash, EmptyingAsksFirstWaitsForTheRouteSyncAndKeepsWhatCouldNotBeDeleted) {
    TrashRoute(Routes.Path(), "a.rte", "Vecht");
    TrashRoute(Routes.Path(), "b.rte", "Amstel");
    TrashTrack(Tracks.Path(), "Zondag");
    // The sync callback just stores the completion, so the test decides when the sync ends and can
    // look at the dialog while it waits.
    std::function<void()> pendingSync;
    int syncs = 0;
    TTrashResults results;
    bool closed = false;
    auto* dialog = TDlgTrash::ShowTrash(
        TTrashType::ttRoute, nullptr,
        [&](TObject*, TSyncOptions aOptions, std::function<void()> aOnComplete) {
            EXPECT_TRUE(aOptions.IsEmpty());
            ++syncs;
            pendingSync = std::move(aOnComplete);
        },
        [&](TTrashResults aResults) {
            results = aResults;
            closed = true;
        });
    // This dialog is not in Dialogs, as it frees itself after closing; the QPointer turns null
    // when that happens.
    QPointer<TDlgTrash> guard(dialog);
    ASSERT_EQ(TDlgTrash::Current(), dialog);
    // The program's folders are no settings tree here: the dialog is pointed at the test's.
    dialog->SetSources(Sources());
    dialog->LoadTrashAsync();
    // Three is two routes and one track: Trash() holds every kind, though this dialog lists
    // routes. The count also tells this load from the one ShowTrash() started on other folders.
    ASSERT_TRUE(
        WaitFor([&] { return !dialog->LoadingTrash() && dialog->Trash() && dialog->Trash()->Count() == 3; }));

    // "No" deletes nothing.
    dialog->btnPermanentDelete->click();
    ASSERT_TRUE(TDlgConfirm::Current());
    TDlgConfirm::Current()->btnCancel->click();
    // Gives anything the answer may have queued a chance to run; without it the two checks below
    // could pass too early.
    QApplication::processEvents();
    EXPECT_FALSE(dialog->EmptyingTrash());
    EXPECT_EQ(syncs, 0);

    // One route file became something that cannot be deleted as a file.
    ASSERT_TRUE(QFile::remove(Routes.File("b.rte~")));
    // The folder takes the file's name after the list was loaded, so the dialog still holds an
    // item for it. The subfolder keeps it from being empty, so a plain folder removal fails too.
    ASSERT_TRUE(QDir(Routes.Path()).mkpath("b.rte~/inside"));
    dialog->btnPermanentDelete->click();
    ASSERT_TRUE(WaitFor([&] { return TDlgConfirm::Current() != nullptr; }));
    TDlgConfirm::Current()->btnOK->click();
    ASSERT_TRUE(WaitFor([&] { return syncs == 1; }));
    // Nothing goes before the sync has finished, and the dialog does not close meanwhile.
    EXPECT_TRUE(dialog->EmptyingTrash());
    EXPECT_TRUE(QFileInfo::exists(Routes.File("a.rte~")));
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());

    // The deletion happens inside this call, as the next line checks it without waiting. The list
    // is refreshed later, which is why the rows are waited for.
    pendingSync();
    EXPECT_FALSE(QFileInfo::exists(Routes.File("a.rte~")));
    EXPECT_TRUE(QFileInfo::exists(Tracks.File("Zondag.trk~"))); // not of this dialog's kind
    ASSERT_TRUE(WaitFor([&] { return Rows(dialog) == QStringList{"Amstel"}; }));
    EXPECT_TRUE(dialog->lblProblem->isVisible());
    EXPECT_EQ(dialog->lblProblem->text(),
              "1 bestand kon niet worden verwijderd en staat nog in de prullenbak");
    SaveShot(dialog, "trash-emptied.png");

    dialog->btnOK->click();
    // Deferred deletes are sent by hand on each turn, because plain event processing outside a
    // running event loop can leave them queued. Both the callback and the deletion must have
    // happened.
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closed && !guard;
    }));
    // Emptying is reported even though one item stayed behind.
    EXPECT_TRUE(results.Contains(TTrashResult::trEmptied));
    EXPECT_FALSE(results.Contains(TTrashResult::trRestored));
}

TEST_F(DlgTrash, TracksAndLayersAreEmptiedAtOnceWithoutASync) {
    TrashTrack(Tracks.Path(), "Zondag");
    int syncs = 0;
    // The callback is there to be counted, not to finish anything: if the dialog did wait for a
    // sync, Emptied() would not come and the wait below would time out.
    TDlgTrash* dialog =
        Open(TTrashType::ttTrack, nullptr, [&](TObject*, TSyncOptions, std::function<void()>) { ++syncs; });
    dialog->btnPermanentDelete->click();
    ASSERT_TRUE(WaitFor([&] { return TDlgConfirm::Current() != nullptr; }));
    TDlgConfirm::Current()->btnOK->click();
    ASSERT_TRUE(WaitFor([&] { return dialog->Emptied(); }));
    EXPECT_EQ(syncs, 0);
    EXPECT_FALSE(QFileInfo::exists(Tracks.File("Zondag.trk~")));
    // The empty text follows once the list has been refreshed, so it is waited for and not read
    // straight after Emptied().
    ASSERT_TRUE(WaitFor([&] { return dialog->lblNoContent->text() == "Geen tracks in de prullenbak"; }));
    EXPECT_FALSE(dialog->lblProblem->isVisible());
}
