// Property rows stacked in a real scroll box: what each row shows for a marker's fields,
// links that only open web and mail addresses, HTML values that cannot inject markup, and the
// small map that shares the main chart's tile cache.

#include "TestSupport.h"
#include "uECNativeMap.h"
#include "uECShapes.h"
#include "uHTMLText.h"
#include "uPropGroupHeader.h"
#include "uPropViewer.h"
#include "uPropViewerMap.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test builds its own stack: a vertical layout without margins inside a 400 by 600 scroll
// area, plus one lock marker that serves as the data source. A test first stores a field on the
// marker, then hands the box and the marker to a static factory of a row class, and reads the
// widgets of the returned row back. A factory reads the field while it makes the row, so the value
// has to be set before the call. Pixel and height checks also need the scroll area shown and the
// events processed, because layouts settle only then.
struct TStack {
    QScrollArea Scroll;
    QWidget* Box;
    TECShapes Group{TGroupTypeHelper::ToString(TGroupType::gtLocks)};
    TECShapeMarker* Marker;
    TStack() : Box(new QWidget) {
        auto* layout = new QVBoxLayout(Box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The scroll area takes ownership of the box here, so the box and the rows in it go with
        // the stack. The layout is set before this call, as QScrollArea requires for its widget to
        // be sized properly.
        Scroll.setWidget(Box);
        // Lets the box follow the viewport instead of its own size hint. Without it a filling
        // filler would have no spare height to take.
        Scroll.setWidgetResizable(true);
        Scroll.resize(400, 600);
        Marker = Group.Markers().Add(52.09, 5.12);
        Marker->SetName(QStringLiteral("Sluis"));
    }
    // Stores the value under the key that MarkerKey gives for the field. Storing an empty string
    // still makes the marker carry the field, which is different from never calling this.
    void Set(TPOIField aField, const QString& aValue) { Marker->setProperty(MarkerKey(aField), aValue); }
};

} // namespace

TEST(TPropViewer, ValuesOfMarkerFields) {
    const struct {
        const char* Why;
        TPOIField Field;
        const char* Value;
        const char* Shown;
        const char* Target;
    } cases[] = {
        {"a plain value is shown as it is", TPOIField::fldTelefoon, "0294 123456", "0294 123456", ""},
        {"a VHF channel 0 means none", TPOIField::fldMarifoonkanaal, "0", "-", ""},
        {"a VHF channel", TPOIField::fldMarifoonkanaal, "20", "20", ""},
        {"a lock depth loses its leading minus", TPOIField::fldSluis_max_diepte, "-3.5", "3.5", ""},
        {"other fields keep a leading minus", TPOIField::fldTelefoon, "-3", "-3", ""},
        {"a fee of 0 is free", TPOIField::fldFee, "0", "gratis", ""},
        {"a web address without scheme gets http and shows itself", TPOIField::fldWeb, "www.haven.nl",
         "www.haven.nl", "http://www.haven.nl"},
        {"an e-mail address becomes a mailto link", TPOIField::fldEmail, "info@haven.nl", "info@haven.nl",
         "mailto:info@haven.nl"},
        {"markup in a value stays text", TPOIField::fldTelefoon, "<b>1</b>", "<b>1</b>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        // A new marker for each case, so that a field set by one case cannot show up in the next.
        TStack stack;
        stack.Set(c.Field, QString::fromUtf8(c.Value));
        TPropViewer* row = TPropViewer::AddText(stack.Box, stack.Marker, c.Field);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->lblKey->text(), MarkerKey(c.Field));
        EXPECT_EQ(row->lblValue->text(), QString::fromUtf8(c.Shown));
        // QLabel would guess rich text for "<b>1</b>" in its automatic mode, while text() returns
        // the same string either way. Only the format proves that the tags are shown as
        // characters.
        EXPECT_EQ(row->lblValue->textFormat(), Qt::PlainText);
        // An empty target in the table stands for "not a link".
        EXPECT_EQ(row->IsLink(), *c.Target != 0);
        EXPECT_EQ(row->LinkTarget(), QString::fromUtf8(c.Target));
    }
    TStack stack;
    EXPECT_EQ(TPropViewer::AddText(stack.Box, stack.Marker, TPOIField::fldTelefoon), nullptr)
        << "no value, no row";
    EXPECT_EQ(TPropViewer::AddText(stack.Box, nullptr, TPOIField::fldTelefoon), nullptr);
    // The overload that takes a key and a value makes a row even for a null string and shows a
    // dash, whereas a marker without the field gives no row.
    EXPECT_EQ(TPropViewer::AddText(stack.Box, QStringLiteral("Naam"), QString())->Value(),
              QStringLiteral("-"));
    EXPECT_EQ(TPropViewer::AddText(nullptr, QStringLiteral("Naam"), QStringLiteral("x")), nullptr);
}

