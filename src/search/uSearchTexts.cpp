#include "uSearchTexts.h"

#include "uSearchEngine.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The first place of aNeedle (not empty) in [aFrom, aEnd), or null: what memmem gives. A
// keystroke scans every searchable text of the chart for a needle of a few letters, and
// memmem takes short needles a byte at a time; here sixteen places at once are tested on the
// needle's first and last letter, and only those that have both are compared in full.
const char* Find(const char* aFrom, const char* aEnd, std::string_view aNeedle) {
    const std::size_t length = aNeedle.size();
    if (static_cast<std::size_t>(aEnd - aFrom) < length)
        return nullptr;
    if (length == 1)
        return static_cast<const char*>(
            std::memchr(aFrom, aNeedle.front(), static_cast<std::size_t>(aEnd - aFrom)));
    const char* at = aFrom;
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(aNeedle.front());
    const __m128i last = _mm_set1_epi8(aNeedle.back());
    // Places before stop can start a match; a block of sixteen of them reads up to its last
    // place's last letter, which is before aEnd while at + 16 <= stop.
    const char* const stop = aEnd - length + 1;
    while (stop - at >= 16) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + length - 1));
        auto candidates = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
        while (candidates != 0) {
            const char* const place = at + std::countr_zero(candidates);
            // The letters between the first and the last, in place: a call here would cost
            // more than the few letters of a search.
            std::size_t i = 1;
            while (i + 1 < length && place[i] == aNeedle[i])
                ++i;
            if (i + 1 >= length)
                return place;
            candidates &= candidates - 1;
        }
        at += 16;
    }
#endif
    return static_cast<const char*>(
        ::memmem(at, static_cast<std::size_t>(aEnd - at), aNeedle.data(), aNeedle.size()));
}

} // namespace

void TSearchTexts::Clear() {
    fChars.clear();
    fEntries.clear();
}

void TSearchTexts::Truncate(int aObjects) {
    const auto first =
        std::lower_bound(fEntries.begin(), fEntries.end(), static_cast<std::uint32_t>(std::max(aObjects, 0)),
                         [](const TEntry& aEntry, std::uint32_t aObject) { return aEntry.Object < aObject; });
    if (first == fEntries.end())
        return;
    fChars.resize(first->Start);
    fEntries.erase(first, fEntries.end());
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
        const char* const hit = Find(from, end, needle);
        if (!hit)
            break;
        const auto at = static_cast<std::uint32_t>(hit - begin);
        // The text the hit lies in: the last that starts at or before it. Hits come in order,
        // so the entries are searched from the last one on, in steps that double until one
        // starts past the hit: a few steps when hits are close, a few more when they are far.
        std::ptrdiff_t step = 1;
        while (fEntries.end() - entry > 1) {
            const auto probe = entry + std::min(step, fEntries.end() - entry - 1);
            if (probe->Start > at) {
                entry = std::upper_bound(
                            entry + 1, probe, at,
                            [](std::uint32_t aAt, const TEntry& aEntry) { return aAt < aEntry.Start; }) -
                        1;
                break;
            }
            entry = probe;
            step *= 2;
        }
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
