#pragma once

// Tiles the map tests can recognise by colour, and a loopback tile server that serves them:
// the colour of tile (z, x, y) is made from its three numbers, so a pixel tells which tile
// is drawn where.

#include "TestSupport.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <string>

inline QRgb TileColour(int aZ, int aX, int aY) {
    return qRgb(30 + 20 * (aZ % 10), 10 + 15 * (aX % 16), 10 + 15 * (aY % 16));
}

inline QByteArray PngOf(const QImage& aImage) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    aImage.save(&buffer, "PNG");
    return bytes;
}

inline QByteArray SolidTilePng(QRgb aColour, bool aAlpha = false) {
    QImage image(256, 256, aAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(QColor::fromRgba(aColour));
    return PngOf(image);
}

inline QByteArray TilePng(int aZ, int aX, int aY) {
    return SolidTilePng(TileColour(aZ, aX, aY));
}

// Serves /tiles/z/x/y.png and counts requests, also how many ran at once.
class TTileTestServer {
public:
    explicit TTileTestServer(int aDelayMs = 0) : fDelayMs(aDelayMs) {
        fServer.Get(R"(/tiles/(\d+)/(\d+)/(\d+)\.png)",
                    [this](const httplib::Request& aReq, httplib::Response& aRes) {
                        const int now = ++fInFlight;
                        int seen = fMaxInFlight.load();
                        while (now > seen && !fMaxInFlight.compare_exchange_weak(seen, now)) {
                        }
                        if (fDelayMs > 0) // the server's own slowness, so that requests overlap
                            std::this_thread::sleep_for(std::chrono::milliseconds(fDelayMs));
                        const int z = std::stoi(aReq.matches[1]), x = std::stoi(aReq.matches[2]),
                                  y = std::stoi(aReq.matches[3]);
                        const QByteArray png = TilePng(z, x, y);
                        aRes.set_content(png.toStdString(), "image/png");
                        --fInFlight;
                    });
        fServer.Start();
    }
    QString Template() const { return fServer.Url(QStringLiteral("/tiles/{z}/{x}/{y}.png")); }
    int Requests() const { return static_cast<int>(fServer.Requests().size()); }
    int MaxInFlight() const { return fMaxInFlight.load(); }
    THttpTestServer& Server() { return fServer; }

private:
    THttpTestServer fServer;
    int fDelayMs;
    std::atomic<int> fInFlight{0};
    std::atomic<int> fMaxInFlight{0};
};

inline bool SameColour(QRgb aA, QRgb aB, int aTolerance = 2) {
    return std::abs(qRed(aA) - qRed(aB)) <= aTolerance && std::abs(qGreen(aA) - qGreen(aB)) <= aTolerance &&
           std::abs(qBlue(aA) - qBlue(aB)) <= aTolerance;
}
