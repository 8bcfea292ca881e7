#include "uCustomContentFrame.h"

#include "uDM_Language.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uMarkerAccess.h"
#include "uPalette.h"
#include "uPropViewerMap.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

TCustomContentFrame::TCustomContentFrame(QWidget* aOwner) : QFrame(aOwner) {
    setObjectName(QStringLiteral("CustomContentFrame"));
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    rectHint = new QFrame(this);
    rectHint->setObjectName(QStringLiteral("rectHint"));
    rectHint->setStyleSheet(QStringLiteral("#rectHint { background: %1; border-radius: 4px; }")
                                .arg(CssColor(TPalette::HintFill)));
    auto* hint = new QHBoxLayout(rectHint);
    hint->setContentsMargins(6, 2, 2, 2);
    lblHint = new QLabel(rectHint);
    lblHint->setWordWrap(true);
    btnCloseHint = new QToolButton(rectHint);
    btnCloseHint->setAutoRaise(true);
    btnCloseHint->setText(QStringLiteral("\u2715"));
    btnCloseHint->setProperty("styleLookup", QStringLiteral("cleareditbutton"));
    hint->addWidget(lblHint, 1);
    hint->addWidget(btnCloseHint);
    main->addWidget(rectHint);

    layoutTop = new QWidget(this);
    layoutTop->setFixedHeight(50);
    auto* top = new QHBoxLayout(layoutTop);
    top->setContentsMargins(0, 0, 0, 0);
    rectTop = new QFrame(layoutTop);
    auto* bar = new QHBoxLayout(rectTop);
    bar->setContentsMargins(4, 4, 4, 4);
    bar->addStretch(1);
    btnHide = new QToolButton(rectTop);
    btnHide->setFixedSize(42, 42);
    btnHide->setAutoRaise(true);
    btnHide->setArrowType(Qt::LeftArrow);
    btnHide->setProperty("styleLookup", QStringLiteral("arrowlefttoolbutton"));
    bar->addWidget(btnHide);
    top->addWidget(rectTop);
    main->addWidget(layoutTop);

    layoutContent = new QWidget(this);
    auto* content = new QVBoxLayout(layoutContent);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    main->addWidget(layoutContent, 1);

    btnHide->setToolTip(InlineText(QStringLiteral("Sluit venster")));
    connect(btnHide, &QToolButton::clicked, this, [this] {
        if (OnHideClick)
            OnHideClick(this);
    });
    connect(btnCloseHint, &QToolButton::clicked, rectHint, &QWidget::hide);
}

TCustomContentFrame::~TCustomContentFrame() {
    // The derived parts are gone by now; what they release on the map they release in their
    // own Finalize, which the host calls before freeing the panel.
    try {
        Finalize();
        SavePreferences();
    } catch (const std::exception& e) {
        LogException(QStringLiteral("TCustomContentFrame.Destroy: ") + ExceptionMessage(e));
    }
}

void TCustomContentFrame::AfterConstruction() {
    LoadPreferences();
}

void TCustomContentFrame::CanCloseAsync(bool, std::function<void(bool)> aOnResult) {
    if (aOnResult)
        aOnResult(true);
}

void TCustomContentFrame::UpdateLanguage() {
    btnHide->setToolTip(InlineText(QStringLiteral("Sluit venster")));
}

void TCustomContentFrame::UpdateUnitsAndFormats(const TUnitsAndFormats&) {}

void TCustomContentFrame::Notify(TMsgDlgType aNotificationType, const QString& aText) {
    int result = 0;
    Notify(aNotificationType, aText, TAudioType::atNone, QString(), true, result);
}

void TCustomContentFrame::Notify(TMsgDlgType aNotificationType, const QString& aText, TAudioType aAudioType,
                                 const QString& aAudioFile, bool aAutoHide, int& aResult) {
    if (OnNotify)
        OnNotify(this, aNotificationType, aText, aAudioType, aAudioFile, aAutoHide, aResult);
}

void TCustomContentFrame::NotifyAsk(TMsgDlgType aNotificationType, const QString& aText,
                                    TNotificationResultProc aOnResult, TAudioType aAudioType,
                                    const QString& aAudioFile) {
    if (OnNotifyAsk)
        OnNotifyAsk(this, aNotificationType, aText, Guarded<int>(std::move(aOnResult)), aAudioType,
                    aAudioFile);
}

void TCustomContentFrame::QueueToPanel(std::function<void()> aCall) {
    QPointer<TCustomContentFrame> self(this);
    QueueToMain([self, call = std::move(aCall)] {
        if (self && call)
            call();
    });
}

