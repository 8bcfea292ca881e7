/*
 * Runs the synchronisation dialog and its result dialog against a loopback account server with a
 * small route store, and checks what the widgets show, down to the drawn colours. The fixture sets
 * up one route to upload, one to download and one trashed; a test adjusts the store, calls
 * Begin(), prepares a sync object and hands it to the dialog. The dialog hooks itself into the
 * handlers of that object, so handlers of a test must be set before the hand-over. A click on the
 * sync button runs the whole synchronisation before it returns, after which rows, icons and texts
 * are compared.
 */
#include "HeldServicePort.h"
#include "RouteStoreServer.h"
#include "uCheckInternet.h"
#include "uDlgSync.h"
#include "uDlgSyncResult.h"
#include "uLocalRoutes.h"
#include "uRoute.h"
#include "uRouteTypes.h"
#include "uSyncListItems.h"
#include "uZevroAPI_Utils.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

// GoogleTest finds this function through the namespace of its argument, so it has to stay in the
// global namespace with QString; inside the unnamed namespace below it would not be found and
// failures would not print readable text.
void PrintTo(const QString& aValue, std::ostream* aOut);

namespace {

// Saves a route with two waypoints and two route points under aPath. A failing ASSERT leaves only
// this helper, not the caller's function; when called from SetUp, the recorded fatal failure still
// keeps the test body from running.
void WriteRoute(const QString& aPath, const QString& aTitle,
                TLocalRouteStatus aStatus = TLocalRouteStatus::lrsNotSynced) {
    TRoute route;
    route.DisableUpdate();
    route.SetTitle(aTitle);
    route.AddWaypoint(52.0, 5.0);
    route.AddWaypoint(52.1, 5.1);
    route.AddRoutepoint(52.0, 5.0);
    route.AddRoutepoint(52.1, 5.1);
    route.SyncData().SetLocalRouteStatus(aStatus);
    ASSERT_TRUE(route.SaveToFile(aPath));
}

// Lets the program's own export build the KMZ, so the store serves what a real route file looks
// like. The bytes are read into the returned string before the temporary folder goes out of scope.
std::string KmzOf(const QString& aTitle) {
    TTempDir dir;
    TRoute route;
    route.DisableUpdate();
    route.SetTitle(aTitle);
    route.AddWaypoint(53.0, 6.0);
    route.AddWaypoint(53.2, 6.2);
    route.AddRoutepoint(53.0, 6.0);
    route.AddRoutepoint(53.2, 6.2);
    route.SetFilename(dir.File("x.rte"));
    return ReadFile(route.ExportKMZ(TRouteConvention::rcNone, dir.Path())).toStdString();
}

// Whether the picture shows aColor (within a small tolerance) in an icon, left of its glyph.
bool ShowsColour(QWidget* aTop, QWidget* aWidget, const QColor& aColor) {
    // The whole top window is grabbed, not the icon alone, so an icon that is marked visible but
    // covered or not painted fails the check.
    const QImage image = aTop->grab().toImage();
    // Samples one pixel, 3 from the icon's left edge and halfway down. aTop must be an ancestor of
    // aWidget, otherwise mapTo() gives no usable position.
    const QPoint centre = aWidget->mapTo(aTop, QPoint(3, aWidget->height() / 2));
    const QColor seen = image.pixelColor(centre);
    // Each channel may be off by at most 23: a red of 200 matches 223 but not 224.
    return std::abs(seen.red() - aColor.red()) < 24 && std::abs(seen.green() - aColor.green()) < 24 &&
           std::abs(seen.blue() - aColor.blue()) < 24;
}

// The icons a row shows, by name, and whether each is really drawn in its colour.
QStringList IconsShown(QWidget* aTop, TSyncItemView* aView) {
    // The names come out in the order of the list below, not in their order on screen, so the
    // expected lists in the tests must follow it: iconInProgress comes before iconUpload.
    QStringList shown;
    for (const QString& name :
         {cIconInProgress, cIconUpload, cIconDownload, cIconUpdate, cIconNoUpdate, cIconOK, cIconFailed})
        if (aView->IconVisible(name)) {
            EXPECT_TRUE(ShowsColour(aTop, aView->Icon(name), SyncIconColor(name))) << name.toStdString();
            // Keeps the part before the first dot, which is how the tests write the names.
            shown << name.section('.', 0, 0);
        }
    return shown;
}

// With QFMX_SCREENSHOTS set to a folder, the dialogs are saved there as pictures to look at.
void SaveScreenshot(QWidget* aWidget, const char* aName) {
    // An unset variable reads as an empty string and then nothing is saved. The folder must exist
    // already, as saving a picture does not create it; the outcome of a test does not depend on
    // it.
    const QString folder = qEnvironmentVariable("QFMX_SCREENSHOTS");
    if (!folder.isEmpty())
        aWidget->grab().save(folder + QLatin1Char('/') + QLatin1String(aName) + QLatin1String(".png"));
}

class DlgSync : public ::testing::Test {
protected:
    // Gives each test the same three cases: IJssel is only on the server and leads to a download,
    // Vecht is only local and leads to an upload, and Oud is marked deleted and renamed to end in
    // a tilde, so it is listed as "Oud *" without an action. The server is not started here, so a
    // test can still change the store first.
    void SetUp() override {
        ASSERT_TRUE(AccountPki().Ok);
        Checker.SetSkipTest(true); // every service answers
        Store.Put("aaaaaaaa-0000-0000-0000-000000000001",
                  {"IJssel", "van de server", "IJssel.kmz", KmzOf("IJssel"), 1766000000, 0});
        WriteRoute(Dir.File("Vecht.rte"), QStringLiteral("Vecht"));
        WriteRoute(Dir.File("Oud.rte"), QStringLiteral("Oud"), TLocalRouteStatus::lrsDeleted);
        ASSERT_TRUE(QFile::rename(Dir.File("Oud.rte"), Dir.File("Oud.rte~")));
    }
    // Separate from SetUp so that a test can call Store.RefuseStores() before the server runs.
    // Prepare() fetches the route list through the module, so this has to come first.
    void Begin() {
        Server.Start();
        PrepareModule(Module, Server);
        Module.OverrideToken(QStringLiteral("TOKEN-1"));
    }
    // The sync object as the main window prepares it for the dialog.
    std::unique_ptr<TZevroAPI_SyncRoutes> Prepare(bool aPlan) {
        // The sync object takes ownership of the local routes but gets only a pointer to the
        // module's remote routes. It must therefore not outlive the module, which holds because
        // tests keep it as a local variable and the module is a fixture member.
        auto sync = std::make_unique<TZevroAPI_SyncRoutes>(true, &Module);
        sync->SetOptions({TSyncOption::soAcionsBeforeSync, TSyncOption::soLogDetailed});
        sync->SetOnLog([this](const QString& aMessage, TLogLevel) { Log << aMessage; });
        auto local = std::make_unique<TLocalRoutes>();
        local->SetRootDir(Dir.Path());
        local->Update();
        sync->SetLocalRoutes(std::move(local));
        // The list must be fetched before the actions are built, because the plan compares the
        // local routes with the remote ones. With aPlan false the planning is left to the run
        // itself.
        EXPECT_TRUE(Module.GetMyRoutesList());
        sync->SetRemoteRoutes(&Module.RemoteRoutes());
        if (aPlan)
            sync->BuildActions();
        return sync;
    }
    static QStringList Texts(TDlgSync& aDialog, QListWidget* aList) {
        QStringList texts;
        for (int i = 0; i < aList->count(); ++i)
            texts << aDialog.ItemView(aList->item(i))->Text();
        return texts;
    }

