// A source that would take over the navigation data from another asks the user first; the
// question is answered later, as a dialog does. Two TCP sources on loopback servers: the first
// delivers, the second asks. The answer may come after the source was stopped or deleted, or
// after the engine went, and only the question still open starts anything.

#include "NMEATcpTestServer.h"
#include "TestSupport.h"
#include "uDM_NMEAEngine.h"
#include "uNMEASource.h"
#include "uNMEASource_TCP.h"
#include "uNMEAUtils.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace {

QByteArray SealedLine(const QString& aBody) {
    return (aBody + QStringLiteral("*%1\r\n").arg(CalculateChecksum(aBody), 2, 16, QChar(u'0')).toUpper())
        .toLatin1();
}

const QByteArray cRMC = SealedLine("$GPRMC,120000.00,A,5230.0000,N,00430.0000,E,6.0,45.0,010624,,");

struct TConfirmRig {
    TNMEATcpTestServer FirstServer{"127.0.0.1"};
    TNMEATcpTestServer SecondServer{"127.0.0.1"};
    std::unique_ptr<TNMEAEngine> Engine;
    TNMEASource* First = nullptr;
    TNMEASource* Second = nullptr;
    QStringList Logs;
    // The questions asked and their answers, in order.
    std::vector<TNMEASource*> Asked;
    std::vector<TConfirmationAnswer> Answers;

    TConfirmRig() {
        FirstServer.SetGreeting(cRMC);
        SecondServer.SetGreeting(cRMC);
        Engine = std::make_unique<TNMEAEngine>();
        NMEAEngine = Engine.get();
        Engine->SetLogDetailed(true);
        Engine->OnLog = [this](TObject*, const QString& m) { Logs << m; };
        First = AddSource("First", FirstServer.Port());
        Second = AddSource("Second", SecondServer.Port());
        Engine->OnRequestStartConfirmationAsync = [this](TObject*, TNMEASource* aSource,
                                                         TConfirmationAnswer aAnswer) {
            Asked.push_back(aSource);
            Answers.push_back(std::move(aAnswer));
        };
    }
    ~TConfirmRig() {
        Engine.reset();
        NMEAEngine = nullptr;
    }
    TNMEASource* AddSource(const QString& aName, int aPort) {
        auto* s = Engine->Sources()->AddSource<TNMEASource_TCP>();
        s->SetDisplayName(aName);
        s->SetHost("127.0.0.1");
        s->SetPort(aPort);
        s->SetAutoReconnect(false);
        s->Options().SetForNavigationData(true);
        s->Options().SetUseChecksumValidation(true);
        return s;
    }
    // The first source runs and delivers; the second asks and waits.
    void StartFirstAndAskForSecond(TLateStartEvent aOnLateStart = {}) {
        ASSERT_NE(Engine->StartSource(First), nullptr);
        ASSERT_TRUE(WaitFor([&] { return First->GetIsRunning(); }));
        ASSERT_TRUE(First->Helpers().fDeliversNavigationData);
        EXPECT_EQ(Engine->StartSource(Second, std::move(aOnLateStart)), nullptr);
        ASSERT_EQ(Asked, std::vector<TNMEASource*>{Second});
        EXPECT_TRUE(Engine->StartAwaitsConfirmation(Second->ID()));
        EXPECT_FALSE(Second->GetIsRunning());
        EXPECT_EQ(Engine->SourceThreads().Count(), 1);
    }
};

} // namespace

