// The masking of MAC addresses (the account's device token is derived from one) and the start
// banner's adapter lines, which name the machine's real adapters.
#include "uLogging.h"
#include "uNetworkIdentityLogger.h"

#include <QNetworkInterface>

#include <gtest/gtest.h>

// The first three octets stay and the rest become "xx", with the separator and letter case of the
// input kept. Six octets are enough for an address and five are not, while a longer hardware
// address is masked to its end.
TEST(NetworkIdentity, MacAddressesKeepOnlyTheMakersOctets) {
    struct {
        const char* Text;
        const char* Masked;
        const char* Why;
    } const cases[] = {
        {"00:1A:2B:3C:4D:5E", "00:1A:2B:xx:xx:xx", "the usual form"},
        {"00-1a-2b-3c-4d-5e", "00-1a-2b-xx-xx-xx", "dashes and lower case keep their form"},
        {"Adapter: eth0 | MAC: 02:FC:00:00:00:01 | IP: 10.0.0.2",
         "Adapter: eth0 | MAC: 02:FC:00:xx:xx:xx | IP: 10.0.0.2", "inside a line"},
        {"a 00:1A:2B:3C:4D:5E and b 11:22:33:44:55:66.", "a 00:1A:2B:xx:xx:xx and b 11:22:33:xx:xx:xx.",
         "two in a line"},
        {"80:00:02:08:fe:80:00:00:00:00:00:00:00:11:22:33:44:55:66:77",
         "80:00:02:xx:xx:xx:xx:xx:xx:xx:xx:xx:xx:xx:xx:xx:xx:xx:xx:xx", "a longer hardware address"},
        {"12:30:45 and 2026-12-30", "12:30:45 and 2026-12-30", "times and dates are no addresses"},
        {"fe80::1:2:3:4:5%eth0", "fe80::1:2:3:4:5%eth0", "nor an IPv6 address"},
        {"{943BF3EA-26A4-4C7B-A9BF-6C18545564D6}", "{943BF3EA-26A4-4C7B-A9BF-6C18545564D6}", "nor a GUID"},
        {"00:1A:2B:3C:4D", "00:1A:2B:3C:4D", "five octets are no address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(MaskMacAddresses(QString::fromLatin1(c.Text)), QString::fromLatin1(c.Masked));
        // MaskSecrets must give the same result, so its other rules may not touch the times, GUIDs
        // and IPv6 texts of this table either.
        EXPECT_EQ(MaskSecrets(QString::fromLatin1(c.Text)), QString::fromLatin1(c.Masked))
            << "every log line";
    }
    EXPECT_EQ(MaskedMacAddress(QStringLiteral("00:1A:2B:3C:4D:5E")), QStringLiteral("00:1A:2B:xx:xx:xx"));
    // MaskedMacAddress expects a single address, so unlike MaskMacAddresses it replaces unknown
    // text instead of passing it on. An empty input stays empty.
    EXPECT_EQ(MaskedMacAddress(QStringLiteral("not a mac")), QStringLiteral("xx"));
    EXPECT_EQ(MaskedMacAddress(QString()), QString());
}

TEST(NetworkIdentity, TheAdapterLinesNameNoFullAddress) {
    // Runs against the adapters of the machine at hand, so the number of checks below varies.
    const QString lines = GetLocalNetworkIdentityLog().join(u'\n');
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        const QString mac = nic.hardwareAddress();
        // Six two-digit octets and five separators make 17 characters. An empty address must be
        // skipped because contains() finds an empty string in any text, which would fail the next
        // check.
        if (mac.size() < 17 || mac == QLatin1String("00:00:00:00:00:00"))
            continue;
        EXPECT_FALSE(lines.contains(mac, Qt::CaseInsensitive)) << lines.toStdString();
        // An adapter may be absent from the lines, so its masked form is required only where a MAC
        // entry with its name exists.
        if (lines.contains(nic.humanReadableName() + QStringLiteral(" | MAC: "))) {
            EXPECT_TRUE(lines.contains(MaskedMacAddress(mac))) << lines.toStdString();
        }
    }
}
