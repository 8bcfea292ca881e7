// Track points and their list: the point record, adding with the cursor and the distance
// travelled, and a stored count that the stream cannot hold.
#include "uTrackingTypes.h"

#include "TPUMar1.h"

#include "TestSupport.h"

#include <QBuffer>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

QByteArray Write(TTrackpoints& aList) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    aList.SaveToStream(&buffer);
    return bytes;
}

TTrackpoint* Point(double aLat, double aLng) {
    return new TTrackpoint(aLat, aLng, 5, 90, 92);
}

} // namespace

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
    const QByteArray tail = bytes.mid(80);
    const double expected[] = {52.5, 4.25, 0, 45500.75, 6.5, 181, 179, -0.5, 12.25};
    for (int i = 0; i < 9; ++i) {
        double v;
        std::memcpy(&v, tail.constData() + i * 8, 8);
        EXPECT_EQ(v, expected[i]) << "field " << i;
    }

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
    EXPECT_FALSE(q.GetHasChanged());
}

TEST(TTrackpoint, SettersMarkOnlyDifferingValuesNaNAlwaysDiffers) {
    TTrackpoint p;
    p.SetDateTimeUTC(1);
    p.SaveToStream(nullptr);
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    p.SaveToStream(&sink);
    ASSERT_FALSE(p.GetHasChanged());
    p.SetDateTimeUTC(1);
    p.SetXTE(0);
    p.SetATD(0);
    EXPECT_FALSE(p.GetHasChanged());
    p.SetXTE(NAN);
    EXPECT_TRUE(p.GetHasChanged());
    p.SaveToStream(&sink);
    p.SetXTE(NAN);
    EXPECT_TRUE(p.GetHasChanged());
}

TEST(TTrackpoints, AddPointMovesCursorAndAddsRhumbDistanceFromPreviousPoint) {
    TTrackpoints list;
    EXPECT_EQ(list.Cursor(), nullptr);
    EXPECT_THROW(list.First(), std::out_of_range);
    // A first point at 0,0,0 counts as no previous point for the next one.
    list.AddPoint(Point(0, 0));
    list.AddPoint(Point(52, 4));
    EXPECT_EQ(list.DistanceTraveled(), 0);
    list.AddPoint(Point(52.5, 4));
    EXPECT_DOUBLE_EQ(list.DistanceTraveled(), 30);
    TTrackpoint* last = Point(52.5, 5);
    list.AddPoint(last);
    EXPECT_EQ(list.Cursor(), last);
    EXPECT_EQ(last->ParentList(), &list);
    const double expected = 30 + LOXODROOMVERHEID(52.5, 4, 52.5, 5);
    EXPECT_DOUBLE_EQ(list.DistanceTraveled(), expected);
    // The full recomputation also counts the leg from 0,0.
    EXPECT_DOUBLE_EQ(list.CalcDistanceTraveled(), LOXODROOMVERHEID(0, 0, 52, 4) + expected);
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
    EXPECT_EQ(bytes.size(), 4 + 3 * TTrackpoint::cMinRecordSize);

    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    TTrackpoints loaded;
    loaded.LoadFromStream(&in);
    ASSERT_EQ(loaded.Count(), 3);
    EXPECT_EQ(loaded.Cursor(), loaded[2]);
    EXPECT_EQ(loaded[1]->ParentList(), &loaded);
    EXPECT_DOUBLE_EQ(loaded.DistanceTraveled(), 75);
    EXPECT_FALSE(loaded.GetHasChanged());
    EXPECT_TRUE(BytesEqual(bytes, Write(loaded)));
    // The previous point is cleared by loading: the next point adds nothing.
    loaded.AddPoint(Point(54, 5));
    EXPECT_DOUBLE_EQ(loaded.DistanceTraveled(), 75);
}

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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer in;
        in.setData(c.bytes);
        in.open(QIODevice::ReadOnly);
        TTrackpoints target;
        EXPECT_THROW(target.LoadFromStream(&in), EQuillError);
    }
}
