// The marker image picker over a real user-picture folder: which files become tiles and in
// what order, the grid by the frame's width, selecting, importing and deleting pictures.

#include "LayersTestSupport.h"
#include "TestSupport.h"
#include "uMarkerImagePicker.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the image picker against a temporary folder holding real picture files and compares its
// items, tile positions and files on disk. Most tests first put files in the folder, then allow
// user pictures, then call Initialize with the built-in list and the folder, and only then click
// or select. Items and Tiles share one index, while the grid slot is one higher when the add tile
// takes slot 0. Chosen pictures are recorded by id in Selected.
QImage Filled(int aWidth, int aHeight, QColor aColor) {
    QImage image(aWidth, aHeight, QImage::Format_ARGB32);
    image.fill(aColor);
    return image;
}

// Holds a shown picker, three built-in pictures and a user folder that is named but not created.
// WritePicture creates the folder when a test needs it, so tests without user pictures also cover
// a folder that does not exist yet.
class MarkerImagePickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Defaults = {Filled(180, 180, Qt::black), Filled(180, 180, Qt::darkGray), Filled(180, 180, Qt::gray)};
        Folder = Dir.File(QStringLiteral("UserLayers"));
        // Slots are 64 pixels wide, so 432 holds six of them (384) and not seven (448). The
        // positions expected in the tests follow from this width.
        Picker.resize(432, 364);
        Picker.show();
        Picker.OnMarkerImageSelected = [this](QObject*, TMarkerImageItem* aItem) {
            // The id is stored and not the item pointer, because items can be deleted while the
            // list is still to be compared.
            Selected.push_back(aItem->Id());
        };
    }
    void WritePicture(const QString& aName, const char* aFormat = "PNG") {
        QDir().mkpath(Folder);
        // The format is passed explicitly, so the file's content does not depend on how Qt reads
        // the suffix of the name.
        ASSERT_TRUE(Filled(20, 10, Qt::red).save(Folder + u'/' + aName, aFormat));
    }
    std::vector<QString> Ids() const {
        std::vector<QString> ids;
        for (const auto& item : Picker.Items())
            ids.push_back(item->Id());
        return ids;
    }

    TTempDir Dir;
    QString Folder;
    TImageList Defaults;
    // Declared after Dir and Defaults, so it is destroyed before the folder and the pictures it
    // was given.
    TFrameMarkerImagePicker Picker{nullptr};
    std::vector<QString> Selected;
};

TEST_F(MarkerImagePickerTest, UserPicturesComeFirstAndOtherFilesAreIgnored) {
    WritePicture(QStringLiteral("a.png"));
    WritePicture(QStringLiteral("c.JPG"), "JPG");
    Dir.Write(QStringLiteral("UserLayers/b.txt"), "not a picture");
    // The suffix alone is not enough: the file has to load as a picture to get a tile.
    Dir.Write(QStringLiteral("UserLayers/d.png"), "no picture either"); // unreadable: skipped
    Picker.SetUserImagesAllowed(true);
    Picker.Initialize(&Defaults, Folder);
    Settle();
    // The id is the file name without its suffix, and an upper-case suffix counts too. User files
    // come in name order, followed by the built-in pictures in list order.
    EXPECT_EQ(Ids(),
              (std::vector<QString>{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("default_0"),
                                    QStringLiteral("default_1"), QStringLiteral("default_2")}));
    // The id counts from 0 and the shown name from 1, so default_0 is "Default 1".
    EXPECT_EQ(Picker.Items()[2]->Name(), QStringLiteral("Default 1"));
    EXPECT_EQ(Picker.Items()[0]->Source(), TMarkerImageSource::misUserFile);
    EXPECT_TRUE(Picker.AddTile()->isVisible());
    EXPECT_EQ(Picker.AddTile()->pos(), QPoint(0, 0));
    ASSERT_EQ(Picker.Tiles().size(), 5u);
    // The add tile holds slot 0, so item 0 moves to slot 1, at x = 64.
    EXPECT_EQ(Picker.Tiles()[0]->pos(), QPoint(64, 0));
    EXPECT_TRUE(Picker.Tiles()[0]->DeleteCircle()->isVisible());
    EXPECT_FALSE(Picker.Tiles()[2]->DeleteCircle()->isVisible()); // built-in pictures cannot go
    EXPECT_EQ(Picker.Tiles()[0]->DeleteCircle()->geometry(), QRect(37, 3, 20, 20));
}

