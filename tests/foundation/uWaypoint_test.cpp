// Waypoints and the waypoint list: legs and bounds, change flags, and the stream, comma-text
// and JSON forms on real memory streams.
#include "uWaypoint.h"

#include "TPUMar1.h"
#include "TestSupport.h"
#include "uLogging.h"

#include <QBuffer>

namespace {
// Three points of a small coastal trip.
void FillTrip(TWaypoints& aList) {
    // The points differ on purpose: the first has a name, the last a source, the middle one
    // neither. A mix-up of waypoints in the stream test would show. AppendWpt returns the new
    // waypoint, so it can be set up in place.
    aList.AppendWpt(52.0, 4.0)->SetName(QStringLiteral("IJmuiden"));
    aList.AppendWpt(52.5, 4.5);
    aList.AppendWpt(53.0, 5.0)->SetSource(TWaypointSource::wsMap);
}

// Saving also clears the change flags of the list and its waypoints, which is why the tests call
// this for that effect alone.
QByteArray Save(TWaypoints& aList) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    aList.SaveToStream(&buffer);
    return buffer.data();
}
} // namespace

TEST(TWaypoint, OwnFieldsAndChangeMarks) {
    TWaypoint w(52.12345678, 4.5);
    // The constructor keeps the coordinate unrounded.
    EXPECT_EQ(w.Latitude(), 52.12345678);
    EXPECT_TRUE(w.Name().isEmpty());
    EXPECT_EQ(w.Source(), TWaypointSource::wsNone);
    int changes = 0;
    w.OnHasChanged = [&](TObject*) { ++changes; };
    w.SetName(QStringLiteral("Haven"));
    w.SetName(QStringLiteral("Haven"));
    w.SetSource(TWaypointSource::wsGPS);
    w.SetUserRenamed(true); // a plain store
    // The first name and the source count; setting the same name again does not.
    EXPECT_EQ(changes, 2);

    TWaypoint copy(0, 0);
    copy.SetTagString(QStringLiteral("old"));
    w.SetTagString(QStringLiteral("tag"));
    // Assign replaces the old tag and copies name and source, but leaves out the renamed flag and
    // the GUID. The copy keeps an identity of its own and does not count as changed.
    copy.Assign(&w);
    EXPECT_EQ(copy.Name(), QStringLiteral("Haven"));
    EXPECT_EQ(copy.Source(), TWaypointSource::wsGPS);
    EXPECT_EQ(copy.TagString(), QStringLiteral("tag"));
    EXPECT_FALSE(copy.UserRenamed());
    EXPECT_FALSE(copy.HasChanged());
    EXPECT_NE(copy.GUID(), w.GUID());

    w.Clear();
    EXPECT_TRUE(w.Name().isEmpty());
    EXPECT_EQ(w.Source(), TWaypointSource::wsGPS); // source and renamed flag stay
    EXPECT_TRUE(w.UserRenamed());
}

