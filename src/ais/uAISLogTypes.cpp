/*
 * Maps AIS transports and message types to the names, descriptions and row colours of the log, and
 * provides its text helpers. The position of a type in C_TYPES is the shared key, and unknown
 * values get a fallback instead of an error.
 */
#include "uAISLogTypes.h"

QString ToString(TAISTransportKind aValue) {
    switch (aValue) {
    case TAISTransportKind::atkVDM:
        return QStringLiteral("VDM");
    case TAISTransportKind::atkVDO:
        return QStringLiteral("VDO");
    }
    return QStringLiteral("?");
}

int AISLogTypeIndex(std::int32_t aMessageType) {
    for (std::size_t i = 0; i < C_TYPES.size(); ++i)
        if (C_TYPES[i] == aMessageType)
            return static_cast<int>(i);
    return -1;
}

int TAISLogItemData::BodyLineCount() const {
    // A body of nothing but white space or line breaks counts as one line. Otherwise breaks are
    // counted, so "a", CR LF, "b", CR LF gives 3 with the empty last part.
    if (BodyText.trimmed().isEmpty())
        return 1;
    return static_cast<int>(BodyText.count(QStringLiteral("\r\n"))) + 1;
}

QString AISMessageDescription(std::int32_t aMessageType) {
    switch (aMessageType) {
    case 1:
        return QStringLiteral("Position Report Class A");
    case 2:
        return QStringLiteral("Position Report Class A (Assigned)");
    case 3:
        return QStringLiteral("Position Report Class A (Response)");
    case 4:
        return QStringLiteral("Base Station Report");
    case 5:
        return QStringLiteral("Static and Voyage Related Data");
    case 18:
        return QStringLiteral("Standard Class B CS Position Report");
    case 19:
        return QStringLiteral("Extended Class B Equipment Position Report");
    case 24:
        return QStringLiteral("Static Data Report");
    default:
        return QStringLiteral("Unknown AIS Message");
    }
}

TAISLogMessageInfo GetAISLogMessageInfo(std::int32_t aMessageType) {
    return TAISLogMessageInfo{aMessageType, AISMessageDescription(aMessageType)};
}

std::uint32_t GetAISLogMessageColor(TAISTransportKind aTransportKind, std::int32_t aMessageType) {
    struct TPair {
        std::uint32_t VDM;
        std::uint32_t VDO;
    };
    // Rows follow the order of C_TYPES, so a type inserted there needs its colours at the same
    // position here. Type 5 has index 4, which gives 0xFFE0F7FA for VDM and 0xFFD1EFF5 for VDO.
    static constexpr std::array<TPair, 8> cColors = {{{0xFFE8F4FF, 0xFFD9ECFF},
                                                      {0xFFF1F8E9, 0xFFE8F3DB},
                                                      {0xFFFFF3E0, 0xFFFFE8C9},
                                                      {0xFFF3E5F5, 0xFFEADAF0},
                                                      {0xFFE0F7FA, 0xFFD1EFF5},
                                                      {0xFFFFFDE7, 0xFFFFF9CC},
                                                      {0xFFFCE4EC, 0xFFF9D6E2},
                                                      {0xFFEDE7F6, 0xFFE1D7F0}}};
    const int index = AISLogTypeIndex(aMessageType);
    if (index < 0)
        return 0xFFF5F5F5;
    const TPair& pair = cColors[static_cast<std::size_t>(index)];
    return aTransportKind == TAISTransportKind::atkVDO ? pair.VDO : pair.VDM;
}

QString LowerCaseAZ(const QString& aText) {
    // Works on a copy, so the caller's text is unchanged. In the loop 'M' (77) becomes 'm' (109),
    // while a letter such as 'É' lies outside the range and stays.
    QString result = aText;
    for (QChar& c : result)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return result;
}
