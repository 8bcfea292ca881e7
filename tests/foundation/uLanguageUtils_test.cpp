// Language codes, multilingual texts and the shared format settings.
#include "TestSupport.h"
#include "uFormat.h"
#include "uLanguageUtils.h"
#include "uSharedFormatSettings.h"

#include <QLocale>

namespace {
constexpr TLanguage kAll[] = {TLanguage::lngNone,   TLanguage::lngDutch,  TLanguage::lngEnglish,
                              TLanguage::lngGerman, TLanguage::lngFrench, TLanguage::lngDanish};
}

TEST(LanguageHelper, CodesOfEveryLanguage) {
    struct TCase {
        TLanguage Language;
        const char* ISO;
        const char* Code;
        const char* Name;
        QChar Decimal;
    };
    const TCase cases[] = {
        {TLanguage::lngNone, "", "", "-", QChar()},
        {TLanguage::lngDutch, "nl", "NL", "Nederlands", u','},
        {TLanguage::lngEnglish, "en", "EN", "Engels", u'.'},
        {TLanguage::lngGerman, "de", "DE", "Duits", u','},
        {TLanguage::lngFrench, "fr", "FR", "Frans", u','},
        {TLanguage::lngDanish, "da", "DK", "Deens", u','},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(TLanguageHelper::AsISO(c.Language), QString::fromLatin1(c.ISO));
        EXPECT_EQ(TLanguageHelper::ToCode(c.Language), QString::fromLatin1(c.Code));
        EXPECT_EQ(ToString(c.Language), QString::fromUtf8(c.Name));
        EXPECT_EQ(cLanguage[static_cast<int>(c.Language)], QString::fromUtf8(c.Name));
        EXPECT_EQ(TLanguageHelper::FormatSettings(c.Language).DecimalSeparator, c.Decimal);
        EXPECT_EQ(TLanguageHelper::FromISO(TLanguageHelper::AsISO(c.Language)), c.Language);
    }
    EXPECT_TRUE(TLanguageHelper::FormatSettings(TLanguage::lngNone).IsEmpty());
    EXPECT_EQ(TLanguageHelper::FormatSettings(TLanguage::lngDutch), uLanguageUtils::FS_Output_NL());
    EXPECT_EQ(TLanguageHelper::FormatSettings(TLanguage::lngEnglish), uLanguageUtils::FS_Output_EN());
    EXPECT_EQ(uLanguageUtils::FS_Output_NL(), uSharedFormatSettings::FS_Output_NL());
}

TEST(LanguageHelper, FromISOIsExact) {
    const struct {
        const char* ISO;
        TLanguage Language;
    } cases[] = {
        {"nl", TLanguage::lngDutch},   {"NL", TLanguage::lngNone}, {"", TLanguage::lngNone},
        {"en", TLanguage::lngEnglish}, {"xx", TLanguage::lngNone}, {"nl ", TLanguage::lngNone},
        {"da", TLanguage::lngDanish},  {"dk", TLanguage::lngNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ISO);
        EXPECT_EQ(TLanguageHelper::FromISO(QString::fromLatin1(c.ISO)), c.Language);
    }
}

TEST(LanguageHelper, IsLocalizedString) {
    const struct {
        const char* Text;
        bool Localized;
    } cases[] = {
        {"NL=Haven|EN=Harbour", true},
        {"dk=Havn", true},
        {"Haven", false},
        {"=x|y", false},
        {"XX=value", false},
        {"", false},
        {"   ", false},
        {" =x", false},
        {"plain| en = Harbour ", true},
        {"\"NL=a|b\"", false}, // quotes are not considered: the key is "NL, no code
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TLanguageHelper::IsLocalizedString(QString::fromUtf8(c.Text)), c.Localized);
    }
}

TEST(LanguageHelper, GetFromString) {
    const struct {
        const char* Text;
        TLanguage Language;
        const char* Expected;
    } cases[] = {
        {"NL=Haven|EN=Harbour", TLanguage::lngEnglish, "Harbour"},
        {"NL=Haven|EN=Harbour", TLanguage::lngDutch, "Haven"},
        {"NL=Haven|EN=Harbour", TLanguage::lngGerman, "NL=Haven|EN=Harbour"},
        {"NL=Haven|EN=Harbour", TLanguage::lngNone, "NL=Haven|EN=Harbour"},
        {"dk=Havn", TLanguage::lngDanish, "Havn"},
        {"Haven", TLanguage::lngEnglish, "Haven"},
        {"NL=\"Sluis|brug\"|EN=Lock", TLanguage::lngEnglish, "Lock"},
        {"\"NL=Sluis|brug\"|EN=Lock", TLanguage::lngDutch, "Sluis|brug"},
        {"\"NL=Zeg \"\"ja\"\"\"|EN=Say", TLanguage::lngDutch, "Zeg \"ja\""},
        {"NL=a=b|EN=c", TLanguage::lngDutch, "a=b"},
        {"NL=|EN=c", TLanguage::lngDutch, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " / " + TLanguageHelper::ToCode(c.Language).toStdString());
        EXPECT_EQ(TLanguageHelper::GetFromString(QString::fromUtf8(c.Text), c.Language),
                  QString::fromUtf8(c.Expected));
    }
}

