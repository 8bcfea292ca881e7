// The routes page's pop-ups and what their buttons do: delete, duplicate, export, import,
// the trash, and the batched deletion of the checked routes.

#include "uDlgImportRoutes.h"
#include "uFormat.h"
#include "uFrameSettings_routes.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uPalette.h"
#include "uRouteListItems.h"
#include "uRouteTrashWriter.h"
#include "uRouteUiSettings.h"

#include <QButtonGroup>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Builds the page's two pop-ups, refreshes them each time they open and carries out their
// commands. Several commands run through Defer and look up the selection again when they run, not
// when they were clicked. Checked routes are deleted by a timer: the click stores their IDs, each
// tick removes some of them, and a closing step redraws the list. While that list of IDs is not
// empty, a single deletion, a second batch and the trash dialog are refused. Both ways of deleting
// end in MoveRouteToTrash. The pop-ups share one export format, kept in the general settings.
QPushButton* PopupButton(QWidget* aParent, QVBoxLayout* aLayout, QStyle::StandardPixmap aIcon) {
    auto* button = new QPushButton(aParent);
    button->setProperty("styleLookup", QStringLiteral("pro_btnPopupAction"));
    button->setIcon(aParent->style()->standardIcon(aIcon));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 10px;"));
    aLayout->addWidget(button);
    return button;
}

// The export button with its three formats below it, in one exclusive group.
QPushButton* ExportBlock(QWidget* aParent, QVBoxLayout* aLayout, const QString& aGroupName,
                         QRadioButton*& aKMZ, QRadioButton*& aKML, QRadioButton*& aGPX) {
    QPushButton* button = PopupButton(aParent, aLayout, QStyle::SP_DialogSaveButton);
    auto* formats = new QWidget(aParent);
    auto* row = new QHBoxLayout(formats);
    row->setContentsMargins(28, 0, 0, 4);
    // Each block has its own group, so the choices of the two pop-ups do not uncheck each other.
    // The group is a child of the formats widget and goes with it.
    auto* group = new QButtonGroup(formats);
    group->setObjectName(aGroupName);
    // The references are bound to the page's own pointers, so looping over their addresses fills
    // those members.
    for (QRadioButton** radio : {&aKMZ, &aKML, &aGPX}) {
        *radio = new QRadioButton(formats);
        group->addButton(*radio);
        row->addWidget(*radio);
    }
    row->addStretch(1);
    aLayout->addWidget(formats);
    return button;
}

// Checks the button of aFormat; none for rfNone.
void CheckFormat(TRouteFormat aFormat, QRadioButton* aKMZ, QRadioButton* aKML, QRadioButton* aGPX) {
    // An exclusive group refuses to uncheck its checked button. With KML checked and rfNone asked
    // for, KML would stay on, so exclusivity is lifted while the three states are set.
    QButtonGroup* group = aKMZ->group();
    if (group)
        group->setExclusive(false);
    // Each change of state emits toggled at once. ShowExportFormat keeps the handlers quiet
    // meanwhile.
    aKMZ->setChecked(aFormat == TRouteFormat::rfKMZ);
    aKML->setChecked(aFormat == TRouteFormat::rfKML);
    aGPX->setChecked(aFormat == TRouteFormat::rfGPX);
    if (group)
        group->setExclusive(true);
}

// The image of the export button by format: KML 8, KMZ 3, GPX 7 of the page's image list.
void SetExportImage(QPushButton* aButton, TRouteFormat aFormat) {
    // For a format without an image, such as rfNone, the property is left alone and the button
    // keeps the image it had.
    int image = -1;
    if (aFormat == TRouteFormat::rfKML)
        image = 8;
    else if (aFormat == TRouteFormat::rfKMZ)
        image = 3;
    else if (aFormat == TRouteFormat::rfGPX)
        image = 7;
    if (image >= 0)
        aButton->setProperty("ImageIndex", image);
}

} // namespace

