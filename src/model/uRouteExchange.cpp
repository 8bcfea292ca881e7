#include "uRouteExchange.h"

#include "uFileUtils.h"
#include "uFormat.h"
#include "uGPXValues.h"
#include "uLogging.h"
#include "uObject.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QString cCRLF = QStringLiteral("\r\n");
const QString cKMLNamespace = QStringLiteral("http://www.opengis.net/kml/2.2");
// Names our own extension elements of a route KML; any fixed URI will do.
const QString cRouteNamespace = QStringLiteral("https://quillmerefmx.app/xmlns/route/1");
const QString cProductWebsite = QStringLiteral("https://quillmerefmx.app");
const QString cXSINamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString cGPXNamespace = QStringLiteral("http://www.topografix.com/GPX/1/1");
const QString cGPXSchema = QStringLiteral("http://www.topografix.com/GPX/1/1/gpx.xsd");
// The line colour lives in TopoGrafix's own extension namespace, so the file stays valid GPX.
const QString cTopografixNamespace = QStringLiteral("http://www.topografix.com/GPX/Private/TopoGrafix/0/1");

bool Fail(TRouteImportError& aError, TRouteImportErrorKind aKind, int aPointIndex = 0) {
    aError.Kind = aKind;
    aError.PointIndex = aPointIndex;
    return false;
}

// Characters that XML 1.0 cannot carry at all are dropped from the texts we write.
QString XMLSafe(const QString& aValue) {
    QString out;
    out.reserve(aValue.size());
    for (qsizetype i = 0; i < aValue.size(); ++i) {
        const QChar c = aValue.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < aValue.size() && aValue.at(i + 1).isLowSurrogate()) {
            out += c;
            out += aValue.at(++i);
            continue;
        }
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            continue;
        out += c;
    }
    return out;
}

// A writer that lays the document out one element per line, CR LF line breaks and the
// indentation given per line, so files look the same whatever Qt's own formatting does.
class TLineWriter {
public:
    explicit TLineWriter(QString* aOut) : fXml(aOut) { fXml.setAutoFormatting(false); }
    QXmlStreamWriter& Xml() { return fXml; }
    void Indent(int aSpaces) { fXml.writeCharacters(QString(aSpaces, QLatin1Char(' '))); }
    void Break() { fXml.writeCharacters(cCRLF); }
    void Open(int aIndent, const QString& aName) {
        Indent(aIndent);
        fXml.writeStartElement(aName);
    }
    void OpenLine(int aIndent, const QString& aName) {
        Open(aIndent, aName);
        Break();
    }
    void CloseLine(int aIndent) {
        Indent(aIndent);
        fXml.writeEndElement();
        Break();
    }
    void TextLine(int aIndent, const QString& aName, const QString& aText) {
        Indent(aIndent);
        fXml.writeTextElement(aName, XMLSafe(aText));
        Break();
    }

private:
    QXmlStreamWriter fXml;
};

QString KMLTuple(const TRouteExchangePoint& aPoint) {
    return FormatExchangeNumber(aPoint.Lng) + QLatin1Char(',') + FormatExchangeNumber(aPoint.Lat);
}

// The names of the route's points, as a folder of point placemarks after the route's own
// placemark (a line has no names of its own): other programs show them, and our reader gives
// each name back to the route point at its position. No folder when no point has a name.
void WriteKMLPointNames(TLineWriter& aWriter, const std::vector<TRouteExchangePoint>& aPoints) {
    const bool anyName = std::any_of(aPoints.begin(), aPoints.end(),
                                     [](const TRouteExchangePoint& p) { return !p.Name.isEmpty(); });
    if (!anyName)
        return;
    aWriter.OpenLine(4, QStringLiteral("Folder"));
    aWriter.TextLine(6, QStringLiteral("name"), QStringLiteral("Route points"));
    for (size_t i = 0; i < aPoints.size(); ++i) {
        const TRouteExchangePoint& p = aPoints[i];
        if (p.Name.isEmpty())
            continue;
        aWriter.OpenLine(6, QStringLiteral("Placemark"));
        aWriter.TextLine(8, QStringLiteral("name"), p.Name);
        // The point's place in the line (from 0), for a route that passes one place twice.
        aWriter.OpenLine(8, QStringLiteral("ExtendedData"));
        aWriter.TextLine(10, QStringLiteral("orvendqm:index"), QString::number(i));
        aWriter.CloseLine(8);
        aWriter.OpenLine(8, QStringLiteral("Point"));
        aWriter.TextLine(10, QStringLiteral("coordinates"), KMLTuple(p));
        aWriter.CloseLine(8);
        aWriter.CloseLine(6);
    }
    aWriter.CloseLine(4);
}

