/*
 * Drives the engine mostly with replay sources, whose readers play given lines on threads of their
 * own, and checks the states, logs, callbacks and published values that result. Readers report
 * later than the call that started or stopped them, so tests wait for a condition and, where late
 * extras matter, process pending events before the final check. Some tests skip the readers and
 * call the engine's reader callbacks or set the running flags themselves. The engine's list owns
 * the sources, so a source pointer held by a test ends with DeleteSource or with the rig.
 */
#include "ReplayReader.h"
#include "TestSupport.h"
#include "uDM_NMEAEngine.h"
#include "uNMEAConsumer_Parser.h"
#include "uNMEAFilter.h"
#include "uNMEASource.h"
#include "uNMEAUtils.h"
#include "uRWONotifier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include <memory>
#include <random>

namespace {

// The suffix has two upper-case hex digits, padded with a zero: a checksum of 10 becomes *0A.
// toUpper works on the suffix alone, so the body stays exactly as the checksum was calculated for
// it.
QString Sealed(const QString& aBody) {
    return aBody + QStringLiteral("*%1").arg(CalculateChecksum(aBody), 2, 16, QChar(u'0')).toUpper();
}

// A kind for which no reader is registered.
class TNMEASource_NoReader : public TNMEASource {
public:
    const char* ClassName() const override { return "TNMEASource_NoReader"; }
    QString SettingsAsString() const override { return {}; }
};

// Records every value in order on the main thread.
class TValueLog : public IRWODataSubscriber {
public:
    // Turns each value into "field=text", so that a whole run can be compared as one list of
    // strings. Doubles keep one decimal and positions four; an AIS message is reduced to its user
    // id (type 1) or its name without padding blanks (type 5). A value of another type still adds
    // an entry, with nothing after the "=", so it cannot slip by unseen.
    void UpdateData(const QString& FieldName, std::int32_t, const TValue& Value, TDateTime) override {
        QString text;
        if (Value.IsType<double>())
            text = QString::number(Value.AsType<double>(), 'f', 1);
        else if (Value.IsType<std::int32_t>())
            text = QString::number(Value.AsType<std::int32_t>());
        else if (Value.IsType<TPointF>())
            text = QStringLiteral("%1,%2")
                       .arg(Value.AsType<TPointF>().X, 0, 'f', 4)
                       .arg(Value.AsType<TPointF>().Y, 0, 'f', 4);
        else if (Value.IsType<TAISMsg_1>())
            text = QString::number(Value.AsType<TAISMsg_1>().userid);
        else if (Value.IsType<TAISMsg_5>())
            text = QString::fromLatin1(Value.AsType<TAISMsg_5>().name).trimmed();
        Entries << FieldName + "=" + text;
    }
    QStringList Entries;
};

struct TEngineRig {
    std::unique_ptr<TNMEAEngine> Engine;
    QStringList Logs;
    int StateChanges = 0;

