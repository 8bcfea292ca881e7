#include "uRouteExchange.h"

#include "uAtomicFile.h"
#include "uExchangeXMLWriter.h"
#include "uFileUtils.h"
#include "uFormat.h"
#include "uLogging.h"
#include "uObject.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr std::string_view cKMLNamespace = "http://www.opengis.net/kml/2.2";
// Names our own extension elements of a route KML; any fixed URI will do.
constexpr std::string_view cRouteNamespace = "https://quillmerefmx.app/xmlns/route/1";
constexpr std::string_view cGPXCreator = "Quillmeres App - https://quillmerefmx.app";
constexpr std::string_view cXSINamespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr std::string_view cGPXNamespace = "http://www.topografix.com/GPX/1/1";
constexpr std::string_view cGPXSchemaLocation =
    "http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd";
// The line colour lives in TopoGrafix's own extension namespace, so the file stays valid GPX.
constexpr std::string_view cTopografixNamespace = "http://www.topografix.com/GPX/Private/TopoGrafix/0/1";

bool Fail(TRouteImportError& aError, TRouteImportErrorKind aKind, int aPointIndex = 0) {
    aError.Kind = aKind;
    aError.PointIndex = aPointIndex;
    return false;
}

// The points of an output: its list, or read one at a time where they are kept.
class TOutputPoints {
public:
    explicit TOutputPoints(const TRouteExchangeOutput& aRoute) : fRoute(aRoute) {}
    size_t size() const { return fRoute.ReadPoint ? fRoute.PointCount : fRoute.Points.size(); }
    // Valid until the next call.
    const TRouteExchangePoint& operator[](size_t aIndex) {
        if (!fRoute.ReadPoint)
            return fRoute.Points[aIndex];
        fRoute.ReadPoint(aIndex, fPoint);
        return fPoint;
    }

private:
    const TRouteExchangeOutput& fRoute;
    TRouteExchangePoint fPoint;
};

void WriteKMLTuple(TExchangeXMLWriter& aWriter, const TRouteExchangePoint& aPoint) {
    aWriter.Number(aPoint.Lng);
    aWriter.Raw(",");
    aWriter.Number(aPoint.Lat);
}

// The names of the route's points, as a folder of point placemarks after the route's own
// placemark (a line has no names of its own): other programs show them, and our reader gives
// each name back to the route point at its position. No folder when no point has a name.
void WriteKMLPointNames(TExchangeXMLWriter& aWriter, TOutputPoints& aPoints) {
    bool anyName = false;
    for (size_t i = 0; i < aPoints.size() && !anyName; ++i)
        anyName = !aPoints[i].Name.isEmpty();
    if (!anyName)
        return;
    aWriter.OpenLine(4, "Folder");
    aWriter.RawLine(6, "name", "Route points");
    for (size_t i = 0; i < aPoints.size(); ++i) {
        const TRouteExchangePoint& p = aPoints[i];
        if (p.Name.isEmpty())
            continue;
        aWriter.OpenLine(6, "Placemark");
        aWriter.TextLine(8, "name", p.Name);
        // The point's place in the line (from 0), for a route that passes one place twice.
        aWriter.OpenLine(8, "ExtendedData");
        aWriter.RawLine(10, "orvendqm:index", std::to_string(i));
        aWriter.CloseLine(8, "ExtendedData");
        aWriter.OpenLine(8, "Point");
        aWriter.Indent(10);
        aWriter.Raw("<coordinates>");
        WriteKMLTuple(aWriter, p);
        aWriter.Raw("</coordinates>");
        aWriter.Break();
        aWriter.CloseLine(8, "Point");
        aWriter.CloseLine(6, "Placemark");
    }
    aWriter.CloseLine(4, "Folder");
}

std::string_view GPXSymbol(size_t aIndex, size_t aCount) {
    if (aIndex == 0)
        return "Route Start";
    if (aIndex + 1 == aCount)
        return "Route End";
    return "Waypoint";
}

// "<rtept lat=".." lon="..">" on a line of its own.
void WriteGPXPointTag(TExchangeXMLWriter& aWriter, std::string_view aTag, const TRouteExchangePoint& aPoint) {
    aWriter.StartTag(4, aTag);
    aWriter.Raw(" lat=\"");
    aWriter.Number(aPoint.Lat);
    aWriter.Raw("\" lon=\"");
    aWriter.Longitude(aPoint.Lng);
    aWriter.Raw("\">");
    aWriter.Break();
}

