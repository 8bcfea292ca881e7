#pragma once

// The offline-areas panel of the map settings page: browses the area catalogue by country,
// shows each area's state and lets the user download, resume, update, cancel and delete
// areas. The states live in the catalogue nodes; the panel only shows them and starts the
// downloads, whose reports reach it on the main thread through the download manager.
//
// Every list row carries the node it shows; each row button carries the area it acts on, and
// both are dropped before the catalogue replaces its tree, so no click reaches a freed node.
//
// Whether the area service answers is asked without waiting: when a level is shown (its
// download buttons and the catalogue button wait, disabled, for the answer) and again when
// such a button is clicked (the download or the catalogue request starts with a yes). An
// answer that comes after the panel, its level's question or the catalogue's tree has gone is
// dropped. Main thread only.

#include "uAreaDownloadTypes.h"
#include "uServiceQuestion.h"

#include <QFrame>

#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class TAreaItemRow;
class TLocalAreaCatalog;
class TLocalAreaCatalogItem;
class TMapSettings;

using TLocalAreaItemEvent = std::function<void(TObject* Sender, TLocalAreaCatalogItem* aItem)>;

class TFrameAreaManager : public QFrame, public TObject {
public:
    explicit TFrameAreaManager(QWidget* aOwner = nullptr);
    ~TFrameAreaManager() override;

    TMapSettings* MapSettings() const { return fMapSettings; }
    void SetMapSettings(TMapSettings* aValue);
    bool ShowAll() const { return fShowAllItems; }
    void SetShowAll(bool aValue) { fShowAllItems = aValue; }
    bool AllowShowInExplorer() const { return fAllowShowInExplorer; }
    void SetAllowShowInExplorer(bool aValue);
    void SetExpertModus(bool aValue) { SetAllowShowInExplorer(aValue); }

    void Display();
    void Refresh();
    void Clear();
    bool CanRefresh() const;

    void DisplayCatalog(TLocalAreaCatalogItem* aRoot);
    void DisplayCatalogItemDetails(TLocalAreaCatalogItem* aItem);
    void UpdateRootTitle();
    QListWidgetItem* ItemByArea(const TLocalAreaCatalogItem* aArea) const;
    TAreaItemRow* RowOf(const QListWidgetItem* aItem) const;
    TAreaItemRow* RowByArea(const TLocalAreaCatalogItem* aArea) const;
    void SetListItemStyle(QListWidgetItem* aListItem, bool aImmediate);
    bool DeleteAreaFile(TLocalAreaCatalogItem* aCatalogItem);
    // Asks whether the download service answers; the answer sets DownloadAreaServiceAvailable
    // and restyles the shown areas.
    void UpdateDownloadAreaServiceAvailabilitySnapshot(const QString& aReason);
    TLocalAreaCatalogItem* CurrRoot() const { return fCurrRoot; }
    bool DownloadAreaServiceAvailable() const { return fDownloadAreaServiceAvailable; }
    // Whether a question to the area service is out (a level's or a click's).
    bool AskingService() const {
        return fLevelQuestion.Asking() || fCatalogRequestAsking || !fAskingAreas.empty();
    }

    // A size in the largest unit not above it, without decimals: 1048576 is "1024 kB".
    static QString ConvertBytes(std::int64_t aBytes, bool aWithUnit = true);
    // aValue and aMax in the unit ConvertBytes picks for aMax: "0/286 MB".
    static QString ProgressText(std::int64_t aValue, std::int64_t aMax);

    // Row-button handlers; aSender is the clicked button.
    void DoDownload(QObject* aSender);
    void DoUpdate(QObject* aSender);
    void DoDelete(QObject* aSender);
    void DoCancel(QObject* aSender);
    // Download-manager reports.
    void DoDownloadProgress(TObject* Sender, TLocalAreaCatalogItem* aArea, std::int64_t aMax,
                            std::int64_t aValue);
    void DoDownloadError(TObject* Sender, TLocalAreaCatalogItem* aArea, std::int32_t aStatus,
                         const QString& aMessage);
    void DoDownloadReady(TObject* Sender, TLocalAreaCatalogItem* aArea);
    void DoTerminated(TObject* Sender, TLocalAreaCatalogItem* aArea);
    void DoBeforeCatalogReplace(TLocalAreaCatalog* Sender);

