// The marker info box on a real map control with real shape groups: paging through a cluster,
// the descriptions per layer kind, the auto-hide time, the placement beside the marker, and
// values from layer files kept from changing the HTML.

#include "TestSupport.h"
#include "uECNativeMap.h"
#include "uECShapes.h"
#include "uFrameInfobox.h"
#include "uHTMLText.h"
#include "uMarkerAccess.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A shown 900 x 700 chart layer with a real map filling it. The layer is the map's parent and
// deletes it. The tests also hand the layer to an info box on the stack, declared after the chart:
// the box is then destroyed first and has left its parent by the time the layer deletes its
// children.
struct TChart {
    QWidget Layer; // the chart view's map-controls layer
    TECNativeMap* Map;
    TChart() : Map(new TECNativeMap(&Layer)) {
        Layer.resize(900, 700);
        Map->setGeometry(0, 0, 900, 700);
        // The tests that show a box put their first marker at or near this centre, so it falls
        // within the visible map.
        Map->setCenter(52.37, 4.9);
        Map->SetZoom(12);
        Layer.show();
    }
};

// Gets a shared pointer from the shape's own weak reference, so it joins the existing ownership.
// Building a new shared pointer from the raw one would set up a second owner and delete the shape
// twice. The shape must not be null.
std::shared_ptr<TECShape> Shared(TECShape* aShape) {
    return aShape->WeakRef().lock();
}

// Adds a marker to the group and returns a plain pointer, usable as long as the group keeps the
// marker. Each value is stored under MarkerKey of its field, so the tests and the box must agree
// on that key.
TECShapeMarker* AddMarker(TECShapes& aGroup, double aLat, double aLng, const QString& aName,
                          std::initializer_list<std::pair<TPOIField, QString>> aValues = {}) {
    TECShapeMarker* marker = aGroup.Markers().Add(aLat, aLng);
    marker->SetName(aName);
    for (const auto& [field, value] : aValues)
        marker->setProperty(MarkerKey(field), value);
    return marker;
}

} // namespace

TEST(TFrameInfobox, PagesThroughThreeMarkers) {
    TChart chart;
    TECShapes group(TGroupTypeHelper::ToString(TGroupType::gtLocks));
    // The order of this array is the page order: element 0 shows as "1 / 3" and element 2 as "3 /
    // 3".
    TECShapeArray cluster = {Shared(AddMarker(group, 52.37, 4.90, QStringLiteral("Oranjesluizen"))),
                             Shared(AddMarker(group, 52.38, 4.91, QStringLiteral("Schellingwouderbrug"))),
                             Shared(AddMarker(group, 52.39, 4.92, QStringLiteral("Zeeburgersluis")))};
    TFrameInfobox box(&chart.Layer);
    box.SetMap(chart.Map);
    box.ShowInfo(cluster);
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(box.layoutNavigation->isVisible());
    EXPECT_EQ(box.lblNavigation->text(), QStringLiteral("1 / 3"));
    EXPECT_FALSE(box.btnPrevItem->isEnabled());
    EXPECT_TRUE(box.btnNextItem->isEnabled());
    EXPECT_EQ(box.lblTitle->text(), QStringLiteral("Oranjesluizen"));
    // Remembered before paging. The markers lie 0.01 degree apart in both directions, so a box
    // placed anew for each page would have moved.
    const QPoint placed = box.pos();

    box.btnNextItem->click();
    EXPECT_EQ(box.lblNavigation->text(), QStringLiteral("2 / 3"));
    EXPECT_EQ(box.lblTitle->text(), QStringLiteral("Schellingwouderbrug"));
    box.btnNextItem->click();
    EXPECT_EQ(box.lblNavigation->text(), QStringLiteral("3 / 3"));
    EXPECT_EQ(box.lblTitle->text(), QStringLiteral("Zeeburgersluis"));
    // Item() follows the page and gives the very shape from the array, not a copy.
    EXPECT_EQ(box.Item(), cluster[2].get());
    EXPECT_FALSE(box.btnNextItem->isEnabled());
    EXPECT_TRUE(box.btnPrevItem->isEnabled());
    EXPECT_EQ(box.pos(), placed) << "the box keeps the place of the first marker";
    box.btnPrevItem->click();
    EXPECT_EQ(box.lblNavigation->text(), QStringLiteral("2 / 3"));

    // What the user sees: the navigation text in the rendered title bar (dark pixels there).
    QApplication::processEvents();
    // Label text alone does not prove that anything is painted, so the picture is searched for
    // pixels with a grey value below 128 within the navigation label.
    const QImage image = box.grab().toImage();
    const QRect navigation(box.lblNavigation->mapTo(&box, QPoint(0, 0)), box.lblNavigation->size());
    int dark = 0;
    for (int x = navigation.left(); x <= navigation.right(); ++x)
        for (int y = navigation.top(); y <= navigation.bottom(); ++y)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 10);

    // Showing one marker drops the list of the cluster: ItemCount() counts only markers that can
    // be paged through, so it is 0 although a marker is displayed.
    box.ShowInfo(cluster[0]);
    EXPECT_FALSE(box.layoutNavigation->isVisible()) << "a single marker hides the navigation row";
    EXPECT_EQ(box.ItemCount(), 0);

    // The markers of a whole list page the same way; a null list changes nothing.
    box.ShowInfo(&group.Markers());
    EXPECT_EQ(box.lblNavigation->text(), QStringLiteral("1 / 3"));
    // The cast names the list overload. The count stays 3 because a null list leaves the earlier
    // pages in place.
    box.ShowInfo(static_cast<const TECShapeList*>(nullptr));
    EXPECT_EQ(box.ItemCount(), 3);
}

