/*
 * Converts between a note collection and the in-memory GPX document, and supplies the text
 * conversions for booleans, colours, times and field kinds. Both directions run as a fixed
 * sequence of steps: collection metadata, field definitions, cluster settings, then waypoints with
 * their field values. The collection holds local times and the document holds UTC, so dates pass
 * through LocalToUTC on export and UTCToLocal on import. Field values are tied to their
 * definitions by ID alone, which is why definitions have to be in place before waypoints are
 * imported. Null arguments and a missing collection factory raise EGPXError, while unreadable
 * values fall back to a default or are skipped.
 */
#include "uGPXMapper.h"

#include "uGPXClusterFields.h"
#include "uGPXValues.h"
#include "uNoteCollection.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

namespace {

// A note field's type, its kind in the GPX document and the word the file writes for it:
// one table for both directions of both conversions. Anything not listed is text.
struct TNoteFieldKindName {
    TNoteFieldType Type;
    TGPXNoteFieldKind Kind;
    const char* Text;
};

// Lookups take the first matching row, so each type, kind and word should appear once. The words
// must stay lower case, because StringToNoteFieldType lowers its input before comparing.
const TNoteFieldKindName cNoteFieldKinds[] = {
    {TNoteFieldType::nftNone, TGPXNoteFieldKind::gfkNone, "none"},
    {TNoteFieldType::nftText, TGPXNoteFieldKind::gfkText, "text"},
    {TNoteFieldType::nftTextBlock, TGPXNoteFieldKind::gfkTextBlock, "textblock"},
    {TNoteFieldType::nftNumber, TGPXNoteFieldKind::gfkNumber, "number"},
    {TNoteFieldType::nftImages, TGPXNoteFieldKind::gfkImages, "images"},
    {TNoteFieldType::nftYesNo, TGPXNoteFieldKind::gfkYesNo, "yesno"},
};

} // namespace

QString TGPXMapper::_NormalizeBoolText(const QString& aText) {
    return aText.trimmed().toLower();
}

QString TGPXMapper::BooleanToGPXText(bool aValue) {
    return aValue ? QStringLiteral("true") : QStringLiteral("false");
}

// Case and surrounding blanks don't matter: " Yes " becomes "yes" and gives true. Anything
// unrecognised, such as "on" or an empty text, returns aDefault, so the caller decides what a
// missing value means.
bool TGPXMapper::GPXTextToBoolean(const QString& aText, bool aDefault) {
    const QString s = _NormalizeBoolText(aText);
    if (s == u"1" || s == u"true" || s == u"yes" || s == u"y")
        return true;
    if (s == u"0" || s == u"false" || s == u"no" || s == u"n")
        return false;
    return aDefault;
}

// Three outcomes rather than two: "y", "n", or an empty string for no usable answer. "TRUE"
// becomes "y", "0" becomes "n", and "maybe" becomes empty instead of being taken for a no.
QString TGPXMapper::_NormalizeYesNoValue(const QString& aText) {
    const QString s = aText.trimmed().toLower();
    if (s == u"y" || s == u"yes" || s == u"true" || s == u"1")
        return QStringLiteral("y");
    if (s == u"n" || s == u"no" || s == u"false" || s == u"0")
        return QStringLiteral("n");
    return QString();
}

QString TGPXMapper::NormalizeYesNoValue(const QString& aText) {
    return _NormalizeYesNoValue(aText);
}

// The number is padded with zeros to eight digits, the length HexARGBToColor insists on:
// 0x00FF8000 gives "#00FF8000", keeping the leading zeros.
QString TGPXMapper::ColorToHexARGB(std::uint32_t aColor) {
    return QStringLiteral("#") + QStringLiteral("%1").arg(aColor, 8, 16, QLatin1Char('0')).toUpper();
}

// Accepts exactly eight hex digits with an optional single "#" in front. "#80FF0000" gives
// 0x80FF0000, while the six-digit "#FF0000" is refused and yields aDefault.
std::uint32_t TGPXMapper::HexARGBToColor(const QString& aText, std::uint32_t aDefault) {
    QString s = aText.trimmed();
    if (s.isEmpty())
        return aDefault;
    if (s.startsWith(u'#'))
        s.remove(0, 1);
    if (s.size() != 8)
        return aDefault;
    // The digits are checked one by one because toUInt alone is more lenient and would let through
    // a leading plus sign, for example. Eight verified hex digits also always fit into 32 bits.
    for (QChar c : s) {
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return aDefault;
    }
    bool ok = false;
    const uint value = s.toUInt(&ok, 16);
    return ok ? value : aDefault;
}

