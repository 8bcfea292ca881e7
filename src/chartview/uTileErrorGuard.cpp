/*
 * Turns a burst of tile errors into at most one connection check and one question to the user.
 * MapErrorConnexion filters the error and claims the pending flag, RequestCheck delivers its
 * answer to HandleResult, and that either ends the matter or asks the user. Whichever step ends
 * the chain must reset the flag, or later errors would start no check. A refusal also sets the
 * time before which errors start no new check.
 */
#include "uTileErrorGuard.h"

#include "uBackgroundJobs.h"
#include "uChartViewGlobals.h"
#include "uCheckInternet.h"
#include "uConnectivityUtils.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uMainThread.h"

#include <QNetworkInterface>

TTileErrorGuard::TTileErrorGuard(TECNativeMap* aMap) : RequestCheck(DefaultRequest()), fMap(aMap) {}

bool TTileErrorGuard::IsOffline() const {
    return gMapOnlyLocal || (fMap && fMap->OnlyLocal());
}

// Needs a map: both callers test fMap before they ask for this text.
QString TTileErrorGuard::TimeoutsText() const {
    const TTileServerInfo& info = fMap->TileServerInfo();
    return QStringLiteral("(ConnectionTimeout=%1, ResponseTimeout=%2)")
        .arg(info.ConnexionTimeout)
        .arg(info.ResponseTimeout);
}

// A null aSender counts as a connection error, as there is no code to rule it out. The error is
// logged before the offline and suppression tests, so it shows in the log even when no check
// follows.
void TTileErrorGuard::MapErrorConnexion(const TTileErrorInfo* aSender) {
    if (aSender && aSender->ErrorCode != cConnectionErrorCode) {
        LogDetailed(QStringLiteral(
                        "TFrameMap.MapErrorConnexion - tile error ignored as connection error (X=%1, Y=%2, "
                        "Z=%3, ErrorCode=%4, OnlyLocal=%5)")
                        .arg(aSender->X)
                        .arg(aSender->Y)
                        .arg(aSender->Z)
                        .arg(aSender->ErrorCode)
                        .arg(IsOffline() ? QStringLiteral("True") : QStringLiteral("False")));
        return;
    }
    if (fMap && fMap->TileServer() != TTileServer::tsNone)
        LogDetailed(QStringLiteral("TFrameMap.MapErrorConnexion - error encountered ") + TimeoutsText());
    else
        LogWarning(QStringLiteral("TFrameMap.MapErrorConnexion - error encountered: no tileserver assigned"));

    if (IsOffline())
        return;
    // The time is invalid until the first refusal, so nothing is suppressed before that. After a
    // refusal at 12:00:00, an error at 12:00:29 is dropped and one at 12:00:30 goes on.
    if (fMapErrorConnexionPromptSuppressedUntil.isValid() && Now() < fMapErrorConnexionPromptSuppressedUntil)
        return;
    int expected = 0;
    // Moves the flag from 0 to 1 in one step; a further error of the burst finds 1 and leaves.
    if (!fInternetDoubleCheckPending.compare_exchange_strong(expected, 1))
        return;
    bool accepted = false;
    RunLogged("TFrameMap.MapErrorConnexion", [&] {
        // The token is tested before this is touched, since the answer may come after the guard is
        // destroyed.
        accepted =
            RequestCheck &&
            RequestCheck([this, alive = std::weak_ptr<int>(fAlive)](TInternetDoubleCheckResult aResult) {
                if (!alive.expired())
                    HandleResult(aResult);
            });
    });
    // No answer will come from a check that was missing or refused, so the flag is given back
    // here.
    if (!accepted)
        fInternetDoubleCheckPending.store(0);
}

