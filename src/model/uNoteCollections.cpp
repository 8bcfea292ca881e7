/*
 * Holds the collections of one notes folder, owns them, and keeps list and folder in step. Setting
 * the root folder first test-loads every note file and renames the damaged ones, then frees the
 * list and builds it anew from the folder. Collections call back through their parent pointer for
 * folder, free file names and change reports, so they must be freed while the list still exists.
 * Imports put a new user layer into the list first and take it out again when reading fails.
 * Collections that are discarded go through FreeCollection without writing, so that they cannot
 * touch a file.
 */
#include "uNoteCollections.h"

#include "uAtomicFile.h"
#include "uDirectories.h"
#include "uFileUtils.h"
#include "uFormat.h"
#include "uGPXIO.h"
#include "uGPXMapper.h"
#include "uIniFile.h"
#include "uLogging.h"
#include "uNoteFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
const QString cSection = QStringLiteral("notes");
const QString cKeyRootDir = QStringLiteral("RootDir");
const QString cKeySortOrder = QStringLiteral("SortOrder");
// Leaves room in a 255-byte file name for " (n)" and ".nte".
constexpr int cMaxBaseNameBytes = 200;

QString NameOnly(const QString& aPath) {
    return QFileInfo(aPath).fileName();
}

// Compares the cleaned absolute paths as text: "x/../a.nte" equals "a.nte", but links are not
// resolved and case counts.
bool SamePath(const QString& a, const QString& b) {
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}
} // namespace

TNoteCollections::TNoteCollections(TIniFile* aIniFile) : TSettingsObject(aIniFile) {}

TNoteCollections::~TNoteCollections() {
    FreeAll();
}

// Deleting a changed collection saves it, so aWrite = false disarms that twice: no file name to
// write to and no changed mark. It does not take the collection out of the list; callers use
// Remove first where it is listed.
void TNoteCollections::FreeCollection(TNoteCollection* aCollection, bool aWrite) {
    if (!aCollection)
        return;
    if (!aWrite) {
        // Not written back: a collection that failed to load must never overwrite its file.
        aCollection->SetFilename(QString());
        aCollection->SetHasChanged(false);
    }
    delete aCollection;
}

void TNoteCollections::FreeAll() {
    std::vector<TNoteCollection*> all;
    // The list is emptied before the first delete, because destructors may save and raise events,
    // and a handler looking at the list must not find collections already freed.
    all.swap(fNoteCollections);
    fUserNotes = nullptr;
    for (TNoteCollection* c : all)
        FreeCollection(c, true);
}

// ---- settings --------------------------------------------------------------------------

void TNoteCollections::_LoadProperties() {
    if (!fIniFile)
        return;
    // This is more than an assignment: it checks the folder and loads all collections from it,
    // with gNotesDir standing in when no folder is stored.
    SetRootDir(ReadString(cSection, cKeyRootDir, gNotesDir));
    fSortOrder = TSortOrderFromOrdinal(ReadInteger(cSection, cKeySortOrder, 0));
    fHasChanged = false;
}

void TNoteCollections::_SaveProperties() {
    if (!fIniFile)
        return;
    // A folder that does not exist is not stored. Erasing the section makes the next load fall
    // back to gNotesDir, and the sort order must be written after it or it would be lost as well.
    if (QFileInfo(fRootDir).isDir())
        WriteString(cSection, cKeyRootDir, fRootDir);
    else
        EraseSection(cSection);
    WriteInteger(cSection, cKeySortOrder, static_cast<int>(fSortOrder));
    fHasChanged = false;
}

void TNoteCollections::_FactoryReset() {
    Log(QStringLiteral("TNoteCollections.FactoryReset"), TLogLevel::llInfo);
    if (!fIniFile)
        return;
    // With the section gone, reading finds the defaults: gNotesDir as folder and 0 as sort order.
    EraseSection(cSection);
    LoadProperties();
}

