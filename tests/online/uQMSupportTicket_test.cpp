// Support tickets against a loopback HTTPS stand-in of the support desk's API: the multipart
// form as it arrives (field names and order, file parts with their types), the verdicts read
// from the reply, the local refusal of a ticket without e-mail, transport failures, the log
// attachments cut at their limit, and the worker that runs a send off the main thread.

#include "LoopbackTicketDesk.h"
#include "OnlineTestPki.h"
#include "TestSupport.h"
#include "uMainThread.h"
#include "uQMSupportTicket.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>

#include <chrono>
#include <optional>

namespace {

// Compared in full with the message of the local refusal, so a change of wording there has to be
// made here too.
const QString cMissingEMail =
    QStringLiteral("E-mailadres ontbreekt -- Zendesk accepteert geen ticket zonder aanvrager-e-mailadres.");

struct TTicketServer : TLoopbackTicketDesk {
    TTicketServer() : TLoopbackTicketDesk(Pki()) {}
};

// A port on which a connection is refused, for the transport failure that needs no reply at all.
int ClosedPort() {
    return ClosedLoopbackPort();
}

} // namespace

TEST(SupportTicket, ThePostCarriesTheFieldsInOrderAndTheFilesWithTheirTypes) {
    ASSERT_TRUE(Pki().Ok);
    TTicketServer desk;
    // The length is given because the bytes are binary: the 8 bytes of the PNG signature and 14 of
    // text make 22.
    const QByteArray png("\x89PNG\r\n\x1a\n-picture-bytes", 22);
    // The type of a part follows from the extension of its name, and an unknown one becomes
    // application/octet-stream. The last content starts with a zero byte, so it needs its length
    // too; without it the array would be empty.
    const TSupportTicketAttachments files{{QStringLiteral("Scherm.png"), png},
                                          {QStringLiteral("Log.txt"), "line 1\r\nline 2"},
                                          {QStringLiteral("dump.xyzunknown"), QByteArray("\0\1\2", 3)}};
    // The e-mail goes as passed in, blanks and all: only the test for "missing" trims it.
    const TSupportTicketResult result =
        SendSupportTicket(QString(), QStringLiteral(" kees@example.nl "), QStringLiteral("Help \"quoted\""),
                          QStringLiteral("Regel één\nRegel twee"), files);
    EXPECT_TRUE(result.Success);
    EXPECT_FALSE(result.TransportFailed);

    const auto posts = desk.Server.Posts();
    ASSERT_EQ(posts.size(), 1u);
    const TFormPost& post = posts[0];
    EXPECT_EQ(post.Path, "/v1/ticket");
    // Only the start is compared, since the boundary after it is not fixed by the test.
    EXPECT_EQ(post.ContentType.rfind("multipart/form-data; boundary=", 0), 0u) << post.ContentType;
    // An empty ContentType stands for a part without a type, as the four text fields are. The
    // requester's name is sent even when it is empty, and the subject gets the app's name and
    // platform in front.
    struct TExpected {
        const char* Name;
        std::string Filename, ContentType, Content;
    };
    const std::vector<TExpected> expected{
        {"requesterName", "", "", ""},
        {"requesterEmail", "", "", " kees@example.nl "},
        {"ticketSubject", "", "", "Quillmeres app (Linux) - Help \"quoted\""},
        {"ticketBody", "", "", QStringLiteral("Regel één\nRegel twee").toStdString()},
        {"ticketFile", "Scherm.png", "image/png", png.toStdString()},
        {"ticketFile", "Log.txt", "text/plain", "line 1\r\nline 2"},
        {"ticketFile", "dump.xyzunknown", "application/octet-stream", std::string("\0\1\2", 3)},
    };
    // Has to stop the test on a difference, because the loop below indexes both lists with the
    // same number.
    ASSERT_EQ(post.Parts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // The index is part of the trace because three parts share the name ticketFile.
        SCOPED_TRACE(expected[i].Name + std::string(" #") + std::to_string(i));
        EXPECT_EQ(post.Parts[i].Name, expected[i].Name);
        EXPECT_EQ(post.Parts[i].Filename, expected[i].Filename);
        EXPECT_EQ(post.Parts[i].ContentType, expected[i].ContentType);
        EXPECT_EQ(post.Parts[i].Content, expected[i].Content);
    }
}

