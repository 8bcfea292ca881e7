/*
 * Carries out the resets and start-up updates of the main window, from trigger to the start of the
 * update. RequestReset guards and stores the trigger in the global gUpdateResetTrigger,
 * PerformReset may first ask for account data, and ContinueReset prepares the window, wipes what
 * the trigger calls for and hands over to TFormMainUpdates. In the other direction the update code
 * asks here, through hooks set in the constructor, whether the servers can be reached. Questions
 * run on a worker or in open dialogs, so their answers come later on the main thread and first
 * check fAlive, as this object may be gone by then.
 */
#include "uFormMain_Reset.h"

#include "uAccountSettings.h"
#include "uDM_Language.h"
#include "uDM_NMEAEngine.h"
#include "uDirectories.h"
#include "uDlgFirstTime.h"
#include "uDlgUpdateUnavailable.h"
#include "uFormMain.h"
#include "uFormMain_Updates.h"
#include "uFormat.h"
#include "uFrameInitialize.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uFrameNotification.h"
#include "uFrameReset.h"
#include "uFrameSearchbar.h"
#include "uGeneralSettings.h"
#include "uGuardedCall.h"
#include "uIniFile.h"
#include "uLayers.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uNMEASource.h"
#include "uPowerState.h"
#include "uResetFolders.h"
#include "uSettingsObject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTextStream>

// Fills the two replaceable questions, ServicesAvailable and AskCredentials, and hooks this object
// into the updates. Both references are kept, so the owner and the updates must outlive this
// object.
TFormMainReset::TFormMainReset(TFormMain& aOwner, TFormMainUpdates& aUpdates)
    : fOwner(aOwner), fUpdates(aUpdates) {
    // CheckInternet is looked up at the time of the call, and without a checker the services count
    // as unavailable.
    ServicesAvailable = [](TInternetServices aServices, TInternetServices& aUnavailable) {
        return CheckInternet && CheckInternet->ServiceAvailable(aServices, aUnavailable);
    };
    AskCredentials = [this](bool aSkipLanguage, std::function<void(const QString&, const QString&)> aOnDone) {
        // Open, not run in a loop of its own: the answer comes when the wizard closes.
        auto* wizard = new TDlgFirstTime(&fOwner);
        TDlgFirstTime::DlgFirstTime = wizard;
        wizard->SetSkipChooseLanguage(aSkipLanguage);
        wizard->setAttribute(Qt::WA_DeleteOnClose, true);
        // The result code is ignored, so a cancelled wizard answers too, with whatever its fields
        // hold. Reading them here works because Qt deletes a closed dialog only later, from the
        // event loop.
        QObject::connect(wizard, &QDialog::finished, wizard, [wizard, aOnDone](int) {
            // A newer wizard may have taken the global pointer meanwhile; then it stays as it is.
            if (TDlgFirstTime::DlgFirstTime == wizard)
                TDlgFirstTime::DlgFirstTime = nullptr;
            aOnDone(wizard->EMail(), wizard->Password());
        });
        wizard->open();
    };
    // These hooks capture this object, so the destructor has to take them out again.
    fUpdates.ResetServicesAvailableAsync = [this](std::function<void(bool)> aOnResult) {
        ResetServicesAvailableAsync(std::move(aOnResult));
    };
    fUpdates.ResetPreparing = [this] { return Preparing(); };
    fUpdates.OnResetProgress = [](const QString& aMsg, TUpdateType aType, bool aLast) {
        if (FrameReset)
            FrameReset->UpdateProgress(aMsg, aType, aLast);
    };
}

// Clears the flag first, so that an answer already queued does nothing, then removes the hooks
// that point here. The pages and the dialog go last, as their callbacks lead back to this object.
TFormMainReset::~TFormMainReset() {
    *fAlive = false;
    fUpdates.ResetServicesAvailableAsync = nullptr;
    fUpdates.ResetPreparing = nullptr;
    fUpdates.OnResetProgress = nullptr;
    delete FrameReset;
    delete fDialog.data();
}

// Returns false, with a warning to the user, while an update runs, the window closes or the reset
// pages are open. True means that the trigger was accepted, not that the reset is finished: the
// rest may wait for the wizard or the pages.
bool TFormMainReset::RequestReset(TUpdateResetTrigger aTrigger) {
    if (fUpdates.Busy() || fOwner.IsClosing() || fOwner.CloseQueryPending() || fOwner.CloseConfirmed() ||
        FrameReset) {
        Log(Format(QStringLiteral("TFormMain.PerformReset: %s refused, an update or reset is running"),
                   {TUpdateResetTriggerHelper::ToString(aTrigger)}));
        fOwner.Notify(TMsgDlgType::mtWarning,
                      InlineText(QStringLiteral(
                          "De app is bezig met een update. Probeer het herstellen later nog eens.")));
        return false;
    }
    gUpdateResetTrigger = aTrigger;
    PerformReset();
    return true;
}

