// Control sizes with margins and the sliding page switch (offscreen platform).
#include "uControlUtils.h"
#include "uFMX.GraphicUtilities_Controls.h"

#include "TestSupport.h"
#include "uObject.h"

#include <QFrame>
#include <QScreen>
#include <QStackedWidget>

TEST(ControlUtils, SizesWithMargins) {
    QWidget parent;
    auto* control = new QWidget(&parent);
    control->resize(50, 30);
    EXPECT_EQ(ControlHeight(nullptr), 0);
    EXPECT_EQ(ControlHeight(control), 30);
    SetControlMargins(control, QMargins(2, 3, 4, 5));
    EXPECT_EQ(ControlMargins(control), QMargins(2, 3, 4, 5));
    EXPECT_EQ(ControlHeight(control), 38);
    EXPECT_EQ(ControlWidth(control), 56);
    control->hide();
    EXPECT_EQ(ControlHeight(control), 0);
    EXPECT_EQ(ControlWidth(control), 0);
    EXPECT_EQ(ControlWidth(nullptr), 0);
}

TEST(ControlUtils, PopupsStayInsideTheWorkArea) {
    // A work area that does not start at 0, as with a panel on the left and the top.
    const QRect area(40, 30, 800, 600);
    const QSize size(320, 200);
    struct TCase {
        const char* Why;
        QPoint Wanted, Expected;
    } const cases[] = {
        {"inside: where it was wanted", {100, 100}, {100, 100}},
        {"half off the left edge", {-120, 300}, {40, 300}},
        {"off the right edge", {700, 100}, {520, 100}},
        {"above the top (opened above a button at the top)", {200, -50}, {200, 30}},
        {"below the bottom", {200, 500}, {200, 430}},
        {"off a corner", {-500, 900}, {40, 430}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(FitIntoArea(c.Wanted, size, area), c.Expected);
    }
    // Too large for the area: its top-left corner stays on the screen.
    EXPECT_EQ(FitIntoArea({500, 500}, {1000, 700}, area), QPoint(40, 30));

    // A real pop-up opened half off the screen's left edge lands inside the screen.
    QWidget anchor;
    anchor.show();
    QFrame popup(nullptr, Qt::Popup);
    popup.resize(size);
    ShowPopupAt(&popup, QPoint(-150, 10), &anchor);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(anchor.screen()->availableGeometry().contains(popup.frameGeometry()))
        << popup.frameGeometry().x() << "," << popup.frameGeometry().y();
}

class GotoTab : public ::testing::Test {
protected:
    QStackedWidget Stack;
    QWidget* Page[3] = {};
    int Finished = 0;
    std::function<void()> Count = [this] { ++Finished; };

    void SetUp() override {
        Stack.resize(200, 100);
        for (auto*& page : Page)
            Stack.addWidget(page = new QWidget);
    }
};

TEST_F(GotoTab, HiddenControlSwitchesAtOnce) {
    GotoTabAsync(Page[2], Count);
    EXPECT_EQ(Stack.currentWidget(), Page[2]);
    EXPECT_EQ(Finished, 1);
    // Already active: only the procedure runs.
    GotoTabAsync(Page[2], Count);
    EXPECT_EQ(Stack.currentWidget(), Page[2]);
    EXPECT_EQ(Finished, 2);
    // No tab control at all, or no procedure.
    QWidget loose;
    GotoTabAsync(&loose, Count);
    EXPECT_EQ(Finished, 3);
    GotoTabAsync(nullptr, Count);
    EXPECT_EQ(Finished, 4);
    GotoTabAsync(Page[0]);
    EXPECT_EQ(Stack.currentWidget(), Page[0]);
    // A failing procedure is logged, not passed on.
    EXPECT_NO_THROW(GotoTabAsync(Page[1], [] { throw EQuillError(u"boom"_qs); }));
    EXPECT_EQ(Stack.currentWidget(), Page[1]);
}

TEST_F(GotoTab, VisibleControlSlides) {
    Stack.show();
    ASSERT_TRUE(WaitFor([&] { return Stack.isVisible(); }));
    GotoTabAsync(Page[2], Count);
    EXPECT_EQ(Finished, 0) << "the procedure waits for the slide";
    EXPECT_GT(Page[2]->pos().x(), 0) << "forwards: the new page comes from the right";
    ASSERT_TRUE(WaitFor([&] { return Finished == 1; }));
    EXPECT_EQ(Stack.currentWidget(), Page[2]);
    EXPECT_EQ(Page[2]->pos(), QPoint(0, 0));

    GotoTabAsync(Page[0], Count);
    EXPECT_LT(Page[0]->pos().x(), 0) << "backwards: it comes from the left";
    // A new switch during a slide ends the running one at once.
    GotoTabAsync(Page[1], Count);
    EXPECT_EQ(Finished, 2);
    EXPECT_EQ(Stack.currentWidget(), Page[0]);
    ASSERT_TRUE(WaitFor([&] { return Finished == 3; }));
    EXPECT_EQ(Stack.currentWidget(), Page[1]);
    EXPECT_EQ(Page[0]->pos(), QPoint(0, 0));
}
