// AppUpdater PID EXECUTABLE INSTALLER DOWNLOADPAGE --delay MS --lang CODE: started by the
// program at shutdown; installs the downloaded package once the program has ended and starts
// the program again, showing in a small window of its own what it is doing. Exit code 0 when
// installed, 1 on a refused package, 2 on a failed install.
// AppUpdater --install PACKAGE MAJOR MINOR: its privileged step, started by itself through
// pkexec (see uUpdaterPrivileged.h).

#include "QfmxVersion.h"
#include "uFormUpdater.h"
#include "uUpdaterPrivileged.h"
#include "uUpdaterRun.h"

#include <QApplication>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>

namespace {

// A window can be shown only with a display; without one the report goes to the log and the
// error output alone.
bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char** argv) {
    // The program that started this one has ended or is ending: output to what it left open
    // fails quietly instead of ending the installation.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc > 1 && TUpdaterPrivileged::IsPrivilegedCall({QString::fromLocal8Bit(argv[1])})) {
        // No window and no settings of anyone's: the step only checks and installs.
        QCoreApplication core(argc, argv);
        core.setApplicationName(QStringLiteral("AppUpdater"));
        QString output;
        const int code = TUpdaterPrivileged::Run(core.arguments().mid(1), output);
        std::fputs(output.toLocal8Bit().constData(), stdout);
        return code;
    }
    if (!HasDisplay()) {
        // Without a display the report goes to the log and the error output alone.
        QCoreApplication app(argc, argv);
        app.setApplicationName(QStringLiteral("AppUpdater"));
        return TUpdaterRun::Run(app.arguments().mid(1), [](const QString& aText) {
            std::fprintf(stderr, "%s\n", qPrintable(aText));
        });
    }
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("AppUpdater"));
    app.setDesktopFileName(QStringLiteral(QFMX_DESKTOP_FILE_NAME));
    // The folders and the language first: the window speaks the user's language.
    TUpdaterRun run(app.arguments().mid(1));
    return TFormUpdater::RunWithWindow(run);
}
