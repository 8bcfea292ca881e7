#pragma once

// The frame in which the user sees, adds, edits, tests, starts, stops and deletes the
// boat-data sources (koppelingen) of the NMEA engine: the source list with its labels and
// status lines, the no-content page with the search for newly attached devices, the card of
// one source with the settings of its kind, and the popups for a new source, the list
// settings, the received traffic and the delivery explanation.
//
// Main thread only. The frame owns the source it shows only while that source is new (not
// yet in the list). Every call that arrives later than the click that caused it (a test's
// start and completion, a device search's callbacks, a confirmation's answer) checks that the
// frame still exists and looks its source up again; the frame's destructor cancels what it
// started. Nothing here runs a nested event loop: the waiting area is repainted directly.

#include "uDM_NMEAEngine.h"
#include "uLoggingTypes.h"
#include "uNMEASource.h"
#include "uObject.h"

#include <QComboBox>
#include <QFrame>
#include <QPointer>

#include <functional>
#include <memory>

class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QAbstractButton;
class TNMEASource_COM;

// A combo box that tells just before its list opens (and only when it is not open yet).
class TCombobox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override;
};

struct TComboboxHelper {
    // The first item whose tag object is aObject, or -1.
    static int IndexByTagObject(const QComboBox* aBox, const TNMEASource* aObject);
};

// One entry of the source list with the elements the frame addresses by name.
class TSourceListItem : public QWidget {
public:
    TSourceListItem(bool aWithLabels, QWidget* aParent);
    bool WithLabels() const { return fWithLabels; }
    QLabel* labelNAV = nullptr;
    QLabel* labelVDO = nullptr;
    QLabel* labelAIS = nullptr;
    QLabel* text = nullptr;
    QLabel* detail = nullptr;
    QLabel* error = nullptr;
    QWidget* layoutProgress = nullptr;
    QProgressBar* progressbar = nullptr;
    QLabel* max = nullptr;
    QLabel* more = nullptr;

private:
    bool fWithLabels;
};

using TSourceManagerSourceEvent = std::function<void(TObject* Sender, TNMEASource* aSource)>;
using TSourceManagerNotifyEvent = std::function<void(TObject* Sender)>;
using TSourceManagerLogEvent = std::function<void(const QString& aMsg, TLogLevel aLevel)>;

class TFrameNMEASourceManager : public QFrame, public TObject, public INMEASourceObserver {
public:
    static constexpr unsigned cStatusErrorColor = 0xFFFF0000;
    static constexpr unsigned cStatusNormalColor = 0xFF000000;
    static constexpr int cPortItemHeight = 44;

    explicit TFrameNMEASourceManager(QWidget* aOwner = nullptr);
    ~TFrameNMEASourceManager() override;

    // The engine whose sources, readers and device search the frame uses; the program's one
    // engine when none was set.
    void SetEngine(TNMEAEngine* aEngine) { fEngine = aEngine; }
    TNMEAEngine* Engine() const;

    TNMEASources* Sources() const { return fSources; }
    void SetSources(TNMEASources* aSources);
    void Display();
    void GotoList();
    bool ExpertModus() const { return fExpertModus; }
    void SetExpertModus(bool aValue);
    void EditSource(TNMEASource* aSource);
    void UpdateSourceState(int aSourceID, TReadingThreadState aState);
    void UpdateProgress(int aSourceID, std::int64_t aMax, std::int64_t aValue);
    void SourcesChanged(TNMEASource* aSource, TNMEASourceAction aAction) override;

    bool GetAISShow_Name() const;
    void SetAISShow_Name(bool aValue);
    bool GetAISShow_CoG() const;
    void SetAISShow_CoG(bool aValue);
    bool GetAISShow_SoG() const;
    void SetAISShow_SoG(bool aValue);
    bool GetAISShow_Trail() const;
    void SetAISShow_Trail(bool aValue);
    bool GetAIS_HideNonMovingTargets() const;
    void SetAIS_HideNonMovingTargets(bool aValue);

    // Device detection (the engine's reports, passed on by the host page).
    void ScanDetect(TNMEASource* aSource, TDeviceArrivalState aState);
    void DeviceArrival(TNMEASource* aSource, TDeviceArrivalState aState);
    void DeviceRemoval();

    // The main window's back button and title label, borrowed while the card is open.
    void SetBackButton(QAbstractButton* aButton);
    void SetTitleLabel(QLabel* aLabel);
    void SetAllowRestoreBackButton(bool aValue) { fAllowRestoreBackButton = aValue; }

    TNMEASource* CurrentSource() const { return fCurrSource; }
    // The page the frame shows or is sliding to.
    QWidget* ActivePage() const { return fActivePage; }

