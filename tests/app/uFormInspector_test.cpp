// The object inspector on the offscreen platform, over a real settings tree with route, track
// and layer files in a temporary folder, and a real map with shape groups: the point lists,
// the layer filters and comparison, the marker page, the tree search and editing, and every
// node used again after the body or the object behind it went (run under ASan).

#include "TestSupport.h"
#include "uECMapShapes.h"
#include "uFormInspector.h"
#include "uGroupSettings.h"
#include "uIniFile.h"
#include "uInspectorTree.h"
#include "uLayers.h"
#include "uOverlays.h"
#include "uRoutes.h"
#include "uRoutingService.h"
#include "uSettingsObject.h"
#include "uTrack.h"
#include "uTrackingTypes.h"
#include "uTracks.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// Collects the nodes depth first, a parent before its children, in the order they stand on screen
// when all are expanded. The pointers are the tree's own, so the list is of use only as long as
// the tree keeps its nodes.
std::vector<QTreeWidgetItem*> AllNodes(QTreeWidget& aTree) {
    std::vector<QTreeWidgetItem*> nodes;
    // A std::function with a name of its own, because the lambda has to call itself for the
    // children.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* aNode) {
        nodes.push_back(aNode);
        for (int i = 0; i < aNode->childCount(); ++i)
            walk(aNode->child(i));
    };
    for (int i = 0; i < aTree.topLevelItemCount(); ++i)
        walk(aTree.topLevelItem(i));
    return nodes;
}

// Looks at the top level only and compares column 0 exactly; the first match wins. A missing key
// gives nullptr, so a caller that goes straight on to text() or child() relies on the node being
// there.
QTreeWidgetItem* Root(QTreeWidget& aTree, const QString& aKey) {
    for (int i = 0; i < aTree.topLevelItemCount(); ++i)
        if (aTree.topLevelItem(i)->text(0) == aKey)
            return aTree.topLevelItem(i);
    return nullptr;
}

// Looks at direct children only. A null parent gives nullptr instead of a crash, so calls can be
// nested: Child(Child(pictures, "Afbeelding 1"), "- Breed") passes a missing middle node on as
// null.
QTreeWidgetItem* Child(QTreeWidgetItem* aParent, const QString& aKey) {
    for (int i = 0; aParent && i < aParent->childCount(); ++i)
        if (aParent->child(i)->text(0) == aKey)
            return aParent->child(i);
    return nullptr;
}

// The default size of 16 is relied on further down: the picture's width in the tree and the size
// of the image on the clipboard are both expected to be 16.
QImage Solid(QRgb aColour, int aSize = 16) {
    QImage image(aSize, aSize, QImage::Format_ARGB32);
    image.fill(aColour);
    return image;
}

