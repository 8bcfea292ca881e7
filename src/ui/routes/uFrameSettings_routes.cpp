/*
 * Shows the user's routes as a settings page: a sortable list with previews, per-row buttons,
 * batch deletion and a synchronisation overlay. SetRoutes hands in the collection and Display
 * builds a row per route, each row carrying a plain pointer to its route. Rows therefore have to
 * be cleared before the routes are replaced: PrepareForRouteReload remembers the selection by GUID
 * and empties the list, and DisplayAfterRouteSync rebuilds it and selects that route again. While
 * a sync object is set, its handlers are routed through the page, which updates its progress and
 * passes each call on to the earlier handler.
 */
#include "uFrameSettings_routes.h"

#include "uGuardedCall.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uPalette.h"
#include "uRouteListItems.h"
#include "uRouteUiSettings.h"
#include "uRoutes_helpers.h"
#include "uServiceQuestion.h"
#include "uSettingsFactory.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The order of the tests decides if more than one button is checked: KMZ goes before KML, and KML
// before GPX. A null button counts as unchecked, so a caller may pass fewer than three.
TRouteFormat CheckedExportFormat(const QRadioButton* aKMZ, const QRadioButton* aKML,
                                 const QRadioButton* aGPX) {
    if (aKMZ && aKMZ->isChecked())
        return TRouteFormat::rfKMZ;
    if (aKML && aKML->isChecked())
        return TRouteFormat::rfKML;
    if (aGPX && aGPX->isChecked())
        return TRouteFormat::rfGPX;
    return TRouteFormat::rfNone;
}

TRouteConvention ExportConvention(TRouteFormat aFormat) {
    return aFormat == TRouteFormat::rfKMZ ? TRouteConvention::rcZevro : TRouteConvention::rcNone;
}

TFrameSettings_Routes::TFrameSettings_Routes(QWidget* aOwner) : TFrameSettings_Customlist(aOwner) {
    SetSettingsType(TSettingsType::stRoutes);
    SetSortEnabled(true);
    SetEditEnabled(true);
    SetMoreEnabled(true);
    CreateControls();
    CreateItemPopup();
    CreateListPopup();
    // Texts come after the controls exist, because TranslateDesignTexts writes straight through
    // pointers such as btnNewRoute and lblSyncing that CreateControls fills.
    TranslateDesignTexts();

    fSyncThread = nullptr;
    fCurrSyncVisualsState = TSyncState::ssNone;
    // Hidden directly and not through SetSyncVisuals, which ignores ssNone. With the state still
    // at ssNone, the first real state passed to SetSyncVisuals takes effect.
    pbSync->hide();
    imgSyncing->hide();
    ClearList();
    fUpdatingExportOptions = false;

    // Both timers are children of the page and are set up here without being started. Each timeout
    // handles one step on the page's own thread.
    FDeleteTimer = new QTimer(this);
    FDeleteTimer->setInterval(cTimerIntervalMs);
    connect(FDeleteTimer, &QTimer::timeout, this, [this] { DeleteRoutesTick(); });
    FOpenTrashTimer = new QTimer(this);
    FOpenTrashTimer->setInterval(cTimerIntervalMs);
    connect(FOpenTrashTimer, &QTimer::timeout, this, [this] { OpenRouteTrash(); });
}

TFrameSettings_Routes::~TFrameSettings_Routes() {
    BeginDestroy();
    FDeleteTimer->stop();
    FOpenTrashTimer->stop();
    if (!FDeleteRouteIDs.empty()) {
        // The user asked for these to go: the rest of the batch is handed to the collection's
        // trash writer before the page goes, in one pass over the collection. The files move
        // on the writer's thread; the page does not wait for them (the collection does, when
        // it goes).
        ListPopup_Hide();
        // The rows go while the collection is still untouched: ClearPreview reads the route
        // through its row, and the rows hold plain route pointers.
        ClearRouteItems();
        // An exception that leaves a destructor ends the program, so a failure in the batch is
        // logged here and the rest of the clean-up still runs.
        try {
            FinishBatchAtOnce();
        } catch (...) {
            Log(QStringLiteral("TFrameSettings_Routes.Destroy: ") + CurrentExceptionMessage(),
                TLogLevel::llError);
        }
        FDeleteRouteIDs.clear();
    }
    // Gives the sync object its earlier handlers back while the page and the saved copies still
    // exist.
    UnHookHandlers();
    ClearPreview();
    ItemPopup_Hide();
    fItemButtons = nullptr;
    fButtonsItem = nullptr;
}

