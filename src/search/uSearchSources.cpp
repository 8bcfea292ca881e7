/*
 * Looks up a search argument in the markers of map groups and in the user's notes, and fills a
 * TSearchResults with one result group per shape group or note collection. Both sources keep
 * folded texts in fTexts between searches; Update cuts an entry back to the part that still holds
 * and adds the rest. PrepareSome does this in portions against a deadline, and Search finishes
 * what is left before it matches. Both take entries out of fTexts, gather them in a new vector and
 * put that back at the end, so entries of groups no longer met are dropped.
 */
#include "uSearchSources.h"

#include "uECShapes.h"
#include "uGroupSettings.h"
#include "uLayers.h"
#include "uMarkerFields.h"
#include "uMarkerTypes.h"
#include "uMarkerUtils.h"
#include "uNoteCollection.h"
#include "uNoteCollections.h"
#include "uecNativeShapeHelpers.h"

#include <algorithm>

namespace {

// Null when the group carries no data or data of another type; LayerReady then turns the group
// down.
TGroupSettings* SettingsOf(const TECShapes& aGroup) {
    return dynamic_cast<TGroupSettings*>(aGroup.Data());
}

// A group whose layer is still loading is passed over, and its kept texts go with it: TakeTexts is
// not called for it, so they are dropped at the end of that round and made from nothing once the
// layer is ready.
bool LayerReady(const TECShapes& aGroup) {
    const TGroupSettings* settings = SettingsOf(aGroup);
    if (!settings || !settings->CanSearch || !settings->Layer)
        return false;
    const auto* layer = dynamic_cast<const TLayer*>(settings->Layer);
    return layer && !layer->IsLoading();
}

// A stored "0" gives an empty line instead of a channel number.
QString VHFChannel(const TECShapeMarker& aMarker) {
    const QString channel = aMarker.getProperty(QStringLiteral("Marifoonkanaal"));
    return channel == QLatin1String("0") ? QString() : channel;
}

QString HarbourDetail(const TECShapeMarker& aMarker) {
    // Needed for the call; its value is not read afterwards.
    int longest = 0;
    return MarkerDescription(&aMarker,
                             QStringList{QStringLiteral("Telefoon_havenmeester"),
                                         QStringLiteral("Telefoon_havenkantoor"), QStringLiteral("Telefoon"),
                                         QStringLiteral("Woonplaats")},
                             longest, false);
}

} // namespace

// Calling an empty std::function throws, so without a Map there is simply nothing to search.
std::vector<TECShapes*> TMapSource::GroupsToSearch() const {
    return Map ? Map() : std::vector<TECShapes*>{};
}

bool TMapSource::Searchable(const TECShapes& aGroup) const {
    // Groups of the program's own ("_…") hold no places to look up.
    if (aGroup.Name().isEmpty() || aGroup.Name().startsWith(u'_'))
        return false;
    return LayerReady(aGroup);
}

// Leaves out the name test of TMapSource: a group listed explicitly takes part even when it is
// nameless or begins with "_".
bool TMapGroupSource::Searchable(const TECShapes& aGroup) const {
    return LayerReady(aGroup);
}

// Writes only the lines the group type has and leaves the others as passed in, so the caller must
// start with empty strings for each marker, as Search does.
void TMapSource::Details(const TECShapeMarker& aMarker, QString& aDetail, QString& aDetail2) const {
    switch (TECShapeHelper::GetGroupType(aMarker)) {
    case TGroupType::gtHarbours:
        aDetail = HarbourDetail(aMarker);
        aDetail2 = VHFChannel(aMarker);
        break;
    case TGroupType::gtLocks:
    case TGroupType::gtBridgesFixed:
    case TGroupType::gtBridgesMovable: {
        int longest = 0;
        aDetail = MarkerDescription(&aMarker,
                                    QStringList{QStringLiteral("Max_breedte"), QStringLiteral("Max_hoogte")},
                                    longest, false);
        aDetail2 = VHFChannel(aMarker);
        break;
    }
    case TGroupType::gtVDJS: {
        int longest = 0;
        aDetail = MarkerDescription(&aMarker, QStringList{QStringLiteral("vdjs_BoekTitel")}, longest, false);
        break;
    }
    default:
        break;
    }
}

void TMapGroupSource::Details(const TECShapeMarker& aMarker, QString& aDetail, QString& aDetail2) const {
    if (TECShapeHelper::GetGroupType(aMarker) == TGroupType::gtHarbours) {
        aDetail = HarbourDetail(aMarker);
        aDetail2 = VHFChannel(aMarker);
    }
}

