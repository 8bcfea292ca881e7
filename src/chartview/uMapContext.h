#pragma once

// What a feature on the chart is made with: the map, its shape groups, the info pane, the
// floating windows and a few hooks for what only the map frame knows. A feature holds this and
// never the whole frame, so that it can be made, and tested, without one.

#include "uDialogTypes.h"

#include <QString>

#include <functional>

class TECMapShapes;
class TECNativeMap;
class TFloatingFrames;
class TInfoPane;

struct TMapContext {
    TECNativeMap& Map;
    TECMapShapes& Shapes;
    TInfoPane& InfoPane;
    TFloatingFrames& FloatingFrames;
    // The notification bar; a message with aAutoHide goes away by itself.
    std::function<void(TMsgDlgType aType, const QString& aText, bool aAutoHide)> Notify;
    // Centres the chart on a position as the user's own move does (keep-centred ends).
    std::function<void(double aLat, double aLng)> CenterOnMap;
    // The bottom of the window's panels over the top of the map area (0 when none).
    std::function<int()> CoveredTop;
};