// The returns inside the lambda leave just the lambda, so the reset at the end still runs for
// them. Once asked is true, the reset is up to the user's answer.
void TTileErrorGuard::HandleResult(TInternetDoubleCheckResult aResult) {
    bool asked = false;
    RunLogged("TFrameMap.MapErrorConnexion", [&] {
        switch (aResult) {
        case TInternetDoubleCheckResult::idcrUnknown:
            LogWarning(
                QStringLiteral("TFrameMap.MapErrorConnexion - CheckInternet.RequestInternetDoubleCheckAsync "
                               "reports unknown situation"));
            return;
        case TInternetDoubleCheckResult::idcrAvailable:
            return;
        case TInternetDoubleCheckResult::idcrNoNetwork:
        case TInternetDoubleCheckResult::idcrNoInternet:
            break;
        }
        // Tested again because the program may have gone offline while the check was running.
        if ((IsUpdateUnavailableDialogOpen && IsUpdateUnavailableDialogOpen()) || IsOffline() ||
            !OnAskWorkOffline)
            return;
        const QString why = aResult == TInternetDoubleCheckResult::idcrNoNetwork
                                ? QStringLiteral("no-network")
                                : QStringLiteral("no-internet");
        // Set before the call, as the answer may come back at once and reset the flag itself.
        // Whoever takes the question must call the answer function, or the flag stays set.
        asked = true;
        // The flag stays set until the user answered, so that the errors of the same outage
        // raise no second offer while this one is open.
        OnAskWorkOffline(aResult, [this, why, alive = std::weak_ptr<int>(fAlive)](bool aGoOffline) {
            if (alive.expired())
                return;
            RunLogged("TFrameMap.MapErrorConnexion", [&] {
                if (aGoOffline) {
                    if (OnSetOfflineWorking)
                        OnSetOfflineWorking(QStringLiteral("TFrameMap.MapErrorConnexion - Offline working "
                                                           "activated on user request due to %1")
                                                .arg(why));
                } else {
                    fMapErrorConnexionPromptSuppressedUntil = Now().addMSecs(cSuppressMs);
                }
            });
            fInternetDoubleCheckPending.store(0);
        });
    });
    if (!asked)
        fInternetDoubleCheckPending.store(0);
}

// Timeouts are just logged; they start no check and no question.
void TTileErrorGuard::MapTilesTimeout() {
    if (fMap && fMap->TileServer() != TTileServer::tsNone)
        LogWarning(QStringLiteral("TFrameMap.MapTilesTimeout - timeout encountered ") + TimeoutsText());
    else
        LogWarning(QStringLiteral("TFrameMap.MapTilesTimeout - timeout encountered: no tileserver assigned"));
}

TInternetDoubleCheckRequest TTileErrorGuard::DefaultRequest() {
    return [](TInternetDoubleCheckDone aDone) {
        // The program's connectivity checker asks its own probe hosts, one check at a time;
        // without it (a map frame on its own) the network and the connectivity address answer.
        if (CheckInternet)
            return CheckInternet->RequestInternetDoubleCheckAsync(nullptr, std::move(aDone));
        StartBackgroundJob([aDone] {
            // Stays unknown if the probe ends early. The result is queued outside the guarded
            // part, so that HandleResult still gets an answer and can reset the flag.
            TInternetDoubleCheckResult result = TInternetDoubleCheckResult::idcrUnknown;
            RunLogged("TFrameMap.InternetDoubleCheck", [&] {
                bool network = false;
                for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
                    const auto flags = nic.flags();
                    // Loopback is left out because it can be up and running without any network.
                    if (flags.testFlag(QNetworkInterface::IsUp) &&
                        flags.testFlag(QNetworkInterface::IsRunning) &&
                        !flags.testFlag(QNetworkInterface::IsLoopBack))
                        network = true;
                }
                // The second probe runs only if the first one fails, so a working connection costs
                // a single probe.
                if (!network)
                    result = TInternetDoubleCheckResult::idcrNoNetwork;
                else // twice, so that one lost answer does not count as an outage
                    result = TConnectivityUtils::IsConnected() || TConnectivityUtils::IsConnected()
                                 ? TInternetDoubleCheckResult::idcrAvailable
                                 : TInternetDoubleCheckResult::idcrNoInternet;
            });
            QueueToMain([aDone, result] { aDone(result); });
        });
        return true;
    };
}
