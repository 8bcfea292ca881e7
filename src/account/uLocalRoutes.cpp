#include "uLocalRoutes.h"

#include "uFormat.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uRoute.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace {

QString WithDelimiter(const QString& aFolder) {
    if (aFolder.isEmpty() || aFolder.endsWith(QLatin1Char('/')))
        return aFolder;
    return aFolder + QLatin1Char('/');
}

// The name without its last extension.
QString BaseName(const QString& aFilename) {
    const QString name = QFileInfo(aFilename).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

QString Extension(const QString& aFilename) {
    const QString name = QFileInfo(aFilename).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot) : QString();
}

} // namespace

void TLocalRoute::CopyFrom(const TRouteSyncData* aValue) {
    if (!aValue)
        return;
    RemoteRoute() = aValue->RemoteRoute();
    SetLocalFilename(aValue->LocalFilename());
    SetLocalRouteStatus(aValue->LocalRouteStatus());
}

std::unique_ptr<TLocalRoute> TLocalRoute::Clone() const {
    auto result = std::make_unique<TLocalRoute>();
    result->CopyFrom(this);
    return result;
}

QString TLocalRoute::FullQualifiedFilename() const {
    return WithDelimiter(LocalRoutePath) + LocalRouteFilename();
}

void TLocalRoutes::Update() {
    const QDir dir(fRootDir);
    if (fRootDir.isEmpty() || !dir.exists())
        return;
    fItems.clear();
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const bool trashed = name.endsWith(QLatin1String(".rte~"));
        if (!trashed && !name.endsWith(QLatin1String(".rte")))
            continue;
        const QString path = dir.filePath(name);
        try {
            TRoute route;
            route.SetFilename(path);
            route.LoadFromFile(false);
            std::unique_ptr<TLocalRoute> record = LocalRouteOf(route, path);
            if (!trashed && record->RestoreInterruptedDeletion())
                LogWarning(Format("TLocalRoutes.Update: '%s' is listed but marked deleted; kept", {name}));
            fItems.push_back(std::move(record));
        } catch (...) {
            // An unreadable route file is not part of the sync; the scan goes on.
            LogCurrentException("TLocalRoutes.Update");
        }
    }
}

std::unique_ptr<TLocalRoute> LocalRouteOf(TRoute& aRoute, const QString& aFullFilename) {
    const QFileInfo file(aFullFilename);
    auto record = std::make_unique<TLocalRoute>();
    record->CopyFrom(&aRoute.SyncData());
    record->LocalRouteID = aRoute.GUID();
    record->LocalRouteName = aRoute.Title();
    record->LocalRouteDescription = aRoute.Description();
    record->LocalRouteDistance = aRoute.GetRouteDistance();
    record->LocalRoutePath = WithDelimiter(file.absolutePath());
    record->SetLocalRouteFilename(file.fileName());
    record->LocalRouteModified = aRoute.DateModified();
    if (file.fileName().endsWith(QLatin1String(".rte~")))
        record->SetLocalRouteStatus(TLocalRouteStatus::lrsDeleted);
    return record;
}

TLocalRoute* TLocalRoutes::Add(std::unique_ptr<TLocalRoute> aRoute) {
    fItems.push_back(std::move(aRoute));
    return fItems.back().get();
}

TLocalRoute* TLocalRoutes::ByID(const QUuid& aGUID) const {
    for (const auto& route : fItems)
        if (route->LocalRouteID == aGUID)
            return route.get();
    return nullptr;
}

bool TLocalRoutes::RTEFileExists(const QUuid& aGUID, const QString& aFilename) const {
    const QString base = BaseName(aFilename);
    return std::any_of(fItems.begin(), fItems.end(), [&](const auto& aRoute) {
        return aRoute->RemoteRoute().ID != aGUID && BaseName(aRoute->LocalRouteFilename()) == base;
    });
}

QString TLocalRoutes::AdjustRTEFilename(const QUuid& aGUID, const QString& aFilename,
                                        QString& aSuffix) const {
    const QString name = QFileInfo(aFilename).fileName();
    const QString folder = WithDelimiter(aFilename.left(aFilename.size() - name.size()));
    for (int n = 1;; ++n) {
        aSuffix = QStringLiteral("(%1)").arg(n);
        const QString candidate = folder + BaseName(aFilename) + aSuffix + Extension(aFilename);
        if (!RTEFileExists(aGUID, candidate))
            return candidate;
    }
}

void TLocalRoutes::RemoveRoute(const QString& aFilename) {
    const auto it = std::find_if(fItems.begin(), fItems.end(), [&](const auto& aRoute) {
        return aRoute->FullQualifiedFilename() == aFilename;
    });
    if (it != fItems.end())
        fItems.erase(it);
}

QString TLocalRoutes::ToJSON() const {
    QStringList texts;
    for (const auto& route : fItems)
        texts << route->ToJSON();
    return texts.join(QLatin1String("\r\n"));
}
