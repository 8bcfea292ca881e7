/*
 * Drives TSession against real session files in a temporary folder and checks both its getters and
 * the text it leaves on disk. The constructor loads the file, Start counts and dates a session and
 * marks it running, and Stop clears that mark and adds the minutes used. The running mark is what
 * a later object on the same file reads to tell a clean exit from an unclean one. Tests that
 * depend on the clock read it before and after the call and accept any value between.
 */
#include "uSession.h"

#include "uFormatSettings.h"
#include "uIniFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// A TDateTime counts in days, so one second is 1/86400 of it.
constexpr double cSecond = 1.0 / 86400.0;

QString DateTimeText(TDateTime aValue) {
    return DateTimeToQt(aValue).toString("yyyy-MM-dd HH:mm:ss");
}

// The text form drops the milliseconds.
TDateTime WholeSeconds(TDateTime aValue) {
    // A round trip through the text form: 14:05:09.750 comes back as 14:05:09.000.
    return DateTimeFromQt(QDateTime::fromString(DateTimeText(aValue), "yyyy-MM-dd HH:mm:ss"));
}

} // namespace

TEST(TSession, TheVeryFirstStartCountsTwoSessions) {
    TTempDir dir;
    const QString file = dir.File("QuillmereFMX.~tmp");
    TDateTime before = 0;
    TDateTime after = 0;
    {
        // The object goes out of scope without Stop, and its end does not clear the running mark:
        // the file read below still says 1.
        TSession session(file);
        EXPECT_TRUE(session.IsFirstTime());
        EXPECT_TRUE(session.ClosedCorrectly());
        // The start is dated by the clock between these two readings, however long its save
        // takes on a busy machine.
        before = NowLocal();
        session.Start();
        after = NowLocal();
        EXPECT_FALSE(session.IsFirstTime());
        for (const TDateTime stamp : {session.SessionFirst(), session.LastUpdate()}) {
            EXPECT_GE(stamp, before);
            EXPECT_LE(stamp, after);
        }
    }
    const TIniFile ini(file);
    // Dates in one fixed form, whatever the locale spells.
    const QDateTime first =
        QDateTime::fromString(ini.ReadString("session", "first_session", ""), "yyyy-MM-dd HH:mm:ss");
    ASSERT_TRUE(first.isValid());
    // The stored text has lost its milliseconds and may lie just before the first clock reading,
    // so the lower bound is cut to whole seconds too. The upper bound needs no cut, as dropping
    // milliseconds only makes the stored value smaller.
    EXPECT_GE(DateTimeFromQt(first), WholeSeconds(before));
    EXPECT_LE(DateTimeFromQt(first), after);
    // The list is compared in order, so a key that is added, renamed or moved in the file must be
    // changed here as well.
    EXPECT_EQ(ini.ReadSection("session"),
              QStringList({"is_first_session", "first_session", "session_started", "session_ended",
                           "session_is_running", "number_of_sessions", "number_of_offline_sessions",
                           "usage_minutes", "usage_offline_minutes", "language_iso", "last_update"}));
    EXPECT_EQ(ini.ReadInteger("session", "number_of_sessions", -1), 2) << "the default 1 and this start";
    EXPECT_EQ(ini.ReadInteger("session", "number_of_offline_sessions", -1), 1);
    EXPECT_EQ(ini.ReadInteger("session", "session_is_running", -1), 1);

    // Not stopped: the next start sees an unclean exit.
    TSession next(file);
    EXPECT_FALSE(next.ClosedCorrectly());
    // Stop works on a session that was loaded as running, without a Start on this object.
    next.Stop();
    EXPECT_TRUE(TSession(file).ClosedCorrectly());
}

TEST(TSession, AnOldFileIsTakenOverAsAFirstSession) {
    TTempDir dir;
    // The old layout keeps its values under [Settings]. The month is the Dutch MEI while the
    // language is de, and the date must still be read as 3 May 2019.
    const QString file =
        dir.Write("QuillmereFMX.~tmp", "[Settings]\nlanguage_iso=de\nfirst_session=3 MEI 2019 14:05\n"
                                       "number_of_sessions=41\n");
    {
        TSession session(file);
        EXPECT_TRUE(session.IsFirstTime()) << "old files never kept the flag";
        EXPECT_TRUE(session.ClosedCorrectly());
        EXPECT_EQ(session.LanguageISO(), "de");
        EXPECT_EQ(session.SessionCount(), 41u);
        EXPECT_EQ(DateTimeToQt(session.SessionFirst()), QDateTime(QDate(2019, 5, 3), QTime(14, 5)))
            << "the migrated date until the session starts";
        // One second of slack keeps the comparison from hanging on milliseconds.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        session.Start();
        EXPECT_FALSE(session.IsFirstTime());
        EXPECT_EQ(session.SessionCount(), 42u);
        EXPECT_GE(DateTimeToQt(session.SessionFirst()), before) << "the first use is dated from now";
    }
    const TIniFile ini(file);
    // The old section must be gone once the session has started, leaving its values under
    // [session] only.
    EXPECT_FALSE(ini.SectionExists("Settings"));
    EXPECT_TRUE(ini.SectionExists("session"));
}

