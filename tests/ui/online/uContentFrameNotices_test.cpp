// The notices side panel offscreen: the empty page and its update button against a server
// that does not answer and one that is slow, the three groups with their headers and rows as drawn, the
// search box, and rows that lead to the map by the notice's hash, also across a rebuilt list.

#include "../../model/SettingsTestSupport.h"
#include "SlowHttpsServer.h"
#include "TestSupport.h"
#include "uCheckInternet.h"
#include "uContentFrameNotices.h"
#include "uDM_UpdateService.h"
#include "uDateTime.h"
#include "uNotices.h"
#include "uPalette.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TNotice* AddNotice(TNotices& aList, const QString& aName, bool aNew, bool aDeleted) {
    aList.SetLastUpdated(NowLocal()); // a fetched list
    TNotice* notice = aList.Add(std::make_unique<TNotice>(52.1, 5.1));
    notice->SetName(aName);
    notice->SetCategory(QStringLiteral("Verbod en stremming"));
    notice->SetNote(aName);
    notice->UpdateHashMD5();
    notice->SetIsNew(aNew);
    notice->SetMarkDeleted(aDeleted);
    return notice;
}

QStringList Rows(const QListWidget* aList) {
    QStringList rows;
    for (int i = 0; i < aList->count(); ++i)
        if (!aList->item(i)->isHidden())
            rows << aList->item(i)->text().section('\n', 0, 0);
    return rows;
}

// The one authority of this program's TLS servers (the update service reaches its server over
// https only).
TLoopbackPki& Pki() {
    static TLoopbackPki pki(QStringLiteral("Notices Test CA"), {"127.0.0.1"});
    return pki;
}

struct TPanelFixture {
    TPanelFixture() : Panel(nullptr) {
        Checker.SetSkipTest(true);
        Service.SetCheckInternet(&Checker);
        Service.SetRequestTimeoutMs(2000);
        Service.SetMasterControlfile("updates.json");
        Panel.SetUpdateService(&Service);
        Panel.resize(420, 640);
        Panel.show();
        Notices.SetLoaded(true);
    }
    TCheckInternet Checker;
    TDM_UpdateService Service;
    TNotices Notices;
    TContentFrameNotices Panel;
};

} // namespace

TEST(NoticesPanel, AnEmptyListOffersAnUpdateThatReportsNoInternet) {
    TPanelFixture fx;
    // A server that is not there: nothing listens on this loopback port.
    fx.Service.SetMasterURL("https://127.0.0.1:9/u");
    fx.Panel.SetNotices(&fx.Notices);
    EXPECT_EQ(fx.Panel.TabControl->currentWidget(), fx.Panel.tiNoNotices);
    EXPECT_TRUE(fx.Panel.lblNoItems1->isVisible());
    EXPECT_EQ(fx.Panel.lblNoItems1->text(), QStringLiteral("Geen nieuws op dit moment"));
    EXPECT_FALSE(fx.Panel.lblLastUpdated->isVisible());
    fx.Panel.btnUpdate->click();
    EXPECT_TRUE(WaitFor([&] {
        return fx.Panel.lblUpdate->text() == QStringLiteral("Geen internet beschikbaar");
    })) << fx.Panel.lblUpdate->text().toStdString();
    EXPECT_FALSE(fx.Service.IsUpdating());
}

