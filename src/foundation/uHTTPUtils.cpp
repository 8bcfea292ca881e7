/*
 * Helpers for editing and decoding URLs, loading a picture over HTTP, and downloading a file that
 * can be resumed. The URL functions work on plain strings, and the filename and path splitters
 * both decode their result with UrlDecode. Both network paths hand a THttpCall with callbacks to
 * RunHttpCall and turn failures into EHTTPError. Download first probes the server with a HEAD
 * request, whose length and range support decide everything after it, then collects the body in a
 * ".parts" file and renames that to the destination only when its size matches the announced
 * length.
 */
#include "uHTTPUtils.h"

#include "uBlockingHttp.h"
#include "uFormat.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// The value 0 to 15 of one hex digit in either case, or -1 for any other character. Callers use
// the sign as their validity test.
int HexDigit(QChar aC) {
    const char16_t u = aC.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// aDelimiters is a set of characters, not a substring: the last position holding one of them wins.
// The -1 for no match is relied on by the callers, which add 1 and so get position 0.
qsizetype LastDelimiter(const QString& aDelimiters, const QString& aText) {
    for (qsizetype i = aText.size() - 1; i >= 0; --i)
        if (aDelimiters.contains(aText[i]))
            return i;
    return -1;
}

} // namespace

// Replaces the value of a parameter that is already in the URL; one that is absent is not added
// and the URL comes back unchanged. With "a?x=1&y=2", "x" and "5", the old text is "x=1"
// (positions 2 to 4) and the result is "a?x=5&y=2". aNewValue goes in as given, so any escaping is
// up to the caller.
QString SetURLParameter(const QString& aURL, const QString& aParameter, const QString& aNewValue) {
    if (aParameter.isEmpty())
        return aURL;
    const qsizetype start = aURL.indexOf(aParameter);
    if (start < 0)
        return aURL;
    // The value ends at the next "&" after the name (a name may start with its own "&").
    const qsizetype end = aURL.indexOf(QLatin1Char('&'), start + aParameter.size());
    const QString oldParameter = aURL.mid(start, end < 0 ? -1 : end - start);
    const QString newParameter = aParameter + QLatin1Char('=') + aNewValue;
    if (oldParameter == newParameter)
        return aURL;
    QString result = aURL;
    return result.replace(oldParameter, newParameter);
}

QString TrailingSlash(const QString& aValue) {
    return aValue.endsWith(QLatin1Char('/')) ? aValue : aValue + QLatin1Char('/');
}

// Splits before decoding, so an escaped "%2F" inside a name does not count as a delimiter. Without
// a delimiter the whole text is the name.
QString GetURLFilename(const QString& aFilePath, const QString& aDelimiter) {
    return UrlDecode(aFilePath.mid(LastDelimiter(aDelimiter, aFilePath) + 1));
}

// The counterpart of GetURLFilename; the last delimiter stays with the path. With "/", "h/a/b.png"
// gives "h/a/" here and "b.png" there; without a delimiter the path is empty.
QString GetURLPath(const QString& aFilePath, const QString& aDelimiter) {
    return UrlDecode(aFilePath.left(LastDelimiter(aDelimiter, aFilePath) + 1));
}

