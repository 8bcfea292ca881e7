#pragma once

// The about page: the product's name, version, edition and copyright, the update check by hand
// with one progress row per watched update type, and the program version the update service
// has already downloaded, with its install button.
//
// While the page is on show the main window forwards the update service's progress to
// UpdateProgress and UpdateProgressDone and answers OnRequestUpdate by starting an update of
// all types. Whether the check button may be used is asked of the update service, which
// answers later (a request over the network on a thread of its own); the page never waits for
// it, and an answer that comes after the page was reopened or closed is dropped. Main thread
// only.

#include "uDesignTexts.h"
#include "uFrameSettings_customscrollbox.h"
#include "uServiceQuestion.h"
#include "uUpdateTypes.h"

#include <QElapsedTimer>
#include <QTextBrowser>

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;
class TAppSettings;
class TCheckInternet;
class TDM_UpdateService;

// Rich text from a server: nothing is loaded (no pictures, no style sheets), and a clicked
// link goes to the browser or mail program only for http, https and mailto.
class TServerTextBrowser : public QTextBrowser {
public:
    explicit TServerTextBrowser(QWidget* aParent = nullptr);
    QVariant loadResource(int aType, const QUrl& aName) override;
    // The link a click would open, for the log and the tests; false when it is refused.
    static bool OpenLink(const QUrl& aUrl);
};

class TFrameSettings_About : public TFrameSettings_CustomScrollbox {
public:
    static constexpr int cItemHeight = 28;
    static constexpr int cExpanderHeaderHeight = 32;
    static constexpr int cLongWaitIntervalMs = 2000;

    explicit TFrameSettings_About(QWidget* aOwner = nullptr);
    ~TFrameSettings_About() override;

    static TFrameSettings_About* Edit(QWidget* aOwner, TAppSettings* aAppSettings);
    static void Register();

    TAppSettings* AppSettings() const { return fAppSettings; }
    void SetAppSettings(TAppSettings* aValue);

    // What the availability question uses; set by the host before Display (the program's checker
    // when not set). Without a service the update service reads as not available.
    TDM_UpdateService* UpdateService = nullptr;
    TCheckInternet* Checker = nullptr;
    std::function<bool()> LayersLoading;
    // Whether the data layers wait for a restart to use new data.
    std::function<bool()> DataLayersReloadPending;
    // The user confirmed the install of the downloaded package: the host lets the shutdown
    // start the updater and closes the main window.
    std::function<void()> OnInstallApp;
    // The host sets the update trigger to the about page's (urtUpdateAbout) and starts the
    // update of all types.
    std::function<void(TObject* Sender)> OnRequestUpdate;

    void Display() override;
    void UpdateLanguage() override;
    // The program state, logged with the service's answer (the page never waits for it).
    void LogStatus(bool aUpdating, bool aLayersLoading, bool aAreasDownloading, bool aAvailable);
    void EnableUpdate();
    void DisableUpdate();
    void UpdateProgress(const QString& aMsg, TUpdateType aUpdateType, bool aLastMsg,
                        TUpdateNotifyState aNotifyState);
    void UpdateProgressDone(TUpdateNotifyState aNotifyState);

    // Asks whether the update server's host can be reached and, once it says so, starts the
    // check (OnRequestUpdate); when it cannot, the button goes off. The page never waits.
    void btnCheckUpdatesClick();
    void btnInstallAppClick();
    void timerLongWaitTimer();
    // Elapsed time since the last progress notification (tests move it on).
    QElapsedTimer& Stopwatch() { return fStopwatch; }
    qint64 ElapsedOffsetMs = 0;
    // The question of the last Display has not been answered yet.
    bool AvailabilityPending() const { return fAvailabilityPending; }
    // The question of the last click of the check button has not been answered yet.
    bool CheckPending() const { return fCheck.Asking(); }

    // One progress row.
    struct TUpdateTaskControls {
        TUpdateType Type = TUpdateType::utNone;
        QWidget* Row = nullptr;
        QLabel* Image = nullptr;
        QLabel* Text = nullptr;
        QProgressBar* Ani = nullptr;
        QLabel* Accessory = nullptr;
        bool Busy = false;
        bool Checked = false;
    };
    const TUpdateTaskControls* GetUpdateTaskControls(TUpdateType aType) const;
    int VisibleUpdateTaskCount() const;

