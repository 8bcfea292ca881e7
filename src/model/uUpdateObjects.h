#pragma once

// Catalogues of installed data files ("catalog.json" in the layers and the overlays folder):
// which file is installed in which version. The layer list and the overlays own one each;
// the update service copies them at the start of a fetch and hands the updated copy back.
// The catalogue classes live beside the settings tree, which owns them; the online services
// use them from here.

#include "uDateTime.h"
#include "uObject.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

enum class TFileAction { faNone, faOverwrite, faBackup };

class TFileCatalogItem : public TObject {
public:
    TFileCatalogItem();
    void Assign(const TFileCatalogItem& aSource);

    QString fFilename; // without folder
    QString fTitle;
    QString fNotes;
    std::int32_t fVersionMajor = 0;
    std::int32_t fVersionMinor = 0;
    TFileAction fAction = TFileAction::faOverwrite;
    TDateTime fPubDate = 0; // local time
    QString fImageBase64;
    QString fLocalFile;
    TObject* fTagObject = nullptr; // not owned, not stored
};

// An owning list of catalogue items.
class TFileCatalog : public TObject {
public:
    TFileCatalog() = default;
    TFileCatalog(const TFileCatalog&) = delete;
    TFileCatalog& operator=(const TFileCatalog&) = delete;

    int Count() const { return static_cast<int>(fItems.size()); }
    TFileCatalogItem* Item(int aIndex) const { return fItems.at(static_cast<std::size_t>(aIndex)).get(); }
    TFileCatalogItem* Add(std::unique_ptr<TFileCatalogItem> aItem);
    TFileCatalogItem* Add() { return Add(std::make_unique<TFileCatalogItem>()); }
    void Clear() { fItems.clear(); }
    // The first item whose file name equals aFilename, letter case ignored; null when none.
    TFileCatalogItem* ItemByFilename(const QString& aFilename) const;

    bool fAllowLocalFiles = false;

protected:
    std::vector<std::unique_ptr<TFileCatalogItem>> fItems;
};

class TLocalCatalog : public TFileCatalog {
public:
    TLocalCatalog() = default;

    // Replaces the items with copies of aSource's items (file name and flags stay).
    void Assign(const TFileCatalog& aSource);

    // The catalogue as JSON: {"items": [...], "allowLocalFiles": …, "filename": …}, each item
    // with filename, title, notes, versionMajor, versionMinor, action, pubDate (ISO 8601 in
    // UTC), imageBase64 and localFile.
    QString ToJSON() const;
    // Replaces the content with the catalogue in aJSON; raises EQuillError for text that is
    // no catalogue (the content is then unchanged).
    void FromJSON(const QString& aJSON);
    // Writes ToJSON() as UTF-8 to fFilename, through a temporary file renamed over the old
    // one; raises EQuillError when it cannot.
    void SaveAsJSON() const;
    // Reads a catalogue file (UTF-8; older files in the Windows code page are read too);
    // raises EQuillError for a file that cannot be read or parsed.
    void LoadFromJSONFile(const QString& aFilename);

    QString fFilename; // full name of the JSON file
};
