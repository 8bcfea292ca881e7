// The notes folder as a settings group: checking and loading the folder, file names,
// imports of ".nte" and GPX files (also GPX written by gpsbabel), restores from the trash
// and the "notes" section of the main ini file.
#include "uNoteCollections.h"

#include "uGPXIO.h"
#include "uGPXMapper.h"
#include "uIniFile.h"
#include "uLogging.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Returns the bytes of a valid file that differs from the fixture in its name. It goes through a
// real load and save, so the lengths in the record match the new name. Visibility and notes stay
// those of the fixture, which later tests rely on.
QByteArray LayerFile(const QString& aName) {
    // The v1 fixture under another collection name.
    const QByteArray bytes = ReadFixture("collection_v1.nte");
    TTempDir dir;
    const QString file = dir.Write("x.nte", bytes);
    TUserLayer layer;
    layer.LoadFromFile(file);
    layer.SetName(aName);
    layer.SaveToFile();
    return ReadFile(file);
}

// Records what an import reports, each error as its code and message. The handlers hold the
// address of this object, so it must stay in place while the list can still call them.
struct TEvents {
    std::vector<std::pair<int, QString>> Errors;
    QStringList Progress;
    int Begins = 0, Ends = 0;
    void Connect(TNoteCollections& aList) {
        aList.OnImportCollections_Error = [this](TObject*, int aCode, const QString& aMsg) {
            Errors.emplace_back(aCode, aMsg);
        };
        aList.OnImportCollections_Progress = [this](TObject*, const QString& aFile) { Progress << aFile; };
        aList.OnImportCollections_Begin = [this](TObject*) { ++Begins; };
        aList.OnImportCollections_End = [this](TObject*) { ++Ends; };
    }
};

// Sorted by name, so the result can be compared with a fixed list.
QStringList FilesIn(const QString& aDir) {
    return QDir(aDir).entryList(QDir::Files, QDir::Name);
}

} // namespace

TEST(TNoteCollections, CheckAndLoadTheFolder) {
    TTempDir dir;
    // The content was written by a user layer, so it is the file name that makes this collection
    // the user notes.
    dir.Write("_usernotes.nte", LayerFile("Mijn notities"));
    dir.Write("a.nte", LayerFile("Laag A"));
    dir.Write("b.nte", ReadFixture("collection_v1.nte").left(200));
    dir.Write("c.nte", "gewone tekst\n");
    // Takes the name that the damaged b.nte would get, which forces a numbered one and protects
    // the earlier file.
    dir.Write("b.nte-error", "een eerdere fout");
    TNoteCollections list(nullptr);
    int refreshes = 0;
    // Connected before the folder is set, because SetRootDir loads the folder at once and would
    // otherwise refresh unnoticed.
    list.OnBeforeRefreshCollections = [&refreshes](TObject*) { ++refreshes; };
    list.SetRootDir(dir.Path());
    EXPECT_EQ(refreshes, 1);
    // The user notes and layer A. The damaged b.nte is renamed out of the way, while c.nte, which
    // is plain text, is skipped and keeps its name.
    ASSERT_EQ(list.Count(), 2);
    ASSERT_NE(list.UserNotes(), nullptr);
    EXPECT_EQ(list.UserNotes()->Name(), "Mijn notities");
    EXPECT_NE(list.CollectionByName("Laag A"), nullptr);
    // The lookup by name is case-sensitive.
    EXPECT_EQ(list.CollectionByName("laag a"), nullptr);
    EXPECT_EQ(list.CollectionByName("Laag A")->Parent(), &list);
    EXPECT_EQ(list.CollectionByName("Laag A")->GetFullFilename(), dir.File("a.nte"));
    EXPECT_FALSE(QFileInfo::exists(dir.File("b.nte")));
    EXPECT_EQ(ReadFile(dir.File("b.nte-error")), "een eerdere fout");
    EXPECT_TRUE(QFileInfo::exists(dir.File("b_1.nte-error")));
    EXPECT_TRUE(QFileInfo::exists(dir.File("c.nte")));
    // Loading wrote nothing.
    EXPECT_EQ(FilesIn(dir.Path()),
              (QStringList{"_usernotes.nte", "a.nte", "b.nte-error", "b_1.nte-error", "c.nte"}));
}