    // Members are destroyed in reverse order, so the store, which refers to the server, goes
    // before it. The TStopServerFirst in a test body is a local variable and is gone before any of
    // these members.
    TAccountServer Server;
    TRouteStore Store{Server};
    TZevroAPIDataModule Module;
    TCheckInternet Checker;
    TTempDir Dir;
    QStringList Log;
};

// Follows one planned run from the opened dialog to its destruction: kind icons first, then
// progress icons, then refreshed lists, and last the handlers given back.
TEST_F(DlgSync, PlannedIconsThenProgressThenFreshLists) {
    TStopServerFirst stopFirst{Server};
    Begin();
    auto sync = Prepare(true);
    QStringList before;
    bool ownAfterAction = false;
    // Held by pointer because the test destroys it halfway, while the sync object lives on. The
    // handler below reads the dialog through this variable, so it may not be called after the
    // reset.
    std::unique_ptr<TDlgSync> dialog = std::make_unique<TDlgSync>(nullptr, &Module, &Checker);
    // The main window's handlers stay in the chain while the dialog has the object.
    sync->SetOnBeforeSyncAction([&](TObject*, TSyncAction* aAction) {
        for (QListWidgetItem* item :
             {dialog->LocalListItemByAction(aAction), dialog->RemoteListItemByAction(aAction)})
            if (TSyncItemView* view = dialog->ItemView(item))
                before << view->Text() + ": " + IconsShown(dialog.get(), view).join(',');
        if (before.size() == 3)
            SaveScreenshot(dialog.get(), "sync-during");
    });
    sync->SetOnAfterSyncAction([&](TObject*, TSyncAction*) { ownAfterAction = true; });
    // Comes after both handlers are set, since the dialog takes over what it finds and passes
    // calls on. Setting them later would replace the dialog's own handlers.
    dialog->SetSyncThread(sync.get());
    dialog->show();
    ASSERT_TRUE(WaitFor([&] { return !dialog->AskingService(); }));

    // Before the run: only the kind icons of the planned actions, the trashed route marked;
    // the planned download's new record is listed too (it has no local name yet).
    EXPECT_EQ(Texts(*dialog, dialog->lbLocal), QStringList({"Oud *", "Vecht", ""}));
    // Row 2 is the nameless record of the planned download. It already carries the download icon,
    // as the remote row for IJssel does.
    EXPECT_EQ(IconsShown(dialog.get(), dialog->ItemView(dialog->lbLocal->item(2))),
              QStringList({"iconDownload"}));
    EXPECT_EQ(Texts(*dialog, dialog->lbRemote), QStringList({"IJssel"}));
    EXPECT_EQ(IconsShown(dialog.get(), dialog->ItemView(dialog->lbLocal->item(0))), QStringList());
    EXPECT_EQ(IconsShown(dialog.get(), dialog->ItemView(dialog->lbLocal->item(1))),
              QStringList({"iconUpload"}));
    EXPECT_EQ(IconsShown(dialog.get(), dialog->ItemView(dialog->lbRemote->item(0))),
              QStringList({"iconDownload"}));
    EXPECT_TRUE(dialog->btnSync->isEnabled());
    EXPECT_FALSE(dialog->layoutWarning->isVisible());
    EXPECT_FALSE(dialog->ProgressBar->isVisible());
    SaveScreenshot(dialog.get(), "sync-planned");

    // During the run each route shows that it is being worked on.
    dialog->btnSync->click();
    // The click has returned, so the run is complete. The upload of Vecht has only a local row and
    // gives one entry; the download has a local row, still without a name, and a remote one and
    // gives two, three in all.
    EXPECT_EQ(before, QStringList({"Vecht: iconInProgress,iconUpload", ": iconInProgress,iconDownload",
                                   "IJssel: iconInProgress,iconDownload"}));
    EXPECT_TRUE(ownAfterAction);
    EXPECT_EQ(sync->Actions()->ErrorCount(), 0);
    EXPECT_TRUE(Log.contains(QStringLiteral("SyncRoutes start")));

    // After it: fresh lists without icons, the button stays off, the progress bar full.
    QApplication::processEvents();
    // The list is now built from the files on disk, so the downloaded IJssel has its name and its
    // place in the order, where the planned list had an empty row at the end.
    EXPECT_EQ(Texts(*dialog, dialog->lbLocal), QStringList({"IJssel", "Oud *", "Vecht"}));
    for (int i = 0; i < dialog->lbLocal->count(); ++i)
        EXPECT_EQ(IconsShown(dialog.get(), dialog->ItemView(dialog->lbLocal->item(i))), QStringList());
    // Sorted here because the test does not depend on the order in which the server lists its
    // routes.
    QStringList remote = Texts(*dialog, dialog->lbRemote);
    remote.sort();
    EXPECT_EQ(remote, QStringList({"IJssel", "Vecht"}));
    EXPECT_FALSE(dialog->btnSync->isEnabled());
    EXPECT_TRUE(dialog->ProgressBar->isVisible());
    SaveScreenshot(dialog.get(), "sync-after");
    EXPECT_EQ(dialog->ProgressBar->value(), 1);
    // The run's actions still refer to living records: the result dialog can show them.
    EXPECT_EQ(sync->Actions()->Items(0)->SyncData()->LocalRouteName, QStringLiteral("Vecht"));

    // Closing marks the run finished; destroying the dialog gives the object its handlers back.
    sync->SetSyncStatus(TSyncStatus::ssInProgress);
    // The status was put back to in progress just before, so the finished status checked next can
    // only come from Done().
    dialog->Done(TModalResult::mrOk);
    EXPECT_EQ(sync->SyncStatus(), TSyncStatus::ssFinished);
    dialog.reset();
    // Cleared first, so that it can only become true again through the test's own handler. That
    // handler ignores its arguments, so the null pointers are harmless. The test never set a
    // progress handler, so that one must be empty again.
    ownAfterAction = false;
    sync->OnAfterSyncAction()(nullptr, nullptr);
    EXPECT_TRUE(ownAfterAction);
    EXPECT_FALSE(static_cast<bool>(sync->OnProgress()));
}

TEST_F(DlgSync, UnplannedActionsShowTheirIconsAsTheyRunAndFailuresTheirHint) {
    // Only uploads are refused; the download in the same run still succeeds, which gives one
    // failed and one good row to compare.
    Store.RefuseStores();
    TStopServerFirst stopFirst{Server};
    Begin();
    auto sync = Prepare(false);
    TDlgSync dialog(nullptr, &Module, &Checker);
    QStringList after;
    // The dialog updates the row before it calls this handler, so the result icon is already
    // there. An entry is text, icons and tooltip: the refused upload gives "Vecht: iconFailed
    // store full (500)", while the download has an empty tooltip and ends in a space after iconOK.
    sync->SetOnAfterSyncAction([&](TObject*, TSyncAction* aAction) {
        for (QListWidgetItem* item :
             {dialog.LocalListItemByAction(aAction), dialog.RemoteListItemByAction(aAction)})
            if (TSyncItemView* view = dialog.ItemView(item))
                after << view->Text() + ": " + IconsShown(&dialog, view).join(',') + " " + view->toolTip();
        if (after.size() == 1)
            SaveScreenshot(&dialog, "sync-failed-upload");
    });
    dialog.SetSyncThread(sync.get());
    dialog.show();
    ASSERT_TRUE(WaitFor([&] { return !dialog.AskingService(); }));
    // Without a plan there is no action to show yet, so no row in either list has an icon before
    // the click.
    for (QListWidget* list : {dialog.lbLocal, dialog.lbRemote})
        for (int i = 0; i < list->count(); ++i)
            EXPECT_EQ(IconsShown(&dialog, dialog.ItemView(list->item(i))), QStringList());

    dialog.btnSync->click();
    // Planned only now, the download has no row of its own in the local list.
    EXPECT_EQ(after, QStringList({"Vecht: iconFailed store full (500)", "IJssel: iconOK "}));
}

TEST_F(DlgSync, WithoutInternetTheButtonIsOffAndTheWarningShows) {
    TStopServerFirst stopFirst{Server};
    Begin();
    auto sync = Prepare(true);
    // Wins over the skipped test from SetUp: although every service counts as answering, the
    // dialog must report that there is no internet.
    Checker.SetOfflineByUser(true);
    auto* dialog = new TDlgSync(nullptr, &Module, &Checker);
    dialog->SetSyncThread(sync.get());
    dialog->show();
    ASSERT_TRUE(WaitFor([&] { return !dialog->AskingService(); }));
    EXPECT_FALSE(dialog->btnSync->isEnabled());
    ASSERT_TRUE(dialog->layoutWarning->isVisible());
    EXPECT_EQ(dialog->lblWarning->text(), QStringLiteral("Geen internet"));
    // The warning's red text is drawn somewhere in its label.
    const QImage image = dialog->grab().toImage();
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=
    // in the loops: top 10 with height 20 ends at 29.
    const QRect label(dialog->lblWarning->mapTo(dialog, QPoint(0, 0)), dialog->lblWarning->size());
    int red = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x) {
            // A pixel counts when red is above 150 and green and blue are below 110, so white and
            // grey do not. More than 10 are asked for rather than an exact number, because that
            // varies with the font.
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 110 && c.blue() < 110;
        }
    EXPECT_GT(red, 10);
    SaveScreenshot(dialog, "sync-offline");
    dialog->hide();

