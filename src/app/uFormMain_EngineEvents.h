#pragma once

// The main window's reactions to what the boat-data engine reports about its sources: serial
// devices found, tested, back or gone, port errors, silent sources, the engine's overall state
// and a source that asks to take over a delivery. They become notifications on the bar, the
// GPS glyph and the AIS button, and calls to the map frame.
//
// Serial events come in bursts (a device that reconnects, a port that fails again and again):
// restored connections are collected for 350 ms and port errors for 3 s, and each collection
// becomes one message. A port error is only reported for a source that is still down by then.
// After serial changes the navigation and AIS suppliers are chosen again, 350 ms after the last
// change and retried until the engine's connections have settled.
//
// Names in the messages come from the sources file and the system's port names; the messages
// are HTML with links that run typed commands, so every name is escaped.
//
// Main thread only: the engine raises its events there.

#include "uDM_NMEAEngine.h"
#include "uDialogTypes.h"

#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class TFormMain;
class TNMEASource;
class TSourceIDs;
enum class TReadingThreadState;

class TFrameSettings_sourcemanager;
class TFormMainEngineEvents {
public:
    static constexpr int cArrivalCollectMs = 350;
    static constexpr int cErrorCollectMs = 3000;
    static constexpr int cSupplierSelectionMs = 350;
    static constexpr int cTimeOutSeconds = 90;
    static constexpr int cNotReceivingSeconds = 60;
    static constexpr int ERROR_COM_PORT = 9014;
    static constexpr int ERROR_WLS_ACCESSDENIED = 9202;

    explicit TFormMainEngineEvents(TFormMain& aForm);
    ~TFormMainEngineEvents();
    TFormMainEngineEvents(const TFormMainEngineEvents&) = delete;
    TFormMainEngineEvents& operator=(const TFormMainEngineEvents&) = delete;

    // Binds the engine's events to this object; Unbind lets go of them and stops the timers.
    void Bind(TNMEAEngine& aEngine);
    void Unbind();

    void DoReceiveThreadState(TObject* Sender, int aSourceID, TReadingThreadState aState);
    void DoNMEAAutoStart(TObject* Sender, TNMEASource* aSource);
    void DoNMEADeviceArrival(TObject* Sender, TNMEASource* aSource, TDeviceArrivalState aState);
    void DoNMEAScanDetect(TObject* Sender, TNMEASource* aSource, TDeviceArrivalState aState);
    void DoNMEADeviceRemoval(TObject* Sender, const TSourceIDs& aSourceIDs);
    void DoNMEAEngineStateChange(TObject* Sender);
    void DoNMEALogSentenceReceived(TObject* Sender, int aSourceID, const QString& aMsg);
    void DoNMEAReadingError(TObject* Sender, int aSourceID, const QString& aMessage, int aErrorCode);
    void DoNMEATimeOut(TObject* Sender, int aSourceID);
    // A silent source sends again: its notice leaves the bar when it is still on show.
    void DoNMEAReceivingAgain(TObject* Sender, int aSourceID);
    // Answers through aAnswer: at once, or when the user closed the delivery dialog.
    void DoNMEARequestStartConfirmationFlex(TObject* Sender, TNMEASource* aSource,
                                            TConfirmationAnswer aAnswer);

    void ScheduleDataSupplierSelection();
    void DoDataSupplierSelection();
    void DoPendingCOMArrivalNotification();
    void DoPendingCOMErrorNotification();
    void ShowNMEAEngineState(TEngineStates aStates);
    // The glyph, its hint and whether the panel takes clicks, without touching the values
    // (also after a change of language); true when no position source is active.
    bool ShowGPSState(TEngineStates aStates);

    // The source-delivery dialog: for one source, or for all (aSource null); aOnDone gets
    // whether the user confirmed, once the dialog closed. Until it is set a source that asks is
    // let through, as the engine does without a listener.
    std::function<void(TNMEASource* aSource, std::function<void(bool aConfirmed)> aOnDone)> OnSelectDelivery;

    QTimer& COMArrivalNotificationTimer() { return fCOMArrivalNotificationTimer; }
    QTimer& COMErrorNotificationTimer() { return fCOMErrorNotificationTimer; }
    QTimer& DataSupplierSelectionTimer() { return fDataSupplierSelectionTimer; }
    bool ArrivalPending(int aSourceID) const { return fPendingCOMArrivals.count(aSourceID) != 0; }
    bool ErrorPending(int aSourceID) const { return fPendingCOMErrors.count(aSourceID) != 0; }

private:
    // The source manager page when the side bar shows it, else null.
    TFrameSettings_sourcemanager* ShownSourceManager() const;
    TNMEASource* SourceByID(int aSourceID) const;
    // A notification on the bar after a visible one was closed.
    void NotifyFresh(TMsgDlgType aType, const QString& aText);
    void ShowAISButton();
    // Every source reported as changed and the AIS button shown again after a delivery choice.
    void ReportDeliveryChanged();

    TFormMain& fForm;
    TNMEAEngine* fEngine = nullptr;
    std::map<std::int32_t, bool> fPendingCOMArrivals;
    std::map<std::int32_t, bool> fPendingCOMErrors;
    std::map<int, QString> fSilentNotices; // the silence notice shown per source
    QTimer fCOMArrivalNotificationTimer;
    QTimer fCOMErrorNotificationTimer;
    QTimer fDataSupplierSelectionTimer;
    // Answers of the delivery dialog that come after this object went are dropped.
    std::shared_ptr<char> fAlive = std::make_shared<char>();
};

// aName as plain text inside an HTML message: it can neither add markup nor a link.
QString EscapedName(const QString& aName);
