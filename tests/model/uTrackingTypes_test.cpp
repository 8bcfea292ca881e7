// Track points and their list: the point record, adding with the cursor and the distance
// travelled, a stored count that the stream cannot hold, the byte fixture of a point list,
// the hour-glitch repair and the clipboard copy.
#include "uTrackingTypes.h"

#include "TPUMar1.h"
#include "uFormatSettings.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QStringList>
#include <QVector>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The list is passed by non-const reference because saving changes it: SaveToStream clears the
// changed flag along with producing the bytes.
QByteArray Write(TTrackpoints& aList) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    aList.SaveToStream(&buffer);
    return bytes;
}

// Speed 5, course 90 and heading 92 are the figures that come back in the clipboard rows below.
// Callers hand the new point straight to AddPoint and don't delete it themselves.
TTrackpoint* Point(double aLat, double aLng) {
    return new TTrackpoint(aLat, aLng, 5, 90, 92);
}

} // namespace

// Writes one point, checks the raw bytes and then loads them into a second point. The layout is
// checked by byte offset, so a reordered field fails here even if saving and loading still agree
// with each other.
TEST(TTrackpoint, RecordInFieldOrderAndBack) {
    TTrackpoint p(52.5, 4.25, 6.5, 181, 179);
    p.SetGUID(QUuid::fromString(QStringLiteral("{01234567-89AB-CDEF-0123-456789ABCDEF}")));
    p.SetDateTimeUTC(45500.75);
    p.SetXTE(-0.5);
    p.SetATD(12.25);
    EXPECT_TRUE(p.GetHasChanged());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    p.SaveToStream(&buffer);
    EXPECT_FALSE(p.GetHasChanged());
    ASSERT_EQ(bytes.size(), TTrackpoint::cMinRecordSize);
    // The GUID text takes the first 80 bytes: a 4-byte length and 38 characters of 2 bytes. Nine
    // doubles follow, so a record is 80 + 72 = 152 bytes.
    const QByteArray tail = bytes.mid(80);
    // The third value is the altitude. The constructor doesn't take one and nothing sets it here,
    // so it is stored as 0.
    const double expected[] = {52.5, 4.25, 0, 45500.75, 6.5, 181, 179, -0.5, 12.25};
    for (int i = 0; i < 9; ++i) {
        double v;
        // Copied out with memcpy, since a pointer into a byte array need not be aligned for a
        // double.
        std::memcpy(&v, tail.constData() + i * 8, 8);
        EXPECT_EQ(v, expected[i]) << "field " << i;
    }

    // Closing and opening again switches the buffer to reading and puts its position back at 0.
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    TTrackpoint q;
    q.LoadFromStream(&buffer);
    EXPECT_EQ(q.GUID(), p.GUID());
    EXPECT_EQ(q.DateTimeUTC(), 45500.75);
    EXPECT_EQ(q.Speed(), 6.5);
    EXPECT_EQ(q.Course(), 181);
    EXPECT_EQ(q.Heading(), 179);
    EXPECT_EQ(q.XTE(), -0.5);
    EXPECT_EQ(q.ATD(), 12.25);
    // A freshly loaded point counts as unchanged, although loading has just filled its fields.
    EXPECT_FALSE(q.GetHasChanged());
}

// The changed flag follows value comparison, not the mere call of a setter. Each part first saves
// to a working stream to clear the flag, then sets values and looks at the flag again.
TEST(TTrackpoint, SettersMarkOnlyDifferingValuesNaNAlwaysDiffers) {
    TTrackpoint p;
    p.SetDateTimeUTC(1);
    // A null stream has to be survived without a crash. The flag is checked after the save to the
    // real buffer further on.
    p.SaveToStream(nullptr);
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    p.SaveToStream(&sink);
    ASSERT_FALSE(p.GetHasChanged());
    // The time is the one already stored, and 0 is what XTE and ATD hold in a new point, so none
    // of the three calls is a change.
    p.SetDateTimeUTC(1);
    p.SetXTE(0);
    p.SetATD(0);
    EXPECT_FALSE(p.GetHasChanged());
    p.SetXTE(NAN);
    EXPECT_TRUE(p.GetHasChanged());
    p.SaveToStream(&sink);
    // NaN compares unequal even to itself, so setting it a second time marks the point again after
    // the save had cleared the flag.
    p.SetXTE(NAN);
    EXPECT_TRUE(p.GetHasChanged());
}

