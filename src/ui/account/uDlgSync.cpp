/*
 * Shows local and central routes side by side and runs a synchronisation between them through a
 * sync object that it does not own. SetSyncThread puts the dialog's handlers in place of the
 * object's own, which are saved, called from the dialog's handlers and put back by UnHookHandlers.
 * Display asks whether the service can be reached, and the answer enables the button; a click
 * calls SyncRoutes, whose events move the progress bar and restyle the rows. Afterwards
 * DoAfterSync loads fresh lists, which from then on take precedence over those of the sync object.
 */
#include "uDlgSync.h"

#include "uCheckInternet.h"
#include "uDM_Language.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uLocalRoutes.h"
#include "uLogging.h"
#include "uPalette.h"
#include "uSyncListItems.h"
#include "uZevroAPIDataModule.h"
#include "uZevroAPI_RemoteRoutesTypes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <mutex>

namespace {

// With 150 for the middle column and twice 12 of spacing, 760 leaves at most 293 for each list,
// less the margins of the background.
constexpr int cClientWidth = 760;
constexpr int cClientHeight = 440;

// For display only: rows can be neither selected nor focused. The style names QListWidget so that
// the border is not passed on to the widgets inside the rows.
QListWidget* MakeList(QWidget* aParent) {
    auto* list = new QListWidget(aParent);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setStyleSheet(QStringLiteral("QListWidget { background: white; border: 1px solid %1; }")
                            .arg(CssColor(TPalette::ListBorder)));
    return list;
}

// Hands the label and the list back through the reference parameters; the column owns both as
// their Qt parent.
QWidget* MakeColumn(QWidget* aParent, const QString& aTitle, QLabel*& aLabel, QListWidget*& aList) {
    auto* column = new QWidget(aParent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    aLabel = new QLabel(aTitle, column);
    aLabel->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(CssColor(TPalette::TitleText)));
    aList = MakeList(column);
    layout->addWidget(aLabel);
    layout->addWidget(aList, 1);
    return column;
}

// Null for a record without a tag or with a tag of another type; the row is then styled without an
// action.
TSyncAction* ActionOf(TObject* aTagObject) {
    return dynamic_cast<TSyncAction*>(aTagObject);
}

} // namespace

// Null arguments fall back to the global module and checker. Those may be null as well, so fModule
// and fChecker are tested before they are used directly.
TDlgSync::TDlgSync(QWidget* aOwner, TZevroAPIDataModule* aModule, TCheckInternet* aChecker)
    : TDlgCustom(aOwner, cClientWidth, cClientHeight), fModule(aModule ? aModule : ZevroAPIDataModule),
      fChecker(aChecker ? aChecker : CheckInternet) {
    setObjectName(QStringLiteral("DlgSync"));
    lblTitle->setText(InlineText(QStringLiteral("Synchroniseren van de routes")));

    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    layoutLocal =
        MakeColumn(rectBackground, InlineText(QStringLiteral("Lokale routes")), lblLocalTitle, lbLocal);
    layoutRemote =
        MakeColumn(rectBackground, InlineText(QStringLiteral("Centrale routes")), lblRemoteTitle, lbRemote);

    layoutCenter = new QWidget(rectBackground);
    layoutCenter->setFixedWidth(150);
    auto* center = new QVBoxLayout(layoutCenter);
    center->setContentsMargins(0, 0, 0, 0);
    layoutCenterTop = new QWidget(layoutCenter);
    auto* top = new QVBoxLayout(layoutCenterTop);
    top->setContentsMargins(0, 0, 0, 0);
    layoutWarning = new QWidget(layoutCenterTop);
    auto* warning = new QHBoxLayout(layoutWarning);
    warning->setContentsMargins(0, 0, 0, 0);
    imgWarning = new QLabel(layoutWarning);
    imgWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(20, 20));
    lblWarning = new QLabel(InlineText(QStringLiteral("Geen internet")), layoutWarning);
    lblWarning->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold;").arg(CssColor(TPalette::SyncErrorText)));
    warning->addWidget(imgWarning);
    warning->addWidget(lblWarning, 1);
    layoutWarning->hide(); // until the service is known to be out of reach
    top->addWidget(layoutWarning);
    top->addStretch(1);

    layoutSyncButton = new QWidget(layoutCenter);
    auto* buttons = new QVBoxLayout(layoutSyncButton);
    buttons->setContentsMargins(0, 0, 0, 0);
    btnSync = new QPushButton(InlineText(QStringLiteral("Bewaar")), layoutSyncButton);
    btnSync->setToolTip(InlineText(QStringLiteral("Synchronizeer de routes")));
    SetButtonStyle(btnSync, QStringLiteral("pro_btnSync2"));
    btnSync->setMinimumHeight(36);
    ProgressBar = new QProgressBar(layoutSyncButton);
    ProgressBar->setTextVisible(false);
    ProgressBar->setVisible(false);
    buttons->addWidget(btnSync);
    buttons->addWidget(ProgressBar);
    // The equal stretch above and below keeps the button near the middle of the height, whether
    // the warning shows or not.
    center->addWidget(layoutCenterTop, 1);
    center->addWidget(layoutSyncButton);
    center->addStretch(1);

    row->addWidget(layoutLocal, 1);
    row->addWidget(layoutCenter);
    row->addWidget(layoutRemote, 1);
    rectBackgroundLayout->addLayout(row, 1);

    connect(btnSync, &QPushButton::clicked, this, [this] { btnSyncClick(); });
}

