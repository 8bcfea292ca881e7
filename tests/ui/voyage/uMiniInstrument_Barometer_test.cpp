// The control-bar barometer polling a real model: hidden until the first sample, the pressure
// and the 3-hour arrow, the sparkline and the red warning scheme and its end.
#include "uMiniInstrument_Barometer.h"

#include "TestSupport.h"
#include "uDM_Language.h"
#include "uFormatSettings.h"

#include <QImage>

namespace {
// Feeds samples with fixed times into a real barometer model and checks what the small instrument
// makes of them: its visibility, texts, graph path and painted pixels. Attaching a model reads it
// at once, while samples added later show only after a tick, which the tests fire by hand instead
// of waiting for the timer. Times are in days, hence a second as 1/86400 and .5 for noon.
constexpr double cSecond = 1.0 / 86400.0;
constexpr double cHour = 3600 * cSecond;
constexpr TDateTime cNow = 46000.5;

struct TMiniFixture {
    TMiniFixture() {
        Host.resize(200, 60);
        Mini = new TBarometerInstrumentMini(&Host);
        Mini->setGeometry(10, 10, 140, 34);
        Mini->SetColorScheme(TColorScheme::csWhite);
        Host.show();
    }
    QImage Render() {
        QImage image(Mini->size(), QImage::Format_ARGB32);
        // A new QImage holds undefined pixels; the black fill gives whatever the instrument leaves
        // unpainted a known colour.
        image.fill(Qt::black);
        Mini->render(&image);
        return image;
    }
    // Declared before Host so that it is destroyed after it: the instrument, a child widget that
    // Host deletes, never outlives the model it points to.
    TBarometer Model;
    QWidget Host;
    TBarometerInstrumentMini* Mini;
};
} // namespace

TEST(BarometerInstrumentMini, HiddenUntilTheFirstSampleThenShownAtTheNextTick) {
    TMiniFixture fx;
    fx.Mini->SetBarometer(&fx.Model);
    fx.Mini->SetHideWhenNoData(true);
    EXPECT_TRUE(fx.Mini->isHidden());
    // The timer has to run while the instrument is hidden, or the first sample would never be
    // noticed.
    EXPECT_TRUE(fx.Mini->TimerActive());
    EXPECT_EQ(fx.Mini->TimerInterval(), 5000);

    fx.Model.AddSample(cNow, 1013.24);
    EXPECT_TRUE(fx.Mini->isHidden()) << "it polls: nothing happens before the tick";
    fx.Mini->TimerTick();
    EXPECT_FALSE(fx.Mini->isHidden());
    // The text follows the program's separator, with a point when none is set; 1013.24 is shown
    // with one decimal, as 1013.2.
    const QChar sep = ProgramFormatSettings().DecimalSeparator;
    EXPECT_EQ(fx.Mini->PressureText(),
              QStringLiteral("1013") + (sep.isNull() ? QChar(u'.') : sep) + QStringLiteral("2 hPa"));
    EXPECT_EQ(fx.Mini->TrendText(), QStringLiteral("-")) << "less than 3 hours of history";
}

TEST(BarometerInstrumentMini, WithoutAModelItIsHiddenAndStill) {
    TMiniFixture fx;
    // No model hides it even though HideWhenNoData was not set, and stops the polling too.
    fx.Mini->SetBarometer(nullptr);
    EXPECT_TRUE(fx.Mini->isHidden());
    EXPECT_FALSE(fx.Mini->TimerActive());
    // Without HideWhenNoData an empty model shows the placeholders.
    fx.Mini->SetBarometer(&fx.Model);
    EXPECT_FALSE(fx.Mini->isHidden());
    EXPECT_EQ(fx.Mini->PressureText(), QStringLiteral("--.- hPa"));
    EXPECT_EQ(fx.Mini->TrendText(), QStringLiteral("-"));
    EXPECT_TRUE(fx.Mini->GraphPath().isEmpty());
    fx.Mini->SetRefreshInterval(0);
    EXPECT_EQ(fx.Mini->TimerInterval(), 5000) << "0 is ignored";
}

