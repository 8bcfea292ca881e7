// The side bar in the real main window on a user profile (offscreen platform): the search
// bar's menu button opens it, "/GOTO SETTINGS-CONNECTIONS" opens the connections page in it,
// the routes page's relays preview, show and count real route documents, and the snip puts
// the main layout on the clipboard.

#include "DemoMainWindowProfile.h"
#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uAppSettings.h"
#include "uCalloutPopup.h"
#include "uCommandEngine.h"
#include "uDlgNewUserLayer.h"
#include "uDlgShowTips.h"
#include "uECNativeMap.h"
#include "uECShapes.h"
#include "uFormMain.h"
#include "uFormMain_SideBar.h"
#include "uFormMain_Updates.h"
#include "uFrameFloat_NoteCollection.h"
#include "uFrameMap.h"
#include "uFrameMapNotes.h"
#include "uFrameMapRoutes.h"
#include "uFrameNotification.h"
#include "uFrameSearchbar.h"
#include "uFrameSettings_account.h"
#include "uFrameSettings_feedback.h"
#include "uFrameSettings_general.h"
#include "uFrameSettings_myship.h"
#include "uFrameSettings_sourcemanager.h"
#include "uFrameSettings_userlayers.h"
#include "uGeoPoint.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uLocalLibrary.h"
#include "uLogging.h"
#include "uMapLayerLoading.h"
#include "uNewsItems.h"
#include "uNoteCollection.h"
#include "uNoteCollections.h"
#include "uNotes.h"
#include "uRoute.h"
#include "uRoutes.h"
#include "uSettingsObject.h"
#include "uSettingsType_Helper.h"
#include "uSideMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A track as the route list reads it: a few points and a title with markup in it.
class TPlainTrack : public TRouteTrackSource {
public:
    // Point i lies at 52.0 + i * 0.01 north and 5.0 + i * 0.01 east, so five points run from
    // 52.00, 5.00 to 52.04, 5.04. A count of 0 leaves the track empty, which is the case that
    // cannot become a route.
    explicit TPlainTrack(QString aTitle, int aPoints) : fTitle(std::move(aTitle)) {
        for (int i = 0; i < aPoints; ++i)
            fPoints.push_back(std::make_unique<TGeoPoint>(52.0 + i * 0.01, 5.0 + i * 0.01));
    }
    bool IsTracking() const override { return false; }
    // Nothing to load: the constructor has already made the points.
    void EnsureBodyLoaded() override {}
    int TrackpointCount() const override { return static_cast<int>(fPoints.size()); }
    // The lookup is range-checked: an index past the end throws, and so does a negative one, which
    // the cast turns into a huge value.
    const TGeoPoint& Trackpoint(int aIndex) const override {
        return *fPoints.at(static_cast<size_t>(aIndex));
    }
    QString TrackTitle() const override { return fTitle; }
    QString TrackDescription() const override { return {}; }

private:
    QString fTitle;
    std::vector<std::unique_ptr<TGeoPoint>> fPoints;
};

// Gives every test its own running main window with the command engine behind it. The helpers
// below read the menu, the map and the notification from that window, so they work only after
// SetUp has succeeded.
class FormMainSideBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        fProfile.Prepare();
        // The ini file has to be there before the window starts and reads its settings. At 600
        // seconds a timed autosave is not due within a test that runs shorter than ten minutes.
        fProfile.Write(gIniFilename, QStringLiteral("[general]\nautosaveintervalsec=600\n"));
        fLogFile = fProfile.Home() + "/test-log.txt";
        // A failure here leaves SetUp before the window exists. googletest then skips the test
        // body but still runs TearDown, with fForm empty.
        ASSERT_TRUE(BeginMainWindowTest(fLogFile));
        // The command engine is started before the window and finalized after it, so it is there
        // for as long as the window lives.
        InitializeCommandEngine();
        StartMainWindow(fForm);
        ASSERT_NE(fForm->SideBar(), nullptr);
    }
    void TearDown() override {
        EndMainWindow(fForm);
        FinalizeCommandEngine();
        // The map mode is a global that outlives the window, so it is put back for the next test
        // in the same process.
        gMapModus = TMapModus::mmNone;
        EndMainWindowServices();
    }

    TSideMenu* Menu() const { return fForm->SideBar()->Menu(); }
    // Being visible is not enough: the menu's left edge must also have reached that of the main
    // layout, so a drawer that is not yet in place does not count as open.
    bool Open() const {
        return WaitFor([this] { return Menu()->isVisible() && Menu()->x() == fForm->layoutMain->x(); });
    }
    bool Closed() const {
        return WaitFor([this] { return !Menu()->isVisible(); });
    }
    // Adds a route of two waypoints to the settings and saves it as a document. The settings'
    // route list keeps the route; the returned pointer is borrowed and dangles once Remove has
    // been called for it. The save is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    TRoute* NewRoute(const QString& aTitle) {
        TRoute* route = Settings->Routes()->Add();
        route->SetTitle(aTitle);
        route->AddWaypoint(52.10, 5.10);
        route->AddWaypoint(52.20, 5.30);
        route->UpdateRoutepointsFromWaypoints();
        EXPECT_TRUE(route->SaveToFile());
        return route;
    }
    // Counts the lines in the shared route group, whichever route they belong to. A group that
    // does not exist counts as 0, so "never drawn" and "removed again" read the same.
    int RouteLinesOnMap() const {
        TECShapes* group = fForm->FrameMap()->Shapes().FindGroup(TFrameMapRoutes::RouteGroupName());
        return group ? group->Lines().Count() : 0;
    }
    QString Notification() const { return NotifyDlg->lblNotification->text(); }

    TMainWindowProfile fProfile;
    QString fLogFile;
    std::unique_ptr<TFormMain> fForm;
};

