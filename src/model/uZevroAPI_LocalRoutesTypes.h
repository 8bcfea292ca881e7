#pragma once

#include "uDateTime.h"

#include <QString>
#include <QUuid>

class TObject;

// Where a local route stands with respect to the user's cloud account.
enum class TLocalRouteStatus { lrsSynced, lrsDeleted, lrsNotSynced };

// File and JSON tokens: "synced", "deleted", "notsynced".
QString ToString(TLocalRouteStatus aValue);
// Unknown texts give lrsSynced, as the account service treats every other state as synced.
TLocalRouteStatus TLocalRouteStatusFromString(const QString& aValue);

// The route as the account service knows it.
struct TZevroRemoteRoute {
    QUuid ID;
    QString Name;
    QString Description;
    QString Filename;
    TDateTime Modified = 0; // UTC
    double Distance = 0;
    // Working marks of one route sync: whether a local route was matched with this route (1)
    // and the action planned for it (not owned). Not stored.
    int Tag = 0;
    TObject* TagObject = nullptr;

    void Clear();
};

// The per-route sync record that every route owns and stores inside its route file.
class TRouteSyncData {
public:
    TRouteSyncData();

    // Empties the remote route and the local file name, and starts over as not synced.
    void Clear();

    // Compact JSON object, keys in a fixed order, every character outside printable ASCII
    // written as a \u escape so the record survives any code page on the way.
    QString ToJSON() const;
    // Reads a record written by ToJSON. A text that is JSON but not a sync record leaves the
    // record as it is; a text that is no JSON at all is logged and raises EQuillError.
    void FromJSON(const QString& aValue);

    TLocalRouteStatus LocalRouteStatus() const { return fLocalRouteStatus; }
    void SetLocalRouteStatus(TLocalRouteStatus aValue) { fLocalRouteStatus = aValue; }
    // Only a route in the trash is deleted for the account. A listed route whose record says
    // deleted was cut off on its way to the trash (older versions marked the listed file before
    // they moved it): it stays, synced where the account knows it, else not synced. True when
    // the record said deleted.
    bool RestoreInterruptedDeletion();
    TZevroRemoteRoute& RemoteRoute() { return fRemoteRoute; }
    const TZevroRemoteRoute& RemoteRoute() const { return fRemoteRoute; }
    const QString& LocalFilename() const { return fLocalFilename; }
    void SetLocalFilename(const QString& aValue) { fLocalFilename = aValue; }
    TDateTime TimeStamp() const { return fTimeStamp; }
    int Tag() const { return fTag; }
    void SetTag(int aValue) { fTag = aValue; }

private:
    TZevroRemoteRoute fRemoteRoute;
    QString fLocalFilename;
    TLocalRouteStatus fLocalRouteStatus = TLocalRouteStatus::lrsNotSynced;
    TDateTime fTimeStamp = 0;
    int fTag = 0;
};
