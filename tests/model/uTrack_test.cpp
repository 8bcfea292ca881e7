// Tracks: the ".trk" file of every version field by field and back byte for byte, the
// recorder fed with fixes at the chosen interval, route following, saving with backups and
// its failures, header-only tracks, trash and restore, and the lines handed to the chart.
#include "uTrack.h"

#include "uLogging.h"
#include "uStorageUtils.h"
#include "uTracks.h"

#include "SettingsTestSupport.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The header starts with fixed-size fields, so this sums to 106. The tests patch and compare
// stored bytes at this offset, so a change to any field before it shifts each patch that builds on
// it.
constexpr qsizetype kModifiedOffset = 14 + 4 + 80 + 8; // marker, version, GUID, created
// After the modification date come the route distance (8), the track type (4), the track distance
// (8) and three counts of 4 bytes: 106 + 40 = 146. The body starts at this offset in a file of
// version 4.
constexpr qsizetype kV4HeaderSize = kModifiedOffset + 8 + 8 + 4 + 8 + 3 * 4;

// The track is taken by non-const reference because saving alters it: SaveToStream stamps a new
// modification date, so two calls on one track need not give equal bytes.
QByteArray Write(TTrack& aTrack) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    aTrack.SaveToStream(&buffer);
    return bytes;
}

// The chart's line as the track sees it: records what the track hands over.
class TLineRecorder : public TTrackShapeLine {
public:
    struct TMarker {
        QString kind;
        double lat, lng, angle;
    };
    // Remembers which object the track names as the line's item, so that a test can check that a
    // track hands itself over when the line is attached.
    void SetItem(TObject* aItem) override { item = aItem; }
    // The flag starts true, goes false here and comes back in EndUpdate. A test that finds it true
    // afterwards knows that a begun update was also ended. It is a plain flag and does not count
    // nested updates.
    void BeginUpdate() override { ready = false; }
    void EndUpdate() override { ready = true; }
    // Drops the points but leaves the markers, so markers pile up over repeated rebuilds. A test
    // that counts markers has to draw once, or empty the vector itself.
    void Clear() override { points.clear(); }
    void Add(double aLat, double aLng, double aAltitude) override {
        points.push_back({aLat, aLng});
        // The track must hand over this fixed altitude with each point. Because the check sits in
        // the fake, each test that draws a line makes it too.
        EXPECT_EQ(aAltitude, -9999);
    }
    int Count() const override { return static_cast<int>(points.size()); }
    // at() throws on an index outside the points, so a wrong index from the track fails the test
    // instead of reading stray memory.
    double PointLat(int i) const override { return points.at(i).Lat; }
    double PointLng(int i) const override { return points.at(i).Lng; }
    void Update() override { ++updates; }
    void AddTriangleMarker(double aLat, double aLng, int aWidth, int aHeight, int, int,
                           double aAngle) override {
        // The sizes are checked here and not stored. The two unnamed int parameters are ignored,
        // so no test depends on them.
        EXPECT_EQ(aWidth, 14);
        EXPECT_EQ(aHeight, 14);
        markers.push_back({"triangle", aLat, aLng, aAngle});
    }
    void AddFadingEllipseMarker(double aLat, double aLng, int aStartSize, int aMaxSize,
                                int aOpacity) override {
        EXPECT_EQ(aStartSize, 4);
        EXPECT_EQ(aMaxSize, 100);
        EXPECT_EQ(aOpacity, 90);
        // An ellipse has no direction, so its angle is stored as 0 to fill the shared marker
        // record.
        markers.push_back({"ellipse", aLat, aLng, 0});
    }

    TObject* item = nullptr;
    bool ready = true;
    int updates = 0;
    std::vector<TGeoPointF> points;
    std::vector<TMarker> markers;
};

// A tracks folder with its collection, listing nothing yet.
struct TTrackFolder {
    TTrackFolder() {
        Tracks = std::make_unique<TTracks>(nullptr);
        Tracks->SetRootDir(Dir.Path());
    }
    QString File(const QString& aName) const { return Dir.File(aName); }
    // Dir is declared before Tracks on purpose. Members are built in this order and destroyed in
    // reverse, so the folder exists before the constructor points the collection at it, and the
    // collection is gone before the folder is.
    TTempDir Dir;
    std::unique_ptr<TTracks> Tracks;
};

// A track of the folder on the given file, its header loaded (as the list holds it).
std::unique_ptr<TTrack> Listed(TTrackFolder& aFolder, const QString& aName, bool aWithBody = false) {
    auto track = std::make_unique<TTrack>();
    // The parent must be set before loading, because a bare file name is looked up in the folder
    // of the parent's collection. The returned pointer owns the track; the collection does not
    // list it, and it must outlive the track.
    track->SetParent(aFolder.Tracks.get());
    track->SetFilename(aName);
    track->LoadFromFile(aWithBody);
    return track;
}

TTrack* StartedRecorder(TTrackFolder& aFolder, int aInterval) {
    TTrack* track = aFolder.Tracks->Add();
    // Interval and recording flag are set before Start, which starts the timer only when recording
    // is enabled. The test that starts without recording sees an idle timer.
    track->SetRecordingInterval(aInterval);
    track->SetRecordingEnabled(true);
    track->Start();
    return track;
}

} // namespace

