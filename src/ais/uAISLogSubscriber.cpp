/*
 * Passes AIS values from the subscription manager to the log model across threads. Create
 * subscribes the object under each key, UpdateData decodes on the calling thread and delivers
 * directly or through the model's event queue, and Detach cuts both links. fModel is read and
 * cleared under fLock, and a null fModel means detached.
 */
#include "uAISLogSubscriber.h"

#include "uAISLogDecoder.h"
#include "uGuardedCall.h"
#include "uMainThread.h"

#include <QMetaObject>

const std::array<QString, 16>& TAISLogSubscriber::Keys() {
    static const std::array<QString, 16> cKeys = {
        QStringLiteral("ais_1_vdm"),  QStringLiteral("ais_2_vdm"),  QStringLiteral("ais_3_vdm"),
        QStringLiteral("ais_4_vdm"),  QStringLiteral("ais_5_vdm"),  QStringLiteral("ais_18_vdm"),
        QStringLiteral("ais_19_vdm"), QStringLiteral("ais_24_vdm"), QStringLiteral("ais_1_vdo"),
        QStringLiteral("ais_2_vdo"),  QStringLiteral("ais_3_vdo"),  QStringLiteral("ais_4_vdo"),
        QStringLiteral("ais_5_vdo"),  QStringLiteral("ais_18_vdo"), QStringLiteral("ais_19_vdo"),
        QStringLiteral("ais_24_vdo")};
    return cKeys;
}

TAISLogSubscriber::TAISLogSubscriber(TRWOSubscriptionManager* aRWOSubscriptionManager, TAISLogModel* aModel)
    : fModel(aModel), fRWOSubscriptionManager(aRWOSubscriptionManager) {}

std::shared_ptr<TAISLogSubscriber> TAISLogSubscriber::Create(TRWOSubscriptionManager* aRWOSubscriptionManager,
                                                             TAISLogModel* aModel) {
    // The object has to be owned by a shared_ptr before SubscribeToAIS runs, because
    // shared_from_this() throws without an owner. For the same reason the constructor cannot
    // subscribe.
    auto result = std::make_shared<TAISLogSubscriber>(aRWOSubscriptionManager, aModel);
    result->SubscribeToAIS();
    return result;
}

void TAISLogSubscriber::SubscribeToAIS() {
    if (!fRWOSubscriptionManager)
        return;
    const auto self = shared_from_this();
    for (const QString& key : Keys())
        fRWOSubscriptionManager->Subscribe(key, self);
}

void TAISLogSubscriber::Detach() {
    TRWOSubscriptionManager* manager = nullptr;
    {
        std::lock_guard lock(fLock);
        fModel = nullptr;
        // Taking the pointer out under the lock makes a second Detach find null and return. The
        // Unsubscribe calls then run with fLock released, so a publisher waiting in UpdateData is
        // not held up by them.
        std::swap(manager, fRWOSubscriptionManager);
    }
    if (!manager)
        return;
    // Under every key the viewer was subscribed to; a key it never stood under is left alone.
    for (const QString& key : Keys())
        manager->Unsubscribe(key, static_cast<const IRWODataSubscriber*>(this));
}

void TAISLogSubscriber::UpdateData(const QString& FieldName, std::int32_t SourceID, const TValue& Value,
                                   TDateTime aUTCDateTime) {
    RunLogged("TAISLogSubscriber.UpdateData", [&] {
        TAISLogItemData item;
        // Decoding needs no lock, since it works on the arguments and a local item.
        if (!TryDecodeAISMessage(FieldName, SourceID, Value, aUTCDateTime, item))
            return;
        if (IsMainThread()) {
            TAISLogModel* model = nullptr;
            {
                // Held only to read the pointer. AddLogItem raises callbacks, and one that led to
                // Detach would deadlock on this non-recursive mutex if it were still locked.
                std::lock_guard lock(fLock);
                model = fModel;
            }
            if (model)
                model->AddLogItem(item);
            return;
        }
        // The queued call is the model's own: Qt removes the calls posted to an object when
        // it is destroyed, and Detach (under the same lock) comes before that.
        std::lock_guard lock(fLock);
        if (!fModel)
            return;
        // Posted with the lock held, so Detach cannot finish between the null test and the post.
        // The lambda copies the item and does not capture this, so it does not depend on the
        // subscriber still existing.
        QMetaObject::invokeMethod(
            fModel,
            [model = fModel, item] {
                // Runs later from the event loop, when the outer RunLogged has long returned, and
                // so needs its own.
                RunLogged("TAISLogSubscriber.UpdateData", [&] { model->AddLogItem(item); });
            },
            Qt::QueuedConnection);
    });
}