// Confirmed later: the reader starts then, the caller hears of it, and the source that
// delivered gets its role back once the newcomer stops. A second start while the question is
// open asks nothing more.
TEST(NMEAEngineStartConfirmation, AConfirmationThatComesLaterStartsTheSource) {
    TConfirmRig rig;
    TReadingThread* lateThread = nullptr;
    TNMEASource* lateSource = nullptr;
    rig.StartFirstAndAskForSecond([&](TNMEASource* aSource, TReadingThread* aThread) {
        lateSource = aSource;
        lateThread = aThread;
    });
    EXPECT_TRUE(rig.Logs.contains("Request user confirmation"));
    EXPECT_EQ(rig.Engine->StartSource(rig.Second), nullptr);
    EXPECT_EQ(rig.Asked.size(), 1u);

    rig.Answers[0](true);
    EXPECT_FALSE(rig.Engine->StartAwaitsConfirmation(rig.Second->ID()));
    EXPECT_EQ(lateSource, rig.Second);
    ASSERT_NE(lateThread, nullptr);
    EXPECT_EQ(lateThread->GetSourceID(), rig.Second->ID());
    EXPECT_TRUE(rig.First->Helpers().fRestartForNavigationData);
    ASSERT_TRUE(WaitFor([&] { return rig.Second->GetIsRunning(); }));
    ASSERT_TRUE(rig.SecondServer.WaitForClient(1));

    // The same answer once more starts nothing new.
    rig.Answers[0](true);
    EXPECT_TRUE(rig.Logs.contains(
        QStringLiteral("Stale start confirmation for source %1 ignored").arg(rig.Second->ID())));
    EXPECT_EQ(rig.Engine->SourceThreads().Count(), 2);

    rig.Engine->SelectNavigationSource(rig.Second->ID());
    rig.Engine->StopSource(rig.Second, true);
    EXPECT_TRUE(rig.First->Helpers().fDeliversNavigationData);
}

// Answers that must not start the source: refused, or confirmed after the source was stopped,
// deleted, or after the engine went. None crashes, none starts a reader.
TEST(NMEAEngineStartConfirmation, AnAnswerThatNoLongerCountsStartsNothing) {
    struct TCase {
        const char* Name;
        std::function<void(TConfirmRig&)> Meanwhile;
        bool Answer;
        QString Logged; // %1: the asking source's id
    };
    const std::vector<TCase> cases = {
        {"refused", [](TConfirmRig&) {}, false, "User aborted start of source 'Second' (%1)"},
        {"source stopped meanwhile", [](TConfirmRig& r) { r.Engine->StopSource(r.Second, true); }, true,
         "Pending start of source 'Second' (%1) withdrawn"},
        {"source deleted meanwhile", [](TConfirmRig& r) { ASSERT_TRUE(r.Engine->DeleteSource(r.Second)); },
         true, "Pending start of source 'Second' (%1) withdrawn"},
        {"engine gone meanwhile", [](TConfirmRig& r) { r.Engine.reset(); }, true, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TConfirmRig rig;
        bool lateStart = false;
        rig.StartFirstAndAskForSecond([&](TNMEASource*, TReadingThread*) { lateStart = true; });
        const int id = rig.Second->ID();
        c.Meanwhile(rig);
        rig.Answers[0](c.Answer);
        EXPECT_FALSE(lateStart);
        if (!rig.Engine)
            continue;
        EXPECT_FALSE(rig.Engine->StartAwaitsConfirmation(id));
        EXPECT_TRUE(rig.Logs.contains(c.Logged.arg(id))) << rig.Logs.join('\n').toStdString();
        EXPECT_EQ(rig.Engine->SourceThreads().Count(), 1);
        EXPECT_TRUE(rig.First->Helpers().fDeliversNavigationData);
        EXPECT_FALSE(rig.First->Helpers().fRestartForNavigationData);
        EXPECT_EQ(rig.SecondServer.Accepted(), 0);
    }
}

// A handler that answers before it returns: the start goes on at once, as with the plain
// question.
TEST(NMEAEngineStartConfirmation, AnAnswerGivenAtOnceStartsAtOnce) {
    TConfirmRig rig;
    rig.Engine->OnRequestStartConfirmationAsync = [](TObject*, TNMEASource*, TConfirmationAnswer aAnswer) {
        aAnswer(true);
    };
    ASSERT_NE(rig.Engine->StartSource(rig.First), nullptr);
    ASSERT_TRUE(WaitFor([&] { return rig.First->GetIsRunning(); }));
    bool lateStart = false;
    TReadingThread* thread =
        rig.Engine->StartSource(rig.Second, [&](TNMEASource*, TReadingThread*) { lateStart = true; });
    ASSERT_NE(thread, nullptr);
    EXPECT_FALSE(lateStart);
    EXPECT_FALSE(rig.Engine->StartAwaitsConfirmation(rig.Second->ID()));
    EXPECT_TRUE(rig.First->Helpers().fRestartForNavigationData);
    ASSERT_TRUE(WaitFor([&] { return rig.Second->GetIsRunning(); }));
}
