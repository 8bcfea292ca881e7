/*
 * Copies what the run knows (account data, version, statistics address, session counters) into
 * plain value structs and passes them to TKestravaAPI::ReportStatistics. The global objects are
 * tested for null first, and inputs without a source keep their defaults. Updated counts come back
 * through a callback that writes them into Session and saves it.
 */
#include "uUsageReport.h"

#include "uAccountSettings.h"
#include "uCheckInternet.h"
#include "uDeployment.h"
#include "uGuardedCall.h"
#include "uKestravaAPI.h"
#include "uOnlineConfig.h"
#include "uSession.h"
#include "uSettingsObject.h"
#include "uVersionInfo.h"
#include "uZevroAPIDataModule.h"

void ReportUsageStatistics() {
    RunLogged("ReportUsageStatistics", [] {
        TUsageReportInputs inputs;
        // Handed over as a function, so the service is asked about when the reporter calls it, not
        // while the inputs are collected. Without a connectivity checker the answer is false.
        inputs.ServiceAvailable = [] {
            return CheckInternet &&
                   CheckInternet->ServiceAvailable(TInternetService::isKestravaReportStatsService);
        };
        inputs.HasSettings = Settings != nullptr;
        inputs.HasAccountModule = ZevroAPIDataModule != nullptr;
        if (Settings && Settings->AccountSettings())
            inputs.EMail = Settings->AccountSettings()->EMail();
        if (ZevroAPIDataModule) {
            inputs.DeviceName = ZevroAPIDataModule->DeviceName();
            inputs.OSDetails = ZevroAPIDataModule->OSDetails();
            inputs.XAID = ZevroAPIDataModule->XAID();
        }
        inputs.Version = GetVersion();
        const TIniFile* ini = TDeployment::Ini();
        inputs.BaseURL = TOnlineConfig::StatisticsURL(ini);
        inputs.APIKey = TOnlineConfig::StatisticsAPIKey(ini);

        // The pointer stays null without a session record, which keeps "no record" distinct from a
        // record whose counters are zero. It points at a local, valid only until this lambda
        // returns.
        TUsageSession values;
        TUsageSession* session = nullptr;
        if (Session) {
            values.SessionFirst = Session->SessionFirst();
            values.SessionStart = Session->SessionStart();
            values.SessionCount = Session->SessionCount();
            values.SessionCount_NotReported = Session->SessionCount_notReported();
            values.UsageMinutes = Session->CumSessionDuration();
            values.UsageMinutes_NotReported = Session->CumSessionDuration_NotReported();
            values.LanguageISO = Session->LanguageISO();
            session = &values;
        }
        // SessionStart and LanguageISO go out with the report but are not written back; the
        // callback changes only the first date and the counters.
        TKestravaAPI::ReportStatistics(inputs, session, [](const TUsageSession& aValues) {
            if (!Session)
                return;
            Session->SetSessionFirst(aValues.SessionFirst);
            Session->SetSessionCount(aValues.SessionCount);
            Session->SetSessionCount_notReported(aValues.SessionCount_NotReported);
            Session->SetCumSessionDuration(aValues.UsageMinutes);
            Session->SetCumSessionDuration_NotReported(aValues.UsageMinutes_NotReported);
            Session->Save();
        });
    });
}
