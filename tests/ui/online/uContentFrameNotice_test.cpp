// The one-notice side panel over a real marker: the notice found through the lookup, the
// category rule, the sanitised body, the reference and position, the parts hidden for a
// marker of no notice, the route button in route-selection mode, and what the user sees.

#include "TestSupport.h"
#include "uContentFrameNotice.h"
#include "uECShapes.h"
#include "uHTMLText.h"
#include "uNotices.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

struct TPanelFixture {
    TPanelFixture() : Group(QStringLiteral("notification")) {
        Notice = Notices.Add(std::make_unique<TNotice>(52.37, 4.9));
        Notice->SetName(QStringLiteral("Brug Zaandam"));
        Notice->SetCategory(QStringLiteral("Verbod en stremming"));
        Notice->SetAddress(QStringLiteral("NtM 2024/17"));
        Notice->SetNote(QStringLiteral("Gesloten<br/>wegens <script>alert(1)</script>onderhoud"));
        Notice->UpdateHashMD5();
        Marker = Group.Markers().Add(52.37, 4.9);
        Marker->SetName(Notice->Name());
        QImage picture(24, 24, QImage::Format_ARGB32);
        picture.fill(qRgb(200, 0, 0));
        Marker->SetGraphic(picture, true);
    }
    // The panel as the chart makes it: through the lookup of the current list.
    std::unique_ptr<TContentFrameNotice> Make(TECShapeMarker* aMarker) {
        auto panel = std::make_unique<TContentFrameNotice>(nullptr, aMarker);
        panel->SetNoticeLookup([this](const TECShape* aShape) -> const TNotice* {
            return aShape == Marker && Listed ? Notice : nullptr;
        });
        panel->AfterConstruction();
        panel->resize(400, 600);
        panel->show();
        QApplication::processEvents();
        return panel;
    }

    TNotices Notices;
    TNotice* Notice = nullptr;
    TECShapes Group;
    TECShapeMarker* Marker = nullptr;
    bool Listed = true;
};

bool Near(QRgb aPixel, QRgb aWanted, int aTolerance = 30) {
    return std::abs(qRed(aPixel) - qRed(aWanted)) <= aTolerance &&
           std::abs(qGreen(aPixel) - qGreen(aWanted)) <= aTolerance &&
           std::abs(qBlue(aPixel) - qBlue(aWanted)) <= aTolerance;
}

} // namespace

TEST(ContentFrameNotice, ShowsTheNoticeOfItsMarker) {
    TPanelFixture fx;
    auto panel = fx.Make(fx.Marker);
    EXPECT_EQ(panel->lblNoticeTitle->text(), QStringLiteral("Brug Zaandam"));
    EXPECT_EQ(panel->lblCategory->text(), QStringLiteral("Stremming")) << "the rule's order, not the text's";
    EXPECT_EQ(panel->lblReference->text(), QStringLiteral("Ref.: NtM 2024/17"));
    EXPECT_FALSE(panel->lblLat->text().isEmpty());
    EXPECT_FALSE(panel->lblLng->text().isEmpty());
    EXPECT_EQ(panel->NoticeHashMD5(), fx.Notice->HashMD5());
    // The server's HTML keeps its line break but no script.
    EXPECT_TRUE(panel->lblNotice->HTML().contains(QStringLiteral("<br")));
    EXPECT_FALSE(panel->lblNotice->HTML().contains(QStringLiteral("<script")));
    for (QWidget* part : {static_cast<QWidget*>(panel->ScrollBox), panel->layoutCategory,
                          static_cast<QWidget*>(panel->lblReference), panel->layoutPosition})
        EXPECT_TRUE(part->isVisible());

    // What the user sees: the yellow title strip with the marker's red picture on it.
    const QImage shot = panel->grab().toImage();
    const QPoint strip =
        panel->rectNoticeTitle->mapTo(panel.get(), QPoint(panel->rectNoticeTitle->width() - 4, 4));
    EXPECT_TRUE(Near(shot.pixel(strip), qRgb(0xF5, 0xE1, 0x1C))) << std::hex << shot.pixel(strip);
    const QPoint picture = panel->imgHeader->mapTo(panel.get(), panel->imgHeader->rect().center());
    EXPECT_TRUE(Near(shot.pixel(picture), qRgb(200, 0, 0))) << std::hex << shot.pixel(picture);
}

TEST(ContentFrameNotice, KeepsItsPartsHiddenForAMarkerOfNoNotice) {
    TPanelFixture fx;
    fx.Listed = false; // the list was replaced: the marker stands for no current notice
    auto panel = fx.Make(fx.Marker);
    for (QWidget* part : {static_cast<QWidget*>(panel->ScrollBox), panel->layoutCategory,
                          static_cast<QWidget*>(panel->lblReference), panel->layoutPosition})
        EXPECT_FALSE(part->isVisible());
    EXPECT_TRUE(panel->NoticeHashMD5().isEmpty());
}

TEST(ContentFrameNotice, KeepsTheHashOfTheLastNoticeAfterItsMarkerWent) {
    TPanelFixture fx;
    auto panel = fx.Make(fx.Marker);
    const QString hash = panel->NoticeHashMD5();
    panel->DetachMarker();
    panel->Display();
    EXPECT_EQ(panel->NoticeHashMD5(), hash);
    EXPECT_FALSE(panel->layoutCategory->isVisible());
}

TEST(ContentFrameNotice, HidesTheRouteButtonWhileRoutesAreSelected) {
    TPanelFixture fx;
    auto panel = fx.Make(fx.Marker);
    ASSERT_NE(panel->btnRoute, nullptr);
    panel->SetRouteSelectionMode(true);
    EXPECT_FALSE(panel->btnRoute->isVisible());
    panel->SetRouteSelectionMode(false);
    EXPECT_TRUE(panel->btnRoute->isVisible());
}

TEST(ContentFrameNotice, WithoutALookupReadsTheMarkersItem) {
    TPanelFixture fx;
    fx.Marker->setItem(fx.Notice);
    TContentFrameNotice::SetDefaultNoticeLookup(nullptr);
    TContentFrameNotice panel(nullptr, fx.Marker);
    panel.AfterConstruction();
    EXPECT_EQ(panel.lblNoticeTitle->text(), QStringLiteral("Brug Zaandam"));
}
