/*
 * Loads tile server definitions from a folder of text files and checks what becomes of them: which
 * files are accepted, how tile addresses are built, which server is the default or last used, and
 * what is written back. Most tests work on a temporary copy of the fixtures, because saving
 * rewrites the files. Setting the root folder triggers the load, so handlers and log captures have
 * to be in place before that. Changes are followed along two separate tracks, the reports sent to
 * a handler and the changed marks that decide which files are saved. The later tests cover the
 * settings tree, the catalogue shared between threads, and the reset to the default folder.
 */
#include "SettingsTestSupport.h"

#include "uIniFile.h"
#include "uOverlays.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

// A copy of the fixture folder "overlays" in a temporary folder, so that saves can rewrite
// the files.
struct TOverlayFolder {
    TOverlayFolder() {
        const QDir src(FixturePath("overlays"));
        for (const QString& name : src.entryList(QDir::Files))
            WriteFile(Dir.File(name), ReadFile(src.filePath(name)));
        Ini = std::make_unique<TIniFile>(Dir.File("Quillmere.ini"));
    }
    // The group gets a plain pointer to the ini object owned by this folder, so the folder must
    // outlive the returned group.
    std::unique_ptr<TOverlays> MakeOverlays(TReports* aReports = nullptr) {
        auto overlays = std::make_unique<TOverlays>(Ini.get());
        // The handler is attached before the root folder is set, so a report sent during loading
        // would land in the list too; the load test relies on that when it expects the list to be
        // empty.
        if (aReports)
            overlays->fOnHasChanged = [aReports](TObject* Sender, TPropID aProperty) {
                aReports->emplace_back(Sender, aProperty);
            };
        overlays->SetRootDir(Dir.PathWithDelim());
        return overlays;
    }
    // Declared before the ini object, so on destruction the ini object goes first, while its
    // folder still exists.
    TTempDir Dir;
    std::unique_ptr<TIniFile> Ini;
};

// Gives the names in list order, which lets the order tests compare the whole sequence at once.
QStringList Names(const TOverlays& aOverlays) {
    QStringList names;
    for (const auto& o : aOverlays.Overlays())
        names << o->Name();
    return names;
}

// The capture starts before the folder is loaded, since the lines it looks for are written during
// loading. Three files give servers and two are skipped because of their masks; neither stops the
// others from loading, and nothing is reported or marked as changed.
TEST(Overlays, LoadsTheOverlayFilesAndSkipsMalformedOnesWithALogLine) {
    TLogCapture log;
    TOverlayFolder folder;
    TReports reports;
    auto overlays = folder.MakeOverlays(&reports);
    EXPECT_EQ(Names(*overlays), QStringList({"Waterkaart", "Betonning Zuid", "Plain"}));
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(overlays->GetHasChanged());

    const TOverlay* chart = overlays->OverlayByName("Waterkaart");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Filename(), folder.Dir.File("a_chart.txt"));
    EXPECT_EQ(chart->TileServerType(), "tsCustom");
    EXPECT_TRUE(chart->SupportsOfflineTiles());
    EXPECT_EQ(chart->Displayname(), "Waterkaart Noord");
    EXPECT_EQ(chart->Description(), "Kaart van het noorden");
    EXPECT_EQ(chart->Copyright(), "(c) Kaartmakers");
    EXPECT_EQ(chart->Host(), "tiles.example.nl");
    EXPECT_EQ(chart->OverlayType(), TOverlayType::otMap);
    EXPECT_EQ(chart->MaxZoom(), 18);
    EXPECT_EQ(chart->MinZoom(), 5);
    EXPECT_FALSE(chart->Visible());
    // The files hold opacity and bounds as whole thousandths, so 0.457 stands there as 457.
    EXPECT_DOUBLE_EQ(chart->Opacity(), 0.457);
    EXPECT_DOUBLE_EQ(chart->Bounds_NELat(), 53.5);
    EXPECT_DOUBLE_EQ(chart->Bounds_NELng(), 7.25);
    EXPECT_DOUBLE_EQ(chart->Bounds_SWLat(), 50.75);
    EXPECT_DOUBLE_EQ(chart->Bounds_SWLng(), 3.125);
    EXPECT_EQ(chart->Thumbnail()->size(), QSize(8, 8));
    // A missing error tile stays null, unlike a missing thumbnail, which is replaced by a
    // placeholder.
    EXPECT_EQ(chart->ErrorTile(), nullptr);

    const TOverlay* marks = overlays->OverlayByName("Betonning Zuid");
    EXPECT_EQ(marks->OverlayType(), TOverlayType::otOverlay);
    EXPECT_TRUE(marks->Visible());
    EXPECT_EQ(marks->MinZoom(), 1); // absent keys take their defaults
    EXPECT_DOUBLE_EQ(marks->Opacity(), 1.0);
    EXPECT_EQ(marks->TileServerType(), "tsNone");
    ASSERT_NE(marks->ErrorTile(), nullptr);
    EXPECT_EQ(marks->ErrorTile()->size(), QSize(4, 4));
    // The placeholder: the chart picture of the program's resources.
    EXPECT_EQ(marks->Thumbnail()->size(), QSize(64, 64));

    // This file has a thumbnail that cannot be read and numbers outside their range. The lenient
    // loader still takes it: the thumbnail becomes the placeholder, with a log line, and the
    // numbers fall back to their defaults.
    const TOverlay* plain = overlays->OverlayByName("Plain");
    EXPECT_EQ(plain->Thumbnail()->size(), QSize(64, 64));
    EXPECT_DOUBLE_EQ(plain->Opacity(), 1.0); // 2.5 is no opacity
    EXPECT_EQ(plain->MaxZoom(), 15);         // 300 is no zoom level

    const QString text = log.Text();
    EXPECT_TRUE(text.contains("TOverlay.LoadProperties - failed to load thumbnail for Plain"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("failed to load thumbnail for Betonning")); // absent is no failure
    // The log line names the full path and the reason, so a user can find the file that was left
    // out.
    for (const char* file : {"c_printf.txt", "d_toofew.txt"}) {
        const QString line = QString("TOverlays.LoadOverlayServers: skipped \"%1\": invalid urlmask")
                                 .arg(folder.Dir.File(file));
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
    }
    EXPECT_EQ(overlays->CountByType(TOverlayType::otOverlay), 2);
    EXPECT_EQ(overlays->CountByType(TOverlayType::otDataset), 0);
}

