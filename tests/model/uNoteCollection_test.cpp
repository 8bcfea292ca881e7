// Note collections on their own (no list around them): the ".nte" record of each version
// field by field and back byte for byte, saving, trash, restore and import.
#include "uNoteCollection.h"

#include "uLogging.h"
#include "uStorageUtils.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The identities of the two field definitions in collection_v1.nte, in stored order. Loading must
// keep them and not hand out new ones.
const QUuid kF1 = QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
const QUuid kF2 = QUuid::fromString(QStringLiteral("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}"));

// Gives the record as ToStream writes it, without the file handling of SaveToFile, so a test can
// compare it byte for byte with the file it was read from.
QByteArray Write(TNoteCollection& aCollection) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    aCollection.ToStream(&buffer);
    return bytes;
}

// Runs aAction with the log on a file of its own and returns what was logged.
QString Logged(const TTempDir& aDir, const std::function<void()>& aAction) {
    // The log gets a subfolder of its own, so a test that lists the files directly in aDir does
    // not find the log among them.
    QDir().mkpath(aDir.File("logs"));
    const QString file = aDir.File("logs/Log.txt");
    EXPECT_TRUE(TryLogStart(file));
    aAction();
    // The log is closed before it is read, so the returned text holds everything aAction logged.
    LogStop();
    return QString::fromUtf8(ReadFile(file));
}

void Fill(TNoteCollection& c) {
    c.SetName("Havens");
    c.SetDescription("Met walstroom");
    c.SetAuthor("Marieke");
    c.SetCopyright("(c) 2024");
    c.SetMenuName("Mijn lagen");
    c.SetCanShare(false);
    c.SetMinZoom(7);
    c.SetMaxZoom(18);
    // The definitions come before the notes, because a layer's Add gives a new note the fields
    // defined so far, with their default values. Each note below thus starts with "2" for Diepte.
    TNoteField* a = c.Fields().AddField();
    a->SetName("Diepte");
    a->SetKind(TNoteFieldType::nftNumber);
    a->SetValue("2");
    TNoteField* b = c.Fields().AddField();
    b->SetName("Walstroom");
    b->SetKind(TNoteFieldType::nftYesNo);
    for (int i = 0; i < 3; ++i) {
        TNote* n = c.Add();
        // Gives latitudes of about 52, 52.1 and 52.2; the tests rely on the first being exactly
        // 52.
        n->SetPosition(52 + i * 0.1, 4.5);
        n->SetTitle(QString("Note %1").arg(i));
    }
}

} // namespace