TEST_F(FormMainSideBarTest, SearchBarMenuButtonOpensTheDrawerOverTheChart) {
    QToolButton* button = fForm->FrameMap()->SearchBar()->btnMenu;
    EXPECT_EQ(Menu()->MasterButton(), button);
    // The map's routes part reports how much of the chart the drawer covers: 0 while it is closed,
    // and its full width once it is open.
    EXPECT_EQ(fForm->FrameMap()->Routes().SideMenuWidth(), 0);
    button->click();
    ASSERT_TRUE(Open());
    EXPECT_EQ(Menu()->width(), TSideMenu::cWidth);
    EXPECT_EQ(Menu()->height(), fForm->layoutMain->height());
    EXPECT_EQ(fForm->FrameMap()->Routes().SideMenuWidth(), TSideMenu::cWidth);
    // The drawer lies over the chart in the window's picture, left of the middle.
    const QImage window = fForm->grab().toImage();
    // A point 4 pixels right and 10 down from the corner of the tenth row, carried from the list's
    // viewport to window coordinates so that it can be looked up in the window's picture. White
    // there means the menu is painted over the chart.
    const QPoint inMenu = Menu()->lbMenu->viewport()->mapTo(
        fForm.get(), Menu()->lbMenu->visualItemRect(Menu()->lbMenu->item(9)).topLeft() + QPoint(4, 10));
    EXPECT_EQ(window.pixelColor(inMenu), QColor(Qt::white));
    // The same button closes the drawer that it opened.
    button->click();
    ASSERT_TRUE(Closed());
}

TEST_F(FormMainSideBarTest, UnreadCountsShowOnTheServiceItemAndTheMenuButtonWhileTheMenuIsOpen) {
    TAppSettings* app = Settings->AppSettings();
    fForm->FrameMap()->SearchBar()->btnMenu->click();
    ASSERT_TRUE(Open());
    QListWidgetItem* service = Menu()->MainMenuItem(QStringLiteral("itemHelp"));
    ASSERT_NE(service, nullptr);
    // The red badge of a row, as the user sees it in the open menu.
    auto badgeShown = [&](QListWidgetItem* aItem) {
        // The row's rectangle is in viewport coordinates, so the viewport is what must be grabbed
        // with it, not the list widget.
        const QRect rect = Menu()->lbMenu->visualItemRect(aItem);
        const QImage shot = Menu()->lbMenu->viewport()->grab(rect).toImage();
        // One pixel of exactly the badge's red is enough. Blended edge pixels do not match, but
        // the filled inside of a badge does.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, y) == QColor(0xD6, 0x28, 0x28))
                    return true;
        return false;
    };
    struct TCase {
        const char* Name;
        int News, Tips, Shown;
    };
    // The badge shows news and tips added together: 2 + 1 gives 3. The second case follows the
    // first on the same window, so it also proves that a badge already on display disappears at 0.
    const TCase cases[] = {{"two news items and a tip", 2, 1, 3}, {"everything read", 0, 0, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The counts are written straight into the settings object. The badges are brought up to
        // date by the OnUpdateBadges call that follows.
        app->fNewMessageCount = c.News;
        app->fNewTipsCount = c.Tips;
        // A news page that marks its items read tells the window so.
        fForm->SideBar()->OnUpdateBadges();
        // Lets pending layout and paint events through before the row is grabbed.
        QApplication::processEvents();
        EXPECT_EQ(TSideMenu::ItemBadge(service), c.Shown);
        EXPECT_EQ(badgeShown(service), c.Shown > 0);
        // isVisibleTo asks whether the badge itself is hidden within the search bar, without
        // depending on whether the windows around it are on screen.
        EXPECT_EQ(fForm->FrameMap()->SearchBar()->circleBadge->isVisibleTo(fForm->FrameMap()->SearchBar()),
                  c.Shown > 0);
        if (c.Shown > 0) {
            EXPECT_EQ(fForm->FrameMap()->SearchBar()->lblBadge->text(), QString::number(c.Shown));
        }
    }
    // An update run starting takes every count away until it ends.
    app->fNewMessageCount = 4;
    fForm->SideBar()->OnUpdateBadges();
    // Confirmed before the reset, so that the 0 afterwards is the work of OnResetBadges and not a
    // badge that never appeared.
    ASSERT_EQ(TSideMenu::ItemBadge(service), 4);
    fForm->Updates()->OnResetBadges();
    EXPECT_EQ(TSideMenu::ItemBadge(service), 0);
    EXPECT_FALSE(fForm->FrameMap()->SearchBar()->circleBadge->isVisibleTo(fForm->FrameMap()->SearchBar()));
}

TEST_F(FormMainSideBarTest, GotoConnectionsOpensTheSourceManagerPageWithoutBackButton) {
    DoCommands(QStringLiteral("/GOTO SETTINGS-CONNECTIONS"));
    ASSERT_TRUE(Open());
    // The drawer can be open while another of its pages is still current, so the change of page is
    // waited for before CurrSettings is read.
    ASSERT_TRUE(WaitFor([this] { return Menu()->tcMenu->currentWidget() == Menu()->tiSettingsArea; }));
    auto* page = dynamic_cast<TFrameSettings_sourcemanager*>(Menu()->CurrSettings());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Sources(), fForm->Engine()->Sources());
    EXPECT_EQ(Menu()->lblSettings->text(), "Koppelingen");
    // A page reached by command has no sub-menu to go back to. The same page opened from the
    // settings sub-menu does show this button.
    EXPECT_FALSE(Menu()->btnBack2->isVisible());
    EXPECT_TRUE(page->isVisible());

    // Emptied first, so that a notification left from an earlier step cannot satisfy the check
    // below.
    NotifyDlg->lblNotification->clear();
    DoCommands(QStringLiteral("/GOTO NOWHERE"));
    EXPECT_TRUE(Notification().contains("Onbekend commando. Klik")) << Notification().toStdString();
}

