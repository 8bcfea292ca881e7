/*
 * Holds notes with their custom fields and pictures, saves and loads them, and spreads changed
 * field definitions over the notes. A note list owns its notes, a note its field list, and that
 * list its fields; change events run the other way, from a field through its list to the note.
 * Loading and copying write members directly instead of using the setters, so stored dates
 * survive. Writing and reading must keep the same order, because the stream carries no names for
 * the values.
 */
#include "uNotes.h"

#include "uLogging.h"
#include "uNoteCollection.h"
#include "uStorageUtils.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace {
// Tells a field missing from a snapshot from one whose value was empty and must stay empty.
const QString cNoValue = QStringLiteral("::novalue::");
} // namespace

// ---- stored pictures and counts --------------------------------------------------------

void ReadStoredPicture(TStream& aStream, QImage& aImage, QByteArray& aStoredBytes) {
    const std::int32_t count = ReadCount(aStream, 1);
    if (count == 0)
        return;
    const QByteArray bytes = aStream.read(count);
    if (bytes.size() != count)
        throw EReadError();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    auto tooLarge = [](const QSize& aSize) {
        return aSize.width() > cMaxPictureSide || aSize.height() > cMaxPictureSide;
    };
    // Checked before decoding, so an oversized picture costs no memory. Some formats report no
    // size up front, hence the second check on the decoded image.
    if (const QSize size = reader.size(); size.isValid() && tooLarge(size))
        throw EReadError(QStringLiteral("Stream read error: the stored picture is too large (%1 x %2)")
                             .arg(size.width())
                             .arg(size.height()));
    QImage image = reader.read();
    if (image.isNull() || tooLarge(image.size()))
        throw EReadError(QStringLiteral("Stream read error: the stored picture is not a valid image"));
    aImage = image;
    aStoredBytes = bytes;
}

void WriteStoredPicture(TStream& aStream, const QImage& aImage, const QByteArray& aStoredBytes) {
    // Bytes kept from loading go back unaltered, so the picture is not encoded again, and aImage
    // is ignored. Whoever replaces the image must clear the bytes, or the former picture is
    // written.
    if (!aStoredBytes.isEmpty()) {
        WriteInteger(aStream, static_cast<std::int32_t>(aStoredBytes.size()));
        if (aStream.write(aStoredBytes) != aStoredBytes.size())
            throw EWriteError();
        return;
    }
    // Never write what reading refuses: a picture larger than the limit is scaled down.
    if (aImage.width() > cMaxPictureSide || aImage.height() > cMaxPictureSide)
        WriteBitmap(aStream, aImage.scaled(cMaxPictureSide, cMaxPictureSide, Qt::KeepAspectRatio,
                                           Qt::SmoothTransformation));
    else
        WriteBitmap(aStream, aImage);
}

// ---- TNoteField ------------------------------------------------------------------------

TNoteField::TNoteField() : fID(QUuid::createUuid()) {}

void TNoteField::SetName(const QString& aValue) {
    if (fName == aValue)
        return;
    fName = aValue;
    HasChanged();
}

void TNoteField::SetDescription(const QString& aValue) {
    if (fDescription == aValue)
        return;
    fDescription = aValue;
    HasChanged();
}

void TNoteField::SetKind(TNoteFieldType aValue) {
    if (fKind == aValue)
        return;
    fKind = aValue;
    HasChanged();
}

void TNoteField::SetValue(const QString& aValue) {
    if (fValue == aValue)
        return;
    fValue = aValue;
    HasChanged();
}

// Depth, "3 m" and "measured" give "Depth = 3 m (measured)". Both texts go into one arg call, so a
// "%2" inside the name is not taken for a placeholder.
QString TNoteField::AsText() const {
    QString result = QStringLiteral("%1 = %2").arg(fName, fValue);
    if (!fDescription.isEmpty())
        result = QStringLiteral("%1 (%2)").arg(result, fDescription);
    return result;
}

