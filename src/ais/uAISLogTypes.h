#pragma once

// The vocabulary of the AIS log viewer: what one log entry holds, the transports and message
// types it knows, the retention choices and the kinds of row of the grouped log.

#include "uDateTime.h"

#include <QString>

#include <array>
#include <cstdint>

enum class TAISTransportKind : std::uint8_t { atkVDM, atkVDO };
// "VDM" or "VDO"; "?" for anything else.
QString ToString(TAISTransportKind aValue);

enum class TAISLogRetention : std::uint8_t { alrUnlimited, alr1000, alr10000 };

enum class TAISGroupedVisibleRowKind : std::uint8_t { gvrkMMSIHeader, gvrkMessageHeader, gvrkItem };

// The message types the log records, in the order of the type filters and the chart's bars.
inline constexpr std::array<std::int32_t, 8> C_TYPES = {1, 2, 3, 4, 5, 18, 19, 24};
// The position of a type in C_TYPES, -1 for a type the log does not record.
int AISLogTypeIndex(std::int32_t aMessageType);

struct TAISLogMessageInfo {
    std::int32_t MessageType = 0;
    QString Description;
};

// One log entry: a decoded message as the viewer shows it.
struct TAISLogItemData {
    TDateTime UTCDateTime = 0;
    std::int32_t SourceID = -1;
    TAISTransportKind TransportKind = TAISTransportKind::atkVDM;
    std::int32_t MessageType = -1;
    QString FieldName;
    QString MMSI;                // decimal, without leading zeros
    QString HeaderText;          // header parts joined by " | "
    QString BodyText;            // body lines joined by CR LF
    QString SearchText;          // header, CR LF and body, ASCII letters in lower case
    std::uint32_t BackColor = 0; // ARGB

    static TAISLogItemData Empty() { return TAISLogItemData{}; }
    bool IsEmpty() const { return MessageType < 0; }
    // The number of lines the body is drawn in: the parts between CR LF, empty ones included,
    // and 1 for an empty body.
    int BodyLineCount() const;
};

QString AISMessageDescription(std::int32_t aMessageType);
TAISLogMessageInfo GetAISLogMessageInfo(std::int32_t aMessageType);
// The background of an entry's row.
std::uint32_t GetAISLogMessageColor(TAISTransportKind aTransportKind, std::int32_t aMessageType);
// Letters A to Z to lower case; nothing else changes, whatever the locale.
QString LowerCaseAZ(const QString& aText);
