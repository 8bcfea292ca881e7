// The layer loader over a real layers folder and a real map: every layer in turn, progress,
// the events, skipping, the test mode, and a stop in the middle of a layer.

#include "MarkerMapAdapter.h"
#include "TestSupport.h"
#include "uFMX.Base64Utils.h"
#include "uIniFile.h"
#include "uLayers.h"
#include "uLoadLayers_Async.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QByteArray LayerText(const char* aKeyword, int aMarkers) {
    QByteArray text = "Markers\r\n[GroupSettings]\r\nGroupType=";
    text += aKeyword;
    text += "\r\nVisible=True\r\nInitialVisible=True\r\n[StartMarkers]\r\n";
    for (int i = 0; i < aMarkers; ++i)
        text +=
            QStringLiteral("name=m%1;prop=Name:m%1;lat=%2;lng=5.1;\r\n").arg(i).arg(52 + i * 1e-4).toUtf8();
    return text;
}

// A lock layer with the header the published layers carry: a z for its markers, shown, and
// pictures by state (red, green, blue), with its markers packed so close that they overlap
// many deep: each pixel shows the marker drawn last there.
QByteArray ZIndexLayerText(int aMarkers) {
    QByteArray text = "Markers\r\n[GroupSettings]\r\nGroupType=LOCK\r\nZIndex=10\r\nVisible=True\r\n"
                      "InitialVisible=True\r\nClickable=True\r\n[MarkerSettings]\r\nScale=1\r\n"
                      "[BitmapSettings]\r\n[StartBitmaps]=3\r\n";
    const QRgb colours[] = {qRgb(220, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 220)};
    for (int i = 0; i < 3; ++i) {
        QImage picture(12, 12, QImage::Format_ARGB32);
        picture.fill(colours[i]);
        text += QStringLiteral("Graphic%1=%2\r\n").arg(i).arg(FMXBitmapToBase64(&picture)).toLatin1();
    }
    text += "[StartMarkers]\r\n";
    for (int i = 0; i < aMarkers; ++i)
        text += QStringLiteral("name=m%1;prop=Name:m%1#13##10#ImageIndex:%2;lat=%3;lng=%4;\r\n")
                    .arg(i)
                    .arg(i * 7 % 3)
                    .arg(51.94 + (i / 80) * 0.0015, 0, 'f', 6)
                    .arg(4.9 + (i % 80) * 0.0025, 0, 'f', 6)
                    .toUtf8();
    return text;
}

struct TLoaderRig {
    explicit TLoaderRig(const std::vector<std::pair<QString, QByteArray>>& aFiles) {
        for (const auto& [name, bytes] : aFiles)
            Dir.Write(name, bytes);
        Ini = std::make_unique<TIniFile>(Dir.File(QStringLiteral("Quillmere.ini")));
        Layers = std::make_unique<TLayers>(Ini.get());
        Layers->SetRootDir(Dir.PathWithDelim());
        Loader.OnLog = [this](const QString& aText, TLogLevel) { Log << aText; };
        Loader.OnError = [this](TObject*) { Errors << Loader.ErrorMsg(); };
        Loader.OnProgress = [this](TObject*, float aMax, float aValue) {
            Progress.emplace_back(aMax, aValue);
        };
        Loader.OnBeforeLoadLayers = [this](TObject*) { ++Befores; };
        Loader.OnAfterLoadLayers = [this](TObject*) { ++Afters; };
    }
    TLayer* Layer(const char* aFile) const {
        for (TLayer* layer : Layers->Layers())
            if (layer->Filename() == QLatin1String(aFile))
                return layer;
        return nullptr;
    }
    bool Load() { return Loader.LoadLayers(&MarkerMap, Layers.get()); }

    TTempDir Dir;
    std::unique_ptr<TIniFile> Ini;
    std::unique_ptr<TLayers> Layers;
    std::unique_ptr<TECNativeMap> Map = PlainTestMap();
    TECMapShapes Shapes{Map.get()};
    TMapShapesMarkerMap MarkerMap{Shapes};
    TLoadLayers_Async Loader;
    QStringList Log, Errors;
    std::vector<std::pair<float, float>> Progress;
    int Befores = 0, Afters = 0;
};

} // namespace

