// The routes page offscreen over real route files in a temporary routes folder and the route
// collection of a real settings tree: sorting and its ini key, the pop-ups' captions, the
// batched deletion to the trash, duplication, preview, import, the sync visuals and the look.

#include "RoutesTestSupport.h"
#include "uCheckInternet.h"
#include "uDateTime.h"
#include "uDlgImportRoutes.h"
#include "uFrameSettings_routes.h"
#include "uGeneralSettings.h"
#include "uIniFile.h"
#include "uRoute.h"
#include "uRouteListItems.h"
#include "uRouteTrashWriter.h"
#include "uRoutes.h"
#include "uZevroAPIDataModule.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

namespace {

// Sends one left-button event straight to the widget, synchronously, so its handlers have run when
// this returns. On a release the set of held buttons is empty, as Qt reports it, because the
// button that changed is no longer down.
void Mouse(QWidget* aWidget, QEvent::Type aType, const QPoint& aAt) {
    QMouseEvent event(aType, aAt, aWidget->mapToGlobal(aAt), Qt::LeftButton,
                      aType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(aWidget, &event);
}
void MouseClick(QWidget* aWidget, const QPoint& aAt) {
    Mouse(aWidget, QEvent::MouseButtonPress, aAt);
    Mouse(aWidget, QEvent::MouseButtonRelease, aAt);
}
// Qt delivers a double-click as press, release, double-click, release, and the same four events
// are sent here. The row therefore gets an ordinary click first, with whatever selection that
// causes, before the double-click arrives.
void MouseDoubleClick(QWidget* aWidget, const QPoint& aAt) {
    MouseClick(aWidget, aAt);
    Mouse(aWidget, QEvent::MouseButtonDblClick, aAt);
    Mouse(aWidget, QEvent::MouseButtonRelease, aAt);
}

// One call of OnPreviewRoute. A null Route records that a preview ended, a null Previous that
// nothing was being previewed before. The pointers are kept for comparison and are not
// dereferenced.
struct TPreviewCall {
    TRoute* Previous;
    TRoute* Route;
};

// Shared ground for the page tests: routes are made with NewRoute first, then Open builds the page
// over the same collection, and the helpers below act on that page. Titles, CheckRows and Click
// need an open page.
class FrameSettingsRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder has to exist before the collection is pointed at it, since NewRoute saves
        // into it straight away.
        RoutesDir = fx.Dir.File("routes");
        ASSERT_TRUE(QDir().mkpath(RoutesDir));
        Routes()->SetRootDir(RoutesDir);
    }
    // Closes the page while Previews and Totals still exist. They are declared after Page and so
    // would be destroyed before it, yet the page's callbacks write to them.
    void TearDown() override { Page.reset(); }

    TRoutes* Routes() const { return fx.Root->Routes(); }
    // A saved route of the collection: a line of aLegs legs of 0.01 degree eastwards.
    TRoute* NewRoute(const QString& aTitle, int aLegs = 1, int aCreatedDay = 1) {
        TRoute* route = Routes()->Add();
        // The points and the date are set with updating off. The distance is then calculated once,
        // after EnableUpdate, so the saved file already holds the length that the sorting tests
        // rely on.
        route->DisableUpdate();
        route->SetTitle(aTitle);
        route->AddWaypoint(52.0, 5.0);
        // Two waypoints mark the ends and aLegs + 1 routepoints lie on the line between them. With
        // aLegs = 3 the end is at 5.03 and the routepoints are at 5.00, 5.01, 5.02 and 5.03, so
        // more legs means a longer route.
        route->AddWaypoint(52.0, 5.0 + 0.01 * aLegs);
        for (int i = 0; i <= aLegs; ++i)
            route->AddRoutepoint(52.0, 5.0 + 0.01 * i);
        // Noon on the given day of January 2024, so aCreatedDay has to be 1 to 31. Routes made
        // with the default day share one creation date.
        route->SetDateCreated(DateTimeFromQt(QDateTime(QDate(2024, 1, aCreatedDay), QTime(12, 0))));
        route->EnableUpdate();
        route->CalcRouteDistance();
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // the route.
        EXPECT_TRUE(route->SaveToFile());
        return route;
    }
    TFrameSettings_Routes* Open() {
        // The new page is built before reset destroys a previous one. A test that needs the old
        // page gone first, for instance to reread a stored setting, resets Page itself before
        // calling Open.
        Page.reset(TFrameSettings_Routes::Edit(nullptr, Routes()));
        Page->resize(420, 700);
        Page->OnPreviewRoute = [this](TObject*, TRoute* aPrevious, TRoute* aRoute) {
            Previews.push_back({aPrevious, aRoute});
        };
        Page->OnUpdateTotals = [this](TObject*, const std::vector<TRoute*>& aRoutes) {
            Totals.push_back(static_cast<int>(aRoutes.size()));
        };
        // Answers no at once, inside the question, so that by default the tests run without a sync
        // service. A test that wants the real connectivity check clears this hook.
        Page->OnRouteSyncServiceAvailable = [](QObject*, std::function<void(bool)> aOnAnswer) {
            aOnAnswer(false);
        };
        Page->show();
        Page->Display();
        // Lets work that was posted during show and Display run before the test looks at the page.
        QApplication::processEvents();
        return Page.get();
    }
    QStringList Titles() const {
        QStringList titles;
        for (int i = 0; i < Page->lbSettings->count(); ++i)
            titles << Page->lbSettings->item(i)->text();
        return titles;
    }
    // Switches check mode on through btnEditClick, which is a toggle: check mode has to be off
    // beforehand, and a caller that goes on using the page must call btnEditClick again to leave
    // it. The rows are indexes in the displayed order, so tests that depend on which route is
    // checked set a sort order first.
    void CheckRows(const std::vector<int>& aRows) {
        Page->btnEditClick();
        for (int row : aRows)
            Page->lbSettings->item(row)->setCheckState(Qt::Checked);
        Page->UpdateSelected();
    }
    // Clicks at the height of the row's centre, 40 pixels from the left. The event goes to the
    // viewport because that is where item views receive the mouse, and visualItemRect is in
    // viewport coordinates too. The row has to be within the visible part of the list.
    void Click(int aRow) {
        const QRect rect = Page->lbSettings->visualItemRect(Page->lbSettings->item(aRow));
        MouseClick(Page->lbSettings->viewport(), QPoint(40, rect.center().y()));
        QApplication::processEvents();
    }
    // What the main ini file holds once written out.
    QString IniValue(const QString& aSection, const QString& aKey) const {
        // The collection's ini object is written out first. The value is then read through a
        // separate TIniFile, so the check covers what is on disk and not what is held in memory.
        Routes()->IniFile()->UpdateFile();
        TIniFile ini(fx.IniPath);
        return ini.ReadString(aSection, aKey, QString());
    }
    QStringList FilesIn(const QString& aPattern) const {
        // The pattern has to match the whole name, so "*.rte" leaves out the trashed "*.rte~"
        // files and the two can be counted apart.
        return QDir(RoutesDir).entryList({aPattern}, QDir::Files, QDir::Name);
    }

