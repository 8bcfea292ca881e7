/*
 * Turns a note collection into a GPX file and back, with TGPXDocument as the form in between. For
 * export the mapper fills the document, TWriter streams it into a byte array and the array is
 * saved in one go. For import the file is parsed into a tree of TGPXXMLNode, the _Read functions
 * copy values from the tree into a new document, and the mapper makes a collection from that.
 * Unreadable files and malformed XML are raised as EGPXError, while a waypoint with an unreadable
 * coordinate is logged and skipped. A missing number, flag or time leaves the document's default
 * in place.
 */
#include "uGPXIO.h"

#include "uFileUtils.h"
#include "uGPXClusterFields.h"
#include "uGPXMapper.h"
#include "uGPXValues.h"
#include "uLogging.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

const QString cQMGPXNamespaceURI = QStringLiteral("https://www.quillmere.nl/gpx/extensions/v1");
const QString cQMGPXNamespacePrefix = QStringLiteral("qm");
const QString cGPX11NamespaceURI = QStringLiteral("http://www.topografix.com/GPX/1/1");

namespace {

// Nesting far deeper than GPX ever goes is refused rather than followed.
constexpr int cMaxDepth = 64;
// Each element becomes a node of its own in memory, so this bounds how many one file can make;
// exactly four million pass, the next one is refused.
constexpr qint64 cMaxElements = 4 * 1000 * 1000;

QString GuidText(const QUuid& aID) {
    return aID.toString(QUuid::WithBraces).toUpper();
}

// Anything else yields the null QUuid instead of an error. The 38 characters are two braces, 32
// hex digits and 4 hyphens, the form GuidText() writes; its capitals make no difference when
// reading.
QUuid GuidFromText(const QString& aText) {
    const QString s = aText.trimmed();
    // Only the braced form counts as a GUID here, as everywhere in the stored formats.
    if (s.size() != 38 || !s.startsWith(u'{') || !s.endsWith(u'}'))
        return QUuid();
    return QUuid::fromString(s);
}

// General number format, at most 15 significant digits, no exponent (GPX coordinates are
// plain decimals) and no trailing zeros.
QString CoordinateText(double aValue) {
    QString s = QString::number(aValue, 'g', 15);
    if (s.contains(u'e') || s.contains(u'E')) {
        // The 'g' format turns to an exponent for small values: 0.00001 gives "1e-05". The power
        // of ten then sets the decimals: log10 is -5, so digitsBefore is -4 and 15 - (-4) = 19
        // decimals keep the 15 digits, which the trimming below cuts to "0.00001". Zero is tested
        // first because it has no logarithm.
        const int digitsBefore =
            aValue == 0 ? 1 : static_cast<int>(std::floor(std::log10(std::fabs(aValue)))) + 1;
        const int decimals = qBound(0, 15 - digitsBefore, 20);
        s = QString::number(aValue, 'f', decimals);
        if (s.contains(u'.')) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.'))
                s.chop(1);
        }
    }
    return s;
}

bool NotBlank(const QString& aValue) {
    return !aValue.trimmed().isEmpty();
}

// The document's times are UTC already; empty for 0 or less (no time).
QString UTCText(TDateTime aValue) {
    if (!(aValue > 0))
        return QString();
    const QDateTime utc = DateTimeToQt(aValue, Qt::UTC);
    return utc.isValid() ? FormatGPXTime(utc.toMSecsSinceEpoch()) : QString();
}

// ---- writing -------------------------------------------------------------------------

class TWriter {
public:
    // The stream keeps the pointer, so the array must outlive this object. The line breaks and
    // indents added here land in the text of parent elements when read back, which the reader does
    // not use, as it takes values from leaf elements.
    explicit TWriter(QByteArray* aBuffer) : fXml(aBuffer) {
        fXml.setAutoFormatting(true);
        fXml.setAutoFormattingIndent(2);
    }

