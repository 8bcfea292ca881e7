#pragma once

// Where the main window goes on the displays that are attached now. A stored position may
// belong to a display that has gone (a laptop off its dock): such a window must still open
// where the user can see it.
//
// The window stays on the display it overlaps most (the first one on a tie) when that overlap
// is at least a fifth of the window's own area; it is then only clamped into that display's
// work area. Otherwise it is centred on the first display, no larger than its work area.
// Without any display the window is left as it is. All arithmetic in single precision, the
// result rounded.

#include <QRect>
#include <QRectF>

#include <vector>

QRect KeepOnDisplay(const QRectF& aWindow, const std::vector<QRectF>& aWorkAreas);
