#pragma once

// Shows every live AIS target as a marker of the map's shape group "target": a coloured
// circle or arrow of the map ("circle" style) or a vessel symbol drawn here ("symbol" style)
// with hull, heading, turn flag, course vector, trail, selection and label.
//
// Contract:
// - Subscribed to the AIS registry, it adds a marker per added target, moves it on every
//   update or change of the target and removes it before the target goes. Before SetMap every
//   operation does nothing.
// - The marker's item is its target. The way back (target → marker) is kept here, by a weak
//   reference, so a marker removed by anyone else is never reached through a stale pointer.
// - A target without a received position gets an invisible marker; it shows once a position
//   arrives (hiding non-moving targets still applies at that moment).
// - The options only store their value; SetTargetStyle and HideNonMovingTargets apply to the
//   existing markers, Redraw repaints them.
// - The target's own change event (OnHasChanged) belongs to this listener.
// Main thread only: the registry's notifications, the targets' changes and the map's paints
// and clicks all arrive there.

#include "uAISHullSprites.h"
#include "uAISManager.h"
#include "uClusterSettings.h"
#include "uLanguageUtils.h"
#include "uMaritimeConverters.h"

#include <QFont>
#include <QRectF>
#include <QStaticText>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>

class TECCanvas;
class TECMapShapes;
class TECShape;
class TECShapeMarker;
class TECShapes;

enum class TAISTargetStyle { visCircle, visSymbol };
enum class TAISSelectStyle { ssCorners, ssFill };

struct TAISListener_Map_Options {
    bool fCenterAfterUpdate = false;
    bool fCenterAfterAdd = false;
    bool fCenterBeforeDelete = false;
    bool fShowLifespan = true;
    TAISTargetStyle fTargetStyle = TAISTargetStyle::visSymbol;
    bool fShowCrosshairs = false; // debug marks, never switched on
    TAISSelectStyle fSelectStyle = TAISSelectStyle::ssCorners;
    bool fShowTrail = true;
    bool fShowLabel = true;
    bool fShowSpeed = true;
    bool fShowCourse = true;
    bool fHideNonMovingTargets = false;
};

// The units and formats of the label; from the general settings when they exist.
struct TAISLabelFormats {
    TMask FormatSpeed;
    TUnitSpeed UnitSpeed;
    TMask FormatCourse;
    TLanguage Language;
};

class TAISListener_Map : public IAISListener {
public:
    using TShapeEvent = std::function<void(TAISListener_Map* Sender, TECShape* aItem)>;
    using TAISErrorEvent =
        std::function<void(TAISListener_Map* Sender, TECShape* aMarker, const QString& aMsg)>;

    static inline const QString cMarkerName = QStringLiteral("_aismarker");

    TAISListener_Map();
    ~TAISListener_Map() override;
    TAISListener_Map(const TAISListener_Map&) = delete;
    TAISListener_Map& operator=(const TAISListener_Map&) = delete;

    // The shape groups of the chart's map control; not owned.
    void SetMap(TECMapShapes* aMap);
    TECMapShapes* Map() const { return fMap; }
    TECShapes* AISGroup() const { return fAISGroup; }
    const QString& AISGroupname() const { return fAISGroupname; }
    TClusterSettings& ClusterSettings() { return *fClusterSettings; }
    const TAISListener_Map_Options& Options() const { return fOptions; }

    void SetCenterAfterUpdate(bool aValue) { fOptions.fCenterAfterUpdate = aValue; }
    void SetCenterAfterAdd(bool aValue) { fOptions.fCenterAfterAdd = aValue; }
    void SetCenterBeforeDelete(bool aValue) { fOptions.fCenterBeforeDelete = aValue; }
    void SetShowLifespan(bool aValue) { fOptions.fShowLifespan = aValue; }
    void SetSelectStyle(TAISSelectStyle aValue) { fOptions.fSelectStyle = aValue; }
    void SetShowTrail(bool aValue) { fOptions.fShowTrail = aValue; }
    void SetShowLabel(bool aValue) { fOptions.fShowLabel = aValue; }
    void SetShowSpeed(bool aValue) { fOptions.fShowSpeed = aValue; }
    void SetShowCourse(bool aValue) { fOptions.fShowCourse = aValue; }
    void SetHideNonMovingTargets(bool aValue) { fOptions.fHideNonMovingTargets = aValue; }
    // Stores the style, then restyles every marker of the group.
    void SetTargetStyle(TAISTargetStyle aValue);

