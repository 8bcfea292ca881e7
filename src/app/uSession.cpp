/*
 * Keeps the usage record of the program in memory and mirrors it in one ini section. The
 * constructor opens the file and loads it, taking over values from the older section if that is
 * there; Start and Stop then change the counters and times, and both end in a save of all keys.
 * ClosedCorrectly tells about the previous run, so it has to be asked before Start. When the file
 * cannot be opened, the ini object stays null, loading and saving do nothing, and the counting
 * goes on in memory.
 */
#include "uSession.h"

#include "uDirectories.h"
#include "uFormatSettings.h"
#include "uGuardedCall.h"
#include "uIniFile.h"
#include "uLogging.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>

TSession* Session = nullptr;

namespace {

const QString cSection = QStringLiteral("session");
const QString cOldSection = QStringLiteral("Settings");
const char* const cISOCodes[] = {"nl", "en", "fr", "de"};

// Dates are written in one fixed form: the user's locale may spell months as names, which do
// not read back, and a change of locale would lose every date of the file.
const QString cDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString DateTimeText(TDateTime aValue) {
    return DateTimeToQt(aValue).toString(cDateTimeFormat);
}

// Tries the fixed form first, then the locale's form; an absent key, or a text that neither reads,
// gives aDefault.
TDateTime ReadDateTime(const TIniFile& aIni, const QString& aKey, TDateTime aDefault) {
    const QString text = aIni.ReadString(cSection, aKey, QString());
    if (text.isEmpty())
        return aDefault;
    const QDateTime fixed = QDateTime::fromString(text, cDateTimeFormat);
    if (fixed.isValid())
        return DateTimeFromQt(fixed);
    // Files written in the locale's own short date and long time.
    TDateTime value = 0;
    return TryStrToDateTime(text, value, DefaultFormatSettings()) ? value : aDefault;
}

// A decimal counter from the file; a value that is no number, or does not fit, gives the default.
template <class T> T ReadCounter(const TIniFile& aIni, const QString& aKey, T aDefault) {
    // Going through 64 bits lets one range test serve both counter types: 4294967295 fits the
    // unsigned counters but gives the default for the signed ones, and -1 does the reverse. An
    // absent key reads as empty text, which fails the conversion and gives the default too.
    bool ok = false;
    const qlonglong value = aIni.ReadString(cSection, aKey, QString()).toLongLong(&ok);
    if (!ok || value < qlonglong(std::numeric_limits<T>::min()) ||
        value > qlonglong(std::numeric_limits<T>::max()))
        return aDefault;
    return T(value);
}

} // namespace

// The folder and name are joined as they are, so gTempDir has to end in a separator. Only the last
// suffix is dropped: my.app.exe gives my.app.~tmp.
QString SessionFilename() {
    return gTempDir +
           QFileInfo(gExeName.isEmpty() ? QStringLiteral("QuillmereFMX") : gExeName).completeBaseName() +
           QStringLiteral(".~tmp");
}

TSession::TSession(const QString& aFilename) : fFilename(aFilename) {
    try {
        fIniFile = std::make_unique<TIniFile>(aFilename);
        fIniFile->SetAutoSave(true);
    } catch (const EIniFileError& e) {
        LogError(QStringLiteral("TSession.Create - Error reading file: ") + e.Message());
        fIniFile.reset();
    }
    LoadProperties();
}

// Writes what the plain setters changed, since they do not save by themselves.
TSession::~TSession() {
    if (fIniFile)
        SaveProperties();
}