TEST_F(MarkerImagePickerTest, A432WideFrameHasSixSlotsARow) {
    TImageList many(7, Filled(180, 180, Qt::black));
    Picker.SetUserImagesAllowed(true);
    Picker.Initialize(&many, Folder);
    Settle();
    EXPECT_EQ(Picker.Tiles()[4]->pos(), QPoint(320, 0)); // slot 5
    EXPECT_EQ(Picker.Tiles()[5]->pos(), QPoint(0, 64));  // slot 6 starts the second row
    // Seven pictures and the add tile fill eight slots, so two rows of 64 pixels. Item 4 stands in
    // slot 5 at 5 × 64 = 320, the last of the first row.
    EXPECT_EQ(Picker.layoutGrid->height(), 128);
}

TEST_F(MarkerImagePickerTest, WithoutUserPicturesTheFirstBuiltInTakesSlotZero) {
    WritePicture(QStringLiteral("a.png"));
    // SetUserImagesAllowed is not called, so user pictures are off: a.png is in the folder and
    // still gets no item, and without the add tile item 0 starts at slot 0.
    Picker.Initialize(&Defaults, Folder);
    Settle();
    EXPECT_FALSE(Picker.AddTile()->isVisible());
    EXPECT_EQ(Ids().front(), QStringLiteral("default_0"));
    EXPECT_EQ(Picker.Tiles()[0]->pos(), QPoint(0, 0));
}

TEST_F(MarkerImagePickerTest, SelectByIdIgnoresCaseAndUnknownIdsChangeNothing) {
    Picker.Initialize(&Defaults, Folder);
    Picker.SelectById(QStringLiteral("DEFAULT_1"));
    // The id comes back in the item's own spelling, not as it was asked for.
    EXPECT_EQ(Picker.SelectedItemId(), QStringLiteral("default_1"));
    Picker.SelectById(QStringLiteral("nothing"));
    Picker.SelectById(QStringLiteral("default_1"));
    // Three calls, one report: the unknown id leaves the selection as it was, so the last call
    // finds default_1 still selected and reports nothing.
    EXPECT_EQ(Selected, std::vector<QString>{QStringLiteral("default_1")});
}

TEST_F(MarkerImagePickerTest, AClickedTileIsFramed) {
    Picker.Initialize(&Defaults, Folder);
    Settle();
    Click(Picker.Tiles()[1]);
    EXPECT_EQ(Selected, std::vector<QString>{QStringLiteral("default_1")});
    const QPoint edge = Picker.Tiles()[1]->mapTo(&Picker, QPoint(1, 30));
    EXPECT_EQ(ShownColor(&Picker, edge), QColor(0x1E, 0x90, 0xFF));
    const QPoint otherEdge = Picker.Tiles()[0]->mapTo(&Picker, QPoint(1, 30));
    EXPECT_NE(ShownColor(&Picker, otherEdge), QColor(0x1E, 0x90, 0xFF));
}

TEST_F(MarkerImagePickerTest, ImportSavesAPngUnderAGuidAndListsItFirst) {
    Picker.SetUserImagesAllowed(true);
    Picker.Initialize(&Defaults, Folder);
    // Gives the import a selection to clear; without it the null check on SelectedItem below would
    // prove nothing.
    Picker.SelectById(QStringLiteral("default_0"));
    const QString picked = Dir.File(QStringLiteral("Haven foto.bmp"));
    ASSERT_TRUE(Filled(1, 1, Qt::blue).save(picked, "BMP"));
    Picker._ImportUserImage(picked);
    Settle();
    ASSERT_EQ(Picker.Items().size(), 4u);
    const TMarkerImageItem* item = Picker.Items().front().get();
    EXPECT_EQ(item->Name(), QStringLiteral("Haven foto"));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
            .match(item->Id())
            .hasMatch())
        << item->Id().toStdString();
    // The file is named after the new id and not after the picked file, and it is a PNG although a
    // BMP was picked.
    EXPECT_EQ(QFileInfo(item->FileName()).fileName(), item->Id() + QStringLiteral(".png"));
    EXPECT_EQ(QImage(item->FileName()).size(), QSize(1, 1));
    // The import copies; the picked file stays where it was.
    EXPECT_TRUE(QFileInfo::exists(picked));
    EXPECT_EQ(Picker.SelectedItem(), nullptr);
    EXPECT_EQ(Picker.Tiles()[0]->pos(), QPoint(64, 0));
    // Copied out before RefreshItems, which lists the folder anew; the item pointer must not be
    // used after that.
    const QString id = item->Id();
    Picker.RefreshItems();
    // The original name is not stored with the file. Once the folder is read again, the name comes
    // from the file name, which is the id.
    EXPECT_EQ(Picker.Items().front()->Name(), id);
}

