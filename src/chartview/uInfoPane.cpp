// The info pane on the left of the chart: its pages (one content panel each), the show,
// collapse and hide animations with the closing snapshot, the page lookups and the close
// chains. A page is never freed inside its own event: its removal is queued to the end of the
// main thread's queue, and every queued call checks that the page still exists.

#include "uInfoPane.h"
#include "uCustomContentFrame.h"
#include "uDM_Language.h"
#include "uGeneralSettings.h"
#include "uGuardedCall.h"
#include "uInfoPanePageControl.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uPalette.h"
#include "uSettingsObject.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// Calls a stored callback, passing its exception to the application's handler so that the
// other callback still runs.
void RunGuarded(const std::function<void()>& aCall, const char* aWhere) {
    if (!aCall)
        return;
    try {
        aCall();
    } catch (...) {
        LogCurrentException(aWhere);
    }
}

} // namespace

TInfoPane::TInfoPane(QWidget* aHost) : QObject(aHost), fHost(aHost) {}

TInfoPane::~TInfoPane() = default;

// Takes aMain out of aParent's layout and adds a row there with the pane, the splitter and aMain.
// aParent must already have a layout that holds aMain. The other methods use the widgets and
// animations made here, so this runs before them.
void TInfoPane::Create(QWidget* aParent, QWidget* aMain) {
    auto* outer = aParent->layout();
    outer->removeWidget(aMain);
    layoutBody = new QWidget(aParent);
    auto* body = new QHBoxLayout(layoutBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    outer->addWidget(layoutBody);

    layoutInfoPane = new QWidget(layoutBody);
    layoutInfoPane->setObjectName(QStringLiteral("layoutInfoPane"));
    layoutInfoPane->setFixedWidth(0);
    layoutInfoPane->hide();
    auto* pane = new QHBoxLayout(layoutInfoPane);
    pane->setContentsMargins(0, 0, 0, 0);
    PageControl = new TInfoPanePageControl(layoutInfoPane);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setTabPosition(QTabWidget::West);
    PageControl->setTabsClosable(true);
    PageControl->setDocumentMode(true);
    pane->addWidget(PageControl);

    Splitter = new QWidget(layoutBody);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setFixedWidth(4);
    Splitter->setCursor(Qt::SplitHCursor);
    Splitter->setAttribute(Qt::WA_StyledBackground, true);
    Splitter->setStyleSheet(QStringLiteral("background-color: %1;").arg(CssColor(TPalette::Splitter)));
    Splitter->hide();
    // The splitter is a plain widget without drag logic of its own; eventFilter does the dragging.
    Splitter->installEventFilter(this);

    body->addWidget(layoutInfoPane);
    body->addWidget(Splitter);
    // Pane and splitter have fixed widths, so the stretch of 1 gives aMain whatever they leave.
    body->addWidget(aMain, 1);

    // The picture label is a child of the pane but not part of its layout, so it can be placed and
    // moved by hand.
    imgInfoPaneSnapshot = new QLabel(layoutInfoPane);
    imgInfoPaneSnapshot->setScaledContents(true);
    imgInfoPaneSnapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
    imgInfoPaneSnapshot->hide();

    aniShowInfoPane = new QVariantAnimation(this);
    aniShowInfoPane->setDuration(cInfoPaneAnimationMs);
    aniHideInfoPane = new QVariantAnimation(this);
    aniHideInfoPane->setDuration(cInfoPaneAnimationMs);
    connect(aniShowInfoPane, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& aValue) { SetPaneWidth(aValue.toInt()); });
    connect(aniHideInfoPane, &QVariantAnimation::valueChanged, this, [this](const QVariant& aValue) {
        SetPaneWidth(aValue.toInt());
        // The picture keeps the right gap measured when it was taken: at a pane width of 250, with
        // a gap of 2 and a picture 368 wide, x becomes 250 - 2 - 368 = -120, so its left part is
        // cut off.
        if (imgInfoPaneSnapshot->isVisible()) // the last page's picture slides out with the pane
            imgInfoPaneSnapshot->move(layoutInfoPane->width() - static_cast<int>(fSnapshotRightGap) -
                                          imgInfoPaneSnapshot->width(),
                                      imgInfoPaneSnapshot->y());
    });
    connect(aniShowInfoPane, &QVariantAnimation::finished, this, [this] { aniShowInfoPaneFinish(); });
    connect(aniHideInfoPane, &QVariantAnimation::finished, this, [this] { aniHideInfoPaneFinish(); });

    connect(PageControl, &QTabWidget::tabCloseRequested, this,
            [this](int aIndex) { PageControlBeforeClosePage(aIndex); });
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int) { ChangePage(); });
    // A click on the tab that is already current emits no currentChanged, so this second signal is
    // what opens a collapsed pane from its own tab.
    connect(PageControl, &QTabWidget::tabBarClicked, this, [this](int) { PageControlClick(); });

    popupPageControl = new QMenu(fHost);
    itemCloseTab = popupPageControl->addAction(InlineText(QStringLiteral("Sluit tabblad")));
    itemCloseOtherTabs = popupPageControl->addAction(InlineText(QStringLiteral("Sluit andere tabbladen")));
    connect(itemCloseTab, &QAction::triggered, this, [this] { itemCloseTabClick(); });
    connect(itemCloseOtherTabs, &QAction::triggered, this, [this] { itemCloseOtherTabsClick(); });
    PageControl->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PageControl->tabBar(), &QWidget::customContextMenuRequested, this, [this](const QPoint& aPos) {
        itemCloseOtherTabs->setEnabled(PageCount() > 1);
        popupPageControl->popup(PageControl->tabBar()->mapToGlobal(aPos));
    });
}