// LoadFromStream reads back exactly this order. The kind is stored as its number, so renumbering
// the enumerators would change the meaning of existing files.
void TNoteField::SaveToStream(TStream* aStream) const {
    if (!aStream)
        return;
    WriteGUID(*aStream, fID);
    WriteString(*aStream, fName);
    WriteString(*aStream, fDescription);
    WriteInteger(*aStream, static_cast<std::int32_t>(fKind));
    WriteString(*aStream, fValue);
}

void TNoteField::LoadFromStream(TStream* aStream) {
    if (!aStream)
        return;
    fID = ReadGUID(*aStream);
    fName = ReadString(*aStream);
    fDescription = ReadString(*aStream);
    fKind = static_cast<TNoteFieldType>(ReadInteger(*aStream));
    fValue = ReadString(*aStream);
}

// Copies through a memory stream, so all that the stream format carries is taken over, the ID
// included, without a change event. A failure is logged and does not reach the caller.
void TNoteField::CopyFrom(const TNoteField* aField) {
    if (!aField)
        return;
    try {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        aField->SaveToStream(&buffer);
        buffer.seek(0);
        LoadFromStream(&buffer);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("TNoteField.CopyFrom: %1").arg(QString::fromStdString(e.what())));
    }
}

// Takes over the whole definition, then puts the field's own value back through SetValue. With "5"
// here and "0" in the definition, fValue goes to "0" and back to "5", and that last step raises
// the change event.
void TNoteField::UpdateMetadata(const TNoteField* aField) {
    if (!aField)
        return;
    const QString previous = fValue;
    fID = aField->fID;
    fName = aField->fName;
    fDescription = aField->fDescription;
    fKind = aField->fKind;
    fValue = aField->fValue;
    SetValue(previous);
}

void TNoteField::HasChanged() {
    if (OnHasChanged)
        OnHasChanged(this);
}

// ---- TNoteFields -----------------------------------------------------------------------

int TNoteFields::IndexOf(const TNoteField* aField) const {
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].get() == aField)
            return static_cast<int>(i);
    return -1;
}

// Raises no event, which keeps loading quiet. The handler captures this list's address, so the
// list object must not move while it has fields.
TNoteField* TNoteFields::NewField() {
    auto field = std::make_unique<TNoteField>();
    field->Parent = this;
    field->OnHasChanged = [this](TObject* Sender) { DoFieldChanged(Sender); };
    fItems.push_back(std::move(field));
    return fItems.back().get();
}

TNoteField* TNoteFields::AddField() {
    TNoteField* field = NewField();
    if (OnHasChanged)
        OnHasChanged(this);
    return field;
}

void TNoteFields::DoFieldChanged(TObject* Sender) {
    if (OnHasChanged)
        OnHasChanged(Sender);
}

TNoteField* TNoteFields::FieldByID(const QUuid& aID) const {
    for (const auto& field : fItems)
        if (field->ID() == aID)
            return field.get();
    return nullptr;
}

// Destroys the field, so pointers to it are invalid afterwards; no event is raised here.
bool TNoteFields::Remove(TNoteField* aField) {
    const int index = IndexOf(aField);
    if (index < 0)
        return false;
    fItems.erase(fItems.begin() + index);
    return true;
}

void TNoteFields::CopyFrom(const TNoteFields* aList) {
    if (!aList)
        return;
    try {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        aList->SaveToStream(&buffer);
        buffer.seek(0);
        // Cleared only once the source is fully in the buffer, so a list can be copied onto itself
        // and a failed write leaves the old fields in place.
        Clear();
        LoadFromStream(&buffer);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("TNoteFields.CopyFrom: %1").arg(QString::fromStdString(e.what())));
    }
}

void TNoteFields::SaveToStream(TStream* aStream) const {
    if (!aStream)
        return;
    WriteInteger(*aStream, static_cast<std::int32_t>(fItems.size()));
    for (const auto& field : fItems)
        field->SaveToStream(aStream);
}

// Appends to the fields already present, so callers clear the list first when they want a
// replacement.
void TNoteFields::LoadFromStream(TStream* aStream) {
    if (!aStream)
        return;
    // GUID (80 bytes), two empty strings, the kind and an empty value: 96 bytes at least.
    const std::int32_t count = ReadCount(*aStream, 96);
    for (std::int32_t i = 0; i < count; ++i)
        NewField()->LoadFromStream(aStream);
}

