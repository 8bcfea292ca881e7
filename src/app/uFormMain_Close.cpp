// The main window's auto-save and its close in two passes.
//
// Auto-save: the timer takes a copy of the changed settings groups (and of the map frame's
// routes and tracks) on the main thread, where they are changed, and a pool task writes that
// copy under the global save lock. Whatever the writing raises is logged; the lock is always
// left and AutoSave_End always reaches the main thread, so the next save and the close never
// wait for a task that has already ended.

#include "uAISManager.h"
#include "uAccountSessionStart.h"
#include "uDM_Language.h"
#include "uDM_NMEAEngine.h"
#include "uDirectories.h"
#include "uFormMain.h"
#include "uFormMain_EngineEvents.h"
#include "uFormMain_Inspector.h"
#include "uFormMain_RouteSync.h"
#include "uFormMain_Updates.h"
#include "uFormSplash.h"
#include "uFormat.h"
#include "uFrameInitialize.h"
#include "uFrameMap.h"
#include "uFrameNotification.h"
#include "uGeneralSettings.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uMainWindowHooks.h"
#include "uNMEAFilter.h"
#include "uNMEASource.h"
#include "uNMEASource_COM.h"
#include "uRWONotifier.h"
#include "uRWOSubscriptionManager.h"
#include "uRWO_AIS.h"
#include "uRWO_Ship.h"
#include "uSettingsObject.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QProgressBar>
#include <QThreadPool>

#include <chrono>

namespace {
QString BoolText(bool aValue) {
    return aValue ? QStringLiteral("True") : QStringLiteral("False");
}
} // namespace

void TFormMain::TAutoSaveTask::SetFinished() {
    {
        std::lock_guard lock(Lock);
        Finished = true;
    }
    Ended.notify_all();
}

bool TFormMain::TAutoSaveTask::WaitFor(int aMs) {
    std::unique_lock lock(Lock);
    return Ended.wait_for(lock, std::chrono::milliseconds(aMs), [this] { return Finished; });
}

// Auto-save ------------------------------------------------------------------------------------

void TFormMain::timerAutoSaveTimer() {
    if (fAutoSaveTask)
        return; // a save is running
    timerAutoSave.stop();
    std::function<void()> writeMapDocuments;
    const bool prepared = RunLogged("TFormMain.timerAutoSaveTimer", [&] {
        fSettings->TakeSnapshot();
        if (TMainWindowHooks::PrepareMapDocumentsSave)
            writeMapDocuments = TMainWindowHooks::PrepareMapDocumentsSave(fFrameMap);
    });
    if (!prepared) {
        if (!fIsClosing)
            timerAutoSave.start();
        return;
    }
    auto task = std::make_shared<TAutoSaveTask>();
    fAutoSaveTask = task;
    TSettings* settings = fSettings.get();
    const std::weak_ptr<bool> alive = fAlive;
    // The window waits for the task before the settings go (FormDestroy), so the task may use
    // them; the window itself is reached only from the main thread, while it is alive.
    auto toMain = [this, alive](void (TFormMain::*aCall)()) {
        QueueToMain([this, alive, aCall] {
            if (const auto a = alive.lock(); a && *a)
                (this->*aCall)();
        });
    };
    QThreadPool::globalInstance()->start([task, settings, writeMapDocuments, toMain] {
        toMain(&TFormMain::AutoSave_Start);
        RunLogged("TFormMain.AutoSave", [&] {
            std::lock_guard lock(gLock);
            settings->WriteSnapshot();
            if (writeMapDocuments)
                writeMapDocuments();
        });
        // The report is queued before the task counts as ended, so whoever sees the end finds
        // the report in the queue.
        toMain(&TFormMain::AutoSave_End);
        task->SetFinished();
    });
}

void TFormMain::AutoSave_Start() {}

void TFormMain::AutoSave_End() {
    LogDetailed(QStringLiteral("AutoSaved"));
    fAutoSaveTask.reset();
    if (!fIsClosing && !paramDisableAutosave)
        timerAutoSave.start();
}

// Close ----------------------------------------------------------------------------------------

void TFormMain::closeEvent(QCloseEvent* aEvent) {
    if (fClosed) {
        aEvent->accept();
        return;
    }
    bool canClose = false;
    if (!RunLogged("TFormMain.FormCloseQuery", [&] { canClose = FormCloseQuery(); }))
        canClose = fCloseConfirmed; // a confirmed close that failed half-way still closes
    if (canClose) {
        fClosed = true;
        aEvent->accept();
        if (OnClosed)
            OnClosed();
    } else {
        aEvent->ignore();
    }
}