TEST(TNoteCollections, FileNames) {
    TTempDir dir;
    TNoteCollections list(nullptr);
    list.SetRootDir(dir.Path());
    EXPECT_EQ(list.RequestFilename("Haven: open?"), "Haven_ open_.nte");
    dir.Write("Haven_ open_.nte", "x");
    // With the first name taken, a number is put before the extension. Restoring from the trash
    // numbers differently, with "_1".
    EXPECT_EQ(list.RequestFilename("Haven: open?"), "Haven_ open_ (1).nte");
    // In the first case each ".." and each slash gives one underscore, so "../../" becomes four.
    // An empty name still has to give a usable file name, and characters such as the long dash are
    // kept.
    struct TCase {
        const char* Name;
        const char* Expected;
    } cases[] = {
        {"../../etc/passwd", "____etc_passwd.nte"},
        {"a\\b/c", "a_b_c.nte"},
        {"..", "_.nte"},
        {".verborgen", "_verborgen.nte"},
        {"", "_.nte"},
        {"tab\there", "tab_here.nte"},
        {"<x>|\"*", "_x____.nte"},
        {"Sluizen – Zeeland", "Sluizen – Zeeland.nte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString name = list.RequestFilename(QString::fromUtf8(c.Name));
        EXPECT_EQ(name, QString::fromUtf8(c.Expected));
        EXPECT_FALSE(name.contains(u'/'));
        // Whatever the name contains, the file must end up directly in the notes folder and not
        // above or below it.
        EXPECT_EQ(QFileInfo(dir.File(name)).absolutePath(), QFileInfo(dir.Path()).absoluteFilePath());
    }
    const QString longName = list.RequestFilename(QString(400, u'é'));
    // The limit counts bytes, not characters: 400 times "é" is 800 bytes in UTF-8. The name has to
    // be cut to fit while the extension stays.
    EXPECT_LE(longName.toUtf8().size(), 255);
    EXPECT_TRUE(longName.endsWith(".nte"));
}

TEST(TNoteCollections, ImportErrorsAndCounts) {
    TTempDir notes, outside;
    TNoteCollections list(nullptr);
    list.SetRootDir(notes.Path());
    TEvents events;
    events.Connect(list);
    const QString good1 = outside.Write("een.nte", LayerFile("Een"));
    const QString good2 = outside.Write("twee.nte", LayerFile("Twee"));
    const QString text = outside.Write("drie.txt", "tekst");
    // The unusable file stands between two good ones, to show that an error does not end the
    // batch.
    list.ImportCollections({good1, text, good2});
    EXPECT_EQ(events.Begins, 1);
    EXPECT_EQ(events.Ends, 1);
    // Progress is reported for every file, also for one that fails, and with the bare name instead
    // of the path.
    EXPECT_EQ(events.Progress, (QStringList{"een.nte", "drie.txt", "twee.nte"}));
    ASSERT_EQ(events.Errors.size(), 2u);
    // Code 103 names the file that is not of a known type. Code 101 closes the batch and carries
    // the number of imported collections as text.
    EXPECT_EQ(events.Errors[0], (std::pair<int, QString>{103, "drie.txt"}));
    EXPECT_EQ(events.Errors[1], (std::pair<int, QString>{101, "2"}));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_TRUE(QFileInfo::exists(notes.File("een.nte")));
    EXPECT_TRUE(QFileInfo::exists(notes.File("twee.nte")));

    // The assignment empties the records, and the handlers are then connected again for the second
    // batch.
    events = TEvents();
    events.Connect(list);
    list.ImportCollections({outside.File("weg.nte")});
    ASSERT_EQ(events.Errors.size(), 2u);
    EXPECT_EQ(events.Errors[0], (std::pair<int, QString>{102, "weg.nte"}));
    // When nothing at all was imported, the batch closes with 100 and an empty message in place of
    // 101 with a count.
    EXPECT_EQ(events.Errors[1], (std::pair<int, QString>{100, ""}));

    // The same name again: the new layer is marked, and gets a file of its own.
    TNoteCollection* again = list.ImportCollection(good1);
    ASSERT_NE(again, nullptr);
    // The name gets its mark from a clash in the list, the file name its number from a clash in
    // the folder. The two are settled separately, and the file name follows the source file.
    EXPECT_EQ(again->Name(), "Een (*)");
    EXPECT_EQ(again->Filename(), "een (1).nte");
    EXPECT_EQ(list.Count(), 3);
}

TEST(TNoteCollections, BadFilesImportNothing) {
    TTempDir notes, outside;
    TNoteCollections list(nullptr);
    list.SetRootDir(notes.Path());
    TEvents events;
    events.Connect(list);
    // Each file fails in its own way: no waypoints, a tag closed out of order, a declared entity,
    // another root element, a cut record and an impossible count. The caller sees the same code
    // 104 for all of them.
    struct TCase {
        const char* File;
        QByteArray Content;
    } cases[] = {
        {"leeg.gpx",
         "<?xml version=\"1.0\"?><gpx version=\"1.1\"><metadata><name>Leeg</name></metadata></gpx>"},
        {"kapot.gpx", "<gpx><wpt lat=\"1\" lon=\"2\"><name>x</wpt></gpx>"},
        {"entiteit.gpx", "<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY a \"aaaa\">]><gpx><wpt lat=\"1\" "
                         "lon=\"2\"><name>&a;</name></wpt></gpx>"},
        {"anders.gpx", "<kml><wpt lat=\"1\" lon=\"2\"/></kml>"},
        {"kapot.nte", ReadFixture("collection_v1.nte").left(500)},
        {"groot.nte", ReadFixture("collection_v1.nte").left(43) + Hex("FF FF FF 7F")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        // Emptied for each case, so the single error expected below belongs to this file.
        events.Errors.clear();
        EXPECT_EQ(list.ImportCollection(outside.Write(c.File, c.Content)), nullptr);
        ASSERT_EQ(events.Errors.size(), 1u);
        EXPECT_EQ(events.Errors[0], (std::pair<int, QString>{104, QString::fromUtf8(c.File)}));
        EXPECT_EQ(list.Count(), 0);
        // A failed import must not leave a half-written layer behind, as the next refresh of the
        // folder would pick it up.
        EXPECT_TRUE(FilesIn(notes.Path()).isEmpty());
    }
}

TEST(TNoteCollections, GPXImportBecomesAUserLayer) {
    TTempDir notes, outside;
    TNoteCollections list(nullptr);
    list.SetRootDir(notes.Path());
    TUserLayer src;
    src.SetName("Ankerplekken");
    // The definition has to exist before the note is added, or the note would have no field to put
    // "4" in.
    TNoteField* depth = src.Fields().AddField();
    depth->SetName("Diepte");
    TNote* n = src.Add();
    n->SetPosition(53.1, 5.2);
    n->SetTitle("Baai");
    n->Fields()[0]->SetValue("4");
    src.SetHasChanged(false);
    const QString gpx = outside.File("anker.gpx");
    // The export keeps the extra fields in this mode, which is what the check of the value "4"
    // after the import depends on.
    TGPXIO::ExportCollectionToFile(&src, gpx, TGPXExportMode::gemFullFidelity);

    int ended = 0;
    list.OnImportCollection_End = [&ended](TObject*, TNoteCollection*) { ++ended; };
    TNoteCollection* c = list.ImportCollection(gpx);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(c->Kind(), TNoteCollectionKind::ncUserLayer);
    EXPECT_EQ(c->Name(), "Ankerplekken");
    // The file name comes from the GPX file and the collection name from its content.
    EXPECT_EQ(c->Filename(), "anker.nte");
    EXPECT_EQ(c->First()->Fields()[0]->Value(), "4");
    EXPECT_TRUE(QFileInfo::exists(notes.File("anker.nte")));
    // and it is a collection of the folder from now on
    list.RefreshCollections();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.NoteCollections()[0]->Name(), "Ankerplekken");
    // The mapper's factory is shared by all imports, so it must be empty again once this one is
    // done.
    EXPECT_FALSE(TGPXMapper::CollectionFactory());
}

TEST(TNoteCollections, GPXWrittenByGpsbabelImports) {
    // Depends on a program outside the tests, so the test is skipped where that is not installed.
    const QString gpsbabel = QStandardPaths::findExecutable("gpsbabel");
    if (gpsbabel.isEmpty())
        GTEST_SKIP() << "gpsbabel is not installed";
    TTempDir notes, outside;
    const QString csv = outside.Write("in.csv", "lat,lon,name,desc\n52.370216,4.895168,Amsterdam,Hoofdstad\n"
                                                "51.9225,4.47917,Rotterdam,Haven\n");
    const QString gpx = outside.File("babel.gpx");
    QProcess p;
    p.start(gpsbabel, {"-i", "unicsv", "-f", csv, "-o", "gpx,gpxver=1.1", "-F", gpx});
    // Fails both when the program cannot start and when it takes longer than 60 seconds; the exit
    // code is checked separately.
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    TNoteCollections list(nullptr);
    list.SetRootDir(notes.Path());
    TNoteCollection* c = list.ImportCollection(gpx);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Kind(), TNoteCollectionKind::ncUserLayer);
    ASSERT_EQ(c->Count(), 2);
    EXPECT_EQ(c->First()->Title(), "Amsterdam");
    EXPECT_EQ(c->First()->Text(), "Hoofdstad");
    // The coordinates went through decimal text twice, so they are compared with a small
    // tolerance.
    EXPECT_NEAR(c->First()->Latitude(), 52.370216, 1e-9);
    EXPECT_NEAR(c->Last()->Longitude(), 4.47917, 1e-9);
    EXPECT_EQ(c->Filename(), "babel.nte");
    TUserLayer back;
    // Reads the file itself, to show that the import wrote the layer to disk and did not just list
    // it.
    back.LoadFromFile(notes.File("babel.nte"));
    EXPECT_EQ(back.Count(), 2);
}

