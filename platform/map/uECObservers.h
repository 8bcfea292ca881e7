#pragma once

// Observers of a map: objects outside the map that want to hear of finished route requests
// (to post-process the route before the routing engine's own handlers run) and of changes
// of the map's tile server (a local tile cache that follows the map's server).
//
// Contract:
// - Main thread only: attach, detach and every notification.
// - A map notifies its observers from the last attached to the first.
// - An observer may detach itself or another observer while being notified; a detached
//   observer hears nothing more, not even the rest of the running notification.
// - An observer that is destroyed while still attached detaches itself, and a list that is
//   destroyed first lets go of its observers, so neither side is left holding a dangling
//   pointer.

#include <functional>
#include <vector>

class TECThreadDataRoute;
class TNativeMapObservers;

class TNativeMapObserver {
public:
    using TRouteNotify = std::function<void(TECThreadDataRoute* Sender)>;
    using TNotify = std::function<void(void* Sender)>;

    TNativeMapObserver() = default;
    ~TNativeMapObserver();
    TNativeMapObserver(const TNativeMapObserver&) = delete;
    TNativeMapObserver& operator=(const TNativeMapObserver&) = delete;

    TRouteNotify OnAddRoute;
    TRouteNotify OnChangeRoute;
    TRouteNotify OnErrorRoute;
    // Sender is the map whose tile server changed.
    TNotify OnChangeTileServer;

    // The list it is attached to, or nil.
    TNativeMapObservers* AttachedTo() const { return fList; }

private:
    friend class TNativeMapObservers;
    TNativeMapObservers* fList = nullptr;
};

// The observers of one map.
class TNativeMapObservers {
public:
    TNativeMapObservers() = default;
    ~TNativeMapObservers();
    TNativeMapObservers(const TNativeMapObservers&) = delete;
    TNativeMapObservers& operator=(const TNativeMapObservers&) = delete;

    // Attaching an observer that is attached to another map moves it here; attaching it
    // twice keeps one entry.
    void Attach(TNativeMapObserver* aObserver);
    void Detach(TNativeMapObserver* aObserver);
    int Count() const { return static_cast<int>(fItems.size()); }

    void NotifyAddRoute(TECThreadDataRoute* aData);
    void NotifyChangeRoute(TECThreadDataRoute* aData);
    void NotifyErrorRoute(TECThreadDataRoute* aData);
    void NotifyChangeTileServer(void* aMap);

private:
    template <class Slot, class Arg> void Notify(Slot TNativeMapObserver::*aSlot, Arg aArg);
    std::vector<TNativeMapObserver*> fItems; // in the order attached
};
