#include "uLoadLayers_Async.h"

#include "uLayers.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uecNativeShapeHelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

// How many layers the reader may have read ahead of the one being made.
constexpr int cReadAhead = 2;
// The main-thread time of one step of marker making within a slice.
constexpr double cStepMs = 2.0;
// While a layer is made, the chart shows the markers made so far about this often: not after
// every slice, whose paint (the whole chart, tiles and clusters) would cost half as much again
// as the slice itself.
constexpr double cPaintEveryMs = 33.0;

double ElapsedMs(const QElapsedTimer& aTimer) {
    return static_cast<double>(aTimer.nsecsElapsed()) / 1e6;
}

// One turn of the event loop between slices. A turn that took long itself (a repaint of the
// window, which a processor shared with other programs stretches several times over) is
// followed by a second one before the next slice: what came in meanwhile (the user's input,
// the timers) is answered then, not after the slice as well.
void TurnEventLoop() {
    QElapsedTimer turn;
    turn.start();
    QCoreApplication::processEvents();
    if (ElapsedMs(turn) > cStepMs)
        QCoreApplication::processEvents();
}

} // namespace

struct TLoadLayers_Async::TShared {
    std::mutex Lock;
    std::condition_variable Wake;
    int Wanted = 0; // the layer the main thread waits for or makes (under Lock)
    std::atomic<bool> Stop{false};
    // Main thread only: what the reader has handed over, by layer index; a layer's records
    // keep arriving in chunks after its header.
    std::map<int, std::shared_ptr<TMarkerLayerData>> Layers;

    void Append(int aIndex, std::vector<TECMarkerRecord>&& aChunk) {
        const auto found = Layers.find(aIndex);
        if (found == Layers.end() || !found->second)
            return; // the layer is done with (skipped or stopped)
        std::vector<TECMarkerRecord>& markers = found->second->Markers;
        markers.insert(markers.end(), std::make_move_iterator(aChunk.begin()),
                       std::make_move_iterator(aChunk.end()));
    }
    void Finish(int aIndex, const QString& aError) {
        const auto found = Layers.find(aIndex);
        if (found == Layers.end() || !found->second || found->second->Complete)
            return;
        found->second->Complete = true;
        if (!aError.isEmpty())
            found->second->Error = aError;
    }
};

TLoadLayers_Async::TLoadLayers_Async() = default;

TLoadLayers_Async::~TLoadLayers_Async() {
    StopReader();
}

void TLoadLayers_Async::SetAbort() {
    if (fShared) {
        fShared->Stop = true;
        fShared->Wake.notify_all();
    }
}

void TLoadLayers_Async::StartReader(const std::vector<QString>& aFiles) {
    fShared = std::make_shared<TShared>();
    std::weak_ptr<TShared> weak = fShared;
    std::shared_ptr<TShared> shared = fShared;
    fReader = std::thread([shared, weak, aFiles] {
        for (int i = 0; i < static_cast<int>(aFiles.size()); ++i) {
            {
                std::unique_lock lock(shared->Lock);
                shared->Wake.wait(lock,
                                  [&] { return shared->Stop.load() || i <= shared->Wanted + cReadAhead; });
            }
            if (shared->Stop)
                return;
            if (aFiles[i].isEmpty()) {
                QueueToMain([weak, i] {
                    if (const std::shared_ptr<TShared> alive = weak.lock())
                        alive->Layers[i] = nullptr;
                });
                continue;
            }
            bool headerSent = false;
            TMarkerLayerSinks sinks;
            sinks.OnHeader = [weak, i, &headerSent](const std::shared_ptr<TMarkerLayerData>& aData) {
                headerSent = true;
                QueueToMain([weak, i, aData] {
                    if (const std::shared_ptr<TShared> alive = weak.lock())
                        alive->Layers[i] = aData;
                });
            };
            sinks.OnChunk = [weak, i](std::vector<TECMarkerRecord>&& aChunk) {
                auto chunk = std::make_shared<std::vector<TECMarkerRecord>>(std::move(aChunk));
                QueueToMain([weak, i, chunk] {
                    if (const std::shared_ptr<TShared> alive = weak.lock())
                        alive->Append(i, std::move(*chunk));
                });
            };
            QString error;
            try {
                error = ReadMarkerLayer(aFiles[i], &shared->Stop, sinks)->Error;
            } catch (const std::exception& e) {
                error = ExceptionMessage(e);
                if (!headerSent) {
                    auto data = std::make_shared<TMarkerLayerData>();
                    data->Filename = aFiles[i];
                    data->Error = error;
                    sinks.OnHeader(data);
                }
            }
            QueueToMain([weak, i, error] {
                if (const std::shared_ptr<TShared> alive = weak.lock())
                    alive->Finish(i, error);
            });
        }
    });
}

