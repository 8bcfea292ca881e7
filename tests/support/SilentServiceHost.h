#pragma once

// A loopback address that takes connections on a service's port and never answers them: the
// connectivity checker's probe of a service on it runs into its time-out, a slow "no". Port
// 443 needs the right to bind it; a test without that right skips.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

class TSilentServiceHost {
public:
    explicit TSilentServiceHost(const char* aAddress, std::uint16_t aPort = 443) {
        fFd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(fFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(aPort);
        fBound = ::inet_pton(AF_INET, aAddress, &addr.sin_addr) == 1 &&
                 ::bind(fFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fFd, 32) == 0;
    }
    ~TSilentServiceHost() { ::close(fFd); }
    TSilentServiceHost(const TSilentServiceHost&) = delete;
    TSilentServiceHost& operator=(const TSilentServiceHost&) = delete;
    bool Bound() const { return fBound; }

private:
    int fFd = -1;
    bool fBound = false;
};

#define REQUIRE_SILENT_HOST(host)                                                                            \
    if (!(host).Bound())                                                                                     \
    GTEST_SKIP() << "cannot listen on a loopback address with a privileged port here"