TEST(TFrameInfobox, AutoHideTimeFollowsTheText) {
    TChart chart;
    TECShapes group(TGroupTypeHelper::ToString(TGroupType::gtSlipways));
    TFrameInfobox box(&chart.Layer);
    box.SetMap(chart.Map);
    int closes = 0;
    box.OnClose = [&](TObject*) { ++closes; };
    {
        SCOPED_TRACE("no name and nothing to tell");
        box.ShowInfo(Shared(AddMarker(group, 52.37, 4.9, QString())));
        EXPECT_EQ(box.lblTitle->text(), QStringLiteral("-          "));
        EXPECT_EQ(box.lblBody->HTML(), QStringLiteral("Geen verdere informatie beschikbaar"));
        // Ten seconds, in milliseconds, is what a box with next to no text gets.
        EXPECT_EQ(box.Timer.interval(), 10000);
        EXPECT_TRUE(box.Timer.isActive());
    }
    {
        SCOPED_TRACE("a long text keeps the box open longer");
        const QString comment(150, QLatin1Char('a'));
        box.ShowInfo(Shared(
            AddMarker(group, 52.37, 4.9, QString(20, QLatin1Char('T')), {{TPOIField::fldComment, comment}})));
        // Title and comment together have 20 + 150 = 170 characters, and at 100 ms each that makes
        // 17000 ms, above the 10000 of the short text.
        EXPECT_EQ(box.Timer.interval(), 17000);
    }
    {
        SCOPED_TRACE("without a close button five seconds, whatever the text");
        box.SetHasClose(false);
        box.ShowInfo(Shared(AddMarker(group, 52.37, 4.9, QString(300, QLatin1Char('T')))));
        // At 100 ms a character the 300 characters would give 30000, but without a close button
        // the length plays no part.
        EXPECT_EQ(box.Timer.interval(), 5000);
        EXPECT_FALSE(box.btnClose->isVisible());
    }
    box.SetHasClose(true);
    // Shortens the running time so that the test sees the real timeout without waiting seconds.
    // The timeout has to hide the box, drop its marker and call OnClose once.
    box.Timer.setInterval(50);
    box.Timer.start();
    ASSERT_TRUE(WaitFor([&] { return closes == 1; }));
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.Item(), nullptr);
}

