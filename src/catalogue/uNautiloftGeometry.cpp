/*
 * Turns GeoJSON geometries into shapes with a bounding box and a centre, saves and loads them as a
 * binary stream, and measures how near lines and positions are to a route. FromJSON checks the
 * coordinates, stores the points and then updates box and centre; problems go to the error handler
 * under a number. The axes differ: GeoJSON puts longitude first, the shapes keep latitude in X and
 * longitude in Y, and boxes and routes have longitude in X. In the stream the base class's type
 * name, box and centre come before a shape's own points, and loading must follow that order.
 */
#include "uNautiloftGeometry.h"

#include "uFastGeo_Kestrava.h"
#include "uFormat.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

// Used in the error messages; Coordinates() looks the member up by its own literal, so the two
// must stay equal.
const QString cCoordinates = QStringLiteral("coordinates");

// The "coordinates" member of a geometry object; null when the object has none.
const TJSONValue* Coordinates(const TJSONValue& aObject) {
    if (!aObject.is_object())
        return nullptr;
    const auto it = aObject.find("coordinates");
    // The result points into aObject and is valid only as long as that JSON value exists and is
    // not changed.
    return it == aObject.end() ? nullptr : &*it;
}

// The platform's tolerant comparison of single-precision points.
bool SameSinglePoint(const QPointF& aA, const QPointF& aB) {
    // qFuzzyCompare works relative to the size of its operands and is of no use when one of them
    // is zero, hence the added 1. At 52 degrees the operands are 53, which allows a difference of
    // about 0.0005 degrees.
    return qFuzzyCompare(static_cast<float>(aA.x()) + 1.0f, static_cast<float>(aB.x()) + 1.0f) &&
           qFuzzyCompare(static_cast<float>(aA.y()) + 1.0f, static_cast<float>(aB.y()) + 1.0f);
}

// A count of nested lists written by this file; each list takes at least its own count.
std::int32_t ReadListCount(TStream& aStream) {
    return ReadCount(aStream, 4);
}

} // namespace

// ---- Record helpers ----

bool TRectFHelper::IsEmpty(const QRectF& aRect) {
    // All four zero means "no points yet". QRectF::isEmpty would not do: it also calls a box empty
    // when its height is negative, as it is here with north at the top, or when it surrounds a
    // single point.
    return aRect.left() == 0 && aRect.top() == 0 && aRect.right() == 0 && aRect.bottom() == 0;
}

// Takes edges, not a width and height, which is why setCoords is used instead of the constructor.
// The edges are rounded to single precision.
QRectF TRectFHelper::Make(double aLeft, double aTop, double aRight, double aBottom) {
    QRectF r;
    r.setCoords(static_cast<float>(aLeft), static_cast<float>(aTop), static_cast<float>(aRight),
                static_cast<float>(aBottom));
    return r;
}

TDoubleArray TRectFHelper::AsArrayOfDouble(const QRectF& aRect) {
    const double t = aRect.top(), l = aRect.left(), r = aRect.right(), b = aRect.bottom();
    // Latitude and longitude pairs going round the corners from top left; the first corner is
    // repeated at the end, so four corners give ten numbers.
    return {t, l, t, r, b, r, b, l, t, l};
}

// Grows the box to take in the points, whose X is latitude. From an empty box, (52, 4) gives left
// and right 4, top and bottom 52; adding (53, 5) then gives left 4, top 53, right 5, bottom 52.
// Without the empty case, the zeros of a new box would count as a position.
void TRectFHelper::Update(QRectF& aRect, const TPolygon& aPoints) {
    for (const QPointF& p : aPoints) {
        const double lat = p.x(), lng = p.y();
        if (IsEmpty(aRect)) {
            aRect = Make(lng, lat, lng, lat);
            continue;
        }
        aRect = Make(std::min(aRect.left(), lng), std::max(aRect.top(), lat), std::max(aRect.right(), lng),
                     std::min(aRect.bottom(), lat));
    }
}