    // Declared first and therefore destroyed last: the page works on the route collection that
    // lives in here.
    TRouteServicesFixture fx;
    QString RoutesDir;
    std::unique_ptr<TFrameSettings_Routes> Page;
    std::vector<TPreviewCall> Previews;
    // The number of routes passed with each OnUpdateTotals call, in call order.
    std::vector<int> Totals;
};

TEST_F(FrameSettingsRoutesTest, AnEmptyCollectionShowsTheNoContentTab) {
    Open();
    // The tab is waited for because the switch need not be complete when Open returns.
    ASSERT_TRUE(WaitFor([this] { return Page->TabControl->currentWidget() == Page->tiNoContent; }));
    EXPECT_EQ(Page->lblNoContent->text(), "Geen routes gevonden");
    EXPECT_EQ(Page->btnNewRoute2->text(), "Nieuw");
    EXPECT_EQ(Page->btnImport2->text(), "Importeer KML, KMZ of GPX");
    EXPECT_EQ(Page->btnShowTrash2->text(), "Toon verwijderde routes");
    EXPECT_TRUE(Page->btnNewRoute2->isVisible());
    int added = 0;
    Page->OnAddRoute = [&](TObject*) { ++added; };
    Page->btnNewRoute2->click();
    EXPECT_EQ(added, 1);
}

// Titles, creation days and lengths chosen so that each order differs, with two routes of
// one title and one length to show the ties: title first, then file name.
TEST_F(FrameSettingsRoutesTest, SixOrdersSortTheListBreakTiesAndStoreTheOrder) {
    // The lengths are 3, 1, 2, 2 and 2 legs and the days 5, 9, 2, 7 and 7. Delta is as long as the
    // two Charlies but older, so a tie on length is decided by title while a tie on both length
    // and title is left to the file name.
    NewRoute("Bravo", 3, 5);
    NewRoute("Alfa", 1, 9);
    NewRoute("Delta", 2, 2);
    TRoute* twin1 = NewRoute("Charlie", 2, 7);
    TRoute* twin2 = NewRoute("Charlie", 2, 7);
    // Without different file names the last tie-break could not be seen.
    ASSERT_NE(twin1->Filename(), twin2->Filename());
    const QString c1 = "Charlie";
    Open();
    struct TCase {
        // A pointer to member, so the table can name an action without needing a page. It is
        // applied through Page.get() because unique_ptr has no ->* operator.
        QAction* TFrameSettings_Routes::*Item;
        TSortOrder Order;
        QStringList Expected;
        const char* Why;
    };
    // The two length orders are not mirror images. Longest first gives 3, then the 2s as Charlie,
    // Charlie, Delta, then 1; shortest first gives 1, then the same Charlie, Charlie, Delta, then
    // 3. The tie-break by title stays ascending in both.
    const TCase cases[] = {
        {&TFrameSettings_Routes::itemSort_AZ,
         TSortOrder::soAZ,
         {"Alfa", "Bravo", c1, c1, "Delta"},
         "by title"},
        {&TFrameSettings_Routes::itemSort_ZA,
         TSortOrder::soZA,
         {"Delta", c1, c1, "Bravo", "Alfa"},
         "reversed"},
        {&TFrameSettings_Routes::itemSort_OldestFirst,
         TSortOrder::soOldestFirst,
         {"Delta", "Bravo", c1, c1, "Alfa"},
         "creation day ascending, twins by file name"},
        {&TFrameSettings_Routes::itemSort_NewestFirst,
         TSortOrder::soNewestFirst,
         {"Alfa", c1, c1, "Bravo", "Delta"},
         "creation day descending"},
        {&TFrameSettings_Routes::itemSort_LongestFirst,
         TSortOrder::soLongestFirst,
         {"Bravo", c1, c1, "Delta", "Alfa"},
         "equal lengths by title, then file name"},
        {&TFrameSettings_Routes::itemSort_ShortestFirst,
         TSortOrder::soShortestFirst,
         {"Alfa", c1, c1, "Delta", "Bravo"},
         "equal lengths by title, then file name"},
    };
    for (const TCase& c : cases) {
        (Page.get()->*c.Item)->trigger();
        EXPECT_EQ(Titles(), c.Expected) << c.Why;
        EXPECT_EQ(Routes()->SortOrder(), c.Order);
        // The order is stored as the number of its enum value, so renumbering TSortOrder would
        // change the meaning of ini files already written.
        EXPECT_EQ(IniValue("routes", "SortOrder"), QString::number(static_cast<int>(c.Order)));
        // The twins stay in file-name order whichever way the rest goes.
        const int first = static_cast<int>(Titles().indexOf("Charlie"));
        EXPECT_EQ(Page->RouteOf(Page->lbSettings->item(first)),
                  twin1->Filename() < twin2->Filename() ? twin1 : twin2)
            << c.Why;
        // Emitted by hand: the page brings the check marks up to date when the menu is about to
        // show, and this does it without opening the menu.
        Page->popupSort->aboutToShow();
        EXPECT_TRUE((Page.get()->*c.Item)->isChecked());
    }
    // A page opened later shows the stored order.
    Page.reset();
    // The last case run was shortest first, so that is the order the new page has to pick up.
    Open();
    EXPECT_EQ(Titles(), (QStringList{"Alfa", c1, c1, "Delta", "Bravo"}));
}

