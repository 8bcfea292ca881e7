/*
 * Helpers that convert between the forms in which the account client meets its data: GUID texts,
 * tagged text, JSON strings, Unix times and text inside ZIP archives. They share no state and can
 * be called in any order. Most report bad input through an empty result or false; the archive
 * reader throws EQuillError once the file exists but cannot be read within its limits.
 */
#include "uZevroAPI_Utils.h"

#include "uFormat.h"
#include "uObject.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QStringList>

#include <zip.h>

#include <cmath>
#include <memory>

// Only the length and the first character are tested, so 36 characters of anything get braces;
// GUIDFromText leaves the real check to the parser.
QString EnsureBracesForGUID(const QString& aText) {
    if (aText.size() == 36 && !aText.startsWith(QLatin1Char('{')))
        return QLatin1Char('{') + aText + QLatin1Char('}');
    return aText;
}

QString GetTagValue(const QString& aInputSt, const QString& aStartTag, const QString& aEndTag) {
    qsizetype start = 0;
    if (!aStartTag.isEmpty()) {
        const qsizetype at = aInputSt.indexOf(aStartTag);
        if (at < 0)
            return {};
        start = at + aStartTag.size();
    }
    if (aEndTag.isEmpty())
        return aInputSt.mid(start);
    // The search begins after the start tag, so an earlier end tag is ignored. For "id=42;x=1"
    // with "id=" and ";" start is 3, end is 5, and the result is "42".
    const qsizetype end = aInputSt.indexOf(aEndTag, start);
    if (end < 0)
        return aInputSt.mid(start);
    return aInputSt.mid(start, end - start);
}

namespace {

struct TZipCloser {
    void operator()(zip_t* aZip) const {
        if (aZip)
            zip_discard(aZip);
    }
};
struct TZipFileCloser {
    void operator()(zip_file_t* aFile) const {
        if (aFile)
            zip_fclose(aFile);
    }
};

QString EscapeJSON(const QString& aValue, bool aASCII) {
    QString out;
    out.reserve(aValue.size() + 8);
    for (const QChar c : aValue) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        default:
            if (u < 0x20 || (aASCII && u >= 0x7F))
                out += QStringLiteral("\\u%1").arg(static_cast<unsigned>(u), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

} // namespace

QString ReadTextFileFromZip(const QString& aZipFileName, const QString& aFileNameInZip) {
    if (!QFile::exists(aZipFileName))
        return {};
    int error = 0;
    std::unique_ptr<zip_t, TZipCloser> archive(
        zip_open(QFile::encodeName(aZipFileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        // The open failed, so there is no archive to ask for its error; the text is built from the
        // code and copied before zip_error_fini releases it.
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        const QString message = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        throw EQuillError(Format("%s: %s", {aZipFileName, message}));
    }
    if (zip_get_num_entries(archive.get(), 0) <= 0)
        throw EQuillError(Format("%s: the archive holds no entry", {aZipFileName}));
    zip_int64_t index = -1;
    if (!aFileNameInZip.isEmpty())
        index = zip_name_locate(archive.get(), aFileNameInZip.toUtf8().constData(), 0);
    // Falling back to entry 0 relies on the check above that the archive has at least one entry.
    if (index < 0)
        index = 0;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &st) != 0)
        throw EQuillError(Format("%s: %s", {aZipFileName, QString::fromUtf8(zip_strerror(archive.get()))}));
    // The size counts only when libzip flags it as known. This test refuses a large entry before
    // inflating it; an entry of exactly the limit passes.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > static_cast<zip_uint64_t>(cMaxZipTextEntryBytes))
        throw EQuillError(Format("%s: the archive entry is too large", {aZipFileName}));
    // Declared after the archive, so it is closed first, also when an exception leaves the
    // function.
    std::unique_ptr<zip_file_t, TZipFileCloser> entry(
        zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0));
    if (!entry)
        throw EQuillError(Format("%s: %s", {aZipFileName, QString::fromUtf8(zip_strerror(archive.get()))}));
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(entry.get(), buffer, sizeof buffer);
        if (n < 0)
            throw EQuillError(
                Format("%s: %s", {aZipFileName, QString::fromUtf8(zip_file_strerror(entry.get()))}));
        if (n == 0)
            break;
        // The stored size may lie; the bound holds for what is actually inflated.
        if (bytes.size() + n > cMaxZipTextEntryBytes)
            throw EQuillError(Format("%s: the archive entry is too large", {aZipFileName}));
        bytes.append(buffer, static_cast<qsizetype>(n));
    }
    QString text = QString::fromUtf8(bytes);
    // CR LF must be replaced before lone CR, or each pair would turn into two line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line end leaves one empty piece after the split, which would add a blank line. Only
    // one is dropped: "a", LF, LF keeps its blank line, and an empty entry gives an empty text.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString result;
    for (const QString& line : lines)
        result += line + QLatin1String("\r\n");
    return result;
}

QString EscapeJSONString(const QString& aValue) {
    return EscapeJSON(aValue, false);
}

QString EscapeJSONStringASCII(const QString& aValue) {
    return EscapeJSON(aValue, true);
}

QString GUIDToBracedText(const QUuid& aValue) {
    return aValue.toString(QUuid::WithBraces).toUpper();
}

QString GUIDToPlainText(const QUuid& aValue) {
    return aValue.toString(QUuid::WithoutBraces).toUpper();
}

QUuid GUIDFromText(const QString& aText) {
    const QString braced = EnsureBracesForGUID(aText);
    // Stricter than the parser alone: 32 hex digits without dashes are refused here by their
    // length.
    if (braced.size() != 38 || !braced.startsWith(QLatin1Char('{')))
        return {};
    return QUuid::fromString(braced);
}

// The argument must already be UTC. A local 14:00 in a zone two hours ahead would come out 7200
// seconds too high.
qint64 DateTimeToUnixSeconds(TDateTime aUTC) {
    return DateTimeToQt(aUTC, Qt::UTC).toSecsSinceEpoch();
}

TDateTime UnixSecondsToDateTime(qint64 aSeconds) {
    return DateTimeFromQt(QDateTime::fromSecsSinceEpoch(aSeconds, Qt::UTC));
}

bool TryUnixSecondsFromText(const QString& aText, TDateTime& aUTC) {
    bool ok = false;
    const double value = QLocale::c().toDouble(aText.trimmed(), &ok);
    // The range keeps the rounded value well inside qint64, and the finite test drops values that
    // cannot be rounded. On failure aUTC is left untouched; "1.5" gives 2 and "-1.5" gives -2.
    if (!ok || !std::isfinite(value) || std::fabs(value) > 1e12)
        return false;
    aUTC = UnixSecondsToDateTime(static_cast<qint64>(std::llround(value)));
    return true;
}
