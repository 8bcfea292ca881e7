// Webshop products on the map frame: each geometry kind drawn once however often it is shown,
// the picked product emphasised among several, the dashed bounds with one rectangle per
// product, the view centred or fitted, the card, hiding, a catalogue replacement that keeps the
// products still there, and geometries with unusable coordinates. Over a plain chart from a
// loopback tile server, with a real facade whose catalogue comes from GeoJSON.

#include "SeaChartFixture.h"
#include "uContentFrameFactory.h"
#include "uDateTime.h"
#include "uFrameFloat_NautiloftCatalogItem.h"
#include "uFrameMap.h"
#include "uFrameMapNautiloft.h"
#include "uFrameMapWatch.h"
#include "uFrameSearchbar.h"
#include "uJSONUtils.h"
#include "uNautiloft.h"
#include "uNautiloftTypes.h"
#include "uSearchEngine.h"
#include "uSettingsObject.h"

#include <QApplication>
#include <QTimer>
#include <QToolButton>

#include <string>

namespace {

const QRgb cSea = qRgb(170, 200, 230);

std::string Feature(const char* aID, const std::string& aGeometry) {
    return std::string(R"({"type":"Feature","properties":{"productid":")") + aID +
           R"(","productname":"Product )" + aID +
           R"(","producturl":"https://shop/p","productprice":12.5},"geometry":)" + aGeometry + "}";
}

std::string Collection(const std::vector<std::string>& aFeatures) {
    std::string text = R"({"type":"FeatureCollection","properties":{"name":"Winkel"},"features":[)";
    for (std::size_t i = 0; i < aFeatures.size(); ++i)
        text += (i ? "," : "") + aFeatures[i];
    return text + "]}";
}

// GeoJSON positions are longitude, latitude.
const std::vector<std::string> cProducts = {
    Feature("PT", R"({"type":"Point","coordinates":[10.0,20.0]})"),
    Feature("MP", R"({"type":"MultiPoint","coordinates":[[10.1,20.1],[10.2,20.15]]})"),
    Feature("LS", R"({"type":"LineString","coordinates":[[9.8,19.9],[9.9,19.95]]})"),
    Feature(
        "MLS",
        R"({"type":"MultiLineString","coordinates":[[[9.7,20.1],[9.8,20.2]],[[9.75,20.0],[9.85,20.05]]]})"),
    Feature(
        "PG",
        R"({"type":"Polygon","coordinates":[[[10.0,19.8],[10.2,19.8],[10.2,19.9],[10.0,19.9],[10.0,19.8]]]})"),
    Feature(
        "MPG",
        R"({"type":"MultiPolygon","coordinates":[[[[9.0,19.0],[9.1,19.0],[9.1,19.1],[9.0,19.0]]],[[[9.2,19.2],[9.3,19.2],[9.3,19.3],[9.2,19.2]]]]})"),
    Feature("GC", R"({"type":"GeometryCollection","geometries":[]})"),
};

class FrameNautiloftTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteSeaChart(fDir, fServer, TSeaChartBounds{30, 20, 10, 0}, false);
        Settings = new TSettings(fDir.File("main.ini"), nullptr);
        fFrame = MakeShownFrame(QSize(800, 600), 20, 10, 10);
        Load(cProducts);
        // The shop's host is out of reach, asked as the program asks (the answer comes later):
        // a card opened here never probes the network.
        fShop.OnRequestAvailable = [](QObject* aContext, TNautiloft::TOnAvailable aOnResult) {
            QTimer::singleShot(0, aContext ? aContext : qApp, [aOnResult] { aOnResult(false); });
        };
        fFrame->SetNautiloft(&fShop);
    }
    void TearDown() override {
        fFrame.reset();
        FinalizeContentFrameFactory();
        delete Settings;
        Settings = nullptr;
    }
    void Load(const std::vector<std::string>& aFeatures) {
        TJSONValue json;
        ASSERT_TRUE(TryParseJSONValue(QString::fromStdString(Collection(aFeatures)), json));
        fShop.Catalog()->Clear();
        ASSERT_TRUE(fShop.Catalog()->FromJSON(json));
    }
    TCatalogItem* Item(const char* aID) { return fShop.Catalog()->ItemByID(QString::fromUtf8(aID)); }
    TFrameMapNautiloft& OnMap() { return fFrame->MapNautiloft(); }
    TECShapes* Group(const QString& aName) { return fFrame->Shapes().FindGroup(aName); }
    int Count(const QString& aGroup, TECShapeKind aKind) {
        TECShapes* group = Group(aGroup);
        return group ? group->ListOf(aKind).Count() : 0;
    }
    QImage Shot() {
        EXPECT_TRUE(WaitFor([&] { return fFrame->Map->TilesSettled(); }, std::chrono::seconds(30)));
        return fFrame->Map->ScreenShot();
    }
    QPointF AtControl(double aLat, double aLng) {
        return fFrame->Map->MapToControl(fFrame->Map->LatLngToXY(aLat, aLng));
    }

    TTempDir fDir;
    THttpTestServer fServer;
    TNautiloft fShop;
    std::unique_ptr<TFrameMap> fFrame;
};

} // namespace

