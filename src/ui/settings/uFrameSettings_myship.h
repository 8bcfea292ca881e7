#pragma once

// The my-ship page: dimensions, weight and speeds, name and identification, home harbour,
// how the ship is drawn on the chart with its course vector, and the look-ahead of the chart.
// Two buttons exchange the ship data with the cloud account through the ship-data workers;
// the home-harbour field searches harbours and cities as the user types.
//
// Main thread only. The workers the page starts are all kept until the page goes: then each
// loses its events and is asked to stop, so no call of theirs reaches a page that is gone.
// Whether the ship-sync service answers is asked without waiting; the cloud buttons stay off
// until the answer says yes, and an answer that finds the page gone is dropped.

#include "uDesignTexts.h"
#include "uFrameSettings_customscrollbox.h"
#include "uServiceQuestion.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QWidget;
class TECShapes;
class THttpRequest;
class TMyShip;
class TSearchEngine;
class TZevroAPIDataModule;
class TZevroAPI_Custom;
class TZevroAPI_DownloadShipData;
class TZevroAPI_UploadShipData;
struct TShipPictureAnswer;
struct TZevroShipData;
enum class TBoatAppearance;
enum class TUnitSpeed;
enum class TUnitDistance;

class TFrameSettings_MyShip : public TFrameSettings_CustomScrollbox {
public:
    explicit TFrameSettings_MyShip(QWidget* aOwner = nullptr);
    ~TFrameSettings_MyShip() override;

    static TFrameSettings_MyShip* Edit(QWidget* aOwner, TMyShip* aShip);
    static void Register();

    TMyShip* Ship() const { return fShip; }
    void SetShip(TMyShip* aValue);
    // The account client of the cloud exchange; the program's one when not set.
    void SetDataModule(TZevroAPIDataModule* aValue) { fModule = aValue; }
    // The chart's map groups of big cities and harbours the home-harbour search looks in
    // (the main window hands them in; without them the field does not search).
    void SetHomeHarbourGroups(std::vector<TECShapes*> aGroups);
    // Where the groups come from when the chart's layers may load and unload while the page
    // is open: asked again before every search, in place of the groups handed in.
    using THomeHarbourGroups = std::function<std::vector<TECShapes*>()>;
    void SetHomeHarbourGroupsSource(THomeHarbourGroups aValue) { fHomeHarbourGroups = std::move(aValue); }
    // The units of the general settings the page shows speeds and the vector in.
    void SetUnits(TUnitSpeed aSpeed, TUnitDistance aDistance);

    void Display() override;
    void SetButtonStates(bool aValue);
    // Asks whether the ship-sync service answers for a signed-in account; the buttons wait,
    // off, for the answer.
    void CheckForValidAccount();
    // Whether the question of CheckForValidAccount is out.
    bool CheckingAccount() const { return fAccountCheck.Asking(); }
    void SetShipColor(TBoatAppearance aAppearance);
    QString GetLabelVectorLength() const;

    void btnCloudDownloadClick();
    void btnCloudUploadClick();
    // The worker's events, on the main thread.
    void DoShipDataDownloaded(const TZevroShipData& aData);
    void DoShipDataUploaded();
    void DoShipDataThreadTerminated(TZevroAPI_Custom* aWorker);
    void ColorSquareClick(TBoatAppearance aAppearance);
    void btnShipCenterClick();
    void btnClearHomeHarbourClick();
    void editHomeHarbourExit();

