/*
 * Draws and handles the mouse for two colour pickers, a hue/saturation/brightness panel and a grid
 * of swatches. The panel stores its colour as hue, saturation and brightness fractions, which
 * painting turns into marker positions and mouse tracking sets from the pointer position. The grid
 * stores just the selected cell and asks its owner for the swatch colours at every repaint. In
 * both, a user action first updates the state and then calls the owner's callback, while the
 * setters called from code only update and repaint.
 */
#include "uColorSelectionControls.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TColorPanel::TColorPanel(QWidget* aParent) : QWidget(aParent) {
    setCursor(Qt::CrossCursor);
}

void TColorPanel::SetColor(const QColor& aColor) {
    const QColor hsv = aColor.toHsv();
    // A grey has no hue of its own: keep the one shown so the strip does not jump.
    if (hsv.hsvHueF() >= 0)
        fHue = hsv.hsvHueF();
    // Black and greys come back with saturation 0, so the marker moves to the left edge although
    // the hue stays.
    fSat = hsv.hsvSaturationF();
    fVal = hsv.valueF();
    update();
}

QRectF TColorPanel::SquareRect() const {
    // The square stops 24 pixels short of the right edge; the strip takes 18 of them, which leaves
    // a gap of 6.
    return QRectF(0, 0, std::max(width() - 24, 1), height());
}

QRectF TColorPanel::HueRect() const {
    return QRectF(width() - 18, 0, 18, height());
}

void TColorPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF square = SquareRect();
    QLinearGradient saturation(square.topLeft(), square.topRight());
    saturation.setColorAt(0, Qt::white);
    saturation.setColorAt(1, QColor::fromHsvF(fHue, 1, 1));
    painter.fillRect(square, saturation);
    // Black fading in downwards must be painted over the white-to-hue gradient: together they give
    // each point the colour of its saturation and brightness.
    QLinearGradient value(square.topLeft(), square.bottomLeft());
    value.setColorAt(0, QColor(0, 0, 0, 0));
    value.setColorAt(1, Qt::black);
    painter.fillRect(square, value);

    const QRectF hue = HueRect();
    QLinearGradient hues(hue.topLeft(), hue.bottomLeft());
    for (int i = 0; i <= 6; ++i)
        hues.setColorAt(i / 6.0, QColor::fromHsvF(std::min(i / 6.0, 0.9999), 1, 1));
    painter.fillRect(hue, hues);

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    const QPointF marker(square.left() + fSat * square.width(), square.top() + (1 - fVal) * square.height());
    painter.drawEllipse(marker, 5, 5);
    const double y = hue.top() + fHue * hue.height();
    painter.setPen(QPen(Qt::black, 2));
    painter.drawRect(QRectF(hue.left(), y - 2, hue.width(), 4));
}

void TColorPanel::TrackMouse(const QPointF& aPos, bool aPress) {
    // Only a press chooses the part to drag, and moves keep to it, so a pointer that leaves the
    // square or strip still adjusts it, clamped to its edge. A press in the gap drags nothing.
    if (aPress)
        fDrag = HueRect().contains(aPos)      ? TDrag::dHue
                : SquareRect().contains(aPos) ? TDrag::dSquare
                                              : TDrag::dNone;
    if (fDrag == TDrag::dNone)
        return;
    if (fDrag == TDrag::dHue) {
        fHue = std::clamp(aPos.y() / std::max(1.0, HueRect().height()), 0.0, 0.9999);
    } else {
        const QRectF square = SquareRect();
        // In a panel 224 wide and 100 high the square is 200 wide, so a pointer at (50, 25) gives
        // saturation 0.25 and brightness 0.75.
        fSat = std::clamp((aPos.x() - square.left()) / square.width(), 0.0, 1.0);
        fVal = std::clamp(1 - (aPos.y() - square.top()) / square.height(), 0.0, 1.0);
    }
    update();
    if (OnChange)
        OnChange(this);
}

void TColorPanel::mousePressEvent(QMouseEvent* aEvent) {
    if (aEvent->button() == Qt::LeftButton)
        TrackMouse(aEvent->position(), true);
}

void TColorPanel::mouseMoveEvent(QMouseEvent* aEvent) {
    if (aEvent->buttons() & Qt::LeftButton)
        TrackMouse(aEvent->position(), false);
}

TPaletteGrid::TPaletteGrid(QWidget* aParent, int aColumns, int aRows, int aCellSize)
    : QWidget(aParent), fColumns(aColumns), fRows(aRows), fCellSize(aCellSize) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void TPaletteGrid::SetSelected(int aCol, int aRow) {
    fCol = aCol;
    fRow = aRow;
    update();
}

QRect TPaletteGrid::CellRect(int aCol, int aRow) const {
    return QRect(aCol * fCellSize, aRow * fCellSize, fCellSize, fCellSize);
}

void TPaletteGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int col = 0; col < fColumns; ++col)
        for (int row = 0; row < fRows; ++row) {
            // Without a callback the cells are fully transparent.
            const QColor color = QColor::fromRgba(OnCellColor ? OnCellColor(col, row) : 0);
            painter.fillRect(CellRect(col, row), color);
        }
    if (fCol >= 0 && fRow >= 0) {
        // The selected swatch is outlined in black.
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(Qt::NoBrush);
        // Moving the outline in by one pixel keeps the 2-pixel pen inside the cell, off the
        // neighbouring swatches.
        painter.drawRect(QRectF(CellRect(fCol, fRow)).adjusted(1, 1, -1, -1));
    }
}

void TPaletteGrid::mousePressEvent(QMouseEvent* aEvent) {
    if (aEvent->button() != Qt::LeftButton)
        return;
    // With cells of 20 pixels, x = 45 falls in column 2. Clicks beyond the last column or row are
    // ignored.
    const int col = static_cast<int>(aEvent->position().x()) / fCellSize;
    const int row = static_cast<int>(aEvent->position().y()) / fCellSize;
    if (col < 0 || col >= fColumns || row < 0 || row >= fRows)
        return;
    // The selection is set first so that the handler already reads the new cell; clicking the
    // selected cell again still raises OnSelectCell.
    SetSelected(col, row);
    if (OnSelectCell)
        OnSelectCell(col, row);
}
