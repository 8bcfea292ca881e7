#include "uProgram.h"
#include "QfmxVersion.h"
#include "uSearchEngine.h"

#include "uZevro_2.h"

#include "uAdminTasks.h"
#include "uAppBootstrap.h"
#include "uAppSettings.h"
#include "uAreaTileDbReaderCache.h"
#include "uCheckInternet.h"
#include "uCommandEngine.h"
#include "uContentFrameFactory.h"
#include "uDM_Language.h"
#include "uDefaultFont.h"
#include "uDirectories.h"
#include "uEnvironmentCheck.h"
#include "uFatalError.h"
#include "uFormMain.h"
#include "uFormSplash.h"
#include "uFormStartupError.h"
#include "uFormat.h"
#include "uFormatSettings.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uGraphicsSettings.h"
#include "uGuardedCall.h"
#include "uIniFile.h"
#include "uLogging.h"
#include "uMapLayerLoading.h"
#include "uMarkerLayerAccess.h"
#include "uMarkerPanels.h"
#include "uObject.h"
#include "uOnlineConfig.h"
#include "uQuillApplication.h"
#include "uSession.h"
#include "uSettingsObject.h"
#include "uSingleInstance.h"
#include "uThreadUtils.h"
#include "uUsageReport.h"
#include "uVersionInfo.h"
#include "uZevroAPIDataModule.h"

#include "uCmdLine.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The account client, the application's own: made after the main window, freed after it.
std::unique_ptr<TZevroAPIDataModule>& AccountModule() {
    static std::unique_ptr<TZevroAPIDataModule> module;
    return module;
}

// SIGTERM and SIGINT (log-out, Ctrl+C) close the main window as the user would, so the session
// is stopped and the shutdown steps run. The handler only sets a flag and writes a byte; the
// loop does the rest. Before the main loop runs a quit would be lost (a question's own loop,
// or no loop at all, between two start-up steps), so the flag stays set and start-up looks at
// it before each of its steps.
int gSignalPipe[2] = {-1, -1};
volatile std::sig_atomic_t gTerminationRequested = 0;

// The log's shutdown reason says who ended the run; an error that ends it is told instead.
void NoteTerminationRequested() {
    if (gShutdownReason == TShutdownReason::srNormal)
        gShutdownReason = TShutdownReason::srTerminationRequested;
}

void OnTerminateSignal(int) {
    gTerminationRequested = 1;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(gSignalPipe[1], &byte, 1);
}

// False, and logged once, when the system asked the program to end: start-up then goes no
// further than aStep.
bool StartupGoesOn(const char* aStep) {
    static bool logged = false;
    if (gTerminationRequested == 0)
        return true;
    NoteTerminationRequested();
    if (!logged) {
        logged = true;
        Log(Format(QStringLiteral("Start-up stopped before %s: termination requested"),
                   {QString::fromLatin1(aStep)}));
    }
    return false;
}

