/*
 * Drives one trip recording from a small bar of buttons. Start creates the track and keeps it in
 * fTrack; from then on Update adds position fixes to it, Pause and Resume switch its state, and
 * Stop ends and saves it. The track's own states decide which buttons are enabled, while the
 * checked button shows the last action and is remembered in fPrevRecorderControl. Stop leaves
 * fTrack set, so a failed save can be tried again, and Start does nothing while a track is held.
 */
#include "uFrameFloat_TripRecorder.h"

#include "uDM_Language.h"
#include "uDateTimeUtils.h"
#include "uFormat.h"
#include "uLogging.h"
#include "uPalette.h"
#include "uSharedUtils.h"
#include "uTrack.h"
#include "uTracks.h"
#include "uWatchSupport.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Diameter in pixels at scale 1; LEDFlash enlarges it to 21 for a stored point.
constexpr int cLEDSize = 14;
}

TFrameFloat_TripRecorder::TFrameFloat_TripRecorder(QWidget* aOwner, const QString& aName,
                                                   const QString& aIniFilename)
    : TFrameFloatCustom(aOwner, aName, aIniFilename) {
    lblTitle->setText(InlineText(QStringLiteral("Reis recorder")));
    rectTitle->hide();
    // The colour is in alpha-first order: CC is about 80% opaque black, so the chart shines
    // through.
    rectBackground->setStyleSheet(
        QStringLiteral("#rectBackground { background: #CC000000; border-radius: 8px; }"
                       "QLabel { color: white; }"));
    auto* row = new QHBoxLayout(tiFullSize);
    row->setContentsMargins(8, 6, 8, 6);
    auto* group = new QButtonGroup(this);
    // Checking one of the three buttons unchecks the others, so a click on Stop already takes the
    // mark away from Play or Pause before the window closes.
    group->setExclusive(true);
    auto button = [&](const QString& aGlyph, const QString& aHint, const char* aName) {
        auto* b = new QToolButton(tiFullSize);
        b->setObjectName(QString::fromLatin1(aName));
        b->setText(aGlyph);
        b->setToolTip(InlineText(aHint));
        b->setCheckable(true);
        b->setFixedSize(44, 44);
        b->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 20px; background: %1;"
                                        " border-radius: 6px; }"
                                        "QToolButton:checked { background: %2; }"
                                        "QToolButton:disabled { color: %3; }")
                             .arg(CssColor(TPalette::ControlFill), CssColor(TPalette::ActiveGreen),
                                  CssColor(TPalette::CaptionText)));
        row->addWidget(b);
        return b;
    };
    btnPlay = button(QStringLiteral("▶"), QStringLiteral("Opnemen hervatten"), "btnPlay");
    btnStop = button(QStringLiteral("■"), QStringLiteral("Stop de opname"), "btnStop");
    btnPause = button(QStringLiteral("❚❚"), QStringLiteral("Pauzeer de opname"), "btnPause");
    btnSettings = button(QStringLiteral("⚙"), QStringLiteral("Opname instellingen"), "btnSettings");
    // Settings opens a popup and is no recorder state, so it can't be checked and stays out of the
    // group.
    btnSettings->setCheckable(false);
    group->addButton(btnPlay);
    group->addButton(btnStop);
    group->addButton(btnPause);

    auto* times = new QGridLayout;
    times->addWidget(new QLabel(InlineText(QStringLiteral("Start")), tiFullSize), 0, 0);
    times->addWidget(new QLabel(InlineText(QStringLiteral("Duur")), tiFullSize), 1, 0);
    lblStartDateTimeValue = new QLabel(QStringLiteral("-"), tiFullSize);
    lblDurationValue = new QLabel(QStringLiteral("-"), tiFullSize);
    times->addWidget(lblStartDateTimeValue, 0, 1);
    times->addWidget(lblDurationValue, 1, 1);
    row->addLayout(times, 1);

    circleLED = new QFrame(tiFullSize);
    circleLED->setObjectName(QStringLiteral("circleLED"));
    circleLED->setFixedSize(cLEDSize * 3 / 2, cLEDSize * 3 / 2);
    row->addWidget(circleLED);
    circleLED->hide();

    // As a popup it closes on a click outside it. Its parent is the window and not rectBackground,
    // so the white label colour set there does not reach the labels on this white frame.
    PopupSettings = new QFrame(this, Qt::Popup);
    PopupSettings->setObjectName(QStringLiteral("PopupSettings"));
    PopupSettings->setStyleSheet(QStringLiteral("#PopupSettings { background: white; border-radius: 6px; }"));
    auto* popup = new QVBoxLayout(PopupSettings);
    popup->addWidget(new QLabel(InlineText(QStringLiteral("Kies hoe vaak de scheepspositie wordt opgenomen")),
                                PopupSettings));
    tbInterval = new QSlider(Qt::Horizontal, PopupSettings);
    // Minutes between recorded points; 0 means continuous.
    tbInterval->setRange(0, 60);
    popup->addWidget(tbInterval);
    lblInterval = new QLabel(PopupSettings);
    lblInterval->setAlignment(Qt::AlignCenter);
    popup->addWidget(lblInterval);

    timerLEDFlash.setInterval(100);
    timerLEDFlash.setSingleShot(true);
    QObject::connect(&timerLEDFlash, &QTimer::timeout, this, [this] { circleLED->hide(); });
    QObject::connect(btnPlay, &QToolButton::clicked, this, [this] { Resume(); });
    QObject::connect(btnPause, &QToolButton::clicked, this, [this] { Pause(); });
    // Stop is the window's close: the chart view asks and stops, or presses the previous button.
    QObject::connect(btnStop, &QToolButton::clicked, this, [this] { Close(); });
    QObject::connect(btnSettings, &QToolButton::clicked, this, [this] {
        // The size must be settled first, because the position is computed from it. With the
        // button's top centre at (500, 900) and a popup of 200 by 80, the popup moves to (400,
        // 820), centred right above the button.
        PopupSettings->adjustSize();
        const QPoint top = btnSettings->mapToGlobal(QPoint(btnSettings->width() / 2, 0));
        PopupSettings->move(top - QPoint(PopupSettings->width() / 2, PopupSettings->height()));
        PopupSettings->show();
    });
    QObject::connect(tbInterval, &QSlider::valueChanged, this, [this](int aValue) { SetInterval(aValue); });
    // The slider already stands at 0, so no valueChanged has filled the label yet.
    SetLabelInterval(0);
}

