// The offline chart areas typed in the terminal ("/AREAS") on a real profile: the catalogue
// list, the download queue against a loopback area server (order, errors, cancelling) and the
// deletion of areas with their temporary and part files.

#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uAreaCatalog.h"
#include "uAreaDownloadManager.h"
#include "uAreaFilenames.h"
#include "uCommandEngine.h"
#include "uFormMain.h"
#include "uFrameFloat_Terminal.h"
#include "uFrameMap.h"
#include "uLocalAreaCatalogItem.h"
#include "uMapSettings.h"
#include "uSettingsObject.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>

namespace {

class FormMainAreasTest : public ::testing::Test {
protected:
    void SetUp() override {
        fProfile.Prepare();
        fProfile.Write(gIniFilename, QStringLiteral("[general]\nautosaveintervalsec=600\n"));
        ASSERT_TRUE(BeginMainWindowTest(fProfile.Home() + "/test-log.txt"));
        InitializeCommandEngine();
        StartMainWindow(fForm);
        const TMapSettings* map = fForm->SettingsRoot()->MapSettings();
        fCatalog = dynamic_cast<TLocalAreaCatalog*>(map->LocalAreaCatalog());
        ASSERT_NE(fCatalog, nullptr);
        fCountry = fCatalog->AddCountry(QStringLiteral("Testland"));
        const QString made = fWork.File(QStringLiteral("made.sqlite"));
        ASSERT_TRUE(TMainWindowProfile::WriteAreaDatabase(made));
        fDb = ReadFile(made);
    }
    void TearDown() override {
        EXPECT_TRUE(WaitFor([] { return !TAreaDownloadManager::IsDownloading(); }, std::chrono::seconds(60)));
        fServer.Stop();
        EndMainWindow(fForm);
        FinalizeCommandEngine();
        EndMainWindowServices();
    }
    TLocalAreaCatalogItem* AddArea(int aId) {
        auto* area = fCountry->AddChild(QStringLiteral("Area %1").arg(aId));
        area->SetID(aId);
        area->SetFilename(QStringLiteral("area%1.sqlite").arg(aId));
        area->SetURi(fServer.Url(QStringLiteral("/area%1.sqlite").arg(aId)));
        area->SetRemoteVersion(2);
        area->SetRemoteSize(1);
        area->SetFileStates();
        return area;
    }
    void Serve(int aId) {
        fServer.Get("/area" + std::to_string(aId) + "\\.sqlite", [this](const httplib::Request&,
                                                                        httplib::Response& res) {
            res.set_header("Accept-Ranges", "bytes");
            res.set_content(std::string(fDb.constData(), size_t(fDb.size())), "application/octet-stream");
        });
    }
    // The areas whose files the server was asked for, in order (one entry for the requests
    // of one download).
    std::vector<std::string> Downloaded(const std::string& aOtherThan = std::string()) const {
        std::vector<std::string> paths;
        for (const auto& r : fServer.Requests())
            if (r.Path != aOtherThan && (paths.empty() || paths.back() != r.Path))
                paths.push_back(r.Path);
        return paths;
    }
    QString Type(const QString& aLine) {
        DoCommands(aLine);
        return Text();
    }
    QString Text() const {
        TFrameFloat_Terminal* t = Terminal();
        return t ? t->memoTerminal->toPlainText() : QString();
    }
    void ClearTerminal() {
        if (TFrameFloat_Terminal* t = Terminal())
            t->memoTerminal->clear();
    }
    TFrameFloat_Terminal* Terminal() const {
        return fForm->FrameMap()->FloatingFrames().InstanceOf<TFrameFloat_Terminal>();
    }
    bool WaitForText(const QString& aPart) {
        return WaitFor([&] { return Text().contains(aPart); }, std::chrono::seconds(60));
    }

    TMainWindowProfile fProfile;
    std::unique_ptr<TFormMain> fForm;
    TTempDir fWork;
    THttpTestServer fServer;
    QByteArray fDb;
    TLocalAreaCatalog* fCatalog = nullptr;
    TLocalAreaCatalogItem* fCountry = nullptr;
};

} // namespace

