#include "uDemoProfile.h"

#include "uAtomicFile.h"
#include "uDemoChartArea.h"
#include "uDemoMarkers.h"
#include "uDemoVoyage.h"
#include "uIniFile.h"
#include "uJSONUtils.h"
#include "uNautiloft.h"
#include "uNautiloftTags.h"
#include "uNautiloftTypes.h"
#include "uNoteCollection.h"
#include "uNotes.h"
#include "uRoute.h"
#include "uTrack.h"
#include "uTrackingTypes.h"
#include "uTracks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <vector>

namespace {

const QString cProduct = QStringLiteral("/Kestrava/QuillmereFMX");

void MakeDir(const QString& aPath) {
    if (!QDir().mkpath(aPath))
        throw EDemoDataError(QStringLiteral("cannot create the folder ") + aPath);
}

void WriteText(const QString& aFilename, const QByteArray& aBytes) {
    QString error;
    if (!WriteFileAtomically(aFilename, aBytes, &error))
        throw EDemoDataError(QStringLiteral("cannot write %1: %2").arg(aFilename, error));
}

int Scaled(double aValue, int aScale) {
    return int(std::lround(aValue * aScale));
}

void SaveIni(TIniFile& aIni) {
    try {
        aIni.UpdateFile();
    } catch (const EIniFileError& e) {
        throw EDemoDataError(e.Message());
    }
}

void WriteDirectoriesIni(const TDemoPaths& aPaths) {
    TIniFile ini(aPaths.DirectoriesIni);
    // The documents of the demo stay inside the profile as well.
    ini.WriteString(QStringLiteral("directories"), QStringLiteral("documentspath"), aPaths.Documents);
    SaveIni(ini);
}

void WriteChartOverlay(const TDemoPaths& aPaths, const TDemoOptions& aOptions) {
    TIniFile ini(aPaths.ChartOverlay);
    const QString s = QStringLiteral("Overlay");
    // A chart with no server at all: every tile comes from the offline area.
    ini.WriteString(s, QStringLiteral("tileservertype"), QStringLiteral("tsOwnerDraw"));
    ini.WriteBool(s, QStringLiteral("supportsofflinetiles"), true);
    ini.WriteString(s, QStringLiteral("name"), cDemoChartName);
    ini.WriteString(s, QStringLiteral("displayname"), QStringLiteral("Demo waterkaart"));
    ini.WriteString(s, QStringLiteral("description"),
                    QStringLiteral("IJsselmeer, Markermeer en Friese meren uit de GSHHG-kustlijnen, "
                                   "met Nederland en de Noordzeekust in de overzichtszooms"));
    ini.WriteString(s, QStringLiteral("copyright"), QStringLiteral("GSHHG (Wessel & Smith), LGPL"));
    ini.WriteString(s, QStringLiteral("urlmask"), QString());
    ini.WriteInteger(s, QStringLiteral("overlaytype"), 1);
    ini.WriteInteger(s, QStringLiteral("maxzoom"), aOptions.ChartMaxZoom());
    ini.WriteInteger(s, QStringLiteral("minzoom"), aOptions.ChartMinZoom());
    ini.WriteBool(s, QStringLiteral("isdefaulttileserver"), true);
    const TGeoRegion bounds = aOptions.ChartRegion();
    ini.WriteInteger(s, QStringLiteral("boundsnelat"), Scaled(bounds.North, 1000));
    ini.WriteInteger(s, QStringLiteral("boundsnelng"), Scaled(bounds.East, 1000));
    ini.WriteInteger(s, QStringLiteral("boundsswlat"), Scaled(bounds.South, 1000));
    ini.WriteInteger(s, QStringLiteral("boundsswlng"), Scaled(bounds.West, 1000));
    SaveIni(ini);
    // The file must be recognised as a chart definition by its first line.
    QFile check(aPaths.ChartOverlay);
    if (!check.open(QIODevice::ReadOnly) || !check.readLine().contains("[Overlay]"))
        throw EDemoDataError(QStringLiteral("the chart definition does not start with [Overlay]"));
}

void WriteMainIni(const TDemoPaths& aPaths, const TDemoOptions& aOptions) {
    TIniFile ini(aPaths.MainIni);
    const TGeoRegion& r = aOptions.Region;
    const QString map = QStringLiteral("map");
    ini.WriteInteger(map, QStringLiteral("NELat"), Scaled(r.North, 100000));
    ini.WriteInteger(map, QStringLiteral("NELng"), Scaled(r.East, 100000));
    ini.WriteInteger(map, QStringLiteral("SWLat"), Scaled(r.South, 100000));
    ini.WriteInteger(map, QStringLiteral("SWLng"), Scaled(r.West, 100000));
    // Over the voyage, between Stavoren and Enkhuizen.
    ini.WriteInteger(map, QStringLiteral("CenterLat"), Scaled(52.84, 100000));
    ini.WriteInteger(map, QStringLiteral("CenterLng"), Scaled(5.30, 100000));
    ini.WriteInteger(map, QStringLiteral("zoomlevel"), 10);
    ini.WriteString(QStringLiteral("Overlays"), QStringLiteral("lasttileservername"), cDemoChartName);
    ini.WriteBool(QStringLiteral("layers"),
                  QStringLiteral("LayerVisible-") + QFileInfo(aPaths.LocksLayer).fileName(), true);
    ini.WriteBool(QStringLiteral("layers"),
                  QStringLiteral("LayerVisible-") + QFileInfo(aPaths.BridgesLayer).fileName(), true);
    // The demo's boat, in centimetres: a sailing yacht whose mast does not come down, so that the
    // bridges show what a fixed mast means for the passage.
    const QString ship = QStringLiteral("ship");
    ini.WriteString(ship, QStringLiteral("Shipname"), QStringLiteral("Demo"));
    ini.WriteInteger(ship, QStringLiteral("Length"), 1100);
    ini.WriteInteger(ship, QStringLiteral("Width"), 370);
    ini.WriteInteger(ship, QStringLiteral("Depth"), 190);
    ini.WriteInteger(ship, QStringLiteral("Height"), 1600);
    ini.WriteInteger(ship, QStringLiteral("MinHeight"), 1600);
    ini.WriteInteger(ship, QStringLiteral("Safetymargin"), 30);
    // Its cruising speed in tenths of a knot, so that a new route shows its travel time at once.
    ini.WriteInteger(ship, QStringLiteral("NominalSpeed"), 60);
    SaveIni(ini);
}

void WriteSourceProfiles(const TDemoPaths& aPaths) {
    auto options = [](bool aStartWithApp) {
        return QJsonObject{{QStringLiteral("fornavigationdata"), true},
                           {QStringLiteral("fornavigationdatavdo"), false},
                           {QStringLiteral("foraisdata"), true},
                           {QStringLiteral("startwithapp"), aStartWithApp},
                           {QStringLiteral("usechecksumvalidation"), true}};
    };
    // The voyage reaches the program as from a boat's network: scripts/run.sh plays it on
    // this port, and this source starts with the program. A recorded file never starts by
    // itself, so the file source is there for playing the voyage by hand.
    QJsonObject live{{QStringLiteral("classtype"), QStringLiteral("TNMEASource_TCP")},
                     {QStringLiteral("displayname"), QStringLiteral("Demo vaartocht IJsselmeer (live)")},
                     {QStringLiteral("id"), 1},
                     {QStringLiteral("options"), options(true)},
                     {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                     {QStringLiteral("port"), int(cDemoFeederPort)},
                     {QStringLiteral("autoreconnect"), true}};
    QJsonObject file{{QStringLiteral("classtype"), QStringLiteral("TNMEASource_File")},
                     {QStringLiteral("displayname"), QStringLiteral("Demo vaartocht IJsselmeer")},
                     {QStringLiteral("id"), 2},
                     {QStringLiteral("options"), options(false)},
                     {QStringLiteral("filename"), aPaths.Voyage},
                     {QStringLiteral("startline"), 0}};
    QJsonObject root{{QStringLiteral("sources"), QJsonArray{live, file}},
                     {QStringLiteral("usechecksumvalidation"), true},
                     {QStringLiteral("autodetect"), false},
                     {QStringLiteral("preferrednavigationsourceid"), 1},
                     {QStringLiteral("preferredaissourceid"), 1}};
    WriteText(aPaths.SourceProfiles, QJsonDocument(root).toJson(QJsonDocument::Indented));
}

// The engine's own choice of sentences drops the heading and the weather station's pressure,
// which the voyage sends (the course-to-steer panel and the barometer live on them): the
// profile passes every sentence the voyage holds.
void WriteSourceFilters(const TDemoPaths& aPaths) {
    QJsonArray sentences;
    for (const char* type : {"RMC", "GGA", "GLL", "VTG", "HDT", "VDM", "VDO", "MDA", "XDR"})
        sentences.append(QString::fromLatin1(type));
    const QJsonObject root{{QStringLiteral("Enabled"), true},
                           {QStringLiteral("FilterMode"), QStringLiteral("whitelist")},
                           {QStringLiteral("Sentences"), sentences}};
    WriteText(aPaths.SourceFilters, QJsonDocument(root).toJson(QJsonDocument::Indented));
}

// The voyage's own round trip as a route, so that following a route can be tried on it.
void WriteDemoRoute(const TDemoPaths& aPaths) {
    TRoute route;
    route.SetTitle(QStringLiteral("Rondje IJsselmeer"));
    const std::vector<QPointF> points = DemoVoyageWaypoints();
    for (std::size_t i = 0; i < points.size(); ++i) {
        TWaypoint* w = route.AddWaypoint(points[i].x(), points[i].y());
        w->SetName(i == 0                   ? QStringLiteral("Vertrek")
                   : i + 1 == points.size() ? QStringLiteral("Aankomst")
                                            : QStringLiteral("Boei %1").arg(i));
    }
    route.UpdateRoutepointsFromWaypoints();
    if (!route.SaveToFile(aPaths.DemoRoute))
        throw std::runtime_error("cannot write the demo route " + aPaths.DemoRoute.toStdString());
}

// The voyage as a recorded track, one point every ten seconds and a note at half way, so that
// playing a track back can be tried on it.
void WriteDemoTrack(const TDemoPaths& aPaths, const TDemoVoyage& aVoyage) {
    if (aVoyage.Fixes.size() < 2)
        return;
    TTracks tracks(nullptr);
    tracks.SetRootDir(aPaths.TracksDir);
    TTrackRecording* track = tracks.AddRecording(DateTimeFromQt(aVoyage.Fixes.front().Time.toLocalTime()));
    track->SetTitle(QStringLiteral("Opname Rondje IJsselmeer"));
    for (std::size_t i = 0; i < aVoyage.Fixes.size(); i += 10) {
        const TVoyageFix& fix = aVoyage.Fixes[i];
        auto* point = new TTrackpoint(fix.Lat, fix.Lng, fix.SpeedKn, fix.Course, fix.Heading);
        point->SetDateTimeUTC(DateTimeFromQt(fix.Time.toUTC()));
        track->TrackPoints()->AddPoint(point);
    }
    const TVoyageFix& half = aVoyage.Fixes[aVoyage.Fixes.size() / 2];
    if (TNote* note = track->Notes()->Add()) {
        note->SetLatitude(half.Lat);
        note->SetLongitude(half.Lng);
        note->SetDateCreated(DateTimeFromQt(half.Time.toLocalTime())); // notes keep local times
    }
    if (!track->SaveToFile(QString(), false))
        throw std::runtime_error("cannot write the demo track in " + aPaths.TracksDir.toStdString());
}

// A small webshop catalogue, two products along the demo route and three about the lake, with
// their kinds as filter tags: the webshop's lists, filters and products on the chart work
// without the shop, and the start-up loads it instead of asking the shop for one.
void WriteDemoCatalogue(const TDemoPaths& aPaths) {
    const std::vector<QPointF> turns = DemoVoyageWaypoints(); // (latitude, longitude)
    struct TProduct {
        const char *ID, *Name, *Promotion, *Kind;
        double Price;
        QString Geometry;
    };
    const auto point = [](double aLat, double aLng) {
        return QStringLiteral(R"({"type":"Point","coordinates":[%1,%2]})")
            .arg(aLng, 0, 'f', 5)
            .arg(aLat, 0, 'f', 5);
    };
    const QPointF first = turns.at(1 % turns.size()), second = turns.at(2 % turns.size());
    const TProduct products[] = {
        {"DEMO-1", "Waterkaart IJsselmeer (demo)", "Nu met korting", "kaart", 24.95,
         point(first.x(), first.y())},
        {"DEMO-2", "Havengids IJsselmeer (demo)", "Nieuwe editie", "gids", 19.50,
         point(second.x(), second.y())},
        {"DEMO-3", "Ligplaats Enkhuizen (demo)", "Boek online", "ligplaats", 12.00, point(52.702, 5.293)},
        {"DEMO-4", "Wateratlas Friese meren (demo)", "", "kaart", 29.95,
         QStringLiteral(R"({"type":"Polygon","coordinates":[[[5.60,52.95],[5.85,52.95],[5.85,53.08],)"
                        R"([5.60,53.08],[5.60,52.95]]]})")},
        {"DEMO-5", "Ligplaats Lemmer (demo)", "", "ligplaats", 14.50, point(52.842, 5.712)},
    };
    QString features;
    for (const TProduct& p : products)
        features +=
            (features.isEmpty() ? QString() : QStringLiteral(",")) +
            QStringLiteral(
                R"({"type":"Feature","properties":{"productid":"%1","productname":"%2",)"
                R"("producturl":"https://webshop.nautiloft.nl/demo/%1","productpromotion":"%3",)"
                R"("productprice":%4,"productlistprice":%5,"productfiltertags":"%6"},"geometry":%7})")
                .arg(QString::fromLatin1(p.ID), QString::fromUtf8(p.Name), QString::fromUtf8(p.Promotion))
                .arg(p.Price, 0, 'f', 2)
                .arg(p.Price + 5, 0, 'f', 2)
                .arg(QString::fromLatin1(p.Kind), p.Geometry);
    TJSONValue geojson, tagsJson;
    if (!TryParseJSONValue(
            QStringLiteral(
                R"json({"type":"FeatureCollection","properties":{"name":"Nautiloft (demo)"},"features":[)json") +
                features + QStringLiteral("]}"),
            geojson) ||
        !TryParseJSONValue(QStringLiteral(R"({"tags":[
            {"properties":{"category":"soort","value":"kaart","NL":"Kaarten","EN":"Charts"}},
            {"properties":{"category":"soort","value":"gids","NL":"Gidsen","EN":"Guides"}},
            {"properties":{"category":"soort","value":"ligplaats","NL":"Ligplaatsen","EN":"Berths"}}],
          "filters":[{"properties":{"value":"soort","NL":"Soort","EN":"Kind"}}]})"),
                           tagsJson))
        throw std::runtime_error("the demo catalogue does not read");
    TCatalogItems catalogue;
    auto tags = std::make_unique<TProductTags>();
    if (!catalogue.FromJSON(geojson) || !tags->FromJSON(tagsJson, QStringLiteral("nl")))
        throw std::runtime_error("the demo catalogue does not read");
    catalogue.SetProductTags(std::move(tags));
    catalogue.EnableTags();
    bool failed = false;
    catalogue.SetOnError([&failed](TObject*, std::int32_t, const QString&) { failed = true; });
    catalogue.SaveToFile(aPaths.Catalogue);
    if (failed || !QFileInfo(aPaths.Catalogue).isFile())
        throw std::runtime_error("cannot write the demo catalogue " + aPaths.Catalogue.toStdString());
}

} // namespace

