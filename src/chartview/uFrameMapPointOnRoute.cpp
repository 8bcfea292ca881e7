#include "uFrameMapPointOnRoute.h"

#include "uECShapes.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uFrameMapNotices.h"
#include "uGroupSettings.h"
#include "uLayers.h"
#include "uMarkerTypes.h"

void ShowPointOnRouteOnMap(TFrameMap& aFrame, TECShape* aShape) {
    if (!aShape)
        return;
    TECShapes* group = aShape->getGroup();
    const auto* settings = group ? dynamic_cast<TGroupSettings*>(group->Data()) : nullptr;
    if (auto* layer = settings ? dynamic_cast<TLayer*>(settings->Layer) : nullptr; layer && !layer->Visible())
        layer->SetVisible(true);
    aFrame.MapCenter(aShape->Latitude(), aShape->Longitude());
    const bool notice = (group && group == aFrame.MapNotices().NoticeGroup()) ||
                        (settings && settings->GroupType() == TGroupType::gtNotifications);
    if (notice)
        aFrame.MapNotices().DoShowNotice(nullptr, aShape);
    else
        aFrame.DataLayers().DoMarkerClick(aShape);
}
