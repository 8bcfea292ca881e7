// The news page: the list with its badges, the read mark after 3 s (the timer fired by the
// test), unread again, delete, the no-news tab, and the host's back button and title.

#include "SettingsTestSupport.h"

#include "uAppSettings.h"
#include "uFrameSettings_news.h"
#include "uNewsItems.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Builds a small host window with a back button, a title and an empty area, and opens the news
// page in that area over settings kept in an ini file. The tests add their items first and then
// call Open, which hooks up the host's widgets and the badge counter. After that they call the
// page's own click and timer handlers directly and compare three views: the widgets, the live news
// items, and the marks read back from the ini file by a second settings object. TearDown deletes
// the page while the settings and host it points to still exist.
struct NewsPage : ::testing::Test {
    void SetUp() override {
        // Comes before the settings are made, because the cast below needs App->News() to be a
        // TNewsItems; the assert stops the test if it is anything else.
        InstallNewsItemsFactory();
        Fixture = std::make_unique<TSettingsFixture>();
        Fixture->Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgAppSettings});
        App = Fixture->Root->AppSettings();
        News = dynamic_cast<TNewsItems*>(App->News());
        ASSERT_NE(News, nullptr);
        Host.resize(420, 700);
        auto* v = new QVBoxLayout(&Host);
        HostBack = new QToolButton(&Host);
        HostTitle = new QLabel(QStringLiteral("Nieuwsberichten"), &Host);
        v->addWidget(HostBack);
        v->addWidget(HostTitle);
        Area = new QWidget(&Host);
        new QVBoxLayout(Area);
        v->addWidget(Area, 1);
    }
    // Runs before the members are destroyed, so the host's button and title outlive the page. If
    // Open was never reached, Page is null and the delete does nothing.
    void TearDown() override { delete Page; }
    // The marks are set before the item is handed over. News owns it afterwards, so the returned
    // pointer must not be deleted.
    TNewsItem* AddNews(const QString& aTitle, bool aRead, bool aPrio = false, bool aDeleted = false) {
        auto item = std::make_unique<TNewsItem>();
        item->SetTitle(aTitle);
        item->SetBody(QStringLiteral("<p>%1</p>").arg(aTitle));
        item->SetMarkAsRead(aRead);
        item->SetHighPriority(aPrio);
        item->SetMarkAsDeleted(aDeleted);
        return News->Add(std::move(item));
    }
    void Open() {
        Page = TFrameSettings_News::Edit(Area, App);
        Page->SetBackButton(HostBack);
        Page->SetTitleLabel(HostTitle);
        // Hooked up after Edit, so Badges counts updates from this point on and not those made
        // while the page was being built.
        Page->OnBadgeUpdate = [this](TObject*) { ++Badges; };
        Host.show();
        QApplication::processEvents();
    }
    QListWidgetItem* Row(int aIndex) const { return Page->lbNewsItems->item(aIndex); }
    void OpenRow(int aIndex) { Page->lbNewsItemsItemClick(Row(aIndex)); }
    // The stored marks (read, deleted) as the next start finds them.
    std::vector<std::pair<bool, bool>> Stored() {
        // A second settings object reads the same ini file, so a mark that was changed in memory
        // but not saved does not show up here.
        TSettings again(Fixture->IniPath, nullptr);
        again.LoadProperties(TSettingsGroups{TSettingsGroup::sgAppSettings});
        std::vector<std::pair<bool, bool>> marks;
        auto* news = dynamic_cast<TNewsItems*>(again.AppSettings()->News());
        for (int i = 0; news && i < news->Count(); ++i)
            marks.emplace_back(news->Item(i)->MarkAsRead(), news->Item(i)->MarkAsDeleted());
        return marks;
    }
    void Shot(const QString& aName) {
        const QString dir = qEnvironmentVariable("QFMX_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            Host.grab().toImage().save(QDir(dir).filePath(aName));
    }

    std::unique_ptr<TSettingsFixture> Fixture;
    TAppSettings* App = nullptr;
    TNewsItems* News = nullptr;
    QWidget Host;
    QToolButton* HostBack = nullptr;
    QLabel* HostTitle = nullptr;
    QWidget* Area = nullptr;
    TFrameSettings_News* Page = nullptr;
    int Badges = 0;
};

TEST_F(NewsPage, EveryItemDeletedShowsTheNoNewsTab) {
    // One item is unread and the other is read with high priority, so neither mark keeps a deleted
    // item in the list.
    AddNews("Weg", false, false, true);
    AddNews("Ook weg", true, true, true);
    Open();
    EXPECT_EQ(Page->lbNewsItems->count(), 0);
    EXPECT_EQ(Page->TabControl->currentWidget(), Page->tiNoItems);
}

