/*
 * Runs the anchor watch, man overboard and trip recorder as floating windows over the chart. A
 * start method checks for a ship marker, has the window factory make the window, hands it the ship
 * or the tracks and gives it something to draw on: a geofence circle, or lines in a map group. The
 * window pointers double as the running state, so GPSChange passes a fix to whichever windows
 * exist. Closing a window comes in through the hooks set by RegisterWindows, which ask first and
 * then call the matching stop method. A stop method takes the shapes off the map before it stops
 * the window, and answers from user or window may come much later than the call.
 */
#include "uFrameMapWatch.h"

#include "uDM_Language.h"
#include "uECGeofence.h"
#include "uECMapShapes.h"
#include "uECNativeMap.h"
#include "uFloatingFrames.h"
#include "uFormat.h"
#include "uFrameFloat_AnchorWatch.h"
#include "uFrameFloat_MoB.h"
#include "uFrameFloat_TripRecorder.h"
#include "uInfoPane.h"
#include "uLogging.h"
#include "uMyShip.h"
#include "uPalette.h"
#include "uSettingsObject.h"
#include "uShipMarker.h"
#include "uTrack.h"
#include "uTrackSettings.h"
#include "uTracks.h"

#include <QTimer>

#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

const QString cAnchorFence = QStringLiteral("AnchorFence");
// The man overboard and recording lines have separate groups, so removing one group takes its
// lines and markers away and leaves the other function's drawing alone.
const QString cMoBGroup = QStringLiteral("_MoB");
const QString cRecordingGroup = QStringLiteral("_TripRecording");
constexpr int cButtonSize = 44;

// Null without settings. The callers test for this before they use the ship, and Tracks() works
// the same way for the track functions.
TMyShip* Ship() {
    return Settings ? Settings->MyShip() : nullptr;
}

TTracks* Tracks() {
    return Settings ? Settings->Tracks() : nullptr;
}

std::uint32_t TrackColor() {
    return Settings && Settings->TrackSettings() ? Settings->TrackSettings()->TrackStrokeColor() : 0xB00061AA;
}

} // namespace