TDoubleArray TPolygonHelper::AsArrayOfDouble(const TPolygon& aPolygon) {
    TDoubleArray result;
    result.reserve(aPolygon.size() * 2);
    for (const QPointF& p : aPolygon) {
        result.push_back(p.x());
        result.push_back(p.y());
    }
    return result;
}

// The layout is a 4-byte count followed by 8 bytes a point, so three points take 28 bytes.
// LoadFromStream depends on it, and so do saved files.
void TPolygonHelper::SaveToStream(TStream& aStream, const TPolygon& aPolygon) {
    WriteInteger(aStream, static_cast<std::int32_t>(aPolygon.size()));
    for (const QPointF& p : aPolygon)
        WritePointF(aStream, p);
}

TPolygon TPolygonHelper::LoadFromStream(TStream& aStream) {
    // 8 is the size of a stored point, two 4-byte numbers.
    const std::int32_t count = ReadCount(aStream, 8);
    TPolygon result;
    result.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        result.push_back(ReadPointF(aStream));
    return result;
}

void TPointFHelper::Update(QPointF& aPoint, const QRectF& aRect) {
    // The centre has the axes of the box, longitude in X, unlike the points of the shapes. A box
    // from 4 to 5 east and 52 to 53 north gives (4.5, 52.5).
    aPoint = SinglePoint(aRect.left() + (aRect.right() - aRect.left()) / 2,
                         aRect.bottom() + (aRect.top() - aRect.bottom()) / 2);
}

// ---- GeoJSON positions ----

bool TryJSONPosition(const TJSONValue& aValue, QPointF& aPoint) {
    // The point is reset first, so a failed call leaves (0, 0) and not an earlier position.
    aPoint = QPointF(0, 0);
    // Further elements, such as a height, are accepted and ignored.
    if (!aValue.is_array() || aValue.size() < 2 || !aValue[0].is_number() || !aValue[1].is_number())
        return false;
    const double lng = aValue[0].get<double>();
    const double lat = aValue[1].get<double>();
    // NaN needs its own test because comparing it with a limit is always false, which would let it
    // through. The limits themselves, 90 and 180, are allowed.
    if (std::isnan(lng) || std::isnan(lat) || std::fabs(lat) > 90 || std::fabs(lng) > 180)
        return false;
    // Here the axes are swapped: the JSON position [4.5, 52.1] becomes X = 52.1, Y = 4.5.
    aPoint = SinglePoint(lat, lng);
    return true;
}

// All or nothing: one invalid position fails the whole list and leaves aPoints empty. The points
// are gathered in a local list and handed over only at the end.
bool TryJSONPositions(const TJSONValue& aValue, int aMinCount, TPolygon& aPoints) {
    aPoints.clear();
    if (!aValue.is_array() || static_cast<int>(aValue.size()) < aMinCount)
        return false;
    TPolygon points;
    points.reserve(aValue.size());
    for (const TJSONValue& element : aValue) {
        QPointF p;
        if (!TryJSONPosition(element, p))
            return false;
        points.push_back(p);
    }
    aPoints = std::move(points);
    return true;
}

// A ring is closed when its first and last positions are equal within the single-precision
// tolerance. Only these two are checked, so the positions between them may still be invalid.
bool IsLinearRing(const TJSONValue& aArray) {
    if (!aArray.is_array() || aArray.size() < 2)
        return false;
    QPointF first, last;
    if (!TryJSONPosition(aArray.front(), first) || !TryJSONPosition(aArray.back(), last))
        return false;
    return SameSinglePoint(first, last);
}

// Gives one point for each element, so indexes match those of the JSON array. An element that is
// not a pair of numbers becomes (0, 0), and the ranges of latitude and longitude are not tested
// here.
TPolygon LinearRingToPolygon(const TJSONValue& aArray) {
    TPolygon result;
    if (!aArray.is_array())
        return result;
    result.reserve(aArray.size());
    for (const TJSONValue& element : aArray) {
        double lng = 0, lat = 0;
        if (element.is_array() && element.size() >= 2 && element[0].is_number() && element[1].is_number()) {
            lng = element[0].get<double>();
            lat = element[1].get<double>();
        }
        result.push_back(SinglePoint(lat, lng));
    }
    return result;
}

