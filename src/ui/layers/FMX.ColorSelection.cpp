/*
 * Runs a colour popup whose number boxes, hex field, palette grid, colour panel and opacity slider
 * show one colour. A change in one control writes the others while FUpdatingControls is up, so
 * their signals do not come back as new changes, and ends in UpdateSelectedColor, which stores
 * FCurrentColor and calls the owner. ColorDropdown opens a session with the owner's callbacks;
 * hiding the popup ends it and drops them. The custom colours live in two lists, FCustomColors and
 * fCustomButtons, which must keep the same order. Drags of those buttons and of the eyedropper run
 * through eventFilter.
 */
#include "FMX.ColorSelection.h"

#include "uColorSelectionControls.h"
#include "uGuardedCall.h"
#include "uObject.h"
#include "uPalette.h"
#include "uPickerShapes.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace {

// The palette as it is drawn: row 0 the grey ramp, rows 1 to 9 from dark to light.
constexpr TAlphaColor cPaletteRows[10][12] = {
    {0xFFFFFFFF, 0xFFEAEAEA, 0xFFD5D5D5, 0xFFC0C0C0, 0xFFABABAB, 0xFF969696, 0xFF818181, 0xFF6C6C6C,
     0xFF575757, 0xFF424242, 0xFF2D2D2D, 0xFF000000},
    {0xFF00293B, 0xFF02114A, 0xFF13002E, 0xFF2F0132, 0xFF3E0113, 0xFF630000, 0xFF5E0000, 0xFF532100,
     0xFF4D2C01, 0xFF545303, 0xFF364701, 0xFF013101},
    {0xFF003E57, 0xFF011A6C, 0xFF1B0045, 0xFF47004C, 0xFF5A001C, 0xFF940000, 0xFF880002, 0xFF7D3002,
     0xFF754200, 0xFF7B7600, 0xFF516800, 0xFF004A00},
    {0xFF005C83, 0xFF0027A6, 0xFF2F006A, 0xFF6B0170, 0xFF87002B, 0xFFDE0000, 0xFFCC0001, 0xFFB34C07,
     0xFFAC6200, 0xFFB8B204, 0xFF7B9A01, 0xFF016E01},
    {0xFF007EAE, 0xFF0136DA, 0xFF3B008C, 0xFF8B0195, 0xFFB4013B, 0xFFFD0100, 0xFFFE0200, 0xFFF86402,
     0xFFE88600, 0xFFF5EE00, 0xFFA2CF00, 0xFF19761B},
    {0xFF0295D8, 0xFF003BFB, 0xFF5501B1, 0xFFB700BC, 0xFFE20147, 0xFFFF0000, 0xFFFE2900, 0xFFFD8D03,
     0xFFFCB700, 0xFFF9FE01, 0xFFB6F101, 0xFF01BB00},
    {0xFF00C2FF, 0xFF006EFC, 0xFF6D00F9, 0xFFEE01FD, 0xFFFE0062, 0xFFFC0D2D, 0xFFFF5710, 0xFFF69B0C,
     0xFFFDBC00, 0xFFFFFD1C, 0xFFCBF317, 0xFF1DD72E},
    {0xFF02D3FC, 0xFF3295FD, 0xFF9C01FF, 0xFFFD02FD, 0xFFFC2F8C, 0xFFFD5E63, 0xFFFE8359, 0xFFFFB54C,
     0xFFFDCD44, 0xFFFDFC64, 0xFFD5F762, 0xFF67E266},
    {0xFF00E6FE, 0xFF81B7FF, 0xFFC061FD, 0xFFFE5CFF, 0xFFFE7DB3, 0xFFFE9798, 0xFFFEAD92, 0xFFFECD8A,
     0xFFFFDA89, 0xFFFDFE98, 0xFFE7FB9A, 0xFFA1EC9A},
    {0xFF98F2FB, 0xFFBCDAFC, 0xFFDEB6FF, 0xFFFDAFFB, 0xFFFEBFDA, 0xFFFDCBCC, 0xFFFDD6C7, 0xFFFEE6C4,
     0xFFFCEFC3, 0xFFFBFDCC, 0xFFEFFBCB, 0xFFCAEDC5},
};

constexpr TAlphaColor cDefaultCustomColors[] = {0xFF940000, 0xFFFF0000, 0xFFFDBC00, 0xFFF5EE00,
                                                0xFF01BB00, 0xFF0070C0, 0xFF002060};
// Heights in pixels of the panel and of the optional header above it: the popup is 311 high
// without a header, 334 with one.
constexpr int cPopupHeight = 311;
constexpr int cHeaderHeight = 23;
// Cell pitch for the custom colours: buttons of 19 pixels leave a gap of 1.
constexpr int cCustomCell = 20;
// The drag carries no data under this type; the drop side goes by the drag's source widget
// instead.
const char* const cCustomColorMime = "application/x-quillmere-customcolor";

