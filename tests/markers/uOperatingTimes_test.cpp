/*
 * Checks how a schedule in JSON becomes HTML or translated JSON. Period texts hold a day and a
 * bracketed month, and are compared with a reference date that the tests pass in, so results do
 * not depend on today. Bracketed words go through the token service and note ids through the
 * translation service, both filled by one shared fixture. Text from the schedule is escaped on its
 * way into HTML, and a date that cannot exist is reported within its own period. The last test
 * reaches the same conversion through a service that stores schedules by key.
 */
#include "uMarkerServices.h"
#include "uOperatingTimes.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using TPS = TOperatingTimes::TPeriodState;

TEST(TOperatingTimes, ActivePeriods) {
    // The end lies before the start in the calendar, so the period runs over New Year. 15 December
    // is after the start and 10 February before the end, and either is enough; 1 July satisfies
    // neither.
    const QString winter = "1 [NOVEMBER] - 31 [MARCH]";
    EXPECT_TRUE(TOperatingTimes::IsActivePeriod(winter, QDate(2026, 12, 15)));
    EXPECT_TRUE(TOperatingTimes::IsActivePeriod(winter, QDate(2026, 2, 10)));
    EXPECT_FALSE(TOperatingTimes::IsActivePeriod(winter, QDate(2026, 7, 1)));
    // A text without a dash is a period of a single day, so the next day is already outside it.
    EXPECT_TRUE(TOperatingTimes::IsActivePeriod("15 [MAY]", QDate(2026, 5, 15)));
    EXPECT_FALSE(TOperatingTimes::IsActivePeriod("15 [MAY]", QDate(2026, 5, 16)));
    EXPECT_TRUE(TOperatingTimes::IsActivePeriod("3 [nothing]", QDate(2026, 1, 3)))
        << "unknown month is January";
}

TEST(TOperatingTimes, ImpossibleDatesAreInvalidNotErrors) {
    // The year comes from the reference date: 2027 has no 29 February and 2028 has. The same text
    // can therefore be invalid in one year and active in another.
    EXPECT_EQ(TOperatingTimes::PeriodState("29 [FEBRUARY]", QDate(2027, 3, 1)), TPS::psInvalid);
    EXPECT_EQ(TOperatingTimes::PeriodState("29 [FEBRUARY]", QDate(2028, 2, 29)), TPS::psActive);
    EXPECT_EQ(TOperatingTimes::PeriodState("[MAY] 15", QDate(2027, 3, 1)), TPS::psInvalid) << "month first";
    // June has 30 days, so the end does not exist. One bad end makes the whole period invalid,
    // although the start is fine.
    EXPECT_EQ(TOperatingTimes::PeriodState("1 [MAY] - 31 [JUNE]", QDate(2027, 3, 1)), TPS::psInvalid);
    EXPECT_FALSE(TOperatingTimes::ParseDateFromText("x [MAY]", QDate(2027, 1, 1)).has_value());
}

TEST(TOperatingTimes, WrapURLsEscapesAndLinksOnlyWebURLs) {
    // The full stop that closes the sentence stays outside the link; inside it would become part
    // of the address.
    EXPECT_EQ(TOperatingTimes::WrapURLsInText("See https://a.nl/x."),
              "See <a href=\"https://a.nl/x\">https://a.nl/x</a>.");
    // The same address twice gives two separate links. Replacing by text instead of by position
    // would wrap the first link again inside itself.
    EXPECT_EQ(TOperatingTimes::WrapURLsInText("http://a.nl and http://a.nl"),
              "<a href=\"http://a.nl\">http://a.nl</a> and <a href=\"http://a.nl\">http://a.nl</a>");
    EXPECT_EQ(TOperatingTimes::WrapURLsInText("ftp://a.nl/f"), "ftp://a.nl/f");
    EXPECT_EQ(TOperatingTimes::WrapURLsInText("<b>x</b> & y"), "&lt;b&gt;x&lt;/b&gt; &amp; y");
    // A quote cannot be part of a valid URL: the text stays text and cannot open an attribute.
    EXPECT_EQ(TOperatingTimes::WrapURLsInText("http://a.nl/\"onmouseover=\"x"),
              "http://a.nl/&quot;onmouseover=&quot;x");
}

