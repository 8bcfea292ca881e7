/*
 * Keeps a set of notes together with their shared settings and moves the whole between memory, a
 * binary stream and a file. ToStream and LoadFromStream are mirror images, and loading, saving,
 * copying and importing all pass through them, so their field order must stay the same. Two flags
 * steer the rest: fHasChanged decides whether the destructor still writes, and fDoUpdate holds
 * back saves and reports while notes are being read. The file name is relative to the parent
 * list's folder, or used as it stands when there is no parent. Subclasses differ in their marker
 * picture, their cluster settings and the defaults that Add gives a new note.
 */
#include "uNoteCollection.h"

#include "uAtomicFile.h"
#include "uFMX.GraphicUtilities.h"
#include "uFileUtils.h"
#include "uFormat.h"
#include "uLogging.h"
#include "uPropertyID.h"
#include "uStorageUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <stdexcept>

namespace {

// The marker pictures of the three kinds: the program's resource of that name when it has
// one, else a round pin in the kind's colour drawn here, so a collection always has one.
QImage MarkerPicture(const char* aResourceName) {
    QImage resource;
    LoadBitmapFromResource(&resource, QString::fromLatin1(aResourceName));
    if (!resource.isNull())
        return resource;
    // This colour stays for "marker_usernote" and for a name matched by neither comparison below.
    QColor fill(0xFF, 0x9C, 0x00);
    if (qstrcmp(aResourceName, "marker_tracknote") == 0)
        fill = QColor(0x00, 0x99, 0x33);
    else if (qstrcmp(aResourceName, "marker_userlayer") == 0)
        fill = QColor(0x00, 0x00, 0xFF);
    // The circle spans 3 to 21 in each direction and its pen, 2 wide, reaches one unit further
    // out, so the pin covers 2 to 22 of the 24 pixels and the antialiased edge is not cut off.
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(3, 3, 18, 18));
    // Painting must end before the image is handed out, because a painter still active on it would
    // hold on to its pixels.
    painter.end();
    return image;
}

// The path with its last extension replaced by aExt (which includes the dot).
QString WithExtension(const QString& aPath, const QString& aExt) {
    // completeBaseName drops only what follows the last dot: "trip.v2.nte~" with ".nte" becomes
    // "trip.v2.nte" in the same folder.
    const QFileInfo info(aPath);
    return QDir(info.path()).filePath(info.completeBaseName() + aExt);
}

QString SystemError(const QFile& aFile) {
    return aFile.errorString();
}

} // namespace

QString ToString(TNoteCollectionKind aKind) {
    switch (aKind) {
    case TNoteCollectionKind::ncUserNotes:
        return QStringLiteral("_usernotes");
    case TNoteCollectionKind::ncTrackNotes:
        return QStringLiteral("_tracknotes");
    case TNoteCollectionKind::ncUserLayer:
        return QStringLiteral("_userlayer");
    }
    // Reached by a number outside the enumeration, which LoadFromStream can store in fKind because
    // it casts the integer it reads without a check.
    return QString();
}

// ---- construction ----------------------------------------------------------------------

TNoteCollection::TNoteCollection() {
    const TDateTime now = NowLocal();
    fDateCreated = now;
    fDateLastChanged = now;
    // The callbacks capture this, so the collection has to stay at one address for its whole life;
    // the deleted copy operations in the class keep to that.
    fNotes.OnNotify = [this](TObject* Sender, TNote* aNote, TNotes::TAction aAction) {
        DoNotify(Sender, aNote, aAction);
    };
    // Defaults for a plain collection and for track notes. The constructors of the other two kinds
    // overwrite most of them through UserClusterValues, and a file with a header replaces them by
    // its stored text.
    TClusterSettings& cs = fClusterSettings;
    cs.Color = 0xFFFFFFFF;
    cs.TextColor = 0xFF000000;
    cs.BorderColor = 0xFF000000;
    cs.BorderSize = 2;
    cs.FontSize = 11;
    cs.Opacity = 100;
    cs.SetMinZoom(9);
    cs.SetMaxZoom(17);
    cs.SwitchZoom = 12;
    cs.MaxPixelDistance = 60;
    cs.FillClusterList = false;
    cs.ZoomWhenClicked = true;
    cs.DrawWhenMoving = true;
    cs.WidthHeight = 28;
}

