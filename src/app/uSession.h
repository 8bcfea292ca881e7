#pragma once

// The session file: how the program was used across runs (first use, the last session's start
// and end, whether that session is still marked as running, session and minute counters with
// their not-yet-reported parts, the language and the last data update). One ini file in the
// program's temp folder, named after the executable with ".~tmp"; every change is written to the
// file at once. Main thread only.
//
// Files of older versions kept language, first use and session count in a section "Settings";
// they are taken over on reading (the first-use date included) and the old section is erased.

#include "uDateTime.h"

#include <QString>

#include <cstdint>
#include <memory>

class TIniFile;

class TSession {
public:
    explicit TSession(const QString& aFilename);
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;
    ~TSession();

    void LoadProperties();
    void SaveProperties();
    void Save() { SaveProperties(); }

    // True for the very first session, or when the last one was closed (not marked running).
    bool ClosedCorrectly() const;
    void Start();
    void Stop();

    bool IsFirstTime() const { return fIsFirstTime; }
    TDateTime SessionFirst() const { return fSessionFirst; }
    TDateTime SessionStart() const { return fSessionStart; }
    TDateTime SessionEnd() const { return fSessionEnd; }
    bool SessionRunning() const { return fSessionRunning; }
    std::uint32_t SessionCount() const { return fSessionCount; }
    std::int32_t SessionCount_notReported() const { return fSessionCount_notReported; }
    std::uint32_t CumSessionDuration() const { return fCumSessionDuration; }
    std::int32_t CumSessionDuration_NotReported() const { return fCumSessionDuration_NotReported; }
    QString LanguageISO() const { return fLanguageISO; }
    TDateTime LastUpdate() const { return fLastUpdate; }
    QString Filename() const { return fFilename; }

    // Only one of "nl", "en", "fr", "de" (any case) that differs from the stored code is taken.
    void SetLanguageISO(const QString& aValue);
    void SetLastUpdate(TDateTime aValue);
    // The usage-statistics report writes these back after it has sent them.
    void SetSessionFirst(TDateTime aValue) { fSessionFirst = aValue; }
    void SetSessionCount(std::uint32_t aValue) { fSessionCount = aValue; }
    void SetSessionCount_notReported(std::int32_t aValue) { fSessionCount_notReported = aValue; }
    void SetCumSessionDuration(std::uint32_t aValue) { fCumSessionDuration = aValue; }
    void SetCumSessionDuration_NotReported(std::int32_t aValue) { fCumSessionDuration_NotReported = aValue; }

    // An old first-session text ("3 MEI 2019 14:05") as a date-time; aNow when it does not convert.
    static TDateTime OldFirstSessionToDateTime(const QString& aText, const QString& aOldLanguage,
                                               TDateTime aNow);

private:
    std::unique_ptr<TIniFile> fIniFile;
    QString fFilename;
    bool fIsFirstTime = false;
    TDateTime fSessionFirst = 0;
    TDateTime fSessionStart = 0;
    TDateTime fSessionEnd = 0;
    bool fSessionRunning = false;
    std::uint32_t fSessionCount = 0;
    std::int32_t fSessionCount_notReported = 0;
    std::uint32_t fCumSessionDuration = 0;
    std::int32_t fCumSessionDuration_NotReported = 0;
    QString fLanguageISO;
    TDateTime fLastUpdate = 0;
};

// The one session of the run, from start-up until after the statistics report.
extern TSession* Session;

// The session file's path: the temp folder and the executable's name with ".~tmp".
QString SessionFilename();
