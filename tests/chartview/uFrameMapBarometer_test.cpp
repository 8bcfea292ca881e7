// The barometer on a real map frame, fed by pressure sentences that a real file source sends
// through the boat-data engine to the own ship: the control-bar instrument shows itself with
// the first sample, turns red when the weather station's serial device goes and white again
// with the next sample; its click opens the one barometer window with the dial bound.

#include "TestSupport.h"
#include "uBarometerDial.h"
#include "uDM_NMEAEngine.h"
#include "uFrameFloat_Barometer.h"
#include "uFrameMap.h"
#include "uFrameMapBarometer.h"
#include "uMiniInstrument_Barometer.h"
#include "uNMEAFilter.h"
#include "uNMEASource.h"
#include "uNMEASource_COM.h"
#include "uNMEASource_File.h"
#include "uRWO_Ship.h"
#include "uSentenceTypes.h"
#include "uSettingsObject.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include <set>

#include <gtest/gtest.h>

namespace {

QByteArray Sentence(const QByteArray& aBody) {
    unsigned sum = 0;
    for (char c : aBody.mid(1))
        sum ^= static_cast<unsigned char>(c);
    return aBody + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// A weather station's pressure in bar (1.0132 bar = 1013.2 hPa).
QByteArray Pressure(const char* aBar) {
    return Sentence(QByteArray("$WIMDA,29.9,I,") + aBar + ",B,15.0,C,,,,,,,,,,,,,,");
}

bool IsRed(const QColor& c) {
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

class FrameMapBarometerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fDir.Write("main.ini", "[general]\n");
        Settings = new TSettings(fDir.File("main.ini"), nullptr);
        NMEAEngine = fEngine.get();
        fEngine->Filter()->AddSentences({TSentenceType::stMDA});
        fEngine->SetFilePlaybackSpeed(0);
        RWOShip = TRWOShip::Create(fEngine->RWOSubscriptionManager());
        fFrame = std::make_unique<TFrameMap>();
        RWOShip->OnSensorChanged = [this](TObject*, TSensorKind aKind) { fFrame->SensorChanged(aKind); };
        fFrame->resize(800, 600);
        fFrame->Initialize();
        fFrame->show();

        auto meteo = std::make_unique<TNMEASource_COM>();
        meteo->SetDisplayName("Weerstation");
        meteo->SetDeviceType(TDeviceType::dtMeteo);
        auto* meteoRaw = meteo.get();
        fEngine->Sources()->Add(std::move(meteo));
        fMeteoID = meteoRaw->ID();
        auto gps = std::make_unique<TNMEASource_COM>();
        gps->SetDisplayName("GPS");
        gps->SetDeviceType(TDeviceType::dtGPS);
        auto* gpsRaw = gps.get();
        fEngine->Sources()->Add(std::move(gps));
        fGPSID = gpsRaw->ID();
    }
    void TearDown() override {
        fFrame.reset();
        fEngine->Stop();
        RWOShip.reset();
        NMEAEngine = nullptr;
        delete Settings;
        Settings = nullptr;
    }
    // Plays a file of pressure sentences and waits until the own ship has taken aCount samples.
    bool Play(const QByteArray& aLines, int aCount) {
        auto file = std::make_unique<TNMEASource_File>();
        file->SetDisplayName(QStringLiteral("Weer %1").arg(++fFiles));
        file->SetFilename(fDir.Write(QStringLiteral("weer%1.nmea").arg(fFiles), aLines));
        auto* raw = file.get();
        fEngine->Sources()->Add(std::move(file));
        if (!fEngine->StartSource(raw))
            return false;
        return WaitFor([&] { return RWOShip->Barometer().SampleCount() >= aCount; });
    }
    TBarometerInstrumentMini* Mini() { return fFrame->BarometerView().Instrument_Barometer; }
    QColor Border() {
        QImage image(Mini()->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        Mini()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.pixelColor(Mini()->width() / 2, 0);
    }
    TSourceIDs IDs(int aID) {
        TSourceIDs ids;
        ids.Include(aID);
        return ids;
    }

    TTempDir fDir;
    std::unique_ptr<TNMEAEngine> fEngine = std::make_unique<TNMEAEngine>();
    std::unique_ptr<TFrameMap> fFrame;
    int fMeteoID = -1, fGPSID = -1, fFiles = 0;
};

} // namespace

TEST_F(FrameMapBarometerTest, TheFirstSampleShowsTheInstrumentAtTheNextTick) {
    ASSERT_NE(Mini(), nullptr);
    EXPECT_TRUE(Mini()->isHidden());
    EXPECT_EQ(Mini()->size(), QSize(140, 34));
    ASSERT_TRUE(Play(Pressure("1.0132"), 1));
    EXPECT_TRUE(Mini()->isHidden()) << "shown by the 5-second poll, not by the sample";
    Mini()->TimerTick();
    EXPECT_FALSE(Mini()->isHidden());
    EXPECT_NEAR(RWOShip->Barometer().StormWarning().Pressure_hPa, 1013.2, 1e-6);
    EXPECT_TRUE(Mini()->PressureText().startsWith(QStringLiteral("1013")));
    // In the strip, left of the buttons and inside the strip's mouse mask.
    const QWidget* strip = Mini()->parentWidget();
    EXPECT_TRUE(strip->mask().contains(Mini()->geometry().center()));
}

TEST_F(FrameMapBarometerTest, AWeatherStationThatGoesTurnsItRedUntilSamplesReturn) {
    ASSERT_TRUE(Play(Pressure("1.0132"), 1));
    Mini()->TimerTick();
    const QColor white = Border();
    EXPECT_FALSE(IsRed(white));

    fFrame->DeviceRemoval(IDs(fGPSID));
    EXPECT_FALSE(fFrame->BarometerWarning()) << "a GPS device is no weather station";
    fFrame->DeviceRemoval(IDs(fMeteoID));
    EXPECT_TRUE(fFrame->BarometerWarning());
    EXPECT_TRUE(IsRed(Border()));

    ASSERT_TRUE(Play(Pressure("1.0130"), 2));
    EXPECT_FALSE(fFrame->BarometerWarning());
    EXPECT_EQ(Mini()->ColorScheme(), TColorScheme::csWhite);
    EXPECT_EQ(Border(), white);
}

TEST_F(FrameMapBarometerTest, AClickOpensOneBarometerWindowWithTheDialBound) {
    ASSERT_TRUE(Play(Pressure("1.0132"), 1));
    Mini()->TimerTick();
    auto click = [this] {
        const QPointF at(20, 10);
        QMouseEvent press(QEvent::MouseButtonPress, at, Mini()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, Mini()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Mini(), &press);
        QCoreApplication::sendEvent(Mini(), &release);
    };
    click();
    TFrameFloat_Barometer* window = fFrame->FloatingFrames().InstanceOf<TFrameFloat_Barometer>();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isHidden());
    EXPECT_TRUE(window->objectName().startsWith(QStringLiteral("FrameFloat_Barometer_")));
    EXPECT_EQ(window->BarometerDial->Barometer(), &RWOShip->Barometer());
    EXPECT_NEAR(window->BarometerDial->Pressure(), 1013.2, 1e-6);
    EXPECT_EQ(window->size(), QSize(300, 320));
    window->hide();
    click();
    EXPECT_EQ(fFrame->FloatingFrames().CountOf<TFrameFloat_Barometer>(), 1);
    EXPECT_FALSE(window->isHidden());