TEST_F(FrameSettingsRoutesTest, WithoutAStoredOrderTheListKeepsCollectionOrder) {
    NewRoute("Zulu");
    NewRoute("Alfa");
    NewRoute("Mike");
    Open();
    QStringList expected;
    // The expected order is taken from the collection itself, so the test does not depend on where
    // Add places a route.
    for (const auto& route : Routes()->Routes())
        expected << route->Title();
    EXPECT_EQ(Titles(), expected);
    Page->popupSort->aboutToShow();
    EXPECT_FALSE(Page->itemSort_AZ->isChecked());
}

TEST_F(FrameSettingsRoutesTest, ThePopupCaptionsFollowTheCheckedCount) {
    for (const char* title : {"A", "B", "C", "D"})
        NewRoute(title);
    // Set before Open so that rows 0 to 3 are A to D and the row numbers in the table are fixed.
    // The export format is fixed as well, because the captions end in its name.
    Routes()->SetSortOrder(TSortOrder::soAZ);
    Settings->GeneralSettings()->SetExportFormat(TRouteFormat::rfGPX);
    Open();
    struct TCase {
        std::vector<int> Rows;
        const char* Title;
        const char* Delete;
        const char* Export;
        bool Enabled;
    };
    // None, one and several checked, as each has its own wording. With nothing checked the
    // captions carry neither a count nor a format, although GPX is set, and both buttons are off.
    const TCase cases[] = {
        {{},
         "Selecteer items in de lijst voor deze verwerkingen",
         "Verwijder de routes",
         "Exporteer de routes",
         false},
        {{1},
         "Pas deze acties toe op de geselecteerde route",
         "Verwijder de route",
         "Exporteer de route naar GPX",
         true},
        {{0, 2, 3},
         "Pas deze acties toe op de 3 routes die je hebt geselecteerd",
         "Verwijder de 3 routes",
         "Exporteer de 3 routes naar GPX",
         true},
    };
    for (const TCase& c : cases) {
        // Each round turns check mode on here and off at its end. Leaving out either half would
        // invert the toggle for the next round.
        CheckRows(c.Rows);
        Page->ListPopup_Show();
        QApplication::processEvents();
        EXPECT_EQ(Page->lblPopupTitle->text(), c.Title);
        EXPECT_EQ(Page->btnSelectionDelete->text(), c.Delete);
        EXPECT_EQ(Page->btnSelectionExport->text(), c.Export);
        EXPECT_EQ(Page->btnSelectionDelete->isEnabled(), c.Enabled);
        EXPECT_EQ(Page->btnSelectionExport->isEnabled(), c.Enabled);
        EXPECT_TRUE(Page->rbGPX->isChecked());
        EXPECT_FALSE(Page->btnSelectionSaveOnLine->isEnabled()) << "no sync service";
        Page->ListPopup_Hide();
        Page->btnEditClick(); // check mode off again, the checks cleared
    }
    // Choosing KMZ in the pop-up stores it and renames the button.
    CheckRows({0, 1});
    Page->ListPopup_Show();
    QApplication::processEvents();
    // The caption has to follow while the pop-up is still open, hence no second ListPopup_Show
    // before the check.
    Page->rbKMZ->click();
    EXPECT_EQ(Settings->GeneralSettings()->ExportFormat(), TRouteFormat::rfKMZ);
    EXPECT_EQ(Page->btnSelectionExport->text(), "Exporteer de 2 routes naar KMZ");
    EXPECT_EQ(Page->btnSelectionExport->property("ImageIndex").toInt(), 3);
    Page->ListPopup_Hide();
}

