/*
 * Keeps a position with its identity, tags made on demand and a change flag, and moves it to and
 * from streams, memory records, tagged values and JSON. The setters drop equal values, store the
 * new one and report through SetHasChanged, which an update bracket silences. Loading and Assign
 * write the fields directly, so they round nothing and raise no event. ToStream, LoadFromStream
 * and LoadFromRecord share one field order and have to change together.
 */
#include "uGeoPoint.h"

#include "TPUMar1.h"
#include "uFormat.h"
#include "uJSONUtils.h"
#include "uLogging.h"

#include <QRandomGenerator>

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// The smaller magnitude sets the tolerance, so argument order does not matter. 52 against
// 52.00000000001 differs by 1e-11 and passes under 5.2e-11; against 0 the floor of 1e-12 applies.
bool SameWithin(double aA, double aB) {
    const double tolerance = std::max(std::min(std::fabs(aA), std::fabs(aB)) * 1e-12, 1e-12);
    return std::fabs(aA - aB) <= tolerance;
}

// A fresh identity for a point. A track load or a route import makes points by the hundred
// thousand, and QUuid::createUuid asks the system generator every time (microseconds a call);
// a point's GUID has to be unique, not unpredictable, so a generator seeded once per thread
// from the system one makes them, as random (version 4) UUIDs.
QUuid NewPointGUID() {
    thread_local QRandomGenerator64 generator = [] {
        quint32 seed[8];
        QRandomGenerator::system()->fillRange(seed);
        return QRandomGenerator64(seed);
    }();
    const quint64 a = generator.generate64();
    const quint64 b = generator.generate64();
    auto byte = [b](int aShift) { return static_cast<uchar>((b >> aShift) & 0xFF); };
    // The version nibble and the two variant bits replace random ones: a third group of ABCD
    // becomes 4BCD, and a leading byte FF of the fourth becomes BF.
    return QUuid(static_cast<uint>(a >> 32), static_cast<ushort>((a >> 16) & 0xFFFF),
                 static_cast<ushort>((a & 0x0FFF) | 0x4000), static_cast<uchar>(((b >> 56) & 0x3F) | 0x80),
                 byte(48), byte(40), byte(32), byte(24), byte(16), byte(8), byte(0));
}
} // namespace

bool TGeoPointF::Equals(double aLat, double aLng) const {
    return SameWithin(Lat, aLat) && SameWithin(Lng, aLng);
}

TGeoPoint::TGeoPoint(double aLat, double aLng) {
    // Clear zeroes the coordinates, so it has to run before they are stored.
    TGeoPoint::Clear();
    fGUID = NewPointGUID();
    fLatitude = aLat;
    fLongitude = aLng;
}

TGeoPoint::TGeoPoint(TForLoading) {
    TGeoPoint::Clear();
}

void TGeoPoint::Assign(const TObject* aSrc) {
    if (const auto* src = dynamic_cast<const TGeoPoint*>(aSrc)) {
        fLatitude = src->fLatitude;
        fLongitude = src->fLongitude;
        fAltitude = src->fAltitude;
    }
}

void TGeoPoint::Clear() {
    fLatitude = 0;
    fLongitude = 0;
    fAltitude = 0;
    fTags.reset();
    fSelected = false;
}

// Allocates on first use, so getters test fTags themselves instead of calling this. The reference
// holds until Clear drops the slots.
TGeoPoint::TTags& TGeoPoint::Tags() {
    if (!fTags)
        fTags = std::make_unique<TTags>();
    return *fTags;
}

const QString& TGeoPoint::TagString() const {
    // The result is a reference, so the text for an untagged point has to outlive the call.
    static const QString cNone;
    return fTags ? fTags->String : cNone;
}

void TGeoPoint::SetTagString(const QString& aValue) {
    // A default value allocates nothing on an untagged point, but once slots exist it must be
    // written, or an old text would survive. The next three setters follow the same rule.
    if (fTags || !aValue.isEmpty())
        Tags().String = aValue;
}