TEST(TLoadLayers_Async, LoadsEveryLayerInTurnWithProgress) {
    TLoaderRig rig({{"a.txt", LayerText("LOCK", 3)},
                    {"b.txt", LayerText("harbour", 2)},
                    {"c.txt", LayerText("bridgefixed", 1)},
                    {"d.txt", LayerText("LOCK", 4)}});
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    ASSERT_EQ(rig.Layers->Count(), 4);
    EXPECT_TRUE(rig.Load());
    EXPECT_TRUE(timerRan) << "the event loop turned during the load";
    EXPECT_EQ(rig.Befores, 1);
    EXPECT_EQ(rig.Afters, 1);
    ASSERT_EQ(rig.Progress.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rig.Progress[static_cast<std::size_t>(i)].first, 4.0f);
        EXPECT_EQ(rig.Progress[static_cast<std::size_t>(i)].second, static_cast<float>(i));
    }
    const TLayer* a = rig.Layer("a.txt");
    const TLayer* d = rig.Layer("d.txt");
    ASSERT_TRUE(a && d);
    EXPECT_TRUE(a->Loaded());
    EXPECT_EQ(a->ErrorCode(), 0);
    EXPECT_EQ(a->GroupType(), QStringLiteral("LOCK"));
    EXPECT_EQ(a->GroupName(), QStringLiteral("Sluizen"));
    ASSERT_NE(a->Shapes(), nullptr);
    ASSERT_NE(d->Shapes(), nullptr);
    EXPECT_EQ(a->Shapes(), d->Shapes()) << "the two lock files share the kind's group";
    EXPECT_EQ(a->Shapes()->Name(), QStringLiteral("LOCK"));
    EXPECT_EQ(a->Shapes()->Markers().Count(), 7);
    auto* settings = dynamic_cast<TGroupSettings*>(a->Shapes()->Data());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->Layer, d) << "the group carries the settings of the file loaded last";
    EXPECT_EQ(settings->TagString, QStringLiteral("canclear"));
    const TLayer* b = rig.Layer("b.txt");
    ASSERT_TRUE(b && b->Shapes());
    EXPECT_EQ(b->Shapes()->Name(), QStringLiteral("harbour"));
    EXPECT_EQ(b->Shapes()->Markers().Count(), 2);
    EXPECT_TRUE(rig.Log.contains(QStringLiteral("LoadLayers_Async: about to load 4 layers")));
    EXPECT_TRUE(rig.Log.contains(QStringLiteral("LoadLayers_Async: loaded a.txt")));
}

TEST(TLoadLayers_Async, AFailingLayerIsReportedAndTheOthersStillLoad) {
    TLoaderRig rig(
        {{"a.txt", LayerText("LOCK", 2)},
         {"b.txt", "Markers\r\nGroupType=LOCK\r\nEncrypted=-1\r\nVersion=0\r\n[StartMarkers]\r\n!!!\r\n"},
         {"c.txt", LayerText("harbour", 2)},
         {"d.txt", LayerText("harbour", 2)}});
    ASSERT_TRUE(QFile::remove(rig.Dir.File(QStringLiteral("d.txt")))) << "listed, then gone";
    EXPECT_FALSE(rig.Load());
    EXPECT_TRUE(rig.Layer("a.txt")->Loaded());
    EXPECT_TRUE(rig.Layer("c.txt")->Loaded());
    EXPECT_FALSE(rig.Layer("b.txt")->Loaded());
    EXPECT_EQ(rig.Layer("b.txt")->Shapes(), nullptr);
    EXPECT_TRUE(rig.Errors.contains(QStringLiteral("Failed to load: b.txt")));
    EXPECT_TRUE(rig.Errors.contains(QStringLiteral("Not a marker-file: d.txt")));
    EXPECT_TRUE(
        rig.Log.filter(QStringLiteral("error while loading markers: The markers do not decipher")).size() ==
        1);
}

TEST(TLoadLayers_Async, StopInsideTheThirdLayerLeavesItUnloadedAndTheRestUntouched) {
    TLoaderRig rig({{"1.txt", LayerText("LOCK", 2)},
                    {"2.txt", LayerText("LOCK", 2)},
                    {"3.txt", LayerText("LOCK", 2000)},
                    {"4.txt", LayerText("LOCK", 2)},
                    {"5.txt", LayerText("LOCK", 2)}});
    ASSERT_EQ(rig.Layers->Layers().at(2)->Filename(), QStringLiteral("3.txt"))
        << "one kind: listed by file name";
    int aborts = 0;
    rig.Loader.OnAbort = [&](TObject*) { ++aborts; };
    TLoadLayers_Async& loader = rig.Loader;
    rig.Shapes.OnLoadShapes = [&](TECNativeMap*, const QString&, int aIndex, int aMax, bool&) {
        if (aMax == 2000 && aIndex == 10)
            loader.Abort(); // as the stop command does, from inside the event loop
    };
    EXPECT_FALSE(rig.Load());
    EXPECT_EQ(aborts, 1);
    EXPECT_EQ(rig.Loader.ErrorMsg(), QStringLiteral("Operation aborted"));
    TLayer* third = rig.Layer("3.txt");
    EXPECT_FALSE(third->Loaded()) << "an aborted layer is not loaded";
    ASSERT_NE(third->Shapes(), nullptr) << "what was made stays for the map to clear";
    EXPECT_GT(third->Shapes()->Markers().Count(), 0);
    EXPECT_LT(third->Shapes()->Markers().Count(), 2000);
    EXPECT_NE(third->ErrorCode(), 0);
    for (const char* untouched : {"4.txt", "5.txt"}) {
        EXPECT_FALSE(rig.Layer(untouched)->Loaded());
        EXPECT_EQ(rig.Layer(untouched)->Shapes(), nullptr);
    }
    EXPECT_TRUE(rig.Layer("2.txt")->Loaded());
    EXPECT_EQ(rig.Afters, 1);
}

