// The demo data: the AIS and NMEA sentences read back through the program's own decoders, the
// chart area's tiles read back through the area reader with water and land where they are, and
// a whole profile as the program would find it. The chart needs gmt with the full-resolution
// shores; without it those tests are skipped.

#include "TestSupport.h"
#include "uAISParser.h"
#include "uAreaCatalog.h"
#include "uAreaTileDbReaderCache.h"
#include "uDemoChartArea.h"
#include "uDemoMarkers.h"
#include "uDemoProfile.h"
#include "uDemoVoyage.h"
#include "uDirectories.h"
#include "uGroupSettings.h"
#include "uIniFile.h"
#include "uMarkerFiles.h"
#include "uMarkerServices.h"
#include "uMyShip.h"
#include "uNMEAConsumer_Parser.h"
#include "uNMEAFilter.h"
#include "uNMEASource.h"
#include "uNMEASource_File.h"
#include "uNMEASource_TCP.h"
#include "uNautiloft.h"
#include "uNautiloftFilters.h"
#include "uNautiloftTags.h"
#include "uNautiloftTypes.h"
#include "uOperatingTimes.h"
#include "uOverlays.h"
#include "uRoute.h"
#include "uTileDbReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace {

// The sink for parser messages in these tests: it drops the text, because a sentence that fails to
// parse already shows as a null result from ParseSentence.
const TLogProc cNoLog = [](const QString&, TEngineLogLevel) {};

// AIS text fields have a fixed length and are padded with '@'. Each '@' is removed, not just those
// at the end, and then the outer spaces, so a padded name compares equal to the plain one in the
// vessel's record.
QString Trimmed(const char* aText) {
    return QString::fromLatin1(aText).remove(u'@').trimmed();
}

// Decodes one AIS message of one or more sentences with the program's decoder.
TAISMessage DecodeAll(const QStringList& aSentences) {
    TAIS_State state{};
    int result = CONST_INIT;
    for (const QString& s : aSentences)
        result = AssembleVDM(state, s);
    EXPECT_EQ(result, CONST_PACKAGECOMPLETE) << aSentences.join(u' ').toStdString();
    TAISMessage msg;
    EXPECT_EQ(DecodeAISMessage(state, msg), AIS_DECODED);
    return msg;
}

// The tile of aZoom holding the position and the pixel of the position in it.
void TileAndPixel(double aLat, double aLng, int aZoom, int& aX, int& aY, QPoint& aPixel) {
    // Both co-ordinates are fractional tile numbers: the whole part is the tile, the rest times
    // 256 the pixel. A fractional x of 263.54 gives tile 263 and pixel 138, as 0.54 * 256 = 138.24
    // is cut off to a whole number. With floor the rest lies from 0 up to but not including 1, so
    // the pixel stays within 0 to 255.
    const double x = LngToTileX(aLng, aZoom), y = LatToTileY(aLat, aZoom);
    aX = int(std::floor(x));
    aY = int(std::floor(y));
    aPixel = QPoint(int((x - aX) * 256), int((y - aY) * 256));
}

// The fixture for tests that need shore data. The coastline is made once for the whole suite and
// shared by its tests, which only read it through the pointer.
class DemoChart : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The early return leaves sCoast null, and that null is what SetUp takes as the sign to
        // skip.
        if (TDemoCoastline::GmtProgram().isEmpty())
            return;
        sCoast =
            std::make_unique<TDemoCoastline>(DemoCoastline(TileAlignedRegion(cDemoRegion, cDemoMinZoom)));
    }
    static void TearDownTestSuite() { sCoast.reset(); }
    // A skip in SetUp keeps the test's body from running, so the tests may use *sCoast without
    // checking it themselves.
    void SetUp() override {
        if (!sCoast)
            GTEST_SKIP()
                << "gmt is not installed (Debian packages gmt and gmt-gshhg-full): no demo chart to test";
    }
    static std::unique_ptr<TDemoCoastline> sCoast;
};
std::unique_ptr<TDemoCoastline> DemoChart::sCoast;

} // namespace

