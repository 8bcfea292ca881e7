#include "uFrameMapBarometer.h"

#include "uBarometerDial.h"
#include "uFloatingFrames.h"
#include "uFrameFloat_Barometer.h"
#include "uMiniInstrument_Barometer.h"
#include "uRWO_Ship.h"

#include <QRegion>

#include <algorithm>

namespace {
constexpr int cPlaceStep = 8; // pixels between the places tried
constexpr int cPlaceGap = 4;  // room kept between the window and a control

// What the controls over the chart take of aLayer (in its coordinates): every visible child
// but the chart itself and the floating windows, by its mouse mask where it has one (the
// strips are as wide as the map but hold their buttons only), and the top that panels of
// the window stand over.
QRegion ControlsRegion(const QWidget* aLayer, const QWidget* aChart, int aCoveredTop) {
    QRegion region;
    if (aCoveredTop > 0)
        region += QRect(0, 0, aLayer->width(), aCoveredTop);
    for (const QWidget* child : aLayer->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child == aChart || child->isHidden() || dynamic_cast<const TFrameFloatCustom*>(child))
            continue;
        const QRegion own = child->mask().isEmpty() ? QRegion(child->rect()) : child->mask();
        region += own.translated(child->pos());
    }
    return region;
}
} // namespace

TFrameMapBarometer::TFrameMapBarometer(TMapContext aContext, QWidget* aStrip)
    : fContext(std::move(aContext)) {
    Instrument_Barometer = new TBarometerInstrumentMini(aStrip);
    Instrument_Barometer->setObjectName(QStringLiteral("Instrument_Barometer"));
    Instrument_Barometer->resize(cWidth, cHeight);
    Instrument_Barometer->SetColorScheme(TColorScheme::csWhite);
    Instrument_Barometer->OnClick = [this] { Instrument_BarometerClick(); };
    Instrument_Barometer->hide();
    // Showing or hiding it changes the strip's mouse mask: the strip is laid out again.
    Instrument_Barometer->OnShownChanged = [this] {
        if (OnShownChanged)
            OnShownChanged();
    };
    RegisterWindow();
    TMapCloseHook hook;
    hook.Name = QStringLiteral("Barometer");
    hook.CleanUp = [this] { Release(); };
    if (fContext.AddCloseHook)
        fContext.AddCloseHook(std::move(hook));
}

TFrameMapBarometer::~TFrameMapBarometer() {
    Release();
    TFloatingFrames::RegisterFloatFrameClass(typeid(TFrameFloat_Barometer), {});
}

void TFrameMapBarometer::RegisterWindow() {
    TFloatFrameClass window;
    window.NamePrefix = QStringLiteral("FrameFloat_Barometer_%s");
    window.CanMove = true;
    window.CanResize = false;
    window.CanMinimize = false;
    window.AutoClose = false;
    TFloatingFrames::RegisterFloatFrameClass(typeid(TFrameFloat_Barometer), window);
}

void TFrameMapBarometer::Initialize() {
    if (!RWOShip)
        return;
    fShip = RWOShip;
    Instrument_Barometer->SetBarometer(&fShip->Barometer());
    Instrument_Barometer->SetHideWhenNoData(true);
}

void TFrameMapBarometer::Release() {
    if (Instrument_Barometer)
        Instrument_Barometer->SetBarometer(nullptr);
    if (TFrameFloat_Barometer* window = Window(); window && window->BarometerDial)
        window->BarometerDial->SetBarometer(nullptr);
    fShip.reset();
}

TFrameFloat_Barometer* TFrameMapBarometer::Window() const {
    return fContext.FloatingFrames.InstanceOf<TFrameFloat_Barometer>();
}

void TFrameMapBarometer::Place(const QWidget* aScale, int aStripHeight, int aEdge) {
    if (!Instrument_Barometer)
        return;
    const int x = aScale ? aScale->x() + aScale->width() + aEdge : aEdge;
    Instrument_Barometer->move(x, aStripHeight - aEdge / 2 - Instrument_Barometer->height());
}

void TFrameMapBarometer::SetWarning(bool aOn) {
    if (Instrument_Barometer)
        Instrument_Barometer->SetWarning(aOn);
}

void TFrameMapBarometer::StartBarometer() {
    auto* window = fContext.FloatingFrames.FrameFloatFactory<TFrameFloat_Barometer>();
    if (!window)
        return;
    window->resize(static_cast<int>(window->MinWidth()), static_cast<int>(window->MinHeight()));
    if (!fShip && RWOShip)
        fShip = RWOShip;
    window->BarometerDial->SetBarometer(fShip ? &fShip->Barometer() : nullptr);
    fContext.FloatingFrames.PositionFloatFrame(window);
    if (!window->HasStoredPosition())
        PlaceClearOfControls(window);
    window->show();
    window->raise();
}

void TFrameMapBarometer::PlaceClearOfControls(TFrameFloatCustom* aWindow) {
    QWidget* layer = aWindow->parentWidget();
    if (!layer)
        return;
    const QRegion controls =
        ControlsRegion(layer, fContext.Chart(), fContext.CoveredTop ? fContext.CoveredTop() : 0);
    const QMargins m = aWindow->contentsMargins();
    const QRect outer(0, 0, aWindow->width() + m.left() + m.right() + 2 * cPlaceGap,
                      aWindow->height() + m.top() + m.bottom() + 2 * cPlaceGap);
    // From the default corner (top right) leftwards, then a row lower, while the window stays
    // inside the layer; where nothing is free it keeps the default corner.
    const int top = std::max(aWindow->y() - m.top() - cPlaceGap, 0);
    for (int y = top; y + outer.height() <= layer->height(); y += cPlaceStep)
        for (int x = layer->width() - outer.width(); x >= 0; x -= cPlaceStep)
            if (!controls.intersects(outer.translated(x, y))) {
                aWindow->move(x + m.left() + cPlaceGap, y + m.top() + cPlaceGap);
                return;
            }
}
