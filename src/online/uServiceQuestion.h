#pragma once

// What a page asks the connectivity checker before it offers an online function.
//
// AskServiceAvailable answers whether one service (or a set of services) can be reached. Without
// a checker the answer is "no". Either way the answer comes on the main thread after the call has
// returned, and never when the context given (the page) has gone by then.
//
// TServiceQuestion is a page's own line of questions: a page asks again whenever what it shows
// may have changed, and only the answer to the newest question counts; an older one that comes
// late is left unheard. Forget leaves the question still out unheard too (the page moved on).
// An answer that comes after the TServiceQuestion itself has gone is dropped. A checker that
// raises while asked leaves the raise to the caller, and the question counts as forgotten.
//
// Main thread only.

#include "uCheckInternet.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

using TOnServiceAnswer = std::function<void(bool aAvailable)>;

void AskServiceAvailable(TCheckInternet* aChecker, TInternetService aService, QObject* aContext,
                         TOnServiceAnswer aOnAnswer);
void AskServicesAvailable(TCheckInternet* aChecker, TInternetServices aServices, QObject* aContext,
                          TOnServiceAnswer aOnAnswer);

class TServiceQuestion {
public:
    // Asks aChecker about aService; aOnAnswer hears the answer if no newer question was asked and
    // Forget was not called meanwhile.
    void Ask(TCheckInternet* aChecker, TInternetService aService, QObject* aContext,
             TOnServiceAnswer aOnAnswer);
    void Ask(TCheckInternet* aChecker, TInternetServices aServices, QObject* aContext,
             TOnServiceAnswer aOnAnswer);
    // A new question, for a caller that asks in its own way: the answer given to the result
    // reaches aOnAnswer on the same terms as above.
    TOnServiceAnswer Newest(TOnServiceAnswer aOnAnswer);
    void Forget();
    // The newest question is out and not yet answered.
    bool Asking() const { return fState->Asking; }

private:
    struct TState {
        std::uint64_t Question = 0;
        bool Asking = false;
    };
    std::shared_ptr<TState> fState = std::make_shared<TState>();
};
