#include "uPalette.h"

QString CssColor(const QColor& aColor) {
    if (aColor.alpha() == 255)
        return aColor.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(aColor.red())
        .arg(aColor.green())
        .arg(aColor.blue())
        .arg(aColor.alpha());
}