// ---- Nearness ----

double DistanceToSegmentNM(double aLat, double aLng, double aLat1, double aLng1, double aLat2, double aLng2) {
    // Works on a flat plane with the position as origin, in nautical miles: a degree of latitude
    // is 60, a degree of longitude 60 times the cosine of the latitude, so 30 at 60 degrees north.
    // This suits short distances, where the curve of the earth hardly counts.
    const double k = std::cos(aLat * M_PI / 180.0) * 60.0;
    const double dx = (aLng2 - aLng1) * k;
    const double dy = (aLat2 - aLat1) * 60.0;
    const double px = (aLng1 - aLng) * k;
    const double py = (aLat1 - aLat) * 60.0;
    const double l = dx * dx + dy * dy;
    // t is the place of the nearest point along the segment, 0 at its start and 1 at its end;
    // clamping keeps it on the segment. From 60 N 0 E to a segment from 60.1 N 1 W to 60.1 N 1 E:
    // dx = 60, px = -30, py = 6, so t = 0.5 and the distance is 6. A segment of no length keeps t
    // = 0, which avoids dividing by zero.
    double t = 0;
    if (l != 0)
        t = std::clamp(-(px * dx + py * dy) / l, 0.0, 1.0);
    return std::hypot(px + t * dx, py + t * dy);
}

// The two arguments have opposite axes: aPosition has latitude in X, the route has longitude in X.
// Swapping either one gives wrong distances without any error.
bool PositionNearRoute(const QPointF& aPosition, const TPolygon& aRoute) {
    const std::size_t n = aRoute.size();
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF& a = aRoute[i];
        // The last point is paired with itself, so a route of one point is still tested, as a
        // segment of no length. An empty route never gets here, so n - 1 cannot wrap round.
        const QPointF& b = aRoute[std::min(i + 1, n - 1)];
        if (DistanceToSegmentNM(aPosition.x(), aPosition.y(), a.y(), a.x(), b.y(), b.x()) <= cNearRouteNM)
            return true;
    }
    return false;
}

// Two segments that do not cross are closest at an end point of one of them. So the points of the
// line are tested against the route, then the points of the route against the line, and last
// whether any segments cross. Without that last test, a long line crossing the route far from all
// points of both would be missed.
bool LineNearRoute(const TPolygon& aLine, const TPolygon& aRoute) {
    for (const QPointF& p : aLine)
        if (PositionNearRoute(p, aRoute))
            return true;
    // The line with its axes swapped (X = longitude), as a route.
    TPolygon swapped;
    swapped.reserve(aLine.size());
    for (const QPointF& p : aLine)
        swapped.emplace_back(p.y(), p.x());
    // The route's points are swapped as well, because PositionNearRoute expects a position with
    // latitude in X.
    for (const QPointF& r : aRoute)
        if (PositionNearRoute(QPointF(r.y(), r.x()), swapped))
            return true;
    // Both lists have longitude in X here, as the crossing test needs. Writing i + 1 < size()
    // instead of i < size() - 1 keeps an empty list from wrapping round to a huge count.
    for (std::size_t i = 0; i + 1 < swapped.size(); ++i)
        for (std::size_t j = 0; j + 1 < aRoute.size(); ++j)
            if (Intersect(swapped[i], swapped[i + 1], aRoute[j], aRoute[j + 1]))
                return true;
    return false;
}

// ---- TGeometryCustom ----

TGeometryCustom::TGeometryCustom() = default;

// The base class has no coordinates to read, so it refuses any input; the shapes that can be read
// override this.
bool TGeometryCustom::FromJSON(const TJSONValue&) {
    return false;
}

void TGeometryCustom::ResetBounds() {
    fBounds = QRectF();
    fBoundsCenter = QPointF();
}

void TGeometryCustom::UpdateBounds() {
    ResetBounds();
}

void TGeometryCustom::Clear() {
    ResetBounds();
}

