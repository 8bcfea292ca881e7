#pragma once

// A small round lamp that lights up for a moment: Flash shows it and its own timer hides it
// again 100 ms later. Starts hidden. Main thread only.

#include "uPalette.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

class TFMXLEDIndicator : public QWidget {
public:
    static constexpr int cFlashMs = 100;

    explicit TFMXLEDIndicator(QWidget* aOwner = nullptr);

    void Flash();
    QColor FillColor() const { return fFill; }
    void SetFillColor(const QColor& aColor);
    QTimer& Timer() { return fTimer; }

protected:
    void paintEvent(QPaintEvent* aEvent) override;

private:
    QTimer fTimer;
    QColor fFill = TPalette::LedFill;
};
