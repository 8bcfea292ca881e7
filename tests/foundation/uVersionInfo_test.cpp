// Version texts from the build, the application identifier, the machine's name and GUID texts.
#include "QfmxTestPaths.h"
#include "QfmxVersion.h"
#include "TestSupport.h"
#include "uAppVersionInfo.h"
#include "uDM_Language.h"
#include "uDeviceUtils.h"
#include "uGUIDUtils.h"
#include "uVersionInfo.h"

#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>

TEST(VersionInfo, XAIDText) {
    // Each part is padded to at least two digits but not cut, so 123 stays 123. MajorMinor takes
    // the last two parts without padding: 4 and 5 give "4.5", not "04.05".
    const struct {
        TXAID Id;
        const char* Text;
        const char* MajorMinor;
    } cases[] = {
        {{1, 2, 3, 4, 5}, "01.02.03.04.05", "4.5"},
        {{123, 2, 0, 10, 99}, "123.02.00.10.99", "10.99"},
        {{12, 2, 1, 1, 0}, "12.02.01.01.00", "1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(c.Id.ToString(), QString::fromLatin1(c.Text));
        EXPECT_EQ(c.Id.MajorMinor(), QString::fromLatin1(c.MajorMinor));
    }
    EXPECT_EQ(XAID.MajorVersion, BuildMajor());
    EXPECT_EQ(XAID.MinorVersion, BuildMinor());
    // Five parts of two digits and four dots make 14, which holds as long as each part stays below
    // 100.
    EXPECT_EQ(XAID.ToString().size(), 14);
}

TEST(VersionInfo, VersionBlockComesFromTheBuild) {
    // The build may supply three or four parts. Two dots mean three parts, and then ".0" is added
    // so that the text matches the four numbers of GetBuildInfo.
    EXPECT_EQ(Build(), QStringLiteral(QFMX_VERSION_TEXT).count(u'.') == 3
                           ? QStringLiteral(QFMX_VERSION_TEXT)
                           : QStringLiteral(QFMX_VERSION_TEXT ".0"));
    std::uint16_t v1 = 0, v2 = 0, v3 = 0, v4 = 0;
    GetBuildInfo(v1, v2, v3, v4);
    EXPECT_EQ(Build(), QStringLiteral("%1.%2.%3.%4").arg(v1).arg(v2).arg(v3).arg(v4));
    EXPECT_EQ(FileVersion(), Build());
    EXPECT_EQ(ProductVersion(), Build());
    EXPECT_EQ(ProductName(), QStringLiteral("QuillmereFMX"));
    EXPECT_EQ(FileDescription(), QStringLiteral("QuillmereFMX"));
    EXPECT_TRUE(LegalCopyright().contains(QStringLiteral("2026")));
    // Unknown names and an empty one give an empty text rather than an error.
    for (const char* absent : {"DateOfRelease", "Comments", "CompanyNameX", ""}) {
        SCOPED_TRACE(absent);
        EXPECT_TRUE(GetVersionInfo(QString::fromLatin1(absent)).isEmpty());
    }
    EXPECT_TRUE(DateOfRelease().isEmpty());
    EXPECT_TRUE(Comments().isEmpty());
}

TEST(VersionInfo, ProgramTextsFollowTheLanguage) {
    const QString majorMinor = QStringLiteral("%1.%2").arg(QFMX_VERSION_MAJOR).arg(QFMX_VERSION_MINOR);
    // These Dutch texts are expected before the language modules are set up, so they do not depend
    // on a language file.
    EXPECT_EQ(GetTitle(), QStringLiteral("Quillmeres"));
    EXPECT_EQ(GetVersion(), QStringLiteral("Versie %1 (64-bit)").arg(majorMinor));
    EXPECT_EQ(GetCurrentEdition(), QStringLiteral("Editie 2026"));
    EXPECT_TRUE(GetCopyright().contains(QStringLiteral("2026")));
    EXPECT_EQ(GetUserAgent(), QStringLiteral("Quillmeres (XAID %1)").arg(XAID.ToString()));

    // The folder holds just the English file. The modules must be initialised before DM_Language
    // is used, and the folder set before a language is chosen from it.
    TTempDir languages;
    languages.Write(QStringLiteral("en.lng"), ReadFile(QStringLiteral(QFMX_LANGUAGES_DIR "/en.lng")));
    InitializeLanguageModules();
    DM_Language->LangManEngine.LanguageFolder = languages.Path();
    ASSERT_TRUE(DM_Language->LangManEngine.SetCurrentLanguage(QStringLiteral("en")));
    EXPECT_EQ(GetVersion(), QStringLiteral("Version %1 (64-bit)").arg(majorMinor));
    EXPECT_EQ(GetCurrentEdition(), QStringLiteral("Edition 2026"));
    EXPECT_EQ(GetTitle(), QStringLiteral("Quillmeres")); // no translation: the Dutch text
    // Ends the shared language state before the temporary folder goes away.
    FinalizeLanguageModules();
}

TEST(DeviceUtils, ComputerNameIsTheHostName) {
    const QString name = GetComputerName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(name, QSysInfo::machineHostName());
}

TEST(GUIDUtils, CleanGuidStrings) {
    // A GUID without braces and hyphens: 32 digits, capitals only.
    const QRegularExpression hex(QStringLiteral("^[0-9A-F]{32}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString text = CreateCleanGUIDString();
        ASSERT_TRUE(hex.match(text).hasMatch()) << text.toStdString();
        seen.insert(text);
    }
    // The set drops duplicates, so 200 entries mean that no two texts were equal.
    EXPECT_EQ(seen.size(), 200);
    EXPECT_TRUE(EMPTY_GUID.isNull());
}