TEST_F(FrameNautiloftTest, EachGeometryIsDrawnOnceHoweverOftenItIsShown) {
    struct TCase {
        const char* ID;
        int Markers, Lines, Polygons;
    };
    const TCase cases[] = {
        {"PT", 1, 0, 0}, {"MP", 2, 0, 0},  {"LS", 0, 1, 0}, {"MLS", 0, 2, 0},
        {"PG", 0, 0, 1}, {"MPG", 0, 0, 2}, {"GC", 0, 0, 0}, // a collection draws nothing
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ID);
        TCatalogItem* item = Item(c.ID);
        ASSERT_NE(item, nullptr);
        OnMap().NLF_ShowCatalogItemShape(item);
        OnMap().NLF_ShowCatalogItemShape(item);
        const QString g = TFrameMapNautiloft::cCatalogItemsGroup;
        EXPECT_EQ(Count(g, TECShapeKind::skMarker), c.Markers);
        EXPECT_EQ(Count(g, TECShapeKind::skLine), c.Lines);
        EXPECT_EQ(Count(g, TECShapeKind::skPolygone), c.Polygons);
        const bool drawn = c.Markers + c.Lines + c.Polygons > 0;
        EXPECT_EQ(item->VisibleOnMap(), drawn);
        EXPECT_EQ(item->TagObject() != nullptr, drawn);
        for (TECShape* shape : OnMap().ShapesOf(item))
            EXPECT_EQ(shape->TagObject(), item);
        OnMap().NLF_HideCatalogItem(item);
        EXPECT_EQ(Count(g, TECShapeKind::skMarker) + Count(g, TECShapeKind::skLine) +
                      Count(g, TECShapeKind::skPolygone),
                  0)
            << "hiding removes every part";
        EXPECT_FALSE(item->VisibleOnMap());
        EXPECT_EQ(item->TagObject(), nullptr);
    }
}

