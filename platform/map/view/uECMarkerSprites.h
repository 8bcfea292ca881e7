#pragma once

// The plain marker symbols (discs, squares, pins, the shaded 3D disc) and a store of them
// drawn once into small pictures. A screen full of markers is then one image copy per marker
// instead of an antialiased path fill each.
//
// A picture is kept per look (symbol, fill, border, box size) and per position of the box
// within its device pixel, in sixteenths of a pixel: copied on whole device pixels it gives the
// pixels the symbol drawn in place gives, up to the rounding of a 32nd of a pixel at its
// edges. Pictures are only used where the painter maps map pixels to device pixels by a plain
// shift (no turn, no scale) and draws over what is there (source over); anywhere else the
// symbol is drawn in place. The store is emptied when its pictures pass 32 MB, only in Trim
// and Draw, so pictures Find gave stay valid until then. Main thread only, like the painter
// that owns it.

#include "uECMapTypes.h"
#include "uECPictureCopies.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRectF>

#include <cstdint>
#include <unordered_map>

struct TECMarkerLook {
    TECStyleIcon Style = TECStyleIcon::siFlat;
    QColor Fill;
    QColor Border;
    int BorderSize = 1; // pen width, at least 1
};

// Draws a plain symbol into aBox; false (nothing drawn) for a style that is no plain symbol.
bool DrawPlainMarker(QPainter& aPainter, const TECMarkerLook& aLook, const QRectF& aBox);

class TECMarkerSprites {
public:
    // Whether aStyle is a plain symbol DrawPlainMarker draws (and this store can keep).
    static bool IsPlain(TECStyleIcon aStyle);
    // Draws the symbol into aBox (map pixels) from its kept picture, making the picture first
    // when needed; false, with nothing drawn, where a picture cannot stand in for the symbol
    // (see above) and the caller draws it in place.
    bool Draw(QPainter& aPainter, const TECMarkerLook& aLook, const QRectF& aBox);
    // The kept picture for the symbol in aDeviceBox (device pixels) and where its top left goes
    // (a whole device pixel); nullptr for a symbol no picture stands in for. The caller copies
    // it with a painter that maps to device pixels by a plain shift and draws source over.
    // aMask, where given, gets the picture's mask (nullptr for a picture too wide for one).
    const QImage* Find(const TECMarkerLook& aLook, const QRectF& aDeviceBox, QPoint& aDeviceAt,
                       const TECPictureMask** aMask = nullptr);
    void Trim(); // empties the store when it grew past its size

private:
    struct TKey {
        TECStyleIcon Style;
        QRgb Fill, Border;
        int BorderSize;
        double Width, Height;
        int PhaseX, PhaseY; // sixteenths of a device pixel
        bool operator==(const TKey&) const = default;
    };
    struct TKeyHash {
        std::size_t operator()(const TKey& aKey) const;
    };
    struct TSprite {
        QImage Image;
        QPoint Origin; // the picture's top left from the whole device pixel the box starts in
        TECPictureMask Mask;
    };
    const TSprite& SpriteFor(const TKey& aKey, const TECMarkerLook& aLook);

    std::unordered_map<TKey, TSprite, TKeyHash> fSprites;
    qsizetype fBytes = 0; // of the pictures kept
};