TEST_F(FrameSettingsRoutesTest, AnActiveRouteCannotBeDeleted) {
    TRoute* active = NewRoute("Actief");
    NewRoute("Ander");
    NewRoute("Derde");
    // By title the rows are Actief, Ander, Derde, so row 0 is the active route in the clicks and
    // checks below.
    Routes()->SetSortOrder(TSortOrder::soAZ);
    Routes()->MarkRouteActive(active);
    Open();

    // The item pop-up of the active route.
    Click(0);
    ASSERT_EQ(Page->RouteOf(Page->SelectedItem()), active);
    Page->ItemPopup_Show();
    QApplication::processEvents();
    EXPECT_FALSE(Page->btnDeleteRoute->isEnabled());
    EXPECT_EQ(Page->btnDeleteRoute->toolTip(), "Sluit eerst het tabblad om deze route te verwijderen");
    Page->ItemPopup_Hide();
    Click(1);
    Page->ItemPopup_Show();
    QApplication::processEvents();
    EXPECT_TRUE(Page->btnDeleteRoute->isEnabled());
    EXPECT_TRUE(Page->btnDeleteRoute->toolTip().isEmpty());
    Page->ItemPopup_Hide();

    // Checked among others, it blocks the batch button.
    CheckRows({0, 1, 2});
    Page->ListPopup_Show();
    QApplication::processEvents();
    EXPECT_EQ(Page->btnSelectionDelete->text(), "Verwijder de 3 routes");
    EXPECT_FALSE(Page->btnSelectionDelete->isEnabled());
    EXPECT_EQ(Page->btnSelectionDelete->toolTip(),
              "Ontvink de actieve route om de selectie te kunnen verwijderen");
    Page->ListPopup_Hide();

    // Were the batch started anyway, the active route stays.
    Page->btnDeleteCheckedRoutesClick();
    ASSERT_TRUE(WaitFor([this] { return !Page->DeletingRoutes(); }));
    ASSERT_EQ(Routes()->Routes().Count(), 1);
    EXPECT_EQ(Routes()->Routes()[0], active);
    EXPECT_TRUE(QFileInfo::exists(active->GetFullFilename()));
    EXPECT_EQ(FilesIn("*.rte~").size(), 2);
}

// The "save online" buttons of both pop-ups stay off until the connectivity checker has
// answered for the route sync service, then follow its answer; the list pop-up asks only with
// routes checked. A page closed while the question is out gets no answer.
TEST_F(FrameSettingsRoutesTest, TheSaveOnlineButtonsFollowTheServicesLaterAnswer) {
    TCheckInternet checker;
    checker.SetSkipTest(true); // every service answers yes, but never inside the question
    // CheckInternet is a global pointer and checker lives on this stack frame, so the old value
    // has to be put back before the test ends. The body uses EXPECT throughout, because a failing
    // ASSERT would return early and leave the pointer dangling.
    TCheckInternet* const saved = std::exchange(CheckInternet, &checker);
    NewRoute("Een");
    NewRoute("Twee");
    Open();
    // Clears the hook set in Open, so the page puts its question to the checker.
    Page->OnRouteSyncServiceAvailable = nullptr;
    struct TCase {
        const char* Name;
        bool Offline;
        std::vector<int> Checked;
        bool ItemButton, ListButton;
    };
    // The second case separates the two pop-ups: with the service reachable and no route checked,
    // the item button comes on and the list button stays off.
    const TCase cases[] = {
        {"reachable", false, {0}, true, true},
        {"reachable, nothing checked", false, {}, true, false},
        {"offline", true, {0, 1}, false, false},
    };
    // Waits for something that never comes true, so it runs the event loop for the full 100 ms.
    // That gives a late answer time to arrive, also where the test expects that nothing changes.
    const auto settle = [] { WaitFor([] { return false; }, std::chrono::milliseconds(100)); };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        checker.SetOfflineByUser(c.Offline);
        Click(0);
        Page->ItemPopup_Show();
        // Checked before any event is processed, so this sees the state while the answer is still
        // out.
        EXPECT_FALSE(Page->btnSaveRouteOnLine->isEnabled());
        settle();
        EXPECT_EQ(Page->btnSaveRouteOnLine->isEnabled(), c.ItemButton);
        Page->ItemPopup_Hide();

        CheckRows(c.Checked);
        Page->ListPopup_Show();
        EXPECT_FALSE(Page->btnSelectionSaveOnLine->isEnabled());
        settle();
        EXPECT_EQ(Page->btnSelectionSaveOnLine->isEnabled(), c.ListButton);
        Page->ListPopup_Hide();
        Page->btnEditClick(); // check mode off again
    }
    checker.SetOfflineByUser(false);
    Click(0);
    Page->ItemPopup_Show();
    // No settle between showing the pop-up and closing the page, so the question is still open at
    // that moment. The settle that follows lets the answer come in while the page no longer
    // exists.
    Page.reset();
    settle();
    CheckInternet = saved;
}

