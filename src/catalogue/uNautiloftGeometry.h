#pragma once

// The geometries of webshop products, read from the shop's GeoJSON, kept in the catalogue file
// and tested for nearness to a route.
//
// Three coordinate orders meet here and every test depends on them:
// - a geometry position holds X = latitude, Y = longitude (from a GeoJSON [longitude, latitude]);
// - a route or track line handed to the nearness tests holds X = longitude, Y = latitude;
// - a bounds rectangle holds Left = west longitude, Top = north latitude, Right = east
//   longitude, Bottom = south latitude (built with setCoords, never normalised); all four 0
//   is the empty rectangle. A bounds centre holds X = longitude, Y = latitude.
// Coordinates are single precision: every value is rounded to float when it is set, so what
// is in memory is exactly what the catalogue file holds.

#include "uJSONUtils.h"
#include "uObject.h"
#include "uStreamUtils.h"
#include "uecNativeShapeHelpers.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The error callback of every webshop model class: Sender, code, English message.
using TErrorEvent = std::function<void(TObject* aSender, std::int32_t aErrCode, const QString& aErrMsg)>;

using TPolygon = std::vector<QPointF>;
using TPolygons = std::vector<TPolygon>;
using TDoubleArray = std::vector<double>;

// A point rounded to single precision, as geometries keep them.
inline QPointF SinglePoint(double aX, double aY) {
    return QPointF(static_cast<float>(aX), static_cast<float>(aY));
}

struct TRectFHelper {
    static bool IsEmpty(const QRectF& aRect);
    static QRectF Make(double aLeft, double aTop, double aRight, double aBottom);
    static double GetNorthEastLat(const QRectF& aRect) { return aRect.top(); }
    static double GetNorthEastLng(const QRectF& aRect) { return aRect.right(); }
    static double GetSouthWestLat(const QRectF& aRect) { return aRect.bottom(); }
    static double GetSouthWestLng(const QRectF& aRect) { return aRect.left(); }
    // A closed ring of latitude/longitude pairs: (Top, Left), (Top, Right), (Bottom, Right),
    // (Bottom, Left), (Top, Left).
    static TDoubleArray AsArrayOfDouble(const QRectF& aRect);
    // Widens the rectangle to cover the points (X latitude, Y longitude); an empty rectangle
    // starts from the first point.
    static void Update(QRectF& aRect, const TPolygon& aPoints);
};

struct TPolygonHelper {
    // Two doubles per point, X then Y.
    static TDoubleArray AsArrayOfDouble(const TPolygon& aPolygon);
    static void SaveToStream(TStream& aStream, const TPolygon& aPolygon);
    static TPolygon LoadFromStream(TStream& aStream);
};

struct TPointFHelper {
    // The centre of the rectangle: X = centre longitude, Y = centre latitude.
    static void Update(QPointF& aPoint, const QRectF& aRect);
};

// ---- GeoJSON positions ----

bool TryJSONPosition(const TJSONValue& aValue, QPointF& aPoint);
bool TryJSONPositions(const TJSONValue& aValue, int aMinCount, TPolygon& aPoints);
bool IsLinearRing(const TJSONValue& aArray);
inline bool IsSurfaceBoundary(const TJSONValue& aArray) {
    return IsLinearRing(aArray);
}
inline bool IsHoleBoundary(const TJSONValue& aArray) {
    return IsLinearRing(aArray);
}
// The ring's positions (X = second number, Y = first number), without further checks.
TPolygon LinearRingToPolygon(const TJSONValue& aArray);

// ---- Nearness ----

// Distance in nautical miles from a position to a segment, on a flat projection at the
// position's latitude.
double DistanceToSegmentNM(double aLat, double aLng, double aLat1, double aLng1, double aLat2, double aLng2);
// The distance within which a product counts as near a route.
inline constexpr double cNearRouteNM = 0.5;
// aPosition: X = latitude; aRoute: X = longitude.
bool PositionNearRoute(const QPointF& aPosition, const TPolygon& aRoute);
// aLine: X = latitude; aRoute: X = longitude.
bool LineNearRoute(const TPolygon& aLine, const TPolygon& aRoute);

// ---- Geometries ----

class TGeometryCustom : public TObject {
public:
    TGeometryCustom();
    ~TGeometryCustom() override = default;

    TGeometryType _type() const { return f_type; }
    const QRectF& Bounds() const { return fBounds; }
    const QPointF& BoundsCenter() const { return fBoundsCenter; }
    const TErrorEvent& OnError() const { return fOnError; }
    void SetOnError(TErrorEvent aValue) { fOnError = std::move(aValue); }

    virtual bool FromJSON(const TJSONValue& aGeometryObject);
    virtual void UpdateBounds();
    virtual void SaveToStream(TStream& aStream) const;
    virtual void LoadFromStream(TStream& aStream);
    virtual void Clear();

    void Error(std::int32_t aCode, const QString& aMessage);
    void DoError(TObject* aSender, std::int32_t aCode, const QString& aMessage);

