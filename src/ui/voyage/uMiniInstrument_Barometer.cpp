/*
 * Shows the state of a barometer model as two labels and a line on a painted card, reading the
 * model on a timer. Each tick runs UpdateUI, which lets ShowData choose between hidden,
 * placeholders and real values; with real values Relayout then places the children and rebuilds
 * the graph. fGraphPath is the link to the sparkline child: UpdateGraph fills it in the child's
 * coordinates and the child only strokes it. The three colours are kept in fields that both paint
 * handlers read, so a scheme change needs no new data.
 */
#include "uMiniInstrument_Barometer.h"

#include "uBarometerTexts.h"
#include "uGuardedCall.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr double cCornerRadius = 4;

// Values are 0xAARRGGBB: an alpha of 0xBF is 191 of 255, so about 75 percent opaque.
struct TSchemeColors {
    QRgb Fill, Stroke, Text;
};

// False for csNone, with aColors left as it was, so the caller can keep the colours in use.
bool SchemeColors(TColorScheme aScheme, TSchemeColors& aColors) {
    switch (aScheme) {
    case TColorScheme::csBlue:
        aColors = {0xBF4663CA, 0xBF4663CA, 0xBFFFFFFF};
        return true;
    case TColorScheme::csWhite:
        aColors = {0xBFFFFFFF, 0xBF4663CA, 0xBF4663CA};
        return true;
    case TColorScheme::csWarning:
        aColors = {0xBFFFEEEE, 0xFFFF0000, 0xFFFF0000};
        return true;
    case TColorScheme::csNone:
        break;
    }
    return false;
}

void SetLabelColor(QLabel* aLabel, const QColor& aColor) {
    QPalette palette = aLabel->palette();
    palette.setColor(QPalette::WindowText, aColor);
    aLabel->setPalette(palette);
}
} // namespace

// The 6-hour line, drawn in the scheme's text colour; it takes no mouse.
class TBarometerInstrumentMini::TSparkline : public QWidget {
public:
    TSparkline(TBarometerInstrumentMini* aOwner) : QWidget(aOwner), fOwner(aOwner) {
        // A click on the line goes through to the instrument, whose mouseReleaseEvent handles it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter canvas(this);
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.setPen(QPen(fOwner->TextColor(), 1));
        canvas.setBrush(Qt::NoBrush);
        canvas.drawPath(fOwner->GraphPath());
    }

private:
    TBarometerInstrumentMini* fOwner;
};

TBarometerInstrumentMini::TBarometerInstrumentMini(QWidget* aOwner) : QWidget(aOwner) {
    TSchemeColors colors{};
    SchemeColors(TColorScheme::csBlue, colors);
    // fromRgba keeps the alpha byte; constructing a QColor directly from a QRgb would make it
    // opaque.
    fFill = QColor::fromRgba(colors.Fill);
    fStroke = QColor::fromRgba(colors.Stroke);
    fText = QColor::fromRgba(colors.Text);
    setContentsMargins(4, 2, 2, 4);
    resize(140, 42);
    setCursor(Qt::PointingHandCursor);

    fLabelPressure = new QLabel(QStringLiteral("--.- hPa"), this);
    fLabelPressure->setObjectName(QStringLiteral("FLabelPressure"));
    fLabelPressure->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont pressureFont = fLabelPressure->font();
    pressureFont.setPixelSize(14);
    fLabelPressure->setFont(pressureFont);
    fLabelTrend = new QLabel(QStringLiteral("-"), this);
    fLabelTrend->setObjectName(QStringLiteral("FLabelTrend"));
    fLabelTrend->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The arrows need a font that has them.
    fLabelTrend->setFont(BarometerTexts::SymbolFont(10));
    SetLabelColor(fLabelPressure, fText);
    SetLabelColor(fLabelTrend, fText);
    fGraph = new TSparkline(this);

    fTimer.setInterval(cDefaultRefreshMs);
    QObject::connect(&fTimer, &QTimer::timeout, this, [this] { TimerTick(); });
    Relayout();
}

// Shows the new model at once instead of waiting for the first tick. With null the timer stops and
// UpdateUI hides the instrument.
void TBarometerInstrumentMini::SetBarometer(TBarometer* aBarometer) {
    fBarometer = aBarometer;
    if (fBarometer)
        fTimer.start();
    else
        fTimer.stop();
    UpdateUI();
}

void TBarometerInstrumentMini::SetHideWhenNoData(bool aValue) {
    if (aValue == fHideWhenNoData)
        return;
    fHideWhenNoData = aValue;
    UpdateUI();
}

// Zero and negative values are ignored. The timer takes whole milliseconds, so 1500.75 runs as
// 1501 while RefreshInterval() still returns 1500.75.
void TBarometerInstrumentMini::SetRefreshInterval(float aMs) {
    if (aMs <= 0)
        return;
    fRefreshInterval = aMs;
    fTimer.setInterval(static_cast<int>(std::lround(aMs)));
}

void TBarometerInstrumentMini::SetColorScheme(TColorScheme aValue) {
    if (aValue == fColorScheme)
        return;
    fColorScheme = aValue;
    TSchemeColors colors{};
    // csNone is recorded as the scheme, but the colours on screen stay.
    if (!SchemeColors(aValue, colors))
        return;
    fFill = QColor::fromRgba(colors.Fill);
    fStroke = QColor::fromRgba(colors.Stroke);
    fText = QColor::fromRgba(colors.Text);
    SetLabelColor(fLabelPressure, fText);
    SetLabelColor(fLabelTrend, fText);
    update();
    fGraph->update();
}