void TFrameSettings_Routes::CreateItemPopup() {
    PopupItem = new QFrame(this, Qt::Popup);
    auto* outer = new QVBoxLayout(PopupItem);
    outer->setContentsMargins(6, 6, 6, 6);
    auto* body = new QFrame(PopupItem);
    body->setObjectName(QStringLiteral("coItem"));
    body->setStyleSheet(
        QStringLiteral("#coItem { background: white; border: 1px solid %1; border-radius: 6px; }")
            .arg(CssColor(TPalette::Border)));
    outer->addWidget(body);
    auto* items = new QVBoxLayout(body);
    btnDeleteRoute = PopupButton(body, items, QStyle::SP_TrashIcon);
    btnSaveRouteOnLine = PopupButton(body, items, QStyle::SP_ArrowUp);
    btnSaveRouteOnLine->hide();
    btnEditRoute = PopupButton(body, items, QStyle::SP_FileDialogDetailedView);
    btnExportRoute =
        ExportBlock(body, items, QStringLiteral("ExportFormatRoute"), rbKMZrte, rbKMLrte, rbGPXrte);
    btnDuplicateRoute = PopupButton(body, items, QStyle::SP_FileDialogNewFolder);
    // Lets eventFilter see the Show event, through which the captions and states are brought up to
    // date.
    PopupItem->installEventFilter(this);

    connect(btnDeleteRoute, &QPushButton::clicked, this, [this] { btnDeleteRouteClick(); });
    connect(btnSaveRouteOnLine, &QPushButton::clicked, this, [this] { btnSaveRouteOnLineClick(); });
    connect(btnEditRoute, &QPushButton::clicked, this, [this] { btnEditRouteClick(); });
    connect(btnExportRoute, &QPushButton::clicked, this, [this] { btnExportRouteClick(); });
    connect(btnDuplicateRoute, &QPushButton::clicked, this, [this] { btnDuplicateRouteClick(); });
    // Choosing another format toggles two buttons, the old one off and the new one on. Only the
    // one going on is handled, so the choice is stored once. The flag skips changes that merely
    // show the stored format.
    auto onFormat = [this](QRadioButton* aRadio, TRouteFormat aFormat) {
        connect(aRadio, &QRadioButton::toggled, this, [this, aFormat](bool aChecked) {
            if (!aChecked || fUpdatingExportOptions)
                return;
            SetExportFormat(aFormat);
            UpdateBtnExportRoute();
        });
    };
    onFormat(rbKMZrte, TRouteFormat::rfKMZ);
    onFormat(rbKMLrte, TRouteFormat::rfKML);
    onFormat(rbGPXrte, TRouteFormat::rfGPX);
}

void TFrameSettings_Routes::CreateListPopup() {
    // The container and its layout come from the base class, so they must exist before this runs.
    // The layout has to be a QVBoxLayout, because the helpers append the page's buttons to it.
    auto* body = qobject_cast<QVBoxLayout*>(coList->layout());
    btnSelectionDelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    btnSelectionDelete->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 10px;"));
    btnSelectionSaveOnLine = PopupButton(coList, body, QStyle::SP_ArrowUp);
    btnSelectionSaveOnLine->hide();
    btnImport = PopupButton(coList, body, QStyle::SP_DialogOpenButton);
    btnSelectionExport = ExportBlock(coList, body, QStringLiteral("ExportFormatRoutes"), rbKMZ, rbKML, rbGPX);
    btnShowTrash = PopupButton(coList, body, QStyle::SP_TrashIcon);
    PopupList->installEventFilter(this);

    // The batch deletion is the page's own.
    QObject::disconnect(btnSelectionDelete, &QPushButton::clicked, this, nullptr);
    // Comes after the disconnect, which removes every connection from this signal to the page and
    // would take this one along too.
    connect(btnSelectionDelete, &QPushButton::clicked, this, [this] { btnDeleteCheckedRoutesClick(); });
    connect(btnSelectionSaveOnLine, &QPushButton::clicked, this, [this] { btnSelectionSaveOnLineClick(); });
    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(btnSelectionExport, &QPushButton::clicked, this, [this] { btnSelectionExportClick(); });
    connect(btnShowTrash, &QPushButton::clicked, this, [this] { btnShowTrashClick(); });
    // Stores into the same setting as the item pop-up's radios but refreshes this pop-up's caption
    // only. The other one reads the setting when it next opens.
    auto onFormat = [this](QRadioButton* aRadio, TRouteFormat aFormat) {
        connect(aRadio, &QRadioButton::toggled, this, [this, aFormat](bool aChecked) {
            if (!aChecked || fUpdatingExportOptions)
                return;
            SetExportFormat(aFormat);
            UpdateBtnExportRoutes();
        });
    };
    onFormat(rbKMZ, TRouteFormat::rfKMZ);
    onFormat(rbKML, TRouteFormat::rfKML);
    onFormat(rbGPX, TRouteFormat::rfGPX);
}

