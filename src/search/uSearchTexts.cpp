#include "uSearchTexts.h"

#include "uSearchEngine.h"

#include <cstring>
#include <string_view>

void TSearchTexts::Clear() {
    fChars.clear();
    fEntries.clear();
}

void TSearchTexts::Add(int aObject, const QString& aText) {
    if (aText.isEmpty())
        return;
    // Folded texts hold ASCII only: what is not becomes "?".
    const QString folded = FoldForSearch(aText);
    fEntries.push_back({static_cast<std::uint32_t>(fChars.size()), static_cast<std::uint32_t>(aObject)});
    for (const QChar c : folded)
        fChars += static_cast<char>(c.unicode());
    fChars += '\0';
}

std::vector<int> TSearchTexts::Matching(const QString& aFoldedSearch) const {
    std::vector<int> objects;
    std::string needle;
    needle.reserve(static_cast<std::size_t>(aFoldedSearch.size()));
    for (const QChar c : aFoldedSearch) {
        // A folded search is ASCII too; anything else (or a NUL) is in no folded text.
        if (c.unicode() == 0 || c.unicode() >= 0x80)
            return objects;
        needle += static_cast<char>(c.unicode());
    }
    if (needle.empty()) {
        // Every non-empty text contains the empty search.
        for (const TEntry& e : fEntries)
            if (objects.empty() || objects.back() != static_cast<int>(e.Object))
                objects.push_back(static_cast<int>(e.Object));
        return objects;
    }
    const char* const begin = fChars.data();
    const char* const end = begin + fChars.size();
    auto entry = fEntries.begin();
    const char* from = begin;
    while (from < end) {
        const void* hit = ::memmem(from, static_cast<std::size_t>(end - from), needle.data(), needle.size());
        if (!hit)
            break;
        const auto at = static_cast<std::uint32_t>(static_cast<const char*>(hit) - begin);
        // The text the hit lies in: the last that starts at or before it. Hits come in order,
        // so the walk over the entries goes once through them whatever the number of hits.
        while (entry + 1 != fEntries.end() && (entry + 1)->Start <= at)
            ++entry;
        const auto object = static_cast<int>(entry->Object);
        objects.push_back(object);
        // On past the object's other texts: it is listed once.
        while (entry != fEntries.end() && static_cast<int>(entry->Object) == object)
            ++entry;
        if (entry == fEntries.end())
            break;
        from = begin + entry->Start;
    }
    return objects;
}
