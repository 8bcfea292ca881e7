/*
 * Puts a page's question to the connectivity checker and brings the yes or no back, letting
 * through only the answer to the latest question. Both Ask overloads wrap the page's callback with
 * Newest, pass it to the matching free function and let a guard withdraw the question if that call
 * throws. The question number and the asking flag sit in a shared state which the callbacks hold
 * weakly, so an answer may arrive after its asker is destroyed.
 */
#include "uServiceQuestion.h"

#include "uMainThread.h"

#include <QPointer>

namespace {

// "No" as a checker would give it: later, on the main thread, unless the context has gone.
void AnswerNo(QObject* aContext, TOnServiceAnswer aOnAnswer) {
    // A cleared QPointer looks the same as one that was null from the start, so hasContext records
    // which it was. Without it, a caller that passes no context would never hear its "no".
    QueueToMain([context = QPointer<QObject>(aContext), hasContext = aContext != nullptr,
                 answer = std::move(aOnAnswer)] {
        if (hasContext && !context)
            return;
        answer(false);
    });
}

} // namespace

void AskServiceAvailable(TCheckInternet* aChecker, TInternetService aService, QObject* aContext,
                         TOnServiceAnswer aOnAnswer) {
    if (!aOnAnswer)
        return;
    if (!aChecker)
        return AnswerNo(aContext, std::move(aOnAnswer));
    aChecker->RequestServiceAvailableAsync(
        aService, aContext, [answer = std::move(aOnAnswer)](const QString&, std::uint16_t, bool aAvailable) {
            answer(aAvailable);
        });
}

void AskServicesAvailable(TCheckInternet* aChecker, TInternetServices aServices, QObject* aContext,
                          TOnServiceAnswer aOnAnswer) {
    if (!aOnAnswer)
        return;
    if (!aChecker)
        return AnswerNo(aContext, std::move(aOnAnswer));
    aChecker->RequestServicesAvailableAsync(
        aServices, aContext,
        [answer = std::move(aOnAnswer)](bool aAvailable, TInternetServices) { answer(aAvailable); });
}

TOnServiceAnswer TServiceQuestion::Newest(TOnServiceAnswer aOnAnswer) {
    // With question 1 out, a second call makes the counter 2; the answer to 1 then compares 1 with
    // 2 and returns, leaving Asking true for question 2.
    const std::uint64_t question = ++fState->Question;
    fState->Asking = true;
    return [state = std::weak_ptr<TState>(fState), question, answer = std::move(aOnAnswer)](bool aAvailable) {
        const std::shared_ptr<TState> current = state.lock();
        if (!current || current->Question != question)
            return; // a newer question is out, or the asker has gone
        // Cleared before the callback runs, because the callback may ask again and that new
        // question must keep its own true flag.
        current->Asking = false;
        if (answer)
            answer(aAvailable);
    };
}

void TServiceQuestion::Forget() {
    ++fState->Question;
    fState->Asking = false;
}

namespace {

// A checker that raises asked nothing: the question is not left out for good.
class TAskGuard {
public:
    explicit TAskGuard(TServiceQuestion& aQuestion) : fQuestion(aQuestion) {}
    ~TAskGuard() {
        if (!fAsked)
            fQuestion.Forget();
    }
    TAskGuard(const TAskGuard&) = delete;
    TAskGuard& operator=(const TAskGuard&) = delete;
    void Asked() { fAsked = true; }

private:
    TServiceQuestion& fQuestion;
    bool fAsked = false;
};

} // namespace

void TServiceQuestion::Ask(TCheckInternet* aChecker, TInternetService aService, QObject* aContext,
                           TOnServiceAnswer aOnAnswer) {
    // The wrapper is never empty, even when aOnAnswer is, so the free function does not return
    // early and Asking still ends with the answer.
    TOnServiceAnswer answer = Newest(std::move(aOnAnswer));
    TAskGuard guard(*this);
    AskServiceAvailable(aChecker, aService, aContext, std::move(answer));
    guard.Asked();
}

void TServiceQuestion::Ask(TCheckInternet* aChecker, TInternetServices aServices, QObject* aContext,
                           TOnServiceAnswer aOnAnswer) {
    TOnServiceAnswer answer = Newest(std::move(aOnAnswer));
    TAskGuard guard(*this);
    AskServicesAvailable(aChecker, aServices, aContext, std::move(answer));
    guard.Asked();
}
