// What the source manager writes about a source (the status line of its list item per kind
// and state, the diagnosis texts), the delivery a test chooses, and the cleaning of a typed
// TCP port.

#include "uNMEASourceKinds.h"
#include "uNMEASourceManagerTexts.h"
#include "uNMEASource_COM.h"
#include "uNMEASource_File.h"
#include "uNMEASource_Manual.h"
#include "uNMEASource_MouseClick.h"
#include "uNMEASource_WLS.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Checks the source manager's texts and choices with tables of input and expected result. Small
// factories build a source of each kind, the test sets its running state or its diagnosis code and
// message, and SourceStatusLine turns that into the detail text and the error flag. The diagnosis
// texts, the delivery choice and the port cleaning are called directly, without a source. The rows
// carry a short reason or the typed text, which SCOPED_TRACE prints with a failure.
std::unique_ptr<TNMEASource> COM(TDeviceType aType, bool aPortAvailable, const QString& aPort = "COM3") {
    auto s = std::make_unique<TNMEASource_COM>();
    s->SetDeviceType(aType);
    s->SetCOMPort(aPort);
    s->SetPortAvailable(aPortAvailable);
    return s;
}

// The status lines are expected to name the host only; the port number does not appear in them.
std::unique_ptr<TNMEASource> TCP() {
    auto s = std::make_unique<TNMEASource_TCP>();
    s->SetHost("192.168.1.10");
    s->SetPort(10110);
    return s;
}

// The folders are there to be dropped: the status line must show just rondje.nmea.
std::unique_ptr<TNMEASource> File() {
    auto s = std::make_unique<TNMEASource_File>();
    s->SetFilename("/home/schipper/logs/rondje.nmea");
    return s;
}

} // namespace