// Validation has to come first, as it renames the damaged files before the refresh reads the
// folder. Pointers to collections obtained earlier are invalid after the refresh. The setting
// itself is written only by _SaveProperties, whereas SetSortOrder writes at once.
void TNoteCollections::SetRootDir(const QString& aFolder) {
    fRootDir = aFolder;
    ValidateCollections();
    RefreshCollections();
}

void TNoteCollections::SetSortOrder(TSortOrder aOrder) {
    fSortOrder = aOrder;
    if (fIniFile)
        WriteInteger(cSection, cKeySortOrder, static_cast<int>(fSortOrder));
}

// ---- the list --------------------------------------------------------------------------

TNoteCollection* TNoteCollections::Add(TNoteCollectionKind aKind) {
    TNoteCollection* made = nullptr;
    switch (aKind) {
    case TNoteCollectionKind::ncUserNotes: {
        auto* notes = new TUserNotes();
        notes->SetParent(this);
        notes->SetFilename(RequestFilename(QStringLiteral("_usernotes")));
        notes->SetIsPinned(true);
        // Pinning has marked the collection changed; the reset keeps an untouched, empty one from
        // being written when it is freed.
        notes->SetHasChanged(false);
        // A second reference into the list, not an owner. The newest user notes replace an earlier
        // one here, although that one stays in the list.
        fUserNotes = notes;
        made = notes;
        break;
    }
    case TNoteCollectionKind::ncUserLayer:
        made = new TUserLayer();
        break;
    case TNoteCollectionKind::ncTrackNotes:
        return nullptr;
    }
    made->SetParent(this);
    fNoteCollections.push_back(made);
    return made;
}

// Takes over ownership and returns the index. The collection must not be in the list already,
// since FreeAll deletes each entry and would delete it twice.
int TNoteCollections::Add(TNoteCollection* aCollection) {
    if (!aCollection)
        return -1;
    aCollection->SetParent(this);
    fNoteCollections.push_back(aCollection);
    return static_cast<int>(fNoteCollections.size()) - 1;
}

// Only takes the collection out of the list; the caller then owns it and has to free it. Null or
// an unlisted collection gives -1.
int TNoteCollections::Remove(TNoteCollection* aCollection) {
    if (!aCollection)
        return -1;
    if (fUserNotes == aCollection)
        fUserNotes = nullptr;
    const auto it = std::find(fNoteCollections.begin(), fNoteCollections.end(), aCollection);
    if (it == fNoteCollections.end())
        return -1;
    const int index = static_cast<int>(it - fNoteCollections.begin());
    fNoteCollections.erase(it);
    return index;
}

// Exact, case-sensitive comparison; with equal names the first in the list wins.
TNoteCollection* TNoteCollections::CollectionByName(const QString& aName) const {
    for (TNoteCollection* c : fNoteCollections)
        if (c->Name() == aName)
            return c;
    return nullptr;
}

// Creates the user notes on first use, so the result is not null. Updates are switched on in case
// they were left off by MakeForFile.
TUserNotes* TNoteCollections::GetUserNotes() {
    if (!fUserNotes)
        Add(TNoteCollectionKind::ncUserNotes);
    fUserNotes->EnableUpdate();
    return fUserNotes;
}

// Adds another collection even when user notes exist already, and makes it the current one.
TUserNotes* TNoteCollections::CreateUserNotes() {
    Add(TNoteCollectionKind::ncUserNotes);
    fUserNotes->SetIsPinned(true);
    return fUserNotes;
}

// The handlers are copied at this moment, so assigning new ones to the list later does not reach
// this collection. It is already listed before anything is read, and a failed import must
// therefore remove and free it.
TNoteCollection* TNoteCollections::NewImportCollection() {
    TNoteCollection* c = Add(TNoteCollectionKind::ncUserLayer);
    c->OnImport_Begin = OnImportCollection_Begin;
    c->OnImport_Progress = OnImportCollection_Progress;
    c->OnImport_End = OnImportCollection_End;
    c->OnImport_Error = OnImportCollection_Error;
    return c;
}