using TDocumentWriter = bool (*)(const TRouteExchangeOutput&, QIODevice&);

// A document's UTF-8, with the byte-order mark where a file carries one.
QByteArray DocumentBytes(const TRouteExchangeOutput& aRoute, TDocumentWriter aWrite, bool aMark) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (aMark)
        buffer.write("\xEF\xBB\xBF", 3);
    aWrite(aRoute, buffer);
    return bytes;
}

QString DocumentText(const TRouteExchangeOutput& aRoute, TDocumentWriter aWrite) {
    return QString::fromUtf8(DocumentBytes(aRoute, aWrite, false));
}

[[noreturn]] void FailExchangeFile(const QString& aFilename, const QString& aError) {
    LogSaveFailure(QStringLiteral("WriteExchangeFile"), aFilename, aError);
    throw EQuillError(Format("Cannot write file \"%s\". %s", {aFilename, aError}));
}

void WriteDocumentFile(const QString& aFilename, const TRouteExchangeOutput& aRoute, TDocumentWriter aWrite) {
    TAtomicFile file(aFilename);
    const bool ok = file.open(QIODevice::WriteOnly) && file.write("\xEF\xBB\xBF", 3) == 3 &&
                    aWrite(aRoute, file) && file.Commit();
    if (!ok)
        FailExchangeFile(aFilename, file.ErrorText());
}

