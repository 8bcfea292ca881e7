#pragma once

// The demo's marker layer files: locks and bridges of the IJsselmeer, the Markermeer and
// Friesland, each file a header of layer settings ("[GroupSettings]" …) followed by
// "[StartMarkers]" and one marker per line in the map's marker text form.
//
// The positions are the published positions of the works (to about a hundred metres). A
// work is only written when it lies next to a shore of the rendered chart: a lock or bridge
// far from any shore line would sit in open water or inland on the chart, so it is left out
// and reported.

#include "uDemoCoastline.h"

#include <QString>
#include <QStringList>

#include <vector>

struct TDemoWork {
    QString Name;
    QString Place;
    QString Waterway;
    double Lat = 0;
    double Lng = 0;
    // The key of the work's operating times in the layer's schedules (empty: none).
    QString Schedule = QString();
};

// The layer header lines of the schedules (operating times) of the demo's works, with the
// month and day tokens and the translated remarks they use; the three stores in the form the
// marker layers read.
QStringList DemoScheduleHeaderLines();

// The locks and the movable bridges of the demo region.
const std::vector<TDemoWork>& DemoLocks();
const std::vector<TDemoWork>& DemoBridges();

// How far from a shore line a work may lie and still be on the shore or dike, in metres.
constexpr double cMaxShoreDistanceM = 400.0;

struct TDemoLayerResult {
    int Written = 0;
    QStringList Dropped; // "name: reason"
};

// Writes one layer file of group type aGroupTypeKeyword ("LOCK", "bridgemovable").
// Raises EDemoDataError when the file cannot be written.
TDemoLayerResult WriteDemoLayer(const QString& aFilename, const QString& aGroupTypeKeyword,
                                const QString& aCaption, const std::vector<TDemoWork>& aWorks,
                                const TDemoCoastline& aCoast);

// The marker text form's escape of a free text: ";", "=", CR and LF as "#code#".
QString EscapeMarkerText(const QString& aText);