namespace {

// The length of the well-formed UTF-8 sequence at aBytes[aAt], or 0 when none starts there
// (overlong forms, surrogates and values past U+10FFFF are not well-formed).
int Utf8SequenceLength(const QByteArray& aBytes, qsizetype aAt, char32_t& aCode) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(aBytes[i]); };
    const unsigned char lead = byte(aAt);
    int length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    // Leads 0xC0 and 0xC1 could only begin overlong forms, and those above 0xF4 only values past
    // U+10FFFF, so the ranges leave them out. The mask keeps the payload bits of the lead byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the bytes is rejected here, before the loop reads past
    // them.
    if (aAt + length > aBytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((byte(aAt + k) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (byte(aAt + k) & 0x3F);
    }
    // The lead byte alone does not rule out every bad form: E0 80 80 passes the loop but yields 0,
    // below the minimum of 0x800.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    aCode = code;
    return length;
}

// Escaped bytes that form UTF-8 become their characters; any other byte stays the character
// with its own code, as texts in other encodings always decoded.
void AppendBytes(QString& aResult, const QByteArray& aBytes) {
    for (qsizetype i = 0; i < aBytes.size();) {
        char32_t code = 0;
        const int length = Utf8SequenceLength(aBytes, i, code);
        if (length > 0) {
            aResult.append(QString::fromUcs4(&code, 1));
            i += length;
        } else {
            aResult.append(QChar(static_cast<unsigned char>(aBytes[i])));
            // Only one byte is passed over, so a well-formed sequence right behind a stray byte is
            // still recognised.
            ++i;
        }
    }
}

} // namespace

// Decodes %XX escapes and turns "+" into a space. Consecutive escapes are gathered first, because
// one character may be spread over several of them: "%C3%A9" is a single "é".
QString UrlDecode(const QString& aEncodedStr) {
    QString result;
    result.reserve(aEncodedStr.size());
    QByteArray escaped; // a run of consecutive %XX bytes
    for (qsizetype i = 0; i < aEncodedStr.size(); ++i) {
        const QChar c = aEncodedStr[i];
        // A "%" without two hex digits after it is kept as an ordinary character; the length test
        // must come before the two look-aheads.
        if (c == QLatin1Char('%') && i + 2 < aEncodedStr.size() && HexDigit(aEncodedStr[i + 1]) >= 0 &&
            HexDigit(aEncodedStr[i + 2]) >= 0) {
            escaped.append(
                static_cast<char>(HexDigit(aEncodedStr[i + 1]) * 16 + HexDigit(aEncodedStr[i + 2])));
            i += 2;
            continue;
        }
        // The pending run has to be written out before this character, or the text would change
        // order. An escaped "%2B" travels through that run and therefore stays a plus sign.
        AppendBytes(result, escaped);
        escaped.clear();
        result.append(c == QLatin1Char('+') ? QChar(u' ') : c);
    }
    // Writes the run of a text that ends in an escape, which no later character has flushed.
    AppendBytes(result, escaped);
    return result;
}

// Reads hex digits with an optional trailing "H" or "h": "1Fh" gives 31. Empty text or any other
// character, such as the "x" of "0x1F", gives 0, so callers cannot tell bad input from a real
// zero.
std::int64_t HexToInt(const QString& aHexStr) {
    QStringView digits(aHexStr);
    if (digits.endsWith(QLatin1Char('H'), Qt::CaseInsensitive))
        digits.chop(1);
    if (digits.isEmpty())
        return 0;
    // Unsigned, so that more than 16 digits wrap by dropping the highest ones instead of
    // overflowing a signed value; sixteen "F" come out as -1.
    std::uint64_t value = 0;
    for (QChar c : digits) {
        const int d = HexDigit(c);
        if (d < 0)
            return 0;
        value = value * 16 + std::uint64_t(d);
    }
    return static_cast<std::int64_t>(value);
}

