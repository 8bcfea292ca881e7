// The barometer dial drawn offscreen: where the needle points, the zone colours, the 6-hour
// line with its breaks, the data status and the storm-warning dot, fed by a real barometer model.
#include "uBarometerDial.h"
#include "uFrameFloat_Barometer.h"

#include "ProgramLanguage.h"
#include "TestSupport.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

constexpr double cSecond = 1.0 / 86400.0;
constexpr double cMinute = 60 * cSecond;
constexpr double cHour = 3600 * cSecond;

// A fixed clock for the dial, so ages are exact.
constexpr TDateTime cNow = 46000.5; // a day in 2025, noon UTC

struct TDialFixture {
    explicit TDialFixture(int aWidth = 552, int aHeight = 530) {
        Dial.NowUtcSource = [this] { return Now; };
        Dial.resize(aWidth, aHeight);
        Dial.SetNeedleEasingEnabled(false);
    }
    void Bind() {
        Dial.SetBarometer(&Model);
        Dial.TimerTick();
    }
    // With QFMX_TEST_IMAGES set to a folder, every picture is also saved there to look at.
    QImage Render() {
        QImage image(Dial.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        Dial.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        if (const QString folder = qEnvironmentVariable("QFMX_TEST_IMAGES"); !folder.isEmpty()) {
            static int count = 0;
            const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
            image.save(
                QStringLiteral("%1/%2_%3.png").arg(folder, QString::fromUtf8(test->name())).arg(++count));
        }
        return image;
    }
    // The pixel at aRadius (fraction of the dial's radius) in the direction of aAngle.
    static QColor At(const TBarometerDial& aDial, const QImage& aImage, double aAngle, double aRadius) {
        const QPointF p = aDial.AngleToPoint(aAngle, aRadius * aDial.Radius());
        return aImage.pixelColor(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
    }

    TDateTime Now = cNow;
    TBarometer Model;
    TBarometerDial Dial;
};

bool IsNeedle(const QColor& c) {
    return c.red() > 235 && c.green() > 235 && c.blue() > 200;
}

// The 1.5-pixel line of the history in the pixel row aY or the one next to it.
bool LineNear(const QImage& aImage, int aX, int aY) {
    for (int y = aY - 1; y <= aY + 1; ++y)
        if (aImage.pixelColor(aX, y).lightness() > 170)
            return true;
    return false;
}

int Distance(const QColor& a, const QColor& b) {
    return std::max(
        {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

QColor Blend(QRgb aTop, double aAlpha, const QColor& aUnder) {
    auto mix = [&](int t, int u) { return static_cast<int>(std::lround(u + (t - u) * aAlpha)); };
    return QColor(mix(qRed(aTop), aUnder.red()), mix(qGreen(aTop), aUnder.green()),
                  mix(qBlue(aTop), aUnder.blue()));
}

} // namespace

TEST(BarometerDial, NeedlePointsAlongTheScale) {
    struct TCase {
        double Pressure, Angle;
    };
    // 1010 at the top, the ends of the scale lower left and lower right, and a pressure off the
    // scale at its nearest end.
    const TCase cases[] = {{1010, 360}, {960, 225}, {1060, 495}, {1100, 495}, {900, 225}, {985, 292.5}};
    for (const TCase& c : cases) {
        TDialFixture fx;
        fx.Model.AddSample(cNow, c.Pressure);
        fx.Bind();
        EXPECT_DOUBLE_EQ(fx.Dial.PressureToAngle(c.Pressure), c.Angle) << c.Pressure;
        const QImage image = fx.Render();
        EXPECT_TRUE(IsNeedle(TDialFixture::At(fx.Dial, image, c.Angle, 0.65))) << c.Pressure;
        // Away from the needle the face shows.
        EXPECT_FALSE(IsNeedle(TDialFixture::At(fx.Dial, image, c.Angle + 90, 0.65))) << c.Pressure;
    }
}

TEST(BarometerDial, StraightUpMeansNoSidewaysOffset) {
    TDialFixture fx;
    fx.Model.AddSample(cNow, 1010);
    fx.Bind();
    const QImage image = fx.Render();
    const QPointF c = fx.Dial.Center();
    const int x = static_cast<int>(std::lround(c.x()));
    const int y = static_cast<int>(std::lround(c.y() - 0.6 * fx.Dial.Radius()));
    EXPECT_TRUE(IsNeedle(image.pixelColor(x, y)));
    EXPECT_FALSE(IsNeedle(image.pixelColor(x - 8, y)));
    EXPECT_FALSE(IsNeedle(image.pixelColor(x + 8, y)));
}

TEST(BarometerDial, OffScaleNumberShowsTheTrueValue) {
    const TProgramLanguage english(QStringLiteral("en")); // numbers with a point
    TDialFixture fx;
    fx.Model.AddSample(cNow, 1100);
    fx.Bind();
    EXPECT_DOUBLE_EQ(fx.Dial.RenderedPressure(), 1100);
    EXPECT_DOUBLE_EQ(fx.Dial.ClampPressure(fx.Dial.RenderedPressure()), 1060);
    EXPECT_EQ(BarometerTexts::Fixed(fx.Dial.Pressure(), 1), QStringLiteral("1100.0"));
}

TEST(BarometerDial, ZonesShowTheirColoursAtTheirAngles) {
    TDialFixture fx;
    fx.Dial.SetPressure(std::nan(""));
    fx.Dial.TimerTick();
    const QImage image = fx.Render();
    const double band = (0.84 + 0.88) / 2;
    for (const TBarometerZoneRange& zone : fx.Dial.Zones()) {
        const double angle = fx.Dial.PressureToAngle((zone.FromHpa + zone.ToHpa) / 2);
        // Between the dark inner and the bright outer edge, drawn at 0.9 over the face.
        const QColor expected = Blend(zone.Color, 0.9, QColor(0x2B, 0x2B, 0x2B));
        const QColor seen = TDialFixture::At(fx.Dial, image, angle, band);
        EXPECT_LE(Distance(seen, expected), 40)
            << zone.Name.toStdString() << " " << seen.name().toStdString();
    }
    // No zone beyond the scale's ends: there the dial looks as it does without zones.
    TDialFixture bare;
    bare.Dial.SetShowZones(false);
    bare.Dial.SetPressure(std::nan(""));
    bare.Dial.TimerTick();
    const QImage plain = bare.Render();
    for (double angle : {150.0, 180.0, 210.0})
        EXPECT_EQ(TDialFixture::At(fx.Dial, image, angle, 0.86),
                  TDialFixture::At(bare.Dial, plain, angle, 0.86))
            << angle;
    EXPECT_NE(TDialFixture::At(fx.Dial, image, 360, band), TDialFixture::At(bare.Dial, plain, 360, band));
}

TEST(BarometerDial, SparklineFlatHistorySitsAt15PercentOfTheGraph) {
    TDialFixture fx;
    for (int i = 0; i < 30; ++i)
        fx.Model.AddSample(cNow - (30 - i) * cMinute, 1012);
    fx.Bind();
    ASSERT_EQ(fx.Dial.History().size(), 30u);
    const QImage image = fx.Render();
    const QRectF graph = fx.Dial.GraphRect();
    const int x = static_cast<int>(graph.center().x());
    const int lineY = static_cast<int>(graph.bottom() - 0.15 * graph.height());
    EXPECT_TRUE(LineNear(image, x, lineY));
    EXPECT_FALSE(LineNear(image, x, lineY - 5));
    EXPECT_FALSE(LineNear(image, x, static_cast<int>(graph.center().y())));
}

TEST(BarometerDial, SparklineBreaksOnGapsOverTenMinutes) {
    struct TCase {
        double GapMinutes;
        bool Joined;
    };
    for (const TCase c : {TCase{10, true}, TCase{11, false}}) {
        TDialFixture fx;
        fx.Model.AddSample(cNow - c.GapMinutes * cMinute, 1012);
        fx.Model.AddSample(cNow, 1012);
        fx.Bind();
        ASSERT_EQ(fx.Dial.History().size(), 2u);
        const QImage image = fx.Render();
        const QRectF graph = fx.Dial.GraphRect();
        const int y = static_cast<int>(graph.bottom() - 0.15 * graph.height());
        const int x = static_cast<int>(graph.center().x());
        EXPECT_EQ(LineNear(image, x, y), c.Joined) << c.GapMinutes;
    }
}

TEST(BarometerDial, DataStatusFollowsTheAgeOfTheLastSample) {
    struct TCase {
        double AgeSec;
        const char* Text;
    };
    const TCase cases[] = {
        {0, "LIVE"}, {89.9, "LIVE"}, {59.4 + 90, "STALE 2m"}, {150, "STALE 2m"}, {210, "STALE 4m"}};
    for (const TCase& c : cases) {
        TDialFixture fx;
        fx.Model.AddSample(cNow - c.AgeSec * cSecond, 1012);
        fx.Bind();
        EXPECT_EQ(fx.Dial.DataStatusText(), QString::fromUtf8(c.Text)) << c.AgeSec;
    }
    // Below a minute the seconds are shown; the limit must be lower to get there.
    TDialFixture fx;
    fx.Dial.SetStaleAfterSeconds(30);
    fx.Model.AddSample(cNow - 59.4 * cSecond, 1012);
    fx.Bind();
    EXPECT_EQ(fx.Dial.DataStatusText(), QStringLiteral("STALE 59s"));
    fx.Dial.SetStaleAfterSeconds(0);
    fx.Now += cHour;
    fx.Dial.TimerTick();
    EXPECT_EQ(fx.Dial.DataStatusText(), QStringLiteral("LIVE")) << "a limit of 0 never goes stale";
}

TEST(BarometerDial, StatusTexts) {
    const TProgramLanguage english(QStringLiteral("en")); // numbers with a point
    using BarometerTexts::DataStatusText;
    EXPECT_EQ(DataStatusText(TBarometerDataStatus::bdsNoData, std::nan("")), QStringLiteral("NO DATA"));
    EXPECT_EQ(DataStatusText(TBarometerDataStatus::bdsStale, 59.4), QStringLiteral("STALE 59s"));
    EXPECT_EQ(DataStatusText(TBarometerDataStatus::bdsStale, 150), QStringLiteral("STALE 2m"));
    EXPECT_EQ(DataStatusText(TBarometerDataStatus::bdsStale, std::nan("")), QStringLiteral("STALE"));
    EXPECT_EQ(BarometerTexts::DialArrow(-0.15), QStringLiteral("→"));
    EXPECT_EQ(BarometerTexts::DialArrow(-3.3), QStringLiteral("↓"));
    EXPECT_EQ(BarometerTexts::Rate3h(-3.3), QStringLiteral("-1.1/h"));
    EXPECT_EQ(BarometerTexts::Rate3h(std::nan("")), QStringLiteral("-"));
}

TEST(BarometerDial, NoSampleYetMeansNoNeedleAndNoData) {
    TDialFixture fx;
    fx.Bind();
    EXPECT_TRUE(std::isnan(fx.Dial.RenderedPressure()));
    EXPECT_EQ(fx.Dial.DataStatusText(), QStringLiteral("NO DATA"));
    const QImage image = fx.Render();
    EXPECT_FALSE(IsNeedle(TDialFixture::At(fx.Dial, image, 360, 0.65)));
}

TEST(BarometerDial, NeedleEasesTowardsTheTarget) {
    TDialFixture fx;
    fx.Dial.SetNeedleEasingEnabled(true);
    fx.Model.AddSample(cNow, 1000);
    fx.Bind(); // from 1013, where an unbound dial stands, about 63 % of the way per tick
    const double step = 1 - std::exp(-10 * 0.1);
    EXPECT_NEAR(fx.Dial.RenderedPressure(), 1013 - 13 * step, 1e-9);
    fx.Dial.SetNeedleEasingEnabled(false);
    fx.Dial.TimerTick();
    EXPECT_DOUBLE_EQ(fx.Dial.RenderedPressure(), 1000) << "without easing it jumps";
    fx.Dial.SetNeedleEasingEnabled(true);
    fx.Model.AddSample(cNow + cSecond, 1010);
    fx.Dial.TimerTick();
    EXPECT_NEAR(fx.Dial.RenderedPressure(), 1000 + 10 * step, 1e-9);
}

TEST(BarometerDial, StaleWarningDotIsFaded) {
    // 1000 hPa three hours ago, 994.5 now: below 995 and falling 1.8 hPa an hour.
    auto make = [](TDialFixture& fx, bool aStale) {
        fx.Model.AddSample(cNow - 3 * cHour, 1000);
        fx.Model.AddSample(cNow, 994.5);
        fx.Bind();
        if (aStale) {
            fx.Now = cNow + 100 * cSecond;
            fx.Model.Tick(fx.Now);
        }
    };
    TDialFixture live, stale, none;
    make(live, false);
    make(stale, true);
    ASSERT_EQ(live.Dial.StormWarning().Level, TStormWarningLevel::swlWarning);
    ASSERT_EQ(stale.Dial.StormWarning().Level, TStormWarningLevel::swlWarning);
    ASSERT_TRUE(stale.Dial.StormWarning().IsStale);
    none.Model.AddSample(cNow, 1012);
    none.Bind();
    ASSERT_EQ(none.Dial.StormWarning().Level, TStormWarningLevel::swlNone);

    const QRectF panel = live.Dial.TrendPanelRect();
    const double d = 0.035 * std::min(panel.width(), panel.height());
    const QPoint dot = (panel.topLeft() + QPointF(1.5 * d, 1.5 * d)).toPoint();
    const QColor under = none.Render().pixelColor(dot);
    const QColor seenLive = live.Render().pixelColor(dot);
    const QColor seenStale = stale.Render().pixelColor(dot);
    EXPECT_LE(Distance(seenLive, Blend(0xFFFFB74D, 0.95, under)), 4) << seenLive.name().toStdString();
    EXPECT_LE(Distance(seenStale, Blend(0xFFFFB74D, 0.95 * 0x66 / 255.0, under)), 4)
        << seenStale.name().toStdString() << " over " << under.name().toStdString();
}

TEST(BarometerDial, TodayMarkersFollowTheSamplesSinceMidnight) {
    TDialFixture fx;
    EXPECT_TRUE(std::isnan(fx.Dial.TodayMin())) << "none before there is a sample";
    const QDateTime nowLocal = DateTimeToQt(cNow, Qt::UTC).toLocalTime();
    const TDateTime midnightUtc =
        DateTimeFromQt(QDateTime(nowLocal.date(), QTime(0, 0), Qt::LocalTime).toUTC());
    fx.Model.AddSample(midnightUtc - cMinute, 990); // yesterday
    fx.Model.AddSample(midnightUtc + cMinute, 1004);
    fx.Model.AddSample(cNow - cHour, 1016);
    fx.Model.AddSample(cNow, 1009);
    fx.Bind();
    EXPECT_DOUBLE_EQ(fx.Dial.TodayMin(), 1004);
    EXPECT_DOUBLE_EQ(fx.Dial.TodayMax(), 1016);
    // A sample between the refreshes moves the extremes at once.
    fx.Model.AddSample(cNow + 10 * cSecond, 1018);
    EXPECT_DOUBLE_EQ(fx.Dial.TodayMax(), 1018);

    const QImage image = fx.Render();
    const QColor minDot = TDialFixture::At(fx.Dial, image, fx.Dial.PressureToAngle(1004), 0.92);
    const QColor maxDot = TDialFixture::At(fx.Dial, image, fx.Dial.PressureToAngle(1018), 0.92);
    EXPECT_GT(minDot.blue(), minDot.red() + 60) << minDot.name().toStdString();
    EXPECT_GT(maxDot.red(), maxDot.blue() + 60) << maxDot.name().toStdString();
    fx.Dial.SetShowTodayMarkers(false);
    const QImage without = fx.Render();
    const double at1013 = fx.Dial.PressureToAngle(1013);
    EXPECT_EQ(TDialFixture::At(fx.Dial, image, at1013, 0.92),
              TDialFixture::At(fx.Dial, without, at1013, 0.92))
        << "no dot at a fixed 1013";
}

namespace {
// A dial that draws the legend over its own painting, as a subclass that wants it does.
class TDialWithLegend : public TBarometerDial {
protected:
    void paintEvent(QPaintEvent* aEvent) override {
        TBarometerDial::paintEvent(aEvent);
        QPainter canvas(this);
        DoDrawLegend(canvas);
    }
};

// Pixels in aBox where aWith is lighter than aWithout: what a drawing over the dial added.
int LighterIn(const QImage& aWith, const QImage& aWithout, const QRectF& aBox) {
    int count = 0;
    const QRect box = aBox.toAlignedRect().intersected(aWith.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            count += aWith.pixelColor(x, y).lightness() > aWithout.pixelColor(x, y).lightness() + 40 ? 1 : 0;
    return count;
}
} // namespace

// The legend of today's markers: a blue dot with "Min vandaag" on the left half of its box and
// an orange one with "Max vandaag" on the right; the dial alone does not draw it.
TEST(BarometerDial, LegendOfTodaysMarkersWhereADrawerAsksForIt) {
    TDialWithLegend withLegend;
    TBarometerDial plain;
    QImage images[2];
    TBarometerDial* dials[2] = {&withLegend, &plain};
    for (int i = 0; i < 2; ++i) {
        dials[i]->resize(552, 530);
        images[i] = QImage(dials[i]->size(), QImage::Format_ARGB32);
        images[i].fill(Qt::black);
        dials[i]->render(&images[i], QPoint(), QRegion(), QWidget::DrawChildren);
    }
    if (const QString folder = qEnvironmentVariable("QFMX_TEST_IMAGES"); !folder.isEmpty())
        images[0].save(folder + QStringLiteral("/LegendOfTodaysMarkers.png"));
    const QRectF box = withLegend.LegendRect();
    const double R = withLegend.Radius();
    EXPECT_NEAR(box.left(), withLegend.Center().x() - 0.4 * R, 1e-9);
    EXPECT_NEAR(box.bottom(), withLegend.Center().y() + 0.95 * R, 1e-9);
    const QPoint minDot(static_cast<int>(box.left() + 0.05 * R), static_cast<int>(box.center().y()));
    const QPoint maxDot(static_cast<int>(box.center().x() + 0.05 * R), static_cast<int>(box.center().y()));
    const QColor blue = images[0].pixelColor(minDot);
    const QColor orange = images[0].pixelColor(maxDot);
    EXPECT_LT(Distance(blue, Blend(0xFF42A5F5, 0.9, images[1].pixelColor(minDot))), 12)
        << blue.name().toStdString();
    EXPECT_LT(Distance(orange, Blend(0xFFFFB74D, 0.9, images[1].pixelColor(maxDot))), 12)
        << orange.name().toStdString();
    // The texts right of the dots, each in its own half.
    const QRectF minText(QPointF(box.left() + 0.1 * R, box.top()), QPointF(box.center().x(), box.bottom()));
    const QRectF maxText(QPointF(box.center().x() + 0.1 * R, box.top()), QPointF(box.right(), box.bottom()));
    EXPECT_GT(LighterIn(images[0], images[1], minText), 40);
    EXPECT_GT(LighterIn(images[0], images[1], maxText), 40);
    // Nothing of it outside its box.
    const QRectF around = box.adjusted(-2, -2, 2, 2);
    EXPECT_EQ(LighterIn(images[0], images[1], QRectF(0, 0, around.left(), images[0].height())), 0);
    EXPECT_EQ(LighterIn(images[0], images[1], QRectF(around.right(), 0, R, images[0].height())), 0);
    EXPECT_EQ(LighterIn(images[0], images[1], QRectF(0, around.bottom(), images[0].width(), R)), 0);
    // The dial alone has no dots there.
    EXPECT_GT(Distance(images[1].pixelColor(minDot), blue), 40);
    EXPECT_GT(Distance(images[1].pixelColor(maxDot), orange), 40);
}

TEST(BarometerDial, UnbindsFromTheModelWhenDestroyed) {
    TBarometer model;
    {
        TBarometerDial dial;
        dial.SetBarometer(&model);
        EXPECT_TRUE(dial.TimerActive());
    }
    model.AddSample(cNow, 1012); // would reach a freed dial if it were still subscribed
    auto dial = std::make_unique<TBarometerDial>();
    dial->SetBarometer(&model);
    TBarometer other;
    dial->SetBarometer(&other);
    model.AddSample(cNow + cSecond, 1000);
    EXPECT_TRUE(std::isnan(dial->Pressure()));
    other.AddSample(cNow, 1001);
    EXPECT_DOUBLE_EQ(dial->Pressure(), 1001);
    dial->SetBarometer(nullptr);
    EXPECT_FALSE(dial->TimerActive());
}

TEST(BarometerDial, FloatingWindowHoldsTheDial) {
    TTempDir dir;
    auto* frame = TFrameFloatCustom::Create<TFrameFloat_Barometer>(
        nullptr, QStringLiteral("FrameFloat_Barometer_x"), dir.File("float.ini"));
    std::unique_ptr<TFrameFloat_Barometer> owner(frame);
    EXPECT_FALSE(frame->MultipleInstancesAllowed());
    EXPECT_FLOAT_EQ(frame->MinWidth(), 300);
    EXPECT_FLOAT_EQ(frame->MinHeight(), 320);
    ASSERT_NE(frame->BarometerDial, nullptr);
    EXPECT_EQ(frame->BarometerDial->size(), QSize(276, 265));
    EXPECT_DOUBLE_EQ(frame->BarometerDial->StaleAfterSeconds(), 90);
}

TEST(BarometerDial, DenseHistoryKeepsItsLevelsAndItsBreak) {
    // An hour at a sample a second, twenty minutes without, then an hour two hectopascals up.
    TDialFixture fx;
    const TDateTime start = cNow - 2.5 * cHour;
    for (int i = 0; i < 3600; ++i)
        fx.Model.AddSample(start + i * cSecond, 1010);
    for (int i = 0; i < 3600; ++i)
        fx.Model.AddSample(start + 1.33 * cHour + i * cSecond, 1012);
    fx.Bind();
    ASSERT_EQ(fx.Dial.History().size(), 7200u);
    const QImage image = fx.Render();
    const QRectF graph = fx.Dial.GraphRect();
    // lo0 1010, hi0 1012: s0 2, the range 1009.7 .. 1012.3.
    auto yOf = [&](double aPressure) {
        return static_cast<int>(graph.bottom() - graph.height() * (aPressure - 1009.7) / 2.6);
    };
    const int quarter = static_cast<int>(graph.left() + graph.width() * 0.25);
    const int threeQuarters = static_cast<int>(graph.left() + graph.width() * 0.75);
    EXPECT_TRUE(LineNear(image, quarter, yOf(1010)));
    EXPECT_TRUE(LineNear(image, threeQuarters, yOf(1012)));
    EXPECT_FALSE(LineNear(image, quarter, yOf(1012)));
    // No rising stroke where the samples broke off.
    const int middle = static_cast<int>(graph.left() + graph.width() * 0.5);
    for (int x = middle - 2; x <= middle + 2; ++x)
        EXPECT_FALSE(LineNear(image, x, yOf(1011))) << x;
}
