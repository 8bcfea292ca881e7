#include "SettingsTestSupport.h"

#include "uAppSettings.h"
#include "uIniFile.h"
#include "uLocalLibrary.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct TEntry {
    QString Title;
    QString File; // relative to the library folder
    TLibraryItemKind Kind;
    bool operator==(const TEntry&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TEntry& e) {
    return os << e.Title.toStdString() << " | " << e.File.toStdString() << " | " << static_cast<int>(e.Kind);
}

std::vector<TEntry> Entries(const TLocalLibrary& aLibrary) {
    std::vector<TEntry> result;
    const QDir root(aLibrary.RootDir());
    for (int i = 0; i < aLibrary.Count(); ++i)
        result.push_back({aLibrary.Item(i)->Title(), root.relativeFilePath(aLibrary.Item(i)->Filename()),
                          aLibrary.Item(i)->Kind()});
    return result;
}

const QString cLibraryFixture = FixturePath("library");

TEST(LocalLibrary, DocumentFileNamesGiveIdentifierAndVersion) {
    struct TCase {
        const char* Name;
        bool Result;
        const char* Identifier;
        int Version;
    };
    const TCase cases[] = {
        {"/lib/HT20260302-Kaart instellen.pdf", true, "HT20260302", 20260302},
        {"HT20260302-a-b.html", true, "HT20260302", 20260302},
        {"HT20260302.pdf", true, "HT20260302", 0},
        {"handleiding.pdf", true, "handleiding", 0},
        {"AB1234567X-raar.pdf", true, "AB1234567X-raar", 0},
        {"HT2026030-kort.pdf", true, "HT2026030-kort", 0},     // first part 9 characters
        {"HT+2026030-teken.pdf", true, "HT+2026030-teken", 0}, // a sign is no digit
        {"-los.pdf", true, "-los", 0},
        {"/lib/.pdf", false, "", 0},
        {"", false, "", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QString id = "stale";
        int version = -1;
        EXPECT_EQ(TLocalLibrary::TryParseDocumentFilename(c.Name, id, version), c.Result);
        EXPECT_EQ(id, c.Identifier);
        EXPECT_EQ(version, c.Version);
    }
}

TEST(LocalLibrary, ListsTheNewestFileOfEachDocumentPerLanguage) {
    TLocalLibrary library;
    library.SetLanguage(TLanguage::lngDutch);
    library.SetRootDir(cLibraryFixture);
    EXPECT_EQ(library.GetLanguageDir(), cLibraryFixture + "/nl");
    const std::vector<TEntry> dutch = {
        {"AB1234567X-raar", "AB1234567X-raar.pdf", TLibraryItemKind::lkKnowledge},
        {"handleiding", "handleiding.pdf", TLibraryItemKind::lkKnowledge},
        {"HT20260302-Kaart instellen", "HT20260302-Kaart instellen.pdf", TLibraryItemKind::lkKnowledge},
        {"KN20230101-Motor", "KN20230101-Motor.pdf", TLibraryItemKind::lkKnowledge},
        {"KN20240510-Motor", "KN20240510-Motor.pdf", TLibraryItemKind::lkKnowledge},
        {"Ankeren voor beginners", "nl/HT20250101-Ankeren.html", TLibraryItemKind::lkHowto},
    };
    EXPECT_EQ(Entries(library), dutch);

    // The fixed how-to of the map settings: its PDF, found whatever the letter case.
    QString path;
    EXPECT_TRUE(library.TryGetDocument("ht20260302", path));
    EXPECT_EQ(path, cLibraryFixture + "/HT20260302-Kaart instellen.pdf");
    EXPECT_TRUE(library.HasDocument("HT20250101"));
    EXPECT_EQ(library.GetDocument("HT20250101")->Title(), "Ankeren voor beginners");
    EXPECT_EQ(library.FullPathByID("handleiding"), cLibraryFixture + "/handleiding.pdf");
    EXPECT_FALSE(library.TryGetDocument("HT19990101", path));
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(library.GetDocument("HT19990101"), nullptr);
    EXPECT_TRUE(library.HasContent());

    // Another language: its own pages, the same PDFs.
    library.SetLanguage(TLanguage::lngEnglish);
    std::vector<TEntry> english(dutch.begin(), dutch.end() - 1);
    english.push_back({"Anchoring", "en/HT20250101-Anchoring.html", TLibraryItemKind::lkHowto});
    EXPECT_EQ(Entries(library), english);
    library.SetLanguage(TLanguage::lngGerman); // no "de" folder
    EXPECT_EQ(Entries(library), std::vector<TEntry>(dutch.begin(), dutch.end() - 1));
}

TEST(LocalLibrary, MissingFoldersAndContent) {
    TLogCapture log;
    TTempDir dir;
    TLocalLibrary library;
    library.SetLanguage(TLanguage::lngDutch);
    library.SetRootDir(cLibraryFixture);
    ASSERT_EQ(library.Count(), 6);
    library.SetRootDir(dir.File("gone"));
    EXPECT_EQ(library.Count(), 6); // a missing folder leaves the list
    EXPECT_TRUE(log.Text().contains(
        QString("TLocalLibrary.RefreshLibrary: path not found: '%1'").arg(dir.File("gone"))));

    struct TCase {
        const char* Name;
        std::function<void()> Setup;
        bool HasContent;
    };
    const TCase cases[] = {
        {"empty folder", [] {}, false},
        {"a page in another language", [&] { WriteFile(dir.File("lib/en/x.html"), "<title>x</title>"); },
         false},
        {"a page in the language", [&] { WriteFile(dir.File("lib/nl/y.html"), "<title>y</title>"); }, true},
        {"a PDF", [&] { WriteFile(dir.File("lib/Z.PDF"), "%PDF"); }, true},
    };
    QDir().mkpath(dir.File("lib/en"));
    QDir().mkpath(dir.File("lib/nl"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Setup();
        TLocalLibrary fresh;
        fresh.SetLanguage(TLanguage::lngDutch);
        fresh.SetRootDir(dir.File("lib"));
        EXPECT_EQ(fresh.HasContent(), c.HasContent);
    }
    TLocalLibrary none;
    none.SetRootDir(dir.File("missing"));
    EXPECT_FALSE(none.HasContent());
}

TEST(LocalLibrary, RootDirIsKeptInTheApplicationSettings) {
    TTempDir dir;
    TIniFile ini(dir.File("Quillmere.ini"));
    TLocalLibrary library;
    library.LoadProperties(nullptr); // ignored
    library.SetRootDir(cLibraryFixture);
    library.SaveProperties(&ini);
    EXPECT_EQ(ini.ReadString("application_library", "RootDir", ""), cLibraryFixture);
    library.SetRootDir(dir.File("missing"));
    library.SaveProperties(&ini);
    EXPECT_FALSE(ini.SectionExists("application_library"));

    // Through the application group: loaded with it, told the language by it.
    const QString text = QString("[application_library]\nRootDir=%1\n").arg(cLibraryFixture);
    TSettingsFixture fx(text.toUtf8());
    fx.Root->LoadProperties();
    TAppSettings* app = fx.Root->AppSettings();
    app->SetLanguage(TLanguage::lngEnglish);
    ASSERT_NE(app->LocalLibrary(), nullptr);
    EXPECT_EQ(app->LocalLibrary()->RootDir(), cLibraryFixture);
    EXPECT_EQ(app->LocalLibrary()->GetDocument("HT20250101")->Title(), "Anchoring");
    app->SetHasChanged(true);
    fx.Root->SaveProperties();
    EXPECT_TRUE(QString::fromUtf8(ReadFile(fx.IniPath))
                    .contains("[application_library]\nRootDir=" + cLibraryFixture));
}

} // namespace
