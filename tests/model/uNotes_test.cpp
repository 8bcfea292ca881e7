// Note fields, notes and note lists: records field by field, write-back, propagation of
// field definitions and the change rules that decide when a collection saves.
#include "uNotes.h"

#include "uStorageUtils.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QPainter>

#include <zlib.h>

namespace {

// The ids that note_v1.bin stores for its first and second field, in that order; the version 1
// test compares against them.
const QUuid kF1 = QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
const QUuid kF2 = QUuid::fromString(QStringLiteral("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}"));

// Serialises a note into memory so that a test can compare the bytes or read them back. The note
// is taken as const, yet writing leaves a trace on it: a note loaded from a version 0 record
// reports version 1 afterwards.
QByteArray Write(const TNote& aNote) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    aNote.ToStream(&buffer);
    return bytes;
}

// QBuffer needs a pointer to a non-const array, hence the copy, which Qt shares until somebody
// writes to it. The note is filled in place, so a test can give it content beforehand and see what
// a load leaves alone. An exception from the load goes straight to the caller.
void Read(TNote& aNote, const QByteArray& aBytes) {
    QByteArray copy = aBytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    aNote.LoadFromStream(&buffer);
}

// Counts how often an event fires, whoever the sender is. The handler holds a pointer to this
// object, so the counter must stay alive and in place for as long as the event can fire.
struct TCounter {
    int Count = 0;
    TNotifyEvent Handler() {
        return [this](TObject*) { ++Count; };
    }
};

} // namespace

// Name, kind, description and value are each changed once, which makes four reports; the repeated
// calls with an equal value add nothing. A new field already has an id of its own and no kind.
TEST(TNoteField, SettersReportOnlyRealChanges) {
    TNoteField field;
    EXPECT_FALSE(field.ID().isNull());
    EXPECT_EQ(field.Kind(), TNoteFieldType::nftNone);
    TCounter changes;
    field.OnHasChanged = changes.Handler();
    field.SetName("Diepte");
    field.SetName("Diepte");
    field.SetKind(TNoteFieldType::nftNumber);
    field.SetKind(TNoteFieldType::nftNumber);
    field.SetDescription("in meters");
    field.SetValue("2");
    field.SetValue("2");
    EXPECT_EQ(changes.Count, 4);
}

// The description appears in brackets after the value, and the brackets are left out entirely when
// there is none.
TEST(TNoteField, AsText) {
    TNoteField field;
    field.SetName("Diepte");
    field.SetValue("2");
    EXPECT_EQ(field.AsText(), "Diepte = 2");
    field.SetDescription("in meters");
    EXPECT_EQ(field.AsText(), "Diepte = 2 (in meters)");
}

// Two ways of taking over a definition: CopyFrom takes the value along with the id and the name,
// while UpdateMetadata takes id and kind but leaves the value that the note's user entered.
TEST(TNoteField, CopyAndMetadata) {
    TNoteField def;
    def.SetName("Walstroom");
    def.SetKind(TNoteFieldType::nftYesNo);
    def.SetValue("n");
    TNoteField copy;
    copy.CopyFrom(&def);
    EXPECT_EQ(copy.ID(), def.ID());
    EXPECT_EQ(copy.Name(), "Walstroom");
    EXPECT_EQ(copy.Value(), "n");
    copy.CopyFrom(nullptr); // nothing happens
    EXPECT_EQ(copy.Name(), "Walstroom");

    // The value "y" differs from the definition's "n", so a value that was overwritten by mistake
    // would show.
    TNoteField noteField;
    noteField.SetValue("y");
    TCounter changes;
    noteField.OnHasChanged = changes.Handler();
    noteField.UpdateMetadata(&def);
    EXPECT_EQ(noteField.ID(), def.ID());
    EXPECT_EQ(noteField.Kind(), TNoteFieldType::nftYesNo);
    EXPECT_EQ(noteField.Value(), "y"); // the note's own value stays
    EXPECT_EQ(changes.Count, 1);       // set back through SetValue
}

