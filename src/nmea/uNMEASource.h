#pragma once

#include "uJSONUtils.h"
#include "uNMEADataMessageQueue.h"
#include "uNMEASource_COM_Types.h"
#include "uObject.h"
#include "uSentenceTypes.h"
#include "uSet.h"
#include "uTrafficTypes.h"

#include <QString>

#include <atomic>
#include <bitset>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TCallGate;
class TNMEASource;
class TNMEASources;

enum class TSourceState : std::uint8_t { ssIsNew, ssIsStarting, ssIsRunning, ssIsPausing, ssIsTesting };
using TSourceStates = TSet<TSourceState, std::uint8_t>;

using TSourceID = std::uint8_t;
// A set of source ids 0..255.
class TSourceIDs {
public:
    void Include(int aID) {
        if (aID >= 0 && aID < 256)
            fBits.set(static_cast<std::size_t>(aID));
    }
    void Exclude(int aID) {
        if (aID >= 0 && aID < 256)
            fBits.reset(static_cast<std::size_t>(aID));
    }
    bool Contains(int aID) const {
        return aID >= 0 && aID < 256 && fBits.test(static_cast<std::size_t>(aID));
    }
    int Count() const { return static_cast<int>(fBits.count()); }

private:
    std::bitset<256> fBits;
};

enum class TNMEASourceAction { saAdd, saDelete, saChange };

enum class TConnectivityDiagCode {
    cdcNotTested,
    cdcNoPortName,
    cdcPortNotFound,
    cdcAccessDenied,
    cdcOpenFail,
    cdcScanAborted,
    cdcOpenOkNoNMEA,
    cdcNMEAFound,
    cdcWLSNoGPSSensorFound,
    cdcWLSGPSSensorFound,
    cdcWLSGPSSensorFoundNoFix,
    cdcWLSFixUnknownQuality,
    cdcWLSFixPoor,
    cdcWLSFixUsable,
    cdcWLSFixGoodGPS,
    cdcWLSFixGoodLocation,
    cdcWLSTestStartFailed,
    cdcTCPNoHost,
    cdcTCPNoPort,
    cdcTCPConnectionFailed,
    cdcTCPNoNMEA
};

// Kinds of serial devices (TDeviceType, with the serial port types), for their default
// display names.
constexpr int DeviceTypeCount = 6;

