#pragma once

// A note collection: named notes that share field definitions, a marker picture,
// permissions, a zoom range and cluster settings, kept in one ".nte" file (or, for the
// notes of a track, inside the track file). Every change of a note saves the file at once.

#include "uClusterSettings.h"
#include "uDateTime.h"
#include "uNotes.h"
#include "uObject.h"
#include "uPropertyID.h"
#include "uStreamUtils.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TNoteCollection;

enum class TNoteCollectionKind : std::int32_t { ncUserNotes, ncTrackNotes, ncUserLayer };

// "_usernotes", "_tracknotes", "_userlayer"; empty for any other value. The chart view names
// the collection's marker group with it.
QString ToString(TNoteCollectionKind aKind);

using TCollectionEvent = std::function<void(TObject* Sender, TNoteCollection* aCollection)>;
using TCollectionProgressEvent =
    std::function<void(TObject* Sender, TNoteCollection* aCollection, int aCount, int aPosition)>;
using TCollectionErrorEvent =
    std::function<void(TObject* Sender, TNoteCollection* aCollection, int aCode, const QString& aMsg)>;

// What a collection needs of the list that holds it and names its file: the notes folder
// (TNoteCollections) implements it.
class TNoteCollectionList {
public:
    virtual ~TNoteCollectionList() = default;
    virtual QString GetRootDir() const = 0;
    // A free file name (without folder) in the notes folder for a collection called aName.
    virtual QString RequestFilename(const QString& aName) = 0;
    virtual TNoteCollection* CollectionByName(const QString& aName) const = 0;
    // Passes a change of a listed collection on as a settings change report.
    virtual void NotifyCollectionChange(TNoteCollection* aCollection, TPropID aProperty) = 0;
};

// What a map group of the chart view is to the collection: not owned, not stored.
class TNoteShapes {
public:
    virtual ~TNoteShapes() = default;
};

class TNoteCollection : public TObject {
public:
    TNoteCollection();
    ~TNoteCollection() override;
    TNoteCollection(const TNoteCollection&) = delete;
    TNoteCollection& operator=(const TNoteCollection&) = delete;

    // The error code of every failed import.
    static constexpr int cImportErrorCode = 104;
    // More notes than any stored collection can hold are refused when reading.
    static constexpr std::int32_t cMinNoteRecordSize = 149;

    // -- content
    virtual TNote* Add();
    int Remove(TNote* aNote);
    void Clear();
    int Count() const { return fNotes.Count(); }
    bool IsEmpty() const { return fNotes.IsEmpty(); }
    TNote* First() const;
    TNote* Last() const;
    void CopyFrom(TNoteCollection* aCollection);
    void PropagateFieldChanges();
    void PropagateFieldChanges(const TNoteField* aField, TFieldChange aChange);

    // -- files
    QString GetFullFilename() const;
    QString FullFilename() const { return GetFullFilename(); }
    bool FileAvailable() const;
    void LoadFromFile();
    void LoadFromFile(const QString& aFilename);
    void LoadFromStream(TStream* aStream, std::int32_t aVersion);
    virtual void ToStream(TStream* aStream);
    void SaveToStream(TStream* aStream);
    // Writes the collection through a temporary file renamed over the old one. False, with
    // an error in the log and the collection still marked changed, when it was not saved.
    bool SaveToFile(const QString& aFilename = QString());
    void SaveToTrash();
    static QString RestoreFromTrash(const QString& aFilename);
    bool Import(const QString& aFilename);

    // -- change tracking
    bool GetHasChanged() const;
    bool HasChanged() const { return GetHasChanged(); }
    void SetHasChanged(bool aValue);
    void NotifyChange(TPropID aProperty);
    void DoNoteChanged(TObject* Sender);
    void DoNotify(TObject* Sender, TNote* aNote, TNotes::TAction aAction);
    void DisableUpdate() { fDoUpdate = false; }
    void EnableUpdate() { fDoUpdate = true; }
    bool DoUpdate() const { return fDoUpdate; }