TEST(TPropViewer, LinkTextAndTarget) {
    TStack stack;
    stack.Set(TPOIField::fldWeb, QStringLiteral("https://haven.nl/boeken"));
    TPropViewer* row =
        TPropViewer::AddText(stack.Box, stack.Marker, TPOIField::fldWeb, QStringLiteral("Boek een plek"));
    EXPECT_EQ(row->lblValue->text(), QStringLiteral("Boek een plek"));
    EXPECT_EQ(row->LinkTarget(), QStringLiteral("https://haven.nl/boeken"));
    EXPECT_EQ(row->lblValue->cursor().shape(), Qt::PointingHandCursor);
    // A value that looks like a link but names no host is refused by the desktop hand-over.
    row->SetValue(QStringLiteral("http://|leeg"));
    // Being a link and being opened are two separate decisions: the http scheme is enough for
    // IsLink, but DoHyperClick still returns false for this address.
    EXPECT_TRUE(row->IsLink());
    EXPECT_FALSE(row->DoHyperClick());
    // The row was a link until now, so this also shows that SetValue decides the link state afresh
    // for each value.
    row->SetValue(QStringLiteral("file:///etc/passwd"));
    EXPECT_FALSE(row->IsLink()) << "only http, https and mailto values are links";
    EXPECT_FALSE(row->DoHyperClick());
}

TEST(TPropViewer, BooleanRows) {
    const struct {
        const char* Why;
        const char* Value;
        bool AsText;
        TPropState State;
        const char* Shown;
    } cases[] = {
        {"true", "true", false, TPropState::stTRUE, ""},
        {"one", "1", false, TPropState::stTRUE, ""},
        {"minus one", "-1", false, TPropState::stTRUE, ""},
        {"zero", "0", false, TPropState::stFALSE, ""},
        {"an empty value the marker carries", "", false, TPropState::stFALSE, ""},
        {"a capital T is no boolean here", "True", false, TPropState::stFALSE, "[fout]"},
        {"as text yes", "true", true, TPropState::stTRUE, "Ja"},
        {"as text, a bad value reads no", "ja", true, TPropState::stFALSE, "Nee"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TStack stack;
        stack.Set(TPOIField::fldFee, QString::fromUtf8(c.Value));
        TPropViewer* row =
            TPropViewer::AddBoolean(stack.Box, stack.Marker, TPOIField::fldFee, QString(), c.AsText);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->State(), c.State);
        EXPECT_EQ(row->lblValue->text(), QString::fromUtf8(c.Shown));
        // The stack is never shown here, so isVisible would be false for every widget. isHidden
        // tells what the row itself has hidden.
        EXPECT_EQ(row->layoutGlyph->isHidden(), c.AsText);
        // In glyph mode the true and false images exclude each other. The value "True" shows the
        // false image together with "[fout]", so bad input can be told from a real "0".
        if (!c.AsText) {
            EXPECT_EQ(row->imgTRUE->isHidden(), c.State != TPropState::stTRUE);
            EXPECT_EQ(row->imgFALSE->isHidden(), c.State != TPropState::stFALSE);
        }
    }
    TStack stack;
    // Nothing was stored on this marker. Compare the empty value in the table, which does give a
    // row, in the false state.
    EXPECT_EQ(TPropViewer::AddBoolean(stack.Box, stack.Marker, TPOIField::fldFee, QString(), false), nullptr)
        << "a field the marker does not carry gives no row";
}