void TFrameFloat_TripRecorder::SetDefaultDimensions() {
    TFrameFloatCustom::SetDefaultDimensions();
    fMinWidth = 470;
    fMinHeight = 72;
    fDefMaxHeight = 72;
    fDefMinHeight = 72;
}

// Marks the button without running its click handler, since setChecked does not emit clicked. It
// works on a disabled button too: Play is disabled while recording runs, yet stays lit as the
// current state.
void TFrameFloat_TripRecorder::Press(QToolButton* aButton) {
    aButton->setChecked(true);
    fPrevRecorderControl = aButton;
}

void TFrameFloat_TripRecorder::Start(TDateTime aDateTime) {
    // Needs a track list, and leaves a recording already held untouched.
    if (!fTracks || fTrack)
        return;
    fTrack = fTracks->AddRecording(aDateTime);
    fTrack->SetTitle(Format(InlineText(QStringLiteral("Reis opname - %s")),
                            {GetDateTimeStr(aDateTime, WatchLanguageISO(), false)}));
    fTrack->SetRecordingEnabled(true);
    fTrack->SetRecordingInterval(0);
    fTrack->Start();
    // A failed save here is only logged; the recording goes on with the track in memory.
    if (!fTrack->SaveToFile(QString(), false))
        LogError(QStringLiteral("Recording track could not be saved at the start"));
    // Reads the states the track has just taken on, so it has to follow the track's Start. It also
    // puts the slider back to the interval of 0 set above.
    UpdateRecorderControls();
    Press(btnPlay);
    lblStartDateTimeValue->setText(GetDateTimeStr(aDateTime, WatchLanguageISO(), false));
    lblDurationValue->setText(QStringLiteral("-"));
    LogWarning(QStringLiteral("Recording started"));
}

void TFrameFloat_TripRecorder::Pause() {
    if (!fTrack)
        return;
    fTrack->Pause();
    UpdateRecorderControls();
    Press(btnPause);
}

void TFrameFloat_TripRecorder::Resume() {
    if (!fTrack)
        return;
    fTrack->Resume();
    UpdateRecorderControls();
    Press(btnPlay);
}

// Undoes the mark a click on Stop has set when the recording goes on after all: the button of the
// last Start, Pause or Resume is checked again.
void TFrameFloat_TripRecorder::RestoreRecorderControls() {
    if (fPrevRecorderControl)
        fPrevRecorderControl->setChecked(true);
}

void TFrameFloat_TripRecorder::Update(TDateTime aDateTimeUTC, double aLat, double aLng, double aSoG,
                                      double aCoG, double aCtS) {
    // Fixes that arrive during a pause are dropped, not kept for later.
    if (!fTrack || fTrack->TrackingStates().Contains(TTrackingState::tsPause))
        return;
    // Comparing the count before and after tells whether the track stored this fix; if it did not,
    // the LED gives its small flash.
    const int before = fTrack->TrackPoints()->Count();
    fTrack->AddTrackPoint(aDateTimeUTC, aLat, aLng, aSoG, aCoG, aCtS);
    fTrack->UpdateTrackShape();
    UpdateDisplay();
    LEDFlash(fTrack->TrackPoints()->Count() > before);
}

