/*
 * Shows the position of a track playback on a timeline and turns clicks and drags into callbacks
 * for the owner, which does the playing itself. Initialize takes a track and derives the start
 * time and duration that the timeline's scale rests on; the owner then reports progress through
 * UpdateTimeline, and the end through TrackingDone or Ready. Play, pause and stop first change the
 * state kept here and then call out, so a callback sees the new state. UpdateButtons derives the
 * buttons from that state and the track, and LayoutTimeline derives the bar, knob and note marks
 * from the time last shown.
 */
#include "uFrameFloat_TripPlaybackControls.h"

#include "uDM_Language.h"
#include "uFormat.h"
#include "uNoteCollection.h"
#include "uNotes.h"
#include "uPalette.h"
#include "uTrack.h"
#include "uTrackingTypes.h"
#include "uWatchSupport.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Even sizes, so the halves used for centring are exact: the bar lies at y (18 - 6) / 2 = 6, the
// knob at (18 - 12) / 2 = 3, and a mark starts 4 / 2 = 2 pixels left of its moment.
constexpr int cTimelineHeight = 18;
constexpr int cTripHeight = 6;
constexpr int cDotSize = 12;
constexpr int cMarkerWidth = 4;
constexpr double cSecondsPerDay = 86400.0;

// Whole seconds from aFrom to aTo (never negative).
std::int64_t WholeSeconds(TDateTime aFrom, TDateTime aTo) {
    // A TDateTime counts days, so a whole number of seconds can come out a hair too small after
    // the subtraction. The added millionth of a second keeps floor from losing one: 2.9999998
    // becomes 3.0000008 and gives 3, while 2.9 still gives 2.
    return static_cast<std::int64_t>(std::floor(std::abs(aTo - aFrom) * cSecondsPerDay + 1e-6));
}

QString L(const char* aDutch) {
    return InlineText(QString::fromUtf8(aDutch));
}

} // namespace

