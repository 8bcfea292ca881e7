#pragma once

// What the updater does with the package the update service downloaded: it copies the file
// into a folder only the user can enter, checks that copy (signature, package name and the
// announced version) and installs exactly that copy with an argument list, never a shell:
// through PackageKit when it answers, else through pkexec and apt-get.

#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

struct TUpdaterRequest {
    QString Package;   // the downloaded .deb
    QString PublicKey; // the maker's signing key (base64 or PEM)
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

class TUpdaterInstall {
public:
    TUpdaterInstall();
    ~TUpdaterInstall();
    TUpdaterInstall(const TUpdaterInstall&) = delete;
    TUpdaterInstall& operator=(const TUpdaterInstall&) = delete;

    // The program's command line; false with aError for anything else.
    static bool ParseArguments(const QStringList& aArguments, TUpdaterCommandLine& aCommandLine,
                               QString& aError);
    // The environment variable naming a program that runs every install command in its place,
    // with the command as its arguments (tests record the installation with it).
    static constexpr const char* cInstallerVariable = "QFMX_UPDATER_INSTALLER";
    // Copies the package (and its ".sig" beside it) into a private folder and checks the copy;
    // the checked copy's name, or empty with aError.
    QString Prepare(const TUpdaterRequest& aRequest, QString& aError);
    // The program and arguments that install aStagedPackage.
    static QStringList PackageKitCommand(const QString& aStagedPackage);
    static QStringList AptCommand(const QString& aStagedPackage);
    // Runs the installation of the prepared copy; false with aError.
    bool Install(const QString& aStagedPackage, QString& aError);

private:
    std::unique_ptr<QTemporaryDir> fStaging;
};