// A track's line on the chart: a line of the map in a group of its own. The MoB line's end
// markers (the direction triangle and the pulse at the MoB position) are points of interest in
// the same group; there is one of each, moved with every fix and hidden while the line is
// rebuilt, so they never pile up.
class TFrameMapWatch::TLine : public TTrackShapeLine {
public:
    explicit TLine(TECShapeLine* aLine) : fLine(aLine) {}
    // The link back to the track is not needed: nothing in this class looks at it.
    void SetItem(TObject*) override {}
    void BeginUpdate() override { fLine->BeginUpdate(); }
    void EndUpdate() override { fLine->EndUpdate(); }
    void Clear() override {
        fLine->Clear();
        // The markers stay in the group and are only made invisible; the next marker call shows
        // the same one again through Marker(). A marker that no longer exists is skipped.
        for (const std::weak_ptr<TECShape>& weak : {fTriangle, fPulse})
            if (const std::shared_ptr<TECShape> poi = weak.lock())
                poi->SetVisible(false);
    }
    void Add(double aLat, double aLng, double aAltitude) override { fLine->Add(aLat, aLng, aAltitude); }
    int Count() const override { return fLine->Count(); }
    double PointLat(int aIndex) const override { return fLine->Point(aIndex).Latitude; }
    double PointLng(int aIndex) const override { return fLine->Point(aIndex).Longitude; }
    void Update() override { fLine->Update(); }
    // The track gives the angle counter-clockwise (the negative of the bearing); the chart turns
    // its points of interest clockwise.
    void AddTriangleMarker(double aLat, double aLng, int aWidth, int aHeight, int, int,
                           double aAngle) override {
        // Null means the line is in no group, so there is nowhere to put a marker and the call
        // draws nothing.
        TECShapePOI* poi = Marker(fTriangle, aLat, aLng);
        if (!poi)
            return;
        poi->SetPOIShape(TPOIShape::poiTriangle);
        poi->setWidth(aWidth);
        poi->setHeight(aHeight);
        // Rounded, not cut off: a track angle of -45.6 becomes 45.6 and then 46, where a bare cast
        // would give 45.
        poi->setAngle(static_cast<int>(std::lround(-aAngle)));
    }
    // The fade is started only for a marker that is not fading yet or whose sizes or opacity
    // differ. A repeat with the same values just moves the marker and sets its colours.
    void AddFadingEllipseMarker(double aLat, double aLng, int aStartSize, int aMaxSize,
                                int aStartOpacity) override {
        TECShapePOI* poi = Marker(fPulse, aLat, aLng);
        if (!poi)
            return;
        poi->SetPOIShape(TPOIShape::poiEllipse);
        // The pulse keeps its beat from fix to fix.
        if (!poi->Fading() || poi->FadeStartSize() != aStartSize || poi->FadeMaxSize() != aMaxSize ||
            poi->FadeStartOpacity() != aStartOpacity)
            poi->StartFade(aStartSize, aMaxSize, aStartOpacity);
    }

private:
    // The marker kept in aSlot (made on first use in the line's group), at the place given and
    // coloured like the line.
    TECShapePOI* Marker(std::weak_ptr<TECShape>& aSlot, double aLat, double aLng) {
        // The slot does not keep the marker alive. Once the marker is gone, the lock gives null
        // and a new one is made in the line's present group.
        std::shared_ptr<TECShape> shape = aSlot.lock();
        if (!shape) {
            TECShapes* group = fLine->getGroup();
            if (!group)
                return nullptr;
            TECShapePOI* poi = group->Pois().AddPoi(aLat, aLng);
            // The marker is a picture only and takes no clicks.
            poi->SetClickable(false);
            shape = poi->WeakRef().lock();
            aSlot = shape;
        }
        // The cast holds because a slot is filled only with what AddPoi returned above.
        auto* poi = static_cast<TECShapePOI*>(shape.get());
        poi->SetPosition(aLat, aLng);
        // The hover colours are copied as well, so the marker also matches its line when it is
        // drawn as hovered. Copying on every call lets a later change of the line's colour reach
        // the marker.
        poi->SetColor(fLine->Color());
        poi->SetHoverColor(fLine->HoverColor());
        poi->SetBorderColor(fLine->BorderColor());
        poi->SetHoverBorderColor(fLine->HoverBorderColor());
        // Undoes the hiding done by Clear.
        poi->SetVisible(true);
        return poi;
    }

    TECShapeLine* fLine; // owned by the map's group
    std::weak_ptr<TECShape> fTriangle, fPulse;
};

TFrameMapWatch::TFrameMapWatch(TMapContext aContext, TShipMarker& aShip)
    : fContext(std::move(aContext)), fShip(aShip) {
    // Done first, so the name prefixes and close hooks are in place before a start method makes a
    // window.
    RegisterWindows();
    // Crossing a fence is only written down: the anchor alarm comes from the window's own
    // distance check on every fix.
    auto log = [](const char* aWhat) {
        // The returned handler keeps just the pointer to the word, which works because the callers
        // pass string literals. A missing fence or shape is logged with an empty name, a missing
        // shape also with id 0.
        return [aWhat](QObject*, TECGeofenceCircle* aFence, TECShapeMarker* aShape) {
            LogUsage(Format(QStringLiteral("Geofence: Item %s (%d) %s fence %s"),
                            {aShape ? aShape->Name() : QString(), aShape ? aShape->Id() : 0,
                             QString::fromLatin1(aWhat), aFence ? aFence->Name : QString()}));
        };
    };
    TECGeofences& fences = fContext.Map.Geofences();
    // A handler that is already set on the map stays; the log handler only fills an empty place.
    if (!fences.OnEnterGeofence)
        fences.OnEnterGeofence = log("entered");
    if (!fences.OnLeaveGeofence)
        fences.OnLeaveGeofence = log("left");
}

