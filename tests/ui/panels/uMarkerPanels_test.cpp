// The marker panels as the chart view opens them through the content-frame factory: real
// markers in a group of their layer kind, field captions and units from the marker field
// catalogue, and what the user sees in each panel (header strips, group headers and rows in
// order, hidden tabs, the empty-panel text), the harbour panel's remembered page in a real
// settings file, and the log lines of its settings-file errors.

#include "TestSupport.h"
#include "uContentFrameBridge.h"
#include "uContentFrameFactory.h"
#include "uContentFrameGeneral.h"
#include "uContentFrameHarbour.h"
#include "uContentFrameLock.h"
#include "uContentFrameParts.h"
#include "uContentFrameVDJS.h"
#include "uDirectories.h"
#include "uECNativeMap.h"
#include "uECShapes.h"
#include "uGroupSettings.h"
#include "uHTMLText.h"
#include "uIniFile.h"
#include "uLogging.h"
#include "uMarkerAccess.h"
#include "uMarkerLayerAccess.h"
#include "uMarkerPanels.h"
#include "uMarkerUtils.h"
#include "uOperatingServiceBlocks.h"
#include "uOperatingTimes.h"
#include "uPropGroupHeader.h"
#include "uPropViewer.h"
#include "uPropViewerMap.h"
#include "uPropViewerOperatingTimes.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

namespace {

// The field definitions of the marker layers (captions, units, icons), as the program shows
// them; aWithheld names fields that get no definition.
class TCatalogAccess : public TMarkerLayerAccess {
public:
    // Empty by default, so the catalogue then answers for each field. A test fills it through the
    // fixture's Access() before it opens a panel, because the rows are made while the panel is
    // being created.
    std::set<TPOIField> Withheld;

    // Acts as the real layer access except for the fields in Withheld. These come back as nullopt,
    // the same answer a field without a definition gives, so a panel can be tested on that path
    // without changing the shared catalogue.
    std::optional<TFieldDefInfo> FieldDefByName(TPOIField aField) const override {
        if (Withheld.count(aField))
            return std::nullopt;
        return TMarkerLayerAccess::FieldDefByName(aField);
    }
};

// Asks FieldDefs() directly and not the marker access, so a field in Withheld still has its
// caption here. An unknown field gives a null string, which is why tests that filter lines by a
// caption first have to know it is not empty.
QString Caption(TPOIField aField) {
    FieldDefs().UpdateLanguage(); // the case tables are made before the fixtures
    const TFieldDef* def = FieldDefs().FieldDefByName(aField);
    return def ? def->Caption() : QString();
}

// What the user reads in a box, top-down: "# title" for group headers, "key = value" for text
// rows, "key = [ja]"/"key = [nee]" for glyph rows (with any text beside the glyph), "<map>",
// "<html> key = value" and "~" (spacer) / "~~" (filler taking the rest).
QStringList Lines(QWidget* aBox) {
    // Follows the order of the layout and not that of the child list, so the result shows what
    // stands above what. A widget of a class not tested for below leaves no line at all, so a new
    // row class needs its own branch here before a test can notice it.
    QStringList lines;
    QLayout* layout = aBox->layout();
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* w = layout->itemAt(i)->widget();
        // Layout items that hold a spacer or a nested layout have no widget and are passed over.
        if (!w)
            continue;
        if (auto* header = dynamic_cast<TPropGroupHeader*>(w))
            lines << QStringLiteral("# ") + header->lblTitle->text();
        else if (auto* row = dynamic_cast<TPropViewer*>(w)) {
            QString value = row->lblValue->text();
            // isHidden() tells whether the widget itself was hidden, whereas isVisible() would
            // also be false when a parent is not shown. Rows on a harbour page that is not in
            // front therefore still read correctly.
            if (!row->layoutGlyph->isHidden()) {
                const QString glyph =
                    row->imgTRUE->isHidden() ? QStringLiteral("[nee]") : QStringLiteral("[ja]");
                // A yes/no row with extra text keeps both parts: a hidden TRUE image and an error
                // mark as text read as "[nee] " followed by that mark, while an empty text leaves
                // just "[nee]".
                value = value.isEmpty() ? glyph : glyph + QLatin1Char(' ') + value;
            }
            lines << row->lblKey->text() + QStringLiteral(" = ") + value;
        } else if (auto* html = dynamic_cast<TPropViewerHTML*>(w))
            lines << QStringLiteral("<html> ") + html->lblKey->text() + QStringLiteral(" = ") +
                         html->lblValue->HTML();
        else if (dynamic_cast<TPropViewerMap*>(w))
            lines << QStringLiteral("<map>");
        else if (auto* filler = dynamic_cast<TpropFiller*>(w))
            lines << (filler->Fills() ? QStringLiteral("~~") : QStringLiteral("~"));
    }
    return lines;
}

// A row of the box by class (these classes have no meta-object of their own) and name.
template <typename T> T* FindRow(QWidget* aBox, const QString& aName = QString()) {
    // Looks at direct children only and returns the first match. Without a name that is simply the
    // first row of the class, so boxes with several rows of one class need the object name. The
    // pointer belongs to the box and must not be used after the box is rebuilt.
    for (QObject* child : aBox->children())
        if (auto* row = dynamic_cast<T*>(child); row && (aName.isEmpty() || row->objectName() == aName))
            return row;
    return nullptr;
}

QStringList Headers(QWidget* aBox) {
    // Works on the text form of the box: "# Overzicht" loses its first two characters and becomes
    // "Overzicht". Group order is kept, and groups without rows are listed too.
    QStringList headers;
    for (const QString& line : Lines(aBox))
        if (line.startsWith(QLatin1String("# ")))
            headers << line.mid(2);
    return headers;
}

// Lists compared as text, so that a failure reads as the panel's lines.
std::string Text(const QStringList& aLines) {
    return aLines.join(QLatin1Char('\n')).toStdString();
}

QStringList VisibleTabs(QTabWidget* aTabs) {
    QStringList tabs;
    // Hidden pages stay in the tab widget and keep their index, so the loop runs over count() and
    // tests each page, instead of taking the count as the number of visible ones.
    for (int i = 0; i < aTabs->count(); ++i)
        if (aTabs->isTabVisible(i))
            tabs << aTabs->tabText(i);
    return tabs;
}

