#pragma once

// The updater's own small window: what it is doing, from the program's end to its restart
// (waiting for the program to end, checking the package, installing, starting the program
// again), each stage marked done, busy or to come. It closes when the program is back; a
// failure stays on it, in the user's language, until the user closes it.
//
// The run itself goes on a worker thread (TUpdaterRun::Execute), whose stage and failure
// reports reach the window as queued calls: the window never waits for it.

#include "uUpdaterRun.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class TFormUpdater : public QWidget {
public:
    explicit TFormUpdater(QWidget* aParent = nullptr);

    // aStage is begun: the stages before it are done.
    void ShowStage(TUpdaterStage aStage);
    // The run failed at the stage shown: the stage is marked, aText shown with the close button.
    void ShowFailure(const QString& aText);
    bool Failed() const { return fFailed; }

    // Runs aRun on a worker thread with this window on screen, until the run has ended and,
    // after a failure, the user has closed the window (at once on a platform without a user,
    // such as the offscreen one of a test run). The run's exit code.
    static int RunWithWindow(TUpdaterRun& aRun);

    // Raised when the user closes the window.
    std::function<void()> OnClosed;

    QLabel* lblTitle = nullptr;
    std::array<QLabel*, 4> lblMarks{};
    std::array<QLabel*, 4> lblSteps{};
    QProgressBar* barBusy = nullptr;
    QLabel* lblFailure = nullptr;
    QPushButton* btnClose = nullptr;

    // The colours of the stage marks and of the failure text.
    static constexpr unsigned cDoneColour = 0xFF30B495;
    static constexpr unsigned cBusyColour = 0xFF4563C9;
    static constexpr unsigned cToComeColour = 0xFFA0A8BE;
    static constexpr unsigned cFailedColour = 0xFFCA5858;

protected:
    void closeEvent(QCloseEvent* aEvent) override;

private:
    void SetMark(int aIndex, const QString& aMark, unsigned aColour, bool aBold);

    int fCurrent = -1;
    bool fFailed = false;
};
