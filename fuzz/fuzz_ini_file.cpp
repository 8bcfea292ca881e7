// Ini files from elsewhere, read by the ini class itself: whatever the bytes, loading must not
// crash, printing and parsing again must give the same text, every listed key must be
// readable, and a value written must read back the same, also after a save and a new load.
#include "uIniFile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void Check(bool aCondition) {
    if (!aCondition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    static const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fuzz.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(aData), static_cast<qint64>(aSize));
    }
    TIniFile ini(path);
    QString text = ini.GetText();
    {
        TIniFile again(folder.filePath(QStringLiteral("other.ini")));
        again.SetText(text);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        Check(again.GetText() == text);
    }
    for (const QString& section : ini.ReadSections()) {
        const QStringList keys = ini.ReadSection(section);
        Check(ini.SectionExists(section));
        Check(ini.ReadSectionValues(section).size() == keys.size());
        for (const QString& key : keys)
            Check(ini.ValueExists(section, key));
    }
    const QString value = QStringLiteral(" \"fuzz\" = ';' ");
    const QStringList sections = ini.ReadSections();
    const QString section = sections.isEmpty() ? QStringLiteral("fuzz") : sections.front();
    const QStringList keys = ini.ReadSection(section);
    const QString key = keys.isEmpty() ? QStringLiteral("key") : keys.front();
    try {
        ini.WriteString(section, key, value);
    } catch (const EIniFileError&) {
        return 0; // a name that cannot be written back (an empty section name) is refused
    }
    Check(ini.ReadString(section, key, QString()) == value);
    if (!ini.TryUpdateFile())
        return 0;
    TIniFile reloaded(path);
    Check(reloaded.ReadString(section, key, QString()) == value);
    return 0;
}
