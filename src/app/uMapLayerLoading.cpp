#include "uMapLayerLoading.h"

#include "uFormMain.h"
#include "uFormMain_ServicePages.h"
#include "uFormMain_SideBar.h"
#include "uFormat.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uFrameMapNotes.h"
#include "uGlobal.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uMainWindowHooks.h"
#include "uNoteCollections.h"
#include "uSettingsObject.h"

#include <QElapsedTimer>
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
            if (!frame || !Settings)
                return;
            RunLogged("TFrameMap.LoadLayers", [&] { frame->DataLayers().LoadLayers(Settings->Layers()); });
            // The note collections loaded with the settings raised no change of their
            // visibility: each one visible is put on the chart now, as when it was made.
            if (!frame || !Settings || !Settings->Collections())
                return;
            LogDetailed(QStringLiteral("TFrameMap.LoadLayers_Async - about to load notecollections"));
            QElapsedTimer watch;
            watch.start();
            const std::vector<TNoteCollection*> collections = Settings->Collections()->NoteCollections();
            for (TNoteCollection* collection : collections)
                RunLogged("TFrameMap.LoadLayers", [&] { frame->Notes().ApplyVisible(collection); });
            Log(Format(QStringLiteral("TFrameMap.LoadLayers_Async - loaded notecollections (%d msec)"),
                       {static_cast<qlonglong>(watch.elapsed())}));
        });
    };
}
