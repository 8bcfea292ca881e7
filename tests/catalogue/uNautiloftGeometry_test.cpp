/*
 * Checks how geometries are read from JSON, bounded, saved to a stream and loaded back, and the
 * distance functions that decide whether a position or line is near a route. JSON goes through
 * FromJSON, problems arrive as numbered errors at a handler that has to be set beforehand, and
 * results are compared by points, bounds or stream bytes. Stored points hold the latitude in X,
 * whereas bounds, centres, route points and the point given to a containment test hold the
 * longitude in X, so expected values can look swapped.
 */
#include "uNautiloftGeometry.h"

#include "TestSupport.h"

#include <QBuffer>

#include <cmath>
#include <string>
#include <vector>

namespace {

TJSONValue J(const char* aText) {
    return TJSONValue::parse(aText);
}

// Collects the errors a geometry reports.
struct TErrors {
    std::vector<std::pair<int, QString>> List;
    // The callback keeps a pointer to this collector, so the TErrors must stay alive and in place
    // for as long as a geometry may report to it.
    TErrorEvent Handler() {
        return [this](TObject*, std::int32_t aCode, const QString& aMsg) { List.emplace_back(aCode, aMsg); };
    }
    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const auto& [code, msg] : List)
            codes.push_back(code);
        return codes;
    }
};

} // namespace

TEST(NautiloftGeometry, PositionsTakeLongitudeFirstAndAreChecked) {
    struct TCase {
        const char* Json;
        bool Valid;
        double Lat, Lng;
    } cases[] = {
        {"[5.1, 52.3]", true, 52.3, 5.1}, {"[5.1, 52.3, 4]", true, 52.3, 5.1}, // altitude ignored
        {"[5.1]", false, 0, 0},           {"[\"5.1\", 52.3]", false, 0, 0},
        {"[200, 10]", false, 0, 0}, // longitude beyond 180
        {"[10, -90.5]", false, 0, 0},     {"[-180, 90]", true, 90, -180},
        {"{\"x\": 1}", false, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Json);
        // Starting from 7, 7 shows that a refused position is reset to 0, 0 and does not keep its
        // old value.
        QPointF p(7, 7);
        EXPECT_EQ(TryJSONPosition(J(c.Json), p), c.Valid);
        EXPECT_FLOAT_EQ(p.x(), static_cast<float>(c.Lat));
        EXPECT_FLOAT_EQ(p.y(), static_cast<float>(c.Lng));
    }
    TPolygon points{QPointF(1, 1)};
    // One bad entry, here a position without a latitude, empties the whole list, including the
    // point it held before. The number passed is the least count of positions accepted, so a
    // single position fails against 2.
    EXPECT_FALSE(TryJSONPositions(J("[[1,2],[3]]"), 1, points));
    EXPECT_TRUE(points.empty());
    EXPECT_FALSE(TryJSONPositions(J("[[1,2]]"), 2, points));
    EXPECT_TRUE(TryJSONPositions(J("[[1,2],[3,4]]"), 2, points));
    EXPECT_EQ(points.size(), 2u);
}

TEST(NautiloftGeometry, LinearRings) {
    EXPECT_TRUE(IsLinearRing(J("[[5,52],[6,52],[6,53],[5,52]]")));
    EXPECT_FALSE(IsLinearRing(J("[[5,52],[6,52],[6,53]]")));
    EXPECT_FALSE(IsLinearRing(J("[[5,52]]")));
    EXPECT_FALSE(IsLinearRing(J("5")));
    // The conversion does not ask for a closed ring, so a caller that needs one has to use
    // IsLinearRing itself. The pair [6,53] becomes 53, 6 because the latitude moves to X.
    const TPolygon ring = LinearRingToPolygon(J("[[5,52],[6,53]]"));
    ASSERT_EQ(ring.size(), 2u);
    EXPECT_EQ(ring[1], QPointF(53, 6));
}

TEST(NautiloftGeometry, PointBoundsAreTheDegenerateRectangleAtThePoint) {
    TGeometry_Point point;
    ASSERT_TRUE(point.FromJSON(J(R"({"type":"Point","coordinates":[5.5,52.25]})")));
    const QRectF b = point.Bounds();
    EXPECT_FLOAT_EQ(b.left(), 5.5f);
    EXPECT_FLOAT_EQ(b.right(), 5.5f);
    EXPECT_FLOAT_EQ(b.top(), 52.25f);
    EXPECT_FLOAT_EQ(b.bottom(), 52.25f);
    EXPECT_FLOAT_EQ(point.BoundsCenter().x(), 5.5f); // the centre holds the longitude in X
    EXPECT_FLOAT_EQ(point.BoundsCenter().y(), 52.25f);
}

