#pragma once

// The chart-area server's catalogue: one JSON object whose members are countries, each an
// array of area objects ("id", "file_name", "size", "version", "version_date",
// "localized_name", "localized_desc", "version_desc", "encoded_polygon").
//
// The document is outside input. A text that is not one JSON document (data after it,
// duplicate member names) or whose root is not an object gives false and nothing is read; a
// leading byte-order mark is skipped. An area without an integer "id" or without a
// "file_name" fails the whole document (it cannot be told apart from the others). An area
// whose id is -1 (the id of the catalogue's root and countries) or outside 32 bits, or whose
// size or version is out of range, is left out and its id (when it has one) listed in
// RejectedIDs, so that the merge neither adds it nor marks it discontinued. An outline that
// does not decode, decodes outside the globe or holds more than MAX_POLYLINE_POINTS points is
// dropped for that area only (OutlineValid false): the area keeps the outline it had.
// "file_name" is only ever part of the download address here; the local database name made
// from it is checked by the catalogue before it becomes a path.

#include "uDateTime.h"
#include "uJSONUtils.h"
#include "uObject.h"

#include <QPolygonF>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// More points than any area outline needs; a longer polyline is refused unread.
constexpr int MAX_POLYLINE_POINTS = 100000;

class EPolylineError : public EQuillError {
public:
    using EQuillError::EQuillError;
};

// The outline of an encoded polyline (precision 1e5): x() latitude, y() longitude, as singles.
// Raises EPolylineError for a text that ends inside a value ("Invalid encoded polygon latitude
// data", "... longitude data"), a value longer than 32 bits, a point outside ±90°/±180° or more
// than aMaxPoints points.
QPolygonF DecodePolyline(const QString& Encoded, int aMaxPoints = MAX_POLYLINE_POINTS);
// The encoded polyline of an outline; used to write fixtures and to check the decoder.
QString EncodePolyline(const QPolygonF& aPolygon);

class TRemoteAreaCatalogItem {
public:
    explicit TRemoteAreaCatalogItem(const QString& aCountry) : fCountry(aCountry) {}

    const QString& URL() const { return fURL; }
    void SetURL(const QString& aValue) { fURL = aValue; }
    const QString& Country() const { return fCountry; }
    std::int32_t ID() const { return fID; }
    const QString& Name() const { return fName; }
    // The full download address: the catalogue's base address and "file_name".
    const QString& Filename() const { return fFilename; }
    std::int32_t Size() const { return fSize; }
    std::int32_t Version() const { return fVersion; }
    TDateTime VersionDate() const { return fVersionDate; }
    const QString& Descr_NL() const { return fDescr_NL; }
    const QString& Descr_EN() const { return fDescr_EN; }
    const QString& Descr_DE() const { return fDescr_DE; }
    const QString& Descr_FR() const { return fDescr_FR; }
    const QString& Version_NL() const { return fVersion_NL; }
    const QString& Version_EN() const { return fVersion_EN; }
    const QString& Version_DE() const { return fVersion_DE; }
    const QString& Version_FR() const { return fVersion_FR; }
    const QPolygonF& Polygon() const { return fPolygon; }
    // False when the document's outline was refused: the local outline is then kept.
    bool OutlineValid() const { return fOutlineValid; }

    // Reads one area object. Raises ERemoteAreaCatalogError for an
    // area that fails the document; returns false, with aReason, for one that is left out.
    bool FromJSON(const TJSONValue& aArea, QString& aReason);

private:
    QString fURL;
    QString fCountry;
    std::int32_t fID = -1;
    QString fName;
    QString fFilename;
    std::int32_t fSize = 0;
    std::int32_t fVersion = -1;
    TDateTime fVersionDate = 0;
    QString fDescr_NL, fDescr_EN, fDescr_DE, fDescr_FR;
    QString fVersion_NL, fVersion_EN, fVersion_DE, fVersion_FR;
    QPolygonF fPolygon;
    bool fOutlineValid = true;
};

class ERemoteAreaCatalogError : public EQuillError {
public:
    using EQuillError::EQuillError;
};

class TRemoteAreaCatalog {
public:
    // The base address: aURL up to and including its last "/" (empty without one).
    void SetMapAreasURL(const QString& aURL);
    const QString& URL() const { return fURL; }
    // Fills the list from the document; false (list empty, error logged) for a document that
    // is not one JSON object. Raises ERemoteAreaCatalogError for an area without id or
    // file name.
    bool FromJSON(const QString& aJSON);
    TRemoteAreaCatalogItem* ItemByID(std::int32_t aID) const;
    const std::vector<std::unique_ptr<TRemoteAreaCatalogItem>>& Items() const { return fItems; }
    int Count() const { return int(fItems.size()); }
    // Ids of areas the document holds but that were left out (see above).
    const QSet<std::int32_t>& RejectedIDs() const { return fRejectedIDs; }

private:
    QString fURL;
    std::vector<std::unique_ptr<TRemoteAreaCatalogItem>> fItems;
    QSet<std::int32_t> fRejectedIDs;
};