// Sends each demo vessel's position and static reports through the decoder and compares the raw
// integer fields, in the units of the AIS message, with the values that went in.
TEST(DemoAIS, PositionAndStaticReportsDecodeAsSent) {
    struct TCase {
        const char* Why;
        double Lat, Lng, Cog;
        int Second;
    };
    const TCase cases[] = {
        {"middle of the IJsselmeer, heading north-west", 52.8123, 5.2871, 312.4, 17},
        {"west of the prime meridian and south: negative co-ordinates in two's complement", -33.9, -18.4, 0.0,
         0},
        {"course just below 360 and the last second of the minute", 53.2999, 6.0999, 359.9, 59},
    };
    for (const TAISVessel& vessel : DemoVessels()) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Why);
            const QStringList report = AISPositionReport(vessel, c.Lat, c.Lng, c.Cog, c.Second);
            // A position report is 168 bits and fits in one sentence, so there is no second
            // fragment to join.
            ASSERT_EQ(report.size(), 1);
            const TAISMessage msg = DecodeAll(report);
            // This has to be an ASSERT: std::get on the next line throws when the message holds
            // another type.
            ASSERT_TRUE(std::holds_alternative<TAISMsg_1>(msg));
            const TAISMsg_1& m = std::get<TAISMsg_1>(msg);
            EXPECT_EQ(m.msgid, 1);
            EXPECT_EQ(std::uint32_t(m.userid), vessel.MMSI);
            // AIS counts positions in ten-thousandths of a minute, 600000 to the degree: latitude
            // 52.8123 becomes 31687380 and -33.9 becomes -20340000. Rounding is needed since the
            // product of two doubles may fall just below the whole number.
            EXPECT_EQ(m.latitude, std::lround(c.Lat * 600000.0));
            EXPECT_EQ(m.longitude, std::lround(c.Lng * 600000.0));
            // Speed goes out in tenths of a knot, so a speed of 6.5 is expected as 65.
            EXPECT_EQ(m.sog, std::lround(vessel.SpeedKn * 10));
            // Course is in tenths of a degree from 0 to 3599: 359.9 gives 3599, while a course
            // that rounds up to 3600 has to wrap to 0, as 3600 stands for "not available" in AIS.
            EXPECT_EQ(m.cog, std::lround(c.Cog * 10) % 3600);
            EXPECT_EQ(m.utc_sec, c.Second);
        }
        // Static data: 424 bits in two fragments; the second carries the two fill bits.
        const QStringList parts = AISStaticData(vessel, 7);
        // Each payload character carries six bits, so 424 bits take 71 characters, or 426 bits,
        // which is where the two fill bits come from.
        ASSERT_EQ(parts.size(), 2);
        // The fields after the talker are the number of fragments, the number of this fragment,
        // the message number passed in as 7, and the radio channel. The shared message number ties
        // the two fragments together.
        EXPECT_TRUE(parts[0].startsWith(QStringLiteral("!AIVDM,2,1,7,A,")));
        // The count of fill bits is the last field, directly before the checksum, hence the search
        // for the comma, the digit and the star together.
        EXPECT_TRUE(parts[1].contains(QStringLiteral(",2*")));
        const TAISMessage msg = DecodeAll(parts);
        ASSERT_TRUE(std::holds_alternative<TAISMsg_5>(msg));
        const TAISMsg_5& m = std::get<TAISMsg_5>(msg);
        EXPECT_EQ(std::uint32_t(m.userid), vessel.MMSI);
        EXPECT_EQ(Trimmed(m.name), vessel.Name);
        EXPECT_EQ(Trimmed(m.callsign), vessel.CallSign);
        EXPECT_EQ(Trimmed(m.dest), vessel.Destination);
        EXPECT_EQ(m.ship_type, vessel.ShipType);
        // AIS gives the size as distances from the position antenna to bow, stern and both sides.
        // Only the sums are checked, so the antenna may be placed anywhere aboard as long as
        // length and beam come out right.
        EXPECT_EQ(m.dim_bow + m.dim_stern, vessel.Length);
        EXPECT_EQ(m.dim_port + m.dim_starboard, vessel.Beam);
        // Draught is sent in tenths of a metre.
        EXPECT_EQ(m.draught, std::lround(vessel.Draught * 10));
    }
}

TEST(DemoNMEA, SentencesCarryTheirChecksum) {
    // The checksum of a published example sentence.
    EXPECT_EQ(
        NMEASentence(u'$', QStringLiteral("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,")),
        QStringLiteral("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47"));
    // The checksum is an exclusive or over the characters, so no characters give zero, still
    // written as two digits after the star.
    EXPECT_EQ(NMEAChecksum(QString()), QStringLiteral("*00"));
}

TEST(DemoNMEA, MarkerTextsAreEscaped) {
    // In a marker line ';' ends a field and '=' parts its key from its value, so neither may
    // appear inside a text. Each is replaced by its character code between hash signs: ';' is 59,
    // '=' is 61, and the line break becomes 13 and 10.
    EXPECT_EQ(EscapeMarkerText(QStringLiteral("a;b=c\r\nd")), QStringLiteral("a#59#b#61#c#13##10#d"));
    EXPECT_EQ(EscapeMarkerText(QStringLiteral("Prinses Margrietsluis")),
              QStringLiteral("Prinses Margrietsluis"));
}

