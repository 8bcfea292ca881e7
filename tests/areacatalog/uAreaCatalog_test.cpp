/*
 * Checks a tree of countries and areas, its binary file format and the states it derives from
 * files on disk. FillCatalog builds the tree that several tests start from, Saved turns a
 * catalogue into bytes so that two can be compared whole, and NodeRecord makes single records by
 * hand for damaged input. Area files are made in a temporary folder; the states follow from them
 * when a catalogue is loaded or SetFileStates is called.
 */
#include "AreaTestSupport.h"
#include "uAreaCatalog.h"
#include "uStreamUtils.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// netherlands (areas 11 and 12) and germany (area 21), with outlines and remote data.
void FillCatalog(TLocalAreaCatalog& aCatalog) {
    auto* nl = aCatalog.AddCountry(QStringLiteral("netherlands"));
    auto* north = nl->AddChild(QStringLiteral("Noord"));
    north->SetID(11);
    north->SetDescription(QStringLiteral("Friesland en Groningen"));
    north->SetFilename(QStringLiteral("noord.sqlite"));
    north->SetVersion(3);
    north->SetDownloadedDateTime(45000.25);
    // Points are latitude first, then longitude: Noord spans 53.0 to 54.0 N and 5.0 to 7.2 E. Zuid
    // ends at 52.0 N, which leaves a gap of one degree that the position test relies on.
    north->SetPolygon(QPolygonF({{53.0, 5.0}, {53.0, 7.2}, {54.0, 7.2}, {54.0, 5.0}}));
    north->SetIsUpdateAvailable(true);
    north->SetURi(QStringLiteral("http://127.0.0.1/noord.sqlite"));
    north->SetRemoteVersion(4);
    north->SetRemoteSize(120);
    auto* south = nl->AddChild(QStringLiteral("Zuid"));
    south->SetID(12);
    south->SetFilename(QStringLiteral("zuid.sqlite"));
    south->SetPolygon(QPolygonF({{50.7, 3.3}, {50.7, 6.1}, {52.0, 6.1}, {52.0, 3.3}}));
    auto* de = aCatalog.AddCountry(QStringLiteral("germany"));
    auto* rhine = de->AddChild(QStringLiteral("Rhein"));
    rhine->SetID(21);
    rhine->SetFilename(QStringLiteral("rhein.sqlite"));
    rhine->SetIsDiscontinued(true);
}

QByteArray Saved(TLocalAreaCatalog& aCatalog) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    aCatalog.SaveToStream(buffer);
    return buffer.data();
}

// One node record as the file holds it, children appended by the caller.
QByteArray NodeRecord(std::int32_t aId, const QString& aFilename, std::int32_t aChildCount) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteInteger(buffer, aId);
    // The title takes 14 bytes in the record: a length of 4, then five characters of two bytes
    // each. The damaged cases count on this to find later fields, so another title would move
    // their offsets.
    WriteString(buffer, QStringLiteral("title"));
    WriteString(buffer, QString());
    WriteString(buffer, aFilename);
    WriteInteger(buffer, -1);
    WriteDateTime(buffer, NULLDATE);
    WriteInteger(buffer, 0);
    WriteBoolean(buffer, false);
    WriteBoolean(buffer, false);
    WriteString(buffer, QString());
    WriteInteger(buffer, -1);
    WriteInteger(buffer, 0);
    // Written as given and not checked against what follows, so a test can announce children that
    // are not there.
    WriteInteger(buffer, aChildCount);
    return buffer.data();
}

} // namespace

TEST(LocalAreaCatalog, AFreshCatalogFileHoldsOnlyTheRootRecord) {
    // The braces are needed: with parentheses, catalog(QString()) would declare a function instead
    // of an object.
    TLocalAreaCatalog catalog{QString()};
    // The fields stand in the order in which NodeRecord writes them, here with all strings empty,
    // 50 bytes in total. A literal also catches a format change made in reader and writer alike,
    // which a round trip would miss.
    const QByteArray expected = Hex("FF FF FF FF  00 00 00 00  00 00 00 00  00 00 00 00  FF FF FF FF"
                                    "00 00 00 00 C0 D5 E1 40  00 00 00 00  00 00  00 00 00 00"
                                    "FF FF FF FF  00 00 00 00  00 00 00 00");
    EXPECT_TRUE(BytesEqual(expected, Saved(catalog)));
    // A node without children counts as an area.
    const auto all = catalog.AllAreas();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], catalog.Root());
}