bool TFrameSettings_Routes::eventFilter(QObject* aWatched, QEvent* aEvent) {
    // The pop-ups are prepared as they open.
    if (aEvent->type() == QEvent::Show) {
        if (aWatched == PopupList)
            RunLogged("TFrameSettings_Routes.PopupListPopup", [this] { PopupListPopup(); });
        else if (aWatched == PopupItem)
            RunLogged("TFrameSettings_Routes.PopupItemPopup", [this] { PopupItemPopup(); });
    }
    // The Show event is passed on, not consumed, so the base still gets every event it filters. Qt
    // sends Show just before the widget appears, so the preparation is done by the time the user
    // sees the pop-up.
    return TFrameSettings_Customlist::eventFilter(aWatched, aEvent);
}

void TFrameSettings_Routes::SetExportFormat(TRouteFormat aFormat) {
    // Without general settings the choice is not stored; the radio buttons still hold it until the
    // pop-up opens again.
    if (TGeneralSettings* general = RouteGeneralSettings())
        general->SetExportFormat(aFormat);
}

void TFrameSettings_Routes::ShowExportFormat(QRadioButton* aKMZ, QRadioButton* aKML, QRadioButton* aGPX) {
    const TGeneralSettings* general = RouteGeneralSettings();
    // While the flag is up, the toggled handlers return early. Otherwise showing the stored format
    // would write it back and refresh the caption halfway. Without settings no format is checked.
    fUpdatingExportOptions = true;
    CheckFormat(general ? general->ExportFormat() : TRouteFormat::rfNone, aKMZ, aKML, aGPX);
    fUpdatingExportOptions = false;
}

// The item pop-up ------------------------------------------------------------------------------

void TFrameSettings_Routes::ItemPopup_Show() {
    QListWidgetItem* item = SelectedItem();
    if (!item || !ItemInList(item))
        return;
    // The pop-up's width is used below to place it, so the size is settled first. With a row
    // ending at x 300 and a pop-up 240 wide, its left edge lands at 300 - 80 = 220, overlapping
    // the end of the row.
    PopupItem->adjustSize();
    const QRect rect = lbSettings->visualItemRect(item);
    // Right of the row, at its height, kept on the screen.
    QPoint at =
        lbSettings->viewport()->mapToGlobal(QPoint(rect.right() - PopupItem->width() / 3, rect.top()));
    PopupItem->move(at);
    PopupItem->show();
}

void TFrameSettings_Routes::ItemPopup_Hide() {
    if (PopupItem)
        PopupItem->hide();
}

