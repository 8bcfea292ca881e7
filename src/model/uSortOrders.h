#pragma once

#include <cstdint>

// Orders in which the settings pages list documents; lists store the chosen order as its
// ordinal (0 = soNone) and leave the sorting itself to the page.
enum class TSortOrder : std::int32_t {
    soNone,
    soAZ,
    soZA,
    soOldestFirst,
    soNewestFirst,
    soLongestFirst,
    soShortestFirst,
};

// The order for a stored ordinal; anything out of range gives soNone.
inline TSortOrder TSortOrderFromOrdinal(std::int32_t aOrdinal) {
    if (aOrdinal < static_cast<std::int32_t>(TSortOrder::soNone) ||
        aOrdinal > static_cast<std::int32_t>(TSortOrder::soShortestFirst))
        return TSortOrder::soNone;
    return static_cast<TSortOrder>(aOrdinal);
}
