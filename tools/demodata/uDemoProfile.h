#pragma once

// The demo profile: a folder that holds everything a run of the program on the demo data
// reads and writes, so that the user's own settings and documents are never touched.
//
//   <root>/config     XDG_CONFIG_HOME: the main ini and the folders' override file
//   <root>/data       XDG_DATA_HOME: chart area, layers, chart definition, source profiles
//   <root>/cache      XDG_CACHE_HOME
//   <root>/documents  the documents folder ("documentspath" in "directories.ini")
//   <root>/demo.stamp written last: a profile without it is made again
//
// Making the profile renders the chart from the GSHHG shores through gmt; everything else is
// derived from that chart and from the fixed lists of the demo.

#include "uDemoCoastline.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

// The demo region: the IJsselmeer, the Markermeer and the Frisian lakes.
inline constexpr TGeoRegion cDemoRegion{4.9, 52.3, 6.1, 53.3};
inline constexpr int cDemoMinZoom = 8;
inline constexpr int cDemoMaxZoom = 13;
// Its surroundings at the overview zooms, so that a chart zoomed out shows where the region
// lies instead of a square in a field of blanks: the Netherlands from the full-resolution shores
// down to zoom 9, and the North Sea with its coasts from the intermediate ones (about a pixel at
// zoom 7; the full ones would add nothing that shows and cost time on every first start) down to
// zoom 7.
struct TDemoOverview {
    TGeoRegion Region;
    int MinZoom = 0;
    int MaxZoom = 0;
    char Resolution = 'f'; // gmt's shore resolution: f(ull), h(igh), i(ntermediate) …
};
inline constexpr TDemoOverview cDemoNetherlands{{3.0, 50.7, 7.3, 53.7}, 5, 9, 'f'};
inline constexpr TDemoOverview cDemoNorthSea{{-4.0, 50.0, 10.0, 61.0}, 5, 7, 'i'};
// Raised when what is written changes: an older profile is then made again.
inline constexpr int cDemoProfileVersion = 9;
// Where scripts/run.sh plays the voyage and the profile's TCP source listens.
inline constexpr quint16 cDemoFeederPort = 10110;

struct TDemoOptions {
    QString Root;
    TGeoRegion Region = cDemoRegion;
    int MinZoom = cDemoMinZoom;
    int MaxZoom = cDemoMaxZoom;
    // Drawn where the region's own tiles are not, an earlier one before a later one.
    std::vector<TDemoOverview> Overviews = {cDemoNetherlands, cDemoNorthSea};
    // What the chart covers: the region and its overviews.
    TGeoRegion ChartRegion() const;
    int ChartMinZoom() const;
    int ChartMaxZoom() const;
    // Make the profile even when its stamp says it is complete.
    bool Force = false;
};

struct TDemoReport {
    bool Reused = false;
    qint64 TileCount = 0;
    qint64 DatabaseBytes = 0;
    qint64 VoyageBytes = 0;
    int Fixes = 0;
    int AISSentences = 0;
    int Locks = 0;
    int Bridges = 0;
    QStringList Dropped;
    qint64 Milliseconds = 0;
};

// The files of a profile under aRoot.
struct TDemoPaths {
    explicit TDemoPaths(const QString& aRoot);
    QString Root, Config, Data, Cache, Documents;
    QString ProductConfig, ProductData, ProductDocuments;
    QString MainIni, DirectoriesIni, Stamp;
    QString AreasDir, AreaCatalog, AreaDatabase;
    QString LayersDir, LocksLayer, BridgesLayer;
    QString OverlaysDir, ChartOverlay;
    QString NMEAEngineDir, SourceProfiles, SourceFilters;
    QString RecordingsDir, Voyage;
    QString RoutesDir, DemoRoute;    // a route along the voyage, to take into use
    QString TracksDir;               // a recording of the voyage, to play back
    QString NautiloftDir, Catalogue; // a small webshop catalogue about the lake
};

inline const QString cDemoAreaDatabaseName = QStringLiteral("IJsselmeer en Friese meren (demo).sqlite");
inline const QString cDemoChartName = QStringLiteral("DemoWaterkaart");

// The shores of aRegion from gmt, with the Afsluitdijk and the Houtribdijk added, and the
// waters at the works that the shore data draws too coarsely.
TDemoCoastline DemoCoastline(const TGeoRegion& aRegion, char aResolution = 'f');

// Complete: its stamp is of this version and every file is there.
bool DemoProfileComplete(const QString& aRoot);
// Makes (or, when complete, keeps) the profile. Raises EDemoDataError.
TDemoReport MakeDemoProfile(const TDemoOptions& aOptions);
