/*
 * Keeps one inspector window for the whole program in a guarded pointer and routes the chart's
 * marker events, the update's hide request and the overlay test to it. Opening goes through
 * ShowMainInspector, which reuses the window while it lives; closing frees it, and the next demand
 * makes a new one.
 */
#include "uFormMain_Inspector.h"

#include "uECShapes.h"
#include "uFormInspector.h"
#include "uFormMain.h"
#include "uFormMain_Updates.h"
#include "uFormURLTester.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"

#include <QPointer>

namespace {

// Cleared by itself when the window frees itself on close.
QPointer<TFormInspector> FormInspector;

} // namespace

TFormInspector* MainInspector() {
    return FormInspector.data();
}

TFormInspector* ShowMainInspector(TFormMain& aOwner, TECShapeMarker* aMarker) {
    if (!FormInspector) {
        TFrameMap* frame = aOwner.FrameMap();
        // The shape groups are handed over only here, so an inspector made before the map frame
        // exists has none until it is closed and opened again.
        FormInspector =
            new TFormInspector(&aOwner, aOwner.SettingsRoot(), frame ? &frame->Shapes() : nullptr);
    }
    FormInspector->show();
    FormInspector->raise();
    FormInspector->SetMarker(aMarker);
    return FormInspector.data();
}

void HideMainInspector() {
    if (FormInspector)
        FormInspector->close(); // frees itself (delete on close)
}

void MainInspectorMarkerClick(TFormMain& aOwner, TECShape* aShape) {
    if (!FormInspector)
        return;
    // A shape of another kind, or null, leaves the inspector on what it shows.
    if (auto* marker = dynamic_cast<TECShapeMarker*>(aShape))
        ShowMainInspector(aOwner, marker);
}

void BindMainInspector(TFormMain& aOwner) {
    // The handlers keep this plain pointer, so the window must outlive the events of its frame.
    TFormMain* owner = &aOwner;
    if (TFrameMap* frame = aOwner.FrameMap()) {
        frame->OnMarkerInspect = [owner](TObject*, TECShapeMarker* aMarker) {
            ShowMainInspector(*owner, aMarker);
        };
        frame->DataLayers().OnMarkerClick = [owner](QObject*, TECShape* aShape) {
            MainInspectorMarkerClick(*owner, aShape);
        };
    }
    if (TFormMainUpdates* updates = aOwner.Updates())
        updates->OnHideInspector = [] { HideMainInspector(); };
    // An overlay's "Test server" opens the URL tester on its host, beside the inspector.
    TFormInspector::OverlayTester = [](QWidget* aParent, const QString& aUrl) {
        auto* tester = new TFormURLTester(aParent);
        // Nobody keeps a pointer to the tester, so closing it has to free it; a second request
        // opens a second window.
        tester->setAttribute(Qt::WA_DeleteOnClose);
        tester->SetURL(aUrl);
        tester->show();
    };
}
