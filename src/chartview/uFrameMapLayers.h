#pragma once

// The map frame's data layers: the marker layer files of the layer list loaded onto the map
// through the layer loader, cleared and reloaded, the loader's progress and messages, and the
// temporary hiding of every data group while the hide button is held.
//
// Contract:
// - A data-layer group is a map group whose data is a TGroupSettings tagged "canclear"; only
//   those are cleared by ClearLayers and counted by HasDataLayers.
// - LoadLayers_Async runs one load at a time. A call while one runs is refused with a log line
//   and raises neither the before- nor the after-load event, so whoever listens to the pair sees
//   exactly one after-load for each before-load.
// - The loader reads and parses on its own thread and makes the markers on the main thread in
//   short slices; this class never runs the event loop itself.
// - HideLayers remembers the names of the groups it hid; RestoreLayers shows exactly those again,
//   so groups the user had hidden stay hidden. A release without a press does nothing.
// - The marker handlers (click, double click, draw hooks, cluster colour and size) are given to
//   every layer the loader makes; they run only for markers and clusters the map draws.
//
// Main thread only.

#include "uDialogTypes.h"
#include "uLoggingTypes.h"
#include "uMarkerLayerFile.h"
#include "uMarkerTypes.h"
#include "uPropertyID.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QProgressBar;
class QToolButton;
class QWidget;
class TECMapShapes;
class TECNativeMap;
class TFrameInfobox;
class TLayer;
class TObject;
class TLayers;
class TLoadLayers_Async;

class TFrameMapLayers {
public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;
    using TLayerEvent = std::function<void(QObject* Sender, TLayer* aLayer)>;
    using TShapeEvent = std::function<void(QObject* Sender, TECShape* aItem)>;
    // A message for the notification bar (the frame shows none itself).
    using TNotifyMessageEvent = std::function<void(TMsgDlgType aType, const QString& aText, bool aAutoHide)>;
    // The colour a cluster of locks or bridges takes from its members' ship-fit verdicts; empty
    // keeps the layer's own cluster colour.
    using TClusterColorEvent = std::function<std::optional<std::uint32_t>(TECCluster* aCluster)>;

    static constexpr std::uint32_t cClusterColorNoFit = 0xFFCA5858;
    static constexpr std::uint32_t cClusterColorOpenBridge = 0xFFFF9C00;
    static constexpr double cLeadingLineMetres = 1389;
    static constexpr std::uint32_t cLeadingLineColor = 0xFF3F434A;
    static inline const QString cLeadingLineGroup = QStringLiteral("_leadingline");

    // aSender is the frame the events name as their sender; aOwner holds the progress bar.
    TFrameMapLayers(QObject* aSender, TECNativeMap* aMap, TECMapShapes* aShapes, QWidget* aOwner);
    ~TFrameMapLayers();

    // The start-up load of aLayers (nothing when the switch disables it).
    void LoadLayers(TLayers* aLayers);
    // Clears and loads every data layer of aLayers again.
    void LoadDataLayers(TLayers* aLayers);
    void ClearLayers();
    bool HasDataLayers() const;
    void LoadLayers_Async(TLayers* aLayers);
    void StopLoadLayers();
    // Also while the test mode's chooser waits for its answer: the load has begun.
    bool LayersLoading() const { return fAsyncLoader != nullptr || fChoosingTestGroupTypes; }
    void HideLayers(bool aAllLayers);
    void RestoreLayers();
    bool LayersHidden() const { return fHidden.has_value(); }
    void UpdateLayers();
    bool RemoveGroupFromMap(const QString& aGroupname);
    // The longest main-thread slice of the last load, in milliseconds.
    double LongestSliceMs() const { return fLongestSliceMs; }

    // Marker and cluster handlers given to each layer.
    void DoMarkerClick(TECShape* aItem);
    void DoMarkerDblClick(TECShape* aItem);
    // The map's click on a cluster: the group zooms in by itself, or the info box lists the
    // cluster's shapes (AIS clusters go to OnTargetsClusterClick).
    void MapClusterClick(TECCluster* aCluster);
    // Before a marker is drawn: a city's label follows the program's language, remade only on
    // the first paint after the language changed (the marker keeps the language it was made in).
    void DoMarkerBeforeDraw(TECShape* aItem);
    // After a marker is drawn: a marker with a leading-line bearing gets its line, once (the
    // bearing is taken off the marker). The line is made after the paint, never inside it.
    void DoMarkerAfterDraw(TECShape* aItem);
    void DoColorSizeCluster(TECCluster* aCluster, std::uint32_t& aColor, std::uint32_t& aBorderColor,
                            std::uint32_t& aTextColor, int& aWidthHeight, int& aFontSize,
                            TClusterStyle& aStyle);
    // Over a cluster of wind turbines: the layer's first picture stretched over the cluster's
    // box, framed in red. Clusters of other layers keep what the map drew.
    void DoDrawCluster(TECCanvas& aCanvas, QRectF& aRect, TECCluster* aCluster);
    static constexpr std::uint32_t cWindTurbineFrameColor = 0xFFFF0000;