class INMEASourceObserver {
public:
    virtual ~INMEASourceObserver() = default;
    virtual void SourcesChanged(TNMEASource* aSource, TNMEASourceAction aAction) = 0;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TSourceProc = std::function<void(TNMEASource* aSource)>;
using TSourceResultProc = std::function<void(TNMEASource* aSource, bool aSuccess)>;

// An event that stays set until it is reset.
class TManualResetEvent {
public:
    explicit TManualResetEvent(bool aSignalled) : fSet(aSignalled) {}
    void SetEvent();
    void ResetEvent();
    // True when the event was (or became) set within aMilliseconds.
    bool WaitFor(std::uint32_t aMilliseconds);
    bool IsSet() const;

private:
    mutable std::mutex fLock;
    std::condition_variable fCond;
    bool fSet;
};

// The persisted options of a source.
class TNMEASource_options {
public:
    explicit TNMEASource_options(TNMEASource* aSource) : fSource(aSource) {}
    bool StartWithApp() const { return fStartWithApp; }
    bool UseChecksumValidation() const { return fUseChecksumValidation; }
    bool ForNavigationData() const { return fForNavigationData; }
    bool ForNavigationData_VDO() const { return fForNavigationData_VDO; }
    bool ForAISData() const { return fForAISData; }
    void SetStartWithApp(bool v) { Set(fStartWithApp, v); }
    void SetUseChecksumValidation(bool v) { Set(fUseChecksumValidation, v); }
    void SetForNavigationData(bool v) { Set(fForNavigationData, v); }
    void SetForNavigationData_VDO(bool v) { Set(fForNavigationData_VDO, v); }
    void SetForAISData(bool v) { Set(fForAISData, v); }
    bool GetCanLinkToRWO() const { return fForNavigationData || fForAISData; }
    QString AsString() const;
    TNotifyEvent fOnChanged;

private:
    void Set(bool& aField, bool aValue) {
        if (aField == aValue)
            return;
        aField = aValue;
        HasChanged();
    }
    void HasChanged() {
        if (fOnChanged)
            fOnChanged(nullptr);
    }
    TNMEASource* fSource;
    bool fStartWithApp = false;
    bool fUseChecksumValidation = false;
    bool fForNavigationData = false;
    bool fForNavigationData_VDO = false;
    bool fForAISData = false;
};

// Run-time flags of a source; never saved.
class TNMEASource_helpers {
public:
    explicit TNMEASource_helpers(TNMEASource* aSource) : fSource(aSource) {}
    QString AsString() const;
    TNMEASource* fSource;
    bool fCanSave = true;
    bool fIsSaving = false;
    bool fRestartForNavigationData = false;
    bool fRestartForAISData = false;
    bool fDeliversAISData = false;
    bool fDeliversNavigationData = false;
};

// The readers of one key of a stored source. A text of another type reads as empty; an
// integer that does not fit an int is kept as the nearest one that does, never cut into
// some other value; a missing key or one of another type leaves aValue as it was.
QString JSONStringKey(const TJSONValue& aObject, const char* aKey);
void ReadJSONInt(const TJSONValue& aObject, const char* aKey, int& aValue);

// One configured supplier of NMEA data. Sources are made, changed and freed on the main
// thread; a connectivity test runs on a thread of its own and reports through calls
// queued to the main thread.
class TNMEASource : public TObject {
public:
    TNMEASource();
    ~TNMEASource() override;
    TNMEASource(const TNMEASource&) = delete;
    TNMEASource& operator=(const TNMEASource&) = delete;

    virtual const char* ClassName() const = 0;
    virtual bool GetAvailable() { return true; }
    // Runs on the test thread. The base waits 100 to 999 ms (or until cancelled) and
    // answers true; every kind calls it first.
    virtual bool CheckConnectivity();
    virtual TJSONValue ToJSON() const;
    virtual void FromJSON(const TJSONValue& aJSONObject);
    virtual void CancelCheckConnectivity();
    virtual QString SettingsAsString() const = 0;

    // What the engine asks of a kind while it runs its sources (main thread), so that it
    // needs no knowledge of the kinds themselves.
    // True for a kind whose readers the serial port coordinator opens and closes, one
    // session per port: the engine starts, stops and deletes it, and trusts its data,
    // through that session.
    virtual bool RunsInPortSession() const { return false; }
    // Whether the source can start with the program now; when not, aWhyNot says why (for
    // the log). Only asked of sources that start with the program.
    virtual bool ReadyToAutoStart(QString& aWhyNot) {
        (void)aWhyNot;
        return true;
    }
    // Its reader reported its start, or that it reached its peer (a server, say).
    virtual void ReaderStarted() {}
    virtual void ReaderConnected() {}

    const QString& DisplayName() const { return fDisplayName; }
    void SetDisplayName(const QString& aValue);
    int ID() const { return fID; }
    void SetID(int aValue);
    TNMEASource_options& Options() { return *fOptions; }
    const TNMEASource_options& Options() const { return *fOptions; }
    TNMEASource_helpers& Helpers() { return *fHelpers; }
    const TNMEASource_helpers& Helpers() const { return *fHelpers; }
    TSentenceTypes SentenceTypes() const { return fSentenceTypes; }
    void SetSentenceTypes(TSentenceTypes aValue);
    TTrafficTypes DetectedTraffic() const { return fDetectedTraffic; }
    void SetDetectedTraffic(TTrafficTypes aValue);
    bool NMEAAvailable() const { return fNMEAAvailable; }
    void SetNMEAAvailable(bool aValue);
    QString Message() const { return fMessage; }
    void SetMessage(const QString& aValue) { fMessage = aValue; }
    QString TechnicalMessage() const { return fTechnicalMessage; }
    void SetTechnicalMessage(const QString& aValue) { fTechnicalMessage = aValue; }
    TConnectivityDiagCode DiagCode() const { return fDiagCode; }
    void SetDiagCode(TConnectivityDiagCode aValue) { fDiagCode = aValue; }
    TNotifyEvent OnChange() const { return fOnChange; }
    void SetOnChange(TNotifyEvent aValue) { fOnChange = std::move(aValue); }

