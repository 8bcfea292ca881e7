/*
 * Gathers the map frame's pictures into two named lists and opens the viewer on them. The images
 * are copied when the viewer is asked for, so a later change of a marker group or button does not
 * show in it.
 */
#include "uFormMain_ImageLists.h"

#include "uECMapShapes.h"
#include "uFormMain.h"
#include "uFrameMap.h"
#include "uGroupSettings.h"

#include <QAbstractButton>
#include <QIcon>

TImageListsArray MapImageLists(TFrameMap& aMap) {
    auto markers = std::make_shared<TImageList>();
    for (TECShapes* group : aMap.Shapes().Groups()) {
        const auto* settings = group ? dynamic_cast<const TGroupSettings*>(group->Data()) : nullptr;
        if (!settings)
            continue;
        for (int i = 0; i < settings->BitmapCount(); ++i) {
            const QImage* picture = settings->GetBitmap(i);
            // A missing bitmap still gets an entry, with an empty image, so the number in the name
            // stays the bitmap's index: a group "A" with two bitmaps gives "A.0" and "A.1".
            markers->AddSource(group->Name() + QLatin1Char('.') + QString::number(i)).Bitmap =
                picture ? *picture : QImage();
        }
    }
    auto buttons = std::make_shared<TImageList>();
    // The search is recursive, so buttons inside nested panels are found too.
    for (QAbstractButton* button : aMap.findChildren<QAbstractButton*>()) {
        if (button->icon().isNull())
            continue;
        const QSize size = button->iconSize().isValid() ? button->iconSize() : QSize(32, 32);
        buttons->AddSource(button->objectName()).Bitmap = button->icon().pixmap(size).toImage();
    }
    return {{QStringLiteral("ilMarkers"), markers}, {QStringLiteral("ilButtons"), buttons}};
}

void ShowImageListViewer(TFormMain& aOwner) {
    TFrameMap* map = aOwner.FrameMap();
    // Without a map frame the viewer still opens, with no lists.
    TFormImageListViewer::ShowFor(&aOwner, map ? MapImageLists(*map) : TImageListsArray());
}
