#pragma once

// Makes one fix out of the own ship's per-value changes. The own-ship object announces every
// changed navigation value with the whole current fix, so the position, speed and course of
// one sentence arrive as up to three changes with the same time. The changes are collected
// and handed on once: when a change with another time arrives (a new fix), or at the latest
// when the main thread's queue reaches the call queued with the first change — after every
// value of that sentence has been published.
//
// Main thread only.

#include "uDateTime.h"

#include <functional>
#include <memory>

struct TNavigationFix {
    TDateTime DateTimeUTC = 0;
    double Lat = 0;
    double Lng = 0;
    double SoG = 0;
    double CoG = 0;
    double CtS = 0;
};

class TFixDispatch {
public:
    using TDispatchProc = std::function<void(const TNavigationFix& aFix)>;

    explicit TFixDispatch(TDispatchProc aDispatch);
    ~TFixDispatch();
    TFixDispatch(const TFixDispatch&) = delete;
    TFixDispatch& operator=(const TFixDispatch&) = delete;

    void Take(const TNavigationFix& aFix);
    // Hands on a collected fix now (nothing when none waits).
    void Flush();
    bool Pending() const { return fPending; }
    int Dispatched() const { return fDispatched; }

private:
    TDispatchProc fDispatch;
    TNavigationFix fFix;
    bool fPending = false;
    bool fQueued = false;
    int fDispatched = 0;
    std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
};
