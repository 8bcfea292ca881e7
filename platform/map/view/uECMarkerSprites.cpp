/*
 * Draws simple map symbols straight onto a painter, or copies them from small pictures made on
 * first use. Draw turns the box into device pixels and asks Find, which splits the position into a
 * whole pixel and a sixteenth, builds a key and has SpriteFor look the picture up or paint it with
 * DrawPlainMarker. Pictures share one byte count, which SpriteFor raises and Trim resets together
 * with the map. Trim must run before Find and not while a pointer Find returned is still in use,
 * as emptying the map destroys the pictures.
 */
#include "uECMarkerSprites.h"

#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include <bit>
#include <cmath>

namespace {

constexpr int cPhases = 16;                // positions kept per device pixel, each way
constexpr double cLargestSprite = 256;     // pixels; larger symbols are drawn in place
constexpr qsizetype cMostBytes = 32 << 20; // kept pictures, all looks together

// A map pin with a hole: a teardrop with its point on the position (round: a disc on a short
// stem).
QPainterPath PinPath(const QRectF& aBox, bool aRound) {
    // The proportions follow the box width. A box of 24 by 36 gives r = 12, a hole of radius 4.8
    // and, when round, a stem 4 wide and 12 long.
    QPainterPath path;
    const double r = aBox.width() / 2;
    const QPointF centre(aBox.center().x(), aBox.top() + r);
    if (aRound) {
        path.addEllipse(centre, r, r);
        path.addRect(QRectF(centre.x() - r / 6, centre.y() + r, r / 3, aBox.bottom() - centre.y() - r));
    } else {
        path.moveTo(aBox.center().x(), aBox.bottom());
        // Qt counts angles anticlockwise from three o'clock, so the arc starts at the lower left
        // and sweeps clockwise over the top to the lower right. Closing the path draws the second
        // flank back to the point.
        path.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 225, -270);
        path.closeSubpath();
    }
    path.addEllipse(centre, r / 2.5, r / 2.5); // the hole (odd-even fill)
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

// Whole device pixel and eighth within it of a device coordinate.
void Split(double aDevice, double& aWhole, int& aPhase) {
    aWhole = std::floor(aDevice);
    aPhase = static_cast<int>(std::lround((aDevice - aWhole) * cPhases));
    // Rounding can reach the next pixel: 10.98 gives 15.68, rounded to 16, and becomes pixel 11
    // with phase 0. Without this step the same position would have two keys. 10.3 gives pixel 10,
    // phase 5.
    if (aPhase == cPhases) {
        aPhase = 0;
        aWhole += 1;
    }
}

} // namespace

// Changes the painter's pen and brush and does not put them back. Half the border pen lies outside
// aBox, which is why SpriteFor pads its pictures.
bool DrawPlainMarker(QPainter& aPainter, const TECMarkerLook& aLook, const QRectF& aBox) {
    const QPen border(aLook.Border, std::max(1, aLook.BorderSize));
    switch (aLook.Style) {
    case TECStyleIcon::siFlatNoBorder:
        aPainter.setPen(Qt::NoPen);
        aPainter.setBrush(aLook.Fill);
        aPainter.drawEllipse(aBox);
        return true;
    case TECStyleIcon::siFlat:
        aPainter.setPen(border);
        aPainter.setBrush(aLook.Fill);
        aPainter.drawEllipse(aBox);
        return true;
    case TECStyleIcon::siSquare:
        aPainter.setPen(border);
        aPainter.setBrush(aLook.Fill);
        aPainter.drawRect(aBox);
        return true;
    case TECStyleIcon::siSVGPinGHole:
    case TECStyleIcon::siRoundSVGPinGHole:
        aPainter.setPen(border);
        aPainter.setBrush(aLook.Fill);
        aPainter.drawPath(PinPath(aBox, aLook.Style == TECStyleIcon::siRoundSVGPinGHole));
        return true;
    case TECStyleIcon::si3D: {
        // A pin: a disc with a border and a lighter spot.
        aPainter.setPen(border);
        // The light spot sits a fifth of the box up and left of the centre. For a 30 pixel box
        // that is 6 pixels each way, fading to the plain fill over a radius of 20.
        QRadialGradient gradient(aBox.center() - QPointF(aBox.width() / 5, aBox.height() / 5),
                                 aBox.width() / 1.5);
        gradient.setColorAt(0, aLook.Fill.lighter(160));
        gradient.setColorAt(1, aLook.Fill);
        aPainter.setBrush(gradient);
        aPainter.drawEllipse(aBox);
        return true;
    }
    default:
        return false;
    }
}

// Must name the same styles as the switch in DrawPlainMarker. SpriteFor ignores that function's
// result, so a style accepted here but not drawn there would be kept as an empty picture.
bool TECMarkerSprites::IsPlain(TECStyleIcon aStyle) {
    switch (aStyle) {
    case TECStyleIcon::siFlatNoBorder:
    case TECStyleIcon::siFlat:
    case TECStyleIcon::siSquare:
    case TECStyleIcon::siSVGPinGHole:
    case TECStyleIcon::siRoundSVGPinGHole:
    case TECStyleIcon::si3D:
        return true;
    default:
        return false;
    }
}