void InstallTerminateHandlerOn(QObject* aOwner) {
    if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, aOwner);
    QObject::connect(notifier, &QSocketNotifier::activated, aOwner, [] {
        char byte = 0;
        while (::read(gSignalPipe[0], &byte, 1) > 0) {
        }
        Log(QStringLiteral("Termination requested by the system"));
        NoteTerminationRequested();
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        if (FormMain)
            FormMain->SystemStop();
        else
            QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminateSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

void LogShutdownException(const char* aStep, const std::exception& aError) {
    RunLogged("LogShutdownException", [&] {
        Log(Format(QStringLiteral("Shutdown error in %s: %s: %s"),
                   {QString::fromLatin1(aStep), ExceptionClassName(aError), ExceptionMessage(aError)}));
    });
}

template <class F> void ShutdownStep(const char* aStep, F&& aStepBody) {
    try {
        aStepBody();
    } catch (const std::exception& e) {
        LogShutdownException(aStep, e);
    }
}

void HandleEscapedException(const std::exception& aError) {
    const QString className = ExceptionClassName(aError);
    LogExceptionBlock(EscapedExceptionHeadline(aError));
    NotifyFatalError(MakeScreenshotBytes(FormMain ? FormMain->layoutMain : nullptr));
    paramShowLogOnExit = false;
    gShutdownReason = TShutdownReason::srUnexpectedException;
    gShutdownReasonDetail = className;
}

void RunStartupSteps(TQuillApplication& aApp) {
    // First of all: a stop request at any moment of start-up is heard.
    InstallTerminateHandlerOn(&aApp);
    StopWatchStart();
    ReadSwitches(aApp.arguments().mid(1));
    SetDirectories();
    gMapOnlyLocal = paramTilesOnlyLocal;
    gTilesShowInfo = paramTilesShowInfo;
    // The map's tile threads read their own copies of the two, without a lock.
    gAreaTilesOnlyLocal = paramTilesOnlyLocal;
    gAreaTilesShowInfo = paramTilesShowInfo;
    const bool firstTime = IsOnlyReadmeFile(gLayerDir);
    gUpdateResetTrigger = StartupTrigger(firstTime);

    if (SaveLogPerSession())
        gLogDirName = AddDateTimeToFileName(gLogDirName);
    // Each crash leaves a file of its own beside the log, with the call stack and the module
    // map that resolve it; the support tools collect it from there.
    static const QByteArray crashFolder = QFile::encodeName(gLogDir);
    InstallCrashHandler(crashFolder.constData(), QFMX_PRODUCT_NAME, QFMX_VERSION_TEXT);
    if (!TryLogStart(gLogDirName)) {
        ShowNativeError(QStringLiteral("The log file could not be opened:\n\n") + gLogDirName +
                        QStringLiteral("\n\nQuillmeres cannot be started."));
        return;
    }

    TOnlineConfig::ApplyDeployment(QCoreApplication::applicationDirPath());

    if (!StartupGoesOn("the session"))
        return;
    Session = new TSession(SessionFilename());
    if (paramHasLanguageISO)
        Session->SetLanguageISO(paramLanguageISO);

    Log(QStringLiteral("Creating Language Modules"));
    InitializeLanguageModules();
    const QString languageISO = Session->LanguageISO();
    // Qt's own dialogs speak the program's language too, also when it stays the design language.
    if (DM_Language && (languageISO.isEmpty() || !DM_Language->LangManEngine.SetCurrentLanguage(languageISO)))
        DM_Language->LangManEngine.ApplyQtTranslations();

    SetAppServiceHooks(TAppService::asDefaultFont, InitializeDefaultFont, FinalizeDefaultFont);
    SetAppServiceHooks(
        TAppService::asCheckInternet,
        [] {
            InitializeCheckInternet();
            TNetworkState::Install();
            CheckInternet->SetOnLog([](const QString& aText, TLogLevel aLevel) { Log(aText, aLevel); });
        },
        FinalizeCheckInternet);
    SetAppServiceHooks(TAppService::asAdminTasks, InitializeAdminTasks, FinalizeAdminTasks);
    SetAppServiceHooks(TAppService::asAreaTileDbReaderCache, InitializeAreaTileDbReaderCache,
                       FinalizeAreaTileDbReaderCache);
    SetAppServiceHooks(TAppService::asCommandEngine, InitializeCommandEngine, FinalizeCommandEngine);
    SetAppServiceHooks(TAppService::asContentFrameFactory, RegisterMarkerPanels, FinalizeContentFrameFactory);
    InitializeAppServices();
    InitializeSearchEngine();
    InstallMapLayerLoading();
    InstallMarkerLayerAccess();

    if (!StartupGoesOn("the environment check"))
        return;
    if (EnvironmentCheck()) {
        LogError(Format(QStringLiteral("Irrecoverable error encountered: EnvironmentCheckResult= %s"),
                        {EnvironmentCheckResults.AsString()}));
        LogDirectories();
        LogVersionInfo();
        LogCmdLineParams(aApp.arguments().mid(1));
        TFormStartupError form;
        form.exec();
        return;
    }
    Log(QStringLiteral("EnvironmentCheck = OK"));
    // The map paints with QPainter on the raster engine whatever this says; the choice is kept
    // for the graphics dialog and the log.
    const bool useAcceleratedGraphics = !paramDisableUseDirect2D && !AlternativeGraphicsEnabled();
    Log(Format(QStringLiteral("Accelerated graphics: %s"),
               {useAcceleratedGraphics ? QStringLiteral("on") : QStringLiteral("off")}));

    if (!StartupGoesOn("the unclean-exit warning"))
        return;
    if (!Session->ClosedCorrectly()) {
        const QString date = UncleanExitDateText(Session->SessionStart());
        QMessageBox box(
            QMessageBox::Warning, GetTitle(),
            Format(InlineText(QStringLiteral("De applicatie is de vorige keer (%s) niet goed afgesloten")),
                   {date}),
            QMessageBox::Ok);
        // Nobody can answer a box on a screen that does not exist, unless whoever drives an
        // offscreen run says it will (with a stop request, say).
        if (QGuiApplication::platformName() != QStringLiteral("offscreen") ||
            qEnvironmentVariableIntValue("QFMX_ASK_OFFSCREEN") == 1) {
            // A run that hangs here shows it in its log.
            Log(QStringLiteral("Showing the unclean-exit warning"));
            box.exec();
        }
        Log(Format(QStringLiteral("The application was not closed correctly the last time (%s)"), {date}));
        // A stop request closed the warning: the session is left as the crashed run left it,
        // so the next start warns again.
        if (!StartupGoesOn("the session start"))
            return;
    }
    Session->Start();

    if (StartupGoesOn("the splash")) {
        Log(QStringLiteral("Creating TFormSplash"));
        auto* splash = new TFormSplash();
        splash->show();
        QCoreApplication::processEvents();

        // The main window is built once the loop runs, as the other modules will be after it.
        QTimer::singleShot(0, &aApp, [] {
            // A stop request that came while the splash painted ends the loop before any window.
            if (!StartupGoesOn("the main window")) {
                QCoreApplication::quit();
                return;
            }
            Log(QStringLiteral("Creating TFormMain"));
            auto* form = new TFormMain();
            form->setAttribute(Qt::WA_DeleteOnClose, false);
            // A dialog left open (a question of the start-up, say) does not keep the program.
            form->OnClosed = [] {
                QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            };
            form->show();
            // The account client the route sync, the account pages and the device identity use.
            Log(QStringLiteral("Creating TDataModuleGPS"));
            AccountModule() = std::make_unique<TZevroAPIDataModule>();
            AccountModule()->SetBaseURL(TOnlineConfig::AccountURL());
            ZevroAPIDataModule = AccountModule().get();
        });

        if (StartupGoesOn("the application loop")) {
            Log(QStringLiteral("Application.Run"));
            aApp.setApplicationDisplayName(GetTitle());
            aApp.exec();
        }
    }

    Log(QStringLiteral("Cleaning for close"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCoreApplication::processEvents();

    Log(QStringLiteral("Stopping session"));
    if (DM_Language)
        Session->SetLanguageISO(DM_Language->LangManEngine.CurrentLanguageCode());
    Session->Stop();
    Log(QStringLiteral("Reporting statistics"));
    ReportUsageStatistics();
    delete Session;
    Session = nullptr;
    Log(QStringLiteral("Application closed correctly"));
}

// A start that ends because the lock is taken says so, on the terminal it was started from
// and on the screen: a double click that seems to do nothing reads as a broken program.
void ReportSecondInstance(const TAppMutex& aMutex) {
    std::fprintf(stderr, "QuillmereFMX: %s; this start ends.\n", qPrintable(aMutex.Failure()));
    std::fflush(stderr);
    if (QGuiApplication::platformName() == QStringLiteral("offscreen"))
        return;
    const QString text =
        aMutex.HeldByAnother()
            ? InlineText(QStringLiteral("QuillmereFMX is al gestart: gebruik het venster dat al open is."))
            : InlineText(QStringLiteral("QuillmereFMX kan niet starten: het slotbestand kan niet worden "
                                        "geopend.")) +
                  QStringLiteral("\n\n") + aMutex.LockFilename();
    QMessageBox box(aMutex.HeldByAnother() ? QMessageBox::Information : QMessageBox::Warning,
                    QStringLiteral("QuillmereFMX"), text, QMessageBox::Ok);
    box.exec();
}

} // namespace

QString UncleanExitDateText(double aSessionStart) {
    return FormatDateTime(QStringLiteral("d mmm yyyy hh:nn"), aSessionStart, DefaultFormatSettings());
}

void InstallTerminateHandler(QObject* aOwner) {
    InstallTerminateHandlerOn(aOwner);
}

TRunOutcome RunApplication(TQuillApplication& aApp) {
    NameRuntimeThreads(long(::gettid()));
    AppMutex = new TAppMutex();
    if (!AppMutex->Owned()) {
        ReportSecondInstance(*AppMutex);
        delete AppMutex;
        AppMutex = nullptr;
        return TRunOutcome::roSecondInstance;
    }
    try {
        RunStartupSteps(aApp);
    } catch (const std::exception& e) {
        HandleEscapedException(e);
    }
    return TRunOutcome::roRan;
}

void FreeMainForm() {
    TFormMain* form = FormMain;
    if (form == nullptr)
        return;
    ShutdownStep("freeing the main window", [&] { delete form; });
    // The window's route sync has let go of the account client with it.
    ShutdownStep("freeing the account module", [] { AccountModule().reset(); });
    // The map and its routing thread went with the window: what the planner kept goes now.
    ShutdownStep("freeing the route planner's choices", [] { Zevro2_Finalize(); });
}

namespace {

// The installer the application record names, when it is there; empty without settings.
QString DownloadedInstaller() {
    TAppSettings* app = Settings ? Settings->AppSettings() : nullptr;
    if (!app || !app->AppInfo())
        return QString();
    std::lock_guard lock(TAppSettings::Monitor());
    return app->AppInfo()->IsDownloaded() ? app->AppInfo()->DownloadedFilename() : QString();
}

} // namespace

void Shutdown() {
    ShutdownStep("starting updater", [] {
        if (!gShouldRunUpdater)
            return;
        // The package the update service downloaded and checked, as its record names it; the
        // updater checks it again before anything is installed.
        const QString installer = DownloadedInstaller();
        if (installer.isEmpty()) {
            Log(QStringLiteral("Starting update: no downloaded installer recorded"));
            return;
        }
        const QString language =
            DM_Language ? DM_Language->LangManEngine.CurrentLanguageCode() : QStringLiteral("nl");
        const QStringList arguments = UpdaterArguments(
            QCoreApplication::applicationPid(), QCoreApplication::applicationFilePath(), installer, language);
        const QString updater = UpdaterFilename(QCoreApplication::applicationDirPath());
        RunLogged("Shutdown",
                  [&] { Log(Format(QStringLiteral("Starting update: %s"), {arguments.join(u' ')})); });
        // The updater outlives this process: it keeps none of its input and output, which end
        // with it.
        QProcess process;
        process.setProgram(updater);
        process.setArguments(arguments);
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        if (!process.startDetached()) {
            ShowNativeError(QStringLiteral("The update could not be started.\n\n") +
                            Format(QStringLiteral("Please start the update manually: %s"), {installer}) +
                            QStringLiteral("\n\n") + arguments[3]);
            throw EQuillError(QStringLiteral("The updater could not be started: ") + updater);
        }
    });
    ShutdownStep("FinalizeAppServices", [] { FinalizeAppServices(); });
    ShutdownStep("LogVersionInfo", [] { LogVersionInfo(); });
    ShutdownStep("logging shutdown reason", [] {
        switch (gShutdownReason) {
        case TShutdownReason::srNormal:
            Log(QStringLiteral("Afsluiting: normaal (gebruiker heeft de applicatie afgesloten)"));
            break;
        case TShutdownReason::srTerminationRequested:
            Log(QStringLiteral("Afsluiting: normaal (Termination requested by the system)"));
            break;
        case TShutdownReason::srFatalException:
            LogError(
                Format(QStringLiteral("Afsluiting: fatale fout (%s), afgesloten via Application.Terminate"),
                       {gShutdownReasonDetail}));
            break;
        case TShutdownReason::srUnexpectedException:
            LogError(Format(QStringLiteral("Afsluiting: onverwachte fout tijdens opstarten/afsluiten (%s)"),
                            {gShutdownReasonDetail}));
            break;
        }
        if (gNonFatalAVCount > 0)
            LogWarning(Format(QStringLiteral("  (%d niet-fatale Access Violation(s) deze sessie)"),
                              {gNonFatalAVCount}));
    });
    ShutdownStep("LogStop", [] { LogStop(); });
    ShutdownStep("releasing application mutex", [] {
        TAppMutex* mutex = AppMutex;
        AppMutex = nullptr;
        delete mutex;
    });
    ShutdownStep("restarting", [] {
        if (gRestartApplication && !gShouldRunUpdater)
            QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                    QCoreApplication::arguments().mid(1));
    });
    ShutdownStep("FinalizeSearchEngine", [] { FinalizeSearchEngine(); });
    ShutdownStep("FinalizeLanguageModules", [] { FinalizeLanguageModules(); });
}

void SetProgramIdentity(QGuiApplication& aApp) {
    aApp.setApplicationName(QStringLiteral("QuillmereFMX"));
    aApp.setDesktopFileName(QStringLiteral(QFMX_DESKTOP_FILE_NAME));
    // The same pictures as the installed theme icon, built in, so that a program run from the
    // build tree has its icon too and no image plugin is needed for it.
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/" QFMX_ICON_NAME "-%1.png").arg(size), QSize(size, size));
    aApp.setWindowIcon(icon);
}

int RunQuillmereFMX(int& argc, char** argv) {
    TQuillApplication app(argc, argv);
    SetProgramIdentity(app);
    if (RunApplication(app) == TRunOutcome::roSecondInstance)
        return 0;
    Shutdown();
    FreeMainForm();
    return 0;
}
