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

int TMapSource::Search(const QString& aArgument, TSearchResults& aSearchResults, int aSearchResultLimit) {
    Count = 0;
    const bool all = StarMatchesAll() && aArgument == QLatin1String("*");
    const QString folded = FoldForSearch(aArgument);
    for (TECShapes* group : GroupsToSearch()) {
        if (!group || !Searchable(*group))
            continue;
        StartWatch();
        TSourceSearchResults* results = aSearchResults.Add(group->Name(), {}, this);
        const TECShapeArray markers = group->Markers().ReadSnapshot();
        for (const auto& shape : markers) {
            auto* marker = static_cast<TECShapeMarker*>(shape.get());
            if (!all) {
                bool hit = false;
                for (TPOIField field : fldsSearchable)
                    if (Matches(folded, TECShapeHelper::GetPropertyValue(*marker, field))) {
                        hit = true;
                        break;
                    }
                if (!hit)
                    continue;
            }
            ++results->NrOfResultItems;
            ++Count;
            if (static_cast<int>(results->Data.size()) >= aSearchResultLimit)
                continue;
            QString detail, detail2;
            Details(*marker, detail, detail2);
            if (OnGetMarkerGraphic)
                OnGetMarkerGraphic(this, marker);
            results->AddData(TECShapeHelper::GetPropertyValue(*marker, TPOIField::fldName), detail, detail2,
                             marker->Graphic(), TSearchTag{shape, nullptr});
        }
        results->SortByTitle();
        results->ElapsedMilliseconds = StopWatch();
    }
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

int TNoteCollectionsSource::Search(const QString& aArgument, TSearchResults& aSearchResults,
                                   int aSearchResultLimit) {
    Count = 0;
    if (!NoteCollections)
        return 0;
    const bool all = aArgument == QLatin1String("*");
    const QString folded = FoldForSearch(aArgument);
    for (TNoteCollection* collection : NoteCollections->NoteCollections()) {
        StartWatch();
        TSourceSearchResults* results =
            aSearchResults.Add(collection->Name(), TSearchTag{{}, collection}, this);
        for (const auto& note : collection->Notes()) {
            if (!all && !Matches(folded, note->Title()) && !Matches(folded, note->Text()))
                continue;
            ++results->NrOfResultItems;
            ++Count;
            if (static_cast<int>(results->Data.size()) < aSearchResultLimit)
                results->AddData(note->Title(), QString(), QString(), collection->Bitmap(),
                                 TSearchTag{{}, note.get()});
        }
        results->SortByTitle();
        results->ElapsedMilliseconds = StopWatch();
    }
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