    // The order is fixed: GPX 1.1 wants metadata ahead of the waypoints, and the end element here
    // closes the root that _CreateDocument() left open.
    void Write(const TGPXDocument& aDoc) {
        _CreateDocument();
        _WriteMetadata(aDoc.Metadata);
        _WriteWaypoints(aDoc);
        fXml.writeEndElement();
        fXml.writeEndDocument();
    }

private:
    void _CreateDocument() {
        fXml.writeStartDocument(QStringLiteral("1.0"));
        // Declared before the root is started, the namespaces are attached to it, so the elements
        // below need no declarations of their own.
        fXml.writeDefaultNamespace(cGPX11NamespaceURI);
        fXml.writeNamespace(cQMGPXNamespaceURI, cQMGPXNamespacePrefix);
        fXml.writeStartElement(cGPX11NamespaceURI, QStringLiteral("gpx"));
        fXml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
        fXml.writeAttribute(QStringLiteral("creator"), QStringLiteral("Quillmere GPX Export"));
    }
    void _StartGPX(const QString& aName) { fXml.writeStartElement(cGPX11NamespaceURI, aName); }
    void _StartQM(const QString& aName) { fXml.writeStartElement(cQMGPXNamespaceURI, aName); }
    void _End() { fXml.writeEndElement(); }
    // Element text with its carriage returns as character references: written raw, an
    // XML reader turns CR LF into LF, and a note's text would not come back as it was.
    void _WriteText(const QString& aValue) {
        // Splitting at CR leaves one reference due between neighbouring parts: "a", CR, LF, "b"
        // gives the two parts "a" and LF "b", with the reference written between them. Empty parts
        // come from a CR at either end or from two in a row.
        const QStringList parts = aValue.split(u'\r');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                fXml.writeEntityReference(QStringLiteral("#13"));
            if (!parts[i].isEmpty())
                fXml.writeCharacters(parts[i]);
        }
    }
    void _TextGPX(const QString& aName, const QString& aValue) {
        fXml.writeStartElement(cGPX11NamespaceURI, aName);
        _WriteText(aValue);
        fXml.writeEndElement();
    }
    void _TextQM(const QString& aName, const QString& aValue) {
        fXml.writeStartElement(cQMGPXNamespaceURI, aName);
        _WriteText(aValue);
        fXml.writeEndElement();
    }
    void _AddTextChildIfNotEmptyGPX(const QString& aName, const QString& aValue) {
        if (NotBlank(aValue))
            _TextGPX(aName, aValue);
    }
    void _AddTextChildIfNotEmptyQM(const QString& aName, const QString& aValue) {
        if (NotBlank(aValue))
            _TextQM(aName, aValue);
    }
    void _AddIntegerChild(const QString& aName, qint64 aValue) { _TextQM(aName, QString::number(aValue)); }
    void _AddBooleanChild(const QString& aName, bool aValue) {
        _TextQM(aName, TGPXMapper::BooleanToGPXText(aValue));
    }
    void _AddDateTimeChildGPX(const QString& aName, TDateTime aValue) {
        const QString text = UTCText(aValue);
        if (!text.isEmpty())
            _TextGPX(aName, text);
    }
    void _AddDateTimeChildQM(const QString& aName, TDateTime aValue) {
        const QString text = UTCText(aValue);
        if (!text.isEmpty())
            _TextQM(aName, text);
    }

    void _WriteMetadata(const TGPXCollectionMetadata& aMeta) {
        _StartGPX(QStringLiteral("metadata"));
        _AddTextChildIfNotEmptyGPX(QStringLiteral("name"), aMeta.Name);
        _AddTextChildIfNotEmptyGPX(QStringLiteral("desc"), aMeta.Description);
        if (NotBlank(aMeta.Author)) {
            _StartGPX(QStringLiteral("author"));
            _TextGPX(QStringLiteral("name"), aMeta.Author);
            _End();
        }
        if (NotBlank(aMeta.Copyright)) {
            fXml.writeEmptyElement(cGPX11NamespaceURI, QStringLiteral("copyright"));
            fXml.writeAttribute(QStringLiteral("author"), aMeta.Copyright);
        }
        if (aMeta.TimeUTC > 0)
            _AddDateTimeChildGPX(QStringLiteral("time"), aMeta.TimeUTC);
        _StartGPX(QStringLiteral("extensions"));
        _WriteMetadataExtensions(aMeta);
        _End();
        _End();
    }

    // Flags and zooms are written even when they equal the defaults, so a false comes back as
    // false; blank texts and dates of 0 or less are left out, and the reader then keeps what the
    // new document holds.
    void _WriteMetadataExtensions(const TGPXCollectionMetadata& aMeta) {
        _StartQM(QStringLiteral("collection"));
        _AddTextChildIfNotEmptyQM(QStringLiteral("menuName"), aMeta.MenuName);
        _AddBooleanChild(QStringLiteral("canEditItems"), aMeta.CanEditItems);
        _AddBooleanChild(QStringLiteral("canEditStructure"), aMeta.CanEditStructure);
        _AddBooleanChild(QStringLiteral("canDelete"), aMeta.CanDelete);
        _AddBooleanChild(QStringLiteral("canShare"), aMeta.CanShare);
        _AddIntegerChild(QStringLiteral("minZoom"), aMeta.MinZoom);
        _AddIntegerChild(QStringLiteral("maxZoom"), aMeta.MaxZoom);
        _AddDateTimeChildQM(QStringLiteral("dateCreated"), aMeta.DateCreatedUTC);
        _AddDateTimeChildQM(QStringLiteral("dateLastChanged"), aMeta.DateLastChangedUTC);
        _WriteFieldDefinitions(aMeta);
        _WriteClusterSettings(aMeta.ClusterSettings);
        _End();
    }

    void _WriteFieldDefinitions(const TGPXCollectionMetadata& aMeta) {
        if (aMeta.FieldDefinitions.empty())
            return;
        _StartQM(QStringLiteral("fieldDefinitions"));
        for (const auto& def : aMeta.FieldDefinitions) {
            fXml.writeEmptyElement(cQMGPXNamespaceURI, QStringLiteral("fieldDefinition"));
            fXml.writeAttribute(QStringLiteral("id"), GuidText(def->ID));
            fXml.writeAttribute(QStringLiteral("name"), def->Name);
            fXml.writeAttribute(QStringLiteral("type"), TGPXMapper::NoteFieldTypeToString(def->Kind));
            if (NotBlank(def->Description))
                fXml.writeAttribute(QStringLiteral("description"), def->Description);
        }
        _End();
    }

    void _WriteClusterSettings(const TGPXClusterSettings& aCS) {
        // The absent element tells the reader that there are no settings, which is different from
        // settings that are all zero.
        if (!aCS.HasSettings)
            return;
        _StartQM(QStringLiteral("clusterSettings"));
        for (const TGPXClusterField& f : cGPXClusterFields) {
            const QString key = QString::fromLatin1(f.Key);
            switch (f.Kind) {
            case TGPXClusterFieldKind::gcfColor:
                _TextQM(key, TGPXMapper::ColorToHexARGB(static_cast<std::uint32_t>(f.Get(aCS))));
                break;
            case TGPXClusterFieldKind::gcfInt:
                _AddIntegerChild(key, f.Get(aCS));
                break;
            case TGPXClusterFieldKind::gcfBool:
                _AddBooleanChild(key, f.Get(aCS) != 0);
                break;
            case TGPXClusterFieldKind::gcfStyle:
                // Taken from the document directly: the row's functions are null for this kind.
                _AddTextChildIfNotEmptyQM(key, aCS.Style);
                break;
            }
        }
        _End();
    }

    void _WriteWaypoints(const TGPXDocument& aDoc) {
        for (const auto& wpt : aDoc.Waypoints)
            _WriteWaypoint(*wpt);
    }

    void _WriteWaypoint(const TGPXWaypoint& aWpt) {
        _StartGPX(QStringLiteral("wpt"));
        fXml.writeAttribute(QStringLiteral("lat"), CoordinateText(aWpt.Latitude));
        fXml.writeAttribute(QStringLiteral("lon"), FormatGPXLongitude(aWpt.Longitude, CoordinateText));
        // Unlike in metadata, the schema puts time before name here.
        if (aWpt.TimeUTC > 0)
            _AddDateTimeChildGPX(QStringLiteral("time"), aWpt.TimeUTC);
        _AddTextChildIfNotEmptyGPX(QStringLiteral("name"), aWpt.Name);
        _AddTextChildIfNotEmptyGPX(QStringLiteral("cmt"), aWpt.Comment);
        _AddTextChildIfNotEmptyGPX(QStringLiteral("desc"), aWpt.Description);
        _AddTextChildIfNotEmptyGPX(QStringLiteral("sym"), aWpt.Symbol);
        _StartGPX(QStringLiteral("extensions"));
        _WriteWaypointExtensions(aWpt);
        _End();
        _End();
    }

    void _WriteWaypointExtensions(const TGPXWaypoint& aWpt) {
        _StartQM(QStringLiteral("note"));
        _AddTextChildIfNotEmptyQM(QStringLiteral("itemType"), aWpt.ItemType);
        _WriteFieldValues(aWpt);
        _End();
    }

    void _WriteFieldValues(const TGPXWaypoint& aWpt) {
        if (aWpt.FieldValues.empty())
            return;
        _StartQM(QStringLiteral("fieldValues"));
        for (const auto& fv : aWpt.FieldValues) {
            _StartQM(QStringLiteral("fieldValue"));
            fXml.writeAttribute(QStringLiteral("fieldId"), GuidText(fv->FieldID));
            // Written without a blank test: an empty value keeps its element, and with it the
            // field ID.
            _WriteText(fv->Value);
            _End();
        }
        _End();
    }

    QXmlStreamWriter fXml;
};