// Follows the sender of each report. NewField appends silently, AddField reports with the list as
// sender, and a later change to a field comes through the list's event with the field itself as
// sender.
TEST(TNoteFields, ListForwardsFieldChanges) {
    TNoteFields list;
    std::vector<TObject*> senders;
    list.OnHasChanged = [&senders](TObject* Sender) { senders.push_back(Sender); };
    TNoteField* quiet = list.NewField();
    EXPECT_TRUE(senders.empty());
    TNoteField* added = list.AddField();
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], &list);
    added->SetName("x");
    ASSERT_EQ(senders.size(), 2u);
    EXPECT_EQ(senders[1], added);
    EXPECT_EQ(quiet->Parent, &list);
    EXPECT_EQ(list.FieldByID(added->ID()), added);
    EXPECT_EQ(list.FieldByID(QUuid::createUuid()), nullptr);

    // The copy keeps order and ids, so the second field is still the added one, but its fields
    // must point to the new list as parent. With the old parent their changes would be tied to the
    // wrong list.
    TNoteFields copy;
    copy.CopyFrom(&list);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy[1]->ID(), added->ID());
    EXPECT_EQ(copy[1]->Parent, &copy);
}

// Reads a complete record, compares it member by member and writes it again. The numbers in the
// fixture, such as -4.25 and 45300.0625, have exact binary forms, so plain equality is enough for
// the doubles.
TEST(TNote, Version1RecordFieldByFieldAndBack) {
    const QByteArray stored = ReadFixture("note_v1.bin");
    TNote note;
    Read(note, stored);
    EXPECT_EQ(note.GUID(), QUuid::fromString(QStringLiteral("{01234567-89AB-CDEF-0123-456789ABCDEF}")));
    EXPECT_EQ(note.Latitude(), 53.5);
    EXPECT_EQ(note.Longitude(), -4.25);
    EXPECT_EQ(note.VersionIdentifier, "#ver#");
    EXPECT_EQ(note.Version(), 1);
    ASSERT_EQ(note.Fields().Count(), 2);
    EXPECT_EQ(note.Fields()[0]->ID(), kF1);
    EXPECT_EQ(note.Fields()[0]->Name(), "Diepte");
    EXPECT_EQ(note.Fields()[0]->Description(), "in meters");
    EXPECT_EQ(note.Fields()[0]->Kind(), TNoteFieldType::nftNumber);
    EXPECT_EQ(note.Fields()[0]->Value(), "3,5");
    EXPECT_EQ(note.Fields()[1]->ID(), kF2);
    EXPECT_EQ(note.Fields()[1]->Kind(), TNoteFieldType::nftYesNo);
    EXPECT_EQ(note.Fields()[1]->Value(), "y");
    EXPECT_FALSE(note.CanShare());
    EXPECT_TRUE(note.CanDelete());
    EXPECT_FALSE(note.CanEdit());
    EXPECT_TRUE(note.CanMove());
    EXPECT_TRUE(note.SharedWithMe());
    EXPECT_FALSE(note.SharedByMe());
    EXPECT_EQ(note.ShareDate(), 45100.5);
    EXPECT_EQ(note.Author(), "Marieke");
    EXPECT_EQ(note.DateCreated(), 45200.125);
    EXPECT_EQ(note.DateChanged(), 45300.0625);
    EXPECT_EQ(note.Title(), "Haven");
    // The line break inside the text stays a carriage return plus line feed; turning it into a
    // single line feed would also break the byte comparison below.
    EXPECT_EQ(note.Text(), "Regel 1\r\nRegel 2");
    EXPECT_EQ(note.GetBitmap(), nullptr);
    // Loading goes through without marking the note as changed, otherwise merely opening a
    // collection would look like an edit.
    EXPECT_FALSE(note.HasChanged());
    // Comparing the whole record also covers order, lengths and any bytes that no getter above
    // shows.
    EXPECT_TRUE(BytesEqual(stored, Write(note)));
}

// A version 0 record holds no fields and no share permission. Both are set to something other than
// a new note's state before the load, so the test can tell "left alone" from "reset to the
// default".
TEST(TNote, Version0RecordKeepsWhatItLacks) {
    const QByteArray stored = ReadFixture("note_v0.bin");
    TNote note;
    TNoteField* kept = note.Fields().AddField();
    kept->SetValue("blijft");
    note.SetCanShare(false);
    Read(note, stored);
    EXPECT_EQ(note.Version(), 0);
    EXPECT_EQ(note.Latitude(), 52.1234567); // loaded exactly, not rounded
    EXPECT_EQ(note.Altitude(), 1.5);
    EXPECT_FALSE(note.CanDelete());
    EXPECT_TRUE(note.CanEdit());
    EXPECT_FALSE(note.CanMove());
    EXPECT_TRUE(note.SharedWithMe());
    EXPECT_FALSE(note.SharedByMe());
    EXPECT_EQ(note.ShareDate(), 45000.25);
    EXPECT_EQ(note.Author(), "Klaas");
    EXPECT_EQ(note.DateCreated(), 45001.5);
    EXPECT_EQ(note.DateChanged(), 45002.75);
    EXPECT_EQ(note.Title(), "Sluis");
    EXPECT_EQ(note.Text(), "Oude tekst");
    ASSERT_EQ(note.Fields().Count(), 1);
    EXPECT_EQ(note.Fields()[0]->Value(), "blijft");
    EXPECT_FALSE(note.CanShare());

    // Written again it becomes version 1 and reads back the same.
    const QByteArray written = Write(note);
    // The version changes on writing, not on loading: it was still 0 after the read above.
    EXPECT_EQ(note.Version(), 1);
    TNote back;
    Read(back, written);
    EXPECT_EQ(back.Version(), 1);
    EXPECT_EQ(back.Title(), "Sluis");
    // The pointer taken before the load is still used here, which works because a version 0 load
    // leaves the existing field objects in place.
    EXPECT_EQ(back.Fields()[0]->ID(), kept->ID());
    EXPECT_FALSE(back.CanShare());
}