// Packs the channels as AARRGGBB: 255, 128, 0 with alpha 255 gives 0xFFFF8000. The masks keep a
// value over 255 from spilling into the next channel.
TAlphaColor MakeColor(int aRed, int aGreen, int aBlue, int aAlpha) {
    return (TAlphaColor(aAlpha & 0xFF) << 24) | (TAlphaColor(aRed & 0xFF) << 16) |
           (TAlphaColor(aGreen & 0xFF) << 8) | TAlphaColor(aBlue & 0xFF);
}

QLabel* NewLabel(QWidget* aParent, const QString& aText, int aX, int aY) {
    auto* label = new QLabel(aText, aParent);
    label->move(aX, aY);
    label->adjustSize();
    return label;
}

QPixmap EyedropperPicture() {
    // A crosshair with a pipette across it.
    QPixmap picture(64, 64);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(TPalette::ControlFill, 3));
    painter.drawEllipse(QPointF(32, 32), 22, 22);
    painter.drawLine(32, 2, 32, 18);
    painter.drawLine(32, 46, 32, 62);
    painter.drawLine(2, 32, 18, 32);
    painter.drawLine(46, 32, 62, 32);
    painter.setPen(QPen(TPalette::PickerRing, 6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(20, 44, 44, 20);
    return picture;
}

} // namespace

TColorButton::TColorButton(QWidget* aParent) : QPushButton(aParent) {}

void TColorButton::SetColor(TAlphaColor aColor) {
    fColor = aColor;
    update();
}

void TColorButton::paintEvent(QPaintEvent* aEvent) {
    // The button is drawn first and the swatch over it, 4 pixels in from each edge, so a colour
    // with alpha lets the button's face show through.
    QPushButton::paintEvent(aEvent);
    QPainter painter(this);
    painter.fillRect(rect().adjusted(4, 4, -4, -4), QColor::fromRgba(fColor));
}

