#pragma once

// A thread-safe set of 64-bit tile keys with a bound on its size.
//
// The tile search keeps two of these: the keys no downloaded area holds (asked on every tile
// request, from every tile thread) and the keys whose miss was already logged. Both grow with
// every distinct tile the map asks for outside the areas, so a list searched from the front
// would slow every request down and never stop growing. Here the keys are spread over
// independently locked hash sets; a set that reaches its share of the bound is emptied, which
// costs at most one more search for each key it held.
//
// AddId can be tied to a generation: the key is then only taken while the owner's generation
// is still that value. The tile search uses this so that a miss found on a view of the areas
// from before a change (a new area installed) is not remembered after the change emptied it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_set>
#include <vector>

class TAlreadyLoggedList {
public:
    // aMaxCount: the bound on the number of keys held (at least one per part).
    explicit TAlreadyLoggedList(std::size_t aMaxCount = 262144);
    TAlreadyLoggedList(const TAlreadyLoggedList&) = delete;
    TAlreadyLoggedList& operator=(const TAlreadyLoggedList&) = delete;

    // True when the key was added, false when it was there already.
    bool AddId(std::int64_t aId);
    // As AddId, but only while aGeneration still equals the value aCurrent holds. The owner
    // changes aCurrent before it calls Clear, so a key added on an older view is never kept.
    bool AddId(std::int64_t aId, std::uint64_t aGeneration, const std::atomic<std::uint64_t>& aCurrent);
    bool IsLogged(std::int64_t aId) const;
    std::size_t Count() const;
    // The keys, in no particular order.
    std::vector<std::int64_t> Snapshot() const;
    void Clear();
    std::size_t MaxCount() const { return fPartMax * cParts; }

private:
    static constexpr std::size_t cParts = 16;
    struct TPart {
        mutable std::mutex Lock;
        std::unordered_set<std::int64_t> Ids;
    };
    TPart& PartOf(std::int64_t aId) const;
    bool Insert(TPart& aPart, std::int64_t aId);

    std::size_t fPartMax;
    mutable TPart fParts[cParts];
};
