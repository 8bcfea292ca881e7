#pragma once

// The settings page of the route settings: how routes look on the chart (line and outline
// colour and thickness, with a preview), the route services with a switch per planner and a
// details tab with the service's own settings frame, automatic route sync, and the search
// distance around a route for the points along it. Every change goes straight into the
// settings group.

#include "uFrameSettings_customscrollbox.h"
#include "uRoutingService.h"

#include <cstdint>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class TFMXMaritimeSpinBox;
class TFrameEngineSettings_Custom;
class TRouteSettings;

// The coloured bar that shows a route line with its outline.
class TRoutePreview : public QWidget {
public:
    explicit TRoutePreview(QWidget* aOwner = nullptr);
    void SetLine(std::uint32_t aFill, std::uint32_t aStroke, int aStrokeThickness);
    std::uint32_t FillColor() const { return fFill; }
    std::uint32_t StrokeColor() const { return fStroke; }
    int StrokeThickness() const { return fStrokeThickness; }

protected:
    void paintEvent(QPaintEvent* aEvent) override;

private:
    std::uint32_t fFill = 0;
    std::uint32_t fStroke = 0;
    int fStrokeThickness = 0;
};

class TFrameSettings_RouteSettings : public TFrameSettings_CustomScrollbox {
public:
    static constexpr int cItemHeight = 50;
    static constexpr int cMinServicesHeight = 152;

    explicit TFrameSettings_RouteSettings(QWidget* aOwner = nullptr);
    ~TFrameSettings_RouteSettings() override;

    static TFrameSettings_RouteSettings* Edit(QWidget* aOwner, TRouteSettings* aRouteSettings);
    // Registers Edit as the page of the route settings.
    static void Register();

    TRouteSettings* RouteSettings() const { return fRouteSettings; }
    void SetRouteSettings(TRouteSettings* aValue);

    void Display() override;
    void FillRouteServices(TRouteModalities aFilter);
    void FillRouteServiceDetails(TRouteService* aRouteService);
    void ResizeRouteServicesList();
    void CheckForEnabledServices();
    void UpdatePreviewRoute();

    // The services of the list, top to bottom.
    TRouteService* ServiceAt(int aRow) const;
    // The switch of a list row (null for a row without one).
    QCheckBox* SwitchAt(int aRow) const;
    TFrameEngineSettings_Custom* DetailsFrame() const { return fFrameRSDetails; }

    // A list item click, as the list gives it.
    void DoRouteServiceClick(QListWidgetItem* aItem);
    void DoSwitchClick(QCheckBox* aSender);
    void btnBackClick();
    void btnRSDeleteClick();

    // The picker's colours: the 8 x 7 palette, then "Automatic" and "More Colors...".
    static QComboBox* CreateColorPicker(QWidget* aParent, std::uint32_t aAutomatic);
    static void SetPickerColor(QComboBox* aPicker, std::uint32_t aColor);
    static std::uint32_t PickerColor(const QComboBox* aPicker);

    // Controls, in the page's order.
    QWidget* layoutRouteAppearance = nullptr;
    QLabel* lblRouteAppearance = nullptr;
    TRoutePreview* rectPreview = nullptr;
    QLabel* lblFillColor = nullptr;
    QComboBox* cpFillColor = nullptr;
    QLabel* lblStrokeColor = nullptr;
    QComboBox* cpStrokeColor = nullptr;
    QLabel* lblThickness = nullptr;
    QSpinBox* editLineThickness = nullptr;
    QLabel* lblFillMax = nullptr;
    QLabel* lblStrokeThickness = nullptr;
    QSpinBox* editStrokeThickness = nullptr;
    QLabel* lblStrokeMax = nullptr;

    QWidget* layoutRouteServices = nullptr;
    QWidget* rectRouteServices = nullptr;
    QLabel* lblRouteServices = nullptr;
    QWidget* layoutRouteServiceFilter = nullptr;
    QToolButton* btnByShip = nullptr;
    QToolButton* btnByCar = nullptr;
    QToolButton* btnByFoot = nullptr;
    QStackedWidget* tcRouteServices = nullptr;
    QWidget* tiRSList = nullptr;
    QListWidget* lbRouteServices = nullptr;
    QWidget* layoutWarning = nullptr;
    QLabel* lblWarning = nullptr;
    QWidget* tiRSDetails = nullptr;
    QWidget* layoutDetailsTop = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnRSDelete = nullptr;
    QWidget* tiRSNoContent = nullptr;
    QLabel* lblNoRouteServices = nullptr;

    QWidget* layoutSync = nullptr;
    QLabel* lblSync = nullptr;
    QCheckBox* cbEnableAutoSync = nullptr;

    QWidget* layoutPointsOnRoute = nullptr;
    QLabel* lblPointsOnRoute = nullptr;
    QLabel* lblPointsOnRoute_Sensitivity = nullptr;
    TFMXMaritimeSpinBox* editPointsOnRoute_Sensitivity = nullptr;
    QLabel* lblPointsOnRoute_SensitivityUnit = nullptr;

private:
    void CreateAppearance(QWidget* aParent);
    void CreateRouteServices(QWidget* aParent);
    void CreateSyncAndPointsOnRoute(QWidget* aParent);
    void ColorSelected(QComboBox* aPicker);
    void ThicknessChanged(QSpinBox* aEdit);
    void editPointsOnRoute_SensitivityChange();
    // Detaches and frees the details frame.
    void FreeDetailsFrame();
    TRouteService* fSelectedService = nullptr; // the service whose details are shown

    TRouteSettings* fRouteSettings = nullptr; // not owned
    TRouteModalities fCurrFilter;
    TFrameEngineSettings_Custom* fFrameRSDetails = nullptr; // owned by the page
};
