// The notices to mariners as the update server sends them: any text is normalised and read
// as the notices task reads it. Nothing may crash or hang; a list is handed over only with at
// least one notice, each with a finite position and no value longer than an attribute may be.
#include "uNoticesImport.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    QString error;
    const auto notices = TNoticesImport::Import(text, error);
    if (!notices) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    if (notices->Count() == 0)
        std::abort();
    for (int i = 0; i < notices->Count(); ++i) {
        const TNotice& notice = *notices->Item(i);
        if (!std::isfinite(notice.Latitude()) || !std::isfinite(notice.Longitude()) ||
            notice.Name().size() > TNoticesImport::cMaxAttributeChars ||
            notice.Address().size() > TNoticesImport::cMaxAttributeChars)
            std::abort();
    }
    return 0;
}
