// Route documents from other programs: the bytes are read as UTF-8 text by the KML and the GPX
// reader, as an import does. Bad documents must give an import error, never a crash, a hang or
// an expanded entity; a document that reads must fill a route and write out again.
#include "uRoute.h"
#include "uRouteExchange.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    for (bool kml : {true, false}) {
        TRoute route;
        try {
            const bool ok = kml ? route.ReadFromKMLStr(text) : route.ReadFromGPXStr(text);
            if (ok) {
                (void)route.WriteToGPXStr();
                (void)route.WriteToKMLStr();
            }
        } catch (const EQuillError&) {
        }
    }
    return 0;
}
