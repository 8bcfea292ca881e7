/*
 * Judges whether a ship passes a lock or bridge and picks the picture a marker shows.
 * AssessShipFit copies the ship's dimensions into a run, lets the check for the layer kind compare
 * them with the limits in the marker's properties, and turns the flags gathered on the way into
 * one verdict. GetMarkerGraphic makes that assessment afresh, stores it in the shared cache and
 * maps the verdict to a state picture. Harbours and other layers skip the assessment and choose by
 * property texts or image index.
 */
#include "uShipFit.h"

#include "uConversionHelpers.h"
#include "uECShapes.h"
#include "uGroupSettings.h"
#include "uMyShip.h"
#include "uecNativeShapeHelpers.h"

#include <QHash>

#include <array>
#include <cmath>
#include <mutex>

namespace {

// Collects the findings of one assessment. The checks only add reasons and raise flags, which are
// weighed at the end, so the order of the checks decides the order of the reasons but not the
// verdict.
struct TAssessRun {
    TShipDimensions Ship;
    TShipFitAssessment Result;
    bool HasDefinitiveFailure = false, HasConditionalPassage = false, HasMissingData = false;

    void Add(TShipFitReasonKind aKind, TShipFitConstraint aConstraint, TShipFitContext aContext,
             float aShipValue, float aLimit) {
        Result.Reasons.push_back({aKind, aConstraint, aContext, aShipValue, aLimit, Ship.SafetyMargin});
    }
    // Constraint none means the structure lacks usable limits. AddMissingShipDimension names the
    // constraint instead, because there the limit is known and the ship's own value is not.
    void AddMissingData(TShipFitContext aContext) {
        HasMissingData = true;
        Add(TShipFitReasonKind::sfrDataMissing, TShipFitConstraint::sfcNone, aContext, 0, 0);
    }
    void AddMissingShipDimension(TShipFitConstraint aConstraint, TShipFitContext aContext) {
        HasMissingData = true;
        Add(TShipFitReasonKind::sfrDataMissing, aConstraint, aContext, 0, 0);
    }
    void AddExceeded(TShipFitConstraint aConstraint, TShipFitContext aContext, float aShipValue,
                     float aLimit) {
        HasDefinitiveFailure = true;
        Add(TShipFitReasonKind::sfrLimitExceeded, aConstraint, aContext, aShipValue, aLimit);
    }
    // Carries the closed context and limit, since that is the height that stops the ship. Passage
    // stays possible, so no failure is flagged.
    void AddMustOpen(TShipFitContext aClosedContext, float aClosedLimit) {
        HasConditionalPassage = true;
        Add(TShipFitReasonKind::sfrBridgeMustOpen, TShipFitConstraint::sfcHeight, aClosedContext, Ship.Height,
            aClosedLimit);
    }
    // One dimension against a present limit.
    void Check(float aDimension, float aLimit, TShipFitConstraint aConstraint, TShipFitContext aContext) {
        // A zero or negative dimension counts as unknown and is reported as missing data, never as
        // fitting.
        if (aDimension <= 0)
            AddMissingShipDimension(aConstraint, aContext);
        else if (!Ship.Fits(aLimit, aDimension))
            AddExceeded(aConstraint, aContext, aDimension, aLimit);
    }
};

// The limit in centimetres; absent (false) when missing, unreadable, zero or negative.
bool TryGetLimit(const TECShape& aMarker, TPOIField aField, float& aLimitCm) {
    aLimitCm = -1;
    if (!TECShapeHelper::HasPropertyValue(aMarker, aField))
        return false;
    // The text is in metres, so "7" becomes 700. An unreadable text falls back to -1, becomes -100
    // and fails the test below.
    aLimitCm = static_cast<float>(Str2Double(TECShapeHelper::GetPropertyValue(aMarker, aField), -1) * 100);
    return aLimitCm > 0;
}

// Data is missing only when both limits are absent; if one is present, it is checked alone.
void CheckFixedBridge(const TECShape& aMarker, TAssessRun& aRun, TShipFitContext aContext) {
    float width, closed;
    const bool hasWidth = TryGetLimit(aMarker, TPOIField::fldMax_breedte, width);
    const bool hasClosed = TryGetLimit(aMarker, TPOIField::fldHeightBridgeClosed, closed);
    if (!hasWidth && !hasClosed) {
        aRun.AddMissingData(aContext);
        return;
    }
    if (hasClosed)
        aRun.Check(aRun.Ship.Height, closed, TShipFitConstraint::sfcHeight, aContext);
    if (hasWidth)
        aRun.Check(aRun.Ship.Width, width, TShipFitConstraint::sfcWidth, aContext);
}

// Tries the closed height first and turns to the opened one only when the ship does not fit under
// it. The width is judged whatever the height gave, and is reported under the closed context.
void CheckMovableBridge(const TECShape& aMarker, TAssessRun& aRun, TShipFitContext aClosedContext,
                        TShipFitContext aOpenedContext) {
    float width, closed, opened;
    const bool hasWidth = TryGetLimit(aMarker, TPOIField::fldMax_breedte, width);
    const bool hasClosed = TryGetLimit(aMarker, TPOIField::fldHeightBridgeClosed, closed);
    const bool hasOpened = TryGetLimit(aMarker, TPOIField::fldHeightBridgeOpened, opened);
    // An opened height by itself does not count as data, because it is consulted only after a
    // closed height has refused the ship.
    if (!hasWidth && !hasClosed) {
        aRun.AddMissingData(aClosedContext);
        return;
    }
    if (hasClosed) {
        const float height = aRun.Ship.Height;
        if (height <= 0)
            aRun.AddMissingShipDimension(TShipFitConstraint::sfcHeight, aClosedContext);
        else if (aRun.Ship.Fits(closed, height)) {
        } else if (!hasOpened) {
            // Adds two reasons on purpose: the conditional flag outranks the missing-data flag in
            // AssessShipFit, so the verdict is sfYesWithOpenBridge while the reasons still show
            // that the opened height is unknown.
            aRun.AddMustOpen(aClosedContext, closed);
            aRun.AddMissingData(aOpenedContext);
        } else if (aRun.Ship.Fits(opened, height))
            aRun.AddMustOpen(aClosedContext, closed);
        else
            aRun.AddExceeded(TShipFitConstraint::sfcHeight, aOpenedContext, height, opened);
    }
    if (hasWidth)
        aRun.Check(aRun.Ship.Width, width, TShipFitConstraint::sfcWidth, aClosedContext);
}

// Checks the chamber and then a bridge at the lock into the same run, so either can fail it.
// Missing chamber limits do not end the check early. fldMax_breedte serves both parts, so a ship
// that is too wide gets two width reasons with different contexts.
void CheckLock(const TECShape& aMarker, TAssessRun& aRun) {
    constexpr auto chamber = TShipFitContext::sfctxLockChamber;
    float length, width, depth, height;
    const bool hasLength = TryGetLimit(aMarker, TPOIField::fldSluis_max_lengte, length);
    const bool hasWidth = TryGetLimit(aMarker, TPOIField::fldMax_breedte, width);
    const bool hasDepth = TryGetLimit(aMarker, TPOIField::fldSluis_max_diepte, depth);
    const bool hasHeight = TryGetLimit(aMarker, TPOIField::fldHeightLockOpened, height);
    if (!hasLength && !hasWidth && !hasDepth && !hasHeight)
        aRun.AddMissingData(chamber);
    if (hasLength)
        aRun.Check(aRun.Ship.Length, length, TShipFitConstraint::sfcLength, chamber);
    if (hasWidth)
        aRun.Check(aRun.Ship.Width, width, TShipFitConstraint::sfcWidth, chamber);
    if (hasDepth)
        aRun.Check(aRun.Ship.Depth, depth, TShipFitConstraint::sfcDepth, chamber);
    if (hasHeight)
        aRun.Check(aRun.Ship.Height, height, TShipFitConstraint::sfcHeight, chamber);
    // The presence of the field decides whether a bridge is checked at all, its text which kind:
    // exactly "1" is movable, any other text fixed.
    if (TECShapeHelper::HasPropertyValue(aMarker, TPOIField::fldBrug_beweegbaar)) {
        if (TECShapeHelper::GetPropertyValue(aMarker, TPOIField::fldBrug_beweegbaar) == QLatin1String("1"))
            CheckMovableBridge(aMarker, aRun, TShipFitContext::sfctxLockBridgeClosed,
                               TShipFitContext::sfctxLockBridgeOpened);
        else
            CheckFixedBridge(aMarker, aRun, TShipFitContext::sfctxLockBridgeClosed);
    }
}

// ---- cache

// The fields a verdict depends on, besides the layer kind.
constexpr std::array cKeyFields = {TPOIField::fldMax_breedte,        TPOIField::fldHeightBridgeClosed,
                                   TPOIField::fldHeightBridgeOpened, TPOIField::fldHeightLockOpened,
                                   TPOIField::fldSluis_max_lengte,   TPOIField::fldSluis_max_diepte,
                                   TPOIField::fldBrug_beweegbaar};

// Joins the layer kind and the key fields in a fixed order. A limit newly used by a check must be
// added to cKeyFields too, or markers differing only in that limit would share a verdict.
QString CacheKey(const TECShape& aMarker) {
    QString key = QString::number(static_cast<int>(TECShapeHelper::GetGroupType(aMarker)));
    for (TPOIField field : cKeyFields) {
        // Keeps neighbouring texts apart: without a separator "1" and "23" would give the same key
        // as "12" and "3".
        key += QChar(0x1F);
        key += TECShapeHelper::GetPropertyValue(aMarker, field);
    }
    return key;
}

// Markers with equal values share one entry, so the ship and its dimensions are kept beside the
// verdict to tell whether it still applies.
struct TShipFitCacheEntry {
    const TMyShip* Ship = nullptr; // not owned; compared, never followed
    TShipDimensions Dimensions;
    TShipFitAssessment Assessment;
};

// A ship field that comes to influence the verdict has to be compared here as well, or a lookup
// would return the verdict made before it changed.
bool SameDimensions(const TShipDimensions& a, const TShipDimensions& b) {
    // Plain float equality: a NaN never equals itself, so never matches.
    return a.AccountForShipDimensions == b.AccountForShipDimensions &&
           a.LoweringMastAllowed == b.LoweringMastAllowed && a.Length == b.Length && a.Width == b.Width &&
           a.Depth == b.Depth && a.Height == b.Height && a.MinHeight == b.MinHeight &&
           a.SafetyMargin == b.SafetyMargin;
}

struct TShipFitCache {
    std::mutex Lock;
    QHash<QString, TShipFitCacheEntry> Entries;
};

// Built on first use; the language guarantees that concurrent first callers construct it only
// once.
TShipFitCache& Cache() {
    static TShipFitCache cache;
    return cache;
}

// The harbour fields hold the word the data export writes: only that word says yes.
bool IsTrueText(const QString& aValue) {
    return aValue == QLatin1String("true");
}

} // namespace