    // The steps behind the controls, callable as the controls call them.
    void FillSources();
    void UpdateLabels(TNMEASource* aSource);
    void UpdateConnectivityStatus_ListItem(QListWidgetItem* aItem, bool aOK);
    void SetCardControls(TNMEASource* aSource);
    void UpdateConnectivityStatus_Card(TNMEASource* aSource, bool aOK, bool aShowOK);
    void ShowConnectivityMsg(const QString& aText, unsigned aColor);
    void StartSource(TNMEASource* aSource);
    void StopSource(TNMEASource* aSource);
    void SaveToSource(TNMEASource* aSource);
    void FillComPorts();
    void SelectComboComPort(const QString& aPort);
    bool ReadyToTest(TNMEASource* aSource);
    void SaveAISSettings();
    void ShowError(const QString& aText);
    // A new source of aClassName with a fresh id, owned by the frame and opened in the card.
    TNMEASource* NewSource(const QString& aClassName);
    void NewSourceOfButton(QPushButton* aButton);
    void OpenNewSourcePopup(QPushButton* aAnchor);
    void OpenSettingsPopup();
    void OpenTrafficPopup();
    void StartDetection();
    QListWidgetItem* ItemOfSource(int aSourceID) const;
    TSourceListItem* ItemWidget(QListWidgetItem* aItem) const;
    TSourceListItem* ItemWidgetOfSource(int aSourceID) const;
    QListWidgetItem* PortItem(const QString& aPort) const;

    void btnStartClick();
    void btnStopClick();
    void btnSaveClick();
    void btnDeleteClick();
    // The delete after the user confirmed it, for the source of aSourceID if it still exists.
    void DeleteConfirmed(int aSourceID);
    void btnTestSourceClick();
    void btnBackClick();
    void btnReadyShowClick();
    void btnReadyStartClick();
    void btnChangeDeliveryClick();
    void cbCOM_PortChange();

    // Events the owner sets.
    TSourceManagerSourceEvent OnStartSource;
    TSourceManagerSourceEvent OnStopSource;
    TSourceManagerNotifyEvent OnSaveAISSettings;
    TSourceManagerNotifyEvent OnDeliverySettingsChanged;
    TSourceManagerNotifyEvent OnCloseSidebar;
    TSourceManagerLogEvent OnLog;

