/*
 * Loads the data layers into groups on the chart, clears and hides them, and answers the clicks
 * and paint callbacks of their markers and clusters. LoadDataLayers clears the previous groups and
 * starts LoadLayers_Async, whose loader reports back through the Do... methods while fAsyncLoader
 * points to it. A group's Data holds its TGroupSettings, which most decisions here are read from.
 * Ship-fit results are cached per marker, so that cache is emptied when groups go and when marker
 * pictures are assigned again. A second load is refused while one is running.
 */
#include "uFrameMapLayers.h"
#include "uECCanvas.h"
#include "uECCluster.h"
#include "uMarkerDraw.h"
#include "uMyShip.h"
#include "uSettingsObject.h"
#include "uShipFit.h"
#include "uTecMapUtilities.h"

#include "uDM_Language.h"
#include "uECMapShapes.h"
#include "uECNativeMap.h"
#include "uECProjection.h"
#include "uGroupScaling.h"
#include "uGroupSettings.h"
#include "uGuardedCall.h"
#include "uLanguageUtils.h"
#include "uLayers.h"
#include "uLoadLayers_Async.h"
#include "uLogging.h"
#include "uMarkerAccess.h"
#include "uMarkerFields.h"
#include "uSearchEngine.h"
#include "uStillProgressBar.h"
#include "uecNativeShapeHelpers.h"

#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace {

// Tag text that sets the data layers' groups apart from other groups on the chart.
const QString cCanClear = QStringLiteral("canclear");

// Decides what counts as a data layer for clearing, hiding and HasDataLayers. A null group, or
// Data of another type, gives null.
TGroupSettings* DataLayerSettings(const TECShapes* aGroup) {
    auto* settings = aGroup ? dynamic_cast<TGroupSettings*>(aGroup->Data()) : nullptr;
    return settings && settings->TagString == cCanClear ? settings : nullptr;
}

// The map's scale hook: the shape's own scale times the user's.
void GetScale(TECShape* /*aShape*/, double& aScale) {
    // The incoming scale and the result are kept in separate variables, so the input is not
    // changed while the new scale is worked out.
    double scaled = aScale;
    DoGetScale(aScale, scaled);
    aScale = scaled;
}

} // namespace

// Lets the loader and MakeGroupVisible work on the chart's groups through the TMarkerMap
// interface. It keeps a reference to the shapes, which must outlive it.
class TFrameMapLayers::TMarkerMapOnShapes : public TMarkerMap {
public:
    explicit TMarkerMapOnShapes(TECMapShapes& aShapes) : fShapes(aShapes) {}
    TECShapes* Group(const QString& aName) override { return fShapes.Group(aName); }
    TECShapes* FindGroup(const QString& aName) const override { return fShapes.FindGroup(aName); }
    void HoldGroupPaints() override { fShapes.HoldGroupPaints(); }
    void ReleaseGroupPaints() override { fShapes.ReleaseGroupPaints(); }

private:
    TECMapShapes& fShapes;
};

// aShapes is dereferenced in the initialiser list, so it must not be null.
TFrameMapLayers::TFrameMapLayers(QObject* aSender, TECNativeMap* aMap, TECMapShapes* aShapes, QWidget* aOwner)
    : fSender(aSender), fOwner(aOwner), fMap(aMap), fShapes(aShapes),
      fMarkerMap(std::make_unique<TMarkerMapOnShapes>(*aShapes)) {
    // The bar lies over the chart and is painted again with each of its frames.
    ProgressBar = new TStillProgressBar(aOwner);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    ProgressBar->setFixedHeight(4);
    ProgressBar->setVisible(false);

    btnShowLayers = new QToolButton(aOwner);
    btnShowLayers->setObjectName(QStringLiteral("btnShowLayers"));
    btnShowLayers->setText(QStringLiteral("◐"));
    btnShowLayers->setToolTip(InlineText(QStringLiteral("Verberg tijdelijk gegevens op de kaart")));
    // The layers are hidden only while the button is held down: pressed hides them and released
    // restores them. The button is the context object, so both connections end with it.
    QObject::connect(btnShowLayers, &QToolButton::pressed, btnShowLayers, [this] { HideLayers(false); });
    QObject::connect(btnShowLayers, &QToolButton::released, btnShowLayers, [this] { RestoreLayers(); });
    // Without settings there is no subscription, and changes of ship or layer visibility are not
    // followed.
    if (Settings)
        fSettingsSubscription = Settings->Subscribe(
            [this](TObject* aSender, TPropID aProperty) { SettingChanged(aSender, aProperty); });
}

