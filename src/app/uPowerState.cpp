#include "uPowerState.h"

#include "uFormat.h"
#include "uLogging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>

#include <unistd.h>

namespace {

int gRequest = -1; // the inhibitor's descriptor; closing it lets the system sleep again
bool gActive = false;

struct TFinalize {
    ~TFinalize() {
        if (gRequest >= 0)
            ::close(gRequest);
    }
} gFinalize;

} // namespace

bool PreventSleepActive() {
    return gActive;
}

void ApplyPreventSleep(bool aEnable) {
    if (aEnable == gActive)
        return;
    if (!aEnable) {
        if (gRequest >= 0) {
            ::close(gRequest);
            gRequest = -1;
        }
        gActive = false;
        Log(QStringLiteral("Power: PreventSleep disabled"));
        return;
    }
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        Log(Format(QStringLiteral("Power: PowerCreateRequest failed (%s)"), {bus.lastError().message()}));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << QStringLiteral("QuillmereFMX")
         << QStringLiteral("Quillmeres navigatie actief") << QStringLiteral("block");
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call, QDBus::Block, 2000);
    if (!reply.isValid() || !reply.value().isValid()) {
        Log(Format(QStringLiteral("Power: PowerSetRequest failed (%s)"), {reply.error().message()}));
        return;
    }
    gRequest = ::dup(reply.value().fileDescriptor());
    if (gRequest < 0) {
        Log(QStringLiteral("Power: PowerSetRequest failed (no descriptor)"));
        return;
    }
    gActive = true;
    Log(QStringLiteral("Power: PreventSleep enabled"));
}
