// The colour popup as a user meets it: opened at a control, edited through the hex, RGB,
// palette and opacity controls, its custom colours added, moved and dragged away, and closed
// with OK or by a click outside.

#include "FMX.ColorSelection.h"
#include "LayersTestSupport.h"
#include "TestSupport.h"
#include "uColorSelectionControls.h"
#include "uObject.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives one real popup through its own controls and checks the colours it hands back. SetUp
// builds a shown owner window with an anchor in it; Open then registers three callbacks that
// append to Changes, Accepted and Cancelled, so a test can check the order and number of reports
// as well as their values. Tests of the custom colours mostly work on the popup without opening
// it, since that list exists from construction. Colours are written 0xAARRGGBB, while the hex box
// puts the opacity last, so 0x80FF0000 reads #FF000080.
class ColorSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Owner.resize(400, 300);
        Anchor = new QWidget(&Owner);
        Anchor->setGeometry(10, 10, 40, 40);
        Owner.show();
        Popup = new TFMXColorSelection(&Owner);
    }
    // The callbacks capture the fixture and belong to this one opening. Opening reports the start
    // colour through the first of them, so Changes already holds one entry when Open returns.
    void Open(TAlphaColor aColor, bool aAlpha, const QString& aHeader = QString()) {
        Popup->ColorDropdown(
            Anchor, aColor, aAlpha, [this](TAlphaColor aC) { Changes.push_back(aC); },
            [this](TAlphaColor aC) { Accepted.push_back(aC); },
            [this](TAlphaColor aC) { Cancelled.push_back(aC); }, aHeader);
        Settle();
    }
    // The box is cleared first because key presses would otherwise be added to the text already
    // there. The popup sees each character arrive, so it also has to cope with every half-typed
    // form on the way.
    void TypeHex(const QString& aText) {
        Popup->edColorGridHex->clear();
        QTest::keyClicks(Popup->edColorGridHex, aText);
    }

    QWidget Owner;
    QWidget* Anchor = nullptr;
    TFMXColorSelection* Popup = nullptr;
    std::vector<TAlphaColor> Changes, Accepted, Cancelled;
};

TEST_F(ColorSelectionTest, HeightFollowsTheHeaderText) {
    Open(0xFF0000FF, true);
    // The header accounts for 23 pixels: 311 without it, 334 with it. The second opening reuses
    // the same popup, so the height must be worked out at each opening.
    EXPECT_EQ(Popup->height(), 311);
    EXPECT_TRUE(Popup->rectColorPopupHeader->isHidden());
    Popup->close();
    Open(0xFF0000FF, true, QStringLiteral("Kies je kleur"));
    EXPECT_EQ(Popup->height(), 334);
    EXPECT_FALSE(Popup->rectColorPopupHeader->isHidden());
    EXPECT_EQ(Popup->width(), 315);
}

TEST_F(ColorSelectionTest, OpeningShowsTheColourAndReportsIt) {
    Open(0x80FF0000, true);
    // Exactly one report comes from opening. The opacity 0x80 is 128 of 255, about 50.2 percent,
    // which the label shows as 50%.
    EXPECT_EQ(Changes, std::vector<TAlphaColor>{0x80FF0000});
    EXPECT_EQ(Popup->edColorGridR->value(), 255);
    EXPECT_EQ(Popup->tbColorGridAlpha->value(), 0x80);
    EXPECT_EQ(Popup->edColorGridHex->text(), QStringLiteral("#FF000080"));
    EXPECT_EQ(Popup->edColorGridAlpha->text(), QStringLiteral("50%"));
    // Pure red is palette row 5, column 5.
    EXPECT_EQ(Popup->gridPaletteColors->Selected_Col(), 5);
    EXPECT_EQ(Popup->gridPaletteColors->Selected_Row(), 5);
}

