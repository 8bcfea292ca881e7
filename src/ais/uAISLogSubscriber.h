#pragma once

// What subscribes the AIS log viewer to the sixteen AIS value keys. It decodes each value on the
// thread that publishes it and hands the entry to the log model on the main thread: at once
// when it is called there (where the subscription manager delivers), otherwise as a queued call
// that belongs to the model, so Qt drops it when the model is gone before it runs.
//
// The subscription manager holds subscribers by shared reference, which must neither keep the
// viewer alive nor free it; this small object is what it holds. The viewer detaches it and
// unsubscribes it when it is destroyed.

#include "uAISLogModel.h"
#include "uRWOSubscriptionManager.h"

#include <QPointer>

#include <memory>
#include <mutex>

class TAISLogSubscriber : public IRWODataSubscriber, public std::enable_shared_from_this<TAISLogSubscriber> {
public:
    // The keys in subscription order: types 1, 2, 3, 4, 5, 18, 19, 24 on VDM, then on VDO.
    static const std::array<QString, 16>& Keys();

    // Made and subscribed (when a manager is given) in one go.
    static std::shared_ptr<TAISLogSubscriber> Create(TRWOSubscriptionManager* aRWOSubscriptionManager,
                                                     TAISLogModel* aModel);
    explicit TAISLogSubscriber(TRWOSubscriptionManager* aRWOSubscriptionManager, TAISLogModel* aModel);

    void UpdateData(const QString& FieldName, std::int32_t SourceID, const TValue& Value,
                    TDateTime aUTCDateTime) override;

    // No further entries reach the model, and the subscriber leaves every key. Called first
    // when the viewer is destroyed; further calls do nothing.
    void Detach();

private:
    void SubscribeToAIS();

    std::mutex fLock; // guards fModel against a publisher on another thread
    TAISLogModel* fModel;
    TRWOSubscriptionManager* fRWOSubscriptionManager; // not owned
};