// Moves the entry out, so until the caller puts it back fTexts no longer has it. A group met for
// the first time gets an entry with Complete false, which makes Update do the work.
TMapSource::TGroupTexts TMapSource::TakeTexts(const TECShapes& aGroup) {
    // Two weak pointers share an owner when neither orders before the other. This also works for
    // an expired token, and since the kept weak pointer holds on to the control block, a new token
    // cannot get the same one.
    const std::weak_ptr<int> alive = aGroup.AliveToken();
    const auto same = [&](const TGroupTexts& t) {
        // The token tells a group made anew at the address of one that went.
        return t.Group == &aGroup && !t.Alive.owner_before(alive) && !alive.owner_before(t.Alive);
    };
    TGroupTexts texts;
    auto found = std::find_if(fTexts.begin(), fTexts.end(), same);
    if (found != fTexts.end()) {
        texts = std::move(*found);
        fTexts.erase(found);
        return texts;
    }
    texts.Group = &aGroup;
    texts.Alive = alive;
    return texts;
}

// Works in two steps: drop the kept markers that may be out of date, then append from there to the
// end of the group. Stopping early leaves a valid first part, from which the next call goes on.
bool TMapSource::Update(const TECShapes& aGroup, TGroupTexts& aTexts, const QDeadlineTimer& aUntil) {
    if (aTexts.Mark == aGroup.Changes() && aTexts.Complete)
        return true;
    if (aTexts.Mark != aGroup.Changes()) {
        // The markers a list ever has are in the order added, so what is kept is the first
        // markers up to the first one touched since.
        const std::uint64_t since = aGroup.TouchedSince(aTexts.Mark, false);
        // Zero means nothing kept can be relied on; all ones means no kept marker was touched, so
        // nothing is cut. Any other value is the AddedAt of the first marker to make again. With
        // kept markers added at 3, 5, 8 and 9 and a value of 8, the first two stay and the texts
        // are cut to two objects.
        if (since == 0) {
            aTexts.Markers.clear();
            aTexts.Texts.Clear();
        } else if (since != ~0ull) {
            const auto first =
                std::partition_point(aTexts.Markers.begin(), aTexts.Markers.end(), [&](const auto& aMarker) {
                    const std::shared_ptr<TECShape> shape = aMarker.lock();
                    return shape && shape->AddedAt() < since;
                });
            aTexts.Texts.Truncate(static_cast<int>(first - aTexts.Markers.begin()));
            aTexts.Markers.erase(first, aTexts.Markers.end());
        }
        // Taken before the markers are read: a mark taken afterwards could cover a change that the
        // snapshot does not have.
        aTexts.Mark = aGroup.Mark();
    }
    // From the last kept marker on: it is where it was, or the group is made anew.
    const int kept = static_cast<int>(aTexts.Markers.size());
    // Reads one marker too many on purpose, to check that the kept part still joins on. With 300
    // kept, the snapshot starts at position 299 and its first marker must be the last one kept;
    // otherwise everything is read again.
    TECShapeArray markers = aGroup.Markers().ReadSnapshot(std::max(kept - 1, 0));
    if (kept > 0 && (markers.empty() || markers.front() != aTexts.Markers.back().lock())) {
        aTexts.Markers.clear();
        aTexts.Texts.Clear();
        markers = aGroup.Markers().ReadSnapshot();
    }
    // Skips the overlapping marker, which has its texts already; after a fresh start there is
    // none.
    const std::size_t from = aTexts.Markers.empty() ? 0 : 1;
    aTexts.Markers.reserve(aTexts.Markers.size() + markers.size() - from);
    // Even an expired deadline lets 256 markers through, so repeated calls get to the end. For 600
    // new markers the clock is read after 256 and after 512, and not after the last one, when the
    // work is complete anyway.
    for (std::size_t i = from; i < markers.size(); ++i) {
        const auto* marker = static_cast<const TECShapeMarker*>(markers[i].get());
        // The object number is the position in Markers. All fields of a marker share it, it
        // ascends as TSearchTexts requires, and Search uses it to get from a match back to the
        // marker.
        const int index = static_cast<int>(aTexts.Markers.size());
        for (TPOIField field : fldsSearchable)
            aTexts.Texts.Add(index, TECShapeHelper::GetPropertyValue(*marker, field));
        aTexts.Markers.push_back(markers[i]);
        // The clock is read now and then, after some made at least.
        if ((i - from) % 256 == 255 && i + 1 < markers.size() && aUntil.hasExpired())
            return aTexts.Complete = false;
    }
    return aTexts.Complete = true;
}

