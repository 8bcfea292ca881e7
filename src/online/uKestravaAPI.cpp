/*
 * Runs one usage report between the local session record and the service's counter. ReportStats
 * fills a TKestravaAPIDataModule and starts its check; the module then calls back with the counter
 * it received. DoCounterUpdate merges the local values into the counter to send and notes in
 * fItemsToUpdate which local values must change. DoCounterUpdated makes those changes only after
 * the service has confirmed, so a failed report loses no counts.
 */
#include "uKestravaAPI.h"

#include "uFormat.h"
#include "uKestravaAPIDataModule.h"
#include "uLogging.h"

// aSession is kept as a pointer and changed in place, so it has to outlive the reporter.
TKestravaAPI::TKestravaAPI(const TUsageReportInputs& aInputs, TUsageSession* aSession,
                           std::function<void(const TUsageSession&)> aOnSaveSession)
    : fInputs(aInputs), fSession(aSession), fOnSaveSession(std::move(aOnSaveSession)) {}

void TKestravaAPI::ReportStatistics(const TUsageReportInputs& aInputs, TUsageSession* aSession,
                                    const std::function<void(const TUsageSession&)>& aOnSaveSession) {
    TKestravaAPI reporter(aInputs, aSession, aOnSaveSession);
    reporter.ReportStats();
}

// Goes through all sources instead of stopping at the first one missing, so the log names each of
// them.
bool TKestravaAPI::InputSourcesAvailable() const {
    bool ok = true;
    if (!fInputs.ServiceAvailable || !fInputs.ServiceAvailable()) {
        LogWarning(QStringLiteral("ReportStats: no internet available"));
        ok = false;
    }
    if (!fSession) {
        LogWarning(QStringLiteral("ReportStats: no session data available"));
        ok = false;
    }
    if (!fInputs.HasSettings) {
        LogWarning(QStringLiteral("ReportStats: no settings data available"));
        ok = false;
    }
    if (!fInputs.HasAccountModule) {
        LogWarning(QStringLiteral("ReportStats: no Zevro datamodule available"));
        ok = false;
    }
    return ok;
}

bool TKestravaAPI::RequiredTextMissing() const {
    return fInputs.EMail.isEmpty() || fInputs.DeviceName.isEmpty() || fInputs.OSDetails.isEmpty() ||
           fInputs.XAID.isEmpty() || fInputs.Version.isEmpty() || !fSession ||
           fSession->LanguageISO.isEmpty();
}

void TKestravaAPI::ReportStats() {
    // Nothing to report (no account e-mail, say): the service is not even probed.
    if (fSession && fInputs.HasSettings && fInputs.HasAccountModule && RequiredTextMissing())
        return;
    // With the session, settings or account module missing, the test above is passed over on
    // purpose: this call then logs what is missing.
    if (!InputSourcesAvailable())
        return;
    if (RequiredTextMissing())
        return;
    TKestravaAPIDataModule module;
    // An empty address leaves the module's default in place.
    if (!fInputs.BaseURL.isEmpty())
        module.BaseURL = fInputs.BaseURL;
    module.API_KEY = fInputs.APIKey;
    module.Email = fInputs.EMail;
    module.DeviceName = fInputs.DeviceName;
    module.ProductName = cProductName;
    module.ProductVersion = fInputs.Version;
    module.OSVersion = fInputs.OSDetails;
    module.Language = fSession->LanguageISO;
    module.XAID = fInputs.XAID;
    // The handlers capture this reporter and have to be set before CheckProductLog, which calls
    // them before it returns. The module is local, so they do not outlive the reporter.
    module.OnErrorStatusEvent = [this](TKestravaAPIDataModule* Sender, int aStatus, const QString& aMessage) {
        DoErrorStatusEvent(Sender, aStatus, aMessage);
    };
    module.OnCounterUpdate = [this](TKestravaAPIDataModule* Sender, TCounter* aRemote, TCounter* aResult,
                                    bool& aAllowUpdate) {
        DoCounterUpdate(Sender, aRemote, aResult, aAllowUpdate);
    };
    module.OnCounterUpdated = [this](TKestravaAPIDataModule* Sender, TCounter* aRemote, bool aSucces) {
        DoCounterUpdated(Sender, aRemote, aSucces);
    };
    module.CheckProductLog();
}

