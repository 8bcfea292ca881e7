#pragma once

// Work that waits (on the network, on the disk) runs off the main thread on a pool of its own.
//
// Not on Qt's global thread pool: Qt's raster painter splits its larger fills and scaled image
// copies over that pool and keeps the main thread waiting until every part is done. A job that
// waits there (a connection that times out, a download) holds up each repaint that finds the
// pool's threads taken, for as long as the job still waits; the pool has one thread per
// processor the program may use, so on a small machine, or one the program shares with others,
// a single such job freezes the window.

#include <functional>

// Runs aJob on a pool thread. Any thread. A job reports back through QueueToMain; it catches
// and logs its own failures (no exception may leave it).
void StartBackgroundJob(std::function<void()> aJob);
// Waits until every job started so far has ended, at most aTimeoutMs (−1: however long); true
// when they all have. The end of the application waits for them itself.
bool WaitForBackgroundJobs(int aTimeoutMs = -1);
