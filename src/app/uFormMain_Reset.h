#pragma once

// The main window's resets and first-time run: per start-up trigger or typed command the full
// factory reset (program data folder deleted and built again, settings and boat-data sources
// to their defaults, the log's lines so far carried into the new log, the chosen language and
// the first-run wizard's credentials kept) followed by a full data update; the interactive
// reset's pages (TFrameReset), which keep the user's own settings; the question whether the
// update services answer (asked off the main thread, the user asked as often as wanted); and
// the initial data update of a start without data layers.
//
// The user's documents are never touched by a reset. No reset starts while an update runs or
// the window closes: the user is told and the running update keeps its trigger.
//
// Main thread only.

#include "uCheckInternet.h"
#include "uGlobal.h"
#include "uWorkerThreads.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TFormMain;
class TFormMainUpdates;
class TFrameReset;
class TDlgUpdateUnavailable;

class TFormMainReset {
public:
    // What a reset needs to reach, and what the reset pages and the first-run wizard test.
    static inline const TInternetServices cResetServices{TInternetService::isKestravaUpdateService,
                                                         TInternetService::isKestravaNautiloftService,
                                                         TInternetService::isKestravaNtMService};
    static inline const TInternetServices cFirstTimeServices{
        TInternetService::isKestravaUpdateService, TInternetService::isKestravaNautiloftService,
        TInternetService::isKestravaNtMService, TInternetService::isZevroAccountService};
    static inline const TUpdateResetTriggers cAskCredentialsSet{TUpdateResetTrigger::urtFirstTimeUseParam,
                                                                TUpdateResetTrigger::urtResetParam,
                                                                TUpdateResetTrigger::urtResetCmdSilent};

    TFormMainReset(TFormMain& aOwner, TFormMainUpdates& aUpdates);
    ~TFormMainReset();
    TFormMainReset(const TFormMainReset&) = delete;
    TFormMainReset& operator=(const TFormMainReset&) = delete;

    // "/RESET" ("SILENT" or not): refused, with a notification, while an update runs.
    bool RequestReset(TUpdateResetTrigger aTrigger);
    // Carries out the reset or first-time run of the current trigger.
    void PerformReset();
    void FactoryReset();
    // The answer (true: go on with the update) reaches aOnResult on the main thread.
    void ResetServicesAvailableAsync(std::function<void(bool aAvailable)> aOnResult);
    void StartInitialDataUpdate(const QString& aReason);
    void DoPerformUserReset();
    void DoCloseFrameReset();
    // The documents copied into aFolder, which becomes the documents folder; false when refused.
    bool MoveUserFiles(const QString& aFolder, QString& aError);

    // The first-run wizard; replaceable (tests). Answers once with what the user entered.
    std::function<void(bool aSkipLanguage,
                       std::function<void(const QString& aEMail, const QString& aPassword)> aOnDone)>
        AskCredentials;
    // The set question of the checker, asked on a worker thread; replaceable (tests).
    std::function<bool(TInternetServices aServices, TInternetServices& aUnavailable)> ServicesAvailable;

    const std::optional<QStringList>& SavedLog() const { return fSavedLog; }
    bool Preparing() const { return fQuestions > 0; }

private:
    void ContinueReset(TUpdateResetTrigger aTrigger, const QString& aEMail, const QString& aPassword);
    void CheckServicesAsync(TInternetServices aServices,
                            std::function<void(bool aAvailable, TInternetServices aUnavailable)> aOnResult);
    void AskServices(bool aTimerWasActive, std::function<void(bool)> aOnResult);
    void AskUser(TInternetServices aUnavailable, bool aTimerWasActive, std::function<void(bool)> aOnResult);
    void ShowResetPages(bool aServicesAvailable);
    void PrepareStart(bool aOverlay, bool aSaveStartupStates);
    void _SaveLog();
    void _RestoreLog();
    void _SaveCredentials(TUpdateResetTrigger aTrigger, const QString& aEMail, const QString& aPassword);

    TFormMain& fOwner;
    TFormMainUpdates& fUpdates;
    std::optional<QStringList> fSavedLog;
    int fQuestions = 0;                      // questions whether the services answer, still open
    QPointer<TDlgUpdateUnavailable> fDialog; // the question while it is open
    std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
    TWorkerThreads fThreads; // last: joined first
};
