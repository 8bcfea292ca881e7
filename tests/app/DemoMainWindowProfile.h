#pragma once

// The demo profile that scripts/run.sh starts the program on (settings, chart area, lock and
// bridge layers, route, voyage), made afresh in a temporary folder for the main window under
// test, and this process's folders pointed at it the way the program finds them. Two things
// are left out so that a test reaches only what it starts itself: the live boat-data source
// (nothing plays the voyage here, and its port may be another program's) and the real webshop.
// The chart is rendered through gmt: without it there is no demo (Available).

#include "TestSupport.h"
#include "uDemoCoastline.h"
#include "uDemoProfile.h"
#include "uDirectories.h"
#include "uIniFile.h"

#include <QDir>
#include <QFile>

class TDemoMainWindowProfile {
public:
    static bool Available() { return !TDemoCoastline::GmtProgram().isEmpty(); }

    // Makes the profile and points the program's folders at it; false (with the reason as a
    // test failure) when it could not be made.
    bool Prepare() {
        TDemoOptions options;
        options.Root = fRoot.File(QStringLiteral("demo"));
        // The demo's own region and layers; fewer zooms than the shipped chart, which only
        // cost time here.
        options.MinZoom = cDemoMinZoom;
        options.MaxZoom = 10;
        options.Overviews = {};
        try {
            MakeDemoProfile(options);
        } catch (const EDemoDataError& e) {
            ADD_FAILURE() << "the demo profile could not be made: " << e.Message().toStdString();
            return false;
        }
        fPaths = std::make_unique<TDemoPaths>(options.Root);
        const QString runtime = fRoot.File(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("HOME", fRoot.File(QStringLiteral("home")).toUtf8());
        qputenv("XDG_CONFIG_HOME", fPaths->Config.toUtf8());
        qputenv("XDG_DATA_HOME", fPaths->Data.toUtf8());
        qputenv("XDG_CACHE_HOME", fPaths->Cache.toUtf8());
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        // The file source stays for playing the voyage by hand; nothing starts by itself.
        WriteFile(fPaths->SourceProfiles, R"({"sources":[],"autodetect":false})");
        TIniFile ini(fPaths->MainIni);
        ini.WriteString(QStringLiteral("application"), QStringLiteral("nautilofturl"),
                        QStringLiteral("https://127.0.0.1:9/"));
        ini.WriteInteger(QStringLiteral("general"), QStringLiteral("autosaveintervalsec"), 600);
        ini.UpdateFile();
        SetDirectories();
        // The settings file is the program's, not named after the test program.
        gIniFilename = fPaths->MainIni;
        return true;
    }
    const TDemoPaths& Paths() const { return *fPaths; }

private:
    TTempDir fRoot;
    std::unique_ptr<TDemoPaths> fPaths;
};
