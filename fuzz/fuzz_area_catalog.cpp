// The local area catalogue file: any bytes are read the way the map settings load the file.
// A damaged file must leave the catalogue empty, never crash, hang or allocate what the file
// cannot back; whatever was read can be written again and reads back the same.
#include "uAreaCatalog.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    QByteArray bytes(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // No file name, so no area has a path and nothing on disk is looked at.
    TLocalAreaCatalog catalog{QString()};
    const bool loaded = catalog.LoadFromStream(buffer);
    if (!loaded && catalog.Root()->HasChildren())
        std::abort(); // half a tree was left behind
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    catalog.SaveToStream(out);
    out.seek(0);
    TLocalAreaCatalog again{QString()};
    if (!again.LoadFromStream(out))
        std::abort();
    return 0;
}