TEST(TNoteCollections, RestoredLayers) {
    TTempDir notes, outside;
    notes.Write("terug.nte", LayerFile("Terug"));
    outside.Write("elders.nte", LayerFile("Elders"));
    TNoteCollections list(nullptr);
    list.SetRootDir(notes.Path());
    ASSERT_EQ(list.Count(), 1);
    std::vector<TPropID> reports;
    // Connected after the folder has been loaded, so the list holds only reports caused by the
    // steps below.
    list.fOnHasChanged = [&reports](TObject*, TPropID aProperty) { reports.push_back(aProperty); };
    // Only a file inside the notes folder can be taken back; this one is a good layer but lies
    // elsewhere.
    EXPECT_EQ(list.AddRestoredUserLayer(outside.File("elders.nte")), nullptr);
    EXPECT_EQ(list.AddRestoredUserLayer(notes.File("terug.nte")), nullptr); // already listed
    EXPECT_EQ(list.AddRestoredUserLayer(notes.File("weg.nte")), nullptr);
    EXPECT_EQ(list.Count(), 1);

    // Trash a layer, restore its file, take it back into the list.
    TNoteCollection* layer = list.NoteCollections()[0];
    layer->SaveToTrash();
    // Remove takes the layer out of the list without destroying it, so the caller owns it
    // afterwards and has to delete it, in this order.
    list.Remove(layer);
    delete layer;
    const QString restored = TNoteCollection::RestoreFromTrash(notes.File("terug.nte~"));
    // The original name became free when the file was trashed, so no number is added.
    EXPECT_EQ(restored, notes.File("terug.nte"));
    TNoteCollection* back = list.AddRestoredUserLayer(restored);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Name(), "Terug");
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(reports, std::vector<TPropID>{TPropID::pidNoteCollection_Visible}); // the fixture is visible
    back->SetVisible(false);
    // One report came from taking back a visible layer, the second from hiding it. The restored
    // layer is thus connected to the list like any other.
    EXPECT_EQ(reports.size(), 2u);
}