void TInfoPane::Destroy() {
    if (!layoutInfoPane)
        return;
    // Deleting the pane takes the tabs apart, and their signals would call ChangePage on a tab
    // widget that is half gone. They are cut off first. A second call finds layoutInfoPane null
    // and returns.
    QObject::disconnect(PageControl, nullptr, this, nullptr);
    QObject::disconnect(PageControl->tabBar(), nullptr, this, nullptr);
    delete layoutInfoPane;
    layoutInfoPane = nullptr;
    PageControl = nullptr; // went with the pane: nothing asks it for pages any more
}

bool TInfoPane::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == Splitter &&
        (aEvent->type() == QEvent::MouseMove || aEvent->type() == QEvent::MouseButtonRelease)) {
        // The splitter drags the pane's width; its release stores the width of the mode.
        const auto* mouse = static_cast<QMouseEvent*>(aEvent);
        // The mouse position is relative to the splitter, which sits at the pane's right edge, so
        // x is the change in width: a pane of 300 with the mouse at x = 12 becomes 312. The pane
        // cannot get narrower than the larger of the tab strip and fSplitterMinSize. The event is
        // passed on, not consumed.
        if (aEvent->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton))
            layoutInfoPane->setFixedWidth(
                std::max({cTabStripWidth, fSplitterMinSize,
                          layoutInfoPane->width() + static_cast<int>(mouse->position().x())}));
        else if (aEvent->type() == QEvent::MouseButtonRelease)
            SplitterMouseUp();
    }
    return QObject::eventFilter(aWatched, aEvent);
}

// For a plain message without a sender. OnNotify wants a variable for the answer, which is dropped
// here.
void TInfoPane::Notify(const QString& aText) {
    int ignored = 0;
    if (OnNotify)
        OnNotify(nullptr, TMsgDlgType::mtInformation, aText, TAudioType::atNone, QString(), true, ignored);
}

// A fixed width sets minimum and maximum alike, so the layout can neither stretch nor squeeze the
// pane. Negative values become 0.
void TInfoPane::SetPaneWidth(int aWidth) {
    layoutInfoPane->setFixedWidth(std::max(0, aWidth));
}

// The width the pane opens to in a mode. SplitterMouseUp stores the same four widths, so the two
// switches must pair modes and settings alike. Without settings these modes get 400; the preview
// modes give the pane no width.
int TInfoPane::PaneWidthOf(TMapModus aMode) const {
    const TGeneralSettings* general = Settings ? Settings->GeneralSettings() : nullptr;
    const double fallback = 400;
    switch (aMode) {
    case TMapModus::mmNone:
        return static_cast<int>(general ? general->WidthDatasets() : fallback);
    case TMapModus::mmEditRoute:
        return static_cast<int>(general ? general->WidthEditRoute() : fallback);
    case TMapModus::mmUseRoute:
        return static_cast<int>(general ? general->WidthUseRoute() : fallback);
    case TMapModus::mmPlaybackRoute:
        return static_cast<int>(general ? general->WidthTrackPlayback() : fallback);
    case TMapModus::mmPreviewRoute:
    case TMapModus::mmPreviewTrack:
        return 0;
    }
    return 0;
}

// isVisibleTo leaves out whether the host itself is on screen, so the answer also holds while the
// window is hidden. A pane narrowed to its tab strip does not count as visible.
bool TInfoPane::InfoPaneVisible() const {
    return layoutInfoPane->isVisibleTo(fHost) && layoutInfoPane->width() > cTabStripWidth;
}

// Goes by the width reached, unlike fInfoPaneCollapsed, which changes as soon as a step starts.
// The two can therefore differ while an animation runs.
bool TInfoPane::InfoPaneCollapsed() const {
    return layoutInfoPane->width() == cTabStripWidth;
}

int TInfoPane::PageCount() const {
    return PageControl->count();
}

QWidget* TInfoPane::ActivePage() const {
    return PageControl->currentWidget();
}

