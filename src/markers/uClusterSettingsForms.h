#pragma once

// The forms of the cluster settings that only the marker layers and the notices need: the
// ini section "ClusterSettings" and the properties string. The settings themselves, with
// their text form, live beside the note collections that store them.

#include "uClusterSettings.h"

class TIniFile;
class TECShapes;

struct TClusterSettingsForms {
    static inline const QString cIniSection = QStringLiteral("ClusterSettings");

    // Writes every key into the section; nothing else of the file changes. Nothing for null.
    static void SaveToIni(const TClusterSettings& aSettings, TIniFile* aIni);
    // Reads the keys with the text form's defaults; an unreadable value, or one that does not
    // fit its 8-bit field, gives the default. Nothing for null.
    static void LoadFromIni(TClusterSettings& aSettings, const TIniFile* aIni);

    // Styles the group's cluster manager and hands it the settings' five handlers (an absent
    // one clears the manager's). Whether the group clusters at all is the owner's choice
    // (TECShapes::setClusterable); its zoom range, opacity and visibility stay. Nothing for null.
    static void AssignGroup(const TClusterSettings& aSettings, TECShapes* aGroup);

    static QString GetPropertiesString(const TClusterSettings& aSettings);
    static void SetPropertiesString(TClusterSettings& aSettings, const QString& aText);
};