// Last chance to write pending changes. Only the collection's own flag is tested, not the flags of
// the single notes. Saving still uses the parent for the folder and may call OnHasChanged, so both
// must be valid when a changed collection is deleted. Exceptions are logged here because none may
// leave a destructor.
TNoteCollection::~TNoteCollection() {
    if (fHasChanged) {
        try {
            SaveToFile();
        } catch (const std::exception& e) {
            LogError(QStringLiteral("TNoteCollection.Destroy: %1").arg(QString::fromStdString(e.what())));
        }
    }
    // The notes go first and quietly: the collection is no longer there to be told.
    fNotes.OnNotify = nullptr;
    fNotes.Clear();
}

// Called by the subclass constructors. Stored picture bytes are dropped together with the old
// picture, since they would no longer belong to the new one.
void TNoteCollection::SetKindAndPicture(TNoteCollectionKind aKind, const char* aResourceName) {
    fKind = aKind;
    fBitmap = MarkerPicture(aResourceName);
    fBitmapBytes.clear();
}

// ---- content ---------------------------------------------------------------------------

TNote* TNoteCollection::AddNote() {
    auto note = std::make_unique<TNote>(0, 0);
    note->OnHasChanged = [this](TObject* Sender) { DoNoteChanged(Sender); };
    TNote* added = fNotes.Add(std::move(note));
    added->SetParent(this);
    SetHasChanged(true);
    return added;
}

TNote* TNoteCollection::Add() {
    return AddNote();
}

// Marks and saves at once, unlike Clear, which only marks. The mark is set first so that a save
// that fails leaves it standing for a later attempt. The result is the index reported by the note
// list.
int TNoteCollection::Remove(TNote* aNote) {
    const int index = fNotes.Remove(aNote);
    SetHasChanged(true);
    SaveToFile();
    return index;
}

void TNoteCollection::Clear() {
    fFields.Clear();
    fNotes.Clear();
    SetHasChanged(true);
}

// An empty collection raises instead of returning null, here and in Last, so callers check IsEmpty
// first.
TNote* TNoteCollection::First() const {
    if (fNotes.IsEmpty())
        throw std::out_of_range("Argument out of range");
    return fNotes[0];
}

TNote* TNoteCollection::Last() const {
    if (fNotes.IsEmpty())
        throw std::out_of_range("Argument out of range");
    return fNotes[fNotes.Count() - 1];
}

// Copies by writing the source into memory and reading it back, so everything that is stored is
// copied, the kind included, while file name and parent stay those of the destination. The source
// is written completely before the destination is cleared: if that step fails, the destination
// keeps its content. Writing through SaveToStream also resets the source's changed mark.
void TNoteCollection::CopyFrom(TNoteCollection* aCollection) {
    if (!aCollection)
        return;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    try {
        aCollection->SaveToStream(&buffer);
    } catch (const std::exception&) {
        LogError(QStringLiteral("TNoteCollection.CopyFrom - error reading source"));
        return;
    }
    buffer.seek(0);
    try {
        Clear();
        // ToStream writes the layout with the full header, so the version passed must be above
        // zero for LoadFromStream to read that header.
        LoadFromStream(&buffer, 1);
        // Also stamps the present time, so the date of the last change is not taken over from the
        // source, whereas the creation date is.
        SetHasChanged(true);
    } catch (const std::exception&) {
        LogError(QStringLiteral("TNoteCollection.CopyFrom - error writing destination"));
    }
}

void TNoteCollection::PropagateFieldChanges() {
    fNotes.PropagateFieldChanges(&fFields);
}

void TNoteCollection::PropagateFieldChanges(const TNoteField* aField, TFieldChange aChange) {
    if (!aField)
        return;
    fNotes.PropagateFieldChanges(aField, aChange);
}

// ---- files -----------------------------------------------------------------------------

QString TNoteCollection::GetFullFilename() const {
    if (!fParent)
        return fFilename;
    return QDir(fParent->GetRootDir()).filePath(fFilename);
}

// False only when a file was once read or written and has since disappeared. A collection that
// never had a file counts as available.
bool TNoteCollection::FileAvailable() const {
    return !(fFileEstablished && !QFileInfo::exists(GetFullFilename()));
}

void TNoteCollection::LoadFromFile() {
    _LoadFromFile(fParent != nullptr);
}

// A name given here is kept even if no such file exists, in which case the load returns without an
// error and the content stays as it was.
void TNoteCollection::LoadFromFile(const QString& aFilename) {
    fFilename = aFilename;
    DisableUpdate();
    LoadFromFile();
    EnableUpdate();
}

