// URL helpers, the resumable downloader, the probes and the simple downloaders, each
// against a real HTTP server on 127.0.0.1.
#include "uConnectivityUtils.h"
#include "uHTTPFileDownloader.h"
#include "uHTTPUtils.h"
#include "uMailUtils.h"
#include "uMainThread.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTcpServer>
#include <QThreadPool>

#include <httplib.h>

#include <condition_variable>
#include <thread>

namespace {

// Byte i is (i * 31 + i / 251) & 0xFF, so equal sizes give equal data and a shorter payload is the
// exact start of a longer one. The i / 251 term keeps the pattern from repeating every 256 bytes:
// byte 0 is 0, while byte 256 is (7936 + 1) & 0xFF = 1. A block written at the wrong offset
// therefore shows up in a comparison.
QByteArray Payload(int aSize) {
    QByteArray data(aSize, Qt::Uninitialized);
    for (int i = 0; i < aSize; ++i)
        data[i] = char((i * 31 + i / 251) & 0xFF);
    return data;
}

// Serves aData with range support through a content provider, so that a test can cut the
// connection after a number of bytes (aDropAfter, -1 = never) for the next request.
struct TFileRoute {
    QByteArray Data;
    bool AcceptRanges = true;
    // Atomic because a test sets it on its own thread while a handler of the server reads it on
    // another.
    std::atomic<long> DropAfter{-1};