TFrameSettings_Routes* TFrameSettings_Routes::Edit(QWidget* aOwner, TRoutes* aRoutes) {
    auto* page = new TFrameSettings_Routes(aOwner);
    if (aOwner && aOwner->layout())
        aOwner->layout()->addWidget(page);
    page->show();
    // The collection is set after the page is shown, and Display is not called here: the caller
    // fills the list later, by Display or SyncAndDisplay.
    page->SetRoutes(aRoutes);
    return page;
}

void TFrameSettings_Routes::Register() {
    // Two functions are registered: one builds the page, the other tells whether an object is a
    // route collection. An owner that is no widget becomes null in the cast, and Edit then adds
    // the page to no layout.
    RegisterSettingsPage(
        TSettingsType::stRoutes,
        [](QObject* aOwner, TObject* aObject) -> TSettingsPage* {
            return Edit(qobject_cast<QWidget*>(aOwner), dynamic_cast<TRoutes*>(aObject));
        },
        [](TObject* aObject) { return dynamic_cast<TRoutes*>(aObject) != nullptr; });
}

void TFrameSettings_Routes::CreateControls() {
    // A list view does not take ownership of its delegate, so the delegate gets the list as its
    // parent and is deleted with it.
    lbSettings->setItemDelegate(new TRouteItemDelegate(lbSettings));

    // The sync progress at the very top of the page.
    pbSync = new QProgressBar(this);
    pbSync->setTextVisible(false);
    pbSync->setFixedHeight(6);
    if (auto* page = qobject_cast<QVBoxLayout*>(layout()))
        page->insertWidget(0, pbSync);

    btnNewRoute = new QPushButton(lbSettingsHeader);
    btnNewRoute->setProperty("styleLookup", QStringLiteral("pro_btnlabel"));
    btnNewRoute->setFlat(true);
    btnNewRoute->setCursor(Qt::PointingHandCursor);
    if (auto* header = qobject_cast<QHBoxLayout*>(lbSettingsHeader->layout()))
        header->insertWidget(0, btnNewRoute);
    connect(btnNewRoute, &QPushButton::clicked, this, [this] { btnNewRouteClick(); });

    // "Bezig met synchroniseren", centred over the list while a sync runs.
    imgSyncing = new QWidget(tiList);
    auto* syncing = new QVBoxLayout(imgSyncing);
    auto* cloud = new QLabel(imgSyncing);
    cloud->setText(QStringLiteral("\u21BB"));
    cloud->setAlignment(Qt::AlignCenter);
    cloud->setStyleSheet(QStringLiteral("color: %1; font-size: 48pt;").arg(CssColor(TPalette::IdleGrey)));
    lblSyncing = new QLabel(imgSyncing);
    lblSyncing->setTextFormat(Qt::PlainText);
    lblSyncing->setAlignment(Qt::AlignCenter);
    lblSyncing->setWordWrap(true);
    lblSyncing->setStyleSheet(
        QStringLiteral("color: %1; font-size: 24pt;").arg(CssColor(TPalette::IdleGrey)));
    syncing->addWidget(cloud);
    syncing->addWidget(lblSyncing);
    // Mouse events pass through the overlay to whatever lies below it. What keeps the rows from
    // being clicked during a sync is SetSyncVisuals, which disables the list.
    imgSyncing->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The no-content tab.
    if (auto* empty = qobject_cast<QVBoxLayout*>(tiNoContent->layout())) {
        // This stretch of 1 above and the stretch of 2 below place the content a little above the
        // middle: of 300 spare pixels shared by the two, 100 go above and 200 below.
        empty->insertStretch(0, 1);
        // The parameter is a reference to the member pointer, so the new button ends up in the
        // member and can be connected further on.
        auto make = [this, empty](QPushButton*& aButton) {
            aButton = new QPushButton(tiNoContent);
            aButton->setProperty("styleLookup", QStringLiteral("pro_btnPopupAction"));
            aButton->setCursor(Qt::PointingHandCursor);
            empty->addWidget(aButton, 0, Qt::AlignHCenter);
        };
        make(btnNewRoute2);
        make(btnImport2);
        make(btnShowTrash2);
        empty->addStretch(2);
    }
    connect(btnNewRoute2, &QPushButton::clicked, this, [this] { btnNewRouteClick(); });
    connect(btnImport2, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(btnShowTrash2, &QPushButton::clicked, this, [this] { btnShowTrashClick(); });

    // The sort orders beyond the base's "A - Z" and "Z - A".
    auto addSort = [this](QAction*& aAction, int aOrder) {
        // The action starts without text; TranslateDesignTexts supplies it. The sort order travels
        // with the action as an integer.
        aAction = popupSort->addAction(QString());
        aAction->setData(aOrder);
        aAction->setCheckable(true);
        // Capturing aAction by copy stores the pointer itself, not the reference parameter, so the
        // lambda remains valid after addSort has returned.
        connect(aAction, &QAction::triggered, this, [this, aAction] { DoSortList(aAction); });
    };
    addSort(itemSort_OldestFirst, static_cast<int>(TSortOrder::soOldestFirst));
    addSort(itemSort_NewestFirst, static_cast<int>(TSortOrder::soNewestFirst));
    addSort(itemSort_ShortestFirst, static_cast<int>(TSortOrder::soShortestFirst));
    addSort(itemSort_LongestFirst, static_cast<int>(TSortOrder::soLongestFirst));
    // The base sorts by these two; the page stores the order.
    for (QAction* action : {itemSort_AZ, itemSort_ZA})
        connect(action, &QAction::triggered, this, [this] {
            // SortOrder() is read here, so the base's own slot has to have run already. Qt calls
            // slots in the order in which they were connected.
            if (fRoutes)
                fRoutes->SetSortOrder(SortOrder());
        });
    connect(popupSort, &QMenu::aboutToShow, this, [this] { popupSortPopup(); });

    // Double-click opens the route.
    connect(lbSettings, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* aItem) {
        if (!CheckMode())
            DoShowRoute(aItem);
    });
}