// Markers of one layer kind, panels made by the factory as the chart view makes them.
struct TPanelFixture {
    // Member order matters here. The temporary folder comes first and so outlives the rest, and
    // SavedIniFilename copies the global path before the constructor body replaces it. Host is
    // last and is destroyed first, so panels still in it go before the markers of Group that they
    // were opened for.
    TTempDir Dir;
    QString SavedIniFilename = gIniFilename;
    TECShapes Group;
    QWidget Host;
    // Sets up the global state that the panels read: marker access, imagery check, settings path
    // and panel registration. Since these are globals, only one fixture may be alive at a time;
    // tests with a case table make a fresh one in each pass or share one for the whole test.
    explicit TPanelFixture(TGroupType aKind) : Group(TGroupTypeHelper::ToString(aKind)) {
        FieldDefs().UpdateLanguage();
        SetMarkerAccess(std::make_unique<TCatalogAccess>());
        // Without a check the imagery counts as unreachable, so panels open without their overview
        // group. A test that wants the map declares a TOnlineOverview after the fixture; declared
        // before it, its check would be cleared again by this line.
        SetImageryAvailabilityCheck(nullptr);
        // Points the settings to a file in the empty temporary folder. The file does not exist
        // yet, so a test starts from default settings unless it writes the file itself.
        gIniFilename = Dir.File("QuillmereFMX.ini");
        RegisterMarkerPanels();
        // A fixed size gives the panels real geometry, which the tests that grab an image and look
        // at pixels depend on. The layout made next belongs to Host, and Open() puts the panels in
        // it.
        Host.resize(600, 900);
        new QVBoxLayout(&Host);
    }
    // Undoes the global settings of the constructor. The body runs before Host is destroyed, so a
    // panel still in Host outlives the marker access and the temporary settings path. Delete a
    // panel in the test itself if its closing needs either of them, as the harbour tests do.
    ~TPanelFixture() {
        FinalizeContentFrameFactory();
        SetMarkerAccess(nullptr);
        SetImageryAvailabilityCheck(nullptr);
        TPropViewerMap::SetMainMapSource(nullptr);
        gIniFilename = SavedIniFilename;
    }
    // The static_cast holds because the constructor installed a TCatalogAccess. It would no longer
    // be valid if a test installed another kind of access.
    TCatalogAccess& Access() { return static_cast<TCatalogAccess&>(MarkerAccess()); }
    TECShapeMarker* Add(const QString& aName, std::initializer_list<std::pair<TPOIField, QString>> aValues) {
        // Each marker gets the same position. The junction test depends on these numbers: its
        // expected position text is worked out from 52.3776 and 4.9090, so changing them here
        // means changing that text as well.
        TECShapeMarker* marker = Group.Markers().Add(52.3776, 4.9090);
        marker->SetName(aName);
        // Values are stored as strings under the key of their field, numbers and yes/no values
        // included. A field with an empty string is therefore present but empty, which differs
        // from a field that was not passed.
        for (const auto& [field, value] : aValues)
            marker->setProperty(MarkerKey(field), value);
        return marker;
    }
    // Takes the route of the chart view: the factory picks the panel class from the marker, and T
    // only states what the test expects. A null result means no panel or one of another class, so
    // tests assert on it before use. The panel is a child of Host, and a test may delete it
    // earlier.
    template <typename T> T* Open(TECShapeMarker* aMarker) {
        TCustomContentFrame* frame = ContentFrameFactory->CreateFrame(&Host, aMarker);
        auto* panel = dynamic_cast<T*>(frame);
        if (!panel) {
            // The factory has already made the wrong panel as a child of Host, so it is removed
            // here and does not linger in the window. When the factory returned null this does
            // nothing.
            delete frame;
            return nullptr;
        }
        Host.layout()->addWidget(panel);
        // Showing the window and running the pending events completes the layout, so geometry,
        // current page and grabbed images are final when the test looks at them.
        Host.show();
        QApplication::processEvents();
        return panel;
    }
};

// The small map stays off the network: it shares a local-only main map.
struct TOnlineOverview {
    // Declared before Main so that the cache folder still exists while the map is being destroyed.
    TTempDir Cache;
    TECNativeMap Main;
    // The map source keeps a pointer to this object, so it must stay where it was made and outlive
    // the opening of any panel with a map. The fixture's destructor clears the source and the
    // check.
    TOnlineOverview() {
        Main.SetLocalCache(Cache.Path());
        // Tiles then come from the local cache alone. That cache is a new empty folder, so the
        // test has the map control on the page but needs no map picture.
        Main.SetOnlyLocal(true);
        TPropViewerMap::SetMainMapSource([this] { return &Main; });
        SetImageryAvailabilityCheck([] { return true; });
    }
};

using F = TPOIField;

} // namespace

TEST(MarkerPanels, FactoryOpensThePanelOfEachKind) {
    struct Case {
        TGroupType Kind;
        const char* PanelClass;
        TContentType Type;
        const char* Why;
    };
    const Case cases[] = {
        {TGroupType::gtLocks, "ContentFrameLock", TContentType::ctLock, "locks"},
        {TGroupType::gtBridgesFixed, "ContentFrameBridge", TContentType::ctBridgeFixed, "fixed bridges"},
        {TGroupType::gtBridgesMovable, "ContentFrameBridge", TContentType::ctBridgeFixed,
         "the type follows the marker's flag, not its layer"},
        {TGroupType::gtHarbours, "ContentFrameHarbour", TContentType::ctHarbour, "harbours"},
        {TGroupType::gtWatersports, "ContentFrameHarbour", TContentType::ctHarbour,
         "clubs use the harbour panel"},
        {TGroupType::gtVDJS, "ContentFrameVDJS", TContentType::ctVDJS, "route-network junctions"},
        {TGroupType::gtLighthouse, "ContentFrameGeneral", TContentType::ctNone, "other points of interest"},
        {TGroupType::gtRestaurants, "ContentFrameGeneral", TContentType::ctNone, "other points of interest"},
    };
    // Each pass builds its own fixture, because the layer kind is fixed by the group that the
    // fixture makes. The phone number gives the marker some data, whatever its kind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        TPanelFixture fx(c.Kind);
        TECShapeMarker* marker =
            fx.Add(QStringLiteral("Punt"), {{F::fldTelefoon, QStringLiteral("020 1234567")}});
        // The frame has both a Qt parent and a unique_ptr. This works because the pointer is
        // declared after fx and so deletes the frame first, and a deleted widget takes itself out
        // of its parent. Host then has nothing left to delete twice.
        std::unique_ptr<TCustomContentFrame> frame(ContentFrameFactory->CreateFrame(&fx.Host, marker));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->objectName(), QString::fromLatin1(c.PanelClass));
        auto* markerPanel = dynamic_cast<TCustomContentMarkerFrame*>(frame.get());
        ASSERT_NE(markerPanel, nullptr);
        // The gtBridgesMovable case shows that the type does not come from the layer: its marker
        // has no movable flag, so ctBridgeFixed is expected although the layer is for movable
        // bridges.
        EXPECT_EQ(markerPanel->ContentType(), c.Type);
        EXPECT_EQ(markerPanel->Marker(), marker);
    }
    // A company marker has no panel of its own, and the factory answers with null instead of
    // falling back to the general panel. Callers have to be ready for that.
    TPanelFixture fx(TGroupType::gtCompanies);
    EXPECT_EQ(ContentFrameFactory->CreateFrame(&fx.Host, fx.Add(QStringLiteral("Bedrijf"), {})), nullptr);
}

