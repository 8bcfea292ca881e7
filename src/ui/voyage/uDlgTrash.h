#pragma once

// The trash dialog ("Prullenbak"): what lies in the trash, of every kind or of one, with the
// selected items restored and the trash emptied for good.
//
// The list is built on a pool task from a snapshot of the folders and units taken here on
// the main thread, while the dialog shows "Prullenbak laden..."; only the latest load (by its
// generation number) installs its list, and a load that ends after the dialog went is dropped.
// Restoring runs on the main thread in slices of about 15 ms, with a progress bar; emptying
// asks first and, for routes, waits for the owner's route sync. The dialog cannot be closed
// while either runs. It never waits in an event loop of its own: ShowTrash returns at once and
// the results reach the caller's callback when the dialog closes.

#include "uDlgCustom.h"
#include "uSet.h"
#include "uTrash.h"
#include "uZevroAPI_SyncTypes.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;

enum class TTrashResult { trRestored, trEmptied };
using TTrashResults = TSet<TTrashResult>;
using TTrashResultsProc = std::function<void(TTrashResults aResults)>;
// Asks the owner for a route sync (with these options) and to call aOnComplete afterwards.
using TTrashRequestSync =
    std::function<void(TObject* Sender, TSyncOptions aOptions, std::function<void()> aOnComplete)>;

class TDlgTrash : public TDlgCustom, public TObject {
public:
    static constexpr int cEntryHeight = 50;
    static constexpr int cHeaderHeight = 30;
    // How long one restore slice may take before the event loop gets its turn.
    static constexpr int cRestoreSliceMs = 15;

    explicit TDlgTrash(QWidget* aOwner = nullptr);
    ~TDlgTrash() override;

    // Opens the trash of aTrashType over aOwner (over the whole program without one) and
    // returns the open dialog. aDoAfterItemRestore gets every restored item, aDoRequestSync is
    // asked for a route sync before routes are deleted for good (none: they go at once), and
    // aOnClosed gets trRestored and trEmptied as they happened once the dialog has closed; the
    // dialog frees itself then.
    static TDlgTrash* ShowTrash(TTrashType aTrashType, TTrashItemRestored aDoAfterItemRestore,
                                TTrashRequestSync aDoRequestSync, TTrashResultsProc aOnClosed = nullptr,
                                QWidget* aOwner = nullptr);
    // The dialog ShowTrash opened while it is open, else null.
    static TDlgTrash* Current();

    TTrash* Trash() const { return fTrash.get(); }
    TTrashType TrashType() const { return fTrashType; }
    void SetTrashType(TTrashType aValue) { fTrashType = aValue; }
    int RestoredItemsCount() const { return fRestoredItemsCount; }
    bool Emptied() const { return fEmptied; }
    bool LoadingTrash() const { return fLoadingTrash; }
    bool Restoring() const { return !FRestoreItems.empty(); }
    bool EmptyingTrash() const { return FEmptyingTrash; }
    int LoadGeneration() const { return fLoadGeneration; }
    TTrashResults Results() const;
    // Where the next load looks; without it the program's folders and units at that moment.
    void SetSources(const TTrashSources& aValue);

    // Starts a load of the trash list on a pool task.
    void LoadTrashAsync();
    void ShowLoadingTrash();
    void Display() override;
    bool CloseQuery() const;

    void btnRestoreClick();
    void RestoreItemsTick();
    void FinishRestoringItems();
    void btnPermanentDeleteClick();
    void RequestSync(std::function<void()> aOnComplete);
    void SelectAll();
    int SelectedItemsCount() const;
    bool HasSelectedItems() const { return SelectedItemsCount() > 0; }
    // The trash item of a list entry, null for a header or an entry whose item went.
    static TTrashedItem* ItemOf(const QListWidgetItem* aEntry);
    static bool IsHeader(const QListWidgetItem* aEntry);

    TTrashItemRestored OnAfterItemRestore;
    TTrashRequestSync OnRequestSync;

    QListWidget* lbTrash = nullptr;
    QProgressBar* pbRestore = nullptr;
    QWidget* layoutButtons = nullptr;
    QPushButton* btnPermanentDelete = nullptr;
    QPushButton* btnRestore = nullptr;
    QStackedWidget* tcTrash = nullptr;
    QWidget* tiContent = nullptr;
    QWidget* tiNoContent = nullptr;
    QLabel* lblNoContent = nullptr;
    // What went wrong in the last restore or emptying; hidden when nothing did.
    QLabel* lblProblem = nullptr;
    QAction* actSelectAll = nullptr;
    QTimer* FRestoreTimer = nullptr;

protected:
    void showEvent(QShowEvent* aEvent) override;
    void done(int aResult) override;

private:
    void FormShow();
    void AttachTrashHandlers();
    void ShowCorrectTabsheet();
    QListWidgetItem* AddHeader(const QString& aTitle);
    void FillKind(TTrashType aKind);
    void FillRoutes() { FillKind(TTrashType::ttRoute); }
    void FillTracks() { FillKind(TTrashType::ttTrack); }
    void FillUserLayers() { FillKind(TTrashType::ttUserlayer); }
    void UpdateRestoreButton();
    void SetTitleByType();
    void SetBusy(bool aBusy);
    void ShowProblem(const QString& aText);
    void EmptyNow();
    void QueueDisplay();
    void DoItemRestored(TObject* Sender, TTrashedItem* aItem);
    void DoLog(const QString& aValue, TLogLevel aLevel);

    std::shared_ptr<TTrash> fTrash;
    int fRestoredItemsCount = 0;
    TTrashType fTrashType = TTrashType::ttAll;
    bool fEmptied = false;
    bool fLoadingTrash = false;
    bool fDestroying = false;
    bool fShownOnce = false;
    int fLoadGeneration = 0;
    std::vector<TTrashedItem*> FRestoreItems; // not owned
    std::size_t FRestoreIndex = 0;
    int fRestoreFailures = 0;
    bool FEmptyingTrash = false;
    bool fHasSources = false;
    TTrashSources fSources;
};
