#pragma once

// The usage report at shutdown: reads the service's counter of this product on this device,
// merges the sessions and minutes not yet reported into it, sends it back and, once the service
// has confirmed, marks the local counts as reported. The session record itself lives with the
// application shell: the reporter works on a copy of its values and hands them back through
// OnSaveSession when they changed.

#include "uDateTime.h"
#include "uSet.h"

#include <QString>

#include <cstdint>
#include <functional>

class TCounter;
class TKestravaAPIDataModule;

// The session record's values the report reads and writes.
struct TUsageSession {
    TDateTime SessionFirst = 0;
    TDateTime SessionStart = 0;
    std::uint32_t SessionCount = 0;
    std::int32_t SessionCount_NotReported = 0;
    std::uint32_t UsageMinutes = 0;
    std::int32_t UsageMinutes_NotReported = 0;
    QString LanguageISO;
};

// What the report needs besides the session; a missing source is a null flag.
struct TUsageReportInputs {
    // Whether the statistics service answers (a probe of the connectivity checker); asked only
    // when there is something to report.
    std::function<bool()> ServiceAvailable;
    bool HasSettings = false;
    bool HasAccountModule = false;
    QString EMail;      // the account's
    QString DeviceName; // of the account client's request model
    QString OSDetails;
    QString XAID;
    QString Version; // the program's version text
    QString BaseURL; // of the statistics service
    QString APIKey;  // the statistics API key
};

class TKestravaAPI {
public:
    enum class TItemToUpdate {
        ituSessionFirst,
        ituSessionCount,
        ituUsageMinutes,
        ituSessionCount_NotReported,
        ituUsageMinutes_NotReported
    };
    using TItemsToUpdate = TSet<TItemToUpdate>;
    static inline const QString cProductName = QStringLiteral("quillmeresapp");

    // Creates a reporter, runs ReportStats and frees it. aSession null: no session record.
    static void ReportStatistics(const TUsageReportInputs& aInputs, TUsageSession* aSession,
                                 const std::function<void(const TUsageSession&)>& aOnSaveSession);

    TKestravaAPI(const TUsageReportInputs& aInputs, TUsageSession* aSession,
                 std::function<void(const TUsageSession&)> aOnSaveSession);
    void ReportStats();
    bool InputSourcesAvailable() const;
    // An account e-mail, device name, OS details, app id, version or language is missing.
    bool RequiredTextMissing() const;

    void DoCounterUpdate(TKestravaAPIDataModule* Sender, TCounter* aRemote, TCounter* aResult,
                         bool& aAllowUpdate);
    void DoCounterUpdated(TKestravaAPIDataModule* Sender, TCounter* aRemote, bool aSucces);
    void DoErrorStatusEvent(TKestravaAPIDataModule* Sender, int aStatus, const QString& aMessage);

    const TItemsToUpdate& ItemsToUpdate() const { return fItemsToUpdate; }

private:
    TItemsToUpdate fItemsToUpdate;
    TUsageReportInputs fInputs;
    TUsageSession* fSession = nullptr;
    std::function<void(const TUsageSession&)> fOnSaveSession;
};