// Gets the window ready for an update: optional overlay, map frame disabled, start-up states
// optionally set aside. The states must be saved before they are disabled, or the disabled ones
// would be what is saved.
void TFormMainReset::PrepareStart(bool aOverlay, bool aSaveStartupStates) {
    if (aOverlay)
        TFrameInitialize::Display(fOwner.layoutMain);
    if (fOwner.FrameMap())
        fOwner.FrameMap()->setEnabled(false);
    if (aSaveStartupStates) {
        fOwner.SaveStartupStates();
        fOwner.DisableStartupStates();
    }
}

void TFormMainReset::PerformReset() {
    // Copied, because the global may change while the wizard is open; the answer continues with
    // the trigger it was asked for.
    const TUpdateResetTrigger trigger = gUpdateResetTrigger;
    // An answer that comes while the window closes starts nothing any more.
    if (fOwner.IsClosing() || fOwner.CloseConfirmed() || fOwner.CloseQueryPending()) {
        Log(Format(QStringLiteral("TFormMain.PerformReset: %s skipped, the window is closing"),
                   {TUpdateResetTriggerHelper::ToString(trigger)}));
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
        return;
    }
    Log(Format(QStringLiteral("TFormMain.PerformReset - start - %s"),
               {TUpdateResetTriggerHelper::ToString(trigger)}));
    // For these triggers the reset goes on in the wizard's answer, and this call returns before
    // anything is wiped.
    if (cAskCredentialsSet.Contains(trigger) && AskCredentials) {
        std::weak_ptr<bool> alive = fAlive;
        AskCredentials(false, [this, alive, trigger](const QString& aEMail, const QString& aPassword) {
            if (const auto a = alive.lock(); !a || !*a)
                return;
            RunLogged("TFormMain.PerformReset", [&] { ContinueReset(trigger, aEMail, aPassword); });
        });
        return;
    }
    ContinueReset(trigger, QString(), QString());
}

// Runs the steps of one trigger. Where data is wiped the order is fixed: prepare, save the log,
// reset, restore the log, store the credentials, start the update. Credentials stored before the
// reset would be exposed to the settings' own reset.
void TFormMainReset::ContinueReset(TUpdateResetTrigger aTrigger, const QString& aEMail,
                                   const QString& aPassword) {
    using enum TUpdateResetTrigger;
    TSettings* settings = fOwner.SettingsRoot();
    switch (aTrigger) {
    case urtUpdateParam:
        PrepareStart(true, true);
        fUpdates.PerformUpdate(TFormMainUpdates::cStartupUpdatesWithoutNtM);
        break;
    case urtFirstTimeUseParam: {
        PrepareStart(true, true);
        _SaveLog();
        // Read before the reset and put back after it, so that the language in use outlasts the
        // factory settings.
        const TLanguage language = settings ? settings->GeneralSettings()->Language() : TLanguage::lngNone;
        FactoryReset();
        if (settings)
            settings->GeneralSettings()->SetLanguage(language);
        _RestoreLog();
        _SaveCredentials(aTrigger, aEMail, aPassword);
        fUpdates.PerformUpdate(TFormMainUpdates::cStartupUpdatesWithoutNtM);
        break;
    }
    case urtResetParam:
    case urtResetCmdSilent: {
        // The notice is shown without auto-hide and takes the place of the overlay, hence the
        // false for aOverlay below. Its result is not used.
        TModalResult result;
        fOwner.DoNotify(nullptr, TMsgDlgType::mtInformation,
                        InlineText(QStringLiteral("Een minuutje geduld graag...")), TAudioType::atNone,
                        QString(), false, result);
        // Start-up states are set aside for urtResetParam only; urtResetCmdSilent leaves them
        // untouched.
        PrepareStart(false, aTrigger == urtResetParam);
        _SaveLog();
        FactoryReset();
        _RestoreLog();
        _SaveCredentials(aTrigger, aEMail, aPassword);
        fUpdates.PerformUpdate(TUpdateTypes{TUpdateType::utAll});
        break;
    }
    case urtResetCmd: {
        // The pages ask whether the first-run services answer; they open at once meanwhile.
        ShowResetPages(true);
        // The pages may be closed before the answer comes, so both this object and FrameReset are
        // checked. An answer of false makes the notice about the update service visible.
        std::weak_ptr<bool> alive = fAlive;
        CheckServicesAsync(TFormMainReset::cFirstTimeServices, [alive](bool aAvailable, TInternetServices) {
            if (const auto a = alive.lock(); a && *a && FrameReset)
                FrameReset->rectNoUpdateService->setVisible(!aAvailable);
        });
        // Not an update yet: the trigger waits for the pages' "Herstel !".
        gUpdateResetTrigger = urtNone;
        break;
    }
    case urtInitialData:
        StartInitialDataUpdate(QStringLiteral("no data layers at startup"));
        break;
    default:
        break;
    }
    Log(QStringLiteral("TFormMain.PerformReset - end"));
}

