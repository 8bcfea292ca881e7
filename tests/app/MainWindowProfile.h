#pragma once

// A small user profile for the main window, in a temporary home folder: the program's folders
// (from the XDG variables, the way the program finds them), a main ini file, one chart source
// that can be shown offline, a downloaded chart area whose SQLite database holds one-colour
// tiles around the default view, and the NMEA source profiles.

#include "TestSupport.h"
#include "uAreaCatalog.h"
#include "uAreaTileDbReaderCache.h"
#include "uChartSources.h"
#include "uDirectories.h"
#include "uFormMain.h"
#include "uLocalAreaCatalogItem.h"
#include "uLogging.h"
#include "uMainWindowHooks.h"
#include "uOverlays.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QWidget>

#include <sqlite3.h>

#include <chrono>
#include <memory>

// The colour of every tile of the area: no tile server, error tile or background has it.
inline const QRgb cAreaTileColour = qRgb(30, 144, 110);

inline QByteArray SolidPng(QRgb aColour) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(aColour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class TMainWindowProfile {
public:
    // The map's default view is zoom 8 around 52.14 N, 5.23 E (tile 131, 84): the area covers
    // a band wide enough for any window size.
    static constexpr int cZoom = 8;
    static constexpr int cMinX = 120, cMaxX = 143, cMinY = 74, cMaxY = 95;

    TMainWindowProfile() {
        QDir().mkpath(Home());
        QDir().mkpath(fRoot.File("run"));
        QFile::setPermissions(fRoot.File("run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString Home() const { return fRoot.File("home"); }
    QString Runtime() const { return fRoot.File("run"); }
    void SetEnvironment() const {
        qputenv("HOME", Home().toUtf8());
        qputenv("XDG_CONFIG_HOME", (Home() + "/.config").toUtf8());
        qputenv("XDG_DATA_HOME", (Home() + "/.local/share").toUtf8());
        qputenv("XDG_CACHE_HOME", (Home() + "/.cache").toUtf8());
        qputenv("XDG_RUNTIME_DIR", Runtime().toUtf8());
    }

    // Sets this process's folders to the profile's (as the program will find them).
    void Prepare() const {
        SetEnvironment();
        SetDirectories();
    }
    // Writes the main ini file of whoever runs on the profile, the chart source and the area.
    // The program stays off this machine's own serial ports and off the real webshop: a probe
    // of a port or a failed catalogue refresh would tell the user so in the notification bar,
    // over whatever a test waits to see there.
    void Write(const QString& aIniFilename, const QString& aIniText) {
        fIniFilename = aIniFilename;
        QDir().mkpath(QFileInfo(aIniFilename).absolutePath());
        QString text = "[Overlays]\nRootDir=" + gOverlaysDir + "\n" + aIniText;
        if (!text.contains(QStringLiteral("nautilofturl=")))
            text = WithApplicationKey(text, QStringLiteral("nautilofturl=https://127.0.0.1:9/"));
        WriteFile(aIniFilename, text.toUtf8());
        WriteChartSource();
        WriteArea();
        WriteSources(R"({"sources":[]})");
    }

    // Source profiles; without a word on automatic detection it is off. A file that is no
    // JSON object is written as it is.
    void WriteSources(const QByteArray& aJson) const {
        QDir().mkpath(gNMEAEngineDir);
        const QJsonDocument document = QJsonDocument::fromJson(aJson);
        QByteArray bytes = aJson;
        if (document.isObject() && !document.object().contains(QStringLiteral("autodetect"))) {
            QJsonObject object = document.object();
            object.insert(QStringLiteral("autodetect"), false);
            bytes = QJsonDocument(object).toJson();
        }
        WriteFile(gNMEAEngineDir + "SourceProfiles.json", bytes);
    }

    QString IniText() const { return QString::fromUtf8(ReadFile(fIniFilename)); }
    QString IniFilename() const { return fIniFilename; }

public:
    // An area database of one-colour tiles around the default view.
    static bool WriteAreaDatabase(const QString& aFile) {
        sqlite3* db = nullptr;
        if (sqlite3_open(aFile.toUtf8().constData(), &db) != SQLITE_OK) {
            sqlite3_close(db);
            return false;
        }
        bool ok = sqlite3_exec(db, "CREATE TABLE tiles (key INTEGER PRIMARY KEY, tile BLOB); BEGIN;", nullptr,
                               nullptr, nullptr) == SQLITE_OK;
        const QByteArray png = SolidPng(cAreaTileColour);
        sqlite3_stmt* insert = nullptr;
        ok = ok &&
             sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?, ?)", -1, &insert, nullptr) == SQLITE_OK;
        for (int x = cMinX; ok && x <= cMaxX; ++x)
            for (int y = cMinY; ok && y <= cMaxY; ++y) {
                sqlite3_bind_int64(insert, 1, TLocalAreaCatalog::IndexByXYZ(x, y, cZoom));
                sqlite3_bind_blob(insert, 2, png.constData(), int(png.size()), SQLITE_TRANSIENT);
                ok = sqlite3_step(insert) == SQLITE_DONE;
                sqlite3_reset(insert);
            }
        sqlite3_finalize(insert);
        ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    }

private:
    void WriteChartSource() const {
        QDir().mkpath(gOverlaysDir);
        TOverlay overlay;
        overlay.SetName("Vaarkaart");
        overlay.SetDisplayName("Vaarkaart");
        overlay.SetDescription("NL=Vaarkaart|EN=Chart");
        overlay.SetTileServerType("tsOwnerDraw");
        // Nothing listens there: every tile on screen comes from the downloaded area.
        overlay.SetURLMask("http://127.0.0.1:9/%d/%d/%d.png");
        overlay.SetOverlayType(TOverlayType::otMap);
        overlay.SetVisible(true);
        overlay.SetOpacity(1);
        overlay.SetIsDefaultTileServer(true);
        overlay.SetSupportsOfflineTiles(true);
        overlay.SetCopyright("(c) Vaarkaart");
        overlay.SetMinZoom(0);
        overlay.SetMaxZoom(18);
        overlay.SaveToFile(gOverlaysDir + "Vaarkaart.txt");
    }

    void WriteArea() const {
        QDir().mkpath(gLocalAreaCatalogDir);
        TLocalAreaCatalog catalog(gLocalAreaCatalogFilename);
        catalog.SaveToFile(gLocalAreaCatalogFilename);
        auto* area = catalog.AddCountry("Nederland")->AddChild("Midden");
        area->SetID(1);
        area->SetFilename("midden.sqlite");
        ASSERT_TRUE(WriteAreaDatabase(area->FullFilename()));
        area->SetFileStates();
        catalog.SaveToFile(gLocalAreaCatalogFilename);
    }

    // aText with aLine in its [application] section (made when it has none).
    static QString WithApplicationKey(const QString& aText, const QString& aLine) {
        const QString header = QStringLiteral("[application]\n");
        const qsizetype at = aText.indexOf(header);
        if (at < 0)
            return aText + (aText.endsWith('\n') ? QString() : QStringLiteral("\n")) + header + aLine + '\n';
        QString text = aText;
        text.insert(at + header.size(), aLine + '\n');
        return text;
    }

    TTempDir fRoot;
    QString fIniFilename;
};

// A marker layer file of the kind the program reads: one marker at aLat, aLng in aColour.
inline const QRgb cLockColour = qRgb(0x1F, 0x4E, 0x9A);
inline const QRgb cBridgeColour = qRgb(0xB0, 0x3A, 0x2E);

inline QByteArray LayerText(const char* aKeyword, const char* aCaption, QRgb aColour, double aLat,
                            double aLng) {
    return QStringLiteral("Markers\r\n[GroupSettings]\r\nGroupType=%1\r\nCaption=NL=%2\r\nVisible=True\r\n"
                          "InitialVisible=True\r\nMinZoom=0\r\n[MarkerSettings]\r\nColor=$FF%3\r\nScale="
                          "1\r\n[StartMarkers]\r\n"
                          "name=%2 1;prop=Name:%2 1;lat=%4;lng=%5;\r\n")
        .arg(QLatin1String(aKeyword), QLatin1String(aCaption))
        .arg(aColour & 0xFFFFFF, 6, 16, QLatin1Char('0'))
        .arg(aLat, 0, 'f', 5)
        .arg(aLng, 0, 'f', 5)
        .toUtf8();
}

// Whether a pixel within aRadius of aAt has about aWanted's colour.
inline bool AnyNear(const QImage& aImage, QPoint aAt, int aRadius, QRgb aWanted) {
    for (int y = aAt.y() - aRadius; y <= aAt.y() + aRadius; ++y)
        for (int x = aAt.x() - aRadius; x <= aAt.x() + aRadius; ++x)
            if (aImage.valid(x, y)) {
                const QRgb p = aImage.pixel(x, y);
                if (std::abs(qRed(p) - qRed(aWanted)) < 40 && std::abs(qGreen(p) - qGreen(aWanted)) < 40 &&
                    std::abs(qBlue(p) - qBlue(aWanted)) < 40)
                    return true;
            }
    return false;
}

// The services a main window under test needs around it: the log, the area-tile reader cache
// and no hooks left by an earlier test. False when the log could not start.
inline bool BeginMainWindowTest(const QString& aLogFile) {
    if (!TryLogStart(aLogFile))
        return false;
    InitializeAreaTileDbReaderCache();
    TMainWindowHooks::Clear();
    return true;
}

// Makes and shows the main window and waits until its delayed start-up has run.
inline TFormMain& StartMainWindow(std::unique_ptr<TFormMain>& aForm) {
    aForm = std::make_unique<TFormMain>();
    aForm->show();
    EXPECT_TRUE(WaitFor([&] { return aForm->DelayedStartupDone(); }, std::chrono::seconds(60)));
    return *aForm;
}

// The window goes first, with its hooks; then, after the test's own clean-up, its services.
inline void EndMainWindow(std::unique_ptr<TFormMain>& aForm) {
    aForm.reset();
    TMainWindowHooks::Clear();
}
inline void EndMainWindowServices() {
    TChartSources::AreaTileCacheFactory = nullptr;
    FinalizeAreaTileDbReaderCache();
    LogStop();
}

// A left click as the user makes it, in the middle of aWidget: on whatever is drawn there (a
// label or picture inside a panel), from where it reaches the panel.
inline void ClickAsUser(QWidget* aWidget) {
    const QPoint centre(aWidget->width() / 2, aWidget->height() / 2);
    QWidget* target = aWidget->childAt(centre);
    if (!target)
        target = aWidget;
    const QPointF at(target->mapFrom(aWidget, centre));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

// How much of aImage has the area's tile colour (0 to 1).
inline double AreaColourShare(const QImage& aImage) {
    const QImage image = aImage.convertToFormat(QImage::Format_RGB32);
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return 0;
    qint64 hits = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(cAreaTileColour)) <= 2 &&
                std::abs(qGreen(p) - qGreen(cAreaTileColour)) <= 2 &&
                std::abs(qBlue(p) - qBlue(cAreaTileColour)) <= 2)
                ++hits;
        }
    const qint64 samples = qint64((image.width() + 3) / 4) * ((image.height() + 3) / 4);
    return double(hits) / double(samples);
}