void TFormMain::SystemStop() {
    if (fClosed)
        return;
    if (!fSystemStop)
        Log(QStringLiteral("TFormMain.SystemStop - the system asks the program to stop: closing without "
                           "questions"));
    fSystemStop = true;
    // A question open now (the user's own close, or any other) would hold the close: it goes
    // unanswered, which its asker takes as a no.
    if (NotifyDlg && NotifyDlg->isVisible())
        NotifyDlg->NotifyClose(true);
    if (!fSystemStopRetry.isActive()) {
        fSystemStopRetry.setInterval(250);
        connect(&fSystemStopRetry, &QTimer::timeout, this, [this] {
            if (fClosed)
                fSystemStopRetry.stop();
            else
                close();
        });
        fSystemStopRetry.start();
    }
    close();
}

bool TFormMain::FormCloseQuery() {
    Log(QStringLiteral("TFormMain.FormCloseQuery"));
    if (fCloseQueryPending)
        return false; // an earlier request still waits for the map frame
    if (fCloseConfirmed) {
        ConfirmedClose();
        return true;
    }
    if (fRouteSync && fRouteSync->BlocksClose()) {
        // At a stop of the system the close is tried again until the sync has ended.
        if (!fSystemStop)
            Notify(TMsgDlgType::mtWarning,
                   InlineText(QStringLiteral(
                       "De app is bezig met het synchroniseren van routes. Een moment geduld graag.")));
        return false;
    }
    if (fUpdates && fUpdates->RunBusy()) {
        // The update cannot be interrupted: the user closes again once it has ended.
        if (!TFrameInitialize::Instance() && !fSystemStop)
            Notify(TMsgDlgType::mtWarning,
                   InlineText(QStringLiteral("De app is bezig met een update die niet kan worden "
                                             "onderbroken. Een moment geduld graag.")));
        return false;
    }
    fCloseQueryPending = true;
    const std::weak_ptr<bool> alive = fAlive;
    const TFrameMap::TCloseQuestions questions =
        fSystemStop ? TFrameMap::TCloseQuestions::cqNone : TFrameMap::TCloseQuestions::cqAsk;
    fFrameMap->CloseQueryAsync(questions, [this, alive](bool aCanClose) {
        if (const auto a = alive.lock(); !a || !*a)
            return;
        fCloseQueryPending = false;
        if (!aCanClose)
            return;
        fCloseConfirmed = true;
        // Always through the queue, also when the answer came at once: the close must not
        // run inside the close request that asked.
        QTimer::singleShot(0, this, [this] { close(); });
    });
    return false;
}