TEST_F(FormMainSideBarTest, TheFeedbackPageShootsTheChartAndItsAccountLinkOpensTheAccountPage) {
    TFormMainSideBar* bar = fForm->SideBar();
    // SettingsObjectOf supplies the object that belongs to this type of page, so the page is
    // opened here on the same object the side bar itself would pick.
    bar->ShowSettingsDetails(TSettingsType::stFeedback, bar->SettingsObjectOf(TSettingsType::stFeedback));
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitFor([this] { return Menu()->tcMenu->currentWidget() == Menu()->tiSettingsArea; }));
    auto* page = dynamic_cast<TFrameSettings_Feedback*>(Menu()->CurrSettings());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->OnTakeScreenshot);
    const QImage shot = page->OnTakeScreenshot();
    EXPECT_EQ(shot.size(), fForm->FrameMap()->grab().size()) << "the screenshot is the map frame";
    // Emitting the label's signal stands in for a click on the link. The command in it travels
    // through the page to the side bar, which replaces the feedback page by the account page.
    emit page->lblSendingDisabled->linkActivated(TFrameSettings_Feedback::cAccountPageCommand);
    EXPECT_TRUE(
        WaitFor([this] { return dynamic_cast<TFrameSettings_Account*>(Menu()->CurrSettings()) != nullptr; }));
}

TEST_F(FormMainSideBarTest, PreviewKeepsTheDrawerOpenAndHidingItRemovesThePreview) {
    TRoute* route = NewRoute("Proefvaart");
    Menu()->ShowMaster();
    ASSERT_TRUE(Open());
    fForm->SideBar()->DoPreviewRoute(nullptr, route);
    // The line's arrival on the map is polled for, since it need not be there when DoPreviewRoute
    // returns.
    ASSERT_TRUE(WaitFor([this] { return RouteLinesOnMap() == 1; }));
    EXPECT_TRUE(Menu()->IsShowed());
    EXPECT_EQ(fForm->SideBar()->TempRoute(), route);
    // A preview lasts as long as the drawer is open. Once the menu is hidden the line must be gone
    // and TempRoute empty at once, as neither is waited for; the route itself stays in the
    // settings.
    Menu()->HideMaster();
    ASSERT_TRUE(Closed());
    EXPECT_EQ(RouteLinesOnMap(), 0);
    EXPECT_EQ(fForm->SideBar()->TempRoute(), nullptr);
}

TEST_F(FormMainSideBarTest, PreviewedRouteRemovedBeforeTheDrawerHidesIsLeftAlone) {
    TRoute* route = NewRoute("Weggegooid");
    Menu()->ShowMaster();
    ASSERT_TRUE(Open());
    fForm->SideBar()->DoPreviewRoute(nullptr, route);
    ASSERT_TRUE(WaitFor([this] { return RouteLinesOnMap() == 1; }));
    // The page trashes the route: its line goes, the route is freed.
    fForm->FrameMap()->Routes().RemoveRouteFromMap(route);
    // The local pointer is invalid from here on. The side bar must have dropped its own pointer to
    // the route too, otherwise hiding the drawer would work on freed memory.
    Settings->Routes()->Remove(route);
    EXPECT_EQ(fForm->SideBar()->TempRoute(), nullptr);
    // Hides the drawer with no preview left to clean up, which has to pass without touching the
    // map's routes.
    Menu()->HideMaster();
    ASSERT_TRUE(Closed());
    EXPECT_EQ(RouteLinesOnMap(), 0);
}

