// The flow layout with real widgets: lines break where the width runs out, each line stands
// against the edge it is justified to, items keep their sizes and their order on screen, and
// the height follows the lines.

#include "uFlowLayout.h"

#include <QWidget>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct TBox {
    int X, Y;
};

class FlowLayoutTest : public ::testing::Test {
protected:
    // A holder with fixed-size children of the given widths (all 20 high but a 30 high one
    // where asked), added in this order.
    void Build(const std::vector<int>& aWidths, TFlowDirection aDirection, TFlowJustify aJustify) {
        // Inside a window, as the strip is: a window would be kept at the layout's minimum width.
        fWindow = std::make_unique<QWidget>();
        fHolder = new QWidget(fWindow.get());
        fFlow = new TFlowLayout(fHolder);
        fFlow->SetDirection(aDirection);
        fFlow->SetJustify(aJustify);
        fFlow->setContentsMargins(2, 4, 2, 4);
        fFlow->SetSpacings(4, 8);
        fItems.clear();
        for (int w : aWidths) {
            auto* item = new QWidget(fHolder);
            item->setFixedSize(w, w == 35 ? 30 : 20);
            fFlow->addWidget(item);
            fItems.push_back(item);
        }
    }
    // Lays the holder out at aWidth (its height following the lines) and reads the places.
    std::vector<TBox> Place(int aWidth) {
        fHolder->setGeometry(0, 0, aWidth, fFlow->heightForWidth(aWidth));
        fFlow->activate();
        fFlow->setGeometry(fHolder->rect());
        std::vector<TBox> boxes;
        for (QWidget* item : fItems)
            boxes.push_back({item->x(), item->y()});
        return boxes;
    }

    std::unique_ptr<QWidget> fWindow;
    QWidget* fHolder = nullptr;
    TFlowLayout* fFlow = nullptr;
    std::vector<QWidget*> fItems;
};

TEST_F(FlowLayoutTest, LinesBreakAndStandWhereTheyAreJustified) {
    struct TCase {
        const char* Why;
        TFlowDirection Direction;
        TFlowJustify Justify;
        int Width;
        std::vector<TBox> Expected; // per item, in the order added
        int Height;
    } const cases[] = {
        // Items 40, 60, 50 wide; content width = Width - 4.
        {"right to left, all on one line: the first item rightmost, against the right edge",
         TFlowDirection::fdRightToLeft,
         TFlowJustify::fjRight,
         300,
         {{258, 4}, {194, 4}, {140, 4}},
         28},
        {"right to left, wrapped: the first line takes the first items, the last line is right-justified too",
         TFlowDirection::fdRightToLeft,
         TFlowJustify::fjRight,
         110,
         {{68, 4}, {4, 4}, {58, 32}},
         56},
        {"left to right, right-justified: one line stands against the right edge in the order added",
         TFlowDirection::fdLeftToRight,
         TFlowJustify::fjRight,
         300,
         {{140, 4}, {184, 4}, {248, 4}},
         28},
        {"left to right, left-justified and wrapped",
         TFlowDirection::fdLeftToRight,
         TFlowJustify::fjLeft,
         110,
         {{2, 4}, {46, 4}, {2, 32}},
         56},
        {"exactly the width of all three: still one line",
         TFlowDirection::fdRightToLeft,
         TFlowJustify::fjRight,
         4 + 40 + 60 + 50 + 8,
         {{120, 4}, {56, 4}, {2, 4}},
         28},
        {"one pixel less: the last item wraps",
         TFlowDirection::fdRightToLeft,
         TFlowJustify::fjRight,
         4 + 40 + 60 + 50 + 7,
         {{119, 4}, {55, 4}, {109, 32}},
         56},
        {"narrower than any item: a line each from the left edge, nothing shrunk",
         TFlowDirection::fdRightToLeft,
         TFlowJustify::fjRight,
         30,
         {{2, 4}, {2, 32}, {2, 60}},
         84},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        Build({40, 60, 50}, c.Direction, c.Justify);
        EXPECT_EQ(fFlow->heightForWidth(c.Width), c.Height);
        const std::vector<TBox> boxes = Place(c.Width);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].X, c.Expected[i].X) << "item " << i;
            EXPECT_EQ(boxes[i].Y, c.Expected[i].Y) << "item " << i;
            EXPECT_EQ(fItems[i]->width(), std::vector<int>({40, 60, 50})[i]) << "item " << i;
        }
    }
}

