// The clipboard (offscreen platform).
#include "uFMX.ClipboardUtils.h"

#include "TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>

// Reads the text back through QGuiApplication::clipboard(), so a QGuiApplication must exist before
// this test runs.
TEST(ClipboardUtils, CopiesText) {
    CopyToClipboard(u"52.1 N 4.3 E"_qs);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"52.1 N 4.3 E"_qs);
}