// The installed handlers capture this, so they must be gone before the dialog is. The sync object
// therefore has to live at least as long as the dialog, or be replaced through SetSyncThread
// first.
TDlgSync::~TDlgSync() {
    UnHookHandlers();
}

void TDlgSync::done(int aResult) {
    // A closed dialog no longer counts as a running sync.
    if (fSyncThread)
        fSyncThread->SetSyncStatus(TSyncStatus::ssFinished);
    TDlgCustom::done(aResult);
}

// Setting the same object again changes nothing, so fRan and the fresh lists stay as they are.
void TDlgSync::SetSyncThread(TZevroAPI_SyncRoutes* aValue) {
    if (aValue == fSyncThread)
        return;
    // Must come before the assignment, as it puts the handlers back on the object that fSyncThread
    // still points to.
    UnHookHandlers();
    // Fresh lists of the former object would hide those of the new one. The rows still hold
    // addresses into them until Display fills the lists again.
    fFreshLocal.reset();
    fFreshRemote.reset();
    fRan = false;
    fSyncThread = aValue;
    HookHandlers();
    Display();
}

// Takes over the list, for a dialog that has no sync object. The former list is freed by the
// assignment, so the rows are made again at once.
void TDlgSync::ShowLocalRoutes(std::unique_ptr<TLocalRoutes> aLocal) {
    if (fSyncThread)
        return; // the sync object's lists are the ones shown
    fFreshLocal = std::move(aLocal);
    FillLists();
}

void TDlgSync::HookHandlers() {
    // Hooking twice would save the dialog's own handlers as the former ones, and each event would
    // then call itself without end.
    if (!fSyncThread || fHooked)
        return;
    fSyncHandler_OnLog = fSyncThread->OnLog();
    fSyncHandler_OnProgress = fSyncThread->OnProgress();
    fSyncHandler_OnBeforeSync = fSyncThread->OnBeforeSync();
    fSyncHandler_OnAfterSync = fSyncThread->OnAfterSync();
    fSyncHandler_OnBeforeSyncAction = fSyncThread->OnBeforeSyncAction();
    fSyncHandler_OnAfterSyncAction = fSyncThread->OnAfterSyncAction();
    fSyncThread->SetOnLog([this](const QString& aMessage, TLogLevel aLevel) { DoLog(aMessage, aLevel); });
    fSyncThread->SetOnProgress(
        [this](TObject* Sender, int aPosition, int aMax) { DoProgress(Sender, aPosition, aMax); });
    fSyncThread->SetOnBeforeSync([this](TObject* Sender) { DoBeforeSync(Sender); });
    fSyncThread->SetOnAfterSync([this](TObject* Sender) { DoAfterSync(Sender); });
    fSyncThread->SetOnBeforeSyncAction(
        [this](TObject* Sender, TSyncAction* aAction) { DoBeforeSyncAction(Sender, aAction); });
    fSyncThread->SetOnAfterSyncAction(
        [this](TObject* Sender, TSyncAction* aAction) { DoAfterSyncAction(Sender, aAction); });
    fHooked = true;
}

