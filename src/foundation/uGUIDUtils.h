#pragma once

#include <QString>
#include <QUuid>

inline const QUuid EMPTY_GUID;

// A new random GUID as 32 upper-case hexadecimal digits, without braces or hyphens.
QString CreateCleanGUIDString();
