#pragma once

// The own-ship card at the top of the main window's menu: the ship's name, its picture in a
// circle and its width, length and height in metres. A click on a dimension opens a number
// editor over it; every keystroke that gives a number stores it (in centimetres) in the ship
// settings, so closing the editor never loses what was typed.
//
// Contract:
// - The card keeps nothing of its own: Refresh reads the ship settings it was given.
// - The editor is hidden or hosted by one dimension label at a time; an emptied or
//   unreadable text changes nothing. Of typed characters only digits, "." and "," (both
//   becoming the user's decimal separator) and backspace reach the editor.
// - Main thread only.

#include <QFrame>

class QLabel;
class QLineEdit;
class QWidget;
class TFMXMaritimeNumberBox;
class TMyShip;

class TFrameMyShipDashboard : public QFrame {
public:
    static constexpr int cBlockWidth = 84;
    static constexpr int cBlockGap = 4;

    explicit TFrameMyShipDashboard(QWidget* aOwner = nullptr);

    void SetMyShip(TMyShip* aShip) { fMyShip = aShip; }
    TMyShip* MyShip() const { return fMyShip; }

    void Refresh();
    void RefreshDimensions();
    void DoShowEditor(QObject* aSender);
    void EditorTyping();
    // True when the key was handled here (and goes no further).
    bool EditorKeyDown(int aKey, const QString& aKeyChar);
    void EditorExit();
    void FrameClick();
    void layoutDimensionsResize();
    // The editor's text field.
    QLineEdit* EditorLine() const;

    QFrame* rectShip = nullptr;
    QWidget* layoutImage = nullptr;
    QWidget* circleImage = nullptr;
    TFMXMaritimeNumberBox* Editor = nullptr;
    QLabel* lblShipName = nullptr;
    QWidget* layoutDimensions = nullptr;
    QWidget* layoutWidth = nullptr;
    QWidget* layoutLength = nullptr;
    QWidget* layoutHeight = nullptr;
    QLabel* lblWidthTitle = nullptr;
    QLabel* lblLengthTitle = nullptr;
    QLabel* lblHeightTitle = nullptr;
    QLabel* lblWidthValue = nullptr;
    QLabel* lblLengthValue = nullptr;
    QLabel* lblHeightValue = nullptr;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;

private:
    class TCircleImage;
    QWidget* MakeBlock(const QString& aName, QLabel*& aTitle, QLabel*& aValue);
    void ApplyEditorText();
    void HideEditor();

    TMyShip* fMyShip = nullptr;
    bool fClosing = false;
};