void TFrameMapWatch::ButtonsLater() {
    // The window is still half there while it is destroyed: look again once it is gone.
    QTimer::singleShot(0, btnAnchorWatch, [this] { UpdateButtons(); });
}

TFrameMapWatch::~TFrameMapWatch() {
    // A window can be destroyed after this object, and its destroyed signal would then call into
    // it. Disconnecting a window that is already gone does nothing.
    for (const QMetaObject::Connection& connection : fConnections)
        QObject::disconnect(connection);
    // The windows' close hooks point at this object: they go with it.
    TFloatingFrames::RegisterFloatFrameClass(typeid(TFrameFloat_AnchorWatch), {});
    TFloatingFrames::RegisterFloatFrameClass(typeid(TFrameFloat_MoB), {});
    TFloatingFrames::RegisterFloatFrameClass(typeid(TFrameFloat_TripRecorder), {});
}

void TFrameMapWatch::RegisterWindows() {
    TFloatFrameClass anchor;
    anchor.NamePrefix = QStringLiteral("FrameAnchorWatch_%s");
    anchor.CanMove = true;
    anchor.CanMinimize = true;
    // The watch is stopped before the yes is passed on, so the circle is already off the map when
    // the window learns it may close.
    anchor.CloseQueryAsync = [this](TFrameFloatCustom*, std::function<void(bool)> aOnResult) {
        CloseQueryAnchorwatchAsync([this, aOnResult](bool aYes) {
            if (aYes)
                StopAnchorWatch();
            aOnResult(aYes);
        });
    };
    anchor.PlaceOnResize = [this](TFrameFloatCustom* aFrame) { KeepClearOfControls(aFrame); };
    TFloatingFrames::RegisterFloatFrameClass(typeid(TFrameFloat_AnchorWatch), anchor);

    TFloatFrameClass mob;
    mob.NamePrefix = QStringLiteral("FrameMoB_%s");
    mob.CanMove = true;
    mob.CanMinimize = true;
    mob.CloseQueryAsync = [this](TFrameFloatCustom*, std::function<void(bool)> aOnResult) {
        // StopMoB runs only after a yes, and its own result counts too: if the user agrees but the
        // track cannot be saved, the window is told no and stays.
        CloseQueryMoBAsync([this, aOnResult](bool aYes) { aOnResult(aYes && StopMoB()); });
    };
    mob.PlaceOnResize = [this](TFrameFloatCustom* aFrame) { KeepClearOfControls(aFrame); };
    TFloatingFrames::RegisterFloatFrameClass(typeid(TFrameFloat_MoB), mob);

    TFloatFrameClass recorder;
    recorder.NamePrefix = QStringLiteral("FrameTripRecorder_%s");
    recorder.CanMove = false;
    // The recorder has no close query. This hook asks, and StopTripRecording removes and frees the
    // window itself after a yes.
    recorder.OnClose = [this](TFrameFloatCustom*) { DoCloseTripRecording(); };
    TFloatingFrames::RegisterFloatFrameClass(typeid(TFrameFloat_TripRecorder), recorder);
}