TEST_F(FormMainSideBarTest, ShowRouteRunsAfterTheRaisingHandlerAndClosesTheDrawer) {
    TRoute* route = NewRoute("Naar huis");
    TRoute* gone = NewRoute("Verdwenen");
    Menu()->ShowMaster();
    ASSERT_TRUE(Open());
    // Only queues the request. Both requests are waiting before the event loop runs again, the one
    // for the removed route ahead of the other.
    fForm->SideBar()->DoShowRoute(gone);
    // Deleted by the page before the queued call runs: the call finds nothing and opens nothing.
    Settings->Routes()->Remove(gone);
    fForm->SideBar()->DoShowRoute(route);
    // Still open straight after the call: the work has not been done inside the handler that
    // raised it, so a page in the drawer can finish its own click before the drawer closes.
    EXPECT_TRUE(Menu()->IsShowed());
    ASSERT_TRUE(Closed());
    ASSERT_TRUE(WaitFor([&] { return fForm->FrameMap()->Routes().GetOpenRoute() == route; }));
}

TEST_F(FormMainSideBarTest, RouteTotalsTitleAndRouteFromTrackNotification) {
    // The cases hold pointers to the lists, because a null list is a case of its own beside an
    // empty one. Both give the bare title without a count.
    std::vector<TRoute*> none;
    std::vector<TRoute*> three = {NewRoute("a"), NewRoute("b"), NewRoute("c")};
    const struct {
        const char* Why;
        const std::vector<TRoute*>* Routes;
        QString Title;
    } cases[] = {{"no list", nullptr, "Routes"},
                 {"empty list", &none, "Routes"},
                 {"three routes", &three, "Routes (3)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        fForm->SideBar()->UpdateRouteTotals(c.Routes);
        EXPECT_EQ(Menu()->lblSettings->text(), c.Title);
    }
    // The tracks page passes a plain number instead of a list, and its title replaces the one left
    // by the routes.
    fForm->SideBar()->DoUpdateTrackTotals(2);
    EXPECT_EQ(Menu()->lblSettings->text(), "Tracks (2)");

    // The markup in the title must reach the notification escaped, so that it is read as the text
    // the user typed and not as bold type. Both checks are needed: the escaped form is present and
    // the raw form is absent.
    TPlainTrack track("<b>Rondje</b>", 5);
    fForm->SideBar()->DoCreateRouteFromTrack(&track);
    EXPECT_TRUE(Notification().contains("&lt;b&gt;Rondje&lt;/b&gt;")) << Notification().toStdString();
    EXPECT_FALSE(Notification().contains("<b>Rondje"));
    // With no points there is nothing to make a route of, and the user is told so in place of the
    // success message.
    TPlainTrack empty("Leeg", 0);
    fForm->SideBar()->DoCreateRouteFromTrack(&empty);
    EXPECT_TRUE(Notification().contains("kan niet worden omgezet")) << Notification().toStdString();
}

TEST_F(FormMainSideBarTest, SnipPutsThePictureOfTheMainLayoutOnTheClipboard) {
    Menu()->ShowMaster();
    ASSERT_TRUE(Open());
    DoCommands(QStringLiteral("/SNIP"));
    const QImage clip = QGuiApplication::clipboard()->image();
    // Grabbed after the command has run. The layout must look the same at both moments, which is
    // why the drawer is waited for before the snip.
    const QImage grab = fForm->layoutMain->grab().toImage();
    ASSERT_FALSE(clip.isNull());
    EXPECT_EQ(clip.size(), grab.size());
    // QImage comparison takes images of different formats as unequal even when their pixels match,
    // so both are brought to one format first.
    EXPECT_EQ(clip.convertToFormat(QImage::Format_RGB32), grab.convertToFormat(QImage::Format_RGB32));
}

TEST_F(FormMainSideBarTest, LibraryDocumentsOpenOnlyFromInsideTheLibrary) {
    TLocalLibrary* library = Settings->AppSettings()->LocalLibrary();
    // The library root lies inside the profile's home, so a file beside it is outside the library
    // while still being an existing, readable document.
    const QString root = fProfile.Home() + "/library";
    QDir().mkpath(root);
    library->SetRootDir(root);
    const QString outside = fProfile.Home() + "/elsewhere.pdf";
    WriteFile(outside, "%PDF-1.4");
    const QString program = root + "/run.sh";
    WriteFile(program, "#!/bin/sh\n");
    // The owner's execute bit makes this a program to the system, so it has to be refused although
    // it lies inside the library.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // As text this path begins with the library root, but it resolves to the document outside. A
    // check that compares beginnings without resolving ".." would let it through.
    const QString sneaky = root + "/../elsewhere.pdf";
    // One path for each reason to refuse: outside the root, executable, leading out through "..",
    // and not existing.
    for (const QString& path : {outside, program, sneaky, root + "/missing.pdf"}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(fForm->SideBar()->DoBookClicked(path));
    }
    EXPECT_TRUE(QString::fromUtf8(ReadFile(fLogFile)).contains("TFormMain.DoBookClicked: refused"));
}

TEST_F(FormMainSideBarTest, TheTypedShowTipsOpensTheTipsOfTheSettings) {
    auto* tips = dynamic_cast<TNewsItems*>(Settings->AppSettings()->Tips());
    ASSERT_NE(tips, nullptr);
    // The list takes over the item with the move, so the title has to be set before Add; the local
    // pointer is empty afterwards.
    auto item = std::make_unique<TNewsItem>();
    item->SetTitle(QStringLiteral("Getypte tip"));
    tips->Add(std::move(item));
    DoCommands(QStringLiteral("/SHOW TIPS"));
    TDlgShowTips* dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        // The dialog is looked for among the window's children on every try, because it may not
        // exist yet when the command returns.
        dialog = fForm->findChild<TDlgShowTips*>();
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(dialog->lblTitle->text(), "Getypte tip");
    dialog->Done(TModalResult::mrOk);
}

} // namespace

