#pragma once

// What other parts of the program read of the webshop catalogue facade: the current
// catalogue, its icon and whether the facade is busy fetching a product's details. The
// facade derives from this; the search reads the catalogue through it.

#include "uObject.h"

#include <QImage>

class TCatalogItems;

class TCustomNautiloft : public TObject {
public:
    // The current catalogue; null while there is none. A catalogue update swaps it only
    // while it has no viewers (TCatalogItems::BeginView).
    virtual TCatalogItems* Catalog() const = 0;
    // The catalogue's icon.
    virtual const QImage& Bitmap() const = 0;
    // Set while the facade fetches the details of a product.
    virtual bool IsUpdating() const = 0;
};
