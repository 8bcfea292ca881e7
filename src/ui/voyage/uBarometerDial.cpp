/*
 * Draws a round barometer and keeps its values in step with the bound model. Data comes in through
 * the model's notifications or the setters and lands in the value fields; the timer then eases the
 * needle towards the pressure, and update() asks Qt for a repaint. A paint first refreshes
 * geometry and scale, then the cached face if it is dirty or the size changed, and last draws
 * needle, markers and overlay over it. Whatever changes the face has to mark the cache dirty, or
 * the old image stays on screen.
 */
#include "uBarometerDial.h"

#include "uBarometerPaint.h"
#include "uBarometerTrendPanel.h"
#include "uDM_Language.h"
#include "uGuardedCall.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {
// Stands for "no value" in pressures, trends and ages. NaN is unequal even to itself, so tests for
// it go through std::isnan and not through ==.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Subscribe and Unsubscribe pass the same number together with this, so a number changed in one of
// them has to change in the other.
constexpr int cSlotSampleAdded = 1;
constexpr int cSlotStormWarning = 2;

// The start of the local day that aNowUtc falls in, as a UTC time.
TDateTime LocalMidnightUtc(TDateTime aNowUtc) {
    // Goes by the local calendar date, so days of 23 or 25 hours at a clock change come out right.
    // With a local time of UTC+2, 23:30 UTC on 1 June is already 2 June, and the result is 22:00
    // UTC on 1 June.
    const QDate today = DateTimeToQt(aNowUtc, Qt::UTC).toLocalTime().date();
    return DateTimeFromQt(QDateTime(today, QTime(0, 0), Qt::LocalTime).toUTC());
}

} // namespace

// Each channel is clamped before it is rounded, so a bright colour saturates and does not wrap
// round. For 0xFFEF5350 and a factor of 1.25, red goes from 239 to 298.75 and is held at 255,
// while green goes from 83 to 103.75 and becomes 104.
QRgb AdjustColorBrightness(QRgb aColor, double aFactor) {
    auto channel = [aFactor](int aValue) {
        return static_cast<int>(std::lround(std::clamp(aValue * aFactor, 0.0, 255.0)));
    };
    return qRgba(channel(qRed(aColor)), channel(qGreen(aColor)), channel(qBlue(aColor)), qAlpha(aColor));
}

TBarometerDial::TBarometerDial(QWidget* aOwner)
    : QWidget(aOwner), fTodayMin(NaN), fTodayMax(NaN), fTrend3hDelta(NaN), fTrend6hDelta(NaN),
      fSampleAgeSec(NaN) {
    // The texts have to be filled before UseStitchDefaults below, which copies them into the zones
    // as their names.
    fZoneTexts = {QStringLiteral("Storm"), QStringLiteral("Regen"), QStringLiteral("Veranderlijk"),
                  QStringLiteral("Mooi weer"), QStringLiteral("Erg droog")};
    fZoneGlyphs = {QStringLiteral("☈"), QStringLiteral("☂"), QStringLiteral("☁"), QStringLiteral("☼"),
                   QStringLiteral("☀")};
    fStormWarning = TStormWarning::NoData();
    fStormWarning.IsStale = false;
    // The corners outside the disc are not painted here, so Qt has to put the parent's background
    // behind the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    UseStitchDefaults();
    // Sets the interval only; the timer starts in SetBarometer, so without a model nothing ticks
    // by itself.
    fTimer.setInterval(cTimerMs);
    QObject::connect(&fTimer, &QTimer::timeout, this, [this] { TimerTick(); });
}

TBarometerDial::~TBarometerDial() {
    // Raised before anything is taken down, so that a notification which still arrives returns at
    // once in the handlers.
    fDestroying = true;
    fTimer.stop();
    // The subscribed lambdas hold this, so they have to be gone before the dial is. The model is
    // not owned, and it must still exist here unless the dial was unbound from it earlier.
    Unsubscribe();
}

// Names come from fZoneTexts, so texts set with SetZoneText survive a reset; icons and glyphs are
// left as they are.
void TBarometerDial::UseStitchDefaults() {
    fScaleMode = TBarometerScaleMode::sdFixed;
    fFixedMin = 960;
    fFixedMax = 1060;
    fStartAngleDeg = 225;
    fEndAngleDeg = 495;
    // Neighbouring zones share a bound (Storm ends at 985 where the next begins), so together they
    // fill 960 to 1060 without a gap. Their order has to follow TZoneSlot, because icons, glyphs
    // and SetZoneText find a zone by its index.
    fZones = {{fZoneTexts[zsStorm], 960, 985, 0xFFEF5350},
              {fZoneTexts[zsRain], 985, 1005, 0xFFFFA726},
              {fZoneTexts[zsChange], 1005, 1025, 0xFFFFEE58},
              {fZoneTexts[zsFair], 1025, 1045, 0xFF66BB6A},
              {fZoneTexts[zsVeryDry], 1045, 1060, 0xFF2E7D32}};
    fTicks = TBarometerTickConfig{5, 1, 10};
    fLayout = TBarometerLayout{};
    InvalidateStaticBg();
    update();
}

