// A marker's details in the info pane: one page per marker, made by the content-frame factory,
// with the tab colours that tell marker pages from route and track pages and the marker's
// picture on its tab.

#include "uContentFrameFactory.h"
#include "uCustomContentFrame.h"
#include "uDM_Language.h"
#include "uFrameMap.h"
#include "uFrameMapAdvisedRoutes.h"
#include "uGuardedCall.h"
#include "uInfoPanePageControl.h"
#include "uLogging.h"
#include "uMapViewMath.h"
#include "uMyShip.h"
#include "uPalette.h"
#include "uSettingsObject.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QTabWidget>
#include <QToolButton>

namespace {

// How far inside the chart's edge a marker is kept: its picture and a little of its water.
constexpr double cKeepInViewMargin = 48;

const TTabColours cMarkerPageColours{TPalette::MarkerTab, TPalette::HintFill, TPalette::TitleText};
const TTabColours cRoutePageColours{TPalette::PageTab, TPalette::PageTab, TPalette::White};

TInfoPaneTabBar* TabsOf(QTabWidget* aPageControl) {
    auto* pages = dynamic_cast<TInfoPanePageControl*>(aPageControl);
    return pages ? pages->Tabs() : nullptr;
}

QIcon MarkerPicture(const TECShapeMarker* aMarker) {
    if (!aMarker || aMarker->Graphic().isNull())
        return QIcon();
    return QIcon(QPixmap::fromImage(aMarker->Graphic()));
}

} // namespace

void TFrameMap::DisplayDetails(TECShapeMarker* aMarker) {
    if (!aMarker || !ContentFrameFactory || !ContentFrameFactory->FrameExists(aMarker))
        return;
    if (QWidget* open = PageByMarker(aMarker)) {
        fInfoPane->PageControl->setCurrentWidget(open);
        if (fAdvisedRoutesView)
            fAdvisedRoutesView->UpdateNoticeRouteSelectionMode(GetContentFrame(open));
        ShowInfoPane(true, false, true, nullptr);
        return;
    }

    const QString title =
        aMarker->Name().isEmpty() ? InlineText(QStringLiteral("[onbekend]")) : aMarker->Name();
    auto* page = new QWidget(fInfoPane->PageControl);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The first tab becomes the current one at once, before it holds its panel; the page
    // change is run again below once it does.
    fInfoPane->PageControl->addTab(page, title);
    Log(QStringLiteral("TFrameMap.DisplayDetails - %1").arg(title));

    TCustomContentFrame* frame = nullptr;
    RunLogged("TFrameMap.DisplayDetails", [&] { frame = ContentFrameFactory->CreateFrame(page, aMarker); });
    if (!frame) {
        // No panel was made (none registered for the kind, or it failed): no empty page stays.
        fInfoPane->PageControl->removeTab(fInfoPane->PageControl->indexOf(page));
        delete page;
        return;
    }
    layout->addWidget(frame);
    frame->UpdateLanguage();
    frame->OnHideClick = [this](TObject* aSender) { DoHideInfoPane(aSender); };
    if (auto* markerFrame = dynamic_cast<TCustomContentMarkerFrame*>(frame)) {
        markerFrame->OnLocateOnMap = [this](TObject*, TECShapeMarker* aLocated) { LocateMarker(aLocated); };
        markerFrame->OnRouteClick = [this](TObject* aSender, TECShapeMarker* aRouteTo) {
            DoRouteClick(aSender, aRouteTo);
        };
        if (fAdvisedRoutesView)
            fAdvisedRoutesView->UpdateNoticeRouteSelectionMode(frame);
        // With a route page open the marker is added through the route page, not from here.
        if (gMapModus == TMapModus::mmEditRoute && markerFrame->btnRoute)
            markerFrame->btnRoute->hide();
    }

    SetPageAttributes(page);
    fInfoPane->PageControl->setCurrentWidget(page);
    if (PageCount() == 1)
        ChangePage();
    ShowInfoPane(true, false, true, nullptr);
}

void TFrameMap::SetPageAttributes(QWidget* aPage) {
    const int index = fInfoPane->PageControl->indexOf(aPage);
    TInfoPaneTabBar* tabs = TabsOf(fInfoPane->PageControl);
    if (index < 0 || !tabs)
        return;
    switch (PageType(aPage)) {
    case TPageType::ptAlmanac: {
        tabs->SetTabColours(index, cMarkerPageColours);
        auto* frame = dynamic_cast<TCustomContentMarkerFrame*>(GetContentFrame(aPage));
        if (const QIcon picture = MarkerPicture(frame ? frame->Marker() : nullptr); !picture.isNull())
            fInfoPane->PageControl->setTabIcon(index, picture);
        break;
    }
    case TPageType::ptRoute:
    case TPageType::ptTrack:
    case TPageType::ptTrackPlayback:
        tabs->SetTabColours(index, cRoutePageColours);
        break;
    case TPageType::ptNotices:
    case TPageType::ptNone:
        break;
    }
}

void TFrameMap::UpdateMarkerPagePictures() {
    for (int i = 0; i < PageCount(); ++i) {
        auto* frame = dynamic_cast<TCustomContentMarkerFrame*>(GetContentFrame(i));
        if (!frame)
            continue;
        frame->MarkerImageChanged();
        // Only a tab that shows a picture takes the new one.
        if (!fInfoPane->PageControl->tabIcon(i).isNull())
            if (const QIcon picture = MarkerPicture(frame->Marker()); !picture.isNull())
                fInfoPane->PageControl->setTabIcon(i, picture);
    }
}

// The map keeps its centre when it is resized, so a pane opening beside it cuts away the chart
// on both sides. What the user is looking at stays: the followed ship in the centre, else the
// marker of the open details page inside the chart.
void TFrameMap::KeepInViewAfterResize() {
    if (fMouseDown)
        return;
    if (const TMyShip* ship = Settings ? Settings->MyShip() : nullptr;
        ship && ship->KeepCentered() && fShipFix.Present) {
        MapReCenter();
        return;
    }
    if (PageCount() == 0 || !fInfoPane->layoutInfoPane->isVisibleTo(this))
        return;
    const auto* frame = dynamic_cast<TCustomContentMarkerFrame*>(GetContentFrame(ActivePage()));
    const TECShapeMarker* marker = frame ? frame->Marker() : nullptr;
    if (!marker)
        return;
    const QPointF at = Map->MapToControl(Map->LatLngToXY(marker->Latitude(), marker->Longitude()));
    const QPointF shift = ShiftIntoView(at, QSizeF(Map->size()), cKeepInViewMargin);
    if (shift.isNull())
        return;
    const TLatLng centre = Map->ControlToLatLng(QPointF(Map->width() / 2.0, Map->height() / 2.0) - shift);
    Map->setCenter(centre.Latitude, centre.Longitude);
}

void TFrameMap::DoRouteClick(TObject* Sender, TECShapeMarker* aMarker) {
    if (OnRouteFromInfobox)
        OnRouteFromInfobox(Sender, aMarker);
}
