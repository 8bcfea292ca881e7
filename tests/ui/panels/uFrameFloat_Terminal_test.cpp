// The terminal window on a shown host (offscreen platform): its lines, its header lines, the
// progress text and what a user sees of it (green text on black).
#include "uFrameFloat_Terminal.h"

#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>

namespace {

// The terminal under test sits in a shown 800 x 700 host window. Members are destroyed in reverse
// order, so Host goes before Dir and the temporary folder named in the settings path still exists
// while the window is torn down.
struct TTerminalHost {
    TTempDir Dir;
    QWidget Host;
    TFrameFloat_Terminal* Terminal = nullptr;
    TTerminalHost() {
        Host.resize(800, 700);
        Terminal = TFrameFloatCustom::Create<TFrameFloat_Terminal>(
            &Host, QStringLiteral("TFrameFloat_Terminal"), Dir.File(QStringLiteral("QuillmereFMX.ini")));
        // Both widgets have to be shown: isVisible() is true only when every ancestor is visible
        // too, and the progress bar checks rely on that.
        Host.show();
        Terminal->show();
    }
};

} // namespace

TEST(TFrameFloat_Terminal, PrintsLinesAndHeadersAndScrollsToTheEnd) {
    TTerminalHost host;
    TFrameFloat_Terminal& terminal = *host.Terminal;
    EXPECT_FALSE(terminal.MultipleInstancesAllowed());
    EXPECT_EQ(terminal.MinWidth(), 300);
    EXPECT_EQ(terminal.MinHeight(), 555);
    EXPECT_TRUE(terminal.memoTerminal->toPlainText().isEmpty());
    EXPECT_FALSE(terminal.ProgressBar->isVisible());

    // PrintHdr underlines its text with as many dashes as it has characters, five for "Areas". The
    // newline at the end of the expected text comes from the empty line that PrintCRLF adds, not
    // from Print.
    terminal.PrintHdr(QStringLiteral("Areas")).Print(QStringLiteral("NL-01 Waddenzee")).PrintCRLF();
    EXPECT_EQ(terminal.memoTerminal->toPlainText(), QStringLiteral("Areas\n-----\nNL-01 Waddenzee\n"));

    for (int i = 0; i < 200; ++i)
        terminal.Print(QStringLiteral("line %1").arg(i));
    QApplication::processEvents();
    const auto* bar = terminal.memoTerminal->verticalScrollBar();
    // Without real overflow the next check would pass with 0 equal to 0.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the newest line is in view";

    // What the user sees: black card, light green text somewhere in the memo.
    const QImage image = terminal.grab().toImage();
    QWidget* viewport = terminal.memoTerminal->viewport();
    const QRect memo(viewport->mapTo(&terminal, QPoint(0, 0)), viewport->size());
    // Sampled three pixels in from the bottom right corner, well away from the short lines at the
    // left, so this is the background.
    EXPECT_EQ(image.pixelColor(memo.right() - 3, memo.bottom() - 3), QColor(Qt::black));
    // Only the left 60 pixel columns are searched, where lines begin. Green must exceed 150 and
    // also beat red and blue, so white or grey pixels do not count. The search stops at the first
    // hit.
    bool green = false;
    for (int y = memo.top(); y < memo.bottom() && !green; ++y)
        for (int x = memo.left(); x < memo.left() + 60 && !green; ++x) {
            const QColor c = image.pixelColor(x, y);
            green = c.green() > 150 && c.red() < c.green() && c.blue() < c.green();
        }
    EXPECT_TRUE(green) << "light green text on the black memo";
}

TEST(TFrameFloat_Terminal, ProgressShowsMessageAndPercentage) {
    TTerminalHost host;
    TFrameFloat_Terminal& terminal = *host.Terminal;
    // Bar is the percentage of Value in Max, held within 0 to 100: 50 of 200 gives 25, and 250 of
    // 200 would be 125 but stays 100. A plain division of -1 by -3 would give 33, yet a negative
    // maximum has to read 0%.
    struct TCase {
        std::int64_t Max;
        std::int64_t Value;
        const char* Text;
        int Bar;
    };
    const TCase cases[] = {
        {0, 5, "Download: 0%", 0},                                         // nothing to count against
        {200, 0, "Download: 0%", 0},                                       // nothing done yet
        {200, 50, "Download: 25%", 25}, {200, 250, "Download: 100%", 100}, // more than the maximum stays full
        {-3, -1, "Download: 0%", 0},
    };
    // Called before ProgressStart to show that only the start makes the bar visible. The label is
    // empty after the start, so no text of this early call remains.
    terminal.Progress(QStringLiteral("Download"), 200, 50);
    EXPECT_FALSE(terminal.ProgressBar->isVisible()) << "progress does not show a hidden bar";
    terminal.ProgressStart();
    EXPECT_TRUE(terminal.ProgressBar->isVisible());
    EXPECT_TRUE(terminal.lblPercentage->text().isEmpty());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        terminal.Progress(QStringLiteral("Download"), c.Max, c.Value);
        EXPECT_EQ(terminal.lblPercentage->text(), QString::fromLatin1(c.Text));
        EXPECT_EQ(terminal.ProgressBar->value(), c.Bar);
    }
    terminal.ProgressEnd();
    EXPECT_FALSE(terminal.ProgressBar->isVisible());
    EXPECT_EQ(terminal.ProgressBar->value(), 0);
    EXPECT_TRUE(terminal.lblPercentage->text().isEmpty());
}