// The empty page as the user sees it: a drawn clock above its texts (its hands meet in the
// middle, where a missing character's box would be hollow) and no empty hint strip at the top.
TEST(NoticesPanel, TheEmptyPageShowsItsClockAndNoEmptyHintStrip) {
    TPanelFixture fx;
    fx.Service.SetMasterURL("https://127.0.0.1:9/u");
    fx.Panel.SetNotices(&fx.Notices);
    QApplication::processEvents();
    const QImage image = fx.Panel.grab().toImage();
    auto near = [](QColor aA, QColor aB, int aTolerance) {
        return std::abs(aA.red() - aB.red()) <= aTolerance &&
               std::abs(aA.green() - aB.green()) <= aTolerance &&
               std::abs(aA.blue() - aB.blue()) <= aTolerance;
    };
    int hintPixels = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < image.width(); ++x)
            hintPixels += near(image.pixelColor(x, y), TPalette::HintFill, 2) ? 1 : 0;
    EXPECT_EQ(hintPixels, 0) << "an empty hint strip is drawn";

    // The clock's ink between the top of the page and its first text.
    const int top = fx.Panel.tiNoNotices->mapTo(&fx.Panel, QPoint(0, 0)).y();
    const int bottom = fx.Panel.lblNoItems1->mapTo(&fx.Panel, QPoint(0, 0)).y();
    QRect ink;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixelColor(x, y), TPalette::EmptyGlyph, 24))
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty()) << "no picture above the texts";
    EXPECT_GE(ink.width(), 40);
    EXPECT_LE(std::abs(ink.width() - ink.height()), 4);
    EXPECT_TRUE(near(image.pixelColor(ink.center()), TPalette::EmptyGlyph, 24)) << "the middle is empty";
}

// The update button against an update server that takes two seconds: the click returns before
// the server has answered, the panel's timers go on meanwhile, and the answer shows
// as before (a run that starts, or the text that there is no internet).
TEST(NoticesPanel, TheUpdateButtonLeavesThePanelLiveWhileTheServerIsSlow) {
    ASSERT_TRUE(Pki().Ok) << "openssl could not make the test certificates";
    struct TCase {
        int Status;
        bool RunStarts;
    };
    for (const TCase& c : {TCase{200, true}, TCase{503, false}}) {
        SCOPED_TRACE(c.Status);
        TSlowHttpsServer server(Pki(), c.Status, 2000);
        TSettingsFixture settings;
        Settings = settings.Root.get(); // a run starts only with the program's settings
        const auto noSettings = qScopeGuard([] { Settings = nullptr; });
        TPanelFixture fx;
        fx.Service.SetRequestTimeoutMs(10000); // well beyond the server's delay
        fx.Service.SetMasterURL(server.Url("/u"));
        fx.Panel.SetNotices(&fx.Notices);
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(50);
        fx.Panel.btnUpdate->click();
        EXPECT_EQ(server.Answered(), 0);
        EXPECT_TRUE(fx.Panel.lblUpdate->text().isEmpty());
        if (c.RunStarts)
            ASSERT_TRUE(WaitFor([&] { return server.Requests() >= 2; }, std::chrono::seconds(15)));
        else
            ASSERT_TRUE(WaitFor(
                [&] { return fx.Panel.lblUpdate->text() == QStringLiteral("Geen internet beschikbaar"); },
                std::chrono::seconds(15)));
        EXPECT_GE(ticks, 10);
        EXPECT_EQ(fx.Panel.lblUpdate->text() == QStringLiteral("Geen internet beschikbaar"), !c.RunStarts);
        // A run that started ends before the service goes.
        EXPECT_TRUE(WaitFor([&] { return !fx.Service.IsUpdating(); }, std::chrono::seconds(15)));
    }
}

