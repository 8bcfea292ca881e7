/*
 * Replays a recorded track by feeding it through the NMEA engine as a source of its own. SetTrack
 * rewinds the track and builds that source; the player controls, attached through SetControls,
 * start, pause and steer the reading thread that the engine creates for it. Points read from the
 * track come back through DoTrackpointChange to the instruments and the timeline, and
 * DoTrackingDone ends the run. A start may have to wait for the user's answer when another source
 * delivers navigation data, so a timer watches for a refusal. Source, reader pointer and player
 * state are shared by these steps, and EndRun is the common way to stop a run.
 */
#include "uContentFrameTrackPlayback.h"

#include "uDM_Language.h"
#include "uDM_NMEAEngine.h"
#include "uFormat.h"
#include "uFrameFloat_TripPlaybackControls.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uNMEASource.h"
#include "uNMEASource_Track.h"
#include "uReadingThread.h"
#include "uReadingThread_Track.h"
#include "uRoutePoints.h"
#include "uTrack.h"
#include "uTrackingTypes.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <utility>

namespace {

// The button code that counts as yes in the close question; any other value leaves the replay
// running.
constexpr int cModalYes = 6;
constexpr int cPendingStartPollMs = 100;

QString L(const char* aDutch) {
    return InlineText(QString::fromUtf8(aDutch));
}

} // namespace

// The base constructor has to run first: it creates the hint, title edit and "more" button that
// are changed here. The page title takes the place of the editable track title, in the same font.
TContentFrameTrackPlayback::TContentFrameTrackPlayback(QWidget* aOwner) : TContentFrameTrack(aOwner) {
    setObjectName(QStringLiteral("ContentFrameTrackPlayback"));
    lblHint->setText(L("Deze route heb je eerder gevaren. De track wordt afgespeeld."));
    lblPageTitle = new QLabel(L("Reis afspelen"), rectTop);
    lblPageTitle->setObjectName(QStringLiteral("lblPageTitle"));
    lblPageTitle->setToolTip(L("Deze route heb je eerder gevaren. De track wordt afgespeeld."));
    QFont titleFont = editTitle->font();
    lblPageTitle->setFont(titleFont);
    if (auto* bar = qobject_cast<QHBoxLayout*>(rectTop->layout()))
        bar->insertWidget(0, lblPageTitle, 1);
    editTitle->hide();
    btnAddNote->hide();

    PopupTrackPlayback = new QMenu(this);
    PopupTrackPlayback->setObjectName(QStringLiteral("PopupTrackPlayback"));
    QAction* showTrack = PopupTrackPlayback->addAction(L("Toon de gehele track"));
    QAction* deleteTrack = PopupTrackPlayback->addAction(L("Verwijder deze track"));
    QAction* showRoute = PopupTrackPlayback->addAction(L("Toon de gehele route"));
    QObject::connect(showTrack, &QAction::triggered, this, [this] { actShowTrackExecute(); });
    QObject::connect(showRoute, &QAction::triggered, this, [this] { btnShowRouteClick(); });
    // After the menu has closed: the question then has the screen to itself.
    QObject::connect(deleteTrack, &QAction::triggered, this,
                     [this] { QueueToPanel([this] { actDeleteTrackExecute(); }); });
    // Drops the connections the base class made on this button, so that one click doesn't open two
    // menus. It must stay before the connect below, which it would otherwise undo as well.
    QObject::disconnect(btnMore, &QToolButton::clicked, nullptr, nullptr);
    QObject::connect(btnMore, &QToolButton::clicked, this, [this] {
        PopupTrackPlayback->popup(btnMore->mapToGlobal(QPoint(btnMore->width(), 0)));
    });

    fPendingStart.setInterval(cPendingStartPollMs);
    QObject::connect(&fPendingStart, &QTimer::timeout, this, [this] { WatchPendingStart(); });
}

// The source is stopped before it is deleted, and it goes while the panel's members still exist.
// The panel deletes the player controls too, because their handlers hold a plain pointer to this
// panel.
TContentFrameTrackPlayback::~TContentFrameTrackPlayback() {
    fPendingStart.stop();
    if (fTrackingSource && NMEAEngine) {
        NMEAEngine->StopSource(fTrackingSource, true);
        NMEAEngine->Sources()->DeleteSource(fTrackingSource);
    }
    fTrackingSource = nullptr;
    fTrackingReader = nullptr;
    PopupTrackPlayback->close();
    delete fControls;
    fControls = nullptr;
}