void TFrameSettings_Routes::TranslateDesignTexts() {
    TFrameSettings_Customlist::TranslateDesignTexts();
    btnNewRoute->setText(RouteText("Nieuw"));
    lblSyncing->setText(RouteText("Bezig met synchroniseren"));
    lblNoContent->setText(RouteText("Geen routes gevonden"));
    btnNewRoute2->setText(RouteText("Nieuw"));
    btnImport2->setText(RouteText("Importeer KML, KMZ of GPX"));
    btnShowTrash2->setText(RouteText("Toon verwijderde routes"));
    lblPopupTitle->setText(RouteText("Pas deze acties toe op alle routes die je hebt geselecteerd"));
    btnSelectionDelete->setText(RouteText("Verwijder de routes"));
    btnSelectionSaveOnLine->setText(RouteText("Bewaar de routes online"));
    btnImport->setText(RouteText("Importeer KML, KMZ of GPX"));
    btnSelectionExport->setText(RouteText("Exporteer de routes"));
    btnShowTrash->setText(RouteText("Toon verwijderde routes"));
    btnDeleteRoute->setText(RouteText("Verwijder deze route"));
    btnSaveRouteOnLine->setText(RouteText("Bewaar online bij je account"));
    btnEditRoute->setText(RouteText("Bewerk deze route"));
    btnExportRoute->setText(RouteText("Exporteer de route"));
    btnDuplicateRoute->setText(RouteText("Dupliceer route"));
    for (QRadioButton* kmz : {rbKMZ, rbKMZrte})
        kmz->setText(QStringLiteral("KMZ"));
    for (QRadioButton* kml : {rbKML, rbKMLrte})
        kml->setText(QStringLiteral("KML"));
    for (QRadioButton* gpx : {rbGPX, rbGPXrte})
        gpx->setText(QStringLiteral("GPX"));
    itemSort_OldestFirst->setText(RouteText("Oudste eerst"));
    itemSort_NewestFirst->setText(RouteText("Nieuwste eerst"));
    itemSort_ShortestFirst->setText(RouteText("Kortste eerst"));
    itemSort_LongestFirst->setText(RouteText("Langste eerst"));
}

