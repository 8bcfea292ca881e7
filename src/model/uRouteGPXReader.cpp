// Reading a route out of a GPX document (declared in uRouteExchange.h). A recorded track of a
// few hundred thousand points is read as a route, so the document is parsed with libxml2's
// SAX interface straight from its UTF-8 bytes: no tree and no UTF-16 copy of the text.

#include "uRouteExchange.h"

#include "uFormat.h"
#include "uGPXValues.h"
#include "uLogging.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Feeds the bytes of a GPX document to libxml2 in chunks and collects one list of points from its
// callbacks. The static callbacks pass control to Start, Characters and End, which keep a shared
// element depth and fill two candidates side by side, one for the route and one for the track.
// Nothing is chosen during the parse: Read first rules out broken documents, then prefers the
// route to the track, checks its points and moves them to the caller. The state is not reset
// between documents, so a reader object serves a single Read.
bool Fail(TRouteImportError& aError, TRouteImportErrorKind aKind, int aPointIndex = 0) {
    aError.Kind = aKind;
    aError.PointIndex = aPointIndex;
    return false;
}

// A number as exchange files write it: digits, sign, point and exponent only (keeps out
// "nan", "inf" and hexadecimal forms), white space around it allowed, finite.
bool ParseNumber(std::string_view aText, double& aValue) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!aText.empty() && isSpace(aText.front()))
        aText.remove_prefix(1);
    while (!aText.empty() && isSpace(aText.back()))
        aText.remove_suffix(1);
    if (aText.empty())
        return false;
    for (const char c : aText)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    // A lone "+" leaves an empty text here, which from_chars then refuses.
    if (aText.front() == '+')
        aText.remove_prefix(1); // from_chars takes no plus sign
    double value = 0;
    const auto [end, error] = std::from_chars(aText.data(), aText.data() + aText.size(), value);
    // The whole text must be consumed: "1.2.3" parses as 1.2 and stops at the second point, so it
    // is refused, and "1e999" fails as out of range. aValue keeps its old content on failure.
    if (error != std::errc() || end != aText.data() + aText.size() || !std::isfinite(value))
        return false;
    aValue = value;
    return true;
}

// A null pointer gives an empty view, because building a string_view from null is undefined.
std::string_view View(const xmlChar* aText) {
    return aText ? std::string_view(reinterpret_cast<const char*>(aText)) : std::string_view();
}

// Folds ASCII capitals of aName only, so aWord must be given in lower case.
bool EqualsNoCase(std::string_view aName, std::string_view aWord) {
    if (aName.size() != aWord.size())
        return false;
    for (size_t i = 0; i < aName.size(); ++i) {
        const char c = aName[i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != aWord[i])
            return false;
    }
    return true;
}

// One candidate list of points: the first route or the first track of the document.
struct TGPXCandidate {
    bool Active = false;   // inside the element now
    bool Accepted = false; // the element had content
    // Set by a child element or by text other than white space. Copied to Accepted when the
    // element closes.
    bool HasContent = false;
    // Set for a track only; Read ignores an accepted track without a trkseg.
    bool HasSegment = false;
    // The depth fields hold the fDepth at which their element opened, and 0 when it is not open.
    // fDepth is at least 1 during an element's callbacks, so 0 never matches.
    int Depth = 0;
    std::string Title;
    bool TitleSeen = false;
    int TitleDepth = 0;
    std::string Description;
    bool DescriptionSeen = false;
    int DescriptionDepth = 0;
    TRouteExchangePoints Points;
    // The first point whose coordinates do not read, 1-based, with its attributes as written.
    int InvalidPoint = 0;
    QString InvalidAttributes;
    int PointDepth = 0;
    std::string Name; // of the current point
    int NameDepth = 0;
    bool NameSeen = false;
    // Set when an element opens inside the name, which makes End discard the collected text.
    bool NameHasChildren = false;
    int ValueDepth = 0; // of the point's ele or time element being read
    bool ValueIsTime = false;
    bool ElevationSeen = false, TimeSeen = false;
};

// The SAX handlers and the state they fill. Elements are matched by their name as written:
// a prefixed element ("gpx:rte") is not the one its local name names, as before.
class TGPXRouteReader {
public:
    bool Read(const QByteArray& aUtf8, TRouteExchangeData& aData, TRouteImportError& aError);

private:
    static void OnStart(void* aContext, const xmlChar* aLocalName, const xmlChar* aPrefix, const xmlChar*,
                        int aNamespaceCount, const xmlChar**, int aAttributeCount, int,
                        const xmlChar** aAttributes);
    static void OnEnd(void* aContext, const xmlChar*, const xmlChar*, const xmlChar*);
    static void OnCharacters(void* aContext, const xmlChar* aText, int aLength);
    static void OnDocumentType(void* aContext, const xmlChar*, const xmlChar*, const xmlChar*);
    static void OnError(void* aContext, xmlErrorPtr aError);

