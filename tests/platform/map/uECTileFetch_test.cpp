#include "MapTestSupport.h"
#include "uECTileCache.h"
#include "uECTileFetch.h"
#include "uECTileServer.h"

#include <QNetworkAccessManager>

#include <chrono>
#include <set>

namespace {

QByteArray JpegOf(const QImage& aImage) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    aImage.save(&buffer, "JPEG", 90);
    return bytes;
}

// A tile with some detail, so that its JPEG has a body worth cutting.
QImage StripedTile(int aSide) {
    QImage image(aSide, aSide, QImage::Format_RGB32);
    for (int y = 0; y < aSide; ++y)
        for (int x = 0; x < aSide; ++x)
            image.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, ((x + y) * 3) & 0xFF));
    return image;
}

TTileFetchResult Fetch(const QString& aUrl) {
    QNetworkAccessManager manager;
    TTileFetchRequest request;
    request.Url = aUrl;
    request.UserAgent = QByteArrayLiteral("QuillmereFMX-test");
    request.ConnexionTimeout = 5000;
    request.ResponseTimeout = 20000;
    std::atomic<bool> stop{false};
    return FetchTile(manager, request, stop);
}

} // namespace

TEST(ECTileFetch, ABodyPastTheLimitStopsTheDownloadWhileItArrives) {
    // Bytes the server got out before the client hung up: what the client held at most.
    std::atomic<qint64> endless{0}, unannounced{0}, announced{0};
    const std::string block(64 * 1024, 'x');
    // A body that goes on until the client hangs up (or the test's own bound of 512 MiB or
    // 30 s, never reached), counting what it sent into aSent.
    auto endlessBody = [&block](std::atomic<qint64>& aSent) {
        const auto start = std::chrono::steady_clock::now();
        return [&block, &aSent, start](size_t, httplib::DataSink& aSink) {
            if (aSent.load() >= 512LL * 1024 * 1024 ||
                std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) {
                aSink.done();
                return true;
            }
            if (!aSink.write(block.data(), block.size()))
                return false;
            aSent += static_cast<qint64>(block.size());
            return true;
        };
    };
    THttpTestServer server;
    server.Get("/endless", [&](const httplib::Request&, httplib::Response& aRes) {
        aRes.set_chunked_content_provider("image/png", endlessBody(endless));
    });
    // No length and no chunks: the body ends when the server closes, which it never does.
    server.Get("/unannounced", [&](const httplib::Request&, httplib::Response& aRes) {
        aRes.set_content_provider("image/png", endlessBody(unannounced));
    });
    // A true length of 200 MB, sent as it is asked for.
    server.Get("/huge", [&](const httplib::Request&, httplib::Response& aRes) {
        aRes.set_content_provider(200 * 1000 * 1000, "image/png",
                                  [&](size_t aOffset, size_t aLength, httplib::DataSink& aSink) {
                                      const size_t n = std::min(aLength, block.size());
                                      (void)aOffset;
                                      if (!aSink.write(block.data(), n))
                                          return false;
                                      announced += static_cast<qint64>(n);
                                      return true;
                                  });
    });
    server.Start();
    struct TCase {
        const char* Path;
        std::atomic<qint64>* Sent;
        const char* Why;
    } cases[] = {
        {"/endless", &endless, "a chunked body that never ends"},
        {"/unannounced", &unannounced, "a body without a length that never ends"},
        {"/huge", &announced, "a true length far past the limit"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        const TTileFetchResult result = Fetch(server.Url(QString::fromLatin1(c.Path)));
        EXPECT_FALSE(result.Ok);
        EXPECT_TRUE(result.Data.isEmpty());
        EXPECT_EQ(result.ErrorCode, cTileErrorBadImage);
        EXPECT_TRUE(result.ServerFailed) << "no tile server sends that: it gets its pause";
        // The limit, plus what the socket buffers of both sides hold on a loopback line.
        EXPECT_LT(c.Sent->load(), cMaxTileBytes + 24 * 1024 * 1024) << "read on past the limit";
    }
}

TEST(ECTileFetch, AFewRedirectsAreFollowedAndALoopOrADanglingOneIsAServerFailure) {
    const QByteArray png = TilePng(1, 0, 0);
    THttpTestServer server;
    // Each step of the loop has its own address, so the steps taken can be counted even where
    // the network layer sends a request a second time on a fresh connection.
    server.Get(R"(/loop/(\d+))", [](const httplib::Request& aReq, httplib::Response& aRes) {
        aRes.set_redirect("/loop/" + std::to_string(std::stoi(aReq.matches[1]) + 1));
    });
    server.Get(R"(/hop/(\d+))", [](const httplib::Request& aReq, httplib::Response& aRes) {
        const int left = std::stoi(aReq.matches[1]);
        aRes.set_redirect(left > 0 ? "/hop/" + std::to_string(left - 1) : "/tile");
    });
    server.Get("/tile", [&](const httplib::Request&, httplib::Response& aRes) {
        aRes.set_content(png.toStdString(), "image/png");
    });
    server.Get("/dangling", [](const httplib::Request&, httplib::Response& aRes) { aRes.status = 302; });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& aRes) { aRes.status = 404; });
    server.Get("/gone", [](const httplib::Request&, httplib::Response& aRes) { aRes.status = 410; });
    server.Start();
    // Only the case's own paths are counted: a request of an earlier case that the network
    // layer sent once more on a fresh connection may reach the server after that case ended.
    struct TCase {
        const char* Path;
        std::vector<std::string> Counted; // requests of these path prefixes
        int Addresses;                    // distinct addresses asked
        bool Ok, ServerFailed, Missing;
        const char* Why;
    } cases[] = {
        {"/loop/0", {"/loop"}, 1 + cMaxTileRedirects, false, true, false, "a loop: a few tries, then fail"},
        {"/hop/3", {"/hop", "/tile"}, 5, true, false, false, "three hops reach the tile"},
        {"/dangling", {"/dangling"}, 1, false, true, false, "an answer that ends on a redirect"},
        {"/missing", {"/missing"}, 1, false, false, true, "no such tile: no pause for the host"},
        {"/gone", {"/gone"}, 1, false, false, true, "gone for good"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        const std::size_t before = server.Requests().size();
        const TTileFetchResult result = Fetch(server.Url(QString::fromLatin1(c.Path)));
        EXPECT_EQ(result.Ok, c.Ok);
        EXPECT_EQ(result.ServerFailed, c.ServerFailed);
        EXPECT_EQ(result.Missing, c.Missing);
        if (c.Ok) {
            EXPECT_EQ(result.Data, png);
        }
        const auto requests = server.Requests();
        std::set<std::string> addresses;
        std::size_t asked = 0;
        for (std::size_t i = before; i < requests.size(); ++i)
            for (const std::string& prefix : c.Counted)
                if (requests[i].Path.rfind(prefix, 0) == 0) {
                    addresses.insert(requests[i].Path);
                    ++asked;
                    break;
                }
        EXPECT_EQ(static_cast<int>(addresses.size()), c.Addresses) << testing::PrintToString(addresses);
        EXPECT_LE(asked, 2 * addresses.size()) << "no storm";
    }
}