// Day, month name, year, hour and minute are taken by position, and further parts are ignored.
// With language NL, 3 MEI 2019 14:05 splits into five parts; MEI is at index 4 of the Dutch list,
// so the month is 5. With EN it is not in the list and aNow comes back.
TDateTime TSession::OldFirstSessionToDateTime(const QString& aText, const QString& aOldLanguage,
                                              TDateTime aNow) {
    if (aText.trimmed().isEmpty())
        return aNow;
    static const QStringList english = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    static const QStringList dutch = {"JAN", "FEB", "MRT", "APR", "MEI", "JUN",
                                      "JUL", "AUG", "SEP", "OKT", "NOV", "DEC"};
    const QStringList parts = aText.split(QRegularExpression(QStringLiteral("[ :]")), Qt::SkipEmptyParts);
    if (parts.size() < 5)
        return aNow;
    const QStringList& months =
        aOldLanguage.compare(QStringLiteral("EN"), Qt::CaseInsensitive) == 0 ? english : dutch;
    // A name that is not found has index -1, so month becomes 0, which the test below refuses.
    const int month = months.indexOf(parts[1].toUpper()) + 1;
    bool okDay = false, okYear = false, okHour = false, okMinute = false;
    const int day = parts[0].toInt(&okDay);
    const int year = parts[2].toInt(&okYear);
    const int hour = parts[3].toInt(&okHour);
    const int minute = parts[4].toInt(&okMinute);
    const QDate date(year, month, day);
    const QTime time(hour, minute);
    if (month == 0 || !okDay || !okYear || !okHour || !okMinute || !date.isValid() || !time.isValid())
        return aNow;
    return DateTimeFromQt(QDateTime(date, time));
}

void TSession::LoadProperties() {
    if (!fIniFile)
        return;
    const TDateTime now = NowLocal();
    try {
        bool firstDefault = false;
        TDateTime firstSessionDefault = now;
        std::uint32_t countDefault = 0;
        QString oldLanguage;
        if (fIniFile->SectionExists(cOldSection)) {
            // An older version's file: its language and session count are taken over. Its
            // first-use text only seeds the default: the old versions never wrote the
            // first-session flag, so the run counts as a first session and Start dates the
            // first use from now, as the statistics service then counts it.
            firstDefault = true;
            oldLanguage = fIniFile->ReadString(cOldSection, QStringLiteral("language_iso"), QString());
            firstSessionDefault = OldFirstSessionToDateTime(
                fIniFile->ReadString(cOldSection, QStringLiteral("first_session"), QString()), oldLanguage,
                now);
            // A negative count would wrap to a huge unsigned number, so it is raised to 0 first.
            countDefault = std::uint32_t(
                std::max(0, fIniFile->ReadInteger(cOldSection, QStringLiteral("number_of_sessions"), 0)));
            // The values above have to be read before this; on the next load the section is gone
            // and the other branch is taken.
            fIniFile->EraseSection(cOldSection);
        } else {
            firstDefault = !fIniFile->SectionExists(cSection);
            // A new file counts from 1, so the very first start writes 2: the statistics
            // service counts the sessions that way.
            countDefault = 1;
        }
        fIsFirstTime =
            fIniFile->ReadInteger(cSection, QStringLiteral("is_first_session"), firstDefault ? 1 : 0) != 0;
        fSessionFirst = ReadDateTime(*fIniFile, QStringLiteral("first_session"), firstSessionDefault);
        fSessionStart = ReadDateTime(*fIniFile, QStringLiteral("session_started"), now);
        fSessionEnd = ReadDateTime(*fIniFile, QStringLiteral("session_ended"), now);
        // An absent key counts as still running; ClosedCorrectly nevertheless returns true then if
        // this is a first run.
        fSessionRunning = fIniFile->ReadInteger(cSection, QStringLiteral("session_is_running"), 1) != 0;
        fSessionCount =
            ReadCounter<std::uint32_t>(*fIniFile, QStringLiteral("number_of_sessions"), countDefault);
        fSessionCount_notReported =
            ReadCounter<std::int32_t>(*fIniFile, QStringLiteral("number_of_offline_sessions"), 0);
        fCumSessionDuration = ReadCounter<std::uint32_t>(*fIniFile, QStringLiteral("usage_minutes"), 0);
        fCumSessionDuration_NotReported =
            ReadCounter<std::int32_t>(*fIniFile, QStringLiteral("usage_offline_minutes"), 0);
        fLanguageISO = fIniFile->ReadString(cSection, QStringLiteral("language_iso"), oldLanguage);
        fLastUpdate = ReadDateTime(*fIniFile, QStringLiteral("last_update"), now);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("TSession.LoadProperties - Error loading from file: ") + ExceptionMessage(e));
    }
}