namespace {

TEST_F(FormMainSideBarTest, WindowActionsOpenTheConnectionsPageAndQuit) {
    TFormMainSideBar& bar = *fForm->SideBar();
    // All the actions are checked before any is triggered, so a missing one stops the test here
    // instead of crashing it further on.
    for (QAction* action : {bar.actGotoSubmenu, bar.actGotoMenu, bar.actGotoMenuArea, bar.actNewRoute,
                            bar.actNewRouteManual, bar.actSettingsKoppelingen, bar.actExitApp})
        ASSERT_NE(action, nullptr);
    EXPECT_EQ(bar.actNewRoute->text(), "Nieuwe route");
    bar.actSettingsKoppelingen->trigger();
    ASSERT_TRUE(Open());
    EXPECT_NE(dynamic_cast<TFrameSettings_sourcemanager*>(Menu()->CurrSettings()), nullptr);

    // The quit item of the main menu closes the window once its click has been handled.
    Menu()->GotoMenu();
    ASSERT_TRUE(WaitFor([this] { return Menu()->tcMenu->currentWidget() == Menu()->tiMenu; }));
    QListWidget* list = Menu()->lbMenu;
    QListWidgetItem* quit = Menu()->MainMenuItem("itemQuitApp");
    ASSERT_NE(quit, nullptr);
    // Emitted by hand as the list does for a click. The window is still visible right after it,
    // because closing it inside the signal would pull the list away while it is handling its own
    // item.
    emit list->itemClicked(quit);
    EXPECT_TRUE(fForm->isVisible());
    // Closing may take longer than the other steps, so this wait has a limit of its own.
    ASSERT_TRUE(WaitFor([this] { return !fForm->isVisible(); }, std::chrono::seconds(30)));
    EXPECT_FALSE(Menu()->IsShowed());
}

} // namespace

