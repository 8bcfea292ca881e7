/*
 * Draws the panel in bands over a rounded background: a header, the pressure line and a footer,
 * with the warning dot in the top left corner. Draw works from the fields its owner filled in
 * beforehand and changes none of them. History is a borrowed pointer and may be null, which leaves
 * the line out and shows a count of 0. GraphRect and Draw work out the same margins separately, so
 * they must be changed together.
 */
#include "uBarometerTrendPanel.h"

#include "uBarometerDial.h"
#include "uBarometerPaint.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

QRectF TBarometerTrendPanel::GraphRect(const QRectF& aPanel) {
    const QRectF content = aPanel.adjusted(aPanel.width() * 0.06, aPanel.height() * 0.02,
                                           -aPanel.width() * 0.06, -aPanel.height() * 0.02);
    const double H = content.height();
    // With a panel 100 high the content is 96 high, from 2 to 98: the graph runs from 28.8 to
    // 71.12, between the header, which ends at 24.96, and the footer, which starts at 78.8.
    const double top = aPanel.top() + 0.26 * H + 0.04 * H;
    return QRectF(QPointF(content.left(), top), QPointF(content.right(), content.top() + 0.72 * H));
}

void TBarometerTrendPanel::Draw(QPainter& aCanvas, const QRectF& aPanel, double aRadius) const {
    const double R = aRadius;
    aCanvas.setOpacity(0.9);
    aCanvas.setPen(QPen(BarometerPaint::Argb(0x88445566), 1.5));
    aCanvas.setBrush(BarometerPaint::Argb(0xCC2E3A46));
    aCanvas.drawRoundedRect(aPanel, 0.04 * R, 0.04 * R);

    const QRectF content = aPanel.adjusted(aPanel.width() * 0.06, aPanel.height() * 0.02,
                                           -aPanel.width() * 0.06, -aPanel.height() * 0.02);
    const double H = content.height();
    const QRectF header(QPointF(content.left(), aPanel.top()),
                        QPointF(content.right(), aPanel.top() + 0.26 * H));
    const QRectF footer(QPointF(content.left(), content.top() + 0.8 * H), content.bottomRight());

    if (HasModel && Warning.Level != TStormWarningLevel::swlNone) {
        const double d = 0.035 * std::min(aPanel.width(), aPanel.height());
        QRgb colour = 0xFF90A4AE;
        switch (Warning.Level) {
        case TStormWarningLevel::swlWatch:
            colour = 0xFFFFEE58;
            break;
        case TStormWarningLevel::swlWarning:
            colour = 0xFFFFB74D;
            break;
        case TStormWarningLevel::swlSevere:
            colour = 0xFFEF5350;
            break;
        case TStormWarningLevel::swlNone:
            break;
        }
        // Keeps the level's colour and swaps the alpha from FF to 66, which is 40 percent.
        if (Warning.IsStale)
            colour = (colour & 0x00FFFFFFu) | 0x66000000u;
        BarometerPaint::Disc(aCanvas, aPanel.topLeft() + QPointF(1.5 * d, 1.5 * d), d, colour, 0.95);
    }

    const double textSize = 0.07 * R;
    const QRectF headerLeft(header.topLeft(), QSizeF(header.width() * 0.62, header.height()));
    const QRectF headerRight(QPointF(headerLeft.right(), header.top()), header.bottomRight());
    BarometerPaint::Text(aCanvas, headerLeft,
                         QStringLiteral("6h history (%1)").arg(History ? History->size() : 0), 0xFFB0BEC5,
                         textSize, Qt::AlignLeft | Qt::AlignVCenter, 0.9);
    if (ShowDataStatus) {
        QRgb colour = 0xFFB0BEC5;
        switch (DataStatus) {
        case TBarometerDataStatus::bdsNoData:
            colour = 0xFF90A4AE;
            break;
        case TBarometerDataStatus::bdsLive:
            colour = 0xFF66BB6A;
            break;
        case TBarometerDataStatus::bdsStale:
            colour = 0xFFFFB74D;
            break;
        }
        BarometerPaint::Text(aCanvas, headerRight, DataStatusText, colour, textSize,
                             Qt::AlignRight | Qt::AlignVCenter, 0.9);
    }

    if (History)
        DrawSparkline(aCanvas, GraphRect(aPanel), *History);

    auto arrow = [this](double aDelta) {
        return ShowTrendArrow ? BarometerTexts::DialArrow(aDelta) : QString();
    };
    const QString rate = ShowTrendRate ? BarometerTexts::Rate3h(Trend3hDelta) : QStringLiteral("-");
    const double footerSize = 0.075 * R;
    BarometerPaint::Text(aCanvas, QRectF(footer.topLeft(), QSizeF(footer.width() * 0.6, footer.height())),
                         QStringLiteral("3h ") + arrow(Trend3hDelta) + QStringLiteral(" ") + rate, 0xFFB0BEC5,
                         footerSize, Qt::AlignLeft | Qt::AlignVCenter, 0.9);
    BarometerPaint::Text(
        aCanvas, QRectF(QPointF(footer.left() + footer.width() * 0.4, footer.top()), footer.bottomRight()),
        QStringLiteral("6h ") + arrow(Trend6hDelta), 0xFFB0BEC5, footerSize,
        Qt::AlignRight | Qt::AlignVCenter, 0.9);
}