TDemoPaths::TDemoPaths(const QString& aRoot) {
    Root = QDir::cleanPath(QFileInfo(aRoot).absoluteFilePath());
    Config = Root + QStringLiteral("/config");
    Data = Root + QStringLiteral("/data");
    Cache = Root + QStringLiteral("/cache");
    Documents = Root + QStringLiteral("/documents");
    ProductConfig = Config + cProduct;
    ProductData = Data + cProduct;
    ProductDocuments = Documents + cProduct;
    MainIni = ProductConfig + QStringLiteral("/QuillmereFMX.ini");
    DirectoriesIni = ProductConfig + QStringLiteral("/directories.ini");
    Stamp = Root + QStringLiteral("/demo.stamp");
    AreasDir = ProductData + QStringLiteral("/Areas");
    AreaCatalog = AreasDir + QStringLiteral("/LocalAreaCatalog.area");
    AreaDatabase = AreasDir + u'/' + cDemoAreaDatabaseName;
    LayersDir = ProductData + QStringLiteral("/Layers");
    LocksLayer = LayersDir + QStringLiteral("/demo_sluizen.txt");
    BridgesLayer = LayersDir + QStringLiteral("/demo_bruggen.txt");
    OverlaysDir = ProductData + QStringLiteral("/Overlays");
    ChartOverlay = OverlaysDir + QStringLiteral("/demo_waterkaart.txt");
    NMEAEngineDir = ProductData + QStringLiteral("/NMEAEngine");
    SourceProfiles = NMEAEngineDir + QStringLiteral("/SourceProfiles.json");
    SourceFilters = NMEAEngineDir + QStringLiteral("/SourceFilters.json");
    RecordingsDir = ProductDocuments + QStringLiteral("/NMEARecordings");
    Voyage = RecordingsDir + QStringLiteral("/IJsselmeer-demo.nmea");
    RoutesDir = ProductDocuments + QStringLiteral("/Routes");
    DemoRoute = RoutesDir + QStringLiteral("/Rondje IJsselmeer.rte");
    TracksDir = ProductDocuments + QStringLiteral("/Tracks");
    NautiloftDir = ProductData + QStringLiteral("/Nautiloft");
    Catalogue = NautiloftDir + u'/' + TNautiloft::cCatalogFilename;
}

