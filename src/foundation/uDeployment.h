#pragma once

// The installation's own settings: the addresses of the services the program talks to (and the
// keys that come with them), read from "deployment.ini" beside the program or in the installed
// data folder. A distributor, or a test of the whole program against its own servers, points
// the program elsewhere with it; every key that is missing keeps the program's built-in value.
// The program never copies these into the user's settings file.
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
//   updatesigningkey=...    the maker's key of program updates (uUpdateSigningKey)
//
// The file is checked once, when it is loaded: a value longer than cMaxValueLength, a
// service address (ServiceAddressKeys) that is no https address and a planner address
// (PlainAddressKeys) that is neither http nor https are refused with a warning naming the
// key, so that every reader sees the built-in value instead; a plain http planner address
// that is taken is said once. A file that cannot be used at all is logged once with the
// reason.

#include <QString>
#include <QStringList>

class TIniFile;

class TDeployment {
public:
    TDeployment() = delete;

    static inline const QString cFileName = QStringLiteral("deployment.ini");
    static inline const QString cSection = QStringLiteral("online");
    // No address, host name or key of a service comes near this many characters.
    static constexpr qsizetype cMaxValueLength = 4096;

    // The first existing of "deployment.ini" in aProgramDir and in the installed data folder
    // (aProgramDir/../share/quillmerefmx); empty when there is none. What exists there but is
    // no file is returned all the same, so that loading it says why it is not used.
    static QString Find(const QString& aProgramDir);
    // Reads the file (empty: none, the built-in values hold) and keeps the values it accepts.
    // Main thread, at start-up.
    static void Load(const QString& aFilename);
    // The accepted values of the loaded file, or null.
    static const TIniFile* Ini();
    static QString Filename();
    // The trimmed value of aKey, or aDefault when the file or the key is missing or empty.
    static QString Value(const QString& aKey, const QString& aDefault);

    // The keys that hold the address of one of the maker's or its partners' services
    // ("accounturl", "updateurl", …): what goes there (passwords, tickets, usage figures, the
    // webshop's key, the update documents, the route planners' access token and API key)
    // never travels in the clear.
    static const QStringList& ServiceAddressKeys();
    // The route planners whose requests carry no secret ("zevrourl", "osrmurl"): an http
    // address is taken for them too, where the planner answers only that.
    static const QStringList& PlainAddressKeys();
    // An https address with a host and without user information.
    static bool IsServiceAddress(const QString& aValue);
};