TEST(NautiloftGeometry, LineAndPolygonBoundsCoverTheirPoints) {
    TGeometry_LineString line;
    ASSERT_TRUE(line.FromJSON(J(R"({"coordinates":[[5,52],[6,53.5],[4.5,52.5]]})")));
    const QRectF b = line.Bounds();
    // Top is the northern edge and larger than bottom, so the height is negative, here 52 - 53.5 =
    // -1.5. Qt's own isEmpty calls such a rectangle empty, so emptiness has to be asked from
    // TRectFHelper.
    EXPECT_EQ(b.left(), 4.5);
    EXPECT_EQ(b.top(), 53.5);
    EXPECT_EQ(b.right(), 6);
    EXPECT_EQ(b.bottom(), 52);
    // Corners are listed latitude first, from north-west through north-east, south-east and
    // south-west back to north-west, which makes a closed ring.
    EXPECT_EQ(TRectFHelper::AsArrayOfDouble(b),
              (TDoubleArray{53.5, 4.5, 53.5, 6, 52, 6, 52, 4.5, 53.5, 4.5}));
    EXPECT_EQ(line.BoundsCenter(), QPointF(5.25, 52.75));

    // Bounds of a polygon come from its surface boundary only, not from its holes.
    TGeometry_Polygon polygon;
    // The second ring lies far outside the first: if it counted, right would be 9.5 and top 59.5.
    polygon.FromJSON(
        J(R"({"coordinates":[[[5,52],[6,52],[6,53],[5,52]],[[9,59],[9.5,59],[9,59.5],[9,59]]]})"));
    EXPECT_EQ(polygon.Bounds().right(), 6);
    EXPECT_EQ(polygon.Bounds().top(), 53);
    ASSERT_EQ(polygon.HoleBoundaries().size(), 1u);
    EXPECT_EQ(polygon.HoleBoundaries()[0].size(), 4u);
}

TEST(NautiloftGeometry, PolygonRingsAndHoles) {
    // A first ring that is not closed is left out silently: no surface, zero bounds.
    TErrors errors;
    TGeometry_Polygon open;
    open.SetOnError(errors.Handler());
    open.FromJSON(J(R"({"coordinates":[[[5,52],[6,52],[6,53]]]})"));
    EXPECT_TRUE(open.SurfaceBoundary().empty());
    EXPECT_TRUE(TRectFHelper::IsEmpty(open.Bounds()));
    EXPECT_TRUE(errors.List.empty());

    // A hole that is not closed keeps its (empty) entry.
    TGeometry_Polygon holes;
    holes.FromJSON(J(R"({"coordinates":[[[5,52],[6,52],[6,53],[5,52]],[[5.1,52.1],[5.2,52.1]],
                                       [[5.3,52.3],[5.4,52.3],[5.4,52.4],[5.3,52.3]]]})"));
    // The empty entry keeps later holes at their own index, so the closed ring, second in the
    // JSON, stays at 1.
    ASSERT_EQ(holes.HoleBoundaries().size(), 2u);
    EXPECT_TRUE(holes.HoleBoundaries()[0].empty());
    EXPECT_EQ(holes.HoleBoundaries()[1].size(), 4u);
    // Holes are not considered by the containment test.
    EXPECT_TRUE(holes.PointInPolygon(QPointF(5.35, 52.32)));
    // The point above lies in the second hole, whose slanted side is at latitude 52.35 there, and
    // still counts as inside. This one lies east of the surface, which ends at longitude 6.
    EXPECT_FALSE(holes.PointInPolygon(QPointF(6.5, 52.5)));
}