namespace {

TEST_F(FormMainSideBarTest, TipsDialogOpensOnlyForTipsAndStaysCentredOnTheWindow) {
    TNewsItems tips;
    // No list and an empty list both give no dialog, so a caller must be ready for null from
    // ShowTips.
    EXPECT_EQ(fForm->SideBar()->ShowTips(nullptr), nullptr);
    EXPECT_EQ(fForm->SideBar()->ShowTips(&tips), nullptr);

    for (const char* title : {"Eerste tip", "Tweede tip"}) {
        auto item = std::make_unique<TNewsItem>();
        item->SetTitle(QString::fromUtf8(title));
        item->SetBody(QStringLiteral("<p>Tekst</p>"));
        tips.Add(std::move(item));
    }
    int badgeUpdates = 0;
    // Takes the place of the window's own handler, so that updates are counted instead of drawn.
    fForm->SideBar()->OnUpdateBadges = [&] { ++badgeUpdates; };
    // A QPointer turns null when the dialog is deleted, which the end of the test relies on to see
    // that the dialog is really gone.
    QPointer<TDlgShowTips> dialog = fForm->SideBar()->ShowTips(&tips);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
    // One pixel of play allows for whole-number centres. A card 401 wide in a window 1280 wide at
    // 0 starts at 439 or 440, so its centre is 639 or 640, against 639 for the window.
    auto centred = [&] {
        const QRect window = fForm->frameGeometry();
        const QRect card = dialog->frameGeometry();
        return std::abs(card.center().x() - window.center().x()) <= 1 &&
               std::abs(card.center().y() - window.center().y()) <= 1;
    };
    EXPECT_TRUE(WaitFor(centred));
    EXPECT_EQ(dialog->lblTitle->text(), "Eerste tip");
    // The first tip is the one on display. Marking it must come back through OnUpdateBadges; at
    // least one call is asked for, as the exact number does not matter.
    EXPECT_TRUE(tips.Item(0)->MarkAsRead());
    EXPECT_GE(badgeUpdates, 1);
    // Growing by 120 by 60 with the top left corner fixed would shift the centre by 60 and 30
    // pixels, far over the tolerance, so the card must be moved as well.
    dialog->resize(dialog->width() + 120, dialog->height() + 60);
    EXPECT_TRUE(WaitFor(centred));
    dialog->Done(TModalResult::mrOk);
    EXPECT_TRUE(WaitFor([&] { return dialog.isNull() || !dialog->isVisible(); }));
    // Deferred deletes are held back until control returns to the event loop, so they are
    // delivered here by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

} // namespace

namespace {

// The pages that exist open from the settings sub-menu on the object they edit.
TEST_F(FormMainSideBarTest, SettingsSubMenuOpensTheBuiltPagesOnTheirSettings) {
    // A dynamic_cast needs its type at compile time, so every case brings its own small check for
    // the page class it expects.
    const struct {
        TSettingsType Type;
        std::function<bool(TFrameSettings_Custom*)> IsPage;
    } cases[] = {
        {TSettingsType::stGeneralSettings,
         [](TFrameSettings_Custom* p) { return dynamic_cast<TFrameSettings_General*>(p) != nullptr; }},
        {TSettingsType::stMyShipSettings,
         [](TFrameSettings_Custom* p) { return dynamic_cast<TFrameSettings_MyShip*>(p) != nullptr; }},
        {TSettingsType::stNMEASourceManager,
         [](TFrameSettings_Custom* p) { return dynamic_cast<TFrameSettings_sourcemanager*>(p) != nullptr; }},
    };
    Menu()->ShowMaster();
    ASSERT_TRUE(Open());
    Menu()->ShowSettingsSubMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(TSettingsTypeHelper::DutchTitle(c.Type).toStdString());
        QListWidgetItem* item = Menu()->MenuitemByType(c.Type);
        ASSERT_NE(item, nullptr);
        emit Menu()->lbSubMenu->itemClicked(item);
        ASSERT_TRUE(WaitFor([this] { return Menu()->tcMenu->currentWidget() == Menu()->tiSettingsArea; }));
        EXPECT_TRUE(c.IsPage(Menu()->CurrSettings()));
        EXPECT_TRUE(Menu()->btnBack2->isVisible());
        // Going back must land on the sub-menu with the same item still current. It also puts the
        // menu in the state that the next round of the loop starts from.
        Menu()->btnBack2->click();
        ASSERT_TRUE(WaitFor([this] { return Menu()->tcMenu->currentWidget() == Menu()->tiSubMenu; }));
        EXPECT_EQ(Menu()->lbSubMenu->currentItem(), item);
    }
}

// The user-layers page's relays in the real window on the demo profile, with a user layer of
// three anchorages on the lake, shown on the chart.
class DemoUserLayersTest : public ::testing::Test {
protected:
    // Far enough apart on the demo's view (zoom 10) not to be drawn as one cluster.
    static constexpr double cNotes[3][2] = {{52.84, 5.30}, {52.93, 5.16}, {52.74, 5.42}};

    void SetUp() override {
        // A skip leaves SetUp early and the test body does not run, but TearDown still does, with
        // no window made.
        if (!TDemoMainWindowProfile::Available())
            GTEST_SKIP() << "gmt is not installed (Debian packages gmt and gmt-gshhg-full): no demo profile";
        ASSERT_TRUE(fDemo.Prepare());
        ASSERT_TRUE(BeginMainWindowTest(fDemo.Paths().Root + "/test-log.txt"));
        // Autosave and update are switched off before the window starts, so neither can change the
        // layer or the chart during a test. TearDown switches them on again, because they are
        // globals.
        paramDisableAutosave = true;
        paramDisableAutoUpdate = true;
        QDir().mkpath(gNotesDir);
        {
            // The layer is built, saved and destroyed before the window exists, so the window
            // loads it from its file at the start, as it would a user's own.
            TUserLayer layer;
            layer.SetFilename(gNotesDir + QStringLiteral("Ankerplekken.nte"));
            layer.SetName(QStringLiteral("Ankerplekken"));
            layer.SetMenuName(QStringLiteral("Ankerplek"));
            layer.SetVisible(true);
            layer.SetCanEditStructure(true);
            for (int i = 0; i < 3; ++i) {
                TNote* note = layer.Add();
                note->SetLatitude(cNotes[i][0]);
                note->SetLongitude(cNotes[i][1]);
                note->SetTitle(QStringLiteral("Ankerplek %1").arg(i + 1));
            }
            ASSERT_TRUE(layer.SaveToFile());
        }
        // Has to come before the window starts, as the start is what brings the saved layer onto
        // the chart.
        InstallMapLayerLoading();
        StartMainWindow(fForm);
        // The layer is tested before its group is asked for, since Layer gives null until the
        // collections are loaded. The long limit covers the loading of the demo's chart and
        // layers.
        ASSERT_TRUE(WaitFor([this] { return Layer() && Notes().GroupOf(Layer()); }, std::chrono::seconds(60)))
            << "the visible layer is on the chart after the start";
        // Without the animation a grabbed picture shows the final zoom, not a step on the way to
        // it.
        fForm->FrameMap()->Map->SetZoomAnimation(false);
    }
    void TearDown() override {
        EndMainWindow(fForm);
        paramDisableAutosave = false;
        paramDisableAutoUpdate = false;
        gLayerLoadStatus = TLayerLoadStatus::llsNone;
        EndMainWindowServices();
    }