TEST(LocalAreaCatalog, SavesAndLoadsTheTreeAndDerivesFileStatesFromTheDisk) {
    TTempDir dir;
    const QString file = dir.File(QStringLiteral("LocalAreaCatalog.area"));
    TLocalAreaCatalog catalog(file);
    FillCatalog(catalog);
    // Each area meets another situation on disk: Zuid has a full database, Rhein just a part file
    // and Noord nothing, although its version says that it was downloaded.
    ASSERT_TRUE(MakeAreaDatabase(dir.File(QStringLiteral("zuid.sqlite")), 3));
    ASSERT_TRUE(WriteFile(dir.File(QStringLiteral("rhein.sqlite.dowlooad.parts")), "half"));
    catalog.SaveToFile();

    TLocalAreaCatalog loaded{QString()};
    // The catalogue starts without a folder; loading takes over the file name and with it the
    // download folder in which the area files are looked up.
    loaded.LoadFromFile(file);
    EXPECT_EQ(loaded.Filename(), file);
    EXPECT_EQ(loaded.DownloadFolder(), dir.PathWithDelim());
    EXPECT_TRUE(BytesEqual(Saved(catalog), Saved(loaded)));

    auto* north = loaded.ItemByID(11);
    ASSERT_NE(north, nullptr);
    EXPECT_EQ(north->Parent(), loaded.ItemByCountry(QStringLiteral("netherlands")));
    EXPECT_EQ(north->Description(), QStringLiteral("Friesland en Groningen"));
    EXPECT_EQ(north->Version(), 3);
    EXPECT_DOUBLE_EQ(north->DownloadedDateTime(), 45000.25);
    ASSERT_EQ(north->Polygon().size(), 4);
    EXPECT_FLOAT_EQ(float(north->Polygon()[1].y()), 7.2f);
    EXPECT_EQ(north->RemoteVersion(), 4);
    EXPECT_EQ(north->RemoteSize(), 120);
    EXPECT_EQ(north->URi(), QStringLiteral("http://127.0.0.1/noord.sqlite"));

    // Downloaded once (version 3), file gone: missing, and shown as such.
    EXPECT_EQ(north->AreaStates(), TAreaStates({TAreaState::asUpdateAvailable, TAreaState::asLocalNotFound,
                                                TAreaState::asLocalNotFoundError}));
    EXPECT_EQ(north->StatusText(), QStringLiteral("FILE MISSING"));
    auto* south = loaded.ItemByID(12);
    EXPECT_TRUE(south->IsLocalAvailable());
    EXPECT_TRUE(south->StatusText().startsWith(QStringLiteral("DOWNLOADED (")));
    // Only a part file: partly downloaded, listed as local but not counted.
    auto* rhine = loaded.ItemByID(21);
    EXPECT_EQ(rhine->AreaStates(),
              TAreaStates({TAreaState::asDiscontinued, TAreaState::asPartialDownloaded}));
    EXPECT_EQ(rhine->StatusText(), QStringLiteral("PARTIAL DOWNLOADED (0 MB)"));
    // Zuid alone counts: Noord's file is gone and Rhein's is incomplete. LocalAreas below does
    // include Rhein, hence 1 here and 2 there.
    EXPECT_EQ(loaded.Root()->LocalAvailableCount(), 1);
    const auto local = loaded.LocalAreas();
    ASSERT_EQ(local.size(), 2u);
    EXPECT_EQ(local[0], rhine); // "germany" sorts before "netherlands"
    EXPECT_EQ(loaded.Root()->UpdateCount(), 1);
    // The list keeps the order of the tree, netherlands before germany, unlike the sorted
    // LocalAreas.
    EXPECT_EQ(loaded.AsList(), QStringList({QStringLiteral("Noord [11] - FILE MISSING"),
                                            QStringLiteral("Zuid [12] - DOWNLOADED (0 MB)"),
                                            QStringLiteral("Rhein [21] - PARTIAL DOWNLOADED (0 MB)")}));
}

