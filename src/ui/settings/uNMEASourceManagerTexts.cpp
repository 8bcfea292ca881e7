/*
 * Turns the state of a source, the outcome of a test and a typed port number into what the user
 * gets to see, without touching a widget. A diagnosis code becomes a Dutch sentence that passes
 * through InlineText; the status line borrows that sentence when a source is not OK, and otherwise
 * picks its wording by the concrete class of the source. The delivery choice and the port cleaning
 * work from their arguments alone. Between calls nothing is kept except two compiled patterns.
 */
#include "uNMEASourceManagerTexts.h"

#include "uDM_Language.h"
#include "uFormat.h"
#include "uNMEASourceKinds.h"
#include "uNMEASource_COM.h"
#include "uNMEASource_File.h"
#include "uNMEASource_Manual.h"
#include "uNMEASource_MouseClick.h"
#include "uNMEASource_WLS.h"

#include <QFileInfo>
#include <QRegularExpression>

QString ConnectivityStatusToLocalText(TConnectivityDiagCode aCode) {
    using C = TConnectivityDiagCode;
    // Stays in place when the switch has no case for the code, so a new enumerator reads as an
    // unknown cause until it gets its own text.
    const char16_t* text = u"Onbekende oorzaak";
    switch (aCode) {
    case C::cdcNotTested:
        text = u"Nog te testen";
        break;
    case C::cdcNoPortName:
        text = u"Geen of onbekende poort";
        break;
    case C::cdcPortNotFound:
        text = u"Poort niet gevonden";
        break;
    case C::cdcAccessDenied:
        text = u"Toegang geweigerd";
        break;
    case C::cdcOpenFail:
        text = u"Poort openen mislukt";
        break;
    case C::cdcScanAborted:
        text = u"Test afgebroken";
        break;
    case C::cdcOpenOkNoNMEA:
        text = u"Poort geopend, maar geen geldige NMEA gevonden";
        break;
    case C::cdcNMEAFound:
        // Leaves before the shared return below; with a break the default text about an unknown
        // cause would be shown for a successful test.
        return QString();
    // The location texts speak of the system's location service: there is no Windows sensor
    // here.
    case C::cdcWLSNoGPSSensorFound:
        text = u"Geen GPS-locatiebron gevonden in de locatiedienst van het systeem.";
        break;
    case C::cdcWLSGPSSensorFound:
        text = u"GPS-locatiebron gevonden. Wachten op fix...";
        break;
    case C::cdcWLSGPSSensorFoundNoFix:
        text = u"GPS-locatiebron gevonden: geen fix ontvangen binnen de testtijd.";
        break;
    case C::cdcWLSFixUnknownQuality:
        text = u"GPS/locatie fix ontvangen: kwaliteit kon niet worden bepaald.";
        break;
    case C::cdcWLSFixPoor:
        text = u"GPS/locatie fix ontvangen: onvoldoende nauwkeurig voor navigatie.";
        break;
    case C::cdcWLSFixUsable:
        text = u"GPS/locatie fix: bruikbaar voor navigatie.";
        break;
    case C::cdcWLSFixGoodGPS:
        text = u"GPS actief. Goede GPS-fix ontvangen.";
        break;
    case C::cdcWLSFixGoodLocation:
        text = u"Locatie-bron actief met goede nauwkeurigheid (geen GPS)";
        break;
    case C::cdcWLSTestStartFailed:
        text = u"GPS-test van de locatiedienst kon niet worden gestart.";
        break;
    case C::cdcTCPNoHost:
        text = u"Geen serveradres opgegeven";
        break;
    case C::cdcTCPNoPort:
        text = u"Geen serverpoort opgegeven";
        break;
    case C::cdcTCPConnectionFailed:
        text = u"Kan geen verbinding maken met de server";
        break;
    case C::cdcTCPNoNMEA:
        text = u"Verbonden met server, maar geen NMEA ontvangen";
        break;
    }
    return InlineText(QString::fromUtf16(text));
}

namespace {

// The three wordings of a serial source's line, by its device type.
QString ByDevice(TDeviceType aType, const char16_t* aGPS, const char16_t* aAIS, const char16_t* aOther) {
    if (aType == TDeviceType::dtGPS)
        return InlineText(QString::fromUtf16(aGPS));
    // A combined GPS and AIS device takes the AIS wording, so it reads "AIS verbonden met ..." and
    // its GPS side is not mentioned.
    if (aType == TDeviceType::dtGPSAIS || aType == TDeviceType::dtAIS)
        return InlineText(QString::fromUtf16(aAIS));
    return InlineText(QString::fromUtf16(aOther));
}

// Serves both halves of SourceStatusLine: the error line that adds the port in brackets, and the
// plain line of a serial source that is OK but neither running nor available.
QString NotConnected(TDeviceType aType) {
    return ByDevice(aType, u"GPS niet verbonden", u"AIS niet verbonden", u"Niet verbonden");
}

} // namespace

