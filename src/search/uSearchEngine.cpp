/*
 * Runs one text through the registered sources and keeps the grouped results until the text or the
 * data changes. Search compares the text and a stamp built from the sources' DataStamp values; on
 * a difference ClearResults tells the listeners, frees the old groups, and the sources fill new
 * ones. Results are handed out as plain pointers, so IsLive first finds a pointer among the kept
 * results and then asks the source that made it. Apart from that, a zero-interval timer lets
 * sources prepare their texts in small steps between other events.
 */
#include "uSearchEngine.h"

#include "uECShapes.h"
#include "uLogging.h"

#include <QTimer>

#include <algorithm>

TSearchEngine* SearchEngine = nullptr;

void InitializeSearchEngine() {
    if (!SearchEngine)
        SearchEngine = new TSearchEngine();
}

void FinalizeSearchEngine() {
    TSearchEngine* engine = SearchEngine;
    // The global is cleared before the delete because the destructor still calls listeners; they
    // find SearchEngine null rather than an engine half torn down.
    SearchEngine = nullptr;
    delete engine;
}

// -- folding and matching

QString FoldForSearch(const QString& aText) {
    // Traced: "Ålesund" decomposes into A plus a ring mark, the mark is dropped and "ALESUND"
    // remains. "Tromsø" becomes "TROMS?", since ø has no canonical decomposition.
    QString result;
    result.reserve(aText.size());
    bool ascii = true;
    for (QChar c : aText)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    // The common case, a plain ASCII text, needs no decomposition.
    const QString decomposed = ascii ? aText : aText.normalized(QString::NormalizationForm_D);
    for (int i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed.at(i);
        const char16_t u = c.unicode();
        if (u < 0x80) {
            // Lower and upper case letters lie 32 apart in ASCII: a is 97, A is 65.
            result.append(u >= u'a' && u <= u'z' ? QChar(u - 32) : c);
            continue;
        }
        const auto category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            continue;
        // A character outside the basic plane takes two QChars; skipping the second keeps it from
        // giving two question marks.
        if (c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate())
            ++i; // one character, one "?"
        result.append(u'?');
    }
    return result;
}

// Folds both texts on each call, which suits a single test; a loop over many fields should fold
// the search text once and use Matches.
bool TCustomSource::Found(const QString& aSearch, const QString& aField) {
    return FoldForSearch(aField).contains(FoldForSearch(aSearch));
}

bool TCustomSource::Found(const QString& aSearch, const std::vector<QString>& aFields) {
    const QString folded = FoldForSearch(aSearch);
    return std::any_of(aFields.begin(), aFields.end(),
                       [&](const QString& field) { return FoldForSearch(field).contains(folded); });
}

// aFoldedSearch must already have gone through FoldForSearch; it is not folded again here.
bool TCustomSource::Matches(const QString& aFoldedSearch, const QString& aField) const {
    if (aField.isEmpty())
        return false;
    // Folding leaves a plain ASCII text as it is apart from its case, so such a field (nearly
    // every name on the chart) is compared in place: no folded copy per marker and keystroke.
    if (QtPrivate::isAscii(QStringView(aField)))
        return aField.contains(aFoldedSearch, Qt::CaseInsensitive);
    return FoldForSearch(aField).contains(aFoldedSearch);
}

// A non-null Object counts as live without being checked, so a source whose objects can be freed
// has to override this, as the catalogue and notice sources do.
bool TCustomSource::IsLive(const TSearchResult& aResult) const {
    // A marker result lives while its marker does; sources of other objects check them.
    return !aResult.TagObject.Marker.expired() || aResult.TagObject.Object != nullptr;
}

// The default for sources with nothing to prepare: reporting done keeps them from holding up
// PrepareStep.
bool TCustomSource::PrepareSome(const QDeadlineTimer&) {
    return true;
}

void TCustomSource::StartWatch() {
    fWatch.start();
}

std::int64_t TCustomSource::StopWatch() {
    if (fWatch.isValid())
        fAccumulatedMs += fWatch.elapsed();
    fWatch.invalidate();
    return fAccumulatedMs;
}

// -- results

TECShape* TSearchResult::Marker() const {
    // The lock lasts only for this statement, so the returned pointer does not keep the marker
    // alive.
    return TagObject.Marker.lock().get();
}