// Qt::Popup makes a click outside close the window, which then reaches hideEvent. The translucent
// background keeps what the children leave uncovered see-through.
TPopup::TPopup(QWidget* aOwner) : QWidget(aOwner, Qt::Popup | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void TPopup::Popup() {
    QPoint at = parentWidget() ? parentWidget()->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    if (PlacementTarget)
        at = PlacementTarget->mapToGlobal(QPoint(0, PlacementTarget->height()));
    at.ry() += VerticalOffset;
    // Kept on the screen the target is on.
    if (const QScreen* screen = PlacementTarget ? PlacementTarget->screen() : this->screen()) {
        const QRect area = screen->availableGeometry();
        // std::clamp needs a low bound that is not above the high one, so std::max covers a popup
        // larger than the screen: it then sits at the left or top edge. With an area from 0 to
        // 1919 and a width of 315, x is at most 1604.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(at);
    fOpen = true;
    show();
}

void TPopup::hideEvent(QHideEvent* aEvent) {
    QWidget::hideEvent(aEvent);
    if (!fOpen)
        return;
    // Lowered before the callback, so another hide during it reports no second close.
    fOpen = false;
    if (OnClosePopup)
        RunLogged("TPopup.ClosePopup", [this] { OnClosePopup(); });
}

TFMXColorSelection::TFMXColorSelection(QWidget* AOwner) : TPopup(AOwner) {
    resize(315, 359);
    VerticalOffset = 4;
    // FPaletteColors runs down the columns while cPaletteRows is written by rows: column 2, row 3
    // becomes index 23. Every lookup must use col * 10 + row.
    for (int col = 0; col < 12; ++col)
        for (int row = 0; row < 10; ++row)
            FPaletteColors[col * 10 + row] = cPaletteRows[row][col];
    // The custom buttons take their size from btnCustomColorAdd and sit in gridCustomColors, so
    // BuildControls has to come before the first AddCustomColor.
    BuildControls();
    LayoutControls();
    OnClosePopup = [this] { popColorSelectionClosePopup(); };
    for (TAlphaColor color : cDefaultCustomColors)
        AddCustomColor(color, static_cast<int>(FCustomColors.size()));
}

TFMXColorSelection::~TFMXColorSelection() {
    // Closing while Qt takes the window apart calls no callback of an owner that may be gone.
    OnClosePopup = nullptr;
    // The overlay is a child of the owner's window, not of this popup, so it would otherwise stay
    // behind over that window.
    FreeColorPickerLayout();
}

void TFMXColorSelection::BuildControls() {
    rectColorPopupHeader = new QWidget(this);
    rectColorPopupHeader->setObjectName(QStringLiteral("rectColorPopupHeader"));
    rectColorPopupHeader->setAttribute(Qt::WA_StyledBackground);
    rectColorPopupHeader->setStyleSheet(
        QStringLiteral("#rectColorPopupHeader { background: %1; }").arg(CssColor(TPalette::PopupHeaderFill)));
    lbColorPopupHeader = new QLabel(rectColorPopupHeader);
    lbColorPopupHeader->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::White)));
    lbColorPopupHeader->setTextFormat(Qt::PlainText);

    rectColorPopup = new QWidget(this);
    rectColorPopup->setObjectName(QStringLiteral("rectColorPopup"));
    rectColorPopup->setAttribute(Qt::WA_StyledBackground);
    rectColorPopup->setStyleSheet(QStringLiteral("#rectColorPopup { background: %1; border: 1px solid %2; }")
                                      .arg(CssColor(TPalette::PopupFill), CssColor(TPalette::PictureBorder)));
    rectColorPopup->setAcceptDrops(true);
    // Drops on the bare panel arrive through this filter and take a custom colour away.
    rectColorPopup->installEventFilter(this);
    auto* shadow = new QGraphicsDropShadowEffect(rectColorPopup);
    shadow->setBlurRadius(6);
    shadow->setOffset(1, 1);
    rectColorPopup->setGraphicsEffect(shadow);

    tcColorSelection = new QTabWidget(rectColorPopup);
    tcColorSelection->setGeometry(10, 7, 220, 237);
    tabColorGrid = new QWidget;
    tabColorPanel = new QWidget;
    tcColorSelection->addTab(tabColorGrid, QStringLiteral("Palette"));
    tcColorSelection->addTab(tabColorPanel, QStringLiteral("Color Picker"));
    gridPaletteColors = new TPaletteGrid(tabColorGrid, 12, 10, 18);
    gridPaletteColors->setGeometry(0, 0, 220, 211);
    gridPaletteColors->OnCellColor = [this](int aCol, int aRow) { return FPaletteColors[aCol * 10 + aRow]; };
    gridPaletteColors->OnSelectCell = [this](int aCol, int aRow) { gridPaletteColorsSelectCell(aCol, aRow); };
    ColorPanel = new TColorPanel(tabColorPanel);
    ColorPanel->setGeometry(2, 2, 212, 177);
    ColorPanel->OnChange = [this](TColorPanel*) { ColorPanelChange(); };

    btnDragColorPicker = new QLabel(rectColorPopup);
    btnDragColorPicker->setGeometry(239, 33, 37, 37);
    btnDragColorPicker->setPixmap(
        EyedropperPicture().scaled(37, 37, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    btnDragColorPicker->setCursor(Qt::PointingHandCursor);
    btnDragColorPicker->setToolTip(QStringLiteral("Click and drag to select color"));
    btnDragColorPicker->installEventFilter(this);
    btnDragColorPicker->setVisible(false);

    LabelR = NewLabel(rectColorPopup, QStringLiteral("R"), 239, 82);
    LabelG = NewLabel(rectColorPopup, QStringLiteral("G"), 239, 108);
    LabelB = NewLabel(rectColorPopup, QStringLiteral("B"), 239, 134);
    LabelH = NewLabel(rectColorPopup, QStringLiteral("Hex"), 239, 162);
    int y = 80;
    for (QSpinBox** box : {&edColorGridR, &edColorGridG, &edColorGridB}) {
        *box = new QSpinBox(rectColorPopup);
        (*box)->setGeometry(253, y, 53, 22);
        (*box)->setRange(0, 255);
        connect(*box, &QSpinBox::valueChanged, this, [this, b = *box] { ColorGridRGBChange(b); });
        y += 26;
    }
    edColorGridHex = new QLineEdit(rectColorPopup);
    edColorGridHex->setGeometry(239, 180, 67, 22);
    // The validator lets only hex digits, # and spaces in and does not ask for a full value;
    // edColorGridHexChangeTracking fills up what is missing.
    edColorGridHex->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[#0-9a-fA-F ]*")), edColorGridHex));
    connect(edColorGridHex, &QLineEdit::textChanged, this, [this] { edColorGridHexChangeTracking(); });

    LayoutCustomColors = new QWidget(rectColorPopup);
    LayoutAlpha = new QWidget(rectColorPopup);
    LabelA = NewLabel(LayoutAlpha, QStringLiteral("Opacity"), 15, 3);
    tbColorGridAlpha = new QSlider(Qt::Horizontal, LayoutAlpha);
    tbColorGridAlpha->setGeometry(71, 2, 151, 19);
    tbColorGridAlpha->setRange(0, 255);
    tbColorGridAlpha->setSingleStep(1);
    connect(tbColorGridAlpha, &QSlider::valueChanged, this, [this] { tbColorGridAlphaChange(); });
    edColorGridAlpha = new QLineEdit(QStringLiteral("100%"), LayoutAlpha);
    edColorGridAlpha->setGeometry(239, 2, 47, 22);
    edColorGridAlpha->setReadOnly(true);
    edColorGridAlpha->setFocusPolicy(Qt::NoFocus);
    edColorGridAlpha->setAttribute(Qt::WA_TransparentForMouseEvents);

    rectSelectedColor = new TShape(LayoutCustomColors, TShape::TKind::skRectangle);
    rectSelectedColor->setGeometry(10, 1, 50, 50);
    rectSelectedColor->SetCornerRadius(4);
    rectSelectedColor->SetFill(TPalette::NeutralFill);
    rectSelectedColor->SetStroke(TPalette::SwatchBorder, 1);
    rectSelectedColor->SetHitTest(false);
    gridCustomColors = new QWidget(LayoutCustomColors);
    gridCustomColors->setGeometry(70, 1, 160, 50);
    btnCustomColorAdd = new QPushButton(QStringLiteral("+"), gridCustomColors);
    btnCustomColorAdd->resize(19, 19);
    QFont font = btnCustomColorAdd->font();
    font.setPixelSize(14);
    font.setBold(true);
    btnCustomColorAdd->setFont(font);
    btnCustomColorAdd->setFocusPolicy(Qt::NoFocus);
    connect(btnCustomColorAdd, &QPushButton::clicked, this, [this] { btnCustomColorAddClick(); });
    btnColorOK = new QPushButton(QStringLiteral("OK"), LayoutCustomColors);
    btnColorOK->setGeometry(239, 29, 67, 22);
    connect(btnColorOK, &QPushButton::clicked, this, [this] { btnColorOKClick(); });
}

void TFMXColorSelection::resizeEvent(QResizeEvent* aEvent) {
    QWidget::resizeEvent(aEvent);
    LayoutControls();
}

// Anchors the panel to the bottom: with the header the window is 334 high and the panel starts at
// 23, without it 311 and 0.
void TFMXColorSelection::LayoutControls() {
    rectColorPopupHeader->setGeometry(0, 0, width(), cHeaderHeight);
    lbColorPopupHeader->setGeometry(4, 0, width() - 4, cHeaderHeight);
    rectColorPopup->setGeometry(0, height() - cPopupHeight, width(), cPopupHeight);
    LayoutCustomColors->setGeometry(0, cPopupHeight - 61, width(), 61);
    LayoutAlpha->setGeometry(0, cPopupHeight - 61 - 32, width(), 32);
    // This row starts at 218 in the panel while the tab widget reaches down to 244, so it must lie
    // on top to be seen and used.
    LayoutAlpha->raise();
}

// The state and callbacks of the last session are replaced before SetSelectedColor, which already
// calls FOnColorChange while the popup is still opening, so the owner must be ready for it.
// Callbacks that are not wanted may be null.
void TFMXColorSelection::ColorDropdown(QWidget* AControl, TAlphaColor AInitColor, bool AEnableAlpha,
                                       TColorChangeRef AOnColorChange, TColorChangeRef AOnColorAccepted,
                                       TColorChangeRef AOnColorCancelled, const QString& AHeaderText) {
    FAccepted = false;
    FInitialColor = FCurrentColor = AInitColor;
    FOnColorChange = std::move(AOnColorChange);
    FOnColorAccepted = std::move(AOnColorAccepted);
    FOnColorCancelled = std::move(AOnColorCancelled);
    FLastActiveForm = parentWidget();
    EnableColorPicker(FLastActiveForm != nullptr);
    SetSelectedColor(AInitColor);
    lbColorPopupHeader->setText(AHeaderText);
    rectColorPopupHeader->setVisible(!AHeaderText.isEmpty());
    resize(width(), cPopupHeight + (AHeaderText.isEmpty() ? 0 : cHeaderHeight));
    // A hidden widget gets its resize event only when it is shown, so the layout is done by hand
    // here.
    LayoutControls();
    LayoutAlpha->setVisible(AEnableAlpha);
    for (QWidget* edit : std::initializer_list<QWidget*>{edColorGridR, edColorGridG, edColorGridB,
                                                         edColorGridHex, tbColorGridAlpha})
        edit->setEnabled(true);
    PlacementTarget = AControl;
    Popup();
}

// Passes a change callback only, so the button takes over each colour at once. The QPointer lets
// the button be deleted while the popup is still open; later changes are then dropped. A null
// sender or one of another type throws, as dynamic_cast gives null for both.
void TFMXColorSelection::ColorButtonDropdown(QObject* Sender, bool AEnableAlpha) {
    auto* button = dynamic_cast<TColorButton*>(Sender);
    if (!button)
        throw EQuillError(
            QStringLiteral("ColorButtonDropdown() must be called with a TColorButton as argument"));
    QPointer<TColorButton> target(button);
    ColorDropdown(
        button, button->Color(), AEnableAlpha,
        [target](TAlphaColor aColor) {
            if (target)
                target->SetColor(aColor);
        },
        nullptr, nullptr, QString());
}

// Gives the colours row by row, unlike the stored order: result 13 is row 1, column 1, which is
// stored at 11.
std::vector<TAlphaColor> TFMXColorSelection::GetPaletteColors() const {
    std::vector<TAlphaColor> colors;
    colors.reserve(120);
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 12; ++col)
            colors.push_back(FPaletteColors[col * 10 + row]);
    return colors;
}

// Replaces the whole list without telling the owner: the handler is set aside, since each add and
// delete would call it. With 17 different colours the first 14 and the last stay, because a full
// list gives up its last place to the newcomer.
void TFMXColorSelection::SetCustomColors(const std::vector<TAlphaColor>& AColors) {
    auto changed = std::move(OnCustomColorsChanged);
    OnCustomColorsChanged = nullptr;
    while (!fCustomButtons.empty())
        DeleteCustomColor(0);
    for (TAlphaColor color : AColors)
        AddCustomColor(color, static_cast<int>(FCustomColors.size()));
    OnCustomColorsChanged = std::move(changed);
}

void TFMXColorSelection::SetEnableDragColorPicker(bool aValue) {
    if (FEnableDragColorPicker == aValue)
        return;
    FEnableDragColorPicker = aValue;
    btnDragColorPicker->setVisible(aValue);
}

// 160 by 50 pixels in cells of 20 give 8 by 2 places; one is kept for the + button, which leaves
// 15.
int TFMXColorSelection::MaxCustomColors() const {
    return (gridCustomColors->width() / cCustomCell) * (gridCustomColors->height() / cCustomCell) - 1;
}

TAlphaColor TFMXColorSelection::GetCustomColor(int AIndex) const {
    if (AIndex < 0 || AIndex >= static_cast<int>(fCustomButtons.size()))
        return 0;
    return fCustomButtons[static_cast<size_t>(AIndex)]->property("Color").value<TAlphaColor>();
}

QPushButton* TFMXColorSelection::NewCustomColorButton(TAlphaColor aColor) {
    auto* button = new QPushButton(gridCustomColors);
    button->resize(btnCustomColorAdd->size());
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(AlphaColorToHex(aColor));
    // The click handler and GetCustomColor read the colour from the button itself, so it stays
    // right after a reorder.
    button->setProperty("Color", QVariant::fromValue(aColor));
    button->setAcceptDrops(true);
    auto* fill = new TShape(button, TShape::TKind::skRectangle);
    fill->AlignToParentContents();
    fill->SetFill(QColor::fromRgba(aColor));
    fill->SetHitTest(false);
    button->installEventFilter(this);
    connect(button, &QPushButton::clicked, this,
            [this, button] { SetSelectedColor(button->property("Color").value<TAlphaColor>()); });
    // A child added to a parent already on screen stays hidden until it is shown.
    button->show();
    return button;
}

// Fills the cells row by row and puts + in the next free one: with 8 columns, item 9 lands in
// column 1 of row 1, at 20, 20. Must run after each change of fCustomButtons.
void TFMXColorSelection::PlaceCustomColorButtons() {
    const int columns = std::max(gridCustomColors->width() / cCustomCell, 1);
    int i = 0;
    for (QPushButton* button : fCustomButtons) {
        button->move((i % columns) * cCustomCell, (i / columns) * cCustomCell);
        ++i;
    }
    btnCustomColorAdd->move((i % columns) * cCustomCell, (i / columns) * cCustomCell);
}

// Adds a colour, or moves it when the list already has it. A full list loses its last colour
// first. The owner's handler can run more than once per call, because each DeleteCustomColor
// reports too, before the new colour is in.
void TFMXColorSelection::AddCustomColor(TAlphaColor AColor, int AIndex) {
    gridCustomColors->setUpdatesEnabled(false);
    if (static_cast<int>(fCustomButtons.size()) + 1 > MaxCustomColors()) {
        DeleteCustomColor(MaxCustomColors() - 1);
        AIndex = std::min(AIndex, static_cast<int>(fCustomButtons.size()));
    }
    // From the end down, so an erase does not shift the items still to be checked. Adding A at 3
    // to A, B, C removes the first A, lowers the index to 2 and gives B, C, A.
    for (int i = static_cast<int>(FCustomColors.size()) - 1; i >= 0; --i)
        if (FCustomColors[static_cast<size_t>(i)] == AColor) {
            DeleteCustomColor(i);
            --AIndex;
        }
    AIndex = std::clamp(AIndex, 0, static_cast<int>(FCustomColors.size()));
    FCustomColors.insert(FCustomColors.begin() + AIndex, AColor);
    fCustomButtons.insert(fCustomButtons.begin() + AIndex, NewCustomColorButton(AColor));
    PlaceCustomColorButtons();
    gridCustomColors->setUpdatesEnabled(true);
    DoCustomColorsChanged();
}

// Both lists lose the same index, so they stay in step.
void TFMXColorSelection::DeleteCustomColor(int AIndex) {
    if (AIndex >= 0 && AIndex < static_cast<int>(FCustomColors.size()))
        FCustomColors.erase(FCustomColors.begin() + AIndex);
    if (AIndex >= 0 && AIndex < static_cast<int>(fCustomButtons.size())) {
        QPushButton* button = fCustomButtons[static_cast<size_t>(AIndex)];
        fCustomButtons.erase(fCustomButtons.begin() + AIndex);
        // Freed later: the drag or click that removes it may still be running in it.
        button->hide();
        // The button lives on until the event loop frees it; its late events no longer belong
        // here.
        button->removeEventFilter(this);
        button->deleteLater();
        PlaceCustomColorButtons();
    }
    DoCustomColorsChanged();
}

void TFMXColorSelection::DoCustomColorsChanged() {
    if (OnCustomColorsChanged)
        OnCustomColorsChanged(this);
}

// Sets the controls in silence and then reports the result through ColorGridRGBChange. Without the
// flag each setValue would report a mix of old and new channels. While another update is running
// the call is ignored, so a call from the owner's change callback during hex input has no effect.
void TFMXColorSelection::SetSelectedColor(TAlphaColor AColor) {
    if (FUpdatingControls)
        return;
    FUpdatingControls = true;
    edColorGridR->setValue(qRed(AColor));
    edColorGridG->setValue(qGreen(AColor));
    edColorGridB->setValue(qBlue(AColor));
    tbColorGridAlpha->setValue(qAlpha(AColor));
    ColorPanel->SetColor(QColor::fromRgb(AColor | 0xFF000000));
    FUpdatingControls = false;
    ColorGridRGBChange(nullptr);
}

void TFMXColorSelection::ColorGridRGBChange(QObject* Sender) {
    if (FUpdatingControls)
        return;
    // gridPaletteColorsSelectCell returns while the flag is up, so marking the matching cell
    // cannot write the boxes again.
    FUpdatingControls = true;
    SetSelectedGridColor(MakeColor(edColorGridR->value(), edColorGridG->value(), edColorGridB->value(), 255));
    FUpdatingControls = false;
    UpdateSelectedColor(Sender);
}

void TFMXColorSelection::ColorPanelChange() {
    if (FUpdatingControls)
        return;
    FUpdatingControls = true;
    const QColor color = ColorPanel->Color();
    edColorGridR->setValue(color.red());
    edColorGridG->setValue(color.green());
    edColorGridB->setValue(color.blue());
    FUpdatingControls = false;
    ColorGridRGBChange(ColorPanel);
}

void TFMXColorSelection::gridPaletteColorsSelectCell(int ACol, int ARow) {
    if (FUpdatingControls)
        return;
    FUpdatingControls = true;
    const TAlphaColor color = FPaletteColors[ACol * 10 + ARow];
    edColorGridR->setValue(qRed(color));
    edColorGridG->setValue(qGreen(color));
    edColorGridB->setValue(qBlue(color));
    FUpdatingControls = false;
    UpdateSelectedColor(gridPaletteColors);
}

// Reads the text as RRGGBB or RRGGBBAA, with or without #, and accepts unfinished input: a missing
// or incomplete pair of digits counts as 00, for opacity as FF. So #FF80 gives 255, 128, 0 and
// full opacity.
void TFMXColorSelection::edColorGridHexChangeTracking() {
    if (FUpdatingControls)
        return;
    FUpdatingControls = true;
    // The edit shows upper case; the cursor stays where the user typed.
    const QString typed = edColorGridHex->text();
    if (typed != typed.toUpper()) {
        const int cursor = edColorGridHex->cursorPosition();
        // setText raises textChanged again and moves the cursor to the end; the flag stops the
        // nested call and the next line puts the cursor back.
        edColorGridHex->setText(typed.toUpper());
        edColorGridHex->setCursorPosition(cursor);
    }
    QString text = typed.trimmed();
    if (text.startsWith(u'#'))
        text.remove(0, 1);
    text = text.trimmed();
    int values[4] = {0, 0, 0, 255};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const QString pair = text.mid(i * 2, 2);
        const int value = pair.size() == 2 ? pair.toInt(&ok, 16) : 0;
        values[i] = ok ? value : (i == 3 ? 255 : 0);
    }
    edColorGridR->setValue(values[0]);
    edColorGridG->setValue(values[1]);
    edColorGridB->setValue(values[2]);
    tbColorGridAlpha->setValue(values[3]);
    SetSelectedGridColor(MakeColor(values[0], values[1], values[2], 255));
    // The flag is still up here, so UpdateSelectedColor returns before it would rewrite the field
    // under the user's hands.
    UpdateSelectedColor(edColorGridHex);
    FUpdatingControls = false;
}

