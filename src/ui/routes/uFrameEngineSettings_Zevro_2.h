#pragma once

// The settings frame of the route firm's second planner: as the first, plus the number of
// alternative routes (0 to 2).

#include "uFrameEngineSettings_Zevro.h"

class QDoubleSpinBox;

class TFrameEngineSettings_Zevro_2 : public TFrameEngineSettings_Zevro {
public:
    explicit TFrameEngineSettings_Zevro_2(QWidget* aOwner = nullptr);
    void Display() override;

    QLabel* lblNrOfAlternativeRoutes = nullptr;
    QDoubleSpinBox* sbNrOfAlternativeRoutes = nullptr;

private:
    void sbNrOfAlternativeRoutesChange();
};