void TFrameMapLayers::SettingChanged(TObject* aSender, TPropID aProperty) {
    switch (aProperty) {
    case TPropID::pidMyShip_Length:
    case TPropID::pidMyShip_Width:
    case TPropID::pidMyShip_Depth:
    case TPropID::pidMyShip_Height:
    case TPropID::pidMyShip_MinHeight:
    case TPropID::pidMyShip_SafetyMargin:
    case TPropID::pidMyShip_LoweringMastAllowed:
    case TPropID::pidMyShip_AccountForShipDimensions:
        // Each of these ship properties can change whether the ship fits, which the pictures of
        // locks and bridges show.
        AssignMarkerImages();
        fMap->update();
        break;
    case TPropID::pidLayer_Visible:
        // The sender tells which layer changed; a sender of another type is ignored.
        if (auto* layer = dynamic_cast<TLayer*>(aSender)) {
            MakeGroupVisible(layer->GroupType(), fMarkerMap.get(), layer->Visible());
            fMap->update();
        }
        break;
    default:
        break;
    }
}

TFrameMapLayers::~TFrameMapLayers() {
    StopLoadLayers();
}

void TFrameMapLayers::LoadLayers(TLayers* aLayers) {
    LoadDataLayers(aLayers);
}

// The running load is tested before ClearLayers. LoadLayers_Async tests it too, but by then the
// groups would already be gone.
void TFrameMapLayers::LoadDataLayers(TLayers* aLayers) {
    if (LayersLoading()) {
        // Clearing now would pull the groups from under the running load.
        Log(QStringLiteral("TFrameMap.LoadLayers_Async: Loading already in progress. Request aborted."));
        return;
    }
    ClearLayers();
    // Remembered so that the next ClearLayers knows which layers may still point to its groups.
    fLoadedLayers = aLayers;
    LoadLayers_Async(aLayers);
}

void TFrameMapLayers::ClearLayers() {
    // Cached results are looked up by marker, and the markers disappear with their groups.
    ClearShipFitAssessmentCache();
    const std::vector<TECShapes*> groups = fShapes->Groups();
    QStringList names;
    // Names and addresses are collected first, so that the layers can be detached while the groups
    // still exist.
    std::vector<const TECShapes*> cleared;
    for (TECShapes* group : groups)
        if (DataLayerSettings(group)) {
            names << group->Name();
            cleared.push_back(group);
        }
    // Layers of one kind share a group whose data is the last one's settings: every layer
    // that points at a group going away lets go of it, not just that last one. Only the layers
    // this frame loaded are looked at: the settings list outlives them, and an entry of a list
    // that has gone (another frame's, a test's) must never be followed.
    if (fLoadedLayers) {
        std::vector<const TObject*> released;
        for (TLayer* layer : fLoadedLayers->Layers()) {
            if (std::find(cleared.begin(), cleared.end(), layer->Shapes()) == cleared.end())
                continue;
            // The layer is put back to its unloaded state, with no pointer left to a group about
            // to be removed.
            layer->SetShapes(nullptr);
            layer->SetLoaded(false);
            layer->SetIsLoading(false);
            released.push_back(layer);
        }
        // The settings in this shared list may refer back to a released layer. Only addresses are
        // compared, so a Layer pointer that matches nothing is not followed.
        TGroupSettingsList& all = GroupSettingsList();
        for (int i = 0; i < all.Count(); ++i) {
            TGroupSettings* settings = all.Item(i);
            if (std::find(released.begin(), released.end(), settings->Layer) != released.end())
                settings->Layer = nullptr;
        }
    }
    for (const QString& name : names)
        fShapes->RemoveGroup(name);
    // Names of removed groups leave the hidden list as well; otherwise RestoreLayers would show a
    // newly loaded group of the same name, whatever its own visibility.
    if (fHidden)
        for (const QString& name : names)
            fHidden->removeAll(name);
}

bool TFrameMapLayers::HasDataLayers() const {
    for (const TECShapes* group : fShapes->Groups())
        if (DataLayerSettings(group))
            return true;
    return false;
}

