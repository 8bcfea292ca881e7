#pragma once

// The side bar's "Routes" page: the user's stored routes, one row per route of the
// collection, sorted six ways. From here the user starts a new route, opens one for editing,
// starts navigating one, duplicates, exports and imports routes, moves them to the trash one
// at a time or checked in a batch, opens the route trash, and watches a route sync run.
//
// The batch deletion runs on the main thread in slices of at most 15 ms, one every 10 ms,
// with a progress bar; a page closed in the middle hands the rest of the batch over at once.
// The files move on the collection's trash writer, which outlives the page. An active route
// (open on the chart) is never deleted. The sync itself belongs to the main window: the page
// shows its visuals, chains its handlers into the sync object it is given, and tells through
// DeletingRoutes whether a sync may start. The trash dialog is the main window's too; the
// page opens it through OnShowTrash.
//
// Main thread only. Work started from the pop-ups runs later on the main thread's queue and
// finds out first whether the page still exists.

#include "uFrameSettings_customlist.h"
#include "uRoute.h"
#include "uRoutes.h"
#include "uServiceQuestion.h"
#include "uZevroAPI_Routes.h"

#include <QPointer>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class TRouteItemButtons;

enum class TSyncState { ssNone, ssBeforeSync, ssAfterSync };

using TGetRouteFunc = std::function<TRoute*()>;
using TIsRouteSyncRunningFunc = std::function<bool()>;
using TAskServiceFunc =
    std::function<void(QObject* aContext, std::function<void(bool aAvailable)> aOnAnswer)>;
// A restored trash item: the trashed file's name as the trash had it.
using TRouteTrashItemRestored = std::function<void(const QString& aTrashedFilename)>;
// Opens the route trash. The dialog calls aItemRestored for each route it restored,
// aRequestSync when it wants a sync, and aDone once when it closes, with whether anything was
// restored.
using TShowRouteTrashEvent =
    std::function<void(TObject* Sender, TRouteTrashItemRestored aItemRestored, TSyncRequestEvent aRequestSync,
                       std::function<void(bool aRestored)> aDone)>;
// Opens the import dialog for the chosen files; aDone gets the id of the last route saved
// (empty when none). By default the route import dialog.
using TImportRoutesFunc = std::function<void(TObject* Sender, TRoutes* aRoutes, const QStringList& aFiles,
                                             std::function<void(const QUuid& aLastRouteID)> aDone)>;
// Asks for the files to import and hands them to aChosen, which is not called when the user
// cancels. By default the file dialog.
using TChooseImportFilesFunc =
    std::function<void(QWidget* aParent, std::function<void(const QStringList& aFiles)> aChosen)>;

class TFrameSettings_Routes : public TFrameSettings_Customlist {
public:
    static constexpr int cDeleteSliceMs = 15;
    static constexpr int cTimerIntervalMs = 10;

    explicit TFrameSettings_Routes(QWidget* aOwner = nullptr);
    ~TFrameSettings_Routes() override;

    // The settings factory's entry: the page on aOwner (also its parent) for aRoutes; it shows
    // nothing until Display (or SyncAndDisplay) is called.
    static TFrameSettings_Routes* Edit(QWidget* aOwner, TRoutes* aRoutes);
    static void Register();

    TRoutes* Routes() const { return fRoutes; }
    // Stores the collection and takes over its sort order; does not display.
    void SetRoutes(TRoutes* aValue);
    TZevroAPI_SyncRoutes* SyncThread() const { return fSyncThread; }
    void SetSyncThread(TZevroAPI_SyncRoutes* aValue);
    // A batch runs, or route files are still being moved to the trash.
    bool DeletingRoutes() const;
    TSyncState SyncVisualsState() const { return fCurrSyncVisualsState; }

    void Display() override;
    void lbSettingsChange(TObject* Sender) override;
    int SortCompare(const QListWidgetItem* aItem1, const QListWidgetItem* aItem2) const override;
    void UpdateTotals() override;
    void SelectItemStyle(QListWidgetItem* aItem) override;
    void UnSelectItemStyle(QListWidgetItem* aItem) override;
    void UpdateLanguage() override;

