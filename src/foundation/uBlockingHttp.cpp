#include "uBlockingHttp.h"

#include <QEventLoop>

THttpOutcome RunHttpCall(const THttpCall& aCall) {
    THttpOutcome outcome;
    QEventLoop loop;
    // Owned here, not deleted later: a plain thread runs no event loop after this one, so a
    // deferred deletion would never happen there.
    THttpRequest request(aCall, [&](const THttpOutcome& aOutcome) {
        outcome = aOutcome;
        loop.quit();
    });
    request.Begin();
    if (!request.Done())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return outcome;
}