TEST(LanguageHelper, SetToString) {
    const struct {
        const char* Text;
        const char* Value;
        TLanguage Language;
        const char* Expected;
    } cases[] = {
        {"NL=Haven", "Harbour", TLanguage::lngEnglish, "NL=Haven|EN=Harbour"},
        {"NL=Haven|EN=Harbour", "", TLanguage::lngDutch, "EN=Harbour"},
        {"NL=Haven|EN=Harbour", "Port", TLanguage::lngEnglish, "NL=Haven|EN=Port"},
        {"", "Haven", TLanguage::lngDutch, "NL=Haven"},
        {"Haven", "Harbour", TLanguage::lngEnglish, "Haven|EN=Harbour"},
        {"NL=Haven", "Sluis|brug", TLanguage::lngGerman, "NL=Haven|\"DE=Sluis|brug\""},
        {"NL=Haven", "Zeg \"ja\"", TLanguage::lngFrench, "NL=Haven|\"FR=Zeg \"\"ja\"\"\""},
        {"nl=Haven", "Dok", TLanguage::lngDutch, "NL=Dok"},
        {"NL=Haven", "", TLanguage::lngDutch, ""},
        {"NL=Haven", "x", TLanguage::lngNone, "NL=Haven"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const QString result =
            TLanguageHelper::SetToString(QString::fromUtf8(c.Text), QString::fromUtf8(c.Value), c.Language);
        EXPECT_EQ(result, QString::fromUtf8(c.Expected));
        if (*c.Value && c.Language != TLanguage::lngNone) {
            EXPECT_EQ(TLanguageHelper::GetFromString(result, c.Language), QString::fromUtf8(c.Value));
        }
    }
}

TEST(SharedFormatSettings, MachineReadableSettingsIgnoreTheUserLocale) {
    EXPECT_EQ(FloatToStr(1234.5, FS_Input()), QStringLiteral("1234.5"));
    EXPECT_EQ(FS_Input().DecimalSeparator, u'.');
    EXPECT_EQ(FS_Input().ThousandSeparator, u',');
    const TDateTime may1 = DateTimeFromQt(QDateTime(QDate(2024, 5, 1), QTime(14, 7, 9), Qt::UTC));
    EXPECT_EQ(DateToStr(may1, FS_Date()), QStringLiteral("2024-05-01"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("t"), may1, FS_Date()), QStringLiteral("14:07"));
    EXPECT_EQ(DateToStr(may1, FS_Date_Zevro_AreaCatalog()), QStringLiteral("01-05-2024"));
    TDateTime back = 0;
    ASSERT_TRUE(TryStrToDate(QStringLiteral("2024-05-01"), back, FS_Date()));
    EXPECT_EQ(back, std::floor(may1));
    ASSERT_TRUE(TryStrToDate(QStringLiteral("01-05-2024"), back, FS_Date_Zevro_AreaCatalog()));
    EXPECT_EQ(back, std::floor(may1));
    // Every language's own settings differ from the machine-readable ones where they should.
    EXPECT_EQ(FloatToStr(1234.5, uSharedFormatSettings::FS_Output_NL()), QStringLiteral("1234,5"));
    EXPECT_EQ(FloatToStr(1234.5, uSharedFormatSettings::FS_Output_EN()), QStringLiteral("1234.5"));
    EXPECT_EQ(
        FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), may1, uSharedFormatSettings::FS_Output_EN()),
        QStringLiteral("2024-05-01 14:07:09"));
}

TEST(SharedFormatSettings, OutputSettingsPerLanguage) {
    const TDateTime may1 = DateTimeFromQt(QDateTime(QDate(2024, 5, 1), QTime(9, 5), Qt::UTC));
    const struct {
        TLanguage Language;
        const char* LongDate;
        const char* Number;
    } cases[] = {
        {TLanguage::lngDutch, "1 mei 2024", "1.234.567,50"},
        {TLanguage::lngEnglish, "1 May 2024", "1,234,567.50"},
        {TLanguage::lngGerman, "1 Mai 2024", "1.234.567,50"},
        {TLanguage::lngFrench, "1 mai 2024", nullptr}, // French groups with a narrow blank
        {TLanguage::lngDanish, "1 maj 2024", "1.234.567,50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TLanguageHelper::ToCode(c.Language).toStdString());
        const TFormatSettings& fs = TLanguageHelper::FormatSettings(c.Language);
        EXPECT_EQ(FormatDateTime(QStringLiteral("d mmmm yyyy"), may1, fs), QString::fromUtf8(c.LongDate));
        if (c.Number) {
            EXPECT_EQ(Format(QStringLiteral("%.2n"), {1234567.5}, fs), QString::fromUtf8(c.Number));
        }
        // The display round trip of a date in each language's own short format.
        TDateTime back = 0;
        ASSERT_TRUE(TryStrToDate(DateToStr(may1, fs), back, fs)) << DateToStr(may1, fs).toStdString();
        EXPECT_EQ(back, std::floor(may1));
    }
}

TEST(LanguageHelper, EveryLanguageHasARow) {
    for (TLanguage l : kAll) {
        SCOPED_TRACE(static_cast<int>(l));
        EXPECT_EQ(TLanguageHelper::ToCode(l).isEmpty(), l == TLanguage::lngNone);
        EXPECT_EQ(TLanguageHelper::FormatSettings(l).IsEmpty(), l == TLanguage::lngNone);
    }
}
