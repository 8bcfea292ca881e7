#pragma once

// Tolerant JSON parsing for files and web replies: failure is a result and a message, never an
// exception. Values keep the key order of their text.

#include <QString>

#include <nlohmann/json.hpp>

#include <functional>

using TJSONValue = nlohmann::ordered_json;
using TJSONErrorHandler = std::function<void(const QString&)>;

// Parses aJSON into aValue. False, with aValue null, for an empty text (silently) or a text
// that is not JSON; then aOnError (when set) hears "JSON parse error: <message> (Path=<path>,
// Line=<line>, Pos=<column>, Offset=<characters>)". An exception raised by aOnError is logged
// and goes no further.
bool TryParseJSONValue(const QString& aJSON, TJSONValue& aValue, const TJSONErrorHandler& aOnError = {});
