// Pictures as Base64 text and colours as hexadecimal text.
#include "uFMX.Base64Utils.h"
#include "uObject.h"

#include "TestSupport.h"

namespace {

// The sides differ in length, the background is translucent and the one red pixel is off centre,
// so swapped axes or a lost alpha channel would show in a comparison.
QImage Sample() {
    QImage image(5, 4, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 200));
    image.setPixelColor(2, 1, QColor(255, 0, 0, 255));
    return image;
}

// QImage counts pictures of different formats as unequal, and a decoded picture need not come back
// in the format it was saved from, so both are converted first.
bool SamePixels(const QImage& a, const QImage& b) {
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Writing gives a dollar sign and eight upper-case digits, alpha first, padded with zeros.
TEST(Base64Utils, Colours) {
    EXPECT_EQ(AlphaColorToHex(0xFFFF0000), u"$FFFF0000"_qs);
    EXPECT_EQ(AlphaColorToHex(0x0000000A), u"$0000000A"_qs);
    // Accepted are $ or 0x with hexadecimal digits, and plain decimal: 4278190335 is 0xFF0000FF.
    // Blanks around the text are ignored. Anything else returns the default 0x12345678, including
    // $1FFFFFFFF, which needs 33 bits, and -1, which does not wrap round.
    struct TCase {
        const char* Text;
        TAlphaColor Expected;
    } cases[] = {
        {"$FFFF0000", 0xFFFF0000},  {"$ffff0000", 0xFFFF0000}, {"0x80112233", 0x80112233},
        {"4278190335", 0xFF0000FF}, {" $00000001 ", 1},        {"", 0x12345678},
        {"$", 0x12345678},          {"$GG000000", 0x12345678}, {"$1FFFFFFFF", 0x12345678},
        {"-1", 0x12345678},         {"red", 0x12345678},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(HexToAlphaColor(QString::fromUtf8(c.Text), 0x12345678), c.Expected);
    }
    EXPECT_EQ(HexToAlphaColor(AlphaColorToHex(0xA1B2C3D4), 0), 0xA1B2C3D4u);
}

// The plain form is one unbroken line of Base64 around a PNG.
TEST(Base64Utils, PlainForm) {
    const QImage sample = Sample();
    const QString text = FMXBitmapToBase64(&sample);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains(u'\n'));
    EXPECT_TRUE(QByteArray::fromBase64(text.toLatin1()).startsWith("\x89PNG"));
    EXPECT_TRUE(FMXBitmapToBase64(nullptr).isEmpty());

    QImage back;
    FMXBitmapFromBase64(text, &back);
    EXPECT_TRUE(SamePixels(sample, back));
    FMXBitmapFromBase64(text, nullptr); // nothing to load into: nothing happens
    // Loading into an existing picture reports bad text by an exception; the form that returns a
    // new picture, tested below, gives null instead.
    EXPECT_THROW(FMXBitmapFromBase64(u"not base64!"_qs, &back), EQuillError);
    EXPECT_THROW(FMXBitmapFromBase64(u"AAECAwQ="_qs, &back), EQuillError); // no picture

    auto made = FMXBitmapFromBase64(text);
    ASSERT_TRUE(made);
    EXPECT_TRUE(SamePixels(sample, *made));
    EXPECT_FALSE(FMXBitmapFromBase64(QString()));
    EXPECT_FALSE(FMXBitmapFromBase64(u"AAECAwQ="_qs));
}