    bool Parse(const QByteArray& aUtf8);
    void Start(std::string_view aName, bool aPlain, int aAttributeCount, const xmlChar** aAttributes);
    void End();
    void Characters(std::string_view aText);
    void Stop(TRouteImportErrorKind aKind);
    bool ReadPointAttributes(int aCount, const xmlChar** aAttributes, TRouteExchangePoint& aPoint) const;
    static QString AttributeText(int aCount, const xmlChar** aAttributes);

    xmlParserCtxtPtr fParser = nullptr;
    TGPXCandidate fRte, fTrk;
    int fDepth = 0;
    // One buffer serves both candidates; it is cleared when such an element opens.
    std::string fValue; // text of the ele or time element being read
    // The first reason for which a handler ended the parse; rieNone while it may go on.
    TRouteImportErrorKind fStopped = TRouteImportErrorKind::rieNone;
    bool fDocumentType = false;
    QString fXMLError;
    int fXMLErrorCode = 0;
};

void TGPXRouteReader::OnStart(void* aContext, const xmlChar* aLocalName, const xmlChar* aPrefix,
                              const xmlChar*, int aNamespaceCount, const xmlChar**, int aAttributeCount, int,
                              const xmlChar** aAttributes) {
    auto* self = static_cast<TGPXRouteReader*>(aContext);
    // A prefixed name never equals one of the plain names looked for.
    const std::string_view name = aPrefix ? std::string_view(":") : View(aLocalName);
    // aPlain means neither attributes nor namespace declarations; only such a name element can
    // become the title.
    self->Start(name, aAttributeCount == 0 && aNamespaceCount == 0, aAttributeCount, aAttributes);
}

void TGPXRouteReader::OnEnd(void* aContext, const xmlChar*, const xmlChar*, const xmlChar*) {
    static_cast<TGPXRouteReader*>(aContext)->End();
}

void TGPXRouteReader::OnCharacters(void* aContext, const xmlChar* aText, int aLength) {
    // libxml2 passes text by pointer and length without a terminating null, so the length has to
    // be carried along.
    static_cast<TGPXRouteReader*>(aContext)->Characters(
        std::string_view(reinterpret_cast<const char*>(aText), static_cast<size_t>(aLength)));
}

// No document type declarations, so no entity expansion of any kind.
void TGPXRouteReader::OnDocumentType(void* aContext, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* self = static_cast<TGPXRouteReader*>(aContext);
    self->fDocumentType = true;
    self->Stop(TRouteImportErrorKind::rieInvalidXML);
}

void TGPXRouteReader::OnError(void* aContext, xmlErrorPtr aError) {
    auto* self = static_cast<TGPXRouteReader*>(aContext);
    // Keeps the first error and drops warnings: later errors are often mere consequences of the
    // first, and Read decides by this code whether to repair the bytes.
    if (aError == nullptr || aError->level < XML_ERR_ERROR || !self->fXMLError.isEmpty())
        return;
    self->fXMLErrorCode = aError->code;
    self->fXMLError = Format("Invalid XML at line %d, column %d: %s",
                             {static_cast<qlonglong>(aError->line), static_cast<qlonglong>(aError->int2),
                              QString::fromUtf8(aError->message).trimmed()});
}

void TGPXRouteReader::Stop(TRouteImportErrorKind aKind) {
    // The first reason wins, should a handler still run after the stop. Stop is called from
    // handlers only, while fParser is set.
    if (fStopped == TRouteImportErrorKind::rieNone)
        fStopped = aKind;
    xmlStopParser(fParser);
}