void TFMXColorSelection::tbColorGridAlphaChange() {
    // Refreshed even while FUpdatingControls is up, so the text follows the slider however it was
    // moved: 128 gives 50%.
    edColorGridAlpha->setText(
        QStringLiteral("%1%").arg(std::lround(tbColorGridAlpha->value() / 255.0 * 100)));
    if (!FUpdatingControls)
        UpdateSelectedColor(tbColorGridAlpha);
}

void TFMXColorSelection::UpdateSelectedColor(QObject* Sender) {
    // isHidden rather than isVisible: before the popup is on screen the row is not visible either,
    // yet it may be in use. With the row switched off the colour is opaque, whatever the slider
    // holds.
    const int alpha = LayoutAlpha->isHidden() ? 255 : tbColorGridAlpha->value();
    const TAlphaColor color =
        MakeColor(edColorGridR->value(), edColorGridG->value(), edColorGridB->value(), alpha);
    FCurrentColor = color;
    rectSelectedColor->SetFill(QColor::fromRgba(color));
    ColorPanel->SetColor(QColor::fromRgb(color | 0xFF000000));
    if (FOnColorChange)
        FOnColorChange(color);
    if (FUpdatingControls)
        return;
    FUpdatingControls = true;
    if (Sender != edColorGridHex)
        edColorGridHex->setText(AlphaColorToHex(color));
    FUpdatingControls = false;
}