// Wraps the frame in a new page, which becomes its parent and so owns it. GetContentFrame looks
// among the page's direct children, so the frame must stay directly below the page.
QWidget* TInfoPane::AddPage(TCustomContentFrame* aFrame, const QString& aCaption) {
    auto* page = new QWidget(PageControl);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    aFrame->setParent(page);
    layout->addWidget(aFrame);
    aFrame->OnHideClick = [this](TObject* aSender) { DoHideInfoPane(aSender); };
    aFrame->OnCheckAnimation = [this](TObject* aSender, bool& aIsAnimating) {
        DoCheckAnimation(aSender, aIsAnimating);
    };
    // The forwarding handlers read OnNotify and OnNotifyAsk when they are called, so these may be
    // set or replaced after the page was added.
    aFrame->OnNotify = [this](TObject* aSender, TMsgDlgType aType, const QString& aText, TAudioType aAudio,
                              const QString& aFile, bool aAutoHide, int& aResult) {
        if (OnNotify)
            OnNotify(aSender, aType, aText, aAudio, aFile, aAutoHide, aResult);
    };
    aFrame->OnNotifyAsk = [this](TObject* aSender, TMsgDlgType aType, const QString& aText,
                                 TNotificationResultProc aOnResult, TAudioType aAudio, const QString& aFile) {
        if (OnNotifyAsk)
            OnNotifyAsk(aSender, aType, aText, std::move(aOnResult), aAudio, aFile);
    };
    // The tab change runs ChangePage, which looks up the frame to set the map mode, so the frame
    // has to be in the page by now. OnPageAdded comes after that, with the new page current.
    PageControl->setCurrentIndex(PageControl->addTab(page, aCaption));
    if (OnPageAdded)
        OnPageAdded(page);
    return page;
}

// Showing and hiding --------------------------------------------------------------------------

void TInfoPane::ShowInfoPane(bool aShow, bool aPermanent, bool aAnimate, std::function<void()> aOnComplete) {
    // Decides whether the pane has to move at all and leaves the moving to RunPaneStep. With aShow
    // false, aPermanent tells a full hide from a collapse to the tab strip.
    const bool running = aniShowInfoPane->state() == QAbstractAnimation::Running ||
                         aniHideInfoPane->state() == QAbstractAnimation::Running;
    // fAnimating is set but nothing runs, so the finish handler did not come. The old completion
    // is still delivered, and the waiting request gives way to the present one. The callback is
    // taken out of its field first because it may call this method again.
    if (fAnimating && !running) {
        LogWarning(QStringLiteral(
            "TFrameMap.ShowInfoPane - fAnimating was stuck (missed animation OnFinish), reset"));
        fAnimating = false;
        layoutInfoPane->setUpdatesEnabled(true);
        auto callback = std::move(fShowInfoPaneOnComplete);
        fShowInfoPaneOnComplete = nullptr;
        fPendingShowInfoPane = nullptr;
        RunGuarded(callback, "TFrameMap.ShowInfoPane");
    }
    // The request waits until the running animation has finished. There is one slot, so of several
    // requests made meanwhile the last one wins.
    if (aAnimate && running) {
        fPendingShowInfoPane = [this, aShow, aPermanent, aAnimate, aOnComplete] {
            ShowInfoPane(aShow, aPermanent, aAnimate, aOnComplete);
        };
        return;
    }
    const bool visible = layoutInfoPane->isVisibleTo(fHost) && layoutInfoPane->width() > cTabStripWidth;
    if (PageCount() > 0) {
        if (aShow && !visible) {
            // A page that is on its way out does not bring the pane back. aOnComplete is not
            // called in this case.
            if (IsPageClosing(ActivePage()))
                return;
            // The pane must be shown before the step, or its growing width would not be seen.
            layoutInfoPane->show();
            Log(QStringLiteral("TFrameMap.ShowInfoPane - show - %1").arg(LogActivePage()));
            RunPaneStep(true, aPermanent, aAnimate, std::move(aOnComplete));
        } else if (aShow) {
            // Nothing has to move, but the caller may wait for the completion, so it runs at once.
            RunGuarded(aOnComplete, "TFrameMap.ShowInfoPane");
        } else {
            RunPaneStep(false, aPermanent, aAnimate, std::move(aOnComplete));
        }
    } else if (layoutInfoPane->isVisibleTo(fHost)) {
        // A pane without pages has nothing to show, so it is hidden even when aShow is true.
        Log(QStringLiteral("TFrameMap.ShowInfoPane - hiding without pages"));
        RunPaneStep(false, aPermanent, aAnimate, std::move(aOnComplete));
    } else {
        RunGuarded(aOnComplete, "TFrameMap.ShowInfoPane");
    }
}

