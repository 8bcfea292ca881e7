/*
 * Builds a property row around a map control of its own and animates the row's height. The
 * constructor copies cache and offline setting from the main map, which it gets through
 * gMainMapSource, so that source has to be set before a row is created. StopMap ends the tile work
 * and the destructor calls it too.
 */
#include "uPropViewerMap.h"

#include "uECNativeMap.h"
#include "uECShapes.h"

#include <QHBoxLayout>

namespace {
std::function<TECNativeMap*()> gMainMapSource;
}

// Rows that already exist are not affected: the source is asked once, during construction.
void TPropViewerMap::SetMainMapSource(std::function<TECNativeMap*()> aSource) {
    gMainMapSource = std::move(aSource);
}

TPropViewerMap::TPropViewerMap(QWidget* aOwner) : TCustomPropertyViewer(aOwner, 300) {
    layoutLeft->setVisible(false);
    Map = new TECNativeMap(this);
    Map->setContentsMargins(4, 4, 4, 4);
    static_cast<QHBoxLayout*>(layout())->setContentsMargins(4, 4, 4, 4);
    static_cast<QHBoxLayout*>(layout())->addWidget(Map, 1);
    Map->SetTileThreads(TTileThreads::ttFour);
    Map->SetDragging(true);
    Map->SetDoubleClickZoom(true);
    Map->SetMouseWheelZoom(true);
    Map->SetMouseWheelZoomOnMouse(true);
    Map->SetTouchZoom(true);
    Map->SetTouchRotate(true);
    // Without a source or a main map the row keeps its height of 300, and fMapSize stays msNone.
    if (TECNativeMap* main = gMainMapSource ? gMainMapSource() : nullptr) {
        Map->SetTileServer(TTileServer::tsArcGisWorldImagery);
        Map->SetLocalCache(main->LocalCache());
        // Working offline holds for the small maps too.
        Map->SetOnlyLocal(main->OnlyLocal());
        Map->SetZoom(15);
        SetMapSize(TMapSize::msNormal);
    }
    Map->SetActive(true);

    for (QVariantAnimation* animation : {&aniShow, &aniHide}) {
        animation->setDuration(200);
        connect(animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& aValue) { setFixedHeight(aValue.toInt()); });
    }
    aniShow.setStartValue(0);
    aniShow.setEndValue(300);
    aniHide.setStartValue(300);
    aniHide.setEndValue(0);
}

TPropViewerMap::~TPropViewerMap() {
    // The animations resize the row, so they stop before it is taken apart.
    aniShow.stop();
    aniHide.stop();
    StopMap();
}

TPropViewerMap* TPropViewerMap::AddMap(QWidget* aOwner, const TECShapeMarker* aMarker) {
    if (!aMarker)
        return nullptr;
    TPropViewerMap* row = CreatePropViewerMap(aOwner);
    if (row)
        row->SetMarker(aMarker);
    return row;
}

void TPropViewerMap::SetMarker(const TECShapeMarker* aMarker) {
    if (!aMarker)
        return;
    Map->setCenter(aMarker->Latitude(), aMarker->Longitude());
}

void TPropViewerMap::SetMapSize(TMapSize aSize) {
    if (aSize == fMapSize)
        return;
    // msNone is stored but leaves the height as it is.
    fMapSize = aSize;
    if (aSize == TMapSize::msNormal)
        setFixedHeight(300);
    else if (aSize == TMapSize::msSmall)
        setFixedHeight(200);
}

void TPropViewerMap::ShowAnimated() {
    // Both animations write the same height, so only one may run.
    aniHide.stop();
    aniShow.setEndValue(FullHeight());
    aniShow.start();
}

void TPropViewerMap::HideAnimated() {
    aniShow.stop();
    // Read at each call because the size may have changed: a small map shrinks from 200.
    aniHide.setStartValue(FullHeight());
    aniHide.start();
}

void TPropViewerMap::StopMap() {
    // An earlier explicit call makes the destructor's call do nothing.
    if (fMapStopped)
        return;
    fMapStopped = true;
    Map->SetActive(false);
    Map->ClearTileThreads();
}

TPropViewerMap* CreatePropViewerMap(QWidget* aOwner) {
    return CreatePropRow<TPropViewerMap>(aOwner, QStringLiteral("PropViewerMap"));
}
