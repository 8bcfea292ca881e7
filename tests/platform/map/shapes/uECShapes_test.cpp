/*
 * Checks the shape model without a map widget: property text, groups with their marker and line
 * lists, the marker text form and clustering. A test builds its object directly, changes it, and
 * compares what the getters, the exported text or the callback counters then show. The text tests
 * load the fixture markers.txt through SetToTxt, and the cluster tests fill a group before calling
 * Refresh with a zoom, because Clusters, Singles and Absorbed are read as that Refresh left them.
 * The worker thread test also depends on queued calls being run while WaitFor waits.
 */
#include "TestSupport.h"
#include "uECCluster.h"
#include "uECShapes.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <random>
#include <thread>

// ---- property text ----

TEST(TPropertyValue, ReadsWritesAndEncodesAsStored) {
    struct TCase {
        const char* Why;
        QString Text, Key, Expected;
    };
    // A stored text is a run of key:value entries parted by CR LF, and a code is a decimal
    // character number between two # signs: a#44#b reads as a,b and #13##10# as a line break. A
    // key matches only from the start of an entry up to its colon, so name finds neither xname nor
    // names.
    const TCase cases[] = {
        {"key at the start", "name:Sluis\r\ntype:lock", "name", "Sluis"},
        {"key after a line feed", "name:Sluis\r\ntype:lock", "type", "lock"},
        {"a value holding the key text is no key", "remark:type:x\r\ntype:lock", "type", "lock"},
        {"codes decode", "remark:a#44#b#58#c#35#d#13##10#e", "remark", "a,b:c#d\r\ne"},
        {"a stored null reads empty", "remark:null", "remark", ""},
        {"absent key", "name:Sluis", "nope", ""},
        {"a key that is the tail of another is not it", "xname:1\r\nname:2", "name", "2"},
        {"a key that is the head of another is not it", "names:1\r\nname:2", "name", "2"},
        {"a key without its colon at the end of the text is none", "type:lock\r\nname", "name", ""},
        {"a key with a \";\" is stored encoded", "a#59#b:4", "a;b", "4"},
        {"older texts wrote the \";\" of a key as #58#", "a#58#b:3", "a;b", "3"},
    };
    for (const TCase& c : cases) {
        const TPropertyValue value(c.Text);
        EXPECT_EQ(value.getProperty(c.Key), c.Expected) << c.Why;
    }
}

// Both setProperty and RemoveProperty return whether the stored text changed, so a caller can skip
// its change handling on false.
TEST(TPropertyValue, SetReplacesInPlaceAppendsAndRemoves) {
    TPropertyValue value;
    EXPECT_TRUE(value.setProperty("name", "a:b"));
    EXPECT_TRUE(value.setProperty("type", "lock"));
    // The colon inside the value is stored as #58#, so it cannot be mistaken for the one that ends
    // the key.
    EXPECT_EQ(value.Properties(), "name:a#58#b\r\ntype:lock");
    EXPECT_FALSE(value.setProperty("name", "a:b")) << "unchanged is no change";
    EXPECT_TRUE(value.setProperty("name", "c"));
    EXPECT_EQ(value.Properties(), "name:c\r\ntype:lock");
    // Removing the last entry takes the line break before it along, so no empty entry stays behind
    // "name:c".
    EXPECT_TRUE(value.RemoveProperty("type"));
    EXPECT_EQ(value.Properties(), "name:c");
    EXPECT_TRUE(value.RemoveProperty("name"));
    EXPECT_EQ(value.Properties(), "");
    EXPECT_FALSE(value.RemoveProperty("name"));
    value.setProperties("a#59#b:1");
    EXPECT_EQ(value.getProperty("a;b"), "1");
    value.setProperties("a#58#b:2"); // the older key form
    EXPECT_EQ(value.getProperty("a;b"), "2");
}

// ---- groups and lists ----

