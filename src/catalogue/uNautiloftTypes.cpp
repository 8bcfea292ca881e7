/*
 * Fills the catalogue from GeoJSON, a stream or a file, writes it back, and answers filter and tag
 * queries on it. The catalogue's methods drive the item methods of the same name: each feature or
 * record becomes a fresh item that joins the list only once it has been read. File calls check the
 * leading strings first, then pass an open file to the stream methods, which CopyFrom also uses
 * through a memory buffer. The stream holds no field names, so writer and reader must keep the
 * same order. Failures surface as numbered errors through OnError.
 */
#include "uNautiloftTypes.h"

#include "uAtomicFile.h"
#include "uDelimitedText.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uMainThread.h"
#include "uNautiloftFilters.h"
#include "uProductFields.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// These open a catalogue file in the order marker, type, version marker. Changing either of the
// first two makes existing files fail IsValidFile; changing the third makes GetFileVersion return
// -1 for them.
const QString cTypeMarker = QStringLiteral("#type#");
const QString cFileType = QStringLiteral("nlfcat");
const QString cVersionMarker = QStringLiteral("#ver#");

// The smallest item record: version, four strings, two prices, tags, the type word and the
// geometry's base part (word, bounds, centre).
constexpr std::int32_t cMinItemBytes = 4 + 4 * 4 + 2 * 8 + 4 + 4 + (4 + 16 + 8);

// A missing key and a value of another type look the same to the caller: false, with aValue left
// as it was.
bool TryGetString(const TJSONValue& aObject, const char* aKey, QString& aValue) {
    const auto it = aObject.find(aKey);
    if (it == aObject.end() || !it->is_string())
        return false;
    aValue = QString::fromStdString(it->get<std::string>());
    return true;
}

// The geometry kinds that a product may have; the others have no class here.
bool IsProductGeometry(TGeometryType aType) {
    switch (aType) {
    case TGeometryType::gtPoint:
    case TGeometryType::gtMultiPoint:
    case TGeometryType::gtLineString:
    case TGeometryType::gtMultiLineString:
    case TGeometryType::gtPolygon:
    case TGeometryType::gtMultiPolygon:
    case TGeometryType::gtGeometryCollection:
        return true;
    default:
        return false;
    }
}

// Line kinds count here too: these four are the kinds whose failed JSON read falls back to the
// empty geometry and which need separate treatment in version 0 records.
bool IsPointKind(TGeometryType aType) {
    return aType == TGeometryType::gtPoint || aType == TGeometryType::gtMultiPoint ||
           aType == TGeometryType::gtLineString || aType == TGeometryType::gtMultiLineString;
}

// Reads the two leading strings of a file; false when it cannot be read that far.
bool ReadLeadingStrings(const QString& aFilename, int aCount, QStringList& aStrings, std::int32_t* aVersion) {
    QFile file(aFilename);
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError(file.errorString());
    for (int i = 0; i < aCount; ++i)
        aStrings.append(ReadString(file));
    if (aVersion)
        *aVersion = ReadInteger(file);
    return true;
}

} // namespace

// ---- TCatalogItem ----

TCatalogItem::TCatalogItem() : fGeometry(std::make_unique<TGeometryCustom>()) {}

TCatalogItem::~TCatalogItem() = default;

void TCatalogItem::Error(std::int32_t aCode, const QString& aMessage) {
    if (fOnError)
        fOnError(this, aCode, aMessage);
}

