// The news viewer: its arrows over all or the high-priority items, the read mark after 5 s
// (the timer fired by the test) or with OK, the close cross that leaves it, and the height
// that follows the text between 300 and 2000.

#include "uDlgShowNews.h"
#include "uHTMLText.h"
#include "uNewsItems.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Holds the news list, the viewer opened last, and what its callbacks report. Reads, Resizes and
// Result are not reset by Open, so they carry over when a test opens a second viewer.
struct NewsViewer : ::testing::Test {
    // The list takes over the item; the returned pointer lets a test look at its read mark later.
    TNewsItem* Add(const QString& aTitle, bool aPrio, const QString& aBody = QStringLiteral("<p>Tekst</p>")) {
        auto item = std::make_unique<TNewsItem>();
        item->SetTitle(aTitle);
        item->SetBody(aBody);
        item->SetHighPriority(aPrio);
        return News.Add(std::move(item));
    }
    // List, index, filter and callbacks are all set before ShowAsync. That call does not wait for
    // an answer: Result is filled by the callback once the viewer is closed.
    void Open(int aIndex, bool aPrioOnly) {
        Dlg = new TDlgShowNews(nullptr);
        Dlg->SetNewsItems(&News);
        Dlg->SetNewsItemIndex(aIndex);
        Dlg->SetPrioOnly(aPrioOnly);
        Dlg->OnRead = [this](TObject*) { ++Reads; };
        Dlg->OnResized = [this](TObject*) { ++Resizes; };
        Dlg->ShowAsync([this](TModalResult aResult) { Result = aResult; });
        QApplication::processEvents();
    }
    void TearDown() override {
        // A viewer still open is closed while the list and the counters its callbacks write to
        // exist.
        if (Dlg && Dlg->isVisible())
            Dlg->Done(TModalResult::mrCancel);
        // Several passes, because handling one event can post another.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    TNewsItems News;
    TDlgShowNews* Dlg = nullptr;
    int Reads = 0;
    int Resizes = 0;
    TModalResult Result = TModalResult::mrNone;
};

TEST_F(NewsViewer, ArrowsOverAllOrOnlyHighPriorityItems) {
    Add("Een", false);
    Add("Twee", true);
    Add("Drie", false);
    // Index 1 counts over all items, not over the filtered ones. "Twee" is the only high-priority
    // item, so there is nowhere to go and both arrows are hidden.
    Open(1, true);
    EXPECT_EQ(Dlg->lblTitle->text(), "Twee");
    EXPECT_FALSE(Dlg->layoutPrio->isHidden());
    EXPECT_TRUE(Dlg->btnPrev->isHidden());
    EXPECT_TRUE(Dlg->btnNext->isHidden());
    Dlg->Done(TModalResult::mrCancel);
    QApplication::processEvents();

    // With three items the arrows are visible and are disabled only at the ends. Two clicks go
    // from 0 to 2, the last item.
    Open(0, false);
    EXPECT_FALSE(Dlg->btnPrev->isHidden());
    EXPECT_FALSE(Dlg->btnPrev->isEnabled());
    EXPECT_TRUE(Dlg->btnNext->isEnabled());
    Dlg->btnNext->click();
    Dlg->btnNext->click();
    EXPECT_EQ(Dlg->lblTitle->text(), "Drie");
    EXPECT_FALSE(Dlg->btnNext->isEnabled());
    // The picture is saved only when this variable is set; no check depends on it.
    const QString dir = qEnvironmentVariable("QFMX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        Dlg->grab().toImage().save(QDir(dir).filePath("news_viewer.png"));
}

TEST_F(NewsViewer, CloseCrossLeavesTheItemUnreadOkAndTheTimerMarkIt) {
    TNewsItem* item = Add("Een", false);
    Open(0, false);
    EXPECT_TRUE(Dlg->timerMarkAsRead->isActive());
    EXPECT_EQ(Dlg->timerMarkAsRead->interval(), 5000);
    Dlg->btnClose->click();
    QApplication::processEvents();
    EXPECT_FALSE(item->MarkAsRead());
    EXPECT_EQ(Reads, 0);
    EXPECT_EQ(Result, TModalResult::mrCancel);

    // The same item is opened again, still unread, so the mark found below comes from the OK
    // button.
    Open(0, false);
    Dlg->btnOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(item->MarkAsRead());
    EXPECT_EQ(Reads, 1);
    EXPECT_EQ(Result, TModalResult::mrOk);

    // Cleared again, otherwise the mark left by OK would hide whether the timer handler does
    // anything. Calling the handler directly avoids the wait of 5000 ms.
    item->SetMarkAsRead(false);
    Open(0, false);
    Dlg->timerMarkAsReadTimer();
    EXPECT_TRUE(item->MarkAsRead());
    EXPECT_FALSE(Dlg->imgMarkAsRead->isHidden());
    EXPECT_FALSE(Dlg->timerMarkAsRead->isActive());
    EXPECT_EQ(Reads, 2);
}

TEST_F(NewsViewer, HeightFollowsTheTextWithinItsLimits) {
    QString tall;
    for (int i = 0; i < 400; ++i)
        tall += QStringLiteral("Regel %1<br>").arg(i);
    // The 400 lines would need more than the maximum height and the empty body less than the
    // minimum, so each item ends exactly on a limit.
    Add("Lang", false, tall);
    Add("Leeg", false, QString());
    Open(0, false);
    EXPECT_EQ(Dlg->height(), TDlgShowNews::cMaxHeight);
    Dlg->btnNext->click();
    EXPECT_EQ(Dlg->height(), TDlgShowNews::cMinHeight);
    // A lower bound only: one resize for each of the two items, with room for extra ones during
    // layout.
    EXPECT_GE(Resizes, 2);
    // No item at all: the viewer says so and nothing runs.
    Dlg->SetNewsItemIndex(7);
    // Index 7 is past the two items added.
    Dlg->DisplayItem(Dlg->CurrItem());
    EXPECT_EQ(Dlg->windowTitle(), "Geen nieuws beschikbaar");
    EXPECT_FALSE(Dlg->timerMarkAsRead->isActive());
}

} // namespace
