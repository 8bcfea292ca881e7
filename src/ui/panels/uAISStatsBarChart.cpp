/*
 * Keeps one count per bar and paints them as bars scaled to the largest. A bar's index ties it to
 * the message type at the same place in C_TYPES, for storing, lookup and labels alike. Counts
 * arrive singly or from a dictionary, and paintEvent works out the whole layout from the widget's
 * current size.
 */
#include "uAISStatsBarChart.h"

#include "uAISLogRows.h"
#include "uAISLogTypes.h"
#include "uPalette.h"

#include <QPainter>

#include <algorithm>

TAISStatsBarChart::TAISStatsBarChart(QWidget* aParent) : QWidget(aParent) {
    setFocusPolicy(Qt::NoFocus);
    // Mouse events pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TAISStatsBarChart::ClearCounts() {
    fCounts.fill(0);
    update();
}

void TAISStatsBarChart::SetMessageCount(std::int32_t aMessageType, std::int32_t aCount) {
    const int index = _IndexFromMessageType(aMessageType);
    if (index >= 0)
        fCounts[static_cast<std::size_t>(index)] = std::max(0, aCount);
}

void TAISStatsBarChart::UpdateFromDictionary(const std::map<std::int32_t, std::int32_t>* aCounts) {
    for (std::size_t i = 0; i < fCounts.size(); ++i) {
        std::int32_t count = 0;
        if (aCounts) {
            const auto it = aCounts->find(C_TYPES[i]);
            if (it != aCounts->end())
                count = it->second;
        }
        fCounts[i] = count;
    }
    update();
}

// Starts at 0, so 0 means there is nothing to show; paintEvent relies on that to avoid dividing by
// zero.
std::int32_t TAISStatsBarChart::_MaxCount() const {
    std::int32_t result = 0;
    for (const std::int32_t c : fCounts)
        result = std::max(result, c);
    return result;
}

int TAISStatsBarChart::_IndexFromMessageType(std::int32_t aMessageType) {
    return AISLogTypeIndex(aMessageType);
}

std::int32_t TAISStatsBarChart::_MessageTypeFromIndex(int aIndex) {
    if (aIndex < 0 || aIndex >= static_cast<int>(C_TYPES.size()))
        return -1;
    return C_TYPES[static_cast<std::size_t>(aIndex)];
}

void TAISStatsBarChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double width = this->width();
    const double height = this->height();
    AISLogFillRow(painter, QRectF(0, 0, width, height), 0xFFF8F8F8, 0xFFD0D0D0);

    // The 24 pixels at the bottom hold the type labels, the other sides a margin of 8. If too
    // little remains, only the frame is drawn.
    const QRectF area(QPointF(8, 8), QPointF(width - 8, height - 24));
    if (area.width() <= 20 || area.height() <= 30)
        return;
    const std::int32_t maxCount = _MaxCount();
    if (maxCount == 0) {
        painter.setPen(TPalette::ChartAxis);
        painter.setFont(AISLogFont(12, false));
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("No AIS data yet"));
        return;
    }
    // 42 is the 7 gaps of 6 pixels between 8 bars. An area 362 wide gives bars of 40, the last
    // ending exactly at the right edge. Below 6 pixels per bar they stop shrinking and run past
    // the area.
    const double barWidth = std::max(6.0, (area.width() - 42) / 8);
    // Leaves 18 pixels on top, so the tallest bar starts at y = 26, just under the counts, which
    // end at 24.
    const double fullHeight = area.height() - 18;
    if (fullHeight < 10)
        return;
    painter.setFont(AISLogFont(10, false));
    for (int i = 0; i < 8; ++i) {
        const double left = area.left() + i * (barWidth + 6);
        const double right = left + barWidth;
        const double bottom = area.bottom();
        const std::int32_t count = fCounts[static_cast<std::size_t>(i)];
        // The cast comes before the division, which would otherwise be a whole-number one. A count
        // of 5 with a maximum of 20 and a full height of 120 gives 30.
        const double barHeight = count > 0 ? static_cast<double>(count) / maxCount * fullHeight : 0;
        AISLogFillRow(painter, QRectF(QPointF(left, bottom - barHeight), QPointF(right, bottom)), 0xFF6FA8DC,
                      0xFF4F81BD, 2);
        painter.setPen(Qt::black);
        // Reaches 10 pixels past the bar on both sides, so a number wider than a thin bar still
        // has room.
        painter.drawText(QRectF(QPointF(left - 10, 8), QPointF(right + 10, 24)), Qt::AlignCenter,
                         QString::number(count));
        painter.drawText(QRectF(QPointF(left - 10, height - 20), QPointF(right + 10, height - 2)),
                         Qt::AlignCenter, QString::number(_MessageTypeFromIndex(i)));
    }
}