    void InitializeGroup(TECShapes* aGroup);
    // Hide: only moving targets (SoG > 0) stay visible; otherwise all show.
    void HideNonMovingTargets(bool aHide);
    void Redraw();

    void DoBeforeTargetDelete(TObject* Sender, TAISTarget* aTarget) override;
    void DoTargetAdded(TObject* Sender, TAISTarget* aTarget) override;
    void DoTargetUpdated(TObject* Sender, TAISTarget* aTarget) override;
    void DoTargetLifespan(TObject* Sender, TAISTarget* aTarget) override;
    void DoDeleteAllTargets() override;

    void DoTargetChanged(TObject* Sender);
    void DoAISMarkerClick(TECShape* aItem);

    void ConfigureAsCircle(TECShapeMarker* aMarker);
    void ConfigureAsSymbol(TECShapeMarker* aMarker);
    void SetMarkerDimensions(TECShapeMarker* aMarker);
    void DoDrawMarker(TECCanvas& aCanvas, const QRectF& aRect, TECShape* aItem);

    // The marker of a target, null when it has none (any more).
    TECShapeMarker* MarkerOf(const TAISTarget* aTarget) const;
    // The label text of a target as the symbol shows it.
    QString LabelText(const TAISTarget& aTarget) const;

    TShapeEvent OnMarkerAdded;
    TAISErrorEvent OnError;
    TShapeEvent OnAISMarkerClick;
    // Where the label's units and formats come from; by default the general settings.
    std::function<TAISLabelFormats()> LabelFormats;

private:
    struct TLink {
        std::weak_ptr<TECShape> Marker;
        bool WaitsForPosition = false; // hidden only because no position was heard yet
    };
    struct TLabelKey {
        QString Name;
        std::int32_t MMSI;
        double SoG, CoG;
        bool ShowSpeed, ShowCourse;
        TMask FormatSpeed;
        TUnitSpeed UnitSpeed;
        TMask FormatCourse;
        TLanguage Language;
        bool operator==(const TLabelKey&) const = default;
    };
    struct TLabel {
        bool Valid = false;
        TLabelKey Key{};
        QStaticText Text;
        QSizeF Size;
    };
    static const QFont& LabelFont();
    // aKept: the label the marker's draw hook keeps, so a paint needs no look-up per target;
    // null takes the listener's own table.
    const TLabel& LabelOf(const TAISTarget& aTarget, TECCanvas& aCanvas, TLabel* aKept);
    void DrawMarker(TECCanvas& aCanvas, const QRectF& aRect, TECShape* aItem, TLabel* aKept);
    static TAISTarget* TargetOf(const TECShape* aShape);
    void AISError(TECShape* aMarker, const QString& aText);
    void MoveToTarget(TECShapeMarker& aMarker, TAISTarget& aTarget);
    void Center(const TAISTarget& aTarget);

    QString fAISGroupname;
    TECMapShapes* fMap = nullptr;
    TECShapes* fAISGroup = nullptr;
    std::unique_ptr<TClusterSettings> fClusterSettings;
    TAISListener_Map_Options fOptions;
    std::unordered_map<const TAISTarget*, TLink> fLinks;
    std::unordered_map<const TAISTarget*, TLabel> fLabels; // made when drawn
    TAISHullSprites fSprites;
    // Alive while the listener is: the targets' change handlers hold it weakly.
    std::shared_ptr<int> fAlive = std::make_shared<int>(0);
};
