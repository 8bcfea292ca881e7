// The notices list is read from "NtM.dat" at every start and rebuilt from the server's XML at
// every notices update; both happen with the user waiting.
// Targets: 5,000 notices load from their file in at most 50 ms; importing their XML takes at
// most 200 ms.
#include "TestSupport.h"

#include "uNotices.h"
#include "uNoticesImport.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kNotices = 5000;

// A notices XML as the server writes it: CDATA bodies with line breaks of several forms.
QString MakeXML() {
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<markers>\n");
    for (int i = 0; i < kNotices; ++i)
        xml +=
            QStringLiteral("<marker category=\"c\" lng=\"%1\" lat=\"%2\" address=\"NtM-2024-%3\" "
                           "name=\"Sluis %3 Oranjekanaal\"><infowindow><![CDATA[%4<br/><br/>Vaarweg "
                           "gestremd van 07:00 tot 19:00 uur wegens werkzaamheden aan de sluisdeuren.<br />"
                           "Informatie via marifoonkanaal 20.]]></infowindow></marker>\n")
                .arg(4.0 + i * 1e-4, 0, 'f', 6)
                .arg(52.0 + i * 1e-4, 0, 'f', 6)
                .arg(i)
                .arg(i % 3 == 0 ? QStringLiteral("Stremming") : QStringLiteral("Bericht"));
    xml += QStringLiteral("</markers>\n");
    return xml;
}

} // namespace

static void BM_NoticesLoadFromFile(benchmark::State& state) {
    TTempDir dir;
    QString error;
    auto fetched = TNoticesImport::Import(MakeXML(), error);
    TNotices stored;
    stored.SetFilename(dir.File("NtM.dat"));
    stored.UpdateFrom(fetched.get()); // written through the shipped save path
    for (auto _ : state) {
        TNotices list;
        list.LoadFromFile(dir.File("NtM.dat"));
        if (list.Count() != kNotices)
            state.SkipWithError("the notices file did not load whole");
    }
    state.SetItemsProcessed(state.iterations() * kNotices);
}
BENCHMARK(BM_NoticesLoadFromFile)->Unit(benchmark::kMillisecond);

static void BM_NoticesImportXML(benchmark::State& state) {
    const QString xml = MakeXML();
    for (auto _ : state) {
        QString error;
        auto list = TNoticesImport::Import(xml, error);
        if (!list || list->Count() != kNotices)
            state.SkipWithError("the XML did not import whole");
    }
    state.SetItemsProcessed(state.iterations() * kNotices);
}
BENCHMARK(BM_NoticesImportXML)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the marker icon is a resource picture
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