void TFrameMapWatch::CreateButtons(QWidget* aParent) {
    rectWatchButtons = new QWidget(aParent);
    rectWatchButtons->setObjectName(QStringLiteral("rectWatchButtons"));
    // With buttons of 44 this gives 52 by 100: margins of 4, the first button from 4 to 48, a gap
    // of 4, the second from 52 to 96.
    rectWatchButtons->setFixedSize(cButtonSize + 8, 2 * cButtonSize + 12);
    QWidget* aBar = rectWatchButtons;
    auto make = [&](const QString& aName, const QString& aText, const QString& aHint, const QString& aStyle) {
        auto* button = new QToolButton(aBar);
        button->setObjectName(aName);
        button->setFixedSize(cButtonSize, cButtonSize);
        button->setText(aText);
        button->setToolTip(aHint);
        button->setStyleSheet(aStyle);
        return button;
    };
    btnAnchorWatch =
        make(QStringLiteral("btnAnchorWatch"), QStringLiteral("⚓"), InlineText(QStringLiteral("Ankerwacht")),
             QStringLiteral("QToolButton { font-size: 24px; color: %1; background: white;"
                            " border-radius: 6px; } QToolButton:disabled { color: %2; }")
                 .arg(CssColor(TPalette::WatchButtonText), CssColor(TPalette::CardBorder)));
    btnMoB =
        make(QStringLiteral("btnMoB"), QStringLiteral("MoB"), InlineText(QStringLiteral("Man over boord")),
             QStringLiteral("QToolButton { font-weight: bold; color: white; background: %1;"
                            " border-radius: 6px; } QToolButton:disabled { background: %2; }")
                 .arg(CssColor(TPalette::Alarm), CssColor(TPalette::AlarmDisabled)));
    btnAnchorWatch->move(4, 4);
    btnMoB->move(4, cButtonSize + 8);
    QObject::connect(btnAnchorWatch, &QToolButton::clicked, btnAnchorWatch, [this] { StartAnchorwatch(); });
    QObject::connect(btnMoB, &QToolButton::clicked, btnMoB, [this] { StartMOB(); });
    // Sets the buttons right from the start, since there may be no visible ship yet.
    UpdateButtons();
}

// The two right edges line up, and the top is 8 below the bar. With the bar at y 10, a hidden bar
// gives 10 + 44 + 8 = 62 and a visible one of height 100 gives 118. Does nothing until both bars
// exist.
void TFrameMapWatch::PlaceButtons(const QWidget* aRightBar) {
    if (!rectWatchButtons || !aRightBar)
        return;
    // Below the bar, or below the place of its one button while it is hidden, so the watch
    // buttons do not jump when the record button comes and goes.
    const int top =
        aRightBar->y() + std::max(aRightBar->isHidden() ? 0 : aRightBar->height(), cButtonSize) + 8;
    rectWatchButtons->move(aRightBar->x() + aRightBar->width() - rectWatchButtons->width(), top);
    rectWatchButtons->raise();
}

// Takes the state afresh from the ship and the windows, so it can be called at any time. Before
// CreateButtons there is nothing to set and it has no effect.
void TFrameMapWatch::UpdateButtons() {
    const bool ship = fShip.ShipVisible();
    if (btnAnchorWatch) {
        btnAnchorWatch->setEnabled(ship && !AnchorWatchRunning());
        btnAnchorWatch->setToolTip(
            ship ? InlineText(QStringLiteral("Ankerwacht"))
                 : InlineText(QStringLiteral("Ankerwacht - geen positie informatie beschikbaar")));
    }
    if (btnMoB) {
        // This looks at the window alone: the button stays off until the window is destroyed, also
        // after a successful stop.
        btnMoB->setEnabled(ship && !fMoB);
        btnMoB->setToolTip(
            ship ? InlineText(QStringLiteral("Man over boord"))
                 : InlineText(QStringLiteral("Man over boord - geen positie informatie beschikbaar")));
    }
}

bool TFrameMapWatch::AnchorWatchRunning() const {
    // The ship's own flag counts too, so a watch that is on without a window here also blocks a
    // second start.
    return fAnchorWatch || (Ship() && Ship()->AnchorWatchOn());
}

void TFrameMapWatch::KeepClearOfControls(TFrameFloatCustom* aFrame) {
    if (!aFrame)
        return;
    // A window the user put somewhere is kept there (inside the chart); one placed by the
    // default rule is placed anew from the default corner, or a window cleared in a narrow
    // chart would stay far left once the chart widens again.
    fContext.FloatingFrames.PositionFloatFrame(aFrame);
}

// Anchor watch ---------------------------------------------------------------------------------

