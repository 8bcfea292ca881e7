#pragma once

// The side panel of a route that is being sailed and recorded as a track: its editable title,
// the route's waypoints, the track information and the points on the route, the instrument
// panels with the choice of the speed for arrival times, and the track's notes.
//
// Contract:
// - The panel never draws, stops or deletes a track itself: it asks its host (the chart view)
//   through the events below; the host feeds it the fixes (Update) and the points-on-route
//   results (Start/Progress/FinishPointsOnRoute).
// - Main thread only. The track is not owned; the host keeps it alive while the panel shows it.
// - Closing while the track is tracking asks first; "yes" stops and saves the track, any other
//   answer keeps panel and recording. Close saves a changed track and clears its TagObject.

#include "uCatalogueAdvice.h"
#include "uCustomContentFrame.h"
#include "uInstrumentFactory.h"
#include "uPointsOnRoute.h"
#include "uPointsOnRouteClient.h"

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TECNativeMap;
class TECShapeMarker;
class TFrameNotes;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QToolButton;
class TFramePointsOnRoute;
class TFrameInfo_Track;
class TFrameInstrument_ToEndPoint;
class TFrameInstrument_ToNextPoint;
class TFrameInstrument_Distances;
class TFrameInstrument_CtS;
class TFrameInstrument_SoG;
class TTrack;

using TTrackEvent = std::function<void(TObject* Sender, TTrack* aTrack)>;
using TShowViaPointsEvent = std::function<void(TObject* Sender, TTrack* aTrack, bool aVisible)>;
using TDeleteTrackEvent = std::function<void(TObject* Sender, TTrack* aTrack, bool aConfirmation)>;

// The track's total distance, date and description.
class TFrameInfo_Track : public QFrame {
public:
    explicit TFrameInfo_Track(QWidget* aOwner);
    void SetTrack(TTrack* aValue);
    void UpdateInfo() { Display(); }
    void Display();
    TTrack* Track() const { return fTrack; }

    QLabel* lblTotalDistance_Value = nullptr;
    QLabel* lblDate_Value = nullptr;
    QLabel* lblDescription = nullptr;

private:
    TTrack* fTrack = nullptr; // not owned
};