bool TGPXRouteReader::ReadPointAttributes(int aCount, const xmlChar** aAttributes,
                                          TRouteExchangePoint& aPoint) const {
    // Five pointers an attribute: local name, prefix, namespace, value start and value end.
    std::string_view latText, lngText;
    bool hasLat = false, hasLng = false;
    for (int i = 0; i < aCount; ++i) {
        const xmlChar** a = aAttributes + 5 * i;
        // A prefixed attribute such as "x:lat" is not a coordinate.
        if (a[1] != nullptr)
            continue;
        const std::string_view name = View(a[0]);
        // The value is not null-terminated, so its length comes from the two pointers.
        const std::string_view value(reinterpret_cast<const char*>(a[3]), static_cast<size_t>(a[4] - a[3]));
        if (!hasLat && name == "lat") {
            hasLat = true;
            latText = value;
        } else if (!hasLng && name == "lon") {
            hasLng = true;
            lngText = value;
        }
    }
    double lat = 0, lng = 0;
    if (!hasLat || !hasLng || !ParseNumber(latText, lat) || !ParseNumber(lngText, lng))
        return false;
    // The bounds themselves pass: 90 is accepted, 90.1 is not. aPoint is written only after both
    // values pass, so a refused point keeps its default coordinates.
    if (lat < -90 || lat > 90 || lng < -180 || lng > 180)
        return false;
    aPoint.Lat = lat;
    aPoint.Lng = lng;
    return true;
}

// Rebuilds the attributes for the warning about a bad point, for example lat="x" lon="7", prefixed
// ones included.
QString TGPXRouteReader::AttributeText(int aCount, const xmlChar** aAttributes) {
    QStringList texts;
    for (int i = 0; i < aCount; ++i) {
        const xmlChar** a = aAttributes + 5 * i;
        const QString name =
            a[1] ? QString::fromUtf8(View(a[1])) + QLatin1Char(':') + QString::fromUtf8(View(a[0]))
                 : QString::fromUtf8(View(a[0]));
        texts.append(
            name + QStringLiteral("=\"") +
            QString::fromUtf8(reinterpret_cast<const char*>(a[3]), static_cast<qsizetype>(a[4] - a[3])) +
            QLatin1Char('"'));
    }
    return texts.join(QLatin1Char(' '));
}

void TGPXRouteReader::Start(std::string_view aName, bool aPlain, int aAttributeCount,
                            const xmlChar** aAttributes) {
    // Counted before anything is compared. In a usual file gpx is at 1, rte at 2, rtept at 3 and
    // the point's name at 4.
    ++fDepth;
    for (TGPXCandidate* c : {&fRte, &fTrk}) {
        const bool isRte = c == &fRte;
        if (!c->Active) {
            // The first element with content wins. An empty <rte/> is not accepted, so a later rte
            // still gets its turn and starts from a fresh state.
            if (!c->Accepted && aName == (isRte ? "rte" : "trk")) {
                TRouteExchangePoints points = std::move(c->Points);
                points.clear();
                *c = TGPXCandidate();
                c->Points = std::move(points);
                c->Active = true;
                c->Depth = fDepth;
            }
            // The opening element itself does not count as its own content.
            continue;
        }
        c->HasContent = true;
        if (!isRte && aName == "trkseg")
            c->HasSegment = true;
        // The first name element, wherever it is: a point's name when the route has none
        // before its first point.
        if (!c->TitleSeen && aName == "name" && aPlain) {
            c->TitleSeen = true;
            c->TitleDepth = fDepth;
        }
        // Only a direct child describes the route; a point's desc lies one level deeper and is
        // passed over.
        if (!c->DescriptionSeen && fDepth == c->Depth + 1 && aName == "desc") {
            c->DescriptionSeen = true;
            c->DescriptionDepth = fDepth;
        }
        if (c->PointDepth != 0) {
            // A track point takes its name from sym, not from name. Case is ignored here, unlike
            // for the other elements.
            if (fDepth == c->PointDepth + 1 && !c->NameSeen && EqualsNoCase(aName, isRte ? "name" : "sym")) {
                c->NameSeen = true;
                c->NameDepth = fDepth;
            } else if (c->NameDepth != 0) {
                c->NameHasChildren = true;
            } else if (fDepth == c->PointDepth + 1 &&
                       ((aName == "ele" && !c->ElevationSeen) || (aName == "time" && !c->TimeSeen))) {
                c->ValueIsTime = aName == "time";
                (c->ValueIsTime ? c->TimeSeen : c->ElevationSeen) = true;
                c->ValueDepth = fDepth;
                fValue.clear();
            }
        } else if (aName == (isRte ? "rtept" : "trkpt")) {
            // Exactly cMaxRouteDocumentPoints points are accepted; the next one ends the parse.
            if (static_cast<int>(c->Points.size()) >= cMaxRouteDocumentPoints)
                return Stop(TRouteImportErrorKind::rieTooLarge);
            // The point is added even when its coordinates do not read, so that positions stay
            // those of the document. With a bad third point, InvalidPoint becomes 3 and parsing
            // goes on.
            c->Points.emplace_back();
            if (!ReadPointAttributes(aAttributeCount, aAttributes, c->Points.back()) &&
                c->InvalidPoint == 0) {
                c->InvalidPoint = static_cast<int>(c->Points.size());
                c->InvalidAttributes = AttributeText(aAttributeCount, aAttributes);
            }
            c->PointDepth = fDepth;
            // The state of the previous point must go, or its NameSeen would suppress the name of
            // this one.
            c->Name.clear();
            c->NameSeen = false;
            c->NameDepth = 0;
            c->NameHasChildren = false;
            c->ElevationSeen = c->TimeSeen = false;
            c->ValueDepth = 0;
        }
    }
}