bool TMapSource::PrepareSome(const QDeadlineTimer& aUntil) {
    std::vector<TGroupTexts> kept;
    bool done = true;
    // Goes on over the remaining groups after time has run out, without updating them: their
    // entries must still be moved to kept, or they would be lost with the old fTexts.
    for (TECShapes* group : GroupsToSearch()) {
        if (!group || !Searchable(*group))
            continue;
        kept.push_back(TakeTexts(*group));
        if (done && !Update(*group, kept.back(), aUntil))
            done = false;
    }
    fTexts = std::move(kept);
    return done;
}

// Returns the number of all matches, also those past the limit: with 120 matches in a group and a
// limit of 50, it adds 120 while 50 rows are listed.
int TMapSource::Search(const QString& aArgument, TSearchResults& aSearchResults, int aSearchResultLimit) {
    Count = 0;
    const bool all = StarMatchesAll() && aArgument == QLatin1String("*");
    const QString folded = FoldForSearch(aArgument);
    // The texts of the groups searched now; those of groups no longer searched go.
    std::vector<TGroupTexts> kept;
    for (TECShapes* group : GroupsToSearch()) {
        if (!group || !Searchable(*group))
            continue;
        StartWatch();
        TSourceSearchResults* results = aSearchResults.Add(group->Name(), {}, this);
        kept.push_back(TakeTexts(*group));
        // No deadline here, since matching against half-made texts would miss markers.
        Update(*group, kept.back(), QDeadlineTimer(QDeadlineTimer::Forever));
        // Refers into kept, so it holds only until the next push_back, that is, within this round
        // of the loop.
        const TGroupTexts& texts = kept.back();
        const auto list = [&](int aIndex) {
            // Kept texts are of the group's markers as they are now: a marker taken away
            // changed the group, and its texts went.
            ++results->NrOfResultItems;
            ++Count;
            if (static_cast<int>(results->Data.size()) >= aSearchResultLimit)
                return;
            // The locked pointer keeps the shape alive while its details and graphic are read.
            const std::shared_ptr<TECShape> shape = texts.Markers[static_cast<size_t>(aIndex)].lock();
            if (!shape)
                return;
            auto* marker = static_cast<TECShapeMarker*>(shape.get());
            QString detail, detail2;
            Details(*marker, detail, detail2);
            // Called before Graphic() is read below, so that the handler can still set the
            // graphic.
            if (OnGetMarkerGraphic)
                OnGetMarkerGraphic(this, marker);
            results->AddData(TECShapeHelper::GetPropertyValue(*marker, TPOIField::fldName), detail, detail2,
                             marker->Graphic(), TSearchTag{shape, nullptr});
        };
        if (all) {
            // Goes over the markers and not the texts, so a marker without a single searchable
            // text is listed too.
            for (int i = 0; i < static_cast<int>(texts.Markers.size()); ++i)
                list(i);
        } else {
            for (int i : texts.Texts.Matching(folded))
                list(i);
        }
        // Sorts the rows that were listed. The limit was applied before, in marker order, so the
        // rows are not necessarily the first by title of all matches.
        results->SortByTitle();
        results->ElapsedMilliseconds = StopWatch();
    }
    fTexts = std::move(kept);
    return Count;
}

std::uint64_t TMapSource::DataStamp() const {
    std::uint64_t stamp = 0;
    // Takes every group as it comes, without asking Searchable; a null entry counts with its
    // address alone.
    for (const TECShapes* group : GroupsToSearch()) {
        stamp = SearchStampMix(stamp, reinterpret_cast<std::uintptr_t>(group));
        if (group)
            stamp = SearchStampMix(stamp, group->Revision());
    }
    return stamp;
}

// The address is enough here: should another collection stand at the same address, Update compares
// each kept note and throws out what differs.
TNoteCollectionsSource::TCollectionTexts
TNoteCollectionsSource::TakeTexts(const TNoteCollection& aCollection) {
    TCollectionTexts texts;
    auto found = std::find_if(fTexts.begin(), fTexts.end(),
                              [&](const TCollectionTexts& t) { return t.Collection == &aCollection; });
    if (found != fTexts.end()) {
        texts = std::move(*found);
        fTexts.erase(found);
        return texts;
    }
    texts.Collection = &aCollection;
    return texts;
}

