/*
 * Runs the thread that reads sentences from one source, checks and filters them and pushes them
 * into the message queue. Execute wraps RunBody, whose loop calls ReadSentence, CheckSentence,
 * PassesFilter and the queue in that order. Reports to the owner go through QueueCall to the main
 * thread, behind a gate that the destructor closes. Settings and handlers shared between threads
 * lie under fCriticalSection, while cancelling, pending reports, raw recording and the finished
 * flag have locks of their own. TSourceThreads lists the readers and tells a handler when the
 * first one comes and the last one goes.
 */
#include "uReadingThread.h"

#include "uFormat.h"
#include "uGuardedCall.h"
#include "uMainThread.h"
#include "uNMEAFilter.h"
#include "uNMEAUtils.h"
#include "uSentenceTypes.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <pthread.h>

namespace {

// A TDateTime counts days, so the difference is scaled to milliseconds. The small addition makes
// up for rounding before floor cuts off: a computed 29999.9999995 becomes 30000 and not 29999.
std::int64_t WholeMilliSecondsBetween(TDateTime a, TDateTime b) {
    return static_cast<std::int64_t>(std::floor(std::abs(a - b) * MSPerDay + 1e-6));
}

// The value of a hexadecimal digit, -1 for any other character.
int HexDigitValue(char16_t aChar) {
    if (aChar >= u'0' && aChar <= u'9')
        return aChar - u'0';
    if (aChar >= u'A' && aChar <= u'F')
        return aChar - u'A' + 10;
    if (aChar >= u'a' && aChar <= u'f')
        return aChar - u'a' + 10;
    return -1;
}

// The handler lives in a function so that it is constructed at its first use; it is empty until
// SetKeepAwakeHandler fills it.
std::function<void(bool)>& KeepAwakeHandler() {
    static std::function<void(bool)> handler;
    return handler;
}

} // namespace

// --- sentence states ---

QString TSentenceStateHelper::ToString(TSentenceState aState) {
    switch (aState) {
    case TSentenceState::ssRaw:
        return QStringLiteral("Raw");
    case TSentenceState::ssPushedToQueue:
        return QStringLiteral("Pushed");
    case TSentenceState::ssDiscarded:
        return QStringLiteral("Discarded");
    }
    return {};
}

QString TSentenceStateHelper::ToShortString(TSentenceState aState) {
    switch (aState) {
    case TSentenceState::ssRaw:
        return QStringLiteral("R");
    case TSentenceState::ssPushedToQueue:
        return QStringLiteral("P");
    case TSentenceState::ssDiscarded:
        return QStringLiteral("D");
    }
    return {};
}

// The order is fixed by this list and not by the order in which states were included. Raw and
// pushed together give "Raw, Pushed" or, in the short form, "R,P"; an empty set gives an empty
// text.
static QString JoinStates(TSentenceStates aStates, bool aShort) {
    QStringList parts;
    for (auto s : {TSentenceState::ssRaw, TSentenceState::ssPushedToQueue, TSentenceState::ssDiscarded})
        if (aStates.Contains(s))
            parts << (aShort ? TSentenceStateHelper::ToShortString(s) : TSentenceStateHelper::ToString(s));
    return parts.join(aShort ? QStringLiteral(",") : QStringLiteral(", "));
}

QString TSentenceStatesHelper::ToString(TSentenceStates aStates) {
    return JoinStates(aStates, false);
}

QString TSentenceStatesHelper::ToShortString(TSentenceStates aStates) {
    return JoinStates(aStates, true);
}

// --- TReadingThread ---

TReaderArgs TReaderArgs::Of(int aSourceID, bool aValidateChecksum, TNMEADataMessageQueue* aQueue,
                            TNMEAFilter* aFilter, std::uint32_t aNMEATimeOut,
                            TReadingThreadStateEvent aOnNotify, TReadingLogEvent aOnLog,
                            TSentenceReceivedEvent aOnSentenceReceived, TReadingProgressEvent aOnProgress,
                            TReadingErrorEvent aOnError, TReadingTimeOutEvent aOnNMEATimeOut,
                            std::uint64_t aGeneration) {
    // OnConnected has no parameter here and keeps its default; a caller that wants it sets the
    // field on the returned arguments.
    TReaderArgs args;
    args.SourceID = aSourceID;
    args.ValidateChecksum = aValidateChecksum;
    args.Queue = aQueue;
    args.Filter = aFilter;
    args.NMEATimeOut = aNMEATimeOut;
    args.OnNotify = std::move(aOnNotify);
    args.OnLog = std::move(aOnLog);
    args.OnSentenceReceived = std::move(aOnSentenceReceived);
    args.OnProgress = std::move(aOnProgress);
    args.OnError = std::move(aOnError);
    args.OnNMEATimeOut = std::move(aOnNMEATimeOut);
    args.Generation = aGeneration;
    return args;
}

