#include "uDemoProfile.h"

#include "uAtomicFile.h"
#include "uDemoChartArea.h"
#include "uDemoMarkers.h"
#include "uDemoVoyage.h"
#include "uIniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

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
                    QStringLiteral("IJsselmeer, Markermeer en Friese meren uit de GSHHG-kustlijnen"));
    ini.WriteString(s, QStringLiteral("copyright"), QStringLiteral("GSHHG (Wessel & Smith), LGPL"));
    ini.WriteString(s, QStringLiteral("urlmask"), QString());
    ini.WriteInteger(s, QStringLiteral("overlaytype"), 1);
    ini.WriteInteger(s, QStringLiteral("maxzoom"), aOptions.MaxZoom);
    ini.WriteInteger(s, QStringLiteral("minzoom"), aOptions.MinZoom);
    ini.WriteBool(s, QStringLiteral("isdefaulttileserver"), true);
    ini.WriteInteger(s, QStringLiteral("boundsnelat"), Scaled(aOptions.Region.North, 1000));
    ini.WriteInteger(s, QStringLiteral("boundsnelng"), Scaled(aOptions.Region.East, 1000));
    ini.WriteInteger(s, QStringLiteral("boundsswlat"), Scaled(aOptions.Region.South, 1000));
    ini.WriteInteger(s, QStringLiteral("boundsswlng"), Scaled(aOptions.Region.West, 1000));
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
    RecordingsDir = ProductDocuments + QStringLiteral("/NMEARecordings");
    Voyage = RecordingsDir + QStringLiteral("/IJsselmeer-demo.nmea");
}

TDemoCoastline DemoCoastline(const TGeoRegion& aRegion) {
    TDemoCoastline coast = TDemoCoastline::FromGmt(aRegion);
    // (longitude, latitude) along the crest, from the published course of the dikes.
    coast.AddDike(
        QStringLiteral("Afsluitdijk"),
        {{5.0440, 52.9345}, {5.1380, 52.9820}, {5.2030, 53.0130}, {5.3330, 53.0730}, {5.3880, 53.1050}},
        120.0);
    coast.AddDike(QStringLiteral("Houtribdijk"), {{5.2880, 52.6990}, {5.3650, 52.6350}, {5.4330, 52.5330}},
                  100.0);
    return coast;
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
          paths.BridgesLayer, paths.ChartOverlay, paths.SourceProfiles, paths.Voyage})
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
    for (const QString& dir : {paths.ProductConfig, paths.AreasDir, paths.LayersDir, paths.OverlaysDir,
                               paths.NMEAEngineDir, paths.RecordingsDir, paths.Cache})
        MakeDir(dir);

    // The shores of the whole first zoom level's tiles, so that no tile is drawn without data.
    const TGeoRegion coastRegion = TileAlignedRegion(aOptions.Region, aOptions.MinZoom);
    const TDemoCoastline coast = DemoCoastline(coastRegion);

    const TChartAreaResult area = WriteChartAreaDatabase(coast, aOptions.Region, aOptions.MinZoom,
                                                         aOptions.MaxZoom, paths.AreaDatabase);
    report.TileCount = area.TileCount;
    report.DatabaseBytes = QFileInfo(paths.AreaDatabase).size();
    WriteAreaCatalog(paths.AreaCatalog, cDemoAreaDatabaseName,
                     QStringLiteral("IJsselmeer en Friese meren (demo)"),
                     QStringLiteral("Demokaart: land en water uit de GSHHG-kustlijnen, zoom %1 tot %2")
                         .arg(aOptions.MinZoom)
                         .arg(aOptions.MaxZoom),
                     aOptions.Region, report.DatabaseBytes);

    const TDemoLayerResult locks =
        WriteDemoLayer(paths.LocksLayer, QStringLiteral("LOCK"),
                       QStringLiteral("NL=Sluizen (demo)|EN=Locks (demo)"), DemoLocks(), coast);
    const TDemoLayerResult bridges = WriteDemoLayer(
        paths.BridgesLayer, QStringLiteral("bridgemovable"),
        QStringLiteral("NL=Beweegbare bruggen (demo)|EN=Movable bridges (demo)"), DemoBridges(), coast);
    report.Locks = locks.Written;
    report.Bridges = bridges.Written;
    report.Dropped = locks.Dropped + bridges.Dropped;

    const TDemoVoyage voyage = MakeDemoVoyage(coast);
    WriteVoyageFile(paths.Voyage, voyage);
    report.Fixes = int(voyage.Fixes.size());
    report.AISSentences = voyage.AISSentences;
    report.VoyageBytes = QFileInfo(paths.Voyage).size();

    WriteChartOverlay(paths, aOptions);
    WriteSourceProfiles(paths);
    WriteDirectoriesIni(paths);
    WriteMainIni(paths, aOptions);
    WriteText(paths.Stamp, QByteArray::number(cDemoProfileVersion) + '\n');
    report.Milliseconds = timer.elapsed();
    return report;
}