// Overrides call this first and then append their own points. A change to the fields or their
// order makes streams saved earlier unreadable.
void TGeometryCustom::SaveToStream(TStream& aStream) const {
    WriteString(aStream, TGeometryTypeHelper::ToString(f_type));
    WriteRectF(aStream, fBounds);
    WritePointF(aStream, fBoundsCenter);
}

// The type comes from the stream, but the class of the object cannot change with it. The caller
// must therefore have created the matching class, or code that casts by _type(), such as the line
// filter, would use the wrong one.
void TGeometryCustom::LoadFromStream(TStream& aStream) {
    f_type = TGeometryTypeHelper::FromString(ReadString(aStream));
    fBounds = ReadRectF(aStream);
    fBoundsCenter = ReadPointF(aStream);
}

// Without a handler the message is dropped; callers of FromJSON still have its result.
void TGeometryCustom::Error(std::int32_t aCode, const QString& aMessage) {
    if (fOnError)
        fOnError(this, aCode, aMessage);
}

// Passes on an error from a part of the geometry. The part's own pointer is dropped and the
// geometry appears as the sender.
void TGeometryCustom::DoError(TObject*, std::int32_t aCode, const QString& aMessage) {
    Error(aCode, aMessage);
}

std::unique_ptr<TGeometryCustom> TGeometryCustom::CreateOfType(TGeometryType aType) {
    switch (aType) {
    case TGeometryType::gtPoint:
        return std::make_unique<TGeometry_Point>();
    case TGeometryType::gtMultiPoint:
        return std::make_unique<TGeometry_MultiPoint>();
    case TGeometryType::gtLineString:
        return std::make_unique<TGeometry_LineString>();
    case TGeometryType::gtMultiLineString:
        return std::make_unique<TGeometry_MultiLineString>();
    case TGeometryType::gtPolygon:
        return std::make_unique<TGeometry_Polygon>();
    case TGeometryType::gtMultiPolygon:
        return std::make_unique<TGeometry_MultiPolygon>();
    case TGeometryType::gtGeometryCollection:
        return std::make_unique<TGeometry_GeometryCollection>();
    // An unknown type gives a plain base object, so the result is never null; its FromJSON returns
    // false.
    default:
        return std::make_unique<TGeometryCustom>();
    }
}

// ---- Point ----

TGeometry_Point::TGeometry_Point() {
    // The type set here is written to the stream by name and steers the casts in the line filter,
    // so it must fit the class.
    f_type = TGeometryType::gtPoint;
}

bool TGeometry_Point::FromJSON(const TJSONValue& aGeometryObject) {
    const TJSONValue* coordinates = Coordinates(aGeometryObject);
    if (coordinates == nullptr || !TryJSONPosition(*coordinates, fPoint)) {
        Error(64, Format(QStringLiteral("TGeometry_Point.FromJSON - '%s' missing or not a valid position"),
                         {cCoordinates}));
        return false;
    }
    UpdateBounds();
    return true;
}

void TGeometry_Point::UpdateBounds() {
    ResetBounds();
    // A list of one point, so the box has no width or height: its left and right are both the
    // longitude, its top and bottom both the latitude.
    TRectFHelper::Update(fBounds, {fPoint});
    UpdateCenter();
}

void TGeometry_Point::SaveToStream(TStream& aStream) const {
    TGeometryCustom::SaveToStream(aStream);
    WritePointF(aStream, fPoint);
}

// Box and centre are read from the stream and not worked out again, so they are as good as they
// were when saved.
void TGeometry_Point::LoadFromStream(TStream& aStream) {
    TGeometryCustom::LoadFromStream(aStream);
    fPoint = ReadPointF(aStream);
}

// ---- MultiPoint ----

TGeometry_MultiPoint::TGeometry_MultiPoint() {
    f_type = TGeometryType::gtMultiPoint;
}