TShipFitAssessment AssessShipFit(const TECShape* aMarker, const TMyShip* aShip) {
    TShipFitAssessment unknown;
    // The struct starts as sfNo, so without this line a call lacking a marker or ship would read
    // as a refusal.
    unknown.Fit = TShipFits::sfUnknown;
    if (!aMarker || !aShip)
        return unknown;
    TAssessRun run;
    // One copy serves all checks, so a change to the ship during the run cannot mix old and new
    // dimensions.
    run.Ship = aShip->Dimensions();
    run.Result.Evaluated = true;
    switch (TECShapeHelper::GetGroupType(*aMarker)) {
    case TGroupType::gtLocks:
        CheckLock(*aMarker, run);
        break;
    case TGroupType::gtBridgesFixed:
        CheckFixedBridge(*aMarker, run, TShipFitContext::sfctxFixedBridge);
        break;
    case TGroupType::gtBridgesMovable:
        CheckMovableBridge(*aMarker, run, TShipFitContext::sfctxMovableBridgeClosed,
                           TShipFitContext::sfctxMovableBridgeOpened);
        break;
    default:
        // Not run.Result, whose Evaluated is already true.
        return unknown;
    }
    // The strongest finding wins: failure, then an opening bridge, then missing data. A ship
    // without a length that is too wide for the chamber gets sfNo, with both reasons kept.
    if (run.HasDefinitiveFailure)
        run.Result.Fit = TShipFits::sfNo;
    else if (run.HasConditionalPassage)
        run.Result.Fit = TShipFits::sfYesWithOpenBridge;
    else if (run.HasMissingData)
        run.Result.Fit = TShipFits::sfDataMissing;
    else
        run.Result.Fit = TShipFits::sfYes;
    return std::move(run.Result);
}

