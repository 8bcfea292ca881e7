#pragma once

// The settings frame of the manual service: its name and a note that the user minds the
// ship's dimensions along a drawn route. The two ship options stay on the frame, hidden.

#include "uFrameEngineSettings_custom.h"

class TFrameEngineSettings_Manual : public TFrameEngineSettings_Custom {
public:
    explicit TFrameEngineSettings_Manual(QWidget* aOwner = nullptr);
    void Display() override;

    QWidget* layoutAccountForShipDimensions = nullptr;
    QCheckBox* cbAccountForShipDimensions = nullptr;
    QWidget* layoutAllowMastDown = nullptr;
    QCheckBox* cbAllowMastDown = nullptr;
    QLabel* txtInfo = nullptr;
};
