/*
 * Checks a small support window with six tiles, and the runner beneath it that finds logs, names
 * bundles and starts Faultsift. The runner tests call static functions on temporary folders, while
 * the window tests click tiles of a TFormMain and read its message, size and pixels. TDesk stands
 * between the window and the desktop: its callbacks note which file, folder or page was asked for,
 * so a test compares lists. Programs that the tiles start are shell scripts or the built
 * Faultsift, put in the desk's App folder before the click.
 */
#include "QfmxTestPaths.h"
#include "uFaultsiftRunner.h"
#include "uFormMain.h"
#include "uFrameButton.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>
#include <zip.h>

namespace {

// Sets the access and the modification time to whole seconds since 1970, so that the order of
// files does not hang on how fast a test writes them.
void SetTime(const QString& aPath, qint64 aSeconds) {
    const utimbuf t{static_cast<time_t>(aSeconds), static_cast<time_t>(aSeconds)};
    ::utime(QFile::encodeName(aPath).constData(), &t);
}

// An executable shell script standing in for a program.
QString Script(const TTempDir& aDir, const QString& aName, const QByteArray& aBody) {
    const QString path = aDir.Write(aName, "#!/bin/sh\n" + aBody + "\n");
    // The system runs a script only with the execute bit set, which a newly written file does not
    // have.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Gives the names in the order of the archive, so a comparison also checks the order of writing. A
// file that cannot be opened gives an empty list, and the comparison fails without a crash.
QStringList ZipNames(const QString& aPath) {
    QStringList names;
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(aPath).constData(), ZIP_RDONLY, &error);
    if (!z)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        names << QString::fromUtf8(zip_get_name(z, static_cast<zip_uint64_t>(i), 0));
    zip_close(z);
    return names;
}

// Faultdesk's folders in a temporary folder: its own, and the program's documents folder.
struct TDesk {
    TTempDir App;
    TTempDir Docs;
    QStringList Shown;
    // Takes both text files and web addresses, in the order of the requests.
    QStringList Opened;
    int Chooser = 0;
    // The callbacks hold a pointer to this desk, so it must outlive the form that gets them. The
    // tests declare the desk before the form for that reason, and a desk must not be copied or
    // moved in between.
    TFaultdeskEnvironment Env() {
        TFaultdeskEnvironment env;
        env.AppDir = App.Path();
        env.AppDocumentsDir = Docs.Path();
        env.SupportURL = "http://127.0.0.1:9/contact";
        env.SupportEmail = "help@example.org";
        // The empty answer stands for a user who picks no program; the count shows that the
        // question was put.
        env.ChooseProgram = [this] {
            ++Chooser;
            return QString();
        };
        env.ShowFileInExplorer = [this](const QString& f) {
            Shown << f;
            return true;
        };
        env.OpenTextFile = [this](const QString& f) {
            Opened << f;
            return true;
        };
        env.OpenURL = [this](const QString& u) {
            Opened << u;
            return true;
        };
        return env;
    }
};

// The point lies inside the tile, 40 pixels from its left and top edges, and the click goes
// through the tile's own mouse handling.
void Click(TFrameButton* aTile) {
    QTest::mouseClick(aTile, Qt::LeftButton, {}, QPoint(40, 40));
}

} // namespace

// The port log (3000) and the exceptions log (4000) are both newer than Log.txt (1000), yet
// neither may pass for the main log. A choice by time alone would fail here.
TEST(FaultsiftRunner, FindsTheNewestMainLogAndItsExceptionsLog) {
    TTempDir dir;
    const QString main = dir.Write("Log.txt", "main");
    const QString com = dir.Write("Log_COM_3.txt", "port");
    const QString exceptions = dir.Write("Log_exceptions.txt", "exc");
    SetTime(main, 1000);
    SetTime(com, 3000);
    SetTime(exceptions, 4000);
    EXPECT_EQ(TFaultsiftRunner::FindLatestMainLog(dir.Path()), main);
    EXPECT_EQ(TFaultsiftRunner::FindLatestAppLogs(dir.Path()), (QStringList{main, exceptions}));

    // A tie goes to the first listed.
    const QString other = dir.Write("Log2.txt", "other");
    SetTime(other, 1000);
    EXPECT_EQ(TFaultsiftRunner::FindLatestMainLog(dir.Path()), main);
    // One second newer makes Log2.txt the main log. The exceptions log in the folder belongs to
    // Log.txt, so the list now has one name only.
    SetTime(other, 1001);
    EXPECT_EQ(TFaultsiftRunner::FindLatestAppLogs(dir.Path()), QStringList{other});

    // A folder that does not exist gives empty results and no error.
    EXPECT_TRUE(TFaultsiftRunner::FindLatestMainLog(dir.File("none")).isEmpty());
    EXPECT_TRUE(TFaultsiftRunner::FindLatestAppLogs(dir.File("none")).isEmpty());
}