// Binding ------------------------------------------------------------------------------------

void TBarometerDial::Subscribe() {
    if (!fBarometer)
        return;
    fBarometer->SubscribeStormWarningChanged(
        {this, cSlotStormWarning, [this](TObject* aSender, const TStormWarning& aWarning) {
             DoStormWarningChanged(aSender, aWarning);
         }});
    fBarometer->SubscribeSampleAdded(
        {this, cSlotSampleAdded,
         [this](TObject* aSender, const TBarometerSample& aSample) { DoSampleAdded(aSender, aSample); }});
}

void TBarometerDial::Unsubscribe() {
    if (!fBarometer)
        return;
    // The empty lambda is only there to fill the structure; owner and slot number are the ones
    // given to Subscribe.
    fBarometer->UnsubscribeStormWarningChanged(
        {this, cSlotStormWarning, [](TObject*, const TStormWarning&) {}});
    fBarometer->UnsubscribeSampleAdded({this, cSlotSampleAdded, [](TObject*, const TBarometerSample&) {}});
}

void TBarometerDial::SetBarometer(TBarometer* aBarometer) {
    if (aBarometer == fBarometer)
        return;
    // Has to come before the pointer is replaced, since Unsubscribe works on the model that
    // fBarometer still points to.
    Unsubscribe();
    fBarometer = aBarometer;
    if (fBarometer) {
        Subscribe();
        fTimer.setInterval(cTimerMs);
        fTimer.start();
        RefreshFromBarometer();
    } else {
        // Without a model no new values will come, so the old ones are cleared and
        // UpdateDataStatus then arrives at "no data".
        fTimer.stop();
        fPressure = NaN;
        fTrend3hDelta = NaN;
        fTrend6hDelta = NaN;
        fLastSampleUtc = 0;
        fLastDerivedUtc = 0;
        fHistory.clear();
        fTodayMin = NaN;
        fTodayMax = NaN;
        fStormWarning.Level = TStormWarningLevel::swlNone;
        UpdateDataStatus();
    }
    update();
}

// Starts from empty values, so nothing of an earlier model remains when the new one has no sample
// yet. In that case fLastDerivedUtc stays 0, which makes DoSampleAdded read the derived values at
// the first sample.
void TBarometerDial::RefreshFromBarometer() {
    fPressure = NaN;
    fTrend3hDelta = NaN;
    fTrend6hDelta = NaN;
    fLastSampleUtc = 0;
    fLastDerivedUtc = 0;
    fHistory.clear();
    if (fBarometer) {
        TBarometerSample sample;
        if (fBarometer->GetCurrentSample(sample)) {
            fPressure = sample.Pressure_hPa;
            fLastSampleUtc = sample.UTCDateTime;
            fLastDerivedUtc = sample.UTCDateTime;
        }
        RefreshDerivedFromBarometer();
        fStormWarning = fBarometer->StormWarning();
    } else {
        fStormWarning.Level = TStormWarningLevel::swlNone;
    }
    UpdateDataStatus();
}

void TBarometerDial::RefreshDerivedFromBarometer() {
    if (!fBarometer)
        return;
    double delta = 0;
    // A false return means the model has no change to give; NaN then keeps that apart from a real
    // change of 0.
    fTrend3hDelta = fBarometer->GetDelta3h(delta) ? delta : NaN;
    fTrend6hDelta = fBarometer->GetDelta6h(delta) ? delta : NaN;
    fHistory.clear();
    for (const TBarometerSample& s : fBarometer->GetHistoryLastHours(6))
        fHistory.push_back({s.UTCDateTime, s.Pressure_hPa});
    RefreshToday();
    UpdateDataStatus();
}

