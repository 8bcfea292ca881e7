#pragma once

// The main window's track repair: "/TRACK CLEAN" opens the repair dialog on the settings'
// tracks. Main thread only.

class TDlgCleanTracks;
class TFormMain;

// Opens the repair over aOwner; the open dialog, or null when one is open already or the
// settings have no tracks collection.
TDlgCleanTracks* StartMainCleanTracks(TFormMain& aOwner);
