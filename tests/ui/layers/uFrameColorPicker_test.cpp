// The colour tiles as a user meets them: tiles laid out by the frame's width, clicks that
// select and report, the plus tile's request and its answer, and deleting own colours.

#include "LayersTestSupport.h"
#include "TestSupport.h"
#include "uFrameColorPicker.h"

#include <QScrollArea>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Drives a real, shown colour picker with mouse clicks and checks what it lays out, selects and
// reports. SetUp hangs recording callbacks on the frame: chosen colours pile up in Selected, and a
// press on the plus tile leaves its sender, start colour and answer callback in the fixture. The
// request is not answered on the spot, so a test decides whether and when a colour is accepted;
// AcceptCustom does both steps. Tests address tiles by index, so the order of the default colours
// is part of what they check, and they empty Selected when only later reports count.
class ColorPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Frame.resize(320, 240);
        Frame.show();
        Settle();
        Frame.OnColorSelected = [this](QObject*, TAlphaColor aColor) { Selected.push_back(aColor); };
        Frame.OnRequestColor = [this](QWidget* aSender, TAlphaColor aInitial, TColorAcceptedProc aAccept) {
            RequestSender = aSender;
            Initial = aInitial;
            Accept = std::move(aAccept);
        };
    }
    // Clicks the plus tile and answers the request with aColor.
    void AcceptCustom(TAlphaColor aColor) {
        // The plus tile is found as the last one, whatever number of own colours stands before it.
        // A failed ASSERT_TRUE leaves only this helper, not the test that called it.
        Click(Frame.Tiles().back());
        ASSERT_TRUE(Accept);
        Accept(aColor);
        Settle();
    }
    // Only colour tiles are compared, so the plus tile can never match by its colour value. A
    // colour without a tile gives -1, which no expected index equals.
    int IndexOfColor(TAlphaColor aColor) const {
        for (size_t i = 0; i < Frame.Tiles().size(); ++i)
            if (Frame.Tiles()[i]->Kind() == TColorSelectorTileKind::ctkColor &&
                Frame.Tiles()[i]->ColorValue() == aColor)
                return static_cast<int>(i);
        return -1;
    }

    TFrameColorPicker Frame{nullptr};
    std::vector<TAlphaColor> Selected;
    QWidget* RequestSender = nullptr;
    // Empty until a request comes in. An empty optional equals no colour, so comparing it with a
    // colour also proves that the request was made.
    std::optional<TAlphaColor> Initial;
    TColorAcceptedProc Accept;
};

TEST_F(ColorPickerTest, FifteenTilesInRowsOfSixFillThreeRows) {
    ASSERT_EQ(Frame.Tiles().size(), 15u); // fourteen defaults and the plus tile
    // Tiles stand 50 pixels apart, so 320 holds six (300) and not seven (350). Fifteen tiles need
    // three rows, 3 × 50 = 150. Tile 14 is 2 × 6 + 2, hence column 2 of row 2 at (100, 100).
    EXPECT_EQ(Frame.layoutGrid->height(), 150);
    EXPECT_EQ(Frame.Tiles()[5]->pos(), QPoint(250, 0));
    EXPECT_EQ(Frame.Tiles()[6]->pos(), QPoint(0, 50));
    EXPECT_EQ(Frame.Tiles()[14]->pos(), QPoint(100, 100));
    EXPECT_EQ(Frame.Tiles()[14]->Kind(), TColorSelectorTileKind::ctkCustom);
    EXPECT_EQ(Frame.Tiles()[0]->size(), QSize(42, 42));
}

TEST_F(ColorPickerTest, ClickedTileIsFramedAndReportedOnce) {
    TColorSelectorTile* red = Frame.Tiles()[3];
    Click(red);
    Click(red); // the selected tile again reports nothing
    // Two clicks, one entry: the list holds every report, so a repeated one would show here as a
    // second element.
    EXPECT_EQ(Selected, std::vector<TAlphaColor>{0xFFFF0000});
    EXPECT_EQ(Frame.SelectedColor(), 0xFFFF0000u);
    // The frame shows on the tile's edge in the selection blue; another tile has none.
    const QPoint edge = red->mapTo(&Frame, QPoint(1, 21));
    EXPECT_EQ(ShownColor(&Frame, edge), QColor(0x1E, 0x90, 0xFF));
    const QPoint otherEdge = Frame.Tiles()[4]->mapTo(&Frame, QPoint(1, 21));
    EXPECT_NE(ShownColor(&Frame, otherEdge), QColor(0x1E, 0x90, 0xFF));
    // Inside, the tile shows its colour.
    EXPECT_EQ(ShownColor(&Frame, red->mapTo(&Frame, QPoint(21, 30))), QColor(0xFF, 0, 0));
}

TEST_F(ColorPickerTest, UnknownColourHasNoTileButIsKeptAndReported) {
    // No tile has this colour, so the selection exists as a colour value alone and SelectedTile
    // has to be null.
    Frame.SelectColor(0xFF123456, true);
    EXPECT_EQ(Frame.SelectedTile(), nullptr);
    EXPECT_EQ(Frame.SelectedColor(), 0xFF123456u);
    EXPECT_EQ(Selected, std::vector<TAlphaColor>{0xFF123456});
}