// Marks the first palette cell, row by row, with this colour; opacity is left out of the
// comparison. Without a match no cell stays marked.
void TFMXColorSelection::SetSelectedGridColor(TAlphaColor AColor) {
    const TAlphaColor opaque = AColor | 0xFF000000;
    gridPaletteColors->SetSelected(-1, -1);
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 12; ++col)
            if (FPaletteColors[col * 10 + row] == opaque) {
                gridPaletteColors->SetSelected(col, row);
                return;
            }
}

// Opacity comes last, in the order that edColorGridHexChangeTracking reads: 0x80FF0000 becomes
// #FF000080. It is left out when full or when the opacity row is off.
QString TFMXColorSelection::AlphaColorToHex(TAlphaColor AColor) const {
    auto hex = [](int aValue) { return QStringLiteral("%1").arg(aValue, 2, 16, QLatin1Char('0')).toUpper(); };
    QString text = QStringLiteral("#") + hex(qRed(AColor)) + hex(qGreen(AColor)) + hex(qBlue(AColor));
    if (qAlpha(AColor) < 255 && !LayoutAlpha->isHidden())
        text += hex(qAlpha(AColor));
    return text;
}

// Shows the eyedropper only when it is enabled and there is a window to pick from.
void TFMXColorSelection::EnableColorPicker(bool Value) {
    btnDragColorPicker->setVisible(Value && FEnableDragColorPicker);
}

