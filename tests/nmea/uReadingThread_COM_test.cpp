#include "uReadingThread_COM.h"

#include "uNMEADataMessageQueue.h"
#include "uNMEAFilter.h"
#include "uNMEAUtils.h"

#include "TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <mutex>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QByteArray WithChecksum(const QString& aBody) {
    return (aBody + "*" + QString("%1").arg(CalculateChecksum(aBody), 2, 16, QChar('0')).toUpper() + "\r\n")
        .toLatin1();
}

const QByteArray RMC = WithChecksum("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
const QByteArray GGA = WithChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
const QByteArray VDM = "!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C\r\n";

// One reader on the slave side of a pseudo-terminal, with what it reports collected on the
// main thread.
struct TReaderRig {
    TPtyPair Pty;
    QString Port = TComPortAliases::AddManualDevice(Pty.SlaveName());
    // Room for a whole burst: the tests measure how fast the reader takes from the port, not how
    // fast the test takes from the queue (a full queue drops the older data under a flood).
    TNMEADataMessageQueue Queue{4000, 100, 100};
    TNMEAFilter Filter;
    std::vector<std::pair<QString, int>> Errors;
    std::vector<TReadingThreadState> States;
    std::vector<std::pair<QString, TSentenceStates>> Sentences;
    std::unique_ptr<TComReadingThread> Reader;

    void Make(TBaudRate aBaud, std::uint64_t aGeneration = 5) {
        Reader = std::make_unique<TComReadingThread>(
            3, true, &Queue, &Filter, 0,
            [this](TObject*, int, TReadingThreadState s) { States.push_back(s); }, nullptr,
            [this](TObject*, int, const QString& aSentence, TSentenceStates aStates) {
                Sentences.emplace_back(aSentence, aStates);
            },
            nullptr,
            [this](TObject*, int, const QString& aMsg, int aCode) { Errors.emplace_back(aMsg, aCode); },
            nullptr, Port, aBaud, TParity::paNone, TDataBits::db8, TStopBits::sb1, QString(), aGeneration);
    }
    // Pops until aCount sentences arrived or the time is up.
    std::vector<TNMEADataMessage> Pop(std::size_t aCount) {
        std::vector<TNMEADataMessage> got;
        WaitFor([&] {
            TNMEADataMessage m;
            if (Queue.PopItem(m) == TWaitResult::wrSignaled)
                got.push_back(m);
            QCoreApplication::processEvents();
            return got.size() >= aCount;
        });
        return got;
    }
};

} // namespace

TEST(ComReadingThread, ReadsFiltersAndQueuesAtEitherRate) {
    struct {
        TBaudRate Baud;
        QByteArray Wanted;
        TSentenceType Type;
    } cases[] = {{TBaudRate::br4800, RMC, TSentenceType::stRMC},
                 {TBaudRate::br38400, VDM, TSentenceType::stVDM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(TBaudRateHelper::ToString(c.Baud).toStdString());
        TReaderRig rig;
        rig.Filter.SetFilterMode(TFilterMode::fmWhitelist);
        rig.Filter.AddSentence(c.Type);
        rig.Filter.SetEnabled(true);
        rig.Make(c.Baud, 42);
        ASSERT_TRUE(rig.Reader->InitSucceeded());
        rig.Reader->Start();
        // Noise, a sentence the filter drops, a bad checksum and three wanted ones in one write.
        ASSERT_TRUE(
            rig.Pty.WriteMaster("garbage" + GGA + "$GPRMC,1*00\r\n" + c.Wanted + c.Wanted + c.Wanted));
        const auto got = rig.Pop(3);
        ASSERT_EQ(got.size(), 3u);
        for (const auto& m : got) {
            EXPECT_EQ(m.Sentence.toLatin1() + "\r\n", c.Wanted);
            EXPECT_EQ(m.SourceID, 3);
            EXPECT_EQ(m.Generation, 42u);
        }
        // The noise was reported once as discarded raw text.
        ASSERT_TRUE(WaitFor([&] {
            QCoreApplication::processEvents();
            for (const auto& s : rig.Sentences)
                if (s.first == "garbage")
                    return s.second == (TSentenceStates{TSentenceState::ssRaw, TSentenceState::ssDiscarded});
            return false;
        }));
        EXPECT_EQ(rig.Reader->MessagesRead(), 5u);
        rig.Reader->Cancel();
        rig.Reader->WaitFor();
    }
}

TEST(ComReadingThread, PullingTheDeviceEndsTheReaderAndReportsIt) {
    TReaderRig rig;
    rig.Filter.SetEnabled(false);
    rig.Make(TBaudRate::br4800);
    ASSERT_TRUE(rig.Reader->InitSucceeded());
    rig.Reader->Start();
    ASSERT_TRUE(rig.Pty.WriteMaster(RMC));
    ASSERT_EQ(rig.Pop(1).size(), 1u);
    rig.Pty.CloseMaster();
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return rig.Reader->Finished();
    }));
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return !rig.Errors.empty() && !rig.States.empty() &&
               rig.States.back() == TReadingThreadState::rtsStopped;
    }));
    EXPECT_EQ(rig.Errors.front().second, TComReadingThread::PcodePortError);
    EXPECT_TRUE(rig.Errors.front().first.endsWith("(Pcode: 9014)")) << rig.Errors.front().first.toStdString();
    EXPECT_TRUE(rig.Errors.front().first.startsWith("COM error port '"))
        << rig.Errors.front().first.toStdString();
}