TEST(MarkerPanels, LockGroupsAndRows) {
    struct Case {
        // An initializer_list only refers to its values. They live as long as the cases array that
        // is initialised with them, so a Case must not be copied to somewhere that outlives the
        // array.
        std::initializer_list<std::pair<TPOIField, QString>> Values;
        QStringList Expected;
        const char* Why;
    };
    // Yes/no fields on the lock panel are text rows with these words, not glyph rows as on the
    // harbour panel. The cases store both spellings, "true" or "1" and "false" or "0", and expect
    // the same words for either.
    const QString no = QStringLiteral("Nee"), yes = QStringLiteral("Ja");
    // Remote operation can appear twice. It has a row in the general group when the marker has the
    // field, and a second one in the bridge group if the bridge is movable. So the fixed bridge in
    // the second case has it once and the movable one in the third case twice. The opened height
    // of 9 in the second case is stored but not shown.
    const Case cases[] = {
        {{{F::fldMarifoonkanaal, QStringLiteral("20")}},
         {QStringLiteral("# Bereikbaarheid"), Caption(F::fldMarifoonkanaal) + QStringLiteral(" = 20"),
          QStringLiteral("~~")},
         "only a VHF channel: one reachability row, no general group"},
        {{{F::fldBrug_openingen, QStringLiteral("2")},
          {F::fldBrug_beweegbaar, QStringLiteral("false")},
          {F::fldAfstand_bediend, QStringLiteral("true")},
          {F::fldHeightBridgeClosed, QStringLiteral("3.5")},
          {F::fldHeightBridgeOpened, QStringLiteral("9")}},
         {QStringLiteral("# Algemeen"), QStringLiteral("Soort sluis = Sluis"),
          Caption(F::fldAfstand_bediend) + QStringLiteral(" = ") + yes, QStringLiteral("# Brug bij sluis"),
          Caption(F::fldBrug_openingen) + QStringLiteral(" = 2"),
          Caption(F::fldBrug_beweegbaar) + QStringLiteral(" = ") + no,
          Caption(F::fldHeightBridgeClosed) + QStringLiteral(" = ") +
              FormattedValue(QStringLiteral("3.5"),
                             FieldDefs().FieldDefByName(F::fldHeightBridgeClosed)->FldUnit()),
          QStringLiteral("~~")},
         "a fixed bridge at the lock: no remote-operation row, only the closed height"},
        {{{F::fldBrug_beweegbaar, QStringLiteral("1")},
          {F::fldAfstand_bediend, QStringLiteral("0")},
          {F::fldHeightBridgeClosed, QStringLiteral("2")},
          {F::fldHeightBridgeOpened, QStringLiteral("10")}},
         {QStringLiteral("# Algemeen"), QStringLiteral("Soort sluis = Sluis"),
          Caption(F::fldAfstand_bediend) + QStringLiteral(" = ") + no, QStringLiteral("# Brug bij sluis"),
          Caption(F::fldBrug_beweegbaar) + QStringLiteral(" = ") + yes,
          Caption(F::fldAfstand_bediend) + QStringLiteral(" = ") + no,
          Caption(F::fldHeightBridgeClosed) + QStringLiteral(" = ") +
              FormattedValue(QStringLiteral("2"),
                             FieldDefs().FieldDefByName(F::fldHeightBridgeClosed)->FldUnit()),
          Caption(F::fldHeightBridgeOpened) + QStringLiteral(" = ") +
              FormattedValue(QStringLiteral("10"),
                             FieldDefs().FieldDefByName(F::fldHeightBridgeOpened)->FldUnit()),
          QStringLiteral("~~")},
         "a movable bridge shows remote operation and both heights; the lock type row is always there"},
        {{{F::fldSluis_type, QStringLiteral("2")},
          {F::fldToelichting, QStringLiteral("Bel vooraf\\r\\nniet op zondag\\nVHF")}},
         {QStringLiteral("# Algemeen"), QStringLiteral("Soort sluis = ") + LockTypeAsString(2),
          QStringLiteral("Toelichting = Bel vooraf niet op zondag VHF"), QStringLiteral("~~")},
         "stored line-break escapes read as spaces"},
    };
    // In the last case the double backslashes put the characters \r\n into the value, not real
    // line breaks. The pair becomes one space and not two: "Bel vooraf\r\nniet" must read as "Bel
    // vooraf niet".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        TPanelFixture fx(TGroupType::gtLocks);
        TECShapeMarker* marker = fx.Add(QStringLiteral("Oranjesluizen"), c.Values);
        TContentFrameLock* panel = fx.Open<TContentFrameLock>(marker);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(Text(Lines(panel->ScrollBox->Content())), Text(c.Expected));
    }
}

