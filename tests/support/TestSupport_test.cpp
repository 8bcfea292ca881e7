// Checks of the test helpers themselves, so that a broken helper cannot hide a fault.
#include "TestSupport.h"

#include <httplib.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

TEST(TestSupport, HexAndBytesEqual) {
    EXPECT_EQ(Hex("01 02\nff"), QByteArray("\x01\x02\xff", 3));
    EXPECT_TRUE(BytesEqual(Hex("0102"), Hex("0102")));
    EXPECT_FALSE(BytesEqual(Hex("0102"), Hex("0103")));
    // The prefix case: no common byte differs, only the lengths do.
    EXPECT_FALSE(BytesEqual(Hex("0102"), Hex("01")));
}

TEST(TestSupport, TempDirWritesAndReads) {
    TTempDir dir;
    dir.Write("a/b.bin", "xyz");
    EXPECT_EQ(dir.Read("a/b.bin"), QByteArray("xyz"));
    EXPECT_TRUE(dir.PathWithDelim().endsWith(u'/'));
}

TEST(TestSupport, HttpServerServesAndRecords) {
    THttpTestServer server;
    server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hi", "text/plain");
    });
    server.Start();
    httplib::Client client("127.0.0.1", server.Port());
    auto res = client.Get("/hello?x=1");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "hi");
    // Has to stop the test on failure, as the lines below index the first element.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Path, "/hello");
    EXPECT_EQ(server.Requests()[0].Query, "x=1");
}

TEST(TestSupport, PtyCarriesBytesAndHangsUp) {
    TPtyPair pty;
    // O_NOCTTY keeps the terminal from becoming the test program's controlling one.
    const int fd = ::open(pty.SlaveName().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(pty.WriteMaster("$GPRMC\r\n"));
    char buf[64] = {};
    pollfd p{fd, POLLIN, 0};
    ASSERT_GT(::poll(&p, 1, 2000), 0);
    // Six characters plus CR and LF; the count also shows that raw mode left the line end alone.
    EXPECT_EQ(::read(fd, buf, sizeof buf), 8);
    // The slave stays open through fd, so closing the master is what causes the hang-up polled for
    // next.
    pty.CloseSlave();
    pty.CloseMaster();
    ASSERT_GT(::poll(&p, 1, 2000), 0);
    EXPECT_TRUE(p.revents & (POLLHUP | POLLERR));
    ::close(fd);
}