TEST(TFrameInfobox, DescriptionsOfSlipwaysAndFuelStations) {
    TECShapes slipways(TGroupTypeHelper::ToString(TGroupType::gtSlipways));
    TECShapes fuel(TGroupTypeHelper::ToString(TGroupType::gtFuelStations));
    // Output of each call: the length of the longest line. One variable goes through all cases, so
    // the last check would catch a value that a call left standing.
    int maxLine = 0;
    {
        SCOPED_TRACE("free slipway with a two-line comment");
        TECShapeMarker* slipway =
            AddMarker(slipways, 52, 5, QStringLiteral("Helling"),
                      {{TPOIField::fldFee, QStringLiteral("0")},
                       {TPOIField::fldComment, QStringLiteral("Smal\r\nAlleen bij hoog water")}});
        // Fee "0" reads as free, and the carriage return with line feed in the comment becomes one
        // break, not two. The longest line counts 21 characters, "Alleen bij hoog water"; the
        // lines are not added up.
        const QString text = TFrameInfobox::InfoboxDescription(TGroupType::gtSlipways, slipway, maxLine);
        EXPECT_EQ(text,
                  MarkerKey(TPOIField::fldFee) + QStringLiteral(": gratis<br>Smal<br>Alleen bij hoog water"));
        EXPECT_EQ(maxLine, QStringLiteral("Alleen bij hoog water").size());
    }
    {
        SCOPED_TRACE("paid slipway");
        TECShapeMarker* slipway =
            AddMarker(slipways, 52, 5, QString(), {{TPOIField::fldFee, QStringLiteral("5")}});
        // With no comment stored, the fee line is the last thing in the text. A fee other than "0"
        // only says that payment is due; the amount 5 is not shown.
        EXPECT_TRUE(TFrameInfobox::InfoboxDescription(TGroupType::gtSlipways, slipway, maxLine)
                        .endsWith(QStringLiteral(": betalen")));
    }
    {
        SCOPED_TRACE("a fuel station selling diesel and LPG");
        TECShapeMarker* station = AddMarker(fuel, 52, 5, QStringLiteral("Bunker"),
                                            {{TPOIField::fldO_brandstof_diesel, QStringLiteral("1")},
                                             {TPOIField::fldO_brandstof_lpg, QStringLiteral("1")},
                                             {TPOIField::fldO_brandstof_octane_95, QStringLiteral("0")}});
        // Only the fuels with value "1" are listed, so the octane 95 field with "0" leaves neither
        // a name nor a separator behind.
        const QString text = TFrameInfobox::InfoboxDescription(TGroupType::gtFuelStations, station, maxLine);
        EXPECT_EQ(text, MarkerKey(TPOIField::fldO_brandstof_diesel) + QStringLiteral(" \u25CF ") +
                            MarkerKey(TPOIField::fldO_brandstof_lpg));
    }
    {
        SCOPED_TRACE("another kind and no shape give nothing");
        EXPECT_TRUE(TFrameInfobox::InfoboxDescription(TGroupType::gtLocks, nullptr, maxLine).isEmpty());
        EXPECT_EQ(maxLine, 0);
    }
}

TEST(TFrameInfobox, ValuesFromLayerFilesDoNotChangeTheHTML) {
    TChart chart;
    TECShapes group(TGroupTypeHelper::ToString(TGroupType::gtHarbours));
    TFrameInfobox box(&chart.Layer);
    box.SetMap(chart.Map);
    box.ShowInfo(Shared(AddMarker(group, 52.37, 4.9, QStringLiteral("<b>Haven</b>"),
                                  {{TPOIField::fldAdres, QStringLiteral("<img src=x onerror=1>Kade 1")},
                                   {TPOIField::fldTelefoon, QStringLiteral("020 & co")}})));
    // The title goes to the label unescaped, which works only because the label takes plain text.
    // With a rich text format the tags of the name would be rendered and vanish from view.
    EXPECT_EQ(box.lblTitle->textFormat(), Qt::PlainText);
    EXPECT_EQ(box.lblTitle->text(), QStringLiteral("<b>Haven</b>"));
    const QString body = box.lblBody->HTML();
    EXPECT_FALSE(body.contains(QStringLiteral("<img")));
    EXPECT_TRUE(body.contains(QStringLiteral("&lt;img src=x onerror=1&gt;Kade 1")));
    EXPECT_TRUE(body.contains(QStringLiteral("020 &amp; co")));
    // This break is the box's own markup between the two fields. Values must therefore be escaped
    // one by one before they are joined; escaping the finished body would turn the break into
    // visible text.
    EXPECT_TRUE(body.contains(QStringLiteral("<br>")));
}