// A port whose reads fail (a device that hangs up under the reader) is reported by the device
// the reader reads, as the system names it, not by the program's own port name.
TEST(ComReadingThread, AFailedReadNamesTheDeviceItRead) {
    TReaderRig rig;
    rig.Filter.SetEnabled(false);
    rig.Make(TBaudRate::br4800);
    ASSERT_TRUE(rig.Reader->InitSucceeded());
    rig.Reader->Start();
    ASSERT_TRUE(rig.Pty.WriteMaster(RMC));
    ASSERT_EQ(rig.Pop(1).size(), 1u);
    // A hung-up terminal reads as readable and then gives nothing: the read has failed.
    const int fd = ::open(rig.Pty.SlaveName().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const bool hungUp = ::ioctl(fd, TIOCVHANGUP) == 0;
    ::close(fd);
    if (!hungUp)
        GTEST_SKIP() << "hanging up a terminal needs CAP_SYS_ADMIN";
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return !rig.Errors.empty();
    }));
    const QString error = rig.Errors.front().first;
    EXPECT_TRUE(error.startsWith("COM error port '" + rig.Pty.SlaveName() + "': ")) << error.toStdString();
    EXPECT_FALSE(error.contains(rig.Port)) << error.toStdString();
}

TEST(ComReadingThread, PortThatDoesNotOpenIsReportedToTheCaller) {
    TReaderRig rig;
    // Held by another opener.
    QString msg;
    int code = 0;
    TSerialDevice holder;
    ASSERT_TRUE(holder.Open(rig.Pty.SlaveName(), TBaudRate::br4800, TParity::paNone, TDataBits::db8,
                            TStopBits::sb1, msg, code));
    rig.Make(TBaudRate::br4800);
    EXPECT_FALSE(rig.Reader->InitSucceeded());
    rig.Reader->Cancel();
    rig.Reader->Start();
    rig.Reader->WaitFor();
    holder.Close();
    // A port name nobody knows.
    rig.Port = "COM253";
    rig.Make(TBaudRate::br4800);
    EXPECT_FALSE(rig.Reader->InitSucceeded());
}

