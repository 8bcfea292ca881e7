#pragma once

// The cycle of the main window's language switch through the languages the user selected.

#include "uLexicon.h"
#include "uObject.h"

#include <QString>

#include <memory>
#include <vector>

class TIterativeLanguage : public TObject {
public:
    TIterativeLanguage(const QString& aName, const QString& aISO) : fName(aName), fISO(aISO.toUpper()) {}
    QString fName;         // the engine's name of the language
    QString fISO;          // its code in upper case
    bool fSelected = true; // every language takes part until the user says otherwise
};

class TIterativeLanguages : public TObject {
public:
    // On the engine of DM_Language (which must exist), or on the given one.
    TIterativeLanguages();
    explicit TIterativeLanguages(TLexiconEngine& aEngine);

    void Initialize();
    void ResetLanguages() { Initialize(); }
    int IndexByISO(const QString& aISO) const;
    void SelectAll(bool aValue);
    void UnselectAll() { SelectAll(false); }
    int SelectedCount() const;
    // Selects exactly the languages named in a list such as "NL;EN" (also split at blanks,
    // compared without regard to case).
    void SetLanguages(const QString& aLanguagesISO);
    // The code to switch to after the engine's current language.
    QString NextISO() const;

    int Count() const { return static_cast<int>(fItems.size()); }
    TIterativeLanguage& Item(int aIndex) { return *fItems.at(aIndex); }
    const TIterativeLanguage& Item(int aIndex) const { return *fItems.at(aIndex); }

private:
    TLexiconEngine& fEngine;
    std::vector<std::unique_ptr<TIterativeLanguage>> fItems;
};
