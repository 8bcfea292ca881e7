/*
 * Holds the deployment values and the fixed identifiers of the built-in services, and registers
 * one creator function for each service. Registering creates no service: a creator runs later with
 * an ini file, fills the common properties through Make and then attaches the engine functions for
 * that service. Two creators return null while paramRoutingServices is off. SettingsRouteServices
 * gives the engines the registry that belongs to the running settings.
 */
#include "uRoutingServices_BuiltIn.h"

#include "uDM_Language.h"
#include "uFMX.Base64Utils.h"
#include "uGlobalParams.h"
#include "uLogging.h"
#include "uManual.h"
#include "uOSRM.h"
#include "uRouteSettings.h"
#include "uRoutingService_Manual.h"
#include "uRoutingService_OSRM.h"
#include "uRoutingService_VavuveZuzo.h"
#include "uRoutingService_Zevro.h"
#include "uRoutingService_Zevro_2.h"
#include "uSettingsObject.h"
#include "uVavuveZuzo.h"
#include "uZevro.h"
#include "uZevro_2.h"

// Returns a reference to one shared object, built at the first call, so what the shell writes into
// it is what later readers get. The language guards the construction against concurrent first
// calls, but not later writes to the fields.
TRouteServiceDeployment& RouteServiceDeployment() {
    static TRouteServiceDeployment deployment;
    return deployment;
}

// Like the other identifiers below, it is a static inside a function and so is built at first use.
// That makes it usable from other static initialisers, whatever their order.
const QUuid& cManualGUID() {
    static const QUuid id(QStringLiteral("{8AB4D343-0A51-4404-B197-F8D65E37717A}"));
    return id;
}
const QUuid& cZevroGUID() {
    static const QUuid id(QStringLiteral("{C3CE8EC3-D9B8-437E-B0FA-DA5270839512}"));
    return id;
}
const QUuid& cZevro2GUID() {
    static const QUuid id(QStringLiteral("{943BF3EA-26A4-4C7B-A9BF-6C18545564D6}"));
    return id;
}
const QUuid& cVavuveZuzoGUID() {
    static const QUuid id(QStringLiteral("{C51636B9-1444-4BCC-AA98-BD802F22D358}"));
    return id;
}
const QUuid& cOSRMGUID() {
    static const QUuid id(QStringLiteral("{7A422CDD-78D6-41BF-A232-FA9CC962C973}"));
    return id;
}

TRouteServices* SettingsRouteServices() {
    // Either object may not exist yet, for instance while the settings are still being built, so
    // callers must be ready for null.
    if (!Settings || !Settings->RouteSettings())
        return nullptr;
    return Settings->RouteSettings()->RouteServices();
}

