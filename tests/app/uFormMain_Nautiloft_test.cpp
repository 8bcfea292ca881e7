// The main window's catalogue update: it asks the webshop only once the webshop's host has
// answered that it is there, never while an update runs, and in the language of the settings.
// Against a loopback webshop over plain HTTP.

#include "../catalogue/WebshopServer.h"
#include "TestSupport.h"
#include "uCheckInternet.h"
#include "uFormMain_Nautiloft.h"
#include "uLogging.h"
#include "uNautiloft.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

using namespace webshoptest;

namespace {

class FormMainNautiloftTest : public ::testing::Test {
protected:
    void SetUp() override {
        LogStop();
        ASSERT_TRUE(TryLogStart(fLogDir.File("Log.txt")));
        fSavedChecker = CheckInternet;
        CheckInternet = nullptr;
        fShop.RequireKey = false;
        fShop.Reply("QueryProductBorders.asp", 200, Envelope(0, "[]", cGeojson));
        fShop.Reply("QueryProductTags.asp", 200, Envelope(0, "[]", cRootjson));
        fPart.Create(nullptr, fDir.Path(), fDir.File("cache"));
        Shop().API().SetBaseURL(fShop.Endpoint());
        // Created without a file, the catalogue was asked for at once: that first run ends here.
        EXPECT_TRUE(WaitFor([&] { return !Shop().TaskRunning(); }));
        fBaseline = TagRequests().size();
    }
    void TearDown() override {
        EXPECT_TRUE(WaitFor([&] { return !Shop().TaskRunning(); }));
        CheckInternet = fSavedChecker;
        LogStop();
    }
    TNautiloft& Shop() { return *fPart.Nautiloft(); }
    std::vector<TWebshop::TRequest> TagRequests() const {
        std::vector<TWebshop::TRequest> found;
        for (const TWebshop::TRequest& r : fShop.Requests())
            if (r.Path.find("QueryProductTags.asp") != std::string::npos)
                found.push_back(r);
        return found;
    }
    bool Logged(const QString& aText) const {
        return WaitFor([&] { return QString::fromUtf8(ReadFile(fLogDir.File("Log.txt"))).contains(aText); });
    }

    TTempDir fDir, fLogDir;
    TWebshop fShop{false};
    TFormMainNautiloft fPart{nullptr, {}};
    TCheckInternet* fSavedChecker = nullptr;
    std::size_t fBaseline = 0;
};

// The facade's availability question answered aAvailable, later on the main thread.
TNautiloft::TRequestAvailableEvent Answering(bool aAvailable) {
    return [aAvailable](QObject* aContext, TNautiloft::TOnAvailable aOnResult) {
        QTimer::singleShot(0, aContext,
                           [aAvailable, onResult = std::move(aOnResult)] { onResult(aAvailable); });
    };
}

} // namespace

TEST_F(FormMainNautiloftTest, TheUpdateAsksTheWebshopOnlyWhenItIsThere) {
    // Not there: nothing is asked.
    Shop().OnRequestAvailable = Answering(false);
    fPart.PerformUpdate(TLanguage::lngEnglish);
    EXPECT_TRUE(Logged("TFormMain.PerformUpdate_Nautiloft: Nautiloft not available"));
    EXPECT_EQ(TagRequests().size(), fBaseline);

    // There: the catalogue is fetched in the language given.
    Shop().OnRequestAvailable = Answering(true);
    fPart.PerformUpdate(TLanguage::lngEnglish);
    ASSERT_TRUE(WaitFor([&] { return TagRequests().size() == fBaseline + 1 && !Shop().TaskRunning(); }));
    EXPECT_EQ(TagRequests().back().Params["language"],
              TLanguageHelper::ToCode(TLanguage::lngEnglish).toStdString());
}

TEST_F(FormMainNautiloftTest, WithTheCheckerTheAnswerComesLaterAndAnOfflineUserAsksNothing) {
    TCheckInternet checker;
    checker.SetOfflineByUser(true);
    CheckInternet = &checker;
    Shop().OnRequestAvailable = Answering(true); // only the checker is asked
    fPart.PerformUpdate(TLanguage::lngDutch);
    EXPECT_FALSE(Shop().IsUpdating()) << "the question runs on the checker's worker";
    EXPECT_TRUE(Logged("TFormMain.PerformUpdate_Nautiloft: Nautiloft not available"));
    QApplication::processEvents();
    EXPECT_EQ(TagRequests().size(), fBaseline);
    CheckInternet = nullptr;
}