TEST(TECShapes, ShapeFallsBackToGroupDefaultsAndKeepsSlots) {
    TECShapes group("g");
    // The default is kept by the group only. The marker reads "buoy" while it has no value of its
    // own, and its own "lock" then hides the default.
    group.DefaultProperties().setProperty("kind", "buoy");
    TECShapeMarker* marker = group.Markers().Add(52, 5);
    EXPECT_EQ(marker->getProperty("kind"), "buoy");
    marker->setProperty("kind", "lock");
    EXPECT_EQ(marker->getProperty("kind"), "lock");
    EXPECT_EQ(marker->getGroup(), &group);
    marker->SetTag(42);
    EXPECT_EQ(marker->Tag(), 42);
    EXPECT_EQ(marker->ClassName(), "TECShapeMarker");
    EXPECT_NE(group.Markers().Add(1, 1)->Id(), marker->Id());
}

// Brackets nest, so two BeginUpdate calls need two EndUpdate calls. The inner end leaves both
// counters at 0 although a hundred markers went in and were coloured.
TEST(TECShapes, UpdateBracketHoldsChangesBackUntilTheOuterEnd) {
    TECShapes group("g");
    int told = 0, updated = 0; // the map repaints on the one and makes the drawing ready on the other
    group.OnChange = [&] { ++told; };
    group.OnUpdated = [&] { ++updated; };
    group.BeginUpdate();
    group.BeginUpdate();
    for (int i = 0; i < 100; ++i)
        group.Markers().Add(i * 0.1, 0)->SetColor(0xFF00FF00);
    group.EndUpdate();
    EXPECT_EQ(told, 0);
    EXPECT_EQ(updated, 0);
    group.EndUpdate();
    // The hundred adds and colour changes arrive as one call of each callback.
    EXPECT_EQ(told, 1);
    EXPECT_EQ(updated, 1);
    group.BeginUpdate();
    group.BeginUpdate();
    group.Markers().Add(1, 1);
    group.EndUpdate(true); // an error closes every bracket
    EXPECT_FALSE(group.IsUpdating());
    EXPECT_EQ(told, 2);
    EXPECT_EQ(updated, 2);
    group.BeginUpdate(); // nothing changed inside: nothing to tell
    group.EndUpdate();
    group.Markers().Add(2, 2); // outside a bracket: a repaint, no batch
    // The count goes from 2 to 3 through the single add alone, which also shows that the empty
    // bracket before it told nothing. OnUpdated stays at 2 because it belongs to the end of a
    // bracket.
    EXPECT_EQ(told, 3);
    EXPECT_EQ(updated, 2);
}

TEST(TECShapes, ShowsOnlyWhenGroupListAndZoomAllow) {
    TECShapes group("g");
    // The range counts whole levels and includes both ends: 4.9 is level 4 and too low, while 12.7
    // is still level 12 and shows.
    group.setMinZoom(5);
    group.setMaxZoom(12);
    EXPECT_FALSE(group.ShowsAt(group.Markers(), 4.9));
    EXPECT_TRUE(group.ShowsAt(group.Markers(), 5));
    EXPECT_TRUE(group.ShowsAt(group.Markers(), 12.7)) << "zoom 12.7 is level 12";
    EXPECT_FALSE(group.ShowsAt(group.Markers(), 13));
    // The list's minimum of 8 and the group's range of 5 to 12 must both hold, which leaves 8 to
    // 12.
    group.Markers().SetMinZoom(8);
    EXPECT_FALSE(group.ShowsAt(group.Markers(), 7)) << "the list narrows the range";
    // Zoom 9 lies within both ranges, so from here a false can come only from a visible switch.
    group.Markers().SetVisible(false);
    EXPECT_FALSE(group.ShowsAt(group.Markers(), 9));
    // Switched on again so that the next refusal can come only from the group's own switch.
    group.Markers().SetVisible(true);
    group.setVisible(false);
    EXPECT_FALSE(group.ShowsAt(group.Markers(), 9));
}

