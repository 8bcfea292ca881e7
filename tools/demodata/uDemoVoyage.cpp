/*
 * Sails the own ship along a fixed closed route and turns the result into NMEA and AIS text lines.
 * MakeDemoVoyage works in two passes: the first interpolates one position a second and stores it
 * as a fix, the second writes the sentences for each fix and mixes in the reports of the other
 * vessels. The AIS functions pack their fields into TAISBits, whose Payload becomes the text of a
 * sentence, and NMEASentence adds the checksum. Positions follow only from the elapsed seconds, so
 * the same start time and coastline give the same lines. WriteVoyageFile comes last and takes the
 * finished voyage.
 */
#include "uDemoVoyage.h"

#include "uAtomicFile.h"

#include <QTimeZone>

#include <cmath>

namespace {

// Metres per second in one knot, about 0.514.
constexpr double cKnotMs = 1852.0 / 3600.0;

struct TWaypoint {
    double Lat, Lng;
};

// The own ship's round trip, in the open water between Stavoren, Enkhuizen and the
// Afsluitdijk, well clear of every shore.
const std::vector<TWaypoint> cRoute = {
    {52.800, 5.280}, {52.845, 5.235}, {52.885, 5.300}, {52.842, 5.365}, {52.800, 5.280}};
constexpr double cOwnSpeedKn = 6.5;

// Flat-earth conversion with a fixed length per degree, good enough over the few kilometres of a
// leg.
double MetresNorth(double aDLat) {
    return aDLat * 110540.0;
}
// A degree of longitude shrinks with the cosine of the latitude: at 52.8 it is about 67.3 km,
// against 111.3 km at the equator.
double MetresEast(double aDLng, double aLat) {
    return aDLng * 111320.0 * std::cos(aLat * M_PI / 180.0);
}

double Bearing(double aLat1, double aLng1, double aLat2, double aLng2) {
    const double n = MetresNorth(aLat2 - aLat1);
    const double e = MetresEast(aLng2 - aLng1, (aLat1 + aLat2) / 2);
    double b = std::atan2(e, n) * 180.0 / M_PI;
    return b < 0 ? b + 360.0 : b;
}

double Distance(double aLat1, double aLng1, double aLat2, double aLng2) {
    return std::hypot(MetresNorth(aLat2 - aLat1), MetresEast(aLng2 - aLng1, (aLat1 + aLat2) / 2));
}

QString Fixed(double aValue, int aDecimals) {
    return QString::number(aValue, 'f', aDecimals);
}

// ddmm.mmmm,N and dddmm.mmmm,E
QString NMEALat(double aLat) {
    // The sign goes into the hemisphere letter, so the digits come from the absolute value. 52.845
    // gives 52 degrees and 0.845 * 60 = 50.7 minutes: "5250.7000,N". Minutes below 10 need the
    // padding to seven characters, or the degrees could not be told apart from them.
    const double a = std::abs(aLat);
    const int d = int(a);
    return QStringLiteral("%1%2,%3")
        .arg(d, 2, 10, QLatin1Char('0'))
        .arg(Fixed((a - d) * 60.0, 4).rightJustified(7, QLatin1Char('0')))
        .arg(QLatin1Char(aLat < 0 ? 'S' : 'N'));
}
QString NMEALng(double aLng) {
    // As for the latitude, but with three digits for the degrees: 5.28 becomes "00516.8000,E".
    const double a = std::abs(aLng);
    const int d = int(a);
    return QStringLiteral("%1%2,%3")
        .arg(d, 3, 10, QLatin1Char('0'))
        .arg(Fixed((a - d) * 60.0, 4).rightJustified(7, QLatin1Char('0')))
        .arg(QLatin1Char(aLng < 0 ? 'W' : 'E'));
}

// Raises instead of returning a result, so one bad position ends the whole MakeDemoVoyage and no
// partial voyage reaches the caller.
void CheckOnWater(const TDemoCoastline& aCoast, double aLat, double aLng, const QString& aWho) {
    if (aCoast.IsLand(aLat, aLng))
        throw EDemoDataError(
            QStringLiteral("%1 would be on land at %2, %3").arg(aWho, Fixed(aLat, 5), Fixed(aLng, 5)));
}

int SixBitChar(QChar aChar) {
    // Codes 64 to 95 move down to 0 to 31 ("A" becomes 1), while 32 to 63 keep their value ("0"
    // stays 48). Lower case is raised first because the set has none.
    const ushort c = aChar.toUpper().unicode();
    if (c >= 64 && c < 96)
        return c - 64;
    if (c >= 32 && c < 64)
        return c;
    return 0; // "@"
}

} // namespace

