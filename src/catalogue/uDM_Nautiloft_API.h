#pragma once

// The client of the webshop's REST service: the catalogue of products with their geometries,
// the product tags in one language, and the details of one product (kept in the details cache).
// Every request runs on a thread of its own; result events run on the main thread while the
// request thread waits for them, error and after-request events are queued to the main thread,
// and the caller's completion callbacks run on the request thread. Replies are outside input:
// their size is capped, their JSON checked, and nothing of them reaches the clipboard or a path
// unchecked. The API key travels only in the "key" header, and only over https.
//
// Create, use and destroy the client on the main thread. Destroying it stops waiting for the
// requests in flight: their results are then dropped (and freed) unseen.

#include "uCatalogItemDetails.h"
#include "uNautiloftTypes.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

// One request as the request events see it.
struct TNautiloftRequest {
    QString BaseURL;
    QString Resource;                          // "QueryProductBorders.asp", …
    QList<QPair<QString, QString>> Parameters; // the query parameters, in order
    // Base URL, "/", resource and each parameter as "[kind] name=value" joined by "&", the
    // header parameter "key" first; its value is always shown as "***".
    QString Description() const;
};

class TDM_Nautiloft_API : public TObject {
public:
    using TCallbackProc = std::function<void()>;
    using TCallbackProcItem = std::function<void(std::shared_ptr<TCatalogItemDetails> aItemDetails)>;
    using TRequestEvent = std::function<void(TObject* aSender, const TNautiloftRequest& aRequest)>;
    using TArticleDetailsCheckEvent = std::function<void(TObject* aSender, bool aIsOK)>;
    using TCatalogEvent = std::function<void(TObject* aSender, std::unique_ptr<TCatalogItems> aCatalog)>;
    using TProductTagsEvent =
        std::function<void(TObject* aSender, std::unique_ptr<TProductTags> aProductTags)>;
    using TDetailsEvent =
        std::function<void(TObject* aSender, std::shared_ptr<TCatalogItemDetails> aItemDetails)>;

    // A fetch that got no reply it could use (none, broken off, larger than taken, past its
    // deadline): reported through OnError with the reason. No user message is made of it: the
    // facade tells the user of the update that failed.
    static constexpr std::int32_t cNoUsableReplyError = 134;

    TDM_Nautiloft_API();
    ~TDM_Nautiloft_API() override;
    TDM_Nautiloft_API(const TDM_Nautiloft_API&) = delete;
    TDM_Nautiloft_API& operator=(const TDM_Nautiloft_API&) = delete;

    // From the application settings (endpoint, whose path is "/_api/v2", and the key that
    // identifies the program to the shop): set them before the first request.
    QString BaseURL() const;
    void SetBaseURL(const QString& aValue);
    QString APIKey() const;
    void SetAPIKey(const QString& aValue);
    // The longest a request may take from its start to the reply's last byte (one minute; 0
    // or less: that again); a request past it is reported as failed.
    void SetRequestDeadlineMs(int aValue);
    // Waits of the product picture fetches (details and image check).
    void SetImageTimeouts(int aConnectionMs, int aResponseMs);

    bool ThreadRunning() const;
    QString LastErrorMsg() const;
    // The text of the last reply any parser saw, for the detailed log.
    QString LastReplyText() const;
    bool OperationOK() const;
    TCatalogItemDetailsCache& Cache();

    void GetArticlesT(int aLimit, TCallbackProc aCallback = {});
    void GetProductTagsT(const QString& aLanguage, TCallbackProc aCallback = {});
    void GetArticleDetailsT(const QString& aProductID, TCallbackProcItem aCallback = {});
    std::unique_ptr<TCatalogItemDetails> GetArticleDetailsFromCache(const QString& aProductID);
    void CheckArticleDetailsT(const QString& aProductID);
    void ClearCache();

    // Records the error and queues OnError to the main thread; any thread.
    void Error(std::int32_t aCode, const QString& aMsg);
    void DoOnError(TObject* aSender, std::int32_t aCode, const QString& aMsg);

    // The reply parsers (they run on the request threads; callable directly for one reply).
    std::unique_ptr<TCatalogItems> ProcessCatalog(const QString& aReply);
    std::unique_ptr<TProductTags> ProcessProductTags(const QString& aReply, const QString& aLanguage);
    std::shared_ptr<TCatalogItemDetails> ProcessProductDetails(const QString& aReply);
    bool ProcessProductDetailsCheck(const QString& aReply, const QString& aProductID);

    TErrorEvent OnError;
    TCatalogEvent OnAfterGetArticles;
    TDetailsEvent OnAfterGetArticleDetails;
    TArticleDetailsCheckEvent OnAfterCheckArticleDetails;
    TRequestEvent OnBeforeRequest;
    TRequestEvent OnAfterRequest;
    TProductTagsEvent OnAfterGetProductTags;

    class TState;

private:
    std::shared_ptr<TState> fState;
};
