#pragma once

#include "uObject.h"

#include <QString>

#include <cstdint>
#include <functional>

class TLocalAreaCatalogItem;

// Bytes in total and done.
using TAreaDownloadProgressEvent = std::function<void(TObject* Sender, TLocalAreaCatalogItem* aArea,
                                                      std::int64_t aMax, std::int64_t aValue)>;
// aStatus: the server's HTTP status, or one of the codes below.
using TAreaDownloadErrorEvent = std::function<void(TObject* Sender, TLocalAreaCatalogItem* aArea,
                                                   std::int32_t aStatus, const QString& aMessage)>;
using TAreaEvent = std::function<void(TObject* Sender, TLocalAreaCatalogItem* aArea)>;
using TNotifyEvent = std::function<void(TObject* Sender)>;

// An error around the transfer: no answer from the server, an incomplete transfer, saving the
// catalogue, checking or installing the downloaded file, an area file name that is refused.
constexpr std::int32_t errDownload = -1;
// Too little free space for the area.
constexpr std::int32_t errDiskFull = -10;
// The free space of the areas' drive cannot be found out: the download is refused rather
// than guessed at.
constexpr std::int32_t errDiskSpaceUnknown = -11;