TEST(TWaypoint, DisplayAndAutomaticNames) {
    // Latitude 0 with longitude 0 stands for "no position".
    TWaypoint w(0, 0);
    EXPECT_TRUE(w.DisplayName().isEmpty()); // no position, no name
    w.SetPosition(52.5, -4.25);
    // Without arguments the minutes have two decimals and a point; the masks and Dutch below give
    // one decimal and a comma. 52.5 is 52 degrees and 30 minutes, and a negative longitude is
    // west.
    EXPECT_EQ(w.DisplayName(), QString::fromUtf8("52° 30.00' N  004° 15.00' W"));
    EXPECT_EQ(w.DisplayName(TMask::DDMMm, TMask::DDDMMm, TLanguage::lngDutch),
              QString::fromUtf8("52° 30,0' N  004° 15,0' W"));
    w.SetName(QStringLiteral("Boei"));
    EXPECT_EQ(w.DisplayName(), QStringLiteral("Boei"));

    // The source decides the new name: a database point keeps its name and gets a mark, while map
    // and GPS points take their position, unless the user renamed them, as the fourth row shows
    // for GPS. In Dutch, south is Z.
    struct TCase {
        const char* what;
        TWaypointSource source;
        bool renamed;
        const char* before;
        const char* after;
    } cases[] = {
        {"database point gets the mark", TWaypointSource::wsDatabase, false, "Sluis", "Sluis (*)"},
        {"database mark only once", TWaypointSource::wsDatabase, false, "Sluis (*)", "Sluis (*)"},
        {"mark without blank counts", TWaypointSource::wsDatabase, false, "Brug(*)", "Brug(*)"},
        {"renamed GPS point stays", TWaypointSource::wsGPS, true, "Thuis", "Thuis"},
        {"map point takes its position", TWaypointSource::wsMap, false, "Oud", "52° 30,0' Z  004° 15,0' W"},
        {"GPS point takes its position", TWaypointSource::wsGPS, false, "", "52° 30,0' Z  004° 15,0' W"},
        {"no source: nothing", TWaypointSource::wsNone, false, "Vrij", "Vrij"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TWaypoint p(-52.5, -4.25);
        p.SetSource(c.source);
        p.SetUserRenamed(c.renamed);
        p.SetName(QString::fromUtf8(c.before));
        int changes = 0;
        // Attached after the setters, which would raise the count themselves. What is left to
        // count is UpdateName, and that renames without reporting a change.
        p.OnHasChanged = [&](TObject*) { ++changes; };
        p.UpdateName(TMask::DDMMm, TMask::DDDMMm, TLanguage::lngDutch);
        // The second call must change nothing: "Sluis (*)" may not get another mark.
        p.UpdateName(TMask::DDMMm, TMask::DDDMMm, TLanguage::lngDutch);
        EXPECT_EQ(p.Name(), QString::fromUtf8(c.after));
        EXPECT_EQ(changes, 0);
    }
}

TEST(TWaypoint, StreamAndJSONForms) {
    TWaypoint w(52.5, 5);
    w.SetGUID(QUuid(QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}")));
    w.SetName(QStringLiteral("Sluis \"Oost\""));
    w.SetSource(TWaypointSource::wsDatabase);
    w.SetUserRenamed(true);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    w.SaveToStream(&out);
    const QByteArray bytes = out.data();
    // Position record (104 bytes), the name, the renamed byte and the source ordinal.
    ASSERT_EQ(bytes.size(), 104 + 4 + 2 * 12 + 1 + 4);
    // The last five bytes are the renamed flag, 1, and the ordinal of wsDatabase, 2, with its low
    // byte first. Reordering the enumeration would change what stored files mean.
    EXPECT_TRUE(BytesEqual(Hex("01 02 00 00 00"), bytes.right(5)));

    TWaypoint back(0, 0);
    QBuffer in;
    // The data must be set before opening: QBuffer ignores setData while it is open.
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    back.LoadFromStream(&in);
    EXPECT_EQ(back.GUID(), w.GUID());
    EXPECT_EQ(back.Name(), w.Name());
    EXPECT_EQ(back.Source(), TWaypointSource::wsDatabase);
    EXPECT_TRUE(back.UserRenamed());
    EXPECT_FALSE(back.HasChanged());

    // A source ordinal this program never writes is read as "no source".
    QByteArray odd = bytes;
    // Four bytes from the end is the low byte of the ordinal, so this turns 2 into 9. The waypoint
    // still has wsDatabase from the load before, so wsNone must come from this read.
    odd[odd.size() - 4] = 9;
    QBuffer oddIn;
    oddIn.setData(odd);
    oddIn.open(QIODevice::ReadOnly);
    back.LoadFromStream(&oddIn);
    EXPECT_EQ(back.Source(), TWaypointSource::wsNone);

    EXPECT_EQ(w.ToJSON(),
              QStringLiteral("{\"GUID\":\"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}\",\"Latitude\":52.5,"
                             "\"Longitude\":5.0,\"Altitude\":0.0,\"Name\":\"Sluis \\\"Oost\\\"\"}"));
    TWaypoint fromJson(0, 0);
    int changes = 0;
    fromJson.OnHasChanged = [&](TObject*) { ++changes; };
    fromJson.FromJSON(w.ToJSON());
    EXPECT_EQ(fromJson.GUID(), w.GUID());
    EXPECT_EQ(fromJson.Name(), w.Name());
    EXPECT_EQ(fromJson.Source(), TWaypointSource::wsNone); // not part of the JSON form
    EXPECT_EQ(changes, 1);                                 // only the name, set outside the update bracket
    fromJson.FromJSON(QStringLiteral("{\"Name\":\"\\u00e9t\\u00e9\"}"));
    EXPECT_EQ(fromJson.Name(), QString::fromUtf8("été"));
    EXPECT_NE(fromJson.ToJSON().indexOf(QStringLiteral("\"Name\":\"\\u00e9t\\u00e9\"")), -1);
}

TEST(TWaypoints, NeighboursAndLegs) {
    TWaypoints list;
    FillTrip(list);
    // A waypoint outside a list has index -1, no neighbours and zero distances, so callers need
    // not check for a list first.
    TWaypoint free(1, 1);
    EXPECT_EQ(free.Index(), -1);
    EXPECT_FALSE(free.IsFirst());
    EXPECT_FALSE(free.IsLast());
    EXPECT_EQ(free.Next(), nullptr);
    EXPECT_EQ(free.GetDistanceToLastWpt(), 0);

    TWaypoint *a = list[0], *b = list[1], *c = list[2];
    EXPECT_EQ(a->ParentList(), &list);
    EXPECT_TRUE(a->IsFirst());
    EXPECT_TRUE(c->IsLast());
    EXPECT_EQ(b->Next(), c);
    EXPECT_EQ(b->Previous(), a);
    EXPECT_FALSE(a->HasPrevious());
    EXPECT_FALSE(c->HasNext());
    EXPECT_EQ(a->GetDistanceToPrevWpt(), 0);
    EXPECT_EQ(c->GetBearingToNextWpt(), 0);
    // The expected values come from the same functions the legs are built on, so this checks which
    // points are used and in which order, not the formula. A bearing runs from the waypoint itself
    // to its neighbour.
    EXPECT_DOUBLE_EQ(a->GetDistanceToNextWpt(), LOXODROOMVERHEID(52, 4, 52.5, 4.5));
    EXPECT_DOUBLE_EQ(b->GetBearingToPrevWpt(), LOXODROOMKOERS(52.5, 4.5, 52, 4));
    EXPECT_EQ(a->GetDistanceToFirstWpt(), 0);
    EXPECT_EQ(c->GetDistanceToLastWpt(), 0);
    // With b in the middle, its two distances are the two legs and add up to the whole route.
    EXPECT_NEAR(b->GetDistanceToFirstWpt() + b->GetDistanceToLastWpt(), list.Distance(), 1e-9);
    EXPECT_NEAR(list.Distance(), LOXODROOMVERHEID(52, 4, 52.5, 4.5) + LOXODROOMVERHEID(52.5, 4.5, 53, 5),
                1e-12);

    TWaypoints one;
    one.AppendWpt(1, 2);
    EXPECT_EQ(one.Distance(), 0);
    EXPECT_FALSE(one.IsMinimal());
}

TEST(TWaypoints, InsertFindAndArrays) {
    TWaypoints list;
    // Valid positions run from 0 to Count. In an empty list, 1 is already too far and gives null.
    EXPECT_EQ(list.InsertWpt(1, 1, 1), nullptr); // beyond Count
    EXPECT_EQ(list.InsertWpt(-1, 1, 1), nullptr);
    TWaypoint* b = list.InsertWpt(0, 53.0, 5.0);
    // Two arguments insert at the front; with three, the first is the index.
    TWaypoint* a = list.InsertWpt(52.123456789, 4.0); // at the front, kept unrounded
    TWaypoint* c = list.InsertWpt(list.Count(), 54.0, 6.0);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.IndexOf(a), 0);
    EXPECT_EQ(list.IndexOf(c), 2);
    EXPECT_EQ(a->Latitude(), 52.123456789);
    EXPECT_EQ(list.ByLocation(53.0, 5.0), b);
    // Locations are compared exactly, so a difference in the seventh decimal is a miss.
    EXPECT_EQ(list.ByLocation(53.0, 5.0000001), nullptr);
    EXPECT_EQ(list.AsArray(), (std::vector<double>{52.123456789, 4.0, 53.0, 5.0, 54.0, 6.0}));
    const QPolygonF pts = list.AsPointFArray();
    ASSERT_EQ(pts.size(), 3);
    // Points hold longitude as x and latitude as y, the reverse of AsArray. They pass through
    // float, hence the cast: the plain double would differ by more than the comparison allows.
    EXPECT_EQ(pts[0], QPointF(4.0, static_cast<float>(52.123456789)));
    EXPECT_TRUE(list.IsValid());
    // One latitude at the pole makes the whole list invalid, while an empty list is valid.
    c->SetLatitude(90);
    EXPECT_FALSE(list.IsValid());
    EXPECT_TRUE(TWaypoints().IsValid());

    // Extract hands the waypoint over alive, so the test deletes it. Remove returns the index the
    // waypoint had, and the owning list disposes of it: a must not be used afterwards.
    TWaypoint* extracted = list.Extract(b);
    EXPECT_EQ(extracted, b);
    EXPECT_EQ(list.Count(), 2);
    delete extracted;
    EXPECT_EQ(list.Remove(a), 0);
    EXPECT_EQ(list.Count(), 1);
}

TEST(TWaypoints, Bounds) {
    TWaypoints list;
    const QRectF none = list.GetBounds();
    EXPECT_EQ(none.left(), 0);
    EXPECT_EQ(none.top(), 0);
    EXPECT_EQ(none.right(), 0);
    EXPECT_EQ(none.bottom(), 0);
    list.AppendWpt(52.0, 4.0);
    QRectF single = list.GetBounds();
    EXPECT_EQ(single.left(), single.right());
    EXPECT_EQ(single.top(), single.bottom());
    list.AppendWpt(53.0, 5.0);
    list.AppendWpt(52.5, 3.5);
    // The edges come from different points. Top is the largest latitude and bottom the smallest,
    // so the rectangle has a height of -1, and QRectF's isValid would reject it.
    const QRectF b = list.GetBounds();
    EXPECT_EQ(b.left(), 3.5);
    EXPECT_EQ(b.top(), 53);
    EXPECT_EQ(b.right(), 5);
    EXPECT_EQ(b.bottom(), 52);
    // Pairs of latitude and longitude, clockwise from the top left, with the first corner repeated
    // to close the outline: five pairs, ten numbers.
    EXPECT_EQ(list.GetBoundsArray(), (std::vector<double>{53, 3.5, 53, 5, 52, 5, 52, 3.5, 53, 3.5}));
}

TEST(TWaypoints, ChangeFlags) {
    TWaypoints list;
    FillTrip(list);
    EXPECT_TRUE(list.HasChanged());
    Save(list);
    EXPECT_FALSE(list.HasChanged());
    for (TWaypoint* w : list)
        EXPECT_FALSE(w->HasChanged());
    list[1]->SetLatitude(52.6); // the list's own flag stays clear
    EXPECT_TRUE(list.HasChanged());
    // Clears the flags again, so the change seen next can only come from Delete.
    Save(list);
    list.Delete(0);
    EXPECT_TRUE(list.HasChanged());
    list.SetHasChanged(false);
    EXPECT_FALSE(list.HasChanged());
}

TEST(TWaypoints, StreamFormAndCopy) {
    TWaypoints list;
    FillTrip(list);
    const QByteArray bytes = Save(list);
    // The stream opens with the number of waypoints in four bytes, low byte first.
    EXPECT_TRUE(BytesEqual(Hex("03 00 00 00"), bytes.left(4)));

    TWaypoints back;
    // Loading replaces the content: this waypoint must be gone, leaving three and not four.
    back.AppendWpt(1, 1);
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    back.LoadFromStream(&in);
    ASSERT_EQ(back.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i]->GUID(), list[i]->GUID());
        EXPECT_EQ(back[i]->Name(), list[i]->Name());
        EXPECT_EQ(back[i]->Source(), list[i]->Source());
        EXPECT_EQ(back[i]->ParentList(), &back);
    }
    EXPECT_FALSE(back.HasChanged());

    // A stream that breaks off inside the third waypoint: the first two stay, then it raises.
    QBuffer broken;
    // The third waypoint has no name and takes 113 bytes. Cutting 60 leaves 53 of them, so the
    // break falls within its record.
    broken.setData(bytes.left(bytes.size() - 60));
    broken.open(QIODevice::ReadOnly);
    TWaypoints partial;
    EXPECT_THROW(partial.LoadFromStream(&broken), EStreamError);
    EXPECT_EQ(partial.Count(), 2);

    // A count far beyond what the stream holds ends in a read error, not in a huge allocation.
    QBuffer huge;
    // This is 2147483647, the largest signed 32-bit count. The two waypoints from before must be
    // gone as well, since the list is emptied before the read fails.
    huge.setData(Hex("FF FF FF 7F"));
    huge.open(QIODevice::ReadOnly);
    EXPECT_THROW(partial.LoadFromStream(&huge), EQuillError);
    EXPECT_EQ(partial.Count(), 0);

    // Null streams are accepted and ignored.
    partial.LoadFromStream(nullptr);
    partial.SaveToStream(nullptr);

    list[0]->SetLatitude(51); // copies carry the GUIDs; the source's flags end cleared
    TWaypoints copy;
    copy.CopyFrom(&list);
    // Copying from null leaves the three waypoints as they are.
    copy.CopyFrom(nullptr);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy[0]->GUID(), list[0]->GUID());
    EXPECT_EQ(copy[0]->Latitude(), 51);
    EXPECT_FALSE(copy.HasChanged());
    EXPECT_FALSE(list[0]->HasChanged());
}

