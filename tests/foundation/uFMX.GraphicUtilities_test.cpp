// Polygons, resources, cropping, the image list and the grey copy.
#include "uFMX.GraphicUtilities.h"
#include "uFMX.GraphicsUtils.h"

#include "TestSupport.h"

#include <QResource>

TEST(GraphicUtilities, PolyBoundsAndPointInPoly) {
    // A polygon without points gives a zero rectangle; otherwise the bounds run from the smallest
    // to the largest x and y, here 4 to 6.5 and 51 to 53.25.
    EXPECT_EQ(PolyBounds(QPolygonF()), QRectF(0, 0, 0, 0));
    const QRectF bounds = PolyBounds(QPolygonF({{4, 52}, {6.5, 51}, {5, 53.25}}));
    EXPECT_DOUBLE_EQ(bounds.left(), 4);
    EXPECT_DOUBLE_EQ(bounds.right(), 6.5);
    EXPECT_DOUBLE_EQ(bounds.top(), 51);
    EXPECT_DOUBLE_EQ(bounds.bottom(), 53.25);

    // A concave U: the notch at the top is outside.
    const QPolygonF u({{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}});
    // The notch lies between x = 3 and x = 7 above y = 3, so (5, 5) is outside although it falls
    // within the bounds, and (5, 1) is inside the bar below it.
    struct TCase {
        QPointF P;
        bool Inside;
    } cases[] = {
        {{1, 1}, true},   {{5, 1}, true},   {{5, 5}, false}, {{8, 8}, true}, {{11, 5}, false},
        {{-1, 5}, false}, {{5, -1}, false}, {{5, 0}, true}, // the lower edge belongs to the inside (half-open
                                                            // range)
        {{1, 10}, false},                                   // the upper edge does not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.P.x() << "," << c.P.y());
        EXPECT_EQ(PointInPoly(c.P, u), c.Inside);
    }
    EXPECT_FALSE(PointInPoly({0, 0}, QPolygonF()));
}

TEST(GraphicUtilities, TextWidth) {
    QFont font;
    // A size in pixels does not depend on the screen resolution. The widths are only compared with
    // each other, since the real values depend on the installed font.
    font.setPixelSize(20);
    EXPECT_GT(GetTextWidth(u"Sluis"_qs, font), GetTextWidth(u"S"_qs, font));
    EXPECT_EQ(GetTextWidth(QString(), font), 0);
}

TEST(GraphicUtilities, Resources) {
    // The resource file has to be registered before the names in it can be found.
    ASSERT_TRUE(QResource::registerResource(FixturePath(u"graphics.rcc"_qs)));
    QImage image;
    LoadBitmapFromResource(&image, u"marker.png"_qs);
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(2, 1).alpha(), 0);
    // The name works with the :/ prefix as well as without it.
    auto made = GetBitmapFromResource(u":/marker.png"_qs);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->size(), QSize(3, 2));

    // An unknown name leaves the target as it was, so the 1 x 1 picture must keep its size.
    QImage untouched(1, 1, QImage::Format_ARGB32);
    LoadBitmapFromResource(&untouched, u"nothing.png"_qs);
    EXPECT_EQ(untouched.size(), QSize(1, 1));
    LoadBitmapFromResource(nullptr, u"marker.png"_qs);
    EXPECT_FALSE(GetBitmapFromResource(u"nothing.png"_qs));
    QResource::unregisterResource(FixturePath(u"graphics.rcc"_qs));
}

