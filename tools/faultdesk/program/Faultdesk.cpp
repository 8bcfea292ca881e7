// Faultdesk: the support assistant beside QuillmereFMX.

#include "uFormMain.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // One Faultdesk at a time: a second start ends at once and leaves the running one alone.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QLockFile lock(folder + QStringLiteral("/{740AFBDD-F6EA-4C73-9865-3697F94A2817}.lock"));
    if (!lock.tryLock(0))
        return 0;
    TFormMain window(app.arguments().mid(1), TFaultdeskEnvironment::Default(nullptr));
    window.show();
    return app.exec();
}
