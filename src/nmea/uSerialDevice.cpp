/*
 * Opens a serial port on a plain Linux descriptor, puts it in raw, non-blocking mode and reads it
 * by polling. Open claims the port, applies the line settings and, as its last step, publishes the
 * descriptor in an atomic that the other methods load. A reader loops over Wait and calls ReadAll
 * once data is reported. Close swaps the atomic to -1, after which these calls report failure.
 */
#include "uSerialDevice.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <linux/serial.h>

namespace {

// False for a rate without a termios constant in this list, with aSpeed left untouched. Open
// filters out brDefault before calling, so false there means an unsupported rate.
bool SpeedOf(TBaudRate aRate, speed_t& aSpeed) {
    switch (aRate) {
    case TBaudRate::br50:
        aSpeed = B50;
        return true;
    case TBaudRate::br75:
        aSpeed = B75;
        return true;
    case TBaudRate::br110:
        aSpeed = B110;
        return true;
    case TBaudRate::br134_5:
        aSpeed = B134;
        return true;
    case TBaudRate::br150:
        aSpeed = B150;
        return true;
    case TBaudRate::br300:
        aSpeed = B300;
        return true;
    case TBaudRate::br600:
        aSpeed = B600;
        return true;
    case TBaudRate::br1200:
        aSpeed = B1200;
        return true;
    case TBaudRate::br1800:
        aSpeed = B1800;
        return true;
    case TBaudRate::br2400:
        aSpeed = B2400;
        return true;
    case TBaudRate::br4800:
        aSpeed = B4800;
        return true;
    case TBaudRate::br9600:
        aSpeed = B9600;
        return true;
    case TBaudRate::br19200:
        aSpeed = B19200;
        return true;
    case TBaudRate::br38400:
        aSpeed = B38400;
        return true;
    case TBaudRate::br57600:
        aSpeed = B57600;
        return true;
    case TBaudRate::br115200:
        aSpeed = B115200;
        return true;
    default:
        return false;
    }
}

QString ErrnoText(int aErrno) {
    return QString::fromLocal8Bit(std::strerror(aErrno));
}

} // namespace

// LOCK_NB turns a lock held elsewhere into an immediate false instead of a wait. The lock belongs
// to the open file description and goes with its last descriptor, so closing the port is enough to
// release it.
bool LockDeviceDescriptor(int aFd) {
    return ::flock(aFd, LOCK_EX | LOCK_NB) == 0;
}

TSerialDevice::~TSerialDevice() {
    Close();
}

bool TSerialDevice::Open(const QString& aNode, TBaudRate aBaudRate, TParity aParity, TDataBits aDataBits,
                         TStopBits aStopBits, QString& aError, int& aErrno) {
    Close();
    // O_NONBLOCK keeps open from waiting for a carrier and lets ReadAll drain without blocking.
    // O_NOCTTY stops the port from becoming the controlling terminal, and O_CLOEXEC keeps it out
    // of programs started by exec.
    const int fd = ::open(QFile::encodeName(aNode).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        aErrno = errno;
        aError = ErrnoText(aErrno);
        return false;
    }
    // Single exit for failures once the descriptor exists. The code arrives as a value, so close
    // cannot overwrite it through errno.
    const auto fail = [&](int aCode, const QString& aText) {
        ::close(fd);
        aErrno = aCode;
        aError = aText;
        return false;
    };
    // Claimed before a setting is touched, so a refused attempt does not disturb the line of a
    // port in use.
    if (!LockDeviceDescriptor(fd))
        return fail(EBUSY, ErrnoText(EBUSY));
    ::ioctl(fd, TIOCEXCL);
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return fail(errno, ErrnoText(errno));
    ::cfmakeraw(&tio);
    // CLOCAL ignores the modem status lines, so a device that raises no carrier can still be read;
    // CREAD enables the receiver.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both at 0 a read does not wait for a byte count or a timer; the waiting is done by poll
    // in Wait.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    // brDefault keeps the speed the port already had, since tio was filled from the driver.
    if (aBaudRate != TBaudRate::brDefault) {
        speed_t speed = B0;
        if (!SpeedOf(aBaudRate, speed))
            return fail(
                EINVAL,
                QStringLiteral("Baud rate %1 not supported").arg(TBaudRateHelper::ToString(aBaudRate)));
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
    }
    // cfmakeraw has already cleared PARENB, so paDefault ends without parity. CMSPAR fixes the
    // parity bit: at 1 (mark) with PARODD, at 0 (space) without it, which is why odd and even
    // clear it.
    switch (aParity) {
    case TParity::paDefault:
        break;
    case TParity::paNone:
        tio.c_cflag &= ~(PARENB | PARODD | CMSPAR);
        break;
    case TParity::paOdd:
        tio.c_cflag = (tio.c_cflag & ~CMSPAR) | PARENB | PARODD;
        break;
    case TParity::paEven:
        tio.c_cflag = (tio.c_cflag & ~(CMSPAR | PARODD)) | PARENB;
        break;
    case TParity::paMark:
        tio.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case TParity::paSpace:
        tio.c_cflag = (tio.c_cflag & ~PARODD) | PARENB | CMSPAR;
        break;
    }
    tcflag_t size = 0;
    switch (aDataBits) {
    case TDataBits::dbDefault:
        break;
    case TDataBits::db5:
        size = CS5;
        break;
    case TDataBits::db6:
        size = CS6;
        break;
    case TDataBits::db7:
        size = CS7;
        break;
    case TDataBits::db8:
        size = CS8;
        break;
    default:
        return fail(EINVAL,
                    QStringLiteral("Data bits %1 not supported").arg(TDatabitsHelper::ToString(aDataBits)));
    }
    if (size != 0)
        tio.c_cflag = (tio.c_cflag & ~CSIZE) | size;
    switch (aStopBits) {
    case TStopBits::sbDefault:
        break;
    case TStopBits::sb1:
        tio.c_cflag &= ~CSTOPB;
        break;
    case TStopBits::sb2:
        tio.c_cflag |= CSTOPB;
        break;
    default:
        return fail(EINVAL,
                    QStringLiteral("Stop bits %1 not supported").arg(TStopbitsHelper::ToString(aStopBits)));
    }
    // A pseudo-terminal ignores what it cannot carry; a real driver that refuses the whole
    // setting fails here.
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return fail(errno, ErrnoText(errno));
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &lines); // no handshake lines on a pseudo-terminal: not an error
    ::tcflush(fd, TCIFLUSH);
    // The descriptor is stored last, because that is what makes IsOpen and a reader on another
    // thread see the port as ready.
    fNode = aNode;
    fFd = fd;
    return true;
}