// A value of zero or below stands for "no date" and gives an empty string, as does a value that
// makes no valid local time.
QString TGPXMapper::DateTimeToGPXUTCString(TDateTime aValue) {
    if (!(aValue > 0))
        return QString();
    const QDateTime local = DateTimeToQt(aValue, Qt::LocalTime);
    if (!local.isValid())
        return QString();
    // Whole seconds: the fraction is dropped before the zone offset is applied.
    return FormatGPXTime(local.toSecsSinceEpoch() * 1000);
}

// aValue is reset first, so a failed parse leaves 0, the value the other methods treat as unset.
// Milliseconds are rounded down to seconds on both sides of 1970: 1500 gives 1, and -1500 gives
// -(2499 / 1000) = -2, where plain division would give -1.
bool TGPXMapper::GPXUTCStringToDateTime(const QString& aText, TDateTime& aValue) {
    aValue = 0;
    qint64 msecs = 0;
    if (!TryParseGPXTime(aText, msecs))
        return false;
    // Whole seconds, as they are written.
    const qint64 secs = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
    aValue = DateTimeFromQt(QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc()).toLocalTime());
    return true;
}

// Unset dates stay 0 instead of being shifted by the zone offset into something that looks like a
// real date. The import steps rely on this when they test for values above 0.
TDateTime TGPXMapper::LocalToUTC(TDateTime aLocal) {
    if (!(aLocal > 0))
        return 0;
    return DateTimeFromQt(DateTimeToQt(aLocal, Qt::LocalTime).toUTC());
}

TDateTime TGPXMapper::UTCToLocal(TDateTime aUTC) {
    if (!(aUTC > 0))
        return 0;
    return DateTimeFromQt(DateTimeToQt(aUTC, Qt::UTC).toLocalTime());
}

QString TGPXMapper::NoteFieldTypeToString(TGPXNoteFieldKind aKind) {
    for (const TNoteFieldKindName& k : cNoteFieldKinds)
        if (k.Kind == aKind)
            return QString::fromLatin1(k.Text);
    return QStringLiteral("text");
}

// An unknown or empty word is read as text, so a field of a kind not in the table still keeps its
// value.
TGPXNoteFieldKind TGPXMapper::StringToNoteFieldType(const QString& aText) {
    const QString s = aText.trimmed().toLower();
    for (const TNoteFieldKindName& k : cNoteFieldKinds)
        if (s == QLatin1String(k.Text))
            return k.Kind;
    return TGPXNoteFieldKind::gfkText;
}

// ---- mapping ---------------------------------------------------------------------------

namespace {

TGPXNoteFieldKind _NoteFieldTypeToGPXKind(TNoteFieldType aType) {
    for (const TNoteFieldKindName& k : cNoteFieldKinds)
        if (k.Type == aType)
            return k.Kind;
    return TGPXNoteFieldKind::gfkText;
}

TNoteFieldType _GPXKindToNoteFieldType(TGPXNoteFieldKind aKind) {
    for (const TNoteFieldKindName& k : cNoteFieldKinds)
        if (k.Kind == aKind)
            return k.Type;
    return TNoteFieldType::nftText;
}

const TNoteField* _FindFieldDefinitionByID(const TNoteCollection* aCollection, const QUuid& aID) {
    return aCollection->Fields().FieldByID(aID);
}

} // namespace

std::unique_ptr<TGPXDocument> TGPXMapper::CreateEmptyGPXDocument() {
    return std::make_unique<TGPXDocument>();
}

std::unique_ptr<TGPXDocument> TGPXMapper::ExportCollectionToGPX(TNoteCollection* aCollection,
                                                                TGPXExportMode aMode) {
    auto doc = CreateEmptyGPXDocument();
    MapCollectionToGPX(aCollection, doc.get(), aMode);
    return doc;
}

// Field definitions and waypoints are appended, not replaced, so pass a document that has none
// yet. Outside full fidelity mode the cluster settings and the notes' field values are left out,
// but the field definitions are still written.
void TGPXMapper::MapCollectionToGPX(TNoteCollection* aCollection, TGPXDocument* aGPX, TGPXExportMode aMode) {
    if (!aCollection)
        throw EGPXError(QStringLiteral("ACollection is nil"));
    if (!aGPX)
        throw EGPXError(QStringLiteral("AGPX is nil"));
    _ExportCollectionMetadata(aCollection, aGPX);
    _ExportFieldDefinitions(aCollection, aGPX);
    if (aMode == TGPXExportMode::gemFullFidelity)
        _ExportClusterSettings(aCollection, aGPX);
    _ExportWaypoints(aCollection, aGPX, aMode);
}

TNoteCollection* TGPXMapper::MapGPXToCollection(const TGPXDocument* aGPX) {
    if (!aGPX)
        throw EGPXError(QStringLiteral("AGPX is nil"));
    if (!fCollectionFactory)
        throw EGPXError(QStringLiteral("TGPXMapper.CollectionFactory is not assigned"));
    TNoteCollection* collection = fCollectionFactory();
    if (!collection)
        throw EGPXError(QStringLiteral("TGPXMapper.CollectionFactory returned nil"));
    PopulateCollectionFromGPX(aGPX, collection);
    return collection;
}

