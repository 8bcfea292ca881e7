// The data side of the AIS log viewer: decoding values into log entries, the log with its
// retention, the filters, the grouping kept per entry, the search and the statistics, the
// subscriber's hand-over to the main thread, and a recorded file played through the real
// engine into the log.
#include "AISSentenceMaker.h"
#include "TestSupport.h"
#include "uAISLogDecoder.h"
#include "uAISLogModel.h"
#include "uAISLogSubscriber.h"
#include "uDM_NMEAEngine.h"
#include "uNMEAFilter.h"
#include "uNMEASource_File.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include <cstring>
#include <random>
#include <thread>

namespace {

// The array size N is deduced from the argument. At most N - 1 characters are copied over the
// zeros, so the last byte stays NUL: 20 characters fit a field of 21, and longer text is cut.
template <std::size_t N> void Fill(char (&aDest)[N], const char* aText) {
    std::memset(aDest, 0, N);
    std::memcpy(aDest, aText, std::min(std::strlen(aText), N - 1));
}

// A report in the raw units of the message: positions in 1/600000 degree, so 52.5 becomes
// 31500000, and speed and course in tenths, so 55 is 5.5 kn and 900 is 90.0°. Fields not set here,
// such as manoeuvre and spare, are zero and give no blue-sign line.
TAISMsg_1 ClassA(std::int32_t aMMSI = 244123456) {
    TAISMsg_1 m{};
    m.msgid = 1;
    m.userid = aMMSI;
    m.nav_status = 0;
    m.rot = 0;
    m.sog = 55;
    m.latitude = static_cast<std::int32_t>(52.5 * 600000);
    m.longitude = static_cast<std::int32_t>(4.25 * 600000);
    m.cog = 900;
    m.true_heading = 91;
    return m;
}

// The decoder separates body lines with CR LF. An empty body gives one empty line, not an empty
// list.
QStringList BodyLines(const TAISLogItemData& aItem) {
    return aItem.BodyText.split(QStringLiteral("\r\n"));
}

// Readable in a failure message.
std::string Text(const QStringList& aLines) {
    return aLines.join(QStringLiteral(" // ")).toStdString();
}
std::string Text(const QString& aText) {
    return aText.toStdString();
}

TAISLogItemData Decode(const QString& aKey, const TValue& aValue, std::int32_t aSource = 3) {
    TAISLogItemData item;
    // The time counts days from 30 December 1899, so 45000.5 is noon on 15 March 2023, the time
    // expected in the header. A failed decode is reported but does not stop the test; the caller
    // then gets the item as it was left.
    EXPECT_TRUE(TryDecodeAISMessage(aKey, aSource, aValue, 45000.5, item)) << aKey.toStdString();
    return item;
}

// An entry of the given MMSI, type and transport, as the decoder makes it.
TAISLogItemData Entry(std::int32_t aMMSI, int aType = 1, bool aVDO = false) {
    TAISMsg_1 m = ClassA(aMMSI);
    TAISLogItemData item;
    const QString key = QStringLiteral("ais_%1_%2").arg(aType).arg(aVDO ? "vdo" : "vdm");
    // Types 1 and 2 use the same record, so only the key tells them apart.
    if (aType == 1 || aType == 2) {
        TryDecodeAISMessage(key, 1, TValue::From(m), 45000, item);
    } else if (aType == 4) {
        TAISMsg_4 b{};
        b.userid = aMMSI;
        TryDecodeAISMessage(key, 1, TValue::From(b), 45000, item);
    } else {
        // Any type other than 1, 2 and 4 ends here and becomes a type 18 entry, because the key is
        // written out.
        TAISMsg_18 b{};
        b.userid = aMMSI;
        TryDecodeAISMessage(QStringLiteral("ais_18_%1").arg(aVDO ? "vdo" : "vdm"), 1, TValue::From(b), 45000,
                            item);
    }
    return item;
}

// The grouped rows as a text, one line a row, to compare groupings.
QStringList RowsText(const TAISLogGrouping& aGrouping) {
    // The totals are part of the text, so two groupings with equal rows but different counts still
    // compare as different. The sequence numbers of the entries are not part of it.
    std::vector<TAISGroupedVisibleRow> rows;
    aGrouping.BuildVisibleRows(rows);
    QStringList out;
    for (const TAISGroupedVisibleRow& r : rows)
        out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(static_cast<int>(r.Kind()))
                   .arg(r.MMSI())
                   .arg(r.MessageType())
                   .arg(r.MMSITotalCount())
                   .arg(r.MessageTotalCount())
                   .arg(r.ItemData().SearchText);
    return out;
}

} // namespace

