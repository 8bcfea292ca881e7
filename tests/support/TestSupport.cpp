/*
 * Gives tests real operating-system objects to work against: temporary files, a loopback HTTP
 * server, a pseudo-terminal, a lowered file-size limit and child processes. The classes acquire
 * their resource in the constructor or a start call and give it back in the destructor. The HTTP
 * server runs on its own thread, so the recorded requests are the state shared between it and the
 * test, guarded by fLock. Setup that fails in a temporary folder, Start or the terminal pair
 * throws, while the plain functions report failure through their result.
 */
#include "TestSupport.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <sstream>

// ---- folders and files ----

TTempDir::TTempDir() : fDir(QDir::tempPath() + QStringLiteral("/qfmx-test-XXXXXX")) {
    if (!fDir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TTempDir::Path() const {
    return fDir.path();
}
QString TTempDir::PathWithDelim() const {
    return fDir.path() + u'/';
}
QString TTempDir::File(const QString& aName) const {
    return fDir.path() + u'/' + aName;
}

QString TTempDir::Write(const QString& aName, const QByteArray& aData) const {
    const QString path = File(aName);
    // Creates the folders between the root and the file, so a name such as "a/b.bin" works without
    // a separate step.
    QDir().mkpath(QFileInfo(path).path());
    if (!WriteFile(path, aData))
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

QByteArray TTempDir::Read(const QString& aName) const {
    return ReadFile(File(aName));
}

QByteArray ReadFile(const QString& aPath) {
    QFile f(aPath);
    // A file that cannot be opened gives the same empty result as an empty file; use
    // ReadFixtureFile where a missing file must stop the test.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool WriteFile(const QString& aPath, const QByteArray& aData) {
    QFile f(aPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A failed write returns -1, which never equals a size, so it counts as failure just as a
    // short write does.
    return f.write(aData) == aData.size();
}

QByteArray ReadFixtureFile(const QString& aPath) {
    QFile f(aPath);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + aPath.toStdString());
    return f.readAll();
}

QByteArray Hex(const char* aHex) {
    QByteArray clean;
    for (const char* p = aHex; *p; ++p)
        if (std::isxdigit(static_cast<unsigned char>(*p)))
            clean += *p;
    return QByteArray::fromHex(clean);
}

namespace {
std::string HexAround(const QByteArray& aData, qsizetype aAt) {
    std::ostringstream out;
    // Shows at most eight bytes before aAt and eight from it on: offset 20 of 100 gives bytes 12
    // to 27. When aAt equals the size, because this side ended first, no byte is bracketed.
    const qsizetype from = std::max<qsizetype>(0, aAt - 8);
    const qsizetype to = std::min<qsizetype>(aData.size(), aAt + 8);
    for (qsizetype i = from; i < to; ++i) {
        char buf[8];
        std::snprintf(buf, sizeof buf, i == aAt ? "[%02x]" : " %02x ", static_cast<unsigned char>(aData[i]));
        out << buf;
    }
    return out.str();
}
} // namespace

::testing::AssertionResult BytesEqual(const QByteArray& aExpected, const QByteArray& aActual) {
    if (aExpected == aActual)
        return ::testing::AssertionSuccess();
    qsizetype at = 0;
    const qsizetype common = std::min(aExpected.size(), aActual.size());
    // Stops at the shorter length when one side is a prefix of the other: 0102 against 01 reports
    // offset 1.
    while (at < common && aExpected[at] == aActual[at])
        ++at;
    return ::testing::AssertionFailure()
           << "bytes differ at offset " << at << " (expected " << aExpected.size() << " bytes, got "
           << aActual.size() << ")\n  expected: " << HexAround(aExpected, at)
           << "\n  actual:   " << HexAround(aActual, at);
}

double ProcessStatusMiB(const char* aKey) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // Matches aKey at the start of a line and takes the number after the colon, which the kernel
    // gives in kB: "VmRSS: 20480 kB" becomes 20. An absent key gives 0.
    while (std::getline(status, line))
        if (line.rfind(aKey, 0) == 0)
            return std::stod(line.substr(line.find(':') + 1)) / 1024.0;
    return 0;
}

void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

bool WaitFor(const std::function<bool()>& aCondition, std::chrono::milliseconds aTimeout) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // zero time-out. It runs repeatedly on the calling thread, so it must tolerate being called
    // many times.
    while (!aCondition()) {
        if (timer.elapsed() > aTimeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Keeps the wait from using a whole processor core when no events are pending.
        QThread::msleep(1);
    }
    return true;
}

// ---- HTTP server ----

THttpTestServer::THttpTestServer() : fServer(std::make_unique<httplib::Server>()) {
    // The library's 5 s write time-out cuts a response short when the client under test is
    // starved of processor time (sanitizer builds on a loaded machine) and stops reading for
    // a while; tests that want a broken transfer cut it on purpose.
    fServer->set_write_timeout(std::chrono::seconds(60));
}

THttpTestServer::~THttpTestServer() {
    // The thread must be joined before the members go: its handlers use fRequests and fLock, and
    // destroying a joinable std::thread ends the program.
    Stop();
}

// Each route records its request before the test's handler runs, so a test that has its
// answer can rely on the request being in Requests() already.
THttpTestServer::THandler THttpTestServer::Recording(THandler aHandler) {
    return [this, aHandler = std::move(aHandler)](const httplib::Request& req, httplib::Response& res) {
        TRecorded r;
        r.Method = req.method;
        r.Path = req.path;
        // Rebuilt from the parsed parameters, so the text holds decoded values and may differ from
        // the raw query in the URL.
        for (const auto& [k, v] : req.params)
            r.Query += (r.Query.empty() ? "" : "&") + k + "=" + v;
        for (const auto& h : req.headers)
            r.Headers.insert(h);
        r.Body = req.body;
        {
            // The lock ends before the handler runs; a slow handler then does not block
            // Requests(), and a handler may call it itself.
            std::lock_guard lock(fLock);
            fRequests.push_back(std::move(r));
        }
        aHandler(req, res);
    };
}

void THttpTestServer::Get(const std::string& aPattern, THandler aHandler) {
    fServer->Get(aPattern, Recording(std::move(aHandler)));
}
void THttpTestServer::Head(const std::string& aPattern, THandler aHandler) {
    // cpp-httplib answers HEAD through the GET handlers and drops the body.
    fServer->Get(aPattern, Recording(std::move(aHandler)));
}
void THttpTestServer::Post(const std::string& aPattern, THandler aHandler) {
    fServer->Post(aPattern, Recording(std::move(aHandler)));
}
void THttpTestServer::Put(const std::string& aPattern, THandler aHandler) {
    fServer->Put(aPattern, Recording(std::move(aHandler)));
}
void THttpTestServer::Delete(const std::string& aPattern, THandler aHandler) {
    fServer->Delete(aPattern, Recording(std::move(aHandler)));
}

void THttpTestServer::Start() {
    // Binding happens before the thread starts, so the port is known when Start returns.
    fPort = fServer->bind_to_any_port("127.0.0.1");
    if (fPort <= 0)
        throw std::runtime_error("cannot bind a loopback port");
    Listen();
}

bool THttpTestServer::StartAt(int aPort) {
    if (!fServer->bind_to_port("127.0.0.1", aPort))
        return false;
    fPort = aPort;
    Listen();
    return true;
}

void THttpTestServer::Listen() {
    fThread = std::thread([this] { fServer->listen_after_bind(); });
    // Older cpp-httplib has no wait_until_ready: poll is_running instead.
    for (int i = 0; i < 5000 && !fServer->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void THttpTestServer::Stop() {
    // Makes Stop harmless before a start and when repeated, as when the destructor follows a
    // test's own Stop.
    if (fThread.joinable()) {
        fServer->stop();
        fThread.join();
    }
}

QString THttpTestServer::BaseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(fPort);
}
QString THttpTestServer::Url(const QString& aPath) const {
    return BaseUrl() + aPath;
}

std::vector<THttpTestServer::TRecorded> THttpTestServer::Requests() const {
    // Hands out a copy, so the caller can walk it while new requests arrive; later requests appear
    // only in a new call.
    std::lock_guard lock(fLock);
    return fRequests;
}

void SetDribblingContent(httplib::Response& aRes, const std::string& aBody,
                         std::chrono::milliseconds aInterval, const char* aContentType) {
    // The provider is called again with a growing offset until the full size is sent: 30 bytes at
    // 100 ms take about 3 s. It captures its own copy of the body because it runs after the
    // handler has returned.
    aRes.set_content_provider(aBody.size(), aContentType,
                              [aBody, aInterval](size_t aOffset, size_t, httplib::DataSink& aSink) {
                                  std::this_thread::sleep_for(aInterval);
                                  return aSink.is_writable() && aSink.write(aBody.data() + aOffset, 1);
                              });
}

httplib::Server& THttpTestServer::Raw() {
    // Routes added directly here bypass Recording and do not show up in Requests().
    return *fServer;
}

// ---- pseudo-terminals ----

TPtyPair::TPtyPair() {
    char name[256] = {};
    if (openpty(&fMaster, &fSlave, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    fSlaveName = QString::fromLocal8Bit(name);
    termios tio{};
    if (tcgetattr(fSlave, &tio) == 0) {
        // Raw mode stops the terminal from echoing, translating line ends or holding input back
        // until a line is complete, so bytes pass unchanged.
        cfmakeraw(&tio);
        tcsetattr(fSlave, TCSANOW, &tio);
    }
    // Without this flag a program started by the test would inherit the descriptors, and closing
    // the master here would no longer cause a hang-up.
    fcntl(fMaster, F_SETFD, FD_CLOEXEC);
    fcntl(fSlave, F_SETFD, FD_CLOEXEC);
}

TPtyPair::~TPtyPair() {
    CloseMaster();
    CloseSlave();
}

bool TPtyPair::WriteMaster(const QByteArray& aData) {
    qsizetype done = 0;
    while (done < aData.size()) {
        const ssize_t n =
            ::write(fMaster, aData.constData() + done, static_cast<size_t>(aData.size() - done));
        if (n < 0) {
            // An interrupted or momentarily full terminal is tried again from the same offset;
            // other errors give up.
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

QByteArray TPtyPair::ReadMaster(std::chrono::milliseconds aTimeout) {
    QByteArray out;
    pollfd p{fMaster, POLLIN, 0};
    // One poll and one read: the result holds at most 4096 bytes and may be part of a message. It
    // is empty on time-out, so a caller that needs more must call again.
    if (::poll(&p, 1, static_cast<int>(aTimeout.count())) > 0 && (p.revents & POLLIN)) {
        char buf[4096];
        const ssize_t n = ::read(fMaster, buf, sizeof buf);
        if (n > 0)
            out.append(buf, n);
    }
    return out;
}

void TPtyPair::CloseMaster() {
    if (fMaster >= 0) {
        ::close(fMaster);
        // The -1 makes a second close do nothing, instead of closing an unrelated descriptor that
        // got the same number.
        fMaster = -1;
    }
}

void TPtyPair::CloseSlave() {
    if (fSlave >= 0) {
        ::close(fSlave);
        fSlave = -1;
    }
}

TFileSizeLimit::TFileSizeLimit(long long aBytes) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    fOldCurrent = limit.rlim_cur;
    // Ignored before the limit drops, since the signal's default action ends the process. The
    // destructor goes the other way round, raising the limit first.
    fOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes; the hard one stays, so the old value can be restored without
    // privileges.
    limit.rlim_cur = rlim_t(aBytes);
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
}

TFileSizeLimit::~TFileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(fOldCurrent);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, fOldHandler);
}

bool RunTool(const QString& aProgram, const QStringList& aArgs, int aTimeoutMs) {
    std::vector<std::string> args{aProgram.toStdString()};
    for (const QString& a : aArgs)
        args.push_back(a.toStdString());
    std::vector<char*> argv;
    // Pointers are taken only once args is complete, because a growing vector moves its strings.
    // All of it is built before the fork, where another thread may hold the heap lock.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execvp(argv[0], argv.data());
        // Reached only when the exec failed; 127 makes the parent return false. _exit skips the
        // exit handlers and stream buffers copied from the parent.
        _exit(127);
    }
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child still runs, which leaves room for the time-out check
        // below.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0)
            return false;
        if (clock.elapsed() > aTimeoutMs) {
            kill(pid, SIGKILL);
            // Collects the killed child so that it does not remain as a zombie.
            waitpid(pid, &status, 0);
            return false;
        }
        QThread::msleep(5);
    }
}