TEST(SupportTicket, TheReplyDecidesTheVerdict) {
    ASSERT_TRUE(Pki().Ok);
    struct TCase {
        const char* Name;
        int Status;
        std::string Reply, ContentType;
        bool Success;
        QString ErrorMessage;
    };
    // Only a JSON object whose "success" is the boolean true counts as success, and then even with
    // status 500. The string "true" is a refusal with an empty message. A reply that is no JSON
    // object, such as [1,2] with status 502, is quoted in the message together with its status.
    const std::vector<TCase> cases{
        {"JSON success, whatever the status", 500, R"({"success":true})", "application/json", true, {}},
        {"JSON refusal with its text as it came", 422,
         R"({"success":false,"errorMessage":"<b>Ongeldig</b> & afgewezen"})", "application/json", false,
         QStringLiteral("<b>Ongeldig</b> & afgewezen")},
        {"JSON without success counts as refused", 200, R"({"errorMessage":"Te groot"})", "application/json",
         false, QStringLiteral("Te groot")},
        {"JSON success that is no boolean", 200, R"({"success":"true"})", "application/json", false, {}},
        {"plain text with 200", 200, "Bedankt", "text/plain", false,
         QStringLiteral("Onverwacht antwoord (HTTP 200): Bedankt")},
        {"a JSON array is no object", 502, "[1,2]", "application/json", false,
         QStringLiteral("Onverwacht antwoord (HTTP 502): [1,2]")},
    };
    TTicketServer desk;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // One desk serves all the cases, so status, reply and type are all set again before each
        // send.
        desk.Status = c.Status;
        desk.Reply = c.Reply;
        desk.ContentType = c.ContentType;
        const TSupportTicketResult result =
            SendSupportTicket(QStringLiteral("Kees"), QStringLiteral("k@example.nl"), QStringLiteral("S"),
                              QStringLiteral("B"), {});
        EXPECT_EQ(result.Success, c.Success);
        EXPECT_EQ(result.ErrorMessage, c.ErrorMessage);
        // Any reply that arrives, even an unusable one, is a verdict and not a transport failure;
        // the two are reported in separate fields.
        EXPECT_FALSE(result.TransportFailed);
        EXPECT_TRUE(result.TransportError.isEmpty());
    }
}

TEST(SupportTicket, NoRequestWithoutEMailAndTransportFailuresAreUncertain) {
    ASSERT_TRUE(Pki().Ok);
    TTicketServer desk;
    // Blanks, tabs and line ends alone count as no address.
    for (const QString& email : {QString(), QStringLiteral("   "), QStringLiteral("\t\n")}) {
        const TSupportTicketResult result =
            SendSupportTicket(QStringLiteral("Kees"), email, QStringLiteral("S"), QStringLiteral("B"), {});
        EXPECT_EQ(result.ErrorMessage, cMissingEMail);
        EXPECT_FALSE(result.Success);
        EXPECT_FALSE(result.TransportFailed);
    }
    // The refusal is made locally: the desk has seen none of the three sends.
    EXPECT_TRUE(desk.Server.Posts().empty());

    // From here the sends go to a port where nothing answers, no longer to the desk above.
    SetSupportTicketBaseURL(QStringLiteral("https://127.0.0.1:%1").arg(ClosedPort()));
    const TSupportTicketResult refused = SendSupportTicket(QString(), QStringLiteral("k@example.nl"),
                                                           QStringLiteral("S"), QStringLiteral("B"), {});
    EXPECT_TRUE(refused.TransportFailed);
    EXPECT_FALSE(refused.Success);
    // ErrorMessage stays empty because there was no verdict to report: the caller must look at
    // TransportFailed to tell this from a refusal without a text.
    EXPECT_TRUE(refused.ErrorMessage.isEmpty());
    EXPECT_TRUE(refused.TransportError.startsWith(QStringLiteral("EHttpCallError: ")))
        << refused.TransportError.toStdString();
}

TEST(SupportTicket, ADeskThatDribblesItsReplyEndsAtTheDeadline) {
    ASSERT_TRUE(Pki().Ok);
    TTicketServer desk;
    desk.DribbleInterval = std::chrono::milliseconds(300); // the 17-byte verdict takes five seconds
    // At one byte per 300 ms about two bytes arrive within 700 ms. A time limit that started again
    // with each byte would never end this send, so the deadline has to count over the whole call.
    SetSupportTicketDeadlineMs(700);
    QElapsedTimer clock;
    clock.start();
    const TSupportTicketResult result = SendSupportTicket(QString(), QStringLiteral("k@example.nl"),
                                                          QStringLiteral("S"), QStringLiteral("B"), {});
    const qint64 elapsed = clock.elapsed();
    // The deadline is a global setting; it is put back before the checks so that later tests run
    // with the normal one.
    SetSupportTicketDeadlineMs(cSupportTicketDeadlineMs);
    EXPECT_TRUE(result.TransportFailed);
    EXPECT_FALSE(result.Success);
    EXPECT_TRUE(result.TransportError.contains(QStringLiteral("did not end within 0.7 s")))
        << result.TransportError.toStdString();
    // Well under the five seconds of the full reply, with room for a slow machine.
    EXPECT_LT(elapsed, 3000);
}

