#pragma once

// The program's own package, made by cpack from this build as a release is made, unpacked into a
// folder as it installs (the updater in lib/quillmerefmx, the data folder in share/quillmerefmx),
// and the stand-in of the install commands that the updater runs (QFMX_UPDATER_INSTALLER).
//
// Under ctest the package is made once for the run, before these tests start (the fixture
// "updater_package" puts it in $QFMX_TEST_PACKAGE_DIR), and every test unpacks that one: a
// cpack of its own in each of them, side by side, took minutes on a busy machine. Run by hand,
// a test makes its own, so that it never unpacks a package of an older build.

#include "QfmxTestPaths.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#if defined(QFMX_BUILD_DIR)

inline bool RunQuietly(const QString& aProgram, const QStringList& aArguments,
                       const QProcessEnvironment& aEnv, QString* aOutput = nullptr, int aTimeoutMs = 180000) {
    QProcess process;
    process.setProcessEnvironment(aEnv);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(aProgram, aArguments);
    const bool ok = process.waitForFinished(aTimeoutMs) && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0;
    if (aOutput)
        *aOutput = QString::fromLocal8Bit(process.readAll());
    return ok;
}

// The first file called aName below aFolder, or empty.
inline QString FindFile(const QString& aFolder, const QString& aName) {
    QDirIterator it(aFolder, {aName}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

struct TPackagedInstallation {
    // Made in aDir: the package in aDir/cpack, unpacked below aDir/root. Check Ok().
    explicit TPackagedInstallation(const TTempDir& aDir) {
        QString output;
        QString out = qEnvironmentVariable("QFMX_TEST_PACKAGE_DIR");
        if (out.isEmpty()) {
            out = aDir.File("cpack");
            fOk = RunQuietly(
                "cpack",
                {"--config", QStringLiteral(QFMX_BUILD_DIR) + "/CPackConfig.cmake", "-G", "DEB", "-B", out},
                QProcessEnvironment::systemEnvironment(), &output);
        } else {
            fOk = true;
            output = "no package in " + out + " (made by the test UpdaterPackage.Make)";
        }
        const QStringList built = QDir(out).entryList({"quillmerefmx_*.deb"}, QDir::Files);
        fOk = fOk && built.size() == 1;
        if (!fOk) {
            fError = output;
            return;
        }
        Package = out + "/" + built.first();
        Root = aDir.File("root");
        fOk =
            RunQuietly("dpkg-deb", {"-x", Package, Root}, QProcessEnvironment::systemEnvironment(), &output);
        if (!fOk)
            fError = output;
        Prefix = Root + "/usr";
        Program = Prefix + "/" + QStringLiteral(QFMX_INSTALL_BINDIR) + "/QuillmereFMX";
        Updater = Prefix + "/lib/quillmerefmx/AppUpdater";
        DataDir = Prefix + "/share/quillmerefmx";
    }
    bool Ok() const { return fOk; }
    const QString& Error() const { return fError; }
    // The installed program's place taken by aStandIn (a program of the test built on the
    // program's own library).
    bool ReplaceProgram(const QString& aStandIn) const {
        QFile::remove(Program);
        return QFile::copy(aStandIn, Program);
    }
    // The installed deployment file, written only by its owner as a package installs it.
    void WriteDeployment(const QByteArray& aContent) const {
        QDir().mkpath(DataDir);
        const QString file = DataDir + "/deployment.ini";
        WriteFile(file, aContent);
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }

    QString Package; // the .deb cpack made
    QString Root;
    QString Prefix;
    QString Program;
    QString Updater;
    QString DataDir;

private:
    bool fOk = false;
    QString fError;
};

// The install commands' stand-in, as a shell script in aDir. Asked by dpkg-query for the
// installed package, it answers $QFMX_TEST_INSTALLED_VERSION (none installed when that is
// empty), as dpkg's records would. It adds each other command line it is given to
// $QFMX_TEST_CALLS. For "pkexec" it answers as $PKEXEC_ANSWER says (an exit code, with
// $PKEXEC_SAYS on its error output), else runs the rest of the line, as pkexec does for an
// administrator who gave the password. For "pkcon" it fails when $PKCON_FAILS is set. An install
// command copies the package it is given (its last argument) to $QFMX_TEST_INSTALLED. With
// $STRANGER set it plays a process of the user's at every command: the updater's own checked
// copy and the downloaded package (with their signatures) are overwritten by $STRANGER's.
inline QString WriteInstallerStandIn(const TTempDir& aDir) {
    const QString script = aDir.Write("installer.sh", R"(#!/bin/sh
if [ "$1" = dpkg-query ]; then
    if [ -z "$QFMX_TEST_INSTALLED_VERSION" ]; then
        echo "dpkg-query: no packages found matching quillmerefmx" >&2
        exit 1
    fi
    echo "installed $QFMX_TEST_INSTALLED_VERSION"
    exit 0
fi
echo "$*" >> "$QFMX_TEST_CALLS"
overwrite() {
    [ -n "$STRANGER" ] || return 0
    for copy in "${TMPDIR:-/tmp}"/AppUpdater-*/quillmerefmx-update.deb "$QFMX_TEST_DOWNLOADED"; do
        [ -f "$copy" ] || continue
        cp "$STRANGER" "$copy" && cp "$STRANGER.sig" "$copy.sig"
    done
}
overwrite
case "$1" in
pkexec)
    if [ -n "$PKEXEC_ANSWER" ]; then
        echo "$PKEXEC_SAYS" >&2
        exit "$PKEXEC_ANSWER"
    fi
    shift
    exec "$@"
    ;;
pkcon)
    [ -z "$PKCON_FAILS" ] || exit 1
    ;;
esac
for last; do :; done
cp "$last" "$QFMX_TEST_INSTALLED"
)");
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return script;
}

// The environment of a user with the home folder aHome, on the offscreen platform.
inline QProcessEnvironment UserEnvironment(const QString& aHome) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR", "PKCON_FAILS",
          "PKEXEC_ANSWER", "PKEXEC_SAYS", "STRANGER", "PKEXEC_UID", "QFMX_TEST_INSTALLED_VERSION"})
        env.remove(name);
    env.insert("HOME", aHome);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

#endif