TEST(TNoteCollection, Version1FileFieldByFieldAndBack) {
    const QByteArray stored = ReadFixture("collection_v1.nte");
    TTempDir dir;
    const QString file = dir.Write("havens.nte", stored);
    TUserLayer c;
    c.LoadFromFile(file);
    EXPECT_EQ(c.VersionIdentifier, "#ver#");
    EXPECT_EQ(c.Version(), 1);
    EXPECT_EQ(c.MenuName(), "Mijn lagen");
    EXPECT_FALSE(c.IsPinned());
    ASSERT_EQ(c.Fields().Count(), 2);
    // The order of the definitions is part of the record, since notes and tests reach fields by
    // position.
    EXPECT_EQ(c.Fields()[0]->ID(), kF1);
    EXPECT_EQ(c.Fields()[0]->Value(), "2");
    EXPECT_EQ(c.Fields()[1]->ID(), kF2);
    EXPECT_EQ(c.Author(), "Marieke");
    EXPECT_EQ(c.Copyright(), "(c) Marieke, 2024");
    // Both dates have a fraction that binary holds exactly, .5 and .25, so they can be compared
    // without a tolerance.
    EXPECT_EQ(c.DateCreated(), 45000.5);
    EXPECT_EQ(c.DateLastChanged(), 45010.25);
    const TClusterSettings& cs = c.ClusterSettings();
    EXPECT_EQ(cs.Color, 0xFF0000FFu);
    EXPECT_EQ(cs.Opacity, 90);
    EXPECT_EQ(cs.MinZoom(), 8);
    EXPECT_EQ(cs.MaxZoom(), 17);
    EXPECT_EQ(cs.Style, TClusterStyle::csTriangle);
    EXPECT_TRUE(cs.UseDrawCluster);
    EXPECT_TRUE(c.CanShare());
    EXPECT_FALSE(c.CanEditItems());
    EXPECT_EQ(c.MinZoom(), 7);
    EXPECT_EQ(c.MaxZoom(), 18);
    EXPECT_TRUE(c.CanDelete());
    EXPECT_FALSE(c.CanEditStructure());
    EXPECT_TRUE(c.Visible());
    EXPECT_EQ(c.Kind(), TNoteCollectionKind::ncUserLayer);
    EXPECT_EQ(c.Name(), "Havens");
    EXPECT_EQ(c.Description(), "Havens met walstroom");
    EXPECT_EQ(c.Bitmap().size(), QSize(2, 2));
    EXPECT_EQ(QColor(c.Bitmap().pixel(0, 0)), QColor(Qt::red));
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.First()->Title(), "Noord");
    // The note's own value wins over the definition's default, which is "2" for this field.
    EXPECT_EQ(c.First()->Fields()[0]->Value(), "4");
    EXPECT_EQ(c.Last()->Title(), "Zuid");
    EXPECT_EQ(c.Last()->Fields()[1]->Value(), "n");
    EXPECT_EQ(c.Last()->Parent(), &c);
    EXPECT_EQ(c.Last()->GetIndex(), 1);
    EXPECT_EQ(c.Last()->GetBitmap(), &c.Bitmap()); // notes show the collection's picture
    // Loading fills in the whole collection and yet must not leave it marked, or merely opening a
    // file would lead to a save.
    EXPECT_FALSE(c.HasChanged());
    EXPECT_TRUE(c.FileEstablished());
    EXPECT_TRUE(c.DoUpdate());
    // The strictest check of the test: a field that is skipped, reordered or converted on the way
    // in or out shows up here, even if no line above looks at it.
    EXPECT_TRUE(BytesEqual(stored, Write(c)));
}

TEST(TNoteCollection, Version0FileKeepsWhatItLacks) {
    TTempDir dir;
    const QString file = dir.Write("oud.nte", ReadFixture("collection_v0.nte"));
    TUserLayer c;
    // Sets everything a version-0 record lacks to a value of its own before loading. That way the
    // checks below can tell a property that was kept from one that was reset to its default.
    c.SetMenuName("Eerder");
    c.SetIsPinned(true);
    c.Fields().AddField()->SetName("Eigen veld");
    c.SetAuthor("Piet");
    c.SetCopyright("vrij");
    c.SetDateCreated(40000);
    c.SetCanShare(false);
    c.SetCanEditItems(false);
    c.SetMinZoom(3);
    c.SetMaxZoom(4);
    c.ClusterSettings().FontSize = 33;
    // Taken before the load, to compare with what the collection shows afterwards.
    const QImage picture = c.Bitmap();
    c.LoadFromFile(file);
    EXPECT_EQ(c.Version(), 0);
    // From here to the notes the values come from the file. The checks after the notes cover
    // properties the old record does not hold, which keep what was set above.
    EXPECT_FALSE(c.CanDelete());
    EXPECT_TRUE(c.CanEditStructure());
    EXPECT_TRUE(c.Visible());
    EXPECT_EQ(c.Kind(), TNoteCollectionKind::ncUserLayer);
    EXPECT_EQ(c.Name(), "Oude laag");
    EXPECT_EQ(c.Description(), "Van vroeger");
    EXPECT_EQ(c.Bitmap(), picture); // stored without a picture
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.First()->Title(), "Eerste");
    EXPECT_EQ(c.First()->Version(), 0);
    // a user layer's Add gives every note the definitions, which version-0 notes keep
    ASSERT_EQ(c.First()->Fields().Count(), 1);
    EXPECT_EQ(c.First()->Fields()[0]->Name(), "Eigen veld");
    EXPECT_EQ(c.MenuName(), "Eerder");
    EXPECT_TRUE(c.IsPinned());
    EXPECT_EQ(c.Fields().Count(), 1);
    EXPECT_EQ(c.Author(), "Piet");
    EXPECT_EQ(c.Copyright(), "vrij");
    EXPECT_EQ(c.DateCreated(), 40000);
    EXPECT_FALSE(c.CanShare());
    EXPECT_FALSE(c.CanEditItems());
    EXPECT_EQ(c.MinZoom(), 3);
    EXPECT_EQ(c.MaxZoom(), 4);
    EXPECT_EQ(c.ClusterSettings().FontSize, 33);
    // A load ends with the collection unmarked, even though setters ran on it beforehand.
    EXPECT_FALSE(c.HasChanged());
}

