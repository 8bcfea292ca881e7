#pragma once

// Texts about routes for the route lists.

#include <QString>

class TRoute;

class TRouteHelper {
public:
    // "Totale afstand: …" in the user's distance unit and language; empty for no route.
    static QString DetailText(TRoute* aRoute);
};
