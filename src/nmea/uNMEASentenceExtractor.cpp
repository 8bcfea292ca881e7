/*
 * Received characters are collected in a buffer and cut into complete sentences, one per
 * TryExtract call, so callers append a read and then extract until it returns false. Text passed
 * over on the way goes through Discard into a second buffer, which TryTakeDiscarded hands over.
 * Framing only requires two hexadecimal digits behind the "*"; whether they match the content is a
 * separate question, answered by HasValidNMEAChecksum.
 */
#include "uNMEASentenceExtractor.h"

#include "uSentenceTypes.h"

#include <algorithm>

bool IsHexDigit(QChar ch) {
    const char16_t c = ch.unicode();
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

namespace {
// Relies on the caller having checked IsHexDigit, and on digits sorting before capitals and
// capitals before small letters.
int HexValue(char16_t c) {
    if (c <= u'9')
        return c - u'0';
    if (c <= u'F')
        return c - u'A' + 10;
    return c - u'a' + 10;
}
} // namespace

bool HasValidNMEAChecksum(const QString& aSentence) {
    const qsizetype n = aSentence.size();
    if (n == 0 || !IsNMEAStartChar(aSentence[0].unicode()))
        return false;
    const char16_t* s = reinterpret_cast<const char16_t*>(aSentence.constData());
    qsizetype star = -1;
    char16_t sum = 0;
    for (qsizetype i = 1; i < n; ++i) {
        if (s[i] == u'*') {
            star = i;
            break;
        }
        sum ^= s[i];
    }
    // The star at index 0 or 1 (position 1 or 2) leaves no room for a sentence.
    if (star < 2 || star + 2 >= n)
        return false;
    if (!IsHexDigit(s[star + 1]) || !IsHexDigit(s[star + 2]))
        return false;
    // For "$A*41" the star is at 2, the sum is 0x41 = 65 and the digits give 4 * 16 + 1 = 65. Text
    // behind the two digits is ignored.
    return sum == HexValue(s[star + 1]) * 16 + HexValue(s[star + 2]);
}

void TNMEASentenceExtractor::Append(const QString& aData) {
    Compact();
    fBuffer += aData;
}

void TNMEASentenceExtractor::Append(QLatin1StringView aData) {
    Compact();
    fBuffer += aData;
}

void TNMEASentenceExtractor::Clear() {
    fBuffer.clear();
    fStart = 0;
    fDiscarded.clear();
    fInLineEnd = false;
}

bool TNMEASentenceExtractor::SkipLineEnd() {
    while (fStart < fBuffer.size() && (fBuffer[fStart] == u'\r' || fBuffer[fStart] == u'\n'))
        ++fStart;
    if (fStart < fBuffer.size())
        return false;
    fBuffer.clear();
    fStart = 0;
    return true;
}

void TNMEASentenceExtractor::Compact() {
    if (fStart == 0)
        return;
    fBuffer.remove(0, fStart);
    fStart = 0;
}

void TNMEASentenceExtractor::Discard(int aCount) {
    // A negative count becomes 0 and one beyond the buffer becomes its length.
    const qsizetype count = std::min<qsizetype>(std::max(aCount, 0), BufferLength());
    if (count == 0)
        return;
    // With 4090 characters already held, discarding 10 keeps the first 6, yet all 10 leave the
    // buffer.
    const qsizetype room = MaxDiscardedLength - fDiscarded.size();
    if (room > 0)
        fDiscarded.append(QStringView(fBuffer).mid(fStart, std::min(count, room)));
    fStart += count;
    if (fStart == fBuffer.size()) {
        fBuffer.clear();
        fStart = 0;
    }
}

// Both aFrom and the result count from fStart, not from the beginning of fBuffer.
qsizetype TNMEASentenceExtractor::FindStart(qsizetype aFrom) const {
    const char16_t* s = reinterpret_cast<const char16_t*>(fBuffer.constData());
    for (qsizetype i = fStart + aFrom, n = fBuffer.size(); i < n; ++i)
        if (IsNMEAStartChar(s[i]))
            return i - fStart;
    return -1;
}

bool TNMEASentenceExtractor::TryExtract(QString& aSentence) {
    aSentence.clear();
    if (fInLineEnd)
        fInLineEnd = SkipLineEnd();
    for (;;) {
        const qsizetype length = BufferLength();
        if (length == 0)
            return false;
        const qsizetype start = FindStart(0);
        if (start < 0) {
            Discard(static_cast<int>(length));
            return false;
        }
        if (start > 0)
            Discard(static_cast<int>(start));

        // One scan finds whichever comes first behind the start character: the "*" that
        // closes this sentence or the start of another one.
        const char16_t* s = reinterpret_cast<const char16_t*>(fBuffer.constData()) + fStart;
        const qsizetype n = BufferLength();
        qsizetype star = -1, next = -1;
        for (qsizetype i = 1; i < n; ++i) {
            if (s[i] == u'*') {
                star = i;
                break;
            }
            if (IsNMEAStartChar(s[i])) {
                next = i;
                break;
            }
        }
        if (next >= 0) {
            // A new sentence begins before this one was closed.
            Discard(static_cast<int>(next));
            continue;
        }
        // "$GPGGA*4" has its star at 6 and n = 8, so 8 >= 8 waits for the second digit.
        if (star < 0 || star + 2 >= n) {
            // Not closed yet. A candidate that has grown longer than any sentence can be
            // is noise: drop it (nothing in it starts another sentence) and wait for the
            // next start character.
            const qsizetype candidate = star < 0 ? n : star;
            if (candidate > MaxSentenceLength) {
                // With a star present only the start character goes, because text behind the star
                // was not scanned and may start a sentence.
                Discard(static_cast<int>(star < 0 ? n : 1));
                continue;
            }
            return false;
        }
        if (star > MaxSentenceLength) {
            Discard(1);
            continue;
        }
        if (IsHexDigit(s[star + 1]) && IsHexDigit(s[star + 2])) {
            // The copy must be made before SkipLineEnd, which may clear the buffer that s points
            // into.
            aSentence = QString(reinterpret_cast<const QChar*>(s), star + 3);
            fStart += star + 3;
            fInLineEnd = SkipLineEnd();
            return true;
        }
        // No two hexadecimal digits follow the star. Dropping one character makes the next pass
        // search the rest, so in "$GP*$GPGGA*47" the second sentence is still found.
        Discard(1);
    }
}

bool TNMEASentenceExtractor::TryTakeDiscarded(QString& aData) {
    if (fDiscarded.isEmpty()) {
        aData.clear();
        return false;
    }
    aData = std::move(fDiscarded);
    fDiscarded = QString();
    return true;
}
