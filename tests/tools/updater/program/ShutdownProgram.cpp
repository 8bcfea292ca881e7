// Stands in for the program at its end: with a language it reads the user's settings as the
// program does (the update service's record of the downloaded package among them) and runs the
// program's shutdown as after the user chose to install the new version; without arguments (the
// updater's restart) it is the restarted program (RestartStandIn.h).

#include "uDM_Language.h"
#include "uDirectories.h"
#include "uGlobal.h"
#include "uNewsItems.h"
#include "uProgram.h"

#include "RestartStandIn.h"
#include "uSettingsObject.h"

#include <QApplication>
#include <QDir>
#include <QFile>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty())
        return RunAsRestartedProgram();
    InitializeLanguageModules();
    DM_Language->LangManEngine.Signature = QStringLiteral("QUILLMERE_LANGUAGE_FILE");
    DM_Language->LangManEngine.LanguageFolder =
        QDir(QCoreApplication::applicationDirPath())
            .filePath(QStringLiteral("../share/quillmerefmx/Languages"));
    if (!DM_Language->LangManEngine.SetCurrentLanguage(arguments[0]))
        return 3;
    // The program's folders and settings file, as its start sets them.
    SetDirectories();
    InstallNewsItemsFactory();
    TSettings settings(gIniFilename, nullptr);
    Settings = &settings;
    settings.LoadProperties(TSettingsGroups{TSettingsGroup::sgAppSettings});
    gShouldRunUpdater = true;
    Shutdown();
    Settings = nullptr;
    return 0;
}
