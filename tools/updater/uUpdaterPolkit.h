#pragma once

// The polkit action under which the updater's privileged step runs. The package installs it
// in the system's folder of actions; pkexec takes it for the updater because its
// "org.freedesktop.policykit.exec.path" names the updater, and then asks the administrator
// the action's own question (which names the program) instead of a generic one about a
// command line. Only an updater that the installed action names is started through pkexec,
// and the privileged step runs only as that updater.

#include <QMap>
#include <QString>

struct TPolkitAction {
    QString ID;
    QString ExecPath;                // the "org.freedesktop.policykit.exec.path" annotation
    QMap<QString, QString> Messages; // by language ("" for the untranslated one)
    QMap<QString, QString> Defaults; // "allow_any", "allow_inactive", "allow_active"
};

class TUpdaterPolkit {
public:
    TUpdaterPolkit() = delete;

    static inline const QString cActionID = QStringLiteral("nl.quillmere.quillmerefmx.update");
    // Where polkit reads the actions of installed packages.
    static inline const QString cActionsFolder = QStringLiteral("/usr/share/polkit-1/actions");

    // The action file's name in a folder of actions.
    static QString ActionFile(const QString& aFolder = cActionsFolder);
    // The action cActionID of the policy file aFile; false with aError when the file cannot
    // be read, is no policy file or holds no such action.
    static bool ReadAction(const QString& aFile, TPolkitAction& aAction, QString& aError);
    // True when the action installed in aFolder names aUpdater (by its canonical path) as the
    // program it is for, and only root can change the action file, the updater and the folders
    // above it; false with aError otherwise.
    static bool IsActionFor(const QString& aUpdater, QString& aError,
                            const QString& aFolder = cActionsFolder);
};
