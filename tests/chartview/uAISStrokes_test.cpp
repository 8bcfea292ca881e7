// The quick trail dots of the AIS symbols against the QPainter call they replace: the same
// pixels, on a painted background, wherever the dots fall between pixels.

#include "uAISStrokes.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace {

constexpr int cSide = 200;

QImage Canvas() {
    QImage image(cSide, cSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(0xD0, 0xE0, 0xF0));
    return image;
}

using TDraw = std::function<void(QPainter&)>;

// Paints aSetUp then aDraw on a fresh canvas.
QImage Paint(const TDraw& aSetUp, const TDraw& aDraw) {
    QImage image = Canvas();
    QPainter painter(&image);
    aSetUp(painter);
    aDraw(painter);
    painter.end();
    return image;
}

// The first pixel where the two differ, or an empty text.
std::string FirstDifference(const QImage& aExpected, const QImage& aActual) {
    for (int y = 0; y < cSide; ++y)
        for (int x = 0; x < cSide; ++x)
            if (aExpected.pixel(x, y) != aActual.pixel(x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") expected " +
                       QString::number(aExpected.pixel(x, y), 16).toStdString() + " got " +
                       QString::number(aActual.pixel(x, y), 16).toStdString();
    return {};
}

struct TPainterCase {
    const char* Reason;
    TDraw SetUp;
};

// The painters the dots meet: the fast case and every one that must go the plain way.
const std::vector<TPainterCase>& PainterCases() {
    static const std::vector<TPainterCase> cases = {
        {"two-pixel square pen, unturned: filled as squares",
         [](QPainter& p) { p.setPen(QPen(Qt::black, 2)); }},
        {"moved by a fraction of a pixel",
         [](QPainter& p) {
             p.translate(3.37, -1.81);
             p.setPen(QPen(QColor(0xFF, 0, 0), 2));
         }},
        {"a turned chart turns the squares: plain way",
         [](QPainter& p) {
             p.translate(100, 100);
             p.rotate(23);
             p.translate(-100, -100);
             p.setPen(QPen(Qt::blue, 2));
         }},
        {"a scaled painter: plain way",
         [](QPainter& p) {
             p.scale(1.5, 1.5);
             p.setPen(QPen(Qt::black, 2));
         }},
        {"one-pixel pen: plain way", [](QPainter& p) { p.setPen(QPen(Qt::black, 1)); }},
        {"round caps: plain way",
         [](QPainter& p) { p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap)); }},
        {"see-through pen: plain way", [](QPainter& p) { p.setPen(QPen(QColor(0, 0, 0, 128), 2)); }},
        {"smoothed: plain way",
         [](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.setPen(QPen(Qt::black, 2));
         }},
    };
    return cases;
}

TEST(AISStrokesTest, DotsSetThePixelsDrawPointsSets) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> at(10, cSide - 10);
    QPolygonF dots;
    for (int i = 0; i < 400; ++i)
        dots << QPointF(at(random), at(random));
    // On and right beside pixel edges, where rounding decides.
    for (double edge : {50.0, 50.5, 51.0 - 1.0 / 63.0, 60.0 + 1e-4, 70.0 - 1e-4, 80.5 + 0.5 / 63.0})
        dots << QPointF(edge, 120.25) << QPointF(130.25, edge) << QPointF(edge, edge);
    for (const TPainterCase& c : PainterCases()) {
        SCOPED_TRACE(c.Reason);
        const QImage expected = Paint(c.SetUp, [&](QPainter& p) { p.drawPoints(dots); });
        const QImage actual = Paint(c.SetUp, [&](QPainter& p) { AISStrokes::DrawDots(p, dots); });
        EXPECT_EQ(FirstDifference(expected, actual), "");
    }
}

TEST(AISStrokesTest, DotsOfATrailStayWhereTheyWere) {
    // A trail drawn twice leaves the painter as it found it: the second copy changes nothing.
    const QPolygonF trail{{20.3, 30.6}, {24.9, 31.2}, {29.5, 31.8}};
    const auto setUp = [](QPainter& p) {
        p.translate(0.25, 0.75);
        p.setPen(QPen(Qt::black, 2));
    };
    const QImage once = Paint(setUp, [&](QPainter& p) { AISStrokes::DrawDots(p, trail); });
    const QImage twice = Paint(setUp, [&](QPainter& p) {
        AISStrokes::DrawDots(p, trail);
        EXPECT_EQ(p.transform(), QTransform::fromTranslate(0.25, 0.75));
        EXPECT_EQ(p.pen().widthF(), 2);
        AISStrokes::DrawDots(p, trail);
    });
    EXPECT_EQ(FirstDifference(once, twice), "");
    EXPECT_EQ(qGray(once.pixel(20, 30)), 0) << "a dot is dark where the trail passed";
    EXPECT_EQ(once.pixel(100, 100), qRgb(0xD0, 0xE0, 0xF0)) << "and nothing elsewhere";
}

} // namespace