TEST_F(ColorSelectionTest, HexTextIsReadPairByPairAndKeptAsTyped) {
    Open(0xFF00FF00, true);
    struct TCase {
        const char* Typed;
        TAlphaColor Expected;
    };
    const TCase cases[] = {
        {"#12", 0xFF120000},      // missing pairs: 0 for colours, 255 for alpha
        {"11223380", 0x80112233}, // eight digits without "#": alpha last
        {"#ABCDEF", 0xFFABCDEF},
        {"#a1b2c3", 0xFFA1B2C3}, // shown in upper case
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        TypeHex(QString::fromLatin1(c.Typed));
        EXPECT_EQ(Popup->CurrentColor(), c.Expected);
        // The box keeps the typed form apart from its case: 11223380 gains no "#" and #12 is not
        // filled up to eight digits. An edit made in the box must therefore not write the
        // normalised colour back into it.
        EXPECT_EQ(Popup->edColorGridHex->text(), QString::fromLatin1(c.Typed).toUpper());
    }
}

TEST_F(ColorSelectionTest, WithoutOpacityEveryEditIsOpaqueAndHasSixDigits) {
    Open(0xFF102030, false);
    // Only the red byte is replaced, so 0xFF102030 becomes 0xFF402030.
    Popup->edColorGridR->setValue(0x40);
    EXPECT_EQ(Popup->CurrentColor(), 0xFF402030u);
    EXPECT_EQ(Popup->edColorGridHex->text(), QStringLiteral("#402030"));
    // With opacity off the fourth pair is ignored: 80 is dropped and the alpha stays FF.
    TypeHex(QStringLiteral("11223380"));
    EXPECT_EQ(Popup->CurrentColor(), 0xFF112233u);
    EXPECT_TRUE(Popup->LayoutAlpha->isHidden());
}

TEST_F(ColorSelectionTest, PaletteChoiceKeepsTheOpacityAndUnknownColoursSelectNoCell) {
    Open(0x40123456, true);
    // 0x123456 is not a palette colour, and -1 stands for no selection.
    EXPECT_EQ(Popup->gridPaletteColors->Selected_Col(), -1);
    // Column 0, row 9 of the palette.
    Click(Popup->gridPaletteColors, Popup->gridPaletteColors->CellRect(0, 9).center());
    // The cell supplies 98F2FB and the alpha 0x40 stays from the opening colour.
    EXPECT_EQ(Popup->CurrentColor(), 0x4098F2FBu);
    EXPECT_EQ(Popup->edColorGridHex->text(), QStringLiteral("#98F2FB40"));
}

TEST_F(ColorSelectionTest, PaletteIsGivenRowByRow) {
    const std::vector<TAlphaColor> palette = Popup->GetPaletteColors();
    // Ten rows of twelve, so a cell sits at row * 12 + column: index 11 ends the first row, 12
    // starts the second and 119 is row 9, column 11.
    ASSERT_EQ(palette.size(), 120u);
    EXPECT_EQ(palette[0], 0xFFFFFFFFu);
    EXPECT_EQ(palette[11], 0xFF000000u);
    EXPECT_EQ(palette[12], 0xFF00293Bu);
    EXPECT_EQ(palette[119], 0xFFCAEDC5u);
}

TEST_F(ColorSelectionTest, CustomColoursStartWithSevenAndHoldFifteen) {
    EXPECT_EQ(Popup->GetCustomColors(),
              (std::vector<TAlphaColor>{0xFF940000, 0xFFFF0000, 0xFFFDBC00, 0xFFF5EE00, 0xFF01BB00,
                                        0xFF0070C0, 0xFF002060}));
    EXPECT_EQ(Popup->MaxCustomColors(), 15);
    // Passing the current size as the position appends. Seven defaults and eight distinct
    // additions fill the list to 15, with 0xFF000008 at index 14.
    for (TAlphaColor c = 1; c <= 8; ++c)
        Popup->AddCustomColor(0xFF000000 | c, static_cast<int>(Popup->GetCustomColors().size()));
    ASSERT_EQ(Popup->GetCustomColors().size(), 15u);
    EXPECT_EQ(Popup->GetCustomColor(14), 0xFF000008u);
    // The list is full, so position 15 is past the last slot and the new colour takes the place of
    // index 14 alone.
    Popup->AddCustomColor(0xFFABCDEF, 15);
    ASSERT_EQ(Popup->GetCustomColors().size(), 15u);
    EXPECT_EQ(Popup->GetCustomColor(14), 0xFFABCDEFu); // the 15th was replaced
    EXPECT_EQ(Popup->GetCustomColor(13), 0xFF000007u);
    // A position outside the list gives 0 and does not throw.
    EXPECT_EQ(Popup->GetCustomColor(15), 0u);
    EXPECT_EQ(Popup->GetCustomColor(-1), 0u);
}

