#pragma once

// The list of the points of attention along a route (harbours, bridges, locks, notices), in
// route order, with a search box, a category filter with counts, an alert button for notices
// on the route, a progress bar while a scan runs and, once ship fixes arrive, the passed and
// upcoming state of every point with its distances and arrival time. The next point ahead
// is marked and scrolled into view.
//
// Contract: main thread only. The list shown is not owned (the embedding panel owns it and
// keeps it alive while it is shown); Update applies one fix to it.

#include "uDateTime.h"
#include "uGeoPoint.h" // TNotifyEvent
#include "uMaritimeConverters.h"
#include "uPointsOnRoute.h"
#include "uUnitsAndFormats.h"

#include <QFrame>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TECShape;

enum class TPointCategory { pcNone, pcHarbour, pcBridge, pcLock, pcNotice };

// The category of a point by its shape's layer kind; pcNone for a shape that is no marker.
TPointCategory CategoryOf(const TECShape* aShape);
// Side distance in metres for the list: |offset| in steps of 5; 0 for a notice closer than
// 50 m and for a point whose projection failed.
int SideDistance_M(const TPointOnRoute& aPoint, bool aNotice);

class TFramePointsOnRoute : public QFrame, public TObject {
public:
    explicit TFramePointsOnRoute(QWidget* aOwner);

    void InitRefresh();
    void UpdateStarts();
    void UpdateProgress(int aPsn, int aMax);
    void UpdateFinish();
    void ProgressPointsOnRoute(int, int) {}
    TPointsOnRoute* PointsOnRoute() const { return fPointsOnRoute; }
    void SetPointsOnRoute(TPointsOnRoute* aList);
    void UpdatePointsOnRoute(TPointsOnRoute* aList) { SetPointsOnRoute(aList); }
    // One ship fix: UTC time, degrees, knots, degrees.
    void Update(TDateTime aDateTime, double aLat, double aLng, double aSpeed, double aCourse,
                double aHeading);
    void UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats);
    void Refresh();
    void RefreshList() { Refresh(); }
    void ShowPointOnMap(TPointOnRoute* aPoint);
    bool FilterAllows(const TPointOnRoute* aPoint) const;
    // The lines the expert mode shows for a row: position, nearest waypoint, distance and
    // bearing to it, distance from the departure.
    QString ExpertDetails(int aRow) const;
    // A click on a row: in expert mode the message dialog with those lines.
    void ItemClick(int aRow);
    void ApplyVisibility();
    void ClearFilter();
    void NtMAlertClick();

    std::function<void(TObject* Sender, TECShape* aShape, bool& aCancel)> OnShowOnMap;
    TNotifyEvent OnRefresh;

    // What a row shows (for the host and the tests).
    QString ItemText(int aRow) const;
    QString ItemDetail(int aRow) const;
    bool ItemVisible(int aRow) const;
    bool ItemIsNext(int aRow) const;
    int ItemTag(int aRow) const;
    int NextIndex() const { return fLastNextIdx; }

    QLabel* lblTitle = nullptr;
    QToolButton* btnRefresh = nullptr;
    QProgressBar* pbProgress = nullptr;
    QStackedWidget* tcMain = nullptr;
    QWidget* tiContent = nullptr;
    QWidget* tiNoContent = nullptr;
    QWidget* tiWorking = nullptr;
    QLineEdit* SearchBox = nullptr;
    QToolButton* btnFilter = nullptr;
    QListWidget* lbPointsOnRoute = nullptr;
    QLabel* lblNoMatches = nullptr;
    QPushButton* btnNtM_Alert = nullptr;
    QFrame* PopupFilter = nullptr;
    QCheckBox* cbBridges = nullptr;
    QCheckBox* cbHarbours = nullptr;
    QCheckBox* cbLocks = nullptr;
    QCheckBox* cbNotifications = nullptr;
    QToolButton* btnClearFilter = nullptr;

private:
    void Display();
    void UpdateFilterState();
    void UpdateFilterCounters();
    QString DistanceText(double aNauticalMiles) const;
    QString StartDetail(const TPointOnRoute& aPoint) const;
    QString PassedDetail(const TPointOnRoute& aPoint) const;
    QString UpcomingDetail(const TPointOnRoute& aPoint, TDateTime aFixTimeUTC) const;
    void SetDetail(QListWidgetItem* aItem, const QString& aDetail);
    void WriteStaleRowsInView();
    void SetNextMarker(QListWidgetItem* aItem, bool aOn);
    TPointOnRoute* PointOf(const QListWidgetItem* aItem) const;
    bool AnyCategoryChecked() const;

    TPointsOnRoute* fPointsOnRoute = nullptr;
    int fLastNextIdx = -1;
    TDateTime fLastFixTimeUTC = 0;
    double fLastLat = 0, fLastLng = 0, fLastSpeed = 0, fLastCourse = 0, fLastHeading = 0;
    bool fChangingFilter = false;
    QListWidgetItem* fNextPOI = nullptr;
    TUnitDistance fUnitDistance = TUnitDistance::duMile;
    TLanguage fLanguage = TLanguage::lngDutch;
    int fLocalOffsetSec = 0; // the local zone's offset at the last fix
};
