#pragma once

// The live log window ("/LOG"): every log line as it is written, with pause and continue.
// Lines logged on any thread wait in a bounded queue and reach the memo on the main thread in
// batches a few times a second, so a flood never freezes the window nor grows without end;
// the memo keeps the most recent lines. Lines logged while paused are left out.

#include <QWidget>

#include <atomic>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QTimer;
class QToolButton;
class TLogLineQueue;

class TFormLogInfo : public QWidget {
public:
    static constexpr int cMaxLines = 10000;
    // The most lines one batch appends: more waiting lines than this are counted as skipped,
    // so that one batch's layout stays short.
    static constexpr int cMaxBatch = 500;
    // Small batches often: a flood's batch stays well within a frame's worth of work.
    static constexpr int cFlushIntervalMs = 50;

    explicit TFormLogInfo(QWidget* aOwner);
    ~TFormLogInfo() override;

    // The one window of the main window aOwner: shown, and made on first demand.
    static TFormLogInfo* ShowFor(QWidget* aOwner);
    static TFormLogInfo* Instance();

    bool Active() const { return fActive->load(); }
    void btnPauseClick();
    void btnContinueClick();
    // Appends what waits in the queue (the timer calls it).
    void Flush();

    QPlainTextEdit* memoLog = nullptr;
    QLabel* StatusBar = nullptr;
    QToolButton* btnPause = nullptr;
    QToolButton* btnContinue = nullptr;

private:
    // Takes the oldest lines away that a batch of aNewLines would put over cMaxLines.
    void DropOldestFor(int aNewLines);
    void SetButtons();

    std::shared_ptr<TLogLineQueue> fQueue;
    std::shared_ptr<std::atomic<bool>> fActive;
    int fListener = 0;
    QTimer* fTimer = nullptr;
    qint64 fShown = 0;
};
