// The general page: the format lists and their examples, what a change writes, the language
// switch that rebuilds the lists, and the logging switches that act at once.

#include "AccountTestServer.h"
#include "SettingsTestSupport.h"

#include "uFrameSettings_general.h"
#include "uGeneralSettings.h"
#include "uGlobalParams.h"
#include "uLogging.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Saves what the test sees when QFMX_SCREENSHOT_DIR names a folder (for looking at the pages).
inline void SaveShot(QWidget* aWidget, const QString& aName) {
    const QString dir = qEnvironmentVariable("QFMX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        aWidget->grab().toImage().save(QDir(dir).filePath(aName));
}

struct GeneralPage : ::testing::Test {
    void SetUp() override {
        Fixture.Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgGeneralSettings});
        General = Fixture.Root->GeneralSettings();
        General->SetLanguage(TLanguage::lngDutch);
        Area.resize(420, 700);
        new QVBoxLayout(&Area);
    }
    void Open() {
        Page = TFrameSettings_General::Edit(&Area, General);
        Page->SetDataModule(&Module);
        Area.show();
        QApplication::processEvents();
    }
    void TearDown() override { delete Page; }

    TSettingsFixture Fixture;
    TGeneralSettings* General = nullptr;
    TZevroAPIDataModule Module;
    QWidget Area;
    TFrameSettings_General* Page = nullptr;
};

QStringList Items(QComboBox* aBox) {
    QStringList items;
    for (int i = 0; i < aBox->count(); ++i)
        items << aBox->itemText(i);
    return items;
}

} // namespace

TEST_F(GeneralPage, ListsShowTheExamplesAndSelectTheStoredValue) {
    General->SetFormatCourse(TMask::DDDd);
    General->SetUnitSpeed(TUnitSpeed::suKMH);
    General->SetFormatLatitude(TMask::DDMMss);
    const std::size_t before = Fixture.Reports.size();
    Open();
    struct {
        QComboBox* Box;
        int Count;
        QString Selected;
    } const cases[] = {
        {Page->cbPositionFormat, 3,
         TPositionFormatHelper::ToString(TPositionFormat::psnFormat3, TLanguage::lngDutch)},
        {Page->cbDirection, 3, TMaskHelper::Example(TMask::DDDd, TLanguage::lngDutch)},
        {Page->cbDistance, 3, TMaskHelper::Example(General->FormatDistance(), TLanguage::lngDutch)},
        {Page->cbSpeed, 3, TMaskHelper::Example(General->FormatSpeed(), TLanguage::lngDutch)},
        {Page->cbTime, 2, TMaskHelper::Example(General->FormatTime(), TLanguage::lngDutch)},
        {Page->cbUnitSpeed, 2, TUnitSpeedHelper::ToString(TUnitSpeed::suKMH, TLanguage::lngDutch)},
        {Page->cbUnitDistance, 2,
         TUnitDistanceHelper::ToString(General->UnitDistance(), TLanguage::lngDutch)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Box->objectName().toStdString());
        EXPECT_EQ(c.Box->count(), c.Count);
        EXPECT_EQ(c.Box->currentText(), c.Selected);
    }
    // Filling the page wrote nothing back.
    EXPECT_EQ(Fixture.Reports.size(), before);
}

TEST_F(GeneralPage, AChoiceWritesTheMaskAndAForeignStoredValueSelectsNothing) {
    General->SetFormatCourse(TMask::HHmm);
    Open();
    EXPECT_EQ(Page->cbDirection->currentIndex(), -1);
    Page->cbDirection->setCurrentIndex(2);
    EXPECT_EQ(General->FormatCourse(), TMask::DDDdd);
    Page->cbPositionFormat->setCurrentIndex(1);
    EXPECT_EQ(General->FormatLatitude(), TPositionFormatHelper::Latitude(TPositionFormat::psnFormat2));
    EXPECT_EQ(General->FormatLongitude(), TPositionFormatHelper::Longitude(TPositionFormat::psnFormat2));
    Page->cbUnitSpeed->setCurrentIndex(1);
    EXPECT_EQ(General->UnitSpeed(), TUnitSpeed::suKMH);
}

TEST_F(GeneralPage, ALanguageSwitchRebuildsTheListsAndKeepsTheSelection) {
    General->SetFormatLatitude(TMask::DDMMmm);
    Open();
    EXPECT_TRUE(Page->cbPositionFormat->currentText().endsWith(QStringLiteral(" O")));
    Page->ChangeLanguage(QStringLiteral("en"));
    EXPECT_EQ(General->Language(), TLanguage::lngEnglish);
    EXPECT_EQ(Module.Language(), QStringLiteral("en"));
    EXPECT_EQ(Items(Page->cbPositionFormat).size(), 3);
    EXPECT_EQ(Page->cbPositionFormat->currentText(),
              TPositionFormatHelper::ToString(TPositionFormat::psnFormat2, TLanguage::lngEnglish));
    EXPECT_TRUE(Page->cbPositionFormat->currentText().endsWith(QStringLiteral(" E")));
    SaveShot(&Area, QStringLiteral("general-english.png"));
    EXPECT_EQ(General->FormatLatitude(), TMask::DDMMmm);

    // An unknown code reaches the account client only.
    Page->ChangeLanguage(QStringLiteral("xx"));
    EXPECT_EQ(General->Language(), TLanguage::lngEnglish);
    EXPECT_EQ(Module.Language(), QStringLiteral("xx"));
}

TEST_F(GeneralPage, TheLoggingSwitchesActAtOnce) {
    gLogGPS = false;
    gLogUsage = false;
    paramShowLogOnExit = false;
    General->SetLogGPS(false);
    General->SetPreventSleep(false);
    Open();
    const QImage unticked = Page->cbLogGPS->grab().toImage();
    Page->cbLogGPS->setChecked(true);
    // What the user sees changes with it: the box is drawn ticked.
    EXPECT_NE(Page->cbLogGPS->grab().toImage(), unticked);
    EXPECT_TRUE(General->LogGPS());
    EXPECT_TRUE(gLogGPS);
    Page->cbLogUsage->setChecked(true);
    EXPECT_TRUE(gLogUsage);
    Page->cbLogShowOnExit->setChecked(true);
    EXPECT_TRUE(paramShowLogOnExit);
    Page->cbPreventSleep->setChecked(true);
    EXPECT_TRUE(General->PreventSleep());
    Page->cbSaveLogPerSession->setChecked(!General->SaveLogPerSession());
    EXPECT_EQ(General->SaveLogPerSession(), Page->cbSaveLogPerSession->isChecked());
    gLogGPS = false;
    gLogUsage = false;
    paramShowLogOnExit = false;
}