// The order matters: _ImportWaypoints looks up each value's definition in the collection and skips
// values without one, so running it before _ImportFieldDefinitions would lose them.
void TGPXMapper::PopulateCollectionFromGPX(const TGPXDocument* aGPX, TNoteCollection* aCollection) {
    if (!aGPX)
        throw EGPXError(QStringLiteral("AGPX is nil"));
    if (!aCollection)
        throw EGPXError(QStringLiteral("ACollection is nil"));
    _ImportCollectionMetadata(aGPX, aCollection);
    _ImportFieldDefinitions(aGPX, aCollection);
    _ImportClusterSettings(aGPX, aCollection);
    _ImportWaypoints(aGPX, aCollection);
}

void TGPXMapper::_ExportCollectionMetadata(TNoteCollection* aCollection, TGPXDocument* aGPX) {
    TGPXCollectionMetadata& m = aGPX->Metadata;
    m.Name = aCollection->Name();
    m.Description = aCollection->Description();
    m.Author = aCollection->Author();
    m.Copyright = aCollection->Copyright();
    m.MenuName = aCollection->MenuName();
    m.CanEditItems = aCollection->CanEditItems();
    m.CanEditStructure = aCollection->CanEditStructure();
    m.CanDelete = aCollection->CanDelete();
    m.CanShare = aCollection->CanShare();
    m.MinZoom = aCollection->MinZoom();
    m.MaxZoom = aCollection->MaxZoom();
    m.DateCreatedUTC = LocalToUTC(aCollection->DateCreated());
    m.DateLastChangedUTC = LocalToUTC(aCollection->DateLastChanged());
    // The last change is stored a second time as the general time, which the import falls back on
    // when DateLastChangedUTC is not set.
    m.TimeUTC = m.DateLastChangedUTC;
}

void TGPXMapper::_ExportFieldDefinitions(TNoteCollection* aCollection, TGPXDocument* aGPX) {
    for (const auto& field : aCollection->Fields()) {
        auto def = std::make_unique<TGPXFieldDefinition>();
        def->ID = field->ID();
        def->Name = field->Name();
        def->Description = field->Description();
        def->Kind = _NoteFieldTypeToGPXKind(field->Kind());
        aGPX->Metadata.FieldDefinitions.push_back(std::move(def));
    }
}

void TGPXMapper::_ExportClusterSettings(TNoteCollection* aCollection, TGPXDocument* aGPX) {
    const TClusterSettings& src = aCollection->ClusterSettings();
    TGPXClusterSettings& cs = aGPX->Metadata.ClusterSettings;
    // The style is held as text in the document and as an enum in the settings, so it is converted
    // here by its number, 1 becoming "1". The table's accessors copy all other fields.
    for (const TGPXClusterField& f : cGPXClusterFields) {
        if (f.Kind == TGPXClusterFieldKind::gcfStyle)
            cs.Style = QString::number(static_cast<int>(src.Style));
        else
            f.Set(cs, f.GetSettings(src));
    }
    // Without this flag _ImportClusterSettings returns at once and the settings just copied would
    // be ignored.
    cs.HasSettings = true;
}

void TGPXMapper::_ExportWaypoints(TNoteCollection* aCollection, TGPXDocument* aGPX, TGPXExportMode aMode) {
    for (const auto& note : aCollection->Notes()) {
        auto wpt = std::make_unique<TGPXWaypoint>();
        wpt->Latitude = note->Latitude();
        wpt->Longitude = note->Longitude();
        wpt->Name = note->Title();
        wpt->Description = note->Text();
        // The creation time travels as the waypoint's time, so a note read back keeps it.
        wpt->TimeUTC = LocalToUTC(note->DateCreated());
        if (aMode == TGPXExportMode::gemFullFidelity)
            _ExportWaypointFieldValues(note.get(), wpt.get());
        aGPX->Waypoints.push_back(std::move(wpt));
    }
}

// Yes/no values are reduced to "y", "n" or empty before they are written; other kinds are copied
// unchanged. A field with an empty value still gets its entry.
void TGPXMapper::_ExportWaypointFieldValues(const TNote* aNote, TGPXWaypoint* aWaypoint) {
    for (const auto& field : aNote->Fields()) {
        auto fv = std::make_unique<TGPXFieldValue>();
        fv->FieldID = field->ID();
        fv->Value =
            field->Kind() == TNoteFieldType::nftYesNo ? NormalizeYesNoValue(field->Value()) : field->Value();
        aWaypoint->FieldValues.push_back(std::move(fv));
    }
}