void TFMXColorSelection::btnCustomColorAddClick() {
    AddCustomColor(rectSelectedColor->Fill().rgba(), static_cast<int>(FCustomColors.size()));
}

void TFMXColorSelection::btnColorOKClick() {
    // Must come before close, which hides the popup and so runs popColorSelectionClosePopup, where
    // FAccepted tells OK from cancel.
    FAccepted = true;
    if (FOnColorAccepted)
        FOnColorAccepted(FCurrentColor);
    close();
}

// A close without OK counts as cancel and hands back the colour the popup opened with. The
// callbacks are dropped after that, so nothing they captured is held and none of them can be
// called in a later session.
void TFMXColorSelection::popColorSelectionClosePopup() {
    if (!FAccepted && FOnColorCancelled)
        FOnColorCancelled(FInitialColor);
    FreeColorPickerLayout();
    FOnColorChange = FOnColorAccepted = FOnColorCancelled = nullptr;
    FLastActiveForm = nullptr;
}

bool TFMXColorSelection::btnCustomColorDragOver(QObject* aDragged) const {
    auto* button = qobject_cast<QPushButton*>(aDragged);
    return button && button->parentWidget() == gridCustomColors && button != btnCustomColorAdd;
}

// The dragged colour takes the target's index. In A, B, C, D, dropping A on C gives B, C, A, D,
// and dropping D on B gives A, D, B, C. Both lists are changed alike.
void TFMXColorSelection::btnCustomColorDragDrop(QPushButton* aTarget, QPushButton* aDragged) {
    const auto from = std::find(fCustomButtons.begin(), fCustomButtons.end(), aDragged);
    const auto to = std::find(fCustomButtons.begin(), fCustomButtons.end(), aTarget);
    if (from == fCustomButtons.end() || to == fCustomButtons.end() || from == to)
        return;
    const int fromIndex = static_cast<int>(from - fCustomButtons.begin());
    const int toIndex = static_cast<int>(to - fCustomButtons.begin());
    const TAlphaColor color = FCustomColors[static_cast<size_t>(fromIndex)];
    fCustomButtons.erase(fCustomButtons.begin() + fromIndex);
    fCustomButtons.insert(fCustomButtons.begin() + toIndex, aDragged);
    FCustomColors.erase(FCustomColors.begin() + fromIndex);
    FCustomColors.insert(FCustomColors.begin() + toIndex, color);
    PlaceCustomColorButtons();
    DoCustomColorsChanged();
}

