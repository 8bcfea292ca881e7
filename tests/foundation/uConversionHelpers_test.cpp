// Tolerant text conversions with defaults.
#include "uConversionHelpers.h"

#include <gtest/gtest.h>

// Feeds readable and unreadable text to the converters and checks that unreadable text gives the
// caller's default back. The defaults are mostly chosen to differ from what a misreading would
// give, and "yes" runs with both defaults to show that the result follows the default.
TEST(uConversionHelpers, BooleansAndIntegers) {
    struct TBool {
        const char* text;
        bool def, expected;
    } bools[] = {{"True", false, true}, {"fALSE", true, false}, {"1", false, true},  {"0", true, false},
                 {"-2.5", false, true}, {"", true, true},       {"yes", true, true}, {"yes", false, false}};
    for (const auto& c : bools) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Str2Bool(QString::fromUtf8(c.text), c.def), c.expected);
    }
    EXPECT_FALSE(Str2Bool(QStringLiteral("nonsense")));

    // Hexadecimal text may fill all 32 bits, so $FFFFFFFF reads as -1, while $100000000 needs a
    // 33rd bit and is refused. Decimal text has to fit the signed range. A leading space is
    // accepted, a trailing one is not.
    struct TInt {
        const char* text;
        std::int32_t def, expected;
        bool valid;
    } ints[] = {
        {"42", 0, 42, true},
        {"-17", 0, -17, true},
        {"+5", 0, 5, true},
        {"$1A", 0, 26, true},
        {"0x1a", 0, 26, true},
        {"$FFFFFFFF", 0, -1, true},
        {"2147483647", 0, 2147483647, true},
        {"2147483648", 7, 7, false},
        {"-2147483648", 0, INT32_MIN, true},
        {" 12", 0, 12, true},
        {"12 ", 7, 7, false},
        {"1.5", 7, 7, false},
        {"", 7, 7, false},
        {"abc", 7, 7, false},
        {"$", 7, 7, false},
        {"0x", 7, 7, false},
        {"-", 7, 7, false},
        {"$100000000", 7, 7, false},
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Str2Int(QString::fromUtf8(c.text), c.def), c.expected);
        EXPECT_EQ(ValidInt(QString::fromUtf8(c.text)), c.valid);
    }
    EXPECT_EQ(Str2Int(QStringLiteral("x")), 0);

    // Readable numbers are reduced to their low eight bits instead of being refused: 256 gives 0
    // rather than the default 9, and 300 gives 300 - 256 = 44.
    EXPECT_EQ(Str2Byte(QStringLiteral("256"), 9), 0);
    EXPECT_EQ(Str2Byte(QStringLiteral("300"), 9), 44);
    EXPECT_EQ(Str2Byte(QStringLiteral("-1"), 9), 255);
    EXPECT_EQ(Str2Byte(QString(), 9), 9);
    EXPECT_EQ(Str2Byte(QString(), 300), 44); // the default is reduced too
}

TEST(uConversionHelpers, DoublesAndGUIDs) {
    EXPECT_EQ(Str2Double(QStringLiteral("1,5"), 0), 1.5);
    EXPECT_EQ(Str2Double(QStringLiteral("1.5"), 0), 1.5);
    // Comma and point each work as the decimal separator, but thousands grouping is not
    // understood, so the default -1 comes back.
    EXPECT_EQ(Str2Double(QStringLiteral("1.234,5"), -1), -1);
    EXPECT_EQ(Str2Double(QStringLiteral("-2e3"), 0), -2000);
    EXPECT_EQ(Str2Double(QString(), 7.5), 7.5);
    EXPECT_EQ(Str2Double(QStringLiteral("abc"), 7.5), 7.5);

    const QUuid fallback = QUuid::createUuid();
    const QUuid guid(QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"));
    EXPECT_EQ(Str2GUID(QStringLiteral("{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}"), fallback), guid);
    // The braces are required, while the case of the digits does not matter.
    EXPECT_EQ(Str2GUID(QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"), fallback), fallback);
    EXPECT_EQ(Str2GUID(QString(), fallback), fallback);
}
