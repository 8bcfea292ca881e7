// Value conversions of the GPX mapper; the mapping of whole collections is tested with
// the note collections.
#include "uGPXMapper.h"

#include "TestSupport.h"

#include <QTimeZone>

TEST(TGPXMapperConversions, Booleans) {
    struct TCase {
        const char* Text;
        bool Default;
        bool Expected;
    } cases[] = {{"1", false, true},    {" TRUE ", false, true}, {"yes", false, true}, {"Y", false, true},
                 {"0", true, false},    {"false", true, false},  {"No", true, false},  {"n", true, false},
                 {"maybe", true, true}, {"maybe", false, false}, {"", true, true},     {"2", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TGPXMapper::GPXTextToBoolean(QString::fromUtf8(c.Text), c.Default), c.Expected);
    }
    EXPECT_EQ(TGPXMapper::BooleanToGPXText(true), "true");
    EXPECT_EQ(TGPXMapper::BooleanToGPXText(false), "false");
}

TEST(TGPXMapperConversions, YesNoValues) {
    struct TCase {
        const char* Text;
        const char* Expected;
    } cases[] = {{"Yes ", "y"}, {"y", "y"}, {"TRUE", "y"},  {"1", "y"},    {" no", "n"},
                 {"N", "n"},    {"0", "n"}, {"false", "n"}, {"maybe", ""}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TGPXMapper::NormalizeYesNoValue(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Expected));
    }
}

TEST(TGPXMapperConversions, Colours) {
    EXPECT_EQ(TGPXMapper::ColorToHexARGB(0xFF0000FF), "#FF0000FF");
    EXPECT_EQ(TGPXMapper::ColorToHexARGB(0x0000000A), "#0000000A");
    struct TCase {
        const char* Text;
        std::uint32_t Expected;
    } cases[] = {{"ff0000ff", 0xFF0000FF}, {" #FFA0B1C2 ", 0xFFA0B1C2},
                 {"#FFF", 0x12345678},     {"#GG0000FF", 0x12345678},
                 {"", 0x12345678},         {"##FF0000FF", 0x12345678},
                 {"+FF0000F", 0x12345678}, {"FF0000FF00", 0x12345678}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TGPXMapper::HexARGBToColor(QString::fromUtf8(c.Text), 0x12345678), c.Expected);
    }
}

TEST(TGPXMapperConversions, UTCTextsAreReadAtFixedPositions) {
    const QDateTime expected(QDate(2024, 6, 1), QTime(12, 30, 45), QTimeZone::utc());
    for (const char* text :
         {"2024-06-01T12:30:45Z", "2024-06-01T12:30:45.250+02:00", " 2024-06-01T12:30:45Z "}) {
        SCOPED_TRACE(text);
        TDateTime value = -1;
        ASSERT_TRUE(TGPXMapper::GPXUTCStringToDateTime(QString::fromUtf8(text), value));
        EXPECT_EQ(DateTimeToQt(value, Qt::LocalTime).toUTC(), expected);
    }
    for (const char* text : {"2024-6-1", "", "   ", "2024-13-01T00:00:00Z", "2024-06-01T25:00:00Z",
                             "abcd-ef-ghTij:kl:mnZ", "2024-06-01T12:30:4"}) {
        SCOPED_TRACE(text);
        TDateTime value = -1;
        EXPECT_FALSE(TGPXMapper::GPXUTCStringToDateTime(QString::fromUtf8(text), value));
        EXPECT_EQ(value, 0);
    }
}

TEST(TGPXMapperConversions, LocalTimesBecomeUTCTexts) {
    EXPECT_EQ(TGPXMapper::DateTimeToGPXUTCString(0), "");
    EXPECT_EQ(TGPXMapper::DateTimeToGPXUTCString(-3), "");
    const QDateTime utc(QDate(2023, 1, 15), QTime(8, 5, 9), QTimeZone::utc());
    const TDateTime local = DateTimeFromQt(utc.toLocalTime());
    EXPECT_EQ(TGPXMapper::DateTimeToGPXUTCString(local), "2023-01-15T08:05:09Z");
    // And back: the text gives the same local time.
    TDateTime back = 0;
    ASSERT_TRUE(TGPXMapper::GPXUTCStringToDateTime("2023-01-15T08:05:09Z", back));
    EXPECT_NEAR(back, local, 1e-9);
}

TEST(TGPXMapperConversions, FieldKindWords) {
    const TGPXNoteFieldKind kinds[] = {TGPXNoteFieldKind::gfkNone,      TGPXNoteFieldKind::gfkText,
                                       TGPXNoteFieldKind::gfkTextBlock, TGPXNoteFieldKind::gfkNumber,
                                       TGPXNoteFieldKind::gfkImages,    TGPXNoteFieldKind::gfkYesNo};
    const char* words[] = {"none", "text", "textblock", "number", "images", "yesno"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(words[i]);
        EXPECT_EQ(TGPXMapper::NoteFieldTypeToString(kinds[i]), words[i]);
        EXPECT_EQ(TGPXMapper::StringToNoteFieldType(QString::fromUtf8(words[i]).toUpper() + " "), kinds[i]);
    }
    EXPECT_EQ(TGPXMapper::StringToNoteFieldType("photo"), TGPXNoteFieldKind::gfkText);
}
