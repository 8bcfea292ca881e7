// Verdicts of locks and bridges of real layer groups against own ships, the verdict cache and
// the picture a marker of a lock, bridge or harbour layer gets.

#include "uGroupSettings.h"
#include "uMyShip.h"
#include "uShipFit.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <thread>

namespace {

using C = TShipFitConstraint;
using X = TShipFitContext;
using K = TShipFitReasonKind;
using F = TShipFits;

struct TLayer {
    explicit TLayer(TGroupType aType, const QString& aName = QStringLiteral("LAYER")) : Group(aName) {
        Settings.SetGroupType(aType);
        // Verdicts and pictures depend on the layer kind and bitmaps found through this link. A
        // group without it gets no picture, as the LOOSE group further down shows.
        Group.SetData(&Settings);
    }
    TECShapeMarker* Add(const QString& aProperties) {
        TECShapeMarker* m = Group.Markers().Add(52.5, 5.25);
        m->setProperties(aProperties);
        return m;
    }
    TGroupSettings Settings;
    TECShapes Group;
};

// Ship sizes are in centimetres, while marker properties are in metres with a comma or a point:
// "4,50" becomes a limit of 450.
struct TShipValues {
    float Length, Width, Depth, Height, Margin;
};

std::unique_ptr<TMyShip> MakeShip(const TShipValues& v) {
    auto ship = std::make_unique<TMyShip>(nullptr);
    ship->SetLength(v.Length);
    ship->SetWidth(v.Width);
    ship->SetDepth(v.Depth);
    ship->SetHeight(v.Height);
    ship->SetSafetyMargin(v.Margin);
    return ship;
}

// Puts the properties of a table row into the form setProperties reads, one per line.
QString Props(const QStringList& aLines) {
    return aLines.join(QStringLiteral("\r\n"));
}

// One row of the verdict table. Reasons must match completely and in order, because the assessment
// is compared as a whole vector.
struct TFitCase {
    const char* Why;
    TGroupType Type;
    QStringList Properties;
    TShipValues Ship;
    F Fit;
    std::vector<TShipFitReason> Reasons; // safety margin filled from the ship
};

// Shortens the rows. The two numbers stay 0 for reasons about missing data, which have no ship
// size or limit to report; the last 0 is the margin, which the test loop replaces.
TShipFitReason R(K aKind, C aConstraint, X aContext, float aShip = 0, float aLimit = 0) {
    return {aKind, aConstraint, aContext, aShip, aLimit, 0};
}

// 12 metres long, 3 wide, 1.5 deep and 4 high, without a margin. The limits in the tables are
// chosen around these sizes.
const TShipValues cYacht{1200, 300, 150, 400, 0};

} // namespace

