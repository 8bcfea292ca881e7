#pragma once

// One text search over pluggable sources (marker layers, note collections, …), keeping the
// grouped results of the last search. The engine owns its sources and its results; whoever
// lists results holds references only, and is told (OnResultsCleared) before the engine frees
// them: at a search with a different text, when a source's data changed since the kept search,
// or when a holder clears them. A result whose object has gone meanwhile (a reloaded layer, a
// deleted note) is stale: IsLive says so and whoever acts on a result asks it first.

#include "uObject.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

class TECShape;
class TCustomSource;
class TSourceSearchResults;

// What a result points at: a map marker (held weakly, so a freed marker is noticed) or another
// object of the program (a note, a notice, a catalogue item), checked by its source.
struct TSearchTag {
    std::weak_ptr<TECShape> Marker;
    TObject* Object = nullptr;
};

class TSearchResult {
public:
    TSourceSearchResults* Source = nullptr;
    QString Title;
    QString Detail;
    QString Detail2;
    QImage Bitmap; // shares the pixels of the marker's or collection's picture
    TSearchTag TagObject;

    TECShape* Marker() const; // null when the result is no marker or the marker is gone
    // A copy holding its own copy of the picture.
    std::unique_ptr<TSearchResult> Clone() const;
};

class TSourceSearchResults {
public:
    QString Title;
    TSearchTag TagObject;
    TCustomSource* Origin = nullptr; // the source that made the group
    std::vector<std::unique_ptr<TSearchResult>> Data;
    std::int64_t ElapsedMilliseconds = 0;
    std::int32_t NrOfResultItems = 0;

    TSearchResult* AddData(const QString& aTitle, const QString& aDetail, const QString& aDetail2,
                           const QImage& aBitmap, TSearchTag aTagObject);
    void SortByTitle();
};

class TSearchResults {
public:
    TSearchResults() = default;
    TSearchResults(const TSearchResults&) = delete;
    TSearchResults& operator=(const TSearchResults&) = delete;
    std::vector<std::unique_ptr<TSourceSearchResults>> Groups;

    TSourceSearchResults* Add(const QString& aTitle, TSearchTag aTagObject, TCustomSource* aOrigin);
    int Count() const { return static_cast<int>(Groups.size()); }
    int TotalItemsFound() const;
    bool FoundEntries() const { return TotalItemsFound() > 0; }
    std::int64_t TotalElapsedMilliseconds() const;
    bool Contains(const TSearchResult* aResult) const;
    void SortByTitle();
    void Clear() { Groups.clear(); }
};

// The matching rule: both texts folded to 7-bit ASCII (accents dropped by canonical
// decomposition, anything else outside ASCII "?"), a to z upper-cased, then a substring test.
QString FoldForSearch(const QString& aText);

// Folds one value into a source's data stamp.
inline std::uint64_t SearchStampMix(std::uint64_t aStamp, std::uint64_t aValue) {
    return (aStamp ^ aValue) * 1099511628211ull;
}

class TCustomSource {
public:
    explicit TCustomSource(const QString& aTitle = QString()) : Title(aTitle) {}
    virtual ~TCustomSource() = default;
    TCustomSource(const TCustomSource&) = delete;
    TCustomSource& operator=(const TCustomSource&) = delete;

    QString Title;
    int Count = 0; // hits of the last search

    // Adds this source's groups (none, one or several) to aSearchResults.
    virtual int Search(const QString& aArgument, TSearchResults& aSearchResults, int aSearchResultLimit) = 0;
    // Changes whenever the searched data changed in a way that can free or move what a kept
    // result points at; the engine searches again instead of answering from kept results.
    virtual std::uint64_t DataStamp() const { return 0; }
    // Whether the object of one of this source's results still exists.
    virtual bool IsLive(const TSearchResult& aResult) const;
    // "*" matches everything, except for sources that search it literally.
    virtual bool StarMatchesAll() const { return true; }
    // Makes what the next search folds and scans (the searchable texts of the data as it is
    // now), as far as aUntil allows; true when all of it is made. A search makes what is
    // still missing itself, with the same results.
    virtual bool PrepareSome(const QDeadlineTimer& aUntil);

    static bool Found(const QString& aSearch, const QString& aField);
    static bool Found(const QString& aSearch, const std::vector<QString>& aFields);

protected:
    // For one search: the folded search text once, then fields against it.
    bool Matches(const QString& aFoldedSearch, const QString& aField) const;
    void StartWatch();
    std::int64_t StopWatch();

private:
    QElapsedTimer fWatch;
    std::int64_t fAccumulatedMs = 0;
};

class TSearchEngine {
public:
    TSearchEngine() = default;
    ~TSearchEngine();
    TSearchEngine(const TSearchEngine&) = delete;
    TSearchEngine& operator=(const TSearchEngine&) = delete;

    void RegisterSearchSource(std::unique_ptr<TCustomSource> aSearchSource);
    const std::vector<std::unique_ptr<TCustomSource>>& Sources() const { return fSources; }

    TSearchResults& Search(const QString& Arguments, int aSearchResultLimit);
    TSearchResults& SearchResults() { return fSearchResults; }
    const QString& PrevArgument() const { return fPrevArgument; }

    // Frees the kept results (telling the holders first); the next search runs again.
    void ClearResults();
    // A source's owner says its data changed (a layer reloaded, a note deleted).
    void DataChanged() { ClearResults(); }
    // The result is one of the kept results and its object still exists.
    bool IsLive(const TSearchResult* aResult) const;
    // Data was loaded (a layer, the notes): the sources make their searchable texts in short
    // steps of the event loop from now on, so that the first keystroke finds them made.
    void PrepareTexts();
    // No preparing step is waiting.
    bool TextsPrepared() const;

    template <class T> T* SourceByClass() const {
        for (const auto& source : fSources)
            if (auto* found = dynamic_cast<T*>(source.get()))
                return found;
        return nullptr;
    }
    template <class T> bool HasSourceClass() const { return SourceByClass<T>() != nullptr; }

    // Holders of listed results: told before the results are freed. One slot per holder.
    using TClearedEvent = std::function<void()>;
    void AddClearedListener(const void* aHolder, TClearedEvent aEvent);
    void RemoveClearedListener(const void* aHolder);
    // Expires with the engine: a holder that may outlive it checks this before it unregisters.
    std::weak_ptr<int> AliveToken() const { return fAlive; }

private:
    std::uint64_t CurrentStamp() const;
    void PrepareStep();

    std::vector<std::unique_ptr<TCustomSource>> fSources;
    TSearchResults fSearchResults;
    QString fPrevArgument;
    std::uint64_t fStamp = 0;
    std::vector<std::pair<const void*, TClearedEvent>> fListeners;
    std::shared_ptr<int> fAlive = std::make_shared<int>(0);
    std::unique_ptr<QTimer> fPrepareTimer;
};

inline constexpr int cSearchResultLimit = 5;

// The one engine of the running program; null outside the application services' lifetime.
extern TSearchEngine* SearchEngine;
void InitializeSearchEngine();
void FinalizeSearchEngine();