// Each case spoils one spot of a good record, and each must end in EStreamError rather than in a
// huge allocation or a half-read note that passes for a good one.
TEST(TNote, DamagedRecordsRaise) {
    const QByteArray stored = ReadFixture("note_v1.bin");
    // The field count occupies bytes 122 to 125, lowest byte first: FF FF FF 7F is 2147483647 and
    // FE FF FF FF is -2. The last four bytes are the picture size, where 00 00 00 40 means
    // 1073741824 bytes. In the last case the size of 4 agrees with the four bytes that follow, so
    // the reader gets as far as decoding them and has to fail there.
    struct TCase {
        const char* Why;
        QByteArray Bytes;
    } cases[] = {
        {"cut short", stored.left(stored.size() - 10)},
        {"absurd field count",
         stored.left(80 + 24 + 14 + 4) + Hex("FF FF FF 7F") + stored.mid(80 + 24 + 14 + 8)},
        {"negative field count",
         stored.left(80 + 24 + 14 + 4) + Hex("FE FF FF FF") + stored.mid(80 + 24 + 14 + 8)},
        {"absurd picture size", stored.left(stored.size() - 4) + Hex("00 00 00 40")},
        {"picture that is no image", stored.left(stored.size() - 4) + Hex("04 00 00 00 01 02 03 04")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TNote note;
        EXPECT_THROW(Read(note, c.Bytes), EStreamError);
    }
}

// The file is tiny while its header promises ten thousand million pixels, so a check on the stored
// byte count alone would let it through. The dimensions have to be judged before the pixels are
// allocated.
TEST(TNote, HugePictureIsRefused) {
    // A PNG header that claims 100000 x 100000 pixels.
    QImage small(2, 2, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before it is saved.
    small.fill(Qt::red);
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    small.save(&pngBuffer, "PNG");
    // In a PNG, width and height stand at bytes 16 to 23, highest byte first; 00 01 86 A0 is
    // 100000. The header's checksum covers the 17 bytes from offset 12, the chunk type and its 13
    // data bytes, and therefore ends up at offset 29.
    png.replace(16, 8, Hex("00 01 86 A0 00 01 86 A0"));
    // with a correct checksum, so only the size is wrong
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17);
    // PNG stores the checksum highest byte first, so the bytes are taken out by shifting instead
    // of copying the integer from memory.
    const char crcBytes[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    png.replace(29, 4, QByteArray(crcBytes, 4));
    const QByteArray stored = ReadFixture("note_v1.bin");
    // The fixture has no picture and ends with its four-byte size; that is cut off and replaced by
    // the new size and the picture data.
    QByteArray bytes = stored.left(stored.size() - 4);
    const qint32 size = static_cast<qint32>(png.size());
    bytes.append(reinterpret_cast<const char*>(&size), 4).append(png);
    TNote note;
    // Other damage raises the same exception type, so the message is checked too: it shows that
    // the size was the reason and not a failed decode.
    try {
        Read(note, bytes);
        ADD_FAILURE() << "no error";
    } catch (const EStreamError& e) {
        EXPECT_TRUE(e.Message().contains("too large")) << e.Message().toStdString();
    }
}

// Builds a record with a real picture in the place of the empty one. Since the written record must
// match byte for byte, the PNG data has to come out exactly as it went in, not just as an equal
// image.
TEST(TNote, StoredPictureIsKeptAndWrittenBack) {
    QImage small(3, 2, QImage::Format_ARGB32);
    small.fill(Qt::blue);
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    small.save(&pngBuffer, "PNG");
    const QByteArray stored = ReadFixture("note_v1.bin");
    QByteArray bytes = stored.left(stored.size() - 4);
    const qint32 size = static_cast<qint32>(png.size());
    bytes.append(reinterpret_cast<const char*>(&size), 4).append(png);
    TNote note;
    Read(note, bytes);
    ASSERT_NE(note.GetBitmap(), nullptr);
    EXPECT_EQ(note.GetBitmap()->size(), QSize(3, 2));
    EXPECT_TRUE(BytesEqual(bytes, Write(note)));
}

// Separates two effects of a setter: marking the note as changed, with one report, and moving its
// change date. Title and text do both, author and some flags only mark, and the move and share
// permissions do neither.
TEST(TNote, WhichSettersMarkTheNoteChanged) {
    struct TCase {
        const char* What;
        std::function<void(TNote&)> Change;
        bool Marks;
        bool MovesDateChanged;
    } cases[] = {
        {"title", [](TNote& n) { n.SetTitle("t"); }, true, true},
        {"text", [](TNote& n) { n.SetText("t"); }, true, true},
        {"author", [](TNote& n) { n.SetAuthor("a"); }, true, false},
        {"can delete", [](TNote& n) { n.SetCanDelete(false); }, true, false},
        {"can edit", [](TNote& n) { n.SetCanEdit(false); }, true, false},
        {"shared by me", [](TNote& n) { n.SetSharedByMe(true); }, true, false},
        {"can move", [](TNote& n) { n.SetCanMove(false); }, false, false},
        {"can share", [](TNote& n) { n.SetCanShare(false); }, false, false},
        {"same title", [](TNote& n) { n.SetTitle(""); }, false, false},
        {"a field value", [](TNote& n) { n.Fields()[0]->SetValue("v"); }, true, false},
        {"set fields", [](TNote& n) { n.SetFields(nullptr); }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TNote note;
        // Gives the "a field value" row a field to change. NewField is silent, so the note still
        // counts as unchanged when the row's setter runs.
        note.Fields().NewField();
        // The date 1 is a value that a real change date will not have, so any move shows. Setting
        // it does not mark the note, as the rows that expect no mark confirm.
        note.SetDateChanged(1);
        TCounter changes;
        note.OnHasChanged = changes.Handler();
        c.Change(note);
        EXPECT_EQ(note.HasChanged(), c.Marks);
        EXPECT_EQ(changes.Count, c.Marks ? 1 : 0);
        EXPECT_EQ(note.DateChanged() != 1, c.MovesDateChanged);
    }
    // Sharing a note also stamps its share date.
    TNote shared;
    shared.SetSharedByMe(true);
    EXPECT_GT(shared.ShareDate(), 0);
}

// Matches the note's fields to a whole list of definitions by id. The result follows the order of
// the definitions: A and C keep the note's values, B is missing and gets its default, and the
// field without a definition disappears.
TEST(TNote, FullPropagation) {
    TNoteFields defs;
    const char* names[] = {"A", "B", "C"};
    for (const char* name : names) {
        TNoteField* def = defs.AddField();
        def->SetName(name);
        def->SetValue(QString("default %1").arg(name));
    }
    TNote note;
    // Adds a field with just an id and a value, so the names checked later can only have come from
    // the definitions.
    auto addValue = [&note](const QUuid& aID, const QString& aValue) {
        TNoteField* f = note.Fields().NewField();
        f->SetID(aID);
        f->SetValue(aValue);
    };
    // C goes in before A on purpose; a propagation that kept the note's own order would fail on
    // the first name.
    addValue(defs[2]->ID(), "c");
    addValue(defs[0]->ID(), "a");
    addValue(QUuid::createUuid(), "d of a removed definition");
    note.PropagateFieldChanges(&defs);
    ASSERT_EQ(note.Fields().Count(), 3);
    EXPECT_EQ(note.Fields()[0]->Name(), "A");
    EXPECT_EQ(note.Fields()[0]->Value(), "a");
    EXPECT_EQ(note.Fields()[1]->Name(), "B");
    EXPECT_EQ(note.Fields()[1]->Value(), "default B");
    EXPECT_EQ(note.Fields()[2]->ID(), defs[2]->ID());
    EXPECT_EQ(note.Fields()[2]->Value(), "c");
    EXPECT_TRUE(note.HasChanged());

    // A stored value that is literally the "no value" marker counts as missing.
    note.Fields()[0]->SetValue("::novalue::");
    note.PropagateFieldChanges(&defs);
    EXPECT_EQ(note.Fields()[0]->Value(), "default A");
    // Without a definition list nothing happens; treating null as an empty list would delete the
    // three fields.
    note.PropagateFieldChanges(nullptr);
    EXPECT_EQ(note.Fields().Count(), 3);
}

// Applies one definition change at a time and counts OnFieldsChanged. Removing a field that the
// note lacks still reports, so the four calls give 1, 2, 3 and 4; a null definition gives no
// report.
TEST(TNote, SingleChangePropagation) {
    TNoteField def;
    def.SetName("Diepte");
    def.SetValue("1");
    TNote note;
    TCounter fieldsChanged;
    note.OnFieldsChanged = fieldsChanged.Handler();

    note.PropagateFieldChanges(&def, TFieldChange::fcRemove); // the note lacks it
    EXPECT_EQ(note.Fields().Count(), 0);
    EXPECT_EQ(fieldsChanged.Count, 1);

    note.PropagateFieldChanges(&def, TFieldChange::fcAdd);
    ASSERT_EQ(note.Fields().Count(), 1);
    EXPECT_EQ(note.Fields()[0]->Value(), "1");
    // The value is moved away from the definition's "1", so the update below can show that it
    // renames the field and sets its kind without touching the value. This change itself does not
    // count as a change of the field list.
    note.Fields()[0]->SetValue("7");

    def.SetName("Waterdiepte");
    def.SetKind(TNoteFieldType::nftNumber);
    note.PropagateFieldChanges(&def, TFieldChange::fcUpdate);
    EXPECT_EQ(note.Fields()[0]->Name(), "Waterdiepte");
    EXPECT_EQ(note.Fields()[0]->Kind(), TNoteFieldType::nftNumber);
    EXPECT_EQ(note.Fields()[0]->Value(), "7");

    note.PropagateFieldChanges(&def, TFieldChange::fcRemove);
    EXPECT_EQ(note.Fields().Count(), 0);
    EXPECT_EQ(fieldsChanged.Count, 4);
    note.PropagateFieldChanges(nullptr, TFieldChange::fcAdd);
    EXPECT_EQ(fieldsChanged.Count, 4);
}

// Assign takes over content, dates and fields with their ids, while the target keeps its own GUID
// and its own share permission.
TEST(TNote, AssignCopiesContentNotIdentity) {
    TNote src(52, 4);
    src.SetTitle("Bron");
    src.SetText("Tekst");
    src.SetAuthor("Jan");
    src.SetCanEdit(false);
    src.SetCanShare(false);
    src.Fields().AddField()->SetValue("x");
    TNote dst;
    dst.Assign(&src);
    EXPECT_NE(dst.GUID(), src.GUID());
    EXPECT_EQ(dst.Latitude(), 52);
    EXPECT_EQ(dst.Title(), "Bron");
    EXPECT_EQ(dst.Author(), "Jan");
    EXPECT_FALSE(dst.CanEdit());
    EXPECT_TRUE(dst.CanShare()); // not copied
    EXPECT_EQ(dst.DateCreated(), src.DateCreated());
    ASSERT_EQ(dst.Fields().Count(), 1);
    EXPECT_EQ(dst.Fields()[0]->ID(), src.Fields()[0]->ID());
    // Title, text, an empty line and then one line per field. The field has no name, so its line
    // starts with the blank before the equals sign.
    const QStringList lines = dst.GetAsText();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Bron");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], " = x");
    EXPECT_EQ(dst.AsText(), "Bron\r\nTekst\r\n\r\n = x");
    // The note belongs to no collection, and -1 says so.
    EXPECT_EQ(dst.GetIndex(), -1);
}

// The answer sums up the notes in three values: -1 when none has the flag switched off, which
// includes an empty list, 0 when they differ, and 1 when it is off for all. The setter writes the
// flag to every note, which takes the mixed 0 to 1.
TEST(TNotes, FlagsOverAllNotes) {
    TNotes notes;
    EXPECT_EQ(notes.GetCanDelete(), -1);
    notes.Add(std::make_unique<TNote>());
    notes.Add(std::make_unique<TNote>());
    EXPECT_EQ(notes.GetCanDelete(), -1);
    notes[0]->SetCanDelete(false);
    EXPECT_EQ(notes.GetCanDelete(), 0);
    notes.SetCanDelete(false);
    EXPECT_EQ(notes.GetCanDelete(), 1);
    notes.SetCanShare(false);
    EXPECT_EQ(notes.GetCanShare(), 1);
    EXPECT_EQ(notes.GetCanEdit(), -1);
    // Remove returns the index the note had, here 0, and -1 for a note that is not in the list.
    EXPECT_EQ(notes.Remove(notes[0]), 0);
    EXPECT_EQ(notes.Count(), 1);
    TNote stranger;
    EXPECT_EQ(notes.Remove(&stranger), -1);
}