void TLoadLayers_Async::StopReader() {
    if (fShared) {
        fShared->Stop = true;
        fShared->Wake.notify_all();
    }
    if (fReader.joinable())
        fReader.join();
    fShared.reset(); // calls still queued find nobody and drop their data
}

std::shared_ptr<TMarkerLayerData> TLoadLayers_Async::WaitForLayer(int aIndex) {
    {
        const std::lock_guard lock(fShared->Lock);
        fShared->Wanted = aIndex;
    }
    fShared->Wake.notify_all();
    // Waiting keeps the event loop turning: the reader's hand-over arrives as an event, and so
    // does the user's stop.
    while (fShared->Layers.find(aIndex) == fShared->Layers.end()) {
        if (fAbort)
            return nullptr;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return fShared->Layers[aIndex];
}

void TLoadLayers_Async::NoteSlice(double aMs) {
    fLongestSliceMs = std::max(fLongestSliceMs, aMs);
}

bool TLoadLayers_Async::BuildLayer(TMarkerMap& aMap, TMarkerLayerBuilder& aBuilder,
                                   const TMarkerLayerData& aData) {
    // A slice is bounded by the clock, not by a count: it takes steps of a millisecond or two
    // until the next one would pass the budget, so it ends on time however much the markers
    // cost and however often another thread (the reader's, on a shared processor) takes the
    // processor meanwhile. Every slice makes at least one step.
    int step = 64;
    double stepMs = 0;
    // The slices' changes wait for the next paint that is due; the event loop turns after every
    // slice all the same (the user's input, the timers, the user's own moves of the chart).
    aMap.HoldGroupPaints();
    const auto release = qScopeGuard([&aMap] { aMap.ReleaseGroupPaints(); });
    QElapsedTimer sincePaint;
    sincePaint.start();
    while (!aBuilder.Done()) {
        if (fAbort)
            return false;
        if (aData.Waiting(aBuilder.Made())) { // the reader is still at it: let the events in
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            continue;
        }
        QElapsedTimer slice;
        slice.start();
        do {
            QElapsedTimer timer;
            timer.start();
            aBuilder.AddSlice(step);
            stepMs = ElapsedMs(timer);
            if (stepMs < cStepMs / 2 && step < (1 << 16))
                step *= 2;
            else if (stepMs > cStepMs && step > 16)
                step /= 2;
        } while (!aBuilder.Done() && !aData.Waiting(aBuilder.Made()) && !fAbort &&
                 ElapsedMs(slice) + stepMs < SliceBudgetMs);
        NoteSlice(ElapsedMs(slice));
        if (ElapsedMs(sincePaint) >= cPaintEveryMs) {
            aMap.ReleaseGroupPaints(); // asks for the paint this turn of the event loop makes
            aMap.HoldGroupPaints();
            sincePaint.restart();
        }
        TurnEventLoop();
    }
    return !fAbort;
}

bool TLoadLayers_Async::LoadLayers(TMarkerMap* aMap, TLayers* aLayers) {
    if (!TLoadLayers_Custom::LoadLayers(aMap, aLayers))
        return false;
    bool result = true;
    fAbort = false;
    fLongestSliceMs = 0;
    const std::vector<TLayer*>& layers = aLayers->Layers();
    std::vector<QString> files;
    for (const TLayer* layer : layers) {
        const QString full = layer->GetFullFilename();
        files.push_back(IsMarkerFile(full) ? full : QString());
    }
    StartReader(files);
    if (OnBeforeLoadLayers)
        OnBeforeLoadLayers(this);
    Log(QStringLiteral("LoadLayers_Async: about to load %1 layers").arg(layers.size()), TLogLevel::llInfo);
    int loaded = 0;
    for (int index = 0; index < static_cast<int>(layers.size()); ++index) {
        if (fAbort)
            break;
        TLayer* layer = layers[static_cast<std::size_t>(index)];
        const QString name = layer->Filename();
        QElapsedTimer stopwatch;
        stopwatch.start();
        if (files[static_cast<std::size_t>(index)].isEmpty()) {
            result = false;
            const QFileInfo info(layer->GetFullFilename());
            if (info.exists() && !info.isReadable()) {
                LogWarning(
                    QStringLiteral("LoadLayers_Async: error loading %1, IOResult = %2").arg(name).arg(5));
            } else {
                Log(QStringLiteral("LoadLayers_Async: %1 is not a marker-file").arg(name), TLogLevel::llInfo);
                ReportError(QStringLiteral("Not a marker-file: %1").arg(name));
            }
            continue;
        }
        std::shared_ptr<TMarkerLayerData> data = WaitForLayer(index);
        if (!data)
            break; // aborted while waiting
        const TGroupType type = data->Settings ? data->Settings->GroupType() : TGroupType::gtNone;
        if (TestModus && !fTestGroupTypes.Contains(type)) {
            Log(QStringLiteral("LoadLayers_Async: can not load %1").arg(name), TLogLevel::llInfo);
            fShared->Layers[index] = nullptr; // its records are not needed
            continue;
        }
        if (data->Settings) {
            // The caption in the program's language, as GetGroupName gives it, without reading
            // the file again.
            data->Settings->Language = Language;
            layer->SetGroupname(data->Settings->GetCaption());
        }
        bool cancel = false;
        if (OnBeforeLoadLayer)
            OnBeforeLoadLayer(this, layer, cancel);
        if (cancel) {
            Log(QStringLiteral("LoadLayers_Async: skipped loading shapes for %1").arg(name),
                TLogLevel::llInfo);
            fShared->Layers[index] = nullptr; // its records are not needed
            continue;
        }
        layer->SetLoaded(false);
        layer->SetIsLoading(true);
        layer->SetShapes(nullptr);
        TECShapes* group = nullptr;
        bool complete = false;
        TGroupSettings* settings = nullptr;
        try {
            if (!data->Error.isEmpty())
                throw EQuillError(data->Error);
            TMarkerLayerBuilder builder(data, *aMap, Handlers);
            QElapsedTimer timer;
            timer.start();
            builder.Begin();
            NoteSlice(ElapsedMs(timer));
            TurnEventLoop();
            complete = BuildLayer(*aMap, builder, *data);
            if (complete && !data->Error.isEmpty()) // the rest of the file failed to read
                throw EQuillError(data->Error);
            group = builder.Group();
            settings = builder.Settings();
        } catch (const std::exception& e) {
            Log(QStringLiteral("LoadLayers_Async: error while loading markers: %1").arg(ExceptionMessage(e)),
                TLogLevel::llError);
            group = nullptr;
        }
        data.reset(); // the records are markers now
        fShared->Layers[index] = nullptr;
        layer->SetIsLoading(false);
        if (group && settings) {
            layer->SetShapes(group);
            settings->Layer = layer;
            settings->Language = Language;
            settings->TagString = QStringLiteral("canclear");
            layer->SetGroupType1(TGroupTypeHelper::ToString(settings->GroupType()));
            QElapsedTimer timer;
            timer.start();
            TECShapesHelper::MakeVisible(*group, layer->Visible());
            group->setVisible(layer->Visible());
            NoteSlice(ElapsedMs(timer));
        }
        if (group && settings && complete) {
            layer->SetLoadTime(stopwatch.elapsed());
            layer->SetLoaded(true);
            layer->SetErrorCode(0);
            ++loaded;
            if (OnProgress)
                OnProgress(this, static_cast<float>(layers.size()), static_cast<float>(index));
            if (OnAfterLoadLayer)
                OnAfterLoadLayer(this, layer);
            Log(QStringLiteral("LoadLayers_Async: loaded %1").arg(name), TLogLevel::llInfo);
        } else if (group) {
            // Stopped inside the layer: what was made stays for the map to clear, but the
            // layer is not loaded.
            result = false;
            layer->SetErrorCode(1);
            layer->SetErrorMessage(QStringLiteral("Operation aborted"));
        } else {
            result = false;
            if (!fAbort) {
                ReportError(QStringLiteral("Failed to load: %1").arg(name));
                Log(QStringLiteral("LoadLayers_Async: No shapes available: failed to load %1").arg(name),
                    TLogLevel::llInfo);
            }
        }
    }
    StopReader();
    if (fAbort) {
        result = false;
        ReportError(QStringLiteral("Operation aborted"));
        if (OnAbort)
            OnAbort(this);
    } else if (TestModus && loaded == 0 && !layers.empty()) {
        // A test run that loaded nothing tested nothing.
        result = false;
        Log(QStringLiteral("LoadLayers_Async: test mode loaded no layers"), TLogLevel::llWarning);
    }
    if (OnAfterLoadLayers)
        OnAfterLoadLayers(this);
    return result;
}