// The last-received time starts at the moment of construction, so that the no-data time-out counts
// from there. A zero date would make the first pass report a time-out.
TReadingThread::TReadingThread(const TReaderArgs& aArgs)
    : fQueue(aArgs.Queue), fFilter(aArgs.Filter), fSourceID(aArgs.SourceID), fGeneration(aArgs.Generation),
      fOnNotify(aArgs.OnNotify), fOnLog(aArgs.OnLog), fOnSentenceReceived(aArgs.OnSentenceReceived),
      fOnProgress(aArgs.OnProgress), fOnError(aArgs.OnError), fOnNMEATimeOut(aArgs.OnNMEATimeOut),
      fOnConnected(aArgs.OnConnected), fValidateChecksum(aArgs.ValidateChecksum),
      fNMEATimeOut(aArgs.NMEATimeOut), fLastReceived(NowUTC()) {}

TReadingThread::TReadingThread(int aSourceID, bool aValidateChecksum, TNMEADataMessageQueue* aQueue,
                               TNMEAFilter* aFilter, std::uint32_t aNMEATimeOut,
                               TReadingThreadStateEvent aOnNotify, TReadingLogEvent aOnLog,
                               TSentenceReceivedEvent aOnSentenceReceived, TReadingProgressEvent aOnProgress,
                               TReadingErrorEvent aOnError, TReadingTimeOutEvent aOnNMEATimeOut,
                               std::uint64_t aGeneration)
    : TReadingThread(TReaderArgs::Of(aSourceID, aValidateChecksum, aQueue, aFilter, aNMEATimeOut,
                                     std::move(aOnNotify), std::move(aOnLog), std::move(aOnSentenceReceived),
                                     std::move(aOnProgress), std::move(aOnError), std::move(aOnNMEATimeOut),
                                     aGeneration)) {}

TReadingThread::~TReadingThread() {
    {
        // A running thread's stop report and last log lines are no longer wanted.
        std::lock_guard guard(fCriticalSection);
        fOnNotify = nullptr;
        fOnLog = nullptr;
    }
    // A reader that was never started, or was already joined, has no thread to stop. The flags are
    // set here directly and not through Terminate or Cancel.
    if (fThread.joinable()) {
        fTerminated = true;
        {
            // The event changes under the lock that waiters hold while testing it. Without that, a
            // waiter could test it, miss the notification and sleep out its whole time.
            std::lock_guard guard(fCancelLock);
            fCancelEvent = true;
            fCancelFlag = true;
        }
        fCancelCond.notify_all();
        WaitFor();
    }
    // The thread has been joined by now, so it no longer writes to the recording that is closed
    // here.
    StopRawRecording();
    // Calls still queued for this reader are dropped: they must not reach a freed
    // object.
    fGate->Close();
}

void TReadingThread::Start() {
    // The exchange lets one caller through, even when two threads call at once. A later call does
    // nothing, also after the thread has ended, so a reader runs once in its life.
    if (fStarted.exchange(true))
        return;
    fThread = std::thread([this] { Execute(); });
}

// Waits for the flag that Execute sets after the body and ThreadBodyEnded, and returns false when
// the time runs out. It does not join: the thread may still be queueing its OnTerminate call when
// this returns true.
bool TReadingThread::WaitForFinished(std::chrono::milliseconds aTimeout) {
    std::unique_lock lock(fFinishedLock);
    return fFinishedCond.wait_for(lock, aTimeout, [this] { return fFinished.load(); });
}

void TReadingThread::WaitFor() {
    // A thread cannot join itself, so a call from the reader's own thread returns at once, as does
    // one with nothing to join.
    if (!fThread.joinable() || fThread.get_id() == std::this_thread::get_id())
        return;
    // A reader may be waiting for a call of its own on the main thread (a synchronised call
    // of a subclass): it gives that call up, since the main thread handles no events now.
    if (IsMainThread())
        fSyncGate.Close();
    fThread.join();
}

// Closes the gate that QueueCall runs its calls through, which drops reports still waiting on the
// main thread. The reading thread itself goes on.
void TReadingThread::DropQueuedCalls() {
    fGate->Close();
}

// Asks the reader to end without waiting for it. The event wakes a thread that sleeps in
// WaitForCancel, the flag answers CancelRequested without a lock, and fDone stops the loop.
// Because the event is set, RunBody finishes by pushing the end marker into the queue.
void TReadingThread::Cancel() {
    {
        std::lock_guard guard(fCancelLock);
        fCancelEvent = true;
        fCancelFlag = true;
    }
    fCancelCond.notify_all();
    // Called after fCancelLock is released, since SetDone takes fCriticalSection and the two locks
    // are not to be nested.
    SetDone(true);
}

// Sets the flag that RunBody tests on each pass and leaves the cancel event as it is. A reader
// ended in this way alone therefore pushes no end marker, and a pass that is waiting sees the flag
// when its wait is over. RunBody also calls this itself as its last step.
void TReadingThread::Terminate() {
    Log(Format(QStringLiteral("Terminate called on %s for sourceID %d"),
               {QString::fromLatin1(ClassName()), GetSourceID()}),
        TEngineLogLevel::llNormal);
    fTerminated = true;
    fCancelCond.notify_all();
}

bool TReadingThread::CancelRequested() const {
    return fCancelFlag.load();
}

