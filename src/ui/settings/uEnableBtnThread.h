#pragma once

// The about page's worker that decides whether the update button may be used: the update
// service is asked whether it answers (a request of its master control file, which can take a
// minute on a slow server), and whether an update, a layer load or an area download keeps the
// program busy. Its answers reach the page as queued calls on the main thread, so the worker
// never waits for the main thread; every answer is dropped once termination was requested.
//
// The answers, in order: OnShowMsg with the connecting text, then, once the service has
// answered, OnLogStatus (the program state; the busy flags are read on the main thread, where
// they are kept), OnServiceAvailable and OnShowMsg. Offline by the user's choice, nothing is asked and only
// the last two come.

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class TDM_UpdateService;
class TCheckInternet;

using TOnShowMsgEvent = std::function<void(const QString& aText, bool aAni, bool aShowIcon)>;
using TOnServiceAvailableEvent = std::function<void(bool aAvailable, bool aBusy)>;
using TOnLogStatusEvent =
    std::function<void(bool aUpdating, bool aLayersLoading, bool aAreasDownloading, bool aAvailable)>;

class TEnableBtnThread {
public:
    TEnableBtnThread();
    // Requests termination and waits for the worker; the main thread's queue keeps being
    // served meanwhile, so a worker inside a call that waits for the main thread can end.
    ~TEnableBtnThread();
    TEnableBtnThread(const TEnableBtnThread&) = delete;
    TEnableBtnThread& operator=(const TEnableBtnThread&) = delete;

    // What the worker reads (set before Start); a null service reads as not available.
    TDM_UpdateService* Service = nullptr;
    TCheckInternet* Checker = nullptr;
    std::function<bool()> LayersLoading;
    std::function<bool()> AreasDownloading;

    QString MsgOtherUpdateRunning;
    QString MsgDataBeingLoaded;
    QString MsgChartsBeingLoaded;
    QString MsgServiceUnavailable;
    QString MsgConnecting;

    TOnShowMsgEvent OnShowMsg;
    TOnServiceAvailableEvent OnServiceAvailable;
    TOnLogStatusEvent OnLogStatus;

    void Start();
    void Terminate();
    bool Terminated() const { return fState->Terminated.load(); }
    bool Finished() const { return fState->Finished.load(); }

    // What the page is told for the worker's readings.
    struct TDecision {
        bool ServiceAvailable = false;
        bool Busy = false;
        bool Icon = true;
        bool BusyAndIcon = false;
        QString Text;
    };
    static TDecision Decide(bool aAvailable, bool aUpdating, bool aLayersLoading, bool aAreasDownloading,
                            const QString& aOtherUpdateRunning, const QString& aDataBeingLoaded,
                            const QString& aChartsBeingLoaded, const QString& aServiceUnavailable);

private:
    struct TState {
        std::atomic<bool> Terminated{false};
        std::atomic<bool> Finished{false};
    };
    void Execute();
    // Queues aCall to the main thread; it runs only when termination was not requested by then.
    void Post(std::function<void()> aCall);

    std::shared_ptr<TState> fState = std::make_shared<TState>();
    std::thread fThread;
};
