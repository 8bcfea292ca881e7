#pragma once

// A loopback address on the cloud services' port (443) that takes connections into its backlog
// and never answers: the connectivity checker's probe of a service pointed there waits for its
// time-out and then answers no. While it lasts, a window that asked must stay live. Binding a
// privileged port wants root (or a lowered ip_unprivileged_port_start): a test skips without it.

#include "uCheckInternet.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class THeldServicePort {
public:
    // aHost: a 127.x.y.z address of the test's own; the cloud service's host setting points
    // there until the object goes.
    explicit THeldServicePort(const char* aHost) {
        fFd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(fFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(443);
        fBound = ::inet_pton(AF_INET, aHost, &addr.sin_addr) == 1 &&
                 ::bind(fFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fFd, 16) == 0;
        TInternetServiceHelper::SetHost(TServiceHostSetting::hsCloudService, QString::fromLatin1(aHost));
    }
    ~THeldServicePort() {
        TInternetServiceHelper::ResetHosts();
        ::close(fFd);
    }
    THeldServicePort(const THeldServicePort&) = delete;
    THeldServicePort& operator=(const THeldServicePort&) = delete;
    bool Bound() const { return fBound; }

private:
    int fFd = -1;
    bool fBound = false;
};

#define REQUIRE_HELD(port)                                                                                   \
    if (!(port).Bound())                                                                                     \
    GTEST_SKIP() << "cannot listen on a loopback address with a privileged port here"
