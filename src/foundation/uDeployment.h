#pragma once

// The installation's own settings: the addresses of the services the program talks to (and the
// keys that come with them), read from "deployment.ini" beside the program or in the installed
// data folder. A distributor, or a test of the whole program against its own servers, points
// the program elsewhere with it; every key that is missing keeps the program's built-in value.
// The user's settings file never holds these.
//
//   [online]
//   accounturl=...          the cloud account service
//   zevrourl=... zevro2url=... zevro2token=... vavuvezuzourl=... vavuvezuzokey=... osrmurl=...
//   updateurl=...           the update server
//   nautilofturl=...        the webshop API
//   supportticketurl=... supportemail=...   the support desk
//   statisticsurl=... statisticskey=...     the usage statistics
//   host_updateserver=... (and the other hosts the connectivity checker probes)
//   adminpassphrase=...     of enciphered admin-task lists

#include <QString>
#include <QStringList>

class TIniFile;

class TDeployment {
public:
    TDeployment() = delete;

    static inline const QString cFileName = QStringLiteral("deployment.ini");
    static inline const QString cSection = QStringLiteral("online");

    // The first existing of "deployment.ini" in aProgramDir and in the installed data folder
    // (aProgramDir/../share/quillmerefmx); empty when there is none.
    static QString Find(const QString& aProgramDir);
    // Reads the file (empty: none, the built-in values hold). A file that cannot be read is
    // logged and leaves the built-in values. Main thread, at start-up.
    static void Load(const QString& aFilename);
    // The loaded file, or null.
    static const TIniFile* Ini();
    static QString Filename();
    // The trimmed value of aKey, or aDefault when the file or the key is missing or empty.
    static QString Value(const QString& aKey, const QString& aDefault);
};