    // The same dialog is shown a second time and must ask again: the new answer switches the
    // button on and takes the warning away.
    Checker.SetOfflineByUser(false);
    dialog->show();
    ASSERT_TRUE(WaitFor([&] { return !dialog->AskingService(); }));
    EXPECT_TRUE(dialog->btnSync->isEnabled());
    EXPECT_FALSE(dialog->layoutWarning->isVisible());
    delete dialog;
}

// A service that keeps the probe waiting: the dialog opens at once and stays live, the button
// stays off and no warning shows until the answer; then the warning comes. A dialog closed
// while the question is out gets no answer.
TEST_F(DlgSync, ASlowServiceLeavesTheDialogLiveUntilItsAnswer) {
    THeldServicePort held("127.66.14.1");
    REQUIRE_HELD(held);
    TStopServerFirst stopFirst{Server};
    Begin();
    auto sync = Prepare(true);
    // Makes the checker really ask, so the held port can keep the question open. This comes after
    // Prepare(), which has fetched the route list by then.
    Checker.SetSkipTest(false);
    // Deleted while its question is still out. The checker is shared with the second dialog and
    // lives longer than both, so a late answer must not reach the deleted one.
    auto* closed = new TDlgSync(nullptr, &Module, &Checker);
    closed->show();
    EXPECT_TRUE(closed->AskingService());
    delete closed;

    TDlgSync dialog(nullptr, &Module, &Checker);
    dialog.SetSyncThread(sync.get());
    dialog.show();
    // Ten ticks of 20 ms mean the event loop has run for about 200 ms. A dialog that blocked while
    // asking would let no tick through.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);
    // The lists are there while the question is out, and the event loop goes on.
    ASSERT_TRUE(WaitFor([&] { return ticks >= 10; }));
    // Checked after the ticks, so the lists, button and warning below are known to be seen while
    // the question is still open.
    ASSERT_TRUE(dialog.AskingService());
    EXPECT_EQ(Texts(dialog, dialog.lbRemote), QStringList({"IJssel"}));
    EXPECT_FALSE(dialog.btnSync->isEnabled());
    EXPECT_FALSE(dialog.layoutWarning->isVisible());

    // The closed dialog's question is answered first (and dropped), then this one's.
    ASSERT_TRUE(WaitFor([&] { return !dialog.AskingService(); }, std::chrono::seconds(20)));
    EXPECT_FALSE(dialog.btnSync->isEnabled());
    EXPECT_TRUE(dialog.layoutWarning->isVisible());
}

