/*
 * Turns a table of named timers and three start-up parameters into lists of text, and sets them
 * again from such lists. Nothing is kept here between calls: the caller holds the lists, so it has
 * to save the switches before it disables them.
 */
#include "uSavedStates.h"

#include "uCmdLine.h"
#include "uFormat.h"
#include "uGlobalParams.h"
#include "uLogging.h"

#include <QTimer>

#include <algorithm>
#include <array>

namespace {

// Both members are references to the live globals, so assigning Value through a const entry still
// changes the parameter itself.
struct TStartupSwitch {
    const QString& Word;
    bool& Value;
};

std::array<TStartupSwitch, 3> StartupSwitches() {
    return {{{sDisableAutoUpdate, paramDisableAutoUpdate},
             {sDisableLoadLayers, paramDisableLoadLayers},
             {sDisableAutosave, paramDisableAutosave}}};
}

} // namespace

QStringList SaveTimerStates(const TNamedTimers& aTimers) {
    QStringList states;
    for (const TNamedTimer& t : aTimers)
        states << Format(QStringLiteral("%s=%d"), {t.Name, t.Timer->isActive() ? 1 : 0});
    return states;
}

void RestoreTimerStates(const TNamedTimers& aTimers, const QStringList& aStates) {
    const QString prefixFormat = QStringLiteral("%1=");
    for (const TNamedTimer& t : aTimers) {
        // The equals sign belongs to the prefix: a timer Load does not take the line LoadAll=1.
        const QString prefix = prefixFormat.arg(t.Name);
        const auto line = std::find_if(aStates.begin(), aStates.end(),
                                       [&](const QString& aLine) { return aLine.startsWith(prefix); });
        bool ok = false;
        const int value = line == aStates.end() ? 0 : line->mid(prefix.size()).trimmed().toInt(&ok);
        t.Timer->stop();
        if (!ok) {
            LogWarning(
                Format(QStringLiteral("TFormMain.RestoreTimerStates - no valid state for %s, left disabled"),
                       {t.Name}));
            continue;
        }
        if (value != 0)
            t.Timer->start();
    }
}

QStringList SaveStartupStates() {
    QStringList states;
    for (const TStartupSwitch& s : StartupSwitches())
        if (s.Value)
            states << s.Word;
    return states;
}

void DisableStartupStates() {
    for (const TStartupSwitch& s : StartupSwitches())
        s.Value = false;
}

void RestoreStartupStates(const QStringList& aStates) {
    // A switch whose word is absent is cleared, so an empty list turns all three off.
    for (const TStartupSwitch& s : StartupSwitches())
        s.Value = aStates.contains(s.Word);
}
