// The expert diagnostics typed on a real profile (offscreen platform): the map information, the
// tile index with its lookups, the not-found cache and the marker drawing timing, as they
// appear in the terminal.

#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uCommandEngine.h"
#include "uFormMain.h"
#include "uFrameFloat_Terminal.h"
#include "uFrameMap.h"
#include "uPerfTiming.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// Types expert commands into a real main window and checks the text they leave in the floating
// terminal. Each test goes through Type(), which empties the terminal, runs one command line and
// returns what was printed. The command engine is started before the window and finalized after
// it. The timing switch is read through static calls on TPerfTiming, not through the form, so the
// teardown turns it off explicitly.
class FormMainDiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fProfile.Prepare();
        fProfile.Write(gIniFilename, QStringLiteral("[general]\nautosaveintervalsec=600\n"));
        ASSERT_TRUE(BeginMainWindowTest(fProfile.Home() + "/test-log.txt"));
        InitializeCommandEngine();
        StartMainWindow(fForm);
    }
    void TearDown() override {
        // Runs while the window and the command engine still exist, so that timing enabled by one
        // test does not carry over into the next.
        DoCommands(QStringLiteral("/DIAG OFF"));
        EndMainWindow(fForm);
        FinalizeCommandEngine();
        EndMainWindowServices();
    }
    // The terminal's text after one typed line.
    QString Type(const QString& aLine) {
        // Without this, text from an earlier command could satisfy a check on the current one.
        if (TFrameFloat_Terminal* t = Terminal())
            t->memoTerminal->clear();
        DoCommands(aLine);
        // Looked up again because the terminal may not have existed before the command ran; with
        // none at all the result is an empty string.
        TFrameFloat_Terminal* t = Terminal();
        return t ? t->memoTerminal->toPlainText() : QString();
    }
    TFrameFloat_Terminal* Terminal() const {
        return fForm->FrameMap()->FloatingFrames().InstanceOf<TFrameFloat_Terminal>();
    }

    // Declared before the form, so it is destroyed after it.
    TMainWindowProfile fProfile;
    std::unique_ptr<TFormMain> fForm;
};

} // namespace

TEST_F(FormMainDiagnosticsTest, MapInfoShowsEverySectionOfTheMap) {
    const QString text = Type(QStringLiteral("/MAP INFO"));
    // The fragments leave out values that depend on the profile or the run, and their line breaks
    // pin headings and indentation.
    for (const char* part :
         {"/MAP INFO\n---------\nMap state\n  Center = ", "\n  Map.Active = ", "\n  gMapOnlyLocal = False\n",
          "\n  Error prompt suppressed = FALSE\n\nMarker Drawing times\nAggregated performance timings\n",
          "\nCache\n  Settings.UseLocalCache = ", "\n  Tile cache dir = ",
          "\n  LocalTileCache assigned = True\n", "\n  LocalTileCache class = TAreaTileCache\n",
          "\nTile server\n  Map.TileServer = ", "\n  Current overlay = ", "\nConfigured overlays ("})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    // What the user reads is on the screen: light text on the dark terminal.
    TFrameFloat_Terminal* t = Terminal();
    ASSERT_NE(t, nullptr);
    t->resize(500, 300);
    const QImage image = t->memoTerminal->viewport()->grab().toImage();
    int light = 0;
    // Each comparison adds 1 for a pixel brighter than mid-grey, so the sum counts the pixels that
    // make up the text.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            light += qGray(image.pixel(x, y)) > 128;
    EXPECT_GT(light, 50);
    // Two pixels in from the bottom right corner, where plain background is expected.
    EXPECT_LT(qGray(image.pixel(image.width() - 2, image.height() - 2)), 60);
}

TEST_F(FormMainDiagnosticsTest, TileIndexAndTileCacheAnswerInTheTerminal) {
    // At zoom 10 the index is ((10 * 1024 + 524) * 1024) + 332 = 11022668. The longitude is the
    // tile's west edge: 524 / 1024 * 360 - 180 = 4.21875.
    QString text = Type(QStringLiteral("/MAP TILEINDEX 524/332/10"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Tile index based on X/Y/Z\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nPosition: 53.33087298, 4.21875000\nIndex: 11022668\n")));
    // The expected text stops at "elapsed=" because the measured time differs per run.
    EXPECT_TRUE(text.contains(QStringLiteral("\nDatabase:\n  TileByXYZ: NOT FOUND bytes=0 elapsed=")));
    // The reverse lookup: (5.52749634 + 180) / 360 * 1024 is about 527.7, which rounds down to
    // column 527.
    text = Type(QStringLiteral("/MAP TILEINDEX 52.46427703, 5.52749634, 10"));
    EXPECT_TRUE(text.contains(QStringLiteral("\nXYZ: X=527, Y=336, Z=10\n"))) << text.toStdString();
    // Zoom 99 is refused, and the answer is the usage text instead of an index.
    text = Type(QStringLiteral("/MAP TILEINDEX 52.46427703, 5.52749634, 99"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Tile index\n----------\nUse "))) << text.toStdString();
    text = Type(QStringLiteral("/MAP TILECACHE WRONG"));
    EXPECT_TRUE(text.contains(QStringLiteral("Gebruik \"/MAP TILECACHE\" of \"/MAP TILECACHE CLEAR\"")));
    EXPECT_TRUE(Type(QStringLiteral("/MAP TILECACHE CLEAR")).contains(QStringLiteral("\nCleared\n")));
}

TEST_F(FormMainDiagnosticsTest, MarkerDrawingIsTimedBetweenInitAndOff) {
    EXPECT_TRUE(
        Type(QStringLiteral("/DIAG")).contains(QStringLiteral("/DIAG [MARKERDRAWING INIT|SHOW] | OFF")));
    Type(QStringLiteral("/DIAG MARKERDRAWING INIT"));
    EXPECT_TRUE(TPerfTiming::Enabled());
    // Paint the chart once: each shape group's paint is one sample.
    QWidget* map = fForm->FrameMap()->Map;
    map->resize(400, 300);
    // Created after the resize, so the image has the size that is painted.
    QImage image(map->size(), QImage::Format_ARGB32);
    map->render(&image);
    QString text = Type(QStringLiteral("/DIAG MARKERDRAWING SHOW"));
    EXPECT_TRUE(text.contains(QStringLiteral("/DIAG MARKERDRAWING\n-------------------\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nMarkerDrawing "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("  Count : ")));
    EXPECT_TRUE(text.contains(QStringLiteral("Performance counters\n")));
    Type(QStringLiteral("/DIAG OFF"));
    EXPECT_FALSE(TPerfTiming::Enabled());
    // Painting again with timing off must record nothing; the SHOW that follows lists neither this
    // paint nor the earlier samples.
    map->render(&image);
    text = Type(QStringLiteral("/DIAG MARKERDRAWING SHOW"));
    EXPECT_FALSE(text.contains(QStringLiteral("\nMarkerDrawing "))) << text.toStdString();
}
