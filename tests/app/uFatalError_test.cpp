/*
 * Follows an exception that reaches the top of the program: how it is logged, when it ends the
 * run, what the error dialog collects and what shutdown writes last. An ordinary exception is
 * logged and survived, while running out of memory goes through a modal dialog and sets the
 * shutdown reason. The outcome is read from a real log file and from global flags, which the
 * fixture resets around each test. The headline for an escaped exception and the splash window are
 * tested on their own.
 */
#include "uFatalError.h"

#include "uDM_Language.h"
#include "uDlgFatalError.h"
#include "uFileErrors.h"
#include "uFormSplash.h"
#include "uFrameSupportTicket.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uLogging.h"
#include "uProgram.h"

#include "TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

class TFatalErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        paramShowLogOnExit = false;
        // The tests read their results from this file, so there is no point in going on without
        // it.
        ASSERT_TRUE(TryLogStart(fDir.File("Log.txt")));
        gShutdownReason = TShutdownReason::srNormal;
        gShutdownReasonDetail.clear();
    }
    // The fatal path changes these globals, and a value left behind would reach later tests. The
    // log may already have been stopped by Shutdown when this runs.
    void TearDown() override {
        LogStop();
        gShutdownReason = TShutdownReason::srNormal;
        gShutdownReasonDetail.clear();
        gRestartApplication = false;
        gShouldRunUpdater = false;
    }
    QStringList LogLines() const {
        // Reads the file anew on each call, so a count covers what has been written up to that
        // moment.
        return QString::fromUtf8(ReadFile(fDir.File("Log.txt"))).split(QStringLiteral("\r\n"));
    }
    // Counts lines and not occurrences: a line that holds the text twice counts once.
    qsizetype CountLines(const QString& aPart) const {
        const QStringList lines = LogLines();
        return std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(aPart); });
    }
    // Closes the modal dialog the code under test opens, after aWhileOpen has run inside it.
    static void CloseModalSoon(std::function<void()> aWhileOpen = {}) {
        // The function returns before the dialog opens, so the timer cannot be a local object. It
        // has no parent and removes itself once it has done its work.
        auto* timer = new QTimer();
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, aWhileOpen] {
            // The timer repeats every 20 ms because the dialog may not be open at the first tick;
            // until it is, a tick does nothing.
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (aWhileOpen)
                    aWhileOpen();
                modal->close();
                // Deletion is deferred because the timer is still delivering its own signal here.
                timer->deleteLater();
            }
        });
        timer->start();
    }
    TTempDir fDir;
};

} // namespace

TEST_F(TFatalErrorTest, AnOrdinaryExceptionIsLoggedAndSurvived) {
    TApplicationExceptionPolicy policy;
    // False means that the program carries on, which is why the shutdown reason stays normal.
    EXPECT_FALSE(policy.DoApplicationException(std::runtime_error("boom")));
    EXPECT_EQ(gShutdownReason, TShutdownReason::srNormal);
    EXPECT_EQ(CountLines("EXCEPTION - std::runtime_error: boom (call stack: see #"), 1);
    EXPECT_EQ(CountLines("!!! ----------"), 2);
}

TEST_F(TFatalErrorTest, OutOfMemoryEndsTheRunThroughTheDialogAndNoSecondExceptionIsHandled) {
    // These three flags start as true so that the checks below can see the fatal path switch them
    // off; otherwise the program could show its log, restart or run the updater after a fatal
    // error.
    paramShowLogOnExit = true;
    gRestartApplication = true;
    gShouldRunUpdater = true;
    InitializeLanguageModules(); // the dialog needs the language module, else a plain box is shown
    TApplicationExceptionPolicy policy;
    // Starts as true, so the check on it passes only if the inner call really ran and returned
    // false.
    bool innerHandled = true;
    // An exception while the dialog is open is ignored: not handled, not logged.
    CloseModalSoon([&] { innerHandled = policy.DoApplicationException(std::runtime_error("inside")); });
    // Does not return until the dialog is closed, so the closing timer has to be set up
    // beforehand.
    EXPECT_TRUE(policy.DoApplicationException(std::bad_alloc()));
    EXPECT_FALSE(innerHandled);
    EXPECT_EQ(CountLines("std::runtime_error: inside"), 0);
    EXPECT_EQ(gShutdownReason, TShutdownReason::srFatalException);
    // The detail is the name of the exception type; Shutdown later puts it in brackets behind the
    // reason.
    EXPECT_EQ(gShutdownReasonDetail, "std::bad_alloc");
    EXPECT_FALSE(paramShowLogOnExit);
    EXPECT_FALSE(gRestartApplication);
    EXPECT_FALSE(gShouldRunUpdater);
    EXPECT_EQ(CountLines("[Fatal error dialog] Modal dialog returned"), 1);
    EXPECT_EQ(CountLines("[Fatal exception] Dialog closed; calling Application.Terminate"), 1);
    // The policy is free again afterwards.
    EXPECT_FALSE(policy.DoApplicationException(std::runtime_error("later")));
    // Shows that the block on further exceptions lasts only as long as the dialog.
    EXPECT_EQ(CountLines("std::runtime_error: later"), 1);
    FinalizeLanguageModules();
}

