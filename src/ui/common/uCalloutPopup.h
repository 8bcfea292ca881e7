#pragma once

// A pop-up drawn as a callout: a white card with rounded corners and a soft shadow, with an
// arrow on its left edge that points at the control it was opened for. What it offers goes
// into Body(), laid out by the caller.
//
// Main thread only.

#include <QFrame>

class TCalloutPopup : public QFrame {
public:
    static constexpr int cArrowWidth = 23;  // the arrow's base along the card's edge
    static constexpr int cArrowLength = 11; // how far its tip stands out of the card
    static constexpr int cShadow = 6;       // room around the card for its shadow
    static constexpr int cRadius = 6;

    explicit TCalloutPopup(QWidget* aParent);

    QFrame* Body() const { return fBody; }
    // Opens it to the right of aAnchor (a rectangle in global coordinates): the arrow's tip at
    // the middle of the anchor's right edge, the card kept on the anchor's screen.
    void PopupRightOf(const QRect& aAnchor);
    // The card without the arrow and the shadow, and the arrow's tip (own coordinates).
    QRect CardRect() const;
    QPoint ArrowTip() const;

protected:
    void paintEvent(QPaintEvent* aEvent) override;

private:
    QFrame* fBody = nullptr;
    int fArrowY = 0; // the arrow's middle, from the pop-up's top
};