void TFrameFloat_TripRecorder::UpdateDisplay() {
    // Without points the duration label keeps its text, which is "-" after Start.
    if (!fTrack || fTrack->TrackPoints()->IsEmpty())
        return;
    const TTrackpoint* last = fTrack->TrackPoints()->Last();
    // The start is local wall-clock time: as UTC with the offset of that moment. Replayed fixes
    // count from the first of them.
    const TDateTime base =
        WatchTimeBaseUTC(fTrack->StartDateTime(), fTrack->TrackPoints()->Items(0)->DateTimeUTC());
    lblDurationValue->setText(DurationToString(last->DateTimeUTC(), base));
}

void TFrameFloat_TripRecorder::UpdateRecorderControls() {
    // Paused comes on top of tracking and does not replace it. Without tracking all three buttons
    // are off; while recording, Stop and Pause are on; while paused, Stop and Play.
    const bool tracking = fTrack && fTrack->TrackingStates().Contains(TTrackingState::tsTracking);
    const bool paused = fTrack && fTrack->TrackingStates().Contains(TTrackingState::tsPause);
    btnStop->setEnabled(tracking);
    btnPause->setEnabled(tracking && !paused);
    btnPlay->setEnabled(tracking && paused);
    // Without the blocker, setValue would call SetInterval and write the slider's value into the
    // track. A track interval of 90 would then be cut to the slider's limit of 60. As the signal
    // is blocked, the label is updated by hand below.
    const QSignalBlocker block(tbInterval);
    tbInterval->setValue(fTrack ? fTrack->RecordingInterval() : 0);
    SetLabelInterval(tbInterval->value());
}

void TFrameFloat_TripRecorder::SetLabelInterval(int aMinutes) {
    if (aMinutes == 0)
        lblInterval->setText(InlineText(QStringLiteral("Continue")));
    else if (aMinutes == 1)
        lblInterval->setText(InlineText(QStringLiteral("Iedere 1 minuut")));
    else
        lblInterval->setText(Format(InlineText(QStringLiteral("Iedere %d minuten")), {aMinutes}));
}

void TFrameFloat_TripRecorder::SetInterval(int aMinutes) {
    SetLabelInterval(aMinutes);
    // Before a recording starts only the label follows the slider; Start begins at 0 in any case.
    if (fTrack)
        fTrack->SetRecordingInterval(aMinutes);
}

// A stored point gives a circle of 14 * 1.5 = 21 pixels with radius 10, any other fix one of 14
// with radius 7.
void TFrameFloat_TripRecorder::LEDFlash(bool aRecorded) {
    fLEDScale = aRecorded ? 1.5 : 1.0;
    const int size = static_cast<int>(std::lround(cLEDSize * fLEDScale));
    circleLED->setStyleSheet(QStringLiteral("#circleLED { background: %1; border-radius: %2px; }")
                                 .arg(CssColor(TPalette::LabelActive))
                                 .arg(size / 2));
    circleLED->setFixedSize(size, size);
    circleLED->show();
    // Restarts the 100 ms when a flash is still showing, so fixes in quick succession keep the LED
    // lit.
    timerLEDFlash.start();
}

// Returns false only when the save failed, and true also when there was nothing to stop. Points
// are closed off first, then the departure and destination waypoints are added, so that the saved
// file holds both. With a single point, both waypoints lie on the same spot.
bool TFrameFloat_TripRecorder::Stop() {
    if (!fTrack)
        return true;
    fTrack->SetRecordingEnabled(false);
    fTrack->Stop();
    TTrackpoints* points = fTrack->TrackPoints();
    // Added once: a second Stop after a failed save must not add them again.
    if (!points->IsEmpty() && fTrack->Waypoints()->Count() == 0) {
        const TTrackpoint* first = points->First();
        auto* start = new TWaypoint(first->Lat(), first->Lng());
        start->SetName(InlineText(QStringLiteral("Vertrek punt")));
        fTrack->Waypoints()->Add(start);
        const TTrackpoint* last = points->Last();
        auto* end = new TWaypoint(last->Lat(), last->Lng());
        end->SetName(InlineText(QStringLiteral("Bestemming")));
        fTrack->Waypoints()->Add(end);
    }
    const bool saved = fTrack->SaveToFile(QString(), true);
    if (!saved)
        LogError(QStringLiteral("Recording track could not be saved"));
    // Has to come before Stop is enabled below, because it sets that button from the tracking
    // state and would undo it.
    UpdateRecorderControls();
    // Stop stays at hand to try the save again (the window keeps the points).
    if (!saved)
        btnStop->setEnabled(true);
    LogWarning(QStringLiteral("Recording stopped"));
    return saved;
}
