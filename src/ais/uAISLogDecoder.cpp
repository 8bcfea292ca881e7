#include "uAISLogDecoder.h"

#include "uFormat.h"
#include "uFormatSettings.h"
#include "uRWO_AIS.h"

#include <QStringList>

#include <array>
#include <cmath>
#include <cstring>

namespace {

const QString cSeparator = QStringLiteral(" | ");

const std::array<const char*, 16> cNavStatusIdentifiers = {
    "nsUsingEngine", "nsAtAnchor",   "nsNotUnderCommand", "nsRestricted", "nsConstrained", "nsMoored",
    "nsAground",     "nsFishing",    "nsSailing",         "nsHSC",        "nSWIG",         "nsReserved11",
    "nsReserved12",  "nsReserved13", "nsAISSART",         "nsNotDefined"};

QString NavStatusText(int aRaw) {
    if (aRaw >= 0 && aRaw < static_cast<int>(cNavStatusIdentifiers.size()))
        return QString::fromLatin1(cNavStatusIdentifiers[static_cast<std::size_t>(aRaw)]);
    return QString::number(aRaw);
}

QString Number(const char* aFormat, double aValue) {
    return Format(QString::fromUtf8(aFormat), {aValue}, DefaultFormatSettings());
}

// Collects header parts or body lines; a blank one is left out, a kept one stays untrimmed.
class TParts {
public:
    void Add(const QString& aText) {
        if (!aText.trimmed().isEmpty())
            fParts << aText;
    }
    const QStringList& Parts() const { return fParts; }

private:
    QStringList fParts;
};

QString LatLonText(std::int32_t aRawLat, std::int32_t aRawLon) {
    const double lat = aRawLat / 600000.0;
    const double lon = aRawLon / 600000.0;
    const QString latText = std::fabs(lat) < 91 ? Number("Lat %.5f", lat) : QStringLiteral("Lat n/a");
    const QString lonText = std::fabs(lon) < 181 ? Number("Lon %.5f", lon) : QStringLiteral("Lon n/a");
    return latText + cSeparator + lonText;
}

QString MotionText(std::int32_t aRawCoG, std::int32_t aRawSoG, std::int32_t aRawHeading) {
    const QString cog = aRawCoG < 3600 ? Number("COG %.1f°", aRawCoG / 10.0) : QStringLiteral("COG n/a");
    const QString sog = aRawSoG < 1023 ? Number("SOG %.1f kn", aRawSoG / 10.0) : QStringLiteral("SOG n/a");
    const QString hdg = aRawHeading <= 360 ? Number("HDG %.0f°", aRawHeading) : QStringLiteral("HDG n/a");
    return cog + cSeparator + sog + cSeparator + hdg;
}

QString RoTText(int aRawRoT) {
    double rot = 0;
    if (!DecodeAISRoT(aRawRoT, rot))
        return QStringLiteral("ROT n/a");
    if (std::fabs(std::fabs(rot) - 9999) <= 0.1)
        return rot < 0 ? QStringLiteral("ROT < -53°/min") : QStringLiteral("ROT > 53°/min");
    return Number("ROT %.1f°/min", rot);
}

template <class M> void ClassABody(const M& m, TParts& aBody) {
    aBody.Add(LatLonText(m.latitude, m.longitude));
    aBody.Add(MotionText(m.cog, m.sog, m.true_heading) + cSeparator + RoTText(m.rot));
    aBody.Add(QStringLiteral("NavStatus ") + NavStatusText(m.nav_status));
    const int regional = AISLogRegional(m.manoeuvre, m.spare);
    if (regional == 8)
        aBody.Add(QStringLiteral("BlueSign on"));
    else if (regional == 4)
        aBody.Add(QStringLiteral("BlueSign off"));
}

template <class M> void ClassBBody(const M& m, TParts& aBody) {
    aBody.Add(LatLonText(m.latitude, m.longitude));
    aBody.Add(MotionText(m.cog, m.sog, m.true_heading));
}

// Reads the record of the message type and fills the MMSI and the body; false when the value
// holds another record. Types 1 and 2 share one record.
bool ReadRecord(std::int32_t aMessageType, const TValue& aValue, TAISLogItemData& aItem, TParts& aBody) {
    const auto mmsi = [&aItem](std::int32_t aUserID) { aItem.MMSI = QString::number(aUserID); };
    switch (aMessageType) {
    case 1:
    case 2: {
        if (!aValue.IsType<TAISMsg_1>())
            return false;
        const auto& m = aValue.AsType<TAISMsg_1>();
        mmsi(m.userid);
        ClassABody(m, aBody);
        return true;
    }
    case 3: {
        if (!aValue.IsType<TAISMsg_3>())
            return false;
        const auto& m = aValue.AsType<TAISMsg_3>();
        mmsi(m.userid);
        ClassABody(m, aBody);
        return true;
    }
    case 4: {
        if (!aValue.IsType<TAISMsg_4>())
            return false;
        mmsi(aValue.AsType<TAISMsg_4>().userid);
        aBody.Add(QStringLiteral("Base station report received."));
        return true;
    }
    case 5: {
        if (!aValue.IsType<TAISMsg_5>())
            return false;
        const auto& m = aValue.AsType<TAISMsg_5>();
        mmsi(m.userid);
        aBody.Add(QStringLiteral("IMO ") + QString::number(m.imo));
        aBody.Add(QStringLiteral("Name ") + AISLogCleanupString(m.name));
        aBody.Add(QStringLiteral("CallSign ") + AISLogCleanupString(m.callsign));
        aBody.Add(QStringLiteral("Destination ") + AISLogCleanupString(m.dest));
        return true;
    }
    case 18: {
        if (!aValue.IsType<TAISMsg_18>())
            return false;
        const auto& m = aValue.AsType<TAISMsg_18>();
        mmsi(m.userid);
        ClassBBody(m, aBody);
        return true;
    }
    case 19: {
        if (!aValue.IsType<TAISMsg_19>())
            return false;
        const auto& m = aValue.AsType<TAISMsg_19>();
        mmsi(m.userid);
        aBody.Add(QStringLiteral("Name ") + AISLogCleanupString(m.name));
        ClassBBody(m, aBody);
        return true;
    }
    case 24: {
        if (!aValue.IsType<TAISMsg_24>())
            return false;
        const auto& m = aValue.AsType<TAISMsg_24>();
        mmsi(m.userid);
        if (m.part_number == 0)
            aBody.Add(QStringLiteral("Part A | Name ") + AISLogCleanupString(m.name));
        else if (m.part_number == 1)
            aBody.Add(QStringLiteral("Part B | CallSign ") + AISLogCleanupString(m.callsign));
        else
            aBody.Add(QStringLiteral("Part ") + QString::number(m.part_number));
        return true;
    }
    default:
        return false;
    }
}

// Blanks and line breaks: what the body text is trimmed of.
QString TrimBlanks(const QString& aText) {
    qsizetype start = 0;
    qsizetype end = aText.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (start < end && blank(aText[start]))
        ++start;
    while (end > start && blank(aText[end - 1]))
        --end;
    return aText.mid(start, end - start);
}

} // namespace

