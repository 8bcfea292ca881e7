#pragma once

// The main window's NMEA monitor windows: what the main queue, the parser or a source receives,
// opened by the typed "/NMEA" commands and kept up to date with the readers' starts and stops.

#include "uFormMonitorCustom.h"

class TFormMain;
class TNMEASource;

class TFormMainMonitors {
public:
    explicit TFormMainMonitors(TFormMain& aOwner) : fOwner(aOwner) {}

    void ShowMonitor_Parser();
    void ShowMonitor_Source(TNMEASource* aSource);
    void ShowMonitor_Sources();
    void ShowMonitor_Queue();

    // A reader started or stopped: its source monitors follow it, the queue monitors list it.
    void ReaderStateChanged(int aSourceID);
    void ClearAllMonitors() { fManager.ClearAllMonitors(); }
    TMonitorManager& Manager() { return fManager; }

private:
    TFormMain& fOwner;
    TMonitorManager fManager;
};
