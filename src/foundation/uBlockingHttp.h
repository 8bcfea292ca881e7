#pragma once

// One HTTP request run to its end on the calling thread, for the services that work on worker
// threads (area downloads, update tasks, probes, the account client's calls): the core's
// request (uHttpRequest.h) on a local event loop of that thread. Works on QThreads, pool
// threads and plain std::threads alike. The main thread never calls it: it would nest an event
// loop there; it starts a THttpRequest and takes the answer in its callback.

#include "uHttpRequest.h"

THttpOutcome RunHttpCall(const THttpCall& aCall);