TFrameFloat_TripPlaybackControls::TFrameFloat_TripPlaybackControls(QWidget* aOwner, const QString& aName,
                                                                   const QString& aIniFilename)
    : TFrameFloatCustom(aOwner, aName, aIniFilename) {
    lblTitle->setText(L("Reis afspelen"));
    rectTitle->hide();
    // An eight-digit colour in a Qt style sheet starts with its alpha: E6 is 230 of 255, so the
    // chart shows through the card a little.
    rectBackground->setStyleSheet(
        QStringLiteral("#rectBackground { background: #E6202020; border-radius: 8px; }"
                       "QLabel { color: white; }"));
    auto* column = new QVBoxLayout(tiFullSize);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    rectWarning = new QFrame(tiFullSize);
    rectWarning->setObjectName(QStringLiteral("rectWarning"));
    rectWarning->setStyleSheet(QStringLiteral("#rectWarning { background: #FFFFA500; }"));
    rectWarning->setFixedHeight(23);
    rectWarning->setCursor(Qt::PointingHandCursor);
    auto* warningRow = new QHBoxLayout(rectWarning);
    warningRow->setContentsMargins(8, 0, 8, 0);
    lblWarning = new QLabel(rectWarning);
    lblWarning->setTextFormat(Qt::PlainText); // it may name a source
    lblWarning->setStyleSheet(QStringLiteral("color: black;"));
    warningRow->addWidget(lblWarning);
    // A QFrame has no clicked signal; eventFilter turns the button's release on this strip into
    // rectWarningClick.
    rectWarning->installEventFilter(this);
    column->addWidget(rectWarning);

    // The player sits in a widget of its own, beside the warning strip and not around it:
    // Initialize can disable the player while the strip above it stays clickable.
    layoutMain = new QWidget(tiFullSize);
    layoutMain->setObjectName(QStringLiteral("layoutMain"));
    auto* main = new QVBoxLayout(layoutMain);
    main->setContentsMargins(10, 8, 10, 8);
    main->setSpacing(8);
    column->addWidget(layoutMain, 1);

    rectTimeline = new QFrame(layoutMain);
    rectTimeline->setObjectName(QStringLiteral("rectTimeline"));
    rectTimeline->setFixedHeight(cTimelineHeight);
    rectTimeline->setStyleSheet(
        QStringLiteral("#rectTimeline { background: #FF505050; border-radius: 3px; }"));
    rectTimeline->setMouseTracking(true);
    rectTimeline->installEventFilter(this);
    rectTrip = new QFrame(rectTimeline);
    rectTrip->setObjectName(QStringLiteral("rectTrip"));
    rectTrip->setStyleSheet(QStringLiteral("#rectTrip { background: #FFFF0000; }"));
    // The bar and the knob let the mouse through to rectTimeline. A press on either still seeks,
    // and its x is measured from the timeline's left edge, as GotoX expects.
    rectTrip->setAttribute(Qt::WA_TransparentForMouseEvents);
    circleTrip = new QFrame(rectTimeline);
    circleTrip->setObjectName(QStringLiteral("circleTrip"));
    circleTrip->setFixedSize(cDotSize, cDotSize);
    circleTrip->setStyleSheet(
        QStringLiteral("#circleTrip { background: #FFFF0000; border-radius: %1px; }").arg(cDotSize / 2));
    circleTrip->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Stays hidden: it is the pattern from which CreateNoteMarker copies the style and cursor of
    // each note's mark.
    rectMarker = new QFrame(rectTimeline);
    rectMarker->setObjectName(QStringLiteral("rectMarker"));
    rectMarker->setStyleSheet(QStringLiteral("background: #FF87CEEB;"));
    rectMarker->setGeometry(0, 0, cMarkerWidth, cTimelineHeight);
    rectMarker->setCursor(Qt::PointingHandCursor);
    main->addWidget(rectTimeline);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    main->addLayout(row);
    layoutButtons = new QWidget(layoutMain);
    auto* buttons = new QHBoxLayout(layoutButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    auto button = [&](const QString& aGlyph, const char* aHint, const char* aName, bool aCheckable) {
        auto* b = new QToolButton(layoutButtons);
        b->setObjectName(QString::fromLatin1(aName));
        b->setText(aGlyph);
        b->setToolTip(L(aHint));
        b->setCheckable(aCheckable);
        b->setFixedSize(40, 36);
        b->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 18px; background: %1;"
                                        " border-radius: 6px; }"
                                        "QToolButton:checked { background: %2; }"
                                        "QToolButton:disabled { color: %3; }")
                             .arg(CssColor(TPalette::ControlFill), CssColor(TPalette::PlaybackChecked),
                                  CssColor(TPalette::PlaybackDisabledText)));
        buttons->addWidget(b);
        return b;
    };
    btnStop = button(QStringLiteral("■"), "Stop", "btnStop", true);
    btnFB = button(QStringLiteral("◀◀"), "10 procent terug", "btnFB", false);
    btnPause = button(QStringLiteral("❚❚"), "Pauze", "btnPause", true);
    btnPlay = button(QStringLiteral("▶"), "Reis afspelen", "btnPlay", true);
    btnFF = button(QStringLiteral("▶▶"), "10 procent vooruit", "btnFF", false);
    row->addWidget(layoutButtons);

    lblTime = new QLabel(layoutMain);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    lblDuration = new QLabel(layoutMain);
    lblDuration->setObjectName(QStringLiteral("lblDuration"));
    row->addSpacing(8);
    row->addWidget(lblTime);
    row->addWidget(lblDuration);
    row->addStretch(1);
    cbSpeed = new QComboBox(layoutMain);
    cbSpeed->setObjectName(QStringLiteral("cbSpeed"));
    for (const char* item : {"Langzaam (x0,5)", "Normaal (x1)", "Snel (x2)", "Sneller (x5)", "Snelst"})
        cbSpeed->addItem(L(item));
    // Chosen before currentIndexChanged is connected, so filling the list and picking "Normaal
    // (x1)" do not run cbSpeedChange during construction.
    cbSpeed->setCurrentIndex(1);
    row->addWidget(cbSpeed);

    // Qt emits clicked for a click but not for setChecked, so UpdateButtons can set the checked
    // marks without running these handlers again.
    QObject::connect(btnPlay, &QToolButton::clicked, this, [this] { btnPlayClick(); });
    QObject::connect(btnPause, &QToolButton::clicked, this, [this] { btnPauseClick(); });
    QObject::connect(btnStop, &QToolButton::clicked, this, [this] { btnStopClick(); });
    QObject::connect(btnFF, &QToolButton::clicked, this, [this] { btnFFClick(); });
    QObject::connect(btnFB, &QToolButton::clicked, this, [this] { btnFBClick(); });
    QObject::connect(cbSpeed, &QComboBox::currentIndexChanged, this, [this](int) { cbSpeedChange(); });

    rectTrip->setGeometry(0, (cTimelineHeight - cTripHeight) / 2, 0, cTripHeight);
    rectMarker->hide();
    circleTrip->hide();
    fPlaybackState = TPlaybackState::psStopped;
    fPrevPlaybackState = TPlaybackState::psStopped;
    rectWarning->hide();
    UpdateButtons();
}

