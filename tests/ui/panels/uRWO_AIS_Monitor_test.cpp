// The AIS log viewer's window on the offscreen platform: the drawn rows and their heights and
// indents, the statistics chart, keeping the chronological list at its bottom, the filters,
// the search messages, Clear, and a viewer closed while a value was on its way to it.
#include "uRWO_AIS_Monitor.h"

#include "TestSupport.h"
#include "uAISLogDecoder.h"
#include "uAISLogRowView.h"
#include "uAISLogRows.h"
#include "uAISLogTypes.h"
#include "uAISStatsBarChart.h"
#include "uRWOSubscriptionManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include <cstring>
#include <thread>

namespace {

TAISMsg_1 ClassA(std::int32_t aMMSI) {
    TAISMsg_1 m{};
    m.msgid = 1;
    m.userid = aMMSI;
    m.sog = 55;
    m.latitude = 52 * 600000;
    m.longitude = 4 * 600000;
    m.cog = 900;
    m.true_heading = 91;
    return m;
}

void Send(TFormAISLogViewer& aViewer, std::int32_t aMMSI, const char* aKey = "ais_1_vdm") {
    aViewer.Subscriber().UpdateData(QString::fromLatin1(aKey), 2, TValue::From(ClassA(aMMSI)), 45000.25);
}

void SendBase(TFormAISLogViewer& aViewer, std::int32_t aMMSI) {
    TAISMsg_4 m{};
    m.userid = aMMSI;
    aViewer.Subscriber().UpdateData(QStringLiteral("ais_4_vdm"), 2, TValue::From(m), 45000.25);
}

QImage Picture(QWidget& aWidget) {
    QApplication::processEvents();
    return aWidget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The left-most column in the band of rows [aTop, aBottom) holding a dark (text) pixel.
int FirstDarkColumn(const QImage& aImage, int aTop, int aBottom) {
    for (int x = 0; x < aImage.width(); ++x)
        for (int y = aTop; y < aBottom; ++y)
            if (qGray(aImage.pixel(x, y)) < 100)
                return x;
    return -1;
}

struct TViewer {
    TRWOSubscriptionManager Manager;
    TFormAISLogViewer* Viewer;
    TViewer() : Viewer(new TFormAISLogViewer(nullptr, &Manager)) {
        Viewer->resize(1400, 900);
        Viewer->show();
        QApplication::processEvents();
    }
    ~TViewer() { delete Viewer; }
    TAISLogRowView& Log() { return *Viewer->fListLog; }
    TAISLogRowView& Grouped() { return *Viewer->fListGroupedLog; }
};

} // namespace

TEST(AISLogViewer, ChronologicalRowsAreDrawnInTheirColoursAndHeights) {
    TViewer v;
    Send(*v.Viewer, 244123456);
    SendBase(*v.Viewer, 2442000);
    ASSERT_EQ(v.Log().RowCount(), 2);
    // A one-line body gives the smallest row; it is at least 52 high.
    const TAISLogListItem rows;
    EXPECT_GE(rows.CalcItemHeight(1), 52);
    EXPECT_EQ(rows.CalcItemHeight(0), rows.CalcItemHeight(1));
    EXPECT_EQ(v.Log().RowHeight(1), static_cast<int>(std::ceil(rows.CalcItemHeight(1))));
    EXPECT_GT(v.Log().RowHeight(0), v.Log().RowHeight(1)); // three body lines
    EXPECT_EQ(v.Log().RowTop(1), v.Log().RowHeight(0));

    const QImage image = Picture(*v.Log().viewport());
    const int baseTop = v.Log().RowTop(1);
    // Fills in the entry's colour: type 1 on VDM, type 4 on VDM; the frame in light grey, except
    // the selected newest row, which the list scrolled to, framed in blue.
    EXPECT_EQ(image.pixel(image.width() - 20, v.Log().RowHeight(0) - 4), 0xFFE8F4FFu);
    EXPECT_EQ(image.pixel(image.width() - 20, baseTop + 4), 0xFFF3E5F5u);
    EXPECT_EQ(image.pixel(image.width() / 2, 0), 0xFFD0D0D0u);
    EXPECT_EQ(v.Log().SelectedRow(), 1);
    EXPECT_EQ(image.pixel(image.width() / 2, baseTop), 0xFF2D7FF9u);
    // The header and the body are written from 8 pixels in.
    const int x = FirstDarkColumn(image, 8, 24);
    EXPECT_GE(x, 8);
    EXPECT_LE(x, 10);
}

TEST(AISLogViewer, GroupedRowsAreIndentedByLevel) {
    TViewer v;
    Send(*v.Viewer, 244123456);
    v.Viewer->fTabs->setCurrentIndex(1);
    QApplication::processEvents();
    ASSERT_EQ(v.Grouped().RowCount(), 3);
    EXPECT_GE(v.Grouped().RowHeight(0), 34);
    EXPECT_GE(v.Grouped().RowHeight(1), 30);
    EXPECT_GE(v.Grouped().RowHeight(2), 46);

    const QImage image = Picture(*v.Grouped().viewport());
    const auto band = [&](int aRow) {
        return FirstDarkColumn(image, v.Grouped().RowTop(aRow) + 6,
                               v.Grouped().RowTop(aRow) + v.Grouped().RowHeight(aRow) - 6);
    };
    const int mmsi = band(0);
    // Both headers begin with "[-] ": the same glyph, 18 further right.
    EXPECT_EQ(band(1) - mmsi, TAISGroupedRowListItem::cMessageIndent);
    // The entry row's header begins with a digit; its text starts 36 in from the MMSI header's.
    EXPECT_NEAR(band(2) - mmsi, TAISGroupedRowListItem::cItemIndent, 2);
    EXPECT_EQ(image.pixel(image.width() - 20, v.Grouped().RowTop(0) + 4), 0xFFE6EEF8u);
    EXPECT_EQ(image.pixel(image.width() - 20, v.Grouped().RowTop(1) + 4), 0xFFF2F4F7u);
    EXPECT_EQ(image.pixel(image.width() - 20, v.Grouped().RowTop(2) + 4), 0xFFE8F4FFu);
}

TEST(AISLogViewer, ChartShowsBarsScaledToTheLargestCount) {
    TAISStatsBarChart chart;
    chart.resize(264, 120);
    QImage empty = Picture(chart);
    // "No AIS data yet" in dim grey in the middle of the area.
    bool grey = false;
    for (int y = 40; y < 80 && !grey; ++y)
        for (int x = 60; x < 200 && !grey; ++x)
            grey = qGray(empty.pixel(x, y)) < 180;
    EXPECT_TRUE(grey);

    const std::map<std::int32_t, std::int32_t> counts{{1, 0}, {5, 5}, {24, 0}};
    chart.UpdateFromDictionary(&counts);
    EXPECT_EQ(chart._MaxCount(), 5);
    const QImage image = Picture(chart);
    // Area from (8, 8) to (256, 96); bars (248 - 42) / 8 = 25.75 wide, 6 apart; full height 70.
    const double w = (248.0 - 42) / 8;
    const auto barCentre = [&](int i) { return static_cast<int>(8 + i * (w + 6) + w / 2); };
    const QRgb barFill = 0xFF6FA8DC;
    EXPECT_EQ(image.pixel(barCentre(4), 96 - 3), barFill);  // type 5: full height
    EXPECT_EQ(image.pixel(barCentre(4), 96 - 68), barFill); // up to 18 below the area's top
    EXPECT_NE(image.pixel(barCentre(4), 96 - 73), barFill);
    for (int i : {0, 1, 2, 3, 5, 6, 7})
        EXPECT_NE(image.pixel(barCentre(i), 96 - 5), barFill) << i;
    // The counts along the top and the types along the bottom, one per bar.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(FirstDarkColumn(image.copy(barCentre(i) - 12, 8, 24, 16), 0, 16), 0);
        EXPECT_GE(FirstDarkColumn(image.copy(barCentre(i) - 12, 100, 24, 18), 0, 18), 0);
    }