// Collects the callbacks the loader gives to the markers and clusters it makes. They capture this
// and are called long after the load, on clicks and paints. The draw callbacks pass on just the
// shape, as the work needs neither canvas nor rectangle; DoDrawCluster does get both.
TMarkerLayerHandlers TFrameMapLayers::MakeHandlers() {
    TMarkerLayerHandlers handlers;
    handlers.OnMarkerClick = [this](TECShape* aItem) { DoMarkerClick(aItem); };
    handlers.OnMarkerDblClick = [this](TECShape* aItem) { DoMarkerDblClick(aItem); };
    handlers.OnMarkerBeforeDraw = [this](TECCanvas&, QRectF&, TECShape* aItem) { DoMarkerBeforeDraw(aItem); };
    handlers.OnMarkerAfterDraw = [this](TECCanvas&, QRectF&, TECShape* aItem) { DoMarkerAfterDraw(aItem); };
    handlers.OnMarkerGetScale = GetScale;
    handlers.OnColorSizeCluster = [this](TECCluster* aCluster, std::uint32_t& aColor,
                                         std::uint32_t& aBorderColor, std::uint32_t& aTextColor,
                                         int& aWidthHeight, int& aFontSize, TClusterStyle& aStyle) {
        DoColorSizeCluster(aCluster, aColor, aBorderColor, aTextColor, aWidthHeight, aFontSize, aStyle);
    };
    handlers.OnDrawCluster = [this](TECCanvas& aCanvas, QRectF& aRect, TECCluster* aCluster) {
        DoDrawCluster(aCanvas, aRect, aCluster);
    };
    return handlers;
}

// Runs one load from start to finish: checks, the optional question in test mode, the loader with
// its callbacks, then pictures and search texts. Despite the name, the code after LoadLayers runs
// when that call has returned with the result.
void TFrameMapLayers::LoadLayers_Async(TLayers* aLayers) {
    Log(QStringLiteral("TFrameMap.LoadLayers_Async - start"));
    if (LayersLoading()) {
        // The running load (or the question before it) goes on undisturbed and raises its own
        // after-load event.
        Log(QStringLiteral("TFrameMap.LoadLayers_Async: Loading already in progress. Request aborted."));
        return;
    }
    if (!aLayers || !aLayers->GetHasLayers()) {
        Log(QStringLiteral("TFrameMap.LoadLayers_Async: No layers available to load"));
        Notify(TMsgDlgType::mtWarning,
               InlineText(QStringLiteral(
                   "Geen gegevens gevonden. Ga naar de <A href=\"/GOTO ABOUT\">\"instellingen\"</A> "
                   "en voer een update uit.")),
               true);
        // Raised even though nothing was loaded, so that whoever waits for the end of loading can
        // go on.
        if (OnAfterLoadLayers)
            OnAfterLoadLayers(fSender);
        Log(QStringLiteral("TFrameMap.LoadLayers_Async - end"));
        return;
    }
    if (TestModus && OnChooseTestGroupTypes && !fTestGroupTypes) {
        // The user picks the kinds first; the load starts with the answer, from the event loop.
        fChoosingTestGroupTypes = true;
        // The frame may be destroyed before the user answers. The weak pointer to fAlive tells the
        // callback so, and it then returns without touching this.
        OnChooseTestGroupTypes([this, alive = std::weak_ptr<int>(fAlive), aLayers](TGroupTypes aChosen) {
            if (alive.expired())
                return;
            // Lowered before the call below, which would otherwise be turned away because the
            // question still counts as loading.
            fChoosingTestGroupTypes = false;
            // With an answer stored, the repeated call passes the question and goes on to load.
            // The answer is dropped afterwards, so the next load asks again.
            fTestGroupTypes = aChosen;
            LoadLayers_Async(aLayers);
            fTestGroupTypes.reset();
        });
        return;
    }
    if (OnBeforeLoadLayers)
        OnBeforeLoadLayers(fSender);
    auto loader = std::make_unique<TLoadLayers_Async>();
    // Gives StopLoadLayers something to abort while the load runs; ownership stays with the local
    // unique_ptr.
    fAsyncLoader = loader.get();
    loader->Language = CurrentLanguage ? CurrentLanguage() : TLanguage::lngDutch;
    loader->TestModus = TestModus;
    if (TestModus && OnChooseTestGroupTypes)
        loader->OnRequestTestGroupTypes = [this](TObject*, TGroupTypes& aTestGroupTypes) {
            DoRequestTestGroupTypes(aTestGroupTypes);
        };
    loader->Handlers = MakeHandlers();
    loader->OnBeforeLoadLayers = [this, aLayers](TObject*) { DoBeforeLoadLayers(aLayers); };
    loader->OnBeforeLoadLayer = [this](TObject*, TLayer* aLayer, bool& aCancel) {
        // No layer is ever skipped from here; stopping goes through Abort.
        aCancel = false;
        DoBeforeLoadLayer(aLayer);
    };
    loader->OnProgress = [this](TObject*, float, float) { DoOnProgress(); };
    loader->OnAfterLoadLayer = [this](TObject*, TLayer* aLayer) { DoAfterLoadLayer(aLayer); };
    loader->OnAfterLoadLayers = [this, aLayers](TObject*) { DoAfterLoadLayers(aLayers); };
    loader->OnAbort = [](TObject*) { Log(QStringLiteral("Layer loading aborted!")); };
    // OnError needs the loader's own message. The handler is stored in the loader itself, so a
    // plain pointer lasts as long as the handler does.
    TLoadLayers_Async* raw = loader.get();
    loader->OnError = [raw](TObject*) { LogError(raw->ErrorMsg()); };
    loader->OnLog = [](const QString& aValue, TLogLevel aLevel) {
        if (gLogDetailed)
            Log(aValue, aLevel);
    };
    // Stays false if LoadLayers throws. The exception is logged and the steps below still run, so
    // the frame leaves its loading state and OnAfterLoadLayers is raised.
    bool loaded = false;
    try {
        loaded = loader->LoadLayers(fMarkerMap.get(), aLayers);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("TFrameMap.LoadLayers_Async: ") + ExceptionMessage(e));
    }
    fLongestSliceMs = loader->LongestSliceMs();
    // Cleared before the loader is destroyed, so that StopLoadLayers cannot reach a freed object.
    fAsyncLoader = nullptr;
    loader.reset();
    if (loaded)
        Notify(TMsgDlgType::mtInformation, InlineText(QStringLiteral("Gegevens zijn geladen")), true);
    // Runs after any outcome, since an aborted load may have left some groups filled.
    AssignMarkerImages();
    fMap->update();
    // The search's texts of the loaded layers are made in the event loop's spare turns now,
    // not at the first keystroke.
    if (SearchEngine)
        SearchEngine->PrepareTexts();
    if (OnAfterLoadLayers)
        OnAfterLoadLayers(fSender);
    Log(QStringLiteral("TFrameMap.LoadLayers_Async - end"));
}