TEST(TLoadLayers_Async, TestModeAndSkipping) {
    const std::vector<std::pair<QString, QByteArray>> files = {{"a.txt", LayerText("LOCK", 1)},
                                                               {"b.txt", LayerText("facility", 1)}};
    {
        SCOPED_TRACE("a handler that empties the set: nothing at all happens");
        TLoaderRig rig(files);
        rig.Loader.TestModus = true;
        rig.Loader.OnRequestTestGroupTypes = [](TObject*, TGroupTypes& aTypes) { aTypes = TGroupTypes(); };
        EXPECT_FALSE(rig.Load());
        EXPECT_EQ(rig.Befores, 0);
        EXPECT_EQ(rig.Afters, 0);
    }
    {
        SCOPED_TRACE("test mode without handler loads nothing, which is no success");
        TLoaderRig rig(files);
        rig.Loader.TestModus = true;
        EXPECT_FALSE(rig.Load());
        EXPECT_TRUE(rig.Log.contains(QStringLiteral("LoadLayers_Async: can not load a.txt")));
        EXPECT_FALSE(rig.Layer("a.txt")->Loaded());
    }
    {
        SCOPED_TRACE("the offered set loads locks and leaves facilities");
        TLoaderRig rig(files);
        rig.Loader.TestModus = true;
        rig.Loader.OnRequestTestGroupTypes = [](TObject*, TGroupTypes&) {};
        EXPECT_TRUE(rig.Load());
        EXPECT_TRUE(rig.Layer("a.txt")->Loaded());
        EXPECT_FALSE(rig.Layer("b.txt")->Loaded());
    }
    {
        SCOPED_TRACE("a layer cancelled before it loads keeps its group and the load succeeds");
        TLoaderRig rig(files);
        rig.Loader.OnBeforeLoadLayer = [](TObject*, TLayer* aLayer, bool& aCancel) {
            aCancel = aLayer->Filename() == QLatin1String("b.txt");
        };
        EXPECT_TRUE(rig.Load());
        EXPECT_FALSE(rig.Layer("b.txt")->Loaded());
        EXPECT_TRUE(rig.Log.contains(QStringLiteral("LoadLayers_Async: skipped loading shapes for b.txt")));
    }
    {
        SCOPED_TRACE("no layers");
        TLoaderRig rig({});
        EXPECT_TRUE(rig.Load());
        EXPECT_EQ(rig.Befores, 1);
        EXPECT_EQ(rig.Afters, 1);
        EXPECT_TRUE(rig.Log.contains(QStringLiteral("LoadLayers_Async: about to load 0 layers")));
    }
    TLoadLayers_Async bare;
    QStringList log;
    bare.OnLog = [&](const QString& aText, TLogLevel) { log << aText; };
    EXPECT_FALSE(bare.LoadLayers(nullptr, nullptr));
    EXPECT_EQ(log, QStringList{QStringLiteral("LoadLayers_Async: no map or layers assigned")});
}

TEST(TLoadLayers_Async, ALargeLayerArrivesInChunksAndKeepsItsOrder) {
    // The shipped budget, and one that every step overruns: each slice still makes markers.
    for (const double budget : {TLoadLayers_Async().SliceBudgetMs, 0.0}) {
        SCOPED_TRACE(budget);
        TLoaderRig rig({{"big.txt", LayerText("LOCK", 10000)}, {"small.txt", LayerText("harbour", 3)}});
        rig.Loader.SliceBudgetMs = budget;
        EXPECT_TRUE(rig.Load());
        const TECShapes* big = rig.Layer("big.txt")->Shapes();
        ASSERT_NE(big, nullptr);
        ASSERT_EQ(big->Markers().Count(), 10000);
        for (const int i : {0, 4095, 4096, 8192, 9999})
            EXPECT_EQ(big->Markers().getMarker(i)->Name(), QStringLiteral("m%1").arg(i));
        EXPECT_EQ(rig.Layer("small.txt")->Shapes()->Markers().Count(), 3);
        EXPECT_GT(rig.Loader.LongestSliceMs(), 0.0);
    }
}