// The reset comes first so that a reused item keeps no product data or shape from an earlier
// feature. False means no properties object, no geometry object or no usable type word; a single
// missing property is only reported, and the item is kept.
bool TCatalogItem::FromJSON(const TJSONValue& aFeature) {
    fID.clear();
    fName.clear();
    fURL.clear();
    fProductPromotion.clear();
    fPrice = -1;
    fListPrice = -1;
    fTags.clear();
    fGeometry = std::make_unique<TGeometryCustom>();

    const QString notFound = QStringLiteral("TCatalogItem.FromJSON - '%s' not found");
    // Also serves as the callback of ReadProductProperties, so a price that is absent or not a
    // number arrives here as code 18 with the key "productprice".
    auto missing = [&](std::int32_t aCode, const char* aKey) {
        Error(aCode, Format(notFound, {QString::fromLatin1(aKey)}));
    };
    if (!aFeature.is_object() || !aFeature.contains("properties") || !aFeature["properties"].is_object()) {
        missing(13, "properties");
        return false;
    }
    const TProductProperties p = ReadProductProperties(aFeature["properties"],
                                                       {{TProductField::pfID, 14},
                                                        {TProductField::pfName, 15},
                                                        {TProductField::pfURL, 16},
                                                        {TProductField::pfPromotion, 17},
                                                        {TProductField::pfPrice, 18},
                                                        {TProductField::pfListPrice, 19},
                                                        {TProductField::pfFilterTags, 20}},
                                                       missing);
    fID = p.ID;
    fName = p.Name;
    fURL = p.URL;
    fProductPromotion = p.Promotion;
    fPrice = p.Price;
    fListPrice = p.ListPrice;
    fTags = p.Tags;

    if (!aFeature.contains("geometry") || !aFeature["geometry"].is_object()) {
        missing(21, "geometry");
        return false;
    }
    const TJSONValue& geometry = aFeature["geometry"];
    QString word;
    if (!TryGetString(geometry, "type", word)) {
        missing(22, "geometry,type");
        return false;
    }
    const TGeometryType type = TGeometryTypeHelper::FromString(word);
    // An empty type word passes this test and becomes gtNone below; only a non-empty word of
    // another kind is refused.
    if (!word.isEmpty() && !IsProductGeometry(type)) {
        Error(23,
              Format(QStringLiteral("TCatalogItem.FromJSON - unknown 'geometry.type' found: %s"), {word}));
        return false;
    }
    fGeometry = TGeometryCustom::CreateOfType(word.isEmpty() ? TGeometryType::gtNone : type);
    fGeometry->SetOnError(fOnError);
    const bool read = fGeometry->FromJSON(geometry);
    fGeometry->SetOnError({});
    // A point or line that cannot be read is swapped for a new empty geometry, while a polygon or
    // collection keeps the object its own read left. The result is true in both cases, so the
    // product stays in the catalogue even without a usable shape.
    if (!read && IsPointKind(type))
        fGeometry = std::make_unique<TGeometryCustom>();
    return true;
}

// LoadFromStream must read in exactly this order, promotion before URL included. The leading 1
// tells it that point and line kinds carry coordinates. Map visibility, the tag object and the
// error handler are not part of the record.
void TCatalogItem::SaveToStream(TStream& aStream) const {
    WriteInteger(aStream, 1);
    WriteString(aStream, fID);
    WriteString(aStream, fName);
    WriteString(aStream, fProductPromotion);
    WriteString(aStream, fURL);
    WriteDouble(aStream, fPrice);
    WriteDouble(aStream, fListPrice);
    WriteString(aStream, JoinDelimitedText(fTags));
    WriteString(aStream, TGeometryTypeHelper::ToString(fGeometry->_type()));
    fGeometry->SaveToStream(aStream);
}

void TCatalogItem::LoadFromStream(TStream& aStream) {
    // Set before the first read, so that an exception further down leaves the empty geometry and
    // not the shape of an earlier record.
    fGeometry = std::make_unique<TGeometryCustom>();
    fVersion = ReadInteger(aStream);
    fID = ReadString(aStream);
    fName = ReadString(aStream);
    fProductPromotion = ReadString(aStream);
    fURL = ReadString(aStream);
    fPrice = ReadDouble(aStream);
    fListPrice = ReadDouble(aStream);
    fTags = SplitDelimitedText(ReadString(aStream));
    const QString word = ReadString(aStream);
    const TGeometryType type = TGeometryTypeHelper::FromString(word);
    if (fVersion <= 0 && IsPointKind(type)) {
        // Records of version 0 stored no coordinates for these kinds.
        auto empty = std::make_unique<TGeometryCustom>();
        // Read only to move the stream past the base part; without this the next record would be
        // read from the middle of this one.
        empty->LoadFromStream(aStream);
        fGeometry = std::make_unique<TGeometryCustom>();
        return;
    }
    // An empty word or "NONE" in any letter case is a valid record without a shape, so it must not
    // reach the branch below, which gives up on the stream.
    const bool none = word.isEmpty() || word.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0;
    if (!none && !IsProductGeometry(type)) {
        const QString message =
            Format(QStringLiteral("TCatalogItem.LoadFromStream - unknown 'geometry.type' found: %s"), {word});
        Error(24, message);
        // The body's layout is unknown, so nothing after it can be read.
        throw EReadError(message);
    }
    auto geometry = TGeometryCustom::CreateOfType(none ? TGeometryType::gtNone : type);
    geometry->LoadFromStream(aStream);
    fGeometry = std::move(geometry);
}

