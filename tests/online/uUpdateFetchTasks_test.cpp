// The type tasks of an update run against a loopback HTTPS update server (a throw-away CA):
// tips and news merged into the settings, the notices XML checks and the language of their
// address, the announcement with a signed Debian package, and every document refused that is
// not what it must be, the user's data left as it was.

#include "FetchFixture.h"
#include "TestSigner.h"

#include "uAdminTasks.h"
#include "uGeneralSettings.h"
#include "uIniFile.h"
#include "uInstallerCheck.h"
#include "uUpdateSigningKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

using namespace fetchtest;

namespace {

// The texts go into the JSON unescaped, so a title with a quote or a backslash would break the
// document. Both are filled in by one arg call, which does not look for place markers inside the
// text it has just inserted.
std::string NewsItem(const QString& aGuid, const QString& aTitle) {
    return QStringLiteral(R"({"gUID":"%1","title":"%2","body":"b","date":"2024-03-04T12:00:00.000Z"})")
        .arg(aGuid, aTitle)
        .toStdString();
}

// Fills the last group with the number in twelve decimal digits: Guid(50) ends in 000000000050.
// Different numbers give different GUIDs, and the same number gives the same item in the stored
// list and in the served document.
QString Guid(int aIndex) {
    return QStringLiteral("{00000000-0000-0000-0000-%1}").arg(aIndex, 12, 10, QLatin1Char('0'));
}

} // namespace