// The pointer is only borrowed: neither Clear nor the destructor deletes the object, so it must
// outlive its use here.
void TGeoPoint::SetTagObject(TObject* aValue) {
    if (fTags || aValue)
        Tags().Object = aValue;
}

void TGeoPoint::SetTagInt(int aValue) {
    if (fTags || aValue != 0)
        Tags().Int = aValue;
}

void TGeoPoint::SetTagBool(bool aValue) {
    if (fTags || aValue)
        Tags().Bool = aValue;
}

// 52.12345678 becomes 52123456.78, then 52123457, then 52.123457. Dividing by 1000000 instead
// could change the last bit, which the exact comparisons in EqualPosition would notice.
double TGeoPoint::RoundTo6(double aValue) {
    // nearbyint follows the default rounding mode, which is to nearest with ties to even.
    return std::nearbyint(aValue * 1000000) * 0.000001;
}

// Raises no event, so that SetPosition can store both coordinates first. The flag makes LatR
// return a value.
void TGeoPoint::ApplyLatitude(double aValue) {
    fLatitude = RoundTo6(aValue);
    fLatRSet = true;
}

void TGeoPoint::ApplyLongitude(double aValue) {
    fLongitude = RoundTo6(aValue);
    fLngRSet = true;
}

void TGeoPoint::SetLatitude(double aValue) {
    // Compared unrounded on purpose: a value that differs only beyond the sixth decimal
    // still counts as an edit, although the stored latitude stays the same.
    if (aValue == fLatitude)
        return;
    ApplyLatitude(aValue);
    // The new latitude is in place before either handler runs. An update bracket mutes
    // OnHasChanged only; OnPositionChanged still fires.
    SetHasChanged();
    if (OnPositionChanged)
        OnPositionChanged(this);
}

void TGeoPoint::SetLongitude(double aValue) {
    if (aValue == fLongitude)
        return;
    ApplyLongitude(aValue);
    SetHasChanged();
    if (OnPositionChanged)
        OnPositionChanged(this);
}

// Both coordinates are stored before any event, so handlers never see a half-moved point and each
// event fires at most once per call.
void TGeoPoint::SetPosition(double aLat, double aLng) {
    bool changed = false;
    if (aLat != fLatitude) {
        ApplyLatitude(aLat);
        changed = true;
    }
    if (aLng != fLongitude) {
        ApplyLongitude(aLng);
        changed = true;
    }
    if (!changed)
        return;
    SetHasChanged();
    if (OnPositionChanged)
        OnPositionChanged(this);
}

void TGeoPoint::SetAltitude(double aValue) {
    if (aValue == fAltitude)
        return;
    // Altitude is kept unrounded, and a change to it does not raise OnPositionChanged.
    fAltitude = aValue;
    SetHasChanged();
}

void TGeoPoint::SetGUID(const QUuid& aValue) {
    if (aValue == fGUID)
        return;
    fGUID = aValue;
    SetHasChanged();
}

// Inside a bracket the flag itself also stays as it was, and EndUpdate does not catch up. Brackets
// do not count: the first EndUpdate ends them all.
void TGeoPoint::SetHasChanged() {
    if (fUpdating)
        return;
    fHasChanged = true;
    if (OnHasChanged)
        OnHasChanged(this);
}

// Altitude counts too: 0, 0 at altitude 5 is not empty.
bool TGeoPoint::IsEmpty() const {
    return fLatitude == 0 && fLongitude == 0 && fAltitude == 0;
}

// The limits are exclusive, so latitude 90 or longitude 180 is invalid. A NaN coordinate fails the
// comparisons and is invalid as well.
bool TGeoPoint::IsValid() const {
    return !IsEmpty() && fLatitude > -90 && fLatitude < 90 && fLongitude > -180 && fLongitude < 180;
}

// Exact, without the tolerance of TGeoPointF::Equals. After SetLatitude(52.12345678) the point
// holds the rounded value and does not match the unrounded one.
bool TGeoPoint::EqualPosition(const TGeoPoint& aPt) const {
    return fLatitude == aPt.fLatitude && fLongitude == aPt.fLongitude && fAltitude == aPt.fAltitude;
}