// An empty program name, or one with nothing before its extension, falls back on Crash_; otherwise
// the extension is dropped.
TEST(FaultsiftRunner, BundlesGoToFreeNamesInTheSupportFolder) {
    TTempDir docs;
    const struct {
        QString Exe;
        QString Prefix;
    } cases[] = {{"", "Crash_"},
                 {".exe", "Crash_"},
                 {"QuillmereFMX.exe", "QuillmereFMX_"},
                 {"QuillmereFMX", "QuillmereFMX_"}};
    for (const auto& c : cases) {
        const QFileInfo zip(TFaultsiftRunner::MakeZipPath(c.Exe, docs.Path()));
        EXPECT_EQ(zip.absolutePath(), docs.File("Support"));
        EXPECT_TRUE(zip.fileName().startsWith(c.Prefix)) << zip.fileName().toStdString();
        // The pattern serves for its length alone: 19 characters, so a QuillmereFMX bundle has a
        // name of 13 + 19 = 32.
        EXPECT_EQ(zip.fileName().size(), c.Prefix.size() + QString("yyyymmdd-hhnnss.zip").size());
    }
    QDir().mkpath(docs.File("Support"));
    const QString first = TFaultsiftRunner::MakeZipPath("QuillmereFMX", docs.Path());
    // Only a file that exists makes a name taken, so the first path has to be written before the
    // second is asked for.
    WriteFile(first, "taken");
    const QString second = TFaultsiftRunner::MakeZipPath("QuillmereFMX", docs.Path());
    // The first 28 characters are the 13 of the prefix and the 15 of the time. If the clock moved
    // on a second between the two calls the names differ anyway, and no _2 is to be expected.
    if (QFileInfo(second).fileName().left(28) == QFileInfo(first).fileName().left(28)) {
        EXPECT_TRUE(second.endsWith("_2.zip")) << second.toStdString();
    }
    EXPECT_NE(first, second);
}

