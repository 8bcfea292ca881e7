#pragma once

// The demo's recorded voyage: a round trip over the open IJsselmeer as an NMEA 0183 file,
// one fix a second (RMC, GGA, VTG, HDT and MDA), with the AIS messages (types 1 and 5) of a
// few other vessels. Every position is checked against the chart's land: a voyage that would
// touch land is refused.

#include "uDemoCoastline.h"

#include <QDateTime>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// "*hh": the XOR of every character between the leading "$" or "!" and the "*".
QString NMEAChecksum(const QString& aBody);
// "$" or "!" + body + checksum.
QString NMEASentence(QChar aStart, const QString& aBody);

// A bit string for AIS messages, six bits to a payload character.
class TAISBits {
public:
    void Add(std::uint64_t aValue, int aBits);
    void AddSigned(std::int64_t aValue, int aBits);
    // Text in the AIS six-bit character set, padded with "@" to aChars characters.
    void AddText(const QString& aText, int aChars);
    int Size() const { return int(fBits.size()); }
    // The armoured payload and the number of fill bits of the last character.
    QString Payload(int& aFillBits) const;

private:
    std::vector<bool> fBits;
};

struct TAISVessel {
    std::uint32_t MMSI = 0;
    QString Name;
    QString CallSign;
    int ShipType = 0; // ITU ship and cargo type
    int Length = 0;   // metres
    int Beam = 0;     // metres
    double Draught = 0;
    QString Destination;
    double SpeedKn = 0;
    // The vessel sails from the first to the second point and back, again and again.
    double Lat1 = 0, Lng1 = 0, Lat2 = 0, Lng2 = 0;
};

// "!AIVDM" sentences of a position report (type 1) or of static and voyage data (type 5,
// two fragments with message number aSequence 0 … 9).
QStringList AISPositionReport(const TAISVessel& aVessel, double aLat, double aLng, double aCog, int aSecond);
QStringList AISStaticData(const TAISVessel& aVessel, int aSequence);

struct TVoyageFix {
    QDateTime Time;
    double Lat = 0;
    double Lng = 0;
    double SpeedKn = 0;
    double Course = 0;
    double Heading = 0;
};

struct TDemoVoyage {
    std::vector<TVoyageFix> Fixes;
    QStringList Lines;
    int AISSentences = 0;
};

// The round trip of the demo from aStartUTC on, its fixes and every line of the file. Raises
// EDemoDataError when a position of the own ship or of a vessel lies on land.
TDemoVoyage MakeDemoVoyage(const TDemoCoastline& aCoast, const QDateTime& aStartUTC);
// The voyage's turning points, (latitude, longitude), from departure back to it.
std::vector<QPointF> DemoVoyageWaypoints();
const std::vector<TAISVessel>& DemoVessels();
// Writes the lines with CR LF (atomically).
void WriteVoyageFile(const QString& aFilename, const TDemoVoyage& aVoyage);
