#pragma once

// The program's one HTTP core. A THttpRequest runs one call (redirects followed by hand, at
// most MaxRedirects and never from https to http) on the event loop of the thread that starts
// it, with a connection and an idle time-out, a deadline for the whole call and a cap on the
// body; nothing in it blocks, and the outcome arrives through a callback on that thread.
// Services on worker threads use the blocking form in uBlockingHttp.h, which runs one of these
// on a local event loop of the worker; the main thread starts them directly.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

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
    // A body larger than this (announced or received) ends the call with TooLarge; 0 = none.
    qint64 MaxBytes = 0;
    int MaxRedirects = 5; // further redirects are handed on as the answer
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
    bool StoppedByCaller = false; // OnHead/OnData/OnProgress/Cancel/Abort stopped it
    bool TimedOut = false;        // an idle time-out or the deadline ended it
    bool TooLarge = false;        // the body is above MaxBytes
    QString ErrorText;            // what went wrong, empty when Completed
};

class THttpRequest : public QObject {
public:
    using TOnDone = std::function<void(const THttpOutcome&)>;

    // Starts aCall on this thread's event loop; aOnDone runs there once the call has ended, in
    // whatever way, and the request then deletes itself. The pointer is for Abort and turns
    // null once the request is gone.
    static THttpRequest* Start(THttpCall aCall, TOnDone aOnDone);

    // For the blocking form: the owner keeps the request and destroys it after aOnDone.
    THttpRequest(THttpCall aCall, TOnDone aOnDone);
    ~THttpRequest() override;
    THttpRequest(const THttpRequest&) = delete;
    THttpRequest& operator=(const THttpRequest&) = delete;

    void Begin();
    // Ends the call as stopped by the caller, on the event loop; aOnDone still runs, later.
    void Abort();
    bool Done() const { return fDone; }

private:
    enum class TStop { ByCaller, TimedOut, TooLarge };
    void StartHop();
    void Stop(TStop aWhy, const QString& aText);
    void Kick();
    bool TakeHead();
    void Drain();
    void HopFinished();
    void Finish();
    bool Stopped() const { return fOutcome.StoppedByCaller || fOutcome.TimedOut || fOutcome.TooLarge; }

    THttpCall fCall;
    TOnDone fOnDone;
    bool fSelfDeleting = false;
    bool fDone = false;
    std::unique_ptr<QNetworkAccessManager> fManager;
    QNetworkReply* fReply = nullptr;                      // of the current hop
    std::vector<std::unique_ptr<QNetworkReply>> fReplies; // every hop's, kept until the end
    QTimer fConnectTimer, fResponseTimer, fDeadlineTimer, fCancelPoll;
    QUrl fUrl;
    QByteArray fMethod;
    int fHop = 0;
    bool fHeadDone = false;
    QUrl fRedirect;
    qint64 fReceived = 0;
    THttpOutcome fOutcome;
};
