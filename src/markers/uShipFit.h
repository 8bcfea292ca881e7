#pragma once

// Whether the own ship passes a lock or a bridge of a marker layer, the process-wide cache of
// those verdicts, and the image a marker of a lock, bridge or harbour layer shows.
//
// Contract:
// - Marker limits are metres in the marker's properties; the ship's dimensions are centimetres,
//   read once per assessment as one copy taken under the ship's own lock (TMyShip::Dimensions).
// - AssessShipFit neither reads nor writes the cache and touches no shared state.
// - The cache is keyed by the marker's values that the verdict depends on (its layer kind and
//   the limits' texts), never by the marker object's address: a marker freed and another made at
//   the same address cannot pick up the old verdict. An entry only matches the ship object it was
//   made for, with the same dimensions and flags (a NaN never matches).
// - Every lookup, store and clear holds one mutex; any thread may call them.

#include "uMarkerTypes.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

class TECShape;
class TECShapeMarker;
class TMyShip;

enum class TShipFits : std::uint8_t {
    sfNo,
    sfYes,
    sfYesWithLowerings,
    sfYesWithTimeConstraints,
    sfYesWidthOnly,
    sfYesHeightOnly,
    sfYesHeightOnlyLoweredMast,
    sfUnknown,
    sfDataMissing,
    sfYesWithOpenBridge,
    sfNoWithOpenBridge
};
enum class TShipFitConstraint : std::uint8_t { sfcNone, sfcLength, sfcWidth, sfcDepth, sfcHeight };
enum class TShipFitContext : std::uint8_t {
    sfctxUnknown,
    sfctxFixedBridge,
    sfctxMovableBridgeClosed,
    sfctxMovableBridgeOpened,
    sfctxLockChamber,
    sfctxLockBridgeClosed,
    sfctxLockBridgeOpened
};
enum class TShipFitReasonKind : std::uint8_t { sfrLimitExceeded, sfrBridgeMustOpen, sfrDataMissing };

// One reason behind a verdict; values in centimetres (0 for missing data).
struct TShipFitReason {
    TShipFitReasonKind Kind = TShipFitReasonKind::sfrDataMissing;
    TShipFitConstraint Constraint = TShipFitConstraint::sfcNone;
    TShipFitContext Context = TShipFitContext::sfctxUnknown;
    float ShipValueCm = 0;
    float LimitValueCm = 0;
    float SafetyMarginCm = 0;
    bool operator==(const TShipFitReason&) const = default;
};

struct TShipFitAssessment {
    bool Evaluated = false; // the marker was a lock or bridge and a ship was given
    TShipFits Fit = TShipFits::sfNo;
    std::vector<TShipFitReason> Reasons; // in the order the checks added them
};

// Judges a lock, fixed bridge or movable bridge against the ship. Any other marker, or no
// marker or ship, gives Evaluated false, sfUnknown and no reasons.
TShipFitAssessment AssessShipFit(const TECShape* aMarker, const TMyShip* aShip);

// True with the cached verdict when one exists for the marker's values and this ship as it is
// now; else false with aAssessment cleared.
bool TryGetCachedShipFitAssessment(const TECShape* aMarker, const TMyShip* aShip,
                                   TShipFitAssessment& aAssessment);
void CacheShipFitAssessment(const TECShape* aMarker, const TMyShip* aShip,
                            const TShipFitAssessment& aAssessment);
void ClearShipFitAssessmentCache();

// The state image of a lock or bridge by verdict, per layer kind.
TGroupBitmapState ShipFitBitmapState(TGroupType aType, TShipFits aFit);

// The image the marker shows, from its layer's pictures (owned by the layer's settings); null
// when the marker has no layer settings or the layer no pictures. Locks and bridges are
// assessed afresh (and cached) when the ship accounts for its dimensions; harbours show the
// recommended or the fuel picture.
const QImage* GetMarkerGraphic(const TECShapeMarker* aMarker, const TMyShip* aShip);

// A harbour is recommended for "1" or "true" in any letter case.
bool IsRecommendedHarbour(const TECShape& aMarker);
// The harbour sells any fuel of the fuel fields ("1" or "true").
bool SellsFuel(const TECShape& aMarker);