void TFrameSettings_Routes::PopupItemPopup() {
    EnableWhenSyncServiceAnswers(btnSaveRouteOnLine, fSaveRouteOnLineQuestion, true);
    TRoute* route = RouteOf(SelectedItem());
    // An active route cannot be deleted, and the tooltip says why. MoveRouteToTrash tests this
    // again, since the route may be opened after the pop-up was prepared.
    const bool active = IsActive(route);
    btnDeleteRoute->setEnabled(route && !active);
    btnDeleteRoute->setToolTip(active ? RouteText("Sluit eerst het tabblad om deze route te verwijderen")
                                      : QString());
    // The radios are set first because the caption is read from them. Their handlers are muted
    // during that step, so the caption has to be refreshed explicitly.
    ShowExportFormat(rbKMZrte, rbKMLrte, rbGPXrte);
    UpdateBtnExportRoute();
}

void TFrameSettings_Routes::UpdateBtnExportRoute() {
    const TRouteFormat format = CheckedExportFormat(rbKMZrte, rbKMLrte, rbGPXrte);
    btnExportRoute->setText(Format(RouteText("Exporteer de route naar %s"), {ToString(format)}));
    SetExportImage(btnExportRoute, format);
}

void TFrameSettings_Routes::UpdateBtnExportRoutes() {
    const TRouteFormat format = CheckedExportFormat(rbKMZ, rbKML, rbGPX);
    // The caption follows the number of checked rows: none gives a general text without a format,
    // one the singular, and three checked rows a text with the number 3 and the format.
    const int n = CheckedItemsCount();
    if (n == 0)
        btnSelectionExport->setText(RouteText("Exporteer de routes"));
    else if (n == 1)
        btnSelectionExport->setText(Format(RouteText("Exporteer de route naar %s"), {ToString(format)}));
    else
        btnSelectionExport->setText(
            Format(RouteText("Exporteer de %d routes naar %s"), {n, ToString(format)}));
    SetExportImage(btnSelectionExport, format);
}

void TFrameSettings_Routes::btnNewRouteClick() {
    if (OnAddRoute)
        OnAddRoute(this);
}

void TFrameSettings_Routes::DoItemBtnMoreClick() {
    ItemPopup_Show();
}

void TFrameSettings_Routes::DoItemBtnStartClick(QWidget* aSender) {
    // From the button up to the row that carries it.
    QListWidgetItem* item = nullptr;
    // Climbs the parent chain from the clicked widget until it meets the row's button panel.
    // Without one the loop ends at the top-level widget, and nothing is started.
    for (QWidget* w = aSender; w && !item; w = w->parentWidget())
        if (auto* buttons = dynamic_cast<TRouteItemButtons*>(w))
            item = buttons->Item();
    TRoute* route = item && ItemInList(item) ? RouteOf(item) : nullptr;
    if (!route || !OnUseRoute)
        return;
    ClearPreview();
    OnUseRoute(this, route);
}

void TFrameSettings_Routes::DoShowRoute(QListWidgetItem* aItem) {
    Log(QStringLiteral("TFrameSettings_Routes.DoShowRoute - start"), TLogLevel::llInfo);
    // The preview is cleared even when there is no row to show or no handler is bound.
    ClearPreview();
    if (aItem && ItemInList(aItem) && OnShowRoute)
        OnShowRoute(this, RouteOf(aItem));
}

void TFrameSettings_Routes::btnEditRouteClick() {
    ItemPopup_Hide();
    DoShowRoute(SelectedItem());
}

void TFrameSettings_Routes::btnDeleteRouteClick() {
    Defer("TFrameSettings_Routes.btnDeleteRouteClick", [this] {
        ItemPopup_Hide();
        // The selection is read when the deferred step runs, as it may have changed since the
        // click. A batch started in between makes the step do nothing.
        TRoute* route = RouteOf(SelectedItem());
        if (!route || !FDeleteRouteIDs.empty())
            return;
        // The rows refer to their routes, so they are cleared before a route leaves the
        // collection. Display then rebuilds them, also when MoveRouteToTrash refused the route.
        ClearRouteItems();
        MoveRouteToTrash(route);
        Display();
        UpdateControls();
        UpdateTotals();
    });
}

