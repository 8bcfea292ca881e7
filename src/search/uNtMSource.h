#pragma once

// The notices to mariners as a search source: one group, the notices list, whose results
// point at its notices.

#include "uSearchEngine.h"

class TNotices;

class TNtMSource : public TCustomSource {
public:
    explicit TNtMSource(const QString& aTitle = QString()) : TCustomSource(aTitle) {}
    // Owned by the settings root; a list being updated is left out of the search.
    TNotices* Notices = nullptr;

    int Search(const QString& aArgument, TSearchResults& aSearchResults, int aSearchResultLimit) override;
    std::uint64_t DataStamp() const override;
    // The notice is still in the list (a merge of fetched notices frees the ones it drops).
    bool IsLive(const TSearchResult& aResult) const override;
};