TEST_F(ColorPickerTest, PlusTileOffersBlueWhileNothingIsChosen) {
    Click(Frame.Tiles().back());
    EXPECT_EQ(RequestSender, Frame.Tiles().back());
    EXPECT_EQ(Initial, 0xFF0000FFu);
    Click(Frame.Tiles()[3]);
    Click(Frame.Tiles().back());
    // With a colour chosen the request starts from that colour, here the red of tile 3, instead of
    // the blue.
    EXPECT_EQ(Initial, 0xFFFF0000u);
    EXPECT_EQ(Frame.SelectedColor(), 0xFFFF0000u); // the plus tile is never selected
}

TEST_F(ColorPickerTest, AcceptedDefaultColourSelectsItsTile) {
    AcceptCustom(0xFFFFA500);
    // A default colour accepted through the plus tile is matched to the tile it already has, so
    // the list of own colours stays empty.
    EXPECT_TRUE(Frame.CustomColors().empty());
    EXPECT_EQ(Frame.SelectedTile(), Frame.Tiles()[4]);
    EXPECT_EQ(Selected, std::vector<TAlphaColor>{0xFFFFA500});
}

TEST_F(ColorPickerTest, NewColourLandsBeforeThePlusTileAndIsKeptOnce) {
    AcceptCustom(0xFF123456);
    ASSERT_EQ(Frame.Tiles().size(), 16u);
    // The fourteen defaults take indexes 0 to 13, so the first own colour gets 14 and the plus
    // tile moves on to 15, which is 2 × 6 + 3: column 3 of row 2.
    EXPECT_EQ(IndexOfColor(0xFF123456), 14);
    EXPECT_EQ(Frame.Tiles()[14]->Source(), TColorSelectorTileSource::ctsUser);
    EXPECT_TRUE(Frame.Tiles()[14]->DeleteCircle()->isVisible());
    EXPECT_EQ(Frame.Tiles()[15]->Kind(), TColorSelectorTileKind::ctkCustom);
    EXPECT_EQ(Frame.Tiles()[15]->pos(), QPoint(150, 100));
    EXPECT_EQ(Frame.SelectedTile(), Frame.Tiles()[14]);
    AcceptCustom(0xFF654321);
    AcceptCustom(0xFF123456); // again: its tile is selected, no second one
    // Own colours keep the order in which they were first accepted; accepting one again does not
    // move it. That makes 14 + 2 + 1 = 17 tiles, with 0xFF123456 still at index 14.
    EXPECT_EQ(Frame.CustomColors(), (std::vector<TAlphaColor>{0xFF123456, 0xFF654321}));
    EXPECT_EQ(Frame.Tiles().size(), 17u);
    EXPECT_EQ(Frame.SelectedTile(), Frame.Tiles()[14]);
}

TEST_F(ColorPickerTest, DeletingTheSelectedOwnColourSelectsYellow) {
    AcceptCustom(0xFF123456);
    // Accepting the colour has already reported it; without this the list would hold two colours
    // at the check below.
    Selected.clear();
    Click(Frame.Tiles()[14]->DeleteCircle());
    Settle();
    EXPECT_TRUE(Frame.CustomColors().empty());
    EXPECT_EQ(Frame.Tiles().size(), 15u);
    EXPECT_EQ(Selected, std::vector<TAlphaColor>{TFrameColorPicker::cYellow});
    EXPECT_EQ(Frame.SelectedTile(), Frame.Tiles()[5]);
}

TEST_F(ColorPickerTest, DeletingAnotherOwnColourKeepsTheSelection) {
    AcceptCustom(0xFF123456);
    // Moves the selection away from the own colour, so the delete below hits a tile that is not
    // selected and must not cause a report.
    Click(Frame.Tiles()[3]);
    Selected.clear();
    Click(Frame.Tiles()[14]->DeleteCircle());
    Settle();
    EXPECT_TRUE(Selected.empty());
    EXPECT_EQ(Frame.SelectedColor(), 0xFFFF0000u);
    EXPECT_EQ(Frame.SelectedTile(), Frame.Tiles()[3]);
}

TEST_F(ColorPickerTest, ARefusedDeleteKeepsTheColour) {
    AcceptCustom(0xFF123456);
    // The answer goes back through the reference parameter. The deletion tests above set no
    // handler and the colour goes, so a refusal has to be given explicitly.
    Frame.OnColorDeleteRequest = [](QObject*, TAlphaColor, bool& aAllow) { aAllow = false; };
    Click(Frame.Tiles()[14]->DeleteCircle());
    Settle();
    EXPECT_EQ(Frame.CustomColors(), std::vector<TAlphaColor>{0xFF123456});
}

TEST_F(ColorPickerTest, WithoutCustomColoursThereIsNoPlusTileButOwnColoursStay) {
    AcceptCustom(0xFF123456);
    Frame.SetAllowCustomColor(false);
    Settle();
    // Fourteen defaults and the own colour; with the plus tile gone, the own colour is the last
    // tile.
    ASSERT_EQ(Frame.Tiles().size(), 15u);
    EXPECT_EQ(Frame.Tiles().back()->ColorValue(), 0xFF123456u);
    EXPECT_EQ(Frame.SelectedTile(), Frame.Tiles().back()); // found again by colour
}

TEST_F(ColorPickerTest, TransparentTileShowsARedCrossOnWhite) {
    TColorSelectorTile* transparent = Frame.Tiles()[0];
    EXPECT_TRUE(transparent->TransparentLine1()->isVisible());
    const QImage image = transparent->grab().toImage();
    // Only the red channel is compared. White would give 0xFF there, so 0xD0 is enough to tell the
    // line from the background.
    EXPECT_EQ(image.pixelColor(21, 21).red(), 0xD0); // the middle of the cross
    EXPECT_EQ(image.pixelColor(21, 10), QColor(Qt::white));
}

} // namespace