// Puts the saved handlers back, over any that were set on the object in the meantime.
void TDlgSync::UnHookHandlers() {
    if (!fSyncThread || !fHooked)
        return;
    fSyncThread->SetOnLog(fSyncHandler_OnLog);
    fSyncThread->SetOnProgress(fSyncHandler_OnProgress);
    fSyncThread->SetOnBeforeSync(fSyncHandler_OnBeforeSync);
    fSyncThread->SetOnAfterSync(fSyncHandler_OnAfterSync);
    fSyncThread->SetOnBeforeSyncAction(fSyncHandler_OnBeforeSyncAction);
    fSyncThread->SetOnAfterSyncAction(fSyncHandler_OnAfterSyncAction);
    fHooked = false;
}

void TDlgSync::Display() {
    TDlgCustom::Display();
    ProgressBar->setVisible(false);
    UpdateConnectivity();
    FillLists();
}

void TDlgSync::UpdateConnectivity() {
    // Off until the answer comes, so that no run starts on an unknown connection.
    btnSync->setEnabled(false);
    fServiceQuestion.Ask(fChecker, TInternetService::isZevroRouteSyncService, this, [this](bool aReachable) {
        // After a successful run the button stays off, even when the service is reachable, until
        // another sync object is set. The warning depends on the service alone.
        btnSync->setEnabled(aReachable && !fRunning && !fRan);
        layoutWarning->setVisible(!aReachable);
    });
}

// The fresh list comes first, then that of the sync object, else null. Local and remote are chosen
// apart: when only the central list could not be fetched, fresh local routes stand beside the
// remote ones shown before.
TLocalRoutes* TDlgSync::ShownLocal() const {
    if (fFreshLocal)
        return fFreshLocal.get();
    return fSyncThread ? fSyncThread->LocalRoutes() : nullptr;
}

TRemoteRoutes* TDlgSync::ShownRemote() const {
    if (fFreshRemote)
        return fFreshRemote.get();
    return fSyncThread ? fSyncThread->RemoteRoutes() : nullptr;
}

// Each row keeps the bare address of its record, so this must be called whenever a shown list is
// replaced.
void TDlgSync::FillLists() {
    lbLocal->clear();
    lbRemote->clear();
    auto add = [](QListWidget* aList, const QString& aText, const void* aData, const TSyncAction* aAction) {
        auto* item = new QListWidgetItem(aList);
        item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(aData)));
        auto* view = new TSyncItemView(aText, aList);
        view->SetItemStyle(aAction);
        // After SetItemStyle, so that hiding the progress icon has the last word in a newly made
        // row.
        view->SetIconVisible(cIconInProgress, false);
        // The row takes its height from the item and not from the widget placed in it.
        item->setSizeHint(QSize(0, TSyncItemView::cHeight));
        aList->setItemWidget(item, view);
    };
    if (TLocalRoutes* local = ShownLocal())
        for (int i = 0; i < local->Count(); ++i) {
            TLocalRoute* record = local->Items(i);
            QString text = record->LocalRouteName;
            // Deleted local routes stay in the list, marked with an asterisk.
            if (record->LocalRouteStatus() == TLocalRouteStatus::lrsDeleted)
                text += QStringLiteral(" *");
            add(lbLocal, text, record, ActionOf(record->TagObject));
        }
    if (TRemoteRoutes* remote = ShownRemote())
        for (int i = 0; i < remote->Count(); ++i) {
            TRemoteRoute* route = remote->Items(i);
            add(lbRemote, route->Name, route, ActionOf(route->TagObject));
        }
}

