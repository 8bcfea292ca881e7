/*
 * Checks how tile addresses and cache file names are built from a server's description, and how
 * enum values are read from text or numbers. The first two tests run tables of cases through one
 * reused object, then change a single field for a last check outside the loop. Nothing is
 * downloaded or written to disk, since only the resulting strings are compared.
 */
#include "uECTileServer.h"

#include <gtest/gtest.h>

TEST(ECTileServer, AddressesAreMadeFromTheTemplateAndTheTileNumbersOnly) {
    TTileServerInfo info;
    struct TCase {
        QString Template;
        QStringList Subdomains;
        QString Expected;
        const char* Why;
    } cases[] = {
        {"https://t.example/{z}/{x}/{y}.png", {}, "https://t.example/3/5/2.png", "the usual order"},
        {"http://t.example/tile?q={q}", {}, "http://t.example/tile?q=121", "a quadkey"},
        {"https://{s}.t.example/{z}/{x}/{y}",
         {"a", "b", "c"},
         "https://b.t.example/3/5/2",
         "(x + y) picks the subdomain"},
        {"file:///etc/{z}/{x}/{y}", {}, "", "a template that reads local files is no tile server"},
        {"data:image/png;base64,{x}", {}, "", "nor is a data address"},
        {"", {}, "", "no template at all"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // Both fields are set for every case because info is shared, otherwise one case's
        // subdomains would carry over into the next.
        info.UrlTemplate = c.Template;
        info.Subdomains = c.Subdomains;
        // The arguments run x, y, zoom. For 5, 2, 3 the subdomain index is (5 + 2) mod 3 = 1,
        // giving "b", and the quadkey interleaves the bits of x = 101 and y = 010 into 121.
        EXPECT_EQ(BuildTileUrl(info, 5, 2, 3), c.Expected);
    }
    // The loop leaves the template empty, which alone yields no address, so the result below can
    // only come from this callback.
    info.GetTileFilename = [](QString& aUrl, int aX, int aY, int aZ) {
        aUrl = QStringLiteral("https://cb.example/%1-%2-%3").arg(aX).arg(aY).arg(aZ);
    };
    EXPECT_EQ(BuildTileUrl(info, 1, 2, 3), QStringLiteral("https://cb.example/1-2-3"));
}

TEST(ECTileServer, CacheFilesFollowTheSharedLayoutAndStayInsideTheFolder) {
    TNativeMapServer server;
    server.LocalCache = QStringLiteral("/cache");
    server.TileServerInfo.Name = QStringLiteral("Sea");
    struct TCase {
        QString Name, Style, TileSize;
        bool LocalExt;
        QString Expected;
        const char* Why;
    } cases[] = {
        {"Sea", "", "256", false, "/cache/Sea/4/7/9", "no style, no extension"},
        {"Sea", "a&b=c:d", "256", true, "/cache/Sea-abcd/4/7/9.png", "style without & = :, extension"},
        {"Sea", "", "512", false, "/cache/Sea@512/4/7/9", "512-pixel servers are kept apart"},
        {"../../etc", "", "256", false, "/cache/.._.._etc/4/7/9", "separators in a name cannot climb out"},
        {"..", "", "256", false, "/cache/_../4/7/9", "nor can a name of two dots"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        server.TileServerInfo.Name = c.Name;
        server.TileServerInfo.Style = c.Style;
        server.TileServerInfo.LocalExt = c.LocalExt;
        server.TileSize = c.TileSize;
        // Here x is 7, y is 9 and zoom is 4, and the path puts zoom first: 4/7/9.
        EXPECT_EQ(TileCacheFileName(server, 7, 9, 4), c.Expected);
    }
    // Without a cache folder the result is an empty name, not a relative path.
    server.LocalCache.clear();
    EXPECT_EQ(TileCacheFileName(server, 7, 9, 4), QString());
}

TEST(ECTileServer, KindsParseByNameIgnoringCase) {
    EXPECT_EQ(TTileServerFromString(QStringLiteral(" tsosm ")), TTileServer::tsOSM);
    EXPECT_EQ(TTileServerFromString(QStringLiteral("TSOWNERDRAW")), TTileServer::tsOwnerDraw);
    EXPECT_EQ(TTileServerFromString(QStringLiteral("tsSomethingElse")), TTileServer::tsNone);
    EXPECT_EQ(ToString(TTileServer::tsArcGisWorldImagery), QStringLiteral("tsArcGisWorldImagery"));
    // The second template argument caps high ordinals but is no general fallback: 99 becomes that
    // value, while -3 becomes poiEllipse rather than PoiNone.
    EXPECT_EQ((EnumFromOrdinal<TLabelShapeRotation, TLabelShapeRotation::lsrHideRotation>(99)),
              TLabelShapeRotation::lsrHideRotation);
    EXPECT_EQ((EnumFromOrdinal<TPOIShape, TPOIShape::PoiNone>(-3)), TPOIShape::poiEllipse);
}