QString TInfoPane::LogActivePage() const {
    TCustomContentFrame* frame = GetContentFrame(ActivePage());
    if (!frame)
        return QStringLiteral("TFrameMap.ShowInfoPane: no active page");
    QString text = QStringLiteral("Active page '%1'").arg(PageControl->tabText(PageControl->currentIndex()));
    if (auto* markerFrame = dynamic_cast<TCustomContentMarkerFrame*>(frame)) {
        // The three texts go into one arg call, so a "%2" inside a marker's name is not taken for
        // a place mark.
        if (TECShapeMarker* marker = markerFrame->Marker())
            text += QStringLiteral(" => marker '%1' (%2, %3)")
                        .arg(marker->Name(), marker->getProperty(QStringLiteral("GroupType")),
                             marker->getProperty(QStringLiteral("GUID")));
        else
            text += QStringLiteral(" => no marker found");
    }
    return text;
}

// Carries out one show or hide, at once or animated. At once, aOnComplete runs before the return;
// animated, it waits in fShowInfoPaneOnComplete for the finish handler.
void TInfoPane::RunPaneStep(bool aShow, bool aPermanent, bool aAnimate, std::function<void()> aOnComplete) {
    const int tab = cTabStripWidth;
    if (aShow) {
        fInfoPaneCollapsed = false;
        // The width depends on gMapModus, so the mode must be set before the pane is opened, as
        // ChangePage does.
        const int target = PaneWidthOf(gMapModus);
        if (aAnimate) {
            // A collapsed pane grows from its tab strip, any other from 0.
            aniShowInfoPane->setStartValue(layoutInfoPane->width() == tab ? tab : 0);
            aniShowInfoPane->setEndValue(target);
            fAnimating = true;
            fShowInfoPaneOnComplete = std::move(aOnComplete);
            Log(QStringLiteral("TFrameMap.ShowInfoPane: _aniShow start"));
            aniShowInfoPane->start();
        } else {
            SetPaneWidth(target);
            Splitter->show();
            RunGuarded(aOnComplete, "TFrameMap.ShowInfoPane");
        }
        return;
    }
    // The splitter goes first, so the pane cannot be dragged while it closes; it returns once the
    // pane is open again.
    Splitter->hide();
    if (aAnimate) {
        // Kept for aniHideInfoPaneFinish, which hides the widget itself only after a permanent
        // hide.
        fHidePermanent = aPermanent;
        aniHideInfoPane->setStartValue(fInfoPaneCollapsed ? tab : layoutInfoPane->width());
        // A pane of 400 runs from 400 to 0 when hidden for good; otherwise it stops at the tab
        // strip, where the tabs can still be clicked to open it.
        aniHideInfoPane->setEndValue(aPermanent ? 0 : tab);
        fInfoPaneCollapsed = !aPermanent;
        fAnimating = true;
        fShowInfoPaneOnComplete = std::move(aOnComplete);
        Log(QStringLiteral("TFrameMap.ShowInfoPane: _aniHide start"));
        aniHideInfoPane->start();
    } else {
        if (aPermanent) {
            SetPaneWidth(0);
            layoutInfoPane->hide();
        } else {
            SetPaneWidth(tab);
        }
        fInfoPaneCollapsed = !aPermanent;
        RunGuarded(aOnComplete, "TFrameMap.ShowInfoPane");
    }
}

// Each callback leaves its field before it runs, because it may call ShowInfoPane and fill the
// field again. The completion goes first. If it starts a new animation, the waiting request finds
// that one running and puts itself back into the slot.
void TInfoPane::TakeAndRunCompletion() {
    auto callback = std::move(fShowInfoPaneOnComplete);
    fShowInfoPaneOnComplete = nullptr;
    RunGuarded(callback, "TFrameMap.ShowInfoPane completion");
    auto pending = std::move(fPendingShowInfoPane);
    fPendingShowInfoPane = nullptr;
    RunGuarded(pending, "TFrameMap.ShowInfoPane pending");
}

void TInfoPane::aniShowInfoPaneFinish() {
    // Cleared before the completion runs: a ShowInfoPane call from there would otherwise find the
    // flag set with no animation running and take it for a missed finish.
    fAnimating = false;
    Splitter->show();
    Log(QStringLiteral("TFrameMap.aniShowInfoPaneFinish: show finish"));
    TakeAndRunCompletion();
}

void TInfoPane::aniHideInfoPaneFinish() {
    // Tested before the pane is hidden, since a child of a hidden widget no longer counts as
    // visible and the picture would be kept.
    if (imgInfoPaneSnapshot->isVisible()) {
        imgInfoPaneSnapshot->hide();
        imgInfoPaneSnapshot->setPixmap(QPixmap());
    }
    if (fHidePermanent)
        layoutInfoPane->hide();
    fAnimating = false;
    Log(QStringLiteral("TFrameMap.aniHideInfoPaneFinish: hide finish"));
    TakeAndRunCompletion();
}

// The content panel's hide request collapses the pane to its tab strip; the pages stay.
void TInfoPane::DoHideInfoPane(TObject*) {
    ShowInfoPane(false, false, true, nullptr);
}

