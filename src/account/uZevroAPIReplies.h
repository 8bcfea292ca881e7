#pragma once

// Readers of the members of the account service's JSON replies: whole numbers and decimals
// that come as strings or numbers, a stored route of a route list, the ship-data fields.

#include "uJSONUtils.h"
#include "uZevroAPIRequestModels.h"
#include "uZevroAPI_RemoteRoutesTypes.h"

#include <QString>

#include <cstdint>

// A whole number from a JSON string or number; false for anything else.
bool ReplyWholeNumber(const TJSONValue& aValue, std::int32_t& aNumber);
// A member's text: a string's value, any other value's JSON text; false when it is missing.
bool ReplyMemberText(const TJSONValue& aObject, const char* aKey, QString& aText);
// A string member's value; empty when missing or no string.
QString ReplyStringMember(const TJSONValue& aObject, const char* aKey);
// A decimal with "." as separator, from a string or a number; 0 when missing or unreadable.
float ReplyDecimalMember(const TJSONValue& aObject, const char* aKey);

// One element of a route list ("id" without braces, "name", "description", "fileName",
// "modified" in Unix seconds, "distance" in metres) into aRoute, whose Modified the caller has
// set to the time of reading.
void ReadRouteListItem(const TJSONValue& aItem, TRemoteRoute& aRoute);
// The ship-data fields of a ship-data reply.
void ReadShipDataFields(const TJSONValue& aObject, TZevroShipData& aShipData);

// A name that may be used as a file name inside a folder: not empty, no folder separator, not
// "." or "..", no leading dot or dash, no control character.
bool IsPlainFilename(const QString& aName);
