#pragma once

// The type tasks of an update run: admin tasks, tips, news, the program announcement with its
// installer, the short message, the notices to mariners and the chart-area catalogue. Each
// fetches its document through the update service, merges it into the settings (under the
// application group's monitor, the admin list's lock or by a call on the main thread) and
// reports its start and its end code through the service. Install() registers them with the
// service; the data-file tasks are in uDataFileSync.

#include "uDM_UpdateService.h"
#include "uLanguageUtils.h"

#include <QString>

#include <cstdint>
#include <memory>

class TLocalAreaCatalog;

class TUpdateFetchTasks {
public:
    TUpdateFetchTasks() = delete;

    // Registers every task of this unit and of the data-file sync with the update service.
    static void Install();

    static void FetchAdminTask(TDM_UpdateService& aService);
    static void FetchTipsTask(TDM_UpdateService& aService);
    static void FetchNewsTask(TDM_UpdateService& aService);
    static void FetchAppUpdateTask(TDM_UpdateService& aService);
    static void FetchMicroMessageTask(TDM_UpdateService& aService);
    static void FetchNtMTask(TDM_UpdateService& aService, TLanguage aLanguage);
    static void FetchAreaCatalogTask(TDM_UpdateService& aService,
                                     std::unique_ptr<TLocalAreaCatalog> aLocalAreaCatalog);

    // Where downloaded installers go; the user's Downloads folder unless set (tests).
    static void SetDownloadsFolder(const QString& aFolder);
    static QString DownloadsFolder();
    // The largest installer downloaded.
    static constexpr qint64 cMaxInstallerBytes = 512LL * 1024 * 1024;
};

// The start and end reports of one type task: log line, user notification, begin and end
// event, with the log texts of its codes.
struct TFetchTaskReport {
    TUpdateType Type;
    const char* StartText;
    std::int32_t StartCode; // -1: no user notification at all
    bool NotifyLast;        // the end notification is the last message of the type
    const char* Name;       // "FetchTipsTask": the exception text names it

    void Started(TDM_UpdateService& aService) const;
    void Finished(TDM_UpdateService& aService, std::int32_t aCode, std::int32_t aTag,
                  const QString& aText) const;
    // Finished with the text of code 101.
    void Excepted(TDM_UpdateService& aService) const;
};

// The class and message of the exception being handled, for "exception=%s; message=%s".
QString CurrentExceptionClass();
