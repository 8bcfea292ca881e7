// Queued picture copies give the pixels of the pictures drawn one after the other, also where
// the parts later opaque copies hide are left out; and a map layer drawn so shows the same.

#include "uECMapShapes.h"
#include "uECPictureCopies.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <random>

namespace {

// A disc with a wholly opaque middle and soft edges, as a layer's marker picture.
QImage Disc(int aSize, QColor aColour) {
    QImage image(aSize, aSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(aColour);
    painter.drawEllipse(QRectF(1, 1, aSize - 2, aSize - 2));
    return image;
}

// A background where every pixel differs from its neighbours: a pixel left showing by mistake
// shows.
QImage Noise(int aWidth, int aHeight) {
    QImage image(aWidth, aHeight, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 random(1);
    for (int y = 0; y < aHeight; ++y)
        for (int x = 0; x < aWidth; ++x)
            image.setPixel(x, y,
                           qRgb(static_cast<int>(random() % 256), static_cast<int>(random() % 256), 90));
    return image;
}

int PixelsThatDiffer(const QImage& aA, const QImage& aB) {
    int n = 0;
    for (int y = 0; y < aA.height(); ++y)
        for (int x = 0; x < aA.width(); ++x)
            n += aA.pixel(x, y) != aB.pixel(x, y);
    return n;
}

} // namespace

TEST(TECPictureCopies, PartsHiddenByLaterOpaqueCopiesAreLeftOutAndThePixelsStayTheSame) {
    struct TPicture {
        QImage Image;
        TECPictureMask Mask;
        bool HasMask;
    };
    std::vector<TPicture> pictures;
    const auto add = [&pictures](const QImage& aImage) {
        TPicture picture{aImage, {}, false};
        picture.HasMask = picture.Mask.Make(picture.Image);
        pictures.push_back(std::move(picture));
    };
    add(Disc(16, QColor(200, 40, 40)));
    add(Disc(11, QColor(40, 160, 40)));
    QImage moved(24, 16, QImage::Format_ARGB32_Premultiplied); // a disc moved right inside runs of eight
    moved.fill(Qt::transparent);
    QPainter(&moved).drawImage(5, 0, Disc(16, QColor(40, 40, 200)));
    add(moved);
    QImage soft = Disc(14, QColor(250, 200, 0)); // nothing in it is wholly opaque
    {
        QPainter painter(&soft);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(soft.rect(), QColor(0, 0, 0, 170));
    }
    add(soft);
    QImage wide(90, 9, QImage::Format_ARGB32_Premultiplied); // too wide for a mask: hides nothing
    wide.fill(QColor(30, 30, 30));
    add(wide);
    ASSERT_TRUE(pictures[0].HasMask && pictures[2].HasMask && pictures[3].HasMask);
    ASSERT_FALSE(pictures[4].HasMask);

    struct TCase {
        const char* Why;
        int Width;
        int Copies;
        QRect Clip; // none when empty
        bool Faint; // every seventh copy at 40 %
    };
    const TCase cases[] = {
        {"dense opaque discs", 400, 5000, {}, false},
        {"rows that start on no common boundary", 397, 5000, {}, false},
        {"fainter copies among them", 400, 5000, {}, true},
        {"a clip of the painter's own", 400, 5000, QRect(37, 21, 301, 203), true},
        {"too few to leave anything out", 400, 200, {}, true},
    };
    for (const TCase& c : cases) {
        std::mt19937 random(9);
        std::uniform_int_distribution<int> x(-20, c.Width), y(-20, 300), which(0, 19);
        std::vector<TECPictureCopy> copies;
        for (int i = 0; i < c.Copies; ++i) {
            // Mostly the opaque discs, now and then the soft one, seldom the wide one.
            const int w = which(random);
            const TPicture& p = pictures[static_cast<std::size_t>(w < 16 ? w % 3 : w < 19 ? 3 : 4)];
            copies.push_back({&p.Image, QPoint(x(random), y(random)), c.Faint && i % 7 == 0 ? 0.4 : 1.0,
                              p.Image.rect(), p.HasMask ? &p.Mask : nullptr});
        }
        QImage expected = Noise(c.Width, 300);
        {
            QPainter painter(&expected);
            if (!c.Clip.isEmpty())
                painter.setClipRect(c.Clip);
            for (const TECPictureCopy& copy : copies) {
                painter.setOpacity(copy.Opacity);
                painter.drawImage(copy.At, *copy.Image);
            }
        }
        QImage shot = Noise(c.Width, 300);
        TECPictureCopies queued;
        {
            QPainter painter(&shot);
            if (!c.Clip.isEmpty())
                painter.setClipRect(c.Clip);
            for (const TECPictureCopy& copy : copies)
                queued.Add(copy);
            queued.Flush(painter, QPointF(0, 0));
            EXPECT_TRUE(queued.Empty());
        }
        EXPECT_EQ(PixelsThatDiffer(shot, expected), 0) << c.Why;
        if (c.Copies >= static_cast<int>(TECPictureCopies::cLongFrom)) {
            std::size_t pixels = 0;
            for (const TECPictureCopy& copy : copies)
                pixels += static_cast<std::size_t>(copy.Image->width() * copy.Image->height());
            EXPECT_LT(queued.LastMade(), copies.size()) << c.Why << ": some copies wholly hidden";
            EXPECT_LT(queued.LastPixels(), pixels * 3 / 4) << c.Why << ": much of the blending left out";
        }
    }
}

TEST(TECMapShapesPaint, DenseLayerOfOpaquePicturesGivesThePixelsOfEachDrawnInItsTurn) {
    // A layer as the program shows one: thousands of markers sharing an opaque picture, most of
    // each under the markers drawn after it, fainter markers among them.
    const QImage picture = Disc(16, QColor(200, 40, 40));
    auto map = std::make_unique<TECNativeMap>();
    map->resize(397, 300);
    map->SetActive(true);
    map->setCenter(52, 5);
    map->SetZoomF(12);
    TECMapShapes shapes(map.get());
    TECShapes* group = shapes.Group("layer");
    std::mt19937 random(5);
    std::uniform_real_distribution<double> lat(-0.04, 0.04), lng(-0.06, 0.06);
    std::vector<TECShapeMarker*> markers;
    group->BeginUpdate();
    for (int i = 0; i < 4000; ++i) {
        TECShapeMarker* marker = group->Markers().Add(52 + lat(random), 5 + lng(random));
        marker->SetGraphic(picture, false);
        marker->SetOpacity(i % 11 == 0 ? 40 : 100);
        markers.push_back(marker);
    }
    group->EndUpdate();
    const QImage shot = map->ScreenShot();

    QImage expected(map->size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(qRgb(0xE8, 0xE8, 0xE8)); // the map's plain background
    {
        QPainter painter(&expected);
        for (const TECShapeMarker* marker : markers) {
            const QPointF at = map->MapToControl(map->LatLngToXY(marker->Latitude(), marker->Longitude()));
            painter.setOpacity(marker->Opacity() / 100.0);
            painter.drawImage(QPoint(qRound(at.x() - 8), qRound(at.y() - 8)), picture);
        }
    }
    EXPECT_EQ(PixelsThatDiffer(shot, expected), 0);
    EXPECT_GT(shapes.DrawnMarkers(), 3000);
}
