// The playback window of a recorded NMEA file, on a real file source of the real boat-data
// engine, offscreen: the speed items, the progress bar as the user sees it, pause, resume and
// speed reaching the reader, and the close asking for the source's stop.

#include "TestSupport.h"
#include "uDM_NMEAEngine.h"
#include "uFormFilePlaybackControls.h"
#include "uNMEASource.h"
#include "uNMEASource_File.h"
#include "uReadingThread_File.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QToolButton>

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace {

QByteArray Sentence(const QByteArray& aBody) {
    unsigned sum = 0;
    for (char c : aBody.mid(1))
        sum ^= static_cast<unsigned char>(c);
    return aBody + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// One fix a second over aSeconds seconds, each as an RMC and an HDT line (two lines a second).
QByteArray Recording(int aSeconds) {
    QByteArray text;
    for (int i = 0; i < aSeconds; ++i) {
        const QByteArray time = QByteArray::number(120000 + (i / 60) * 100 + i % 60) + ".00";
        const QByteArray lng = QByteArray::number(500 + i % 60).rightJustified(3, '0') + ".0000";
        text += Sentence("$GPRMC," + time + ",A,5210.0000,N,00" + lng + ",E,5.0,45.0,281226,,,A");
        text += Sentence("$GPHDT,45.0,T");
    }
    return text;
}

bool IsRed(QRgb aPixel) {
    return qRed(aPixel) > 200 && qGreen(aPixel) < 60 && qBlue(aPixel) < 60;
}

// The engine with one file source; the window under test is made over its reader.
class FilePlaybackControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        NMEAEngine = fEngine.get();
        auto owned = std::make_unique<TNMEASource_File>();
        fSource = owned.get();
        fSource->SetDisplayName("Reis naar Urk");
        fSource->SetFilename(fDir.Write("reis.nmea", Recording(60)));
        fSource->Options().SetForNavigationData(true);
        fEngine->Sources()->Add(std::move(owned));
    }
    void TearDown() override {
        fWindow.reset();
        fEngine->Stop();
        if (NMEAEngine == fEngine.get())
            NMEAEngine = nullptr;
    }

    TFileReadingThread* Start(double aSpeed) {
        fEngine->SetFilePlaybackSpeed(aSpeed);
        auto* reader = dynamic_cast<TFileReadingThread*>(fEngine->StartSource(fSource));
        EXPECT_NE(reader, nullptr);
        return reader;
    }
    TFormFilePlaybackControls& Open(TFileReadingThread* aReader) {
        fWindow = std::make_unique<TFormFilePlaybackControls>(nullptr, aReader);
        fWindow->show();
        return *fWindow;
    }
    // The window as the user sees it, and where the track lies in that picture.
    QImage Shot() const { return fWindow->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QRect Track() const {
        return QRect(fWindow->rectTimeline->mapTo(fWindow.get(), QPoint(0, 0)),
                     fWindow->rectTimeline->size());
    }
    // How many pixels of the track's middle row are red.
    int RedAlongTrack(const QImage& aShot) const {
        const QRect track = Track();
        int red = 0;
        for (int x = track.left(); x <= track.right(); ++x)
            red += IsRed(aShot.pixel(x, track.center().y())) ? 1 : 0;
        return red;
    }

    TTempDir fDir;
    std::unique_ptr<TNMEAEngine> fEngine = std::make_unique<TNMEAEngine>();
    TNMEASource_File* fSource = nullptr;
    std::unique_ptr<TFormFilePlaybackControls> fWindow;
};

} // namespace

TEST(FilePlaybackSpeeds, ItemsAndTheSpeedsTheyShow) {
    EXPECT_EQ(
        TFormFilePlaybackControls::SpeedItemTexts(),
        (std::vector<QString>{"Langzaam (x0,5)", "Normaal (x1)", "Snel (x2)", "Sneller (x5)", "Snelst"}));
    struct TItemCase {
        int Index;
        double Multiplier;
        const char* Why;
    };
    const TItemCase items[] = {
        {0, 0.5, "slow plays at half speed"},
        {1, 1, "normal plays at the recording's pace"},
        {2, 2, "fast doubles it"},
        {3, 5, "faster is five times"},
        {4, 0, "fastest waits for nothing"},
        {-1, 1, "no selection plays at the recording's pace"},
        {5, 1, "an index past the items too"},
    };
    for (const TItemCase& c : items) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(TFormFilePlaybackControls::MultiplierOfSpeedItem(c.Index), c.Multiplier);
    }
    struct TShowCase {
        double Multiplier;
        int Index;
        const char* Why;
    };
    const TShowCase shown[] = {
        {0.1, 0, "the low end of slow"},
        {0.5, 0, "slow itself"},
        {0.85, 0, "in the ranges of slow and normal: the first range wins"},
        {0.9, 0, "the high end of slow, ends included"},
        {0.95, 1, "normal only"},
        {1.2, 1, "the high end of normal"},
        {1.5, -1, "between normal and fast: no item"},
        {2.1, 2, "the high end of fast"},
        {4.9, 3, "the low end of faster"},
        {0, 4, "exactly 0 is fastest"},
        {0.05, -1, "below slow but not 0: no item"},
        {20, -1, "a speed set elsewhere that no item has"},
    };
    for (const TShowCase& c : shown) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(TFormFilePlaybackControls::SpeedItemOfMultiplier(c.Multiplier), c.Index);
    }
}

