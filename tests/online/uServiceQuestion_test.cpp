// A page's questions to the connectivity checker, against a real checker that answers without a
// probe (its test switch on, or offline by the user's choice) and without one: the answer never
// comes inside the call, "no" without a checker, nothing for a context that has gone, and only
// the newest question of a page is heard.

#include "uServiceQuestion.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

// Turns the main loop until every answer already queued has been delivered.
void Deliver() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

enum class TChecker { ckNone, ckReachable, ckOfflineByUser };

std::unique_ptr<TCheckInternet> MakeChecker(TChecker aKind) {
    if (aKind == TChecker::ckNone)
        return nullptr;
    auto checker = std::make_unique<TCheckInternet>();
    checker->SetSkipTest(true); // every service counts as reachable, without a probe
    checker->SetOfflineByUser(aKind == TChecker::ckOfflineByUser);
    return checker;
}

TEST(AskServiceAvailable, AnswersLaterOnTheMainThreadAndNeverToAContextThatHasGone) {
    const struct {
        const char* Why;
        TChecker Checker;
        bool WithContext;
        bool ContextGoes;
        std::optional<bool> Heard;
    } cases[] = {
        {"no checker: no", TChecker::ckNone, true, false, false},
        {"no checker and no context: no all the same", TChecker::ckNone, false, false, false},
        {"no checker, the page gone before the answer: nothing", TChecker::ckNone, true, true, std::nullopt},
        {"a reachable service: yes", TChecker::ckReachable, true, false, true},
        {"a reachable service, the page gone: nothing", TChecker::ckReachable, true, true, std::nullopt},
        {"offline by the user: no", TChecker::ckOfflineByUser, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        const std::unique_ptr<TCheckInternet> checker = MakeChecker(c.Checker);
        for (const bool set : {false, true}) {
            SCOPED_TRACE(set ? "the set question" : "one service");
            auto context = std::make_unique<QObject>();
            std::optional<bool> heard;
            const auto onAnswer = [&heard](bool aAvailable) { heard = aAvailable; };
            if (set)
                AskServicesAvailable(checker.get(),
                                     TInternetServices{TInternetService::isZevroAccountService,
                                                       TInternetService::isZevroRouteSyncService},
                                     c.WithContext ? context.get() : nullptr, onAnswer);
            else
                AskServiceAvailable(checker.get(), TInternetService::isZevroAccountService,
                                    c.WithContext ? context.get() : nullptr, onAnswer);
            EXPECT_FALSE(heard.has_value()) << "never inside the call";
            if (c.ContextGoes)
                context.reset();
            Deliver();
            EXPECT_EQ(heard, c.Heard);
        }
    }
}

TEST(TServiceQuestion, OnlyTheNewestQuestionIsHeard) {
    for (const TChecker kind : {TChecker::ckNone, TChecker::ckReachable}) {
        SCOPED_TRACE(kind == TChecker::ckNone ? "without a checker" : "with a checker");
        const std::unique_ptr<TCheckInternet> checker = MakeChecker(kind);
        const bool answer = kind == TChecker::ckReachable;
        QObject page;
        TServiceQuestion question;
        std::vector<int> heard;
        EXPECT_FALSE(question.Asking());

        // Two questions out at once: the first one's answer comes first, and is left unheard.
        question.Ask(checker.get(), TInternetService::isZevroMyShipSyncService, &page, [&](bool aAvailable) {
            EXPECT_EQ(aAvailable, answer);
            heard.push_back(1);
        });
        question.Ask(checker.get(), TInternetService::isZevroMyShipSyncService, &page, [&](bool aAvailable) {
            EXPECT_EQ(aAvailable, answer);
            EXPECT_FALSE(question.Asking()) << "answered before the page hears it";
            heard.push_back(2);
        });
        EXPECT_TRUE(question.Asking());
        Deliver();
        EXPECT_EQ(heard, std::vector<int>{2});
        EXPECT_FALSE(question.Asking());

        // The page moved on: the question still out is not heard.
        question.Ask(checker.get(), TInternetServices{TInternetService::isZevroAccountService}, &page,
                     [&](bool) { heard.push_back(3); });
        question.Forget();
        EXPECT_FALSE(question.Asking());
        Deliver();
        EXPECT_EQ(heard, std::vector<int>{2});

        // A caller that asks in its own way gets the same rule.
        const TOnServiceAnswer older = question.Newest([&](bool) { heard.push_back(4); });
        const TOnServiceAnswer newer = question.Newest([&](bool aAvailable) {
            EXPECT_TRUE(aAvailable);
            heard.push_back(5);
        });
        older(true);
        EXPECT_TRUE(question.Asking());
        newer(true);
        EXPECT_EQ(heard, (std::vector<int>{2, 5}));
        EXPECT_FALSE(question.Asking());
    }
}

TEST(TServiceQuestion, AnAnswerAfterTheQuestionHasGoneIsDropped) {
    TCheckInternet checker;
    checker.SetSkipTest(true);
    QObject context; // outlives the question: only the question itself has gone
    bool heard = false;
    auto question = std::make_unique<TServiceQuestion>();
    question->Ask(&checker, TInternetService::isZevroDownloadAreaService, &context,
                  [&](bool) { heard = true; });
    TOnServiceAnswer own = question->Newest([&](bool) { heard = true; });
    question.reset();
    Deliver();
    own(true);
    EXPECT_FALSE(heard);
}

} // namespace