// A mask is valid when it is empty or has exactly three %d, and %% is the one other sequence
// allowed. The places are filled in the order zoom, x, y, so x 3, y 5 and zoom 7 give 7/3/5. Since
// the text is never handed to a format function, %s or %n cannot reach one; a ready-made escape
// such as %20 is refused as well and must be written %%20.
TEST(Overlays, TileAddressesComeFromOurOwnSubstitutionNeverAFormat) {
    struct TCase {
        const char* Mask;
        bool Valid;
        const char* Address; // for x 3, y 5, zoom 7
    };
    const TCase cases[] = {
        {"http://t.example/%d/%d/%d.png", true, "http://t.example/7/3/5.png"},
        {"http://t.example/%d/%d/%d.png?k=a%%20b", true, "http://t.example/7/3/5.png?k=a%20b"},
        {"http://t.example/z%dx%dy%d", true, "http://t.example/z7x3y5"},
        {"", true, ""},
        {"http://t.example/%s/%d/%d.png", false, ""},
        {"http://t.example/%d/%d/%n.png", false, ""},
        {"http://t.example/%d/%d/%d/%d.png", false, ""},
        {"http://t.example/%d/%d.png", false, ""},
        {"http://t.example/%x/%d/%d/%d", false, ""},
        {"http://t.example/%d/%d/%d%", false, ""},
        {"http://t.example/%20/%d/%d/%d", false, ""},
        {"http://t.example/no-placeholders.png", false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Mask);
        EXPECT_EQ(TOverlay::IsValidURLMask(c.Mask), c.Valid);
        TOverlay overlay;
        // Setting a malformed mask raises nothing; the refusal comes when a tile is asked for.
        overlay.SetURLMask(c.Mask);
        // Starts with a leftover text to show that a refused mask clears the address, so a caller
        // that ignores the result does not fetch the previous tile. The empty mask also gives an
        // empty address, but with success.
        QString address = "stale";
        EXPECT_EQ(overlay.GetTile(address, 3, 5, 7), c.Valid);
        EXPECT_EQ(address, c.Address);
    }
}

