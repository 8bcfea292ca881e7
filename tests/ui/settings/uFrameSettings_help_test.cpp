// The help page's tip card: unread tips first with the "Nieuw" badge, paging, the read marks
// saved at once and the badge refresh.

#include "SettingsTestSupport.h"

#include "uAppSettings.h"
#include "uFrameSettings_help.h"
#include "uNewsItems.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

struct HelpPage : ::testing::Test {
    void SetUp() override {
        // The program's lists of news and tips, as the main window installs them.
        InstallNewsItemsFactory();
        Fixture = std::make_unique<TSettingsFixture>();
        Fixture->Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgAppSettings});
        App = Fixture->Root->AppSettings();
        Tips = dynamic_cast<TNewsItems*>(App->Tips());
        ASSERT_NE(Tips, nullptr);
        Area.resize(420, 700);
        new QVBoxLayout(&Area);
    }
    void TearDown() override { delete Page; }
    TNewsItem* AddTip(const QString& aTitle, bool aRead) {
        auto item = std::make_unique<TNewsItem>();
        item->SetTitle(aTitle);
        item->SetBody(QStringLiteral("<p>%1 <a href=\"/reset\">hier</a></p>").arg(aTitle));
        item->SetMarkAsRead(aRead);
        return Tips->Add(std::move(item));
    }
    void Open() {
        Page = TFrameSettings_Help::Edit(&Area, App);
        Page->SetOnBadgeUpdate([this](TObject*) { ++Badges; });
        Area.show();
        QApplication::processEvents();
    }
    // The read marks as another start of the program finds them in the ini file.
    std::vector<bool> StoredMarks() {
        TSettings again(Fixture->IniPath, nullptr);
        again.LoadProperties(TSettingsGroups{TSettingsGroup::sgAppSettings});
        std::vector<bool> marks;
        auto* tips = dynamic_cast<TNewsItems*>(again.AppSettings()->Tips());
        for (int i = 0; tips && i < tips->Count(); ++i)
            marks.push_back(tips->Item(i)->MarkAsRead());
        return marks;
    }

    std::unique_ptr<TSettingsFixture> Fixture;
    TAppSettings* App = nullptr;
    TNewsItems* Tips = nullptr;
    QWidget Area;
    TFrameSettings_Help* Page = nullptr;
    int Badges = 0;
};

TEST_F(HelpPage, NoTipsHidesTheCardAndRaisesNoBadgeUpdate) {
    Open();
    EXPECT_TRUE(Page->rectTip->isHidden());
    EXPECT_EQ(Page->CurrTip(), nullptr);
    EXPECT_EQ(Badges, 0);
    EXPECT_TRUE(Page->layoutTermsAndConditions->isHidden());
    EXPECT_FALSE(Page->layoutPrivacyStatement->isHidden());
}

TEST_F(HelpPage, OneTipIsShownWithoutButtonsAndSavedAsRead) {
    AddTip("Alleen", false);
    Open();
    EXPECT_FALSE(Page->rectTip->isHidden());
    EXPECT_EQ(Page->lblTitle->text(), "Alleen");
    EXPECT_FALSE(Page->rectNew->isHidden());
    EXPECT_TRUE(Page->btnPrev->isHidden());
    EXPECT_TRUE(Page->btnNext->isHidden());
    // The handler was bound after the first tip was shown: it is called at once.
    EXPECT_EQ(Badges, 1);
    EXPECT_EQ(StoredMarks(), std::vector<bool>{true});
    // The card as the user sees it: white with the red "Nieuw" badge.
    const QImage card = Page->rectTip->grab().toImage();
    EXPECT_EQ(card.pixel(card.width() / 2, card.height() - 4), qRgb(255, 255, 255));
    const QImage badge = Page->rectNew->grab().toImage();
    EXPECT_EQ(qRed(badge.pixel(3, badge.height() / 2)), 0xCA);
    const QString dir = qEnvironmentVariable("QFMX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        Area.grab().toImage().save(QDir(dir).filePath("help_tip.png"));
}

TEST_F(HelpPage, UnreadTipComesFirstAndPagingShowsTheRest) {
    AddTip("Een", true);
    AddTip("Twee", true);
    AddTip("Drie", false);
    Open();
    EXPECT_EQ(Page->lblTitle->text(), "Drie");
    EXPECT_FALSE(Page->rectNew->isHidden());
    EXPECT_FALSE(Page->btnPrev->isEnabled());
    EXPECT_TRUE(Page->btnNext->isEnabled());
    Page->btnNext->click();
    Page->btnNext->click();
    EXPECT_EQ(Page->lblTitle->text(), "Twee");
    EXPECT_TRUE(Page->rectNew->isHidden());
    EXPECT_FALSE(Page->btnNext->isEnabled());
    EXPECT_TRUE(Page->btnPrev->isEnabled());
    Page->btnPrev->click();
    Page->btnPrev->click();
    // Back at the first: it was read on its first showing.
    EXPECT_EQ(Page->lblTitle->text(), "Drie");
    EXPECT_TRUE(Page->rectNew->isHidden());
    EXPECT_FALSE(Page->btnPrev->isEnabled());
    EXPECT_EQ(Badges, 5);
    EXPECT_EQ(StoredMarks(), (std::vector<bool>{true, true, true}));
}

} // namespace