void TBarometerDial::RefreshToday() {
    fTodayMin = NaN;
    fTodayMax = NaN;
    // Set even without a model. DoSampleAdded compares sample times with this moment, and it moves
    // on to a new day only here, so yesterday's extremes stay until the first re-read after
    // midnight.
    fTodayStartUtc = LocalMidnightUtc(NowUtc());
    if (!fBarometer)
        return;
    // The largest double serves as an open end: everything from local midnight on is asked for.
    for (const TBarometerSample& s :
         fBarometer->GetHistory(fTodayStartUtc, std::numeric_limits<double>::max())) {
        if (std::isnan(s.Pressure_hPa))
            continue;
        // The first valid pressure replaces the NaN and later ones compete with it. Without the
        // test, std::min would compare with NaN, and the result would depend on the order of its
        // arguments.
        fTodayMin = std::isnan(fTodayMin) ? s.Pressure_hPa : std::min(fTodayMin, s.Pressure_hPa);
        fTodayMax = std::isnan(fTodayMax) ? s.Pressure_hPa : std::max(fTodayMax, s.Pressure_hPa);
    }
}

void TBarometerDial::DoSampleAdded(TObject* aSender, const TBarometerSample& aSample) {
    // The sender is compared so that a late notification from a model bound earlier cannot
    // overwrite the present one's values.
    if (fDestroying || !fBarometer || aSender != fBarometer)
        return;
    fPressure = aSample.Pressure_hPa;
    fLastSampleUtc = aSample.UTCDateTime;
    UpdateDataStatus();
    // Times count in days, so 86400 turns the difference into seconds. With the last re-read at
    // 12:00:00, a sample of 12:00:45 only updates today's extremes below, and one of 12:01:05 has
    // everything read again. The clock here is sample time, not the computer's.
    if (fLastDerivedUtc <= 0 || (aSample.UTCDateTime - fLastDerivedUtc) * 86400.0 >= cDerivedEverySec) {
        RefreshDerivedFromBarometer();
        fLastDerivedUtc = aSample.UTCDateTime;
    } else if (aSample.UTCDateTime >= fTodayStartUtc && !std::isnan(aSample.Pressure_hPa)) {
        // Between refreshes today's extremes still follow every sample.
        fTodayMin = std::isnan(fTodayMin) ? aSample.Pressure_hPa : std::min(fTodayMin, aSample.Pressure_hPa);
        fTodayMax = std::isnan(fTodayMax) ? aSample.Pressure_hPa : std::max(fTodayMax, aSample.Pressure_hPa);
    }
    update();
}

void TBarometerDial::DoStormWarningChanged(TObject*, const TStormWarning& aWarning) {
    if (fDestroying)
        return;
    fStormWarning = aWarning;
    update();
}

TDateTime TBarometerDial::NowUtc() const {
    return NowUtcSource ? NowUtcSource() : NowUTC();
}

// Depends on fPressure and fLastSampleUtc, so callers set those first. A pressure given through
// SetPressure alone carries no sample time and so still counts as "no data".
void TBarometerDial::UpdateDataStatus() {
    if (std::isnan(fPressure) || fLastSampleUtc <= 0) {
        fDataStatus = TBarometerDataStatus::bdsNoData;
        fSampleAgeSec = NaN;
        return;
    }
    fSampleAgeSec = (NowUtc() - fLastSampleUtc) * 86400.0;
    // A limit of 0 switches staleness off. With the default of 90 seconds, a sample 120 seconds
    // old is stale and one of 60 seconds is live.
    fDataStatus = fStaleAfterSec > 0 && fSampleAgeSec > fStaleAfterSec ? TBarometerDataStatus::bdsStale
                                                                       : TBarometerDataStatus::bdsLive;
}

QString TBarometerDial::DataStatusText() const {
    return BarometerTexts::DataStatusText(fDataStatus, fSampleAgeSec);
}

void TBarometerDial::TimerTick() {
    UpdateDataStatus();
    // With no pressure the needle goes away at once, and the first value after that is taken over
    // directly, as there is no position to ease from.
    if (std::isnan(fPressure)) {
        fRenderedPressure = NaN;
    } else if (std::isnan(fRenderedPressure) || !fNeedleEasingEnabled || fNeedleFollowSpeed <= 0) {
        fRenderedPressure = fPressure;
    } else {
        // Uses the set interval, not the time really elapsed. At speed 10 and 100 ms a tick covers
        // 1 - exp(-1), about 63% of the remaining distance: from 1000 towards 1010 the needle
        // first reaches about 1006.3, then about 1008.6.
        const double dt = fTimer.interval() / 1000.0;
        fRenderedPressure += (fPressure - fRenderedPressure) * (1 - std::exp(-fNeedleFollowSpeed * dt));
    }
    update();
}

// Setters ------------------------------------------------------------------------------------

void TBarometerDial::SetPressure(double aValue) {
    // The extra NaN test is needed because NaN == NaN is false; without it, setting NaN again
    // would repaint each time.
    if (aValue == fPressure || (std::isnan(aValue) && std::isnan(fPressure)))
        return;
    // Moves only the target and the printed number; the needle follows in TimerTick.
    fPressure = aValue;
    update();
}