// The bitmap is replaced only after a complete download that decodes as an image. A null bitmap, a
// status other than 200 or undecodable data leave it alone without an error; transfer and file
// failures raise EHTTPError.
void GetBitmapFromURL(QImage* aBitmap, const QString& aURL) {
    if (!aBitmap)
        return;
    QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/qfmx-picture-XXXXXX"));
    if (!temp.open())
        throw EHTTPError(QStringLiteral("No temporary file for %1: %2").arg(aURL, temp.errorString()));
    bool writeFailed = false;
    THttpCall call;
    call.Url = QUrl(aURL);
    call.OnHead = [](const THttpResponseHead& aHead) { return aHead.Status == 200; };
    call.OnData = [&](const QByteArray& aData) {
        writeFailed = temp.write(aData) != aData.size();
        return !writeFailed;
    };
    const THttpOutcome outcome = RunHttpCall(call);
    if (outcome.Head.Status != 200 && outcome.Responded)
        return; // no picture there: keep what the bitmap holds
    // Tested before Completed so that a local write failure is reported with the file's own
    // reason.
    if (writeFailed)
        throw EHTTPError(QStringLiteral("Cannot write %1: %2").arg(temp.fileName(), temp.errorString()));
    if (!outcome.Completed)
        throw EHTTPError(outcome.ErrorText);
    temp.flush();
    // Writing left the position at the end of the file; the image is read from the start.
    temp.seek(0);
    QImage image;
    if (image.load(&temp, nullptr))
        *aBitmap = image;
}

// --- TAcHTTPClient ---

TAcHTTPClient::TAcHTTPClient() = default;

std::uint32_t TAcHTTPClient::GetTickCount() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Only differences count, so any steady origin does; the value wraps like a 32-bit tick.
    return static_cast<std::uint32_t>(clock.msecsSinceReference());
}

// Without a host of its own the client follows the application-wide proxy setting of Qt.
QNetworkProxy TAcHTTPClient::Proxy() const {
    if (fProxy.Host.isEmpty())
        return QNetworkProxy(QNetworkProxy::DefaultProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, fProxy.Host, quint16(fProxy.Port), fProxy.UserName,
                         fProxy.Password);
}

void TAcHTTPClient::OnReceiveDataEvent(TObject* aSender, std::int64_t aContentLength, std::int64_t aReadCount,
                                       bool& aAbort) {
    // Starts from the cancel flag, so a cancel also counts when no progress handler is set.
    aAbort = fCancelDownload;
    if (OnProgress)
        OnProgress(aSender, fStartPosition, fEndPosition, aContentLength, aReadCount, fTimeStart,
                   GetTickCount(), aAbort);
}