// Each case stores a few items, serves one document and compares the notification and the number
// of stored items. Expected texts with %d are meant literally: nothing in this test fills in a
// number there.
TEST(FetchTasks, TipsAndNewsAreMergedCountedAndReported) {
    ASSERT_TRUE(Pki().Ok);
    struct TCase {
        const char* Name;
        bool Tips;
        int Stored;        // items stored before, GUIDs 0..Stored-1
        std::string Body;  // the fetched document
        QString Code;      // the notification of the end
        int Count;         // items stored after
        bool Cut = false;  // the answer breaks off half-way
        bool Loop = false; // the address redirects to itself
    };
    // Has the GUID of the first stored item but another title, so it counts as known by its GUID
    // alone.
    const std::string one = NewsItem(Guid(0), "old");
    // The first case stores item 0 and serves 0, 50 and 51: two are new, so the notification
    // carries 2 and the list grows from 1 to 3. With ten news items stored, two new ones are still
    // reported as 2, but the list stays at 10.
    const std::vector<TCase> cases = {
        {"three tips, one known", true, 1,
         "[" + one + "," + NewsItem(Guid(50), "a") + "," + NewsItem(Guid(51), "b") + "]",
         "notify code 13 2 utTips!", 3},
        {"a null entry is dropped", true, 0, "[null," + NewsItem(Guid(60), "a") + "]",
         "notify code 12 %d utTips!", 1},
        {"nothing new", true, 1, "[" + one + "]", "notify code 11 %d utTips!", 1},
        {"news at ten stays at ten", false, 10,
         std::string("[") + NewsItem(Guid(70), "n") + "," + NewsItem(Guid(71), "m") + "]",
         "notify code 23 2 utNews!", 10},
        {"a broken document is a failure", false, 0, "{not json", "notify code 24 %d utNews!", 0},
        {"an invalid GUID is a failure", true, 0, R"([{"gUID":"not a guid","title":"x"}])",
         "notify code 14 %d utTips!", 0},
        // Answers that hold no list are failures, never "nothing new".
        {"an object without its list", true, 1, "{}", "notify code 14 %d utTips!", 1},
        {"a null list", false, 1, R"({"ownsObjects":true,"listHelper":null})", "notify code 24 %d utNews!",
         1},
        {"an HTML page with 200", true, 1, cHtmlPage, "notify code 14 %d utTips!", 1},
        {"an empty answer", false, 1, "", "notify code 24 %d utNews!", 1},
        {"a cut answer", true, 1, std::string("[") + NewsItem(Guid(80), "a") + "]",
         "notify code 14 %d utTips!", 1, true},
        {"a redirect loop", false, 1, std::string("[") + NewsItem(Guid(81), "a") + "]",
         "notify code 24 %d utNews!", 1, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new fixture for each case gives it its own server, settings and event list, so a
        // notification of an earlier case cannot satisfy a later one.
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
        // Cut and Loop describe faults of the transport, not of the text: the body itself is a
        // good list in both cases, so the failure must come from the way it arrives.
        fx.Server.Serve(c.Tips ? "/u/tips.json" : "/u/news.json", {200, body, c.Cut, c.Loop});
        // The settings are written before the run to have a file to compare with. A failed task
        // must leave that file the same byte for byte, not merely the number of items.
        fx.App()->SaveProperties();
        const QByteArray saved = ReadFile(fx.Settings_->IniPath);
        ASSERT_TRUE(fx.Run(c.Tips ? TUpdateType::utTips : TUpdateType::utNews)) << fx.Dump().toStdString();
        EXPECT_TRUE(fx.Has(c.Code)) << fx.Dump().toStdString();
        EXPECT_EQ(fx.Stored(c.Tips)->Count(), c.Count);
        // 14 and 24 are the failure codes of tips and news.
        if (c.Code.contains("14") || c.Code.contains("24")) {
            EXPECT_TRUE(BytesEqual(saved, ReadFile(fx.Settings_->IniPath)));
        }
        EXPECT_FALSE(fx.Has(c.Tips ? "notify code 11 %d utTips!" : "notify code 21 %d utNews!") &&
                     c.Code.contains("14"));
    }
}

// Both runs share one fixture, so the events of the tips stand before those of the news in the
// same list. The bodies here are bare arrays, the second form the reader accepts.
TEST(FetchTasks, ThreeNewTipsAreCountedInTheLogAndTheNewsTagCarriesTheCount) {
    ASSERT_TRUE(Pki().Ok);
    TFetchFixture fx;
    fx.Server.Serve("/u/tips.json",
                    {200, std::string("[") + NewsItem(Guid(1), "a") + "," + NewsItem(Guid(2), "b") + "]"});
    fx.Server.Serve("/u/news.json", {200, std::string("[") + NewsItem(Guid(3), "a") + "," +
                                              NewsItem(Guid(4), "b") + "," + NewsItem(Guid(5), "c") + "]"});
    ASSERT_TRUE(fx.Run(TUpdateType::utTips));
    ASSERT_TRUE(fx.Run(TUpdateType::utNews));
    EXPECT_TRUE(fx.Has("log utTips!: 2 new tips")) << fx.Dump().toStdString();
    // The end of the tips task carries 0 although two tips were new. Just the news task passes its
    // count on this way, as the 3 below shows.
    EXPECT_TRUE(fx.Has("end utTips 0"));
    EXPECT_TRUE(fx.Has("log utNews!: 3 new news"));
    EXPECT_TRUE(fx.Has("end utNews 3"));
    // The notification of the start must come before the one with the result.
    EXPECT_LT(fx.IndexOf("notify code 10 %d utTips"), fx.IndexOf("notify code 13 2 utTips!"));
    // The group was saved with the lists.
    EXPECT_TRUE(ReadFile(fx.Settings_->IniPath).contains(Guid(5).mid(1, 36).toLatin1()));
}

// The notices take two requests: a small JSON document points to the XML, which is then fetched
// and checked. Every case can spoil either of them, and the code tells at which stage the task
// stopped.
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
        int Handed;        // notices in the handed list; -1: none
        bool Cut = false;  // the XML breaks off half-way
        bool Loop = false; // the XML's address redirects to itself
    };
    const std::string marker = "<marker category=\"c\" lng=\"5.1\" lat=\"52.1\" address=\"a\" name=\"n\">"
                               "<infowindow>Stremming</infowindow></marker>";
    // Builds a document that is well formed but nested 100,000 levels deep, so its depth is all
    // there is to refuse. A reader that calls itself for each level could use up the stack here.
    std::string deep = "<?xml version=\"1.0\"?><markers>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    for (int i = 0; i < 100000; ++i)
        deep += "</a>";
    deep += "</markers>";
    // The codes fall into groups. 51 comes with a list handed over. 52 is an answer that does not
    // begin as XML, 53 a pointer or XML that could not be had whole, 54 another root element. 55
    // is the right root without a usable notice, or beyond the limits of the reader. In the case
    // with the long attribute one good marker stands in front, and the document is refused all the
    // same.
    const std::vector<TCase> cases = {
        {"the language last in the address", R"({"uRL":"/u/ntm.xml?key=secret&language=xx"})", good,
         "notify code 51 %d utNtM", 1},
        {"root in capitals", R"({"uRL":"/u/ntm.xml?language=xx&key=k"})",
         "<?xml version=\"1.0\"?><MARKERS>" + marker + "</MARKERS>", "notify code 51 %d utNtM", 1},
        // Nothing that holds no readable notice replaces the stored ones.
        {"a root without markers", R"({"uRL":"/u/ntm.xml"})", "<?xml version=\"1.0\"?><markers></markers>",
         "notify code 55 %d utNtM", -1},
        {"only broken markers", R"({"uRL":"/u/ntm.xml"})",
         "<?xml version=\"1.0\"?><markers><marker lat=\"north\" lng=\"x\"/></markers>",
         "notify code 55 %d utNtM", -1},
        {"a hundred thousand levels deep", R"({"uRL":"/u/ntm.xml"})", deep, "notify code 55 %d utNtM", -1},
        {"an attribute of 70,000 characters", R"({"uRL":"/u/ntm.xml"})",
         "<?xml version=\"1.0\"?><markers>" + marker + "<marker name=\"" + std::string(70000, 'n') +
             "\" lat=\"1\" lng=\"2\"/></markers>",
         "notify code 55 %d utNtM", -1},
        {"an empty answer", R"({"uRL":"/u/ntm.xml"})", "", "notify code 52 %d utNtM", -1},
        {"an HTML page with 200", R"({"uRL":"/u/ntm.xml"})", cHtmlPage, "notify code 52 %d utNtM", -1},
        {"a cut document", R"({"uRL":"/u/ntm.xml"})", good, "notify code 53 %d utNtM", -1, true},
        {"a redirect loop", R"({"uRL":"/u/ntm.xml"})", good, "notify code 53 %d utNtM", -1, false, true},
        {"an empty pointer", "{}", good, "notify code 53 %d utNtM", -1},
        {"an HTML pointer", cHtmlPage, good, "notify code 53 %d utNtM", -1},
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
        // The cases write addresses as /u/..., because the full address of the server is not known
        // until the fixture exists.
        const QString pointer = QString::fromStdString(c.Pointer).replace("/u/", fx.Server.Url("/u/"));
        fx.Server.Serve("/u/ntm.json", {200, pointer.toStdString()});
        // The XML is served in every case, also where the pointer is the broken part, so a handed
        // list would show that the task went on regardless.
        fx.Server.Serve("/u/ntm.xml", {200, c.XML, c.Cut, c.Loop});
        ASSERT_TRUE(fx.Run(TUpdateType::utNtM)) << fx.Dump().toStdString();
        EXPECT_TRUE(fx.Has(c.Code)) << fx.Dump().toStdString();
        // Besides the expected code, nothing may have been handed over and no success may have
        // been reported.
        if (c.Handed < 0) {
            EXPECT_TRUE(fx.NoticesHanded.empty());
            EXPECT_FALSE(fx.Has("notify code 51 %d utNtM"));
        } else {
            ASSERT_EQ(fx.NoticesHanded.size(), 1u);
            EXPECT_EQ(fx.NoticesHanded[0], c.Handed);
        }
        // The pointer's address carries language=xx, once at the end and once in the middle. The
        // request must hold the code of the program's language in its place; adding a second
        // parameter behind the old one would fail the last condition.
        if (c.Code.contains("51")) {
            const QString code = TLanguageHelper::ToCode(fx.Settings_->Root->GeneralSettings()->Language());
            const auto requests = fx.Server.Requests();
            // All three conditions must hold for one and the same request. The name ntm.xml leaves
            // out the requests for the control file and the pointer.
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
    // The folder name joins name and version, so several packages can be built in one temporary
    // folder without mixing their files.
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
    // With --root-owner-group the files in the package belong to root although the test does not
    // run as root.
    dpkg.start("dpkg-deb", {"--root-owner-group", "--build", root, out});
    // A program that cannot be started also makes waitForFinished return false, so a missing
    // dpkg-deb and a failed build both end in an empty array. The callers assert that the package
    // is not empty.
    if (!dpkg.waitForFinished(30000) || dpkg.exitCode() != 0)
        return QByteArray();
    return ReadFile(out);
}

} // namespace

