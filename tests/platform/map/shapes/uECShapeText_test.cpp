// The numbers of a marker line: every text reads as Qt's own reading of it gives, the plain
// decimals the files write as well as the odd ones that must fall back to the default.
#include "uECShapeText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Qt's reading of the text, with the entries' rule on top: a text that is no finite number
// gives the default.
double QtReading(const QString& aText, double aDefault) {
    bool ok = false;
    const double value = aText.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : aDefault;
}

} // namespace

TEST(TECTextEntries, ARealReadsAsQtReadsIt) {
    const char* const texts[] = {"52.0912", "-4.5", "4", "-0", "0.5e-3", "1E5", "1e+5", "5.", ".5", "-.5",
                                 "00012.5", "52.1234567890123456789", "2.2250738585072011e-308", "4.9e-324",
                                 "1e-310", "-1e-310", "179.99999999999997", "0.1", "0.30000000000000004",
                                 // Not plain: read by Qt, or no number at all.
                                 "+1", " 7.25 ", "1e400", "-1e400", "1e-400", "inf", "nan", "-", "e5",
                                 "1.2.3", "1e", "0x10", "1_0", "1,5", "", "\u0665",
                                 "12345678901234567890123456789012345678901234567890"};
    const double none = -9999;
    for (const char* text : texts) {
        const QString value = QString::fromUtf8(text);
        const QString line = QStringLiteral("name=x;lat=") + value + QStringLiteral(";");
        const TECTextEntries entries(line); // reads the line in place: it outlives the entries
        const double read = entries.Real("lat", none);
        const double expected = QtReading(value, none);
        EXPECT_EQ(read, expected) << "\"" << text << "\"";
        EXPECT_EQ(std::signbit(read), std::signbit(expected)) << "\"" << text << "\"";
    }
}

TEST(TECTextEntries, AnIntWrittenAsARealReadsAsItsWholePart) {
    const struct {
        const char* Text;
        int Expected;
    } cases[] = {{"12", 12}, {"12.0", 12}, {"-3.75", -3}, {"1e3", 1000}, {"3e9", 7}, {"x", 7}, {"+4.5", 4}};
    for (const auto& c : cases) {
        const QString line = QStringLiteral("z=") + QString::fromLatin1(c.Text) + QStringLiteral(";");
        const TECTextEntries entries(line);
        EXPECT_EQ(entries.Int("z", 7), c.Expected) << c.Text;
    }
}
