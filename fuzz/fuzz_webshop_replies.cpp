// The webshop's replies: the first byte picks the reader (the catalogue, the product tags, the
// product fields of the details), the rest is the reply as the request thread hands it to the
// client's parsers. Nothing may crash or hang; a catalogue that is delivered holds only items
// with a geometry. The details' picture is not fetched here: only their fields are read.
#include "uDM_Nautiloft_API.h"
#include "uNautiloftTags.h"
#include "uProductFields.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    if (aSize < 1)
        return 0;
    const QString reply =
        QString::fromUtf8(reinterpret_cast<const char*>(aData + 1), static_cast<qsizetype>(aSize - 1));
    TDM_Nautiloft_API api;
    switch (aData[0] % 3) {
    case 0:
        if (const auto catalog = api.ProcessCatalog(reply))
            for (std::size_t i = 0; i < catalog->Count(); ++i)
                if ((*catalog)[i].Geometry() == nullptr)
                    std::abort();
        break;
    case 1:
        (void)api.ProcessProductTags(reply, QStringLiteral("NL"));
        break;
    default: {
        TJSONValue root;
        if (!TryParseJSONValue(reply, root) || !root.is_object())
            break;
        const TJSONValue* properties = &root;
        for (const char* key : {"productjson", "product", "properties"}) {
            const auto it = properties->find(key);
            if (it == properties->end())
                break;
            properties = &*it;
        }
        int missing = 0;
        const TProductProperties p =
            ReadProductDetails(*properties, [&](std::int32_t, const char*) { ++missing; });
        if (missing > 11 || (p.Price != -1 && !properties->is_object()))
            std::abort();
        break;
    }
    }
    return 0;
}