TEST(MarkerPanels, LockHeaderOverviewAndRebuild) {
    TPanelFixture fx(TGroupType::gtLocks);
    TOnlineOverview online;
    TECShapeMarker* marker =
        fx.Add(QStringLiteral("Prins Bernhardsluis"), {{F::fldReferentie, QStringLiteral("S-117")},
                                                       {F::fldSluis_max_lengte, QStringLiteral("120")},
                                                       {F::fldTelefoon, QStringLiteral("0294 123456")}});
    // Replaces the plain name given to Add() by one that contains markup. The header must show the
    // characters "<b>" as they are, hence the check on the plain text format below: with automatic
    // detection a label could take them for formatting.
    marker->setProperty(QStringLiteral("name"), QStringLiteral("Prins Bernhardsluis <b>"));
    QImage picture(24, 24, QImage::Format_ARGB32);
    // One solid colour, far from the light blue of the strip, lets a single pixel tell the picture
    // from its background.
    picture.fill(QColor(200, 30, 30));
    marker->SetGraphic(picture);
    TContentFrameLock* panel = fx.Open<TContentFrameLock>(marker);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->ContentType(), TContentType::ctLock);
    EXPECT_EQ(panel->lblSluisNaam->text(), QStringLiteral("Prins Bernhardsluis <b>"));
    EXPECT_EQ(panel->lblSluisNaam->textFormat(), Qt::PlainText);
    EXPECT_EQ(panel->lblReferentie->text(), QStringLiteral("S-117"));

    const QStringList lines = Lines(panel->ScrollBox->Content());
    // Stops the test here if the box is too short, because the next two checks index into the
    // list.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("# Overzicht"));
    EXPECT_EQ(lines[1], QStringLiteral("<map>"));
    // The three groups each have their own cause: the map comes from the online fixture,
    // reachability from the phone number and dimensions from the maximum length.
    EXPECT_EQ(Text(Headers(panel->ScrollBox->Content())),
              Text((QStringList{QStringLiteral("Overzicht"), QStringLiteral("Bereikbaarheid"),
                                QStringLiteral("Afmetingen")})));
    // Object names are numbered per class in the order the rows are made, so PropGroupHeader1 is
    // the top group, here the overview.
    auto* overview =
        FindRow<TPropGroupHeader>(panel->ScrollBox->Content(), QStringLiteral("PropGroupHeader1"));
    ASSERT_NE(overview, nullptr);
    EXPECT_FALSE(overview->btnExpand->isHidden()) << "the lock's overview map folds away";
    EXPECT_TRUE(overview->Expanded());

    // The strip shows the marker's picture on light blue.
    const QImage strip = panel->layoutTop1->grab().toImage();
    // Samples the strip at half its width, one pixel below the top edge, to stay clear of the
    // labels and the picture.
    EXPECT_EQ(strip.pixelColor(strip.width() / 2, 1), QColor(0xD7, 0xE4, 0xF2));
    // geometry() is relative to the parent, so its centre is a position in the strip only while
    // imgHeader sits directly in layoutTop1. The lookup also assumes that the grabbed image has
    // one pixel per widget unit.
    const QPoint imageAt = panel->imgHeader->geometry().center();
    EXPECT_EQ(strip.pixelColor(imageAt), QColor(200, 30, 30));

    // A language change rebuilds the box without keeping old rows.
    panel->UpdateLanguage();
    QApplication::processEvents();
    EXPECT_EQ(Text(Lines(panel->ScrollBox->Content())), Text(lines));
    EXPECT_NE(FindRow<TPropGroupHeader>(panel->ScrollBox->Content(), QStringLiteral("PropGroupHeader1")),
              nullptr);
    // The panel has three groups and numbering starts again with a rebuild. A header named
    // PropGroupHeader4 would mean that counting had gone on or that old headers were left in the
    // box.
    EXPECT_EQ(FindRow<TPropGroupHeader>(panel->ScrollBox->Content(), QStringLiteral("PropGroupHeader4")),
              nullptr);

    // Closing stops the small map's tile loading.
    auto* map = FindRow<TPropViewerMap>(panel->ScrollBox->Content());
    ASSERT_NE(map, nullptr);
    // Finalize() comes before the delete so that the map still exists and can be asked whether it
    // has stopped.
    panel->Finalize();
    EXPECT_TRUE(map->MapStopped());
    delete panel;
}

TEST(MarkerPanels, NoOverviewWhileImageryIsUnreachable) {
    // No TOnlineOverview is made here, so the cleared check from the fixture stays in force and
    // the panel has to leave out the whole overview group, header included.
    TPanelFixture fx(TGroupType::gtBridgesFixed);
    TECShapeMarker* marker = fx.Add(QStringLiteral("Brug"), {{F::fldTelefoon, QStringLiteral("1")}});
    TContentFrameBridge* panel = fx.Open<TContentFrameBridge>(marker);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(FindRow<TPropViewerMap>(panel->ScrollBox->Content()), nullptr);
    EXPECT_EQ(Text(Headers(panel->ScrollBox->Content())),
              Text(QStringList{QStringLiteral("Bereikbaarheid")}));
    delete panel;
}

TEST(MarkerPanels, BridgeGroupsAndRows) {
    struct Case {
        std::initializer_list<std::pair<TPOIField, QString>> Values;
        TContentType Type;
        QStringList Expected;
        const char* Why;
    };
    // Formats the expected height with the unit from the catalogue, so the cases do not repeat the
    // unit text and keep working if the catalogue gives another one. The field must have a
    // definition.
    const auto height = [](TPOIField aField, const char* aValue) {
        return FormattedValue(QString::fromLatin1(aValue), FieldDefs().FieldDefByName(aField)->FldUnit());
    };
    // The caption of the closed height depends on whether the movable flag is present, not on its
    // value: absent gives "Hoogte", while "false" gives the field's own caption. The third case
    // also shows that a movable bridge gets the dimensions header even without any dimension,
    // whereas the fourth, which has no flag, does not.
    const Case cases[] = {
        {{{F::fldHeightBridgeClosed, QStringLiteral("4.2")}},
         TContentType::ctBridgeFixed,
         {QStringLiteral("# Afmetingen"),
          QStringLiteral("Hoogte = ") + height(F::fldHeightBridgeClosed, "4.2"), QStringLiteral("~~")},
         "without the movable flag the closed height is the clearance"},
        {{{F::fldBrug_beweegbaar, QStringLiteral("false")},
          {F::fldHeightBridgeClosed, QStringLiteral("4.2")}},
         TContentType::ctBridgeFixed,
         {QStringLiteral("# Algemeen"), Caption(F::fldBrug_beweegbaar) + QStringLiteral(" = Nee"),
          QStringLiteral("# Afmetingen"),
          Caption(F::fldHeightBridgeClosed) + QStringLiteral(" = ") + height(F::fldHeightBridgeClosed, "4.2"),
          QStringLiteral("~~")},
         "with the flag set the closed height keeps its own caption"},
        {{{F::fldBrug_type, QStringLiteral("3")},
          {F::fldBrug_beweegbaar, QStringLiteral("true")},
          {F::fldAfstand_bediend, QStringLiteral("true")},
          {F::fldSelfService, QStringLiteral("false")}},
         TContentType::ctBridge,
         {QStringLiteral("# Algemeen"), QStringLiteral("Soort brug = Draaibrug"),
          Caption(F::fldBrug_beweegbaar) + QStringLiteral(" = Ja"),
          Caption(F::fldAfstand_bediend) + QStringLiteral(" = Ja"),
          Caption(F::fldSelfService) + QStringLiteral(" = Nee"), QStringLiteral("# Afmetingen"),
          QStringLiteral("~~")},
         "a movable bridge: type name, operation rows"},
        {{{F::fldBrug_type, QStringLiteral("draai")}, {F::fldBrug_openingen, QStringLiteral("1")}},
         TContentType::ctBridgeFixed,
         {QStringLiteral("# Algemeen"), Caption(F::fldBrug_openingen) + QStringLiteral(" = 1"),
          QStringLiteral("~~")},
         "a type that is no number gives no type row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        // All cases run in the layer for movable bridges, yet three of the four expect
        // ctBridgeFixed. Only the marker whose flag is true becomes ctBridge.
        TPanelFixture fx(TGroupType::gtBridgesMovable);
        TContentFrameBridge* panel =
            fx.Open<TContentFrameBridge>(fx.Add(QStringLiteral("Magere Brug"), c.Values));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->ContentType(), c.Type);
        EXPECT_EQ(panel->lblBrugNaam->text(), QStringLiteral("Magere Brug"));
        EXPECT_EQ(Text(Lines(panel->ScrollBox->Content())), Text(c.Expected));
    }

    // The bridge's overview has no fold button.
    TPanelFixture fx(TGroupType::gtBridgesFixed);
    TOnlineOverview online;
    TContentFrameBridge* panel = fx.Open<TContentFrameBridge>(
        fx.Add(QStringLiteral("Brug"), {{F::fldMax_breedte, QStringLiteral("6")}}));
    ASSERT_NE(panel, nullptr);
    auto* overview =
        FindRow<TPropGroupHeader>(panel->ScrollBox->Content(), QStringLiteral("PropGroupHeader1"));
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->lblTitle->text(), QStringLiteral("Overzicht"));
    EXPECT_TRUE(overview->btnExpand->isHidden());
}

