#pragma once

// One HTTP request run to its end on the calling thread. The program's HTTP helpers are
// blocking calls made from worker threads (area downloads, update tasks, probes); Qt's
// network classes are asynchronous, so each call gets its own network manager and a local
// event loop on the thread that makes it. Works on QThreads, pool threads and plain
// std::threads alike; on the main thread it nests an event loop for the duration.

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QPair>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

// Long enough for any document or form a service exchanges; file transfers set their own.
inline constexpr int cHttpDefaultDeadlineMs = 5 * 60 * 1000;

struct THttpResponseHead {
    int Status = 0; // 0 while no response came back
    QString Reason; // the status line's reason text
    qint64 ContentLength = -1;
    QList<QPair<QByteArray, QByteArray>> Headers;
    QUrl FinalUrl;                                    // after redirects
    QByteArray Header(const QByteArray& aName) const; // case-insensitive; empty when absent
};

struct THttpCall {
    QByteArray Method = "GET";
    QUrl Url;
    QList<QPair<QByteArray, QByteArray>> Headers;
    // Sent with any method but GET and HEAD (a POST's form, say); its type goes in Headers.
    QByteArray Body;
    int ConnectionTimeoutMs = 60000; // until the request has gone out; 0 = none
    int ResponseTimeoutMs = 60000;   // longest wait for the next sign of the response; 0 = none
    // The whole request, redirects included: a server that keeps the connection alive with a
    // byte now and then never trips the idle time-outs above. 0 = none.
    int DeadlineMs = cHttpDefaultDeadlineMs;
    QNetworkProxy Proxy = QNetworkProxy(QNetworkProxy::DefaultProxy);
    // Called once the final response's head is known, before any body is handed on;
    // false stops the transfer (the body of an error page is then never read).
    std::function<bool(const THttpResponseHead&)> OnHead;
    // Body data as it arrives; false stops the transfer (for instance a failed write).
    std::function<bool(const QByteArray&)> OnData;
    // Bytes received of this request and its announced length (-1 unknown); false aborts.
    std::function<bool(qint64, qint64)> OnProgress;
    // Set from any thread to abort the request in progress.
    std::shared_ptr<std::atomic<bool>> Cancel;
};

struct THttpOutcome {
    THttpResponseHead Head;
    bool Responded = false;       // a status line arrived
    bool Completed = false;       // the transfer ended without error
    bool StoppedByCaller = false; // OnHead/OnData/OnProgress/Cancel stopped it
    bool TimedOut = false;        // an idle time-out or the deadline ended it
    QString ErrorText;            // what went wrong, empty when Completed
};

THttpOutcome RunHttpCall(const THttpCall& aCall);