void TNoteCollection::_LoadFromFile(bool aRaise) {
    const QString full = GetFullFilename();
    if (full.isEmpty() || !QFileInfo(full).isFile())
        return;
    // The version is found before the stream is opened for reading, because it decides whether
    // LoadFromStream expects the header block at all.
    const std::int32_t version = GetFileVersion(full);
    QFile file(full);
    // Raised outside the try block, so a file that cannot be opened is reported by exception
    // whatever aRaise says; aRaise covers only errors while reading the content.
    if (!file.open(QIODevice::ReadOnly))
        throw EStreamError(QStringLiteral("Cannot open file %1: %2").arg(full, file.errorString()));
    try {
        LoadFromStream(&file, version);
        // Reading adds notes, and adding marks the collection changed; without this reset every
        // loaded collection would be written again by its destructor.
        SetHasChanged(false);
        fFileEstablished = true;
    } catch (const std::exception& e) {
        LogError(Format(QStringLiteral("TNoteCollection.LoadFromFile: error loading file '%s'"), {full}) +
                 QStringLiteral(" (%1)").arg(QString::fromStdString(e.what())));
        // LoadFromStream switches updates off and reaches its own EnableUpdate only when it
        // succeeds, so after an exception they are switched on here.
        EnableUpdate();
        if (aRaise)
            throw;
    }
}

// Replaces the notes by those of the stream, in exactly the order ToStream writes. An exception in
// the middle leaves what was read so far and updates switched off, which the caller has to deal
// with. Update switching is a plain flag and not a counter, so a successful read ends with updates
// on even if the caller had switched them off before.
void TNoteCollection::LoadFromStream(TStream* aStream, std::int32_t aVersion) {
    if (!aStream)
        return;
    DisableUpdate();
    // Streams of version 0 or below start directly at the "Notes" text. Menu name, fields, author,
    // dates, cluster settings and zoom range then keep the values the collection already has.
    if (aVersion <= 0) {
        fVersion = aVersion;
    } else {
        VersionIdentifier = ReadString(*aStream);
        fVersion = ReadInteger(*aStream);
        fMenuName = ReadString(*aStream);
        fIsPinned = ReadBoolean(*aStream);
        fFields.LoadFromStream(aStream);
        fAuthor = ReadString(*aStream);
        fCopyright = ReadString(*aStream);
        fDateCreated = ReadDateTime(*aStream);
        fDateLastChanged = ReadDateTime(*aStream);
        fClusterSettings.SetToText(ReadString(*aStream));
        fCanShare = ReadBoolean(*aStream);
        fCanEditItems = ReadBoolean(*aStream);
        fMinZoom = ReadByte(*aStream);
        fMaxZoom = ReadByte(*aStream);
    }
    ReadString(*aStream); // "Notes"
    fCanDelete = ReadBoolean(*aStream);
    fCanEditStructure = ReadBoolean(*aStream);
    fVisible = ReadBoolean(*aStream);
    fKind = static_cast<TNoteCollectionKind>(ReadInteger(*aStream));
    fName = ReadString(*aStream);
    fDescription = ReadString(*aStream);
    QImage picture;
    QByteArray pictureBytes;
    ReadStoredPicture(*aStream, picture, pictureBytes);
    // Without stored picture bytes the marker given by the constructor stays in place.
    if (!pictureBytes.isEmpty()) {
        fBitmap = picture;
        fBitmapBytes = pictureBytes;
    }
    // The minimum record size lets the reader refuse a count that the stream cannot hold, before a
    // note is created.
    const std::int32_t count = ReadCount(*aStream, cMinNoteRecordSize);
    fNotes.Clear();
    // Adding the notes marks the collection changed, which would stamp the time of reading
    // over the stored time of the last change.
    const TDateTime lastChanged = fDateLastChanged;
    for (std::int32_t i = 0; i < count; ++i)
        Add()->LoadFromStream(aStream);
    fDateLastChanged = lastChanged;
    EnableUpdate();
}

