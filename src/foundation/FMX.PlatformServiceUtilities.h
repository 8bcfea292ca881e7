#pragma once

#include <Qt>

// Sets the application's mouse cursor; Qt::ArrowCursor gives every window its own cursor
// back. Nothing without a GUI application.
void SetCursor(Qt::CursorShape aCursor);