TEST_F(FrameSettingsRoutesTest, ABatchOf200GoesToTheTrashInSlicesWithProgress) {
    // Zero-padded to three digits, so 7 becomes "Route 007" and the titles sort in number order.
    for (int i = 0; i < 200; ++i)
        NewRoute(QStringLiteral("Route %1").arg(i, 3, 10, QLatin1Char('0')));
    Open();
    CheckRows([] {
        std::vector<int> rows;
        for (int i = 0; i < 200; ++i)
            rows.push_back(i);
        return rows;
    }());
    std::vector<int> progress;
    QObject::connect(Page->pbSync, &QProgressBar::valueChanged,
                     [&](int aValue) { progress.push_back(aValue); });
    bool syncRunningAsked = false;
    // Answering false lets the deletion go ahead; the flag shows that the page asks before it
    // starts.
    Page->OnIsRouteSyncRunning = [&] {
        syncRunningAsked = true;
        return false;
    };
    // Drops the totals reported while opening and checking, so that what remains comes from the
    // batch.
    Totals.clear();
    Page->btnSelectionDelete->click();
    EXPECT_TRUE(syncRunningAsked);
    // The click has returned with the batch still under way: the work is done from the event loop,
    // which is why the rest of the test waits for it.
    EXPECT_TRUE(Page->DeletingRoutes());
    // A second request and the trash wait while the batch runs.
    Page->btnDeleteCheckedRoutesClick();
    int trashOpened = 0;
    Page->OnShowTrash = [&](TObject*, TRouteTrashItemRestored, TSyncRequestEvent, std::function<void(bool)>) {
        ++trashOpened;
    };
    Page->btnShowTrashClick();
    // The bar is waited for since it need not be visible directly after the click. Its maximum is
    // the number of routes in the batch, and the tab control is locked while it runs.
    ASSERT_TRUE(WaitFor([this] { return Page->pbSync->isVisible(); }));
    EXPECT_EQ(Page->pbSync->maximum(), 200);
    EXPECT_FALSE(Page->TabControl->isEnabled());
    ASSERT_TRUE(WaitFor([this] { return !Page->DeletingRoutes(); }, std::chrono::seconds(60)));
    EXPECT_EQ(trashOpened, 0);

    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 200);
    // The values may skip, as routes go in slices, but they must not go back, and the last one has
    // to be the full 200.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FALSE(Page->pbSync->isVisible());
    EXPECT_TRUE(Page->TabControl->isEnabled());
    EXPECT_EQ(Routes()->Routes().Count(), 0);
    EXPECT_EQ(FilesIn("*.rte").size(), 0);
    EXPECT_EQ(FilesIn("*.rte~").size(), 200);
    ASSERT_FALSE(Totals.empty());
    EXPECT_EQ(Totals.back(), 0);
    EXPECT_TRUE(WaitFor([this] { return Page->TabControl->currentWidget() == Page->tiNoContent; }));
}

TEST_F(FrameSettingsRoutesTest, ClosingThePageMidBatchFinishesIt) {
    for (int i = 0; i < 300; ++i)
        NewRoute(QStringLiteral("Route %1").arg(i));
    Open();
    Page->btnEditClick();
    Page->CheckAllItems(true);
    Page->btnDeleteCheckedRoutesClick();
    // Until the first slices have gone and the batch is not yet done.
    ASSERT_TRUE(WaitFor([this] { return Page->pbSync->value() > 0; }, std::chrono::seconds(60)));
    // Makes sure the page is really closed in mid-batch. Had all 300 gone by now, the checks below
    // would pass without testing anything.
    ASSERT_TRUE(Page->DeletingRoutes());
    Page.reset();
    // No waiting here: once the page's destructor has returned, the remaining routes are already
    // out of the collection, while their files may still be on their way.
    EXPECT_EQ(Routes()->Routes().Count(), 0);
    // The files go on moving to the trash after the page is gone, on the collection's writer.
    ASSERT_TRUE(WaitFor([this] { return !Routes()->TrashBusy(); }, std::chrono::seconds(60)));
    EXPECT_EQ(FilesIn("*.rte~").size(), 300);
    EXPECT_EQ(FilesIn("*.rte").size(), 0);
}

TEST_F(FrameSettingsRoutesTest, DeletingOneRouteFromItsPopup) {
    NewRoute("Weg");
    TRoute* stays = NewRoute("Blijft");
    Routes()->SetSortOrder(TSortOrder::soAZ);
    Open();
    // Sorted by title, Blijft is row 0 and Weg is row 1.
    Click(1);
    ASSERT_EQ(Page->SelectedItem()->text(), "Weg");
    Page->ItemPopup_Show();
    QApplication::processEvents();
    Page->btnDeleteRoute->click();
    EXPECT_EQ(Routes()->Routes().Count(), 2) << "the deletion runs after the click";
    // Both conditions are needed, since the route can be out of the collection before the page has
    // finished its deletion.
    ASSERT_TRUE(WaitFor([this] { return Routes()->Routes().Count() == 1 && !Page->DeletingRoutes(); }));
    EXPECT_EQ(Routes()->Routes()[0], stays);
    EXPECT_EQ(Titles(), QStringList{"Blijft"});
    EXPECT_EQ(FilesIn("*.rte~"), QStringList{"Weg.rte~"});
}

