/*
 * Runs the TRoutes collection against real route files in a temporary folder, covering naming,
 * listing, importing, exporting, trashing and the repair of interrupted saves. SetRootDir makes
 * the collection list the folder at once, so tests of listing put their files in place first, and
 * tests that imitate a restart open a second TRoutes on the same folder. TRoutesFixture ties ini
 * file, planner registry and collection together, while TTestTrack supplies recorded points.
 * Results are read from the list, from the files on disk and from the log, which is opened after
 * LogStop.
 */
#include "uRoutes.h"

#include "TestSupport.h"
#include "uDirectories.h"
#include "uIniFile.h"
#include "uLogging.h"
#include "uRouteExchange.h"
#include "uRouteSettings.h"
#include "uRoutingService.h"
#include "uRoutingServices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A recorded track as the collection sees it.
class TTestTrack : public TRouteTrackSource {
public:
    // Tracking is off unless asked for, so a case has to pass true to describe a track that is
    // still being recorded.
    TTestTrack(std::initializer_list<TGeoPointF> aPoints, bool aTracking = false) : fTracking(aTracking) {
        for (const TGeoPointF& p : aPoints)
            fPoints.push_back(std::make_unique<TGeoPoint>(p.Lat, p.Lng));
    }
    bool IsTracking() const override { return fTracking; }
    void EnsureBodyLoaded() override { fLoaded = true; }
    int TrackpointCount() const override { return static_cast<int>(fPoints.size()); }
    // The checked at() turns a bad index into an exception. A negative index becomes a huge size_t
    // in the cast and throws as well.
    const TGeoPoint& Trackpoint(int aIndex) const override {
        return *fPoints.at(static_cast<size_t>(aIndex));
    }
    QString TrackTitle() const override { return QStringLiteral("Trip"); }
    QString TrackDescription() const override { return QStringLiteral("Sunday trip"); }
    bool fLoaded = false;

private:
    // Points are held through pointers, so the reference that Trackpoint hands out does not depend
    // on where the vector keeps its elements.
    std::vector<std::unique_ptr<TGeoPoint>> fPoints;
    bool fTracking;
};