namespace {

const QString cMakerSite = QStringLiteral("https://www.kestrava.nl");

// The services' icons: small PNG images (a disc in the service's colour), base64 encoded.
const char* const cManual_Image =
    "iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAYAAABzenr0AAAAd0lEQVR42u2XuQ0AIAwDmYiC/ZgdeoqIOFgxCEtpuW"
    "vIU8ptqb0Nq1KgVBkUHpaIgkMip+EuCRZ8WyJVgA03JbyPrAlLoGBUBBLYjVvgJBySkBdA8wXeEXj/F6Q3omtaMXUY"
    "pY/jvxHJLKUSa7nEYSJzmkkcp8xMEkpuK9/JOt0AAAAASUVORK5CYII=";
const char* const cZevro_Image =
    "iVBORw0KGgoAAAANSUhEUgAAADAAAAAwCAYAAABXAvmHAAAAtElEQVR42u2asRGAMAwDswQjsiebQUlJwHJkC/mOOv"
    "9JgWNlDNdd236cM19L6HIyUXCaCBp8mUg2eKrIanioBAseIsGGD0lUgf8kUQ3+tURrgarw0xKtBRALPFWqRCY4UoQO"
    "nyKxGj4qARFAVViAtfuwU2DCQ07BAhawgAUssFyg1I+sfSvx22auVDvd/kIjcaX0VMKzIU/mRIa7EuN1iYBDImKSCP"
    "kkYlaZoFvmqYHMYw92XWw+vFUrXnJNAAAAAElFTkSuQmCC";
// The second planner shares the first one's picture, so a change to that picture shows in both.
const char* const cZevro2_Image = cZevro_Image;
const char* const cVavuveZuzo_Image =
    "iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAYAAABzenr0AAAAdklEQVR42u2XOw4AIAhDObB39wi6OxgoNlRjE1bfW+"
    "Rjdlt6s7GrEihVBoWnJbLglMhpeEiCBXdLlAqw4VuJ6CNr0hIoGBWBBLwJC5yEQxLyAmi+wDsC7/+C8kZ0TSumDqPy"
    "cfw3IpmlVGItlzhMZE4zieOUmQk2eYXKWSjHNAAAAABJRU5ErkJggg==";

// The fixed facts of one service. The rows below are filled by position, so the order of the
// members matters: swapping the neighbours CanBeUsed and IsDefault, or Viapoints and NeedsKey,
// would still compile and give a service the wrong properties.
struct TRow {
    QString Name;
    TRouteServiceType Type;
    bool CanBeUsed;
    // True in the row of the version 2 planner alone; a second row with true would give two
    // defaults.
    bool IsDefault;
    QString DisplayName;
    TRouteModality Modality;
    bool Viapoints;
    bool NeedsKey;
    // A pointer to the identifier's function and not the identifier itself; Make calls it when it
    // fills the service.
    const QUuid& (*Guid)();
    QString SupportURL;
};

// A picture that does not decode leaves the service without icon.
void SetIcon(TRouteService& aService, const char* aBase64, const char* aName) {
    // A service made without a picture, such as OSRM, passes null and stops here.
    if (!aBase64)
        return;
    // An exception from decoding or from setting the picture ends in the log under the picture's
    // name, so one bad picture does not stop the service from being created. A null result from
    // the decoder is skipped without a log line.
    try {
        if (std::unique_ptr<QImage> image = FMXBitmapFromBase64(QString::fromLatin1(aBase64)))
            aService.SetBitmap(*image);
    } catch (...) {
        LogError(QStringLiteral("TRouteServices.Create: Error converting bitmap ") +
                 QString::fromLatin1(aName));
    }
}

// Creates a service of class T and gives it what the built-in services have in common plus the
// facts of its row. The setters run between BeginUpdate and EndUpdate, so a new property belongs
// inside that pair. The engine functions are not set here; each creator attaches them to the
// returned service.
template <class T>
std::unique_ptr<TRouteService> Make(TIniFile* aIniFile, const TRow& aRow, const QString& aHint,
                                    const char* aIcon = nullptr, const char* aIconName = nullptr) {
    auto service = std::make_unique<T>(aIniFile);
    service->BeginUpdate();
    service->SetCanBeUsed(aRow.CanBeUsed);
    // Built-in services start enabled, even those whose row has CanBeUsed false; the two are
    // separate properties.
    service->SetEnabled(true);
    service->SetIsDefault(aRow.IsDefault);
    service->SetServiceType(aRow.Type);
    service->SetName(aRow.Name);
    service->SetDisplayName(aRow.DisplayName);
    service->SetSupportURL(aRow.SupportURL);
    service->SetHint(aHint);
    service->SetGUID(aRow.Guid());
    SetIcon(*service, aIcon, aIconName);
    service->SetNeedsUserAPIKey(aRow.NeedsKey);
    // Set for every service made here, whichever row it comes from.
    service->SetCanDelete(false);
    // The row holds one modality, and the service gets a set with just that one in it.
    service->SetRouteModalities(TRouteModalities{aRow.Modality});
    // Via points are the one feature a row can grant: true gives a set with rsfViapoints, false an
    // empty set.
    service->SetFeatures(aRow.Viapoints ? TRouteServiceFeatures{TRouteServiceFeature::rsfViapoints}
                                        : TRouteServiceFeatures{});
    service->EndUpdate();
    return service;
}

} // namespace

