// The webshop's catalogue list over 5,000 products (points and small polygons over the chart's
// area, each with a kind tag), read from a real catalogue file: one page fill (Refresh) through
// the main window's two filters, the visible chart area and one checked category value, as the
// user gets it after checking that value. Target: ≤ 150 ms.

#include "BenchMain.h"
#include "TestSupport.h"
#include "uFrameSettings_nautiloft.h"
#include "uJSONUtils.h"
#include "uNautiloft.h"
#include "uNautiloftFilters.h"
#include "uNautiloftTags.h"
#include "uNautiloftTypes.h"

#include <QApplication>
#include <QListWidget>

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

constexpr int cProducts = 5000;

// The random engine's fixed seed makes repeated runs of one build list the same products. The text
// is built by hand as GeoJSON, so every brace, quote and comma here must keep it parseable, or the
// benchmark stops with an error.
std::string Catalogue() {
    std::mt19937 rng(5000);
    std::uniform_real_distribution<double> lng(3.5, 7.5), lat(50.8, 53.8);
    const char* const kinds[] = {"kaart", "gids", "ligplaats"};
    std::string features;
    for (int i = 0; i < cProducts; ++i) {
        const double x = lng(rng), y = lat(rng);
        std::string geometry;
        // The same remainder picks both shape and kind: i = 0, 3, 6 and so on give a polygon
        // tagged "kaart", 1,667 of the 5,000, while the points get "gids" or "ligplaats".
        if (i % 3 == 0) {
            const std::string a = std::to_string(x), b = std::to_string(y), c = std::to_string(x + 0.02),
                              d = std::to_string(y + 0.01);
            // Each pair is longitude, then latitude, and the ring ends on its first corner again,
            // because GeoJSON requires closed rings.
            geometry = R"({"type":"Polygon","coordinates":[[[)" + a + "," + b + "],[" + c + "," + b + "],[" +
                       c + "," + d + "],[" + a + "," + d + "],[" + a + "," + b + "]]]}";
        } else {
            geometry =
                R"({"type":"Point","coordinates":[)" + std::to_string(x) + "," + std::to_string(y) + "]}";
        }
        // Names count down while ids count up: P0 is "Product 5000" and P4999 is "Product 1".
        features += std::string(i ? "," : "") + R"({"type":"Feature","properties":{"productid":"P)" +
                    std::to_string(i) + R"(","productname":"Product )" + std::to_string(cProducts - i) +
                    R"(","producturl":"https://shop/p","productpromotion":"Actie","productprice":9.5,)" +
                    R"("productlistprice":12,"productfiltertags":")" + kinds[i % 3] + R"("},"geometry":)" +
                    geometry + "}";
    }
    return R"({"type":"FeatureCollection","properties":{"name":"Winkel"},"features":[)" + features + "]}";
}

void BM_CatalogueList5000ThroughAreaAndCategory(benchmark::State& aState) {
    TTempDir dir;
    TNautiloft shop;
    shop.SetCatalogDir(dir.Path());
    TJSONValue json;
    if (!TryParseJSONValue(QString::fromStdString(Catalogue()), json) || !shop.Catalog()->FromJSON(json)) {
        aState.SkipWithError("catalogue not read");
        return;
    }
    shop.Catalog()->SaveToFile(shop.GetFullFilename());
    shop.Catalog()->LoadFromFile(shop.GetFullFilename());
    TProductTags tags;
    TJSONValue tagsJson;
    // The three values must be spelled as the kinds in Catalogue(), since those strings are what
    // the products carry as filter tags.
    TryParseJSONValue(QStringLiteral(R"({"tags":[
        {"properties":{"category":"soort","value":"kaart","NL":"Kaarten"}},
        {"properties":{"category":"soort","value":"gids","NL":"Gidsen"}},
        {"properties":{"category":"soort","value":"ligplaats","NL":"Ligplaatsen"}}],
      "filters":[{"properties":{"value":"soort","NL":"Soort"}}]})"),
                      tagsJson);
    tags.FromJSON(tagsJson, QStringLiteral("nl"));

    // The main window's filters: the visible chart (about half the products), one kind.
    TAreaFilter area;
    area.SetName(QStringLiteral("TFormMain fAreaFilter"));
    area.SetActive(true);
    area.OnRequestBoundsArray = [](TObject*, std::vector<QRectF>& aBounds) {
        QRectF chart;
        // The arguments are left, top, right and bottom, so with north as top the height is
        // negative (51.5 - 53.3 = -1.8). The rectangle spans 2.5 of the 4 degrees of longitude and
        // 1.8 of the 3 of latitude that the products are spread over.
        chart.setCoords(4.0, 53.3, 6.5, 51.5); // west, north, east, south
        aBounds = {chart};
    };
    TCategoryFilter category;
    category.SetName(QStringLiteral("TFormMain fCategoryFilter"));
    category.SetCategories(&tags.Categories());
    // Both indexes rely on the tag text above having yielded a category with a value.
    TProductTag& kaart = category.Categories()[0].CategoryValues()[0];
    kaart.SetSelected(true);
    category.SetFilterOrder(&kaart);

    QWidget host;
    host.resize(380, 800);
    TFrameSettings_Nautiloft* page = TFrameSettings_Nautiloft::Edit(&host, &shop);
    page->resize(380, 800);
    host.show();
    page->SetFilters({&area, &category});
    // Handles the events of the first showing before timing starts, so they don't count towards
    // the first iteration.
    QApplication::processEvents();
    for (auto _ : aState) {
        page->Refresh();
        // Inside the timed loop, so that work Refresh leaves in the event queue, such as
        // repainting, is measured too.
        QApplication::processEvents();
    }
    aState.counters["listed"] = page->lbSettings->count();
    if (page->lbSettings->count() == 0)
        aState.SkipWithError("nothing listed");
    // Goes before the filters and the shop, whose addresses it was given, leave scope.
    delete page;
}
BENCHMARK(BM_CatalogueList5000ThroughAreaAndCategory)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