// A routes folder with its collection on a real ini file and a registry with one planner.
class TRoutesFixture {
public:
    // The root folder is not set here. A test can therefore put files or ini values in place
    // before its own SetRootDir call triggers the listing.
    TRoutesFixture() : fIni(fDir.File("main.ini")), fServices(&fIni, true), fRoutes(&fIni) {
        auto planner = std::make_unique<TRouteService>(&fIni);
        planner->SetGUID(QUuid::createUuid());
        planner->SetIsDefault(true);
        planner->SetServiceType(TRouteServiceType::rsAPIService);
        planner->SetRouteModalities({TRouteModality::rmBoat});
        // The registry takes ownership. The raw pointer kept in fPlanner serves for comparing with
        // the planner a route reports, and is valid as long as fServices holds the service.
        fPlanner = fServices.Add(std::move(planner));
        QDir(fDir.Path()).mkdir(QStringLiteral("routes"));
        fFolder = fDir.File("routes");
        fRoutes.SetRouteServices(&fServices);
    }
    QString Folder(const QString& aName) const { return QDir(fFolder).filePath(aName); }
    // Gives a route with two waypoints and two route points at the same positions, already written
    // to the root folder. It needs SetRootDir to have been called. The collection owns the route,
    // so the pointer must not be used after the route has left the list.
    TRoute* NewSaved(const QString& aTitle) {
        TRoute* route = fRoutes.Add();
        route->SetTitle(aTitle);
        route->AddWaypoint(52.1, 5.1);
        route->AddWaypoint(52.3, 5.2);
        route->AddRoutepoint(52.1, 5.1);
        route->AddRoutepoint(52.3, 5.2);
        // A googletest ASSERT returns without a value and would not compile in a function that
        // returns a pointer, hence EXPECT.
        EXPECT_TRUE(route->SaveToFile());
        return route;
    }
    // Hidden entries are included so that a leftover file with a leading dot shows up in
    // comparisons too. Folders are left out, and sorting by name keeps the result stable.
    QStringList Files() const { return QDir(fFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // Members are destroyed in reverse order of declaration. The collection comes last so that it
    // goes first, while the registry, ini file and folder it may still need for saving exist.
    // Moving fRoutes up would break that.
    TTempDir fDir;
    TIniFile fIni;
    TRouteServices fServices;
    TRouteService* fPlanner = nullptr;
    QString fFolder;
    TRoutes fRoutes;
};

// Keeps the order of the list, so a comparison with its result covers sorting as well as content.
QStringList Titles(TRoutes& aRoutes) {
    QStringList result;
    for (const auto& r : aRoutes.Routes())
        result.append(r->Title());
    return result;
}

} // namespace

TEST(Routes, FileNamesAreSanitisedAndUnique) {
    TRoutesFixture f;
    f.fRoutes.SetRootDir(f.fFolder);
    // The colon and the question mark each become an underscore, while the space between the words
    // stays.
    TRoute* first = f.NewSaved(QStringLiteral("Vecht: waarheen?"));
    EXPECT_EQ(first->Filename(), QStringLiteral("Vecht_ waarheen_.rte"));
    // The same title gives the same plain name, which is taken by now. The number goes before the
    // extension, not after it.
    TRoute* second = f.NewSaved(QStringLiteral("Vecht: waarheen?"));
    EXPECT_EQ(second->Filename(), QStringLiteral("Vecht_ waarheen_ (1).rte"));
    // Seven forbidden characters stand between a and b, so seven underscores are expected there.
    // The control character after b gives one more.
    EXPECT_EQ(f.fRoutes.RequestFilename(QStringLiteral("a\"*/<>\\|b\x01")), QStringLiteral("a_______b_.rte"));
    EXPECT_EQ(first->FullFilename(), f.Folder("Vecht_ waarheen_.rte"));
}

// Neither route is saved explicitly here; the names to avoid come from titles in the collection.
// "Vecht" and "Vecht (1)" are taken, so the next free one is "Vecht (2)". Comparison respects
// case, which leaves "vecht" free without a number.
TEST(Routes, UniqueRouteNames) {
    TRoutesFixture f;
    f.fRoutes.SetRootDir(f.fFolder);
    f.fRoutes.Add()->SetTitle(QStringLiteral("Vecht"));
    f.fRoutes.Add()->SetTitle(QStringLiteral("Vecht (1)"));
    EXPECT_EQ(f.fRoutes.GetUniqueRouteName(QStringLiteral("Vecht")), QStringLiteral("Vecht (2)"));
    EXPECT_EQ(f.fRoutes.GetUniqueRouteName(QStringLiteral("vecht")), QStringLiteral("vecht"));
    EXPECT_TRUE(f.fRoutes.RouteNameExists(QStringLiteral("Vecht (1)")));
    EXPECT_FALSE(f.fRoutes.RouteNameExists(QStringLiteral("VECHT")));
}

TEST(Routes, LoadsTheFolderSortedAndSetsDamagedFilesAside) {
    TRoutesFixture f;
    QFile::copy(FixturePath("route_v2.rte"), f.Folder("b.rte"));
    QFile::copy(FixturePath("route_truncated.rte"), f.Folder("damaged.rte"));
    QDir(f.fFolder).mkdir(QStringLiteral("sub"));
    // A valid route one level down. If the listing went into subfolders, a third title would
    // appear below.
    QFile::copy(FixturePath("route_v2.rte"), f.Folder("sub/deeper.rte"));
    {
        // Saved under an explicit path without belonging to a collection, and gone before the
        // folder is listed, so the collection can know it from the file alone.
        TRoute route;
        route.SetTitle(QStringLiteral("amstel"));
        ASSERT_TRUE(route.SaveToFile(f.Folder("a.rte")));
    }
    ASSERT_TRUE(TryLogStart(f.fDir.File("Log.txt")));
    f.fRoutes.SetRootDir(f.fFolder);
    LogStop();
    // By character code "Vecht" would come first, since V is 86 and a is 97. The expected order
    // puts the lower-case title in front.
    EXPECT_EQ(Titles(f.fRoutes), QStringList({"amstel", "Vecht"}));
    // Listing leaves the bodies unread, and it must not mark a route as changed, because changed
    // routes are written back when the collection is destroyed.
    for (const auto& r : f.fRoutes.Routes()) {
        EXPECT_FALSE(r->BodyLoaded());
        EXPECT_FALSE(r->HasChanged());
    }
    // The damaged file is renamed rather than deleted: its content stays available, but the new
    // ending keeps it out of the next listing.
    EXPECT_TRUE(QFile::exists(f.Folder("damaged.rte-error")));
    EXPECT_FALSE(QFile::exists(f.Folder("damaged.rte")));
    EXPECT_TRUE(QString::fromUtf8(ReadFile(f.fDir.File("Log.txt")))
                    .contains(QStringLiteral("TRoutes.ValidateRoutes: invalid file '")));

    // A missing folder is logged and leaves the list as it is.
    ASSERT_TRUE(TryLogStart(f.fDir.File("Log2.txt")));
    // Validating and refreshing each report the missing folder, so this one call leaves two
    // different lines in the log.
    f.fRoutes.SetRootDir(f.fDir.File("nowhere"));
    LogStop();
    EXPECT_EQ(f.fRoutes.Routes().Count(), 2);
    const QString log = QString::fromUtf8(ReadFile(f.fDir.File("Log2.txt")));
    EXPECT_TRUE(log.contains(QStringLiteral("TRoutes.ValidateRoutes: path not found: '")));
    EXPECT_TRUE(log.contains(QStringLiteral("TRoutes.RefreshRoutes: path not found: '")));
}

TEST(Routes, ActiveRoutesAreNeitherRebuiltNorRemoved) {
    TRoutesFixture f;
    f.fRoutes.SetRootDir(f.fFolder);
    TRoute* active = f.NewSaved(QStringLiteral("Active"));
    TRoute* other = f.NewSaved(QStringLiteral("Other"));
    f.fRoutes.MarkRouteActive(active);
    // Marking the same route twice must count once. Otherwise the single MarkRouteInactive further
    // down would leave it active.
    f.fRoutes.MarkRouteActive(active);
    EXPECT_EQ(f.fRoutes.ActiveRoutes().size(), 1u);
    EXPECT_TRUE(f.fRoutes.HasActiveRoutes());
    ASSERT_TRUE(TryLogStart(f.fDir.File("Log.txt")));
    // One active route blocks the refresh of the whole list, not just of itself. The pointers
    // active and other therefore still refer to listed routes afterwards.
    f.fRoutes.RefreshRoutes();
    EXPECT_EQ(f.fRoutes.Remove(active), -1);
    LogStop();
    EXPECT_EQ(f.fRoutes.Routes().Count(), 2);
    EXPECT_TRUE(QFile::exists(f.Folder("Active.rte")));
    const QString log = QString::fromUtf8(ReadFile(f.fDir.File("Log.txt")));
    EXPECT_TRUE(log.contains(QStringLiteral("TRoutes.RefreshRoutes: skipped, 1 route(s) active")));
    EXPECT_TRUE(log.contains(QStringLiteral("TRoutes.Remove: skipped, route 'Active' is active")));

    // An inactive route can be removed while another one is active, and its file goes with it. The
    // result -1 is what a refused removal and a null route give.
    EXPECT_EQ(f.fRoutes.Remove(other), 1);
    EXPECT_FALSE(QFile::exists(f.Folder("Other.rte")));
    f.fRoutes.MarkRouteInactive(active);
    EXPECT_FALSE(f.fRoutes.IsRouteActive(active));
    EXPECT_EQ(f.fRoutes.Remove(nullptr), -1);
}

TEST(Routes, RoutesFromTracks) {
    TRoutesFixture f;
    f.fRoutes.SetRootDir(f.fFolder);
    struct TCase {
        const char* Name;
        TTestTrack Track;
        bool Can;
        std::vector<TGeoPointF> Expected; // route points
    };
    // Adjacent equal points are merged first, and at least two must remain. Three times (52, 5)
    // leaves one, so that track is refused. In the last case the second point repeats the first,
    // and the fourth differs from the third by 1e-13 degrees, which counts as equal. The final
    // (52, 5) stays, because its direct neighbour is (52.5, 5.5). The track being recorded has
    // enough points but is refused for its state.
    TCase cases[] = {
        {"all on one position", TTestTrack({{52, 5}, {52, 5}, {52, 5}}), false, {}},
        {"one point", TTestTrack({{52, 5}}), false, {}},
        {"being recorded", TTestTrack({{52, 5}, {53, 6}}, true), false, {}},
        {"two distinct points", TTestTrack({{52, 5}, {53, 6}}), true, {{52, 5}, {53, 6}}},
        {"repeats removed, a later return kept",
         TTestTrack({{52, 5}, {52, 5}, {52.5, 5.5}, {52.5, 5.5 + 1e-13}, {52, 5}}),
         true,
         {{52, 5}, {52.5, 5.5}, {52, 5}}},
    };
    // The loop variable is not const because loading the body of a track changes the track.
    for (TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both calls must give the same verdict, so a caller that asks first is not surprised by a
        // null route.
        EXPECT_EQ(f.fRoutes.CanAddFromTrack(&c.Track), c.Can);
        TRoute* route = f.fRoutes.AddFromTrack(&c.Track);
        EXPECT_EQ(route != nullptr, c.Can);
        if (route == nullptr)
            continue;
        ASSERT_EQ(route->RoutePoints()->Count(), static_cast<int>(c.Expected.size()));
        for (size_t i = 0; i < c.Expected.size(); ++i) {
            EXPECT_EQ(route->RoutePoints()->Items(static_cast<int>(i))->Latitude(), c.Expected[i].Lat);
            EXPECT_EQ(route->RoutePoints()->Items(static_cast<int>(i))->Longitude(), c.Expected[i].Lng);
        }
        // Just the two ends of the line become waypoints, whatever the number of route points. In
        // the last case both ends lie at (52, 5), and there are still two.
        ASSERT_EQ(route->Waypoints()->Count(), 2);
        EXPECT_EQ(route->Waypoints()->Items(1)->Latitude(), c.Expected.back().Lat);
        EXPECT_EQ(route->Waypoints()->Items(0)->Source(), TWaypointSource::wsMap);
        // The line comes from the recording and not from a planner, so it is flagged as corrected
        // by hand and not as calculated. The default planner is attached all the same.
        EXPECT_TRUE(route->HasManualCorrections());
        EXPECT_FALSE(route->AutoCalculated());
        EXPECT_EQ(route->Description(), QStringLiteral("Sunday trip"));
        EXPECT_EQ(route->RouteService(), f.fPlanner);
        EXPECT_TRUE(QFile::exists(route->FullFilename()));
        EXPECT_FALSE(route->HasChanged());
    }
    // Two of the five cases yield a route, and both tracks are called "Trip", so the second gets a
    // number.
    EXPECT_EQ(Titles(f.fRoutes), QStringList({"Trip", "Trip (1)"}));
    EXPECT_FALSE(f.fRoutes.CanAddFromTrack(nullptr));
}

TEST(Routes, ImportsABatchAndReportsEachFailure) {
    TRoutesFixture f;
    f.fRoutes.SetRootDir(f.fFolder);
    // The sources live in a folder of their own, so that Files() later shows nothing but what the
    // import wrote.
    TTempDir in;
    // KML puts longitude before latitude: 5.1,52.3 is latitude 52.3 and longitude 5.1. The route
    // title comes from the extended data.
    const QString kml = QStringLiteral(
        "<kml><Document><Placemark><ExtendedData><orvendqm:name>Vecht</orvendqm:name></ExtendedData>"
        "<LineString><coordinates>5.1,52.3 5.2,52.4</coordinates></LineString></Placemark></Document></kml>");
    in.Write("one.kml", kml.toUtf8());
    in.Write(
        "two.gpx",
        "<gpx><rte><name>Vecht</name><rtept lat=\"1\" lon=\"2\"/><rtept lat=\"3\" lon=\"4\"/></rte></gpx>");
    in.Write("three.txt", "x");
    std::vector<std::pair<int, QString>> errors;
    QStringList progress;
    TRoute* end = nullptr;
    int begins = 0;
    f.fRoutes.OnImportRoutes_Begin = [&](TObject*) { ++begins; };
    f.fRoutes.OnImportRoutes_Error = [&](TObject*, int32_t aCode, const QString& aText) {
        errors.emplace_back(aCode, aText);
    };
    f.fRoutes.OnImportRoutes_Progress = [&](TObject*, const QString& aFile) { progress.append(aFile); };
    f.fRoutes.OnImportRoutes_End = [&](TObject*, TRoute* aRoute) { end = aRoute; };
    // The four files mix two good ones with two failures, and a failure in the middle must not
    // stop the files after it.
    f.fRoutes.ImportRoutes(
        {in.File("one.kml"), in.File("three.txt"), in.File("two.gpx"), in.File("none.kml")});
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(progress, QStringList({"one.kml", "three.txt", "two.gpx", "none.kml"}));
    // Failures arrive in the order of the files: the text file with 103, then the missing file
    // with 102. The closing 101 carries the number of failed files as its text, here 2.
    const std::vector<std::pair<int, QString>> expected = {{103, "three.txt"}, {102, "none.kml"}, {101, "2"}};
    EXPECT_EQ(errors, expected);
    ASSERT_NE(end, nullptr);
    // The end event hands over the last route imported. That one comes from two.gpx, whose title
    // was already taken by one.kml.
    EXPECT_EQ(end->Title(), QStringLiteral("Vecht (1)"));
    EXPECT_EQ(Titles(f.fRoutes), QStringList({"Vecht", "Vecht (1)"}));
    // A space sorts before a dot, so the numbered file comes first here although it comes second
    // in the list of titles.
    EXPECT_EQ(f.Files(), QStringList({"Vecht (1).rte", "Vecht.rte"}));
    for (const auto& r : f.fRoutes.Routes()) {
        EXPECT_FALSE(r->AutoCalculated());
        EXPECT_EQ(r->RouteService(), f.fPlanner);
        EXPECT_TRUE(r->State().IsEmpty());
    }

    errors.clear();
    f.fRoutes.ImportRoutes({in.File("three.txt")});
    // With no route imported at all, the closing report is 100 with an empty text instead of 101
    // with a count.
    EXPECT_EQ(errors, (std::vector<std::pair<int, QString>>{{103, "three.txt"}, {100, ""}}));
}

TEST(Routes, SavingAnImportedRouteNeedsTheFolderAndKeepsItsDates) {
    TRoutesFixture f;
    auto imported = std::make_unique<TRoute>();
    ASSERT_TRUE(
        imported->ReadFromKMLStr(QStringLiteral("<kml><Placemark><LineString><coordinates>5.1,52.3 "
                                                "5.2,52.4</coordinates></LineString></Placemark></kml>")));
    imported->SetTitle(QStringLiteral("Imported"));
    f.fRoutes.SetRootDir(f.fDir.File("missing"));
    // The folder does not exist, so the save throws. The route must not stay behind in the list
    // without a file.
    EXPECT_THROW(f.fRoutes.SaveImportedRoute(std::move(imported)), EQuillError);
    EXPECT_EQ(f.fRoutes.Routes().Count(), 0);

    f.fRoutes.SetRootDir(f.fFolder);
    auto route = std::make_unique<TRoute>();
    route->SetTitle(QStringLiteral("Imported"));
    route->AddRoutepoint(52, 5);
    route->AddRoutepoint(53, 5);
    // Taken before the call, because the move leaves the local pointer null.
    const TDateTime modified = route->DateModified();
    TRoute* saved = f.fRoutes.SaveImportedRoute(std::move(route));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Filename(), QStringLiteral("Imported.rte"));
    EXPECT_EQ(f.Files(), QStringList({"Imported.rte"})); // no temporary left behind
    // A separate route object reads the file, so the date compared is the one on disk. It must
    // survive writing and reading exactly, and the save must not replace it with the current time.
    TRoute back;
    back.SetFilename(f.Folder("Imported.rte"));
    back.LoadFromFile(true);
    EXPECT_EQ(back.DateModified(), modified);
    EXPECT_EQ(back.RoutePoints()->Count(), 2);
}