// Builds the reset pages over the whole main layout. Pages still there are deleted first, so two
// sets never stand on top of each other.
void TFormMainReset::ShowResetPages(bool aServicesAvailable) {
    delete FrameReset;
    auto* pages = new TFrameReset(fOwner.layoutMain);
    pages->OnPerformReset = [this] { DoPerformUserReset(); };
    pages->OnClose = [this] {
        // Not inside the pages' own click: they go after it.
        std::weak_ptr<bool> alive = fAlive;
        QueueToMain([this, alive] {
            if (const auto a = alive.lock(); a && *a)
                DoCloseFrameReset();
        });
    };
    pages->OnMoveUserFiles = [this](const QString& aFolder, QString& aError) {
        return MoveUserFiles(aFolder, aError);
    };
    if (fOwner.FrameMap()) {
        // Emptied before the grab, so that typed text does not end up in the background picture.
        fOwner.FrameMap()->EmptySearchbar();
        pages->SetBackground(fOwner.FrameMap()->grab());
    }
    pages->PerformReset(aServicesAvailable);
    pages->setGeometry(fOwner.layoutMain->rect());
    pages->show();
    pages->raise();
    // The pages were just raised over everything in the layout; the notification bar has to come
    // back above them to stay readable.
    if (NotifyDlg)
        NotifyDlg->raise();
}

// The reset the user confirms on the pages. It resets the settings only, with true as argument,
// and does not go through this class's own FactoryReset: system paths, engine and sources are not
// touched here. An update may have started while the pages were open, so Busy is asked again.
void TFormMainReset::DoPerformUserReset() {
    if (fUpdates.Busy()) {
        fOwner.Notify(TMsgDlgType::mtWarning,
                      InlineText(QStringLiteral(
                          "De app is bezig met een update. Probeer het herstellen later nog eens.")));
        if (FrameReset)
            FrameReset->Close();
        return;
    }
    TSettings* settings = fOwner.SettingsRoot();
    // Has to come before the settings' reset, while the layers still have the visibility the user
    // chose.
    if (settings && settings->Layers())
        settings->Layers()->SaveVisibilityStates();
    gUpdateResetTrigger = TUpdateResetTrigger::urtResetCmd;
    if (settings)
        settings->FactoryReset(true);
    fUpdates.PerformUpdate(TUpdateTypes{TUpdateType::utAll});
}

// The global is cleared before the delete, so that nothing reached from the pages' destructor
// finds them half gone. The focus then returns to the search bar.
void TFormMainReset::DoCloseFrameReset() {
    TFrameReset* pages = FrameReset;
    FrameReset = nullptr;
    delete pages;
    if (fOwner.FrameMap() && fOwner.FrameMap()->SearchBar())
        fOwner.FrameMap()->SearchBar()->setFocus();
}

// Copies the documents folder to aFolder and makes that the one in use. On false aError holds the
// text for the user and the setting is unchanged, though files copied before a failure are not
// removed here.
bool TFormMainReset::MoveUserFiles(const QString& aFolder, QString& aError) {
    const QString from = gAppDocumentsPath;
    // With documents in /data/docs, a choice of /data/docs/new is refused: the copy would be
    // writing into the folder it reads.
    if (TResetFolders::IsSameOrInside(aFolder, from)) {
        aError = InlineText(QStringLiteral("Deze map ligt in de huidige map van je gegevens."));
        LogWarning(Format(
            QStringLiteral("Userfiles not copied from %s to %s: the folder lies inside the documents folder"),
            {from, aFolder}));
        return false;
    }
    // Without an existing documents folder there is nothing to copy, and making the new folder is
    // enough.
    if (QFileInfo(from).isDir()) {
        QString error;
        if (!TResetFolders::CopyFolder(from, aFolder, error)) {
            aError = InlineText(QStringLiteral("Niet alle bestanden konden worden gekopieerd."));
            LogError(
                Format(QStringLiteral("Userfiles not copied from %s to %s: %s"), {from, aFolder, error}));
            return false;
        }
    } else if (!QDir().mkpath(aFolder)) {
        aError = InlineText(QStringLiteral("De map kon niet worden gemaakt."));
        return false;
    }
    // The copy is complete: the chosen folder is the documents folder from now on. The old
    // folder stays as it was, a second copy the user may remove.
    RunLogged("TFormMain.MoveUserFiles", [&] {
        // The override is written out before SetDirectories works out the folders again. The old
        // path was copied into from at the top, so the log line below still names it.
        TIniFile overrides(DirIniFilename());
        overrides.WriteString(QStringLiteral("directories"), QStringLiteral("appdocumentspath"), aFolder);
        overrides.UpdateFile();
        SetDirectories();
    });
    Log(Format(QStringLiteral("Userfiles copied from %s to %s"), {from, aFolder}));
    return true;
}

