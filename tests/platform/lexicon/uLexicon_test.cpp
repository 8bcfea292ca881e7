// The lexicon engine on real compiled language files in a temporary Languages folder.
#include "QfmxTestPaths.h"
#include "TestSupport.h"
#include "uLexicon.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>

#include <atomic>
#include <thread>

namespace {

// Both the engine's Signature setting and the language files have to agree on this text. With
// another signature Languages() is expected to shrink to a single entry.
const QString kSignature = QStringLiteral("QUILLMERE_LANGUAGE_FILE");

// A Languages folder with the compiled fixtures and some files that are not language files.
struct TLanguagesFolder {
    // Copies three compiled files with proper names, yet the tests expect only en and de to be
    // listed. The fr file is there to be rejected for its contents, since its name and extension
    // look right.
    TLanguagesFolder() {
        for (const char* name : {"en", "de", "fr"}) {
            const QString file = QString::fromLatin1(name) + QStringLiteral(".lng");
            Dir.Write(file, ReadFile(QStringLiteral(QFMX_LANGUAGES_DIR "/") + file));
        }
        // Each decoy differs in one way: wrong contents, a wrong extension, or no contents. The
        // .bak file is a byte copy of the good en.lng, so only its name can rule it out.
        Dir.Write(QStringLiteral("garbage.lng"), QByteArray("not a translation file at all"));
        Dir.Write(QStringLiteral("en.lng.bak"), ReadFile(QStringLiteral(QFMX_LANGUAGES_DIR "/en.lng")));
        Dir.Write(QStringLiteral("empty.lng"), QByteArray());
    }
    // Tests declare the folder before the engine. Locals are destroyed in reverse order, so the
    // engine goes first, while the folder object still exists.
    TTempDir Dir;
};

// Counts language switches as the application sees them. Installed as an event filter on the
// application object, it also gets the events of other objects, so it has to check the receiver.
class TLanguageChangeCounter : public QObject {
public:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
        // Without the receiver check, a LanguageChange event sent to another object would be
        // counted as well.
        if (aWatched == QCoreApplication::instance() && aEvent->type() == QEvent::LanguageChange)
            ++Count;
        // Returning false passes the event on. Returning true would swallow it, and the
        // application would never handle the switch.
        return false;
    }
    int Count = 0;
};

} // namespace

TEST(LexiconEngine, ListsOnlyTheProgramsOwnLanguageFiles) {
    TLanguagesFolder folder;
    TLexiconEngine engine;
    engine.Signature = kSignature;
    engine.LanguageFolder = folder.Dir.Path();
    const std::vector<TLexiconLanguage> languages = engine.Languages();
    // Asserted, not just expected, because the indexing below would run past the end of a shorter
    // list. Three is Dutch, which has no file, plus de and en.
    ASSERT_EQ(languages.size(), 3u);
    EXPECT_EQ(languages[0].Code, QStringLiteral("nl"));
    EXPECT_EQ(languages[0].Name, QStringLiteral("Nederlands"));
    EXPECT_TRUE(languages[0].FileName.isEmpty());
    EXPECT_EQ(languages[1].Code, QStringLiteral("de")); // code from the file name
    EXPECT_EQ(languages[1].Name, QStringLiteral("Deutsch"));
    EXPECT_EQ(languages[2].Code, QStringLiteral("en"));
    EXPECT_EQ(languages[2].Name, QStringLiteral("English"));

    // Without the program's signature no file counts.
    engine.Signature = QStringLiteral("SOMETHING_ELSE");
    // Dutch needs no file, so one entry remains even when no file qualifies.
    EXPECT_EQ(engine.Languages().size(), 1u);
    engine.LanguageFolder = folder.Dir.File(QStringLiteral("missing"));
    EXPECT_EQ(engine.Languages().size(), 1u);
}