void TBarometerInstrumentMini::SetWarning(bool aOn) {
    if (aOn) {
        // Only a scheme other than the warning is remembered; otherwise a second SetWarning(true)
        // would save csWarning itself and the way back would be lost.
        if (fColorScheme != TColorScheme::csWarning)
            fOldScheme = fColorScheme;
        SetColorScheme(TColorScheme::csWarning);
    } else {
        SetColorScheme(fOldScheme);
    }
}

// Puts back the placeholders and empties the line; the model and the timer are untouched, so a
// later tick with data fills them again.
void TBarometerInstrumentMini::Clear() {
    fLabelPressure->setText(QStringLiteral("--.- hPa"));
    fLabelTrend->setText(QStringLiteral("-"));
    fGraphPath = QPainterPath();
    fGraph->update();
}

QString TBarometerInstrumentMini::PressureText() const {
    return fLabelPressure->text();
}
QString TBarometerInstrumentMini::TrendText() const {
    return fLabelTrend->text();
}
QRect TBarometerInstrumentMini::GraphRect() const {
    return fGraph->geometry();
}

void TBarometerInstrumentMini::UpdateUI() {
    // isHidden() tells whether this widget itself is hidden, not whether a parent is, so
    // OnShownChanged does not fire just because the surrounding page is out of view.
    const bool wasHidden = isHidden();
    ShowData();
    if (isHidden() != wasHidden && OnShownChanged)
        OnShownChanged();
}

void TBarometerInstrumentMini::ShowData() {
    if (!fBarometer) {
        hide();
        return;
    }
    if (!fBarometer->GetHasValue()) {
        if (fHideWhenNoData) {
            hide();
            return;
        }
        show();
        Clear();
        return;
    }
    show();
    TBarometerSample sample;
    fLabelPressure->setText(fBarometer->GetCurrentSample(sample)
                                ? BarometerTexts::PressureText(sample.Pressure_hPa)
                                : QStringLiteral("--.- hPa"));
    // Compares over 3 hours with a threshold of 2.0 hPa: a change of -2.0 counts as falling, -1.9
    // as steady.
    fLabelTrend->setText(BarometerTexts::TrendArrow(fBarometer->GetTrendClass(3, 2.0)));
    // New texts can change the label sizes. This call is also what brings new samples into the
    // line, since Relayout ends in UpdateGraph.
    Relayout();
}

void TBarometerInstrumentMini::UpdateGraph() {
    // The old path goes first, so each early return below leaves an empty line rather than an
    // outdated one.
    fGraphPath = QPainterPath();
    fGraph->update();
    if (!fBarometer || !fBarometer->GetHasValue())
        return;
    const std::vector<TBarometerSample> history = fBarometer->GetHistoryLastHours(6);
    if (history.empty())
        return;
    const double w = fGraph->width();
    const double h = fGraph->height();
    double lo = history.front().Pressure_hPa;
    double hi = lo;
    for (const TBarometerSample& s : history) {
        lo = std::min(lo, s.Pressure_hPa);
        hi = std::max(hi, s.Pressure_hPa);
    }
    double r = hi - lo;
    // A nearly flat history gets a range of 0.1 hPa, which avoids a division by zero and keeps
    // sensor noise from filling the height. With all samples at 1013.0, lo becomes 1012.95 and the
    // line runs at half height.
    if (r < 0.1) {
        r = 0.1;
        lo -= 0.05;
    }
    const std::size_t n = history.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Samples are spaced by index, not by time: five samples on a width of 120 lie at 0, 30,
        // 60, 90 and 120, whatever the gaps between them. A single sample is set to 0, as n - 1
        // would be zero.
        const double x = n == 1 ? 0.0 : w * static_cast<double>(i) / static_cast<double>(n - 1);
        // Widget y grows downwards, hence the subtraction: with h = 20, lo = 1010 and r = 4, a
        // pressure of 1013 gives 20 - 20 * 3 / 4 = 5.
        const double y = h - h * (history[i].Pressure_hPa - lo) / r;
        if (i == 0)
            fGraphPath.moveTo(x, y);
        else
            fGraphPath.lineTo(x, y);
    }
}

void TBarometerInstrumentMini::Relayout() {
    // A resize may ask for a layout before the constructor has made all the children.
    if (!fLabelPressure || !fLabelTrend || !fGraph)
        return;
    // The sizes must be settled first: the trend label's width sets its x, and the pressure
    // label's height sets the top of the graph.
    fLabelPressure->adjustSize();
    fLabelTrend->adjustSize();
    fLabelPressure->move(4, 2);
    fLabelTrend->move(width() - 4 - fLabelTrend->width(), 2);
    const int y = fLabelPressure->y() + fLabelPressure->height() + 4;
    // The graph takes the height left over; max() keeps its size from going negative on a very
    // small card.
    fGraph->setGeometry(4, y, std::max(0, width() - 8), std::max(0, height() - y - 2));
    UpdateGraph();
}

void TBarometerInstrumentMini::resizeEvent(QResizeEvent* aEvent) {
    QWidget::resizeEvent(aEvent);
    Relayout();
}

void TBarometerInstrumentMini::paintEvent(QPaintEvent*) {
    RunLogged("TBarometerInstrumentMini.Paint", [this] {
        QPainter canvas(this);
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.setPen(QPen(fStroke, 1));
        canvas.setBrush(fFill);
        // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the whole border
        // inside the widget: at a width of 140 the outline runs from 0.5 to 139.5.
        canvas.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cCornerRadius, cCornerRadius);
    });
}

void TBarometerInstrumentMini::mouseReleaseEvent(QMouseEvent* aEvent) {
    // A click counts on release, and only inside the card, so dragging off it before letting go
    // cancels the click.
    if (aEvent->button() == Qt::LeftButton && rect().contains(aEvent->position().toPoint()) && OnClick)
        OnClick();
    QWidget::mouseReleaseEvent(aEvent);
}
