#pragma once

#include "uDateTime.h"
#include "uObject.h"
#include "uRWOValue.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Whoever wants named navigation values implements this. UpdateData runs on the thread
// that publishes (the main thread in the program) and must not raise.
class IRWODataSubscriber {
public:
    virtual ~IRWODataSubscriber() = default;
    virtual void UpdateData(const QString& FieldName, std::int32_t SourceID, const TValue& Value,
                            TDateTime aUTCDateTime) = 0;
};

using TRWODataSubscriberRef = std::shared_ptr<IRWODataSubscriber>;

using TRWONotifyEvent = std::function<void(TObject* Sender, const QString& FieldName, std::int32_t SourceID,
                                           const TValue& Value, TDateTime aUTCDateTime)>;

// The registry through which navigation values reach their subscribers. Entries are shared
// references: a subscriber stays alive while it is listed, and while a notification that
// took it into its snapshot runs. Subscribers are called on a snapshot outside the lock,
// so they may subscribe or unsubscribe from inside UpdateData.
class TRWOSubscriptionManager : public TObject {
public:
    TRWOSubscriptionManager() = default;
    ~TRWOSubscriptionManager() override;
    TRWOSubscriptionManager(const TRWOSubscriptionManager&) = delete;
    TRWOSubscriptionManager& operator=(const TRWOSubscriptionManager&) = delete;

    // Appends; the same subscriber may stand twice under one key and then gets two calls.
    void Subscribe(const QString& FieldName, const TRWODataSubscriberRef& Subscriber);
    // Removes the first entry of that subscriber under the key; an emptied key goes.
    void Unsubscribe(const QString& FieldName, const TRWODataSubscriberRef& Subscriber);
    void Unsubscribe(const QString& FieldName, const IRWODataSubscriber* Subscriber);
    // Removes the first entry of that subscriber under every key.
    void Unsubscribe(const TRWODataSubscriberRef& Subscriber);
    void Unsubscribe(const IRWODataSubscriber* Subscriber);
    void UnsubscribeAll();
    void Clear();

    // Hands the value to every subscriber of the key in subscription order, then to
    // OnNotify. Whatever a subscriber raises leaves Notify at once (the lock is not held).
    void Notify(const QString& FieldName, std::int32_t SourceID, const TValue& Value, TDateTime aUTCDateTime);

    TRWONotifyEvent GetOnNotify() const;
    void SetOnNotify(TRWONotifyEvent aHandler);

    // For inspection: the number of entries under a key (0 when the key is absent) and
    // whether the key is registered at all.
    int SubscriberCount(const QString& FieldName) const;
    bool HasKey(const QString& FieldName) const;

private:
    using TSubscriberList = std::vector<TRWODataSubscriberRef>;

    mutable std::mutex fLock;
    QHash<QString, TSubscriberList> fSubscriptions;
    TRWONotifyEvent fOnNotify;
};