// Returns true as soon as the event is set, or false when the time is up. A wait does not clear
// the event, so later calls return true at once. A time-out of zero or less just asks for the
// present state.
bool TReadingThread::WaitForCancel(std::chrono::milliseconds aTimeout) {
    std::unique_lock lock(fCancelLock);
    if (aTimeout.count() <= 0)
        return fCancelEvent;
    return fCancelCond.wait_for(lock, aTimeout, [this] { return fCancelEvent; });
}

std::uint64_t TReadingThread::TickMs() {
    using namespace std::chrono;
    // The steady clock does not follow changes of the system time, so differences between two
    // ticks stay right. A single tick is no time of day.
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Waits up to aWaitMs in short slices and asks aStopWaiting before each. After a cancel the inner
// wait returns at once, so aStopWaiting should turn true on a cancel as well; otherwise the loop
// spins until the time is up.
void TReadingThread::SlicedWait(std::int64_t aWaitMs, const std::function<bool()>& aStopWaiting) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    while (!aStopWaiting()) {
        const std::int64_t elapsed = duration_cast<milliseconds>(steady_clock::now() - start).count();
        if (elapsed >= aWaitMs)
            break;
        // The last slice is cut to the time that is left: with slices of 100 ms, a wait of 250
        // takes 100, 100 and 50.
        WaitForCancel(std::min(WaitSlice, milliseconds(aWaitMs - elapsed)));
    }
}

// Has no time limit of its own. The condition must become false on a cancel, since each wait then
// returns immediately and the loop would run without pause.
void TReadingThread::WaitWhile(const std::function<bool()>& aCondition) {
    while (aCondition())
        WaitForCancel(WaitSlice);
}

// Runs a call on the main thread, at once when already there and through the event loop otherwise.
// A call made on the main thread can therefore overtake reports still queued by the reader.
void TReadingThread::QueueCall(std::function<void()> aCall) {
    // The queued call holds its own copy of the gate pointer and not the reader, because it may
    // come up after the reader is gone; the gate then keeps it from using `this`.
    auto gate = fGate;
    if (IsMainThread()) {
        gate->Run(aCall);
        return;
    }
    QueueToMain([gate, call = std::move(aCall)] { gate->Run(call); });
}

void TReadingThread::Log(const QString& aMsg, TEngineLogLevel aLogLevel) {
    TReadingLogEvent handler;
    {
        std::lock_guard guard(fCriticalSection);
        // Detailed lines are dropped here, before anything is queued, so they cost the main thread
        // nothing while the detailed log is off.
        if (aLogLevel == TEngineLogLevel::llDetailed && !fLogDetailed)
            return;
        handler = fOnLog;
    }
    if (!handler)
        return;
    // Read after the block above, because GetSourceID takes the same lock. The handler too is
    // copied under the lock and called outside it, so it may use this reader's properties.
    const int id = GetSourceID();
    QueueCall([this, handler, id, aMsg] {
        // A failing log handler must not take the reader's report with it.
        RunLogged("TReadingThread.Log", [&] { handler(this, id, aMsg); });
    });
}

// Leaves out the report when no handler is set. RunBody makes this test itself, together with its
// other settings, and calls ReportSentence directly.
void TReadingThread::LogSentence(const QString& aSentence, TSentenceStates aStates) {
    {
        std::lock_guard guard(fCriticalSection);
        if (!fOnSentenceReceived)
            return;
    }
    ReportSentence(aSentence, aStates);
}

void TReadingThread::ReportSentence(const QString& aSentence, TSentenceStates aStates) {
    // Reports wait in a list of their own; one queued call hands over all that have come
    // by the time it runs, in order. At full speed that is one call for many sentences
    // instead of one each, which the main thread's event loop would not keep up with.
    bool first;
    {
        std::lock_guard guard(fReportLock);
        // A reader under a flood reads faster than the main thread takes reports: while it
        // is that far behind, only the sentences that went into the queue are reported, so
        // that the list stays bounded and the main thread's other calls (the values of the
        // sentences that did go through) are not held up behind it.
        if (fPendingReports.size() >= MaxPendingReports && !aStates.Contains(TSentenceState::ssPushedToQueue))
            return;
        // A list that is not empty means that a delivery is already on its way. If three sentences
        // come before the main thread gets to it, the first queues the call, the other two are
        // appended, and one call delivers all three.
        first = fPendingReports.empty();
        fPendingReports.push_back(TSentenceReport{aSentence, aStates});
    }
    // Must stand outside fReportLock: on the main thread QueueCall runs the delivery at once, and
    // that takes the same lock.
    if (first)
        QueueCall([this] { DeliverSentenceReports(); });
}

void TReadingThread::DeliverSentenceReports() {
    std::vector<TSentenceReport> reports;
    {
        std::lock_guard guard(fReportLock);
        // The swap comes before the test for a handler. If the list kept its entries when there is
        // no handler, no later report would find it empty and no further delivery would be queued.
        reports.swap(fPendingReports);
    }
    const TSentenceReceivedEvent handler = GetOnSentenceReceived();
    if (!handler)
        return;
    const int id = GetSourceID();
    for (const auto& report : reports) {
        // The guard is inside the loop, so a handler that raises on one sentence still gets the
        // rest of the batch.
        try {
            handler(this, id, report.Sentence, report.States);
        } catch (const std::exception& e) {
            Log(Format(QStringLiteral("Error: %s.LogSentence - %s"),
                       {QString::fromLatin1(ClassName()), ExceptionMessage(e)}),
                TEngineLogLevel::llNormal);
        }
    }
}