void TFrameMapWatch::StartAnchorwatch() {
    TECShapeMarker* marker = fShip.Marker();
    double lat = 0, lng = 0;
    // Without a known position there is no anchor point to watch, so nothing is made at all.
    if (!marker || !Ship() || AnchorWatchRunning() || !fShip.TryGetShipPosition(lat, lng))
        return;
    auto* watch = fContext.FloatingFrames.FrameFloatFactory<TFrameFloat_AnchorWatch>();
    // From here on AnchorWatchRunning() is true, which keeps a second start out.
    fAnchorWatch = watch;
    watch->OnUpdateRadius = [this](TObject*, int aRadius) { DoUpdateRadius(aRadius); };
    watch->OnAlert = [this](TObject*, bool aState) { DoAnchorWatchAlert(aState); };
    watch->SetMyShip(Ship());
    // StopAnchorWatch leaves the window in place, so the button can only come back on when the
    // window is destroyed.
    fConnections.push_back(
        QObject::connect(watch, &QObject::destroyed, btnAnchorWatch, [this] { ButtonsLater(); }));
    fContext.FloatingFrames.PositionFloatFrame(watch);
    fContext.InfoPane.ShowInfoPane(false, false, true, nullptr);
    // The circle and the two callbacks are ready before Start, so a radius or alarm change
    // reported from there already has a circle to work on.
    fAnchorGeofenceID = CreateAnchorGeofence(marker, Ship()->AnchorWatchRadius());
    watch->Start(NowLocal(), lat, lng);
    UpdateButtons();
}

int TFrameMapWatch::CreateAnchorGeofence(TECShapeMarker* aShip, int aRadius) {
    TECGeofenceCircle* fence =
        fContext.Map.Geofences().AddCircle(aShip->Latitude(), aShip->Longitude(), aRadius, cAnchorFence);
    fence->SetTrackedItem(aShip);
    fence->Color = cAnchorGreen;
    fence->HoverColor = cAnchorGreen;
    return fence->Id();
}

TECGeofenceCircle* TFrameMapWatch::AnchorGeofence() const {
    // The circle is kept by id and looked up on each use instead of holding a pointer. An id of -1
    // means there is none.
    return fAnchorGeofenceID < 0 ? nullptr : fContext.Map.Geofences().ById(fAnchorGeofenceID);
}

void TFrameMapWatch::RemoveAnchorGeofence() {
    if (fAnchorGeofenceID == -1)
        return;
    fContext.Map.Geofences().Delete(fAnchorGeofenceID);
    // Back to none, so a second removal does nothing.
    fAnchorGeofenceID = -1;
}

void TFrameMapWatch::StopAnchorWatch() {
    if (!fAnchorWatch)
        return;
    // Removed before the window stops: a radius or alarm change that still comes from Stop then
    // finds no circle and is ignored.
    RemoveAnchorGeofence();
    fAnchorWatch->Stop();
    UpdateButtons();
}

void TFrameMapWatch::DoUpdateRadius(int aRadius) {
    if (TECGeofenceCircle* fence = AnchorGeofence()) {
        fence->SetRadius(aRadius);
        fContext.Map.update();
    }
}

void TFrameMapWatch::DoAnchorWatchAlert(bool aState) {
    if (TECGeofenceCircle* fence = AnchorGeofence()) {
        // The hover colour follows, or a circle under the pointer would still show the previous
        // alarm state.
        fence->Color = aState ? cAnchorRed : cAnchorGreen;
        fence->HoverColor = fence->Color;
        fContext.Map.update();
    }
}

// Man overboard --------------------------------------------------------------------------------

TFrameMapWatch::TLine* TFrameMapWatch::NewTrackLine(const QString& aGroup, std::uint32_t aColor,
                                                    int aWeight) {
    TECShapeLine* line = fContext.Shapes.Group(aGroup)->Lines().AddLine();
    line->SetColor(aColor);
    line->SetWeight(aWeight);
    // The map's group owns the line and fLines owns this wrapper, while the track gets a bare
    // pointer. The wrapper is kept until this object goes.
    fLines.push_back(std::make_unique<TLine>(line));
    return fLines.back().get();
}