    // The sync protocol of the main window.
    void SyncAndDisplay();
    void PrepareForSync();
    void CancelSync();
    void PrepareForRouteReload();
    void DisplayAfterRouteSync(TZevroAPI_SyncRoutes* aThread);

    static TRoute* RouteOf(const QListWidgetItem* aItem);
    QListWidgetItem* ItemOfRoute(const TRoute* aRoute) const { return ItemByTagobject(aRoute); }
    // The checked routes in list order.
    std::vector<TRoute*> GetSelectedRoutes() const;
    // Selects the route with aID and scrolls to it; previews it when aRestorePreview.
    void SelectRouteByID(const QUuid& aID, bool aRestorePreview);
    // The import of the chosen files and what follows it on the page.
    void ImportFiles(const QStringList& aFiles);
    QListWidgetItem* PreviewedItem() const { return fPrevPreviewedItem; }
    // The route the selected row's buttons belong to (none when no row is selected).
    TRouteItemButtons* ItemButtons() const { return fItemButtons; }

    // Handlers bound to the controls.
    void btnNewRouteClick();
    void DoItemBtnMoreClick();
    void DoItemBtnStartClick(QWidget* aSender);
    void DoShowRoute(QListWidgetItem* aItem);
    void btnEditRouteClick();
    void btnDeleteRouteClick();
    void btnDuplicateRouteClick();
    void btnExportRouteClick();
    void btnSelectionExportClick();
    void btnImportClick();
    void btnShowTrashClick();
    void btnDeleteCheckedRoutesClick();
    void btnSaveRouteOnLineClick();
    void btnSelectionSaveOnLineClick();
    void DoSortList(QAction* aItem);
    void popupSortPopup();
    void PopupItemPopup();
    void PopupListPopup();
    void ItemPopup_Show();
    void ItemPopup_Hide();
    void UpdateBtnExportRoute();
    void UpdateBtnExportRoutes();
    void DoPreviewRoute(QListWidgetItem* aItem);
    void ClearPreview();

    // Events bound by the main window; an event not bound is skipped.
    TNotifyEvent OnAddRoute;
    TRouteEvent OnShowRoute;
    TRouteEvent OnUseRoute;
    TRoutePreviewEvent OnPreviewRoute;
    TRoutesEvent OnUpdateTotals;
    TGetRouteFunc OnGetActiveRoute;
    TSyncRequestEvent OnRequestSync;
    TIsRouteSyncRunningFunc OnIsRouteSyncRunning;
    TNotifyEvent OnRoutesImported;
    TShowRouteTrashEvent OnShowTrash;
    // Asks whether the route sync service is reachable (the connectivity checker by default):
    // the answer goes to aOnAnswer on the main thread, and is dropped when aContext has gone.
    TAskServiceFunc OnRouteSyncServiceAvailable;
    TImportRoutesFunc OnImportRoutes;
    TChooseImportFilesFunc OnChooseImportFiles;

    // Controls added to the base's.
    QPushButton* btnNewRoute = nullptr;
    QWidget* imgSyncing = nullptr;
    QLabel* lblSyncing = nullptr;
    QProgressBar* pbSync = nullptr;
    QPushButton* btnNewRoute2 = nullptr;
    QPushButton* btnImport2 = nullptr;
    QPushButton* btnShowTrash2 = nullptr;
    QPushButton* btnSelectionSaveOnLine = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnSelectionExport = nullptr;
    QRadioButton* rbKMZ = nullptr;
    QRadioButton* rbKML = nullptr;
    QRadioButton* rbGPX = nullptr;
    QPushButton* btnShowTrash = nullptr;
    QFrame* PopupItem = nullptr;
    QPushButton* btnDeleteRoute = nullptr;
    QPushButton* btnSaveRouteOnLine = nullptr;
    QPushButton* btnEditRoute = nullptr;
    QPushButton* btnExportRoute = nullptr;
    QRadioButton* rbKMZrte = nullptr;
    QRadioButton* rbKMLrte = nullptr;
    QRadioButton* rbGPXrte = nullptr;
    QPushButton* btnDuplicateRoute = nullptr;
    QAction* itemSort_OldestFirst = nullptr;
    QAction* itemSort_NewestFirst = nullptr;
    QAction* itemSort_ShortestFirst = nullptr;
    QAction* itemSort_LongestFirst = nullptr;
    QTimer* FDeleteTimer = nullptr;
    QTimer* FOpenTrashTimer = nullptr;