TEST(NautiloftGeometry, MultiPolygonReadsEachPolygon) {
    TErrors errors;
    TGeometry_MultiPolygon mp;
    mp.SetOnError(errors.Handler());
    ASSERT_TRUE(mp.FromJSON(J(R"({"coordinates":[[[[5,52],[6,52],[6,53],[5,52]]],
                                                [[[7,54],[8,54],[8,55],[7,54]],[[7.1,54.1],[7.2,54.1],[7.1,54.2],[7.1,54.1]]]]})")));
    EXPECT_TRUE(errors.List.empty());
    ASSERT_EQ(mp.Polygons().Count(), 2u);
    EXPECT_EQ(mp.Polygons()[1].HoleBoundaries().size(), 1u);
    EXPECT_EQ(mp.Bounds().left(), 5);
    EXPECT_EQ(mp.Bounds().right(), 8);
    EXPECT_EQ(mp.Bounds().top(), 55);
    EXPECT_EQ(mp.Bounds().bottom(), 52);
    // The centre of the combined bounds, (5 + 8) / 2 and (52 + 55) / 2, falls between the two
    // polygons. The last check would therefore fail if containment were decided by the bounds and
    // not polygon by polygon.
    EXPECT_EQ(mp.BoundsCenter(), QPointF(6.5, 53.5));
    EXPECT_TRUE(mp.PointInPolygon(QPointF(7.8, 54.5)));
    EXPECT_FALSE(mp.PointInPolygon(QPointF(6.5, 53.5)));
}

TEST(NautiloftGeometry, ErrorCodesOfEachKind) {
    // Codes holds the full sequence of errors, while the message is compared for the first alone.
    // A missing 'coordinates' gives two codes, such as 25 and then 28, since reading goes on to
    // the check for an empty result.
    struct TCase {
        const char* Kind;
        const char* Json;
        bool Result;
        std::vector<int> Codes;
        const char* FirstMessage;
    } cases[] = {
        {"POLYGON",
         R"({"type":"Polygon"})",
         false,
         {25, 28},
         "TGeometry_Polygon.Create - 'coordinates' not found"},
        {"POLYGON", R"({"coordinates":[]})", false, {28}, "TGeometry_Polygon.Create - no linear rings found"},
        {"POLYGON",
         R"({"coordinates":[5]})",
         false,
         {26},
         "TGeometry_Polygon.Create - LineString 0 is not an array"},
        {"POLYGON",
         R"({"coordinates":[[[5,52],[6,52],[6,53],[5,52]], 7]})",
         false,
         {27},
         "TGeometry_Polygon.Create - LineString 1 is not an array"},
        {"MULTIPOLYGON",
         R"({"type":"MultiPolygon"})",
         false,
         {29, 31},
         "TGeometry_MultiPolygon.Create - 'coordinates' not found"},
        {"MULTIPOLYGON",
         R"({"coordinates":[3]})",
         false,
         {30},
         "TGeometry_MultiPolygon.Create - Polygon 0 is not an array"},
        {"MULTIPOLYGON",
         R"({"coordinates":[]})",
         false,
         {31},
         "TGeometry_MultiPolygon.Create - no polygons found"},
        // The polygons' own errors pass through the multipolygon's callback; its result stays true.
        {"MULTIPOLYGON",
         R"({"coordinates":[[[[5,52],[6,52],[6,53]]]]})",
         true,
         {32},
         "TGeoPolygon.SetJSONArray - Polygon has no surface boundary"},
        {"MULTIPOLYGON",
         R"({"coordinates":[[[[5,52],[6,52],[6,53],[5,52]],[[5,52],[5.5,52]]]]})",
         true,
         {33},
         "TGeoPolygon.SetJSONArray - LinearRing is not a hole boundary"},
        {"MULTIPOLYGON",
         R"({"coordinates":[[[[5,52],[6,52],[6,53],[5,52]],4]]})",
         true,
         {34},
         "TGeoPolygon.SetJSONArray - aArray.Items[1] is not an array"},
        {"POINT",
         R"({"coordinates":[500,1]})",
         false,
         {64},
         "TGeometry_Point.FromJSON - 'coordinates' missing or not a valid position"},
        {"MULTIPOINT",
         R"({"coordinates":[]})",
         false,
         {65},
         "TGeometry_MultiPoint.FromJSON - 'coordinates' missing or not a valid list of positions"},
        {"LINESTRING",
         R"({"coordinates":[[5,52]]})",
         false,
         {66},
         "TGeometry_LineString.FromJSON - 'coordinates' missing or not a valid list of at least two "
         "positions"},
        {"MULTILINESTRING",
         R"({"coordinates":[]})",
         false,
         {67},
         "TGeometry_MultiLineString.FromJSON - 'coordinates' missing or not a non-empty array"},
        {"MULTILINESTRING",
         R"({"coordinates":[[[5,52],[6,52]],[[5,53]]]})",
         false,
         {68},
         "TGeometry_MultiLineString.FromJSON - LineString 1 is not a valid list of at least two positions"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Kind) + " " + c.Json);
        auto geometry =
            TGeometryCustom::CreateOfType(TGeometryTypeHelper::FromString(QString::fromLatin1(c.Kind)));
        TErrors errors;
        geometry->SetOnError(errors.Handler());
        EXPECT_EQ(geometry->FromJSON(J(c.Json)), c.Result);
        EXPECT_EQ(errors.Codes(), c.Codes);
        ASSERT_FALSE(errors.List.empty());
        EXPECT_EQ(errors.List.front().second, QString::fromLatin1(c.FirstMessage));
    }
    // A failed multilinestring keeps no lines at all.
    TGeometry_MultiLineString mls;
    // The first line is valid and just the second is too short, so lines already read have to be
    // dropped again.
    mls.FromJSON(J(R"({"coordinates":[[[5,52],[6,52]],[[5,53]]]})"));
    EXPECT_TRUE(mls.Lines().empty());
}