std::unique_ptr<TCatalogItem> TCatalogItem::Clone() const {
    auto clone = std::make_unique<TCatalogItem>();
    clone->CopyFrom(this);
    return clone;
}

// Copies by writing the source to memory and reading it back, so this item's own handler, tag
// object and map visibility stay as they are. The version becomes 1, whatever the source had. A
// null source or the item itself changes nothing.
void TCatalogItem::CopyFrom(const TCatalogItem* aCatalogItem) {
    if (aCatalogItem == nullptr || aCatalogItem == this)
        return;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    aCatalogItem->SaveToStream(buffer);
    buffer.seek(0);
    LoadFromStream(buffer);
}

bool TCatalogItem::IsTagged(const QString& aTag) const {
    return fTags.contains(aTag, Qt::CaseInsensitive);
}

// ---- TCatalogItems ----

TCatalogItems::TCatalogItems() : fProductTags(std::make_unique<TProductTags>()) {}

TCatalogItems::~TCatalogItems() = default;

TCatalogItem& TCatalogItems::Add(std::unique_ptr<TCatalogItem> aItem) {
    fItems.push_back(std::move(aItem));
    return *fItems.back();
}

// An index past the end is ignored. Pointers to the removed item from AsList, Filtered or ItemByID
// must not be used afterwards.
void TCatalogItems::Delete(std::size_t aIndex) {
    if (aIndex < fItems.size())
        fItems.erase(fItems.begin() + static_cast<std::ptrdiff_t>(aIndex));
}

TCatalogItemList TCatalogItems::AsList() const {
    TCatalogItemList list;
    list.reserve(fItems.size());
    for (const auto& item : fItems)
        list.push_back(item.get());
    return list;
}

// Null is replaced by an empty list, because ProductTags() dereferences the pointer without a
// test.
void TCatalogItems::SetProductTags(std::unique_ptr<TProductTags> aValue) {
    fProductTags = aValue ? std::move(aValue) : std::make_unique<TProductTags>();
}

// The new order stays in memory even when saving fails; a catalogue without a file name reports
// error 60 here.
void TCatalogItems::SetSortOrder(TSortOrder aValue) {
    fSortOrder = aValue;
    SaveToFile(fFilename);
}

void TCatalogItems::Error(std::int32_t aCode, const QString& aMessage) {
    if (!fOnError)
        return;
    // Without an application object there is no Qt event loop to run a queued call, so the handler
    // is then called directly on the current thread.
    if (IsMainThread() || QCoreApplication::instance() == nullptr) {
        fOnError(this, aCode, aMessage);
        return;
    }
    // The catalogue may be gone by the time the call runs: the handler gets no Sender then.
    QueueToMain([handler = fOnError, aCode, aMessage] {
        RunLogged("TCatalogItems.Error", [&] { handler(nullptr, aCode, aMessage); });
    });
}

// The viewer count, sort order, last update, filtered total and error handler survive. The items
// are freed, so item pointers taken earlier are no longer valid.
void TCatalogItems::Clear() {
    fVersion = -1;
    fName.clear();
    fFilename.clear();
    fProductTags->ClearAll();
    fItems.clear();
}

// Stops at zero: a surplus call would otherwise leave -1, which HasViewers would count as being
// viewed.
void TCatalogItems::EndView() {
    if (fViewers > 0)
        --fViewers;
}

// The source is written out in full before Clear, so a failure there (error 1) leaves this
// catalogue untouched. A later failure (error 2) leaves it with what was read up to the damage.
// Clear also empties the file name, which the stream does not carry.
void TCatalogItems::CopyFrom(const TCatalogItems* aCatalog) {
    if (aCatalog == nullptr || aCatalog == this)
        return;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    try {
        aCatalog->SaveToStream(buffer);
    } catch (const std::exception&) {
        LogCurrentException("TCatalogItems.CopyFrom");
        Error(1, QStringLiteral("TCatalogItems.CopyFrom - error reading source"));
        return;
    }
    Clear();
    buffer.seek(0);
    try {
        LoadFromStream(buffer);
    } catch (const std::exception&) {
        LogCurrentException("TCatalogItems.CopyFrom");
        Error(2, QStringLiteral("TCatalogItems.CopyFrom - error writing destination"));
    }
}

