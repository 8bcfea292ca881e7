/*
 * Keeps an ordered list of shared subscriber references under each field name and passes published
 * values on to them. One mutex guards both the table and the OnNotify handler; the methods that
 * touch them take it themselves, so none of them may be called with it held. The subscribers' own
 * code, their destructors included, runs after the unlock. A key stays in the table as long as its
 * list has entries, which gives HasKey its meaning.
 */
#include "uRWOSubscriptionManager.h"

#include <algorithm>

TRWOSubscriptionManager::~TRWOSubscriptionManager() {
    UnsubscribeAll();
}

void TRWOSubscriptionManager::Subscribe(const QString& FieldName, const TRWODataSubscriberRef& Subscriber) {
    // A null reference is turned away here, so Notify can call each entry without testing it.
    if (!Subscriber)
        return;
    std::lock_guard guard(fLock);
    fSubscriptions[FieldName].push_back(Subscriber);
}

void TRWOSubscriptionManager::Unsubscribe(const QString& FieldName, const TRWODataSubscriberRef& Subscriber) {
    Unsubscribe(FieldName, Subscriber.get());
}

void TRWOSubscriptionManager::Unsubscribe(const QString& FieldName, const IRWODataSubscriber* Subscriber) {
    // The entry is released after the lock, so that a subscriber whose last reference it
    // was is destroyed outside it.
    TRWODataSubscriberRef removed;
    {
        std::lock_guard guard(fLock);
        auto it = fSubscriptions.find(FieldName);
        if (it == fSubscriptions.end())
            return;
        auto& list = it.value();
        auto entry =
            std::find_if(list.begin(), list.end(), [&](const auto& s) { return s.get() == Subscriber; });
        if (entry == list.end())
            return;
        removed = std::move(*entry);
        list.erase(entry);
        if (list.empty())
            fSubscriptions.erase(it);
    }
}

void TRWOSubscriptionManager::Unsubscribe(const TRWODataSubscriberRef& Subscriber) {
    Unsubscribe(Subscriber.get());
}

void TRWOSubscriptionManager::Unsubscribe(const IRWODataSubscriber* Subscriber) {
    std::vector<TRWODataSubscriberRef> removed;
    std::lock_guard guard(fLock);
    std::vector<QString> emptied;
    emptied.reserve(static_cast<std::size_t>(fSubscriptions.size()));
    for (auto it = fSubscriptions.begin(); it != fSubscriptions.end(); ++it) {
        auto& list = it.value();
        auto entry =
            std::find_if(list.begin(), list.end(), [&](const auto& s) { return s.get() == Subscriber; });
        if (entry == list.end())
            continue;
        removed.push_back(std::move(*entry));
        list.erase(entry);
        if (list.empty())
            emptied.push_back(it.key());
    }
    // The emptied keys go in a second pass, because removing them inside the loop would disturb
    // the iterator walking the table.
    for (const auto& key : emptied)
        fSubscriptions.remove(key);
    // `removed` is declared before the guard, so the references go after the unlock.
}

void TRWOSubscriptionManager::UnsubscribeAll() {
    // The swap keeps the time under the lock short; the references are released when `old` goes at
    // the end of the method.
    QHash<QString, TSubscriberList> old;
    {
        std::lock_guard guard(fLock);
        old.swap(fSubscriptions);
    }
}

void TRWOSubscriptionManager::Clear() {
    UnsubscribeAll();
}

void TRWOSubscriptionManager::Notify(const QString& FieldName, std::int32_t SourceID, const TValue& Value,
                                     TDateTime aUTCDateTime) {
    // The receivers all get this copy, so a subscriber that changes the variable behind Value does
    // not alter what the next one sees.
    const TValue copy = Value;
    TSubscriberList snapshot;
    TRWONotifyEvent onNotify;
    {
        std::lock_guard guard(fLock);
        auto it = fSubscriptions.constFind(FieldName);
        if (it != fSubscriptions.constEnd())
            snapshot = it.value();
        onNotify = fOnNotify;
    }
    for (const auto& subscriber : snapshot)
        subscriber->UpdateData(FieldName, SourceID, copy, aUTCDateTime);
    // The handler hears of the value even when the key has no subscribers.
    if (onNotify)
        onNotify(this, FieldName, SourceID, copy, aUTCDateTime);
}

TRWONotifyEvent TRWOSubscriptionManager::GetOnNotify() const {
    std::lock_guard guard(fLock);
    return fOnNotify;
}

void TRWOSubscriptionManager::SetOnNotify(TRWONotifyEvent aHandler) {
    std::lock_guard guard(fLock);
    fOnNotify = std::move(aHandler);
}

int TRWOSubscriptionManager::SubscriberCount(const QString& FieldName) const {
    std::lock_guard guard(fLock);
    auto it = fSubscriptions.constFind(FieldName);
    return it == fSubscriptions.constEnd() ? 0 : static_cast<int>(it.value().size());
}

bool TRWOSubscriptionManager::HasKey(const QString& FieldName) const {
    std::lock_guard guard(fLock);
    return fSubscriptions.contains(FieldName);
}