// ---- reading -------------------------------------------------------------------------

QString _LocalName(const TGPXXMLNode& aNode) {
    // Parse() leaves the prefix on the name, so "qm:note" gives "note", and "note" stays as it is.
    const qsizetype colon = aNode.Name.indexOf(u':');
    return colon < 0 ? aNode.Name : aNode.Name.mid(colon + 1);
}

// Looks at direct children only and returns the first match in file order. A null node gives null,
// so lookups can be nested without a test in between. The result belongs to the tree.
const TGPXXMLNode* _FindChildByLocalName(const TGPXXMLNode* aNode, const QString& aName) {
    if (!aNode)
        return nullptr;
    for (const auto& child : aNode->Children)
        if (_LocalName(*child).compare(aName, Qt::CaseInsensitive) == 0)
            return child.get();
    return nullptr;
}

// A missing list element arrives as null and gives an empty result, so callers loop without a
// test. The pointers are valid as long as the tree lives.
std::vector<const TGPXXMLNode*> _FindChildrenByLocalName(const TGPXXMLNode* aNode, const QString& aName) {
    std::vector<const TGPXXMLNode*> result;
    if (!aNode)
        return result;
    for (const auto& child : aNode->Children)
        if (_LocalName(*child).compare(aName, Qt::CaseInsensitive) == 0)
            result.push_back(child.get());
    return result;
}