void TReadingThread::Notify(TReadingThreadState aState) {
    // The handler is the one set at the time of the report; one that replaces it before the queued
    // call runs does not get this state.
    TReadingThreadStateEvent handler = GetOnNotify();
    if (!handler)
        return;
    const int id = GetSourceID();
    QueueCall([this, handler, id, aState] {
        try {
            handler(this, id, aState);
        } catch (const std::exception& e) {
            Log(Format(QStringLiteral("Error: %s.Notify - %s"),
                       {QString::fromLatin1(ClassName()), ExceptionMessage(e)}),
                TEngineLogLevel::llNormal);
        }
    });
}

// Hands both figures on unchanged. They are captured by value, so each queued call shows the
// progress as it was when reported, not as it is when the main thread gets to it.
void TReadingThread::ReportProgress(std::int64_t aMax, std::int64_t aValue) {
    TReadingProgressEvent handler;
    {
        std::lock_guard guard(fCriticalSection);
        handler = fOnProgress;
    }
    if (!handler)
        return;
    const int id = GetSourceID();
    QueueCall([this, handler, id, aMax, aValue] {
        try {
            handler(this, id, aMax, aValue);
        } catch (const std::exception& e) {
            Log(Format(QStringLiteral("Error: %s.ReportProgress - %s"),
                       {QString::fromLatin1(ClassName()), ExceptionMessage(e)}),
                TEngineLogLevel::llNormal);
        }
    });
}

void TReadingThread::ReportException(const QString& aErrorMsg, int aErrorCode) {
    TReadingErrorEvent handler;
    {
        std::lock_guard guard(fCriticalSection);
        handler = fOnError;
    }
    if (!handler)
        return;
    const int id = GetSourceID();
    // Not guarded, as the owner's error handler expects; but no exception may
    // leave the event loop, so whatever it raises ends here.
    QueueCall([this, handler, id, aErrorMsg, aErrorCode] {
        RunLogged("TReadingThread.ReportException", [&] { handler(this, id, aErrorMsg, aErrorCode); });
    });
}

void TReadingThread::ReportConnected() {
    // Set once at construction: read without the lock.
    if (!fOnConnected)
        return;
    const int id = GetSourceID();
    QueueCall([this, handler = fOnConnected, id] {
        RunLogged("TReadingThread.ReportConnected", [&] { handler(this, id); });
    });
}

// Fills in all that is known without reading: source, generation and the time of the read. RunBody
// takes a message without text as a pass that brought nothing and neither checks nor queues it.
TNMEADataMessage TReadingThread::ReadSentence() {
    TNMEADataMessage msg;
    msg.SourceID = GetSourceID();
    msg.Generation = fGeneration;
    msg.UTCTimestamp = NowUTC();
    return msg;
}

// Reads both settings under one lock and leaves the work to CheckSentence. RunBody calls
// CheckSentence itself, with settings it has already read.
bool TReadingThread::ValidateSentence(const QString& aSentence, bool aUpdateStatistics) {
    bool detailed, checksum;
    {
        std::lock_guard guard(fCriticalSection);
        detailed = fLogDetailed;
        checksum = fValidateChecksum;
    }
    return CheckSentence(aSentence, aUpdateStatistics, detailed, checksum);
}

