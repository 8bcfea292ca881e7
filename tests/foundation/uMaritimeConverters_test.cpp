// Masked maritime values: formatting, character and text checks, reading back, and the
// language tables (Danish included).
#include "uMaritimeConverters.h"

#include "uFormatSettings.h"

#include <gtest/gtest.h>

#include <thread>

namespace {
// Listed by hand for the round-trip tests, so a new TLanguage value is exercised there once it is
// added here. lngNone is included because an info without a chosen language must also read back
// its own text.
constexpr TLanguage cAllLanguages[] = {TLanguage::lngNone,   TLanguage::lngDutch,  TLanguage::lngEnglish,
                                       TLanguage::lngGerman, TLanguage::lngFrench, TLanguage::lngDanish};

// Builds a complete TMaskInfo for one case. The '_' given to SetEditPsn is the placeholder that
// InputMask later shows at each position to be typed. The units are left at their defaults, so a
// test that needs KM or km/h sets them on the returned copy.
TMaskInfo Info(TMask aMask, TLanguage aLanguage, bool aLeadingZero = true) {
    TMaskInfo info;
    info.SetEditPsn(u'_');
    info.SetMask(aMask);
    info.SetLanguage(aLanguage);
    info.SetShowLeadingZero(aLeadingZero);
    return info;
}

// Formats through a fresh info on each call, so no mask, language or zero setting carries over
// between cases. aCode receives the result code of ValueToString: 0 for a value that was written,
// -1 for one that was refused.
QString Text(TMask aMask, TLanguage aLanguage, double aValue, int& aCode, bool aLeadingZero = true) {
    return Info(aMask, aLanguage, aLeadingZero).ValueToString(aValue, aCode);
}
} // namespace

