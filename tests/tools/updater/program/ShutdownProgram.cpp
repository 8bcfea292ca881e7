// Stands in for the program at its end: with an installer it runs the program's shutdown as the
// program does after an update was downloaded; without arguments (the updater's restart) it
// notes that it was started and ends.

#include "uDM_Language.h"
#include "uGlobal.h"
#include "uProgram.h"

#include <QApplication>
#include <QDir>
#include <QFile>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        QFile marker(qEnvironmentVariable("QFMX_TEST_RESTART_MARKER"));
        if (!marker.open(QIODevice::Append))
            return 1;
        marker.write("restarted\n");
        return 0;
    }
    InitializeLanguageModules();
    DM_Language->LangManEngine.Signature = QStringLiteral("QUILLMERE_LANGUAGE_FILE");
    DM_Language->LangManEngine.LanguageFolder =
        QDir(QCoreApplication::applicationDirPath())
            .filePath(QStringLiteral("../share/quillmerefmx/Languages"));
    if (arguments.size() > 1 && !DM_Language->LangManEngine.SetCurrentLanguage(arguments[1]))
        return 3;
    gShouldRunUpdater = true;
    gCheckedInstallerFilename = arguments[0];
    Shutdown();
    return 0;
}
