#pragma once

// The hull of a drawn AIS symbol (triangle, pivot dot, turn flag) as ready pictures: one per
// look and screen angle, drawn the first time it is needed and copied to the screen after.
// The cache forgets everything when it holds more than cMaxSprites pictures. Main thread.

#include <QHash>
#include <QImage>
#include <QPainter>

#include <cstdint>

struct THullShape {
    std::uint32_t Pen = 0;
    std::uint32_t Fill = 0;        // 0: no fill
    double Width = 0, Height = 0;  // the symbol's box in pixels
    double PivotX = 0, PivotY = 0; // the pivot from the box's top left
    double Thickness = 1;
    double DotRadius = 0;
    int Flag = 0; // 1 starboard, −1 port, 0 none
    bool operator==(const THullShape&) const = default;
};

class TAISHullSprites {
public:
    static constexpr int cMaxSprites = 1024;

    // Draws the hull turned by aAngle (degrees, clockwise from north, before the painter's own
    // turn) with its pivot on aPivot in the painter's coordinates.
    void Draw(QPainter& aPainter, const QPointF& aPivot, int aAngle, const THullShape& aShape);
    int Count() const { return static_cast<int>(fSprites.size()); }

    // Paints the hull around (0, 0) on a painter already turned and scaled as the screen is.
    static void PaintHull(QPainter& aPainter, const THullShape& aShape);

private:
    struct TKey {
        THullShape Shape;
        int Angle; // on the screen, whole degrees
        int Scale; // the painter's scale in hundredths
        bool operator==(const TKey&) const = default;
    };
    struct TSprite {
        QImage Image;
        QPointF Pivot; // in the image
    };
    static void Trim(TSprite& aSprite);
    friend size_t qHash(const TKey& aKey, size_t aSeed);
    QHash<TKey, TSprite> fSprites;
};
