#pragma once

// The searchable texts of a list of objects, folded once (FoldForSearch) and kept in one
// buffer, so that a keystroke of search-as-you-type is one scan of that buffer instead of a
// look-up, decoding and folding of every field of every object.
//
// An object has any number of texts; it matches when one of them contains the folded search
// (the comparison TCustomSource::Matches makes). Empty texts are not added: they match
// nothing.

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class TSearchTexts {
public:
    void Clear();
    // Adds aText of the object aObject; the objects are numbered by the caller, added in
    // ascending order.
    void Add(int aObject, const QString& aText);
    // Drops the texts of the objects from aObjects on, for them to be added again.
    void Truncate(int aObjects);
    bool IsEmpty() const { return fEntries.empty(); }

    // The objects (ascending, each once) with a text that contains aFoldedSearch.
    std::vector<int> Matching(const QString& aFoldedSearch) const;

private:
    struct TEntry {
        std::uint32_t Start;
        std::uint32_t Object;
    };
    // Every text followed by a NUL, which no folded search holds, so a match never runs from
    // one text into the next.
    std::string fChars;
    std::vector<TEntry> fEntries;
};