TEST(TECShapes, BringToFrontPutsTheShapeOnTopAndClearForgetsIt) {
    TECShapes group("g");
    TECShapeMarker* a = group.Markers().Add(0, 0);
    TECShapeMarker* b = group.Markers().Add(0, 0);
    // With b at 5, a cannot pass by merely keeping its own z: BringToFront has to lift it above
    // the highest z in use.
    b->SetZIndex(5);
    a->BringToFront();
    EXPECT_GT(a->ZIndex(), b->ZIndex());
    EXPECT_EQ(group.FrontShape(), a);
    group.Clear();
    // Clear has to drop the remembered front shape as well, or the group would still name a shape
    // that its lists no longer hold.
    EXPECT_EQ(group.FrontShape(), nullptr);
    EXPECT_EQ(group.Markers().Count(), 0);
}

TEST(TECShapes, RemovedShapeLivesWhileSomeoneHoldsIt) {
    TECShapes group("g");
    group.Markers().Add(1, 2)->setProperty("name", "kept");
    // The shared pointer keeps the marker alive after the list lets go of it. The weak pointer
    // only watches, so it can tell when the last owner is gone.
    std::shared_ptr<TECShape> held = group.Markers().ItemRef(0);
    std::weak_ptr<TECShape> weak = held;
    held->Remove();
    EXPECT_EQ(group.Markers().Count(), 0);
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(held->getProperty("name"), "kept");
    // A removed shape may outlive its group, so it must not keep pointing at it.
    EXPECT_EQ(held->getGroup(), nullptr);
    // This was the last owner. If the weak pointer did not expire here, the list would still be
    // holding the marker it removed.
    held.reset();
    EXPECT_TRUE(weak.expired());
}

TEST(TECShapes, ChangeFromWorkerThreadIsMadeOnTheMainThread) {
    TECShapes group("g");
    TECShapeMarker* marker = group.Markers().Add(1, 1);
    std::shared_ptr<TECShape> gone = group.Markers().Add(2, 2)->shared_from_this();
    std::thread worker([&] {
        marker->SetPosition(10, 20);
        marker->setProperty("k", "v");
        gone->SetPosition(30, 40); // removed before the queued call runs
        group.setVisible(false);
    });
    // Joining first means the reads below cannot race with the worker. By then its changes have
    // been asked for but not made, because the main thread has not yet turned its event loop.
    worker.join();
    EXPECT_EQ(marker->Latitude(), 1) << "not applied off the main thread";
    EXPECT_TRUE(group.getVisible());
    gone->Remove();
    gone.reset(); // freed before its queued call runs: that call must find nothing
    // Waits for the marker's move and the group's switch, which go to two different objects, and
    // so gives the queued calls, including the one for the freed marker, their turn.
    EXPECT_TRUE(
        WaitFor([&] { return marker->Latitude() == 10 && !group.getVisible(); }, std::chrono::seconds(10)));
    EXPECT_EQ(marker->Longitude(), 20);
    EXPECT_EQ(marker->getProperty("k"), "v");
    // The late call for the freed marker must not bring it back into the list.
    EXPECT_EQ(group.Markers().Count(), 1);
}

// ---- lines ----