    void Serve(const httplib::Request& req, httplib::Response& res) {
        // The server library announces "bytes" on its own unless told otherwise.
        res.set_header("Accept-Ranges", AcceptRanges ? "bytes" : "none");
        // The exchange takes the value and puts -1 back, so one GET is cut and the next one runs
        // whole. A HEAD leaves the value armed; otherwise the client's first look at the headers
        // would use it up before any body is sent.
        const long drop = req.method == "GET" ? DropAfter.exchange(-1) : -1;
        // For a ranged request the library passes the offset and length of the range, so resuming
        // needs no code here. The lambda keeps a pointer to this route, which has to stay alive
        // and unchanged while the server is running.
        res.set_content_provider(size_t(Data.size()), "application/octet-stream",
                                 [this, drop](size_t aOffset, size_t aLength, httplib::DataSink& aSink) {
                                     size_t length = aLength;
                                     if (drop >= 0)
                                         length = std::min(length, size_t(drop));
                                     // With a drop of 40000 and 100000 bytes wanted, 40000 are
                                     // written under headers that announced 100000, so the client
                                     // can tell that the body is short.
                                     aSink.write(Data.constData() + aOffset, length);
                                     return drop < 0; // false cuts the connection
                                 });
    }
};

// Large enough that a transfer is still running when a test stops it; built once.
QByteArray BigPayload() {
    static const QByteArray data = Payload(20 * 1000 * 1000);
    // Copies of a QByteArray share their data until one is modified, so handing it to each fixture
    // does not copy 20 MB.
    return data;
}

// A handler that does not answer until released (or 30 s pass).
struct TStall {
    std::mutex Lock;
    std::condition_variable Cv;
    // Guarded by Lock. It is not set back to false, so a Wait that starts after the release
    // returns at once.
    bool Released = false;
    std::atomic<int> Entered{0};
    void Wait() {
        // Counted before blocking, so that a test can see that its request has reached the handler
        // and is now held there.
        ++Entered;
        std::unique_lock lock(Lock);
        Cv.wait_for(lock, std::chrono::seconds(30), [this] { return Released; });
    }
    void Release() {
        {
            // Setting the flag under the lock closes the gap between a waiter's check of Released
            // and its going to sleep; without it the notification could fall into that gap and be
            // lost.
            std::lock_guard lock(Lock);
            Released = true;
        }
        Cv.notify_all();
    }
};
struct TReleaseOnExit {
    // A reference, so the TStall has to outlive this object.
    TStall& Stall;
    ~TReleaseOnExit() { Stall.Release(); }
};

// A loopback port with nothing listening on it.
int ClosedPort() {
    QTcpServer probe;
    // Port 0 lets the system choose a free port. Closing the listener afterwards leaves a number
    // at which a connection is refused.
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// An empty result means that the request had no Range header, which the tests read as a download
// from the first byte.
std::string RangeOf(const THttpTestServer::TRecorded& aRequest) {
    auto it = aRequest.Headers.find("Range");
    return it == aRequest.Headers.end() ? std::string() : it->second;
}

int CountMethod(const THttpTestServer& aServer, const std::string& aMethod) {
    int n = 0;
    for (const auto& r : aServer.Requests())
        n += r.Method == aMethod;
    return n;
}

} // namespace

// ---- text helpers ----

TEST(HTTPUtils, SetURLParameter) {
    // A name that is absent leaves the URL as it is; nothing is appended. The last row shows that
    // the old pair is replaced wherever it occurs: k=1 becomes k=2 as a parameter and also inside
    // x=k=1.
    struct TCase {
        const char *URL, *Parameter, *Value, *Expected;
    } cases[] = {
        {"http://x/a?a=1&b=2", "b", "3", "http://x/a?a=1&b=3"},
        {"http://x/a?a=1&b=2", "c", "3", "http://x/a?a=1&b=2"},
        {"http://x/a?a=1&b=2", "b", "2", "http://x/a?a=1&b=2"},
        {"http://x/q?a=1&b=2&c=9", "a", "7", "http://x/q?a=7&b=2&c=9"},
        {"http://x/a?a=1&b=2", "a", "7", "http://x/a=7&b=2"},
        {"http://x/a?a=1&b=2", "?a", "7", "http://x/a?a=7&b=2"},
        // The name is found where it first occurs: inside the path here, so the leading
        // separator has to be part of the name.
        {"http://x/b/a?a=1&b=2", "&b", "5", "http://x/b/a?a=1&b=5"},
        {"http://x/?k=1&x=k=1", "k", "2", "http://x/?k=2&x=k=2"},
    };
    for (const auto& c : cases) {
        // Adds the row's text to a failure message; the line number alone would be the same for
        // all rows.
        SCOPED_TRACE(c.URL);
        EXPECT_EQ(SetURLParameter(QString::fromUtf8(c.URL), QString::fromUtf8(c.Parameter),
                                  QString::fromUtf8(c.Value)),
                  QString::fromUtf8(c.Expected));
    }
}

TEST(HTTPUtils, PathsAndDecoding) {
    EXPECT_EQ(TrailingSlash(u"http://x/a"_qs), u"http://x/a/"_qs);
    EXPECT_EQ(TrailingSlash(u"http://x/a/"_qs), u"http://x/a/"_qs);
    EXPECT_EQ(TrailingSlash(QString()), u"/"_qs);

    // The second argument is a set of separator characters, and the split is at the last one
    // found. For a\b/c.txt the set "\" gives b/c.txt, and "/\" gives c.txt. The path part keeps
    // its separator, and both parts come back decoded. Without a separator the whole text is the
    // file name and the path is empty.
    EXPECT_EQ(GetURLFilename(u"http://x/dir/my%20file.zip"_qs, u"/"_qs), u"my file.zip"_qs);
    EXPECT_EQ(GetURLPath(u"http://x/dir%2B/my%20file.zip"_qs, u"/"_qs), u"http://x/dir+/"_qs);
    EXPECT_EQ(GetURLFilename(u"a\\b/c.txt"_qs, u"\\"_qs), u"b/c.txt"_qs);
    EXPECT_EQ(GetURLFilename(u"a\\b/c.txt"_qs, u"/\\"_qs), u"c.txt"_qs);
    EXPECT_EQ(GetURLFilename(u"plain"_qs, u"/"_qs), u"plain"_qs);
    EXPECT_EQ(GetURLPath(u"plain"_qs, u"/"_qs), QString());

    // A malformed escape stays as text, and a plus becomes a space. %C3%A9 is one character
    // because the bytes combine to (0x03 << 6) | 0x29 = 0xE9. In %C3+%A9 the plus stands between
    // the two bytes, so each becomes a character of its own.
    struct TCase {
        QString In, Out;
    } cases[] = {
        {u"a%20b+c"_qs, u"a b c"_qs},
        // Escaped UTF-8 becomes its characters; bytes that are no UTF-8 stay one character each.
        {u"%C3%A9"_qs, u"é"_qs},
        {u"caf%C3%A9+au+lait"_qs, u"café au lait"_qs},
        {u"%E2%9A%93%F0%9F%9A%A2"_qs, u"⚓🚢"_qs},
        {u"%C3"_qs, QString(QChar(195))},
        {u"%C3%28"_qs, QString(QChar(195)) + u'('},
        {u"%C3+%A9"_qs, QString(QChar(195)) + u' ' + QChar(169)},
        {u"%C0%AF"_qs, QString(QChar(0xC0)) + QChar(0xAF)},                  // overlong "/" is no slash
        {u"%ED%A0%80"_qs, QString(QChar(0xED)) + QChar(0xA0) + QChar(0x80)}, // a lone surrogate
        {u"%E9t%E9"_qs, QString(QChar(0xE9)) + u't' + QChar(0xE9)},          // Latin-1 stays as it was
        {u"%41%4a%4A"_qs, u"AJJ"_qs},
        {u"100%"_qs, u"100%"_qs},
        {u"%4"_qs, u"%4"_qs},
        {u"%zz1"_qs, u"%zz1"_qs},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.In.toStdString());
        EXPECT_EQ(UrlDecode(c.In), c.Out);
    }
}

