// The side bar as a user sees it (offscreen platform): the drawer sliding in over the left of
// the window and out again, the main menu, the two sub-menus with their detail lines and
// badges, a page in the settings area, and the back buttons that highlight again the item
// that led to the page.

#include "TestSupport.h"
#include "uFrameSettings_custom.h"
#include "uSettingsFactory.h"
#include "uSettingsType_Helper.h"
#include "uSideMenu.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Grabbed pixels are compared with this colour exactly, except under the shadow, where the blue
// value has to lie between 0 and 160.
const QColor cChartColour(40, 90, 160);
const QColor cPageColour(250, 200, 30);
const QColor cSelectedColour(0xCF, 0xE3, 0xF7);

// A settings page that paints itself in one colour, so the test sees where it is.
class TColourPage : public TFrameSettings_Custom {
public:
    // A plain child widget paints no background of its own, so without auto-fill the parent would
    // show through and the pixel check on cPageColour would fail.
    explicit TColourPage(QWidget* aOwner) : TFrameSettings_Custom(aOwner) {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, cPageColour);
        setPalette(palette);
        ++Alive;
    }
    ~TColourPage() override { --Alive; }
    void Display() override {}
    // Goes up in the constructor and down in the destructor. Tests wait for 0 to see that a closed
    // page is really destroyed, not just dropped by the menu.
    static inline int Alive = 0;
};

// Delivers press and release straight to the widget, so both have been handled on return. What
// lies on top at that point plays no part: the caller names the receiver, and aPos is in that
// widget's own coordinates.
void SendClick(QWidget* aWidget, const QPoint& aPos) {
    const QPointF local(aPos);
    const QPointF global(aWidget->mapToGlobal(aPos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(aWidget, &press);
    // The last button argument is the state after the event, hence LeftButton for the press and
    // NoButton here.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(aWidget, &release);
}

// A list takes its mouse events on the viewport, and visualItemRect is in viewport coordinates
// too. On a null item the assertion records a failure and leaves this helper, but the calling test
// runs on.
void ClickItem(QListWidget* aList, QListWidgetItem* aItem) {
    ASSERT_NE(aItem, nullptr);
    SendClick(aList->viewport(), aList->visualItemRect(aItem).center());
}

void ClickButton(QAbstractButton* aButton) {
    SendClick(aButton, aButton->rect().center());
}

// The rows show their text in labels of a row widget, found by object name. A missing widget or
// label gives an empty string, so the caller's comparison fails instead of a null pointer being
// followed.
QString RowText(QListWidget* aList, int aRow, const char* aName = "text") {
    QWidget* row = aList->itemWidget(aList->item(aRow));
    auto* label = row ? row->findChild<QLabel*>(QString::fromUtf8(aName)) : nullptr;
    return label ? label->text() : QString();
}

class SideMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        fWindow.resize(1000, 700);
        auto* layout = new QVBoxLayout(&fWindow);
        // Without margins the chart fills the window, so a point has the same coordinates in both
        // and the chart becomes the full 1000 wide.
        layout->setContentsMargins(0, 0, 0, 0);
        fChart = new QWidget(&fWindow);
        fChart->setAutoFillBackground(true);
        QPalette palette = fChart->palette();
        palette.setColor(QPalette::Window, cChartColour);
        fChart->setPalette(palette);
        layout->addWidget(fChart);
        fMenu = new TSideMenu(&fWindow, fChart);
        fMenu->OnHidden = [this] { ++fHiddenCount; };
        // The registration outlives the fixture unless TearDown takes it back. The factory
        // requires an owner that is a widget with a layout.
        RegisterSettingsPage(TSettingsType::stNMEASourceManager,
                             [](QObject* aOwner, TObject*) -> TSettingsPage* {
                                 auto* owner = qobject_cast<QWidget*>(aOwner);
                                 auto* page = new TColourPage(owner);
                                 owner->layout()->addWidget(page);
                                 // Qt keeps a child hidden when it is added to a parent that is
                                 // already visible, until it is shown.
                                 page->show();
                                 return page;
                             });
        fWindow.show();
        // The layout gets its final size while events run. The tests count on a window of 1000 by
        // 700, so they must not start before that.
        ASSERT_TRUE(WaitFor([this] { return fWindow.isVisible() && fChart->width() == 1000; }));
    }
    void TearDown() override { UnregisterSettingsPage(TSettingsType::stNMEASourceManager); }

    void Open() {
        // The drawer reaches x = 0 at the end of its slide; clicks and pixels taken earlier would
        // miss their targets.
        fMenu->ShowMaster();
        ASSERT_TRUE(WaitFor([this] { return fMenu->isVisible() && fMenu->x() == 0; }));
    }
    bool Settled(QWidget* aTab) {
        // Being current is not enough: a tab that is still sliding in has its rows at shifted
        // places. False means the wait ran out, so callers assert the result.
        return WaitFor([&] { return fMenu->tcMenu->currentWidget() == aTab && aTab->pos() == QPoint(0, 0); });
    }
    QImage Grab() {
        // Pending layout and selection changes are handled first, so that the picture has them.
        // Window coordinates serve as pixel coordinates, which holds at a device pixel ratio of 1.
        QApplication::processEvents();
        return fWindow.grab().toImage();
    }
    QColor At(const QImage& aImage, QPoint aPos) { return aImage.pixelColor(aPos); }
    // A point of the list item, in window coordinates, where the row draws no text.
    QPoint ItemBackground(QListWidget* aList, QListWidgetItem* aItem) {
        // Four pixels in from the left edge, at half the row's height. The item must be scrolled
        // into view, or the point falls outside the list.
        const QRect r = aList->visualItemRect(aItem);
        return aList->viewport()->mapTo(&fWindow, QPoint(r.left() + 4, r.center().y()));
    }

    QWidget fWindow;
    QWidget* fChart = nullptr;
    TSideMenu* fMenu = nullptr;
    int fHiddenCount = 0;
};

