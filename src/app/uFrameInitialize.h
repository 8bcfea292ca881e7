#pragma once

// The overlay that tells the user what a first-time run or a reset is still doing: which
// updates are running, or how far the chart data has loaded. At most one exists; the class
// functions act on it and do nothing when there is none.

#include "uUpdateTypes.h"

#include <QWidget>

#include <cstdint>

class QLabel;
class QProgressBar;
class QTimer;

class TFrameInitialize : public QWidget {
public:
    static void Display(QWidget* aOwner);
    static void Done();
    static bool UpdateMsg();
    static void TaskStarted(TUpdateType aType);
    static void TaskFinished(TUpdateType aType);
    static void LayerLoaded(std::uint32_t aIndex, std::int32_t aCount);
    static TFrameInitialize* Instance();
    ~TFrameInitialize() override;

    QLabel* lblTitle = nullptr;
    QLabel* lblBody = nullptr;
    QProgressBar* aniIndicator = nullptr;
    QLabel* lblStatus = nullptr;
    QTimer* timerSlowHint = nullptr;

    // The update types whose progress is shown.
    static const TUpdateTypes cShownTasks;

private:
    explicit TFrameInitialize(QWidget* aOwner);
    void RefreshStatus();

    TUpdateTypes fRunningTasks;
    std::uint32_t fLayerIndex = 0;
    std::int32_t fLayerCount = 0;
    bool fShowSlowHint = false;
};