void TFrameMapLayers::AssignMarkerImages() {
    // The ship's dimensions may have changed since the results were stored; old ones would give
    // the clusters outdated colours.
    ClearShipFitAssessmentCache();
    const TMyShip* ship = Settings ? Settings->MyShip() : nullptr;
    for (TECShapes* group : fShapes->Groups()) {
        const auto* settings = dynamic_cast<const TGroupSettings*>(group->Data());
        // Other kinds keep the picture they were loaded with.
        if (!settings || !(settings->IsLocks() || settings->IsBridgesFixed() ||
                           settings->IsBridgesMovable() || settings->IsHarbours()))
            continue;
        // Locks and bridges show whether the own ship fits; harbours what their fields say.
        group->ForEachMarker([&](TECShapeMarker& aMarker) {
            // A marker without a matching picture keeps the one it has.
            if (const QImage* picture = GetMarkerGraphic(&aMarker, ship))
                settings->AssignImageToMarker(&aMarker, picture, false);
        });
    }
    if (OnMarkerImagesAssigned)
        OnMarkerImagesAssigned();
}

// One marker that does not fit outweighs any number that need an open bridge. A cluster of ten
// with 1 no-fit and 4 open-bridge gets cClusterColorNoFit, with 0 and 4 it gets
// cClusterColorOpenBridge, and with neither it gives no colour, so the caller keeps its own. There
// is no colour either when ship dimensions are not to be taken into account.
std::optional<std::uint32_t> TFrameMapLayers::ShipFitClusterColor(TECCluster* aCluster) {
    const TMyShip* ship = Settings ? Settings->MyShip() : nullptr;
    if (!aCluster || !ship || !ship->AccountForShipDimensions())
        return std::nullopt;
    int noFit = 0, openBridge = 0;
    for (int i = 0; i < aCluster->Count(); ++i) {
        const TECShape* marker = aCluster->Shape(i);
        TShipFitAssessment assessment;
        // Assessments are kept per marker and ship, so colouring the same cluster again only has
        // to count.
        if (!TryGetCachedShipFitAssessment(marker, ship, assessment)) {
            assessment = AssessShipFit(marker, ship);
            CacheShipFitAssessment(marker, ship, assessment);
        }
        noFit += assessment.Fit == TShipFits::sfNo ? 1 : 0;
        openBridge += assessment.Fit == TShipFits::sfYesWithOpenBridge ? 1 : 0;
    }
    if (noFit > 0)
        return cClusterColorNoFit;
    if (openBridge > 0)
        return cClusterColorOpenBridge;
    return std::nullopt;
}