TEST(TTrack, EveryFileVersionReadsFieldByField) {
    struct Case {
        int version;
        // The flags tell which header fields a version has. They only add up: version 2 brings the
        // route distance, 3 the type and track distance, 4 the counts. Where a flag is false, the
        // getter is expected to give its default.
        bool hasRouteDistance, hasTypeAndDistance, hasCounts;
    } cases[] = {{0, false, false, false},
                 {1, false, false, false},
                 {2, true, false, false},
                 {3, true, true, false},
                 {4, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        TTempDir dir;
        const QString file = dir.Write("t.trk", ReadFixture(QString("track_v%1.trk").arg(c.version)));
        TTrack fresh;
        TTrack t;
        // This track has no parent, so it needs the full path.
        t.SetFilename(file);
        t.LoadFromFile(true);
        EXPECT_EQ(t.Version(), c.version);
        EXPECT_FALSE(t.IsNew());
        EXPECT_FALSE(t.GetHasChanged());
        EXPECT_TRUE(t.BodyLoaded());
        if (c.version > 0) {
            EXPECT_EQ(t.VersionIdentifier(), "#ver#");
            EXPECT_EQ(GUIDToString(t.GUID()), "{7A000000-0000-0000-0000-0000000000A1}");
            // Dates are days with the time as a fraction, so .25 is six hours. The fractions used
            // here are exact in binary, which is why plain equality is enough.
            EXPECT_EQ(t.DateCreated(), 45500.25);
            EXPECT_EQ(t.DateModified(), 45501.5);
        } else {
            EXPECT_EQ(t.VersionIdentifier(), "");
            // A version 0 file carries no GUID, so the track must still end up with one of its
            // own; its value cannot be predicted, only that it is not null.
            EXPECT_FALSE(t.GUID().isNull());
        }
        EXPECT_EQ(t.TrackType(), c.hasTypeAndDistance ? TTrackType::tsTrackRecording : TTrackType::tsTrack);
        // These are the counts from the header, not those of the loaded lists. For versions 0 to 3
        // they stay 0 although the body checked below holds 2 waypoints, 3 route points and 3
        // track points.
        EXPECT_EQ(t.WaypointsCount(), c.hasCounts ? 2 : 0);
        EXPECT_EQ(t.RoutepointsCount(), c.hasCounts ? 3 : 0);
        EXPECT_EQ(t.TrackpointsCount(), c.hasCounts ? 3 : 0);
        EXPECT_EQ(t.RouteDistance(), c.hasRouteDistance ? 12.5 : 0);
        EXPECT_EQ(t.Title(), "Rondje Markermeer");
        EXPECT_EQ(t.Description(), "Met de Zwaluw");
        EXPECT_EQ(t.StartDateTime(), 45500.5);
        EXPECT_EQ(t.MapImage().size(), QSize(2, 2));
        ASSERT_EQ(t.Waypoints()->Count(), 2);
        EXPECT_EQ(t.Waypoints()->Items(1)->Name(), "Enkhuizen");
        ASSERT_EQ(t.RoutePoints()->Count(), 3);
        EXPECT_EQ(t.RoutePoints()->Legs()->Count(), 2);
        ASSERT_EQ(t.TrackPoints()->Count(), 3);
        // After loading, the cursor stands on the last track point, as if that fix had just come
        // in.
        EXPECT_EQ(t.TrackPoints()->Cursor(), t.TrackPoints()->Items(2));
        EXPECT_EQ(t.TrackPoints()->Items(1)->XTE(), -0.25);
        EXPECT_EQ(t.TrackPoints()->Items(1)->ATD(), 30);
        // The distance is 75 for versions without a stored distance too, so with the body loaded
        // it must come from the points.
        EXPECT_EQ(t.TrackpointsDistance(), 75);
        EXPECT_EQ(t.Speed(), 4);
        EXPECT_EQ(t.EndDateTime(), 45501.0);
        EXPECT_TRUE(t.Recorded());
        if (c.version == 0) {
            EXPECT_EQ(t.Notes()->Version(), 0);
            EXPECT_EQ(t.Notes()->Name(), "Oude laag");
            // The accented letter and the euro sign show that the old log is decoded properly;
            // plain ASCII lines would pass with a wrong decoding as well.
            EXPECT_EQ(t.Log(), QStringList({QString::fromUtf8("Koffie in café"),
                                            QString::fromUtf8("Havengeld € 12")}));
        } else {
            EXPECT_EQ(t.Notes()->Version(), 1);
            EXPECT_EQ(t.Notes()->Name(), "Havens");
            EXPECT_EQ(t.Log(), QStringList({"Vertrokken uit Hoorn", "Aangekomen in Enkhuizen"}));
        }
        EXPECT_EQ(t.Notes()->Count(), 2);
    }
}

TEST(TTrack, EveryVersionWritesBackAsTheNewestWithTheSameBody) {
    for (int version : {1, 2, 3, 4}) {
        SCOPED_TRACE(version);
        const QByteArray stored = ReadFixture(QString("track_v%1.trk").arg(version));
        QBuffer in;
        in.setData(stored);
        in.open(QIODevice::ReadOnly);
        TTrack t;
        const std::int32_t probed = GetStreamVersion(in);
        // The probe reads from the stream, while LoadFromStream expects it at the very start,
        // marker included. Without this step the header would be read from the wrong place.
        in.seek(0);
        EXPECT_EQ(probed, version);
        t.LoadFromStream(&in, true, probed);
        const QByteArray written = Write(t);
        // Header size by version: 106 + 8 for the modification date is 114, the route distance
        // makes 122, type and distance 134, the three counts 146. The 0 only fills index 0, as
        // version 0 is not in this loop.
        const qsizetype storedHeader = QList<qsizetype>{0, 114, 122, 134, 146}[version];
        // Only the parts behind the headers are compared, since a header from an older version
        // grows to 146 bytes when it is written back.
        EXPECT_TRUE(BytesEqual(stored.mid(storedHeader), written.mid(kV4HeaderSize)));
        if (version == 4) {
            // Byte for byte but for the moment of writing.
            QByteArray expected = stored;
            // The new modification date is copied into the expected bytes, because it is the one
            // field that must differ from the stored file.
            expected.replace(kModifiedOffset, 8, written.mid(kModifiedOffset, 8));
            EXPECT_TRUE(BytesEqual(expected, written));
            EXPECT_GT(t.DateModified(), 45501.5);
        }
        // What a newest file holds of older headers reads back the same.
        QBuffer again;
        again.setData(written);
        again.open(QIODevice::ReadOnly);
        TTrack u;
        u.LoadFromStream(&again, true, 4);
        EXPECT_EQ(u.GUID(), t.GUID());
        EXPECT_EQ(u.DateCreated(), t.DateCreated());
        // This holds for files of versions 1 to 3 as well, whose headers had no counts: writing
        // fills them in from the loaded body.
        EXPECT_EQ(u.RoutepointsCount(), 3);
        EXPECT_EQ(u.TrackType(), t.TrackType());
    }
}

TEST(TTrack, VersionZeroFileWritesItsLogAsUTF8AndItsNotesAsTheNewestRecord) {
    QBuffer in;
    in.setData(ReadFixture("track_v0.trk"));
    in.open(QIODevice::ReadOnly);
    TTrack t;
    t.LoadFromStream(&in, true, 0);
    const QByteArray written = Write(t);
    // The log is the last part of the file, and each line ends with CR LF, the last one included.
    // The encoded text takes two bytes for the é and three for the euro sign.
    EXPECT_TRUE(written.endsWith(QString::fromUtf8("Koffie in café\r\nHavengeld € 12\r\n").toUtf8()));
    QBuffer again;
    again.setData(written);
    again.open(QIODevice::ReadOnly);
    TTrack u;
    const std::int32_t probed = GetStreamVersion(again);
    again.seek(0);
    u.LoadFromStream(&again, true, probed);
    EXPECT_EQ(u.Version(), 4);
    EXPECT_EQ(u.Notes()->Version(), 1);
    EXPECT_EQ(u.Notes()->Name(), "Oude laag");
    EXPECT_EQ(u.Log(), t.Log());
}

TEST(TTrack, HeaderOnlyLoadLeavesTheBodyOutAndAVersionAboveFourReadsAsFour) {
    QByteArray stored = ReadFixture("track_v4.trk");
    // The version number sits right behind the 14-byte marker, lowest byte first, so these bytes
    // make it 7 while the layout stays that of version 4.
    stored.replace(14, 4, Hex("07 00 00 00"));
    QBuffer in;
    in.setData(stored);
    in.open(QIODevice::ReadOnly);
    TTrack t;
    t.LoadFromStream(&in, false, 7);
    // The number found in the file is kept as it is, even though the fields are read by the layout
    // of version 4.
    EXPECT_EQ(t.Version(), 7);
    EXPECT_EQ(t.Title(), "Rondje Markermeer");
    EXPECT_FALSE(t.BodyLoaded());
    EXPECT_EQ(t.TrackPoints()->Count(), 0);
    EXPECT_TRUE(t.Recorded()); // from the header count
    // With no track points in memory there is no last fix to take the end from, so the end falls
    // back to the start.
    EXPECT_EQ(t.EndDateTime(), t.StartDateTime());
}

TEST(TTrack, DamagedFilesRaiseForListedTracksOnlyAndAreLogged) {
    const QByteArray good = ReadFixture("track_v4.trk");
    QByteArray hugeCount = good;
    // The offset skips the modification date, route distance, type, track distance and the first
    // two counts: 106 + 36 = 142, the last count of the header. The bytes are 0x000F4240 with the
    // lowest byte first.
    hugeCount.replace(kModifiedOffset + 8 + 8 + 4 + 8 + 8, 4, Hex("40 42 0F 00")); // 1,000,000 track points
    QByteArray badType = good;
    // Offset 122, right behind the route distance, holds the track type; 9 is not a type the
    // loader accepts.
    badType.replace(kModifiedOffset + 8 + 8, 4, Hex("09 00 00 00"));
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut in the track points", good.left(2500)}, {"cut in the header", good.left(60)},
        {"header count beyond the file", hugeCount},  {"unknown track type", badType},
        {"marker without a version", good.left(14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLogCapture log;
        TTrackFolder folder;
        WriteFile(folder.File("bad.trk"), c.bytes);
        auto listed = std::make_unique<TTrack>();
        listed->SetParent(folder.Tracks.get());
        listed->SetFilename("bad.trk");
        // A track with a parent passes the failure on, so the collection's caller can react. The
        // failed load must not mark it as changed either, or a later save could replace the file
        // with a half-read track.
        EXPECT_THROW(listed->LoadFromFile(true), std::exception);
        EXPECT_FALSE(listed->GetHasChanged());

        TTrack free;
        free.SetFilename(folder.File("bad.trk"));
        // The same bytes in a track without a parent: the error ends up in the log and the caller
        // sees no exception.
        EXPECT_NO_THROW(free.LoadFromFile(true));
        EXPECT_TRUE(
            log.Text().contains("TTrack.LoadFromFile: error loading file '" + folder.File("bad.trk") + "'"));
        EXPECT_TRUE(log.Text().contains("TTrack.LoadFromStream: error loading stream for"));
    }
}

TEST(TTrack, MissingFileIsAWarningAndKeepsTheHeader) {
    TLogCapture log;
    TTrackFolder folder;
    TTrack t;
    t.SetParent(folder.Tracks.get());
    t.SetTitle("Weg");
    t.SetFilename("weg.trk");
    EXPECT_NO_THROW(t.LoadFromFile(true));
    // The title was set before the load and must survive it, since a missing file offers nothing
    // to replace the header with.
    EXPECT_EQ(t.Title(), "Weg");
    EXPECT_TRUE(log.Text().contains("TTrack.LoadFromFile: file missing '" + folder.File("weg.trk") +
                                    "' (title 'Weg', header-routepointcount 0)"));
}

TEST(TTrack, NewTrackDefaults) {
    TTrack t;
    EXPECT_EQ(t.Version(), 4);
    EXPECT_TRUE(t.IsNew());
    EXPECT_FALSE(t.GUID().isNull());
    EXPECT_FALSE(t.Title().isEmpty());
    EXPECT_EQ(t.TrackType(), TTrackType::tsTrack);
    EXPECT_EQ(t.RecordingInterval(), 1);
    EXPECT_FALSE(t.RecordingTimer().isActive());
    // The interval is in minutes and the timer in milliseconds: 1 minute gives 60000. The timer is
    // set up but does not run before recording starts.
    EXPECT_EQ(t.RecordingTimer().interval(), 60000);
    EXPECT_FALSE(t.RecordingEnabled());
    // A new track gives itself a GUID and a title, and neither may count as a change.
    EXPECT_FALSE(t.GetHasChanged());
    EXPECT_TRUE(t.TrackingStates().IsEmpty());
    EXPECT_EQ(t.Tag(), 0);
    EXPECT_TRUE(t.Notes()->CanDelete());
    EXPECT_TRUE(t.Notes()->CanEditStructure());
    EXPECT_FALSE(t.Notes()->SaveAfterChange);
    EXPECT_EQ(TTrackMoB().TrackType(), TTrackType::tsTrackMoB);
    EXPECT_EQ(TTrackRecording().TrackType(), TTrackType::tsTrackRecording);
}

// ---- the recorder -------------------------------------------------------------------------

TEST(TTrack, IntervalZeroRecordsEveryFixWhileTrackingAndNotPaused) {
    TTrackFolder folder;
    TTrack* t = StartedRecorder(folder, 0);
    TLineRecorder line;
    t->SetTrackShape(&line);
    EXPECT_EQ(line.item, t);
    // One fix a minute, as 1/1440 is a minute in days, each 0.01 degree further north.
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(t->AddTrackPoint(45500 + i / 1440.0, 52 + i * 0.01, 5, 6, 0, 1), nullptr);
    EXPECT_EQ(t->TrackPoints()->Count(), 5);
    EXPECT_EQ(t->TrackPoints()->Items(3)->DateTimeUTC(), 45500 + 3 / 1440.0);
    EXPECT_EQ(t->TrackPoints()->Items(3)->Speed(), 6);
    // One degree of latitude is 60 nautical miles, so 0.01 degree is 0.6. Five points have four
    // gaps, which gives 2.4.
    EXPECT_NEAR(t->TrackpointsDistance(), 4 * 0.6, 1e-9);

    t->Pause();
    EXPECT_EQ(t->AddTrackPoint(45501, 52.1, 5, 6, 0, 1), nullptr);
    EXPECT_EQ(t->TrackPoints()->Count(), 5);
    // A fix that comes in during a pause is not kept for later either, so Stop could not add it to
    // the track afterwards.
    EXPECT_EQ(t->PendingFix(), nullptr);
    t->Resume();
    EXPECT_NE(t->AddTrackPoint(45502, 52.2, 5, 6, 0, 1), nullptr);
    EXPECT_EQ(t->TrackPoints()->Count(), 6);
    // The line on the chart followed every fix, the paused one too.
    EXPECT_EQ(line.points.size(), 7u);
}

TEST(TTrack, IntervalOneRecordsOneFixPerTickAndTheLastPendingFixAtStop) {
    TTrackFolder folder;
    TTrack* t = StartedRecorder(folder, 1);
    EXPECT_TRUE(t->RecordingTimer().isActive());
    EXPECT_EQ(t->RecordingTimer().interval(), 60000);
    // fixes every ten seconds; the timer ticks after every sixth
    std::vector<int> recorded;
    // A step of 10/86400 day is ten seconds. Calling the tick handler by hand replaces a minute of
    // waiting; the real timer cannot fire here, as the loop never returns to the event loop.
    for (int i = 0; i < 20; ++i) {
        // The tick comes before fix i, so fixes 6, 12 and 18 find the recorder ready. Fix 0 is
        // recorded without a tick, because the track is still empty.
        if (i > 0 && i % 6 == 0)
            t->DoTimerRecordingSpeed(t);
        if (t->AddTrackPoint(45500 + i * 10 / 86400.0, 52 + i * 0.001, 5, 5, 0, 0))
            recorded.push_back(i);
    }
    // The fixes in between returned null and were held as the pending fix, each replacing the one
    // before. After fix 18, only fix 19 is left waiting.
    EXPECT_EQ(recorded, (std::vector<int>{0, 6, 12, 18}));
    ASSERT_NE(t->PendingFix(), nullptr);
    EXPECT_EQ(t->PendingFix()->Latitude(), 52.019);
    t->Pause();
    t->AddTrackPoint(45501, 60, 5, 5, 0, 0);
    EXPECT_EQ(t->PendingFix()->Latitude(), 52.019); // a paused fix leaves the pending one alone
    t->Stop();
    // The four recorded fixes plus the pending one, which Stop adds even though the track was
    // paused. Without this the track would end up to a whole interval too early.
    EXPECT_EQ(t->TrackPoints()->Count(), 5);
    EXPECT_EQ(t->TrackPoints()->Items(4)->Latitude(), 52.019);
    EXPECT_EQ(t->PendingFix(), nullptr);
    EXPECT_FALSE(t->RecordingTimer().isActive());
    EXPECT_TRUE(t->TrackingStates().IsEmpty());
    // All points lie on one meridian, so skipped fixes do not shorten the distance: 19 steps of
    // 0.001 degree, each 0.06 nautical mile, make 1.14.
    EXPECT_NEAR(t->TrackpointsDistance(), 19 * 0.06, 1e-9);
}

TEST(TTrack, TheIntervalTimerTicksOnTheEventLoop) {
    TTrackFolder folder;
    TTrack* t = StartedRecorder(folder, 1);
    t->AddTrackPoint(45500, 52, 5, 5, 0, 0);
    // The first fix used up the chance to record, so this one is held back until the timer ticks.
    EXPECT_EQ(t->AddTrackPoint(45500.001, 52.01, 5, 5, 0, 0), nullptr);
    // A shorter timer stands in for the minute: the tick handler is the timer's own.
    const_cast<QTimer&>(t->RecordingTimer()).setInterval(10);
    EXPECT_TRUE(WaitFor([&] { return t->CanRecordTrackpoint(); }));
    EXPECT_NE(t->AddTrackPoint(45500.002, 52.02, 5, 5, 0, 0), nullptr);
    // Recording a fix closes the gate again. The short timer cannot reopen it before this check,
    // because its tick needs the event loop to run.
    EXPECT_FALSE(t->CanRecordTrackpoint());
}

TEST(TTrack, RecordingDisabledKeepsOnlyTheLatestFixAndAnIdleTrackNothing) {
    TTrackFolder folder;
    TTrack* t = folder.Tracks->Add();
    EXPECT_EQ(t->AddTrackPoint(45500, 52, 5, 5, 0, 0), nullptr);
    EXPECT_EQ(t->TrackPoints()->Count(), 0);
    EXPECT_FALSE(t->GetHasChanged());
    t->Start();
    EXPECT_FALSE(t->RecordingTimer().isActive()); // not without recording
    for (int i = 0; i < 4; ++i)
        t->AddTrackPoint(45500 + i, 52 + i, 5, 5, 0, 0);
    // Each fix replaces the previous one, so four fixes leave one point, the last at 52 + 3 = 55.
    // The position stays current while the track does not grow, and the distance stays 0.
    ASSERT_EQ(t->TrackPoints()->Count(), 1);
    EXPECT_EQ(t->TrackPoints()->Items(0)->Latitude(), 55);
    EXPECT_EQ(t->TrackPoints()->Cursor(), t->TrackPoints()->Items(0));
    EXPECT_EQ(t->TrackpointsDistance(), 0);
}

TEST(TTrack, RecordingIntervalChangesKeepTheTimerStateAsTheRuleSays) {
    TTrack t;
    t.SetRecordingEnabled(true);
    t.Start();
    ASSERT_TRUE(t.RecordingTimer().isActive());
    t.SetRecordingInterval(5);
    EXPECT_TRUE(t.RecordingTimer().isActive());
    // A running timer carries on with the new interval: 5 minutes are 300000 ms.
    EXPECT_EQ(t.RecordingTimer().interval(), 300000);
    EXPECT_FALSE(t.CanRecordTrackpoint());
    t.SetRecordingInterval(0);
    // Interval 0 needs no timer, since each fix may be recorded without waiting for a tick.
    EXPECT_FALSE(t.RecordingTimer().isActive());
    EXPECT_TRUE(t.CanRecordTrackpoint());
    t.SetRecordingInterval(2); // it was not running: stays stopped
    EXPECT_FALSE(t.RecordingTimer().isActive());
    t.Stop();
}

TEST(TTrack, ManOverboardLineRunsFromTheShipToTheFirstRoutePoint) {
    TTrackFolder folder;
    TTrackMoB* mob = folder.Tracks->AddMoB();
    EXPECT_FALSE(mob->RecordingEnabled());
    EXPECT_EQ(mob->RecordingInterval(), 0);
    // The first route point is the spot where the line must end; the ship's position comes later,
    // from the fixes.
    mob->RoutePoints()->AppendWpt(52.01, 5.0);
    mob->RoutePoints()->DetermineLegs();
    TLineRecorder line;
    mob->SetMoBShape(&line);
    mob->UpdateMoBShape();
    EXPECT_TRUE(line.points.empty()); // no ship position yet
    EXPECT_TRUE(line.markers.empty());
    mob->SetRecordingEnabled(true);
    mob->Start();
    // This state is added to the set at Start and, unlike the tracking states of an ordinary
    // track, is still there after Stop.
    EXPECT_TRUE(mob->TrackingStates().Contains(TTrackingState::tsMoB));
    // The first fix gives the track a ship position, so from now on the line has both its ends.
    mob->AddTrackPoint(45500, 52.0, 5.01, 1, 0, 0);
    mob->UpdateMoBShape();
    ASSERT_EQ(line.points.size(), 2u);
    EXPECT_TRUE(line.ready);
    ASSERT_EQ(line.markers.size(), 2u);
    EXPECT_EQ(line.markers[0].kind, "triangle");
    EXPECT_EQ(line.markers[0].lat, 52.01);
    // bearing from the ship (east of the spot) towards the spot: north-west
    EXPECT_EQ(line.markers[0].angle, -std::round(GreatCircleBearing(52.0, 5.01, 52.01, 5.0)));
    // Bearings west of north are negative here rather than counted up to 360. The minus sign in
    // the expected angle therefore turns this one into a positive angle.
    EXPECT_LT(GreatCircleBearing(52.0, 5.01, 52.01, 5.0), 0);
    EXPECT_EQ(line.markers[1].kind, "ellipse");
    mob->Stop();
    EXPECT_TRUE(mob->TrackingStates().Contains(TTrackingState::tsMoB));
}

TEST(TTrack, ShapesAreRebuiltFromThePointsExceptTheTrackLineWhileTracking) {
    TTrack t;
    TLineRecorder route, track;
    t.SetRouteShape(&route);
    t.SetTrackShape(&track);
    t.RoutePoints()->AppendWpt(52, 5);
    t.RoutePoints()->AppendWpt(53, 5);
    // The point is created with new and handed to the list; the test does not delete it.
    t.TrackPoints()->AddPoint(new TTrackpoint(52.1, 5));
    t.UpdateShapes();
    EXPECT_EQ(route.points.size(), 2u);
    EXPECT_EQ(track.points.size(), 1u);
    EXPECT_EQ(route.updates, 1);
    EXPECT_TRUE(route.ready);
    t.Start();
    t.TrackPoints()->AddPoint(new TTrackpoint(52.2, 5));
    // While tracking, the line is fed by AddTrackPoint with each incoming fix, so a rebuild from
    // the points is skipped. The point put straight into the list therefore shows up only after
    // Stop.
    t.UpdateTrackShape();
    EXPECT_EQ(track.points.size(), 1u);
    t.Stop();
    t.UpdateTrackShape();
    EXPECT_EQ(track.points.size(), 2u);
    // Clearing the track must empty the line on the chart too, and it counts as a change that has
    // to be saved.
    t.ClearTrack();
    EXPECT_TRUE(track.points.empty());
    EXPECT_TRUE(t.GetHasChanged());
}

// ---- route following ----------------------------------------------------------------------

TEST(TTrack, RouteFollowingMovesTheIntendedPointAndMeasuresWhatIsLeft) {
    TTrack t;
    std::vector<TWaypoint*> events;
    t.OnIntendedRoutepointChanged = [&](TObject* Sender, TWaypoint* aWpt) {
        EXPECT_EQ(Sender, &t);
        events.push_back(aWpt);
    };
    // On an empty route there is no first point to choose, so no event may be sent and the
    // distance to go is 0.
    t.SetFirstRoutepoint();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(t.DistanceToGo(52, 5), 0);
    // The three points lie on one meridian, half a degree or 30 nautical miles apart, so the
    // distances below can be worked out by hand: 60 in all.
    TWaypoint* a = t.RoutePoints()->AppendWpt(52.0, 5.0);
    TWaypoint* b = t.RoutePoints()->AppendWpt(52.5, 5.0);
    TWaypoint* c = t.RoutePoints()->AppendWpt(53.0, 5.0);
    // The legs must be worked out before distances along the route are asked for, as these are
    // sums of leg lengths.
    t.RoutePoints()->DetermineLegs();
    t.SetFirstRoutepoint();
    EXPECT_EQ(events, std::vector<TWaypoint*>{a});
    EXPECT_TRUE(t.IsApproachingRoute());
    // Approaching: the whole route whatever the position.
    EXPECT_DOUBLE_EQ(t.DistanceToGo(40, 1), 60);
    t.SetNextRoutepoint();
    EXPECT_FALSE(t.IsApproachingRoute());
    // To b, then the leg b → c.
    EXPECT_DOUBLE_EQ(t.DistanceToGo(52.25, 5.0), 15 + 30);
    t.SetNextRoutepoint();
    EXPECT_DOUBLE_EQ(t.DistanceToGo(52.75, 5.0), 15);
    // Stepping past the last point clears the intended point. That is reported too, as the nullptr
    // at the end of the event list; the next call finds nothing to leave and sends nothing.
    t.SetNextRoutepoint();
    EXPECT_EQ(t.RoutePoints()->IntendedRoutepoint(), nullptr);
    t.SetNextRoutepoint(); // nothing without an intended point
    EXPECT_EQ(events, (std::vector<TWaypoint*>{a, b, c, nullptr}));
    t.SetFirstRoutepoint();
    // Stepping back from the first point also leaves no intended point, instead of staying on the
    // first one.
    t.SetPreviousRoutepoint();
    EXPECT_EQ(t.RoutePoints()->IntendedRoutepoint(), nullptr);

    EXPECT_EQ(t.RouteDistanceToWpt(nullptr), 0);
    EXPECT_EQ(t.RouteDistanceToWpt(a), 0);
    EXPECT_DOUBLE_EQ(t.RouteDistanceToWpt(b), 30);
    EXPECT_DOUBLE_EQ(t.RouteDistanceToWpt(c), 60);
    // This point has the same coordinates as b, yet gives 0: a waypoint is found by identity, not
    // by position.
    TWaypoint stranger(52.5, 5.0);
    EXPECT_EQ(t.RouteDistanceToWpt(&stranger), 0);
    EXPECT_EQ(t.DistanceToGo(), 0); // no cursor

    // Recorded fixes carry their place beside the route.
    t.SetRecordingEnabled(true);
    t.SetRecordingInterval(0);
    t.Start();
    // The fix lies a quarter of a degree past a, 15 nautical miles along the first leg, and 0.01
    // degree east of it. That gives an ATD near 15 and an XTE that is not 0.
    TTrackpoint* p = t.AddTrackPoint(45500, 52.25, 5.01, 5, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->XTE(), 0);
    EXPECT_NEAR(p->ATD(), 15, 0.01);
    EXPECT_DOUBLE_EQ(t.DistanceToGo(), 60); // still approaching
    t.Stop();
    EXPECT_EQ(t.RoutePoints()->IntendedRoutepoint(), nullptr);
}

// ---- saving -------------------------------------------------------------------------------

TEST(TTrack, SavingWithBackupKeepsThePreviousFileAndReplacesAnOlderBackup) {
    TTrackFolder folder;
    TTrack* t = folder.Tracks->Add();
    t->SetTitle("Dagtocht");
    // An empty file name lets the track choose its own, here from the title. This first save has
    // no earlier file to back up.
    ASSERT_TRUE(t->SaveToFile(QString(), true));
    EXPECT_EQ(t->Filename(), "Dagtocht.trk");
    const QByteArray first = ReadFile(folder.File("Dagtocht.trk"));
    t->SetDescription("tweede");
    // The file from the first save becomes the backup before the new text takes its place; the
    // third save must then replace that backup rather than stumble over it.
    ASSERT_TRUE(t->SaveToFile(QString(), true));
    EXPECT_TRUE(BytesEqual(first, ReadFile(folder.File("Dagtocht.bkp"))));
    const QByteArray second = ReadFile(folder.File("Dagtocht.trk"));
    t->SetDescription("derde");
    ASSERT_TRUE(t->SaveToFile(QString(), true));
    EXPECT_TRUE(BytesEqual(second, ReadFile(folder.File("Dagtocht.bkp"))));
    EXPECT_FALSE(t->GetHasChanged());
    auto reread = Listed(folder, "Dagtocht.trk", true);
    EXPECT_EQ(reread->Description(), "derde");
    // No temporary file is left behind.
    EXPECT_EQ(QDir(folder.Dir.Path()).entryList(QDir::Files).size(), 2);
}

TEST(TTrack, ACopyOutsideTheCollectionSavesToItsOwnFileWithABackup) {
    TTrackFolder folder;
    TTrack* listed = folder.Tracks->Add();
    listed->SetTitle("Kopie");
    // Saved without a backup, so the backup found further down can only come from the copy's own
    // save.
    ASSERT_TRUE(listed->SaveToFile(QString(), false));
    const QByteArray first = ReadFile(folder.File("Kopie.trk"));
    // Only a copy read from a full file name may write itself; a listed one goes through
    // its collection, and a bare name would land wherever the process happens to be.
    EXPECT_FALSE(listed->SaveToOwnFile(true));
    TTrack bare;
    bare.SetFilename("Kopie.trk");
    EXPECT_FALSE(bare.SaveToOwnFile(true));

    TTrack copy;
    // The copy has no parent and holds the full path, the one combination in this test that may
    // save to its own file.
    copy.SetFilename(folder.File("Kopie.trk"));
    copy.LoadFromFile(true);
    ASSERT_TRUE(copy.BodyLoaded());
    copy.SetDescription("hersteld");
    ASSERT_TRUE(copy.SaveToOwnFile(true));
    EXPECT_TRUE(BytesEqual(first, ReadFile(folder.File("Kopie.bkp"))));
    EXPECT_FALSE(copy.HasChanged());
    EXPECT_EQ(Listed(folder, "Kopie.trk")->Description(), "hersteld");
    EXPECT_EQ(QDir(folder.Dir.Path()).entryList(QDir::Files).size(), 2);
}

TEST(TTrack, SaveFailuresAreReportedAndLeaveTheOldFileAsItWas) {
    TLogCapture log;
    TTrackFolder folder;
    TTrack* t = folder.Tracks->Add();
    t->SetTitle("Vast");
    ASSERT_TRUE(t->SaveToFile(QString(), true));
    const QByteArray before = ReadFile(folder.File("Vast.trk"));

    // The backup cannot be made: a folder stands where it would go.
    QDir(folder.Dir.Path()).mkpath("Vast.bkp/inhoud");
    t->SetDescription("nieuw");
    // The folder in the backup's place is not empty, so it cannot be removed like an old backup
    // file. The save then has to stop before it touches the track's file, and the change stays
    // marked for a later try.
    EXPECT_FALSE(t->SaveToFile(QString(), true));
    EXPECT_TRUE(t->GetHasChanged());
    EXPECT_TRUE(BytesEqual(before, ReadFile(folder.File("Vast.trk"))));
    EXPECT_TRUE(log.Text().contains("TTrack.SaveToFile: unable to remove the old backup"));

    // The target cannot be written: it is a folder.
    QDir(folder.Dir.Path()).mkpath("Bezet.trk");
    // No backup is asked for, so the save gets past that step and fails at the target itself.
    EXPECT_FALSE(t->SaveToFile(folder.File("Bezet.trk"), false));
    EXPECT_TRUE(log.Text().contains("TTrack.SaveToFile: unable to write '" + folder.File("Bezet.trk")));

    // The folder is gone.
    EXPECT_FALSE(t->SaveToFile(folder.File("weg/Vast.trk"), false));
    EXPECT_TRUE(log.Text().contains("TTrack.SaveToFile: folder not found '" + folder.File("weg") + "'"));
    EXPECT_TRUE(t->GetHasChanged());

    // Without a collection nothing is saved.
    TTrack free;
    // Even a full path does not help here: SaveToFile needs a parent collection.
    EXPECT_FALSE(free.SaveToFile(folder.File("vrij.trk"), false));
    EXPECT_FALSE(QFileInfo::exists(folder.File("vrij.trk")));
}

TEST(TTrack, TitlesWithForbiddenCharactersKeepTheirSanitizedNameAndBackups) {
    TTrackFolder folder;
    TTrack* t = folder.Tracks->Add();
    t->SetTitle("12:30 Hoorn/Enkhuizen");
    ASSERT_TRUE(t->SaveToFile(QString(), true));
    // The colon and the slash each become an underscore in the file name.
    EXPECT_EQ(t->Filename(), "12_30 Hoorn_Enkhuizen.trk");
    t->SetDescription("x");
    ASSERT_TRUE(t->SaveToFile(QString(), true));
    // The title never equals the file name here, so the save must recognise its own file by the
    // cleaned name. Otherwise each save would see its own file as a clash and move to a new name.
    EXPECT_EQ(t->Filename(), "12_30 Hoorn_Enkhuizen.trk");
    EXPECT_TRUE(QFileInfo::exists(folder.File("12_30 Hoorn_Enkhuizen.bkp")));

    // A new title gives a new file; the old one goes only once the new one is complete.
    t->SetTitle("Terug");
    ASSERT_TRUE(t->SaveToFile(QString(), true));
    EXPECT_EQ(t->Filename(), "Terug.trk");
    EXPECT_FALSE(QFileInfo::exists(folder.File("12_30 Hoorn_Enkhuizen.trk")));
    EXPECT_TRUE(QFileInfo::exists(folder.File("Terug.trk")));

    // A numbered name stays the track's name at later saves.
    TTrack* other = folder.Tracks->Add();
    other->SetTitle("Terug");
    ASSERT_TRUE(other->SaveToFile(QString(), true));
    // Another track already owns Terug.trk, so this one gets a number instead of overwriting it.
    EXPECT_EQ(other->Filename(), "Terug (1).trk");
    other->SetDescription("y");
    ASSERT_TRUE(other->SaveToFile(QString(), true));
    EXPECT_EQ(other->Filename(), "Terug (1).trk");
}

TEST(TTrack, AHeaderOnlyTrackSavedAfterAChangeKeepsItsBody) {
    TTrackFolder folder;
    WriteFile(folder.File("tocht.trk"), ReadFixture("track_v4.trk"));
    auto t = Listed(folder, "tocht.trk");
    ASSERT_FALSE(t->BodyLoaded());
    // Only the header is in memory at this point. Saving must fetch the body from the old file
    // first, or the new file would lose its points, notes and log.
    t->SetDescription("Bijgewerkt");
    ASSERT_TRUE(t->SaveToFile(QString(), true));
    // The stored title differs from the file's name, so this save also renames: the file now
    // follows the title and the old one is removed.
    EXPECT_EQ(t->Filename(), "Rondje Markermeer.trk");
    EXPECT_FALSE(QFileInfo::exists(folder.File("tocht.trk")));
    auto reread = Listed(*&folder, "Rondje Markermeer.trk", true);
    EXPECT_EQ(reread->Description(), "Bijgewerkt");
    EXPECT_EQ(reread->TrackPoints()->Count(), 3);
    EXPECT_EQ(reread->Notes()->Count(), 2);
    EXPECT_EQ(reread->Log().size(), 2);

    // Dropping the body saves first when something changed.
    reread->LogThis("Nog een regel");
    reread->ClearBody();
    EXPECT_FALSE(reread->BodyLoaded());
    EXPECT_EQ(reread->TrackPoints()->Count(), 0);
    EXPECT_FALSE(reread->GetHasChanged());
    // The two stored log lines plus the one just added, which shows that ClearBody wrote the
    // change before it dropped the lists.
    EXPECT_EQ(Listed(folder, "Rondje Markermeer.trk", true)->Log().size(), 3);
    // The stored distance serves a header-only track.
    EXPECT_EQ(reread->TrackpointsDistance(), 75);
}

TEST(TTrack, ChangeReportsAndNotes) {
    TTrack t;
    int reports = 0;
    t.OnHasChanged = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &t);
        ++reports;
    };
    // Setting a value that is already there sends no report.
    t.SetTitle(t.Title());
    t.SetStartDateTime(0);
    EXPECT_EQ(reports, 0);
    // NaN compares unequal to everything, itself included, so the same call twice counts as two
    // changes.
    t.SetStartDateTime(NAN);
    t.SetStartDateTime(NAN);
    EXPECT_EQ(reports, 2);
    // This setter reports even though the distance was already 0.
    t.SetRouteDistance(0);
    EXPECT_EQ(reports, 3);
    // Clearing the flag is reported as well, so a handler has to look at the flag itself to know
    // whether there is something to save.
    t.SetHasChanged(false);
    EXPECT_EQ(reports, 4);
    // A log line marks the track as changed but sends no report, while adding a note below does.
    t.LogThis("regel");
    EXPECT_EQ(reports, 4);
    EXPECT_TRUE(t.GetHasChanged());
    TNote* note = t.AddNote(52.5, 5.25, "Boei gemist");
    EXPECT_EQ(note->Latitude(), 52.5);
    EXPECT_EQ(note->Text(), "Boei gemist");
    EXPECT_EQ(t.Notes()->Count(), 1);
    EXPECT_EQ(reports, 5);
}

