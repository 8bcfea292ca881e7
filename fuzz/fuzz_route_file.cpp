// Route files from the routes folder, the trash or a sync download: any bytes are read the
// way the route list reads them, with and without the body. A damaged file must come out as
// a project error, never as a crash, a hang or an allocation the file cannot back.
#include "uRoute.h"
#include "uStorageUtils.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    QByteArray bytes(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    for (bool withBody : {false, true}) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const int32_t version = GetStreamVersion(buffer);
        buffer.seek(0);
        TRoute route;
        route.DisableUpdate();
        try {
            route.LoadFromStream(&buffer, withBody, version);
            // What was read can always be written again.
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            route.SaveToStream(&out);
        } catch (const EQuillError&) {
        }
    }
    return 0;
}
