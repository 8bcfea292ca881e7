#pragma once

// The full details of one webshop product, fetched when its card opens: description,
// ratings, product page and picture; and the cache that keeps them one file per product
// ("<product id>.cid" in the webshop cache folder) for a limited number of days.

#include "uNautiloftGeometry.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class TCatalogItemDetails : public TObject {
public:
    TCatalogItemDetails();

    const QString& ID() const { return fID; }
    const QString& Name() const { return fName; }
    const QString& ProductPromotion() const { return fProductPromotion; }
    const QString& Description() const { return fDescription; }
    const QString& URL() const { return fURL; }
    double Price() const { return fPrice; }
    double ListPrice() const { return fListPrice; }
    std::int32_t TotalRating() const { return fTotalRating; }
    std::int32_t NrOfRatings() const { return fNrOfRatings; }
    const QString& ImageURL() const { return fImageURL; }
    const QImage& Image() const { return fImage; }
    // Whether Image is the placeholder because the product's own picture could not be had.
    bool ImageIsPlaceholder() const { return fImageIsPlaceholder; }
    const QStringList& Tags() const { return fTags; }
    std::int32_t Version() const { return fVersion; }
    TObject* TagObject() const { return fTagObject; }
    void SetTagObject(TObject* aValue) { fTagObject = aValue; }
    const TErrorEvent& OnError() const { return fOnError; }
    void SetOnError(TErrorEvent aValue) { fOnError = std::move(aValue); }

    // Fills the object from the shop's product properties and fetches the picture (blocking;
    // runs on a request thread). Problems are reported through OnError only.
    void FromJSON(const TJSONValue& aProductProperties);

    bool IsValidFile(const QString& aFilename);
    std::int32_t GetFileVersion(const QString& aFilename);
    void LoadFromFile(const QString& aFilename);
    void SaveToFile(const QString& aFilename);
    void SaveToStream(TStream& aStream) const;
    void LoadFromStream(TStream& aStream);

    void Error(std::int32_t aCode, const QString& aMessage);

    // The picture shown when the product's own cannot be had.
    static QImage PlaceholderImage();

    // The picture fetch: the longest waits, and the largest picture taken (its bytes, and its
    // pixels once the header is read); anything larger is refused before it is decoded.
    int ImageConnectionTimeoutMs = 5000;
    int ImageResponseTimeoutMs = 15000;
    qint64 MaxImageBytes = 8 * 1024 * 1024;
    qint64 MaxImagePixels = 4096LL * 4096LL;

private:
    // The picture's bytes; raises EHTTPError when they cannot be had.
    QByteArray DownloadImage(const QString& aURL) const;

    std::int32_t fVersion = 0;
    QString fName;
    double fListPrice = -1;
    double fPrice = -1;
    QImage fImage;
    bool fImageIsPlaceholder = false;
    QString fID;
    std::int32_t fNrOfRatings = 0;
    QString fDescription;
    QString fURL;
    std::int32_t fTotalRating = 0;
    QString fImageURL;
    QString fProductPromotion;
    QStringList fTags;
    TObject* fTagObject = nullptr;
    TErrorEvent fOnError;
};

class TCatalogItemDetailsCache {
public:
    QString Path() const { return fPath; }
    void SetPath(const QString& aValue) { fPath = aValue; }
    std::int32_t MaxDays() const { return fMaxDays; }
    void SetMaxDays(std::int32_t aValue) { fMaxDays = aValue; }
    bool UseCache() const { return fUseCache; }
    void SetUseCache(bool aValue) { fUseCache = aValue; }

    // A product id is server text: only an id that is a plain file name gets a cache file.
    static bool IsCacheableID(const QString& aProductID);
    QString GetCacheFilename(const QString& aProductID) const;
    // True for a valid entry; an entry older than MaxDays days is deleted.
    bool InCache(const QString& aProductID) const;
    void SaveToCache(TCatalogItemDetails* aCatalogItemDetails) const;
    // Deletes the cache files (only the ".cid" files of the folder) and makes sure the folder
    // exists.
    void Clear() const;

    // The clock the age is measured against.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

private:
    QString fPath;
    std::int32_t fMaxDays = 30;
    bool fUseCache = false;
};