void TFrameMapLayers::DoRequestTestGroupTypes(TGroupTypes& aTestGroupTypes) const {
    // Only what the user chose: a cancelled or empty choice loads no layer at all.
    aTestGroupTypes = fTestGroupTypes.value_or(TGroupTypes());
}

// Only asks the loader to stop; LoadLayers_Async still does its own tidying when LoadLayers
// returns. Without a running load it does nothing.
void TFrameMapLayers::StopLoadLayers() {
    if (fAsyncLoader)
        fAsyncLoader->Abort();
}

void TFrameMapLayers::DoBeforeLoadLayers(TLayers* aLayers) {
    Log(QStringLiteral("About to load layers."));
    // The bar runs down from full, one step per layer loaded.
    ProgressBar->setMinimum(0);
    // With 12 layers the bar starts at 12, and each DoOnProgress takes off one until it reaches 0.
    ProgressBar->setMaximum(aLayers->Count());
    ProgressBar->setValue(aLayers->Count());
    ProgressBar->setVisible(true);
    ProgressBar->raise();
    // Shown without automatic hiding, because DoAfterLoadLayers closes it when the load ends.
    Notify(TMsgDlgType::mtInformation,
           InlineText(QStringLiteral("Gegevens worden geladen...")) + QStringLiteral("<br>") +
               InlineText(QStringLiteral("Je kunt een route bepalen zodra de kaartgegevens zijn geladen.")),
           false);
}

void TFrameMapLayers::DoBeforeLoadLayer(TLayer* aLayer) {
    const QString text = InlineText(QStringLiteral("Gegevens worden geladen...")) + QStringLiteral("<br>") +
                         aLayer->GroupName() + QStringLiteral("<br>") +
                         InlineText(QStringLiteral("<FONT face=\"Arial\" size=\"11\">Je kunt een route "
                                                   "bepalen zodra de kaartgegevens zijn geladen.</FONT>"));
    // Changes the text of the open notice where that is possible; otherwise a new notice is shown
    // for each layer.
    if (OnNotifyUpdate)
        OnNotifyUpdate(text);
    else
        Notify(TMsgDlgType::mtInformation, text, false);
}

void TFrameMapLayers::DoOnProgress() {
    // Limited to the minimum, so more progress calls than layers leave the bar at 0.
    ProgressBar->setValue(std::max(ProgressBar->minimum(), ProgressBar->value() - 1));
}

void TFrameMapLayers::DoAfterLoadLayer(TLayer* aLayer) {
    // A layer without a group, or whose group carries other data, has no version to report and
    // gets the shorter log line.
    const TGroupSettings* settings =
        aLayer->Shapes() ? dynamic_cast<TGroupSettings*>(aLayer->Shapes()->Data()) : nullptr;
    if (settings)
        Log(QStringLiteral("'%1' (%2, version %3, productversion %4) loadtime: %5 msec")
                .arg(aLayer->GroupName(), aLayer->Filename())
                .arg(settings->Version)
                .arg(settings->GetProductionVersion())
                .arg(aLayer->LoadTime()));
    else
        Log(QStringLiteral("'%1' (%2) loadtime: %3 msec")
                .arg(aLayer->GroupName(), aLayer->Filename())
                .arg(aLayer->LoadTime()));
    if (OnAfterLoadLayer)
        OnAfterLoadLayer(fSender, aLayer);
}

