#pragma once

// Loads every layer of the layer list onto the map, one after the other, without freezing the
// window: a worker thread reads and parses the files (at most a few layers ahead) and hands
// each one's plain data to the main thread as a queued call; the main thread makes the
// markers in slices of a few milliseconds each and lets the event loop run between them, so
// the user can work, and stop the load, meanwhile.
//
// A large layer is handed over in chunks of records as the reader gets through it, so the
// markers are being made while the rest of the file is still read.
//
// A layer counts as loaded only when all its markers were made: a load aborted inside a layer
// leaves that layer with the markers made so far, not marked loaded and with an error. In test
// mode a load that loaded no layer at all is a failure, not a success.

#include "uLoadLayers_Custom.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

class TLoadLayers_Async : public TLoadLayers_Custom {
public:
    TLoadLayers_Async();
    ~TLoadLayers_Async() override;

    bool LoadLayers(TMarkerMap* aMap, TLayers* aLayers) override;

    // Main-thread time given to one slice of marker making, by the clock (each slice makes at
    // least a few markers, however small the budget).
    double SliceBudgetMs = 8.0;
    // The longest stretch of the last load that the main thread spent without returning to
    // the event loop, in milliseconds.
    double LongestSliceMs() const { return fLongestSliceMs; }

protected:
    void SetAbort() override;

private:
    struct TShared;
    void StartReader(const std::vector<QString>& aFiles);
    void StopReader();
    std::shared_ptr<TMarkerLayerData> WaitForLayer(int aIndex);
    bool BuildLayer(TMarkerMap& aMap, TMarkerLayerBuilder& aBuilder, const TMarkerLayerData& aData);
    void NoteSlice(double aMs);

    std::shared_ptr<TShared> fShared;
    std::thread fReader;
    double fLongestSliceMs = 0;
};
