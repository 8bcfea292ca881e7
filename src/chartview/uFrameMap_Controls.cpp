// The controls over the chart: the bottom strip with the scale bar and the button strip, the
// right column with the zoom buttons and the button bar, the rotation dial and the "more
// information" panel; and how language, unit and scale changes reach what the frame shows.

#include "uChartImages.h"
#include "uCustomContentFrame.h"
#include "uDM_Language.h"
#include "uFrameInfoboxCustom.h"
#include "uFrameMap.h"
#include "uFrameMapAdvisedRoutes.h"
#include "uFrameMapBarometer.h"
#include "uFrameMapLayers.h"
#include "uFrameMapNautiloft.h"
#include "uGeneralSettings.h"
#include "uGroupScaling.h"
#include "uLogging.h"
#include "uMiniInstrument_Barometer.h"
#include "uOverlays.h"
#include "uPalette.h"
#include "uSettingsObject.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QRegion>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <vector>

namespace {
constexpr int cStripButtonSize = 36;
constexpr int cStripMargin = 4; // around every button of the strip
constexpr int cEdge = 8;        // distance of the strips from the map area's edges
constexpr int cScaleLeft = 9;
constexpr int cMoreInfoHeight = 100;
constexpr int cMoreInfoMs = 200;

// A square button with a short mark that runs aAction and follows its hint and enabled state
// (a default action would put the action's long text on the small button).
QToolButton* StripButton(QWidget* aParent, const QString& aName, const QString& aMark, QAction* aAction) {
    auto* button = new QToolButton(aParent);
    button->setObjectName(aName);
    button->setFixedSize(cStripButtonSize, cStripButtonSize);
    button->setText(aMark);
    button->setToolTip(aAction->toolTip());
    QObject::connect(button, &QToolButton::clicked, aAction, &QAction::trigger);
    QObject::connect(aAction, &QAction::changed, button, [button, aAction] {
        button->setEnabled(aAction->isEnabled());
        button->setToolTip(aAction->toolTip());
    });
    return button;
}

// Only the children take the mouse: the chart stays reachable between them.
void MaskToChildren(QWidget* aHolder) {
    QRegion region;
    for (QWidget* child : aHolder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isHidden())
            region += child->geometry();
    aHolder->setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
}
} // namespace

void TFrameMap::CreateControlStrip() {
    layoutControls = new QWidget(layoutMapControls);
    layoutControls->setObjectName(QStringLiteral("layoutControls"));
    layoutScale->setParent(layoutControls);
    layoutScale->show();
    lblCopyrightMap->setParent(layoutControls);
    lblCopyrightMap->show();
    fBarometerView = std::make_unique<TFrameMapBarometer>(MapContext(), layoutControls);
    fBarometerView->OnShownChanged = [this] { ResizeControlsOnMap(); };

    rectButtons = new QWidget(layoutControls);
    rectButtons->setObjectName(QStringLiteral("rectButtons"));
    rectButtons->setAutoFillBackground(true);
    QPalette palette = rectButtons->palette();
    palette.setColor(QPalette::Window, TPalette::MapControlsFill);
    rectButtons->setPalette(palette);
    // In the strip's order, left to right.
    QToolButton* layers = fDataLayers ? fDataLayers->btnShowLayers : nullptr;
    if (layers) {
        layers->setParent(rectButtons);
        layers->setFixedSize(cStripButtonSize, cStripButtonSize);
        layers->show();
    }
    btnMore = StripButton(rectButtons, QStringLiteral("btnMore"), QStringLiteral("i"), actMore);
    btnMore->hide(); // the panel has nothing to show yet
    btnNotes = StripButton(rectButtons, QStringLiteral("btnNotes"), QStringLiteral("✎"), actShowNotes);
    btnAnchorWatch =
        StripButton(rectButtons, QStringLiteral("btnAnchorWatch"), QStringLiteral("⚓"), actStartAnchorwatch);
    btnMoB = StripButton(rectButtons, QStringLiteral("btnMoB"), QStringLiteral("MoB"), actStartMoB);
    imgMapTypes->setParent(rectButtons);
    imgMapTypes->setFixedSize(cStripButtonSize, cStripButtonSize);
    imgMapTypes->setIconSize(QSize(cStripButtonSize - 4, cStripButtonSize - 4));
    imgMapTypes->show();
    // The map-type image stays the last of the strip.
    imgMapTypes->raise();

    layoutRight = new QWidget(layoutMapControls);
    layoutRight->setObjectName(QStringLiteral("layoutRight"));
    layoutRight->setFixedWidth(rectButtonsRight->width());
    rectZoom = new QWidget(layoutRight);
    rectZoom->setObjectName(QStringLiteral("rectZoom"));
    int y = 0;
    for (QWidget* w : {static_cast<QWidget*>(sbZoomIn), static_cast<QWidget*>(txtZoomLevel),
                       static_cast<QWidget*>(sbZoomOut)}) {
        w->setParent(rectZoom);
        w->move(cStripMargin, y);
        w->show();
        y += w->height();
    }
    rectZoom->setGeometry(0, 0, layoutRight->width(), y);
    rectButtonsRight->setParent(layoutRight);
    SetRectButtonsRightHeight();
    layoutDial->setParent(layoutMapControls);

    // Below the chart: it pushes the map area up when it opens.
    rectMoreInfo = new QWidget(layoutMain);
    rectMoreInfo->setObjectName(QStringLiteral("rectMoreInfo"));
    rectMoreInfo->setFixedHeight(0);
    layoutMain->layout()->setSpacing(0); // closed, it takes no room at all
    layoutMain->layout()->addWidget(rectMoreInfo);
    aniMoreInfo = new QVariantAnimation(this);
    aniMoreInfo->setDuration(cMoreInfoMs);
    connect(aniMoreInfo, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& aValue) { rectMoreInfo->setFixedHeight(aValue.toInt()); });
    SetButtons();
}