void TBarometerDial::SetTrend3hDelta(double aValue) {
    if (aValue == fTrend3hDelta)
        return;
    fTrend3hDelta = aValue;
    update();
}

void TBarometerDial::SetTrend6hDelta(double aValue) {
    if (aValue == fTrend6hDelta)
        return;
    fTrend6hDelta = aValue;
    update();
}

void TBarometerDial::SetTodayMin(double aValue) {
    fTodayMin = aValue;
    update();
}

void TBarometerDial::SetTodayMax(double aValue) {
    fTodayMax = aValue;
    update();
}

void TBarometerDial::SetHistory(const std::vector<TBarometerHistoryPoint>& aValue) {
    fHistory = aValue;
    update();
}

// Makes a setter that ignores an equal value. The last argument tells whether the cached face
// shows the property: true for what the background and tick drawing use, false for what is drawn
// anew at each paint. A wrong false would leave the old face standing. decltype keeps the
// parameter type equal to the field's, which has to match the header's declaration.
#define QFMX_DIAL_SETTER(Name, field, invalidates)                                                           \
    void TBarometerDial::Set##Name(decltype(field) aValue) {                                                 \
        if (aValue == field)                                                                                 \
            return;                                                                                          \
        field = aValue;                                                                                      \
        if (invalidates)                                                                                     \
            InvalidateStaticBg();                                                                            \
        update();                                                                                            \
    }
QFMX_DIAL_SETTER(ScaleMode, fScaleMode, true)
QFMX_DIAL_SETTER(ShowZones, fShowZones, true)
QFMX_DIAL_SETTER(ShowMinorTicks, fShowMinorTicks, true)
QFMX_DIAL_SETTER(ShowZoneGlyphs, fShowZoneGlyphs, true)
QFMX_DIAL_SETTER(StartAngleDeg, fStartAngleDeg, true)
QFMX_DIAL_SETTER(EndAngleDeg, fEndAngleDeg, true)
QFMX_DIAL_SETTER(ShowTodayMarkers, fShowTodayMarkers, false)
QFMX_DIAL_SETTER(ShowDataStatus, fShowDataStatus, false)
QFMX_DIAL_SETTER(ShowTrendArrow, fShowTrendArrow, false)
QFMX_DIAL_SETTER(ShowTrendRate, fShowTrendRate, false)
QFMX_DIAL_SETTER(TrendDisplayMode, fTrendDisplayMode, false)
#undef QFMX_DIAL_SETTER

void TBarometerDial::SetFixedMin(double aValue) {
    fFixedMin = aValue;
    InvalidateStaticBg();
    update();
}

void TBarometerDial::SetFixedMax(double aValue) {
    fFixedMax = aValue;
    InvalidateStaticBg();
    update();
}

void TBarometerDial::SetZones(const std::vector<TBarometerZoneRange>& aValue) {
    fZones = aValue;
    InvalidateStaticBg();
    update();
}

void TBarometerDial::SetTicks(const TBarometerTickConfig& aValue) {
    fTicks = aValue;
    InvalidateStaticBg();
    update();
}

void TBarometerDial::SetZoneText(TZoneSlot aSlot, const QString& aValue) {
    if (fZoneTexts[aSlot] == aValue)
        return;
    fZoneTexts[aSlot] = aValue;
    // SetZones may have put in fewer zones than there are slots, so the name is copied only where
    // that zone exists; the text itself is kept for the next UseStitchDefaults.
    if (static_cast<int>(fZones.size()) > aSlot)
        fZones[aSlot].Name = aValue;
    InvalidateStaticBg();
    update();
}

void TBarometerDial::SetZoneIcon(TZoneSlot aSlot, const QImage& aValue) {
    // A null image brings back the slot's glyph, if glyphs are shown.
    fZoneIcons[aSlot] = aValue;
    InvalidateStaticBg();
    update();
}

void TBarometerDial::SetStaleAfterSeconds(double aValue) {
    if (aValue == fStaleAfterSec)
        return;
    // A negative limit becomes 0, which UpdateDataStatus takes as "never stale".
    fStaleAfterSec = std::max(0.0, aValue);
    UpdateDataStatus();
    update();
}

// Geometry -----------------------------------------------------------------------------------

void TBarometerDial::UpdateGeometry() {
    fRadius = Radius();
    fCenter = Center();
}

// Sets the bounds that the angles and ticks are computed from. It has to run before
// EnsureStaticBgCache, which otherwise would draw the face with the previous bounds.
void TBarometerDial::UpdateEffectiveScale() {
    const double lo = fFixedMin;
    const double hi = fFixedMax;
    if (fScaleMode == TBarometerScaleMode::sdAuto &&
        (std::fabs(lo - fEffMin) > 0.01 || std::fabs(hi - fEffMax) > 0.01))
        InvalidateStaticBg();
    fEffMin = lo;
    fEffMax = hi;
}