TEST(TWaypoints, CommaText) {
    TWaypoints list;
    list.AppendWpt(52.12345678, -4.5);
    list.AppendWpt(0.000001, 180);
    // Numbers use a point and no padding, and very small ones an exponent: 0.000001 becomes 1E-6,
    // which the loader has to accept.
    EXPECT_EQ(list.AsStrings(), QStringLiteral("52.12345678,-4.5,1E-6,180"));

    TWaypoints back;
    back.LoadFromString(list.AsStrings());
    ASSERT_EQ(back.Count(), 2);
    // The constructor keeps eight decimals, but the setters used in loading round to six, so a
    // trip through text is not exact. The waypoints are new ones, with GUIDs of their own, and
    // count as changed.
    EXPECT_NEAR(back[0]->Latitude(), 52.123457, 1e-12); // through the rounding setters
    EXPECT_EQ(back[0]->Longitude(), -4.5);
    EXPECT_NE(back[0]->GUID(), list[0]->GUID());
    EXPECT_TRUE(back[0]->HasChanged());
    EXPECT_EQ(back[0]->ParentList(), &back);

    TTempDir dir;
    ASSERT_TRUE(TryLogStart(dir.File(QStringLiteral("Log.txt"))));
    // Blanks separate items just as commas do, and quotes keep a comma inside one item. An odd
    // number of items loads nothing. A pair that is not numeric still adds a waypoint, without a
    // position, so "1,2,abc,4" gives two waypoints of which one has a position.
    struct TCase {
        const char* what;
        const char* text;
        int count;
        int withPosition;
    } cases[] = {
        {"blanks and quotes", " 52.5 , \"4.5\" 53 5 ", 2, 2},
        {"three numbers", "1,2,3", 0, 0},
        {"trailing comma makes an odd count", "1,2,", 0, 0},
        {"third item not a number", "1,2,abc,4", 2, 1},
        {"empty", "", 0, 0},
        {"decimal comma is not a number", "\"52,5\",4", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TWaypoints l;
        // Must be gone in each row, even where the text is refused.
        l.AppendWpt(9, 9);
        l.LoadFromString(QString::fromUtf8(c.text));
        EXPECT_EQ(l.Count(), c.count);
        int withPosition = 0;
        for (TWaypoint* w : l)
            withPosition += w->NoPositionAvailable() ? 0 : 1;
        EXPECT_EQ(withPosition, c.withPosition);
    }
    LogStop();
    // Each bad pair is logged with both its items, so the faulty text can be found.
    const QString log = QString::fromUtf8(ReadFile(dir.File(QStringLiteral("Log.txt"))));
    EXPECT_NE(
        log.indexOf(QStringLiteral("TWaypoints.LoadFromString: invalid coordination pair \"abc\"/\"4\"")),
        -1);
    EXPECT_NE(log.indexOf(QStringLiteral("invalid coordination pair \"52,5\"/\"4\"")), -1);
}

TEST(TWaypoints, Selection) {
    TWaypoints list;
    FillTrip(list);
    EXPECT_EQ(list.Selected(), nullptr);
    list.SelectAll();
    list.Select(list[1]); // already selected: nothing changes
    // Selected returns the first selected waypoint, here still the first of all, because selecting
    // an item that is already selected does not unselect the others.
    EXPECT_EQ(list.Selected(), list[0]);
    list.UnselectAll();
    list.Select(list[2]);
    // Null is ignored and does not clear the selection.
    list.Select(nullptr);
    EXPECT_EQ(list.Selected(), list[2]);
    // Selecting an unselected item makes it the only one.
    list.Select(list[1]);
    EXPECT_EQ(list.Selected(), list[1]);
    EXPECT_FALSE(list[2]->Selected());
}

TEST(TWaypoints, NonOwningListLeavesItemsAlive) {
    TWaypoint w(1, 2);
    {
        // With false the list does not own its items. The waypoint lives on the stack, so a list
        // that deleted it, in Clear or in its destructor, would corrupt memory.
        TWaypoints view(false);
        view.Add(&w);
        view.Clear();
    }
    EXPECT_EQ(w.Latitude(), 1);
}