    void HasChanged();
    bool GetIsNew() const { return fStates.Contains(TSourceState::ssIsNew); }
    void SetIsNew(bool aValue);
    bool GetIsRunning() const { return fStates.Contains(TSourceState::ssIsRunning); }
    void SetIsRunning(bool aValue);
    bool GetIsPausing() const { return fStates.Contains(TSourceState::ssIsPausing); }
    void SetIsPausing(bool aValue);
    bool GetIsTesting() const { return fStates.Contains(TSourceState::ssIsTesting); }
    void SetIsTesting(bool aValue);
    bool GetIsSaving() const { return fHelpers->fIsSaving; }
    void SetIsSaving(bool aValue) { fHelpers->fIsSaving = aValue; }
    void ResetStarted() { fStartedEvent.ResetEvent(); }
    bool WaitForStarted(std::uint32_t aMilliseconds) { return fStartedEvent.WaitFor(aMilliseconds); }

    bool GetCanDeliverTraffic() const;
    bool GetExpectedTrafficAvailable() const;
    bool GetIsCheckingConnectivity() const;
    int TimeOut() { return ++fTimeOutCounter; }
    bool TimedOut() const { return fTimeOutCounter > 2; }
    void TimeOutReset() { fTimeOutCounter = 0; }
    void TrackSentenceType(const QString& aSentence);

    // On the main thread. A test already running refuses with a log line and calls
    // neither callback.
    void StartCheckConnectivity(TSourceProc aOnStart, TSourceResultProc aOnComplete);
    bool WaitForConnectivityCheckToFinish(std::uint32_t aMilliseconds);
    bool TryBeginConnectivity();
    void EndConnectivity();

protected:
    // Whether the running test was cancelled (kinds poll it in long tests).
    bool TestCancelled() const;
    // Whether the calling thread runs this program's connectivity test (false for a direct
    // call of CheckConnectivity).
    bool InConnectivityTest() const;
    void DoOptionsChanged();

    QString fDisplayName;
    int fID = -1;
    std::unique_ptr<TNMEASource_options> fOptions;
    TSentenceTypes fSentenceTypes;
    std::unique_ptr<TNMEASource_helpers> fHelpers;
    TTrafficTypes fDetectedTraffic;
    bool fNMEAAvailable = false;
    QString fMessage;
    QString fTechnicalMessage;
    int fTimeOutCounter = 0;
    TConnectivityDiagCode fDiagCode = TConnectivityDiagCode::cdcNotTested;
    TNotifyEvent fOnChange;
    TSourceStates fStates;

public:
    struct TTestThread;

private:
    friend class TNMEASources;
    void RunTest(const std::shared_ptr<TTestThread>& aTest);

    std::shared_ptr<TTestThread> fTestConnectivityThread;
    TManualResetEvent fConnectivityDone{true};
    std::atomic<int> fConnBusy{0};
    TManualResetEvent fStartedEvent{false};
    // Closed when the source goes, so that no call queued by a test reaches it.
    std::shared_ptr<TCallGate> fGate = std::make_shared<TCallGate>();
};

// Factories of the source kinds, by class name.
using TNMEASourceClass = std::function<std::unique_ptr<TNMEASource>()>;
void RegisterNMEASourceClass(const QString& aClassName, TNMEASourceClass aFactory);
// The factory of aClassName, or an empty function.
TNMEASourceClass FindNMEASourceClass(const QString& aClassName);

// The configured sources, kept in "SourceProfiles.json". Used on the main thread only.
class TNMEASources : public TObject {
public:
    TNMEASources();
    ~TNMEASources() override;
    TNMEASources(const TNMEASources&) = delete;
    TNMEASources& operator=(const TNMEASources&) = delete;