// Puts a picture of the last page in its place, as _ClosePage hides the page itself before the
// pane slides shut. It must therefore be called before _ClosePage. With other pages left the pane
// stays open and no picture is needed.
void TInfoPane::ShowInfoPaneCloseSnapshot(QWidget* aPage) {
    if (!aPage || PageCount() != 1)
        return;
    const QPixmap shot = aPage->grab();
    imgInfoPaneSnapshot->setPixmap(shot);
    const QPoint at = aPage->mapTo(layoutInfoPane, QPoint(0, 0));
    imgInfoPaneSnapshot->setGeometry(at.x(), at.y(), aPage->width(), aPage->height());
    // A page 368 wide at x = 30 in a pane of 400 leaves a gap of 400 - (30 + 368) = 2.
    fSnapshotRightGap = layoutInfoPane->width() - (at.x() + aPage->width());
    imgInfoPaneSnapshot->show();
    imgInfoPaneSnapshot->raise();
}

// Stores the width under the current mode, where PaneWidthOf finds it at the next opening. The
// preview modes have no width to store.
void TInfoPane::SplitterMouseUp() {
    TGeneralSettings* general = Settings ? Settings->GeneralSettings() : nullptr;
    if (!general)
        return;
    const double width = layoutInfoPane->width();
    switch (gMapModus) {
    case TMapModus::mmNone:
        general->SetWidthDatasets(width);
        break;
    case TMapModus::mmEditRoute:
        general->SetWidthEditRoute(width);
        break;
    case TMapModus::mmUseRoute:
        general->SetWidthUseRoute(width);
        break;
    case TMapModus::mmPlaybackRoute:
        general->SetWidthTrackPlayback(width);
        break;
    case TMapModus::mmPreviewRoute:
    case TMapModus::mmPreviewTrack:
        break;
    }
}

void TInfoPane::PageControlClick() {
    // On a pane that is already open this changes nothing.
    ShowInfoPane(true, false, true, nullptr);
}

// Pages ---------------------------------------------------------------------------------------

TCustomContentFrame* TInfoPane::GetContentFrame(QWidget* aPage) const {
    // Looks at direct children only. A null page, or an index without a tab, gives null.
    if (!aPage)
        return nullptr;
    for (QObject* child : aPage->children())
        if (auto* frame = dynamic_cast<TCustomContentFrame*>(child))
            return frame;
    return nullptr;
}

TCustomContentFrame* TInfoPane::GetContentFrame(int aPageIndex) const {
    return GetContentFrame(PageControl->widget(aPageIndex));
}

TCustomContentFrame* TInfoPane::GetContentFrame(TPageType aType) const {
    return GetContentFrame(PageByType(aType));
}

TPageType TInfoPane::PageType(QWidget* aPage) const {
    TCustomContentFrame* frame = GetContentFrame(aPage);
    if (!frame)
        return TPageType::ptNone;
    // The table of page types has the first say; OnPageTypeOf is asked about frames the table does
    // not know.
    if (const TPageType type = fPageTypes.TypeOf(frame); type != TPageType::ptNone)
        return type;
    return OnPageTypeOf ? OnPageTypeOf(frame) : TPageType::ptNone;
}

// A page is closing from the start of _ClosePage until RemoveClosedPage has dropped it. Its tab
// still exists in that time, so code that walks the tabs has to leave it out itself.
bool TInfoPane::IsPageClosing(QWidget* aPage) const {
    return aPage && std::find(fClosingPages.begin(), fClosingPages.end(), aPage) != fClosingPages.end();
}

bool TInfoPane::PageIsOpen(QWidget* aPage) const {
    return aPage && PageControl->indexOf(aPage) >= 0 && !IsPageClosing(aPage);
}

// Gives the first match in tab order. As closing pages are passed over, a page of the same type
// can be opened while the old one is still leaving.
QWidget* TInfoPane::PageByType(TPageType aType) const {
    for (int i = 0; i < PageCount(); ++i)
        if (QWidget* page = PageControl->widget(i); !IsPageClosing(page) && PageType(page) == aType)
            return page;
    return nullptr;
}

// Without the test on aFrame, a null would match a page that holds no content frame.
QWidget* TInfoPane::PageByFrame(const TCustomContentFrame* aFrame) const {
    for (int i = 0; i < PageCount(); ++i)
        if (QWidget* page = PageControl->widget(i);
            !IsPageClosing(page) && aFrame && GetContentFrame(page) == aFrame)
            return page;
    return nullptr;
}

QWidget* TInfoPane::PageBySubject(TPageType aType, const void* aSubject) const {
    const TPageTypeRow& row = fPageTypes.Row(aType);
    if (!aSubject || !row.Subject)
        return nullptr;
    for (int i = 0; i < PageCount(); ++i)
        if (QWidget* page = PageControl->widget(i); !IsPageClosing(page) && PageType(page) == aType)
            if (row.Subject(GetContentFrame(page)) == aSubject)
                return page;
    return nullptr;
}