std::unique_ptr<TSearchResult> TSearchResult::Clone() const {
    auto clone = std::make_unique<TSearchResult>(*this);
    // Copying a QImage shares its pixels, so copy() is needed to detach them. The clone's Source
    // still points at the original group, which the clone does not keep alive.
    clone->Bitmap = Bitmap.isNull() ? QImage() : Bitmap.copy();
    return clone;
}

namespace {
// Ordinal, with only A to Z folded: no locale collation.
bool TitleLess(const QString& aLeft, const QString& aRight) {
    // Titles "b" and "A" compare as B and A, so "A" comes first; a title starting with "Å" sorts
    // after those starting with Z because its code is higher.
    const auto fold = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= u'a' && u <= u'z' ? char16_t(u - 32) : u;
    };
    return std::lexicographical_compare(aLeft.begin(), aLeft.end(), aRight.begin(), aRight.end(),
                                        [&](QChar l, QChar r) { return fold(l) < fold(r); });
}
} // namespace

// The results are held through unique_ptr, so the returned pointer survives growth and sorting of
// Data. NrOfResultItems is left to the source, which also counts hits it does not list.
TSearchResult* TSourceSearchResults::AddData(const QString& aTitle, const QString& aDetail,
                                             const QString& aDetail2, const QImage& aBitmap,
                                             TSearchTag aTagObject) {
    auto result = std::make_unique<TSearchResult>();
    result->Source = this;
    result->Title = aTitle;
    result->Detail = aDetail;
    result->Detail2 = aDetail2;
    result->Bitmap = aBitmap;
    result->TagObject = std::move(aTagObject);
    Data.push_back(std::move(result));
    return Data.back().get();
}

void TSourceSearchResults::SortByTitle() {
    // std::sort is not stable: results whose titles compare equal may come out in any order.
    std::sort(Data.begin(), Data.end(),
              [](const auto& l, const auto& r) { return TitleLess(l->Title, r->Title); });
}

TSourceSearchResults* TSearchResults::Add(const QString& aTitle, TSearchTag aTagObject,
                                          TCustomSource* aOrigin) {
    auto group = std::make_unique<TSourceSearchResults>();
    group->Title = aTitle;
    group->TagObject = std::move(aTagObject);
    // IsLive later reaches the source through this pointer; a group without it has no live
    // results.
    group->Origin = aOrigin;
    Groups.push_back(std::move(group));
    return Groups.back().get();
}

// Counts listed results, not hits: a group with 12 hits cut to 5 and one with 3 give 8.
int TSearchResults::TotalItemsFound() const {
    int total = 0;
    for (const auto& group : Groups)
        total += static_cast<int>(group->Data.size());
    return total;
}

std::int64_t TSearchResults::TotalElapsedMilliseconds() const {
    std::int64_t total = 0;
    for (const auto& group : Groups)
        total += group->ElapsedMilliseconds;
    return total;
}

// Only addresses are compared, so a pointer to a result freed long ago may be passed in.
bool TSearchResults::Contains(const TSearchResult* aResult) const {
    for (const auto& group : Groups)
        for (const auto& result : group->Data)
            if (result.get() == aResult)
                return true;
    return false;
}

void TSearchResults::SortByTitle() {
    std::sort(Groups.begin(), Groups.end(),
              [](const auto& l, const auto& r) { return TitleLess(l->Title, r->Title); });
}

// -- engine

TSearchEngine::~TSearchEngine() {
    // Holders still listing results hear it before the results go.
    ClearResults();
}

namespace {
// One preparing step's share of the event loop: short enough to go unnoticed between two
// frames of the map.
constexpr int cPrepareStepMs = 4;
} // namespace

void TSearchEngine::PrepareTexts() {
    if (!fPrepareTimer) {
        // Made on first use and owned by the engine, so the captured this cannot outlive it.
        fPrepareTimer = std::make_unique<QTimer>();
        fPrepareTimer->setSingleShot(true);
        fPrepareTimer->setInterval(0);
        QObject::connect(fPrepareTimer.get(), &QTimer::timeout, [this] { PrepareStep(); });
    }
    // Starting a waiting timer only restarts it, so several loads in a row lead to one run.
    fPrepareTimer->start();
}

