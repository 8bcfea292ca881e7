/*
 * Searches a list of notices by name, category, address and note text, and lists the hits as one
 * group. Each result carries the plain address of its notice, which the list may free later.
 * DataStamp therefore mixes the addresses of the current notices, and IsLive looks for the
 * result's address among them.
 */
#include "uNtMSource.h"

#include "uNotices.h"

int TNtMSource::Search(const QString& aArgument, TSearchResults& aSearchResults, int aSearchResultLimit) {
    Count = 0;
    if (!Notices || Notices->IsUpdating())
        return 0;
    StartWatch();
    const bool all = aArgument == QLatin1String("*");
    const QString folded = FoldForSearch(aArgument);
    TSourceSearchResults* results = aSearchResults.Add(Notices->Title(), TSearchTag{{}, Notices}, this);
    for (int i = 0; i < Notices->Count(); ++i) {
        TNotice* notice = Notices->Item(i);
        // One matching field is enough, and the tests stop at the first that does. The search text
        // is folded once before the loop because it is the same for each notice.
        if (!all && !Matches(folded, notice->Name()) && !Matches(folded, notice->Category()) &&
            !Matches(folded, notice->Address()) && !Matches(folded, notice->Note()))
            continue;
        ++results->NrOfResultItems;
        ++Count;
        // Hits beyond the limit are still counted, only not listed: 8 hits with a limit of 5 show
        // five notices and report 8.
        if (static_cast<int>(results->Data.size()) < aSearchResultLimit)
            results->AddData(notice->Name(), FirstSentence(notice->Note()), QString(), Notices->Bitmap(),
                             TSearchTag{{}, notice});
    }
    results->SortByTitle();
    results->ElapsedMilliseconds = StopWatch();
    return Count;
}

std::uint64_t TNtMSource::DataStamp() const {
    std::uint64_t stamp = 0;
    if (!Notices)
        return stamp;
    // Each step multiplies after the xor, so the stamp depends on the order of the notices as well
    // as on which ones are there.
    for (int i = 0; i < Notices->Count(); ++i)
        stamp = SearchStampMix(stamp, reinterpret_cast<std::uintptr_t>(Notices->Item(i)));
    return stamp;
}

bool TNtMSource::IsLive(const TSearchResult& aResult) const {
    if (!Notices || !aResult.TagObject.Object)
        return false;
    // Compared by address only: a freed notice is never touched.
    for (int i = 0; i < Notices->Count(); ++i)
        if (static_cast<const TObject*>(Notices->Item(i)) == aResult.TagObject.Object)
            return true;
    return false;
}