void TFrameMap::CreateMoreActions() {
    auto make = [this](const QString& aText, const QString& aHint, const QKeySequence& aKey) {
        auto* action = new QAction(InlineText(aText), this);
        if (!aHint.isEmpty())
            action->setToolTip(InlineText(aHint));
        action->setShortcut(aKey);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        return action;
    };
    actTakeNote = make(QStringLiteral("Notitie"), QStringLiteral("Maak een notitie"), QKeySequence());
    actShowSearchbar = make(QStringLiteral("Zoekbalk"), QStringLiteral("Toon de zoekbalk"),
                            QKeySequence(Qt::CTRL | Qt::Key_F));
    actStartMoB = make(QStringLiteral("Start MoB"), QStringLiteral("Man over boord"),
                       QKeySequence(Qt::CTRL | Qt::Key_M));
    actShowNotes =
        make(QStringLiteral("Notities"), QStringLiteral("Toon notities op de kaart"), QKeySequence());
    actMore = make(QStringLiteral("Meer informatie"), QStringLiteral("Meer informatie"), QKeySequence());
    actRouteDestination =
        make(QStringLiteral("Navigeer naar"), QStringLiteral("Navigeer naar"), QKeySequence());
    actStartAnchorwatch = make(QStringLiteral("Ankerwacht"), QStringLiteral("Ankerwacht"), QKeySequence());
    actRouteEditEnd =
        make(QStringLiteral("Route is klaar!"), QStringLiteral("Route is klaar"), QKeySequence());
    actRouteNew = make(QStringLiteral("Nieuwe route"), QString(), QKeySequence());
    connect(actMore, &QAction::triggered, this, [this] { actMoreExecute(); });
    // The search bar wants the room of the info pane, and the typing.
    connect(actShowSearchbar, &QAction::triggered, this, [this] { actShowSearchbarExecute(); });

    fPopupMenu = std::make_unique<TMapPopupMenu>(this);
    TMapPopupMenu& popup = *fPopupMenu;
    connect(popup.itemTakeNote, &QAction::triggered, actTakeNote, &QAction::trigger);
    connect(popup.itemRouteNew_Here, &QAction::triggered, actRouteDestination, &QAction::trigger);
    connect(popup.itemRouteEditEnd, &QAction::triggered, actRouteEditEnd, &QAction::trigger);
    connect(popup.itemCopyPositionToClipboard, &QAction::triggered, this,
            [this] { itemCopyPositionToClipboardClick(); });
    connect(popup.itemSetHomePort, &QAction::triggered, this, [this] { itemSetHomePortClick(); });
    popup.OnNewUserLayerItem = [this](TNoteCollection* aLayer) {
        if (OnNewUserLayerItem)
            OnNewUserLayerItem(aLayer, fMapPopupContext.Latitude, fMapPopupContext.Longitude);
    };
    Map->OnMapRightClick = [this](TECNativeMap*, double aLat, double aLng) { MapMapRightClick(aLat, aLng); };
}

// Layout ---------------------------------------------------------------------------------------

