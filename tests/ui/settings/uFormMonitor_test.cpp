/*
 * Checks the NMEA monitor windows against a real queue, parser and serial reader instead of mocks.
 * The queue and parser monitors put themselves in front of the handler already installed, show
 * each sentence and pass it on, so several windows form a chain that ends at the engine's handler.
 * Much of the file is about that chain: what a pause cuts off, and what is left when windows go in
 * either order, even while another thread pushes. The source monitor attaches to a reading thread
 * instead and starts or stops its raw recording. Sentences reach the windows through queued calls,
 * so tests run the event loop before looking at the result.
 */
#include "uFormMonitorCustom.h"
#include "uFormMonitor_Parser.h"
#include "uFormMonitor_Queue.h"
#include "uFormMonitor_Source.h"

#include "uDirectories.h"
#include "uNMEAConsumer_Parser.h"
#include "uNMEADataMessageQueue.h"
#include "uNMEAFilter.h"
#include "uNMEASource.h"
#include "uNMEASource_COM_Utils.h"
#include "uNMEASource_Manual.h"
#include "uNMEAUtils.h"
#include "uReadingThread_COM.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// The checksum is padded to two hex digits, so a value of 10 ends the sentence with *0A. Only this
// suffix is put in upper case, the body stays as given.
QByteArray Sealed(const QString& aBody) {
    return (aBody + QStringLiteral("*%1\r\n").arg(CalculateChecksum(aBody), 2, 16, QChar(u'0')).toUpper())
        .toLatin1();
}

const QByteArray RMC = Sealed("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");

// The default source ID of 1 is what appears as "(1)" in the recorded lines further down.
TNMEADataMessage Msg(const QString& aSentence, int aSourceID = 1) {
    TNMEADataMessage m;
    m.Sentence = aSentence;
    m.SourceID = aSourceID;
    return m;
}

// Every test records into a folder of its own.
struct TRecordingsDir {
    TTempDir Dir;
    // Takes the old folder before the constructor body overwrites the global, so the destructor
    // can put it back for the next test.
    QString Saved = gNMEARecordingsDir;
    TRecordingsDir() { gNMEARecordingsDir = Dir.PathWithDelim(); }
    ~TRecordingsDir() { gNMEARecordingsDir = Saved; }
    QStringList Files() const { return QDir(Dir.Path()).entryList(QDir::Files, QDir::Name); }
};

// The main queue with a handler of "the engine" in place before any monitor attaches.
struct TQueueRig {
    TNMEADataMessageQueue Queue{1000, 100, 100};
    QStringList EnginePushed;
    int EngineMetadata = 0;
    // Both handlers capture this, so a rig must stay where it was built and outlive the monitors
    // attached to its queue.
    TQueueRig() {
        Queue.SetOnItemPushed([this](TObject*, const TNMEADataMessage& m) { EnginePushed << m.Sentence; });
        Queue.SetOnMetadataChange(
            [this](TObject*, std::uint32_t, std::uint32_t, std::uint32_t) { ++EngineMetadata; });
    }
    // Pushes and lets the queued calls run.
    void Push(const QString& aSentence) {
        // Popping right after the push keeps the queue from filling up over a test. A failed
        // assertion here only leaves Push, the calling test goes on.
        ASSERT_EQ(Queue.PushItem(Msg(aSentence)), TWaitResult::wrSignaled);
        TNMEADataMessage out;
        Queue.PopItem(out);
        QApplication::processEvents();
    }
};

// The caller owns the window. Tests declare the rig first, so on leaving the scope the monitor
// detaches while the queue still exists.
std::unique_ptr<TFormMonitor_Queue> QueueMonitor(TNMEADataMessageQueue& aQueue) {
    auto m = std::make_unique<TFormMonitor_Queue>(nullptr);
    m->show();
    m->SetQueue(&aQueue);
    return m;
}