// Pins the exact text per mask. Rounding must carry: 52.999999 is 52° and 59.99994', which rounds
// to 60.0' and so has to appear as 53° 00.0'. Full turns fold for DDD, so 725 gives 005, but 720
// gives 360 and not 000. Latitude, longitude and time do not fold: 91, 180.5 and 24.01 are
// refused, while 23.9999 hours may round up to 24:00.
TEST(TMaskInfo, FormatsKnownValues) {
    using enum TMask;
    using enum TLanguage;
    // Ties do not round alike for all masks: CCc turns 5.25 into 05.2, but Aa turns -2.25 into 2,3
    // and DDDdd turns 5.125 into 005.13. Width limits differ too, since CCc lets 99.96 grow to
    // 100.0 while NNNn refuses 1000. The letter O stands for east in German and for west in
    // French, so 4.25 and -4.25 give the same text there.
    struct TCase {
        TMask mask;
        TLanguage language;
        double value;
        const char* text; // nullptr: out of range
        // With false the padding is dropped: 12.34 under NNNn becomes 12.3 instead of 012.3.
        bool leadingZero = true;
    } cases[] = {
        {DDD, lngEnglish, 360, "360 °"},
        {DDD, lngEnglish, 725, "005 °"},
        {DDD, lngEnglish, 720, "360 °"},
        {DDD, lngEnglish, -1, nullptr},
        {DDDd, lngDutch, 12.35, "012,4 °"},
        {DDDdd, lngEnglish, 5.125, "005.13 °"},
        {DDMMm, lngEnglish, 52.999999, "53° 00.0' N"},
        {DDMMm, lngDutch, 52.1234, "52° 07,4' N"},
        {DDMMm, lngEnglish, 91, nullptr},
        {DDMMmm, lngDutch, -51.5, "51° 30,00' Z"},
        {DDMMss, lngEnglish, 52.5125, "52° 30' 45\" N"},
        {DDMMss, lngEnglish, -0.999999, "01° 00' 00\" S"},
        {DDDMMm, lngGerman, 4.25, "004° 15.0' O"},
        {DDDMMm, lngFrench, -4.25, "004° 15.0' O"},
        {DDDMMm, lngDanish, -4.5, "004° 30,0' V"},
        {DDDMMm, lngDanish, 5, "005° 00,0' Ø"},
        {DDDMMmm, lngEnglish, -4.5, "004° 30.00' W"},
        {DDDMMss, lngEnglish, 179.9999999, "180° 00' 00\" E"},
        {DDDMMss, lngEnglish, 180.5, nullptr},
        {NNNn, lngEnglish, 12.34, "12.3 '", false},
        {NNNn, lngDutch, 12.34, "12,3 '", false},
        {NNNn, lngEnglish, 12.34, "012.3 '"},
        {NNNn, lngEnglish, 1000, nullptr},
        {NNNNNnn, lngEnglish, 1234.5, "01,234.50 '"},
        {NNNNNnn, lngDutch, 1234.5, "1.234,50 '", false},
        {NNNNNnn, lngEnglish, 100000, nullptr},
        {CC, lngEnglish, 5.5, "06"},
        {CCc, lngEnglish, 5.25, "05.2"},
        {CCc, lngEnglish, 99.96, "100.0"},
        {CCcc, lngDanish, 1.005, "01,00"},
        {A, lngEnglish, 0, "+ 0 °"},
        {A, lngEnglish, -3, "- 3 °"},
        {A, lngEnglish, 10, nullptr},
        {Aa, lngDutch, -2.25, "- 2,3 °"},
        {AAa, lngEnglish, 45.5, "+ 45.5 °"},
        {AAAa, lngEnglish, -179.95, "- 180.0 °"},
        {HHhh, lngEnglish, 12.255, "12.26"},
        {HHmm, lngEnglish, 1.5, "01:30"},
        {HHmm, lngEnglish, 24, "24:00"},
        {HHmm, lngEnglish, 23.9999, "24:00"},
        {HHmm, lngEnglish, 24.01, nullptr},
        {HHmmss, lngEnglish, 12.5125, "12:30:45"},
        {HHmmss, lngEnglish, 23.99999999, "24:00:00"},
        {MMM, lngEnglish, 7.5, "008"},
        {MMs, lngDutch, 3.25, "03,3"},
        {MMss, lngEnglish, 3.25, "03.25"},
        {MMMss, lngEnglish, 123.456, "123.46"},
        {MMMss, lngEnglish, 1000, nullptr},
        {NoMask, lngDutch, -52.123456789, "-52,12345679"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.mask) << " " << static_cast<int>(c.language) << " " << c.value);
        // Neither result uses 99, so a call that leaves the code untouched fails in both branches
        // below.
        int code = 99;
        const QString text = Text(c.mask, c.language, c.value, code, c.leadingZero);
        if (c.text) {
            EXPECT_EQ(code, 0);
            // The degree sign and the Danish Ø take more than one byte in the literals, so they
            // must be decoded as UTF-8 before the comparison.
            EXPECT_EQ(text, QString::fromUtf8(c.text));
        } else {
            // A refused value must give both signs at once, the code -1 and an empty text, so that
            // a caller may test either.
            EXPECT_EQ(code, -1);
            EXPECT_TRUE(text.isEmpty());
        }
    }
    int code = 0;
    // Infinity cannot be folded into a circle, and NaN compares false with both ends of a range. A
    // check such as "value > 90" alone would let NaN through, so these two need their own cases.
    EXPECT_TRUE(Text(TMask::DDD, TLanguage::lngEnglish, INFINITY, code).isEmpty());
    EXPECT_EQ(code, -1);
    EXPECT_TRUE(Text(TMask::DDMMm, TLanguage::lngEnglish, NAN, code).isEmpty());
    EXPECT_EQ(code, -1);
}

