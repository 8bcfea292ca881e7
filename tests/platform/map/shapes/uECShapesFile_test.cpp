// Shape groups saved to a file and read back. The fixture shapes.txt was written by hand in the
// file's form (CR LF lines) to pin it down: two groups, markers, a POI, a line with an altitude
// on one point and a polygon.

#include "TestSupport.h"
#include "uECShapes.h"
#include "uECShapesFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <thread>

namespace {

// Groups by name, made on first use, as the map's shape container does.
struct TGroups {
    std::map<QString, std::unique_ptr<TECShapes>> All;
    TECShapes* Of(const QString& aName) {
        auto& group = All[aName];
        if (!group)
            group = std::make_unique<TECShapes>(aName);
        return group.get();
    }
    std::function<TECShapes*(const QString&)> Maker() {
        return [this](const QString& aName) { return Of(aName); };
    }
    std::vector<TECShapes*> List() {
        std::vector<TECShapes*> out;
        for (auto& [name, group] : All)
            out.push_back(group.get());
        return out;
    }
};

} // namespace

TEST(TECShapesFile, ReadsTheHandWrittenForm) {
    TGroups groups;
    QString error;
    ASSERT_TRUE(LoadShapesFromFile(FixturePath("shapes.txt"), groups.Maker(), error)) << error.toStdString();
    ASSERT_EQ(groups.All.size(), 2u);
    TECShapes* havens = groups.Of("Havens");
    EXPECT_EQ(havens->ZIndex(), 5);
    ASSERT_EQ(havens->Markers().Count(), 2);
    EXPECT_EQ(havens->Markers().getMarker(0)->Hint(), "Haven Lemmer");
    EXPECT_EQ(havens->Markers().getMarker(0)->getProperty("kind"), "haven");
    EXPECT_TRUE(havens->Markers().getMarker(1)->Draggable());
    ASSERT_EQ(havens->Pois().Count(), 1);
    const TECShapePOI* buoy = havens->Pois().getPoi(0);
    EXPECT_EQ(buoy->Name(), "Boei;1");
    EXPECT_EQ(buoy->POIShape(), TPOIShape::poiRect);
    EXPECT_EQ(buoy->Color(), 0x80FF0000u) << "the alpha is kept";
    EXPECT_EQ(buoy->Width(), 12);
    ASSERT_EQ(havens->Lines().Count(), 1);
    const TECShapeLine* route = havens->Lines().getLine(0);
    EXPECT_EQ(route->Weight(), 5);
    EXPECT_EQ(route->PenStyle(), TPenStyle::psDash);
    ASSERT_EQ(route->Count(), 3);
    EXPECT_DOUBLE_EQ(route->Point(1).Longitude, 5.6);
    EXPECT_DOUBLE_EQ(route->Point(1).Altitude, -3.5);
    EXPECT_DOUBLE_EQ(route->Point(2).Altitude, -9999) << "no altitude written: none";
    ASSERT_EQ(havens->Polygones().Count(), 1);
    const TECShapeLine* zone = havens->Polygones().getLine(0);
    EXPECT_EQ(zone->FillOpacity, 40);
    EXPECT_EQ(zone->Count(), 3);
    EXPECT_EQ(groups.Of("")->Markers().Count(), 1) << "the default group has an empty name";
}

// Everything written comes back, in order, into groups of the same names; groups with Serialize
// off stay out of the file.
TEST(TECShapesFile, RoundTripKeepsShapesAndSkipsUnserialisedGroups) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath("shapes.txt");
    TGroups source;
    TECShapes* layer = source.Of("layer;one=1");
    layer->SetZIndex(12);
    TECShapeMarker* marker = layer->Markers().Add(52.5, 5.25);
    marker->SetName("Brug; \"De Val\"");
    marker->setProperty("remark", "a:b,c#d\r\ne");
    TECShapePOI* poi = layer->Pois().AddPoi(-33.9, 151.2);
    poi->SetPOIShape(TPOIShape::poiText);
    poi->Text = "Tekst=met;tekens\r\nen regels";
    poi->setAngle(45);
    poi->SetUnitPixel(false);
    poi->SetShowHint(false);
    TECShapeLine* track = layer->Lines().AddLine();
    track->SetPenStyle(TPenStyle::psUserStyle);
    track->DashPattern = {3, 1.5};
    track->ShowDirection = true;
    for (int i = 0; i < 1000; ++i)
        track->Add(52 + i * 1e-4, 179.9 + i * 1e-3, i % 2 ? 1.25 * i : -9999); // across 180°
    TECShapePolygone* area = layer->AddPolygone();
    area->FillColor = 0x4000FF00;
    area->BrushStyle = TBrushStyle::bsCross;
    for (const auto& [lat, lng] : {std::pair{1.0, 1.0}, {1.0, 2.0}, {2.0, 2.0}})
        area->Add(lat, lng);
    TECShapes* scratch = source.Of("measure");
    scratch->Serialize = false;
    scratch->Markers().Add(1, 1);

    QString error;
    ASSERT_TRUE(SaveShapesToFile(file, source.List(), error)) << error.toStdString();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"shapes.txt"}) << "no temporary left";

    TGroups loaded;
    ASSERT_TRUE(LoadShapesFromFile(file, loaded.Maker(), error)) << error.toStdString();
    ASSERT_EQ(loaded.All.size(), 1u) << "the unserialised group is not in the file";
    TECShapes* back = loaded.Of("layer;one=1");
    EXPECT_EQ(back->ZIndex(), 12);
    EXPECT_EQ(back->Markers().ToTxt(), layer->Markers().ToTxt());
    const TECShapePOI* poiBack = back->Pois().getPoi(0);
    ASSERT_NE(poiBack, nullptr);
    EXPECT_EQ(poiBack->Text, poi->Text);
    EXPECT_EQ(poiBack->POIShape(), TPOIShape::poiText);
    EXPECT_EQ(poiBack->Angle(), 45);
    EXPECT_FALSE(poiBack->UnitPixel());
    EXPECT_FALSE(poiBack->ShowHint());
    EXPECT_DOUBLE_EQ(poiBack->Latitude(), -33.9);
    const TECShapeLine* trackBack = back->Lines().getLine(0);
    ASSERT_NE(trackBack, nullptr);
    ASSERT_EQ(trackBack->Count(), 1000);
    for (int i : {0, 1, 500, 999}) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(trackBack->Point(i).Latitude, track->Point(i).Latitude);
        EXPECT_DOUBLE_EQ(trackBack->Point(i).Longitude, track->Point(i).Longitude);
        EXPECT_DOUBLE_EQ(trackBack->Point(i).Altitude, track->Point(i).Altitude);
    }
    EXPECT_EQ(trackBack->DashPattern, track->DashPattern);
    EXPECT_TRUE(trackBack->ShowDirection);
    const TECShapeLine* areaBack = back->Polygones().getLine(0);
    ASSERT_NE(areaBack, nullptr);
    EXPECT_EQ(areaBack->FillColor, 0x4000FF00u);
    EXPECT_EQ(areaBack->BrushStyle, TBrushStyle::bsCross);
    EXPECT_EQ(areaBack->Count(), 3);

    // Loading again appends to the groups that are there.
    ASSERT_TRUE(LoadShapesFromFile(file, loaded.Maker(), error));
    EXPECT_EQ(back->Markers().Count(), 2);
    EXPECT_EQ(back->Lines().Count(), 2);
}