TEST_F(FormMainAreasTest, TheCommandListsTheCatalogueAndRefusesListsWithoutIdentifiers) {
    EXPECT_EQ(Type(QStringLiteral("/AREAS")), QStringLiteral("/AREAS LIST | DOWNLOAD | DELETE | UPDATE\n"));
    ClearTerminal();
    AddArea(49);
    const QString list = Type(QStringLiteral("/AREAS LIST"));
    EXPECT_TRUE(list.startsWith(QStringLiteral("/AREAS\n------\n"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("\nMidden [1] - "))) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("\nArea 49 [49] - "))) << list.toStdString();

    struct TCase {
        const char* Line;
        const char* Output;
    };
    const TCase cases[] = {
        // Whatever the separators or quotes, the identifiers are read alike.
        {"/AREAS DOWNLOAD 901, 902", "/AREAS\n------\nUNKNOWN AREA ID - 901\nUNKNOWN AREA ID - 902"},
        {"/AREAS DOWNLOAD 901;902", "/AREAS\n------\nUNKNOWN AREA ID - 901\nUNKNOWN AREA ID - 902"},
        {"/AREAS DOWNLOAD 901   902", "/AREAS\n------\nUNKNOWN AREA ID - 901\nUNKNOWN AREA ID - 902"},
        {"/AREAS DOWNLOAD \"901, 902\"", "/AREAS\n------\nUNKNOWN AREA ID - 901\nUNKNOWN AREA ID - 902"},
        {"/AREAS DOWNLOAD abc", "INVALID AREA ID - use e.g. /AREAS DOWNLOAD 49 or /AREAS DOWNLOAD 49, 50"},
        {"/AREAS DOWNLOAD", "INVALID AREA ID - use e.g. /AREAS DOWNLOAD 49 or /AREAS DOWNLOAD 49, 50"},
        {"/AREAS DELETE 903", "/AREAS\n------\nUNKNOWN AREA ID - 903"},
        {"/AREAS DELETE x",
         "/AREAS\n------\nINVALID AREA ID - use e.g. /AREAS DELETE 49, 50 or /AREAS DELETE *"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        ClearTerminal();
        EXPECT_EQ(Type(QString::fromUtf8(c.Line)).toStdString(), c.Output);
    }
    EXPECT_TRUE(Downloaded().empty());
}

