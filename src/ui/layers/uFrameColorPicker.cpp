/*
 * Builds a grid of colour tiles from the fixed palette, the user's own colours and an optional
 * plus tile, and keeps one colour selected. Changes to the set of own colours by deleting or
 * clearing go through Rebuild, which discards the tiles, makes new ones, places them and finds the
 * selected colour again. Clicks run from a tile's OnClick through _SelectTile to _SetSelection,
 * which reports a change to the owner. The plus tile takes a detour: the owner is asked for a
 * colour and answers through a callback that may add a tile. Tile pointers are therefore
 * short-lived, while fCustomColors and fSelectedColor carry the state over a rebuild.
 */
#include "uFrameColorPicker.h"

#include "uDM_Language.h"

#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr int cTileSize = 42;
// Distance between the left or top edges of neighbouring tiles; with 42 pixel tiles this leaves a
// gap of 8.
constexpr int cTileStep = 50;
constexpr int cPadding = 8;

struct TDefaultColor {
    TAlphaColor Color;
    const char* Hint;
};

// The order here is the display order. Colours are compared as whole ARGB values, so a
// half-transparent red, 0x80FF0000, does not count as the Red entry.
constexpr TDefaultColor cDefaultColors[] = {
    {0x00000000, "Transparent"}, {0xFFFFFFFF, "White"},    {0xFF000000, "Black"},  {0xFFFF0000, "Red"},
    {0xFFFFA500, "Orange"},      {0xFFFFFF00, "Yellow"},   {0xFF008000, "Green"},  {0xFF40E0D0, "Turquoise"},
    {0xFF0000FF, "Blue"},        {0xFF00008B, "DarkBlue"}, {0xFF800080, "Purple"}, {0xFFFFC0CB, "Pink"},
    {0xFFA52A2A, "Brown"},       {0xFF808080, "Gray"},
};

// fromRgba keeps the alpha byte; the QColor constructor that takes a QRgb would drop it and make
// every colour opaque.
QColor Argb(TAlphaColor aColor) {
    return QColor::fromRgba(aColor);
}

// Makes a line that takes no part in hit testing. Two diagonals over the same rectangle, one with
// aTurned false and one with true, form a cross. The parent owns the result.
TShape* NewLine(QWidget* aParent, const QRect& aGeometry, TShape::TLineType aType, bool aTurned,
                TAlphaColor aColor, double aThickness) {
    auto* line = new TShape(aParent, TShape::TKind::skLine);
    line->setGeometry(aGeometry);
    line->SetLineType(aType, aTurned);
    line->SetStroke(Argb(aColor), aThickness);
    line->SetHitTest(false);
    return line;
}

} // namespace