// The rows also fix how findings combine. One exceeded limit makes the verdict sfNo even when a
// bridge could open, and an unknown opened clearance does not take away sfYesWithOpenBridge. When
// the opened clearance is too low as well, that failure replaces the must-open reason instead of
// joining it.
TEST(ShipFit, VerdictsOfLocksAndBridgesAgainstShips) {
    // A ship size of 0 means unknown. Under a known limit it gives sfDataMissing with the
    // constraint named, while a marker without usable values gives sfcNone. In a lock, only
    // Brug_beweegbaar:1 makes the bridge movable in these rows; both 0 and the word true give a
    // fixed one, whose closed clearance is then the final limit. A passing bridge does not make up
    // for a chamber without data.
    const TFitCase cases[] = {
        {"fixed bridge wide enough, no clearance given",
         TGroupType::gtBridgesFixed,
         {"Max_breedte:4,50"},
         cYacht,
         F::sfYes,
         {}},
        {"the width equal to the ship's is not enough",
         TGroupType::gtBridgesFixed,
         {"Max_breedte:4,50"},
         {1200, 450, 150, 400, 0},
         F::sfNo,
         {R(K::sfrLimitExceeded, C::sfcWidth, X::sfctxFixedBridge, 450, 450)}},
        {"the safety margin counts: 300 + 60 is not below 350",
         TGroupType::gtBridgesFixed,
         {"Max_breedte:3.5"},
         {1200, 300, 150, 400, 60},
         F::sfNo,
         {{K::sfrLimitExceeded, C::sfcWidth, X::sfctxFixedBridge, 300, 350, 60}}},
        {"fixed bridge without any values",
         TGroupType::gtBridgesFixed,
         {"Name:brug"},
         cYacht,
         F::sfDataMissing,
         {R(K::sfrDataMissing, C::sfcNone, X::sfctxFixedBridge)}},
        {"zeros and text are no values",
         TGroupType::gtBridgesFixed,
         {"Max_breedte:0", "HeightBridgeClosed:hoog"},
         cYacht,
         F::sfDataMissing,
         {R(K::sfrDataMissing, C::sfcNone, X::sfctxFixedBridge)}},
        {"fixed bridge too low, height before width",
         TGroupType::gtBridgesFixed,
         {"Max_breedte:2", "HeightBridgeClosed:3"},
         cYacht,
         F::sfNo,
         {R(K::sfrLimitExceeded, C::sfcHeight, X::sfctxFixedBridge, 400, 300),
          R(K::sfrLimitExceeded, C::sfcWidth, X::sfctxFixedBridge, 300, 200)}},
        {"ship without a height under a known clearance",
         TGroupType::gtBridgesFixed,
         {"HeightBridgeClosed:3"},
         {1200, 300, 150, 0, 0},
         F::sfDataMissing,
         {R(K::sfrDataMissing, C::sfcHeight, X::sfctxFixedBridge)}},
        {"movable bridge passes when it opens",
         TGroupType::gtBridgesMovable,
         {"HeightBridgeClosed:2", "HeightBridgeOpened:10"},
         cYacht,
         F::sfYesWithOpenBridge,
         {R(K::sfrBridgeMustOpen, C::sfcHeight, X::sfctxMovableBridgeClosed, 400, 200)}},
        {"must open and the opened clearance is unknown: still orange",
         TGroupType::gtBridgesMovable,
         {"HeightBridgeClosed:2"},
         cYacht,
         F::sfYesWithOpenBridge,
         {R(K::sfrBridgeMustOpen, C::sfcHeight, X::sfctxMovableBridgeClosed, 400, 200),
          R(K::sfrDataMissing, C::sfcNone, X::sfctxMovableBridgeOpened)}},
        {"opened clearance too low as well",
         TGroupType::gtBridgesMovable,
         {"HeightBridgeClosed:2", "HeightBridgeOpened:3"},
         cYacht,
         F::sfNo,
         {R(K::sfrLimitExceeded, C::sfcHeight, X::sfctxMovableBridgeOpened, 400, 300)}},
        {"an opened clearance alone is no data",
         TGroupType::gtBridgesMovable,
         {"HeightBridgeOpened:30"},
         cYacht,
         F::sfDataMissing,
         {R(K::sfrDataMissing, C::sfcNone, X::sfctxMovableBridgeClosed)}},
        {"movable bridge high enough closed, too narrow",
         TGroupType::gtBridgesMovable,
         {"HeightBridgeClosed:5", "Max_breedte:2,5"},
         cYacht,
         F::sfNo,
         {R(K::sfrLimitExceeded, C::sfcWidth, X::sfctxMovableBridgeClosed, 300, 250)}},
        {"a failure outweighs a bridge that must open",
         TGroupType::gtBridgesMovable,
         {"HeightBridgeClosed:2", "HeightBridgeOpened:10", "Max_breedte:2"},
         cYacht,
         F::sfNo,
         {R(K::sfrBridgeMustOpen, C::sfcHeight, X::sfctxMovableBridgeClosed, 400, 200),
          R(K::sfrLimitExceeded, C::sfcWidth, X::sfctxMovableBridgeClosed, 300, 200)}},
        {"lock chamber large enough",
         TGroupType::gtLocks,
         {"Sluis_max_lengte:40", "Max_breedte:6", "Sluis_max_diepte:2.5", "HeightLockOpened:8"},
         cYacht,
         F::sfYes,
         {}},
        {"lock chamber checks in order length, width, depth, height",
         TGroupType::gtLocks,
         {"Sluis_max_lengte:10", "Max_breedte:2", "Sluis_max_diepte:1", "HeightLockOpened:3"},
         cYacht,
         F::sfNo,
         {R(K::sfrLimitExceeded, C::sfcLength, X::sfctxLockChamber, 1200, 1000),
          R(K::sfrLimitExceeded, C::sfcWidth, X::sfctxLockChamber, 300, 200),
          R(K::sfrLimitExceeded, C::sfcDepth, X::sfctxLockChamber, 150, 100),
          R(K::sfrLimitExceeded, C::sfcHeight, X::sfctxLockChamber, 400, 300)}},
        {"lock length known, ship length not",
         TGroupType::gtLocks,
         {"Sluis_max_lengte:40"},
         {0, 300, 150, 400, 0},
         F::sfDataMissing,
         {R(K::sfrDataMissing, C::sfcLength, X::sfctxLockChamber)}},
        {"lock without chamber data, passing movable bridge",
         TGroupType::gtLocks,
         {"Brug_beweegbaar:1", "HeightBridgeClosed:5"},
         cYacht,
         F::sfDataMissing,
         {R(K::sfrDataMissing, C::sfcNone, X::sfctxLockChamber)}},
        {"lock bridge marked 0 is a fixed bridge",
         TGroupType::gtLocks,
         {"Sluis_max_lengte:40", "Brug_beweegbaar:0", "HeightBridgeClosed:2"},
         cYacht,
         F::sfNo,
         {R(K::sfrLimitExceeded, C::sfcHeight, X::sfctxLockBridgeClosed, 400, 200)}},
        {"lock bridge marked true is a fixed bridge too",
         TGroupType::gtLocks,
         {"Sluis_max_lengte:40", "Brug_beweegbaar:true"},
         cYacht,
         F::sfDataMissing,
         {R(K::sfrDataMissing, C::sfcNone, X::sfctxLockBridgeClosed)}},
        {"lock with movable bridge that must open",
         TGroupType::gtLocks,
         {"Sluis_max_lengte:40", "Brug_beweegbaar:1", "HeightBridgeClosed:2", "HeightBridgeOpened:9"},
         cYacht,
         F::sfYesWithOpenBridge,
         {R(K::sfrBridgeMustOpen, C::sfcHeight, X::sfctxLockBridgeClosed, 400, 200)}},
        {"lock and its bridge read the same width",
         TGroupType::gtLocks,
         {"Max_breedte:2", "Brug_beweegbaar:0"},
         cYacht,
         F::sfNo,
         {R(K::sfrLimitExceeded, C::sfcWidth, X::sfctxLockChamber, 300, 200),
          R(K::sfrLimitExceeded, C::sfcWidth, X::sfctxLockBridgeClosed, 300, 200)}},
    };
    for (const TFitCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TLayer layer(c.Type);
        const TECShapeMarker* marker = layer.Add(Props(c.Properties));
        const auto ship = MakeShip(c.Ship);
        // Calls the assessment directly and not through the cache, so a stored verdict cannot hide
        // a wrong one.
        const TShipFitAssessment a = AssessShipFit(marker, ship.get());
        // Evaluated is true even when the verdict is sfDataMissing: the check was done and found
        // too little. The next test has the opposite state, in which no check took place.
        EXPECT_TRUE(a.Evaluated);
        EXPECT_EQ(a.Fit, c.Fit);
        std::vector<TShipFitReason> expected = c.Reasons;
        // Each reason repeats the margin it was judged with, so it is filled in once here from the
        // ship. The table is const, hence the copy.
        for (TShipFitReason& r : expected)
            r.SafetyMarginCm = c.Ship.Margin;
        EXPECT_EQ(a.Reasons, expected);
    }
}