// A layer made in many slices is shown as it grows, but the chart is painted at a pace of its
// own, a few times a second, not after every slice; the paints are held only while the layer
// is made (also when the load is stopped inside it), and the chart is painted with the last
// markers after.
TEST(TLoadLayers_Async, ALayerMadeInManySlicesIsPaintedAtItsOwnPaceAndWhole) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped inside the layer" : "loaded whole");
        TLoaderRig rig({{"big.txt", LayerText("LOCK", 10000)}, {"small.txt", LayerText("harbour", 3)}});
        rig.Loader.SliceBudgetMs = 0; // every step a slice of its own
        rig.Map->show();
        TPaintCounter paints(rig.Map.get());
        ASSERT_TRUE(WaitFor([&] { return paints.Count > 0; }));
        paints.Count = 0;
        bool heldWhileMade = true;
        int paintsAtLast = -1;
        TLoadLayers_Async& loader = rig.Loader;
        rig.Shapes.OnLoadShapes = [&](TECNativeMap*, const QString&, int aIndex, int aMax, bool&) {
            if (aMax != 10000)
                return;
            heldWhileMade = heldWhileMade && rig.Shapes.GroupPaintsHeld();
            if (stop && aIndex == 6000)
                loader.Abort();
            if (aIndex == aMax || (stop && aIndex == 6000))
                paintsAtLast = paints.Count;
        };
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(rig.Load(), !stop);
        const double elapsedMs = static_cast<double>(clock.elapsed());
        EXPECT_TRUE(heldWhileMade);
        EXPECT_FALSE(rig.Shapes.GroupPaintsHeld()) << "released when the layer is done";
        EXPECT_GT(paints.Count, 0) << "shown as it grows";
        EXPECT_LE(paints.Count, elapsedMs / 33.0 + 6) << "about every 33 ms, in " << elapsedMs << " ms";
        ASSERT_GE(paintsAtLast, 0);
        EXPECT_TRUE(WaitFor([&] { return paints.Count > paintsAtLast; })) << "painted after the last marker";
        const TECShapes* big = rig.Layer("big.txt")->Shapes();
        ASSERT_NE(big, nullptr);
        EXPECT_EQ(big->Markers().Count() == 10000, !stop);
    }
}

// The layers' header gives their markers a z. Loaded slice by slice, the markers reach the map
// with it, so the map takes each slice into its drawing order as it comes and sorts the group
// whole only for its first markers, not again at every slice (which made a large layer's load
// grow with the square of its markers); and the map draws what the same layer loaded in one go
// draws, pixel for pixel, with the marker last in the file on top.
TEST(TLoadLayers_Async, ALayerWithAZIndexKeepsTheMapsOrderAndDrawsAsLoadedInOneGo) {
    constexpr int cMarkers = 6000; // more than the few slices of a load can make in one
    TLoaderRig rig({{"locks.txt", ZIndexLayerText(cMarkers)}});
    EXPECT_TRUE(rig.Load());
    const TECShapes* group = rig.Layer("locks.txt")->Shapes();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->Markers().Count(), cMarkers);
    EXPECT_EQ(group->Markers().getMarker(cMarkers - 1)->ZIndex(), 10);
    EXPECT_EQ(rig.Shapes.WholeOrders(), 1) << "sorted whole once, then taken further slice by slice";

    auto inOneGo = PlainTestMap();
    TECMapShapes shapes(inOneGo.get());
    TMapShapesMarkerMap markerMap(shapes);
    ASSERT_NE(LoadMarkers(rig.Dir.File(QStringLiteral("locks.txt")), &markerMap, {}), nullptr);
    const QImage sliced = rig.Map->ScreenShot(), whole = inOneGo->ScreenShot();
    ASSERT_EQ(sliced.size(), whole.size());
    EXPECT_TRUE(sliced == whole) << "the same pixels as the layer loaded in one go";
    // The last marker (a blue one) lies over the ones before it.
    const QPoint last =
        rig.Map->MapToControl(rig.Map->LatLngToXY(51.94 + (cMarkers - 1) / 80 * 0.0015, 4.9 + 79 * 0.0025))
            .toPoint();
    EXPECT_EQ(sliced.pixel(last), qRgb(0, 0, 220));
}
