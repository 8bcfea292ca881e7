// The position object: rounding setters, change marking, and its binary, tagged-value and
// JSON forms on real memory streams.
#include "uGeoPoint.h"

#include "TestSupport.h"
#include "uLogging.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace {
// Covers the position object from construction to its stored forms. Construction and binary
// loading keep coordinates as given, while the setters, also used by the JSON reader, round them
// to six decimals. Two events are counted separately: one for a moved position, and one for edits
// in general, which goes with a change mark that saving and loading clear and an update bracket
// holds back. Counters are hooked to a point before the steps under test and run on, so the
// expected totals depend on the earlier steps of the same test.
struct TEventCounter {
    int HasChanged = 0;
    int PositionChanged = 0;
    // Both handlers capture this counter by pointer, so it has to stay alive as long as the point
    // may still raise events. Hooking also replaces handlers set earlier.
    void Hook(TGeoPoint& aPt) {
        aPt.OnHasChanged = [this](TObject*) { ++HasChanged; };
        aPt.OnPositionChanged = [this](TObject*) { ++PositionChanged; };
    }
};

// Opens a buffer in memory, lets the callback write to it and returns a copy of what was written.
QByteArray Bytes(const std::function<void(QBuffer&)>& aWrite) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    aWrite(buffer);
    return buffer.data();
}
} // namespace

TEST(TGeoPoint, CreateKeepsValuesExactly) {
    TGeoPoint a(52.12345678, 4.98765432), b(1, 2);
    EXPECT_EQ(a.Latitude(), 52.12345678);
    EXPECT_EQ(a.Longitude(), 4.98765432);
    EXPECT_EQ(a.Lat(), a.Latitude());
    EXPECT_EQ(a.LatR(), 0); // radian copies wait for a setter
    EXPECT_FALSE(a.GUID().isNull());
    EXPECT_NE(a.GUID(), b.GUID());
    EXPECT_FALSE(a.HasChanged());

    TEventCounter events;
    events.Hook(a);
    // The new value is compared before it is rounded. Otherwise 52.12345678 would become 52.123457
    // and count as a move.
    a.SetLatitude(52.12345678); // the same value: nothing happens
    EXPECT_EQ(events.PositionChanged, 0);
    EXPECT_EQ(a.Latitude(), 52.12345678);
    a.SetLatitude(52.1234567);
    // 52.1234567 * 1000000 rounds to 52123457. The expectation repeats the multiplication by
    // 0.000001 because dividing by 1000000 can differ in the last bit, and this comparison is
    // exact.
    EXPECT_EQ(a.Latitude(), std::nearbyint(52.1234567 * 1000000) * 0.000001);
    EXPECT_NEAR(a.Latitude(), 52.123457, 1e-12);
    EXPECT_DOUBLE_EQ(a.LatR(), a.Latitude() * 0.017453292519943295);
    EXPECT_EQ(events.PositionChanged, 1);
    EXPECT_EQ(events.HasChanged, 1);
    EXPECT_TRUE(a.HasChanged());
}