double TBarometerDial::ClampPressure(double aPressure) const {
    // std::clamp needs its lower bound first, so the bounds are sorted; a scale with minimum above
    // maximum then works too and runs the other way round.
    return std::clamp(aPressure, std::min(fEffMin, fEffMax), std::max(fEffMin, fEffMax));
}

double TBarometerDial::PressureToAngle(double aPressure) const {
    const double p = ClampPressure(aPressure);
    // Equal bounds would divide by zero below; the middle of the arc is used instead.
    if (fEffMax == fEffMin)
        return (fStartAngleDeg + fEndAngleDeg) / 2.0;
    // On the default scale 985 gives a fraction of 0.25 and an angle of 225 + 270 * 0.25 = 292.5.
    const double f = std::clamp((p - fEffMin) / (fEffMax - fEffMin), 0.0, 1.0);
    return fStartAngleDeg + (fEndAngleDeg - fStartAngleDeg) * f;
}

QPointF TBarometerDial::AngleToPoint(double aAngleDeg, double aRadius) const {
    // Dial angles start at the top and run clockwise, because y grows downwards on the widget;
    // taking off 90 turns them into the angles of cos and sin. So 360 is the top, 225 the lower
    // left and 495 the lower right.
    const double theta = (aAngleDeg - 90.0) * std::numbers::pi / 180.0;
    const QPointF c = Center();
    return {c.x() + aRadius * std::cos(theta), c.y() + aRadius * std::sin(theta)};
}

QRectF TBarometerDial::TrendPanelRect() const {
    const double R = Radius();
    const QPointF c = Center();
    return QRectF(QPointF(c.x() - 0.45 * R, c.y() + 0.5 * R), QPointF(c.x() + 0.45 * R, c.y() + 0.86 * R));
}

QRectF TBarometerDial::GraphRect() const {
    return TBarometerTrendPanel::GraphRect(TrendPanelRect());
}

// Painting -----------------------------------------------------------------------------------

void TBarometerDial::InvalidateStaticBg() {
    // Only marks the image; the work waits for the next paint, so several setters in a row cost
    // one rendering.
    fStaticBgDirty = true;
}

void TBarometerDial::RenderStaticBackground() {
    InvalidateStaticBg();
    // The drawing methods read fRadius, fCenter and the effective bounds, which outside a paint
    // may still belong to an earlier size.
    UpdateGeometry();
    UpdateEffectiveScale();
    EnsureStaticBgCache();
}

