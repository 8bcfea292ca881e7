/*
 * Shows AIS targets as markers in one group of a map and keeps them in step with the targets.
 * SetMap takes the group; after that the target events add, move, resize and remove markers,
 * finding them through fLinks, which holds a weak reference per target. A marker is drawn either
 * by the map as a styled icon or, as a symbol, through its owner-draw callback, which ends in
 * DrawMarker. Callbacks left with targets and markers hold a weak reference to fAlive and do
 * nothing once it has expired.
 */
#include "uAISListener_Map.h"

#include "uAISStrokes.h"
#include "uECCanvas.h"
#include "uECCluster.h"
#include "uECMapShapes.h"
#include "uECShapes.h"
#include "uGeneralSettings.h"
#include "uMarkerFields.h"
#include "uMarkerTypes.h"
#include "uSettingsObject.h"
#include "uSharedUtils.h"

#include <QPolygonF>

#include <cmath>

namespace {

// Colours are ARGB with the alpha in the high byte, here opaque. DrawMarker replaces that alpha
// with its own opacity for fills.
constexpr std::uint32_t cRed = 0xFFFF0000;
constexpr std::uint32_t cGreen = 0xFF008000;
constexpr std::uint32_t cOrange = 0xFFFFA500;
constexpr std::uint32_t cYellow = 0xFFFFFF00;
constexpr std::uint32_t cBlack = 0xFF000000;
constexpr std::uint32_t cBlue = 0xFF0000FF;
constexpr std::uint32_t cGrey = 0xFF808080;
constexpr std::uint32_t cSilver = 0xFFC0C0C0;

// Halves round away from zero: 89.5 becomes 90 and -0.5 becomes -1.
int RoundAngle(double aDegrees) {
    return static_cast<int>(std::lround(aDegrees));
}

// The first match wins, so nsAISSART is red whichever status sets also hold it. A status in none
// of the sets is grey.
std::uint32_t PenColor(TNavStatus aStatus) {
    if (aStatus == TNavStatus::nsAISSART)
        return cRed;
    if (cNavStatusActive.Contains(aStatus))
        return cBlack;
    if (cNavStatusSleeping.Contains(aStatus))
        return cBlue;
    if (cNavStatusDangerous.Contains(aStatus))
        return cRed;
    return cGrey;
}

TAISLabelFormats DefaultLabelFormats() {
    // Both the settings object and its general part may be absent; labels then use the fixed
    // formats below.
    if (Settings)
        if (const TGeneralSettings* general = Settings->GeneralSettings())
            return {general->FormatSpeed(), general->UnitSpeed(), general->FormatCourse(),
                    general->Language()};
    return {TMask::CCc, TUnitSpeed::suKnots, TMask::DDDd, TLanguage::lngDutch};
}

} // namespace

TAISListener_Map::TAISListener_Map()
    : fAISGroupname(TGroupTypeHelper::ToString(TGroupType::gtTargets)),
      fClusterSettings(std::make_unique<TClusterSettings>()) {
    LabelFormats = DefaultLabelFormats;
    TClusterSettings& c = *fClusterSettings;
    c.Color = 0xFF000000;
    c.BorderColor = 0xFFFFFFFF;
    c.BorderSize = 2;
    c.TextColor = 0xFFFFFFFF;
    c.FontSize = 11;
    c.Opacity = 100;
    c.SetMinZoom(9);
    c.SetMaxZoom(14);
    c.MaxPixelDistance = 30;
    c.DrawWhenMoving = true;
    c.FillClusterList = true;
    c.Clickable = true;
    c.ZoomWhenClicked = false;
}

TAISListener_Map::~TAISListener_Map() = default;

// Gives null for a null shape, a shape that is no marker, and a marker whose item was cleared.
// Deleting a target relies on this: its marker's item is set to null first, so a shape still held
// elsewhere no longer leads to the target.
TAISTarget* TAISListener_Map::TargetOf(const TECShape* aShape) {
    return aShape && aShape->Kind() == TECShapeKind::skMarker ? dynamic_cast<TAISTarget*>(aShape->getItem())
                                                              : nullptr;
}