bool TSearchEngine::TextsPrepared() const {
    return !fPrepareTimer || !fPrepareTimer->isActive();
}

void TSearchEngine::PrepareStep() {
    // One deadline is shared by the sources in a step, not given to each. Every step begins at the
    // first source again, so a finished source should report true quickly.
    const QDeadlineTimer until(cPrepareStepMs, Qt::PreciseTimer);
    bool done = true;
    try {
        for (const auto& source : fSources)
            if (!source->PrepareSome(until)) {
                done = false;
                break;
            }
    } catch (const std::exception& e) {
        // The search makes the texts itself then, and says what went wrong there.
        LogError(QStringLiteral("TSearchEngine.PrepareStep: %1").arg(QString::fromUtf8(e.what())));
        // Leaves the timer stopped, since a new step would probably meet the same error; the next
        // PrepareTexts starts it again.
        return;
    }
    // The timer is started anew instead of looping here, so that waiting events get their turn
    // between steps.
    if (!done)
        fPrepareTimer->start();
}

void TSearchEngine::RegisterSearchSource(std::unique_ptr<TCustomSource> aSearchSource) {
    if (aSearchSource)
        fSources.push_back(std::move(aSearchSource));
}

std::uint64_t TSearchEngine::CurrentStamp() const {
    std::uint64_t stamp = 1469598103934665603ull;
    // The multiplication wraps around, which is well defined for unsigned values, and makes the
    // order of the sources count. A source that keeps the default DataStamp adds 0, so its data
    // changes go unnoticed unless DataChanged is called.
    for (const auto& source : fSources)
        stamp = (stamp ^ source->DataStamp()) * 1099511628211ull;
    return stamp;
}

void TSearchEngine::ClearResults() {
    if (fSearchResults.Count() > 0) {
        // A copy: a listener may remove itself while it is told.
        const auto listeners = fListeners;
        for (const auto& [holder, event] : listeners)
            if (event) {
                // Caught per listener, so one that fails neither keeps the others from being told
                // nor stops the results from being freed.
                try {
                    event();
                } catch (const std::exception& e) {
                    LogError(
                        QStringLiteral("TSearchEngine.ClearResults: %1").arg(QString::fromUtf8(e.what())));
                }
            }
    }
    fSearchResults.Clear();
}

TSearchResults& TSearchEngine::Search(const QString& Arguments, int aSearchResultLimit) {
    const std::uint64_t stamp = CurrentStamp();
    // Typing "osl" and asking for "osl" again with unchanged data returns the kept groups without
    // running a source. With no groups kept, as after ClearResults, the sources run even for the
    // same text.
    if (Arguments != fPrevArgument || fSearchResults.Count() == 0 || stamp != fStamp) {
        ClearResults();
        // An empty text only clears: the sources are not asked, and the caller gets an empty set.
        if (!Arguments.isEmpty()) {
            for (const auto& source : fSources)
                source->Search(Arguments, fSearchResults, aSearchResultLimit);
            fSearchResults.SortByTitle();
        }
        fStamp = stamp;
    }
    fPrevArgument = Arguments;
    return fSearchResults;
}

bool TSearchEngine::IsLive(const TSearchResult* aResult) const {
    // Membership is tested before aResult is read, so a pointer from an earlier search gives false
    // without being followed. A clone is not among the kept results and is never live here.
    if (!aResult || !fSearchResults.Contains(aResult))
        return false;
    const TCustomSource* origin = aResult->Source ? aResult->Source->Origin : nullptr;
    return origin ? origin->IsLive(*aResult) : false;
}

void TSearchEngine::AddClearedListener(const void* aHolder, TClearedEvent aEvent) {
    // Removing first keeps one slot per holder: registering again replaces the event instead of
    // having both called.
    RemoveClearedListener(aHolder);
    fListeners.emplace_back(aHolder, std::move(aEvent));
}

void TSearchEngine::RemoveClearedListener(const void* aHolder) {
    // The holder's address serves only as a key and is not followed; an unknown holder changes
    // nothing.
    std::erase_if(fListeners, [&](const auto& entry) { return entry.first == aHolder; });
}