// One trailing H or h is accepted as a suffix, so 1FH is 1 * 16 + 15 = 31. Text that is no
// hexadecimal number gives 0, as do a sign, an inner space and a lone H, so a caller cannot tell a
// bad text from a real zero. The largest row is the upper limit of the 64-bit result.
TEST(HTTPUtils, HexToInt) {
    struct TCase {
        const char* Text;
        std::int64_t Value;
    } cases[] = {{"1F", 31}, {"1fH", 31}, {"1fh", 31}, {"1G", 0},
                 {"", 0},    {"H", 0},    {"ff", 255}, {"7FFFFFFFFFFFFFFF", INT64_MAX},
                 {"-1", 0},  {"1 2", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(HexToInt(QString::fromUtf8(c.Text)), c.Value);
    }
}

// The local part may contain dots, but not at its start or end and not two in a row. The domain
// needs a dot with at least two characters after it and takes no letters outside ASCII.
TEST(MailUtils, IsValidEMail) {
    struct TCase {
        const char* Address;
        bool Valid;
    } cases[] = {
        {"jan@example.com", true},
        {"a@b.io", true}, // a short domain is a real domain
        {"first.last+tag@sub.domain-x.nl", true},
        {"a_b@ab.cd", true},
        {"jan@exa", false},   // no dot
        {"jan@abc.d", false}, // one character after the first dot
        {"@example.com", false},
        {".jan@example.com", false},
        {"jan.@example.com", false},
        {"jan..x@example.com", false},
        {"jan@@example.com", false},
        {"jan@example@com.nl", false},
        {"jan de vries@example.com", false},
        {"jan@.example.com", false},
        {"jan@exämple.com", false},
        {"janexample.com", false},
        {"jan@", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address);
        EXPECT_EQ(IsValidEMail(QString::fromUtf8(c.Address)), c.Valid);
    }
}

// ---- TAcHTTPClient ----

class AcHTTPClient : public ::testing::Test {
protected:
    TTempDir Dir;
    THttpTestServer Server;
    TFileRoute File;
    TFileRoute Big;
    // Declared before Releaser, so that it is destroyed after it: the destructor of Releaser still
    // calls into this object.
    TStall Stall;
    std::unique_ptr<TReleaseOnExit> Releaser;

    void SetUp() override {
        File.Data = Payload(100000);
        Big.Data = BigPayload();
        // The library also sends HEAD requests to handlers registered with Get, so each route here
        // answers both the client's HEAD and its GET.
        Server.Get("/file", [this](const httplib::Request& q, httplib::Response& r) { File.Serve(q, r); });
        Server.Get("/big", [this](const httplib::Request& q, httplib::Response& r) { Big.Serve(q, r); });
        Server.Get("/moved", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/file"); });
        // Two hops with different statuses: 301 to /moved, then the default 302 to /file.
        Server.Get("/twice",
                   [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/moved", 301); });
        Server.Get("/loop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop"); });
        Server.Get("/missing", [](const httplib::Request&, httplib::Response& r) {
            r.status = 404;
            r.set_content("<html>not here</html>", "text/html");
        });
        // HEAD fine, GET fails: the error page must not become the file.
        Server.Get("/broken", [](const httplib::Request& q, httplib::Response& r) {
            r.set_header("Accept-Ranges", "bytes");
            if (q.method == "HEAD") {
                r.set_content(std::string(5000, 'x'), "application/octet-stream");
                return;
            }
            r.status = 500;
            r.set_content("<html>server error</html>", "text/html");
        });
        Server.Get("/chunked", [](const httplib::Request&, httplib::Response& r) {
            // A chunked answer has no Content-Length, so the client cannot learn the size before
            // reading the body.
            r.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& aSink) {
                aSink.write("abc", 3);
                aSink.done();
                return true;
            });
        });
        // Claims range support, then answers a ranged request with the whole file.
        Server.Get("/norange", [this](const httplib::Request& q, httplib::Response& r) {
            r.set_header("Accept-Ranges", "bytes");
            // The library has already parsed the Range header into this list and would cut the
            // body to it after the handler returns. Emptying the list and setting status 200 makes
            // the full content go out.
            const_cast<httplib::Request&>(q).ranges.clear();
            r.status = 200;
            r.set_content(File.Data.toStdString(), "application/octet-stream");
        });
        Server.Get("/stall", [this](const httplib::Request&, httplib::Response& r) {
            Stall.Wait();
            r.set_content("late", "text/plain");
        });
        Server.Start();
        Releaser.reset(new TReleaseOnExit{Stall});
    }
    void TearDown() override {
        // Has to come before Stop: a handler still blocked in Wait would hold up the shutdown for
        // as long as 30 seconds.
        Releaser.reset();
        // The handlers use File, Big and Stall, which are declared after Server and so are
        // destroyed before it. Stopping here ends their use while those members still exist.
        Server.Stop();
    }
    QString Dest() const { return Dir.File(u"area.db"_qs); }
    // The client collects incoming bytes under the target name plus ".parts". The tests put a file
    // there to stage an earlier, interrupted download.
    QString Parts() const { return Dest() + u".parts"_qs; }
};