// A null target gives null too, since DoTargetAdded never links one; DoTargetChanged counts on
// that when its sender is not a target.
TECShapeMarker* TAISListener_Map::MarkerOf(const TAISTarget* aTarget) const {
    auto found = fLinks.find(aTarget);
    if (found == fLinks.end())
        return nullptr;
    std::shared_ptr<TECShape> shape = found->second.Marker.lock();
    // A marker that left its group (removed by someone else) counts as gone.
    if (!shape || shape->getGroup() != fAISGroup)
        return nullptr;
    return static_cast<TECShapeMarker*>(shape.get());
}

void TAISListener_Map::SetMap(TECMapShapes* aMap) {
    fMap = aMap;
    fAISGroup = nullptr;
    // The links and cached labels belong to markers of the previous group, so they go before the
    // new group is taken.
    fLinks.clear();
    fLabels.clear();
    if (fMap) {
        fAISGroup = fMap->Group(fAISGroupname);
        InitializeGroup(fAISGroup);
    }
}

void TAISListener_Map::InitializeGroup(TECShapes* aGroup) {
    if (!aGroup)
        return;
    // The group shares its lower zoom limit of 9 with the clusters, while its upper limit of 20
    // lies above the 14 at which clustering ends.
    aGroup->setMinZoom(fClusterSettings->MinZoom());
    aGroup->setMaxZoom(20);
    aGroup->setClusterable(true);
    // The cluster style of the group.
    const TClusterSettings& c = *fClusterSettings;
    TECClusterManager& clusters = aGroup->ClusterManager();
    clusters.setColor(c.Color);
    clusters.setBorderColor(c.BorderColor);
    clusters.setBorderSize(c.BorderSize);
    clusters.setTextColor(c.TextColor);
    clusters.setFontSize(c.FontSize);
    clusters.setOpacity(c.Opacity);
    clusters.setMinZoom(c.MinZoom());
    clusters.setMaxZoom(c.MaxZoom());
    clusters.setMaxPixelDistance(c.MaxPixelDistance);
    clusters.DrawWhenMoving = c.DrawWhenMoving;
    clusters.FillClusterList = c.FillClusterList;
    clusters.Clickable = c.Clickable;
    clusters.ZoomWhenClicked = c.ZoomWhenClicked;
    clusters.Style = c.Style;
}

// Does nothing without a map or a known position, so callers need not check either.
void TAISListener_Map::Center(const TAISTarget& aTarget) {
    if (fMap && fMap->Map() && aTarget.HasPosition())
        fMap->Map()->setCenter(aTarget.Latitude(), aTarget.Longitude());
}

// A marker added without a position is hidden and waits. The first known position ends the wait
// and sets the visibility once; later moves leave it as it is. With non-moving targets hidden, a
// ship whose first position comes with speed 0 stays hidden.
void TAISListener_Map::MoveToTarget(TECShapeMarker& aMarker, TAISTarget& aTarget) {
    aMarker.SetPosition(aTarget.Latitude(), aTarget.Longitude());
    auto link = fLinks.find(&aTarget);
    if (link != fLinks.end() && link->second.WaitsForPosition && aTarget.HasPosition()) {
        link->second.WaitsForPosition = false;
        aMarker.SetVisible(!fOptions.fHideNonMovingTargets || aTarget.SoG() != 0);
    }
}

