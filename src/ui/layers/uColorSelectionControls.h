#pragma once

// The drawn controls of the colour popup: the hue/saturation/brightness panel and the grid
// of palette swatches. Qt offers neither outside its own colour dialog.

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <functional>

// A saturation/brightness square for the current hue with a hue strip on its right. Its
// colour is always opaque.
class TColorPanel : public QWidget {
public:
    explicit TColorPanel(QWidget* aParent);

    QColor Color() const { return QColor::fromHsvF(fHue, fSat, fVal); }
    // Sets the colour without raising OnChange.
    void SetColor(const QColor& aColor);

    std::function<void(TColorPanel*)> OnChange;

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseMoveEvent(QMouseEvent* aEvent) override;

private:
    QRectF SquareRect() const;
    QRectF HueRect() const;
    void TrackMouse(const QPointF& aPos, bool aPress);

    double fHue = 0, fSat = 1, fVal = 1;
    enum class TDrag { dNone, dSquare, dHue } fDrag = TDrag::dNone;
};

// Columns × rows of square swatches, each coloured by OnCellColor; one cell can be selected.
class TPaletteGrid : public QWidget {
public:
    TPaletteGrid(QWidget* aParent, int aColumns, int aRows, int aCellSize);

    int Selected_Col() const { return fCol; }
    int Selected_Row() const { return fRow; }
    // -1, -1 clears the selection. Raises nothing.
    void SetSelected(int aCol, int aRow);
    QRect CellRect(int aCol, int aRow) const;

    std::function<std::uint32_t(int aCol, int aRow)> OnCellColor;
    std::function<void(int aCol, int aRow)> OnSelectCell;

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;

private:
    int fColumns, fRows, fCellSize;
    int fCol = -1, fRow = -1;
};
