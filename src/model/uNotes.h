#pragma once

// Notes and their typed fields. A note is a position (TGeoPoint) with a title, a text,
// permissions and a list of fields; a collection's field list doubles as the definitions
// whose values are the defaults of new notes. Every change of a note reaches its
// collection through OnHasChanged, which saves the collection's file.

#include "uDateTime.h"
#include "uGeoPoint.h"
#include "uObject.h"
#include "uStreamUtils.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TNoteCollection;
class TNoteFields;

enum class TNoteFieldType : std::int32_t { nftNone, nftText, nftTextBlock, nftNumber, nftImages, nftYesNo };

enum class TFieldChange { fcAdd, fcRemove, fcUpdate };

// Pictures inside note records: the stored bytes are kept beside the decoded picture, so a
// record read from a file is written back exactly as it was. The stored size is checked
// against what the stream holds and the decoded picture against cMaxPictureSide before
// anything is allocated for it.
constexpr int cMaxPictureSide = 4096;
void ReadStoredPicture(TStream& aStream, QImage& aImage, QByteArray& aStoredBytes);
void WriteStoredPicture(TStream& aStream, const QImage& aImage, const QByteArray& aStoredBytes);

class TNoteField : public TObject {
public:
    TNoteField();

    TNoteFields* Parent = nullptr; // not owned

    const QUuid& ID() const { return fID; }
    void SetID(const QUuid& aID) { fID = aID; }
    const QString& Name() const { return fName; }
    TNoteFieldType Kind() const { return fKind; }
    const QString& Description() const { return fDescription; }
    const QString& Value() const { return fValue; }
    void SetName(const QString& aValue);
    void SetDescription(const QString& aValue);
    void SetKind(TNoteFieldType aValue);
    void SetValue(const QString& aValue);

    // "name = value", with " (description)" after it when there is a description.
    QString AsText() const;

    void SaveToStream(TStream* aStream) const;
    void LoadFromStream(TStream* aStream);
    void CopyFrom(const TNoteField* aField);
    void UpdateMetadata(const TNoteField* aField);
    void HasChanged();

    TNotifyEvent OnHasChanged;

private:
    QUuid fID;
    QString fName;
    TNoteFieldType fKind = TNoteFieldType::nftNone;
    QString fDescription;
    QString fValue;
};

class TNoteFields : public TObject {
public:
    TNoteFields() = default;
    TNoteFields(const TNoteFields&) = delete;
    TNoteFields& operator=(const TNoteFields&) = delete;

    int Count() const { return static_cast<int>(fItems.size()); }
    bool IsEmpty() const { return fItems.empty(); }
    TNoteField* Items(int aIndex) const { return fItems.at(static_cast<size_t>(aIndex)).get(); }
    TNoteField* operator[](int aIndex) const { return Items(aIndex); }
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }
    int IndexOf(const TNoteField* aField) const;

    TNoteField* NewField();
    TNoteField* AddField();
    void DoFieldChanged(TObject* Sender);
    TNoteField* FieldByID(const QUuid& aID) const;
    // Removes and frees the field; false when it is not in the list.
    bool Remove(TNoteField* aField);
    void Clear() { fItems.clear(); }
    void CopyFrom(const TNoteFields* aList);
    void SaveToStream(TStream* aStream) const;
    void LoadFromStream(TStream* aStream);

    TNotifyEvent OnHasChanged;

private:
    std::vector<std::unique_ptr<TNoteField>> fItems;
};

// What the chart's marker of a note has to offer: the link back to the note. The note owns
// its link and clears the marker's item when it forgets the marker or is freed, so a marker
// left on the map never leads to a freed note.
class TNoteMarker {
public:
    virtual ~TNoteMarker() = default;
    virtual void SetItem(TObject* aItem) = 0;
    // Takes the marker off the map (the note is being deleted).
    virtual void RemoveFromMap() {}
    // The marker takes the note's new title as its name.
    virtual void SetName(const QString& /*aName*/) {}
};

class TNote : public TGeoPoint {
public:
    explicit TNote(double aLat = 0, double aLng = 0);
    ~TNote() override;

    QString VersionIdentifier;
    std::int32_t Version() const { return fVersion; }
    TNoteFields& Fields() { return fFields; }
    const TNoteFields& Fields() const { return fFields; }