// Writes a value and reads it back with the same info. The values fit the decimals of their mask,
// otherwise rounding would lose part of them: 52.5125 suits DDMMss because it is exactly 52° 30'
// 45". DDD holds both 0 and 360, which have to come back as different numbers.
TEST(TMaskInfo, EveryMaskRoundTripsInEveryLanguage) {
    using enum TMask;
    struct TCase {
        TMask mask;
        std::vector<double> values;
    } cases[] = {
        {NoMask, {52.12345678, -4.5, 0}},
        {DDD, {0, 5, 359, 360}},
        {DDDd, {123.4, 360, 0.5}},
        {DDDdd, {12.34, 359.99}},
        {DDMMm, {52.5, -51.75, 0, 90, -89.99}},
        {DDMMmm, {52.123, -0.5, -90}},
        {DDMMss, {52.5125, -33.8675}},
        {DDDMMm, {-4.5, 179.5, -180, 4.25, 180}},
        {DDDMMmm, {5.123, -122.4, -0.01}},
        {DDDMMss, {-4.5125, 151.2125, -179.5}},
        {NNNn, {12.3, 999.9, 0}},
        {NNNnn, {1.25, 100}},
        {NNNNNnn, {12345.67, 99999.99, 5.5}},
        {CC, {5, 99, 0}},
        {CCc, {5.5, 12.3}},
        {CCcc, {12.34, 0.05}},
        {A, {-3, 0, 9}},
        {Aa, {-9.5, 2.5}},
        {AAa, {-45.5, 12.3, 90}},
        {AAAa, {-179.9, 100.5, 180}},
        {HHhh, {12.25, 24, 0}},
        {HHmm, {1.5, 24, 23.75}},
        {HHmmss, {12.5125, 0, 24}},
        {MMM, {12, 999}},
        {MMs, {5.5, 99.9}},
        {MMss, {12.34}},
        {MMMss, {123.45, 0.01}},
    };
    // The language changes separators, hemisphere letters and units, and the zero flag changes the
    // width of the text. Going through all combinations shows that the reader accepts each form
    // the writer makes, unpadded numbers included.
    for (TLanguage language : cAllLanguages)
        for (const auto& c : cases)
            for (bool leadingZero : {true, false})
                for (double value : c.values) {
                    SCOPED_TRACE(testing::Message() << "mask " << static_cast<int>(c.mask) << " language "
                                                    << static_cast<int>(language) << " value " << value
                                                    << (leadingZero ? "" : " without leading zeros"));
                    // One info does both directions, because the text can be read back only with
                    // the separators and letters it was written with.
                    const TMaskInfo info = Info(c.mask, language, leadingZero);
                    int code = -1;
                    const QString text = info.ValueToString(value, code);
                    // ASSERT ends the whole test here. After a refused value the text is empty,
                    // and the reading checks below would add only follow-on failures.
                    ASSERT_EQ(code, 0);
                    // IsValidString and StringToValue are separate entry points and have to agree
                    // on the same text.
                    EXPECT_TRUE(info.IsValidString(text)) << text.toStdString();
                    const double back = info.StringToValue(text, code);
                    EXPECT_EQ(code, 0) << text.toStdString();
                    // Minutes and seconds are divided by 60 and 3600 on the way back, which binary
                    // numbers cannot hold exactly, so a small tolerance replaces equality.
                    EXPECT_NEAR(back, value, 1e-9) << text.toStdString();
                }
}

// The unit is part of the formatted text, so the reader has to recognise the name that the writer
// added for the current language and setting.
TEST(TMaskInfo, RoundTripsInOtherUnits) {
    for (TLanguage language : cAllLanguages) {
        SCOPED_TRACE(static_cast<int>(language));
        TMaskInfo distance = Info(TMask::NNNnn, language);
        distance.SetUnitDistance(TUnitDistance::duKM);
        EXPECT_TRUE(distance.MaskMerged().endsWith(QStringLiteral(" KM")));
        int code = -1;
        // The inner ValueToString finishes first and the outer StringToValue then writes the same
        // variable. The check of code that follows therefore speaks for the reading step.
        EXPECT_NEAR(distance.StringToValue(distance.ValueToString(12.5, code), code), 12.5, 1e-12);
        EXPECT_EQ(code, 0);
        // With suKMH the text "12.5" plus the unit reads as 12.5, so the unit is a label here and
        // StringToValue does not convert km/h to knots.
        TMaskInfo speed = Info(TMask::CCc, language);
        speed.SetUnitSpeed(TUnitSpeed::suKMH);
        EXPECT_TRUE(speed.MaskMerged().endsWith(clUnitSpeed(language, TUnitSpeed::suKMH)));
        EXPECT_NEAR(speed.StringToValue(speed.ValueToString(12.5, code), code), 12.5, 1e-12);
        // The masked-edit form, unit included, reads too.
        EXPECT_NEAR(speed.StringToValue(QStringLiteral("12") + clDecimalSeparator(language) +
                                            QStringLiteral("5 ") + clUnitSpeed(language, TUnitSpeed::suKMH),
                                        code),
                    12.5, 1e-12);
        EXPECT_EQ(code, 0);
    }
}