    // Layout events.
    void lbLocalCatalogItemClick(QListWidgetItem* aItem);
    void btnBackClick();
    void lblRootTitleClick();
    void btnGetCatalogClick();
    void tcLocalCatalogResize();

    TLocalAreaItemEvent OnDisplayDetails;
    TNotifyEvent OnRequestCatalogDownload;
    TNotifyEvent OnHeightChange;

    QFrame* rectLocalCatalog = nullptr;
    QStackedWidget* tcLocalCatalog = nullptr;
    QWidget* tiLocalCatalog = nullptr;
    QListWidget* lbLocalCatalog = nullptr;
    QWidget* layoutCatalogHdr = nullptr;
    QPushButton* btnBack = nullptr;
    QLabel* lblRootTitle = nullptr;
    QWidget* tiLocalCatalog_NoContent = nullptr;
    QLabel* lblLocalCatalog_NoContent = nullptr;
    QWidget* layoutGetCatalog = nullptr;
    QPushButton* btnGetCatalog = nullptr;
    QLabel* lblUpdate = nullptr;
    QFrame* rectHdr1 = nullptr;
    QLabel* lblHdr1 = nullptr;

    static constexpr int cItemHeight = 56;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    void changeEvent(QEvent* aEvent) override;

private:
    TLocalAreaCatalog* Catalog() const;
    TLocalAreaCatalogItem* NodeOf(const QListWidgetItem* aItem) const;
    void SetHeightForRows(int aRows);
    void AddCountryItem(TLocalAreaCatalogItem* aCountry);
    void SetCountryDetail(TAreaItemRow* aRow, TLocalAreaCatalogItem* aCountry);
    QListWidgetItem* CountryItemOf(const TLocalAreaCatalogItem* aArea) const;
    void MarkServiceUnavailable(TLocalAreaCatalogItem* aArea);
    void RestyleArea(TLocalAreaCatalogItem* aArea);
    // Restyles a row, keeping the disk-space notice of a failed download.
    void RestyleRow(QListWidgetItem* aItem);
    // Restyles the shown areas whose buttons follow the service's answer.
    void RestyleAreaRows();
    // The catalogue button and its notice as the last answer left them.
    void ShowFetchState();
    // aOnAnswer gets the area service's answer on the main thread, never inside the call, and
    // not at all once the panel has gone.
    void AskService(std::function<void(bool aAvailable)> aOnAnswer);
    // The level's question; aSnapshot: its answer also sets DownloadAreaServiceAvailable.
    void AskLevelService(bool aSnapshot, const QString& aReason);
    void TakeSnapshot(bool aAvailable, const QString& aReason);
    bool Asking(const TLocalAreaCatalogItem* aArea) const;
    // A download or update click: asks, then starts the download with a yes.
    void AskThenDownload(QObject* aSender, bool aUpdate);
    void StartDownload(TLocalAreaCatalogItem* aArea);
    void TranslateDesignTexts();
    void AttachToDownloads();
    void BeginListUpdate() { ++fListUpdating; }
    void EndListUpdate() { --fListUpdating; }

    bool fDestroying = false;
    TLocalAreaCatalogItem* fCurrRoot = nullptr; // not owned
    TMapSettings* fMapSettings = nullptr;       // not owned
    bool fShowAllItems = false;
    bool fAllowShowInExplorer = false;
    bool fDownloadAreaServiceAvailable = true;
    bool fUpdateServiceAvailable = true;
    TServiceQuestion fLevelQuestion;                        // the shown level's question
    bool fCatalogRequestAsking = false;                     // the catalogue button's question is out
    std::vector<const TLocalAreaCatalogItem*> fAskingAreas; // areas whose click waits for the answer
    std::uint64_t fCatalogTree = 0; // counts the catalogue's trees: a click's answer is for its own
    bool fDisplaying = false;
    int fListUpdating = 0;
};
