/*
 * Checks how TAdminTasks turns a JSON task file into a start verdict for a given program version,
 * and how the list survives bad input. Small helpers build the JSON text, with dates relative to
 * today where the verdict depends on them. The fixture gives each test a fresh list whose log
 * callback gathers the messages, so a test can load text, ask for the verdict and then look at
 * what was logged. The later tests follow the same tasks through plain text, enciphered text, a
 * file and a binary stream, and compare the results as JSON.
 */
#include "uAdminTasks.h"

#include "TestSupport.h"
#include "uStreamUtils.h"

#include <QBuffer>
#include <QDate>

namespace {

// Counts from the current local date, so the expected verdicts do not age: Day(-1) is yesterday
// and Day(10) lies ten days ahead.
QString Day(int aFromToday) {
    return QDate::currentDate().addDays(aFromToday).toString(QStringLiteral("yyyy-MM-dd"));
}

// The placeholder numbers follow the order of the arguments, not their place in the text, which is
// why %5 stands before %3. The arg call with several strings replaces them in one pass, so a
// percent sign in a value is not filled in again. Values go in without JSON escaping: a quote in
// one would break the text.
QString VersionTask(const QString& aMajor, const QString& aMinor, const QString& aEos, const QString& aEol,
                    const QString& aOperator = QStringLiteral("equal")) {
    return QStringLiteral(R"({"title":"t","taskid":"version","versionmajor":"%1","versionminor":"%2",)"
                          R"("versionoperator":"%5","eos_date":"%3","eos_html":"<p>eos</p>","eol_date":"%4",)"
                          R"("eol_html":"<p>eol</p>"})")
        .arg(aMajor, aMinor, aEos, aEol, aOperator);
}

// The tasks must be complete JSON objects already. An empty list gives "tasks":[], which the
// reader accepts.
QString PlainFile(const QStringList& aTasks) {
    return QStringLiteral(R"({"encrypt":"False","tasks":[)") + aTasks.join(u',') + QStringLiteral("]}");
}

class AdminTasksTest : public ::testing::Test {
protected:
    void SetUp() override {
        fTasks.SetOnLog([this](const QString& aText, TLogLevel aLevel) {
            fLog << aText;
            fLevels.push_back(aLevel);
        });
    }
    // Asks without a date, so the default moment applies, and drops the task that decided.
    TAllowAppToStart Verdict(int aMajor, int aMinor) {
        const TAdminTask_Version* task = nullptr;
        return fTasks.AllowAppToStart(aMajor, aMinor, task);
    }
    TAdminTasks fTasks;
    QStringList fLog;
    std::vector<TLogLevel> fLevels;
};

} // namespace

TEST_F(AdminTasksTest, VerdictFollowsTheFirstLowerOrEqualVersion) {
    // 5.3: support ended yesterday, life ends in ten days; operators play no part.
    ASSERT_TRUE(fTasks.FromJSON(PlainFile({VersionTask("5", "3", Day(-1), Day(10), "less or equal")})));
    // 5.3 and 6.0 are at or above the task's 5.3 and get its warning; 5.2 lies below it, so no
    // task applies and the answer is yes.
    const struct {
        int Major, Minor;
        TAllowAppToStart Expected;
    } cases[] = {{5, 3, TAllowAppToStart::aatsWarn},
                 {6, 0, TAllowAppToStart::aatsWarn},
                 {5, 2, TAllowAppToStart::aatsYes}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Major << "." << c.Minor);
        const TAdminTask_Version* task = nullptr;
        EXPECT_EQ(fTasks.AllowAppToStart(c.Major, c.Minor, task), c.Expected);
        // The deciding task comes back with a warning or a refusal; with a yes the pointer is
        // null, so callers must look at the verdict before using it.
        EXPECT_EQ(task != nullptr, c.Expected != TAllowAppToStart::aatsYes);
    }

    // Around the end-of-life day, counted in whole days from today's date.
    const TDateTime today = NowLocal();
    const TAdminTask_Version* task = nullptr;
    // Ten days from now is the end-of-life date itself, which still only warns; the refusal starts
    // the day after.
    EXPECT_EQ(fTasks.AllowAppToStart(5, 3, task, today + 10), TAllowAppToStart::aatsWarn);
    EXPECT_EQ(fTasks.AllowAppToStart(5, 3, task, today + 11), TAllowAppToStart::aatsNo);
    EXPECT_EQ(task->fEOL_HTML, QLatin1String("<p>eol</p>"));
    // Two days ago lies before the end of support, which was yesterday, so the same task has no
    // say yet.
    EXPECT_EQ(fTasks.AllowAppToStart(5, 3, task, today - 2), TAllowAppToStart::aatsYes);

    // 4.0 before 5.0: for 5.1 the 4.0 task decides because it comes first.
    ASSERT_TRUE(fTasks.FromJSON(
        PlainFile({VersionTask("4", "0", Day(-30), Day(-20)), VersionTask("5", "0", Day(5), Day(50))})));
    // Both tasks are at or below 5.1. The 5.0 task alone would give a yes, because its support
    // ends in five days; the refusal can only come from 4.0, whose life ended twenty days ago.
    EXPECT_EQ(fTasks.AllowAppToStart(5, 1, task), TAllowAppToStart::aatsNo);
    EXPECT_EQ(task->fVersionMajor, 4);
}

