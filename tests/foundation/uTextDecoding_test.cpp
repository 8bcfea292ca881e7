// Data and log files come from old versions (Windows code page) and new ones (UTF-8, now and
// then with a byte-order mark); each must read back as the text that was written.
#include "uTextDecoding.h"

#include <gtest/gtest.h>

namespace {

struct TDecodeCase {
    const char* Name;
    QByteArray Bytes;
    QString WithBOMs; // DecodeTextBytes
    QString EightBit; // DecodeEightBitText
};

} // namespace

TEST(TextDecoding, ByteOrderMarksAndCodePages) {
    const QString euroE = QString::fromUtf8("\xE2\x82\xAC\xC3\xA9"); // "€é"
    const TDecodeCase cases[] = {
        {"plain ASCII", QByteArray("Kaag"), QStringLiteral("Kaag"), QStringLiteral("Kaag")},
        {"empty", QByteArray(), QString(), QString()},
        {"valid UTF-8", QByteArray("\xE2\x82\xAC\xC3\xA9"), euroE, euroE},
        {"UTF-8 with its mark", QByteArray("\xEF\xBB\xBF\xE2\x82\xAC\xC3\xA9"), euroE, euroE},
        {"Windows-1252", QByteArray("\x80\xE9"), euroE, euroE},
        {"UTF-16 little-endian", QByteArray("\xFF\xFE\xAC\x20\xE9\x00", 6), euroE,
         QString::fromUtf8("\xC3\xBF\xC3\xBE\xC2\xAC \xC3\xA9") + QChar(0)},
        {"UTF-16 big-endian", QByteArray("\xFE\xFF\x20\xAC\x00\xE9", 6), euroE,
         QString::fromUtf8("\xC3\xBE\xC3\xBF \xC2\xAC") + QChar(0) + QString::fromUtf8("\xC3\xA9")},
        {"UTF-16 mark only", QByteArray("\xFF\xFE"), QString(), QString::fromUtf8("\xC3\xBF\xC3\xBE")},
    };
    for (const TDecodeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(DecodeTextBytes(c.Bytes), c.WithBOMs);
        EXPECT_EQ(DecodeEightBitText(c.Bytes), c.EightBit);
    }
}