TEST(LexiconEngine, TranslatesPerLexiconAndFallsBackToDutch) {
    TLanguagesFolder folder;
    TLexiconEngine engine;
    engine.Signature = kSignature;
    engine.LanguageFolder = folder.Dir.Path();
    // Two lexicons share one engine and so one current language, but each looks texts up under its
    // own context name.
    TLexicon inlineLexicon(engine, "InlineLexicon");
    TLexicon markerLexicon(engine, "MarkerLexicon");
    TLanguageChangeCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);

    const QString denied = QStringLiteral("Toegang geweigerd");
    EXPECT_EQ(engine.CurrentLanguageCode(), QStringLiteral("nl"));
    EXPECT_EQ(inlineLexicon(denied), denied);

    // The code is accepted in capitals and reported back in lower case.
    ASSERT_TRUE(engine.SetCurrentLanguage(QStringLiteral("EN")));
    EXPECT_EQ(engine.CurrentLanguageCode(), QStringLiteral("en"));
    EXPECT_EQ(engine.CurrentLanguageName(), QStringLiteral("English"));
    EXPECT_EQ(inlineLexicon(denied), QStringLiteral("Access denied"));
    // The whole Dutch text is the lookup key, placeholders included, and the translation has to
    // keep %s and %d in the same order for later formatting.
    EXPECT_EQ(inlineLexicon(QStringLiteral("Ontvangen door bron %s (ID=%d)")),
              QStringLiteral("Received by source %s (ID=%d)"));
    EXPECT_EQ(markerLexicon(QStringLiteral("Buiten de cirkel")), QStringLiteral("Outside the circle"));
    // Each lexicon is its own context, and untranslated texts stay Dutch.
    EXPECT_EQ(markerLexicon(denied), denied);
    EXPECT_EQ(inlineLexicon(QStringLiteral("Geen NMEA ontvangen")), QStringLiteral("Geen NMEA ontvangen"));
    // QString treats null and empty as equal, so this checks that no text comes back, not that the
    // result is null.
    EXPECT_EQ(inlineLexicon(QString()), QString());
    // How many events one switch causes is left open: at least one is required, and later checks
    // compare with this snapshot.
    const int afterEnglish = counter.Count;
    EXPECT_GE(afterEnglish, 1);

    // A foreign file and an unknown code change nothing.
    EXPECT_FALSE(engine.SetCurrentLanguage(QStringLiteral("fr")));
    EXPECT_FALSE(engine.SetCurrentLanguage(QStringLiteral("xx")));
    // An empty code is refused like an unknown one; it does not mean a return to Dutch.
    EXPECT_FALSE(engine.SetCurrentLanguage(QString()));
    EXPECT_EQ(engine.CurrentLanguageCode(), QStringLiteral("en"));
    EXPECT_EQ(inlineLexicon(denied), QStringLiteral("Access denied"));
    EXPECT_EQ(counter.Count, afterEnglish);

    ASSERT_TRUE(engine.SetCurrentLanguage(QStringLiteral("de")));
    EXPECT_EQ(inlineLexicon(denied), QStringLiteral("Zugriff verweigert"));
    ASSERT_TRUE(engine.SetCurrentLanguage(QStringLiteral("nl")));
    EXPECT_EQ(inlineLexicon(denied), denied);
    EXPECT_GT(counter.Count, afterEnglish);
    QCoreApplication::instance()->removeEventFilter(&counter);
}

// Installed, the program finds its language files in the user's data folder and in the system's
// data folders, not beside itself in /usr/bin; the user's file of a language wins. The build
// tree's folder beside the program comes last.
TEST(LexiconEngine, LooksInTheUsersAndTheInstalledDataFolders) {
    TTempDir root;
    const QString user = root.File(QStringLiteral("home/data/Kestrava/QuillmereFMX/Languages"));
    const QString system = root.File(QStringLiteral("usr/share"));
    const QString installed = system + QStringLiteral("/quillmerefmx/Languages");
    // QFile::copy does not create folders, hence the mkpath. ASSERT_TRUE needs a function
    // returning void, and on failure it leaves only this lambda, not the test.
    const auto copy = [](const char* aName, const QString& aFolder) {
        QDir().mkpath(aFolder);
        const QString file = QString::fromLatin1(aName) + QStringLiteral(".lng");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QFMX_LANGUAGES_DIR "/") + file, aFolder + u'/' + file));
    };
    // English exists in both folders and German only in the installed one, so the list shows both
    // precedence and the search going on to later folders.
    copy("en", user);
    copy("en", installed);
    copy("de", installed);
    // An unset variable reads as an empty array and is put back as an empty value, which the XDG
    // rules treat as unset.
    const QByteArray savedDirs = qgetenv("XDG_DATA_DIRS");
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
    // The colon separates two system folders. Nothing is created under opt/share, yet it is
    // expected in the folder list, so candidates are listed whether or not they exist.
    qputenv("XDG_DATA_DIRS",
            (system + QStringLiteral(":") + root.File(QStringLiteral("opt/share"))).toLocal8Bit());
    qputenv("XDG_DATA_HOME", root.File(QStringLiteral("home/data")).toLocal8Bit());

    TLexiconEngine engine;
    engine.Signature = kSignature;
    engine.UserLanguageFolder = user;
    engine.DataFolderName = QStringLiteral("quillmerefmx");
    const QString programDir = QCoreApplication::applicationDirPath();
    const QStringList folders = engine.LanguageFolders();
    const QStringList expected = {
        user,
        QDir::cleanPath(programDir + QStringLiteral("/../share/quillmerefmx/Languages")),
        installed,
        root.File(QStringLiteral("opt/share/quillmerefmx/Languages")),
        programDir + QStringLiteral("/Languages"),
    };
    EXPECT_EQ(folders, expected);

    const std::vector<TLexiconLanguage> languages = engine.Languages();
    // English is found twice but listed once, giving nl, de and en.
    ASSERT_EQ(languages.size(), 3u);
    EXPECT_EQ(languages[1].Code, QStringLiteral("de"));
    EXPECT_EQ(languages[1].FileName, installed + QStringLiteral("/de.lng"));
    EXPECT_EQ(languages[2].Code, QStringLiteral("en"));
    EXPECT_EQ(languages[2].FileName, user + QStringLiteral("/en.lng"));
    ASSERT_TRUE(engine.SetCurrentLanguage(QStringLiteral("de")));
    EXPECT_EQ(engine.Translate("InlineLexicon", QStringLiteral("Toegang geweigerd")),
              QStringLiteral("Zugriff verweigert"));

    // A folder set by hand is the only one.
    engine.LanguageFolder = installed;
    EXPECT_EQ(engine.LanguageFolders(), QStringList{installed});
    EXPECT_EQ(engine.Languages()[2].FileName, installed + QStringLiteral("/en.lng"));

    qputenv("XDG_DATA_DIRS", savedDirs);
    qputenv("XDG_DATA_HOME", savedHome);
}

