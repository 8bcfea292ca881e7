#include "uMapLayerLoading.h"

#include "uFormMain.h"
#include "uFormMain_ServicePages.h"
#include "uFormMain_SideBar.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uGlobal.h"
#include "uGuardedCall.h"
#include "uMainThread.h"
#include "uMainWindowHooks.h"
#include "uSettingsObject.h"

#include <QPointer>

void InstallMapLayerLoading() {
    TMainWindowHooks::LoadLayers = [](TFrameMap* aFrameMap) {
        if (!aFrameMap)
            return;
        TFrameMapLayers& layers = aFrameMap->DataLayers();
        // The about page shown meanwhile holds its update button until the load ends.
        QPointer<TFormMain> owner = dynamic_cast<TFormMain*>(aFrameMap->window());
        const auto aboutPage = [owner](bool aLoading) {
            if (owner && owner->SideBar())
                AboutPageLayerLoad(owner->SideBar()->Menu(), aLoading);
        };
        layers.OnBeforeLoadLayers = [aboutPage](QObject*) {
            gLayerLoadStatus = TLayerLoadStatus::llsAsync;
            aboutPage(true);
        };
        layers.OnAfterLoadLayers = [aboutPage](QObject*) {
            gLayerLoadStatus = TLayerLoadStatus::llsNone;
            aboutPage(false);
        };
        // The load turns the event loop while the markers are made; it starts from the loop
        // itself, not from inside the start-up step that asked for it.
        QPointer<TFrameMap> frame = aFrameMap;
        QueueToMain([frame] {
            if (frame && Settings)
                RunLogged("TFrameMap.LoadLayers",
                          [&] { frame->DataLayers().LoadLayers(Settings->Layers()); });
        });
    };
}
