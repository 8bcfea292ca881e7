#pragma once

// The serial ports of this computer: which exist, which can be opened, the stable COM
// names they go by, and the per-port lock that lets one party at a time open a port.

#include "uNMEASource_COM_Types.h"
#include "uObject.h"
#include "uSentenceTypes.h"
#include "uTrafficTypes.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class QSerialPort;
class TSerialDevice;
class TPortScanner;

// Every device keeps one logical COM name for as long as the alias file lives: it is keyed
// by its /dev/serial/by-id link (so an adapter keeps its name in any USB socket), else its
// by-path link (adapters without a serial number follow their socket), else its node.
// Devices the system does not list (pseudo-terminals of multiplexers, socat) are added by
// their path. Opening "COM<n>" opens the node the alias points at.
class TComPortAliases {
public:
    struct TDevice {
        QString Key;  // the by-id or by-path link, or the node
        QString Node; // the device node to open (for example /dev/ttyUSB0)
        QString Description;
        bool Manual = false; // added by path; listed only while the node exists
    };

    // The COM name of a listed device, assigned on first sight.
    static QString PortForDevice(const QString& aKey, const QString& aNode, const QString& aDescription);
    // Adds (or finds) a device the system does not list, by its path; returns its COM name.
    static QString AddManualDevice(const QString& aPath);
    // The node to open for a port name; a name that is itself an absolute path is used as
    // it stands. Empty for an unknown name.
    static QString DevicePath(const QString& aPortName);
    // "COM3 (ttyUSB0, product)" for the port lists of the user interface.
    static QString DisplayName(const QString& aPortName);
    // The ports present now: Qt's list of serial devices and the manual devices whose node
    // exists, as COM names in ascending order.
    static QStringList PresentPorts() { return PresentPorts(SystemPorts()); }
    // The serial ports the system lists (from libudev: tens of milliseconds to gather).
    static QStringList SystemPorts();
    // The present ports of aSystem (as SystemPorts gave them) and the manually added device
    // paths whose node exists now (a look at each node only), in port order.
    static QStringList PresentPorts(const QStringList& aSystem);

    // The table as a small JSON file beside the source profiles (written to a temporary
    // file, then renamed over the old one). A missing or damaged file leaves the table empty.
    static bool LoadFromFile(const QString& aFileName);
    static bool SaveToFile(const QString& aFileName);
    static void Clear();

private:
    static std::mutex& Lock();
    static std::map<int, TDevice>& Table();
    static int NumberForKeyLocked(const QString& aKey);
    static int FreeNumberLocked();
};

// Fills aList with the names of the serial ports present now (replaces the system's list of
// serial devices); nothing is added when there are none.
void EnumComDevicesFromRegistry(QStringList& aList);
// The port of a name; aCode 1 for COM1..COM254, else 0 with spNone.
TCommPort StrToCommPort(const QString& aPortName, int& aCode);
TCommPorts EnumerateCOMPortsPresent();
// Opens aPortName's device on its descriptor at aBaudRate, 8 data bits, no parity, one stop
// bit; false with aError and aCode as IsComPortAvailable gives them.
bool OpenSerialDevice(TSerialDevice& aDevice, const QString& aPortName, TBaudRate aBaudRate, QString& aError,
                      int& aCode);
// Opens the port exclusively and closes it again. aCode: 2 not found (and for an empty
// name), 5 access denied (in use, or no right to the device), else the system's error number.
bool IsComPortAvailable(const QString& aPortName, QString& aMsg, int& aCode);
bool IsComPortAvailable(TCommPort aPort, QString& aMsg, int& aCode);
TCommPorts EnumerateCOMPortsAvailable();
// 1 NMEA found, 0 none, -1 the scan was aborted.
int IsNMEAAvailable(const QString& aPortName, TPortScanner* aScanner, TBaudRate& aBaud,
                    TTrafficTypes& aDetectedTraffic, TSentenceTypes& aDetectedSentences);

// True for the slave side of a pseudo-terminal.
bool IsPseudoTerminal(const QString& aDevicePath);
// Line settings for an opened or closed port; false with a message for a setting this
// system's serial layer cannot make (4, 9 and 16 data bits, 1.5 stop bits, a refused rate).
// On a pseudo-terminal, parity, data and stop bits the kernel refuses are left unchanged.
bool ApplyLineSettings(QSerialPort& aPort, TBaudRate aBaudRate, TParity aParity, TDataBits aDataBits,
                       TStopBits aStopBits, QString& aError);
// Opens the port for reading and writing with DTR and RTS on and no flow control; false with
// the serial layer's message and the code as IsComPortAvailable gives it.
bool OpenSerialPort(QSerialPort& aPort, const QString& aPortName, QString& aError, int& aCode);

// Raised when a port lock was not free within the wait allowed.
class EComPortLockTimeout : public EQuillError {
public:
    using EQuillError::EQuillError;
};

class ILockGuard {
public:
    virtual ~ILockGuard() = default;
};

// One lock per normalised port name for the whole process. The lock is re-entrant for the
// thread that holds it. Waits are bounded: a reader's open or a test never hangs behind a
// party that keeps the port.
// A re-entrant lock with a bounded wait, built on a plain mutex and a condition variable
// (thread checkers do not see the timed lock calls of the standard timed mutexes).
class TPortLockObj {
public:
    bool TryLockFor(std::chrono::milliseconds aWait);
    void Unlock();

private:
    std::mutex fLock;
    std::condition_variable fFree;
    std::thread::id fOwner;
    int fDepth = 0;
};

class TComPortLocks {
public:
    static constexpr std::chrono::milliseconds DefaultWait{5000};

    static QString Normalise(const QString& aPort);
    // Waits at most aWait; raises EComPortLockTimeout when the port stays taken.
    static std::shared_ptr<ILockGuard> Acquire(const QString& aPort,
                                               std::chrono::milliseconds aWait = DefaultWait);
    // nullptr when the port stays taken for aWait.
    static std::shared_ptr<ILockGuard> TryAcquire(const QString& aPort,
                                                  std::chrono::milliseconds aWait = DefaultWait);

private:
    class TPortGuard;
    static TPortLockObj& GetLockObj(const QString& aPort);
};
