#include "uUpdateObjects.h"

#include "uAtomicFile.h"
#include "uFormat.h"
#include "uJSONUtils.h"
#include "uTextDecoding.h"

#include <QDateTime>
#include <QFile>

#include <nlohmann/json.hpp>

namespace {

using TJSON = nlohmann::ordered_json;

// A transparent 1 x 1 PNG: the picture of a catalogue item until the server sends one.
const char* const cEmptyPictureBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";

const char* const cActionNames[] = {"faNone", "faOverwrite", "faBackup"};

std::string Utf8(const QString& aText) {
    return aText.toStdString();
}

QString Text(const TJSON& aObject, const char* aKey) {
    const auto it = aObject.find(aKey);
    if (it == aObject.end() || it->is_null())
        return QString();
    if (!it->is_string())
        throw EQuillError(Format("catalog: \"%s\" is no text", {QString::fromLatin1(aKey)}));
    return QString::fromStdString(it->get<std::string>());
}

std::int32_t Integer(const TJSON& aObject, const char* aKey) {
    const auto it = aObject.find(aKey);
    if (it == aObject.end() || it->is_null())
        return 0;
    if (!it->is_number_integer())
        throw EQuillError(Format("catalog: \"%s\" is no integer", {QString::fromLatin1(aKey)}));
    const std::int64_t v = it->get<std::int64_t>();
    if (v < INT32_MIN || v > INT32_MAX)
        throw EQuillError(Format("catalog: \"%s\" is out of range", {QString::fromLatin1(aKey)}));
    return static_cast<std::int32_t>(v);
}

TFileAction Action(const TJSON& aObject) {
    const auto it = aObject.find("action");
    if (it == aObject.end() || it->is_null())
        return TFileAction::faOverwrite;
    if (it->is_number_integer()) {
        const std::int64_t v = it->get<std::int64_t>();
        if (v >= 0 && v <= 2)
            return static_cast<TFileAction>(v);
    } else if (it->is_string()) {
        for (int i = 0; i < 3; ++i)
            if (it->get<std::string>() == cActionNames[i])
                return static_cast<TFileAction>(i);
    }
    throw EQuillError(QStringLiteral("catalog: unknown \"action\""));
}

QString DateToISO(TDateTime aValue) {
    return DateTimeToQt(aValue, Qt::LocalTime).toUTC().toString(Qt::ISODateWithMs);
}

TDateTime DateFromISO(const QString& aText) {
    if (aText.isEmpty())
        return 0;
    QDateTime dt = QDateTime::fromString(aText, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(aText, Qt::ISODate);
    if (!dt.isValid())
        throw EQuillError(Format("catalog: \"%s\" is no date", {aText}));
    if (dt.timeSpec() == Qt::LocalTime) // no zone given: the writer's dates are UTC
        dt.setTimeSpec(Qt::UTC);
    return DateTimeFromQt(dt.toLocalTime());
}

} // namespace

TFileCatalogItem::TFileCatalogItem()
    : fTitle(QStringLiteral("New dataset")), fPubDate(NowLocal()),
      fImageBase64(QString::fromLatin1(cEmptyPictureBase64)) {}

void TFileCatalogItem::Assign(const TFileCatalogItem& aSource) {
    fFilename = aSource.fFilename;
    fTitle = aSource.fTitle;
    fNotes = aSource.fNotes;
    fVersionMajor = aSource.fVersionMajor;
    fVersionMinor = aSource.fVersionMinor;
    fAction = aSource.fAction;
    fPubDate = aSource.fPubDate;
    fImageBase64 = aSource.fImageBase64;
    fLocalFile = aSource.fLocalFile;
    fTagObject = aSource.fTagObject;
}

TFileCatalogItem* TFileCatalog::Add(std::unique_ptr<TFileCatalogItem> aItem) {
    fItems.push_back(std::move(aItem));
    return fItems.back().get();
}

TFileCatalogItem* TFileCatalog::ItemByFilename(const QString& aFilename) const {
    for (const auto& item : fItems)
        if (item->fFilename.compare(aFilename, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

void TLocalCatalog::Assign(const TFileCatalog& aSource) {
    if (&aSource == this)
        return;
    std::vector<std::unique_ptr<TFileCatalogItem>> items;
    for (int i = 0; i < aSource.Count(); ++i) {
        auto copy = std::make_unique<TFileCatalogItem>();
        copy->Assign(*aSource.Item(i));
        items.push_back(std::move(copy));
    }
    fItems = std::move(items);
}

QString TLocalCatalog::ToJSON() const {
    TJSON items = TJSON::array();
    for (const auto& item : fItems) {
        TJSON o;
        o["filename"] = Utf8(item->fFilename);
        o["title"] = Utf8(item->fTitle);
        o["notes"] = Utf8(item->fNotes);
        o["versionMajor"] = item->fVersionMajor;
        o["versionMinor"] = item->fVersionMinor;
        o["action"] = cActionNames[static_cast<int>(item->fAction)];
        o["pubDate"] = Utf8(DateToISO(item->fPubDate));
        o["imageBase64"] = Utf8(item->fImageBase64);
        o["localFile"] = Utf8(item->fLocalFile);
        items.push_back(std::move(o));
    }
    TJSON root;
    root["items"] = std::move(items);
    root["allowLocalFiles"] = fAllowLocalFiles;
    root["filename"] = Utf8(fFilename);
    return QString::fromStdString(root.dump(2));
}

void TLocalCatalog::FromJSON(const QString& aJSON) {
    TJSON root;
    QString error = QStringLiteral("JSON parse error: empty text");
    if (!TryParseJSONValue(aJSON, root, [&error](const QString& aMessage) { error = aMessage; }))
        throw EQuillError(Format("catalog: %s", {error}));
    if (!root.is_object())
        throw EQuillError(QStringLiteral("catalog: no JSON object"));
    std::vector<std::unique_ptr<TFileCatalogItem>> items;
    if (const auto it = root.find("items"); it != root.end() && !it->is_null()) {
        if (!it->is_array())
            throw EQuillError(QStringLiteral("catalog: \"items\" is no array"));
        for (const TJSON& o : *it) {
            if (!o.is_object())
                throw EQuillError(QStringLiteral("catalog: an item is no object"));
            auto item = std::make_unique<TFileCatalogItem>();
            item->fFilename = Text(o, "filename");
            item->fTitle = Text(o, "title");
            item->fNotes = Text(o, "notes");
            item->fVersionMajor = Integer(o, "versionMajor");
            item->fVersionMinor = Integer(o, "versionMinor");
            item->fAction = Action(o);
            item->fPubDate = DateFromISO(Text(o, "pubDate"));
            item->fImageBase64 = Text(o, "imageBase64");
            item->fLocalFile = Text(o, "localFile");
            items.push_back(std::move(item));
        }
    }
    bool allowLocal = false;
    if (const auto it = root.find("allowLocalFiles"); it != root.end() && !it->is_null()) {
        if (!it->is_boolean())
            throw EQuillError(QStringLiteral("catalog: \"allowLocalFiles\" is no Boolean"));
        allowLocal = it->get<bool>();
    }
    const QString filename = Text(root, "filename");
    fItems = std::move(items);
    fAllowLocalFiles = allowLocal;
    fFilename = filename;
}

void TLocalCatalog::SaveAsJSON() const {
    // UTF-8, so titles and notes in any script survive (the old code-page form lost them).
    QString error = QStringLiteral("No file name");
    if (fFilename.isEmpty() || !WriteFileAtomically(fFilename, ToJSON().toUtf8(), &error))
        throw EQuillError(Format("Cannot write catalog %s: %s", {fFilename, error}));
}

void TLocalCatalog::LoadFromJSONFile(const QString& aFilename) {
    QFile file(aFilename);
    if (!file.open(QIODevice::ReadOnly))
        throw EQuillError(Format("Cannot read catalog %s: %s", {aFilename, file.errorString()}));
    FromJSON(DecodeTextBytes(file.readAll()));
}
