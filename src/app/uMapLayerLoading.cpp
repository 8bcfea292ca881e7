#include "uMapLayerLoading.h"

#include "uFormat.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uFrameMapNotes.h"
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