// What may replace an installed definition: only a whole one. The fixture's base map is whole;
// cut anywhere before its tile address is complete, or inside a key after it, it is refused,
// while the lenient loader would read it with defaults.
TEST(Overlays, OnlyAWholeDefinitionPassesTheStrictRead) {
    // The accepted fixture is the starting point for the cases below: each is this text with one
    // thing cut, replaced or added, so a refusal can be put down to that one thing.
    const QByteArray whole = ReadFixture("overlays/a_chart.txt");
    const qsizetype maskEnd = whole.indexOf("%d", whole.indexOf("urlmask=")) + 4;
    ASSERT_GT(maskEnd, 4);
    TTempDir dir;
    const QString file = dir.File("chart.tsd");
    // Writes the content over the same file each time and returns the reason for refusal; an empty
    // string means that the definition is whole.
    const auto check = [&](const QByteArray& aContent) {
        WriteFile(file, aContent);
        return TOverlay::CheckWholeFile(file);
    };
    EXPECT_EQ(check(whole), QString());
    // Every cut before the mask's last placeholder, whatever it leaves.
    for (qsizetype cut = 1; cut < maskEnd - 1; ++cut) {
        const QString error = check(whole.left(cut));
        EXPECT_FALSE(error.isEmpty()) << "cut after " << cut << " bytes: " << whole.left(cut).toStdString();
    }
    // Replaces the line of one key and leaves the rest alone. The line feed in front of the key
    // belongs to the search, so "name" does not hit "displayname=". The key has to exist below the
    // first line: if it were not found, the position would become 0 and the first line would be
    // replaced instead.
    const auto with = [&](const char* aKey, const QByteArray& aLine) {
        QByteArray text = whole;
        const qsizetype at = text.indexOf(QByteArray("\n") + aKey + "=") + 1;
        const qsizetype end = text.indexOf('\n', at);
        return text.replace(at, end - at, aLine);
    };
    struct TCase {
        const char* Why;
        QByteArray Content;
        const char* Error; // the start of the reason; empty: whole
    };
    // Some offsets count the line feed: cutting 4 bytes after the one before maxzoom leaves "max",
    // and 9 bytes after the one before opacity leaves "opacity=" without a number. Limits are
    // tested one step outside: boundsnelat=90001 is 90.001 degrees and opacity=1001 is 1.001. A
    // minzoom of 19 is a good level in itself but lies above the fixture's maxzoom of 18. The byte
    // C3 opens a two-byte UTF-8 character whose second byte is missing.
    const TCase cases[] = {
        {"with Windows line ends", QByteArray(whole).replace("\n", "\r\n"), ""},
        {"with a byte-order mark, a comment and a key of a later version",
         "\xEF\xBB\xBF" + whole + "; checked\nlabelcolour=#FF0000\n", ""},
        {"cut inside a key after the mask", whole.left(whole.indexOf("\nmaxzoom=") + 4),
         "line 12 is no whole"},
        {"cut after a number's key", whole.left(whole.indexOf("\nopacity=") + 9), "opacity= is no whole"},
        {"cut inside a character", whole + "description2=Kaart \xC3", "not UTF-8"},
        {"a second section", whole + "[Other]\nname=x\n", "line 21 starts another section"},
        {"no name", with("name", "name="), "no name"},
        {"a mask of the wrong form", with("urlmask", "urlmask=https://t.example/%s/%d/%d"),
         "invalid urlmask"},
        {"a zoom level beyond the tile numbers", with("maxzoom", "maxzoom=31"), "maxzoom=31 is no whole"},
        {"the smallest zoom above the largest", with("minzoom", "minzoom=19"), "minzoom is above maxzoom"},
        {"a latitude off the globe", with("boundsnelat", "boundsnelat=90001"), "boundsnelat=90001"},
        {"an opacity above 1000", with("opacity", "opacity=1001"), "opacity=1001"},
        {"a flag that is no number", with("visible", "visible=ja"), "visible=ja"},
        {"a thumbnail that is no picture", with("thumbnail", "thumbnail=bm90IGEgcGljdHVyZQ=="),
         "the thumbnail is no picture"},
        {"a layer file", "Markers\nCaption=x\n", "its first line is no"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        const QString error = check(c.Content);
        // The pointer is wrapped because the question is whether the text is empty, not whether
        // there is a pointer. For refusals the start of the reason is compared, which leaves room
        // for detail after it.
        if (QByteArray(c.Error).isEmpty())
            EXPECT_EQ(error, QString());
        else
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.Error))) << error.toStdString();
    }
    // The fixtures the loader takes with defaults are no whole definitions.
    for (const char* name : {"c_printf.txt", "d_toofew.txt", "e_badthumb.txt"})
        EXPECT_FALSE(TOverlay::CheckWholeFile(FixturePath(QStringLiteral("overlays/") + name)).isEmpty())
            << name;
}