TEST_F(FrameNautiloftTest, ThePickedProductIsEmphasisedAmongSeveralAndTheCardOpens) {
    TCatalogItem* polygon = Item("PG");
    TCatalogItem* line = Item("LS");
    OnMap().NLF_ShowCatalogItemShape(polygon);
    auto* shape = static_cast<TECShapeLine*>(OnMap().ShapesOf(polygon).front());
    EXPECT_EQ(shape->FillColor, TFrameMapNautiloft::ColorsOf(TPolyColorStyle::csNormal).PolygonFill)
        << "one product keeps its colours";
    OnMap().NLF_ShowCatalogItem(line);
    auto* lineShape = static_cast<TECShapeLine*>(OnMap().ShapesOf(line).front());
    EXPECT_EQ(lineShape->Color(), TFrameMapNautiloft::ColorsOf(TPolyColorStyle::csHighlight).Line);
    EXPECT_EQ(shape->FillColor, TFrameMapNautiloft::ColorsOf(TPolyColorStyle::csNormal).PolygonFill);
    OnMap().NLF_ShowCatalogItem(polygon);
    EXPECT_EQ(shape->FillColor, TFrameMapNautiloft::ColorsOf(TPolyColorStyle::csHighlight).PolygonFill);
    EXPECT_EQ(lineShape->Color(), TFrameMapNautiloft::ColorsOf(TPolyColorStyle::csNormal).Line);
    const std::vector<TCatalogItem*> visible = OnMap().GetVisibleCatalogItems();
    ASSERT_EQ(visible.size(), 2u);
    EXPECT_EQ(visible[0], polygon) << "polygons first";
    EXPECT_EQ(visible[1], line);

    TFrameFloat_NautiloftCatalogItem* card = OnMap().CatalogItemFrame();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->CatalogItem(), polygon);
    EXPECT_TRUE(card->isVisible());
    // At the top right as near to the corner as the zoom column allows (and below the search
    // bar where it reaches that far), also after the window got narrower and the controls were
    // laid out again: the zoom buttons and the search bar stay in sight.
    QWidget* parent = card->parentWidget();
    ASSERT_NE(parent, nullptr);
    const auto column = [&] {
        return QRect(fFrame->rectZoom->mapTo(parent, QPoint(0, 0)), fFrame->rectZoom->size());
    };
    for (const int width : {800, 700}) {
        SCOPED_TRACE(width);
        fFrame->resize(width, 600);
        QApplication::processEvents();
        EXPECT_LT(card->geometry().right(), column().left());
        EXPECT_GE(card->y(), 50);
        EXPECT_FALSE(card->geometry().intersects(fFrame->SearchBar()->geometry()));
    }
    // Where the zoom-out button is, the button shows, not the card.
    const QPoint overZoom = fFrame->sbZoomOut->mapTo(parent, fFrame->sbZoomOut->rect().center());
    EXPECT_FALSE(card->geometry().contains(overZoom));
    QWidget* shown = parent->childAt(overZoom);
    EXPECT_TRUE(shown == fFrame->sbZoomOut || fFrame->sbZoomOut->isAncestorOf(shown));
    // The window's panels over the chart's top push it down, and it comes back up without them.
    const QPoint uncovered = card->pos();
    for (const int covered : {30, 120, 0}) {
        fFrame->SetCoveredTop(covered);
        EXPECT_GE(card->y(), std::max(50, covered + 8)) << "covered to " << covered;
        EXPECT_LT(card->geometry().right(), column().left()) << "covered to " << covered;
    }
    EXPECT_EQ(card->pos(), uncovered) << "back where it stood";
    fFrame->resize(800, 600);
    QApplication::processEvents();

    // What the user sees: the emphasised polygon in the darker blue, inside its outline.
    fFrame->Map->setCenter(19.85, 10.1);
    fFrame->Map->SetZoom(11);
    const QImage shot = Shot();
    const QRgb inside = shot.pixel(AtControl(19.85, 10.1).toPoint());
    // 0x640061AA over the sea; the normal 0x64009ADA would give a green of about 182.
    EXPECT_LT(qRed(inside), 130) << std::hex << inside;
    EXPECT_LT(qGreen(inside), 172) << std::hex << inside;

    OnMap().NLF_HideCatalogItems();
    EXPECT_TRUE(OnMap().GetVisibleCatalogItems().empty());
    EXPECT_EQ(Group(TFrameMapNautiloft::cCatalogItemsGroup), nullptr) << "the group goes as a whole";
    EXPECT_EQ(card->CatalogItem(), nullptr);
    EXPECT_FALSE(card->isVisible());
}