bool TGeoPoint::EqualPosition(double aLat, double aLng) const {
    return fLatitude == aLat && fLongitude == aLng;
}

bool TGeoPoint::EqualPosition(double aLat, double aLng, double aAlt) const {
    return fLatitude == aLat && fLongitude == aLng && fAltitude == aAlt;
}

double TGeoPoint::DistanceTo(double aLat, double aLng) const {
    return LOXODROOMVERHEID(fLatitude, fLongitude, aLat, aLng);
}

double TGeoPoint::BearingTo(double aLat, double aLng) const {
    return LOXODROOMKOERS(fLatitude, fLongitude, aLat, aLng);
}

void TGeoPoint::ToStream(TStream* aStream) const {
    if (!aStream)
        return;
    WriteGUID(*aStream, fGUID);
    WriteDouble(*aStream, fLatitude);
    WriteDouble(*aStream, fLongitude);
    WriteDouble(*aStream, fAltitude);
}

void TGeoPoint::SaveToStream(TStream* aStream) {
    if (!aStream)
        return;
    // ToStream is virtual, so a subclass's extra fields are written too. The flag is cleared
    // afterwards: if writing throws, the point still counts as changed.
    ToStream(aStream);
    fHasChanged = false;
}

void TGeoPoint::LoadFromStream(TStream* aStream) {
    if (!aStream)
        return;
    fGUID = ReadGUID(*aStream);
    fLatitude = ReadDouble(*aStream);
    fLongitude = ReadDouble(*aStream);
    fAltitude = ReadDouble(*aStream);
    fHasChanged = false;
}

namespace {

// Valid for hexadecimal digits only. Setting bit 0x20 folds upper case to lower: 'B' (0x42)
// becomes 'b' (0x62), giving 11.
unsigned HexValue(char16_t c) {
    return c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10;
}

// The number of aCount hexadecimal digits from aText (already checked).
std::uint32_t HexNumber(const char16_t* aText, int aCount) {
    std::uint32_t v = 0;
    for (int i = 0; i < aCount; ++i)
        v = (v << 4) | HexValue(aText[i]);
    return v;
}

} // namespace

