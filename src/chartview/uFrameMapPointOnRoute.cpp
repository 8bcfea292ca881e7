#include "uFrameMapPointOnRoute.h"

#include "uECShapes.h"
#include "uFrameMapLayers.h"
#include "uFrameMapNotices.h"
#include "uGroupSettings.h"
#include "uLayers.h"
#include "uMarkerTypes.h"
#include "uPointsOnRoute.h"
#include "uPointsOnRouteClient.h"
#include "uRouteSettings.h"
#include "uSettingsObject.h"
#include "uThreadPointsOnRoute.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

void ShowPointOnRouteOnMap(const TMapContext& aContext, TFrameMapNotices& aNotices, TFrameMapLayers& aLayers,
                           TECShape* aShape) {
    if (!aShape)
        return;
    TECShapes* group = aShape->getGroup();
    const auto* settings = group ? dynamic_cast<TGroupSettings*>(group->Data()) : nullptr;
    if (auto* layer = settings ? dynamic_cast<TLayer*>(settings->Layer) : nullptr; layer && !layer->Visible())
        layer->SetVisible(true);
    if (aContext.Center)
        aContext.Center(aShape->Latitude(), aShape->Longitude());
    const bool notice = (group && group == aNotices.NoticeGroup()) ||
                        (settings && settings->GroupType() == TGroupType::gtNotifications);
    if (notice)
        aNotices.DoShowNotice(nullptr, aShape);
    else
        aLayers.DoMarkerClick(aShape);
}

void RequestPointsOnRoute(const TKeepPointsOnRouteScan& aKeep, TObject* aSender, TWaypoints* aWaypoints,
                          const TRouteSettings* aRouteSettings) {
    auto* client = dynamic_cast<TPointsOnRouteClient*>(aSender);
    auto* page = dynamic_cast<QObject*>(aSender);
    if (!client || !page || !aWaypoints || !Settings || !aKeep)
        return;
    auto thread = std::make_unique<TGetPointsOnRouteThread>(true);
    TGetPointsOnRouteThread* scan = thread.get();
    if (aRouteSettings)
        scan->SetSensitivity(aRouteSettings->PointsOnRouteSensitivityNM());
    scan->SetCallingObject(aSender);
    scan->SetWaypoints(aWaypoints);
    scan->SetLayersToCheck(POIsAlongsideRoute);
    scan->SetSettings(Settings);
    // Only the page's latest scan reports to it: an earlier one still running is left to end,
    // and its result is freed on arrival.
    static int sGeneration = 0;
    const int generation = ++sGeneration;
    static const char* const cScanProperty = "pointsOnRouteScan";
    page->setProperty(cScanProperty, generation);
    QPointer<QObject> guard(page);
    auto current = [guard, client, generation]() -> TPointsOnRouteClient* {
        return guard && guard->property(cScanProperty).toInt() == generation ? client : nullptr;
    };
    scan->SetOnThreadStart([current](TObject*) {
        if (TPointsOnRouteClient* to = current())
            to->StartPointsOnRoute();
    });
    scan->SetOnThreadProgress([current](TObject*, int aValue, int aMax) {
        if (TPointsOnRouteClient* to = current())
            to->ProgressPointsOnRoute(aValue, aMax);
    });
    // Events of a freed thread are dropped, so the thread is there when this runs.
    scan->SetOnThreadFinished([current, scan](TObject*) {
        std::unique_ptr<TPointsOnRoute> found = scan->TakePointsOnRoute();
        if (TPointsOnRouteClient* to = current())
            to->FinishPointsOnRoute(std::move(found));
    });
    aKeep(std::move(thread));
    scan->Start();
}