void TFrameMapLayers::DoAfterLoadLayers(TLayers* aLayers) {
    Log(QStringLiteral("Total layers loadtime: %1 msec").arg(aLayers->GetLoadTime()));
    ProgressBar->setValue(0);
    ProgressBar->setVisible(false);
    // fAsyncLoader is still set here, as it is cleared only after LoadLayers returns, so the
    // notice can be told whether the load was aborted.
    if (OnNotifyClose)
        OnNotifyClose(fAsyncLoader && fAsyncLoader->Aborting());
}

void TFrameMapLayers::Notify(TMsgDlgType aType, const QString& aText, bool aAutoHide) {
    if (OnNotify)
        OnNotify(aType, aText, aAutoHide);
}

void TFrameMapLayers::HideLayers(bool aAllLayers) {
    // A second hide starts a new list: what the first one hid stays hidden.
    fHidden = QStringList();
    for (const TECShapes* group : fShapes->Groups()) {
        TGroupSettings* settings = DataLayerSettings(group);
        // Groups that are already invisible are not listed, so RestoreLayers does not show a layer
        // the user had switched off.
        if (!settings || !group->getVisible())
            continue;
        auto* layer = dynamic_cast<TLayer*>(settings->Layer);
        const bool allListable = layer && layer->Parent() && layer->Parent()->AllListable();
        // A group is hidden if its layer list makes everything listable, if the group itself can
        // be listed, or if the caller asks for all layers. Data groups outside these stay on the
        // chart.
        if (allListable || settings->CanList || aAllLayers)
            fHidden->append(group->Name());
    }
    if (OnExtraHideGroups)
        for (const QString& name : OnExtraHideGroups())
            if (fShapes->FindGroup(name))
                fHidden->append(name);
    for (const QString& name : *fHidden)
        if (TECShapes* group = fShapes->FindGroup(name))
            group->setVisible(false);
}

void TFrameMapLayers::RestoreLayers() {
    // fHidden has a value only between a hide and its restore, so a restore without a hide changes
    // nothing.
    if (!fHidden)
        return;
    for (const QString& name : *fHidden)
        if (TECShapes* group = fShapes->FindGroup(name))
            group->setVisible(true);
    fHidden.reset();
}

void TFrameMapLayers::UpdateLayers() {
    fMap->update();
}

bool TFrameMapLayers::RemoveGroupFromMap(const QString& aGroupname) {
    if (!fShapes->FindGroup(aGroupname))
        return false;
    fShapes->RemoveGroup(aGroupname);
    return true;
}

void TFrameMapLayers::DoMarkerClick(TECShape* aItem) {
    if (!aItem)
        return;
    const TGroupSettings* settings =
        aItem->getGroup() ? dynamic_cast<TGroupSettings*>(aItem->getGroup()->Data()) : nullptr;
    // A group that shows no hint also closes the info of an earlier marker. A shape without group
    // settings does get its info shown.
    if (settings && !settings->GetShowHint()) {
        LogWarning(
            QStringLiteral("TFrameMap.DoMarkerClick: Infobox not shown because ShowHint=FALSE for this "
                           "Item's group"));
        if (OnHideInfo)
            OnHideInfo();
    } else if (OnShowInfo) {
        OnShowInfo(aItem);
    }
    if (OnMarkerClick)
        OnMarkerClick(fSender, aItem);
}

// Hides the info before raising OnMarkerDblClick, so the two do not show together. OnMarkerClick
// follows in both branches, also for a shape that is not a marker.
void TFrameMapLayers::DoMarkerDblClick(TECShape* aItem) {
    if (!dynamic_cast<TECShapeMarker*>(aItem)) {
        LogWarning(QStringLiteral(
            "TFrameMap.DoMarkerDblClick: Information not shown because Item is not a TECShapeMarker"));
    } else {
        if (OnHideInfo)
            OnHideInfo();
        if (OnMarkerDblClick)
            OnMarkerDblClick(fSender, aItem);
    }
    if (OnMarkerClick)
        OnMarkerClick(fSender, aItem);
}

void TFrameMapLayers::MapClusterClick(TECCluster* aCluster) {
    if (!aCluster || !aCluster->Group() || aCluster->ZoomWhenClicked())
        return; // the map zooms in on it
    // Clusters of targets are recognised by their group's name and go to their own handler, not to
    // the info list.
    if (TGroupTypeHelper::FromString(aCluster->Group()->Name()) == TGroupType::gtTargets) {
        if (OnTargetsClusterClick)
            OnTargetsClusterClick(aCluster);
        return;
    }
    TECShapeArray shapes;
    // Empty places in the cluster are skipped, and no list is shown if nothing remains.
    for (int i = 0; i < aCluster->Count(); ++i)
        if (TECShape* shape = aCluster->Shape(i))
            shapes.push_back(shape->WeakRef().lock());
    if (OnShowInfoList && !shapes.empty())
        OnShowInfoList(shapes);
}

