#include "HeldServicePort.h"
#include "MainWindowProfile.h"
#include "RouteStoreServer.h"
#include "uCheckInternet.h"
#include "uCommandEngine.h"
#include "uContentFrameRoute.h"
#include "uDlgInfoCommands.h"
#include "uDlgSync.h"
#include "uDlgSyncResult.h"
#include "uDlgTrash.h"
#include "uFormMain_RouteSync.h"
#include "uFormMain_RoutesPage.h"
#include "uFrameMap.h"
#include "uFrameMapRoutes.h"
#include "uFrameNotification.h"
#include "uFrameSettings_routes.h"
#include "uGlobalParams.h"
#include "uLocalRoutes.h"
#include "uRoute.h"
#include "uRouteSettings.h"
#include "uRouteTypes.h"
#include "uRoutes.h"
#include "uSyncListItems.h"
#include "uZevroAPI_SyncTypes.h"
#include "uZevroAPI_Utils.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <condition_variable>
#include <optional>

void PrintTo(const QString& aValue, std::ostream* aOut);

namespace {

using SO = TSyncOption;

void WriteRoute(const QString& aPath, const QString& aTitle,
                TLocalRouteStatus aStatus = TLocalRouteStatus::lrsNotSynced) {
    TRoute route;
    route.DisableUpdate();
    route.SetTitle(aTitle);
    route.AddWaypoint(52.0, 5.0);
    route.AddWaypoint(52.05, 5.05);
    route.AddWaypoint(52.1, 5.1);
    route.AddRoutepoint(52.0, 5.0);
    route.AddRoutepoint(52.1, 5.1);
    route.SyncData().SetLocalRouteStatus(aStatus);
    route.SetState({TRouteState::rsImporting});
    route.SetDateModified(45000.5);
    ASSERT_TRUE(route.SaveToFile(aPath));
}

std::string KmzOf(const QString& aTitle, int aWaypoints = 2) {
    TTempDir dir;
    TRoute route;
    route.DisableUpdate();
    route.SetTitle(aTitle);
    for (int i = 0; i < aWaypoints; ++i)
        route.AddWaypoint(53.0 + 0.1 * i, 6.0 + 0.1 * i);
    route.AddRoutepoint(53.0, 6.0);
    route.AddRoutepoint(53.2, 6.2);
    route.SetFilename(dir.File("x.rte"));
    return ReadFile(route.ExportKMZ(TRouteConvention::rcNone, dir.Path())).toStdString();
}

TStoredRoute Stored(const std::string& aName, const std::string& aFile, std::int64_t aModified,
                    int aWaypoints = 2) {
    return {aName, "van de server", aFile, KmzOf(QString::fromStdString(aName), aWaypoints), aModified, 0};
}

struct TLoaded {
    QStringList Names;
    TDateTime Modified = 0;
    TLocalRouteStatus Status = TLocalRouteStatus::lrsSynced;
};

TLoaded Load(const QString& aPath) {
    TRoute route;
    route.SetFilename(aPath);
    route.LoadFromFile(true);
    TLoaded loaded;
    for (TWaypoint* waypoint : *route.Waypoints())
        loaded.Names << waypoint->Name();
    loaded.Modified = route.DateModified();
    loaded.Status = route.SyncData().LocalRouteStatus();
    return loaded;
}

// With QFMX_SCREENSHOTS set to a folder, the dialogs are saved there as pictures to look at.
void SaveScreenshot(QWidget* aWidget, const char* aName) {
    const QString folder = qEnvironmentVariable("QFMX_SCREENSHOTS");
    if (!folder.isEmpty())
        aWidget->grab().save(folder + QLatin1Char('/') + QLatin1String(aName) + QLatin1String(".png"));
}

// Holds the account's list answer back until opened.
class TGate {
public:
    void Close() {
        std::lock_guard guard(fLock);
        fOpen = false;
    }
    void Open() {
        {
            std::lock_guard guard(fLock);
            fOpen = true;
        }
        fChanged.notify_all();
    }
    void Pass() {
        std::unique_lock guard(fLock);
        ++fWaiting;
        fChanged.wait(guard, [this] { return fOpen; });
        --fWaiting;
    }
    bool Waiting() {
        std::lock_guard guard(fLock);
        return fWaiting > 0;
    }

private:
    std::mutex fLock;
    std::condition_variable fChanged;
    bool fOpen = true;
    int fWaiting = 0;
};

class RouteSync : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AccountPki().Ok) << "openssl could not make the test certificates";
        ASSERT_TRUE(QDir().mkpath(Folder()));
        Checker.SetSkipTest(true); // the service answers
        Store.OnListServed([this] { Gate.Pass(); });
        Routes.SetRouteServices(RouteSettings.RouteServices());
        Routes.SetRootDir(Folder());
        Sync.SetModule(&Module);
        Sync.SetChecker(&Checker);
        Sync.SetRoutes(&Routes);
        Sync.SetRouteSettings(&RouteSettings);
        Sync.OnNotify = [this](TMsgDlgType aType, const QString& aText) { Notes.push_back({aType, aText}); };
        Sync.OnLog = [](const QString&, TLogLevel) {};
        Server.Start();
        PrepareModule(Module, Server);
        Module.OverrideToken(QStringLiteral("TOKEN-1"));
    }
    void TearDown() override {
        Gate.Open();
        EXPECT_TRUE(WaitFor([this] { return !Sync.IsRouteSyncRunning(); }));
        if (TDlgSyncResult* result = Sync.ResultDialog())
            result->Done(TModalResult::mrOk);
        WaitFor([this] { return Sync.WorkerCount() == 0; }, std::chrono::milliseconds(500));
        Server.Stop();
        paramDisableRouteSync = false;
    }
    QString Folder() const { return Dir.File(QStringLiteral("routes")); }
    QString Route(const QString& aName) const { return Folder() + QLatin1Char('/') + aName; }
    // One run with its completion; true when it completed.
    // A two-point route of the list, saved to its file; null when the save failed.
    TRoute* SavedRoute(const QString& aTitle) {
        TRoute* route = Routes.Add();
        route->SetTitle(aTitle);
        route->AddWaypoint(51.9, 5.0);
        route->AddWaypoint(51.85, 5.3);
        route->UpdateRoutepointsFromWaypoints();
        return route->SaveToFile() ? route : nullptr;
    }
    bool RunSync(TSyncOptions aOptions = {}, bool aBackground = false) {
        int completed = 0;
        Sync.SyncRoutes(
            aOptions, [&completed] { ++completed; }, aBackground);
        const bool done = WaitFor([&] { return completed > 0 && !Sync.IsRouteSyncRunning(); });
        EXPECT_EQ(completed, 1);
        return done;
    }
    int ListRequests() const {
        int count = 0;
        for (const auto& request : Server.Requests())
            count += request.Method == "GET" && request.Param("id").empty();
        return count;
    }
    QStringList NoteTexts() const {
        QStringList texts;
        for (const auto& note : Notes)
            texts << note.second;
        return texts;
    }

    TGate Gate;
    TAccountServer Server;
    TRouteStore Store{Server};
    TZevroAPIDataModule Module;
    TCheckInternet Checker;
    TTempDir Dir;
    TRouteSettings RouteSettings{nullptr};
    TRoutes Routes{nullptr};
    QWidget Owner;
    std::vector<std::pair<TMsgDlgType, QString>> Notes;
    TRouteSyncController Sync{&Owner};
};

