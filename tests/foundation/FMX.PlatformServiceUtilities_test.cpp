// The mouse cursor (offscreen platform).
#include "FMX.PlatformServiceUtilities.h"

#include "TestSupport.h"

#include <QCursor>
#include <QGuiApplication>

// Sets the wait, cross and arrow cursors in turn; the null override at the end shows that the
// arrow removes the override and leaves no earlier shape stacked beneath it.
TEST(PlatformServiceUtilities, SetCursor) {
    SetCursor(Qt::WaitCursor);
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    SetCursor(Qt::CrossCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    SetCursor(Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