bool AISLogTransportFromFieldName(const QString& aFieldName, TAISTransportKind& aKind) {
    const QString key = LowerCaseAZ(aFieldName);
    if (key.endsWith(QStringLiteral("_vdm"))) {
        aKind = TAISTransportKind::atkVDM;
        return true;
    }
    if (key.endsWith(QStringLiteral("_vdo"))) {
        aKind = TAISTransportKind::atkVDO;
        return true;
    }
    return false;
}

bool AISLogMessageTypeFromFieldName(const QString& aFieldName, std::int32_t& aMessageType) {
    const QString key = LowerCaseAZ(aFieldName);
    if (!key.startsWith(QStringLiteral("ais_")))
        return false;
    const qsizetype next = key.indexOf(u'_', 4);
    if (next < 0)
        return false;
    bool ok = false;
    const int value = key.mid(4, next - 4).toInt(&ok);
    if (!ok)
        return false;
    aMessageType = value;
    return true;
}

QString AISLogCleanupString(const char* aChars, std::size_t aSize) {
    const std::size_t len = strnlen(aChars, aSize);
    QString text = QString::fromLatin1(aChars, static_cast<qsizetype>(len));
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == u'@')
        --n;
    return text.left(n).trimmed();
}

int AISLogRegional(std::int16_t aManoeuvre, std::int16_t aSpare) {
    return ((aManoeuvre & 0x3) << 2) | ((aSpare >> 1) & 0x3);
}

bool TryDecodeAISMessage(const QString& aFieldName, std::int32_t aSourceID, const TValue& aValue,
                         TDateTime aUTCDateTime, TAISLogItemData& aItem) {
    aItem = TAISLogItemData::Empty();
    TAISTransportKind transport{};
    std::int32_t messageType = 0;
    if (!AISLogTransportFromFieldName(aFieldName, transport) ||
        !AISLogMessageTypeFromFieldName(aFieldName, messageType) || AISLogTypeIndex(messageType) < 0)
        return false;
    const TAISLogMessageInfo info = GetAISLogMessageInfo(messageType);

    TAISLogItemData item = TAISLogItemData::Empty();
    item.SourceID = aSourceID;
    item.UTCDateTime = aUTCDateTime;
    item.TransportKind = transport;
    item.MessageType = messageType;
    item.FieldName = aFieldName;
    item.BackColor = GetAISLogMessageColor(transport, messageType);

    TParts body;
    // A value that is not the record of its key's type is left out rather than read as one.
    if (!ReadRecord(messageType, aValue, item, body))
        return false;

    TParts header;
    header.Add(FormatDateTime(QStringLiteral("yyyy\"-\"mm\"-\"dd hh:nn:ss.zzz"), aUTCDateTime) +
               QStringLiteral(" UTC"));
    header.Add(ToString(transport));
    header.Add(Format(QStringLiteral("Msg %d - %s"), {messageType, info.Description}));
    header.Add(Format(QStringLiteral("Src %d"), {aSourceID}));
    header.Add(QStringLiteral("MMSI ") + item.MMSI);

    item.HeaderText = header.Parts().join(cSeparator);
    QString bodyText;
    for (const QString& line : body.Parts())
        bodyText += line + QStringLiteral("\r\n");
    item.BodyText = TrimBlanks(bodyText);
    item.SearchText = LowerCaseAZ(item.HeaderText + QStringLiteral("\r\n") + item.BodyText);
    aItem = item;
    return !aItem.IsEmpty();
}
