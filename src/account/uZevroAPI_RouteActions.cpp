#include "uZevroAPI_RouteActions.h"

#include "uFormat.h"
#include "uGuardedCall.h"
#include "uJSONUtils.h"
#include "uLocalRoutes.h"
#include "uLogging.h"
#include "uRoute.h"
#include "uRoutingServices.h"
#include "uZevroAPIDataModule.h"
#include "uZevroAPI_RemoteRoutesTypes.h"
#include "uZevroAPI_Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <mutex>

namespace {

// A downloaded KMZ into aRoute; a fault of the reader is logged under aContext and is a failed
// import.
bool ImportKMZLogged(TRoute& aRoute, const QString& aKMZ, const char* aContext) {
    try {
        return aRoute.ImportKMZ(aKMZ);
    } catch (...) {
        LogCurrentException(aContext);
        return false;
    }
}

const QUuid cZevroPlannerV2 = QUuid::fromString(QStringLiteral("{943BF3EA-26A4-4C7B-A9BF-6C18545564D6}"));

QString Braced(const QUuid& aValue) {
    return GUIDToBracedText(aValue);
}

QString FolderOf(const QString& aPath) {
    QString folder = QFileInfo(aPath).path();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString WithExtension(const QString& aPath, const QString& aExtension) {
    const QFileInfo info(aPath);
    return FolderOf(aPath) + info.completeBaseName() + aExtension;
}

// One action's working state: the client's answers and the texts of its last call.
class TActionRun {
public:
    TActionRun(const TSyncActionContext& aContext, TSyncAction& aAction, TRemoteRoutes& aKnownRoutes)
        : fContext(aContext), fAction(aAction), fKnown(aKnownRoutes), fRecord(*aAction.SyncData()),
          fKeepKMZ(aContext.Options.Contains(TSyncOption::soKeepKMZ)),
          fDetailed(aContext.Options.Contains(TSyncOption::soLogDetailed)) {}

    void Run();

private:
    bool Ok() const { return fAction.Status() == cSyncDone; }
    void Fail(std::int32_t aStatus, const QString& aMessage) {
        fAction.SetStatus(aStatus);
        fAction.SetErrorMessage(aMessage);
    }
    void Detailed(const QString& aMessage) {
        if (fDetailed && fContext.Log)
            fContext.Log(aMessage, TLogLevel::llInfo);
    }
    // Makes one client call with the client held, then reads its answer and texts.
    template <class F> void Call(const QString& aFailure, F&& aCall);
    std::unique_ptr<TRoute> NewDocument() const;
    std::unique_ptr<TRoute> OpenDocument();
    void SaveWithTime(TRoute& aRoute, const QString& aPath, TDateTime aLocalTime);
    void Record(TRoute& aRoute, const TRemoteRoute& aStored);
    void DeleteKMZ(const QString& aPath) const;
    // The route file a received KMZ becomes, with the numbering suffix of a taken name.
    QString NewRouteFile(const QString& aKMZName, QString& aSuffix) const;

    void RemoteDelete();
    void Transfer(bool aUpload);
    void Download();
    void LocalDelete();
    void LocalUpdate();

    const TSyncActionContext& fContext;
    TSyncAction& fAction;
    TRemoteRoutes& fKnown;
    TLocalRoute& fRecord;
    const bool fKeepKMZ;
    const bool fDetailed;
    QString fRequest;
    QString fResponse;
    QString fDownloaded;
};

template <class F> void TActionRun::Call(const QString& aFailure, F&& aCall) {
    TZevroAPIDataModule* module = fContext.Module;
    std::lock_guard monitor(module->Monitor());
    const bool made = std::forward<F>(aCall)(*module);
    fRequest = module->LastRequestJSON();
    fResponse = module->LastResponseJSON();
    fDownloaded = module->DownloadedRouteFilename();
    if (!made)
        Fail(cSyncNoRequest, aFailure);
    else if (module->Status() != 200)
        Fail(cSyncServiceRefused, Format("%s (%d)", {module->ErrorMessage(), module->Status()}));
}

std::unique_ptr<TRoute> TActionRun::NewDocument() const {
    auto route = std::make_unique<TRoute>();
    if (fContext.RouteServices)
        route->SetRouteServices(fContext.RouteServices);
    route->DisableUpdate();
    return route;
}

std::unique_ptr<TRoute> TActionRun::OpenDocument() {
    auto route = NewDocument();
    const QString path = fRecord.FullQualifiedFilename();
    try {
        if (!QFileInfo(path).isFile())
            throw EQuillError(Format("route file not found: %s", {path}));
        route->SetFilename(path);
        route->LoadFromFile(true);
        return route;
    } catch (...) {
        LogCurrentException("TZevroAPI_SyncRoutes.OpenDocument");
        Fail(cSyncLoadFailed, QStringLiteral("loading local route failed"));
        return nullptr;
    }
}

void TActionRun::SaveWithTime(TRoute& aRoute, const QString& aPath, TDateTime aLocalTime) {
    const TRouteStates state = aRoute.State();
    aRoute.SetDateModified(aLocalTime);
    aRoute.SetState(state + TRouteStates{TRouteState::rsImporting});
    const bool saved = aRoute.SaveToFile(aPath);
    aRoute.SetState(state);
    if (!saved)
        LogError(Format("TZevroAPI_SyncRoutes: unable to save route %s", {aPath}));
}

void TActionRun::Record(TRoute& aRoute, const TRemoteRoute& aStored) {
    aRoute.SyncData().SetLocalRouteStatus(TLocalRouteStatus::lrsSynced);
    TRemoteRoute& remote = aRoute.SyncData().RemoteRoute();
    remote.ID = aStored.ID;
    remote.Name = aStored.Name;
    remote.Description = aStored.Description;
    remote.Filename = aStored.Filename;
    remote.Modified = aStored.Modified;
    remote.Distance = aStored.Distance;
}

void TActionRun::DeleteKMZ(const QString& aPath) const {
    if (!fKeepKMZ && !aPath.isEmpty() && QFileInfo::exists(aPath))
        QFile::remove(aPath);
}

QString TActionRun::NewRouteFile(const QString& aKMZName, QString& aSuffix) const {
    TLocalRoutes& local = *fContext.LocalRoutes;
    const QString root =
        local.RootDir().endsWith(QLatin1Char('/')) ? local.RootDir() : local.RootDir() + QLatin1Char('/');
    const QString kmzPath = root + aKMZName;
    const QUuid& id = fRecord.RemoteRoute().ID;
    aSuffix.clear();
    QString path = local.RTEFileExists(id, kmzPath) ? local.AdjustRTEFilename(id, kmzPath, aSuffix) : kmzPath;
    path = WithExtension(path, QStringLiteral(".rte"));
    // A download never replaces a route file, not even one the folder scan did not list.
    const QString base = QFileInfo(kmzPath).completeBaseName();
    for (int n = 1; QFileInfo::exists(path) || QFileInfo::exists(path + QLatin1Char('~')); ++n) {
        aSuffix = QStringLiteral("(%1)").arg(n);
        path = root + base + aSuffix + QStringLiteral(".rte");
    }
    return path;
}

void TActionRun::RemoteDelete() {
    try {
        Call(QStringLiteral("delete remote route failed"),
             [this](TZevroAPIDataModule& aModule) { return aModule.DeleteRoute(&fRecord.RemoteRoute()); });
    } catch (...) {
        LogCurrentException("TZevroAPI_SyncRoutes.RemoteDelete");
        Fail(cSyncNoRequest, QStringLiteral("delete remote route failed"));
    }
}

void TActionRun::Transfer(bool aUpload) {
    std::unique_ptr<TRoute> route = OpenDocument();
    if (!route)
        return;
    QString kmz;
    try {
        if (!fContext.KMZFolder.isEmpty())
            kmz = route->ExportKMZ(fContext.KMZExportConvention, fContext.KMZFolder);
    } catch (...) {
        LogCurrentException("TZevroAPI_SyncRoutes.ExportKMZ");
        kmz.clear();
    }
    if (aUpload)
        Detailed(Format("saUpload: RTE = %s; KMZ = %s", {route->FullFilename(), kmz}));
    else
        Detailed(Format("saRemoteUpdate: KMZ = %s", {kmz}));
    if (kmz.isEmpty() || !QFileInfo(kmz).isFile()) {
        Fail(cSyncExportFailed, QStringLiteral("exporting local route failed"));
        return;
    }

    const QUuid id = fRecord.RemoteRoute().ID; // empty for an upload: every stored route is another
    if (fKnown.FileExists(id, QFileInfo(kmz).fileName())) {
        const QString adjusted = fKnown.AdjustKMZFilename(id, kmz, fContext.ComputerName);
        if (QFile::rename(kmz, adjusted))
            kmz = adjusted;
        else
            LogError(Format("TZevroAPI_SyncRoutes: unable to rename %s to %s", {kmz, adjusted}));
    }
    if (fKnown.NameExists(id, fRecord.LocalRouteName)) {
        fRecord.LocalRouteName = fKnown.AdjustName(id, fRecord.LocalRouteName, fContext.ComputerName);
        route->SetTitle(fRecord.LocalRouteName);
    }

    // A raising request ends the run; the KMZ then stays in the private folder.
    if (aUpload)
        Call(QStringLiteral("upload remote route failed"), [&](TZevroAPIDataModule& aModule) {
            return aModule.PostRoute(kmz, fRecord.LocalRouteName, fRecord.LocalRouteDescription,
                                     fRecord.LocalRouteDistance);
        });
    else
        Call(QStringLiteral("update remote route failed"), [&](TZevroAPIDataModule& aModule) {
            return aModule.UpdateRoute(kmz, fRecord.LocalRouteName, fRecord.LocalRouteDescription,
                                       fRecord.LocalRouteDistance, id);
        });

    if (Ok()) {
        const TUploadResponse reply = aUpload ? TUploadResponse(fResponse) : TRemoteUpdateResponse(fResponse);
        TRemoteRoute stored;
        stored.ID = reply.Id();
        stored.Name = fRecord.LocalRouteName;
        stored.Description = fRecord.LocalRouteDescription;
        stored.Filename = QFileInfo(kmz).fileName();
        stored.Modified = reply.ModifiedDate();
        stored.Distance = static_cast<double>(static_cast<float>(fRecord.LocalRouteDistance * 1852.0));
        Record(*route, stored);
        fRecord.RemoteRoute() = stored;
        fRecord.SetLocalRouteStatus(TLocalRouteStatus::lrsSynced);
        const TDateTime local = SyncTimeToLocal(reply.ModifiedDate());
        SaveWithTime(*route, route->FullFilename(), local);
        fRecord.LocalRouteModified = local;
    }
    DeleteKMZ(kmz);
}

void TActionRun::Download() {
    const QString root = fContext.LocalRoutes->RootDir();
    // A raising download ends the run; no route file has been touched yet.
    Call(QStringLiteral("download remote route failed"),
         [&](TZevroAPIDataModule& aModule) { return aModule.GetRoute(&fRecord.RemoteRoute(), root); });
    if (!Ok())
        return;
    const TRemoteRoute stored = fRecord.RemoteRoute();
    const QString kmz = fDownloaded;
    {
        std::unique_ptr<TRoute> route = NewDocument();
        QString suffix;
        const QString path = NewRouteFile(stored.Filename, suffix);
        route->SetGUID(stored.ID);
        Detailed(Format("saDownload: KMZ = %s", {kmz}));
        const bool imported = ImportKMZLogged(*route, kmz, "TZevroAPI_SyncRoutes.Download");
        if (!imported)
            Fail(cSyncImportFailed, QStringLiteral("importing remote route failed"));
        if (Ok()) {
            fRecord.SetLocalRouteFilename(QFileInfo(path).fileName());
            fRecord.LocalRoutePath = FolderOf(path);
            Record(*route, stored);
            route->SetDescription(stored.Description);
            if (!suffix.isEmpty())
                route->SetTitle(Format("%s %s", {route->Title(), suffix}));
            if (fContext.SyncConvention == TSyncConvention::scZevro) {
                if (fContext.RouteServices)
                    route->SetRouteService(fContext.RouteServices->ServiceByGUID(cZevroPlannerV2));
                route->SetAutoCalculated(true);
                route->SetHasManualCorrections(false);
            }
            route->SetFilename(path);
            const TDateTime local = SyncTimeToLocal(stored.Modified);
            SaveWithTime(*route, path, local);
            if (!QFileInfo(path).isFile())
                Fail(cSyncImportFailed, QStringLiteral("importing remote route failed"));
            fRecord.SetLocalRouteStatus(TLocalRouteStatus::lrsSynced);
            fRecord.LocalRouteID = route->GUID();
            fRecord.LocalRouteName = route->Title();
            fRecord.LocalRouteModified = local;
        }
    }
    DeleteKMZ(kmz);
}

void TActionRun::LocalDelete() {
    std::unique_ptr<TRoute> route = OpenDocument();
    if (route) {
        route->SaveToTrash();
        fRecord.SetLocalRouteStatus(TLocalRouteStatus::lrsDeleted);
    }
}

void TActionRun::LocalUpdate() {
    std::unique_ptr<TRoute> old = OpenDocument();
    if (!old)
        return;
    const QString oldPath = fRecord.FullQualifiedFilename();
    const QString trash = WithExtension(oldPath, QStringLiteral(".rte~"));
    // The old route goes to the trash first; it comes back unless the new one is in place.
    old->SaveToTrash();

    const QString root = fContext.LocalRoutes->RootDir();
    try {
        Call(QStringLiteral("update local route failed"),
             [&](TZevroAPIDataModule& aModule) { return aModule.GetRoute(&fRecord.RemoteRoute(), root); });
    } catch (...) {
        LogCurrentException("TZevroAPI_SyncRoutes.LocalUpdate");
        Fail(cSyncNoRequest, QStringLiteral("update local route failed"));
    }

    if (Ok()) {
        const TRemoteRoute stored = fRecord.RemoteRoute();
        const QString kmz = fDownloaded;
        std::unique_ptr<TRoute> route = NewDocument();
        QString suffix;
        const QString path = NewRouteFile(stored.Filename, suffix);
        Detailed(Format("saLocalUpdate: KMZ = %s", {kmz}));
        const bool imported = ImportKMZLogged(*route, kmz, "TZevroAPI_SyncRoutes.LocalUpdate");
        if (!imported)
            Fail(cSyncImportFailed, QStringLiteral("importing local route failed"));
        DeleteKMZ(kmz);
        if (Ok()) {
            Record(*route, stored);
            route->SetDescription(stored.Description);
            if (!suffix.isEmpty())
                route->SetTitle(Format("%s %s", {route->Title(), suffix}));
            if (fContext.SyncConvention == TSyncConvention::scZevro) {
                if (fContext.RouteServices)
                    route->SetRouteService(fContext.RouteServices->ServiceByGUID(cZevroPlannerV2));
                route->SetAutoCalculated(old->AutoCalculated());
                route->SetHasManualCorrections(old->HasManualCorrections());
            }
            route->SetFilename(path);
            const TDateTime local = SyncTimeToLocal(stored.Modified);
            SaveWithTime(*route, path, local);
            if (QFileInfo(path).isFile()) {
                fRecord.SetLocalRouteFilename(QFileInfo(path).fileName());
                fRecord.LocalRoutePath = FolderOf(path);
                fRecord.SetLocalRouteStatus(TLocalRouteStatus::lrsSynced);
                fRecord.LocalRouteID = route->GUID();
                fRecord.LocalRouteName = route->Title();
                fRecord.LocalRouteModified = local;
            } else {
                Fail(cSyncImportFailed, QStringLiteral("importing local route failed"));
            }
        }
    }

    if (Ok()) {
        if (QFileInfo::exists(trash))
            QFile::remove(trash);
    } else if (QFileInfo::exists(trash)) {
        const QString restored = TRoute::RestoreFromTrash(trash);
        if (!restored.isEmpty()) {
            fRecord.SetLocalRouteFilename(QFileInfo(restored).fileName());
            fRecord.SetLocalRouteStatus(TLocalRouteStatus::lrsNotSynced);
        } else {
            LogError(Format("TZevroAPI_SyncRoutes: unable to restore %s from the trash", {trash}));
        }
    }
}

void TActionRun::Run() {
    fAction.SetStatus(cSyncDone);
    fAction.SetErrorMessage(QString());
    switch (fAction.Action()) {
    case TSynchronizationAction::saRemoteDelete:
        RemoteDelete();
        break;
    case TSynchronizationAction::saRemoteUpdate:
        Transfer(false);
        break;
    case TSynchronizationAction::saUpload:
        Transfer(true);
        break;
    case TSynchronizationAction::saDownload:
        Download();
        break;
    case TSynchronizationAction::saLocalDelete:
        LocalDelete();
        break;
    case TSynchronizationAction::saLocalUpdate:
        LocalUpdate();
        break;
    case TSynchronizationAction::saNoUpdate:
    case TSynchronizationAction::saNone:
        break;
    }

    if (Ok()) {
        const QUuid& id = fRecord.RemoteRoute().ID;
        if (fAction.Action() == TSynchronizationAction::saRemoteDelete) {
            fKnown.RemoveByID(id);
        } else if (fAction.Action() == TSynchronizationAction::saRemoteUpdate ||
                   fAction.Action() == TSynchronizationAction::saUpload) {
            TRemoteRoute* known = fKnown.ByID(id);
            if (!known)
                known = fKnown.Add();
            *known = fRecord.RemoteRoute();
            known->Tag = 0;
            known->TagObject = nullptr;
        }
    }
    fAction.SetRequest(fRequest);
    fAction.SetResponse(fResponse);

    if (!Ok() && fContext.Log)
        fContext.Log(Format("Sync action failed: action=%s; status=%d; local route=%s (%s); remote route=%s "
                            "(%s); error=%s",
                            {ToString(fAction.Action()), fAction.Status(), fRecord.LocalRouteName,
                             Braced(fRecord.LocalRouteID), fRecord.RemoteRoute().Name,
                             Braced(fRecord.RemoteRoute().ID), fAction.ErrorMessage()}),
                     TLogLevel::llError);
}

} // namespace

TUploadResponse::TUploadResponse(const QString& AJSONStr) : TUploadResponse(AJSONStr, "TUploadResponse") {}

TUploadResponse::TUploadResponse(const QString& AJSONStr, const char* aWhere) {
    TJSONValue doc;
    QString message;
    if (!TryParseJSONValue(AJSONStr, doc, [&message](const QString& aMessage) { message = aMessage; })) {
        LogError(Format("%s.Create - %s", {QString::fromLatin1(aWhere), message}));
        LogError(AJSONStr);
        return;
    }
    if (!doc.is_object())
        return;
    const auto data = doc.find("Data");
    if (data == doc.end() || !data->is_object())
        return;
    if (const auto id = data->find("Id"); id != data->end() && id->is_string())
        FId = GUIDFromText(EnsureBracesForGUID(QString::fromStdString(id->get<std::string>())));
    if (const auto modified = data->find("ModifiedDate"); modified != data->end() && modified->is_number())
        FModifiedDate = UnixSecondsToDateTime(static_cast<qint64>(std::trunc(modified->get<double>())));
}

TRemoteUpdateResponse::TRemoteUpdateResponse(const QString& AJSONStr)
    : TUploadResponse(AJSONStr, "TRemoteUpdateResponse") {}

void RunSyncAction(const TSyncActionContext& aContext, TSyncAction& aAction, TRemoteRoutes& aKnownRoutes) {
    if (!aAction.SyncData())
        return;
    TActionRun(aContext, aAction, aKnownRoutes).Run();
}
