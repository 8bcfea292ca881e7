#pragma once

// Shared helpers of the settings tests: a settings tree on a main ini file in a temporary
// folder that records every change report, and a capture of the log.

#include "TestSupport.h"

#include "uDateTime.h"
#include "uDirectories.h"
#include "uLogging.h"
#include "uSettingsObject.h"

#include <QDate>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using TReports = std::vector<std::pair<TObject*, TPropID>>;

inline std::ostream& operator<<(std::ostream& os, TPropID aValue) {
    return os << static_cast<int>(aValue);
}

// Days since 1899-12-30 of a calendar date.
inline double DateOf(int aYear, int aMonth, int aDay) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(aYear, aMonth, aDay)));
}

struct TSettingsFixture {
    // A tree on "Quillmere.ini" in a fresh folder; aContent is written there first unless
    // null (no file at all).
    explicit TSettingsFixture(const QByteArray& aContent = QByteArray()) {
        IniPath = Dir.File("Quillmere.ini");
        if (!aContent.isNull())
            WriteFile(IniPath, aContent);
        Root = std::make_unique<TSettings>(
            IniPath, [this](TObject* Sender, TPropID aProperty) { Reports.emplace_back(Sender, aProperty); });
    }

    TTempDir Dir;
    QString IniPath;
    TReports Reports;
    std::unique_ptr<TSettings> Root;
};

// Starts the log on a file of its own for as long as the object lives; a capture made while
// another is alive takes the log over from it.
class TLogCapture {
public:
    TLogCapture() {
        fFile = fDir.File("Log.txt");
        LogStop();
        TryLogStart(fFile);
    }
    ~TLogCapture() { LogStop(); }
    QString Text() const { return QString::fromUtf8(ReadFile(fFile)); }

private:
    TTempDir fDir;
    QString fFile;
};

// Takes the session bus away for as long as it lives: the program then finds no secret store.
class TNoSessionBus {
public:
    TNoSessionBus() {
        if (const char* value = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            fSaved = value;
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    ~TNoSessionBus() {
        if (fSaved)
            ::setenv("DBUS_SESSION_BUS_ADDRESS", fSaved->c_str(), 1);
    }

private:
    std::optional<std::string> fSaved;
};