TEST(TNoteCollections, UserNotesAndSettings) {
    TTempDir notes, ini;
    TIniFile file(ini.File("main.ini"));
    // Both keys must be in the ini before LoadProperties reads them. The stored 4 stands for
    // newest first.
    file.WriteString("notes", "RootDir", notes.Path());
    file.WriteInteger("notes", "SortOrder", 4);
    TNoteCollections list(&file);
    list.LoadProperties();
    EXPECT_EQ(list.RootDir(), notes.Path());
    EXPECT_EQ(list.SortOrder(), TSortOrder::soNewestFirst);
    // UserNotes only looks and may give null, while GetUserNotes makes the collection when it is
    // missing. A second call returns the same one.
    EXPECT_EQ(list.UserNotes(), nullptr);
    TUserNotes* mine = list.GetUserNotes();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->Filename(), "_usernotes.nte");
    EXPECT_TRUE(mine->IsPinned());
    EXPECT_EQ(list.GetUserNotes(), mine);
    EXPECT_TRUE(FilesIn(notes.Path()).isEmpty()); // written with the first change
    mine->Add()->SetTitle("Eerste");
    EXPECT_EQ(FilesIn(notes.Path()), QStringList{"_usernotes.nte"});

    list.SetSortOrder(TSortOrder::soZA);
    // The setter writes its key at once; there is no SaveProperties before this read.
    EXPECT_EQ(file.ReadInteger("notes", "SortOrder", -1), 2);

    list.SetRootDir(notes.File("bestaat-niet"));
    list.SetHasChanged(true);
    list.SaveProperties();
    // A folder that does not exist is not stored: its key is removed from the section, so a later
    // start does not look for it.
    EXPECT_EQ(file.ReadSection("notes"), QStringList{"SortOrder"});
    EXPECT_EQ(list.Count(), 1); // a missing folder leaves the listed collections as they were

    // With an existing folder the key comes back on the next save.
    list.SetRootDir(notes.Path());
    list.SetHasChanged(true);
    list.SaveProperties();
    EXPECT_EQ(file.ReadString("notes", "RootDir", ""), notes.Path());
    // Track notes cannot be added to this list by kind, so the result is null. The pointer
    // versions answer null with -1 in place of an index.
    EXPECT_EQ(list.Add(TNoteCollectionKind::ncTrackNotes), nullptr);
    EXPECT_EQ(list.Add(static_cast<TNoteCollection*>(nullptr)), -1);
    EXPECT_EQ(list.Remove(nullptr), -1);
}