// The sign of a position lives only in its last letter, so a misread letter would move the point
// to the other hemisphere.
TEST(TMaskInfo, HemisphereLettersOfEveryLanguageKeepTheSign) {
    // Letters with one meaning are taken in another language too, such as Z for south under
    // English. The O has two meanings, so the language of the info decides: "004° 30.0' O" is 4.5
    // in German and -4.5 in French. Lower case counts the same as upper case.
    struct TCase {
        TMask mask;
        TLanguage language;
        const char* text;
        double value;
    } cases[] = {
        {TMask::DDMMm, TLanguage::lngDutch, "51° 30,0' Z", -51.5},
        {TMask::DDMMm, TLanguage::lngDutch, "51° 30,0' z", -51.5},
        {TMask::DDMMm, TLanguage::lngEnglish, "51° 30.0' S", -51.5},
        {TMask::DDMMm, TLanguage::lngEnglish, "51° 30.0' Z", -51.5}, // a Dutch letter typed elsewhere
        {TMask::DDMMm, TLanguage::lngEnglish, "51° 30.0' n", 51.5},
        {TMask::DDDMMm, TLanguage::lngDutch, "004° 30,0' O", 4.5},
        {TMask::DDDMMm, TLanguage::lngGerman, "004° 30.0' O", 4.5},
        {TMask::DDDMMm, TLanguage::lngFrench, "004° 30.0' O", -4.5},
        {TMask::DDDMMm, TLanguage::lngFrench, "004° 30.0' W", -4.5},
        {TMask::DDDMMm, TLanguage::lngFrench, "004° 30.0' E", 4.5},
        {TMask::DDDMMm, TLanguage::lngDanish, "004° 30,0' V", -4.5},
        {TMask::DDDMMm, TLanguage::lngDanish, "004° 30,0' ø", 4.5},
        {TMask::DDDMMss, TLanguage::lngNone, "004° 30' 00\" w", -4.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int code = -1;
        // Thirty minutes are half a degree, so 51° 30' with a southern letter must give -51.5.
        EXPECT_NEAR(Info(c.mask, c.language).StringToValue(QString::fromUtf8(c.text), code), c.value, 1e-12);
        EXPECT_EQ(code, 0);
    }
}

// Reading is stricter than writing. ValueToString folds 725 to 005, but the typed text "361 °" is
// refused rather than turned into 1.
TEST(TMaskInfo, MalformedTextIsRejected) {
    using enum TMask;
    // The parts are judged together as well as alone. "90° 00.1' N" has valid degrees and valid
    // minutes but passes the pole, and "24:01" passes the end of the day. Minutes of 67.4 are
    // refused and not carried into the degrees. Signs, separators, spaces and the unit must match
    // the mask, so "52 07.4 N" fails without its marks and a trailing blank is enough to reject a
    // position.
    struct TCase {
        TMask mask;
        TLanguage language;
        const char* text;
    } cases[] = {
        {DDMMm, TLanguage::lngEnglish, ""},
        {DDMMm, TLanguage::lngEnglish, "52° 07.4' X"},
        {DDMMm, TLanguage::lngEnglish, "52° 07.4' E"},
        {DDMMm, TLanguage::lngEnglish, "95° 00.0' N"},
        {DDMMm, TLanguage::lngEnglish, "90° 00.1' N"},
        {DDMMm, TLanguage::lngEnglish, "52° 67.4' N"},
        {DDMMm, TLanguage::lngEnglish, "52 07.4 N"},
        {DDMMm, TLanguage::lngDutch, "52° 07.4' N"}, // the Dutch decimal separator is ","
        {DDMMm, TLanguage::lngEnglish, "52° 07.4' N "},
        {DDDMMm, TLanguage::lngEnglish, "181° 00.0' E"},
        {DDDMMm, TLanguage::lngEnglish, "190° 00.0' E"},
        {DDDMMm, TLanguage::lngEnglish, "200° 00.0' E"},
        {DDDMMm, TLanguage::lngEnglish, "004° 30.0' N"},
        {DDDMMss, TLanguage::lngEnglish, "004° 30' 60\" E"},
        {DDD, TLanguage::lngEnglish, "370 °"},
        {DDD, TLanguage::lngEnglish, "361 °"},
        {DDDd, TLanguage::lngEnglish, "360.5 °"},
        {DDD, TLanguage::lngEnglish, "12a °"},
        {HHmm, TLanguage::lngEnglish, "25:00"},
        {HHmm, TLanguage::lngEnglish, "24:01"},
        {HHmm, TLanguage::lngEnglish, "12:60"},
        {HHmmss, TLanguage::lngEnglish, "12:00:61"},
        {HHhh, TLanguage::lngEnglish, "24.50"},
        {A, TLanguage::lngEnglish, "* 3 °"},
        {AAa, TLanguage::lngEnglish, "+ 4x.5 °"},
        {CC, TLanguage::lngEnglish, "1a"},
        {CCc, TLanguage::lngEnglish, "05.5 km/hr"}, // the unit of another setting
        {NNNn, TLanguage::lngEnglish, "012.3 KM"},
        {NNNn, TLanguage::lngEnglish, "0123.4 '"},
        {NNNNNnn, TLanguage::lngEnglish, "12.345,67 '"},
        {MMM, TLanguage::lngEnglish, "-12"},
        {NoMask, TLanguage::lngEnglish, "abc"},
        {NoMask, TLanguage::lngEnglish, "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TMaskInfo info = Info(c.mask, c.language);
        EXPECT_FALSE(info.IsValidString(QString::fromUtf8(c.text)));
        // Starts at the success value, so the -1 checked below must have been written by
        // StringToValue.
        int code = 0;
        // A failed read returns 0, which is also a real value such as the equator. Callers
        // therefore have to look at the code to tell the two apart.
        EXPECT_EQ(info.StringToValue(QString::fromUtf8(c.text), code), 0);
        EXPECT_EQ(code, -1);
    }
    // A mask info that was never set up accepts nothing.
    TMaskInfo blank;
    int code = 0;
    // This text is well formed for DDMMm in English, so the refusal comes from the info having no
    // mask and not from the text.
    EXPECT_EQ(blank.StringToValue(QStringLiteral("52° 07.4' N"), code), 0);
    EXPECT_EQ(code, -1);
}

// IsAllowedChar judges one key at a 1-based position, given the text typed so far. In "999° 99.9'
// X" the degrees are 1 to 3, the minutes start at 6 and the hemisphere letter is at 12.
TEST(TMaskInfo, CharacterRules) {
    const TMaskInfo lng = Info(TMask::DDDMMm, TLanguage::lngEnglish);
    // Earlier digits limit later ones so that 180 cannot be passed. After "1" the second digit may
    // be 8 but not 9, after "18" only 0 of the tried digits fits, and after "180" the minutes may
    // not start with 1. After "170" the minutes may start with 5 but not 6. Positions 4 and 5 hold
    // fixed text and refuse a key, even the blank that stands there.
    struct TCase {
        const char* typed;
        int psn;
        char16_t ch;
        bool allowed;
    } cases[] = {
        {"1", 2, u'9', false},   {"1", 2, u'8', true},    {"0", 2, u'9', true},   {"18", 3, u'1', false},
        {"18", 3, u'0', true},   {"17", 3, u'9', true},   {"", 1, u'2', false},   {"", 1, u'1', true},
        {"180", 6, u'1', false}, {"170", 6, u'6', false}, {"170", 6, u'5', true}, {"", 4, u'0', false},
        {"", 12, u'w', true},    {"", 12, u'N', false},   {"", 5, u' ', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << " @" << c.psn);
        // IsAllowedChar takes the character by reference and may change its case, so it gets a
        // local copy instead of the constant table entry.
        QChar ch(c.ch);
        EXPECT_EQ(lng.IsAllowedChar(QString::fromUtf8(c.typed), c.psn, ch), c.allowed);
    }
    QChar lower(u'w');
    EXPECT_TRUE(lng.IsAllowedChar(QString(), 12, lower));
    EXPECT_EQ(lower, QChar(u'W')); // upper-cased in place

    // For mask A the sign stands at 1, a blank at 2 and the digit at 3, as in "- 3 °". A digit is
    // therefore refused at 1 and accepted at 3.
    const TMaskInfo angle = Info(TMask::A, TLanguage::lngEnglish);
    QChar minus(u'-'), digit(u'3');
    EXPECT_TRUE(angle.IsAllowedChar(QString(), 1, minus));
    EXPECT_FALSE(angle.IsAllowedChar(QString(), 1, digit));
    EXPECT_TRUE(angle.IsAllowedChar(QString(), 3, digit));
    QChar any(u'1');
    // NoMask has no positions to type into, so single keys are refused, although StringToValue
    // does read whole numbers such as -4.5 under this mask.
    EXPECT_FALSE(Info(TMask::NoMask, TLanguage::lngEnglish).IsAllowedChar(QStringLiteral("1"), 1, any));
}

TEST(TMaskInfo, MergedTextAndInputMask) {
    // Follows the text through its stages. MaskStr holds tokens, MaskMerged replaces %DS% with the
    // separator of the language and %UNITDISTANCE% with the unit name, and InputMask turns the
    // positions to be typed into '_'.
    TMaskInfo info = Info(TMask::NNNnn, TLanguage::lngDutch);
    EXPECT_EQ(info.MaskStr(), QStringLiteral("999%DS%99 %UNITDISTANCE%"));
    EXPECT_EQ(info.MaskMerged(), QStringLiteral("999,99 NM"));
    // The capitals of the unit name are text, not hemisphere positions.
    EXPECT_EQ(info.InputMask(), QStringLiteral("___,__ NM"));
    // SetMask on an existing info must rebuild the derived texts and keep the language, which is
    // why the comma is still there.
    info.SetMask(TMask::DDMMm);
    EXPECT_EQ(info.InputMask(), QStringLiteral("__° __,_' _"));
    info.SetMask(TMask::AAa);
    EXPECT_EQ(info.InputMask(), QStringLiteral("_ __,_ °"));
    info.SetMask(TMask::NoMask);
    EXPECT_EQ(info.InputMask(), QStringLiteral("-"));
    // Unit setters rebuild only for masks that show the unit.
    TMaskInfo speed = Info(TMask::CC, TLanguage::lngGerman);
    // CC shows a speed unit, so this setter has to refresh the merged text. Further down the same
    // setter runs under DDD, whose text has no unit and must stay "999 °".
    speed.SetUnitSpeed(TUnitSpeed::suKMH);
    EXPECT_EQ(speed.MaskMerged(), QStringLiteral("99 km/h"));
    speed.SetMask(TMask::DDD);
    speed.SetUnitSpeed(TUnitSpeed::suKnots);
    EXPECT_EQ(speed.MaskMerged(), QStringLiteral("999 °"));
    // German uses the point as decimal sign in these tables, which agrees with the German
    // longitudes in FormatsKnownValues.
    EXPECT_EQ(speed.DecimalSeparator(), QChar(u'.'));
    EXPECT_EQ(Info(TMask::DDD, TLanguage::lngDanish).ThousandSeparator(), QChar(u'.'));
}

TEST(TMaskInfo, FormattingLeavesProcessSettingsAndOtherThreadsAlone) {
    // Taken before the conversions, so that a separator changed in the shared settings by either
    // direction shows up in the comparison below.
    const TFormatSettings before = DefaultFormatSettings();
    int code = 0;
    Text(TMask::DDMMmm, TLanguage::lngDutch, 52.5, code);
    int code2 = 0;
    Info(TMask::NNNNNnn, TLanguage::lngDanish).StringToValue(QStringLiteral("01.234,50 '"), code2);
    EXPECT_EQ(code2, 0);
    EXPECT_TRUE(DefaultFormatSettings() == before);
    // The position text for other programs keeps the process's own separator.
    const QChar ds = before.DecimalSeparator.isNull() ? QChar(u'.') : before.DecimalSeparator;
    // The expected text is built from the separator of the running process, because that differs
    // between machines. Each coordinate has eight decimals and a plain sign instead of a
    // hemisphere letter.
    EXPECT_EQ(PositionAsExt(52.5, -4.5),
              QStringLiteral("52") + ds + QStringLiteral("50000000 -4") + ds + QStringLiteral("50000000"));

    // Two threads formatting in different languages each keep their own separators.
    std::atomic<int> wrong{0};
    // The two languages swap point and comma, so a separator shared between the threads would turn
    // "01.234,50 '" into a visibly different text. The lambda captures the counter by reference,
    // so both threads must end before the counter goes out of scope.
    auto work = [&](TLanguage aLanguage, const QString& aExpected) {
        // Many rounds make it likely that the two threads really overlap.
        for (int i = 0; i < 2000; ++i) {
            int c = 0;
            // Mismatches are counted in an atomic and reported once after the joins, instead of up
            // to thousands of separate failures from inside the threads.
            if (ValueToStringEx(1234.5, TMask::NNNNNnn, aLanguage, c, true) != aExpected)
                ++wrong;
        }
    };
    std::thread dutch(work, TLanguage::lngDutch, QStringLiteral("01.234,50 '"));
    std::thread english(work, TLanguage::lngEnglish, QStringLiteral("01,234.50 '"));
    // Both joins must come before the counter is read. Destroying a std::thread that is still
    // joinable would also end the process.
    dutch.join();
    english.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(uMaritimeConverters, FreeFunctionsAndHelpers) {
    // One nautical mile is 1852 metres, so 2.5 of them are 4630.
    EXPECT_EQ(NMtoMeter(2.5), 4630);
    // Latitude and longitude masks both lead to a format: DDDMMss and DDMMm give psnFormat3 and
    // psnFormat1. A mask that is no position, such as CC, gives psnFormatNone.
    EXPECT_EQ(MaskToPositionFormat(TMask::DDDMMss), TPositionFormat::psnFormat3);
    EXPECT_EQ(MaskToPositionFormat(TMask::DDMMm), TPositionFormat::psnFormat1);
    EXPECT_EQ(MaskToPositionFormat(TMask::CC), TPositionFormat::psnFormatNone);
    // Next goes round, so calling it twice returns to the starting unit.
    EXPECT_EQ(TUnitSpeedHelper::Next(TUnitSpeed::suKMH), TUnitSpeed::suKnots);
    EXPECT_EQ(TUnitSpeedHelper::Next(TUnitSpeed::suKnots), TUnitSpeed::suKMH);
    EXPECT_EQ(TUnitSpeedHelper::ToString(TUnitSpeed::suKnots, TLanguage::lngFrench),
              QString::fromUtf8("nœuds"));
    EXPECT_EQ(TUnitSpeedHelper::ToStringShort(TUnitSpeed::suKnots, TLanguage::lngFrench),
              QStringLiteral("nd"));
    EXPECT_EQ(TUnitDistanceHelper::ToString(TUnitDistance::duKM, TLanguage::lngDutch), QStringLiteral("KM"));
    // Goes the other way from MaskToPositionFormat, with one method per axis because a format
    // stands for a pair of masks. psnFormatNone maps to NoMask.
    EXPECT_EQ(TPositionFormatHelper::Latitude(TPositionFormat::psnFormat2), TMask::DDMMmm);
    EXPECT_EQ(TPositionFormatHelper::Longitude(TPositionFormat::psnFormat3), TMask::DDDMMss);
    EXPECT_EQ(TPositionFormatHelper::Longitude(TPositionFormat::psnFormatNone), TMask::NoMask);
    EXPECT_EQ(TPositionFormatHelper::ToString(TPositionFormat::psnFormat1, TLanguage::lngGerman),
              QString::fromUtf8("00° 00.0' N - 000° 00.0' O"));
    EXPECT_EQ(TPositionFormatHelper::ToString(TPositionFormat::psnFormat3, TLanguage::lngEnglish),
              QString::fromUtf8("00° 00' 00\" N - 000° 00' 00\" E"));
    EXPECT_EQ(TPositionFormatHelper::ToString(TPositionFormat::psnFormatNone, TLanguage::lngEnglish),
              QStringLiteral("-"));

    // An example is a zero value in the shape of the mask. Distances and speeds come without their
    // unit here, unlike the text from ValueToString.
    struct TExample {
        TMask mask;
        TLanguage language;
        const char* text;
    } examples[] = {
        {TMask::NoMask, TLanguage::lngDutch, "-"},
        {TMask::DDDd, TLanguage::lngDutch, "000,0 °"},
        {TMask::DDDdd, TLanguage::lngEnglish, "000.00 °"},
        {TMask::DDMMmm, TLanguage::lngDutch, "00° 00.00' N"}, // positions always with "."
        {TMask::DDDMMss, TLanguage::lngGerman, "000° 00' 00\" O"},
        {TMask::NNNNNnn, TLanguage::lngDutch, "00.000,00"},
        {TMask::CCc, TLanguage::lngDanish, "00,0"},
        {TMask::HHhh, TLanguage::lngEnglish, "00.00"},
        {TMask::AAAa, TLanguage::lngDutch, "+ 000,0 °"},
        {TMask::HHmmss, TLanguage::lngDutch, "00:00:00"},
        {TMask::MMMss, TLanguage::lngDutch, "000,00"},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(e.text);
        EXPECT_EQ(TMaskHelper::Example(e.mask, e.language), QString::fromUtf8(e.text));
    }

    // Two blanks separate the coordinates, and each takes its letter from its own sign: -4.25
    // becomes 4° 15' west.
    EXPECT_EQ(PositionAsString(52.5, -4.25, TMask::DDMMm, TMask::DDDMMm, TLanguage::lngDutch),
              QString::fromUtf8("52° 30,0' N  004° 15,0' W"));
    // One coordinate out of range empties the whole result, so a caller never gets half a
    // position.
    EXPECT_TRUE(PositionAsString(95, 4, TMask::DDMMm, TMask::DDDMMm, TLanguage::lngDutch).isEmpty());
    EXPECT_TRUE(PositionAsString(52, 190, TMask::DDMMm, TMask::DDDMMm, TLanguage::lngDutch).isEmpty());
    int code = 0;
    // A null second argument is reported like a value out of range, with the code -1 and an empty
    // text.
    EXPECT_TRUE(ValueToString(1, nullptr, code).isEmpty());
    EXPECT_EQ(code, -1);

    // The check takes no language, so the Dutch Z counts as a north or south letter. A match is
    // written back in upper case.
    QChar c(u'z');
    EXPECT_TRUE(IsDirectionNS(c));
    EXPECT_EQ(c, QChar(u'Z'));
    // A refused character must stay as it was, so that the same variable can be handed on to
    // IsDirectionEW.
    c = u'e';
    EXPECT_FALSE(IsDirectionNS(c));
    EXPECT_EQ(c, QChar(u'e'));
    EXPECT_TRUE(IsDirectionEW(c));
    EXPECT_TRUE(IsSign(u'+'));
    EXPECT_FALSE(IsDigit(u'x'));
}

// Rounding works on the decimal digits a person would write, not on the stored binary value. The
// double nearest to 1.005 lies just below it and would round to 1.00, but at 15 significant digits
// it is 1.005 again and gives 1.01. Halves go away from zero, so -2.5 gives -3.
TEST(uMaritimeConverters, FormatFixedRoundsLikeTheWrittenNumber) {
    struct TCase {
        double value;
        // minInt is a lower bound for the integer digits: 0 with 3 gives 000.00, and 999.96 may
        // still grow to 1000.0. A result that rounds to zero loses its minus sign, as -0.001
        // shows.
        int minInt, decimals;
        bool grouping;
        // The number of significant digits kept before the decimals are applied. With 6, 123456.78
        // first becomes 123457 and the two decimals are then filled with zeros.
        int precision;
        const char* text;
    } cases[] = {
        {0.25, 1, 1, false, 15, "0.3"},
        {0.35, 1, 1, false, 15, "0.4"},
        {1.005, 1, 2, false, 15, "1.01"},
        {2.5, 1, 0, false, 15, "3"},
        {-2.5, 1, 0, false, 15, "-3"},
        {-0.001, 1, 2, false, 15, "0.00"},
        {999.96, 3, 1, false, 15, "1000.0"},
        {0, 3, 2, false, 15, "000.00"},
        {1234567.891, 1, 2, true, 15, "1,234,567.89"},
        {0.06, 1, 1, false, 15, "0.1"},
        {0.04, 1, 1, false, 15, "0.0"},
        {123456.78, 1, 2, true, 6, "123,457.00"},
        {1234.5, 1, 0, true, 6, "1,235"},
        {1e20, 1, 0, false, 15, "100000000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatFixed(c.value, c.minInt, c.decimals, c.grouping, u'.', u',', c.precision),
                  QString::fromUtf8(c.text));
    }
}
