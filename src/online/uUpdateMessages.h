#pragma once

// The user texts of the update service's result codes, in the current language. The main
// window answers the service's message look-up with these.

#include <QString>

#include <cstdint>

struct TUpdateMessages {
    // The text of aCode; the empty text for a code without one (the notification is then
    // suppressed).
    static QString Text(std::int32_t aCode);
};
