// The live log window on the offscreen platform: lines from any thread reach its memo on the
// main thread, pausing leaves lines out, and the window shows them.

#include "TestSupport.h"
#include "uFormLogInfo.h"
#include "uLogging.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class FormLogInfoTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TryLogStart(fDir.File(QStringLiteral("Log.txt")))); }
    void TearDown() override {
        delete TFormLogInfo::Instance();
        LogStop();
    }
    TTempDir fDir;
    QWidget fOwner;
};

} // namespace

TEST_F(FormLogInfoTest, LinesFromThreadsAppearAndPausedLinesAreLeftOut) {
    TFormLogInfo* form = TFormLogInfo::ShowFor(&fOwner);
    EXPECT_EQ(TFormLogInfo::ShowFor(&fOwner), form); // one window
    EXPECT_TRUE(form->btnPause->isVisibleTo(form));
    EXPECT_FALSE(form->btnContinue->isVisibleTo(form));
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([t] { Log(QStringLiteral("worker <b>%1</b>").arg(t)); });
    for (auto& thread : threads)
        thread.join();
    form->btnPause->click();
    EXPECT_FALSE(form->btnPause->isVisibleTo(form));
    EXPECT_TRUE(form->btnContinue->isVisibleTo(form));
    Log(QStringLiteral("while paused"));
    form->btnContinue->click();
    Log(QStringLiteral("after pause"));
    form->Flush();
    const QString text = form->memoLog->toPlainText();
    for (int t = 0; t < 3; ++t)
        EXPECT_TRUE(text.contains(QStringLiteral("worker %1").arg(t))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("<b>")));
    EXPECT_FALSE(text.contains(QStringLiteral("while paused")));
    EXPECT_TRUE(text.contains(QStringLiteral("after pause")));
    EXPECT_EQ(form->StatusBar->text(), QStringLiteral("4 lines"));
    // The lines are on the screen: dark text on the memo's light page.
    form->resize(600, 300);
    const QImage image = form->memoLog->viewport()->grab().toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 50);
}

TEST_F(FormLogInfoTest, AFloodKeepsTheMemoBoundedAndSaysWhatWasSkipped) {
    TFormLogInfo* form = TFormLogInfo::ShowFor(&fOwner);
    for (int i = 0; i < 12000; ++i)
        Log(QStringLiteral("flood %1").arg(i));
    form->Flush();
    const QString text = form->memoLog->toPlainText();
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("... %1 lines skipped ...").arg(12000 - TFormLogInfo::cMaxBatch)))
        << text.left(80).toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("flood 11999")));
    EXPECT_LE(form->memoLog->document()->blockCount(), TFormLogInfo::cMaxLines);
    // Closing frees the window and ends its listener.
    form->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFormLogInfo::Instance(), nullptr);
    Log(QStringLiteral("after close"));
}

// A full memo drops its oldest lines as new ones come: it holds the newest cMaxLines. Where
// the user reads the newest lines they stay in view; where the user scrolled back, the view
// keeps its place in the memo while the oldest lines go (following the one line the memo's
// own bound takes away).
TEST_F(FormLogInfoTest, AFullMemoDropsItsOldestLinesAndKeepsTheViewWhereTheUserHasIt) {
    TFormLogInfo* form = TFormLogInfo::ShowFor(&fOwner);
    form->resize(600, 300);
    int next = 0;
    const auto batch = [&] {
        for (int i = 0; i < TFormLogInfo::cMaxBatch; ++i)
            Log(QStringLiteral("regel %1").arg(next++));
        form->Flush();
        QApplication::processEvents();
    };
    const auto lineAt = [&](int aY) {
        return form->memoLog->cursorForPosition(QPoint(5, aY)).block().text().section(u' ', -2);
    };
    while (next < TFormLogInfo::cMaxLines + 3 * TFormLogInfo::cMaxBatch)
        batch();
    QTextDocument* document = form->memoLog->document();
    EXPECT_EQ(document->blockCount(), TFormLogInfo::cMaxLines);
    EXPECT_EQ(document->firstBlock().text().section(u' ', -2),
              QStringLiteral("regel %1").arg(next - TFormLogInfo::cMaxLines));
    EXPECT_EQ(document->lastBlock().text().section(u' ', -2), QStringLiteral("regel %1").arg(next - 1));
    const int bottom = form->memoLog->viewport()->height() - 8;
    EXPECT_EQ(lineAt(bottom), QStringLiteral("regel %1").arg(next - 1)) << "the newest line in view";

    QScrollBar* bar = form->memoLog->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QApplication::processEvents();
    const int shown = lineAt(5).section(u' ', -1).toInt();
    batch();
    EXPECT_EQ(lineAt(5), QStringLiteral("regel %1").arg(shown + TFormLogInfo::cMaxBatch - 1));
}
