#pragma once

// The ship-data workers: download the ship data kept with the account, or upload it. Neither
// waits for the main thread while it holds the account client: the download hands the main
// thread a copy of the ship fields it read, the upload sends the copy it was given (or the
// client's fields as they are when it was given none).

#include "uZevroAPIRequestModels.h"
#include "uZevroAPI_Custom.h"

#include <optional>

using TShipDataEvent = std::function<void(TObject* Sender, const TZevroShipData& aShipData)>;

class TZevroAPI_DownloadShipData final : public TZevroAPI_Custom {
public:
    explicit TZevroAPI_DownloadShipData(bool aCreateSuspended = true, TZevroAPIDataModule* aModule = nullptr);
    ~TZevroAPI_DownloadShipData() override;
    void SetOnShipDataDownloaded(TShipDataEvent aValue);

protected:
    void Execute() override;

private:
    void DoShipDataRetrieved(TObject* Sender);
    TShipDataEvent fOnShipDataDownloaded;
};

class TZevroAPI_UploadShipData final : public TZevroAPI_Custom {
public:
    explicit TZevroAPI_UploadShipData(bool aCreateSuspended = true, TZevroAPIDataModule* aModule = nullptr);
    ~TZevroAPI_UploadShipData() override;
    void SetOnShipDataUploaded(TZevroWorkerNotifyEvent aValue);
    // The ship data to send; set before Start.
    void SetShipData(const TZevroShipData& aValue);

protected:
    void Execute() override;

private:
    void DoShipDataPosted(TObject* Sender);
    TZevroWorkerNotifyEvent fOnShipDataUploaded;
    std::optional<TZevroShipData> fShipData;
};