// Writes the complete layout that LoadFromStream reads; a field added in one must be added at the
// same place in the other. The version is set to 1 first, so a collection read from a stream
// without header is stored with one from then on.
void TNoteCollection::ToStream(TStream* aStream) {
    if (!aStream)
        return;
    fVersion = 1;
    WriteString(*aStream, cVersionIdentifier);
    WriteInteger(*aStream, fVersion);
    WriteString(*aStream, fMenuName);
    WriteBoolean(*aStream, fIsPinned);
    fFields.SaveToStream(aStream);
    WriteString(*aStream, fAuthor);
    WriteString(*aStream, fCopyright);
    WriteDateTime(*aStream, fDateCreated);
    WriteDateTime(*aStream, fDateLastChanged);
    WriteString(*aStream, fClusterSettings.GetToText());
    WriteBoolean(*aStream, fCanShare);
    WriteBoolean(*aStream, fCanEditItems);
    WriteByte(*aStream, fMinZoom);
    WriteByte(*aStream, fMaxZoom);
    WriteString(*aStream, QStringLiteral("Notes"));
    WriteBoolean(*aStream, fCanDelete);
    WriteBoolean(*aStream, fCanEditStructure);
    WriteBoolean(*aStream, fVisible);
    WriteInteger(*aStream, static_cast<std::int32_t>(fKind));
    WriteString(*aStream, fName);
    WriteString(*aStream, fDescription);
    WriteStoredPicture(*aStream, fBitmap, fBitmapBytes);
    WriteInteger(*aStream, fNotes.Count());
    for (const auto& note : fNotes)
        note->SaveToStream(aStream);
}

// Resets the changed mark as soon as the stream is written. SaveToFile calls ToStream instead,
// because there the mark may fall only after the file has been committed.
void TNoteCollection::SaveToStream(TStream* aStream) {
    ToStream(aStream);
    SetHasChanged(false);
}

// With a name and a parent, the collection moves to a free file name in the parent's folder, so an
// existing file is not overwritten. Without a parent the name does not replace fFilename. With no
// name the collection is written to its current file.
bool TNoteCollection::SaveToFile(const QString& aFilename) {
    if (!aFilename.isEmpty() && fParent)
        fFilename = fParent->RequestFilename(FilenamePart(aFilename));
    const QString full = GetFullFilename();
    // A file that was once there and has gone is not created again. After SaveToTrash has renamed
    // "a.nte" to "a.nte~", a later save or the destructor therefore does not bring "a.nte" back.
    if (aFilename.isEmpty() && fFileEstablished && !QFileInfo::exists(full)) {
        LogWarning(
            Format(QStringLiteral("TNoteCollection.SaveToFile: source file no longer exists: '%s'"), {full}));
        return false;
    }
    if (fFilename.isEmpty())
        return false;
    const QString folder = QFileInfo(full).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        LogError(
            Format(QStringLiteral("TNoteCollection.SaveToFile - Directory does not exist: %s"), {folder}));
        return false;
    }
    // Set before writing because the date is part of the stored content.
    fDateLastChanged = NowLocal();
    // The new content goes to a temporary file that replaces the old one only when it is
    // complete: a failed save leaves the previous file as it was.
    RemoveStaleTemporaries(full);
    TAtomicFile file(full);
    if (!file.open(QIODevice::WriteOnly)) {
        LogError(QStringLiteral("TNoteCollection.SaveToFile - unable to create stream (%1)")
                     .arg(file.ErrorText()));
        return false;
    }
    try {
        ToStream(&file);
        if (!file.Commit())
            throw EWriteError(file.ErrorText());
    } catch (const std::exception& e) {
        file.Cancel();
        LogError(QStringLiteral("TNoteCollection.SaveToFile - unable to save stream (%1)")
                     .arg(QString::fromStdString(e.what())));
        // Writing cleared the notes' flags; the collection itself stays marked so the next
        // change or save writes it again.
        fHasChanged = true;
        return false;
    }
    // Only reached after the commit. From here on, a missing file means it was taken away, not
    // that it was never written.
    SetHasChanged(false);
    fFileEstablished = true;
    return true;
}

void TNoteCollection::SaveToTrash() {
    const QString full = GetFullFilename();
    const QString trash = full + QStringLiteral("~");
    // QFile::rename does not replace an existing file, so an older trash copy of the same name has
    // to go first. Only the latest deleted version is kept.
    if (QFileInfo::exists(trash)) {
        QFile old(trash);
        if (!old.remove())
            LogError(Format(QStringLiteral("Unable to delete file %s (%s)"), {trash, SystemError(old)}));
    }
    QFile file(full);
    if (!file.rename(trash))
        LogError(
            Format(QStringLiteral("Unable to rename file %s to %s (%s)"), {full, trash, SystemError(file)}));
}

