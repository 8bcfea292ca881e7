#pragma once

// The help documents of the library folder: PDF documents in the folder itself and HTML
// pages in a sub-folder per language ("nl", "en" …). Each document appears once, as its
// newest file; files are named "<identifier>-<title>.<ext>", the identifier being two letters
// and an eight-digit date ("HT20260302"). Part of the application settings group, which
// loads and saves its one key (section "application_library") and passes on the language.
// Main thread only.

#include "uLanguageUtils.h"

#include <QString>

#include <memory>
#include <vector>

class TIniFile;

enum class TLibraryItemKind { lkNone, lkKnowledge, lkHowto };

class TLocalLibraryItem {
public:
    const QString& Title() const { return fTitle; }
    void SetTitle(const QString& aValue) { fTitle = aValue; }
    const QString& Filename() const { return fFilename; }
    void SetFilename(const QString& aValue) { fFilename = aValue; }
    TLibraryItemKind Kind() const { return fKind; }
    void SetKind(TLibraryItemKind aValue) { fKind = aValue; }

private:
    QString fFilename; // full file name
    QString fTitle;
    TLibraryItemKind fKind = TLibraryItemKind::lkNone;
};

// A file considered while the library is listed.
struct TLibraryCandidate {
    QString DocumentID;
    int Version = 0;
    QString Filename;
    bool IsRootFile = false; // in the library folder itself: a PDF
};

class TLocalLibrary {
public:
    TLocalLibrary() = default;
    TLocalLibrary(const TLocalLibrary&) = delete;
    TLocalLibrary& operator=(const TLocalLibrary&) = delete;

    void LoadProperties(TIniFile* aIniFile);
    void SaveProperties(TIniFile* aIniFile) const;

    const QString& RootDir() const { return fRootDir; }
    void SetRootDir(const QString& aValue);
    TLanguage Language() const { return fLanguage; }
    void SetLanguage(TLanguage aValue);
    // Lists the folders again; a missing library folder leaves the list as it was.
    void RefreshLibrary();
    // The library folder joined with the language's ISO code; empty without a language.
    QString GetLanguageDir() const;

    int Count() const { return static_cast<int>(fItems.size()); }
    TLocalLibraryItem* Item(int aIndex) const { return fItems.at(static_cast<std::size_t>(aIndex)).get(); }

    // The identifier and version of a document file name: "HT20260302-Title.pdf" gives
    // ("HT20260302", 20260302); any other name gives (its base name, 0). False (empty, 0)
    // only for an empty base name.
    static bool TryParseDocumentFilename(const QString& aFilename, QString& aIdentifier, int& aVersion);
    QString FullPathByID(const QString& aIdentifier) const;
    bool HasDocument(const QString& aIdentifier) const { return !FullPathByID(aIdentifier).isEmpty(); }
    TLocalLibraryItem* GetDocument(const QString& aIdentifier) const;
    bool TryGetDocument(const QString& aIdentifier, QString& aPath) const;
    // An entry, else a PDF in the library folder, else an HTML page in the language folder.
    bool HasContent() const;

    static const QString cSection;

private:
    QString fRootDir;
    TLanguage fLanguage = TLanguage::lngNone;
    std::vector<std::unique_ptr<TLocalLibraryItem>> fItems;
};