// The distance grows with each added point, measured from the previously added one, while
// CalcDistanceTraveled walks the whole list again. The two may differ, as the 0,0 point shows.
TEST(TTrackpoints, AddPointMovesCursorAndAddsRhumbDistanceFromPreviousPoint) {
    TTrackpoints list;
    EXPECT_EQ(list.Cursor(), nullptr);
    // On an empty list the cursor is simply null, but First throws, so callers must check for
    // points before using it.
    EXPECT_THROW(list.First(), std::out_of_range);
    // A first point at 0,0,0 counts as no previous point for the next one.
    list.AddPoint(Point(0, 0));
    list.AddPoint(Point(52, 4));
    EXPECT_EQ(list.DistanceTraveled(), 0);
    list.AddPoint(Point(52.5, 4));
    // Half a degree of latitude at 60 nautical miles per degree is 30.
    EXPECT_DOUBLE_EQ(list.DistanceTraveled(), 30);
    TTrackpoint* last = Point(52.5, 5);
    list.AddPoint(last);
    EXPECT_EQ(list.Cursor(), last);
    EXPECT_EQ(last->ParentList(), &list);
    // This leg runs along a parallel, where a degree of longitude is shorter than 60 miles, so the
    // expected length comes from the rhumb line function instead of a round number.
    const double expected = 30 + LOXODROOMVERHEID(52.5, 4, 52.5, 5);
    EXPECT_DOUBLE_EQ(list.DistanceTraveled(), expected);
    // The full recomputation also counts the leg from 0,0.
    EXPECT_DOUBLE_EQ(list.CalcDistanceTraveled(), LOXODROOMVERHEID(0, 0, 52, 4) + expected);
    // First also moves the cursor, which adding had left on the last point. The next check relies
    // on this call having been made.
    EXPECT_EQ(list.First(), list[0]);
    EXPECT_EQ(list.Cursor(), list[0]);

    list.ClearPoints();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.DistanceTraveled(), 0);
    EXPECT_EQ(list.Cursor(), nullptr);
    // The previous point is forgotten too: no distance from the cleared points.
    list.AddPoint(Point(10, 10));
    EXPECT_EQ(list.DistanceTraveled(), 0);
    EXPECT_EQ(list.CalcDistanceTraveled(), 0);
}

TEST(TTrackpoints, StreamRoundTripSetsCursorDistanceAndClearsFlags) {
    TTrackpoints list;
    list.AddPoint(Point(52, 5));
    list.AddPoint(Point(52.5, 5));
    list.AddPoint(Point(53.25, 5));
    EXPECT_TRUE(list.GetHasChanged());
    const QByteArray bytes = Write(list);
    EXPECT_FALSE(list.GetHasChanged());
    // A 4-byte count and three records of 152 bytes: 460 in all.
    EXPECT_EQ(bytes.size(), 4 + 3 * TTrackpoint::cMinRecordSize);

    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    TTrackpoints loaded;
    loaded.LoadFromStream(&in);
    ASSERT_EQ(loaded.Count(), 3);
    // Loading leaves the cursor on the last point, just as adding the points one by one does.
    EXPECT_EQ(loaded.Cursor(), loaded[2]);
    EXPECT_EQ(loaded[1]->ParentList(), &loaded);
    // The distance is not in the stream but built up again while loading: 0.5 + 0.75 degrees of
    // latitude is 30 + 45 = 75 miles.
    EXPECT_DOUBLE_EQ(loaded.DistanceTraveled(), 75);
    EXPECT_FALSE(loaded.GetHasChanged());
    EXPECT_TRUE(BytesEqual(bytes, Write(loaded)));
    // The previous point is cleared by loading: the next point adds nothing.
    loaded.AddPoint(Point(54, 5));
    EXPECT_DOUBLE_EQ(loaded.DistanceTraveled(), 75);
}