TEST(TECShapeLine, PointsBoundsAndPathChanges) {
    TECShapes group("g");
    TECShapeLine* line = group.Lines().AddLine();
    // The values start at 1 so that the zeros below prove GetBounds writes all four even for an
    // empty line.
    double ne1 = 1, ne2 = 1, sw1 = 1, sw2 = 1;
    line->GetBounds(ne1, ne2, sw1, sw2);
    EXPECT_EQ(ne1 + ne2 + sw1 + sw2, 0) << "empty line: all zero";
    std::vector<TPathChange> changes;
    // LastPathChange holds just the latest edit, so it is copied inside the callback, before the
    // next edit overwrites it.
    line->OnShapePathChange = [&](TECShape* aLine) {
        changes.push_back(static_cast<TECShapeLine*>(aLine)->LastPathChange);
    };
    line->Add(52, 4);
    line->Add(53, 5);
    line->Add(51, 6);
    EXPECT_TRUE(changes.empty()) << "appending is no path edit";
    // The three edits take the points from (52,4) (53,5) (51,6) to (52,4) (52.5,4.5) (53,5)
    // (51,6), then to (52.5,4.5) (53,5) (51,6), and at last to (52.6,4.6) (53,5) (51,6).
    line->Insert(1, 52.5, 4.5);
    line->Delete(0);
    line->MovePoint(0, 52.6, 4.6);
    EXPECT_EQ(changes, (std::vector{TPathChange::pcAdd, TPathChange::pcDelete, TPathChange::pcMove}));
    // The order is north, east, south, west. The west bound is the moved point's 4.6, so bounds
    // from before the edits, which began at 4, would fail.
    line->GetBounds(ne1, ne2, sw1, sw2);
    EXPECT_DOUBLE_EQ(ne1, 53);
    EXPECT_DOUBLE_EQ(ne2, 6);
    EXPECT_DOUBLE_EQ(sw1, 51);
    EXPECT_DOUBLE_EQ(sw2, 4.6);
    EXPECT_EQ(line->Count(), 3);
    // The leg from latitude 53 to 51 alone spans two degrees, about 222 km.
    EXPECT_GT(line->LengthKm(), 200);
    line->SetReady(false);
    line->Delete(0);
    EXPECT_EQ(changes.size(), 3u) << "no path change while the line is rebuilt";
}

// ---- labels ----

TEST(TLabelShape, OutOfRangeOrdinalsAreClamped) {
    TLabelShape label;
    // An ordinal past the end takes the last enumerator and a negative one the first, so the field
    // never holds a value outside its enumeration.
    label.setAlign(99);
    EXPECT_EQ(label.Align, TLabelShapeAlign::laCenter);
    label.setLabelType(-3);
    EXPECT_EQ(label.LabelType, TLabelShapeType::ltHint);
    // With this type the label reads its text from the marker property that LabelProperty names.
    label.setLabelType(2);
    label.LabelProperty = "name";
    TECShapes group("g");
    TECShapeMarker* marker = group.Markers().Add(0, 0);
    marker->setProperty("name", "Sluis");
    EXPECT_EQ(label.TextOf(*marker, 0), "Sluis");
}

// ---- marker text form ----