void TFMXColorSelection::rectColorPopupDragDrop(QPushButton* aDragged, const QPoint& aPos) {
    // Only a bare part of the panel takes a colour away; labels take no hits.
    QWidget* under = rectColorPopup->childAt(aPos);
    if (under && !qobject_cast<QLabel*>(under) && !under->testAttribute(Qt::WA_TransparentForMouseEvents))
        return;
    const auto at = std::find(fCustomButtons.begin(), fCustomButtons.end(), aDragged);
    if (at != fCustomButtons.end())
        DeleteCustomColor(static_cast<int>(at - fCustomButtons.begin()));
}

void TFMXColorSelection::StartCustomColorDrag(QPushButton* aButton) {
    // exec runs until the drag ends, and the drop may delete this very button, so it is watched
    // with a QPointer.
    QPointer<QPushButton> button(aButton);
    auto* drag = new QDrag(aButton);
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(cCustomColorMime), QByteArray());
    drag->setMimeData(mime);
    drag->setPixmap(aButton->grab());
    drag->setHotSpot(fPressPoint);
    drag->exec(Qt::MoveAction);
    // The drag swallowed the mouse release, so the button would keep looking pressed.
    if (button)
        button->setDown(false);
}

void TFMXColorSelection::StartColorPickerDrag() {
    if (!FLastActiveForm)
        return;
    QWidget* form = FLastActiveForm->window();
    FreeColorPickerLayout();
    // The overlay covers the owner's window while the eyedropper is dragged over it.
    FColorPickerLayout = new QWidget(form);
    FColorPickerLayout->setGeometry(form->rect());
    FColorPickerLayout->setCursor(Qt::CrossCursor);
    FColorPickerLayout->setAcceptDrops(true);
    FColorPickerLayout->installEventFilter(this);
    FColorPickerLayout->show();
    FColorPickerLayout->raise();
    auto* drag = new QDrag(btnDragColorPicker);
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("application/x-quillmere-eyedropper"), QByteArray());
    drag->setMimeData(mime);
    drag->setPixmap(btnDragColorPicker->pixmap());
    drag->exec(Qt::CopyAction);
    // A drag that ends without a drop leaves the overlay in place; after a drop it is already gone
    // and this does nothing.
    FreeColorPickerLayout();
}