// Takes the tests from cheap to costly: not empty, prefix, star, characters, checksum. Once
// `valid` is false the later tests are skipped. With aUpdateStatistics each call raises exactly
// one of the two counters, whichever way it leaves. The checksum is compared on request, but a
// star is required in any case.
bool TReadingThread::CheckSentence(const QString& aSentence, bool aUpdateStatistics, bool aDetailed,
                                   bool aValidateChecksum) {
    bool valid = true;
    if (aSentence.isEmpty()) {
        Log(QStringLiteral("Sentence is empty"), TEngineLogLevel::llDetailed);
        valid = false;
    }
    if (valid && aSentence[0] != u'$' && aSentence[0] != u'!') {
        Log(Format(QStringLiteral("Invalid prefix: %s"), {QString(aSentence[0])}),
            TEngineLogLevel::llDetailed);
        valid = false;
    }
    // The first star counts. After an earlier failure the search is skipped, which also keeps an
    // empty sentence from being looked into.
    const qsizetype star = valid ? aSentence.indexOf(u'*') : -1;
    if (valid && star < 0) {
        Log(Format(QStringLiteral("No checksum found in sentence: \"%s\""), {aSentence}),
            TEngineLogLevel::llDetailed);
        valid = false;
    }
    if (valid) {
        // Each bad character has its line in the detailed log; without that log the first one
        // settles it, so that garbage (a line of NUL bytes) is refused at reading speed.
        for (QChar c : aSentence) {
            // Printable ASCII and the line end pass. A tab (9) or a degree sign (176) makes the
            // sentence invalid.
            const char16_t u = c.unicode();
            if (u == u'\n' || u == u'\r' || (u >= 32 && u <= 126))
                continue;
            valid = false;
            if (!aDetailed)
                break;
            Log(Format(QStringLiteral("Invalid character in sentence: \"%s\""), {aSentence}),
                TEngineLogLevel::llDetailed);
        }
    }
    if (valid && aValidateChecksum) {
        // Every sentence of a flood passes here: two hexadecimal digits behind the star are
        // read in place, anything else goes the long way, which tells what is wrong.
        const qsizetype n = aSentence.size();
        const char16_t* s = reinterpret_cast<const char16_t*>(aSentence.constData());
        // The value -1 stands for "no digit": it stays when the sentence ends too soon behind the
        // star and comes back for a character that is not hexadecimal. Either sends the sentence
        // the long way.
        int high = -1, low = -1;
        if (star + 2 < n) {
            high = HexDigitValue(s[star + 1]);
            low = HexDigitValue(s[star + 2]);
        }
        if (high >= 0 && low >= 0) {
            // The sum is the XOR of the characters between the prefix and the star, both left out.
            // For "$AB*03" that is 0x41 ^ 0x42 = 0x03; the digits give 0 * 16 + 3, so the sentence
            // is valid.
            std::uint8_t sum = 0;
            for (qsizetype i = 1; i < star; ++i)
                sum ^= static_cast<std::uint8_t>(s[i] & 0xFF);
            valid = sum == high * 16 + low;
            // This path returns before the counting at the end of the method, so it has to count
            // for itself.
            if (aUpdateStatistics)
                (valid ? fMessagesValidated : fMessagesInvalidated).fetch_add(1, std::memory_order_relaxed);
            return valid;
        }
        const QString tail = aSentence.mid(star + 1);
        if (tail.size() < 2) {
            Log(QStringLiteral("Invalid checksum format"), TEngineLogLevel::llDetailed);
            valid = false;
        } else {
            bool ok = false;
            const uint given = tail.left(2).toUInt(&ok, 16);
            // The conversion may accept a sign or a blank in front of a digit. These tests refuse
            // them, so that "+5" does not pass for the checksum 5.
            if (!ok || tail[0] == u'+' || tail[0] == u'-' || tail[0] == u' ') {
                Log(QStringLiteral("Invalid checksum value"), TEngineLogLevel::llDetailed);
                valid = false;
            } else {
                std::uint8_t sum = 0;
                for (qsizetype i = 1; i < star; ++i)
                    sum ^= static_cast<std::uint8_t>(aSentence[i].unicode() & 0xFF);
                valid = sum == given;
            }
        }
    }
    if (aUpdateStatistics)
        (valid ? fMessagesValidated : fMessagesInvalidated).fetch_add(1, std::memory_order_relaxed);
    return valid;
}

bool TReadingThread::PassesFilter(const QString& aSentence) {
    return PassesFilter(GetFilter(), aSentence);
}

bool TReadingThread::PassesFilter(TNMEAFilter* aFilter, const QString& aSentence) {
    // Without a filter each sentence passes and neither counter moves.
    if (aFilter == nullptr)
        return true;
    const TNMEAFilter::TJudgement judgement = aFilter->Judge(aSentence);
    // The counters follow the filter's list of types, while the result follows its whole
    // judgement. A sentence may thus count as included and still be held back, and one whose type
    // was not checked counts in neither.
    if (judgement.TypeChecked)
        (judgement.Listed ? fMessagesIncluded : fMessagesExcluded).fetch_add(1, std::memory_order_relaxed);
    return judgement.Passes;
}

// Uses the wait that PushItem applies by default, so a full queue may hold the reader up here. Any
// result but wrSignaled, and a missing queue as well, counts as not delivered.
bool TReadingThread::PushToQueue(const TNMEADataMessage& aMessage) {
    if (fQueue != nullptr && fQueue->PushItem(aMessage) == TWaitResult::wrSignaled)
        return true;
    Log(QStringLiteral("Queue push timeout or error"), TEngineLogLevel::llDetailed);
    return false;
}

QString TReadingThread::GetStatistics() const {
    // The ordered kind keeps the keys in the order they are set below. The reader raises its
    // counters without this lock, so the figures may stem from slightly different moments.
    nlohmann::ordered_json j;
    {
        std::lock_guard guard(fCriticalSection);
        j["read"] = fMessagesRead.load();
        j["validated"] = fMessagesValidated.load();
        j["invalidated"] = fMessagesInvalidated.load();
        j["included"] = fMessagesIncluded.load();
        j["excluded"] = fMessagesExcluded.load();
        j["dropped"] = fMessagesDropped.load();
    }
    return QString::fromStdString(j.dump(4));
}