// Accepts null, so that the result of a lookup can be passed on untested.
TSyncItemView* TDlgSync::ItemView(QListWidgetItem* aItem) const {
    if (!aItem)
        return nullptr;
    return dynamic_cast<TSyncItemView*>(aItem->listWidget()->itemWidget(aItem));
}

// Compares addresses, which works while the rows show the records the actions refer to. Once a
// fresh list is shown its records lie elsewhere, and the result is null.
QListWidgetItem* TDlgSync::LocalListItemByAction(const TSyncAction* aAction) const {
    if (!aAction || !aAction->SyncData())
        return nullptr;
    const auto wanted = reinterpret_cast<quintptr>(aAction->SyncData());
    for (int i = 0; i < lbLocal->count(); ++i)
        if (lbLocal->item(i)->data(Qt::UserRole).value<quintptr>() == wanted)
            return lbLocal->item(i);
    return nullptr;
}

// Compares by ID, so the action's remote route need not be the same object as the one in the list.
// The row's address is followed here, which requires the shown list to be the one the rows were
// made from.
QListWidgetItem* TDlgSync::RemoteListItemByAction(const TSyncAction* aAction) const {
    TRemoteRoutes* remote = ShownRemote();
    if (!aAction || !aAction->SyncData() || !remote)
        return nullptr;
    const QUuid id = aAction->SyncData()->RemoteRoute().ID;
    for (int i = 0; i < lbRemote->count(); ++i) {
        const auto* route =
            reinterpret_cast<const TRemoteRoute*>(lbRemote->item(i)->data(Qt::UserRole).value<quintptr>());
        if (route && route->ID == id)
            return lbRemote->item(i);
    }
    return nullptr;
}

// The two sides are looked up separately, as an action may have a row in just one of the lists.
void TDlgSync::SetActionIcons(const TSyncAction* aAction) {
    if (TSyncItemView* view = ItemView(LocalListItemByAction(aAction)))
        view->SetItemStyle(aAction);
    if (TSyncItemView* view = ItemView(RemoteListItemByAction(aAction)))
        view->SetItemStyle(aAction);
}

// Uses the saved handler, not the one now on the sync object: that is DoLog, which would lead back
// here. The :: is needed because this method hides the global function.
void TDlgSync::Log(const QString& aMessage, TLogLevel aLevel) {
    if (fSyncHandler_OnLog)
        fSyncHandler_OnLog(aMessage, aLevel);
    else
        ::Log(aMessage, aLevel);
}

void TDlgSync::DoLog(const QString& aMessage, TLogLevel aLevel) {
    Log(aMessage, aLevel);
}

void TDlgSync::DoProgress(TObject* Sender, int aPosition, int aMax) {
    // The maximum goes first, because QProgressBar ignores a value out of range: with a maximum of
    // 10 left from before, position 15 of 20 would be lost.
    ProgressBar->setMaximum(aMax);
    ProgressBar->setValue(aPosition);
    // Paints at once instead of waiting for the event loop, which does not get its turn while the
    // click handler is still inside SyncRoutes.
    if (ProgressBar->isVisible())
        ProgressBar->repaint();
    if (fSyncHandler_OnProgress)
        fSyncHandler_OnProgress(Sender, aPosition, aMax);
}

void TDlgSync::DoBeforeSync(TObject* Sender) {
    ProgressBar->setValue(0);
    ProgressBar->setVisible(true);
    btnSync->setEnabled(false);
    if (fSyncHandler_OnBeforeSync)
        fSyncHandler_OnBeforeSync(Sender);
}

