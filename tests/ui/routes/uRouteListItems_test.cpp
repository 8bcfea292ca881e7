// A route's row in the route lists, painted offscreen under the program's own font, which is
// sized in pixels: the title is drawn larger than the program's font, as it is meant to be.

#include "uFMX.GraphicsUtils.h"
#include "uRouteListItems.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QListWidget>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// The application font for a while, as the program sets its own (Roboto, 12 pixels).
class TPixelAppFont {
public:
    TPixelAppFont() : fSaved(QApplication::font()) {
        QFont font(QStringLiteral("Roboto"));
        font.setPixelSize(12);
        QApplication::setFont(font);
    }
    ~TPixelAppFont() { QApplication::setFont(fSaved); }

private:
    QFont fSaved;
};

// Qt's complaints while it lives.
class TQtWarnings {
public:
    TQtWarnings() { fPrevious = qInstallMessageHandler(&TQtWarnings::Handle); }
    ~TQtWarnings() { qInstallMessageHandler(fPrevious); }
    static QStringList& Messages() {
        static QStringList messages;
        return messages;
    }

private:
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& aText) { Messages() << aText; }
    QtMessageHandler fPrevious = nullptr;
};

// The leftmost and rightmost columns with dark ink in the rows aTop … aBottom.
std::pair<int, int> InkColumns(const QImage& aImage, int aTop, int aBottom) {
    int left = aImage.width(), right = -1;
    for (int y = std::max(0, aTop); y <= std::min(aBottom, aImage.height() - 1); ++y)
        for (int x = 0; x < aImage.width(); ++x)
            if (QColor(aImage.pixel(x, y)).lightness() < 100) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

} // namespace

TEST(RouteListItems, TheTitleIsDrawnLargerThanThePixelSizedProgramFont) {
    TPixelAppFont appFont;
    TQtWarnings warnings;
    TQtWarnings::Messages().clear();
    QListWidget list;
    list.setItemDelegate(new TRouteItemDelegate(&list));
    list.resize(500, 200);
    const QString title = QStringLiteral("MMMMMMMMMMMMMMMMMMMM");
    list.addItem(title);
    list.show();
    QApplication::processEvents();
    const QImage image = list.viewport()->grab().toImage();

    QFont bold = list.font();
    bold.setBold(true);
    const int plain = QFontMetrics(bold).horizontalAdvance(title);
    const int scaled = QFontMetrics(ScaledFont(bold, 1.1)).horizontalAdvance(title);
    ASSERT_GT(scaled, plain + 10) << "the two sizes can be told apart";
    // The title line, above the detail line.
    const auto [left, right] = InkColumns(image, 0, TRouteItemDelegate::cRowHeight / 2);
    ASSERT_GE(right, left);
    EXPECT_NEAR(right - left + 1, scaled, 4) << "drawn 1.1 times the program's font";
    EXPECT_FALSE(TQtWarnings::Messages().join(u'\n').contains(QStringLiteral("Point size")))
        << TQtWarnings::Messages().join(u'\n').toStdString();
}

// An uploaded row shows its cloud mark, whose hint names it; the same place on a row that is not
// uploaded has neither.
TEST(RouteListItems, TheUploadedMarkIsDrawnAndHintedOnlyOnAnUploadedRow) {
    TPixelAppFont appFont;
    QListWidget list;
    auto* delegate = new TRouteItemDelegate(&list);
    list.setItemDelegate(delegate);
    list.resize(500, 200);
    for (int tag : {1, 0}) {
        auto* item = new QListWidgetItem(QStringLiteral("Vecht"), &list);
        item->setData(cRouteDetailRole, QStringLiteral("Totale afstand: 12 km"));
        item->setData(cRouteTagRole, tag);
    }
    list.show();
    QApplication::processEvents();
    const QImage image = list.viewport()->grab().toImage();

    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    option.font = list.font();
    option.widget = &list;
    const QModelIndex uploaded = list.model()->index(0, 0);
    option.rect = list.visualRect(uploaded);
    const QRect mark = delegate->UploadedMarkRect(option, uploaded);
    ASSERT_FALSE(mark.isEmpty());
    const QPoint centre = mark.center();
    auto drawnInCloudColour = [&](QPoint aAt) {
        const QColor c = image.pixelColor(aAt);
        const QColor want = TRouteItemDelegate::UploadedColor();
        return std::abs(c.red() - want.red()) < 30 && std::abs(c.green() - want.green()) < 30 &&
               std::abs(c.blue() - want.blue()) < 30;
    };
    EXPECT_TRUE(drawnInCloudColour(centre));
    const QPoint below = centre + QPoint(0, TRouteItemDelegate::cRowHeight);
    EXPECT_FALSE(drawnInCloudColour(below));

    QHelpEvent onMark(QEvent::ToolTip, centre, list.viewport()->mapToGlobal(centre));
    EXPECT_TRUE(delegate->helpEvent(&onMark, &list, option, uploaded));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Datum laatst geupload"));
    // The title of the same row has no hint.
    const QPoint title(centre.x() + 40, option.rect.top() + 12);
    QHelpEvent onTitle(QEvent::ToolTip, title, list.viewport()->mapToGlobal(title));
    EXPECT_FALSE(delegate->helpEvent(&onTitle, &list, option, uploaded));

    const QModelIndex plain = list.model()->index(1, 0);
    option.rect = list.visualRect(plain);
    EXPECT_TRUE(delegate->UploadedMarkRect(option, plain).isEmpty());
    QHelpEvent onPlain(QEvent::ToolTip, below, list.viewport()->mapToGlobal(below));
    EXPECT_FALSE(delegate->helpEvent(&onPlain, &list, option, plain));
    QToolTip::hideText();
}
