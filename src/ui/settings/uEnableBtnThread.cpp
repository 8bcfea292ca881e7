/*
 * Runs the availability check once on its own thread and sends what it finds to the main thread.
 * Start launches Execute, which copies the handlers and texts and hands calls to Post; Decide
 * turns the readings into what the page shows. The worker, the queued calls and the object share
 * fState, which lives as long as a queued call still holds it. Its Terminated flag silences
 * pending calls, and its Finished flag tells the destructor that the thread can be joined.
 */
#include "uEnableBtnThread.h"

#include "uCheckInternet.h"
#include "uDM_UpdateService.h"
#include "uGuardedCall.h"
#include "uMainThread.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>

TEnableBtnThread::TEnableBtnThread() = default;

TEnableBtnThread::~TEnableBtnThread() {
    // Termination comes first, so that answers still in the queue do nothing when the loop below
    // runs them.
    Terminate();
    // A worker that was never started never sets Finished, so the loop below would not end.
    if (!fThread.joinable())
        return;
    // The update service's request logs through calls the worker waits for on the main
    // thread: serve them while waiting (they see the termination and the page is not touched).
    while (!fState->Finished.load()) {
        // Only the main thread can serve its own queue; another thread can just look again every 5
        // ms.
        if (IsMainThread())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    fThread.join();
}

// Only sets the flag. A running IsAvailable call is not interrupted; Execute looks at the flag
// before and after it.
void TEnableBtnThread::Terminate() {
    fState->Terminated.store(true);
}

void TEnableBtnThread::Start() {
    // The thread stays joinable after Execute has ended, until the destructor joins it, so one
    // object runs its check at most once.
    if (fThread.joinable())
        return;
    fThread = std::thread([this] {
        RunLogged("TEnableBtnThread.Execute", [this] { Execute(); });
        // The last step of the thread, reached on the early returns of Execute too; the destructor
        // waits for it.
        fState->Finished.store(true);
    });
}

// Called on the worker. An empty call is dropped here, since invoking an empty std::function
// throws.
void TEnableBtnThread::Post(std::function<void()> aCall) {
    if (fState->Terminated.load() || !aCall)
        return;
    QueueToMain([state = fState, aCall = std::move(aCall)] {
        // Termination can be requested between queuing and running, so the flag is tested again.
        // The state is held by value because the object may be gone by then.
        if (!state->Terminated.load())
            RunLogged("TEnableBtnThread.Callback", [&] { aCall(); });
    });
}

// The first busy reason in the order update, layers, areas gives the text, and being busy outranks
// being unavailable. With only an area download running and the service available, Busy is true,
// ServiceAvailable false, Icon false and BusyAndIcon false. Idle and available leaves the text
// empty.
TEnableBtnThread::TDecision
TEnableBtnThread::Decide(bool aAvailable, bool aUpdating, bool aLayersLoading, bool aAreasDownloading,
                         const QString& aOtherUpdateRunning, const QString& aDataBeingLoaded,
                         const QString& aChartsBeingLoaded, const QString& aServiceUnavailable) {
    TDecision d;
    d.Busy = aUpdating || aLayersLoading || aAreasDownloading;
    d.ServiceAvailable = aAvailable && !d.Busy;
    if (aUpdating)
        d.Text = aOtherUpdateRunning;
    else if (aLayersLoading)
        d.Text = aDataBeingLoaded;
    else if (aAreasDownloading) {
        d.Text = aChartsBeingLoaded;
        d.Icon = false;
    } else if (!aAvailable)
        d.Text = aServiceUnavailable;
    d.BusyAndIcon = d.Busy && d.Icon;
    return d;
}

void TEnableBtnThread::Execute() {
    // The handlers are copied so that the posted calls do not refer to this object.
    const TOnShowMsgEvent showMsg = OnShowMsg;
    const TOnServiceAvailableEvent serviceAvailable = OnServiceAvailable;
    const TOnLogStatusEvent logStatus = OnLogStatus;
    auto postShowMsg = [&](const QString& aText, bool aAni, bool aIcon) {
        if (showMsg)
            Post([showMsg, aText, aAni, aIcon] { showMsg(aText, aAni, aIcon); });
    };
    auto postAvailable = [&](bool aAvailable, bool aBusy) {
        if (serviceAvailable)
            Post([serviceAvailable, aAvailable, aBusy] { serviceAvailable(aAvailable, aBusy); });
    };

    // Without a Checker the user counts as not offline and the service is asked.
    if (Checker && Checker->InternetUseMode() == TInternetUseMode::iumOfflineByUser) {
        postAvailable(false, false);
        postShowMsg(MsgServiceUnavailable, false, true);
        return;
    }
    postShowMsg(MsgConnecting, true, true);
    if (Terminated())
        return;
    // The slow step; it runs here so that the main thread stays free.
    const bool available = Service && Service->IsAvailable();
    if (Terminated())
        return;
    // The busy flags belong to the main thread: they are read there, with the answer.
    TDM_UpdateService* service = Service;
    const std::function<bool()> layersLoadingOf = LayersLoading;
    const std::function<bool()> areasDownloadingOf = AreasDownloading;
    const QString msgOtherUpdateRunning = MsgOtherUpdateRunning, msgDataBeingLoaded = MsgDataBeingLoaded,
                  msgChartsBeingLoaded = MsgChartsBeingLoaded, msgServiceUnavailable = MsgServiceUnavailable;
    // Decide is static, so this copy capture does not take in the object itself. Using a member
    // here would, and the call can outlive the object. The service must still exist when the call
    // runs, unless termination was requested.
    Post([=] {
        const bool updating = service && service->IsUpdating();
        const bool layersLoading = layersLoadingOf && layersLoadingOf();
        const bool areasDownloading = areasDownloadingOf && areasDownloadingOf();
        if (logStatus)
            logStatus(updating, layersLoading, areasDownloading, available);
        const TDecision d =
            Decide(available, updating, layersLoading, areasDownloading, msgOtherUpdateRunning,
                   msgDataBeingLoaded, msgChartsBeingLoaded, msgServiceUnavailable);
        if (serviceAvailable)
            serviceAvailable(d.ServiceAvailable, d.BusyAndIcon);
        if (showMsg)
            showMsg(d.Text, d.Busy, d.Icon);
    });
}
