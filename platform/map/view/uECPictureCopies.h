#pragma once

// Copies of small pictures at whole device pixels, queued while a group is drawn and drawn
// together in the order they came: every pixel gets what drawing them one after the other
// gives. A long list is drawn band by band, 32 device rows at a time: a band of a full-width
// frame stays in the processor's cache while the copies in it are made, where copying in list
// order over the whole frame waits on memory for most of them.
//
// A long list on a raster device is first walked from its end, to leave out what later copies
// hide: a pixel a later copy covers with a wholly opaque pixel at full opacity is replaced by
// it (source over), whatever was there. A copy hidden wholly is not made; the others are cut
// to the rows, and the runs of eight columns, where they still show. In a dense layer most of
// each marker lies under the markers drawn after it, so this leaves most of the blending out
// and the frame keeps the same pixels. Only copies whose pixels are known (a mask) take part.
// Main thread only, like the painter that owns it.

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

// Which pixels of a picture change what they are drawn over (any that is not wholly
// transparent) and which replace it (wholly opaque), one word a row, bit x for column x.
struct TECPictureMask {
    static constexpr int cMostSide = 64;
    std::vector<std::uint64_t> Drawn, Solid; // an even number of rows: a last one of none
    int Height = 0;                          // of the picture
    // The mask of a premultiplied 32-bit picture at most cMostSide wide and high; false (and an
    // empty mask) for any other.
    bool Make(const QImage& aPicture);
    bool Empty() const { return Drawn.empty(); }
};

struct TECPictureCopy {
    const QImage* Image = nullptr;
    QPoint At;                            // where Part's top left goes, device pixels
    double Opacity = 1;                   // the painter's opacity for it
    QRect Part;                           // of Image: all of it unless Cut
    const TECPictureMask* Mask = nullptr; // of all of Image; nullptr: it neither hides nor is hidden
    bool Cut = false;                     // Part is a part of Image
};

class TECPictureCopies {
public:
    // From this many queued copies on, they are drawn band by band and hidden parts are left out.
    static constexpr std::size_t cLongFrom = 256;
    static constexpr int cBandRows = 32;

    bool Empty() const { return fCopies.empty(); }
    std::size_t Count() const { return fCopies.size(); }
    void Add(const TECPictureCopy& aCopy) { fCopies.push_back(aCopy); }
    // Draws the queued copies and forgets them. aOffset: from what the painter's world
    // transform gives to device pixels (undone while copying). The painter is left as it was.
    void Flush(QPainter& aPainter, const QPointF& aOffset);
    // The copies Flush made in its last long list, after leaving out the hidden ones, and
    // the pixels it copied (for the benchmark and tests).
    std::size_t LastMade() const { return fLastMade; }
    std::size_t LastPixels() const { return fLastPixels; }

private:
    void LeaveOutHidden(const QRect& aBounds);
    void DrawBands(QPainter& aPainter, const QRect& aBounds);

    std::vector<TECPictureCopy> fCopies;
    std::vector<int> fBandStart;
    std::vector<int> fBandNext;
    std::vector<TECPictureCopy> fBandItems;
    std::vector<std::uint64_t> fCover; // the pixels later copies replace, row by row
    std::size_t fLastMade = 0;
    std::size_t fLastPixels = 0;
};
