// Notices and webshop products on the map frame at 1920 × 1080, the way the program puts them
// there.
//
// BM_NoticesUpdate5k: the end of a notices update of 5,000 notices on the main thread: the
// group rebuilt, the notices page redisplayed, and an open single-notice page and the notice
// info box matched to the new markers by their hash (the queued reconciliation run to its end).
// Target ≤ 100 ms.
// BM_ProductsOnMap5k: 5,000 webshop products (points and small polygons) shown on the chart one
// by one, as a catalogue page that puts every listed product on the map does, and the frame
// drawn once with them; the emphasis and centring of each show are part of it. Measured
// against the catalogue list's own target for a fill of 5,000: ≤ 150 ms.

#include "BenchMain.h"
#include "TestSupport.h"
#include "uContentFrameFactory.h"
#include "uFrameMap.h"
#include "uFrameMapNautiloft.h"
#include "uFrameMapNotices.h"
#include "uJSONUtils.h"
#include "uNautiloft.h"
#include "uNautiloftTypes.h"
#include "uNotices.h"
#include "uOverlays.h"
#include "uSettingsObject.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>

#include <random>

namespace {

constexpr int cCount = 5000;

struct TRig {
    TRig() {
        QDir().mkpath(Dir.File("overlays"));
        TOverlay overlay;
        overlay.SetName(QStringLiteral("Base"));
        overlay.SetTileServerType(QStringLiteral("tsOwnerDraw"));
        overlay.SetURLMask(QStringLiteral("http://127.0.0.1:9/%d/%d/%d.png"));
        overlay.SetOverlayType(TOverlayType::otMap);
        overlay.SetVisible(true);
        overlay.SetIsDefaultTileServer(true);
        overlay.SetMinZoom(0);
        overlay.SetMaxZoom(18);
        overlay.SaveToFile(Dir.File("overlays/base.txt"));
        Dir.Write("main.ini", ("[Overlays]\nRootDir=" + Dir.File("overlays") + "\n").toUtf8());
        InstallNoticesFactory();
        Settings = new TSettings(Dir.File("main.ini"), nullptr);
        Frame = std::make_unique<TFrameMap>();
        Frame->resize(1920, 1080);
        Frame->Initialize();
        Frame->InitializeOverlays();
        Frame->ShowMap(false);
        Frame->show();
        Frame->Map->setCenter(52.1, 4.3);
        Frame->Map->SetZoom(10);
        QCoreApplication::processEvents();
    }
    ~TRig() {
        Frame.reset();
        FinalizeContentFrameFactory();
        delete Settings;
        Settings = nullptr;
    }
    TTempDir Dir;
    std::unique_ptr<TFrameMap> Frame;
};

std::unique_ptr<TNotices> FetchedNotices(int aGeneration) {
    auto list = std::make_unique<TNotices>();
    std::mt19937 random(11);
    std::uniform_real_distribution<double> lat(51.5, 52.7), lng(3.5, 5.1);
    for (int i = 0; i < cCount; ++i) {
        TNotice* notice = list->Add(std::make_unique<TNotice>(lat(random), lng(random)));
        notice->SetName(QStringLiteral("Bericht %1").arg(i));
        notice->SetCategory(QStringLiteral("Stremming"));
        notice->SetAddress(QStringLiteral("NtM %1").arg(i));
        // The last notice changes with every update; the others stay.
        notice->SetNote(QStringLiteral("Gesloten<br/>%1").arg(i == cCount - 1 ? aGeneration : 0));
        notice->UpdateHashMD5();
    }
    list->SetHashMD5(QStringLiteral("generation %1").arg(aGeneration));
    list->SetLastUpdated(46000 + aGeneration);
    return list;
}

void Drain() {
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

} // namespace

static void BM_NoticesUpdate5k(benchmark::State& state) {
    TRig rig;
    auto* notices = dynamic_cast<TNotices*>(Settings->Notices());
    notices->SetFilename(rig.Dir.File("NtM.dat"));
    notices->UpdateFrom(FetchedNotices(0).get());
    notices->SetVisible(true);
    TFrameMap& frame = *rig.Frame;
    frame.DisplayNoticesAndMarkers();
    Drain();
    const QString followed = notices->Item(10)->HashMD5();
    frame.DisplayDetails(frame.NoticeMarkerByHash(followed));
    frame.MapNotices().DoShowNotice(nullptr, frame.NoticeMarkerByHash(notices->Item(20)->HashMD5()));
    Drain();
    int generation = 0;
    for (auto _ : state) {
        state.PauseTiming();
        notices->UpdateFrom(FetchedNotices(++generation).get()); // the merge is the update service's
        state.ResumeTiming();
        frame.UpdateNoticeConsumers();
        Drain();
        if (!frame.PageByMarker(frame.NoticeMarkerByHash(followed)))
            state.SkipWithError("the open notice page did not follow the update");
    }
    state.SetItemsProcessed(state.iterations() * cCount);
}
BENCHMARK(BM_NoticesUpdate5k)->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_ProductsOnMap5k(benchmark::State& state) {
    TRig rig;
    TNautiloft shop;
    std::string text = R"({"type":"FeatureCollection","properties":{"name":"Winkel"},"features":[)";
    std::mt19937 random(5);
    std::uniform_real_distribution<double> lat(51.5, 52.7), lng(3.5, 5.1);
    for (int i = 0; i < cCount; ++i) {
        const double y = lat(random), x = lng(random);
        const std::string geometry =
            i % 2 == 0
                ? R"({"type":"Point","coordinates":[)" + std::to_string(x) + "," + std::to_string(y) + "]}"
                : R"({"type":"Polygon","coordinates":[[[)" + std::to_string(x) + "," + std::to_string(y) +
                      "],[" + std::to_string(x + 0.01) + "," + std::to_string(y) + "],[" +
                      std::to_string(x + 0.01) + "," + std::to_string(y + 0.01) + "],[" + std::to_string(x) +
                      "," + std::to_string(y) + "]]]}";
        text += (i ? "," : "") + std::string(R"({"type":"Feature","properties":{"productid":"P)") +
                std::to_string(i) + R"(","productname":"Product","productprice":1},"geometry":)" + geometry +
                "}";
    }
    text += "]}";
    TJSONValue json;
    if (!TryParseJSONValue(QString::fromStdString(text), json) || !shop.Catalog()->FromJSON(json)) {
        state.SkipWithError("the catalogue did not read");
        return;
    }
    rig.Frame->SetNautiloft(&shop);
    TFrameMapNautiloft& onMap = rig.Frame->MapNautiloft();
    onMap.ShowBounds = [] { return false; }; // the program's default
    for (auto _ : state) {
        for (std::size_t i = 0; i < shop.Catalog()->Count(); ++i)
            onMap.NLF_ShowCatalogItemShape(&(*shop.Catalog())[i]);
        rig.Frame->repaint(); // and drawn once, as the user then sees them
        state.PauseTiming();
        const std::size_t shown = onMap.GetVisibleCatalogItems().size();
        onMap.NLF_HideCatalogItems();
        state.ResumeTiming();
        if (shown != static_cast<std::size_t>(cCount))
            state.SkipWithError("not every product was shown");
    }
    rig.Frame->SetNautiloft(nullptr); // the facade goes first here
    state.SetItemsProcessed(state.iterations() * cCount);
}
BENCHMARK(BM_ProductsOnMap5k)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
