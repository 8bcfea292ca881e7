#include "TestSupport.h"
#include "uECShapes.h"
#include "uFrameSettings_layers.h"
#include "uGroupSettings.h"
#include "uIniFile.h"
#include "uLayers.h"
#include "uNotices.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A layers folder with real marker files and, for each layer, the shape group the loader
// would have made with its group settings.
class LayersPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* kind : {"harbour", "bridge", "lock"})
            WriteFile(Dir.File(QStringLiteral("%1.txt").arg(QLatin1String(kind))),
                      QStringLiteral("Markers\n[GroupSettings]\nCaption=\nGroupType=%1\nInitialVisible=1\n"
                                     "[StartMarkers]\nname=a;lat=52.3;lng=5.2;\n")
                          .arg(QLatin1String(kind))
                          .toUtf8());
        Ini = std::make_unique<TIniFile>(Dir.File(QStringLiteral("main.ini")));
        Layers = std::make_unique<TLayers>(Ini.get());
        Layers->SetRootDir(Dir.PathWithDelim());
        ASSERT_EQ(Layers->Count(), 3);
        for (TLayer* layer : Layers->Layers()) {
            auto settings = std::make_unique<TGroupSettings>();
            settings->CanList = true;
            auto shapes = std::make_unique<TECShapes>(layer->Filename());
            shapes->SetData(settings.get());
            layer->SetShapes(shapes.get());
            layer->SetLoaded(true);
            layer->SetVisible(true);
            Settings.push_back(std::move(settings));
            Shapes.push_back(std::move(shapes));
        }
        Page.resize(400, 700);
        Page.SetNotices(&Notices);
    }
    TLayer* LayerAt(int aIndex) { return Layers->Layers()[std::size_t(aIndex)]; }
    QListWidgetItem* RowOf(TObject* aObject) { return Page.ItemByTagobject(aObject); }
    void Click(QListWidgetItem* aItem) {
        Page.show();
        QApplication::processEvents();
        const QRect r = Page.lbSettings->visualItemRect(aItem);
        QTest::mouseClick(Page.lbSettings->viewport(), Qt::LeftButton, {}, r.center());
    }
    QColor PixelOf(QListWidgetItem* aItem, int aFromRight) {
        Page.show();
        QApplication::processEvents();
        const QImage image = Page.lbSettings->viewport()->grab().toImage();
        const QRect r = Page.lbSettings->visualItemRect(aItem);
        return image.pixelColor(r.right() - aFromRight, r.center().y());
    }
    bool CheckDrawn(QListWidgetItem* aItem) {
        // The check mark's stroke crosses the middle of its box, 34..12 pixels from the right.
        const QImage image = Page.lbSettings->viewport()->grab().toImage();
        const QRect r = Page.lbSettings->visualItemRect(aItem);
        for (int x = r.right() - 34; x <= r.right() - 12; ++x)
            for (int y = r.center().y() - 11; y <= r.center().y() + 11; ++y)
                if (image.pixelColor(x, y) == QColor(0x46, 0x63, 0xCA))
                    return true;
        return false;
    }

    TTempDir Dir;
    std::unique_ptr<TIniFile> Ini;
    std::unique_ptr<TLayers> Layers;
    std::vector<std::unique_ptr<TGroupSettings>> Settings;
    std::vector<std::unique_ptr<TECShapes>> Shapes;
    TNotices Notices;
    TFrameSettings_layers Page;
};