// A package is recorded when its name, its signature, its package name and its version all hold.
// Each case breaks one of these and leaves the others right, so a check that is dropped shows up
// by its own case.
TEST(FetchTasks, OnlyASignedPackageOfTheAnnouncedVersionIsRecorded) {
    ASSERT_TRUE(Pki().Ok);
    TSigner signer;
    TTempDir build;
    const QByteArray good = BuildPackage(build, "quillmerefmx", "1.1.0-1");
    const QByteArray older = BuildPackage(build, "quillmerefmx", "1.0.0-1");
    const QByteArray foreign = BuildPackage(build, "otherpkg", "1.1.0-1");
    ASSERT_FALSE(good.isEmpty()) << "dpkg-deb could not build the test package";
    QByteArray tampered = good;
    // Changes one byte in the middle and keeps the length. An exclusive or with a value other than
    // zero always gives a different byte.
    tampered[tampered.size() / 2] = static_cast<char>(tampered[tampered.size() / 2] ^ 0x55);

    struct TCase {
        const char* Name;
        int Minor;       // of the announcement (the running program is 1.0)
        QString File;    // the URL's file name
        QByteArray Body; // the package served
        QByteArray Signed;
        QString Code;
        bool Recorded;
        TDownloadRefusal Refusal = TDownloadRefusal::drNone; // for the about page
        TTestSigner* SignedBy = nullptr;                     // null: the maker
    };
    // Declared before the table, which keeps a pointer to it.
    TSigner stranger;
    // A bad signature is reported as drSignature, and a good signature over the wrong package as
    // drPackage. The cases refused for their file name give the same code 33 but leave the refusal
    // at drNone. The announcement of version 1.0 ends as up to date, with code 32.
    const std::vector<TCase> cases = {
        {"signed and announced", 1, "quillmerefmx_1.1.deb", good, good, "notify code 31 %d utApplication!",
         true},
        {"a tampered copy", 1, "quillmerefmx_1.1.deb", tampered, good, "notify code 33 %d utApplication!",
         false, TDownloadRefusal::drSignature},
        {"signed by another key", 1, "quillmerefmx_1.1.deb", good, good, "notify code 33 %d utApplication!",
         false, TDownloadRefusal::drSignature, &stranger},
        {"an older signed package", 1, "quillmerefmx_1.1.deb", older, older,
         "notify code 33 %d utApplication!", false, TDownloadRefusal::drPackage},
        {"another program's package", 1, "quillmerefmx_1.1.deb", foreign, foreign,
         "notify code 33 %d utApplication!", false, TDownloadRefusal::drPackage},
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
        // The key of the maker is put into the installation in each case. The case of the other
        // key differs in who signs, not in what is installed.
        fx.InstallationKey(signer.PublicKey());
        const std::string path = "/u/pkg/" + c.File.toStdString();
        // The address goes in last. It can hold %2F, and a further arg call after it would take
        // the %2 in there for a place marker.
        fx.Server.Serve("/u/app.json",
                        {200, QStringLiteral(R"({"title":"t","versionMajor":1,"versionMinor":%1,"uRL":"%2"})")
                                  .arg(c.Minor)
                                  .arg(fx.Server.Url(QString::fromStdString(path)))
                                  .toStdString()});
        // The package is registered under the decoded path, so the name with %2F has a document
        // behind it as well. Its refusal is then about the name and not about a missing file.
        fx.Server.Serve(QUrl::fromPercentEncoding(path.c_str()).toStdString(), {200, c.Body.toStdString()});
        // The signature lies beside the package under the same name with .sig added. It is made
        // over Signed, which differs from the served Body in the tampered case.
        fx.Server.Serve(QUrl::fromPercentEncoding((path + ".sig").c_str()).toStdString(),
                        {200, (c.SignedBy ? c.SignedBy : &signer)->Sign(c.Signed).toStdString()});
        ASSERT_TRUE(fx.Run(TUpdateType::utApplication)) << fx.Dump().toStdString();
        EXPECT_TRUE(fx.Has(c.Code)) << fx.Dump().toStdString();
        // Hidden files are listed too, so a partial download left under a hidden name would also
        // be found.
        const QStringList files =
            QDir(fx.Downloads.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const QString recorded = fx.App()->AppInfo()->DownloadedFilename();
        EXPECT_EQ(fx.App()->AppInfo()->DownloadRefusal(), c.Refusal);
        if (c.Recorded) {
            // The signature is kept beside the package, and entryList sorts by name, which puts
            // the package first.
            EXPECT_EQ(files, (QStringList{c.File, c.File + ".sig"}));
            EXPECT_EQ(recorded, fx.Downloads.File(c.File));
            EXPECT_EQ(ReadFile(recorded), good);
            // The record is in the settings file, for the shutdown and the next start.
            const TIniFile saved(fx.Settings_->IniPath);
            EXPECT_EQ(saved.ReadString("application_update", "downloadedapp", QString()), recorded);
        } else {
            // After a refusal the folder is empty: neither the package nor its signature may stay
            // behind.
            EXPECT_TRUE(files.isEmpty()) << files.join(' ').toStdString();
            EXPECT_TRUE(recorded.isEmpty());
        }
    }
}

// Runs the same announcement twice for each place a key can come from. It covers three rules: an
// existing file of the user is never overwritten, a package already fetched is not fetched again,
// and without an accepted key there is no request for the package.
TEST(FetchTasks, ASecondInstallerGetsANameOfItsOwnAndNoKeyAcceptsNothing) {
    ASSERT_TRUE(Pki().Ok);
    TSigner signer;
    TTempDir build;
    const QByteArray good = BuildPackage(build, "quillmerefmx", "1.1");
    ASSERT_FALSE(good.isEmpty());
    // Only the installation's key counts: one in the user's own settings is no key at all,
    // and without a key nothing is downloaded (nothing could check it), at any check.
    struct TCase {
        const char* Name;
        bool InstallationKey;
        bool UserKey;
        bool OthersMayWrite = false; // the deployment file with the key
    };
    for (const TCase& c : {TCase{"the installation's key", true, false}, TCase{"no key", false, false},
                           TCase{"a key only in the user's settings", false, true},
                           TCase{"a key in a deployment file others may write", false, false, true}}) {
        SCOPED_TRACE(c.Name);
        TFetchFixture fx;
        QString passedOver;
        // The case with the writable file installs the very same good key. What makes it unusable
        // is the file's permissions alone.
        if (c.InstallationKey || c.OthersMayWrite)
            fx.InstallationKey(signer.PublicKey());
        if (c.OthersMayWrite) {
            const QString file = TDeployment::Filename();
            QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::WriteOther);
            // The log has to name the file that was passed over and the path it really leads to,
            // so that an administrator can find the permission to change. The text is added to the
            // expected log line at the end.
            passedOver = QStringLiteral(" (%1 is passed over: others may write %2)")
                             .arg(file, QFileInfo(file).canonicalFilePath());
        }
        if (c.UserKey) {
            // Assigning the new fixture destroys the old one together with its settings tree. The
            // global Settings pointer must therefore be set to the new root before anything uses
            // it, and the group is loaded so that the user's key really is present.
            fx.Settings_ = std::make_unique<TSettingsFixture>(
                ("[application]\nupdatesigningkey=" + signer.PublicKey() + "\n").toUtf8());
            Settings = fx.Settings_->Root.get();
            Settings->LoadProperties(TSettingsGroups{TSettingsGroup::sgAppSettings});
        }
        // Takes the name the download would get. The package must then be stored as q-1.deb and
        // this text must stay as it is.
        WriteFile(fx.Downloads.File("q.deb"), "the user's own file");
        fx.Server.Serve("/u/app.json",
                        {200, QStringLiteral(R"({"title":"t","versionMajor":1,"versionMinor":1,"uRL":"%1"})")
                                  .arg(fx.Server.Url("/u/q.deb"))
                                  .toStdString()});
        fx.Server.Serve("/u/q.deb", {200, good.toStdString()});
        // The signature is served as base64 here and as raw bytes in the test above; both forms
        // are accepted.
        fx.Server.Serve("/u/q.deb.sig", {200, signer.Sign(good).toBase64().toStdString()});
        // The second check finds the same version again. With a key the package has been requested
        // once in both rounds, so it was not loaded anew, and no q-2.deb may appear.
        for (int check = 1; check <= 2; ++check) {
            SCOPED_TRACE(check);
            ASSERT_TRUE(fx.Run(TUpdateType::utApplication));
            EXPECT_EQ(ReadFile(fx.Downloads.File("q.deb")), "the user's own file");
            // Without an accepted key nothing is recorded, while the new version is still
            // announced with code 31 and not reported as a failure.
            EXPECT_EQ(fx.App()->AppInfo()->DownloadedFilename(),
                      c.InstallationKey ? fx.Downloads.File("q-1.deb") : QString());
            // The new version is there either way; the package is fetched once.
            EXPECT_TRUE(fx.Has("notify code 31 %d utApplication!")) << fx.Dump().toStdString();
            EXPECT_FALSE(fx.Has("notify code 33 %d utApplication!")) << fx.Dump().toStdString();
            EXPECT_EQ(fx.Server.Count("/u/q.deb"), c.InstallationKey ? 1 : 0);
        }
        EXPECT_FALSE(QFileInfo::exists(fx.Downloads.File("q-2.deb")));
        if (!c.InstallationKey) {
            EXPECT_TRUE(fx.Has(
                "log utApplication: No signing key in this installation: version 1.1 is not downloaded" +
                passedOver))
                << fx.Dump().toStdString();
        }
    }
}

