/*
 * Connects the about, help, news and feedback pages and the news viewer to the main window by
 * setting callbacks on them. The Wire functions get a page from the side bar, cast it to the class
 * they serve and leave a page of another class untouched. The Bind functions work the other way
 * round: they hang handlers on the update orchestration, which look up the current page or the
 * news when they are called. Unread counts meet in the application settings: a callback stores the
 * new count there first and then asks for the badges to be redrawn.
 */
#include "uFormMain_ServicePages.h"

#include "uAppSettings.h"
#include "uCommandEngine.h"
#include "uDialogCentring.h"
#include "uDlgShowNews.h"
#include "uFormMain.h"
#include "uFormMain_Updates.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uFrameSettings_about.h"
#include "uFrameSettings_feedback.h"
#include "uFrameSettings_help.h"
#include "uFrameSettings_news.h"
#include "uGlobal.h"
#include "uNewsItems.h"
#include "uSideMenu.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {

// Asked anew for each event instead of keeping a page pointer, because the menu changes its pages.
// Null when the menu has gone, shows nothing or shows another page; the callers then drop the
// event.
TFrameSettings_About* ShownAboutPage(const QPointer<TSideMenu>& aMenu) {
    return aMenu ? dynamic_cast<TFrameSettings_About*>(aMenu->CurrSettings()) : nullptr;
}

} // namespace

void BindAboutPage(TFormMainUpdates& aUpdates, TSideMenu* aMenu) {
    // The handlers stay in aUpdates and may be called after the menu has gone; the guarded pointer
    // is null by then.
    QPointer<TSideMenu> menu(aMenu);
    aUpdates.AboutPageShown = [menu] { return ShownAboutPage(menu) != nullptr; };
    aUpdates.OnAboutProgress = [menu](const QString& aMsg, TUpdateType aType, bool aLastMsg,
                                      TUpdateNotifyState aState) {
        if (TFrameSettings_About* page = ShownAboutPage(menu))
            page->UpdateProgress(aMsg, aType, aLastMsg, aState);
    };
    aUpdates.OnAboutProgressDone = [menu](TUpdateNotifyState aState) {
        if (TFrameSettings_About* page = ShownAboutPage(menu))
            page->UpdateProgressDone(aState);
    };
}

void WireAboutPage(TFormMain& aOwner, TFrameSettings_Custom* aPage) {
    auto* page = dynamic_cast<TFrameSettings_About*>(aPage);
    if (!page)
        return;
    TFormMain* owner = &aOwner;
    // Taken once, while the page is wired. The update request below asks for Updates() again at
    // each click.
    page->UpdateService = aOwner.Updates() ? aOwner.Updates()->Service() : nullptr;
    // Either source is enough: the program-wide load status, or the chart's own data layers, which
    // count only once there is a map frame.
    page->LayersLoading = [owner] {
        return gLayerLoadStatus != TLayerLoadStatus::llsNone ||
               (owner->FrameMap() && owner->FrameMap()->DataLayers().LayersLoading());
    };
    page->DataLayersReloadPending = [] { return gDataLayersReloadPending; };
    page->OnRequestUpdate = [owner](TObject* Sender) {
        if (!owner->Updates())
            return;
        // Set before the request, so that the trigger is in place when DoRequestUpdate runs.
        gUpdateResetTrigger = TUpdateResetTrigger::urtUpdateAbout;
        owner->Updates()->DoRequestUpdate(Sender);
    };
    // The shutdown starts the updater with the downloaded package.
    page->OnInstallApp = [owner] {
        // Must come before close(): the shutdown may already run inside that call.
        gShouldRunUpdater = true;
        owner->close();
    };
    // Last, so that the page can use the callbacks above while it fills itself.
    page->Display();
}