// The thread's outermost function. An exception that left it would end the whole program, so each
// stage is caught and logged on its own, and ThreadBodyEnded runs whether or not the body raised.
void TReadingThread::Execute() {
    {
        // A longer name would be refused as a whole, so it is cut. For a class named
        // TTcpReadingThread the result is "TTcpReadingThre": the source ID is lost when the class
        // name is long.
        const QByteArray name =
            Format(QStringLiteral("%s_for_sourceid_%d"), {QString::fromLatin1(ClassName()), GetSourceID()})
                .toLatin1()
                .left(15); // the kernel keeps 15 characters of a thread name
        pthread_setname_np(pthread_self(), name.constData());
    }
    try {
        RunBody();
    } catch (const std::exception& e) {
        Log(Format(QStringLiteral("Thread exception in %s – %s: %s"),
                   {QString::fromLatin1(ClassName()), ExceptionClassName(e), ExceptionMessage(e)}),
            TEngineLogLevel::llNormal);
    } catch (...) {
        Log(Format(QStringLiteral("Thread exception in %s – %s: %s"),
                   {QString::fromLatin1(ClassName()), QStringLiteral("unknown"),
                    QStringLiteral("unknown error")}),
            TEngineLogLevel::llNormal);
    }
    try {
        ThreadBodyEnded();
    } catch (const std::exception& e) {
        Log(Format(QStringLiteral("Thread exception in %s – %s: %s"),
                   {QString::fromLatin1(ClassName()), ExceptionClassName(e), ExceptionMessage(e)}),
            TEngineLogLevel::llNormal);
    } catch (...) {
        LogCurrentException("TReadingThread.ThreadBodyEnded");
    }
    {
        // Set under the lock that WaitForFinished tests it with, so that the notification cannot
        // fall between its test and its sleep.
        std::lock_guard guard(fFinishedLock);
        fFinished = true;
    }
    fFinishedCond.notify_all();
    // The owner's end-of-thread handler runs on the main thread after the body.
    TReadingTerminateEvent onTerminate = GetOnTerminate();
    // Queued after the finished flag is set, so a handler that calls WaitForFinished gets its
    // answer at once.
    if (onTerminate)
        QueueCall(
            [this, onTerminate] { RunLogged("TReadingThread.OnTerminate", [&] { onTerminate(this); }); });
}

// The reading loop, from the started report to the stopped one. Each pass waits or polls for a
// cancel, looks after the no-data time-out, reads one message and takes it through checks, filter
// and queue. The loop ends on a cancel, on fDone, on fTerminated or on the end-of-data marker from
// ReadSentence.
void TReadingThread::RunBody() {
    Notify(TReadingThreadState::rtsStarted);
    Log(QStringLiteral("Thread started"), TEngineLogLevel::llNormal);
    fMessagesRead = 0;
    fMessagesValidated = 0;
    fMessagesInvalidated = 0;
    fMessagesIncluded = 0;
    fMessagesExcluded = 0;
    fMessagesDropped = 0;

    // Read once, before the thread's first pass: a kind answers for its whole life.
    const bool waitsForItsMedium = WaitsForItsMedium();
    TNMEADataMessage msg;
    for (;;) {
        // A reader that waits inside ReadSentence for its medium just polls the flag here, since a
        // pause would slow it down. The others sleep for the pass interval, which sets their pace
        // and ends early on a cancel.
        const bool cancelled = waitsForItsMedium ? CancelRequested() : WaitForCancel(fPassInterval);
        // A flood passes here hundreds of thousands of times a second: the settings the
        // main thread may change are read in one go, before the read (what the time-out
        // needs) and after it (what the sentence needs, as it stands once it has come).
        bool done;
        std::uint32_t timeout;
        TDateTime lastReceived;
        {
            std::lock_guard guard(fCriticalSection);
            done = fDone;
            timeout = fNMEATimeOut;
            lastReceived = fLastReceived;
        }
        if (cancelled || done || fTerminated.load())
            break;
        TSentenceStates states;

        // A time-out of 0 switches the supervision off.
        if (timeout > 0) {
            const TDateTime now = NowUTC();
            // The limit itself is still in time: with 30000 the report comes from 30001 ms on. As
            // the test stands before the read, a ReadSentence that blocks also delays the report.
            if (WholeMilliSecondsBetween(now, lastReceived) > timeout) {
                TReadingTimeOutEvent handler = GetOnNMEATimeOut();
                if (handler) {
                    const int id = GetSourceID();
                    QueueCall([this, handler, id] {
                        try {
                            handler(this, id);
                        } catch (...) {
                            LogCurrentException("TReadingThread.OnNMEATimeOut");
                        }
                    });
                }
                // Starts a new period, so that a silent source is reported once per time-out and
                // not on each pass. LastReceived then holds the time of this report, not that of a
                // sentence.
                SetLastReceived(now);
            }
        }

        msg = ReadSentence();
        states.Include(TSentenceState::ssRaw);
        // The marker is a signal and not a sentence: it leaves the loop before anything is
        // checked, counted or reported.
        if (msg.Sentence == NMEADoneMarker) {
            SetDone(true);
            Log(QStringLiteral("End of data signal received."), TEngineLogLevel::llDetailed);
            break;
        }
        bool detailed, checksum, reports;
        TNMEAFilter* filter;
        {
            std::lock_guard guard(fCriticalSection);
            detailed = fLogDetailed;
            checksum = fValidateChecksum;
            reports = static_cast<bool>(fOnSentenceReceived);
            filter = fFilter;
        }
        if (!msg.Sentence.isEmpty()) {
            // CheckSentence has already logged the cause, where there is one to tell; the line
            // below adds the sentence as it was read.
            if (!CheckSentence(msg.Sentence, true, detailed, checksum)) {
                states.Include(TSentenceState::ssDiscarded);
                if (detailed)
                    Log(Format(QStringLiteral("Invalid: \"%s\""), {msg.Sentence}),
                        TEngineLogLevel::llDetailed);
            } else if (PassesFilter(filter, msg.Sentence)) {
                // Only a sentence the queue took counts as delivered and as data for
                // the no-data time-out; a refused one is counted as dropped.
                const bool pushed =
                    waitsForItsMedium && MoreDataWaiting()
                        ? fQueue != nullptr && fQueue->PushItem(msg, 0) == TWaitResult::wrSignaled
                        : PushToQueue(msg);
                // While its medium has more data waiting, such a reader pushed with a wait of 0: a
                // full queue then costs it this sentence and not the time in which more data would
                // pile up. Otherwise it went through PushToQueue, which may wait.
                if (pushed) {
                    states.Include(TSentenceState::ssPushedToQueue);
                    SetLastReceived(NowUTC());
                } else {
                    fMessagesDropped.fetch_add(1, std::memory_order_relaxed);
                }
            } else if (detailed) {
                Log(Format(QStringLiteral("Filtered out: \"%s\""), {msg.Sentence}),
                    TEngineLogLevel::llDetailed);
            }
        }
        // Reports each pass, also one that read nothing. The states tell the outcome: raw and
        // pushed for a delivered sentence, raw and discarded for an invalid one, raw alone for one
        // that was filtered out, dropped or empty.
        if (reports)
            ReportSentence(msg.Sentence, states);
    }

    bool cancelled;
    {
        // Asked again because the loop may have ended on fDone. Cancel sets the event before
        // fDone, so a reader stopped by Cancel finds the event set here, whichever of the two it
        // saw first.
        std::lock_guard guard(fCancelLock);
        cancelled = fCancelEvent;
    }
    if (cancelled) {
        // The last message serves as the carrier, so the marker travels with the source and
        // generation that message has. It follows the reader's last sentence into the queue.
        msg.Sentence = NMEADoneMarker;
        PushToQueue(msg);
        Log(QStringLiteral("Thread cancelled"), TEngineLogLevel::llNormal);
    } else {
        Log(QStringLiteral("Thread stopped"), TEngineLogLevel::llNormal);
    }
    Notify(TReadingThreadState::rtsStopped);
    Terminate();
}

