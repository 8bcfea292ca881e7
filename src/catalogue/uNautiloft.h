#pragma once

// The webshop catalogue facade: the current catalogue, read from its file at start-up and
// refreshed in the background (tags and products fetched together within a time limit, then
// copied into the current catalogue on the main thread and saved), the product details for
// the product card, and every webshop error turned into a log line and, where the user should
// know, one of seven numbered user messages.
//
// Main thread only, apart from the update task it runs on the thread pool. Destroying the
// facade ends a running update (it waits for the task, never for the webshop). Whether the
// webshop can be reached is asked without waiting (RequestAvailable): the answer comes later
// on the main thread.

#include "uCustomNautiloft.h"
#include "uDM_Nautiloft_API.h"
#include "uGeoPoint.h" // TNotifyEvent
#include "uLanguageUtils.h"
#include "uLoggingTypes.h"

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

using TNautiloftErrorEvent = std::function<void(TObject* aSender, std::int32_t aErrorCode)>;
using TNautiloftLogEvent = std::function<void(const QString& aMsg, TLogLevel aLevel)>;

// The area the catalogue is limited to: left and right longitude, top (north) and bottom
// latitude. All four zero: no limit.
struct TNautiloftArea {
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;
    bool IsEmpty() const { return Left == 0 && Top == 0 && Right == 0 && Bottom == 0; }
    QRectF AsRect() const;
};

class TNautiloft : public TCustomNautiloft {
public:
    using TCallbackProc = std::function<void()>;
    using TOnAvailable = std::function<void(bool aAvailable)>;
    // Asks whether the webshop can be reached; answers aOnResult on the main thread later,
    // never inside the call, and drops the answer when aContext is destroyed first.
    using TRequestAvailableEvent = std::function<void(QObject* aContext, TOnAvailable aOnResult)>;
    // The receiver shares the details; null when none were found.
    using TCallbackProcItem = TDM_Nautiloft_API::TCallbackProcItem;

    static constexpr std::uint32_t cDefaultUpdateInterval = 30000;
    static inline const QString cCatalogFilename = QStringLiteral("catalog.nlfc");

    TNautiloft();
    ~TNautiloft() override;
    TNautiloft(const TNautiloft&) = delete;
    TNautiloft& operator=(const TNautiloft&) = delete;

    // TCustomNautiloft
    TCatalogItems* Catalog() const override { return fCatalog.get(); }
    const QImage& Bitmap() const override { return fBitmap; }
    bool IsUpdating() const override { return fIsUpdating.load(); }

    bool DetailedLogging() const { return fDetailedLogging; }
    void SetDetailedLogging(bool aValue) { fDetailedLogging = aValue; }
    TDM_Nautiloft_API& API() { return *fAPI; }
    // The time limit of an update, in milliseconds.
    std::uint32_t UpdateInterval() const { return fUpdateInterval; }
    void SetUpdateInterval(std::uint32_t aValue) { fUpdateInterval = aValue; }
    const TNautiloftArea& SupportedArea() const { return fSupportedArea; }
    void SetSupportedArea(const TNautiloftArea& aValue);
    bool CatalogReplaced() const { return fCatalogReplaced.load(); }
    const QString& CatalogDir() const { return fCatalogDir; }
    void SetCatalogDir(const QString& aValue) { fCatalogDir = aValue; }
    TLanguage Language() const { return fLanguage; }
    void SetLanguage(TLanguage aValue) { fLanguage = aValue; }
    std::size_t CatalogCount() const;
    QString GetFullFilename() const;
    // Whether an update task is still running (it may outlive IsUpdating by its last steps).
    bool TaskRunning() const;

    // Whether the webshop can be reached: aOnResult gets the answer on the main thread later,
    // never inside this call, and not at all when aContext (if given) or the facade is
    // destroyed first. Asks OnRequestAvailable, or without it probes the network on a worker.
    void RequestAvailable(QObject* aContext, TOnAvailable aOnResult) const;
    void LoadCatalog();
    // aLimit 0 asks for every product.
    void UpdateCatalog(int aLimit, TCallbackProc aCallback = {});
    void ClearCache();
    void ClearCatalog();
    void GetItemDetails(const QString& aID, TCallbackProcItem aCallback);

    // The texts of the user errors 1 to 7 (Dutch, to be looked up in the lexicon); empty for
    // any other number.
    static QString UserErrorText(std::int32_t aUserError);
    // The user error (0: none) a webshop error code maps to.
    static std::int32_t UserErrorOf(std::int32_t aErrorCode);

    TNautiloftLogEvent OnLog;
    TNotifyEvent OnBeforeUpdate;
    TNotifyEvent OnBeforeNewCatalog;
    TNotifyEvent OnAfterNewCatalog;
    TNotifyEvent OnAfterUpdate;
    TNautiloftErrorEvent OnUserError;
    // The host's availability question (the webshop's host through the program's checker).
    TRequestAvailableEvent OnRequestAvailable;
    // Raised on the main thread just before the current catalogue is replaced and just after,
    // whoever started the update; those who hold products of the catalogue (the map) let go
    // of them first. Bound once, never rebound per update.
    TNotifyEvent OnCatalogReplacing;
    TNotifyEvent OnCatalogReplaced;

    class TTask;

private:
    void DoOnTimer();
    void DoOnError(TObject* aSender, std::int32_t aCode, const QString& aMsg);
    void DoBeforeRequest(TObject* aSender, const TNautiloftRequest& aRequest);
    void DoAfterRequest(TObject* aSender, const TNautiloftRequest& aRequest);
    void DoAfterGetArticles(TObject* aSender, std::unique_ptr<TCatalogItems> aCatalog);
    void DoAfterGetProductTags(TObject* aSender, std::unique_ptr<TProductTags> aProductTags);
    void DoAfterGetArticleDetails(TObject* aSender, std::shared_ptr<TCatalogItemDetails> aItemDetails);
    void Log(const QString& aMsg, TLogLevel aLevel = TLogLevel::llInfo);
    void UserError(std::int32_t aUserError);
    void BindCatalog();

    // The task's steps that run on the main thread.
    void CopyNewCatalog();
    void AfterNewCatalog(const TCallbackProc& aCallback);
    // On the task's thread.
    int RemoveOutsideSupportedArea(TCatalogItems& aCatalog) const;
    void SaveCatalog();

    bool fDetailedLogging = false;
    std::unique_ptr<TDM_Nautiloft_API> fAPI;
    QTimer fTimeOutTimer;
    std::uint32_t fUpdateInterval = cDefaultUpdateInterval;
    std::unique_ptr<TCatalogItems> fCatalog;
    std::unique_ptr<TCatalogItems> fNewCatalog;    // under fResultLock
    std::unique_ptr<TProductTags> fNewProductTags; // under fResultLock
    TNautiloftArea fSupportedArea;
    std::atomic<bool> fCatalogReplaced{false};
    QImage fBitmap;
    std::atomic<bool> fIsUpdating{false};
    QString fCatalogDir;
    TCallbackProcItem fOnAfterGetItemDetails_Callback;
    TLanguage fLanguage = TLanguage::lngDutch;
    // Around the copy into, and the saving of, the current catalogue.
    std::mutex fLock;
    std::mutex fResultLock;
    // The running (or last) update task's shared state; also what the timer and the
    // deliveries talk to.
    std::shared_ptr<TTask> fTask;
    // Tells the queued calls of a task or log line whether the facade still exists.
    std::shared_ptr<std::atomic<bool>> fAlive;
};