TEST_F(AcHTTPClient, DownloadsAndSkipsACompleteFile) {
    TAcHTTPClient client;
    std::vector<std::int64_t> starts, reads;
    client.OnProgress = [&](TObject* aSender, std::int64_t aStart, std::int64_t aEnd, std::int64_t aLength,
                            std::int64_t aRead, std::int64_t, std::int64_t, bool& aAbort) {
        EXPECT_EQ(aSender, &client);
        EXPECT_EQ(aEnd, 100000);
        EXPECT_FALSE(aAbort);
        starts.push_back(aStart);
        reads.push_back(aRead);
        // The length may be reported as negative, so it is compared only when there is one.
        if (aLength >= 0) {
            EXPECT_EQ(aLength, 100000);
        }
    };
    ASSERT_TRUE(client.Download(Server.Url(u"/file"_qs), Dest()));
    EXPECT_TRUE(BytesEqual(File.Data, ReadFile(Dest())));
    EXPECT_FALSE(QFile::exists(Parts()));
    EXPECT_EQ(client.ContentLength(), 100000);
    ASSERT_FALSE(reads.empty());
    // The last report has to cover the full file; a client that reported only before each block
    // would end below 100000.
    EXPECT_EQ(reads.back(), 100000);
    EXPECT_EQ(starts.front(), 0);

    // Already there with the announced size: nothing is transferred, a stale partial goes.
    WriteFile(Parts(), "left over");
    // Only GET requests are compared, because the client may still send a HEAD to learn the size.
    const int gets = CountMethod(Server, "GET");
    EXPECT_TRUE(client.Download(Server.Url(u"/file"_qs), Dest()));
    EXPECT_EQ(CountMethod(Server, "GET"), gets);
    EXPECT_FALSE(QFile::exists(Parts()));

    // A different size means a new version: it is replaced.
    WriteFile(Dest(), "old version");
    EXPECT_TRUE(client.Download(Server.Url(u"/file"_qs), Dest()));
    EXPECT_TRUE(BytesEqual(File.Data, ReadFile(Dest())));
}

TEST_F(AcHTTPClient, ResumesAPartialFileWithARange) {
    WriteFile(Parts(), File.Data.left(1000));
    TAcHTTPClient client;
    // Neither a real offset nor the usual -1, so a callback that was not called cannot pass for a
    // reported position.
    std::int64_t reportedStart = -2;
    client.OnProgress = [&](TObject*, std::int64_t aStart, std::int64_t, std::int64_t, std::int64_t,
                            std::int64_t, std::int64_t, bool&) { reportedStart = aStart; };
    ASSERT_TRUE(client.Download(Server.Url(u"/file"_qs), Dest()));
    EXPECT_EQ(reportedStart, 1000);
    EXPECT_TRUE(BytesEqual(File.Data, ReadFile(Dest())));
    const auto requests = Server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().Method, "GET");
    // Both ends of a range are inclusive: 1000-99999 asks for the 99000 bytes that follow the 1000
    // already on disk.
    EXPECT_EQ(RangeOf(requests.back()), "bytes=1000-99999");

    // A partial file longer than the file on the server is stale: it starts over.
    QFile::remove(Dest());
    WriteFile(Parts(), Payload(150000));
    ASSERT_TRUE(client.Download(Server.Url(u"/file"_qs), Dest()));
    EXPECT_TRUE(BytesEqual(File.Data, ReadFile(Dest())));
    // The stale part begins with the same 100000 bytes as the file, so merely cutting it short
    // would pass the comparison above. The missing Range header is what proves a fresh start.
    EXPECT_EQ(RangeOf(Server.Requests().back()), "");
}