// The stored count is not to be believed before the stream bears it out. Each case has to end in
// EQuillError, including the huge count, which must not surface as a failed allocation.
TEST(TTrackpoints, DamagedCountsAndRecordsAreRefused) {
    TTrackpoints list;
    list.AddPoint(Point(52, 5));
    const QByteArray one = Write(list);
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"negative", Hex("FF FF FF FF")},
        {"two announced, one there", Hex("02 00 00 00") + one.mid(4)},
        {"a billion on an empty stream", Hex("00 CA 9A 3B")},
        {"one announced, record cut", one.left(one.size() - 1)},
        {"GUID text one character short", Hex("01 00 00 00 25 00 00 00") + one.mid(8)},
    };
    // Numbers in the bytes are stored low byte first: 00 CA 9A 3B is 1,000,000,000, and the length
    // 25 00 00 00 is 37 where a GUID text with braces has 38 characters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer in;
        in.setData(c.bytes);
        in.open(QIODevice::ReadOnly);
        TTrackpoints target;
        EXPECT_THROW(target.LoadFromStream(&in), EQuillError);
    }
}

namespace {

TTrackpoints* Hours(TTrackpoints& aList, std::initializer_list<int> aHours) {
    // One point per hour value, a day apart at minute 17, second 42, millisecond 250, so
    // that a repair shows what it keeps.
    int day = 0;
    for (int h : aHours) {
        auto* p = new TTrackpoint(52, 4);
        // The day goes up after use, so the first point falls on day 45000. Hour 10 gives
        // 37,062,250 ms, about 0.42896 of a day.
        p->SetDateTimeUTC(45000 + day++ + (h * 3600000.0 + 17 * 60000.0 + 42250.0) / MSPerDay);
        aList.AddPoint(p);
    }
    return &aList;
}

// Puts the hours on one line, such as "10 12 12 10", so a whole list can be compared with the
// expected text of a case at once.
QString HoursOf(const TTrackpoints& aList) {
    QStringList parts;
    for (const TTrackpoint* p : aList)
        parts << QString::number(p->Hour());
    return parts.join(u' ');
}

} // namespace