// The queue downloads one area after the other in the order typed, a repeated one again; an
// error goes on with the next; a download another part of the program started in between
// neither moves the queue nor prints anything.
TEST_F(FormMainAreasTest, TheQueueDownloadsInOrderAndGoesOnAfterAnError) {
    Serve(49);
    Serve(50);
    Serve(60);
    fServer.Get("/area52\\.sqlite",
                [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    fServer.Start();
    auto* a49 = AddArea(49);
    auto* a50 = AddArea(50);
    AddArea(52);
    auto* a60 = AddArea(60);

    // The areas page downloads area 60 with its own handlers.
    int pageReady = 0;
    const int pageOwner = 0;
    TAreaDownloadManager::Download(a60, &pageOwner, nullptr, nullptr, nullptr,
                                   [&](TObject*, TLocalAreaCatalogItem*) { ++pageReady; });
    Type(QStringLiteral("/AREAS DOWNLOAD 49; 52 50 49 77"));
    ASSERT_TRUE(WaitForText(QStringLiteral("UNKNOWN AREA ID - 77")));
    ASSERT_TRUE(WaitFor([] { return !TAreaDownloadManager::IsDownloading(); }, std::chrono::seconds(60)));
    TAreaDownloadManager::Detach(&pageOwner);

    const QString expected = QStringLiteral("/AREAS\n------\n"
                                            "DOWNLOADING - area Area 49 (49)\n"
                                            "READY - area Area 49 (49)\n\n"
                                            "DOWNLOADING - area Area 52 (52)\n"
                                            "ERROR - area Area 52 (52) - Server error 404");
    const QString text = Text();
    EXPECT_TRUE(text.startsWith(expected)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("(404)\n\n"
                                             "DOWNLOADING - area Area 50 (50)\n"
                                             "READY - area Area 50 (50)\n\n"
                                             "DOWNLOADING - area Area 49 (49)\n"
                                             "READY - area Area 49 (49)\n\n"
                                             "UNKNOWN AREA ID - 77")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Area 60"))) << text.toStdString();
    EXPECT_EQ(pageReady, 1);

    // The page's own area-60 download runs beside the queue; left out before the requests of one
    // download are collapsed, so its requests cannot split one of the queue's downloads in two.
    const std::vector<std::string> order{"/area49.sqlite", "/area52.sqlite", "/area50.sqlite",
                                         "/area49.sqlite"};
    EXPECT_EQ(Downloaded("/area60.sqlite"), order);
    EXPECT_TRUE(a49->IsLocalAvailable());
    EXPECT_TRUE(a50->IsLocalAvailable());
    EXPECT_TRUE(a60->IsLocalAvailable());
    EXPECT_FALSE(Terminal()->ProgressBar->isVisible());
}

// A cancel from the areas page ends the queue: what was still queued is dropped and counted,
// also what a second command queued during the download.
TEST_F(FormMainAreasTest, ACancelledDownloadDropsTheRestOfTheQueue) {
    std::atomic<bool> stop{false};
    fServer.Get("/area55\\.sqlite", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("Accept-Ranges", "bytes");
        res.set_content_provider(size_t(fDb.size()), "application/octet-stream",
                                 [&](size_t aOffset, size_t aLength, httplib::DataSink& aSink) {
                                     if (!stop)
                                         std::this_thread::sleep_for(std::chrono::milliseconds(30));
                                     return !stop && aSink.write(fDb.constData() + aOffset,
                                                                 std::min<size_t>(aLength, 1024));
                                 });
    });
    fServer.Start();
    auto* a55 = AddArea(55);
    AddArea(56);
    AddArea(57);
    AddArea(58);
    fForm->FrameMap()->GetTerminal()->show();

    Type(QStringLiteral("/AREAS DOWNLOAD 55, 56, 57"));
    TFrameFloat_Terminal* t = Terminal();
    ASSERT_NE(t, nullptr);
    // The progress shows on the terminal's bar with the area's name.
    ASSERT_TRUE(WaitFor([&] { return t->lblPercentage->text().startsWith(QStringLiteral("Area 55 (55): ")); },
                        std::chrono::seconds(30)))
        << t->lblPercentage->text().toStdString();
    EXPECT_TRUE(t->ProgressBar->isVisible());
    // The percentage is drawn where the user looks: the label is not blank.
    const QImage label = t->lblPercentage->grab().toImage();
    int drawn = 0;
    for (int y = 0; y < label.height(); ++y)
        for (int x = 0; x < label.width(); ++x)
            drawn += label.pixel(x, y) != label.pixel(label.width() - 1, label.height() - 1);
    EXPECT_GT(drawn, 20);
    ClearTerminal();
    EXPECT_EQ(Type(QStringLiteral("/AREAS DOWNLOAD 58")), QStringLiteral("/AREAS\n------"));

    TAreaDownloadManager::CancelDownload(a55);
    ASSERT_TRUE(WaitForText(QStringLiteral("CANCELLED - 3 remaining area(s) removed from queue")));
    ASSERT_TRUE(WaitFor([] { return !TAreaDownloadManager::IsDownloading(); }, std::chrono::seconds(60)));
    stop = true;
    EXPECT_FALSE(t->ProgressBar->isVisible());
    EXPECT_FALSE(Text().contains(QStringLiteral("READY"))) << Text().toStdString();
    for (const std::string& path : Downloaded())
        EXPECT_EQ(path, "/area55.sqlite");
    EXPECT_TRUE(a55->IsPartialDownloaded());

    // The queue is empty: the next command starts at once.
    ClearTerminal();
    stop = false;
    Type(QStringLiteral("/AREAS DOWNLOAD 55"));
    EXPECT_TRUE(Text().contains(QStringLiteral("DOWNLOADING - area Area 55 (55)"))) << Text().toStdString();
    TAreaDownloadManager::CancelDownload(a55);
    // Nothing was left in the queue: no count is printed.
    ASSERT_TRUE(WaitFor([] { return !TAreaDownloadManager::IsDownloading(); }, std::chrono::seconds(60)));
    EXPECT_FALSE(Text().contains(QStringLiteral("CANCELLED"))) << Text().toStdString();
    stop = true;
    fServer.Stop(); // its handlers use this test's locals
}

// "DELETE *" reaches only areas with a state, file or version to delete; a downloading area
// keeps its files; a name that would lead out of the areas folder deletes nothing there.
TEST_F(FormMainAreasTest, DeleteRemovesAreasWithTheirDownloadFilesInsideTheAreasFolder) {
    const QString folder = fCatalog->DownloadFolder();
    auto files = [](const TLocalAreaCatalogItem* aArea) {
        const QString file = aArea->FullFilename();
        return QStringList{file, file + AREA_DOWNLOAD_TEMP_EXT,
                           file + AREA_DOWNLOAD_TEMP_EXT + HTTPCLIENT_PART_EXT};
    };
    auto* installed = AddArea(70); // database, version and an old part download
    ASSERT_TRUE(TMainWindowProfile::WriteAreaDatabase(installed->FullFilename()));
    ASSERT_TRUE(WriteFile(files(installed)[1], "partial"));
    ASSERT_TRUE(WriteFile(files(installed)[2], "parts"));
    installed->SetVersion(1);
    installed->SetIsUpdateAvailable(true);
    installed->SetFileStates();
    auto* onlyParts = AddArea(71); // a part record alone, no state
    ASSERT_TRUE(WriteFile(files(onlyParts)[2], "parts"));
    auto* untouched = AddArea(72);
    auto* outside = AddArea(73); // the server's name leads out of the folder
    outside->SetFilename(QStringLiteral("../outside.sqlite"));
    outside->SetVersion(1);
    const QString outsideFile = QDir::cleanPath(folder + QStringLiteral("../outside.sqlite"));
    ASSERT_TRUE(WriteFile(outsideFile, "not the program's"));
    auto* downloading = AddArea(74);
    ASSERT_TRUE(TMainWindowProfile::WriteAreaDatabase(downloading->FullFilename()));
    downloading->SetVersion(1);
    downloading->SetIsDownloading(true);
    auto* blocked = AddArea(75); // a folder with content where the database goes
    ASSERT_TRUE(QDir().mkpath(blocked->FullFilename() + QStringLiteral("/inside")));
    blocked->SetVersion(1);

    const QString text = Type(QStringLiteral("/AREAS DELETE \"*\""));
    for (const char* line : {"DELETING - area Midden (1)\nDELETED - area Midden (1)",
                             "DELETING - area Area 70 (70)\nDELETED - area Area 70 (70)",
                             "DELETING - area Area 71 (71)\nDELETED - area Area 71 (71)",
                             "DELETING - area Area 73 (73)\nDELETED - area Area 73 (73)",
                             "SKIPPED, AREA IS DOWNLOADING - area Area 74 (74)",
                             "DELETING - area Area 75 (75)\nDELETION FAILED - area Area 75 (75)"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Area 72"))) << text.toStdString();

    for (const QString& file : files(installed) + files(onlyParts))
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    EXPECT_EQ(installed->Version(), -1);
    EXPECT_FALSE(installed->IsLocalAvailable());
    EXPECT_FALSE(installed->IsUpdateAvailable());
    EXPECT_FALSE(onlyParts->IsPartialDownloaded());
    EXPECT_TRUE(QFile::exists(outsideFile));
    EXPECT_EQ(outside->Version(), -1);
    EXPECT_TRUE(QFile::exists(downloading->FullFilename()));
    EXPECT_EQ(downloading->Version(), 1);
    EXPECT_EQ(blocked->Version(), 1) << "a failed deletion leaves the area as it was";
    // The map no longer finds the deleted area's tiles.
    QByteArray tile;
    EXPECT_FALSE(fCatalog->TileByXYZ(131, 84, TMainWindowProfile::cZoom, tile));

    // The catalogue file holds the deletions.
    TLocalAreaCatalog saved{QString()};
    saved.LoadFromFile(fCatalog->Filename());
    ASSERT_NE(saved.ItemByID(70), nullptr);
    EXPECT_EQ(saved.ItemByID(70)->Version(), -1);
    ASSERT_NE(saved.ItemByID(75), nullptr);
    EXPECT_EQ(saved.ItemByID(75)->Version(), 1);

    // By identifier an area is deleted even when nothing of it exists.
    ClearTerminal();
    EXPECT_EQ(Type(QStringLiteral("/AREAS DELETE 72")),
              QStringLiteral("/AREAS\n------\nDELETING - area Area 72 (72)\nDELETED - area Area 72 (72)"));
    EXPECT_EQ(untouched->Version(), -1);
    downloading->SetIsDownloading(false);
}
