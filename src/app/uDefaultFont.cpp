#include "uDefaultFont.h"

#include <QApplication>
#include <QFont>

#include <optional>

namespace {
std::optional<QFont> fPreviousFont; // set while our font is installed
}

void InitializeDefaultFont() {
    if (fPreviousFont || !qApp)
        return;
    fPreviousFont = QApplication::font();
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(12);
    QApplication::setFont(font);
}

void FinalizeDefaultFont() {
    if (!fPreviousFont)
        return;
    if (qApp)
        QApplication::setFont(*fPreviousFont);
    fPreviousFont.reset();
}