TEST(Routes, DuplicatesAndRestoresRoutes) {
    TRoutesFixture f;
    f.fRoutes.SetRootDir(f.fFolder);
    TRoute* source = f.NewSaved(QStringLiteral("Vecht"));
    // Set to synced on purpose: the copy must start as not synced, and with equal starting values
    // the check below would prove nothing.
    source->SyncData().SetLocalRouteStatus(TLocalRouteStatus::lrsSynced);
    // With the body dropped, the duplicate can get its two route points only if the body is read
    // from the file again.
    source->ClearBody();
    TRoute* copy = f.fRoutes.DuplicateRoute(source, QStringLiteral("Vecht"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Title(), QStringLiteral("Vecht (1)"));
    EXPECT_NE(copy->GUID(), source->GUID());
    EXPECT_EQ(copy->SyncData().LocalRouteStatus(), TLocalRouteStatus::lrsNotSynced);
    EXPECT_EQ(copy->RoutePoints()->Count(), 2);
    EXPECT_TRUE(QFile::exists(f.Folder("Vecht (1).rte")));
    EXPECT_EQ(f.fRoutes.DuplicateRoute(nullptr, QStringLiteral("x")), nullptr);

    // Trash the copy, then bring it back into the list.
    copy->SaveToTrash();
    ASSERT_TRUE(QFile::exists(f.Folder("Vecht (1).rte~")));
    // Takes the route out of the inner list directly. TRoutes::Remove would also deal with the
    // route file, which is in the trash at this point.
    f.fRoutes.Routes().Remove(copy);
    const QString restored = TRoute::RestoreFromTrash(f.Folder("Vecht (1).rte~"));
    ASSERT_EQ(restored, f.Folder("Vecht (1).rte"));
    // Takes the name the file had in the trash, although the file is back under its plain name by
    // now. The collection derives the plain name itself.
    TRoute* back = f.fRoutes.AddRestoredRoute(f.Folder("Vecht (1).rte~"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Title(), QStringLiteral("Vecht (1)"));
    EXPECT_FALSE(back->BodyLoaded());
    // Already listed: nothing is added.
    EXPECT_EQ(f.fRoutes.AddRestoredRoute(f.Folder("Vecht (1).rte~")), nullptr);
    EXPECT_EQ(f.fRoutes.Routes().Count(), 2);
}

TEST(Routes, ExportsSelectedRoutes) {
    TRoutesFixture f;
    f.fRoutes.SetRootDir(f.fFolder);
    TRoute* a = f.NewSaved(QStringLiteral("Vecht"));
    TRoute* b = f.NewSaved(QStringLiteral("Amstel"));
    // Exporting has to load this body, and must drop it again afterwards so that a large selection
    // does not stay in memory.
    b->ClearBody();
    QString shown;
    f.fRoutes.OnShowInExplorer = [&](const QString& aFile) { shown = aFile; };
    const QStringList files = f.fRoutes.ExportRoutes({a, b}, TRouteFormat::rfGPX, TRouteConvention::rcNone);
    // The files follow the order of the routes passed in, not the order of their titles. The last
    // one written is the one shown in the explorer.
    EXPECT_EQ(files, QStringList({f.Folder("Vecht.GPX"), f.Folder("Amstel.GPX")}));
    EXPECT_EQ(shown, f.Folder("Amstel.GPX"));
    EXPECT_FALSE(b->BodyLoaded());
    EXPECT_TRUE(a->State().IsEmpty());
    EXPECT_TRUE(f.fRoutes.ExportRoutes({a}, TRouteFormat::rfNone, TRouteConvention::rcNone).isEmpty());
}

TEST(Routes, SettingsInTheIniFile) {
    TRoutesFixture f;
    f.fIni.WriteString(QStringLiteral("routes"), QStringLiteral("RootDir"), f.fFolder);
    f.fIni.WriteString(QStringLiteral("routes"), QStringLiteral("SortOrder"), QStringLiteral("2"));
    QFile::copy(FixturePath("route_v2.rte"), f.Folder("v.rte"));
    // A second collection on the same ini file, created after the values were written. The
    // fixture's own collection was built earlier and gets no root folder here.
    TRoutes routes(&f.fIni);
    routes.SetRouteServices(&f.fServices);
    // The folder from the ini file is already known before LoadProperties, which then brings in
    // the sort order and the routes.
    EXPECT_EQ(routes.RootDir(), f.fFolder);
    routes.LoadProperties();
    EXPECT_EQ(routes.SortOrder(), TSortOrder::soZA);
    EXPECT_EQ(routes.Routes().Count(), 1);
    EXPECT_FALSE(routes.GetHasChanged());

    routes.SetSortOrder(TSortOrder::soNewestFirst);
    // The setter writes through at once, without a separate save. The number in the ini file
    // stands for the order, as 2 did for soZA above.
    EXPECT_EQ(f.fIni.ReadString(QStringLiteral("routes"), QStringLiteral("SortOrder"), QString()),
              QStringLiteral("4"));

    // A reset forgets the section; the route files stay.
    routes.FactoryReset();
    EXPECT_EQ(routes.RootDir(), gRoutesDir);
    EXPECT_TRUE(QFile::exists(f.Folder("v.rte")));
}

TEST(Routes, ChangedRoutesAreSavedWhenTheCollectionGoes) {
    TTempDir dir;
    QDir(dir.Path()).mkdir(QStringLiteral("routes"));
    const QString folder = dir.File("routes");
    TIniFile ini(dir.File("main.ini"));
    {
        // The inner block makes the collection go before the check, and its destructor does the
        // saving. The ini file is declared outside so that it outlives it.
        TRoutes routes(&ini);
        routes.SetRootDir(folder);
        TRoute* route = routes.Add();
        route->SetTitle(QStringLiteral("Unsaved"));
        route->AddRoutepoint(52, 5);
    }
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("Unsaved.rte"))));
}