TEST(BarometerInstrumentMini, TrendArrowNeedsTwoHectopascalsInThreeHours) {
    struct TCase {
        double Delta;
        const char* Arrow;
    };
    // The limit itself counts: a change of exactly 2.0 gives an arrow up or down, 1.9 still the
    // level one. The older sample lies exactly 3 hours back, which is enough history.
    for (const TCase c : {TCase{-2.0, "↓"}, TCase{-1.9, "→"}, TCase{1.9, "→"}, TCase{2.0, "↑"}}) {
        TMiniFixture fx;
        fx.Model.AddSample(cNow - 3 * cHour, 1010);
        fx.Model.AddSample(cNow, 1010 + c.Delta);
        fx.Mini->SetBarometer(&fx.Model);
        EXPECT_EQ(fx.Mini->TrendText(), QString::fromUtf8(c.Arrow)) << c.Delta;
    }
}

TEST(BarometerInstrumentMini, SparklineSpansTheGraphBox) {
    TMiniFixture fx;
    fx.Model.AddSample(cNow - 2 * cHour, 1010);
    fx.Model.AddSample(cNow - cHour, 1012);
    fx.Model.AddSample(cNow, 1011);
    fx.Mini->SetBarometer(&fx.Model);
    const QRect box = fx.Mini->GraphRect();
    ASSERT_GT(box.height(), 2);
    // The path is relative to the graph box, not to the widget: the oldest sample lies at x = 0,
    // 1012 at y = 0 and 1010 at y = box height.
    const QRectF bounds = fx.Mini->GraphPath().boundingRect();
    EXPECT_DOUBLE_EQ(bounds.left(), 0);
    EXPECT_DOUBLE_EQ(bounds.width(), box.width());
    EXPECT_DOUBLE_EQ(bounds.top(), 0) << "the highest pressure at the top";
    EXPECT_DOUBLE_EQ(bounds.bottom(), box.height()) << "the lowest at the bottom";

    // A flat history lies in the middle; a single sample is one point at x = 0.
    TMiniFixture flat;
    // Equal pressures leave no range to scale by, so the line is expected at half the height.
    flat.Model.AddSample(cNow - cHour, 1012);
    flat.Model.AddSample(cNow, 1012);
    flat.Mini->SetBarometer(&flat.Model);
    const QRectF line = flat.Mini->GraphPath().boundingRect();
    EXPECT_NEAR(line.top(), flat.Mini->GraphRect().height() / 2.0, 1e-6);
    EXPECT_DOUBLE_EQ(line.height(), 0);
    TMiniFixture one;
    one.Model.AddSample(cNow, 1012);
    one.Mini->SetBarometer(&one.Model);
    EXPECT_EQ(one.Mini->GraphPath().elementCount(), 1);
    EXPECT_DOUBLE_EQ(one.Mini->GraphPath().elementAt(0).x, 0);
}

TEST(BarometerInstrumentMini, WarningTurnsItRedAndBack) {
    TMiniFixture fx;
    fx.Model.AddSample(cNow, 1012);
    fx.Mini->SetBarometer(&fx.Model);
    const QImage white = fx.Render();
    // The border of the white scheme is blue, its inside white.
    EXPECT_GT(white.pixelColor(70, 0).blue(), white.pixelColor(70, 0).red());
    EXPECT_GT(white.pixelColor(70, 17).lightness(), 150);

    fx.Mini->SetWarning(true);
    // The repeat is deliberate: a second call must not remember the red scheme as the one to
    // return to, which the check after SetWarning(false) would show.
    fx.Mini->SetWarning(true);
    EXPECT_TRUE(fx.Mini->GetWarning());
    const QImage red = fx.Render();
    const QColor border = red.pixelColor(70, 0);
    EXPECT_GT(border.red(), 200);
    EXPECT_LT(border.green(), 60);
    EXPECT_LT(border.blue(), 60);
    EXPECT_EQ(fx.Mini->TextColor(), QColor(0xFF, 0, 0));

    fx.Mini->SetWarning(false);
    EXPECT_EQ(fx.Mini->ColorScheme(), TColorScheme::csWhite) << "back to the scheme before the first warning";
    const QImage back = fx.Render();
    EXPECT_EQ(back.pixelColor(70, 0), white.pixelColor(70, 0));
}
