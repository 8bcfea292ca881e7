#pragma once

// An event of the cloud account client: one handler at a time, remembered together with the
// object that installed it, so that object can take its own handler away again without
// touching one that somebody else has installed since.

#include <functional>
#include <utility>

template <class... TArgs> class TZevroEvent {
public:
    using THandler = std::function<void(TArgs...)>;

    void Set(THandler aHandler, const void* aOwner = nullptr) {
        fHandler = std::move(aHandler);
        fOwner = fHandler ? aOwner : nullptr;
    }
    void Clear() { Set({}); }
    // Removes the handler when aOwner installed it.
    void ClearIfOwner(const void* aOwner) {
        if (aOwner && fOwner == aOwner)
            Clear();
    }
    const void* Owner() const { return fOwner; }
    explicit operator bool() const { return static_cast<bool>(fHandler); }
    // Calls a copy, so the handler may replace itself while it runs.
    void operator()(TArgs... aArgs) const {
        if (const THandler handler = fHandler)
            handler(aArgs...);
    }

private:
    THandler fHandler;
    const void* fOwner = nullptr;
};
