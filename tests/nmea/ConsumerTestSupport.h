#pragma once

// Sentences and helpers shared by the tests of the optional consumers (logger, statistics).

#include "TestSupport.h"
#include "uNMEAConsumer.h"
#include "uNMEADataMessage.h"

#include <QString>

#include <cstdint>

namespace consumer_test {

inline const QString RMC = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
inline const QString VDM = "!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C";

inline TNMEADataMessage Msg(const QString& aSentence, int aSourceID = 1) {
    TNMEADataMessage m;
    m.Sentence = aSentence;
    m.SourceID = aSourceID;
    return m;
}

// Waits until the consumer has handled aCount messages, well or not.
inline bool WaitProcessed(const TNMEAConsumer& aConsumer, std::uint32_t aCount) {
    return WaitFor([&] { return aConsumer.MessagesProcessed() + aConsumer.MessagesFailed() >= aCount; });
}

} // namespace consumer_test