// The maker's key is taken from a deployment file only while no one but root and the
// program's owner can change it.
TEST(FetchTasks, TheInstallationKeyComesOnlyFromADeploymentFileOthersCannotChange) {
    TTempDir dir;
    // The path of the running test serves as the program whose owner may write the deployment
    // file.
    const QString program = QCoreApplication::applicationFilePath();
    const QString file = dir.Write("deployment.ini", "[online]\nupdatesigningkey=KEY\n");
    const auto modes = [&](QFileDevice::Permissions aFile, QFileDevice::Permissions aFolder) {
        QFile::setPermissions(file, aFile);
        QFile::setPermissions(dir.Path(), aFolder);
    };
    using P = QFileDevice;
    const auto rw = P::ReadOwner | P::WriteOwner | P::ReadGroup | P::ReadOther;
    // The owner has full access and the group may look inside, but not add or replace files. The
    // cases start from this folder and give one right too many at a time.
    const auto rwx = P::ReadOwner | P::WriteOwner | P::ExeOwner | P::ReadGroup | P::ExeGroup;
    struct TCase {
        const char* Name;
        QFileDevice::Permissions File;
        QFileDevice::Permissions Folder;
        QString Key;
    };
    const TCase cases[] = {
        {"written only by its owner", rw, rwx, "KEY"},
        {"the group may write the file", rw | P::WriteGroup, rwx, TUpdateSigningKey::BuiltIn()},
        {"anyone may write the file", rw | P::WriteOther, rwx, TUpdateSigningKey::BuiltIn()},
        {"the group may replace it in its folder", rw, rwx | P::WriteGroup, TUpdateSigningKey::BuiltIn()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        modes(c.File, c.Folder);
        QString why;
        EXPECT_EQ(TUpdateSigningKey::For(file, program, &why), c.Key) << why.toStdString();
        // The reason is filled in exactly when the file is passed over, and stays empty when its
        // key is taken.
        EXPECT_EQ(why.isEmpty(), c.Key == "KEY") << why.toStdString();
    }
    // Puts the proper rights back, so that in the step with the link the link's own folder gives
    // no ground for refusal and the file it leads to decides.
    modes(rw, rwx);
    // A link is judged by the file it leads to.
    TTempDir open;
    // This file lies in a folder of its own with a key of its own. Had the link been followed
    // without a look at the rights, OTHER would come back and not the built-in key.
    const QString writable = open.Write("deployment.ini", "[online]\nupdatesigningkey=OTHER\n");
    QFile::setPermissions(writable, rw | P::WriteOther);
    ASSERT_TRUE(QFile::link(writable, dir.File("link.ini")));
    EXPECT_EQ(TUpdateSigningKey::For(dir.File("link.ini"), program), TUpdateSigningKey::BuiltIn());
    // Without a deployment file the built-in key holds.
    EXPECT_EQ(TUpdateSigningKey::For(QString(), program), TUpdateSigningKey::BuiltIn());
}

TEST(FetchTasks, NoAnnouncementEntryMeansNoRequestAndUpToDate) {
    ASSERT_TRUE(Pki().Ok);
    TFetchFixture fx;
    // Replaces the control file by one with an empty list, so there is no address to ask for an
    // announcement.
    fx.Server.Serve("/u/updates.json", {200, R"({"buildID":"b","baseURL":"","listHelper":[]})"});
    ASSERT_TRUE(fx.Run(TUpdateType::utApplication));
    EXPECT_TRUE(fx.Has("notify code 32 %d utApplication!")) << fx.Dump().toStdString();
    // The one request is the control file itself. The task ends as up to date without asking for
    // anything else.
    EXPECT_EQ(fx.Server.Requests().size(), 1u);
}

// Serves one bad document at a time and checks that its task ends as failed, that a reason is
// logged, and that the settings file, the announced version and the task list are what they were
// before.
TEST(FetchTasks, ADocumentThatIsNotWholeFailsItsTaskAndReplacesNothing) {
    ASSERT_TRUE(Pki().Ok);
    struct TCase {
        const char* Name;
        TUpdateType Type;
        std::string Path;
        TFetchServer::TDocument Answer;
        QString End; // the task's last log line
    };
    // The good announcement is for version 9.1. Taken over from a cut or looping answer, it would
    // change the major number compared at the end.
    const std::string app = R"({"title":"t","versionMajor":9,"versionMinor":1,"uRL":"x.deb"})";
    // The end date lies far ahead, so the good message is not refused for having expired.
    const std::string micro =
        R"({"title":"t","fromDate":"2024-01-01T00:00:00.000Z","toDate":"2099-01-01T00:00:00.000Z"})";
    const QString appFailed = "log utApplication!: Error fetching app update";
    const QString microFailed = "log utMicroMessage!: failed";
    const QString tasksFailed = "log utTasks!: failed";
    const QString areaFailed = "log utAreaCatalog!: failed";
    const std::vector<TCase> cases = {
        {"an empty announcement", TUpdateType::utApplication, "/u/app.json", {200, "{}"}, appFailed},
        {"a version of the wrong kind",
         TUpdateType::utApplication,
         "/u/app.json",
         {200, R"({"versionMajor":"9","versionMinor":1})"},
         appFailed},
        {"an announcement as an HTML page",
         TUpdateType::utApplication,
         "/u/app.json",
         {200, cHtmlPage},
         appFailed},
        {"an empty answer for the announcement",
         TUpdateType::utApplication,
         "/u/app.json",
         {200, ""},
         appFailed},
        {"a cut announcement", TUpdateType::utApplication, "/u/app.json", {200, app, true}, appFailed},
        {"an announcement that redirects to itself",
         TUpdateType::utApplication,
         "/u/app.json",
         {200, app, false, true},
         appFailed},
        {"an empty message", TUpdateType::utMicroMessage, "/u/micro.json", {200, "{}"}, microFailed},
        {"a message without its dates",
         TUpdateType::utMicroMessage,
         "/u/micro.json",
         {200, R"({"title":"t"})"},
         microFailed},
        {"a message as an HTML page",
         TUpdateType::utMicroMessage,
         "/u/micro.json",
         {200, cHtmlPage},
         microFailed},
        {"an empty answer for the message",
         TUpdateType::utMicroMessage,
         "/u/micro.json",
         {200, ""},
         microFailed},
        {"a cut message", TUpdateType::utMicroMessage, "/u/micro.json", {200, micro, true}, microFailed},
        {"an empty task list", TUpdateType::utTasks, "/u/tasks.json", {200, "{}"}, tasksFailed},
        {"a task list as an HTML page", TUpdateType::utTasks, "/u/tasks.json", {200, cHtmlPage}, tasksFailed},
        {"an empty answer for the tasks", TUpdateType::utTasks, "/u/tasks.json", {200, ""}, tasksFailed},
        {"an empty area pointer", TUpdateType::utAreaCatalog, "/u/area.json", {200, "{}"}, areaFailed},
        {"an area pointer as an HTML page",
         TUpdateType::utAreaCatalog,
         "/u/area.json",
         {200, cHtmlPage},
         areaFailed},
        {"an empty answer for the area pointer",
         TUpdateType::utAreaCatalog,
         "/u/area.json",
         {200, ""},
         areaFailed},
        {"an area catalogue without areas",
         TUpdateType::utAreaCatalog,
         "/u/areas.json",
         {200, "{}"},
         areaFailed},
        {"an area catalogue as an HTML page",
         TUpdateType::utAreaCatalog,
         "/u/areas.json",
         {200, cHtmlPage},
         areaFailed},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFetchFixture fx;
        // The admin tasks are a global object outside the fixture. It is made here and ended at
        // the bottom of the loop, so each case starts with its own list.
        InitializeAdminTasks();
        // One task is loaded beforehand, so that a list emptied or replaced by a bad document
        // shows in the count.
        ASSERT_TRUE(
            AdminTasks->FromJSON(R"({"encrypt":"False","tasks":[{"taskid":"message","message":"kept"}]})"));
        const std::size_t tasks = AdminTasks->Count();
        fx.Server.Serve("/u/app.json", {200, app});
        fx.Server.Serve("/u/micro.json", {200, micro});
        fx.Server.Serve("/u/area.json",
                        {200, QStringLiteral(R"({"uRL":"%1","root":"%2"})")
                                  .arg(fx.Server.Url("/u/areas.json"), fx.Server.Url("/u/areas/"))
                                  .toStdString()});
        // Comes after the good documents because it must take the place of one of them. The area
        // catalogue cases need this order: their pointer stays good, so the task gets as far as
        // the second document.
        fx.Server.Serve(c.Path, c.Answer);
        TNewsItem tip;
        tip.SetGUID(QUuid(Guid(1)));
        // The stored tip gives the settings file contents that could be lost.
        fx.Stored(true)->AddCopyOf(&tip);
        fx.App()->SaveProperties();
        const QByteArray saved = ReadFile(fx.Settings_->IniPath);
        ASSERT_FALSE(saved.isEmpty());
        const int major = fx.App()->AppInfo()->VersionMajor();
        ASSERT_TRUE(fx.Run(c.Type)) << fx.Dump().toStdString();
        EXPECT_TRUE(fx.Has(c.End)) << fx.Dump().toStdString();
        // The failure needs a reason in the log: either the document was refused, or the fetch
        // itself reported an error. Which of the two depends on the case, so both are accepted.
        EXPECT_TRUE(fx.Dump().contains(QStringLiteral("refused: ")) ||
                    fx.Dump().contains("Update.GetFile: Error"))
            << fx.Dump().toStdString();
        // The task may not even save the settings again with other contents: the bytes of the file
        // are compared.
        EXPECT_TRUE(BytesEqual(saved, ReadFile(fx.Settings_->IniPath)));
        EXPECT_EQ(fx.App()->AppInfo()->VersionMajor(), major);
        EXPECT_EQ(AdminTasks->Count(), tasks);
        FinalizeAdminTasks();
    }
}

TEST(FetchTasks, DocumentsThatDribbleEndTheRunAtTheirDeadline) {
    ASSERT_TRUE(Pki().Ok);
    TFetchFixture fx;
    // A byte every 200 ms: never idle long enough for the idle time-out, ten seconds a document.
    std::string body(50, ' ');
    // With the braces at both ends the body is a complete JSON object once it has arrived, so an
    // end by deadline cannot be mistaken for a document that was broken.
    body.front() = '{';
    body.back() = '}';
    // The control file itself is not slowed down, so the run does reach the documents it points
    // to.
    for (const char* path :
         {"/u/news.json", "/u/tips.json", "/u/ntm.json", "/u/app.json", "/u/data/catalog.json",
          "/u/tsd/catalog.json", "/u/micro.json", "/u/tasks.json", "/u/area.json"})
        fx.Server.Serve(path, {200, body, false, false, {}, 200});
    // 600 ms is far below the ten seconds one document needs, 50 bytes at 200 ms each. It is also
    // the 0.6 s that the log line below must name.
    fx.Service.SetRequestDeadlineMs(600);
    TUpdateTypes types;
    for (TUpdateType type : cAllTypes)
        types.Include(type);
    const int before = fx.Finished;
    fx.Service.FetchUpdates(types);
    // The wait of eight seconds is shorter than the ten a single document would take, so the run
    // cannot pass by simply waiting for one to end. Nine documents cut off one after the other at
    // 0.6 s come to 5.4 s, which fits. The counter must rise by exactly one: one run, one end.
    ASSERT_TRUE(WaitFor([&] { return fx.Finished == before + 1 && !fx.Service.IsUpdating(); },
                        std::chrono::seconds(8)))
        << fx.Dump().toStdString();
    EXPECT_FALSE(fx.Service.IsUpdating());
    const QString deadline = QStringLiteral("did not end within 0.6 s");
    EXPECT_TRUE(std::any_of(fx.Events.begin(), fx.Events.end(), [&](const QString& aEvent) {
        return aEvent.contains(deadline);
    })) << fx.Dump().toStdString();
}

// Tests the two checks behind the package cases above directly, without a server. VerifySignature
// takes the signature raw or as base64, and fails on changed data, another key, no key or a
// signature of the wrong length.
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
    // The first two numbers of the version are compared as numbers, not as text: 1.10 is minor 10
    // and does not match 1.1, though it begins with the same characters. An epoch such as 2: in
    // front, and whatever follows the second number, such as .0-3 or ~rc1, is not considered.
    for (const auto& [version, major, minor, matches] :
         std::vector<std::tuple<QString, int, int, bool>>{{"1.1", 1, 1, true},
                                                          {"1.1.0-3", 1, 1, true},
                                                          {"2:1.1~rc1", 1, 1, true},
                                                          {"1.10", 1, 1, false},
                                                          {"11.1", 1, 1, false},
                                                          {"1.0.9", 1, 1, false}})
        EXPECT_EQ(TInstallerCheck::VersionMatches(version, major, minor), matches) << version.toStdString();
}
