#pragma once

// The base of the NMEA monitor windows and their manager.
//
// A monitor shows the sentences flowing through one part of the boat-data engine in a memo of
// at most 1000 lines, can pause its display, and records its lines (or, for a source monitor,
// the reader's raw data) into a ".nmea" file of the recordings folder. A recording never
// replaces an existing file: two recordings in one minute get two files.
//
// Main thread only. The engine reaches a monitor only through the handler chains of
// uMonitorHookChain.h, so no call arrives after Finalize, whatever order windows are closed in.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QFile;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

// Lines the memo holds before it is emptied for the next one.
inline constexpr int MonitorMaxLines = 1000;

class TFormMonitorCustom : public QWidget {
    Q_OBJECT

public:
    explicit TFormMonitorCustom(QWidget* aOwner);
    ~TFormMonitorCustom() override;

    virtual const char* ClassName() const { return "TFormMonitorCustom"; }

    virtual void ClearMonitor();
    virtual QString GetRecorderFilename();
    // Raises (an EQuillError) when the recording cannot be opened.
    virtual void OpenRecorder(const QString& aFilename);
    virtual void CloseRecorder();
    // Once: stops the recording; the window takes no more lines. Descendants detach here.
    virtual void Finalize();

    // Appends a line to the memo (and the recording) without the 1000-line test.
    void AddMessage(const QString& aMsg);
    // The display of one message: the 1000-line test, the line, the counters.
    void DisplayMessage(const QString& aMsg);
    void RecordingStart();
    void StopRecording(bool aShowFile);

    bool Finalized() const { return fFinalized; }
    bool IsRecording() const { return fIsRecording; }
    bool IsPausing() const { return fIsPausing; }
    void SetPausing(bool aValue);
    std::int64_t LoggedCount() const { return fLoggedCount; }
    const QString& RecorderFilename() const { return fRecorderFilename; }
    // Lines in the memo.
    int LineCount() const;
    QString MemoText() const;
    QString StatusText() const;

    // The close event the manager binds.
    std::function<void(TFormMonitorCustom* aSender)> OnCloseMonitor;

    // The controls, for the descendants and for the tests.
    QPlainTextEdit* Memo = nullptr;
    QToolButton* btnPause = nullptr;
    QToolButton* btnContinue = nullptr;
    QToolButton* rectRecord = nullptr;
    QToolButton* rectRecordStop = nullptr;
    QLabel* lblStatusMsg = nullptr;
    QToolButton* btnClear = nullptr;
    QLabel* lblLineNr = nullptr;
    QLabel* lblLogged_Value = nullptr;

protected:
    void showEvent(QShowEvent* aEvent) override;
    void closeEvent(QCloseEvent* aEvent) override;
    // The bars the descendants add their controls to.
    QHBoxLayout* ToolBar() const { return fToolBar; }
    QHBoxLayout* StatusBar() const { return fStatusBar; }
    QVBoxLayout* Body() const { return fBody; }
    // Puts the memo into aParent's layout (the queue monitor's "Queue" page).
    void PlaceMemo(QWidget* aParent);
    void SetStatusMsg(const QString& aMsg);
    void UpdateLineCounter();
    void ShowLoggedCount();
    // The status text and memo line of a recording that could not be opened.
    void RecordingFailed(const QString& aError);

    bool fFinalized = false;
    QString fRecorderFilename;
    std::unique_ptr<QFile> fWriter;
    bool fIsRecording = false;
    bool fIsPausing = false;
    std::int64_t fLoggedCount = 0;

private:
    QHBoxLayout* fToolBar = nullptr;
    QHBoxLayout* fStatusBar = nullptr;
    QVBoxLayout* fBody = nullptr;
};

// aName with every character that a file name cannot hold replaced by "_".
QString MonitorSafeFileName(const QString& aName);

// The main window's owner of the open monitor windows. The windows belong to their owner
// (and are destroyed by Qt); the list only knows them.
class TMonitorManager {
public:
    TMonitorManager() = default;
    ~TMonitorManager();
    TMonitorManager(const TMonitorManager&) = delete;
    TMonitorManager& operator=(const TMonitorManager&) = delete;

    // A new window of class T owned by aOwner, named "<class name><n>", shown (not modal).
    template <class T> T* AddMonitor(QWidget* aOwner) {
        auto* monitor = new T(aOwner);
        Register(monitor);
        return monitor;
    }
    void DoCloseMonitor(TFormMonitorCustom* aMonitor);
    void RemoveMonitor(TFormMonitorCustom* aMonitor);
    void ClearAllMonitors();
    // RefreshSources on every queue monitor.
    void RefreshMonitors();
    void UpdateQueueMonitor();
    // Refresh on every source monitor of that source.
    void UpdateSourceMonitor(int aSourceID);

    int Count() const { return static_cast<int>(fMonitors.size()); }
    TFormMonitorCustom* Monitors(int aIndex) const { return fMonitors.at(static_cast<std::size_t>(aIndex)); }

private:
    void Register(TFormMonitorCustom* aMonitor);

    std::vector<QPointer<TFormMonitorCustom>> fMonitors;
    int fNextMonitorID = 0;
};
