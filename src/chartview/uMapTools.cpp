/*
 * Switches the chart between its tools and carries out what the larger ones do. After construction
 * the active tool changes in SetActive alone; Leave, Key and SetMapModus all go through it, so a
 * Deactivate precedes the next Activate. The page's mode is kept apart from the active tool, which
 * lets PageTool find the tool to fall back on. The tools hold the measuring, route, note and
 * alternatives objects by reference, so those must stay alive while the tools are in use.
 */
#include "uMapTools.h"

#include "uDM_Language.h"
#include "uECMapShapes.h"
#include "uECNativeMap.h"
#include "uECShapes.h"
#include "uFrameMapAdvisedRoutes.h"
#include "uFrameMapNotes.h"
#include "uGeneralSettings.h"
#include "uMapMeasure.h"
#include "uRouteEditMode.h"
#include "uSettingsObject.h"

#include <QAction>
#include <QKeyEvent>
#include <QToolButton>
#include <QVariant>

// The tools ---------------------------------------------------------------------------------------

TMapTools::TMapTools(std::unique_ptr<TMapTool> aDefault) : fDefault(std::move(aDefault)) {
    // A default tool is required: it is activated at once and fActive is used without a null check
    // from here on.
    fActive = fDefault.get();
    fActive->Activate();
}

TMapTools::~TMapTools() {
    // gMapModus would otherwise keep a pointer to a destroyed source.
    Uninstall();
}

TMapTool* TMapTools::Add(std::unique_ptr<TMapTool> aTool) {
    fTools.push_back(std::move(aTool));
    // The pointer stays valid when more tools are added: the vector moves its owning pointers, not
    // the tools.
    return fTools.back().get();
}

void TMapTools::SetActive(TMapTool* aTool) {
    TMapTool* next = aTool ? aTool : fDefault.get();
    if (next == fActive)
        return;
    TMapTool* previous = fActive;
    fActive = next; // what the old tool does on its way out already sees the new one
    // A Leave for the old tool made from inside its Deactivate finds it no longer active and does
    // nothing.
    previous->Deactivate();
    next->Activate();
}

TMapTool* TMapTools::PageTool() const {
    for (const auto& tool : fTools)
        if (tool->BelongsTo(fPageModus))
            return tool.get();
    return fDefault.get();
}

void TMapTools::Leave(const TMapTool* aTool) {
    // Only the active tool can leave, so one that finishes late does not push out a tool chosen
    // since.
    if (aTool && fActive == aTool)
        SetActive(PageTool());
}

void TMapTools::Install() {
    if (fInstalled)
        return;
    fInstalled = true;
    gMapModus.SetSource(this);
}

void TMapTools::Uninstall() {
    if (!fInstalled)
        return;
    fInstalled = false;
    // Another source may have been set meanwhile; that one is left in place.
    if (gMapModus.Source() == this)
        gMapModus.SetSource(nullptr);
}

void TMapTools::Click(double aLat, double aLng) {
    if (OnBeforeClick)
        OnBeforeClick(aLat, aLng);
    fActive->Click(aLat, aLng);
}

bool TMapTools::Key(const QKeyEvent& aKey) {
    if (fActive->Key(aKey))
        return true;
    if (aKey.type() == QEvent::KeyPress && aKey.key() == Qt::Key_Escape && fActive != fDefault.get()) {
        // Escape goes to the default tool, not to the page's. On the route page line editing
        // therefore stays off until the mode is set again or a tool leaves. With the default
        // already active, Escape is reported as unused.
        SetActive(nullptr);
        return true;
    }
    return false;
}

void TMapTools::SetMapModus(TMapModus aValue) {
    // The old mode tells whether the active tool came with the old page. Going from mmEditRoute to
    // a page without a tool, route editing belongs to the old mode and is replaced, while
    // measuring does not and stays.
    const TMapModus previous = fPageModus;
    fPageModus = aValue;
    // A tool the user switched on (measuring) stays; the page's own tool follows the page.
    if (fActive == fDefault.get() || fActive->BelongsTo(previous))
        SetActive(PageTool());
}

// Route editing -----------------------------------------------------------------------------------

void TMapToolRouteEdit::Click(double aLat, double aLng) {
    fRouteEdit.MapMapClick(aLat, aLng);
}