    chart.resize(36, 120); // too narrow for a chart area: only the frame
    const QImage frame = Picture(chart);
    EXPECT_EQ(frame.pixel(18, 60), 0xFFF8F8F8u);
}

TEST(AISLogViewer, ListStaysAtTheBottomUnlessTheUserScrolledUp) {
    TViewer v;
    for (int i = 0; i < 40; ++i)
        Send(*v.Viewer, 100 + i);
    EXPECT_EQ(v.Log().SelectedRow(), 39);
    EXPECT_TRUE(v.Log().IsNearBottom());
    v.Log().SelectRow(2); // the user looks at an old row, far above the bottom
    const int position = v.Log().ScrollPosition();
    Send(*v.Viewer, 999);
    EXPECT_EQ(v.Log().SelectedRow(), 2);
    EXPECT_EQ(v.Log().ScrollPosition(), position);
    v.Log().ScrollToBottom();
    Send(*v.Viewer, 1000);
    EXPECT_EQ(v.Log().SelectedRow(), 41);
}

TEST(AISLogViewer, HidingVDOEmptiesBothTabsButNotTheStatistics) {
    TViewer v;
    Send(*v.Viewer, 1, "ais_1_vdo");
    Send(*v.Viewer, 2, "ais_1_vdm");
    v.Viewer->fChkVDO->setChecked(false);
    v.Viewer->fTabs->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(v.Log().RowCount(), 1);
    EXPECT_EQ(v.Grouped().RowCount(), 3);
    EXPECT_TRUE(WaitFor([&] {
        QApplication::processEvents();
        return v.Viewer->fLblStatsTotalValue->text() == QStringLiteral("2");
    }));
    // Arrivals on the hidden transport leave the lists as they are, and the grouped list is
    // laid out again within its coalescing interval when something it shows changed.
    Send(*v.Viewer, 3, "ais_1_vdo");
    EXPECT_FALSE(v.Viewer->Model().GroupedList().IsStale());
    Send(*v.Viewer, 4, "ais_1_vdm");
    EXPECT_TRUE(v.Viewer->Model().GroupedList().IsStale());
    ASSERT_TRUE(WaitFor([&] {
        QApplication::processEvents();
        return v.Grouped().RowCount() == 6;
    }));
    EXPECT_TRUE(WaitFor([&] {
        QApplication::processEvents();
        return v.Viewer->fLblStatsTotalValue->text() == QStringLiteral("4");
    }));
}