void TBarometerDial::EnsureStaticBgCache() {
    if (width() <= 2 || height() <= 2)
        return;
    const double scale = devicePixelRatioF();
    // A widget of 300 by 300 on a screen with ratio 1.5 gets an image of 900 by 900 pixels.
    const int wpx = std::max(1, static_cast<int>(std::lround(width() * scale * 2)));
    const int hpx = std::max(1, static_cast<int>(std::lround(height() * scale * 2)));
    const bool stale = fStaticBgDirty || std::fabs(width() - fStaticBgSizeDip.width()) > 0.5 ||
                       std::fabs(height() - fStaticBgSizeDip.height()) > 0.5 ||
                       std::fabs(scale - fStaticBgAbsScale) > 0.01 || wpx != fStaticBgWpx ||
                       hpx != fStaticBgHpx || fStaticBgBmp.size() != QSize(wpx, hpx);
    if (!stale)
        return;
    fStaticBgSizeDip = QSizeF(width(), height());
    fStaticBgAbsScale = scale;
    fStaticBgWpx = wpx;
    fStaticBgHpx = hpx;
    if (fStaticBgBmp.size() != QSize(wpx, hpx))
        fStaticBgBmp = QImage(wpx, hpx, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined content and a reused one still holds the old face, so both are
    // cleared first.
    fStaticBgBmp.fill(Qt::transparent);
    {
        // The block ends this painter before the image is used. The scaling lets the drawing
        // methods work in widget coordinates, the same as when they draw straight to the screen.
        QPainter canvas(&fStaticBgBmp);
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.setRenderHint(QPainter::TextAntialiasing);
        canvas.scale(scale * 2, scale * 2);
        DrawBackgroundTo(canvas);
        DrawTicksTo(canvas);
    }
    fStaticBgDirty = false;
}

void TBarometerDial::paintEvent(QPaintEvent*) {
    RunLogged("TBarometerDial.Paint", [this] {
        QPainter canvas(this);
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.setRenderHint(QPainter::TextAntialiasing);
        // These three steps go in this order: the cache is drawn from the geometry and bounds that
        // the first two set, and the needle and markers below use them as well.
        UpdateGeometry();
        UpdateEffectiveScale();
        EnsureStaticBgCache();
        // The host's background hook runs only when the background is drawn here, not from the cache.
        if (fStaticBgBmp.isNull() || width() <= 2 || height() <= 2) {
            if (OnDrawBackground)
                OnDrawBackground(canvas);
            DrawBackgroundTo(canvas);
            DrawTicksTo(canvas);
        } else {
            canvas.setOpacity(1);
            // The image has twice the screen's pixels, so it is shrunk here; without smoothing,
            // thin ticks and text would turn ragged.
            canvas.setRenderHint(QPainter::SmoothPixmapTransform);
            canvas.drawImage(QRectF(0, 0, width(), height()), fStaticBgBmp);
        }
        DrawNeedles(canvas);
        DrawMarkers(canvas);
        DrawOverlay(canvas);
    });
}

void TBarometerDial::DrawBackgroundTo(QPainter& aCanvas) {
    const double R = fRadius;
    BarometerPaint::Disc(aCanvas, fCenter, R, 0xFF1E1E1E, 1);
    BarometerPaint::Disc(aCanvas, fCenter, R * 0.92, 0xFF2B2B2B, 1);
    if (fShowZones)
        for (const TBarometerZoneRange& zone : fZones)
            DrawZoneArcTo(aCanvas, zone.FromHpa, zone.ToHpa, zone.Color);
    aCanvas.setBrush(Qt::NoBrush);
    aCanvas.setPen(QPen(BarometerPaint::Argb(0xFF444444), 1.5));
    aCanvas.setOpacity(0.9);
    aCanvas.drawEllipse(fCenter, R, R);
    aCanvas.setOpacity(0.7);
    aCanvas.drawEllipse(fCenter, R * 0.88, R * 0.88);
    DrawZoneMarkersTo(aCanvas);
}

void TBarometerDial::DrawZoneArcTo(QPainter& aCanvas, double aFrom, double aTo, QRgb aColor) {
    // An empty or reversed zone is not drawn.
    if (aFrom >= aTo)
        return;
    constexpr int cSteps = 48;
    const double outer = fRadius * fLayout.ZoneOuterRadius;
    const double inner = fRadius * fLayout.ZoneInnerRadius;
    QPainterPath path;
    // Follows the outer edge in 48 short lines and comes back along the inner edge, which closes
    // the band. PressureToAngle clamps, so a part of a zone beyond the scale shrinks to nothing at
    // its end.
    for (int i = 0; i <= cSteps; ++i) {
        const QPointF p = AngleToPoint(PressureToAngle(aFrom + (aTo - aFrom) * i / cSteps), outer);
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    for (int i = cSteps; i >= 0; --i)
        path.lineTo(AngleToPoint(PressureToAngle(aFrom + (aTo - aFrom) * i / cSteps), inner));
    path.closeSubpath();
    // From dark at the inner edge of the band to bright at its outer edge.
    QRadialGradient gradient(fCenter, outer);
    // The gradient runs from the dial's centre, so the band's inner edge lies at inner / outer,
    // about 0.95 with the default layout. The 1e-6 prevents a division by zero at radius 0.
    gradient.setColorAt(std::clamp(inner / std::max(outer, 1e-6), 0.0, 1.0),
                        BarometerPaint::Argb(AdjustColorBrightness(aColor, 0.75)));
    gradient.setColorAt(1, BarometerPaint::Argb(AdjustColorBrightness(aColor, 1.25)));
    aCanvas.setOpacity(0.9);
    aCanvas.setPen(Qt::NoPen);
    aCanvas.setBrush(gradient);
    aCanvas.drawPath(path);
}

void TBarometerDial::DrawZoneMarkersTo(QPainter& aCanvas) {
    const double side = fRadius * fLayout.IconSizeFactor;
    // There may be more zones than the five icons and glyphs; zones beyond those get a band but no
    // symbol.
    for (int i = 0; i < static_cast<int>(fZones.size()) && i < cZoneCount; ++i) {
        const TBarometerZoneRange& zone = fZones[i];
        const QPointF c =
            AngleToPoint(PressureToAngle((zone.FromHpa + zone.ToHpa) / 2), fRadius * fLayout.IconRadius);
        const QRectF box(c.x() - side / 2, c.y() - side / 2, side, side);
        const QImage& icon = fZoneIcons[i];
        if (!icon.isNull() && icon.width() > 0 && icon.height() > 0) {
            // Keeps the icon's proportions: at radius 100 the box is 9 wide, and an icon of 64 by
            // 32 is drawn at 9 by 4.5.
            const QSizeF fit = QSizeF(icon.size()).scaled(box.size(), Qt::KeepAspectRatio);
            aCanvas.setOpacity(0.95);
            aCanvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
            aCanvas.drawImage(
                QRectF(c.x() - fit.width() / 2, c.y() - fit.height() / 2, fit.width(), fit.height()), icon);
        } else if (fShowZoneGlyphs && !fZoneGlyphs[i].isEmpty()) {
            // The symbol is wider than its box: it stays centred on the band.
            BarometerPaint::Text(aCanvas, box.adjusted(-side, -side, side, side), fZoneGlyphs[i], 0xFFE0E0E0,
                                 0.11 * fRadius, Qt::AlignCenter, 0.95);
        }
    }
}

void TBarometerDial::DrawTicksTo(QPainter& aCanvas) {
    const double R = fRadius;
    const double lo = std::min(fEffMin, fEffMax);
    const double hi = std::max(fEffMin, fEffMax);
    auto each = [lo, hi](double aStep, const std::function<void(double)>& aDraw) {
        // A step of 0 or less would never reach the upper bound, so it means "draw none".
        if (aStep <= 0)
            return;
        // Starts at the first multiple of the step inside the scale: from 963 in steps of 5 that
        // is 965. The 1e-9 keeps the last tick when added-up rounding lands just above the bound.
        for (double v = std::ceil(lo / aStep) * aStep; v <= hi + 1e-9; v += aStep)
            aDraw(v);
    };
    auto tick = [&](double aValue, double aInner, QRgb aColor, double aThickness) {
        const double angle = PressureToAngle(aValue);
        aCanvas.setOpacity(0.9);
        aCanvas.setPen(QPen(BarometerPaint::Argb(aColor), aThickness, Qt::SolidLine, Qt::FlatCap));
        aCanvas.drawLine(AngleToPoint(angle, R * fLayout.TickOuterRadius), AngleToPoint(angle, R * aInner));
    };
    // Minor ticks go first, so that the thicker major ones cover them where both fall on the same
    // value.
    if (fShowMinorTicks)
        each(fTicks.MinorStepHpa, [&](double v) { tick(v, fLayout.TickInnerMinorRadius, 0xFF546E7A, 1); });
    each(fTicks.MajorStepHpa, [&](double v) { tick(v, fLayout.TickInnerMajorRadius, 0xFFB0BEC5, 2); });
    each(fTicks.LabelStepHpa, [&](double v) {
        const QPointF c = AngleToPoint(PressureToAngle(v), R * fLayout.LabelRadius);
        const QRectF box(c.x() - 0.16 * R, c.y() - 0.08 * R, 0.32 * R, 0.16 * R);
        BarometerPaint::Text(aCanvas, box, BarometerTexts::Fixed(v, 0), 0xFFCFD8DC, 0.085 * R,
                             Qt::AlignCenter, 0.95);
    });
}

void TBarometerDial::DrawNeedles(QPainter& aCanvas) {
    if (std::isnan(fRenderedPressure))
        return;
    const double R = fRadius;
    const double t = 0.018 * R;
    const QPointF tip = AngleToPoint(PressureToAngle(fRenderedPressure), 0.88 * R);
    const QPointF d = tip - fCenter;
    const double len = std::hypot(d.x(), d.y());
    // At size zero, tip and centre coincide, and the division below would have no direction to
    // give.
    if (len < 0.001)
        return;
    const QPointF n(-d.y() / len, d.x() / len);
    // A triangle from the tip to a base through the centre. At radius 100 the base reaches 3.6 to
    // either side, so the hub disc of radius 4 drawn next covers its corners.
    const QPointF poly[] = {fCenter + n * 2 * t, tip, fCenter - n * 2 * t};
    aCanvas.setOpacity(1);
    aCanvas.setPen(Qt::NoPen);
    aCanvas.setBrush(BarometerPaint::Argb(0xFFFFFDE7));
    aCanvas.drawPolygon(poly, 3);
    BarometerPaint::Disc(aCanvas, fCenter, 0.04 * R, 0xFF263238, 1);
    aCanvas.setOpacity(0.9);
    aCanvas.setBrush(Qt::NoBrush);
    aCanvas.setPen(QPen(BarometerPaint::Argb(0xFFFFFDE7), 2));
    aCanvas.drawEllipse(fCenter, 0.04 * R, 0.04 * R);
}

void TBarometerDial::DrawMarkers(QPainter& aCanvas) {
    if (!fShowTodayMarkers)
        return;
    for (const auto& [value, colour] :
         {std::pair{fTodayMin, 0xFF42A5F5u}, std::pair{fTodayMax, 0xFFFFB74Du}}) {
        // No value today means no dot; a NaN would pass through the clamping and give a point
        // without a position.
        if (std::isnan(value))
            continue;
        BarometerPaint::Disc(aCanvas, AngleToPoint(PressureToAngle(value), fRadius * fLayout.MarkerRadius),
                             0.015 * fRadius, colour, 0.9);
    }
}

void TBarometerDial::DrawOverlay(QPainter& aCanvas) {
    // The host's hook runs before the number and the trend panel, so these lie over what it draws.
    if (OnDrawOverlay)
        OnDrawOverlay(aCanvas);
    const double R = fRadius;
    const double cx = fCenter.x();
    const double cy = fCenter.y();
    // Prints the true pressure, not the eased one: at 1070 the needle rests at the 1060 end while
    // the number reads 1070.0. When the pressure turns NaN the number goes at once, the needle at
    // the next tick.
    if (!std::isnan(fRenderedPressure) && !std::isnan(fPressure))
        BarometerPaint::Text(
            aCanvas, QRectF(QPointF(cx - 0.35 * R, cy + 0.02 * R), QPointF(cx + 0.35 * R, cy + 0.32 * R)),
            BarometerTexts::Fixed(fPressure, 1), 0xFFFFFDE7, 0.22 * R, Qt::AlignCenter, 0.95);
    BarometerPaint::Text(aCanvas,
                         QRectF(QPointF(cx - 0.2 * R, cy + 0.3 * R), QPointF(cx + 0.2 * R, cy + 0.44 * R)),
                         QStringLiteral("hPa"), 0xFF90A4AE, 0.12 * R, Qt::AlignCenter, 0.9);
    // Built anew at each paint; it only points to fHistory, so it must not be kept beyond this
    // call.
    TBarometerTrendPanel panel;
    panel.History = &fHistory;
    panel.HasModel = fBarometer != nullptr;
    panel.Warning = fStormWarning;
    panel.DataStatus = fDataStatus;
    panel.DataStatusText = DataStatusText();
    panel.Trend3hDelta = fTrend3hDelta;
    panel.Trend6hDelta = fTrend6hDelta;
    panel.ShowDataStatus = fShowDataStatus;
    panel.ShowTrendArrow = fShowTrendArrow;
    panel.ShowTrendRate = fShowTrendRate;
    panel.Draw(aCanvas, TrendPanelRect(), R);
}

QRectF TBarometerDial::LegendRect() const {
    const QPointF c = Center();
    const double R = Radius();
    return QRectF(QPointF(c.x() - 0.4 * R, c.y() + 0.72 * R), QPointF(c.x() + 0.4 * R, c.y() + 0.95 * R));
}

void TBarometerDial::DoDrawLegend(QPainter& aCanvas) {
    const QRectF box = LegendRect();
    // Takes the radius afresh and not from fRadius, so the legend can also be drawn outside the
    // dial's own paint.
    const double R = Radius();
    const double half = box.width() / 2;
    const double dot = 0.025 * R;
    const std::pair<QString, QRgb> entries[] = {{InlineText(QStringLiteral("Min vandaag")), 0xFF42A5F5u},
                                                {InlineText(QStringLiteral("Max vandaag")), 0xFFFFB74Du}};
    // Both texts in one size, the trend panel's, or smaller where a translation would not fit.
    const double room = half - 4 * dot;
    double size = 0.07 * R;
    for (const auto& entry : entries) {
        // The second text is measured at the size the first one left, so the size only shrinks and
        // suits both. At radius 100 the room is 40 - 10 = 30; a text 45 wide at size 7 brings the
        // size down to about 4.7.
        const double width = QFontMetricsF(BarometerTexts::SymbolFont(size)).horizontalAdvance(entry.first);
        if (width > room && width > 0)
            size *= room / width;
    }
    // The painter belongs to the caller, who gets its state back unchanged.
    aCanvas.save();
    aCanvas.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 2; ++i) {
        const double left = box.left() + i * half;
        BarometerPaint::Disc(aCanvas, QPointF(left + 2 * dot, box.center().y()), dot, entries[i].second, 0.9);
        // Starts four dot radii from the left, the same amount that was taken off for the room
        // above; change both together.
        const QRectF text(QPointF(left + 4 * dot, box.top()), QPointF(left + half, box.bottom()));
        BarometerPaint::Text(aCanvas, text, entries[i].first, 0xFFB0BEC5, size,
                             Qt::AlignLeading | Qt::AlignVCenter, 0.9);
    }
    aCanvas.restore();
}