// --- raw recording ---

void TReadingThread::StartRawRecording(const QString& aFilename, bool aAppend) {
    {
        // Tested before the file is opened, because opening without aAppend would empty a file
        // that the running recording may be writing.
        std::lock_guard guard(fRawLock);
        if (fRawWriter)
            throw ERawRecordingError(QStringLiteral("Raw recording already active for this source"));
    }
    auto file = std::make_unique<QFile>(aFilename);
    const QIODevice::OpenMode mode =
        aAppend ? (QIODevice::WriteOnly | QIODevice::Append) : (QIODevice::WriteOnly | QIODevice::Truncate);
    if (!file->open(mode))
        throw ERawRecordingError(Format(QStringLiteral("Cannot open raw recording file %s: %s"),
                                        {aFilename, file->errorString()}));
    // A new or emptied file gets the UTF-8 byte order mark. Appending to a file that already has
    // content skips it, as a mark in the middle would be stray bytes.
    if (file->pos() == 0 && file->size() == 0) {
        static const char bom[] = "\xEF\xBB\xBF";
        if (file->write(bom, 3) != 3 || !file->flush())
            throw ERawRecordingError(Format(QStringLiteral("Cannot write raw recording file %s: %s"),
                                            {aFilename, file->errorString()}));
    }
    // The file was opened without the lock, so that a slow disk does not hold up RecordRawData.
    // Another recording may have started meanwhile, hence the second test; a throw here closes the
    // new file and leaves the running recording alone.
    std::lock_guard guard(fRawLock);
    if (fRawWriter)
        throw ERawRecordingError(QStringLiteral("Raw recording already active for this source"));
    fRawWriter = std::move(file);
}

void TReadingThread::RecordRawData(const QString& aData) {
    std::unique_ptr<QFile> failed;
    QString error;
    {
        std::lock_guard guard(fRawLock);
        if (!fRawWriter)
            return;
        const QByteArray bytes = aData.toUtf8();
        // Each piece is flushed, so the file holds all that was recorded if the program ends
        // abruptly. A short write counts as a failure just like an error, and taking the writer
        // out ends the recording.
        if (fRawWriter->write(bytes) != bytes.size() || !fRawWriter->flush()) {
            error = fRawWriter->errorString();
            failed = std::move(fRawWriter);
        }
    }
    if (failed) {
        // The file is closed before the failure is logged, and both happen outside fRawLock: on
        // the main thread Log calls its handler directly, which may then ask IsRawRecording.
        failed.reset();
        Log(Format(QStringLiteral("Raw recording stopped, write failed: %s"), {error}),
            TEngineLogLevel::llNormal);
    }
}

