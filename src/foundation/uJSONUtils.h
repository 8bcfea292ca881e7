#pragma once

// Tolerant JSON parsing for files and web replies: failure is a result and a message, never an
// exception. Values keep the key order of their text. Every document from outside is read
// here, under one nesting limit: a reply of a hundred thousand nested arrays is refused before
// any reader walks (or frees) it level by level on the stack.

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>

using TJSONValue = nlohmann::ordered_json;
using TJSONErrorHandler = std::function<void(const QString&)>;

// The deepest nesting of arrays and objects a document may have; the document itself is not
// counted, its outermost array or object is level 1.
inline constexpr int cMaxJSONDepth = 64;

// Parses aJSON into aValue. False, with aValue null, for an empty text (silently) or a text
// that is not JSON; then aOnError (when set) hears "JSON parse error: <message> (Path=<path>,
// Line=<line>, Pos=<column>, Offset=<characters>)". A text nested deeper than cMaxJSONDepth
// is refused unparsed with "JSON parse error: nested deeper than 64 levels (Line=<line>,
// Pos=<column>, Offset=<characters>)", where the first level too many opens. An exception
// raised by aOnError is logged and goes no further.
bool TryParseJSONValue(const QString& aJSON, TJSONValue& aValue, const TJSONErrorHandler& aOnError = {});

// The same for readers that work on Qt's JSON types: aJSON is UTF-8; false with aDocument
// empty and aError set (Qt's own message, or the nesting message above) when it is no JSON
// document or nests deeper than cMaxJSONDepth.
bool TryParseJSONDocument(const QByteArray& aJSON, QJsonDocument& aDocument, QString& aError);
