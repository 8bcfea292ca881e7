#pragma once

// Turns the update server's notices XML into a fresh notices list. The XML's root "markers"
// holds "marker" elements with the attributes "category", "lng", "lat", "address" and "name"
// and a child "infowindow" whose text is the HTML body. Documents with a DTD are refused, so
// no entity declared in one is ever expanded.

#include "uNotices.h"

#include <memory>
#include <vector>

// One marker of the XML as it stands.
struct TXMLMarkerType {
    QString Category;
    QString Lng;
    QString Lat;
    QString Address;
    QString Name;
    QString Infowindow;
};

struct TXMLMarkersType {
    std::vector<TXMLMarkerType> Markers;
};

class TNoticesImport {
public:
    TNoticesImport() = delete;

    // The longest attribute value of a document, in characters: a marker's category,
    // coordinates, address and name are short.
    static constexpr qsizetype cMaxAttributeChars = 64 * 1024;

    // The line-break forms of the server's bodies made one: "<br/>\r\n<br/>", "<br/>\n<br/>"
    // (both as literal backslash sequences), "<br/><br/>" and "<br />" become "<br/>",
    // regardless of case.
    static QString Normalize(const QString& aXML);
    // Parses the XML and reads its root; false with aError for text that is no well-formed
    // XML, has a DTD, an attribute value longer than cMaxAttributeChars or a root that is not
    // "markers" (in any letter case).
    static bool Getmarkers(const QString& aXML, TXMLMarkersType& aMarkers, QString& aError);
    // The category word of a body: Stremming, Verbod, Waarschuwing, Werkzaamheden, Evenement
    // (the first found in this order), else Bericht.
    static QString CategoryOf(const QString& aText);
    // A new list from aXML (normalised first); null with aError when Getmarkers fails or no
    // marker could be read. A marker that cannot be read is skipped and logged.
    static std::unique_ptr<TNotices> Import(const QString& aXML, QString& aError);
};
