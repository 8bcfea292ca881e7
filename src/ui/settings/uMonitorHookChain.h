#pragma once

// One monitor window's place in the handler chain of a shared engine object (the main queue,
// a reader thread, the parser consumer).
//
// A window that attaches saves the handler it finds, installs its own and passes calls on to
// the saved one. The engine copies the installed handler when it queues a call to the main
// thread, so a call may still arrive after the window has gone, and windows of one kind may
// be closed in any order. The handler the window installs therefore holds no window: it holds
// a shared link with the window's target (empty once the window let go) and the saved
// handler.
//
// Letting go (Remove):
// - when the object still holds this window's handler, the saved one is put back (with any
//   links of windows that have gone already skipped);
// - when a newer window has installed its handler on top, this link only passes calls on to
//   the saved handler from then on, and the newer window skips it when it lets go itself.
// Either way no call reaches a window that has let go, and once the last window of a chain has
// let go the object holds the handler it had before the first one attached.
//
// Main thread only: the handlers are called there, and the links are changed there.

#include <functional>
#include <memory>
#include <utility>

template <class Sig> class TMonitorHook;

template <class... A> class TMonitorHook<void(A...)> {
public:
    using TEvent = std::function<void(A...)>;
    using TGetter = std::function<TEvent()>;
    using TSetter = std::function<void(TEvent)>;

    TMonitorHook() = default;
    TMonitorHook(const TMonitorHook&) = delete;
    TMonitorHook& operator=(const TMonitorHook&) = delete;

    // Saves the handler that aGet returns and installs one that calls aTarget.
    void Install(const TGetter& aGet, const TSetter& aSet, TEvent aTarget) {
        auto link = std::make_shared<TLink>();
        link->Target = std::move(aTarget);
        link->Saved = aGet();
        fLink = link;
        aSet(TEvent(TFunctor{link}));
    }

    // Lets go of the object (see above). Nothing when not installed.
    void Remove(const TGetter& aGet, const TSetter& aSet) {
        if (!fLink)
            return;
        const TEvent current = aGet();
        if (LinkOf(current) == fLink)
            aSet(Unwrap(fLink->Saved));
        fLink->Target = nullptr;
        fLink.reset();
    }

    // Forgets the object without touching it (it is gone); calls still queued reach nothing.
    void Abandon() {
        if (fLink)
            fLink->Target = nullptr;
        fLink.reset();
    }

    bool Installed() const { return fLink != nullptr; }

    // The handler this window found when it attached (empty when none or not installed).
    const TEvent& Saved() const {
        static const TEvent none;
        return fLink ? fLink->Saved : none;
    }

    void CallSaved(A... aArgs) const {
        if (fLink && fLink->Saved)
            fLink->Saved(aArgs...);
    }

    // Whether aHandler is this window's handler or passes calls on to it.
    bool InChainOf(const TEvent& aHandler) const {
        if (!fLink)
            return false;
        for (auto link = LinkOf(aHandler); link; link = LinkOf(link->Saved))
            if (link == fLink)
                return true;
        return false;
    }

private:
    struct TLink {
        TEvent Target;
        TEvent Saved;
    };
    struct TFunctor {
        std::shared_ptr<TLink> Link;
        void operator()(A... aArgs) const {
            // The call may let the window go, which changes the link: work on copies.
            const std::shared_ptr<TLink> link = Link;
            if (link->Target) {
                const TEvent target = link->Target;
                target(aArgs...);
            } else if (link->Saved) {
                const TEvent saved = link->Saved;
                saved(aArgs...);
            }
        }
    };

    static std::shared_ptr<TLink> LinkOf(const TEvent& aHandler) {
        const TFunctor* f = aHandler.template target<TFunctor>();
        return f ? f->Link : nullptr;
    }
    // aHandler without the links in front of it whose windows have let go.
    static TEvent Unwrap(TEvent aHandler) {
        for (auto link = LinkOf(aHandler); link && !link->Target; link = LinkOf(aHandler))
            aHandler = link->Saved;
        return aHandler;
    }

    std::shared_ptr<TLink> fLink;
};