    bool CanMove() const { return fCanMove; }
    bool CanDelete() const { return fCanDelete; }
    bool CanEdit() const { return fCanEdit; }
    bool CanShare() const { return fCanShare; }
    bool SharedByMe() const { return fSharedByMe; }
    bool SharedWithMe() const { return fSharedWithMe; }
    TDateTime ShareDate() const { return fShareDate; }
    const QString& Author() const { return fAuthor; }
    TDateTime DateCreated() const { return fDateCreated; }
    TDateTime DateChanged() const { return fDateChanged; }
    const QString& Title() const { return fTitle; }
    const QString& Text() const { return fText; }
    TNoteCollection* Parent() const { return fParent; }
    void SetParent(TNoteCollection* aParent) { fParent = aParent; }
    TNoteMarker* Marker() const { return fMarker.get(); }
    bool Attached = true; // run-time only

    void SetTitle(const QString& aValue);
    void SetText(const QString& aValue);
    void SetAuthor(const QString& aValue);
    void SetCanDelete(bool aValue);
    void SetCanEdit(bool aValue);
    void SetCanMove(bool aValue) { fCanMove = aValue; }
    void SetCanShare(bool aValue) { fCanShare = aValue; }
    void SetSharedByMe(bool aValue);
    // Creation and change times are members the owner may set directly (an import keeps
    // the creation time of the note it came from).
    void SetDateCreated(TDateTime aValue) { fDateCreated = aValue; }
    void SetDateChanged(TDateTime aValue) { fDateChanged = aValue; }

    // The note's own picture (not owned), else its collection's picture, else none.
    const QImage* GetBitmap() const;
    void SetBitmap(const QImage* aPicture);
    void SetFields(const TNoteFields* aList);
    // The marker's item becomes this note; a marker it had before loses its item.
    void SetMarker(std::shared_ptr<TNoteMarker> aMarker);
    // The marker (which stays on the map) loses its item; the note has no marker after it.
    void DetachMarker();

    int GetIndex() const;
    // Title, text, an empty line and one line per field.
    QStringList GetAsText() const;
    QString AsText() const { return GetAsText().join(QStringLiteral("\r\n")); }

    void Assign(const TObject* aSrc) override;
    void ToStream(TStream* aStream) const override;
    void LoadFromStream(TStream* aStream) override;

    void PropagateFieldChanges(const TNoteFields* aDefinitions);
    void PropagateFieldChanges(const TNoteField* aField, TFieldChange aChange);

    TNotifyEvent OnFieldsChanged;

private:
    static std::int32_t _GetVersion(TStream& aStream);
    static QString _ValueOf(const std::vector<std::pair<QUuid, QString>>& aSnapshot, const QUuid& aID);

    mutable std::int32_t fVersion = 0;
    TNoteFields fFields;
    bool fCanMove = true;
    bool fCanDelete = true;
    bool fCanEdit = true;
    bool fCanShare = true;
    bool fSharedByMe = false;
    bool fSharedWithMe = false;
    TDateTime fShareDate = 0;
    QString fAuthor;
    TDateTime fDateCreated = 0;
    TDateTime fDateChanged = 0;
    QString fTitle;
    QString fText;
    const QImage* fBitmap = nullptr; // set by SetBitmap, not owned
    QImage fStoredBitmap;            // a picture met in a stored record
    QByteArray fStoredBitmapBytes;
    TNoteCollection* fParent = nullptr;
    std::shared_ptr<TNoteMarker> fMarker;
};

class TNotes : public TObject {
public:
    enum class TAction { naAdded, naRemoved };
    using TNotifyNote = std::function<void(TObject* Sender, TNote* aNote, TAction aAction)>;

    TNotes() = default;
    TNotes(const TNotes&) = delete;
    TNotes& operator=(const TNotes&) = delete;

    int Count() const { return static_cast<int>(fItems.size()); }
    bool IsEmpty() const { return fItems.empty(); }
    TNote* Items(int aIndex) const { return fItems.at(static_cast<size_t>(aIndex)).get(); }
    TNote* operator[](int aIndex) const { return Items(aIndex); }
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }
    int IndexOf(const TNote* aNote) const;

    TNote* Add(std::unique_ptr<TNote> aNote);
    // Removes and frees the note; returns its former index or -1.
    int Remove(TNote* aNote);
    void Clear();

    void PropagateFieldChanges(const TNoteFields* aDefinitions);
    void PropagateFieldChanges(const TNoteField* aField, TFieldChange aChange);
    void SetCanDelete(bool aValue);
    void SetCanEdit(bool aValue);
    void SetCanShare(bool aValue);
    // -1 when every note has the flag (also for no notes), 1 when none has it, 0 otherwise.
    std::int32_t GetCanDelete() const;
    std::int32_t GetCanEdit() const;
    std::int32_t GetCanShare() const;

    TNotifyNote OnNotify;

private:
    std::int32_t Tally(bool (TNote::*aFlag)() const) const;
    std::vector<std::unique_ptr<TNote>> fItems;
};
