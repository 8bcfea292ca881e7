// The main window's reactions to setting changes and its language switch, on the offscreen
// platform with a small English language file: what the user sees on the instrument strip and
// the chart after each change, and that the switch cycles without storing a language.

#include "MainWindowProfile.h"
#include "QfmxTestPaths.h"
#include "TestSupport.h"
#include "uDM_Language.h"
#include "uDM_NMEAEngine.h"
#include "uECMapShapes.h"
#include "uECNativeMap.h"
#include "uFormMain.h"
#include "uFormMain_Commands.h"
#include "uFormMain_EngineEvents.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uGeneralSettings.h"
#include "uGlobal.h"
#include "uInstrumentStrip.h"
#include "uLayers.h"
#include "uMapSettings.h"
#include "uNMEASource.h"
#include "uNMEASource_COM_Types.h"
#include "uSettingsObject.h"

#include <QAction>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

class FormMainLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        fProfile.Prepare();
        fProfile.Write(gIniFilename, QStringLiteral("[general]\nautosaveintervalsec=600\n"));
        ASSERT_TRUE(BeginMainWindowTest(fProfile.Home() + "/test-log.txt"));
        InitializeLanguageModules();
        DM_Language->LangManEngine.LanguageFolder = QStringLiteral(QFMX_APP_LANGUAGES_DIR);
        StartMainWindow(fForm);
    }
    void TearDown() override {
        EndMainWindow(fForm);
        FinalizeLanguageModules();
        EndMainWindowServices();
    }
    TGeneralSettings& General() const { return *fForm->SettingsRoot()->GeneralSettings(); }
    TInstrumentStrip& Strip() const { return *fForm->Strip(); }

    TMainWindowProfile fProfile;
    std::unique_ptr<TFormMain> fForm;
};

} // namespace

// The switch goes to English and back: the strip's hints, the GPS hint, the action and the
// engine's device names follow; the language in the settings stays Dutch all along.
TEST_F(FormMainLanguageTest, SwitchLanguageCyclesAndStoresNothing) {
    const TLanguage stored = General().Language();
    // No source runs: the GPS hint says so, in the language of the moment.
    fForm->EngineEvents().ShowNMEAEngineState(fForm->Engine()->States());
    ASSERT_EQ(Strip().rectSoG->toolTip(), "Snelheid over de grond");
    ASSERT_EQ(Strip().glyphGPS->toolTip(), "Geen positiebron actief");

    fForm->actSwitchLanguage->trigger();
    EXPECT_EQ(DM_Language->LangManEngine.CurrentLanguageCode(), "en");
    EXPECT_EQ(Strip().rectSoG->toolTip(), "Speed over ground");
    EXPECT_EQ(Strip().rectGPS->toolTip(), "Click shows this position on the chart");
    EXPECT_EQ(Strip().glyphGPS->toolTip(), "No position source active");
    EXPECT_EQ(fForm->actSwitchLanguage->text(), "Switch between NL and EN");
    EXPECT_EQ(fForm->Engine()->Sources()->GetDefaultCOMName(TDeviceType::dtGPS), "GPS device");
    EXPECT_EQ(General().Language(), stored);

    fForm->SwitchLanguage();
    EXPECT_EQ(DM_Language->LangManEngine.CurrentLanguageCode(), "nl");
    EXPECT_EQ(Strip().rectSoG->toolTip(), "Snelheid over de grond");
    EXPECT_EQ(fForm->Engine()->Sources()->GetDefaultCOMName(TDeviceType::dtGPS), "GPS apparaat");
    EXPECT_EQ(General().Language(), stored);
    EXPECT_FALSE(fProfile.IniText().contains("English"));
}

// Each setting's change shows where the user looks.
TEST_F(FormMainLanguageTest, SettingChangesReachTheStripAndTheChart) {
    Strip().lblSoG->SetValue(5.25);
    Strip().lblGPSLatitude->SetValue(52.5);
    const QString dutchSoG = Strip().lblSoG->text();
    const QString dutchLat = Strip().lblGPSLatitude->text();
    ASSERT_TRUE(dutchSoG.contains(',')) << dutchSoG.toStdString();

    // The language of the numbers: the decimal point.
    General().SetLanguage(TLanguage::lngEnglish);
    EXPECT_TRUE(Strip().lblSoG->text().contains('.')) << Strip().lblSoG->text().toStdString();
    EXPECT_FALSE(Strip().lblSoG->text().contains(','));
    General().SetLanguage(TLanguage::lngDutch);
    EXPECT_EQ(Strip().lblSoG->text(), dutchSoG);

    // The speed unit and the format of the latitude.
    General().SetUnitSpeed(TUnitSpeedHelper::Next(General().UnitSpeed()));
    EXPECT_NE(Strip().lblSoG->text(), dutchSoG);
    General().SetFormatLatitude(General().FormatLatitude() == TMask::DDMMmm ? TMask::DDMMss : TMask::DDMMmm);
    EXPECT_NE(Strip().lblGPSLatitude->text(), dutchLat);

    // The distance unit: the chart's scale bar counts in kilometres, then in nautical miles.
    TFrameMap& frame = *fForm->FrameMap();
    General().SetUnitDistance(TUnitDistance::duKM);
    EXPECT_EQ(frame.ScaleSystem(), TMeasureSystem::msMetric);
    General().SetUnitDistance(TUnitDistance::duMile);
    EXPECT_EQ(frame.ScaleSystem(), TMeasureSystem::msNautical);

    // The mouse wheel.
    TMapSettings& map = *fForm->SettingsRoot()->MapSettings();
    map.SetUseMouseWheelZoom(false);
    EXPECT_FALSE(fForm->FrameMap()->Map->MouseWheelZoom());
    map.SetUseMouseWheelZoom(true);
    EXPECT_TRUE(fForm->FrameMap()->Map->MouseWheelZoom());
}

// A data layer shown or hidden in the settings shows or hides the chart's group of its type;
// a layer of a type that has no group changes nothing.
TEST_F(FormMainLanguageTest, LayerVisibilityShowsAndHidesItsGroup) {
    TECShapes* group = fForm->FrameMap()->Shapes().Group("Bruggen");
    ASSERT_NE(group, nullptr);
    TLayer bridges;
    bridges.SetGroupType1("Bruggen");
    TLayer other;
    other.SetGroupType1("Sluizen");
    struct TCase {
        TLayer* Layer;
        bool Visible;
        bool GroupVisible;
    };
    for (const TCase& c :
         {TCase{&bridges, false, false}, TCase{&other, true, false}, TCase{&bridges, true, true}}) {
        c.Layer->SetVisible(c.Visible);
        fForm->FrameMap()->DataLayers().SettingChanged(c.Layer, TPropID::pidLayer_Visible);
        EXPECT_EQ(group->getVisible(), c.GroupVisible);
    }
    EXPECT_EQ(fForm->FrameMap()->Shapes().FindGroup("Sluizen"), nullptr);
}
