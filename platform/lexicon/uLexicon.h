#pragma once

// The program's own localisation engine. User texts are written in Dutch (the design
// language) and looked up where they are used; a lexicon is one translation context, the
// Dutch text its source text. Translations are Qt translation files (compiled .qm content)
// named "<language>.lng" in a Languages folder (see LanguageFolders). A file counts as one
// of ours only when it holds the signature entry: context "LanguageFile", source "Signature",
// translated as the engine's signature text; the entries "Name" and "Code" of that context
// give the language's display name and two-letter code (else the file's base name is the
// code). A text without a translation stays Dutch.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

class QTranslator;

struct TLexiconLanguage {
    QString Name;     // as the language calls itself ("English")
    QString Code;     // two-letter lower-case code ("en")
    QString FileName; // empty for the design language
};

class TLexiconEngine {
public:
    TLexiconEngine();
    ~TLexiconEngine();
    TLexiconEngine(const TLexiconEngine&) = delete;
    TLexiconEngine& operator=(const TLexiconEngine&) = delete;

    QString DesignLanguageCode = QStringLiteral("nl");
    QString DesignLanguageName = QStringLiteral("Nederlands");
    QString DefaultLanguage = QStringLiteral("Nederlands");
    QString LanguageFileExt = QStringLiteral(".lng");
    QString Signature;
    // The one folder of the language files when set (tests, a copy run from a folder of its own).
    QString LanguageFolder;
    // The user's own folder of language files, searched first; empty for none.
    QString UserLanguageFolder;
    // The program's folder under the installed data folders ("share/<name>/Languages"); empty
    // for none.
    QString DataFolderName;
    // Qt's translations folder (its "qt_<code>.qm" files); empty means the one Qt was built with.
    QString QtTranslationsFolder;

    // Where language files are looked for, in this order: LanguageFolder alone when it is set;
    // otherwise UserLanguageFolder, "share/<DataFolderName>/Languages" of the prefix the program
    // runs from and then of each of the system's data folders ($XDG_DATA_DIRS), and last
    // "Languages" beside the program (the build tree). Folders that do not exist are listed too.
    QStringList LanguageFolders() const;
    // The design language first, then every valid language file of the folders by code; of two
    // files of one language the one in the earlier folder counts.
    std::vector<TLexiconLanguage> Languages() const;

    QString CurrentLanguageCode() const;
    QString CurrentLanguageName() const;
    // Switches to the language with this code (case-insensitive). The design language needs
    // no file. False, and nothing changes, when no valid file of that language exists. On a
    // switch the translations are installed in the application, so windows receive a
    // LanguageChange event and retranslate themselves; Qt's own texts (the buttons and labels of
    // its dialogs) follow through ApplyQtTranslations.
    bool SetCurrentLanguage(const QString& aCode);
    // Installs Qt's own translation for the current language in the application, in place of
    // the one installed before. False when Qt has none for it (English, or the translations
    // are not installed): Qt's texts are then English.
    bool ApplyQtTranslations();

    // The translation of aSource in aContext for the current language, or aSource itself.
    // Safe from any thread.
    QString Translate(const char* aContext, const QString& aSource) const;

private:
    bool LoadFile(const QString& aPath, QTranslator& aTranslator, TLexiconLanguage& aLanguage) const;

    mutable std::mutex fLock;
    std::shared_ptr<QTranslator> fTranslator;   // null while the design language is current
    std::unique_ptr<QTranslator> fQtTranslator; // Qt's own texts; null when none is installed
    TLexiconLanguage fCurrent;
};

class TLexicon {
public:
    // aContext must outlive the lexicon (a string literal).
    TLexicon(TLexiconEngine& aEngine, const char* aContext) : fEngine(aEngine), fContext(aContext) {}

    const char* Context() const { return fContext; }
    QString Translate(const QString& aDutch) const { return fEngine.Translate(fContext, aDutch); }
    QString operator()(const QString& aDutch) const { return Translate(aDutch); }

    // Registers a text that code elsewhere looks up, so that translators see it.
    void DefineItem(const QString& aDutch);
    QStringList Items() const;

private:
    TLexiconEngine& fEngine;
    const char* fContext;
    mutable std::mutex fLock;
    QStringList fItems;
};
