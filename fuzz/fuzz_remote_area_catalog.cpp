// The server's area catalogue: any text is read as the update service reads it and merged
// into an empty catalogue. Nothing may crash, hang or be merged into the root or a country;
// an outline is never longer than the reader allows.
#include "uAreaCatalog.h"
#include "uRemoteAreaCatalog.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    TRemoteAreaCatalog remote;
    remote.SetMapAreasURL(QStringLiteral("https://areas.example/catalog/areas.json"));
    try {
        if (!remote.FromJSON(text))
            return 0;
    } catch (const ERemoteAreaCatalogError&) {
        return 0; // an area without id or file name fails the document
    }
    for (const auto& item : remote.Items())
        if (item->ID() < 0 || item->Polygon().size() > MAX_POLYLINE_POINTS)
            std::abort();
    // No file name, so no area has a path and nothing on disk is looked at.
    TLocalAreaCatalog catalog{QString()};
    catalog.UpdateFrom(&remote);
    if (catalog.Root()->ID() != -1 || !catalog.Root()->URi().isEmpty())
        std::abort();
    for (const auto& country : catalog.Root()->Children())
        if (!country->URi().isEmpty())
            std::abort();
    return 0;
}