// The base class goes first since the points may not be loaded until it has run. Controls attached
// later miss nothing: SetControls initializes them with the current track.
void TContentFrameTrackPlayback::SetTrack(TTrack* aValue) {
    TContentFrameTrack::SetTrack(aValue); // loads the body when needed
    // A replay starts from the beginning: no point reached yet, no route point aimed at.
    if (TTrack* track = Track()) {
        if (track->TrackPoints())
            track->TrackPoints()->SetCursor(nullptr);
        if (track->RoutePoints())
            track->RoutePoints()->SetIntendedRoutepoint(nullptr);
    }
    CreateTrackingSource();
    if (fControls)
        fControls->Initialize(Track());
}

void TContentFrameTrackPlayback::CreateTrackingSource() {
    if (!NMEAEngine || !Track())
        return;
    // A source left from an earlier track is stopped and removed first, so the panel has one
    // replay source at a time. The reader pointer is cleared with it, as it belonged to that
    // source.
    if (fTrackingSource) {
        NMEAEngine->StopSource(fTrackingSource, true);
        NMEAEngine->Sources()->DeleteSource(fTrackingSource);
        fTrackingSource = nullptr;
        fTrackingReader = nullptr;
    }
    fTrackingSource = NMEAEngine->Sources()->AddSource<TNMEASource_Track>();
    if (!fTrackingSource)
        return;
    fTrackingSource->fTrackpoints = Track()->TrackPoints();
    fTrackingSource->SetDisplayName(Track()->Title());
    fTrackingSource->Helpers().fCanSave = false;
    // The engine holds the source and its callbacks, so they test a guarded pointer, which turns
    // null when the panel is destroyed.
    QPointer<TContentFrameTrackPlayback> self(this);
    fTrackingSource->fOnTrackpointChange = [self](TObject* Sender, TTrackpoint* aPoint) {
        if (self)
            self->DoTrackpointChange(Sender, aPoint);
    };
    fTrackingSource->fOnTrackingDone = [self](TObject* Sender) {
        if (self)
            self->DoTrackingDone(Sender);
    };
    // Delivery is not taken here: the start asks the engine, which asks the user when another
    // source delivers navigation data now.
}

void TContentFrameTrackPlayback::SetControls(TFrameFloat_TripPlaybackControls* aControls) {
    fControls = aControls;
    if (!fControls)
        return;
    fControls->OnPlayClick = [this](TObject* S) { DoPlayClick(S); };
    fControls->OnPauseClick = [this](TObject* S) { DoPauseClick(S); };
    fControls->OnStopClick = [this](TObject* S) { DoStopClick(S); };
    fControls->OnFFClick = [this](TObject* S) { DoFFClick(S); };
    fControls->OnFBClick = [this](TObject* S) { DoFBClick(S); };
    fControls->OnNoteClick = [this](TObject* S, TNote* N) { DoNoteClick(S, N); };
    fControls->OnGotoTime = [this](TObject* S, double M) { DoGotoTime(S, M); };
    fControls->OnSpeedChange = [this](TObject* S) { DoSpeedChange(S); };
    fControls->Initialize(Track());
}

// The stored pointer can outlive its thread, so it is looked up in the engine's list of threads
// before use. Callers get null once the run is over, which turns a late pause, jump or speed
// change into a no-op.
TTrackReadingThread* TContentFrameTrackPlayback::TrackingReader() const {
    if (!fTrackingReader || !NMEAEngine || !NMEAEngine->SourceThreads().Contains(fTrackingReader))
        return nullptr;
    return fTrackingReader;
}

// Reached directly from DoPlayClick when the thread is there at once, or through the start
// callback when it comes later. A reader of another type gives null in the cast and is ignored.
void TContentFrameTrackPlayback::ReaderStarted(TReadingThread* aThread) {
    fTrackingReader = dynamic_cast<TTrackReadingThread*>(aThread);
    if (!fTrackingReader || !fTrackingSource)
        return;
    // Each run starts at the speed the list shows.
    if (fControls)
        fTrackingReader->SetSpeedMultiplier(fControls->SpeedMultiplier());
    // The engine's question let the user keep the live source for navigation: then the
    // replay would move nothing, and it ends at once.
    TNMEASource* nav = NMEAEngine ? NMEAEngine->Sources()->DeliversNavigationData() : nullptr;
    // No delivering source at all doesn't count as a refusal; the replay then goes on.
    if (nav && nav != fTrackingSource) {
        Log(Format(
            QStringLiteral("TContentFrameTrackPlayback - '%s' keeps the navigation data; replay stopped"),
            {nav->DisplayName()}));
        EndRun();
        ReplayRefused();
    }
}

