#pragma once

// The documents of the update server that the settings keep: the offer of a program version
// (TApp), the short message for the user (TMicroMessage) and the catalogues of downloadable
// data files ("catalog.json" in the layers and the overlays folder: which file is installed
// in which version). The layer list and the overlays own one catalogue each; the update
// service copies them at the start of a fetch and hands the updated copy back. All of them
// are plain data holders without locks: their owners decide on which thread they are used.

#include "uDateTime.h"
#include "uObject.h"
#include "uObjectJSON.h"
#include "uStreamUtils.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The picture of a document that came without one: a 1 x 1 PNG.
extern const QString cDefaultImageBase64;

enum class TFileAction { faNone, faOverwrite, faBackup };

struct TFileActionHelper {
    // "faOverwrite", "faBackup"; faNone is the empty text.
    static QString ToString(TFileAction aValue);
    // Exact comparison; any other text gives faNone.
    static TFileAction FromString(const QString& aText);
};

// The offer of a program version as the update server sends it.
class TApp : public TObject {
public:
    TApp();
    void SetImageBase64(const QString& aValue); // empty: the default picture
    QString AsJSON() const;
    // Replaces the fields by those of aJSON; a missing key keeps the field. Raises EQuillError
    // for text that is no such object.
    void FromJSON(const QString& aJSON);
    void LoadFromStream(TStream* aStream, int aVersion);
    void SaveToStream(TStream* aStream) const;

    QString fTitle;
    QString fBody;
    TDateTime fDate;
    std::int32_t fVersionMajor = 0;
    std::int32_t fVersionMinor = 0;
    bool fHighPriority = false;
    QString fURL; // where the installer is downloaded
    QString fImageBase64;
};

// A short message for the user, shown from its from-date to its to-date.
class TMicroMessage : public TObject {
public:
    TMicroMessage();
    void SetImageBase64(const QString& aValue);
    QString AsJSON() const;
    void FromJSON(const QString& aJSON);
    void LoadFromStream(TStream* aStream, int aVersion);
    void SaveToStream(TStream* aStream) const;

    QString fTitle;
    QString fImageBase64;
    TDateTime fFromDate;
    TDateTime fToDate;
};

class TFileCatalogItem : public TObject {
public:
    TFileCatalogItem();
    // Every field, the local file and the tag included (a working copy of a catalogue).
    void Assign(const TFileCatalogItem& aSource);
    // Every field but the local file and the tag; nothing for null.
    void CopyFrom(const TFileCatalogItem* aItem);
    // True for null, or for the same file name (letter case ignored) in a lower version.
    bool IsNewer(const TFileCatalogItem* aItem) const;
    void SetImageBase64(const QString& aValue);
    QString AsJSON() const;
    // Fills the item from one catalogue entry object; raises EQuillError on a wrong value.
    void ReadJSON(const class TObjectJSONReader& aReader);
    void LoadFromStream(TStream* aStream, int aVersion);
    void SaveToStream(TStream* aStream) const;

    QString fFilename; // without folder: the identity of the entry
    QString fTitle;
    QString fNotes;
    std::int32_t fVersionMajor = 0;
    std::int32_t fVersionMinor = 0;
    TFileAction fAction = TFileAction::faOverwrite;
    TDateTime fPubDate = 0;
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
    void Delete(int aIndex) { fItems.erase(fItems.begin() + aIndex); }
    // The first item whose file name equals aFilename, letter case ignored; null when none.
    TFileCatalogItem* ItemByFilename(const QString& aFilename) const;
    // The first item whose local file equals aFilename exactly; null when none.
    TFileCatalogItem* ItemByLocalFilename(const QString& aFilename) const;
    bool HasLocalFile(const QString& aFilename) const { return ItemByLocalFilename(aFilename) != nullptr; }
    // The list becomes copies (CopyFrom) of aSource's items, with its allow-local-files flag.
    void Assign(const TFileCatalog& aSource);
    // Sorts the items by title (letter case ignored), then gives the JSON form.
    QString AsJSON();
    // Replaces the content with the catalogue in aJSON: the "listHelper" form, and the older
    // form with an "items" array. Raises EQuillError (the content is then unchanged).
    virtual void FromJSON(const QString& aJSON);
    // Appends the stored items.
    void LoadFromStream(TStream* aStream, int aVersion);
    void SaveToStream(TStream* aStream) const;

    bool fAllowLocalFiles = false;

protected:
    // The keys of the list itself, after those of a derived class.
    void ListFields(TJSONFields& aFields) const;
    void ReadList(const class TObjectJSONReader& aReader,
                  std::vector<std::unique_ptr<TFileCatalogItem>>& aItems, bool& aAllowLocalFiles) const;

    std::vector<std::unique_ptr<TFileCatalogItem>> fItems;
};

class TLocalCatalog : public TFileCatalog {
public:
    TLocalCatalog() = default;

    // Replaces the items with full copies (Assign) of aSource's items; the file name and the
    // flags stay, as the working copies of the update service need it.
    void Assign(const TFileCatalog& aSource);
    // The folder of fFilename, with a trailing separator.
    QString GetPath() const;
    QString Path() const { return GetPath(); }

    // The catalogue as JSON, in list order.
    QString ToJSON() const;
    void FromJSON(const QString& aJSON) override;
    // Writes ToJSON() and a CR LF as UTF-8 to fFilename, through a temporary file renamed
    // over the old one; raises EQuillError when it cannot.
    void SaveAsJSON() const;
    // Reads a catalogue file (UTF-8; older files in the Windows code page are read too);
    // raises EQuillError for a file that cannot be read or parsed.
    void LoadFromJSONFile(const QString& aFilename);

    QString fFilename; // full name of the JSON file
};