std::size_t TECMarkerSprites::TKeyHash::operator()(const TKey& aKey) const {
    std::uint64_t key = 1469598103934665603ull; // FNV-1a
    auto mix = [&key](std::uint64_t aValue) {
        for (int i = 0; i < 8; ++i, aValue >>= 8)
            key = (key ^ (aValue & 0xFF)) * 1099511628211ull;
    };
    mix(static_cast<std::uint64_t>(aKey.Fill) << 32 | aKey.Border);
    // The sizes are hashed by their bits while equality compares them as numbers. The two agree
    // because Find lets only sizes above zero through, so 0.0 and -0.0 never meet here.
    mix(std::bit_cast<std::uint64_t>(aKey.Width));
    mix(std::bit_cast<std::uint64_t>(aKey.Height));
    mix(static_cast<std::uint64_t>(aKey.Style) << 48 | static_cast<std::uint64_t>(aKey.PhaseX) << 40 |
        static_cast<std::uint64_t>(aKey.PhaseY) << 32 | static_cast<std::uint32_t>(aKey.BorderSize));
    return static_cast<std::size_t>(key);
}

bool TECMarkerSprites::Draw(QPainter& aPainter, const TECMarkerLook& aLook, const QRectF& aBox) {
    const QTransform& device = aPainter.deviceTransform();
    if (device.type() > QTransform::TxTranslate ||
        aPainter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        !aPainter.testRenderHint(QPainter::Antialiasing))
        return false;
    // Has to come before Find: emptied afterwards, the store would take the picture away before it
    // is copied.
    Trim();
    QPoint at;
    const QImage* image = Find(aLook, aBox.translated(device.dx(), device.dy()), at);
    if (!image)
        return false;
    // On whole device pixels the picture is copied as it is.
    aPainter.drawImage(QPointF(at.x() - device.dx(), at.y() - device.dy()), *image);
    return true;
}

const QImage* TECMarkerSprites::Find(const TECMarkerLook& aLook, const QRectF& aDeviceBox, QPoint& aDeviceAt,
                                     const TECPictureMask** aMask) {
    // Written as a negated "above zero" so that NaN is refused too. A NaN size never equals
    // itself, so its key would not be found again and each call would add another picture.
    if (!IsPlain(aLook.Style) || !(aDeviceBox.width() > 0 && aDeviceBox.height() > 0) ||
        aDeviceBox.width() > cLargestSprite || aDeviceBox.height() > cLargestSprite)
        return nullptr;
    double wholeX = 0, wholeY = 0;
    TKey key{aLook.Style,
             aLook.Fill.rgba(),
             aLook.Border.rgba(),
             std::max(1, aLook.BorderSize),
             aDeviceBox.width(),
             aDeviceBox.height(),
             0,
             0};
    Split(aDeviceBox.left(), wholeX, key.PhaseX);
    Split(aDeviceBox.top(), wholeY, key.PhaseY);
    // The reference outlasts later insertions, since an unordered_map does not move its elements
    // when it grows. Several pictures can therefore be held at once until the store is emptied.
    const TSprite& sprite = SpriteFor(key, aLook);
    aDeviceAt =
        QPoint(static_cast<int>(wholeX) + sprite.Origin.x(), static_cast<int>(wholeY) + sprite.Origin.y());
    if (aMask)
        *aMask = sprite.Mask.Empty() ? nullptr : &sprite.Mask;
    return &sprite.Image;
}

void TECMarkerSprites::Trim() {
    // The limit is checked before a picture is made, so the store can pass it by what is added
    // until the next call. Find does not trim, so code that uses Find directly has to call this
    // itself.
    if (fBytes >= cMostBytes) { // begun again: the looks in view come back at once
        fSprites.clear();
        fBytes = 0;
    }
}

const TECMarkerSprites::TSprite& TECMarkerSprites::SpriteFor(const TKey& aKey, const TECMarkerLook& aLook) {
    auto found = fSprites.find(aKey);
    if (found != fSprites.end())
        return found->second;
    // The box at its place within the whole device pixel (0, 0); pins reach below short boxes.
    const QRectF box(aKey.PhaseX / static_cast<double>(cPhases), aKey.PhaseY / static_cast<double>(cPhases),
                     aKey.Width, aKey.Height);
    QRectF reach = box;
    if (aKey.Style == TECStyleIcon::siSVGPinGHole || aKey.Style == TECStyleIcon::siRoundSVGPinGHole)
        reach = reach.united(PinPath(box, aKey.Style == TECStyleIcon::siRoundSVGPinGHole).boundingRect());
    // A 10 by 10 disc with border 1 at phase 5 across and 0 down has pad 2. It spans -2 to 13
    // across and -2 to 12 down: a 15 by 14 picture with origin (-2, -2).
    const int pad = (aKey.BorderSize + 1) / 2 + 1; // half the pen and the antialiased edge
    const int left = static_cast<int>(std::floor(reach.left())) - pad;
    const int top = static_cast<int>(std::floor(reach.top())) - pad;
    const int right = static_cast<int>(std::ceil(reach.right())) + pad;
    const int bottom = static_cast<int>(std::ceil(reach.bottom())) + pad;
    TSprite sprite;
    sprite.Origin = QPoint(left, top);
    sprite.Image = QImage(right - left, bottom - top, QImage::Format_ARGB32_Premultiplied);
    sprite.Image.fill(Qt::transparent);
    QPainter painter(&sprite.Image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(-left, -top);
    DrawPlainMarker(painter, aLook, box);
    painter.end();
    sprite.Mask.Make(sprite.Image);
    // Counted before the move below, which takes the pixels out of the local sprite.
    fBytes += sprite.Image.sizeInBytes();
    return fSprites.emplace(aKey, std::move(sprite)).first->second;
}