// Puts the player back to stopped and says why. If another source delivers the position, its name
// is in the warning; if there is none, or it is the replay source itself, the general text about a
// failed start is used.
void TContentFrameTrackPlayback::ReplayRefused() {
    if (!fControls)
        return;
    fControls->TrackingDone();
    TNMEASource* nav = NMEAEngine ? NMEAEngine->Sources()->DeliversNavigationData() : nullptr;
    if (nav == fTrackingSource)
        nav = nullptr;
    fControls->ShowWarning(nav ? Format(L("Niet afgespeeld: de positie komt van %s"), {nav->DisplayName()})
                               : L("Niet afgespeeld: de bron kon niet starten"));
    // Lets the next play from a stopped state remove this warning first.
    fRefusedShown = true;
}

// Runs every 100 ms while the engine's question is open. Once it is answered the timer stops: with
// a reader present the run has begun and nothing more happens, but a player still showing
// "playing" without a reader means the start was refused.
void TContentFrameTrackPlayback::WatchPendingStart() {
    if (fTrackingSource && NMEAEngine && NMEAEngine->StartAwaitsConfirmation(fTrackingSource->ID()))
        return;
    fPendingStart.stop();
    // Refused (or withdrawn): the player goes back to stopped.
    if (!TrackingReader() && fControls && fControls->PlaybackState() == TPlaybackState::psPlaying) {
        Log(QStringLiteral("TContentFrameTrackPlayback - the start of the replay was refused"));
        ReplayRefused();
    }
}

void TContentFrameTrackPlayback::DoPlayClick(TObject*) {
    if (!fControls)
        return;
    // The state before the click decides: none or stopped starts a new run, pause resumes the
    // existing reader, and playing does nothing.
    const TPlaybackState prev = fControls->PrevPlaybackState();
    if (prev == TPlaybackState::psNone || prev == TPlaybackState::psStopped) {
        if (std::exchange(fRefusedShown, false))
            fControls->HideWarning();
        // The host's text is both the veto and the message shown; an empty text or an unset event
        // lets the start go on. Without an engine or source the player returns to stopped without
        // a message.
        const QString blocked = OnQueryStartBlocked ? OnQueryStartBlocked() : QString();
        if (!blocked.isEmpty() || !NMEAEngine || !fTrackingSource) {
            fControls->TrackingDone();
            if (!blocked.isEmpty())
                Notify(TMsgDlgType::mtWarning, blocked);
            return;
        }
        QPointer<TContentFrameTrackPlayback> self(this);
        // Three outcomes: a thread at once, no thread yet because the user is being asked, or no
        // thread and no question, which is a refusal. In the second case the callback delivers the
        // reader if the user agrees, and the timer notices if not.
        TReadingThread* thread =
            NMEAEngine->StartSource(fTrackingSource, [self](TNMEASource*, TReadingThread* aThread) {
                if (self)
                    self->ReaderStarted(aThread);
            });
        if (thread)
            ReaderStarted(thread);
        else if (NMEAEngine->StartAwaitsConfirmation(fTrackingSource->ID()))
            fPendingStart.start();
        else
            ReplayRefused(); // refused at once, or the reader failed
    }
    if (prev == TPlaybackState::psPause)
        if (TTrackReadingThread* reader = TrackingReader())
            reader->SetPause(false);
}

void TContentFrameTrackPlayback::DoPauseClick(TObject*) {
    if (TTrackReadingThread* reader = TrackingReader())
        reader->SetPause(true);
}

// Stopping the timer keeps WatchPendingStart from reporting a refusal for a run that was ended on
// purpose. It can be called when nothing runs.
void TContentFrameTrackPlayback::EndRun() {
    fPendingStart.stop();
    fTrackingReader = nullptr;
    // Resetting the delivery state hands navigation back to the source the replay took it from.
    if (fTrackingSource && NMEAEngine)
        NMEAEngine->StopSource(fTrackingSource, true);
}