    bool UpdateFeedbackActive() const { return fUpdateFeedbackActive; }
    bool UpdateResultVisible() const { return fUpdateResultVisible; }
    bool UpdateFailed() const { return fUpdateFailed; }
    bool UpdateCompletionPending() const { return fUpdateCompletionPending; }
    bool ManualUpdate() const { return fManualUpdate; }

    QWidget* layoutTitle = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* imgLogo = nullptr;
    QWidget* layoutUpdateInfo = nullptr;
    QLabel* lblAppTitle = nullptr;
    QLabel* lblAppVersion = nullptr;
    QWidget* layoutPrio = nullptr;
    QLabel* circlePrio = nullptr;
    QWidget* layoutAppBodyImage = nullptr;
    QLabel* imgApp = nullptr;
    TServerTextBrowser* bodyApp = nullptr;
    QPushButton* btnInstallApp = nullptr;
    // Why an announced version is not offered: the installation has no signing key, or its
    // download was refused.
    QLabel* lblUpdateNotice = nullptr;
    QWidget* layoutUpdates = nullptr;
    QWidget* layoutButton = nullptr;
    QPushButton* btnCheckUpdates = nullptr;
    QWidget* layoutMessage = nullptr;
    QLabel* circleUpdateStatus = nullptr;
    QProgressBar* aniUpdateStatus = nullptr;
    QLabel* lblUpdateStatusTitle = nullptr;
    QLabel* lblMessage = nullptr;
    QWidget* expUpdateDetails = nullptr;
    QToolButton* expUpdateDetailsHeader = nullptr;
    QWidget* lbUpdateProgress = nullptr;
    QLabel* lblCopyright = nullptr;
    QLabel* lblVersionValue = nullptr;
    QLabel* lblEditionValue = nullptr;
    QPlainTextEdit* memoCopyright = nullptr;
    QTimer* timerLongWait = nullptr;

    // The summary's colours, for the tests.
    static constexpr QRgb cColourSucceeded = 0xFF30B495;
    static constexpr QRgb cColourFailed = 0xFFCA5858;
    static constexpr QRgb cColourBusy = 0xFF4563C9;
    static constexpr QRgb cRowColour = 0xFF424F78;
    static constexpr QRgb cRowFailedColour = 0xFFB64F50;

protected:
    void TranslateDesignTexts() override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    template <class W> W* Caption(W* aControl, const QString& aDutch) {
        fTexts.Set(aControl, aDutch);
        return aControl;
    }
    void BuildRows();
    void DisplayUpdateInfo();
    void ResetUpdateTasks();
    void SetUpdateTaskState(const QString& aMsg, TUpdateType aUpdateType, TUpdateNotifyState aState);
    void FinalizeRunningTasks();
    void SetUpdateSummary(const QString& aTitle, const QString& aMessage, TUpdateNotifyState aState,
                          bool aBusy, bool aShowIcon);
    void SetUpdateDetailsVisible(bool aExpanded);
    void SetLayoutUpdatesHeight();
    // A row's height: the item height, or more for a text that wraps at the page's width.
    int RowHeight(const TUpdateTaskControls& aRow) const;
    void SetEnableUpdate(bool aValue, bool aBusy);
    void ShowMsg(const QString& aText, bool aAni, bool aShowIcon);
    void AvailabilityAnswered(bool aAvailable);
    void CheckAnswered(bool aAvailable);
    void BeginUpdateFeedback();
    void StopLongWaitTimer();
    void ShowBusySummary();
    qint64 Elapsed() const;

    TAppSettings* fAppSettings = nullptr;
    QElapsedTimer fStopwatch;
    bool fUpdateFeedbackActive = false;
    bool fUpdateResultVisible = false;
    bool fUpdateFailed = false;
    bool fUpdateCompletionPending = false;
    TUpdateNotifyState fPendingUpdateState = TUpdateNotifyState::unsSucceeded;
    bool fManualUpdate = false;
    std::vector<TUpdateTaskControls> fRows;
    TDesignTexts fTexts;
    // One per Display: the context of its availability question, whose answer goes with it.
    std::unique_ptr<QObject> fAvailabilityContext;
    bool fAvailabilityPending = false;
    // The check button's question; one opening's question is unheard in the next.
    TServiceQuestion fCheck;
};