// Tells an absent attribute from an empty one, which the text alone cannot. Attribute names must
// match exactly, prefix and case included, unlike element names.
bool _HasAttribute(const TGPXXMLNode* aNode, const QString& aName) {
    if (aNode)
        for (const auto& attr : aNode->Attributes)
            if (attr.first == aName)
                return true;
    return false;
}

QString _GetAttributeText(const TGPXXMLNode* aNode, const QString& aName) {
    if (aNode)
        for (const auto& attr : aNode->Attributes)
            if (attr.first == aName)
                return attr.second;
    return QString();
}

// Trimmed text of a child element; empty when the child is missing.
QString _ChildText(const TGPXXMLNode* aNode, const QString& aName, bool* aPresent = nullptr) {
    const TGPXXMLNode* child = _FindChildByLocalName(aNode, aName);
    if (aPresent)
        *aPresent = child != nullptr;
    return child ? child->Text.trimmed() : QString();
}

// An absent element leaves the target alone, so canShare stays true for a GPX file from elsewhere;
// an element that is there replaces the default, even when its text is blank.
void _ReadBoolean(const TGPXXMLNode* aNode, const QString& aName, bool& aTarget) {
    bool present = false;
    const QString text = _ChildText(aNode, aName, &present);
    if (present)
        aTarget = TGPXMapper::GPXTextToBoolean(text, false);
}