// A profile folder with routes, tracks and layers folders, its settings tree, and a map with
// its shape groups.
class InspectorTest : public ::testing::Test {
protected:
    // The folders are made before the settings are pointed at them, and the map before the shapes,
    // which are built on its pointer.
    void SetUp() override {
        QDir root(fDir.Path());
        for (const char* folder : {"routes", "tracks", "layers"})
            root.mkdir(QString::fromLatin1(folder));
        fSettings = std::make_unique<TSettings>(fDir.File("Quillmere.ini"), nullptr);
        fSettings->Routes()->SetRootDir(fDir.File("routes"));
        fSettings->Tracks()->SetRootDir(fDir.File("tracks"));
        fMap = std::make_unique<TECNativeMap>();
        fMap->SetName(QStringLiteral("TestMap"));
        fMap->resize(400, 300);
        fShapes = std::make_unique<TECMapShapes>(fMap.get());
    }
    // The form works on plain pointers to the settings and the shapes, so it has to go before the
    // fixture's members do. If the test deleted it already, the QPointer is null and the delete
    // does nothing.
    void TearDown() override {
        delete fForm.data();
        // Carries out pending deleteLater() calls now, while the map, the shapes and the settings
        // still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Makes the form at its first use and gives the same one back after that, so the page, the
    // filters and the tree carry over from step to step within a test. After the form is deleted,
    // the next call would build a new one; checks on a closed form therefore stay away from this
    // method.
    TFormInspector& Form() {
        if (!fForm)
            fForm = new TFormInspector(nullptr, fSettings.get(), fShapes.get());
        return *fForm;
    }

    // A saved route of aCount waypoints (and as many route points), held with its header only.
    TRoute* SavedRoute(const QString& aTitle, int aCount) {
        // The route stays in the settings' list, which is where the deletion test removes it from;
        // the pointer returned is not the caller's to free.
        TRoute* route = fSettings->Routes()->Add();
        route->SetTitle(aTitle);
        // Names and places follow the index from 0: point 3 is "WP 3" at 52.03, 5.03.
        for (int i = 0; i < aCount; ++i) {
            route->AddWaypoint(52 + i * 0.01, 5 + i * 0.01)->SetName(QStringLiteral("WP %1").arg(i));
            route->AddRoutepoint(52 + i * 0.01, 5 + i * 0.01);
        }
        // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns
        // a value. The save has to come before ClearBody(), as the points exist in memory only
        // until then.
        EXPECT_TRUE(route->SaveToFile());
        route->ClearBody();
        return route;
    }

    // A saved track with aPoints track points and two waypoints, held with its header only.
    TTrack* SavedTrack(const QString& aTitle, int aPoints) {
        TTrack* track = fSettings->Tracks()->Add();
        // The body is built here in memory and not read from a file, so it is marked as loaded by
        // hand.
        track->SetBodyLoaded(true);
        track->SetTitle(aTitle);
        track->Waypoints()->AppendWpt(52, 5)->SetName(QStringLiteral("Start"));
        track->Waypoints()->AppendWpt(52.2, 5.2)->SetName(QStringLiteral("End"));
        // Each point is handed over to the track's list; the test keeps no pointer to it and does
        // not delete it.
        for (int i = 0; i < aPoints; ++i)
            track->TrackPoints()->AddPoint(new TTrackpoint(52 + i * 0.001, 5, 4.5, 90));
        EXPECT_TRUE(track->SaveToFile(QString(), false));
        track->ClearBody();
        return track;
    }

    // Three marker layers: "lock" drawn and visible with three markers and two pictures,
    // "fuel_station" drawn but hidden, "instrument" not drawn; and one group of no layer.
    void MakeLayers() {
        // Each kind serves as file name, as part of the caption and as group type: "lock" gives
        // layers/lock.txt with "GroupType=lock".
        for (const char* kind : {"lock", "fuel_station", "instrument"})
            fDir.Write(QStringLiteral("layers/%1.txt").arg(QString::fromLatin1(kind)),
                       QByteArray("Markers\n[GroupSettings]\nCaption=NL=Laag ") + kind +
                           "\nGroupType=" + kind + "\n");
        // The files have to be written before this call, since the count right after it expects
        // all three layers.
        fSettings->Layers()->SetRootDir(fDir.File("layers") + u'/');
        // A failure here ends this helper only, not the test that called it.
        ASSERT_EQ(fSettings->Layers()->Count(), 3);
        // Kept by group type, so the tests do not depend on the order in which the layers were
        // read.
        for (TLayer* layer : fSettings->Layers()->Layers())
            fLayer[layer->GroupType()] = layer;

        // The settings are members of the fixture and not locals, because the group is given their
        // address and the test goes on using it after this helper has returned.
        fLockSettings.SetGroupType(TGroupType::gtLocks);
        fLockSettings.Layer = fLayer["lock"];
        // The order counts: red becomes picture 0, the one the layer shows first, and blue becomes
        // "Afbeelding 1".
        fLockSettings.AddBitmap(std::make_unique<QImage>(Solid(qRgb(220, 0, 0))));
        fLockSettings.AddBitmap(std::make_unique<QImage>(Solid(qRgb(0, 0, 220))));
        TECShapes* locks = fShapes->Group(QStringLiteral("lock"));
        locks->SetData(&fLockSettings);
        fLayer["lock"]->SetShapes(locks);
        // Added out of order and one without a name, so that the sorting in the tree can be seen.
        // The latitudes differ to tell the markers apart: 52.5 is B, which is what the map's
        // centre and the cross are checked against.
        for (const auto& [name, lat] : {std::pair{"B", 52.5}, {"", 52.6}, {"A", 52.4}})
            locks->Markers().Add(lat, 5.5)->SetName(QString::fromLatin1(name));

        fFuelSettings.SetGroupType(TGroupType::gtFuelStations);
        fFuelSettings.Layer = fLayer["fuel_station"];
        TECShapes* fuel = fShapes->Group(QStringLiteral("fuel_station"));
        fuel->SetData(&fFuelSettings);
        // The group exists but is hidden, which is what puts this layer under "Not visible" and
        // not under the layers without shapes.
        fuel->setVisible(false);
        fLayer["fuel_station"]->SetShapes(fuel);
        fuel->Markers().Add(52, 4);

        // No layer refers to this group; it gives the comparison its "Shapes not found in Layers"
        // line and serves as home for a marker of no layer.
        fShapes->Group(QStringLiteral("routes"));
    }
    // Needs MakeLayers() first, as the group found is used without a check. Gives the first marker
    // of that name, or nullptr when there is none.
    TECShapeMarker* LockMarker(const QString& aName) {
        TECShapeList& markers = fShapes->FindGroup(QStringLiteral("lock"))->Markers();
        for (int i = 0; i < markers.Count(); ++i)
            if (markers.getMarker(i)->Name() == aName)
                return markers.getMarker(i);
        return nullptr;
    }
    // Leaves hidden rows out, so the result is what the user sees, whether a filter removes rows
    // or just hides them.
    QStringList ListTexts() {
        QStringList texts;
        for (int i = 0; i < Form().lbSubmenu->count(); ++i)
            if (!Form().lbSubmenu->item(i)->isHidden())
                texts << Form().lbSubmenu->item(i)->text();
        return texts;
    }

    // Members are destroyed from the last to the first: the shapes go before the map they are on,
    // then the settings, and the folder with the files last.
    TTempDir fDir;
    std::unique_ptr<TSettings> fSettings;
    std::unique_ptr<TECNativeMap> fMap;
    std::unique_ptr<TECMapShapes> fShapes;
    TGroupSettings fLockSettings, fFuelSettings;
    std::map<QString, TLayer*> fLayer;
    // Does not own the form but turns null when it is deleted, by TearDown() or by a test that
    // closes it early.
    QPointer<TFormInspector> fForm;
};

} // namespace