// A file that is not of the form changes nothing; the reason says what is wrong.
TEST(TECShapesFile, BadFilesChangeNothing) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct TCase {
        const char* Why;
        QByteArray Content; // empty: no file at all
    };
    const TCase cases[] = {
        {"no such file", {}},
        {"another kind of file", "[General]\r\nname=x\r\n"},
        {"an empty file", "\r\n"},
        {"a shape before any group", "QuillmereFMX shapes 1\r\nmarker=name=a;\r\ngroup=name=g;\r\n"},
        {"an entry of no known kind",
         "QuillmereFMX shapes 1\r\ngroup=name=g;\r\nmarker=name=a;\r\nshape=x\r\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        const QString file = folder.filePath("bad.txt");
        QFile::remove(file);
        if (!c.Content.isEmpty()) {
            ASSERT_TRUE(WriteFile(file, c.Content));
        }
        TGroups groups;
        QString error;
        EXPECT_FALSE(LoadShapesFromFile(file, groups.Maker(), error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(groups.All.empty()) << "no group made, no shape added";
    }
}

// A save that cannot finish leaves the old file whole: a folder that does not exist, and a line
// that the routing thread holds while it rebuilds it (the save does not wait for it).
TEST(TECShapesFile, FailedSaveKeepsTheOldFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath("shapes.txt");
    TGroups groups;
    TECShapeLine* route = groups.Of("routes")->Lines().AddLine();
    route->Add(52, 5);
    QString error;
    ASSERT_TRUE(SaveShapesToFile(file, groups.List(), error));
    const QByteArray before = ReadFile(file);

    EXPECT_FALSE(SaveShapesToFile(folder.filePath("missing/shapes.txt"), groups.List(), error));
    EXPECT_FALSE(error.isEmpty());

    route->Add(53, 6);
    std::atomic<bool> held{false}, release{false};
    std::thread routing([&] {
        route->Lock();
        held = true;
        while (!release)
            std::this_thread::yield();
        route->Unlock();
    });
    while (!held)
        std::this_thread::yield();
    EXPECT_FALSE(SaveShapesToFile(file, groups.List(), error));
    EXPECT_TRUE(error.contains("routes")) << error.toStdString();
    release = true;
    routing.join();
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"shapes.txt"});
    ASSERT_TRUE(SaveShapesToFile(file, groups.List(), error)) << "free again: saved";
    EXPECT_NE(ReadFile(file), before);
}

// Markers come in through the marker text form: the loading hook is told of each one and can
// stop the rest of that group's markers.
TEST(TECShapesFile, LoadingHookSeesEveryMarkerAndCanCancel) {
    TGroups groups;
    TECShapes* havens = groups.Of("Havens");
    std::vector<int> seen;
    havens->OnLoadShapes = [&](TECShapes*, const QString& aType, int aIndex, int aMax, bool& aCancel) {
        EXPECT_EQ(aType, "TECShapeMarker");
        EXPECT_EQ(aMax, 2);
        seen.push_back(aIndex);
        aCancel = true;
    };
    QString error;
    ASSERT_TRUE(LoadShapesFromFile(FixturePath("shapes.txt"), groups.Maker(), error));
    EXPECT_EQ(seen, std::vector<int>{1});
    EXPECT_EQ(havens->Markers().Count(), 1);
    EXPECT_EQ(havens->Pois().Count(), 1) << "the other shapes of the group are there";
    EXPECT_EQ(groups.Of("")->Markers().Count(), 1) << "the next group is read on";
}