void TFrameFloat_TripPlaybackControls::SetDefaultDimensions() {
    TFrameFloatCustom::SetDefaultDimensions();
    fMinWidth = 550;
    // isVisibleTo asks whether the strip would show once this window does, so the answer also
    // holds while the window itself is still hidden. The two heights differ by the strip's fixed
    // 23 pixels: 97 + 23 = 120. Minimum and maximum get the same value, which leaves one height
    // for each case.
    const double height = rectWarning && rectWarning->isVisibleTo(this) ? 120 : 97;
    fMinHeight = static_cast<float>(height);
    fDefMaxHeight = height;
    fDefMinHeight = height;
}

// Fits the window to the strip being there or not. It has to run after the strip's show or hide,
// because SetDefaultDimensions reads that visibility.
void TFrameFloat_TripPlaybackControls::SizeChanged() {
    SetDefaultDimensions();
    // The strip's show or hide changes the minimum height only once the layouts have run.
    for (QWidget* w : {static_cast<QWidget*>(tiFullSize), static_cast<QWidget*>(tcMain),
                       static_cast<QWidget*>(rectBackground), static_cast<QWidget*>(this)})
        if (w && w->layout())
            w->layout()->activate();
    // A wider window keeps its width, a narrower one goes back to 550, also when FitToRoom had
    // made it narrower. OnReposition comes after the resize so that the owner places the window by
    // its new size.
    resize(std::max(width(), static_cast<int>(fMinWidth)), static_cast<int>(fDefMaxHeight));
    if (OnReposition)
        OnReposition(this);
}

// Takes the room there is, up to the full 550 pixels and down to what the layouts need at least.
// With a least width of 420, a room of 900 gives 550, 480 gives 480 and 300 gives 420, which is
// then wider than the room.
void TFrameFloat_TripPlaybackControls::FitToRoom(int aRoom) {
    const int full = static_cast<int>(fMinWidth);
    const int least = minimumSizeHint().width();
    const int wanted = std::max(least, std::min(full, aRoom));
    if (wanted != width())
        resize(wanted, height());
}

void TFrameFloat_TripPlaybackControls::ShowWarning(const QString& aText) {
    lblWarning->setText(aText);
    rectWarning->show();
    SizeChanged();
}

void TFrameFloat_TripPlaybackControls::HideWarning() {
    rectWarning->hide();
    SizeChanged();
}

// The timeline's scale: 500 pixels for 1000 seconds gives 0.5. A duration of 0 gives 0 and not a
// division by zero, which puts each note's mark at the start.
double TFrameFloat_TripPlaybackControls::PixelsPerSecond() const {
    if (fDurationSeconds < 1)
        return 0;
    return static_cast<double>(rectTimeline->width()) / static_cast<double>(fDurationSeconds);
}