QWidget* TInfoPane::PageByMarker(const TECShapeMarker* aMarker) const {
    if (!aMarker)
        return nullptr;
    for (int i = 0; i < PageCount(); ++i) {
        QWidget* page = PageControl->widget(i);
        auto* frame = dynamic_cast<TCustomContentMarkerFrame*>(GetContentFrame(page));
        if (!IsPageClosing(page) && frame && frame->Marker() == aMarker)
            return page;
    }
    return nullptr;
}

// Asks whether the page may close, without closing it. The type's own function in the table goes
// before the fixed cases, and types with neither may close. The answer can come before this method
// returns or later, so callers must be ready for both.
void TInfoPane::CanClosePageAsync(QWidget* aPage, bool aForce, std::function<void(bool)> aOnResult) {
    if (!aOnResult)
        return;
    const TPageType type = PageType(aPage);
    const TPageTypeRow& row = fPageTypes.Row(type);
    if (row.CanCloseAsync) {
        if (TCustomContentFrame* frame = GetContentFrame(aPage))
            row.CanCloseAsync(frame, aForce, std::move(aOnResult));
        else
            aOnResult(true);
        return;
    }
    switch (type) {
    case TPageType::ptRoute:
        CanCloseRouteAsync(aPage, std::move(aOnResult), aForce);
        break;
    case TPageType::ptTrack:
    case TPageType::ptTrackPlayback:
        CanCloseTrackAsync(aPage, std::move(aOnResult), aForce);
        break;
    default:
        aOnResult(true);
        break;
    }
}

void TInfoPane::CanCloseRouteAsync(QWidget* aPage, std::function<void(bool)> aOnResult, bool aForce) {
    if (!aOnResult)
        return;
    if (PageType(aPage) != TPageType::ptRoute) {
        aOnResult(true);
        return;
    }
    TCustomContentFrame* frame = GetContentFrame(aPage);
    // While a route request runs the answer is no, and aForce does not change that.
    if (!frame || (RouteRequestRunning && RouteRequestRunning())) {
        aOnResult(false);
        return;
    }
    frame->CanCloseAsync(aForce, std::move(aOnResult));
}

void TInfoPane::CanCloseTrackAsync(QWidget* aPage, std::function<void(bool)> aOnResult, bool aForce) {
    if (!aOnResult)
        return;
    // A page of another type has nothing to ask here and may close.
    const TPageType type = PageType(aPage);
    if (type != TPageType::ptTrack && type != TPageType::ptTrackPlayback) {
        aOnResult(true);
        return;
    }
    TCustomContentFrame* frame = GetContentFrame(aPage);
    if (!frame) {
        aOnResult(false);
        return;
    }
    frame->CanCloseAsync(aForce, std::move(aOnResult));
}

// The open page to the right of aPage, else the nearest open page to its left.
QWidget* TInfoPane::NextOpenPageFor(QWidget* aPage) const {
    // With tabs A, B, C and D and B closing, C gives D; if D is closing too, the search to the
    // left skips B and gives A.
    const int index = PageControl->indexOf(aPage);
    for (int i = index + 1; i < PageCount(); ++i)
        if (QWidget* page = PageControl->widget(i); page != aPage && !IsPageClosing(page))
            return page;
    for (int i = index - 1; i >= 0; --i)
        if (QWidget* page = PageControl->widget(i); page != aPage && !IsPageClosing(page))
            return page;
    return nullptr;
}

// First half of closing: the page is marked, shut down and reported, but keeps its tab until
// RemoveClosedPage. Calling it again for the same page does nothing.
void TInfoPane::_ClosePage(QWidget* aPage, const QString& aSource) {
    if (!aPage || IsPageClosing(aPage))
        return;
    // Marked before anything else, so that the calls below, and handlers that call back into the
    // pane, no longer take this page for an open one.
    fClosingPages.emplace_back(aPage);
    const int index = PageControl->indexOf(aPage);
    Log(QStringLiteral("TFrameMap._ClosePage start from %1 - %2").arg(aSource, PageControl->tabText(index)));
    if (ActivePage() == aPage)
        if (QWidget* next = NextOpenPageFor(aPage)) {
            PageControl->setCurrentWidget(next); // runs ChangePage
            ChangePage();
        }
    const TPageType type = PageType(aPage);
    if (type != TPageType::ptNone) {
        // The page lives on until its removal, so it is hidden and shut off from input for that
        // time.
        aPage->hide();
        aPage->setEnabled(false);
        aPage->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (TCustomContentFrame* frame = GetContentFrame(aPage)) {
            frame->Finalize();
            if (fPageTypes.Row(type).CloseFrameWithPage)
                frame->Close();
        }
        // The frame is looked up again, as Close has possibly run by now; the handler gets what
        // the page still holds.
        if (OnPageClosing)
            OnPageClosing(aPage, type, GetContentFrame(aPage));
    }
    QWidget* active = ActivePage();
    // When no open page took over, ChangePage would still find the closing page's type and set its
    // mode, so the mode is reset directly.
    if (!active || active == aPage || IsPageClosing(active))
        gMapModus = TMapModus::mmNone;
    else
        ChangePage();
    if (OnPageClosed)
        OnPageClosed();
    Log(QStringLiteral("TFrameMap._ClosePage end from %1").arg(aSource));
}

