#pragma once

// The route files of the user's routes folder as the route sync sees them: each file's sync
// record (the remote route it was last paired with and its local status) completed with the
// route document's own identity, title, description, distance and modification time.

#include "uDateTime.h"
#include "uZevroAPI_LocalRoutesTypes.h"

#include <QString>
#include <QUuid>

#include <memory>
#include <vector>

class TObject;
class TRoute;

// One route file's sync record with the local fields a folder scan fills in.
class TLocalRoute : public TRouteSyncData {
public:
    TLocalRoute() = default;
    explicit TLocalRoute(const TRouteSyncData& aSyncData) : TRouteSyncData(aSyncData) {}

    // Copies what the route file stores: the remote route, the status and the file name.
    void CopyFrom(const TRouteSyncData* aValue);
    std::unique_ptr<TLocalRoute> Clone() const;
    // LocalRoutePath and LocalRouteFilename joined.
    QString FullQualifiedFilename() const;

    const QString& LocalRouteFilename() const { return LocalFilename(); }
    void SetLocalRouteFilename(const QString& aValue) { SetLocalFilename(aValue); }

    QUuid LocalRouteID;
    QString LocalRoutePath; // ends in a path delimiter
    QString LocalRouteName;
    QString LocalRouteDescription;
    double LocalRouteDistance = 0;    // nautical miles
    TDateTime LocalRouteModified = 0; // local time, as the route document keeps it
    TObject* TagObject = nullptr;     // not owned
};

class TLocalRoutes {
public:
    // Rescans RootDir: every ".rte" and ".rte~" file directly in it, sorted by file name. A
    // missing folder keeps the list as it is; a file that cannot be read is left out.
    void Update();

    const QString& RootDir() const { return fRootDir; }
    void SetRootDir(const QString& aValue) { fRootDir = aValue; }

    TLocalRoute* Add(std::unique_ptr<TLocalRoute> aRoute);
    void Clear() { fItems.clear(); }
    int Count() const { return static_cast<int>(fItems.size()); }
    TLocalRoute* Items(int aIndex) const { return fItems.at(static_cast<size_t>(aIndex)).get(); }

    TLocalRoute* ByID(const QUuid& aGUID) const;
    // Whether a record paired with another remote ID than aGUID has a file of the same name
    // without extension (trashed files count).
    bool RTEFileExists(const QUuid& aGUID, const QString& aFilename) const;
    // "<folder>/<name>(n)<ext>" for the first n that is free; aSuffix gets "(n)".
    QString AdjustRTEFilename(const QUuid& aGUID, const QString& aFilename, QString& aSuffix) const;
    void RemoveRoute(const QString& aFilename);
    QString ToJSON() const;

private:
    QString fRootDir;
    std::vector<std::unique_ptr<TLocalRoute>> fItems;
};

// The record a folder scan makes of aRoute stored as aFullFilename: its sync record with the
// route's identity, title, description, distance and modification time; a route in the trash
// (".rte~") is marked deleted.
std::unique_ptr<TLocalRoute> LocalRouteOf(TRoute& aRoute, const QString& aFullFilename);
