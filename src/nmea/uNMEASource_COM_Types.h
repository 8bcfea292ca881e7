#pragma once

// Serial port numbers, the device kinds a detection can find and the line settings of a
// serial source, with the text tokens they have in the source profile file.

#include <QString>

#include <bitset>
#include <cstdint>
#include <initializer_list>

// spCOM1 .. spCOM254 carry their COM number as ordinal.
enum class TCommPort : std::uint8_t { spNone = 0, spCustom = 255 };

constexpr TCommPort spNone = TCommPort::spNone;
constexpr TCommPort spCustom = TCommPort::spCustom;
constexpr TCommPort CommPortOf(int aNumber) {
    return static_cast<TCommPort>(static_cast<std::uint8_t>(aNumber));
}
constexpr int CommPortNumber(TCommPort aPort) {
    return static_cast<int>(aPort);
}
constexpr bool IsDefinedCommPort(TCommPort aPort) {
    return CommPortNumber(aPort) >= 1 && CommPortNumber(aPort) <= 254;
}

// A set of ports, one bit for each of the 256 values.
class TCommPorts {
public:
    TCommPorts() = default;
    TCommPorts(std::initializer_list<TCommPort> aPorts) {
        for (TCommPort p : aPorts)
            Include(p);
    }
    bool Contains(TCommPort aPort) const { return fBits.test(CommPortNumber(aPort)); }
    TCommPorts& Include(TCommPort aPort) {
        fBits.set(CommPortNumber(aPort));
        return *this;
    }
    TCommPorts& Exclude(TCommPort aPort) {
        fBits.reset(CommPortNumber(aPort));
        return *this;
    }
    bool IsEmpty() const { return fBits.none(); }
    int Count() const { return static_cast<int>(fBits.count()); }
    bool operator==(const TCommPorts& o) const = default;

private:
    std::bitset<256> fBits;
};

// Every port from COM1 to COM254.
TCommPorts DefinedCommPorts();

struct TCommPortHelper {
    // "none", "COM<n>", "custom".
    static QString ToString(TCommPort aPort);
    // The defined port whose text equals aPort exactly; spNone for any other text.
    static TCommPort FromString(const QString& aPort);
};

struct TCommPortsHelper {
    // The port texts in ordinal order joined by ", ".
    static QString AsString(const TCommPorts& aPorts);
};

enum class TDeviceType : std::uint8_t { dtUndetermined, dtInvalid, dtGPS, dtGPSAIS, dtAIS, dtMeteo };

enum class TBaudRate : std::uint8_t {
    brDefault,
    br50,
    br75,
    br110,
    br134_5,
    br150,
    br300,
    br600,
    br1200,
    br1800,
    br2000,
    br2400,
    br3600,
    br4800,
    br7200,
    br9600,
    br10400,
    br14400,
    br15625,
    br19200,
    br28800,
    br38400,
    br56000,
    br57600,
    br115200,
    br128000,
    br256000,
    brCustom
};
enum class TParity : std::uint8_t { paDefault, paNone, paOdd, paEven, paMark, paSpace };
enum class TDataBits : std::uint8_t { dbDefault, db4, db5, db6, db7, db8, db9, db16, db16x };
enum class TStopBits : std::uint8_t { sbDefault, sb1, sb1_5, sb2 };

// ToString gives the file token; FromString the first member whose token equals the text
// exactly, else the fallback named at each helper.
struct TDeviceTypeHelper {
    static QString ToString(TDeviceType aValue);
    static TDeviceType FromString(const QString& aText); // fallback dtUndetermined
};
struct TBaudRateHelper {
    static QString ToString(TBaudRate aValue);         // "unknown" outside the table
    static TBaudRate FromString(const QString& aText); // fallback brCustom
    // The rate in bits per second; 0 for brDefault and brCustom.
    static int ToNumber(TBaudRate aValue);
};
struct TParityHelper {
    static QString ToString(TParity aValue);
    static TParity FromString(const QString& aText); // fallback paDefault
};
struct TDatabitsHelper {
    static QString ToString(TDataBits aValue);
    static TDataBits FromString(const QString& aText); // fallback dbDefault
};
struct TStopbitsHelper {
    static QString ToString(TStopBits aValue);
    static TStopBits FromString(const QString& aText); // fallback sbDefault
};
