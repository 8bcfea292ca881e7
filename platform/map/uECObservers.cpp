#include "uECObservers.h"

#include <QtGlobal>

#include <algorithm>
#include <exception>

TNativeMapObserver::~TNativeMapObserver() {
    if (fList)
        fList->Detach(this);
}

TNativeMapObservers::~TNativeMapObservers() {
    for (TNativeMapObserver* observer : fItems)
        observer->fList = nullptr;
}

void TNativeMapObservers::Attach(TNativeMapObserver* aObserver) {
    if (!aObserver || aObserver->fList == this)
        return;
    if (aObserver->fList)
        aObserver->fList->Detach(aObserver);
    fItems.push_back(aObserver);
    aObserver->fList = this;
}

void TNativeMapObservers::Detach(TNativeMapObserver* aObserver) {
    if (!aObserver || aObserver->fList != this)
        return;
    fItems.erase(std::remove(fItems.begin(), fItems.end(), aObserver), fItems.end());
    aObserver->fList = nullptr;
}

template <class Slot, class Arg> void TNativeMapObservers::Notify(Slot TNativeMapObserver::*aSlot, Arg aArg) {
    // A copy, because a handler may detach observers; each one is checked again before its turn.
    const std::vector<TNativeMapObserver*> items = fItems;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        TNativeMapObserver* observer = *it;
        if (std::find(fItems.begin(), fItems.end(), observer) == fItems.end())
            continue;
        const Slot slot = observer->*aSlot; // the handler may detach and destroy its observer
        if (!slot)
            continue;
        // One observer that fails must not keep the others, or the engine's own handlers, from
        // hearing of the route.
        try {
            slot(aArg);
        } catch (const std::exception& e) {
            qWarning("TNativeMapObservers.Notify: %s", e.what());
        } catch (...) {
            qWarning("TNativeMapObservers.Notify: unknown exception");
        }
    }
}

void TNativeMapObservers::NotifyAddRoute(TECThreadDataRoute* aData) {
    Notify(&TNativeMapObserver::OnAddRoute, aData);
}

void TNativeMapObservers::NotifyChangeRoute(TECThreadDataRoute* aData) {
    Notify(&TNativeMapObserver::OnChangeRoute, aData);
}

void TNativeMapObservers::NotifyErrorRoute(TECThreadDataRoute* aData) {
    Notify(&TNativeMapObserver::OnErrorRoute, aData);
}

void TNativeMapObservers::NotifyChangeTileServer(void* aMap) {
    Notify(&TNativeMapObserver::OnChangeTileServer, aMap);
}