void TNoteCollections::NotifyCollectionChange(TNoteCollection* aCollection, TPropID aProperty) {
    NotifyChange(aCollection, aProperty);
}

// ---- file names ------------------------------------------------------------------------

QString TNoteCollections::_Sanitize(const QString& aName) {
    QString result;
    result.reserve(aName.size());
    for (QChar c : aName) {
        const bool bad = c.unicode() < 0x20 || c == u'/' || c == u'\\' || c == u':' || c == u'*' ||
                         c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|' || c.unicode() == 0x7F;
        result += bad ? QChar(u'_') : c;
    }
    // No ".." may survive, so the name can never step out of the notes folder, and no
    // leading dot, which would hide the file.
    while (result.contains(QStringLiteral("..")))
        result.replace(QStringLiteral(".."), QStringLiteral("_"));
    if (result.startsWith(u'.'))
        result[0] = u'_';
    // Measured in UTF-8 bytes, not characters: 150 letters "ä" take 300 bytes and are cut to 100
    // letters. With ".nte" a full name has 204 bytes, which leaves 51 for a number.
    while (result.toUtf8().size() > cMaxBaseNameBytes)
        result.chop(1);
    if (result.trimmed().isEmpty())
        result = QStringLiteral("_");
    return result;
}

// Returns the name without its folder, as collections keep it and GetFullFilename puts the folder
// in front.
QString TNoteCollections::RequestFilename(const QString& aName) {
    const QString name = _Sanitize(aName) + QStringLiteral(".nte");
    return NameOnly(GetUniqueFilename(fRootDir, QString(), name));
}

// ---- folder check and load -------------------------------------------------------------

TNoteCollection* TNoteCollections::MakeForFile(const QString& aFullPath) {
    // The class has to be chosen from the path, since the kind stored in the file is known only
    // after loading. Add has already put the collection in the list and, for user notes, picked a
    // free name, which the real file name now replaces. Updates stay off until the load is done.
    TNoteCollection* c = aFullPath.contains(QStringLiteral("_usernotes"))
                             ? Add(TNoteCollectionKind::ncUserNotes)
                             : Add(TNoteCollectionKind::ncUserLayer);
    c->SetFilename(NameOnly(aFullPath));
    c->DisableUpdate();
    return c;
}

// Loads every file once on trial and throws the result away; collections already in the list are
// left as they are. Files that raise an error get another extension, so that later loads pass them
// by.
void TNoteCollections::ValidateCollections() {
    if (!QFileInfo(fRootDir).isDir()) {
        Log(Format(QStringLiteral("TNoteCollections.ValidateCollections: path not found: '%s'"), {fRootDir}),
            TLogLevel::llWarning);
        return;
    }
    // Saves that died left their temporary files; the folder is read before any save.
    RemoveStaleTemporariesIn(fRootDir, {QStringLiteral(".nte"), QStringLiteral(".nte~")});
    for (const QString& file : NoteFilesInDir(fRootDir)) {
        // MakeForFile may redirect fUserNotes to the trial collection and Remove then sets it to
        // null, so the earlier pointer is saved here and put back at the end of each round.
        TUserNotes* keptUserNotes = fUserNotes;
        TNoteCollection* c = MakeForFile(file);
        try {
            c->LoadFromFile();
        } catch (const std::exception&) {
            LogWarning(
                Format(QStringLiteral(
                           "TNoteCollections.ValidateCollections: invalid file '%s'. Renamed and excluded."),
                       {file}));
            // An older error file of the same name is kept: the new one gets a free name.
            const QString errorName = GetUniqueFilename(QFileInfo(file).path() + u'/' + FilenamePart(file) +
                                                        QStringLiteral(".nte-error"));
            if (!QFile::rename(file, errorName))
                LogError(Format(QStringLiteral("Unable to rename file %s to %s"), {file, errorName}));
        }
        Remove(c);
        // Freed without writing: the trial copy must not change the file it was read from, or
        // create it again after the rename.
        FreeCollection(c, false);
        fUserNotes = keptUserNotes;
    }
}

