// The language module and the language switch's cycle, on real compiled language files.
#include "QfmxTestPaths.h"
#include "TestSupport.h"
#include "uDM_Language.h"
#include "uDateTime.h"
#include "uIterativeLanguages.h"
#include "uLanguageUtils.h"

#include <QDateTime>
#include <QLocale>

#include <optional>

#ifndef QFMX_LANGUAGES_DIR
#error "the language tests need the compiled language files"
#endif

namespace {

// A Languages folder with English, German and a foreign French file.
struct TLanguagesFolder {
    // Copies the compiled files, so that the engine works on a folder holding just these three.
    TLanguagesFolder() {
        for (const char* name : {"en", "de", "fr"}) {
            const QString file = QString::fromLatin1(name) + QStringLiteral(".lng");
            Dir.Write(file, ReadFile(QStringLiteral(QFMX_LANGUAGES_DIR "/") + file));
        }
    }
    TTempDir Dir;
};

// Language modules for the length of one scope. Folder is a member, so it is filled before the
// constructor body points the engine at it, and it is destroyed only after the destructor body has
// finalized the modules. DM_Language is shared by the whole program, so two of these must not
// overlap.
struct TModules {
    TModules() {
        InitializeLanguageModules();
        DM_Language->LangManEngine.LanguageFolder = Folder.Dir.Path();
    }
    ~TModules() { FinalizeLanguageModules(); }
    TLanguagesFolder Folder;
};

} // namespace

TEST(DM_Language, LooksUpThroughTheLexiconsOrKeepsTheDutch) {
    const QString denied = QStringLiteral("Toegang geweigerd");
    EXPECT_EQ(InlineText(denied), denied); // no module: Dutch
    {
        // The inner scope ends the modules before the last check, which shows that InlineText
        // returns to the Dutch once they are gone.
        TModules modules;
        EXPECT_EQ(DM_Language->LangManEngine.Signature, QStringLiteral("QUILLMERE_LANGUAGE_FILE"));
        EXPECT_EQ(DM_Language->LangManEngine.DesignLanguageCode, QStringLiteral("nl"));
        // Having the files in the folder translates nothing yet; that takes the SetCurrentLanguage
        // call below.
        EXPECT_EQ(InlineText(denied), denied);
        ASSERT_TRUE(DM_Language->LangManEngine.SetCurrentLanguage(QStringLiteral("en")));
        EXPECT_EQ(InlineText(denied), QStringLiteral("Access denied"));
        EXPECT_EQ(MarkerText(QStringLiteral("Buiten de cirkel")), QStringLiteral("Outside the circle"));
        EXPECT_EQ(UnitText(denied), denied); // another lexicon, no translation there
        EXPECT_EQ(EngineText(denied), denied);
        // The engine's code maps onto the program's languages.
        EXPECT_EQ(TLanguageHelper::FromISO(DM_Language->LangManEngine.CurrentLanguageCode()),
                  TLanguage::lngEnglish);

        const QStringList marker = DM_Language->MarkerLexicon.Items();
        // The counts and the first and last items pin the contents and order of the lexicons, so a
        // text added or removed there has to be followed here. Items keep their placeholders, such
        // as %s, unfilled.
        EXPECT_EQ(marker.size(), 9);
        EXPECT_EQ(marker.front(),
                  QStringLiteral("De applicatie is de vorige keer (%s) niet goed afgesloten"));
        const QStringList inlineItems = DM_Language->InlineLexicon.Items();
        EXPECT_EQ(inlineItems.size(), 25);
        EXPECT_TRUE(inlineItems.contains(QStringLiteral("Ontvangen door bron %s (ID=%d)")));
        EXPECT_EQ(inlineItems.back(), QStringLiteral("Gegevens in de prullenbak"));
    }
    EXPECT_EQ(InlineText(denied), denied);
}

TEST(DM_Language, NumbersAndDatesFollowTheProgramsLanguageNotTheSystemLocale) {
    // The system runs under "C" (English month names, "." as decimal separator).
    const QLocale saved;
    // With "C" as the default, a formatter that used the system locale would give "6.5" and fail
    // the Dutch and German cases. The default holds for the whole process, hence the restore at
    // the end.
    QLocale::setDefault(QLocale::c());
    const TDateTime firstOfMarch = DateTimeFromQt(QDateTime(QDate(2025, 3, 1), QTime(12, 0)));
    struct TCase {
        const char* Code; // the engine's language; empty: no language module at all
        const char *Number, *Padded, *Date;
    } const cases[] = {
        {"", "6,5", "005,3", "1 mrt. 2025"}, // the design language
        {"nl", "6,5", "005,3", "1 mrt. 2025"},
        {"en", "6.5", "005.3", "1 Mar 2025"},
        {"de", "6,5", "005,3", "1 März 2025"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Code);
        // Stays empty for the case without a module. Declared inside the loop, it finalizes one
        // case's modules before the next case initializes its own.
        std::optional<TModules> modules;
        if (*c.Code) {
            modules.emplace();
            ASSERT_TRUE(DM_Language->LangManEngine.SetCurrentLanguage(QString::fromLatin1(c.Code)));
        }
        EXPECT_EQ(ProgramNumber(6.5, 1), QString::fromLatin1(c.Number));
        // The third argument pads the whole part with zeros: 5.25 becomes 5,3 and then 005,3.
        // Since 5.25 is exact in binary, it is a true tie.
        EXPECT_EQ(ProgramNumber(5.25, 1, 3), QString::fromLatin1(c.Padded)); // rounded half away from zero
        EXPECT_EQ(FormatDateTime(QStringLiteral("d mmm yyyy"), firstOfMarch, ProgramFormatSettings()),
                  QString::fromUtf8(c.Date));
    }
    QLocale::setDefault(saved);
}