// What the window shows on opening comes from the reader, and showing it changes nothing of
// the reader's speed; only the user's choice does, and "Snelst" shows again as "Snelst".
TEST_F(FilePlaybackControlsTest, OpeningShowsTheReadersSpeedAndAChoiceSetsIt) {
    TFileReadingThread* reader = Start(1);
    ASSERT_NE(reader, nullptr);
    reader->SetPause(true); // the recording stays where it is while the speeds are tried
    struct TCase {
        double Speed;
        int Shown;
        const char* Why;
    };
    const TCase cases[] = {
        {0.85, 0, "shows slow, and stays 0.85"},
        {20, -1, "no item, and the speed stays 20 (no selection means no choice)"},
        {0, 4, "fastest"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        reader->SetSpeedMultiplier(c.Speed);
        TFormFilePlaybackControls& window = Open(reader);
        EXPECT_EQ(window.cbSpeed->currentIndex(), c.Shown);
        EXPECT_EQ(reader->GetSpeedMultiplier(), c.Speed);
    }

    TFormFilePlaybackControls& window = Open(reader);
    EXPECT_EQ(window.windowTitle(), "Reis naar Urk");
    EXPECT_EQ(window.size(), QSize(344, 64));
    EXPECT_EQ(window.cbSpeed->count(), 5);
    for (int index : {2, 4, 3, 0}) {
        SCOPED_TRACE(index);
        window.cbSpeed->setCurrentIndex(index);
        emit window.cbSpeed->activated(index); // as a click on the item
        EXPECT_EQ(reader->GetSpeedMultiplier(), TFormFilePlaybackControls::MultiplierOfSpeedItem(index));
    }
    window.cbSpeed->setCurrentIndex(4);
    emit window.cbSpeed->activated(4);
    EXPECT_EQ(Open(reader).cbSpeed->currentIndex(), 4); // reopened over multiplier 0
}

// The buttons replace each other, and each reaches the reader: paused, the recording stops
// coming in; resumed, it comes again.
TEST_F(FilePlaybackControlsTest, PauseAndResumeReachTheReader) {
    TFileReadingThread* reader = Start(10);
    ASSERT_NE(reader, nullptr);
    TFormFilePlaybackControls& window = Open(reader);
    EXPECT_TRUE(window.btnPlay->isHidden()); // a running reader
    EXPECT_FALSE(window.btnPause->isHidden());
    EXPECT_EQ(window.btnPlay->toolTip(), "Reis afspelen");
    EXPECT_EQ(window.btnPause->toolTip(), "Pauze");

    window.btnPause->click();
    EXPECT_TRUE(reader->GetPause());
    EXPECT_FALSE(window.btnPlay->isHidden());
    EXPECT_TRUE(window.btnPause->isHidden());
    // Paused, the reader reads nothing more: the line count stands still.
    ASSERT_TRUE(WaitFor([&] { return !reader->WaitingForMoment(); }, std::chrono::seconds(20)));
    const std::uint32_t read = reader->MessagesRead();
    WaitFor([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_LE(reader->MessagesRead(), read + 1);

    window.btnPlay->click();
    EXPECT_FALSE(reader->GetPause());
    EXPECT_TRUE(window.btnPlay->isHidden());
    EXPECT_FALSE(window.btnPause->isHidden());
    EXPECT_TRUE(WaitFor([&] { return reader->MessagesRead() > read + 2; }, std::chrono::seconds(20)));

    // A reader that is paused already when its window opens shows Play as well.
    reader->SetPause(true);
    TFormFilePlaybackControls& again = Open(reader);
    EXPECT_FALSE(again.btnPlay->isHidden());
    EXPECT_FALSE(again.btnPause->isHidden());
}

// The bar as the user sees it: red from the left of the track in proportion to the lines
// read, growing while the file plays, the whole track at its end and never past it.
TEST_F(FilePlaybackControlsTest, TheRedBarGrowsWithTheLinesRead) {
    TFileReadingThread* reader = Start(30);
    ASSERT_NE(reader, nullptr);
    TFormFilePlaybackControls& window = Open(reader);
    reader->SetOnUpdateControls(window.ProgressHandler());
    EXPECT_EQ(window.Progress(), 0); // Display starts empty
    EXPECT_EQ(RedAlongTrack(Shot()), 0);

    ASSERT_TRUE(WaitFor([&] { return window.Progress() > 0; }, std::chrono::seconds(30)));
    window.Pause();
    // What the reader reported before the pause took has arrived; the bar stands now.
    WaitFor([] { return false; }, std::chrono::milliseconds(200));
    const double part = window.Progress();
    ASSERT_GT(part, 0);
    ASSERT_LT(part, 1);
    const QImage partShot = Shot();
    const QRect track = Track();
    const int partRed = RedAlongTrack(partShot);
    EXPECT_NEAR(partRed, track.width() * part, 2);
    EXPECT_TRUE(IsRed(partShot.pixel(track.left() + 1, track.center().y()))); // from the left
    EXPECT_FALSE(IsRed(partShot.pixel(track.right() - 1, track.center().y())));

    window.Resume();
    ASSERT_TRUE(WaitFor([&] { return window.Progress() == 1; }, std::chrono::seconds(60)));
    const QImage fullShot = Shot();
    EXPECT_GT(RedAlongTrack(fullShot), partRed);
    EXPECT_GE(RedAlongTrack(fullShot), track.width() - 2);
    // Nothing red beside the track.
    EXPECT_FALSE(IsRed(fullShot.pixel(track.right() + 3, track.center().y())));
    EXPECT_FALSE(IsRed(fullShot.pixel(track.left() - 3, track.center().y())));
}

TEST_F(FilePlaybackControlsTest, TheBarKeepsToItsTrack) {
    TFileReadingThread* reader = Start(1);
    ASSERT_NE(reader, nullptr);
    reader->SetPause(true);
    TFormFilePlaybackControls& window = Open(reader);
    struct TCase {
        std::int64_t Max, Value;
        double Share;
        const char* Why;
    };
    const TCase cases[] = {
        {0, 0, 0, "an empty file keeps the bar empty"},
        {0, 7, 0, "no line count, whatever was read"},
        {-5, 3, 0, "a line count below 0 too"},
        {120, 30, 0.25, "a quarter read"},
        {120, 120, 1, "the end of the file fills the track"},
        {120, 500, 1, "more read than counted: full, not beyond"},
        {120, -4, 0, "a value below 0 shows nothing"},
    };
    const int trackWidth = window.rectTimeline->width();
    ASSERT_GT(trackWidth, 300);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        window.DoUpdateControls(nullptr, fSource->ID(), c.Max, c.Value);
        EXPECT_EQ(window.Progress(), c.Share);
        EXPECT_EQ(window.rectTrip->width(), std::lround(trackWidth * c.Share));
        EXPECT_NEAR(RedAlongTrack(Shot()), trackWidth * c.Share, 2);
    }
}

// The close box asks for the stop of the window's source, as the engine knows it; the window
// closes either way.
TEST_F(FilePlaybackControlsTest, ClosingAsksToStopItsSource) {
    TFileReadingThread* reader = Start(1);
    ASSERT_NE(reader, nullptr);
    TFormFilePlaybackControls& window = Open(reader);
    EXPECT_EQ(window.SourceID(), fSource->ID());
    int asked = 0;
    TObject* sender = nullptr;
    TNMEASource* source = nullptr;
    window.SetOnStopSource([&](TObject* aSender, TNMEASource* aSource) {
        ++asked;
        sender = aSender;
        source = aSource;
    });
    EXPECT_TRUE(window.close());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(sender, static_cast<TObject*>(&window));
    EXPECT_EQ(source, fSource);
    EXPECT_FALSE(window.isVisible());

    // Without a handler the window just closes.
    TFormFilePlaybackControls& plain = Open(reader);
    EXPECT_TRUE(plain.close());
}

// A reader that the engine has stopped and freed is never reached through its window.
TEST_F(FilePlaybackControlsTest, AStoppedReaderIsNotTouched) {
    TFileReadingThread* reader = Start(1);
    ASSERT_NE(reader, nullptr);
    TFormFilePlaybackControls& window = Open(reader);
    fEngine->StopSource(fSource, true);
    ASSERT_TRUE(WaitFor([&] { return fEngine->SourceThreads().Count() == 0; }, std::chrono::seconds(20)));
    QCoreApplication::processEvents();
    // The reader is gone: the controls still answer, the address is not used.
    window.btnPause->click();
    window.btnPlay->click();
    window.cbSpeed->setCurrentIndex(2);
    emit window.cbSpeed->activated(2);
    window.Display();
    EXPECT_FALSE(window.btnPause->isHidden());
}