// The three cases stand above the limit, exactly on it and well below it; just the first one gets
// the note about the points left out.
TEST_F(InspectorTest, PointListsShowAtMostTwentyPointsWithTheirNote) {
    const struct {
        int Count;
        QString Value;
    } cases[] = {{25, QStringLiteral("25 punten, alleen de eerste 20 getoond")},
                 {20, QStringLiteral("20 punten")},
                 {1, QStringLiteral("1 punten")}};
    // The same form shows each route in turn. Root() gives the first match, so a "Waypoints" node
    // left over from the 25 point route would make the next case fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Count);
        TRoute* route = SavedRoute(QStringLiteral("Route %1").arg(c.Count), c.Count);
        Form().DisplayRoute(route);
        for (const char* list : {"Waypoints", "Route punten"}) {
            QTreeWidgetItem* node = Root(*Form().Tree, QString::fromLatin1(list));
            ASSERT_NE(node, nullptr) << list;
            EXPECT_EQ(node->text(1), c.Value);
            EXPECT_EQ(node->childCount(), std::min(c.Count, 20));
        }
        // The labels count from 0: of 25 points 20 are shown, so the last one is "Punt 19" and
        // holds "WP 19"; with a single point it is "Punt 0".
        QTreeWidgetItem* last =
            Root(*Form().Tree, QStringLiteral("Waypoints"))->child(std::min(c.Count, 20) - 1);
        EXPECT_EQ(last->text(0), QStringLiteral("Punt %1").arg(std::min(c.Count, 20) - 1));
        EXPECT_EQ(Child(last, QStringLiteral("Naam"))->text(1),
                  QStringLiteral("WP %1").arg(std::min(c.Count, 20) - 1));
        EXPECT_TRUE(Child(last, QStringLiteral("Positie"))->text(1).contains(u'('));
    }
    // A track's points follow the same rule; no notes and no route points give their lines.
    TTrack* track = SavedTrack(QStringLiteral("Tocht"), 25);
    Form().DisplayTrack(track);
    EXPECT_EQ(Root(*Form().Tree, QStringLiteral("Trackpunten"))->text(1),
              QStringLiteral("25 punten, alleen de eerste 20 getoond"));
    EXPECT_EQ(Root(*Form().Tree, QStringLiteral("Trackpunten"))->childCount(), 20);
    EXPECT_EQ(Root(*Form().Tree, QStringLiteral("Waypoints"))->text(1), QStringLiteral("2 punten"));
    EXPECT_EQ(Root(*Form().Tree, QStringLiteral("Route punten"))->text(1),
              QStringLiteral("[Geen routepunten]"));
    EXPECT_EQ(Root(*Form().Tree, QStringLiteral("Notities"))->text(1),
              QStringLiteral("Geen notities beschikbaar"));
    EXPECT_EQ(Form().btnAction->text(), QStringLiteral("Copy trackpoints"));
    // isHidden() and not isVisible(): the window is not shown in this test, and a child of a
    // window that isn't shown is never visible.
    EXPECT_FALSE(Form().layoutActions->isHidden());
    // The action copies the points; a body released elsewhere meanwhile is loaded for the copy
    // and released again.
    const QString expected = track->TrackPoints()->ClipboardText();
    // Without this an empty text would equal the cleared clipboard and the copy would pass without
    // having copied anything.
    ASSERT_FALSE(expected.isEmpty());
    for (bool releasedElsewhere : {false, true}) {
        if (releasedElsewhere)
            track->ClearBody();
        // Cleared in each round, or the second one could pass on the text the first one left.
        QGuiApplication::clipboard()->clear();
        Form().btnAction->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
        // The action leaves the body as it found it: still loaded in the first round, released
        // again in the second.
        EXPECT_EQ(track->BodyLoaded(), !releasedElsewhere);
    }
}