    // The timers' handlers.
    void DeleteRoutesTick();
    void OpenRouteTrash();

protected:
    void TranslateDesignTexts() override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    void CreateControls();
    void CreateItemPopup();
    void CreateListPopup();
    void ClearRouteItems();
    void MoveRouteToTrash(TRoute* aRoute);
    void DeleteNextRoute();
    // What is left of the batch, handed to the trash writer in one pass (the page is going).
    void FinishBatchAtOnce();
    void FinishDeletingRoutes();
    void DoAfterItemRestore(const QString& aTrashedFilename);
    void SetSyncVisuals(TSyncState aState);
    void HookHandlers();
    void UnHookHandlers();
    void DoProgress(TObject* Sender, int aPosition, int aMax);
    void DoBeforeSync(TObject* Sender);
    void DoBeforeSyncAction(TObject* Sender, TSyncAction* aAction);
    void DoAfterSyncAction(TObject* Sender, TSyncAction* aAction);
    void SetExportFormat(TRouteFormat aFormat);
    void ShowExportFormat(QRadioButton* aKMZ, QRadioButton* aKML, QRadioButton* aGPX);
    // aButton is off until the route sync service answers that it can be reached (asked only
    // when aWanted); aQuestion is the button's, so only the last answer counts.
    void EnableWhenSyncServiceAnswers(QPushButton* aButton, TServiceQuestion& aQuestion, bool aWanted);
    bool IsActive(const TRoute* aRoute) const;
    void PlaceSyncImage();
    // Runs aStep later on the main thread while the page still exists.
    void Defer(const char* aWhere, std::function<void()> aStep);

    TRoutes* fRoutes = nullptr;                    // not owned
    QListWidgetItem* fPrevPreviewedItem = nullptr; // not owned
    bool fUpdatingExportOptions = false;
    TZevroAPI_SyncRoutes* fSyncThread = nullptr; // not owned
    std::vector<QUuid> FDeleteRouteIDs;
    int FDeleteIndex = -1;
    TSyncProgressEvent fSyncHandler_OnProgress;
    TSyncNotifyEvent fSyncHandler_OnBeforeSync;
    QUuid FAfterSyncRouteID;
    bool FRestoreRoutePreview = false;
    TSyncActionStatusEvent fSyncHandler_OnBeforeSyncAction;
    TSyncActionStatusEvent fSyncHandler_OnAfterSyncAction;
    bool fHooked = false;
    TServiceQuestion fSaveRouteOnLineQuestion;
    TServiceQuestion fSelectionSaveOnLineQuestion;
    TSyncState fCurrSyncVisualsState = TSyncState::ssNone;
    // Selections the page makes itself preview nothing.
    struct TCodeSelection {
        explicit TCodeSelection(TFrameSettings_Routes& aPage) : Page(aPage) { ++Page.fCodeSelection; }
        ~TCodeSelection() { --Page.fCodeSelection; }
        TCodeSelection(const TCodeSelection&) = delete;
        TCodeSelection& operator=(const TCodeSelection&) = delete;
        TFrameSettings_Routes& Page;
    };
    int fCodeSelection = 0;
    TRouteItemButtons* fItemButtons = nullptr; // owned by the list while shown
    QListWidgetItem* fButtonsItem = nullptr;   // the row that carries them
};

// Export format read off three radio buttons in the order KMZ, KML, GPX: the first checked
// wins, none gives rfNone.
TRouteFormat CheckedExportFormat(const QRadioButton* aKMZ, const QRadioButton* aKML,
                                 const QRadioButton* aGPX);
// KMZ exports follow the route firm's convention, KML and GPX none.
TRouteConvention ExportConvention(TRouteFormat aFormat);
