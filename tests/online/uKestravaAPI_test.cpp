// The usage report against a loopback HTTPS stand-in of the statistics API: the form fields of
// the product-log check and update, the merge of the unreported session counts into the
// service's counter, what the session record gets back, and the replies that change nothing.
// The API key never shows in a log line or in the debug texts.

#include "LockedValue.h"
#include "LoopbackFormServer.h"
#include "OnlineTestPki.h"
#include "TestSupport.h"
#include "uFormatSettings.h"
#include "uKestravaAPI.h"
#include "uKestravaAPIDataModule.h"
#include "uLogListeners.h"
#include "uLogging.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <functional>
#include <mutex>

namespace {

const QString cKey = QStringLiteral("55718F1D3B094180AE8845B76A8");
const QString cVersion = QStringLiteral("7.1.2 (26.1)");
const QString cOS = QStringLiteral("Linux Debian 12");

TDateTime At(const char* aText) {
    TDateTime value = 0;
    EXPECT_TRUE(StatisticsTextToDate(QString::fromLatin1(aText), value)) << aText;
    return value;
}

std::string CounterJSON(int aUsage, int aTime, const char* aFirst = "2024-03-01 09:00:00",
                        const char* aLast = "2026-12-01 18:00:00") {
    return std::string(R"j({"ProductID":"quillmeresapp","DeviceID":"NAVPC","DateFirstUsed":")j") + aFirst +
           R"j(","DateLastUsed":")j" + aLast + R"j(","DateOnline":"2026-12-01","UsageCount":")j" +
           std::to_string(aUsage) + R"j(","TimeCount":")j" + std::to_string(aTime) +
           R"j(","XAID":"07.01.02","ProductVersion":"7.1.2 (26.1)","OSVersion":"Linux Debian 12","Language":"NL"})j";
}

std::string WithCounter(const std::string& aCounter) {
    return R"j({"status":"200","errors":"","result":{"products":{"properties":)j" + aCounter + "}}}";
}

// The service: the check gets CheckReply, an update (a post that carries "UsageCount") UpdateReply.
struct TStatsService {
    TLoopbackFormServer Server{Pki()};
    TLockedValue<std::string> CheckReply{WithCounter(CounterJSON(10, 300))};
    TLockedValue<std::string> UpdateReply{R"j({"status":200,"result":[]})j"};
    TLockedValue<int> HttpStatus{200};
    TStatsService() {
        Server.OnPost("/_api/user/product.asp", [this](const TFormPost& aPost, httplib::Response& aRes) {
            aRes.status = HttpStatus;
            aRes.set_content(aPost.HasField("UsageCount") ? UpdateReply.Get() : CheckReply.Get(),
                             "application/json");
        });
        Server.Start();
    }
    ~TStatsService() { Server.Stop(); }
};

TUsageReportInputs Inputs(const TStatsService& aService) {
    TUsageReportInputs in;
    in.ServiceAvailable = [] { return true; };
    in.HasSettings = in.HasAccountModule = true;
    in.EMail = QStringLiteral("kees@example.nl");
    in.DeviceName = QStringLiteral("NAVPC");
    in.OSDetails = cOS;
    in.XAID = QStringLiteral("07.01.02");
    in.Version = cVersion;
    in.BaseURL = aService.Server.BaseURL() + QStringLiteral("/");
    in.APIKey = cKey;
    return in;
}

// A session that matches the service's counter in everything.
TUsageSession Unchanged() {
    TUsageSession s;
    s.SessionFirst = At("2024-03-01 09:00:00");
    s.SessionStart = At("2026-12-01 18:00:00");
    s.SessionCount = 10;
    s.UsageMinutes = 300;
    s.LanguageISO = QStringLiteral("NL");
    return s;
}