// The inspector releases a body when it loaded that body itself and nothing in it was changed. The
// three routes cover one loaded by the inspector, one loaded by someone else and one edited while
// shown.
TEST_F(InspectorTest, ALoadedBodyStaysWhileShownAndGoesWithTheNextDisplay) {
    TRoute* headerOnly = SavedRoute(QStringLiteral("Alleen kop"), 3);
    TRoute* inUse = SavedRoute(QStringLiteral("In gebruik"), 3);
    inUse->LoadFromFile(true); // loaded by someone else: the inspector leaves it loaded

    TRoute* renamed = SavedRoute(QStringLiteral("Hernoemd"), 3);

    Form().DisplayRoute(headerOnly);
    EXPECT_TRUE(headerOnly->BodyLoaded());
    EXPECT_EQ(Form().BodyHold().HeldRoute(), headerOnly);
    Form().DisplayRoute(inUse);
    // Showing the next route released the body loaded for the former one. This one came loaded
    // already, so nothing is held for it, as the next line checks.
    EXPECT_FALSE(headerOnly->BodyLoaded());
    EXPECT_EQ(Form().BodyHold().HeldRoute(), nullptr);

    // The body is there while its tree is shown: a rename reaches the waypoint, and the
    // renamed body is kept when the tree goes, so the edit is not lost before a save.
    Form().DisplayRoute(renamed);
    QTreeWidgetItem* name =
        Child(Root(*Form().Tree, QStringLiteral("Waypoints"))->child(1), QStringLiteral("Naam"));
    // Setting the value column is what the editor does when it closes; the tree passes the text on
    // to the waypoint.
    name->setText(1, QStringLiteral("Nieuwe naam"));
    EXPECT_EQ(renamed->Waypoints()->Items(1)->Name(), QStringLiteral("Nieuwe naam"));
    // This flag is the sign that the body holds something the file does not, and so has to outlive
    // the next display.
    EXPECT_TRUE(renamed->HasChanged());
    Form().DisplayRoute(inUse);
    ASSERT_TRUE(renamed->BodyLoaded());
    EXPECT_EQ(renamed->Waypoints()->Items(1)->Name(), QStringLiteral("Nieuwe naam"));
    // Takes the tree away from the route that was loaded elsewhere; its body has to survive that
    // too.
    Form().DisplayMapDetails(fMap.get());
    EXPECT_TRUE(inUse->BodyLoaded());

    TTrack* track = SavedTrack(QStringLiteral("Tocht"), 3);
    Form().DisplayTrack(track);
    EXPECT_TRUE(track->BodyLoaded());
    delete fForm.data(); // closing releases it
    // The track itself belongs to the settings and is still there after the form has gone, so it
    // can be asked.
    EXPECT_FALSE(track->BodyLoaded());
}