// ---- trash ----------------------------------------------------------------------------------

TEST(TTrack, TrashAndRestoreKeepNamesUnique) {
    TTrackFolder folder;
    TTrack* t = folder.Tracks->Add();
    t->SetTitle("Weekend");
    ASSERT_TRUE(t->SaveToFile(QString(), false));
    t->SetDescription("laatste wijziging");
    // The pending description is saved first, with a backup, and then the file is renamed to its
    // trash name. The edit would otherwise be missing after a restore.
    t->SaveToTrash();
    EXPECT_FALSE(QFileInfo::exists(folder.File("Weekend.trk")));
    ASSERT_TRUE(QFileInfo::exists(folder.File("Weekend.trk~")));
    EXPECT_TRUE(QFileInfo::exists(folder.File("Weekend.bkp"))); // saved with backup before

    // The plain name is taken meanwhile: the restored file gets a free one.
    WriteFile(folder.File("Weekend.trk"), "bezet");
    // The call takes the full path of the trash file and returns the path it ended up at. As the
    // plain name is taken, _1 is added; saving a second track with the same title numbers it as
    // (1) instead.
    const QString restored = TTrack::RestoreFromTrash(folder.File("Weekend.trk~"));
    EXPECT_EQ(restored, folder.File("Weekend_1.trk"));
    auto back = Listed(folder, "Weekend_1.trk", true);
    EXPECT_EQ(back->Description(), "laatste wijziging");

    // Three names that must be refused: a file that does not exist, a file without the trash
    // extension, and one whose extension differs in case. The second exists already from the
    // restore above; the third is created here.
    for (const char* name : {"nergens.trk~", "Weekend_1.trk", "Weekend.TRK~"}) {
        SCOPED_TRACE(name);
        if (QString(name) == "Weekend.TRK~")
            WriteFile(folder.File(name), "x");
        EXPECT_EQ(TTrack::RestoreFromTrash(folder.File(name)), "");
    }
}