TEST(Routes, TheSettingsRootOwnsTheRoutesWithTheRouteServices) {
    TTempDir dir;
    TSettings settings(dir.File("main.ini"), nullptr);
    ASSERT_NE(settings.Routes(), nullptr);
    // Both accessors must give the same object, and the collection must use the registry of the
    // route settings. With a second registry, planner pointers from the two would not match.
    EXPECT_EQ(settings.Routes(), settings.RoutesGroup());
    EXPECT_EQ(settings.Routes()->RouteServices(), settings.RouteSettings()->RouteServices());
}

TEST(Routes, ARenamedRouteTakesItsNewNameBeforeTheOldNameGoesAndKeepsANumberedName) {
    TRoutesFixture f;
    f.fRoutes.SetRootDir(f.fFolder);
    TRoute* amstel = f.NewSaved(QStringLiteral("Amstel"));
    f.NewSaved(QStringLiteral("Vecht"));
    ASSERT_EQ(f.Files(), QStringList({"Amstel.rte", "Vecht.rte"}));

    // The plain name of the new title is taken: the route gets the first free number.
    amstel->SetTitle(QStringLiteral("Vecht"));
    ASSERT_TRUE(amstel->SaveToFile());
    EXPECT_EQ(amstel->Filename(), "Vecht (1).rte");
    EXPECT_EQ(f.Files(), QStringList({"Vecht (1).rte", "Vecht.rte"}));
    // Saved again, it keeps that name: its own file is no reason to move to "(2)".
    amstel->SetDescription(QStringLiteral("tweede keer"));
    ASSERT_TRUE(amstel->SaveToFile());
    // The second save runs with nothing changed in between, so both a changed and an unchanged
    // route are shown to keep the numbered name.
    ASSERT_TRUE(amstel->SaveToFile());
    EXPECT_EQ(amstel->Filename(), "Vecht (1).rte");
    EXPECT_EQ(f.Files(), QStringList({"Vecht (1).rte", "Vecht.rte"}));

    // The name "Amstel.rte" is free again because the earlier rename removed that file, so no
    // number is needed.
    amstel->SetTitle(QStringLiteral("Amstel"));
    ASSERT_TRUE(amstel->SaveToFile());
    EXPECT_EQ(amstel->Filename(), "Amstel.rte");
    EXPECT_EQ(f.Files(), QStringList({"Amstel.rte", "Vecht.rte"}));
    TRoute back;
    back.SetFilename(f.Folder("Amstel.rte"));
    back.LoadFromFile(true);
    EXPECT_EQ(back.Title(), "Amstel");
    EXPECT_EQ(back.Description(), "tweede keer");
}

