// Main ini files from elsewhere (damaged, half-written, edited by hand): the bytes are the
// file, the whole settings tree loads it, every group is marked changed and saved back into
// the ini object. Whatever the file holds must give values or defaults, never a crash.
#include "uIniFile.h"
#include "uSettingsObject.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    // One folder for the whole run, removed when the fuzzer ends.
    static const QTemporaryDir folder;
    const QString ini = folder.filePath(QStringLiteral("Quillmere.ini"));
    {
        QFile file(ini);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(aData), static_cast<qint64>(aSize));
    }
    try {
        TSettings root(ini, nullptr);
        root.LoadProperties(SettingsGroupAll + TSettingsGroups{TSettingsGroup::sgAccount});
        for (int g = 0; g <= static_cast<int>(TSettingsGroup::sgAccount); ++g)
            if (TSettingsObject* group = root.Group(static_cast<TSettingsGroup>(g)))
                group->SetHasChanged(true);
        root.TakeSnapshot(); // into the ini object only: the file is not written again
    } catch (const EIniFileError&) {
        // A file that cannot be read is refused as a whole; that is a clear error too.
    }
    return 0;
}
