#pragma once

#include "uDateTime.h"
#include "uGPXDocument.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TNoteCollection;
class TNote;

// Makes the collection a GPX import fills; the caller of the import owns it.
using TGPXCollectionFactory = std::function<TNoteCollection*()>;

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
    // Reads a GPX time as the instant it names (a zone offset is applied) and gives that
    // instant's local time, whole seconds; false (and 0) when it does not convert.
    static bool GPXUTCStringToDateTime(const QString& aText, TDateTime& aValue);
    // The document keeps UTC, the notes keep local time; 0 (no time) stays 0.
    static TDateTime LocalToUTC(TDateTime aLocal);
    static TDateTime UTCToLocal(TDateTime aUTC);
    static QString NoteFieldTypeToString(TGPXNoteFieldKind aKind);
    static TGPXNoteFieldKind StringToNoteFieldType(const QString& aText);

    static std::unique_ptr<TGPXDocument> CreateEmptyGPXDocument();
    static std::unique_ptr<TGPXDocument> ExportCollectionToGPX(TNoteCollection* aCollection,
                                                               TGPXExportMode aMode);
    static void MapCollectionToGPX(TNoteCollection* aCollection, TGPXDocument* aGPX, TGPXExportMode aMode);
    // A new collection from the factory, filled from the document; the caller owns it.
    static TNoteCollection* MapGPXToCollection(const TGPXDocument* aGPX);
    static void PopulateCollectionFromGPX(const TGPXDocument* aGPX, TNoteCollection* aCollection);

    static void SetCollectionFactory(TGPXCollectionFactory aFactory) {
        fCollectionFactory = std::move(aFactory);
    }
    static const TGPXCollectionFactory& CollectionFactory() { return fCollectionFactory; }

private:
    static inline TGPXCollectionFactory fCollectionFactory;

    static void _ExportCollectionMetadata(TNoteCollection* aCollection, TGPXDocument* aGPX);
    static void _ExportFieldDefinitions(TNoteCollection* aCollection, TGPXDocument* aGPX);
    static void _ExportClusterSettings(TNoteCollection* aCollection, TGPXDocument* aGPX);
    static void _ExportWaypoints(TNoteCollection* aCollection, TGPXDocument* aGPX, TGPXExportMode aMode);
    static void _ExportWaypointFieldValues(const TNote* aNote, TGPXWaypoint* aWaypoint);
    static void _ImportCollectionMetadata(const TGPXDocument* aGPX, TNoteCollection* aCollection);
    static void _ImportFieldDefinitions(const TGPXDocument* aGPX, TNoteCollection* aCollection);
    static void _ImportClusterSettings(const TGPXDocument* aGPX, TNoteCollection* aCollection);
    static void _ImportWaypoints(const TGPXDocument* aGPX, TNoteCollection* aCollection);

    static QString _NormalizeBoolText(const QString& aText);
    static QString _NormalizeYesNoValue(const QString& aText);
};
