// AppUpdater PID EXECUTABLE INSTALLER DOWNLOADPAGE --delay MS --lang CODE: started by the
// program at shutdown; installs the downloaded package once the program has ended and starts
// the program again. Exit code 0 when installed, 1 on a refused package, 2 on a failed install.
// AppUpdater --install PACKAGE MAJOR MINOR: its privileged step, started by itself through
// pkexec (see uUpdaterPrivileged.h).

#include "uUpdaterPrivileged.h"
#include "uUpdaterRun.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

#include <csignal>
#include <cstdio>
#include <memory>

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
    std::unique_ptr<QCoreApplication> app;
    if (HasDisplay())
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    app->setApplicationName(QStringLiteral("AppUpdater"));
    const auto report = [](const QString& aText) {
        std::fprintf(stderr, "%s\n", qPrintable(aText));
        // The offscreen platform of a test run has nobody to answer a window.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) &&
            QApplication::platformName() != QLatin1String("offscreen") &&
            QApplication::platformName() != QLatin1String("minimal"))
            QMessageBox::warning(nullptr, QStringLiteral("QuillmereFMX"), aText);
    };
    return TUpdaterRun::Run(app->arguments().mid(1), report);
}
