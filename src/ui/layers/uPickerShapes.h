#pragma once

// The small drawn shapes the picker frames are made of: rectangles with rounded corners,
// circles and lines, each a widget of its own so that a shape can be shown, hidden, clicked
// or left transparent for the mouse like the shapes of a drawing.

#include <QColor>
#include <QVariant>
#include <QWidget>

#include <functional>

class TShape : public QWidget {
public:
    enum class TKind { skRectangle, skCircle, skLine };
    // Where a line runs inside its rectangle: along the top edge, along the left edge, or
    // corner to corner (top left to bottom right; turned by 90 degrees the other diagonal).
    enum class TLineType { ltTop, ltLeft, ltDiagonal };

    TShape(QWidget* aParent, TKind aKind);

    void SetFill(const QColor& aColor); // an invalid colour: no fill
    void SetStroke(const QColor& aColor, double aThickness);
    void SetCornerRadius(double aValue);
    void SetLineType(TLineType aValue, bool aTurned90 = false);
    // A shape that does not take mouse hits lets clicks through to what lies below it.
    void SetHitTest(bool aValue);
    // Fills the parent's whole area, following it when it resizes.
    void AlignToParentContents();

    QColor Fill() const { return fFill; }
    QColor Stroke() const { return fStroke; }

    std::function<void(TShape*)> OnClick;
    QObject* TagObject = nullptr;
    QVariant Tag;

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    TKind fKind;
    QColor fFill;
    QColor fStroke;
    double fThickness = 1;
    double fRadius = 0;
    TLineType fLineType = TLineType::ltDiagonal;
    bool fTurned = false;
    bool fPressed = false;
};