TEST(SupportTicket, LogAttachmentsAreCutAtTenMiBAndMissingFilesSkipped) {
    TTempDir dir;
    // 12 MiB: a header, the start marker and numbered lines after it.
    QByteArray big = "Header line\r\n00001 Application.Run\r\n";
    int n = 0;
    // Afterwards n is the number of the last line written, which the check on the newest lines
    // uses.
    while (big.size() < 12 * 1024 * 1024)
        big += "line " + QByteArray::number(++n) + " of the session with some text to fill it\r\n";
    const QString log = dir.Write(QStringLiteral("Log.txt"), big);
    const QString exceptions = dir.Write(QStringLiteral("Log_exceptions.txt"), big);
    const QString small = dir.Write(QStringLiteral("Small.txt"), QByteArray(1024, 'x'));

    // The same content is passed for both files because they are cut differently: the log keeps
    // its header and its newest lines, the exceptions file just its last bytes.
    const TSupportTicketAttachments both = LogFileAttachments(log, exceptions);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].Filename, QStringLiteral("Log.txt"));
    EXPECT_LE(both[0].Data.size(), cMaxLogAttachmentBytes);
    // The cut may drop at most 64 KiB more than the limit asks, so nearly all the room is used.
    EXPECT_GT(both[0].Data.size(), cMaxLogAttachmentBytes - 64 * 1024);
    EXPECT_TRUE(both[0].Data.startsWith("Header line")) << "the header is kept";
    EXPECT_TRUE(both[0].Data.contains("line " + QByteArray::number(n) + " of the session"))
        << "the newest lines are kept";
    EXPECT_FALSE(both[0].Data.contains("line 1 of the session")) << "the oldest lines go";
    EXPECT_EQ(both[1].Filename, QStringLiteral("Log_exceptions.txt"));
    // An exact cut by bytes, which may begin in the middle of a line.
    EXPECT_EQ(both[1].Data, big.right(cMaxLogAttachmentBytes));

    // A file below the limit goes whole, also without a header or start marker, and an absent one
    // gives no attachment instead of an empty one.
    const TSupportTicketAttachments whole = LogFileAttachments(small, dir.File(QStringLiteral("absent.txt")));
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].Data, QByteArray(1024, 'x'));
    // An empty path is skipped in the same way as a missing file.
    EXPECT_TRUE(LogFileAttachments(QString(), dir.File(QStringLiteral("none.txt"))).empty());
}

TEST(SupportTicket, LogAttachmentsNameNoFullMacAddress) {
    // A log of an older version may hold the address in clear; the device token follows from it.
    TTempDir dir;
    const QString log =
        dir.Write(QStringLiteral("Log.txt"), "#000001  Header\r\n"
                                             "Adapter: eth0 | MAC: 00:1A:2B:3C:4D:5E | IP: 10.0.0.2\r\n"
                                             "#000002  Application.Run\r\n");
    const QString exceptions =
        dir.Write(QStringLiteral("Log_exceptions.txt"), "\"MacAddress\":\"00-1a-2b-3c-4d-5e\" \xc3\xa9\r\n");
    const TSupportTicketAttachments files = LogFileAttachments(log, exceptions);
    ASSERT_EQ(files.size(), 2u);
    // The first three pairs stay and the last three are masked. Separator and case are kept, so
    // the colon form here and the lower-case dash form below are both recognised, and the IP
    // address is left alone.
    EXPECT_TRUE(files[0].Data.contains("MAC: 00:1A:2B:xx:xx:xx | IP: 10.0.0.2"))
        << files[0].Data.toStdString();
    EXPECT_EQ(files[1].Data, "\"MacAddress\":\"00-1a-2b-xx-xx-xx\" \xc3\xa9\r\n")
        << "other bytes stay as they were";
}

TEST(SupportTicketSender, TheResultArrivesOnTheMainThreadAndADroppedSenderEndsAtOnce) {
    ASSERT_TRUE(Pki().Ok);
    TTicketServer desk;
    // Declared outside the block, like onMain, because the callback holds references to them and
    // they must outlive the sender.
    std::optional<TSupportTicketResult> answer;
    bool onMain = false;
    {
        TSupportTicketSender sender;
        ASSERT_TRUE(sender.Start(QString(), QStringLiteral("k@example.nl"), QStringLiteral("S"),
                                 QStringLiteral("B"), {}, [&](const TSupportTicketResult& aResult) {
                                     onMain = IsMainThread();
                                     answer = aResult;
                                 }));
        // The callback runs on the main thread, which is the one waiting here, so it can only come
        // while WaitFor lets that thread handle its queued work.
        ASSERT_TRUE(WaitFor([&] { return answer.has_value(); }));
    }
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(answer->Success);

    // A send that waits for a slow desk: dropping the sender stops it without waiting for the
    // reply, and its answer never comes.
    desk.Delay = std::chrono::milliseconds(4000);
    bool called = false;
    const auto start = std::chrono::steady_clock::now();
    {
        TSupportTicketSender sender;
        ASSERT_TRUE(sender.Start(QString(), QStringLiteral("k@example.nl"), QStringLiteral("S"),
                                 QStringLiteral("B"), {},
                                 [&](const TSupportTicketResult&) { called = true; }));
        EXPECT_TRUE(sender.Busy());
        // Refused while the first send is still busy; the callback passed here is not kept for
        // later.
        EXPECT_FALSE(sender.Start(QString(), QStringLiteral("k@example.nl"), QStringLiteral("S"),
                                  QStringLiteral("B"), {}, [](const TSupportTicketResult&) {}))
            << "one send at a time";
        // Gives the worker time to get into the request, so that the drop hits a send under way
        // and not one yet to start.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    // The condition never holds, so this just keeps the main thread handling its queue for 200 ms,
    // in which an answer still queued would show itself.
    WaitFor([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(called);
}
