#include "uMapLayerLoading.h"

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
        layers.OnBeforeLoadLayers = [](QObject*) { gLayerLoadStatus = TLayerLoadStatus::llsAsync; };
        layers.OnAfterLoadLayers = [](QObject*) { gLayerLoadStatus = TLayerLoadStatus::llsNone; };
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
