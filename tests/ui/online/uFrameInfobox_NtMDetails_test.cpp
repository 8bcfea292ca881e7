// The notices info box over a real map control: the notice looked up by the shape for every
// display, the category rule, the sanitised body, the body heights and the clipboard text.

#include "TestSupport.h"
#include "uECNativeMap.h"
#include "uECShapes.h"
#include "uFrameInfobox_NtMDetails.h"
#include "uHTMLText.h"
#include "uNotices.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The map is created with the layer as its Qt parent, so the layer's destructor frees it and no
// delete is needed. The layer itself is shown because isVisible() on a child widget is true only
// when its ancestors are shown too.
struct TChart {
    QWidget Layer;
    TECNativeMap* Map;
    TChart() : Map(new TECNativeMap(&Layer)) {
        Layer.resize(900, 800);
        Map->setGeometry(0, 0, 900, 800);
        Map->setCenter(52.37, 4.9);
        Map->SetZoom(12);
        Layer.show();
    }
};

// A notices list with one notice and a box that finds it through its hash.
struct TBoxFixture {
    // Box becomes a child of the chart's layer, so Chart has to be declared, and thus built,
    // before it. The hash is read after UpdateHashMD5(), once the name, category, address and note
    // are set.
    TBoxFixture() : Group(QStringLiteral("NtM")), Box(&Chart.Layer) {
        Notice = Notices.Add(std::make_unique<TNotice>(52.37, 4.9));
        Notice->SetName(QStringLiteral("Brug Zaandam"));
        Notice->SetCategory(QStringLiteral("Verbod en stremming"));
        Notice->SetAddress(QStringLiteral("NtM 2024/17"));
        Notice->SetNote(QStringLiteral("Gesloten<br/>wegens onderhoud"));
        Notice->UpdateHashMD5();
        Marker = Group.Markers().Add(52.37, 4.9);
        Hash = Notice->HashMD5();
        Box.SetMap(Chart.Map);
        Box.SetNoticeLookup([this](const TECShape* aShape) -> const TNotice* {
            if (aShape != Marker)
                return nullptr;
            // The list is searched anew on each call instead of returning the stored Notice
            // pointer, so a cleared list yields null rather than a pointer to a notice that is
            // gone.
            for (int i = 0; i < Notices.Count(); ++i)
                if (Notices.Item(i)->HashMD5() == Hash)
                    return Notices.Item(i);
            return nullptr;
        });
    }
    // DnTimerLayoutFix() is called directly so that a test need not wait for it, and the event
    // pass lets Qt finish pending layout before heights and visibility are read.
    void Show() {
        Box.ShowInfo(Marker->WeakRef().lock());
        Box.DnTimerLayoutFix();
        QApplication::processEvents();
    }

    TChart Chart;
    TNotices Notices;
    TNotice* Notice = nullptr;
    TECShapes Group;
    TECShapeMarker* Marker = nullptr;
    QString Hash;
    // Declared last so that it is destroyed first: before the layer, which as its Qt parent would
    // otherwise try to delete a member object, and before the list that its lookup reads.
    TFrameInfobox_NtMDetails Box;
};

} // namespace

TEST(NtMInfobox, ShowsTheNoticeByItsHashWithTheCategoryRule) {
    TBoxFixture fx;
    fx.Show();
    EXPECT_EQ(fx.Box.lblTitle->text().trimmed(), QStringLiteral("Brug Zaandam"));
    EXPECT_EQ(fx.Box.lblCategory->text(), QStringLiteral("Stremming")) << "the rule's order, not the text's";
    EXPECT_EQ(fx.Box.lblAddress->text(), QStringLiteral("Ref.: NtM 2024/17"));
    EXPECT_EQ(fx.Box.NoticeHashMD5(), fx.Hash);
    EXPECT_TRUE(fx.Box.bodyWidget->isVisible());
    EXPECT_FALSE(fx.Box.lblLat->text().isEmpty());

    // The list is rebuilt: the old notice is gone and a new one has another hash.
    fx.Notices.Clear();
    // The list is empty now, so the lookup returns null and the box must drop the title, body and
    // hash of the earlier display. fx.Notice may not be used from here on.
    fx.Show();
    EXPECT_EQ(fx.Box.lblTitle->text().trimmed(), QStringLiteral("Geen informatie beschikbaar"));
    EXPECT_FALSE(fx.Box.bodyWidget->isVisible());
    EXPECT_TRUE(fx.Box.NoticeHashMD5().isEmpty());
}