// Rebuilds the list from the folder. If the folder is missing, the present list stays. A file that
// fails to load is dropped and the others still load.
void TNoteCollections::RefreshCollections() {
    if (!QFileInfo(fRootDir).isDir())
        return;
    try {
        // Called while the old collections still exist, so that listeners can let go of their
        // pointers before FreeAll deletes them.
        if (OnBeforeRefreshCollections)
            OnBeforeRefreshCollections(this);
        FreeAll();
        // The folder is listed after FreeAll, so files written by the destructors of changed
        // collections are found as well.
        for (const QString& file : NoteFilesInDir(fRootDir)) {
            TNoteCollection* c = MakeForFile(file);
            try {
                c->LoadFromFile();
                c->EnableUpdate();
            } catch (const std::exception&) {
                LogWarning(
                    Format(QStringLiteral("TNoteCollections.RefreshCollections: skipped '%s'"), {file}));
                Remove(c);
                FreeCollection(c, false);
            }
        }
    } catch (const std::exception&) {
        LogError(QStringLiteral("TNoteCollections.RefreshCollections: error loading collections"));
    }
}

// ---- imports ---------------------------------------------------------------------------

void TNoteCollections::RaiseError(int aCode, const QString& aMsg) {
    if (OnImportCollections_Error)
        OnImportCollections_Error(this, aCode, aMsg);
}

// Returns the new collection, which the list owns, or null after logging and raising an error
// code. The extension alone, in any case, selects the reader.
TNoteCollection* TNoteCollections::ImportCollection(const QString& aFilename) {
    const QFileInfo info(aFilename);
    const QString full = info.absoluteFilePath();
    const QString name = info.fileName();
    if (!info.isFile()) {
        Log(Format(QStringLiteral("Not imported: file not found %s"), {full}), TLogLevel::llError);
        RaiseError(cErrFileNotFound, name);
        return nullptr;
    }
    const QString ext = QStringLiteral(".") + info.suffix().toUpper();
    if (ext == u".NTE") {
        Log(Format(QStringLiteral("Importing NTE: %s"), {full}), TLogLevel::llInfo);
        TNoteCollection* c = NewImportCollection();
        bool ok = false;
        try {
            ok = c->Import(full);
        } catch (const std::exception&) {
            ok = false;
        }
        if (ok) {
            Log(Format(QStringLiteral("Imported collection: %s"), {full}), TLogLevel::llInfo);
            return c;
        }
        // The collection was listed before the import, so it is taken out and freed unwritten,
        // leaving the list as it was.
        Remove(c);
        FreeCollection(c, false);
        Log(Format(QStringLiteral("Not imported collection: %s"), {full}), TLogLevel::llWarning);
        RaiseError(cErrNotImported, name);
        return nullptr;
    }
    if (ext == u".GPX") {
        Log(Format(QStringLiteral("Importing GPX: %s"), {full}), TLogLevel::llInfo);
        TNoteCollection* made = nullptr;
        // The GPX reader obtains its collection from this factory. Keeping it in made allows
        // cleaning up even when the reader throws and returns nothing. The lambda refers to a
        // local variable, so the factory must be reset on both the normal and the exception path
        // before this method returns.
        TGPXMapper::SetCollectionFactory([this, &made]() {
            made = NewImportCollection();
            return made;
        });
        try {
            TNoteCollection* c = TGPXIO::CreateCollectionFromFile(full);
            TGPXMapper::SetCollectionFactory(nullptr);
            if (c && !c->IsEmpty()) {
                // Passing the path makes the collection ask its parent for a free ".nte" name, so
                // the notes go to the notes folder and the GPX file is not written.
                c->SaveToFile(full);
                Log(Format(QStringLiteral("Imported collection: %s"), {full}), TLogLevel::llInfo);
                // Import raises this event itself for note files; for GPX it has to be raised
                // here, with the list as sender.
                if (c->OnImport_End)
                    c->OnImport_End(this, c);
                return c;
            }
            // Both calls accept null, so this also works when the reader never asked for a
            // collection.
            Remove(made);
            FreeCollection(made, false);
            Log(Format(QStringLiteral("Not imported collection (no waypoints found): %s"), {full}),
                TLogLevel::llWarning);
            RaiseError(cErrNotImported, name);
            return nullptr;
        } catch (const std::exception& e) {
            TGPXMapper::SetCollectionFactory(nullptr);
            if (made) {
                Remove(made);
                FreeCollection(made, false);
            }
            Log(Format(QStringLiteral("Not imported collection: %s"), {full}) +
                    QStringLiteral(" (%1)").arg(QString::fromStdString(e.what())),
                TLogLevel::llWarning);
            RaiseError(cErrNotImported, name);
            return nullptr;
        }
    }
    Log(Format(QStringLiteral("Not imported: notsupported file format %s"), {full}), TLogLevel::llError);
    RaiseError(cErrUnsupportedFormat, name);
    return nullptr;
}