void TAISListener_Map::DoTargetAdded(TObject*, TAISTarget* aTarget) {
    if (!fMap || !aTarget)
        return;
    if (!fAISGroup)
        fAISGroup = fMap->Group(fAISGroupname);
    TECShapeMarker* marker = fAISGroup->Markers().Add(aTarget->Latitude(), aTarget->Longitude());
    if (!marker)
        return;
    marker->SetName(cMarkerName);
    marker->SetHint(QString());
    // The marker is made even when no position is known, at whatever coordinates the target holds,
    // so it has to stay invisible until MoveToTarget sees a real one.
    const bool noPosition = !aTarget->HasPosition();
    marker->SetVisible(!noPosition && (!fOptions.fHideNonMovingTargets || aTarget->SoG() != 0));
    marker->setItem(aTarget);
    fLinks[aTarget] = TLink{marker->WeakRef(), noPosition};
    marker->setProperty(TPOIFieldHelper::ToMarkerString(TPOIField::fldGroupType), fAISGroupname);

    // The target and the marker keep these callbacks and may outlive the listener. The weak
    // reference is tested before this is used.
    std::weak_ptr<int> alive = fAlive;
    aTarget->OnHasChanged = [this, alive](TObject* aSender) {
        if (!alive.expired())
            DoTargetChanged(aSender);
    };

    SetMarkerDimensions(marker);
    // The scale is set before the style, because ConfigureAsCircle lowers it to 1.5 for nsAISSART
    // and a later call here would undo that.
    marker->SetScale(2);
    if (fOptions.fTargetStyle == TAISTargetStyle::visCircle)
        ConfigureAsCircle(marker);
    else
        ConfigureAsSymbol(marker);
    marker->setAngle(RoundAngle(aTarget->Angle()));

    // The handler already on the marker is copied before it is replaced, and runs after the
    // listener's own.
    TOnShapeEvent saved = marker->OnShapeClick;
    marker->OnShapeClick = [this, alive, saved](TECShape* aShape) {
        if (alive.expired())
            return;
        DoAISMarkerClick(aShape);
        if (saved)
            saved(aShape);
    };
    if (fOptions.fCenterAfterAdd)
        Center(*aTarget);
    if (OnMarkerAdded)
        OnMarkerAdded(this, marker);
}

void TAISListener_Map::DoTargetChanged(TObject* Sender) {
    auto* target = dynamic_cast<TAISTarget*>(Sender);
    TECShapeMarker* marker = MarkerOf(target);
    if (!marker)
        return;
    // The size depends on status and speed, both of which may have changed, so it is worked out
    // again before the marker is moved and refreshed.
    SetMarkerDimensions(marker);
    MoveToTarget(*marker, *target);
    marker->setAngle(RoundAngle(target->Angle()));
    marker->Update();
}

void TAISListener_Map::DoTargetUpdated(TObject*, TAISTarget* aTarget) {
    if (!fMap)
        return;
    TECShapeMarker* marker = MarkerOf(aTarget);
    if (!marker)
        return;
    MoveToTarget(*marker, *aTarget);
    // A symbol reads its angle from the target each time it is drawn, so only the direction icon
    // needs it passed on here.
    if (marker->StyleIcon() == TECStyleIcon::siDirection)
        marker->setAngle(RoundAngle(aTarget->Angle()));
    if (fOptions.fCenterAfterUpdate)
        Center(*aTarget);
}

void TAISListener_Map::DoBeforeTargetDelete(TObject*, TAISTarget* aTarget) {
    if (!fMap)
        return;
    TECShapeMarker* marker = MarkerOf(aTarget);
    if (marker) {
        // Centring reads the target's position, so it has to happen while the target still exists.
        if (fOptions.fCenterBeforeDelete)
            Center(*aTarget);
        marker->setItem(nullptr); // the target goes now; a holder of the shape must not reach it
        marker->Remove();
    }
    // Done even when the marker is already gone, since the target could still hold a callback to
    // this listener.
    if (aTarget)
        aTarget->OnHasChanged = nullptr;
    // The keys are plain addresses. An entry left behind could be taken for that of a new target
    // created at the same address.
    fLinks.erase(aTarget);
    fLabels.erase(aTarget);
}

void TAISListener_Map::DoDeleteAllTargets() {
    if (!fMap)
        return;
    // FindGroup is used here and its result tested, so an absent group simply leaves nothing to
    // clear.
    if (TECShapes* group = fMap->FindGroup(fAISGroupname)) {
        // The loop walks a snapshot of the markers and detaches each from its target before the
        // group is cleared, so a shape held elsewhere cannot reach a deleted target.
        const TECShapeArray markers = group->Markers().ReadSnapshot();
        for (const auto& shape : markers)
            shape->setItem(nullptr);
        group->Clear();
        fMap->Map()->Invalidate();
    }
    fLinks.clear();
    fLabels.clear();
}

void TAISListener_Map::DoTargetLifespan(TObject*, TAISTarget*) {}

