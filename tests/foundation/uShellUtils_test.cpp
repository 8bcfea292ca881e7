// Starting programs and opening addresses: real processes, the desktop's URL dispatch taken
// over by handlers of the test, and a private D-Bus session with a file manager on it.
#include "FMX.PlatformExtensions.h"
#include "TestSupport.h"
#include "uFMX.ShellUtils.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <mutex>

namespace {

// Receives what the program hands to the desktop, per scheme.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    // Qt finds the handler by the method name "Catch", so that must stay a slot of this name.
    // Schemes the program should refuse are taken over too: an address let through by mistake then
    // lands in Urls instead of starting something on the desktop.
    TUrlCatcher() {
        for (const char* scheme : {"http", "https", "mailto", "file", "ftp", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Catch");
    }
    // The handler table belongs to the whole process, so this list has to name the same schemes as
    // the constructor.
    ~TUrlCatcher() override {
        for (const char* scheme : {"http", "https", "mailto", "file", "ftp", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> Urls;
public slots:
    void Catch(const QUrl& aUrl) { Urls.append(aUrl); }
};

// The file manager's side of the freedesktop interface, on a thread of its own so that it
// can answer while the caller waits.
class TFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Returns a copy taken under the lock, because the test's thread asks while the slot runs on
    // the manager's thread.
    QStringList Shown() {
        std::lock_guard lock(fLock);
        return fShown;
    }
public slots:
    // The second argument goes unused but has to stay: the D-Bus signature of the exported method
    // is derived from the slot's parameters.
    void ShowItems(const QStringList& uris, const QString&) {
        std::lock_guard lock(fLock);
        fShown += uris;
    }

private:
    std::mutex fLock;
    QStringList fShown;
};

} // namespace

TEST(ShellUtils, ProgramsGetTheirArgumentsAsAList) {
    TTempDir dir;
    // printf repeats its format for each argument, giving one line per argument. The rename at the
    // end makes out.txt appear complete, so the wait below cannot catch it half written. Since the
    // script writes to $PWD, finding the file in dir also shows that it was started with its own
    // folder as working directory.
    const QString script = dir.Write(QStringLiteral("args.sh"), "#!/bin/sh\n"
                                                                "printf '%s\\n' \"$@\" > \"$PWD/out.tmp\"\n"
                                                                "mv \"$PWD/out.tmp\" \"$PWD/out.txt\"\n");
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Passed through a shell, these would be split at the blank, upset by the quote, or run as
    // commands. As a list they arrive as six unchanged lines.
    const QStringList args = {QStringLiteral("plain"),          QStringLiteral("with blank"),
                              QStringLiteral("quote\" --x"),    QStringLiteral("$(touch pwned)"),
                              QStringLiteral("; touch pwned2"), QStringLiteral("Zeeland ë")};
    ASSERT_TRUE(StartApp(script, args));
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(dir.File(QStringLiteral("out.txt"))); }));
    EXPECT_EQ(QString::fromUtf8(dir.Read(QStringLiteral("out.txt"))), args.join(u'\n') + u'\n');
    // A shell that evaluated the arguments would have run touch in the script's working directory,
    // which is this folder.
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("pwned2"))));

    const QString text = dir.Write(QStringLiteral("notes.txt"), "x");
    EXPECT_FALSE(StartApp(text, {QStringLiteral("a")})); // not a program
    EXPECT_FALSE(StartApp(dir.File(QStringLiteral("missing")), {}));
}