TEST_F(LayersPageTest, TheGroupsAndTheirHeaders) {
    Page.SetLayers(Layers.get());
    EXPECT_EQ(Page.HeaderNtM()->text(), QStringLiteral("Berichten"));
    EXPECT_EQ(Page.HeaderLayers()->text(), QStringLiteral("Almanak gegevens (3)"));
    EXPECT_EQ(Page.ItemsCount(), 3);

    Notices.SetTitle(QStringLiteral("Scheepvaartberichten"));
    Notices.Add(std::make_unique<TNotice>(52.0, 5.0));
    Notices.Add(std::make_unique<TNotice>(52.1, 5.1));
    Notices.SetLastUpdated(46000.0);
    Page.Display();
    EXPECT_EQ(Page.HeaderNtM()->text(), QStringLiteral("Berichten (1)"));
    ASSERT_NE(RowOf(&Notices), nullptr);
    EXPECT_EQ(RowOf(&Notices)->text(), QStringLiteral("Scheepvaartberichten (2)"));
    EXPECT_EQ(Page.ItemsCount(), 4);
    Page.UpdateLanguage();
    EXPECT_EQ(Page.HeaderNtM()->text(), QStringLiteral("Berichten (1)"));
    EXPECT_EQ(Page.HeaderLayers()->text(), QStringLiteral("Almanak gegevens (3)"));
}

TEST_F(LayersPageTest, ALayerThatMayNotBeListedShowsOnlyWhenAllAreListable) {
    Settings[1]->CanList = false;
    Page.SetLayers(Layers.get());
    EXPECT_EQ(RowOf(LayerAt(1)), nullptr);
    EXPECT_EQ(Page.HeaderLayers()->text(), QStringLiteral("Almanak gegevens (2)"));
    EXPECT_EQ(RowOf(LayerAt(0))->text(), LayerAt(0)->GroupName());

    Layers->SetAllListable(true);
    Page.Display();
    ASSERT_NE(RowOf(LayerAt(1)), nullptr);
    EXPECT_EQ(RowOf(LayerAt(1))->text(),
              LayerAt(1)->GroupName() + QStringLiteral(" (") + LayerAt(1)->Filename() + ")");
    EXPECT_EQ(Page.HeaderLayers()->text(), QStringLiteral("Almanak gegevens (3)"));

    LayerAt(2)->SetShapes(nullptr); // no group settings: never listed
    Page.Display();
    EXPECT_EQ(RowOf(LayerAt(2)), nullptr);
}