void TMapToolRouteEdit::DoubleClick(TECShape* aShape) {
    fRouteEdit.MapShapeDblClick(aShape);
}

// Measuring ---------------------------------------------------------------------------------------

TMapToolMeasure::TMapToolMeasure(TMapMeasure& aMeasure, TECMapShapes& aShapes, TECNativeMap& aMap,
                                 QToolButton* aButton, QAction* aAction)
    : fMeasure(aMeasure), fShapes(aShapes), fMap(aMap), fButton(aButton), fAction(aAction) {}

void TMapToolMeasure::Activate() {
    const TGeneralSettings* general = Settings ? Settings->GeneralSettings() : nullptr;
    // The unit is read at each activation, so a changed setting counts from the next time the tool
    // is switched on. Without settings the previous unit remains.
    if (general)
        fMeasure.setMesureSystem(general->UnitDistance() == TUnitDistance::duMile ? TMeasureSystem::msNautical
                                                                                  : TMeasureSystem::msMetric);
    fMeasure.SetMap(&fShapes);
    ShowState(true);
}

void TMapToolMeasure::Deactivate() {
    fMeasure.SetMap(nullptr);
    ShowState(false);
}

void TMapToolMeasure::Click(double aLat, double aLng) {
    fMeasure.SetPoint(aLat, aLng);
}

void TMapToolMeasure::ShowState(bool aOn) {
    if (fButton) {
        fButton->setToolTip(aOn ? InlineText(QStringLiteral("Stop met meten"))
                                : InlineText(QStringLiteral("Meet een afstand")));
        fButton->setProperty("styleLookup", aOn ? QStringLiteral("pro_btnMeasureDistance_pressed")
                                                : QStringLiteral("pro_btnMeasureDistance_unpressed"));
    }
    if (fAction)
        fAction->setChecked(aOn);
    // With double-click zoom off, setting A and B in quick succession does not zoom the map as
    // well.
    fMap.SetDoubleClickZoom(!aOn);
}

// Placing a note ----------------------------------------------------------------------------------

void TMapToolPlaceNote::Place(TECShape* aMarker) {
    // An earlier placing has to end here: when this tool is already active, SetActive returns
    // early and Deactivate does not run.
    if (std::shared_ptr<TECShape> placing = fMarker.lock()) {
        fMarker.reset();
        fNotes.EndPlacing(placing.get(), false);
    }
    if (aMarker && fNotes.StartPlacing(aMarker)) {
        fMarker = aMarker->WeakRef();
        fTools.SetActive(this);
    } else {
        fTools.Leave(this);
    }
}

void TMapToolPlaceNote::Dropped(TECShape* aMarker) {
    if (!aMarker || aMarker != Marker()) {
        // A drag the placing no longer owns (Escape ended it while the button was held).
        fNotes.EndPlacing(aMarker, false);
        return;
    }
    // Cleared before Leave, because that runs Deactivate, which would otherwise end the placing of
    // the dropped marker a second time, as not saved.
    fMarker.reset();
    fNotes.EndPlacing(aMarker, true);
    fTools.Leave(this);
}

void TMapToolPlaceNote::Deactivate() {
    // The shared pointer keeps the marker alive during the call; it is null when the marker is
    // already gone or was dropped.
    std::shared_ptr<TECShape> placing = fMarker.lock();
    fMarker.reset();
    fNotes.EndPlacing(placing.get(), false);
}

// Choosing a route alternative --------------------------------------------------------------------

void TMapToolChooseAlternative::Deactivate() {
    // A line the mouse brought to the front gives the place back to the chosen one.
    fAlternatives.DoAdvisedRouteMouseOut(nullptr);
}

void TMapToolChooseAlternative::ShapeMouseUp(TECShape* aShape) {
    fAlternatives.DoAdvisedRouteMouseUp(aShape);
}

void TMapToolChooseAlternative::ShapeMouseOver(TECShape* aShape) {
    fAlternatives.DoAdvisedRouteMouseOver(aShape);
}

void TMapToolChooseAlternative::ShapeMouseOut(TECShape* aShape) {
    fAlternatives.DoAdvisedRouteMouseOut(aShape);
}