    QPushButton* btnCloudDownload = nullptr;
    QPushButton* btnCloudUpload = nullptr;
    QWidget* layoutNoAccount = nullptr;
    QLineEdit* editLength = nullptr;
    QLineEdit* editWidth = nullptr;
    QLineEdit* editDepth = nullptr;
    QLineEdit* editMinHeight = nullptr;
    QLineEdit* editHeight = nullptr;
    QLineEdit* editWeight = nullptr;
    QLineEdit* editSafetyMargin = nullptr;
    QLineEdit* editMaxSpeed = nullptr;
    QLineEdit* editNominalSpeed = nullptr;
    QLabel* lblMaxSpeed = nullptr;
    QLabel* lblNominalSpeed = nullptr;
    QLineEdit* editShipname = nullptr;
    QWidget* rowVesselType = nullptr;
    QComboBox* cbVesselType = nullptr;
    QLineEdit* editHomeHarbour = nullptr;
    QPushButton* btnClearHomeHarbour = nullptr;
    QListWidget* lbHomeHarbours = nullptr;
    QLineEdit* editCallsign = nullptr;
    QLineEdit* editATIS = nullptr;
    QLineEdit* editMMSI = nullptr;
    QRadioButton* rbBoat1 = nullptr;
    QRadioButton* rbBoat2 = nullptr;
    QRadioButton* rbBoat3 = nullptr;
    QLabel* glyphBoat3 = nullptr;
    QPushButton* rectOrange = nullptr;
    QPushButton* rectGreen = nullptr;
    QPushButton* rectBlue = nullptr;
    QCheckBox* cbVector = nullptr;
    QSlider* tbVectorLength = nullptr;
    QLabel* lblVectorLength = nullptr;
    QWidget* layoutLookAheadControl = nullptr;
    QSlider* tbLookAhead = nullptr;
    QPushButton* btnShipCenter = nullptr;
    QWidget* rectShipCenter = nullptr;
    QWidget* rowMinHeight = nullptr;
    QWidget* rowSafetyMargin = nullptr;

    // The picture index of glyphBoat3 (3 orange, 4 blue, 5 green).
    int ShipPictureIndex() const { return fShipPictureIndex; }
    // The ship picture shown on the page (the boat image list's or the one from the cloud).
    const QImage& ShipPicture() const;

protected:
    void TranslateDesignTexts() override;

private:
    template <class W> W* Caption(W* aControl, const QString& aDutch) {
        fTexts.Set(aControl, aDutch);
        return aControl;
    }
    void BuildDimensions(QWidget* aParent);
    void BuildIdentification(QWidget* aParent);
    void BuildAppearance(QWidget* aParent);
    void BuildLookAhead(QWidget* aParent);
    TUnitSpeed UnitSpeed() const;
    TUnitDistance UnitDistance() const;
    void ShowShipCenter();
    void ShowSpeedLabels();
    void SearchHomeHarbour(const QString& aText);
    void ChooseHarbour(int aRow);
    void ConnectMetres(QLineEdit* aEdit, std::function<void(TMyShip&, float)> aSetter);
    void ConnectSpeed(QLineEdit* aEdit, std::function<void(TMyShip&, float)> aSetter);
    void ConnectInteger(QLineEdit* aEdit, std::function<void(TMyShip&, float)> aSetter);
    TZevroAPIDataModule* Module() const;
    // Frees a worker that has ended, once its own call has returned.
    void ForgetWorker(TZevroAPI_Custom* aWorker);
    // The picture of a ship-data download: fetched on the main thread's event loop, taken
    // when it arrives.
    void LoadShipPicture(const QString& aURL);
    void ShipPictureArrived(const TShipPictureAnswer& aAnswer);

    TMyShip* fShip = nullptr;
    TZevroAPIDataModule* fModule = nullptr;
    std::unique_ptr<TSearchEngine> fSearchEngine_HomeHarbour;
    THomeHarbourGroups fHomeHarbourGroups;
    // Every worker the page started and has not seen end; the last of each kind is the one
    // whose button it re-enables.
    std::vector<std::unique_ptr<TZevroAPI_Custom>> fWorkers;
    TZevroAPI_DownloadShipData* fDownloadShipDataThread = nullptr;
    TZevroAPI_UploadShipData* fUploadShipDataThread = nullptr;
    QPointer<THttpRequest> fPictureRequest; // the picture under way, null when none
    int fPictureTicket = 0;                 // counts the pictures asked for
    // Set by SetUnits; otherwise the program's general settings give the units.
    bool fUnitsSet = false;
    TUnitSpeed fUnitSpeed{};
    TUnitDistance fUnitDistance{};
    TServiceQuestion fAccountCheck; // whether the ship sync service can be reached
    int fShipPictureIndex = 3;
    bool fProgrammaticHarbour = false;
    TDesignTexts fTexts;
};