QString TNoteCollection::RestoreFromTrash(const QString& aFilename) {
    if (!QFileInfo(aFilename).isFile() || !aFilename.endsWith(QStringLiteral(".nte~")))
        return QString();
    // If "a.nte" is in use again by now, the restored file gets another free name. The path
    // returned is the one actually used, and an empty string means nothing was restored.
    const QString target = GetUniqueFilename(WithExtension(aFilename, QStringLiteral(".nte")));
    QFile file(aFilename);
    if (!file.rename(target)) {
        LogError(Format(QStringLiteral("Unable to rename file %s to %s (%s)"),
                        {aFilename, target, SystemError(file)}));
        return QString();
    }
    return target;
}

// Reads the file into a temporary collection first and copies it here only when it is complete, so
// a damaged file leaves this collection untouched. A wrong extension or a missing file is reported
// before OnImport_Begin; after it, either OnImport_Error or OnImport_End follows.
bool TNoteCollection::Import(const QString& aFilename) {
    const QFileInfo info(aFilename);
    if (!info.isFile() || QStringLiteral(".") + info.suffix().toUpper() != u".NTE") {
        if (OnImport_Error)
            OnImport_Error(this, this, cImportErrorCode, QString());
        return false;
    }
    if (OnImport_Begin)
        OnImport_Begin(this, this);
    TNoteCollection temp;
    // With no parent the absolute path is used as it is. Having no parent also means LoadFromFile
    // would swallow a read error, hence the direct call with true below.
    temp.fFilename = info.absoluteFilePath();
    temp.DisableUpdate();
    try {
        // A damaged file imports nothing at all: the copy below is only made from a
        // collection that was read completely.
        temp._LoadFromFile(true);
    } catch (const std::exception&) {
        // The temporary collection still carries the source's path, so its destructor would
        // otherwise write the half-read content over the file being imported.
        temp.fHasChanged = false;
        if (OnImport_Error)
            OnImport_Error(this, this, cImportErrorCode, QString());
        return false;
    }
    temp.fFilename.clear(); // the temporary collection never writes anything back
    // Looked up before the copy gives this collection the same name. This collection may itself be
    // in the list, so a hit on itself does not count. If "Trips" is held by another one, the
    // import becomes "Trips (*)".
    const TNoteCollection* holder = fParent ? fParent->CollectionByName(temp.Name()) : nullptr;
    const bool nameTaken = holder && holder != this;
    CopyFrom(&temp);
    temp.fHasChanged = false;
    if (nameTaken)
        SetName(Name() + QStringLiteral(" (*)"));
    SaveToFile(info.fileName());
    if (OnImport_End)
        OnImport_End(this, this);
    return true;
}

// ---- change tracking -------------------------------------------------------------------

bool TNoteCollection::GetHasChanged() const {
    if (fHasChanged)
        return true;
    for (const auto& note : fNotes)
        if (note->HasChanged())
            return true;
    return false;
}

// Only true stamps the date of the last change; false leaves it alone. The event is raised for
// both values, also when the flag did not change.
void TNoteCollection::SetHasChanged(bool aValue) {
    fHasChanged = aValue;
    if (fHasChanged)
        fDateLastChanged = NowLocal();
    if (OnHasChanged)
        OnHasChanged(this);
}

// Saves even while updates are off; only the report to the parent depends on fDoUpdate.
void TNoteCollection::NotifyChange(TPropID aProperty) {
    SaveToFile();
    if (fDoUpdate && fParent)
        fParent->NotifyCollectionChange(this, aProperty);
}

// The fDoUpdate test keeps a note that changes during loading from overwriting the very file being
// read.
void TNoteCollection::DoNoteChanged(TObject*) {
    if (fDoUpdate && SaveAfterChange)
        SaveToFile();
}

// Sets the flag directly, without a new date and without OnHasChanged; the methods that change the
// list call SetHasChanged themselves.
void TNoteCollection::DoNotify(TObject*, TNote*, TNotes::TAction) {
    fHasChanged = true;
}

// Contains a return, so it has to be the last thing in a void method. Assigning an equal value
// changes neither flag nor date. The setters built on it only mark the collection; writing waits
// for the next save or the destructor.
#define QFMX_SET_MARK(field, value)                                                                          \
    if (field == value)                                                                                      \
        return;                                                                                              \
    field = value;                                                                                           \
    SetHasChanged(true);