// Second half of closing. It acts on pages marked by _ClosePage and takes the mark away, so when a
// direct and a queued call both arrive, the later one does nothing.
void TInfoPane::RemoveClosedPage(QWidget* aPage) {
    if (!aPage || !IsPageClosing(aPage))
        return;
    const int index = PageControl->indexOf(aPage);
    QWidget* active = ActivePage();
    // Moves to an open page before the tab goes, so that the map mode and the listeners follow
    // that page.
    if (!active || active == aPage || IsPageClosing(active)) {
        if (QWidget* next = NextOpenPageFor(aPage)) {
            PageControl->setCurrentWidget(next);
            ChangePage();
        }
    }
    active = ActivePage();
    // removeTab may make another tab current, even one that is closing, so the page to return to
    // is noted first. Updates are off meanwhile, so the detour is not painted.
    QWidget* restore = (active && active != aPage && !IsPageClosing(active)) ? active : nullptr;
    if (index >= 0) {
        PageControl->setUpdatesEnabled(false);
        // removeTab takes the page out of the tab widget but does not delete it.
        PageControl->removeTab(index);
        if (restore)
            PageControl->setCurrentWidget(restore);
        PageControl->setUpdatesEnabled(true);
        aPage->deleteLater(); // the content panel may still be on the stack of its own event
    }
    // The mark goes after removeTab, because the tab change it sets off runs ChangePage, which
    // must still see the page as closing.
    fClosingPages.erase(std::remove(fClosingPages.begin(), fClosingPages.end(), aPage), fClosingPages.end());
    // The count is checked again when the queued call runs: a page added in the meantime keeps the
    // pane open.
    if (PageCount() == 0) {
        QPointer<TInfoPane> self(this);
        QueueToMain([self] {
            if (self && self->PageCount() == 0)
                self->ShowInfoPane(false, true, true, nullptr);
        });
    }
}

void TInfoPane::ScheduleRemoveClosedPage(QWidget* aPage) {
    if (!aPage)
        return;
    QPointer<QWidget> page(aPage);
    QPointer<TInfoPane> self(this);
    QueueToMain([self, page] {
        if (self && page) // a page freed meanwhile is not touched
            self->RemoveClosedPage(page);
    });
}

// Closes without asking; callers that need an answer get it from the CanClose methods first. With
// aDeferred the tab stays until the queued removal.
void TInfoPane::ClosePage(QWidget* aPage, bool aDeferred) {
    if (!aPage)
        return;
    Log(QStringLiteral("TFrameMap.ClosePage - start"));
    // Someone else has begun closing this page. A direct call completes the removal now, and a
    // removal still in the queue then finds nothing to do.
    if (IsPageClosing(aPage)) {
        if (!aDeferred)
            RemoveClosedPage(aPage);
        return;
    }
    _ClosePage(aPage, QStringLiteral("TFrameMap.ClosePage"));
    if (aDeferred)
        ScheduleRemoveClosedPage(aPage);
    else
        RemoveClosedPage(aPage);
    Log(QStringLiteral("TFrameMap.ClosePage - end"));
}

void TInfoPane::ClosePageConfirmed(QWidget* aPage) {
    // The answer may have taken a while, so the page must still have a tab and not be closing
    // already.
    if (!aPage || IsPageClosing(aPage) || PageControl->indexOf(aPage) < 0)
        return;
    ShowInfoPaneCloseSnapshot(aPage);
    // Read before closing starts. The last page keeps its tab until the pane has slid shut, and
    // its removal is the completion of that hide; with other pages open the tab can go at once.
    const bool onlyPage = PageCount() == 1;
    _ClosePage(aPage, QStringLiteral("TFrameMap.PageControlBeforeClosePage._CloseIt"));
    if (onlyPage) {
        QPointer<QWidget> page(aPage);
        ShowInfoPane(false, true, true, [this, page] {
            if (page)
                RemoveClosedPage(page);
        });
    } else {
        RemoveClosedPage(aPage);
    }
}