TEST(TNoteCollection, SavedAndReadBack) {
    TTempDir dir;
    const QString file = dir.File("laag.nte");
    // Declared outside the block, so the identities outlive the first collection. That one is gone
    // before the file is read, so the second can know them only from disk.
    QUuid firstNote, firstField;
    {
        TUserLayer c;
        c.SetFilename(file);
        Fill(c);
        // Only this note gets "y" here, so an own value and a default taken from the definition
        // are both tested on the way through the file.
        c.First()->Fields()[1]->SetValue("y");
        firstNote = c.First()->GUID();
        firstField = c.Fields()[0]->ID();
        c.SaveToFile();
        EXPECT_FALSE(c.HasChanged());
        EXPECT_TRUE(c.FileEstablished());
    }
    TUserLayer back;
    back.LoadFromFile(file);
    // A new collection is written as version 1.
    EXPECT_EQ(back.Version(), 1);
    EXPECT_EQ(back.Name(), "Havens");
    EXPECT_EQ(back.MenuName(), "Mijn lagen");
    EXPECT_EQ(back.Copyright(), "(c) 2024");
    EXPECT_FALSE(back.CanShare());
    EXPECT_EQ(back.MinZoom(), 7);
    EXPECT_EQ(back.MaxZoom(), 18);
    ASSERT_EQ(back.Fields().Count(), 2);
    EXPECT_EQ(back.Fields()[0]->ID(), firstField);
    ASSERT_EQ(back.Count(), 3);
    // Notes keep their identity through the file, as the field definitions do.
    EXPECT_EQ(back.First()->GUID(), firstNote);
    EXPECT_EQ(back.First()->Latitude(), 52);
    EXPECT_EQ(back.Notes()[2]->Title(), "Note 2");
    ASSERT_EQ(back.First()->Fields().Count(), 2);
    EXPECT_EQ(back.First()->Fields()[0]->Value(), "2"); // the default it was given
    EXPECT_EQ(back.First()->Fields()[1]->Value(), "y");
    EXPECT_FALSE(back.HasChanged());
    EXPECT_TRUE(back.FileEstablished());
}

TEST(TNoteCollection, EveryNoteChangeSaves) {
    TTempDir dir;
    const QString file = dir.File("n.nte");
    TUserNotes c;
    c.SetFilename(file);
    // The first save puts the file in place; the content read after it is the baseline for the
    // change that must not be saved.
    TNote* note = c.Add();
    c.SaveToFile();
    const QByteArray before = ReadFile(file);
    note->SetCanMove(false); // no change mark, no save
    EXPECT_EQ(ReadFile(file), before);
    // There is no call to SaveToFile here: the change of the note itself makes its collection
    // write the file.
    note->SetTitle("Nieuw");
    TUserNotes back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.First()->Title(), "Nieuw");
    // with DoUpdate off nothing is written
    c.DisableUpdate();
    // The title changes in memory only, so a second reader still finds the previous one in the
    // file.
    note->SetTitle("Stil");
    TUserNotes again;
    again.LoadFromFile(file);
    EXPECT_EQ(again.First()->Title(), "Nieuw");
}

TEST(TNoteCollection, NoFileNameSavesAndLogsNothing) {
    TTempDir dir;
    const QString log = Logged(dir, [] {
        // The collection lives inside the logged action, so anything it logs while being destroyed
        // is caught as well.
        TUserNotes c;
        c.Add()->SetTitle("x");
        c.SetHasChanged(false);
    });
    // The title change sets off a save, as in the test above. Without a file name that attempt has
    // to end quietly, with no error in the log.
    EXPECT_FALSE(log.contains("TNoteCollection")) << log.toStdString();
    EXPECT_TRUE(QDir(dir.Path()).entryList(QDir::Files).isEmpty());
}