void TGPXRouteReader::Characters(std::string_view aText) {
    for (TGPXCandidate* c : {&fRte, &fTrk}) {
        if (!c->Active)
            continue;
        // Line breaks and indentation between tags are no content.
        if (!c->HasContent && aText.find_first_not_of(" \t\r\n") != std::string_view::npos)
            c->HasContent = true;
        // Text arrives in pieces, hence the appending. Title and description also take the text of
        // nested elements, while a point's name and values take only text at their own depth.
        if (c->TitleDepth != 0)
            c->Title += aText;
        if (c->DescriptionDepth != 0)
            c->Description += aText;
        if (c->NameDepth != 0 && fDepth == c->NameDepth)
            c->Name += aText;
        // The size is tested before appending, so the buffer may pass 256 bytes by one piece, but
        // does not grow further.
        if (c->ValueDepth != 0 && fDepth == c->ValueDepth && fValue.size() < 256)
            fValue += aText;
        if (c->Title.size() > cMaxRouteDocumentBytes || c->Description.size() > cMaxRouteDocumentBytes)
            return Stop(TRouteImportErrorKind::rieTooLarge);
    }
}

void TGPXRouteReader::End() {
    for (TGPXCandidate* c : {&fRte, &fTrk}) {
        if (!c->Active)
            continue;
        // fDepth is still the depth of the closing element here. With a point's name opened at 4,
        // its end tag arrives at 4 and matches NameDepth.
        if (fDepth == c->TitleDepth)
            c->TitleDepth = 0;
        if (fDepth == c->DescriptionDepth)
            c->DescriptionDepth = 0;
        if (fDepth == c->NameDepth) {
            // NameDepth is set only inside a point, so Points has a last element. A name like
            // "A<b/>" leaves the point unnamed.
            if (!c->NameHasChildren)
                c->Points.back().Name =
                    QString::fromUtf8(c->Name.data(), static_cast<qsizetype>(c->Name.size()));
            c->NameDepth = 0;
        }
        if (fDepth == c->ValueDepth) {
            // A value that does not read is left out, as if the element were absent.
            TRouteExchangePoint& p = c->Points.back();
            if (c->ValueIsTime) {
                p.HasTime = TryParseGPXTime(std::string_view(fValue), p.TimeMSecsUTC);
            } else {
                p.HasElevation = ParseNumber(fValue, p.Elevation);
            }
            c->ValueDepth = 0;
        }
        if (fDepth == c->PointDepth)
            c->PointDepth = 0;
        if (fDepth == c->Depth) {
            c->Active = false;
            c->Accepted = c->HasContent;
        }
    }
    // Lowered only after both candidates have compared their depths with it.
    --fDepth;
}

bool TGPXRouteReader::Parse(const QByteArray& aUtf8) {
    // libxml2 sets up its globals once before any thread parses (imports run on a worker).
    static const bool initialised = [] {
        xmlInitParser();
        return true;
    }();
    (void)initialised;
    xmlSAXHandler handler;
    // Callbacks left null are skipped by libxml2. The magic number below makes it use the
    // namespace-aware element callbacks and serror.
    std::memset(&handler, 0, sizeof handler);
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = OnStart;
    handler.endElementNs = OnEnd;
    handler.characters = OnCharacters;
    handler.cdataBlock = OnCharacters;
    handler.internalSubset = OnDocumentType;
    handler.serror = OnError;
    fParser = xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr);
    if (fParser == nullptr)
        return false;
    // The file is UTF-8 whatever its declaration says, as route files have always been read;
    // nothing is ever fetched.
    xmlCtxtUseOptions(fParser, XML_PARSE_NONET | XML_PARSE_IGNORE_ENC);
    xmlSwitchEncoding(fParser, XML_CHAR_ENCODING_UTF8);
    constexpr qsizetype cChunk = 256 * 1024;
    // xmlParseChunk takes an int size, so the bytes go in pieces: 600 KB become 256, 256 and 88.
    // fStopped is checked between them.
    for (qsizetype at = 0; at < aUtf8.size() && fStopped == TRouteImportErrorKind::rieNone; at += cChunk) {
        const int size = static_cast<int>(std::min(cChunk, aUtf8.size() - at));
        if (xmlParseChunk(fParser, aUtf8.constData() + at, size, 0) != 0)
            break;
    }
    // The final call marks the end of the input; only then does an element left open show as an
    // error.
    if (fStopped == TRouteImportErrorKind::rieNone)
        xmlParseChunk(fParser, nullptr, 0, 1);
    // Has to be read before the context is freed.
    const bool wellFormed = fParser->wellFormed != 0;
    xmlFreeParserCtxt(fParser);
    fParser = nullptr;
    return wellFormed;
}

