// The image-list viewer as the user sees it (offscreen): the lists page, a list's pictures with
// the "no image" picture for a missing one, and "/SHOW IMAGELISTS" on the main window.

#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uCommandEngine.h"
#include "uFormImageListViewer.h"
#include "uFormMain.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

QImage Solid(QRgb aColour) {
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(aColour);
    return image;
}

// How many pixels of the item's row are near aColour.
int PixelsNear(QListWidget* aList, int aRow, QColor aColour, int aTolerance = 30) {
    const QRect rect = aList->visualItemRect(aList->item(aRow));
    const QImage image = aList->viewport()->grab().toImage();
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom() && y < image.height(); ++y)
        for (int x = rect.left(); x <= rect.right() && x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += std::abs(c.red() - aColour.red()) + std::abs(c.green() - aColour.green()) +
                         std::abs(c.blue() - aColour.blue()) <
                     aTolerance;
        }
    return count;
}

} // namespace

TEST(FormImageListViewerTest, ShowsTheListsAndThePicturesOfTheChosenList) {
    auto list = std::make_shared<TImageList>();
    list->AddSource(QStringLiteral("red")).Bitmap = Solid(qRgb(220, 20, 20));
    list->AddSource(QStringLiteral("none"));
    list->AddSource(QStringLiteral("blue")).Bitmap = Solid(qRgb(20, 20, 220));
    TFormImageListViewer viewer(nullptr);
    viewer.SetImageLists({{QStringLiteral("ilMarkers"), list}, {QStringLiteral("ilNothing"), nullptr}});
    viewer.show();
    ASSERT_TRUE(WaitFor([&] { return viewer.isVisible(); }));
    EXPECT_EQ(viewer.tcPages->currentWidget(), viewer.tiLists);
    ASSERT_EQ(viewer.lbLists->count(), 2);
    EXPECT_TRUE(viewer.lbLists->item(0)->text().startsWith(QStringLiteral("ilMarkers")));
    EXPECT_EQ(viewer.lbLists->visualItemRect(viewer.lbLists->item(0)).height(),
              TFormImageListViewer::cItemHeight);

    viewer.lbListsItemClick(viewer.lbLists->item(0));
    EXPECT_EQ(viewer.tcPages->currentWidget(), viewer.tiList);
    EXPECT_EQ(viewer.lblSubmenuTitle->text(), QStringLiteral("Imagelist 'ilMarkers' (3)"));
    ASSERT_EQ(viewer.lbList->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(viewer.lbList->item(i)->text(), QStringLiteral("Image %1").arg(i));
    QApplication::processEvents();
    // Each row shows its own picture; the missing one shows the "no image" cross.
    EXPECT_GT(PixelsNear(viewer.lbList, 0, QColor(220, 20, 20)), 200);
    EXPECT_EQ(PixelsNear(viewer.lbList, 0, QColor(20, 20, 220)), 0);
    EXPECT_GT(PixelsNear(viewer.lbList, 1, QColor(0xB0, 0x30, 0x30), 60), 20);
    EXPECT_GT(PixelsNear(viewer.lbList, 2, QColor(20, 20, 220)), 200);
    // The line's text is drawn in the list's blue-grey.
    EXPECT_GT(PixelsNear(viewer.lbList, 2, QColor::fromRgba(TFormImageListViewer::cImageTextColour), 60), 5);

    // An item without a list shows the page and nothing new; back leads to the lists.
    viewer.lbListsItemClick(viewer.lbList->item(0));
    EXPECT_EQ(viewer.tcPages->currentWidget(), viewer.tiList);
    viewer.btnBack->click();
    EXPECT_EQ(viewer.tcPages->currentWidget(), viewer.tiLists);
    viewer.lbListsItemClick(viewer.lbLists->item(1));
    EXPECT_EQ(viewer.lblSubmenuTitle->text(), QStringLiteral("Imagelist 'ilMarkers' (3)"));
}

TEST(FormImageListViewerTest, ShowImageListsOpensOneViewerWithTheMapsLists) {
    TMainWindowProfile profile;
    profile.Prepare();
    profile.Write(gIniFilename, QStringLiteral("[general]\nautosaveintervalsec=600\n"));
    ASSERT_TRUE(BeginMainWindowTest(profile.Home() + "/test-log.txt"));
    InitializeCommandEngine();
    std::unique_ptr<TFormMain> form;
    StartMainWindow(form);

    DoCommands(QStringLiteral("/SHOW IMAGELISTS"));
    TFormImageListViewer* viewer = TFormImageListViewer::Instance();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->parentWidget(), form.get());
    ASSERT_EQ(viewer->lbLists->count(), 2);
    EXPECT_TRUE(viewer->lbLists->item(0)->text().startsWith(QStringLiteral("ilMarkers")));
    EXPECT_TRUE(viewer->lbLists->item(1)->text().startsWith(QStringLiteral("ilButtons")));
    viewer->lbListsItemClick(viewer->lbLists->item(1));
    EXPECT_TRUE(viewer->lblSubmenuTitle->text().startsWith(QStringLiteral("Imagelist 'ilButtons' (")));
    // A second command shows the same window; closing frees it.
    DoCommands(QStringLiteral("/SHOW IMAGELISTS"));
    EXPECT_EQ(TFormImageListViewer::Instance(), viewer);
    EXPECT_EQ(viewer->tcPages->currentWidget(), viewer->tiLists);
    viewer->close();
    EXPECT_TRUE(WaitFor([] { return TFormImageListViewer::Instance() == nullptr; }));

    EndMainWindow(form);
    FinalizeCommandEngine();
    EndMainWindowServices();
}
