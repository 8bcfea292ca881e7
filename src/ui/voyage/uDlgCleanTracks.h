#pragma once

// The track repair dialog ("Schoon de tracks"): the stored tracks are repaired of hour
// glitches on a worker (TCleanTracksThread) while the dialog shows which file it is on, then
// it tells that all tracks were sound or lists the files it cleaned (each with a backup of
// the old file). Tracks in use are skipped.
//
// The dialog cannot be closed while the worker runs: the close cross is hidden, OK is
// disabled and Escape does nothing. When the worker has ended, the listed tracks are brought
// up to date with their repaired files on the main thread (ApplyCleanedTracks). Start never
// waits in an event loop of its own: it returns the open dialog, which frees itself when
// closed.

#include "uDlgCustom.h"
#include "uObject.h"

#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QStackedWidget;
class TCleanTracksThread;
class TTracks;

class TDlgCleanTracks : public TDlgCustom, public TObject {
public:
    explicit TDlgCleanTracks(QWidget* aOwner = nullptr);
    ~TDlgCleanTracks() override;

    // Opens the dialog on aTracks over aOwner (over the whole program without one) and
    // starts the repair; aOnClosed runs when the dialog has closed. The open dialog.
    static TDlgCleanTracks* Start(TTracks* aTracks, QWidget* aOwner = nullptr,
                                  std::function<void()> aOnClosed = nullptr);

    TTracks* Tracks() const { return fTracks; }
    void SetTracks(TTracks* aValue) { fTracks = aValue; }
    bool Cleaning() const { return fCleanThread != nullptr; }
    // What the last finished repair cleaned; empty before.
    const QStringList& ResultFiles() const { return fResultFiles; }

    void Display() override;
    void DoCleanProgress(TObject* Sender, int aValue, int aMax, const QString& aFilename);
    void DoCleanFinished(TObject* Sender);
    void DisplayResults();

    QStackedWidget* tcMain = nullptr;
    QWidget* tiCleaning = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* lblFilename = nullptr;
    QWidget* tiResults = nullptr;
    QLabel* imgClean = nullptr;
    QPlainTextEdit* memoResults = nullptr;

protected:
    // Refused while the worker runs, whatever asks (OK, Escape, the window system).
    void done(int aResult) override;

private:
    TTracks* fTracks = nullptr; // not owned
    std::unique_ptr<QStringList> fCleanedFiles;
    std::unique_ptr<TCleanTracksThread> fCleanThread;
    QStringList fResultFiles;
    bool fStarted = false;
};

// The sound-tracks picture of the results page: a green disc with a white check mark.
QPixmap CleanTracksImage(int aSize);