void TFMXColorSelection::btnDragColorPickerDragDrop(const QPoint& aPos) {
    if (!FLastActiveForm)
        return;
    QWidget* form = FLastActiveForm->window();
    const bool overlay = FColorPickerLayout && FColorPickerLayout->isVisible();
    if (overlay)
        FColorPickerLayout->hide(); // the picture is of the window, not of the overlay
    const QImage picture = form->grab().toImage();
    // The grabbed picture is in device pixels: at a ratio of 2, position 100, 50 is read at 200,
    // 100. A point outside the window changes nothing.
    const QPoint at = aPos * picture.devicePixelRatio();
    if (picture.rect().contains(at))
        SetSelectedColor(picture.pixel(at) | 0xFF000000);
    FreeColorPickerLayout();
}

void TFMXColorSelection::FreeColorPickerLayout() {
    if (!FColorPickerLayout)
        return;
    FColorPickerLayout->hide();
    // Freed later, since this also runs from the overlay's own drop event.
    FColorPickerLayout->deleteLater();
    FColorPickerLayout = nullptr;
}

bool TFMXColorSelection::eventFilter(QObject* aWatched, QEvent* aEvent) {
    auto* button = qobject_cast<QPushButton*>(aWatched);
    // The + button and buttons already taken out of the list do not count, so they start no drag.
    const bool custom =
        button && std::find(fCustomButtons.begin(), fCustomButtons.end(), button) != fCustomButtons.end();
    switch (aEvent->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(aEvent);
        if (mouse->button() == Qt::LeftButton && custom) {
            fPressPoint = mouse->position().toPoint();
            fPressedButton = button;
        }
        if (mouse->button() == Qt::LeftButton && aWatched == btnDragColorPicker)
            fPickerPressed = true;
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(aEvent);
        if (!(mouse->buttons() & Qt::LeftButton))
            break;
        const QPoint delta = mouse->position().toPoint() - fPressPoint;
        // Up to 2 pixels of movement still counts as a click. Clearing fPressedButton first keeps
        // later moves from starting a second drag.
        if (custom && button == fPressedButton && (std::abs(delta.x()) > 2 || std::abs(delta.y()) > 2)) {
            fPressedButton = nullptr;
            StartCustomColorDrag(button);
            return true;
        }
        // The eyedropper starts at the first move with the button held; it has no click of its own
        // to tell apart.
        if (aWatched == btnDragColorPicker && fPickerPressed) {
            fPickerPressed = false;
            StartColorPickerDrag();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        fPressedButton = nullptr;
        fPickerPressed = false;
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(aEvent);
        // The overlay takes only the eyedropper; elsewhere only custom colours are accepted.
        const bool accept = aWatched == FColorPickerLayout ? drag->source() == btnDragColorPicker
                                                           : btnCustomColorDragOver(drag->source());
        if (accept) {
            drag->setDropAction(aWatched == FColorPickerLayout ? Qt::CopyAction : Qt::MoveAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(aEvent);
        const QPoint pos = drop->position().toPoint();
        if (aWatched == FColorPickerLayout) {
            // The drop position counts from the overlay, while btnDragColorPickerDragDrop works in
            // window coordinates.
            btnDragColorPickerDragDrop(FColorPickerLayout->mapTo(FColorPickerLayout->window(), pos));
        } else if (btnCustomColorDragOver(drop->source())) {
            auto* dragged = static_cast<QPushButton*>(drop->source());
            if (custom)
                btnCustomColorDragDrop(button, dragged);
            else if (aWatched == rectColorPopup)
                rectColorPopupDragDrop(dragged, pos);
        }
        drop->acceptProposedAction();
        return true;
    }
    default:
        break;
    }
    return TPopup::eventFilter(aWatched, aEvent);
}