TEST_F(TFatalErrorTest, ShutdownStepsLogTheReasonAndStopTheLog) {
    gShutdownReason = TShutdownReason::srFatalException;
    gShutdownReasonDetail = QStringLiteral("std::bad_alloc");
    Shutdown();
    EXPECT_FALSE(LogStarted());
    const QStringList lines = LogLines();
    // Gives the index of the first line that holds the text, or the number of lines when there is
    // none.
    const auto at = [&](const QString& aPart) {
        return std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(aPart); }) -
               lines.begin();
    };
    EXPECT_LT(at("VERSION INFORMATION"),
              at("Afsluiting: fatale fout (std::bad_alloc), afgesloten via Application.Terminate"));
    EXPECT_LT(at("Afsluiting: fatale fout"), at("*** STOPPED"));
    // Needed because a missing line gets the highest index: without "*** STOPPED" the comparison
    // before this one would still pass, and only this one fails.
    EXPECT_LT(at("*** STOPPED"), lines.size());
}

TEST(TFatalError, AnEscapedExceptionIsHeadedByItsKind) {
    const std::filesystem::filesystem_error fs("read failed", std::filesystem::path("/data/routes.gpx"),
                                               std::make_error_code(std::errc::io_error));
    struct TCase {
        const char* Why;
        // A reference keeps the real type of the exception. A copy into std::exception would cut
        // off the derived part that the headline is made from. The exceptions are therefore
        // declared before the table and outlive it.
        const std::exception& Error;
        QString Headline;
    };
    const EFOpenError open(QStringLiteral("Cannot open file \"/data/a.ini\""));
    const EInOutError io(QStringLiteral("Disk full"), 28, QStringLiteral("/data/track.trk"));
    const std::runtime_error other("boom");
    // The kind in brackets appears only for file errors. EInOutError adds its code and path, as in
    // "(code 28, path /data/track.trk)", and a filesystem_error is reported under that same kind.
    // Its message is taken from what(), since the wording differs between standard libraries.
    const TCase cases[] = {
        {"a file that would not open", open,
         QStringLiteral("Application unexpectedly shut down (EFOpenError) - EFOpenError: Cannot open file "
                        "\"/data/a.ini\"")},
        {"a failed write with its code and path", io,
         QStringLiteral("Application unexpectedly shut down (EInOutError) - Disk full (code 28, path "
                        "/data/track.trk)")},
        {"the standard library's file-system error", fs,
         QStringLiteral(
             "Application unexpectedly shut down (EInOutError) - %1 (code %2, path /data/routes.gpx)")
             .arg(QString::fromUtf8(fs.what()))
             .arg(int(std::errc::io_error))},
        {"anything else", other,
         QStringLiteral("Application unexpectedly shut down - std::runtime_error: boom")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(EscapedExceptionHeadline(c.Error).toStdString(), c.Headline.toStdString());
    }
}

TEST(TFatalErrorDialog, CarriesTheLogsAndTheScreenshot) {
    TTempDir dir;
    // Started so that there is a log for the dialog to attach.
    ASSERT_TRUE(TryLogStart(dir.File("Log.txt")));
    Log("Application.Run");
    TDlgFatalError dialog("Sorry... de applicatie is onverwacht afgebroken.", QString(),
                          "schipper@example.org", QByteArray("png"));
    QStringList names;
    for (const auto& [name, bytes] : dialog.Attachments())
        names << name;
    // The order counts as well: both logs first, then the screenshot. The bytes passed in are no
    // real image, as only the names are compared.
    EXPECT_EQ(names, QStringList({"Log.txt", "Log_exceptions.txt", "Scherm.png"}));
    EXPECT_TRUE(dialog.lblAttachments->text().contains("schipper@example.org"));
    // The embedded ticket form sends what the dialog lists, from the requester it was given.
    ASSERT_NE(dialog.frameTicket, nullptr);
    EXPECT_EQ(dialog.frameTicket->GetRequesterEmail(), QStringLiteral("schipper@example.org"));
    QStringList sent;
    for (const TSupportTicketAttachment& file : dialog.frameTicket->Attachments())
        sent << file.Filename;
    // The ticket form has to offer exactly the files that the dialog shows to the user, in the
    // same order.
    EXPECT_EQ(sent, names);
    LogStop();
}

TEST(TFormSplash, ShowsTheProductOnAWhitePanel) {
    auto* splash = new TFormSplash();
    // The constructor puts the window in the global, and its destruction empties it again, as the
    // last check shows.
    EXPECT_EQ(FormSplash, splash);
    EXPECT_EQ(splash->size(), QSize(500, 300));
    const QImage image = splash->grab().toImage();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
    // The product name is drawn in dark blue across the middle of the panel.
    int dark = 0;
    for (int x = 100; x < 400; ++x)
        for (int y = 90; y < 170; ++y)
            if (image.pixelColor(x, y).lightness() < 100)
                ++dark;
    // The area is 300 by 80 pixels, 24000 in all, so 200 dark ones are under one percent: enough
    // to prove that text is drawn, without depending on the exact font.
    EXPECT_GT(dark, 200);
    EXPECT_FALSE(splash->lblSubtitle->text().isEmpty());
    splash->CloseForm();
    // CloseForm leaves the deletion to the event loop, which does not run here, so the pending
    // delete event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormSplash, nullptr);
}