void TBarometerTrendPanel::DrawSparkline(QPainter& aCanvas, const QRectF& aBox,
                                         const std::vector<TBarometerHistoryPoint>& aHistory) {
    const std::size_t n = aHistory.size();
    // One sample has no line, and n - 1 below would divide by zero.
    if (n < 2)
        return;
    double lo0 = aHistory[0].Pressure;
    double hi0 = aHistory[0].Pressure;
    for (const TBarometerHistoryPoint& p : aHistory) {
        lo0 = std::min(lo0, p.Pressure);
        hi0 = std::max(hi0, p.Pressure);
    }
    // The range gets 15 percent of air above and below: samples from 1012 to 1014 give lo 1011.7,
    // hi 1014.3 and a span of 2.6. The floors of 0.5 keep a flat series from dividing by zero and
    // small noise from filling the box.
    const double s0 = std::max(hi0 - lo0, 0.5);
    const double lo = lo0 - 0.15 * s0;
    const double hi = hi0 + 0.15 * s0;
    const double span = std::max(hi - lo, 0.5);
    // Six hours at a sample a second are far more points than the box has pixel columns: the
    // points that fall in one column are drawn as the column's low-to-high stroke, which
    // covers what the points themselves would, and the line goes on from the last of them.
    const double scale = std::max(1.0, aCanvas.deviceTransform().m11());
    QPainterPath path;
    long long column = 0;
    double lowY = 0, highY = 0;
    QPointF last;
    bool crowded = false;
    // Adds the pending column stroke if more than one sample fell in it. The path stands at the
    // column's first point when this runs, so it goes to the two extremes and ends at the last
    // point, where the next line starts.
    auto flush = [&] {
        if (!crowded)
            return;
        path.lineTo(last.x(), lowY);
        path.lineTo(last.x(), highY);
        path.lineTo(last);
        crowded = false;
    };
    auto open = [&](const QPointF& aPoint) {
        // Columns are counted in device pixels: at a scale of 2, x 10.6 falls in column 21.
        column = static_cast<long long>(std::floor(aPoint.x() * scale));
        lowY = highY = aPoint.y();
        last = aPoint;
    };
    const long long breakMs = std::llround(cLineBreakSec * 1000);
    for (std::size_t i = 0; i < n; ++i) {
        const double f = std::clamp((aHistory[i].Pressure - lo) / span, 0.0, 1.0);
        // x follows the sample's index, not its time, so a gap takes the same step as any other
        // pair: 5 samples in a box 100 wide lie 25 apart.
        const QPointF p(aBox.left() + aBox.width() * static_cast<double>(i) / static_cast<double>(n - 1),
                        aBox.bottom() - aBox.height() * f);
        // Whole milliseconds: ten minutes written as days is not exactly 600 s again.
        const bool joined =
            i > 0 && std::llround((aHistory[i].TimeUtc - aHistory[i - 1].TimeUtc) * 86400000.0) <= breakMs;
        // A sample after a gap is not merged even in the same column, for the break must stay
        // visible. The first sample is not joined either, so the path begins with moveTo, and open
        // has set column and last before they are read.
        if (joined && static_cast<long long>(std::floor(p.x() * scale)) == column) {
            lowY = std::min(lowY, p.y());
            highY = std::max(highY, p.y());
            last = p;
            crowded = true;
            continue;
        }
        // The old column must be finished before the path goes on to p and before open overwrites
        // its extremes.
        flush();
        if (joined)
            path.lineTo(p);
        else
            path.moveTo(p);
        open(p);
    }
    flush();
    aCanvas.setOpacity(0.9);
    aCanvas.setBrush(Qt::NoBrush);
    aCanvas.setPen(QPen(BarometerPaint::Argb(0xFFE0E0E0), 1.5));
    aCanvas.drawPath(path);
    aCanvas.setPen(QPen(BarometerPaint::Argb(0x66E0E0E0), 1));
    aCanvas.drawLine(aBox.topRight(), aBox.bottomRight());
}
