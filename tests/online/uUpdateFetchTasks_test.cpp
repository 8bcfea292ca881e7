// The type tasks of an update run against a loopback HTTPS update server (a throw-away CA):
// tips and news merged into the settings, the notices XML checks and the language of their
// address, the announcement with a signed Debian package, and the data-file catalogue sync
// with its downloads, skips, removals and refused names.

#include "../model/SettingsTestSupport.h"
#include "OnlineTestPki.h"
#include "TestSigner.h"

#include "uAppSettings.h"
#include "uCheckInternet.h"
#include "uDM_UpdateService.h"
#include "uDataFileSync.h"
#include "uGeneralSettings.h"
#include "uInstallerCheck.h"
#include "uLayers.h"
#include "uMainThread.h"
#include "uNewsItems.h"
#include "uOverlays.h"
#include "uUpdateFetchTasks.h"

#include <QDir>
#include <QProcess>
#include <QUrl>

#include <httplib.h>

#include <map>

namespace {

// Documents by path; a cut one announces its full length and breaks off half-way.
class TFetchServer {
public:
    struct TDocument {
        int Status = 200;
        std::string Body;
        bool Cut = false;
    };

    TFetchServer()
        : fServer(std::make_unique<httplib::SSLServer>(Pki().Cert.toStdString().c_str(),
                                                       Pki().Key.toStdString().c_str())) {
        fServer->Get(".*", [this](const httplib::Request& aReq, httplib::Response& aRes) {
            TDocument doc{404, "not here", false};
            {
                std::lock_guard lock(fLock);
                fRequests.push_back(aReq.target);
                if (const auto it = fDocuments.find(aReq.path); it != fDocuments.end())
                    doc = it->second;
            }
            aRes.status = doc.Status;
            if (!doc.Cut) {
                aRes.set_content(doc.Body, "application/octet-stream");
                return;
            }
            const std::string half = doc.Body.substr(0, doc.Body.size() / 2);
            aRes.set_content_provider(doc.Body.size(), "application/octet-stream",
                                      [half](std::size_t aOffset, std::size_t, httplib::DataSink& aSink) {
                                          if (aOffset < half.size())
                                              aSink.write(half.data() + aOffset, half.size() - aOffset);
                                          return aOffset < half.size();
                                      });
        });
        fPort = fServer->bind_to_any_port("127.0.0.1");
        fThread = std::thread([this] { fServer->listen_after_bind(); });
        while (!fServer->is_running())
            std::this_thread::yield();
    }
    ~TFetchServer() {
        fServer->stop();
        fThread.join();
    }
    void Serve(const std::string& aPath, TDocument aDocument) {
        std::lock_guard lock(fLock);
        fDocuments[aPath] = std::move(aDocument);
    }
    QString Url(const QString& aPath = QString()) const {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(fPort).arg(aPath);
    }
    std::vector<std::string> Requests() const {
        std::lock_guard lock(fLock);
        return fRequests;
    }
    int Count(const std::string& aTarget) const {
        const auto r = Requests();
        return static_cast<int>(std::count(r.begin(), r.end(), aTarget));
    }

private:
    std::unique_ptr<httplib::SSLServer> fServer;
    std::thread fThread;
    int fPort = 0;
    mutable std::mutex fLock;
    std::map<std::string, TDocument> fDocuments;
    std::vector<std::string> fRequests;
};

const char* const cMaster =
    R"({"buildID":"b1","baseURL":"","ownsObjects":true,"listHelper":[)"
    R"({"updateType":"utNews","uRL":"news.json"},{"updateType":"utTips","uRL":"tips.json"},)"
    R"({"updateType":"utNtM","uRL":"ntm.json"},{"updateType":"utApplication","uRL":"app.json"},)"
    R"({"updateType":"utDataset","uRL":"data/catalog.json"},{"updateType":"utTSD","uRL":"tsd/catalog.json"}]})";

const std::array cAllTypes = {TUpdateType::utTasks,   TUpdateType::utTips,        TUpdateType::utNews,
                              TUpdateType::utDataset, TUpdateType::utApplication, TUpdateType::utMicroMessage,
                              TUpdateType::utNtM,     TUpdateType::utTSD,         TUpdateType::utAreaCatalog};

// A service with the fetch tasks installed, recording its events as lines of text; the
// global settings are a tree in a temporary folder, its layers and overlays in folders of
// their own.
struct TFetchFixture {
    TFetchFixture() {
        InstallNewsItemsFactory();
        Settings_ = std::make_unique<TSettingsFixture>();
        Settings = Settings_->Root.get();
        Settings->Layers()->SetRootDir(LayersDir.PathWithDelim());
        Settings->Overlays()->SetRootDir(OverlaysDir.PathWithDelim());
        TUpdateFetchTasks::Install();
        TUpdateFetchTasks::SetDownloadsFolder(Downloads.Path());
        Checker.SetSkipTest(true);
        Service.SetCheckInternet(&Checker);
        Service.SetTickClock([this] { return Tick += 61000; });
        Service.SetMasterURL(Server.Url("/u"));
        Service.SetMasterControlfile("updates.json");
        Service.OnLog = [this](TObject*, const QString& aMsg, TUpdateType aType, bool aLast) {
            Events.push_back(QStringLiteral("log %1%2: %3")
                                 .arg(TUpdateTypeHelper::ToString(aType), aLast ? "!" : "", aMsg));
        };
        Service.OnGetMessage = [](TObject*, std::int32_t aCode, QString& aMessage) {
            aMessage = QStringLiteral("code %1 %d").arg(aCode);
        };
        Service.OnNotify = [this](TObject*, const QString& aMsg, TUpdateType aType, bool aLast,
                                  TUpdateNotifyState) {
            Events.push_back(QStringLiteral("notify %1 %2%3")
                                 .arg(aMsg, TUpdateTypeHelper::ToString(aType), aLast ? "!" : ""));
        };
        Service.OnEndUpdate = [this](TObject*, TUpdateType aType, std::int32_t aTag) {
            Events.push_back(QStringLiteral("end %1 %2").arg(TUpdateTypeHelper::ToString(aType)).arg(aTag));
            if (aType == TUpdateType::utNtM)
                if (auto list = Service.TakeNotices())
                    NoticesHanded.push_back(list->Count());
        };
        Service.OnEndFetchUpdates = [this](TObject*) { ++Finished; };
        Service.OnAbortUpdate = [this](TObject*, TUpdateType, std::int32_t) { ++Finished; };
        Server.Serve("/u/updates.json", {200, cMaster});
    }
    ~TFetchFixture() {
        for (TUpdateType type : cAllTypes)
            TDM_UpdateService::SetTypeTask(type, {});
        TUpdateFetchTasks::SetDownloadsFolder(QString());
        Settings = nullptr;
    }
    // One run of aType; false when it did not end.
    bool Run(TUpdateType aType) {
        const int before = Finished;
        Service.FetchUpdates(TUpdateTypes{aType});
        return WaitFor([&] { return Finished == before + 1 && !Service.IsUpdating(); });
    }
    bool Has(const QString& aEvent) const { return IndexOf(aEvent) >= 0; }
    int IndexOf(const QString& aEvent) const {
        const auto it = std::find(Events.begin(), Events.end(), aEvent);
        return it == Events.end() ? -1 : static_cast<int>(it - Events.begin());
    }
    QString Dump() const { return QStringList(Events.begin(), Events.end()).join('\n'); }
    TAppSettings* App() const { return Settings->AppSettings(); }
    TNewsItems* Stored(bool aTips) const {
        return dynamic_cast<TNewsItems*>(aTips ? App()->Tips() : App()->News());
    }