TEST(ShellUtils, OnlyWebAddressesAndDocumentsAreOpened) {
    TTempDir dir;
    const QString doc = dir.Write(QStringLiteral("Handleiding.pdf"), "%PDF");
    const QString exe = dir.Write(QStringLiteral("tool"), "#!/bin/sh\n");
    ASSERT_TRUE(QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    TUrlCatcher catcher;
    const struct {
        QString Address;
        bool Opened;
        QUrl Expected;
    } cases[] = {
        {QStringLiteral("https://www.example.org/kaart?x=1"), true,
         QUrl(QStringLiteral("https://www.example.org/kaart?x=1"))},
        {QStringLiteral("http://example.org"), true, QUrl(QStringLiteral("http://example.org"))},
        {QStringLiteral("mailto:support@example.org"), true,
         QUrl(QStringLiteral("mailto:support@example.org"))},
        {doc, true, QUrl::fromLocalFile(doc)},
        {QStringLiteral("file:///etc/passwd"), false, {}},
        {QStringLiteral("javascript:alert(1)"), false, {}},
        {QStringLiteral("ftp://example.org/x"), false, {}},
        {QStringLiteral("http://"), false, {}},
        {exe, false, {}},
        {dir.File(QStringLiteral("missing.pdf")), false, {}},
        {QStringLiteral("Handleiding.pdf"), false, {}}, // relative: depends on where we stand
        {QString(), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address.toStdString());
        catcher.Urls.clear();
        EXPECT_EQ(ShowURL(c.Address), c.Opened);
        if (c.Opened) {
            // Leaves the test before Urls[0] is read from an empty list. The size of exactly 1
            // also rules out a second dispatch.
            ASSERT_EQ(catcher.Urls.size(), 1);
            EXPECT_EQ(catcher.Urls[0], c.Expected);
        } else {
            // The return value alone is not enough: a refused address must not have reached the
            // desktop either.
            EXPECT_TRUE(catcher.Urls.isEmpty());
        }
    }
    // From here the list is not cleared between calls, so the comparison at the end checks the
    // order as well: four accepted calls, four entries, nothing from the two refused ones.
    catcher.Urls.clear();
    EXPECT_TRUE(OpenAsTextFile(doc));
    EXPECT_FALSE(OpenAsTextFile(dir.File(QStringLiteral("missing.txt"))));
    EXPECT_TRUE(StartApp(doc)); // a document opens in its application
    EXPECT_TRUE(StartApp(QStringLiteral("https://example.org/")));
    // The catcher has no handler for this scheme, so the return value is the sole evidence here.
    EXPECT_FALSE(StartApp(QStringLiteral("custom-scheme:do-something")));
    EXPECT_TRUE(PlatformExtensions->ShellOpen(QStringLiteral("https://example.org/news")));
    EXPECT_EQ(catcher.Urls, QList<QUrl>({QUrl::fromLocalFile(doc), QUrl::fromLocalFile(doc),
                                         QUrl(QStringLiteral("https://example.org/")),
                                         QUrl(QStringLiteral("https://example.org/news"))}));
}

TEST(ShellUtils, ShowInExplorerSelectsTheFileOrOpensItsFolder) {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    TTempDir dir;
    const QString file = dir.Write(QStringLiteral("Route 1.rte"), "x");
    TUrlCatcher catcher;

    // A private session bus for this test only.
    QProcess bus;
    // With --nofork the daemon stays the direct child that terminate() reaches later. The daemon
    // picks the socket name inside the folder itself, so the address must be read from its output.
    bus.start(daemon,
              {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
               QStringLiteral("--address=unix:dir=") + dir.Path()});
    ASSERT_TRUE(bus.waitForStarted(10000));
    ASSERT_TRUE(WaitFor([&] { return bus.canReadLine(); }));
    const QByteArray address = bus.readLine().trimmed();
    // Has to be set before ShowInExplorer looks for the session bus, or it would not find this
    // daemon.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    QThread managerThread;
    TFileManager manager;
    manager.moveToThread(&managerThread);
    managerThread.start();
    // A separate connection under its own name, so the request travels over the bus as it would
    // from another program.
    QDBusConnection managerBus =
        QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("fm"));
    ASSERT_TRUE(managerBus.isConnected());
    // A caller addresses the service name, the object path and the interface name from the class
    // info; all three have to match. Shown is not a slot and so stays off the bus.
    ASSERT_TRUE(managerBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(managerBus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                          QDBusConnection::ExportAllSlots));

    EXPECT_TRUE(ShowInExplorer(file));
    // Read without waiting: when ShowInExplorer returns true, the file manager must already have
    // handled the call.
    EXPECT_EQ(manager.Shown(), QStringList({QUrl::fromLocalFile(file).toString()}));
    EXPECT_TRUE(catcher.Urls.isEmpty());

    // Without a file manager on the bus the folder opens instead.
    managerBus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    managerBus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    EXPECT_TRUE(ShowInExplorer(file));
    // The list was still empty before this call, so the single entry is the folder and not the
    // file.
    EXPECT_EQ(catcher.Urls, QList<QUrl>({QUrl::fromLocalFile(dir.Path())}));
    EXPECT_FALSE(ShowInExplorer(dir.File(QStringLiteral("missing.rte"))));

    QDBusConnection::disconnectFromBus(QStringLiteral("fm"));
    QThread* mainThread = QThread::currentThread();
    // An object can only be pushed to another thread from the one it lives in, so the move runs
    // there. The blocking call needs that thread's event loop and therefore comes before quit().
    // Afterwards the manager can be destroyed on the test's thread.
    QMetaObject::invokeMethod(
        &manager, [&] { manager.moveToThread(mainThread); }, Qt::BlockingQueuedConnection);
    managerThread.quit();
    // A QThread must not be destroyed while it still runs.
    managerThread.wait();
    bus.terminate();
    bus.waitForFinished(10000);
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST(PlatformExtensions, FontsProcessesAndTextMetrics) {
    QStringList fonts;
    PlatformExtensions->GetSystemFonts(fonts);
    // Neighbours are compared, so names equal but for case are found when they stand side by side,
    // as in a sorted list. An empty list passes.
    for (int i = 1; i < fonts.size(); ++i)
        EXPECT_NE(fonts[i].compare(fonts[i - 1], Qt::CaseInsensitive), 0) << fonts[i].toStdString();

    QStringList apps;
    PlatformExtensions->GetRunningAplications(apps);
    // The test program itself is the one process certain to be running; it is looked up by file
    // name without its folder.
    EXPECT_TRUE(apps.contains(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));

    QFont font;
    font.setPixelSize(20);
    // Starts non-empty, with the numbers at -1, so that it shows which outputs a call touches:
    // empty text empties the rectangle and leaves the ascent alone.
    QRectF rect(1, 2, 3, 4);
    float ascent = -1, descent = -1, cap = -1, x = -1;
    PlatformExtensions->GetTextMetrics(QString(), font, rect, ascent, descent, cap, x);
    EXPECT_TRUE(rect.isEmpty());
    EXPECT_EQ(ascent, -1); // not measured
    PlatformExtensions->GetTextMetrics(QStringLiteral("Haven"), font, rect, ascent, descent, cap, x);
    EXPECT_EQ(rect.topLeft(), QPointF(0, 0));
    EXPECT_GT(rect.width(), 0);
    EXPECT_GT(ascent, 0);
    EXPECT_GE(descent, 0);
    EXPECT_GT(cap, 0);
    EXPECT_LE(cap, ascent);
    // The x-height is derived from the cap height rather than measured: a cap height of 14 gives
    // 9.8.
    EXPECT_FLOAT_EQ(x, 0.7f * cap);
}

#include "uShellUtils_test.moc"
