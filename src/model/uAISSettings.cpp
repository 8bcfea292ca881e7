/*
 * Moves the AIS display switches between memory and the ini file. Loading goes through the
 * setters, saving writes the fields directly, and a reset erases the section and loads again.
 * Without an ini file each of them leaves the values untouched.
 */
#include "uAISSettings.h"

#include "uLogging.h"

namespace {
const QString cSection = QStringLiteral("ais");
}

void TAISSettings::_LoadProperties() {
    if (!fIniFile)
        return;
    NoteMissingSection(cSection);
    // Through the setters, so that a factory reset reports every value it changes back.
    SetShowLabel(ReadBool(cSection, QStringLiteral("ShowLabel"), true));
    SetShowSpeed(ReadBool(cSection, QStringLiteral("ShowSpeed"), true));
    SetShowCourse(ReadBool(cSection, QStringLiteral("ShowCourse"), true));
    SetShowTrail(ReadBool(cSection, QStringLiteral("ShowTrail"), true));
    SetHideNonMovingTargets(ReadBool(cSection, QStringLiteral("HideNonMovingTargets"), false));
    // Comes last, since the values now match what was read and need no saving.
    fHasChanged = false;
}

void TAISSettings::_SaveProperties() {
    if (!fIniFile)
        return;
    WriteBool(cSection, QStringLiteral("ShowLabel"), fShowLabel);
    WriteBool(cSection, QStringLiteral("ShowSpeed"), fShowSpeed);
    WriteBool(cSection, QStringLiteral("ShowCourse"), fShowCourse);
    WriteBool(cSection, QStringLiteral("ShowTrail"), fShowTrail);
    WriteBool(cSection, QStringLiteral("HideNonMovingTargets"), fHideNonMovingTargets);
    fHasChanged = false;
}

void TAISSettings::_FactoryReset() {
    Log(QStringLiteral("TAISSettings.FactoryReset"), TLogLevel::llInfo);
    if (!fIniFile)
        return;
    // Must precede the load: with the keys gone, each read returns its default, such as true for
    // ShowLabel.
    EraseSection(cSection);
    _LoadProperties();
}
