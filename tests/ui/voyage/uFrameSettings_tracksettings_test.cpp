// The track settings page on a real settings group: the outline's maximum following the line
// thickness (and lowering a stored outline), the distance and interval stored as set, and
// the preview drawn in the chosen colours.
#include "uFrameSettings_tracksettings.h"

#include "TestSupport.h"

#include "uFrameSettings_routesettings.h"
#include "uIniFile.h"
#include "uTrackSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Drives the editors of a page opened over a real settings group and checks both the widgets and
// the group. An edit is expected in the group right after setValue, with no separate save. The
// members stand in order of dependency, folder, ini file, group, and TearDown deletes the page
// while all of them still exist.
struct TrackSettingsPage : ::testing::Test {
    void SetUp() override {
        Group.SetTrackThickness(6);
        Group.SetTrackStrokeThickness(2);
        Area.resize(420, 600);
        new QVBoxLayout(&Area);
        Page = TFrameSettings_TrackSettings::Edit(&Area, &Group);
        Area.show();
        QApplication::processEvents();
    }
    void TearDown() override { delete Page; }

    TTempDir Dir;
    TIniFile Ini{Dir.File("main.ini")};
    TTrackSettings Group{&Ini};
    QWidget Area;
    TFrameSettings_TrackSettings* Page = nullptr;
};

} // namespace

// The expected maximum is (line - 1) / 2 in whole numbers: 6 gives 2, which leaves 2 for the
// middle, while 1 and 2 give 0.
TEST(TrackSettingsStroke, TheOutlineLeavesALineBetweenItsTwoSides) {
    const std::pair<int, int> cases[] = {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {9, 4}, {10, 4}};
    for (const auto& [line, max] : cases)
        EXPECT_EQ(TFrameSettings_TrackSettings::StrokeThicknessMax(line), max) << line;
}

TEST_F(TrackSettingsPage, AThinnerLineLowersTheOutlineAndShowsTheNewMaximum) {
    EXPECT_EQ(Page->editLineThickness->value(), 6);
    EXPECT_EQ(Page->editStrokeThickness->value(), 2);
    EXPECT_EQ(Page->lblStrokeMax->text(), "(max 2)");
    // A line of 3 allows (3 - 1) / 2 = 1, so the stored 2 must drop in the group as well as in the
    // editor.
    Page->editLineThickness->setValue(3);
    EXPECT_EQ(Group.TrackThickness(), 3);
    EXPECT_EQ(Group.TrackStrokeThickness(), 1);
    EXPECT_EQ(Page->editStrokeThickness->value(), 1);
    EXPECT_EQ(Page->editStrokeThickness->maximum(), 1);
    EXPECT_EQ(Page->lblStrokeMax->text(), "(max 1)");
    // A thicker line again leaves the outline as it is.
    Page->editLineThickness->setValue(10);
    EXPECT_EQ(Group.TrackStrokeThickness(), 1);
    EXPECT_EQ(Page->lblStrokeMax->text(), "(max 4)");
    Page->editStrokeThickness->setValue(4);
    EXPECT_EQ(Group.TrackStrokeThickness(), 4);
}

TEST_F(TrackSettingsPage, DistanceAndIntervalAreStoredAsSet) {
    // The fixture sets no radius: 250 is what shows while nothing is stored.
    EXPECT_EQ(Page->tbWptCircleRadius->value(), 250);
    EXPECT_EQ(Page->lblRadius->text(), "250 meter");
    EXPECT_EQ(Page->tbWptCircleRadius->minimum(), 25);
    EXPECT_EQ(Page->tbWptCircleRadius->maximum(), 500);
    Page->tbWptCircleRadius->setValue(300);
    EXPECT_EQ(Group.WptCircleRadius(), 300);
    EXPECT_EQ(Page->lblRadius->text(), "300 meter");
    EXPECT_EQ(Page->editRecordingInterval->maximum(), 15);
    Page->editRecordingInterval->setValue(0);
    EXPECT_EQ(Group.RecordingIntervalMinutes(), 0);
    Page->editRecordingInterval->setValue(15);
    EXPECT_EQ(Group.RecordingIntervalMinutes(), 15);
    EXPECT_TRUE(Group.GetHasChanged());
}

TEST_F(TrackSettingsPage, ThePreviewShowsTheLineInItsColoursAndThickness) {
    // Written straight to the group as ARGB, opaque red and opaque blue, so the page needs the
    // Display() below to pick them up.
    Group.SetTrackFillColor(0xFFFF0000);
    Group.SetTrackStrokeColor(0xFF0000FF);
    Page->Display();
    Page->editLineThickness->setValue(10);
    Page->editStrokeThickness->setValue(3);
    QApplication::processEvents();
    QWidget* preview = Page->rectPreview;
    EXPECT_EQ(preview->height(), 10);
    const QImage image = preview->grab().toImage();
    // With height 10 and outline 3, rows 0-2 are blue, 3-6 red and 7-9 blue; the probes take one
    // row of each band.
    EXPECT_EQ(image.pixelColor(image.width() / 2, 1), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(image.width() / 2, 5), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(image.width() / 2, 8), QColor(Qt::blue));
    EXPECT_EQ(TFrameSettings_RouteSettings::PickerColor(Page->cpFillColor), 0xFFFF0000u);
    const QString dir = qEnvironmentVariable("QFMX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        Area.grab().toImage().save(QDir(dir).filePath("tracksettings.png"));
}
