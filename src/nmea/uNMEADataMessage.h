#pragma once

#include "uDateTime.h"

#include <QMetaType>
#include <QString>
#include <cstdint>

// The marker a reader sends when it has no more data.
inline const QString NMEADoneMarker = QStringLiteral("::DONE::");

// One sentence on its way through the queues of the boat-data engine.
struct TNMEADataMessage {
    QString Sentence; // from "$" or "!" up to the two checksum digits, or "::DONE::"
    std::int32_t SourceID = 0;
    std::uint64_t Generation = 0; // connection token of a serial reader; 0 for other readers
    TDateTime UTCTimestamp = 0;   // when the reader took the sentence
};
