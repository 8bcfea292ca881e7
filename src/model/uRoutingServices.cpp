/*
 * Keeps an ordered list of route services and answers questions about it by walking the list from
 * the front, so registration order decides which match wins. Services enter through Add, which
 * hooks their change reports; for built-in services that hook is then replaced by one that saves
 * the whole registry first. Filter collects matching raw pointers into one shared result, which
 * stays valid only while the services remain in the list, so deletion and destruction clean it as
 * well. Nothing here locks the list, and the searches that call IsAvailable may have to wait for a
 * probe.
 */
#include "uRoutingServices.h"

#include "uIniFile.h"

TRouteService* TRouteServicesFiltered::GetFirstEnabled() const {
    for (TRouteService* s : Items)
        if (s->ServiceType() == TRouteServiceType::rsAPIService && s->Enabled())
            return s;
    return nullptr;
}

TRouteService* TRouteServicesFiltered::GetFirstAvailable() const {
    // IsAvailable comes last in the test because it may probe the planner; a service of the wrong
    // type or a disabled one is never probed here.
    for (TRouteService* s : Items)
        if (s->ServiceType() == TRouteServiceType::rsAPIService && s->Enabled() && s->IsAvailable())
            return s;
    return nullptr;
}

std::vector<TRouteServices::TCreator>& TRouteServices::BuiltInServices() {
    // A function-local static exists from its first use, so creators can be registered during
    // start-up whatever order the units are initialised in.
    static std::vector<TCreator> creators;
    return creators;
}

TRouteServices::TRouteServices(TIniFile* aIniFile, bool aOwnsObjects)
    : fIniFile(aIniFile), fOwnsObjects(aOwnsObjects) {
    // Only creators registered before this point take part; the list is read once per registry.
    for (const TCreator& create : BuiltInServices()) {
        if (!create)
            continue;
        // A creator that returns null makes Add return null as well, so the service is left out
        // without a gap in the list.
        TRouteService* service = Add(create(aIniFile));
        if (!service)
            continue;
        // Built-in services save the whole registry before their change is passed on.
        service->fOnHasChanged = [this](TObject* Sender, TPropID aProperty) {
            DoServiceHasChanged(Sender, aProperty);
        };
    }
    // Add raised the flag for every built-in service; filling the registry does not count as a
    // change to be saved.
    fHasChanged = false;
}

TRouteServices::~TRouteServices() {
    fFiltered = TRouteServicesFiltered();
    // A registry that does not own its services lets go of the pointers first, otherwise the
    // unique_ptr elements would delete them.
    if (!fOwnsObjects)
        for (auto& s : fItems)
            (void)s.release();
}

// Compares addresses, not names or GUIDs. A null pointer gives -1, because Add keeps null out of
// the list.
int TRouteServices::IndexOf(const TRouteService* aService) const {
    for (std::size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].get() == aService)
            return static_cast<int>(i);
    return -1;
}

void TRouteServices::RaiseHasChanged() {
    fHasChanged = true;
    if (fOnHasChanged)
        fOnHasChanged(this);
}

TRouteService* TRouteServices::Add(std::unique_ptr<TRouteService> aService) {
    if (!aService)
        return nullptr;
    // The handler captures this registry, so a service that outlives a non-owning registry must
    // not report changes through it.
    aService->fOnHasChanged = [this](TObject* Sender, TPropID aProperty) {
        if (fOnRouteServiceChange)
            fOnRouteServiceChange(Sender, aProperty);
    };
    fItems.push_back(std::move(aService));
    TRouteService* added = fItems.back().get();
    RaiseHasChanged();
    return added;
}

// A service that is not in the list is ignored without a notification. With ownership, aService is
// destroyed here and the caller's pointer is dead afterwards.
void TRouteServices::DeleteService(TRouteService* aService) {
    const int index = IndexOf(aService);
    if (index < 0)
        return;
    // The filtered list may still point at it.
    std::erase(fFiltered.Items, aService);
    if (fFiltered.ManualService == aService)
        fFiltered.ManualService = nullptr;
    if (fFiltered.DefaultService == aService)
        fFiltered.DefaultService = nullptr;
    // Releasing before the erase leaves an empty slot, so the erase removes the entry without
    // deleting a service that belongs to someone else.
    if (!fOwnsObjects)
        (void)fItems[static_cast<std::size_t>(index)].release();
    fItems.erase(fItems.begin() + index);
    RaiseHasChanged();
}

void TRouteServices::ExchangeService(TRouteService* A, TRouteService* B) {
    const int a = IndexOf(A), b = IndexOf(B);
    if (a < 0 || b < 0)
        return;
    // Only the owning pointers trade places; the service objects stay where they are, so pointers
    // held elsewhere remain valid.
    std::swap(fItems[static_cast<std::size_t>(a)], fItems[static_cast<std::size_t>(b)]);
    RaiseHasChanged();
}