// Resets the name and tags but appends the features to the items already held. A bad feature is
// reported and skipped, so true can come with fewer items than features, or with none.
bool TCatalogItems::FromJSON(const TJSONValue& aGeojson) {
    fName.clear();
    fProductTags->ClearAll();
    const QString notFound = QStringLiteral("TCatalogItems.FromJSON - '%s' not found");
    if (!aGeojson.is_object() || !aGeojson.contains("properties") || !aGeojson["properties"].is_object()) {
        Error(3, Format(notFound, {QStringLiteral("properties")}));
        return false;
    }
    if (!TryGetString(aGeojson["properties"], "name", fName)) {
        Error(4, Format(notFound, {QStringLiteral("geojson.properties.name")}));
        return false;
    }
    if (!aGeojson.contains("features") || !aGeojson["features"].is_array()) {
        Error(5, Format(notFound, {QStringLiteral("features")}));
        return false;
    }
    for (const TJSONValue& feature : aGeojson["features"]) {
        QString type;
        if (!feature.is_object() || !TryGetString(feature, "type", type)) {
            Error(6, Format(notFound, {QStringLiteral("type")}));
            continue;
        }
        if (type.compare(QLatin1String("Feature"), Qt::CaseInsensitive) != 0) {
            Error(7, Format(notFound, {QStringLiteral("Feature")}));
            continue;
        }
        auto item = std::make_unique<TCatalogItem>();
        // The item's errors go straight to the handler on this thread with the item as sender,
        // unlike error 63 below, which takes the catalogue's own route.
        item->SetOnError(fOnError);
        if (item->FromJSON(feature)) {
            Add(std::move(item));
        } else {
            Error(63, QStringLiteral("Error processing feature"));
        }
    }
    fLastUpdate = NowLocal();
    fSortOrder = TSortOrder::soAZ;
    EnableTags();
    return true;
}

// Only turns tags on. One product with the exact value is enough, and letter case counts: an item
// tagged "Red" does not enable the value "red", although IsTagged("red") is true for it.
void TCatalogItems::EnableTags() {
    for (const auto& tag : *fProductTags) {
        if (tag->Enabled())
            continue;
        for (const auto& item : fItems)
            if (item->Tags().contains(tag->Value(), Qt::CaseSensitive)) {
                tag->SetEnabled(true);
                break;
            }
    }
}

// Add does not check for duplicate IDs; when two items share one, the first in catalogue order is
// returned.
TCatalogItem* TCatalogItems::ItemByID(const QString& aID) const {
    for (const auto& item : fItems)
        if (item->ID() == aID)
            return item.get();
    return nullptr;
}

// The result points to items the catalogue owns and must not outlive them. With 10 items, a first
// filter that passes 4 and a second that passes 1 of those, TotalFiltered becomes 1.
std::unique_ptr<TCatalogItemList> TCatalogItems::Filtered(const std::vector<TCustomFilter*>& aFilters) {
    const TCatalogItemList all = AsList();
    std::unique_ptr<TCatalogItemList> result;
    if (aFilters.empty()) {
        result = std::make_unique<TCatalogItemList>(all);
    } else {
        result = aFilters.front()->Filter(&all);
        for (std::size_t i = 1; i < aFilters.size(); ++i)
            result = aFilters[i]->Filter(result.get());
    }
    if (!result)
        result = std::make_unique<TCatalogItemList>();
    fTotalFiltered = static_cast<std::int32_t>(result->size());
    return result;
}

// A missing file or one with other leading strings gives a plain false; only a failure to open or
// read it reports error 9.
bool TCatalogItems::IsValidFile(const QString& aFilename) {
    if (!QFileInfo::exists(aFilename))
        return false;
    try {
        QStringList strings;
        ReadLeadingStrings(aFilename, 2, strings, nullptr);
        return strings[0] == cTypeMarker && strings[1] == cFileType;
    } catch (const std::exception&) {
        Error(9, Format(QStringLiteral("TCatalogItems.IsValidFile - Invalid filetype %s"), {aFilename}));
        return false;
    }
}