    TEngineRig() {
        // Must come before the first start: a source whose kind has no registered reader cannot be
        // started.
        RegisterReplayReader();
        Engine = std::make_unique<TNMEAEngine>();
        NMEAEngine = Engine.get();
        Engine->OnLog = [this](TObject*, const QString& m) { Logs << m; };
        Engine->OnStateChange = [this](TObject*) { ++StateChanges; };
    }
    ~TEngineRig() {
        Engine.reset();
        NMEAEngine = nullptr;
    }
    // The two flags say which roles the source offers: navigation, AIS, both or neither. aEnd says
    // what the reader does after its last line: with Idle it stays running until it is stopped,
    // with Done it ends by itself, and with Loop it plays the lines again. Checksums are
    // validated, so lines need a correct one, which Sealed supplies.
    TNMEASource_Replay* AddSource(const QString& aName, QStringList aLines, bool aNav, bool aAIS,
                                  TReplayReadingThread::TEnd aEnd = TReplayReadingThread::TEnd::Idle) {
        auto s = std::make_unique<TNMEASource_Replay>();
        s->SetDisplayName(aName);
        s->Lines = std::move(aLines);
        s->End = aEnd;
        s->Options().SetForNavigationData(aNav);
        s->Options().SetForAISData(aAIS);
        s->Options().SetUseChecksumValidation(true);
        auto* raw = s.get();
        Engine->Sources()->Add(std::move(s));
        return raw;
    }
    // StartSource returns before the source counts as running, so tests wait here after a start;
    // the result is false if the wait runs out.
    bool WaitRunning(TNMEASource* s, bool aRunning = true) {
        return WaitFor([&] { return s->GetIsRunning() == aRunning; });
    }
    // Readers that were told to stop but have not ended yet still count, so this is stricter than
    // asking whether the sources are running.
    bool WaitNoReaders() {
        return WaitFor([&] { return Engine->SourceThreads().Count() == 0; });
    }
};

// A recorded voyage along the Dutch coast: RMC/VTG/GGA/HDT/MDA and AIS as a receiver
// sends them (the AIS lines are published examples of message types 1 and 5).
QStringList Voyage() {
    // Eleven lines, two of which are the halves of one type 5 message. The VTG repeats the speed
    // and course of the RMC before it, and only the last RMC changes the speed, from 6.0 to 6.5.
    return {
        Sealed("$GPRMC,120000.00,A,5230.0000,N,00430.0000,E,6.0,45.0,010624,,"),
        Sealed("$GPVTG,45.0,T,,M,6.0,N,11.1,K"),
        Sealed("$GPGGA,120000.00,5230.0000,N,00430.0000,E,1,08,1.0,1.0,M,46.0,M,,"),
        Sealed("$HEHDT,44.0,T"),
        Sealed("$WIMDA,29.9,I,1.0130,B,15.0,C,,,,,,,,,,,,,,"),
        "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A",
        Sealed("$GPRMC,120001.00,A,5230.0010,N,00430.0010,E,6.0,45.0,010624,,"),
        "!AIVDM,2,1,1,A,55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8,0*1C",
        "!AIVDM,2,2,1,A,88888888880,2*25",
        Sealed("$GPRMC,120002.00,A,5230.0020,N,00430.0020,E,6.5,45.0,010624,,"),
        "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A", // unchanged: not published again
    };
}

} // namespace

TEST(NMEAEngine, FreshEngineStateAndStartOfANavigationSource) {
    TEngineRig rig;
    EXPECT_EQ(rig.Engine->States(),
              (TEngineStates{TEngineState::esMainQueueNotReceiving, TEngineState::esNoSourcesActive,
                             TEngineState::esNoNavigationSourceActive}));
    EXPECT_EQ(rig.Engine->SubscribedConsumerCount(), 1); // the parser
    auto* s = rig.AddSource("Nav", {Sealed("$GPRMC,120000.00,A,5230.0000,N,00430.0000,E,6.0,45.0,010624,,")},
                            true, false);
    ASSERT_NE(rig.Engine->StartSource(s), nullptr);
    // An empty set means that the start is complete: the three initial states have gone, and so
    // has the starting state that was set in between.
    ASSERT_TRUE(WaitFor([&] { return rig.Engine->States().IsEmpty(); }));
    // Included: starting nav; excluded: starting, no sources, no navigation source, queue idle.
    EXPECT_EQ(rig.StateChanges, 5);
    // Repeated includes raise nothing.
    const int before = rig.StateChanges;
    // The starting state is already out of the set here, so excluding it once more must not raise
    // OnStateChange.
    rig.Engine->StateExclude(TEngineState::esStartingNAVSource);
    EXPECT_EQ(rig.StateChanges, before);
}

TEST(NMEAEngine, RecordedVoyageReachesTheSubscriberAsChangedValuesInOrder) {
    TEngineRig rig;
    // RMC and GGA need no entry here, as their values arrive without one; the other sentence types
    // of the voyage are added.
    rig.Engine->Filter()->AddSentences(
        {TSentenceType::stVTG, TSentenceType::stHDT, TSentenceType::stMDA, TSentenceType::stVDM});
    auto log = std::make_shared<TValueLog>();
    for (auto key : {"position", "sog", "cog", "cts", "nmea_baro_hpa", "ais_1_vdm", "ais_5_vdm"})
        rig.Engine->RWOSubscriptionManager()->Subscribe(key, log);
    auto* s = rig.AddSource("Voyage", Voyage(), true, true, TReplayReadingThread::TEnd::Done);
    ASSERT_NE(rig.Engine->StartSource(s), nullptr);
    ASSERT_TRUE(WaitFor([&] { return log->Entries.size() >= 11; }));
    ASSERT_TRUE(rig.WaitNoReaders());
    // The reader has ended, so after this no further value can come, and a twelfth entry would
    // make the comparison fail.
    QCoreApplication::processEvents();
    // The VTG adds nothing, because its speed and course are unchanged. The second RMC gives a
    // position only; its 5230.0010 is 52 + 30.0010 / 60 = 52.500017 degrees, which prints as
    // 52.5000 like the others. The pressure of 1.0130 bar arrives as 1013.0 hPa. The two type 5
    // lines make one entry, and the repeated type 1 line makes none.
    EXPECT_EQ(log->Entries, QStringList({
                                "position=52.5000,4.5000",
                                "sog=6.0",
                                "cog=45.0",
                                "position=52.5000,4.5000", // GGA: positions are always published
                                "cts=44",
                                "nmea_baro_hpa=1013.0",
                                "ais_1_vdm=371798000",
                                "position=52.5000,4.5000",
                                "ais_5_vdm=EVER DIADEM",
                                "position=52.5000,4.5000",
                                "sog=6.5",
                            }));
}