void TNoteCollection::SetName(const QString& aValue) {
    QFMX_SET_MARK(fName, aValue)
}
void TNoteCollection::SetDescription(const QString& aValue) {
    QFMX_SET_MARK(fDescription, aValue)
}
void TNoteCollection::SetAuthor(const QString& aValue) {
    QFMX_SET_MARK(fAuthor, aValue)
}
void TNoteCollection::SetCopyright(const QString& aValue) {
    QFMX_SET_MARK(fCopyright, aValue)
}
void TNoteCollection::SetMenuName(const QString& aValue) {
    QFMX_SET_MARK(fMenuName, aValue)
}
void TNoteCollection::SetCanDelete(bool aValue) {
    QFMX_SET_MARK(fCanDelete, aValue)
}
void TNoteCollection::SetCanEditStructure(bool aValue) {
    QFMX_SET_MARK(fCanEditStructure, aValue)
}
void TNoteCollection::SetCanEditItems(bool aValue) {
    QFMX_SET_MARK(fCanEditItems, aValue)
}
void TNoteCollection::SetCanShare(bool aValue) {
    QFMX_SET_MARK(fCanShare, aValue)
}
void TNoteCollection::SetIsPinned(bool aValue) {
    QFMX_SET_MARK(fIsPinned, aValue)
}
void TNoteCollection::SetMinZoom(std::uint8_t aValue) {
    QFMX_SET_MARK(fMinZoom, aValue)
}
void TNoteCollection::SetMaxZoom(std::uint8_t aValue) {
    QFMX_SET_MARK(fMaxZoom, aValue)
}

#undef QFMX_SET_MARK

// The bytes of the earlier picture are dropped, as they would otherwise be passed on to the writer
// beside the new picture. Images are not compared, so each call marks a change.
void TNoteCollection::SetBitmap(const QImage& aPicture) {
    fBitmap = aPicture;
    fBitmapBytes.clear();
    SetHasChanged(true);
}

// Unlike the setters above, this one saves and reports to the parent at once, without setting the
// changed mark first.
void TNoteCollection::SetVisible(bool aValue) {
    if (fVisible == aValue)
        return;
    fVisible = aValue;
    NotifyChange(TPropID::pidNoteCollection_Visible);
}

// ---- kinds -----------------------------------------------------------------------------

namespace {
// Values shared by user notes and user layers, applied after the base constructor; SwitchZoom is
// not touched and stays 12. The colour passed in is the opaque form of the pin colour that
// MarkerPicture draws for the same kind.
void UserClusterValues(TClusterSettings& cs, std::uint32_t aColor) {
    cs.Color = aColor;
    cs.TextColor = 0xFFFFFFFF;
    cs.BorderColor = 0xFFFFFFFF;
    cs.BorderSize = 2;
    cs.FontSize = 11;
    cs.Opacity = 100;
    cs.SetMinZoom(8);
    cs.SetMaxZoom(17);
    cs.MaxPixelDistance = 60;
    cs.FillClusterList = true;
    cs.ZoomWhenClicked = true;
    cs.WidthHeight = 28;
    cs.DrawWhenMoving = true;
}
} // namespace

TUserNotes::TUserNotes() {
    SetKindAndPicture(TNoteCollectionKind::ncUserNotes, "marker_usernote");
    UserClusterValues(fClusterSettings, 0xFFFF9C00);
}

TNote* TUserNotes::Add() {
    TNote* note = AddNote();
    note->SetCanDelete(true);
    note->SetCanEdit(true);
    note->SetCanMove(true);
    return note;
}

TTrackNotes::TTrackNotes() {
    SetKindAndPicture(TNoteCollectionKind::ncTrackNotes, "marker_tracknote");
}

// The only kind whose new notes cannot be moved. Its constructor leaves the cluster settings of
// the base class as they are.
TNote* TTrackNotes::Add() {
    TNote* note = AddNote();
    note->SetCanDelete(true);
    note->SetCanEdit(true);
    note->SetCanMove(false);
    return note;
}

TUserLayer::TUserLayer() {
    SetKindAndPicture(TNoteCollectionKind::ncUserLayer, "marker_userlayer");
    UserClusterValues(fClusterSettings, 0xFF0000FF);
}

// The layer's author and field definitions are handed to the new note. During a load the header
// has been read by then, so notes get the author stored in the file. The fields are passed by
// address and belong to the collection.
TNote* TUserLayer::Add() {
    TNote* note = AddNote();
    note->SetAuthor(Author());
    note->SetCanDelete(true);
    note->SetCanEdit(true);
    note->SetCanMove(true);
    note->SetFields(&Fields());
    return note;
}