// Opening still asks the service, but without a sync object there are no routes to list; the click
// must come back with both lists empty.
TEST_F(DlgSync, WithoutASyncObjectNothingHappens) {
    TDlgSync dialog(nullptr, &Module, &Checker);
    dialog.show();
    ASSERT_TRUE(WaitFor([&] { return !dialog.AskingService(); }));
    dialog.btnSync->click();
    EXPECT_EQ(dialog.lbLocal->count(), 0);
    EXPECT_EQ(dialog.lbRemote->count(), 0);
}

class DlgSyncResult : public DlgSync {};

// Runs the synchronisation without the sync dialog and with uploads refused, so that one of two
// actions fails. Filter 1 then shows the failed one only, and the check box switches to all.
TEST_F(DlgSyncResult, FilterRowsAndClipboardReport) {
    Store.RefuseStores();
    TStopServerFirst stopFirst{Server};
    Begin();
    auto sync = Prepare(true);
    sync->SyncRoutes();
    ASSERT_EQ(sync->Actions()->Count(), 2);
    ASSERT_EQ(sync->Actions()->ErrorCount(), 1);

    TDlgSyncResult* dialog = TDlgSyncResult::ShowResult(nullptr, sync->Actions(), 1);
    ASSERT_NE(dialog, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(dialog->lblTitle->text(), QStringLiteral("Route synchronisatie resultaat"));
    EXPECT_FALSE(dialog->cbShowAll->isChecked());
    ASSERT_EQ(dialog->lbMain->count(), 1);
    // Gives null when the row holds another kind of widget, so the pointer is checked before use.
    auto* failed = dynamic_cast<TSyncResultItemView*>(dialog->lbMain->itemWidget(dialog->lbMain->item(0)));
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->Text(), QStringLiteral("Vecht"));
    EXPECT_EQ(failed->Detail(), QStringLiteral("niet geplaatst op de server"));
    EXPECT_EQ(failed->ErrorMessage(), QStringLiteral("De server kon de actie niet uitvoeren"));
    EXPECT_EQ(failed->height(), TSyncResultItemView::cErrorHeight);
    // The failed row is drawn on its error colour.
    const QImage image = dialog->grab().toImage();
    // A point 4 pixels in from the top right corner, where only the background is expected; the
    // colour is therefore compared exactly, without the tolerance used for icons.
    const QPoint corner = failed->mapTo(dialog, QPoint(failed->width() - 4, 4));
    EXPECT_EQ(image.pixelColor(corner), TSyncResultItemView::cErrorColor);
    SaveScreenshot(dialog, "result-failed");

    // Times and IDs differ per run, so the expected line is built from the action's own record.
    // The remote name, file name and ID are empty or null because the upload never reached the
    // store. The 2 in brackets is the error code, the one whose text the row shows.
    const TSyncAction* upload = sync->Actions()->Items(0);
    const TLocalRoute* record = upload->SyncData();
    const QString expected =
        QStringLiteral(
            "Upload: Status: store full (500) (2); Local: Vecht, %1, Vecht.rte (%2); Remote: , %3, "
            " (%4)\r\n")
            .arg(FormatDateTime(QStringLiteral("yyyymmdd hhnn"), record->LocalRouteModified),
                 GUIDToBracedText(record->LocalRouteID),
                 FormatDateTime(QStringLiteral("yyyymmdd hhnn"), record->RemoteRoute().Modified),
                 GUIDToBracedText(QUuid()));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    EXPECT_TRUE(dialog->txtClipboard->isVisible());

    dialog->cbShowAll->setChecked(true);
    ASSERT_EQ(dialog->lbMain->count(), 2);
    // The row is looked up again because the list was filled anew. The download is the second
    // action and so the second row.
    auto* done = dynamic_cast<TSyncResultItemView*>(dialog->lbMain->itemWidget(dialog->lbMain->item(1)));
    EXPECT_EQ(done->Text(), QStringLiteral("IJssel"));
    EXPECT_EQ(done->Detail(), QStringLiteral("Opgehaald van server"));
    EXPECT_EQ(done->height(), TSyncResultItemView::cHeight);
    SaveScreenshot(dialog, "result-all");
    // The report follows the filter: two rows give two lines, each closed by its own line end. The
    // successful download has no status text, which leaves two spaces before its code 0.
    EXPECT_EQ(QGuiApplication::clipboard()->text().count(QStringLiteral("\r\n")), 2);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(
        QLatin1String("\r\nDownload: Status:  (0); Local: IJssel")));
    dialog->cbShowAll->setChecked(false);
    EXPECT_EQ(dialog->lbMain->count(), 1);
    dialog->Done(TModalResult::mrOk);
    QApplication::processEvents();
}