    TFrameMapNotes& Notes() const { return fForm->FrameMap()->Notes(); }
    // Finds the layer by its file name, because one of the tests changes its display name.
    // Searching again on every call also avoids holding on to an object that a reload may have
    // replaced. Null means the layer is not loaded.
    TNoteCollection* Layer() const {
        for (TNoteCollection* c : fForm->SettingsRoot()->Collections()->NoteCollections())
            if (QFileInfo(c->Filename()).fileName() == QStringLiteral("Ankerplekken.nte"))
                return c;
        return nullptr;
    }
    QString LogText() const { return QString::fromUtf8(ReadFile(fDemo.Paths().Root + "/test-log.txt")); }
    TSideMenu* Menu() const { return fForm->SideBar()->Menu(); }
    // The user-layers page in the side bar, the layer selected and its pop-up open, as the
    // user gets there.
    TFrameSettings_UserLayers* OpenLayerPopup() {
        // If another kind of page came up the cast gives null. The wait below then fails, and the
        // function returns null for the caller to assert on.
        auto* page = dynamic_cast<TFrameSettings_UserLayers*>(fForm->SideBar()->ShowSettingsDetails(
            TSettingsType::stUserLayers, fForm->SettingsRoot()->Collections()));
        EXPECT_TRUE(WaitFor([&] { return page && page->isVisible() && Menu()->isVisible(); }));
        if (!page)
            return nullptr;
        QListWidgetItem* item = page->SelectItemByTagObject(Layer());
        EXPECT_NE(item, nullptr);
        // The row gets the chance to lay itself out before its button is fetched and clicked.
        QApplication::processEvents();
        QToolButton* more = item ? page->ItemMoreButton(item) : nullptr;
        EXPECT_NE(more, nullptr);
        if (!more)
            return nullptr;
        ClickAsUser(more);
        EXPECT_TRUE(WaitFor([&] { return page->PopupItem->isVisible(); }));
        return page;
    }
    // How many pixels around the note's place on the chart differ between aWith and aWithout.
    int MarkerPixels(const QImage& aWith, const QImage& aWithout, int aNote) const {
        TECNativeMap* map = fForm->FrameMap()->Map;
        // From degrees to map coordinates, then to a pixel of the map widget: the same coordinates
        // that a picture grabbed from that widget uses.
        const QPoint at = map->MapToControl(map->LatLngToXY(cNotes[aNote][0], cNotes[aNote][1])).toPoint();
        int drawn = 0;
        // The box is 21 pixels wide and 19 high, 399 in all, and reaches further up than down from
        // the note's place. Pixels off the picture are skipped, so a note outside the view gives
        // 0.
        for (int dy = -16; dy <= 2; ++dy)
            for (int dx = -10; dx <= 10; ++dx)
                if (aWith.valid(at + QPoint(dx, dy)) &&
                    aWith.pixel(at + QPoint(dx, dy)) != aWithout.pixel(at + QPoint(dx, dy)))
                    ++drawn;
        return drawn;
    }
    // The chart as shown now, and without the layer's markers.
    std::pair<QImage, QImage> ChartWithAndWithoutNotes() {
        TECNativeMap* map = fForm->FrameMap()->Map;
        // Tiles must be settled before the first picture. One that arrived between the two grabs
        // would change pixels around a note and be counted as its marker.
        EXPECT_TRUE(WaitFor([&] { return map->TilesSettled(); }, std::chrono::seconds(60)));
        map->Repaint();
        QApplication::processEvents();
        const QImage with = map->grab().toImage();
        TECShapes* group = Notes().GroupOf(Layer());
        // Hiding the group is the only change between the two pictures, so whatever differs was
        // drawn by the layer. The group is shown again below, which leaves the chart as it was
        // found.
        group->setVisible(false);
        map->Repaint();
        QApplication::processEvents();
        const QImage without = map->grab().toImage();
        group->setVisible(true);
        map->Repaint();
        QApplication::processEvents();
        return {with, without};
    }