TEST(ShipFit, OtherMarkersAndMissingInputsAreNotEvaluated) {
    TLayer harbours(TGroupType::gtHarbours);
    const TECShapeMarker* harbour = harbours.Add(QStringLiteral("Max_breedte:2"));
    TLayer bridges(TGroupType::gtBridgesFixed);
    const TECShapeMarker* bridge = bridges.Add(QStringLiteral("Max_breedte:2"));
    const auto ship = MakeShip(cYacht);
    // Three ways to have nothing to assess: a layer kind without a passage, no ship and no marker.
    // The answer is sfUnknown with no reasons, which differs from sfDataMissing for a bridge that
    // lacks values.
    for (const TShipFitAssessment& a : {AssessShipFit(harbour, ship.get()), AssessShipFit(bridge, nullptr),
                                        AssessShipFit(nullptr, ship.get())}) {
        EXPECT_FALSE(a.Evaluated);
        EXPECT_EQ(a.Fit, F::sfUnknown);
        EXPECT_TRUE(a.Reasons.empty());
    }
}

TEST(ShipFit, CacheFollowsTheMarkersValuesAndTheShip) {
    // The cache outlives a single test, and a marker made here could get the address of one stored
    // earlier.
    ClearShipFitAssessmentCache();
    TLayer layer(TGroupType::gtBridgesFixed);
    const TECShapeMarker* marker = layer.Add(QStringLiteral("Max_breedte:2"));
    const auto ship = MakeShip(cYacht);
    TShipFitAssessment a;
    EXPECT_FALSE(TryGetCachedShipFitAssessment(marker, ship.get(), a));
    // Assessing and storing are separate steps; AssessShipFit by itself leaves the cache empty,
    // and the lookup above would keep missing.
    CacheShipFitAssessment(marker, ship.get(), AssessShipFit(marker, ship.get()));
    ASSERT_TRUE(TryGetCachedShipFitAssessment(marker, ship.get(), a));
    EXPECT_EQ(a.Fit, F::sfNo);
    ASSERT_EQ(a.Reasons.size(), 1u);

    // The ship's values take part in the lookup, so nobody has to clear the cache after changing
    // the ship. The miss does not drop the entry either: with the margin back at 0 the old verdict
    // is found again.
    ship->SetSafetyMargin(10);
    EXPECT_FALSE(TryGetCachedShipFitAssessment(marker, ship.get(), a)) << "the margin changed";
    EXPECT_FALSE(a.Evaluated) << "a miss leaves the verdict cleared";
    ship->SetSafetyMargin(0);
    EXPECT_TRUE(TryGetCachedShipFitAssessment(marker, ship.get(), a)) << "the same values again";

    // Equal in all values but a different object, and still a miss: the identity of the ship
    // counts along with its sizes.
    const auto other = MakeShip(cYacht);
    EXPECT_FALSE(TryGetCachedShipFitAssessment(marker, other.get(), a)) << "another ship object";

    // The marker is freed and a new one, with other values, is made: whatever address it gets,
    // the old verdict is not its verdict.
    layer.Group.Markers().Clear();
    // At 20 metres the limit is 2000 against a ship of 300, so reusing the stored sfNo would be
    // plainly wrong.
    TECShapeMarker* wide = layer.Add(QStringLiteral("Max_breedte:20"));
    EXPECT_FALSE(TryGetCachedShipFitAssessment(wide, ship.get(), a));
}

