#pragma once

// The settings frame of the route firm's first planner: its URL (expert mode only); the key
// row stays hidden.

#include "uFrameEngineSettings_custom.h"

class QTabWidget;

class TFrameEngineSettings_Zevro : public TFrameEngineSettings_Custom {
public:
    explicit TFrameEngineSettings_Zevro(QWidget* aOwner = nullptr);
    void Display() override;

    QTabWidget* TabControl = nullptr;
    QWidget* tiGeneral = nullptr;

protected:
    QVBoxLayout* fGeneralLayout = nullptr;
};