TEST_F(InspectorTest, EveryNodeUsedAfterItsObjectWentReachesNothingFreed) {
    // What the rest of the program may do while a tree is shown.
    const struct {
        const char* Why;
        bool Track;
        bool RemoveFromList; // else only the body is released
    } cases[] = {
        {"route body released elsewhere", false, false},
        {"route deleted", false, true},
        {"track body released elsewhere", true, false},
        {"track deleted", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        // Only prepared here and run further down, because the nodes have to be collected between
        // the display and the removal.
        std::function<void()> takeAway;
        const void* gone = nullptr;
        if (c.Track) {
            TTrack* track = SavedTrack(QStringLiteral("Tocht"), 25);
            Form().DisplayTrack(track);
            // Kept as an address without a type: after the removal it is compared and not
            // followed.
            gone = track->TrackPoints()->Items(0);
            takeAway = [this, track, &c] {
                if (c.RemoveFromList)
                    fSettings->Tracks()->Tracks().Remove(track);
                else
                    track->ClearBody();
            };
        } else {
            TRoute* route = SavedRoute(QStringLiteral("Route"), 25);
            Form().DisplayRoute(route);
            gone = route->Waypoints()->Items(0);
            takeAway = [this, route, &c] {
                if (c.RemoveFromList)
                    fSettings->Routes()->Routes().Remove(route);
                else
                    route->ClearBody();
            };
        }
        // The nodes stay in the tree when their object goes, which is why these pointers can still
        // be used after takeAway().
        const std::vector<QTreeWidgetItem*> nodes = AllNodes(*Form().Tree);
        // Makes sure the loop below gets to the point nodes. For a route the 20 waypoints shown,
        // each with its name and position, make 60 nodes by themselves.
        ASSERT_GT(nodes.size(), 60u);
        takeAway();
        for (QTreeWidgetItem* node : nodes) {
            // Click, selection and edit are the three ways a user reaches the object behind a
            // node, so each node goes through all of them.
            Form().TreeNodeClick(node);
            Form().Tree->setCurrentItem(node);
            node->setText(1, QStringLiteral("hernoemd")); // the editor's end on any node
            const TInspectorRef& data = Form().Tree->DataOf(node);
            // When just the body is released the route or track lives on and nodes that refer to
            // it may still find it; the points went with the body and must not be found.
            const bool point =
                data.Kind() == TInspectorKind::ikWaypoint || data.Kind() == TInspectorKind::ikTrackPoint;
            if (c.RemoveFromList || point) {
                EXPECT_EQ(data.Find(), nullptr) << node->text(0).toStdString();
            }
        }
        // Asks for the address of an object that is gone: no node may still answer to it.
        EXPECT_EQ(Form().Tree->FindByObject(gone), nullptr);
        // The new text stays in the node even though there was no object to pass it on to.
        EXPECT_NE(Form().Tree->Search(QStringLiteral("hernoemd")), nullptr);
        if (c.RemoveFromList)
            Form().btnActionClick(); // the action's tag went with it: nothing happens
        // Neither showing the object nor clicking nodes whose object has gone leads away from the
        // start page.
        EXPECT_EQ(Form().Pages->currentWidget(), Form().tiMenu);
    }
    delete fForm.data(); // the release at close must not follow the deleted ones either
}

TEST_F(InspectorTest, OnlyAWaypointsNameCanBeEdited) {
    TRoute* route = SavedRoute(QStringLiteral("Route"), 2);
    Form().DisplayRoute(route);
    QTreeWidgetItem* point = Root(*Form().Tree, QStringLiteral("Waypoints"))->child(0);
    QTreeWidgetItem* name = Child(point, QStringLiteral("Naam"));
    QTreeWidgetItem* position = Child(point, QStringLiteral("Positie"));
    QTreeWidgetItem* title = Root(*Form().Tree, QStringLiteral("- Titel"));
    EXPECT_TRUE(name->flags() & Qt::ItemIsEditable);
    for (QTreeWidgetItem* other : {position, title, point})
        EXPECT_FALSE(other->flags() & Qt::ItemIsEditable) << other->text(0).toStdString();
    // The flag holds for the node as a whole, so the column is decided separately: the label
    // "Naam" can't be edited, the name beside it can.
    EXPECT_FALSE(Form().Tree->CanEdit(name, 0));

    // Setting text from code passes by the editable flag, so this tests the handler behind it: it
    // has to take the change for a waypoint's name and ignore it for other nodes.
    position->setText(1, QStringLiteral("53 N"));
    title->setText(1, QStringLiteral("Andere titel"));
    EXPECT_EQ(route->Waypoints()->Items(0)->Name(), QStringLiteral("WP 0"));
    EXPECT_EQ(route->Title(), QStringLiteral("Route"));
    EXPECT_DOUBLE_EQ(route->Waypoints()->Items(0)->Latitude(), 52);
    name->setText(1, QStringLiteral("Haven"));
    EXPECT_EQ(route->Waypoints()->Items(0)->Name(), QStringLiteral("Haven"));
}

TEST_F(InspectorTest, SearchExpandsTheNodesItPassesAndSelectsTheFind) {
    TRoute* route = SavedRoute(QStringLiteral("Route"), 25);
    Form().DisplayRoute(route);
    TInspectorTree& tree = *Form().Tree;
    // An empty text finds nothing, although each text contains it.
    EXPECT_EQ(tree.Search(QString()), nullptr);
    // The case does not matter. The first match in tree order is the name of point 7; "WP 17" does
    // not contain "wp 7".
    QTreeWidgetItem* found = tree.Search(QStringLiteral("wp 7"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->text(1), QStringLiteral("WP 7"));
    EXPECT_EQ(tree.currentItem(), found);
    EXPECT_TRUE(found->parent()->isExpanded());                                    // "Punt 7"
    EXPECT_TRUE(found->parent()->parent()->isExpanded());                          // "Waypoints"
    EXPECT_TRUE(Root(tree, QStringLiteral("Waypoints"))->child(3)->isExpanded());  // passed on the way
    EXPECT_FALSE(Root(tree, QStringLiteral("Waypoints"))->child(9)->isExpanded()); // after the find
    EXPECT_FALSE(Root(tree, QStringLiteral("Route punten"))->isExpanded());
    // Comes last because a search without a result goes through the whole tree, which would spoil
    // the checks on nodes that are still collapsed.
    EXPECT_EQ(tree.Search(QStringLiteral("no such text")), nullptr);
}

TEST_F(InspectorTest, LayerListFollowsTheFiltersAndComparesWithTheMap) {
    MakeLayers();
    const QString lock = fLayer["lock"]->GroupName();
    const QString fuel = fLayer["fuel_station"]->GroupName();
    const QString instrument = fLayer["instrument"]->GroupName();
    Form().itemLayersClick();
    EXPECT_EQ(Form().Pages->currentWidget(), Form().tiSubmenu);
    EXPECT_TRUE(Form().lblSubmenuTitle->text().startsWith(QStringLiteral("Gegevens (3 bestand(en); ")));
    // The counts are of layers that have a group on the map; "instrument" has none and is in
    // neither of the two.
    EXPECT_EQ(Form().cbLayersVisible->text(), QStringLiteral("Visible layers (1)"));
    EXPECT_EQ(Form().cbLayersNotVisible->text(), QStringLiteral("Not visible layers (1)"));

    // The number after the group type is the count of shapes: three lock markers, one fuel
    // station.
    const QString lockItem = QStringLiteral("'%1' (lock, 3)").arg(lock);
    const QString fuelItem = QStringLiteral("'%1' (fuel_station, 1)").arg(fuel);
    const QString noShapes = QStringLiteral("'%1' - NO SHAPES FOUND").arg(instrument);
    // The layer without shapes is listed in each case, since the two filters look at the
    // visibility of a group and it has none.
    const struct {
        bool Visible, NotVisible;
        QStringList Listed;
    } cases[] = {
        {true, true, {lockItem, fuelItem, noShapes}},
        {true, false, {lockItem, noShapes}},
        {false, true, {fuelItem, noShapes}},
        {false, false, {noShapes}}, // only the layers without a group
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Visible << c.NotVisible);
        Form().cbLayersVisible->setChecked(c.Visible);
        Form().cbLayersNotVisible->setChecked(c.NotVisible);
        QStringList listed = ListTexts();
        QStringList expected = c.Listed;
        // Both lists are sorted, as the test is about which layers are listed and not about their
        // order.
        listed.sort();
        expected.sort();
        EXPECT_EQ(listed, expected);
    }
    // The comparison runs both ways: groups that no layer refers to, and layers that have no
    // group. A matched pair is not mentioned.
    const QString memo = Form().memoMismatches->toPlainText();
    EXPECT_TRUE(memo.contains(QStringLiteral("Shapes not found in Layers: routes")));
    EXPECT_TRUE(memo.contains(QStringLiteral("Layer not found in Map.Groups: %1").arg(instrument)));
    EXPECT_FALSE(memo.contains(QStringLiteral("Layer not found in Map.Groups: %1").arg(lock)));
    // The search box narrows the list.
    Form().cbLayersVisible->setChecked(true);
    // The last case left both filters off; with them on again the search has all three rows to
    // choose from.
    Form().cbLayersNotVisible->setChecked(true);
    // The bracket is taken as plain text and the case is ignored. With it the search aims at the
    // type in "(lock, 3)" and can't match on the group's name alone.
    Form().SearchBoxLayers->setText(QStringLiteral("(LOCK"));
    EXPECT_EQ(ListTexts(), QStringList{lockItem});
}

TEST_F(InspectorTest, LayerDetailsMarkerPageAndHighlight) {
    MakeLayers();
    Form().resize(600, 700);
    // Shown for real, because the checks below read pixels from the widgets and need their laid
    // out sizes.
    Form().show();
    Form().DisplayLayer(fLayer["lock"]);
    TInspectorTree& tree = *Form().Tree;
    EXPECT_EQ(Form().lblDetailsTitle->text(), fLayer["lock"]->GroupName() + QStringLiteral(" (3)"));
    EXPECT_EQ(Form().btnAction->text(), QStringLiteral("Show file..."));
    QTreeWidgetItem* markers = Root(tree, QStringLiteral("Markers (3)"));
    ASSERT_NE(markers, nullptr);
    ASSERT_EQ(markers->childCount(), 3);
    EXPECT_EQ(markers->child(0)->text(0), QStringLiteral("A")); // sorted, case-sensitive
    EXPECT_EQ(markers->child(1)->text(0), QStringLiteral("B"));
    EXPECT_EQ(markers->child(2)->text(0), QStringLiteral("[geen titel]"));
    EXPECT_NE(Root(tree, QStringLiteral("Geen clustermanager")), nullptr);
    QTreeWidgetItem* pictures = Root(tree, QStringLiteral("Afbeeldingen 2"));
    ASSERT_NE(pictures, nullptr);
    // The pictures count from 0, so "Afbeelding 1" is the second one, the blue.
    EXPECT_EQ(Child(Child(pictures, QStringLiteral("Afbeelding 1")), QStringLiteral("- Breed"))->text(1),
              "16");

    // The picture shown is the layer's; a picture node puts its own there, centred.
    Form().Pages->setCurrentWidget(Form().tiDetails);
    // Lets the layout of the page just opened settle, so that the centre is worked out from the
    // final size.
    QCoreApplication::processEvents();
    const QPoint centre(Form().imageDetails->width() / 2, Form().imageDetails->height() / 2);
    EXPECT_EQ(Form().imageDetails->grab().toImage().pixel(centre), qRgb(220, 0, 0));
    Form().TreeNodeClick(Child(pictures, QStringLiteral("Afbeelding 1")));
    EXPECT_EQ(Form().imageDetails->grab().toImage().pixel(centre), qRgb(0, 0, 220));
    Form().imageDetailsClick(); // the shown picture to the clipboard
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(16, 16));
    EXPECT_EQ(QGuiApplication::clipboard()->image().pixel(8, 8), qRgb(0, 0, 220));

    // A marker node opens the marker page; previous and next step through its siblings.
    Form().TreeNodeClick(markers->child(0));
    EXPECT_EQ(Form().Pages->currentWidget(), Form().tiDetails2);
    EXPECT_EQ(Form().lblDetails2Title->text(), QStringLiteral("A"));
    // The marker has no picture of its own, and the page says so in its tree.
    EXPECT_NE(Root(*Form().Tree2, QStringLiteral("GEEN MARKER AFBEELDING")), nullptr);
    // Starting from "A": next goes to "B", then to the marker without a name, and stays there at
    // the end; previous goes back to "B", then "A", and stays there at the start. The page title
    // of the nameless marker is empty, while its node reads "[geen titel]".
    const struct {
        QPushButton* Button;
        QString Title;
    } steps[] = {{Form().btnNext, "B"}, {Form().btnNext, ""},  {Form().btnNext, ""},
                 {Form().btnPrev, "B"}, {Form().btnPrev, "A"}, {Form().btnPrev, "A"}};
    for (const auto& step : steps) {
        step.Button->click();
        EXPECT_EQ(Form().lblDetails2Title->text(), step.Title);
    }
    Form().btnNext->click(); // "B"
    // The group is drawn, but the layer's own switch is still off, so the change two lines down
    // can only come from the button.
    EXPECT_FALSE(fLayer["lock"]->Visible());
    Form().btnShowOnMap->click();
    EXPECT_TRUE(fLayer["lock"]->Visible()); // the marker's layer is switched on
    EXPECT_NEAR(fMap->Latitude(), 52.5, 1e-6);
    EXPECT_NEAR(fMap->Longitude(), 5.5, 1e-6);
    Form().btnHighlight->click();
    // FindGroup() gives nullptr for a group that isn't there, whereas Group() is what makes one,
    // so only the former can prove that the button created it.
    TECShapes* crosses = fShapes->FindGroup(TFormInspector::cInspectionGroup);
    ASSERT_NE(crosses, nullptr);
    ASSERT_EQ(crosses->Pois().Count(), 1);
    EXPECT_EQ(crosses->Pois().getPoi(0)->POIShape(), TPOIShape::poiDiagCross);
    EXPECT_NEAR(crosses->Pois().getPoi(0)->Latitude(), 52.5, 1e-6);

    // The marker goes from the map: the page's buttons and the nodes find nothing.
    LockMarker(QStringLiteral("B"))->Remove();
    Form().btnHighlight->click();
    // No second cross is added for a marker that is gone; the one drawn before stays.
    EXPECT_EQ(crosses->Pois().Count(), 1);
    // The node of the removed marker is still in the tree, so stepping goes on from its place:
    // back to "A", and forward again onto a node that has no marker any more.
    Form().btnPrev->click();
    EXPECT_EQ(Form().lblDetails2Title->text(), QStringLiteral("A"));
    Form().btnNext->click();
    EXPECT_EQ(Form().lblDetails2Title->text(), QStringLiteral("Geen marker beschikbaar"));

    Form().Button1->click();
    EXPECT_EQ(Form().Pages->currentWidget(), Form().tiDetails);
    // The tree is on the screen: dark text on its light background.
    const QImage shot = Form().Tree->viewport()->grab().toImage();
    // Counts pixels clearly darker than the background. The bound is low on purpose of the check:
    // some text has to be drawn, whatever the font makes of it.
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 50);

    delete fForm.data();
    // The crosses belong to the inspector: their group leaves the map when the form is closed.
    EXPECT_EQ(fShapes->FindGroup(TFormInspector::cInspectionGroup), nullptr);
}