// toInt refuses blank text and text such as "12.5", so both keep the default: minZoom stays 6.
template <typename T> void _ReadInteger(const TGPXXMLNode* aNode, const QString& aName, T& aTarget) {
    bool ok = false;
    const int value = _ChildText(aNode, aName).toInt(&ok);
    if (ok)
        aTarget = value;
}

void _ReadDateTime(const TGPXXMLNode* aNode, const QString& aName, TDateTime& aTarget) {
    bool present = false;
    const QString text = _ChildText(aNode, aName, &present);
    qint64 msecs = 0;
    // A text that cannot be parsed is treated like a missing one, and the target keeps its value:
    // the time of construction for metadata, 0 for a waypoint. Rounding goes down for times before
    // 1970 too: -1500 ms gives -(2499 / 1000) = -2 s, where plain division would give -1.
    if (present && TryParseGPXTime(text, msecs)) {
        // Whole seconds, as they are written.
        const qint64 secs = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
        aTarget = DateTimeFromQt(QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc()));
    }
}

void _ReadFieldDefinitions(const TGPXXMLNode* aCollection, TGPXCollectionMetadata& aMeta) {
    const TGPXXMLNode* list = _FindChildByLocalName(aCollection, QStringLiteral("fieldDefinitions"));
    for (const TGPXXMLNode* node : _FindChildrenByLocalName(list, QStringLiteral("fieldDefinition"))) {
        auto def = std::make_unique<TGPXFieldDefinition>();
        def->ID = GuidFromText(_GetAttributeText(node, QStringLiteral("id")));
        def->Name = _GetAttributeText(node, QStringLiteral("name"));
        def->Description = _GetAttributeText(node, QStringLiteral("description"));
        // An absent type leaves gfkNone, so the mapper's conversion is asked only about a text the
        // file really has.
        if (_HasAttribute(node, QStringLiteral("type")))
            def->Kind = TGPXMapper::StringToNoteFieldType(_GetAttributeText(node, QStringLiteral("type")));
        aMeta.FieldDefinitions.push_back(std::move(def));
    }
}

void _ReadClusterSettings(const TGPXXMLNode* aCollection, TGPXClusterSettings& aCS) {
    const TGPXXMLNode* node = _FindChildByLocalName(aCollection, QStringLiteral("clusterSettings"));
    if (!node)
        return;
    // Set on the element alone, even an empty one. Values the file lacks stay at the zero or false
    // of TGPXClusterSettings, not at the defaults of TClusterSettings.
    aCS.HasSettings = true;
    for (const TGPXClusterField& f : cGPXClusterFields) {
        bool present = false;
        const QString text = _ChildText(node, QString::fromLatin1(f.Key), &present);
        switch (f.Kind) {
        case TGPXClusterFieldKind::gcfColor:
            if (!text.isEmpty())
                f.Set(aCS, TGPXMapper::HexARGBToColor(text, 0));
            break;
        case TGPXClusterFieldKind::gcfInt: {
            bool ok = false;
            // Unreadable text leaves the field as it was. The document member has 32 bits, so 300
            // is held here as it stands and is cut only by SetSettings.
            const int value = text.toInt(&ok);
            if (ok)
                f.Set(aCS, value);
            break;
        }
        case TGPXClusterFieldKind::gcfBool:
            if (present)
                f.Set(aCS, TGPXMapper::GPXTextToBoolean(text, false));
            break;
        case TGPXClusterFieldKind::gcfStyle:
            if (present)
                aCS.Style = text;
            break;
        }
    }
}