    // The marker info box over the map, made at its first use; the info-box handlers above
    // show and hide it unless replaced.

    QProgressBar* ProgressBar = nullptr;
    QToolButton* btnShowLayers = nullptr;

    TNotifyEvent OnBeforeLoadLayers, OnAfterLoadLayers;
    TLayerEvent OnAfterLoadLayer;
    // The info box beside the map: one shape, the shapes of a cluster, hidden.
    std::function<void(TECShape* aItem)> OnShowInfo;
    std::function<void(const TECShapeArray& aItems)> OnShowInfoList;
    std::function<void()> OnHideInfo;
    std::function<void(TECCluster* aCluster)> OnTargetsClusterClick;
    // Raised after a click or a double click on a marker, with the marker.
    TShapeEvent OnMarkerClick;
    // A double click on a marker: its details page (the info box is hidden first).
    TShapeEvent OnMarkerDblClick;
    TNotifyMessageEvent OnNotify;
    // Replaces the notification text while a load runs.
    std::function<void(const QString& aText)> OnNotifyUpdate;
    std::function<void(bool aForced)> OnNotifyClose;
    TClusterColorEvent OnClusterShipFitColor;
    // Pictures of locks, bridges (by whether the own ship fits) and harbours (by their
    // fields) after a load or a change of the ship; empties the ship-fit verdicts first.
    void AssignMarkerImages();
    // Raised at the end of AssignMarkerImages: pages showing a marker take its new picture.
    std::function<void()> OnMarkerImagesAssigned;
    // A cluster of locks or bridges: red-brown when one of them does not let the ship pass,
    // orange when one passes only opened; none (the layer's colour) otherwise, or when the ship
    // does not account for its dimensions.
    static std::optional<std::uint32_t> ShipFitClusterColor(TECCluster* aCluster);
    // The settings the data layers show, heard from the settings tree: a layer shown or hidden
    // shows or hides its type's group; a change of the ship's dimensions assesses the pictures
    // of locks and bridges again.
    void SettingChanged(TObject* aSender, TPropID aProperty);
    // Extra groups hide-to-view hides too (notices, note collections, AIS), by name.
    std::function<QStringList()> OnExtraHideGroups;
    // The program's language at the start of a load (the loader names the layers in it);
    // Dutch when empty.
    std::function<TLanguage()> CurrentLanguage;
    bool TestModus = false;
    // Test mode: asks the user which layer kinds a load loads; the answer (empty: none) may
    // come later. Each load asks once, before it starts. Unset: the loader's own choice.
    std::function<void(std::function<void(TGroupTypes aChosen)> aDone)> OnChooseTestGroupTypes;
    // The loader's question in test mode: the kinds the user chose for the load that runs.
    void DoRequestTestGroupTypes(TGroupTypes& aTestGroupTypes) const;

private:
    class TMarkerMapOnShapes;
    TMarkerLayerHandlers MakeHandlers();
    void DoBeforeLoadLayers(TLayers* aLayers);
    void DoBeforeLoadLayer(TLayer* aLayer);
    void DoOnProgress();
    void DoAfterLoadLayer(TLayer* aLayer);
    void DoAfterLoadLayers(TLayers* aLayers);
    void Notify(TMsgDlgType aType, const QString& aText, bool aAutoHide);

    QObject* fSender;
    QWidget* fOwner;
    TECNativeMap* fMap;
    TECMapShapes* fShapes;
    std::unique_ptr<TMarkerMapOnShapes> fMarkerMap;
    TLoadLayers_Async* fAsyncLoader = nullptr;  // while a load runs
    bool fChoosingTestGroupTypes = false;       // while the test mode's chooser is open
    std::optional<TGroupTypes> fTestGroupTypes; // the test mode's answer for the next load
    std::shared_ptr<int> fAlive = std::make_shared<int>(0);
    TLayers* fLoadedLayers = nullptr; // the list whose layers this frame's groups hold
    std::optional<QStringList> fHidden;
    double fLongestSliceMs = 0;
    std::shared_ptr<std::function<void(TObject*, TPropID)>> fSettingsSubscription;
};
