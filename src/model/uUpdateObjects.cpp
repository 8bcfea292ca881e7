/*
 * Turns three kinds of published data, an app notice, a short message and a catalogue of files,
 * into JSON and into a binary stream and back. The stream has no field names, so each load must
 * read exactly the order its save writes. The JSON readers of whole objects collect their values
 * first and assign them at the end, so text that raises an error leaves the object as it was. A
 * catalogue owns its items and hands out bare pointers to them; the local catalogue adds its own
 * file name and is written to and read from disk.
 */
#include "uUpdateObjects.h"

#include "uAtomicFile.h"
#include "uFormat.h"
#include "uTextDecoding.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

const QString cDefaultImageBase64 = QStringLiteral(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVQYV2P4//8/AwAI/AL+iF8G4AAAAABJRU5ErkJggg==");

namespace {

// Only the setters come through here; the loaders assign the text they read.
QString ImageOrDefault(const QString& aValue) {
    return aValue.isEmpty() ? cDefaultImageBase64 : aValue;
}

// The smallest stored catalogue item: six empty strings, two integers and a date.
constexpr std::int32_t cMinStoredItemBytes = 6 * 4 + 2 * 4 + 8;

// The JSON form names every value, faNone included.
QString ActionName(TFileAction aValue) {
    return aValue == TFileAction::faNone ? QStringLiteral("faNone") : TFileActionHelper::ToString(aValue);
}

} // namespace

QString TFileActionHelper::ToString(TFileAction aValue) {
    // Has no text for faNone: the stream stores the empty string for it, which FromString turns
    // back into faNone. JSON goes through ActionName instead, which writes the name.
    switch (aValue) {
    case TFileAction::faOverwrite:
        return QStringLiteral("faOverwrite");
    case TFileAction::faBackup:
        return QStringLiteral("faBackup");
    case TFileAction::faNone:
        break;
    }
    return QString();
}

TFileAction TFileActionHelper::FromString(const QString& aText) {
    // The comparison is exact and every unknown text ends as faNone. A caller that must tell a
    // wrong name from a real "faNone" has to check for that itself, as ReadJSON does.
    if (aText == QLatin1String("faOverwrite"))
        return TFileAction::faOverwrite;
    if (aText == QLatin1String("faBackup"))
        return TFileAction::faBackup;
    return TFileAction::faNone;
}

// ---------------------------------------------------------------------------------------------

TApp::TApp() : fDate(NowLocal()), fImageBase64(cDefaultImageBase64) {}

void TApp::SetImageBase64(const QString& aValue) {
    fImageBase64 = ImageOrDefault(aValue);
}

QString TApp::AsJSON() const {
    using namespace ObjectJSON;
    // The keys are the stored format, "uRL" with its odd case included, and FromJSON looks for the
    // same spelling.
    return Object({{"title", String(fTitle)},
                   {"body", String(fBody)},
                   {"date", Date(fDate)},
                   {"versionMajor", Integer(fVersionMajor)},
                   {"versionMinor", Integer(fVersionMinor)},
                   {"highPriority", Boolean(fHighPriority)},
                   {"uRL", String(fURL)},
                   {"imageBase64", String(fImageBase64)}});
}

void TApp::FromJSON(const QString& aJSON) {
    const TJSONDocument doc = ObjectJSON::Parse(aJSON);
    const TObjectJSONReader r(doc);
    // A scratch object takes the values, each with this object's present value as the fallback.
    // The fields are assigned only after the last read, so a value that raises an error cannot
    // leave a mix of old and new.
    TApp read;
    read.fTitle = r.Text("title", fTitle);
    read.fBody = r.Text("body", fBody);
    read.fDate = r.Date("date", fDate);
    read.fVersionMajor = r.Integer("versionMajor", fVersionMajor);
    read.fVersionMinor = r.Integer("versionMinor", fVersionMinor);
    read.fHighPriority = r.Boolean("highPriority", fHighPriority);
    read.fURL = r.Text("uRL", fURL);
    read.fImageBase64 = r.Text("imageBase64", fImageBase64);
    fTitle = read.fTitle;
    fBody = read.fBody;
    fDate = read.fDate;
    fVersionMajor = read.fVersionMajor;
    fVersionMinor = read.fVersionMinor;
    fHighPriority = read.fHighPriority;
    fURL = read.fURL;
    fImageBase64 = read.fImageBase64;
}

void TApp::LoadFromStream(TStream* aStream, int aVersion) {
    (void)aVersion;
    if (!aStream)
        return;
    // The order is that of SaveToStream; a field added or moved in one must be added or moved in
    // the other. The version is ignored, so one layout serves all versions, and fields are
    // assigned as they are read, without the scratch object of FromJSON.
    fTitle = ReadString(*aStream);
    fBody = ReadString(*aStream);
    fDate = ReadDateTime(*aStream);
    fVersionMajor = ReadInteger(*aStream);
    fVersionMinor = ReadInteger(*aStream);
    fHighPriority = ReadBoolean(*aStream);
    fURL = ReadString(*aStream);
    fImageBase64 = ReadString(*aStream);
}

void TApp::SaveToStream(TStream* aStream) const {
    if (!aStream)
        return;
    WriteString(*aStream, fTitle);
    WriteString(*aStream, fBody);
    WriteDateTime(*aStream, fDate);
    WriteInteger(*aStream, fVersionMajor);
    WriteInteger(*aStream, fVersionMinor);
    WriteBoolean(*aStream, fHighPriority);
    WriteString(*aStream, fURL);
    WriteString(*aStream, fImageBase64);
}

// ---------------------------------------------------------------------------------------------

TMicroMessage::TMicroMessage()
    : fImageBase64(cDefaultImageBase64), fFromDate(NowLocal()), fToDate(fFromDate) {}

void TMicroMessage::SetImageBase64(const QString& aValue) {
    fImageBase64 = ImageOrDefault(aValue);
}

QString TMicroMessage::AsJSON() const {
    using namespace ObjectJSON;
    return Object({{"title", String(fTitle)},
                   {"imageBase64", String(fImageBase64)},
                   {"fromDate", Date(fFromDate)},
                   {"toDate", Date(fToDate)}});
}

void TMicroMessage::FromJSON(const QString& aJSON) {
    const TJSONDocument doc = ObjectJSON::Parse(aJSON);
    const TObjectJSONReader r(doc);
    // Read into locals for the same reason as in TApp: all four reads must succeed before the
    // first field changes.
    const QString title = r.Text("title", fTitle);
    const QString image = r.Text("imageBase64", fImageBase64);
    const TDateTime from = r.Date("fromDate", fFromDate);
    const TDateTime to = r.Date("toDate", fToDate);
    fTitle = title;
    fImageBase64 = image;
    fFromDate = from;
    fToDate = to;
}

void TMicroMessage::LoadFromStream(TStream* aStream, int aVersion) {
    (void)aVersion;
    if (!aStream)
        return;
    // Same order as SaveToStream below, whatever the version. A null stream leaves the message as
    // it is.
    fTitle = ReadString(*aStream);
    fImageBase64 = ReadString(*aStream);
    fFromDate = ReadDateTime(*aStream);
    fToDate = ReadDateTime(*aStream);
}

void TMicroMessage::SaveToStream(TStream* aStream) const {
    if (!aStream)
        return;
    WriteString(*aStream, fTitle);
    WriteString(*aStream, fImageBase64);
    WriteDateTime(*aStream, fFromDate);
    WriteDateTime(*aStream, fToDate);
}

// ---------------------------------------------------------------------------------------------

TFileCatalogItem::TFileCatalogItem()
    : fTitle(QStringLiteral("New dataset")), fPubDate(NowLocal()), fImageBase64(cDefaultImageBase64) {}

void TFileCatalogItem::Assign(const TFileCatalogItem& aSource) {
    // CopyFrom takes the published fields, and the two lines below add what belongs to this
    // machine and session. TFileCatalog::Assign uses CopyFrom alone, TLocalCatalog::Assign uses
    // this method.
    CopyFrom(&aSource);
    fLocalFile = aSource.fLocalFile;
    fTagObject = aSource.fTagObject;
}

void TFileCatalogItem::CopyFrom(const TFileCatalogItem* aItem) {
    // Null and the item itself are ignored. The local file and the tag object are left as they
    // are, so a published entry can be copied over a local one without losing them.
    if (!aItem || aItem == this)
        return;
    fFilename = aItem->fFilename;
    fTitle = aItem->fTitle;
    fNotes = aItem->fNotes;
    fVersionMajor = aItem->fVersionMajor;
    fVersionMinor = aItem->fVersionMinor;
    fAction = aItem->fAction;
    fPubDate = aItem->fPubDate;
    fImageBase64 = aItem->fImageBase64;
}

// Without anything to compare with, the item counts as newer; an item for another file never does.
// The versions are compared as two numbers, not as text: 1.10 is newer than 1.9 because 10 > 9,
// 2.0 is newer than 1.9 by its major number, and equal versions are not newer.
bool TFileCatalogItem::IsNewer(const TFileCatalogItem* aItem) const {
    if (!aItem)
        return true;
    if (fFilename.compare(aItem->fFilename, Qt::CaseInsensitive) != 0)
        return false;
    return fVersionMajor > aItem->fVersionMajor ||
           (fVersionMajor == aItem->fVersionMajor && fVersionMinor > aItem->fVersionMinor);
}

void TFileCatalogItem::SetImageBase64(const QString& aValue) {
    fImageBase64 = ImageOrDefault(aValue);
}

QString TFileCatalogItem::AsJSON() const {
    using namespace ObjectJSON;
    // The tag object is always written as null, and ReadJSON does not look for it.
    return Object({{"filename", String(fFilename)},
                   {"title", String(fTitle)},
                   {"notes", String(fNotes)},
                   {"versionMajor", Integer(fVersionMajor)},
                   {"versionMinor", Integer(fVersionMinor)},
                   {"action", String(ActionName(fAction))},
                   {"pubDate", Date(fPubDate)},
                   {"imageBase64", String(fImageBase64)},
                   {"localFile", String(fLocalFile)},
                   {"tagObject", Null()}});
}

// Assigns while it reads and can raise an error halfway. ReadList therefore calls it on a new
// item, which is dropped with the rest when that happens.
void TFileCatalogItem::ReadJSON(const TObjectJSONReader& aReader) {
    fFilename = aReader.Text("filename", fFilename);
    fTitle = aReader.Text("title", fTitle);
    fNotes = aReader.Text("notes", fNotes);
    fVersionMajor = aReader.Integer("versionMajor", fVersionMajor);
    fVersionMinor = aReader.Integer("versionMinor", fVersionMinor);
    // Without an "action" entry the present action stays.
    if (const TJSONDocument* action = aReader.Find("action")) {
        // The value name; the oldest catalogues held the ordinal number.
        if (action->is_string()) {
            // "faNone" is tested by itself because FromString also returns faNone for names it
            // does not know. A misspelt action thus raises an error instead of quietly becoming no
            // action.
            const QString token = QString::fromStdString(action->get<std::string>());
            if (token == QLatin1String("faNone"))
                fAction = TFileAction::faNone;
            else if (TFileActionHelper::FromString(token) != TFileAction::faNone)
                fAction = TFileActionHelper::FromString(token);
            else
                throw EQuillError(Format("JSON: \"action\" %s is no file action", {token}));
        } else if (action->is_number_integer() && action->get<std::int64_t>() >= 0 &&
                   action->get<std::int64_t>() <= 2) {
            // The range is checked before the cast, so -1 or 3 does not become a value outside the
            // enumeration but ends in the error below. So does 1.0, which JSON parsing keeps as a
            // floating-point number.
            fAction = static_cast<TFileAction>(action->get<std::int64_t>());
        } else {
            throw EQuillError(QStringLiteral("JSON: \"action\" is no file action"));
        }
    }
    fPubDate = aReader.Date("pubDate", fPubDate);
    fImageBase64 = aReader.Text("imageBase64", fImageBase64);
    fLocalFile = aReader.Text("localFile", fLocalFile);
}

void TFileCatalogItem::LoadFromStream(TStream* aStream, int aVersion) {
    (void)aVersion;
    if (!aStream)
        return;
    fFilename = ReadString(*aStream);
    fTitle = ReadString(*aStream);
    fNotes = ReadString(*aStream);
    fVersionMajor = ReadInteger(*aStream);
    fVersionMinor = ReadInteger(*aStream);
    // The action is stored by name. An unknown name is read as faNone here, whereas ReadJSON
    // raises an error for it.
    fAction = TFileActionHelper::FromString(ReadString(*aStream));
    fPubDate = ReadDateTime(*aStream);
    fImageBase64 = ReadString(*aStream);
    fLocalFile = ReadString(*aStream);
}

void TFileCatalogItem::SaveToStream(TStream* aStream) const {
    if (!aStream)
        return;
    // Six strings, two integers and a date for each item. cMinStoredItemBytes is worked out from
    // this list, so a change of the stored fields must change that constant as well.
    WriteString(*aStream, fFilename);
    WriteString(*aStream, fTitle);
    WriteString(*aStream, fNotes);
    WriteInteger(*aStream, fVersionMajor);
    WriteInteger(*aStream, fVersionMinor);
    WriteString(*aStream, TFileActionHelper::ToString(fAction));
    WriteDateTime(*aStream, fPubDate);
    WriteString(*aStream, fImageBase64);
    WriteString(*aStream, fLocalFile);
}

// ---------------------------------------------------------------------------------------------

TFileCatalogItem* TFileCatalog::Add(std::unique_ptr<TFileCatalogItem> aItem) {
    // The vector holds pointers, so the returned item keeps its address when the vector grows or
    // AsJSON sorts it.
    fItems.push_back(std::move(aItem));
    return fItems.back().get();
}

TFileCatalogItem* TFileCatalog::ItemByFilename(const QString& aFilename) const {
    // Ignores case, as IsNewer does, and returns the first match. ItemByLocalFilename below
    // compares exactly.
    for (const auto& item : fItems)
        if (item->fFilename.compare(aFilename, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

TFileCatalogItem* TFileCatalog::ItemByLocalFilename(const QString& aFilename) const {
    for (const auto& item : fItems)
        if (item->fLocalFile == aFilename)
            return item.get();
    return nullptr;
}

void TFileCatalog::Assign(const TFileCatalog& aSource) {
    if (&aSource == this)
        return;
    // The copies are complete before the present items are replaced, so an exception while copying
    // leaves the catalogue unchanged. CopyFrom leaves out the local file and the tag object, so
    // the copies keep the values of a new item there.
    std::vector<std::unique_ptr<TFileCatalogItem>> items;
    for (int i = 0; i < aSource.Count(); ++i) {
        auto copy = std::make_unique<TFileCatalogItem>();
        copy->CopyFrom(aSource.Item(i));
        items.push_back(std::move(copy));
    }
    fItems = std::move(items);
    fAllowLocalFiles = aSource.fAllowLocalFiles;
}

// Appends to aFields, so fields the caller has put in stay in front; TLocalCatalog::ToJSON relies
// on this for its file name. The call at the end is the helper in ObjectJSON, not this method.
void TFileCatalog::ListFields(TJSONFields& aFields) const {
    aFields.emplace_back("allowLocalFiles", ObjectJSON::Boolean(fAllowLocalFiles));
    QStringList items;
    for (const auto& item : fItems)
        items << item->AsJSON();
    ObjectJSON::ListFields(aFields, items);
}

QString TFileCatalog::AsJSON() {
    // Sorts the catalogue itself and not a copy, so this method is not const and the index of an
    // item can change through it. Items whose titles differ only in case keep their order.
    std::stable_sort(fItems.begin(), fItems.end(), [](const auto& a, const auto& b) {
        return a->fTitle.compare(b->fTitle, Qt::CaseInsensitive) < 0;
    });
    TJSONFields fields;
    ListFields(fields);
    return ObjectJSON::Object(fields);
}

void TFileCatalog::ReadList(const TObjectJSONReader& aReader,
                            std::vector<std::unique_ptr<TFileCatalogItem>>& aItems,
                            bool& aAllowLocalFiles) const {
    // Results go only into the caller's variables, never into the catalogue, so that the caller
    // can replace everything at the end. A missing flag is read as false, not as the present
    // setting.
    aAllowLocalFiles = aReader.Boolean("allowLocalFiles", false);
    // "listHelper"; catalogues written before held their entries in "items".
    const char* key = aReader.Find("listHelper") ? "listHelper" : "items";
    for (const TJSONDocument* o : aReader.Items(key)) {
        auto item = std::make_unique<TFileCatalogItem>();
        item->ReadJSON(TObjectJSONReader(*o));
        aItems.push_back(std::move(item));
    }
}

void TFileCatalog::FromJSON(const QString& aJSON) {
    try {
        const TJSONDocument doc = ObjectJSON::Parse(aJSON);
        std::vector<std::unique_ptr<TFileCatalogItem>> items;
        bool allowLocal = false;
        ReadList(TObjectJSONReader(doc), items, allowLocal);
        // Reached only when every item was read. An EQuillError from parsing or from an item skips
        // both assignments and is raised again with "catalog: " in front.
        fItems = std::move(items);
        fAllowLocalFiles = allowLocal;
    } catch (const EQuillError& e) {
        throw EQuillError(Format("catalog: %s", {ExceptionMessage(e)}));
    }
}

void TFileCatalog::LoadFromStream(TStream* aStream, int aVersion) {
    if (!aStream)
        return;
    // Even an item with empty texts takes 6 * 4 + 2 * 4 + 8 = 40 bytes in the stream. ReadCount
    // gets this size along with the stream, as a measure for the stored count.
    const std::int32_t count = ReadCount(*aStream, cMinStoredItemBytes);
    for (std::int32_t i = 0; i < count; ++i) {
        auto item = std::make_unique<TFileCatalogItem>();
        item->LoadFromStream(aStream, aVersion);
        fItems.push_back(std::move(item));
    }
    // The flag follows the items only from version 3 on. In an older stream these bytes would
    // belong to whatever comes next, or not exist at all.
    if (aVersion > 2)
        fAllowLocalFiles = ReadBoolean(*aStream);
}

void TFileCatalog::SaveToStream(TStream* aStream) const {
    if (!aStream)
        return;
    WriteInteger(*aStream, Count());
    for (const auto& item : fItems)
        item->SaveToStream(aStream);
    // Written in every case, so a stream made here has to be loaded with a version above 2 or the
    // flag is left unread.
    WriteBoolean(*aStream, fAllowLocalFiles);
}

// ---------------------------------------------------------------------------------------------

void TLocalCatalog::Assign(const TFileCatalog& aSource) {
    if (&aSource == this)
        return;
    // Unlike the base class, this copies each item with its local file and tag object. The
    // catalogue's own file name and its fAllowLocalFiles setting stay as they are.
    std::vector<std::unique_ptr<TFileCatalogItem>> items;
    for (int i = 0; i < aSource.Count(); ++i) {
        auto copy = std::make_unique<TFileCatalogItem>();
        copy->Assign(*aSource.Item(i));
        items.push_back(std::move(copy));
    }
    fItems = std::move(items);
}

QString TLocalCatalog::GetPath() const {
    if (fFilename.isEmpty())
        return QString();
    // The result ends in exactly one slash: "data/cat.json" gives "data/", a bare "cat.json" gives
    // "./" because path() returns ".", and "/cat.json" gives "/" with nothing added.
    QString path = QFileInfo(fFilename).path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString TLocalCatalog::ToJSON() const {
    // Writes the items in their present order; the sort by title belongs to AsJSON and would not
    // be possible in a const method.
    TJSONFields fields{{"filename", ObjectJSON::String(fFilename)}};
    ListFields(fields);
    return ObjectJSON::Object(fields);
}

void TLocalCatalog::FromJSON(const QString& aJSON) {
    try {
        const TJSONDocument doc = ObjectJSON::Parse(aJSON);
        const TObjectJSONReader r(doc);
        std::vector<std::unique_ptr<TFileCatalogItem>> items;
        bool allowLocal = false;
        ReadList(r, items, allowLocal);
        // The fallback is an empty name, so text without "filename" clears the present one. It is
        // read before the assignments start, so an error here still leaves the whole catalogue
        // unchanged.
        const QString filename = r.Text("filename", QString());
        fItems = std::move(items);
        fAllowLocalFiles = allowLocal;
        fFilename = filename;
    } catch (const EQuillError& e) {
        throw EQuillError(Format("catalog: %s", {ExceptionMessage(e)}));
    }
}

void TLocalCatalog::SaveAsJSON() const {
    // Preset for the case of an empty file name, where the condition below stops before the write
    // is tried. When the write itself fails, the text comes from WriteFileAtomically.
    QString error = QStringLiteral("No file name");
    const QByteArray bytes = (ToJSON() + QStringLiteral("\r\n")).toUtf8();
    if (fFilename.isEmpty() || !WriteFileAtomically(fFilename, bytes, &error))
        throw EQuillError(Format("Cannot write catalog %s: %s", {fFilename, error}));
}

void TLocalCatalog::LoadFromJSONFile(const QString& aFilename) {
    QFile file(aFilename);
    if (!file.open(QIODevice::ReadOnly))
        throw EQuillError(Format("Cannot read catalog %s: %s", {aFilename, file.errorString()}));
    // fFilename is taken from the "filename" entry of the text, not from aFilename. Errors in the
    // content reach the caller with the "catalog: " prefix, those in opening the file with the
    // message above.
    FromJSON(DecodeTextBytes(file.readAll()));
}
