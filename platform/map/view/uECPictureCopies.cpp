#include "uECPictureCopies.h"

#include <QPaintEngine>

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
void Draw(QPainter& aPainter, const TECPictureCopy& aCopy) {
    if (aCopy.Cut)
        aPainter.drawImage(aCopy.At, *aCopy.Image, aCopy.Part);
    else
        aPainter.drawImage(aCopy.At, *aCopy.Image);
}
} // namespace

bool TECPictureMask::Make(const QImage& aPicture) {
    Drawn.clear();
    Solid.clear();
    Height = 0;
    if (aPicture.isNull() || aPicture.width() > cMostSide || aPicture.height() > cMostSide ||
        aPicture.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    Height = aPicture.height();
    Drawn.assign(static_cast<std::size_t>(Height + 1) / 2 * 2, 0);
    Solid.assign(Drawn.size(), 0);
    for (int y = 0; y < aPicture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(aPicture.constScanLine(y));
        std::uint64_t drawn = 0, solid = 0;
        for (int x = 0; x < aPicture.width(); ++x) {
            // A pixel of nothing at all leaves the frame as it is, however faint the copy.
            if (row[x] != 0)
                drawn |= std::uint64_t{1} << x;
            if (qAlpha(row[x]) == 255)
                solid |= std::uint64_t{1} << x;
        }
        Drawn[static_cast<std::size_t>(y)] = drawn;
        Solid[static_cast<std::size_t>(y)] = solid;
    }
    return true;
}

void TECPictureCopies::Flush(QPainter& aPainter, const QPointF& aOffset) {
    if (fCopies.empty())
        return;
    aPainter.save();
    // Device pixels: the world transform that undoes the device's own shift.
    aPainter.setWorldTransform(QTransform::fromTranslate(-aOffset.x(), -aOffset.y()));
    if (fCopies.size() < cLongFrom) {
        double opacity = aPainter.opacity();
        for (const TECPictureCopy& c : fCopies) {
            if (c.Opacity != opacity) {
                opacity = c.Opacity;
                aPainter.setOpacity(opacity);
            }
            Draw(aPainter, c);
        }
    } else {
        QRect bounds;
        int top = fCopies.front().At.y(), bottom = top, left = fCopies.front().At.x(), right = left;
        for (const TECPictureCopy& c : fCopies) {
            top = std::min(top, c.At.y());
            bottom = std::max(bottom, c.At.y() + c.Part.height());
            left = std::min(left, c.At.x());
            right = std::max(right, c.At.x() + c.Part.width());
        }
        bounds = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
        // An opaque pixel replaces what is under it on a raster device; others may record or
        // mix the copies themselves.
        const QPaintEngine* engine = aPainter.paintEngine();
        if (engine && engine->type() == QPaintEngine::Raster &&
            aPainter.compositionMode() == QPainter::CompositionMode_SourceOver)
            LeaveOutHidden(bounds);
        DrawBands(aPainter, bounds);
    }
    aPainter.restore();
    fCopies.clear();
}

namespace {
// The rows of one copy against the cover, two at a time: aLeft holds its rows' words of the
// column of 64 pixels the copy starts in, aRight those of the next, aShift the copy's first
// pixel within its column. Where the copy hides, its solid pixels join the cover. The rows
// where something still shows (bit y for row y) and, in aColumns, the columns (bit x for x).
std::uint64_t ShownRows(const TECPictureMask& aMask, int aShift, bool aHides, std::uint64_t* aLeft,
                        std::uint64_t* aRight, std::uint64_t& aColumns) {
    const std::uint64_t* drawn = aMask.Drawn.data();
    const std::uint64_t* solid = aMask.Solid.data();
    const std::size_t count = aMask.Drawn.size();
    std::uint64_t rows = 0;
#if defined(__SSE2__)
    // A shift by 64 gives nothing: a copy that starts a column takes nothing from the next.
    const __m128i down = _mm_cvtsi32_si128(aShift), up = _mm_cvtsi32_si128(64 - aShift);
    const __m128i zero = _mm_setzero_si128();
    const __m128i hides = aHides ? _mm_set1_epi32(-1) : zero;
    __m128i columns = zero;
    for (std::size_t y = 0; y < count; y += 2) {
        auto* left = reinterpret_cast<__m128i*>(aLeft + y);
        auto* right = reinterpret_cast<__m128i*>(aRight + y);
        const __m128i l = _mm_loadu_si128(left), r = _mm_loadu_si128(right);
        const __m128i under = _mm_or_si128(_mm_srl_epi64(l, down), _mm_sll_epi64(r, up));
        const __m128i seen =
            _mm_andnot_si128(under, _mm_loadu_si128(reinterpret_cast<const __m128i*>(drawn + y)));
        columns = _mm_or_si128(columns, seen);
        // Of each row's eight bytes, those that are not nothing.
        const auto some = static_cast<unsigned>(~_mm_movemask_epi8(_mm_cmpeq_epi8(seen, zero)) & 0xFFFF);
        rows |= std::uint64_t{(some & 0xFF) != 0} << y | std::uint64_t{(some >> 8) != 0} << (y + 1);
        const __m128i cover =
            _mm_and_si128(hides, _mm_loadu_si128(reinterpret_cast<const __m128i*>(solid + y)));
        _mm_storeu_si128(left, _mm_or_si128(l, _mm_sll_epi64(cover, down)));
        _mm_storeu_si128(right, _mm_or_si128(r, _mm_srl_epi64(cover, up)));
    }
    aColumns = static_cast<std::uint64_t>(_mm_cvtsi128_si64(columns)) |
               static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(columns, columns)));
#else
    std::uint64_t columns = 0;
    for (std::size_t y = 0; y < count; ++y) {
        std::uint64_t under = aLeft[y];
        if (aShift != 0)
            under = under >> aShift | aRight[y] << (64 - aShift);
        const std::uint64_t seen = drawn[y] & ~under;
        columns |= seen;
        rows |= std::uint64_t{seen != 0} << y;
        if (aHides) {
            aLeft[y] |= solid[y] << aShift;
            if (aShift != 0)
                aRight[y] |= solid[y] >> (64 - aShift);
        }
    }
    aColumns = columns;
#endif
    return rows;
}
} // namespace