TEST_F(SideMenuTest, SlidesInOverTheLeftOfTheChartAndOutAgain) {
    EXPECT_FALSE(fMenu->isVisible());
    // This point ends up under the drawer and (700, 350) beside it. Both are read again after
    // closing, to see that drawer and shadow have gone.
    EXPECT_EQ(At(Grab(), {200, 350}), cChartColour);

    Open();
    EXPECT_EQ(fMenu->geometry(), QRect(0, 0, TSideMenu::cWidth, 700));
    EXPECT_EQ(fMenu->CoveredWidth(), TSideMenu::cWidth);
    QImage shown = Grab();
    // The drawer's menu is white; the rest of the chart lies under the shadow, darker.
    EXPECT_EQ(At(shown, ItemBackground(fMenu->lbMenu, fMenu->lbMenu->item(9))), QColor(Qt::white));
    const QColor shadowed = At(shown, {700, 350});
    // The bounds accept any strength of shadow: it must darken the chart's blue of 160, but a
    // value of 0 would mean that nothing of the chart shines through.
    EXPECT_LT(shadowed.blue(), cChartColour.blue());
    EXPECT_GT(shadowed.blue(), 0);

    fMenu->HideMaster();
    // The drawer slides out over some time, so the count of OnHidden calls and the covered width
    // are read once it is invisible.
    ASSERT_TRUE(WaitFor([this] { return !fMenu->isVisible(); }));
    EXPECT_EQ(fHiddenCount, 1);
    EXPECT_EQ(fMenu->CoveredWidth(), 0);
    QImage hidden = Grab();
    EXPECT_EQ(At(hidden, {200, 350}), cChartColour);
    EXPECT_EQ(At(hidden, {700, 350}), cChartColour);
}

