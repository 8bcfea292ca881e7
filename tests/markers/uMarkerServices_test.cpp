/*
 * Checks the text services behind marker layers: reading and writing key=value sections, coding
 * the characters that have a meaning in the file, and translating tokens and whole texts. FromText
 * decodes the values and ToText encodes them again, so a file must come back unchanged. A stored
 * value lists its languages as "NL=...|EN=...", from which the translation methods pick one.
 */
#include "uMarkerServices.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(TService, FromTextDecodesAndSkipsOtherLines) {
    TTokenService t;
    // The line is split at its first equals sign, and the value is decoded afterwards: #61#
    // becomes "=" and #124# becomes "|". The empty line and the one without an equals sign add no
    // entry, hence the count of 1.
    t.FromText("[TOKENS]\r\nMAANDAG=NL#61#maandag#124#EN#61#Monday\r\n\r\nno equals sign\r\n");
    EXPECT_EQ(t.Count(), 1);
    EXPECT_EQ(t.GetValue("MAANDAG"), "NL=maandag|EN=Monday");
    EXPECT_EQ(t.GetToken("MAANDAG", TLanguage::lngEnglish), "Monday");
    EXPECT_EQ(t.ToText(), "[TOKENS]\r\nMAANDAG=NL#61#maandag#124#EN#61#Monday\r\n");
    EXPECT_EQ(TTokenService().ToText(), "[TOKENS]\r\n");
}

// Byte equality also demands that the order of the entries and the line breaks are kept.
TEST(TService, SectionFixturesRoundTripByteForByte) {
    TTokenService tokens;
    tokens.FromText(QString::fromUtf8(ReadFixture("tokens.txt")));
    EXPECT_EQ(tokens.ToText().toUtf8(), ReadFixture("tokens.txt"));
    TOperatingService schedules;
    schedules.FromText(QString::fromUtf8(ReadFixture("schedules.txt")));
    EXPECT_EQ(schedules.ToText().toUtf8(), ReadFixture("schedules.txt"));
    EXPECT_EQ(schedules.GetValue("NOTE"), "line one\r\nline two; price #12 | x");
}

TEST(TService, EveryEncodedCharacterRoundTrips) {
    // Several values already look like codes. A plain "#59#" has to be protected when encoded, or
    // it would come back as a semicolon.
    const QString values[] = {
        "a;b", "a=b", "a|b", "a\rb", "a\nb", "#59#", "#13#10", "x#10;", "#", "##1#", "#124##35#", "100# free",
    };
    for (const QString& v : values) {
        const QString encoded = TService::EncodeValue(v);
        EXPECT_FALSE(encoded.contains(u';') || encoded.contains(u'=') || encoded.contains(u'|') ||
                     encoded.contains(u'\r') || encoded.contains(u'\n'))
            << v.toStdString();
        EXPECT_EQ(TService::DecodeValue(encoded), v) << v.toStdString() << " -> " << encoded.toStdString();
    }
    EXPECT_EQ(TService::EncodeValue(";"), "#59#");
    EXPECT_EQ(TService::EncodeValue("="), "#61#");
    EXPECT_EQ(TService::EncodeValue("|"), "#124#");
    EXPECT_EQ(TService::DecodeValue("#58#"), "#58#") << "a code of no encoded character stays as written";
    EXPECT_EQ(TService::DecodeValue("#color#"), "#color#");
}

TEST(TService, SetValueUpperCasesKeysAndIgnoresEmpties) {
    TTranslationService s;
    s.SetValue("abc", "x");
    // SetValue stored the key as "ABC", while GetValue takes the key as given, so the lower-case
    // lookup finds nothing.
    EXPECT_EQ(s.GetValue("abc"), "");
    EXPECT_EQ(s.GetValue("ABC"), "x");
    s.SetValue("", "x");
    s.SetValue("k", "");
    EXPECT_EQ(s.Count(), 1);
    s.RemoveKey("ABC");
    EXPECT_FALSE(s.HasKey("ABC"));
}

TEST(TTokenService, TranslateIgnoresCase) {
    TTokenService t;
    t.SetToken("JANUARY", "NL=januari|EN=January");
    EXPECT_EQ(t.Translate("open [january]", TLanguage::lngDutch), "open januari");
    // A token without an entry stays in the text, brackets included.
    EXPECT_EQ(t.Translate("[SOURCE]", TLanguage::lngDutch), "[SOURCE]");
}

TEST(TTranslationService, ReverseTranslationMatchesWholeTexts) {
    TTranslationService t;
    t.SetTranslation("K1", "NL=Gesloten op zondag|EN=Closed on Sunday");
    t.SetTranslation("K2", "NL=Open|EN=Opened");
    EXPECT_EQ(t.Translate("Open", TLanguage::lngEnglish), "Opened");
    EXPECT_EQ(t.Translate("Gesloten op zondag", TLanguage::lngEnglish), "Closed on Sunday");
    // "zondag" occurs inside the Dutch text of K1, but a match needs the complete text. In the
    // next check "NL" is a language mark and not a text, so it comes back unchanged.
    EXPECT_EQ(t.Translate("zondag", TLanguage::lngEnglish), "zondag") << "part of a text is not translated";
    EXPECT_EQ(t.Translate("NL", TLanguage::lngEnglish), "NL");
    EXPECT_EQ(t.Translate("", TLanguage::lngEnglish), "");
}

} // namespace