// Every log line of the test.
struct TLogLines {
    std::mutex Lock;
    QStringList Lines;
    int Id;
    TLogLines() {
        // Lines reach the listeners only while the log runs.
        static TTempDir dir;
        EXPECT_TRUE(TryLogStart(dir.File(QStringLiteral("Log.txt"))));
        Id = AddLogListener([this](TLogLevel, const QString& aLine) {
            std::lock_guard guard(Lock);
            Lines << aLine;
        });
    }
    ~TLogLines() { RemoveLogListener(Id); }
    QString All() {
        std::lock_guard guard(Lock);
        return Lines.join(u'\n');
    }
};

void Report(const TUsageReportInputs& aInputs, TUsageSession& aSession, int& aSaves) {
    TKestravaAPI::ReportStatistics(aInputs, &aSession, [&aSaves](const TUsageSession&) { ++aSaves; });
}

} // namespace

TEST(UsageReport, AFirstReportAddsTheUnreportedCountsAndTakesTheServicesTotals) {
    ASSERT_TRUE(Pki().Ok);
    struct TCase {
        const char* Name;
        std::string UpdateReply;
        std::uint32_t SessionCount, UsageMinutes;
    };
    const std::vector<TCase> cases{
        {"the update reply carries the new counter", WithCounter(CounterJSON(12, 345)), 12, 345},
        {"the update reply carries none: the check's counter stays", R"j({"status":200,"result":[]})j", 10,
         300},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TStatsService service;
        service.UpdateReply = c.UpdateReply;
        TUsageSession session = Unchanged();
        session.SessionStart = At("2026-12-29 08:15:00");
        session.SessionCount = 3;
        session.UsageMinutes = 50;
        session.SessionCount_NotReported = 2;
        session.UsageMinutes_NotReported = 45;
        session.LanguageISO = QStringLiteral("nl");
        int saves = 0;
        TLogLines log;
        Report(Inputs(service), session, saves);

        const auto posts = service.Server.Posts();
        ASSERT_EQ(posts.size(), 2u);
        for (const TFormPost& post : posts)
            EXPECT_EQ(post.Path, "/_api/user/product.asp");
        const std::vector<std::string> checkNames{"Content-Type", "random",   "timestamp", "key",
                                                  "email",        "DeviceID", "ProductID", "XAID"};
        std::vector<std::string> updateNames = checkNames;
        for (const char* name : {"ProductVersion", "OSVersion", "Language", "TimeCount", "UsageCount",
                                 "DateFirstUsed", "DateLastUsed"})
            updateNames.push_back(name);
        for (size_t p = 0; p < posts.size(); ++p) {
            std::vector<std::string> names;
            for (const auto& field : posts[p].Fields)
                names.push_back(field.first);
            EXPECT_EQ(names, p == 0 ? checkNames : updateNames);
            EXPECT_EQ(posts[p].Field("Content-Type"), "application/json");
            const int random = std::stoi(posts[p].Field("random"));
            EXPECT_TRUE(random >= 0 && random <= 999);
            EXPECT_TRUE(QDateTime::fromString(QString::fromStdString(posts[p].Field("timestamp")),
                                              QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                            .isValid());
            EXPECT_EQ(posts[p].Field("key"), cKey.toStdString());
            EXPECT_EQ(posts[p].Field("email"), "kees@example.nl");
            EXPECT_EQ(posts[p].Field("DeviceID"), "NAVPC");
            EXPECT_EQ(posts[p].Field("ProductID"), "quillmeresapp");
            EXPECT_EQ(posts[p].Field("XAID"), "07.01.02");
        }
        const TFormPost& update = posts[1];
        EXPECT_EQ(update.Field("UsageCount"), "12");
        EXPECT_EQ(update.Field("TimeCount"), "345");
        EXPECT_EQ(update.Field("ProductVersion"), cVersion.toStdString());
        EXPECT_EQ(update.Field("OSVersion"), cOS.toStdString());
        EXPECT_EQ(update.Field("Language"), "NL") << "\"nl\" in upper case is the service's language: kept";
        EXPECT_EQ(update.Field("DateFirstUsed"), "2024-03-01 09:00:00");
        EXPECT_EQ(update.Field("DateLastUsed"), "2026-12-29 08:15:00") << "the later session start";

        EXPECT_EQ(session.SessionCount_NotReported, 0);
        EXPECT_EQ(session.UsageMinutes_NotReported, 0);
        EXPECT_EQ(session.SessionCount, c.SessionCount);
        EXPECT_EQ(session.UsageMinutes, c.UsageMinutes);
        EXPECT_EQ(saves, 1);
        const QString lines = log.All();
        EXPECT_TRUE(lines.contains(QStringLiteral("ReportStats: updated")));
        EXPECT_TRUE(lines.contains(QStringLiteral("ReportStats: local data updated")));
        EXPECT_FALSE(lines.contains(cKey));
    }
}

TEST(UsageReport, RepliesThatChangeNothing) {
    ASSERT_TRUE(Pki().Ok);
    struct TCase {
        const char* Name;
        std::string CheckReply;
        int HttpStatus;
        const char* LogLine; // expected in the log, or null
    };
    const std::vector<TCase> cases{
        {"nothing differs", WithCounter(CounterJSON(10, 300)), 200, nullptr},
        {"a result array holds no counter", R"j({"status":"200","result":[]})j", 200, nullptr},
        {"a reply without status", R"j({"result":{"products":{"properties":)j" + CounterJSON(10, 300) + "}}}",
         200, nullptr},
        {"a refused status", R"j({"status":"401","errors":"wrong key 55718F1D3B094180AE8845B76A8"})j", 200,
         "ReportStats: wrong key *** (401)"},
        {"an HTTP error", "{}", 503, "ReportStats: Service Unavailable (503)"},
        {"no JSON", "<html>oops</html>", 200, "TKestravaAPIDataModule.TryReadJSON - "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TStatsService service;
        service.CheckReply = c.CheckReply;
        service.HttpStatus = c.HttpStatus;
        // Unreported counts would be sent if any counter were merged: only "nothing differs"
        // has a session without them.
        TUsageSession session = Unchanged();
        if (std::string(c.Name) != "nothing differs") {
            session.SessionCount_NotReported = 2;
            session.UsageMinutes_NotReported = 45;
        }
        const TUsageSession before = session;
        int saves = 0;
        TLogLines log;
        Report(Inputs(service), session, saves);
        EXPECT_EQ(service.Server.Posts().size(), 1u) << "the check only";
        EXPECT_EQ(session.SessionCount_NotReported, before.SessionCount_NotReported);
        EXPECT_EQ(session.UsageMinutes_NotReported, before.UsageMinutes_NotReported);
        EXPECT_EQ(session.SessionCount, before.SessionCount);
        EXPECT_EQ(session.SessionFirst, before.SessionFirst);
        EXPECT_EQ(saves, 0);
        const QString lines = log.All();
        if (c.LogLine) {
            EXPECT_TRUE(lines.contains(QString::fromLatin1(c.LogLine))) << lines.toStdString();
        }
        EXPECT_FALSE(lines.contains(cKey)) << lines.toStdString();
    }
}

TEST(UsageReport, ALaterLocalFirstUseTakesTheServicesDateAndChangedDeviceValuesAreSent) {
    ASSERT_TRUE(Pki().Ok);
    TStatsService service;
    TUsageSession session = Unchanged();
    session.SessionFirst = At("2025-06-01 12:00:00");
    session.SessionCount_NotReported = 1;
    // Another language and OS than the service knows go with the update.
    session.LanguageISO = QStringLiteral("en");
    TUsageReportInputs inputs = Inputs(service);
    inputs.OSDetails = QStringLiteral("Linux Debian 13");
    int saves = 0;
    Report(inputs, session, saves);
    const auto posts = service.Server.Posts();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1].Field("DateFirstUsed"), "2024-03-01 09:00:00") << "the service's date stays";
    EXPECT_EQ(posts[1].Field("Language"), "en");
    EXPECT_EQ(posts[1].Field("OSVersion"), "Linux Debian 13");
    EXPECT_EQ(posts[1].Field("UsageCount"), "11");
    EXPECT_EQ(posts[1].Field("TimeCount"), "300") << "no unreported minutes";
    EXPECT_EQ(session.SessionFirst, At("2024-03-01 09:00:00"));
    EXPECT_EQ(session.SessionCount, 10u);
    EXPECT_EQ(saves, 1);
}

