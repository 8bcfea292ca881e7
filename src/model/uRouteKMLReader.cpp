// Reading a route out of a KML document (declared in uRouteExchange.h), as this program and
// other programs write it.

#include "uRouteExchange.h"

#include "uFormat.h"
#include "uLogging.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

bool Fail(TRouteImportError& aError, TRouteImportErrorKind aKind, int aPointIndex = 0) {
    aError.Kind = aKind;
    aError.PointIndex = aPointIndex;
    return false;
}

// No document type declarations (so no entity expansion of
// any kind), and a document that is well-formed to its end.
bool CheckToken(QXmlStreamReader& aXml, TRouteImportError& aError) {
    if (aXml.tokenType() == QXmlStreamReader::DTD || aXml.tokenType() == QXmlStreamReader::EntityReference) {
        LogWarning(QStringLiteral("Document type declarations and entities are not accepted in route files"));
        return Fail(aError, TRouteImportErrorKind::rieInvalidXML);
    }
    return true;
}

bool CheckWellFormed(const QXmlStreamReader& aXml, TRouteImportError& aError) {
    if (!aXml.hasError())
        return true;
    LogWarning(Format("Invalid XML at line %d, column %d: %s",
                      {static_cast<qlonglong>(aXml.lineNumber()), static_cast<qlonglong>(aXml.columnNumber()),
                       aXml.errorString()}));
    return Fail(aError, TRouteImportErrorKind::rieInvalidXML);
}

// A placemark as the KML reader sees it: its texts, the coordinates of each line it holds
// (a MultiGeometry may hold several) and of its point, and what marks it as a route or a track.
struct TKMLPlacemark {
    QString Name;    // the standard <name>
    QString OwnName; // our <orvendqm:name> inside <ExtendedData>
    bool OwnNameSeen = false;
    QString OwnType;     // our <orvendqm:type>
    QString OwnIndex;    // our <orvendqm:index> of a route point's placemark
    QString Description; // the standard <description>
    QString StyleUrl;
    std::vector<QString> Lines;
    QString Point;
    bool HasPoint = false;
    bool HasTrack = false;
    bool InRouteFolder = false, InTrackFolder = false;

    bool IsRouteLike() const {
        return OwnType == u"route" || InRouteFolder ||
               StyleUrl.contains(QLatin1String("route"), Qt::CaseInsensitive);
    }
    bool IsTrackLike() const {
        return HasTrack || OwnType == u"track" || InTrackFolder ||
               StyleUrl.contains(QLatin1String("track"), Qt::CaseInsensitive);
    }
};

