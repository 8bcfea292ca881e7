#pragma once

// The main window's trash: "/TRASH" opens the trash of every kind, and each item restored
// there goes back into its own collection (routes, tracks or user layers). Main thread only.

class TDlgTrash;
class TFormMain;

// Opens the trash over aOwner; the open dialog, or null when it is open already.
TDlgTrash* ShowMainTrash(TFormMain& aOwner);