bool TGPXRouteReader::Read(const QByteArray& aUtf8, TRouteExchangeData& aData, TRouteImportError& aError) {
    const bool wellFormed = Parse(aUtf8);
    // Asked before fStopped, which is set in this case too, so that the specific warning is
    // logged.
    if (fDocumentType) {
        LogWarning(QStringLiteral("Document type declarations and entities are not accepted in route files"));
        return Fail(aError, TRouteImportErrorKind::rieInvalidXML);
    }
    if (fStopped != TRouteImportErrorKind::rieNone)
        return Fail(aError, fStopped);
    if (!wellFormed) {
        if (fXMLErrorCode == XML_ERR_INVALID_CHAR || fXMLErrorCode == XML_ERR_INVALID_ENCODING) {
            // Bytes that are no UTF-8 are read as the replacement character, as a text
            // decoded from the file would have them.
            const QByteArray repaired = QString::fromUtf8(aUtf8).toUtf8();
            // A second pass pays only if decoding changed the bytes; a forbidden control character
            // in valid UTF-8 stays and is reported. The retry uses a new reader because this one
            // is already partly filled.
            if (repaired != aUtf8)
                return TGPXRouteReader().Read(repaired, aData, aError);
        }
        LogWarning(fXMLError.isEmpty() ? QStringLiteral("Invalid XML") : fXMLError);
        return Fail(aError, TRouteImportErrorKind::rieInvalidXML);
    }

    TGPXCandidate* source = nullptr;
    // An accepted route wins even without points; the track is not tried then.
    if (fRte.Accepted)
        source = &fRte;
    else if (fTrk.Accepted && fTrk.HasSegment)
        source = &fTrk;
    if (source == nullptr)
        return Fail(aError, TRouteImportErrorKind::rieNoRoute);

    aData.Title = QString::fromUtf8(source->Title.data(), static_cast<qsizetype>(source->Title.size()));
    // libxml2 delivers real CDATA sections without their markers, so this meets only markers that
    // were escaped as text.
    if (aData.Title.contains(QLatin1String("<![CDATA["))) {
        aData.Title.remove(QLatin1String("<![CDATA["));
        aData.Title.remove(QLatin1String("]]>"));
    }
    aData.Description =
        QString::fromUtf8(source->Description.data(), static_cast<qsizetype>(source->Description.size()));
    if (source->Points.empty())
        return Fail(aError, TRouteImportErrorKind::rieNoPoints);
    // The count is judged before the coordinates: a single bad point is reported as too few
    // points. By now aData already holds title and description.
    if (source->Points.size() == 1)
        return Fail(aError, TRouteImportErrorKind::rieTooFewPoints);
    if (source->InvalidPoint != 0) {
        LogWarning(Format("Invalid GPX coordinates in %s %d: %s",
                          {source == &fRte ? QStringLiteral("rtept") : QStringLiteral("trkpt"),
                           source->InvalidPoint, source->InvalidAttributes}));
        return Fail(aError, TRouteImportErrorKind::rieInvalidPoint, source->InvalidPoint);
    }
    // Moved, not copied, so that a long list exists once.
    aData.Points = std::move(source->Points);
    aError = {};
    return true;
}

} // namespace

// Empty input is reported as no route rather than as invalid XML. The text is converted to UTF-8,
// the encoding the parser is set to.
bool ReadGPXDocument(const QString& aText, TRouteExchangeData& aData, TRouteImportError& aError) {
    if (aText.isEmpty())
        return Fail(aError, TRouteImportErrorKind::rieNoRoute);
    return ReadGPXDocument(aText.toUtf8(), aData, aError);
}

bool ReadGPXDocument(const QByteArray& aUtf8, TRouteExchangeData& aData, TRouteImportError& aError) {
    if (aUtf8.isEmpty())
        return Fail(aError, TRouteImportErrorKind::rieNoRoute);
    return TGPXRouteReader().Read(aUtf8, aData, aError);
}