// Files written by SaveToStream give 0, so failure must be tested as -1, not as zero.
std::int32_t TCatalogItems::GetFileVersion(const QString& aFilename) {
    if (!IsValidFile(aFilename))
        return -1;
    try {
        QStringList strings;
        std::int32_t version = -1;
        ReadLeadingStrings(aFilename, 3, strings, &version);
        return strings[2] == cVersionMarker ? version : -1;
    } catch (const std::exception&) {
        Error(8,
              Format(QStringLiteral("TCatalogItems.GetFileVersion - Invalid fileversion %s"), {aFilename}));
        return -1;
    }
}

void TCatalogItems::LoadFromFile(const QString& aFilename) {
    // Checked before Clear, so a refused file leaves the catalogue in memory as it was.
    if (!IsValidFile(aFilename))
        return;
    Clear();
    // Must follow Clear, which empties it. The name stays even when the read below fails with
    // error 10.
    fFilename = aFilename;
    try {
        QFile file(aFilename);
        if (!file.open(QIODevice::ReadOnly))
            throw EReadError(file.errorString());
        LoadFromStream(file);
    } catch (const std::exception&) {
        LogCurrentException("TCatalogItems.LoadFromFile");
        Error(10, Format(QStringLiteral("TCatalogItems.LoadFromFile - Error loading %s"), {aFilename}));
    }
}

void TCatalogItems::SaveToFile(const QString& aFilename) {
    // Saving under another name does not change fFilename, so later saves without a name still go
    // to the earlier file.
    const QString target = aFilename.isEmpty() ? fFilename : aFilename;
    if (target.isEmpty()) {
        Error(60, QStringLiteral("TCatalogItems.SaveToFile - filename is empty"));
        return;
    }
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir(folder).exists()) {
        Error(59,
              Format(QStringLiteral("TCatalogItems.SaveToFile - directory does not exist (%s)"), {folder}));
        return;
    }
    TAtomicFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        Error(11, QStringLiteral("TCatalogItems.SaveToFile - unable to create stream"));
        return;
    }
    try {
        SaveToStream(file);
        // A failed commit is raised into the catch below, so it cancels the file and reports error
        // 12 just as a failed write does.
        if (!file.Commit())
            throw EWriteError(file.ErrorText());
        fVersion = 0;
    } catch (const std::exception&) {
        LogCurrentException("TCatalogItems.SaveToFile");
        file.Cancel();
        Error(12, QStringLiteral("TCatalogItems.SaveToFile - unable to save stream"));
    }
}

// The 0 is the version of the catalogue layout, separate from the 1 that starts each item record.
// The item count precedes the items because no end mark follows them.
void TCatalogItems::SaveToStream(TStream& aStream) const {
    WriteString(aStream, cTypeMarker);
    WriteString(aStream, cFileType);
    WriteString(aStream, cVersionMarker);
    WriteInteger(aStream, 0);
    WriteString(aStream, TSortOrderHelper::ToString(fSortOrder));
    WriteString(aStream, fName);
    WriteDateTime(aStream, fLastUpdate);
    fProductTags->SaveToStream(aStream);
    WriteInteger(aStream, static_cast<std::int32_t>(fItems.size()));
    for (const auto& item : fItems)
        item->SaveToStream(aStream);
}

// Appends to the items already held; LoadFromFile and CopyFrom call Clear first to get a
// replacement.
void TCatalogItems::LoadFromStream(TStream& aStream) {
    ReadString(aStream); // "#type#"
    ReadString(aStream); // "nlfcat"
    ReadString(aStream); // "#ver#"
    fVersion = ReadInteger(aStream);
    fSortOrder = TSortOrderHelper::FromString(ReadString(aStream));
    fName = ReadString(aStream);
    fLastUpdate = ReadDateTime(aStream);
    fProductTags->LoadFromStream(aStream);
    // The minimum adds up to 4 + 16 + 16 + 4 + 4 + 28 = 72 bytes and has to follow any change to
    // the item record.
    const std::int32_t count = ReadCount(aStream, cMinItemBytes);
    for (std::int32_t i = 0; i < count; ++i) {
        auto item = std::make_unique<TCatalogItem>();
        // Lent for the read, so that an unknown geometry word can report error 24 before its
        // exception ends the load.
        item->SetOnError(fOnError);
        item->LoadFromStream(aStream);
        item->SetOnError({});
        // Only a whole record joins the catalogue; a damaged one ends the read above.
        Add(std::move(item));
    }
}
