// Where the main window goes when its stored bounds meet the displays attached now.

#include "uFormPlacement.h"

#include <gtest/gtest.h>

TEST(FormPlacement, StoredBoundsAreMovedOntoAnAttachedDisplay) {
    // Display 0 has a panel of 40 pixels at the top; display 1 stands to its right.
    const QRectF primary(0, 40, 1920, 1040);
    const QRectF second(1920, 0, 1280, 1024);
    struct Case {
        const char* Name;
        QRectF Window;
        std::vector<QRectF> Displays;
        QRect Expected;
    };
    const Case cases[] = {
        {"inside display 0: stays where it was",
         {100, 100, 1200, 800},
         {primary, second},
         {100, 100, 1200, 800}},
        {"inside display 1: stays there", {2000, 50, 1000, 700}, {primary, second}, {2000, 50, 1000, 700}},
        {"on a display that is gone: centred on display 0",
         {5000, 3000, 1200, 800},
         {primary, second},
         {360, 160, 1200, 800}},
        {"larger than display 0 and off screen: reduced to its work area",
         {-9000, 0, 2500, 1400},
         {primary},
         {0, 40, 1920, 1040}},
        {"overlapping display 1 by less than a fifth: moved to display 0",
         // 1000 x 500 window, 100 x 500 of it on display 1 (a tenth)
         {3100, 100, 1000, 500},
         {primary, second},
         {460, 310, 1000, 500}},
        {"overlapping display 1 by a fifth or more: clamped into display 1",
         // 1000 x 500 window, 400 x 500 of it on display 1 (two fifths)
         {2800, 100, 1000, 500},
         {primary, second},
         {2200, 100, 1000, 500}},
        {"under the panel of display 0: pushed below it", {10, 0, 800, 600}, {primary}, {10, 40, 800, 600}},
        {"equal overlap with both: the first display wins",
         // 400 x 400 on each side of the border between them
         {1520, 100, 800, 400},
         {primary, second},
         {1120, 100, 800, 400}},
        {"no display known: left as it is", {5000, 3000, 1200, 800}, {}, {5000, 3000, 1200, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(KeepOnDisplay(c.Window, c.Displays), c.Expected);
    }
}