// For a serial source the device type picks the prefix: GPS, AIS (also for both together) or none.
// Running or not, and for a stopped source whether its port is there, pick the rest. So a stopped
// dtAIS source without its port gives "AIS niet verbonden", and a running dtMeteo source gives
// "Ontvangt op COM3".
TEST(SourceStatusLine, DetailPerKindAndState) {
    const struct {
        const char* Why;
        // Holds a factory and not a source, so each row starts with a fresh one. Both the lambdas
        // and the plain functions TCP and File fit in it.
        std::function<std::unique_ptr<TNMEASource>()> Make;
        bool Running;
        const char* Detail;
    } cases[] = {
        {"running GPS", [] { return COM(TDeviceType::dtGPS, true); }, true, "GPS ontvangt op COM3"},
        {"running AIS", [] { return COM(TDeviceType::dtAIS, true); }, true, "AIS ontvangt op COM3"},
        {"running GPS+AIS counts as AIS", [] { return COM(TDeviceType::dtGPSAIS, true); }, true,
         "AIS ontvangt op COM3"},
        {"running other serial", [] { return COM(TDeviceType::dtMeteo, true); }, true, "Ontvangt op COM3"},
        {"stopped GPS, port there", [] { return COM(TDeviceType::dtGPS, true); }, false,
         "GPS verbonden met COM3"},
        {"stopped AIS, port there", [] { return COM(TDeviceType::dtAIS, true); }, false,
         "AIS verbonden met COM3"},
        {"stopped other, port there", [] { return COM(TDeviceType::dtUndetermined, true); }, false,
         "Verbonden met COM3"},
        {"stopped GPS, port gone", [] { return COM(TDeviceType::dtGPS, false); }, false,
         "GPS niet verbonden"},
        {"stopped AIS, port gone", [] { return COM(TDeviceType::dtAIS, false); }, false,
         "AIS niet verbonden"},
        {"stopped other, port gone", [] { return COM(TDeviceType::dtUndetermined, false); }, false,
         "Niet verbonden"},
        {"running TCP", TCP, true, "Ontvangt van server op 192.168.1.10"},
        {"stopped TCP", TCP, false, "Verbonden met server op 192.168.1.10"},
        {"running file shows the name without folder", File, true, "Verwerkt rondje.nmea"},
        {"stopped file", File, false, "rondje.nmea"},
        {"running manual", [] { return std::unique_ptr<TNMEASource>(new TNMEASource_Manual); }, true,
         "Verwerkt NMEA zinnen"},
        {"stopped manual", [] { return std::unique_ptr<TNMEASource>(new TNMEASource_Manual); }, false,
         "NMEA zinnen beschikbaar"},
        {"running mouse", [] { return std::unique_ptr<TNMEASource>(new TNMEASource_MouseClick); }, true,
         "Actief"},
        {"stopped mouse", [] { return std::unique_ptr<TNMEASource>(new TNMEASource_MouseClick); }, false, ""},
        {"location source", [] { return std::unique_ptr<TNMEASource>(new TNMEASource_WLS); }, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        auto source = c.Make();
        source->SetIsRunning(c.Running);
        // The second argument decides the error flag: true here, false in the error test below. A
        // port that is gone is therefore no error by itself.
        const TSourceStatusLine line = SourceStatusLine(*source, true);
        EXPECT_EQ(line.Detail, QString::fromUtf8(c.Detail));
        EXPECT_FALSE(line.IsError);
    }
}

// For a serial source the codes cdcPortNotFound and cdcNoPortName give the device type with the
// port name in brackets. A port called "none" has no name worth showing, so it falls back to the
// diagnosis text, as other codes do.
TEST(SourceStatusLine, ErrorsNameThePortOrTheDiagnosis) {
    using C = TConnectivityDiagCode;
    const struct {
        const char* Why;
        std::function<std::unique_ptr<TNMEASource>()> Make;
        C Code;
        const char* Detail;
    } cases[] = {
        {"a missing port is named", [] { return COM(TDeviceType::dtGPS, false); }, C::cdcPortNotFound,
         "GPS niet verbonden (COM3)"},
        {"no port name, but one set", [] { return COM(TDeviceType::dtAIS, false); }, C::cdcNoPortName,
         "AIS niet verbonden (COM3)"},
        {"port \"none\" gives the diagnosis", [] { return COM(TDeviceType::dtGPS, false, "none"); },
         C::cdcNoPortName, "Geen of onbekende poort"},
        {"other serial failure", [] { return COM(TDeviceType::dtGPS, false); }, C::cdcAccessDenied,
         "Toegang geweigerd"},
        {"TCP without NMEA", TCP, C::cdcTCPNoNMEA, "Verbonden met server, maar geen NMEA ontvangen"},
        {"not tested: the source's own message", File, C::cdcNotTested, "Bestand niet gevonden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        auto source = c.Make();
        source->SetDiagCode(c.Code);
        // Every row gets this message, but only the one with cdcNotTested may show it. In the
        // others the port or the diagnosis must win.
        source->SetMessage("Bestand niet gevonden");
        const TSourceStatusLine line = SourceStatusLine(*source, false);
        EXPECT_EQ(line.Detail, QString::fromUtf8(c.Detail));
        EXPECT_TRUE(line.IsError);
    }
}

TEST(ConnectivityStatusToLocalText, EveryCodeHasItsText) {
    using C = TConnectivityDiagCode;
    EXPECT_EQ(ConnectivityStatusToLocalText(C::cdcNotTested), "Nog te testen");
    EXPECT_EQ(ConnectivityStatusToLocalText(C::cdcOpenOkNoNMEA),
              "Poort geopend, maar geen geldige NMEA gevonden");
    // Found NMEA leaves nothing to explain, so this text is empty.
    EXPECT_TRUE(ConnectivityStatusToLocalText(C::cdcNMEAFound).isEmpty());
    EXPECT_EQ(ConnectivityStatusToLocalText(C::cdcTCPConnectionFailed),
              "Kan geen verbinding maken met de server");
    // A number outside the known codes must still give a readable text.
    EXPECT_EQ(ConnectivityStatusToLocalText(static_cast<C>(200)), "Onbekende oorzaak");
    // The location texts speak of the system's location service, never of a Windows sensor.
    for (int code = int(C::cdcWLSNoGPSSensorFound); code <= int(C::cdcWLSTestStartFailed); ++code) {
        const QString text = ConnectivityStatusToLocalText(static_cast<C>(code));
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(text.contains("Windows")) << text.toStdString();
    }
}

// What was asked is always delivered, and what was seen can only add to it. Asking for navigation
// alone ignores AIS that was seen. Asking for AIS adds navigation when that was seen too: nav +
// ais with gps + vdm gives both. With nothing asked, the traffic seen decides alone, and seeing
// nothing gives nothing.
TEST(ChooseDeliveryAfterTest, TableOfRequestsAndWhatWasSeen) {
    const TTrafficTypes nav{TTrafficType::ttNavigationData};
    const TTrafficTypes ais{TTrafficType::ttAISData};
    const TSentenceTypes gps{TSentenceType::stRMC, TSentenceType::stGGA};
    const TSentenceTypes vdm{TSentenceType::stVDM};
    // VDO goes with navigation traffic in the rows below. It becomes the source of navigation only
    // when no GPS sentence was seen: vdo alone sets NavigationFromVDO, gps + vdo does not.
    const TSentenceTypes vdo{TSentenceType::stVDO};
    const struct {
        const char* Why;
        bool ReqNav, ReqAIS;
        TTrafficTypes Detected;
        TSentenceTypes Seen;
        // The expected choice, in the order navigation, AIS, navigation from VDO.
        bool Nav, AIS, VDO;
    } cases[] = {
        {"nav only stays nav only, whatever was seen", true, false, ais, vdm, true, false, false},
        {"AIS asked, nothing else seen", false, true, ais, vdm, false, true, false},
        {"AIS asked, navigation seen too", false, true, nav + ais, gps + vdm, true, true, false},
        {"AIS asked with nav", true, true, ais, vdm, true, true, false},
        {"AIS asked, own ship from VDO", false, true, nav, vdo, true, true, true},
        {"nothing asked, GPS seen", false, false, nav, gps, true, false, false},
        {"nothing asked, AIS seen", false, false, ais, vdm, false, true, false},
        {"nothing asked, VDO only", false, false, nav, vdo, true, false, true},
        {"nothing asked, GPS and VDO: GPS wins", false, false, nav, gps + vdo, true, false, false},
        {"nothing asked, nothing seen", false, false, TTrafficTypes(), TSentenceTypes(), false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        const TDeliveryChoice d = ChooseDeliveryAfterTest(c.ReqNav, c.ReqAIS, c.Detected, c.Seen);
        EXPECT_EQ(d.Navigation, c.Nav);
        EXPECT_EQ(d.AIS, c.AIS);
        EXPECT_EQ(d.NavigationFromVDO, c.VDO);
    }
}

// The text is cut to digits and the number held within 0 to 65535: "12a" becomes "12", "70000"
// becomes "65535", and "-5" becomes "0" and not "5". The row of twenty nines does not fit in 64
// bits, so it must end at the upper limit and not wrap around to some other number.
TEST(CleanTCPPortText, OutOfRangeAndLetters) {
    const struct {
        const char* Typed;
        const char* Result;
        // Tells an untouched text from a corrected one. Both "" and "a" end up empty, but only the
        // second counts as changed.
        bool Changed;
    } cases[] = {
        {"10110", "10110", false}, {"70000", "65535", true},
        {"-5", "0", true},         {"12a", "12", true},
        {"", "", false},           {"0", "0", false},
        {"65535", "65535", false}, {"99999999999999999999", "65535", true},
        {"a", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        // The function reports through this variable, so each row starts it at false again.
        bool changed = false;
        EXPECT_EQ(CleanTCPPortText(QString::fromLatin1(c.Typed), changed), QString::fromLatin1(c.Result));
        EXPECT_EQ(changed, c.Changed);
    }
}
