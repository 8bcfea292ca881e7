#pragma once

#include <functional>

// Hands work to the main thread's event loop. QueueToMain never waits; SyncToMain waits
// until the call has run and must not be called from the main thread itself (it runs the
// call directly there, so that no caller can deadlock on itself).
void QueueToMain(std::function<void()> aCall);
void SyncToMain(const std::function<void()>& aCall);
bool IsMainThread();