// FormatExchangeNumber the way Qt writes numbers; the writers leave to it only the values
// AppendExchangeNumber cannot take the short way.
QString QtExchangeNumber(double aValue) {
    QString text = QString::number(aValue, 'g', 15);
    if (!text.contains(QLatin1Char('e')))
        return text;
    // Rewrite the exponent form as plain decimals with the same 15 significant digits.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(aValue))));
    const int decimals = std::max(0, 15 - exponent - 1);
    text = QString::number(aValue, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

// Whether the 15-digit rounding of aValue falls on an exact half: a value of exactly 16
// significant digits ending in 5. std::to_chars rounds such a half to even, Qt away from
// zero. Only a value with few binary fraction digits can be one.
bool IsHalfAtDigit15(double aValue) {
    int exponent = 0;
    const double mantissa = std::frexp(std::fabs(aValue), &exponent);
    const auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    const int lowest = exponent - 53 + std::countr_zero(bits);
    // A whole number within the plain range has at most 15 digits; 2^-20 has 20 decimals,
    // more than a value of 16 digits of at least 1e-4 can have.
    if (lowest >= 0 || lowest < -20)
        return false;
    char exact[64];
    const auto end =
        std::to_chars(exact, exact + sizeof exact, aValue, std::chars_format::fixed, -lowest).ptr;
    int digits = 0;
    bool significant = false;
    for (const char* p = exact; p < end; ++p) {
        significant = significant || (*p >= '1' && *p <= '9');
        if (significant && *p >= '0' && *p <= '9')
            ++digits;
    }
    return digits == 16;
}

} // namespace

void AppendExchangeNumber(double aValue, std::string& aOut) {
    if (!std::isfinite(aValue) || aValue == 0) {
        aOut += '0';
        return;
    }
    // "%.15g" is the text Qt gives wherever it has no exponent, except at an exact half.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, aValue, std::chars_format::general, 15).ptr;
    const auto size = static_cast<std::size_t>(end - text);
    if (std::memchr(text, 'e', size) == nullptr && !IsHalfAtDigit15(aValue)) {
        aOut.append(text, size);
        return;
    }
    aOut += QtExchangeNumber(aValue).toStdString();
}

QString FormatExchangeNumber(double aValue) {
    std::string text;
    AppendExchangeNumber(aValue, text);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

bool TryParseExchangeNumber(const QString& aText, double& aValue) {
    const QString text = aText.trimmed();
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        // Only digits, sign, point and exponent: keeps out "nan", "inf" and hexadecimal forms.
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return false;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    aValue = value;
    return true;
}

bool TryReadCoordinates(const QString& aLatText, const QString& aLngText, double& aLat, double& aLng) {
    double lat = 0, lng = 0;
    if (!TryParseExchangeNumber(aLatText, lat) || !TryParseExchangeNumber(aLngText, lng))
        return false;
    if (lat < -90 || lat > 90 || lng < -180 || lng > 180)
        return false;
    aLat = lat;
    aLng = lng;
    return true;
}

QString ShortenExchangeName(const QString& aValue) {
    if (aValue.size() < 16)
        return aValue;
    return aValue.left(12) + QStringLiteral("...");
}

// ---------------------------------------------------------------------------------------
// KML (the reader is in uRouteKMLReader.cpp)

bool WriteKMLDocument(const TRouteExchangeOutput& aRoute, QIODevice& aDevice) {
    TExchangeXMLWriter w(aDevice);
    w.StartTag(0, "kml");
    w.Attribute("xmlns", cKMLNamespace);
    w.EndTag();
    w.Break();
    w.StartTag(2, "Document");
    w.Attribute("xmlns:orvendqm", cRouteNamespace);
    w.EndTag();
    w.Break();
    w.OpenLine(4, "ExtendedData");
    w.RawLine(6, "orvendqm:version", "Windows/3.0");
    w.CloseLine(4, "ExtendedData");
    w.StartTag(4, "Style");
    w.Attribute("id", "style1");
    w.EndTag();
    w.Break();
    w.OpenLine(6, "LineStyle");
    w.RawLine(8, "width", "1.5");
    w.RawLine(8, "color", "7fff0000");
    w.CloseLine(6, "LineStyle");
    w.CloseLine(4, "Style");
    w.OpenLine(4, "Placemark");
    w.TextLine(6, "name", aRoute.Title);
    // Written only when there is one, so a route without stays as it always was.
    if (!aRoute.Description.isEmpty())
        w.TextLine(6, "description", aRoute.Description);
    w.OpenLine(6, "ExtendedData");
    const std::string created = std::to_string(aRoute.CreatedUnixSeconds);
    w.RawLine(8, "orvendqm:tCreated", created);
    w.RawLine(8, "orvendqm:tStart", created);
    w.RawLine(8, "orvendqm:tEnd", created);
    w.RawLine(8, "orvendqm:uniqueId",
              "TR" + std::to_string(aRoute.GUID.data1) + std::to_string(aRoute.GUID.data2));
    w.RawLine(8, "orvendqm:type", "route");
    w.TextLine(8, "orvendqm:name", aRoute.Title);
    w.CloseLine(6, "ExtendedData");
    w.RawLine(6, "styleUrl", "#style1");
    w.OpenLine(6, "LineString");
    w.RawLine(8, "extrude", "1");
    w.RawLine(8, "altitudeMode", "clampedToGround");
    w.OpenLine(8, "coordinates");
    TOutputPoints points(aRoute);
    for (size_t i = 0; i < points.size(); ++i) {
        w.Indent(10);
        WriteKMLTuple(w, points[i]);
        w.Break();
    }
    w.CloseLine(8, "coordinates");
    w.CloseLine(6, "LineString");
    w.CloseLine(4, "Placemark");
    WriteKMLPointNames(w, points);
    w.CloseLine(2, "Document");
    w.Raw("</kml>");
    w.Break();
    return w.Finish();
}

// ---------------------------------------------------------------------------------------
// GPX (the reader is in uRouteGPXReader.cpp)

bool WriteGPXDocument(const TRouteExchangeOutput& aRoute, QIODevice& aDevice) {
    TExchangeXMLWriter w(aDevice);
    w.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    w.Break();
    const QString name = ShortenExchangeName(aRoute.Title);
    w.StartTag(0, "gpx");
    w.Attribute("xmlns:xsi", cXSINamespace);
    w.Attribute("xmlns", cGPXNamespace);
    w.Attribute("xmlns:topografix", cTopografixNamespace);
    w.Attribute("xsi:schemaLocation", cGPXSchemaLocation);
    w.Attribute("version", "1.1");
    w.Attribute("creator", cGPXCreator);
    w.EndTag();
    w.Break();
    w.OpenLine(2, "metadata");
    w.TextLine(4, "name", name);
    w.TextLine(4, "desc", aRoute.Description);
    w.TextLine(4, "time", aRoute.TimeUTC);
    w.CloseLine(2, "metadata");

    TOutputPoints points(aRoute);
    const size_t count = points.size();
    w.OpenLine(2, "rte");
    w.TextLine(4, "name", name);
    w.TextLine(4, "desc", aRoute.Description);
    w.RawLine(4, "number", "1");
    w.OpenLine(4, "extensions");
    w.RawLine(6, "topografix:color", "ff0000");
    w.CloseLine(4, "extensions");
    for (size_t i = 0; i < count; ++i) {
        const TRouteExchangePoint& p = points[i];
        w.Break();
        WriteGPXPointTag(w, "rtept", p);
        w.Indent(6);
        w.Raw("<name>");
        if (p.Name.isEmpty()) {
            w.Raw("W");
            w.Integer(static_cast<long long>(i));
        } else if (p.Name.size() < 16) {
            w.Text(p.Name);
        } else {
            w.Text(QStringView(p.Name).left(12));
            w.Raw("...");
        }
        w.Raw("</name>");
        w.Break();
        w.RawLine(6, "sym", GPXSymbol(i, count));
        w.CloseLine(4, "rtept");
    }
    w.CloseLine(2, "rte");

    w.OpenLine(2, "trk");
    w.TextLine(4, "name", name);
    w.OpenLine(4, "trkseg");
    for (size_t i = 0; i < count; ++i) {
        w.Break();
        WriteGPXPointTag(w, "trkpt", points[i]);
        w.RawLine(6, "sym", GPXSymbol(i, count));
        w.CloseLine(4, "trkpt");
    }
    w.CloseLine(4, "trkseg");
    w.CloseLine(2, "trk");
    w.Raw("</gpx>");
    w.Break();
    return w.Finish();
}

QString WriteKMLDocument(const TRouteExchangeOutput& aRoute) {
    return DocumentText(aRoute, &WriteKMLDocument);
}

QString WriteGPXDocument(const TRouteExchangeOutput& aRoute) {
    return DocumentText(aRoute, &WriteGPXDocument);
}

// ---------------------------------------------------------------------------------------
// Files and archives

bool LoadExchangeText(const QString& aFilename, QString& aText, bool& aTooLarge) {
    QByteArray bytes;
    if (!LoadExchangeBytes(aFilename, bytes, aTooLarge))
        return false;
    aText = QString::fromUtf8(bytes);
    return true;
}

bool LoadExchangeBytes(const QString& aFilename, QByteArray& aBytes, bool& aTooLarge) {
    aTooLarge = false;
    QFile file(aFilename);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > cMaxRouteDocumentBytes) {
        aTooLarge = true;
        return false;
    }
    QByteArray bytes = file.read(cMaxRouteDocumentBytes + 1);
    if (bytes.size() > cMaxRouteDocumentBytes) {
        aTooLarge = true;
        return false;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    aBytes = std::move(bytes);
    return true;
}

void WriteExchangeFile(const QString& aFilename, const QString& aText) {
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += aText.toUtf8();
    QString error;
    if (!WriteFileAtomically(aFilename, bytes, &error))
        FailExchangeFile(aFilename, error);
}

void WriteGPXFile(const QString& aFilename, const TRouteExchangeOutput& aRoute) {
    WriteDocumentFile(aFilename, aRoute, &WriteGPXDocument);
}

void WriteKMLFile(const QString& aFilename, const TRouteExchangeOutput& aRoute) {
    WriteDocumentFile(aFilename, aRoute, &WriteKMLDocument);
}

namespace {

struct TZipCloser {
    void operator()(zip_t* aZip) const {
        if (aZip != nullptr)
            zip_discard(aZip);
    }
};
using TZipPtr = std::unique_ptr<zip_t, TZipCloser>;

bool IsKMLName(const QString& aName) {
    return aName.endsWith(QLatin1String(".kml"), Qt::CaseInsensitive);
}

// An entry name that would land outside the folder it is unpacked into.
bool IsEscapingName(const QString& aName) {
    if (aName.startsWith(QLatin1Char('/')) || aName.startsWith(QLatin1Char('\\')) ||
        (aName.size() > 1 && aName.at(1) == u':'))
        return true;
    const QStringList parts =
        QString(aName).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

} // namespace

bool ReadKMZArchive(const QString& aFilename, QString& aKML, TRouteImportError& aError) {
    int zipError = 0;
    TZipPtr archive(
        zip_open(QFile::encodeName(aFilename).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &zipError));
    if (!archive)
        return Fail(aError, TRouteImportErrorKind::rieInvalidKMZ);

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    QStringList names;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (IsEscapingName(name)) {
            LogWarning(Format("Unsafe entry name in KMZ %s: %s", {aFilename, name}));
            return Fail(aError, TRouteImportErrorKind::rieInvalidKMZ);
        }
        names.append(name);
    }
    // The document is the first entry; an archive that begins with a folder entry (which
    // holds nothing) has it as its first ".kml" entry, wherever that is.
    qsizetype first = 0;
    if (!names.isEmpty() && names.first().endsWith(QLatin1Char('/'))) {
        while (first < names.size() && !IsKMLName(names[first]))
            ++first;
    }
    if (first == names.size() || !IsKMLName(names[first])) {
        for (qsizetype i = first + 1; i < names.size(); ++i) {
            if (IsKMLName(names[i]))
                return Fail(aError, TRouteImportErrorKind::rieKMLNotFirst);
        }
        return Fail(aError, TRouteImportErrorKind::rieKMLMissing);
    }
    const auto index = static_cast<zip_uint64_t>(first);

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.get(), index, 0, &st) != 0) {
        LogWarning(Format("Unable to import KMZ %s: %s",
                          {aFilename, QString::fromUtf8(zip_strerror(archive.get()))}));
        return Fail(aError, TRouteImportErrorKind::rieReadFailed);
    }
    if ((st.valid & ZIP_STAT_SIZE) && st.size > static_cast<zip_uint64_t>(cMaxRouteDocumentBytes)) {
        LogWarning(
            Format("Unable to import KMZ %s: %s", {aFilename, QStringLiteral("the KML entry is too large")}));
        return Fail(aError, TRouteImportErrorKind::rieTooLarge);
    }
    zip_file_t* entry = zip_fopen_index(archive.get(), index, 0);
    if (entry == nullptr) {
        LogWarning(Format("Unable to import KMZ %s: %s",
                          {aFilename, QString::fromUtf8(zip_strerror(archive.get()))}));
        return Fail(aError, TRouteImportErrorKind::rieReadFailed);
    }
    // The stored size is not trusted: reading stops one byte past the limit whatever it says.
    QByteArray bytes;
    char buffer[65536];
    bool failed = false;
    for (;;) {
        const zip_int64_t n = zip_fread(entry, buffer, sizeof buffer);
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<qsizetype>(n));
        if (bytes.size() > cMaxRouteDocumentBytes)
            break;
    }
    const QString entryError = QString::fromUtf8(zip_file_strerror(entry));
    zip_fclose(entry);
    if (failed) {
        LogWarning(Format("Unable to import KMZ %s: %s", {aFilename, entryError}));
        return Fail(aError, TRouteImportErrorKind::rieReadFailed);
    }
    if (bytes.size() > cMaxRouteDocumentBytes) {
        LogWarning(
            Format("Unable to import KMZ %s: %s", {aFilename, QStringLiteral("the KML entry is too large")}));
        return Fail(aError, TRouteImportErrorKind::rieTooLarge);
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    aKML = QString::fromUtf8(bytes);
    return true;
}