TEST_F(ColorSelectionTest, AddingAColourAgainMovesItToTheEnd) {
    int changes = 0;
    Popup->OnCustomColorsChanged = [&changes](QObject*) { ++changes; };
    // The position is given for the list before the old entry goes. 0xFF940000 leaves index 0, six
    // colours remain, and it returns at index 6, so the size is still 7.
    Popup->AddCustomColor(0xFF940000, 7);
    EXPECT_EQ(Popup->GetCustomColors().size(), 7u);
    EXPECT_EQ(Popup->GetCustomColor(6), 0xFF940000u);
    EXPECT_EQ(Popup->GetCustomColor(0), 0xFFFF0000u);
    // The number of events for one move is left open; only that there is at least one is fixed.
    EXPECT_GT(changes, 0);
    // Colour 0 is an entry like others and is also kept once. The second call passes 8 because the
    // first one made the list longer.
    Popup->AddCustomColor(0, 7);
    Popup->AddCustomColor(0, 8);
    const std::vector<TAlphaColor> colors = Popup->GetCustomColors();
    EXPECT_EQ(std::count(colors.begin(), colors.end(), 0u), 1);
    EXPECT_EQ(Popup->CustomColorButtons().size(), colors.size());
}

TEST_F(ColorSelectionTest, SetCustomColorsReplacesThemWithoutAnEvent) {
    int changes = 0;
    Popup->OnCustomColorsChanged = [&changes](QObject*) { ++changes; };
    // Of a repeated colour the last occurrence counts, so 0xFF111111 ends up behind 0xFF222222.
    Popup->SetCustomColors({0xFF111111, 0xFF222222, 0xFF111111});
    EXPECT_EQ(Popup->GetCustomColors(), (std::vector<TAlphaColor>{0xFF222222, 0xFF111111}));
    EXPECT_EQ(changes, 0);
    // The handler must still be in place afterwards: silence during the call may not be bought by
    // losing the caller's handler.
    ASSERT_TRUE(Popup->OnCustomColorsChanged);
}

TEST_F(ColorSelectionTest, AddButtonAddsTheShownColourAndACustomColourIsChosenByClick) {
    Open(0xFF336699, true);
    Click(Popup->btnCustomColorAdd);
    EXPECT_EQ(Popup->GetCustomColors().back(), 0xFF336699u);
    Click(Popup->CustomColorButtons().front());
    EXPECT_EQ(Popup->CurrentColor(), 0xFF940000u);
    EXPECT_EQ(Popup->CustomColorButtons().front()->toolTip(), QStringLiteral("#940000"));
}