// ---- TNote -----------------------------------------------------------------------------

TNote::TNote(double aLat, double aLng) : TGeoPoint(aLat, aLng) {
    const TDateTime now = NowLocal();
    fDateCreated = now;
    fDateChanged = now;
    fFields.OnHasChanged = [this](TObject*) { SetHasChanged(); };
}

void TNote::SetTitle(const QString& aValue) {
    if (fTitle == aValue)
        return;
    fTitle = aValue;
    // Set before SetHasChanged, so whatever that triggers already sees the new date. The author,
    // permission and sharing setters leave this date alone.
    fDateChanged = NowLocal();
    SetHasChanged();
}

void TNote::SetText(const QString& aValue) {
    if (fText == aValue)
        return;
    fText = aValue;
    fDateChanged = NowLocal();
    SetHasChanged();
}

void TNote::SetAuthor(const QString& aValue) {
    if (fAuthor == aValue)
        return;
    fAuthor = aValue;
    SetHasChanged();
}

void TNote::SetCanDelete(bool aValue) {
    if (fCanDelete == aValue)
        return;
    fCanDelete = aValue;
    SetHasChanged();
}

void TNote::SetCanEdit(bool aValue) {
    if (fCanEdit == aValue)
        return;
    fCanEdit = aValue;
    SetHasChanged();
}

void TNote::SetSharedByMe(bool aValue) {
    if (fSharedByMe == aValue)
        return;
    fSharedByMe = aValue;
    fShareDate = NowLocal();
    SetHasChanged();
}

// The picture assigned from outside wins over the stored one, and that over the collection's. The
// result is borrowed, and null if the note has neither a picture nor a parent.
const QImage* TNote::GetBitmap() const {
    if (fBitmap)
        return fBitmap;
    if (!fStoredBitmap.isNull())
        return &fStoredBitmap;
    if (fParent)
        return &fParent->Bitmap();
    return nullptr;
}

void TNote::SetBitmap(const QImage* aPicture) {
    // Only the pointer is kept, so the image must outlive its use here; null brings back the
    // stored or collection picture.
    fBitmap = aPicture;
    fDateChanged = NowLocal();
}

void TNote::SetFields(const TNoteFields* aList) {
    if (!aList) {
        fFields.Clear();
        return;
    }
    fFields.CopyFrom(aList);
}

TNote::~TNote() {
    // The marker is shared and may outlive the note; without this it would keep pointing at a
    // destroyed item.
    DetachMarker();
}

void TNote::SetMarker(std::shared_ptr<TNoteMarker> aMarker) {
    if (fMarker == aMarker)
        return;
    DetachMarker();
    fMarker = std::move(aMarker);
    if (fMarker)
        fMarker->SetItem(this);
}

void TNote::DetachMarker() {
    if (fMarker)
        fMarker->SetItem(nullptr);
    fMarker.reset();
}

int TNote::GetIndex() const {
    return fParent ? fParent->Notes().IndexOf(this) : -1;
}

QStringList TNote::GetAsText() const {
    QStringList lines{fTitle, fText, QString()};
    for (const auto& field : fFields)
        lines << field->AsText();
    return lines;
}

// A source that is not a TNote contributes only what TGeoPoint copies. The change date is the
// source's, not the current time.
void TNote::Assign(const TObject* aSrc) {
    TGeoPoint::Assign(aSrc);
    const auto* src = dynamic_cast<const TNote*>(aSrc);
    if (!src)
        return;
    fCanDelete = src->fCanDelete;
    fCanEdit = src->fCanEdit;
    fCanMove = src->fCanMove;
    fSharedWithMe = src->fSharedWithMe;
    fSharedByMe = src->fSharedByMe;
    fShareDate = src->fShareDate;
    fAuthor = src->fAuthor;
    fDateCreated = src->fDateCreated;
    fDateChanged = src->fDateChanged;
    fTitle = src->fTitle;
    fText = src->fText;
    // Only a note that has a picture of its own takes the source's picture over; it then
    // holds its own copy, so nothing of the source is shared.
    if ((fBitmap || !fStoredBitmap.isNull()) && src->GetBitmap()) {
        fStoredBitmap = *src->GetBitmap();
        // These bytes belong to the former picture, and WriteStoredPicture would prefer them to
        // the new image. fBitmap has to go too, since GetBitmap looks there first.
        fStoredBitmapBytes.clear();
        fBitmap = nullptr;
    }
    fFields.CopyFrom(&src->fFields);
}