bool TGeometry_MultiPoint::FromJSON(const TJSONValue& aGeometryObject) {
    const TJSONValue* coordinates = Coordinates(aGeometryObject);
    // One position is enough here; a LineString asks for two.
    if (coordinates == nullptr || !TryJSONPositions(*coordinates, 1, fPoints)) {
        Error(65, Format(QStringLiteral(
                             "TGeometry_MultiPoint.FromJSON - '%s' missing or not a valid list of positions"),
                         {cCoordinates}));
        return false;
    }
    UpdateBounds();
    return true;
}

void TGeometry_MultiPoint::UpdateBounds() {
    ResetBounds();
    TRectFHelper::Update(fBounds, fPoints);
    UpdateCenter();
}

void TGeometry_MultiPoint::SaveToStream(TStream& aStream) const {
    TGeometryCustom::SaveToStream(aStream);
    TPolygonHelper::SaveToStream(aStream, fPoints);
}

void TGeometry_MultiPoint::LoadFromStream(TStream& aStream) {
    TGeometryCustom::LoadFromStream(aStream);
    fPoints = TPolygonHelper::LoadFromStream(aStream);
}

// ---- LineString ----

TGeometry_LineString::TGeometry_LineString() {
    f_type = TGeometryType::gtLineString;
}

bool TGeometry_LineString::FromJSON(const TJSONValue& aGeometryObject) {
    const TJSONValue* coordinates = Coordinates(aGeometryObject);
    if (coordinates == nullptr || !TryJSONPositions(*coordinates, 2, fLine)) {
        Error(66,
              Format(QStringLiteral("TGeometry_LineString.FromJSON - '%s' missing or not a valid list of at "
                                    "least two positions"),
                     {cCoordinates}));
        return false;
    }
    UpdateBounds();
    return true;
}

void TGeometry_LineString::UpdateBounds() {
    ResetBounds();
    TRectFHelper::Update(fBounds, fLine);
    UpdateCenter();
}

void TGeometry_LineString::SaveToStream(TStream& aStream) const {
    TGeometryCustom::SaveToStream(aStream);
    TPolygonHelper::SaveToStream(aStream, fLine);
}

void TGeometry_LineString::LoadFromStream(TStream& aStream) {
    TGeometryCustom::LoadFromStream(aStream);
    fLine = TPolygonHelper::LoadFromStream(aStream);
}

// ---- MultiLineString ----

TGeometry_MultiLineString::TGeometry_MultiLineString() {
    f_type = TGeometryType::gtMultiLineString;
}

bool TGeometry_MultiLineString::FromJSON(const TJSONValue& aGeometryObject) {
    // Lines are added one by one below, so those of an earlier call have to go first, also when
    // this call fails.
    fLines.clear();
    const TJSONValue* coordinates = Coordinates(aGeometryObject);
    if (coordinates == nullptr || !coordinates->is_array() || coordinates->empty()) {
        Error(67, Format(QStringLiteral(
                             "TGeometry_MultiLineString.FromJSON - '%s' missing or not a non-empty array"),
                         {cCoordinates}));
        return false;
    }
    for (std::size_t i = 0; i < coordinates->size(); ++i) {
        TPolygon line;
        if (!TryJSONPositions((*coordinates)[i], 2, line)) {
            Error(68,
                  Format(QStringLiteral("TGeometry_MultiLineString.FromJSON - LineString %d is not a valid "
                                        "list of at least two positions"),
                         {static_cast<int>(i)}));
            // One bad line rejects the whole geometry, including the lines already read. The index
            // in the message counts from 0, so the second line is reported as 1.
            fLines.clear();
            return false;
        }
        fLines.push_back(std::move(line));
    }
    UpdateBounds();
    return true;
}

void TGeometry_MultiLineString::UpdateBounds() {
    ResetBounds();
    // Update only widens the box, so running it for each line in turn gives one box around them
    // all.
    for (const TPolygon& line : fLines)
        TRectFHelper::Update(fBounds, line);
    UpdateCenter();
}

void TGeometry_MultiLineString::SaveToStream(TStream& aStream) const {
    TGeometryCustom::SaveToStream(aStream);
    WriteInteger(aStream, static_cast<std::int32_t>(fLines.size()));
    for (const TPolygon& line : fLines)
        TPolygonHelper::SaveToStream(aStream, line);
}

