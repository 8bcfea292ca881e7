#pragma once

#include "uObject.h"

#include <cstdint>
#include <functional>

// Identifies the property whose change a settings group, a document list or a route service
// reports. Values are never stored; only identity and order matter, so new members go where
// their group is and nothing may rely on the ordinal across versions.
enum class TPropID : std::uint8_t {
    pidMyShip_Length,
    pidMyShip_Width,
    pidMyShip_Depth,
    pidMyShip_Height,
    pidMyShip_MinHeight,
    pidMyShip_SafetyMargin,
    pidMyShip_ShipName,
    pidMyShip_HomeHarbour,
    pidMyShip_ATIS,
    pidMyShip_CallSign,
    pidMyShip_MMSI,
    pidMyShip_Weight,
    pidMyShip_NominalSpeed,
    pidMyShip_MaxSpeed,
    pidMyShip_VesselType,
    pidMyShip_BoatAppearance,
    pidMyShip_LoweringMastAllowed,
    pidMyShip_AccountForShipDimensions,
    pidMyShip_ShowVector,
    pidMyShip_VectorLengthMeter,
    pidMyShip_KeepCentered,
    pidMyShip_LookAhead,
    pidMyData_EMail,
    pidMyData_Password,
    pidMapSettings_UseLocalCache,
    pidMapSettings_MaxDaysInCache,
    pidMapSettings_UseMouseWheelZoom,
    pidGeneralSettings_Language,
    pidGeneralSettings_FormatLatitude,
    pidGeneralSettings_FormatLongitude,
    pidGeneralSettings_FormatCourse,
    pidGeneralSettings_FormatSpeed,
    pidGeneralSettings_FormatDistance,
    pidGeneralSettings_FormatTime,
    pidGeneralSettings_UnitDistance,
    pidGeneralSettings_UnitSpeed,
    pidGeneralSettings_LogUsage,
    pidGeneralSettings_LogGPS,
    pidGeneralSettings_LogToBrowser,
    pidGeneralSettings_LogShowOnExit,
    pidGeneralSettings_SaveLogPerSession,
    pidGeneralSettings_WidthTrackPlayback,
    pidGeneralSettings_WidthEditRoute,
    pidGeneralSettings_WidthUseRoute,
    pidGeneralSettings_WidthDatasets,
    pidGeneralSettings_PreventSleep,
    pidGeneralSettings_ExportFormat,
    pidLayer_Visible,
    pidNoteCollection_Visible,
    pidRouteSettings_FillColor,
    pidRouteSettings_StrokeThickness,
    pidRouteSettings_StrokeColor,
    pidRouteSettings_Thickness,
    pidRouteSettings_EnableAutoSync,
    pidRouteSettings_PointsOnRouteSensitivity,
    pidRouteService_Enabled,
    pidRouteService_AccountForShipDimensions,
    pidRouteService_LoweringMastAllowed,
    pidRouteService_NrOfAlternativeRoutes,
    pidTrackSettings_FillColor,
    pidTrackSettings_StrokeThickness,
    pidTrackSettings_StrokeColor,
    pidTrackSettings_Thickness,
    pidTrackSettings_WptCircleRadius,
    pidTrackSettings_RecordingInterval,
    pidTrackSettings_ETASpeedSource,
    pidOverlay_IsDefaultTileServer,
    pidOverlay_Visible,
    pidNotices_Visible,
    pidAIS_ShowLabel,
    pidAIS_ShowSpeed,
    pidAIS_ShowCourse,
    pidAIS_ShowTrail,
    pidAIS_HideNonMovingTargets,
};

// The shape of every change report in the settings tree: who changed and what.
using TPropertyNotifyEvent = std::function<void(TObject* Sender, TPropID aProperty)>;

// A plain change event of a sub-object (a position, a news list, a micro-message).
using TNotifyEvent = std::function<void(TObject* Sender)>;