TEST_F(LayersPageTest, LoadingAndErrorMarks) {
    LayerAt(0)->SetLoaded(false);
    LayerAt(1)->SetLoaded(false);
    Page.SetLayers(Layers.get());
    QListWidgetItem* loading = RowOf(LayerAt(0));
    EXPECT_TRUE(loading->data(cLoadingRole).toBool());
    EXPECT_FALSE(loading->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(loading->data(cInfoHintRole).toString(), "In \"" + LayerAt(0)->GetFullFilename() + "\"");

    LayerAt(0)->SetLoaded(true);
    Page.UpdateItem(LayerAt(0));
    EXPECT_FALSE(loading->data(cLoadingRole).toBool());
    EXPECT_TRUE(loading->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(loading->data(cErrorRole).toBool());

    LayerAt(1)->SetLoaded(true);
    LayerAt(1)->SetErrorCode(3);
    LayerAt(1)->SetErrorMessage(QStringLiteral("Bestand beschadigd"));
    Page.UpdateItem(LayerAt(1));
    QListWidgetItem* failed = RowOf(LayerAt(1));
    EXPECT_TRUE(failed->data(cErrorRole).toBool());
    EXPECT_EQ(failed->data(cErrorHintRole).toString(), QStringLiteral("Bestand beschadigd"));
    EXPECT_EQ(failed->toolTip(), QStringLiteral("Bestand beschadigd"));
    // The error mark is drawn: red left of the check mark.
    auto red = [](const QColor& aColor) {
        return aColor.red() > 200 && aColor.green() < 110 && aColor.blue() < 110;
    };
    EXPECT_TRUE(red(PixelOf(failed, 62)));
    EXPECT_FALSE(red(PixelOf(loading, 62)));
}

TEST_F(LayersPageTest, AClickFlipsTheLayerAndItsCheckMark) {
    Notices.Add(std::make_unique<TNotice>(52.0, 5.0));
    Notices.SetLastUpdated(46000.0);
    Notices.SetVisible(true);
    Page.SetLayers(Layers.get());
    QListWidgetItem* row = RowOf(LayerAt(0));
    ASSERT_TRUE(LayerAt(0)->Visible());
    Page.show();
    QApplication::processEvents();
    EXPECT_TRUE(CheckDrawn(row));
    Click(row);
    EXPECT_FALSE(LayerAt(0)->Visible());
    EXPECT_FALSE(TFrameSettings_CustomLayersList::AccessoryCheck(row));
    EXPECT_FALSE(CheckDrawn(row));
    EXPECT_FALSE(Ini->ReadBool(QStringLiteral("layers"), "LayerVisible-" + LayerAt(0)->Filename(), true));

    Click(RowOf(&Notices));
    EXPECT_FALSE(Notices.Visible());
    EXPECT_FALSE(TFrameSettings_CustomLayersList::AccessoryCheck(RowOf(&Notices)));

    const bool before = LayerAt(1)->Visible();
    Click(Page.HeaderLayers()); // a header changes nothing
    EXPECT_EQ(LayerAt(1)->Visible(), before);
    QTest::mouseClick(Page.lbSettings->viewport(), Qt::LeftButton, {},
                      QPoint(10, Page.lbSettings->viewport()->height() - 5)); // empty space
    EXPECT_EQ(LayerAt(1)->Visible(), before);
}

TEST_F(LayersPageTest, ShowAllAndHideAll) {
    Page.SetLayers(Layers.get());
    EXPECT_FALSE(Page.btnShowAll->isHidden());
    EXPECT_TRUE(Page.btnSort->isHidden());
    EXPECT_EQ(Page.btnShowAll->text(), QStringLiteral("Verberg alles"));
    Page.btnShowAll->click();
    for (TLayer* layer : Layers->Layers())
        EXPECT_FALSE(layer->Visible());
    EXPECT_EQ(Page.btnShowAll->text(), QStringLiteral("Toon alles"));
    Page.btnShowAll->click();
    for (TLayer* layer : Layers->Layers()) {
        EXPECT_TRUE(layer->Visible());
        EXPECT_TRUE(TFrameSettings_CustomLayersList::AccessoryCheck(RowOf(layer)));
    }

    Settings[1]->CanList = false;
    Settings[2]->CanList = false;
    Page.Display(); // one row: no show-all button
    EXPECT_TRUE(Page.btnShowAll->isHidden());
}

// The layer-list base on its own: the batch pop-up's texts count the checked rows.
class TCheckableLayersPage : public TFrameSettings_CustomLayersList {
public:
    void Display() override {
        TFrameSettings_CustomLayersList::Display();
        ClearList();
        for (auto& object : Objects)
            AddItem(QStringLiteral("Item"), object.get());
        UpdateControls();
    }
    std::vector<std::unique_ptr<TObject>> Objects;
};

TEST(LayersListBase, ThePopupCountsTheCheckedRows) {
    TCheckableLayersPage page;
    for (int i = 0; i < 5; ++i)
        page.Objects.push_back(std::make_unique<TObject>());
    page.Display();
    struct TCase {
        int Checked;
        QString Title, Delete;
        bool Enabled;
    };
    const std::vector<TCase> cases = {
        {0, "Selecteer items in de lijst voor deze verwerkingen", "Verwijder de items", false},
        {1, "Pas deze acties toe op het geselecteerde item", "Verwijder het item", true},
        {4, "Pas deze acties toe op de 4 items die je hebt geselecteerd", "Verwijder de 4 items", true},
    };
    page.ShowCheckboxes(true);
    page.EditStart();
    for (const auto& c : cases) {
        for (int i = 0; i < page.lbSettings->count(); ++i)
            page.lbSettings->item(i)->setCheckState(i < c.Checked ? Qt::Checked : Qt::Unchecked);
        page.PopupListPopup();
        EXPECT_EQ(page.lblPopupTitle->text(), c.Title);
        EXPECT_EQ(page.btnSelectionDelete->text(), c.Delete);
        EXPECT_EQ(page.btnSelectionDelete->isEnabled(), c.Enabled);
    }
    // Objects that say nothing of their visibility: the button offers to show all.
    EXPECT_EQ(page.btnShowAll->text(), QStringLiteral("Toon alles"));
}

} // namespace