TEST(AISLogDecoder, HeaderPartsAndColours) {
    const TAISLogItemData item = Decode(QStringLiteral("ais_1_vdm"), TValue::From(ClassA()));
    EXPECT_EQ(item.HeaderText,
              QStringLiteral("2023-03-15 12:00:00.000 UTC | VDM | Msg 1 - Position Report Class A | "
                             "Src 3 | MMSI 244123456"));
    EXPECT_EQ(item.MMSI, QStringLiteral("244123456"));
    EXPECT_EQ(item.TransportKind, TAISTransportKind::atkVDM);
    EXPECT_EQ(item.BackColor, 0xFFE8F4FFu);
    // The search text is header and body together in lower case, so one search covers both.
    EXPECT_EQ(item.SearchText, LowerCaseAZ(item.HeaderText + QStringLiteral("\r\n") + item.BodyText));
    EXPECT_TRUE(item.SearchText.contains(QStringLiteral("msg 1 - position report class a")));

    // Keys written in capitals are read lower-cased; type 24 on VDO has its own colour.
    TAISMsg_24 m24{};
    m24.userid = 244700001;
    m24.part_number = 0;
    // The '@' characters are padding of the 6-bit AIS alphabet and must not show up in the name.
    Fill(m24.name, "ANNA@@@@");
    const TAISLogItemData vdo = Decode(QStringLiteral("AIS_24_VDO"), TValue::From(m24));
    EXPECT_EQ(vdo.TransportKind, TAISTransportKind::atkVDO);
    EXPECT_EQ(vdo.MessageType, 24);
    EXPECT_EQ(vdo.BackColor, 0xFFE1D7F0u);
    EXPECT_EQ(vdo.BodyText, QStringLiteral("Part A | Name ANNA"));
    EXPECT_TRUE(vdo.HeaderText.contains(QStringLiteral(" | VDO | Msg 24 - Static Data Report | ")));
}

