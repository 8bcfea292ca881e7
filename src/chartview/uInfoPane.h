#pragma once

// The info pane beside the chart: one page per content panel in a page control with the tabs
// on the left, the page kinds (uPageTypes.h) and the lookups by kind, panel, marker and
// subject, the show, collapse and hide animations with the closing snapshot, the splitter and
// the close chains of a page. It knows nothing of the map: what it needs from its host comes
// through the hooks below.
//
// A page is never freed inside its own event: its removal is queued to the end of the main
// thread's queue, and every queued call checks that the page still exists. Main thread only.

#include "uChartViewGlobals.h"
#include "uDialogTypes.h"
#include "uPageTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QVariantAnimation;
class QWidget;
class TCustomContentFrame;
class TECShapeMarker;
class TObject;

class TInfoPane : public QObject {
    Q_OBJECT
public:
    using TNotifyHook =
        std::function<void(TObject* Sender, TMsgDlgType aNotificationType, const QString& aText,
                           TAudioType aAudioType, const QString& aAudioFile, bool aAutoHide, int& aResult)>;
    using TNotifyAskHook = std::function<void(TObject* Sender, TMsgDlgType aNotificationType,
                                              const QString& aText, std::function<void(int)> aOnResult,
                                              TAudioType aAudioType, const QString& aAudioFile)>;

    static constexpr int cTabStripWidth = 36;
    static constexpr int cInfoPaneAnimationMs = 200;

    // aHost is the widget the pane's visibility is measured against (the map frame).
    explicit TInfoPane(QWidget* aHost);
    ~TInfoPane() override;

    // Puts the pane and its splitter left of aMain inside aParent's layout.
    void Create(QWidget* aParent, QWidget* aMain);
    // Takes the pane down before its host's members go: nothing asks it for pages any more.
    void Destroy();

    // Adds a page holding aFrame (parented to the page) and activates it.
    QWidget* AddPage(TCustomContentFrame* aFrame, const QString& aCaption);
    void ShowInfoPane(bool aShow, bool aPermanent, bool aAnimate, std::function<void()> aOnComplete);
    void DoHideInfoPane(TObject* Sender);
    void DoCheckAnimation(TObject*, bool& aIsAnimating) { aIsAnimating = fAnimating; }
    bool InfoPaneVisible() const;
    bool InfoPaneCollapsed() const;
    bool InfoPaneAnimating() const { return fAnimating; }
    int PaneWidthOf(TMapModus aMode) const;
    int PageCount() const;
    QWidget* ActivePage() const;
    // The active page for the log: its title and, for a marker page, the marker.
    QString LogActivePage() const;

    TPageTypes& PageTypes() { return fPageTypes; }
    const TPageTypes& PageTypes() const { return fPageTypes; }
    TPageType PageType(QWidget* aPage) const;
    TCustomContentFrame* GetContentFrame(QWidget* aPage) const;
    TCustomContentFrame* GetContentFrame(int aPageIndex) const;
    TCustomContentFrame* GetContentFrame(TPageType aType) const;
    template <typename T> T* GetContentFrameAs(TPageType aType) const {
        return dynamic_cast<T*>(GetContentFrame(aType));
    }
    QWidget* PageByMarker(const TECShapeMarker* aMarker) const;
    QWidget* PageByFrame(const TCustomContentFrame* aFrame) const;
    QWidget* PageByType(TPageType aType) const;
    // The page of the kind that shows aSubject (a route, a track, a marker).
    QWidget* PageBySubject(TPageType aType, const void* aSubject) const;
    bool PageExists(TPageType aType) const { return PageByType(aType) != nullptr; }
    bool PageIsOpen(QWidget* aPage) const;
    bool IsPageClosing(QWidget* aPage) const;

    // Asks the page's panel as its kind says; a page without a panel or kind agrees.
    void CanClosePageAsync(QWidget* aPage, bool aForce, std::function<void(bool)> aOnResult);
    void CanCloseRouteAsync(QWidget* aPage, std::function<void(bool)> aOnResult, bool aForce);
    void CanCloseTrackAsync(QWidget* aPage, std::function<void(bool)> aOnResult, bool aForce);
    void ClosePage(QWidget* aPage, bool aDeferred);
    void _ClosePage(QWidget* aPage, const QString& aSource);
    void RemoveClosedPage(QWidget* aPage);
    void ScheduleRemoveClosedPage(QWidget* aPage);
    void ConflictingPagesClosedAsync(std::function<void(bool)> aOnResult);
    void ChangePage();
    void ShowInfoPaneCloseSnapshot(QWidget* aPage);
    void PageControlBeforeClosePage(int aIndex);
    void PageControlClick();
    void itemCloseTabClick();
    void itemCloseOtherTabsClick();
    void SplitterMouseUp();
    // The narrowest the splitter lets the pane be dragged (the playback page needs a little more).
    int SplitterMinSize() const { return fSplitterMinSize; }
    void SetSplitterMinSize(int aValue) { fSplitterMinSize = aValue; }

    QWidget* layoutBody = nullptr;
    QWidget* layoutInfoPane = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* Splitter = nullptr;
    QLabel* imgInfoPaneSnapshot = nullptr;
    QVariantAnimation* aniShowInfoPane = nullptr;
    QVariantAnimation* aniHideInfoPane = nullptr;
    QMenu* popupPageControl = nullptr;
    QAction* itemCloseTab = nullptr;
    QAction* itemCloseOtherTabs = nullptr;

    // The page type of a content panel; the feature folders install the classes they build
    // (route, track, playback, notices). Marker panels are almanac pages without it.
    std::function<TPageType(TCustomContentFrame* aFrame)> OnPageTypeOf;
    // Raised while a page closes, after its panel was finalised: the route, track and notices
    // parts release what the page held on the map and in the settings.
    std::function<void(QWidget* aPage, TPageType aType, TCustomContentFrame* aFrame)> OnPageClosing;
    // A route is being determined (a route page then stays open).
    std::function<bool()> RouteRequestRunning;
    // The host's part of a new page (its tab's look) and of a closed one (the map pointer, the
    // instruments, the trip-record button).
    std::function<void(QWidget* aPage)> OnPageAdded;
    std::function<void()> OnPageClosed;
    // The active page changed; aFrame is its panel (null without pages).
    std::function<void(TCustomContentFrame* aFrame)> OnActivePageChanged;
    // The notification bar, for the pane and the panels on its pages.
    TNotifyHook OnNotify;
    TNotifyAskHook OnNotifyAsk;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void Notify(const QString& aText);
    void SetPaneWidth(int aWidth);
    void aniShowInfoPaneFinish();
    void aniHideInfoPaneFinish();
    void RunPaneStep(bool aShow, bool aPermanent, bool aAnimate, std::function<void()> aOnComplete);
    void TakeAndRunCompletion();
    QWidget* NextOpenPageFor(QWidget* aPage) const;
    void ClosePageConfirmed(QWidget* aPage);

    QWidget* fHost = nullptr;
    TPageTypes fPageTypes;
    std::vector<QPointer<QWidget>> fClosingPages;
    bool fAnimating = false;
    bool fInfoPaneCollapsed = false;
    int fSplitterMinSize = 400;
    bool fHidePermanent = false;
    std::function<void()> fShowInfoPaneOnComplete;
    std::function<void()> fPendingShowInfoPane;
    double fSnapshotRightGap = 0;
};