QString NMEAChecksum(const QString& aBody) {
    // The leading zero matters, as the checksum is always two hexadecimal digits: a sum of 7 gives
    // "*07".
    std::uint8_t sum = 0;
    for (QChar c : aBody)
        sum ^= std::uint8_t(c.toLatin1());
    return QStringLiteral("*%1").arg(sum, 2, 16, QLatin1Char('0')).toUpper();
}

QString NMEASentence(QChar aStart, const QString& aBody) {
    // The start character stays outside the checksum, so aBody must come without it.
    return aStart + aBody + NMEAChecksum(aBody);
}

void TAISBits::Add(std::uint64_t aValue, int aBits) {
    // Highest bit first: the value 5 in 6 bits is stored as 000101. Bits of aValue above aBits are
    // dropped without an error, so the caller must keep the value in range.
    for (int i = aBits - 1; i >= 0; --i)
        fBits.push_back(((aValue >> i) & 1u) != 0);
}

void TAISBits::AddSigned(std::int64_t aValue, int aBits) {
    // The mask keeps the two's complement in aBits bits: -1 in 8 bits becomes 255. aBits must stay
    // below 64, since a shift by the full width is undefined.
    Add(std::uint64_t(aValue) & ((std::uint64_t(1) << aBits) - 1), aBits);
}

void TAISBits::AddText(const QString& aText, int aChars) {
    // Adds exactly aChars * 6 bits whatever the length of the text, so the fields after it keep
    // their place. Longer text is cut; "LEMMER" in 20 characters gets 14 padding characters.
    for (int i = 0; i < aChars; ++i)
        Add(std::uint64_t(i < aText.size() ? SixBitChar(aText[i]) : 0), 6);
}

QString TAISBits::Payload(int& aFillBits) const {
    // Rounds up to whole characters. The 424 bits of the static data need 71 characters, or 426
    // bits, so aFillBits becomes 2; the 168 bits of a position report fill 28 characters exactly.
    const int chars = (Size() + 5) / 6;
    aFillBits = chars * 6 - Size();
    QString out;
    for (int c = 0; c < chars; ++c) {
        int v = 0;
        for (int b = 0; b < 6; ++b) {
            const int i = c * 6 + b;
            v = (v << 1) | (i < Size() && fBits[std::size_t(i)] ? 1 : 0);
        }
        // Values 0 to 39 become "0" to "W" and 40 to 63 become "`" to "w"; the eight codes between
        // the two ranges are skipped.
        out += QChar(v < 40 ? v + 48 : v + 56);
    }
    return out;
}