    TTempDir LayersDir;
    TTempDir OverlaysDir;
    std::unique_ptr<TSettingsFixture> Settings_;
    TTempDir Downloads;
    TFetchServer Server;
    TCheckInternet Checker;
    std::atomic<std::uint64_t> Tick{1000};
    std::vector<QString> Events;
    std::vector<int> NoticesHanded;
    int Finished = 0;
    TDM_UpdateService Service;
};

std::string NewsItem(const QString& aGuid, const QString& aTitle) {
    return QStringLiteral(R"({"gUID":"%1","title":"%2","body":"b","date":"2024-03-04T12:00:00.000Z"})")
        .arg(aGuid, aTitle)
        .toStdString();
}

QString Guid(int aIndex) {
    return QStringLiteral("{00000000-0000-0000-0000-%1}").arg(aIndex, 12, 10, QLatin1Char('0'));
}

} // namespace

TEST(FetchTasks, TipsAndNewsAreMergedCountedAndReported) {
    ASSERT_TRUE(Pki().Ok);
    struct TCase {
        const char* Name;
        bool Tips;
        int Stored;       // items stored before, GUIDs 0..Stored-1
        std::string Body; // the fetched document
        QString Code;     // the notification of the end
        int Count;        // items stored after
    };
    const std::string one = NewsItem(Guid(0), "old");
    const std::vector<TCase> cases = {
        {"three tips, one known", true, 1,
         "[" + one + "," + NewsItem(Guid(50), "a") + "," + NewsItem(Guid(51), "b") + "]",
         "notify code 13 2 utTips!", 3},
        {"a null entry is dropped", true, 0, "[null," + NewsItem(Guid(60), "a") + "]",
         "notify code 12 %d utTips!", 1},
        {"nothing new", true, 1, "[" + one + "]", "notify code 11 %d utTips!", 1},
        {"news at ten stays at ten", false, 10,
         "[" + NewsItem(Guid(70), "n") + "," + NewsItem(Guid(71), "m") + "]", "notify code 23 2 utNews!", 10},
        {"a broken document is a failure", false, 0, "{not json", "notify code 24 %d utNews!", 0},
        {"an invalid GUID is a failure", true, 0, R"([{"gUID":"not a guid","title":"x"}])",
         "notify code 14 %d utTips!", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFetchFixture fx;
        for (int i = 0; i < c.Stored; ++i) {
            TNewsItem item;
            item.SetGUID(QUuid(Guid(i)));
            fx.Stored(c.Tips)->AddCopyOf(&item);
        }
        // The server's form: an object around the list; the null case in the bare array form.
        const std::string body = c.Body.rfind("[", 0) == 0 && c.Body.find("null") == std::string::npos
                                     ? R"({"ownsObjects":true,"listHelper":)" + c.Body + "}"
                                     : c.Body;
        fx.Server.Serve(c.Tips ? "/u/tips.json" : "/u/news.json", {200, body});
        ASSERT_TRUE(fx.Run(c.Tips ? TUpdateType::utTips : TUpdateType::utNews)) << fx.Dump().toStdString();
        EXPECT_TRUE(fx.Has(c.Code)) << fx.Dump().toStdString();
        EXPECT_EQ(fx.Stored(c.Tips)->Count(), c.Count);
        EXPECT_FALSE(fx.Has(c.Tips ? "notify code 11 %d utTips!" : "notify code 21 %d utNews!") &&
                     c.Code.contains("14"));
    }
}

TEST(FetchTasks, ThreeNewTipsAreCountedInTheLogAndTheNewsTagCarriesTheCount) {
    ASSERT_TRUE(Pki().Ok);
    TFetchFixture fx;
    fx.Server.Serve("/u/tips.json", {200, "[" + NewsItem(Guid(1), "a") + "," + NewsItem(Guid(2), "b") + "]"});
    fx.Server.Serve("/u/news.json", {200, "[" + NewsItem(Guid(3), "a") + "," + NewsItem(Guid(4), "b") + "," +
                                              NewsItem(Guid(5), "c") + "]"});
    ASSERT_TRUE(fx.Run(TUpdateType::utTips));
    ASSERT_TRUE(fx.Run(TUpdateType::utNews));
    EXPECT_TRUE(fx.Has("log utTips!: 2 new tips")) << fx.Dump().toStdString();
    EXPECT_TRUE(fx.Has("end utTips 0"));
    EXPECT_TRUE(fx.Has("log utNews!: 3 new news"));
    EXPECT_TRUE(fx.Has("end utNews 3"));
    EXPECT_LT(fx.IndexOf("notify code 10 %d utTips"), fx.IndexOf("notify code 13 2 utTips!"));
    // The group was saved with the lists.
    EXPECT_TRUE(ReadFile(fx.Settings_->IniPath).contains(Guid(5).mid(1, 36).toLatin1()));
}

TEST(FetchTasks, TheNoticesXMLIsCheckedAndTheLanguageSetOnTheAddress) {
    ASSERT_TRUE(Pki().Ok);
    const std::string good =
        "<?xml version=\"1.0\"?><markers><marker category=\"c\" lng=\"5.1\" lat=\"52.1\" "
        "address=\"a\" name=\"n\"><infowindow>Stremming</infowindow></marker></markers>";
    struct TCase {
        const char* Name;
        std::string Pointer;
        std::string XML;
        QString Code;
        int Handed; // notices in the handed list; -1: none
    };
    const std::vector<TCase> cases = {
        {"the language last in the address", R"({"uRL":"/u/ntm.xml?key=secret&language=xx"})", good,
         "notify code 51 %d utNtM", 1},
        {"root in capitals", R"({"uRL":"/u/ntm.xml?language=xx&key=k"})",
         "<?xml version=\"1.0\"?><MARKERS></MARKERS>", "notify code 51 %d utNtM", 0},
        {"no XML declaration", R"({"uRL":"/u/ntm.xml"})", "<markers/>", "notify code 52 %d utNtM", -1},
        {"another root", R"({"uRL":"/u/ntm.xml"})", "<?xml version=\"1.0\"?><other/>",
         "notify code 54 %d utNtM", -1},
        {"a broken pointer", R"({"uRL":)", good, "notify code 53 %d utNtM", -1},
        {"the XML is missing", R"({"uRL":"/u/none.xml"})", good, "notify code 53 %d utNtM", -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFetchFixture fx;
        fx.Settings_->Root->GeneralSettings(); // the language stays the default
        const QString pointer = QString::fromStdString(c.Pointer).replace("/u/", fx.Server.Url("/u/"));
        fx.Server.Serve("/u/ntm.json", {200, pointer.toStdString()});
        fx.Server.Serve("/u/ntm.xml", {200, c.XML});
        ASSERT_TRUE(fx.Run(TUpdateType::utNtM)) << fx.Dump().toStdString();
        EXPECT_TRUE(fx.Has(c.Code)) << fx.Dump().toStdString();
        if (c.Handed < 0) {
            EXPECT_TRUE(fx.NoticesHanded.empty());
            EXPECT_FALSE(fx.Has("notify code 51 %d utNtM"));
        } else {
            ASSERT_EQ(fx.NoticesHanded.size(), 1u);
            EXPECT_EQ(fx.NoticesHanded[0], c.Handed);
        }
        if (c.Code.contains("51")) {
            const QString code = TLanguageHelper::ToCode(fx.Settings_->Root->GeneralSettings()->Language());
            const auto requests = fx.Server.Requests();
            const bool languageSet = std::any_of(requests.begin(), requests.end(), [&](const std::string& r) {
                return r.find("ntm.xml") != std::string::npos &&
                       r.find(("language=" + code).toStdString()) != std::string::npos &&
                       r.find("language=xx") == std::string::npos;
            });
            EXPECT_TRUE(languageSet);
        }
    }
}

namespace {

// An Ed25519 key made for the test, and Debian packages built and signed with it.
using TSigner = TTestSigner;

// A tiny Debian package; empty when dpkg-deb is not there.
QByteArray BuildPackage(const TTempDir& aDir, const QString& aName, const QString& aVersion) {
    const QString root = aDir.File(aName + aVersion);
    QDir().mkpath(root + "/DEBIAN");
    QDir().mkpath(root + "/usr/share/doc/" + aName);
    WriteFile(root + "/usr/share/doc/" + aName + "/README", "test");
    WriteFile(root + "/DEBIAN/control",
              QStringLiteral("Package: %1\nVersion: %2\nArchitecture: all\n"
                             "Maintainer: Test <t@example.invalid>\nDescription: test\n")
                  .arg(aName, aVersion)
                  .toUtf8());
    const QString out = root + ".deb";
    QProcess dpkg;
    dpkg.start("dpkg-deb", {"--root-owner-group", "--build", root, out});
    if (!dpkg.waitForFinished(30000) || dpkg.exitCode() != 0)
        return QByteArray();
    return ReadFile(out);
}

} // namespace

TEST(FetchTasks, OnlyASignedPackageOfTheAnnouncedVersionIsRecorded) {
    ASSERT_TRUE(Pki().Ok);
    TSigner signer;
    TTempDir build;
    const QByteArray good = BuildPackage(build, "quillmerefmx", "1.1.0-1");
    const QByteArray older = BuildPackage(build, "quillmerefmx", "1.0.0-1");
    const QByteArray foreign = BuildPackage(build, "otherpkg", "1.1.0-1");
    ASSERT_FALSE(good.isEmpty()) << "dpkg-deb could not build the test package";
    QByteArray tampered = good;
    tampered[tampered.size() / 2] = static_cast<char>(tampered[tampered.size() / 2] ^ 0x55);

    struct TCase {
        const char* Name;
        int Minor;       // of the announcement (the running program is 1.0)
        QString File;    // the URL's file name
        QByteArray Body; // the package served
        QByteArray Signed;
        QString Code;
        bool Recorded;
    };
    const std::vector<TCase> cases = {
        {"signed and announced", 1, "quillmerefmx_1.1.deb", good, good, "notify code 31 %d utApplication!",
         true},
        {"a tampered copy", 1, "quillmerefmx_1.1.deb", tampered, good, "notify code 33 %d utApplication!",
         false},
        {"an older signed package", 1, "quillmerefmx_1.1.deb", older, older,
         "notify code 33 %d utApplication!", false},
        {"another program's package", 1, "quillmerefmx_1.1.deb", foreign, foreign,
         "notify code 33 %d utApplication!", false},
        {"the extension in capitals", 1, "quillmerefmx_1.1.DEB", good, good,
         "notify code 33 %d utApplication!", false},
        {"a name climbing out", 1, "..%2F..%2Fquillmerefmx.deb", good, good,
         "notify code 33 %d utApplication!", false},
        {"a name starting with a dash", 1, "-quillmerefmx.deb", good, good,
         "notify code 33 %d utApplication!", false},
        {"the running version", 0, "quillmerefmx_1.0.deb", good, good, "notify code 32 %d utApplication!",
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFetchFixture fx;
        fx.App()->SetUpdateSigningKey(signer.PublicKey());
        const std::string path = "/u/pkg/" + c.File.toStdString();
        fx.Server.Serve("/u/app.json",
                        {200, QStringLiteral(R"({"title":"t","versionMajor":1,"versionMinor":%1,"uRL":"%2"})")
                                  .arg(c.Minor)
                                  .arg(fx.Server.Url(QString::fromStdString(path)))
                                  .toStdString()});
        fx.Server.Serve(QUrl::fromPercentEncoding(path.c_str()).toStdString(), {200, c.Body.toStdString()});
        fx.Server.Serve(QUrl::fromPercentEncoding((path + ".sig").c_str()).toStdString(),
                        {200, signer.Sign(c.Signed).toStdString()});
        ASSERT_TRUE(fx.Run(TUpdateType::utApplication)) << fx.Dump().toStdString();
        EXPECT_TRUE(fx.Has(c.Code)) << fx.Dump().toStdString();
        const QStringList files =
            QDir(fx.Downloads.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const QString recorded = fx.App()->AppInfo()->DownloadedFilename();
        if (c.Recorded) {
            EXPECT_EQ(files, (QStringList{c.File, c.File + ".sig"}));
            EXPECT_EQ(recorded, fx.Downloads.File(c.File));
            EXPECT_EQ(ReadFile(recorded), good);
        } else {
            EXPECT_TRUE(files.isEmpty()) << files.join(' ').toStdString();
            EXPECT_TRUE(recorded.isEmpty());
        }
    }
}

TEST(FetchTasks, ASecondInstallerGetsANameOfItsOwnAndNoKeyAcceptsNothing) {
    ASSERT_TRUE(Pki().Ok);
    TSigner signer;
    TTempDir build;
    const QByteArray good = BuildPackage(build, "quillmerefmx", "1.1");
    ASSERT_FALSE(good.isEmpty());
    for (const bool withKey : {true, false}) {
        TFetchFixture fx;
        if (withKey)
            fx.App()->SetUpdateSigningKey(signer.PublicKey());
        WriteFile(fx.Downloads.File("q.deb"), "the user's own file");
        fx.Server.Serve("/u/app.json",
                        {200, QStringLiteral(R"({"versionMajor":1,"versionMinor":1,"uRL":"%1"})")
                                  .arg(fx.Server.Url("/u/q.deb"))
                                  .toStdString()});
        fx.Server.Serve("/u/q.deb", {200, good.toStdString()});
        fx.Server.Serve("/u/q.deb.sig", {200, signer.Sign(good).toBase64().toStdString()});
        ASSERT_TRUE(fx.Run(TUpdateType::utApplication));
        EXPECT_EQ(ReadFile(fx.Downloads.File("q.deb")), "the user's own file");
        EXPECT_EQ(fx.App()->AppInfo()->DownloadedFilename(),
                  withKey ? fx.Downloads.File("q-1.deb") : QString());
        EXPECT_TRUE(
            fx.Has(withKey ? "notify code 31 %d utApplication!" : "notify code 33 %d utApplication!"));
    }
}

TEST(FetchTasks, NoAnnouncementEntryMeansNoRequestAndUpToDate) {
    ASSERT_TRUE(Pki().Ok);
    TFetchFixture fx;
    fx.Server.Serve("/u/updates.json", {200, R"({"buildID":"b","baseURL":"","listHelper":[]})"});
    ASSERT_TRUE(fx.Run(TUpdateType::utApplication));
    EXPECT_TRUE(fx.Has("notify code 32 %d utApplication!")) << fx.Dump().toStdString();
    EXPECT_EQ(fx.Server.Requests().size(), 1u);
}

TEST(InstallerCheck, SignaturesKeysAndVersions) {
    TSigner signer;
    const QByteArray data = "package bytes";
    QString error;
    EXPECT_TRUE(TInstallerCheck::VerifySignature(data, signer.Sign(data), signer.PublicKey(), error))
        << error.toStdString();
    EXPECT_TRUE(
        TInstallerCheck::VerifySignature(data, signer.Sign(data).toBase64(), signer.PublicKey(), error));
    EXPECT_FALSE(TInstallerCheck::VerifySignature(data + "x", signer.Sign(data), signer.PublicKey(), error));
    EXPECT_FALSE(TInstallerCheck::VerifySignature(data, signer.Sign(data), TSigner().PublicKey(), error));
    EXPECT_FALSE(TInstallerCheck::VerifySignature(data, signer.Sign(data), QString(), error));
    EXPECT_FALSE(TInstallerCheck::VerifySignature(data, "short", signer.PublicKey(), error));
    EXPECT_FALSE(TInstallerCheck::VerifySignature(data, signer.Sign(data), "bm90IGEga2V5", error));
    for (const auto& [version, major, minor, matches] :
         std::vector<std::tuple<QString, int, int, bool>>{{"1.1", 1, 1, true},
                                                          {"1.1.0-3", 1, 1, true},
                                                          {"2:1.1~rc1", 1, 1, true},
                                                          {"1.10", 1, 1, false},
                                                          {"11.1", 1, 1, false},
                                                          {"1.0.9", 1, 1, false}})
        EXPECT_EQ(TInstallerCheck::VersionMatches(version, major, minor), matches) << version.toStdString();
}

namespace {

// A local catalogue file in a folder of its own, with files on disk.
struct TLocalFiles {
    TLocalFiles() { Catalog.fFilename = Dir.File("catalog.json"); }
    void Add(const QString& aName, int aMajor, int aMinor, const QByteArray& aContent) {
        TFileCatalogItem* item = Catalog.Add();
        item->fFilename = aName;
        item->fVersionMajor = aMajor;
        item->fVersionMinor = aMinor;
        item->fLocalFile = Dir.File(aName);
        WriteFile(Dir.File(aName), aContent);
    }
    TTempDir Dir;
    TLocalCatalog Catalog;
};

std::string Entry(const char* aName, int aMajor, int aMinor) {
    return QStringLiteral(R"({"filename":"%1","title":"%1","versionMajor":%2,"versionMinor":%3})")
        .arg(QString::fromLatin1(aName))
        .arg(aMajor)
        .arg(aMinor)
        .toStdString();
}

} // namespace

TEST(DataFileSync, ProcessCatalogDownloadsSkipsAndRemoves) {
    ASSERT_TRUE(Pki().Ok);
    struct TCase {
        const char* Name;
        std::string Remote;
        std::vector<std::string> Missing; // paths the server answers with 404
        std::vector<std::string> Cut;     // paths whose transfer breaks off
        int Count;
        std::map<QString, QByteArray> Files; // the folder's files afterwards
        QStringList Entries;                 // "name major.minor"
        QStringList Logged;
    };
    const std::vector<TCase> cases = {
        {"a newer version in another letter case",
         R"({"allowLocalFiles":true,"items":[)" + Entry("LOCKS.txt", 1, 2) + "]}",
         {},
         {},
         1,
         {{"locks.txt", "new locks"}, {"bridges.txt", "bridges"}},
         {"locks.txt 1.2", "bridges.txt 1.0"},
         {"Downloaded: LOCKS.txt"}},
        {"the same version",
         R"({"allowLocalFiles":true,"items":[)" + Entry("locks.txt", 1, 1) + "]}",
         {},
         {},
         0,
         {{"locks.txt", "old locks"}, {"bridges.txt", "bridges"}},
         {"locks.txt 1.1", "bridges.txt 1.0"},
         {"Download skipped: locks.txt"}},
        {"a file the server no longer lists",
         R"({"allowLocalFiles":false,"items":[)" + Entry("locks.txt", 1, 1) + "]}",
         {},
         {},
         0,
         {{"locks.txt", "old locks"}},
         {"locks.txt 1.1"},
         {"Deleted file: %1/bridges.txt"}},
        {"unsafe names are never touched",
         R"({"allowLocalFiles":false,"items":[)" + Entry("../evil.txt", 9, 9) + "," +
             Entry("catalog.json", 9, 9) + "," + Entry("locks.txt", 1, 1) + "," + Entry("bridges.txt", 1, 0) +
             "]}",
         {},
         {},
         0,
         {{"locks.txt", "old locks"}, {"bridges.txt", "bridges"}},
         {"locks.txt 1.1", "bridges.txt 1.0"},
         {"Download refused: ../evil.txt", "Download refused: catalog.json"}},
        {"a cut transfer keeps the old file and version",
         R"({"allowLocalFiles":true,"items":[)" + Entry("locks.txt", 2, 0) + "]}",
         {},
         {"/u/data/locks.txt"},
         0,
         {{"locks.txt", "old locks"}, {"bridges.txt", "bridges"}},
         {"locks.txt 1.1", "bridges.txt 1.0"},
         {"ERROR downloading: locks.txt"}},
        {"the second of three fails",
         R"({"allowLocalFiles":true,"items":[)" + Entry("a.txt", 1, 0) + "," + Entry("b.txt", 1, 0) + "," +
             Entry("c.txt", 1, 0) + "]}",
         {"/u/data/b.txt"},
         {},
         1,
         {{"locks.txt", "old locks"}, {"bridges.txt", "bridges"}, {"a.txt", "file a.txt"}},
         {"locks.txt 1.1", "bridges.txt 1.0", "a.txt 1.0"},
         {"Downloaded: a.txt", "ERROR downloading: b.txt"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFetchFixture fx;
        TLocalFiles local;
        local.Add("locks.txt", 1, 1, "old locks");
        local.Add("bridges.txt", 1, 0, "bridges");
        fx.Server.Serve("/u/data/catalog.json", {200, c.Remote});
        for (const char* name : {"locks.txt", "LOCKS.txt", "a.txt", "b.txt", "c.txt", "evil.txt"})
            fx.Server.Serve(
                std::string("/u/data/") + name,
                {200, std::string(QString(name).toLower() == "locks.txt" ? "new locks" : "file ") +
                          (QString(name).toLower() == "locks.txt" ? "" : name)});
        for (const std::string& path : c.Missing)
            fx.Server.Serve(path, {404, "gone"});
        for (const std::string& path : c.Cut)
            fx.Server.Serve(path, {200, std::string(4000, 'x'), true});
        std::int32_t count = -1;
        TDM_UpdateService::SetTypeTask(
            TUpdateType::utDataset, [&](TDM_UpdateService& aService, TUpdateRunCopies&) {
                count = TDataFileSync::ProcessCatalog(aService, &local.Catalog, TUpdateType::utDataset,
                                                      TLanguage::lngDutch);
            });
        ASSERT_TRUE(fx.Run(TUpdateType::utDataset)) << fx.Dump().toStdString();
        EXPECT_EQ(count, c.Count) << fx.Dump().toStdString();
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(local.Dir.Path()).entryList(QDir::Files | QDir::Hidden))
            files[name] = ReadFile(local.Dir.File(name));
        EXPECT_EQ(files, c.Files);
        QStringList entries;
        for (int i = 0; i < local.Catalog.Count(); ++i) {
            const TFileCatalogItem* item = local.Catalog.Item(i);
            entries << QStringLiteral("%1 %2.%3")
                           .arg(item->fFilename)
                           .arg(item->fVersionMajor)
                           .arg(item->fVersionMinor);
            if (item->fFilename == "locks.txt") {
                EXPECT_EQ(item->fLocalFile, local.Dir.File("locks.txt"));
            }
        }
        EXPECT_EQ(entries, c.Entries);
        for (const QString& line : c.Logged)
            EXPECT_TRUE(fx.Has("log utDataset: " + QString(line).replace("%1", local.Dir.Path())))
                << line.toStdString() << "\n"
                << fx.Dump().toStdString();
        EXPECT_EQ(fx.Server.Count("/u/data/c.txt"), 0);
    }
}

TEST(DataFileSync, ACatalogueThatLivesNowhereDownloadsNothing) {
    ASSERT_TRUE(Pki().Ok);
    TFetchFixture fx;
    TLocalCatalog local; // no file name: its folder is unknown
    fx.Server.Serve("/u/data/catalog.json", {200, R"({"items":[)" + Entry("nowhere.txt", 1, 0) + "]}"});
    fx.Server.Serve("/u/data/nowhere.txt", {200, "GroupType=Sluizen\n"});
    std::int32_t count = -1;
    TDM_UpdateService::SetTypeTask(TUpdateType::utDataset, [&](TDM_UpdateService& aService,
                                                               TUpdateRunCopies&) {
        count = TDataFileSync::ProcessCatalog(aService, &local, TUpdateType::utDataset, TLanguage::lngDutch);
    });
    ASSERT_TRUE(fx.Run(TUpdateType::utDataset)) << fx.Dump().toStdString();
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(fx.Has("log utDataset: Data files refused: the local catalogue has no folder"))
        << fx.Dump().toStdString();
    EXPECT_EQ(fx.Server.Count("/u/data/nowhere.txt"), 0);
    EXPECT_FALSE(QFileInfo::exists("nowhere.txt"));
    EXPECT_EQ(local.Count(), 0);
}

TEST(DataFileSync, TheTaskReportsItsCountAndFailures) {
    ASSERT_TRUE(Pki().Ok);
    struct TCase {
        const char* Name;
        TUpdateType Type;
        std::string Remote;
        QString Code;
        QString End;
        QString Log;
    };
    const std::vector<TCase> cases = {
        {"two layer files", TUpdateType::utDataset,
         R"({"items":[)" + Entry("a.txt", 1, 0) + "," + Entry("b.txt", 1, 0) + "]}",
         "notify code 43 2 utDataset!", "end utDataset 2", "log utDataset!: 2 new datasets"},
        {"no new layer file", TUpdateType::utDataset, R"({"items":[]})", "notify code 41 %d utDataset!",
         "end utDataset 0", "log utDataset!: No new datasets"},
        {"one definition", TUpdateType::utTSD, R"({"items":[)" + Entry("a.tsd", 1, 0) + "]}",
         "notify code 62 %d utTSD!", "end utTSD 1", "log utTSD!: One new TSD"},
        {"a broken catalogue", TUpdateType::utTSD, "{not json", "notify code 64 %d utTSD!", "end utTSD 0",
         "log utTSD!: Error fetching TSD"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFetchFixture fx;
        const bool datasets = c.Type == TUpdateType::utDataset;
        const std::string folder = datasets ? "/u/data/" : "/u/tsd/";
        fx.Server.Serve(folder + "catalog.json", {200, c.Remote});
        for (const char* name : {"a.txt", "b.txt", "a.tsd"})
            fx.Server.Serve(folder + name, {200, "GroupType=Sluizen\n"});
        TTempDir dir;
        TDM_UpdateService::SetTypeTask(c.Type, [&](TDM_UpdateService& aService, TUpdateRunCopies&) {
            auto copy = std::make_unique<TLocalCatalog>();
            copy->fFilename = dir.File("catalog.json");
            if (datasets)
                TDataFileSync::FetchDatasetsTask(aService, std::move(copy));
            else
                TDataFileSync::FetchTSDTask(aService, std::move(copy));
        });
        ASSERT_TRUE(fx.Run(c.Type)) << fx.Dump().toStdString();
        EXPECT_TRUE(fx.Has(c.Code)) << fx.Dump().toStdString();
        EXPECT_TRUE(fx.Has(c.End));
        EXPECT_TRUE(fx.Has(c.Log));
        // The settings' catalogue took the working copy over before the end event.
        const QByteArray saved = ReadFile((datasets ? fx.LayersDir : fx.OverlaysDir).File("catalog.json"));
        EXPECT_EQ(saved.contains("a.txt"), c.Code.contains("43"));
        EXPECT_EQ(saved.contains("a.tsd"), c.Code.contains("62"));
        if (c.Name == std::string("two layer files")) {
            // One in-progress message per file, with the layer group's name, before the end.
            const auto first = std::find_if(fx.Events.begin(), fx.Events.end(), [](const QString& e) {
                return e.startsWith("notify ") && e.endsWith(" utDataset") && !e.startsWith("notify code");
            });
            ASSERT_NE(first, fx.Events.end()) << fx.Dump().toStdString();
            EXPECT_EQ(std::count(fx.Events.begin(), fx.Events.end(), *first), 2);
        }
    }
}