TEST(NautiloftGeometry, EveryKindSurvivesItsStreamRoundTrip) {
    const std::pair<const char*, const char*> kinds[] = {
        {"POINT", R"({"coordinates":[5.123456,52.654321]})"},
        {"MULTIPOINT", R"({"coordinates":[[5,52],[6,53]]})"},
        {"LINESTRING", R"({"coordinates":[[5,52],[6,53],[7,52]]})"},
        {"MULTILINESTRING", R"({"coordinates":[[[5,52],[6,53]],[[7,52],[8,51]]]})"},
        {"POLYGON",
         R"({"coordinates":[[[5,52],[6,52],[6,53],[5,52]],[[5.1,52.1],[5.2,52.1],[5.2,52.2],[5.1,52.1]]]})"},
        {"MULTIPOLYGON",
         R"({"coordinates":[[[[5,52],[6,52],[6,53],[5,52]]],[[[7,54],[8,54],[8,55],[7,54]]]]})"},
        {"GEOMETRYCOLLECTION", R"({"geometries":[]})"},
    };
    for (const auto& [kind, json] : kinds) {
        SCOPED_TRACE(kind);
        const TGeometryType type = TGeometryTypeHelper::FromString(QString::fromLatin1(kind));
        auto original = TGeometryCustom::CreateOfType(type);
        original->FromJSON(J(json));
        QBuffer first;
        first.open(QIODevice::ReadWrite);
        original->SaveToStream(first);
        first.seek(0);
        EXPECT_EQ(ReadString(first), QString::fromLatin1(kind)); // the body starts with its word
        first.seek(0);
        auto copy = TGeometryCustom::CreateOfType(type);
        copy->LoadFromStream(first);
        // Loading must use up exactly what saving wrote, or data following a geometry in a longer
        // stream would be read from the wrong place.
        EXPECT_TRUE(first.atEnd());
        EXPECT_EQ(copy->_type(), type);
        EXPECT_EQ(copy->Bounds(), original->Bounds());
        QBuffer second;
        second.open(QIODevice::ReadWrite);
        copy->SaveToStream(second);
        // Comparing the bytes of a second save also covers what the bounds cannot show, such as
        // the hole of the polygon.
        EXPECT_TRUE(BytesEqual(first.data(), second.data()));
    }
}

TEST(NautiloftGeometry, DamagedCountsAreRefusedBeforeAllocating) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // Writes the start of a multilinestring by hand: its word, a rectangle, a point and the number
    // of lines. The fields before the count are well formed, so the refusal has to come from the
    // count.
    WriteString(buffer, QStringLiteral("MULTILINESTRING"));
    WriteRectF(buffer, QRectF());
    WritePointF(buffer, QPointF());
    // The value is 2147483632, still positive as a signed 32-bit number, so a check for negative
    // counts would not catch it. It has to be held against the bytes left, and there are none.
    WriteInteger(buffer, 0x7FFFFFF0); // far more lines than bytes
    buffer.seek(0);
    TGeometry_MultiLineString geometry;
    EXPECT_THROW(geometry.LoadFromStream(buffer), EReadError);
}

