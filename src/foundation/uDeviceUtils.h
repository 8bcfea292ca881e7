#pragma once

#include <QString>

// The machine's host name; raises EQuillError with the system's message when it cannot be read.
QString GetComputerName();
