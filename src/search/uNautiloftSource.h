#pragma once

// The webshop catalogue as a search source: one group, the catalogue, whose results point
// at its products.

#include "uSearchEngine.h"

class TCustomNautiloft;

class TNautiloftSource : public TCustomSource {
public:
    explicit TNautiloftSource(const QString& aTitle = QString()) : TCustomSource(aTitle) {}
    // Not owned; a facade busy fetching a product's details is left out of the search.
    TCustomNautiloft* Nautiloft = nullptr;

    int Search(const QString& aArgument, TSearchResults& aSearchResults, int aSearchResultLimit) override;
    std::uint64_t DataStamp() const override;
    // The product is still in the current catalogue (a catalogue update replaces them all).
    bool IsLive(const TSearchResult& aResult) const override;
};
