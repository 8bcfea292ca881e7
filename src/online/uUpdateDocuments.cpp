/*
 * Reads and writes the update server's small documents as JSON and as binary streams, and checks
 * that a downloaded text holds the members it must. TEndpoints.FromJSON builds the list of
 * addresses, Update then chooses which entries are enabled, and AsJSON writes just those. The
 * stream methods have no field names, so each load must read in the order in which its save wrote.
 * A null stream is ignored throughout.
 */
#include "uUpdateDocuments.h"

#include "uFormat.h"
#include "uJSONUtils.h"
#include "uLogging.h"
#include "uObjectJSON.h"

#include <typeinfo>

namespace {
// The smallest stored endpoint: two empty strings.
constexpr std::int32_t cMinStoredEndpointBytes = 2 * 4;

QString Indented(const TJSONDocument& aDoc) {
    // ensure_ascii keeps the file 7-bit, as the rest of the update documents are.
    return QString::fromStdString(aDoc.dump(2, ' ', true));
}
} // namespace

TEndpoint::TEndpoint(TUpdateType aType, const QString& aValue) : fUpdateType(aType), fURL(aValue) {}

void TEndpoint::LoadFromStream(TStream* aStream, int aVersion) {
    (void)aVersion;
    if (!aStream)
        return;
    // Type token first, then URL, as SaveToStream writes them. The enabled flag is not part of the
    // stream, so the owner has to set it after loading.
    fUpdateType = TUpdateTypeHelper::FromString(ReadString(*aStream));
    fURL = ReadString(*aStream);
}

