#pragma once

// The support desk's ticket API on a loopback HTTPS server: "/v1/ticket" answers with the
// status, body and content type the test sets, after the delay it sets; the program's ticket
// address points at it while it lives.

#include "LockedValue.h"
#include "LoopbackFormServer.h"
#include "TestSupport.h"
#include "uQMSupportTicket.h"

#include <QHostAddress>
#include <QTcpServer>

#include <chrono>
#include <string>
#include <thread>

struct TLoopbackTicketDesk {
    explicit TLoopbackTicketDesk(const TLoopbackPki& aPki) : Server(aPki) {
        Server.OnPost("/v1/ticket", [this](const TFormPost&, httplib::Response& aRes) {
            if (const std::chrono::milliseconds delay = Delay; delay.count())
                std::this_thread::sleep_for(delay);
            aRes.status = Status;
            if (const std::chrono::milliseconds interval = DribbleInterval; interval.count())
                SetDribblingContent(aRes, Reply.Get(), interval, ContentType.Get().c_str());
            else
                aRes.set_content(Reply.Get(), ContentType.Get());
        });
        Server.Start();
        SetSupportTicketBaseURL(Server.BaseURL());
    }
    ~TLoopbackTicketDesk() {
        Server.Stop();
        SetSupportTicketBaseURL(QString());
    }

    TLoopbackFormServer Server;
    TLockedValue<int> Status{200};
    TLockedValue<std::string> Reply{R"({"success":true})"};
    TLockedValue<std::string> ContentType{"application/json"};
    TLockedValue<std::chrono::milliseconds> Delay{std::chrono::milliseconds(0)};
    // Above 0: the reply goes out one byte per interval.
    TLockedValue<std::chrono::milliseconds> DribbleInterval{std::chrono::milliseconds(0)};
};

// A port on 127.0.0.1 that nobody listens on.
inline int ClosedLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}