TEST(TTrack, AMissingTrackIsRestoredFromItsBackupWhenLoaded) {
    TLogCapture log;
    TTrackFolder folder;
    TTrack* t = folder.Tracks->Add();
    t->SetTitle("Overtocht");
    ASSERT_TRUE(t->SaveToFile(QString(), true));
    const QByteArray saved = ReadFile(folder.File("Overtocht.trk"));
    // What a crash of an earlier version left: the track moved to its backup, no new file.
    ASSERT_TRUE(QFile::rename(folder.File("Overtocht.trk"), folder.File("Overtocht.bkp")));

    // Loading finds no track file, copies the backup to the missing name and then reads that copy.
    // Copying instead of moving keeps the backup available for a next time.
    auto listed = Listed(folder, "Overtocht.trk", true);
    EXPECT_EQ(listed->Title(), "Overtocht");
    EXPECT_TRUE(listed->BodyLoaded());
    EXPECT_TRUE(BytesEqual(saved, ReadFile(folder.File("Overtocht.trk"))));
    EXPECT_TRUE(BytesEqual(saved, ReadFile(folder.File("Overtocht.bkp")))); // the backup stays
    EXPECT_TRUE(log.Text().contains("TTrack.LoadFromFile: file missing '" + folder.File("Overtocht.trk") +
                                    "', restored from its backup '" + folder.File("Overtocht.bkp") + "'"))
        << log.Text().toStdString();

    // Without a backup a missing track stays a warning.
    auto gone = Listed(folder, "Nergens.trk", true);
    // With no backup to copy, loading ends without an exception and does not create a file under
    // the missing name.
    EXPECT_FALSE(gone->BodyLoaded());
    EXPECT_FALSE(QFileInfo::exists(folder.File("Nergens.trk")));
}