// Needs no routes or server. With filter 1 and nothing to report no dialog is made, with filter 0
// even an empty list gets one, and a null list gives none at all.
TEST(DlgSyncResultShow, FiltersDecideWhetherItShows) {
    TSyncActions none;
    EXPECT_EQ(TDlgSyncResult::ShowResult(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(TDlgSyncResult::ShowResult(nullptr, &none, 1), nullptr);
    // Filled beforehand, so that the empty text afterwards shows that the dialog replaced it
    // rather than left it alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    TDlgSyncResult* dialog = TDlgSyncResult::ShowResult(nullptr, &none, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->lbMain->count(), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
    dialog->Done(TModalResult::mrOk);
    QApplication::processEvents();

    // The two arrays run in step and the loop is bounded by the codes, so a new code needs its
    // text at the same position. 99 stands for a code without a text of its own and gets the
    // general one.
    const int codes[] = {1, 2, 10, 11, 20, 99};
    const char* const texts[] = {"Actie kon niet worden voltooid",
                                 "De server kon de actie niet uitvoeren",
                                 "De lokale route kon niet worden gelezen",
                                 "De lokale route kon niet worden voorbereid",
                                 "De ontvangen route kon niet worden verwerkt",
                                 "Onbekende synchronisatiefout"};
    for (size_t i = 0; i < std::size(codes); ++i)
        EXPECT_EQ(SyncResultErrorText(codes[i]), QString::fromUtf8(texts[i]));
}

} // namespace
// The quotes make empty strings and trailing spaces visible in a failure message, which matters
// for values such as "IJssel: iconOK ".
void PrintTo(const QString& aValue, std::ostream* aOut) {
    *aOut << '"' << aValue.toStdString() << '"';
}
