#pragma once

// Emptying the map's file tile cache: the cache writes one file per tile at
// "<server folder>/<zoom>/<x>/<y>[.ext]" below its folder, and only such files are removed,
// with the number folders they leave empty. The cache folder itself stays, whatever else a
// user keeps in it stays, and no symbolic link is followed or removed, so a folder that the
// directories override points elsewhere never loses more than tiles. Any thread.

#include <QString>

#include <cstdint>

struct TTileCacheClearResult {
    std::int64_t FilesDeleted = 0;
    std::int64_t FilesFailed = 0;
};

TTileCacheClearResult ClearTileCacheFiles(const QString& aFolder);

// The tile cache's size and the free space of its drive.
struct TTileCacheMetrics {
    std::int64_t Used = 0;
    std::int64_t Free = 0;
};
TTileCacheMetrics MeasureTileCache(const QString& aFolder);
