/*
 * Keeps a start and a stop hook per service in an array indexed by the enum, so the enum order is
 * the start order. InitializeAppServices walks it forwards and marks what started;
 * FinalizeAppServices walks it backwards and stops just the marked ones. A failing start uses that
 * same way back.
 */
#include "uAppBootstrap.h"

#include "uFormat.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uObject.h"

#include <array>

namespace {

struct THooks {
    std::function<void()> Start;
    std::function<void()> Stop;
};

// Counted from the last enumerator: a service added after it must become the new end here and
// needs a name at the same position in AppServiceName.
constexpr std::size_t cServiceCount = std::size_t(TAppService::asContentFrameFactory) + 1;
std::array<THooks, cServiceCount> gHooks;
std::array<bool, cServiceCount> gStarted{}; // only what started is stopped again
bool fBootstrapActive = false;

} // namespace

QString AppServiceName(TAppService aService) {
    static const char* const names[cServiceCount] = {
        "DefaultFont",   "CheckInternet", "AreaTileDbReaderCache", "AdminTasks",
        "CommandEngine", "SearchEngine",  "ContentFrameFactory"};
    return QString::fromLatin1(names[std::size_t(aService)]);
}

void SetAppServiceHooks(TAppService aService, std::function<void()> aStart, std::function<void()> aStop) {
    gHooks[std::size_t(aService)] = {std::move(aStart), std::move(aStop)};
}

void ClearAppServiceHooks() {
    gHooks = {};
    gStarted = {};
}

bool AppServicesActive() {
    return fBootstrapActive;
}

void LogFinalizationError(const QString& aServiceName, const std::exception& aError) {
    RunLogged("LogFinalizationError", [&] {
        Log(Format(QStringLiteral("Application bootstrap finalization failed for %s: %s: %s"),
                   {aServiceName, ExceptionClassName(aError), ExceptionMessage(aError)}));
    });
}

void InitializeAppServices() {
    if (fBootstrapActive)
        return;
    // Set before the first start, because FinalizeAppServices returns at once while this is false
    // and the catch below relies on it.
    fBootstrapActive = true;
    Log(QStringLiteral("Initializing application services"));
    try {
        for (std::size_t i = 0; i < cServiceCount; ++i)
            if (gHooks[i].Start || gHooks[i].Stop) {
                if (gHooks[i].Start)
                    gHooks[i].Start();
                // Marked after Start has returned: if service 3 raises, services 2, 1 and 0 are
                // stopped and 3 is not. A service with only a stop hook is marked too.
                gStarted[i] = true;
            }
    } catch (...) {
        FinalizeAppServices();
        throw;
    }
    Log(QStringLiteral("Application services initialized"));
}

void FinalizeAppServices() {
    if (!fBootstrapActive)
        return;
    fBootstrapActive = false;
    // The index is unsigned, so it is tested before it is lowered: with seven services it runs
    // from 6 down to 0.
    for (std::size_t i = cServiceCount; i-- > 0;) {
        if (!gStarted[i])
            continue;
        gStarted[i] = false;
        if (!gHooks[i].Stop)
            continue;
        // The guard sits inside the loop so that one failing stop does not keep the services
        // before it from being stopped.
        try {
            gHooks[i].Stop();
        } catch (const std::exception& e) {
            LogFinalizationError(AppServiceName(TAppService(i)), e);
        }
    }
}
