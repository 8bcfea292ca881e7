// Uses foundation headers the way another program would.
#include "uDateTime.h"
#include "uGuardedCall.h"

bool ProbeRunLogged() {
    return RunLogged("TProbe.Run", [] { (void)DateTimeToQt(0.0, Qt::UTC); });
}