namespace {

// A layer with four pictures of distinct colours: default, orange, red, gray in that order.
void AddStatePictures(TGroupSettings& aSettings, int aCount = 4) {
    // The position in the list is the meaning: 0 for a pass, 1 for a bridge that must open, 2 for
    // too small and 3 for missing data. aCount may be at most 4, the length of this array.
    const QColor colours[] = {Qt::blue, QColor(255, 165, 0), Qt::red, Qt::gray};
    for (int i = 0; i < aCount; ++i) {
        auto img = std::make_unique<QImage>(8, 8 + i, QImage::Format_ARGB32);
        img->fill(colours[i]);
        // The settings take over the image, so the tests later ask for it through GetBitmap
        // instead of keeping a pointer here.
        aSettings.AddBitmap(std::move(img));
    }
}

// The pictures are filled evenly, so one pixel identifies them. No image gives an invalid colour,
// which equals none of the expected ones and makes the check fail instead of crash.
QColor ColourOf(const QImage* aImage) {
    return aImage ? aImage->pixelColor(1, 1) : QColor();
}

} // namespace

TEST(ShipFit, MarkerGraphicShowsTheVerdict) {
    ClearShipFitAssessmentCache();
    struct TCase {
        const char* Why;
        TGroupType Type;
        const char* Properties;
        QColor Expected;
    } cases[] = {
        {"passing bridge: the layer's own picture", TGroupType::gtBridgesFixed, "Max_breedte:5", Qt::blue},
        {"too narrow: red", TGroupType::gtBridgesFixed, "Max_breedte:2", Qt::red},
        {"no data: gray", TGroupType::gtBridgesFixed, "Name:x", Qt::gray},
        {"movable bridge that must open: orange", TGroupType::gtBridgesMovable,
         "HeightBridgeClosed:2\r\nHeightBridgeOpened:9", QColor(255, 165, 0)},
        {"lock whose bridge must open: orange", TGroupType::gtLocks,
         "Sluis_max_lengte:40\r\nBrug_beweegbaar:1\r\nHeightBridgeClosed:2\r\nHeightBridgeOpened:9",
         QColor(255, 165, 0)},
    };
    const auto ship = MakeShip(cYacht);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TLayer layer(c.Type);
        // The group holds the address of these settings, so pictures added after the layer was
        // made are still found.
        AddStatePictures(layer.Settings);
        const TECShapeMarker* marker = layer.Add(QString::fromLatin1(c.Properties));
        // This single call assesses the marker, stores the verdict and picks the picture. The
        // lookup that follows proves the storing, since the test itself puts nothing in the cache.
        EXPECT_EQ(ColourOf(GetMarkerGraphic(marker, ship.get())), c.Expected);
        TShipFitAssessment cached;
        EXPECT_TRUE(TryGetCachedShipFitAssessment(marker, ship.get(), cached)) << "the verdict is stored";
    }
}