// Needs no fixture, as the function works on its two strings alone. The harbour panel's postcode
// row has the same form: with postcode "1031 KZ" and an empty place it reads "1031 KZ -".
TEST(MarkerPanels, PostcodeAndPlaceLine) {
    struct Case {
        const char *Postcode, *Place, *Expected, *Why;
    };
    const Case cases[] = {
        {"1011 AB", "Amsterdam", "1011 AB Amsterdam", "both"},
        {"1011 AB", "", "1011 AB -", "postcode only is marked as incomplete"},
        {"", "Amsterdam", "Amsterdam", "place only"},
        {"", "", "-", "neither"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PostcodeAndPlace(QString::fromLatin1(c.Postcode), QString::fromLatin1(c.Place)),
                  QString::fromLatin1(c.Expected))
            << c.Why;
}

TEST(MarkerPanels, HarbourPagesHeadersAndRows) {
    TPanelFixture fx(TGroupType::gtHarbours);
    TOnlineOverview online;
    // The values are chosen for their edge cases: a place that is present but empty, "maybe" for a
    // yes/no field, and berth data but nothing for the facilities page.
    TECShapeMarker* marker =
        fx.Add(QStringLiteral("Sixhaven"), {{F::fldAdres, QStringLiteral("Meeuwenpad 2")},
                                            {F::fldPostcode, QStringLiteral("1031 KZ")},
                                            {F::fldMarifoonkanaal, QStringLiteral("31")},
                                            {F::fldWoonplaats, QString()},
                                            {F::fldProvincie, QStringLiteral("NH")},
                                            {F::fldRecommended, QStringLiteral("1")},
                                            {F::fldBlauwe_vlag, QStringLiteral("maybe")},
                                            {F::fldPassantenligplaatsen, QStringLiteral("true")},
                                            {F::fldP_aantal, QStringLiteral("20")}});
    TContentFrameHarbour* panel = fx.Open<TContentFrameHarbour>(marker);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->ContentType(), TContentType::ctHarbour);
    EXPECT_EQ(panel->lblHavenNaam->text(), QStringLiteral("Sixhaven"));
    // The header strip writes the channel with the word "Kanaal", while the row on the general
    // page shows the bare number.
    EXPECT_EQ(panel->lblMarifoonkanaal->text(), QStringLiteral("Kanaal 31"));
    EXPECT_EQ(panel->lblQuillmere_Provincie->text(), ORVENDProv2Provincie(QStringLiteral("NH")))
        << "no rating of its own: the province alone";

    // No sanitary, bunker, waste or grounds data: that tab is hidden; pages 4 and 5 never show.
    EXPECT_EQ(Text(VisibleTabs(panel->TabControl)),
              Text((QStringList{QStringLiteral("Algemeen"), QStringLiteral("Ligplaatsen")})));
    // The control keeps all six pages and only hides those without data. That way the ti constants
    // stay valid as indexes whichever pages are shown.
    EXPECT_EQ(panel->TabControl->count(), 6);
    EXPECT_FALSE(panel->TabControl->isTabVisible(TContentFrameHarbour::tiInEnUitWater));
    EXPECT_FALSE(panel->TabControl->isTabVisible(TContentFrameHarbour::tiOverig));

    const QString marifoon = Caption(F::fldMarifoonkanaal);
    // The postcode row has an empty caption because it continues the address above it, and the
    // empty place shows only as the dash in that row. The value "maybe" is neither yes nor no, so
    // it gets the no glyph with the error mark beside it.
    EXPECT_EQ(Text(Lines(panel->sbAlgemeen->Content())),
              Text((QStringList{
                  QStringLiteral("# Overzicht"), QStringLiteral("<map>"), QStringLiteral("# Algemeen"),
                  marifoon + QStringLiteral(" = 31"), QStringLiteral("# Adres- en contactgegevens"),
                  Caption(F::fldAdres) + QStringLiteral(" = Meeuwenpad 2"), QStringLiteral(" = 1031 KZ -"),
                  Caption(F::fldProvincie) + QStringLiteral(" = NH"), QStringLiteral("# Overig"),
                  Caption(F::fldRecommended) + QStringLiteral(" = [ja]"),
                  Caption(F::fldBlauwe_vlag) + QStringLiteral(" = [nee] ") + TPropViewer::ErrorIndication(),
                  QStringLiteral("~~")})));
    EXPECT_EQ(Text(Lines(panel->sbLigplaatsen->Content())),
              Text((QStringList{QStringLiteral("# Passanten informatie"),
                                Caption(F::fldPassantenligplaatsen) + QStringLiteral(" = [ja]"),
                                Caption(F::fldP_aantal) + QStringLiteral(" = ") +
                                    FormattedValue(QStringLiteral("20"),
                                                   FieldDefs().FieldDefByName(F::fldP_aantal)->FldUnit()),
                                QStringLiteral("~~")})));
    // A hidden page still has its box, with nothing in it but the filler. Code that walks the
    // pages can therefore count on the content widget being there.
    EXPECT_EQ(Text(Lines(panel->sbVoorzieningen->Content())), Text(QStringList{QStringLiteral("~~")}));
    delete panel;

    // Without an address there is no postcode line at all.
    TECShapeMarker* other =
        fx.Add(QStringLiteral("Oranjesluis"), {{F::fldPostcode, QStringLiteral("1031 KZ")},
                                               {F::fldWoonplaats, QStringLiteral("Amsterdam")},
                                               {F::fldMarifoonkanaal, QStringLiteral("0")}});
    panel = fx.Open<TContentFrameHarbour>(other);
    ASSERT_NE(panel, nullptr);
    // Channel "0" is treated in two ways: the header strip stays empty, while the general page
    // keeps its row and shows a dash.
    EXPECT_EQ(panel->lblMarifoonkanaal->text(), QString()) << "channel 0 is no channel";
    EXPECT_EQ(panel->TabControl->currentIndex(), TContentFrameHarbour::tiAlgemeen);
    // The place still appears in the header strip, although the address group leaves out postcode
    // and place when there is no address. That group then has a header and no rows, as the
    // expected lines below show.
    EXPECT_EQ(panel->lblWoonplaats->text(), QStringLiteral("Amsterdam"));
    EXPECT_EQ(Text(Lines(panel->sbAlgemeen->Content())),
              Text({QStringLiteral("# Overzicht"), QStringLiteral("<map>"), QStringLiteral("# Algemeen"),
                    Caption(F::fldMarifoonkanaal) + QStringLiteral(" = -"),
                    QStringLiteral("# Adres- en contactgegevens"), QStringLiteral("~~")}));
    EXPECT_EQ(Text(VisibleTabs(panel->TabControl)), Text(QStringList{QStringLiteral("Algemeen")}));
    delete panel;
}

