/*
 * Owns the webshop object and the area and category filters, and connects them to the map frame,
 * the settings page and the user's notifications. Create sets up the shop, loads the stored
 * catalogue, fills the filters and then hands the shop to the map. PerformUpdate first has the
 * host probed and starts the update from the answer, which can come much later, so the state is
 * checked again by then. The category filter is filled from the catalogue and has to be filled
 * again when that is replaced.
 */
#include "uFormMain_Nautiloft.h"

#include "uAppSettings.h"
#include "uCheckInternet.h"
#include "uDM_Language.h"
#include "uFrameMap.h"
#include "uFrameMapNautiloft.h"
#include "uFrameSettings_nautiloft.h"
#include "uGlobalParams.h"
#include "uLogging.h"
#include "uNautiloft.h"
#include "uNautiloftFilters.h"
#include "uNautiloftTags.h"
#include "uNautiloftTypes.h"
#include "uSettingsFactory.h"

#include <QCoreApplication>
#include <QLayout>
#include <QTimer>

TFormMainNautiloft::TFormMainNautiloft(TFrameMap* aFrameMap, TNotifyProc aNotify)
    : fFrameMap(aFrameMap), fNotify(std::move(aNotify)) {}

TFormMainNautiloft::~TFormMainNautiloft() {
    // The map frame holds a plain pointer to the shop, so it is taken back before the members are
    // destroyed.
    if (fFrameMap)
        fFrameMap->SetNautiloft(nullptr);
}

void TFormMainNautiloft::RegisterPage() {
    // Neither function captures this object, so the registration does not depend on its lifetime.
    // The second one accepts an object only when it is a TNautiloft; null is refused.
    RegisterSettingsPage(
        TSettingsType::stNautiloft,
        [](QObject* aOwner, TObject* aObject) -> TSettingsPage* {
            auto* owner = qobject_cast<QWidget*>(aOwner);
            auto* page = TFrameSettings_Nautiloft::Edit(owner, dynamic_cast<TNautiloft*>(aObject));
            if (owner && owner->layout())
                owner->layout()->addWidget(page);
            page->show();
            return page;
        },
        [](TObject* aObject) { return dynamic_cast<TNautiloft*>(aObject) != nullptr; });
}

void TFormMainNautiloft::Create(const TAppSettings* aAppSettings, const QString& aCatalogDir,
                                const QString& aCacheDir) {
    // A second call keeps the existing shop and filters, because the map frame and a wired page
    // hold plain pointers to them.
    if (fNautiloft)
        return;
    fNautiloft = std::make_unique<TNautiloft>();
    TNautiloft& shop = *fNautiloft;
    shop.SetDetailedLogging(paramLogDetailed);
    if (aAppSettings) {
        shop.API().SetBaseURL(aAppSettings->NautiloftURL());
        shop.API().SetAPIKey(aAppSettings->NautiloftAPIKey());
    }
    shop.SetCatalogDir(aCatalogDir);
    shop.API().Cache().SetPath(aCacheDir);
    shop.API().Cache().SetUseCache(true);
    shop.API().Cache().SetMaxDays(30);
    shop.OnLog = [](const QString& aMsg, TLogLevel aLevel) { Log(aMsg, aLevel); };
    shop.OnUserError = [this](TObject* aSender, std::int32_t aCode) { DoNautiloftUserError(aSender, aCode); };
    // The probe of the webshop's host may take seconds: it runs on the checker's worker.
    shop.OnRequestAvailable = [](QObject* aContext, TNautiloft::TOnAvailable aOnResult) {
        if (!CheckInternet) {
            // Without a checker the answer is no, but it is given from the event loop, so the
            // caller is not called back before its own request has returned. If the context object
            // is destroyed first, the answer is dropped.
            QTimer::singleShot(0, aContext ? aContext : QCoreApplication::instance(),
                               [onResult = std::move(aOnResult)] { onResult(false); });
            return;
        }
        CheckInternet->RequestServiceAvailableAsync(
            TInternetService::isKestravaNautiloftService, aContext,
            [onResult = std::move(aOnResult)](const QString&, std::uint16_t, bool aAvailable) {
                onResult(aAvailable);
            });
    };
    // Comes after the folders, the cache and the handlers are set, so the load can use them, and
    // before CopyCategories, which reads the loaded catalogue.
    shop.LoadCatalog();

    fAreaFilter = std::make_unique<TAreaFilter>();
    fAreaFilter->SetName(QStringLiteral("TFormMain fAreaFilter"));
    fAreaFilter->SetActive(false);
    // The bounds are read at each request, so the filter works with the map's bounds of that
    // moment. Without a map frame the list is left empty.
    fAreaFilter->OnRequestBoundsArray = [this](TObject*, std::vector<QRectF>& aBounds) {
        aBounds.clear();
        if (fFrameMap)
            aBounds.push_back(fFrameMap->MapBounds());
    };
    fCategoryFilter = std::make_unique<TCategoryFilter>();
    fCategoryFilter->SetName(QStringLiteral("TFormMain fCategoryFilter"));
    CopyCategories();
    if (fFrameMap)
        fFrameMap->SetNautiloft(fNautiloft.get());
}

