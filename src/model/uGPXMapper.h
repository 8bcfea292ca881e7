#pragma once

#include "uDateTime.h"
#include "uGPXDocument.h"

#include <QString>

#include <cstdint>

// Value conversions shared by the GPX writer and reader, and the mapping between a note
// collection and its GPX document.
class TGPXMapper {
public:
    static QString BooleanToGPXText(bool aValue);
    static bool GPXTextToBoolean(const QString& aText, bool aDefault);
    static QString NormalizeYesNoValue(const QString& aText);
    static QString ColorToHexARGB(std::uint32_t aColor);
    static std::uint32_t HexARGBToColor(const QString& aText, std::uint32_t aDefault);
    // Local time in, "yyyy-mm-ddThh:nn:ssZ" in UTC out; empty for 0 or less.
    static QString DateTimeToGPXUTCString(TDateTime aValue);
    // Reads the UTC text at its fixed positions and gives local time; false (and 0) when it
    // does not convert.
    static bool GPXUTCStringToDateTime(const QString& aText, TDateTime& aValue);
    static QString NoteFieldTypeToString(TGPXNoteFieldKind aKind);
    static TGPXNoteFieldKind StringToNoteFieldType(const QString& aText);

private:
    static QString _NormalizeBoolText(const QString& aText);
    static QString _NormalizeYesNoValue(const QString& aText);
};