namespace {

void WriteKMZBytes(const QString& aArchive, const QString& aEntryName, const QByteArray& aBytes) {
    int zipError = 0;
    // libzip writes the archive into a temporary file and renames it over the target on
    // close, so a failure never leaves a half-written KMZ behind.
    TZipPtr archive(zip_open(QFile::encodeName(aArchive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &zipError));
    if (!archive)
        throw EQuillError(Format("Unable to create KMZ: %s", {aArchive}));
    const QByteArray& bytes = aBytes;
    // The source copies nothing: the bytes must live until the archive is closed.
    zip_source_t* source =
        zip_source_buffer(archive.get(), bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
    if (source == nullptr)
        throw EQuillError(Format("Unable to add KML file to KMZ: %s", {aEntryName}));
    const zip_int64_t index = zip_file_add(archive.get(), aEntryName.toUtf8().constData(), source,
                                           ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw EQuillError(Format("Unable to add KML file to KMZ: %s", {aEntryName}));
    }
    if (zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) != 0)
        throw EQuillError(Format("Unable to add KML file to KMZ: %s", {aEntryName}));
    if (zip_close(archive.get()) != 0)
        throw EQuillError(Format("Unable to create KMZ: %s", {aArchive}));
    archive.release(); // closed, so nothing left to discard
}

} // namespace

void WriteKMZArchive(const QString& aArchive, const QString& aEntryName, const QString& aKML) {
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += aKML.toUtf8();
    WriteKMZBytes(aArchive, aEntryName, bytes);
}

void WriteKMZArchive(const QString& aArchive, const QString& aEntryName, const TRouteExchangeOutput& aRoute) {
    WriteKMZBytes(aArchive, aEntryName, DocumentBytes(aRoute, &WriteKMLDocument, true));
}