bool TryGetCachedShipFitAssessment(const TECShape* aMarker, const TMyShip* aShip,
                                   TShipFitAssessment& aAssessment) {
    aAssessment = TShipFitAssessment();
    if (!aMarker || !aShip)
        return false;
    // Key and dimensions are taken before the mutex, so the cache is not locked while the ship
    // takes its own lock.
    const QString key = CacheKey(*aMarker);
    const TShipDimensions now = aShip->Dimensions();
    TShipFitCache& cache = Cache();
    std::lock_guard lock(cache.Lock);
    // An entry for another ship or for other dimensions is a miss, but it stays until a store
    // under the same key replaces it or the cache is cleared.
    const auto it = cache.Entries.constFind(key);
    if (it == cache.Entries.constEnd() || it->Ship != aShip || !SameDimensions(it->Dimensions, now))
        return false;
    aAssessment = it->Assessment;
    return true;
}

void CacheShipFitAssessment(const TECShape* aMarker, const TMyShip* aShip,
                            const TShipFitAssessment& aAssessment) {
    if (!aMarker || !aShip)
        return;
    const QString key = CacheKey(*aMarker);
    // Stamped with the dimensions the ship has at this moment, so a verdict should be stored
    // straight after it was made, while the ship is unchanged.
    TShipFitCacheEntry entry{aShip, aShip->Dimensions(), aAssessment};
    TShipFitCache& cache = Cache();
    std::lock_guard lock(cache.Lock);
    // Replaces an entry already under this key: for markers with equal values only the last stored
    // ship's verdict is held.
    cache.Entries.insert(key, std::move(entry));
}

