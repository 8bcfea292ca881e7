#pragma once

#include <QByteArray>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A plain-socket NMEA server on a loopback address for the TCP tests: it accepts one client at a
// time and sends it whatever the test hands it. It runs on its own thread so that a client
// blocked in a connect or a read on the test's thread is still served.
class TNMEATcpTestServer {
public:
    // aAddress "127.0.0.1" or "::1"; aPort 0 picks a free port.
    explicit TNMEATcpTestServer(const std::string& aAddress, int aPort = 0);
    ~TNMEATcpTestServer();

    int Port() const { return fPort; }
    bool Listening() const { return fListenFd >= 0; }
    // Sends to the current client (waiting up to 10 s for one); false when none came.
    bool Send(const QByteArray& aData);
    // Sends aData to every client as soon as it connects.
    void SetGreeting(const QByteArray& aData);
    // Closes the current client's connection.
    void DropClient();
    int Accepted() const { return fAccepted.load(); }
    bool WaitForClient(int aCount, int aTimeoutMs = 10000);

private:
    void Run();

    std::string fAddress;
    int fPort = 0;
    int fListenFd = -1;
    int fWakeFd[2] = {-1, -1};
    std::mutex fLock;
    std::condition_variable fCond;
    int fClientFd = -1;
    QByteArray fGreeting;
    std::atomic<int> fAccepted{0};
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

// A free IPv4 loopback port below the kernel's range for automatic ports (32768 and up), for the
// tests that let their server go and bring it back on the same port: a port the kernel hands out
// could be given to another test program's server in between, whose client or listener would then
// stand in for ours.
inline int PortOutsideAutomaticRange() {
    static std::atomic<int> next{20000 + static_cast<int>(::getpid() % 500) * 20};
    for (int tries = 0; tries < 10000; ++tries) {
        const int port = 20000 + (next.fetch_add(1) - 20000) % 10000;
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return 0;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool available = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (available)
            return port;
    }
    return 0;
}

inline TNMEATcpTestServer::TNMEATcpTestServer(const std::string& aAddress, int aPort) : fAddress(aAddress) {
    const bool v6 = aAddress.find(':') != std::string::npos;
    fListenFd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    if (fListenFd < 0)
        return;
    int one = 1;
    ::setsockopt(fListenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (v6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(static_cast<uint16_t>(aPort));
        ::inet_pton(AF_INET6, aAddress.c_str(), &a->sin6_addr);
        ::setsockopt(fListenFd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
        length = sizeof(sockaddr_in6);
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&storage);
        a->sin_family = AF_INET;
        a->sin_port = htons(static_cast<uint16_t>(aPort));
        ::inet_pton(AF_INET, aAddress.c_str(), &a->sin_addr);
        length = sizeof(sockaddr_in);
    }
    if (::bind(fListenFd, reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
        ::listen(fListenFd, 8) != 0) {
        ::close(fListenFd);
        fListenFd = -1;
        return;
    }
    length = sizeof storage;
    ::getsockname(fListenFd, reinterpret_cast<sockaddr*>(&storage), &length);
    fPort = v6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port)
               : ntohs(reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    if (::pipe(fWakeFd) != 0)
        return;
    fThread = std::thread([this] { Run(); });
}

inline TNMEATcpTestServer::~TNMEATcpTestServer() {
    fStop = true;
    if (fWakeFd[1] >= 0) {
        const char c = 'x';
        [[maybe_unused]] auto n = ::write(fWakeFd[1], &c, 1);
    }
    if (fThread.joinable())
        fThread.join();
    DropClient();
    if (fListenFd >= 0)
        ::close(fListenFd);
    for (int fd : fWakeFd)
        if (fd >= 0)
            ::close(fd);
}

inline void TNMEATcpTestServer::Run() {
    while (!fStop) {
        pollfd fds[2] = {{fListenFd, POLLIN, 0}, {fWakeFd[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) <= 0)
            continue;
        if (fds[1].revents)
            return;
        const int client = ::accept(fListenFd, nullptr, nullptr);
        if (client < 0)
            continue;
        std::lock_guard lock(fLock);
        if (fClientFd >= 0)
            ::close(fClientFd);
        fClientFd = client;
        if (!fGreeting.isEmpty()) [[maybe_unused]]
            auto n = ::send(client, fGreeting.constData(), fGreeting.size(), MSG_NOSIGNAL);
        ++fAccepted;
        fCond.notify_all();
    }
}

inline bool TNMEATcpTestServer::WaitForClient(int aCount, int aTimeoutMs) {
    std::unique_lock lock(fLock);
    return fCond.wait_for(lock, std::chrono::milliseconds(aTimeoutMs),
                          [&] { return fAccepted.load() >= aCount; });
}

inline bool TNMEATcpTestServer::Send(const QByteArray& aData) {
    std::unique_lock lock(fLock);
    if (!fCond.wait_for(lock, std::chrono::seconds(10), [&] { return fClientFd >= 0; }))
        return false;
    return ::send(fClientFd, aData.constData(), aData.size(), MSG_NOSIGNAL) == aData.size();
}

inline void TNMEATcpTestServer::SetGreeting(const QByteArray& aData) {
    std::lock_guard lock(fLock);
    fGreeting = aData;
}

inline void TNMEATcpTestServer::DropClient() {
    std::lock_guard lock(fLock);
    if (fClientFd >= 0) {
        ::shutdown(fClientFd, SHUT_RDWR);
        ::close(fClientFd);
        fClientFd = -1;
    }
}
// A listener on 127.0.0.1 whose accept queue is already full: a connect to it never completes
// its handshake, so it lasts until its own time-out or until the client gives it up.
class TStalledTcpListener {
public:
    TStalledTcpListener() {
        fListenFd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fListenFd < 0)
            return;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (::bind(fListenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(fListenFd, 0) != 0 ||
            ::getsockname(fListenFd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
            ::close(fListenFd);
            fListenFd = -1;
            return;
        }
        fPort = ntohs(a.sin_port);
        for (int i = 0; i < 3; ++i) {
            const int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fFillers.push_back(f);
        }
    }
    ~TStalledTcpListener() {
        for (int f : fFillers)
            ::close(f);
        if (fListenFd >= 0)
            ::close(fListenFd);
    }
    TStalledTcpListener(const TStalledTcpListener&) = delete;
    TStalledTcpListener& operator=(const TStalledTcpListener&) = delete;

    bool Listening() const { return fListenFd >= 0; }
    int Port() const { return fPort; }

private:
    int fListenFd = -1;
    int fPort = 0;
    std::vector<int> fFillers;
};