// An existing folder without files, a folder that does not exist and an empty path must all lead
// to the same two built-in servers, so the map is never left without a source.
TEST(Overlays, WithoutOverlayFilesTheBuiltInServersAreUsed) {
    TTempDir empty;
    TIniFile ini(empty.File("Quillmere.ini"));
    for (const QString& root : {empty.PathWithDelim(), empty.File("missing/"), QString()}) {
        SCOPED_TRACE(root.toStdString());
        TOverlays overlays(&ini);
        overlays.SetRootDir(root);
        ASSERT_EQ(overlays.Count(), 2);
        const TOverlay* street = overlays.Overlay(0);
        const TOverlay* sea = overlays.Overlay(1);
        EXPECT_EQ(street->Name(), "OpenStreetmap_(DE)");
        EXPECT_EQ(street->Displayname(), "Open Streetmap (DE)");
        EXPECT_EQ(street->OverlayType(), TOverlayType::otMap);
        // Being the default and being visible are separate flags: the street map is the default
        // server and still starts out hidden.
        EXPECT_TRUE(street->IsDefaultTileServer());
        EXPECT_FALSE(street->Visible());
        EXPECT_EQ(street->MinZoom(), 6);
        EXPECT_EQ(street->MaxZoom(), 21);
        EXPECT_EQ(sea->Name(), "OpenSeamap");
        EXPECT_EQ(sea->Description(), "Kaartmateriaal van Open Seamap");
        EXPECT_EQ(sea->OverlayType(), TOverlayType::otOverlay);
        EXPECT_TRUE(sea->Visible());
        EXPECT_FALSE(sea->IsDefaultTileServer());
        EXPECT_EQ(sea->MaxZoom(), 20);
        // An empty file name is what sets a built-in server apart from one that was loaded.
        EXPECT_TRUE(street->Filename().isEmpty());
        QString address;
        EXPECT_TRUE(sea->GetTile(address, 3, 5, 7));
        EXPECT_TRUE(address.endsWith("/seamark/7/3/5.png")) << address.toStdString();
        EXPECT_FALSE(street->Thumbnail()->isNull());
        // Each has its own picture of the resources, not the placeholder of a source without.
        TOverlay none;
        // This definition has no thumbnail, so it shows the placeholder. The images are compared
        // by content through the pointers; comparing the pointers would always find a difference.
        none.LoadFromFile(FixturePath("overlays/b_seamarks.txt"));
        EXPECT_NE(*street->Thumbnail(), *sea->Thumbnail());
        EXPECT_NE(*street->Thumbnail(), *none.Thumbnail());
        EXPECT_NE(*sea->Thumbnail(), *none.Thumbnail());
        EXPECT_EQ(overlays.GetDefaultTileserver(), street);
        // Built-in servers have no file: once the group itself is saved, nothing is left to
        // save for them although their flags were changed.
        EXPECT_TRUE(sea->HasChanged());
        // Clears the mark of the group and leaves the servers' own marks as they are. If servers
        // without a file counted, the group would ask to be saved for ever.
        overlays.SetHasChanged(false);
        EXPECT_FALSE(overlays.GetHasChanged());
    }
}