TEST(TSession, OldFirstSessionTexts) {
    const TDateTime now = DateTimeFromQt(QDateTime(QDate(2025, 1, 1), QTime(12, 0)));
    struct TCase {
        const char* Why;
        const char* Text;
        const char* Language;
        QDateTime Expected; // invalid: now
    };
    // Neither the language code nor the month name depends on capitals: "EN" with "may" is read
    // like any English date. Any text that cannot be read in full gives the fallback.
    const TCase cases[] = {
        {"Dutch month name", "3 MEI 2019 14:05", "nl", QDateTime(QDate(2019, 5, 3), QTime(14, 5))},
        {"English month under English", "3 may 2019 14:05", "EN", QDateTime(QDate(2019, 5, 3), QTime(14, 5))},
        {"English month under Dutch is unknown", "3 MAY 2019 14:05", "nl", QDateTime()},
        {"impossible date", "31 FEB 2019 14:05", "nl", QDateTime()},
        {"a part missing", "3 MEI 2019", "nl", QDateTime()},
        {"not a number", "x MEI 2019 14:05", "nl", QDateTime()},
        {"empty", "", "nl", QDateTime()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // The fallback time is a fixed moment passed in, so the result can be compared exactly.
        const TDateTime result = TSession::OldFirstSessionToDateTime(c.Text, c.Language, now);
        if (c.Expected.isValid())
            EXPECT_EQ(DateTimeToQt(result), c.Expected);
        else
            EXPECT_EQ(result, now);
    }
}

TEST(TSession, UsageMinutesAndLanguage) {
    TTempDir dir;
    struct TCase {
        const char* Why;
        int SecondsAgo;
        std::uint32_t Minutes;
    };
    const TCase cases[] = {{"59 seconds add nothing", 59, 0}, {"61 seconds add one minute", 61, 1}};
    // Whole minutes between the stored start and the stop, for a stop at aNow.
    const auto minutesAt = [](TDateTime aStart, TDateTime aNow) {
        // 61 seconds give 1.016 and count as 1, 59 give 0.98 and count as 0. The 1e-9 keeps an
        // exact minute from falling to 0 through rounding, and the maximum keeps a negative
        // difference out of the unsigned cast.
        return std::uint32_t(std::max(0.0, std::floor((aNow - aStart) * 24.0 * 60.0 + 1e-9)));
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // Cutting to whole seconds moves the start back by less than a second, so 59 seconds ago
        // is still under a minute when the file is written.
        const TDateTime started = WholeSeconds(NowLocal() - c.SecondsAgo * cSecond);
        const QString file = dir.Write(
            "s.~tmp",
            QStringLiteral("[session]\nis_first_session=0\nsession_started=%1\nsession_is_running=1\n"
                           "usage_minutes=10\nusage_offline_minutes=2\n")
                .arg(DateTimeText(started))
                .toUtf8());
        TSession session(file);
        // The stop counts from the clock it reads itself: a busy machine may have let a
        // minute pass since the file was written, so the count lies between these two.
        const TDateTime before = NowLocal();
        session.Stop();
        const TDateTime after = NowLocal();
        const std::uint32_t least = minutesAt(started, before);
        const std::uint32_t most = minutesAt(started, after);
        EXPECT_GE(least, c.Minutes);
        EXPECT_GE(session.CumSessionDuration(), 10 + least);
        EXPECT_LE(session.CumSessionDuration(), 10 + most);
        // Both totals must grow by the same minutes from their stored 10 and 2: after one minute
        // they stand at 11 and 3.
        EXPECT_EQ(session.CumSessionDuration_NotReported() - 2,
                  std::int32_t(session.CumSessionDuration() - 10));
        EXPECT_FALSE(session.SessionRunning());
    }

    const QString file = dir.Write("l.~tmp", "[session]\nlanguage_iso=en\n");
    TSession session(file);
    struct TLanguage {
        const char* Why;
        const char* Value;
        const char* Stored;
    };
    const TLanguage languages[] = {
        {"Danish is not taken", "da", "en"},
        {"empty is not taken", "", "en"},
        {"the same code in capitals is stored as given", "EN", "EN"},
        {"German is taken", "de", "de"},
    };
    // One session serves all cases, so a refused value must leave what the case before it stored,
    // and the order of the table matters.
    for (const TLanguage& l : languages) {
        SCOPED_TRACE(l.Why);
        session.SetLanguageISO(l.Value);
        EXPECT_EQ(session.LanguageISO(), l.Stored);
        // A second reader of the file sees the value at once, without Stop or the end of the
        // session.
        EXPECT_EQ(TIniFile(file).ReadString("session", "language_iso", ""), l.Stored);
    }
}

TEST(TSession, AFileThatCannotBeReadLeavesASessionInMemory) {
    TTempDir dir;
    // A folder where the file should be: it cannot be read, and nothing is written.
    QDir().mkpath(dir.File("s.~tmp"));
    TSession session(dir.File("s.~tmp"));
    session.Start();
    // The count is 1 after this start, not the 2 that a first start with a writable file gives.
    EXPECT_EQ(session.SessionCount(), 1u);
    EXPECT_TRUE(QFileInfo(dir.File("s.~tmp")).isDir());
}
