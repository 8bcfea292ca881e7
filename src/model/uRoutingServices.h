#pragma once

// The registry of route services, owned by the route settings. It creates the built-in
// services through the creators registered in BuiltInServices (the planners' library adds
// them at start-up, in their fixed order), loads and saves their settings, and finds and
// filters services for routes and the user interface.
//
// Contract: main thread, except that the availability getters (FirstAvailable,
// AvailableCount) probe on whatever thread calls them.

#include "uRoutingService.h"

#include <functional>
#include <memory>
#include <vector>

class TRouteServicesFiltered {
public:
    std::vector<TRouteService*> Items; // not owned; in registration order
    TRouteService* ManualService = nullptr;
    TRouteService* DefaultService = nullptr;

    int Count() const { return static_cast<int>(Items.size()); }
    // The first online service of the list that is enabled, or null.
    TRouteService* GetFirstEnabled() const;
    // The first online service of the list that is enabled and available, or null.
    TRouteService* GetFirstAvailable() const;
};

class TRouteServices : public TObject {
public:
    using TCreator = std::function<std::unique_ptr<TRouteService>(TIniFile* aIniFile)>;
    // The creators of the built-in services, in registration order. A creator may return
    // null (a service that this start of the program does not offer).
    static std::vector<TCreator>& BuiltInServices();

    TRouteServices(TIniFile* aIniFile, bool aOwnsObjects = true);
    ~TRouteServices() override;

    int Count() const { return static_cast<int>(fItems.size()); }
    TRouteService* Items(int aIndex) const { return fItems.at(static_cast<std::size_t>(aIndex)).get(); }
    int IndexOf(const TRouteService* aService) const;
    // Takes over aService and routes its change reports to OnRouteServiceChanged; raises
    // OnHasChanged.
    TRouteService* Add(std::unique_ptr<TRouteService> aService);
    void DeleteService(TRouteService* aService);
    void ExchangeService(TRouteService* A, TRouteService* B);

    void LoadProperties();
    void SaveProperties();
    // A built-in service's change: the whole registry is saved, then the change is passed on.
    void DoServiceHasChanged(TObject* Sender, TPropID aProperty);

    TRouteService* GetManualService() const;
    TRouteService* GetDefaultService() const;
    // The first online service (enabled or not) that is available, else the manual service.
    TRouteService* GetFirstAvailable() const;
    int AvailableCount() const;
    bool Available() const { return AvailableCount() > 0; }
    bool HasServiceFor(TRouteModality aModality) const;
    TRouteService* Next(const TRouteService* aPredecessor) const;
    TRouteService* ServiceByGUID(const QUuid& aGUID) const;
    template <class T> T* ServiceByClass() const {
        for (const auto& s : fItems)
            if (auto* found = dynamic_cast<T*>(s.get()))
                return found;
        return nullptr;
    }
    // Fills the one shared filtered list and returns it; callers use it at once.
    TRouteServicesFiltered& Filter(TRouteModalities aModalities, TRouteServiceTypes aTypes,
                                   TRouteServiceEnabled aEnabled);

    // The own ship's options, passed to every service that has an option of that name; the
    // services save their sections and report nothing.
    void SetAccountForShipDimensions(bool aValue);
    void SetLoweringMastAllowed(bool aValue);

    bool fHasChanged = false;
    TNotifyEvent fOnHasChanged;
    TPropertyNotifyEvent fOnRouteServiceChange;

private:
    void UpdateProperty(const QString& aName, bool aValue);
    void RaiseHasChanged();

    TIniFile* fIniFile = nullptr;
    bool fOwnsObjects = true;
    std::vector<std::unique_ptr<TRouteService>> fItems;
    TRouteServicesFiltered fFiltered;
};