TEST(AISLogViewer, SearchNextAfterTheLastMatchSaysSo) {
    TViewer v;
    Send(*v.Viewer, 111);
    Send(*v.Viewer, 222);
    EXPECT_FALSE(v.Viewer->fBtnSearch->isEnabled());
    v.Viewer->fEditSearch->setText(QStringLiteral("MMSI 222"));
    ASSERT_TRUE(v.Viewer->fBtnSearch->isEnabled());
    v.Viewer->fBtnSearch->click();
    EXPECT_EQ(v.Log().SelectedRow(), 1);
    v.Viewer->fBtnSearchNext->click();
    QApplication::processEvents();
    QMessageBox* box = v.Viewer->findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("No more matches found in the visible log."));
    EXPECT_EQ(v.Log().SelectedRow(), 1); // the selection stays
    box->close();
}

TEST(AISLogViewer, ClearEmptiesBothListsAndDisablesTheActions) {
    TViewer v;
    Send(*v.Viewer, 111);
    v.Viewer->fEditSearch->setText(QStringLiteral("111"));
    v.Viewer->fTabs->setCurrentIndex(1);
    QApplication::processEvents();
    ASSERT_TRUE(v.Viewer->fBtnCollapseAllGrouped->isEnabled());
    v.Viewer->fBtnClear->click();
    QApplication::processEvents();
    EXPECT_EQ(v.Log().RowCount(), 0);
    EXPECT_EQ(v.Grouped().RowCount(), 0);
    EXPECT_EQ(v.Log().SelectedRow(), -1);
    EXPECT_TRUE(v.Viewer->fEditSearch->text().isEmpty());
    EXPECT_EQ(v.Viewer->fLblStatsTotalValue->text(), QStringLiteral("0"));
    for (QPushButton* b : {v.Viewer->fBtnClear, v.Viewer->fBtnSearch, v.Viewer->fBtnSearchNext,
                           v.Viewer->fBtnExpandAllGrouped, v.Viewer->fBtnCollapseAllGrouped})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_EQ(v.Viewer->fCmbRetention->currentIndex(), 1);
}