TEST_F(InspectorTest, SetMarkerShowsTheMarkerInItsLayer) {
    MakeLayers();
    // No marker, no change: the start page stays in front.
    Form().SetMarker(nullptr);
    EXPECT_EQ(Form().Pages->currentWidget(), Form().tiMenu);
    Form().SetMarker(LockMarker(QStringLiteral("B")));
    // One call has to bring four things in line: the current layer, its row in the list, the
    // marker's node in the tree and the marker page.
    EXPECT_EQ(Form().CurrLayer(), fLayer["lock"]);
    EXPECT_EQ(Form().Pages->currentWidget(), Form().tiDetails2);
    EXPECT_EQ(Form().lblDetails2Title->text(), QStringLiteral("B"));
    // Checked before its text is read, since a list without a selection gives a null item.
    ASSERT_NE(Form().lbSubmenu->currentItem(), nullptr);
    EXPECT_TRUE(Form().lbSubmenu->currentItem()->text().startsWith(u'\'' + fLayer["lock"]->GroupName()));
    EXPECT_EQ(Form().Tree->currentItem()->text(0), QStringLiteral("B"));
    // A marker of no layer leaves the layer as it was and shows no marker.
    TECShapeMarker* loose = fShapes->Group(QStringLiteral("routes"))->Markers().Add(1, 1);
    Form().SetMarker(loose);
    EXPECT_EQ(Form().CurrLayer(), fLayer["lock"]);
}