// Brings a marker's label or drawing up to date just before it is painted. It runs for every
// marker on every paint, so texts that depend on the language are remade only when the stamp on
// the marker differs from the current language.
void TFrameMapLayers::DoMarkerBeforeDraw(TECShape* aItem) {
    auto* marker = dynamic_cast<TECShapeMarker*>(aItem);
    const TGroupSettings* settings =
        marker && marker->getGroup() ? dynamic_cast<TGroupSettings*>(marker->getGroup()->Data()) : nullptr;
    if (!settings)
        return;
    // Runs inside the map's paint: whatever a layer's values do here is logged, never raised.
    RunLogged("TFrameMap.DoMarkerBeforeDraw", [&] {
        const TGroupType type = settings->GroupType();
        const QString iso = TLanguageHelper::AsISO(CurrentLanguage ? CurrentLanguage() : TLanguage::lngDutch);
        static const QString stampKey = MarkerKey(TPOIField::fldLanguageUsedOnMap); // read on every paint
        // Labels in the program's language are made again once after each change of language.
        const auto languageChanged = [&] {
            // The stamp holds the ISO code the label was last made for. A new marker has none and
            // gets its label on the first paint; later paints in the same language stop here.
            if (marker->getProperty(stampKey) == iso)
                return false;
            // Stamped before the label is made, so a marker without a text is not tried again on
            // each paint.
            marker->setProperty(stampKey, iso);
            return true;
        };
        switch (type) {
        case TGroupType::gtLocks:
        case TGroupType::gtBridgesFixed:
        case TGroupType::gtBridgesMovable:
            if (languageChanged())
                marker->SetDescription(ParseMarkerText(marker, TPOIField::fldLabel));
            break;
        case TGroupType::gtInfoBox:
            if (languageChanged()) {
                const QString text = marker->getProperty(MarkerKey(TPOIField::fldDisplayText));
                if (!text.isEmpty())
                    DrawMarkerText(marker, text, true);
            }
            break;
        case TGroupType::gtVHFChannel:
        case TGroupType::gtSignVHF:
        case TGroupType::gtRadioCallInPoint:
            // Drawn without a language check, so this work is repeated on each paint.
            DrawGroupField(settings, marker);
            break;
        case TGroupType::gtGHW:
        case TGroupType::gtGLLWS:
        case TGroupType::gtGLW:
        case TGroupType::gtKP:
        case TGroupType::gtNAP:
        case TGroupType::gtPP:
        case TGroupType::gtSP:
            DrawGroupField(settings, marker, TPOIField::fldText, false);
            break;
        default:
            // The range test relies on the city kinds standing together in TGroupType; a kind
            // inserted between the two ends would be treated as a city. languageChanged comes last
            // because it writes the stamp, which other kinds should not get.
            if (type >= TGroupType::gtCities3XL && type <= TGroupType::gtCitiesXS && languageChanged()) {
                const QString display = marker->getProperty(MarkerKey(TPOIField::fldDisplayText));
                marker->SetDescription(display.isEmpty() ? marker->Name() : display);
            }
            break;
        }
        static const QString sectorsKey = MarkerKey(TPOIField::fldSectors);
        // Applies to any kind of marker that has sectors, after its label has been dealt with.
        if (!marker->getProperty(sectorsKey).isEmpty())
            DrawSectorLight(settings, marker);
    });
}

