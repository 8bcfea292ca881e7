// The blue-board sign as painted: the 52 x 52 board under its light with the defaults, the
// light's flashing once a second while the board is active, and the grey inactive board.
#include "uBlueBoardControl.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>

namespace {

constexpr QRgb cBackground = 0xFF00FF00; // none of the sign's colours

QImage Paint(TBlueBoardControl& aBoard) {
    QImage image(aBoard.size(), QImage::Format_ARGB32);
    image.fill(cBackground);
    aBoard.render(&image, QPoint(), QRegion(), QWidget::DrawChildren); // without a window background
    return image;
}

} // namespace

TEST(BlueBoardControl, DefaultsPaintA52PixelBoardUnderItsLight) {
    TBlueBoardControl board;
    EXPECT_EQ(board.size(), QSize(60, 70));
    EXPECT_EQ(board.LightRadius(), 5);
    EXPECT_EQ(board.CornerRadius(), 4);
    EXPECT_TRUE(board.BoardActive());
    EXPECT_TRUE(board.LightVisible());
    EXPECT_FALSE(board.LightFlashing());
    EXPECT_FALSE(board.FlashTimerActive());
    const QImage image = Paint(board);
    // The board: a square of the width at the bottom (y 10 to 70), inset by 4: x 4..56, y 14..66.
    EXPECT_EQ(image.pixel(30, 40), 0xFF003399u);
    EXPECT_EQ(image.pixel(8, 18), 0xFF003399u);
    EXPECT_EQ(image.pixel(52, 62), 0xFF003399u);
    EXPECT_EQ(image.pixel(2, 40), cBackground) << "left of the board";
    EXPECT_EQ(image.pixel(58, 40), cBackground) << "right of the board";
    EXPECT_EQ(image.pixel(30, 68), cBackground) << "below the board";
    EXPECT_EQ(image.pixel(30, 12), cBackground) << "between the light and the board";
    // The white outline, 2 wide on the board's edge.
    EXPECT_EQ(image.pixel(30, 14), 0xFFFFFFFFu);
    // The light: a circle of radius 5 centred on the top edge.
    EXPECT_EQ(image.pixel(30, 5), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(20, 5), cBackground);
}

TEST(BlueBoardControl, TheLightOfAnActiveBoardIsOnAndOffInAlternateSeconds) {
    TBlueBoardControl board;
    board.SetBoardActive(false);
    board.SetBoardActive(true); // a change: the light now flashes with the board
    ASSERT_TRUE(board.LightFlashing());
    ASSERT_TRUE(board.FlashTimerActive());
    EXPECT_EQ(Paint(board).pixel(30, 5), 0xFFFFFFFFu) << "lit at the start";
    board.FlashTimerTick();
    EXPECT_EQ(Paint(board).pixel(30, 5), cBackground) << "dark the next second";
    EXPECT_EQ(Paint(board).pixel(30, 40), 0xFF003399u) << "the board stays";
    board.FlashTimerTick();
    EXPECT_EQ(Paint(board).pixel(30, 5), 0xFFFFFFFFu) << "lit again";

    // The timer itself changes the light once a second.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(WaitFor([&] { return !board.FlashState(); }, std::chrono::seconds(3)));
    EXPECT_GE(clock.elapsed(), 900);
}

TEST(BlueBoardControl, AnInactiveBoardIsGreyWithAGreyLightThatDoesNotFlash) {
    TBlueBoardControl board;
    board.SetLightFlashing(true);
    board.SetBoardActive(false);
    EXPECT_FALSE(board.LightFlashing());
    EXPECT_FALSE(board.FlashTimerActive());
    const QImage image = Paint(board);
    EXPECT_EQ(image.pixel(30, 40), 0xFF808080u);
    EXPECT_EQ(image.pixel(30, 5), 0xFF808080u);

    board.SetLightVisible(false);
    EXPECT_EQ(Paint(board).pixel(30, 5), cBackground);
}