TEST(ShipFit, MarkerGraphicWithoutShipOrPictures) {
    ClearShipFitAssessmentCache();
    TLayer layer(TGroupType::gtLocks);
    AddStatePictures(layer.Settings);
    // One metre is far too narrow for the yacht and would give red, so the blue below proves that
    // no verdict was made.
    const TECShapeMarker* marker = layer.Add(QStringLiteral("Max_breedte:1"));
    EXPECT_EQ(ColourOf(GetMarkerGraphic(marker, nullptr)), QColor(Qt::blue));
    const auto unset = MakeShip({0, 0, 0, 0, 0});
    // Guards the premise: with all sizes 0 the ship is not to be taken into account, and such a
    // ship is treated like no ship at all.
    ASSERT_FALSE(unset->AccountForShipDimensions());
    EXPECT_EQ(ColourOf(GetMarkerGraphic(marker, unset.get())), QColor(Qt::blue));
    TShipFitAssessment cached;
    EXPECT_FALSE(TryGetCachedShipFitAssessment(marker, unset.get(), cached)) << "nothing assessed";

    TLayer bare(TGroupType::gtLocks);
    const auto ship = MakeShip(cYacht);
    // With a usable ship but a layer without pictures there is nothing to show, and the caller has
    // to be ready for nullptr.
    EXPECT_EQ(GetMarkerGraphic(bare.Add(QStringLiteral("Max_breedte:1")), ship.get()), nullptr);
    TECShapes loose(QStringLiteral("LOOSE"));
    EXPECT_EQ(GetMarkerGraphic(loose.Markers().Add(1, 1), ship.get()), nullptr) << "no layer settings";
    EXPECT_EQ(GetMarkerGraphic(nullptr, ship.get()), nullptr);
}

