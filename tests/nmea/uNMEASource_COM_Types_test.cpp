/*
 * Pins down how port names and line settings are turned into text and back, including what unknown
 * text becomes. No error is reported by these conversions: input that does not match falls back to
 * a fixed member, and that member differs by type. Port names end up as spNone, parities and stop
 * bits as their default, and baud rates as custom or default depending on the text.
 */
#include "uNMEASource_COM_Types.h"

#include <gtest/gtest.h>

// Numbers from 1 to 254 are accepted, without leading zeros, spaces, other letter case or trailing
// text. ToString also writes "none" and "custom", but "custom" does not survive the way back: it
// reads as spNone.
TEST(CommPortHelper, NamesReadBackOnlyInTheirExactForm) {
    struct {
        const char* Text;
        TCommPort Port;
    } cases[] = {
        {"COM3", CommPortOf(3)},
        {"COM1", CommPortOf(1)},
        {"COM254", CommPortOf(254)},
        {"com3", spNone},
        {"COM0", spNone},
        {"COM255", spNone},
        {"COM03", spNone},
        {"none", spNone},
        {"custom", spNone},
        {"", spNone},
        {" COM3", spNone},
        {"COM3x", spNone},
        {"COM", spNone},
        {"COM99999999", spNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TCommPortHelper::FromString(QString::fromLatin1(c.Text)), c.Port);
    }
    EXPECT_EQ(TCommPortHelper::ToString(spNone), "none");
    EXPECT_EQ(TCommPortHelper::ToString(spCustom), "custom");
    EXPECT_EQ(TCommPortHelper::ToString(CommPortOf(12)), "COM12");
}

TEST(CommPortsHelper, SetsJoinInOrdinalOrder) {
    EXPECT_EQ(TCommPortsHelper::AsString(TCommPorts()), "");
    EXPECT_EQ(TCommPortsHelper::AsString(TCommPorts{CommPortOf(7), CommPortOf(3)}), "COM3, COM7");
    // The 254 members are COM1 to COM254; the two special values are left out.
    const TCommPorts all = DefinedCommPorts();
    EXPECT_EQ(all.Count(), 254);
    EXPECT_FALSE(all.Contains(spNone));
    EXPECT_FALSE(all.Contains(spCustom));
    EXPECT_TRUE(all.Contains(CommPortOf(254)));
}

TEST(LineSettingHelpers, TokensAndFallbacks) {
    // Baud rates have two fallbacks. Empty text and unlisted numbers such as 12345 become
    // brCustom, while the word "unknown" becomes brDefault.
    EXPECT_EQ(TBaudRateHelper::FromString(""), TBaudRate::brCustom);
    EXPECT_EQ(TBaudRateHelper::FromString("unknown"), TBaudRate::brDefault);
    EXPECT_EQ(TBaudRateHelper::FromString("38400"), TBaudRate::br38400);
    // The token is a whole number although the member stands for 134.5.
    EXPECT_EQ(TBaudRateHelper::FromString("134"), TBaudRate::br134_5);
    EXPECT_EQ(TBaudRateHelper::FromString("12345"), TBaudRate::brCustom);
    EXPECT_EQ(TBaudRateHelper::ToString(TBaudRate::brCustom), "unknown");
    // A value outside the enumeration must still give a text: "unknown" for baud rates, empty for
    // device types.
    EXPECT_EQ(TBaudRateHelper::ToString(static_cast<TBaudRate>(200)), "unknown");
    EXPECT_EQ(TBaudRateHelper::ToString(TBaudRate::br4800), "4800");
    EXPECT_EQ(TBaudRateHelper::ToNumber(TBaudRate::br38400), 38400);

    EXPECT_EQ(TStopbitsHelper::ToString(TStopBits::sb1_5), "1,5");
    EXPECT_EQ(TStopbitsHelper::FromString("1,5"), TStopBits::sb1_5);
    // The token has a decimal comma; the form with a point is not recognised and gives the
    // default.
    EXPECT_EQ(TStopbitsHelper::FromString("1.5"), TStopBits::sbDefault);
    EXPECT_EQ(TParityHelper::FromString("N"), TParity::paNone);
    EXPECT_EQ(TParityHelper::FromString("n"), TParity::paDefault);
    EXPECT_EQ(TParityHelper::ToString(TParity::paSpace), "Space");
    EXPECT_EQ(TDatabitsHelper::FromString("16x"), TDataBits::db16x);
    EXPECT_EQ(TDatabitsHelper::FromString(""), TDataBits::dbDefault);
    EXPECT_EQ(TDeviceTypeHelper::FromString("gpsais"), TDeviceType::dtGPSAIS);
    EXPECT_EQ(TDeviceTypeHelper::FromString(""), TDeviceType::dtUndetermined);
    EXPECT_EQ(TDeviceTypeHelper::ToString(TDeviceType::dtMeteo), "meteo");
    EXPECT_EQ(TDeviceTypeHelper::ToString(static_cast<TDeviceType>(9)), "");

    // Every member's token reads back as that member, apart from the two baud rates that
    // share "unknown".
    for (int i = 1; i <= static_cast<int>(TBaudRate::br256000); ++i) {
        // Counting starts at 1 because brCustom could not pass this check: it is written as
        // "unknown", which reads back as brDefault.
        const auto rate = static_cast<TBaudRate>(i);
        EXPECT_EQ(TBaudRateHelper::FromString(TBaudRateHelper::ToString(rate)), rate) << i;
    }
}
