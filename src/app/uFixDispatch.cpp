/*
 * Merges fixes with the same DateTimeUTC, the latest values winning, and hands the result to the
 * callback from Take, Flush or a queued call.
 */
#include "uFixDispatch.h"

#include "uMainThread.h"

TFixDispatch::TFixDispatch(TDispatchProc aDispatch) : fDispatch(std::move(aDispatch)) {}

TFixDispatch::~TFixDispatch() {
    *fAlive = false;
}

void TFixDispatch::Take(const TNavigationFix& aFix) {
    if (fPending && aFix.DateTimeUTC != fFix.DateTimeUTC)
        Flush();
    fFix = aFix;
    fPending = true;
    if (fQueued)
        return;
    fQueued = true;
    std::weak_ptr<bool> alive = fAlive;
    QueueToMain([this, alive] {
        const auto a = alive.lock();
        if (!a || !*a)
            return;
        fQueued = false;
        Flush();
    });
}

void TFixDispatch::Flush() {
    if (!fPending)
        return;
    fPending = false;
    ++fDispatched;
    // The copy and the cleared flag let the callback call Take again without changing the fix it
    // is reading.
    const TNavigationFix fix = fFix;
    if (fDispatch)
        fDispatch(fix);
}
