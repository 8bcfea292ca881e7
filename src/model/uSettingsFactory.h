#pragma once

// Creates the settings page of a page type for the object it edits. The pages are windows of
// the user-interface folders; each page class registers its class-level Edit here when its
// unit is linked, so this folder needs no window code.

#include "uSettingsObject.h"

#include <QObject>

#include <functional>

// The part of a settings page that the factory uses. The page base class of the user
// interface derives from it next to its frame class.
class TSettingsPage {
public:
    virtual ~TSettingsPage() = default;
    TSettingsType fSettingsType = TSettingsType::stNone;
    // Translates the page into the current language (its language client).
    virtual void Translate() {}
    // List pages recompute the widths of their header buttons.
    virtual bool IsListPage() const { return false; }
    virtual void UpdateHeaderButtonWidths() {}
};

// A page class's Edit: creates the page owned by and placed on aOwner, hands it aObject,
// makes it visible and returns it.
using TSettingsPageEdit = std::function<TSettingsPage*(QObject* aOwner, TObject* aObject)>;
// Whether aObject is (derived from) the class a page edits.
using TSettingsObjectTest = std::function<bool(TObject* aObject)>;

// Registers the Edit of the page of aType. aTest is the test of the object for the page
// types whose object class the factory does not know (the webshop catalogue, and the document
// lists until their classes are in its table); for the others the factory's own test holds.
void RegisterSettingsPage(TSettingsType aType, TSettingsPageEdit aEdit, TSettingsObjectTest aTest = nullptr);
void UnregisterSettingsPage(TSettingsType aType);

// The page for aSettingsType on aParent, or null when the type has no page, its page class is
// not registered, or aObject is not what that page edits.
TSettingsPage* SettingsFactory(QObject* aParent, TSettingsType aSettingsType, TObject* aObject);