void TSession::SaveProperties() {
    if (!fIniFile)
        return;
    try {
        // One save for all keys, in the order of the file.
        fIniFile->SetAutoSave(false);
        fIniFile->WriteInteger(cSection, QStringLiteral("is_first_session"), fIsFirstTime ? 1 : 0);
        fIniFile->WriteString(cSection, QStringLiteral("first_session"), DateTimeText(fSessionFirst));
        fIniFile->WriteString(cSection, QStringLiteral("session_started"), DateTimeText(fSessionStart));
        fIniFile->WriteString(cSection, QStringLiteral("session_ended"), DateTimeText(fSessionEnd));
        fIniFile->WriteInteger(cSection, QStringLiteral("session_is_running"), fSessionRunning ? 1 : 0);
        // Counters go out as decimal text, the form that ReadCounter parses, so the unsigned ones
        // keep their full range.
        fIniFile->WriteString(cSection, QStringLiteral("number_of_sessions"), QString::number(fSessionCount));
        fIniFile->WriteString(cSection, QStringLiteral("number_of_offline_sessions"),
                              QString::number(fSessionCount_notReported));
        fIniFile->WriteString(cSection, QStringLiteral("usage_minutes"),
                              QString::number(fCumSessionDuration));
        fIniFile->WriteString(cSection, QStringLiteral("usage_offline_minutes"),
                              QString::number(fCumSessionDuration_NotReported));
        fIniFile->WriteString(cSection, QStringLiteral("language_iso"), fLanguageISO);
        fIniFile->WriteString(cSection, QStringLiteral("last_update"), DateTimeText(fLastUpdate));
        fIniFile->UpdateFile();
        fIniFile->SetAutoSave(true);
    } catch (const std::exception& e) {
        fIniFile->SetAutoSave(true);
        LogError(QStringLiteral("TSession.SaveProperties - Error saving to file: ") + ExceptionMessage(e));
    }
}

bool TSession::ClosedCorrectly() const {
    return fIsFirstTime || !fSessionRunning;
}

void TSession::Start() {
    const TDateTime now = NowLocal();
    if (fIsFirstTime) {
        fSessionFirst = now;
        fLastUpdate = now;
        fIsFirstTime = false;
    }
    ++fSessionCount;
    ++fSessionCount_notReported;
    fSessionRunning = true;
    fSessionStart = now;
    // Equal to the start until Stop runs; if the run ends without Stop, the file keeps this and
    // the running flag, and ClosedCorrectly returns false in the next run.
    fSessionEnd = now;
    Save();
}

void TSession::Stop() {
    const TDateTime now = NowLocal();
    fSessionRunning = false;
    fSessionEnd = now;
    // A date-time counts days, so the difference times 1440 is minutes, cut to whole ones:
    // 14:05:00 to 14:35:40 is about 30.67 and counts as 30. The small addend lets a difference
    // less than 1e-9 below a whole minute count as that minute.
    const double minutes = std::floor((now - fSessionStart) * 24.0 * 60.0 + 1e-9);
    // When the clock was set back the difference is negative; it is not added, nor turned into an
    // unsigned number.
    if (minutes > 0) {
        fCumSessionDuration += std::uint32_t(minutes);
        fCumSessionDuration_NotReported += std::int32_t(minutes);
    }
    Save();
}

void TSession::SetLanguageISO(const QString& aValue) {
    for (const char* code : cISOCodes)
        if (aValue.compare(QLatin1String(code), Qt::CaseInsensitive) == 0) {
            // This comparison heeds case, so EN over a stored en is taken and saved as written.
            if (aValue != fLanguageISO) {
                fLanguageISO = aValue;
                Save();
            }
            return;
        }
}

void TSession::SetLastUpdate(TDateTime aValue) {
    fLastUpdate = aValue;
    // Saves all keys, so values set earlier through the plain setters reach the file too.
    Save();
}