void TFrameMap::ResizeControlsOnMap() {
    // While the frame goes its parts go one by one: a control hidden by a part that lets go
    // (the barometer) must not lay out the parts already gone.
    if (fDestroying)
        return;
    const QSize size = layoutMapControls->size();
    layoutMap->setGeometry(0, 0, size.width(), size.height());
    if (!layoutControls)
        return;

    // The scale bar stands at the left of the bottom row, the buttons at its right; between
    // them the barometer (next to the scale) and the chart's attribution (next to the buttons).
    // Where the chart is too narrow for one of those two, it goes up into a row of its own
    // above the bottom row, at the same side, so that no control lies over another.
    const int low = std::max(layoutScale->height(), rectButtons->height());
    const int buttonsX = size.width() - cEdge - rectButtons->width();
    lblCopyrightMap->adjustSize();
    struct TStripRow {
        int Left; // the free room of the row, between the controls already in it
        int Right;
        int Height;
    };
    std::vector<TStripRow> rows{{cScaleLeft + layoutScale->width(), buttonsX, low}};
    // Which row a control of the middle takes: the lowest with room for it.
    auto rowFor = [&](int aWidth) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].Left + cEdge + aWidth + cEdge <= rows[i].Right)
                return i;
        rows.push_back({cScaleLeft - cEdge, size.width(), 0});
        return rows.size() - 1;
    };
    QWidget* barometer = fBarometerView->Instrument_Barometer;
    const bool barometerShown = barometer && !barometer->isHidden();
    std::size_t barometerRow = 0, copyrightRow = 0;
    int barometerX = 0, copyrightX = 0;
    if (barometerShown) {
        barometerRow = rowFor(barometer->width());
        TStripRow& row = rows[barometerRow];
        barometerX = row.Left + cEdge;
        row.Left = barometerX + barometer->width();
        row.Height = std::max(row.Height, barometer->height());
    }
    {
        copyrightRow = rowFor(lblCopyrightMap->width());
        TStripRow& row = rows[copyrightRow];
        copyrightX = std::max(0, row.Right - cEdge - lblCopyrightMap->width());
        row.Right = copyrightX;
        row.Height = std::max(row.Height, lblCopyrightMap->height());
    }
    // The bottom of each row, counted from the strip's top once the strip's height is known.
    int strip = cEdge;
    for (const TStripRow& row : rows)
        strip += row.Height;
    strip += static_cast<int>(rows.size() - 1) * cStripMargin;
    std::vector<int> rowBottom(rows.size());
    int at = strip - cEdge / 2;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rowBottom[i] = at;
        at -= rows[i].Height + cStripMargin;
    }
    const int bottom = size.height();
    layoutControls->setGeometry(0, bottom - strip, size.width(), strip);
    layoutScale->move(cScaleLeft, rowBottom[0] - layoutScale->height());
    rectButtons->move(buttonsX, rowBottom[0] - rectButtons->height());
    // In the bottom row the attribution stands on the strip's lower edge.
    lblCopyrightMap->move(copyrightX,
                          (copyrightRow == 0 ? strip : rowBottom[copyrightRow]) - lblCopyrightMap->height());
    if (barometerShown)
        fBarometerView->Place(barometerX, rowBottom[barometerRow]);
    MaskToChildren(layoutControls);

    layoutRight->setGeometry(size.width() - cEdge - layoutRight->width(), cEdge, layoutRight->width(),
                             std::max(0, bottom - strip - cEdge));
    rectButtonsRight->move(0, rectZoom->y() + rectZoom->height() + cStripMargin);
    MaskToChildren(layoutRight);
    layoutDial->move(layoutRight->x() - 12 - layoutDial->width(),
                     layoutRight->y() + layoutRight->height() - layoutDial->height());

    for (QWidget* w : {layoutControls, layoutRight, layoutDial})
        w->raise();
    // With the controls in their new places the windows move clear of them.
    fFloatingFrames->PlaceOnResize();
    // The floating windows (the product card, the AIS windows ...) stay over the controls.
    for (TFrameFloatCustom* frame : fFloatingFrames->Frames())
        if (frame->isVisible())
            frame->raise();
    PlaceDataLayerControls();
    // The chooser of route alternatives floats over the controls just raised.
    if (fAdvisedRoutesView)
        fAdvisedRoutesView->PositionAdvisedRoutesFrame();
}

void TFrameMap::SetCoveredTop(int aBottom) {
    aBottom = std::max(0, aBottom);
    if (aBottom == fCoveredTop)
        return;
    fCoveredTop = aBottom;
    // The windows that keep clear of the panels over the chart follow them.
    fFloatingFrames->PlaceOnResize();
    if (fAdvisedRoutesView)
        fAdvisedRoutesView->PositionAdvisedRoutesFrame();
}

void TFrameMap::SetRectButtonsWidth() {
    if (!rectButtons)
        return;
    int width = 0;
    int height = 0;
    std::vector<QWidget*> children;
    for (QWidget* child : rectButtons->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isHidden())
            children.push_back(child);
    // Left to right as the strip shows them, the map-type image last.
    std::stable_sort(children.begin(), children.end(),
                     [this](QWidget* a, QWidget* b) { return a != imgMapTypes && b == imgMapTypes; });
    for (QWidget* child : children) {
        width += cStripMargin;
        child->move(width, cStripMargin);
        width += child->width() + cStripMargin;
        height = std::max(height, child->height() + 2 * cStripMargin);
    }
    rectButtons->setFixedSize(width, height);
    rectButtons->setVisible(width > 0);
}

