#pragma once

// A value a test sets on its own thread and a loopback server reads on its thread. The two
// meet only through the socket, which the thread sanitizer does not count as an order, so the
// value is handed over under a lock.

#include <mutex>
#include <utility>

template <class T> class TLockedValue {
public:
    TLockedValue(T aValue = T()) : fValue(std::move(aValue)) {}
    TLockedValue& operator=(T aValue) {
        std::lock_guard lock(fLock);
        fValue = std::move(aValue);
        return *this;
    }
    T Get() const {
        std::lock_guard lock(fLock);
        return fValue;
    }
    operator T() const { return Get(); }

private:
    mutable std::mutex fLock;
    T fValue;
};
