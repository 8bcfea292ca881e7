// The own-ship card on real ship settings: metres with two decimals in the separator of the
// program's language (whatever the system's locale), every keystroke stored in centimetres,
// letters dropped, an emptied editor changing nothing, and the ship's picture as it was after a
// save and a restart.
#include "uFrame_MyShip_Dashboard.h"

#include "ProgramLanguage.h"
#include "TestSupport.h"
#include "uFMXMaritimeEdit.h"
#include "uFormatSettings.h"
#include "uMyShip.h"
#include "uSettingsObject.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QTest>

namespace {

struct TCardFixture {
    // The program runs in a language that writes aSeparator; the system locale is "C" (a point).
    explicit TCardFixture(QChar aSeparator = u'.') : Language(TProgramLanguage::CodeFor(aSeparator)) {
        WriteFile(Dir.File("Quillmere.ini"),
                  "[ship]\nShipname=Zeezwaluw\nWidth=425\nLength=1150\nHeight=310\n");
        Root = std::make_unique<TSettings>(Dir.File("Quillmere.ini"), [](TObject*, TPropID) {});
        Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgMyShip});
        Card.SetMyShip(Root->MyShip());
        Card.resize(320, 240);
        Card.Refresh();
        Card.show();
    }
    void Click(QLabel* aLabel) { QTest::mouseClick(aLabel, Qt::LeftButton); }
    void Type(const QString& aKeys) { QTest::keyClicks(Card.EditorLine(), aKeys); }

    TProgramLanguage Language;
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

// Dutch, the design language, on a system whose locale writes a point: the card writes commas
// as the settings pages do ("3,70 m", not "3.70 m"), and reads them back in its editor.
TEST(FrameMyShipDashboard, TheDutchProgramWritesCommasWhateverTheSystemLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    {
        TCardFixture fx(u',');
        EXPECT_EQ(fx.Card.lblWidthValue->text(), QStringLiteral("4,25 m"));
        fx.Click(fx.Card.lblHeightValue);
        ASSERT_TRUE(fx.Card.Editor->isVisible());
        EXPECT_EQ(fx.Card.EditorLine()->text(), QStringLiteral("3,10"));
        fx.Card.EditorLine()->selectAll();
        fx.Type(QStringLiteral("3.7"));
        EXPECT_FLOAT_EQ(fx.Root->MyShip()->Height(), 370);
        EXPECT_EQ(fx.Card.lblHeightValue->text(), QStringLiteral("3,70 m"));
    }
    QLocale::setDefault(saved);
}

// The ship's picture with a see-through background and soft edges: after the settings are
// saved and read again by a new settings tree (a restart), the card shows it pixel for pixel
// as before, and the picture read back is the one saved.
TEST(FrameMyShipDashboard, ThePictureLooksTheSameAfterASaveAndARestart) {
    TCardFixture fx;
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 165, 0));
        p.drawEllipse(QRectF(8.5, 6.5, 30, 34)); // soft, half-covered pixels at the rim
        p.setBrush(QColor(0, 120, 0, 128));
        p.drawRect(20, 20, 8, 8); // half see-through
    }
    fx.Root->MyShip()->SetShipImage(picture);
    fx.Card.Refresh();
    const QImage before = fx.Card.grab().toImage();
    fx.Root->MyShip()->SetMMSI(244123456); // a picture alone does not mark the group changed
    fx.Root->SaveProperties();

    TSettings restarted(fx.Dir.File("Quillmere.ini"), [](TObject*, TPropID) {});
    restarted.LoadProperties(TSettingsGroups{TSettingsGroup::sgMyShip});
    const QImage reread = restarted.MyShip()->ShipImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(reread.size(), picture.size());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ASSERT_EQ(reread.pixel(x, y), picture.pixel(x, y)) << "at " << x << "," << y;

    TFrameMyShipDashboard card;
    card.SetMyShip(restarted.MyShip());
    card.resize(fx.Card.size());
    card.Refresh();
    card.show();
    const QImage after = card.grab().toImage();
    const QRect circle(fx.Card.circleImage->mapTo(&fx.Card, QPoint(0, 0)), fx.Card.circleImage->size());
    ASSERT_EQ(circle, QRect(card.circleImage->mapTo(&card, QPoint(0, 0)), card.circleImage->size()));
    int differing = 0;
    for (int y = circle.top(); y <= circle.bottom(); ++y)
        for (int x = circle.left(); x <= circle.right(); ++x)
            differing += before.pixel(x, y) != after.pixel(x, y);
    EXPECT_EQ(differing, 0) << "of the circle's pixels";
    // Where the picture is see-through the card's blue shows, not black.
    const QPoint corner = circle.topLeft() + QPoint(circle.width() / 2, 3);
    EXPECT_EQ(QColor(after.pixel(corner)), QColor(before.pixel(corner)));
    EXPECT_NE(QColor(after.pixel(corner)), QColor(Qt::black));
}
