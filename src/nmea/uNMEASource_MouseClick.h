#pragma once

#include "uNMEASourceKinds.h"

// Positions clicked on the chart, sent on as RMC sentences so that the ship can be steered
// with the mouse.
class TNMEASource_MouseClick : public TNMEASource {
    QFMX_SOURCE_CLASS(TNMEASource_MouseClick)
    TNMEASource_MouseClick();
    bool CheckConnectivity() override;
    QString SettingsAsString() const override { return QStringLiteral("[no settings]"); }
};

// Makes the engine create a TMouseClickReadingThread for every started TNMEASource_MouseClick
// (done once at program start).
void RegisterMouseClickReaderClass();