TEST(Routes, ARenameCutOffBetweenItsTwoStepsIsFinishedWhenTheFolderIsListed) {
    struct TCase {
        const char* OldTitle;
        const char* NewTitle;
        const char* Listed; // the titles the collection lists afterwards
        const char* Why;
    };
    // The folder is listed by name, so the old file comes up first in one case and second in the
    // other. The newer file must win both times, whatever the order.
    const TCase cases[] = {
        {"Amstel", "Vecht", "Other,Vecht", "the new name listed after the old"},
        {"Vecht", "Amstel", "Amstel,Other", "the new name listed before the old"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TRoutesFixture f;
        f.fRoutes.SetRootDir(f.fFolder);
        const QString oldFile = f.Folder(QString::fromLatin1(c.OldTitle) + QStringLiteral(".rte"));
        TRoute* route = f.NewSaved(QString::fromLatin1(c.OldTitle));
        f.NewSaved(QStringLiteral("Other"));
        // The bytes of the old file are kept before the rename so that they can be put back
        // afterwards, just as an interrupted rename would leave them.
        const QByteArray before = ReadFile(oldFile);
        // The rename wrote the new file; the old one was still there when the program died.
        route->SetTitle(QString::fromLatin1(c.NewTitle));
        ASSERT_TRUE(route->SaveToFile());
        ASSERT_TRUE(WriteFile(oldFile, before));
        // Writing the bytes back gave the old file the newest time. It is set an hour back so that
        // its age again tells which name is the older one. QFile can change the time only while
        // the file is open.
        QFile old(oldFile);
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            old.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        old.close();

        TTempDir logDir;
        ASSERT_TRUE(TryLogStart(logDir.File("Log.txt")));
        // A fresh collection plays the next program start. Its listing must find both files, keep
        // the newer and remove the older.
        TRoutes again(&f.fIni);
        again.SetRootDir(f.fFolder);
        LogStop();
        EXPECT_EQ(Titles(again), QString::fromLatin1(c.Listed).split(u','));
        EXPECT_FALSE(QFile::exists(oldFile)) << "the older name goes";
        EXPECT_TRUE(QFile::exists(f.Folder(QString::fromLatin1(c.NewTitle) + QStringLiteral(".rte"))));
        const QString log = QString::fromUtf8(ReadFile(logDir.File("Log.txt")));
        EXPECT_TRUE(log.contains(QStringLiteral("hold the same route"))) << log.toStdString();
    }
}

TEST(Routes, TemporariesOfSavesThatDiedGoWhenTheFolderIsListedAndAreNoRoutes) {
    TRoutesFixture f;
    QFile::copy(FixturePath("route_v2.rte"), f.Folder("Vecht.rte"));
    // A cut-off piece of a real route file. The five files below get the same content, so their
    // content cannot tell them apart.
    const QByteArray half = ReadFixture("route_v2.rte").left(200);
    struct TCase {
        const char* Name;
        bool Kept;
        const char* Why;
    };
    // The ending "backup" has six characters, just like the random endings, so length alone cannot
    // decide what may be deleted. The user's copy must survive.
    const TCase cases[] = {
        {"Vecht.rte.Ab12Cd", false, "a save of the route that died"},
        {"Weg.rte.Q1w2E3", false, "a save of a route that is gone since"},
        {".0f8fad5b-d9cb-469f-a165-70867728950e.rte.tmp", false, "a rename by an earlier version that died"},
        {"Vecht.rte~.Zz9zz9", false, "a save of a trashed route"},
        {"Vecht.rte.backup", true, "a copy the user made"},
    };
    for (const TCase& c : cases)
        WriteFile(f.Folder(c.Name), half);
    f.fRoutes.SetRootDir(f.fFolder);
    // Neither the removed files nor the backup that stays may show up as a route.
    EXPECT_EQ(Titles(f.fRoutes), QStringList({"Vecht"}));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(QFile::exists(f.Folder(c.Name)), c.Kept);
    }
}

