#pragma once

// What the online services read from the main ini file's section "online": the host of every
// server the connectivity checker probes (each key empty or absent keeps the program's own
// server) and the pass phrase of enciphered admin-task lists.

#include "uCheckInternet.h"

#include <QString>

class TIniFile;

struct TOnlineConfig {
    static inline const QString cSection = QStringLiteral("online");
    static inline const QString cPassPhraseKey = QStringLiteral("adminpassphrase");

    // The key of a host setting ("host_updateserver", …); empty for the host-and-port row,
    // whose host comes with every question.
    static QString KeyOf(TServiceHostSetting aSetting);
    // Sets the checker's hosts from the file. A value that is no plain host name (a path, user
    // info, a blank) is refused with a warning and the default stays.
    static void ApplyHosts(const TIniFile* aIniFile);
    static QString AdminPassPhrase(const TIniFile* aIniFile);
};