TEST_F(FrameSettingsRoutesTest, ADuplicateIsNamedKopieSelectedAndDrawnSelected) {
    NewRoute("Vecht");
    NewRoute("Amstel");
    Routes()->SetSortOrder(TSortOrder::soAZ);
    Open();
    Click(1);
    ASSERT_EQ(Page->SelectedItem()->text(), "Vecht");
    Page->ItemPopup_Show();
    QApplication::processEvents();
    Page->btnDuplicateRoute->click();
    ASSERT_TRUE(WaitFor([this] { return Routes()->Routes().Count() == 3; }));
    QApplication::processEvents();
    // The copy sorts directly after its original, so Vecht keeps row 1 and the click for the
    // second duplicate can use the same row.
    EXPECT_EQ(Titles(), (QStringList{"Amstel", "Vecht", "Vecht - kopie"}));
    ASSERT_TRUE(Page->SelectedItem());
    EXPECT_EQ(Page->SelectedItem()->text(), "Vecht - kopie");
    EXPECT_TRUE(QFileInfo::exists(Page->RouteOf(Page->SelectedItem())->GetFullFilename()));

    // Duplicating the copy's original again gives a title of its own.
    Click(1);
    Page->ItemPopup_Show();
    QApplication::processEvents();
    Page->btnDuplicateRoute->click();
    ASSERT_TRUE(WaitFor([this] { return Routes()->Routes().Count() == 4; }));
    // The exact suffix is left open; the title has to differ from the first copy's and still begin
    // like it.
    EXPECT_NE(Page->SelectedItem()->text(), "Vecht - kopie");
    EXPECT_TRUE(Page->SelectedItem()->text().startsWith("Vecht - kopie"));

    // What the user sees: the selected row tinted with its two round buttons, the others not.
    const QImage image = Page->grab().toImage();
    const int selectedRow = Page->lbSettings->row(Page->SelectedItem());
    const QPoint viewport = Page->lbSettings->viewport()->mapTo(Page.get(), QPoint(0, 0));
    const QRect selected = Page->lbSettings->visualItemRect(Page->SelectedItem()).translated(viewport);
    // Row 0, or row 1 when row 0 is the selected one, so this is a different row in either case.
    const QRect other = Page->lbSettings->visualItemRect(Page->lbSettings->item(selectedRow == 0 ? 1 : 0))
                            .translated(viewport);
    EXPECT_EQ(image.pixelColor(selected.left() + 4, selected.bottom() - 3),
              TRouteItemDelegate::SelectedBackground());
    EXPECT_NE(image.pixelColor(other.left() + 4, other.bottom() - 3),
              TRouteItemDelegate::SelectedBackground());
    ASSERT_TRUE(Page->ItemButtons());
    EXPECT_TRUE(Page->ItemButtons()->btnAction->isVisible());
    EXPECT_EQ(Page->ItemButtons()->btnAction->text(), "Start");
    // The button's geometry is relative to its parent, so it gets the same conversion to page
    // coordinates before it is compared with the row.
    const QRect start = Page->ItemButtons()->btnAction->geometry().translated(
        Page->ItemButtons()->mapTo(Page.get(), QPoint(0, 0)));
    EXPECT_TRUE(selected.contains(start.center())) << "the buttons sit on the selected row";
}

TEST_F(FrameSettingsRoutesTest, SelectingARowPreviewsItsRouteAndRedisplayEndsThePreview) {
    TRoute* a = NewRoute("A");
    TRoute* b = NewRoute("B");
    Routes()->SetSortOrder(TSortOrder::soAZ);
    Open();
    // Discards anything reported while opening, so the indexes below count from the first click.
    Previews.clear();
    Click(0);
    ASSERT_EQ(Previews.size(), 1u);
    EXPECT_EQ(Previews[0].Previous, nullptr);
    EXPECT_EQ(Previews[0].Route, a);
    Click(0);
    EXPECT_EQ(Previews.size(), 1u) << "the same row again previews nothing new";
    Click(1);
    ASSERT_EQ(Previews.size(), 2u);
    EXPECT_EQ(Previews[1].Previous, a);
    EXPECT_EQ(Previews[1].Route, b);
    // A redisplay reports the end of the preview as (b, null), with no new route to preview.
    Page->Display();
    ASSERT_EQ(Previews.size(), 3u);
    EXPECT_EQ(Previews[2].Previous, b);
    EXPECT_EQ(Previews[2].Route, nullptr);

    // The active route is selected by Display without a preview.
    Page->OnGetActiveRoute = [b] { return b; };
    // The count stays at 3: selecting the active route in this way is not reported as a preview,
    // unlike a click on its row.
    Page->Display();
    EXPECT_EQ(Page->RouteOf(Page->SelectedItem()), b);
    EXPECT_EQ(Previews.size(), 3u);

    // Start on the selected row: the preview ends, then the route is used.
    std::vector<TRoute*> used;
    Page->OnUseRoute = [&](TObject*, TRoute* aRoute) { used.push_back(aRoute); };
    Click(0);
    ASSERT_TRUE(Page->ItemButtons());
    Page->ItemButtons()->btnAction->click();
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0], a);
    EXPECT_EQ(Previews.back().Route, nullptr);
    // A double-click opens the route for editing.
    std::vector<TRoute*> shown;
    Page->OnShowRoute = [&](TObject*, TRoute* aRoute) { shown.push_back(aRoute); };
    const QRect row = Page->lbSettings->visualItemRect(Page->lbSettings->item(1));
    // Row 1 is b, as the list is sorted by title.
    MouseDoubleClick(Page->lbSettings->viewport(), QPoint(40, row.center().y()));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], b);
}

TEST_F(FrameSettingsRoutesTest, ExportingTheSelectedRouteWritesItsFile) {
    NewRoute("Export");
    // Without a format the caption ends in "-" and the click writes nothing. Choosing the GPX
    // route button then both stores the format and renames the export button.
    Settings->GeneralSettings()->SetExportFormat(TRouteFormat::rfNone);
    Open();
    Click(0);
    Page->ItemPopup_Show();
    QApplication::processEvents();
    EXPECT_EQ(Page->btnExportRoute->text(), "Exporteer de route naar -");
    Page->btnExportRoute->click();
    EXPECT_TRUE(FilesIn("*.gpx").isEmpty()) << "no format, no export";
    Page->ItemPopup_Show();
    QApplication::processEvents();
    Page->rbGPXrte->click();
    EXPECT_EQ(Page->btnExportRoute->text(), "Exporteer de route naar GPX");
    EXPECT_EQ(Settings->GeneralSettings()->ExportFormat(), TRouteFormat::rfGPX);
    Page->btnExportRoute->click();
    // Checked right after the click, so the file has to be in the routes folder when the handler
    // returns.
    EXPECT_EQ(FilesIn("*.gpx").size(), 1);
}