// The second argument of SetDefaultTileServer decides whether the move is also marked for saving.
// The flags move and are announced either way; with false the files stay as they are, with true
// both servers are written.
TEST(Overlays, DefaultServerFlagsAreAnnouncedAndWrittenOnlyWhenAsked) {
    TOverlayFolder folder;
    TReports reports;
    auto overlays = folder.MakeOverlays(&reports);
    TOverlay* chart = overlays->OverlayByName("Waterkaart");
    TOverlay* marks = overlays->OverlayByName("Betonning Zuid");

    // No server is flagged: the first one becomes the default, with its report.
    EXPECT_EQ(overlays->GetDefaultTileserver(), chart);
    // Asking for the default is not a pure read here: with no server flagged it flags the first
    // one and sends a report, so a caller must expect an event from the getter.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0],
              std::make_pair(static_cast<TObject*>(chart), TPropID::pidOverlay_IsDefaultTileServer));
    // Removes the mark left by that automatic choice; otherwise the check below that the chart is
    // unchanged would fail for a reason that has nothing to do with SetDefaultTileServer.
    chart->SetHasChanged(false);
    reports.clear();

    const QByteArray before = ReadFile(folder.Dir.File("b_seamarks.txt"));
    // Two servers change, one gains the flag and one loses it, and so two reports follow.
    overlays->SetDefaultTileServer(marks, false);
    EXPECT_TRUE(marks->IsDefaultTileServer());
    EXPECT_FALSE(chart->IsDefaultTileServer());
    EXPECT_EQ(reports.size(), 2u); // both flags announced
    EXPECT_FALSE(marks->HasChanged());
    EXPECT_FALSE(chart->HasChanged());
    overlays->SaveProperties();
    EXPECT_TRUE(BytesEqual(before, ReadFile(folder.Dir.File("b_seamarks.txt"))));

    overlays->SetDefaultTileServer(chart, true);
    EXPECT_TRUE(overlays->GetHasChanged());
    overlays->SaveProperties();
    TIniFile chartFile(folder.Dir.File("a_chart.txt"));
    // The fallback given to ReadBool is the opposite of the expected value in both reads, so a key
    // that was never written makes the test fail instead of passing by default.
    EXPECT_TRUE(chartFile.ReadBool("Overlay", "isdefaulttileserver", false));
    TIniFile marksFile(folder.Dir.File("b_seamarks.txt"));
    EXPECT_FALSE(marksFile.ReadBool("Overlay", "isdefaulttileserver", true));
    EXPECT_FALSE(overlays->GetHasChanged());

    overlays->SetDefaultTileServer(nullptr, true); // ignored
    EXPECT_TRUE(chart->IsDefaultTileServer());
}

// An order is a comma-separated list of names, with quotes around a name that contains a space. It
// applies only if it has as many names as there are servers; otherwise the list stays as it was,
// which protects it from an order saved for another set of files.
TEST(Overlays, OrderIsAppliedOnlyWithAsManyNamesAsServers) {
    TOverlayFolder folder;
    auto overlays = folder.MakeOverlays();
    EXPECT_EQ(overlays->GetOrder(), "Waterkaart,\"Betonning Zuid\",Plain");

    // None, two and four names against three servers.
    const char* unchanged[] = {"", "Plain,Waterkaart", "Plain,Waterkaart,\"Betonning Zuid\",Extra"};
    for (const char* text : unchanged) {
        SCOPED_TRACE(text);
        overlays->SetOrder(text);
        EXPECT_EQ(Names(*overlays), QStringList({"Waterkaart", "Betonning Zuid", "Plain"}));
    }
    // Blanks around the commas and quotes do not count as part of a name.
    overlays->SetOrder("Plain, \"Betonning Zuid\" ,Waterkaart");
    EXPECT_EQ(Names(*overlays), QStringList({"Plain", "Betonning Zuid", "Waterkaart"}));
    // A name that is not there leaves its position as it is.
    overlays->SetOrder("Waterkaart,Onbekend,Plain");
    // Waterkaart goes to the first position and Plain to the third. The unknown name leaves the
    // second alone, where Betonning Zuid already stood.
    EXPECT_EQ(Names(*overlays), QStringList({"Waterkaart", "Betonning Zuid", "Plain"}));
    // The text read back gives the same order again.
    overlays->SetOrder("Betonning Zuid,Plain,Waterkaart");
    const QString order = overlays->GetOrder();
    // A different order is set in between, so the next call has to do real work before the texts
    // can be equal.
    overlays->SetOrder("Waterkaart,Plain,\"Betonning Zuid\"");
    overlays->SetOrder(order);
    EXPECT_EQ(overlays->GetOrder(), order);
}

