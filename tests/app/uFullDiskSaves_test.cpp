// Every kind of document the program saves, on a disk that refuses the new content part-way: a
// file-size limit makes write() fail as a full disk does. The old file has to stay byte for
// byte, no temporary may stay behind, the failure is logged and the caller hears of it. Here in
// the program's own test because this one links every library that saves a document.

#include "uAISTargetsCache.h"
#include "uAreaCatalog.h"
#include "uAtomicFile.h"
#include "uConnectivityUtils.h"
#include "uECRouteCache.h"
#include "uECTileCache.h"
#include "uFMX.Encryption.h"
#include "uGPXDocument.h"
#include "uGPXIO.h"
#include "uLogging.h"
#include "uNMEATextFile.h"
#include "uRouteExchange.h"

#include "TestSupport.h"

#include <httplib.h>

#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <functional>

namespace {

// Every new content below is larger than this; the test's own log stays well under it.
constexpr long long cLimit = 4096;

// About 6 KB of text that differs from round to round.
QString Filler(int aRound) {
    QString text;
    for (int i = 0; i < 100; ++i)
        text +=
            QStringLiteral("ronde %1 regel %2: Waddenzee, Lauwersoog, IJsselmeer\n").arg(aRound).arg(i, 3);
    return text;
}

// What Qt's own warnings said meanwhile: the chart component reports its cache failures there.
QMutex gMessagesLock;
QStringList gMessages;
void CollectMessage(QtMsgType, const QMessageLogContext&, const QString& aText) {
    QMutexLocker lock(&gMessagesLock);
    gMessages << aText;
}

struct TCase {
    const char* Name;
    std::function<QString(const QString& aFolder)> Document;
    // Saves the content of aRound over the document; false or an exception when it failed.
    std::function<bool(const QString& aFile, int aRound)> Save;
    // False where the caller is told nothing (a cache that is just without the entry).
    bool Reports = true;
};

QString In(const QString& aFolder, const char* aName) {
    return aFolder + u'/' + QLatin1String(aName);
}

} // namespace

