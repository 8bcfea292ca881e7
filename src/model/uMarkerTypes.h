#pragma once

// The kinds of marker layer (locks, bridges, harbours …) with their file keywords and Dutch
// captions, and the small enumerations that the layer list and the marker styles share.
// They live beside the settings tree because the layer list needs them; the marker layers
// use them from here.

#include "uLanguageUtils.h"

#include <QString>

#include <bitset>
#include <cstdint>
#include <initializer_list>

enum class TGroupType : std::uint8_t {
    gtNone,
    gtLocks,
    gtBridgesFixed,
    gtBridgesMovable,
    gtHarbours,
    gtFacilities,
    gtCompanies,
    gtSchools,
    gtStores,
    gtRentals,
    gtShipyards,
    gtVDJS,
    gtFuelStations,
    gtSlipways,
    gtRecreation,
    gtRestaurants,
    gtWatersports,
    gtInfoBox,
    gtLabels,
    gtDepthInfo,
    gtTidalInfo,
    gtStreamInfo,
    gtMapInfo,
    gtReed,
    gtDepthData,
    gtWetland,
    gtCanoeClub,
    gtVHFChannel,
    gtMistSignal,
    gtRadarPost,
    gtFactory,
    gtHighChimney,
    gtGemaal,
    gtBuilding,
    gtMill,
    gtWaterMill,
    gtWindmillSmall,
    gtWindTurbine,
    gtWaterRad,
    gtBigTree,
    gtWaterPointer,
    gtAirport,
    gtAirField,
    gtRadioSendTower,
    gtRadioTVTower,
    gtReligious,
    gtWaterTower,
    gtStartTower,
    gtJunkmill,
    gtElectricityStation,
    gtNuclearStation,
    gtReleaseWall,
    gtCamping,
    gtTemporaryMooring,
    gtRecreationArea,
    gtDayRecreationArea,
    gtTrailerSlipway,
    gtKanoClub,
    gtKanoCarry,
    gtKanoInOut,
    gtPopularDiving,
    gtDirtyWaterStation,
    gtAnchorageProfessionalBoat,
    gtRockOrObstaclesUnderWater,
    gtGHW,
    gtGLLWS,
    gtGLW,
    gtKP,
    gtNAP,
    gtPP,
    gtSP,
    gtPeilschaal,
    gtWarningBridgeHeight,
    gtWarningLowestMeasuredDepth,
    gtMeetinstrument,
    gtDepthLines,
    gtKilometerPole,
    gtKilometerSign,
    gtPowerCable,
    gtLockData,
    gtLakeBuoy,
    gtSignNoEntry,
    gtSignSportForbidden,
    gtSignVHF,
    gtSignCableFerry,
    gtSignStuw,
    gtDraagVleugelBoot,
    gtBunkerStation,
    gtBirdWatch,
    gtFishing,
    gtSignFreeFerry,
    gtElectricalChargingStation,
    gtBuoyMooring,
    gtJettyMooring,
    gtFloatingJettyMooring,
    gtTuigJettyMooring,
    gtCanoeJettyMooring,
    gtDamWallMooring,
    gtMooring,
    gtRadioCallInPoint,
    gtLateral,
    gtCardinal,
    gtSpecial,
    gtLight,
    gtBeacon,
    gtLighthouse,
    gtSeamark,
    gtNotes,
    gtNotifications,
    gtNews,
    gtWarnings,
    gtTargets,
    gtWaypoints,
    gtRoutepoints,
    gtTrackpoints,
    gtLeadingLines,
    gtRouteLines,
    gtLandLines,
    gtFairwayDepthLines,
    gtLines,
    gtForbiddenPolygons,
    gtPolygons,
    gtCities3XL,
    gtCities2XL,
    gtCitiesXL,
    gtCitiesL,
    gtCitiesM,
    gtCitiesS,
    gtCitiesXS,
    gtProcessing,
};

inline constexpr int cGroupTypeCount = 130;

// A set of layer kinds (one bit per kind; too many kinds for the 32-bit TSet).
class TGroupTypes {
public:
    TGroupTypes() = default;
    TGroupTypes(std::initializer_list<TGroupType> aValues) {
        for (TGroupType v : aValues)
            Include(v);
    }
    bool Contains(TGroupType aValue) const { return fBits.test(static_cast<std::size_t>(aValue)); }
    TGroupTypes& Include(TGroupType aValue) {
        fBits.set(static_cast<std::size_t>(aValue));
        return *this;
    }
    bool IsEmpty() const { return fBits.none(); }
    bool operator==(const TGroupTypes&) const = default;

private:
    std::bitset<cGroupTypeCount> fBits;
};

// Kinds offered ready-selected when the layer loader runs in test mode.
inline const TGroupTypes TestSetGroupTypes = {TGroupType::gtLocks, TGroupType::gtBridgesFixed,
                                              TGroupType::gtBridgesMovable, TGroupType::gtHarbours};
// Kinds listed as points along a route.
inline const TGroupTypes POIsAlongsideRoute = {TGroupType::gtLocks, TGroupType::gtBridgesFixed,
                                               TGroupType::gtBridgesMovable, TGroupType::gtHarbours,
                                               TGroupType::gtNotifications};
// Kinds whose marker image shows whether the own ship fits.
inline const TGroupTypes StateDependentMarkers = {TGroupType::gtLocks, TGroupType::gtBridgesFixed,
                                                  TGroupType::gtBridgesMovable};
// Kinds whose marker image depends on the marker's own fields.
inline const TGroupTypes FieldDependentMarkers = {TGroupType::gtHarbours};

struct TGroupTypeHelper {
    // The file keyword; raises EQuillError for a value outside the enumeration.
    static QString ToString(TGroupType aValue);
    // The Dutch caption of the kind; empty for a value outside the enumeration.
    static QString Caption(TGroupType aValue);
    // The kind whose keyword equals the trimmed text, letter case ignored; gtNone otherwise.
    static TGroupType FromString(const QString& aText);
};

// The state pictures of a layer; the ordinal is the index of the picture.
enum class TGroupBitmapState : std::uint8_t { gbDefault, gbOrange, gbRed, gbGray };

// The caption a layer shows: the part of its (multilingual) caption text for the language,
// else the Dutch caption of its kind.
QString GroupCaption(const QString& aCaption, TGroupType aGroupType, TLanguage aLanguage);
