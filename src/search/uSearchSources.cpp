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

TGroupSettings* SettingsOf(const TECShapes& aGroup) {
    return dynamic_cast<TGroupSettings*>(aGroup.Data());
}

bool LayerReady(const TECShapes& aGroup) {
    const TGroupSettings* settings = SettingsOf(aGroup);
    if (!settings || !settings->CanSearch || !settings->Layer)
        return false;
    const auto* layer = dynamic_cast<const TLayer*>(settings->Layer);
    return layer && !layer->IsLoading();
}

QString VHFChannel(const TECShapeMarker& aMarker) {
    const QString channel = aMarker.getProperty(QStringLiteral("Marifoonkanaal"));
    return channel == QLatin1String("0") ? QString() : channel;
}

QString HarbourDetail(const TECShapeMarker& aMarker) {
    int longest = 0;
    return MarkerDescription(&aMarker,
                             QStringList{QStringLiteral("Telefoon_havenmeester"),
                                         QStringLiteral("Telefoon_havenkantoor"), QStringLiteral("Telefoon"),
                                         QStringLiteral("Woonplaats")},
                             longest, false);
}

} // namespace

std::vector<TECShapes*> TMapSource::GroupsToSearch() const {
    return Map ? Map() : std::vector<TECShapes*>{};
}

bool TMapSource::Searchable(const TECShapes& aGroup) const {
    // Groups of the program's own ("_…") hold no places to look up.
    if (aGroup.Name().isEmpty() || aGroup.Name().startsWith(u'_'))
        return false;
    return LayerReady(aGroup);
}

bool TMapGroupSource::Searchable(const TECShapes& aGroup) const {
    return LayerReady(aGroup);
}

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

const TMapSource::TGroupTexts& TMapSource::TextsOf(const TECShapes& aGroup, std::vector<TGroupTexts>& aKept) {
    const std::weak_ptr<int> alive = aGroup.AliveToken();
    const auto same = [&](const TGroupTexts& t) {
        // The token tells a group made anew at the address of one that went.
        return t.Group == &aGroup && !t.Alive.owner_before(alive) && !alive.owner_before(t.Alive);
    };
    auto found = std::find_if(fTexts.begin(), fTexts.end(), same);
    if (found != fTexts.end() && found->Changes == aGroup.Changes()) {
        aKept.push_back(std::move(*found));
        fTexts.erase(found);
        return aKept.back();
    }
    TGroupTexts texts;
    texts.Group = &aGroup;
    texts.Alive = alive;
    texts.Changes = aGroup.Changes();
    const TECShapeArray markers = aGroup.Markers().ReadSnapshot();
    texts.Markers.reserve(markers.size());
    for (const auto& shape : markers) {
        const auto* marker = static_cast<const TECShapeMarker*>(shape.get());
        const int index = static_cast<int>(texts.Markers.size());
        for (TPOIField field : fldsSearchable)
            texts.Texts.Add(index, TECShapeHelper::GetPropertyValue(*marker, field));
        texts.Markers.push_back(shape);
    }
    aKept.push_back(std::move(texts));
    return aKept.back();
}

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
        const TGroupTexts& texts = TextsOf(*group, kept);
        const auto list = [&](int aIndex) {
            // Kept texts are of the group's markers as they are now: a marker taken away
            // changed the group, and its texts went.
            ++results->NrOfResultItems;
            ++Count;
            if (static_cast<int>(results->Data.size()) >= aSearchResultLimit)
                return;
            const std::shared_ptr<TECShape> shape = texts.Markers[static_cast<size_t>(aIndex)].lock();
            if (!shape)
                return;
            auto* marker = static_cast<TECShapeMarker*>(shape.get());
            QString detail, detail2;
            Details(*marker, detail, detail2);
            if (OnGetMarkerGraphic)
                OnGetMarkerGraphic(this, marker);
            results->AddData(TECShapeHelper::GetPropertyValue(*marker, TPOIField::fldName), detail, detail2,
                             marker->Graphic(), TSearchTag{shape, nullptr});
        };
        if (all) {
            for (int i = 0; i < static_cast<int>(texts.Markers.size()); ++i)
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

std::uint64_t TMapSource::DataStamp() const {
    std::uint64_t stamp = 0;
    for (const TECShapes* group : GroupsToSearch()) {
        stamp = SearchStampMix(stamp, reinterpret_cast<std::uintptr_t>(group));
        if (group)
            stamp = SearchStampMix(stamp, group->Revision());
    }
    return stamp;
}

const TNoteCollectionsSource::TCollectionTexts&
TNoteCollectionsSource::TextsOf(const TNoteCollection& aCollection, std::vector<TCollectionTexts>& aKept) {
    const auto& notes = aCollection.Notes();
    auto found = std::find_if(fTexts.begin(), fTexts.end(),
                              [&](const TCollectionTexts& t) { return t.Collection == &aCollection; });
    const auto sameText = [](const QString& aKept, const QString& aNow) {
        return aKept.constData() == aNow.constData() && aKept.size() == aNow.size();
    };
    const auto unchanged = [&](const TCollectionTexts& t) {
        if (t.Notes.size() != static_cast<size_t>(notes.Count()))
            return false;
        for (int i = 0; i < notes.Count(); ++i) {
            const TNoteTexts& kept = t.Notes[static_cast<size_t>(i)];
            const TNote* note = notes.Items(i);
            if (kept.Note != note || !sameText(kept.Title, note->Title()) ||
                !sameText(kept.Text, note->Text()))
                return false;
        }
        return true;
    };
    if (found != fTexts.end() && unchanged(*found)) {
        aKept.push_back(std::move(*found));
        fTexts.erase(found);
        return aKept.back();
    }
    TCollectionTexts texts;
    texts.Collection = &aCollection;
    texts.Notes.reserve(static_cast<size_t>(notes.Count()));
    for (const auto& note : notes) {
        const int index = static_cast<int>(texts.Notes.size());
        texts.Texts.Add(index, note->Title());
        texts.Texts.Add(index, note->Text());
        texts.Notes.push_back({note.get(), note->Title(), note->Text()});
    }
    aKept.push_back(std::move(texts));
    return aKept.back();
}

int TNoteCollectionsSource::Search(const QString& aArgument, TSearchResults& aSearchResults,
                                   int aSearchResultLimit) {
    Count = 0;
    if (!NoteCollections)
        return 0;
    const bool all = aArgument == QLatin1String("*");
    const QString folded = FoldForSearch(aArgument);
    std::vector<TCollectionTexts> kept;
    for (TNoteCollection* collection : NoteCollections->NoteCollections()) {
        StartWatch();
        TSourceSearchResults* results =
            aSearchResults.Add(collection->Name(), TSearchTag{{}, collection}, this);
        const TCollectionTexts& texts = TextsOf(*collection, kept);
        const auto& notes = collection->Notes();
        const auto list = [&](int aIndex) {
            TNote* note = notes.Items(aIndex);
            ++results->NrOfResultItems;
            ++Count;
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