TSourceStatusLine SourceStatusLine(TNMEASource& aSource, bool aOK) {
    TSourceStatusLine line;
    const bool running = aSource.GetIsRunning();
    // Null for every source that is not serial; both the error half and the normal half below
    // depend on that test.
    auto* com = dynamic_cast<TNMEASource_COM*>(&aSource);
    if (!aOK) {
        line.IsError = true;
        const TConnectivityDiagCode code = aSource.DiagCode();
        // A port was chosen but is not there, so the device and port say more than the general
        // diagnosis: a GPS on ttyUSB0 with cdcPortNotFound gives "GPS niet verbonden (ttyUSB0)".
        // An empty port and the word "none" both count as no choice and get the general text. An
        // untested source has no diagnosis yet and shows its own message.
        if (com && !com->COMPort().isEmpty() && com->COMPort() != QLatin1String("none") &&
            (code == TConnectivityDiagCode::cdcNoPortName || code == TConnectivityDiagCode::cdcPortNotFound))
            line.Detail =
                Format(QStringLiteral("%s (%s)"), {NotConnected(com->DeviceType()), com->COMPort()});
        else if (code != TConnectivityDiagCode::cdcNotTested)
            line.Detail = ConnectivityStatusToLocalText(code);
        else
            line.Detail = aSource.Message();
        return line;
    }
    if (com) {
        const QString port = com->COMPort();
        const TDeviceType type = com->DeviceType();
        // Running goes before available, so a source that is both reads "ontvangt op" and not
        // "verbonden met".
        if (running)
            line.Detail = Format(
                ByDevice(type, u"GPS ontvangt op %s", u"AIS ontvangt op %s", u"Ontvangt op %s"), {port});
        else if (com->GetAvailable())
            line.Detail =
                Format(ByDevice(type, u"GPS verbonden met %s", u"AIS verbonden met %s", u"Verbonden met %s"),
                       {port});
        else
            line.Detail = NotConnected(type);
    } else if (auto* tcp = dynamic_cast<TNMEASource_TCP*>(&aSource)) {
        line.Detail = Format(running ? InlineText(QStringLiteral("Ontvangt van server op %s"))
                                     : InlineText(QStringLiteral("Verbonden met server op %s")),
                             {tcp->Host()});
    } else if (auto* file = dynamic_cast<TNMEASource_File*>(&aSource)) {
        // Drops the folders to keep the line short: /data/logs/trip.nmea is shown as trip.nmea.
        const QString name = QFileInfo(file->Filename()).fileName();
        line.Detail = running ? Format(InlineText(QStringLiteral("Verwerkt %s")), {name}) : name;
    } else if (dynamic_cast<TNMEASource_Manual*>(&aSource)) {
        line.Detail = running ? InlineText(QStringLiteral("Verwerkt NMEA zinnen"))
                              : InlineText(QStringLiteral("NMEA zinnen beschikbaar"));
    } else if (dynamic_cast<TNMEASource_MouseClick*>(&aSource)) {
        line.Detail = running ? InlineText(QStringLiteral("Actief")) : QString();
    }
    // A source that matches none of the casts above comes back with an empty Detail and IsError
    // false.
    return line;
}

// What the user asked for is never switched off; the test can only add to it. With nothing asked,
// the result follows what was seen.
TDeliveryChoice ChooseDeliveryAfterTest(bool aRequestedNav, bool aRequestedAIS, TTrafficTypes aDetected,
                                        TSentenceTypes aSeen) {
    const bool navSeen = aDetected.Contains(TTrafficType::ttNavigationData);
    const bool aisSeen = aDetected.Contains(TTrafficType::ttAISData);
    const bool vdoSeen = TSentenceTypesHelper::HasVDOSentences(aSeen);
    TDeliveryChoice choice;
    if (aRequestedAIS) {
        // Asking for AIS alone still switches navigation on when the device also sends navigation
        // data or VDO sentences.
        choice.Navigation = aRequestedNav || navSeen || vdoSeen;
        choice.AIS = true;
    } else if (aRequestedNav) {
        choice.Navigation = true;
        // A request for navigation alone keeps AIS off, even when the test did see AIS traffic.
        choice.AIS = false;
    } else {
        choice.Navigation = navSeen || vdoSeen;
        choice.AIS = aisSeen;
    }
    // VDO is a fallback for navigation. AIS asked and only VDO seen sets all three flags; one
    // navigation sentence among those seen makes this flag false and leaves the other two set.
    choice.NavigationFromVDO = choice.Navigation && !TSentenceTypesHelper::HasNAVSentences(aSeen) && vdoSeen;
    return choice;
}

QString CleanTCPPortText(const QString& aText, bool& aChanged) {
    aChanged = false;
    // An empty field is left alone, so the user can clear it before typing another number.
    if (aText.isEmpty())
        return aText;
    bool ok = false;
    const qlonglong value = aText.toLongLong(&ok);
    if (ok) {
        if (value > 65535) {
            aChanged = true;
            return QStringLiteral("65535");
        }
        if (value < 0) {
            aChanged = true;
            return QStringLiteral("0");
        }
        // Returns the text and not the parsed value, so "0080" keeps its zeros and does not count
        // as changed.
        return aText;
    }
    // A number too long for 64 bits is still a number above the range.
    static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]+$"));
    if (digits.match(aText).hasMatch()) {
        aChanged = true;
        return QStringLiteral("65535");
    }
    // The same overflow below zero: without this pattern "-99999999999999999999" would merely lose
    // its last digit instead of becoming "0".
    static const QRegularExpression negative(QStringLiteral("^-[0-9]+$"));
    if (negative.match(aText).hasMatch()) {
        aChanged = true;
        return QStringLiteral("0");
    }
    // One character goes per call: "80a" becomes "80", but "12ab" becomes "12a", which is still no
    // number. A lone "-" ends here too and leaves an empty text.
    aChanged = true;
    return aText.left(aText.size() - 1);
}
