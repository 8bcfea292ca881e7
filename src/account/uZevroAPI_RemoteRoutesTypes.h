#pragma once

// The routes the user has stored at the cloud account service, as the service lists them. One
// stored route is the model's TZevroRemoteRoute (the same record every route file's sync record
// holds); this unit adds its JSON form, its name from a KMZ file and the list with the look-ups
// and name de-duplication of the route sync.

#include "uLoggingTypes.h"
#include "uZevroAPI_LocalRoutesTypes.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <vector>

using TRemoteRoute = TZevroRemoteRoute;
using TRemoteRouteLogEvent = std::function<void(const QString& aMessage, TLogLevel aLevel)>;

// The remote route object of the sync record: "id", "name", "description", "filename",
// "modified" (Unix seconds), "distance", compact, every character outside printable ASCII
// written as a \u escape.
QString RemoteRouteToJSON(const TRemoteRoute& aRoute);
// Reads the keys of a remote route object: a missing "id" or an unreadable "modified" leaves
// the field as it was, the texts are cleared first.
void RemoteRouteFromJSONObject(TRemoteRoute& aRoute, const nlohmann::ordered_json& aObject);
// Parses aJSON; a text that is no JSON goes to aOnLog (the message as an error, then the text),
// a value that is no object is ignored.
void RemoteRouteFromJSON(TRemoteRoute& aRoute, const QString& aJSON, const TRemoteRouteLogEvent& aOnLog = {});
// The route name a KMZ route file carries: the extended data's name, else the placemark's.
// Raises EQuillError for a damaged archive.
QString RemoteRouteNameFromKMZ(const QString& aKMZFile);

class TRemoteRoutes {
public:
    TRemoteRoute* Add();
    void Clear() { fItems.clear(); }
    int Count() const { return static_cast<int>(fItems.size()); }
    TRemoteRoute* Items(int aIndex) const { return fItems.at(static_cast<size_t>(aIndex)).get(); }

    TRemoteRoute* ByID(const QUuid& aGUID) const;
    // Removes every route whose ID differs from aGUID.
    void RemoveExcept(const QUuid& aGUID);
    // Removes the route with this ID, when there is one.
    void RemoveByID(const QUuid& aGUID);
    // Makes this list a copy of aValue's routes.
    void CopyFrom(const TRemoteRoutes& aValue);
    // Whether a route with another ID than aGUID has this exact file name / name.
    bool FileExists(const QUuid& aGUID, const QString& aFilename) const;
    bool NameExists(const QUuid& aGUID, const QString& aName) const;
    // "<name> - <computer>", else "<name> - <computer> (n)" for the first free n.
    QString AdjustName(const QUuid& aGUID, const QString& aName) const;
    QString AdjustName(const QUuid& aGUID, const QString& aName, const QString& aComputerName) const;
    // "<folder>/<base> - <computer><ext>", else "<folder>/<base> - <computer> (n)<ext>" for the
    // first n whose file name is free.
    QString AdjustKMZFilename(const QUuid& aGUID, const QString& aFilename) const;
    QString AdjustKMZFilename(const QUuid& aGUID, const QString& aFilename,
                              const QString& aComputerName) const;
    QStringList FilesList() const;
    // The routes' JSON texts joined by CR LF.
    QString ToJSON() const;

private:
    std::vector<std::unique_ptr<TRemoteRoute>> fItems;
};
