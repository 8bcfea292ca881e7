#pragma once

// The program's own localisation engine. User texts are written in Dutch (the design
// language) and looked up where they are used; a lexicon is one translation context, the
// Dutch text its source text. Translations are Qt translation files (compiled .qm content)
// named "<language>.lng" in the Languages folder. A file counts as one of ours only when it
// holds the signature entry: context "LanguageFile", source "Signature", translated as the
// engine's signature text; the entries "Name" and "Code" of that context give the
// language's display name and two-letter code (else the file's base name is the code).
// A text without a translation stays Dutch.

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
    // Absolute folder of the language files; empty means "Languages" beside the program.
    QString LanguageFolder;

    QString ResolvedLanguageFolder() const;
    // The design language first, then every valid language file of the folder by code.
    std::vector<TLexiconLanguage> Languages() const;

    QString CurrentLanguageCode() const;
    QString CurrentLanguageName() const;
    // Switches to the language with this code (case-insensitive). The design language needs
    // no file. False, and nothing changes, when no valid file of that language exists. On a
    // switch the translations are installed in the application, so windows receive a
    // LanguageChange event and retranslate themselves.
    bool SetCurrentLanguage(const QString& aCode);

    // The translation of aSource in aContext for the current language, or aSource itself.
    // Safe from any thread.
    QString Translate(const char* aContext, const QString& aSource) const;

private:
    bool LoadFile(const QString& aPath, QTranslator& aTranslator, TLexiconLanguage& aLanguage) const;

    mutable std::mutex fLock;
    std::shared_ptr<QTranslator> fTranslator; // null while the design language is current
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