TEST(TECShapeListText, ReadsTheLayerFileExample) {
    TECShapes group("g");
    group.Markers().SetToTxt(QString::fromUtf8(ReadFixture("markers.txt")));
    // Lines that cannot be parsed still give a marker, so the places in the list match the lines
    // of the text. The count is asserted because the reads below go by index.
    ASSERT_EQ(group.Markers().Count(), 5);
    const TECShapeMarker* lock = group.Markers().getMarker(0);
    EXPECT_EQ(lock->Name(), "Sluis Oranje");
    // The semicolon parts the fields of a line, so inside a value it travels as #59# and is
    // decoded on loading.
    EXPECT_EQ(lock->Description(), "Schutsluis; bediening VHF 18");
    // The prop field is a property text inside the line's own text, so it carries two layers of
    // codes: those of the line and those of the property.
    EXPECT_EQ(lock->getProperty("fldImageIndex"), "3");
    EXPECT_EQ(lock->getProperty("fldRemark"), "open 6:00-22:00") << "the property's own codes survive";
    EXPECT_EQ(lock->Address, "Oranjesluizen 1");
    EXPECT_DOUBLE_EQ(lock->Latitude(), 52.38285);
    EXPECT_DOUBLE_EQ(lock->Longitude(), 4.95162);
    EXPECT_EQ(lock->Width(), 24);
    EXPECT_EQ(lock->XAnchor(), 12);
    EXPECT_EQ(lock->Opacity(), 80);
    EXPECT_EQ(lock->Tag(), 7);
    EXPECT_EQ(lock->ZIndex(), 2);
    EXPECT_EQ(lock->Hint(), "Oranjesluizen");

    const TECShapeMarker* bridge = group.Markers().getMarker(1);
    EXPECT_EQ(bridge->Name(), "Brug A=B");
    EXPECT_EQ(bridge->StyleIcon(), TECStyleIcon::siText);
    EXPECT_EQ(bridge->FontSize, 12);
    EXPECT_EQ(bridge->FontFamily, "DejaVu Sans");
    EXPECT_TRUE(bridge->FontBold) << "Booleans in any case";
    EXPECT_EQ(bridge->Color(), 0xFF00FF00u);
    EXPECT_EQ(bridge->XAnchor(), -7777);

    const TECShapeMarker* harbour = group.Markers().getMarker(2);
    EXPECT_EQ(harbour->Color(), 0xFF0000FFu) << "kml.c wins over color";
    EXPECT_EQ(harbour->HoverColor(), 0xFFFF0000u);
    EXPECT_EQ(harbour->StyleIcon(), TECStyleIcon::siSquare);
    EXPECT_EQ(harbour->Width(), 30);
    EXPECT_EQ(harbour->Height(), 20);

    const TECShapeMarker* junk = group.Markers().getMarker(3);
    EXPECT_EQ(junk->Name(), "") << "an unparsable line gives a marker with defaults";
    EXPECT_DOUBLE_EQ(junk->Latitude(), -1);
    EXPECT_EQ(junk->Width(), 16);
    EXPECT_EQ(junk->Color(), cDefaultShapeColor);

    const TECShapeMarker* buoy = group.Markers().getMarker(4);
    EXPECT_DOUBLE_EQ(buoy->Latitude(), -1) << "a bad real takes the default";
    EXPECT_FALSE(buoy->Visible());
    EXPECT_FALSE(buoy->Clusterable());
    EXPECT_DOUBLE_EQ(buoy->Scale(), 2.5);
    EXPECT_EQ(buoy->Angle(), 45);
    EXPECT_TRUE(buoy->Rotation());
    EXPECT_DOUBLE_EQ(buoy->Time, 12.5);
    EXPECT_FALSE(buoy->EnabledHover());
}

TEST(TECShapeListText, RoundTripKeepsEveryWrittenKey) {
    TECShapes group("g");
    group.Markers().SetToTxt(QString::fromUtf8(ReadFixture("markers.txt")));
    const QString first = group.Markers().ToTxt();
    TECShapes copy("c");
    copy.Markers().SetToTxt(first);
    // Compares two exports and not the export with the fixture, since the fixture also holds input
    // that ToTxt does not write back as it stood, such as the unparsable line.
    EXPECT_EQ(copy.Markers().ToTxt(), first);
    const QString line = first.section(QLatin1String("\r\n"), 0, 0);
    EXPECT_TRUE(line.startsWith(
        "name=Sluis Oranje;desc=Schutsluis#59# bediening VHF 18;prop=fldImageIndex:3#13##10#"))
        << line.toStdString();
    // The marker's hint is stored under the key title.
    EXPECT_TRUE(line.contains(";lat=52.38285;lng=4.95162;title=Oranjesluizen;opacity=80;"))
        << line.toStdString();
    EXPECT_TRUE(line.endsWith(";si=0;hi=-1;")) << line.toStdString();
    EXPECT_FALSE(line.contains(";fs=")) << "the font only for the text style";
}

TEST(TECShapeListText, LoadingHookCountsAndCancels) {
    TECShapes group("g");
    std::vector<int> seen;
    group.OnLoadShapes = [&](TECShapes* aSender, const QString& aType, int aIndex, int aMax, bool& aCancel) {
        EXPECT_EQ(aSender, &group);
        EXPECT_EQ(aType, "TECShapeMarker");
        EXPECT_EQ(aMax, 5);
        seen.push_back(aIndex);
        // The index starts at 1 and the hook runs after its marker went in: cancelling at 3 keeps
        // three markers, and the hook is not called for 4 and 5.
        aCancel = aIndex == 3;
    };
    group.Markers().SetToTxt(QString::fromUtf8(ReadFixture("markers.txt")));
    EXPECT_EQ(seen, (std::vector{1, 2, 3}));
    EXPECT_EQ(group.Markers().Count(), 3);
}