void TFrameSettings_Routes::btnDuplicateRouteClick() {
    Defer("TFrameSettings_Routes.btnDuplicateRouteClick", [this] {
        ItemPopup_Hide();
        TRoute* route = RouteOf(SelectedItem());
        if (!route || !fRoutes)
            return;
        TRoute* copy = fRoutes->DuplicateRoute(route, Format(RouteText("%s - kopie"), {route->Title()}));
        if (!copy)
            return;
        // The copy needs a row before it can be selected, so the list is rebuilt first. A route
        // titled "Tour" gets a copy titled "Tour - kopie".
        Display();
        UpdateTotals();
        BeginListUpdate();
        {
            // Marks the selection as made by the page, so it starts no preview. The inner block
            // ends the mark before the list update is closed.
            const TCodeSelection selecting(*this);
            if (QListWidgetItem* item = SelectItemByTagObject(copy))
                lbSettings->scrollToItem(item);
        }
        EndListUpdate();
    });
}

void TFrameSettings_Routes::btnExportRouteClick() {
    ItemPopup_Hide();
    TRoute* route = RouteOf(SelectedItem());
    const TRouteFormat format = CheckedExportFormat(rbKMZrte, rbKMLrte, rbGPXrte);
    if (!route || !fRoutes || format == TRouteFormat::rfNone)
        return;
    fRoutes->ExportRoutes({route}, format, ExportConvention(format));
}

void TFrameSettings_Routes::btnSelectionExportClick() {
    Defer("TFrameSettings_Routes.btnSelectionExportClick", [this] {
        ListPopup_Hide();
        const TRouteFormat format = CheckedExportFormat(rbKMZ, rbKML, rbGPX);
        // Stored before the checks below, so the format is remembered even when no route is
        // checked and nothing is exported.
        SetExportFormat(format);
        const std::vector<TRoute*> routes = GetSelectedRoutes();
        if (!fRoutes || format == TRouteFormat::rfNone || routes.empty())
            return;
        fRoutes->ExportRoutes(routes, format, ExportConvention(format));
    });
}

void TFrameSettings_Routes::btnSaveRouteOnLineClick() {
    ItemPopup_Hide();
}

void TFrameSettings_Routes::btnSelectionSaveOnLineClick() {
    ListPopup_Hide();
}

// The list pop-up ------------------------------------------------------------------------------

void TFrameSettings_Routes::PopupListPopup() {
    const int n = CheckedItemsCount();
    if (n == 0)
        lblPopupTitle->setText(RouteText("Selecteer items in de lijst voor deze verwerkingen"));
    else if (n == 1)
        lblPopupTitle->setText(RouteText("Pas deze acties toe op de geselecteerde route"));
    else
        lblPopupTitle->setText(
            Format(RouteText("Pas deze acties toe op de %d routes die je hebt geselecteerd"), {n}));

    bool activeChecked = false;
    // One active route among the checked ones blocks the whole deletion: with five checked and one
    // of them active, the button stays off until that one is unchecked.
    for (TRoute* route : GetSelectedRoutes())
        if (IsActive(route)) {
            activeChecked = true;
            break;
        }
    btnSelectionDelete->setEnabled(n > 0 && !activeChecked);
    btnSelectionDelete->setToolTip(
        activeChecked ? RouteText("Ontvink de actieve route om de selectie te kunnen verwijderen")
                      : QString());
    if (n == 0)
        btnSelectionDelete->setText(RouteText("Verwijder de routes"));
    else if (n == 1)
        btnSelectionDelete->setText(RouteText("Verwijder de route"));
    else
        btnSelectionDelete->setText(Format(RouteText("Verwijder de %d routes"), {n}));

    for (QWidget* control : std::initializer_list<QWidget*>{btnSelectionExport, rbKMZ, rbKML, rbGPX})
        control->setEnabled(n > 0);
    ShowExportFormat(rbKMZ, rbKML, rbGPX);
    UpdateBtnExportRoutes();

    EnableWhenSyncServiceAnswers(btnSelectionSaveOnLine, fSelectionSaveOnLineQuestion, n > 0);
    if (n == 0)
        btnSelectionSaveOnLine->setText(RouteText("Bewaar de routes online"));
    else if (n == 1)
        btnSelectionSaveOnLine->setText(RouteText("Bewaar de route online"));
    else
        btnSelectionSaveOnLine->setText(Format(RouteText("Bewaar de %d routes online"), {n}));
}