// Checks each place twice, first in the shore data and then as a pixel of the tile read back from
// the database, so that a failure tells wrong shores apart from wrong drawing or storage.
TEST_F(DemoChart, TilesReadBackWithWaterAndLandWhereTheyAre) {
    struct TCase {
        const char* Why;
        double Lat, Lng;
        bool Land;
    };
    const TCase cases[] = {
        {"middle of the IJsselmeer", 52.80, 5.30, false},
        {"middle of the Markermeer", 52.55, 5.20, false},
        {"Waddenzee north of the Afsluitdijk", 53.10, 5.15, false},
        {"Lelystad, on Flevoland", 52.50, 5.50, true},
        {"Sneek, in Friesland", 53.033, 5.659, true},
        {"Enkhuizen's hinterland in West-Friesland", 52.70, 5.15, true},
    };
    TTempDir dir;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(sCoast->IsLand(c.Lat, c.Lng), c.Land);
        // A small area round the place: the tiles of zoom 10 to 12 that hold it.
        const TGeoRegion around{c.Lng - 0.0005, c.Lat - 0.0005, c.Lng + 0.0005, c.Lat + 0.0005};
        // The cases share one file name, so each case after the first writes where a database
        // already lies. The reader is local to the loop body and is gone before the next write.
        const QString file = dir.File(QStringLiteral("area.sqlite"));
        const TChartAreaResult written = WriteChartAreaDatabase(*sCoast, around, 10, 12, file);
        // Zoom 10, 11 and 12 give at least one tile each. There may be more, since the small box
        // can lie across a tile's edge.
        EXPECT_GE(written.TileCount, 3);
        // The name with this suffix must be gone once the function has returned; only the finished
        // database may remain.
        EXPECT_FALSE(QFile::exists(file + QStringLiteral(".building")));
        TTileDbReader reader(file);
        // The lowest and the highest level written are both read, so that a mix-up of zoom levels
        // in the key would show.
        for (int zoom : {10, 12}) {
            int x = 0, y = 0;
            QPoint pixel;
            TileAndPixel(c.Lat, c.Lng, zoom, x, y, pixel);
            QByteArray bytes;
            ASSERT_TRUE(reader.TryLoadTile(TLocalAreaCatalog::IndexByXYZ(x, y, zoom), bytes)) << zoom;
            QImage tile;
            ASSERT_TRUE(tile.loadFromData(bytes, "PNG"));
            ASSERT_EQ(tile.size(), QSize(256, 256));
            // The colour can be compared exactly because PNG keeps pixels without loss and the
            // places lie well away from a shore.
            EXPECT_EQ(tile.pixelColor(pixel), c.Land ? cDemoLandColour : cDemoWaterColour) << "zoom " << zoom;
        }
        // A key outside the written zoom levels is not there.
        QByteArray none;
        EXPECT_FALSE(reader.TryLoadTile(TLocalAreaCatalog::IndexByXYZ(0, 0, 0), none));
    }
}

