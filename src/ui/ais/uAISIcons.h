#pragma once

// The small drawn button pictures of the AIS windows, so that they show whatever fonts the
// system has.

#include <QIcon>

QIcon AISPinIcon();
QIcon AISShowOnMapIcon();
QIcon AISCopyIcon();
QIcon AISPrevIcon();
QIcon AISNextIcon();
QIcon AISFilterIcon();
