/*
 * Parses an XML document of markers into a new TNotices list, or gives null with a reason in
 * aError. Import normalises the line breaks, has Getmarkers read the text into plain records and
 * then converts these one by one into notices. A problem with the document ends the import, while
 * a marker that fails on its own is dropped and logged. Getmarkers scans for oversized attributes
 * before the reader starts, and BodyText moves that same reader past the body it collects.
 */
#include "uNoticesImport.h"

#include "uFormat.h"
#include "uLogging.h"

#include <QCryptographicHash>
#include <QXmlStreamReader>

namespace {

// The conversion uses a decimal point whatever the system locale: "52.37" is read, while "52,37"
// or an empty text throws. The throw is what makes Import skip the marker.
double Coordinate(const QString& aText, const char* aName) {
    bool ok = false;
    const double value = aText.trimmed().toDouble(&ok);
    if (!ok)
        throw EConvertError(Format("'%s' is not a valid %s", {aText, QString::fromLatin1(aName)}));
    return value;
}

// The body of an "infowindow": its text, with the line breaks the server writes as elements
// kept as "<br/>" (and any other element as its bare tags).
QString BodyText(QXmlStreamReader& aXml) {
    // Starts with the reader on the infowindow's start tag and leaves it on the matching end tag.
    // Escaped markup arrives decoded, so an escaped break reads the same as a real one.
    QString text;
    int depth = 0;
    while (!aXml.atEnd()) {
        const auto token = aXml.readNext();
        if (token == QXmlStreamReader::Characters) {
            text += aXml.text();
        } else if (token == QXmlStreamReader::StartElement) {
            // Counts the open child elements, so that a child's end tag is not taken for the
            // infowindow's: around a bold word depth goes 0, 1, 0 and reading goes on.
            ++depth;
            text += aXml.name() == QLatin1String("br")
                        ? QStringLiteral("<br/>")
                        : QLatin1Char('<') + aXml.name().toString() + QLatin1Char('>');
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                break; // the end of the infowindow
            --depth;
            if (aXml.name() != QLatin1String("br"))
                text += QStringLiteral("</") + aXml.name().toString() + QLatin1Char('>');
        }
    }
    return text;
}

// Where the first attribute value longer than aMax characters starts, or -1. Comments, CDATA
// sections and processing instructions are stepped over: quotes mean nothing in them. A
// document that breaks off inside a value counts to its end.
qsizetype OversizedAttributeAt(QStringView aXML, qsizetype aMax) {
    const qsizetype n = aXML.size();
    auto skipTo = [&](qsizetype aFrom, QLatin1String aEnd) {
        const qsizetype at = aXML.indexOf(aEnd, aFrom);
        return at < 0 ? n : at + aEnd.size();
    };
    qsizetype i = 0;
    while (i < n) {
        i = aXML.indexOf(u'<', i);
        if (i < 0)
            return -1;
        const QStringView rest = aXML.mid(i);
        if (rest.startsWith(QLatin1String("<!--"))) {
            i = skipTo(i + 4, QLatin1String("-->"));
        } else if (rest.startsWith(QLatin1String("<![CDATA["))) {
            i = skipTo(i + 9, QLatin1String("]]>"));
        } else if (rest.startsWith(QLatin1String("<?"))) {
            i = skipTo(i + 2, QLatin1String("?>"));
        } else {
            // Walks one tag. A ">" inside a quoted value does not end it, because the value is
            // jumped over as a whole.
            for (++i; i < n && aXML[i] != u'>'; ++i) {
                const QChar c = aXML[i];
                if (c != u'"' && c != u'\'')
                    continue;
                qsizetype end = aXML.indexOf(c, i + 1);
                if (end < 0)
                    end = n;
                // The quotes are not counted: with aMax 10, a value of 10 characters passes and
                // one of 11 gives the position of its opening quote.
                if (end - i - 1 > aMax)
                    return i;
                i = end;
            }
        }
    }
    return -1;
}

} // namespace

QString TNoticesImport::Normalize(const QString& aXML) {
    QString text = aXML;
    const QString br = QStringLiteral("<br/>");
    for (const char* form : {"<br/>\\r\\n<br/>", "<br/>\\n<br/>", "<br/><br/>", "<br />"})
        text.replace(QLatin1String(form), br, Qt::CaseInsensitive);
    return text;
}