#ifdef FAULTSIFT_EXE
TEST(FaultsiftRunner, ResultsOfEveryOutcome) {
    TTempDir dir;
    const QString missing = dir.File("Faultsift");
    TFaultsiftResult r =
        TFaultsiftRunner::Run(missing, "QuillmereFMX", dir.File("Support/a.zip"), 30, nullptr, {});
    // Launched tells a program that could not be started from one that ran and failed; -1 is no
    // exit code of Faultsift.
    EXPECT_FALSE(r.Launched);
    EXPECT_EQ(r.ExitCode, -1);
    EXPECT_EQ(r.ErrorMsg, "Faultsift niet gevonden: " + missing);

    // A usage error (a negative number of days) and a bundle that cannot be written.
    r = TFaultsiftRunner::Run(FAULTSIFT_EXE, "QuillmereFMX", dir.File("Support/b.zip"), -1, nullptr, {});
    EXPECT_TRUE(r.Launched);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.ErrorMsg, "Faultsift eindigde met exit code 1.");
    // No ordinary file can be made in /proc, not even by root, so the write fails wherever the
    // test runs.
    r = TFaultsiftRunner::Run(FAULTSIFT_EXE, "QuillmereFMX", "/proc/c.zip", 30, nullptr, {});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.ErrorMsg, "Faultsift eindigde met exit code 2.");

    // Paths go as arguments, as they are: blanks and quotes add no arguments.
    const QString log = dir.Write("Log \"1\" --days 5.txt", "log");
    int progress = 0;
    const QString zip = dir.File("docs/Support/QuillmereFMX_x.zip");
    // The child process inherits this variable. It points at a folder that does not exist, which
    // keeps crashes recorded on the test machine out of the bundle.
    qputenv("FAULTSIFT_JOURNAL_DIR", QFile::encodeName(dir.File("nojournal")));
    // The empty string in the list of logs must be left out: the archive below holds one log and
    // not two.
    r = TFaultsiftRunner::Run(FAULTSIFT_EXE, "QuillmereFMX", zip, 30, [&] { ++progress; }, {log, QString()});
    qunsetenv("FAULTSIFT_JOURNAL_DIR");
    EXPECT_TRUE(r.Launched);
    EXPECT_EQ(r.ExitCode, 0) << r.ErrorMsg.toStdString();
    EXPECT_TRUE(r.ErrorMsg.isEmpty());
    EXPECT_EQ(r.ZipPath, zip);
    EXPECT_EQ(ZipNames(zip), (QStringList{"wer-summary.txt", "Log \"1\" --days 5.txt", "manifest.txt"}));
    struct stat st {};
    // The mask takes off the file type bits, so that only the permissions are compared.
    ASSERT_EQ(::stat(QFile::encodeName(dir.File("docs/Support")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the support folder is the user's alone";
}
#endif

// The capitals after a slash and the small letters after a dash both count, for tiles 5 and 0. The
// bare word showlog highlights nothing.
TEST(Faultdesk, SwitchesOnlyHighlightTheirTiles) {
    TDesk desk;
    TFormMain form({"/GETEXTENDEDLOG", "-support", "showlog"}, desk.Env());
    form.show();
    ASSERT_EQ(form.TileCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(form.Tile(i)->Selected(), i == 0 || i == 5) << i;
    EXPECT_EQ(form.Tile(5)->txtTitle->text(), "Get extended log");
    EXPECT_EQ(form.Tile(4)->txtTitle->text(), "Show log in folder");
    EXPECT_TRUE(desk.Opened.isEmpty() && desk.Shown.isEmpty()) << "nothing runs until a click";

    // What the user sees: a blue border around tiles 1 and 6 only.
    const QImage shot = form.grab().toImage();
    // Reads the middle of the tile's top edge, 5 pixels down. A grabbed image is in device pixels,
    // so the point is scaled: at a ratio of 2, (100, 5) is read at (200, 10).
    const auto borderPixel = [&](int aTile) {
        const QPoint p = form.Tile(aTile)->mapTo(&form, QPoint(form.Tile(aTile)->width() / 2, 5));
        return QColor(shot.pixel(p * shot.devicePixelRatio()));
    };
    EXPECT_GT(borderPixel(0).blue(), 200);
    EXPECT_LT(borderPixel(0).red(), 80);
    EXPECT_EQ(borderPixel(1), QColor(Qt::white));
    EXPECT_GT(borderPixel(5).blue(), 200);
    EXPECT_LT(borderPixel(5).red(), 80);
}

// Every title is drawn whole: its text fits its label, and its last letter stops short of the
// label's right edge, where a longer text would be cut off.
TEST(Faultdesk, EveryTileShowsItsWholeTitle) {
    TDesk desk;
    TFormMain form({}, desk.Env());
    form.show();
    QApplication::processEvents();
    const QImage shot = form.grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    for (int i = 0; i < form.TileCount(); ++i) {
        QLabel* title = form.Tile(i)->txtTitle;
        SCOPED_TRACE(title->text().toStdString());
        // Catches a title too wide for its label by the font's own measure; the pixels below show
        // what was really painted.
        EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->contentsRect().width());
        const QRect r(title->mapTo(&form, QPoint(0, 0)) * ratio, title->size() * ratio);
        // Stays at -1 if no pixel is darker than the limit of 160, and the assertion after the
        // loop then fails.
        int lastInk = -1;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 160)
                    lastInk = std::max(lastInk, x);
        ASSERT_GE(lastInk, r.left()) << "no title drawn";
        // With the right edge at 200 the last dark pixel may be at 197 at most. A cut-off title
        // would have ink up to the edge.
        EXPECT_LT(lastInk, r.right() - 2) << "the title runs into the label's edge";
    }
}

TEST(Faultdesk, TwoMessagesGrowTheWindowOnceAndClosingShrinksIt) {
    TDesk desk;
    TFormMain form({}, desk.Env());
    form.show();
    EXPECT_EQ(form.size(), QSize(544, 472));
    form.ShowMsg("one");
    form.ShowMsg("two");
    // The strip adds 33 pixels once: 505 after two messages, not 538. Only the text changes with
    // the second.
    EXPECT_EQ(form.height(), 472 + 33);
    EXPECT_EQ(form.Message(), "two");
    QApplication::processEvents();
    const QImage shot = form.grab().toImage();
    // 16 pixels above the bottom is about the middle of the 33 pixel strip, and 10 from the left
    // is clear of the window's edge.
    const QColor strip(shot.pixel(QPoint(10, form.height() - 16) * shot.devicePixelRatio()));
    EXPECT_GT(strip.red(), 200);
    EXPECT_LT(strip.green(), 120) << "every message is on the red strip";
    form.btnCloseInfo->click();
    EXPECT_FALSE(form.MessageShown());
    EXPECT_EQ(form.height(), 472);
}

TEST(Faultdesk, TilesTellWhatIsMissing) {
    TDesk desk;
    TFormMain form({}, desk.Env());
    form.show();
    for (int tile : {1, 3}) {
        // Clearing the message first makes sure that the text read after the click comes from this
        // tile and not from the one before.
        form.HideMsg();
        Click(form.Tile(tile));
        EXPECT_EQ(form.Message(), "Quillmere program not found") << tile;
    }
    EXPECT_EQ(desk.Chooser, 2) << "the user was asked for the program";
    for (int tile : {2, 4}) {
        form.HideMsg();
        Click(form.Tile(tile));
        EXPECT_EQ(form.Message(), "Quillmere logfile not found") << tile;
    }
    form.HideMsg();
    Click(form.Tile(5));
    EXPECT_EQ(form.Message(), "Faultsift was not found next to this program.");
    Click(form.Tile(0));
    // The whole list is compared, so this also shows that none of the earlier clicks opened
    // anything.
    EXPECT_EQ(desk.Opened, QStringList{"http://127.0.0.1:9/contact"});
}

TEST(Faultdesk, StartsTheProgramBesideItWithItsSwitches) {
    TDesk desk;
    const QString out = desk.App.File("args.txt");
    // The script appends its arguments as one line for each start, so the file keeps both starts
    // in their order.
    Script(desk.App, "QuillmereFMX", "echo \"$@\" >> '" + out.toUtf8() + "'");
    TFormMain form({}, desk.Env());
    form.show();
    Click(form.Tile(1));
    // The program runs as a process of its own, so its line may come after the click returns.
    // Waiting for it before the next click keeps the two lines from changing places.
    ASSERT_TRUE(WaitFor([&] { return ReadFile(out).count('\n') >= 1; }));
    Click(form.Tile(3));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(out).count('\n') >= 2; }));
    EXPECT_EQ(ReadFile(out), "-logdetailed -showlog\n-firsttime -logdetailed\n");
    EXPECT_FALSE(form.MessageShown());
    EXPECT_EQ(desk.Chooser, 0);

    // The log is made after the window, so the tiles have to look for it at the click and not once
    // at the start.
    QDir().mkpath(desk.Docs.File("Logs"));
    const QString log = desk.Docs.Write("Logs/Log.txt", "log");
    Click(form.Tile(2));
    Click(form.Tile(4));
    EXPECT_EQ(desk.Opened, QStringList{log});
    EXPECT_EQ(desk.Shown, QStringList{log});
}