void TFrameSettings_Routes::UpdateLanguage() {
    TFrameSettings_Customlist::UpdateLanguage();
    // The rows' detail texts carry the distance in the user's unit and language.
    for (int i = 0; i < lbSettings->count(); ++i)
        if (TRoute* route = RouteOf(lbSettings->item(i)))
            lbSettings->item(i)->setData(cRouteDetailRole, TRouteHelper::DetailText(route));
}

void TFrameSettings_Routes::SetRoutes(TRoutes* aValue) {
    // Kept as a plain pointer, so the collection has to stay alive while the page uses it. Null is
    // accepted, and Display then shows no routes. A collection with soNone leaves the list's
    // present order alone.
    fRoutes = aValue;
    // The collection's order becomes the list's (the list sorts by it at each Display).
    if (fRoutes && fRoutes->SortOrder() != TSortOrder::soNone)
        Sort(fRoutes->SortOrder());
}

TRoute* TFrameSettings_Routes::RouteOf(const QListWidgetItem* aItem) {
    // The cast gives null for a tag object that is no route, which is why callers test the result
    // before using it.
    return dynamic_cast<TRoute*>(TagObjectOf(aItem));
}

bool TFrameSettings_Routes::IsActive(const TRoute* aRoute) const {
    return fRoutes && fRoutes->IsRouteActive(aRoute);
}

void TFrameSettings_Routes::EnableWhenSyncServiceAnswers(QPushButton* aButton, TServiceQuestion& aQuestion,
                                                         bool aWanted) {
    // The button starts disabled and is enabled only by a positive answer, so it cannot be clicked
    // while the question is open. When the button is not wanted, the question is forgotten and no
    // new one is asked.
    aButton->setEnabled(false);
    if (!aWanted) {
        aQuestion.Forget();
        return;
    }
    // The callback is moved to exactly one receiver. If the host has set
    // OnRouteSyncServiceAvailable, it takes over the question and has to call the callback, or the
    // button stays disabled.
    TOnServiceAnswer answered =
        aQuestion.Newest([aButton](bool aAvailable) { aButton->setEnabled(aAvailable); });
    // The page is the answer's context: the button is there while an answer can come.
    if (OnRouteSyncServiceAvailable)
        OnRouteSyncServiceAvailable(this, std::move(answered));
    else
        AskServiceAvailable(CheckInternet, TInternetService::isZevroRouteSyncService, this,
                            std::move(answered));
}

void TFrameSettings_Routes::Defer(const char* aWhere, std::function<void()> aStep) {
    // The step runs later from the main thread's queue and is dropped if the page has gone by
    // then. aWhere is stored as a bare pointer, so it must outlive the queued call, as a string
    // literal does.
    QueueToMain([page = QPointer<TFrameSettings_Routes>(this), aWhere, step = std::move(aStep)] {
        if (page)
            RunLogged(aWhere, step);
    });
}

// The list ----------------------------------------------------------------------------------

void TFrameSettings_Routes::ClearRouteItems() {
    ItemPopup_Hide();
    // The preview ends before ClearList, since ClearPreview still needs the row to find its route.
    // The two button pointers are reset as well, or they would refer to a row that no longer
    // exists.
    ClearPreview();
    if (fButtonsItem && fItemButtons)
        lbSettings->removeItemWidget(fButtonsItem);
    fItemButtons = nullptr;
    fButtonsItem = nullptr;
    ClearList();
}

void TFrameSettings_Routes::Display() {
    ClearRouteItems();
    const TSortOrder order = fRoutes ? fRoutes->SortOrder() : TSortOrder::soNone;
    DisplayList(order, [this] {
        if (!fRoutes)
            return;
        for (const auto& route : fRoutes->Routes()) {
            TSettingsListItem* item = AddItem(route->Title(), route.get());
            item->setData(cRouteDetailRole, TRouteHelper::DetailText(route.get()));
            item->setData(cRouteTagRole, 0);
        }
    });
    if (OnGetActiveRoute)
        if (TRoute* active = OnGetActiveRoute()) {
            // While this object lives the selection counts as made by code, so lbSettingsChange
            // does not preview the active route as if the user had clicked it.
            const TCodeSelection selecting(*this);
            SelectItemByTagObject(active);
        }
}

