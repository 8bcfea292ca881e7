#pragma once

// The drop-down colour chooser: a popup window anchored at a control with a palette of 120
// colours, a hue/saturation/brightness panel, R, G, B and hexadecimal edits, an optional
// opacity slider, up to 15 custom colours and an optional eyedropper. Each opening hands over
// its own callbacks: every change of the shown colour, OK, and a close without OK (a click
// outside the popup closes it).

#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QTabWidget;
class TColorPanel;
class TPaletteGrid;
class TShape;

using TAlphaColor = std::uint32_t; // 0xAARRGGBB
using TColorChangeRef = std::function<void(TAlphaColor)>;

// A button that shows a colour, for owners that offer colours as buttons.
class TColorButton : public QPushButton {
public:
    explicit TColorButton(QWidget* aParent);
    TAlphaColor Color() const { return fColor; }
    void SetColor(TAlphaColor aColor);

protected:
    void paintEvent(QPaintEvent* aEvent) override;

private:
    TAlphaColor fColor = 0xFF000000;
};

// A window of its own that closes when the user clicks outside it.
class TPopup : public QWidget {
public:
    explicit TPopup(QWidget* aOwner);
    QWidget* PlacementTarget = nullptr;
    int VerticalOffset = 0;
    // Opens below the placement target, without waiting.
    void Popup();
    std::function<void()> OnClosePopup;

protected:
    void hideEvent(QHideEvent* aEvent) override;

private:
    bool fOpen = false;
};

class TFMXColorSelection : public TPopup {
public:
    explicit TFMXColorSelection(QWidget* AOwner);
    ~TFMXColorSelection() override;

    void ColorDropdown(QWidget* AControl, TAlphaColor AInitColor, bool AEnableAlpha,
                       TColorChangeRef AOnColorChange, TColorChangeRef AOnColorAccepted,
                       TColorChangeRef AOnColorCancelled, const QString& AHeaderText);
    // Sender must be a TColorButton; its colour follows every change.
    void ColorButtonDropdown(QObject* Sender, bool AEnableAlpha);
    std::vector<TAlphaColor> GetPaletteColors() const;
    std::vector<TAlphaColor> GetCustomColors() const { return FCustomColors; }
    void SetCustomColors(const std::vector<TAlphaColor>& AColors);
    bool EnableDragColorPicker() const { return FEnableDragColorPicker; }
    void SetEnableDragColorPicker(bool aValue);
    std::function<void(QObject* Sender)> OnCustomColorsChanged;

    // -- inner operations, open for the tests
    int MaxCustomColors() const;
    TAlphaColor GetCustomColor(int AIndex) const;
    void AddCustomColor(TAlphaColor AColor, int AIndex);
    void DeleteCustomColor(int AIndex);
    void DoCustomColorsChanged();
    void SetSelectedColor(TAlphaColor AColor);
    void SetSelectedGridColor(TAlphaColor AColor);
    void UpdateSelectedColor(QObject* Sender);
    QString AlphaColorToHex(TAlphaColor AColor) const;
    void EnableColorPicker(bool Value);
    TAlphaColor CurrentColor() const { return FCurrentColor; }
    TAlphaColor InitialColor() const { return FInitialColor; }
    // The custom-colour buttons in order; the add button is not among them.
    const std::vector<QPushButton*>& CustomColorButtons() const { return fCustomButtons; }
    // Drag and drop of custom colours: what may be dropped, a drop on another custom colour
    // (it moves there) and a drop on a bare part of the panel (it goes).
    bool btnCustomColorDragOver(QObject* aDragged) const;
    void btnCustomColorDragDrop(QPushButton* aTarget, QPushButton* aDragged);
    void rectColorPopupDragDrop(QPushButton* aDragged, const QPoint& aPos);
    // The eyedropper's drop: the colour of the owner's window at aPos (its coordinates).
    void btnDragColorPickerDragDrop(const QPoint& aPos);

    QWidget* rectColorPopupHeader = nullptr;
    QLabel* lbColorPopupHeader = nullptr;
    QWidget* rectColorPopup = nullptr;
    QTabWidget* tcColorSelection = nullptr;
    QWidget* tabColorGrid = nullptr;
    QWidget* tabColorPanel = nullptr;
    TPaletteGrid* gridPaletteColors = nullptr;
    TColorPanel* ColorPanel = nullptr;
    QLabel* btnDragColorPicker = nullptr;
    QLabel* LabelR = nullptr;
    QLabel* LabelG = nullptr;
    QLabel* LabelB = nullptr;
    QLabel* LabelH = nullptr;
    QSpinBox* edColorGridR = nullptr;
    QSpinBox* edColorGridG = nullptr;
    QSpinBox* edColorGridB = nullptr;
    QLineEdit* edColorGridHex = nullptr;
    QWidget* LayoutCustomColors = nullptr;
    QWidget* LayoutAlpha = nullptr;
    QLabel* LabelA = nullptr;
    QSlider* tbColorGridAlpha = nullptr;
    QLineEdit* edColorGridAlpha = nullptr;
    TShape* rectSelectedColor = nullptr;
    QWidget* gridCustomColors = nullptr;
    QPushButton* btnCustomColorAdd = nullptr;
    QPushButton* btnColorOK = nullptr;

protected:
    void resizeEvent(QResizeEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void BuildControls();
    void LayoutControls();
    void ColorGridRGBChange(QObject* Sender);
    void ColorPanelChange();
    void gridPaletteColorsSelectCell(int ACol, int ARow);
    void edColorGridHexChangeTracking();
    void tbColorGridAlphaChange();
    void btnCustomColorAddClick();
    void btnColorOKClick();
    void popColorSelectionClosePopup();
    QPushButton* NewCustomColorButton(TAlphaColor aColor);
    void PlaceCustomColorButtons();
    void StartCustomColorDrag(QPushButton* aButton);
    void StartColorPickerDrag();
    void FreeColorPickerLayout();

    bool FUpdatingControls = false;
    TAlphaColor FPaletteColors[120] = {};
    QWidget* FLastActiveForm = nullptr;
    QWidget* FColorPickerLayout = nullptr;
    std::vector<TAlphaColor> FCustomColors;
    bool FEnableDragColorPicker = false;
    TColorChangeRef FOnColorChange, FOnColorAccepted, FOnColorCancelled;
    bool FAccepted = false;
    TAlphaColor FCurrentColor = 0;
    TAlphaColor FInitialColor = 0;
    std::vector<QPushButton*> fCustomButtons;
    QPoint fPressPoint;
    QPushButton* fPressedButton = nullptr;
    bool fPickerPressed = false;
};
