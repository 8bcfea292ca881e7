/*
 * Tests of a message bar that fades in over a black strip, shows its latest text and fades out
 * when its timer runs down. The fixture gives the bar a fixed place on a visible strip, and the
 * tests then drive it through its public calls, animations and timer. Fades and the timer run on
 * the event loop, so a test waits before it reads an end state, while text and marker are read
 * straight after the call.
 */
#include "TestSupport.h"
#include "uFrameStatusbar.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

class StatusbarTest : public ::testing::Test {
protected:
    void SetUp() override {
        fStrip = std::make_unique<QWidget>();
        fStrip->resize(800, 60);
        QPalette palette = fStrip->palette();
        palette.setColor(QPalette::Window, Qt::black);
        fStrip->setPalette(palette);
        fStrip->setAutoFillBackground(true);
        fStrip->show();
        fBar = new TFrameStatusbar(fStrip.get());
        fBar->SetPosition(100, 10, 500, 40);
    }
    // True once neither fade is running. It also holds when no fade was started, so the tests
    // check visibility or opacity as well.
    bool Faded() {
        return WaitFor([&] {
            return fBar->ani_Show->state() != QAbstractAnimation::Running &&
                   fBar->ani_Hide->state() != QAbstractAnimation::Running;
        });
    }
    std::unique_ptr<QWidget> fStrip;
    TFrameStatusbar* fBar = nullptr;
};

} // namespace

TEST_F(StatusbarTest, ATextFadesTheBarInOverTheStrip) {
    EXPECT_FALSE(fBar->isVisible());
    EXPECT_EQ(fBar->Opacity(), 0);
    fBar->ShowMsg(QStringLiteral("<b>Sluis</b><br>"), QStringLiteral("open"));
    EXPECT_EQ(fBar->Text(), QStringLiteral("<b>Sluis</b><br>open"));
    EXPECT_TRUE(fBar->isVisible());
    ASSERT_TRUE(Faded());
    EXPECT_DOUBLE_EQ(fBar->Opacity(), 1);
    const QImage shot = fStrip->grab().toImage();
    // A translucent white bar over the black strip: light grey, not black, inside the bar.
    const QColor inside = shot.pixelColor(100 + 480, 10 + 20);
    // The point (580, 30) lies 20 pixels inside the bar's right edge at 600 and halfway down its
    // height, away from the short text at the left.
    EXPECT_GT(inside.red(), 150);
    EXPECT_LT(inside.red(), 230);
    // x = 50 is left of the bar, which starts at 100, so the strip itself must still be plain
    // black there.
    EXPECT_EQ(shot.pixelColor(50, 30), QColor(Qt::black));
}

TEST_F(StatusbarTest, TheBarStaysUntilSomeTimeAfterTheLastText) {
    fBar->Timer->setInterval(300);
    fBar->SetMsg(QStringLiteral("een"));
    // Letting the 300 ms drop below 200 first gives the next check its meaning: more than 200 left
    // can then only come from a restart.
    ASSERT_TRUE(WaitFor([&] { return fBar->Timer->remainingTime() < 200; }));
    fBar->SetMsg(QStringLiteral("twee")); // restarts the time
    EXPECT_GT(fBar->Timer->remainingTime(), 200);
    fBar->SetMsg(QString()); // an empty text neither shows nor restarts
    EXPECT_EQ(fBar->Text(), QStringLiteral("twee"));
    ASSERT_TRUE(WaitFor([&] { return !fBar->isVisible(); }));
    EXPECT_EQ(fBar->Opacity(), 0);

    fBar->SetMsg(QString());
    EXPECT_FALSE(fBar->isVisible());
}

TEST_F(StatusbarTest, HidingForgetsTheMarkerOnlyWhenShown) {
    auto* marker = reinterpret_cast<TECShapeMarker*>(0x1); // only compared, never reached
    fBar->SetMarker(marker);
    fBar->HideBar(); // hidden already: nothing happens
    EXPECT_EQ(fBar->Marker(), marker);
    fBar->SetMsg(QStringLiteral("x"));
    fBar->HideBar();
    EXPECT_EQ(fBar->Marker(), nullptr);
    // Marker and timer are cleared by the call itself; only the disappearance has to wait for the
    // fade.
    EXPECT_FALSE(fBar->Timer->isActive());
    ASSERT_TRUE(WaitFor([&] { return !fBar->isVisible(); }));
}

TEST_F(StatusbarTest, ATextDuringTheFadeOutBringsTheBarBack) {
    fBar->SetMsg(QStringLiteral("een"));
    ASSERT_TRUE(Faded());
    fBar->HideBar();
    // No events are handled between the two calls, so the new text arrives while the fade-out has
    // barely begun and must win from it.
    fBar->SetMsg(QStringLiteral("twee"));
    ASSERT_TRUE(Faded());
    EXPECT_TRUE(fBar->isVisible());
    EXPECT_DOUBLE_EQ(fBar->Opacity(), 1);
}