TEST_F(FlowLayoutTest, HiddenItemsTakeNoRoomAndLinesAreAsHighAsTheirHighestItem) {
    Build({40, 60, 35, 50}, TFlowDirection::fdRightToLeft, TFlowJustify::fjRight);
    fWindow->show();
    fItems[1]->hide();
    // 40 + 35 + 50 and two spacings fit in 137 - 4: one line, 30 high (the 35 item).
    EXPECT_EQ(fFlow->LineCount(137), 1);
    EXPECT_EQ(fFlow->heightForWidth(137), 4 + 30 + 4);
    std::vector<TBox> boxes = Place(137);
    EXPECT_EQ(boxes[0].X, 137 - 2 - 40);
    EXPECT_EQ(boxes[2].X, 137 - 2 - 40 - 4 - 35);
    EXPECT_EQ(boxes[3].X, 2);
    // Shown again it takes its room back: now two lines, the second one under the 30 high one.
    fItems[1]->show();
    EXPECT_EQ(fFlow->LineCount(137), 2);
    boxes = Place(137);
    EXPECT_EQ(boxes[1].X, 137 - 2 - 40 - 4 - 60);
    EXPECT_EQ(boxes[2].Y, 4 + 20 + 8); // the first line holds 40 and 60: 20 high
    EXPECT_EQ(boxes[3].Y, 4 + 20 + 8);
    EXPECT_EQ(fFlow->heightForWidth(137), 4 + 20 + 8 + 30 + 4);
}

TEST_F(FlowLayoutTest, MovingAWidgetChangesItsPlaceInTheOrder) {
    Build({40, 60, 50}, TFlowDirection::fdLeftToRight, TFlowJustify::fjLeft);
    EXPECT_TRUE(fFlow->MoveWidget(fItems[2], 0));
    std::vector<TBox> boxes = Place(300);
    EXPECT_EQ(boxes[2].X, 2);
    EXPECT_EQ(boxes[0].X, 2 + 50 + 4);
    EXPECT_EQ(boxes[1].X, 2 + 50 + 4 + 40 + 4);
    QWidget stranger;
    EXPECT_FALSE(fFlow->MoveWidget(&stranger, 0));
    EXPECT_EQ(fFlow->count(), 3);
    EXPECT_EQ(fFlow->sizeHint(), QSize(2 + 40 + 4 + 60 + 4 + 50 + 2, 4 + 20 + 4));
}

} // namespace

TEST_F(FlowLayoutTest, IndentedLinesLeaveTheirLeftPartFreeAndWrapBeforeIt) {
    // Items 40, 60, 50 wide, right to left and right-justified, content width 296; lines 20
    // high and 8 apart, so the second line begins 28 below the top of the contents.
    struct TCase {
        const char* Why;
        int Indent, Depth;
        std::vector<TBox> Expected;
        int Height;
    } const cases[] = {
        {"room enough beside the indent: one line as without it",
         100,
         10,
         {{258, 4}, {194, 4}, {140, 4}},
         28},
        {"only the first item fits beside it: the rest wrap onto the line below, which is not indented",
         200,
         10,
         {{258, 4}, {238, 32}, {184, 32}},
         56},
        {"not even the first item fits beside it: the indented lines stay empty, the items go below",
         270,
         30,
         {{258, 60}, {194, 60}, {140, 60}},
         84},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        Build({40, 60, 50}, TFlowDirection::fdRightToLeft, TFlowJustify::fjRight);
        fFlow->SetIndent(c.Indent, c.Depth);
        EXPECT_EQ(fFlow->heightForWidth(300), c.Height);
        const std::vector<TBox> boxes = Place(300);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].X, c.Expected[i].X) << "item " << i;
            EXPECT_EQ(boxes[i].Y, c.Expected[i].Y) << "item " << i;
        }
    }
}