// A GPS on a pseudo-terminal read by a real serial reader that pushes into a real queue.
struct TReaderRig {
    TPtyPair Pty;
    // Needs the slave name of the pseudo-terminal, so Pty has to be declared above it.
    QString Port = TComPortAliases::AddManualDevice(Pty.SlaveName());
    TNMEADataMessageQueue Queue{4000, 100, 100};
    TNMEAFilter Filter;
    TSourceThreads Threads;
    std::unique_ptr<TComReadingThread> Reader;
    // Written by the test's thread and read by Talker, hence atomic.
    std::atomic<bool> Stop{false};
    std::thread Talker;

    // The source ID is what ties this reader to a source: a source monitor finds the reader in
    // Threads only when the source it shows has the same ID.
    void Start(int aSourceID) {
        Reader = std::make_unique<TComReadingThread>(
            aSourceID, false, &Queue, &Filter, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Port,
            TBaudRate::br4800, TParity::paNone, TDataBits::db8, TStopBits::sb1, QString(), 1);
        Reader->Start();
        Threads.AddSourceThread(Reader.get());
        Talker = std::thread([this] {
            while (!Stop.load()) {
                // A short or failed write is ignored, as the same sentence follows about 10 ms
                // later.
                [[maybe_unused]] const ssize_t n = ::write(Pty.MasterFd(), RMC.constData(), RMC.size());
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    // Ends the reader the way the engine does: out of the list, ended, freed.
    void End() {
        // May be called twice, by a test and again by the destructor: the second time Talker is no
        // longer joinable and Reader is null, so nothing happens. It also copes with a rig that
        // was never started.
        Stop = true;
        if (Talker.joinable())
            Talker.join();
        if (!Reader)
            return;
        // Leaves the list before it is ended, so that a window refreshing from the list cannot
        // pick up a reader that is about to be freed.
        Threads.RemoveSourceThread(Reader.get());
        Reader->Cancel();
        Reader->Terminate();
        Reader->WaitFor();
        Reader.reset();
    }
    // Needed even when an assertion leaves the test early, because destroying a std::thread that
    // is still joinable terminates the program.
    ~TReaderRig() { End(); }
};

} // namespace

TEST(FormMonitorCustom, MemoIsEmptiedAtThousandLinesWhileTheLoggedCountGoesOn) {
    TFormMonitor_Parser m(nullptr);
    m.show();
    for (int i = 0; i < 1000; ++i)
        m.DisplayMessage(QStringLiteral("line %1").arg(i));
    EXPECT_EQ(m.LineCount(), 1000);
    EXPECT_EQ(m.lblLineNr->text(), "1000 of 1000");
    m.DisplayMessage("next");
    EXPECT_EQ(m.LineCount(), 1);
    EXPECT_EQ(m.MemoText(), "next");
    EXPECT_EQ(m.lblLineNr->text(), "1 of 1000");
    EXPECT_EQ(m.lblLogged_Value->text(), "1001");

    // Lines added without the test count at the next message.
    m.ClearMonitor();
    EXPECT_EQ(m.lblLogged_Value->text(), "0");
    for (int i = 0; i < 999; ++i)
        m.DisplayMessage("x");
    // AddMessage fills the memo to 1000 lines but is not logged. The next message finds the memo
    // full and empties it, and the logged count becomes 999 + 1 = 1000.
    m.AddMessage("a statistics line");
    m.DisplayMessage("after");
    EXPECT_EQ(m.MemoText(), "after");
    EXPECT_EQ(m.LoggedCount(), 1000);
}

TEST(FormMonitorCustom, PauseShowsOneButtonAtATimeAndAFinalizedWindowTakesNoLines) {
    TFormMonitor_Parser m(nullptr);
    m.show();
    EXPECT_TRUE(m.btnPause->isVisible());
    EXPECT_FALSE(m.btnContinue->isVisible());
    m.btnPause->click();
    EXPECT_TRUE(m.IsPausing());
    EXPECT_FALSE(m.btnPause->isVisible());
    EXPECT_TRUE(m.btnContinue->isVisible());
    m.btnContinue->click();
    EXPECT_FALSE(m.IsPausing());
    // After Finalize a message that still arrives is dropped and the memo stays empty.
    m.Finalize();
    m.DisplayMessage("late");
    EXPECT_EQ(m.LineCount(), 0);
}

// The name of a recording goes no finer than the minute, so a second recording started at once
// would get the name of the first. It has to pick another one instead of overwriting the file.
TEST(FormMonitorCustom, TwoRecordingsInOneMinuteKeepBothFiles) {
    TRecordingsDir dir;
    TQueueRig rig;
    auto m = QueueMonitor(rig.Queue);
    m->rectRecord->click();
    ASSERT_TRUE(m->IsRecording()) << m->StatusText().toStdString();
    EXPECT_FALSE(m->rectRecord->isVisible());
    EXPECT_TRUE(m->rectRecordStop->isVisible());
    const QString first = m->RecorderFilename();
    EXPECT_TRUE(first.endsWith(" recording.nmea"));
    // Compares the length only, which keeps the check independent of the clock.
    EXPECT_EQ(QFileInfo(first).fileName().size(), QString("yyyymmddhhnn recording.nmea").size());
    rig.Push("$GPGGA,1");
    m->StopRecording(false);
    m->RecordingStart();
    const QString second = m->RecorderFilename();
    rig.Push("$GPGGA,2");
    m->StopRecording(false);
    EXPECT_NE(first, second);
    EXPECT_EQ(dir.Files().size(), 2);
    // The start line reaches no file; the first file keeps its line.
    EXPECT_EQ(ReadFile(first), QByteArray("\xEF\xBB\xBF (1): $GPGGA,1\r\n"));
    // Each file opens with the UTF-8 byte order mark. The space before "(1)" follows an empty
    // source name, since this monitor was given no sources.
    EXPECT_EQ(ReadFile(second), QByteArray("\xEF\xBB\xBF (1): $GPGGA,2\r\n"));
}

TEST(FormMonitorCustom, ARecordingThatCannotBeOpenedIsStoppedWithTheReason) {
    TRecordingsDir dir;
    // Points to a subfolder that is never made, so opening the file fails. The destructor of dir
    // still restores the folder saved at the start.
    gNMEARecordingsDir = dir.Dir.PathWithDelim() + "missing/";
    TFormMonitor_Parser m(nullptr);
    m.show();
    m.RecordingStart();
    EXPECT_FALSE(m.IsRecording());
    EXPECT_TRUE(m.rectRecord->isVisible());
    EXPECT_TRUE(m.StatusText().startsWith("Fout bij openen bestand: ")) << m.StatusText().toStdString();
    EXPECT_TRUE(m.MemoText().endsWith(m.StatusText()));
}

TEST(FormMonitor_Queue, ShowsPushedSentencesAndPassesThemOnUnlessPaused) {
    TQueueRig rig;
    TNMEASources sources;
    auto* src = sources.AddSource<TNMEASource_Manual>();
    src->SetDisplayName("Handmatig");
    auto m = QueueMonitor(rig.Queue);
    m->SetSources(&sources);
    // Pushed directly because the message needs the ID of this source, through which the monitor
    // finds the display name.
    ASSERT_EQ(rig.Queue.PushItem(Msg("$GPRMC,1", src->ID())), TWaitResult::wrSignaled);
    QApplication::processEvents();
    EXPECT_EQ(m->MemoText(), QStringLiteral("Handmatig (%1): $GPRMC,1").arg(src->ID()));
    EXPECT_EQ(rig.EnginePushed, QStringList{"$GPRMC,1"});

    m->btnPause->click();
    rig.Push("$GPRMC,2");
    // A pause does more than stop the display: it cuts the chain, so the engine misses $GPRMC,2
    // altogether.
    EXPECT_EQ(rig.EnginePushed.size(), 1) << "a paused queue monitor passes nothing on";
    EXPECT_EQ(m->LineCount(), 1);
    m->btnContinue->click();
    rig.Push("$GPRMC,3");
    EXPECT_EQ(rig.EnginePushed.size(), 2);

    m->close();
    m->Finalize();
    rig.Push("$GPRMC,4");
    EXPECT_EQ(rig.EnginePushed.last(), "$GPRMC,4");
    // The two lines are sentences 1 and 3. Number 2 fell in the pause and number 4 came after
    // Finalize had taken the window out of the chain.
    EXPECT_EQ(m->LineCount(), 2);
    EXPECT_GT(rig.EngineMetadata, 0) << "the engine's counter handler is back";
}

TEST(FormMonitor_Queue, CountersAndIndicatorShowTheFillOfTheQueue) {
    TQueueRig rig;
    auto m = QueueMonitor(rig.Queue);
    m->resize(700, 300);
    // Attaching alone fills in no counters, they wait for the first change the queue reports.
    EXPECT_EQ(m->lblQueueSize_Value->text(), "-");
    // Sizes on both sides of each border: green up to 49, yellow from 50 to 149, red from 150. The
    // overflow label is still hidden at 150 and shows at 1000.
    struct {
        std::uint32_t Size;
        QRgb Colour;
        bool Overflow;
    } cases[] = {{0, 0xFF00FA9A, false},   {49, 0xFF00FA9A, false},  {50, 0xFFFFFF00, false},
                 {149, 0xFFFFFF00, false}, {150, 0xFFFF0000, false}, {1000, 0xFFFF0000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        // Called directly with made-up numbers, so the queue does not really have to be filled to
        // each size.
        m->DoMetadataChange(&rig.Queue, c.Size, 7, 3);
        QApplication::processEvents();
        EXPECT_EQ(m->lblQueueSize_Value->text(), QString::number(c.Size));
        EXPECT_EQ(m->lblEnqueued_Value->text(), "7");
        EXPECT_EQ(m->lblDequeued_Value->text(), "3");
        EXPECT_EQ(m->lblOverflow->isVisible(), c.Overflow);
        const QImage shot = m->grab().toImage();
        const QPoint centre = m->rectIndicator->mapTo(m.get(), m->rectIndicator->rect().center());
        // The grabbed image is measured in device pixels, so the centre is scaled or the wrong
        // pixel is read on a high-density screen.
        EXPECT_EQ(shot.pixel(centre * shot.devicePixelRatio()), c.Colour);
    }
}

TEST(FormMonitor_Queue, TwoMonitorsCloseInEitherOrder) {
    for (const bool newerFirst : {true, false}) {
        SCOPED_TRACE(newerFirst ? "newer closed first" : "older closed first");
        TQueueRig rig;
        auto older = QueueMonitor(rig.Queue);
        auto newer = QueueMonitor(rig.Queue);
        // One push gives one line in each window and a single entry for the engine: the newer
        // window passes on to the older one, and that one to the engine.
        rig.Push("$A");
        EXPECT_EQ(older->LineCount(), 1);
        EXPECT_EQ(newer->LineCount(), 1);
        EXPECT_EQ(rig.EnginePushed.size(), 1);
        // The newer one took the counters over: the older one's stand still.
        EXPECT_EQ(older->lblQueueSize_Value->text(), "-");
        EXPECT_NE(newer->lblQueueSize_Value->text(), "-");
        // A paused newer monitor hides everything from the older one.
        newer->SetPausing(true);
        rig.Push("$B");
        EXPECT_EQ(older->LineCount(), 1);
        newer->SetPausing(false);

        // Calls still queued when a window goes must not reach it.
        ASSERT_EQ(rig.Queue.PushItem(Msg("$C")), TWaitResult::wrSignaled);
        (newerFirst ? newer : older).reset();
        QApplication::processEvents();
        TFormMonitor_Queue* left = newerFirst ? older.get() : newer.get();
        // Whichever window is left has $A and $C. It missed $B, either because it was paused
        // itself or because the paused newer one held it back.
        EXPECT_EQ(left->LineCount(), 2);
        EXPECT_EQ(rig.EnginePushed.last(), "$C");
        if (newerFirst) {
            EXPECT_NE(left->lblQueueSize_Value->text(), "-") << "the older one's counters move again";
        }

        ASSERT_EQ(rig.Queue.PushItem(Msg("$D")), TWaitResult::wrSignaled);
        (newerFirst ? older : newer).reset();
        QApplication::processEvents();
        EXPECT_EQ(rig.EnginePushed.last(), "$D");
        // Both gone: the engine's own handlers are in the queue again, no link of a window.
        const int metadata = rig.EngineMetadata;
        rig.Push("$E");
        EXPECT_EQ(rig.EnginePushed.last(), "$E");
        EXPECT_GT(rig.EngineMetadata, metadata);
    }
}

TEST(FormMonitor_Queue, GridListsEverySourceAndFollowsChanges) {
    TQueueRig rig;
    TNMEASources sources;
    auto* a = sources.AddSource<TNMEASource_Manual>();
    a->SetDisplayName("Eerste");
    a->Options().SetStartWithApp(true);
    auto m = QueueMonitor(rig.Queue);
    m->SetSources(&sources);
    ASSERT_EQ(m->Grid->rowCount(), 1);
    EXPECT_EQ(m->Grid->item(0, TFormMonitor_Queue::colName)->text(), "Eerste");
    EXPECT_EQ(m->Grid->item(0, TFormMonitor_Queue::colPort)->text(), "n.a.");
    EXPECT_EQ(m->Grid->item(0, TFormMonitor_Queue::colSentences)->text(), "-");
    EXPECT_EQ(m->Grid->item(0, TFormMonitor_Queue::colAutoStart)->checkState(), Qt::Checked);
    EXPECT_EQ(m->Grid->item(0, TFormMonitor_Queue::colActive)->checkState(), Qt::Unchecked);
    // The first filling of the grid selects nothing, whereas a source added later becomes the
    // current row.
    EXPECT_TRUE(m->Grid->selectedItems().isEmpty());

    auto* b = sources.AddSource<TNMEASource_Manual>();
    b->SetDisplayName("Tweede");
    sources.SourcesChanged(b, TNMEASourceAction::saAdd);
    ASSERT_EQ(m->Grid->rowCount(), 2);
    EXPECT_EQ(m->Grid->currentRow(), 1);
    b->SetIsRunning(true);
    m->SourcesChanged(b, TNMEASourceAction::saChange);
    EXPECT_EQ(m->Grid->item(1, TFormMonitor_Queue::colActive)->checkState(), Qt::Checked);
    // Without a source this only refreshes the grid. Nothing was removed from the list, so both
    // rows remain.
    m->SourcesChanged(nullptr, TNMEASourceAction::saDelete);
    EXPECT_EQ(m->Grid->rowCount(), 2);
}

TEST(FormMonitor_Parser, PassesMessagesOnAndPutsTheHandlerBack) {
    TNMEAConsumer_Parser parser;
    QStringList engine;
    parser.SetOnNMEADataMessageReceived([&](TObject*, const TNMEADataMessage& m) { engine << m.Sentence; });
    auto older = std::make_unique<TFormMonitor_Parser>(nullptr);
    older->SetParser(&parser);
    auto newer = std::make_unique<TFormMonitor_Parser>(nullptr);
    newer->SetParser(&parser);
    // The handler is fetched anew for each message, because every window that attaches or leaves
    // may change what the parser holds.
    parser.GetOnNMEADataMessageReceived()(&parser, Msg("$A"));
    EXPECT_EQ(older->MemoText(), "$A");
    EXPECT_EQ(newer->MemoText(), "$A");
    newer->SetPausing(true);
    parser.GetOnNMEADataMessageReceived()(&parser, Msg("$B"));
    EXPECT_EQ(older->LineCount(), 1);
    EXPECT_EQ(engine.size(), 1);
    newer->SetPausing(false);
    // The older window sits between the newer one and the engine. Once it is gone the newer one
    // must pass on straight to the engine, which $C proves.
    older.reset();
    parser.GetOnNMEADataMessageReceived()(&parser, Msg("$C"));
    EXPECT_EQ(newer->LineCount(), 2);
    EXPECT_EQ(engine.last(), "$C");
    newer.reset();
    engine.clear();
    parser.GetOnNMEADataMessageReceived()(&parser, Msg("$D"));
    // The list was cleared first, so this also shows that $D arrived exactly once.
    EXPECT_EQ(engine, QStringList{"$D"});
}

TEST(FormMonitor_Source, NamesTheRawFileAfterTheSourceOrItsID) {
    TRecordingsDir dir;
    TNMEASources sources;
    auto* s = sources.AddSource<TNMEASource_Manual>();
    s->SetID(3);
    struct {
        QString Name;
        QString Ending;
    } cases[] = {{"  ", "source3 - raw.nmea"}, {" GPS/boeg ", "GPS_boeg - raw.nmea"}};
    for (const auto& c : cases) {
        s->SetDisplayName(c.Name);
        TFormMonitor_Source m(nullptr);
        m.SetSource(s);
        const QString name = QFileInfo(m.GetRecorderFilename()).fileName();
        EXPECT_TRUE(name.endsWith(c.Ending)) << name.toStdString();
        EXPECT_EQ(name.size(), QString("yyyymmdd_hhnnss ").size() + c.Ending.size());
    }
}

TEST(FormMonitor_Source, RecordingBeforeTheSourceRunsStartsWithItsFirstReader) {
    TRecordingsDir dir;
    TNMEASources sources;
    auto* s = sources.AddSource<TNMEASource_Manual>();
    s->SetDisplayName("Pty");
    // Declared before the window, so that the window is destroyed first, while the reader and the
    // thread list still exist.
    TReaderRig rig;
    TFormMonitor_Source m(nullptr);
    m.show();
    m.SetSourceThreads(&rig.Threads);
    m.SetSource(s);
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Ontvangen door bron Pty (ID=%1)").arg(s->ID()));
    m.RecordingStart();
    // Recording is only armed here: the state is on, but the file waits for a reader.
    EXPECT_TRUE(m.IsRecording());
    EXPECT_TRUE(dir.Files().isEmpty()) << "no file before the source runs";

    rig.Start(s->ID());
    // The window looks for its reader on a refresh, which is also the moment the armed recording
    // starts.
    m.Refresh();
    EXPECT_TRUE(m.OwnsRawRecording());
    ASSERT_TRUE(WaitFor([&] { return m.LineCount() >= 3; }));
    EXPECT_TRUE(m.MemoText().contains("Raw : $GPRMC,123519")) << m.MemoText().toStdString();
    m.StopRecording(false);
    ASSERT_EQ(dir.Files().size(), 1);
    const QByteArray raw = ReadFile(dir.Dir.File(dir.Files().first()));
    EXPECT_TRUE(raw.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(raw.contains(RMC));

    // The reader ends and is freed: the window lets go of it without touching it.
    m.RecordingStart();
    rig.End();
    m.Refresh();
    EXPECT_EQ(m.ReadingThread(), nullptr);
    // Losing the reader does not end the recording, it is armed again as it was before the first
    // reader came.
    EXPECT_TRUE(m.IsRecording());
    QApplication::processEvents();
}

TEST(FormMonitor_Source, ClosingStopsOnlyTheRecordingTheWindowOwns) {
    TRecordingsDir dir;
    TNMEASources sources;
    auto* s = sources.AddSource<TNMEASource_Manual>();
    TReaderRig rig;
    rig.Start(s->ID());
    auto first = std::make_unique<TFormMonitor_Source>(nullptr);
    first->SetSourceThreads(&rig.Threads);
    first->SetSource(s);
    first->show();
    auto second = std::make_unique<TFormMonitor_Source>(nullptr);
    second->SetSourceThreads(&rig.Threads);
    second->SetSource(s);
    second->show();

    first->RecordingStart();
    ASSERT_TRUE(first->OwnsRawRecording());
    second->RecordingStart();
    // A reader holds one raw recording at a time, so the second window is refused and never
    // becomes its owner.
    EXPECT_FALSE(second->IsRecording());
    EXPECT_EQ(second->StatusText(), "Fout bij openen bestand: Raw recording already active for this source");

    // A paused source monitor still passes every sentence on to the window before it.
    second->SetPausing(true);
    const int before = first->LineCount();
    // Three more lines in the first window show that sentences still pass the paused one, unlike
    // in a chain of queue monitors.
    ASSERT_TRUE(WaitFor([&] { return first->LineCount() > before + 2; }));

    second.reset();
    EXPECT_TRUE(rig.Reader->IsRawRecording()) << "the other window's recording is not touched";
    first.reset();
    EXPECT_FALSE(rig.Reader->IsRawRecording());
    QApplication::processEvents();
}

TEST(MonitorManager, NamesShowsClosesAndClearsItsWindows) {
    TMonitorManager manager;
    QWidget owner;
    auto* q = manager.AddMonitor<TFormMonitor_Queue>(&owner);
    auto* p = manager.AddMonitor<TFormMonitor_Parser>(&owner);
    EXPECT_EQ(q->objectName(), "TFormMonitor_Queue1");
    // The number runs on over all window types, so the first parser window gets 2 and not 1.
    EXPECT_EQ(p->objectName(), "TFormMonitor_Parser2");
    EXPECT_TRUE(q->isVisible());
    EXPECT_TRUE(q->isWindow());
    ASSERT_EQ(manager.Count(), 2);

    QPointer<TFormMonitorCustom> closed(q);
    q->close();
    // The manager forgets the window as soon as it closes, the object itself lives until its
    // deferred delete is handled.
    EXPECT_EQ(manager.Count(), 1);
    // Sent by hand because processEvents alone does not carry out deferred deletes here.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull()) << "a closed window is destroyed";

    QPointer<TFormMonitorCustom> left(p);
    manager.ClearAllMonitors();
    EXPECT_EQ(manager.Count(), 0);
    // No posted events are sent in between, so clearing destroys the windows at once rather than
    // later.
    EXPECT_TRUE(left.isNull());
}

// A reader pushes all the time while monitors of the queue come and go in every order.
TEST(FormMonitor_Queue, HandlerSwapsWhileAReaderPushes) {
    TQueueRig rig;
    std::atomic<bool> stop{false};
    std::thread pusher([&] {
        while (!stop.load()) {
            rig.Queue.PushItem(Msg("$GPRMC,x"), 0);
            TNMEADataMessage out;
            // Each round takes out what it pushed, so the queue does not fill up however long the
            // test runs.
            rig.Queue.PopItem(out);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // Even rounds drop the newer window first and odd rounds the older one. The other goes at the
    // end of the round, so each round also leaves the queue without a window.
    for (int round = 0; round < 40; ++round) {
        auto a = QueueMonitor(rig.Queue);
        auto b = QueueMonitor(rig.Queue);
        QApplication::processEvents();
        ((round % 2) ? a : b).reset();
        QApplication::processEvents();
    }
    stop = true;
    pusher.join();
    // With the pusher joined, this runs the calls still queued, so the count taken next no longer
    // moves by itself.
    QApplication::processEvents();
    const int pushed = rig.EnginePushed.size();
    rig.Push("$END");
    // Exactly one more: a link left behind or lost in the 160 attachments and removals would show
    // as a missing or doubled sentence.
    EXPECT_EQ(rig.EnginePushed.size(), pushed + 1);
}
