#pragma once

// One blocking tile download on a tile thread, and the decoding of tile bytes. Both run off
// the main thread: each tile thread has its own network manager (never shared between
// threads) and waits for its reply in a local event loop.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <chrono>

class QNetworkAccessManager;

// Error codes a failed tile reports: a connection failure (no route, refused, host unknown,
// no answer in time), an HTTP status as itself, or a reply that is no picture.
inline constexpr int cTileErrorConnection = 777;
inline constexpr int cTileErrorBadImage = 0;
// Replies larger than this are no tile: the download stops there, whatever the server
// announced, and never holds more than this plus one read step.
inline constexpr qint64 cMaxTileBytes = 8 * 1024 * 1024;
inline constexpr qint64 cTileReadStep = 64 * 1024;
// Redirects a tile request follows; an answer still redirecting after these is a failure.
inline constexpr int cMaxTileRedirects = 5;
// The largest tile picture, in pixels a side, when nothing tighter is known.
inline constexpr int cMaxTileSide = 1024;

struct TTileFetchRequest {
    QString Url;
    QByteArray UserAgent;
    QList<QPair<QByteArray, QByteArray>> Headers;
    int ConnexionTimeout = 10000; // ms
    int ResponseTimeout = 15000;  // ms
};

struct TTileFetchResult {
    bool Ok = false; // a 200 answer with a body
    QByteArray Data;
    int ErrorCode = cTileErrorConnection;
    bool TimedOut = false;
    bool Cancelled = false;    // aStop was set
    bool ServerFailed = false; // counts towards the host's back-off (not a plain missing tile)
    bool Missing = false;      // the server says it has no such tile (404, 410)
    std::chrono::milliseconds RetryAfter{0};
};

TTileFetchResult FetchTile(QNetworkAccessManager& aManager, const TTileFetchRequest& aRequest,
                           const std::atomic<bool>& aStop);

// Decodes PNG or JPEG bytes into a tile image in a format that paints fast; false for
// anything else: an HTML page, a file that stops before its end marker (the decoders fill
// the missing part with grey and only warn), a picture wider or higher than aMaxSide pixels
// (told from its header, before anything is decoded).
bool DecodeTile(const QByteArray& aData, QImage& aImage, int aMaxSide = cMaxTileSide);