void TGPXMapper::_ImportCollectionMetadata(const TGPXDocument* aGPX, TNoteCollection* aCollection) {
    const TGPXCollectionMetadata& m = aGPX->Metadata;
    aCollection->SetName(m.Name);
    aCollection->SetDescription(m.Description);
    aCollection->SetAuthor(m.Author);
    aCollection->SetCopyright(m.Copyright);
    aCollection->SetMenuName(m.MenuName);
    aCollection->SetCanEditItems(m.CanEditItems);
    aCollection->SetCanEditStructure(m.CanEditStructure);
    aCollection->SetCanDelete(m.CanDelete);
    aCollection->SetCanShare(m.CanShare);
    // Only the low eight bits are kept, so an oversized zoom wraps rather than being clamped: 259
    // (0x103) becomes 3.
    aCollection->SetMinZoom(static_cast<std::uint8_t>(m.MinZoom & 0xFF));
    aCollection->SetMaxZoom(static_cast<std::uint8_t>(m.MaxZoom & 0xFF));
    // A date missing from the document leaves the collection's own date as it is.
    if (m.DateCreatedUTC > 0)
        aCollection->SetDateCreated(UTCToLocal(m.DateCreatedUTC));
    if (m.DateLastChangedUTC > 0)
        aCollection->SetDateLastChanged(UTCToLocal(m.DateLastChangedUTC));
    else if (m.TimeUTC > 0)
        aCollection->SetDateLastChanged(UTCToLocal(m.TimeUTC));
}

// The ID is taken over from the document because the waypoints' values refer to it. Definitions
// are added to those the collection already has, without looking for duplicates.
void TGPXMapper::_ImportFieldDefinitions(const TGPXDocument* aGPX, TNoteCollection* aCollection) {
    for (const auto& def : aGPX->Metadata.FieldDefinitions) {
        TNoteField* field = aCollection->Fields().AddField();
        field->SetID(def->ID);
        field->SetName(def->Name);
        field->SetDescription(def->Description);
        field->SetKind(_GPXKindToNoteFieldType(def->Kind));
    }
}

void TGPXMapper::_ImportClusterSettings(const TGPXDocument* aGPX, TNoteCollection* aCollection) {
    const TGPXClusterSettings& src = aGPX->Metadata.ClusterSettings;
    // A document without cluster settings leaves those of the collection untouched instead of
    // overwriting them with defaults.
    if (!src.HasSettings)
        return;
    TClusterSettings& cs = aCollection->ClusterSettings();
    for (const TGPXClusterField& f : cGPXClusterFields) {
        if (f.Kind != TGPXClusterFieldKind::gcfStyle) {
            f.SetSettings(cs, f.Get(src)); // a byte-wide setting keeps the low eight bits
            continue;
        }
        // Empty or non-numeric text leaves ok false. The range check uses csCategories as the
        // highest style, so a style numbered above it is refused until that bound is moved.
        bool ok = false;
        const int style = src.Style.trimmed().toInt(&ok);
        // Only styles that exist are taken over; anything else keeps the collection's own.
        if (ok && style >= 0 && style <= static_cast<int>(TClusterStyle::csCategories))
            cs.Style = static_cast<TClusterStyle>(style);
    }
}

void TGPXMapper::_ImportWaypoints(const TGPXDocument* aGPX, TNoteCollection* aCollection) {
    for (const auto& wpt : aGPX->Waypoints) {
        TNote* note = aCollection->Add();
        note->SetLatitude(wpt->Latitude);
        note->SetLongitude(wpt->Longitude);
        note->SetTitle(wpt->Name);
        note->SetText(wpt->Description);
        if (wpt->TimeUTC > 0)
            note->SetDateCreated(UTCToLocal(wpt->TimeUTC));
        for (const auto& fv : wpt->FieldValues) {
            // The definition comes from the collection, not the note. A value whose ID has no
            // definition is dropped, since its name and kind would be unknown.
            const TNoteField* def = _FindFieldDefinitionByID(aCollection, fv->FieldID);
            if (!def)
                continue;
            const QString value =
                def->Kind() == TNoteFieldType::nftYesNo ? NormalizeYesNoValue(fv->Value) : fv->Value;
            // An existing field is reused, so if a waypoint carries two values for one ID, the
            // later one wins and no second field appears.
            TNoteField* field = note->Fields().FieldByID(fv->FieldID);
            if (!field) {
                // The document's value supplies just an ID and a text, so the new field takes its
                // name, description and kind from the collection's definition.
                field = note->Fields().AddField();
                field->SetID(def->ID());
                field->SetName(def->Name());
                field->SetDescription(def->Description());
                field->SetKind(def->Kind());
            }
            field->SetValue(value);
        }
    }
}