TEST(ComReadingThread, LineErrorKindsCountAndJoin) {
    TLineErrorCounts counts;
    EXPECT_FALSE(counts.HasErrors());
    EXPECT_EQ(counts.GetCount(TLineError::leFrame), -1);
    counts.AddOrUpdate(TLineErrors{TLineError::leFrame, TLineError::leParity});
    counts.AddOrUpdate(TLineError::leFrame);
    EXPECT_TRUE(counts.HasErrors());
    EXPECT_EQ(counts.GetCount(TLineError::leFrame), 2);
    EXPECT_EQ(counts.GetCount(TLineError::leParity), 1);
    EXPECT_EQ(TLineErrorsHelper::ToString(
                  TLineErrors{TLineError::leParity, TLineError::leBreak, TLineError::leOverrun}),
              "Break; Overrun; Parity");
    EXPECT_EQ(TLineErrorHelper::ToString(TLineError::leTxFull), "TxFull");
    EXPECT_TRUE(TComReadingThread::IsFatalPortError(EIO));
    EXPECT_FALSE(TComReadingThread::IsFatalPortError(EAGAIN));
}

namespace {
QByteArray TextBurst(int aCount) {
    QByteArray out;
    for (int i = 0; i < aCount; ++i)
        out += WithChecksum(QStringLiteral("$GPTXT,01,01,02,burst %1").arg(i));
    return out;
}

// Writes to the device on a thread of its own (a burst is more than the terminal holds, so a
// write waits for the reader) while the test takes what the reader queues.
struct TBurstWriter {
    TBurstWriter(TPtyPair& aPty, QByteArray aData)
        : fThread([&aPty, data = std::move(aData)] { aPty.WriteMaster(data); }) {}
    ~TBurstWriter() { fThread.join(); }
    std::thread fThread;
};

// Takes every queued sentence until one equals aLast; all of them in order.
bool TakeUntil(TNMEADataMessageQueue& aQueue, const QString& aLast, QStringList& aTaken) {
    return WaitFor(
        [&] {
            TNMEADataMessage m;
            while (aQueue.Length() > 0 && aQueue.PopItem(m) == TWaitResult::wrSignaled)
                aTaken << m.Sentence;
            return !aTaken.isEmpty() && aTaken.last() == aLast;
        },
        std::chrono::seconds(20));
}
} // namespace

// More sentences than one a pass (10 ms each) could take in the test's time: the reader
// takes everything the port has ready without a pause between sentences.
TEST(ComReadingThread, ABurstIsTakenAtReadingSpeed) {
    TReaderRig rig;
    rig.Filter.SetEnabled(false);
    rig.Make(TBaudRate::br38400);
    ASSERT_TRUE(rig.Reader->InitSucceeded());
    rig.Reader->Start();
    const int count = 3000; // 30 s at one sentence a pass
    QStringList taken;
    {
        TBurstWriter writer(rig.Pty, TextBurst(count));
        EXPECT_TRUE(TakeUntil(
            rig.Queue, WithChecksum(QStringLiteral("$GPTXT,01,01,02,burst %1").arg(count - 1)).trimmed(),
            taken))
            << taken.size() << " of " << count;
    }
    EXPECT_EQ(taken.size(), count);
    EXPECT_EQ(rig.Reader->MessagesDropped(), 0u);
    rig.Reader->Cancel();
    rig.Reader->WaitFor();
}

// Lines of NUL bytes that frame as sentences are refused as fast as they arrive: the good
// sentence behind them comes through at once.
TEST(ComReadingThread, NulGarbageIsSkippedAtReadingSpeed) {
    TReaderRig rig;
    rig.Filter.SetEnabled(false);
    rig.Make(TBaudRate::br38400);
    ASSERT_TRUE(rig.Reader->InitSucceeded());
    rig.Reader->Start();
    QByteArray garbage;
    const int lines = 3000; // 30 s at one line a pass
    for (int i = 0; i < lines; ++i)
        garbage += "$" + QByteArray(60, '\0') + "*00\r\n";
    QStringList taken;
    {
        TBurstWriter writer(rig.Pty, garbage + RMC);
        EXPECT_TRUE(TakeUntil(rig.Queue, QString::fromLatin1(RMC.trimmed()), taken));
    }
    EXPECT_EQ(taken, QStringList({QString::fromLatin1(RMC.trimmed())}));
    EXPECT_EQ(rig.Reader->MessagesInvalidated(), static_cast<std::uint32_t>(lines));
    rig.Reader->Cancel();
    rig.Reader->WaitFor();
}