void TAISListener_Map::DoAISMarkerClick(TECShape* aItem) {
    if (OnAISMarkerClick)
        OnAISMarkerClick(this, aItem);
}

void TAISListener_Map::SetTargetStyle(TAISTargetStyle aValue) {
    // The style is stored before the group is tested, so targets added later take it even if there
    // is no group yet.
    fOptions.fTargetStyle = aValue;
    if (!fAISGroup)
        return;
    fAISGroup->ForEachMarker([&](TECShapeMarker& aMarker) {
        if (aValue == TAISTargetStyle::visSymbol)
            ConfigureAsSymbol(&aMarker);
        else
            ConfigureAsCircle(&aMarker);
    });
}

void TAISListener_Map::HideNonMovingTargets(bool aHide) {
    if (!fAISGroup)
        return;
    fAISGroup->ForEachMarker([&](TECShapeMarker& aMarker) {
        TAISTarget* target = TargetOf(&aMarker);
        if (!target)
            return;
        auto link = fLinks.find(target);
        if (link != fLinks.end() && link->second.WaitsForPosition)
            return; // nothing to show before a position is known
        aMarker.SetVisible(!aHide || target->SoG() > 0);
    });
}

void TAISListener_Map::Redraw() {
    if (!fAISGroup)
        return;
    fAISGroup->ForEachMarker([](TECShapeMarker& aMarker) { aMarker.Update(); });
}

// Status decides before speed: an active target at rest keeps 10 by 14, and speed counts only for
// a status in none of the sets. The anchor is the point the symbol turns around, half the width
// across and about two thirds down, such as (6, 12) in 12 by 18. For nsAISSART, drawn as a circle,
// it is the centre. The values are unscaled; DrawMarker multiplies the anchor by the marker's
// scale.
void TAISListener_Map::SetMarkerDimensions(TECShapeMarker* aMarker) {
    const TAISTarget* target = TargetOf(aMarker);
    if (!target)
        return;
    const TNavStatus status = target->NavStatus();
    int w, h, x, y;
    if (status == TNavStatus::nsAISSART) {
        w = 16, h = 16, x = 8, y = 8;
    } else if (cNavStatusActive.Contains(status)) {
        w = 10, h = 14, x = 5, y = 9;
    } else if (cNavStatusSleeping.Contains(status)) {
        w = 8, h = 12, x = 4, y = 8;
    } else if (cNavStatusDangerous.Contains(status)) {
        w = 12, h = 18, x = 6, y = 12;
    } else if (target->SoG() > 0) {
        w = 10, h = 14, x = 5, y = 9;
    } else {
        w = 8, h = 12, x = 4, y = 8;
    }
    aMarker->setWidth(w);
    aMarker->setHeight(h);
    aMarker->setXAnchor(x);
    aMarker->setYAnchor(y);
}

void TAISListener_Map::ConfigureAsCircle(TECShapeMarker* aMarker) {
    const TAISTarget* target = TargetOf(aMarker);
    if (!target)
        return;
    // The marker may have been a symbol before; without this its drawing callback would stay
    // attached to the circle.
    aMarker->OnOwnerDraw = nullptr;
    // Flat and yellow are the defaults, and the reserved and undefined statuses at the end of the
    // switch keep them.
    TECStyleIcon style = TECStyleIcon::siFlat;
    std::uint32_t colour = cYellow;
    switch (target->NavStatus()) {
    case TNavStatus::nsUsingEngine:
    case TNavStatus::nsFishing:
    case TNavStatus::nsSailing:
    case TNavStatus::nsHSC:
    case TNavStatus::nSWIG:
        style = TECStyleIcon::siDirection;
        colour = cRed;
        break;
    case TNavStatus::nsAtAnchor:
    case TNavStatus::nsMoored:
        colour = cGreen;
        break;
    case TNavStatus::nsNotUnderCommand:
    case TNavStatus::nsRestricted:
    case TNavStatus::nsConstrained:
        style = TECStyleIcon::siDirection;
        colour = cOrange;
        break;
    case TNavStatus::nsAground:
        colour = cRed;
        break;
    case TNavStatus::nsAISSART:
        colour = cRed;
        aMarker->SetScale(1.5);
        break;
    case TNavStatus::nsReserved11:
    case TNavStatus::nsReserved12:
    case TNavStatus::nsReserved13:
    case TNavStatus::nsNotDefined:
        break;
    }
    aMarker->setStyleIcon(style);
    aMarker->SetColor(colour);
}

