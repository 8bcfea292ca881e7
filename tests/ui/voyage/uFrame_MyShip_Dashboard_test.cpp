// The own-ship card on real ship settings: metres with two decimals in the user's separator,
// every keystroke stored in centimetres, letters dropped, an emptied editor changing nothing.
#include "uFrame_MyShip_Dashboard.h"

#include "TestSupport.h"
#include "uFMXMaritimeEdit.h"
#include "uFormatSettings.h"
#include "uMyShip.h"
#include "uSettingsObject.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

struct TCardFixture {
    explicit TCardFixture(QChar aSeparator = u'.') : fOldSettings(DefaultFormatSettings()) {
        DefaultFormatSettings().DecimalSeparator = aSeparator;
        WriteFile(Dir.File("Quillmere.ini"),
                  "[ship]\nShipname=Zeezwaluw\nWidth=425\nLength=1150\nHeight=310\n");
        Root = std::make_unique<TSettings>(Dir.File("Quillmere.ini"), [](TObject*, TPropID) {});
        Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgMyShip});
        Card.SetMyShip(Root->MyShip());
        Card.resize(320, 240);
        Card.Refresh();
        Card.show();
    }
    ~TCardFixture() { DefaultFormatSettings() = fOldSettings; }
    void Click(QLabel* aLabel) { QTest::mouseClick(aLabel, Qt::LeftButton); }
    void Type(const QString& aKeys) { QTest::keyClicks(Card.EditorLine(), aKeys); }

    TFormatSettings fOldSettings;
    TTempDir Dir;
    std::unique_ptr<TSettings> Root;
    TFrameMyShipDashboard Card;
};

} // namespace

TEST(FrameMyShipDashboard, ShowsMetresWithTheUsersSeparator) {
    for (const QChar sep : {QChar(u'.'), QChar(u',')}) {
        TCardFixture fx(sep);
        EXPECT_EQ(fx.Card.lblShipName->text(), QStringLiteral("Zeezwaluw"));
        EXPECT_EQ(fx.Card.lblWidthValue->text(), QStringLiteral("4") + sep + QStringLiteral("25 m"));
        EXPECT_EQ(fx.Card.lblLengthValue->text(), QStringLiteral("11") + sep + QStringLiteral("50 m"));
        EXPECT_EQ(fx.Card.lblHeightValue->text(), QStringLiteral("3") + sep + QStringLiteral("10 m"));
    }
}

TEST(FrameMyShipDashboard, TypingStoresEveryKeystrokeInCentimetres) {
    TCardFixture fx;
    fx.Click(fx.Card.lblWidthValue);
    ASSERT_TRUE(fx.Card.Editor->isVisible());
    EXPECT_EQ(fx.Card.Editor->parentWidget(), fx.Card.lblWidthValue);
    EXPECT_DOUBLE_EQ(fx.Card.Editor->value(), 4.25);
    fx.Type(QStringLiteral("4"));
    EXPECT_FLOAT_EQ(fx.Root->MyShip()->Width(), 400);
    fx.Type(QStringLiteral(",5"));
    EXPECT_FLOAT_EQ(fx.Root->MyShip()->Width(), 450) << "a comma becomes the user's point";
    EXPECT_EQ(fx.Card.EditorLine()->text(), QStringLiteral("4.5"));
    fx.Type(QStringLiteral("ab"));
    EXPECT_EQ(fx.Card.EditorLine()->text(), QStringLiteral("4.5")) << "letters are dropped";
    QTest::keyClick(fx.Card.EditorLine(), Qt::Key_Return);
    EXPECT_TRUE(fx.Card.Editor->isHidden());
    EXPECT_FLOAT_EQ(fx.Root->MyShip()->Width(), 450);
    EXPECT_EQ(fx.Card.lblWidthValue->text(), QStringLiteral("4.50 m"));
    EXPECT_TRUE(fx.Root->MyShip()->GetHasChanged());
}

TEST(FrameMyShipDashboard, AnEmptiedEditorChangesNothing) {
    TCardFixture fx;
    fx.Click(fx.Card.lblHeightValue);
    fx.Card.EditorLine()->selectAll();
    QTest::keyClick(fx.Card.EditorLine(), Qt::Key_Backspace);
    EXPECT_TRUE(fx.Card.EditorLine()->text().isEmpty());
    EXPECT_FLOAT_EQ(fx.Root->MyShip()->Height(), 310);
    QTest::keyClick(fx.Card.EditorLine(), Qt::Key_Return);
    EXPECT_TRUE(fx.Card.Editor->isHidden());
    EXPECT_FLOAT_EQ(fx.Root->MyShip()->Height(), 310);
    EXPECT_EQ(fx.Card.lblHeightValue->text(), QStringLiteral("3.10 m"));
}

TEST(FrameMyShipDashboard, ClickOnAnotherDimensionMovesTheEditor) {
    TCardFixture fx;
    fx.Click(fx.Card.lblWidthValue);
    fx.Click(fx.Card.lblLengthValue);
    EXPECT_TRUE(fx.Card.Editor->isVisible());
    EXPECT_EQ(fx.Card.Editor->parentWidget(), fx.Card.lblLengthValue);
    EXPECT_DOUBLE_EQ(fx.Card.Editor->value(), 11.5);
    fx.Type(QStringLiteral("12"));
    EXPECT_FLOAT_EQ(fx.Root->MyShip()->Length(), 1200);
    EXPECT_FLOAT_EQ(fx.Root->MyShip()->Width(), 425) << "the width kept its value";
    // A click on the card closes the editor; what was typed is already stored.
    QTest::mouseClick(&fx.Card, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(fx.Card.Editor->isHidden());
    EXPECT_FLOAT_EQ(fx.Root->MyShip()->Length(), 1200);
}

TEST(FrameMyShipDashboard, AnUnexpectedLabelTextKeepsTheEditorHidden) {
    TCardFixture fx;
    fx.Card.lblWidthValue->setText(QStringLiteral("breed"));
    fx.Click(fx.Card.lblWidthValue);
    EXPECT_TRUE(fx.Card.Editor->isHidden());
}

TEST(FrameMyShipDashboard, DimensionBlocksAreCentredOnTheLength) {
    TCardFixture fx;
    QApplication::processEvents();
    const int mid = fx.Card.layoutDimensions->width() / 2;
    const QRect length = fx.Card.layoutLength->geometry();
    EXPECT_NEAR(length.center().x(), mid, 1);
    EXPECT_EQ(fx.Card.layoutWidth->geometry().right() + 1 + TFrameMyShipDashboard::cBlockGap, length.left());
    EXPECT_EQ(fx.Card.layoutHeight->x(), mid + length.width() / 2 + TFrameMyShipDashboard::cBlockGap);
}
