#pragma once

// What the map frame does when tiles fail to load: a connection failure (error code 777) may
// mean the internet is gone, so the connection is checked twice off the main thread, and
// when it is really gone the user is offered to work offline, at most once per 30 seconds
// after a refusal. Failures arrive in bursts (one per tile): only one check runs at a time,
// and every other error of the burst is dropped without waiting for anything.
//
// Main thread only, apart from what the check does on its own thread; its answer must come
// back to the main thread (the default check queues it there).

#include "uCheckInternet.h"
#include "uECNativeMap.h"

#include <QDateTime>

#include <atomic>
#include <functional>
#include <memory>

using TInternetDoubleCheckDone = std::function<void(TInternetDoubleCheckResult)>;
// Starts a check; false when it was not accepted (then aDone is never called).
using TInternetDoubleCheckRequest = std::function<bool(TInternetDoubleCheckDone aDone)>;

class TTileErrorGuard {
public:
    static constexpr int cConnectionErrorCode = 777;
    static constexpr int cSuppressMs = 30000;

    explicit TTileErrorGuard(TECNativeMap* aMap);

    // The check: by default a pool task that probes the network and the connectivity address
    // and queues its answer to the main thread.
    TInternetDoubleCheckRequest RequestCheck;
    // Offers offline working for this result; the answer (true: go offline) may come later.
    std::function<void(TInternetDoubleCheckResult, std::function<void(bool)>)> OnAskWorkOffline;
    // The user agreed: the shell switches to offline working with this reason.
    std::function<void(const QString& aReason)> OnSetOfflineWorking;
    // True while the dialog that reports an unavailable update is open.
    std::function<bool()> IsUpdateUnavailableDialogOpen;
    // Time source, for the 30 s suppression.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTimeUtc(); };

    void MapErrorConnexion(const TTileErrorInfo* aSender);
    void MapTilesTimeout();

    bool CheckPending() const { return fInternetDoubleCheckPending.load() != 0; }
    QDateTime SuppressedUntil() const { return fMapErrorConnexionPromptSuppressedUntil; }

    static TInternetDoubleCheckRequest DefaultRequest();

private:
    bool IsOffline() const;
    void HandleResult(TInternetDoubleCheckResult aResult);
    QString TimeoutsText() const;

    TECNativeMap* fMap;
    // Answers that come back after the guard is gone find their token expired.
    std::shared_ptr<int> fAlive = std::make_shared<int>(0);
    std::atomic<int> fInternetDoubleCheckPending{0};
    QDateTime fMapErrorConnexionPromptSuppressedUntil;
};