// The inverse scale, used to turn a mouse position into a time: 1000 seconds over 500 pixels gives
// 2. It is 0 while the timeline has no width.
double TFrameFloat_TripPlaybackControls::SecondsPerPixel() const {
    const int width = rectTimeline->width();
    return width > 0 ? static_cast<double>(fDurationSeconds) / width : 0;
}

// Deleting a mark also takes it out of its parent rectTimeline. The list must be emptied along
// with it, since LayoutTimeline goes through these pointers at every resize.
void TFrameFloat_TripPlaybackControls::ClearNoteMarkers() {
    for (QFrame* marker : fMarkers)
        delete marker;
    fMarkers.clear();
}

// Prepares the frame for another track, or for none with null. The track is kept as a plain
// pointer and the marks point at its notes, so both must stay alive until the next Initialize or
// the end of this frame. Without a track or with fewer than two points the player is disabled and
// a warning tells which of the two it is.
void TFrameFloat_TripPlaybackControls::Initialize(TTrack* aTrack) {
    fTrack = aTrack;
    fPlaybackState = TPlaybackState::psNone;
    fPrevPlaybackState = TPlaybackState::psNone;
    lblTime->clear();
    lblDuration->clear();
    ClearNoteMarkers();
    fStartTime = 0;
    fDurationSeconds = 0;
    TTrackpoints* points = fTrack ? fTrack->TrackPoints() : nullptr;
    if (!fTrack) {
        layoutMain->setEnabled(false);
        ShowWarning(L("Geen track beschikbaar om af te spelen"));
    } else if (!points || points->Count() < 2) {
        layoutMain->setEnabled(false);
        ShowWarning(L("Geen data beschikbaar om af te spelen"));
    } else {
        fStartTime = points->Items(0)->DateTimeUTC();
        // The duration runs from the first point to the last in list order; points between them
        // are not looked at.
        fDurationSeconds = WholeSeconds(fStartTime, points->Items(points->Count() - 1)->DateTimeUTC());
        // DurationToStr returns the text and its hint in one string with a semicolon between them;
        // value() gives an empty string should a part be absent.
        const QStringList duration = DurationToStr(static_cast<double>(fDurationSeconds) / 60.0).split(';');
        lblDuration->setText(QStringLiteral("/ ") + duration.value(0));
        lblDuration->setToolTip(duration.value(1));
        // Needs the start time and duration set above, as both the text and the knob are worked
        // out from them.
        UpdateTimeline(cNoTime);
        if (TTrackNotes* notes = fTrack->Notes())
            for (const auto& note : notes->Notes())
                CreateNoteMarker(note.get());
        layoutMain->setEnabled(true);
    }
    UpdateButtons();
}

void TFrameFloat_TripPlaybackControls::CreateNoteMarker(TNote* aNote) {
    if (!aNote)
        return;
    auto* marker = new QFrame(rectTimeline);
    marker->setStyleSheet(rectMarker->styleSheet());
    marker->setCursor(rectMarker->cursor());
    marker->setProperty("note", QVariant::fromValue(static_cast<void*>(aNote)));
    marker->installEventFilter(this);
    // A child widget made after its parent was shown stays hidden until it is shown itself.
    marker->show();
    fMarkers.push_back(marker);
    LayoutTimeline();
}