TEST(NautiloftGeometry, DistanceToSegment) {
    // A segment of length zero must give the distance to its one point, without dividing by that
    // length.
    EXPECT_EQ(DistanceToSegmentNM(52.0, 5.0, 52.0, 5.0, 52.0, 5.0), 0);
    // One minute of latitude is one nautical mile.
    EXPECT_NEAR(DistanceToSegmentNM(52.0, 5.0, 52.0 + 1.0 / 60, 4.0, 52.0 + 1.0 / 60, 6.0), 1.0, 1e-9);
    // Beyond the end of the segment the distance is to its end point.
    const double k = std::cos(52.0 * M_PI / 180) * 60;
    // A degree of longitude at 52°N is about 36.9 nautical miles. The position is 0.1 degree west
    // of the nearer end, so about 3.7 is expected, where the endless line through the segment
    // would give 0.
    EXPECT_NEAR(DistanceToSegmentNM(52.0, 5.0, 52.0, 5.1, 52.0, 5.2), 0.1 * k, 1e-9);
}

TEST(NautiloftGeometry, NearMeansAtMostHalfANauticalMile) {
    // A north-south route at longitude 5 (X = longitude); positions east of it at 52°N.
    const TPolygon route{QPointF(5.0, 51.9), QPointF(5.0, 52.1)};
    const double k = std::cos(52.0 * M_PI / 180) * 60;
    // Turns miles into degrees of longitude, 0.49 into about 0.0133, and puts the latitude first,
    // although the route has the longitude first.
    auto eastBy = [&](double aNM) { return QPointF(52.0, 5.0 + aNM / k); };
    EXPECT_TRUE(PositionNearRoute(eastBy(0.49), route));
    // Stays a hair under the limit, since at exactly 0.5 rounding could tip the answer either way.
    EXPECT_TRUE(PositionNearRoute(eastBy(0.5 - 1e-9), route));
    EXPECT_FALSE(PositionNearRoute(eastBy(0.51), route));
    EXPECT_FALSE(PositionNearRoute(eastBy(0.1), TPolygon{}));
    // A route of one point: its last "segment" is the point itself.
    EXPECT_TRUE(PositionNearRoute(QPointF(52.0, 5.0), TPolygon{QPointF(5.0, 52.0)}));
}

TEST(NautiloftGeometry, LineCrossingARouteIsNearWithoutANearVertex) {
    // The route runs east-west far beyond the line's reach at both ends; the line crosses it.
    const TPolygon route{QPointF(4.0, 52.0), QPointF(6.0, 52.0)};
    const TPolygon line{QPointF(51.9, 5.0), QPointF(52.1, 5.0)}; // X = latitude
    // The line's ends are 0.1 degree, or 6 nautical miles, from the route, and the route's ends
    // about 37 miles from the line. Measuring from end points alone would find nothing, so the
    // crossing itself has to be detected.
    EXPECT_TRUE(LineNearRoute(line, route));
    const TPolygon apart{QPointF(52.1, 5.0), QPointF(52.2, 5.0)};
    EXPECT_FALSE(LineNearRoute(apart, route));
    // A route point near the line, though no line vertex is near the route.
    const TPolygon longLine{QPointF(52.0, 3.0), QPointF(52.0, 7.0)};
    const TPolygon shortRoute{QPointF(5.0, 52.005), QPointF(5.0, 52.3)};
    // The route's first point is 0.005 degrees, or 0.3 miles, north of the line, while the line's
    // ends are a degree or more of longitude away from it, so distances have to be measured from
    // both sides.
    EXPECT_TRUE(LineNearRoute(longLine, shortRoute));
}

TEST(NautiloftGeometry, RectangleUpdateStartsFromTheFirstPoint) {
    QRectF r;
    TRectFHelper::Update(r, {});
    EXPECT_TRUE(TRectFHelper::IsEmpty(r));
    // The longitudes 5 and 4 give 4 as the western edge. If the zero rectangle took part in the
    // comparison, the south-west corner would stay at 0, 0.
    TRectFHelper::Update(r, {QPointF(52, 5), QPointF(53, 4)});
    EXPECT_EQ(TRectFHelper::GetSouthWestLng(r), 4);
    EXPECT_EQ(TRectFHelper::GetSouthWestLat(r), 52);
    EXPECT_EQ(TRectFHelper::GetNorthEastLng(r), 5);
    EXPECT_EQ(TRectFHelper::GetNorthEastLat(r), 53);
    // Points are written as stored, X before Y, so the latitude comes first.
    EXPECT_EQ(TPolygonHelper::AsArrayOfDouble({QPointF(52, 5)}), (TDoubleArray{52, 5}));
}