TEST(LocalAreaCatalog, ADamagedFileLeavesTheCatalogueEmptyWithAnError) {
    // The root announces one child, so root + leaf is a whole file. The first case cuts three
    // bytes off the leaf's closing child count; the end of the test loads the pair intact to show
    // that the cut is what fails.
    const QByteArray root = NodeRecord(-1, QString(), 1);
    const QByteArray leaf = NodeRecord(5, QStringLiteral("a.sqlite"), 0);
    QByteArray hugeString = NodeRecord(-1, QString(), 0);
    // The title's length sits right behind the 4-byte id. Stored low byte first, the new value is
    // 2147483647, far more than the record holds.
    hugeString.replace(4, 4, Hex("FF FF FF 7F"));
    QByteArray negativePoints = NodeRecord(-1, QString(), 0);
    // The offset is 38: id 4, title 14, empty description 4, empty file name 4, version 4 and date
    // 8. The polygon's point count comes next and becomes -1.
    negativePoints.replace(4 + 14 + 4 + 4 + 4 + 8, 4, Hex("FF FF FF FF"));
    QByteArray deep;
    // Twelve records with one child each and a leaf make a chain of 13 levels. Each record is well
    // formed, so the depth alone must stop the load.
    for (int i = 0; i < 12; ++i)
        deep += NodeRecord(i, QString(), 1);
    deep += NodeRecord(99, QString(), 0);
    struct TCase {
        const char* Why;
        QByteArray Data;
    };
    const TCase cases[] = {
        {"ends inside a child", root + leaf.left(leaf.size() - 3)},
        {"child count larger than the bytes left", NodeRecord(-1, QString(), 100000) + leaf},
        {"negative child count", NodeRecord(-1, QString(), -1)},
        {"string length far beyond the file", hugeString},
        {"negative polygon point count", negativePoints},
        {"nests deeper than any catalogue", deep},
        {"empty file", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TTempDir dir;
        const QString file = dir.Write(QStringLiteral("LocalAreaCatalog.area"), c.Data);
        TLocalAreaCatalog catalog{QString()};
        // Filled first, so that an empty root afterwards proves that the old content was dropped.
        // A missing file, tested below, leaves the tree alone instead.
        FillCatalog(catalog);
        TTestLog log;
        catalog.LoadFromFile(file);
        EXPECT_FALSE(catalog.Root()->HasChildren());
        EXPECT_EQ(catalog.Root()->ID(), -1);
        EXPECT_TRUE(log.Text().contains(
            QStringLiteral("TLocalAreaCatalog.LoadFromStream - error loading from stream")));
    }
    // The intact form of the first case loads.
    QBuffer good;
    good.setData(root + leaf);
    good.open(QIODevice::ReadOnly);
    TLocalAreaCatalog catalog{QString()};
    EXPECT_TRUE(catalog.LoadFromStream(good));
    EXPECT_NE(catalog.ItemByID(5), nullptr);
}

TEST(LocalAreaCatalog, AMissingFileKeepsTheTreeAndAFolderlessSaveWritesNothing) {
    TTempDir dir;
    TLocalAreaCatalog catalog{QString()};
    FillCatalog(catalog);
    catalog.LoadFromFile(dir.File(QStringLiteral("none.area")));
    EXPECT_NE(catalog.ItemByID(21), nullptr);
    const QString nowhere = dir.File(QStringLiteral("no/such/folder/LocalAreaCatalog.area"));
    // Saving into a folder that does not exist must return quietly; an exception here would fail
    // the test.
    catalog.SaveToFile(nowhere);
    EXPECT_FALSE(QFile::exists(nowhere));
}

TEST(LocalAreaCatalog, FileNamesFromTheCatalogueAreCheckedWhole) {
    TTempDir dir;
    TLocalAreaCatalog catalog(dir.File(QStringLiteral("LocalAreaCatalog.area")));
    auto* country = catalog.AddCountry(QStringLiteral("netherlands"));
    struct TCase {
        QString Name;
        bool Accepted;
        const char* Why;
    };
    // The length limit counts bytes, not characters. The ending .sqlite takes 7, so 248 letters
    // give 255 and pass, while 249 give 256 and fail; 125 letters of two bytes each give 250 + 7 =
    // 257.
    const TCase cases[] = {
        {QStringLiteral("noord-holland_2024 (v3).sqlite"), true, "letters, digits, blanks and punctuation"},
        {QStringLiteral("Zürich.sqlite"), true, "letters outside ASCII"},
        {QString(), false, "empty"},
        {QStringLiteral("."), false, "the folder itself"},
        {QStringLiteral(".."), false, "the parent folder"},
        {QStringLiteral("../escape.sqlite"), false, "climbs out of the areas folder"},
        {QStringLiteral("/etc/passwd"), false, "absolute path"},
        {QStringLiteral("sub\\x.sqlite"), false, "backslash separator"},
        {QStringLiteral("C:x.sqlite"), false, "drive prefix"},
        {QStringLiteral("x.sqlite:stream"), false, "stream suffix"},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false, "NUL"},
        {QStringLiteral("x.sqlite."), false, "trailing dot"},
        {QStringLiteral(".hidden"), false, "leading dot"},
        {QStringLiteral("-rf"), false, "leading dash"},
        {QStringLiteral("localareacatalog.area"), false, "the catalogue file"},
        {QStringLiteral("y.sqlite.dowlooad"), false, "a temporary download file"},
        {QStringLiteral("y.sqlite.dowlooad.parts"), false, "a part file"},
        {QStringLiteral("x;rm.sqlite"), false, "outside the allowed characters"},
        {QString(248, u'a') + QStringLiteral(".sqlite"), true, "255 bytes"},
        {QString(249, u'a') + QStringLiteral(".sqlite"), false, "256 bytes"},
        {QString(125, u'\u00E4') + QStringLiteral(".sqlite"), false,
         "132 characters, but 257 bytes of UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        auto* area = country->AddChild(QStringLiteral("area"));
        area->SetFilename(c.Name);
        EXPECT_EQ(area->FilenameError().isEmpty(), c.Accepted) << area->FilenameError().toStdString();
        EXPECT_EQ(area->FullFilename().isEmpty(), !c.Accepted);
        if (c.Accepted) {
            EXPECT_EQ(area->FullFilename(), dir.File(c.Name));
        }
        // The area goes before the next case, so that a name is judged by itself and not as a
        // duplicate of an earlier one. The pointer area is invalid from here on.
        country->DeleteChildren();
    }
    // Two areas on one file: the first keeps it.
    auto* first = country->AddChild(QStringLiteral("first"));
    // The ids matter: the refusal of the second area names the first by its id.
    first->SetID(1);
    first->SetFilename(QStringLiteral("same.sqlite"));
    auto* second = country->AddChild(QStringLiteral("second"));
    second->SetID(2);
    second->SetFilename(QStringLiteral("same.sqlite"));
    EXPECT_FALSE(first->FullFilename().isEmpty());
    EXPECT_TRUE(second->FullFilename().isEmpty());
    EXPECT_EQ(second->StatusText(), QStringLiteral("INVALID FILE NAME (file name is that of area 1)"));
    // Without a folder no path is made at all.
    TLocalAreaCatalog folderless{QString()};
    // The name itself is acceptable here; the path is empty because there is no folder to put the
    // file in.
    auto* area = folderless.AddCountry(QStringLiteral("x"))->AddChild(QStringLiteral("y"));
    area->SetFilename(QStringLiteral("y.sqlite"));
    EXPECT_TRUE(area->FullFilename().isEmpty());
}

TEST(LocalAreaCatalog, FindsAreasByPositionAndTile) {
    TTempDir dir;
    TLocalAreaCatalog catalog(dir.File(QStringLiteral("LocalAreaCatalog.area")));
    FillCatalog(catalog);
    ASSERT_TRUE(MakeAreaDatabase(dir.File(QStringLiteral("noord.sqlite")), 1));
    ASSERT_TRUE(MakeAreaDatabase(dir.File(QStringLiteral("zuid.sqlite")), 1));
    // The databases were made after the areas got their names, so the states are taken from the
    // disk again before the lookups.
    for (auto* area : catalog.AllAreas())
        area->SetFileStates();
    // The arguments are latitude, then longitude. The third position, 52.5 N, falls between Zuid's
    // upper edge at 52.0 and Noord's lower edge at 53.0.
    EXPECT_EQ(catalog.Root()->ItemByPosition(53.5, 6.0), catalog.ItemByID(11));
    EXPECT_EQ(catalog.Root()->ItemByPosition(51.5, 5.0), catalog.ItemByID(12));
    EXPECT_EQ(catalog.Root()->ItemByPosition(52.5, 5.0), nullptr);
    // Tile 527/335 at zoom 10 has its north-west corner at 52.70 N 5.27 E: in neither area;
    // tile 528/330 (53.33 N 5.63 E) lies in the north.
    EXPECT_EQ(catalog.ItemByXYZ(527, 335, 10), nullptr);
    EXPECT_EQ(catalog.ItemByXYZ(528, 330, 10), catalog.ItemByID(11));
    EXPECT_EQ(catalog.DatabaseFilenameByXYZ(528, 330, 10), dir.File(QStringLiteral("noord.sqlite")));
    EXPECT_TRUE(catalog.ItemByID(11)->TileInBounds(528, 330, 10));
    // The value agrees with ((z << z) + x) << z, plus y: for 1/1/1 that is (2 + 1) << 1 = 6, plus
    // 1 = 7.
    EXPECT_EQ(catalog.ItemByID(11)->IndexByXYZ(1, 1, 1), 7);
}

TEST(LocalAreaCatalog, AssignCopiesThroughTheFileFormatAndTellsBeforehand) {
    TTempDir dir;
    TLocalAreaCatalog source(dir.File(QStringLiteral("LocalAreaCatalog.area")));
    FillCatalog(source);
    // The tag string is not part of the file format, so a copy that goes through the format must
    // lose it; a copy made field by field could carry it along.
    source.ItemByID(12)->SetTagString(QStringLiteral("not copied"));
    TLocalAreaCatalog target{QString()};
    int told = 0;
    // The handler runs while the old tree still stands, which gives holders of item pointers a
    // chance to let go of them. Area 12 is not found yet because target is still empty.
    target.OnBeforeReplace = [&](TLocalAreaCatalog* aSender) {
        EXPECT_EQ(aSender, &target);
        EXPECT_EQ(target.ItemByID(12), nullptr); // still the old tree
        ++told;
    };
    target.Assign(&source);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(target.Filename(), source.Filename());
    ASSERT_NE(target.ItemByID(12), nullptr);
    EXPECT_NE(target.ItemByID(12), source.ItemByID(12));
    EXPECT_TRUE(target.ItemByID(12)->TagString().isEmpty());
    EXPECT_TRUE(BytesEqual(Saved(source), Saved(target)));
    // Without a source nothing is replaced, so the handler is not called again.
    target.Assign(nullptr);
    EXPECT_EQ(told, 1);
}

TEST(LocalAreaCatalog, TranslatesCountryKeys) {
    // Case does not matter: the key is Germany here and germany in the catalogue above. A key
    // without a translation, such as italy, comes back unchanged.
    EXPECT_EQ(TLocalAreaCatalogItem::Translate(QStringLiteral("Germany")), QStringLiteral("Duitsland"));
    EXPECT_EQ(TLocalAreaCatalogItem::Translate(QStringLiteral("england")),
              QStringLiteral("Groot Brittannie"));
    EXPECT_EQ(TLocalAreaCatalogItem::Translate(QStringLiteral("italy")), QStringLiteral("italy"));
}

TEST(LocalAreaCatalog, TheMapSettingsFactoryMakesThisCatalogue) {
    // Factory is static and shared by the whole test program, so the former value is put back at
    // the end for the tests that run later.
    const auto previous = TCustomLocalAreaCatalog::Factory;
    TLocalAreaCatalog::InstallFactory();
    ASSERT_TRUE(TCustomLocalAreaCatalog::Factory);
    const auto made = TCustomLocalAreaCatalog::Factory(QStringLiteral("/areas/LocalAreaCatalog.area"));
    // The factory returns an owning pointer to the base class, and the cast shows which class was
    // made. The result is borrowed and valid as long as made lives.
    auto* catalog = dynamic_cast<TLocalAreaCatalog*>(made.get());
    ASSERT_NE(catalog, nullptr);
    EXPECT_EQ(catalog->Filename(), QStringLiteral("/areas/LocalAreaCatalog.area"));
    EXPECT_EQ(catalog->DownloadFolder(), QStringLiteral("/areas/"));
    TCustomLocalAreaCatalog::Factory = previous;
}