// Qt's own texts (here the file dialog's) follow the current language when Qt has a
// translation for it, and are Qt's English otherwise.
TEST(LexiconEngine, QtsOwnTextsFollowTheLanguage) {
    TLanguagesFolder folder;
    TLexiconEngine engine;
    engine.Signature = kSignature;
    engine.LanguageFolder = folder.Dir.Path();
    // A lambda, so that each call looks the text up again through the translators installed at
    // that moment.
    const auto lookIn = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
    ASSERT_EQ(lookIn(), QStringLiteral("Look in:"));
    // The engine starts in Dutch, so this first call already brings in Dutch. Later switches carry
    // Qt's texts along without calling it again.
    ASSERT_TRUE(engine.ApplyQtTranslations())
        << "Qt's translations (qt6-translations-l10n) are not installed";
    EXPECT_EQ(lookIn(), QStringLiteral("Zoeken in:"));
    ASSERT_TRUE(engine.SetCurrentLanguage(QStringLiteral("de")));
    EXPECT_EQ(lookIn(), QStringLiteral("Suchen in:"));
    ASSERT_TRUE(engine.SetCurrentLanguage(QStringLiteral("en")));
    EXPECT_EQ(lookIn(), QStringLiteral("Look in:"));

    // Without Qt's translations the dialogs stay English, and the switch itself still works.
    engine.QtTranslationsFolder = folder.Dir.File(QStringLiteral("missing"));
    ASSERT_TRUE(engine.SetCurrentLanguage(QStringLiteral("nl")));
    // A missing Qt translation is reported only here; SetCurrentLanguage above still returned
    // true. The German and Dutch texts must not linger either.
    EXPECT_FALSE(engine.ApplyQtTranslations());
    EXPECT_EQ(lookIn(), QStringLiteral("Look in:"));
}

TEST(LexiconEngine, LookupsFromWorkersDuringASwitch) {
    TLanguagesFolder folder;
    TLexiconEngine engine;
    engine.Signature = kSignature;
    engine.LanguageFolder = folder.Dir.Path();
    TLexicon lexicon(engine, "InlineLexicon");
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> lookups{0};
    std::thread worker([&] {
        while (!stop) {
            const QString text = lexicon(QStringLiteral("Poort niet gevonden"));
            // A lookup may fall before or after a switch, so both texts are right. Anything else,
            // such as an empty or mixed text, counts as wrong.
            if (text != QStringLiteral("Poort niet gevonden") && text != QStringLiteral("Port not found"))
                ++wrong;
            ++lookups;
        }
    });
    // Even rounds switch to English and odd ones to Dutch, so every round is a real change and
    // round 19 ends in Dutch.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(engine.SetCurrentLanguage(i % 2 ? QStringLiteral("nl") : QStringLiteral("en")));
    // Zero wrong answers would also hold if the worker had never run, so a minimum number of
    // lookups is required first.
    EXPECT_TRUE(WaitFor([&] { return lookups > 100; }));
    stop = true;
    // The worker uses lexicon, engine and the counters by reference, so it must have ended before
    // they go out of scope.
    worker.join();
    EXPECT_EQ(wrong, 0);
}

TEST(Lexicon, DefinedItemsAreKeptOnceInOrder) {
    TLexiconEngine engine;
    TLexicon lexicon(engine, "MarkerLexicon");
    lexicon.DefineItem(QStringLiteral("Geen positie ontvangen"));
    lexicon.DefineItem(QStringLiteral("Buiten de cirkel"));
    // Defining a text again neither adds a second entry nor moves the first one to the end.
    lexicon.DefineItem(QStringLiteral("Geen positie ontvangen"));
    EXPECT_EQ(lexicon.Items(),
              QStringList({QStringLiteral("Geen positie ontvangen"), QStringLiteral("Buiten de cirkel")}));
    // Compares characters; EXPECT_EQ on C strings would compare pointers.
    EXPECT_STREQ(lexicon.Context(), "MarkerLexicon");
}
