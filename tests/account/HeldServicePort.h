#pragma once

// The cloud services pointed at a silent loopback host on their port (443): the connectivity
// checker's probe of them waits for its time-out and then answers no. While it lasts, a window
// that asked must stay live. A test without the right to bind the port skips.

#include "SilentServiceHost.h"
#include "uCheckInternet.h"

class THeldServicePort {
public:
    // aHost: a 127.x.y.z address of the test's own; the cloud service's host setting points
    // there until the object goes.
    explicit THeldServicePort(const char* aHost) : fHost(aHost) {
        TInternetServiceHelper::SetHost(TServiceHostSetting::hsCloudService, QString::fromLatin1(aHost));
    }
    ~THeldServicePort() { TInternetServiceHelper::ResetHosts(); }
    THeldServicePort(const THeldServicePort&) = delete;
    THeldServicePort& operator=(const THeldServicePort&) = delete;
    bool Bound() const { return fHost.Bound(); }

private:
    TSilentServiceHost fHost;
};

#define REQUIRE_HELD(port)                                                                                   \
    if (!(port).Bound())                                                                                     \
    GTEST_SKIP() << "cannot listen on a loopback address with a privileged port here"