// Places everything on the timeline anew from fStartTime, fDurationSeconds, fShownTime and the
// current width. It keeps no positions of its own, so it can be called after a change to any of
// these.
void TFrameFloat_TripPlaybackControls::LayoutTimeline() {
    const double pps = PixelsPerSecond();
    for (QFrame* marker : fMarkers) {
        auto* note = static_cast<TNote*>(marker->property("note").value<void*>());
        // A note keeps its local creation time, the points their UTC times: one clock for both.
        const double x =
            note ? static_cast<double>(WholeSeconds(fStartTime, LocalToUTCAt(note->DateCreated()))) * pps : 0;
        // The mark is centred on its moment: 90 seconds after the start at 0.5 pixels a second
        // gives x 45, so the mark runs from 43 to 47.
        marker->setGeometry(static_cast<int>(std::lround(x)) - cMarkerWidth / 2, 0, cMarkerWidth,
                            cTimelineHeight);
    }
    const int tripY = (cTimelineHeight - cTripHeight) / 2;
    if (fShownTime == cNoTime) {
        rectTrip->setGeometry(0, tripY, 0, cTripHeight);
        // Where the time reads its start, the knob stands at the start, from the first paint:
        // a note's mark half-way is not taken for it. Without points to play there is none.
        if (fDurationSeconds > 0 ||
            (fTrack && fTrack->TrackPoints() && fTrack->TrackPoints()->Count() >= 2)) {
            circleTrip->move(-cDotSize / 2, (cTimelineHeight - cDotSize) / 2);
            circleTrip->show();
            circleTrip->raise();
        } else {
            circleTrip->hide();
        }
        return;
    }
    const std::int64_t elapsed = WholeSeconds(fStartTime, fShownTime);
    // At the very start the bar is one pixel wide, so that it can be seen. Later it ends at the
    // elapsed time: 100 seconds at 0.5 pixels a second gives 50, with the knob's left edge at 50 -
    // 6 = 44.
    const int barWidth = elapsed == 0 ? 1 : static_cast<int>(std::lround(static_cast<double>(elapsed) * pps));
    rectTrip->setGeometry(0, tripY, std::max(barWidth, 1), cTripHeight);
    circleTrip->move(barWidth - cDotSize / 2, (cTimelineHeight - cDotSize) / 2);
    circleTrip->show();
    // Note marks are made later than the knob and would lie over it; raising keeps the knob on
    // top.
    circleTrip->raise();
}

// Shows aTime as the playback position; cNoTime stands for not started and reads as zero. The
// whole duration goes along as the scale, so that the elapsed time has the same form as the
// duration beside it: five minutes into a two-hour trip reads 00:05 in hours and minutes, not
// 05:00 in minutes and seconds.
void TFrameFloat_TripPlaybackControls::UpdateTimeline(TDateTime aTime) {
    fShownTime = aTime;
    QStringList text;
    const double total = static_cast<double>(fDurationSeconds) / 60.0;
    if (aTime == cNoTime)
        text = DurationToStr(0, total).split(';');
    else
        text = DurationToStr(static_cast<double>(WholeSeconds(fStartTime, aTime)) / 60.0, total).split(';');
    lblTime->setText(text.value(0));
    lblTime->setToolTip(text.value(1));
    LayoutTimeline();
}

// Keeps the state being left in fPrevPlaybackState. Setting the same state twice therefore makes
// both equal.
void TFrameFloat_TripPlaybackControls::SetState(TPlaybackState aState) {
    fPrevPlaybackState = fPlaybackState;
    fPlaybackState = aState;
    UpdateButtons();
}

void TFrameFloat_TripPlaybackControls::btnPlayClick() {
    SetState(TPlaybackState::psPlaying);
    if (OnPlayClick)
        OnPlayClick(this);
}

void TFrameFloat_TripPlaybackControls::btnPauseClick() {
    SetState(TPlaybackState::psPause);
    if (OnPauseClick)
        OnPauseClick(this);
}

// TrackingDone puts the state and the timeline back to the start before the owner is told, so
// OnStopClick finds the frame already stopped.
void TFrameFloat_TripPlaybackControls::btnStopClick() {
    TrackingDone();
    if (OnStopClick)
        OnStopClick(this);
}

// Neither this nor btnFBClick moves the timeline: the step is up to the owner, and the new
// position shows once UpdateTimeline is called.
void TFrameFloat_TripPlaybackControls::btnFFClick() {
    if (OnFFClick)
        OnFFClick(this);
}

void TFrameFloat_TripPlaybackControls::btnFBClick() {
    if (OnFBClick)
        OnFBClick(this);
}

void TFrameFloat_TripPlaybackControls::TrackingDone() {
    SetState(TPlaybackState::psStopped);
    UpdateTimeline(cNoTime);
}

