/*
 * Fills the content-frame factory with one creator function per marker panel kind, so that the
 * factory can build a panel without knowing its class.
 */
#include "uMarkerPanels.h"

#include "uContentFrameBridge.h"
#include "uContentFrameFactory.h"
#include "uContentFrameGeneral.h"
#include "uContentFrameHarbour.h"
#include "uContentFrameLock.h"
#include "uContentFrameVDJS.h"

namespace {
// AfterConstruction runs on the finished object, so virtual calls inside it reach the panel
// class's own overrides, which calls from a base constructor would not.
template <typename T> TCustomContentMarkerFrame* CreateMarkerPanel(QWidget* aOwner, TECShapeMarker* aMarker) {
    auto* panel = new T(aOwner, aMarker);
    panel->AfterConstruction();
    return panel;
}
} // namespace

void RegisterMarkerPanels() {
    // Comes first because the registrations below go through the ContentFrameFactory pointer.
    InitializeContentFrameFactory();
    ContentFrameFactory->RegisterMarkerPanel(TMarkerPanelKind::mpkLock, CreateMarkerPanel<TContentFrameLock>);
    ContentFrameFactory->RegisterMarkerPanel(TMarkerPanelKind::mpkBridge,
                                             CreateMarkerPanel<TContentFrameBridge>);
    ContentFrameFactory->RegisterMarkerPanel(TMarkerPanelKind::mpkHarbour,
                                             CreateMarkerPanel<TContentFrameHarbour>);
    ContentFrameFactory->RegisterMarkerPanel(TMarkerPanelKind::mpkVDJS, CreateMarkerPanel<TContentFrameVDJS>);
    ContentFrameFactory->RegisterMarkerPanel(TMarkerPanelKind::mpkGeneral,
                                             CreateMarkerPanel<TContentFrameGeneral>);
}
