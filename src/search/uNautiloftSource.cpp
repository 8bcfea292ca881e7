/*
 * Searches the product names of a webshop catalogue and lists the hits as one group. The catalogue
 * is reached through the Nautiloft pointer on each call, and without it there are no hits, a zero
 * stamp and no live results. Results hold plain addresses of products, so DataStamp and IsLive
 * both work from the addresses of the products now in the catalogue.
 */
#include "uNautiloftSource.h"

#include "uCustomNautiloft.h"
#include "uNautiloftTypes.h"

namespace {

// Keeps a catalogue update from swapping the catalogue while it is read.
class TCatalogView {
public:
    explicit TCatalogView(TCatalogItems& aCatalog) : fCatalog(aCatalog) { fCatalog.BeginView(); }
    ~TCatalogView() { fCatalog.EndView(); }
    TCatalogView(const TCatalogView&) = delete;
    TCatalogView& operator=(const TCatalogView&) = delete;

private:
    TCatalogItems& fCatalog;
};

} // namespace

int TNautiloftSource::Search(const QString& aArgument, TSearchResults& aSearchResults,
                             int aSearchResultLimit) {
    Count = 0;
    if (!Nautiloft || Nautiloft->IsUpdating())
        return 0;
    TCatalogItems* catalog = Nautiloft->Catalog();
    if (!catalog)
        return 0;
    // Held until the function returns, so the item references taken in the loop stay covered
    // through the sort.
    const TCatalogView view(*catalog);
    StartWatch();
    const bool all = aArgument == QLatin1String("*");
    const QString folded = FoldForSearch(aArgument);
    // The group is added before the first match is known, so a search without hits still leaves an
    // empty group.
    TSourceSearchResults* results = aSearchResults.Add(catalog->Name(), TSearchTag{{}, Nautiloft}, this);
    for (std::size_t i = 0; i < catalog->Count(); ++i) {
        TCatalogItem& item = (*catalog)[i];
        if (!all && !Matches(folded, item.Name()))
            continue;
        ++results->NrOfResultItems;
        ++Count;
        // The limit caps the listed results, not the count: 12 hits with a limit of 5 give
        // NrOfResultItems 12 and five entries, the first five in catalogue order, sorted by title
        // afterwards.
        if (static_cast<int>(results->Data.size()) < aSearchResultLimit)
            results->AddData(item.Name(), item.ProductPromotion(), QString(), Nautiloft->Bitmap(),
                             TSearchTag{{}, &item});
    }
    results->SortByTitle();
    results->ElapsedMilliseconds = StopWatch();
    return Count;
}

std::uint64_t TNautiloftSource::DataStamp() const {
    std::uint64_t stamp = 0;
    const TCatalogItems* catalog = Nautiloft ? Nautiloft->Catalog() : nullptr;
    if (!catalog)
        return stamp;
    // The catalogue's own address goes in too, so even an empty catalogue gives a stamp that
    // depends on which object it is.
    stamp = SearchStampMix(stamp, reinterpret_cast<std::uintptr_t>(catalog));
    for (std::size_t i = 0; i < catalog->Count(); ++i)
        stamp = SearchStampMix(stamp, reinterpret_cast<std::uintptr_t>(&(*catalog)[i]));
    return stamp;
}

bool TNautiloftSource::IsLive(const TSearchResult& aResult) const {
    const TCatalogItems* catalog = Nautiloft ? Nautiloft->Catalog() : nullptr;
    if (!catalog || !aResult.TagObject.Object)
        return false;
    // Compared by address only: a freed product is never touched.
    for (std::size_t i = 0; i < catalog->Count(); ++i)
        if (static_cast<const TObject*>(&(*catalog)[i]) == aResult.TagObject.Object)
            return true;
    return false;
}
