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
class QWidget;

// A window or piece of work that the program's close asks about, stops and cleans up.
struct TMapCloseHook {
    QString Name;
    // The warning of the close question while Active answers yes.
    QString Warning;
    std::function<bool()> Active;
    // Once every page agreed (stops a trip recording, the anchor watch, man overboard).
    std::function<void()> Stop;
    // In the clean-up (closes the terminal, the AIS list).
    std::function<void()> CleanUp;
};

// The frame's notification bar with a sound, as the features that warn aloud use it.
using TMapNotifyWithSound = std::function<void(TMsgDlgType aType, const QString& aText, TAudioType aAudioType,
                                               const QString& aAudioFile, bool aAutoHide)>;
// A question in the notification bar; aOnResult gets the modal result (6 yes).
using TMapNotifyAsk = std::function<void(TMsgDlgType aType, const QString& aText,
                                         std::function<void(int aModalResult)> aOnResult)>;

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
    // Centres the chart on a position unless a pressed mouse holds it or it is there already
    // (keep-centred stays); true when it moved.
    std::function<bool(double aLat, double aLng)> Center;
    // Draws the chart again (aForced loads its tiles again); aSource names the caller in the log.
    std::function<void(const QString& aSource, bool aForced)> Refresh;
    // Adds a hook to the program's close, in the order added.
    std::function<void(TMapCloseHook aHook)> AddCloseHook;

    // The floating windows' area's child that holds the map (null when the map is elsewhere).
    QWidget* Chart() const;
};