void TFormMainNautiloft::PerformUpdate(TLanguage aLanguage) {
    const auto notAvailable = [] {
        Log(QStringLiteral("TFormMain.PerformUpdate_Nautiloft: Nautiloft not available"));
    };
    if (!fNautiloft) {
        notAvailable();
        return;
    }
    if (fNautiloft->IsUpdating())
        return;
    // Runs when the probe has answered; no answer or a negative one leaves the catalogue as it is.
    const auto start = [this, aLanguage, notAvailable](bool aAvailable) {
        if (!fNautiloft || !aAvailable) {
            notAvailable();
            return;
        }
        // Checked a second time because the probe takes a while: two quick requests can both pass
        // the first check, and the later answer stops here while the first one's update runs.
        if (fNautiloft->IsUpdating())
            return;
        // Set just before the update, so a request that is turned down leaves the shop's language
        // unchanged.
        fNautiloft->SetLanguage(aLanguage);
        fNautiloft->UpdateCatalog(0);
    };
    // The probe of the webshop's host may take seconds: it runs on the checker's worker.
    if (CheckInternet) {
        CheckInternet->RequestServiceAvailableAsync(
            TInternetService::isKestravaNautiloftService, &fAnswers,
            [start](const QString&, std::uint16_t, bool aAvailable) { start(aAvailable); });
        return;
    }
    fNautiloft->RequestAvailable(&fAnswers, start);
}

void TFormMainNautiloft::CopyCategories() {
    // Does nothing until the filter, the shop and its catalogue all exist, so it can be called at
    // any stage.
    if (fCategoryFilter && fNautiloft && fNautiloft->Catalog())
        fCategoryFilter->SetCategories(&fNautiloft->Catalog()->ProductTags().Categories());
}

void TFormMainNautiloft::DoNautiloftUserError(TObject*, int aCode) {
    // A code without a text is not shown to the user.
    const QString text = TNautiloft::UserErrorText(aCode);
    if (!text.isEmpty() && fNotify)
        fNotify(TMsgDlgType::mtWarning, InlineText(text));
}

void TFormMainNautiloft::WirePage(TFrameSettings_Nautiloft* aPage) {
    if (!aPage)
        return;
    // The catalogue may have had no categories yet when Create ran, so an empty filter is tried
    // again before the page gets it.
    if (fCategoryFilter && fCategoryFilter->Categories().Count() == 0)
        CopyCategories();
    std::vector<TCustomFilter*> filters;
    if (fAreaFilter)
        filters.push_back(fAreaFilter.get());
    if (fCategoryFilter)
        filters.push_back(fCategoryFilter.get());
    // The page receives plain pointers; the filters stay owned here and must outlive its use of
    // them. Before Create the list is empty.
    aPage->SetFilters(filters);
    if (!fFrameMap)
        return;
    TFrameMapNautiloft& map = fFrameMap->MapNautiloft();
    // This handler and those below hold a reference to the map's webshop part, and the last one
    // also this object, so the page must not raise them after either has gone.
    aPage->OnShowProductOnMap = [&map](TObject*, TCatalogItem* aItem) { map.NLF_ShowCatalogItem(aItem); };
    aPage->OnHideProductOnMap = [&map](TObject*, TCatalogItem* aItem) { map.NLF_HideCatalogItem(aItem); };
    aPage->OnShowShapeOnMap = [&map](TObject*, TCatalogItem* aItem) { map.NLF_ShowCatalogItemShape(aItem); };
    aPage->OnHideShapesOnMap = [&map](TObject*) { map.NLF_HideCatalogItems(); };
    aPage->OnBeforeNewCatalog = [&map](TObject* aSender) { map.NLF_DoBeforeNewCatalog(aSender); };
    aPage->OnAfterNewCatalog = [this, &map](TObject* aSender) {
        // The categories are renewed only for a replaced catalogue, and before the map is told, so
        // the filter is up to date when the map reacts.
        if (fNautiloft && fNautiloft->CatalogReplaced())
            CopyCategories();
        map.NLF_DoAfterNewCatalog(aSender);
    };
}
