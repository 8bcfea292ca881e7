#pragma once

// The events of the update service and what a run hands to the task of an update type.

#include "uGeoPoint.h"
#include "uUpdateObjects.h"
#include "uUpdateTypes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TDM_UpdateService;
class TLocalAreaCatalog;

using TLogEvent =
    std::function<void(TObject* Sender, const QString& aMsg, TUpdateType aUpdateType, bool aLastMsg)>;
using TUpdateUserNotifyEvent =
    std::function<void(TObject* Sender, const QString& aMsg, TUpdateType aUpdateType, bool aLastMsg,
                       TUpdateNotifyState aNotifyState)>;
using TUpdateNotifyEvent = std::function<void(TObject* Sender, TUpdateType aUpdateType, std::int32_t aTag)>;
using TGetMessageEvent = std::function<void(TObject* Sender, std::int32_t aCode, QString& aMessage)>;

// The working copies a run makes for the catalogue tasks before it starts; they live until
// the run has ended.
struct TUpdateRunCopies {
    std::unique_ptr<TLocalCatalog> DatasetCatalog;
    std::unique_ptr<TLocalCatalog> TSDCatalog;
    std::unique_ptr<TLocalAreaCatalog> AreaCatalog;
    ~TUpdateRunCopies();
};

// The task of one update type, run on a thread of the service's pool.
using TUpdateTypeTask = std::function<void(TDM_UpdateService& aService, TUpdateRunCopies& aCopies)>;