TEST(TFrameInfobox, TheCloseButtonStaysWhollyInTheBoxWhateverTheName) {
    TChart chart;
    TECShapes group(TGroupTypeHelper::ToString(TGroupType::gtLocks));
    TFrameInfobox box(&chart.Layer);
    box.SetMap(chart.Map);
    // With the route and More buttons, as on the chart; these markers have no further
    // information, so the content hides More before the options show it again.
    box.OnRoute = [](TObject*, TECShapeMarker*) {};
    // The options are set once, while the same box shows every name in turn, so its size must
    // follow each new title.
    box.SetHasMore(true);
    const QString cases[] = {
        QStringLiteral("Sluis"), QStringLiteral("Prinses Margrietsluis Lemmer"),
        QStringLiteral("Schutsluis Kornwerderzand in de Afsluitdijk, Waddenzijde"),
        QString(120, QLatin1Char('W')), // wider than the chart
    };
    for (const QString& name : cases) {
        SCOPED_TRACE(name.toStdString());
        box.ShowInfo(Shared(AddMarker(group, 52.37, 4.9, name)));
        ASSERT_TRUE(box.isVisible());
        // Runs the pending layouts at once, the box first and then the title bar inside it.
        // Otherwise the widths below could still belong to the previous name.
        box.layout()->activate();
        box.rectTop->layout()->activate();
        // Leaves 8 pixels free on either side of the layer: 900 - 16 = 884 at most. The row of 120
        // letters would be wider, so the title has to give way rather than the button.
        EXPECT_LE(box.width(), chart.Layer.width() - 16);
        // A name that fits beside the buttons is shown whole.
        const int nameWidth = box.lblTitle->fontMetrics().horizontalAdvance(name);
        // Names of 500 pixels or more may be cut short, so only narrower ones must fit whole.
        if (nameWidth < 500) {
            EXPECT_GE(box.lblTitle->contentsRect().width(), nameWidth)
                << box.width() << " " << box.lblTitle->width() << " " << box.lblTitle->font().pixelSize();
        }
        // Mapped to the box's coordinates, because the button's own position is relative to its
        // direct parent.
        const QRect close(box.btnClose->mapTo(&box, QPoint(0, 0)), box.btnClose->size());
        EXPECT_TRUE(box.rect().contains(close)) << close.x() << "+" << close.width() << " in " << box.width();
        // The cross is drawn: dark pixels in the button's square of the box's own picture.
        const QImage shot = box.grab().toImage();
        int dark = 0;
        // The column is limited to the last one of the picture, as reading a pixel outside an
        // image is invalid.
        for (int y = close.top(); y <= close.bottom(); ++y)
            for (int x = close.left(); x <= std::min(close.right(), shot.width() - 1); ++x)
                dark += qGray(shot.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(dark, 4);
    }
}

TEST(TFrameInfobox, RouteButtonAndInspection) {
    TChart chart;
    TECShapes group(TGroupTypeHelper::ToString(TGroupType::gtLocks));
    TECShapeMarker* marker = AddMarker(group, 52.37, 4.9, QStringLiteral("Sluis"));
    TFrameInfobox box(&chart.Layer);
    box.SetMap(chart.Map);
    box.ShowInfo(Shared(marker));
    EXPECT_FALSE(box.btnRoute->isVisible()) << "no route button without a route handler";
    TECShapeMarker* routed = nullptr;
    box.OnRoute = [&](TObject*, TECShapeMarker* aMarker) { routed = aMarker; };
    // The route image depends on two switches: 2 when adding to a route is on, and 1 once route
    // requests are disabled below.
    box.SetEnableAddToRoute(true);
    EXPECT_EQ(box.RouteImageIndex(), 2);
    // Shown again because the first display took place without a handler and left the route button
    // hidden.
    box.ShowInfo(Shared(marker));
    EXPECT_TRUE(box.btnRoute->isVisible());
    box.btnRoute->click();
    EXPECT_EQ(routed, marker);
    EXPECT_FALSE(box.isVisible()) << "planning a route hides the box";
    box.SetEnableRouteRequest(false);
    EXPECT_FALSE(box.btnRoute->isEnabled());
    EXPECT_EQ(box.RouteImageIndex(), 1);
}

TEST(TFrameInfobox, MarkerRemovedWhileShownIsNotTouched) {
    TChart chart;
    // Held by pointer so that the group, and the marker with it, can be destroyed while the box is
    // still showing.
    auto group = std::make_unique<TECShapes>(TGroupTypeHelper::ToString(TGroupType::gtLocks));
    TFrameInfobox box(&chart.Layer);
    box.SetMap(chart.Map);
    // The shared pointer made here is gone at the end of the statement, so from then on only the
    // group keeps the marker alive.
    box.ShowInfo(Shared(AddMarker(*group, 52.37, 4.9, QStringLiteral("Weg"))));
    ASSERT_NE(box.Item(), nullptr);
    group.reset();
    // The box must not own the marker it shows: once the group is gone, Item() gives null instead
    // of a stale pointer.
    EXPECT_EQ(box.Item(), nullptr);
    box.UpdateLanguage(); // redisplays nothing, touches nothing
    box.HideBox();
    EXPECT_FALSE(box.isVisible());
}

TEST(TFrameInfoboxCustom, OffsetKeepsTheBoxInsideTheChart) {
    // X and Y are the marker's place, and the offsets are what is added to it for the box's
    // corner. At the right edge 700 + 300 = 1000 exceeds 800, so the offset is the full width,
    // -300. At the bottom 600 + 150 = 750 exceeds 700, giving -150. Near the corner 8 - 2 = 6 and
    // 8 - 3 = 5. In the last case 490 + 300 = 790 still fits.
    const struct {
        const char* Why;
        int X, Y;
        int OffsetX, OffsetY;
    } cases[] = {
        {"room enough: the corner goes to the marker", 100, 100, 0, 0},
        {"at the right edge the box flips to the left", 700, 100, -300, 0},
        {"at the bottom the box goes above the marker", 100, 600, 0, -150},
        {"near the top left it is pushed to 8 pixels from both edges", 2, 3, 6, 5},
        {"just fits at the right: no flip", 490, 100, 0, 0},
    };
    // Parent 800 x 700, box 300 x 150.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        int ox = 0, oy = 0;
        TFrameInfoboxCustom::DetermineOffsetIn(c.X, c.Y, 300, 150, 800, 700, ox, oy);
        EXPECT_EQ(ox, c.OffsetX);
        EXPECT_EQ(oy, c.OffsetY);
    }
    int ox = 0, oy = 0;
    // A box wider than the space on both sides: flipped left, then the left margin wins.
    TFrameInfoboxCustom::DetermineOffsetIn(100, 100, 500, 150, 550, 700, ox, oy);
    // 100 + 500 = 600 exceeds 550, so the box flips to 100 - 500 = -400. That lies left of the
    // margin, and the offset becomes -92, which puts the corner at 8.
    EXPECT_EQ(ox, 8 - 100);
}

TEST(TFrameInfoboxCustom, LineHelpers) {
    // The pair of carriage return and line feed has to be handled as one break before the single
    // characters, or "a" and "b" would end up two breaks apart.
    EXPECT_EQ(CleanLineBreaks(QStringLiteral("a\r\nb\rc\nd")), QStringLiteral("a<br>b<br>c<br>d"));
    // The pieces between the breaks have 2, 4 and 1 characters; the break tags themselves do not
    // count.
    EXPECT_EQ(GetMaxLineLength(QStringLiteral("ab<br>abcd<br>a")), 4);
    EXPECT_EQ(GetMaxLineLength(QString()), 0);
}

TEST(TFrameInfoboxCustom, NoMapShowsNoInformation) {
    QWidget layer;
    TECShapes group(TGroupTypeHelper::ToString(TGroupType::gtLocks));
    TFrameInfobox box(&layer);
    // SetMap was not called, so even a valid marker is refused: the title says there is no
    // information and no item is kept.
    box.ShowInfo(Shared(AddMarker(group, 52, 5, QStringLiteral("Sluis"))));
    EXPECT_EQ(box.lblTitle->text(), QStringLiteral("Geen informatie"));
    EXPECT_EQ(box.Item(), nullptr);
}
