// The tile-info switch draws on the tiles with Qt's painter, whose font handling starts
// threads of its own; it is tested here, beside the map tests.
#include "AreaMapTestSupport.h"
#include "AreaTestSupport.h"
#include "uAreaCatalog.h"
#include "uAreaTileDbReaderCache.h"
#include "uGlobalParams.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

TEST(AreaTileInfo, AServedTileCarriesItsNumbersInRed) {
    SKIP_IN_THREAD_SANITIZER_BUILD();
    InitializeAreaTileDbReaderCache();
    TTempDir dir;
    TLocalAreaCatalog catalog(dir.File(QStringLiteral("LocalAreaCatalog.area")));
    auto* area = catalog.AddCountry(QStringLiteral("brabant"))->AddChild(QStringLiteral("Narrow"));
    area->SetFilename(QStringLiteral("narrow.sqlite"));
    ASSERT_TRUE(MakeAreaDatabase(area->FullFilename(), 40, 2));
    area->SetFileStates();
    // Replace tile 0/0/2 (key 32) by a white picture.
    QImage white(256, 256, QImage::Format_RGB32);
    white.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(white.save(&buffer, "PNG"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(area->FullFilename().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* update = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE tiles SET tile = ? WHERE key = 32", -1, &update, nullptr),
              SQLITE_OK);
    sqlite3_bind_blob(update, 1, png.constData(), int(png.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
    sqlite3_finalize(update);
    sqlite3_close(db);

    gAreaTilesShowInfo = true;
    QByteArray tile;
    ASSERT_TRUE(catalog.TileByXYZ(0, 0, 2, tile));
    const QImage shown = QImage::fromData(tile);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixel(1, 1), qRgb(255, 0, 0));        // the frame
    EXPECT_EQ(shown.pixel(128, 20), qRgb(255, 255, 255)); // between frame and text
    int red = 0;
    for (int y = 100; y < 156; ++y)
        for (int x = 0; x < 256; ++x)
            red += shown.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(red, 20); // the text in the middle
    // A tile that is no picture fails the request (the map's tile cache logs it).
    EXPECT_THROW(catalog.TileByXYZ(1, 0, 2, tile), EInvalidGraphic);
    gAreaTilesShowInfo = false;
    ASSERT_TRUE(catalog.TileByXYZ(1, 0, 2, tile));
    EXPECT_EQ(tile, TileBytes(TLocalAreaCatalog::IndexByXYZ(1, 0, 2), 2)) << "without the aid: as it is";
    ASSERT_TRUE(catalog.TileByXYZ(0, 0, 2, tile));
    EXPECT_EQ(tile, png);
    FinalizeAreaTileDbReaderCache();
}