// Creates every decoration up front and hidden, so the accessors never return null; the frame then
// shows the ones a tile needs.
TColorSelectorTile::TColorSelectorTile(QWidget* aParent, TColorSelectorTileKind aKind,
                                       TColorSelectorTileSource aSource, TAlphaColor aColor)
    : TShape(aParent, TKind::skRectangle), fColorValue(aColor), fKind(aKind), fSource(aSource) {
    // The shared tile look of the pickers.
    resize(cTileSize, cTileSize);
    SetCornerRadius(6);
    SetFill(Argb(0xFFF7F7F7));
    SetStroke(Argb(0xFFB8B8B8), 1);
    SetHitTest(true);
    setCursor(Qt::PointingHandCursor);

    // A margin of 8 on both sides leaves 42 - 16 = 26 pixels for the cross that marks the
    // transparent tile.
    const int inner = cTileSize - 2 * 8;
    fTransparentLine1 = NewLine(this, QRect(8, 8, inner, inner), TLineType::ltDiagonal, false, 0xFFD02020, 2);
    fTransparentLine2 = NewLine(this, QRect(8, 8, inner, inner), TLineType::ltDiagonal, true, 0xFFD02020, 2);
    fCustomLineH = NewLine(this, QRect(10, 19, 22, 2), TLineType::ltTop, false, 0xFF404040, 2);
    fCustomLineV = NewLine(this, QRect(19, 10, 2, 22), TLineType::ltLeft, false, 0xFF404040, 2);
    for (TShape* line : {fTransparentLine1, fTransparentLine2, fCustomLineH, fCustomLineV})
        line->setVisible(false);

    fSelectionRect = new TShape(this, TKind::skRectangle);
    fSelectionRect->AlignToParentContents();
    fSelectionRect->SetStroke(Argb(0xFF1E90FF), 3);
    fSelectionRect->SetCornerRadius(6);
    fSelectionRect->SetHitTest(false);
    fSelectionRect->setVisible(false);

    fDeleteCircle = new TShape(this, TKind::skCircle);
    fDeleteCircle->resize(18, 18);
    fDeleteCircle->SetFill(Argb(0xFFFDFDFD));
    fDeleteCircle->SetStroke(Argb(0xFFD06060), 1);
    // The delete mark has its own cursor and hit testing because it is a click target apart from
    // the tile it lies on.
    fDeleteCircle->setCursor(Qt::PointingHandCursor);
    fDeleteCircle->SetHitTest(true);
    // Children of the circle, so they move, show and hide with it.
    fDeleteLine1 = NewLine(fDeleteCircle, QRect(4, 4, 10, 10), TLineType::ltDiagonal, false, 0xFFD02020, 1.5);
    fDeleteLine2 = NewLine(fDeleteCircle, QRect(4, 4, 10, 10), TLineType::ltDiagonal, true, 0xFFD02020, 1.5);
    fDeleteCircle->setVisible(false);
}

TFrameColorPicker::TFrameColorPicker(QWidget* AOwner) : QWidget(AOwner) {
    resize(320, 240);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content widget is sized by hand in _ReflowTiles, because its height follows from the
    // number of rows.
    ScrollBox->setWidgetResizable(false);
    auto* content = new QWidget;
    layoutGrid = new QWidget(content);
    layoutGrid->move(cPadding, cPadding);
    layoutGrid->installEventFilter(this);
    ScrollBox->setWidget(content);
    ScrollBox->setGeometry(rect());
    // Must be set before Rebuild: _ReflowTiles returns at once while it is false, and the first
    // tiles would all stay at the grid's origin.
    fBuilt = true;
    Rebuild();
}

TFrameColorPicker::~TFrameColorPicker() {
    // The tiles go with layoutGrid; a resize while Qt takes the frame apart finds no tiles.
    fBuilt = false;
    layoutGrid->removeEventFilter(this);
}

bool TFrameColorPicker::_IsDefaultColor(TAlphaColor aColor) {
    return std::any_of(std::begin(cDefaultColors), std::end(cDefaultColors),
                       [aColor](const TDefaultColor& aDefault) { return aDefault.Color == aColor; });
}

// The scroll box gets its new size first, since the reflow derives the column count from its
// width.
void TFrameColorPicker::resizeEvent(QResizeEvent* aEvent) {
    QWidget::resizeEvent(aEvent);
    ScrollBox->setGeometry(rect());
    _ReflowTiles();
}

// Follows resizes of the grid that come from outside _ReflowTiles. The event is passed on, not
// consumed.
bool TFrameColorPicker::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == layoutGrid && aEvent->type() == QEvent::Resize)
        LayoutGridResize();
    return QWidget::eventFilter(aWatched, aEvent);
}

void TFrameColorPicker::LayoutGridResize() {
    _ReflowTiles();
}

// Remakes all tiles from the palette and fCustomColors. The plus tile is created last so that it
// ends the grid. Selecting the remembered colour without an event restores the selection that
// _ClearTiles dropped; at the start that colour is 0, which selects the Transparent tile.
void TFrameColorPicker::Rebuild() {
    _ClearTiles();
    _BuildDefaultTiles();
    _BuildCustomColorTiles();
    if (fAllowCustomColor)
        _CreateCustomColorTile();
    _ReflowTiles();
    SelectColor(fSelectedColor, false);
    _UpdateSelectionVisuals();
}

