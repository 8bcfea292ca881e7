#pragma once

// What the updater does with the package the update service downloaded. On the user's side it
// copies the file into a folder only the user can enter and checks that copy (signature against
// the installation's key, package name and the announced version), so that a package that would
// be refused asks nobody for a password. The installation itself is the privileged step's
// (uUpdaterPrivileged), started through pkexec: everything on the user's side, this copy
// included, can be changed by any process of the user, so that step checks again what it
// installs. Commands are argument lists, never a shell.

#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

struct TUpdaterRequest {
    QString Package;   // the downloaded .deb
    QString PublicKey; // the installation's signing key (base64 or PEM)
    int VersionMajor = 0;
    int VersionMinor = 0;
};

// What the program hands over at shutdown: "PID EXECUTABLE INSTALLER DOWNLOADPAGE
// --delay MS --lang CODE".
struct TUpdaterCommandLine {
    qint64 ProcessID = 0;
    QString Executable;
    QString Installer;
    QString DownloadPage;
    int DelayMs = 1000;
    QString Language = QStringLiteral("nl");
};

// How a command ran: whether it started, its exit code and what it wrote (both channels).
struct TCommandResult {
    bool Started = false;
    int ExitCode = -1;
    QString Output;
    bool Succeeded() const { return Started && ExitCode == 0; }
};

class TUpdaterInstall {
public:
    TUpdaterInstall();
    ~TUpdaterInstall();
    TUpdaterInstall(const TUpdaterInstall&) = delete;
    TUpdaterInstall& operator=(const TUpdaterInstall&) = delete;

    // The program's command line; false with aError for anything else.
    static bool ParseArguments(const QStringList& aArguments, TUpdaterCommandLine& aCommandLine,
                               QString& aError);
    // The environment variable naming a program that runs every elevation and install command
    // in its place, with the command as its arguments (tests record the installation with it).
    // A step started through pkexec never hears it: pkexec clears the environment.
    static constexpr const char* cInstallerVariable = "QFMX_UPDATER_INSTALLER";
    // Copies the package (and its ".sig" beside it) into a private folder and checks the copy;
    // the checked copy's name, or empty with aError. aVersion gets the package's own version.
    QString Prepare(const TUpdaterRequest& aRequest, QString& aError, QString* aVersion = nullptr);
    // The version of the program's package that dpkg's records hold as installed (through
    // the stand-in aStandIn when not empty), or empty when none is.
    static QString InstalledVersion(const QString& aStandIn);
    static QStringList InstalledVersionCommand();
    // The version of the installation this updater belongs to: dpkg's record, else (a
    // program installed without dpkg) the updater's own.
    static QString InstallationVersion(const QString& aStandIn);
    // dpkg's own order of versions: true when aVersion is strictly newer than aThan.
    static bool IsNewer(const QString& aVersion, const QString& aThan);
    // pkexec with the privileged step of aUpdater for aStagedPackage of the announced version.
    static QStringList ElevationCommand(const QString& aUpdater, const QString& aStagedPackage, int aMajor,
                                        int aMinor);
    // The program and arguments that install aCheckedPackage (run by the privileged step).
    static QStringList PackageKitCommand(const QString& aCheckedPackage);
    static QStringList AptCommand(const QString& aCheckedPackage);
    // aCommand, through the stand-in of cInstallerVariable when aStandIn is not empty.
    static TCommandResult RunCommand(QStringList aCommand, const QString& aStandIn);

private:
    std::unique_ptr<QTemporaryDir> fStaging;
};