TEST_F(AcHTTPClient, DroppedConnectionKeepsThePartAndResumes) {
    File.DropAfter = 40000;
    TAcHTTPClient client;
    EXPECT_THROW(client.Download(Server.Url(u"/file"_qs), Dest()), EHTTPError);
    EXPECT_FALSE(QFile::exists(Dest())) << "a broken transfer is never the file";
    // The exact size is left open, since the client need not have written all of the 40000 bytes
    // sent. The later checks work from the size found here.
    const qint64 kept = QFileInfo(Parts()).size();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 100000);
    // A resumed download appends to the part, so the part has to be an exact beginning of the
    // file.
    EXPECT_TRUE(BytesEqual(File.Data.left(kept), ReadFile(Parts())));

    // The drop was used up by the first GET, so the same route now serves to the end.
    ASSERT_TRUE(client.Download(Server.Url(u"/file"_qs), Dest()));
    EXPECT_EQ(client.StartPosition(), kept);
    EXPECT_TRUE(BytesEqual(File.Data, ReadFile(Dest())));
    EXPECT_EQ(RangeOf(Server.Requests().back()), "bytes=" + std::to_string(kept) + "-99999");
    EXPECT_FALSE(QFile::exists(Parts()));
}

TEST_F(AcHTTPClient, WithoutRangesTheDownloadStartsOver) {
    File.AcceptRanges = false;
    WriteFile(Parts(), "garbage that is not the start of the file");
    TAcHTTPClient client;
    ASSERT_TRUE(client.Download(Server.Url(u"/file"_qs), Dest()));
    EXPECT_TRUE(BytesEqual(File.Data, ReadFile(Dest())));
    EXPECT_EQ(RangeOf(Server.Requests().back()), "");

    // A server that promises ranges but sends everything: the part is rewritten, not
    // appended to.
    QFile::remove(Dest());
    // This part is a correct beginning, so appending the full answer would leave 103000 bytes and
    // fail the comparison.
    WriteFile(Parts(), File.Data.left(3000));
    ASSERT_TRUE(client.Download(Server.Url(u"/norange"_qs), Dest()));
    EXPECT_TRUE(BytesEqual(File.Data, ReadFile(Dest())));
}

TEST_F(AcHTTPClient, StatusesAndRedirects) {
    TAcHTTPClient client;
    try {
        client.Download(Server.Url(u"/missing"_qs), Dest());
        ADD_FAILURE() << "no error for 404";
    } catch (const EHTTPError& e) {
        // A 404 is reported with the address, while the 500 further down, which occurs on the GET
        // only, is reported without it.
        EXPECT_EQ(e.Message(), u"Server error 404: Not Found (%1)"_qs.arg(Server.Url(u"/missing"_qs)));
    }
    EXPECT_FALSE(QFile::exists(Dest()));

    try {
        client.Download(Server.Url(u"/broken"_qs), Dest());
        ADD_FAILURE() << "no error for 500";
    } catch (const EHTTPError& e) {
        EXPECT_EQ(e.Message(), u"Server error 500: Internal Server Error"_qs);
    }
    EXPECT_FALSE(QFile::exists(Dest()));
    // QFileInfo gives size 0 for a missing file as well, so both no part and an empty part pass.
    EXPECT_EQ(QFileInfo(Parts()).size(), 0) << "the error page was written";

    ASSERT_TRUE(client.Download(Server.Url(u"/moved"_qs), Dest()));
    EXPECT_TRUE(BytesEqual(File.Data, ReadFile(Dest())));
    // Without this the file would already have the announced size, and the next call would succeed
    // without a transfer.
    QFile::remove(Dest());
    ASSERT_TRUE(client.Download(Server.Url(u"/twice"_qs), Dest()));
    EXPECT_TRUE(BytesEqual(File.Data, ReadFile(Dest())));

    // A redirect loop ends after five hops with the redirect as the answer.
    const size_t before = Server.Requests().size();
    try {
        client.Download(Server.Url(u"/loop"_qs), Dir.File(u"loop.bin"_qs));
        ADD_FAILURE() << "no error for a redirect loop";
    } catch (const EHTTPError& e) {
        EXPECT_TRUE(e.Message().startsWith(u"Server error 302: Found"_qs)) << e.Message().toStdString();
    }
    // The first request and five followed redirects make six. Any further attempt after the failed
    // one would raise the count.
    EXPECT_EQ(Server.Requests().size() - before, 6u);
}