void TFrameColorPicker::_ClearTiles() {
    // Freed later: the click that led here may be running inside one of these tiles.
    for (TColorSelectorTile* tile : fTiles) {
        // Deletion waits for the event loop, so the old tile is hidden now to keep it from showing
        // among the new ones.
        tile->hide();
        tile->deleteLater();
    }
    fTiles.clear();
    // Only the pointer is dropped. fSelectedColor stays, and Rebuild uses it to find the matching
    // new tile.
    fSelectedTile = nullptr;
}

void TFrameColorPicker::_BuildDefaultTiles() {
    for (const TDefaultColor& color : cDefaultColors)
        _CreateColorTile(color.Color, QString::fromLatin1(color.Hint), TColorSelectorTileSource::ctsDefault);
}

void TFrameColorPicker::_BuildCustomColorTiles() {
    for (TAlphaColor color : fCustomColors)
        _CreateColorTile(color, InlineText(QStringLiteral("Eigen kleur")), TColorSelectorTileSource::ctsUser);
}

// Appends a tile without placing it; the caller has to run _ReflowTiles afterwards. Only a colour
// of exactly 0 gets the white face with the red cross, every other value is used as the fill.
TColorSelectorTile* TFrameColorPicker::_CreateColorTile(TAlphaColor aColor, const QString& aHint,
                                                        TColorSelectorTileSource aSource) {
    auto* tile = new TColorSelectorTile(layoutGrid, TColorSelectorTileKind::ctkColor, aSource, aColor);
    tile->setToolTip(aHint);
    tile->OnClick = [this](TShape* aSender) { _TileClick(aSender); };
    if (aColor != 0) {
        tile->SetFill(Argb(aColor));
    } else {
        tile->SetFill(Argb(0xFFFFFFFF));
        tile->TransparentLine1()->setVisible(true);
        tile->TransparentLine2()->setVisible(true);
    }
    if (aSource == TColorSelectorTileSource::ctsUser) {
        TShape* circle = tile->DeleteCircle();
        // The circle carries the colour itself, so _DeleteClick needs no way back to the tile.
        circle->Tag = QVariant::fromValue(aColor);
        circle->OnClick = [this](TShape* aSender) { _DeleteClick(aSender); };
        circle->move(tile->width() - circle->width() - 4, 4);
        circle->setVisible(true);
        circle->raise();
    }
    // Qt keeps a child hidden when it is added to a parent that is already visible, as happens
    // when a colour is added later.
    tile->show();
    fTiles.push_back(tile);
    return tile;
}

TColorSelectorTile* TFrameColorPicker::_CreateCustomColorTile() {
    auto* tile = new TColorSelectorTile(layoutGrid, TColorSelectorTileKind::ctkCustom,
                                        TColorSelectorTileSource::ctsCustomSelector, 0);
    tile->setToolTip(InlineText(QStringLiteral("Eigen kleur kiezen")));
    tile->OnClick = [this](TShape* aSender) { _TileClick(aSender); };
    tile->CustomLineH()->setVisible(true);
    tile->CustomLineV()->setVisible(true);
    tile->show();
    fTiles.push_back(tile);
    return tile;
}