TEST(MarkerPanels, HarbourFacilityIconsInGroupHeaders) {
    TPanelFixture fx(TGroupType::gtHarbours);
    TOnlineOverview online;
    TECShapeMarker* marker =
        fx.Add(QStringLiteral("Haven"), {{F::fldQuillmere, QStringLiteral("4")},
                                         {F::fldProvincie, QStringLiteral("Friesland")},
                                         {F::fldO_toiletten, QStringLiteral("true")},
                                         {F::fldO_douches, QStringLiteral("1")},
                                         {F::fldO_wastafels, QStringLiteral("false")},
                                         {F::fldO_laadpunt_electrisch, QStringLiteral("true")}});
    TContentFrameHarbour* panel = fx.Open<TContentFrameHarbour>(marker);
    ASSERT_NE(panel, nullptr);
    // Rating and province fill the header strip but do not count as content for the general page.
    // That page stays hidden, and its overview map is not made even though imagery is available.
    EXPECT_EQ(Text(VisibleTabs(panel->TabControl)), Text(QStringList{QStringLiteral("Voorzieningen")}));
    EXPECT_EQ(panel->TabControl->currentIndex(), TContentFrameHarbour::tiVoorzieningen)
        << "the only page with data opens";
    EXPECT_EQ(FindRow<TPropViewerMap>(panel->sbAlgemeen->Content()), nullptr)
        << "the overview sits on the general page, which is hidden";
    // With a rating the strip shows two parts, the labelled rating and the full province name,
    // joined by a dot. Without one, as in the previous test, neither the first part nor the dot is
    // there.
    EXPECT_EQ(panel->lblQuillmere_Provincie->text(),
              MarkerAccess().LabeledField(*marker, F::fldQuillmere, true) + QStringLiteral(" \u25CF ") +
                  ORVENDProv2Provincie(QStringLiteral("Friesland")));
    QWidget* box = panel->sbVoorzieningen->Content();
    EXPECT_EQ(Text(Headers(box)), Text((QStringList{QStringLiteral("Sanitaire voorzieningen"),
                                                    QStringLiteral("Bunker voorzieningen")})));
    // Headers are numbered from 1 within each page's box, so 1 is the sanitary group and 2 the
    // bunker group, in the order checked above.
    const auto* sanitary = FindRow<TPropGroupHeader>(box, QStringLiteral("PropGroupHeader1"));
    const auto* bunker = FindRow<TPropGroupHeader>(box, QStringLiteral("PropGroupHeader2"));
    ASSERT_NE(sanitary, nullptr);
    ASSERT_NE(bunker, nullptr);
    // Takes the icon text from the catalogue, so the test does not fix which character stands for
    // a facility.
    const auto icon = [](TPOIField aField) { return FieldDefs().FieldDefByName(aField)->IconStr(); };
    QStringList sanitaryIcons;
    // Only the two facilities that are "true" or "1" are expected; the washbasins are stored as
    // "false" and must add no icon. A field without an icon is skipped here, since joining an
    // empty string would leave an extra space in the expected text.
    for (TPOIField field : {F::fldO_toiletten, F::fldO_douches})
        if (!icon(field).isEmpty())
            sanitaryIcons << icon(field);
    EXPECT_EQ(sanitary->lblIcons->text(), sanitaryIcons.join(QLatin1Char(' ')));
    // The charging point has a row in the bunker group but is not among its header icons.
    EXPECT_EQ(bunker->lblIcons->text(), QString());
    EXPECT_TRUE(Lines(box).contains(Caption(F::fldO_laadpunt_electrisch) + QStringLiteral(" = [ja]")));
    delete panel;
}

TEST(MarkerPanels, HarbourRemembersItsPageInTheSettingsFile) {
    TPanelFixture fx(TGroupType::gtHarbours);
    // These four values together give data to the four pages that can be shown. A stored page is
    // then never refused just because it happens to be empty, so the outcome depends on the stored
    // number alone.
    const auto values = {
        std::pair{F::fldTelefoon, QStringLiteral("020")}, std::pair{F::fldO_wifi, QStringLiteral("1")},
        std::pair{F::fldL_aantal, QStringLiteral("4")}, std::pair{F::fldO_lift, QStringLiteral("1")}};
    TECShapeMarker* marker = fx.Add(QStringLiteral("Haven"), {});
    for (const auto& [field, value] : values)
        marker->setProperty(MarkerKey(field), value);

    struct Case {
        const char* Stored; // null: no key
        int Opens;
        const char* Why;
    };
    // Two kinds of bad value end differently. "4" and "99" are readable numbers without a page to
    // show, and lead to the first page. "x" cannot be read as a number, so it counts as not stored
    // and gives the default, page 1.
    const Case cases[] = {
        {nullptr, TContentFrameHarbour::tiVoorzieningen, "no stored page: the default page 1"},
        {"2", TContentFrameHarbour::tiLigplaatsen, "the stored page"},
        {"3", TContentFrameHarbour::tiReparatieEnOnderhoud, "the stored page"},
        {"4", TContentFrameHarbour::tiAlgemeen, "a page that never shows: the first page"},
        {"99", TContentFrameHarbour::tiAlgemeen, "out of range"},
        {"x", TContentFrameHarbour::tiVoorzieningen, "unreadable: the default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        // The fixture is shared by the cases, and each of them leaves a file with the page it
        // closed on. Without this removal the case without a stored key would read the page left
        // by an earlier run of the loop.
        QFile::remove(gIniFilename);
        if (c.Stored)
            fx.Dir.Write("QuillmereFMX.ini",
                         QByteArray("[General]\nKeep=1\n[ContentFrames]\nHarbour_TabIndex=") + c.Stored +
                             "\n");
        TContentFrameHarbour* panel = fx.Open<TContentFrameHarbour>(marker);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->TabControl->currentIndex(), c.Opens);
        // Choosing another page and closing the panel is what should end up in the file. The file
        // is read after the delete, because the page need not have been written before that.
        panel->TabControl->setCurrentIndex(TContentFrameHarbour::tiLigplaatsen);
        delete panel;
        // Opens the file anew to see what is really on disk. The default of -1 is no page index,
        // so a missing key cannot pass for a stored page.
        const TIniFile ini(gIniFilename);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("ContentFrames"), QStringLiteral("Harbour_TabIndex"), -1),
                  TContentFrameHarbour::tiLigplaatsen);
        // Only the cases with a stored value wrote a Keep entry, so only they can show that saving
        // the page leaves other sections alone.
        if (c.Stored) {
            EXPECT_EQ(ini.ReadString(QStringLiteral("General"), QStringLiteral("Keep"), QString()),
                      QStringLiteral("1"))
                << "other settings stay";
        }
    }
}