void WireHelpPage(TFrameSettings_Custom* aPage, std::function<void()> aUpdateBadges) {
    auto* page = dynamic_cast<TFrameSettings_Help*>(aPage);
    if (!page)
        return;
    // The count is stored before aUpdateBadges runs, because the menu's service state reads
    // fNewTipsCount and would otherwise show the old number. Without settings or a tips list the
    // old count stays, and the badges are still refreshed.
    page->SetOnBadgeUpdate([page, aUpdateBadges = std::move(aUpdateBadges)](TObject*) {
        if (TAppSettings* app = page->AppSettings())
            if (auto* tips = dynamic_cast<TNewsItems*>(app->Tips()))
                app->fNewTipsCount = tips->UnreadCount();
        if (aUpdateBadges)
            aUpdateBadges();
    });
}

void WireNewsPage(TFrameSettings_Custom* aPage, QToolButton* aBackButton, QLabel* aTitleLabel,
                  std::function<void()> aUpdateBadges) {
    auto* page = dynamic_cast<TFrameSettings_News*>(aPage);
    if (!page)
        return;
    page->SetBackButton(aBackButton);
    page->SetTitleLabel(aTitleLabel);
    // Same order as on the help page, here with the news list and fNewMessageCount.
    page->OnBadgeUpdate = [page, aUpdateBadges = std::move(aUpdateBadges)](TObject*) {
        if (TAppSettings* app = page->AppSettings())
            if (auto* news = dynamic_cast<TNewsItems*>(app->News()))
                app->fNewMessageCount = news->UnreadCount();
        if (aUpdateBadges)
            aUpdateBadges();
    };
}

void BindNewsViewer(TFormMainUpdates& aUpdates, QWidget* aWindow, std::function<void()> aUpdateBadges) {
    QPointer<QWidget> window(aWindow);
    // Everything is looked up when the request comes, since the window or the settings may be
    // missing by then. Without an unread high-priority item no viewer is made.
    aUpdates.OnShowPriorityNews = [window, aUpdateBadges = std::move(aUpdateBadges)] {
        TAppSettings* app = Settings ? Settings->AppSettings() : nullptr;
        auto* news = app ? dynamic_cast<TNewsItems*>(app->News()) : nullptr;
        if (!window || !news || !news->HasUnreadHighPriority())
            return;
        TNewsItem* first = news->FirstUnreadItem(true);
        // The viewer wants a position, not an item, so the item is searched by its address: if it
        // is the third in the list, index becomes 2. It stays -1 when the item is not found.
        int index = -1;
        for (int i = 0; i < news->Count(); ++i)
            if (news->Item(i) == first)
                index = i;
        auto* viewer = new TDlgShowNews(window);
        viewer->SetNewsItems(news);
        viewer->SetNewsItemIndex(index);
        viewer->SetPrioOnly(true);
        viewer->OnRead = [news, app, aUpdateBadges](TObject*) {
            app->fNewMessageCount = news->UnreadCount();
            if (aUpdateBadges)
                aUpdateBadges();
        };
        new TCentreOnWindow(viewer, window);
        // The dialog's result is not used; what was read has already been reported through OnRead.
        viewer->ShowAsync([](TModalResult) {});
    };
}

void WireFeedbackPage(TFormMain& aOwner, TFrameSettings_Custom* aPage) {
    auto* page = dynamic_cast<TFrameSettings_Feedback*>(aPage);
    if (!page)
        return;
    TFormMain* owner = &aOwner;
    page->OnTakeScreenshot = [owner] {
        // Without a map frame the page gets a null image.
        TFrameMap* map = owner->FrameMap();
        return map ? map->grab().toImage() : QImage();
    };
    // Queued: the command replaces the side bar's page, the page whose link is being clicked.
    page->OnCommand = [](const QString& aCommand) {
        // The timer's context is the application, not the page, so the command still runs when the
        // page has gone first. The text is captured by value for the same reason.
        QTimer::singleShot(0, qApp, [aCommand] { DoCommands(aCommand); });
    };
}

void AboutPageLayerLoad(TSideMenu* aMenu, bool aLoading) {
    TFrameSettings_About* page = ShownAboutPage(QPointer<TSideMenu>(aMenu));
    if (!page)
        return;
    // Only the page shown at this moment is told. A page opened halfway through a load can ask
    // LayersLoading, which WireAboutPage gives it.
    if (aLoading)
        page->DisableUpdate();
    else
        page->EnableUpdate();
}