class TContentFrameTrack : public TCustomContentFrame,
                           public TPointsOnRouteClient,
                           public TCatalogueAdvicePage {
public:
    static constexpr int cPanelWidth = 350;
    static constexpr int cPanelHeight = 180;
    static constexpr int cRouteItemHeight = 50;

    explicit TContentFrameTrack(QWidget* aOwner);
    ~TContentFrameTrack() override;

    virtual void SetTrack(TTrack* aValue);
    TTrack* Track() const { return fTrack; }
    void Display() override;
    void Close() override;
    void CanCloseAsync(bool aForceClose, std::function<void(bool)> aOnResult) override;
    QString GetCloseWarningText() const override;
    void UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats) override;
    QString GetTitle() const;
    QString TitleStyleName() const;

    // One fix: UTC time, degrees, knots, degrees, and the course to steer kept as heading.
    void Update(TDateTime aDateTime, double aLat, double aLng, double aSpeed, double aCourse,
                double aHeading);
    void SetNextRoutepoint();

    // --- points on the route -----------------------------------------------------------------
    void FillPointsOnRoute();
    void StartPointsOnRoute() override;
    void ProgressPointsOnRoute(int aValue, int aMax) override;
    void FinishPointsOnRoute(std::unique_ptr<TPointsOnRoute> aPointsOnRoute) override;
    void UpdatePointsOnRoute() { FillPointsOnRoute(); }
    TPointsOnRoute* PointsOnRoute() const { return fPointsOnRoute.get(); }
    TFramePointsOnRoute* FramePointsOnRoute() const { return fFramePointsOnRoute; }

    // --- layout ---------------------------------------------------------------------------------
    void FillRoute();
    void RecalcMinHeight();
    void AdjustHeight();
    void FrameResize();
    void UpdateETASpeedLabel();
    // The image index of a route-list row: 9 first, 8 last, 10 between.
    int RouteImage(int aRow) const;
    double MinRectHeight() const { return fMinRectHeight; }

    TInstrumentFactory* InstrumentFactory() const { return fInstrumentFactory.get(); }
    TFrameInfo_Track* FrameInfo() const { return fFrameInfo; }
    TFrameInstrument_ToEndPoint* ToEndpoint() const { return fToEndpoint; }
    TFrameInstrument_ToNextPoint* ToNextPoint() const { return fToNextPoint; }
    TFrameInstrument_Distances* Distances() const { return fDistances; }
    TFrameInstrument_CtS* CtS() const { return fCtS; }
    TFrameInstrument_SoG* SoG() const { return fSoG; }

    // --- handlers (public for the host and the tests) -----------------------------------------------
    void swETASpeedSwitch();
    void btnAddNoteClick();
    void cbShowVIAPointsChange();
    void btnShowRouteClick();
    void btnStopRouteClick();
    void btnNautiloftAdviseClick(); // the products along the route, listed anew
    void btnGotoRouteClick();
    void SetNautiloft(TNautiloft* aValue) override;

    // --- events --------------------------------------------------------------------------------------
    TNotifyEvent OnTitleChange;
    TTrackEvent OnShowTrackRoute;
    TTrackEvent OnStopTrackRoute;
    TNotifyEvent OnMakeMapImage;
    TRequestPointsOnRouteEvent OnRequestPointsOnRoute;
    TShowViaPointsEvent OnShowViaPoints;
    TDeleteTrackEvent OnDeleteTrack; // for the playback page; this page never raises it
    // Whether the track's via points show on the map (unset: no).
    std::function<bool(TTrack* aTrack)> OnQueryViaPointsShown;
    // A route to a note of the track, asked from its notes tab.
    std::function<void(TObject* Sender, TECShapeMarker* aMarker)> OnRouteToNote;
    // The chart the notes tab shows a note's position on.
    void SetMap(TECNativeMap* aMap);
    void SetOnShowPointOnRouteOnMap(std::function<void(TObject*, TECShape*, bool&)> aHandler);

    // --- controls --------------------------------------------------------------------------------------
    QLineEdit* editTitle = nullptr;
    QToolButton* btnMore = nullptr;
    QMenu* PopupTrack = nullptr;
    QAction* btnStopRoute = nullptr;
    QAction* btnShowRoute = nullptr;
    QAction* btnNautiloftAdvise = nullptr;
    QAction* cbShowVIAPoints = nullptr;
    QStackedWidget* tcMain = nullptr;
    QWidget* tiTracking = nullptr;
    QWidget* tiAdvise = nullptr;
    QPushButton* btnGotoRoute = nullptr; // "Track", in the catalogue's top bar
    QStackedWidget* TabControl = nullptr;
    QWidget* tiTrack = nullptr;
    QWidget* tiInstruments = nullptr;
    QWidget* tiLog = nullptr;
    QWidget* tiNoTrack = nullptr;
    QPushButton* btnViewTrack = nullptr;
    QPushButton* btnViewInstruments = nullptr;
    QPushButton* btnViewLog = nullptr;
    QSplitter* Splitter = nullptr;
    QFrame* rectRoute = nullptr;
    QListWidget* lbRoute = nullptr;
    QScrollArea* sbTrack = nullptr;
    QScrollArea* sbInstruments = nullptr;
    QWidget* layoutETASpeed = nullptr;
    QCheckBox* swETASpeed = nullptr;
    QLabel* lblETASpeed = nullptr;
    QWidget* FlowLayout = nullptr;
    QPushButton* btnAddNote = nullptr;
    TFrameNotes* FrameNotes = nullptr;

protected:
    void resizeEvent(QResizeEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void FillNotes();
    void editTitleChangeTracking(const QString& aText);
    // "pro_edit_selected" while the title is edited, else "transparentedit".
    void SetTitleSelected(bool aValue);
    void rectRouteResize();

    TTrack* fTrack = nullptr; // not owned
    TFrameInfo_Track* fFrameInfo = nullptr;
    TFramePointsOnRoute* fFramePointsOnRoute = nullptr;
    std::unique_ptr<TPointsOnRoute> fPointsOnRoute;
    std::unique_ptr<TInstrumentFactory> fInstrumentFactory;
    TFrameInstrument_ToEndPoint* fToEndpoint = nullptr;
    TFrameInstrument_ToNextPoint* fToNextPoint = nullptr;
    TFrameInstrument_Distances* fDistances = nullptr;
    TFrameInstrument_CtS* fCtS = nullptr;
    TFrameInstrument_SoG* fSoG = nullptr;
    double fMinRectHeight = 0;
    bool fSelectedText = false;
    bool fUpdatingTitle = false;
    bool fAdjusting = false;
};
