#include "uPageTypes.h"

#include "uCustomContentFrame.h"

#include <algorithm>

TPageTypes::TPageTypes() {
    for (int i = 0; i < cCount; ++i)
        fRows[i].Type = static_cast<TPageType>(i);
    // A marker page is recognised here: its panel class lives below the chart view.
    TPageTypeRow& almanac = fRows[static_cast<int>(TPageType::ptAlmanac)];
    almanac.Is = [](const TCustomContentFrame* aFrame) {
        return dynamic_cast<const TCustomContentMarkerFrame*>(aFrame) != nullptr;
    };
    almanac.Subject = [](const TCustomContentFrame* aFrame) -> const void* {
        auto* marker = dynamic_cast<const TCustomContentMarkerFrame*>(aFrame);
        return marker ? marker->Marker() : nullptr;
    };
    // The kinds that release what they hold when their page goes.
    for (TPageType type : {TPageType::ptAlmanac, TPageType::ptRoute, TPageType::ptTrack})
        fRows[static_cast<int>(type)].CloseFrameWithPage = true;
    // The program's close: warnings of the track and playback pages, then the forced checks of
    // track, playback and route, in that order.
    fRows[static_cast<int>(TPageType::ptTrack)].WarnsAtClose = true;
    fRows[static_cast<int>(TPageType::ptTrackPlayback)].WarnsAtClose = true;
    fRows[static_cast<int>(TPageType::ptTrack)].ForcedCloseOrder = 0;
    fRows[static_cast<int>(TPageType::ptTrackPlayback)].ForcedCloseOrder = 1;
    fRows[static_cast<int>(TPageType::ptRoute)].ForcedCloseOrder = 2;
}

void TPageTypes::Register(TPageTypeRow aRow) {
    if (aRow.Type == TPageType::ptNone)
        return;
    fRows[static_cast<int>(aRow.Type)] = std::move(aRow);
}

const TPageTypeRow& TPageTypes::Row(TPageType aType) const {
    return fRows[static_cast<int>(aType)];
}

TPageType TPageTypes::TypeOf(const TCustomContentFrame* aFrame) const {
    if (!aFrame)
        return TPageType::ptNone;
    for (const TPageTypeRow& row : fRows)
        if (row.Type != TPageType::ptNone && row.Is && row.Is(aFrame))
            return row.Type;
    return TPageType::ptNone;
}

std::vector<TPageType> TPageTypes::ForcedCloseOrder() const {
    std::vector<const TPageTypeRow*> rows;
    for (const TPageTypeRow& row : fRows)
        if (row.ForcedCloseOrder >= 0)
            rows.push_back(&row);
    std::stable_sort(rows.begin(), rows.end(), [](const TPageTypeRow* a, const TPageTypeRow* b) {
        return a->ForcedCloseOrder < b->ForcedCloseOrder;
    });
    std::vector<TPageType> types;
    for (const TPageTypeRow* row : rows)
        types.push_back(row->Type);
    return types;
}