TEST(TOperatingTimes, Capitalise) {
    EXPECT_EQ(TOperatingTimes::Capitalise("bron"), "Bron");
    // Texts of two letters are left alone, and so is a token still in brackets, which has to keep
    // its exact spelling.
    EXPECT_EQ(TOperatingTimes::Capitalise("ab"), "ab");
    EXPECT_EQ(TOperatingTimes::Capitalise("[SOURCE]"), "[SOURCE]");
}

// Tokens are registered without brackets, each with both languages in one text, "NL=...|EN=...".
// Notes are found by their id, such as N1.
struct TServices {
    TTokenService Tokens;
    TTranslationService Translations;
    TServices() {
        Tokens.SetToken("NOVEMBER", "NL=november|EN=November");
        Tokens.SetToken("MARCH", "NL=maart|EN=March");
        Tokens.SetToken("MAANDAG", "NL=maandag|EN=Monday");
        Tokens.SetToken("SOURCE", "NL=bron|EN=source");
        Tokens.SetToken("LAST", "NL=laatste|EN=last");
        Tokens.SetToken("CHANGE", "NL=wijziging|EN=change");
        Translations.SetTranslation("N1", "NL=Op afspraak|EN=By appointment");
    }
};

TEST(TOperatingTimes, HTMLOfASchedule) {
    TServices s;
    const QString json = R"({"periods":[{"date":"1 [NOVEMBER] - 31 [MARCH]","note_id":"N1",
        "rules":[{"day":"[MAANDAG]","time":"09:00 - 17:00","note_id":"N1"},{"time":"12:00"}]}],
        "sourcename":"RWS","sourceurl":"https://rws.nl","sourcemodified":"2026-01-02T10:00:00"})";
    // 1 December falls inside the winter period, which gives the heading its green colour. The
    // second rule has neither day nor note, so no blank or dash surrounds its time. The words
    // "source" and "last" are stored in lower case and get their capital here, and the
    // modification time is cut to its date.
    EXPECT_EQ(TOperatingTimes::JSONToHTML(json, TLanguage::lngEnglish, &s.Tokens, &s.Translations,
                                          QDate(2026, 12, 1)),
              QStringLiteral(
                  "<font color=#006400><b>1 November - 31 March</b></font><br>By appointment<br>"
                  "Monday 09:00 - 17:00 \u2013 By appointment<br>12:00<br><br>"
                  "<i><a href=\"https://rws.nl\">Source: RWS</a></i><br><i>Last change: 2026-01-02</i>"));
}

TEST(TOperatingTimes, HTMLEscapesLayerTextAndRefusesScriptLinks) {
    TServices s;
    const QString json = R"({"periods":[{"date":"1 [MARCH]","rules":[{"time":"<script>x</script>"}]}],
        "sourcename":"<img src=x>","sourceurl":"javascript:alert"})";
    // On 1 July the period of 1 March is not active, hence the other heading colour. A source
    // address that is no web address is dropped, while the source name stays as plain italic text.
    const QString html = TOperatingTimes::JSONToHTML(json, TLanguage::lngEnglish, &s.Tokens, &s.Translations,
                                                     QDate(2026, 7, 1));
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_TRUE(html.contains("&lt;script&gt;x&lt;/script&gt;"));
    EXPECT_FALSE(html.contains("javascript:"));
    EXPECT_TRUE(html.contains("<i>Source: &lt;img src=x&gt;</i>"));
    EXPECT_TRUE(html.startsWith("<font color=#000080><b>1 March</b></font><br>"));
}