bool TNoteCollectionsSource::Update(const TNoteCollection& aCollection, TCollectionTexts& aTexts,
                                    const QDeadlineTimer& aUntil) {
    const auto& notes = aCollection.Notes();
    // Compares where the characters are, not what they say, so an unchanged note costs no reading
    // of its text. Equal text in another buffer counts as changed and is merely folded again.
    const auto sameText = [](const QString& aKept, const QString& aNow) {
        return aKept.constData() == aNow.constData() && aKept.size() == aNow.size();
    };
    // The kept notes up to the first that changed, went or moved.
    std::size_t same = 0;
    const std::size_t count = static_cast<std::size_t>(notes.Count());
    // With notes A, B, C and D kept and B deleted, this stops at 1: A stays, and C and D are added
    // again as 1 and 2. A kept note pointer is compared and never followed, as its note may be
    // gone.
    while (same < aTexts.Notes.size() && same < count) {
        const TNoteTexts& kept = aTexts.Notes[same];
        const TNote* note = notes.Items(static_cast<int>(same));
        if (kept.Note != note || !sameText(kept.Title, note->Title()) || !sameText(kept.Text, note->Text()))
            break;
        ++same;
    }
    if (same < aTexts.Notes.size()) {
        aTexts.Texts.Truncate(static_cast<int>(same));
        aTexts.Notes.resize(same);
    }
    aTexts.Notes.reserve(count);
    for (std::size_t i = same; i < count; ++i) {
        const TNote* note = notes.Items(static_cast<int>(i));
        // Equals i, because Notes holds exactly the notes before it. Search relies on this when it
        // passes a match straight to notes.Items.
        const int index = static_cast<int>(aTexts.Notes.size());
        aTexts.Texts.Add(index, note->Title());
        aTexts.Texts.Add(index, note->Text());
        // These copies share their characters with the note, which is what sameText tests next
        // time.
        aTexts.Notes.push_back({note, note->Title(), note->Text()});
        // The same rhythm as for markers. No flag of completeness is needed: the next call finds
        // the notes done so far unchanged and goes on behind them.
        if ((i - same) % 256 == 255 && i + 1 < count && aUntil.hasExpired())
            return false;
    }
    return true;
}

bool TNoteCollectionsSource::PrepareSome(const QDeadlineTimer& aUntil) {
    if (!NoteCollections)
        return true;
    std::vector<TCollectionTexts> kept;
    bool done = true;
    // As with the map groups, every entry is carried over even when there is no time left to
    // update it.
    for (TNoteCollection* collection : NoteCollections->NoteCollections()) {
        kept.push_back(TakeTexts(*collection));
        if (done && !Update(*collection, kept.back(), aUntil))
            done = false;
    }
    fTexts = std::move(kept);
    return done;
}

int TNoteCollectionsSource::Search(const QString& aArgument, TSearchResults& aSearchResults,
                                   int aSearchResultLimit) {
    Count = 0;
    if (!NoteCollections)
        return 0;
    // Here "*" lists all notes without StarMatchesAll being asked.
    const bool all = aArgument == QLatin1String("*");
    const QString folded = FoldForSearch(aArgument);
    std::vector<TCollectionTexts> kept;
    for (TNoteCollection* collection : NoteCollections->NoteCollections()) {
        StartWatch();
        TSourceSearchResults* results =
            aSearchResults.Add(collection->Name(), TSearchTag{{}, collection}, this);
        kept.push_back(TakeTexts(*collection));
        Update(*collection, kept.back(), QDeadlineTimer(QDeadlineTimer::Forever));
        const TCollectionTexts& texts = kept.back();
        const auto& notes = collection->Notes();
        const auto list = [&](int aIndex) {
            TNote* note = notes.Items(aIndex);
            ++results->NrOfResultItems;
            ++Count;
            // Notes past the limit are counted above but get no row.
            if (static_cast<int>(results->Data.size()) < aSearchResultLimit)
                results->AddData(note->Title(), QString(), QString(), collection->Bitmap(),
                                 TSearchTag{{}, note});
        };
        if (all) {
            for (int i = 0; i < notes.Count(); ++i)
                list(i);
        } else {
            for (int i : texts.Texts.Matching(folded))
                list(i);
        }
        results->SortByTitle();
        results->ElapsedMilliseconds = StopWatch();
    }
    fTexts = std::move(kept);
    return Count;
}

// Made of addresses alone, so it follows which collections and notes there are, not what the notes
// say.
std::uint64_t TNoteCollectionsSource::DataStamp() const {
    std::uint64_t stamp = 0;
    if (!NoteCollections)
        return stamp;
    for (const TNoteCollection* collection : NoteCollections->NoteCollections()) {
        stamp = SearchStampMix(stamp, reinterpret_cast<std::uintptr_t>(collection));
        for (const auto& note : collection->Notes())
            stamp = SearchStampMix(stamp, reinterpret_cast<std::uintptr_t>(note.get()));
    }
    return stamp;
}

// Walks through all notes, and a result without an object is not live.
bool TNoteCollectionsSource::IsLive(const TSearchResult& aResult) const {
    if (!NoteCollections || !aResult.TagObject.Object)
        return false;
    // Compared by address only: a freed note is never touched.
    for (const TNoteCollection* collection : NoteCollections->NoteCollections())
        for (const auto& note : collection->Notes())
            if (note.get() == aResult.TagObject.Object)
                return true;
    return false;
}