    template <typename T> T* AddSource() { return static_cast<T*>(AddSource(T::StaticClassName())); }
    TNMEASource* AddSource(const QString& aClassName);
    std::unique_ptr<TNMEASource> NewSource(const QString& aClassName) const;
    int Add(std::unique_ptr<TNMEASource> aSource);
    // Takes a source made elsewhere (a detected device) into the list as AddSource does.
    TNMEASource* AddExisting(std::unique_ptr<TNMEASource> aSource);
    void DeleteSource(TNMEASource* aSource);
    void Clear();

    int Count() const { return static_cast<int>(fItems.size()); }
    TNMEASource* Items(int aIndex) const { return fItems.at(static_cast<std::size_t>(aIndex)).get(); }
    TNMEASource* ByID(int aID) const;
    bool HasSource(int aID) const { return ByID(aID) != nullptr; }
    bool HasSource(const QString& aClassName) const;
    bool Contains(const TNMEASource* aSource) const;
    QString SourceDisplayName(int aID) const;
    int GetUniqueID() const;
    // aName when no display name begins with it, else "aName (n)" with the first n for
    // which that name is free as well.
    QString GetUniqueDisplayname(const QString& aName) const;

    TNMEASource* DeliversNavigationData() const;
    TNMEASource* DeliversAISData() const;
    void SetSourceDeliveringNavigationData(TNMEASource* aSource);
    void SetSourceDeliveringAISData(TNMEASource* aSource);
    void ClearRestartFlags();
    int CountAutostartSources() const;
    int CountPausedSources() const;

    bool UseChecksumValidation() const { return fUseChecksumValidation; }
    void SetUseChecksumValidation(bool aValue);
    bool AutoDetect() const { return fAutoDetect; }
    void SetAutoDetect(bool aValue);
    int PreferredNavigationSourceID() const { return fPreferredNavigationSourceID; }
    void SetPreferredNavigationSourceID(int aValue);
    int PreferredAISSourceID() const { return fPreferredAISSourceID; }
    void SetPreferredAISSourceID(int aValue);
    QString GetDefaultCOMName(TDeviceType aDeviceType) const;
    void SetDefaultCOMName(TDeviceType aDeviceType, const QString& aName);

    void RegisterObserver(INMEASourceObserver* anObserver);
    void UnRegisterObserver(INMEASourceObserver* anObserver);
    void SourcesChanged(TNMEASource* aSource, TNMEASourceAction aAction);
    void DoSourceChanged(TObject* Sender);

    void LoadFromFile(const QString& aFileName);
    // Raises on a write error. Refuses (with a log line) while the file last loaded was
    // damaged and the user has not changed the sources since.
    void SaveToFile(const QString& aFileName = QString());
    void FromJSONObject(const TJSONValue& aJSONObject);
    TJSONValue ToJSONObject() const;

    const QString& Filename() const { return fFilename; }
    // Where the damaged file of the last load was copied; empty when it loaded well.
    const QString& DamagedCopy() const { return fDamagedCopy; }
    bool SaveBlocked() const { return fSaveBlocked; }
    // The user changed the sources: saving may replace a damaged file again.
    void SourcesEditedByUser() { fSaveBlocked = false; }

private:
    void LoadFailed(const QString& aFileName);
    void Wire(TNMEASource* aSource);

    std::vector<std::unique_ptr<TNMEASource>> fItems;
    QString fFilename;
    bool fUseChecksumValidation = false;
    bool fAutoDetect = true;
    int fPreferredNavigationSourceID = -1;
    int fPreferredAISSourceID = -1;
    QString fDefaultNames[DeviceTypeCount];
    std::vector<INMEASourceObserver*> fObservers;
    // Entries of kinds this build does not know, written back as they were.
    std::vector<TJSONValue> fForeignProfiles;
    QString fDamagedCopy;
    bool fSaveBlocked = false;
    std::shared_ptr<TCallGate> fGate;
};