// Requests that start nothing: the callback runs (at once, or once the service has answered),
// no worker is made, and the user is told only of a missing service or an active route, and
// only when asked to inform.
TEST_F(RouteSync, RefusedStartsCompleteAtOnce) {
    WriteRoute(Route("Vecht.rte"), QStringLiteral("Vecht"));
    Routes.Reload();
    struct TCase {
        const char* Name;
        bool AutoSync, ServiceDown, RouteActive, Deleting;
        TSyncOptions Options;
        QString Message;
    };
    const TCase cases[] = {
        {"auto sync off", false, false, false, false, {SO::soInformUser}, {}},
        {"service down, silent", true, true, false, false, {}, {}},
        {"service down, inform",
         true,
         true,
         false,
         false,
         {SO::soInformUser},
         QStringLiteral("Geen internet beschikbaar voor synchronisatie")},
        {"route active, silent", true, false, true, false, {}, {}},
        {"route active, inform",
         true,
         false,
         true,
         false,
         {SO::soInformUser},
         QStringLiteral("Synchronisatie niet mogelijk: er is een route actief")},
        {"page deleting", true, false, false, true, {SO::soInformUser}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Notes.clear();
        RouteSettings.SetEnableAutoSync(c.AutoSync);
        Checker.SetOfflineByUser(c.ServiceDown);
        if (c.RouteActive)
            Routes.MarkRouteActive(Routes.Routes().Items(0));
        int cancelled = 0;
        Sync.Page.CancelSync = [&cancelled] { ++cancelled; };
        Sync.Page.DeletingRoutes = [&c] { return c.Deleting; };
        int completed = 0;
        Sync.DoRequestSync(nullptr, c.Options, [&completed] { ++completed; });
        EXPECT_TRUE(WaitFor([&] { return completed > 0 && !Sync.IsRouteSyncRunning(); }));
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(Sync.WorkerCount(), 0);
        EXPECT_FALSE(Sync.FetchingRemoteRoutes());
        EXPECT_EQ(NoteTexts(), c.Message.isEmpty() ? QStringList() : QStringList{c.Message});
        EXPECT_EQ(cancelled, (c.ServiceDown || c.RouteActive) ? 1 : 0);
        Routes.MarkRouteInactive(Routes.Routes().Items(0));
    }
    Checker.SetOfflineByUser(false);
    Sync.Page = {};
    EXPECT_EQ(ListRequests(), 0);
}

// While the account's list is on its way the window stays responsive: a second request
// completes at once, the close is refused, and the first run goes on undisturbed.
TEST_F(RouteSync, SecondRequestDuringRunCompletesAtOnce) {
    WriteRoute(Route("Vecht.rte"), QStringLiteral("Vecht"));
    Gate.Close();
    int first = 0;
    Sync.SyncRoutes(
        {}, [&first] { ++first; }, false);
    ASSERT_TRUE(WaitFor([this] { return Gate.Waiting(); }));
    EXPECT_TRUE(Sync.FetchingRemoteRoutes());
    EXPECT_TRUE(Sync.IsRouteSyncRunning());
    EXPECT_TRUE(Sync.BlocksClose());

    int second = 0;
    Sync.SyncRoutes(
        {SO::soInformUser}, [&second] { ++second; }, false);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(Notes.empty());

    Gate.Open();
    ASSERT_TRUE(WaitFor([&] { return first == 1 && !Sync.IsRouteSyncRunning(); }));
    EXPECT_FALSE(Sync.BlocksClose());
    EXPECT_EQ(ListRequests(), 1);
    EXPECT_TRUE(Store.ByName("Vecht").has_value());
}

// A service that keeps the probe waiting: the request is out without the window waiting (its
// event loop goes on), a second request completes at once, a closed route's sync waits and
// the window may close. The answer, no, refuses the request as before and drops the waiting
// route, which stays saved.
TEST_F(RouteSync, WhileTheServiceIsAskedTheWindowGoesOn) {
    THeldServicePort held("127.66.14.3");
    REQUIRE_HELD(held);
    Checker.SetSkipTest(false);
    WriteRoute(Route("Vecht.rte"), QStringLiteral("Vecht"));
    int cancelled = 0;
    Sync.Page.CancelSync = [&cancelled] { ++cancelled; };
    int first = 0;
    Sync.SyncRoutes(
        {SO::soInformUser}, [&first] { ++first; }, false);
    EXPECT_TRUE(Sync.AskingService());
    EXPECT_TRUE(Sync.IsRouteSyncRunning());
    EXPECT_FALSE(Sync.BlocksClose());

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);
    ASSERT_TRUE(WaitFor([&] { return ticks >= 10; }));
    ASSERT_TRUE(Sync.AskingService());
    int second = 0;
    Sync.SyncRoutes(
        {SO::soInformUser}, [&second] { ++second; }, false);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
    TRoute* route = SavedRoute(QStringLiteral("Linge"));
    ASSERT_TRUE(route);
    Sync.SyncRoute(route);
    EXPECT_EQ(Sync.PendingRouteSyncs(), 1);

    ASSERT_TRUE(WaitFor([&] { return first == 1; }));
    EXPECT_EQ(NoteTexts(), QStringList{QStringLiteral("Geen internet beschikbaar voor synchronisatie")});
    EXPECT_GE(cancelled, 1);
    ASSERT_TRUE(WaitFor([&] { return Sync.PendingRouteSyncs() == 0 && !Sync.IsRouteSyncRunning(); }));
    EXPECT_EQ(Sync.WorkerCount(), 0);
    EXPECT_EQ(ListRequests(), 0);
    EXPECT_TRUE(QFile::exists(Route("Linge.rte")));
    Sync.Page = {};
}

