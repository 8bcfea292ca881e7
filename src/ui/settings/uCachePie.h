#pragma once

// The pie of the map settings page: the whole circle is the free space of the tile cache's
// drive, the slice from the top clockwise is the cache's share of it. Main thread only.

#include "uPalette.h"

#include <QColor>
#include <QWidget>

class TCachePie : public QWidget {
public:
    explicit TCachePie(QWidget* aParent = nullptr);

    // Degrees clockwise from the top; 0 draws no slice, 360 the whole circle.
    void SetSweep(double aDegrees);
    double Sweep() const { return fSweep; }
    void SetPieColor(const QColor& aValue);
    const QColor& PieColor() const { return fPieColor; }

    static inline const QColor cCircleColor = TPalette::Accent;

protected:
    void paintEvent(QPaintEvent* aEvent) override;

private:
    double fSweep = 0;
    QColor fPieColor = TPalette::PieGreen;
};