TEST(TNoteCollections, OwnedAndReportedByTheSettingsRoot) {
    TTempDir notes, ini;
    notes.Write("zichtbaar.nte", LayerFile("Zichtbaar"));
    // Written before the settings root is made, since the root works on this file. The stored 1
    // stands for A to Z.
    WriteFile(ini.File("main.ini"), ("[notes]\nRootDir=" + notes.Path() + "\nSortOrder=1\n").toUtf8());
    std::vector<std::pair<TObject*, TPropID>> reports;
    TSettings root(ini.File("main.ini"), [&reports](TObject* Sender, TPropID aProperty) {
        reports.emplace_back(Sender, aProperty);
    });
    ASSERT_NE(root.Collections(), nullptr);
    EXPECT_EQ(root.Group(TSettingsGroup::sgCollections), root.Collections());
    root.LoadProperties(TSettingsGroups{TSettingsGroup::sgCollections});
    EXPECT_EQ(root.Collections()->SortOrder(), TSortOrder::soAZ);
    ASSERT_EQ(root.Collections()->Count(), 1);
    TNoteCollection* layer = root.Collections()->NoteCollections()[0];
    layer->SetVisible(false);
    // The records are never emptied, so a count of one also shows that loading a visible layer
    // reported nothing.
    ASSERT_EQ(reports.size(), 1u);
    // The report travels from the layer through the list to the root, and the sender is still the
    // layer itself.
    EXPECT_EQ(reports[0].first, layer);
    EXPECT_EQ(reports[0].second, TPropID::pidNoteCollection_Visible);
}
