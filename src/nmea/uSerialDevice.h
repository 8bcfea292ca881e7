#pragma once

// A serial device opened straight on its descriptor, for readers that wait on it from their
// own thread: QSerialPort reads through a notifier of the thread that opened it, which would
// take bytes away from a reader running elsewhere. Open and close are the owner's; Wait,
// Read and the counters may be used by one other thread while the device is open.

#include "uNMEASource_COM_Types.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>

// The kinds of line error the driver counts; the order of their texts.
enum class TLineError : std::uint8_t {
    leBreak,
    leDeviceNotSelected,
    leFrame,
    leIO,
    leMode,
    leOutOfPaper,
    leOverrun,
    leDeviceTimeOut,
    leOverflow,
    leParity,
    leTxFull
};

struct TLineErrorCounters {
    std::uint32_t Frame = 0, Overrun = 0, Parity = 0, Break = 0, BufOverrun = 0;
};

class TSerialDevice {
public:
    enum class TWaitResult { wrData, wrTimeout, wrHangUp, wrError };

    TSerialDevice() = default;
    ~TSerialDevice();
    TSerialDevice(const TSerialDevice&) = delete;
    TSerialDevice& operator=(const TSerialDevice&) = delete;

    // Opens the node exclusively (no second opener, also not a privileged one), raw, with
    // DTR and RTS on and no flow control. False with aError and aErrno on failure.
    bool Open(const QString& aNode, TBaudRate aBaudRate, TParity aParity, TDataBits aDataBits,
              TStopBits aStopBits, QString& aError, int& aErrno);
    void Close();
    bool IsOpen() const { return fFd.load() >= 0; }
    QString Node() const { return fNode; }

    // Waits at most aMS for bytes; a hang-up is the device going away.
    TWaitResult Wait(int aMS);
    // Everything received so far; false with errno on a failing read (0 bytes on a hang-up
    // count as failing, with EIO).
    bool ReadAll(QByteArray& aData, int& aErrno);
    // Drops what the driver has received and not yet been read.
    bool PurgeInput(int& aErrno);
    // The driver's line-error counters; false when the driver keeps none.
    bool LineErrorCounters(TLineErrorCounters& aCounters) const;

private:
    std::atomic<int> fFd{-1};
    QString fNode;
};

// Takes an exclusive advisory lock on an open descriptor, so that every opener in this
// program (and other programs that lock serial devices the same way) sees a port in use,
// whatever its rights.
bool LockDeviceDescriptor(int aFd);
