#pragma once

#include <atomic>
#include <functional>

// Hands work to the main thread's event loop. QueueToMain never waits; SyncToMain waits
// until the call has run and must not be called from the main thread itself (it runs the
// call directly there, so that no caller can deadlock on itself).
void QueueToMain(std::function<void()> aCall);
void SyncToMain(const std::function<void()>& aCall);
bool IsMainThread();

// The way out for workers that wait on the main thread for an owner that may go: the owner
// closes the gate (on the main thread) before it waits for its workers without handling
// events. A SyncToMain through a closed gate runs nothing and returns false, and so does one
// that was already waiting, unless its call had begun; otherwise it returns true once the call
// has run. The gate must outlive the workers that use it.
class TMainCallGate {
public:
    void Close() { fClosed.store(true); }
    bool Closed() const { return fClosed.load(); }

private:
    std::atomic<bool> fClosed{false};
};
bool SyncToMain(const std::function<void()>& aCall, const TMainCallGate& aGate);