TDemoCoastline DemoCoastline(const TGeoRegion& aRegion, char aResolution) {
    TDemoCoastline coast = TDemoCoastline::FromGmt(aRegion, aResolution);
    // (longitude, latitude) along the crest, from the published course of the dikes.
    coast.AddDike(
        QStringLiteral("Afsluitdijk"),
        {{5.0440, 52.9345}, {5.1380, 52.9820}, {5.2030, 53.0130}, {5.3330, 53.0730}, {5.3880, 53.1050}},
        120.0);
    coast.AddDike(QStringLiteral("Houtribdijk"), {{5.2880, 52.6990}, {5.3650, 52.6350}, {5.4330, 52.5330}},
                  100.0);
    // The A6 crosses the Ketelmeer on two causeways; the Ketelbrug spans the fairway between them.
    coast.AddDike(QStringLiteral("Ketelbrug, zuid"), {{5.7453, 52.5868}, {5.7453, 52.5926}}, 60.0);
    coast.AddDike(QStringLiteral("Ketelbrug, noord"), {{5.7453, 52.5980}, {5.7453, 52.6128}}, 60.0);
    // Waters the shore data leaves out, along the fairway through each work, from the open water
    // it starts in: the outer harbour of Stavoren and the Johan Frisokanaal; the Vossemeer and
    // the Drontermeer on either side of the Roggebotsluis; the Ramsdiep between the Ketelmeer and
    // the Zwarte Meer.
    coast.AddWaterway(QStringLiteral("Johan Frisokanaal"),
                      {{5.3528, 52.8824}, {5.3640, 52.8828}, {5.3780, 52.8870}, {5.3950, 52.8950}}, 40.0);
    coast.AddWaterway(
        QStringLiteral("Vossemeer en Drontermeer"),
        {{5.7960, 52.5900}, {5.7930, 52.5760}, {5.7880, 52.5640}, {5.7930, 52.5500}, {5.8020, 52.5330}},
        250.0);
    coast.AddWaterway(QStringLiteral("Ramsdiep"), {{5.8256, 52.6097}, {5.8581, 52.6232}, {5.8980, 52.6259}},
                      200.0);
    return coast;
}

