#pragma once

// Reading and writing the documents through which routes are exchanged with other programs
// and with the account service: GPX 1.1, KML and KMZ. The route itself fills from and writes
// out of the plain structures here, so the documents can be handled (and tested) on their own.

#include "uRouteTypes.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QUuid>

#include <deque>
#include <functional>
#include <string>
#include <vector>

// Imports refuse anything bigger than this: a route of a hundred thousand points is a few
// megabytes, and a larger file (or a KMZ entry that unpacks to more) is a mistake or an attack.
inline constexpr qint64 cMaxRouteDocumentBytes = 64LL * 1024 * 1024;
inline constexpr int cMaxRouteDocumentPoints = 500000;

struct TRouteExchangePoint {
    double Lat = 0;
    double Lng = 0;
    QString Name;
    // What a GPX point may carry besides (elevation in metres, time as UTC instant). The flags
    // last, in one word: a long route's points are all held while the document is read.
    double Elevation = 0;
    qint64 TimeMSecsUTC = 0;
    bool HasElevation = false;
    bool HasTime = false;
};

// The points as read: a list that gives its memory back from the front as it is emptied, so
// that a long route is not held twice while the route fills from it.
using TRouteExchangePoints = std::deque<TRouteExchangePoint>;

struct TRouteExchangeData {
    QString Title;
    QString Description;
    TRouteExchangePoints Points;
};

// Numbers in exchange files: "." as decimal point, no grouping, shortest text of at most 15
// significant digits, and never an exponent (GPX coordinates are xsd:decimal).
QString FormatExchangeNumber(double aValue);
// The same text appended to aOut, without a QString: the writers take it per coordinate.
void AppendExchangeNumber(double aValue, std::string& aOut);
// Strict reading of such a number: a decimal comma, NaN and infinities do not parse.
bool TryParseExchangeNumber(const QString& aText, double& aValue);
// Latitude and longitude as numbers within +-90 and +-180, bounds included.
bool TryReadCoordinates(const QString& aLatText, const QString& aLngText, double& aLat, double& aLng);

// Fills aData from a KML or GPX text. On failure aError says why (and, for a bad point, which
// one) and aData is to be discarded. The reasons and warnings are those the import reports.
//
// KML: the route is the line of the first route-like placemark (ours, one styled or filed as
// a route), else of the first placemark that is no track, else of the first with a line; a
// MultiGeometry's lines are joined in order. Its title is our own name element, else the
// standard <name>; point placemarks name the route points at their position.
// GPX: the first route, else the first track with a segment; title, description, and per
// point the name, elevation and time (as the instant it names).
bool ReadKMLDocument(const QString& aText, TRouteExchangeData& aData, TRouteImportError& aError);
bool ReadGPXDocument(const QString& aText, TRouteExchangeData& aData, TRouteImportError& aError);
// The same from the UTF-8 bytes of the file, without a second copy of the text.
bool ReadGPXDocument(const QByteArray& aUtf8, TRouteExchangeData& aData, TRouteImportError& aError);

// Reads the KML text out of a KMZ archive: its first entry must be the KML document, or, when
// the archive begins with a folder entry, its first ".kml" entry is.
bool ReadKMZArchive(const QString& aFilename, QString& aKML, TRouteImportError& aError);

// What the writers need of a route.
struct TRouteExchangeOutput {
    QString Title;
    QString Description;
    QUuid GUID;
    qint64 CreatedUnixSeconds = 0; // creation time, UTC
    QString TimeUTC;               // ISO 8601 with milliseconds and "Z", for the GPX metadata
    std::vector<TRouteExchangePoint> Points;
    // Instead of Points, the points where they are kept: PointCount of them, each read by
    // ReadPoint as it is written, so that a long route is not copied to be written.
    size_t PointCount = 0;
    std::function<void(size_t aIndex, TRouteExchangePoint& aPoint)> ReadPoint;
};

// The documents as UTF-8 (without byte-order mark) into aDevice as they are laid out. False
// when the device refused part of it: what it took is then to be thrown away.
bool WriteGPXDocument(const TRouteExchangeOutput& aRoute, QIODevice& aDevice);
bool WriteKMLDocument(const TRouteExchangeOutput& aRoute, QIODevice& aDevice);
// The same documents as one text.
QString WriteGPXDocument(const TRouteExchangeOutput& aRoute);
QString WriteKMLDocument(const TRouteExchangeOutput& aRoute);

// Write a route's document to aFilename as UTF-8 with byte-order mark, as it is laid out,
// through a temporary file that replaces aFilename only once it is complete. Raise EQuillError
// when that fails (and aFilename stays as it was).
void WriteGPXFile(const QString& aFilename, const TRouteExchangeOutput& aRoute);
void WriteKMLFile(const QString& aFilename, const TRouteExchangeOutput& aRoute);
// The same for a document given as text.
void WriteExchangeFile(const QString& aFilename, const QString& aText);
// Writes a KMZ archive holding the KML (given as text, or the route's own) as its only,
// deflated entry aEntryName; the archive is replaced only once it is complete. Raises
// EQuillError with the failing step's message.
void WriteKMZArchive(const QString& aArchive, const QString& aEntryName, const QString& aKML);
void WriteKMZArchive(const QString& aArchive, const QString& aEntryName, const TRouteExchangeOutput& aRoute);

// Reads a text file as UTF-8 (a byte-order mark is skipped). False when it cannot be read or
// is larger than cMaxRouteDocumentBytes (aTooLarge tells which).
bool LoadExchangeText(const QString& aFilename, QString& aText, bool& aTooLarge);
// The same, giving the file's bytes behind the byte-order mark.
bool LoadExchangeBytes(const QString& aFilename, QByteArray& aBytes, bool& aTooLarge);

// The title as the GPX shows it: 16 characters or more become the first 12 and "...".
QString ShortenExchangeName(const QString& aValue);
