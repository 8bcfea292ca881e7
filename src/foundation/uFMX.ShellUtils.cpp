/*
 * Starts programs and passes files, folders and web addresses to the desktop, deciding first what
 * a given text is. Web addresses go through WebUrl, which lets only a few schemes pass, and local
 * paths go through OpenLocal. StartApp looks for a local file before it tries an address, while
 * ShowURL tries the address first.
 */
#include "uFMX.ShellUtils.h"

#include "uLogging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

// The comparison is case-sensitive, so callers pass the scheme in lower case.
bool IsWebScheme(const QString& aScheme) {
    return aScheme == QLatin1String("http") || aScheme == QLatin1String("https") ||
           aScheme == QLatin1String("mailto");
}

bool OpenLocal(const QString& aPath) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(aPath));
}

// A web address with a scheme we hand to the desktop, or null.
QUrl WebUrl(const QString& aText) {
    const QUrl url(aText.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || !IsWebScheme(url.scheme().toLower()))
        return QUrl();
    if (url.scheme().toLower() != QLatin1String("mailto") && url.host().isEmpty())
        return QUrl();
    return url;
}

} // namespace

bool StartApp(const QString& aExePath, const QStringList& aParams) {
    const QFileInfo exe(aExePath);
    if (!exe.isFile() || !exe.isExecutable()) {
        LogWarning(QStringLiteral("StartApp: \"%1\" is no program").arg(aExePath));
        return false;
    }
    // The program runs in its own folder, not in the caller's. True means only that it started;
    // nothing here waits for it or learns its exit code.
    return QProcess::startDetached(exe.absoluteFilePath(), aParams, exe.absolutePath());
}

bool StartApp(const QString& aExePath) {
    const QFileInfo file(aExePath);
    // The order matters: an executable file is run, any other existing file or folder is opened,
    // and only a text that names nothing on disk is tried as an address.
    if (file.isFile() && file.isExecutable())
        return StartApp(aExePath, {});
    if (file.exists())
        return OpenLocal(file.absoluteFilePath());
    const QUrl url = WebUrl(aExePath);
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool ShowInExplorer(const QString& aFilename) {
    const QFileInfo file(aFilename);
    if (!file.exists())
        return false;
    // The freedesktop file-manager interface selects the file; without it, open the folder.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString()} << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        // The call waits up to 5000 ms for the file manager. An error reply or a timeout is not a
        // failure yet, as the folder is then opened instead.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    return OpenLocal(file.isDir() ? file.absoluteFilePath() : file.absolutePath());
}

bool OpenAsTextFile(const QString& aFileName) {
    const QFileInfo file(aFileName);
    if (!file.isFile())
        return false;
    return OpenLocal(file.absoluteFilePath());
}

bool ShowURL(const QString& aUrl) {
    const QUrl web = WebUrl(aUrl);
    if (web.isValid())
        return QDesktopServices::openUrl(web);
    const QFileInfo file(aUrl);
    // A relative path such as "report.pdf" is refused even if the file exists, so the result does
    // not depend on the current folder.
    if (QDir::isAbsolutePath(aUrl) && file.isFile() && !file.isExecutable())
        return OpenLocal(file.absoluteFilePath());
    LogWarning(QStringLiteral("ShowURL: refused to open \"%1\"").arg(aUrl));
    return false;
}
