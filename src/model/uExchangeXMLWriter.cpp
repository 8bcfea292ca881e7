/*
 * Builds an XML document as UTF-8 in a memory buffer and passes it to the device in large pieces.
 * The element and line methods are put together from Open, EndTag, Text or Raw, and Close, which
 * append to the buffer. Break() ends a line and is the one place where the size is checked, so
 * pieces go out between lines. The caller ends with Finish() for the remainder and the overall
 * result.
 */
#include "uExchangeXMLWriter.h"

#include "uRouteExchange.h"

#include <charconv>

namespace {

// Large enough that the device sees few writes, small enough to stay in the caches.
constexpr std::size_t cSpillSize = 256 * 1024;

// Lead byte first, then six bits per following byte: U+20AC becomes E2 82 AC. The caller has
// already dropped lone surrogates and joined pairs into one code.
void AppendUtf8(std::string& aOut, char32_t aCode) {
    if (aCode < 0x80) {
        aOut += static_cast<char>(aCode);
    } else if (aCode < 0x800) {
        aOut += static_cast<char>(0xC0 | (aCode >> 6));
        aOut += static_cast<char>(0x80 | (aCode & 0x3F));
    } else if (aCode < 0x10000) {
        aOut += static_cast<char>(0xE0 | (aCode >> 12));
        aOut += static_cast<char>(0x80 | ((aCode >> 6) & 0x3F));
        aOut += static_cast<char>(0x80 | (aCode & 0x3F));
    } else {
        aOut += static_cast<char>(0xF0 | (aCode >> 18));
        aOut += static_cast<char>(0x80 | ((aCode >> 12) & 0x3F));
        aOut += static_cast<char>(0x80 | ((aCode >> 6) & 0x3F));
        aOut += static_cast<char>(0x80 | (aCode & 0x3F));
    }
}

} // namespace

TExchangeXMLWriter::TExchangeXMLWriter(QIODevice& aDevice) : fDevice(aDevice) {
    // The 4096 bytes on top are for the line that crosses the spill size, since a line is finished
    // before the buffer is written.
    fBuffer.reserve(cSpillSize + 4096);
}

bool TExchangeXMLWriter::Finish() {
    if (!fFailed && !fBuffer.empty()) {
        const auto size = static_cast<qint64>(fBuffer.size());
        // A short write counts as failure, and the flag is never reset: later calls skip the
        // device but still empty the buffer, so a long document does not pile up after a full
        // disk.
        fFailed = fDevice.write(fBuffer.data(), size) != size;
    }
    fBuffer.clear();
    return !fFailed;
}

void TExchangeXMLWriter::Spill() {
    if (fBuffer.size() >= cSpillSize)
        Finish();
}

void TExchangeXMLWriter::Break() {
    fBuffer += "\r\n";
    Spill();
}

void TExchangeXMLWriter::Text(QStringView aText) {
    const qsizetype size = aText.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = aText[i].unicode();
        if (u < 0x80) {
            switch (u) {
            case u'<':
                fBuffer += "&lt;";
                break;
            case u'>':
                fBuffer += "&gt;";
                break;
            case u'&':
                fBuffer += "&amp;";
                break;
            case u'"':
                fBuffer += "&quot;";
                break;
            default:
                // Control characters XML 1.0 cannot carry are left out.
                if (u >= 0x20 || u == u'\t' || u == u'\n' || u == u'\r')
                    fBuffer += static_cast<char>(u);
                break;
            }
            continue;
        }
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 < size && QChar::isLowSurrogate(aText[i + 1].unicode())) {
                // A pair becomes one code: D83D DE00 gives U+1F600 and takes four bytes; the extra
                // step of i passes over the low half.
                AppendUtf8(fBuffer, QChar::surrogateToUcs4(u, aText[i + 1].unicode()));
                ++i;
            }
            continue; // a surrogate without its partner names no character
        }
        if (QChar::isLowSurrogate(u) || u == 0xFFFE || u == 0xFFFF)
            continue;
        AppendUtf8(fBuffer, u);
    }
}

void TExchangeXMLWriter::Number(double aValue) {
    AppendExchangeNumber(aValue, fBuffer);
}

void TExchangeXMLWriter::Longitude(double aValue) {
    const std::size_t start = fBuffer.size();
    AppendExchangeNumber(aValue, fBuffer);
    // A text that reads as 180 or more names the meridian taken 360 degrees back.
    double written = 0;
    // The pointers are taken after the append, which can move the buffer, and the check reads the
    // written text because rounding there can reach 180. Thus 190 is replaced by -170; the upper
    // limit of 540 keeps the result below 180.
    const char* first = fBuffer.data() + start;
    const char* last = fBuffer.data() + fBuffer.size();
    const auto read = std::from_chars(first, last, written);
    if (read.ec == std::errc() && read.ptr == last && written >= 180 && written < 540) {
        fBuffer.resize(start);
        AppendExchangeNumber(written - 360, fBuffer);
    }
}

void TExchangeXMLWriter::Integer(long long aValue) {
    // Room for the longest value, a sign and 19 digits; to_chars adds no terminator, so the length
    // comes from its end pointer.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, aValue).ptr;
    fBuffer.append(digits, static_cast<std::size_t>(end - digits));
}

void TExchangeXMLWriter::Open(int aIndent, std::string_view aName) {
    Indent(aIndent);
    fBuffer += '<';
    fBuffer.append(aName);
}

void TExchangeXMLWriter::Close(std::string_view aName) {
    fBuffer += "</";
    fBuffer.append(aName);
    fBuffer += '>';
}

void TExchangeXMLWriter::StartTag(int aIndent, std::string_view aName) {
    Open(aIndent, aName);
}

void TExchangeXMLWriter::Attribute(std::string_view aName, std::string_view aValue) {
    fBuffer += ' ';
    fBuffer.append(aName);
    fBuffer += "=\"";
    fBuffer.append(aValue);
    fBuffer += '"';
}

void TExchangeXMLWriter::OpenLine(int aIndent, std::string_view aName) {
    Open(aIndent, aName);
    EndTag();
    Break();
}

void TExchangeXMLWriter::CloseLine(int aIndent, std::string_view aName) {
    Indent(aIndent);
    Close(aName);
    Break();
}

void TExchangeXMLWriter::TextLine(int aIndent, std::string_view aName, QStringView aText) {
    Open(aIndent, aName);
    EndTag();
    Text(aText);
    Close(aName);
    Break();
}

void TExchangeXMLWriter::RawLine(int aIndent, std::string_view aName, std::string_view aText) {
    Open(aIndent, aName);
    EndTag();
    Raw(aText);
    Close(aName);
    Break();
}