TEST_F(AcHTTPClient, UnknownLength) {
    TAcHTTPClient client;
    // Without a length the client returns false instead of throwing, and it does so before any
    // GET. Once the target exists, as in the second half, the same address raises an error and the
    // file stays untouched.
    EXPECT_FALSE(client.Download(Server.Url(u"/chunked"_qs), Dest()));
    EXPECT_EQ(client.ContentLength(), -1);
    EXPECT_EQ(CountMethod(Server, "GET"), 0);
    EXPECT_FALSE(QFile::exists(Dest()));

    WriteFile(Dest(), "abc");
    try {
        client.Download(Server.Url(u"/chunked"_qs), Dest());
        ADD_FAILURE() << "no error";
    } catch (const EHTTPError& e) {
        EXPECT_EQ(e.Message(), u"the file %1 alredy exists"_qs.arg(Dest()));
    }
    EXPECT_EQ(ReadFile(Dest()), "abc");
}

TEST_F(AcHTTPClient, AbortAndTimeOut) {
    TAcHTTPClient client;
    client.OnProgress = [&](TObject*, std::int64_t, std::int64_t, std::int64_t, std::int64_t aRead,
                            std::int64_t, std::int64_t, bool& aAbort) {
        // Waits until bytes have arrived, so that there is a part to keep when the transfer ends.
        if (aRead > 0)
            aAbort = true;
    };
    EXPECT_THROW(client.Download(Server.Url(u"/file"_qs), Dest()), EHTTPError);
    EXPECT_FALSE(QFile::exists(Dest()));
    EXPECT_TRUE(QFile::exists(Parts())) << "what arrived is kept for the next call";

    // The owner's cancel flag works the same way, from another thread.
    client.OnProgress = nullptr;
    // The canceller waits for this file to have content. The part left by the abort above would
    // satisfy it at once, perhaps before the next download has begun, and would also be taken for
    // the start of /big.
    QFile::remove(Parts());
    std::thread canceller([&] {
        WaitFor([&] { return QFileInfo(Parts()).size() > 0; }, std::chrono::seconds(20));
        // Set even when the wait above runs out, so the download is told to stop in either case.
        client.SetCancelDownload(true);
    });
    EXPECT_THROW(client.Download(Server.Url(u"/big"_qs), Dest()), EHTTPError);
    // The thread refers to client and other locals, so it has to end before they do.
    canceller.join();
    EXPECT_FALSE(QFile::exists(Dest()));

    // A server that does not answer ends in a time-out error, not a hang.
    TAcHTTPClient impatient;
    impatient.ResponseTimeout = 300;
    EXPECT_THROW(impatient.Download(Server.Url(u"/stall"_qs), Dest()), EHTTPError);
    // Shows that the request did reach the handler, so the error came from waiting for an answer
    // and not from a failed connection.
    EXPECT_GE(Stall.Entered.load(), 1);

    // Nobody listening.
    EXPECT_THROW(impatient.Download(u"http://127.0.0.1:%1/file"_qs.arg(ClosedPort()), Dest()), EHTTPError);
}

TEST_F(AcHTTPClient, RunsOnWorkerThreads) {
    bool threadOk = false, poolOk = false;
    std::thread worker([&] {
        TAcHTTPClient client;
        threadOk = client.Download(Server.Url(u"/file"_qs), Dir.File(u"a.bin"_qs));
    });
    // The main thread blocks here and in waitForDone, so a client that relied on the main event
    // loop would hang. Both calls also order the writes to the plain bools before they are read.
    worker.join();
    QThreadPool::globalInstance()->start([&] {
        TAcHTTPClient client;
        poolOk = client.Download(Server.Url(u"/file"_qs), Dir.File(u"b.bin"_qs));
    });
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(threadOk);
    EXPECT_TRUE(poolOk);
    EXPECT_TRUE(BytesEqual(File.Data, ReadFile(Dir.File(u"a.bin"_qs))));
    EXPECT_TRUE(BytesEqual(File.Data, ReadFile(Dir.File(u"b.bin"_qs))));
}

// ---- probes and simple downloads ----

class Connectivity : public AcHTTPClient {};

