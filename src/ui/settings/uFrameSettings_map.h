#pragma once

// The settings page of the map: the size of the map markers and zooming with the mouse wheel,
// the local tile buffer (a pie of its size against the free space of its drive, and a button
// that empties it) and the offline-areas panel with its tips.
//
// The buffer is measured and emptied on pool threads; their results come back as queued calls
// that a page closed in the meantime never receives. The map component's memory cache is
// emptied on the main thread through OnClearCache. Main thread only.

#include "uFrameSettings_customscrollbox.h"
#include "uPalette.h"

#include <QColor>

#include <cstdint>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QWidget;
class TCachePie;
class TDM_UpdateService;
class TFrameAreaManager;
class TLocalLibrary;
class TMapSettings;

using TOnScaleChangeEvent = std::function<void(TObject* Sender, float aValue)>;

class TFrameSettings_Map : public TFrameSettings_CustomScrollbox {
public:
    explicit TFrameSettings_Map(QWidget* aOwner = nullptr);
    ~TFrameSettings_Map() override;

    static TFrameSettings_Map* Edit(QWidget* aOwner, TMapSettings* aValue);
    // Makes the page known to the settings factory for the map page type.
    static void Register();

    TMapSettings* MapSettings() const { return fMapSettings; }
    void SetMapSettings(TMapSettings* aValue);
    void Display() override;
    void SetExpertModus(bool aValue) override;
    void RefreshCatalog();
    void Scale(float aValue);
    // Measures the buffer on a pool thread and shows it when the answer is back.
    void UpdateCacheMetrics();
    // Shows aUsed bytes of buffer against aFree bytes free.
    void ShowCacheMetrics(std::int64_t aUsed, std::int64_t aFree);
    bool CacheMetricsPending() const { return fMetricsPending; }
    void SetEnableClearCache(bool aValue);

    // The library the tips come from and the update service that fetches the area
    // catalogue; the program's own when not set.
    void SetLibrary(TLocalLibrary* aValue) { fLibrary = aValue; }
    TLocalLibrary* Library() const;
    void SetUpdateService(TDM_UpdateService* aValue) { fUpdateService = aValue; }
    // The tile-cache folder; the program's own when not set.
    void SetTileCacheDir(const QString& aValue) { fTileCacheDir = aValue; }
    QString TileCacheDir() const;

    TFrameAreaManager* AreaManager() const { return fAreaManager; }

    // Handlers.
    void tbScalingTracking();
    void lblScaleSmallerClick();
    void lblScaleLargerClick();
    void cbUseMouseWheelZoomChange();
    void cbUseLocalCacheChange();
    void editMaxDaysInCacheChange();
    void btnWorkingOffLine_TipsClick();
    void btnClearCacheClick();
    void DoRequestCatalogDownload(TObject* Sender);
    void DoAreamanagerHeightChange(TObject* Sender);

    TOnScaleChangeEvent OnScaleChange;
    // Empties the map component's memory cache; runs on the main thread.
    TSettingsNotifyEvent OnClearCache;
    // Runs on the main thread after a clearing of the buffer has finished.
    TSettingsNotifyEvent OnCacheCleared;

    static inline const QColor cPieGreen = TPalette::PieGreen;
    static inline const QColor cPieOrange = TPalette::UpdateOrange;
    static inline const QColor cPieRed = TPalette::ErrorRed;

    QWidget* layoutMapControl = nullptr;
    QLabel* lblMapControl_Title = nullptr;
    QLabel* lblScaling = nullptr;
    QSlider* tbScaling = nullptr;
    QPushButton* lblScaleSmaller = nullptr;
    QPushButton* lblScaleLarger = nullptr;
    QWidget* layoutMouseWheelZoom = nullptr;
    QLabel* lblMouseWheelZoom = nullptr;
    QCheckBox* cbUseMouseWheelZoom = nullptr;
    QWidget* layoutLocalCache = nullptr;
    QWidget* rectLocalCache_Title = nullptr;
    QLabel* lblLocalCache_Title = nullptr;
    QWidget* layoutUseLocalCache = nullptr;
    QLabel* lblUseLocalCache = nullptr;
    QCheckBox* cbUseLocalCache = nullptr;
    QWidget* layoutMaxDaysInCache = nullptr;
    QLabel* lblMaxDaysInCache = nullptr;
    QSpinBox* editMaxDaysInCache = nullptr;
    QWidget* rectLocalCacheSize = nullptr;
    QLabel* lblLocalCacheSize = nullptr;
    QWidget* layoutCacheSize = nullptr;
    TCachePie* pieCacheSize = nullptr;
    QLabel* lblCachePercentage = nullptr;
    QLabel* lblCacheSize = nullptr;
    QLabel* lblFreeSize = nullptr;
    QPushButton* btnClearCache = nullptr;
    QLabel* AniIndicator = nullptr;
    QWidget* layoutAreaManager = nullptr;
    QLabel* lblAreaManager_Title = nullptr;
    QPushButton* btnWorkingOffLine_Tips = nullptr;

    static inline const QString cTipsDocument = QStringLiteral("HT20260302");

protected:
    void TranslateDesignTexts() override;

private:
    TFrameAreaManager* fAreaManager = nullptr;
    TMapSettings* fMapSettings = nullptr; // not owned
    TLocalLibrary* fLibrary = nullptr;    // not owned
    TDM_UpdateService* fUpdateService = nullptr;
    QString fTileCacheDir;
    bool fMetricsPending = false;
    std::uint64_t fMetricsTicket = 0;
};