TEST(TTrackpoints, FixtureLoadsAndSavesByteForByte) {
    QFile file(FixturePath("trackpoints.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TTrackpoints list;
    list.LoadFromStream(&file);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[1]->GUID(), QUuid::fromString(QStringLiteral("{0A1B2C3D-0000-4000-8000-000000000002}")));
    EXPECT_EQ(list[1]->Altitude(), 1.5);
    EXPECT_EQ(list[1]->DateTimeUTC(), 45000.75);
    EXPECT_EQ(list[1]->Speed(), 6.0);
    EXPECT_EQ(list[1]->Course(), 0.0);
    EXPECT_EQ(list[1]->Heading(), 359.0);
    EXPECT_EQ(list[1]->XTE(), -0.125);
    EXPECT_EQ(list[1]->ATD(), 31.5);
    // The total is recomputed from the positions in the file, as the record has no field for it.
    EXPECT_DOUBLE_EQ(list.DistanceTraveled(), 60);
    EXPECT_EQ(list.Cursor(), list[2]);
    EXPECT_FALSE(list.GetHasChanged());
    // Forty days in minutes; the millisecond span does not fit in 32 bits.
    EXPECT_DOUBLE_EQ(list.Duration(), 40 * 24 * 60);
    EXPECT_TRUE(BytesEqual(ReadFixture("trackpoints.bin"), Write(list)));

    // A file cut anywhere inside the point records is refused, never half read.
    const QByteArray whole = ReadFixture("trackpoints.bin");
    // The cuts fall after the count, inside the first record, exactly after the first record (4 +
    // 152 = 156) and one byte before the end. The third is the one a check per record would miss,
    // since what is there is complete.
    for (int cut : {4, 100, 152 + 4, static_cast<int>(whole.size()) - 1}) {
        SCOPED_TRACE(cut);
        QBuffer in;
        in.setData(whole.left(cut));
        in.open(QIODevice::ReadOnly);
        TTrackpoints damaged;
        EXPECT_THROW(damaged.LoadFromStream(&in), EReadError);
    }
}

// A run of points with another hour is repaired when the hour after it equals the hour before it.
// A step to the next hour, 23 to 0 included, is left alone, and so is a run that has no such
// closing point.
TEST(TTrackpoints, HourGlitchRepair) {
    struct Case {
        const char* why;
        std::initializer_list<int> hours;
        int repaired;
        const char* after;
    } cases[] = {
        {"a run of glitched points between good ones", {10, 12, 12, 10}, 2, "10 10 10 10"},
        {"a run at the end of the list stays", {10, 12, 12}, 0, "10 12 12"},
        {"a run followed by yet another hour stays", {10, 12, 13, 10}, 0, "10 12 13 10"},
        {"the next hour is an ordinary change", {10, 11, 10}, 0, "10 11 10"},
        {"23 then 0 is an ordinary change", {23, 0, 0, 23}, 0, "23 0 0 23"},
        {"22 then 0 back to 22 is repaired", {22, 0, 22}, 1, "22 22 22"},
        {"one point, nothing to compare", {5}, 0, "5"},
        {"two glitches one after the other", {8, 3, 8, 3, 8}, 2, "8 8 8 8 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TTrackpoints list, single;
        Hours(list, c.hours);
        Hours(single, c.hours);
        // The times are copied first, because CleanData changes the points in place.
        const QVector<double> before = [&] {
            QVector<double> v;
            for (const TTrackpoint* p : list)
                v << p->DateTimeUTC();
            return v;
        }();
        EXPECT_EQ(list.CleanData(), c.repaired);
        EXPECT_EQ(HoursOf(list), c.after);
        // Point by point gives the same result as the one pass over the list.
        int repaired = 0;
        for (TTrackpoint* p : single)
            repaired += p->CleanData();
        EXPECT_EQ(repaired, c.repaired);
        EXPECT_EQ(HoursOf(single), c.after);
        // A repaired point keeps its date, minutes, seconds and milliseconds.
        for (int i = 0; i < list.Count(); ++i) {
            // The shift in hours must be a whole number: 12 back to 10 gives -2. The small margin
            // takes up the rounding of times stored as fractions of a day.
            const double shift = (list[i]->DateTimeUTC() - before[i]) * 24;
            EXPECT_NEAR(shift, std::round(shift), 1e-6);
            EXPECT_EQ(std::floor(list[i]->DateTimeUTC()), std::floor(before[i]));
        }
    }
    // The order of the arguments matters: 23 to 0 is midnight passing, 0 to 23 is a step back.
    EXPECT_TRUE(IsExpectedHourChange(23, 0));
    EXPECT_FALSE(IsExpectedHourChange(0, 23));
}

TEST(TTrackpoints, NeighboursCursorAndAssign) {
    TTrackpoints list;
    Hours(list, {1, 2, 3});
    TTrackpoint* mid = list[1];
    // Next and Previous are not plain lookups: they move the cursor of the parent list too. The
    // cursor checks therefore have to follow directly on the call they belong to.
    EXPECT_EQ(mid->Next(), list[2]);
    EXPECT_EQ(list.Cursor(), list[2]); // Next leaves the cursor on the last point
    EXPECT_EQ(mid->Previous(), list[0]);
    EXPECT_EQ(list.Cursor(), list[0]);
    EXPECT_EQ(list[2]->Next(), nullptr);
    EXPECT_EQ(list[0]->Previous(), nullptr);
    // A point that is in no list has no neighbours and must answer null instead of reaching for a
    // parent.
    TTrackpoint loose;
    EXPECT_EQ(loose.Next(), nullptr);
    EXPECT_EQ(list.SetCursorTo(1), mid);
    // Index 3 is one past the end. The call returns null and also drops the cursor it had, while
    // the points themselves stay.
    EXPECT_EQ(list.SetCursorTo(3), nullptr);
    EXPECT_EQ(list.Cursor(), nullptr);
    EXPECT_TRUE(list.HasPoints());

    TTrackpoint src(52.25, 4.75, 6.5, 95, 97);
    src.SetDateTimeUTC(45001.5);
    src.SetXTE(0.5);
    // The heading of 11 differs from the source's 97, so it shows whether Assign touched it.
    TTrackpoint dst(0, 0, 0, 0, 11);
    dst.Assign(&src);
    EXPECT_EQ(dst.Latitude(), 52.25);
    EXPECT_EQ(dst.DateTimeUTC(), 45001.5);
    EXPECT_EQ(dst.Speed(), 6.5);
    EXPECT_EQ(dst.Course(), 95);
    EXPECT_EQ(dst.Heading(), 11); // heading, XTE and ATD stay
    EXPECT_EQ(dst.XTE(), 0);
    // These are the values Assign just copied, so setting them again is no change and the flag
    // stays off until the heading differs.
    dst.SetSpeed(6.5);
    dst.SetCourse(95);
    EXPECT_FALSE(dst.GetHasChanged());
    dst.SetHeading(12);
    EXPECT_TRUE(dst.GetHasChanged());
}

TEST(TTrackpoints, ClipboardTextMarksGapsFarFromTheAverage) {
    const TFormatSettings saved = DefaultFormatSettings();
    // The expected text has decimal points, so the shared settings are switched to en-US for this
    // test and put back at its end.
    DefaultFormatSettings() = TFormatSettings::Create(QStringLiteral("en-US"));
    TTrackpoints list;
    EXPECT_EQ(list.ClipboardText(), "");
    list.AddPoint(Point(52, 4));
    EXPECT_EQ(list.ClipboardText(), ""); // one point: nothing
    // Gaps of 1 s, 1 s and 4 s: average 2 s, so below 1 s or above 3 s is out; the last
    // point's gap is 0 and always out.
    const double t0 = 45000.5;
    list[0]->SetDateTimeUTC(t0);
    // The offsets count from the first point, not from the one before: 1, 2 and 6 seconds make the
    // gaps 1, 1 and 4.
    for (double s : {1.0, 2.0, 6.0}) {
        TTrackpoint* p = Point(52, 4);
        p->SetDateTimeUTC(t0 + s / 86400);
        list.AddPoint(p);
    }
    list[3]->SetXTE(-0.25);
    // Each row shows the gap to the point after it, so the 4 seconds stand on the third row. Day
    // 45000 is 15 March 2023 and the half day makes it noon.
    EXPECT_EQ(list.ClipboardText(),
              "DateTime, Speed, Course, Heading, XTE, ATD, Duration (ms), OutOfThreshold\r\n"
              "20230315 12:00:00:000, 5.00, 90.00, 92.00, 0.00, 0.00, 1000, \r\n"
              "20230315 12:00:01:000, 5.00, 90.00, 92.00, 0.00, 0.00, 1000, \r\n"
              "20230315 12:00:02:000, 5.00, 90.00, 92.00, 0.00, 0.00, 4000, YES\r\n"
              "20230315 12:00:06:000, 5.00, 90.00, 92.00, -0.25, 0.00, 0, YES\r\n");
    // Forty days between two points: milliseconds past 32 bits stay right.
    QFile file(FixturePath("trackpoints.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TTrackpoints long_;
    long_.LoadFromStream(&file);
    const QStringList lines = long_.ClipboardText().split(QStringLiteral("\r\n"));
    // A heading, three points and the empty piece after the last line end.
    ASSERT_EQ(lines.size(), 5);
    // The second point lies 39.75 days before the third: 39.75 * 86,400,000 = 3,434,400,000 ms.
    // The average gap is 20 days, so anything above 30 is out.
    EXPECT_TRUE(lines[2].endsWith(", 3434400000, YES")) << lines[2].toStdString();
    // The settings are shared by the whole test program, so later tests would otherwise run with
    // en-US.
    DefaultFormatSettings() = saved;
}