TEST(TPropViewerHTML, ValueIsSanitised) {
    TStack stack;
    stack.Set(TPOIField::fldComment,
              QStringLiteral("<b>Let op</b><br><img src=\"/etc/x.png\"><a href=\"javascript:x()\">klik</a>"
                             "<a href=\"https://haven.nl\">site</a>"));
    TPropViewerHTML* row = TPropViewerHTML::AddText(stack.Box, stack.Marker, TPOIField::fldComment);
    const QString html = row->lblValue->HTML();
    EXPECT_TRUE(html.startsWith(QStringLiteral("<b>Let op</b><br>")));
    // This looks for the raw tag only, so it holds whether the sanitiser drops the tag or escapes
    // it.
    EXPECT_FALSE(html.contains(QStringLiteral("<img")));
    EXPECT_FALSE(html.contains(QStringLiteral("<a href=\"javascript")));
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"https://haven.nl\">site</a>")));
    // Unlike TPropViewer, which returns null when it gets no marker.
    EXPECT_NE(TPropViewerHTML::AddText(stack.Box, nullptr, TPOIField::fldComment), nullptr)
        << "the row exists even without a marker";
}

TEST(TPropRows, NamesStackingAndLook) {
    TStack stack;
    TPropGroupHeader* first = TPropGroupHeader::AddText(stack.Box, QStringLiteral("Algemeen"));
    TPropViewer* row =
        TPropViewer::AddText(stack.Box, QStringLiteral("Naam"), QStringLiteral("Oranjesluizen"));
    TPropGroupHeader* second = TPropGroupHeader::AddText(stack.Box, QStringLiteral("Contact"));
    TpropFiller* spacer = TpropFiller::Add(stack.Box, false);
    TpropFiller* rest = TpropFiller::Add(stack.Box, true);
    // Numbers run per class: the second header is 2 although a value row was added between the
    // two.
    EXPECT_EQ(first->objectName(), QStringLiteral("PropGroupHeader1"));
    EXPECT_EQ(second->objectName(), QStringLiteral("PropGroupHeader2"));
    EXPECT_EQ(row->objectName(), QStringLiteral("PropViewer1"));
    EXPECT_EQ(spacer->objectName(), QStringLiteral("PropFiller1"));
    EXPECT_EQ(rest->objectName(), QStringLiteral("PropFiller2"));
    EXPECT_EQ(TPropGroupHeader::AddText(nullptr, QStringLiteral("x")), nullptr);
    EXPECT_FALSE(first->btnExpand->isVisible());

    stack.Scroll.show();
    QApplication::processEvents();
    // Rows stack in creation order; the filling filler takes the rest of the box.
    EXPECT_LT(first->y(), row->y());
    EXPECT_LT(row->y(), second->y());
    // A filler that does not fill has a fixed height of 20. The other one gets what the rest
    // leaves of the 600 high area, hence the loose lower bound below.
    EXPECT_EQ(spacer->height(), 20);
    EXPECT_GT(rest->height(), 300);
    // The key column is a quarter of the row, in Alice blue; the header fades from grey.
    EXPECT_EQ(row->layoutLeft->width(), std::lround(row->width() * 0.25));
    const QImage rowImage = row->grab().toImage();
    // Three pixels from the left and near the bottom edge, inside the key column but away from its
    // text.
    EXPECT_EQ(rowImage.pixelColor(3, row->height() - 2), QColor(0xF0, 0xF8, 0xFF));
    const QImage headerImage = first->grab().toImage();
    // Bounds instead of exact colours, since the grey changes with the position along the header:
    // darker at the left edge, nearly white at the right.
    EXPECT_LT(headerImage.pixelColor(1, 10).red(), 200);
    EXPECT_GT(headerImage.pixelColor(first->width() - 2, 18).red(), 240);
    EXPECT_EQ(first->lblTitle->text(), QStringLiteral("Algemeen"));
    EXPECT_EQ(first->lblIcons->font().family(), QStringLiteral("Tidelore Dingbats"));

    // A long value grows its row.
    const int oneLine = row->height();
    row->SetValue(QString(40, QLatin1Char('w')) + QLatin1Char(' ') + QString(40, QLatin1Char('w')) +
                  QLatin1Char(' ') + QString(40, QLatin1Char('w')));
    // The new height is only there after the layout has handled its events.
    QApplication::processEvents();
    EXPECT_GT(row->height(), oneLine);
}

