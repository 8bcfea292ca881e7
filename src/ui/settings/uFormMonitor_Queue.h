#pragma once

// The queue monitor: every sentence pushed into the engine's main queue, the queue's counters
// with a fill indicator, and a table of all sources.
//
// The window takes the queue's item-pushed and metadata-change handlers over while it is
// attached: pushed sentences go on to the handler it found (not while paused), the counters do
// not. The swaps happen on the main thread under the window's lock; the queue's own lock makes
// them safe against a reader that pushes at the same moment.

#include "uFormMonitorCustom.h"
#include "uMonitorHookChain.h"
#include "uNMEADataMessageQueue.h"
#include "uNMEASource.h"

#include <cstdint>
#include <mutex>

class QFrame;
class QTabWidget;
class QTableWidget;

class TFormMonitor_Queue : public TFormMonitorCustom, public INMEASourceObserver {
    Q_OBJECT

public:
    explicit TFormMonitor_Queue(QWidget* aOwner);
    ~TFormMonitor_Queue() override;

    const char* ClassName() const override { return "TFormMonitor_Queue"; }

    void SetQueue(TNMEADataMessageQueue* aQueue);
    TNMEADataMessageQueue* Queue() const { return fQueue; }
    void SetSources(TNMEASources* aSources);
    void RefreshGrid();
    void RefreshSources();
    void SourcesChanged(TNMEASource* aSource, TNMEASourceAction aAction) override;
    void Finalize() override;

    void DoItemPushed(TObject* Sender, const TNMEADataMessage& aMsg);
    void DoMetadataChange(TObject* Sender, std::uint32_t aQueueSize, std::uint32_t aEnqueuedCount,
                          std::uint32_t aDequeuedCount);

    // The fill colour of the indicator for a queue of aQueueSize messages.
    static QColor IndicatorColor(std::uint32_t aQueueSize);

    // Controls.
    QTabWidget* tcMain = nullptr;
    QWidget* tiQueue = nullptr;
    QWidget* tiSources = nullptr;
    QTableWidget* Grid = nullptr;
    QFrame* rectIndicator = nullptr;
    QLabel* lblOverflow = nullptr;
    QLabel* lblQueueSize_Value = nullptr;
    QLabel* lblEnqueued_Value = nullptr;
    QLabel* lblDequeued_Value = nullptr;
    QToolButton* btnRefreshGrid = nullptr;

    // The grid's columns, in order.
    enum TColumn {
        colID,
        colName,
        colActive,
        colPort,
        colAvailable,
        colDetectedTraffic,
        colSentences,
        colExpectedTraffic,
        colForNAV,
        colForAIS,
        colForNavVDO,
        colDeliversNAV,
        colDeliversAIS,
        colAutoStart,
        colRestartNav,
        colRestartAIS,
        ColumnCount
    };

protected:
    void showEvent(QShowEvent* aEvent) override;

private:
    void Detach();
    void FillGrid();
    void FillRow(int aRow, TNMEASource* aSource);
    int RowOf(int aSourceID) const;
    void SelectRow(int aRow);
    void ShowCounters(bool aKnown, std::uint32_t aSize = 0, std::uint32_t aEnqueued = 0,
                      std::uint32_t aDequeued = 0);

    std::mutex FLock;
    TNMEADataMessageQueue* fQueue = nullptr;
    TMonitorHook<void(TObject*, const TNMEADataMessage&)> fHook_ItemPushed;
    TMonitorHook<void(TObject*, std::uint32_t, std::uint32_t, std::uint32_t)> fHook_DataChanged;
    TNMEASources* fSources = nullptr;
};