TEST(TTrack, TemporariesOfSavesThatDiedGoAtTheNextStartAndSave) {
    TTrackFolder folder;
    TTrack* t = folder.Tracks->Add();
    t->SetTitle("Rondje");
    ASSERT_TRUE(t->SaveToFile(QString(), true));
    WriteFile(folder.File("Rondje.trk.Ab12Cd"), "half a track");
    WriteFile(folder.File("Rondje.bkp.Zx98Yw"), "half a backup");
    t->SetDescription("opnieuw");
    ASSERT_TRUE(t->SaveToFile(QString(), true));
    // Hidden files are listed too, so a leftover cannot go unnoticed. Sorting by name gives the
    // fixed order that the comparison needs.
    EXPECT_EQ(QDir(folder.Dir.Path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"Rondje.bkp", "Rondje.trk"}));

    WriteFile(folder.File("Ander.trk.Q1w2E3"), "half of another track");
    // A second collection on the same folder plays the part of a new start: SetRootDir clears the
    // leftovers and lists the tracks, so only the one real track is counted.
    TTracks again(nullptr);
    again.SetRootDir(folder.Dir.Path());
    EXPECT_EQ(again.Tracks().Count(), 1);
    EXPECT_EQ(QDir(folder.Dir.Path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"Rondje.bkp", "Rondje.trk"}));
}