TEST(NMEAEngine, ConsumersAndSettingsLogOnlyRealChanges) {
    TEngineRig rig;
    // The parser is subscribed from the start, so subscribing it again must not count it twice.
    rig.Engine->SubscribeConsumer(rig.Engine->Parser());
    EXPECT_EQ(rig.Engine->SubscribedConsumerCount(), 1);
    rig.Logs.clear();
    rig.Engine->StopStatistics(); // none runs: nothing happens
    rig.Engine->StopLogger();
    // Both values are the ones a new engine already has, so setting them is no change and logs
    // nothing.
    rig.Engine->SetCoGSoGCalculationMode(TCoGSoGCalculationMode::csmAuto);
    rig.Engine->SetNativeMotionTimeoutMS(5000);
    EXPECT_TRUE(rig.Logs.isEmpty());
    rig.Engine->SetCoGSoGCalculationMode(TCoGSoGCalculationMode::csmForceCalculated);
    rig.Engine->SetNativeMotionTimeoutMS(2000);
    EXPECT_EQ(rig.Logs,
              QStringList({"CoG/SoG calculation mode set to ON", "Native CoG/SoG timeout set to 2000 ms"}));
    rig.Logs.clear();
    // Detailed messages are dropped unless SetLogDetailed(true) was called, which this rig does
    // not do.
    rig.Engine->Log("hidden", TEngineLogLevel::llDetailed);
    EXPECT_TRUE(rig.Logs.isEmpty());
}

TEST(NMEAEngine, ReaderErrorsAndTimeOuts) {
    TEngineRig rig;
    auto* s = rig.AddSource("Nav", {}, true, false);
    QStringList errors;
    int timeOuts = 0;
    rig.Engine->OnReadingError = [&](TObject*, int, const QString& m, int c) {
        errors << QString::number(c) + m;
    };
    rig.Engine->OnNMEATimeOut = [&](TObject*, int) { ++timeOuts; };
    // Called directly, without a reader. All three errors are logged, but 9012 does not reach
    // OnReadingError, while 9201 does. An id that belongs to no source is still reported, and the
    // log then says "not found" instead of a name.
    rig.Engine->DoReadingError(nullptr, s->ID(), "line error", 9012);
    rig.Engine->DoReadingError(nullptr, s->ID(), "sensor", 9201);
    rig.Engine->DoReadingError(nullptr, 99, "gone", 9100);
    EXPECT_EQ(errors, QStringList({"9201sensor", "9100gone"}));
    EXPECT_TRUE(
        rig.Logs.contains(QStringLiteral("Error on source %1 (Nav): line error (code: 9012)").arg(s->ID())));
    EXPECT_TRUE(rig.Logs.contains("Error on source 99 (not found): gone (code: 9100)"));

    // A single time-out raises nothing; three in a row raise OnNMEATimeOut once.
    for (int i = 0; i < 3; ++i)
        rig.Engine->DoNMEATimeOut(nullptr, s->ID());
    EXPECT_EQ(timeOuts, 1);
    // A pushed sentence between the second and the third resets the count.
    rig.Engine->DoNMEATimeOut(nullptr, s->ID());
    rig.Engine->DoNMEATimeOut(nullptr, s->ID());
    // The states passed along, not the text, mark the sentence as pushed. Two time-outs, this
    // sentence and one more time-out therefore do not make three in a row, and the event count
    // stays at 1.
    rig.Engine->DoSentenceReceived(nullptr, s->ID(), "$GPRMC,x*00",
                                   TSentenceStates{TSentenceState::ssRaw, TSentenceState::ssPushedToQueue});
    rig.Engine->DoNMEATimeOut(nullptr, s->ID());
    EXPECT_EQ(timeOuts, 1);
}