TEST_F(SideMenuTest, MasterButtonAndShadowOpenAndClose) {
    QToolButton master(fChart);
    master.setGeometry(500, 10, 40, 40);
    master.show();
    fMenu->DoLinkMasterButton(&master);
    EXPECT_EQ(fMenu->MasterButton(), &master);
    // With another button linked, the menu's own button stays out of sight.
    EXPECT_FALSE(fMenu->btnMaster->isVisible());
    ClickButton(&master);
    ASSERT_TRUE(WaitFor([this] { return fMenu->isVisible() && fMenu->x() == 0; }));
    // A click on the chart beside the drawer closes it.
    QWidget* shadow = fWindow.findChild<QWidget*>(QStringLiteral("MultiViewShadow"));
    ASSERT_NE(shadow, nullptr);
    SendClick(shadow, {800, 400});
    ASSERT_TRUE(WaitFor([this] { return !fMenu->isVisible(); }));
    // The linked button is a local of this test and is destroyed before the menu. Linking nullptr
    // ends the link in time and brings back the menu's own button.
    fMenu->DoLinkMasterButton(nullptr);
    EXPECT_EQ(fMenu->MasterButton(), fMenu->btnMaster);
}

// The drawer is never opened here: the main menu has its rows as soon as the menu is constructed.
TEST_F(SideMenuTest, MainMenuListsTheTenItemsInOrder) {
    const QStringList expected = {
        "Kaarten", "Gegevens", "Mijn plaatsen", "Scheepvaartberichten", "Nautiloft",
        "Routes",  "Tracks",   "Instellingen",  "Service en feedback",  "Afsluiten"};
    // A wrong count ends the test here, before the loop can ask for a row that does not exist.
    ASSERT_EQ(fMenu->lbMenu->count(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(RowText(fMenu->lbMenu, i), expected[i]) << i;
    EXPECT_EQ(fMenu->lblTitle->text(), "Quillmeres");
}

TEST_F(SideMenuTest, SettingsSubMenuPageAndBackHighlightTheItemsThatLedThere) {
    Open();
    // The pointer is kept to the end of the test, where the same item must be the highlighted one.
    QListWidgetItem* settings = fMenu->MainMenuItem("itemSettings");
    ClickItem(fMenu->lbMenu, settings);
    ASSERT_TRUE(Settled(fMenu->tiSubMenu));
    EXPECT_EQ(fMenu->lblSubMenu->text(), "Instellingen");
    ASSERT_EQ(fMenu->lbSubMenu->count(), 7);
    EXPECT_EQ(RowText(fMenu->lbSubMenu, 6),
              TSettingsTypeHelper::ToString(TSettingsType::stNMEASourceManager));
    EXPECT_EQ(RowText(fMenu->lbSubMenu, 6, "detail"), "Koppelingen met AIS, GPS en TCP-netwerk");
    EXPECT_EQ(RowText(fMenu->lbSubMenu, 0, "detail"), "Taal, eenheden, delen van data");

    // The connections page: a registered page fills the area under its title.
    QListWidgetItem* connections = fMenu->MenuitemByType(TSettingsType::stNMEASourceManager);
    ClickItem(fMenu->lbSubMenu, connections);
    ASSERT_TRUE(Settled(fMenu->tiSettingsArea));
    ASSERT_NE(fMenu->CurrSettings(), nullptr);
    EXPECT_EQ(fMenu->lblSettings->text(), TSettingsTypeHelper::ToString(TSettingsType::stNMEASourceManager));
    EXPECT_TRUE(fMenu->btnBack2->isVisible());
    // The centre of the area shows the page's colour only if the page was laid out and painted
    // there, not merely created.
    const QPoint inPage = fMenu->layoutSettings->mapTo(&fWindow, fMenu->layoutSettings->rect().center());
    EXPECT_EQ(At(Grab(), inPage), cPageColour);

    // Meanwhile another item was selected; back selects the connections item again.
    fMenu->lbSubMenu->setCurrentRow(0);
    ClickButton(fMenu->btnBack2);
    // The menu lets go of the page at once, before the tab has slid back; the object itself may
    // live a little longer, hence the wait on Alive below.
    EXPECT_EQ(fMenu->CurrSettings(), nullptr);
    ASSERT_TRUE(Settled(fMenu->tiSubMenu));
    ASSERT_TRUE(WaitFor([] { return TColourPage::Alive == 0; }));
    QImage sub = Grab();
    // Two rows are read because row 0 was selected just before the click: the highlight must have
    // moved from there to the connections item, not been added to it.
    EXPECT_EQ(At(sub, ItemBackground(fMenu->lbSubMenu, connections)), cSelectedColour);
    EXPECT_EQ(At(sub, ItemBackground(fMenu->lbSubMenu, fMenu->lbSubMenu->item(0))), QColor(Qt::white));

    // The same trick one level up: with row 0 selected first, a highlight on the settings item can
    // only come from the back button.
    fMenu->lbMenu->setCurrentRow(0);
    ClickButton(fMenu->btnBack1);
    ASSERT_TRUE(Settled(fMenu->tiMenu));
    QImage menu = Grab();
    EXPECT_EQ(At(menu, ItemBackground(fMenu->lbMenu, settings)), cSelectedColour);
    EXPECT_EQ(At(menu, ItemBackground(fMenu->lbMenu, fMenu->lbMenu->item(0))), QColor(Qt::white));
}

TEST_F(SideMenuTest, MainMenuPageWithoutRegisteredPageShowsAnEmptyAreaUnderItsTitle) {
    Open();
    // Records the calls of OnWirePage. It must stay empty, since without a page there is nothing
    // to wire.
    std::vector<std::pair<TSettingsType, QListWidgetItem*>> wired;
    fMenu->OnWirePage = [&](TFrameSettings_Custom*, TSettingsType aType, QListWidgetItem* aSender) {
        wired.push_back({aType, aSender});
    };
    QListWidgetItem* webshop = fMenu->MainMenuItem("itemNautiloft");
    ClickItem(fMenu->lbMenu, webshop);
    ASSERT_TRUE(Settled(fMenu->tiSettingsArea));
    EXPECT_EQ(fMenu->CurrSettings(), nullptr);
    EXPECT_TRUE(wired.empty());
    EXPECT_EQ(fMenu->lblSettings->text(), "Nautiloft");
    // The click above selected the item itself. Clearing that makes the highlight checked at the
    // end the work of the back button.
    fMenu->lbMenu->clearSelection();
    ClickButton(fMenu->btnBack2);
    // The page was opened from the main menu, so back leads there directly and skips the sub-menu.
    ASSERT_TRUE(Settled(fMenu->tiMenu));
    EXPECT_EQ(At(Grab(), ItemBackground(fMenu->lbMenu, webshop)), cSelectedColour);
}

TEST_F(SideMenuTest, DirectlyOpenedPageHasNoBackButtonAndOpensTheDrawer) {
    std::vector<QListWidgetItem*> senders;
    fMenu->OnWirePage = [&](TFrameSettings_Custom*, TSettingsType, QListWidgetItem* aSender) {
        senders.push_back(aSender);
    };
    // No Open() comes first: the call itself must bring the drawer in. The null sender says that
    // no menu item led to the page.
    ASSERT_NE(fMenu->ShowSettingsDetails(nullptr, TSettingsType::stNMEASourceManager, nullptr), nullptr);
    ASSERT_TRUE(WaitFor([this] { return fMenu->isVisible() && fMenu->x() == 0; }));
    ASSERT_TRUE(Settled(fMenu->tiSettingsArea));
    EXPECT_FALSE(fMenu->btnBack2->isVisible());
    // The braces make a vector with one null element, so this demands exactly one call, without an
    // item.
    EXPECT_EQ(senders, std::vector<QListWidgetItem*>{nullptr});
    // Hiding the drawer takes the page with it and goes back to the main menu.
    fMenu->HideMaster();
    ASSERT_TRUE(WaitFor([this] { return !fMenu->isVisible(); }));
    EXPECT_EQ(fMenu->tcMenu->currentWidget(), fMenu->tiMenu);
    EXPECT_EQ(fMenu->CurrSettings(), nullptr);
    ASSERT_TRUE(WaitFor([] { return TColourPage::Alive == 0; }));
}

TEST_F(SideMenuTest, ServiceSubMenuShowsBadgesAboveZeroAndTheLibraryOnlyWithContent) {
    struct TCase {
        const char* Name;
        TServiceMenuState State;
        // The expected rows from top to bottom; Badges runs parallel to it by index, with 0 for a
        // row without a badge.
        std::vector<TSettingsType> Types;
        std::vector<int> Badges;
    };
    using T = TSettingsType;
    const TCase cases[] = {
        {"nothing new, empty library",
         {0, 0, false, false},
         {T::stHelpOnline, T::stFeedback, T::stAbout, T::stNews},
         {0, 0, 0, 0}},
        {"tips, news, version, library",
         {3, 12, true, true},
         {T::stHelpOnline, T::stFeedback, T::stAbout, T::stNews, T::stLibrary},
         {3, 0, 1, 12, 0}},
    };
    Open();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Must be set before the click on itemHelp, which shows the sub-menu for this state. In
        // the second case 3 and 12 become the badges of stHelpOnline and stNews, while the two
        // flags give stAbout a 1 and add the stLibrary row.
        fMenu->OnServiceState = [&] { return c.State; };
        // The second round starts with the first round's sub-menu still open, so it has to go back
        // before itemHelp can be clicked.
        fMenu->GotoMenu();
        ASSERT_TRUE(Settled(fMenu->tiMenu));
        ClickItem(fMenu->lbMenu, fMenu->MainMenuItem("itemHelp"));
        ASSERT_TRUE(Settled(fMenu->tiSubMenu));
        EXPECT_EQ(fMenu->lblSubMenu->text(), "Service en feedback");
        ASSERT_EQ(fMenu->lbSubMenu->count(), static_cast<int>(c.Types.size()));
        const QImage image = Grab();
        for (int i = 0; i < fMenu->lbSubMenu->count(); ++i) {
            QListWidgetItem* item = fMenu->lbSubMenu->item(i);
            EXPECT_EQ(fMenu->MenuitemByType(c.Types[i]), item) << i;
            EXPECT_EQ(TSideMenu::ItemBadge(item), c.Badges[i]) << i;
            auto* badge = fMenu->lbSubMenu->itemWidget(item)->findChild<QLabel*>("badgevalue");
            // For a count of 0 the label must not exist at all; a hidden one would be found here
            // too.
            EXPECT_EQ(badge != nullptr, c.Badges[i] > 0) << i;
            if (!badge)
                continue;
            EXPECT_EQ(badge->text(), QString::number(c.Badges[i]));
            // The badge is a red circle at the right of the row.
            const QPoint mid = badge->mapTo(&fWindow, QPoint(badge->width() / 2, 2));
            // The point is halfway across the badge and two pixels below its top edge, away from
            // the digits in the middle.
            const QColor colour = image.pixelColor(mid);
            // Limits instead of an exact colour, because the edge of a circle may be blended with
            // the row behind it.
            EXPECT_GT(colour.red(), 180) << i;
            EXPECT_LT(colour.green(), 80) << i;
            EXPECT_GT(mid.x(), 250) << i;
        }
    }
}

} // namespace