void TAISListener_Map::ConfigureAsSymbol(TECShapeMarker* aMarker) {
    if (!TargetOf(aMarker))
        return;
    aMarker->setStyleIcon(TECStyleIcon::siOwnerDraw);
    std::weak_ptr<int> alive = fAlive;
    // The callback owns this label, so the text cache lives as long as the marker's drawing
    // callback and a repaint needs no lookup in fLabels.
    auto label = std::make_shared<TLabel>();
    aMarker->OnOwnerDraw = [this, alive, label](TECCanvas& aCanvas, const QRectF& aRect, TECShape* aShape) {
        if (!alive.expired())
            DrawMarker(aCanvas, aRect, aShape, label.get());
    };
}

void TAISListener_Map::AISError(TECShape* aMarker, const QString& aText) {
    if (OnError)
        OnError(this, aMarker, aText);
}

// Built on the first call and shared by measuring and drawing, so the size kept in a label fits
// the text that is painted.
const QFont& TAISListener_Map::LabelFont() {
    static const QFont font = [] {
        QFont f;
        f.setPointSize(9);
        return f;
    }();
    return font;
}

const TAISListener_Map::TLabel& TAISListener_Map::LabelOf(const TAISTarget& aTarget, TECCanvas& aCanvas,
                                                          TLabel* aKept) {
    // The text is made again only when what it shows changed: formatting and laying out 500
    // labels on every paint would cost more than drawing them.
    TLabel& label = aKept ? *aKept : fLabels[&aTarget];
    const TAISLabelFormats formats = LabelFormats ? LabelFormats() : DefaultLabelFormats();
    // The key has to hold everything LabelText reads. A value used in the text but absent here
    // would leave an outdated label on the screen.
    const TLabelKey key{aTarget.VesselName(), aTarget.MMSI(),       aTarget.SoG(),       aTarget.CoG(),
                        fOptions.fShowSpeed,  fOptions.fShowCourse, formats.FormatSpeed, formats.UnitSpeed,
                        formats.FormatCourse, formats.Language};
    if (!label.Valid || !(label.Key == key)) {
        label.Key = key;
        label.Valid = true;
        label.Text.setText(LabelText(aTarget));
        label.Text.setTextFormat(Qt::PlainText);
        // Laid out ahead for the font DrawMarker sets. QStaticText repeats its layout when it is
        // drawn with another font.
        label.Text.prepare(aCanvas.Painter().transform(), LabelFont());
        label.Size = label.Text.size();
    }
    return label;
}

QString TAISListener_Map::LabelText(const TAISTarget& aTarget) const {
    // A target without a name is shown by its number, so the label is never empty.
    const QString name =
        aTarget.VesselName().isEmpty() ? QString::number(aTarget.MMSI()) : aTarget.VesselName();
    const TAISLabelFormats formats = LabelFormats ? LabelFormats() : DefaultLabelFormats();
    QStringList parts;
    if (fOptions.fShowSpeed && aTarget.SoG() > 0)
        parts << SpeedToString(aTarget.SoG(), formats.FormatSpeed, formats.UnitSpeed, formats.Language);
    if (fOptions.fShowCourse && aTarget.CoG() > 0)
        parts << BearingToString(aTarget.CoG(), formats.FormatCourse, formats.Language);
    if (parts.isEmpty())
        return name;
    // Both values go in with a single arg call, so a vessel name that itself contains "%2" is not
    // taken for a placeholder. With speed and course present the result reads "name
    // (speed,course)".
    return QStringLiteral("%1 (%2)").arg(name, parts.join(QLatin1Char(',')));
}

// No kept label is passed on this route, so LabelOf uses the one in fLabels for the target.
void TAISListener_Map::DoDrawMarker(TECCanvas& aCanvas, const QRectF& aRect, TECShape* aItem) {
    DrawMarker(aCanvas, aRect, aItem, nullptr);
}

