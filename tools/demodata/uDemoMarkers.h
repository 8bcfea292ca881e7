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
#include "uMarkerFields.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// A work's properties beyond its name and place, as the marker layers of real data carry them
// for the info box, the details page and the check whether the own ship passes: VHF channel,
// chambers and openings, lengths, widths, depths and clearances in metres.
using TDemoFacts = std::vector<std::pair<TPOIField, QString>>;

// A lock: VHF channel, number of chambers, their length, width and depth, and the clearance
// over the chamber (0: open to the sky).
TDemoFacts LockFacts(int aVHF, int aChambers, double aLength, double aWidth, double aDepth,
                     double aClearance = 0);
// A movable bridge of kind aType (the bridge kinds of the layers: 1 bascule, 5 lift …) with
// aOpenings openings of aWidth metres, aClosed metres of clearance closed and aOpened open (0:
// none above it).
TDemoFacts BridgeFacts(int aVHF, int aType, int aOpenings, double aWidth, double aClosed, double aOpened = 0);
// A lock whose chamber a movable road bridge crosses: the lock's facts with the bridge's.
TDemoFacts WithBridge(TDemoFacts aLock, int aType, double aClosed);

struct TDemoWork {
    QString Name;
    QString Place;
    QString Waterway;
    double Lat = 0;
    double Lng = 0;
    // The key of the work's operating times in the layer's schedules (empty: none).
    QString Schedule = QString();
    TDemoFacts Facts = {};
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

// The header lines of a demo layer of group type aGroupTypeKeyword ("LOCK", "bridgemovable"), from
// its "Markers" line up to the marker tag: the settings, pictures and schedules the layer files
// carry.
QStringList DemoLayerHeader(const QString& aGroupTypeKeyword, const QString& aCaption);
// One marker of a demo layer in the marker text form, with the work's properties; aIndex is its
// number in the layer (from 1).
QString DemoMarkerLine(const TDemoWork& aWork, const QString& aGroupType, int aIndex);

// Writes one layer file of group type aGroupTypeKeyword ("LOCK", "bridgemovable").
// Raises EDemoDataError when the file cannot be written.
TDemoLayerResult WriteDemoLayer(const QString& aFilename, const QString& aGroupTypeKeyword,
                                const QString& aCaption, const std::vector<TDemoWork>& aWorks,
                                const TDemoCoastline& aCoast);

// The marker text form's escape of a free text: ";", "=", CR and LF as "#code#".
QString EscapeMarkerText(const QString& aText);