// A micro message shows its title under the program's name and its picture in the place of the
// icon; without one the line is gone and the icon is back.
TEST_F(SideMenuTest, TheMicroMessageShowsItsTitleAndPictureInTheTitle) {
    Open();
    // One solid colour, so the centre of the icon is red at whatever size the picture is drawn.
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 40));
    // The limits leave 20 to 30 levels of room around the fill of (200, 30, 40). A hidden icon
    // counts as not red, whatever is painted at its place.
    auto redInIcon = [this](const QImage& aShot) {
        const QPoint centre = fMenu->imgApp->mapTo(&fWindow, fMenu->imgApp->rect().center());
        const QColor c = aShot.pixelColor(centre);
        return fMenu->imgApp->isVisible() && c.red() > 180 && c.green() < 60 && c.blue() < 70;
    };
    fMenu->SetMicroMessage(QStringLiteral("Zomertijd: klokken een uur vooruit"), picture);
    QImage shot = Grab();
    EXPECT_TRUE(fMenu->lblMicroMsg->isVisible());
    EXPECT_EQ(fMenu->lblMicroMsg->text(), QStringLiteral("Zomertijd: klokken een uur vooruit"));
    EXPECT_TRUE(redInIcon(shot));

    fMenu->SetMicroMessage(QString());
    shot = Grab();
    EXPECT_FALSE(fMenu->lblMicroMsg->isVisible());
    EXPECT_FALSE(redInIcon(shot));
}