TEST(ShipFit, HarbourPictureByRecommendationAndFuel) {
    // Picture is the index in the layer's bitmaps: 1 for recommended, 2 for fuel, 0 for the rest.
    // Only the literal text "true" counts here, stricter than FormattedValue, which also reads 1
    // as yes.
    struct TCase {
        const char* Why;
        const char* Properties;
        int Picture;
    } cases[] = {
        {"recommended outweighs fuel", "Recommended:true\r\nO_brandstof_diesel:true", 1},
        {"only the exact word recommends: a capital does not", "Recommended:True", 0},
        {"only the exact word recommends: a number does not", "Recommended:1", 0},
        {"a capital on a fuel sells nothing", "O_brandstof_diesel:True", 0},
        {"each of the six fuels: diesel", "O_brandstof_diesel:true", 2},
        {"each of the six fuels: lpg", "O_brandstof_lpg:true", 2},
        {"each of the six fuels: gtl", "O_brandstof_gtl:true", 2},
        {"each of the six fuels: octane 95", "O_brandstof_octane_95:true", 2},
        {"each of the six fuels: octane 92", "O_brandstof_octane_92:true", 2},
        {"each of the six fuels: 1:50 mix", "O_brandstof_1_50:true", 2},
        {"octane 98 does not count", "O_brandstof_octane_98:true", 0},
        {"HVO 100 does not count", "O_brandstof_hvo_100:true", 0},
        {"HVO 20 does not count", "O_brandstof_hvo_20:true", 0},
        {"no fuel, not recommended", "Recommended:false\r\nO_brandstof_diesel:0", 0},
    };
    const auto ship = MakeShip(cYacht);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TLayer layer(TGroupType::gtHarbours);
        // Three pictures are the minimum for this choice; harbours have no use for the fourth.
        AddStatePictures(layer.Settings, 3);
        const TECShapeMarker* marker = layer.Add(QString::fromLatin1(c.Properties));
        // Compares addresses, so it must be the very bitmap owned by the layer and not a copy that
        // looks the same.
        EXPECT_EQ(GetMarkerGraphic(marker, ship.get()), layer.Settings.GetBitmap(c.Picture));
    }
    // Picture 1 does exist here, but with only two the whole choice is skipped and a recommended
    // harbour looks like any other.
    TLayer two(TGroupType::gtHarbours);
    AddStatePictures(two.Settings, 2);
    EXPECT_EQ(GetMarkerGraphic(two.Add(QStringLiteral("Recommended:true")), ship.get()),
              two.Settings.GetBitmap(0))
        << "fewer than three pictures: the default";
}

// Two threads look up, store and clear at the same time. No number of hits is checked, because a
// clear may come between any two steps; what must hold is that a hit carries the right reasons.
TEST(ShipFit, CacheUsedFromTwoThreads) {
    ClearShipFitAssessmentCache();
    TLayer layer(TGroupType::gtBridgesFixed);
    const TECShapeMarker* marker = layer.Add(QStringLiteral("Max_breedte:2"));
    const auto ship = MakeShip(cYacht);
    // Worked out before the second thread starts, after which both threads only read it.
    const TShipFitAssessment expected = AssessShipFit(marker, ship.get());
    // The lambda captures the locals by reference, so marker, ship and expected must outlive the
    // thread; the join at the end takes care of that.
    std::thread routing([&] {
        for (int i = 0; i < 200; ++i) {
            TShipFitAssessment a;
            // A miss is normal here and leads to a new assessment, as a real caller would do. A
            // hit is compared in full with the expected reasons.
            if (TryGetCachedShipFitAssessment(marker, ship.get(), a))
                EXPECT_EQ(a.Reasons, expected.Reasons);
            else
                CacheShipFitAssessment(marker, ship.get(), AssessShipFit(marker, ship.get()));
        }
    });
    for (int i = 0; i < 200; ++i) {
        ship->SetDepth(i % 2 ? 160.0f : 150.0f); // not read by a bridge: the verdict stays
        CacheShipFitAssessment(marker, ship.get(), expected);
        // Clears at 0, 50, 100 and 150, so the other thread meets both a filled and an emptied
        // cache.
        if (i % 50 == 0)
            ClearShipFitAssessmentCache();
    }
    // Must come before the end of the scope: destroying a thread that is still joinable ends the
    // program.
    routing.join();
}