void TFormMain::ProcessQueuedCalls() {
    // Calls queued by workers are posted events: deliver every one that is waiting.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormMain::SetCloseProgress(int aValue) {
    pbClose->setValue(aValue);
    pbClose->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormMain::ConfirmedClose() {
    fIsClosing = true;
    StopTimers();
    // A session start still talking to the account service ends here: the account module goes
    // before the window does.
    fAccountSession.reset();

    StopEngine();
    ProcessQueuedCalls();

    for (int i = 0; i < fEngine->Sources()->Count(); ++i) {
        const auto* com = dynamic_cast<const TNMEASource_COM*>(fEngine->Sources()->Items(i));
        if (com == nullptr || com->COMPort_LogFilename().isEmpty() ||
            !QFile::exists(com->COMPort_LogFilename()))
            continue;
        RunLogged("TFormMain.FormCloseQuery", [&] {
            LogAppend(com->COMPort_LogFilename());
            QFile::remove(com->COMPort_LogFilename());
        });
    }
    SaveAccountPath();

    delete FormSplash;
    HideMainInspector();
    if (NotifyDlg)
        NotifyDlg->NotifyClose(true);
    rectClose->setGeometry(layoutMain->rect());
    rectClose->show();
    rectClose->raise();
    SetCloseProgress(100);

    RunLogged("TFormMain.FormCloseQuery", [&] { fAISManager->Cache().SaveToFile(gAISCacheFilename); });
    SetCloseProgress(90);

    LogNMEASettings();
    RWOShip.reset();
    RWO_AIS.reset();
    if (AISManager == fAISManager.get())
        AISManager = nullptr;
    fAISManager.reset();

    // The bounds of the normal window, also when it is maximised now, and whether it is: the
    // next start maximises it again.
    TGeneralSettings* general = fSettings->GeneralSettings();
    const QRect bounds = isMaximized() ? normalGeometry() : geometry();
    if (bounds.width() > 0 && bounds.height() > 0) {
        general->SetFormPsnX(bounds.x());
        general->SetFormPsnY(bounds.y());
        general->SetFormWidth(bounds.width());
        general->SetFormHeight(bounds.height());
    }
    general->SetFormMaximized(isMaximized());
    Log(Format(QStringLiteral("Window at close: %s, w x h: %d, %d"),
               {isMaximized() ? QStringLiteral("maximised") : QStringLiteral("normal"), width(), height()}));
    SetCloseProgress(60);

    FinalSave();
    SetCloseProgress(30);
    Log(QStringLiteral("Hide Master"));
    SetCloseProgress(10);
    Log(QStringLiteral("Remove settings frame"));
    ProcessQueuedCalls();
}

void TFormMain::StopEngine() {
    if (!fEngine)
        return;
    fEngine->OnLog = nullptr;
    if (fEngineEvents)
        fEngineEvents->Unbind();
    fEngine->SetOnQueueMetadataChange(nullptr);
    // The end of the readers is no longer reported: their playback windows go now.
    while (!fListFilePlaybackControls.empty()) {
        if (TFormFilePlaybackControls* window = fListFilePlaybackControls.front())
            RemoveFilePlaybackControls(window);
        else
            fListFilePlaybackControls.erase(fListFilePlaybackControls.begin());
    }
    if (fEngine->RWOSubscriptionManager())
        fEngine->RWOSubscriptionManager()->SetOnNotify(nullptr);
    RunLogged("TFormMain.FormCloseQuery", [&] { fEngine->Stop(); });
}

void TFormMain::LogNMEASettings() {
    RunLogged("TFormMain.LogNMEASettings", [&] {
        Log(QStringLiteral("NMEAEngine Settings"));
        Log(QStringLiteral("  Sources"));
        for (int i = 0; i < fEngine->Sources()->Count(); ++i) {
            const TNMEASource* source = fEngine->Sources()->Items(i);
            Log(Format(QStringLiteral("    Name: %s (ID %d)"), {source->DisplayName(), source->ID()}));
            Log(Format(QStringLiteral("      Options: %s"), {source->Options().AsString()}));
            Log(Format(QStringLiteral("      Settings: %s"), {source->SettingsAsString()}));
        }
        const TNMEAFilter* filter = fEngine->Filter();
        Log(QStringLiteral("  Filter settings"));
        Log(Format(QStringLiteral("    Enabled: %s"), {BoolText(filter->GetEnabled())}));
        Log(Format(QStringLiteral("    Mode: %s"), {TFilterModeHelper::ToString(filter->GetFilterMode())}));
        Log(Format(QStringLiteral("    Sentences: %s"), {filter->SentencesAsString()}));
        Log(QStringLiteral("  Related settings"));
        Log(Format(QStringLiteral("    UseVDO for NavData: %s"), {BoolText(RWOShip && RWOShip->UseVDO())}));
        Log(Format(QStringLiteral("    CoG/SoG calculation mode: %s"),
                   {CoGSoGCalculationModeToString(fEngine->GetCoGSoGCalculationMode())}));
        Log(Format(QStringLiteral("    Native CoG/SoG timeout: %d ms"),
                   {int(fEngine->GetNativeMotionTimeoutMS())}));
    });
}

void TFormMain::FinalSave() {
    Log(QStringLiteral("Final autosave"));
    timerAutoSave.stop();
    if (const std::shared_ptr<TAutoSaveTask> task = fAutoSaveTask) {
        // The running save ends with AutoSave_End, itself a queued call.
        while (fAutoSaveTask) {
            const bool ended = task->WaitFor(50);
            ProcessQueuedCalls();
            if (ended && fAutoSaveTask) {
                // The task is over and its report has been handled or dropped: nothing to wait for.
                LogWarning(QStringLiteral("TFormMain.FinalSave - auto-save ended without its report"));
                fAutoSaveTask.reset();
            }
        }
    }
    // What changed since the running save took its copy (the window bounds at least) is
    // written now; a save without a change writes nothing.
    SaveDirectly();
}

void TFormMain::SaveDirectly() {
    RunLogged("TFormMain.FinalSave", [&] {
        std::lock_guard lock(gLock);
        fSettings->SaveProperties();
        if (TMainWindowHooks::PrepareMapDocumentsSave)
            if (const std::function<void()> write = TMainWindowHooks::PrepareMapDocumentsSave(fFrameMap))
                write();
    });
}
