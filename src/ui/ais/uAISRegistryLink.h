#pragma once

// A window's subscription to the AIS registry. The main window frees the registry before the
// chart view and its windows at shutdown, so the link keeps the registry's lifetime token and
// unsubscribes only from a registry that is still there. Main thread only.

#include "uAISManager.h"

#include <memory>

class TAISRegistryLink {
public:
    explicit TAISRegistryLink(IAISListener* aListener) : fListener(aListener) {}

    void Subscribe(TAISManager* aManager) {
        if (fManager == aManager)
            return;
        Unsubscribe();
        fManager = aManager;
        if (fManager) {
            fLifetime = fManager->Lifetime();
            fManager->Subscribe(fListener);
        }
    }
    void Unsubscribe() {
        if (fManager && !fLifetime.expired())
            fManager->UnSubscribe(fListener);
        fManager = nullptr;
        fLifetime.reset();
    }
    bool Subscribed() const { return fManager != nullptr; }

private:
    IAISListener* fListener;
    TAISManager* fManager = nullptr;
    std::weak_ptr<const void> fLifetime;
};
