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

#include <QString>

// Every order but soNone, in ordinal order.
inline constexpr TSortOrder AllSortOrders[] = {TSortOrder::soAZ,           TSortOrder::soZA,
                                               TSortOrder::soOldestFirst,  TSortOrder::soNewestFirst,
                                               TSortOrder::soLongestFirst, TSortOrder::soShortestFirst};

struct TSortOrderHelper {
    // The member's identifier ("soAZ", "soOldestFirst", …).
    static QString ToString(TSortOrder aValue) {
        static const char* const cNames[] = {
            "soNone", "soAZ", "soZA", "soOldestFirst", "soNewestFirst", "soLongestFirst", "soShortestFirst"};
        const auto i = static_cast<std::int32_t>(aValue);
        return i >= 0 && i < 7 ? QString::fromLatin1(cNames[i]) : QString();
    }
    // The order whose identifier equals the text exactly (letter case counts); soNone else.
    static TSortOrder FromString(const QString& aText) {
        for (TSortOrder order : AllSortOrders)
            if (ToString(order) == aText)
                return order;
        return TSortOrder::soNone;
    }
};
