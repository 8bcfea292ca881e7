#pragma once

// Shared helpers of the test programs: temporary folders, fixtures, byte comparison,
// waiting on the event loop, a loopback HTTP server and pseudo-terminal pairs.

#include <QByteArray>
#include <QEvent>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// A temporary folder removed with the object.
class TTempDir {
public:
    TTempDir();
    QString Path() const;                     // without a trailing separator
    QString PathWithDelim() const;            // with one, as the program's folder strings are
    QString File(const QString& aName) const; // Path() + "/" + aName
    QString Write(const QString& aName, const QByteArray& aData) const; // returns the full path
    QByteArray Read(const QString& aName) const;

private:
    QTemporaryDir fDir;
};

// Fixture files of the current test folder (tests/<folder>/fixtures). Each test program has
// its own folder, made by the build into the program (the support library itself sees none).
const char* QfmxFixturesDir();
QByteArray ReadFixtureFile(const QString& aPath);
static inline QString FixturePath(const QString& aName) {
    return QString::fromUtf8(QfmxFixturesDir()) + u'/' + aName;
}
static inline QByteArray ReadFixture(const QString& aName) {
    return ReadFixtureFile(FixturePath(aName));
}
QByteArray ReadFile(const QString& aPath);
bool WriteFile(const QString& aPath, const QByteArray& aData);

// Builds bytes from hex text; blanks and line breaks are ignored ("01 00 00 00").
QByteArray Hex(const char* aHex);

// Runs a command-line tool (searched on PATH) with its output discarded and waits at most
// aTimeoutMs; true when it ran and exited with 0. It forks the plain way on purpose: a
// QProcess starts its child in the parent's memory until the exec, which leaves the starting
// thread's locks invisible to ThreadSanitizer for the rest of the program.
bool RunTool(const QString& aProgram, const QStringList& aArgs, int aTimeoutMs = 60000);

// Byte-exact comparison with a readable report: the first differing offset and a hex view
// of both sides around it.
::testing::AssertionResult BytesEqual(const QByteArray& aExpected, const QByteArray& aActual);

// Memory as benchmarks report it: a "VmHWM"/"VmRSS" line of /proc/self/status in MiB, and the
// reset of the peak resident size to the current one, so each measured step reports its own peak.
double ProcessStatusMiB(const char* aKey);
void ResetPeakMemory();

// Runs the event loop until aCondition holds or aTimeout passes; true when it held.
bool WaitFor(const std::function<bool()>& aCondition,
             std::chrono::milliseconds aTimeout = std::chrono::seconds(10));

// Sets (or, with a null value, removes) an environment variable for the life of the object.
class TEnvironmentSetting {
public:
    TEnvironmentSetting(const char* aName, const QByteArray& aValue)
        : fName(aName), fHad(qEnvironmentVariableIsSet(aName)), fSaved(qgetenv(aName)) {
        if (aValue.isNull())
            qunsetenv(aName);
        else
            qputenv(aName, aValue);
    }
    ~TEnvironmentSetting() {
        if (fHad)
            qputenv(fName, fSaved);
        else
            qunsetenv(fName);
    }
    TEnvironmentSetting(const TEnvironmentSetting&) = delete;
    TEnvironmentSetting& operator=(const TEnvironmentSetting&) = delete;

private:
    const char* fName;
    bool fHad;
    QByteArray fSaved;
};

// Counts the paints an object (a widget) receives from the moment it is made.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(QObject* aWatched) { aWatched->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* aEvent) override {
        if (aEvent->type() == QEvent::Paint)
            ++Count;
        return false;
    }
};

// An HTTP server on 127.0.0.1 at a free port, serving the routes a test gives it and
// recording every request it receives.
class THttpTestServer {
public:
    struct TRecorded {
        std::string Method;
        std::string Path;
        std::string Query;
        std::multimap<std::string, std::string> Headers;
        std::string Body;
    };
    using THandler = std::function<void(const httplib::Request&, httplib::Response&)>;

    THttpTestServer();
    ~THttpTestServer();
    THttpTestServer(const THttpTestServer&) = delete;
    THttpTestServer& operator=(const THttpTestServer&) = delete;

    // Routes must be added before Start. aPattern is a regular expression on the path.
    void Get(const std::string& aPattern, THandler aHandler);
    void Head(const std::string& aPattern, THandler aHandler);
    void Post(const std::string& aPattern, THandler aHandler);
    void Put(const std::string& aPattern, THandler aHandler);
    void Delete(const std::string& aPattern, THandler aHandler);
    // Starts listening; returns once the server accepts connections.
    void Start();
    // The same on a given port (a server that comes back where another one went away); false
    // when the port cannot be bound.
    bool StartAt(int aPort);
    void Stop();

    int Port() const { return fPort; }
    QString BaseUrl() const; // "http://127.0.0.1:<port>"
    QString Url(const QString& aPath) const;
    std::vector<TRecorded> Requests() const;
    httplib::Server& Raw();

private:
    THandler Recording(THandler aHandler);
    void Listen();
    std::unique_ptr<httplib::Server> fServer;
    std::thread fThread;
    int fPort = 0;
    mutable std::mutex fLock;
    std::vector<TRecorded> fRequests;
};

// Answers with aBody, its full length announced, but one byte every aInterval: a server that
// keeps the connection alive without ever finishing in reasonable time. The sending stops
// when the client goes away.
void SetDribblingContent(httplib::Response& aRes, const std::string& aBody,
                         std::chrono::milliseconds aInterval, const char* aContentType = "application/json");

// Writes that would take a file beyond aBytes fail in this process (EFBIG) while the object
// lives: a disk that refuses the rest of a save, also for root. The signal the kernel sends with
// it is ignored. The limit holds for every thread, so keep the object's life to the one step.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(long long aBytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    unsigned long long fOldCurrent = 0;
    void (*fOldHandler)(int) = nullptr;
};

// A pseudo-terminal pair: the slave side stands for a serial device the code opens by
// name, the master side is the "device" the test writes to and reads from.
class TPtyPair {
public:
    TPtyPair();
    ~TPtyPair();
    TPtyPair(const TPtyPair&) = delete;
    TPtyPair& operator=(const TPtyPair&) = delete;

    QString SlaveName() const { return fSlaveName; }
    int MasterFd() const { return fMaster; }
    bool WriteMaster(const QByteArray& aData);
    QByteArray ReadMaster(std::chrono::milliseconds aTimeout);
    // Pulling the device: closes the master side so readers of the slave see a hang-up.
    void CloseMaster();
    // Closes the slave descriptor the pair keeps open (it keeps the terminal alive
    // until the code under test has opened it).
    void CloseSlave();

private:
    int fMaster = -1;
    int fSlave = -1;
    QString fSlaveName;
};
