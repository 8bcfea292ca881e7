#pragma once

// The registry of route services, owned by the route settings. It creates the built-in
// services through the creators registered in BuiltInServices (the planners' units add theirs
// at start-up, in their fixed order), loads and saves their settings, and finds services for
// routes and the user interface.

#include "uRoutingService.h"

#include <functional>
#include <memory>
#include <vector>

class TRouteServicesFiltered {
public:
    std::vector<TRouteService*> Items; // not owned; in registration order
    // The first online service of the list that is enabled, or null.
    TRouteService* GetFirstEnabled() const;
};

class TRouteServices : public TObject {
public:
    using TCreator = std::function<std::unique_ptr<TRouteService>(TIniFile* aIniFile)>;
    // The creators of the built-in services, in registration order.
    static std::vector<TCreator>& BuiltInServices();

    TRouteServices(TIniFile* aIniFile, bool aOwnsObjects = true);
    ~TRouteServices() override;

    int Count() const { return static_cast<int>(fItems.size()); }
    TRouteService* Items(int aIndex) const { return fItems.at(static_cast<std::size_t>(aIndex)).get(); }
    // Takes over aService and routes its change reports to OnRouteServiceChanged.
    TRouteService* Add(std::unique_ptr<TRouteService> aService);

    void LoadProperties();
    void SaveProperties();

    TRouteService* GetDefaultService() const;
    TRouteService* ServiceByGUID(const QUuid& aGUID) const;
    // Fills the one shared filtered list and returns it; callers use it at once.
    TRouteServicesFiltered& Filter(TRouteModalities aModalities, TRouteServiceTypes aTypes,
                                   TRouteServiceEnabled aEnabled);

    bool fHasChanged = false;
    TNotifyEvent fOnHasChanged;
    TPropertyNotifyEvent fOnRouteServiceChange;

private:
    TIniFile* fIniFile = nullptr;
    std::vector<std::unique_ptr<TRouteService>> fItems;
    TRouteServicesFiltered fFiltered;
};