void TFrameSettings_Routes::lbSettingsChange(TObject* Sender) {
    TFrameSettings_Customlist::lbSettingsChange(Sender);
    // A row the user selects shows its route on the chart.
    if (fCodeSelection == 0 && !CheckMode() && SelectedItem())
        DoPreviewRoute(SelectedItem());
}

int TFrameSettings_Routes::SortCompare(const QListWidgetItem* aItem1, const QListWidgetItem* aItem2) const {
    TRoute* a = RouteOf(aItem1);
    TRoute* b = RouteOf(aItem2);
    const TSortOrder order = SortOrder();
    // Without a sort order, or with a row that has no route, the two rows count as equal.
    if (order == TSortOrder::soNone || !a || !b)
        return 0;
    // Reduces a difference to -1, 0 or 1. Dates 45000.25 and 45000.75 differ by -0.5, which a
    // plain conversion to int would turn into 0, making two different moments equal; here it gives
    // -1.
    auto sign = [](double aValue) { return aValue < 0 ? -1 : (aValue > 0 ? 1 : 0); };
    int result = 0;
    switch (order) {
    case TSortOrder::soAZ:
        result = QString::localeAwareCompare(a->Title(), b->Title());
        break;
    case TSortOrder::soZA:
        result = -QString::localeAwareCompare(a->Title(), b->Title());
        break;
    case TSortOrder::soOldestFirst:
        result = sign(a->DateCreated() - b->DateCreated());
        break;
    case TSortOrder::soNewestFirst:
        result = sign(b->DateCreated() - a->DateCreated());
        break;
    // The operands are swapped for descending order: with a at 12 and b at 30 the difference is
    // 18, the result is 1 and a comes after b.
    case TSortOrder::soLongestFirst:
        result = sign(b->GetRouteDistance() - a->GetRouteDistance());
        break;
    case TSortOrder::soShortestFirst:
        result = sign(a->GetRouteDistance() - b->GetRouteDistance());
        break;
    default:
        return 0;
    }
    // Equal keys fall back on the title and then on the file name, both ascending, also under the
    // descending orders. This gives routes of the same length or date a fixed order.
    if (result == 0)
        result = QString::localeAwareCompare(a->Title(), b->Title());
    if (result == 0)
        result = QString::localeAwareCompare(a->Filename(), b->Filename());
    return result;
}

void TFrameSettings_Routes::UpdateTotals() {
    TFrameSettings_Customlist::UpdateTotals();
    if (!OnUpdateTotals)
        return;
    // The host gets the routes in collection order, not in the order of the list, and an empty
    // vector when there is no collection. The pointers are borrowed and stay valid as long as the
    // collection keeps the routes.
    std::vector<TRoute*> routes;
    if (fRoutes) {
        routes.reserve(static_cast<size_t>(fRoutes->Routes().Count()));
        for (const auto& route : fRoutes->Routes())
            routes.push_back(route.get());
    }
    OnUpdateTotals(this, routes);
}

void TFrameSettings_Routes::SelectItemStyle(QListWidgetItem* aItem) {
    TFrameSettings_Customlist::SelectItemStyle(aItem);
    if (!aItem)
        return;
    aItem->setData(cRouteStyleRole, QString::fromLatin1(cRouteItemSelected));
    // One row at a time carries the buttons, so they are taken off the previous row first. If the
    // same row is styled again this is skipped, because setItemWidget replaces a row's existing
    // widget itself.
    if (fButtonsItem && fButtonsItem != aItem && fItemButtons)
        lbSettings->removeItemWidget(fButtonsItem);
    auto* buttons = new TRouteItemButtons(aItem, lbSettings->viewport());
    buttons->OnStartClick = [this](QWidget* aSender) { DoItemBtnStartClick(aSender); };
    buttons->OnMoreClick = [this] { DoItemBtnMoreClick(); };
    lbSettings->setItemWidget(aItem, buttons);
    fItemButtons = buttons;
    fButtonsItem = aItem;
}

