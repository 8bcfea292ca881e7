// The flashing lamp on a shown parent (offscreen platform): lit after Flash, dark again after
// its own timer's tick.
#include "uFMXLEDIndicator.h"

#include "TestSupport.h"

#include <QApplication>
#include <QImage>

TEST(TFMXLEDIndicator, FlashLightsTheLampUntilTheNextTick) {
    QWidget host;
    host.resize(40, 40);
    auto* lamp = new TFMXLEDIndicator(&host);
    lamp->setGeometry(2, 2, 10, 10);
    lamp->SetFillColor(QColor(0xE0, 0x20, 0x20));
    host.show();
    EXPECT_FALSE(lamp->isVisible()) << "dark until told to flash";

    lamp->Flash();
    EXPECT_TRUE(lamp->isVisible());
    EXPECT_TRUE(lamp->Timer().isActive());
    const QImage lit = host.grab().toImage();
    EXPECT_EQ(lit.pixelColor(7, 7), QColor(0xE0, 0x20, 0x20)) << "the lamp's centre shows its colour";

    ASSERT_TRUE(WaitFor([&] { return !lamp->isVisible(); }));
    EXPECT_FALSE(lamp->Timer().isActive());
    const QImage dark = host.grab().toImage();
    EXPECT_NE(dark.pixelColor(7, 7), QColor(0xE0, 0x20, 0x20));
}