QStringList AISPositionReport(const TAISVessel& aVessel, double aLat, double aLng, double aCog, int aSecond) {
    TAISBits bits;
    bits.Add(1, 6);             // message type
    bits.Add(0, 2);             // repeat indicator
    bits.Add(aVessel.MMSI, 30); // MMSI
    bits.Add(0, 4);             // under way using engine
    bits.AddSigned(0, 8);       // rate of turn
    // In tenths of a knot: 8.5 is sent as 85.
    bits.Add(std::uint64_t(std::lround(aVessel.SpeedKn * 10)), 10);
    bits.Add(1, 1);                                    // position accuracy
    bits.AddSigned(std::llround(aLng * 600000.0), 28); // 1/10000 minute
    bits.AddSigned(std::llround(aLat * 600000.0), 27);
    // The remainder is taken after rounding, because 359.97 rounds to 3600 tenths, which has to be
    // sent as 0.
    bits.Add(std::uint64_t(std::lround(aCog * 10)) % 3600, 12);
    bits.Add(std::uint64_t(std::lround(aCog)) % 360, 9); // true heading
    bits.Add(std::uint64_t(aSecond % 60), 6);            // time stamp
    bits.Add(0, 2);                                      // manoeuvre
    bits.Add(0, 3);                                      // spare
    bits.Add(0, 1);                                      // RAIM
    bits.Add(0, 19);                                     // radio status
    int fill = 0;
    const QString payload = bits.Payload(fill);
    return {NMEASentence(u'!', QStringLiteral("AIVDM,1,1,,A,%1,%2").arg(payload).arg(fill))};
}

QStringList AISStaticData(const TAISVessel& aVessel, int aSequence) {
    TAISBits bits;
    bits.Add(5, 6);
    bits.Add(0, 2);
    bits.Add(aVessel.MMSI, 30);
    bits.Add(0, 2);  // AIS version
    bits.Add(0, 30); // IMO number: none
    bits.AddText(aVessel.CallSign, 7);
    bits.AddText(aVessel.Name, 20);
    bits.Add(std::uint64_t(aVessel.ShipType), 8);
    // Places the position's reference point two thirds of the length behind the bow. The stern
    // part is the remainder and not a second division, so both add up to the length: 86 gives 57
    // and 29. The beam is split the same way, 9 into 4 and 5.
    const int bow = aVessel.Length * 2 / 3;
    bits.Add(std::uint64_t(bow), 9);
    bits.Add(std::uint64_t(aVessel.Length - bow), 9);
    bits.Add(std::uint64_t(aVessel.Beam / 2), 6);
    bits.Add(std::uint64_t(aVessel.Beam - aVessel.Beam / 2), 6);
    bits.Add(1, 4); // GPS
    bits.Add(0, 4); // ETA month, day, hour, minute: not available
    bits.Add(0, 5);
    bits.Add(24, 5);
    bits.Add(60, 6);
    bits.Add(std::uint64_t(std::lround(aVessel.Draught * 10)), 8);
    bits.AddText(aVessel.Destination, 20);
    bits.Add(0, 1); // DTE ready
    bits.Add(0, 1); // spare
    int fill = 0;
    const QString payload = bits.Payload(fill);
    // The payload of 71 characters splits into 60 and 11. With a one-digit sequence number the
    // first sentence is then 82 characters long including CR LF, the NMEA 0183 maximum. Its 60
    // characters are completely used, so it states 0 fill bits and only the second carries the
    // real number.
    const QString first = payload.left(60);
    const QString second = payload.mid(60);
    return {NMEASentence(u'!', QStringLiteral("AIVDM,2,1,%1,A,%2,0").arg(aSequence).arg(first)),
            NMEASentence(u'!', QStringLiteral("AIVDM,2,2,%1,A,%2,%3").arg(aSequence).arg(second).arg(fill))};
}

// The table is built at the first call and lives until the program ends, so the reference stays
// valid. The values are matched to the fields of TAISVessel by order alone: reordering that struct
// means reordering these rows.
const std::vector<TAISVessel>& DemoVessels() {
    static const std::vector<TAISVessel> vessels = {
        {244690123, QStringLiteral("JOHANNA"), QStringLiteral("PD4567"), 79, 86, 9, 2.6,
         QStringLiteral("LEMMER"), 8.5, 52.760, 5.360, 52.950, 5.290},
        {244710456, QStringLiteral("DE VRIJHEID"), QStringLiteral("PE7788"), 36, 12, 4, 1.4,
         QStringLiteral("STAVOREN"), 5.0, 52.860, 5.400, 52.810, 5.220},
        {244730789, QStringLiteral("STAVOREN EXPRESS"), QStringLiteral("PF1234"), 60, 38, 8, 1.8,
         QStringLiteral("ENKHUIZEN"), 11.0, 52.870, 5.335, 52.745, 5.315},
    };
    return vessels;
}