TEST(TNoteCollection, TrashAndRestore) {
    TTempDir dir;
    const QString file = dir.File("a.nte");
    TUserLayer c;
    c.SetFilename(file);
    Fill(c);
    c.SaveToFile();
    // Trashing renames the file by adding "~", so the collection stays in memory while its file is
    // gone from the old name.
    c.SaveToTrash();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(file + "~"));
    EXPECT_FALSE(c.FileAvailable());
    // The edit would normally save. With the file in the trash, writing would bring the layer back
    // to life, so the save stops with a log line and creates nothing.
    const QString log = Logged(dir, [&c] { c.First()->SetTitle("na de prullenbak"); });
    EXPECT_TRUE(log.contains("TNoteCollection.SaveToFile: source file no longer exists: '" + file + "'"))
        << log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));

    // Takes the old name, so the restore cannot use it. It must pick a free one, a_1.nte, and
    // leave this file as it is.
    dir.Write("a.nte", "in de weg");
    const QString restored = TNoteCollection::RestoreFromTrash(file + "~");
    EXPECT_EQ(restored, dir.File("a_1.nte"));
    EXPECT_TRUE(QFileInfo::exists(restored));
    EXPECT_FALSE(QFileInfo::exists(file + "~"));
    // This file exists but its name lacks the "~", so it is not taken for a trashed one: the
    // result is empty and the file stays untouched.
    EXPECT_EQ(TNoteCollection::RestoreFromTrash(file), "");
    EXPECT_EQ(ReadFile(file), "in de weg");
    EXPECT_EQ(TNoteCollection::RestoreFromTrash(dir.File("none.nte~")), "");
}

TEST(TNoteCollection, FailedSaveLeavesTheOldFile) {
    TTempDir dir;
    // A name so long that no temporary file can be made beside it: the save fails before
    // anything touches the existing file.
    const QString name = QString(248, u'n') + ".nte";
    const QString file = dir.Write(name, ReadFixture("collection_v1.nte"));
    TUserLayer c;
    c.LoadFromFile(file);
    c.SetName("Anders");
    const QString log = Logged(dir, [&c] { c.SaveToFile(); });
    EXPECT_TRUE(log.contains("TNoteCollection.SaveToFile - unable to")) << log.toStdString();
    // The mark survives the failure, so the new name is still known to be unsaved.
    EXPECT_TRUE(c.HasChanged());
    EXPECT_TRUE(BytesEqual(ReadFixture("collection_v1.nte"), ReadFile(file)));

    TUserLayer missingDir;
    // Saving does not create missing folders; it logs which directory is absent and gives up.
    missingDir.SetFilename(dir.File("no/such/x.nte"));
    missingDir.SetName("x");
    const QString log2 = Logged(dir, [&missingDir] { missingDir.SaveToFile(); });
    EXPECT_TRUE(
        log2.contains("TNoteCollection.SaveToFile - Directory does not exist: " + dir.File("no/such")))
        << log2.toStdString();
    missingDir.SetHasChanged(false);
}