TEST(TTrackpoints, PointsReadFromAFileAreExactlyAsStored) {
    // Loading makes its points without a GUID or a clock reading of their own: what the file
    // holds must come through all the same.
    TTrack track;
    for (int i = 0; i < 3; ++i) {
        auto* p = new TTrackpoint(52.0 + i, 5.0 + i, 6.5, 45, 47);
        // Setting the time by hand gives each point a known value; one that took the clock while
        // loading would show up as a difference.
        p->SetDateTimeUTC(45500.25 + i);
        track.TrackPoints()->AddPoint(p);
    }
    QByteArray bytes = Write(track);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TTrack back;
    back.LoadFromStream(&buffer, true, 4);
    ASSERT_EQ(back.TrackPoints()->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TTrackpoint* a = track.TrackPoints()->Items(i);
        const TTrackpoint* b = back.TrackPoints()->Items(i);
        EXPECT_EQ(b->GUID(), a->GUID());
        EXPECT_FALSE(b->GUID().isNull());
        EXPECT_EQ(b->DateTimeUTC(), 45500.25 + i);
        EXPECT_EQ(b->Latitude(), a->Latitude());
        EXPECT_EQ(b->Speed(), 6.5);
        // Filling a point from the file must not mark it as changed, or each loaded track would
        // look edited.
        EXPECT_FALSE(b->GetHasChanged());
    }

    // The GUID text of a record, as other writers may spell it or as damage leaves it.
    const auto record = [](const QString& aGUID) {
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        WriteString(out, aGUID);
        // Behind the GUID text come nine zeroed fields of 8 bytes each, enough for the loader to
        // read a full record.
        bytes += QByteArray(9 * 8, '\0');
        return bytes;
    };
    TTrackpoint lower(TTrackpoint::TForLoading{});
    // The temporary byte array lives until the end of this statement, so the pointer stays valid
    // during the call but must not be kept after it.
    lower.LoadFromRecord(record("{0f8fad5b-d9cb-469f-a165-70867728950e}").constData());
    // Lower-case digits give the same GUID as upper-case ones, because the value is compared and
    // not the text.
    EXPECT_EQ(lower.GUID(), QUuid::fromString(QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}")));
    TTrackpoint bad(TTrackpoint::TForLoading{});
    // The text has the right length, but its last digit is g, which is not hexadecimal. The next
    // case has a plus where a dash belongs. Both must raise an error instead of quietly giving a
    // null GUID.
    EXPECT_THROW(bad.LoadFromRecord(record("{0f8fad5b-d9cb-469f-a165-70867728950g}").constData()),
                 EConvertError);
    EXPECT_THROW(bad.LoadFromRecord(record("{0f8fad5b+d9cb-469f-a165-70867728950e}").constData()),
                 EConvertError);
}