// Places the tiles row by row in fTiles order and sizes the grid and the scrolled content to
// match. At a width of 320, available is 300, which gives 6 columns; fifteen tiles then take (15 +
// 5) / 6 = 3 rows, a grid height of 150 and a content height of 166.
void TFrameColorPicker::_ReflowTiles() {
    if (!fBuilt)
        return;
    const int available = ScrollBox->width() - 2 * cPadding - 4;
    // At least one column, also in a very narrow frame, because the column count is a divisor
    // below.
    const int columns = std::max(available / cTileStep, 1);
    const int count = static_cast<int>(fTiles.size());
    for (int i = 0; i < count; ++i) {
        TColorSelectorTile* tile = fTiles[static_cast<size_t>(i)];
        tile->move((i % columns) * cTileStep, (i / columns) * cTileStep);
        tile->DeleteCircle()->move(tile->width() - tile->DeleteCircle()->width() - 4, 4);
    }
    const int rows = (count + columns - 1) / columns;
    const int height = std::max(rows * cTileStep, 10);
    // The grid takes the scroll box's width less its padding; its own resize is not heard here.
    const QSize gridSize(std::max(ScrollBox->width() - 2 * cPadding, 1), height);
    if (layoutGrid->size() != gridSize) {
        layoutGrid->removeEventFilter(this);
        layoutGrid->resize(gridSize);
        layoutGrid->installEventFilter(this);
    }
    ScrollBox->widget()->resize(ScrollBox->width(), height + 2 * cPadding);
}

void TFrameColorPicker::_UpdateSelectionVisuals() {
    for (TColorSelectorTile* tile : fTiles)
        tile->SelectionRect()->setVisible(tile == fSelectedTile);
}

// The kind has to be tested too: the plus tile holds colour value 0, the same as the Transparent
// tile.
TColorSelectorTile* TFrameColorPicker::_FindColorTile(TAlphaColor aColor) const {
    for (TColorSelectorTile* tile : fTiles)
        if (tile->Kind() == TColorSelectorTileKind::ctkColor && tile->ColorValue() == aColor)
            return tile;
    return nullptr;
}

// A colour without a tile is still accepted: it becomes the selected colour with no tile marked,
// and it is not added to the own colours. On that path the event is raised even when the colour
// was selected already; the path through a tile raises it only on a change.
void TFrameColorPicker::SelectColor(TAlphaColor AColor, bool ARaiseEvent) {
    if (TColorSelectorTile* tile = _FindColorTile(AColor)) {
        _SelectTile(tile, ARaiseEvent);
        return;
    }
    fSelectedTile = nullptr;
    fSelectedColor = AColor;
    _UpdateSelectionVisuals();
    if (ARaiseEvent && OnColorSelected)
        OnColorSelected(this, AColor);
}

void TFrameColorPicker::SetAllowCustomColor(bool aValue) {
    if (fAllowCustomColor == aValue)
        return;
    fAllowCustomColor = aValue;
    Rebuild();
}

// A selected own colour remains the selected colour after this, but no tile is marked for it, and
// no event is raised.
void TFrameColorPicker::ClearCustomColors() {
    fCustomColors.clear();
    Rebuild();
}

void TFrameColorPicker::_TileClick(TShape* aSender) {
    // The cast holds because this handler is attached to TColorSelectorTile objects only.
    _SelectTile(static_cast<TColorSelectorTile*>(aSender), true);
}

// Stores the new state and updates the marks before calling the owner, so a handler that reads the
// frame sees the new selection. Clicking the tile that is already selected raises nothing.
void TFrameColorPicker::_SetSelection(TColorSelectorTile* aTile, TAlphaColor aColor, bool ARaiseEvent) {
    const bool changed = !(fSelectedTile == aTile && fSelectedColor == aColor);
    fSelectedTile = aTile;
    fSelectedColor = aColor;
    _UpdateSelectionVisuals();
    if (ARaiseEvent && changed && OnColorSelected)
        OnColorSelected(this, aColor);
}