void _ReadMetadataExtensions(const TGPXXMLNode* aMetadata, TGPXCollectionMetadata& aMeta) {
    const TGPXXMLNode* collection = _FindChildByLocalName(
        _FindChildByLocalName(aMetadata, QStringLiteral("extensions")), QStringLiteral("collection"));
    if (!collection)
        return;
    bool present = false;
    const QString menuName = _ChildText(collection, QStringLiteral("menuName"), &present);
    if (present)
        aMeta.MenuName = menuName;
    _ReadBoolean(collection, QStringLiteral("canEditItems"), aMeta.CanEditItems);
    _ReadBoolean(collection, QStringLiteral("canEditStructure"), aMeta.CanEditStructure);
    _ReadBoolean(collection, QStringLiteral("canDelete"), aMeta.CanDelete);
    _ReadBoolean(collection, QStringLiteral("canShare"), aMeta.CanShare);
    _ReadInteger(collection, QStringLiteral("minZoom"), aMeta.MinZoom);
    _ReadInteger(collection, QStringLiteral("maxZoom"), aMeta.MaxZoom);
    _ReadDateTime(collection, QStringLiteral("dateCreated"), aMeta.DateCreatedUTC);
    _ReadDateTime(collection, QStringLiteral("dateLastChanged"), aMeta.DateLastChangedUTC);
    _ReadFieldDefinitions(collection, aMeta);
    _ReadClusterSettings(collection, aMeta.ClusterSettings);
}

void _ReadMetadata(const TGPXXMLNode* aRoot, TGPXCollectionMetadata& aMeta) {
    const TGPXXMLNode* metadata = _FindChildByLocalName(aRoot, QStringLiteral("metadata"));
    if (!metadata)
        return;
    // These texts are assigned without a presence test: a missing element makes them empty.
    // Without a metadata element the constructor's values stay.
    aMeta.Name = _ChildText(metadata, QStringLiteral("name"));
    aMeta.Description = _ChildText(metadata, QStringLiteral("desc"));
    aMeta.Author =
        _ChildText(_FindChildByLocalName(metadata, QStringLiteral("author")), QStringLiteral("name"));
    if (const TGPXXMLNode* copyright = _FindChildByLocalName(metadata, QStringLiteral("copyright"))) {
        // Author has to be read before this, as it fills in for a blank attribute. With author
        // "A", year 2020 and license "L" the result is "A, 2020, L".
        QString author = _GetAttributeText(copyright, QStringLiteral("author")).trimmed();
        if (author.isEmpty())
            author = aMeta.Author;
        // Only the parts that are there are joined: a copyright text written by us (held
        // whole in the author attribute) so reads back exactly as it was.
        QStringList parts;
        for (const QString& part : {author, _ChildText(copyright, QStringLiteral("year")),
                                    _ChildText(copyright, QStringLiteral("license"))})
            if (!part.isEmpty())
                parts << part;
        aMeta.Copyright = parts.join(QStringLiteral(", "));
    }
    _ReadDateTime(metadata, QStringLiteral("time"), aMeta.TimeUTC);
    _ReadMetadataExtensions(metadata, aMeta);
}

// lat and lon use "." whatever the locale; a value that is no finite number is refused.
bool _ReadCoordinate(const TGPXXMLNode* aWpt, const QString& aName, double& aTarget) {
    const QString text = _GetAttributeText(aWpt, aName).trimmed();
    // An absent or blank attribute counts as read and leaves the target as it was, 0 in a new
    // waypoint.
    if (text.isEmpty())
        return true;
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value)) {
        LogWarning(QStringLiteral("GPX waypoint: ongeldige %1-waarde \"%2\", waypoint overgeslagen")
                       .arg(aName, text));
        return false;
    }
    aTarget = value;
    return true;
}

void _ReadFieldValues(const TGPXXMLNode* aNote, TGPXWaypoint& aWpt) {
    const TGPXXMLNode* list = _FindChildByLocalName(aNote, QStringLiteral("fieldValues"));
    for (const TGPXXMLNode* node : _FindChildrenByLocalName(list, QStringLiteral("fieldValue"))) {
        auto fv = std::make_unique<TGPXFieldValue>();
        fv->FieldID = GuidFromText(_GetAttributeText(node, QStringLiteral("fieldId")));
        // Text of nothing but white space is dropped, so such a value comes back empty; other text
        // is kept untrimmed, with its own line breaks and spaces, unlike the values read through
        // _ChildText().
        if (!node->Text.trimmed().isEmpty())
            fv->Value = node->Text;
        aWpt.FieldValues.push_back(std::move(fv));
    }
}

void _ReadWaypointExtensions(const TGPXXMLNode* aWptNode, TGPXWaypoint& aWpt) {
    const TGPXXMLNode* note = _FindChildByLocalName(
        _FindChildByLocalName(aWptNode, QStringLiteral("extensions")), QStringLiteral("note"));
    if (!note)
        return;
    aWpt.ItemType = _ChildText(note, QStringLiteral("itemType"));
    _ReadFieldValues(note, aWpt);
}