    TDemoMainWindowProfile fDemo;
    std::unique_ptr<TFormMain> fForm;
};

// "Toon alle items": the side bar closes and the chart's notes window lists the layer's notes
// over the chart, whose markers stay where the notes are.
TEST_F(DemoUserLayersTest, ShowAllItemsListsTheLayersNotesOnTheChartWithTheSideBarClosed) {
    TFrameSettings_UserLayers* page = OpenLayerPopup();
    ASSERT_NE(page, nullptr);
    ClickAsUser(page->btnShowLayerList);
    ASSERT_TRUE(WaitFor([this] { return !Menu()->isVisible(); })) << "the side bar closes";
    TFrameFloat_NoteCollection* window = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        window = fForm->FrameMap()->FloatingFrames().InstanceOf<TFrameFloat_NoteCollection>();
        return window && window->isVisible();
    })) << "the notes window opens on the chart";
    // The window must be on the loaded collection itself, not on another with the same notes.
    EXPECT_EQ(window->Collection(), Layer());
    ASSERT_EQ(window->lbNotes->count(), 3);
    QApplication::processEvents();

    // As the user sees it: the window over the chart with the three notes written in it, the
    // side bar's place given back to the chart.
    const QImage shown = fForm->grab().toImage();
    for (int i = 0; i < 3; ++i) {
        QListWidgetItem* row = window->lbNotes->item(i);
        SCOPED_TRACE(row->text().toStdString());
        EXPECT_TRUE(row->text().contains(QStringLiteral("Ankerplek")));
        // The row's place is carried from the list's viewport to the window, because the text is
        // looked for in a picture of the whole window. That way something lying over the list
        // would be noticed too.
        const QRect rect(
            window->lbNotes->viewport()->mapTo(fForm.get(), window->lbNotes->visualItemRect(row).topLeft()),
            window->lbNotes->visualItemRect(row).size());
        // Counts pixels darker than middle grey. More than 20 in a row means that text is really
        // painted there, which the item's text alone does not prove.
        int ink = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                ink += shown.valid(x, y) && qGray(shown.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(ink, 20) << "the note's row is written in the window on the chart";
    }
    const QRect onChart(window->mapTo(fForm.get(), QPoint(0, 0)), window->size());
    // The notes window must lie wholly within the map frame, with no part of it outside the chart.
    EXPECT_TRUE(QRect(fForm->FrameMap()->mapTo(fForm.get(), QPoint(0, 0)), fForm->FrameMap()->size())
                    .contains(onChart));
    const auto [with, without] = ChartWithAndWithoutNotes();
    // Counts the notes that were really checked. Without it the loop could skip all three and
    // still pass.
    int seen = 0;
    for (int i = 0; i < 3; ++i) {
        TECNativeMap* map = fForm->FrameMap()->Map;
        // Mapped on to window coordinates here, because the notes window's rectangle is in those;
        // MarkerPixels works out its own place within the map.
        const QPoint at =
            map->mapTo(fForm.get(), map->MapToControl(map->LatLngToXY(cNotes[i][0], cNotes[i][1])).toPoint());
        if (onChart.adjusted(-12, -20, 12, 4).contains(at))
            continue; // under the window
        SCOPED_TRACE(i);
        EXPECT_GT(MarkerPixels(with, without, i), 20) << "the note's marker is on the chart";
        ++seen;
    }
    EXPECT_GT(seen, 0) << "a note outside the window";
}

// An edited layer is reloaded on the chart, which is then redrawn without reloading its tiles.
TEST_F(DemoUserLayersTest, AnEditedLayerIsRedrawnOnTheChartWithoutReloadingTheTiles) {
    TFrameSettings_UserLayers* page = OpenLayerPopup();
    ASSERT_NE(page, nullptr);
    ClickAsUser(page->btnEditLayer);
    TDlgNewUserLayer* dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        // The dialog is a window of its own, so it is searched for among the application's
        // top-level widgets, again on every try until it is visible.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<TDlgNewUserLayer*>(w); d && d->isVisible())
                dialog = d;
        return dialog != nullptr;
    }));
    dialog->editCaption->setText(QStringLiteral("Ankerplekken IJsselmeer"));
    ClickAsUser(dialog->btnOK);
    ASSERT_TRUE(WaitFor([&] {
        // The refresh names its trigger and whether it was forced. Waiting for this line also
        // makes sure the reload has got as far as the redraw before the layer is looked up again.
        return LogText().contains(
            QStringLiteral("TFrameMap.MapRefresh - trigger=TFormMain.DoUserLayerChanged forced=False"));
    })) << LogText().toStdString();
    EXPECT_FALSE(LogText().contains(QStringLiteral("trigger=TFormMain.DoUserLayerChanged forced=True")));
    ASSERT_NE(Layer(), nullptr);
    // The new name is found on a layer still looked up by the old file name, so the edit changes
    // the caption and leaves the file where it was.
    EXPECT_EQ(Layer()->Name(), QStringLiteral("Ankerplekken IJsselmeer"));
    EXPECT_NE(Notes().GroupOf(Layer()), nullptr);
    // The chart is compared after the drawer has gone, so the pictures are taken with the map in
    // its uncovered state.
    fForm->SideBar()->CloseSidebar();
    ASSERT_TRUE(WaitFor([this] { return !Menu()->isVisible(); }));
    const auto [with, without] = ChartWithAndWithoutNotes();
    // All three notes have to be visible here, since no notes window is open over the chart in
    // this test.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(MarkerPixels(with, without, i), 20) << "the reloaded note's marker is on the chart";
    }
}

} // namespace