void TRouteServices::LoadProperties() {
    if (fIniFile)
        for (auto& s : fItems)
            s->LoadProperties();
    fHasChanged = false;
}

void TRouteServices::SaveProperties() {
    if (fIniFile) {
        // This clears the shared section only; each service then writes its own settings through
        // its SaveProperties.
        fIniFile->EraseSection(QStringLiteral("routeservices"));
        for (auto& s : fItems)
            s->SaveProperties();
    }
    fHasChanged = false;
}

void TRouteServices::DoServiceHasChanged(TObject* Sender, TPropID aProperty) {
    // Saving comes first, so the listener runs when the registry's settings have already been
    // handed to the ini object.
    SaveProperties();
    if (fOnRouteServiceChange)
        fOnRouteServiceChange(Sender, aProperty);
}

TRouteService* TRouteServices::GetManualService() const {
    for (const auto& s : fItems)
        if (s->ServiceType() == TRouteServiceType::rsManual)
            return s.get();
    return nullptr;
}

TRouteService* TRouteServices::GetDefaultService() const {
    for (const auto& s : fItems)
        if (s->ServiceType() == TRouteServiceType::rsAPIService && s->IsDefault())
            return s.get();
    return nullptr;
}

TRouteService* TRouteServices::GetFirstAvailable() const {
    for (const auto& s : fItems)
        if (s->ServiceType() == TRouteServiceType::rsAPIService && s->IsAvailable())
            return s.get();
    return GetManualService();
}

// Asks every service, whatever its type or enabled state, one after the other, so planners without
// a fresh answer add up their waiting times.
int TRouteServices::AvailableCount() const {
    int count = 0;
    for (const auto& s : fItems)
        if (s->IsAvailable())
            ++count;
    return count;
}

bool TRouteServices::HasServiceFor(TRouteModality aModality) const {
    for (const auto& s : fItems)
        if (s->RouteModalities().Contains(aModality))
            return true;
    return false;
}

TRouteService* TRouteServices::Next(const TRouteService* aPredecessor) const {
    // A null or unknown predecessor ends the walk instead of starting it. With three services,
    // index 1 leads to index 2, and index 2 gives null.
    const int index = aPredecessor ? IndexOf(aPredecessor) : -1;
    if (index < 0 || index + 1 >= Count())
        return nullptr;
    return Items(index + 1);
}

TRouteService* TRouteServices::ServiceByGUID(const QUuid& aGUID) const {
    for (const auto& s : fItems)
        if (s->GUID() == aGUID)
            return s.get();
    return nullptr;
}

TRouteServicesFiltered& TRouteServices::Filter(TRouteModalities aModalities, TRouteServiceTypes aTypes,
                                               TRouteServiceEnabled aEnabled) {
    // Starting from an empty result also drops the two special pointers of the previous filter;
    // the reference returned earlier now shows the new content.
    fFiltered = TRouteServicesFiltered();
    for (const auto& s : fItems) {
        // The product is the set intersection: one shared modality is enough, and an empty
        // aModalities matches no service.
        if ((s->RouteModalities() * aModalities).IsEmpty())
            continue;
        if (!aTypes.Contains(s->ServiceType()))
            continue;
        if ((aEnabled == TRouteServiceEnabled::enTRUE && !s->Enabled()) ||
            (aEnabled == TRouteServiceEnabled::enFALSE && s->Enabled()))
            continue;
        fFiltered.Items.push_back(s.get());
        // If several matching services are marked as default, the last one stays. Unlike
        // GetDefaultService, the type is not checked here.
        if (s->IsDefault())
            fFiltered.DefaultService = s.get();
    }
    // The manual service is offered even when the filter excluded it, so it need not occur in
    // Items.
    fFiltered.ManualService = GetManualService();
    return fFiltered;
}

void TRouteServices::UpdateProperty(const QString& aName, bool aValue) {
    for (auto& s : fItems) {
        // The update bracket covers both the option and the save. A service that does not know the
        // option answers false and its section is not rewritten.
        s->BeginUpdate();
        if (s->SetBoolOption(aName, aValue))
            s->SaveProperties();
        s->EndUpdate();
    }
}

void TRouteServices::SetAccountForShipDimensions(bool aValue) {
    UpdateProperty(QStringLiteral("ACCOUNTFORSHIPDIMENSIONS"), aValue);
}

void TRouteServices::SetLoweringMastAllowed(bool aValue) {
    UpdateProperty(QStringLiteral("LOWERINGMASTALLOWED"), aValue);
}