TEST_F(AdminTasksTest, UnclearVersionTasksAreSkippedNotObeyed) {
    // Each of these would stop the program: "5a" reads as major 0 (every version), a task
    // without dates ends life tomorrow, an unreadable end-of-life date ends it at once.
    const struct {
        const char* Why;
        QString Task;
    } cases[] = {
        {"major not a number", VersionTask("5a", "0", Day(-10), Day(-5))},
        {"minor not a number", VersionTask("5", "x", Day(-10), Day(-5))},
        {"no dates", QStringLiteral(R"({"taskid":"version","versionmajor":"1","versionminor":"0"})")},
        {"end of life unreadable", VersionTask("1", "0", Day(-10), "soon")},
        {"no version",
         QStringLiteral(R"({"taskid":"version","eos_date":"2020-01-01","eol_date":"2020-02-01"})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        fLog.clear();
        // The second task is well formed and long expired, but 9.0 is above the 5.3 asked about.
        // So a count of one shows that just the unclear task was dropped, and a yes shows that it
        // had no influence.
        ASSERT_TRUE(fTasks.FromJSON(PlainFile({c.Task, VersionTask("9", "0", Day(-10), Day(-5))})));
        EXPECT_EQ(fTasks.Count(), 1u);
        EXPECT_EQ(Verdict(5, 3), TAllowAppToStart::aatsYes);
        EXPECT_EQ(fLog.filter(QStringLiteral("versietaak overgeslagen")).size(), 1)
            << fLog.join(u'\n').toStdString();
    }
    fLog.clear();
    // A file whose only task is skipped still counts as read. The message quotes the raw text
    // "5a", not the number made from it.
    ASSERT_TRUE(fTasks.FromJSON(PlainFile({VersionTask("5a", "0", Day(-10), Day(-5))})));
    EXPECT_TRUE(fLog.contains(QStringLiteral("TAdminTask_Version: ongeldige VersionMajor-waarde \"5a\"")));
}

TEST_F(AdminTasksTest, ReadingErrorsKeepTheOldList) {
    // This one task is the old list: the count of one after each failed read below shows that it
    // was kept.
    ASSERT_TRUE(fTasks.FromJSON(PlainFile({VersionTask("5", "3", Day(-1), Day(10))})));
    // The cases run from the outside in: broken text, wrong root, missing or unreadable flag,
    // wrong type or absence of "tasks", and last a "tasks" text whose content is no array. The
    // flag may be a text or a boolean.
    const struct {
        const char* Json;
        const char* Log;
    } cases[] = {
        {R"({"encrypt":"False","tasks":[)", "TAdminTasks.FromJSON: JSON parse error"},
        {R"([1,2])", "TAdminTasks.FromJSON - Ongeldige JSON root"},
        {R"({"tasks":[]})", "TAdminTasks.FromJSON - encrypt flag ontbreekt of ongeldig"},
        {R"({"encrypt":"maybe","tasks":[]})", "TAdminTasks.FromJSON - encrypt flag ontbreekt of ongeldig"},
        {R"({"encrypt":"False","tasks":"[]"})", "TAdminTasks.FromJSON - JSON mist \"tasks\" veld"},
        {R"({"encrypt":true})", "TAdminTasks.FromJSON - Encrypted JSON mist \"tasks\" veld"},
        {R"({"encrypt":true,"tasks":"bm90IGNpcGhlcg=="})",
         "TAdminTasks.FromJSON - \"tasks\" content is geen geldige array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Json);
        // Cleared in each round, so a message found below belongs to this case and not to an
        // earlier one.
        fLog.clear();
        EXPECT_FALSE(fTasks.FromJSON(QString::fromUtf8(c.Json)));
        EXPECT_FALSE(fLog.filter(QString::fromUtf8(c.Log)).isEmpty()) << fLog.join(u'\n').toStdString();
        EXPECT_EQ(fTasks.Count(), 1u);
    }
    // An empty array is a valid list: empty, and the program starts.
    EXPECT_TRUE(fTasks.FromJSON(QStringLiteral(R"({"encrypt":"False","tasks":[]})")));
    // The 5.3 task loaded at the start would have given a warning, so a yes shows that the empty
    // list really replaced it.
    EXPECT_EQ(Verdict(5, 3), TAllowAppToStart::aatsYes);
}

TEST_F(AdminTasksTest, FilesPlainAndEnciphered) {
    TTempDir dir;
    ASSERT_TRUE(fTasks.FromJSON(
        PlainFile({VersionTask("5", "3", "2030-01-02", "2030-02-03"),
                   QStringLiteral(R"({"taskid":"message","message":"Zeeën \"en\" tab\t\u0001"})")})));
    // The file's own escapes: compact, upper-case \u for everything outside printable ASCII.
    const QString json = fTasks.AsJSON(false);
    EXPECT_TRUE(
        json.startsWith(QStringLiteral(R"({"encrypt":"False","tasks":[{"title":"","taskid":"version",)"
                                       R"("versionmajor":"5","versionminor":"3","versionoperator":"equal",)"
                                       R"("eos_date":"2030-01-02",)")))
        << json.toStdString();
    // In a raw string the backslashes are part of the expected text: quotes and the tab keep their
    // short escapes, while the control character and the accented letter get four hex digits.
    EXPECT_TRUE(json.contains(QStringLiteral(R"("message":"Zee\u00EBn \"en\" tab\t\u0001")")))
        << json.toStdString();

    fTasks.SetKey(TAdminTasks::DefaultKey());
    const QString coded = fTasks.AsJSON(true);
    EXPECT_TRUE(coded.startsWith(QStringLiteral(R"({"encrypt":"True","tasks":")")));
    EXPECT_FALSE(coded.contains(QStringLiteral("versionmajor")));
    TAdminTasks reread;
    reread.SetOnLog([](const QString&, TLogLevel) {});
    // This list was given no key of its own, so it must find the default one by itself.
    ASSERT_TRUE(reread.FromJSON(coded));
    // Saving after reading enciphered tasks writes them in the clear.
    reread.LoadFromFile(dir.File(QStringLiteral("Tasks.json")));
    // Nothing has written Tasks.json yet: the load leaves the two tasks alone and gives the list
    // the file name that the save below uses.
    EXPECT_EQ(reread.Count(), 2u);
    ASSERT_TRUE(reread.SaveToFile(false));
    const QByteArray bytes = dir.Read(QStringLiteral("Tasks.json"));
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF{\"encrypt\":\"False\",\"tasks\":[{"));
    // The file starts with the three bytes of the UTF-8 byte order mark, which are cut off here.
    // Equality with the first list's text shows that enciphering and reading back lost nothing.
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)), json);

    // A wrong pass phrase deciphers to nothing usable: the list stays.
    TAdminTasks wrongKey;
    wrongKey.SetOnLog([](const QString&, TLogLevel) {});
    wrongKey.SetKey(QStringLiteral("abcdefghi"));
    EXPECT_FALSE(wrongKey.FromJSON(coded));

    // A damaged file keeps what was loaded before.
    dir.Write(QStringLiteral("Tasks.json"), QByteArray("\xEF\xBB\xBF{\"encrypt\":\"False\",\"tas"));
    // Without an argument the list reads the file name it was given earlier.
    reread.LoadFromFile();
    EXPECT_EQ(reread.Count(), 2u);
}

TEST_F(AdminTasksTest, BinaryStreamRoundTripAndUnknownClass) {
    // The list takes ownership and returns a pointer to the task it keeps; the cast fits because
    // the task was made with exactly this type.
    auto* version = static_cast<TAdminTask_Version*>(fTasks.AddTask(std::make_unique<TAdminTask_Version>()));
    version->fVersionMajor = 7;
    version->fVersionMinor = 1;
    version->fEOL_HTML = QStringLiteral("<b>weg</b>");
    auto* message = static_cast<TAdminTask_Message*>(fTasks.AddTask(std::make_unique<TAdminTask_Message>()));
    message->SetMsg(QStringLiteral("hallo"));
    fTasks.AddCopyOf(*version);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    fTasks.SaveToStream(buffer);
    // Writing leaves the position at the end, so the buffer has to be rewound before it can be
    // read.
    buffer.seek(0);
    TAdminTasks read;
    read.LoadFromStream(&buffer, 1);
    ASSERT_EQ(read.Count(), 3u);
    // Comparing the JSON texts checks the fields and the order of all three tasks at once.
    EXPECT_EQ(read.AsJSON(false), fTasks.AsJSON(false));

    QBuffer bad;
    bad.open(QIODevice::ReadWrite);
    // Made by hand in the stream's layout: one entry, then the name of a class the reader does not
    // know.
    WriteInteger(bad, 1);
    WriteString(bad, QStringLiteral("TSomethingElse"));
    bad.seek(0);
    EXPECT_THROW(read.LoadFromStream(&bad, 1), EReadError);
}