// The order of the push_back calls is the order of the creators in the list, so a new service
// placed in between moves those after it.
void RegisterBuiltInRouteServices() {
    auto& creators = TRouteServices::BuiltInServices();
    // Without this, a second call would put every creator in the list twice.
    creators.clear();
    creators.push_back([](TIniFile* ini) {
        // The row is built when this creator first runs and is then reused by later runs. The hint
        // is outside it and is asked for anew for each service.
        static const TRow row{QStringLiteral("Manual"),
                              TRouteServiceType::rsManual,
                              true,
                              false,
                              QStringLiteral("EN=Manual|DE=Manuell|FR=Mode manuel|NL=Handmatig"),
                              TRouteModality::rmBoat,
                              true,
                              false,
                              &cManualGUID,
                              cMakerSite};
        auto service = Make<TRouteService_Manual>(ini, row, Manual_GetHint(), cManual_Image, "cManual_Image");
        // The one engine function set for the manual service; the functions for building, checking
        // and executing a request are left as they are.
        service->EngineAvailable = &Manual_Available;
        return service;
    });
    // The return type is spelled out because the body returns nullptr on one path and a unique_ptr
    // on the other, from which the compiler cannot deduce a common type.
    creators.push_back([](TIniFile* ini) -> std::unique_ptr<TRouteService> {
        // Tested when the creator runs and not at registration, so a change of the parameter
        // counts for the next registry built. The code running the creators has to expect null.
        if (!paramRoutingServices)
            return nullptr;
        static const TRow row{QStringLiteral("Zevro"),
                              TRouteServiceType::rsAPIService,
                              false,
                              false,
                              QStringLiteral("Quillmeres App (v1)"),
                              TRouteModality::rmBoat,
                              false,
                              false,
                              &cZevroGUID,
                              cMakerSite};
        auto service = Make<TRouteService_Zevro>(ini, row, Zevro_GetHint(), cZevro_Image, "cZevro_Image");
        // The engine functions are attached after Make has returned, so they are not yet set while
        // the properties are being filled.
        service->EngineAvailable = &Zevro_Available;
        service->EngineValidData = &Zevro_ValidData;
        service->EngineURL = &Zevro_URL;
        service->EngineValidateURL = &Zevro_ValidateURL;
        service->EngineExecute = &Zevro_Execute;
        return service;
    });
    creators.push_back([](TIniFile* ini) {
        static const TRow row{QStringLiteral("Zevro2"),
                              TRouteServiceType::rsAPIService,
                              true,
                              true,
                              QStringLiteral("Quillmeres App (v2)"),
                              TRouteModality::rmBoat,
                              false,
                              false,
                              &cZevro2GUID,
                              cMakerSite};
        auto service =
            Make<TRouteService_Zevro_2>(ini, row, Zevro2_GetHint(), cZevro2_Image, "cZevro2_Image");
        // Gives the service a URL right at its creation. LoadProperties returns before its own
        // SetURL when there is no ini file, and then this address remains; with an ini file it is
        // set again from there.
        service->SetURL(RouteServiceDeployment().Zevro2Endpoint + QStringLiteral("/route"));
        service->EngineAvailable = &Zevro2_Available;
        service->EngineValidData = &Zevro2_ValidData;
        service->EngineURL = &Zevro2_URL;
        service->EngineValidateURL = &Zevro2_ValidateURL;
        service->EngineExecute = &Zevro2_Execute;
        return service;
    });
    creators.push_back([](TIniFile* ini) -> std::unique_ptr<TRouteService> {
        // The same condition as for the version 1 planner: with the parameter off, the registry
        // gets null in place of this service.
        if (!paramRoutingServices)
            return nullptr;
        static const TRow row{QStringLiteral("VavuveZuzo"),
                              TRouteServiceType::rsAPIService,
                              false,
                              false,
                              QStringLiteral("VavuveZuzo"),
                              TRouteModality::rmBoat,
                              true,
                              true,
                              &cVavuveZuzoGUID,
                              QStringLiteral("https://www.vavuvezuzo.com")};
        auto service = Make<TRouteService_VavuveZuzo>(ini, row, VavuveZuzo_GetHint(), cVavuveZuzo_Image,
                                                      "cVavuveZuzo_Image");
        service->EngineAvailable = &VavuveZuzo_Available;
        service->EngineValidData = &VavuveZuzo_ValidData;
        service->EngineURL = &VavuveZuzo_URL;
        service->EngineValidateURL = &VavuveZuzo_ValidateURL;
        service->EngineExecute = &VavuveZuzo_Execute;
        return service;
    });
    creators.push_back([](TIniFile* ini) {
        // Its route requests cannot work (no request builder, no URL or key setting), so it
        // is not offered as a modality button and reports itself unavailable for planning.
        static const TRow row{QStringLiteral("OSRM"),
                              TRouteServiceType::rsAPIService,
                              false,
                              false,
                              QStringLiteral("Open Source Routing Machine (OSRM)"),
                              TRouteModality::rmCar,
                              true,
                              false,
                              &cOSRMGUID,
                              QStringLiteral("https://project-osrm.org")};
        // No picture is passed, so both icon arguments default to null and the service is made
        // without one.
        auto service = Make<TRouteService_OSRM>(ini, row, OSRM_GetHint());
        service->EngineAvailable = &OSRM_Available;
        service->EngineValidData = &OSRM_ValidData;
        service->EngineURL = &OSRM_URL;
        service->EngineValidateURL = &OSRM_ValidateURL;
        service->EngineExecute = &OSRM_Execute;
        return service;
    });
}