void TInfoPane::PageControlBeforeClosePage(int aIndex) {
    Log(QStringLiteral("TFrameMap.PageControlBeforeClosePage - start"));
    QWidget* page = PageControl->widget(aIndex);
    if (!page || IsPageClosing(page))
        return;
    QPointer<QWidget> guard(page);
    QPointer<TInfoPane> self(this);
    // The answer may come later (a question on the notification bar): the page may be gone.
    auto onAnswer = [self, guard](bool aCanClose) {
        if (aCanClose && self && guard)
            self->ClosePageConfirmed(guard);
    };
    // Route and track pages may have to ask first; other types close straight away.
    switch (PageType(page)) {
    case TPageType::ptRoute:
        CanCloseRouteAsync(page, onAnswer, false);
        break;
    case TPageType::ptTrack:
    case TPageType::ptTrackPlayback:
        CanCloseTrackAsync(page, onAnswer, false);
        break;
    default:
        ClosePageConfirmed(page);
        break;
    }
}

void TInfoPane::itemCloseTabClick() {
    QWidget* page = ActivePage();
    if (!page)
        return;
    // The route page stays while its request runs, and the user is told to try again.
    if (PageType(page) == TPageType::ptRoute && RouteRequestRunning && RouteRequestRunning()) {
        Log(QStringLiteral("TFrameMap.itemCloseTabClick - blocked: route request in progress"));
        Notify(
            InlineText(QStringLiteral("Er wordt nog een routeadvies opgevraagd. Probeer het zo opnieuw.")));
        return;
    }
    ClosePage(page, true);
}

void TInfoPane::itemCloseOtherTabsClick() {
    if (PageCount() < 2)
        return;
    QWidget* active = ActivePage();
    std::vector<QWidget*> toClose;
    // Only pages of type ptAlmanac are closed; other types stay open. They are collected first, so
    // closing does not disturb the walk over the tab indexes.
    for (int i = 0; i < PageCount(); ++i)
        if (QWidget* page = PageControl->widget(i); page != active && PageType(page) == TPageType::ptAlmanac)
            toClose.push_back(page);
    for (QWidget* page : toClose)
        ClosePage(page, true);
    // Closing may have moved the current tab, so the page the user was on is put back.
    PageControl->setCurrentWidget(active);
}

// Clears away route, track and playback pages in that order and reports whether all agreed. The
// route page closes without a question, but a running route request ends the whole chain with
// false before anything is closed.
void TInfoPane::ConflictingPagesClosedAsync(std::function<void(bool)> aOnResult) {
    if (!aOnResult)
        return;
    if (QWidget* route = PageByType(TPageType::ptRoute)) {
        if (RouteRequestRunning && RouteRequestRunning()) {
            aOnResult(false);
            return;
        }
        ClosePage(route, false);
    }
    QPointer<TInfoPane> self(this);
    auto askPlayback = [self](std::function<void(bool)> aDone) {
        // Looked up when the step runs, not when the chain starts, because the track page's answer
        // may have taken time.
        QWidget* playback = self ? self->PageByType(TPageType::ptTrackPlayback) : nullptr;
        if (!playback) {
            aDone(true);
            return;
        }
        QPointer<QWidget> guard(playback);
        self->CanCloseTrackAsync(
            playback,
            [self, guard, aDone](bool aYes) {
                if (aYes && self && guard)
                    self->ClosePage(guard, false);
                // The answer is passed on even if the page has gone meanwhile, so the chain still
                // reaches its end.
                aDone(aYes);
            },
            false);
    };
    QWidget* track = PageByType(TPageType::ptTrack);
    if (!track) {
        askPlayback(aOnResult);
        return;
    }
    QPointer<QWidget> guard(track);
    CanCloseTrackAsync(
        track,
        [self, guard, askPlayback, aOnResult](bool aTrackYes) {
            // A page that agrees closes at once, whatever follows: track yes and playback no
            // leaves the track page closed and the result false.
            if (aTrackYes && self && guard)
                self->ClosePage(guard, false);
            // The playback page is asked whatever the track page answered.
            askPlayback([aOnResult, aTrackYes](bool aPlaybackYes) { aOnResult(aTrackYes && aPlaybackYes); });
        },
        false);
}

// Derives the map mode from the active page and tells the listener. The tab signal calls it, and
// so do the close methods, for which the current tab does not necessarily change. Without a page
// the mode is mmNone and the listener gets null.
void TInfoPane::ChangePage() {
    switch (PageType(ActivePage())) {
    case TPageType::ptRoute:
        gMapModus = TMapModus::mmEditRoute;
        break;
    case TPageType::ptTrack:
        gMapModus = TMapModus::mmUseRoute;
        break;
    case TPageType::ptTrackPlayback:
        gMapModus = TMapModus::mmPlaybackRoute;
        break;
    default:
        gMapModus = TMapModus::mmNone;
        break;
    }
    if (OnActivePageChanged)
        OnActivePageChanged(GetContentFrame(ActivePage()));
    // Changing page opens a collapsed pane, after the mode is set because the width depends on it.
    // A permanent hide leaves fInfoPaneCollapsed false, so a pane hidden that way stays hidden
    // here.
    if (fInfoPaneCollapsed && PageCount() > 0 && !IsPageClosing(ActivePage()))
        ShowInfoPane(true, false, true, nullptr);
}