void TGeometry_MultiLineString::LoadFromStream(TStream& aStream) {
    TGeometryCustom::LoadFromStream(aStream);
    const std::int32_t count = ReadListCount(aStream);
    fLines.clear();
    for (std::int32_t i = 0; i < count; ++i)
        fLines.push_back(TPolygonHelper::LoadFromStream(aStream));
}

// ---- Polygon ----

namespace {

// Writes the surface, the number of holes and then each hole, each ring with its own count. A ring
// of four points without holes takes 4 + 32 + 4 = 40 bytes. LoadRings is the counterpart and must
// change along with it.
void SaveRings(TStream& aStream, const TPolygon& aSurface, const TPolygons& aHoles) {
    TPolygonHelper::SaveToStream(aStream, aSurface);
    WriteInteger(aStream, static_cast<std::int32_t>(aHoles.size()));
    for (const TPolygon& hole : aHoles)
        TPolygonHelper::SaveToStream(aStream, hole);
}

void LoadRings(TStream& aStream, TPolygon& aSurface, TPolygons& aHoles) {
    aSurface = TPolygonHelper::LoadFromStream(aStream);
    const std::int32_t count = ReadListCount(aStream);
    aHoles.clear();
    for (std::int32_t i = 0; i < count; ++i)
        aHoles.push_back(TPolygonHelper::LoadFromStream(aStream));
}

} // namespace

TGeometry_Polygon::TGeometry_Polygon() {
    f_type = TGeometryType::gtPolygon;
}

// Reads the surface from the first ring and holes from the rest. A ring that is not an array is
// reported and makes the result false, but reading goes on, so the valid rings are kept.
bool TGeometry_Polygon::FromJSON(const TJSONValue& aGeometryObject) {
    ResetBounds();
    fSurfaceBoundary.clear();
    fHoleBoundaries.clear();
    const TJSONValue* coordinates = Coordinates(aGeometryObject);
    // Does not return yet: a missing member is reported twice, as 25 and then as 28 by the test
    // below.
    if (coordinates == nullptr)
        Error(25, Format(QStringLiteral("TGeometry_Polygon.Create - '%s' not found"), {cCoordinates}));
    if (coordinates == nullptr || !coordinates->is_array() || coordinates->empty()) {
        Error(28, QStringLiteral("TGeometry_Polygon.Create - no linear rings found"));
        return false;
    }
    bool ok = true;
    const TJSONValue& first = (*coordinates)[0];
    if (!first.is_array()) {
        Error(26, Format(QStringLiteral("TGeometry_Polygon.Create - LineString %d is not an array"), {0}));
        ok = false;
    } else if (IsSurfaceBoundary(first)) {
        fSurfaceBoundary = LinearRingToPolygon(first);
        // Needs the surface just stored. If the first ring is not accepted as a surface, box and
        // centre keep the empty values set at the start.
        UpdateBounds();
    }
    for (std::size_t i = 1; i < coordinates->size(); ++i) {
        // The slot is added before the ring is checked, so hole i - 1 belongs to ring i even when
        // an earlier ring was rejected; a rejected ring leaves an empty hole.
        fHoleBoundaries.emplace_back();
        const TJSONValue& ring = (*coordinates)[i];
        if (!ring.is_array()) {
            Error(27, Format(QStringLiteral("TGeometry_Polygon.Create - LineString %d is not an array"),
                             {static_cast<int>(i)}));
            ok = false;
        } else if (IsHoleBoundary(ring)) {
            fHoleBoundaries.back() = LinearRingToPolygon(ring);
        }
    }
    return ok;
}

// Holes are left out because they lie inside the surface and cannot widen the box.
void TGeometry_Polygon::UpdateBounds() {
    ResetBounds();
    TRectFHelper::Update(fBounds, fSurfaceBoundary);
    UpdateCenter();
}