void TCustomContentFrame::changeEvent(QEvent* aEvent) {
    QFrame::changeEvent(aEvent);
    if (aEvent->type() == QEvent::LanguageChange)
        UpdateLanguage();
}

TCustomContentMarkerFrame::TCustomContentMarkerFrame(QWidget* aOwner, TECShapeMarker* aMarker)
    : TCustomContentFrame(aOwner), fPendingMarker(aMarker) {
    setContentsMargins(2, 0, 2, 0);
    rectHint->setVisible(false);
    auto* bar = static_cast<QHBoxLayout*>(rectTop->layout());
    btnRoute = new QToolButton(rectTop);
    btnRoute->setProperty("styleLookup", QStringLiteral("pro_btnRouteTo"));
    btnRoute->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnRoute->setCursor(Qt::PointingHandCursor);
    bar->insertWidget(0, btnRoute);
    btnMore = new QToolButton(rectTop);
    btnMore->setFixedSize(42, 42);
    btnMore->setAutoRaise(true);
    btnMore->setText(QStringLiteral("\u22EF"));
    btnMore->setProperty("styleLookup", QStringLiteral("ellipseseditbutton"));
    bar->insertWidget(bar->count() - 1, btnMore);
    popupMore = new QMenu(this);
    QAction* itemShowMarker = popupMore->addAction(InlineText(QStringLiteral("Toon op de kaart")));
    itemShowMarker->setObjectName(QStringLiteral("itemShowMarker"));
    connect(itemShowMarker, &QAction::triggered, this, [this] { LocateOnMap(); });
    btnRoute->setText(InlineText(QStringLiteral("Route")));
    btnRoute->setToolTip(InlineText(QStringLiteral("Navigeer naar dit punt")));
    btnMore->setToolTip(InlineText(QStringLiteral("Meer mogelijkheden...")));
    connect(btnRoute, &QToolButton::clicked, this, [this] { actDoRouteClickExecute(); });
    connect(btnMore, &QToolButton::clicked, this,
            [this] { popupMore->popup(btnMore->mapToGlobal(QPoint(0, btnMore->height()))); });
}

TCustomContentMarkerFrame::~TCustomContentMarkerFrame() {
    // The base destructor only reaches the base Finalize; the marker's visibility and the
    // small map are this class's to give back.
    Finalize();
}

void TCustomContentMarkerFrame::AfterConstruction() {
    TCustomContentFrame::AfterConstruction();
    fContentType = TContentType::ctNone;
    SetMarker(fPendingMarker);
    fPendingMarker = nullptr;
}

TECShapeMarker* TCustomContentMarkerFrame::Marker() const {
    return static_cast<TECShapeMarker*>(fMarker.lock().get());
}

void TCustomContentMarkerFrame::SetMarker(TECShapeMarker* aMarker) {
    fMarker.reset();
    if (!aMarker)
        return;
    fMarker = aMarker->WeakRef();
    fMarkerSavedVisibility = aMarker->Visible();
    // A marker of a hidden layer may be shown while its panel is open; closing hides it again.
    if (const std::optional<bool> layerVisible = MarkerAccess().LayerVisible(*aMarker))
        fMarkerSavedVisibility = *layerVisible;
    Display();
    LocateOnMap();
}

void TCustomContentMarkerFrame::DetachMarker() {
    fMarker.reset();
}

bool TCustomContentMarkerFrame::HasData(const TPOIFields& aFields) const {
    const TECShapeMarker* marker = Marker();
    if (!marker)
        return false;
    for (TPOIField field : aFields)
        if (MarkerAccess().HasPropertyValue(*marker, field))
            return true;
    return false;
}

void TCustomContentMarkerFrame::LocateOnMap() {
    if (OnLocateOnMap)
        OnLocateOnMap(this, Marker());
}

void TCustomContentMarkerFrame::actDoRouteClickExecute() {
    TCustomContentFrame::actDoRouteClickExecute();
    if (OnRouteClick)
        OnRouteClick(this, Marker());
}

void TCustomContentMarkerFrame::SetMiniMap(TPropViewerMap* aMap) {
    fMiniMap = aMap;
}

void TCustomContentMarkerFrame::Finalize() {
    TCustomContentFrame::Finalize();
    if (fMiniMap)
        fMiniMap->StopMap();
    if (TECShapeMarker* marker = Marker())
        marker->SetVisible(fMarkerSavedVisibility);
}

TPropViewerMap* TCustomContentMarkerFrame::MiniMap() const {
    return fMiniMap;
}