TEST(FullDiskSaves, EveryKindOfDocumentKeepsItsOldContentAndSaysWhy) {
    THttpTestServer server;
    server.Get(R"(/files/(\d+))", [](const httplib::Request& aRequest, httplib::Response& aResponse) {
        aResponse.set_content(Filler(std::stoi(aRequest.matches[1].str())).toStdString(),
                              "application/octet-stream");
    });
    server.Start();

    const TCase cases[] = {
        {"area catalogue", [](const QString& f) { return In(f, "LocalAreaCatalog.area"); },
         [](const QString& aFile, int aRound) {
             TLocalAreaCatalog catalog{QString()};
             auto* country = catalog.AddCountry(QStringLiteral("netherlands"));
             for (int i = 0; i < 40; ++i) {
                 auto* area = country->AddChild(QStringLiteral("Gebied %1-%2").arg(aRound).arg(i));
                 area->SetID(i + 1);
                 area->SetDescription(Filler(aRound).left(120));
                 area->SetFilename(QStringLiteral("gebied%1.sqlite").arg(i));
             }
             catalog.SaveToFile(aFile);
             return true;
         }},
        {"AIS cache", [](const QString& f) { return In(f, "AISTargets.cache"); },
         [](const QString& aFile, int aRound) {
             TAISTargetsCache cache;
             for (int i = 0; i < 100; ++i) {
                 auto item = std::make_unique<TAISTargetCachedItem>();
                 item->fMMSI = 244000000 + i;
                 item->fVesselName = QStringLiteral("ZEEKOE %1 %2").arg(aRound).arg(i);
                 item->fCallsign = QStringLiteral("PD%1").arg(i);
                 item->fIMOnumber = 9000000 + i;
                 item->fDateLastSeen = 45000 + aRound;
                 cache.Add(std::move(item));
             }
             return cache.SaveToFile(aFile);
         }},
        {"disk tile cache", [](const QString& f) { return In(f, "osm/12/2100/1300.png"); },
         [](const QString& aFile, int aRound) {
             return TFileTileCache::Write(aFile, Filler(aRound).toUtf8());
         }},
        {"route planner cache",
         [](const QString& f) { return TECRouteCache::FileName("osrm", "http://127.0.0.1/r", f); },
         [](const QString& aFile, int aRound) {
             TECRouteCache cache;
             cache.Store("osrm", "http://127.0.0.1/r", QFileInfo(aFile).path(), Filler(aRound).toUtf8());
             return true;
         },
         false},
        {"GPX notes", [](const QString& f) { return In(f, "havens.gpx"); },
         [](const QString& aFile, int aRound) {
             TGPXDocument document;
             document.Metadata.Name = QStringLiteral("Havens");
             document.Metadata.Description = Filler(aRound);
             TGPXWriter::SaveToFile(&document, aFile);
             return true;
         }},
        {"route exchange", [](const QString& f) { return In(f, "route.gpx"); },
         [](const QString& aFile, int aRound) {
             WriteExchangeFile(aFile, Filler(aRound));
             return true;
         }},
        // Streamed to the file in pieces: the refusal comes after the first pieces went out.
        {"route GPX export", [](const QString& f) { return In(f, "export.gpx"); },
         [](const QString& aFile, int aRound) {
             TRouteExchangeOutput route;
             route.Title = QStringLiteral("Ronde %1").arg(aRound);
             for (int i = 0; i < 4000; ++i)
                 route.Points.push_back({52 + i * 1e-4, 5 + aRound + i * 1e-4, QString()});
             WriteGPXFile(aFile, route);
             return true;
         }},
        {"NMEA text file", [](const QString& f) { return In(f, "opname.nmea"); },
         [](const QString& aFile, int aRound) {
             WriteTextFile(aFile, Filler(aRound));
             return true;
         }},
        {"connectivity download", [](const QString& f) { return In(f, "download.bin"); },
         [&server](const QString& aFile, int aRound) {
             QString error;
             bool done = false;
             TConnectivityUtils::DownloadFile(
                 server.Url(QStringLiteral("/files/%1").arg(aRound)), aFile,
                 [&](const QString&) { done = true; }, [&](const QString& aMessage) { error = aMessage; });
             if (!error.isEmpty())
                 throw std::runtime_error(error.toStdString());
             return done;
         }},
        {"encrypted file", [](const QString& f) { return In(f, "geheim.enc"); },
         [](const QString& aFile, int aRound) {
             // The plain file is made in the first round, while the disk still takes it.
             const QString plain = QFileInfo(aFile).path() + QStringLiteral("/../plain.txt");
             if (aRound == 0) {
                 EXPECT_TRUE(WriteFile(plain, Filler(0).toUtf8()));
             }
             TCodec codec;
             codec.SetPassword(QStringLiteral("zeilboot"));
             codec.EncryptFile(plain, aFile); // a fresh nonce: new bytes every round
             return true;
         }},
    };

    const QtMessageHandler previous = qInstallMessageHandler(CollectMessage);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir root;
        ASSERT_TRUE(QDir().mkpath(root.File("docs")));
        const QString file = c.Document(root.File("docs"));
        const QString folder = QFileInfo(file).path();
        ASSERT_TRUE(c.Save(file, 0));
        const QByteArray before = ReadFile(file);
        ASSERT_GT(before.size(), cLimit);
        const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        {
            QMutexLocker lock(&gMessagesLock);
            gMessages.clear();
        }

        ASSERT_TRUE(QDir().mkpath(root.File("logs")));
        ASSERT_TRUE(TryLogStart(root.File("logs/Log.txt")));
        bool saved = true;
        QString said;
        {
            TFileSizeLimit full(cLimit);
            try {
                saved = c.Save(file, 1);
            } catch (const std::exception& e) {
                saved = false;
                said = QString::fromUtf8(e.what());
            }
        }
        LogStop();

        EXPECT_TRUE(BytesEqual(before, ReadFile(file)));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), entries) << "no temporary stays behind";
        QString logged = QString::fromUtf8(ReadFile(root.File("logs/Log.txt")));
        {
            QMutexLocker lock(&gMessagesLock);
            logged += gMessages.join(u'\n');
        }
        const QString reason = QStringLiteral("File too large"); // the system's text for EFBIG
        EXPECT_TRUE(logged.contains(reason)) << logged.toStdString();
        if (c.Reports) {
            EXPECT_FALSE(saved);
            if (!said.isEmpty()) {
                EXPECT_TRUE(said.contains(reason)) << said.toStdString();
            }
        }

        // With room again the next save goes through.
        EXPECT_TRUE(c.Save(file, 2));
        EXPECT_NE(ReadFile(file), before);
    }
    qInstallMessageHandler(previous);
}