void TGeometry_Polygon::SaveToStream(TStream& aStream) const {
    TGeometryCustom::SaveToStream(aStream);
    SaveRings(aStream, fSurfaceBoundary, fHoleBoundaries);
}

void TGeometry_Polygon::LoadFromStream(TStream& aStream) {
    TGeometryCustom::LoadFromStream(aStream);
    LoadRings(aStream, fSurfaceBoundary, fHoleBoundaries);
}

void TGeometry_Polygon::Clear() {
    TGeometryCustom::Clear();
    fSurfaceBoundary.clear();
}

bool TGeometry_Polygon::PointInPolygon(const QPointF& aPoint) const {
    // The leading :: is needed to reach the free function, which the member of the same name
    // hides. Only the surface is tested; holes play no part.
    return ::PointInPolygon(aPoint, fSurfaceBoundary);
}

// Takes latitude first. The box and centre do not follow until UpdateBounds is called.
void TGeometry_Polygon::Add(double aLat, double aLng) {
    fSurfaceBoundary.push_back(SinglePoint(aLat, aLng));
}

void TGeometry_Polygon::Add(const TPolygon& aPolygon) {
    for (const QPointF& p : aPolygon)
        Add(p.x(), p.y());
}

// ---- TGeoPolygon / TGeoPolygons ----

bool TGeoPolygon::FromJSON(const TJSONValue& aArray) {
    fSurfaceBoundary.clear();
    fHoleBoundaries.clear();
    // Without any rings the polygon stays empty and this counts as success, with no error raised.
    if (!aArray.is_array() || aArray.empty())
        return true;
    bool ok = true;
    const TJSONValue& first = aArray[0];
    if (IsSurfaceBoundary(first)) {
        fSurfaceBoundary = LinearRingToPolygon(first);
    } else {
        Error(32, QStringLiteral("TGeoPolygon.SetJSONArray - Polygon has no surface boundary"));
        ok = false;
    }
    for (std::size_t i = 1; i < aArray.size(); ++i) {
        // As in TGeometry_Polygon, a hole that is refused keeps an empty slot, so the numbering of
        // the holes still follows the array.
        fHoleBoundaries.emplace_back();
        const TJSONValue& ring = aArray[i];
        if (!ring.is_array()) {
            Error(34, Format(QStringLiteral("TGeoPolygon.SetJSONArray - aArray.Items[%d] is not an array"),
                             {static_cast<int>(i)}));
            ok = false;
        } else if (IsHoleBoundary(ring)) {
            fHoleBoundaries.back() = LinearRingToPolygon(ring);
        } else {
            Error(33, QStringLiteral("TGeoPolygon.SetJSONArray - LinearRing is not a hole boundary"));
            ok = false;
        }
    }
    return ok;
}

void TGeoPolygon::SaveToStream(TStream& aStream) const {
    SaveRings(aStream, fSurfaceBoundary, fHoleBoundaries);
}

void TGeoPolygon::LoadFromStream(TStream& aStream) {
    LoadRings(aStream, fSurfaceBoundary, fHoleBoundaries);
}

bool TGeoPolygon::PointInPolygon(const QPointF& aPoint) const {
    return ::PointInPolygon(aPoint, fSurfaceBoundary);
}

void TGeoPolygon::Add(double aLat, double aLng) {
    fSurfaceBoundary.push_back(SinglePoint(aLat, aLng));
}

void TGeoPolygon::Add(const TPolygon& aPolygon) {
    for (const QPointF& p : aPolygon)
        Add(p.x(), p.y());
}

// Sends the polygon itself as the sender; during reading, TGeometry_MultiPolygon replaces it with
// the geometry.
void TGeoPolygon::Error(std::int32_t aCode, const QString& aMessage) {
    if (fOnError)
        fOnError(this, aCode, aMessage);
}

TGeoPolygon& TGeoPolygons::Add() {
    // Each polygon has its own allocation, so the returned reference stays valid when the list
    // grows, until that polygon is removed.
    fItems.push_back(std::make_unique<TGeoPolygon>());
    return *fItems.back();
}