TEST(NtMInfobox, TheBodyIsSanitisedAndItsAreaAtLeast200High) {
    struct TCase {
        const char* Name;
        QString Note;
        int MinHeight;
        int MaxHeight;
    };
    QString tall;
    for (int i = 0; i < 20; ++i)
        tall += QStringLiteral("Regel %1<br/>").arg(i);
    // The least text area is 200 high and 12 is added to it, so a short text gives exactly 212.
    // The tall case starts at 213, which needs its twenty lines to take more than 200.
    const std::vector<TCase> cases = {
        {"a short body", QStringLiteral("Kort"), 212, 212},
        {"a tall body", tall, 213, 2000},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBoxFixture fx;
        fx.Notice->SetNote(c.Note);
        fx.Show();
        // The wrapped height is measured at the real viewport width, so the expectation follows
        // the fonts of the machine. A text of 340 must give a scroll area of 352; up to 200 the
        // limits of the case decide alone.
        const int text = fx.Box.lblNotice->heightForWidth(fx.Box.ScrollBox->viewport()->width());
        EXPECT_GE(fx.Box.ScrollBox->height(), c.MinHeight);
        EXPECT_LE(fx.Box.ScrollBox->height(), c.MaxHeight);
        // Laid out as the user sees it: the position row below the text, inside the box.
        EXPECT_GT(fx.Box.layoutPosition->y(), fx.Box.ScrollBox->geometry().bottom());
        EXPECT_LE(fx.Box.lblAddress->mapTo(&fx.Box, QPoint(0, fx.Box.lblAddress->height())).y(),
                  fx.Box.height());
        if (text > 200) {
            EXPECT_EQ(fx.Box.ScrollBox->height(), text + 12);
        }
    }
    // Server HTML: a script link and an image from the network do not survive.
    TBoxFixture fx;
    // The ordinary https link stands beside the two forbidden parts to show that the sanitiser
    // picks out what it removes and does not simply drop every link.
    fx.Notice->SetNote(QStringLiteral("<a href=\"javascript:x()\">x</a><img src=\"http://127.0.0.1:1/p.png\">"
                                      "<a href=\"https://example.invalid/a\">ok</a>"));
    fx.Show();
    const QString html = fx.Box.lblNotice->HTML();
    EXPECT_FALSE(html.contains("<img")) << html.toStdString();
    EXPECT_FALSE(html.contains("href=\"javascript")) << html.toStdString();
    EXPECT_TRUE(html.contains("href=\"https://example.invalid/a\"")) << html.toStdString();
}

TEST(NtMInfobox, TheClipboardTextHasItsLinesAndTheRouteButtonItsPicture) {
    TBoxFixture fx;
    fx.Notice->SetNote(QStringLiteral("Gesloten"));
    fx.Show();
    // Nine parts: five lines of title and fields, the body's heading, one body line, and two empty
    // strings because the text ends in two line breaks. The assertion on the size comes first
    // since the indexing below needs all nine.
    QStringList lines = fx.Box.ClipboardContent().toString().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 9) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("BRUG ZAANDAM"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Bron     : "))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("Categorie: Stremming"));
    EXPECT_EQ(lines[3], QStringLiteral("Adres    : Ref.: NtM 2024/17"));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("Position : ")));
    EXPECT_EQ(lines[5], QStringLiteral("Bericht:"));
    EXPECT_EQ(lines[6], QStringLiteral("Gesloten"));
    EXPECT_TRUE(lines[7].isEmpty() && lines[8].isEmpty());

    // Three spellings of the line break's neighbourhood are covered: upper case without a space
    // and lower case with one. Two more body lines turn the nine parts into eleven.
    fx.Notice->SetNote(QStringLiteral("Een<BR/>twee<br />drie"));
    fx.Show();
    lines = fx.Box.ClipboardContent().toString().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.mid(6, 3), (QStringList{"Een", "twee", "drie"}));

    fx.Box.SetEnableAddToRoute(true);
    EXPECT_EQ(fx.Box.RouteImageIndex(), 2);
    // Adding to the route is still enabled here, yet the picture goes from 2 to 1, so a disabled
    // route request takes precedence.
    fx.Box.SetEnableRouteRequest(false);
    EXPECT_FALSE(fx.Box.btnRoute->isEnabled());
    EXPECT_EQ(fx.Box.RouteImageIndex(), 1);
}