TEST(GraphicUtilities, CropToContent) {
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QRect rect;
    // A picture that holds nothing but the background colour is not cropped: the result is the
    // whole area.
    CalcCloseCropBMP(image, 0xFFFFFFFF, rect);
    EXPECT_EQ(rect, QRect(0, 0, 10, 10));
    image.setPixelColor(3, 4, Qt::red);
    CalcCloseCropBMP(image, 0xFFFFFFFF, rect);
    EXPECT_EQ(rect, QRect(3, 4, 1, 1)); // left 3, top 4, right 4, bottom 5 (exclusive)
    image.setPixelColor(7, 8, Qt::blue);
    // With red at (3, 4) and blue at (7, 8) the exclusive right and bottom edges are 8 and 9,
    // which gives 5 by 5 pixels.
    CalcCloseCropBMP(image, 0xFFFFFFFF, rect);
    EXPECT_EQ(rect, QRect(3, 4, 5, 5));

    // The crop is one to one: every pixel keeps its colour, none is scaled or blurred.
    CropBitmap(image, rect);
    ASSERT_EQ(image.size(), QSize(5, 5));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(4, 4), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(4, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(0, 4), QColor(Qt::white));

    // Outside the picture is transparent.
    QImage small(2, 2, QImage::Format_ARGB32);
    small.fill(Qt::green);
    // Only the source pixel (1, 1) falls within this area and lands at (0, 0); the rest of the 3 x
    // 3 result lies outside the source.
    CropBitmap(small, QRect(1, 1, 3, 3));
    ASSERT_EQ(small.size(), QSize(3, 3));
    EXPECT_EQ(small.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(small.pixelColor(2, 2).alpha(), 0);
}

TEST(GraphicUtilities, ImageList) {
    TImageList list;
    QImage a(4, 3, QImage::Format_ARGB32);
    a.fill(Qt::red);
    QImage b(2, 5, QImage::Format_ARGB32);
    b.fill(Qt::blue);
    // Sources are named in the order in which they are added, Source1 and then Source2, and each
    // one also gets a destination.
    const QImage* first = LoadToImageList(&list, &a);
    const QImage* second = LoadToImageList(&list, &b);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->size(), QSize(4, 3));
    EXPECT_EQ(second->pixelColor(1, 4), QColor(Qt::blue));
    ASSERT_EQ(list.SourceCount(), 2);
    EXPECT_TRUE(list.SourceByName(u"Source1"_qs));
    // The pointer handed back on loading is the same one that the list gives for that name.
    EXPECT_EQ(list.Bitmap(u"Source2"_qs), second);
    EXPECT_EQ(list.DestinationCount(), 2);

    const QImage empty;
    // An empty picture, no picture and no list all return null, and the count below shows that
    // nothing was added.
    EXPECT_EQ(LoadToImageList(&list, &empty), nullptr);
    EXPECT_EQ(LoadToImageList(&list, nullptr), nullptr);
    EXPECT_EQ(LoadToImageList(nullptr, &a), nullptr);
    EXPECT_EQ(list.SourceCount(), 2);
}

// Grey is 0.30 red + 0.59 green + 0.11 blue, so pure red gives 0.30 * 255 = 76.5. The weights add
// up to 1, which keeps white at 255.
TEST(GraphicsUtils, Grayscale) {
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));     // 76.5 -> 76 (half to even)
    image.setPixel(1, 0, qRgba(0, 255, 0, 128));     // 150.45 -> 150, alpha kept
    image.setPixel(2, 0, qRgba(0, 0, 255, 255));     // 28.05 -> 28
    image.setPixel(3, 0, qRgba(255, 255, 255, 255)); // 255
    const QImage grey = ConvertToGrayscale(image);
    ASSERT_EQ(grey.size(), image.size());
    // Each pair holds the grey level, expected in all three colour channels, and the alpha value.
    const int expected[4][2] = {{76, 255}, {150, 128}, {28, 255}, {255, 255}};
    for (int x = 0; x < 4; ++x) {
        SCOPED_TRACE(x);
        const QRgb p = grey.pixel(x, 0);
        EXPECT_EQ(qRed(p), expected[x][0]);
        EXPECT_EQ(qGreen(p), expected[x][0]);
        EXPECT_EQ(qBlue(p), expected[x][0]);
        EXPECT_EQ(qAlpha(p), expected[x][1]);
    }
    // A null picture gives a null picture back.
    EXPECT_TRUE(ConvertToGrayscale(QImage()).isNull());
}
