/*
 * Checks how NMEA sentences are cut out of text that arrives in arbitrary pieces, and how a
 * sentence's checksum is judged. Feed plays the caller: it appends a piece, extracts until nothing
 * more comes out and collects the discarded text along the way. A table row can therefore state
 * what was framed, what was thrown away and how much is still waiting. The later tests drive the
 * extractor directly to check clearing, its size limits and its recovery after noise.
 */
#include "uNMEASentenceExtractor.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
// This sentence and the next end in a correct checksum. The checksum table depends on that and
// spoils the last digits for its failing rows.
const QString RMC = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
const QString VDM = "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A";

// Everything the extractor frames from the chunks, and what it discarded on the way.
struct TRun {
    // Sentences stay in the order in which they were framed. Discarded text is joined over all
    // chunks, so a test does not depend on how many portions it came in.
    QStringList Sentences;
    QString Discarded;
};

TRun Feed(TNMEASentenceExtractor& aExtractor, const QStringList& aChunks) {
    TRun run;
    for (const auto& chunk : aChunks) {
        aExtractor.Append(chunk);
        QString s, d;
        // One chunk can complete several sentences, as in the AIS row where two arrive together,
        // so extraction repeats until it fails.
        while (aExtractor.TryExtract(s)) {
            run.Sentences << s;
            if (aExtractor.TryTakeDiscarded(d))
                run.Discarded += d;
        }
        // A failing TryExtract can drop text too. "hello\r\nworld" has no start character, so no
        // sentence appears and all of it is collected here.
        if (aExtractor.TryTakeDiscarded(d))
            run.Discarded += d;
    }
    return run;
}
} // namespace