std::unique_ptr<TGPXWaypoint> _ReadWaypoint(const TGPXXMLNode* aNode) {
    auto wpt = std::make_unique<TGPXWaypoint>();
    // Latitude goes first and stops the test when it fails, so a waypoint gives at most one
    // coordinate warning. Null tells _ReadWaypoints() to pass over this waypoint while the rest of
    // the file is still read.
    if (!_ReadCoordinate(aNode, QStringLiteral("lat"), wpt->Latitude) ||
        !_ReadCoordinate(aNode, QStringLiteral("lon"), wpt->Longitude))
        return nullptr;
    wpt->Name = _ChildText(aNode, QStringLiteral("name"));
    wpt->Description = _ChildText(aNode, QStringLiteral("desc"));
    wpt->Comment = _ChildText(aNode, QStringLiteral("cmt"));
    wpt->Symbol = _ChildText(aNode, QStringLiteral("sym"));
    _ReadDateTime(aNode, QStringLiteral("time"), wpt->TimeUTC);
    _ReadWaypointExtensions(aNode, *wpt);
    return wpt;
}

void _ReadWaypoints(const TGPXXMLNode* aRoot, TGPXDocument& aDoc) {
    for (const TGPXXMLNode* node : _FindChildrenByLocalName(aRoot, QStringLiteral("wpt")))
        if (auto wpt = _ReadWaypoint(node))
            aDoc.Waypoints.push_back(std::move(wpt));
}

} // namespace

// ---- XML parsing -----------------------------------------------------------------------

std::unique_ptr<TGPXXMLDocument> TGPXXMLDocument::Parse(const QByteArray& aXML) {
    QXmlStreamReader xml(aXML);
    // Prefixes are matched by local name later on; an undeclared prefix in a file from
    // elsewhere is no reason to refuse it.
    xml.setNamespaceProcessing(false);
    auto doc = std::make_unique<TGPXXMLDocument>();
    // Path of open elements from the root to the current one. The pointers own nothing; each node
    // belongs to its parent's Children, or to the document for the root.
    std::vector<TGPXXMLNode*> stack;
    qint64 elements = 0;
    // Always throws, so the breaks after its calls are never reached. The reader is captured by
    // reference to give the position at the moment of the failure.
    auto fail = [&xml](const QString& aWhy) {
        throw EGPXError(QStringLiteral("Invalid XML at line %1, column %2: %3")
                            .arg(xml.lineNumber())
                            .arg(xml.columnNumber())
                            .arg(aWhy));
    };
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        // Without a DOCTYPE no entities can be declared, which keeps entity expansion out of the
        // parse. The five predefined entities and character references arrive as Characters and so
        // still work, as _WriteText() needs for its CR.
        case QXmlStreamReader::DTD:
            fail(QStringLiteral("a DOCTYPE declaration is not accepted"));
            break;
        case QXmlStreamReader::EntityReference:
            fail(QStringLiteral("entity reference &%1; is not accepted").arg(xml.name().toString()));
            break;
        case QXmlStreamReader::StartElement: {
            if (++elements > cMaxElements)
                fail(QStringLiteral("too many elements"));
            // The check runs before the push: with 64 open elements a further one is refused, so
            // the root may have 63 levels below it.
            if (static_cast<int>(stack.size()) >= cMaxDepth)
                fail(QStringLiteral("elements nested too deeply"));
            auto node = std::make_unique<TGPXXMLNode>();
            node->Name = xml.qualifiedName().toString();
            for (const QXmlStreamAttribute& attr : xml.attributes())
                node->Attributes.append({attr.qualifiedName().toString(), attr.value().toString()});
            // Taken before the move: the node stays at its address when ownership passes to the
            // parent, so the pointer on the stack remains valid.
            TGPXXMLNode* raw = node.get();
            if (stack.empty()) {
                if (doc->DocumentElement)
                    fail(QStringLiteral("more than one document element"));
                doc->DocumentElement = std::move(node);
            } else {
                stack.back()->Children.push_back(std::move(node));
            }
            stack.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!stack.empty())
                stack.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Appended, as the reader can deliver an element's text in several pieces, for
            // instance around a child element. White space outside the root has no owner and is
            // dropped.
            if (!stack.empty())
                stack.back()->Text += xml.text();
            break;
        default:
            break;
        }
    }
    // atEnd() is also true after an error, so the loop ends the same way for a broken file;
    // without this test a half-built tree would be returned.
    if (xml.hasError())
        fail(xml.errorString());
    return doc;
}

