// The marker icon editor: the recolouring routines, the fitting of a picture into the
// marker's content area, and the marker it composes from the pickers' choices.

#include "FMX.ColorSelection.h"
#include "LayersTestSupport.h"
#include "TestSupport.h"
#include "uDirectories.h"
#include "uFrameColorPicker.h"
#include "uFrameMarkerEditor.h"
#include "uMarkerBitmapUtils.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Checks the marker editor from its pixel routines up to the finished marker. The first two tests
// call the recolouring and fitting functions on small hand-made images; the others run a whole
// editor, whose colour picker and image picker feed one preview bitmap that is then read pixel by
// pixel. The editor tests redirect the global user layer folder to a temporary one, and that has
// to happen before the editor is built. Results leave the editor through OnCloseEditor, which the
// fixture records.
TEST(MarkerBitmapUtils, ChangeColorFromZeroSparesOnlyTransparentBlack) {
    // This format is not premultiplied, so a pixel with alpha 0 can still carry a red value. The
    // difference between pixels 0 and 1 depends on that.
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, 0x00000000); // transparent black stays
    image.setPixel(1, 0, 0x00FF0000); // transparent of another value is recoloured
    image.setPixel(2, 0, 0x80123456);
    image.setPixel(3, 0, 0xFF000000);
    // ChangeColor works in place, so the second half of the test needs its own copy of the
    // untouched pixels.
    QImage hard = image.copy();
    ChangeColor(&image, 0, 0xFFFFFFFF);
    EXPECT_EQ(PixelOf(image, 0, 0), 0x00000000u);
    EXPECT_EQ(PixelOf(image, 1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(PixelOf(image, 2, 0), 0xFFFFFFFFu);
    RemoveAntiAliassing(&hard);
    // The half transparent pixel becomes opaque black, its own colour dropped. That gives the
    // exact match below a single value to look for.
    EXPECT_EQ(PixelOf(hard, 2, 0), 0xFF000000u);
    ChangeColor(&hard, 0xFF000000, 0xFF00FF00); // an exact colour: only that one
    EXPECT_EQ(PixelOf(hard, 0, 0), 0x00000000u);
    EXPECT_EQ(PixelOf(hard, 3, 0), 0xFF00FF00u);
    ChangeColor(nullptr, 0, 0); // nothing to do
}

TEST(MarkerBitmapUtils, BoundsAndFitting) {
    QImage image(120, 120, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    EXPECT_EQ(NonTransparentBounds(image), QRect(0, 0, 120, 120)); // nothing opaque: the whole picture
    EXPECT_EQ(NonTransparentBounds(QImage()), QRect());
    // Rows 20 to 64 and columns 10 to 99 are filled, which makes 45 rows and 90 columns: the
    // rectangle expected below.
    for (int y = 20; y < 65; ++y)
        for (int x = 10; x < 100; ++x)
            image.setPixel(x, y, 0xFFFF0000);
    EXPECT_EQ(NonTransparentBounds(image), QRect(10, 20, 90, 45));
    // The scale is worked out in single precision.
    const QRectF fitted = FitRect(QRectF(10, 20, 90, 45), TFrameMarkerEditor::cContentArea);
    EXPECT_NEAR(fitted.left(), 81, 1e-4);
    EXPECT_NEAR(fitted.top(), 85, 1e-4);
    EXPECT_NEAR(fitted.width(), 150, 1e-4);
    EXPECT_NEAR(fitted.height(), 75, 1e-4);
    EXPECT_EQ(FitRect(QRectF(0, 0, 10, 10), QRectF(0, 0, 150, 150)), QRectF(0, 0, 150, 150)); // enlarged
}

class MarkerEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        fSavedDir = gUserLayerDir;
        // Set before the editor is constructed, so the editor never exists while the global still
        // names the previous folder. TearDown keeps the reverse order: first the editor goes, then
        // the old value returns.
        gUserLayerDir = Dir.PathWithDelim();
        Editor.emplace(nullptr);
        Editor->OnCloseEditor = [this](QObject*, const QImage* aBitmap, TAlphaColor aColor) {
            Closed = true;
            // Only whether a bitmap came is noted; the pointer itself is not kept beyond the call.
            ClosedWithBitmap = aBitmap != nullptr;
            ClosedColor = aColor;
        };
    }
    void TearDown() override {
        Editor.reset();
        Settle();
        gUserLayerDir = fSavedDir;
    }

    TTempDir Dir;
    // Optional because a plain member would be constructed before SetUp has redirected the folder.
    std::optional<TFrameMarkerEditor> Editor;
    bool Closed = false, ClosedWithBitmap = false;
    // Starts at 1 so that the 0 handed over by the close button can be told from a callback that
    // never came.
    TAlphaColor ClosedColor = 1;

private:
    QString fSavedDir;
};