TEST(AISLogDecoder, PositionReportValues) {
    struct TCase {
        const char* Why;
        std::int32_t Lat, Lon, CoG, SoG, Heading, RoT;
        // Together these give the four-bit regional value: the manoeuvre supplies the upper two
        // bits, the spare field adds the lower ones.
        int Manoeuvre, Spare;
        QStringList Lines;
    };
    // Also used for longitudes, since both are stored in 1/600000 degree.
    const auto lat = [](double d) { return static_cast<std::int32_t>(d * 600000); };
    // Only the agreed values read as not available: a course of 3600 is n/a but 3599 is 359.9°, a
    // speed of 1023 is n/a but 1022 is 102.2 kn. Positions of -90.5 and -180.5 degrees are shown
    // as they stand. The turn rate is the square of raw / 4.733, so 126 gives about 708.7, while
    // 127 and -127 only say that the turn is faster than the scale.
    const TCase cases[] = {
        {"every value available",
         lat(52.5),
         lat(4.25),
         900,
         55,
         91,
         0,
         0,
         0,
         {"Lat 52.50000 | Lon 4.25000", "COG 90.0° | SOG 5.5 kn | HDG 91° | ROT 0.0°/min",
          "NavStatus nsUsingEngine"}},
        {"91 degrees, 3600, 1023 and 511 mean not available",
         lat(91),
         lat(181),
         3600,
         1023,
         511,
         -128,
         0,
         0,
         {"Lat n/a | Lon n/a", "COG n/a | SOG n/a | HDG n/a | ROT n/a", "NavStatus nsUsingEngine"}},
        {"a heading of 360 is shown",
         lat(-90.5),
         lat(-180.5),
         3599,
         1022,
         360,
         127,
         0,
         0,
         {"Lat -90.50000 | Lon -180.50000", "COG 359.9° | SOG 102.2 kn | HDG 360° | ROT > 53°/min",
          "NavStatus nsUsingEngine"}},
        {"turning left fast",
         lat(0),
         lat(0),
         0,
         0,
         0,
         -127,
         0,
         0,
         {"Lat 0.00000 | Lon 0.00000", "COG 0.0° | SOG 0.0 kn | HDG 0° | ROT < -53°/min",
          "NavStatus nsUsingEngine"}},
        {"raw 126 is about 708.7 degrees a minute",
         lat(0),
         lat(0),
         0,
         0,
         0,
         126,
         0,
         0,
         {"Lat 0.00000 | Lon 0.00000", "COG 0.0° | SOG 0.0 kn | HDG 0° | ROT 708.7°/min",
          "NavStatus nsUsingEngine"}},
        {"regional 8: blue sign on",
         lat(0),
         lat(0),
         0,
         0,
         0,
         0,
         2,
         0,
         {"Lat 0.00000 | Lon 0.00000", "COG 0.0° | SOG 0.0 kn | HDG 0° | ROT 0.0°/min",
          "NavStatus nsUsingEngine", "BlueSign on"}},
        {"regional 4: blue sign off",
         lat(0),
         lat(0),
         0,
         0,
         0,
         0,
         1,
         0,
         {"Lat 0.00000 | Lon 0.00000", "COG 0.0° | SOG 0.0 kn | HDG 0° | ROT 0.0°/min",
          "NavStatus nsUsingEngine", "BlueSign off"}},
        {"regional 12: no blue-sign line",
         lat(0),
         lat(0),
         0,
         0,
         0,
         0,
         3,
         0,
         {"Lat 0.00000 | Lon 0.00000", "COG 0.0° | SOG 0.0 kn | HDG 0° | ROT 0.0°/min",
          "NavStatus nsUsingEngine"}},
        {"regional 9 (a spare bit set) is not 8",
         lat(0),
         lat(0),
         0,
         0,
         0,
         0,
         2,
         2,
         {"Lat 0.00000 | Lon 0.00000", "COG 0.0° | SOG 0.0 kn | HDG 0° | ROT 0.0°/min",
          "NavStatus nsUsingEngine"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // Starts from the common report, so message id, MMSI and navigation status are equal in
        // every case and only the listed fields vary.
        TAISMsg_1 m = ClassA();
        m.latitude = c.Lat;
        m.longitude = c.Lon;
        m.cog = c.CoG;
        m.sog = c.SoG;
        m.true_heading = c.Heading;
        m.rot = static_cast<std::int16_t>(c.RoT);
        m.manoeuvre = static_cast<std::int16_t>(c.Manoeuvre);
        m.spare = static_cast<std::int16_t>(c.Spare);
        EXPECT_EQ(Text(BodyLines(Decode(QStringLiteral("ais_1_vdm"), TValue::From(m)))), Text(c.Lines));
    }
    // The manoeuvre value moves up two bits: 2 becomes 8 (sign on), 1 becomes 4 (sign off) and 3
    // becomes 12, which gives no line.
    EXPECT_EQ(AISLogRegional(2, 0), 8);
    EXPECT_EQ(AISLogRegional(1, 0), 4);
    EXPECT_EQ(AISLogRegional(3, 0), 12);
}

TEST(AISLogDecoder, BodiesOfTheOtherTypes) {
    TAISMsg_4 m4{};
    m4.userid = 2442000; // sent as the nine digits 002442000
    const TAISLogItemData base = Decode(QStringLiteral("ais_4_vdm"), TValue::From(m4));
    EXPECT_EQ(base.BodyText, QStringLiteral("Base station report received."));
    // The number is shown without leading zeros.
    EXPECT_EQ(base.MMSI, QStringLiteral("2442000"));

    TAISMsg_5 m5{};
    m5.userid = 244123456;
    m5.imo = 9123456;
    Fill(m5.callsign, "PD1234@");
    // A name of nothing but padding becomes empty, yet its line stays in the body as "Name " with
    // the trailing space.
    Fill(m5.name, "@@@@@@@@@@@@@@@@@@@@");
    // The leading blank goes as well as the padding at the end.
    Fill(m5.dest, " ROTTERDAM@@@@");
    EXPECT_EQ(Text(BodyLines(Decode(QStringLiteral("ais_5_vdm"), TValue::From(m5)))),
              Text(QStringList({"IMO 9123456", "Name ", "CallSign PD1234", "Destination ROTTERDAM"})));

    TAISMsg_18 m18{};
    m18.userid = 244700001;
    // The same not-available values as for class A. This body has no turn rate and no navigation
    // status, since type 18 carries neither.
    m18.sog = 1023;
    m18.cog = 3600;
    m18.true_heading = 511;
    m18.latitude = 91 * 600000;
    m18.longitude = 181 * 600000;
    EXPECT_EQ(Text(BodyLines(Decode(QStringLiteral("ais_18_vdm"), TValue::From(m18)))),
              Text(QStringList({"Lat n/a | Lon n/a", "COG n/a | SOG n/a | HDG n/a"})));

    TAISMsg_19 m19{};
    m19.userid = 244800002;
    Fill(m19.name, "BOTTER");
    // The name comes before the position here. A position of zero is a real value and is shown as
    // 0.00000, not as n/a.
    EXPECT_EQ(
        Text(BodyLines(Decode(QStringLiteral("ais_19_vdo"), TValue::From(m19)))),
        Text(QStringList({"Name BOTTER", "Lat 0.00000 | Lon 0.00000", "COG 0.0° | SOG 0.0 kn | HDG 0°"})));

    TAISMsg_24 m24{};
    m24.userid = 244700001;
    // Part B shows the call sign. A part number other than A or B gives just its number, even
    // though the call sign is filled in.
    for (const auto& [part, body] :
         std::vector<std::pair<int, QString>>{{1, "Part B | CallSign PE5678"}, {2, "Part 2"}}) {
        m24.part_number = static_cast<std::int16_t>(part);
        Fill(m24.callsign, "PE5678@");
        EXPECT_EQ(Decode(QStringLiteral("ais_24_vdm"), TValue::From(m24)).BodyText, body);
    }
}

TEST(AISLogDecoder, TextFieldsWithoutATerminatorStopAtTheirLength) {
    TAISMsg_5 m5{};
    std::memset(m5.name, 'A', sizeof m5.name);         // 21 letters, no NUL
    std::memset(m5.callsign, 'B', sizeof m5.callsign); // and the next field right behind
    std::memset(m5.dest, 'C', sizeof m5.dest);
    const QStringList lines = BodyLines(Decode(QStringLiteral("ais_5_vdm"), TValue::From(m5)));
    // The lengths are those of the arrays, 21, 8 and 21; reading on to the next NUL would give
    // longer texts.
    EXPECT_EQ(lines[1], QStringLiteral("Name ") + QString(21, u'A'));
    EXPECT_EQ(lines[2], QStringLiteral("CallSign ") + QString(8, u'B'));
    EXPECT_EQ(lines[3], QStringLiteral("Destination ") + QString(21, u'C'));
}

TEST(AISLogDecoder, KeysAndValuesThatGiveNoEntry) {
    const TValue value = TValue::From(ClassA());
    // In order: a type that is not logged, a type that is no number, an unknown transport, no
    // transport, no prefix, an empty type, and a prefix that is not at the start.
    const char* keys[] = {"ais_6_vdm", "ais_x_vdm", "ais_1_vdx", "ais_1",
                          "position",  "ais__vdm",  "xais_1_vdm"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        TAISLogItemData item;
        EXPECT_FALSE(TryDecodeAISMessage(QString::fromLatin1(key), 1, value, 45000, item));
        // A refused key must leave the item untouched, so that a caller cannot log half an entry.
        EXPECT_TRUE(item.IsEmpty());
    }
    // A value that is not the record of its key's type is left out, not read as one.
    TAISLogItemData item;
    // The key asks for a type 5 record while the value holds a type 1 record.
    EXPECT_FALSE(TryDecodeAISMessage(QStringLiteral("ais_5_vdm"), 1, value, 45000, item));
    EXPECT_FALSE(TryDecodeAISMessage(QStringLiteral("ais_1_vdm"), 1, TValue::From(3.5), 45000, item));
    EXPECT_FALSE(TryDecodeAISMessage(QStringLiteral("ais_1_vdm"), 1, TValue(), 45000, item));
    EXPECT_TRUE(TryDecodeAISMessage(QStringLiteral("ais_2_vdm"), 1, value, 45000, item)); // 1 and 2 share
    // Section 2 of the header, counted from 0 after time and transport, is the message part. It
    // follows the key, not the msgid of 1 in the record.
    EXPECT_EQ(item.HeaderText.section(QStringLiteral(" | "), 2, 2),
              QStringLiteral("Msg 2 - Position Report Class A (Assigned)"));
}

TEST(AISLogModel, RetentionDropsTheOldest) {
    TAISLogModel model;
    // One more than the default retention of 1000. Each entry has its own MMSI, so dropping the
    // first one, 100000, must also remove its group.
    for (int i = 0; i < 1001; ++i)
        model.AddLogItem(Entry(100000 + i));
    EXPECT_EQ(model.Count(), 1000);
    EXPECT_EQ(model.At(0).MMSI, QStringLiteral("100001"));
    EXPECT_EQ(model.VisibleList().rowCount(), 1000);
    EXPECT_EQ(model.VisibleList().Item(0).MMSI, QStringLiteral("100001"));
    EXPECT_EQ(model.Grouping().MMSIBuckets().size(), 1000u);
    EXPECT_EQ(model.Grouping().MMSIBuckets().front()->MMSI(), QStringLiteral("100001"));
    // Counts arrivals, so dropped entries stay included.
    EXPECT_EQ(model.TotalMessageCount(), 1001);

    TAISLogModel unlimited;
    unlimited.SetFiltersAndRetention(TAISLogFilters{}, TAISLogRetention::alrUnlimited);
    for (int i = 0; i < 1500; ++i)
        unlimited.AddLogItem(Entry(100000 + i % 7));
    EXPECT_EQ(unlimited.Count(), 1500);
    // A lower limit trims at once and does not wait for the next arrival.
    unlimited.SetFiltersAndRetention(TAISLogFilters{}, TAISLogRetention::alr1000);
    EXPECT_EQ(unlimited.Count(), 1000);
    EXPECT_EQ(unlimited.VisibleList().rowCount(), 1000);
    // The first 500 of the 1500 entries are gone, so entry 500 now leads. 500 % 7 is 3, which
    // makes its MMSI 100003.
    EXPECT_EQ(unlimited.At(0).MMSI, QString::number(100000 + 500 % 7));
    EXPECT_EQ(unlimited.TotalMessageCount(), 1500); // the statistics count what arrived
    EXPECT_EQ(TAISLogModel::RetentionFromIndex(0), TAISLogRetention::alrUnlimited);
    EXPECT_EQ(TAISLogModel::RetentionFromIndex(2), TAISLogRetention::alr10000);
    // An index outside the list falls back to 1000 entries.
    EXPECT_EQ(TAISLogModel::RetentionFromIndex(7), TAISLogRetention::alr1000);
}

TEST(AISLogModel, HidingVDOLeavesTheLogAndTheStatistics) {
    TAISLogModel model;
    model.AddLogItem(Entry(1, 1, false));
    model.AddLogItem(Entry(2, 1, true));
    model.AddLogItem(Entry(1, 4, false));
    TAISLogFilters filters;
    filters.ShowVDO = false;
    model.SetFiltersAndRetention(filters, TAISLogRetention::alr1000);
    EXPECT_EQ(model.Count(), 3);
    EXPECT_EQ(model.VisibleList().rowCount(), 2);
    // The only entry of MMSI 2 is VDO, so its whole group disappears and MMSI 1 remains.
    EXPECT_EQ(model.Grouping().MMSIBuckets().size(), 1u);
    EXPECT_EQ(model.TotalMessageCount(), 3);
    // The hidden VDO entry still counts as a type 1 message.
    EXPECT_EQ(model.MessageTypeCounts().at(1), 2);

    // An arrival that the filters hide changes neither list.
    int inserted = 0;
    // A view learns of new rows through this signal, so a hidden arrival must not emit it.
    QObject::connect(&model.VisibleList(), &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    model.AddLogItem(Entry(3, 1, true));
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(model.TotalMessageCount(), 4);

    // All filters are open again, so both VDO entries return, including the one that arrived while
    // hidden.
    model.SetFiltersAndRetention(TAISLogFilters{}, TAISLogRetention::alr1000);
    ASSERT_EQ(model.VisibleList().rowCount(), 4);
    EXPECT_EQ(model.VisibleList().Item(1).MMSI, QStringLiteral("2")); // back in log order
    filters = TAISLogFilters{};
    // The filter flags are indexed by the position of a type in the list, not by its number.
    filters.Types[AISLogTypeIndex(4)] = false;
    model.SetFiltersAndRetention(filters, TAISLogRetention::alr1000);
    EXPECT_EQ(model.VisibleList().rowCount(), 3);
}

TEST(AISLogModel, GroupsStartExpandedAlsoAfterCollapseAll) {
    TAISLogModel model;
    model.AddLogItem(Entry(1, 1));
    model.AddLogItem(Entry(1, 4));
    model.AddLogItem(Entry(2, 1));
    // Brings the rows up to date at once, so the count below does not depend on a pending update.
    model.GroupedList().Rebuild();
    EXPECT_EQ(model.GroupedList().rowCount(), 2 + 3 + 3); // two MMSIs, three types, three entries
    model.SetAllGroupedExpanded(false);
    EXPECT_EQ(model.GroupedList().rowCount(), 2);
    model.AddLogItem(Entry(3, 1));
    model.AddLogItem(Entry(1, 18)); // a new type of a collapsed MMSI stays out of sight
    // Arrivals are gathered before they reach the grouped rows. This applies them now.
    model.GroupedList().FlushPending();
    // The headers of MMSI 1 and 2, still collapsed, and then the header, type and entry of the new
    // MMSI 3, which starts open.
    ASSERT_EQ(model.GroupedList().rowCount(), 5);
    // The total of a collapsed group goes on counting: types 1, 4 and 18.
    EXPECT_EQ(model.GroupedList().Row(0).MMSITotalCount(), 3);
    EXPECT_FALSE(model.GroupedList().Row(0).MMSIExpanded());
    EXPECT_EQ(model.GroupedList().Row(2).Kind(), TAISGroupedVisibleRowKind::gvrkMMSIHeader);
    EXPECT_EQ(model.GroupedList().Row(2).MMSI(), QStringLiteral("3"));
    EXPECT_TRUE(model.GroupedList().Row(2).MMSIExpanded());

    // A header click changes the rows only once the click has been handled.
    model.ToggleGroupedRowExpansion(0);
    EXPECT_EQ(model.GroupedList().rowCount(), 5);
    QCoreApplication::processEvents();
    // MMSI 1 opens on its two collapsed types and its new type 18, which is open with its entry.
    EXPECT_EQ(model.GroupedList().rowCount(), 5 + 4);
    EXPECT_FALSE(model.GroupedList().Row(1).MessageExpanded());
    EXPECT_TRUE(model.GroupedList().Row(3).MessageExpanded());
    // Row 1 is the type 1 header of MMSI 1. Opening it adds its single entry.
    model.ToggleGroupedRowExpansion(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.GroupedList().rowCount(), 5 + 4 + 1);

    // MMSI 2 is still collapsed at this point, so the three rows after the rebuild show that Clear
    // dropped that state.
    model.Clear();
    EXPECT_EQ(model.GroupedList().rowCount(), 0);
    model.AddLogItem(Entry(2, 1));
    model.GroupedList().Rebuild();
    EXPECT_EQ(model.GroupedList().rowCount(), 3); // Clear forgot the collapsed groups
}

TEST(AISLogModel, GroupingKeptPerEntryMatchesOneMadeFromTheLog) {
    // Random traffic of a few stations through a short retention: the grouping that follows
    // each arrival and each drop must equal one made afresh from what the log holds.
    std::mt19937 random(7);
    // The model keeps both the log and the grouping under test. The fixed seed above lets a build
    // repeat the same traffic when the test fails.
    TAISLogModel model;
    TAISLogFilters filters;
    // About a quarter of the entries are VDO. They enter the log but not the grouping, so some of
    // the drops concern entries that the grouping never held.
    filters.ShowVDO = false;
    model.SetFiltersAndRetention(filters, TAISLogRetention::alr1000);
    const int types[] = {1, 4, 18};
    // With a retention of 1000, the last 600 arrivals each push out an old entry.
    for (int i = 0; i < 1600; ++i)
        model.AddLogItem(
            Entry(static_cast<std::int32_t>(random() % 9), types[random() % 3], random() % 4 == 0));
    // Built from the surviving entries that pass the filters, in log order. The numbers given to
    // Add start at 0 here; RowsText does not print them, so they cannot cause a difference by
    // themselves.
    TAISLogGrouping fresh;
    for (int i = 0; i < model.Count(); ++i)
        if (model.ItemPassesFilters(model.At(i)))
            fresh.Add(static_cast<std::uint64_t>(i), model.At(i));
    EXPECT_EQ(RowsText(model.Grouping()), RowsText(fresh));
}

TEST(AISLogModel, SearchAndSearchNext) {
    TAISLogModel model;
    model.AddLogItem(Entry(111, 1));
    model.AddLogItem(Entry(222, 4));
    model.AddLogItem(Entry(111, 4));
    // Blanks around the term are removed and case is ignored. The result is a row of the visible
    // list.
    EXPECT_EQ(model.Search(QStringLiteral("  MMSI 111 ")), 0);
    EXPECT_EQ(model.SearchTerm(), QStringLiteral("MMSI 111"));
    // Continues behind row 0, passes over row 1 with MMSI 222 and stops at row 2.
    EXPECT_EQ(model.SearchNext(QStringLiteral("MMSI 111")), 2);
    EXPECT_EQ(model.SearchNext(QStringLiteral("MMSI 111")), -1); // no wrapping round
    // A search that finds nothing keeps the last hit, so asking again gives -1 again and does not
    // start over.
    EXPECT_EQ(model.LastSearchIndex(), 2);
    EXPECT_EQ(model.SearchNext(QStringLiteral("MMSI 111")), -1);
    // Editing the term forgets the last hit. Without that, the next search would begin behind row
    // 2 and miss the match in row 1.
    model.SearchEditChanged();
    EXPECT_EQ(model.SearchNext(QStringLiteral("base STATION")), 1);
    EXPECT_EQ(model.Search(QStringLiteral("nothing like it")), -1);
    // A blank term finds nothing instead of matching every row.
    EXPECT_EQ(model.Search(QStringLiteral("   ")), -1);
    // A start before the first row counts as row 0; a start behind the last row finds nothing.
    EXPECT_EQ(model.FindVisibleMatch(-5, QStringLiteral("mmsi")), 0);
    EXPECT_EQ(model.FindVisibleMatch(3, QStringLiteral("mmsi")), -1);
}

TEST(AISLogModel, ClearResetsEverythingButFiltersAndRetention) {
    TAISLogModel model;
    TAISLogFilters filters;
    // VDM is hidden, so the entry below has to be VDO for the search to have a visible row.
    filters.ShowVDM = false;
    model.SetFiltersAndRetention(filters, TAISLogRetention::alr10000);
    model.AddLogItem(Entry(1, 1, true));
    model.Search(QStringLiteral("mmsi"));
    model.Clear();
    EXPECT_EQ(model.Count(), 0);
    EXPECT_EQ(model.TotalMessageCount(), 0);
    // The counts keep one element for each known type, set to zero, so at() finds the type after a
    // clear as well.
    EXPECT_EQ(model.MessageTypeCounts().size(), C_TYPES.size());
    EXPECT_EQ(model.MessageTypeCounts().at(1), 0);
    EXPECT_TRUE(model.SearchTerm().isEmpty());
    EXPECT_EQ(model.Retention(), TAISLogRetention::alr10000);
    EXPECT_FALSE(model.Filters().ShowVDM);
}

TEST(AISLogSubscriber, SubscribesToSixteenKeysAndLeavesThemWhenDetached) {
    TRWOSubscriptionManager manager;
    TAISLogModel model;
    auto subscriber = TAISLogSubscriber::Create(&manager, &model);
    // Eight message types, each as VDM and as VDO, make the sixteen keys.
    for (const QString& key : TAISLogSubscriber::Keys())
        EXPECT_EQ(manager.SubscriberCount(key), 1) << key.toStdString();
    manager.Notify(QStringLiteral("ais_1_vdo"), 4, TValue::From(ClassA()), 45000);
    manager.Notify(QStringLiteral("ais_1_vdo"), 4, TValue::From(1.5), 45000); // not the record of the key
    EXPECT_EQ(model.Count(), 1); // delivered on the main thread: at once
    subscriber->Detach();
    // This was the only subscriber, so the manager must drop the keys altogether.
    for (const QString& key : TAISLogSubscriber::Keys())
        EXPECT_FALSE(manager.HasKey(key));
    // Detaching twice has to be allowed and change nothing.
    subscriber->Detach();
}

TEST(AISLogSubscriber, ValuesFromAnotherThreadArriveQueuedAndNeverAfterTheModelWent) {
    // On the heap, so that the test can destroy it while a call is still queued.
    auto model = std::make_unique<TAISLogModel>();
    // Without a manager nothing is subscribed; the test calls UpdateData itself.
    auto subscriber = TAISLogSubscriber::Create(nullptr, model.get());
    std::thread([&] {
        subscriber->UpdateData(QStringLiteral("ais_1_vdm"), 1, TValue::From(ClassA()), 45000);
    }).join();
    // The thread has been joined, so the value is handed over but waits for the main thread's
    // event loop.
    EXPECT_EQ(model->Count(), 0);
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return model->Count() == 1;
    }));

    // Queued, then the viewer goes before the call runs: the call must not reach it.
    std::thread([&] {
        subscriber->UpdateData(QStringLiteral("ais_1_vdm"), 1, TValue::From(ClassA()), 45000);
    }).join();
    // Detach comes before the model goes, since it is what cuts the queued call off from the
    // model.
    subscriber->Detach();
    model.reset();
    QCoreApplication::processEvents(); // under the address sanitizer a call on the freed model fails here
    // A late value, delivered after Detach, must be ignored too.
    std::thread([&] {
        subscriber->UpdateData(QStringLiteral("ais_1_vdm"), 1, TValue::From(ClassA()), 45000);
    }).join();
    QCoreApplication::processEvents();
}

