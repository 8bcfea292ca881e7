#pragma once

// The fields of a product as the shop sends them: the catalogue's features and the product
// details carry the same "properties" object. One table names each field's key and where its
// value goes, and one reader walks it, so both readers take every field the same way (a
// missing or mistyped field reported, a missing price read as -1); each reader only says
// which fields it reads, in which order, and with which error code.

#include "uJSONUtils.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <initializer_list>

// The values of a product's properties.
struct TProductProperties {
    QString ID;
    QString Name;
    QString Promotion;
    QString Description;
    QString URL;
    double Price = -1;
    double ListPrice = -1;
    std::int32_t TotalRating = 0;
    std::int32_t NumberOfRatings = 0;
    QStringList Tags;
    QString ImageURL;
};

enum class TProductField {
    pfID,
    pfName,
    pfPromotion,
    pfDescription,
    pfURL,
    pfPrice,
    pfListPrice,
    pfTotalRating,
    pfNumberOfRatings,
    pfFilterTags,
    pfImageURL
};

// The key of a field in the shop's JSON ("productid", ...).
const char* ProductFieldKey(TProductField aField);

// A field a reader takes, with the error code it reports when the field is missing or not of
// its kind.
struct TProductFieldRead {
    TProductField Field;
    std::int32_t ErrorCode;
};

// Reads aFields from aProperties (an object; anything else holds no field) in the order given;
// each field that is missing or of the wrong kind is reported through aMissing with its code
// and key, and keeps its default.
TProductProperties
ReadProductProperties(const TJSONValue& aProperties, std::initializer_list<TProductFieldRead> aFields,
                      const std::function<void(std::int32_t aCode, const char* aKey)>& aMissing);

// The fields of a product's details, with their error codes, as the details reader takes them.
TProductProperties
ReadProductDetails(const TJSONValue& aProperties,
                   const std::function<void(std::int32_t aCode, const char* aKey)>& aMissing);
