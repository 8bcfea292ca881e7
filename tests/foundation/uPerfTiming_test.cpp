/*
 * Checks the TPerfTiming store, which collects named samples and counters and prints them as text
 * reports. A sample goes in through AddSample with its start and end ticks or through a
 * TPerfScope, and comes out as an aggregate per name and, if samples are kept, as a line of its
 * own. The store is static and shared by all tests and threads, so the fixture empties it and puts
 * its switches back. Recording has to be switched on before the first sample, or the sample is
 * lost.
 */
#include "uPerfTiming.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Clear leaves the switches alone, so TearDown has to reset each of them, or one test's sample
// limit would reach the next.
class PerfTimingTest : public ::testing::Test {
protected:
    void SetUp() override { TPerfTiming::Clear(); }
    void TearDown() override {
        TPerfTiming::SetEnabled(false);
        TPerfTiming::SetKeepSamples(false);
        TPerfTiming::SetMaxSamples(10000);
        TPerfTiming::Clear();
    }
};

// Sample times are therefore counted in nanoseconds.
const std::int64_t cMs = 1'000'000; // ticks of one millisecond

} // namespace

TEST_F(PerfTimingTest, AnEmptyStoreGivesItsHeadingsOnly) {
    EXPECT_EQ(TPerfTiming::AsText(TPerfOutputKind::pokBoth),
              QStringLiteral("Aggregated performance timings\n%1\n\n"
                             "Individual performance samples\n%1\n"
                             "Seq      Name                                            Elapsed ms\n")
                  .arg(QString(30, u'-')));
    // "Name", 59 blanks and "Count" make 68 characters, the same width as a counter line: 56 for
    // the name and 12 for the number.
    EXPECT_EQ(
        TPerfTiming::CountersAsText(),
        QStringLiteral("Performance counters\n%1\nName%2Count\n").arg(QString(20, u'-'), QString(59, u' ')));
}

// Calls made while timing is off are dropped and not queued, so switching it on afterwards does
// not bring them back.
TEST_F(PerfTimingTest, NothingIsRecordedWhileTimingIsOff) {
    TPerfTiming::AddSample(QStringLiteral("paint"), 0, cMs);
    TPerfTiming::IncCounter(QStringLiteral("markers"));
    TPerfTiming::SetEnabled(true);
    EXPECT_EQ(TPerfTiming::AsText(TPerfOutputKind::pokAggregates),
              QStringLiteral("Aggregated performance timings\n") + QString(30, u'-') + u'\n');
    EXPECT_FALSE(TPerfTiming::CountersAsText().contains(QStringLiteral("markers")));
}

TEST_F(PerfTimingTest, AggregatesSamplesAndTheSkippedCount) {
    TPerfTiming::SetEnabled(true);
    TPerfTiming::SetKeepSamples(true);
    // The limit applies to kept samples and not to aggregates. The third sample, "A-layer", is
    // therefore missing from the sample list and counted as skipped, yet it has its aggregate.
    TPerfTiming::SetMaxSamples(2);
    TPerfTiming::AddSample(QStringLiteral("b-paint"), 0, 2 * cMs);
    // The elapsed time is end minus start, so the offset of 10 ticks drops out and 4 ms remain.
    // With the 2 ms before it this gives a total of 6 and an average of 3.
    TPerfTiming::AddSample(QStringLiteral("b-paint"), 10, 10 + 4 * cMs);
    TPerfTiming::AddSample(QStringLiteral("A-layer"), 0, cMs / 2);
    TPerfTiming::IncCounter(QStringLiteral("zz"), 3);
    TPerfTiming::IncCounter(QStringLiteral("Aa"));
    const QString aggregates = TPerfTiming::AsText(TPerfOutputKind::pokAggregates);
    // Sorted without regard to case: "A-layer" before "b-paint".
    EXPECT_LT(aggregates.indexOf(QStringLiteral("A-layer")), aggregates.indexOf(QStringLiteral("b-paint")));
    EXPECT_TRUE(aggregates.contains(
        QStringLiteral("b-paint\n  Count : 2\n  Total : 6.000 ms\n  Avg   : 3.000 ms\n"
                       "  Min   : 2.000 ms\n  Max   : 4.000 ms\n  Last  : 4.000 ms\n\n")));
    const QString samples = TPerfTiming::AsText(TPerfOutputKind::pokSamples);
    EXPECT_TRUE(samples.contains(QStringLiteral("1        b-paint") + QString(39, u' ') +
                                 QStringLiteral("       2.000\n")));
    EXPECT_TRUE(samples.contains(QStringLiteral("2        b-paint")));
    EXPECT_FALSE(samples.contains(QStringLiteral("A-layer")));
    EXPECT_TRUE(samples.endsWith(QStringLiteral("\nSkipped samples because MaxSamples was reached: 1\n")));
    const QString counters = TPerfTiming::CountersAsText();
    EXPECT_LT(counters.indexOf(QStringLiteral("Aa ")), counters.indexOf(QStringLiteral("zz ")));
    EXPECT_TRUE(counters.contains(QStringLiteral("zz") + QString(54, u' ') + QString(11, u' ') + u'3'));
    // Clear keeps the switches.
    TPerfTiming::Clear();
    EXPECT_TRUE(TPerfTiming::Enabled());
    EXPECT_EQ(TPerfTiming::MaxSamples(), 2);
    // Clear also has to reset the skipped count, otherwise an empty store would still report a
    // skipped sample.
    EXPECT_FALSE(TPerfTiming::AsText(TPerfOutputKind::pokBoth).contains(QStringLiteral("Skipped")));
}

TEST_F(PerfTimingTest, ThreadsRecordConcurrently) {
    TPerfTiming::SetEnabled(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i) {
                // The scope records its sample when it is destroyed at the end of each pass, so 4
                // threads of 500 passes give 2000 samples under one name.
                TPerfScope scope("scope");
                TPerfTiming::IncCounter(QStringLiteral("n"));
            }
        });
    // The reports may be read only after all threads have ended, or the totals could still be
    // short of 2000.
    for (auto& thread : threads)
        thread.join();
    EXPECT_TRUE(
        TPerfTiming::AsText(TPerfOutputKind::pokAggregates).contains(QStringLiteral("  Count : 2000\n")));
    EXPECT_TRUE(TPerfTiming::CountersAsText().endsWith(QStringLiteral("2000\n")));
}