TEST(IterativeLanguages, ListFollowsTheEngine) {
    TModules modules;
    TIterativeLanguages languages;
    // The folder has no Dutch file: NL is the engine's design language and stands first, ahead of
    // DE and EN.
    ASSERT_EQ(languages.Count(), 3); // the French file is not ours
    EXPECT_EQ(languages.Item(0).fISO, QStringLiteral("NL"));
    EXPECT_EQ(languages.Item(0).fName, QStringLiteral("Nederlands"));
    EXPECT_EQ(languages.Item(1).fISO, QStringLiteral("DE"));
    EXPECT_EQ(languages.Item(2).fISO, QStringLiteral("EN"));
    EXPECT_EQ(languages.Item(2).fName, QStringLiteral("English"));
    EXPECT_EQ(languages.SelectedCount(), 3);
    // Case is ignored here, as the item itself holds "EN".
    EXPECT_EQ(languages.IndexByISO(QStringLiteral("en")), 2);
    EXPECT_EQ(languages.IndexByISO(QStringLiteral("fr")), -1);

    // Each call replaces the selection instead of adding to it. Semicolons and spaces both
    // separate codes, and an unknown code such as "fr" is skipped, so "de fr" leaves DE alone.
    languages.SetLanguages(QStringLiteral("nl; en"));
    EXPECT_EQ(languages.SelectedCount(), 2);
    EXPECT_FALSE(languages.Item(1).fSelected);
    languages.SetLanguages(QStringLiteral("de fr"));
    EXPECT_EQ(languages.SelectedCount(), 1);
    EXPECT_TRUE(languages.Item(1).fSelected);
    languages.UnselectAll();
    EXPECT_EQ(languages.SelectedCount(), 0);
    languages.ResetLanguages();
    EXPECT_EQ(languages.SelectedCount(), 3);
}

// The search starts from the current language's place in the list, even if that language is not
// selected: with NL;EN selected and "de" current, the next is EN. It wraps at the end. With only
// EN selected there is nothing to cycle through, and the current code comes back as the engine
// gives it, in lower case.
TEST(IterativeLanguages, NextISOCyclesThroughTheSelection) {
    TModules modules;
    TLexiconEngine& engine = DM_Language->LangManEngine;
    TIterativeLanguages languages(engine); // NL, DE, EN
    const struct {
        const char* Selection; // empty: all
        const char* Current;
        const char* Next;
    } cases[] = {
        {"", "nl", "DE"},      {"", "de", "EN"},      {"", "en", "NL"},
        {"NL;EN", "nl", "EN"}, {"NL;EN", "en", "NL"}, {"NL;EN", "de", "EN"},
        {"EN", "nl", "nl"},    {"EN", "de", "de"},    {"DE;EN", "nl", "DE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Selection) + " / " + c.Current);
        // All cases share one list, so an empty selection has to select everything again or it
        // would inherit the previous case's choice.
        if (*c.Selection)
            languages.SetLanguages(QString::fromLatin1(c.Selection));
        else
            languages.SelectAll(true);
        ASSERT_TRUE(engine.SetCurrentLanguage(QString::fromLatin1(c.Current)));
        EXPECT_EQ(languages.NextISO(), QString::fromLatin1(c.Next));
    }
    // The switch follows its own advice all the way round.
    languages.SelectAll(true);
    ASSERT_TRUE(engine.SetCurrentLanguage(QStringLiteral("nl")));
    QStringList visited;
    // Three steps from nl through three languages must end on NL again. The upper-case code goes
    // straight back into the engine, so SetCurrentLanguage has to accept either case.
    for (int i = 0; i < 3; ++i) {
        const QString next = languages.NextISO();
        ASSERT_TRUE(engine.SetCurrentLanguage(next));
        visited << next;
    }
    EXPECT_EQ(visited, QStringList({QStringLiteral("DE"), QStringLiteral("EN"), QStringLiteral("NL")}));
}