void TNote::ToStream(TStream* aStream) const {
    if (!aStream)
        return;
    TGeoPoint::ToStream(aStream);
    fVersion = 1;
    // Marks the newer layout, which puts the version, the fields and the share flag ahead of the
    // older data; _GetVersion looks for it.
    WriteString(*aStream, cVersionIdentifier);
    WriteInteger(*aStream, fVersion);
    fFields.SaveToStream(aStream);
    WriteBoolean(*aStream, fCanShare);
    WriteBoolean(*aStream, fCanDelete);
    WriteBoolean(*aStream, fCanEdit);
    WriteBoolean(*aStream, fCanMove);
    WriteBoolean(*aStream, fSharedWithMe);
    WriteBoolean(*aStream, fSharedByMe);
    WriteDateTime(*aStream, fShareDate);
    WriteString(*aStream, fAuthor);
    WriteDateTime(*aStream, fDateCreated);
    WriteDateTime(*aStream, fDateChanged);
    WriteString(*aStream, fTitle);
    WriteString(*aStream, fText);
    // An assigned picture is encoded anew, as no stored bytes belong to it. A picture borrowed
    // from the collection is not written.
    if (fBitmap)
        WriteStoredPicture(*aStream, *fBitmap, QByteArray());
    else
        WriteStoredPicture(*aStream, fStoredBitmap, fStoredBitmapBytes);
}

// Peeks at the version and restores the position, so the stream must be seekable. The older layout
// has flags at this point; reading them as a string gives other text or throws, and both mean
// version 0.
std::int32_t TNote::_GetVersion(TStream& aStream) {
    const qint64 pos = aStream.pos();
    std::int32_t version = 0;
    try {
        if (ReadString(aStream) == cVersionIdentifier)
            version = ReadInteger(aStream);
    } catch (const std::exception&) {
        version = 0;
    }
    aStream.seek(pos);
    return version;
}

void TNote::LoadFromStream(TStream* aStream) {
    TGeoPoint::LoadFromStream(aStream);
    if (!aStream)
        return;
    const std::int32_t version = _GetVersion(*aStream);
    if (version <= 0) {
        // The older layout has neither fields nor share flag, so both keep their present values
        // and reading goes on at the delete flag.
        fVersion = version;
    } else {
        VersionIdentifier = ReadString(*aStream);
        fVersion = ReadInteger(*aStream);
        fFields.Clear();
        fFields.LoadFromStream(aStream);
        fCanShare = ReadBoolean(*aStream);
    }
    fCanDelete = ReadBoolean(*aStream);
    fCanEdit = ReadBoolean(*aStream);
    fCanMove = ReadBoolean(*aStream);
    fSharedWithMe = ReadBoolean(*aStream);
    fSharedByMe = ReadBoolean(*aStream);
    fShareDate = ReadDateTime(*aStream);
    fAuthor = ReadString(*aStream);
    fDateCreated = ReadDateTime(*aStream);
    fDateChanged = ReadDateTime(*aStream);
    fTitle = ReadString(*aStream);
    fText = ReadString(*aStream);
    ReadStoredPicture(*aStream, fStoredBitmap, fStoredBitmapBytes);
}

QString TNote::_ValueOf(const std::vector<std::pair<QUuid, QString>>& aSnapshot, const QUuid& aID) {
    for (const auto& [id, value] : aSnapshot)
        if (id == aID)
            return value;
    return cNoValue;
}