void TDlgSync::DoBeforeSyncAction(TObject* Sender, TSyncAction* aAction) {
    // The rows are restyled before the saved handler runs, so that it finds the dialog up to date.
    SetActionIcons(aAction);
    if (fSyncHandler_OnBeforeSyncAction)
        fSyncHandler_OnBeforeSyncAction(Sender, aAction);
}

void TDlgSync::DoAfterSyncAction(TObject* Sender, TSyncAction* aAction) {
    SetActionIcons(aAction);
    if (fSyncHandler_OnAfterSyncAction)
        fSyncHandler_OnAfterSyncAction(Sender, aAction);
}

void TDlgSync::DoAfterSync(TObject* Sender) {
    // The run's records stay with the sync object (its actions refer to them); the dialog
    // shows fresh lists of its own.
    if (fSyncThread && fSyncThread->LocalRoutes()) {
        // Filled completely before it replaces the shown list, so an exception from Update leaves
        // that list in place.
        auto fresh = std::make_unique<TLocalRoutes>();
        fresh->SetRootDir(fSyncThread->LocalRoutes()->RootDir());
        fresh->Update();
        fFreshLocal = std::move(fresh);
    }
    if (fModule) {
        try {
            // Held until the list has been copied, so that others who take the monitor see neither
            // the missing handler nor a list that is being replaced.
            std::lock_guard monitor(fModule->Monitor());
            TZevroNotifyEvent saved = fModule->OnRoutesListRetrieved;
            // Taken off so that this fetch, meant for the dialog alone, does not set off the
            // module's own listener.
            fModule->OnRoutesListRetrieved.Clear();
            bool listed = false;
            try {
                // Both the result and status 200 are required; otherwise the remote routes shown
                // so far remain.
                listed = fModule->GetMyRoutesList() && fModule->Status() == 200;
            } catch (...) {
                // Without this an exception would leave the module without its handler for good;
                // the outer catch does the logging.
                fModule->OnRoutesListRetrieved = saved;
                throw;
            }
            fModule->OnRoutesListRetrieved = saved;
            if (listed) {
                auto remote = std::make_unique<TRemoteRoutes>();
                // A copy, because the module keeps its own list and may fill it again later.
                remote->CopyFrom(fModule->RemoteRoutes());
                fFreshRemote = std::move(remote);
            }
        } catch (const std::exception& e) {
            Log(Format("TDlgSync.DoAfterSync: %s: %s", {ExceptionClassName(e), ExceptionMessage(e)}),
                TLogLevel::llError);
            if (fChecker)
                fChecker->InvalidateService(TInternetService::isZevroRouteSyncService);
        }
    }
    // Also needed after a failed fetch: the local list may have been replaced, and the rows still
    // point to the former records.
    FillLists();
    if (fSyncHandler_OnAfterSync)
        fSyncHandler_OnAfterSync(Sender);
}

// fRunning stops a second run from starting inside the first, should a click be handled while
// SyncRoutes is at work.
void TDlgSync::btnSyncClick() {
    if (!fSyncThread || fRunning)
        return;
    fRunning = true;
    try {
        fSyncThread->SyncRoutes();
        // Set only when SyncRoutes returns normally. After an exception it stays false and the
        // button is enabled again for another try.
        fRan = true;
        btnSync->setEnabled(false);
    } catch (const std::exception& e) {
        Log(Format("TDlgSync.btnSyncClick: %s: %s", {ExceptionClassName(e), ExceptionMessage(e)}),
            TLogLevel::llError);
        if (fChecker)
            fChecker->InvalidateService(TInternetService::isZevroRouteSyncService);
        btnSync->setEnabled(true);
    } catch (...) {
        // Catches what does not derive from std::exception, so that nothing escapes into Qt's
        // event handling.
        LogCurrentException("TDlgSync.btnSyncClick");
        if (fChecker)
            fChecker->InvalidateService(TInternetService::isZevroRouteSyncService);
        btnSync->setEnabled(true);
    }
    // Reached on success and failure alike, since both handlers swallow the exception; otherwise
    // the button would do nothing from then on.
    fRunning = false;
}
