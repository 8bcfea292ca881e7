// The style-sheet form of a colour, seen the way a user sees it: a styled widget over a white
// window shows the palette colour itself when opaque, and the colour over white when translucent.
#include "uPalette.h"

#include "TestSupport.h"

#include <QImage>
#include <QWidget>

#include <cstdlib>

namespace {

struct TCssCase {
    QColor Colour;
    const char* Css;
};

// What a translucent colour shows over white, per channel.
int OverWhite(int aChannel, int aAlpha) {
    return (aChannel * aAlpha + 255 * (255 - aAlpha) + 127) / 255;
}

} // namespace

TEST(TPalette, CssColorIsTheFormAStyleSheetShows) {
    const TCssCase cases[] = {
        {TPalette::TitleText, "#424f78"},
        {TPalette::White, "#ffffff"},
        {TPalette::NormalText, "#000000"},
        {QColor(0x46, 0x63, 0xCA, 0xBF), "rgba(70, 99, 202, 191)"},
        {QColor(0xFF, 0x00, 0x00, 0x00), "rgba(255, 0, 0, 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Css);
        EXPECT_EQ(CssColor(c.Colour), QString::fromLatin1(c.Css));

        QWidget window;
        window.setStyleSheet(QStringLiteral("background: white;"));
        window.resize(30, 30);
        auto* patch = new QWidget(&window);
        patch->setAttribute(Qt::WA_StyledBackground, true);
        patch->setStyleSheet(QStringLiteral("background: %1;").arg(CssColor(c.Colour)));
        patch->setGeometry(5, 5, 20, 20);
        window.show();
        const QColor shown = window.grab().toImage().pixelColor(15, 15);
        const int a = c.Colour.alpha();
        EXPECT_LE(std::abs(shown.red() - OverWhite(c.Colour.red(), a)), 1);
        EXPECT_LE(std::abs(shown.green() - OverWhite(c.Colour.green(), a)), 1);
        EXPECT_LE(std::abs(shown.blue() - OverWhite(c.Colour.blue(), a)), 1);
    }
}