TEST_F(NewsPage, BadgesFollowPriorityAndReadMarks) {
    // The items are added in table order, so row i is checked against cases[i]. A read item
    // without priority keeps its "1" but hides the badge; a read item with priority keeps a
    // visible "!" in the other colour.
    const struct {
        bool Read, Prio;
        const char* Text;
        QRgb Fill;
        bool Visible;
    } cases[] = {{false, false, "1", TFrameSettings_News::cBadgeUnread, true},
                 {true, false, "1", TFrameSettings_News::cBadgeUnread, false},
                 {false, true, "!", TFrameSettings_News::cBadgeUnread, true},
                 {true, true, "!", TFrameSettings_News::cBadgeRead, true}};
    for (const auto& c : cases)
        AddNews(QStringLiteral("r%1 p%2").arg(c.Read).arg(c.Prio), c.Read, c.Prio);
    Open();
    ASSERT_EQ(Page->lbNewsItems->count(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Row(i)->data(cNewsBadgeTextRole).toString(), cases[i].Text);
        EXPECT_EQ(Row(i)->data(cNewsBadgeVisibleRole).toBool(), cases[i].Visible);
        // A hidden badge has no colour to check, so the Fill of the second case is not compared.
        if (cases[i].Visible) {
            EXPECT_EQ(Row(i)->data(cNewsBadgeFillRole).toUInt(), cases[i].Fill);
            // The badge as painted: its colour left of the arrow at the row's middle.
            const QRect r = Page->lbNewsItems->visualItemRect(Row(i));
            const QImage list = Page->lbNewsItems->viewport()->grab().toImage();
            // Both sides get a full alpha byte, so the comparison is about red, green and blue
            // alone.
            EXPECT_EQ(list.pixel(r.right() - 40, r.center().y() + 6) | 0xFF000000,
                      cases[i].Fill | 0xFF000000);
        }
    }
    Shot("news_list.png");
}

TEST_F(NewsPage, ReadAfterTheTimerUnreadAgainAndBackWithinTime) {
    AddNews("Een", false, true);
    AddNews("Twee", false);
    Open();
    OpenRow(0);
    EXPECT_EQ(Page->TabControl->currentWidget(), Page->tiItem);
    EXPECT_EQ(HostTitle->text(), "Nieuwsbericht");
    EXPECT_TRUE(HostBack->isHidden());
    EXPECT_FALSE(Page->btnBack->isHidden());
    EXPECT_TRUE(Page->timerMarkAsRead->isActive());
    EXPECT_EQ(Page->timerMarkAsRead->interval(), 3000);
    Shot("news_item.png");
    // Back within 3 seconds: still unread, the host's button and title back.
    Page->btnBackClick();
    EXPECT_FALSE(Page->timerMarkAsRead->isActive());
    EXPECT_FALSE(News->Item(0)->MarkAsRead());
    EXPECT_EQ(HostTitle->text(), "Nieuwsberichten");
    EXPECT_FALSE(HostBack->isHidden());
    EXPECT_TRUE(Page->btnBack->isHidden());

    // Staying 3 seconds (the timer fired here) marks it read: green badge, saved, menu told.
    OpenRow(0);
    // Calls the timer's handler instead of waiting; the 3000 ms interval was checked above.
    Page->timerMarkAsReadTimer();
    EXPECT_TRUE(News->Item(0)->MarkAsRead());
    EXPECT_FALSE(Page->imgMarkAsRead->isHidden());
    EXPECT_EQ(Row(0)->data(cNewsBadgeFillRole).toUInt(), TFrameSettings_News::cBadgeRead);
    // One update so far: opening the item and going back in time did not report any.
    EXPECT_EQ(Badges, 1);
    EXPECT_EQ(Stored()[0], std::make_pair(true, false));

    // Unread again while a fresh timer runs: the timer stops, the item stays unread.
    Page->btnBackClick();
    OpenRow(0);
    Page->imgMarkAsReadClick();
    EXPECT_FALSE(Page->timerMarkAsRead->isActive());
    EXPECT_FALSE(News->Item(0)->MarkAsRead());
    EXPECT_TRUE(Page->imgMarkAsRead->isHidden());
    // This item has priority, so its badge stays visible in both states and the fill alone tells
    // read from unread.
    EXPECT_EQ(Row(0)->data(cNewsBadgeFillRole).toUInt(), TFrameSettings_News::cBadgeUnread);
    EXPECT_EQ(Badges, 2);
    EXPECT_EQ(Stored()[0], std::make_pair(false, false));
}

TEST_F(NewsPage, DeletedItemLeavesTheListAndKeepsItsMark) {
    AddNews("Een", false);
    AddNews("Twee", false);
    Open();
    OpenRow(0);
    Page->btnDeleteClick();
    EXPECT_EQ(Page->lbNewsItems->count(), 1);
    // Row and item numbers part here: row 0 now shows the item at index 1 of News.
    EXPECT_EQ(Row(0)->text(), "Twee");
    EXPECT_EQ(Page->TabControl->currentWidget(), Page->tiItems);
    EXPECT_EQ(HostTitle->text(), "Nieuwsberichten");
    EXPECT_EQ(Badges, 1);
    // Deleting sets a mark and keeps the item, so News still holds two while the list shows one.
    EXPECT_EQ(News->Count(), 2);
    // The deleted item is stored as (false, true): deleting it did not also mark it read.
    EXPECT_EQ(Stored(), (std::vector<std::pair<bool, bool>>{{false, true}, {false, false}}));
}

} // namespace