    // The geometry of a kind (an empty one for gtNone and the kinds without a class).
    static std::unique_ptr<TGeometryCustom> CreateOfType(TGeometryType aType);

protected:
    TGeometryType f_type = TGeometryType::gtNone;
    QRectF fBounds;
    QPointF fBoundsCenter;
    TErrorEvent fOnError;

    void ResetBounds();
    void UpdateCenter() { TPointFHelper::Update(fBoundsCenter, fBounds); }
};

class TGeometry_Point : public TGeometryCustom {
public:
    TGeometry_Point();
    const QPointF& Point() const { return fPoint; }
    bool FromJSON(const TJSONValue& aGeometryObject) override;
    void UpdateBounds() override;
    void SaveToStream(TStream& aStream) const override;
    void LoadFromStream(TStream& aStream) override;

private:
    QPointF fPoint;
};

class TGeometry_MultiPoint : public TGeometryCustom {
public:
    TGeometry_MultiPoint();
    const TPolygon& Points() const { return fPoints; }
    bool FromJSON(const TJSONValue& aGeometryObject) override;
    void UpdateBounds() override;
    void SaveToStream(TStream& aStream) const override;
    void LoadFromStream(TStream& aStream) override;

private:
    TPolygon fPoints;
};

class TGeometry_LineString : public TGeometryCustom {
public:
    TGeometry_LineString();
    const TPolygon& Line() const { return fLine; }
    bool FromJSON(const TJSONValue& aGeometryObject) override;
    void UpdateBounds() override;
    void SaveToStream(TStream& aStream) const override;
    void LoadFromStream(TStream& aStream) override;

private:
    TPolygon fLine;
};

class TGeometry_MultiLineString : public TGeometryCustom {
public:
    TGeometry_MultiLineString();
    const TPolygons& Lines() const { return fLines; }
    bool FromJSON(const TJSONValue& aGeometryObject) override;
    void UpdateBounds() override;
    void SaveToStream(TStream& aStream) const override;
    void LoadFromStream(TStream& aStream) override;

private:
    TPolygons fLines;
};

class TGeometry_Polygon : public TGeometryCustom {
public:
    TGeometry_Polygon();
    const TPolygon& SurfaceBoundary() const { return fSurfaceBoundary; }
    const TPolygons& HoleBoundaries() const { return fHoleBoundaries; }
    bool FromJSON(const TJSONValue& aGeometryObject) override;
    void UpdateBounds() override;
    void SaveToStream(TStream& aStream) const override;
    void LoadFromStream(TStream& aStream) override;
    void Clear() override;
    // aPoint: X = longitude, Y = latitude; holes are not considered.
    bool PointInPolygon(const QPointF& aPoint) const;
    void Add(double aLat, double aLng);
    void Add(const TPolygon& aPolygon);

private:
    TPolygon fSurfaceBoundary;
    TPolygons fHoleBoundaries;
};

// One polygon of a multipolygon.
class TGeoPolygon : public TObject {
public:
    const TPolygon& SurfaceBoundary() const { return fSurfaceBoundary; }
    const TPolygons& HoleBoundaries() const { return fHoleBoundaries; }
    void SetOnError(TErrorEvent aValue) { fOnError = std::move(aValue); }

    bool FromJSON(const TJSONValue& aArray);
    void SaveToStream(TStream& aStream) const;
    void LoadFromStream(TStream& aStream);
    bool PointInPolygon(const QPointF& aPoint) const;
    void Clear() { fSurfaceBoundary.clear(); }
    void Add(double aLat, double aLng);
    void Add(const TPolygon& aPolygon);
    void Error(std::int32_t aCode, const QString& aMessage);

private:
    TPolygon fSurfaceBoundary;
    TPolygons fHoleBoundaries;
    TErrorEvent fOnError;
};

class TGeoPolygons {
public:
    std::size_t Count() const { return fItems.size(); }
    TGeoPolygon& operator[](std::size_t aIndex) const { return *fItems[aIndex]; }
    TGeoPolygon& Add();
    void Clear() { fItems.clear(); }
    void SaveToStream(TStream& aStream) const;
    // Appends the polygons it reads.
    void LoadFromStream(TStream& aStream);
    bool PointInPolygon(const QPointF& aPoint) const;

private:
    std::vector<std::unique_ptr<TGeoPolygon>> fItems;
};

class TGeometry_MultiPolygon : public TGeometryCustom {
public:
    TGeometry_MultiPolygon();
    const TGeoPolygons& Polygons() const { return fPolygons; }
    bool FromJSON(const TJSONValue& aGeometryObject) override;
    void UpdateBounds() override;
    void SaveToStream(TStream& aStream) const override;
    void LoadFromStream(TStream& aStream) override;
    void Clear() override;
    bool PointInPolygon(const QPointF& aPoint) const { return fPolygons.PointInPolygon(aPoint); }
    TGeoPolygon& Add();

private:
    TGeoPolygons fPolygons;
};

// Reads no content: stays an empty collection with zero bounds.
class TGeometry_GeometryCollection : public TGeometryCustom {
public:
    TGeometry_GeometryCollection();
};
