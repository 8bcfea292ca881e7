// The operating-times row of the lock and bridge panels, fed from a real marker of a layer
// whose header carries an operating service: the schedule the producer writes for today
// shows in the viewer, the first layout runs only after loading, and a marker without
// schedule gives an empty row.

#include "TestSupport.h"
#include "uECShapes.h"
#include "uGroupSettings.h"
#include "uHTMLText.h"
#include "uMarkerServices.h"
#include "uPropViewerOperatingTimes.h"
#include "uecNativeShapeHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// What the marker layers answer for a marker: operating times through the group's service.
class TLayerAccess : public TMarkerPropertyAccess {
public:
    QString GetPropertyValue(const TECShape& aShape, TPOIField aField) const override {
        return TECShapeHelper::GetPropertyValue(aShape, aField);
    }
};

struct TPanel {
    QWidget Box;
    TECShapes Group{TGroupTypeHelper::ToString(TGroupType::gtLocks)};
    TGroupSettings Settings;
    TECShapeMarker* Marker;
    TPanel() {
        SetMarkerAccess(std::make_unique<TLayerAccess>());
        auto* layout = new QVBoxLayout(&Box);
        layout->setContentsMargins(0, 0, 0, 0);
        Box.resize(420, 500);
        Group.SetData(&Settings);
        Settings.CreateOperatingService()->SetSchedule(
            QStringLiteral("OT1"),
            QStringLiteral(
                R"({"sourcename":"RWS","periods":[)"
                R"({"date":"1 [JANUARY] - 31 [DECEMBER]","rules":[{"day":"ma-zo","time":"06:00 - 22:00"}]}]})"));
        Marker = Group.Markers().Add(52.5, 5.4);
        Marker->setProperty(MarkerKey(TPOIField::fldOperatingTimeID), QStringLiteral("OT1"));
    }
    ~TPanel() {
        Group.SetData(nullptr);
        SetMarkerAccess(nullptr);
    }
};

} // namespace

TEST(TPropertyViewerOperatingTimes, ShowsTheMarkersScheduleAfterItsFirstLayout) {
    TPanel panel;
    TPropertyViewerOperatingTimes* row =
        TPropertyViewerOperatingTimes::AddText(&panel.Box, panel.Marker, TPOIField::fldOperatingTimes);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->objectName(), QStringLiteral("PropertyViewerOperatingTimes1"));
    TFrameOperatingService* frame = row->FrameOperatingService();
    EXPECT_TRUE(frame->ResizeEnabled());
    EXPECT_FALSE(frame->ResizeTimer->isActive()) << "loading itself starts no layout";
    EXPECT_TRUE(frame->rectHeader->isHidden()) << "the panel shows no header bar";
    ASSERT_EQ(frame->ContentBlocks().size(), 2u) << "one period and the source line";
    auto* period = dynamic_cast<TPeriodBlock*>(frame->ContentBlocks()[0]);
    ASSERT_NE(period, nullptr);
    EXPECT_TRUE(period->IsCurrent()) << "a period over the whole year is current today";
    EXPECT_FALSE(period->ShowHeaders()) << "the panel shows no column headings";
    EXPECT_EQ(period->Grid()->Rows().at(0)->col_Time->Text(), QStringLiteral("06:00 - 22:00"));

    // Shown in the panel, the row takes the box's height and lays the column out at its width.
    panel.Box.show();
    EXPECT_TRUE(WaitFor([&] { return period->width() == row->width() - 20 - 8; }));
    EXPECT_GT(row->height(), 300) << "the row fills the rest of the panel";
    const QPoint inBlock = period->mapTo(frame, QPoint(2, period->height() / 2));
    EXPECT_EQ(QColor(frame->grab().toImage().pixel(inBlock)), QColor(0x46, 0x63, 0xCA));

    // The panel's Dutch texts re-label what was built.
    row->GetTranslatableStrings().SetSourceMask(QStringLiteral("Bron: %s"));
    row->Translate();
    auto* source = dynamic_cast<TSourceBlock*>(frame->ContentBlocks()[1]);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->HTMLLabel()->text(), QStringLiteral("Bron: RWS"));
}

TEST(TPropertyViewerOperatingTimes, EmptyRows) {
    TPanel panel;
    TPropertyViewerOperatingTimes* row =
        TPropertyViewerOperatingTimes::AddText(&panel.Box, nullptr, TPOIField::fldOperatingTimes);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->FrameOperatingService()->ContentBlocks().empty());
    EXPECT_TRUE(row->Value().isEmpty());

    panel.Marker->setProperty(MarkerKey(TPOIField::fldOperatingTimeID), QString());
    row = TPropertyViewerOperatingTimes::AddText(&panel.Box, panel.Marker, TPOIField::fldOperatingTimes);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->objectName(), QStringLiteral("PropertyViewerOperatingTimes2"));
    EXPECT_TRUE(row->FrameOperatingService()->ContentBlocks().empty()) << "a marker without schedule";
    EXPECT_EQ(TPropertyViewerOperatingTimes::AddText(nullptr, panel.Marker, TPOIField::fldOperatingTimes),
              nullptr);
}
