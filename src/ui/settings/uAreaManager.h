#pragma once

// The offline-areas panel of the map settings page: browses the area catalogue by country,
// shows each area's state and lets the user download, resume, update, cancel and delete
// areas. The states live in the catalogue nodes; the panel only shows them and starts the
// downloads, whose reports reach it on the main thread through the download manager.
//
// Every list row carries the node it shows; each row button carries the area it acts on, and
// both are dropped before the catalogue replaces its tree, so no click reaches a freed node.
// Main thread only.

#include "uAreaDownloadTypes.h"

#include <QFrame>

#include <cstdint>
#include <functional>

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
    void UpdateDownloadAreaServiceAvailabilitySnapshot(const QString& aReason);
    TLocalAreaCatalogItem* CurrRoot() const { return fCurrRoot; }
    bool DownloadAreaServiceAvailable() const { return fDownloadAreaServiceAvailable; }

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
    bool ServiceAvailableNow() const;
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
    bool fDisplaying = false;
    int fListUpdating = 0;
};
