/*
 * Two workers carry ship data between the account module and their owner. A run holds the module's
 * monitor while it registers its own handler and makes one request. That handler queues a call
 * which looks up the owner's event under fLock and invokes it after releasing the lock, so an
 * event set before delivery still counts.
 */
#include "uZevroAPI_ShipData.h"

#include "uObject.h"
#include "uZevroAPIDataModule.h"

namespace {

// Runs while the base class is being initialised, so a missing module throws before the worker can
// start. A null argument falls back to the global module.
TZevroAPIDataModule* ShipModule(TZevroAPIDataModule* aModule) {
    TZevroAPIDataModule* module = aModule ? aModule : ZevroAPIDataModule;
    if (!module)
        throw EQuillError(QStringLiteral("Unable to transfer ship data, API module missing."));
    return module;
}

} // namespace

TZevroAPI_DownloadShipData::TZevroAPI_DownloadShipData(bool aCreateSuspended, TZevroAPIDataModule* aModule)
    : TZevroAPI_Custom(ShipModule(aModule)) {
    if (!aCreateSuspended)
        Start();
}

TZevroAPI_DownloadShipData::~TZevroAPI_DownloadShipData() {
    // Stops here and not later: the event field is destroyed once this destructor ends, and a run
    // still in progress would use it.
    StopAndWait();
}

void TZevroAPI_DownloadShipData::SetOnShipDataDownloaded(TShipDataEvent aValue) {
    std::lock_guard guard(fLock);
    fOnShipDataDownloaded = std::move(aValue);
}

void TZevroAPI_DownloadShipData::Execute() {
    NameThread("ZevroShipGet");
    QueueLog(QStringLiteral("Requesting ship data"));
    TZevroAPIDataModule* module = Module();
    std::lock_guard monitor(module->Monitor());
    module->OnShipDataRetrieved.Set([this](TObject* aSender) { DoShipDataRetrieved(aSender); }, this);
    module->GetShipData();
}

void TZevroAPI_DownloadShipData::DoShipDataRetrieved(TObject*) {
    // Taken by value, so the queued call does not depend on the module's fields, which a later
    // request may change.
    const TZevroShipData copy = Module()->ShipData();
    QueueGuarded([this, copy] {
        TShipDataEvent event;
        {
            std::lock_guard guard(fLock);
            event = fOnShipDataDownloaded;
        }
        if (event)
            event(this, copy);
    });
}

TZevroAPI_UploadShipData::TZevroAPI_UploadShipData(bool aCreateSuspended, TZevroAPIDataModule* aModule)
    : TZevroAPI_Custom(ShipModule(aModule)) {
    if (!aCreateSuspended)
        Start();
}

TZevroAPI_UploadShipData::~TZevroAPI_UploadShipData() {
    StopAndWait();
}

void TZevroAPI_UploadShipData::SetOnShipDataUploaded(TZevroWorkerNotifyEvent aValue) {
    std::lock_guard guard(fLock);
    fOnShipDataUploaded = std::move(aValue);
}

void TZevroAPI_UploadShipData::SetShipData(const TZevroShipData& aValue) {
    std::lock_guard guard(fLock);
    fShipData = aValue;
}

void TZevroAPI_UploadShipData::Execute() {
    NameThread("ZevroShipPost");
    QueueLog(QStringLiteral("Posting ship data"));
    std::optional<TZevroShipData> data;
    {
        // fLock is released before the monitor is taken, so this method does not hold both. A
        // SetShipData after this snapshot does not affect the run.
        std::lock_guard guard(fLock);
        data = fShipData;
    }
    TZevroAPIDataModule* module = Module();
    std::lock_guard monitor(module->Monitor());
    if (data)
        module->SetShipData(*data);
    module->OnShipDataPosted.Set([this](TObject* aSender) { DoShipDataPosted(aSender); }, this);
    module->PostShipData();
}

void TZevroAPI_UploadShipData::DoShipDataPosted(TObject*) {
    QueueGuarded([this] {
        TZevroWorkerNotifyEvent event;
        {
            std::lock_guard guard(fLock);
            event = fOnShipDataUploaded;
        }
        if (event)
            event(this);
    });
}
