#pragma once

#include "uSettingsObject.h"

// The title of each settings page, for menus and headers.
struct TSettingsTypeHelper {
    // The Dutch title as written in the program, the key under which it is translated.
    static QString DutchTitle(TSettingsType aType);
    // The title in the current language.
    static QString ToString(TSettingsType aType);
};
