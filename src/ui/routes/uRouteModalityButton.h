#pragma once

// A routing button of the route panel (boat, car, walk or manual planning). It lies inside a
// label that carries its hint while the button is disabled (a disabled button shows none),
// shows one of the three pictures of its modality (enabled, disabled, enabled and pressed),
// and, when more than one planner of its modality can be chosen, a small arrow at its right
// edge whose click asks for the planner menu instead of pressing the button.
//
// Contract:
// - Main thread only. The button never changes a route: its owner reacts to clicked() and to
//   OnMoreClick.

#include <QImage>
#include <QToolButton>

#include <functional>

// The bases of the modalities in the picture list; every modality has three pictures from
// its base: base enabled, base + 1 disabled, base + 2 enabled and pressed.
namespace ModalityImage {
inline constexpr int cCar = 3;
inline constexpr int cManual = 6;
inline constexpr int cWalk = 9;
inline constexpr int cBoat = 12;
// The picture of list index aIndex (an empty image for an index outside the list).
QImage Image(int aIndex, int aSize = 24);
} // namespace ModalityImage

class TRouteModalityButton : public QToolButton {
public:
    static constexpr int cArrowWidth = 14;

    // aHintLabel: the label the button lies in (it becomes the button's parent).
    TRouteModalityButton(int aImageBase, const QString& aText, QWidget* aHintLabel);

    QWidget* HintLabel() const { return fHintLabel; }
    int ImageBase() const { return fImageBase; }
    // 1 while the more-arrow is shown, else 0.
    int Tag() const { return fTag; }
    // The picture for the present state: base, base + 1 when disabled, base + 2 when pressed.
    int ImageIndex() const;
    // "pro_btnModalityMore_pressed", "pro_btnModality_unpressed", ...
    QString StyleName() const;
    // Shows or hides the more-arrow and takes the style of the present pressed state.
    void SetRouteButtonStyle(bool aMore);
    // Takes the picture of the present state.
    void UpdateImage();
    // Enabled: the button carries the service's hint; disabled: the label carries aDisabledHint.
    void SetHints(const QString& aServiceHint, const QString& aDisabledHint);
    // Shows or hides the button together with its label.
    void SetShown(bool aValue);

    // A click on the more-arrow.
    std::function<void()> OnMoreClick;

protected:
    void mousePressEvent(QMouseEvent* aEvent) override;
    void paintEvent(QPaintEvent* aEvent) override;
    void changeEvent(QEvent* aEvent) override;

private:
    bool InArrow(const QPoint& aPos) const;

    QWidget* fHintLabel;
    int fImageBase;
    int fTag = 0;
};