    // -- members
    QString VersionIdentifier;
    std::int32_t Version() const { return fVersion; }
    const QString& MenuName() const { return fMenuName; }
    TNoteFields& Fields() { return fFields; }
    const TNoteFields& Fields() const { return fFields; }
    const QString& Author() const { return fAuthor; }
    const QString& Copyright() const { return fCopyright; }
    TDateTime DateCreated() const { return fDateCreated; }
    TDateTime DateLastChanged() const { return fDateLastChanged; }
    void SetDateCreated(TDateTime aValue) { fDateCreated = aValue; }
    void SetDateLastChanged(TDateTime aValue) { fDateLastChanged = aValue; }
    const QString& Name() const { return fName; }
    const QString& Description() const { return fDescription; }
    bool Visible() const { return fVisible; }
    const QImage& Bitmap() const { return fBitmap; }
    TNoteCollectionList* Parent() const { return fParent; }
    void SetParent(TNoteCollectionList* aParent) { fParent = aParent; }
    TNotes& Notes() { return fNotes; }
    const TNotes& Notes() const { return fNotes; }
    const QString& Filename() const { return fFilename; }
    void SetFilename(const QString& aFilename) { fFilename = aFilename; }
    bool FileEstablished() const { return fFileEstablished; }
    bool CanEditItems() const { return fCanEditItems; }
    bool CanEditStructure() const { return fCanEditStructure; }
    bool CanDelete() const { return fCanDelete; }
    bool CanShare() const { return fCanShare; }
    bool IsPinned() const { return fIsPinned; }
    TNoteCollectionKind Kind() const { return fKind; }
    QString GroupName; // run-time only
    bool SaveAfterChange = true;
    TClusterSettings& ClusterSettings() { return fClusterSettings; }
    const TClusterSettings& ClusterSettings() const { return fClusterSettings; }
    std::uint8_t MinZoom() const { return fMinZoom; }
    std::uint8_t MaxZoom() const { return fMaxZoom; }
    TNoteShapes* Shapes = nullptr; // run-time only, not owned
    TObject* TagObject = nullptr;  // run-time only
    std::int32_t Tag = 0;          // run-time only

    void SetName(const QString& aValue);
    void SetDescription(const QString& aValue);
    void SetAuthor(const QString& aValue);
    void SetCopyright(const QString& aValue);
    void SetMenuName(const QString& aValue);
    void SetCanDelete(bool aValue);
    void SetCanEditStructure(bool aValue);
    void SetCanEditItems(bool aValue);
    void SetCanShare(bool aValue);
    void SetIsPinned(bool aValue);
    void SetMinZoom(std::uint8_t aValue);
    void SetMaxZoom(std::uint8_t aValue);
    void SetBitmap(const QImage& aPicture);
    void SetVisible(bool aValue);

    TNotifyEvent OnHasChanged;
    TCollectionProgressEvent OnImport_Progress;
    TCollectionErrorEvent OnImport_Error;
    TCollectionEvent OnImport_End;
    TCollectionEvent OnImport_Begin;

protected:
    // A note made by Add before the kind adds its own defaults.
    TNote* AddNote();
    // Kind and marker picture of a subclass.
    void SetKindAndPicture(TNoteCollectionKind aKind, const char* aResourceName);

    std::int32_t fVersion = 1;
    TNoteCollectionKind fKind = TNoteCollectionKind::ncUserNotes;
    TClusterSettings fClusterSettings;

private:
    // Reads the file; on a damaged file raises when aRaise, otherwise logs and keeps what
    // was read. LoadFromFile raises for collections of a list only.
    void _LoadFromFile(bool aRaise);

    QString fMenuName;
    TNoteFields fFields;
    QString fAuthor;
    QString fCopyright;
    TDateTime fDateCreated = 0;
    TDateTime fDateLastChanged = 0;
    QString fName;
    QString fDescription;
    bool fVisible = false;
    QImage fBitmap;
    QByteArray fBitmapBytes; // the picture as stored in the file read, written back unchanged
    bool fHasChanged = false;
    bool fDoUpdate = true;
    TNoteCollectionList* fParent = nullptr;
    TNotes fNotes;
    QString fFilename;
    bool fFileEstablished = false;
    bool fCanEditItems = true;
    bool fCanEditStructure = true;
    bool fCanDelete = true;
    bool fCanShare = true;
    bool fIsPinned = false;
    std::uint8_t fMinZoom = 9;
    std::uint8_t fMaxZoom = 20;
};

class TUserNotes : public TNoteCollection {
public:
    TUserNotes();
    TNote* Add() override;
};

class TTrackNotes : public TNoteCollection {
public:
    TTrackNotes();
    TNote* Add() override;
};

class TUserLayer : public TNoteCollection {
public:
    TUserLayer();
    TNote* Add() override;
};