void ClearShipFitAssessmentCache() {
    TShipFitCache& cache = Cache();
    std::lock_guard lock(cache.Lock);
    cache.Entries.clear();
}

// Orange appears only where the condition suits the layer kind: sfYesWithOpenBridge colours a
// movable bridge or a lock, but leaves a fixed bridge at the default. sfYes, sfUnknown and the
// verdicts without a case of their own also give the default.
TGroupBitmapState ShipFitBitmapState(TGroupType aType, TShipFits aFit) {
    using S = TGroupBitmapState;
    const bool fixed = aType == TGroupType::gtBridgesFixed;
    const bool movable = aType == TGroupType::gtBridgesMovable;
    const bool lock = aType == TGroupType::gtLocks;
    switch (aFit) {
    case TShipFits::sfNo:
        return S::gbRed;
    case TShipFits::sfDataMissing:
        return S::gbGray;
    case TShipFits::sfYesWithLowerings:
        return fixed || lock ? S::gbOrange : S::gbDefault;
    case TShipFits::sfYesWithTimeConstraints:
        return lock ? S::gbOrange : S::gbDefault;
    case TShipFits::sfYesWithOpenBridge:
        return movable || lock ? S::gbOrange : S::gbDefault;
    default:
        return S::gbDefault;
    }
}

bool IsRecommendedHarbour(const TECShape& aMarker) {
    return IsTrueText(TECShapeHelper::GetPropertyValue(aMarker, TPOIField::fldRecommended));
}

bool SellsFuel(const TECShape& aMarker) {
    // Octane 98 and the HVO fuels came later and do not change the harbour's picture.
    static constexpr std::array cFuels = {
        TPOIField::fldO_brandstof_diesel,    TPOIField::fldO_brandstof_gtl,
        TPOIField::fldO_brandstof_lpg,       TPOIField::fldO_brandstof_octane_95,
        TPOIField::fldO_brandstof_octane_92, TPOIField::fldO_brandstof_1_50};
    for (TPOIField field : cFuels)
        if (IsTrueText(TECShapeHelper::GetPropertyValue(aMarker, field)))
            return true;
    return false;
}

const QImage* GetMarkerGraphic(const TECShapeMarker* aMarker, const TMyShip* aShip) {
    if (!aMarker)
        return nullptr;
    const TGroupSettings* layer = TECShapeHelper::LayerSettings(*aMarker);
    if (!layer)
        return nullptr;
    // Starts from the default picture, which stays unless a rule below replaces it, for instance
    // when the ship does not account for its dimensions.
    const QImage* result = nullptr;
    if (layer->BitmapCount() > 0)
        result = layer->GetStateBitmap(TGroupBitmapState::gbDefault);
    const TGroupType type = TECShapeHelper::GetGroupType(*aMarker);
    if (StateDependentMarkers.Contains(type)) {
        if (aShip && aShip->Dimensions().AccountForShipDimensions) {
            const TShipFitAssessment assessment = AssessShipFit(aMarker, aShip);
            CacheShipFitAssessment(aMarker, aShip, assessment);
            // Only the picture needs this test; the verdict is made and cached even for a layer
            // without pictures.
            if (layer->BitmapCount() > 0)
                result = layer->GetStateBitmap(ShipFitBitmapState(type, assessment.Fit));
        }
    } else if (FieldDependentMarkers.Contains(type)) {
        // Pictures 0, 1 and 2 are all addressed below, hence at least three. Recommended is tested
        // first, so a recommended harbour that also sells fuel shows picture 1.
        if (type == TGroupType::gtHarbours && layer->BitmapCount() >= 3) {
            if (IsRecommendedHarbour(*aMarker))
                result = layer->GetBitmap(1);
            else if (SellsFuel(*aMarker))
                result = layer->GetBitmap(2);
            else
                result = layer->GetBitmap(0);
        }
    } else {
        // An index outside the layer's pictures keeps the default: with three pictures only 0 to 2
        // are taken.
        const int index = TECShapeHelper::GetImageIndex(*aMarker);
        if (index >= 0 && index < layer->BitmapCount())
            result = layer->GetBitmap(index);
    }
    return result;
}