// Ends a playback that ran to its end. Unlike TrackingDone it leaves the bar and knob where they
// are, and it does not touch fPrevPlaybackState. The text stays until the next UpdateTimeline or
// Initialize.
void TFrameFloat_TripPlaybackControls::Ready() {
    fPlaybackState = TPlaybackState::psStopped;
    UpdateButtons();
    lblTime->setText(L("Klaar!"));
}

// The cases follow the order in which the constructor fills cbSpeed; change both together. The
// last item, "Snelst", gives 0, which is no factor to multiply or divide by, so users of the speed
// must treat it apart. An index outside the list, such as -1 for no choice, counts as normal
// speed.
double TFrameFloat_TripPlaybackControls::SpeedOfItem(int aIndex) {
    switch (aIndex) {
    case 0:
        return 0.5;
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 5;
    case 4:
        return 0;
    default:
        return 1;
    }
}

void TFrameFloat_TripPlaybackControls::cbSpeedChange() {
    const double speed = SpeedOfItem(cbSpeed->currentIndex());
    if (speed == fSpeedMultiplier)
        return;
    // Stored before the callback, so that the owner can read the new speed from the frame.
    fSpeedMultiplier = speed;
    if (OnSpeedChange)
        OnSpeedChange(this);
}

void TFrameFloat_TripPlaybackControls::UpdateButtons() {
    const bool hasPoints = fTrack && fTrack->TrackPoints() && !fTrack->TrackPoints()->IsEmpty() &&
                           fTrack->TrackPoints()->Count() >= 2;
    // A checkable button flips its own mark when clicked; setting all three from the state puts
    // that right.
    btnPlay->setChecked(fPlaybackState == TPlaybackState::psPlaying);
    btnPause->setChecked(fPlaybackState == TPlaybackState::psPause);
    btnStop->setChecked(fPlaybackState == TPlaybackState::psStopped);
    if (!hasPoints) {
        layoutButtons->setEnabled(false);
        btnPlay->setVisible(true);
        btnFF->setVisible(true);
        btnFB->setVisible(true);
        btnPause->setVisible(false);
        btnStop->setVisible(false);
        // Without a playable track the timeline passes the mouse by, its note marks included, as
        // this attribute also covers child widgets.
        rectTimeline->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        return;
    }
    rectTimeline->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    const bool running =
        fPlaybackState == TPlaybackState::psPlaying || fPlaybackState == TPlaybackState::psPause;
    // Play and pause take turns: play shows when stopped or paused, pause only while playing. Stop
    // shows in both running states, and the two jump buttons stay visible but work only then.
    btnPlay->setVisible(fPlaybackState != TPlaybackState::psPlaying);
    btnPause->setVisible(fPlaybackState == TPlaybackState::psPlaying);
    btnStop->setVisible(running);
    btnFF->setVisible(true);
    btnFB->setVisible(true);
    btnFF->setEnabled(running);
    btnFB->setEnabled(running);
    layoutButtons->setEnabled(true);
}

// Asks the owner to go to the time under aX, in minutes from the start. With 1000 seconds over 500
// pixels, x 150 gives 2 * 150 / 60 = 5 minutes. The clamp is needed because a drag can go past
// either end of the timeline: such positions count as the start or the end.
void TFrameFloat_TripPlaybackControls::GotoX(double aX) {
    const double x = std::clamp(aX, 0.0, static_cast<double>(rectTimeline->width()));
    if (OnGotoTime)
        OnGotoTime(this, SecondsPerPixel() * x / 60.0);
}

void TFrameFloat_TripPlaybackControls::rectTimelineMouseDown(double aX) {
    fMoveTimeline = true;
    // With the mouse grabbed, the drag keeps getting moves outside the timeline;
    // rectTimelineMouseUp gives the mouse back. The press itself already seeks, without waiting
    // for a move.
    rectTimeline->grabMouse();
    GotoX(aX);
}