// Builds a profile in a temporary folder and then loads its files with the program's own classes,
// in one long test so that the costly building is done only for this one profile.
TEST_F(DemoChart, ProfileHoldsWhatTheProgramReads) {
    TTempDir dir;
    TDemoOptions options;
    options.Root = dir.File(QStringLiteral("demo"));
    // Taken before the profile is built: the run may pass midnight UTC, and the check of the
    // voyage's date further down accepts this day as well as the day at that moment.
    const QByteArray madeOn = QDateTime::currentDateTimeUtc().toString(QStringLiteral("ddMMyy")).toLatin1();
    // Two zoom levels keep the test short; the rest of the profile is the same.
    options.MinZoom = 8;
    options.MaxZoom = 9;
    const TDemoReport report = MakeDemoProfile(options);
    ASSERT_FALSE(report.Reused);
    const TDemoPaths paths(options.Root);
    EXPECT_TRUE(DemoProfileComplete(options.Root));
    EXPECT_TRUE(MakeDemoProfile(options).Reused) << "a complete profile is reused";
    // Removing one file must be enough to make the profile incomplete, and the next call must then
    // build it again. The checks from here on read that rebuilt profile.
    ASSERT_TRUE(QFile::remove(paths.Voyage));
    EXPECT_FALSE(DemoProfileComplete(options.Root)) << "a profile with a file missing is not complete";
    EXPECT_FALSE(MakeDemoProfile(options).Reused);
    EXPECT_TRUE(QFileInfo::exists(paths.Voyage));

    // The program's folders, from the XDG roots of the profile and its override file.
    gDataProductPath = paths.ProductData;
    gCacheProductPath = paths.Cache + QStringLiteral("/Kestrava/QuillmereFMX");
    // CreateDirectoryNames works from the roots, so they have to be set before this call; the
    // folder globals compared below hold their values only after it.
    CreateDirectoryNames(paths.DirectoriesIni);
    EXPECT_EQ(gAppDocumentsPath, paths.ProductDocuments);
    EXPECT_EQ(gLocalAreaCatalogFilename, paths.AreaCatalog);
    // The folder globals end in a slash while the fields of paths do not, so one is added here.
    // For the same reason the file names below are appended to the globals without a separator.
    EXPECT_EQ(gLayerDir, paths.LayersDir + u'/');
    EXPECT_EQ(gOverlaysDir, paths.OverlaysDir + u'/');
    EXPECT_EQ(gNMEARecordingsDir + QStringLiteral("IJsselmeer-demo.nmea"), paths.Voyage);
    EXPECT_EQ(gNMEAEngineDir + QStringLiteral("SourceProfiles.json"), paths.SourceProfiles);

    // The route along the voyage lies in the routes folder, to be taken into use.
    EXPECT_EQ(gRoutesDir + QStringLiteral("Rondje IJsselmeer.rte"), paths.DemoRoute);
    TRoute route;
    route.SetFilename(paths.DemoRoute);
    route.LoadFromFile(true);
    EXPECT_EQ(route.Title(), "Rondje IJsselmeer");
    const std::vector<QPointF> turns = DemoVoyageWaypoints();
    // The counts are asserted first because the lines below index into both lists.
    ASSERT_EQ(route.Waypoints()->Count(), static_cast<int>(turns.size()));
    ASSERT_EQ(route.RoutePoints()->Count(), static_cast<int>(turns.size()));
    // The points of the voyage hold latitude in x and longitude in y, the reverse of what is usual
    // on a map.
    EXPECT_DOUBLE_EQ(route.Waypoints()->Items(1)->Latitude(), turns[1].x());
    EXPECT_EQ(route.Waypoints()->Items(0)->Name(), "Vertrek");

    // A small webshop catalogue lies where the program loads it at start-up, instead of asking
    // the shop: products along the route, with their kinds to filter on.
    EXPECT_EQ(QDir(gNautiloftDir).filePath(TNautiloft::cCatalogFilename), paths.Catalogue);
    TCatalogItems catalogue;
    catalogue.LoadFromFile(paths.Catalogue);
    ASSERT_EQ(catalogue.Count(), 5u);
    ASSERT_EQ(catalogue.ProductTags().Categories().Count(), 1u);
    EXPECT_EQ(catalogue.ProductTags().Categories()[0].CategoryValues().Count(), 3u);
    TLineFilter alongTheRoute;
    // The filter gets the route's points as its line. Of the five products in the catalogue two
    // lie near enough to it to remain, so the other three prove that the filter does hold products
    // back.
    alongTheRoute.SetActive(true);
    const QPolygonF line = route.RoutePoints()->AsPointFArray();
    alongTheRoute.SetLine(TPolygon(line.begin(), line.end()));
    EXPECT_EQ(catalogue.Filtered({&alongTheRoute})->size(), 2u);

    // The area catalogue names the database, which serves the tiles of the chart through the
    // program's pool of area readers.
    InitializeAreaTileDbReaderCache();
    // A failed ASSERT returns from the test at once, so the pool is shut down from a destructor
    // instead of at the end. Locals are destroyed in reverse order: the catalogue goes first, then
    // the pool, and the temporary folder with the database last.
    struct TFinalize {
        ~TFinalize() { FinalizeAreaTileDbReaderCache(); }
    } finalize;
    TLocalAreaCatalog catalog(paths.AreaCatalog);
    catalog.LoadFromFile(paths.AreaCatalog);
    const TLocalAreaCatalogItemList areas = catalog.LocalAreas();
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0]->FullFilename(), paths.AreaDatabase);
    EXPECT_TRUE(areas[0]->IsLocalAvailable());
    int x = 0, y = 0;
    QPoint pixel;
    // Zoom 9 is the highest level of this shortened profile.
    TileAndPixel(52.80, 5.30, 9, x, y, pixel);
    QByteArray bytes;
    ASSERT_TRUE(catalog.TileByXYZ(x, y, 9, bytes));
    QImage tile;
    ASSERT_TRUE(tile.loadFromData(bytes));
    EXPECT_EQ(tile.pixelColor(pixel), cDemoWaterColour);
    // Zoomed out, the chart shows the Netherlands and the North Sea with its coasts around the
    // region.
    struct TCase {
        const char* Why;
        double Lat, Lng;
        int Zoom;
        QColor Colour;
    };
    // The places at zoom 9 lie in the levels asked for, 8 and 9; those at zoom 5 to 7 test the
    // levels that the profile adds below them.
    const TCase overview[] = {
        {"the North Sea off IJmuiden", 52.45, 4.30, 9, cDemoWaterColour},
        {"Utrecht", 52.09, 5.12, 9, cDemoLandColour},
        {"the Veluwe", 52.20, 5.85, 7, cDemoLandColour},
        {"Germany by the border", 52.50, 7.00, 6, cDemoLandColour},
        {"the North Sea off Den Helder", 53.00, 4.00, 5, cDemoWaterColour},
        {"the IJsselmeer", 52.80, 5.30, 5, cDemoWaterColour},
        {"the open North Sea", 56.00, 3.00, 7, cDemoWaterColour},
        {"Norway", 60.00, 8.00, 6, cDemoLandColour},
        {"Scotland", 57.00, -3.50, 7, cDemoLandColour},
    };
    for (const TCase& c : overview) {
        SCOPED_TRACE(c.Why);
        TileAndPixel(c.Lat, c.Lng, c.Zoom, x, y, pixel);
        ASSERT_TRUE(catalog.TileByXYZ(x, y, c.Zoom, bytes));
        ASSERT_TRUE(tile.loadFromData(bytes));
        EXPECT_EQ(tile.pixelColor(pixel), c.Colour);
    }

    // The chart definition: offline tiles, no server; the main ini makes it the chart.
    TOverlay chart;
    QString error;
    ASSERT_TRUE(chart.LoadFromFile(paths.ChartOverlay, &error)) << error.toStdString();
    EXPECT_EQ(chart.Name(), cDemoChartName);
    EXPECT_TRUE(chart.SupportsOfflineTiles());
    EXPECT_EQ(chart.TileServerType(), QStringLiteral("tsOwnerDraw"));
    // The overview zooms of the surroundings below the region's own.
    EXPECT_EQ(chart.MinZoom(), 5);
    // The lower end of the range differs from options.MinZoom, which was 8, but the upper end is
    // the options.MaxZoom of 9 unchanged.
    EXPECT_EQ(chart.MaxZoom(), 9);
    const TIniFile ini(paths.MainIni);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Overlays"), QStringLiteral("lasttileservername"), QString()),
              cDemoChartName);
    // The fallback of 0 differs from the expected 10, so a missing key fails the check too.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("map"), QStringLiteral("zoomlevel"), 0), 10);
    // The boat has a cruising speed, so that a new route shows its travel time at once.
    TIniFile shipIni(paths.MainIni);
    TMyShip ship(&shipIni);
    ship.LoadProperties();
    EXPECT_FLOAT_EQ(ship.NominalSpeed(), 6.0f);
    // The recorded voyage starts on the day the profile was made.
    QFile voyageFile(paths.Voyage);
    ASSERT_TRUE(voyageFile.open(QIODevice::ReadOnly));
    // In an RMC sentence field 0 is the talker with the sentence type and field 9 the date as day,
    // month and year in two digits each. value() gives an empty array for a line with too few
    // fields, so a short line fails the check instead of reading past the list.
    const QList<QByteArray> first = voyageFile.readLine().split(',');
    ASSERT_TRUE(first.value(0).endsWith("RMC"));
    const QByteArray today = QDateTime::currentDateTimeUtc().toString(QStringLiteral("ddMMyy")).toLatin1();
    EXPECT_TRUE(first.value(9) == madeOn || first.value(9) == today) << first.value(9).toStdString();

    // The layers folder holds the two layer files, each shown from the start and named in the
    // user's language.
    const QStringList layers = MarkerFilesInDir(gLayerDir);
    // The comparison depends on order: the bridges have to come before the locks.
    EXPECT_EQ(layers, QStringList({paths.BridgesLayer, paths.LocksLayer}));
    for (const QString& layer : layers) {
        // Starts as false, so that a true afterwards can only have come from the layer file. The
        // function's own result tells whether the reading succeeded, not whether the layer is
        // visible.
        bool visible = false;
        QString why;
        EXPECT_TRUE(TryGetInitialVisible(layer, visible, why)) << why.toStdString();
        EXPECT_TRUE(visible);
    }
    EXPECT_EQ(GetGroupType(paths.LocksLayer), QStringLiteral("LOCK"));
    EXPECT_EQ(GetGroupName(paths.LocksLayer, TLanguage::lngEnglish), QStringLiteral("Locks (demo)"));
    EXPECT_EQ(GetGroupName(paths.BridgesLayer, TLanguage::lngDutch),
              QStringLiteral("Beweegbare bruggen (demo)"));

    // The source profiles: the live voyage over TCP, which starts with the program, and the
    // recorded file for playing by hand, both for navigation and AIS.
    TNMEASources sources;
    sources.LoadFromFile(paths.SourceProfiles);
    // The count guards the two Items calls below, and the order is fixed: the live source first,
    // the recorded file second.
    ASSERT_EQ(sources.Count(), 2);
    // The cast gives null for a source of another kind, so it tests the kind and opens up the TCP
    // fields at once.
    const auto* live = dynamic_cast<const TNMEASource_TCP*>(sources.Items(0));
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->Host(), QStringLiteral("127.0.0.1"));
    // The profile and the feeder have to agree on the port, so the shared constant is compared and
    // not a number.
    EXPECT_EQ(live->Port(), int(cDemoFeederPort));
    EXPECT_TRUE(live->Options().StartWithApp());
    EXPECT_TRUE(live->Options().ForNavigationData());
    EXPECT_TRUE(live->Options().ForAISData());
    EXPECT_EQ(sources.CountAutostartSources(), 1);
    const auto* file = dynamic_cast<const TNMEASource_File*>(sources.Items(1));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Filename(), paths.Voyage);
    EXPECT_FALSE(file->Options().StartWithApp());

    // The engine's filter passes the heading and the pressure the voyage sends.
    TNMEAFilter filter;
    filter.LoadFromFile(paths.SourceFilters);
    EXPECT_TRUE(filter.GetEnabled());
    // A whitelist lets through only the types it lists, so each type in the loop below has to be
    // named in it.
    EXPECT_EQ(filter.GetFilterMode(), TFilterMode::fmWhitelist);
    for (TSentenceType type : {TSentenceType::stRMC, TSentenceType::stVTG, TSentenceType::stHDT,
                               TSentenceType::stMDA, TSentenceType::stVDM})
        EXPECT_TRUE(filter.ContainsSentence(type)) << TSentenceTypeHelper::ToString(type).toStdString();
    // What the voyage's lines would meet in the engine.
    EXPECT_TRUE(filter.Passes(
        QStringLiteral("$WIMDA,29.9197,I,1.0132,B,18.5,C,17.0,C,,,,C,270.0,T,268.0,M,8.0,N,4.1,M*2B")));
}