// Goes the full way through the settings: the ini file names the folder and the last server,
// changes to a server reach the root's changed mark, and saving the root writes the server's own
// file. A second settings object then reads everything back.
TEST(Overlays, ChangedServersAreSavedToTheirFilesThroughTheSettingsTree) {
    TOverlayFolder folder;
    const QString iniText =
        QString("[Overlays]\nRootDir=%1\nlasttileservername=Plain\n").arg(folder.Dir.PathWithDelim());
    TSettingsFixture fx(iniText.toUtf8());
    fx.Root->LoadProperties();
    TOverlays* overlays = fx.Root->Overlays();
    ASSERT_NE(overlays, nullptr);
    ASSERT_EQ(overlays->Count(), 3);
    // The ini file stores a name; the group turns it into the loaded server object.
    EXPECT_EQ(overlays->GetLastTileserver(), overlays->OverlayByName("Plain"));
    EXPECT_TRUE(fx.Reports.empty());

    TOverlay* chart = overlays->OverlayByName("Waterkaart");
    // Saved in thousandths, 0.4567 becomes 456.7 and is rounded to 457.
    chart->SetOpacity(0.4567);
    chart->SetBounds_NELat(53.0625); // a half thousandth: to even
    chart->SetMaxZoom(17);
    EXPECT_TRUE(fx.Reports.empty()); // plain setters do not report
    // The root learns of the change although no report was sent, so saving does not depend on
    // anyone listening.
    EXPECT_TRUE(fx.Root->GetHasChanged());
    chart->SetVisible(true);
    chart->SetVisible(true); // unchanged: no second report
    ASSERT_EQ(fx.Reports.size(), 1u);
    EXPECT_EQ(fx.Reports[0], std::make_pair(static_cast<TObject*>(chart), TPropID::pidOverlay_Visible));
    overlays->SetLastTileserver(chart);
    overlays->SetLastTileserver(chart); // the same server again keeps its name
    EXPECT_EQ(overlays->LastTileServerName(), "Waterkaart");
    // Plain is not changed, so its file must come through the save byte for byte, including the
    // values that the loader replaced by defaults in memory.
    const QByteArray plainBefore = ReadFile(folder.Dir.File("e_badthumb.txt"));
    fx.Root->SaveProperties();

    const QString text = QString::fromUtf8(ReadFile(folder.Dir.File("a_chart.txt")));
    // Takes the part of each line before the first equals sign. The section line has none and
    // comes through whole, so it can head the expected list.
    QStringList keys;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts))
        keys << line.section('=', 0, 0);
    // Fixes the order of the keys as well as their presence, so that a saved file keeps a stable
    // layout.
    EXPECT_EQ(keys, QStringList({"[Overlay]",
                                 "tileservertype",
                                 "supportsofflinetiles",
                                 "name",
                                 "thumbnail",
                                 "displayname",
                                 "description",
                                 "copyright",
                                 "urlmask",
                                 "host",
                                 "overlaytype",
                                 "maxzoom",
                                 "minzoom",
                                 "visible",
                                 "opacity",
                                 "isdefaulttileserver",
                                 "boundsnelat",
                                 "boundsnelng",
                                 "boundsswlat",
                                 "boundsswlng"}));
    EXPECT_TRUE(text.contains("\nopacity=457\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nboundsnelat=53062\n")) << text.toStdString();
    EXPECT_TRUE(BytesEqual(plainBefore, ReadFile(folder.Dir.File("e_badthumb.txt"))));
    EXPECT_FALSE(fx.Root->GetHasChanged());

    // Reads from disk with new objects, so the values below come from the files and not from
    // memory. The opacity is now 0.457 and the bound 53.062: the rounding done on saving is
    // permanent.
    TSettings again(fx.IniPath, nullptr);
    again.LoadProperties();
    const TOverlay* reread = again.Overlays()->OverlayByName("Waterkaart");
    EXPECT_DOUBLE_EQ(reread->Opacity(), 0.457);
    EXPECT_DOUBLE_EQ(reread->Bounds_NELat(), 53.062);
    EXPECT_EQ(reread->MaxZoom(), 17);
    EXPECT_TRUE(reread->Visible());
    EXPECT_EQ(reread->Thumbnail()->size(), QSize(8, 8));
    EXPECT_EQ(again.Overlays()->GetLastTileserver(), reread);
}

