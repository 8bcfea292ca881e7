#pragma once

// Shared by the user-layer tests: settling the event loop, clicks and pixels.

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <cstdint>

inline void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

inline void Click(QWidget* aWidget, QPoint aAt = QPoint(-1, -1)) {
    if (aAt == QPoint(-1, -1))
        aAt = aWidget->rect().center();
    QTest::mouseClick(aWidget, Qt::LeftButton, Qt::NoModifier, aAt);
}

inline std::uint32_t PixelOf(const QImage& aImage, int aX, int aY) {
    return aImage.convertToFormat(QImage::Format_ARGB32).pixel(aX, aY);
}

// The colour a widget shows at aPoint (its own coordinates), as the screen would.
inline QColor ShownColor(QWidget* aWidget, const QPoint& aPoint) {
    return aWidget->grab().toImage().pixelColor(aPoint);
}