void TFrameSettings_Routes::UnSelectItemStyle(QListWidgetItem* aItem) {
    TFrameSettings_Customlist::UnSelectItemStyle(aItem);
    if (!aItem)
        return;
    aItem->setData(cRouteStyleRole, QString::fromLatin1(cRouteItemUnselected));
    // The buttons go only if they belong to this row. When the new row has been styled before the
    // old one is unstyled, fButtonsItem already points to the new row and its buttons stay.
    if (aItem == fButtonsItem) {
        if (fItemButtons)
            lbSettings->removeItemWidget(aItem);
        fItemButtons = nullptr;
        fButtonsItem = nullptr;
    }
}

std::vector<TRoute*> TFrameSettings_Routes::GetSelectedRoutes() const {
    std::vector<TRoute*> routes;
    for (int i = 0; i < lbSettings->count(); ++i) {
        QListWidgetItem* item = lbSettings->item(i);
        if (item->data(Qt::CheckStateRole).isValid() && item->checkState() == Qt::Checked)
            if (TRoute* route = RouteOf(item))
                routes.push_back(route);
    }
    return routes;
}

void TFrameSettings_Routes::SelectRouteByID(const QUuid& aID, bool aRestorePreview) {
    // A null ID means that nothing was selected before, so the present selection is left as it is.
    if (aID.isNull() || !fRoutes)
        return;
    for (const auto& route : fRoutes->Routes()) {
        if (route->GUID() != aID)
            continue;
        // Keeps the selection change from starting a preview by itself; whether one is shown
        // depends on aRestorePreview alone.
        const TCodeSelection selecting(*this);
        if (QListWidgetItem* item = SelectItemByTagObject(route.get())) {
            lbSettings->scrollToItem(item);
            if (aRestorePreview)
                DoPreviewRoute(item);
        }
        return;
    }
}

void TFrameSettings_Routes::DoSortList(QAction* aItem) {
    TFrameSettings_Customlist::DoSortList(aItem);
    // Storing the order in the collection makes it last, because Display takes its order from
    // there and not from the list.
    if (fRoutes)
        fRoutes->SetSortOrder(SortOrder());
}

void TFrameSettings_Routes::popupSortPopup() {
    // The collection's stored order counts: with none stored the list is in collection order.
    const TSortOrder order = fRoutes ? fRoutes->SortOrder() : SortOrder();
    // setChecked does not emit triggered, so setting the marks here does not sort the list again.
    // With soNone no order is marked.
    itemSort_AZ->setChecked(order == TSortOrder::soAZ);
    itemSort_ZA->setChecked(order == TSortOrder::soZA);
    itemSort_OldestFirst->setChecked(order == TSortOrder::soOldestFirst);
    itemSort_NewestFirst->setChecked(order == TSortOrder::soNewestFirst);
    itemSort_LongestFirst->setChecked(order == TSortOrder::soLongestFirst);
    itemSort_ShortestFirst->setChecked(order == TSortOrder::soShortestFirst);
}

// Preview ----------------------------------------------------------------------------------

void TFrameSettings_Routes::DoPreviewRoute(QListWidgetItem* aItem) {
    // Selecting the row already previewed does nothing, so the host is not asked to draw the same
    // route twice.
    if (!aItem || aItem == fPrevPreviewedItem || !ItemInList(aItem))
        return;
    if (OnPreviewRoute)
        OnPreviewRoute(this, RouteOf(fPrevPreviewedItem), RouteOf(aItem));
    // Remembered after the call, because the handler is given the previous route as well as the
    // new one. ClearPreview later uses this row to say which route to take off.
    fPrevPreviewedItem = aItem;
}

void TFrameSettings_Routes::ClearPreview() {
    if (fPrevPreviewedItem && OnPreviewRoute)
        OnPreviewRoute(this, RouteOf(fPrevPreviewedItem), nullptr);
    // Resetting the row makes a second call harmless: the host is told once that the preview has
    // ended.
    fPrevPreviewedItem = nullptr;
}

// Sync ---------------------------------------------------------------------------------------