void TSerialDevice::Close() {
    // The exchange hands the descriptor to one caller only: a second Close, such as the
    // destructor's, finds -1 and cannot close a number the system has given out again.
    const int fd = fFd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

TSerialDevice::TWaitResult TSerialDevice::Wait(int aMS) {
    const int fd = fFd.load();
    if (fd < 0)
        return TWaitResult::wrError;
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, aMS);
    // A signal that interrupts poll counts as a timeout, so the wait can end sooner than aMS.
    if (r < 0)
        return errno == EINTR ? TWaitResult::wrTimeout : TWaitResult::wrError;
    if (r == 0)
        return TWaitResult::wrTimeout;
    // Tested before POLLHUP, as poll can report both: bytes still buffered are read before the
    // device counts as gone.
    if (p.revents & POLLIN)
        return TWaitResult::wrData;
    if (p.revents & POLLHUP)
        return TWaitResult::wrHangUp;
    return TWaitResult::wrError;
}

bool TSerialDevice::ReadAll(QByteArray& aData, int& aErrno) {
    aData.clear();
    const int fd = fFd.load();
    if (fd < 0) {
        aErrno = EBADF;
        return false;
    }
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            aData.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        // An empty read after some bytes just ends the batch; without bytes it becomes EIO below.
        if (n == 0 && !aData.isEmpty())
            return true;
        aErrno = n == 0 ? EIO : errno;
        // Bytes read before a failure are still delivered as a success; a lasting failure shows on
        // the next call.
        return aData.isEmpty() ? false : true;
    }
}

bool TSerialDevice::PurgeInput(int& aErrno) {
    const int fd = fFd.load();
    if (fd < 0 || ::tcflush(fd, TCIFLUSH) != 0) {
        aErrno = fd < 0 ? EBADF : errno;
        return false;
    }
    return true;
}

bool TSerialDevice::LineErrorCounters(TLineErrorCounters& aCounters) const {
    const int fd = fFd.load();
    serial_icounter_struct ic{};
    if (fd < 0 || ::ioctl(fd, TIOCGICOUNT, &ic) != 0)
        return false;
    // These are the driver's running totals, so new errors show as a difference between two calls.
    aCounters.Frame = static_cast<std::uint32_t>(ic.frame);
    aCounters.Overrun = static_cast<std::uint32_t>(ic.overrun);
    aCounters.Parity = static_cast<std::uint32_t>(ic.parity);
    aCounters.Break = static_cast<std::uint32_t>(ic.brk);
    aCounters.BufOverrun = static_cast<std::uint32_t>(ic.buf_overrun);
    return true;
}