// Turns a marker's leading-line bearing into a line on the chart, once. The bearing is read and
// cleared during the paint; the line itself is added later from the event loop.
void TFrameMapLayers::DoMarkerAfterDraw(TECShape* aItem) {
    auto* marker = dynamic_cast<TECShapeMarker*>(aItem);
    if (!marker)
        return;
    static const QString key = MarkerKey(TPOIField::fldLeadingLine); // read on every paint
    const QString text = marker->getProperty(key);
    if (text.isEmpty())
        return;
    // Cleared before the number is checked, so a text that is not a number is dropped as well and
    // not parsed on each paint.
    marker->setProperty(key, QString()); // made once, however often the marker is drawn
    bool ok = false;
    const double bearing = text.toDouble(&ok);
    if (!ok)
        return;
    // The marker may be removed before the timer fires; the weak reference shows that, and no line
    // is made then.
    std::weak_ptr<TECShape> weak = marker->WeakRef();
    // The map is painting its groups now: the new group and line come after the paint.
    QTimer::singleShot(0, fMap, [this, weak, bearing] {
        const std::shared_ptr<TECShape> shape = weak.lock();
        if (!shape || !shape->getGroup())
            return;
        // The line runs from the marker opposite to the stored bearing: 30 degrees gives a line
        // towards 210.
        const TLatLng end =
            PointAtDistanceBearing(shape->Latitude(), shape->Longitude(), cLeadingLineMetres, bearing + 180);
        TECShapes* group = fShapes->Group(cLeadingLineGroup);
        TECShapeLine* line = group->Lines().AddLine();
        if (!line)
            return;
        line->Add(shape->Latitude(), shape->Longitude());
        line->Add(end.Latitude, end.Longitude);
        const auto* settings = dynamic_cast<TGroupSettings*>(shape->getGroup()->Data());
        // The minimum zoom belongs to the whole leading-line group, so each new line sets it for
        // the earlier ones too, from its own marker's cluster settings.
        if (settings && settings->ClusterSettings())
            group->setMinZoom(settings->ClusterSettings()->MaxZoom());
        line->BeginUpdate();
        line->SetClickable(false);
        line->SetWeight(1);
        line->SetColor(cLeadingLineColor);
        line->SetHoverColor(cLeadingLineColor);
        line->SetPenStyle(TPenStyle::psDashDot);
        line->SetVisible(true);
        line->EndUpdate();
    });
}

// Adjusts size and colours in place through the references; whatever is not assigned keeps the
// value it came in with.
void TFrameMapLayers::DoColorSizeCluster(TECCluster* aCluster, std::uint32_t& aColor,
                                         std::uint32_t& /*aBorderColor*/, std::uint32_t& aTextColor,
                                         int& aWidthHeight, int& aFontSize, TClusterStyle& /*aStyle*/) {
    // Half-loaded groups are not assessed.
    if (LayersLoading() || !aCluster || !aCluster->Group())
        return;
    const auto* settings = dynamic_cast<TGroupSettings*>(aCluster->Group()->Data());
    const TClusterSettings* cluster = settings ? settings->ClusterSettings() : nullptr;
    if (!cluster)
        return;
    // The switch zoom itself counts as the large style: with SwitchZoom 10, a zoom of 9.5 gives
    // the small cluster without a count and 10 gives the normal one.
    if (fMap->ZoomF() < cluster->SwitchZoom) {
        aWidthHeight = cluster->SmallWidthHeight;
        aTextColor = aColor; // the count disappears in the fill
        aFontSize = 0;
    } else {
        aWidthHeight = cluster->WidthHeight;
    }
    // Ship-fit colours apply only to locks and bridges. An empty answer leaves the fill colour
    // unchanged.
    if (OnClusterShipFitColor &&
        (settings->IsLocks() || settings->IsBridgesFixed() || settings->IsBridgesMovable()))
        if (const std::optional<std::uint32_t> color = OnClusterShipFitColor(aCluster))
            aColor = *color;
}

void TFrameMapLayers::DoDrawCluster(TECCanvas& aCanvas, QRectF& aRect, TECCluster* aCluster) {
    const auto* settings = aCluster && aCluster->Group()
                               ? dynamic_cast<const TGroupSettings*>(aCluster->Group()->Data())
                               : nullptr;
    // Other kinds get no drawing from here.
    if (!settings || settings->GroupType() != TGroupType::gtWindTurbine)
        return;
    // Save and Restore keep the pen and brush set here from affecting what is painted next.
    aCanvas.Save();
    if (const QImage* picture = settings->GetBitmap(0); picture && !picture->isNull())
        aCanvas.DrawBitmap(aRect, *picture, 100);
    aCanvas.Pen(cWindTurbineFrameColor, 1);
    // Without a brush the rectangle is just a frame and does not cover the picture drawn before
    // it.
    aCanvas.NoBrush();
    aCanvas.Rectangle(aRect);
    aCanvas.Restore();
}