namespace {

// All eight types received, a two-part type 5 and both parts of type 24, and the own
// transponder's reports (VDO) from the same source, which delivers the own-ship data.
QByteArray Recording() {
    QStringList lines;
    // Own position, speed and course, equal to those in the VDO reports below. It makes no entry
    // in the log.
    lines << SealAIS("$GPRMC,120000.00,A,5230.0000,N,00430.0000,E,6.0,45.0,010624,,");
    // Regional value 8 turns the blue sign on. The raw turn rate 10 gives (10 / 4.733) squared,
    // about 4.5 degrees a minute.
    lines << AISSentences(AISClassA(1, 244123456, 0, 10, 83, 52.51, 4.52, 1234, 125, 8), 'A');
    lines << AISSentences(AISClassA(2, 244654321, 5, 0, 0, 52.49, 4.48, 0, 511), 'B');
    lines << AISSentences(AISClassA(3, 245000111, 7, -128, 31, 52.6, 4.6, 3000, 300), 'A');
    lines << AISSentences(AISBaseStation(2442000, 52.46, 4.58), 'A');
    // 424 bits need 71 characters with 2 fill bits. At 60 characters a sentence that makes two
    // fragments, of 60 and 11, which must come out as one entry.
    lines << AISSentences(AISStatic5(244123456, 9123456, "PD1234", "RIJNVAART 7", "ROTTERDAM"), 'A', 1);
    lines << AISSentences(AISClassB18(244700001, 55, 52.45, 4.40, 2700, 511), 'B');
    lines << AISSentences(AISClassB19(244800002, 40, 52.47, 4.43, 1800, 180, "BOTTER"), 'A');
    lines << AISSentences(AISStatic24A(244700001, "ZEILJACHT ANNA"), 'A');
    lines << AISSentences(AISStatic24B(244700001, "PE5678"), 'B');
    const QString vdo = QStringLiteral("!AIVDO");
    lines << AISSentences(AISClassA(1, 244999000, 0, 0, 60, 52.5, 4.5, 450, 45), 'A', 1, 60, vdo);
    // Its own sequence id, 3, keeps these fragments apart from those of the other type 5 message.
    lines << AISSentences(AISStatic5(244999000, 0, "PA0000", "EIGEN SCHIP", "HOORN"), 'A', 3, 60, vdo);
    lines << AISSentences(AISClassB18(244999000, 60, 52.5, 4.5, 450, 45), 'B', 1, 60, vdo);
    lines << AISSentences(AISStatic24A(244999000, "EIGEN SCHIP"), 'A', 1, 60, vdo);
    return lines.join("\r\n").toLatin1() + "\r\n";
}

} // namespace