TEST(NMEAEngine, TakingOverNavigationAsksAndRestoresThePreviousSupplier) {
    TEngineRig rig;
    const QString rmc = Sealed("$GPRMC,120000.00,A,5230.0000,N,00430.0000,E,6.0,45.0,010624,,");
    auto* first = rig.AddSource("First", {rmc}, true, false);
    auto* second = rig.AddSource("Second", {rmc}, true, false);
    rig.Engine->SetLogDetailed(true);
    ASSERT_NE(rig.Engine->StartSource(first), nullptr);
    ASSERT_TRUE(rig.WaitRunning(first));
    EXPECT_TRUE(first->Helpers().fDeliversNavigationData);

    // The handler captures answer by reference, so the same handler refuses the first start and
    // allows the second. It replies through confirmed before it returns, so StartSource knows the
    // outcome at once.
    bool answer = false;
    int asked = 0;
    rig.Engine->OnRequestStartConfirmation = [&](TObject*, TNMEASource* s, bool& confirmed) {
        EXPECT_EQ(s, second);
        ++asked;
        confirmed = answer;
    };
    EXPECT_EQ(rig.Engine->StartSource(second), nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(rig.Logs.contains("Source 'Second' can override delivery for NavData"));
    EXPECT_TRUE(
        rig.Logs.contains(QStringLiteral("User aborted start of source 'Second' (%1)").arg(second->ID())));
    // A refused start must leave the current supplier as it was, without the mark that it is to
    // get its role back.
    EXPECT_FALSE(first->Helpers().fRestartForNavigationData);

    answer = true;
    ASSERT_NE(rig.Engine->StartSource(second), nullptr);
    // The mark is set on the source that loses the role; stopping the newcomer uses it to hand the
    // role back and then clears it.
    EXPECT_TRUE(first->Helpers().fRestartForNavigationData);
    ASSERT_TRUE(rig.WaitRunning(second));
    // The newcomer stops: the first one gets its role back.
    rig.Engine->SelectNavigationSource(second->ID());
    rig.Engine->StopSource(second, true);
    EXPECT_TRUE(first->Helpers().fDeliversNavigationData);
    EXPECT_FALSE(first->Helpers().fRestartForNavigationData);
}

// Sets the running flags by hand, so no reader is involved. The blocks build on each other: the
// preference stored in the first is the one that is missing in the second, so their order matters.
TEST(NMEAEngine, SupplierChoice) {
    TEngineRig rig;
    auto* navA = rig.AddSource("NavA", {}, true, false);
    auto* navB = rig.AddSource("NavB", {}, true, false);
    auto* ais = rig.AddSource("AIS", {}, false, true);
    // Starts as true so that the first check proves that the engine itself writes false.
    bool choice = true;
    {
        SCOPED_TRACE("one of each: both chosen and stored");
        navA->SetIsRunning(true);
        ais->SetIsRunning(true);
        EXPECT_TRUE(rig.Engine->ResolveDataSupplierPreferences(choice));
        EXPECT_FALSE(choice);
        EXPECT_EQ(rig.Engine->Sources()->PreferredNavigationSourceID(), navA->ID());
        EXPECT_EQ(rig.Engine->Sources()->PreferredAISSourceID(), ais->ID());
        EXPECT_EQ(rig.Logs.filter("Data supplier preference saved").size(), 1);
        EXPECT_FALSE(rig.Engine->States().Contains(TEngineState::esNoNavigationSourceActive));
    }
    {
        SCOPED_TRACE("stored preference not running while another runs: the user chooses");
        navA->SetIsRunning(false);
        navB->SetIsRunning(true);
        // The return value is true here as well; only choice tells that the user has to decide.
        // Until then no source delivers navigation data, although NavB is running.
        EXPECT_TRUE(rig.Engine->ResolveDataSupplierPreferences(choice));
        EXPECT_TRUE(choice);
        EXPECT_EQ(rig.Engine->Sources()->DeliversNavigationData(), nullptr);
        navB->SetIsRunning(false);
        // With no navigation source running there is nothing left to choose between, so the
        // question goes away.
        EXPECT_TRUE(rig.Engine->ResolveDataSupplierPreferences(choice));
        EXPECT_FALSE(choice);
    }
    {
        SCOPED_TRACE("selection rules");
        // An id of -1 means no supplier: the call succeeds and the engine reports that navigation
        // has none.
        EXPECT_TRUE(rig.Engine->SelectNavigationSource(-1));
        EXPECT_TRUE(rig.Engine->States().Contains(TEngineState::esNoNavigationSourceActive));
        navA->SetIsRunning(true);
        EXPECT_FALSE(rig.Engine->SelectAISSource(navA->ID())); // offers navigation only
        EXPECT_FALSE(rig.Engine->SelectNavigationSource(12345));
        EXPECT_TRUE(rig.Engine->SelectNavigationSource(navA->ID()));
        TNMEASource *n = nullptr, *a = nullptr;
        // The supplier itself takes nothing from anyone.
        EXPECT_FALSE(MayOverrideCurrentRWOLinks(navA, n, a));
        // The current supplier is handed back even though the answer is no.
        EXPECT_EQ(n, navA);
    }
}

TEST(NMEAEngine, DeleteWaitsUntilTheReaderHasEnded) {
    TEngineRig rig;
    auto* s = rig.AddSource("Gone", {}, true, false);
    // Kept apart from the source, because s must not be used once DeleteSource has succeeded.
    const int id = s->ID();
    ASSERT_NE(rig.Engine->StartSource(s), nullptr);
    ASSERT_TRUE(rig.WaitRunning(s));
    rig.Engine->StopSource(s, true);
    // StopSource returns while the reader is still closing, so the source has to stay. No events
    // are processed between the two calls, which would give the reader a chance to leave the list.
    EXPECT_FALSE(rig.Engine->DeleteSource(s));
    EXPECT_TRUE(rig.Logs.contains(QStringLiteral("Delete deferred: source %1 is still closing").arg(id)));
    ASSERT_TRUE(rig.WaitNoReaders());
    EXPECT_TRUE(rig.Engine->DeleteSource(s));
    EXPECT_EQ(rig.Engine->Sources()->ByID(id), nullptr);
}

TEST(NMEAEngine, PauseAndResumeRestartExactlyTheRunningSources) {
    TEngineRig rig;
    auto* a = rig.AddSource("A", {}, true, false);
    auto* b = rig.AddSource("B", {}, false, true);
    auto* idle = rig.AddSource("Idle", {}, false, true);
    ASSERT_NE(rig.Engine->StartSource(a), nullptr);
    ASSERT_NE(rig.Engine->StartSource(b), nullptr);
    ASSERT_TRUE(rig.WaitRunning(a) && rig.WaitRunning(b));
    rig.Engine->PauseSources();
    // The pausing mark records which sources ResumeSources starts again. Idle never ran, so it
    // gets no mark and stays stopped.
    EXPECT_TRUE(a->GetIsPausing() && b->GetIsPausing());
    EXPECT_FALSE(idle->GetIsPausing());
    // Pausing really ends the readers; resuming creates new ones.
    ASSERT_TRUE(rig.WaitNoReaders());
    rig.Engine->ResumeSources();
    ASSERT_TRUE(rig.WaitRunning(a) && rig.WaitRunning(b));
    EXPECT_FALSE(idle->GetIsRunning());
    EXPECT_EQ(rig.Engine->SourceThreads().Count(), 2);
}

TEST(NMEAEngine, AutoStartReportsWhatCouldNotStart) {
    TEngineRig rig;
    auto* a = rig.AddSource("A", {}, true, false);
    a->Options().SetStartWithApp(true);
    auto s = std::make_unique<TNMEASource_NoReader>(); // a kind without a reader here
    s->SetDisplayName("NoReader");
    s->Options().SetStartWithApp(true);
    // The failed list holds plain pointers, so this one is kept from before the move for
    // comparison.
    auto* noReader = s.get();
    rig.Engine->Sources()->Add(std::move(s));
    QStringList announced;
    rig.Engine->OnAutoStart = [&](TObject*, TNMEASource* src) { announced << src->DisplayName(); };
    const auto failed = rig.Engine->AutoStartSources();
    // OnAutoStart is raised for both sources, so hearing it does not mean that the source started;
    // the returned list tells which did not.
    EXPECT_EQ(announced, QStringList({"A", "NoReader"}));
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0], noReader);
    EXPECT_TRUE(rig.Logs.contains("Start requested: A"));
    EXPECT_TRUE(rig.Logs.contains("TNMEAEngine.AutoStartSources - Could not start 'NoReader'."));
}

