#pragma once

#include <QString>

// The switches that are on, as "-name " each, in a fixed order (the ones debug and expert
// imply included); "debugging", "tilesonlylocal", "removesources" and "disableusedirect2d" are
// never listed. A value switch counts when it has a value.
QString ActiveSwitches();
