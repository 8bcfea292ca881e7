// The application group (tips, news, micro-message, version offer) and the account group with
// its enciphered password.

#include "SettingsTestSupport.h"

#include "uAccountSettings.h"
#include "uAppSettings.h"
#include "uFMX.Encryption.h"
#include "uIniFile.h"

#include <QBuffer>

namespace {

// Loads the application and account groups from small ini texts, changes them through their
// objects, and checks the saved file or a second tree loaded from its contents. Damaged values
// must cost only themselves: the rest of the group still loads and the log names what was dropped.
// The change flag decides much of the order here, as tests clear or set it by hand before the step
// whose effect they look at. LoadedApp returns a reference into the fixture's tree, so the fixture
// has to outlive it.
TAppSettings& LoadedApp(TSettingsFixture& fx) {
    fx.Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgAppSettings});
    return *fx.Root->AppSettings();
}

// Encodes the picture in memory, with the buffer writing into bytes. Callers pass unequal sides,
// such as 3 by 2, so that swapped dimensions would show.
QString PngBase64(int aWidth, int aHeight) {
    QImage img(aWidth, aHeight, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

TEST(AppSettings, UnreadableTipsGiveAnEmptyListAndTheNewsIsReadOnItsOwn) {
    TLogCapture log;
    // The broken tips must not stop the news from loading. Of the three news entries the two nulls
    // are dropped, which leaves a count of 1.
    TSettingsFixture fx(QByteArray("[application]\ntips={not json\nnews=[null,{\"title\":\"a\"},null]\n"));
    TAppSettings& app = LoadedApp(fx);
    EXPECT_EQ(app.Tips()->Count(), 0);
    EXPECT_EQ(app.News()->Count(), 1);
    EXPECT_TRUE(log.Text().contains("Error TAppSettings: loading fTips"));
    EXPECT_FALSE(log.Text().contains("Error TAppSettings: loading fNews"));
    EXPECT_FALSE(app.GetHasChanged());

    // A JSON value that is no list is refused the same way.
    TLogCapture log2;
    // log2 has taken the log over by now, so its text cannot contain the messages of the first
    // load.
    TSettingsFixture fx2(QByteArray("[application]\nnews={\"title\":\"a\"}\n"));
    EXPECT_EQ(LoadedApp(fx2).News()->Count(), 0);
    EXPECT_TRUE(log2.Text().contains("Error TAppSettings: loading fNews"));
}

TEST(AppSettings, ListChangesMarkTheGroupAndARequestSavesIt) {
    TSettingsFixture fx;
    TAppSettings& app = LoadedApp(fx);
    app.Tips()->FromJSON("[{\"title\":\"x\"}]");
    EXPECT_TRUE(app.GetHasChanged());
    // Calls the list's save request by hand. The group must write itself to the ini and clear its
    // flag without a save of the whole tree.
    app.Tips()->fOnRequestSave(app.Tips());
    EXPECT_FALSE(app.GetHasChanged());
    EXPECT_TRUE(QString::fromUtf8(ReadFile(fx.IniPath)).contains("tips=[{\"title\":\"x\"}]"));
}

TEST(AppSettings, MicroMessage) {
    TLogCapture log;
    // Month 13 makes the from date invalid, while the title and the to date are well formed.
    TSettingsFixture fx(
        QByteArray("[application_micromessage]\nmicromsgtitle=Hallo\nmicromsgfromdate=2024-13-01\n"
                   "micromsgtodate=2024-05-31\n"));
    TAppSettings& app = LoadedApp(fx);
    TLocalMicroMessage& msg = *app.MicroMsg();
    EXPECT_EQ(msg.FromDate(), DEFAULT_DATE);
    EXPECT_TRUE(log.Text().contains(
        "TLocalMicroMessage.LoadProperties: invalid fromdate value \"2024-13-01\", using default"));

    TMicroMessage fetched;
    fetched.fTitle = "Storm";
    fetched.fFromDate = DateOf(2024, 7, 1);
    fetched.fToDate = DateOf(2024, 7, 3);
    fetched.fImageBase64 = PngBase64(3, 2);
    {
        // CopyFrom runs with the group's monitor held; the block releases it before the checks
        // below.
        std::lock_guard lock(TAppSettings::Monitor());
        msg.CopyFrom(&fetched);
    }
    EXPECT_TRUE(app.GetHasChanged());
    EXPECT_EQ(msg.Bitmap().size(), QSize(3, 2));
    struct TCase {
        double Date;
        bool Show;
    };
    // Dates count in days, with the time of day as the fraction. The last day counts in full: 3
    // July plus 0.75 is 18:00 and still shows, while 4 July at 0:00 does not.
    for (const TCase& c : {TCase{DateOf(2024, 6, 30), false}, TCase{DateOf(2024, 7, 1), true},
                           TCase{DateOf(2024, 7, 3) + 0.75, true}, TCase{DateOf(2024, 7, 4), false}})
        EXPECT_EQ(msg.MustShow(c.Date), c.Show) << c.Date;

    app.SaveProperties();
    fx.Root->SaveProperties();
    const QString text = QString::fromUtf8(ReadFile(fx.IniPath));
    // The ini holds the path of a picture file beside it, not the base64 text.
    EXPECT_TRUE(text.contains("micromsgtitle=Storm\nmicromsgfromdate=2024-07-01\nmicromsgtodate=2024-07-03\n"
                              "micromsgimage=" +
                              fx.Dir.File("imgmicromessage.png")));
    // The copied text still names the picture in the folder of fx, so fx must stay alive until
    // this load is done.
    TSettingsFixture again(ReadFile(fx.IniPath));
    EXPECT_EQ(LoadedApp(again).MicroMsg()->Bitmap().size(), QSize(3, 2));

    // An empty title removes the section, on saving and on loading.
    TSettingsFixture empty(
        QByteArray("[application_micromessage]\nmicromsgtitle=\nmicromsgfromdate=2024-01-01\n"));
    LoadedApp(empty);
    // No setter has been called on this tree, so the flag is set by hand to have the group
    // written.
    empty.Root->AppSettings()->SetHasChanged(true);
    empty.Root->SaveProperties();
    EXPECT_FALSE(QString::fromUtf8(ReadFile(empty.IniPath)).contains("application_micromessage"));
}

TEST(AppSettings, VersionOfferAndItsBody) {
    TSettingsFixture fx;
    TAppSettings& app = LoadedApp(fx);
    TLocalApp& info = *app.AppInfo();
    // The offers below are built from the running version, so the test keeps working when that
    // version changes.
    const int major = TLocalApp::RunningVersionMajor();
    const int minor = TLocalApp::RunningVersionMinor();

    EXPECT_TRUE(info.IsInstalled()); // no offer: the stored version is the running one
    EXPECT_FALSE(info.IsDownloaded());
    // A file name alone does not count as downloaded; the answer turns true once the file exists.
    info.SetDownloadedFilename(fx.Dir.File("setup.bin"));
    EXPECT_FALSE(info.IsDownloaded());
    WriteFile(fx.Dir.File("setup.bin"), "installer");
    EXPECT_TRUE(info.IsDownloaded());
    info.SetDownloadedFilename(QString());
    // The record of the downloaded file marks the group changed, so that its save writes it.
    EXPECT_TRUE(app.GetHasChanged());
    // Cleared here so that the check after UpdateFrom shows that an offer of the running version
    // marks nothing.
    app.SetHasChanged(false);

    TApp same;
    same.fTitle = "Same";
    same.fVersionMajor = major;
    same.fVersionMinor = minor;
    // Set beforehand so that the reset is visible. An offer equal to the running version is not
    // taken over, hence the title stays empty.
    info.SetIsNewVersion(true);
    info.UpdateFrom(&same);
    EXPECT_FALSE(info.IsNewVersion());
    EXPECT_EQ(info.Title(), "");
    EXPECT_FALSE(app.GetHasChanged());
    info.UpdateFrom(nullptr);
    EXPECT_FALSE(info.IsNewVersion());

    TApp newer;
    newer.fTitle = "Versie";
    newer.fBody = "Regel 1\nRegel 2 & 100% <b>beter</b>";
    newer.fVersionMajor = major;
    newer.fVersionMinor = minor + 1;
    newer.fDate = DateOf(2025, 1, 2);
    newer.fHighPriority = true;
    newer.fURL = "https://updates.example.test/x";
    // An unreadable picture is logged, but the rest of the offer must still be accepted.
    newer.fImageBase64 = "@@@ not base64";
    TLogCapture log;
    // Set beforehand to show that a newer offer makes the user uninformed again.
    info.SetIsUserInformed(true);
    info.UpdateFrom(&newer);
    EXPECT_TRUE(info.IsNewVersion());
    EXPECT_FALSE(info.IsUserInformed());
    EXPECT_EQ(info.VersionMinor(), minor + 1);
    // The stored version is now one minor step above the running one, so it no longer counts as
    // installed.
    EXPECT_FALSE(info.IsInstalled());
    EXPECT_TRUE(app.GetHasChanged());
    EXPECT_TRUE(log.Text().contains("TLocalApp.UpdateFrom: Error converting bitmap"));

    fx.Root->SaveProperties();
    const QString text = QString::fromUtf8(ReadFile(fx.IniPath));
    // Percent-encoding keeps a body of several lines on one ini line: the line break becomes %0A,
    // and the percent sign itself %25, so "100%" is written as "100%25".
    EXPECT_TRUE(text.contains("appbody=Regel%201%0ARegel%202%20%26%20100%25%20%3Cb%3Ebeter%3C%2Fb%3E\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("appdate=2025-01-02\n"));
    TSettingsFixture again(ReadFile(fx.IniPath));
    EXPECT_EQ(LoadedApp(again).AppInfo()->Body(), newer.fBody);
    EXPECT_TRUE(again.Root->AppSettings()->AppInfo()->HighPriority());

    // Bodies that are not percent-encoded UTF-8 are dropped with a warning.
    for (const char* bad : {"half%2", "bad%ZZ", "bytes%FF%FE"}) {
        // The three fail differently: an escape cut short, an escape that is not hexadecimal, and
        // valid escapes whose bytes are not UTF-8.
        SCOPED_TRACE(bad);
        TLogCapture badLog;
        // The date is bad as well, so each round must report two separate warnings.
        TSettingsFixture damaged(QByteArray("[application_update]\napptitle=T\nappbody=") + bad +
                                 "\nappdate=gisteren\n");
        TLocalApp& reread = *LoadedApp(damaged).AppInfo();
        EXPECT_EQ(reread.Body(), "");
        EXPECT_EQ(reread.Date(), DEFAULT_DATE);
        EXPECT_TRUE(badLog.Text().contains("TLocalApp.LoadProperties: invalid URL-encoded body, ignored"));
        EXPECT_TRUE(badLog.Text().contains(
            "TLocalApp.LoadProperties: invalid appdate value \"gisteren\", using default"));
    }
}

TEST(AccountSettings, PasswordIsStoredEncipheredUnderThePassPhrase) {
    // Where no secret store runs (uAccountSettings_test has the store's side).
    TNoSessionBus noBus;
    TSettingsFixture fx;
    fx.Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgAccount});
    TAccountSettings& account = *fx.Root->AccountSettings();
    account.SetEMail("schipper@example.test");
    account.SetPassword("Zeil&Wind 2024");
    EXPECT_TRUE(account.HasCredentials());
    fx.Root->SaveProperties();

    TIniFile ini(fx.IniPath);
    const QString stored = ini.ReadString("mydata", "password", QString());
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(QString::fromUtf8(ReadFile(fx.IniPath)).contains("Zeil&Wind"));
    // No key was set on this tree, so the value must open with the key derived from the default
    // pass phrase.
    EXPECT_EQ(TDM_Encryption::DecryptUTF8(stored, TDM_Encryption::GetKey(cDefaultSettingsKey)),
              "Zeil&Wind 2024");

    TSettingsFixture same(ReadFile(fx.IniPath));
    same.Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgAccount});
    EXPECT_EQ(same.Root->AccountSettings()->Password(), "Zeil&Wind 2024");

    // Under another pass phrase the password cannot be read: empty, with a warning; the
    // e-mail address is still read.
    struct TCase {
        const char* Name;
        QByteArray Content;
        QString Key;
    };
    // The first case pairs a genuine stored password with the wrong phrase; the other two keep the
    // right phrase and damage the value instead.
    const TCase cases[] = {
        {"other pass phrase", ReadFile(fx.IniPath), "another phrase"},
        {"not ciphertext", QByteArray("[mydata]\nemail=schipper@example.test\npassword=***\n"),
         cDefaultSettingsKey},
        {"too short", QByteArray("[mydata]\nemail=schipper@example.test\npassword=AAAA\n"),
         cDefaultSettingsKey},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLogCapture log;
        TSettingsFixture other(c.Content);
        // The key has to be set before loading, because the password is deciphered during the
        // load.
        other.Root->SetKey(c.Key);
        other.Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgAccount});
        EXPECT_EQ(other.Root->AccountSettings()->Password(), "");
        EXPECT_EQ(other.Root->AccountSettings()->EMail(), "schipper@example.test");
        // The address was read, yet without a password the account does not count as having
        // credentials.
        EXPECT_FALSE(other.Root->AccountSettings()->HasCredentials());
        EXPECT_TRUE(
            log.Text().contains("TAccountSettings._LoadProperties: invalid encrypted password, ignored"));
    }
}

TEST(AccountSettings, EMailStraightFromTheFile) {
    // The file name is a global shared with other tests, so it is put back at the end. The checks
    // are EXPECTs, which let the test run on to that line when one fails.
    const QString previous = gIniFilename;
    TTempDir dir;
    gIniFilename = dir.File("Quillmere.ini");
    EXPECT_EQ(ReadAccountEMailFromFile(), ""); // before the first start
    WriteFile(gIniFilename, "[mydata]\nemail=a@b.io\n");
    EXPECT_EQ(ReadAccountEMailFromFile(), "a@b.io");
    gIniFilename = previous;
}

} // namespace