TEST(Base64Utils, StoredForm) {
    const QImage sample = Sample();
    const QImage big = QImage(64, 64, QImage::Format_ARGB32);
    // The picture is large enough for its text to need more than one line.
    const QString text = FMXBitmapToBase64Enc(&big);
    const QStringList lines = text.split(u"\r\n"_qs);
    ASSERT_GT(lines.size(), 1);
    for (int i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        // Every line but the last is filled to exactly 76 characters.
        if (i + 1 < lines.size()) {
            EXPECT_EQ(lines[i].size(), 76);
        } else {
            EXPECT_LE(lines[i].size(), 76);
        }
    }
    // No picture gives empty text, while a picture without pixels gives a marker word.
    EXPECT_EQ(FMXBitmapToBase64Enc(nullptr), QString());
    const QImage empty;
    EXPECT_EQ(FMXBitmapToBase64Enc(&empty), u"EMPTY_BITMAP"_qs);

    // The 76-character lines, and text broken by blanks and tabs, read back.
    const QString stored = FMXBitmapToBase64Enc(&sample);
    QString mangled = NormalizeBase64(stored);
    // The second position counts the three characters just inserted, so the line break lands after
    // 27 characters of the normalized text.
    mangled.insert(10, u" \t "_qs).insert(30, u"\n"_qs);
    for (const QString& form : {stored, mangled}) {
        // The target starts at another size, so a load that does nothing cannot pass.
        QImage back(3, 3, QImage::Format_ARGB32);
        FMXBitmapFromBase64Enc(form, &back);
        EXPECT_TRUE(SamePixels(sample, back));
    }

    // Unreadable text leaves a 0 x 0 picture.
    for (const QString& bad : {QString(), u"empty_bitmap"_qs, u"%%%%"_qs, u"AAECAwQ="_qs, u"===="_qs}) {
        SCOPED_TRACE(bad.toStdString());
        // Starts with a real picture, so 0 x 0 proves that the target was cleared.
        QImage target = sample;
        FMXBitmapFromBase64Enc(bad, &target);
        EXPECT_EQ(target.size(), QSize(0, 0));
    }
    FMXBitmapFromBase64Enc(stored, nullptr);
}

TEST(Base64Utils, TryForms) {
    const QImage sample = Sample();
    const QImage empty;
    QString text;
    EXPECT_TRUE(TryFMXBitmapToBase64Enc(&sample, text, u"dflt"_qs));
    EXPECT_EQ(text, FMXBitmapToBase64Enc(&sample));
    EXPECT_TRUE(TryFMXBitmapToBase64Enc(&empty, text, u"dflt"_qs));
    EXPECT_EQ(text, u"EMPTY_BITMAP"_qs);
    // A missing picture counts as success, so the default text is not used.
    EXPECT_TRUE(TryFMXBitmapToBase64Enc(nullptr, text, u"dflt"_qs));
    EXPECT_EQ(text, QString());

    const QImage fallback(2, 2, QImage::Format_ARGB32);
    // Empty text and the marker word, in any letter case, are valid and give 0 x 0. Only
    // unreadable text returns false, and then the 2 x 2 fallback is copied into the target.
    struct TCase {
        QString Text;
        bool Result;
        QSize Size;
    } cases[] = {
        {FMXBitmapToBase64Enc(&sample), true, QSize(5, 4)},
        {QString(), true, QSize(0, 0)},
        {u"EMPTY_BITMAP"_qs, true, QSize(0, 0)},
        {u"Empty_Bitmap"_qs, true, QSize(0, 0)},
        {u"this is not base64"_qs, false, QSize(2, 2)},
        {u"AAECAwQ="_qs, false, QSize(2, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.left(20).toStdString());
        QImage dest = sample;
        EXPECT_EQ(TryFMXBitmapFromBase64Enc(c.Text, &dest, &fallback), c.Result);
        EXPECT_EQ(dest.size(), c.Size);
    }
    QImage dest = sample;
    // Without a fallback, a failed load leaves the target empty.
    EXPECT_FALSE(TryFMXBitmapFromBase64Enc(u"AAECAwQ="_qs, &dest, nullptr));
    EXPECT_EQ(dest.size(), QSize(0, 0));
    // With no target the result is false, even though the text is readable.
    EXPECT_FALSE(TryFMXBitmapFromBase64Enc(FMXBitmapToBase64Enc(&sample), nullptr, &fallback));
}
