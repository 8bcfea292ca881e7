// One search-as-you-type step of the chart's search bar, the way the user gets it: the real
// engine over a marker layer of 50,000 markers and a note collection of 5,000 notes, and over
// 100,000 markers and 10,000 notes, and the bar's result list filled and shown (target ≤ 5 ms
// for the larger). The steps type a word letter by letter and then clear it, as a user does.
// The first keystroke after the data came is timed on its own: with the texts made in the
// event loop's spare turns after the load as the program does (prepared = 1; target ≤ 5 ms),
// and without (prepared = 0: that keystroke makes them).

#include "BenchMain.h"
#include "TestSupport.h"
#include "uFrameSearchbar.h"
#include "uGroupSettings.h"
#include "uLayers.h"
#include "uMarkerFields.h"
#include "uNoteCollections.h"
#include "uNotes.h"
#include "uSearchSources.h"
#include "uecNativeShapeHelpers.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>

#include <algorithm>
#include <random>

namespace {

const char* const cWords[] = {"Sluis",     "Brug",   "Haven",    "Kade",     "Steiger", "Jachthaven",
                              "Gemaal",    "Oranje", "Prinses",  "Noord",    "Zuid",    "Oost",
                              "West",      "Grote",  "Kleine",   "Nieuwe",   "Oude",    "Hoorn",
                              "Enkhuizen", "Lemmer", "Urk",      "Stavoren", "Makkum",  "Workum",
                              "Sneek",     "Heeg",   "Woudsend", "Elahuizen"};

QString Name(std::mt19937& aRandom, int aIndex) {
    std::uniform_int_distribution<std::size_t> word(0, std::size(cWords) - 1);
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(cWords[word(aRandom)]), QLatin1String(cWords[word(aRandom)]))
        .arg(aIndex);
}

struct TSearchRig {
    TLayer Layer;
    TGroupSettings Settings;
    TECShapes Group{"Sluizen"};
    TTempDir Dir;
    TNoteCollections Collections{nullptr};
    TSearchEngine Engine;
    QWidget Parent;
    TFrameSearchbar* Bar = nullptr;

    TSearchRig(int aMarkers, int aNotes) {
        std::mt19937 random(11);
        std::uniform_real_distribution<double> lat(51.5, 53.3), lng(3.5, 7.1);
        Settings.StoreGroupType(TGroupType::gtLocks);
        Settings.CanSearch = true;
        Settings.Layer = &Layer;
        Group.SetData(&Settings);
        for (int i = 0; i < aMarkers; ++i) {
            TECShapeMarker* marker = Group.Markers().Add(lat(random), lng(random));
            TECShapeHelper::SetPropertyValue(*marker, TPOIField::fldName, Name(random, i));
        }
        Collections.SetRootDir(Dir.Path());
        TNoteCollection* notes = Collections.Add(TNoteCollectionKind::ncUserNotes);
        notes->SetName(QStringLiteral("Mijn notities"));
        // Filled in one go, as loading a collection file does: no save after every note.
        notes->DisableUpdate();
        for (int i = 0; i < aNotes; ++i) {
            TNote* note = notes->Add();
            note->SetTitle(Name(random, i));
            note->SetText(
                QStringLiteral("Aangelegd bij %1, water en stroom aan de kade").arg(Name(random, i)));
        }
        notes->EnableUpdate();
        auto map = std::make_unique<TMapSource>();
        map->Map = [this] { return std::vector<TECShapes*>{&Group}; };
        Engine.RegisterSearchSource(std::move(map));
        auto noteSource = std::make_unique<TNoteCollectionsSource>();
        noteSource->NoteCollections = &Collections;
        Engine.RegisterSearchSource(std::move(noteSource));
        Parent.resize(1280, 800);
        Bar = new TFrameSearchbar(&Parent);
        Bar->setGeometry(8, 8, 400, 52);
        Bar->SetSearchEngine(&Engine);
        Parent.show();
        QApplication::processEvents();
    }
};

// Arguments: the number of markers and of notes, and whether the texts were prepared.
void BM_SearchAsYouType(benchmark::State& aState) {
    TSearchRig rig(static_cast<int>(aState.range(0)), static_cast<int>(aState.range(1)));
    if (aState.range(2) != 0) {
        // What the program does when a load ends; the user types a moment later.
        QElapsedTimer all;
        all.start();
        double longest = 0;
        rig.Engine.PrepareTexts();
        while (!rig.Engine.TextsPrepared()) {
            QElapsedTimer turn;
            turn.start();
            QApplication::processEvents();
            longest = std::max(longest, static_cast<double>(turn.nsecsElapsed()) / 1e6);
        }
        aState.counters["prepare_ms"] = static_cast<double>(all.nsecsElapsed()) / 1e6;
        aState.counters["prepare_longest_turn_ms"] = longest;
    }
    const QStringList steps{"h",         "ha",         "hav", "have", "haven", "haven o", "haven or",
                            "haven ora", "haven oran", "s",   "st",   "sta",   "stav",    "stavo"};
    qsizetype step = 0;
    qint64 rows = 0;
    QElapsedTimer first;
    first.start();
    rig.Bar->SearchFor(QStringLiteral("z"));
    aState.counters["first_step_ms"] = static_cast<double>(first.nsecsElapsed()) / 1e6;
    for (auto _ : aState) {
        rig.Bar->SearchFor(steps[step]);
        rows += rig.Bar->lbResults->count();
        step = (step + 1) % steps.size();
    }
    aState.counters["rows_per_step"] = benchmark::Counter(double(rows) / double(aState.iterations()));
}
BENCHMARK(BM_SearchAsYouType)
    ->Args({50000, 5000, 1})
    ->Args({100000, 10000, 0})
    ->Args({100000, 10000, 1})
    ->ArgNames({"markers", "notes", "prepared"})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