// Draws from the bottom up: hull, course vector, trail, selection corners, label. The rectangle is
// taken at its scaled size, and the canvas state saved at the start is restored on both ways out
// after that point.
void TAISListener_Map::DrawMarker(TECCanvas& aCanvas, const QRectF& aRect, TECShape* aItem, TLabel* aKept) {
    TAISTarget* target = TargetOf(aItem);
    if (!target) {
        AISError(aItem, QStringLiteral("Unable to draw AIS marker"));
        return;
    }
    auto& marker = static_cast<TECShapeMarker&>(*aItem);
    const TAvailable& available = target->Available();
    const TNavStatus status = target->NavStatus();
    const double scale = marker.Scale();
    // A scaled marker gets a pen of 2 and a dot radius of 1, which PaintHull turns into a dot 2 *
    // 1 + 2 = 4 across; at scale 1 the dot is 1 across.
    const double thickness = scale != 1 ? 2 : 1;
    const double r = scale != 1 ? 1 : 0;
    const double w = aRect.width(), h = aRect.height();
    const double left = aRect.left(), top = aRect.top(), right = aRect.right(), bottom = aRect.bottom();
    const std::uint32_t pen = PenColor(status);

    aCanvas.Save();
    aCanvas.SetOpacity(100);
    aCanvas.Pen(pen, thickness);

    // Fill by selection and hover.
    std::uint32_t brush = 0;
    double fillOpacity = 0;
    // Selection goes before hover, and hover before the red of nsAISSART. With corners as the
    // selection style the opacity stays 0, so a selected hull is left unfilled even under the
    // mouse.
    if (target->Selected()) {
        brush = cYellow;
        if (fOptions.fSelectStyle == TAISSelectStyle::ssFill)
            fillOpacity = marker.Hover() ? 1.0 : 0.6;
    } else if (marker.Hover()) {
        brush = cSilver;
        fillOpacity = 0.6;
    } else if (status == TNavStatus::nsAISSART) {
        brush = cRed;
        fillOpacity = 0.6;
    }
    auto setFill = [&](double aOpacity) {
        if (aOpacity <= 0) {
            aCanvas.NoBrush();
            return;
        }
        QColor colour = QColor::fromRgba(brush);
        colour.setAlphaF(aOpacity);
        aCanvas.Painter().setBrush(colour);
    };

    // The anchor is unscaled and the rectangle is not: with left at 100, an anchor of 5 and scale
    // 2, px is 110. Only the pivot is rounded to whole pixels; px and py stay exact for the vector
    // and the label.
    const double px = left + marker.AnchorX() * scale;
    const double py = top + marker.AnchorY() * scale;
    const QPointF pivot(std::round(px), std::round(py));
    // The hull turns with the target; the course vector and the label are drawn unturned.
    if (status == TNavStatus::nsAISSART) {
        // The rotation lasts until the Restore in this branch, which returns without vector,
        // trail, corners or label.
        aCanvas.SetRotation(RoundAngle(target->Angle()), pivot);
        setFill(fillOpacity);
        aCanvas.Ellipse(aRect);
        aCanvas.Line(aRect.topLeft(), aRect.bottomRight());
        aCanvas.Line(aRect.topRight(), aRect.bottomLeft());
        aCanvas.Restore();
        return;
    }
    // The hull with its pivot dot and turn flag: the same picture for every target of the
    // same look, so it is drawn once into a sprite and copied after (a stroked, smoothed
    // polygon per target and paint is the main cost of a busy channel).
    int flag = 0;
    // Speed and rate of turn must both be available. A rate of 5 gives the starboard flag, -5 the
    // port flag, and exactly 3 gives none.
    if (available.fSoG && target->SoG() > 0 && available.fRoT && std::abs(target->RoT()) > 3)
        flag = target->RoT() > 0 ? 1 : -1; // turning faster than 3° a minute while under way
    QColor fill;
    // With no opacity the colour stays invalid and is passed on as 0, which means no fill. The
    // validity test below matters, as an invalid QColor still yields opaque black from rgba().
    if (fillOpacity > 0) {
        fill = QColor::fromRgba(brush);
        fill.setAlphaF(fillOpacity);
    }
    // The angle is passed as a number and the painter is left unturned by it, since the angle is
    // part of the sprite's key.
    fSprites.Draw(
        aCanvas.Painter(), pivot, RoundAngle(target->Angle()),
        THullShape{pen, fill.isValid() ? fill.rgba() : 0u, w, h, px - left, py - top, thickness, r, flag});

    // Course vector: twice the symbol's height along the course over ground.
    if ((available.fCoG || available.fHeading) && available.fSoG && target->SoG() > 0) {
        const double cog = target->CoG() * M_PI / 180.0;
        // Screen y grows downwards, so the cosine is subtracted. With h = 28, a course of 90 ends
        // 56 pixels to the right of the pivot and a course of 0 ends 56 above it.
        const QPointF to(px + std::round(2 * h * std::sin(cog)), py - std::round(2 * h * std::cos(cog)));
        aCanvas.Pen(pen, thickness, Qt::DashLine);
        aCanvas.Line(QPointF(px, py), to);
        // Back to a solid line, or the selection corners would be dashed.
        aCanvas.Pen(pen, thickness);
    }

    // Trail: a dot per remembered position, in one batch (as many small ellipses cost a curve
    // each).
    if (fOptions.fShowTrail) {
        const TAISHistory& history = target->History();
        QPolygonF dots;
        dots.reserve(history.Count());
        for (int i = 0; i < history.Count(); ++i) {
            const TAISHistoryItem& item = history.Items(i);
            dots << aCanvas.LatLngToXY(item.fLatitude, item.fLongitude) - QPointF(0.5, 0.5);
        }
        aCanvas.Painter().setRenderHint(QPainter::Antialiasing, false); // whole pixels: a dot each
        AISStrokes::DrawDots(aCanvas.Painter(), dots);
        // Smoothing is switched on again for the corners and label that follow.
        aCanvas.Painter().setRenderHint(QPainter::Antialiasing, true);
    }

    // Selection corners.
    if (target->Selected() && fOptions.fSelectStyle == TAISSelectStyle::ssCorners) {
        // The corners stand 3 pixels outside the symbol, with arms a fifth of its sides: 4 and 5.6
        // pixels for a box of 20 by 28.
        const double L = left - 3, T = top - 3, R = right + 3, B = bottom + 3;
        const double dx = w / 5, dy = h / 5;
        aCanvas.NoBrush();
        aCanvas.Polyline(QPolygonF{QPointF(L, T + dy), QPointF(L, T), QPointF(L + dx, T)});
        aCanvas.Polyline(QPolygonF{QPointF(R - dx, T), QPointF(R, T), QPointF(R, T + dy)});
        aCanvas.Polyline(QPolygonF{QPointF(R, B - dy), QPointF(R, B), QPointF(R - dx, B)});
        aCanvas.Polyline(QPolygonF{QPointF(L + dx, B), QPointF(L, B), QPointF(L, B - dy)});
    }

    // Label, level on the screen however the chart is turned.
    if (fOptions.fShowLabel) {
        const TLabel& label = LabelOf(*target, aCanvas, aKept);
        QPainter& painter = aCanvas.Painter();
        // Centred below the pivot: a text 60 wide with px at 110 starts at 80, its top 10 pixels
        // under py.
        const QRectF box(px - label.Size.width() / 2, py + 10, label.Size.width(), label.Size.height());
        // The pen and font stay as the label left them until the Restore below; only a turned
        // chart needs a turn of its own for the text.
        const bool turned = aCanvas.RotationAngle() != 0;
        if (turned) {
            painter.save();
            // Turning back by the canvas's own angle around the pivot cancels the chart's
            // rotation, so the box worked out above holds for a turned chart too.
            aCanvas.SetRotation(-aCanvas.RotationAngle(), QPointF(px, py));
        }
        painter.setFont(LabelFont());
        painter.setPen(QColor::fromRgba(pen));
        painter.drawStaticText(box.topLeft(), label.Text);
        if (turned)
            painter.restore();
    }
    aCanvas.Restore();
}