void TFrameFloat_TripPlaybackControls::rectTimelineMouseMove(double aX) {
    // Mouse tracking also reports moves with no button down; those must not seek.
    if (fMoveTimeline)
        GotoX(aX);
}

void TFrameFloat_TripPlaybackControls::rectTimelineMouseUp() {
    fMoveTimeline = false;
    rectTimeline->releaseMouse();
}

void TFrameFloat_TripPlaybackControls::rectTimelineMouseLeave() {
    // A drag keeps the mouse captured: it ends on the button's release only.
    if (!fMoveTimeline)
        return;
    fMoveTimeline = false;
    rectTimeline->releaseMouse();
}

// Handles the mouse for the plain frames that have no signals of their own. Returning true ends
// the event here. Only the left button starts a drag, but presses of other buttons on the timeline
// are consumed too.
bool TFrameFloat_TripPlaybackControls::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == rectTimeline) {
        switch (aEvent->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(aEvent)->button() == Qt::LeftButton)
                rectTimelineMouseDown(static_cast<QMouseEvent*>(aEvent)->position().x());
            return true;
        case QEvent::MouseMove:
            rectTimelineMouseMove(static_cast<QMouseEvent*>(aEvent)->position().x());
            return true;
        case QEvent::MouseButtonRelease:
            rectTimelineMouseUp();
            return true;
        case QEvent::Resize:
            // Positions are in pixels and depend on the width, so they are worked out again. The
            // break lets the resize go on to the frame itself.
            LayoutTimeline();
            break;
        default:
            break;
        }
    } else if (aWatched == rectWarning && aEvent->type() == QEvent::MouseButtonRelease) {
        rectWarningClick();
        return true;
    } else if (aEvent->type() == QEvent::MouseButtonRelease) {
        // Only frames in fMarkers carry a note in their property, hence the search before it is
        // read.
        if (auto* marker = qobject_cast<QFrame*>(aWatched);
            marker && std::find(fMarkers.begin(), fMarkers.end(), marker) != fMarkers.end()) {
            if (OnNoteClick)
                OnNoteClick(this, static_cast<TNote*>(marker->property("note").value<void*>()));
            return true;
        }
    }
    return TFrameFloatCustom::eventFilter(aWatched, aEvent);
}

// Without a scale of its own a duration picks its form by its own length.
QString TFrameFloat_TripPlaybackControls::DurationToStr(double aMinutes) {
    return DurationToStr(aMinutes, aMinutes);
}

// Gives "text;hint", where aScaleMinutes picks the units and aMinutes the figures. A scale of 1500
// minutes is over a day, so 1500 minutes reads "1 01:00" with the hint for days, hours and
// minutes.
QString TFrameFloat_TripPlaybackControls::DurationToStr(double aMinutes, double aScaleMinutes) {
    // Rounded to whole seconds before being split up, so that a part cannot round up to 60 by
    // itself.
    const std::int64_t total = std::llround(aMinutes * 60.0);
    const std::int64_t scale = std::llround(aScaleMinutes * 60.0);
    const std::int64_t days = total / 86400;
    const std::int64_t hours = total % 86400 / 3600;
    const std::int64_t minutes = total % 3600 / 60;
    const std::int64_t seconds = total % 60;
    auto two = [](std::int64_t aValue) { return QStringLiteral("%1").arg(aValue, 2, 10, QLatin1Char('0')); };
    if (scale >= 86400)
        return QStringLiteral("%1 %2:%3;").arg(days).arg(two(hours), two(minutes)) + L("dagen uren:minuten");
    // Divides the total and does not use hours, which starts again at zero each day: a time longer
    // than a scale of under a day goes on counting past 23. The minutes form below does the same
    // past 59.
    if (scale >= 3600)
        return two(total / 3600) + QLatin1Char(':') + two(minutes) + QLatin1Char(';') + L("uren:minuten");
    if (scale < 60)
        return two(total) + QLatin1Char(';') + L("seconden");
    return two(total / 60) + QLatin1Char(':') + two(seconds) + QLatin1Char(';') + L("minuten:seconden");
}