QString GPXSymbol(size_t aIndex, size_t aCount) {
    if (aIndex == 0)
        return QStringLiteral("Route Start");
    if (aIndex + 1 == aCount)
        return QStringLiteral("Route End");
    return QStringLiteral("Waypoint");
}

} // namespace

QString FormatExchangeNumber(double aValue) {
    if (!std::isfinite(aValue))
        return QStringLiteral("0");
    if (aValue == 0)
        return QStringLiteral("0");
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

QString WriteKMLDocument(const TRouteExchangeOutput& aRoute) {
    QString out;
    {
        TLineWriter w(&out);
        QXmlStreamWriter& x = w.Xml();
        x.writeStartElement(QStringLiteral("kml"));
        x.writeAttribute(QStringLiteral("xmlns"), cKMLNamespace);
        w.Break();
        w.Open(2, QStringLiteral("Document"));
        x.writeAttribute(QStringLiteral("xmlns:orvendqm"), cRouteNamespace);
        w.Break();
        w.OpenLine(4, QStringLiteral("ExtendedData"));
        w.TextLine(6, QStringLiteral("orvendqm:version"), QStringLiteral("Windows/3.0"));
        w.CloseLine(4);
        w.Open(4, QStringLiteral("Style"));
        x.writeAttribute(QStringLiteral("id"), QStringLiteral("style1"));
        w.Break();
        w.OpenLine(6, QStringLiteral("LineStyle"));
        w.TextLine(8, QStringLiteral("width"), QStringLiteral("1.5"));
        w.TextLine(8, QStringLiteral("color"), QStringLiteral("7fff0000"));
        w.CloseLine(6);
        w.CloseLine(4);
        w.OpenLine(4, QStringLiteral("Placemark"));
        w.TextLine(6, QStringLiteral("name"), aRoute.Title);
        // Written only when there is one, so a route without stays as it always was.
        if (!aRoute.Description.isEmpty())
            w.TextLine(6, QStringLiteral("description"), aRoute.Description);
        w.OpenLine(6, QStringLiteral("ExtendedData"));
        const QString created = QString::number(aRoute.CreatedUnixSeconds);
        w.TextLine(8, QStringLiteral("orvendqm:tCreated"), created);
        w.TextLine(8, QStringLiteral("orvendqm:tStart"), created);
        w.TextLine(8, QStringLiteral("orvendqm:tEnd"), created);
        w.TextLine(8, QStringLiteral("orvendqm:uniqueId"),
                   QStringLiteral("TR") + QString::number(aRoute.GUID.data1) +
                       QString::number(aRoute.GUID.data2));
        w.TextLine(8, QStringLiteral("orvendqm:type"), QStringLiteral("route"));
        w.TextLine(8, QStringLiteral("orvendqm:name"), aRoute.Title);
        w.CloseLine(6);
        w.TextLine(6, QStringLiteral("styleUrl"), QStringLiteral("#style1"));
        w.OpenLine(6, QStringLiteral("LineString"));
        w.TextLine(8, QStringLiteral("extrude"), QStringLiteral("1"));
        w.TextLine(8, QStringLiteral("altitudeMode"), QStringLiteral("clampedToGround"));
        w.OpenLine(8, QStringLiteral("coordinates"));
        for (const TRouteExchangePoint& p : aRoute.Points) {
            w.Indent(10);
            x.writeCharacters(KMLTuple(p));
            w.Break();
        }
        w.CloseLine(8);
        w.CloseLine(6);
        w.CloseLine(4);
        WriteKMLPointNames(w, aRoute.Points);
        w.CloseLine(2);
        x.writeEndElement();
        w.Break();
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// GPX (the reader is in uRouteGPXReader.cpp)

QString WriteGPXDocument(const TRouteExchangeOutput& aRoute) {
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>") + cCRLF;
    {
        TLineWriter w(&out);
        QXmlStreamWriter& x = w.Xml();
        const QString name = ShortenExchangeName(aRoute.Title);
        x.writeStartElement(QStringLiteral("gpx"));
        x.writeAttribute(QStringLiteral("xmlns:xsi"), cXSINamespace);
        x.writeAttribute(QStringLiteral("xmlns"), cGPXNamespace);
        x.writeAttribute(QStringLiteral("xmlns:topografix"), cTopografixNamespace);
        x.writeAttribute(QStringLiteral("xsi:schemaLocation"), cGPXNamespace + QLatin1Char(' ') + cGPXSchema);
        x.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
        x.writeAttribute(QStringLiteral("creator"), QStringLiteral("Quillmeres App - ") + cProductWebsite);
        w.Break();
        w.OpenLine(2, QStringLiteral("metadata"));
        w.TextLine(4, QStringLiteral("name"), name);
        w.TextLine(4, QStringLiteral("desc"), aRoute.Description);
        w.TextLine(4, QStringLiteral("time"), aRoute.TimeUTC);
        w.CloseLine(2);

        const size_t count = aRoute.Points.size();
        w.OpenLine(2, QStringLiteral("rte"));
        w.TextLine(4, QStringLiteral("name"), name);
        w.TextLine(4, QStringLiteral("desc"), aRoute.Description);
        w.TextLine(4, QStringLiteral("number"), QStringLiteral("1"));
        w.OpenLine(4, QStringLiteral("extensions"));
        w.TextLine(6, QStringLiteral("topografix:color"), QStringLiteral("ff0000"));
        w.CloseLine(4);
        for (size_t i = 0; i < count; ++i) {
            const TRouteExchangePoint& p = aRoute.Points[i];
            w.Break();
            w.Open(4, QStringLiteral("rtept"));
            x.writeAttribute(QStringLiteral("lat"), FormatExchangeNumber(p.Lat));
            x.writeAttribute(QStringLiteral("lon"), FormatGPXLongitude(p.Lng, FormatExchangeNumber));
            w.Break();
            w.TextLine(6, QStringLiteral("name"),
                       p.Name.isEmpty() ? QStringLiteral("W%1").arg(i) : ShortenExchangeName(p.Name));
            w.TextLine(6, QStringLiteral("sym"), GPXSymbol(i, count));
            w.CloseLine(4);
        }
        w.CloseLine(2);

        w.OpenLine(2, QStringLiteral("trk"));
        w.TextLine(4, QStringLiteral("name"), name);
        w.OpenLine(4, QStringLiteral("trkseg"));
        for (size_t i = 0; i < count; ++i) {
            const TRouteExchangePoint& p = aRoute.Points[i];
            w.Break();
            w.Open(4, QStringLiteral("trkpt"));
            x.writeAttribute(QStringLiteral("lat"), FormatExchangeNumber(p.Lat));
            x.writeAttribute(QStringLiteral("lon"), FormatGPXLongitude(p.Lng, FormatExchangeNumber));
            w.Break();
            w.TextLine(6, QStringLiteral("sym"), GPXSymbol(i, count));
            w.CloseLine(4);
        }
        w.CloseLine(4);
        w.CloseLine(2);
        x.writeEndElement();
        w.Break();
    }
    return out;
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
    if (!SaveFileLogged(QStringLiteral("WriteExchangeFile"), aFilename, bytes, &error))
        throw EQuillError(Format("Cannot write file \"%s\". %s", {aFilename, error}));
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

void WriteKMZArchive(const QString& aArchive, const QString& aEntryName, const QString& aKML) {
    int zipError = 0;
    // libzip writes the archive into a temporary file and renames it over the target on
    // close, so a failure never leaves a half-written KMZ behind.
    TZipPtr archive(zip_open(QFile::encodeName(aArchive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &zipError));
    if (!archive)
        throw EQuillError(Format("Unable to create KMZ: %s", {aArchive}));
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += aKML.toUtf8();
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
