// qfmx-updater --key KEY --version MAJOR.MINOR PACKAGE.deb: checks and installs a downloaded
// program package. Exit code 0 when installed, 1 on a refused package, 2 on a failed install.

#include "uUpdaterInstall.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TUpdaterRequest request;
    QString error;
    if (!TUpdaterInstall::ParseArguments(app.arguments().mid(1), request, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    TUpdaterInstall install;
    const QString staged = install.Prepare(request, error);
    if (staged.isEmpty()) {
        std::fprintf(stderr, "package refused: %s\n", qPrintable(error));
        return 1;
    }
    if (!install.Install(staged, error)) {
        std::fprintf(stderr, "installation failed: %s\n", qPrintable(error));
        return 2;
    }
    return 0;
}
