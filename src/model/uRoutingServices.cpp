#include "uRoutingServices.h"

#include "uIniFile.h"

TRouteService* TRouteServicesFiltered::GetFirstEnabled() const {
    for (TRouteService* s : Items)
        if (s->ServiceType() == TRouteServiceType::rsAPIService && s->Enabled())
            return s;
    return nullptr;
}

std::vector<TRouteServices::TCreator>& TRouteServices::BuiltInServices() {
    static std::vector<TCreator> creators;
    return creators;
}

TRouteServices::TRouteServices(TIniFile* aIniFile, bool) : fIniFile(aIniFile) {
    for (const TCreator& create : BuiltInServices())
        if (create)
            Add(create(aIniFile));
}

TRouteServices::~TRouteServices() = default;

TRouteService* TRouteServices::Add(std::unique_ptr<TRouteService> aService) {
    if (!aService)
        return nullptr;
    aService->fOnHasChanged = [this](TObject* Sender, TPropID aProperty) {
        if (fOnRouteServiceChange)
            fOnRouteServiceChange(Sender, aProperty);
    };
    fItems.push_back(std::move(aService));
    return fItems.back().get();
}

void TRouteServices::LoadProperties() {
    for (auto& s : fItems)
        s->LoadProperties();
    fHasChanged = false;
}

void TRouteServices::SaveProperties() {
    if (fIniFile)
        fIniFile->EraseSection(QStringLiteral("routeservices"));
    for (auto& s : fItems)
        s->SaveProperties();
    fHasChanged = false;
}

TRouteService* TRouteServices::GetDefaultService() const {
    for (const auto& s : fItems)
        if (s->ServiceType() == TRouteServiceType::rsAPIService && s->IsDefault())
            return s.get();
    return nullptr;
}

TRouteService* TRouteServices::ServiceByGUID(const QUuid& aGUID) const {
    for (const auto& s : fItems)
        if (s->GUID() == aGUID)
            return s.get();
    return nullptr;
}

TRouteServicesFiltered& TRouteServices::Filter(TRouteModalities aModalities, TRouteServiceTypes aTypes,
                                               TRouteServiceEnabled aEnabled) {
    fFiltered.Items.clear();
    for (const auto& s : fItems) {
        if ((s->RouteModalities() * aModalities).IsEmpty())
            continue;
        if (!aTypes.Contains(s->ServiceType()))
            continue;
        if ((aEnabled == TRouteServiceEnabled::enTRUE && !s->Enabled()) ||
            (aEnabled == TRouteServiceEnabled::enFALSE && s->Enabled()))
            continue;
        fFiltered.Items.push_back(s.get());
    }
    return fFiltered;
}