void TFrameSettings_Routes::SetSyncVisuals(TSyncState aState) {
    // A repeated state changes nothing. SyncAndDisplay, PrepareForSync and DoBeforeSync may each
    // announce the same sync, and the bar is not set back to 0 by the later ones.
    if (aState == TSyncState::ssNone || aState == fCurrSyncVisualsState)
        return;
    fCurrSyncVisualsState = aState;
    if (aState == TSyncState::ssBeforeSync) {
        pbSync->setValue(0);
        pbSync->show();
        PlaceSyncImage();
        imgSyncing->show();
        // The overlay shares its place with the list, so it is raised to be drawn on top.
        imgSyncing->raise();
        lbSettings->setEnabled(false);
    } else {
        pbSync->hide();
        imgSyncing->hide();
        lbSettings->setEnabled(true);
    }
}

void TFrameSettings_Routes::PlaceSyncImage() {
    // The width is capped at 360 and the height fixed at 160. For a list at (0, 40) of 500 by 400,
    // Qt's centre is (249, 239), so the overlay's top left corner becomes (69, 159).
    const QSize size(std::min(tiList->width(), 360), 160);
    const QRect list = lbSettings->geometry();
    imgSyncing->setGeometry(
        QRect(QPoint(list.center().x() - size.width() / 2, list.center().y() - size.height() / 2), size));
}

void TFrameSettings_Routes::resizeEvent(QResizeEvent* aEvent) {
    TFrameSettings_Customlist::resizeEvent(aEvent);
    // The overlay is in no layout and has to be moved by hand. A hidden one can wait, because
    // SetSyncVisuals places it before showing it.
    if (imgSyncing->isVisible())
        PlaceSyncImage();
}

void TFrameSettings_Routes::SyncAndDisplay() {
    // With an active route the present rows are shown and no sync is requested. Otherwise the
    // overlay stays up until CancelSync or DisplayAfterRouteSync sets the state to ssAfterSync.
    Defer("TFrameSettings_Routes.SyncAndDisplay", [this] {
        if (fRoutes && fRoutes->GetHasActiveRoutes()) {
            Display();
            return;
        }
        SetSyncVisuals(TSyncState::ssBeforeSync);
        // The request goes after the visuals have painted (their paint is queued before it);
        // no nested event loop.
        Defer("TFrameSettings_Routes.SyncAndDisplay", [this] {
            if (OnRequestSync)
                OnRequestSync(this, TSyncOptions{}, nullptr);
        });
    });
}

void TFrameSettings_Routes::PrepareForSync() {
    SetSyncVisuals(TSyncState::ssBeforeSync);
}

void TFrameSettings_Routes::CancelSync() {
    Display();
    UpdateTotals();
    SetSyncVisuals(TSyncState::ssAfterSync);
}

void TFrameSettings_Routes::SetSyncThread(TZevroAPI_SyncRoutes* aValue) {
    if (aValue == fSyncThread)
        return;
    // Unhooking works on fSyncThread, so it has to come before the pointer is replaced; the old
    // object would otherwise keep the page's handlers.
    UnHookHandlers();
    fSyncThread = aValue;
    HookHandlers();
}

void TFrameSettings_Routes::HookHandlers() {
    // Hooking twice would save the page's own wrappers as the earlier handlers. DoProgress would
    // then call its wrapper, which calls DoProgress again, without end.
    if (!fSyncThread || fHooked)
        return;
    fSyncHandler_OnProgress = fSyncThread->OnProgress();
    fSyncHandler_OnBeforeSync = fSyncThread->OnBeforeSync();
    fSyncHandler_OnBeforeSyncAction = fSyncThread->OnBeforeSyncAction();
    fSyncHandler_OnAfterSyncAction = fSyncThread->OnAfterSyncAction();
    // The sync object may outlive the page: its handlers find out first whether it is there.
    QPointer<TFrameSettings_Routes> page(this);
    // Each wrapper has its own copy of the earlier handler, because the page's members are gone
    // once the page is. With the page alive the call goes to its Do method, which forwards to the
    // saved member.
    fSyncThread->SetOnProgress(
        [page, saved = fSyncHandler_OnProgress](TObject* Sender, int aPosition, int aMax) {
            if (page)
                page->DoProgress(Sender, aPosition, aMax);
            else if (saved)
                saved(Sender, aPosition, aMax);
        });
    fSyncThread->SetOnBeforeSync([page, saved = fSyncHandler_OnBeforeSync](TObject* Sender) {
        if (page)
            page->DoBeforeSync(Sender);
        else if (saved)
            saved(Sender);
    });
    fSyncThread->SetOnBeforeSyncAction(
        [page, saved = fSyncHandler_OnBeforeSyncAction](TObject* Sender, TSyncAction* aAction) {
            if (page)
                page->DoBeforeSyncAction(Sender, aAction);
            else if (saved)
                saved(Sender, aAction);
        });
    fSyncThread->SetOnAfterSyncAction(
        [page, saved = fSyncHandler_OnAfterSyncAction](TObject* Sender, TSyncAction* aAction) {
            if (page)
                page->DoAfterSyncAction(Sender, aAction);
            else if (saved)
                saved(Sender, aAction);
        });
    fHooked = true;
}