TEST_F(MarkerImagePickerTest, AnUnreadablePickAddsNothing) {
    Picker.SetUserImagesAllowed(true);
    Picker.Initialize(&Defaults, Folder);
    // Both paths lie beside the user folder and not in it, so the last check sees only what an
    // import itself would have written.
    Picker._ImportUserImage(Dir.Write(QStringLiteral("fake.png"), "this is text"));
    Picker._ImportUserImage(Dir.File(QStringLiteral("missing.png")));
    EXPECT_EQ(Picker.Items().size(), 3u);
    EXPECT_TRUE(QDir(Folder).entryList(QDir::Files).isEmpty());
}

TEST_F(MarkerImagePickerTest, AHugePictureIsScaledDownBeforeItIsSaved) {
    Picker.SetUserImagesAllowed(true);
    Picker.Initialize(&Defaults, Folder);
    const QString picked = Dir.File(QStringLiteral("wide.png"));
    ASSERT_TRUE(Filled(6000, 30, Qt::green).save(picked, "PNG"));
    Picker._ImportUserImage(picked);
    ASSERT_EQ(Picker.Items().size(), 4u);
    const QImage saved(Picker.Items().front()->FileName());
    // The width is brought down from 6000 to 2048. In proportion 30 rows become about 10; the
    // height check only demands that it has not grown.
    EXPECT_EQ(saved.width(), 2048);
    EXPECT_LE(saved.height(), 30);
}

TEST_F(MarkerImagePickerTest, DeletingTheSelectedUserPictureSelectsTheFirstRemaining) {
    WritePicture(QStringLiteral("a.png"));
    WritePicture(QStringLiteral("b.png"));
    Picker.SetUserImagesAllowed(true);
    Picker.Initialize(&Defaults, Folder);
    Settle();
    Picker.SelectById(QStringLiteral("a"));
    Selected.clear();
    std::vector<QString> asked;
    // The handler leaves the answer untouched and the picture is still deleted, so a delete goes
    // ahead unless it is refused.
    Picker.OnMarkerImageDeleteRequest = [&asked](QObject*, TMarkerImageItem* aItem, bool&) {
        asked.push_back(aItem->Id());
    };
    Click(Picker.Tiles()[0]->DeleteCircle());
    Settle();
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("a")});
    // Deleting a user picture removes its file as well as its tile; otherwise it would come back
    // at the next refresh.
    EXPECT_FALSE(QFileInfo::exists(Folder + QStringLiteral("/a.png")));
    EXPECT_EQ(Ids().front(), QStringLiteral("b"));
    // Item b has moved up to index 0. It is selected in place of the deleted picture and reported,
    // just as a click would be.
    EXPECT_EQ(Selected, std::vector<QString>{QStringLiteral("b")});
    EXPECT_EQ(Picker.Tiles()[0]->pos(), QPoint(64, 0));
    // A refused delete keeps the picture, and built-in pictures never go.
    Picker.OnMarkerImageDeleteRequest = [](QObject*, TMarkerImageItem*, bool& aAllow) { aAllow = false; };
    Click(Picker.Tiles()[0]->DeleteCircle());
    // The items are now b, default_0, default_1 and default_2, so index 1 is a built-in picture.
    // Its delete circle is hidden, hence the direct call. All four have to remain.
    Picker._DeleteItem(Picker.Items()[1].get());
    EXPECT_EQ(Picker.Items().size(), 4u);
    EXPECT_TRUE(QFileInfo::exists(Folder + QStringLiteral("/b.png")));
}

} // namespace