void TContentFrameTrackPlayback::DoStopClick(TObject*) {
    EndRun();
}

void TContentFrameTrackPlayback::DoFFClick(TObject*) {
    // The step is a tenth of the track's duration, whatever its length: a duration of 240 gives a
    // step of 24.
    if (TTrackReadingThread* reader = TrackingReader(); reader && Track() && Track()->TrackPoints())
        reader->FastForward(0.1 * Track()->TrackPoints()->GetDuration());
}

void TContentFrameTrackPlayback::DoFBClick(TObject*) {
    if (TTrackReadingThread* reader = TrackingReader(); reader && Track() && Track()->TrackPoints())
        reader->FastBackward(0.1 * Track()->TrackPoints()->GetDuration());
}

void TContentFrameTrackPlayback::DoGotoTime(TObject*, double aMinutes) {
    if (TTrackReadingThread* reader = TrackingReader())
        reader->JumpToOffset(aMinutes);
}

// Without a reader nothing is lost: ReaderStarted takes the multiplier from the controls at the
// next start.
void TContentFrameTrackPlayback::DoSpeedChange(TObject*) {
    if (TTrackReadingThread* reader = TrackingReader(); reader && fControls)
        reader->SetSpeedMultiplier(fControls->SpeedMultiplier());
}

void TContentFrameTrackPlayback::DoTrackpointChange(TObject*, TTrackpoint* aPoint) {
    if (!aPoint || !fControls)
        return;
    // A point that arrives after the player has stopped is dropped, so it can't move the
    // instruments or timeline again. Points arriving during a pause are still shown.
    const TPlaybackState state = fControls->PlaybackState();
    if (state != TPlaybackState::psPlaying && state != TPlaybackState::psPause)
        return;
    if (InstrumentFactory())
        InstrumentFactory()->UpdateInstruments(aPoint->DateTimeUTC(), aPoint->Latitude(), aPoint->Longitude(),
                                               aPoint->Speed(), aPoint->Course(), aPoint->Heading());
    fControls->UpdateTimeline(aPoint->DateTimeUTC());
}

void TContentFrameTrackPlayback::DoTrackingDone(TObject*) {
    if (fControls)
        fControls->TrackingDone();
    fTrackingReader = nullptr;
    // The reader is still ending: the delivery goes back once this call has returned to it.
    QueueToPanel([this] {
        // The user may have pressed play again before this queued call runs. A live reader then
        // belongs to the new run, which must not be stopped here.
        if (fTrackingSource && NMEAEngine && !TrackingReader())
            NMEAEngine->StopSource(fTrackingSource, true);
    });
}

void TContentFrameTrackPlayback::actShowTrackExecute() {
    if (OnShowTrack)
        OnShowTrack(this, Track());
}

void TContentFrameTrackPlayback::actDeleteTrackExecute() {
    PopupTrackPlayback->close();
    if (OnDeleteTrack)
        OnDeleteTrack(this, Track(), true);
}

// The text is also the switch for the question: empty, as when stopped or without controls, means
// the panel closes without asking.
QString TContentFrameTrackPlayback::GetCloseWarningText() const {
    if (fControls && (fControls->PlaybackState() == TPlaybackState::psPlaying ||
                      fControls->PlaybackState() == TPlaybackState::psPause))
        return L("Track wordt afgespeeld.");
    return QString();
}

// The replay isn't paused while the question is open. The result handler gets true after
// everything has been stopped, or false when the user declines; a forced close skips the question.
void TContentFrameTrackPlayback::CanCloseAsync(bool aForceClose, std::function<void(bool)> aOnResult) {
    // Copied into the answer handler below, because the answer can come after this method has
    // returned.
    auto close = [this, aOnResult] {
        if (Track())
            Track()->Stop();
        DoStopClick(this);
        if (aOnResult)
            aOnResult(true);
    };
    const QString warning = GetCloseWarningText();
    if (aForceClose || warning.isEmpty()) {
        close();
        return;
    }
    NotifyAsk(TMsgDlgType::mtConfirmation, warning + QStringLiteral(" ") + L("Wil je dit echt afbreken?"),
              [close, aOnResult](int aButton) {
                  if (aButton == cModalYes)
                      close();
                  else if (aOnResult)
                      aOnResult(false);
              });
}