TEST(AISLogViewer, OneViewerThatClosingDestroysWithItsSubscription) {
    TRWOSubscriptionManager manager;
    TFormAISLogViewer* viewer = TFormAISLogViewer::ShowViewer(nullptr, &manager);
    EXPECT_EQ(TFormAISLogViewer::ShowViewer(nullptr, &manager), viewer);
    EXPECT_EQ(manager.SubscriberCount(QStringLiteral("ais_24_vdo")), 1);
    manager.Notify(QStringLiteral("ais_1_vdm"), 1, TValue::From(ClassA(5)), 45000);
    EXPECT_EQ(viewer->Model().Count(), 1);

    // A value from a reader thread is on its way when the window closes.
    std::thread([&] {
        manager.Notify(QStringLiteral("ais_1_vdm"), 1, TValue::From(ClassA(6)), 45000);
    }).join();
    viewer->close();
    ASSERT_TRUE(WaitFor([&] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        return TFormAISLogViewer::Instance() == nullptr;
    }));
    EXPECT_FALSE(manager.HasKey(QStringLiteral("ais_1_vdm")));
    QApplication::processEvents();
}

// The filter panel keeps its width: a type's description that does not fit one line is broken
// over the row's two lines instead of cut off, and every line fits the row.
TEST(AISLogViewer, LongTypeFiltersAreReadWholeInTheirRows) {
    TViewer v;
    QCheckBox* type19 = nullptr;
    for (QCheckBox* box : v.Viewer->fFilterCheckBoxes)
        if (box->property("Tag").toInt() == 19)
            type19 = box;
    ASSERT_NE(type19, nullptr);
    const QString whole = QStringLiteral("19 - ") + AISMessageDescription(19);
    ASSERT_EQ(whole, QStringLiteral("19 - Extended Class B Equipment Position Report"));
    const QStringList lines = type19->text().split(u'\n');
    ASSERT_EQ(lines.size(), 2) << type19->text().toStdString();
    EXPECT_EQ(lines.join(u' '), whole) << "nothing left out";
    const QFontMetrics metrics(type19->font());
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), v.Viewer->fListFilterTypes->viewport()->width() - 20)
            << line.toStdString();
    // In the row's picture (height 30) the text right of the check mark is taller than one
    // line: both lines are drawn inside the row.
    const QImage row = Picture(*type19);
    ASSERT_EQ(row.height(), 30);
    int top = -1, bottom = -1;
    for (int y = 0; y < row.height(); ++y)
        for (int x = 24; x < row.width(); ++x)
            if (qGray(row.pixel(x, y)) < 100) {
                top = top < 0 ? y : top;
                bottom = y;
            }
    ASSERT_GE(top, 0);
    EXPECT_GT(bottom - top + 1, metrics.height()) << "two lines of text";
    // A short one stays on one line.
    EXPECT_FALSE(v.Viewer->fFilterCheckBoxes.front()->text().contains(u'\n'));
}

// The viewer opens as the program opens it: on a screen smaller than its own size (the offscreen
// screen is 800 x 800, as a small laptop's is to the viewer's 1400 x 900) the whole window, its
// filter list too, lies on the screen with room left for the desktop's window frame.
TEST(AISLogViewer, OpensWholeOnAScreenSmallerThanItsSize) {
    TRWOSubscriptionManager manager;
    auto* viewer = new TFormAISLogViewer(nullptr, &manager);
    viewer->show();
    QApplication::processEvents();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LT(area.width(), 1400);
    const QRect window = viewer->frameGeometry();
    EXPECT_TRUE(area.contains(window)) << window.x() << "," << window.y() << " " << window.width() << "x"
                                       << window.height() << " on " << area.width() << "x" << area.height();
    // Room around it for a desktop's title bar and borders, which this platform does not draw.
    EXPECT_TRUE(area.adjusted(10, 20, -10, -10).contains(window));
    const QRect filters(viewer->fListFilterTypes->mapToGlobal(QPoint(0, 0)),
                        viewer->fListFilterTypes->size());
    EXPECT_TRUE(area.contains(filters));
    delete viewer;
}
