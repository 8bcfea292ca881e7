// Where the account password is kept: in the desktop's secret store when one runs (checked
// against a real GNOME Keyring on a private session bus, see tests/support/with_keyring.sh),
// and otherwise enciphered in an ini file only its owner may read.

#include "SettingsTestSupport.h"

#include "uAccountSettings.h"
#include "uFMX.Encryption.h"
#include "uIniFile.h"
#include "uSecretStore.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Writes an account through one settings tree and reads it back through a second tree, or directly
// from the ini file and the secret store, so that a value left in memory cannot pass for a stored
// one. The first test takes the session bus away and expects the enciphered ini value; the fixture
// tests skip unless a Secret Service answers. Entries in the store outlive a settings tree, so the
// fixture clears both addresses used here when a test ends.
QString IniValue(const QString& aFile, const QString& aKey) {
    TIniFile ini(aFile);
    return ini.ReadString(QStringLiteral("mydata"), aKey, QString());
}

const QString cMail = QStringLiteral("schipper@example.org");
const QString cPassword = QStringLiteral("Zeil&Wind 42");

} // namespace

TEST(AccountSettings, WithoutSecretStoreThePasswordStaysEncipheredInAPrivateFile) {
    // Declared first and so destroyed last: the bus stays away until the tree and the log capture
    // are gone.
    TNoSessionBus noBus;
    ASSERT_FALSE(TSecretStore::Available());
    TLogCapture log;
    TSettingsFixture f;
    f.Root->AccountSettings()->SetEMail(cMail);
    f.Root->AccountSettings()->SetPassword(cPassword);
    f.Root->AccountSettings()->SaveProperties();
    // A different password gives the second save something new to write, while the log may still
    // mention the absent store only once over both saves.
    f.Root->AccountSettings()->SetPassword(cPassword + QStringLiteral("!"));
    f.Root->AccountSettings()->SaveProperties();

    const QString stored = IniValue(f.IniPath, QStringLiteral("password"));
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(QString::fromUtf8(ReadFile(f.IniPath)).contains(QStringLiteral("Zeil")));
    // The mask is non-zero as soon as one of the four group or other bits is set, so a single
    // check refuses them together.
    const auto mode = QFile::permissions(f.IniPath);
    EXPECT_TRUE(mode.testFlag(QFileDevice::ReadOwner));
    EXPECT_FALSE(mode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                         QFileDevice::WriteOther));
    EXPECT_EQ(log.Text().count(QStringLiteral("no secret store running")), 1);

    // With the bus away, the file is the only way for these values to reach the second tree.
    TSettings again(f.IniPath, nullptr);
    again.LoadProperties(TSettingsGroups{TSettingsGroup::sgAccount});
    EXPECT_EQ(again.AccountSettings()->EMail(), cMail);
    EXPECT_EQ(again.AccountSettings()->Password(), cPassword + QStringLiteral("!"));
    // cPassword is also the start of the second password, so this one search covers both.
    EXPECT_FALSE(log.Text().contains(cPassword));
}

// The rest needs a Secret Service; ctest runs these once more inside with_keyring.sh.
class AccountSettingsKeyring : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TSecretStore::Available())
            GTEST_SKIP()
                << "no Secret Service on the session bus (run through tests/support/with_keyring.sh)";
    }
    // GoogleTest calls this after a skip in SetUp too, so the clears also run when no store was
    // found.
    void TearDown() override {
        TSecretStore::Clear(cMail);
        TSecretStore::Clear(QStringLiteral("nieuw@example.org"));
    }
};

TEST_F(AccountSettingsKeyring, ThePasswordGoesToTheStoreAndSurvivesARestart) {
    TSettingsFixture f;
    f.Root->AccountSettings()->SetEMail(cMail);
    f.Root->AccountSettings()->SetPassword(cPassword);
    f.Root->AccountSettings()->SaveProperties();

    // IniValue gives an empty string for a missing key as well as for an empty value; either will
    // do here.
    EXPECT_TRUE(IniValue(f.IniPath, QStringLiteral("password")).isEmpty());
    QString secret;
    ASSERT_EQ(TSecretStore::Lookup(cMail, secret), TSecretStore::TResult::srOK);
    EXPECT_EQ(secret, cPassword);

    TSettings again(f.IniPath, nullptr);
    again.LoadProperties(TSettingsGroups{TSettingsGroup::sgAccount});
    EXPECT_EQ(again.AccountSettings()->Password(), cPassword);
}

TEST_F(AccountSettingsKeyring, AnEncipheredPasswordIsMovedOnceAndErasedFromTheIni) {
    QByteArray legacy;
    {
        // The block ends before the next tree is made, which brings the bus back; only the bytes
        // of the old ini are carried out.
        TNoSessionBus noBus;
        TSettingsFixture old;
        old.Root->AccountSettings()->SetEMail(cMail);
        old.Root->AccountSettings()->SetPassword(cPassword);
        old.Root->AccountSettings()->SaveProperties();
        legacy = ReadFile(old.IniPath);
    }
    TSettingsFixture f(legacy);
    // Loading alone must do the move: nothing in this test saves the second tree.
    f.Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgAccount});
    EXPECT_EQ(f.Root->AccountSettings()->Password(), cPassword);
    EXPECT_TRUE(IniValue(f.IniPath, QStringLiteral("password")).isEmpty());
    QString secret;
    ASSERT_EQ(TSecretStore::Lookup(cMail, secret), TSecretStore::TResult::srOK);
    EXPECT_EQ(secret, cPassword);
}

TEST_F(AccountSettingsKeyring, ANewAddressTakesThePasswordAlongAndAnEmptyOneClearsIt) {
    TSettingsFixture f;
    f.Root->AccountSettings()->SetEMail(cMail);
    f.Root->AccountSettings()->SetPassword(cPassword);
    f.Root->AccountSettings()->SaveProperties();
    // Only the address changes. The store is looked up by address, so the save has to write the
    // password under the new one and remove the old entry.
    f.Root->AccountSettings()->SetEMail(QStringLiteral("nieuw@example.org"));
    f.Root->AccountSettings()->SaveProperties();

    QString secret;
    EXPECT_EQ(TSecretStore::Lookup(cMail, secret), TSecretStore::TResult::srNotFound);
    ASSERT_EQ(TSecretStore::Lookup(QStringLiteral("nieuw@example.org"), secret), TSecretStore::TResult::srOK);
    EXPECT_EQ(secret, cPassword);

    f.Root->AccountSettings()->SetPassword(QString());
    f.Root->AccountSettings()->SaveProperties();
    EXPECT_EQ(TSecretStore::Lookup(QStringLiteral("nieuw@example.org"), secret),
              TSecretStore::TResult::srNotFound);
    TSettings again(f.IniPath, nullptr);
    again.LoadProperties(TSettingsGroups{TSettingsGroup::sgAccount});
    EXPECT_TRUE(again.AccountSettings()->Password().isEmpty());
}