void TFrameMapWatch::RemoveTrackShapes(const QString& aGroup) {
    fContext.Shapes.RemoveGroup(aGroup);
}

void TFrameMapWatch::StartMOB() {
    double lat = 0, lng = 0;
    if (!fShip.Marker() || fMoB || !Tracks() || !fShip.TryGetShipPosition(lat, lng))
        return;
    if (btnMoB)
        btnMoB->setEnabled(false);
    auto* mob = fContext.FloatingFrames.FrameFloatFactory<TFrameFloat_MoB>();
    fMoB = mob;
    mob->SetTracks(Tracks());
    fConnections.push_back(QObject::connect(mob, &QObject::destroyed, btnMoB, [this] { ButtonsLater(); }));
    // Both lines are attached before Start hands over the first position. They share one group, so
    // StopMoB clears them with one call.
    if (TTrackMoB* track = mob->Track()) {
        track->SetMoBShape(NewTrackLine(cMoBGroup, 0xFFFF0000, 2));
        track->SetTrackShape(NewTrackLine(cMoBGroup, TrackColor(), 3));
    }
    fContext.FloatingFrames.PositionFloatFrame(mob);
    fContext.InfoPane.ShowInfoPane(false, false, true, nullptr);
    mob->Start(NowLocal(), lat, lng);
}

bool TFrameMapWatch::StopMoB() {
    // Nothing running counts as success, so a caller can go on closing.
    if (!fMoB)
        return true;
    // The track lets go of its lines before the group is removed, because the wrappers point
    // straight at lines the group owns.
    if (TTrackMoB* track = fMoB->Track()) {
        track->SetMoBShape(nullptr);
        track->SetTrackShape(nullptr);
    }
    RemoveTrackShapes(cMoBGroup);
    if (!fMoB->Stop()) {
        TellSaveFailed(InlineText(QStringLiteral("Man over boord")));
        // The window pointer stays set, so GPSChange keeps feeding the window and a new start is
        // refused.
        return false;
    }
    UpdateButtons();
    return true;
}

// Trip recording -------------------------------------------------------------------------------

void TFrameMapWatch::StartTripRecording() {
    if (!fShip.Marker() || fRecorder || !Tracks())
        return;
    auto* recorder = fContext.FloatingFrames.FrameFloatFactory<TFrameFloat_TripRecorder>();
    fRecorder = recorder;
    recorder->SetTracks(Tracks());
    recorder->Start(NowLocal());
    if (TTrack* track = recorder->Track()) {
        track->SetTrackShape(NewTrackLine(cRecordingGroup, TrackColor(), 3));
        // The line is attached after Start here, so the track is told to draw what it already has.
        track->UpdateTrackShape();
    }
    fContext.FloatingFrames.PositionBottomCentre(recorder);
    fContext.InfoPane.ShowInfoPane(false, false, true, nullptr);
    if (OnRecordingBegin)
        OnRecordingBegin();
}

bool TFrameMapWatch::StopTripRecording() {
    if (!fRecorder)
        return true;
    // Detached before the group goes, for the same reason as in StopMoB.
    if (TTrack* track = fRecorder->Track())
        track->SetTrackShape(nullptr);
    RemoveTrackShapes(cRecordingGroup);
    if (!fRecorder->Stop()) {
        TellSaveFailed(InlineText(QStringLiteral("Reis opname")));
        fRecorder->RestoreRecorderControls();
        return false;
    }
    // Held in a local because fRecorder is cleared before the window is put away. When
    // OnRecordingEnd runs, TripRecorder() already returns null and a new recording could start.
    TFrameFloat_TripRecorder* recorder = fRecorder;
    fContext.FloatingFrames.Remove(recorder);
    fRecorder = nullptr;
    recorder->hide();
    // Freed later, not here: this call can come from the recorder's own close hook, and the window
    // must outlive that.
    recorder->deleteLater();
    if (OnRecordingEnd)
        OnRecordingEnd();
    return true;
}

