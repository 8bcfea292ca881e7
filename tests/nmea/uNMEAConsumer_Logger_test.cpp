/*
 * Runs the logging consumer on its own thread and checks the text lines it passes to its handler.
 * Sentences are pushed from the test, paired with a source name and a format, and come back as one
 * line each. The tests change names, formats and handlers between pushes, so they wait for the
 * earlier message before each change that could affect it.
 */
#include "ConsumerTestSupport.h"
#include "uNMEAConsumer_Logger.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <nlohmann/json.hpp>

using namespace consumer_test;

TEST(NMEAConsumerLogger, BuildsOneLinePerSentenceOfAKnownSource) {
    TNMEAConsumer_Logger logger;
    EXPECT_EQ(logger.DisplayName(), "Logger");
    QStringList lines;
    logger.SetOnLogQueue([&](TObject* Sender, const QString& aMsg) {
        EXPECT_EQ(Sender, &logger);
        lines << aMsg;
    });
    logger.SetSourceNames({{1, "GPS"}, {2, "AIS box"}});
    logger.Start();
    logger.PushMessage(Msg(RMC, 1));
    logger.PushMessage(Msg(VDM, 7)); // not one of ours
    logger.PushMessage(Msg("::DONE::", 1));
    logger.PushMessage(Msg(VDM, 2));
    ASSERT_TRUE(WaitFor([&] { return lines.size() == 2; }));
    EXPECT_EQ(lines[0], "GPS - " + RMC);
    EXPECT_EQ(lines[1], "AIS box - " + VDM);
    // The message from source 7 is included: it gives no line but still counts as processed, next
    // to the two that do.
    EXPECT_EQ(logger.MessagesProcessed(), 3u); // the end marker never reaches it

    // Another format, and a new handler while it runs.
    QStringList other;
    logger.SetLogFormat("[%s] <%s>");
    logger.SetOnLogQueue([&](TObject*, const QString& aMsg) { other << aMsg; });
    logger.PushMessage(Msg(RMC, 2));
    ASSERT_TRUE(WaitFor([&] { return other.size() == 1; }));
    EXPECT_EQ(other[0], "[AIS box] <" + RMC + ">");
    EXPECT_EQ(lines.size(), 2);

    // A format that does not take two texts fails that message, and the next goes on.
    QStringList logs;
    logger.SetOnLog([&](TObject*, const QString& aMsg) { logs << aMsg; });
    logger.SetLogFormat("%d %d");
    logger.PushMessage(Msg(RMC, 1));
    // The failure must be seen before the format is changed back, or the message might be
    // formatted with the good one and not fail.
    ASSERT_TRUE(WaitFor([&] { return logger.MessagesFailed() == 1; }));
    logger.SetLogFormat("%s: %s");
    logger.PushMessage(Msg(RMC, 1));
    ASSERT_TRUE(WaitFor([&] { return other.size() == 2; }));
    EXPECT_EQ(other[1], "GPS: " + RMC);
    EXPECT_TRUE(logs.filter("Error processing message in Logger").size() == 1)
        << logs.join('\n').toStdString();
    // The lists were declared after the logger and so are destroyed before it; stopping here ends
    // the thread while they still exist.
    logger.Stop();
}

TEST(NMEAConsumerLogger, NoLinesWithoutHandlerOrSourceNames) {
    TNMEAConsumer_Logger logger;
    QStringList lines;
    logger.SetOnLogQueue([&](TObject*, const QString& aMsg) { lines << aMsg; });
    logger.Start();
    logger.PushMessage(Msg(RMC, 1)); // no source names yet
    // Waiting here makes sure the first message is handled without names, before the map below is
    // set.
    ASSERT_TRUE(WaitProcessed(logger, 1));
    logger.SetSourceNames({{1, "GPS"}});
    logger.SetOnLogQueue({});
    logger.PushMessage(Msg(RMC, 1)); // no handler
    ASSERT_TRUE(WaitProcessed(logger, 2));
    // Runs calls still queued for the main thread, so an unwanted line would show up before the
    // check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(lines.isEmpty());
    logger.Stop();
}