TEST(TOperatingTimes, AnInvalidDateSpoilsOnlyItsOwnPeriod) {
    TServices s;
    const QString json = R"({"periods":[{"date":"29 [FEBRUARY]","rules":[{"time":"a"}]},
        {"date":"1 [MARCH]","rules":[{"time":"b"}]}]})";
    const QString html =
        TOperatingTimes::JSONToHTML(json, TLanguage::lngDutch, &s.Tokens, &s.Translations, QDate(2027, 3, 1));
    EXPECT_TRUE(html.contains(QString::fromLatin1(cInvalidPeriodDate)));
    EXPECT_TRUE(html.contains("<font color=#006400><b>1 maart</b></font><br>b<br>"));
    // Parsing doubles as a check that the output is valid JSON, since parse throws otherwise.
    // Looking up keys also keeps this test independent of their order.
    const auto out =
        nlohmann::json::parse(TOperatingTimes::JSONToTranslatedJSON(json, TLanguage::lngDutch, &s.Tokens,
                                                                    &s.Translations, QDate(2027, 3, 1))
                                  .toStdString());
    EXPECT_EQ(out["periods"][0]["dateerror"], cInvalidPeriodDate);
    // An invalid period carries dateerror instead of IsCurrent, so a reader must not expect
    // IsCurrent in each period.
    EXPECT_FALSE(out["periods"][0].contains("IsCurrent"));
    EXPECT_EQ(out["periods"][1]["IsCurrent"], "1");
}

TEST(TOperatingTimes, BadSchedulesGiveEmptyTexts) {
    // The last two are valid JSON but not an object. The services are null and the date is
    // invalid, and the outcome is still an empty text.
    for (const char* json : {"", "not json", "[1,2]", "\"text\""}) {
        EXPECT_EQ(TOperatingTimes::JSONToHTML(json, TLanguage::lngDutch, nullptr, nullptr, QDate()), "")
            << json;
        EXPECT_EQ(TOperatingTimes::JSONToTranslatedJSON(json, TLanguage::lngDutch, nullptr, nullptr, QDate()),
                  "")
            << json;
    }
}

TEST(TOperatingTimes, TranslatedJSON) {
    TServices s;
    // Without periods or notes the text comes back unchanged: no empty keys are added and the
    // invalid date does no harm.
    EXPECT_EQ(TOperatingTimes::JSONToTranslatedJSON(R"({"sourcename":"RWS"})", TLanguage::lngDutch, &s.Tokens,
                                                    &s.Translations, QDate()),
              R"({"sourcename":"RWS"})");
    const QString json = R"({"id":"7","note_id":"N1","periods":[{"date":"1 [NOVEMBER] - 31 [MARCH]",
        "rules":[{"day":"[MAANDAG]","time":"09:00"}]}],"sourcename":"Sluiswachter \u00e9"})";
    EXPECT_EQ(
        TOperatingTimes::JSONToTranslatedJSON(json, TLanguage::lngDutch, &s.Tokens, &s.Translations,
                                              QDate(2026, 12, 1)),
        R"({"id":"7","sourcename":"Sluiswachter \u00e9","note":"Op afspraak","periods":[{"IsCurrent":"1",)"
        R"("date":"1 november - 31 maart","rules":[{"day":"maandag","time":"09:00"}]}]})");
}

TEST(TOperatingService, SchedulesByKey) {
    TServices s;
    TOperatingService o;
    o.SetSchedule("s1", R"({"sourcename":"RWS"})");
    EXPECT_TRUE(o.HasSchedule("S1"));
    // This call takes no date, so the schedule has no periods; with one, the result would change
    // with the day on which the test runs.
    EXPECT_EQ(o.GetScheduleAsHTML("S1", TLanguage::lngEnglish, &s.Tokens, &s.Translations),
              "<i>Source: RWS</i><br>");
    EXPECT_EQ(o.GetScheduleAsHTML("none", TLanguage::lngEnglish, &s.Tokens, &s.Translations), "");
}

} // namespace