    // Pages.
    QStackedWidget* tcMain = nullptr;
    QWidget* tiContent = nullptr;
    QWidget* tiNoContent = nullptr;
    QWidget* tiSource = nullptr;
    QWidget* tiError = nullptr;
    // List page.
    QListWidget* lbSources = nullptr;
    QPushButton* btnSettings = nullptr;
    QPushButton* btnNewSource = nullptr;
    // No-content page and its detection area.
    QLabel* lblNoContent = nullptr;
    QPushButton* btnNewSource2 = nullptr;
    QWidget* layoutAutodetect2 = nullptr;
    QCheckBox* cbAutodetect2 = nullptr;
    QPushButton* btnDetectDevices = nullptr;
    QWidget* layoutWait = nullptr;
    QWidget* layoutWaitMsg = nullptr;
    QLabel* lblWait = nullptr;
    QProgressBar* aniWait = nullptr;
    QListWidget* lbPortsToTest = nullptr;
    QWidget* layoutWaitButtons = nullptr;
    QPushButton* btnReadyShow = nullptr;
    QPushButton* btnReadyStart = nullptr;
    QWidget* layoutTestCancelled = nullptr;
    QLabel* lblTestCancelled = nullptr;
    // Error page.
    QLabel* lblError_Message = nullptr;
    // The card.
    QLabel* lblDisplayName = nullptr;
    QLineEdit* editDisplayName = nullptr;
    QFrame* rectInfo = nullptr;
    QStackedWidget* tcSource = nullptr;
    QWidget* tiSourceFile = nullptr;
    QWidget* tiSourceCOM = nullptr;
    QStackedWidget* tcInfo_COM = nullptr;
    QWidget* tiInfoGPS = nullptr;
    QWidget* tiInfoAIS = nullptr;
    QWidget* tiInfoMETEO = nullptr;
    QWidget* tiSourceTCP = nullptr;
    QWidget* tiSourceManual = nullptr;
    QPlainTextEdit* memoNMEAManual = nullptr;
    QWidget* tiSourceMouseClick = nullptr;
    QWidget* tiSourceWLS = nullptr;
    QLabel* lblHelpGPSDrivers = nullptr;
    QLabel* lblHelpAISDrivers = nullptr;
    QCheckBox* cbAISShowLabel_Name = nullptr;
    QCheckBox* cbAISShowLabel_CoG = nullptr;
    QCheckBox* cbAISShowLabel_SoG = nullptr;
    QCheckBox* cbHideNonMovingTargets = nullptr;
    QCheckBox* cbAISShowTrail = nullptr;
    QPushButton* btnInfo_Traffic = nullptr;
    QFrame* rectConnection = nullptr;
    QWidget* layoutForNavigationData = nullptr;
    QCheckBox* cbForNavigationData = nullptr;
    QLabel* rectLabel_NAV = nullptr;
    QWidget* layoutForAISData = nullptr;
    QCheckBox* cbForAISdata = nullptr;
    QLabel* rectLabel_AIS = nullptr;
    QPushButton* btnInfo_Connection = nullptr;
    QFrame* rectSettings = nullptr;
    QWidget* layoutConnectivityError = nullptr;
    QPushButton* btnTestSource = nullptr;
    QProgressBar* aniTest = nullptr;
    QLabel* lblConnectivityError = nullptr;
    QStackedWidget* tcSettings = nullptr;
    QWidget* tiSettings_COM = nullptr;
    TCombobox* cbCOM_Port = nullptr;
    TCombobox* cbCOM_Baud = nullptr;
    QWidget* tiSettings_File = nullptr;
    QLineEdit* editFilename = nullptr;
    QPushButton* btnFileSelect = nullptr;
    QSpinBox* nbStartline = nullptr;
    QWidget* tiSettings_TCP = nullptr;
    QLineEdit* editTCPHost = nullptr;
    QLineEdit* editTCPPort = nullptr;
    QWidget* tiSettings_Manual = nullptr;
    QSpinBox* editManual_Delay = nullptr;
    QWidget* tiSettings_MouseClick = nullptr;
    QWidget* tiSettings_WLS = nullptr;
    QWidget* layoutWLS_Interval = nullptr;
    QSpinBox* editWLS_Interval = nullptr;
    QWidget* layoutWLS_Testfile = nullptr;
    QLineEdit* editWLS_Testfilename = nullptr;
    QPushButton* btnWLS_Testfilename = nullptr;
    QFrame* rectAutoStart = nullptr;
    QCheckBox* cbAutoStart = nullptr;
    QLabel* rectLabel_Auto = nullptr;
    QFrame* rectButtons = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnBack = nullptr;
    QFileDialog* OpenDialog = nullptr;
    // Popups.
    QFrame* popupSources = nullptr;
    QPushButton* btnSource_GPS = nullptr;
    QPushButton* btnSource_TCP = nullptr;
    QPushButton* btnSource_AIS = nullptr;
    QWidget* layoutExpert = nullptr;
    QPushButton* btnSource_COM = nullptr;
    QPushButton* btnSource_File = nullptr;
    QPushButton* btnSource_Manual = nullptr;
    QPushButton* btnSource_MouseClick = nullptr;
    QPushButton* btnSource_WLS = nullptr;
    QFrame* popupSettings = nullptr;
    QPushButton* btnRefreshList = nullptr;
    QCheckBox* cbUseChecksumValidation = nullptr;
    QPushButton* btnChangeDelivery = nullptr;
    QCheckBox* cbAutoDetect = nullptr;
    QPushButton* btnGoDetectDevices = nullptr;
    QFrame* popupTraffic = nullptr;
    QStackedWidget* tcTraffic = nullptr;
    QListWidget* lbEncounteredSentences = nullptr;
    QPushButton* btnClearSentenceTypes = nullptr;
    QListWidget* lbTrafficTypes = nullptr;
    QFrame* popupConnection = nullptr;
    QLabel* lblInfo_Connection_Message = nullptr;

private:
    void BuildListPage();
    void BuildNoContentPage();
    void BuildErrorPage();
    void BuildCard();
    void BuildInfoPages();
    void BuildSettingsPages();
    void BuildPopups();
    void Connect();
    void Log(const QString& aMsg);
    void GotoPage(QWidget* aPage);
    void HackBackButton();
    void RestoreBackButton();
    void NoContentUpdate();
    void SetupKindPage(TNMEASource* aSource);
    void SetupCOMPage(TNMEASource_COM& aSource);
    void SetConnectionMessage(bool aColon, bool aWithAIS);
    void DeviceArrivalRemoval_EnableControls(bool aValue);
    void ShowWaitArea(bool aSearching);
    void HideWaitArea();
    void RepaintWaitArea();
    void ResizeNewSourcePopup();
    void AISOptionChanged();
    void TCPPortEdited();
    void BrowseFile(bool aForTestFile);
    void ForgetCurrentSource();
    static void SetButtonEnabledStyle(QPushButton* aButton, bool aEnabled, const QString& aEnabledStyle);

    TNMEASource* fCurrSource = nullptr;
    std::unique_ptr<TNMEASource> fNewSource; // the current source while it is not in the list
    TNMEASources* fSources = nullptr;
    TNMEAEngine* fEngine = nullptr;
    QPointer<QLabel> fTitleLabel;
    QPointer<QAbstractButton> fBackButton;
    QString fOriginalTitle;
    bool fExpertModus = true;
    bool fAllowRestoreBackButton = false;
    bool fBackButtonBorrowed = false;
    bool fTitleBorrowed = false;
    bool fUpdatingControls = false;
    bool fDestroying = false;
    QWidget* fActivePage = nullptr;
    bool fBrowseForTestFile = false;
};
