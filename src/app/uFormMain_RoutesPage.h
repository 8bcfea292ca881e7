#pragma once

// The routes page's part in the main window's route sync and trash: the page's requests go
// to the sync controller, the controller reaches the page through its page hooks while the
// page is there, and the page's trash button opens the route trash. Main thread only.

#include <functional>

class QObject;
class QWidget;
class TCheckInternet;
class TFrameSettings_Routes;
class TRouteSettings;
class TRouteSyncController;

// Binds aPage's sync events to the controller aSync gives at the time of each call (none: a
// request completes at once) and puts the page's hooks into that controller. The hooks are
// emptied again when the page goes, unless a newer page has taken their place by then.
void BindRoutesPageSync(TFrameSettings_Routes* aPage, std::function<TRouteSyncController*()> aSync);

// Whether an opened routes page syncs before it shows its list: route sync not switched off
// on the command line, automatic sync on (both read now) and the route sync service reachable.
// The answer reaches aOnAnswer on the main thread, never inside the call, and is dropped when
// aContext has gone by then.
void AskRoutesPageSyncsOnOpen(const TRouteSettings* aSettings, TCheckInternet* aChecker, QObject* aContext,
                              std::function<void(bool aSyncs)> aOnAnswer);

// Shows an opened routes page as that answer says: it syncs and then shows its list, or it shows
// its list. Until the answer the page stays as it was made.
void DisplayRoutesPageOnOpen(TFrameSettings_Routes* aPage, const TRouteSettings* aSettings,
                             TCheckInternet* aChecker);

// The page's trash button: the route trash over aOwner. Each restored route goes back to the
// page's list, the sync request goes to the page's own, and the page hears on close whether
// anything was restored.
void BindRoutesPageTrash(TFrameSettings_Routes* aPage, QWidget* aOwner);