// A colour tile is selected at once. The plus tile never becomes the selection itself: it only
// starts a request, and the old selection stands until a colour is accepted.
void TFrameColorPicker::_SelectTile(TColorSelectorTile* aTile, bool ARaiseEvent) {
    if (!aTile)
        return;
    if (aTile->Kind() == TColorSelectorTileKind::ctkColor) {
        _SetSelection(aTile, aTile->ColorValue(), ARaiseEvent);
        return;
    }
    if (!OnRequestColor)
        return;
    // The owner may answer long after this click, or never; a frame gone by then hears nothing.
    QPointer<TFrameColorPicker> self(this);
    OnRequestColor(aTile, _GetInitialColorForCustomPicker(), [self, ARaiseEvent](TAlphaColor aColor) {
        if (self)
            self->_SelectColorFromCustomPicker(aColor, ARaiseEvent);
    });
}

// With the transparent colour selected, the request starts from opaque blue instead of an
// invisible colour.
TAlphaColor TFrameColorPicker::_GetInitialColorForCustomPicker() const {
    return fSelectedColor == 0 ? cBlue : fSelectedColor;
}

// An accepted colour that already has a tile reuses it: choosing 0xFFFF0000 selects the Red tile
// and adds nothing. A new colour gets a tile behind the plus tile, which is then moved back to the
// end before the reflow.
void TFrameColorPicker::_SelectColorFromCustomPicker(TAlphaColor aColor, bool ARaiseEvent) {
    _RememberCustomColor(aColor);
    TColorSelectorTile* tile = _FindColorTile(aColor);
    if (!tile) {
        tile = _CreateColorTile(aColor, InlineText(QStringLiteral("Eigen kleur")),
                                TColorSelectorTileSource::ctsUser);
        _MoveCustomSelectorTileToEnd();
        _ReflowTiles();
    }
    _SetSelection(tile, aColor, ARaiseEvent);
}

// Keeps fCustomColors free of palette colours and duplicates, so that each colour has at most one
// tile.
void TFrameColorPicker::_RememberCustomColor(TAlphaColor aColor) {
    if (_IsDefaultColor(aColor) ||
        std::find(fCustomColors.begin(), fCustomColors.end(), aColor) != fCustomColors.end())
        return;
    fCustomColors.push_back(aColor);
}

void TFrameColorPicker::_MoveCustomSelectorTileToEnd() {
    const auto plus = std::find_if(fTiles.begin(), fTiles.end(), [](TColorSelectorTile* aTile) {
        return aTile->Kind() == TColorSelectorTileKind::ctkCustom;
    });
    if (plus == fTiles.end())
        return;
    TColorSelectorTile* tile = *plus;
    fTiles.erase(plus);
    fTiles.push_back(tile);
}

void TFrameColorPicker::_DeleteClick(TShape* aSender) {
    const TAlphaColor color = aSender->Tag.value<TAlphaColor>();
    // Without a handler the deletion goes ahead; an owner prevents it by setting the flag to
    // false.
    bool allow = true;
    if (OnColorDeleteRequest)
        OnColorDeleteRequest(this, color, allow);
    if (allow)
        _DeleteColor(color);
}

// Removes an own colour; palette colours are not in fCustomColors and fall out at the first test.
// Deleting the selected colour moves the selection to yellow and raises the event. Deleting
// another one keeps the selection, and since Rebuild has already restored it, the last call finds
// no change and stays silent.
void TFrameColorPicker::_DeleteColor(TAlphaColor aColor) {
    const auto own = std::find(fCustomColors.begin(), fCustomColors.end(), aColor);
    if (own == fCustomColors.end())
        return;
    const bool deletingSelected = fSelectedTile &&
                                  fSelectedTile->Kind() == TColorSelectorTileKind::ctkColor &&
                                  fSelectedTile->ColorValue() == aColor;
    const TAlphaColor fallback = deletingSelected ? cYellow : fSelectedColor;
    fCustomColors.erase(own);
    Rebuild();
    // A selected colour that has no tile, set through SelectColor, also gives way to yellow here.
    const bool known = _IsDefaultColor(fallback) ||
                       std::find(fCustomColors.begin(), fCustomColors.end(), fallback) != fCustomColors.end();
    SelectColor(known ? fallback : cYellow, true);
}
