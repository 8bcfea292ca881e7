#pragma once

// The application services, started in a fixed order at start-up and stopped in the reverse
// order at shutdown: the default font, the connectivity checker, the tile-database reader cache,
// the admin tasks, the command engine, the search engine and the content-frame factory.
//
// The services live in libraries above or beside the shell; each registers its start and stop
// here (SetAppServiceHooks) before InitializeAppServices runs. A service with no hooks is
// skipped, so the order stays fixed while not every service exists.

#include <QString>

#include <exception>
#include <functional>

enum class TAppService {
    asDefaultFont,
    asCheckInternet,
    asAreaTileDbReaderCache,
    asAdminTasks,
    asCommandEngine,
    asSearchEngine,
    asContentFrameFactory
};

// The name under which a service's failures are logged ("DefaultFont", "CheckInternet", …).
QString AppServiceName(TAppService aService);
void SetAppServiceHooks(TAppService aService, std::function<void()> aStart, std::function<void()> aStop);
// Back to no hooks for every service (tests).
void ClearAppServiceHooks();

// Starts every service once; a second call does nothing. When a start raises, the services
// started so far are stopped again and the exception goes on to the caller.
void InitializeAppServices();
// Stops every service in the reverse order, each in its own guard; a second call does nothing.
void FinalizeAppServices();
bool AppServicesActive();

// "Application bootstrap finalization failed for %s: %s: %s" at information level.
void LogFinalizationError(const QString& aServiceName, const std::exception& aError);