TEST(TGeoPoint, RoundingHalvesToEven) {
    // An exact half goes to the even neighbour: 2.5 millionths become 2, and 1.5 millionths become
    // 2 as well. 52123456.5 goes down to 52123456 where rounding away from zero would go up.
    struct TCase {
        double in, out;
    } cases[] = {
        {0.0000025, 0.000002},   {0.0000015, 0.000002}, {52.1234565, 52.123456},
        {-0.0000025, -0.000002}, {4.1234564, 4.123456}, {179.9999996, 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        // The tolerance is needed because most decimal fractions have no exact binary form; 1e-13
        // is still far below one step of the sixth decimal.
        EXPECT_NEAR(TGeoPoint::RoundTo6(c.in), c.out, 1e-13);
        TGeoPoint p(0, 0);
        p.SetLongitude(c.in);
        EXPECT_NEAR(p.Longitude(), c.out, 1e-13);
    }
}

TEST(TGeoPoint, SettersMarkAndRaiseAsTheyShould) {
    TGeoPoint p(0, 0);
    TEventCounter events;
    events.Hook(p);
    p.SetLatitude(52.123456);
    ASSERT_EQ(events.PositionChanged, 1);
    // Differs only beyond the sixth decimal: stored value stays, but it counts as an edit.
    p.SetLatitude(52.1234564);
    EXPECT_NEAR(p.Latitude(), 52.123456, 1e-12);
    EXPECT_EQ(events.PositionChanged, 2);
    // The event is raised for each edit, even though the change mark was already set by the first
    // one.
    EXPECT_EQ(events.HasChanged, 2);

    // One report for a position with both coordinates changed; none when neither did.
    p.SetPosition(10, 20);
    // Two separate setter calls would have raised the event twice.
    EXPECT_EQ(events.PositionChanged, 3);
    EXPECT_EQ(events.HasChanged, 3);
    p.SetPosition(10, 20);
    EXPECT_EQ(events.PositionChanged, 3);

    // Altitude is stored unrounded and is not a position change.
    p.SetAltitude(1.23456789);
    EXPECT_EQ(p.Altitude(), 1.23456789);
    EXPECT_EQ(events.PositionChanged, 3);
    EXPECT_EQ(events.HasChanged, 4);

    const QUuid other = QUuid::createUuid();
    p.SetGUID(other);
    p.SetGUID(other);
    // Setting the same GUID a second time is no edit, so the two calls add one event between them.
    EXPECT_EQ(events.HasChanged, 5);

    // Inside an update bracket the position event still comes, the change mark does not,
    // and closing the bracket reports nothing afterwards.
    p.SaveToStream(nullptr);
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    // Saving clears the change mark. That has to happen before the bracket opens, or the check
    // after EndUpdate would see the mark of the earlier edits.
    p.SaveToStream(&sink);
    ASSERT_FALSE(p.HasChanged());
    p.BeginUpdate();
    p.SetLongitude(5.5);
    EXPECT_EQ(events.PositionChanged, 4);
    p.EndUpdate();
    EXPECT_EQ(events.HasChanged, 5);
    EXPECT_FALSE(p.HasChanged());
}

TEST(TGeoPoint, AssignAndClearLeaveIdentityAlone) {
    TGeoPoint a(1.123456789, 2.5), b(3, 4);
    b.SetAltitude(7);
    b.SetTagString(QStringLiteral("tag"));
    b.Select();
    const QUuid guidA = a.GUID();
    TEventCounter events;
    events.Hook(a);
    // Coordinates and altitude are taken over without raising an event. GUID, tags and selection
    // belong to the individual point and are not copied.
    a.Assign(&b);
    EXPECT_EQ(a.Latitude(), 3);
    EXPECT_EQ(a.Altitude(), 7);
    EXPECT_EQ(a.GUID(), guidA);
    EXPECT_TRUE(a.TagString().isEmpty());
    EXPECT_FALSE(a.Selected());
    EXPECT_EQ(events.HasChanged + events.PositionChanged, 0);
    // An object that is not a point, and null, are both accepted and change nothing.
    TObject notAPoint;
    a.Assign(&notAPoint);
    a.Assign(nullptr);
    EXPECT_EQ(a.Latitude(), 3);

    b.Clear();
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_TRUE(b.TagString().isEmpty());
    EXPECT_FALSE(b.Selected());
    EXPECT_TRUE(b.HasChanged()); // the mark of the altitude edit stays
}

TEST(TGeoPoint, TagSlotsHoldWhatIsSetUntilCleared) {
    TGeoPoint untouched(1, 2), p(3, 4);
    // Defaults stored into a point without tags read back as defaults.
    untouched.SetTagString(QString());
    untouched.SetTagObject(nullptr);
    untouched.SetTagInt(0);
    untouched.SetTagBool(false);
    EXPECT_TRUE(untouched.TagString().isEmpty());
    EXPECT_EQ(untouched.TagObject(), nullptr);
    EXPECT_EQ(untouched.TagInt(), 0);
    EXPECT_FALSE(untouched.TagBool());

    // Each slot on its own: setting one leaves the others at their defaults.
    TGeoPoint intOnly(0, 0);
    intOnly.SetTagInt(-7);
    EXPECT_EQ(intOnly.TagInt(), -7);
    EXPECT_TRUE(intOnly.TagString().isEmpty());
    EXPECT_EQ(intOnly.TagObject(), nullptr);
    EXPECT_FALSE(intOnly.TagBool());

    // The tag object lives on the stack here, so the point may only refer to it and must not
    // delete it.
    p.SetTagObject(&untouched);
    p.SetTagString(QStringLiteral("tag"));
    p.SetTagInt(42);
    p.SetTagBool(true);
    EXPECT_EQ(p.TagObject(), &untouched);
    EXPECT_EQ(p.TagString(), QStringLiteral("tag"));
    EXPECT_EQ(p.TagInt(), 42);
    EXPECT_TRUE(p.TagBool());
    p.SetTagInt(0);
    p.SetTagString(QString());
    EXPECT_EQ(p.TagInt(), 0);
    EXPECT_TRUE(p.TagString().isEmpty());
    EXPECT_EQ(p.TagObject(), &untouched);

    p.Clear();
    EXPECT_EQ(p.TagObject(), nullptr);
    EXPECT_FALSE(p.TagBool());
    // Clearing empties the slots but does not disable them; they can be filled again afterwards.
    p.SetTagBool(true);
    EXPECT_TRUE(p.TagBool());
}

TEST(TGeoPoint, RadiansFollowTheSetterPlacedCoordinates) {
    constexpr double cDegToRad = 0.017453292519943295;
    TGeoPoint p(52.5, 4.5);
    p.SetLatitude(53.25);
    EXPECT_EQ(p.LatR(), 53.25 * cDegToRad);
    EXPECT_EQ(p.LngR(), 0); // only the latitude was set
    p.SetPosition(-33.5, 151.125);
    EXPECT_EQ(p.LatR(), -33.5 * cDegToRad);
    EXPECT_EQ(p.LngR(), 151.125 * cDegToRad);
    // The expectation starts from the stored longitude and not from the literal, since the
    // setter's rounding can change the last bit.
    p.SetLongitude(-0.000001);
    EXPECT_EQ(p.LngR(), p.Longitude() * cDegToRad);
}

TEST(TGeoPoint, EmptinessAndValidity) {
    // A point is empty when latitude, longitude and altitude are all 0, so 0, 0 with altitude 5 is
    // a valid position. The limits themselves are excluded: latitude 90 and longitude 180 are
    // invalid, 89.999 and -179.99 are valid.
    struct TCase {
        double lat, lng, alt;
        bool empty, valid;
    } cases[] = {
        {0, 0, 0, true, false},     {0, 0, 5, false, true},        {90, 0, 0, false, false},
        {-90, 1, 0, false, false},  {89.999, 1, 0, false, true},   {10, -180, 0, false, false},
        {10, 180, 0, false, false}, {10, -179.99, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat << "," << c.lng << "," << c.alt);
        TGeoPoint p(c.lat, c.lng);
        p.SetAltitude(c.alt);
        EXPECT_EQ(p.IsEmpty(), c.empty);
        EXPECT_EQ(p.NoPositionAvailable(), c.empty);
        EXPECT_EQ(p.IsValid(), c.valid);
    }
    TGeoPoint p(52, 4);
    // Without a third argument just latitude and longitude are compared; with one, the altitude
    // has to match too.
    EXPECT_TRUE(p.EqualPosition(52, 4));
    EXPECT_TRUE(p.EqualPosition(52, 4, 0));
    EXPECT_FALSE(p.EqualPosition(52, 4, 1));
    // One degree along a meridian gives 60, one for each minute of arc.
    EXPECT_DOUBLE_EQ(p.DistanceTo(53, 4), 60);
    // Due west along the parallel is exactly 270. A great circle between these points would set
    // out slightly north of west.
    EXPECT_EQ(p.BearingTo(52, 3), 270);
}

TEST(TGeoPoint, BinaryFormRoundTrips) {
    TGeoPoint a(52.12345678901, -4.5), b(0, 0);
    a.SetAltitude(-3.25);
    a.SetGUID(QUuid(QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}")));
    const QByteArray bytes = Bytes([&](QBuffer& buf) { a.SaveToStream(&buf); });
    EXPECT_FALSE(a.HasChanged());
    // The GUID as a string of 38 UTF-16 units, then three little-endian doubles.
    ASSERT_EQ(bytes.size(), 4 + 76 + 24);
    // The first four bytes hold the count of UTF-16 units, hex 26 = 38, not the number of bytes.
    // The units follow with their low byte first, beginning with the opening brace.
    EXPECT_TRUE(BytesEqual(Hex("26 00 00 00 7B 00 30 00 46 00"), bytes.left(10)));
    // The altitude is the last of the three doubles, so it starts at 4 + 76 + 8 + 8 = 96.
    EXPECT_TRUE(BytesEqual(Hex("00 00 00 00 00 00 0A C0"), bytes.mid(96, 8))); // -3.25

    b.SetLatitude(1); // a pending change mark is cleared by loading
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    TEventCounter events;
    events.Hook(b);
    // Loading replaces the GUID and writes the values without going through the setters: all
    // decimals survive, no event is raised and the old mark is gone.
    b.LoadFromStream(&in);
    EXPECT_EQ(b.GUID(), a.GUID());
    EXPECT_EQ(b.Latitude(), 52.12345678901);
    EXPECT_EQ(b.Longitude(), -4.5);
    EXPECT_EQ(b.Altitude(), -3.25);
    EXPECT_FALSE(b.HasChanged());
    EXPECT_EQ(events.HasChanged + events.PositionChanged, 0);

    // A stream that ends inside the stored GUID raises.
    QBuffer shortIn;
    // 40 bytes hold the length and 18 of the 38 announced units, so the data ends in the middle of
    // the string.
    shortIn.setData(bytes.left(40));
    shortIn.open(QIODevice::ReadOnly);
    TGeoPoint c(0, 0);
    EXPECT_THROW(c.LoadFromStream(&shortIn), EStreamError);
    // Null is accepted here, just as it is when saving.
    c.LoadFromStream(nullptr);
}

TEST(TGeoPoint, TaggedValueForm) {
    TGeoPoint a(52.5, 4.25), b(0, 0);
    a.SetAltitude(2);
    const QByteArray bytes = Bytes([&](QBuffer& buf) {
        TWriter writer(buf);
        a.Write(&writer);
    });
    const QByteArray guid = GUIDToString(a.GUID()).toLatin1();
    // Each value is preceded by a byte for its kind. The GUID string has a one-byte length here,
    // and each of the three doubles takes eight bytes after its own kind byte.
    EXPECT_TRUE(BytesEqual(Hex("06 26") + guid + Hex("15 00 00 00 00 00 40 4A 40") +
                               Hex("15 00 00 00 00 00 00 11 40") + Hex("15 00 00 00 00 00 00 00 40"),
                           bytes));
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    TReader reader(in);
    b.Read(&reader);
    EXPECT_EQ(b.GUID(), a.GUID());
    EXPECT_EQ(b.Longitude(), 4.25);
    EXPECT_EQ(b.Altitude(), 2);
    EXPECT_FALSE(b.HasChanged());

    // Other string kinds are read too; a GUID that does not convert raises.
    struct TCase {
        const char* what;
        QByteArray head;
        bool ok;
    } cases[] = {
        {"UTF-8 string", Hex("14 26 00 00 00") + guid, true},
        {"wide string",
         Hex("12 26 00 00 00") +
             QByteArray(reinterpret_cast<const char*>(GUIDToString(a.GUID()).utf16()), 76),
         true},
        {"not a GUID", Hex("06 03") + QByteArray("abc"), false},
        {"not a string", Hex("15 00 00 00 00 00 00 00 00"), false},
        {"length beyond the data", Hex("14 FF FF 00 00") + guid, false},
    };
    for (const auto& c : cases) {
        // Each row supplies just the beginning of the data, up to and including the GUID; the
        // three numbers after it are the same for all rows.
        SCOPED_TRACE(c.what);
        QBuffer buf;
        // The latitude is stored as a double, the longitude as a one-byte integer 7 and the
        // altitude as a four-byte integer 9. The reader has to accept any of these kinds where it
        // wants a double.
        buf.setData(c.head + Hex("15 00 00 00 00 00 40 4A 40 02 07 04 09 00 00 00"));
        buf.open(QIODevice::ReadOnly);
        TReader r(buf);
        TGeoPoint p(0, 0);
        if (c.ok) {
            p.Read(&r);
            EXPECT_EQ(p.GUID(), a.GUID());
            EXPECT_EQ(p.Latitude(), 52.5);
            EXPECT_EQ(p.Longitude(), 7); // an int8 value widened
            EXPECT_EQ(p.Altitude(), 9);
        } else {
            // A string that is no GUID, a number in place of a string and a length of 65535 with
            // 38 bytes behind it all have to end in the same exception type.
            EXPECT_THROW(p.Read(&r), EQuillError);
        }
    }
}

TEST(TGeoPoint, JSONForm) {
    TGeoPoint a(52.5, 5);
    a.SetGUID(QUuid(QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}")));
    // Whole numbers are written with ".0", and the members come in a fixed order because the text
    // is compared as a whole.
    EXPECT_EQ(a.ToJSON(),
              QStringLiteral("{\"GUID\":\"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}\",\"Latitude\":52.5,"
                             "\"Longitude\":5.0,\"Altitude\":0.0}"));
    TGeoPoint b(-12.123456789012345, 0.1);
    // Numbers are written with 15 significant digits, so the last two decimals of the latitude
    // disappear.
    EXPECT_NE(b.ToJSON().indexOf(QStringLiteral("\"Latitude\":-12.1234567890123,")), -1);

    // Reading goes through the setters inside an update bracket: rounding and position
    // events, but no change mark.
    TGeoPoint c(0, 0);
    TEventCounter events;
    events.Hook(c);
    // Spaces around the object, a lower-case GUID, an integer altitude and an unknown member are
    // all tolerated.
    c.FromJSON(
        QStringLiteral("  {\"GUID\":\"{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}\",\"Latitude\":52.12345678,"
                       "\"Longitude\":4.5,\"Altitude\":3,\"Other\":1}  "));
    EXPECT_EQ(c.GUID(), a.GUID());
    EXPECT_NEAR(c.Latitude(), 52.123457, 1e-12);
    EXPECT_EQ(c.Longitude(), 4.5);
    EXPECT_EQ(c.Altitude(), 3);
    // Latitude and longitude are set one after the other, which raises one event each, unlike a
    // single SetPosition call.
    EXPECT_EQ(events.PositionChanged, 2);
    EXPECT_EQ(events.HasChanged, 0);
    EXPECT_FALSE(c.HasChanged());
}

TEST(TGeoPoint, JSONBadInputIsIgnored) {
    TTempDir dir;
    // Logging goes to a file in the temporary folder so that the warnings can be read back below.
    ASSERT_TRUE(TryLogStart(dir.File(QStringLiteral("Log.txt"))));
    struct TCase {
        const char* what;
        const char* json;
        bool guidWarning;
    } cases[] = {
        {"empty", "   ", false},
        {"not JSON", "{\"Latitude\":", false},
        {"an array", "[1,2]", false},
        {"a number", "42", false},
        {"latitude as text", "{\"Latitude\":\"52.5\",\"Longitude\":true}", false},
        {"bad GUID", "{\"GUID\":\"not-a-guid\",\"Latitude\":1}", true},
        {"GUID without braces", "{\"GUID\":\"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\"}", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TGeoPoint p(7, 8);
        const QUuid guid = p.GUID();
        p.FromJSON(QString::fromUtf8(c.json));
        EXPECT_EQ(p.GUID(), guid);
        // In each row the longitude is absent, unreadable or of the wrong type, so it must stay 8.
        // Latitude is not compared for all rows because the "bad GUID" row also carries a usable
        // Latitude of 1.
        EXPECT_EQ(p.Longitude(), 8);
        EXPECT_FALSE(p.HasChanged());
    }
    // Logging is stopped before the file is read and before the temporary folder goes away.
    LogStop();
    const QString log = QString::fromUtf8(ReadFile(dir.File(QStringLiteral("Log.txt"))));
    EXPECT_NE(log.indexOf(QStringLiteral("TGeoPoint.FromJSON: invalid GUID value \"not-a-guid\", ignored")),
              -1);
    EXPECT_NE(log.indexOf(QStringLiteral("invalid GUID value \"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\"")), -1);
}

TEST(TGeoPointF, EqualsWithinDefaultTolerance) {
    TGeoPointF p{52.0, 4.0};
    // The two checks bracket the default tolerance: a difference of 1e-11 degrees is still equal,
    // 1e-9 is not.
    EXPECT_TRUE(p.Equals(52.0 + 1e-11, 4.0));
    EXPECT_FALSE(p.Equals(52.0 + 1e-9, 4.0));
    EXPECT_FALSE(p.IsZero());
    p.Zero();
    EXPECT_TRUE(p.IsZero());
    EXPECT_TRUE(p.Equals(1e-13, -1e-13));
}

// New points get random (version 4) GUIDs from a generator per thread: all distinct, within a
// thread and across threads, and of the RFC 4122 variant.
TEST(TGeoPoint, NewPointsHaveDistinctVersion4GUIDs) {
    constexpr int cPerThread = 20000;
    // Sized in advance, so the vector does not reallocate while two threads write to it.
    std::vector<QUuid> ids(2 * cPerThread);
    // Each call fills cPerThread slots from its start index. One thread writes 0 to 19999 and the
    // other 20000 to 39999, so they share no element and need no lock.
    auto make = [&ids](int aFrom) {
        for (int i = 0; i < cPerThread; ++i)
            ids[static_cast<size_t>(aFrom + i)] = TGeoPoint().GUID();
    };
    std::thread other(make, cPerThread);
    make(0);
    // The join has to come before the first read, since until then the other thread may still be
    // writing.
    other.join();
    for (const QUuid& id : ids) {
        ASSERT_EQ(id.version(), QUuid::Random);
        ASSERT_EQ(id.variant(), QUuid::DCE);
    }
    // Sorting brings equal GUIDs next to each other, so one pass over neighbours finds a duplicate
    // among all 40000.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

// A handler given to many points is shared by them: each point still calls it, one point let
// go of it leaves the others theirs, and a copy handed out outlives the points.
TEST(TGeoPoint, OneHandlerSharedByManyPoints) {
    // Declared outside the inner block because the handler holds a reference to it and is called
    // once more after the points are gone.
    std::vector<TObject*> senders;
    TGeoPointEvent moved = [&senders](TObject* aSender) { senders.push_back(aSender); };
    TNotifyEvent kept;
    {
        TGeoPoint a(1, 1), b(2, 2);
        a.OnPositionChanged = moved;
        b.OnPositionChanged = moved;
        a.SetLatitude(1.5);
        b.SetLatitude(2.5);
        EXPECT_EQ(senders, (std::vector<TObject*>{&a, &b}));
        a.OnPositionChanged = nullptr;
        EXPECT_FALSE(a.OnPositionChanged);
        a.SetLatitude(1.75);
        b.SetLatitude(2.75);
        // Two calls came from the first round and one from b. The move of a, whose slot is now
        // empty, adds none.
        EXPECT_EQ(senders.size(), 3u);
        EXPECT_EQ(senders.back(), &b);
        kept = b.OnPositionChanged;
        // This empties the local variable; the handlers held by the point and by the copy are not
        // affected.
        moved = nullptr;
    }
    ASSERT_TRUE(kept);
    kept(nullptr);
    // The list still holds the addresses of destroyed points, so just its size is looked at. The
    // fourth entry is the null sender passed directly above.
    EXPECT_EQ(senders.size(), 4u);
    // An empty handler leaves the slot empty.
    TGeoPoint c;
    c.OnHasChanged = TNotifyEvent();
    EXPECT_FALSE(c.OnHasChanged);
}