TEST(MarkerPanels, HarbourSettingsFileErrorsAreLogged) {
    TTempDir logDir;
    // Ends any log that is still open, so that the next start writes to this test's own file.
    LogStop();
    ASSERT_TRUE(TryLogStart(logDir.File("Log.txt")));
    {
        // The inner block makes the panel and the fixture go away while the log is still running.
        // An error at closing is then in the file before LogStop() below ends it.
        TPanelFixture fx(TGroupType::gtHarbours);
        // A folder where the settings file should be: it can be neither read nor written.
        QDir().mkpath(gIniFilename);
        TECShapeMarker* marker = fx.Add(QStringLiteral("Haven"), {{F::fldTelefoon, QStringLiteral("020")}});
        TContentFrameHarbour* panel = fx.Open<TContentFrameHarbour>(marker);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(Text(Headers(panel->sbAlgemeen->Content())),
                  Text(QStringList{QStringLiteral("Adres- en contactgegevens")}))
            << "the panel works without its settings";
        // Closing the panel makes it save its page, which fails on the folder and gives the second
        // of the two log lines checked below. Opening it has already given the first.
        delete panel;
        EXPECT_TRUE(QFileInfo(gIniFilename).isDir()) << "nothing replaced the folder";
    }
    LogStop();
    // Read after LogStop() so that the file is complete. The checks match only the fixed start of
    // each line, as the error text behind it can differ between systems.
    const QString log = QString::fromUtf8(ReadFile(logDir.File("Log.txt")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("TContentFrameHarbour.LoadPreferences - Error accessing INI file: ")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("TContentFrameHarbour.SavePreferences - Error accessing INI file: ")));
}

TEST(MarkerPanels, JunctionRows) {
    TPanelFixture fx(TGroupType::gtVDJS);
    TECShapeMarker* marker =
        fx.Add(QStringLiteral("Knooppunt 12"), {{F::fldVDJS_BoekTitel, QStringLiteral("Vaarboek Noord")},
                                                {F::fldVDJS_URL, QStringLiteral("example.org/12")}});
    TContentFrameVDJS* panel = fx.Open<TContentFrameVDJS>(marker);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->ContentType(), TContentType::ctVDJS);
    EXPECT_EQ(panel->lblTitle->text(), QStringLiteral("Veilig Varen Doe Je Samen"));
    // The row for the web address shows the book title as its text, not the address. The position
    // follows from the fixture's marker: 0.3776 x 60 = 22.656, shown as 22.66 minutes north, and
    // 0.9090 x 60 = 54.54 minutes east, with longitude degrees padded to three digits as 004.
    EXPECT_EQ(
        Text(Lines(panel->ScrollBox->Content())),
        Text({QStringLiteral("Knooppunt = Knooppunt 12"),
              QStringLiteral("Positie = ") + JunctionPositionText(marker->Latitude(), marker->Longitude()),
              Caption(F::fldVDJS_BoekTitel) + QStringLiteral(" = Vaarboek Noord"), QStringLiteral("~"),
              Caption(F::fldVDJS_URL) + QStringLiteral(" = Vaarboek Noord"), QStringLiteral("~~")}));
    // Without settings the default formats: degrees and minutes, leading zeros, two spaces between.
    EXPECT_EQ(JunctionPositionText(marker->Latitude(), marker->Longitude()),
              QStringLiteral("52\u00B0 22.66' N  004\u00B0 54.54' E"));
    // The name counts text rows only: junction, position, book title and then the link. The spacer
    // between the last two is of another class and takes no number.
    auto* link = FindRow<TPropViewer>(panel->ScrollBox->Content(), QStringLiteral("PropViewer4"));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->IsLink());
    EXPECT_EQ(link->LinkTarget(), QStringLiteral("http://example.org/12"));
    delete panel;
}