// ---- TGPXWriter ----------------------------------------------------------------------

QByteArray TGPXWriter::ToXMLDocument(const TGPXDocument* aDocument) {
    if (!aDocument)
        throw EGPXError(QStringLiteral("ADocument is nil"));
    QByteArray buffer;
    TWriter writer(&buffer);
    writer.Write(*aDocument);
    return buffer;
}

void TGPXWriter::SaveToFile(const TGPXDocument* aDocument, const QString& aFileName) {
    // The document is complete in memory before the file is touched, so a null document raises
    // without reaching the disk.
    const QByteArray data = ToXMLDocument(aDocument);
    QString error;
    if (!SaveFileLogged(QStringLiteral("TGPXWriter.SaveToFile"), aFileName, data, &error))
        throw EGPXError(QStringLiteral("Cannot write file %1: %2").arg(aFileName, error));
}

// ---- TGPXReader ----------------------------------------------------------------------

std::unique_ptr<TGPXDocument> TGPXReader::LoadFromFile(const QString& aFileName) {
    QFile file(aFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EGPXError(QStringLiteral("Cannot open file %1: %2").arg(aFileName, file.errorString()));
    if (file.size() > cMaxFileSize)
        throw EGPXError(QStringLiteral("File %1 is too large for a GPX file of notes (%2 bytes)")
                            .arg(aFileName)
                            .arg(file.size()));
    const QByteArray data = file.readAll();
    // The tree lives until the return; the document holds its own strings, so nothing in it points
    // back to the tree.
    const auto xml = TGPXXMLDocument::Parse(data);
    return FromXMLDocument(xml.get());
}

std::unique_ptr<TGPXDocument> TGPXReader::FromXMLDocument(const TGPXXMLDocument* aXML) {
    if (!aXML)
        throw EGPXError(QStringLiteral("AXML is nil"));
    const TGPXXMLNode* root = aXML->DocumentElement.get();
    if (!root)
        throw EGPXError(QStringLiteral("XML document has no document element"));
    // Matched without prefix or case. The version attribute and the namespace are not consulted,
    // so a GPX 1.0 file gets past this test as well.
    if (_LocalName(*root).compare(QStringLiteral("gpx"), Qt::CaseInsensitive) != 0)
        throw EGPXError(QStringLiteral("Root element is not gpx"));
    auto doc = std::make_unique<TGPXDocument>();
    _ReadMetadata(root, doc->Metadata);
    _ReadWaypoints(root, *doc);
    return doc;
}

// ---- TGPXIO --------------------------------------------------------------------------

void TGPXIO::ExportCollectionToFile(TNoteCollection* aCollection, const QString& aFileName,
                                    TGPXExportMode aMode) {
    if (!aCollection)
        throw EGPXError(QStringLiteral("ACollection is nil"));
    if (aFileName.trimmed().isEmpty())
        throw EGPXError(QStringLiteral("AFileName is empty"));
    const auto doc = TGPXMapper::ExportCollectionToGPX(aCollection, aMode);
    TGPXWriter::SaveToFile(doc.get(), aFileName);
}

TNoteCollection* TGPXIO::CreateCollectionFromFile(const QString& aFileName) {
    if (aFileName.trimmed().isEmpty())
        throw EGPXError(QStringLiteral("AFileName is empty"));
    // The whole file is read and checked before a collection is made, so a bad file never
    // leaves a half-filled collection behind.
    const auto doc = TGPXReader::LoadFromFile(aFileName);
    // The document is freed on return, once the mapper is done with it; the caller gets the
    // collection as a plain pointer.
    return TGPXMapper::MapGPXToCollection(doc.get());
}
