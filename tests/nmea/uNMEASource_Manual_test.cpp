/*
 * Tests the source whose sentences are typed in as text. The first two tests use the source alone,
 * for its check of the text and its JSON form. The last sends three sentences through a real
 * engine, set up by TSourceKindRig, and compares what arrives as messages and as positions. The
 * reader ends by itself at the end of the text, so that test waits for the end and then for the
 * deliveries.
 */
#include "SourceKindRig.h"
#include "TestSupport.h"
#include "uNMEASource_Manual.h"
#include "uNMEAUtils.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {
// The checksum is written as two upper-case hex digits, zero-padded, since the last test switches
// checksum validation on.
QString Sealed(const QString& aBody) {
    return aBody + QStringLiteral("*%1").arg(CalculateChecksum(aBody), 2, 16, QChar(u'0')).toUpper();
}
} // namespace

TEST(ManualSource, CheckFindsTheTypedSentences) {
    struct Case {
        const char* Name;
        QString Text;
        bool Result;
        bool DataAvailable;
        QString Message;
        TSentenceTypes Types;
        TTrafficTypes Traffic;
    };
    // Having text and having sentences are separate answers: "$GP" counts as data but not as a
    // sentence. The last case starts with spaces, and a lone carriage return divides its two
    // sentences.
    const Case cases[] = {
        {"no text", "", false, false, "No data available", {}, {}},
        {"text without sentences", "hello\r\nworld\n$GP\n", false, true, "No NMEA sentences found", {}, {}},
        {"sentences, indented and with any line end",
         "  "
         "$GPRMC,120000,A,5230.0000,N,00450.0000,E,5.0,90.0,010624,,*00\r!AIVDM,1,1,,A,15RTgt0PAso;"
         "90TKcjM8h6g208CQ,0*4A\r\n",
         true,
         true,
         "",
         {TSentenceType::stRMC, TSentenceType::stVDM},
         {TTrafficType::ttNavigationData, TTrafficType::ttAISData}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TNMEASource_Manual source;
        source.SetNMEA(k.Text);
        // A leftover message, so the case that expects an empty one proves that the check clears
        // it.
        source.SetMessage("old message");
        EXPECT_EQ(source.CheckConnectivity(), k.Result);
        EXPECT_EQ(source.DataAvailable(), k.DataAvailable);
        EXPECT_EQ(source.GetAvailable(), k.DataAvailable);
        EXPECT_EQ(source.NMEAAvailable(), k.Result);
        EXPECT_EQ(source.Message(), k.Message);
        EXPECT_EQ(source.SentenceTypes(), k.Types);
        EXPECT_EQ(source.DetectedTraffic(), k.Traffic);
    }
}

TEST(ManualSource, FileFormNeverStartsWithTheProgram) {
    TNMEASource_Manual source;
    EXPECT_EQ(source.Delay(), 500);
    EXPECT_EQ(source.SettingsAsString(), "Delay=500 (msec)");
    source.SetNMEA("$GPRMC,1\n$GPGGA,2");
    source.SetDelay(250);
    const TJSONValue o = source.ToJSON();
    std::vector<std::string> keys;
    for (auto it = o.begin(); it != o.end(); ++it)
        keys.push_back(it.key());
    // The vector comparison also fixes the order of the keys as written.
    EXPECT_EQ(keys, (std::vector<std::string>{"classtype", "displayname", "id", "options", "nmea", "delay"}));

    TNMEASource_Manual copy;
    TJSONValue in = o;
    // Set to true in the JSON itself, so the false read back below comes from FromJSON and not
    // from what ToJSON wrote.
    in["options"]["startwithapp"] = true;
    copy.FromJSON(in);
    EXPECT_EQ(copy.NMEA(), "$GPRMC,1\n$GPGGA,2");
    EXPECT_EQ(copy.Delay(), 250);
    EXPECT_FALSE(copy.Options().StartWithApp());

    TNMEASource_Manual bare; // absent keys: no text, the delay as it was
    bare.SetNMEA("old");
    bare.SetDelay(40);
    bare.FromJSON(TJSONValue::parse(R"({"classtype":"TNMEASource_Manual","displayname":"M"})"));
    EXPECT_EQ(bare.NMEA(), "");
    EXPECT_EQ(bare.Delay(), 40);
}

TEST(ManualSource, TypedLinesReachTheConsumersThroughTheEngineThenTheReaderEnds) {
    TSourceKindRig rig;
    auto* source = rig.AddSource<TNMEASource_Manual>("Handmatig");
    // Latitude rises by 0.0060 minutes per sentence, which is 0.0001 degrees, giving 52.5000,
    // 52.5001 and 52.5002. The middle one is a GGA, so a position from either sentence type has to
    // arrive.
    const QString a = Sealed("$GPRMC,120000,A,5230.0000,N,00430.0000,E,5.0,90.0,010624,,");
    const QString b = Sealed("$GPGGA,120001,5230.0060,N,00430.0000,E,1,08,1.0,1.0,M,46.0,M,,");
    const QString c = Sealed("$GPRMC,120002,A,5230.0120,N,00430.0000,E,5.0,0.0,010624,,");
    // Mixes line ends and adds an empty line, which must not produce a fourth message.
    source->SetNMEA(a + "\r\n" + b + "\n\n" + c);
    source->SetDelay(0);
    source->Options().SetForNavigationData(true);
    source->Options().SetUseChecksumValidation(true);
    TReadingThread* reader = rig.Engine->StartSource(source);
    ASSERT_NE(reader, nullptr);
    EXPECT_STREQ(reader->ClassName(), "TManualReadingThread");
    EXPECT_EQ(reader->GetNMEATimeOut(), 30000u);
    ASSERT_TRUE(rig.WaitNoReaders()); // the text ends the reader by itself
    EXPECT_FALSE(source->GetIsRunning());
    // The end of the reader does not prove that everything was delivered, so the counts are waited
    // for before the contents are compared.
    ASSERT_TRUE(WaitFor([&] { return rig.Messages.size() == 3; }));
    EXPECT_EQ(rig.Sentences(), (QStringList{a, b, c}));
    ASSERT_TRUE(WaitFor([&] { return rig.Values->Of("position").size() == 3; }));
    EXPECT_EQ(rig.Values->Of("position"),
              (QStringList{"52.5000,4.5000", "52.5001,4.5000", "52.5002,4.5000"}));
    EXPECT_TRUE(rig.Logs.contains("Handmatig;TManualReadingThread: delay 0"));
}