TEST_F(MarkerEditorTest, ANewLayerShowsTheFirstBuiltInPictureWhiteInItsColour) {
    QImage layerMarker(10, 10, QImage::Format_ARGB32);
    // Blue and 10 × 10, unlike anything the composed marker should show: for a new layer the given
    // marker must not appear in the preview.
    layerMarker.fill(Qt::blue);
    Editor->ShowEditor(true, layerMarker, 0xFF00A000);
    Settle();
    EXPECT_EQ(Editor->MarkerImagePicker()->SelectedItemId(), QStringLiteral("default_0"));
    EXPECT_EQ(Editor->ColorPicker()->SelectedColor(), 0xFF00A000u);
    const QImage& preview = Editor->PreviewBitmap();
    ASSERT_EQ(preview.size(), QSize(312, 325));
    // The mask around the picture takes the colour; the picture inside it is white, and
    // nothing of the picture's own dark colour is left.
    EXPECT_EQ(PixelOf(preview, 156, 230), 0xFF00A000u);
    int white = 0, dark = 0;
    for (int y = 48; y < 197; ++y)
        for (int x = 82; x < 230; ++x) {
            const std::uint32_t pixel = PixelOf(preview, x, y);
            white += pixel == 0xFFFFFFFF;
            // Dark means opaque with red and green both below 0x40. The marker colour has green
            // 0xA0, so neither it nor its blends with white are counted.
            dark += qRed(pixel) < 0x40 && qGreen(pixel) < 0x40 && qAlpha(pixel) == 255;
        }
    EXPECT_GT(white, 1000);
    EXPECT_EQ(dark, 0);
    EXPECT_EQ(qAlpha(PixelOf(preview, 2, 2)), 0); // outside the marker shape
}

TEST_F(MarkerEditorTest, AUserPictureKeepsItsColoursAndIsFittedIntoTheContentArea) {
    QImage picture(120, 120, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 20; y < 65; ++y)
        for (int x = 10; x < 100; ++x)
            picture.setPixel(x, y, 0xFFFF0000);
    ASSERT_TRUE(picture.save(Dir.File(QStringLiteral("block.png"))));
    // The file was written after the editor was built, so the picker has to read the folder again
    // before "block" can be selected.
    Editor->MarkerImagePicker()->RefreshItems();
    Editor->ColorPicker()->SelectColor(0xFF0000FF, true);
    Editor->MarkerImagePicker()->SelectById(QStringLiteral("block"));
    const QImage& preview = Editor->PreviewBitmap();
    // Drawn 150 × 75 at left 81, top 85.
    EXPECT_EQ(PixelOf(preview, 82, 86), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(preview, 230, 159), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(preview, 156, 83), 0xFF0000FFu);
    EXPECT_EQ(PixelOf(preview, 156, 162), 0xFF0000FFu);
}

TEST_F(MarkerEditorTest, AnExistingLayerShowsItsMarkerUntilAChoiceIsMade) {
    QImage layerMarker(30, 30, QImage::Format_ARGB32);
    layerMarker.fill(0xFF123456);
    Editor->ShowEditor(false, layerMarker, 0xFFFF0000);
    // The layer's own marker is shown at its own size. The size in the checks below therefore
    // tells whether the editor has composed a new marker.
    EXPECT_EQ(Editor->PreviewBitmap().size(), QSize(30, 30));
    EXPECT_EQ(Editor->MarkerImagePicker()->SelectedItem(), nullptr);
    Click(Editor->ColorPicker()->Tiles()[6]); // green
    EXPECT_EQ(Editor->PreviewBitmap().size(), QSize(312, 325));
    // This point lies in the content area, where a picture would be drawn. Without one the marker
    // colour fills it.
    EXPECT_EQ(PixelOf(Editor->PreviewBitmap(), 156, 120), 0xFF008000u); // no picture chosen yet
}

TEST_F(MarkerEditorTest, OKHandsOverTheMarkerAndCloseHandsOverNothing) {
    Editor->ShowEditor(true, QImage(), 0xFFFF0000);
    Click(Editor->btnClose);
    EXPECT_TRUE(Closed);
    EXPECT_FALSE(ClosedWithBitmap);
    EXPECT_EQ(ClosedColor, 0u);
    EXPECT_TRUE(Editor->isVisible()); // its owner hides it
    // Closed is still true from the first button, so the proof of this second call is the bitmap
    // flag going from false to true.
    Click(Editor->btnOK);
    EXPECT_TRUE(ClosedWithBitmap);
    EXPECT_EQ(ClosedColor, 0xFFFF0000u);
}

TEST_F(MarkerEditorTest, ThePlusTileOpensThePopupAndItsColourBecomesTheMarkerColour) {
    Editor->ShowEditor(true, QImage(), 0xFFFF0000);
    Settle();
    Click(Editor->ColorPicker()->Tiles().back());
    Settle();
    TFMXColorSelection* popup = Editor->ColorSelection();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->height(), 334); // with the header "Kies je kleur"
    EXPECT_FALSE(popup->LayoutAlpha->isHidden());
    EXPECT_EQ(popup->CurrentColor(), 0xFFFF0000u);
    // Six hex digits carry no alpha; the colour arrives opaque, as 0xFF123456.
    popup->edColorGridHex->setText(QStringLiteral("#123456"));
    Click(popup->btnColorOK);
    Settle();
    EXPECT_EQ(Editor->SelectedColor(), 0xFF123456u);
    // The accepted colour goes two ways: it becomes the marker colour, and the colour picker keeps
    // it as an own colour with its own tile.
    EXPECT_EQ(Editor->ColorPicker()->CustomColors(), std::vector<TAlphaColor>{0xFF123456});
}

} // namespace