TEST(MarkerPanels, GeneralGroupsAndTheEmptyPanel) {
    TPanelFixture fx(TGroupType::gtRestaurants);
    // Set before the first panel is opened and left in place for both. The first marker has no
    // stars value, so only the second one runs into the missing definition.
    fx.Access().Withheld = {F::fldStars};
    TECShapeMarker* empty = fx.Add(QStringLiteral("Leeg"), {{F::fldRating, QStringLiteral("4")},
                                                            {F::fldRecommended, QStringLiteral("0")}});
    // The recommended flag is present here but "0", and that is enough to drop the rating group
    // even though a rating of 4 is stored.
    TContentFrameGeneral* panel = fx.Open<TContentFrameGeneral>(empty);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->ContentType(), TContentType::ctNone);
    EXPECT_EQ(panel->TabControl->currentWidget(), panel->tiNoContent)
        << "a rating without the recommended flag is no group, so nothing shows";
    EXPECT_TRUE(panel->TabControl->tabBar()->isHidden());
    EXPECT_EQ(panel->lblNoContent->text(), QStringLiteral("Geen informatie beschikbaar"));
    EXPECT_EQ(panel->lblNoContent->font().pointSize(), 24);
    // The grey text is drawn in the middle of the page.
    const QImage page = panel->tiNoContent->grab().toImage();
    bool grey = false;
    // Runs along the middle row of the page until it meets a pixel that is dark enough and has
    // nearly equal channels. (128, 128, 128) counts; white fails on brightness and (180, 40, 40)
    // on colour. One hit is enough, as the exact shape of the letters depends on the font.
    for (int x = 0; x < page.width() && !grey; ++x) {
        const QColor c = page.pixelColor(x, page.height() / 2);
        grey = c.red() < 200 && std::abs(c.red() - c.blue()) < 10 && std::abs(c.red() - c.green()) < 10;
    }
    EXPECT_TRUE(grey);
    delete panel;

    TTempDir logDir;
    // The log is started again only for the second panel, so the warning looked for below comes
    // from this marker and not from the empty one.
    LogStop();
    ASSERT_TRUE(TryLogStart(logDir.File("Log.txt")));
    TECShapeMarker* full =
        fx.Add(QStringLiteral("De Kroon"), {{F::fldTelefoon, QStringLiteral("020 1234567")},
                                            {F::fldNote, QStringLiteral("<script>x()</script><b>Vers</b>")},
                                            {F::fldRating, QStringLiteral("4")},
                                            {F::fldRecommended, QStringLiteral("1")},
                                            {F::fldStars, QStringLiteral("3")},
                                            {F::fldO_wifi, QStringLiteral("true")}});
    panel = fx.Open<TContentFrameGeneral>(full);
    // Stopped before the assertion, so the log is closed even when the panel could not be opened,
    // and complete when it is read.
    LogStop();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->TabControl->currentWidget(), panel->tiContent);
    EXPECT_EQ(panel->lblName->text(), QStringLiteral("De Kroon"));
    QWidget* box = panel->ScrollBox->Content();
    EXPECT_EQ(Text(Headers(box)),
              Text((QStringList{QStringLiteral("Contact gegevens"), QStringLiteral("Informatie"),
                                QStringLiteral("Beoordeling"), QStringLiteral("Kenmerken")})));
    const QStringList lines = Lines(box);
    EXPECT_TRUE(lines.contains(Caption(F::fldTelefoon) + QStringLiteral(" = 020 1234567")));
    // The features group takes the yes/no fields that have no place elsewhere. The recommended
    // flag is one that already has its row in the rating group, and the count of 1 below makes
    // sure it is not listed a second time.
    EXPECT_TRUE(lines.contains(Caption(F::fldO_wifi) + QStringLiteral(" = [ja]")))
        << "yes/no fields get glyph rows";
    EXPECT_EQ(lines.filter(Caption(F::fldRecommended)).size(), 1) << "the rating group's own row";
    // Both information rows exist, the empty one too; the note's markup cannot run.
    const QStringList html = lines.filter(QStringLiteral("<html> "));
    // Guards the index below. The note is the second information row; the first has no value for
    // this marker.
    ASSERT_EQ(html.size(), 2);
    EXPECT_FALSE(html[1].contains(QStringLiteral("<script>")));
    EXPECT_TRUE(html[1].contains(QStringLiteral("<b>Vers</b>")));
    // A field without a definition gets no row and a warning.
    ASSERT_FALSE(Caption(F::fldStars).isEmpty());
    // The caption has to be known to be non-empty before this, because filtering by an empty
    // string would match each line. The caption itself is available since Caption() goes round the
    // withheld access.
    EXPECT_TRUE(lines.filter(Caption(F::fldStars)).isEmpty());
    const QString log = QString::fromUtf8(ReadFile(logDir.File("Log.txt")));
    // The warning names the field by its identifier and the marker by its name, so a gap in the
    // catalogue can be traced from the log.
    EXPECT_TRUE(log.contains(QStringLiteral("Property 'fldStars' not defined for marker 'De Kroon'")));
    delete panel;
}

// Locks and bridges end with their operating times when the layer knows their schedule, in
// Dutch; without one a filler takes the rest of the page.
TEST(MarkerPanels, LocksAndBridgesShowTheirOperatingTimes) {
    struct Case {
        TGroupType Kind;
        bool WithSchedule;
        const char* Why;
    };
    const Case cases[] = {
        {TGroupType::gtLocks, true, "a lock with a schedule"},
        {TGroupType::gtLocks, false, "a lock without one"},
        {TGroupType::gtBridgesMovable, true, "a bridge with a schedule"},
        {TGroupType::gtBridgesMovable, false, "a bridge without one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        TPanelFixture fx(c.Kind);
        // Declared after fx, so it is destroyed before the group that points to it. That is why
        // the group's data pointer is cleared at the end of each pass.
        TGroupSettings settings;
        fx.Group.SetData(&settings);
        // The schedule is stored in each case, also in those without operating times. One period
        // covers the whole year and is marked as current, so the result does not depend on the day
        // the test runs.
        settings.CreateOperatingService()->SetSchedule(
            QStringLiteral("OT1"), QStringLiteral(R"({"sourcename":"RWS","periods":[)"
                                                  R"({"date":"1 [JANUARY] - 31 [DECEMBER]","IsCurrent":"1",)"
                                                  R"("rules":[{"day":"ma-zo","time":"06:00 - 22:00"}]}]})"));
        TECShapeMarker* marker =
            fx.Add(QStringLiteral("Oranjesluizen"), {{F::fldMarifoonkanaal, QStringLiteral("18")},
                                                     {F::fldBrug_beweegbaar, QStringLiteral("1")}});
        // This property is the only difference between the paired cases. It links the marker to
        // the schedule "OT1"; without it the group's schedule must not show up on the panel.
        if (c.WithSchedule)
            marker->setProperty(MarkerKey(F::fldOperatingTimeID), QStringLiteral("OT1"));
        // Opened as the common base class so that one loop serves locks and bridges. The base type
        // does not give the scroll box by name here, hence the search among the children.
        TCustomContentMarkerFrame* panel = fx.Open<TCustomContentMarkerFrame>(marker);
        ASSERT_NE(panel, nullptr);
        auto* scroll = panel->findChild<TPanelScrollBox*>();
        ASSERT_NE(scroll, nullptr);
        QWidget* box = scroll->Content();
        const QStringList headers = Headers(box);
        auto* row = FindRow<TPropertyViewerOperatingTimes>(box);
        EXPECT_EQ(headers.contains(QStringLiteral("Openingstijden")), c.WithSchedule) << Text(headers);
        EXPECT_EQ(row != nullptr, c.WithSchedule);
        // Filler and operating times take each other's place at the end of the box, so exactly one
        // of the two is expected in each case.
        EXPECT_EQ(Lines(box).endsWith(QStringLiteral("~~")), !c.WithSchedule) << Text(Lines(box));
        if (row) {
            const TTranslatableStrings& texts = row->GetTranslatableStrings();
            EXPECT_EQ(texts.Header_Day(), QStringLiteral("Dag"));
            EXPECT_EQ(texts.Header_Note(), QStringLiteral("Notities"));
            // The schedule itself is on the page: the current period in its blue.
            ASSERT_TRUE(WaitFor([&] {
                // The schedule may be drawn some time after the row is made. Each attempt
                // therefore runs the pending events and grabs a new image, until the colour is
                // found or WaitFor gives up.
                QApplication::processEvents();
                const QImage image = row->grab().toImage();
                // Looks at every second pixel in both directions, which is a quarter of the work.
                // An evenly coloured area of at least 2 by 2 pixels cannot slip through this grid,
                // but thinner lines or blended edges might, as the colour has to match exactly.
                for (int y = 0; y < image.height(); y += 2)
                    for (int x = 0; x < image.width(); x += 2)
                        if (QColor(image.pixel(x, y)) == QColor(0x46, 0x63, 0xCA))
                            return true;
                return false;
            }));
        }
        // The panel goes first, while the schedule it shows still exists; only then is the group
        // detached from settings, which ends with this pass.
        delete panel;
        fx.Group.SetData(nullptr);
    }
}