TEST(UsageReport, MissingInputsSendNothing) {
    ASSERT_TRUE(Pki().Ok);
    TStatsService service;
    struct TCase {
        const char* Name;
        std::function<void(TUsageReportInputs&, TUsageSession&)> Change;
        const char* Warning;
    };
    const std::vector<TCase> cases{
        {"offline", [](TUsageReportInputs& i, TUsageSession&) { i.ServiceAvailable = [] { return false; }; },
         "ReportStats: no internet available"},
        {"no settings", [](TUsageReportInputs& i, TUsageSession&) { i.HasSettings = false; },
         "ReportStats: no settings data available"},
        {"no account module", [](TUsageReportInputs& i, TUsageSession&) { i.HasAccountModule = false; },
         "ReportStats: no Zevro datamodule available"},
        {"no account e-mail", [](TUsageReportInputs& i, TUsageSession&) { i.EMail.clear(); }, nullptr},
        {"no device name", [](TUsageReportInputs& i, TUsageSession&) { i.DeviceName.clear(); }, nullptr},
        {"no language", [](TUsageReportInputs&, TUsageSession& s) { s.LanguageISO.clear(); }, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TUsageReportInputs inputs = Inputs(service);
        TUsageSession session = Unchanged();
        session.SessionCount_NotReported = 2;
        c.Change(inputs, session);
        TLogLines log;
        int saves = 0;
        Report(inputs, session, saves);
        if (c.Warning) {
            EXPECT_TRUE(log.All().contains(QString::fromLatin1(c.Warning)));
        }
        EXPECT_EQ(session.SessionCount_NotReported, 2);
    }
    // Without an account e-mail there is nothing to report: the service is not even probed.
    TUsageReportInputs noEMail = Inputs(service);
    noEMail.EMail.clear();
    int probes = 0;
    noEMail.ServiceAvailable = [&probes] { return ++probes > 0; };
    TUsageSession session = Unchanged();
    int saves = 0;
    Report(noEMail, session, saves);
    EXPECT_EQ(probes, 0);

    TLogLines log;
    TKestravaAPI::ReportStatistics(Inputs(service), nullptr, {});
    EXPECT_TRUE(log.All().contains(QStringLiteral("ReportStats: no session data available")));
    EXPECT_TRUE(service.Server.Posts().empty());
}

TEST(UsageReport, AnEMailWithoutAtIsLeftOutAndTheKeyIsMaskedInTheDebugTexts) {
    ASSERT_TRUE(Pki().Ok);
    TStatsService service;
    TKestravaAPIDataModule module;
    module.BaseURL = service.Server.BaseURL();
    module.API_KEY = cKey;
    module.Email = QStringLiteral("kees.example.nl");
    module.DeviceName = QStringLiteral("NAVPC");
    module.ProductName = QStringLiteral("quillmeresapp");
    EXPECT_TRUE(module.CheckProductLog());
    const auto posts = service.Server.Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_FALSE(posts[0].HasField("email"));
    EXPECT_FALSE(posts[0].HasField("XAID")) << "empty inputs are left out";
    EXPECT_EQ(posts[0].Field("DeviceID"), "NAVPC");
    EXPECT_EQ(posts[0].Field("key"), cKey.toStdString());
    EXPECT_EQ(module.FullRequestURL(), service.Server.BaseURL() + QStringLiteral("/_api/user/product.asp"));
    EXPECT_TRUE(module.LastRequestJSON().contains(QStringLiteral("key=***")));
    EXPECT_FALSE(module.LastRequestJSON().contains(cKey));

    module.API_KEY.clear();
    EXPECT_FALSE(module.CheckProductLog()) << "no key, no request";
    module.API_KEY = cKey;
    module.Email.clear();
    EXPECT_FALSE(module.CheckProductLog()) << "no e-mail, no request";
    EXPECT_EQ(service.Server.Posts().size(), 1u);

    EXPECT_EQ(MaskStatisticsKey(QStringLiteral("a=1&key=ABC&b=2 key=XYZ"), QString()),
              QStringLiteral("a=1&key=***&b=2 key=***"));
    EXPECT_EQ(MaskStatisticsKey(QStringLiteral("x ") + cKey.toLower(), cKey), QStringLiteral("x ***"));
}

TEST(UsageReport, ARefusedConnectionIsLoggedAndKeepsTheCounts) {
    TUsageReportInputs inputs;
    inputs.ServiceAvailable = [] { return true; };
    inputs.HasSettings = inputs.HasAccountModule = true;
    inputs.EMail = QStringLiteral("kees@example.nl");
    inputs.DeviceName = QStringLiteral("NAVPC");
    inputs.OSDetails = cOS;
    inputs.XAID = QStringLiteral("07.01.02");
    inputs.Version = cVersion;
    inputs.BaseURL = QStringLiteral("https://127.0.0.1:1/");
    inputs.APIKey = cKey;
    TUsageSession session = Unchanged();
    session.SessionCount_NotReported = 2;
    TLogLines log;
    int saves = 0;
    Report(inputs, session, saves);
    EXPECT_TRUE(
        log.All().contains(QStringLiteral("TKestravaAPIDataModule.CheckProductLog - Unable to update")));
    EXPECT_FALSE(log.All().contains(cKey));
    EXPECT_EQ(session.SessionCount_NotReported, 2);
    EXPECT_EQ(saves, 0);
}

TEST(UsageCounter, ClearCompareAndJSON) {
    TCounter empty;
    EXPECT_EQ(empty.UsageCount, 0);
    EXPECT_EQ(empty.TimeCount, -1);
    EXPECT_FALSE(empty.HasParameters());

    TCounter local, remote;
    local.FromJSON(QString::fromStdString(CounterJSON(5, 400, "2024-01-01 00:00:00", "2026-01-01 00:00:00")));
    remote.FromJSON(
        QString::fromStdString(CounterJSON(9, 100, "2024-06-01 00:00:00", "2026-06-01 00:00:00")));
    ASSERT_TRUE(local.HasParameters());
    const auto merged = TCounter::Compare(&local, &remote);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->UsageCount, 9);
    EXPECT_EQ(merged->TimeCount, 400);
    EXPECT_EQ(merged->DateFirstUsed, At("2024-01-01 00:00:00"));
    EXPECT_EQ(merged->DateLastUsed, At("2026-06-01 00:00:00"));
    EXPECT_FALSE(TCounter::Compare(&local, &empty));
    EXPECT_FALSE(TCounter::Compare(nullptr, &remote));

    EXPECT_EQ(
        local.ToJSON().toStdString(),
        R"j({"ProductID":"quillmeresapp","DeviceID":"NAVPC","DateFirstUsed":"2024-01-01 00:00:00",)j"
        R"j("DateLastUsed":"2026-01-01 00:00:00","UsageCount":"5","TimeCount":"400","XAID":"07.01.02",)j"
        R"j("ProductVersion":"7.1.2 (26.1)","OSVersion":"Linux Debian 12","Language":"NL"})j");
    // A value of the wrong kind ends the reading; what came before it stays.
    TCounter partial;
    partial.FromJSON(QStringLiteral(R"j({"ProductID":"p","UsageCount":[1],"XAID":"x"})j"));
    EXPECT_EQ(partial.ProductID, QStringLiteral("p"));
    EXPECT_EQ(partial.UsageCount, 0);
    EXPECT_TRUE(partial.XAID.isEmpty());
}
