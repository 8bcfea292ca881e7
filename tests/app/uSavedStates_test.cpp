// The start-up switches and timer states the main window puts aside around data updates and
// resets, on real timers.

#include "TestSupport.h"
#include "uGlobalParams.h"
#include "uLogging.h"
#include "uSavedStates.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each member mirrors a paramDisable global, so true means the feature is off. Test cases fill the
// struct by position, so the member order must stay the same here, in SetSwitches and in Switches.
struct TSwitches {
    bool AutoUpdate, LoadLayers, Autosave;
};

void SetSwitches(TSwitches aSwitches) {
    paramDisableAutoUpdate = aSwitches.AutoUpdate;
    paramDisableLoadLayers = aSwitches.LoadLayers;
    paramDisableAutosave = aSwitches.Autosave;
}

TSwitches Switches() {
    return {paramDisableAutoUpdate, paramDisableLoadLayers, paramDisableAutosave};
}

class SavedStatesTest : public ::testing::Test {
protected:
    // The log has to run before any restore, because the tests read the warnings back from its
    // file. An interval of 60000 ms is far longer than a test needs, so what is left of it tells a
    // fresh start from an old one.
    void SetUp() override {
        ASSERT_TRUE(TryLogStart(fDir.File("log.txt")));
        for (QTimer* t : {&fFirst, &fSecond, &fThird}) {
            t->setInterval(60000);
            t->setTimerType(Qt::PreciseTimer); // remainingTime to the millisecond
        }
    }
    // The switches are globals and outlive the fixture, so they are cleared here to keep one test
    // from colouring the next.
    void TearDown() override {
        SetSwitches({false, false, false});
        LogStop();
    }
    // The order of this table fixes the order of the saved lines, and its names are the keys a
    // restore looks for.
    TNamedTimers Timers() {
        return {{QStringLiteral("timerFirst"), &fFirst},
                {QStringLiteral("timerSecond"), &fSecond},
                {QStringLiteral("timerThird"), &fThird}};
    }
    QString LogText() const { return QString::fromUtf8(ReadFile(fDir.File("log.txt"))); }

    TTempDir fDir;
    QTimer fFirst, fSecond, fThird;
};

} // namespace

TEST_F(SavedStatesTest, StartupSwitchesComeBackAsTheyWereSaved) {
    struct TCase {
        const char* Why;
        TSwitches Saved;
        QStringList Words;
    } const cases[] = {
        {"none set: an empty list", {false, false, false}, {}},
        {"all three, in their fixed order",
         {true, true, true},
         {"disableautoupdate", "disableloadlayers", "disableautosave"}},
        {"only auto-save", {false, false, true}, {"disableautosave"}},
        {"auto-update and layers", {true, true, false}, {"disableautoupdate", "disableloadlayers"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        SetSwitches(c.Saved);
        const QStringList saved = SaveStartupStates();
        EXPECT_EQ(saved, c.Words);
        DisableStartupStates();
        // Disabling clears all three globals, whichever of them were set.
        const TSwitches off = Switches();
        EXPECT_FALSE(off.AutoUpdate || off.LoadLayers || off.Autosave);
        // What was switched on meanwhile goes back off: the saved list decides.
        SetSwitches({!c.Saved.AutoUpdate, !c.Saved.LoadLayers, !c.Saved.Autosave});
        // Every switch now holds the opposite of its saved value, so the restore must both set and
        // clear: a word in the list gives true, a missing word false. With only "disableautosave"
        // saved, the globals go from true, true, false to false, false, true.
        RestoreStartupStates(saved);
        const TSwitches back = Switches();
        EXPECT_EQ(back.AutoUpdate, c.Saved.AutoUpdate);
        EXPECT_EQ(back.LoadLayers, c.Saved.LoadLayers);
        EXPECT_EQ(back.Autosave, c.Saved.Autosave);
    }
}

TEST_F(SavedStatesTest, TimerStatesAreSavedInTableOrderAndRestoredWithAFullInterval) {
    fFirst.start();
    fThird.start();
    const QStringList saved = SaveTimerStates(Timers());
    EXPECT_EQ(saved, QStringList({"timerFirst=1", "timerSecond=0", "timerThird=1"}));

    // Part of the first timer's interval passes; the update stops every timer.
    ASSERT_TRUE(WaitFor([&] { return fFirst.remainingTime() >= 0 && fFirst.remainingTime() < 59700; }));
    // Every timer is stopped, so one that runs after the restore was started by it.
    for (QTimer* t : {&fFirst, &fSecond, &fThird})
        t->stop();
    fSecond.start(); // a timer started meanwhile that was off when saved
    RestoreTimerStates(Timers(), saved);
    EXPECT_TRUE(fFirst.isActive());
    // The wait above brought the first timer below 59700 ms. A new start gives about 60000, so a
    // value above 59700 cannot be the old remainder, and the restore and this check have 300 ms to
    // get here.
    EXPECT_GT(fFirst.remainingTime(), 59700) << "a restored timer starts a full new interval";
    EXPECT_FALSE(fSecond.isActive());
    EXPECT_TRUE(fThird.isActive());
}

TEST_F(SavedStatesTest, ARestoreWithABrokenLineLeavesThatTimerOffAndTheOthersRight) {
    struct TCase {
        const char* Why;
        QStringList States;
        // The state expected after the restore. A missing or unreadable line gives false, and a
        // bad line does not affect the timers after it.
        bool FirstOn, SecondOn, ThirdOn;
        const char* Logged; // the timer named in the warning, or nullptr
    } const cases[] = {
        {"all lines well formed",
         {"timerFirst=1", "timerSecond=0", "timerThird=1"},
         true,
         false,
         true,
         nullptr},
        {"a line missing", {"timerFirst=1", "timerThird=1"}, true, false, true, "timerSecond"},
        {"a value that is no number",
         {"timerFirst=ja", "timerSecond=1", "timerThird=0"},
         false,
         true,
         false,
         "timerFirst"},
        {"an empty value", {"timerFirst=1", "timerSecond=1", "timerThird="}, true, true, false, "timerThird"},
        {"any non-zero number enables",
         {"timerFirst=7", "timerSecond=-1", "timerThird=0"},
         true,
         true,
         false,
         nullptr},
        {"a name that only begins like another",
         {"timerFirstX=1", "timerSecond=0", "timerThird=0"},
         false,
         false,
         false,
         "timerFirst"},
        {"an empty list", {}, false, false, false, "timerFirst"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // All timers run before each restore, so an expected false proves that the restore stopped
        // the timer and did not merely skip it.
        for (QTimer* t : {&fFirst, &fSecond, &fThird})
            t->start();
        // All cases write to the same log, so a case without a warning compares the count with the
        // one before it, not with zero.
        const int warningsBefore = int(LogText().count("RestoreTimerStates - no valid state"));
        RestoreTimerStates(Timers(), c.States);
        EXPECT_EQ(fFirst.isActive(), c.FirstOn);
        EXPECT_EQ(fSecond.isActive(), c.SecondOn);
        EXPECT_EQ(fThird.isActive(), c.ThirdOn);
        const QString log = LogText();
        if (c.Logged) {
            EXPECT_TRUE(log.contains(QStringLiteral("no valid state for %1, left disabled").arg(c.Logged)))
                << log.toStdString();
        } else {
            EXPECT_EQ(int(log.count("RestoreTimerStates - no valid state")), warningsBefore);
        }
    }
}
