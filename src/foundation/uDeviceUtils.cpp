/*
 * Asks the system for the host name and turns a failure into an exception.
 */
#include "uDeviceUtils.h"

#include "uObject.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

QString GetComputerName() {
    // Zero-filled and one byte larger than the size passed below, so even a name cut short ends in
    // a null.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        const int error = errno;
        throw EQuillError(QStringLiteral("System Error.  Code: %1.\n%2")
                              .arg(error)
                              .arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    return QString::fromLocal8Bit(name);
}
