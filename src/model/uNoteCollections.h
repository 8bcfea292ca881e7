#pragma once

// The note collections of the notes folder (the user's own notes and every user layer) as
// a settings group: the folder and the sort order live in the "notes" section of the main
// ini file. The group checks and loads the folder, names new files, imports ".nte" and GPX
// files as new user layers and takes layers back from the trash.

#include "uNoteCollection.h"
#include "uSettingsObject.h"
#include "uSortOrders.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

using TImportFileEvent = std::function<void(TObject* Sender, const QString& aFilename)>;
using TImportLogEvent = std::function<void(TObject* Sender, int aCode, const QString& aMsg)>;

class TNoteCollections : public TSettingsObject, public TNoteCollectionList {
public:
    explicit TNoteCollections(TIniFile* aIniFile);
    ~TNoteCollections() override;

    // Import error codes.
    static constexpr int cErrNothingImported = 100;
    static constexpr int cErrSomeImported = 101;
    static constexpr int cErrFileNotFound = 102;
    static constexpr int cErrUnsupportedFormat = 103;
    static constexpr int cErrNotImported = 104;

    const std::vector<TNoteCollection*>& NoteCollections() const { return fNoteCollections; }
    int Count() const { return static_cast<int>(fNoteCollections.size()); }
    const QString& RootDir() const { return fRootDir; }
    QString GetRootDir() const override { return fRootDir; }
    void SetRootDir(const QString& aFolder);
    TSortOrder SortOrder() const { return fSortOrder; }
    void SetSortOrder(TSortOrder aOrder);
    TUserNotes* UserNotes() const { return fUserNotes; }

    TNoteCollection* Add(TNoteCollectionKind aKind);
    int Add(TNoteCollection* aCollection);
    int Remove(TNoteCollection* aCollection);
    TNoteCollection* CollectionByName(const QString& aName) const override;
    TUserNotes* GetUserNotes();
    TUserNotes* CreateUserNotes();
    TNoteCollection* NewImportCollection();

    QString RequestFilename(const QString& aName) override;
    TNoteCollection* ImportCollection(const QString& aFilename);
    void ImportCollections(const QStringList& aFiles);
    TNoteCollection* AddRestoredUserLayer(const QString& aFilename);
    void ValidateCollections();
    void RefreshCollections();

    void NotifyCollectionChange(TNoteCollection* aCollection, TPropID aProperty) override;

    TNotifyEvent OnBeforeRefreshCollections;
    TNotifyEvent OnImportCollections_Begin;
    TNotifyEvent OnImportCollections_End;
    TImportFileEvent OnImportCollections_Progress;
    TImportLogEvent OnImportCollections_Error;
    TCollectionEvent OnImportCollection_Begin;
    TCollectionEvent OnImportCollection_End;
    TCollectionProgressEvent OnImportCollection_Progress;
    TCollectionErrorEvent OnImportCollection_Error;

    // The base name that a collection called aName gets: every character a file name
    // cannot hold (on any system the files may travel to), path separators and ".."
    // become "_", and overlong names are cut.
    static QString _Sanitize(const QString& aName);

protected:
    void _LoadProperties() override;
    void _SaveProperties() override;
    void _FactoryReset() override;

private:
    void RaiseError(int aCode, const QString& aMsg);
    TNoteCollection* MakeForFile(const QString& aFullPath);
    void FreeCollection(TNoteCollection* aCollection, bool aWrite);
    void FreeAll();

    std::vector<TNoteCollection*> fNoteCollections; // freed by the group itself
    QString fRootDir;
    TSortOrder fSortOrder = TSortOrder::soNone;
    TUserNotes* fUserNotes = nullptr;
};