TEST(Faultdesk, TheExtendedLogTileReportsFaultsiftsOutcome) {
    // An exit code of 0 is not enough for success: the third script ends well but leaves no
    // archive, and the user must be told.
    const struct {
        const char* Name;
        QByteArray Body; // empty: the real Faultsift
        QString Message;
    } cases[] = {
        {"usage error", "exit 1",
         "The extended log could not be collected: Faultsift eindigde met exit code 1."},
        {"run-time error", "exit 2",
         "The extended log could not be collected: Faultsift eindigde met exit code 2."},
        {"no bundle", "exit 0", "The extended log archive was not created."},
#ifdef FAULTSIFT_EXE
        {"bundle", "", "Extended log saved. Please e-mail the selected file to help@example.org."},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDesk desk;
        // The link puts the real program under the name and in the folder where the window looks
        // for it.
        if (c.Body.isEmpty())
            ASSERT_TRUE(QFile::link(QStringLiteral(FAULTSIFT_EXE), desk.App.File("Faultsift")));
        else
            Script(desk.App, "Faultsift", c.Body);
        QDir().mkpath(desk.Docs.File("Logs"));
        desk.Docs.Write("Logs/Log.txt", "log");
        qputenv("FAULTSIFT_JOURNAL_DIR", QFile::encodeName(desk.Docs.File("nojournal")));
        TFormMain form({}, desk.Env());
        form.show();
        Click(form.Tile(5));
        qunsetenv("FAULTSIFT_JOURNAL_DIR");
        // Read without waiting, so the tile has to finish Faultsift's run before the click
        // returns. The variable above can be unset at once for the same reason.
        EXPECT_EQ(form.Message(), c.Message);
        if (c.Body.isEmpty()) {
            // Only a bundle that was made is shown in its folder, and shown once.
            ASSERT_EQ(desk.Shown.size(), 1);
            EXPECT_EQ(QFileInfo(desk.Shown[0]).absolutePath(), desk.Docs.File("Support"));
            EXPECT_EQ(ZipNames(desk.Shown[0]), (QStringList{"wer-summary.txt", "Log.txt", "manifest.txt"}));
        }
    }
}