TEST_F(FrameSettingsRoutesTest, AnImportSelectsTheLastRouteAndTellsTheOwner) {
    const QString gpx = fx.Dir.File("vecht.gpx");
    WriteFile(gpx, "<?xml version=\"1.0\"?><gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
                   "<rte><name>Vecht</name><rtept lat=\"52.1\" lon=\"5.1\"/><rtept lat=\"52.2\" lon=\"5.2\"/>"
                   "</rte></gpx>");
    const QString onePoint = fx.Dir.File("punt.gpx");
    WriteFile(onePoint,
              "<?xml version=\"1.0\"?><gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
              "<rte><rtept lat=\"52.1\" lon=\"5.1\"/></rte></gpx>");
    NewRoute("Amstel");
    Open();
    int imported = 0;
    Page->OnRoutesImported = [&](TObject*) { ++imported; };
    QStringList files{gpx};
    // Stands in for the file chooser and answers at once. It captures files by reference, so
    // assigning a new list further down is enough to steer the next import.
    Page->OnChooseImportFiles = [&](QWidget*, std::function<void(const QStringList&)> aChosen) {
        aChosen(files);
    };
    // Runs one import from the button to the closed dialog. The page does not hand out the dialog,
    // so it is looked up among the application's top-level windows. The visibility test passes
    // over a dialog of an earlier run that is closed but still exists.
    auto runImport = [&] {
        Page->btnImport->click();
        TDlgImportRoutes* dialog = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = dynamic_cast<TDlgImportRoutes*>(w); d && d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        }));
        // EXPECT does not stop the lambda, so this keeps a dialog that failed to appear from being
        // dereferenced.
        if (!dialog)
            return;
        // OK is clicked after the import has finished, so the outcome does not depend on how fast
        // the files are read.
        EXPECT_TRUE(WaitFor([&] { return !dialog->Running(); }));
        dialog->btnOK->click();
        EXPECT_TRUE(WaitFor([&] { return !dialog->isVisible(); }));
        QApplication::processEvents();
    };
    runImport();
    ASSERT_EQ(Routes()->Routes().Count(), 2);
    EXPECT_EQ(imported, 1);
    ASSERT_TRUE(Page->SelectedItem());
    EXPECT_EQ(Page->SelectedItem()->text(), "Vecht");

    // A file that saves nothing: no selection change, no event.
    Click(static_cast<int>(Titles().indexOf("Amstel")));
    files = {onePoint};
    runImport();
    EXPECT_EQ(Routes()->Routes().Count(), 2);
    EXPECT_EQ(imported, 1);
}

TEST_F(FrameSettingsRoutesTest, TheTrashRestoresThroughTheHookAndRedisplays) {
    TRoute* route = NewRoute("Terug");
    // Taken before the route leaves the collection, as the pointer is not used after Remove.
    const QString file = route->GetFullFilename();
    Open();
    Page->Display();
    route->SaveToTrash();
    ASSERT_GE(Routes()->Remove(route), 0);
    Page->Display();
    ASSERT_EQ(Page->lbSettings->count(), 0);
    // Plays the part of the trash dialog. The rename comes first because the restore callback
    // expects the route file to be back in place, although it is given the name with the "~".
    // Passing true to aDone reports that something changed.
    Page->OnShowTrash = [&](TObject*, TRouteTrashItemRestored aRestore, TSyncRequestEvent,
                            std::function<void(bool)> aDone) {
        // The trash dialog puts the file back and tells the page.
        ASSERT_TRUE(QFile::rename(file + "~", file));
        aRestore(file + "~");
        aDone(true);
    };
    Page->btnShowTrash2->click();
    ASSERT_TRUE(WaitFor([this] { return Page->lbSettings->count() == 1; }));
    EXPECT_EQ(Titles(), QStringList{"Terug"});
}

TEST_F(FrameSettingsRoutesTest, TheSyncVisualsAndProtocol) {
    TRoute* a = NewRoute("A");
    NewRoute("B");
    Routes()->SetSortOrder(TSortOrder::soAZ);
    Open();

    // CancelSync without a PrepareForSync: hidden visuals, list enabled.
    Page->CancelSync();
    EXPECT_FALSE(Page->pbSync->isVisible());
    EXPECT_TRUE(Page->lbSettings->isEnabled());

    Page->PrepareForSync();
    EXPECT_TRUE(Page->pbSync->isVisible());
    EXPECT_TRUE(Page->imgSyncing->isVisible());
    EXPECT_EQ(Page->lblSyncing->text(), "Bezig met synchroniseren");
    EXPECT_FALSE(Page->lbSettings->isEnabled());
    // The 5 is a marker: a second PrepareForSync that started the visuals afresh would wipe it.
    Page->pbSync->setValue(5);
    Page->PrepareForSync();
    EXPECT_EQ(Page->pbSync->value(), 5) << "a second PrepareForSync changes nothing";
    // No batch starts while the sync visuals show.
    CheckRows({0});
    Page->btnDeleteCheckedRoutesClick();
    EXPECT_FALSE(Page->DeletingRoutes());
    Page->btnEditClick();

    // The reload after a sync keeps the selected, previewed route.
    Page->CancelSync();
    Click(0);
    ASSERT_EQ(Page->RouteOf(Page->PreviewedItem()), a);
    // Empties the list, so the selection cannot survive as a list item. After the reload the same
    // route must be found again and its preview reported once more.
    Page->PrepareForRouteReload();
    EXPECT_EQ(Page->lbSettings->count(), 0);
    Previews.clear();
    Page->DisplayAfterRouteSync(nullptr);
    EXPECT_EQ(Page->RouteOf(Page->SelectedItem()), a);
    ASSERT_EQ(Previews.size(), 1u);
    EXPECT_EQ(Previews[0].Route, a);
    EXPECT_FALSE(Page->imgSyncing->isVisible());

    // SyncAndDisplay asks for a sync later, after the visuals have shown.
    int requests = 0;
    // The request carries empty options and no completion callback, and by the time it is made the
    // progress bar is already visible.
    Page->OnRequestSync = [&](TObject*, TSyncOptions aOptions, std::function<void()> aDone) {
        ++requests;
        EXPECT_TRUE(aOptions.IsEmpty());
        EXPECT_FALSE(aDone);
        EXPECT_TRUE(Page->pbSync->isVisible());
    };
    Page->SyncAndDisplay();
    EXPECT_EQ(requests, 0);
    ASSERT_TRUE(WaitFor([&] { return requests == 1; }));
    Page->CancelSync();

    // With a route active it only redisplays.
    Routes()->MarkRouteActive(a);
    Page->SyncAndDisplay();
    // Twice, so that an event posted while the first round is handled gets its turn too. The count
    // must still be 1 afterwards.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(requests, 1);
    EXPECT_FALSE(Page->pbSync->isVisible());
}

