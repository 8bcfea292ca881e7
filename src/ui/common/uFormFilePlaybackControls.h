#pragma once

// The small tool window that controls one recorded NMEA file while it plays: pause and resume,
// the playback speed, and the progress through the file as a red bar.
//
// Contract:
// - Main thread only. The window never owns its reading thread; it reaches the thread only
//   while the program's engine (NMEAEngine) still lists it among its running readers, so a
//   reader that has ended and been freed is never touched, also before the owner has taken
//   the window down. DetachReadingThread lets go of it for good.
// - DoUpdateControls is the reader's progress event. The owner binds it through
//   ProgressHandler, which hands every report to the main thread as a queued call and drops
//   it when the window has gone by then.
// - Showing the window (Display) shows the thread's speed; it never changes it. Only a choice
//   of the user in the speed box sets the thread's speed.
// - Closing the window raises OnStopSource once with the engine's source of the window's
//   source id; the owner then takes the window down (deleteLater: never inside its own close).

#include "uDM_NMEAEngine.h"
#include "uObject.h"
#include "uReadingThread.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QToolButton;
class TFileReadingThread;
class TNMEASource;

// A rectangle filled with one colour and rounded corners of 2 pixels, on the left side only
// when asked.
class TPlaybackRect : public QWidget {
public:
    TPlaybackRect(QWidget* aParent, const QColor& aFill, bool aLeftCornersOnly);
    QColor Fill() const { return fFill; }

protected:
    void paintEvent(QPaintEvent* aEvent) override;

private:
    QColor fFill;
    bool fLeftCornersOnly;
};

class TFormFilePlaybackControls : public QWidget, public TObject {
    Q_OBJECT

public:
    static constexpr int cClientWidth = 344;
    static constexpr int cClientHeight = 64;
    static constexpr int cTimelineHeight = 20;
    static constexpr int cDefaultSpeedIndex = 1;

    // The playback speed an item of the speed box stands for ("Snelst": 0, no waiting); any
    // other index gives 1.
    static double MultiplierOfSpeedItem(int aItemIndex);
    // The item that shows a speed, the first range that holds it (both ends included); -1
    // when none does.
    static int SpeedItemOfMultiplier(double aMultiplier);
    // The Dutch texts of the speed box, in item order.
    static const std::vector<QString>& SpeedItemTexts();

    TFormFilePlaybackControls(QWidget* aOwner, TFileReadingThread* aReadingThread);

    void Display();
    void DoUpdateControls(TObject* Sender, int aSourceID, std::int64_t aMax, std::int64_t aValue);
    void UpdateControls(std::int64_t aMax, std::int64_t aValue);
    void Pause();
    void Resume();
    void btnPauseClick();
    void btnPlayClick();
    void cbSpeedChange();
    // Raises OnStopSource (when set) with the engine's source of fSourceID; always true.
    bool FormCloseQuery();

    // A progress event for the reading thread that reaches this window on the main thread.
    TReadingProgressEvent ProgressHandler();
    // The window no longer reaches its thread (the thread has ended or its source stopped).
    void DetachReadingThread();

    int SourceID() const { return fSourceID; }
    TFileReadingThread* ReadingThread() const { return fReadingThread; }
    TSourceEvent OnStopSource() const { return fOnStopSource; }
    void SetOnStopSource(TSourceEvent aValue) { fOnStopSource = std::move(aValue); }
    // The bar's share of the track, 0 to 1.
    double Progress() const { return fProgress; }

    QWidget* layoutTimeline = nullptr;
    TPlaybackRect* rectTimeline = nullptr;
    TPlaybackRect* rectTrip = nullptr;
    QWidget* layoutControls = nullptr;
    QWidget* layoutLeftButtons = nullptr;
    QToolButton* btnPlay = nullptr;
    QToolButton* btnPause = nullptr;
    QWidget* layoutSpeed = nullptr;
    QLabel* lblSpeed = nullptr;
    QComboBox* cbSpeed = nullptr;

protected:
    void closeEvent(QCloseEvent* aEvent) override;
    void changeEvent(QEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void CreateControls();
    void Translate();
    void PlaceTrip();
    // The thread while the engine still runs it, else nothing.
    TFileReadingThread* LiveThread() const;

    TFileReadingThread* fReadingThread = nullptr;
    TSourceEvent fOnStopSource;
    int fSourceID = -1;
    double fProgress = 0;
};

// The main window's playback windows; it does not own them (they are its children).
using TListFilePlaybackControls = std::vector<QPointer<TFormFilePlaybackControls>>;