// A sync dialog closed, or the window gone, before the service answered: nothing starts, and
// the answer finds nothing left to do.
TEST_F(RouteSync, NothingStartsWhenTheAskerWentBeforeTheAnswer) {
    WriteRoute(Route("Vecht.rte"), QStringLiteral("Vecht"));
    Sync.ExecSyncCommand(QStringLiteral("ANY"));
    ASSERT_TRUE(Sync.AskingService());
    Sync.SyncDialog()->Done(TModalResult::mrCancel);
    ASSERT_TRUE(WaitFor([this] { return !Sync.IsRouteSyncRunning() && Sync.SyncDialog() == nullptr; }));
    EXPECT_EQ(Sync.WorkerCount(), 0);
    EXPECT_EQ(ListRequests(), 0);

    int completed = 0;
    Sync.SyncRoutes(
        {}, [&completed] { ++completed; }, false);
    ASSERT_TRUE(Sync.AskingService());
    Sync.Shutdown();
    EXPECT_FALSE(Sync.IsRouteSyncRunning());
    WaitFor([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(ListRequests(), 0);
    EXPECT_FALSE(Store.ByName("Vecht").has_value());
}

// One download, one upload and one failed download: the result dialog shows the failed one,
// the list is reloaded, the download is named "Vertrek punt" … "Bestemming" and keeps its
// stored modification time; a server name that leaves the folder gets nowhere.
TEST_F(RouteSync, FullRunAgainstTheAccount) {
    WriteRoute(Route("Vecht.rte"), QStringLiteral("Vecht"));
    Store.Put("aaaaaaaa-0000-0000-0000-000000000001", Stored("IJssel", "IJssel.kmz", 1766000000, 3));
    Store.Put("aaaaaaaa-0000-0000-0000-000000000002", Stored("Maas", "Maas.kmz", 1766000100));
    Store.LoseFile("aaaaaaaa-0000-0000-0000-000000000002");
    Store.Put("aaaaaaaa-0000-0000-0000-000000000003", Stored("Uit", "../x.rte", 1766000200));
    const QByteArray outside = "not a route";
    ASSERT_TRUE(WriteFile(Dir.File("x.rte"), outside));
    Routes.Reload();
    ASSERT_EQ(Routes.Routes().Count(), 1);

    int reloads = 0, shown = 0;
    Sync.Page.PrepareForRouteReload = [&reloads] { ++reloads; };
    Sync.Page.DisplayAfterRouteSync = [&shown](TZevroAPI_SyncRoutes*) { ++shown; };
    ASSERT_TRUE(RunSync());
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(shown, 1);
    EXPECT_NE(Routes.LastSyncedDateTime(), 0);
    EXPECT_TRUE(Notes.empty()); // not asked to inform

    // The list now holds the upload and the download.
    QStringList titles;
    for (const auto& route : Routes.Routes())
        titles << route->Title();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("IJssel"), QStringLiteral("Vecht")}));
    EXPECT_TRUE(Store.ByName("Vecht").has_value());

    const TLoaded ijssel = Load(Route("IJssel.rte"));
    ASSERT_GE(ijssel.Names.size(), 2);
    EXPECT_EQ(ijssel.Names.first(), QStringLiteral("Vertrek punt"));
    EXPECT_EQ(ijssel.Names.last(), QStringLiteral("Bestemming"));
    EXPECT_EQ(ijssel.Names.count(QStringLiteral("Bestemming")), 1);
    EXPECT_DOUBLE_EQ(ijssel.Modified, SyncTimeToLocal(UnixSecondsToDateTime(1766000000)));

    // The failed actions, and only they, are in the result dialog.
    TDlgSyncResult* result = Sync.ResultDialog();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Filter(), 1);
    EXPECT_TRUE(result->isVisible());
    EXPECT_EQ(result->lbMain->count(), 2);
    const QString report = result->ReportText();
    EXPECT_TRUE(report.contains(QStringLiteral("Maas"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Uit"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("IJssel"))) << report.toStdString();
    // Two rows are drawn: the list is not blank where the second row lies.
    const QImage picture = result->lbMain->viewport()->grab().toImage();
    const int rowHeight = result->lbMain->sizeHintForRow(0);
    ASSERT_GT(rowHeight, 0);
    bool drawn = false;
    for (int x = 0; x < picture.width() && !drawn; ++x)
        drawn =
            picture.pixelColor(x, rowHeight + rowHeight / 2) != picture.pixelColor(0, picture.height() - 1);
    EXPECT_TRUE(drawn);
    SaveScreenshot(result, "route_sync_result_failed");

    // The worker stays while the dialog shows its actions.
    EXPECT_EQ(Sync.WorkerCount(), 1);
    result->Done(TModalResult::mrOk);
    EXPECT_TRUE(WaitFor([this] { return Sync.WorkerCount() == 0; }));

    EXPECT_EQ(ReadFile(Dir.File("x.rte")), outside);
    EXPECT_FALSE(QFile::exists(Route("x.rte")));
}

// The post-processing opens only a plain file name in the routes folder.
TEST_F(RouteSync, AfterActionOpensOnlyRoutesInTheFolder) {
    ASSERT_TRUE(QDir().mkpath(Dir.File(QStringLiteral("routes/sub"))));
    struct TCase {
        const char* Name;
        QString Folder; // of the record
        QString File;   // of the record
        QString Path;   // where a route file lies
        bool Renamed;
    };
    const QString in = Folder() + QLatin1Char('/');
    const TCase cases[] = {
        {"plain name", in, QStringLiteral("ok.rte"), Route("ok.rte"), true},
        {"parent folder", in, QStringLiteral("../x.rte"), Dir.File("x.rte"), false},
        {"separator", in, QStringLiteral("sub/y.rte"), Route("sub/y.rte"), false},
        {"leading dot", in, QStringLiteral(".z.rte"), Route(".z.rte"), false},
        {"leading dash", in, QStringLiteral("-w.rte"), Route("-w.rte"), false},
        {"other folder", Dir.PathWithDelim(), QStringLiteral("v.rte"), Dir.File("v.rte"), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteRoute(c.Path, QStringLiteral("R"));
        const QByteArray before = ReadFile(c.Path);
        TLocalRoute record;
        record.LocalRoutePath = c.Folder;
        record.SetLocalRouteFilename(c.File);
        TSyncAction action(&record);
        action.SetAction(TSynchronizationAction::saDownload);
        Sync.DoAfterSyncAction(nullptr, &action);
        if (c.Renamed) {
            const TLoaded loaded = Load(c.Path);
            EXPECT_EQ(loaded.Names.first(), QStringLiteral("Vertrek punt"));
            EXPECT_EQ(loaded.Names.last(), QStringLiteral("Bestemming"));
            EXPECT_DOUBLE_EQ(loaded.Modified, 45000.5);
        } else {
            EXPECT_EQ(ReadFile(c.Path), before);
        }
    }
    // A damaged download is left as it is, not saved back half-read.
    const QByteArray damaged = ReadFile(Route("ok.rte")).left(60);
    ASSERT_TRUE(WriteFile(Route("ok.rte"), damaged));
    TLocalRoute record;
    record.LocalRoutePath = in;
    record.SetLocalRouteFilename(QStringLiteral("ok.rte"));
    TSyncAction action(&record);
    action.SetAction(TSynchronizationAction::saLocalUpdate);
    Sync.DoAfterSyncAction(nullptr, &action);
    EXPECT_EQ(ReadFile(Route("ok.rte")), damaged);
}

// After the stored routes were all deleted, the next ordinary run uploads the local routes
// again instead of taking them for routes deleted elsewhere.
TEST_F(RouteSync, DeleteAllThenOrdinaryRunKeepsLocalRoutes) {
    WriteRoute(Route("Vecht.rte"), QStringLiteral("Vecht"));
    WriteRoute(Route("Amstel.rte"), QStringLiteral("Amstel"));
    ASSERT_TRUE(RunSync());
    ASSERT_EQ(Store.Routes().size(), 2u);
    EXPECT_EQ(Load(Route("Vecht.rte")).Status, TLocalRouteStatus::lrsSynced);

    ASSERT_TRUE(RunSync({SO::soDeleteAllRemote}));
    EXPECT_TRUE(Store.Routes().empty());
    EXPECT_EQ(Load(Route("Vecht.rte")).Status, TLocalRouteStatus::lrsNotSynced);

    ASSERT_TRUE(RunSync());
    EXPECT_EQ(QDir(Folder()).entryList({QStringLiteral("*.rte~")}, QDir::Files), QStringList());
    EXPECT_EQ(QDir(Folder()).entryList({QStringLiteral("*.rte")}, QDir::Files),
              (QStringList{QStringLiteral("Amstel.rte"), QStringLiteral("Vecht.rte")}));
    EXPECT_EQ(Store.Routes().size(), 2u);
    EXPECT_EQ(Routes.Routes().Count(), 2);
}

// Imports during a run lead to one more (background) run after it; while the page deletes
// routes the start waits; with the switch that turns route sync off nothing happens.
TEST_F(RouteSync, ImportsGiveOneMoreRun) {
    WriteRoute(Route("Vecht.rte"), QStringLiteral("Vecht"));
    Gate.Close();
    Sync.SyncRoutes({}, nullptr, false);
    ASSERT_TRUE(WaitFor([this] { return Gate.Waiting(); }));
    Sync.DoRoutesImported();
    Sync.DoRoutesImported();
    Sync.DoRoutesImported();
    WaitFor([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_TRUE(Sync.ImportSyncPending());
    bool deleting = true;
    Sync.Page.DeletingRoutes = [&deleting] { return deleting; };
    Gate.Open();
    // The run ends; the import sync waits for the deletion.
    ASSERT_TRUE(WaitFor([this] { return !Sync.IsRouteSyncRunning() && ListRequests() == 1; }));
    WaitFor([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(Sync.ImportSyncPending());
    EXPECT_EQ(ListRequests(), 1);
    deleting = false;
    ASSERT_TRUE(WaitFor([this] { return !Sync.ImportSyncPending() && !Sync.IsRouteSyncRunning(); }));
    WaitFor([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(ListRequests(), 2);
    EXPECT_TRUE(Notes.empty());

    paramDisableRouteSync = true;
    Sync.DoRoutesImported();
    EXPECT_FALSE(Sync.ImportSyncPending());
    WaitFor([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(ListRequests(), 2);
}

// "/SYNC NOTIFY" tells the user of the start and the end and shows every action.
TEST_F(RouteSync, NotifyTellsStartAndEnd) {
    WriteRoute(Route("Vecht.rte"), QStringLiteral("Vecht"));
    Sync.ExecSyncCommand(QStringLiteral("NOTIFY"));
    ASSERT_TRUE(WaitFor([this] { return Sync.WorkerCount() == 1 && !Sync.IsRouteSyncRunning(); }));
    const QStringList texts = NoteTexts();
    ASSERT_EQ(texts.size(), 2) << texts.join('|').toStdString();
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Synchronizatie gestart ("))) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Synchronizatie klaar ("))) << texts[1].toStdString();
    EXPECT_NE(texts[0], QStringLiteral("Synchronizatie gestart (0)"));
    ASSERT_NE(Sync.ResultDialog(), nullptr);
    EXPECT_EQ(Sync.ResultDialog()->Filter(), 0);
    EXPECT_EQ(Sync.ResultDialog()->lbMain->count(), 1);
}

// "/SYNC" opens the dialog at once; the lists come when the account has answered, and the
// dialog runs the sync on the main thread.
TEST_F(RouteSync, SyncDialogGetsTheListsWhenTheyArrive) {
    WriteRoute(Route("Vecht.rte"), QStringLiteral("Vecht"));
    Store.Put("aaaaaaaa-0000-0000-0000-000000000001", Stored("IJssel", "IJssel.kmz", 1766000000));
    Gate.Close();
    Sync.ExecSyncCommand(QString());
    TDlgSync* dialog = Sync.SyncDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitFor([dialog] { return dialog->isVisible(); }));
    ASSERT_TRUE(WaitFor([this] { return Gate.Waiting(); }));
    EXPECT_EQ(dialog->lbLocal->count(), 0);
    EXPECT_TRUE(Sync.BlocksClose());
    Gate.Open();
    ASSERT_TRUE(WaitFor([dialog] { return dialog->SyncThread() != nullptr; }));
    EXPECT_FALSE(Sync.BlocksClose()); // held for the dialog, not started
    // The folder's route, and the stored one that is to come down.
    EXPECT_EQ(dialog->lbLocal->count(), 2);
    EXPECT_EQ(dialog->lbRemote->count(), 1);
    SaveScreenshot(dialog, "route_sync_dialog_lists");
    dialog->btnSyncClick();
    EXPECT_EQ(Sync.SyncRoutesThread(), nullptr);
    EXPECT_TRUE(QFile::exists(Route("IJssel.rte")));
    EXPECT_EQ(Load(Route("IJssel.rte")).Names.first(), QStringLiteral("Vertrek punt"));
    dialog->Done(TModalResult::mrOk);
    EXPECT_TRUE(WaitFor([this] { return Sync.SyncDialog() == nullptr && Sync.WorkerCount() == 0; }));
}

// "/SYNC" whose sync cannot start (no internet, or no list from the account) still lists the
// routes on disk: the dialog shows them, without a planned action, beside the warning.
TEST_F(RouteSync, SyncDialogListsTheRoutesOnDiskWhenTheSyncCannotStart) {
    WriteRoute(Route("Vecht.rte"), QStringLiteral("Vecht"));
    WriteRoute(Route("Amstel.rte"), QStringLiteral("Amstel"));
    struct TCase {
        const char* Name;
        bool Offline;
    };
    // The server stops for the second case: it comes last.
    const TCase cases[] = {{"no internet", true}, {"the account's list fails", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Checker.SetOfflineByUser(c.Offline);
        if (!c.Offline)
            Server.Stop();
        Sync.ExecSyncCommand(QString());
        TDlgSync* dialog = Sync.SyncDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitFor([&] { return !Sync.IsRouteSyncRunning() && !dialog->AskingService(); }));
        QApplication::processEvents();
        EXPECT_EQ(dialog->SyncThread(), nullptr);
        QStringList names;
        for (int i = 0; i < dialog->lbLocal->count(); ++i)
            names << dialog->ItemView(dialog->lbLocal->item(i))->Text();
        names.sort();
        EXPECT_EQ(names, QStringList({"Amstel", "Vecht"}));
        EXPECT_EQ(dialog->lbRemote->count(), 0);
        EXPECT_EQ(!dialog->layoutWarning->isHidden(), c.Offline);
        // What the user sees: the names drawn in the local list.
        const QImage list = dialog->lbLocal->viewport()->grab().toImage();
        int ink = 0;
        for (int y = 0; y < list.height(); ++y)
            for (int x = 0; x < list.width(); ++x)
                ink += qGray(list.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(ink, 50) << "the local list is drawn empty";
        SaveScreenshot(dialog, "route_sync_dialog_offline");
        dialog->Done(TModalResult::mrCancel);
        ASSERT_TRUE(WaitFor([this] { return Sync.SyncDialog() == nullptr; }));
    }
    Checker.SetOfflineByUser(false);
}

// A dialog closed before the account answered gets no sync behind its back.
TEST_F(RouteSync, DialogClosedBeforeTheListsStartsNothing) {
    WriteRoute(Route("Vecht.rte"), QStringLiteral("Vecht"));
    Gate.Close();
    Sync.ExecSyncCommand(QStringLiteral("ANY"));
    ASSERT_TRUE(WaitFor([this] { return Gate.Waiting(); }));
    Sync.SyncDialog()->Done(TModalResult::mrCancel);
    ASSERT_TRUE(WaitFor([this] { return Sync.SyncDialog() == nullptr; }));
    Gate.Open();
    ASSERT_TRUE(WaitFor([this] { return !Sync.IsRouteSyncRunning(); }));
    EXPECT_EQ(Sync.WorkerCount(), 0);
    EXPECT_FALSE(Store.ByName("Vecht").has_value());
}

// The main window: "/SYNC" starts the sync, and a close while it is busy is refused with a
// message; once the sync is over the window closes.
TEST(FormMainRouteSync, CloseIsRefusedWhileTheSyncIsBusy) {
    ASSERT_TRUE(AccountPki().Ok);
    TMainWindowProfile profile;
    profile.Prepare();
    profile.Write(gIniFilename, QStringLiteral("[general]\nautosaveintervalsec=600\n"));
    const QString logFile = profile.Home() + "/test-log.txt";
    ASSERT_TRUE(BeginMainWindowTest(logFile));
    {
        TGate gate;
        TAccountServer server;
        TRouteStore store{server};
        store.OnListServed([&gate] { gate.Pass(); });
        server.Start();
        TZevroAPIDataModule module;
        PrepareModule(module, server);
        module.OverrideToken(QStringLiteral("TOKEN-1"));
        TCheckInternet checker;
        checker.SetSkipTest(true);

        std::unique_ptr<TFormMain> form;
        StartMainWindow(form);
        TRouteSyncController* sync = form->RouteSync();
        ASSERT_NE(sync, nullptr);
        sync->SetModule(&module);
        sync->SetChecker(&checker);

        gate.Close();
        form->ExecCommand(TCommand::cmdSync, QStringLiteral("silent"), QString());
        ASSERT_TRUE(WaitFor([&gate] { return gate.Waiting(); }));
        form->close();
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(form->CloseQueryPending());
        ASSERT_NE(NotifyDlg, nullptr);
        EXPECT_TRUE(WaitFor([] { return NotifyDlg->isVisible(); }));
        EXPECT_EQ(
            NotifyDlg->Text(),
            QStringLiteral("De app is bezig met het synchroniseren van routes. Een moment geduld graag."));

        gate.Open();
        ASSERT_TRUE(WaitFor([sync] { return !sync->IsRouteSyncRunning(); }));
        form->close();
        EXPECT_TRUE(WaitFor([&form] { return !form->isVisible(); }));
        EndMainWindow(form);
        server.Stop();
    }
    EndMainWindowServices();
}

// A closed route asked to sync during a run waits for the run's end and then goes alone; a
// second save of it while it waits replaces the first, and nothing waits when the switch
// "disableroutesync" is given or automatic sync is off.
TEST_F(RouteSync, AClosedRouteWaitsForTheRunningSync) {
    WriteRoute(Route("Vecht.rte"), QStringLiteral("Vecht"));
    Gate.Close();
    int completed = 0;
    Sync.SyncRoutes(
        {}, [&completed] { ++completed; }, false);
    ASSERT_TRUE(WaitFor([this] { return Gate.Waiting(); }));

    TRoute* route = SavedRoute(QStringLiteral("Linge"));
    ASSERT_TRUE(route);
    Sync.SyncRoute(route);
    route->SetDescription(QStringLiteral("langs Leerdam"));
    ASSERT_TRUE(route->SaveToFile());
    Sync.SyncRoute(route);
    EXPECT_EQ(Sync.PendingRouteSyncs(), 1);
    paramDisableRouteSync = true;
    Sync.SyncRoute(route);
    paramDisableRouteSync = false;
    RouteSettings.SetEnableAutoSync(false);
    Sync.SyncRoute(route);
    RouteSettings.SetEnableAutoSync(true);
    EXPECT_EQ(Sync.PendingRouteSyncs(), 1);

    Gate.Open();
    ASSERT_TRUE(WaitFor([&] {
        return completed == 1 && Store.ByName("Linge").has_value() && Sync.PendingRouteSyncs() == 0 &&
               !Sync.IsRouteSyncRunning();
    }));
    EXPECT_EQ(ListRequests(), 2);
    EXPECT_EQ(Store.ByName("Linge")->Description, "langs Leerdam");
    EXPECT_EQ(Store.Routes().size(), 2u);
}

// A route page closed on the chart saves its route and, with automatic sync on, sends that route
// alone to the account: another route of the folder is not uploaded and a route stored with
// the account is not downloaded. With automatic sync off the route is only saved.
TEST(FormMainRouteSync, AClosedRoutePageSyncsItsRouteAlone) {
    ASSERT_TRUE(AccountPki().Ok);
    TMainWindowProfile profile;
    profile.Prepare();
    profile.Write(gIniFilename, QStringLiteral("[general]\nautosaveintervalsec=600\n"));
    const QString logFile = profile.Home() + "/test-log.txt";
    ASSERT_TRUE(BeginMainWindowTest(logFile));
    InitializeCommandEngine();
    {
        TAccountServer server;
        TRouteStore store{server};
        store.Put("aaaaaaaa-0000-0000-0000-000000000001", Stored("IJssel", "IJssel.kmz", 1766000000, 3));
        server.Start();
        TZevroAPIDataModule module;
        PrepareModule(module, server);
        module.OverrideToken(QStringLiteral("TOKEN-1"));
        TCheckInternet checker;
        checker.SetSkipTest(true);

        std::unique_ptr<TFormMain> form;
        StartMainWindow(form);
        TRouteSyncController* sync = form->RouteSync();
        ASSERT_NE(sync, nullptr);
        sync->SetModule(&module);
        sync->SetChecker(&checker);
        TRoutes* routes = form->SettingsRoot()->Routes();
        TRouteSettings* routeSettings = form->SettingsRoot()->RouteSettings();
        const QString folder = routes->RootDir();
        WriteRoute(QDir(folder).filePath(QStringLiteral("Maas.rte")), QStringLiteral("Maas"));
        routes->Reload();

        struct TCase {
            const char* Title;
            bool AutoSync;
        };
        for (const TCase& c : {TCase{"Vecht", true}, TCase{"Linge", false}}) {
            SCOPED_TRACE(c.Title);
            routeSettings->SetEnableAutoSync(c.AutoSync);
            TRoute* route = routes->Add();
            route->SetTitle(QString::fromLatin1(c.Title));
            route->AddWaypoint(52.05, 5.25);
            route->AddWaypoint(52.15, 5.30);
            route->UpdateRoutepointsFromWaypoints();
            bool opened = false;
            form->FrameMap()->Routes().DisplayRouteAsync(
                route, [&](TContentFrameRoute* aPage) { opened = aPage != nullptr; });
            ASSERT_TRUE(WaitFor([&] { return opened; }));
            QWidget* page = form->FrameMap()->Routes().RoutePageWidget();
            ASSERT_NE(page, nullptr);
            if (c.AutoSync) {
                // A link in the page's warning line runs its command.
                auto* panel = dynamic_cast<TContentFrameRoute*>(form->FrameMap()->GetContentFrame(page));
                ASSERT_NE(panel, nullptr);
                emit panel->lblWarning->linkActivated(QStringLiteral("/?"));
                TDlgInfoCommands* help = nullptr;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* dialog = dynamic_cast<TDlgInfoCommands*>(w); dialog && dialog->isVisible())
                        help = dialog;
                ASSERT_NE(help, nullptr);
                delete help;
            }
            form->FrameMap()->ClosePage(page, false);
            const QString file = QDir(folder).filePath(QString::fromLatin1(c.Title) + QStringLiteral(".rte"));
            ASSERT_TRUE(WaitFor([&] { return QFile::exists(file); }));
            if (c.AutoSync) {
                ASSERT_TRUE(WaitFor([&] { return store.ByName(c.Title).has_value(); }));
                ASSERT_TRUE(WaitFor([&] { return !sync->IsRouteSyncRunning(); }));
                EXPECT_EQ(Load(file).Status, TLocalRouteStatus::lrsSynced);
            } else {
                EXPECT_FALSE(sync->IsRouteSyncRunning());
                EXPECT_EQ(Load(file).Status, TLocalRouteStatus::lrsNotSynced);
            }
        }
        EXPECT_FALSE(store.ByName("Linge").has_value());
        EXPECT_FALSE(store.ByName("Maas").has_value());
        EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("IJssel.rte"))));
        EXPECT_EQ(sync->PendingRouteSyncs(), 0);
        EndMainWindow(form);
        server.Stop();
    }
    FinalizeCommandEngine();
    EndMainWindowServices();
}

// The routes page syncs through the controller: its request runs a real sync, the page shows
// the sync's look while it runs and the routes from the account after it. Its hooks leave the
// controller with the page, but not with a page that a newer one replaced.
TEST_F(RouteSync, RoutesPageSyncsThroughTheController) {
    WriteRoute(Route("Vecht.rte"), QStringLiteral("Vecht"));
    Store.Put("aaaaaaaa-0000-0000-0000-000000000001", Stored("IJssel", "IJssel.kmz", 1766000000, 3));
    Routes.Reload();
    RouteSettings.SetEnableAutoSync(true);

    auto* page = TFrameSettings_Routes::Edit(nullptr, &Routes);
    page->resize(420, 700);
    page->OnRouteSyncServiceAvailable = [](QObject*, std::function<void(bool)> aOnAnswer) {
        aOnAnswer(true);
    };
    BindRoutesPageSync(page, [this] { return &Sync; });
    page->show();
    Gate.Close();
    DisplayRoutesPageOnOpen(page, &RouteSettings, &Checker);
    ASSERT_TRUE(WaitFor([this] { return Gate.Waiting(); }));
    EXPECT_TRUE(page->pbSync->isVisible());
    EXPECT_TRUE(page->OnIsRouteSyncRunning());
    Gate.Open();
    ASSERT_TRUE(WaitFor([&] { return !Sync.IsRouteSyncRunning() && page->lbSettings->count() == 2; }));
    QStringList titles;
    for (int i = 0; i < page->lbSettings->count(); ++i)
        titles << page->lbSettings->item(i)->text();
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("IJssel"), QStringLiteral("Vecht")}));
    EXPECT_TRUE(WaitFor([page] { return !page->pbSync->isVisible(); }));
    EXPECT_TRUE(Store.ByName("Vecht").has_value());
    ASSERT_TRUE(WaitFor([this] { return Sync.WorkerCount() == 0 || Sync.ResultDialog(); }));
    if (TDlgSyncResult* result = Sync.ResultDialog())
        result->Done(TModalResult::mrOk);

    // A newer page takes the hooks over; the old one going leaves them.
    auto* newer = TFrameSettings_Routes::Edit(nullptr, &Routes);
    BindRoutesPageSync(newer, [this] { return &Sync; });
    delete page;
    ASSERT_TRUE(Sync.Page.DeletingRoutes);
    EXPECT_TRUE(Sync.Page.SetSyncThread(nullptr));
    delete newer;
    EXPECT_FALSE(Sync.Page.DeletingRoutes);
    EXPECT_FALSE(Sync.Page.PrepareForSync);
    EXPECT_FALSE(Sync.Page.DisplayAfterRouteSync);

    // A page without a controller: its request completes at once and no sync runs.
    TFrameSettings_Routes alone;
    BindRoutesPageSync(&alone, [] { return static_cast<TRouteSyncController*>(nullptr); });
    int completed = 0;
    alone.OnRequestSync(nullptr, {}, [&completed] { ++completed; });
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(alone.OnIsRouteSyncRunning());
}

// The page syncs on opening only with route sync allowed, automatic sync on and the service
// reachable; the answer never comes inside the question. A page opened without a sync shows its
// list, and a page closed before the answer gets none.
TEST_F(RouteSync, RoutesPageSyncsOnOpenOnlyWhenAllAllow) {
    const auto ask = [](const TRouteSettings* aSettings, TCheckInternet* aChecker) {
        std::optional<bool> answer;
        QObject context;
        AskRoutesPageSyncsOnOpen(aSettings, aChecker, &context, [&answer](bool aSyncs) { answer = aSyncs; });
        EXPECT_FALSE(answer.has_value()) << "answered inside the question";
        WaitFor([&answer] { return answer.has_value(); });
        return answer;
    };
    struct TCase {
        const char* Name;
        bool Disabled, AutoSync, Offline, NoChecker;
        bool Syncs;
    };
    const TCase cases[] = {
        {"all allow", false, true, false, false, true},
        {"switched off on the command line", true, true, false, false, false},
        {"automatic sync off", false, false, false, false, false},
        {"service unreachable", false, true, true, false, false},
        {"no connectivity checker", false, true, false, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        paramDisableRouteSync = c.Disabled;
        RouteSettings.SetEnableAutoSync(c.AutoSync);
        Checker.SetOfflineByUser(c.Offline);
        EXPECT_EQ(ask(&RouteSettings, c.NoChecker ? nullptr : &Checker), std::optional<bool>(c.Syncs));
    }
    EXPECT_EQ(ask(nullptr, &Checker), std::optional<bool>(false));
    paramDisableRouteSync = false;
    Checker.SetOfflineByUser(false);

    WriteRoute(Route("Vecht.rte"), QStringLiteral("Vecht"));
    Routes.Reload();
    RouteSettings.SetEnableAutoSync(false);
    std::unique_ptr<TFrameSettings_Routes> page(TFrameSettings_Routes::Edit(nullptr, &Routes));
    BindRoutesPageSync(page.get(), [this] { return &Sync; });
    DisplayRoutesPageOnOpen(page.get(), &RouteSettings, &Checker);
    EXPECT_EQ(page->lbSettings->count(), 0);
    ASSERT_TRUE(WaitFor([&page] { return page->lbSettings->count() == 1; }));
    RouteSettings.SetEnableAutoSync(true);
    DisplayRoutesPageOnOpen(page.get(), &RouteSettings, &Checker);
    page.reset();
    WaitFor([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(Sync.IsRouteSyncRunning());
    EXPECT_EQ(ListRequests(), 0);
}

// The routes page's trash button opens the route trash; a restored route joins the page's
// list, also when it comes back under a new name because its old one is taken.
TEST_F(RouteSync, RoutesPageTrashRestoresIntoThePageList) {
    WriteRoute(Route("Vecht.rte"), QStringLiteral("Vecht"));
    Routes.Reload();
    ASSERT_EQ(Routes.Routes().Count(), 1);
    TRoute* old = Routes.Routes().Items(0);
    old->SaveToTrash();
    ASSERT_GE(Routes.Remove(old), 0);
    ASSERT_TRUE(QFile::exists(Route("Vecht.rte~")));
    WriteRoute(Route("Vecht.rte"), QStringLiteral("Nieuw"));
    Routes.Reload();

    std::unique_ptr<TFrameSettings_Routes> page(TFrameSettings_Routes::Edit(nullptr, &Routes));
    page->resize(420, 700);
    page->OnRouteSyncServiceAvailable = [](QObject*, std::function<void(bool)> aOnAnswer) {
        aOnAnswer(false);
    };
    BindRoutesPageTrash(page.get(), &Owner);
    page->show();
    page->Display();
    ASSERT_EQ(page->lbSettings->count(), 1);

    page->btnShowTrash2->click();
    ASSERT_TRUE(WaitFor([] { return TDlgTrash::Current() != nullptr; }));
    TDlgTrash* dialog = TDlgTrash::Current();
    EXPECT_EQ(dialog->TrashType(), TTrashType::ttRoute);
    TTrashSources sources;
    sources.RoutesDir = Folder();
    dialog->SetSources(sources);
    dialog->LoadTrashAsync();
    ASSERT_TRUE(WaitFor([dialog] { return !dialog->LoadingTrash() && dialog->lbTrash->count() == 1; }));
    dialog->SelectAll();
    dialog->btnRestoreClick();
    ASSERT_TRUE(WaitFor([dialog] { return !dialog->Restoring(); }));
    dialog->btnOK->click();
    const QPointer<TDlgTrash> closing(dialog);
    ASSERT_TRUE(WaitFor([&] {
        return (!closing || !closing->isVisible()) && page->lbSettings->count() == 2;
    })) << "rows "
        << page->lbSettings->count() << ", files "
        << QDir(Folder()).entryList(QDir::Files).join(' ').toStdString();
    QStringList titles;
    for (int i = 0; i < page->lbSettings->count(); ++i)
        titles << page->lbSettings->item(i)->text();
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Nieuw"), QStringLiteral("Vecht")}));
    EXPECT_FALSE(QFile::exists(Route("Vecht.rte~")));
}

} // namespace