TEST(AISLogModel, RecordedFileThroughTheRealEngine) {
    TTempDir dir;
    TNMEAEngine engine;
    // The global has to point to this engine while it runs; it is cleared at the end, before the
    // engine is destroyed.
    NMEAEngine = &engine;
    engine.Filter()->AddSentences({TSentenceType::stVDM, TSentenceType::stVDO});
    TAISLogModel model;
    auto subscriber = TAISLogSubscriber::Create(engine.RWOSubscriptionManager(), &model);
    engine.SetFilePlaybackSpeed(0);
    auto owned = std::make_unique<TNMEASource_File>();
    // Add takes over the ownership, so the plain pointer is kept for starting the source and
    // comparing its id.
    TNMEASource_File* source = owned.get();
    source->SetDisplayName("Recording");
    source->SetFilename(dir.Write("ais.nmea", Recording()));
    source->Options().SetForNavigationData(true);
    source->Options().SetForNavigationData_VDO(true);
    source->Options().SetForAISData(true);
    // Sentences with a wrong checksum are refused, so the recording depends on SealAIS computing
    // it correctly.
    source->Options().SetUseChecksumValidation(true);
    engine.Sources()->Add(std::move(owned));
    ASSERT_NE(engine.StartSource(source), nullptr);
    // The count returns to 0 when the source thread has finished with the file; only then is the
    // log complete apart from queued calls.
    ASSERT_TRUE(WaitFor([&] { return engine.SourceThreads().Count() == 0; }, std::chrono::seconds(30)));
    // The values come from the source thread and are queued, so events must be processed. Nine VDM
    // and four VDO messages make 13, with each two-part type 5 counted once.
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return model.Count() == 13;
    }));

    // In the order of the recording, since the entries are compared by index.
    struct TExpected {
        const char* Head; // transport and message part of the header
        const char* MMSI;
        const char* Body;
    } expected[] = {
        {"VDM | Msg 1 - Position Report Class A", "244123456",
         "Lat 52.51000 | Lon 4.52000\r\nCOG 123.4° | SOG 8.3 kn | HDG 125° | ROT 4.5°/min\r\nNavStatus "
         "nsUsingEngine\r\nBlueSign on"},
        {"VDM | Msg 2 - Position Report Class A (Assigned)", "244654321",
         "Lat 52.49000 | Lon 4.48000\r\nCOG 0.0° | SOG 0.0 kn | HDG n/a | ROT 0.0°/min\r\nNavStatus "
         "nsMoored"},
        {"VDM | Msg 3 - Position Report Class A (Response)", "245000111",
         "Lat 52.60000 | Lon 4.60000\r\nCOG 300.0° | SOG 3.1 kn | HDG 300° | ROT n/a\r\nNavStatus nsFishing"},
        {"VDM | Msg 4 - Base Station Report", "2442000", "Base station report received."},
        {"VDM | Msg 5 - Static and Voyage Related Data", "244123456",
         "IMO 9123456\r\nName RIJNVAART 7\r\nCallSign PD1234\r\nDestination ROTTERDAM"},
        {"VDM | Msg 18 - Standard Class B CS Position Report", "244700001",
         "Lat 52.45000 | Lon 4.40000\r\nCOG 270.0° | SOG 5.5 kn | HDG n/a"},
        {"VDM | Msg 19 - Extended Class B Equipment Position Report", "244800002",
         "Name BOTTER\r\nLat 52.47000 | Lon 4.43000\r\nCOG 180.0° | SOG 4.0 kn | HDG 180°"},
        {"VDM | Msg 24 - Static Data Report", "244700001", "Part A | Name ZEILJACHT ANNA"},
        {"VDM | Msg 24 - Static Data Report", "244700001", "Part B | CallSign PE5678"},
        {"VDO | Msg 1 - Position Report Class A", "244999000",
         "Lat 52.50000 | Lon 4.50000\r\nCOG 45.0° | SOG 6.0 kn | HDG 45° | ROT 0.0°/min\r\nNavStatus "
         "nsUsingEngine"},
        {"VDO | Msg 5 - Static and Voyage Related Data", "244999000",
         "IMO 0\r\nName EIGEN SCHIP\r\nCallSign PA0000\r\nDestination HOORN"},
        {"VDO | Msg 18 - Standard Class B CS Position Report", "244999000",
         "Lat 52.50000 | Lon 4.50000\r\nCOG 45.0° | SOG 6.0 kn | HDG 45°"},
        {"VDO | Msg 24 - Static Data Report", "244999000", "Part A | Name EIGEN SCHIP"},
    };
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(i);
        const TAISLogItemData& item = model.At(i);
        EXPECT_TRUE(item.HeaderText.contains(QString::fromUtf8(expected[i].Head)))
            << item.HeaderText.toStdString();
        // The MMSI closes the header, so this also catches digits added behind it.
        EXPECT_TRUE(item.HeaderText.endsWith(QStringLiteral("MMSI ") + expected[i].MMSI));
        EXPECT_EQ(Text(item.BodyText), expected[i].Body);
        EXPECT_EQ(item.SourceID, source->ID());
    }
    EXPECT_EQ(model.TotalMessageCount(), 13);
    // Parts A and B on VDM and part A on VDO.
    EXPECT_EQ(model.MessageTypeCounts().at(24), 3);
    // The engine stops before the subscriber leaves, so no source delivers while the subscriptions
    // are removed.
    engine.Stop();
    subscriber->Detach();
    engine.RWOSubscriptionManager()->UnsubscribeAll();
    NMEAEngine = nullptr;
}