TGeoRegion TDemoOptions::ChartRegion() const {
    TGeoRegion r = Region;
    for (const TDemoOverview& o : Overviews)
        r = {std::min(r.West, o.Region.West), std::min(r.South, o.Region.South),
             std::max(r.East, o.Region.East), std::max(r.North, o.Region.North)};
    return r;
}

int TDemoOptions::ChartMinZoom() const {
    int zoom = MinZoom;
    for (const TDemoOverview& o : Overviews)
        zoom = std::min(zoom, o.MinZoom);
    return zoom;
}

int TDemoOptions::ChartMaxZoom() const {
    int zoom = MaxZoom;
    for (const TDemoOverview& o : Overviews)
        zoom = std::max(zoom, o.MaxZoom);
    return zoom;
}

bool DemoProfileComplete(const QString& aRoot) {
    const TDemoPaths paths(aRoot);
    QFile stamp(paths.Stamp);
    if (!stamp.open(QIODevice::ReadOnly) ||
        stamp.readAll().trimmed() != QByteArray::number(cDemoProfileVersion))
        return false;
    // A file removed since is made again with the rest.
    for (const QString& file :
         {paths.MainIni, paths.DirectoriesIni, paths.AreaCatalog, paths.AreaDatabase, paths.LocksLayer,
          paths.BridgesLayer, paths.ChartOverlay, paths.SourceProfiles, paths.SourceFilters, paths.Voyage,
          paths.DemoRoute, paths.Catalogue})
        if (!QFileInfo(file).isFile())
            return false;
    return true;
}

