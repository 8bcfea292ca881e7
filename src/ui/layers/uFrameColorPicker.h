/*
 * Declares a colour tile and the frame that arranges such tiles in a scrolling grid. The frame
 * holds its selection twice, as a colour and as a tile pointer; the colour outlives a rebuild, the
 * pointer does not. The owner takes part through three function members: one hears of a selection,
 * one supplies a colour for the plus tile, one may refuse a deletion. Each may be left empty.
 */
#pragma once

// The colour tiles: fourteen fixed colours, the colours the user chose before in this frame
// (each with a delete mark) and a plus tile that asks the owner for a freely chosen colour.
// The own colours live as long as the frame; nothing stores them.

#include "uPickerShapes.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QScrollArea;

using TAlphaColor = std::uint32_t; // 0xAARRGGBB

// A tile of kind ctkCustom has no colour of its own and carries 0, so test the kind before using
// ColorValue.
enum class TColorSelectorTileKind { ctkColor, ctkCustom };
// Tiles of source ctsUser are the ones that show a delete mark.
enum class TColorSelectorTileSource { ctsDefault, ctsUser, ctsCustomSelector };

using TColorAcceptedProc = std::function<void(TAlphaColor)>;
using TRequestColorEvent =
    std::function<void(QWidget* Sender, TAlphaColor AInitialColor, TColorAcceptedProc AOnColorAccepted)>;
using TOnColorSelected = std::function<void(QObject* Sender, TAlphaColor AColor)>;
using TOnColorDeleteRequest = std::function<void(QObject* Sender, TAlphaColor AColor, bool& AAllow)>;

class TColorSelectorTile : public TShape {
public:
    TColorSelectorTile(QWidget* aParent, TColorSelectorTileKind aKind, TColorSelectorTileSource aSource,
                       TAlphaColor aColor);

    TAlphaColor ColorValue() const { return fColorValue; }
    TColorSelectorTileKind Kind() const { return fKind; }
    TColorSelectorTileSource Source() const { return fSource; }
    TShape* SelectionRect() const { return fSelectionRect; }
    TShape* TransparentLine1() const { return fTransparentLine1; }
    TShape* TransparentLine2() const { return fTransparentLine2; }
    TShape* CustomLineH() const { return fCustomLineH; }
    TShape* CustomLineV() const { return fCustomLineV; }
    TShape* DeleteCircle() const { return fDeleteCircle; }

private:
    TAlphaColor fColorValue;
    TColorSelectorTileKind fKind;
    TColorSelectorTileSource fSource;
    // The shapes below are child widgets made in the constructor, so Qt deletes them with the
    // tile.
    TShape* fSelectionRect;
    TShape* fTransparentLine1;
    TShape* fTransparentLine2;
    TShape* fCustomLineH;
    TShape* fCustomLineV;
    TShape* fDeleteCircle;
    TShape* fDeleteLine1;
    TShape* fDeleteLine2;
};

class TFrameColorPicker : public QWidget {
public:
    explicit TFrameColorPicker(QWidget* AOwner);
    ~TFrameColorPicker() override;

    // Selected when the current colour is deleted. It has to remain in the fixed palette, so that
    // a tile for it always exists.
    static constexpr TAlphaColor cYellow = 0xFFFFFF00;
    static constexpr TAlphaColor cBlue = 0xFF0000FF;

    void Rebuild();
    void SelectColor(TAlphaColor AColor, bool ARaiseEvent);
    TAlphaColor SelectedColor() const { return fSelectedColor; }
    // Sets the colour silently; use SelectColor with true when the owner should hear of it.
    void SetSelectedColor(TAlphaColor aValue) { SelectColor(aValue, false); }
    bool AllowCustomColor() const { return fAllowCustomColor; }
    void SetAllowCustomColor(bool aValue);
    void ClearCustomColors();
    const std::vector<TAlphaColor>& CustomColors() const { return fCustomColors; }

    // The tiles in display order, the selected one (or null), and the parts of the frame.
    const std::vector<TColorSelectorTile*>& Tiles() const { return fTiles; }
    TColorSelectorTile* SelectedTile() const { return fSelectedTile; }
    QScrollArea* ScrollBox = nullptr;
    QWidget* layoutGrid = nullptr;

    void LayoutGridResize();

    // Runs after the frame has stored the new selection.
    TOnColorSelected OnColorSelected;
    // The receiver may keep the callback and call it later; it does nothing once the frame is
    // gone.
    TRequestColorEvent OnRequestColor;
    // AAllow arrives as true, so a handler that leaves it alone permits the deletion.
    TOnColorDeleteRequest OnColorDeleteRequest;

    static bool _IsDefaultColor(TAlphaColor aColor);

protected:
    void resizeEvent(QResizeEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void _ClearTiles();
    void _BuildDefaultTiles();
    void _BuildCustomColorTiles();
    TColorSelectorTile* _CreateColorTile(TAlphaColor aColor, const QString& aHint,
                                         TColorSelectorTileSource aSource);
    TColorSelectorTile* _CreateCustomColorTile();
    void _ReflowTiles();
    void _UpdateSelectionVisuals();
    void _TileClick(TShape* aSender);
    void _SelectTile(TColorSelectorTile* aTile, bool ARaiseEvent);
    TAlphaColor _GetInitialColorForCustomPicker() const;
    void _SelectColorFromCustomPicker(TAlphaColor aColor, bool ARaiseEvent);
    void _RememberCustomColor(TAlphaColor aColor);
    void _MoveCustomSelectorTileToEnd();
    TColorSelectorTile* _FindColorTile(TAlphaColor aColor) const;
    void _DeleteClick(TShape* aSender);
    void _DeleteColor(TAlphaColor aColor);
    void _SetSelection(TColorSelectorTile* aTile, TAlphaColor aColor, bool ARaiseEvent);

    // Display order, with the plus tile last when it is present. The widgets belong to layoutGrid;
    // Rebuild replaces them all, so do not hold on to these pointers.
    std::vector<TColorSelectorTile*> fTiles;
    std::vector<TAlphaColor> fCustomColors;
    // Null when the selected colour has no tile; otherwise an element of fTiles of kind ctkColor.
    TColorSelectorTile* fSelectedTile = nullptr;
    TAlphaColor fSelectedColor = 0;
    bool fAllowCustomColor = true;
    // True from just before the first Rebuild until destruction begins; the reflow does nothing
    // outside that span.
    bool fBuilt = false;
};
