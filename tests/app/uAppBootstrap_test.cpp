/*
 * Checks how the application services start and stop, using hooks that record each call. The hooks
 * append to one event list, so a single comparison shows order, repeats and roll-back together.
 * Hooks and started services live outside the fixture object, so both are cleared before and after
 * each test.
 */
#include "uAppBootstrap.h"

#include "uObject.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

class TAppBootstrapTest : public ::testing::Test {
protected:
    void SetUp() override {
        FinalizeAppServices();
        ClearAppServiceHooks();
    }
    // The hooks capture this fixture, so they have to be gone before it is destroyed. Finalizing
    // comes first, while the stop hooks are still set.
    void TearDown() override {
        FinalizeAppServices();
        ClearAppServiceHooks();
    }
    void Hook(TAppService aService, bool aStartFails = false, bool aStopFails = false) {
        const QString name = AppServiceName(aService);
        SetAppServiceHooks(
            aService,
            [this, name, aStartFails] {
                // A failing start throws before it is recorded, whereas a failing stop is recorded
                // first, so the list still shows the attempt.
                if (aStartFails)
                    throw EQuillError("start of " + name);
                fEvents << "start " + name;
            },
            [this, name, aStopFails] {
                fEvents << "stop " + name;
                if (aStopFails)
                    throw EQuillError("stop of " + name);
            });
    }
    QStringList fEvents;
};

} // namespace

TEST_F(TAppBootstrapTest, StartsInOrderOnceAndStopsInReverse) {
    // Hooked in another order than the expected start order, so registration order cannot produce
    // the right result.
    Hook(TAppService::asContentFrameFactory);
    Hook(TAppService::asDefaultFont);
    Hook(TAppService::asAreaTileDbReaderCache, false, true); // a failing stop does not stop the rest
    InitializeAppServices();
    InitializeAppServices();
    EXPECT_TRUE(AppServicesActive());
    FinalizeAppServices();
    FinalizeAppServices();
    EXPECT_EQ(fEvents,
              QStringList({"start DefaultFont", "start AreaTileDbReaderCache", "start ContentFrameFactory",
                           "stop ContentFrameFactory", "stop AreaTileDbReaderCache", "stop DefaultFont"}));
}

TEST_F(TAppBootstrapTest, AFailedStartStopsWhatWasStartedAndRaises) {
    Hook(TAppService::asDefaultFont);
    Hook(TAppService::asAdminTasks, true);
    // Comes after the failing service, so neither its start nor its stop may appear.
    Hook(TAppService::asSearchEngine);
    EXPECT_THROW(InitializeAppServices(), EQuillError);
    EXPECT_FALSE(AppServicesActive());
    // Only what had started is stopped again.
    EXPECT_EQ(fEvents, QStringList({"start DefaultFont", "stop DefaultFont"}));
}