// Rebuilds the fields in the order of the definitions and keeps values by ID. If the note has A =
// "5" and B = "7", and the definitions are B with "0" and C with "1", the result is B = "7" and C
// = "1"; A is dropped.
void TNote::PropagateFieldChanges(const TNoteFields* aDefinitions) {
    if (!aDefinitions)
        return;
    std::vector<std::pair<QUuid, QString>> snapshot;
    for (const auto& field : fFields)
        snapshot.emplace_back(field->ID(), field->Value());
    fFields.Clear();
    for (const auto& def : *aDefinitions) {
        TNoteField* field = fFields.AddField();
        // Also replaces the new field's random ID with the definition's, by which later updates
        // and removals find it.
        field->CopyFrom(def.get());
        const QString old = _ValueOf(snapshot, def->ID());
        field->SetValue(old == cNoValue ? def->Value() : old);
    }
}

void TNote::PropagateFieldChanges(const TNoteField* aField, TFieldChange aChange) {
    if (!aField)
        return;
    switch (aChange) {
    case TFieldChange::fcAdd:
        fFields.AddField()->CopyFrom(aField);
        break;
    case TFieldChange::fcRemove:
        if (TNoteField* field = fFields.FieldByID(aField->ID()))
            fFields.Remove(field);
        break;
    case TFieldChange::fcUpdate:
        if (TNoteField* field = fFields.FieldByID(aField->ID()))
            field->UpdateMetadata(aField);
        break;
    }
    if (OnFieldsChanged)
        OnFieldsChanged(this);
}

// ---- TNotes ----------------------------------------------------------------------------

int TNotes::IndexOf(const TNote* aNote) const {
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].get() == aNote)
            return static_cast<int>(i);
    return -1;
}

// The list takes ownership and the returned pointer is borrowed. The note is stored before the
// notification, so a handler can already find its index.
TNote* TNotes::Add(std::unique_ptr<TNote> aNote) {
    TNote* note = aNote.get();
    fItems.push_back(std::move(aNote));
    if (OnNotify)
        OnNotify(this, note, TAction::naAdded);
    return note;
}

int TNotes::Remove(TNote* aNote) {
    const int index = IndexOf(aNote);
    if (index < 0)
        return -1;
    // Held here so that handlers get a live note that is no longer in the list; it is destroyed on
    // return.
    std::unique_ptr<TNote> taken = std::move(fItems[static_cast<size_t>(index)]);
    fItems.erase(fItems.begin() + index);
    if (OnNotify)
        OnNotify(this, taken.get(), TAction::naRemoved);
    return index;
}

// Goes through Remove so that each note is reported, and from the back so that no remaining note
// changes its index.
void TNotes::Clear() {
    while (!fItems.empty())
        Remove(fItems.back().get());
}

void TNotes::PropagateFieldChanges(const TNoteFields* aDefinitions) {
    for (const auto& note : fItems)
        note->PropagateFieldChanges(aDefinitions);
}

void TNotes::PropagateFieldChanges(const TNoteField* aField, TFieldChange aChange) {
    if (!aField)
        return;
    for (const auto& note : fItems)
        note->PropagateFieldChanges(aField, aChange);
}

void TNotes::SetCanDelete(bool aValue) {
    for (const auto& note : fItems)
        note->SetCanDelete(aValue);
}

void TNotes::SetCanEdit(bool aValue) {
    for (const auto& note : fItems)
        note->SetCanEdit(aValue);
}

void TNotes::SetCanShare(bool aValue) {
    for (const auto& note : fItems)
        note->SetCanShare(aValue);
}

// Gives -1 if every note has the flag, 1 if none has and 0 if they differ, so two out of three
// give 0. An empty list gives -1, because a tally of 0 equals its size and that test comes first.
std::int32_t TNotes::Tally(bool (TNote::*aFlag)() const) const {
    size_t set = 0;
    for (const auto& note : fItems)
        if ((note.get()->*aFlag)())
            ++set;
    if (set == fItems.size())
        return -1;
    return set == 0 ? 1 : 0;
}

std::int32_t TNotes::GetCanDelete() const {
    return Tally(&TNote::CanDelete);
}
std::int32_t TNotes::GetCanEdit() const {
    return Tally(&TNote::CanEdit);
}
std::int32_t TNotes::GetCanShare() const {
    return Tally(&TNote::CanShare);
}
