#pragma once

// The updater's privileged step, started through pkexec as root: "AppUpdater --install PACKAGE
// MAJOR MINOR". Whatever lies on the user's side (the downloaded package, the updater's own
// checked copy, the user's settings, the numbers on this command line) can be changed by any
// process of the user, also between a check and the install. So this step runs only as the
// updater its installed polkit action names, copies the package and its signature into a folder
// of its own that only its own user (root) can enter, checks that copy against the key of its
// own installation (never the user's), reads the version from the copy itself and the
// installed one from dpkg's records, and installs exactly that copy, only when it is strictly
// newer: through PackageKit when it answers, else through apt-get. What it did goes to its
// standard output, which the user's side keeps in its log; the exit code says how it ended.

#include <QString>
#include <QStringList>

class TUpdaterPrivileged {
public:
    TUpdaterPrivileged() = delete;

    static inline const QString cOption = QStringLiteral("--install");
    // Exit codes; pkexec's own are 126 (the question was dismissed) and 127 (no authorisation).
    // ecNotNewer: the package is no newer than what is installed; ecNoAction: started by pkexec
    // as another program than the one the installed polkit action names.
    enum TExitCode {
        ecInstalled = 0,
        ecUsage = 3,
        ecRefused = 4,
        ecInstallFailed = 5,
        ecNotNewer = 6,
        ecNoAction = 7
    };

    // True for the privileged step's command line (its first argument is cOption).
    static bool IsPrivilegedCall(const QStringList& aArguments);
    // The whole step for aArguments (without the program name); aOutput gets what it did.
    static int Run(const QStringList& aArguments, QString& aOutput);

    // The signing key of the installation aUpdaterFile belongs to: the deployment file beside
    // it or beside the program of its installation, while only root and the updater's owner can
    // change that file, else the key built in. Empty when there is none (aWhy may say why).
    static QString InstallationKey(const QString& aUpdaterFile, QString* aWhy = nullptr);

    // The largest package taken (as the download takes) and the largest signature file.
    static constexpr qint64 cMaxPackageBytes = 1024LL * 1024 * 1024;
    static constexpr qint64 cMaxSignatureBytes = 4096;
};