TEST_F(FrameNautiloftTest, BoundsAreOneDashedRectanglePerProduct) {
    OnMap().ShowBounds = [] { return true; };
    TCatalogItem* polygon = Item("PG");
    TCatalogItem* multi = Item("MPG");
    OnMap().NLF_ShowCatalogItemShape(polygon);
    OnMap().NLF_ShowCatalogItemShape(multi);
    OnMap().NLF_ShowCatalogItemShape(polygon);
    const QString rects = TFrameMapNautiloft::cBoundingRectanglesGroup;
    ASSERT_EQ(Count(rects, TECShapeKind::skLine), 2) << "every show redraws, but one rectangle each";
    const TECShapeLine* rectangle = Group(rects)->Lines().getLine(0);
    EXPECT_EQ(rectangle->PenStyle(), TPenStyle::psDash);
    EXPECT_EQ(rectangle->Weight(), 2);
    EXPECT_EQ(rectangle->Color(), TFrameMapNautiloft::cBoundsColor);
    EXPECT_EQ(rectangle->Count(), 5) << "a closed ring";
    EXPECT_NEAR(rectangle->Point(0).Latitude, 19.9, 1e-5) << "the north edge";

    OnMap().NLF_HideCatalogItem(multi);
    EXPECT_EQ(Count(rects, TECShapeKind::skLine), 1) << "hiding takes the product's rectangle";
    EXPECT_EQ(Group(rects)->Lines().getLine(0)->TagObject(), polygon);
}

TEST_F(FrameNautiloftTest, TheViewIsCentredOnAProductAndFittedOnlyWhenItDoesNotFit) {
    // A point is centred, never zoomed to.
    OnMap().NLF_ShowCatalogItemShape(Item("PT"));
    EXPECT_NEAR(fFrame->Map->Latitude(), 20.0, 1e-3);
    EXPECT_NEAR(fFrame->Map->Longitude(), 10.0, 1e-3);
    EXPECT_EQ(fFrame->Map->Zoom(), 10);
    // A polygon inside the view is only centred.
    OnMap().NLF_ShowCatalogItemShape(Item("PG"));
    EXPECT_NEAR(fFrame->Map->Latitude(), 19.85, 1e-2);
    EXPECT_EQ(fFrame->Map->Zoom(), 10);
    // Far out of view at a close zoom: the view is fitted to the products' bounds.
    fFrame->Map->SetZoom(16);
    OnMap().NLF_ShowCatalogItemShape(Item("MPG"));
    EXPECT_LT(fFrame->Map->Zoom(), 16);
    EXPECT_GT(fFrame->Map->NorthEastLatitude(), 19.3);
    EXPECT_LT(fFrame->Map->SouthWestLatitude(), 19.0);
}

TEST_F(FrameNautiloftTest, AReplacedCatalogueKeepsTheProductsThatStillExist) {
    OnMap().NLF_ShowCatalogItem(Item("PT"));
    OnMap().NLF_ShowCatalogItemShape(Item("LS"));
    int searchesCleared = 0;
    OnMap().OnClearSearch = [&] { ++searchesCleared; };
    // The facade replaces its catalogue: the map lets go first, whoever started it.
    ASSERT_TRUE(static_cast<bool>(fShop.OnCatalogReplacing));
    fShop.OnCatalogReplacing(&fShop);
    EXPECT_EQ(OnMap().BackupCatalogItems().size(), 2);
    EXPECT_TRUE(OnMap().GetVisibleCatalogItems().empty());
    EXPECT_EQ(searchesCleared, 1);
    Load({cProducts[0], cProducts[4]}); // "LS" is gone, the old items with it
    fShop.OnCatalogReplaced(&fShop);
    const std::vector<TCatalogItem*> visible = OnMap().GetVisibleCatalogItems();
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0], Item("PT"));
    EXPECT_TRUE(Item("PT")->VisibleOnMap());
    EXPECT_TRUE(OnMap().BackupCatalogItems().isEmpty());
}

TEST_F(FrameNautiloftTest, AProductPickedFromTheSearchShowsOnTheChartWithItsCard) {
    TSearchResult hit;
    hit.Title = QStringLiteral("Product PT");
    hit.TagObject.Object = Item("PT");
    fFrame->DisplayDetails(hit);
    EXPECT_EQ(OnMap().ShapesOf(Item("PT")).size(), 1u);
    TFrameFloat_NautiloftCatalogItem* card = OnMap().CatalogItemFrame();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->CatalogItem(), Item("PT"));
}