bool TNoticesImport::Getmarkers(const QString& aXML, TXMLMarkersType& aMarkers, QString& aError) {
    aMarkers.Markers.clear();
    // Refused before the reader sees it: the reader, its attribute list and each marker would
    // hold such a value once more, and one of tens of megabytes made hundreds.
    if (const qsizetype at = OversizedAttributeAt(aXML, cMaxAttributeChars); at >= 0) {
        aError = Format("the attribute value at offset %d is longer than %d characters",
                        {static_cast<qlonglong>(at), static_cast<qlonglong>(cMaxAttributeChars)});
        return false;
    }
    QXmlStreamReader xml(aXML);
    bool root = false;
    TXMLMarkerType* current = nullptr;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            aError = QStringLiteral("a document type declaration is not accepted");
            return false;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (!root) {
            if (xml.name().compare(QLatin1String("markers"), Qt::CaseInsensitive) != 0) {
                aError = Format("root element is '%s', not 'markers'", {xml.name().toString()});
                return false;
            }
            root = true;
            continue;
        }
        if (xml.name() == QLatin1String("marker")) {
            const QXmlStreamAttributes a = xml.attributes();
            aMarkers.Markers.push_back(TXMLMarkerType{
                a.value(QLatin1String("category")).toString(), a.value(QLatin1String("lng")).toString(),
                a.value(QLatin1String("lat")).toString(), a.value(QLatin1String("address")).toString(),
                a.value(QLatin1String("name")).toString(), QString()});
            // Set anew after the push, which may have moved the vector's elements. End tags do not
            // reset it, so an infowindow goes to the marker read last.
            current = &aMarkers.Markers.back();
        } else if (xml.name() == QLatin1String("infowindow") && current) {
            current->Infowindow = BodyText(xml);
        }
    }
    if (xml.hasError()) {
        aError = xml.errorString();
        // Markers read before the error are dropped, so a document cut off halfway gives no
        // partial list. An error met inside BodyText ends up here too, because its loop just
        // stops.
        aMarkers.Markers.clear();
        return false;
    }
    if (!root) {
        aError = QStringLiteral("no root element");
        return false;
    }
    return true;
}

QString TNoticesImport::CategoryOf(const QString& aText) {
    const QString lower = aText.toLower();
    // Matches parts of words, in the order of this list and not of the text: a body with
    // "werkzaamheden" first and "stremming" later gives "Stremming", and "verboden" gives
    // "Verbod".
    for (const char* word : {"stremming", "verbod", "waarschuwing", "werkzaamheden", "evenement"})
        if (lower.contains(QLatin1String(word))) {
            QString category = QString::fromLatin1(word);
            category[0] = category[0].toUpper();
            return category;
        }
    return QStringLiteral("Bericht");
}

std::unique_ptr<TNotices> TNoticesImport::Import(const QString& aXML, QString& aError) {
    const QString text = Normalize(aXML);
    TXMLMarkersType markers;
    if (!Getmarkers(text, markers, aError))
        return nullptr;
    auto list = std::make_unique<TNotices>();
    // Taken from the normalised text, so two documents that normalise to the same text get the
    // same hash.
    list->SetHashMD5(
        QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex()));
    list->SetLastUpdated(NowLocal());
    for (std::size_t i = 0; i < markers.Markers.size(); ++i) {
        const TXMLMarkerType& m = markers.Markers[i];
        // The list owns the notice; this pointer tells the handler whether one was added. It stays
        // null when a coordinate throws, and then there is nothing to remove.
        TNotice* notice = nullptr;
        try {
            const double lat = Coordinate(m.Lat, "latitude");
            const double lng = Coordinate(m.Lng, "longitude");
            notice = list->Add(std::make_unique<TNotice>(lat, lng));
            notice->SetName(m.Name);
            notice->SetCategory(CategoryOf(m.Infowindow));
            notice->SetAddress(m.Address);
            notice->SetNote(m.Infowindow);
            // Comes last because the hash covers the name, address and note set above.
            notice->UpdateHashMD5();
        } catch (const std::exception& e) {
            Log(Format("NtM update: skipped marker %d: %s", {static_cast<int>(i), ExceptionMessage(e)}),
                TLogLevel::llError);
            if (notice)
                list->Remove(notice);
        }
    }
    // An empty list would replace every stored notice: a document without one readable
    // marker (an empty root, a deep nest of other elements, only broken markers) is refused.
    if (list->Count() == 0) {
        aError = markers.Markers.empty() ? QStringLiteral("the document holds no marker")
                                         : QStringLiteral("no marker of the document could be read");
        return nullptr;
    }
    return list;
}
