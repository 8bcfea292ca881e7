/*
 * Listens on a loopback port and serves one fixed body from a background thread, one connection at
 * a time. The socket is listening before the thread starts, so a client can connect as soon as it
 * knows the port. The thread stores the request heads under a lock, from which a test reads them
 * while the server runs.
 */
#pragma once

// A bare HTTP server on 127.0.0.1 that answers every request with the whole body and status
// 200, whatever Range it was asked for: the kind of server that announces ranges but does
// not serve them. Each answer closes its connection.

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TRangeIgnoringServer {
public:
    explicit TRangeIgnoringServer(QByteArray aBody) : fBody(std::move(aBody)) {
        fListen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in addr is still 0, so the system picks a free one, which getsockname then
        // reads back.
        bind(fListen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        listen(fListen, 8);
        socklen_t len = sizeof(addr);
        getsockname(fListen, reinterpret_cast<sockaddr*>(&addr), &len);
        fPort = ntohs(addr.sin_port);
        fThread = std::thread([this] { Serve(); });
    }
    ~TRangeIgnoringServer() {
        // The thread polls fListen, so it must have ended before the socket is closed. When idle
        // it sees the flag within the 50 ms of its poll.
        fStop = true;
        fThread.join();
        close(fListen);
    }
    int Port() const { return fPort; }
    // The request heads received, in order.
    std::vector<std::string> Requests() {
        std::lock_guard guard(fLock);
        return fRequests;
    }

private:
    void Serve() {
        while (!fStop) {
            pollfd p{fListen, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            const int client = accept(fListen, nullptr, nullptr);
            if (client < 0)
                continue;
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
                if (got <= 0)
                    break;
                head.append(buffer, size_t(got));
            }
            {
                std::lock_guard guard(fLock);
                fRequests.push_back(head);
            }
            std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                 "Accept-Ranges: bytes\r\nConnection: close\r\nContent-Length: " +
                                 std::to_string(fBody.size()) + "\r\n\r\n";
            // Another method, such as HEAD, gets the headers alone, still with the full body's
            // length.
            if (head.rfind("GET", 0) == 0)
                answer.append(fBody.constData(), size_t(fBody.size()));
            size_t sent = 0;
            while (sent < answer.size()) {
                // May send just a part, hence the loop. MSG_NOSIGNAL turns a client that hung up
                // into an error instead of a signal that ends the process.
                const ssize_t n = send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += size_t(n);
            }
            shutdown(client, SHUT_WR);
            close(client);
        }
    }

    QByteArray fBody;
    int fListen = -1;
    int fPort = 0;
    std::atomic<bool> fStop{false};
    std::mutex fLock;
    std::vector<std::string> fRequests;
    std::thread fThread;
};