void TFrameMapWatch::DoCloseTripRecording() {
    CloseQueryTripRecordingAsync(
        [this](bool aStopped) {
            // After a no or a failed save the recording goes on, so its controls come back. The
            // recorder is tested because the answer may arrive when it is already gone.
            if (!aStopped && fRecorder)
                fRecorder->RestoreRecorderControls();
        },
        QString());
}

// Questions ------------------------------------------------------------------------------------

void TFrameMapWatch::Ask(const QString& aQuestion, std::function<void(bool)> aOnResult) {
    // Nobody to ask: keep running rather than end a safety function unasked.
    if (!AskUser || !AskUser(aQuestion, aOnResult))
        aOnResult(false);
}

void TFrameMapWatch::CloseQueryAnchorwatchAsync(std::function<void(bool)> aOnResult) {
    // It is the ship's flag that counts, not the window: a window whose watch is off closes
    // without a question.
    if (!Ship() || !Ship()->AnchorWatchOn()) {
        aOnResult(true);
        return;
    }
    Ask(InlineText(QStringLiteral("De ankerwacht wordt uitgevoerd. Weet je het zeker?")),
        std::move(aOnResult));
}

void TFrameMapWatch::CloseQueryMoBAsync(std::function<void(bool)> aOnResult) {
    if (!fMoB) {
        aOnResult(true);
        return;
    }
    Ask(InlineText(QStringLiteral("ER IS EEN MAN-OVER-BOORD SITUATIE GAANDE. WEET JE HET ZEKER ?")),
        std::move(aOnResult));
}

void TFrameMapWatch::CloseQueryTripRecordingAsync(std::function<void(bool)> aOnResult,
                                                  const QString& aQuestion) {
    if (!fRecorder) {
        aOnResult(true);
        return;
    }
    const QString question = aQuestion.isEmpty()
                                 ? InlineText(QStringLiteral("De reis wordt opgenomen. Weet je het zeker?"))
                                 : aQuestion;
    // The answer may come long after the question. If this recorder is gone by then the result is
    // no, and a recording started in the meantime is not stopped by an old yes.
    QPointer<TFrameFloat_TripRecorder> guard(fRecorder);
    Ask(question, [this, guard, aOnResult](bool aYes) {
        if (!aYes || !guard) {
            aOnResult(false);
            return;
        }
        // A yes from the user becomes true only if the track was also saved.
        aOnResult(StopTripRecording());
    });
}

void TFrameMapWatch::TellSaveFailed(const QString& aWhat) {
    const QString text = Format(
        InlineText(QStringLiteral("%s: het spoor kon niet worden opgeslagen. De posities blijven bewaard.")),
        {aWhat});
    // Logged first, so the failure leaves a trace even when no notifier is set.
    LogError(text);
    if (fContext.Notify)
        fContext.Notify(TMsgDlgType::mtError, text, false);
}

// Fixes and shutdown ---------------------------------------------------------------------------

void TFrameMapWatch::GPSChange(TDateTime aDateTimeUTC, double aLat, double aLng, double aSoG, double aCoG,
                               double aCtS) {
    // A window pointer becomes null by itself when its window is destroyed, so a fix that arrives
    // after a close skips that function.
    if (fRecorder)
        fRecorder->Update(aDateTimeUTC, aLat, aLng, aSoG, aCoG, aCtS);
    if (fMoB)
        fMoB->Update(aDateTimeUTC, aLat, aLng, aSoG, aCoG, aCtS);
    if (fAnchorWatch)
        fAnchorWatch->Update(aDateTimeUTC, aLat, aLng, aSoG, aCoG, aCtS);
}

void TFrameMapWatch::StopAll() {
    // The stop methods are called directly and not through the close hooks, so no question is put.
    // Their results are not used: a failed save is reported by its own stop method, and the
    // functions after it are still stopped.
    StopTripRecording();
    StopMoB();
    StopAnchorWatch();
}
