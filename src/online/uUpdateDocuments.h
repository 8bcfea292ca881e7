#pragma once

// The documents of the update server that the update service reads during a run: the master
// control file (TEndpoints: which document holds which update type, below which base URL) and
// the pointer documents of the notices to mariners (TNtM) and of the chart-area catalogue
// (TAreaCatalog). The announcement, the micro message and the file catalogues are kept by the
// settings and live with them (uUpdateObjects). Plain data holders without locks.

#include "uStreamUtils.h"
#include "uUpdateTypes.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <vector>

class TEndpoint : public TObject {
public:
    TEndpoint(TUpdateType aType, const QString& aValue);

    TUpdateType UpdateType() const { return fUpdateType; }
    const QString& URL() const { return fURL; }
    bool Enabled() const { return fEnabled; }
    void SetEnabled(bool aValue) { fEnabled = aValue; }

    // The type token and the URL.
    void LoadFromStream(TStream* aStream, int aVersion);
    void SaveToStream(TStream* aStream) const;

private:
    TUpdateType fUpdateType;
    QString fURL; // the document's path below the base URL
    bool fEnabled = true;
};

// The master control file. Several entries of one type may exist; lookups take the first.
class TEndpoints : public TObject {
public:
    TEndpoints() = default;
    TEndpoints(const TEndpoints&) = delete;
    TEndpoints& operator=(const TEndpoints&) = delete;

    // A new list read from the master control file's JSON (keys matched exactly); null for
    // text that is no JSON object, or when a value has the wrong kind (logged). The caller
    // owns the result.
    static std::unique_ptr<TEndpoints> FromJSON(const QString& aJSON);

    TEndpoint* AddEndpoint(TUpdateType aType, const QString& aValue);
    TEndpoint* ByType(TUpdateType aType) const;
    bool HasEndpoint(TUpdateType aType) const { return ByType(aType) != nullptr; }
    // The base URL followed directly by the entry's path; empty when there is no entry.
    QString FullPath(TUpdateType aType) const;
    // Enables exactly the entries whose type is in aTypes (all when aTypes holds utAll).
    void Update(TUpdateTypes aTypes);
    // The four keys, indented by two spaces per level, with the enabled entries only.
    QString AsJSON() const;
    // Clears the list first; the entries read are disabled.
    void LoadFromStream(TStream* aStream, int aVersion);
    void SaveToStream(TStream* aStream) const;

    int Count() const { return static_cast<int>(fItems.size()); }
    TEndpoint* Item(int aIndex) const { return fItems.at(static_cast<std::size_t>(aIndex)).get(); }
    void Clear() { fItems.clear(); }

    const QString& Filename() const { return fFilename; }
    void SetFilename(const QString& aValue) { fFilename = aValue; }
    const QString& BuildID() const { return fBuildID; }
    void SetBuildID(const QString& aValue) { fBuildID = aValue; }
    const QString& BaseURL() const { return fBaseURL; }
    void SetBaseURL(const QString& aValue) { fBaseURL = aValue; }

private:
    std::vector<std::unique_ptr<TEndpoint>> fItems;
    QString fBuildID;
    QString fBaseURL;
    QString fFilename;
};

// A member a server's document must hold, and its kind.
enum class TMemberKind { mkString, mkInteger, mkBoolean, mkArray };
struct TRequiredMember {
    const char* Name;
    TMemberKind Kind;
};
// Empty when aJSON is a JSON object holding every one of aMembers with its kind (names matched
// as the documents' readers match them: regardless of case, with or without the "f");
// otherwise what is wrong, for the log. The documents' readers give a missing member its
// default, so a document that lacks what it must say (an empty object, an HTML page) would
// replace the user's data with those defaults: it is a failed download instead.
QString MissingMembers(const QString& aJSON, std::initializer_list<TRequiredMember> aMembers);

// Where the notices XML is.
class TNtM : public TObject {
public:
    QString AsJSON() const;
    // Raises EQuillError for text that is no such object.
    void FromJSON(const QString& aJSON);
    void LoadFromStream(TStream* aStream, int aVersion);
    void SaveToStream(TStream* aStream) const;

    QString fURL;
};

// Where the remote chart-area catalogue and the area files are.
class TAreaCatalog : public TObject {
public:
    QString AsJSON() const;
    void FromJSON(const QString& aJSON);
    // The root is read only for a version above 1; it is always written.
    void LoadFromStream(TStream* aStream, int aVersion);
    void SaveToStream(TStream* aStream) const;

    QString fURL;
    QString fRoot;
};