TEST_F(FrameSettingsRoutesTest, TheSyncObjectsHandlersAreChainedAndPutBack) {
    NewRoute("A");
    Open();
    TZevroAPIDataModule module;
    TZevroAPI_SyncRoutes sync(true, &module);
    std::vector<std::pair<int, int>> ownProgress;
    int ownBefore = 0;
    // The object's own handlers are set before SetSyncThread, because the page puts its own in
    // front and calls these from there. Handlers set afterwards would replace the page's.
    sync.SetOnProgress([&](TObject*, int aPosition, int aMax) { ownProgress.push_back({aPosition, aMax}); });
    sync.SetOnBeforeSync([&](TObject*) { ++ownBefore; });
    Page->SetSyncThread(&sync);
    // The handlers are called by hand; no sync runs in this test. One call has to reach both the
    // object's own handler and the page.
    sync.OnBeforeSync()(&sync);
    EXPECT_EQ(ownBefore, 1);
    EXPECT_EQ(Page->SyncVisualsState(), TSyncState::ssBeforeSync);
    sync.OnProgress()(&sync, 3, 8);
    EXPECT_EQ(Page->pbSync->maximum(), 8);
    EXPECT_EQ(Page->pbSync->value(), 3);
    ASSERT_EQ(ownProgress.size(), 1u);
    // Puts the object's own handlers back and lets go of the object. That matters here because
    // sync is a local that is destroyed before TearDown closes the page.
    Page->DisplayAfterRouteSync(&sync);
    EXPECT_EQ(Page->SyncThread(), nullptr);
    EXPECT_EQ(Page->SyncVisualsState(), TSyncState::ssAfterSync);
    // This call reaches the own handler, giving it a second entry, while the bar stays at the 3
    // from before.
    sync.OnProgress()(&sync, 4, 8);
    EXPECT_EQ(Page->pbSync->value(), 3) << "unhooked";
    EXPECT_EQ(ownProgress.size(), 2u);
}

} // namespace

namespace {

// The writer behind the deletion: what lands in the trash.
TEST(RouteTrashWriter, TheTrashedFileIsTheRouteMarkedDeletedAndADamagedFileMovesAsItIs) {
    TTempDir dir;
    const QString file = dir.File("Vecht.rte");
    {
        TRoute route;
        route.DisableUpdate();
        route.SetTitle(QStringLiteral("Vecht"));
        route.AddWaypoint(52.0, 5.0);
        route.AddWaypoint(52.1, 5.1);
        route.EnableUpdate();
        ASSERT_TRUE(route.SaveToFile(file));
    }
    // A file that was sound when listed and is damaged since.
    const QString damaged = dir.File("Kapot.rte");
    ASSERT_TRUE(QFile::copy(file, damaged));
    // Loaded while the copy was still sound, then the file is overwritten. The object in memory
    // thus has a valid header that no longer agrees with its file.
    TRoute broken;
    broken.SetFilename(damaged);
    broken.LoadFromFile(false);
    WriteFile(damaged, "no route file");
    {
        TRouteTrashWriter writer;
        TRoute route;
        route.SetFilename(file);
        route.LoadFromFile(false); // the header only, as the collection holds it
        // The result says whether the route was taken on. That holds for the damaged file too,
        // while a route without a file name is refused.
        ASSERT_TRUE(writer.TrashRoute(&route));
        EXPECT_TRUE(writer.TrashRoute(&broken));
        TRoute unnamed;
        EXPECT_FALSE(writer.TrashRoute(&unnamed));
        // The files are moved in the background, so this waits until the writer has nothing left
        // to do before the folder is looked at.
        writer.Flush();
        EXPECT_FALSE(writer.Busy());
    }
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(damaged));
    // The bytes are unchanged: a file that cannot be read as a route is still moved, just without
    // the deletion mark.
    EXPECT_EQ(ReadFile(damaged + "~"), QByteArray("no route file"));
    TRoute trashed;
    trashed.SetFilename(file + "~");
    // Loaded in full this time, because the waypoints are checked as well. The route given to the
    // writer held the header only, so the two waypoints must have come from the file.
    trashed.LoadFromFile(true);
    EXPECT_EQ(trashed.Title(), "Vecht");
    EXPECT_EQ(trashed.Waypoints()->Count(), 2);
    EXPECT_EQ(trashed.SyncData().LocalRouteStatus(), TLocalRouteStatus::lrsDeleted);
}

} // namespace