TEST_F(FrameNautiloftTest, AClickOnAShapeShowsItsProductOnlyWhileItIsShown) {
    TCatalogItem* point = Item("PT");
    OnMap().NLF_ShowCatalogItemShape(point);
    TECShape* marker = OnMap().ShapesOf(point).front();
    OnMap().DoCatalogItemShapeClick(marker);
    ASSERT_NE(OnMap().CatalogItemFrame(), nullptr);
    EXPECT_EQ(OnMap().CatalogItemFrame()->CatalogItem(), point);

    // A shape left behind whose product is no longer shown is not followed.
    TECShapes stray(QStringLiteral("stray"));
    TECShapeMarker* left = stray.Markers().Add(20, 10);
    left->SetTagObject(point);
    OnMap().NLF_HideCatalogItems();
    OnMap().DoCatalogItemShapeClick(left);
    EXPECT_EQ(OnMap().CatalogItemFrame()->CatalogItem(), nullptr);
}

TEST_F(FrameNautiloftTest, UnusablePartsDrawNothingAndTheViewFitsOnlyWhatWasDrawn) {
    // A stored catalogue is read back as it was written: positions outside the earth can come
    // that way. A part with one draws nothing; the other parts stay.
    TCatalogItem* multi = Item("MLS");
    auto* lines =
        const_cast<TPolygons*>(&static_cast<TGeometry_MultiLineString*>(multi->Geometry())->Lines());
    (*lines)[0][0] = QPointF(std::nan(""), 10.0);
    (*lines)[1].clear();
    OnMap().NLF_ShowCatalogItemShape(multi);
    EXPECT_FALSE(multi->VisibleOnMap()) << "no usable part";
    EXPECT_EQ(Count(TFrameMapNautiloft::cCatalogItemsGroup, TECShapeKind::skLine), 0);

    TCatalogItem* points = Item("MP");
    auto* list = const_cast<TPolygon*>(&static_cast<TGeometry_MultiPoint*>(points->Geometry())->Points());
    (*list)[1] = QPointF(95.0, 400.0);
    fFrame->Map->SetZoom(10);
    OnMap().NLF_ShowCatalogItemShape(points);
    EXPECT_EQ(OnMap().ShapesOf(points).size(), 1u);
    const QRectF bounds = OnMap().DrawnBounds(points);
    EXPECT_DOUBLE_EQ(bounds.top(), bounds.bottom()) << "only the good point counts";
    EXPECT_EQ(fFrame->Map->Zoom(), 10) << "never a fit to the whole world";
}

// The product card on a chart of 1600x1000 and of 1024x768, with the own ship
// on it (so the record button shows): it covers none of the chart's buttons.
TEST_F(FrameNautiloftTest, TheCardCoversNoneOfTheChartsButtons) {
    fFrame->SetOwnShipFix({true, true, 20, 10, 0, true});
    fFrame->GPSChange(NowUTC(), 20, 10, 0, 0, 0);
    for (const QSize size : {QSize(1600, 1000), QSize(1024, 768)}) {
        SCOPED_TRACE(size.width());
        fFrame->resize(size);
        QApplication::processEvents();
        OnMap().NLF_ShowCatalogItem(Item("PG"));
        QApplication::processEvents();
        TFrameFloat_NautiloftCatalogItem* card = OnMap().CatalogItemFrame();
        ASSERT_NE(card, nullptr);
        QWidget* parent = card->parentWidget();
        ASSERT_TRUE(fFrame->btnTripRecord->isVisibleTo(parent));
        int buttons = 0;
        for (QWidget* holder :
             std::initializer_list<QWidget*>{fFrame->layoutRight, fFrame->rectButtons, fFrame->layoutScale,
                                             fFrame->Watch().rectWatchButtons})
            for (QToolButton* button : holder->findChildren<QToolButton*>())
                if (button->isVisibleTo(parent)) {
                    ++buttons;
                    const QRect r(button->mapTo(parent, QPoint(0, 0)), button->size());
                    EXPECT_FALSE(card->geometry().intersects(r)) << button->objectName().toStdString();
                }
        EXPECT_GE(buttons, 6);
        EXPECT_TRUE(parent->rect().contains(card->geometry()));
    }
}
