// The data-file catalogue of the update server: any text is read as the data-file sync reads
// it. Nothing may crash or hang; a catalogue is taken only with every entry named, and no name
// it holds that the sync would write or delete leaves the folder or hides there.
#include "uDataFileSync.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    TFileCatalog remote;
    QString error;
    if (!TDataFileSync::ReadRemoteCatalog(text, remote, error)) {
        if (error.isEmpty() || remote.Count() != 0)
            std::abort();
        return 0;
    }
    TLocalCatalog local;
    local.fFilename = QStringLiteral("/data/layers/catalog.json");
    for (int i = 0; i < remote.Count(); ++i) {
        const QString& name = remote.Item(i)->fFilename;
        if (name.isEmpty())
            std::abort();
        if (TDataFileSync::IsSafeFilename(name, local) &&
            (name.contains(u'/') || name.contains(QLatin1String("..")) || name.startsWith(u'.') ||
             name.startsWith(u'-') || name.compare(QLatin1String("catalog.json"), Qt::CaseInsensitive) == 0))
            std::abort();
    }
    return 0;
}