TEST(TPropViewerMap, SharesTheMainChartsTileCache) {
    TTempDir cache;
    TECNativeMap main;
    main.SetLocalCache(cache.Path());
    main.SetOnlyLocal(true); // the tests stay off the network
    // The source is shared by the whole class and the lambda refers to a local map, so it is
    // cleared at the end of the test. The stack is declared after the map and the cache folder, so
    // its rows are destroyed before them.
    TPropViewerMap::SetMainMapSource([&main] { return &main; });
    TStack stack;
    // The refused call uses up no number: the row made next is still PropViewerMap1.
    EXPECT_EQ(TPropViewerMap::AddMap(stack.Box, nullptr), nullptr);
    TPropViewerMap* row = TPropViewerMap::AddMap(stack.Box, stack.Marker);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->objectName(), QStringLiteral("PropViewerMap1"));
    EXPECT_EQ(row->Map->LocalCache(), cache.Path());
    EXPECT_EQ(row->Map->TileServer(), TTileServer::tsArcGisWorldImagery);
    // Taken over from the main map, which was set to local only before the row was made.
    EXPECT_TRUE(row->Map->OnlyLocal());
    EXPECT_EQ(row->Map->Zoom(), 15);
    EXPECT_EQ(row->MapSize(), TMapSize::msNormal);
    EXPECT_EQ(row->height(), 300);
    row->SetMapSize(TMapSize::msSmall);
    EXPECT_EQ(row->height(), 200);
    // Back to 300 high, the height from which the collapse below has to start.
    row->SetMapSize(TMapSize::msNormal);

    // The header collapses and expands the map row with an animation.
    TPropGroupHeader* header = TPropGroupHeader::AddText(stack.Box, QStringLiteral("Kaart"));
    header->SetExpansion(row);
    // The expand button stays hidden until a header has a row to expand.
    EXPECT_FALSE(header->btnExpand->isHidden());
    EXPECT_TRUE(header->Expanded());
    header->btnExpand->click();
    EXPECT_FALSE(header->Expanded());
    EXPECT_EQ(row->aniHide.startValue().toInt(), 300);
    EXPECT_EQ(row->aniHide.duration(), 200);
    // The header's state flips at the click, but the height follows over 200 ms. Waiting for 0
    // makes the second click start from a fully collapsed row.
    ASSERT_TRUE(WaitFor([&] { return row->height() == 0; }));
    header->btnExpand->click();
    ASSERT_TRUE(WaitFor([&] { return row->height() == 300; }));

    EXPECT_TRUE(row->Map->Active());
    row->StopMap();
    // The second call checks that stopping a stopped map does no harm.
    row->StopMap();
    EXPECT_TRUE(row->MapStopped());
    EXPECT_FALSE(row->Map->Active());
    TPropViewerMap::SetMainMapSource(nullptr);
}