void TECPictureCopies::LeaveOutHidden(const QRect& aBounds) {
    // One bit a device pixel of the bounds, kept column by column of 64 pixels (the rows of a
    // copy lie side by side), with one spare column for copies that end in the last.
    const auto height = static_cast<std::size_t>(aBounds.height());
    // The rows are read two at a time: a copy's last may be a row of none past its end.
    fCover.assign((static_cast<std::size_t>(aBounds.width() + 63) / 64 + 1) * height + 1, 0);
    for (auto it = fCopies.rbegin(); it != fCopies.rend(); ++it) {
        TECPictureCopy& c = *it;
        const TECPictureMask* mask = c.Mask;
        if (!mask || c.Cut || c.Part.height() != mask->Height)
            continue; // nothing known of it, or a part of its picture
        const int x = c.At.x() - aBounds.left();
        const int shift = x % 64;
        std::uint64_t* left = fCover.data() + static_cast<std::size_t>(x / 64) * height +
                              static_cast<std::size_t>(c.At.y() - aBounds.top());
        std::uint64_t* right = left + height;
        std::uint64_t shown = 0; // the columns that still show in some row
        const std::uint64_t rows = ShownRows(*mask, shift, c.Opacity >= 1, left, right, shown);
        if (rows == 0) {
            c.Part = QRect(); // hidden wholly
            continue;
        }
        // Cut to whole runs of eight columns of the picture: its rows keep starting where the
        // painter blends whole runs.
        const int first = std::countr_zero(rows), last = 63 - std::countl_zero(rows);
        const int from = std::countr_zero(shown) / 8 * 8;
        const int to = std::min(c.Part.width(), (64 - std::countl_zero(shown) + 7) / 8 * 8);
        const QRect part(from, first, to - from, last - first + 1);
        if (part != c.Part) {
            c.Part = part;
            c.At += part.topLeft();
            c.Cut = true;
        }
    }
}

void TECPictureCopies::DrawBands(QPainter& aPainter, const QRect& aBounds) {
    // Each band gets the copies that reach into it, in list order and cut to the band, so every
    // pixel sees the same copies in the same order as without bands.
    const int top = aBounds.top();
    const int bands = (aBounds.height() + cBandRows - 1) / cBandRows;
    fBandStart.assign(static_cast<std::size_t>(bands) + 1, 0);
    auto range = [top](const TECPictureCopy& aCopy, int& aFirst, int& aLast) {
        aFirst = (aCopy.At.y() - top) / cBandRows;
        aLast = (aCopy.At.y() + aCopy.Part.height() - 1 - top) / cBandRows;
    };
    int first = 0, last = 0;
    fLastMade = 0;
    fLastPixels = 0;
    for (const TECPictureCopy& c : fCopies) {
        if (c.Part.isEmpty())
            continue;
        ++fLastMade;
        fLastPixels += static_cast<std::size_t>(c.Part.width()) * static_cast<std::size_t>(c.Part.height());
        range(c, first, last);
        for (int b = first; b <= last; ++b)
            ++fBandStart[static_cast<std::size_t>(b) + 1];
    }
    for (std::size_t b = 1; b < fBandStart.size(); ++b)
        fBandStart[b] += fBandStart[b - 1];
    fBandItems.resize(static_cast<std::size_t>(fBandStart.back()));
    fBandNext.assign(fBandStart.begin(), fBandStart.end() - 1);
    for (const TECPictureCopy& c : fCopies) {
        if (c.Part.isEmpty())
            continue;
        range(c, first, last);
        for (int b = first; b <= last; ++b)
            fBandItems[static_cast<std::size_t>(fBandNext[static_cast<std::size_t>(b)]++)] = c;
    }
    // Without a clip of its own the painter takes each band as its clip, a plain rectangle it
    // cuts copies to cheaply; a clip it has is met band by band.
    const bool clipped = aPainter.hasClipping();
    double opacity = aPainter.opacity();
    for (int b = 0; b < bands; ++b) {
        const QRect band(aBounds.left(), top + b * cBandRows, aBounds.width(), cBandRows);
        if (clipped) {
            aPainter.save();
            aPainter.setClipRect(band, Qt::IntersectClip);
            opacity = aPainter.opacity();
        } else {
            aPainter.setClipRect(band);
        }
        const int end = fBandStart[static_cast<std::size_t>(b) + 1];
        for (int k = fBandStart[static_cast<std::size_t>(b)]; k < end; ++k) {
            const TECPictureCopy& c = fBandItems[static_cast<std::size_t>(k)];
            if (c.Opacity != opacity) {
                opacity = c.Opacity;
                aPainter.setOpacity(opacity);
            }
            Draw(aPainter, c);
        }
        if (clipped)
            aPainter.restore();
    }
}
