// Feeds arbitrary bytes, cut into chunks as a serial port or socket would deliver them,
// through the sentence extractor, and every framed sentence through the checksum test and
// the field parsers that readers and the filter apply to it.
#include "uNMEASentenceExtractor.h"
#include "uParserUtils.h"
#include "uSentenceTypes.h"

#include <cstddef>
#include <cstdint>

namespace {
void Require(bool aCondition) {
    if (!aCondition)
        __builtin_trap();
}

bool IsHex(QChar c) {
    return IsHexDigit(c);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    if (aSize == 0)
        return 0;
    // The first byte sets the chunk size, so that sentences get split at every place.
    const std::size_t chunk = 1 + aData[0] % 97;
    const char* text = reinterpret_cast<const char*>(aData + 1);
    const std::size_t size = aSize - 1;

    TNMEASentenceExtractor extractor;
    QString sentence, discarded;
    for (std::size_t at = 0; at < size; at += chunk) {
        const std::size_t n = std::min(chunk, size - at);
        extractor.Append(QLatin1StringView(text + at, static_cast<qsizetype>(n)));
        while (extractor.TryExtract(sentence)) {
            // What comes out is framed: start character, "*" and two hexadecimal digits.
            Require(sentence.size() >= 4 && IsNMEAStartChar(sentence[0].unicode()));
            Require(sentence[sentence.size() - 3] == u'*' && IsHex(sentence[sentence.size() - 2]) &&
                    IsHex(sentence.back()));
            Require(sentence.size() <= TNMEASentenceExtractor::MaxSentenceLength + 3);
            (void)HasValidNMEAChecksum(sentence);
            (void)TSentenceTypeHelper::FromSentence(sentence);
            double lat = 0, lng = 0;
            if (TryParseFix(sentence, lat, lng))
                Require(lat >= -90 && lat <= 90 && lng >= -180 && lng <= 180);
            TTime time = 0;
            if (TryParseNMEATimestamp(sentence, time))
                Require(time >= 0 && time < 1);
            QString field;
            for (int i = 0; TryGetField(sentence, i, field) && i < 40; ++i) {
            }
            extractor.TryTakeDiscarded(discarded);
        }
        if (extractor.TryTakeDiscarded(discarded))
            Require(!discarded.isEmpty() && discarded.size() <= TNMEASentenceExtractor::MaxDiscardedLength);
        // Bounded whatever arrives: at most one unfinished candidate and the last chunk.
        Require(extractor.BufferLength() <=
                TNMEASentenceExtractor::MaxSentenceLength + 3 + static_cast<qsizetype>(chunk));
    }
    return 0;
}