void TFrameSettings_Routes::UnHookHandlers() {
    // The sync object is called below, so it must still exist at this point. Clearing fHooked
    // afterwards lets HookHandlers attach to a next object.
    if (!fSyncThread || !fHooked)
        return;
    fSyncThread->SetOnProgress(fSyncHandler_OnProgress);
    fSyncThread->SetOnBeforeSync(fSyncHandler_OnBeforeSync);
    fSyncThread->SetOnBeforeSyncAction(fSyncHandler_OnBeforeSyncAction);
    fSyncThread->SetOnAfterSyncAction(fSyncHandler_OnAfterSyncAction);
    fHooked = false;
}

void TFrameSettings_Routes::DoProgress(TObject* Sender, int aPosition, int aMax) {
    // The maximum goes first, because QProgressBar ignores a value outside its range: with the
    // default maximum of 100, position 150 of 200 would be lost. A maximum of 0 shows a busy
    // indicator.
    pbSync->setMaximum(aMax);
    pbSync->setValue(aPosition);
    if (fSyncHandler_OnProgress)
        fSyncHandler_OnProgress(Sender, aPosition, aMax);
}

void TFrameSettings_Routes::DoBeforeSync(TObject* Sender) {
    SetSyncVisuals(TSyncState::ssBeforeSync);
    if (fSyncHandler_OnBeforeSync)
        fSyncHandler_OnBeforeSync(Sender);
}

void TFrameSettings_Routes::DoBeforeSyncAction(TObject* Sender, TSyncAction* aAction) {
    // Single sync actions change nothing on the page; the call is passed on so that the earlier
    // handler keeps working while the page is hooked.
    if (fSyncHandler_OnBeforeSyncAction)
        fSyncHandler_OnBeforeSyncAction(Sender, aAction);
}

void TFrameSettings_Routes::DoAfterSyncAction(TObject* Sender, TSyncAction* aAction) {
    if (fSyncHandler_OnAfterSyncAction)
        fSyncHandler_OnAfterSyncAction(Sender, aAction);
}

void TFrameSettings_Routes::PrepareForRouteReload() {
    FAfterSyncRouteID = QUuid();
    // Read before ClearRouteItems, which resets the previewed row. The first test keeps two null
    // pointers, no preview and no selection, from counting as a match.
    FRestoreRoutePreview = fPrevPreviewedItem && fPrevPreviewedItem == SelectedItem();
    // The GUID is kept and not the pointer, since a reload may replace the route object while the
    // ID still identifies the route.
    if (TRoute* route = RouteOf(SelectedItem()))
        FAfterSyncRouteID = route->GUID();
    ClearRouteItems();
}

void TFrameSettings_Routes::DisplayAfterRouteSync(TZevroAPI_SyncRoutes* aThread) {
    // Only the end of the sync being followed releases the hooks. For another object, or null, the
    // list is still rebuilt but the current sync object stays attached.
    if (aThread && aThread == fSyncThread) {
        UnHookHandlers();
        fSyncThread = nullptr;
    }
    Display();
    UpdateTotals();
    SetSyncVisuals(TSyncState::ssAfterSync);
    // Comes after Display, which fills the list and may have selected the active route; a
    // remembered route that is still in the list takes over the selection.
    SelectRouteByID(FAfterSyncRouteID, FRestoreRoutePreview);
    // Cleared after use, so that a later call without PrepareForRouteReload does not bring back an
    // old selection or preview.
    FAfterSyncRouteID = QUuid();
    FRestoreRoutePreview = false;
}