// Splits a coordinates text into tuples. Tuples are separated by white space (tabs included:
// joining tuples across a tab would silently lose points) and by ";"; a space inside a tuple
// therefore splits it.
void SplitTuples(const QString& aCoordinates, QStringList& aTuples) {
    QString current;
    for (const QChar c : aCoordinates) {
        if (c == u';' || c.isSpace() || c.category() == QChar::Other_Control) {
            if (!current.isEmpty())
                aTuples.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        aTuples.append(current);
}

// Reads every placemark of the document; false (with aError set) for a document that is
// not well-formed or too large.
bool ReadKMLPlacemarks(const QString& aText, std::vector<TKMLPlacemark>& aPlacemarks,
                       TRouteImportError& aError) {
    QXmlStreamReader xml(aText);
    xml.setNamespaceProcessing(false);
    // Elements are recognised by name whatever attributes their start tags carry.
    struct TFolder {
        int Depth = 0;
        bool Route = false, Track = false;
    };
    std::vector<TFolder> folders;
    int folderNameDepth = 0;
    QString folderName;
    int depth = 0;
    int placemarkDepth = 0, extDepth = 0, lineDepth = 0, pointDepth = 0;
    // The element whose text is being collected and where it goes.
    int textDepth = 0;
    QString* text = nullptr;
    qsizetype total = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!CheckToken(xml, aError))
            return false;
        switch (xml.tokenType()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            const QStringView name = xml.qualifiedName();
            if (placemarkDepth == 0) {
                if (name == u"Folder" || name == u"Document") {
                    TFolder f;
                    f.Depth = depth;
                    if (!folders.empty()) {
                        f.Route = folders.back().Route;
                        f.Track = folders.back().Track;
                    }
                    folders.push_back(f);
                } else if (name == u"name" && !folders.empty() && depth == folders.back().Depth + 1) {
                    folderNameDepth = depth;
                    folderName.clear();
                } else if (name == u"Placemark") {
                    placemarkDepth = depth;
                    aPlacemarks.emplace_back();
                    if (!folders.empty()) {
                        aPlacemarks.back().InRouteFolder = folders.back().Route;
                        aPlacemarks.back().InTrackFolder = folders.back().Track;
                    }
                }
                break;
            }
            TKMLPlacemark& p = aPlacemarks.back();
            if (text != nullptr)
                break; // an element inside a text element: its text is not the value
            if (depth == placemarkDepth + 1) {
                if (name == u"name")
                    text = &p.Name;
                else if (name == u"description")
                    text = &p.Description;
                else if (name == u"styleUrl")
                    text = &p.StyleUrl;
                else if (name == u"ExtendedData" && extDepth == 0)
                    extDepth = depth;
            }
            if (extDepth != 0 && depth > extDepth) {
                if (name == u"orvendqm:name" && !p.OwnNameSeen) {
                    p.OwnNameSeen = true;
                    text = &p.OwnName;
                } else if (name == u"orvendqm:type") {
                    text = &p.OwnType;
                } else if (name == u"orvendqm:index") {
                    text = &p.OwnIndex;
                }
            }
            if (name == u"LineString" && lineDepth == 0) {
                lineDepth = depth;
                p.Lines.emplace_back();
            } else if (name == u"Point" && pointDepth == 0 && !p.HasPoint) {
                pointDepth = depth;
                p.HasPoint = true;
            } else if (name == u"gx:Track" || name == u"gx:MultiTrack") {
                p.HasTrack = true;
            } else if (name == u"coordinates") {
                if (lineDepth != 0)
                    text = &p.Lines.back();
                else if (pointDepth != 0)
                    text = &p.Point;
            }
            if (text != nullptr) {
                text->clear();
                textDepth = depth;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (text != nullptr && depth == textDepth) {
                *text += xml.text();
                total += xml.text().size();
            } else if (folderNameDepth != 0 && depth == folderNameDepth) {
                folderName += xml.text();
            }
            break;
        case QXmlStreamReader::EndElement:
            if (depth == textDepth) {
                text = nullptr;
                textDepth = 0;
            }
            if (depth == folderNameDepth) {
                folderNameDepth = 0;
                // A folder named for routes or tracks, as converters group what they write.
                if (folderName.contains(QLatin1String("route"), Qt::CaseInsensitive))
                    folders.back().Route = true;
                else if (folderName.contains(QLatin1String("track"), Qt::CaseInsensitive))
                    folders.back().Track = true;
            }
            if (depth == lineDepth)
                lineDepth = 0;
            if (depth == pointDepth)
                pointDepth = 0;
            if (depth == extDepth)
                extDepth = 0;
            if (depth == placemarkDepth)
                placemarkDepth = 0;
            if (!folders.empty() && depth == folders.back().Depth)
                folders.pop_back();
            --depth;
            break;
        default:
            break;
        }
        if (total > cMaxRouteDocumentBytes)
            return Fail(aError, TRouteImportErrorKind::rieTooLarge);
    }
    return CheckWellFormed(xml, aError);
}

// The placemark that holds the route: the first route-like one with a line, else the first
// line that is no track, else the first line at all (a track is still a way to follow).
const TKMLPlacemark* ChooseRoutePlacemark(const std::vector<TKMLPlacemark>& aPlacemarks) {
    for (const TKMLPlacemark& p : aPlacemarks)
        if (!p.Lines.empty() && p.IsRouteLike())
            return &p;
    for (const TKMLPlacemark& p : aPlacemarks)
        if (!p.Lines.empty() && !p.IsTrackLike())
            return &p;
    for (const TKMLPlacemark& p : aPlacemarks)
        if (!p.Lines.empty())
            return &p;
    return nullptr;
}

// Reads "longitude,latitude[,altitude]"; 1 without a comma, 2 for values that do not read.
int ReadTuple(const QString& aTuple, QStringList& aParts, double& aLat, double& aLng) {
    aParts = aTuple.split(QLatin1Char(','));
    if (aParts.size() < 2)
        return 1;
    if (!TryReadCoordinates(aParts[1], aParts[0], aLat, aLng))
        return 2;
    return 0;
}

// Point placemarks name the route points they stand on (ours list the named points that
// way, with the point's index, and converters write a placemark per route point): each name
// goes to the point of its index when that point is at its position, else to the first
// unnamed route point at exactly that position from where the previous one matched.
void NameRoutePoints(const std::vector<TKMLPlacemark>& aPlacemarks, TRouteExchangePoints& aPoints) {
    std::vector<int> order(aPoints.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    auto key = [&aPoints](int aIndex) { return std::pair(aPoints[aIndex].Lat, aPoints[aIndex].Lng); };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    size_t cursor = 0;
    QStringList parts;
    for (const TKMLPlacemark& p : aPlacemarks) {
        if (!p.HasPoint || !p.Lines.empty() || p.Name.trimmed().isEmpty())
            continue;
        QStringList tuples;
        SplitTuples(p.Point, tuples);
        double lat = 0, lng = 0;
        if (tuples.isEmpty() || ReadTuple(tuples.first(), parts, lat, lng) != 0)
            continue;
        bool indexed = false;
        const int index = p.OwnIndex.trimmed().toInt(&indexed);
        if (indexed && index >= 0 && static_cast<size_t>(index) < aPoints.size()) {
            TRouteExchangePoint& target = aPoints[static_cast<size_t>(index)];
            if (target.Lat == lat && target.Lng == lng) {
                target.Name = p.Name.trimmed();
                cursor = static_cast<size_t>(index) + 1;
                continue;
            }
        }
        const auto at = std::pair(lat, lng);
        auto first = std::lower_bound(order.begin(), order.end(), at,
                                      [&](int a, const std::pair<double, double>& v) { return key(a) < v; });
        int firstAny = -1, firstAfter = -1;
        for (auto it = first; it != order.end() && key(*it) == at; ++it) {
            if (!aPoints[static_cast<size_t>(*it)].Name.isEmpty())
                continue;
            if (firstAny < 0)
                firstAny = *it;
            if (static_cast<size_t>(*it) >= cursor) {
                firstAfter = *it;
                break;
            }
        }
        const int chosen = firstAfter >= 0 ? firstAfter : firstAny;
        if (chosen < 0)
            continue;
        aPoints[static_cast<size_t>(chosen)].Name = p.Name.trimmed();
        cursor = static_cast<size_t>(chosen) + 1;
    }
}

} // namespace

bool ReadKMLDocument(const QString& aText, TRouteExchangeData& aData, TRouteImportError& aError) {
    if (aText.isEmpty())
        return Fail(aError, TRouteImportErrorKind::rieNoRoute);
    std::vector<TKMLPlacemark> placemarks;
    if (!ReadKMLPlacemarks(aText, placemarks, aError))
        return false;
    const TKMLPlacemark* route = ChooseRoutePlacemark(placemarks);
    if (route == nullptr)
        return Fail(aError, TRouteImportErrorKind::rieNoRoute);
    // Our own name element where it is there, otherwise the placemark's standard name.
    aData.Title = route->OwnNameSeen ? route->OwnName : route->Name.trimmed();
    aData.Description = route->Description;

    // The lines of a MultiGeometry are joined in order; where one begins at the point the
    // previous one ended, that point is taken once.
    QStringList tuples;
    for (const QString& line : route->Lines) {
        QStringList lineTuples;
        SplitTuples(line, lineTuples);
        if (!tuples.isEmpty() && !lineTuples.isEmpty() && lineTuples.first() == tuples.last())
            lineTuples.removeFirst();
        tuples.append(lineTuples);
        if (tuples.size() > cMaxRouteDocumentPoints)
            return Fail(aError, TRouteImportErrorKind::rieTooLarge);
    }
    if (route->Lines.size() > 1)
        Log(Format("KML route of %d lines joined in order", {static_cast<qlonglong>(route->Lines.size())}));

    if (tuples.isEmpty())
        return Fail(aError, TRouteImportErrorKind::rieNoPoints);
    if (tuples.size() == 1)
        return Fail(aError, TRouteImportErrorKind::rieTooFewPoints);

    const int count = static_cast<int>(tuples.size());
    QStringList parts;
    double lat = 0, lng = 0;
    switch (ReadTuple(tuples.first(), parts, lat, lng)) {
    case 1:
        LogWarning(Format("Invalid starting point coordinate token (no comma): %s", {tuples.first()}));
        return Fail(aError, TRouteImportErrorKind::rieInvalidPoint, 1);
    case 2:
        LogWarning(Format("Invalid starting point coordinate value: %s,%s", {parts[1], parts[0]}));
        return Fail(aError, TRouteImportErrorKind::rieInvalidPoint, 1);
    }
    switch (ReadTuple(tuples.last(), parts, lat, lng)) {
    case 1:
        LogWarning(Format("Invalid destination point coordinate token (no comma): %s", {tuples.last()}));
        return Fail(aError, TRouteImportErrorKind::rieInvalidPoint, count);
    case 2:
        LogWarning(Format("Invalid destination point coordinate value: %s,%s", {parts[1], parts[0]}));
        return Fail(aError, TRouteImportErrorKind::rieInvalidPoint, count);
    }
    aData.Points.clear();
    for (int i = 0; i < count; ++i) {
        switch (ReadTuple(tuples[i], parts, lat, lng)) {
        case 1:
            LogWarning(Format("Invalid point %d coordinate token (no comma): %s", {i, tuples[i]}));
            return Fail(aError, TRouteImportErrorKind::rieInvalidPoint, i + 1);
        case 2:
            LogWarning(Format("Invalid point %d coordinate value: %s,%s", {i, parts[1], parts[0]}));
            return Fail(aError, TRouteImportErrorKind::rieInvalidPoint, i + 1);
        }
        TRouteExchangePoint point;
        point.Lat = lat;
        point.Lng = lng;
        aData.Points.push_back(std::move(point));
    }
    NameRoutePoints(placemarks, aData.Points);
    aError = {};
    return true;
}