TEST_F(InspectorTest, MapGroupsOverlaysAndAbsentObjects) {
    MakeLayers();
    // A group without a name, the fourth beside "lock", "fuel_station" and "routes"; it has to
    // appear with a text in place of its name.
    fShapes->Group(QString());
    Form().itemMapGroupsClick();
    EXPECT_EQ(Form().Pages->currentWidget(), Form().tiDetails);
    EXPECT_EQ(Form().lblDetailsTitle->text(), QStringLiteral("Map groepen (4)"));
    QStringList values;
    // Key and value are joined into one string, so the filter below can count the rows with a
    // given value wherever they stand in the tree.
    for (QTreeWidgetItem* node : AllNodes(*Form().Tree))
        values << node->text(0) + u'=' + node->text(1);
    EXPECT_EQ(values.filter(QStringLiteral("=[gen naam]")).size(), 1) << values.join(u',').toStdString();
    Form().btnGotoSubmenu->click();
    EXPECT_EQ(Form().Pages->currentWidget(), Form().tiMenu);

    TOverlay* overlay = fSettings->Overlays()->AddOverlay();
    overlay->SetName(QStringLiteral("seamarks"));
    overlay->SetDisplayName(QStringLiteral("Zeekaart"));
    overlay->SetHost(QStringLiteral("http://127.0.0.1:9/"));
    // The default tile server is what gives the overlay its "(*)" in the list and "True" in its
    // details.
    fSettings->Overlays()->SetDefaultTileServer(overlay, false);
    QString tested;
    // The tester is replaced by one that just notes the address, so the test opens nothing and
    // needs no network. It refers to a local variable and is shared by all forms, so it has to be
    // reset before the test ends.
    TFormInspector::OverlayTester = [&tested](QWidget*, const QString& aUrl) { tested = aUrl; };
    Form().itemMapClick();
    const QStringList listed = ListTexts();
    // The rows are read by index next, so a shorter list has to end the test here.
    ASSERT_GE(listed.size(), 3);
    EXPECT_EQ(listed[0], QStringLiteral("Map eigenschappen"));
    EXPECT_EQ(listed[1], QStringLiteral("Overlays"));
    EXPECT_TRUE(listed.contains(QStringLiteral("Zeekaart  (*)")));
    Form().SubmenuItemClick(Form().lbSubmenu->item(0));
    EXPECT_EQ(Form().lblDetailsTitle->text(), QStringLiteral("Map"));
    EXPECT_EQ(Root(*Form().Tree, QStringLiteral("Naam"))->text(1), QStringLiteral("TestMap"));
    EXPECT_TRUE(Form().layoutActions->isHidden());
    Form().DisplayOverlay(overlay);
    EXPECT_EQ(Form().lblDetailsTitle->text(), QStringLiteral("Overlay: seamarks"));
    EXPECT_EQ(Root(*Form().Tree, QStringLiteral("- Standaard tileserver"))->text(1), QStringLiteral("True"));
    Form().btnAction->click();
    EXPECT_EQ(tested, QStringLiteral("http://127.0.0.1:9/"));
    TFormInspector::OverlayTester = nullptr;

    // Each display is asked for an object that isn't there. The overlay's tree is still up when
    // the first one runs, so the count of 0 also shows that the old nodes are cleared away.
    const struct {
        std::function<void()> Show;
        QString Title;
    } absent[] = {
        {[this] { Form().DisplayRoute(nullptr); }, QStringLiteral("Geen route beschikbaar")},
        {[this] { Form().DisplayTrack(nullptr); }, QStringLiteral("Geen track beschikbaar")},
        {[this] { Form().DisplayLayer(nullptr); }, QStringLiteral("Geen gegevens beschikbaar")},
        {[this] { Form().DisplayMapDetails(nullptr); }, QStringLiteral("Geen map beschikbaar")},
        {[this] { Form().DisplayOverlay(nullptr); }, QStringLiteral("Geen overlay beschikbaar")},
    };
    for (const auto& a : absent) {
        a.Show();
        EXPECT_EQ(Form().lblDetailsTitle->text(), a.Title);
        EXPECT_EQ(Form().Tree->topLevelItemCount(), 0);
    }
    // A layer that is not drawn says what it lacks.
    Form().DisplayLayer(fLayer["instrument"]);
    EXPECT_TRUE(Form().lblDetailsTitle->text().endsWith(QStringLiteral(" (niet geladen)")));
    EXPECT_EQ(Root(*Form().Tree, QStringLiteral("Groepsinstellingen"))->text(1),
              QStringLiteral("niet geladen"));
    EXPECT_NE(Root(*Form().Tree, QStringLiteral("Geen shapes")), nullptr);
    EXPECT_NE(Root(*Form().Tree, QStringLiteral("Geen markers")), nullptr);
}