// A panel closed while its question is under way goes at once; the answer that comes later
// touches nothing of it.
TEST(NoticesPanel, APanelClosedWhileTheButtonAsksGoesAtOnce) {
    ASSERT_TRUE(Pki().Ok) << "openssl could not make the test certificates";
    TSlowHttpsServer server(Pki(), 503, 2000);
    TPanelFixture fx;
    fx.Service.SetRequestTimeoutMs(10000); // well beyond the server's delay
    fx.Service.SetMasterURL(server.Url("/u"));
    auto* panel = new TContentFrameNotices(nullptr);
    panel->SetUpdateService(&fx.Service);
    panel->SetNotices(&fx.Notices);
    panel->show();
    panel->btnUpdate->click();
    ASSERT_TRUE(WaitFor([&] { return server.Requests() == 1; }));
    delete panel;
    EXPECT_EQ(server.Answered(), 0);
    ASSERT_TRUE(WaitFor([&] { return server.Answered() == 1; }, std::chrono::seconds(15)));
    WaitFor([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(fx.Service.IsUpdating());
}

TEST(NoticesPanel, GroupsHaveHeadersOnlyWhenTheyHoldNotices) {
    struct TCase {
        const char* Name;
        int New, Current, Expired;
        QStringList Headers;
    };
    for (const TCase& c : std::vector<TCase>{
             {"five current", 0, 5, 0, {"5 berichten"}},
             {"all three", 2, 1, 3, {"2 nieuwe berichten", "1 berichten", "3 verlopen berichten"}}}) {
        SCOPED_TRACE(c.Name);
        TPanelFixture fx;
        int n = 0;
        for (int i = 0; i < c.New; ++i)
            AddNotice(fx.Notices, QStringLiteral("new %1").arg(n++), true, false);
        for (int i = 0; i < c.Current; ++i)
            AddNotice(fx.Notices, QStringLiteral("current %1").arg(n++), false, false);
        for (int i = 0; i < c.Expired; ++i)
            AddNotice(fx.Notices, QStringLiteral("expired %1").arg(n++), false, true);
        fx.Panel.SetNotices(&fx.Notices);
        QApplication::processEvents();
        EXPECT_EQ(fx.Panel.TabControl->currentWidget(), fx.Panel.tiNotices);
        QStringList headers;
        int rows = 0;
        for (int i = 0; i < fx.Panel.ListBox->count(); ++i) {
            const QListWidgetItem* item = fx.Panel.ListBox->item(i);
            if (item->data(TContentFrameNotices::cHeaderRole).toBool()) {
                headers << item->text();
                EXPECT_EQ(item->sizeHint().height(), 30);
            } else {
                ++rows;
                EXPECT_EQ(item->sizeHint().height(), 60);
                EXPECT_TRUE(item->text().contains("Verbod en stremming")) << "the category as stored";
            }
        }
        EXPECT_EQ(headers, c.Headers);
        EXPECT_EQ(rows, c.New + c.Current + c.Expired);
        // What the user sees: the first header's band drawn in its colour.
        const QImage image = fx.Panel.grab().toImage();
        const QRect header = fx.Panel.ListBox->visualItemRect(fx.Panel.ListBox->item(0));
        const QPoint at = fx.Panel.ListBox->viewport()->mapTo(&fx.Panel, header.topRight() + QPoint(-4, 4));
        EXPECT_EQ(QColor(image.pixel(at)), QColor(0xE4, 0xE8, 0xF0));
    }
}

TEST(NoticesPanel, RowsLeadToTheMapByHashAndFollowARebuiltList) {
    TPanelFixture fx;
    AddNotice(fx.Notices, "Sluis Ijmuiden", false, false);
    TNotice* bridge = AddNotice(fx.Notices, "Brug Zaandam", false, false);
    fx.Panel.SetNotices(&fx.Notices);
    QStringList located;
    fx.Panel.OnLocateOnMap = [&](TObject*, const QString& aHash) { located << aHash; };
    const QString hash = bridge->HashMD5();
    fx.Panel.SelectNotice(hash);
    EXPECT_EQ(fx.Panel.ListBox->currentItem()->data(TContentFrameNotices::cHashRole).toString(), hash);
    EXPECT_TRUE(located.isEmpty()) << "selecting from the map does not go back to the map";
    emit fx.Panel.ListBox->itemClicked(fx.Panel.ListBox->currentItem());
    EXPECT_EQ(located, QStringList{hash});

    // The list is rebuilt by an update: the row of the same notice still carries its hash.
    fx.Notices.Clear();
    AddNotice(fx.Notices, "Brug Zaandam", true, false);
    fx.Panel.RefreshDisplay();
    fx.Panel.SelectNotice(hash);
    ASSERT_NE(fx.Panel.ListBox->currentItem(), nullptr);
    EXPECT_EQ(fx.Panel.ListBox->currentItem()->text().section('\n', 0, 0), "Brug Zaandam");

    fx.Panel.SearchBox1->setText("zaan");
    EXPECT_EQ(Rows(fx.Panel.ListBox), (QStringList{"1 nieuwe berichten", "Brug Zaandam"}));
}