TDemoReport MakeDemoProfile(const TDemoOptions& aOptions) {
    QElapsedTimer timer;
    timer.start();
    TDemoReport report;
    const TDemoPaths paths(aOptions.Root);
    if (!aOptions.Force && DemoProfileComplete(aOptions.Root)) {
        report.Reused = true;
        return report;
    }
    QFile::remove(paths.Stamp);
    for (const QString& dir :
         {paths.ProductConfig, paths.AreasDir, paths.LayersDir, paths.OverlaysDir, paths.NMEAEngineDir,
          paths.RecordingsDir, paths.RoutesDir, paths.TracksDir, paths.NautiloftDir, paths.Cache})
        MakeDir(dir);

    // The shores of the whole first zoom level's tiles, so that no tile is drawn without data.
    const TGeoRegion coastRegion = TileAlignedRegion(aOptions.Region, aOptions.MinZoom);
    const TDemoCoastline coast = DemoCoastline(coastRegion);
    std::vector<TChartAreaPart> parts{{&coast, aOptions.Region, aOptions.MinZoom, aOptions.MaxZoom}};
    // Each overview's shores over the whole tile of its first zoom. A list keeps them in place:
    // the parts point at them.
    std::list<TDemoCoastline> overviews;
    for (const TDemoOverview& o : aOptions.Overviews) {
        overviews.push_back(DemoCoastline(TileAlignedRegion(o.Region, o.MinZoom), o.Resolution));
        parts.push_back({&overviews.back(), o.Region, o.MinZoom, o.MaxZoom});
    }

    const TChartAreaResult area = WriteChartAreaDatabase(parts, paths.AreaDatabase);
    report.TileCount = area.TileCount;
    report.DatabaseBytes = QFileInfo(paths.AreaDatabase).size();
    WriteAreaCatalog(paths.AreaCatalog, cDemoAreaDatabaseName,
                     QStringLiteral("IJsselmeer en Friese meren (demo)"),
                     QStringLiteral("Demokaart: land en water uit de GSHHG-kustlijnen, zoom %1 tot %2")
                         .arg(aOptions.ChartMinZoom())
                         .arg(aOptions.ChartMaxZoom()),
                     aOptions.ChartRegion(), report.DatabaseBytes);

    const TDemoLayerResult locks =
        WriteDemoLayer(paths.LocksLayer, QStringLiteral("LOCK"),
                       QStringLiteral("NL=Sluizen (demo)|EN=Locks (demo)"), DemoLocks(), coast);
    const TDemoLayerResult bridges = WriteDemoLayer(
        paths.BridgesLayer, QStringLiteral("bridgemovable"),
        QStringLiteral("NL=Beweegbare bruggen (demo)|EN=Movable bridges (demo)"), DemoBridges(), coast);
    report.Locks = locks.Written;
    report.Bridges = bridges.Written;
    report.Dropped = locks.Dropped + bridges.Dropped;

    // The voyage starts on the day the profile is made; played live, its fixes carry the clock's
    // date and time anyway.
    QDateTime start = QDateTime::currentDateTimeUtc();
    start.setTime(QTime(start.time().hour(), start.time().minute(), start.time().second()));
    const TDemoVoyage voyage = MakeDemoVoyage(coast, start);
    WriteVoyageFile(paths.Voyage, voyage);
    report.Fixes = int(voyage.Fixes.size());
    report.AISSentences = voyage.AISSentences;
    report.VoyageBytes = QFileInfo(paths.Voyage).size();
    WriteDemoRoute(paths);
    WriteDemoTrack(paths, voyage);
    WriteDemoCatalogue(paths);

    WriteChartOverlay(paths, aOptions);
    WriteSourceProfiles(paths);
    WriteSourceFilters(paths);
    WriteDirectoriesIni(paths);
    WriteMainIni(paths, aOptions);
    WriteText(paths.Stamp, QByteArray::number(cDemoProfileVersion) + '\n');
    report.Milliseconds = timer.elapsed();
    return report;
}
