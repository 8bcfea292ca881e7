#pragma once

// The trend panel under the barometer dial's number: the 6-hour history as a line (broken
// where samples are more than ten minutes apart), the data status, the storm-warning dot by
// level (faded while the data are stale) and the 3-hour and 6-hour arrows with the rate.

#include "uBarometer.h"
#include "uBarometerTexts.h"

#include <QRectF>

#include <vector>

class QPainter;
struct TBarometerHistoryPoint;

struct TBarometerTrendPanel {
    static constexpr double cLineBreakSec = 600;

    const std::vector<TBarometerHistoryPoint>* History = nullptr;
    bool HasModel = false;
    TStormWarning Warning;
    TBarometerDataStatus DataStatus = TBarometerDataStatus::bdsNoData;
    QString DataStatusText;
    double Trend3hDelta = 0;
    double Trend6hDelta = 0;
    bool ShowDataStatus = true;
    bool ShowTrendArrow = true;
    bool ShowTrendRate = true;

    // aRadius is the dial's: the texts scale with it.
    void Draw(QPainter& aCanvas, const QRectF& aPanel, double aRadius) const;
    // Where the history line goes inside the panel.
    static QRectF GraphRect(const QRectF& aPanel);
    static void DrawSparkline(QPainter& aCanvas, const QRectF& aBox,
                              const std::vector<TBarometerHistoryPoint>& aHistory);
};