TEST(TNoteCollection, DamagedFiles) {
    const QByteArray good = ReadFixture("collection_v1.nte");
    // "#ver#" and the version take 18 bytes, the menu name 24 and the pinned flag 1.
    struct TCase {
        const char* Why;
        QByteArray Bytes;
    } cases[] = {
        {"cut in the middle of a note", good.left(good.size() - 30)},
        {"absurd definition count", good.left(43) + Hex("00 00 00 10") + good.mid(47)},
        {"absurd text length", good.left(18) + Hex("FF FF FF 0F") + good.mid(22)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TTempDir dir;
        const QString file = dir.Write("bad.nte", c.Bytes);
        TUserLayer layer; // without a list the error is logged, not raised
        EXPECT_NO_THROW(layer.LoadFromFile(file));
        // A file that could not be read completely does not count as the collection's own, in
        // contrast to a good load.
        EXPECT_FALSE(layer.FileEstablished());
        layer.SetHasChanged(false);
    }
}

TEST(TNoteCollection, ImportOfNteFiles) {
    TTempDir dir;
    const QString source = dir.Write("bron.nte", ReadFixture("collection_v1.nte"));
    TUserLayer target;
    int begins = 0, ends = 0;
    std::vector<int> errors;
    target.OnImport_Begin = [&begins](TObject*, TNoteCollection*) { ++begins; };
    target.OnImport_End = [&ends](TObject*, TNoteCollection*) { ++ends; };
    // Collects the codes in order, so a test sees both which errors came and how many. The
    // collections in the loop below share this handler.
    target.OnImport_Error = [&errors](TObject*, TNoteCollection*, int aCode, const QString&) {
        errors.push_back(aCode);
    };
    EXPECT_TRUE(target.Import(source));
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(target.Name(), "Havens");
    EXPECT_EQ(target.Count(), 2);
    // An import keeps the identity of each note and does not hand out new ones.
    EXPECT_EQ(target.First()->GUID(),
              QUuid::fromString(QStringLiteral("{20000000-0000-0000-0000-000000000001}")));
    EXPECT_TRUE(BytesEqual(ReadFixture("collection_v1.nte"), ReadFile(source))); // source untouched

    // Not a note collection, missing, or damaged: error 104, nothing imported.
    const QString gpx = dir.Write("x.gpx", "<gpx/>");
    // The first 300 bytes start as a proper record and break off later, so the import fails only
    // after part of it has been read.
    const QString damaged = dir.Write("kapot.nte", ReadFixture("collection_v1.nte").left(300));
    for (const QString& file : {gpx, dir.File("weg.nte"), damaged}) {
        SCOPED_TRACE(file.toStdString());
        TUserLayer fresh;
        fresh.OnImport_Error = target.OnImport_Error;
        errors.clear();
        EXPECT_FALSE(fresh.Import(file));
        // Exactly one report per file, whatever the cause of the failure.
        EXPECT_EQ(errors, std::vector<int>{104});
        EXPECT_EQ(fresh.Count(), 0);
        EXPECT_EQ(fresh.Name(), "");
        // The definitions come early in the record and may have been read before the damage was
        // met. None of them may stay behind in the target.
        EXPECT_EQ(fresh.Fields().Count(), 0);
    }
}

TEST(TNoteCollection, CopyKeepsIdentities) {
    TUserLayer src;
    Fill(src);
    TUserLayer dst;
    dst.CopyFrom(&src);
    // After the copy the source is unmarked and the copy is marked, since the copy has no file
    // yet.
    EXPECT_FALSE(src.HasChanged());
    EXPECT_TRUE(dst.HasChanged());
    EXPECT_EQ(dst.Name(), "Havens");
    ASSERT_EQ(dst.Count(), 3);
    EXPECT_EQ(dst.First()->GUID(), src.First()->GUID());
    EXPECT_EQ(dst.Fields()[1]->ID(), src.Fields()[1]->ID());
    // The file name is not copied, so a save of the copy cannot overwrite the file of the source.
    EXPECT_EQ(dst.Filename(), "");
    dst.SetHasChanged(false);
}

TEST(TNoteCollection, KindsAndTheirNotes) {
    TUserNotes userNotes;
    TTrackNotes trackNotes;
    TUserLayer layer;
    EXPECT_EQ(ToString(userNotes.Kind()), "_usernotes");
    EXPECT_EQ(ToString(trackNotes.Kind()), "_tracknotes");
    EXPECT_EQ(ToString(layer.Kind()), "_userlayer");
    // A value outside the enum gives an empty text, not an exception.
    EXPECT_EQ(ToString(static_cast<TNoteCollectionKind>(9)), "");
    EXPECT_EQ(userNotes.ClusterSettings().Color, 0xFFFF9C00u);
    EXPECT_EQ(userNotes.ClusterSettings().MinZoom(), 8);
    EXPECT_TRUE(userNotes.ClusterSettings().FillClusterList);
    EXPECT_EQ(trackNotes.ClusterSettings().Color, 0xFFFFFFFFu);
    EXPECT_EQ(trackNotes.ClusterSettings().MaxZoom(), 17);
    EXPECT_EQ(trackNotes.ClusterSettings().BorderSize, 2);
    EXPECT_EQ(layer.ClusterSettings().Color, 0xFF0000FFu);
    // The casts give the three objects one pointer type, which a braced list in a range-for needs.
    for (const TNoteCollection* c :
         {static_cast<TNoteCollection*>(&userNotes), static_cast<TNoteCollection*>(&trackNotes),
          static_cast<TNoteCollection*>(&layer)})
        EXPECT_FALSE(c->Bitmap().isNull());

    // Whether a new note can be moved depends on the kind of its collection: notes of a track stay
    // where they are.
    EXPECT_FALSE(trackNotes.Add()->CanMove());
    EXPECT_TRUE(userNotes.Add()->CanMove());
    layer.SetAuthor("Jan");
    // This pointer is used again after a second field has been added, so AddField must not move
    // the fields it handed out earlier.
    TNoteField* def = layer.Fields().AddField();
    def->SetName("Diepte");
    def->SetValue("3");
    layer.Fields().AddField()->SetName("Open");
    TNote* note = layer.Add();
    // A new note takes its author from the layer, just as it takes the layer's fields and their
    // defaults.
    EXPECT_EQ(note->Author(), "Jan");
    ASSERT_EQ(note->Fields().Count(), 2);
    EXPECT_EQ(note->Fields()[0]->ID(), def->ID());
    EXPECT_EQ(note->Fields()[0]->Value(), "3");
    // An empty collection throws here and does not return null, so callers have to check the count
    // first.
    EXPECT_THROW(TUserLayer().First(), std::out_of_range);
    for (TNoteCollection* c :
         {static_cast<TNoteCollection*>(&userNotes), static_cast<TNoteCollection*>(&trackNotes),
          static_cast<TNoteCollection*>(&layer)})
        c->SetHasChanged(false);
}

TEST(TNoteCollection, OversizedPicturesAreStoredSoTheyReadBack) {
    TTempDir dir;
    const QString file = dir.File("groot.nte");
    {
        TUserLayer c;
        c.SetFilename(file);
        // Twice the allowed width, so storing it unchanged would go past the limit.
        QImage big(cMaxPictureSide * 2, 10, QImage::Format_ARGB32);
        big.fill(Qt::green);
        c.SetBitmap(big);
        c.SaveToFile();
    }
    TUserLayer back;
    back.LoadFromFile(file);
    // Shows that the reader accepted the whole file; the picture comes back scaled to the limit
    // instead of making the file unreadable.
    EXPECT_TRUE(back.FileEstablished());
    EXPECT_EQ(back.Bitmap().width(), cMaxPictureSide);
}

TEST(TNoteCollection, ASaveThatFailsAfterANoteWasEditedSaysSoAndStaysChanged) {
    TTempDir dir;
    const QString file = dir.File("laag.nte");
    TUserLayer c;
    c.SetFilename(file);
    Fill(c);
    ASSERT_TRUE(c.SaveToFile());
    const QByteArray before = ReadFile(file);
    {
        // The limit holds until the end of this block, so the saves inside fail and the one after
        // it can succeed.
        TFileSizeLimit full(16);
        // The edit saves at once; the notes are written (and their own marks cleared) before
        // the disk refuses the file.
        c.First()->SetTitle("Bewerkt");
        // The notes no longer carry marks of their own at this point, so only the collection still
        // knows that something is unsaved. Losing its mark too would make the edit look saved.
        EXPECT_TRUE(c.HasChanged());
        EXPECT_FALSE(c.SaveToFile());
        EXPECT_TRUE(c.HasChanged());
    }
    EXPECT_TRUE(BytesEqual(before, ReadFile(file)));
    // Hidden files are listed as well, so a leftover temporary file whose name starts with a dot
    // would also show.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList({"laag.nte"}));
    // No new edit is needed: the mark kept from the failed saves is enough for this one to write
    // the title.
    EXPECT_TRUE(c.SaveToFile());
    EXPECT_FALSE(c.HasChanged());
    TUserLayer back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.First()->Title(), "Bewerkt");
}