TEST(ECTileFetch, OnlyWholePicturesOfATilesSizeDecode) {
    QImage bomb(4096, 4096, QImage::Format_Mono); // a few kilobytes as PNG, 64 MiB decoded
    bomb.fill(0);
    const QByteArray jpeg = JpegOf(StripedTile(256));
    QByteArray padded = jpeg;
    padded.append(16, '\0');
    TNativeMapServer server256, server512, odd;
    server512.TileSize = QStringLiteral("512");
    odd.TileSize = QStringLiteral("lots");
    struct TCase {
        QByteArray Data;
        int MaxSide;
        bool Decodes;
        const char* Why;
    } cases[] = {
        {PngOf(bomb), server256.MaxTileSide(), false, "4096 pixels a side for a 256-pixel server"},
        {PngOf(bomb), 8192, true, "the same picture where that size is allowed"},
        {PngOf(StripedTile(512)), server256.MaxTileSide(), true, "a high-density tile, twice the size"},
        {PngOf(StripedTile(1024)), server256.MaxTileSide(), false, "four times the size"},
        {PngOf(StripedTile(1024)), server512.MaxTileSide(), true, "twice a 512-pixel server's size"},
        {PngOf(StripedTile(1024)), odd.MaxTileSide(), false, "a senseless size counts as 256"},
        {jpeg, 512, true, "a whole JPEG"},
        {padded, 512, true, "a JPEG with a few padding bytes after its end"},
        {jpeg.left(jpeg.size() * 6 / 10), 512, false, "a JPEG cut off: it would decode half grey"},
        {jpeg.left(jpeg.size() - 2), 512, false, "a JPEG without its end marker"},
        {PngOf(StripedTile(256)).chopped(12), 512, false, "a PNG without its end chunk"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        QImage image;
        EXPECT_EQ(DecodeTile(c.Data, image, c.MaxSide), c.Decodes);
        EXPECT_EQ(image.isNull(), !c.Decodes);
    }
}

TEST(ECMemoryTileCache, LargeTilesTakeTheirSizeOfTheBound) {
    TMemoryTileCache cache(250);
    EXPECT_EQ(cache.MaxBytes(), 250 * TMemoryTileCache::cTileBytes);
    QImage big(2048, 2048, QImage::Format_RGB32); // 16 MiB, as 64 tiles of 256 pixels
    big.fill(Qt::blue);
    for (int i = 0; i < 20; ++i) {
        cache.Insert({1, 11, i, 0}, big.copy());
        ASSERT_LE(cache.Bytes(), cache.MaxBytes()) << "tile " << i;
    }
    EXPECT_EQ(cache.Count(), 3);
    EXPECT_TRUE(cache.Contains({1, 11, 19, 0})) << "the newest stays";
    QImage tile(256, 256, QImage::Format_RGB32);
    for (int i = 0; i < 300; ++i)
        cache.Insert({1, 8, i, 0}, tile);
    EXPECT_EQ(cache.Count(), 250) << "ordinary tiles: as many as the bound says";
    EXPECT_EQ(cache.Bytes(), cache.MaxBytes());
    cache.Clear();
    EXPECT_EQ(cache.Bytes(), 0);
    // A single tile larger than the whole bound is still kept while it is the newest.
    TMemoryTileCache small(1);
    small.Insert({1, 11, 0, 0}, big);
    EXPECT_EQ(small.Count(), 1);
    small.Insert({1, 11, 1, 0}, tile);
    EXPECT_EQ(small.Count(), 1);
    EXPECT_EQ(small.Bytes(), TMemoryTileCache::cTileBytes);
}