    // The chart view's close lets go of the model before the own ship is freed.
    fFrame->BarometerView().Release();
    EXPECT_EQ(window->BarometerDial->Barometer(), nullptr);
    EXPECT_EQ(Mini()->Barometer(), nullptr);
}

// Opened for the first time the window stands in the top-right corner of the chart, but left
// of the zoom column: it covers none of the controls over the chart, and the zoom buttons still
// show as they did.
TEST_F(FrameMapBarometerTest, TheWindowFirstStandsWhereItCoversNoControl) {
    fFrame->ShowMap(false);
    QCoreApplication::processEvents();
    QWidget* layer = fFrame->layoutMapControls;
    const QImage before = layer->grab().toImage();
    fFrame->BarometerView().StartBarometer();
    TFrameFloat_Barometer* window = fFrame->BarometerView().Window();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->parentWidget(), layer);
    QCoreApplication::processEvents();

    const QRect placed = window->geometry();
    EXPECT_TRUE(layer->rect().contains(placed));
    EXPECT_EQ(placed.top(), 50) << "the default row: nothing else stands there";
    QRegion controls;
    for (QWidget* control : std::initializer_list<QWidget*>{fFrame->sbZoomIn, fFrame->sbZoomOut,
                                                            fFrame->txtZoomLevel, fFrame->rectButtonsRight,
                                                            fFrame->rectButtons, fFrame->layoutDial, Mini()})
        if (control && control->isVisibleTo(layer))
            controls += QRect(control->mapTo(layer, QPoint(0, 0)), control->size());
    EXPECT_FALSE(controls.intersects(placed));
    const QRect zoom(fFrame->rectZoom->mapTo(layer, QPoint(0, 0)), fFrame->rectZoom->size());
    EXPECT_LE(placed.right(), zoom.left()) << "left of the zoom column, as near to the corner as that allows";
    EXPECT_GT(placed.right(), zoom.left() - 40);

    const QImage after = layer->grab().toImage();
    for (QWidget* button : std::initializer_list<QWidget*>{fFrame->sbZoomIn, fFrame->sbZoomOut}) {
        const QRect r(button->mapTo(layer, QPoint(0, 0)), button->size());
        int changed = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                changed += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(changed, 0) << button->objectName().toStdString();
    }
    // The window itself shows where it stands (its black page below the dial).
    const QColor page = after.pixelColor(placed.left() + 20, placed.bottom() - 12);
    EXPECT_LT(page.lightness(), 40) << page.name().toStdString();
}

// The scale bar grows and shrinks with the chart's scale (a page opening beside the chart moves
// it, a zoom changes it): the instrument beside it moves along, so the measure button is never
// under it, and it stays inside the strip's mouse mask.
TEST_F(FrameMapBarometerTest, TheInstrumentMovesWithTheScaleBarAndNeverCoversTheMeasureButton) {
    ASSERT_TRUE(Play(Pressure("1.0132"), 1));
    Mini()->TimerTick();
    ASSERT_FALSE(Mini()->isHidden());
    QWidget* strip = Mini()->parentWidget();
    QWidget* measure = fFrame->btnMeasureDistance;
    fFrame->Map->SetZoomAnimation(false);
    std::set<int> widths;
    for (const int zoom : {5, 9, 12, 14, 16, 17, 7}) {
        SCOPED_TRACE(zoom);
        fFrame->Map->SetZoom(zoom);
        QCoreApplication::processEvents();
        widths.insert(fFrame->layoutScale->width());
        const QRect button(measure->mapTo(strip, QPoint(0, 0)), measure->size());
        EXPECT_FALSE(Mini()->geometry().intersects(button))
            << "scale " << fFrame->layoutScale->width() << " wide, instrument at " << Mini()->x()
            << ", button at " << button.x() << "-" << button.right();
        EXPECT_TRUE(strip->mask().contains(Mini()->geometry().center()));
    }
    EXPECT_GE(widths.size(), 2u) << "the scale bar changed its width";
}