// The record is a 4-byte length, 38 UTF-16 units and three doubles at offsets 80, 88 and 96, all
// little-endian: 104 bytes, which the caller must supply. The length is checked before any field
// changes.
void TGeoPoint::LoadFromRecord(const char* aRecord) {
    if (qFromLittleEndian<std::uint32_t>(aRecord) != 38)
        throw EReadError(QStringLiteral("Stream read error: damaged position record"));
    char16_t text[38];
    qFromLittleEndian<char16_t>(aRecord + 4, 38, text);
    bool valid = text[0] == u'{' && text[37] == u'}';
    // HexNumber does no checking, so every character between the braces has to pass here first.
    // Counting the opening brace as 0, the hyphens fall on 9, 14, 19 and 24.
    for (int i = 1; i < 37 && valid; ++i) {
        const char16_t c = text[i];
        const bool hyphen = i == 9 || i == 14 || i == 19 || i == 24;
        valid = hyphen ? c == u'-'
                       : (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    }
    // A text that is no GUID raises the stream's own error.
    if (!valid)
        fGUID = StringToGUID(QStringView(text, 38).toString());
    else
        // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", read here: a parse through Qt cost more than
        // the rest of the point.
        fGUID = QUuid(
            HexNumber(text + 1, 8), ushort(HexNumber(text + 10, 4)), ushort(HexNumber(text + 15, 4)),
            uchar(HexNumber(text + 20, 2)), uchar(HexNumber(text + 22, 2)), uchar(HexNumber(text + 25, 2)),
            uchar(HexNumber(text + 27, 2)), uchar(HexNumber(text + 29, 2)), uchar(HexNumber(text + 31, 2)),
            uchar(HexNumber(text + 33, 2)), uchar(HexNumber(text + 35, 2)));
    const char* values = aRecord + 4 + 38 * 2;
    // The byte order is settled on the integer and the bits are then taken over unchanged, so the
    // double is exactly the stored one.
    fLatitude = std::bit_cast<double>(qFromLittleEndian<std::uint64_t>(values));
    fLongitude = std::bit_cast<double>(qFromLittleEndian<std::uint64_t>(values + 8));
    fAltitude = std::bit_cast<double>(qFromLittleEndian<std::uint64_t>(values + 16));
    fHasChanged = false;
}

void TGeoPoint::Write(TWriter* aWriter) const {
    if (!aWriter)
        return;
    aWriter->WriteString(GUIDToString(fGUID));
    aWriter->WriteDouble(fLatitude);
    aWriter->WriteDouble(fLongitude);
    aWriter->WriteDouble(fAltitude);
}

// Takes the values in the order Write puts them. Unlike LoadFromStream it leaves the change flag
// alone.
void TGeoPoint::Read(TReader* aReader) {
    if (!aReader)
        return;
    fGUID = StringToGUID(aReader->ReadString());
    fLatitude = aReader->ReadDouble();
    fLongitude = aReader->ReadDouble();
    fAltitude = aReader->ReadDouble();
}

QString TGeoPoint::JSONQuote(const QString& aValue) {
    QString out;
    out.reserve(aValue.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : aValue) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('"'))
            out += QLatin1String("\\\"");
        else if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (u < 32 || u > 127)
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString TGeoPoint::JSONNumber(double aValue) {
    // JSON has no NaN or infinity; null keeps the text readable and FromJSON skips it.
    if (!std::isfinite(aValue))
        return QStringLiteral("null");
    QString text = QString::number(aValue, 'g', 15);
    // 52 becomes "52.0" and -7 becomes "-7.0", while 52.5 and 1e+20 hold other characters and stay
    // as they are.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit() || c == QLatin1Char('-'); }))
        text += QLatin1String(".0");
    return text;
}

QString TGeoPoint::JSONMembers() const {
    return QStringLiteral("\"GUID\":%1,\"Latitude\":%2,\"Longitude\":%3,\"Altitude\":%4")
        .arg(JSONQuote(GUIDToString(fGUID)), JSONNumber(fLatitude), JSONNumber(fLongitude),
             JSONNumber(fAltitude));
}

QString TGeoPoint::ToJSON() const {
    return QLatin1Char('{') + JSONMembers() + QLatin1Char('}');
}

// Members that are absent or of the wrong type keep their current value. The rest go through the
// setters, so coordinates are rounded; the bracket mutes OnHasChanged, but OnPositionChanged can
// fire once per coordinate.
void TGeoPoint::FromJSON(const QString& aJSON) {
    const QString text = aJSON.trimmed();
    if (text.isEmpty())
        return;
    TJSONValue json;
    if (!TryParseJSONValue(text, json) || !json.is_object())
        return;
    BeginUpdate();
    try {
        if (const auto it = json.find("GUID"); it != json.end()) {
            // A GUID that is not a string is dumped as JSON text, since get would throw; 42 is
            // then logged as "42" and ignored.
            const QString value =
                QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
            QUuid guid;
            if (TryStringToGUID(value, guid))
                SetGUID(guid);
            else
                LogWarning(Format(QStringLiteral("TGeoPoint.FromJSON: invalid GUID value \"%s\", ignored"),
                                  {value}));
        }
        if (const auto it = json.find("Latitude"); it != json.end() && it->is_number())
            SetLatitude(it->get<double>());
        if (const auto it = json.find("Longitude"); it != json.end() && it->is_number())
            SetLongitude(it->get<double>());
        if (const auto it = json.find("Altitude"); it != json.end() && it->is_number())
            SetAltitude(it->get<double>());
    } catch (...) {
        // A handler called by a setter may throw; without this the point would stay in its bracket
        // and report no further changes.
        EndUpdate();
        throw;
    }
    EndUpdate();
}
