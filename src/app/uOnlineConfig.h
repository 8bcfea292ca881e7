#pragma once

// What the online services read from the installation's deployment file (section "online",
// uDeployment): the address of every service, the host of every server the connectivity checker
// probes (each key empty or absent keeps the program's own server) and the pass phrase of
// enciphered admin-task lists. The program writes none of them into the user's settings file.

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

    // The support desk's API ("supportticketurl") and the address its messages name
    // ("supportemail"): an address that is no https URL with a host is refused with a warning.
    static void ApplySupportDesk(const TIniFile* aIniFile);
    // The statistics service ("statisticsurl", https only) and its API key ("statisticskey",
    // 27 hexadecimal digits); the program's own values when absent or refused.
    static inline const QString cDefaultStatisticsAPIKey = QStringLiteral("55718F1D3B094180AE8845B76A8");
    static QString StatisticsURL(const TIniFile* aIniFile);
    static QString StatisticsAPIKey(const TIniFile* aIniFile);

    // Loads the deployment file found beside the program (or in the installed data folder),
    // hands the route planners their hosts and keys and logs the addresses in use. Main thread,
    // before the settings tree is built.
    static void ApplyDeployment(const QString& aProgramDir);
    // The cloud account service's address.
    static QString AccountURL();
    // "name: address" of every service, as logged at start-up.
    static QStringList ServiceAddresses();
};