// A route file that an older version marked deleted and then failed to move to the trash is
// listed again with its record as before the move (synced where the account knows it), its
// dates and planner kept; a listed file never tells the sync to delete a route the user has.
TEST(Routes, ARouteCutOffOnItsWayToTheTrashIsKeptWithItsRecordRestored) {
    const struct {
        bool Stored;
        TLocalRouteStatus Expected;
        const char* Why;
    } cases[] = {
        {true, TLocalRouteStatus::lrsSynced, "the account has it"},
        {false, TLocalRouteStatus::lrsNotSynced, "never synced"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TRoutesFixture f;
        f.fRoutes.SetRootDir(f.fFolder);
        TRoute* route = f.NewSaved(QStringLiteral("Vecht"));
        route->SyncData().SetLocalRouteStatus(TLocalRouteStatus::lrsDeleted);
        // A remote ID is what tells a route the account knows from one that was never synced. It
        // decides which status the repair gives back.
        if (c.Stored)
            route->SyncData().RemoteRoute().ID = QUuid::createUuid();
        ASSERT_TRUE(route->SaveToFile());
        const TDateTime modified = route->DateModified();

        TRoutes again(&f.fIni);
        // The registry is set before the folder, because SetRootDir lists and repairs at once and
        // the planner has to be kept in that process.
        again.SetRouteServices(&f.fServices);
        again.SetRootDir(f.fFolder);
        ASSERT_EQ(Titles(again), QStringList({"Vecht"}));
        EXPECT_EQ(again.Routes()[0]->SyncData().LocalRouteStatus(), c.Expected);
        // Reads the file on its own, which shows that the repair was written to disk and not just
        // made in the list. The unchanged date shows that the repair does not count as an edit.
        TRoute stored;
        stored.SetRouteServices(&f.fServices);
        stored.SetFilename(f.Folder("Vecht.rte"));
        stored.LoadFromFile(true);
        EXPECT_EQ(stored.SyncData().LocalRouteStatus(), c.Expected);
        EXPECT_EQ(stored.DateModified(), modified);
        // Compares pointers, which works because both routes look up their planner in the same
        // registry.
        EXPECT_EQ(stored.RouteService(), route->RouteService());
        EXPECT_EQ(stored.RoutePoints()->Count(), 2);
    }
}

// The move to the trash is one rename, over an older trashed file of the same name.
TEST(Routes, AMoveToTheTrashReplacesAnOlderTrashedFileInOneStep) {
    TRoutesFixture f;
    f.fRoutes.SetRootDir(f.fFolder);
    TRoute* route = f.NewSaved(QStringLiteral("Vecht"));
    // The older content is no route file, so reading a title from the trashed file below proves
    // that it was replaced. QFile::rename refuses an existing target, so the move cannot rest on
    // that call alone.
    ASSERT_TRUE(WriteFile(f.Folder("Vecht.rte~"), "an older trashed Vecht"));
    route->SaveToTrash();
    EXPECT_EQ(f.Files(), QStringList({"Vecht.rte~"}));
    TRoute trashed;
    trashed.SetFilename(f.Folder("Vecht.rte~"));
    trashed.LoadFromFile(true);
    EXPECT_EQ(trashed.Title(), "Vecht");
    // The deleted status is part of the trashed file itself, not just of the route in memory.
    EXPECT_EQ(trashed.SyncData().LocalRouteStatus(), TLocalRouteStatus::lrsDeleted);
    // A file that is not there stays not there, and says so.
    EXPECT_FALSE(TRoute::MoveFileToTrash(f.Folder("Weg.rte"), QByteArray("x")));
    EXPECT_EQ(f.Files(), QStringList({"Vecht.rte~"}));
}