void TFrameMap::SetButtons() {
    UpdateTripRecordControl();
    const bool ship = ShipVisible();
    if (actStartAnchorwatch)
        actStartAnchorwatch->setEnabled(ship);
    if (actStartMoB)
        actStartMoB->setEnabled(ship);
    NotifyMapUpDisplay(Map->RotationAngle());
    const TOverlays* overlays = fChartSources.Overlays();
    imgMapTypes->setVisible(overlays && (overlays->CountByType(TOverlayType::otMap) > 1 ||
                                         overlays->CountByType(TOverlayType::otOverlay) > 0));
    SetRectButtonsWidth();
    SetRectButtonsRightHeight();
    ResizeControlsOnMap();
}

bool TFrameMap::MoreInfoOpen() const {
    return rectMoreInfo && rectMoreInfo->height() != 0;
}

void TFrameMap::actMoreExecute() {
    if (!rectMoreInfo)
        return;
    aniMoreInfo->stop();
    aniMoreInfo->setStartValue(rectMoreInfo->height());
    aniMoreInfo->setEndValue(MoreInfoOpen() ? 0 : cMoreInfoHeight);
    aniMoreInfo->start();
}

// Language, units and scale ---------------------------------------------------------------------

void TFrameMap::UpdateLanguage() {
    MapRefresh(QStringLiteral("TFrameMap.UpdateLanguage"), false);
    fPopupMenu->UpdateLanguage();
    if (fInfobox)
        fInfobox->UpdateLanguage();
    fFloatingFrames->UpdateLanguage();
    for (int i = 0; i < PageCount(); ++i) {
        if (TCustomContentFrame* frame = GetContentFrame(i))
            frame->UpdateLanguage();
        if (PageType(fInfoPane->PageControl->widget(i)) == TPageType::ptNotices)
            fInfoPane->PageControl->setTabText(i, InlineText(QStringLiteral("Scheepvaartberichten")));
    }
    if (TOverlay* current = GetCurrentTileServerOverlay())
        imgMapTypes->setToolTip(fChartSources.MapTypeHint(current));
}

void TFrameMap::UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats) {
    const TGeneralSettings* general = Settings ? Settings->GeneralSettings() : nullptr;
    for (TUnitAndFormat item : aUnitsAndFormats) {
        switch (item) {
        case TUnitAndFormat::uafCourseFormat:
            MapRefresh(QStringLiteral("TFrameMap.UpdateUnitsAndFormats(uafCourseFormat"), false);
            break;
        case TUnitAndFormat::uafDistanceUnit: {
            if (!general)
                break;
            const TMeasureSystem wanted = general->UnitDistance() == TUnitDistance::duKM
                                              ? TMeasureSystem::msMetric
                                              : TMeasureSystem::msNautical;
            if (fScaleSystem != wanted) {
                fScaleSystem = wanted;
                fMapMeasure.setMesureSystem(wanted);
                DoNotifyScale(&fScaleMap);
            }
            break;
        }
        case TUnitAndFormat::uafSpeedUnit:
            MapRefresh(QStringLiteral("TFrameMap.UpdateUnitsAndFormats(uafSpeedUnit)"), false);
            break;
        case TUnitAndFormat::uafSpeedFormat:
            MapRefresh(QStringLiteral("TFrameMap.UpdateUnitsAndFormats(uafSpeedFormat)"), false);
            break;
        default:
            break;
        }
    }
    for (int i = 0; i < PageCount(); ++i)
        if (TCustomContentFrame* frame = GetContentFrame(i))
            frame->UpdateUnitsAndFormats(aUnitsAndFormats);
    if (fInfobox)
        fInfobox->UpdateUnitsAndFormats();
    for (TFrameFloatCustom* frame : fFloatingFrames->Frames())
        frame->UpdateUnitsAndFormats(aUnitsAndFormats);
    if (std::find(aUnitsAndFormats.begin(), aUnitsAndFormats.end(), TUnitAndFormat::uafDistanceUnit) !=
        aUnitsAndFormats.end())
        fAdvisedRoutesView->UpdateDistanceUnit();
}

void TFrameMap::UpdateScale(float aValue) {
    gUserScale = aValue;
    Map->update();
}

void TFrameMap::SetMouseWheelZoom(bool aValue) {
    Map->SetMouseWheelZoom(aValue);
}
