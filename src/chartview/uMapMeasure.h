#pragma once

// The measuring tool: two points "A" and "B" on the chart joined by a line that carries the
// distance and the course from A to B as its label. It draws into its own group "measure"
// (protected from clearing from outside, never clustered, above every other group). The
// points are dragged with the mouse; the label follows each move. Attached to a map the
// tool is on; detached (SetMap(nullptr)) its group is gone.
//
// Main thread only, inside the map's mouse and paint handling.

#include "uECMapShapes.h"

#include <QObject>

#include <functional>

class TMapMeasure : public QObject {
public:
    static constexpr int cGroupZIndex = 0x7FFFFFFF;
    static constexpr int cPointZIndex = 10;
    static constexpr double cStartLengthPixels = 200;

    explicit TMapMeasure(bool aShowAtCenter);
    ~TMapMeasure() override;

    // The shape groups of the map to measure on; nil switches the tool off.
    void SetMap(TECMapShapes* aShapes);
    TECNativeMap* Map() const { return fMap; }
    void Clear();
    // A point where the user clicked: A first, then B; nil once both exist or while off.
    TECShapePOI* SetPoint(double aLat, double aLng);
    void ShowAtCenter();
    void Calc();

    TMeasureSystem MesureSystem() const { return fMesureSystem; }
    void setMesureSystem(TMeasureSystem aValue);

    TECShapePOI* PtA() const { return fPtA; }
    TECShapePOI* PtB() const { return fPtB; }
    TECShapeLine* Line() const { return fLine; }
    double Distance() const { return fDistance; } // km, nautical or statute miles
    QString DistanceLabel() const { return fDistanceLabel; }
    double Course() const { return fCourse; }
    QString CourseLabel() const { return fCourseLabel; }

    std::function<void(TECShape* aShape)> OnPointMove;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    TECShapePOI* NewPoint(const QString& aName, double aLat, double aLng, int aIndex);
    TECShapeLine* NewLine();
    void doShapeMove(TECShape* aItem);
    void doShapeMouseUp();
    void doOwnerDraw(TECCanvas& aCanvas, const QRectF& aRect, TECShape* aItem);
    void doAfterDraw(TECCanvas& aCanvas, const QRectF& aRect, TECShape* aItem);

    bool fShowAtCenter;
    bool fHideLineOnMove = false;
    TECNativeMap* fMap = nullptr;
    TECMapShapes* fShapes = nullptr;
    TECShapes* fGroup = nullptr;
    TECShapePOI* fPtA = nullptr;
    TECShapePOI* fPtB = nullptr;
    TECShapeLine* fLine = nullptr;
    TECShapePOI* fDragged = nullptr;
    TMeasureSystem fMesureSystem = TMeasureSystem::msMetric;
    double fDistance = 0;
    QString fDistanceLabel;
    double fCourse = 0;
    QString fCourseLabel;
};
