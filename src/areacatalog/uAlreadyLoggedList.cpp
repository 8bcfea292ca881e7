#include "uAlreadyLoggedList.h"

#include <algorithm>

TAlreadyLoggedList::TAlreadyLoggedList(std::size_t aMaxCount)
    : fPartMax(std::max<std::size_t>(1, aMaxCount / cParts)) {}

TAlreadyLoggedList::TPart& TAlreadyLoggedList::PartOf(std::int64_t aId) const {
    // Neighbouring tiles have neighbouring keys: mix the bits so they spread over the parts.
    std::uint64_t h = std::uint64_t(aId) * 0x9E3779B97F4A7C15ull;
    return fParts[(h >> 59) & (cParts - 1)];
}

bool TAlreadyLoggedList::Insert(TPart& aPart, std::int64_t aId) {
    if (aPart.Ids.count(aId) != 0)
        return false;
    if (aPart.Ids.size() >= fPartMax)
        aPart.Ids.clear();
    aPart.Ids.insert(aId);
    return true;
}

bool TAlreadyLoggedList::AddId(std::int64_t aId) {
    TPart& part = PartOf(aId);
    std::lock_guard guard(part.Lock);
    return Insert(part, aId);
}

bool TAlreadyLoggedList::AddId(std::int64_t aId, std::uint64_t aGeneration,
                               const std::atomic<std::uint64_t>& aCurrent) {
    TPart& part = PartOf(aId);
    std::lock_guard guard(part.Lock);
    // Tested under the part's lock: a Clear that follows the change of generation empties
    // this part only after this insertion, or the test here already sees the new value.
    if (aCurrent.load() != aGeneration)
        return false;
    return Insert(part, aId);
}

bool TAlreadyLoggedList::IsLogged(std::int64_t aId) const {
    const TPart& part = PartOf(aId);
    std::lock_guard guard(part.Lock);
    return part.Ids.count(aId) != 0;
}

std::size_t TAlreadyLoggedList::Count() const {
    std::size_t count = 0;
    for (const TPart& part : fParts) {
        std::lock_guard guard(part.Lock);
        count += part.Ids.size();
    }
    return count;
}

std::vector<std::int64_t> TAlreadyLoggedList::Snapshot() const {
    std::vector<std::int64_t> ids;
    for (const TPart& part : fParts) {
        std::lock_guard guard(part.Lock);
        ids.insert(ids.end(), part.Ids.begin(), part.Ids.end());
    }
    return ids;
}

void TAlreadyLoggedList::Clear() {
    for (TPart& part : fParts) {
        std::lock_guard guard(part.Lock);
        part.Ids.clear();
    }
}
