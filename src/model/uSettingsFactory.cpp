/*
 * Maps a page type to the function that creates its settings page, and lets that function run only
 * for an object the page can edit. Page units fill the registry; SettingsFactory then looks up the
 * type, checks the object against the built-in table or the registered test, creates the page and
 * prepares it for display. A refusal at any step gives null, and no page is created before the
 * object has been accepted.
 */
#include "uSettingsFactory.h"

#include "uAccountSettings.h"
#include "uAppSettings.h"
#include "uGeneralSettings.h"
#include "uMapSettings.h"
#include "uMyShip.h"
#include "uNoteCollections.h"
#include "uRouteSettings.h"
#include "uTrackSettings.h"

#include <map>
#include <optional>

namespace {
struct TPageEntry {
    TSettingsPageEdit Edit;
    TSettingsObjectTest Test;
};

// The map is created on first use, so a page unit can register itself during static initialisation
// before this unit's own globals are set up.
std::map<TSettingsType, TPageEntry>& Registry() {
    static std::map<TSettingsType, TPageEntry> registry;
    return registry;
}

// Accepts derived classes too. A null object fails the cast, so pages checked this way are refused
// without an object.
template <typename T> bool Is(TObject* aObject) {
    return dynamic_cast<T*>(aObject) != nullptr;
}

// What each page edits. Types without a page refuse every object; the source manager takes
// any object or none. No answer for the pages whose object class lives outside this table
// (the document lists until their classes get their line here, and the webshop catalogue):
// their registration brings the test.
std::optional<bool> Accepts(TSettingsType aType, TObject* aObject) {
    // The answer has three states: true and false are final, while nullopt hands the decision to
    // the test that was registered with the page.
    switch (aType) {
    case TSettingsType::stGeneralSettings:
        return Is<TGeneralSettings>(aObject);
    case TSettingsType::stMapSettings:
        return Is<TMapSettings>(aObject);
    case TSettingsType::stRouteSettings:
        return Is<TRouteSettings>(aObject);
    case TSettingsType::stTrackSettings:
        return Is<TTrackSettings>(aObject);
    case TSettingsType::stMyShipSettings:
        return Is<TMyShip>(aObject);
    case TSettingsType::stAccountSettings:
        return Is<TAccountSettings>(aObject);
    case TSettingsType::stFeedback:
    case TSettingsType::stHelpOnline:
    case TSettingsType::stAbout:
    case TSettingsType::stNews:
    case TSettingsType::stLibrary:
        return Is<TAppSettings>(aObject);
    case TSettingsType::stUserLayers:
        return Is<TNoteCollections>(aObject);
    case TSettingsType::stNMEASourceManager:
        return true;
    case TSettingsType::stMaps:
    case TSettingsType::stRoutes:
    case TSettingsType::stTracks:
    case TSettingsType::stLayers:
    case TSettingsType::stNautiloft:
        return std::nullopt;
    case TSettingsType::stNone:
    case TSettingsType::stApplicationSettings:
    case TSettingsType::stTips:
        return false;
    }
    // Reached only by a value that matches no enumerator above; it is refused like a type without
    // a page.
    return false;
}

bool HasPage(TSettingsType aType) {
    return aType != TSettingsType::stNone && aType != TSettingsType::stApplicationSettings &&
           aType != TSettingsType::stTips;
}
} // namespace

void RegisterSettingsPage(TSettingsType aType, TSettingsPageEdit aEdit, TSettingsObjectTest aTest) {
    if (!HasPage(aType))
        return;
    // Registering a type again replaces both its Edit and its test.
    Registry()[aType] = TPageEntry{std::move(aEdit), std::move(aTest)};
}

void UnregisterSettingsPage(TSettingsType aType) {
    Registry().erase(aType);
}

TSettingsPage* SettingsFactory(QObject* aParent, TSettingsType aSettingsType, TObject* aObject) {
    if (!HasPage(aSettingsType))
        return nullptr;
    const auto it = Registry().find(aSettingsType);
    if (it == Registry().end() || !it->second.Edit)
        return nullptr;
    const std::optional<bool> known = Accepts(aSettingsType, aObject);
    // A registered test is consulted only when the table has no answer. Without a test such a page
    // refuses every object.
    const bool accepted = known ? *known : (it->second.Test && it->second.Test(aObject));
    if (!accepted)
        return nullptr;
    // The source manager's page takes no object.
    TObject* object = aSettingsType == TSettingsType::stNMEASourceManager ? nullptr : aObject;
    TSettingsPage* page = it->second.Edit(aParent, object);
    if (!page)
        return nullptr;
    // The type is set before the page is translated, so Translate can already rely on it. Header
    // widths follow last, when the texts are in the current language.
    page->fSettingsType = aSettingsType;
    page->Translate();
    if (page->IsListPage())
        page->UpdateHeaderButtonWidths();
    return page;
}
