#pragma once

// The few pictures the dialogs and panels show, drawn in code so that they need no image
// files: the state list (index 1 warning, 2 error), the connectivity button's picture
// (index 5: working locally) and the true/false marks of the property rows.

#include <QPixmap>

QPixmap StateImage(int aIndex, int aSize = 32);
QPixmap ConnectivityImage(int aIndex, int aSize = 32);
QPixmap BoolImage(bool aValue, int aSize = 16);