TEST(TECShapeListText, GroupFreedInsideTheHookStopsTheLoad) {
    // Held by a unique_ptr so that the hook can destroy the group while SetToTxt is still running
    // on its list.
    auto group = std::make_unique<TECShapes>("g");
    int calls = 0;
    group->OnLoadShapes = [&](TECShapes*, const QString&, int, int, bool&) {
        ++calls;
        QCoreApplication::processEvents(); // what the loader does
        if (calls == 2)
            group.reset(); // a nested close
    };
    // This reference dangles once the hook has reset the group. SetToTxt has to notice that before
    // it touches its list again, and the checks below read only locals.
    TECShapeList& list = group->Markers();
    list.SetToTxt(QString::fromUtf8(ReadFixture("markers.txt")));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(group, nullptr);
}

// ---- clusters ----

TEST(TECClusterManager, MergeAtLowZoomSplitAtHighAndKeepObjects) {
    TECShapes group("g");
    group.setClusterable(true);
    // The world is 4096 pixels wide at zoom 4, so the 1.5 degrees between the pairs are about 17
    // pixels and all four join. At zoom 9 they are about 546 pixels apart and only the pairs join.
    // At zoom 16 even the 0.005 degrees within a pair are about 233 pixels, so all stand alone.
    group.ClusterManager().setMaxPixelDistance(60);
    // Two pairs of markers ~0.7 km apart inside each pair, the pairs ~140 km apart.
    group.Markers().Add(52.000, 4.000);
    group.Markers().Add(52.005, 4.005);
    group.Markers().Add(52.900, 5.500);
    group.Markers().Add(52.905, 5.505);
    int rebuilt = 0;
    group.ClusterManager().OnClustersRebuilt = [&] { ++rebuilt; };
    TECClusterManager& clusters = group.ClusterManager();
    clusters.Refresh(4);
    ASSERT_EQ(clusters.Clusters().size(), 1u) << "all four in one at zoom 4";
    EXPECT_EQ(clusters.Clusters()[0]->Count(), 4);
    clusters.Refresh(9);
    ASSERT_EQ(clusters.Clusters().size(), 2u) << "two pairs at zoom 9";
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(clusters.Absorbed(*group.Markers().getMarker(i)));
    // Holding the reference lets the later checks tell a cluster object that was kept from an
    // equal one made anew.
    const TClusterRef kept = clusters.Clusters()[0];
    const int builds = clusters.Builds();
    clusters.Refresh(9.6); // same level: nothing to do
    EXPECT_EQ(clusters.Builds(), builds);
    group.Markers().Add(-30, 100); // far away: the two pairs keep their objects
    clusters.Refresh(9.6);
    EXPECT_EQ(clusters.Builds(), builds + 1);
    ASSERT_EQ(clusters.Clusters().size(), 2u);
    // The place of the kept cluster among the others may change with a rebuild, so either place
    // will do.
    EXPECT_TRUE(clusters.Clusters()[0] == kept || clusters.Clusters()[1] == kept);
    EXPECT_FALSE(clusters.Absorbed(*group.Markers().getMarker(4)));
    ASSERT_EQ(clusters.Singles().size(), 1u) << "the kept pairs' markers are not drawn alone as well";
    EXPECT_EQ(clusters.Singles()[0].get(), group.Markers().getMarker(4));
    clusters.Refresh(16);
    EXPECT_TRUE(clusters.Clusters().empty()) << "all single at zoom 16";
    EXPECT_FALSE(clusters.Absorbed(*group.Markers().getMarker(0)));
    // The highest cluster zoom is now 3, so a refresh at 4 must give no clusters, although all
    // four joined at this zoom before.
    clusters.setMaxZoom(3);
    clusters.Refresh(4);
    EXPECT_TRUE(clusters.Clusters().empty()) << "outside the cluster zoom range";
    EXPECT_GE(rebuilt, 3);
    EXPECT_EQ(kept->Count(), 2) << "a held cluster object stays usable";
}

