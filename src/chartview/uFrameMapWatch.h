#pragma once

// The watch functions on the chart: the anchor watch with its circle around the ship, man
// overboard and the trip recorder. This class starts and stops them from the frame's buttons,
// feeds them every fix, keeps the anchor circle's size and alarm colour, asks before a running
// function ends and stops all three (saving) when the chart view closes. Made with the chart's
// context and the own ship's marker; the frame makes one, wires its questions and the
// recording's begin and end, and forwards to it.
//
// Contract:
// - A function starts only with a ship marker and when it is not running yet (the anchor
//   watch: until its window is gone, so also between stop and free).
// - A MoB or recording whose track cannot be saved is not freed: the user is told and the
//   window stays, with its points, for another try.
// - Main thread only; every question answers later through its result procedure.

#include "uDateTime.h"
#include "uFrameFloat_AnchorWatch.h"
#include "uFrameFloat_MoB.h"
#include "uFrameFloat_TripRecorder.h"
#include "uMapContext.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QToolButton;
class QWidget;
class TECGeofenceCircle;
class TECShapeMarker;
class TTrack;
class TObject;
class TShipMarker;

class TFrameMapWatch {
public:
    static constexpr std::uint32_t cAnchorGreen = 0xFF008000;
    static constexpr std::uint32_t cAnchorRed = 0xFFFF0000;

    TFrameMapWatch(TMapContext aContext, TShipMarker& aShip);
    ~TFrameMapWatch();
    TFrameMapWatch(const TFrameMapWatch&) = delete;
    TFrameMapWatch& operator=(const TFrameMapWatch&) = delete;

    // The two buttons stand in a bar of their own under the frame's right-hand button bar.
    void CreateButtons(QWidget* aParent);
    void PlaceButtons(const QWidget* aRightBar);
    // Enabled while the ship is visible and the function does not run.
    void UpdateButtons();

    void StartAnchorwatch();
    void StopAnchorWatch();
    int CreateAnchorGeofence(TECShapeMarker* aShip, int aRadius);
    void RemoveAnchorGeofence();
    void DoUpdateRadius(int aRadius);
    void DoAnchorWatchAlert(bool aState);

    void StartMOB();
    // False when the track could not be saved (the user was told).
    bool StopMoB();

    void StartTripRecording();
    bool StopTripRecording();
    void DoCloseTripRecording();

    void CloseQueryAnchorwatchAsync(std::function<void(bool)> aOnResult);
    void CloseQueryMoBAsync(std::function<void(bool)> aOnResult);
    void CloseQueryTripRecordingAsync(std::function<void(bool)> aOnResult, const QString& aQuestion);

    // One fix inside the chart bounds, in the order recorder, MoB, anchor watch.
    void GPSChange(TDateTime aDateTimeUTC, double aLat, double aLng, double aSoG, double aCoG, double aCtS);
    // The chart view closes: every running function stops and saves, without questions.
    void StopAll();

    bool AnchorWatchRunning() const;
    TFrameFloat_AnchorWatch* AnchorWatch() const { return fAnchorWatch; }
    TFrameFloat_MoB* MoB() const { return fMoB; }
    TFrameFloat_TripRecorder* TripRecorder() const { return fRecorder; }
    TECGeofenceCircle* AnchorGeofence() const;
    int AnchorGeofenceID() const { return fAnchorGeofenceID; }

    QWidget* rectWatchButtons = nullptr;
    QToolButton* btnAnchorWatch = nullptr;
    QToolButton* btnMoB = nullptr;
    // Asks the user; false when nobody can be asked (the question is then not put).
    std::function<bool(const QString& aQuestion, std::function<void(bool aYes)> aOnResult)> AskUser;
    // A trip recording began or ended.
    std::function<void()> OnRecordingBegin;
    std::function<void()> OnRecordingEnd;

private:
    class TLine;
    void Ask(const QString& aQuestion, std::function<void(bool)> aOnResult);
    void TellSaveFailed(const QString& aWhat);
    TLine* NewTrackLine(const QString& aGroup, std::uint32_t aColor, int aWeight);
    void RemoveTrackShapes(const QString& aGroup);
    void RegisterWindows();
    // On a resize of the chart: a window the user placed is kept inside it, one placed by the
    // default rule takes its place from the default corner again; the floating windows keep
    // both clear of the chart's controls.
    void KeepClearOfControls(TFrameFloatCustom* aFrame);
    void ButtonsLater();

    TMapContext fContext;
    TShipMarker& fShip;
    QPointer<TFrameFloat_AnchorWatch> fAnchorWatch;
    QPointer<TFrameFloat_MoB> fMoB;
    QPointer<TFrameFloat_TripRecorder> fRecorder;
    int fAnchorGeofenceID = -1;
    std::vector<std::unique_ptr<TLine>> fLines;
    std::vector<QMetaObject::Connection> fConnections;
};
