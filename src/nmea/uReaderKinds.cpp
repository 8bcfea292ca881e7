/*
 * Holds one table from source class name to time-out and reader factory, which RegisterReaderKind
 * fills and FindReaderKind copies from, both under one lock.
 */
#include "uReaderKinds.h"

#include <map>
#include <mutex>

namespace {

std::mutex gKindsLock;

std::map<QString, TReaderKind>& Kinds() {
    // Built on first use, so registrations during static initialisation find it ready.
    static std::map<QString, TReaderKind> kinds;
    return kinds;
}

} // namespace

void RegisterReaderKind(const QString& aSourceClassName, std::uint32_t aNoDataTimeOut,
                        TReaderFactory aFactory) {
    std::lock_guard guard(gKindsLock);
    Kinds()[aSourceClassName] = TReaderKind{aNoDataTimeOut, std::move(aFactory)};
}

std::optional<TReaderKind> FindReaderKind(const QString& aSourceClassName) {
    std::lock_guard guard(gKindsLock);
    const auto it = Kinds().find(aSourceClassName);
    if (it == Kinds().end())
        return std::nullopt;
    return it->second;
}