TEST_F(InspectorTest, ARouteServiceKeyIsNeverShownInPlainText) {
    TIniFile ini(fDir.File("services.ini"));
    TRouteService service(&ini);
    service.SetName(QStringLiteral("planner"));
    service.SetAPIKey(QStringLiteral("s3cr3t-key"));
    service.SetURL(QStringLiteral("http://127.0.0.1:9/route"));
    TRoute* route = SavedRoute(QStringLiteral("Route"), 2);
    // Loaded by the test and not by the inspector, so the body stays in memory across both
    // displays.
    route->LoadFromFile(true);
    route->SetRouteService(&service);
    Form().DisplayRoute(route);
    QTreeWidgetItem* node = Root(*Form().Tree, QStringLiteral("Routeservice"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Child(node, QStringLiteral("- API sleutel"))->text(1), QStringLiteral("**********"));
    // Goes through the whole tree, so the key may not turn up in another node either, such as one
    // with the address.
    EXPECT_EQ(Form().Tree->Search(QStringLiteral("s3cr3t")), nullptr);
    // The service is a local and the route lives on in the settings, so the link is cut before the
    // service goes. The second display then shows the line for a route without one.
    route->SetRouteService(nullptr);
    Form().DisplayRoute(route);
    EXPECT_EQ(Root(*Form().Tree, QStringLiteral("Routeservice"))->text(1), QStringLiteral(" - geen"));
}