// Writes both layers, takes their text apart by hand, and looks on the drawn chart around each
// marker for both land and water.
TEST_F(DemoChart, LocksAndBridgesSitOnTheShore) {
    TTempDir dir;
    struct TCase {
        const char* File;
        const char* GroupType;
        std::vector<TDemoWork> Works;
        std::set<QString> Expected;
    };
    // Expected lists names that must be present. The number of works is checked separately,
    // against the full list.
    const TCase cases[] = {
        {"locks.txt",
         "LOCK",
         DemoLocks(),
         {"Lorentzsluizen", "Stevinsluizen", "Krabbersgatsluizen", "Naviduct", "Houtribsluizen",
          "Oranjesluizen", "Prinses Margrietsluis", "Johan Frisosluis", "Roggebotsluis"}},
        {"bridges.txt",
         "bridgemovable",
         DemoBridges(),
         {"Ramspolbrug", "Ketelbrug", "Schellingwouderbrug", "Lemsterbrug"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        const QString file = dir.File(QString::fromLatin1(c.File));
        const TDemoLayerResult result = WriteDemoLayer(file, QString::fromLatin1(c.GroupType),
                                                       QStringLiteral("NL=Demo"), c.Works, *sCoast);
        // Where the shore data is too coarse for a work, its waters are drawn: none is left out.
        EXPECT_EQ(result.Written, int(c.Works.size())) << result.Dropped.join("; ").toStdString();
        QByteArray bytes = ReadFile(file);
        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "UTF-8 with its byte-order mark";
        // Skips the three bytes of the byte-order mark, which would otherwise become part of the
        // first line.
        const QString text = QString::fromUtf8(bytes.mid(3));
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        EXPECT_TRUE(lines[0].contains(QStringLiteral("Markers")));
        EXPECT_EQ(lines[1], QStringLiteral("[GroupSettings]"));
        EXPECT_TRUE(lines.contains(QStringLiteral("GroupType=") + QString::fromLatin1(c.GroupType)));
        EXPECT_TRUE(lines.contains(QStringLiteral("Visible=True")));
        EXPECT_TRUE(lines.contains(QStringLiteral("InitialVisible=True")));
        const qsizetype start = lines.indexOf(QStringLiteral("[StartMarkers]"));
        // indexOf gives -1 when no line matches, and the header has to come first, so only a
        // position above 0 will do.
        ASSERT_GT(start, 0);
        std::set<QString> names;
        for (qsizetype i = start + 1; i < lines.size(); ++i) {
            // The text after the last line break is an empty string in the list and holds no
            // marker.
            if (lines[i].isEmpty())
                continue;
            std::map<QString, QString> entry;
            // A field is cut at its first '=' and everything after that is the value:
            // "name=Naviduct" gives the key name and the value Naviduct. This works because ';'
            // and '=' inside texts are escaped.
            for (const QString& field : lines[i].split(u';', Qt::SkipEmptyParts))
                entry[field.section(u'=', 0, 0)] = field.section(u'=', 1);
            const double lat = entry["lat"].toDouble(), lng = entry["lng"].toDouble();
            names.insert(entry["name"]);
            EXPECT_TRUE(
                entry["prop"].contains(QStringLiteral("GroupType:") + QString::fromLatin1(c.GroupType)));
            // An escaped line break shows that prop holds more than one line of properties.
            EXPECT_TRUE(entry["prop"].contains(QStringLiteral("#13##10#")));
            // On the chart: land and water both within reach of the work's pixel at zoom 13.
            int tx = 0, ty = 0;
            QPoint p;
            TileAndPixel(lat, lng, 13, tx, ty, p);
            const TDemoTileRenderer renderer(*sCoast);
            // Three by three tiles with the marker's own tile in the middle, because the search
            // below may reach over the edge of that tile.
            QImage around(3 * 256, 3 * 256, QImage::Format_RGB32);
            {
                // The inner block ends the painter before the pixels are read.
                QPainter painter(&around);
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy)
                        painter.drawImage((dx + 1) * 256, (dy + 1) * 256,
                                          renderer.RenderTile(tx + dx, ty + dy, 13));
            }
            // Turns the allowed distance in metres into pixels. A pixel at the equator is
            // 156543.03 m at zoom 0; it shrinks with the cosine of the latitude and by 8192, 2 to
            // the power 13, at zoom 13. At 52.8 degrees that is about 11.6 m, so 100 m would be 9
            // pixels, plus 2 for rounding. The result may not exceed 256, or the search would
            // leave the image.
            const int reach =
                int(std::ceil(cMaxShoreDistanceM / (156543.03 * std::cos(lat * M_PI / 180) / 8192))) + 2;
            bool land = false, water = false;
            for (int dx = -reach; dx <= reach; ++dx)
                for (int dy = -reach; dy <= reach; ++dy) {
                    // The pixel lies in the middle tile, hence the offset of 256. Colours are
                    // compared exactly, so a pixel of any other colour counts as neither land nor
                    // water.
                    const QColor colour = around.pixelColor(p.x() + 256 + dx, p.y() + 256 + dy);
                    land = land || colour == cDemoLandColour;
                    water = water || colour == cDemoWaterColour;
                }
            EXPECT_TRUE(land && water) << entry["name"].toStdString() << " is not by a shore on the chart";
        }
        for (const QString& name : c.Expected)
            EXPECT_TRUE(names.count(name)) << name.toStdString();
    }
}

// Reads the operating times back as the layers do and checks that each work has a schedule with
// one current period on each of the sample days.
TEST_F(DemoChart, WorksCarryOperatingTimesForEveryDayOfTheYear) {
    TTempDir dir;
    // Both lists are written to the same file name with the same group type, as nothing in this
    // test depends on either; each pass reads its file before the next one writes.
    for (const auto* works : {&DemoLocks(), &DemoBridges()}) {
        const QString file = dir.File(QStringLiteral("layer.txt"));
        const TDemoLayerResult result =
            WriteDemoLayer(file, QStringLiteral("LOCK"), QStringLiteral("NL=Demo"), *works, *sCoast);
        ASSERT_GT(result.Written, 0);
        const QString text = QString::fromUtf8(ReadFile(file).mid(3));
        // The text before this heading is the group's header, which is what the settings are
        // loaded from below.
        const qsizetype start = text.indexOf(QStringLiteral("[StartMarkers]"));
        ASSERT_GT(start, 0);
        // The header as the marker layers read it.
        TGroupSettings settings;
        settings.LoadFromString(text.left(start));
        // These are ASSERTs because the services are used through their pointers in the loop
        // below.
        ASSERT_TRUE(settings.HasOperatingService());
        ASSERT_NE(settings.TokenService(), nullptr);
        ASSERT_NE(settings.TranslationService(), nullptr);
        for (const TDemoWork& work : *works) {
            SCOPED_TRACE(work.Name.toStdString());
            ASSERT_FALSE(work.Schedule.isEmpty());
            // Holds when the schedule's identifier is in the text or when the work's name is not,
            // so a work that was left out doesn't fail here. The name is escaped first, as it is
            // in the file.
            EXPECT_TRUE(text.contains(QStringLiteral("OperatingTimeID:") + work.Schedule) ||
                        !text.contains(EscapeMarkerText(work.Name)))
                << "a written work points at its schedule";
            ASSERT_TRUE(settings.OperatingService()->HasSchedule(work.Schedule));
            // Whatever the day, exactly one period is current: the seasons cover the year.
            for (const QDate day :
                 {QDate(2026, 1, 1), QDate(2026, 3, 31), QDate(2026, 4, 1), QDate(2026, 6, 15),
                  QDate(2026, 10, 31), QDate(2026, 11, 1), QDate(2026, 12, 31)}) {
                // The day is passed in, so the outcome doesn't depend on when the test runs. The
                // sample days are the two ends of the year, one in June, and both sides of the
                // changes from March to April and from October to November, where a gap or an
                // overlap between seasons would show.
                const QString json = TOperatingTimes::JSONToTranslatedJSON(
                    settings.OperatingService()->GetScheduleAsJSON(work.Schedule), TLanguage::lngDutch,
                    settings.TokenService(), settings.TranslationService(), day);
                const nlohmann::json schedule = nlohmann::json::parse(json.toStdString());
                int current = 0;
                for (const auto& period : schedule["periods"]) {
                    // The presence of the key marks the current period; its value is not looked
                    // at. No match leaves the count at 0 and overlapping periods make it 2, and
                    // both fail.
                    current += period.contains("IsCurrent") ? 1 : 0;
                    EXPECT_FALSE(period.contains("dateerror")) << period.dump();
                    // Untranslated tokens stand in square brackets, so a '[' left in the text
                    // means that a translation was not found.
                    EXPECT_EQ(QString::fromStdString(period["date"].get<std::string>()).indexOf(u'['), -1)
                        << "months are translated";
                    for (const auto& rule : period["rules"])
                        EXPECT_EQ(QString::fromStdString(rule["day"].get<std::string>()).indexOf(u'['), -1);
                }
                EXPECT_EQ(current, 1) << day.toString(Qt::ISODate).toStdString();
                EXPECT_EQ(schedule["sourcename"], "Rijkswaterstaat");
            }
        }
    }
}

// Runs through the voyage's lines in the order they would be played: each must have a right
// checksum and decode, and own ship and other vessels must stay on the water.
TEST_F(DemoChart, VoyageParsesAndStaysOnWater) {
    // The start is fixed, so the timestamps are the same in every run.
    const TDemoVoyage voyage = MakeDemoVoyage(*sCoast, QDateTime(QDate(2025, 12, 30), QTime(10, 0), Qt::UTC));
    ASSERT_GT(voyage.Fixes.size(), 3600u);
    std::map<TSentenceType, int> seen;
    std::map<int, int> aisTypes;
    // One state serves the whole voyage, since the fragments of a static report come on separate
    // lines and are joined across turns of the loop.
    TAIS_State ais{};
    const TDemoTileRenderer renderer(*sCoast);
    // Keeps the tiles already drawn, keyed by x and y. Thousands of fixes fall in a small number
    // of tiles, and drawing one for every fix would make the test very slow.
    std::map<std::pair<int, int>, QImage> tiles;
    std::optional<double> lastTime;
    for (const QString& line : voyage.Lines) {
        std::uint8_t sum = 0;
        // A result of 0 means that the checksum in the line agrees with its characters.
        ASSERT_EQ(CheckNMEACheckSum(line.toLatin1().constData(), sum), 0) << line.toStdString();
        if (line.startsWith(u'!')) {
            const int result = AssembleVDM(ais, line);
            // Incomplete is a good result for a first fragment; the loop then moves on to the line
            // with the rest of the message.
            ASSERT_TRUE(result == CONST_PACKAGECOMPLETE || result == CONST_PACKAGEINCOMPLETE)
                << line.toStdString();
            if (result != CONST_PACKAGECOMPLETE)
                continue;
            TAISMessage msg;
            ASSERT_EQ(DecodeAISMessage(ais, msg), AIS_DECODED);
            if (const auto* m = std::get_if<TAISMsg_1>(&msg)) {
                EXPECT_FALSE(sCoast->IsLand(m->latitude / 600000.0, m->longitude / 600000.0))
                    << line.toStdString();
                ++aisTypes[1];
            } else if (std::holds_alternative<TAISMsg_5>(msg)) {
                ++aisTypes[5];
            }
            continue;
        }
        const auto parsed = TNMEAConsumer_Parser::ParseSentence(line, cNoLog);
        ASSERT_NE(parsed, nullptr) << line.toStdString();
        ++seen[parsed->SentenceType()];
        // All sentence types are counted above, but only RMC goes further, so each fix is checked
        // once for its position and time.
        const auto* rmc = dynamic_cast<const TParsedRMCData*>(parsed.get());
        if (!rmc)
            continue;
        ASSERT_TRUE(rmc->Latitude().HasValue() && rmc->Longitude().HasValue());
        const double lat = rmc->Latitude().GetValue(), lng = rmc->Longitude().GetValue();
        EXPECT_FALSE(sCoast->IsLand(lat, lng)) << line.toStdString();
        // One fix a second.
        const double t = rmc->Timestamp().GetValue();
        // Timestamps count in days, so the difference times 86400 gives seconds. The first fix has
        // none before it, which is why lastTime starts empty.
        if (lastTime) {
            EXPECT_NEAR((t - *lastTime) * 86400.0, 1.0, 1e-3) << line.toStdString();
        }
        lastTime = t;
        // And water on the chart as drawn, at zoom 12.
        int x = 0, y = 0;
        QPoint p;
        TileAndPixel(lat, lng, 12, x, y, p);
        auto it = tiles.find({x, y});
        if (it == tiles.end())
            it = tiles.emplace(std::make_pair(x, y), renderer.RenderTile(x, y, 12)).first;
        // IsLand above asks the shore data; this asks the picture, where a narrow passage could be
        // drawn shut although the fix itself lies on water.
        EXPECT_EQ(it->second.pixelColor(p), cDemoWaterColour) << line.toStdString();
    }
    // Every fix has to bring one sentence of each of the five types. A type that never came reads
    // as 0 from the map and fails.
    EXPECT_EQ(seen[TSentenceType::stRMC], int(voyage.Fixes.size()));
    EXPECT_EQ(seen[TSentenceType::stGGA], int(voyage.Fixes.size()));
    EXPECT_EQ(seen[TSentenceType::stVTG], int(voyage.Fixes.size()));
    EXPECT_EQ(seen[TSentenceType::stHDT], int(voyage.Fixes.size()));
    EXPECT_EQ(seen[TSentenceType::stMDA], int(voyage.Fixes.size()));
    // Other vessels must appear with positions as well as static data; without this a voyage with
    // no AIS lines would pass.
    EXPECT_GT(aisTypes[1], 0);
    EXPECT_GT(aisTypes[5], 0);
}