// Returns true when the destination holds a file of the announced length, false when the parts
// file does not reach exactly that length; refusals and failures raise EHTTPError.
bool TAcHTTPClient::Download(const QString& aSrcUrl, const QString& aDestFileName) {
    fStartPosition = fEndPosition = fContentLength = -1;
    fCancelDownload = false;
    fTimeStart = GetTickCount();
    const QString partsName = aDestFileName + QStringLiteral(".parts");

    THttpCall head;
    head.Method = "HEAD";
    head.Url = QUrl(aSrcUrl);
    head.ConnectionTimeoutMs = ConnectionTimeout;
    head.ResponseTimeoutMs = ResponseTimeout;
    head.Proxy = Proxy();
    if (!UserAgent.isEmpty())
        head.Headers.append({"User-Agent", UserAgent.toUtf8()});
    const THttpOutcome probe = RunHttpCall(head);
    if (!probe.Responded)
        throw EHTTPError(probe.ErrorText);
    if (probe.Head.Status < 200 || probe.Head.Status > 299)
        throw EHTTPError(Format(QStringLiteral("Server error %d: %s (%s)"),
                                {probe.Head.Status, probe.Head.Reason, aSrcUrl}),
                         probe.Head.Status);
    const bool canRange =
        probe.Head.Header("Accept-Ranges").trimmed().compare("bytes", Qt::CaseInsensitive) == 0;
    fContentLength = probe.Head.ContentLength;

    if (QFileInfo::exists(aDestFileName)) {
        const qint64 size = QFileInfo(aDestFileName).size();
        // An existing file of the announced size counts as downloaded, judged by size alone, and a
        // leftover parts file is dropped.
        if (fContentLength >= 1 && fContentLength == size) {
            QFile::remove(partsName);
            return true;
        }
        if (fContentLength < 1)
            throw EHTTPError(Format(QStringLiteral("the file %s alredy exists"), {aDestFileName}));
        // QFile::rename does not overwrite, so the old file must be gone for the last step to
        // succeed.
        QFile old(aDestFileName);
        if (!old.remove())
            throw EHTTPError(Format(QStringLiteral("the file %s already exists and cannot be removed: %s"),
                                    {aDestFileName, old.errorString()}));
    }

    QFile part(partsName);
    // ReadWrite keeps the existing content, which resuming depends on; WriteOnly alone would empty
    // the file.
    if (!part.open(QIODevice::ReadWrite))
        throw EHTTPError(QStringLiteral("Cannot open %1: %2").arg(partsName, part.errorString()));
    // Without ranges the download starts over; a partial file longer than the file on the
    // server is stale (the file changed) and would never complete, so it starts over too.
    if (!canRange || (fContentLength >= 0 && part.size() > fContentLength))
        part.resize(0);
    part.seek(part.size());
    fStartPosition = part.pos();
    fEndPosition = fContentLength;

    // A parts file that is already full skips the request and goes straight to the rename. A
    // length below 1 skips it too, and the method then returns false.
    if (fEndPosition > 0 && fStartPosition < fEndPosition) {
        THttpCall get;
        get.Url = QUrl(aSrcUrl);
        get.ConnectionTimeoutMs = ConnectionTimeout;
        get.ResponseTimeoutMs = ResponseTimeout;
        get.Proxy = Proxy();
        if (!UserAgent.isEmpty())
            get.Headers.append({"User-Agent", UserAgent.toUtf8()});
        const bool ranged = fStartPosition > 0;
        // The last byte of a range is inclusive, hence the minus one: with 400 of 1000 bytes
        // present this asks for "bytes=400-999".
        if (ranged)
            get.Headers.append({"Range", QByteArray("bytes=") + QByteArray::number(fStartPosition) + '-' +
                                             QByteArray::number(fEndPosition - 1)});
        int rejectedStatus = 0;
        QString rejectedReason;
        bool writeFailed = false;
        get.OnHead = [&](const THttpResponseHead& aHead) {
            if (aHead.Status < 200 || aHead.Status > 299) {
                rejectedStatus = aHead.Status;
                rejectedReason = aHead.Reason;
                return false; // an error page never lands in the file
            }
            if (ranged && aHead.Status != 206) {
                // The server sent the whole file instead of the rest: appending it would
                // corrupt the download, so start over with what comes.
                part.resize(0);
                part.seek(0);
                // The progress handler is given this start, so it has to follow the restart.
                fStartPosition = 0;
            }
            return true;
        };
        get.OnData = [&](const QByteArray& aData) {
            writeFailed = part.write(aData) != aData.size();
            return !writeFailed;
        };
        get.OnProgress = [&](qint64 aReceived, qint64 aTotal) {
            bool abort = false;
            // The total goes before the received count here, the reverse of this callback's own
            // parameters.
            OnReceiveDataEvent(this, aTotal, aReceived, abort);
            return !abort;
        };
        const THttpOutcome transfer = RunHttpCall(get);
        part.flush();
        // The specific causes come before the general transfer error. None of these throws removes
        // the parts file, so a later call can continue from it if the server accepts ranges.
        if (rejectedStatus != 0)
            throw EHTTPError(Format(QStringLiteral("Server error %d: %s"), {rejectedStatus, rejectedReason}),
                             rejectedStatus);
        if (writeFailed)
            throw EHTTPError(QStringLiteral("Cannot write %1: %2").arg(partsName, part.errorString()));
        if (!transfer.Completed)
            throw EHTTPError(transfer.ErrorText);
    }

    if (part.size() > 0 && part.size() == fContentLength) {
        part.close();
        if (!part.rename(aDestFileName))
            throw EHTTPError(Format(QStringLiteral("RenameFile from %s to %s: %s"),
                                    {partsName, aDestFileName, part.errorString()}));
        return true;
    }
    return false;
}