// Wipes the program's data and settings between the map's ResetInitialize and ResetFinalize; both
// are skipped without a map frame. The directories are set up again right after the deletion,
// before the settings are reset.
void TFormMainReset::FactoryReset() {
    TFrameMap* map = fOwner.FrameMap();
    if (map)
        map->ResetInitialize();
    DeleteSystemPaths(false);
    Log(Format(QStringLiteral("FactoryReset, deleted: %s"), {gDataProductPath}));
    SetDirectories();
    if (TSettings* settings = fOwner.SettingsRoot()) {
        settings->FactoryReset(false);
        // The settings are back at their factory values, so the power state is brought in line
        // with the new PreventSleep.
        RunLogged("TFormMain.FactoryReset",
                  [&] { ApplyPreventSleep(settings->GeneralSettings()->PreventSleep()); });
    }
    if (TNMEAEngine* engine = fOwner.Engine()) {
        // Stop comes before Clear, because the engine's reading threads work on the sources in
        // that list.
        RunLogged("TFormMain.FactoryReset", [&] { engine->Stop(); });
        engine->Sources()->Clear();
    }
    if (map)
        map->ResetFinalize();
}

// Reads the log into memory ahead of a reset; gLogDirName is opened as the log file itself. An
// older copy is dropped first, so if the file can't be opened, _RestoreLog finds nothing and
// writes nothing.
void TFormMainReset::_SaveLog() {
    fSavedLog.reset();
    QFile file(gLogDirName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QStringList lines;
    QTextStream in(&file);
    while (!in.atEnd())
        lines << in.readLine();
    fSavedLog = lines;
}

// Sends the saved lines through Log again, between two marker lines, and then frees them, so a
// second call adds nothing.
void TFormMainReset::_RestoreLog() {
    if (!fSavedLog)
        return;
    Log(QStringLiteral("=== LOG BACKUP START ==="));
    for (const QString& line : *fSavedLog)
        Log(line);
    Log(QStringLiteral("=== LOG BACKUP END ===="));
    fSavedLog.reset();
}

void TFormMainReset::_SaveCredentials(TUpdateResetTrigger aTrigger, const QString& aEMail,
                                      const QString& aPassword) {
    // Other triggers come with empty strings, and storing those would blank the user's account.
    if (!cAskCredentialsSet.Contains(aTrigger))
        return;
    TSettings* settings = fOwner.SettingsRoot();
    if (!settings || !settings->AccountSettings())
        return;
    // Only into the account settings: never a log line.
    settings->AccountSettings()->SetEMail(aEMail);
    settings->AccountSettings()->SetPassword(aPassword);
}

// The services ------------------------------------------------------------------------------

void TFormMainReset::CheckServicesAsync(TInternetServices aServices,
                                        std::function<void(bool, TInternetServices)> aOnResult) {
    // Asks on a worker thread and answers on the main thread. The worker gets copies of the check
    // and the flag and never touches this object, which may be destroyed meanwhile; in that case
    // aOnResult is not called.
    std::weak_ptr<bool> alive = fAlive;
    auto check = ServicesAvailable;
    fThreads.Start([check, aServices, alive, aOnResult = std::move(aOnResult)] {
        TInternetServices unavailable;
        bool available = false;
        RunLogged("TFormMain.ResetServicesAvailable",
                  [&] { available = check && check(aServices, unavailable); });
        QueueToMain([alive, aOnResult, available, unavailable] {
            if (const auto a = alive.lock(); a && *a)
                aOnResult(available, unavailable);
        });
    });
}

// Answers whether an update can go ahead, at once when offline or without a checker, otherwise
// after the servers and perhaps the user have spoken.
void TFormMainReset::ResetServicesAvailableAsync(std::function<void(bool)> aOnResult) {
    // Working offline, or without a checker to ask, nothing can be reached: no question.
    if (gMapOnlyLocal || !CheckInternet) {
        aOnResult(false);
        return;
    }
    // The update timer rests while the question is open. Its earlier state travels along through
    // AskServices and AskUser, so a timer that was off is not switched on at the end.
    const bool timerWasActive = fOwner.timerUpdate.isActive();
    fOwner.timerUpdate.stop();
    // Until the answer, no other update or reset starts.
    ++fQuestions;
    std::weak_ptr<bool> alive = fAlive;
    AskServices(timerWasActive, [this, alive, aOnResult](bool aAvailable) {
        // Counted down before the answer is passed on, so that an update started from it no longer
        // finds this question open.
        if (const auto a = alive.lock(); a && *a)
            --fQuestions;
        aOnResult(aAvailable);
    });
}

// One round of asking. AskUser calls this again on a retry, so with two retries it runs three
// times, while fQuestions stays raised by one and the caller gets a single answer.
void TFormMainReset::AskServices(bool aTimerWasActive, std::function<void(bool)> aOnResult) {
    CheckServicesAsync(cResetServices,
                       [this, aTimerWasActive, aOnResult](bool aAvailable, TInternetServices aUnavailable) {
                           if (!aAvailable) {
                               AskUser(aUnavailable, aTimerWasActive, aOnResult);
                               return;
                           }
                           // The next use asks the servers again instead of trusting this answer.
                           if (CheckInternet)
                               for (TInternetService service : {TInternetService::isKestravaUpdateService,
                                                                TInternetService::isKestravaNautiloftService,
                                                                TInternetService::isKestravaNtMService})
                                   CheckInternet->InvalidateService(service);
                           if (aTimerWasActive)
                               fOwner.timerUpdate.start();
                           aOnResult(true);
                       });
}

// Shows what is unavailable and lets the user choose. Retry starts a new round with the timer
// still stopped; any other response restarts the timer if it ran before and answers false, so no
// update follows.
void TFormMainReset::AskUser(TInternetServices aUnavailable, bool aTimerWasActive,
                             std::function<void(bool)> aOnResult) {
    std::weak_ptr<bool> alive = fAlive;
    // Without a checker both count as connected.
    const bool network = CheckInternet ? CheckInternet->WindowsNetworkConnected() : true;
    const bool internet = CheckInternet ? CheckInternet->WindowsInternetConnected() : true;
    // Kept so that the destructor can take down a dialog that is still open.
    fDialog = TDlgUpdateUnavailable::ShowDialog(
        network, internet, aUnavailable,
        [this, alive, aTimerWasActive, aOnResult](TUpdateUnavailableResponse aResponse) {
            if (const auto a = alive.lock(); !a || !*a)
                return;
            if (aResponse == TUpdateUnavailableResponse::uurRetry) {
                AskServices(aTimerWasActive, aOnResult);
                return;
            }
            if (aTimerWasActive)
                fOwner.timerUpdate.start();
            if (aResponse == TUpdateUnavailableResponse::uurWorkOffline)
                fOwner.SetOfflineWorking(true, true,
                                         QStringLiteral("TFormMain.ResetServicesAvailable - offline working "
                                                        "chosen, continuing without update"));
            else
                Log(QStringLiteral(
                    "TFormMain.ResetServicesAvailable - continuing without update, staying online"));
            aOnResult(false);
        });
}

// Starts a full update to fetch the first data. It is skipped, with a log line only, while an
// update runs or layers are loading.
void TFormMainReset::StartInitialDataUpdate(const QString& aReason) {
    const bool loading = gLayerLoadStatus != TLayerLoadStatus::llsNone ||
                         (fOwner.FrameMap() && fOwner.FrameMap()->DataLayers().LayersLoading());
    if (fUpdates.Busy() || loading) {
        Log(Format(QStringLiteral(
                       "TFormMain.StartInitialDataUpdate: skipped (%s): update or layer load in progress"),
                   {aReason}));
        return;
    }
    Log(Format(QStringLiteral("TFormMain.StartInitialDataUpdate: %s"), {aReason}));
    gUpdateResetTrigger = TUpdateResetTrigger::urtInitialData;
    // An overlay that is already up is kept: a new one is displayed only when there is no instance
    // yet.
    PrepareStart(!TFrameInitialize::Instance(), true);
    fUpdates.PerformUpdate(TUpdateTypes{TUpdateType::utAll});
}
