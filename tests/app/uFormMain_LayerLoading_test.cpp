// What the main window shows of the data layers' loading, in the real window on the demo
// profile (its lock and bridge layers): the start-up overlay counts the layers as they arrive,
// the data-layers page shows each layer as it arrives while "/LAYERS LOAD" reloads them, and
// the about page holds its update button meanwhile.

#include "DemoMainWindowProfile.h"
#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uCommandEngine.h"
#include "uFormMain.h"
#include "uFormMain_SideBar.h"
#include "uFrameInitialize.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uFrameSettings_about.h"
#include "uFrameSettings_layers.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uLayers.h"
#include "uLogging.h"
#include "uMapLayerLoading.h"
#include "uSettingsObject.h"
#include "uSettingsType_Helper.h"
#include "uSideMenu.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

class DemoLayerLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TDemoMainWindowProfile::Available())
            GTEST_SKIP() << "gmt is not installed (Debian packages gmt and gmt-gshhg-full): no demo profile";
        ASSERT_TRUE(fDemo.Prepare());
        ASSERT_TRUE(BeginMainWindowTest(fDemo.Paths().Root + "/test-log.txt"));
        InitializeCommandEngine();
        paramDisableAutosave = true;
        paramDisableAutoUpdate = true;
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
        InstallMapLayerLoading();
        StartMainWindow(fForm);
        ASSERT_TRUE(
            WaitFor([this] { return LoadEnded() && Layers().HasDataLayers(); }, std::chrono::seconds(60)))
            << "the start-up loads the demo's layers";
        ASSERT_EQ(List()->Count(), 2) << "the demo's locks and bridges";
    }
    void TearDown() override {
        TFrameInitialize::Done();
        EndMainWindow(fForm);
        FinalizeCommandEngine();
        paramDisableAutosave = false;
        paramDisableAutoUpdate = false;
        gLayerLoadStatus = TLayerLoadStatus::llsNone;
        EndMainWindowServices();
    }

    TFrameMapLayers& Layers() const { return fForm->FrameMap()->DataLayers(); }
    TLayers* List() const { return fForm->SettingsRoot()->Layers(); }
    bool LoadEnded() const {
        return gLayerLoadStatus == TLayerLoadStatus::llsNone && !Layers().LayersLoading();
    }
    // The layer's place in the list, counted from 1, as the user reads it.
    int PlaceOf(const TLayer* aLayer) const {
        const std::vector<TLayer*>& list = List()->Layers();
        return int(std::find(list.begin(), list.end(), aLayer) - list.begin()) + 1;
    }
    TFrameSettings_Custom* OpenPage(TSettingsType aType) {
        TFrameSettings_Custom* page =
            fForm->SideBar()->ShowSettingsDetails(aType, fForm->SideBar()->SettingsObjectOf(aType));
        EXPECT_TRUE(WaitFor([&] { return page && page->isVisible(); }));
        return page;
    }
    // "/LAYERS LOAD" as typed; aBefore and aAfterLayer look right after the window's own
    // handlers of the load's start and of each layer's arrival.
    void Reload(const std::function<void()>& aBefore, const std::function<void(TLayer*)>& aAfterLayer) {
        const TFrameMapLayers::TNotifyEvent before = Layers().OnBeforeLoadLayers;
        const TFrameMapLayers::TLayerEvent afterLayer = Layers().OnAfterLoadLayer;
        Layers().OnBeforeLoadLayers = [&](QObject* aSender) {
            if (before)
                before(aSender);
            aBefore();
        };
        Layers().OnAfterLoadLayer = [&](QObject* aSender, TLayer* aLayer) {
            if (afterLayer)
                afterLayer(aSender, aLayer);
            aAfterLayer(aLayer);
        };
        DoCommands(QStringLiteral("/LAYERS LOAD"));
        EXPECT_TRUE(WaitFor([this] { return LoadEnded(); }, std::chrono::seconds(60)));
        Layers().OnBeforeLoadLayers = before;
        Layers().OnAfterLoadLayer = afterLayer;
    }

    TDemoMainWindowProfile fDemo;
    std::unique_ptr<TFormMain> fForm;
};

// How many dark pixels aWidget shows inside aTop's picture: text written there.
int InkOf(const QImage& aTop, QWidget* aTopWidget, QWidget* aWidget) {
    const QRect rect =
        QRect(aWidget->mapTo(aTopWidget, QPoint(0, 0)), aWidget->size()).intersected(aTop.rect());
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ink += qGray(aTop.pixel(x, y)) < 128 ? 1 : 0;
    return ink;
}