TEST(TECClusterManager, AddShapeEventCanKeepAMarkerOut) {
    TECShapes group("g");
    group.setClusterable(true);
    // At zoom 8 the three markers lie within one pixel of each other, so by distance all would
    // join and only the event can keep one out.
    group.Markers().Add(52.000, 4.000);
    group.Markers().Add(52.001, 4.001)->setProperty("alert", "1");
    group.Markers().Add(52.002, 4.002);
    group.ClusterManager().OnAddShapeToCluster = [](TECCluster*, TECShape* aShape, bool& aCancel) {
        aCancel = aShape->getProperty("alert") == "1";
    };
    group.ClusterManager().Refresh(8);
    ASSERT_EQ(group.ClusterManager().Clusters().size(), 1u);
    EXPECT_EQ(group.ClusterManager().Clusters()[0]->Count(), 2);
    EXPECT_FALSE(group.ClusterManager().Absorbed(*group.Markers().getMarker(1)));
    ASSERT_EQ(group.ClusterManager().Singles().size(), 1u) << "the marker kept out is drawn alone";
    EXPECT_EQ(group.ClusterManager().Singles()[0].get(), group.Markers().getMarker(1));
}

namespace {
// What a manager shows, by the markers' places in their list: each cluster's markers and
// centre, then the markers drawn alone.
struct TClusterView {
    // Places are stored instead of pointers because the two groups compared hold different marker
    // objects in the same list order.
    std::vector<std::vector<int>> Clusters;
    std::vector<std::pair<double, double>> Centres;
    std::vector<int> Singles;
    bool operator==(const TClusterView&) const = default;
};

// Reads what the last Refresh left and does not refresh itself, so the caller must do that first,
// at the zoom it wants to compare.
TClusterView ViewOf(TECShapes& aGroup) {
    TClusterView view;
    TECClusterManager& manager = aGroup.ClusterManager();
    for (const TClusterRef& cluster : manager.Clusters()) {
        std::vector<int> places;
        for (int i = 0; i < cluster->Count(); ++i)
            places.push_back(aGroup.Markers().IndexOf(cluster->Shape(i)));
        view.Clusters.push_back(places);
        view.Centres.emplace_back(cluster->WorldX(), cluster->WorldY());
    }
    for (const auto& shape : manager.Singles())
        view.Singles.push_back(aGroup.Markers().IndexOf(shape.get()));
    return view;
}
} // namespace