TEST_F(ColorSelectionTest, DraggedCustomColoursMoveOrGo) {
    // Only the buttons of custom colours count as something to drag; the add and OK buttons are
    // refused.
    EXPECT_FALSE(Popup->btnCustomColorDragOver(Popup->btnCustomColorAdd));
    EXPECT_FALSE(Popup->btnCustomColorDragOver(Popup->btnColorOK));
    QPushButton* third = Popup->CustomColorButtons()[2];
    ASSERT_TRUE(Popup->btnCustomColorDragOver(third));
    // The first argument is the target and the second the dragged button. The third colour goes to
    // index 0 and the two before it shift one place right.
    Popup->btnCustomColorDragDrop(Popup->CustomColorButtons()[0], third);
    EXPECT_EQ(Popup->GetCustomColors(),
              (std::vector<TAlphaColor>{0xFFFDBC00, 0xFF940000, 0xFFFF0000, 0xFFF5EE00, 0xFF01BB00,
                                        0xFF0070C0, 0xFF002060}));
    EXPECT_EQ(Popup->GetCustomColor(0), 0xFFFDBC00u);
    // A drop on a control keeps the colour; on the bare panel it goes.
    Popup->rectColorPopupDragDrop(third, Popup->btnColorOK->mapTo(Popup->rectColorPopup, QPoint(5, 5)));
    EXPECT_EQ(Popup->GetCustomColors().size(), 7u);
    // The pointer taken before the move still stands for 0xFFFDBC00, now at index 0, so dropping
    // it leaves 0xFF940000 in front. A move must therefore keep the button object alive and tied
    // to its colour.
    Popup->rectColorPopupDragDrop(third, QPoint(300, 5));
    EXPECT_EQ(Popup->GetCustomColors().size(), 6u);
    EXPECT_EQ(Popup->GetCustomColor(0), 0xFF940000u);
}

TEST_F(ColorSelectionTest, OKReportsTheShownColourAndNoCancel) {
    Open(0xFF000000, true);
    Popup->edColorGridG->setValue(0x80);
    Click(Popup->btnColorOK);
    Settle();
    EXPECT_EQ(Accepted, std::vector<TAlphaColor>{0xFF008000});
    // The popup also closes after OK, so closing must tell an accepted colour from a cancelled
    // one.
    EXPECT_TRUE(Cancelled.empty());
    EXPECT_FALSE(Popup->isVisible());
}

TEST_F(ColorSelectionTest, AClickOutsideCancelsWithTheOpeningColour) {
    Open(0xFF0000FF, true);
    ASSERT_TRUE(Popup->isVisible());
    Popup->edColorGridR->setValue(0x10);
    Popup->edColorGridG->setValue(0x20);
    // The point is in the popup's own coordinates, left of and above its corner, and the click is
    // delivered to the popup itself.
    QTest::mouseClick(Popup, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
    Settle();
    EXPECT_FALSE(Popup->isVisible());
    // One report for the opening and one for each edit. Cancelling adds none here; the opening
    // colour comes back through Cancelled alone.
    EXPECT_EQ(Changes, (std::vector<TAlphaColor>{0xFF0000FF, 0xFF1000FF, 0xFF1020FF}));
    EXPECT_EQ(Cancelled, std::vector<TAlphaColor>{0xFF0000FF});
    EXPECT_TRUE(Accepted.empty());
    // The callbacks went with the opening.
    Popup->edColorGridB->setValue(0x30);
    EXPECT_EQ(Changes.size(), 3u);
}

TEST_F(ColorSelectionTest, ColorButtonDropdownNeedsAColourButton) {
    QWidget notAButton;
    // The check comes before anything is shown, so a wrong widget leaves the popup closed.
    EXPECT_THROW(Popup->ColorButtonDropdown(&notAButton, false), EQuillError);
    EXPECT_FALSE(Popup->isVisible());
    TColorButton button(&Owner);
    button.SetColor(0xFF112233);
    button.show();
    Popup->ColorButtonDropdown(&button, false);
    Popup->edColorGridB->setValue(0x99);
    // In this form no callbacks are passed: an edit goes straight into the button, here blue 0x33
    // replaced by 0x99.
    EXPECT_EQ(button.Color(), 0xFF112299u);
    // The button is a local and dies before the fixture's popup, so the popup is closed while its
    // button still exists.
    Popup->close();
}

TEST_F(ColorSelectionTest, EyedropperStaysHiddenUnlessEnabled) {
    Open(0xFF000000, true);
    EXPECT_TRUE(Popup->btnDragColorPicker->isHidden());
    Popup->close();
    // The setting is changed between two openings, and the next opening has to show it.
    Popup->SetEnableDragColorPicker(true);
    Open(0xFF000000, true);
    EXPECT_FALSE(Popup->btnDragColorPicker->isHidden());
    Popup->close();
}

} // namespace