TEST_F(DemoLayerLoadingTest, TheStartUpOverlayCountsTheLayersAsTheyArrive) {
    // The overlay as a first-time run or a reset shows it over the chart.
    TFrameInitialize::Display(fForm->layoutMain);
    TFrameInitialize* overlay = TFrameInitialize::Instance();
    ASSERT_NE(overlay, nullptr);
    QStringList seen;
    QStringList expected{QStringLiteral("Kaartgegevens laden (0 van 2)")};
    int inked = 0;
    Reload([&] { seen << overlay->lblStatus->text(); },
           [&](TLayer* aLayer) {
               seen << overlay->lblStatus->text();
               expected << QStringLiteral("Kaartgegevens laden (%1 van 2)").arg(PlaceOf(aLayer));
               // Written on the overlay the user sees, while the next layer still loads.
               const QImage window = fForm->grab().toImage();
               inked += InkOf(window, fForm.get(), overlay->lblStatus) > 20 ? 1 : 0;
           });
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(expected.mid(1), (QStringList{QStringLiteral("Kaartgegevens laden (1 van 2)"),
                                            QStringLiteral("Kaartgegevens laden (2 van 2)")}))
        << "the demo's layers load in list order";
    EXPECT_EQ(inked, 2);
    // The overlay still covers the chart when the load has ended, the last count on it.
    const QImage window = fForm->grab().toImage();
    const QPoint corner = fForm->layoutMain->mapTo(fForm.get(), QPoint(5, 5));
    EXPECT_EQ(window.pixelColor(corner), QColor(Qt::white));
    EXPECT_EQ(overlay->lblStatus->text(), QStringLiteral("Kaartgegevens laden (2 van 2)"));
}

TEST_F(DemoLayerLoadingTest, TheDataLayersPageShowsEachLayerAsItArrivesDuringAReload) {
    auto* page = dynamic_cast<TFrameSettings_layers*>(OpenPage(TSettingsType::stLayers));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->ItemsCount(), 2);
    // Whether the layer's row shows its check mark (both demo layers are shown on the chart).
    const auto checkDrawn = [page](QListWidgetItem* aRow) {
        // The row's place (the list lays out its new rows first, as it does before it paints).
        const QRect row = page->lbSettings->visualItemRect(aRow);
        QWidget* window = page->window();
        const QRect r(page->lbSettings->viewport()->mapTo(window, row.topLeft()), row.size());
        const QImage image = window->grab().toImage();
        for (int x = r.right() - 34; x <= r.right() - 12; ++x)
            for (int y = r.center().y() - 11; y <= r.center().y() + 11; ++y)
                if (image.valid(x, y) && std::abs(qRed(image.pixel(x, y)) - 0x46) < 40 &&
                    std::abs(qGreen(image.pixel(x, y)) - 0x63) < 40 &&
                    std::abs(qBlue(image.pixel(x, y)) - 0xCA) < 40)
                    return true;
        return false;
    };
    int rowsAtStart = -1;
    std::vector<int> rowsOnArrival;
    int shownAsLoaded = 0;
    Reload([&] { rowsAtStart = page->ItemsCount(); },
           [&](TLayer* aLayer) {
               rowsOnArrival.push_back(page->ItemsCount());
               QListWidgetItem* row = page->ItemByTagobject(aLayer);
               ASSERT_NE(row, nullptr) << aLayer->Filename().toStdString();
               EXPECT_FALSE(row->data(cLoadingRole).toBool());
               EXPECT_TRUE(row->flags() & Qt::ItemIsEnabled);
               EXPECT_EQ(row->text(), aLayer->GroupName());
               shownAsLoaded += checkDrawn(row) ? 1 : 0;
           });
    // The list was read anew: the entries of the previous load went at the start, and each
    // layer came in as it arrived.
    EXPECT_EQ(rowsAtStart, 0);
    EXPECT_EQ(rowsOnArrival, (std::vector<int>{1, 2}));
    EXPECT_EQ(shownAsLoaded, 2);
    EXPECT_EQ(page->HeaderLayers()->text(), QStringLiteral("Almanak gegevens (2)"));
    for (TLayer* layer : List()->Layers())
        EXPECT_NE(page->ItemByTagobject(layer), nullptr);
}

TEST_F(DemoLayerLoadingTest, TheAboutPageHoldsItsUpdateButtonWhileTheLayersLoad) {
    auto* page = dynamic_cast<TFrameSettings_About*>(OpenPage(TSettingsType::stAbout));
    ASSERT_NE(page, nullptr);
    std::vector<bool> enabled;
    QStringList messages;
    const auto look = [&] {
        enabled.push_back(page->btnCheckUpdates->isEnabled());
        messages << page->lblUpdateStatusTitle->text();
    };
    Reload(look, [&](TLayer*) { look(); });
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false}));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.first(), QStringLiteral("Gegevens worden geladen..."));
    EXPECT_TRUE(page->btnCheckUpdates->isEnabled()) << "given back when the load has ended";
}

} // namespace