TEST(NMEASentenceExtractor, FramesSentences) {
    // Line ends straight after a sentence disappear silently, even when they come in a later read.
    // After noise they count as noise: the reads RMC, "x" and "\r\n" discard "x\r\n". The
    // extractor must therefore remember between reads what came last.
    struct TCase {
        const char* Name;
        QStringList Chunks;
        QStringList Sentences;
        QString Discarded;
        // Characters that must stay in the buffer because they can still become a sentence. RMC
        // with a single checksum digit is kept whole, so the second digit can complete it in the
        // next read.
        qsizetype Left;
    } cases[] = {
        {"line end is stripped", {RMC + "\r\n"}, {RMC}, "", 0},
        {"noise in front", {"xy" + RMC}, {RMC}, "xy", 0},
        {"unfinished before complete", {"$GPGGA,1234," + RMC}, {RMC}, "$GPGGA,1234,", 0},
        {"one checksum digit so far", {RMC.left(RMC.size() - 1)}, {}, "", RMC.size() - 1},
        {"second digit completes it", {RMC.left(RMC.size() - 1), RMC.right(1)}, {RMC}, "", 0},
        {"split anywhere",
         {RMC.left(10), RMC.mid(10, 30), RMC.mid(40) + "\r\n" + VDM.left(5), VDM.mid(5)},
         {RMC, VDM},
         "",
         0},
        {"no start character at all", {"hello\r\nworld"}, {}, "hello\r\nworld", 0},
        {"bad hex after the star", {"$GPXYZ,1*G1" + VDM}, {VDM}, "$GPXYZ,1*G1", 0},
        {"AIS sentences", {VDM + "\n" + VDM + "\n"}, {VDM, VDM}, "", 0},
        {"blank lines between sentences", {RMC + "\r\n\r\n\n" + VDM}, {RMC, VDM}, "", 0},
        {"line ends of an unclosed one are noise", {"$GP\r\n" + RMC}, {RMC}, "$GP\r\n", 0},
        {"text after the checksum", {RMC + "junk\r\n"}, {RMC}, "junk\r\n", 0},
        {"line end in the next read", {RMC, "\r\n" + VDM}, {RMC, VDM}, "", 0},
        {"CR and LF in separate reads", {RMC + "\r", "\n", VDM}, {RMC, VDM}, "", 0},
        {"line end alone in the last read", {RMC, "\r\n"}, {RMC}, "", 0},
        {"blank lines over several reads", {RMC + "\r", "\n\r\n", "\n" + VDM}, {RMC, VDM}, "", 0},
        {"line end after noise is noise", {"junk", "\r\n" + RMC}, {RMC}, "junk\r\n", 0},
        {"line end after noise that followed a sentence is noise", {RMC, "x", "\r\n"}, {RMC}, "x\r\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The extractor carries state from read to read, so a shared one would let one row
        // influence the next.
        TNMEASentenceExtractor extractor;
        const TRun run = Feed(extractor, c.Chunks);
        EXPECT_EQ(run.Sentences, c.Sentences);
        EXPECT_EQ(run.Discarded, c.Discarded);
        EXPECT_EQ(extractor.BufferLength(), c.Left);
    }
}

TEST(NMEASentenceExtractor, EmptyAndCleared) {
    TNMEASentenceExtractor extractor;
    // Filled beforehand, so the checks for empty texts prove that a failing call clears its
    // output.
    QString s = "x", d = "y";
    EXPECT_FALSE(extractor.TryExtract(s));
    EXPECT_TRUE(s.isEmpty());
    EXPECT_FALSE(extractor.TryTakeDiscarded(d));
    EXPECT_TRUE(d.isEmpty());
    extractor.Append("noise$GPRMC,1");
    EXPECT_FALSE(extractor.TryExtract(s));
    // Clear must drop the uncollected "noise" as well as the unfinished sentence in the buffer.
    extractor.Clear();
    EXPECT_EQ(extractor.BufferLength(), 0);
    EXPECT_FALSE(extractor.TryTakeDiscarded(d));
    extractor.Append("abc$");
    // Discard moves characters from the front of the buffer to the discarded text: "ab" goes out
    // and "c$" stays, which is the length of 2 below. Asking for more than there is, as with 99,
    // simply empties the buffer.
    extractor.Discard(2);
    EXPECT_TRUE(extractor.TryTakeDiscarded(d));
    EXPECT_EQ(d, "ab");
    EXPECT_EQ(extractor.BufferLength(), 2);
    extractor.Discard(99);
    EXPECT_EQ(extractor.BufferLength(), 0);
}

TEST(NMEASentenceExtractor, StreamWithoutLineEndsStaysBounded) {
    // A start character followed by endless noise without "*" (a wrong baud rate) must
    // not grow the buffer; once the noise stops, the next sentence is framed again.
    TNMEASentenceExtractor extractor;
    QString noise;
    // The formula yields letters from A to Z only, so the noise never holds a star, a start
    // character or a line end that could close the open "$".
    for (int i = 0; i < 1000; ++i)
        noise += QChar(u'A' + (i * 7) % 26);
    QString s, d;
    extractor.Append("$");
    qsizetype discarded = 0;
    for (int round = 0; round < 500; ++round) {
        extractor.Append(noise);
        EXPECT_FALSE(extractor.TryExtract(s));
        if (extractor.TryTakeDiscarded(d))
            discarded += d.size();
        // 500 rounds bring in 500,000 characters. What may remain is one sentence of maximum
        // length plus the chunk just added.
        ASSERT_LE(extractor.BufferLength(), TNMEASentenceExtractor::MaxSentenceLength + noise.size());
    }
    EXPECT_GT(discarded, 0);
    extractor.Append("\r\n" + RMC + "\r\n");
    EXPECT_TRUE(extractor.TryExtract(s));
    EXPECT_EQ(s, RMC);

    // A "*" far behind the start character: no sentence is that long.
    TNMEASentenceExtractor far;
    // The star comes after more than MaxSentenceLength characters. If length were ignored, "*00"
    // would close this text and it would come out first instead of VDM.
    far.Append("$" + QString(TNMEASentenceExtractor::MaxSentenceLength + 10, u'x') + "*00" + VDM);
    EXPECT_TRUE(far.TryExtract(s));
    EXPECT_EQ(s, VDM);
}

TEST(NMEASentenceExtractor, UncollectedDiscardsAreCapped) {
    TNMEASentenceExtractor extractor;
    QString s;
    // 100,000 characters of noise are fed without collecting any. The size found afterwards equals
    // the cap exactly, so the surplus has been dropped.
    for (int i = 0; i < 100; ++i) {
        extractor.Append(QString(1000, u'x'));
        extractor.TryExtract(s);
    }
    QString d;
    ASSERT_TRUE(extractor.TryTakeDiscarded(d));
    EXPECT_EQ(d.size(), TNMEASentenceExtractor::MaxDiscardedLength);
}

TEST(NMEASentenceExtractor, BinaryNoiseNeverCrashesOrLosesTheNextSentence) {
    QString noise;
    // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same noise on every run,
    // so a failure can be repeated.
    std::uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise += QChar(static_cast<char16_t>((seed >> 16) & 0xFF));
    }
    TNMEASentenceExtractor extractor;
    const TRun run = Feed(extractor, {noise, "\r\n" + RMC + "\r\n"});
    ASSERT_FALSE(run.Sentences.isEmpty());
    // Random characters may happen to form something that is framed as a sentence, so the test
    // looks at the last one and not at the count.
    EXPECT_EQ(run.Sentences.last(), RMC);
}

TEST(NMEAChecksum, HasValidNMEAChecksum) {
    // The checksum is the exclusive-or of the characters between start character and star: for
    // "$A*41" that is the code of A, hexadecimal 41. Digits may be in either case and text after
    // them is ignored. An empty body is refused, although its sum would be 00.
    struct TCase {
        QString Text;
        bool Valid;
    } cases[] = {
        {RMC, true},
        {RMC.left(RMC.size() - 2) + "6a", true},
        {RMC + "\r\nanything", true},
        {RMC.left(RMC.size() - 2) + "6B", false},
        {RMC.left(RMC.size() - 1), false},
        {RMC.mid(1), false},
        {"", false},
        {"$*00", false},
        {"$A*41", true},
        {"*A*41", false},
        {"$A*4G", false},
        {VDM, true},
        {"$GPRMC,\u00e9*00", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        EXPECT_EQ(HasValidNMEAChecksum(c.Text), c.Valid);
    }
    EXPECT_TRUE(IsHexDigit(u'f'));
    EXPECT_FALSE(IsHexDigit(u'g'));
}