// The catalogue describes the overlay files and is kept in catalog.json. A background thread
// copies it through SnapshotCatalog while the main thread reloads, and the copy has to be complete
// each time.
TEST(Overlays, CatalogHoldsTheOverlayFilesAndIsCopiedUnderItsLock) {
    TOverlayFolder folder;
    WriteFile(
        folder.Dir.File("g_noord.txt"),
        QString("[Overlay]\nname=Kaart Ærø Ørsted\nurlmask=https://dk.example/%d/%d/%d.png\n").toUtf8());
    auto overlays = folder.MakeOverlays();
    ASSERT_EQ(overlays->Count(), 4);
    TLocalCatalog* catalog = overlays->GetCatalog();
    ASSERT_EQ(catalog->Count(), 4);
    EXPECT_EQ(catalog->Item(0)->fTitle, "Waterkaart");
    // The catalogue keeps the bare file name, whereas the server itself holds the full path.
    EXPECT_EQ(catalog->Item(0)->fFilename, "a_chart.txt");
    EXPECT_TRUE(ReadFile(folder.Dir.File("catalog.json")).contains("Kaart \\u00c6r\\u00f8 \\u00d8rsted"));

    // Both threads use these three, so they are atomic; with a plain bool the loop in the task
    // might never see the stop.
    std::atomic<bool> stop = false;
    std::atomic<int> copies = 0;
    std::atomic<bool> failed = false;
    // Copies the catalogue, then drops it from memory and deletes its file, so that it has to be
    // built again while the main thread is reloading. A copy without exactly four items means that
    // a half-built or emptied catalogue was seen.
    std::thread task([&] {
        while (!stop) {
            TLocalCatalog copy;
            // An exception that leaves a thread's function ends the whole program, so it is caught
            // and passed on as a flag.
            try {
                overlays->SnapshotCatalog(copy);
            } catch (...) {
                failed = true;
            }
            if (copy.Count() != 4)
                failed = true;
            ++copies;
            overlays->DestroyCatalog();
            QFile::remove(folder.Dir.File("catalog.json"));
        }
    });
    // Stops early after a failure, since further reloads would add nothing.
    for (int i = 0; i < 100 && !failed; ++i)
        overlays->ReloadOverlays();
    // The reloads may be over before the task has done much, so this waits for at least six
    // copies. It is an EXPECT and not an ASSERT: leaving the test here would destroy a thread that
    // has not been joined, which ends the program.
    EXPECT_TRUE(WaitFor([&] { return copies > 5; }));
    // Has to come before the join, which would otherwise wait for a loop without an end.
    stop = true;
    task.join();
    EXPECT_FALSE(failed);

    // An existing catalogue is loaded as it is, whatever the folder holds.
    WriteFile(folder.Dir.File("catalog.json"), R"({"items":[{"filename":"a_chart.txt","versionMinor":4}]})");
    // Without the copy in memory the next call reads the file again. It lists one item although
    // the folder holds four definitions, so the count shows that the file was used and the folder
    // was not scanned.
    overlays->DestroyCatalog();
    ASSERT_EQ(overlays->GetCatalog()->Count(), 1);
    EXPECT_EQ(overlays->GetCatalog()->Item(0)->fVersionMinor, 4);
    WriteFile(folder.Dir.File("catalog.json"), "{broken");
    overlays->DestroyCatalog();
    // A damaged catalogue file raises an error; it is not quietly replaced by a new one.
    EXPECT_THROW(overlays->GetCatalog(), EQuillError);
}

// Starts from a folder without overlay files, which gives the two built-in servers, and then
// resets. The default folder holds the fixtures, so the count going from 2 to 3 shows that the
// folder really changed.
TEST(Overlays, FactoryResetErasesTheSectionAndLoadsTheDefaultFolder) {
    TLogCapture log;
    TOverlayFolder folder;
    // The default folder is a global that other tests share, so it is put back at the end. An
    // ASSERT that returned early would skip that step, which is a reason to keep to EXPECT in this
    // test.
    const QString saved = gOverlaysDir;
    gOverlaysDir = folder.Dir.PathWithDelim();
    TTempDir other;
    folder.Ini->WriteString("Overlays", "RootDir", other.PathWithDelim());
    folder.Ini->WriteString("Overlays", "lasttileservername", "OpenSeamap");
    TOverlays overlays(folder.Ini.get());
    overlays.LoadProperties();
    EXPECT_EQ(overlays.Count(), 2); // the built-in servers
    // The stored last server can also be a built-in one; the name is looked up in whatever list
    // was loaded.
    EXPECT_EQ(overlays.GetLastTileserver(), overlays.OverlayByName("OpenSeamap"));
    overlays.FactoryReset();
    EXPECT_EQ(overlays.Count(), 3);
    // The stored name went with the erased section, so there is no last server any more.
    EXPECT_EQ(overlays.GetLastTileserver(), nullptr);
    EXPECT_FALSE(folder.Ini->SectionExists("Overlays"));
    EXPECT_TRUE(log.Text().contains("TOverlays.FactoryReset"));
    gOverlaysDir = saved;
}

} // namespace
