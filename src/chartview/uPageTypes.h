#pragma once

// The kinds of info-pane page, one row per kind: how a content panel is recognised, what the
// page shows (so that a route or a track finds its page), whether the panel is closed with
// its page, how it is asked before it closes, and its part in the close of the program.
// The route, track, playback and notices folders fill in their row; the frame's code knows no
// page class by name.

#include "uChartViewGlobals.h"

#include <QString>

#include <array>
#include <functional>

class TCustomContentFrame;

struct TPageTypeRow {
    TPageType Type = TPageType::ptNone;
    // Whether a content panel is of this kind. Rows are tried in the order of TPageType, so a
    // playback panel that derives from the track panel must answer no in the track row.
    std::function<bool(const TCustomContentFrame* aFrame)> Is;
    // The object the page shows (a route, a track), for the lookups by object.
    std::function<const void*(const TCustomContentFrame* aFrame)> Subject;
    // The panel's Close runs when its page closes.
    bool CloseFrameWithPage = false;
    // Asked before the page closes (aForce from the program's close); unset: the panel's own
    // CanCloseAsync. Called exactly once with the answer.
    std::function<void(TCustomContentFrame* aFrame, bool aForce, std::function<void(bool)> aOnResult)>
        CanCloseAsync;
    // The page's warning joins the close question of the program.
    bool WarnsAtClose = false;
    // The forced check at the program's close: pages with an order are asked in rising order.
    int ForcedCloseOrder = -1;
};

class TPageTypes {
public:
    TPageTypes();
    // Replaces the row of aRow.Type (ptNone is ignored).
    void Register(TPageTypeRow aRow);
    const TPageTypeRow& Row(TPageType aType) const;
    // The kind of a panel by the rows; ptNone when no row claims it.
    TPageType TypeOf(const TCustomContentFrame* aFrame) const;
    // The kinds with a forced close check, in their order.
    std::vector<TPageType> ForcedCloseOrder() const;

private:
    static constexpr int cCount = static_cast<int>(TPageType::ptNotices) + 1;
    std::array<TPageTypeRow, cCount> fRows;
};