void TReadingThread::StopRawRecording() {
    std::unique_ptr<QFile> writer;
    {
        // Once the writer is taken out under the lock, RecordRawData finds none and returns, so
        // the flush and close below have the file to themselves.
        std::lock_guard guard(fRawLock);
        writer = std::move(fRawWriter);
    }
    if (!writer)
        return;
    if (!writer->flush())
        Log(Format(QStringLiteral("StopRawRecording - close failed: %s"), {writer->errorString()}),
            TEngineLogLevel::llNormal);
    writer->close();
}

bool TReadingThread::IsRawRecording() const {
    std::lock_guard guard(fRawLock);
    return fRawWriter != nullptr;
}

// --- properties ---

void TReadingThread::UpdateFilter(TNMEAFilter* aFilter) {
    // Exchanges the pointer alone. RunBody copies it under the lock and uses it afterwards, so the
    // former filter has to outlive the pass in progress.
    std::lock_guard guard(fCriticalSection);
    fFilter = aFilter;
}

// Makes a getter and a setter that each hold the lock for one access. The getter returns a copy,
// so a handler fetched with it can be called without the lock. Two calls in a row are not one
// step; code that needs several settings to match takes the lock itself.
#define QFMX_LOCKED_PROPERTY(Type, Name, Field)                                                              \
    Type TReadingThread::Get##Name() const {                                                                 \
        std::lock_guard guard(fCriticalSection);                                                             \
        return Field;                                                                                        \
    }                                                                                                        \
    void TReadingThread::Set##Name(Type aValue) {                                                            \
        std::lock_guard guard(fCriticalSection);                                                             \
        Field = std::move(aValue);                                                                           \
    }

// The progress, error and connected handlers have no pair in this list. ReportConnected relies on
// that when it reads its handler without the lock.
QFMX_LOCKED_PROPERTY(int, SourceID, fSourceID)
QFMX_LOCKED_PROPERTY(bool, Done, fDone)
QFMX_LOCKED_PROPERTY(TDateTime, LastReceived, fLastReceived)
QFMX_LOCKED_PROPERTY(bool, LogDetailed, fLogDetailed)
QFMX_LOCKED_PROPERTY(std::uint32_t, NMEATimeOut, fNMEATimeOut)
QFMX_LOCKED_PROPERTY(bool, ValidateChecksum, fValidateChecksum)
QFMX_LOCKED_PROPERTY(TReadingLogEvent, OnLog, fOnLog)
QFMX_LOCKED_PROPERTY(TReadingThreadStateEvent, OnNotify, fOnNotify)
QFMX_LOCKED_PROPERTY(TReadingTimeOutEvent, OnNMEATimeOut, fOnNMEATimeOut)
QFMX_LOCKED_PROPERTY(TSentenceReceivedEvent, OnSentenceReceived, fOnSentenceReceived)
QFMX_LOCKED_PROPERTY(TReadingTerminateEvent, OnTerminate, fOnTerminate)
#undef QFMX_LOCKED_PROPERTY

TNMEAFilter* TReadingThread::GetFilter() const {
    std::lock_guard guard(fCriticalSection);
    return fFilter;
}

// --- TSourceThreads ---

void TSourceThreads::SetKeepAwakeHandler(std::function<void(bool)> aHandler) {
    // Does not call the new handler for readers already listed; it hears of the next change
    // between no reader and one.
    KeepAwakeHandler() = std::move(aHandler);
}

int TSourceThreads::AddSourceThread(TReadingThread* aThread) {
    // Passed on before the reader is listed, so it follows the setting made by an earlier
    // SetLogDetailed.
    aThread->SetLogDetailed(fLogDetailed);
    fThreads.push_back(aThread);
    // The handler is called on the step from none to one: a second reader returns index 1 without
    // a call. The index holds until a reader in front of it is removed.
    if (fThreads.size() == 1 && KeepAwakeHandler())
        KeepAwakeHandler()(true);
    return static_cast<int>(fThreads.size()) - 1;
}

void TSourceThreads::RemoveSourceThread(TReadingThread* aThread) {
    auto it = std::find(fThreads.begin(), fThreads.end(), aThread);
    // An unknown reader returns here, so that removing one twice does not send a second false to
    // the handler.
    if (it == fThreads.end())
        return;
    fThreads.erase(it);
    if (fThreads.empty() && KeepAwakeHandler())
        KeepAwakeHandler()(false);
}

// Returns the first reader with that source ID, or null when there is none. Each comparison takes
// that reader's lock for a moment.
TReadingThread* TSourceThreads::ByID(int aID) const {
    for (auto* t : fThreads)
        if (t->GetSourceID() == aID)
            return t;
    return nullptr;
}

// Compares addresses and does not look into aThread, so it can answer whether a pointer kept
// elsewhere is still listed.
bool TSourceThreads::Contains(const TReadingThread* aThread) const {
    return std::find(fThreads.begin(), fThreads.end(), aThread) != fThreads.end();
}

void TSourceThreads::SetLogDetailed(bool aValue) {
    // Kept as well as passed on, because AddSourceThread gives it to readers that come later.
    fLogDetailed = aValue;
    for (auto* t : fThreads)
        t->SetLogDetailed(aValue);
}