// Import ---------------------------------------------------------------------------------------

void TFrameSettings_Routes::btnImportClick() {
    Defer("TFrameSettings_Routes.btnImportClick", [this] {
        ListPopup_Hide();
        // The files are chosen some time later, and the page may be gone by then. The weak pointer
        // turns the answer into a no-op in that case.
        QPointer<TFrameSettings_Routes> page(this);
        auto chosen = [page](const QStringList& aFiles) {
            if (page && !aFiles.isEmpty())
                RunLogged("TFrameSettings_Routes.btnImportClick", [&] { page->ImportFiles(aFiles); });
        };
        if (OnChooseImportFiles) {
            OnChooseImportFiles(this, chosen);
            return;
        }
        auto* dialog = new QFileDialog(this, RouteText("Importeer een collectie"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        dialog->setDefaultSuffix(QStringLiteral("kml"));
        dialog->setNameFilters({RouteText("KMZ bestanden (*.kmz)"), RouteText("KML bestanden (*.kml)"),
                                RouteText("GPX bestanden (*.gpx)"), RouteText("Alle bestanden (*.*)")});
        connect(dialog, &QFileDialog::filesSelected, this, chosen);
        // Returns at once instead of waiting for the user. The choice arrives through
        // filesSelected, which is not emitted on cancel, and the dialog deletes itself when it
        // closes.
        dialog->open();
    });
}

void TFrameSettings_Routes::ImportFiles(const QStringList& aFiles) {
    if (!fRoutes || aFiles.isEmpty())
        return;
    QPointer<TFrameSettings_Routes> page(this);
    // The list is rebuilt before the selection, because the imported route has no row until then.
    // A null ID means that no route was saved: the page is refreshed, but nothing is selected and
    // OnRoutesImported is not called.
    auto done = [page](const QUuid& aLastRouteID) {
        if (!page)
            return;
        RunLogged("TFrameSettings_Routes.ImportFiles", [&] {
            page->UpdateTotals();
            page->Display();
            if (aLastRouteID.isNull())
                return;
            page->SelectRouteByID(aLastRouteID, false);
            if (page->OnRoutesImported)
                page->OnRoutesImported(page.data());
        });
    };
    if (OnImportRoutes)
        OnImportRoutes(this, fRoutes, aFiles, done);
    else
        TDlgImportRoutes::Import(window(), fRoutes, aFiles, done);
}

// The trash ------------------------------------------------------------------------------------

void TFrameSettings_Routes::btnShowTrashClick() {
    FOpenTrashTimer->start();
}

bool TFrameSettings_Routes::DeletingRoutes() const {
    // The second test covers what the ID list cannot show: a single deletion fills no batch, yet
    // its file may still be on its way to the trash.
    return !FDeleteRouteIDs.empty() || (fRoutes && fRoutes->TrashBusy());
}

void TFrameSettings_Routes::OpenRouteTrash() {
    // Stopping the timer makes each start count for one attempt. During a batch the request is
    // dropped, while a busy trash writer starts the timer again, so the dialog opens by itself
    // once the files have arrived.
    FOpenTrashTimer->stop();
    if (!FDeleteRouteIDs.empty())
        return;
    // Files still on their way to the trash: it opens once they are there.
    if (fRoutes && fRoutes->TrashBusy()) {
        FOpenTrashTimer->start();
        return;
    }
    ListPopup_Hide();
    if (!OnShowTrash) {
        Log(QStringLiteral("TFrameSettings_Routes.OpenRouteTrash: no trash dialog"), TLogLevel::llWarning);
        return;
    }
    // The dialog's callbacks may come after the page has gone, so they hold a weak pointer.
    // Restored routes are added one by one, and the list is redrawn once, when the dialog closes.
    QPointer<TFrameSettings_Routes> page(this);
    OnShowTrash(
        this,
        [page](const QString& aTrashedFilename) {
            if (page)
                page->DoAfterItemRestore(aTrashedFilename);
        },
        OnRequestSync,
        [page](bool aRestored) {
            if (!page || !aRestored)
                return;
            RunLogged("TFrameSettings_Routes.OpenRouteTrash", [&] {
                page->Display();
                page->UpdateTotals();
            });
        });
}

void TFrameSettings_Routes::DoAfterItemRestore(const QString& aTrashedFilename) {
    // Other kinds of trashed files are skipped. The case of the extension does not matter:
    // "Tour.RTE~" is accepted as well.
    if (fRoutes && aTrashedFilename.endsWith(QLatin1String(".rte~"), Qt::CaseInsensitive))
        fRoutes->AddRestoredRoute(aTrashedFilename);
}

// Batched deletion -----------------------------------------------------------------------------

void TFrameSettings_Routes::btnDeleteCheckedRoutesClick() {
    if (!FDeleteRouteIDs.empty() || fCurrSyncVisualsState == TSyncState::ssBeforeSync)
        return;
    // Deletion and sync keep out of each other's way: a running sync refuses the batch here, and
    // DeletingRoutes reports the batch to the sync's side.
    if (OnIsRouteSyncRunning && OnIsRouteSyncRunning())
        return;
    const std::vector<TRoute*> routes = GetSelectedRoutes();
    if (routes.empty())
        return;
    FDeleteRouteIDs.clear();
    FDeleteRouteIDs.reserve(routes.size());
    // IDs are kept instead of pointers because the batch spans many ticks. A route that leaves the
    // collection in the meantime is simply not found, where a pointer could dangle.
    for (TRoute* route : routes)
        FDeleteRouteIDs.push_back(route->GUID());
    FDeleteIndex = -1;
    FDeleteTimer->start();
}

void TFrameSettings_Routes::DeleteRoutesTick() {
    FDeleteTimer->stop();
    try {
        // The first tick, marked by index -1, only prepares. Going back to the event loop before
        // deleting lets the pop-up close and the progress bar appear.
        if (FDeleteIndex < 0) {
            ListPopup_Hide();
            ClearRouteItems();
            TabControl->setEnabled(false);
            pbSync->setMaximum(static_cast<int>(FDeleteRouteIDs.size()));
            pbSync->setValue(0);
            pbSync->show();
            FDeleteIndex = 0;
            FDeleteTimer->start();
            return;
        }
        const int count = static_cast<int>(FDeleteRouteIDs.size());
        QElapsedTimer slice;
        slice.start();
        // At least one route a tick; no next one that would likely end past the slice.
        qint64 longest = 0;
        // The slowest route so far predicts the next one. At 4 ms a route, the loop goes on after
        // 8 ms (8 + 4 is below 15) and stops after 12 ms (12 + 4 is not), so three go in one tick.
        // A first route of 20 ms ends its tick alone.
        while (FDeleteIndex < count) {
            const qint64 before = slice.nsecsElapsed();
            DeleteNextRoute();
            const qint64 now = slice.nsecsElapsed();
            longest = std::max(longest, now - before);
            if (now + longest >= qint64(cDeleteSliceMs) * 1000000)
                break;
        }
        // Once every ID is handled but files are still moving, later ticks skip the loop and come
        // back only to ask the writer again.
        pbSync->setValue(FDeleteIndex);
        // The batch ends once the last file is in the trash.
        if (FDeleteIndex >= count && !(fRoutes && fRoutes->TrashBusy()))
            FinishDeletingRoutes();
        else
            FDeleteTimer->start();
    } catch (...) {
        // What is left of the batch is dropped; the page shows what is there.
        LogCurrentException("TFrameSettings_Routes.DeleteRoutesTick");
        // Clearing the batch is needed after a failure too: otherwise DeletingRoutes would stay
        // true and the page disabled. The call is guarded because it runs inside the handler of a
        // timer event.
        RunLogged("TFrameSettings_Routes.FinishDeletingRoutes", [this] { FinishDeletingRoutes(); });
    }
}

void TFrameSettings_Routes::DeleteNextRoute() {
    const QUuid id = FDeleteRouteIDs.at(static_cast<size_t>(FDeleteIndex));
    // Advanced before the removal, so an ID that is not found, belongs to an active route or fails
    // is not tried again, and the batch keeps moving.
    ++FDeleteIndex;
    if (!fRoutes)
        return;
    for (const auto& route : fRoutes->Routes())
        if (route->GUID() == id) {
            // Removing the route changes the collection this loop walks through, so the method
            // returns straight after it.
            MoveRouteToTrash(route.get());
            return;
        }
}

void TFrameSettings_Routes::FinishBatchAtOnce() {
    // A batch that has not had its first tick still has index -1 and starts at 0. With 3 of 10
    // handled, the IDs at 3 to 9 are left. Without a batch there is nothing to do.
    const int first = std::max(FDeleteIndex, 0);
    FDeleteIndex = static_cast<int>(FDeleteRouteIDs.size());
    if (!fRoutes)
        return;
    // The set allows one walk through the collection instead of a search for each ID.
    QSet<QUuid> left;
    for (size_t i = static_cast<size_t>(first); i < FDeleteRouteIDs.size(); ++i)
        left.insert(FDeleteRouteIDs[i]);
    // The routes are collected first and removed afterwards, because MoveRouteToTrash takes them
    // out of the collection being walked.
    std::vector<TRoute*> going;
    for (const auto& route : fRoutes->Routes())
        if (left.contains(route->GUID()))
            going.push_back(route.get());
    for (TRoute* route : going)
        MoveRouteToTrash(route);
}

void TFrameSettings_Routes::MoveRouteToTrash(TRoute* aRoute) {
    if (!aRoute || !fRoutes || IsActive(aRoute))
        return;
    // Copied while the route is certain to exist, as the log line below runs after Remove.
    const QString title = aRoute->Title();
    const QString file = aRoute->Filename();
    // The file moves to the trash on the writer's thread: the route leaves the collection
    // without its file being removed here.
    fRoutes->TrashWriter().TrashRoute(aRoute);
    // The writer was given the route before this point, while it was still in the collection. A
    // result of -1, meaning the route was not there, is only logged.
    if (fRoutes->Routes().Remove(aRoute) == -1)
        Log(Format(QStringLiteral("Unable to delete Route %s (%s)"), {title, file}), TLogLevel::llInfo);
}

void TFrameSettings_Routes::FinishDeletingRoutes() {
    // The batch state is reset first, so by the time the list and totals are rebuilt the page no
    // longer counts as running a batch.
    FDeleteRouteIDs.clear();
    FDeleteIndex = -1;
    // The progress bar is the sync's too: it stays while a sync shows.
    if (fCurrSyncVisualsState != TSyncState::ssBeforeSync)
        pbSync->hide();
    // Undoes the disabling done by the first tick. It is also reached after a failed tick, so the
    // list does not stay locked.
    TabControl->setEnabled(true);
    Display();
    UpdateControls();
    UpdateTotals();
}
