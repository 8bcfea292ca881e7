#pragma once

// What the chart settings pages' tests share: a real area catalogue in a temporary folder
// behind real map settings, a real connectivity checker that either passes every service
// (its test switch) or is set offline by the user, and area databases for the loopback server.

#include "../../areacatalog/AreaTestSupport.h"
#include "uAreaCatalog.h"
#include "uAreaDownloadManager.h"
#include "uAreaTileDbReaderCache.h"
#include "uCheckInternet.h"
#include "uIniFile.h"
#include "uMapSettings.h"

#include <QFile>

#include <memory>

class TAreaPageFixture {
public:
    TAreaPageFixture() {
        TLocalAreaCatalog::InstallFactory();
        InitializeAreaTileDbReaderCache();
        fPrevChecker = CheckInternet;
        CheckInternet = &Checker;
        Checker.SetSkipTest(true);
        Ini = std::make_unique<TIniFile>(Dir.File(QStringLiteral("main.ini")));
        MapSettings = std::make_unique<TMapSettings>(Ini.get());
        Catalog()->LoadFromFile(Dir.File(QStringLiteral("LocalAreaCatalog.area")));
    }
    ~TAreaPageFixture() {
        WaitFor([] { return !TAreaDownloadManager::IsDownloading(); }, std::chrono::seconds(60));
        MapSettings.reset();
        CheckInternet = fPrevChecker;
        FinalizeAreaTileDbReaderCache();
    }
    TLocalAreaCatalog* Catalog() const {
        return static_cast<TLocalAreaCatalog*>(MapSettings->LocalAreaCatalog());
    }
    void SetServiceAvailable(bool aValue) {
        Checker.SetOfflineByUser(!aValue);
        Checker.SetSkipTest(aValue);
    }
    // An area of the country with its database on disk (generation 1) when aInstalled.
    TLocalAreaCatalogItem* AddArea(TLocalAreaCatalogItem* aCountry, int aId, bool aInstalled,
                                   const QString& aUrl = QString()) {
        auto* area = aCountry->AddChild(QStringLiteral("Area %1").arg(aId));
        area->SetID(aId);
        area->SetFilename(QStringLiteral("area%1.sqlite").arg(aId));
        area->SetDescription(QStringLiteral("Description %1").arg(aId));
        area->SetURi(aUrl);
        area->SetRemoteVersion(2);
        area->SetRemoteSize(1);
        if (aInstalled) {
            MakeAreaDatabase(area->FullFilename(), 200, 1, 1);
            area->SetVersion(1);
        } else {
            area->SetVersion(-1);
        }
        area->SetFileStates();
        return area;
    }
    static void Touch(const QString& aFile) {
        QFile file(aFile);
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }

    TTempDir Dir;
    TCheckInternet Checker;
    std::unique_ptr<TIniFile> Ini;
    std::unique_ptr<TMapSettings> MapSettings;

private:
    TCheckInternet* fPrevChecker = nullptr;
};

// The colour most pixels of aRect have in aImage.
inline QColor DominantColor(const QImage& aImage, const QRect& aRect) {
    std::map<QRgb, int> counts;
    for (int y = aRect.top(); y <= aRect.bottom(); ++y)
        for (int x = aRect.left(); x <= aRect.right(); ++x)
            if (aImage.rect().contains(x, y))
                ++counts[aImage.pixel(x, y) | 0xFF000000u];
    QRgb best = 0;
    int most = -1;
    for (const auto& [rgb, count] : counts)
        if (count > most) {
            best = rgb;
            most = count;
        }
    return QColor(best);
}
