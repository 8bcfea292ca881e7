/*
 * Translates serial port names and line settings between their enum values and the texts used in
 * files and on screen. Port names are built and parsed by rule, while the other settings go
 * through token tables in which an entry's position is the enum value. TokenOf and ValueOf do both
 * directions for all those tables, and each helper adds its own fallback for what the table lacks.
 */
#include "uNMEASource_COM_Types.h"

#include <QStringList>

#include <array>
#include <iterator>

// Holds the numbered ports only, the same range 1 to 254 that FromString accepts.
TCommPorts DefinedCommPorts() {
    TCommPorts ports;
    for (int n = 1; n <= 254; ++n)
        ports.Include(CommPortOf(n));
    return ports;
}

// The two special values are tested first, as they have no COM name. Neither text is read back:
// FromString turns "none" and "custom" alike into spNone.
QString TCommPortHelper::ToString(TCommPort aPort) {
    if (aPort == spNone)
        return QStringLiteral("none");
    if (aPort == spCustom)
        return QStringLiteral("custom");
    return QStringLiteral("COM") + QString::number(CommPortNumber(aPort));
}

TCommPort TCommPortHelper::FromString(const QString& aPort) {
    // Only the exact form "COM<n>" counts: no leading zeros, no other case.
    if (!aPort.startsWith(QLatin1String("COM")) || aPort.size() < 4 || aPort.size() > 6)
        return spNone;
    // The size check above leaves one to three digits, so front() has a character to read and n
    // cannot pass 999.
    const QStringView digits = QStringView(aPort).mid(3);
    if (digits.front() == u'0')
        return spNone;
    int n = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return spNone;
        // For "COM12" n becomes 1, then 1 * 10 + 2 = 12. "COM255" parses to 255 and is refused by
        // the range check below.
        n = n * 10 + (c.unicode() - u'0');
    }
    return n >= 1 && n <= 254 ? CommPortOf(n) : spNone;
}

// Lists the ports by ascending number, whatever order they were added in: COM3 and COM1 give
// "COM1, COM3". An empty set gives an empty text.
QString TCommPortsHelper::AsString(const TCommPorts& aPorts) {
    QString result;
    for (int n = 0; n < 256; ++n) {
        if (!aPorts.Contains(CommPortOf(n)))
            continue;
        const QString text = TCommPortHelper::ToString(CommPortOf(n));
        result = result.isEmpty() ? text : QStringLiteral("%1, %2").arg(result, text);
    }
    return result;
}

namespace {

template <typename E, std::size_t N>
QString TokenOf(const std::array<const char*, N>& aTokens, E aValue, QString aElse) {
    // A value beyond the table yields aElse instead of reading past its end.
    const auto i = static_cast<std::size_t>(aValue);
    return i < N ? QString::fromLatin1(aTokens[i]) : aElse;
}

// The match is exact and case-sensitive, and the first one wins.
template <typename E, std::size_t N>
E ValueOf(const std::array<const char*, N>& aTokens, const QString& aText, E aElse) {
    for (std::size_t i = 0; i < N; ++i)
        if (aText == QLatin1String(aTokens[i]))
            return static_cast<E>(i);
    return aElse;
}

constexpr std::array<const char*, 6> DeviceTokens{"undetermined", "invalid", "gps", "gpsais", "ais", "meteo"};
// The order must follow TBaudRate, and BaudNumbers must stay in step: index 13 is "4800" here and
// 4800 there. "unknown" stands at both ends, so the last value reads back as the first.
constexpr std::array<const char*, 28> BaudTokens{
    "unknown", "50",    "75",    "110",   "134",    "150",    "300",    "600",    "1200",  "1800",
    "2000",    "2400",  "3600",  "4800",  "7200",   "9600",   "10400",  "14400",  "15625", "19200",
    "28800",   "38400", "56000", "57600", "115200", "128000", "256000", "unknown"};
constexpr std::array<int, 28> BaudNumbers{
    0,    50,   75,    110,   134,   150,   300,   600,   1200,  1800,  2000,   2400,   3600,   4800,
    7200, 9600, 10400, 14400, 15625, 19200, 28800, 38400, 56000, 57600, 115200, 128000, 256000, 0};
constexpr std::array<const char*, 6> ParityTokens{"default", "N", "O", "E", "Mark", "Space"};
constexpr std::array<const char*, 9> DataBitsTokens{"default", "4", "5", "6", "7", "8", "9", "16", "16x"};
// These tokens end up in stored sources, so a changed spelling makes older entries fall back. Half
// stop bits use a comma: "1.5" would read as sbDefault.
constexpr std::array<const char*, 4> StopBitsTokens{"default", "1", "1,5", "2"};

} // namespace

QString TDeviceTypeHelper::ToString(TDeviceType aValue) {
    return TokenOf(DeviceTokens, aValue, QString());
}
TDeviceType TDeviceTypeHelper::FromString(const QString& aText) {
    return ValueOf(DeviceTokens, aText, TDeviceType::dtUndetermined);
}

QString TBaudRateHelper::ToString(TBaudRate aValue) {
    return TokenOf(BaudTokens, aValue, QStringLiteral("unknown"));
}
TBaudRate TBaudRateHelper::FromString(const QString& aText) {
    return ValueOf(BaudTokens, aText, TBaudRate::brCustom);
}
// Gives 0 for the values without a fixed rate, so callers must check for it before using the
// number.
int TBaudRateHelper::ToNumber(TBaudRate aValue) {
    const auto i = static_cast<std::size_t>(aValue);
    return i < BaudNumbers.size() ? BaudNumbers[i] : 0;
}

QString TParityHelper::ToString(TParity aValue) {
    return TokenOf(ParityTokens, aValue, QString());
}
TParity TParityHelper::FromString(const QString& aText) {
    return ValueOf(ParityTokens, aText, TParity::paDefault);
}

QString TDatabitsHelper::ToString(TDataBits aValue) {
    return TokenOf(DataBitsTokens, aValue, QString());
}
TDataBits TDatabitsHelper::FromString(const QString& aText) {
    return ValueOf(DataBitsTokens, aText, TDataBits::dbDefault);
}

QString TStopbitsHelper::ToString(TStopBits aValue) {
    return TokenOf(StopBitsTokens, aValue, QString());
}
TStopBits TStopbitsHelper::FromString(const QString& aText) {
    return ValueOf(StopBitsTokens, aText, TStopBits::sbDefault);
}