// Markers added in batches (as a layer loads, styled after each batch), some hidden or moved
// later, are clustered batch by batch; the clusters must be those of joining all of them at
// once, the way a manager with a most count does it (here a count never reached).
TEST(TECClusterManager, BatchByBatchGivesWhatAllAtOnceGives) {
    struct TCase {
        const char* Why;
        double Zoom;
        int Batch;
        bool TouchOld; // between batches, an early marker moves and another hides
        bool Cancel;   // the add event keeps every seventh marker out
    };
    const TCase cases[] = {
        {"large clusters", 7, 97, false, false},
        {"small clusters", 11, 50, false, false},
        {"mostly single", 14, 300, false, false},
        {"old markers change between batches", 9, 64, true, false},
        {"the add event keeps markers out", 9, 80, false, true},
    };
    for (const TCase& c : cases) {
        TECShapes batched("batched"), whole("whole");
        for (TECShapes* group : {&batched, &whole}) {
            group->setClusterable(true);
            // The event goes by the tag, which is set in both groups before their Refresh. Equal
            // tags make both managers refuse the same markers.
            if (c.Cancel)
                group->ClusterManager().OnAddShapeToCluster =
                    [](TECCluster*, TECShape* aShape, bool& aCancel) { aCancel = aShape->Tag() % 7 == 0; };
        }
        whole.ClusterManager().MaxCount = 1 << 30;
        // The fixed seed gives the same places on every run, so a failure can be repeated.
        std::mt19937 random(11);
        std::uniform_real_distribution<double> lat(51.0, 53.0), lng(3.5, 6.5);
        int rebuilt = 0;
        batched.ClusterManager().OnClustersRebuilt = [&] { ++rebuilt; };
        // With a batch of 97 this makes 16 rounds, the last starting at 1455 with the 45 markers
        // left.
        for (int done = 0; done < 1500; done += c.Batch) {
            batched.BeginUpdate();
            std::vector<std::pair<double, double>> added;
            for (int i = done; i < std::min(1500, done + c.Batch); ++i)
                added.emplace_back(lat(random), lng(random));
            for (const auto& [la, ln] : added)
                batched.Markers().Add(la, ln);
            batched.EndUpdate();
            batched.BeginUpdate(); // styled after the batch went in, as the layer loader does
            for (int i = done; i < batched.Markers().Count(); ++i) {
                TECShapeMarker* marker = batched.Markers().getMarker(i);
                // The tag equals the marker's place in the list, which is what the add event and
                // the copy into the other group go by.
                marker->SetTag(i);
                marker->SetZIndex(0);
                marker->SetVisible(i % 13 != 0);
            }
            batched.EndUpdate();
            // Both places belong to earlier batches: in the round starting at 64, marker 21 moves
            // and marker 32 hides. The next Refresh must then correct clusters it has already
            // built, not just add to them.
            if (c.TouchOld && done > 0) {
                batched.Markers().getMarker(done / 3)->SetPosition(lat(random), lng(random));
                batched.Markers().getMarker(done / 2)->SetVisible(false);
            }
            // Refreshing after each batch is what makes this group build step by step, while the
            // other gets a single Refresh at the end.
            batched.ClusterManager().Refresh(c.Zoom);
        }
        if (!c.Cancel) { // an add event has every build join all, as it may answer otherwise now
            EXPECT_EQ(batched.ClusterManager().FullBuilds(), 1)
                << c.Why << ": only the first batch joins all";
        }
        EXPECT_GT(rebuilt, 1) << c.Why;
        // Copies the final state instead of drawing new random numbers, so the markers moved or
        // hidden between batches match and each keeps its place.
        for (int i = 0; i < batched.Markers().Count(); ++i) {
            const TECShapeMarker& from = *batched.Markers().getMarker(i);
            TECShapeMarker* marker = whole.Markers().Add(from.Latitude(), from.Longitude());
            marker->SetTag(from.Tag());
            marker->SetVisible(from.Visible());
        }
        whole.ClusterManager().Refresh(c.Zoom);
        const TClusterView expected = ViewOf(whole), got = ViewOf(batched);
        // Without a cluster the comparisons below would hold for two empty results and prove
        // nothing.
        EXPECT_FALSE(expected.Clusters.empty()) << c.Why;
        EXPECT_TRUE(got.Clusters == expected.Clusters) << c.Why;
        // Asserted, because the loop below indexes both vectors by the same counter.
        ASSERT_EQ(got.Centres.size(), expected.Centres.size()) << c.Why;
        for (std::size_t i = 0; i < got.Centres.size(); ++i) { // summed in another order
            EXPECT_NEAR(got.Centres[i].first, expected.Centres[i].first, 1e-12) << c.Why;
            EXPECT_NEAR(got.Centres[i].second, expected.Centres[i].second, 1e-12) << c.Why;
        }
        EXPECT_EQ(got.Singles, expected.Singles) << c.Why;
        for (int i = 0; i < whole.Markers().Count(); ++i) {
            const bool absorbed = whole.ClusterManager().Absorbed(*whole.Markers().getMarker(i));
            // The marker is asked for in two ways, by itself and with its place, and both must
            // agree with the group built at once.
            EXPECT_EQ(batched.ClusterManager().Absorbed(*batched.Markers().getMarker(i)), absorbed)
                << c.Why << ": marker " << i;
            // As a paint asks it, by the marker's place in the list.
            EXPECT_EQ(batched.ClusterManager().Absorbed(static_cast<std::size_t>(i),
                                                        *batched.Markers().getMarker(i)),
                      absorbed)
                << c.Why << ": marker " << i << " by its place";
        }
    }
}