// aResult arrives as a copy of aRemote, so only fields that differ are written. When aAllowUpdate
// stays false, the module sends no update.
void TKestravaAPI::DoCounterUpdate(TKestravaAPIDataModule*, TCounter* aRemote, TCounter* aResult,
                                   bool& aAllowUpdate) {
    fItemsToUpdate = TItemsToUpdate();
    if (!aRemote || !aResult || !fSession)
        return;
    const TUsageSession& s = *fSession;
    if (!fInputs.OSDetails.isEmpty() && fInputs.OSDetails != aRemote->OSVersion) {
        aResult->OSVersion = fInputs.OSDetails;
        aAllowUpdate = true;
    }
    if (aRemote->ProductVersion != fInputs.Version) {
        aResult->ProductVersion = fInputs.Version;
        aAllowUpdate = true;
    }
    // The counter's language is compared in upper case: a local "nl" equals a remote "NL".
    if (aRemote->Language != s.LanguageISO.toUpper()) {
        aResult->Language = s.LanguageISO;
        aAllowUpdate = true;
    }
    // The earliest first use wins. An earlier local date is sent; a later one is only marked, to
    // be replaced by the service's date. The mark alone does not cause an update.
    if (s.SessionFirst < aRemote->DateFirstUsed) {
        aResult->DateFirstUsed = s.SessionFirst;
        aAllowUpdate = true;
    } else if (s.SessionFirst > aRemote->DateFirstUsed) {
        fItemsToUpdate.Include(TItemToUpdate::ituSessionFirst);
    }
    if (s.SessionStart > aRemote->DateLastUsed) {
        aResult->DateLastUsed = s.SessionStart;
        aAllowUpdate = true;
    } else if (s.SessionStart < aRemote->DateLastUsed) {
        LogError(QStringLiteral("ReportStats: Session start is before remote date last used"));
    }
    // Only the sessions not yet reported are added: a remote count of 40 with 3 unreported sends
    // 43. After the confirmation the unreported count goes to 0 and the local total takes the
    // service's value.
    if (s.SessionCount_NotReported > 0) {
        aResult->UsageCount = aRemote->UsageCount + s.SessionCount_NotReported;
        aAllowUpdate = true;
        fItemsToUpdate.Include(TItemToUpdate::ituSessionCount_NotReported);
        fItemsToUpdate.Include(TItemToUpdate::ituSessionCount);
    }
    if (s.UsageMinutes_NotReported > 0) {
        aResult->TimeCount = aRemote->TimeCount + s.UsageMinutes_NotReported;
        aAllowUpdate = true;
        fItemsToUpdate.Include(TItemToUpdate::ituUsageMinutes_NotReported);
        fItemsToUpdate.Include(TItemToUpdate::ituUsageMinutes);
    }
}

// On failure the unreported counts stay as they are and go into the next report.
void TKestravaAPI::DoCounterUpdated(TKestravaAPIDataModule*, TCounter* aRemote, bool aSucces) {
    if (!aSucces) {
        LogError(QStringLiteral("ReportStats: update failed"));
        return;
    }
    Log(QStringLiteral("ReportStats: updated"), TLogLevel::llInfo);
    if (!fSession || !aRemote)
        return;
    TUsageSession& s = *fSession;
    using I = TItemToUpdate;
    if (fItemsToUpdate.Contains(I::ituSessionCount_NotReported))
        s.SessionCount_NotReported = 0;
    if (fItemsToUpdate.Contains(I::ituUsageMinutes_NotReported))
        s.UsageMinutes_NotReported = 0;
    if (fItemsToUpdate.Contains(I::ituSessionFirst))
        s.SessionFirst = aRemote->DateFirstUsed;
    // The local total is unsigned, so a negative remote count is raised to 0 first; -1 would
    // otherwise become 4294967295.
    if (fItemsToUpdate.Contains(I::ituSessionCount))
        s.SessionCount = std::uint32_t(std::max(0, aRemote->UsageCount));
    if (fItemsToUpdate.Contains(I::ituUsageMinutes))
        s.UsageMinutes = std::uint32_t(std::max(0, aRemote->TimeCount));
    // An update that only sent a new version, OS or language changed nothing locally, so there is
    // nothing to save.
    if (!fItemsToUpdate.IsEmpty()) {
        if (fOnSaveSession)
            fOnSaveSession(s);
        Log(QStringLiteral("ReportStats: local data updated"), TLogLevel::llInfo);
    }
}

// The module has already masked the API key in aMessage. The session is left untouched.
void TKestravaAPI::DoErrorStatusEvent(TKestravaAPIDataModule*, int aStatus, const QString& aMessage) {
    LogError(Format(QStringLiteral("ReportStats: %s (%d)"), {aMessage, aStatus}));
}