std::vector<QPointF> DemoVoyageWaypoints() {
    std::vector<QPointF> result;
    // The latitude goes into x and the longitude into y, the reverse of the usual map axes.
    for (const TWaypoint& w : cRoute)
        result.emplace_back(w.Lat, w.Lng);
    return result;
}

TDemoVoyage MakeDemoVoyage(const TDemoCoastline& aCoast, const QDateTime& aStartUTC) {
    TDemoVoyage voyage;
    const QDateTime start = aStartUTC.toUTC();
    // The own ship along the legs, one fix a second.
    const double step = cOwnSpeedKn * cKnotMs;
    std::size_t leg = 0;
    double along = 0;
    // Ends when the last leg is used up. Comparing leg + 1 with the size avoids subtracting from
    // an unsigned number.
    for (int second = 0; leg + 1 < cRoute.size(); ++second) {
        const TWaypoint& a = cRoute[leg];
        const TWaypoint& b = cRoute[leg + 1];
        const double length = Distance(a.Lat, a.Lng, b.Lat, b.Lng);
        // Carries the overshoot into the next leg, so the speed stays even around a corner. The
        // first leg is about 5823 m at 3.34 m a second: second 1742 stands at 5825.1 m and becomes
        // 2.1 m on the second leg. The decrement cancels the loop's increment, so no second is
        // skipped and the index of a fix equals its second.
        if (along > length) {
            along -= length;
            ++leg;
            --second;
            continue;
        }
        const double f = along / length;
        TVoyageFix fix;
        fix.Time = start.addSecs(second);
        fix.Lat = a.Lat + (b.Lat - a.Lat) * f;
        fix.Lng = a.Lng + (b.Lng - a.Lng) * f;
        // Only the reported speed wavers, by at most 0.3 knots; the distance covered uses the
        // constant speed.
        fix.SpeedKn = cOwnSpeedKn + 0.3 * std::sin(second / 37.0);
        fix.Course = Bearing(a.Lat, a.Lng, b.Lat, b.Lng);
        // Swings up to 2 degrees either side of the course. Adding 360 before the remainder keeps
        // the result from going negative.
        fix.Heading = std::fmod(fix.Course + 2.0 * std::sin(second / 11.0) + 360.0, 360.0);
        CheckOnWater(aCoast, fix.Lat, fix.Lng, QStringLiteral("the own ship"));
        voyage.Fixes.push_back(fix);
        along += step;
    }

    const auto& vessels = DemoVessels();
    int sequence = 0;
    for (std::size_t i = 0; i < voyage.Fixes.size(); ++i) {
        const TVoyageFix& fix = voyage.Fixes[i];
        const int second = int(i);
        const QString time = fix.Time.toString(QStringLiteral("HHmmss")) + QStringLiteral(".00");
        const QString date = fix.Time.toString(QStringLiteral("ddMMyy"));
        const QString lat = NMEALat(fix.Lat), lng = NMEALng(fix.Lng);
        voyage.Lines << NMEASentence(
            u'$', QStringLiteral("GPRMC,%1,A,%2,%3,%4,%5,%6,,,A")
                      .arg(time, lat, lng, Fixed(fix.SpeedKn, 1), Fixed(fix.Course, 1), date));
        voyage.Lines << NMEASentence(
            u'$', QStringLiteral("GPGGA,%1,%2,%3,1,09,0.9,1.2,M,47.0,M,,").arg(time, lat, lng));
        voyage.Lines << NMEASentence(
            u'$', QStringLiteral("GPVTG,%1,T,,M,%2,N,%3,K,A")
                      .arg(Fixed(fix.Course, 1), Fixed(fix.SpeedKn, 1), Fixed(fix.SpeedKn * 1.852, 1)));
        voyage.Lines << NMEASentence(u'$', QStringLiteral("HEHDT,%1,T").arg(Fixed(fix.Heading, 1)));
        // Weather: falling pressure and a veering south-westerly.
        const double bar = 1.0132 - 0.0004 * second / 3600.0;
        const double windDir = std::fmod(235.0 + 5.0 * std::sin(second / 300.0), 360.0);
        const double windKn = 12.0 + 2.0 * std::sin(second / 90.0);
        // The pressure is given twice, in inches of mercury and in bar: at the start 1.0132 bar is
        // 29.92 inches. The second direction is the magnetic one, 2 degrees below the true one.
        voyage.Lines << NMEASentence(u'$',
                                     QStringLiteral("WIMDA,%1,I,%2,B,18.5,C,17.0,C,,,,C,%3,T,%4,M,%5,N,%6,M")
                                         .arg(Fixed(bar * 29.5300, 2), Fixed(bar, 4), Fixed(windDir, 1),
                                              Fixed(std::fmod(windDir - 2.0 + 360.0, 360.0), 1),
                                              Fixed(windKn, 1), Fixed(windKn * cKnotMs, 1)));
        // Each vessel reports its position every ten seconds, its name every six minutes.
        for (std::size_t v = 0; v < vessels.size(); ++v) {
            const TAISVessel& vessel = vessels[v];
            // The shift of 3 seconds per vessel spreads the reports: the first vessel reports at
            // seconds 0, 10, 20, the second at 7, 17 and the third at 4, 14.
            if ((second + int(v) * 3) % 10 != 0)
                continue;
            const double leg = Distance(vessel.Lat1, vessel.Lng1, vessel.Lat2, vessel.Lng2);
            // Position within one round trip of two leg lengths. The offset starts the vessels at
            // 0, 30 and 60 percent of their own leg.
            const double travelled =
                std::fmod(vessel.SpeedKn * cKnotMs * second + leg * 0.3 * double(v), 2 * leg);
            const bool back = travelled > leg;
            // On the way back the fraction runs down again: after 1.25 legs it is 0.75, counted
            // from the first point.
            const double f = back ? 2 - travelled / leg : travelled / leg;
            const double vlat = vessel.Lat1 + (vessel.Lat2 - vessel.Lat1) * f;
            const double vlng = vessel.Lng1 + (vessel.Lng2 - vessel.Lng1) * f;
            CheckOnWater(aCoast, vlat, vlng, vessel.Name);
            const double cog = back ? Bearing(vessel.Lat2, vessel.Lng2, vessel.Lat1, vessel.Lng1)
                                    : Bearing(vessel.Lat1, vessel.Lng1, vessel.Lat2, vessel.Lng2);
            // Can sit inside the ten-second test because 360 is a multiple of 10. The sequence
            // number ties the two fragments of one message together and wraps after 9 to remain
            // one digit.
            if ((second + int(v) * 3) % 360 == 0) {
                const QStringList parts = AISStaticData(vessel, sequence);
                sequence = (sequence + 1) % 10;
                voyage.Lines << parts;
                voyage.AISSentences += int(parts.size());
            }
            voyage.Lines << AISPositionReport(vessel, vlat, vlng, cog, second);
            ++voyage.AISSentences;
        }
    }
    return voyage;
}

void WriteVoyageFile(const QString& aFilename, const TDemoVoyage& aVoyage) {
    // The join puts CR LF only between the lines, so the last line gets its own. A failed write is
    // raised with the reason from WriteFileAtomically.
    QString error;
    if (!WriteFileAtomically(aFilename,
                             (aVoyage.Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1(),
                             &error))
        throw EDemoDataError(QStringLiteral("cannot write %1: %2").arg(aFilename, error));
}