// Four readers at full speed while the main thread starts, stops, pauses, resumes and
// deletes sources at random; run under the thread sanitiser too.
TEST(NMEAEngine, StartStopPauseResumeDeleteUnderLoadFromFourReaders) {
    TEngineRig rig;
    rig.Engine->Filter()->AddSentences({TSentenceType::stVTG, TSentenceType::stHDT, TSentenceType::stMDA});
    auto log = std::make_shared<TValueLog>();
    rig.Engine->RWOSubscriptionManager()->Subscribe("sog", log);
    std::vector<TNMEASource_Replay*> sources;
    for (int i = 0; i < 4; ++i) {
        // Source 0 offers navigation, source 1 AIS, and the other two neither role, so all four
        // read but only the first two can become suppliers.
        auto* s = rig.AddSource(QStringLiteral("Load %1").arg(i), Voyage(), i == 0, i == 1,
                                TReplayReadingThread::TEnd::Loop);
        s->PassInterval = std::chrono::milliseconds(0);
        sources.push_back(s);
        ASSERT_NE(rig.Engine->StartSource(s), nullptr);
    }
    // The fixed seed gives the same random numbers in each run. The steps can still differ,
    // because the number of sources left depends on whether a reader had ended when its deletion
    // was tried.
    std::mt19937 random(13);
    int deleted = 0;
    for (int step = 0; step < 150; ++step) {
        // Without this the modulo below would divide by zero once the last source is deleted.
        if (sources.empty())
            break;
        auto* s = sources[random() % sources.size()];
        switch (random() % 6) {
        case 0:
            // The source may be running already, in which case its reader is replaced; the outcome
            // does not matter here.
            rig.Engine->StartSource(s);
            break;
        case 1:
            rig.Engine->StopSource(s, true);
            break;
        case 2:
            rig.Engine->PauseSource(s);
            break;
        case 3:
            rig.Engine->ResumeSource(s);
            break;
        case 4:
            // On success the pointer is dead and has to leave the vector before the next draw.
            // While the reader is still closing the call returns false, and the source stays
            // available for later steps.
            if (rig.Engine->DeleteSource(s)) {
                sources.erase(std::find(sources.begin(), sources.end(), s));
                ++deleted;
            }
            break;
        default:
            rig.Engine->PauseSources();
            rig.Engine->ResumeSources();
            break;
        }
        // Gives the readers' queued reports up to 5 ms between the steps, so that they mix with
        // the next start, stop or deletion.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    rig.Engine->StopSources();
    // No wait is needed here: unlike StopSource, StopSources returns only when no reader is left.
    EXPECT_EQ(rig.Engine->SourceThreads().Count(), 0);
    for (auto* s : sources)
        EXPECT_FALSE(s->GetIsRunning());
    EXPECT_TRUE(rig.Engine->States().Contains(TEngineState::esNoSourcesActive));
    // Stopping everything again and destroying the engine is quiet.
    rig.Engine->StopSources();
}

// Starting a running source stops its reader first; the old reader's late reports must
// not mark the source stopped while the new one runs, and it keeps its delivery roles.
TEST(NMEAEngine, StartingARunningSourceReplacesItsReader) {
    TEngineRig rig;
    auto* s = rig.AddSource("Again", {}, true, true);
    TReadingThread* first = rig.Engine->StartSource(s);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(rig.WaitRunning(s));
    TReadingThread* second = rig.Engine->StartSource(s);
    ASSERT_NE(second, nullptr);
    // Only the addresses are compared. The first reader may already be ending, so it must not be
    // dereferenced.
    EXPECT_NE(first, second);
    // For a while the list can hold both readers, the old one closing and the new one starting.
    ASSERT_TRUE(WaitFor([&] { return rig.Engine->SourceThreads().Count() == 1; }));
    EXPECT_EQ(rig.Engine->SourceThreads()[0], second);
    ASSERT_TRUE(rig.WaitRunning(s));
    // Lets late reports of the old reader come in; the checks that follow would fail if one of
    // them reset the running flag or a delivery role.
    QCoreApplication::processEvents();
    EXPECT_TRUE(s->GetIsRunning());
    EXPECT_TRUE(s->Helpers().fDeliversNavigationData);
    EXPECT_TRUE(s->Helpers().fDeliversAISData);
    rig.Engine->StopSource(s, true);
    ASSERT_TRUE(rig.WaitNoReaders());
    EXPECT_FALSE(s->GetIsRunning());
}
