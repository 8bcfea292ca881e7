// The news and tips lists of the update server: any text is read as the tips and news tasks
// read it, in the object form and the bare array form. Nothing may crash or hang, and a list
// that was read is written and read back to as many items.
#include "uNewsItems.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    TNewsItems list;
    try {
        list.FromJSON(text);
    } catch (const EQuillError&) {
        return 0;
    }
    TNewsItems again;
    try {
        again.FromJSON(list.AsJSON());
    } catch (const EQuillError&) {
        std::abort();
    }
    if (again.Count() != list.Count())
        std::abort();
    return 0;
}
