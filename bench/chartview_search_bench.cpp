// One search-as-you-type step of the chart's search bar, the way the user gets it: the real
// engine over a marker layer of 50,000 markers and a note collection of 5,000 notes, and over
// 100,000 markers and 10,000 notes, and the bar's result list filled and shown (target ≤ 5 ms
// for the larger). The steps type a word letter by letter and then clear it, as a user does.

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

// Arguments: the number of markers and of notes.
void BM_SearchAsYouType(benchmark::State& aState) {
    TSearchRig rig(static_cast<int>(aState.range(0)), static_cast<int>(aState.range(1)));
    const QStringList steps{"h",         "ha",         "hav", "have", "haven", "haven o", "haven or",
                            "haven ora", "haven oran", "s",   "st",   "sta",   "stav",    "stavo"};
    qsizetype step = 0;
    qint64 rows = 0;
    // The first keystroke also makes the searchable texts the later ones use: it is timed on
    // its own, the steps after it are what typing costs.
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
BENCHMARK(BM_SearchAsYouType)->Args({50000, 5000})->Args({100000, 10000})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
