#pragma once

// The language module: the lexicon engine with the program's design language and language
// files, and the lexicons through which every window and unit looks up its Dutch texts.

#include "uFormatSettings.h"
#include "uLanguageUtils.h"
#include "uLexicon.h"
#include "uObject.h"

#include <QString>

class TDM_Language : public TObject {
public:
    TDM_Language();

    TLexiconEngine LangManEngine;
    TLexicon UnitLexicon; // texts of the foundation units (titles, version texts)
    TLexicon GlobalLexicon;
    TLexicon InlineLexicon; // texts looked up in code all over the program
    TLexicon HelperLexicon;
    TLexicon MarkerLexicon;

private:
    void DataModuleCreate();
    // Registers the Dutch texts that code elsewhere looks up, so that the language files
    // carry translations for them.
    void DefineLexiconItems();
};

// The second lexicon module of the boat-data engine; it shares the language engine.
class TDM_EngineLanguage : public TObject {
public:
    explicit TDM_EngineLanguage(TLexiconEngine& aEngine);
    TLexicon InlineLexicon;
};

// Created by the shell at start-up, before any window, and freed at shutdown.
extern TDM_Language* DM_Language;
extern TDM_EngineLanguage* DM_EngineLanguage;
void InitializeLanguageModules();
void FinalizeLanguageModules();

// Lookups at the point of use: the translation for the current language, the Dutch text
// itself while the modules do not exist (tools, tests) or no translation exists.
QString UnitText(const QString& aDutch);
QString GlobalText(const QString& aDutch);
QString InlineText(const QString& aDutch);
inline QString InlineText(const char16_t* aDutch) {
    return InlineText(QString::fromUtf16(aDutch));
}
QString HelperText(const QString& aDutch);
QString MarkerText(const QString& aDutch);
QString EngineText(const QString& aDutch);

// The language the program shows its texts in: the language engine's current one. Dutch, the
// design language, while the modules do not exist or when the engine shows a language the
// program has no number and date formats for.
TLanguage ProgramLanguage();
// The format settings of that language. Every number and date a user reads (instruments,
// positions, the ruler, labels, dates on pages) is written in these, whatever locale the
// system runs under; files and web data keep their own fixed settings. Main thread only.
const TFormatSettings& ProgramFormatSettings();
// aValue with exactly aDecimals decimals and at least aMinIntDigits integer digits (zeros in
// front), in those settings, without thousand grouping: "6,5" in Dutch, "6.5" in English.
QString ProgramNumber(double aValue, int aDecimals, int aMinIntDigits = 1);