TEST_F(Connectivity, URLExistsAndStatus) {
    EXPECT_FALSE(TConnectivityUtils::URLExists(QString()));
    EXPECT_EQ(TConnectivityUtils::cuErrorMsg(), u"The URL to test is empty. Test aborted."_qs);
    EXPECT_EQ(TConnectivityUtils::cuErrorCode(), 0);

    // The row for /broken answers a HEAD with 200, so expecting false and 500 requires the check
    // to look at the GET. The row for /moved expects the status of the redirect's target.
    struct TCase {
        QString Path;
        bool Exists;
        int Status;
    } cases[] = {{u"/file"_qs, true, 200},
                 {u"/moved"_qs, true, 200},
                 {u"/missing"_qs, false, 404},
                 {u"/broken"_qs, false, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        EXPECT_EQ(TConnectivityUtils::URLExists(Server.Url(c.Path)), c.Exists);
        // An error status is still an answer and leaves the message empty. A caller can so tell an
        // address the server refused from a server that could not be reached.
        EXPECT_EQ(TConnectivityUtils::cuErrorMsg(), QString());
        EXPECT_EQ(TConnectivityUtils::URLStatus(Server.Url(c.Path)), c.Status);
    }

    const QString nobody = u"http://127.0.0.1:%1/"_qs.arg(ClosedPort());
    EXPECT_FALSE(TConnectivityUtils::URLExists(nobody));
    EXPECT_EQ(TConnectivityUtils::cuErrorMsg(), u"No response received: %1"_qs.arg(nobody));
    // -1 stands for no answer at all, which no HTTP status can be confused with.
    EXPECT_EQ(TConnectivityUtils::URLStatus(nobody), -1);
    EXPECT_TRUE(TConnectivityUtils::cuErrorMsg().startsWith(u"HTTP Error:  "_qs));

    // Points the check at the loopback server, so the result does not depend on the machine's
    // network. The address belongs to the class and not to an object, so the last one set stays in
    // force after this test.
    TConnectivityUtils::SetConnectivityProbeURL(Server.Url(u"/file"_qs));
    EXPECT_TRUE(TConnectivityUtils::IsConnected());
    TConnectivityUtils::SetConnectivityProbeURL(nobody);
    EXPECT_FALSE(TConnectivityUtils::IsConnected());
}

TEST_F(Connectivity, StalledServer) {
    // URLStatus gives up after its 5 s response time-out.
    EXPECT_EQ(TConnectivityUtils::URLStatus(Server.Url(u"/stall"_qs)), -1);
    EXPECT_TRUE(TConnectivityUtils::cuErrorMsg().startsWith(u"HTTP Error:  "_qs));

    // URLExists waits longer; CancelRequest from another thread ends it.
    std::atomic<bool> done{false};
    // Starts as true so that the false expected below has to come from the call. It is a plain
    // bool and is read only after join.
    bool result = true;
    // The URLStatus call above has already passed through this handler, so the wait below looks
    // for an increase and not for a fixed count.
    const int before = Stall.Entered.load();
    std::thread probe([&] {
        result = TConnectivityUtils::URLExists(Server.Url(u"/stall"_qs));
        done = true;
    });
    // Cancelling before the request is under way could find nothing to cancel and leave the probe
    // waiting.
    ASSERT_TRUE(WaitFor([&] { return Stall.Entered.load() > before; }));
    TConnectivityUtils::CancelRequest();
    EXPECT_TRUE(WaitFor([&] { return done.load(); }));
    probe.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(TConnectivityUtils::cuErrorMsg(), u"No response received: %1"_qs.arg(Server.Url(u"/stall"_qs)));
    TConnectivityUtils::CancelRequest(); // nothing in progress: harmless
}

TEST_F(Connectivity, DownloadFile) {
    QString succeeded, failed;
    QByteArray seen;
    auto onSuccess = [&](const QString& aFile) {
        succeeded = aFile;
        // Read inside the callback, which proves that the file is complete by the time success is
        // reported.
        seen = ReadFile(aFile);
    };
    auto onError = [&](const QString& aMessage) { failed = aMessage; };

    TConnectivityUtils::DownloadFile(Server.Url(u"/file"_qs), Dest(), onSuccess, onError);
    EXPECT_EQ(succeeded, Dest());
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_TRUE(BytesEqual(File.Data, seen));

    // An error status calls the error procedure and keeps the old file.
    succeeded.clear();
    WriteFile(Dest(), "previous");
    TConnectivityUtils::DownloadFile(Server.Url(u"/missing"_qs), Dest(), onSuccess, onError);
    EXPECT_TRUE(succeeded.isEmpty());
    EXPECT_EQ(failed, u"Server error 404: Not Found"_qs);
    EXPECT_EQ(ReadFile(Dest()), "previous");

    failed.clear();
    // Here the transfer breaks after the status was fine. The old content must survive this too,
    // so incoming bytes may not go into the target before they are complete.
    File.DropAfter = 1000;
    TConnectivityUtils::DownloadFile(Server.Url(u"/file"_qs), Dest(), onSuccess, onError);
    EXPECT_FALSE(failed.isEmpty());
    EXPECT_EQ(ReadFile(Dest()), "previous");
    // Unassigned procedures are fine.
    TConnectivityUtils::DownloadFile(Server.Url(u"/missing"_qs), Dest(), nullptr, nullptr);

    // The asynchronous form reports on the main thread.
    bool onMain = false;
    // The wait below takes a non-empty name as the sign of completion, so the value has to be
    // empty before the call.
    succeeded.clear();
    TConnectivityUtils::DownloadFileAsync(
        Server.Url(u"/file"_qs), Dir.File(u"async.bin"_qs),
        [&](const QString& aFile) {
            // Stored before succeeded is set, because the wait ends on succeeded and onMain is
            // checked right after it.
            onMain = IsMainThread();
            succeeded = aFile;
        },
        onError);
    // The callbacks refer to locals of this test, so it may not go on to its end before the answer
    // has come.
    ASSERT_TRUE(WaitFor([&] { return !succeeded.isEmpty(); }));
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(BytesEqual(File.Data, ReadFile(Dir.File(u"async.bin"_qs))));
    failed.clear();
    TConnectivityUtils::DownloadFileAsync(Server.Url(u"/missing"_qs), Dir.File(u"x.bin"_qs), onSuccess,
                                          [&](const QString& aMessage) {
                                              onMain = IsMainThread();
                                              failed = aMessage;
                                          });
    ASSERT_TRUE(WaitFor([&] { return !failed.isEmpty(); }));
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(QFile::exists(Dir.File(u"x.bin"_qs)));
}

TEST_F(Connectivity, GetFileAndBitmap) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // Leaves ten bytes in the buffer and its position at 10. The result has to equal the file
    // alone, so the download replaces earlier content instead of appending to it.
    buffer.write("0123456789");
    TFileDownload::GetFile(Server.Url(u"/file"_qs), buffer);
    EXPECT_TRUE(BytesEqual(File.Data, buffer.data()));
    QBuffer other;
    other.open(QIODevice::ReadWrite);
    EXPECT_THROW(TFileDownload::GetFile(Server.Url(u"/missing"_qs), other), EHTTPError);
    EXPECT_TRUE(other.data().isEmpty()) << "the error page was handed on";
    EXPECT_THROW(TFileDownload::GetFile(u"http://127.0.0.1:%1/"_qs.arg(ClosedPort()), other), EHTTPError);

    // Width and height differ, so that swapped dimensions would be noticed.
    QImage picture(7, 5, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    picture.save(&pngBuffer, "PNG");
    Server.Raw().Get("/ship.png", [png](const httplib::Request&, httplib::Response& r) {
        r.set_content(png.toStdString(), "image/png");
    });
    QImage loaded;
    GetBitmapFromURL(&loaded, Server.Url(u"/ship.png"_qs));
    EXPECT_EQ(loaded.size(), QSize(7, 5));
    EXPECT_EQ(loaded.pixelColor(3, 3), QColor(Qt::red));
    GetBitmapFromURL(&loaded, Server.Url(u"/missing"_qs));
    EXPECT_EQ(loaded.size(), QSize(7, 5)) << "an error status leaves the picture alone";
    // A null picture is accepted and must not crash.
    GetBitmapFromURL(nullptr, Server.Url(u"/ship.png"_qs));
    // Unlike an error status, which passes silently, an unreachable server raises an exception.
    EXPECT_THROW(GetBitmapFromURL(&loaded, u"http://127.0.0.1:%1/"_qs.arg(ClosedPort())), EHTTPError);
}

TEST(ConnectivityUtils, OnlyWebAndMailAddressesAreOpened) {
    struct TCase {
        const char* URL;
        bool Openable;
    } cases[] = {
        {"https://example.com/page?a=1", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"mailto:support@example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/x", false},
        {"smb://host/share", false},
        {"/usr/bin/xterm", false},
        {"http://", false},
        {"mailto:", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.URL);
        EXPECT_EQ(TConnectivityUtils::IsOpenableURL(QString::fromUtf8(c.URL)), c.Openable);
        // OpenURL is tried only with refused addresses; an accepted one would start a browser or
        // mail program on the machine running the test.
        if (!c.Openable) {
            EXPECT_FALSE(TConnectivityUtils::OpenURL(QString::fromUtf8(c.URL)));
        }
    }
}
