/*
 * Turns the chart-area server's JSON into a list of area items, and converts outlines to and from
 * encoded polyline text. The catalogue parses the text, makes a second pass for duplicate member
 * names, then builds an item per area object, which reads its own fields. Problems have three
 * outcomes: a throw ends the whole read, a false return leaves one area out, and a bad outline
 * costs the area only its outline. SetMapAreasURL has to run before FromJSON, because items copy
 * the base address when they are created.
 */
#include "uRemoteAreaCatalog.h"

#include "uFormat.h"
#include "uFormatSettings.h"
#include "uLogging.h"
#include "uSharedFormatSettings.h"

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace {

// Reads one value of the polyline from aAt on; false when the text ends inside it.
bool ReadValue(const QString& aText, qsizetype& aAt, std::int64_t& aValue) {
    // A character carries five bits, lowest group first, and 0x20 marks that more follow. "_@"
    // gives the chunks 32 and 1: v is 0, then 1 << 5 = 32, which unfolds to 16.
    std::uint64_t v = 0;
    int shift = 0;
    while (true) {
        if (aAt >= aText.size())
            return false;
        const int chunk = int(aText[aAt++].unicode()) - 63;
        if (chunk < 0 || chunk > 63)
            throw EPolylineError(QStringLiteral("Invalid encoded polygon character"));
        // Seven chunks already hold 35 bits: a longer value is no 32-bit delta.
        if (shift >= 32)
            throw EPolylineError(QStringLiteral("Invalid encoded polygon value longer than 32 bits"));
        v |= std::uint64_t(chunk & 0x1F) << shift;
        shift += 5;
        if (chunk < 0x20)
            break;
    }
    // The lowest bit holds the sign: 2 becomes 1, 1 becomes -1 and 0 stays 0.
    const std::int64_t half = std::int64_t(v >> 1);
    aValue = (v & 1) ? ~half : half;
    return true;
}

// Inverse of ReadValue: -1 folds to 1 and is written as "@", 16 folds to 32 and is written as
// "_@". The last group goes out without 0x20, which is how the reader knows to stop; a zero still
// writes one character, "?".
void WriteValue(QString& aText, std::int64_t aValue) {
    std::uint64_t v = std::uint64_t(aValue < 0 ? ~(aValue << 1) : (aValue << 1));
    while (v >= 0x20) {
        aText += QChar(char16_t((0x20 | (v & 0x1F)) + 63));
        v >>= 5;
    }
    aText += QChar(char16_t(v + 63));
}

// A missing member and one that is not a string both read as empty, so an optional text cannot
// fail an area.
QString Text(const TJSONValue& aObject, const char* aKey) {
    const auto found = aObject.find(aKey);
    if (found == aObject.end() || !found->is_string())
        return QString();
    return QString::fromStdString(found->get<std::string>());
}

// An integer member within [aMin, aMax]: aDefault when absent; false when it is there but not
// an integer in range.
bool RangedInteger(const TJSONValue& aObject, const char* aKey, std::int64_t aMin, std::int64_t aMax,
                   std::int32_t aDefault, std::int32_t& aValue) {
    // A null counts as absent. aDefault is not held against the range, which lets "id" pass -1
    // with a minimum of 0. aMax must not be negative, since it is also compared as unsigned.
    const auto found = aObject.find(aKey);
    aValue = aDefault;
    if (found == aObject.end() || found->is_null())
        return true;
    // The parser stores non-negative integers as unsigned. Comparing before the cast keeps a value
    // beyond the signed 64-bit range from wrapping to a negative one; a size of 3000000000 is
    // refused here.
    if (found->is_number_unsigned()) {
        const std::uint64_t u = found->get<std::uint64_t>();
        if (u > std::uint64_t(aMax))
            return false;
        aValue = std::int32_t(u);
        return std::int64_t(u) >= aMin;
    }
    // A number written as 5.0 is a float to the parser and is refused, not rounded.
    if (!found->is_number_integer())
        return false;
    const std::int64_t v = found->get<std::int64_t>();
    if (v < aMin || v > aMax)
        return false;
    aValue = std::int32_t(v);
    return true;
}

// Finds duplicate member names, which the parser would otherwise settle by keeping the last.
class TDuplicateKeyCheck : public nlohmann::json_sax<TJSONValue> {
public:
    QString Duplicate;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override {
        fKeys.emplace_back();
        return true;
    }
    bool key(string_t& aKey) override {
        // fKeys is a stack with one set per open object, so "id" may occur in many areas but not
        // twice in one. Returning false stops the parse, and Duplicate keeps the first repeated
        // name.
        if (!fKeys.back().insert(aKey).second) {
            Duplicate = QString::fromStdString(aKey);
            return false;
        }
        return true;
    }
    bool end_object() override {
        fKeys.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    std::vector<std::set<std::string>> fKeys;
};

} // namespace

QPolygonF DecodePolyline(const QString& Encoded, int aMaxPoints) {
    QPolygonF polygon;
    // A point takes at most fourteen characters (two values of seven): a longer text holds
    // more points than allowed, or is no polyline, and is refused unread.
    if (Encoded.size() / 14 > aMaxPoints)
        throw EPolylineError(
            Format(QStringLiteral("Encoded polygon holds more than %d points"), {aMaxPoints}));
    // The text holds differences from the previous point, so these running totals, in 1/100000
    // degree, must carry over from point to point.
    std::int64_t lat = 0;
    std::int64_t lng = 0;
    qsizetype at = 0;
    while (at < Encoded.size()) {
        std::int64_t dLat = 0;
        std::int64_t dLng = 0;
        if (!ReadValue(Encoded, at, dLat))
            throw EPolylineError(QStringLiteral("Invalid encoded polygon latitude data"));
        if (!ReadValue(Encoded, at, dLng))
            throw EPolylineError(QStringLiteral("Invalid encoded polygon longitude data"));
        lat += dLat;
        lng += dLng;
        // 9000000 is 90 degrees times 100000. Testing after every point also keeps the totals far
        // from overflow.
        if (std::llabs(lat) > 9000000 || std::llabs(lng) > 18000000)
            throw EPolylineError(QStringLiteral("Encoded polygon point outside the globe"));
        // The length test above assumes the longest points. A point can be as short as two
        // characters, so the real count still has to be limited here.
        if (polygon.size() >= aMaxPoints)
            throw EPolylineError(
                Format(QStringLiteral("Encoded polygon holds more than %d points"), {aMaxPoints}));
        polygon.append(QPointF(float(double(lat) / 100000.0), float(double(lng) / 100000.0)));
    }
    return polygon;
}

QString EncodePolyline(const QPolygonF& aPolygon) {
    QString text;
    std::int64_t lat = 0;
    std::int64_t lng = 0;
    for (const QPointF& p : aPolygon) {
        // The coordinates were stored as singles and rarely hit an exact 1/100000, so they are
        // rounded, not truncated. Differences are taken between rounded values, which keeps
        // rounding errors from adding up along the outline.
        const std::int64_t pLat = std::llround(p.x() * 100000.0);
        const std::int64_t pLng = std::llround(p.y() * 100000.0);
        WriteValue(text, pLat - lat);
        WriteValue(text, pLng - lng);
        lat = pLat;
        lng = pLng;
    }
    return text;
}

bool TRemoteAreaCatalogItem::FromJSON(const TJSONValue& aArea, QString& aReason) {
    if (!aArea.is_object()) {
        aReason = QStringLiteral("not an object");
        return false;
    }
    // The id is read first because the later messages and the caller's list of rejected ids depend
    // on it. An id of 5000000000 passes this test, as it is an integer, and is left out by the
    // range check below.
    const auto id = aArea.find("id");
    if (id == aArea.end() || !id->is_number_integer())
        throw ERemoteAreaCatalogError(QStringLiteral("Area catalog item missing id"));
    // -1 is the id of the root and the countries: an area with it would be merged into them.
    if (!RangedInteger(aArea, "id", 0, std::numeric_limits<std::int32_t>::max(), -1, fID)) {
        // With -1 the caller sees that there is no usable id to record; the message takes the
        // number from the JSON instead.
        fID = -1;
        aReason =
            Format(QStringLiteral("id %s is outside 0 .. 2147483647"), {QString::fromStdString(id->dump())});
        return false;
    }
    const auto file = aArea.find("file_name");
    if (file == aArea.end() || !file->is_string())
        throw ERemoteAreaCatalogError(
            Format(QStringLiteral("Area catalog item %d missing file_name"), {fID}));
    fFilename = fURL + QString::fromStdString(file->get<std::string>());
    if (!RangedInteger(aArea, "size", 0, std::numeric_limits<std::int32_t>::max(), 0, fSize)) {
        aReason = QStringLiteral("size out of range");
        return false;
    }
    if (!RangedInteger(aArea, "version", -1, std::numeric_limits<std::int32_t>::max(), -1, fVersion)) {
        aReason = QStringLiteral("version out of range");
        return false;
    }
    // A missing or unreadable date leaves 0 and does not reject the area. The floor drops any time
    // of day.
    fVersionDate = 0;
    const QString date = Text(aArea, "version_date");
    TDateTime day = 0;
    if (!date.isEmpty() && TryStrToDate(date, day, FS_Date_Zevro_AreaCatalog()))
        fVersionDate = std::floor(day);
    const auto name = aArea.find("localized_name");
    if (name != aArea.end() && name->is_object())
        fName = name->contains("en") ? Text(*name, "en") : QStringLiteral("Unknown");
    const auto desc = aArea.find("localized_desc");
    if (desc != aArea.end() && desc->is_object()) {
        fDescr_NL = Text(*desc, "nl");
        fDescr_EN = Text(*desc, "en");
        fDescr_DE = Text(*desc, "de");
        fDescr_FR = Text(*desc, "fr");
    }
    const auto notes = aArea.find("version_desc");
    if (notes != aArea.end() && notes->is_object()) {
        fVersion_NL = Text(*notes, "nl");
        fVersion_EN = Text(*notes, "en");
        fVersion_DE = Text(*notes, "de");
        fVersion_FR = Text(*notes, "fr");
    }
    // An area without this member keeps OutlineValid true with an empty outline; only a text that
    // fails to decode sets it to false.
    const auto polygon = aArea.find("encoded_polygon");
    if (polygon != aArea.end() && polygon->is_string()) {
        try {
            fPolygon = DecodePolyline(QString::fromStdString(polygon->get<std::string>()));
        } catch (const EPolylineError& e) {
            fPolygon.clear();
            fOutlineValid = false;
            LogError(Format(QStringLiteral("TRemoteAreaCatalogItem.FromJSON - area %d outline refused: %s"),
                            {fID, e.Message()}));
        }
    }
    return true;
}

void TRemoteAreaCatalog::SetMapAreasURL(const QString& aURL) {
    // "maps/list.json" gives "maps/", and "list.json" gives an empty base.
    const qsizetype slash = aURL.lastIndexOf(u'/');
    fURL = slash < 0 ? QString() : aURL.left(slash + 1);
}

bool TRemoteAreaCatalog::FromJSON(const QString& aJSON) {
    // Clearing comes first, so a failed read does not leave the previous list behind. It also
    // destroys the old items: pointers obtained from ItemByID or Items end here.
    fItems.clear();
    fRejectedIDs.clear();
    QString text = aJSON;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const auto onError = [&](const QString& aMessage) {
        LogError(Format(QStringLiteral("TRemoteAreaCatalog.FromJSON - %s"), {aMessage}));
        LogError(aJSON);
    };
    TJSONValue root;
    if (!TryParseJSONValue(text, root, onError))
        return false;
    // The tree in root no longer shows repeated names, hence a second pass over the text. Its
    // return value is not needed, because Duplicate carries the finding.
    TDuplicateKeyCheck check;
    TJSONValue::sax_parse(text.toStdString(), &check);
    if (!check.Duplicate.isEmpty()) {
        onError(Format(QStringLiteral("duplicate member \"%s\""), {check.Duplicate}));
        return false;
    }
    if (!root.is_object()) {
        LogError(QStringLiteral("TRemoteAreaCatalog.FromJSON - root is not a JSON object"));
        return false;
    }
    for (const auto& [country, areas] : root.items()) {
        if (!areas.is_array())
            continue;
        for (const auto& area : areas) {
            if (!area.is_object())
                continue;
            auto item = std::make_unique<TRemoteAreaCatalogItem>(QString::fromStdString(country));
            item->SetURL(fURL);
            QString reason;
            // A throw from the item passes through this loop and leaves the areas read so far in
            // fItems, so a caller that catches it must not take the list as complete.
            if (!item->FromJSON(area, reason)) {
                LogError(Format(QStringLiteral("TRemoteAreaCatalog.FromJSON - area %d of %s left out: %s"),
                                {item->ID(), QString::fromStdString(country), reason}));
                if (item->ID() >= 0)
                    fRejectedIDs.insert(item->ID());
                continue;
            }
            fItems.push_back(std::move(item));
        }
    }
    return true;
}

TRemoteAreaCatalogItem* TRemoteAreaCatalog::ItemByID(std::int32_t aID) const {
    // If two areas share an id, the first in the list is returned. The list keeps ownership; a
    // rejected area gives null.
    for (const auto& item : fItems)
        if (item->ID() == aID)
            return item.get();
    return nullptr;
}