void TEndpoint::SaveToStream(TStream* aStream) const {
    if (!aStream)
        return;
    WriteString(*aStream, TUpdateTypeHelper::ToString(fUpdateType));
    WriteString(*aStream, fURL);
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<TEndpoints> TEndpoints::FromJSON(const QString& aJSON) {
    TJSONDocument doc;
    if (!TryParseJSONValue(aJSON, doc) || !doc.is_object())
        return nullptr;
    auto result = std::make_unique<TEndpoints>();
    try {
        // A missing key gives an empty text, but a key with a value of another kind makes get
        // throw, and the catch below then turns the whole document into null.
        auto text = [&doc](const char* aKey) {
            const auto it = doc.find(aKey);
            if (it == doc.end())
                return QString();
            return QString::fromStdString(it->get<std::string>());
        };
        result->fBuildID = text("buildID");
        result->fBaseURL = text("baseURL");
        if (const auto owns = doc.find("ownsObjects"); owns != doc.end())
            (void)owns->get<bool>(); // the list always owns its entries; the value is checked only
        // Without its list the file names no document at all: a failed download, which must
        // not pass for a server with nothing to offer.
        const auto list = doc.find("listHelper");
        if (list == doc.end()) {
            Log(QStringLiteral("TEndpoints.FromJSON: the document has no \"listHelper\""),
                TLogLevel::llError);
            return nullptr;
        }
        // A "listHelper" that is no array throws here and ends in the catch. Entries that are no
        // objects are skipped, so one stray null does not cost the rest of the list.
        for (const TJSONDocument& entry : list->get<TJSONDocument::array_t>()) {
            if (!entry.is_object())
                continue;
            QString token;
            QString url;
            if (const auto t = entry.find("updateType"); t != entry.end())
                token = QString::fromStdString(t->get<std::string>());
            if (const auto u = entry.find("uRL"); u != entry.end())
                url = QString::fromStdString(u->get<std::string>());
            result->AddEndpoint(TUpdateTypeHelper::FromString(token), url);
        }
    } catch (const std::exception& e) {
        Log(Format("TEndpoints.FromJSON: %s: %s",
                   {QString::fromLatin1(typeid(e).name()), QString::fromUtf8(e.what())}),
            TLogLevel::llError);
        // The partly filled list is freed with result, so a caller gets either the complete list
        // or null.
        return nullptr;
    }
    return result;
}

TEndpoint* TEndpoints::AddEndpoint(TUpdateType aType, const QString& aValue) {
    fItems.push_back(std::make_unique<TEndpoint>(aType, aValue));
    return fItems.back().get();
}

TEndpoint* TEndpoints::ByType(TUpdateType aType) const {
    for (const auto& item : fItems)
        if (item->UpdateType() == aType)
            return item.get();
    return nullptr;
}

QString TEndpoints::FullPath(TUpdateType aType) const {
    const TEndpoint* entry = ByType(aType);
    // No slash is put in between: "base/" and "ntm.json" give "base/ntm.json", while "base" and
    // "ntm.json" would give "basentm.json". One of the two parts has to bring the separator.
    return entry ? fBaseURL + entry->URL() : QString();
}

void TEndpoints::Update(TUpdateTypes aTypes) {
    const bool all = aTypes.Contains(TUpdateType::utAll);
    // This also switches entries off: after Update with only utNews, an entry of type utTips that
    // was enabled before is disabled.
    for (const auto& item : fItems)
        item->SetEnabled(all || aTypes.Contains(item->UpdateType()));
}

QString TEndpoints::AsJSON() const {
    TJSONDocument doc = TJSONDocument::object();
    doc["buildID"] = fBuildID.toStdString();
    doc["baseURL"] = fBaseURL.toStdString();
    doc["ownsObjects"] = true;
    TJSONDocument list = TJSONDocument::array();
    for (const auto& item : fItems) {
        if (!item->Enabled())
            continue;
        TJSONDocument entry = TJSONDocument::object();
        entry["updateType"] = TUpdateTypeHelper::ToString(item->UpdateType()).toStdString();
        entry["uRL"] = item->URL().toStdString();
        list.push_back(std::move(entry));
    }
    doc["listHelper"] = std::move(list);
    return Indented(doc);
}

void TEndpoints::LoadFromStream(TStream* aStream, int aVersion) {
    if (!aStream)
        return;
    // The build ID is not in the stream, so fBuildID keeps the value it had before the load.
    fItems.clear();
    fBaseURL = ReadString(*aStream);
    fFilename = ReadString(*aStream);
    const std::int32_t count = ReadCount(*aStream, cMinStoredEndpointBytes);
    for (std::int32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<TEndpoint>(TUpdateType::utNone, QString());
        entry->LoadFromStream(aStream, aVersion);
        // The constructor enables an entry, so this has to be undone here. Until Update is called,
        // AsJSON writes an empty "listHelper" for a list that came from a stream.
        entry->SetEnabled(false);
        fItems.push_back(std::move(entry));
    }
}

void TEndpoints::SaveToStream(TStream* aStream) const {
    if (!aStream)
        return;
    WriteString(*aStream, fBaseURL);
    WriteString(*aStream, fFilename);
    WriteInteger(*aStream, Count());
    for (const auto& item : fItems)
        item->SaveToStream(aStream);
}

// ---------------------------------------------------------------------------------------------

QString MissingMembers(const QString& aJSON, std::initializer_list<TRequiredMember> aMembers) {
    TJSONDocument doc;
    // This text stands when the parser fails without giving a message. The result must not be
    // empty then, since an empty result means that the document passed.
    QString error = QStringLiteral("the document is empty");
    if (!TryParseJSONValue(aJSON, doc, [&error](const QString& aMessage) { error = aMessage; }))
        return error;
    if (!doc.is_object())
        return QStringLiteral("the document is no JSON object");
    const TObjectJSONReader reader(doc);
    for (const TRequiredMember& member : aMembers) {
        // Members are tested in the order given and the first that fails ends the check. With
        // "versionMajor" sent as the string "7", value is found but ok stays false, and the result
        // is "versionMajor" is not an integer. A number written as 7.0 fails as well, because it
        // is parsed as a floating-point value.
        const TJSONDocument* value = reader.Find(member.Name);
        const char* kind = "";
        bool ok = false;
        switch (member.Kind) {
        case TMemberKind::mkString:
            kind = "a string";
            ok = value && value->is_string();
            break;
        case TMemberKind::mkInteger:
            kind = "an integer";
            ok = value && value->is_number_integer();
            break;
        case TMemberKind::mkBoolean:
            kind = "a Boolean";
            ok = value && value->is_boolean();
            break;
        case TMemberKind::mkArray:
            kind = "an array";
            ok = value && value->is_array();
            break;
        }
        if (!value)
            return Format("\"%s\" is missing", {QString::fromLatin1(member.Name)});
        if (!ok)
            return Format("\"%s\" is not %s", {QString::fromLatin1(member.Name), QString::fromLatin1(kind)});
    }
    return QString();
}

// ---------------------------------------------------------------------------------------------

QString TNtM::AsJSON() const {
    return ObjectJSON::Object({{"uRL", ObjectJSON::String(fURL)}});
}

void TNtM::FromJSON(const QString& aJSON) {
    const TJSONDocument doc = ObjectJSON::Parse(aJSON);
    // The current value is passed as the default, so a document without the key leaves fURL as it
    // was.
    fURL = TObjectJSONReader(doc).Text("uRL", fURL);
}

void TNtM::LoadFromStream(TStream* aStream, int aVersion) {
    (void)aVersion;
    if (!aStream)
        return;
    fURL = ReadString(*aStream);
}

void TNtM::SaveToStream(TStream* aStream) const {
    if (aStream)
        WriteString(*aStream, fURL);
}

QString TAreaCatalog::AsJSON() const {
    return ObjectJSON::Object({{"uRL", ObjectJSON::String(fURL)}, {"root", ObjectJSON::String(fRoot)}});
}

void TAreaCatalog::FromJSON(const QString& aJSON) {
    const TJSONDocument doc = ObjectJSON::Parse(aJSON);
    const TObjectJSONReader r(doc);
    // Both texts are read before either field is assigned. If reading the root throws, the address
    // has not been changed either and the two still belong together.
    const QString url = r.Text("uRL", fURL);
    const QString root = r.Text("root", fRoot);
    fURL = url;
    fRoot = root;
}

void TAreaCatalog::LoadFromStream(TStream* aStream, int aVersion) {
    if (!aStream)
        return;
    fURL = ReadString(*aStream);
    // A version 1 stream has no root. Reading one would take the bytes of whatever follows, so
    // fRoot keeps its present value instead.
    if (aVersion > 1)
        fRoot = ReadString(*aStream);
}

void TAreaCatalog::SaveToStream(TStream* aStream) const {
    if (!aStream)
        return;
    WriteString(*aStream, fURL);
    // Because the root is written regardless of version, the data has to be read back with a
    // version above 1; otherwise these bytes are left in the stream and shift everything after
    // them.
    WriteString(*aStream, fRoot);
}
