// The barometer dial as the program shows it, 276 × 265 in its window, with six hours of a
// sample a second (21,600 points) in its history. Measured: one frame painted from the cached
// background (needle, dots, number and the trend panel with its line), and one re-render of
// the background (face, zones, symbols, ticks and labels at twice the resolution).

#include "BenchMain.h"
#include "uBarometerDial.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

constexpr int cWidth = 276;
constexpr int cHeight = 265;
constexpr int cSamples = 6 * 3600;

struct TDialRig {
    TDialRig() {
        const TDateTime now = NowUTC();
        // A slow fall with a little noise, as a real barometer shows it.
        for (int i = 0; i < cSamples; ++i)
            Model.AddSample(now - (cSamples - i) / 86400.0, 1015 - i * 0.0004 + 0.05 * std::sin(i * 0.01));
        Dial.resize(cWidth, cHeight);
        Dial.SetBarometer(&Model);
        Dial.TimerTick();
        Image.fill(Qt::black);
        Dial.render(&Image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    TBarometer Model;
    TBarometerDial Dial;
    QImage Image{cWidth, cHeight, QImage::Format_ARGB32_Premultiplied};
};

void BM_DialFrameFromCache(benchmark::State& aState) {
    TDialRig rig;
    if (rig.Dial.History().size() < cSamples - 1)
        aState.SkipWithError("the history is not six hours of samples");
    for (auto _ : aState) {
        rig.Dial.TimerTick();
        rig.Dial.render(&rig.Image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(rig.Image.constBits());
    }
}
BENCHMARK(BM_DialFrameFromCache)->Unit(benchmark::kMillisecond);

void BM_DialBackgroundRender(benchmark::State& aState) {
    TDialRig rig;
    for (auto _ : aState) {
        rig.Dial.RenderStaticBackground();
        benchmark::DoNotOptimize(rig.Dial.StaticBackground().constBits());
    }
}
BENCHMARK(BM_DialBackgroundRender)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