// A file that fails does not stop the rest, and progress is reported after each file whatever its
// result.
void TNoteCollections::ImportCollections(const QStringList& aFiles) {
    if (OnImportCollections_Begin)
        OnImportCollections_Begin(this);
    int imported = 0;
    for (const QString& file : aFiles) {
        if (ImportCollection(file))
            ++imported;
        if (OnImportCollections_Progress)
            OnImportCollections_Progress(this, NameOnly(file));
    }
    // A summary in addition to the error of each single file: with 2 of 3 imported it carries the
    // text "2", with none imported the other code is used. An empty file list raises neither.
    if (imported < aFiles.size()) {
        if (imported > 0)
            RaiseError(cErrSomeImported, QString::number(imported));
        else
            RaiseError(cErrNothingImported, QString());
    }
    if (OnImportCollections_End)
        OnImportCollections_End(this);
}

// Takes a restored file into the list without reloading the folder. The file must lie directly in
// the root folder, end in ".nte" and not belong to a listed collection; otherwise the result is
// null.
TNoteCollection* TNoteCollections::AddRestoredUserLayer(const QString& aFilename) {
    const QFileInfo info(aFilename);
    if (info.suffix().compare(QStringLiteral("nte"), Qt::CaseInsensitive) != 0 ||
        !SamePath(QDir(fRootDir).filePath(info.fileName()), aFilename) || !info.isFile())
        return nullptr;
    for (TNoteCollection* c : fNoteCollections)
        if (c->Filename().compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return nullptr;
    auto* layer = new TUserLayer();
    // The parent is needed before loading: it supplies the folder for the bare file name and makes
    // LoadFromFile raise on a damaged file.
    layer->SetParent(this);
    try {
        layer->LoadFromFile(info.fileName());
    } catch (const std::exception& e) {
        Log(Format(QStringLiteral("TNoteCollections.AddRestoredUserLayer (%s): %s"),
                   {info.fileName(), QString::fromStdString(e.what())}),
            TLogLevel::llError);
        FreeCollection(layer, false);
        return nullptr;
    }
    // Loading returns quietly when the file is missing, so without this test a file that vanished
    // in between would leave an empty layer in the list.
    if (!QFileInfo::exists(layer->GetFullFilename())) {
        FreeCollection(layer, false);
        return nullptr;
    }
    // Listed only after a complete load, so the failures above need no Remove. Only a visible
    // layer is reported, as a hidden one changes nothing on display.
    Add(layer);
    if (layer->Visible())
        NotifyChange(layer, TPropID::pidNoteCollection_Visible);
    return layer;
}
