#pragma once

// One of Faultdesk's large tiles: a rounded rectangle with a glyph, a title, a line and a
// description. The mouse over it fades the fill to light cyan and the border in (0.2 s); a
// selected tile (a switch of the command line names it) keeps its border drawn.

#include <QColor>
#include <QFrame>
#include <QIcon>

#include <functional>

class QLabel;
class QVariantAnimation;

class TFrameButton : public QFrame {
    Q_OBJECT

public:
    explicit TFrameButton(QWidget* aOwner);

    // The tile images, by index: 0 internet, 1 start, 2 log, 3 reset, 4 folder.
    static int ImageCount();
    static QIcon Image(int aIndex);

    static TFrameButton* New(QWidget* aOwner, int aImg, const QString& aName, const QString& aTitle,
                             const QString& aDescr, std::function<void()> aOnClick);
    void SetSelect(bool Value);
    bool Selected() const { return fSelected; }

    QLabel* txtTitle = nullptr;
    QLabel* Glyph = nullptr;
    QLabel* txtDescr = nullptr;

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void enterEvent(QEnterEvent* aEvent) override;
    void leaveEvent(QEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;

private:
    void Animate(double aTo);

    std::function<void()> fOnClick;
    bool fSelected = false;
    double fHover = 0; // 0 white, 1 light cyan with a blue border
    QVariantAnimation* fAnimation = nullptr;
};