void TGeoPolygons::SaveToStream(TStream& aStream) const {
    WriteInteger(aStream, static_cast<std::int32_t>(fItems.size()));
    for (const auto& polygon : fItems)
        polygon->SaveToStream(aStream);
}

void TGeoPolygons::LoadFromStream(TStream& aStream) {
    // Each polygon takes at least its two counts.
    const std::int32_t count = ReadCount(aStream, 8);
    for (std::int32_t i = 0; i < count; ++i)
        Add().LoadFromStream(aStream);
}

bool TGeoPolygons::PointInPolygon(const QPointF& aPoint) const {
    // One polygon containing the point is enough; an empty list gives false.
    return std::any_of(fItems.begin(), fItems.end(),
                       [&](const auto& p) { return p->PointInPolygon(aPoint); });
}

// ---- MultiPolygon ----

TGeometry_MultiPolygon::TGeometry_MultiPolygon() {
    f_type = TGeometryType::gtMultiPolygon;
}

bool TGeometry_MultiPolygon::FromJSON(const TJSONValue& aGeometryObject) {
    ResetBounds();
    fPolygons.Clear();
    const TJSONValue* coordinates = Coordinates(aGeometryObject);
    if (coordinates == nullptr)
        Error(29, Format(QStringLiteral("TGeometry_MultiPolygon.Create - '%s' not found"), {cCoordinates}));
    if (coordinates == nullptr || !coordinates->is_array() || coordinates->empty()) {
        Error(31, QStringLiteral("TGeometry_MultiPolygon.Create - no polygons found"));
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < coordinates->size(); ++i) {
        const TJSONValue& element = (*coordinates)[i];
        if (!element.is_array()) {
            Error(30, Format(QStringLiteral("TGeometry_MultiPolygon.Create - Polygon %d is not an array"),
                             {static_cast<int>(i)}));
            ok = false;
            // A skipped element gets no polygon, so later ones move up: if element 1 is not an
            // array, element 2 becomes fPolygons[1]. The message has the index in the JSON array.
            continue;
        }
        TGeoPolygon& polygon = fPolygons.Add();
        // Set before reading, so that errors inside the polygon reach this geometry's handler, and
        // removed straight after, so that the polygon does not keep a pointer to the geometry.
        polygon.SetOnError([this](TObject* aSender, std::int32_t aCode, const QString& aMsg) {
            DoError(aSender, aCode, aMsg);
        });
        polygon.FromJSON(element);
        polygon.SetOnError({});
        // The box grows with each polygon as it is read, which is why it was reset at the start
        // and the centre follows only after the loop.
        TRectFHelper::Update(fBounds, polygon.SurfaceBoundary());
    }
    UpdateCenter();
    return ok;
}

void TGeometry_MultiPolygon::UpdateBounds() {
    ResetBounds();
    // Gives the same box as reading from JSON does, for use after polygons were added or changed
    // by hand.
    for (std::size_t i = 0; i < fPolygons.Count(); ++i)
        TRectFHelper::Update(fBounds, fPolygons[i].SurfaceBoundary());
    UpdateCenter();
}

void TGeometry_MultiPolygon::SaveToStream(TStream& aStream) const {
    TGeometryCustom::SaveToStream(aStream);
    fPolygons.SaveToStream(aStream);
}

void TGeometry_MultiPolygon::LoadFromStream(TStream& aStream) {
    TGeometryCustom::LoadFromStream(aStream);
    fPolygons.LoadFromStream(aStream);
}

void TGeometry_MultiPolygon::Clear() {
    TGeometryCustom::Clear();
    fPolygons.Clear();
}

TGeoPolygon& TGeometry_MultiPolygon::Add() {
    // The polygon starts empty and belongs to fPolygons. Points added to it count for the box only
    // after UpdateBounds.
    return fPolygons.Add();
}

// ---- GeometryCollection ----

TGeometry_GeometryCollection::TGeometry_GeometryCollection() {
    // The line filter has no case for this type, so a collection does not pass it.
    f_type = TGeometryType::gtGeometryCollection;
}
