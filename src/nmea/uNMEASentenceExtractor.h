#pragma once

#include <QString>

bool IsHexDigit(QChar ch);
// True when the sentence starts with "$" or "!" and carries a "*" followed by two
// hexadecimal digits that equal the XOR of the characters between start and "*".
bool HasValidNMEAChecksum(const QString& aSentence);

// Frames complete sentences out of the characters a serial port, TCP connection or file
// delivers. Text that cannot belong to a sentence is collected as discarded text for the
// owner to log.
//
// Both buffers are bounded: a sentence candidate that grows past MaxSentenceLength
// characters without being closed (binary noise, a wrong baud rate) is dropped and framing
// resynchronises on the next "$" or "!"; discarded text that nobody collects is kept only
// up to MaxDiscardedLength characters.
class TNMEASentenceExtractor {
public:
    static constexpr qsizetype MaxSentenceLength = 1024;
    static constexpr qsizetype MaxDiscardedLength = 4096;

    void Append(const QString& aData);
    void Append(QLatin1StringView aData);
    void Clear();
    // Moves the first aCount characters of the buffer to the discarded text.
    void Discard(int aCount);
    bool TryExtract(QString& aSentence);
    bool TryTakeDiscarded(QString& aData);

    // Characters received and not yet framed.
    qsizetype BufferLength() const { return fBuffer.size() - fStart; }

private:
    qsizetype FindStart(qsizetype aFrom) const;
    // Steps over the line ends at the start of the unframed text; true when nothing else
    // is there (more of them may come with the next read).
    bool SkipLineEnd();
    void Compact();

    // The unframed text is fBuffer from fStart on; what lies before fStart has been taken
    // and is removed in one go when the buffer is next compacted.
    QString fBuffer;
    qsizetype fStart = 0;
    QString fDiscarded;
    // The last sentence framed ended the buffer, or only line ends followed it: the line
    // ends that open the next read still belong to it and are no noise.
    bool fInLineEnd = false;
};
