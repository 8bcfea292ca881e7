// The main window's start-up with the layer loading installed, on a real profile: the lock and
// bridge layers of the profile's layers folder end up on the chart the user sees.

#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uAreaTileDbReaderCache.h"
#include "uChartSources.h"
#include "uDlgTestLayers.h"
#include "uECNativeMap.h"
#include "uECShapes.h"
#include "uFormMain.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uFrameMapNotes.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uIniFile.h"
#include "uLayers.h"
#include "uLogging.h"
#include "uMainWindowHooks.h"
#include "uMapLayerLoading.h"
#include "uNoteCollection.h"
#include "uNoteCollections.h"
#include "uNotes.h"
#include "uSettingsObject.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Gives each test its own profile and puts the process-wide switches back afterwards, since later
// tests in the same program share them. fForm stays empty until a test hands it to
// StartMainWindow.
class MapLayerLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        fProfile.Prepare();
        fProfile.Write(gIniFilename, QStringLiteral("[general]\nautosaveintervalsec=600\n"));
        fLogFile = fProfile.Home() + "/test-log.txt";
        // A fatal failure here skips the test body, yet TearDown still runs, then with fForm
        // empty.
        ASSERT_TRUE(BeginMainWindowTest(fLogFile));
        paramDisableAutosave = true;
        paramDisableAutoUpdate = true;
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
    }
    void TearDown() override {
        // The window goes first and the services last, the reverse of the order in which SetUp and
        // the test bring them up.
        EndMainWindow(fForm);
        paramDisableAutosave = false;
        paramDisableAutoUpdate = false;
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
        gLayerLoadStatus = TLayerLoadStatus::llsNone;
        EndMainWindowServices();
    }

    TMainWindowProfile fProfile;
    QString fLogFile;
    std::unique_ptr<TFormMain> fForm;
};

} // namespace

TEST_F(MapLayerLoadingTest, TheStartUpLoadsTheProfilesLocksAndBridgesOntoTheChart) {
    QDir().mkpath(gLayerDir);
    // Around the map's default view (zoom 8 at 52.14 N, 5.23 E).
    WriteFile(gLayerDir + "sluizen.txt", LayerText("LOCK", "Sluizen", cLockColour, 52.10, 5.10));
    WriteFile(gLayerDir + "bruggen.txt", LayerText("bridgefixed", "Bruggen", cBridgeColour, 52.20, 5.40));
    // Has to come before StartMainWindow, because the load under test is the one the start-up
    // itself triggers. The check on the hook makes a missing installation fail at once instead of
    // as a timeout of a minute.
    InstallMapLayerLoading();
    ASSERT_TRUE(TMainWindowHooks::LoadLayers);

    StartMainWindow(fForm);
    ASSERT_NE(FrameMap, nullptr);
    TFrameMapLayers& layers = FrameMap->DataLayers();
    // Both halves are needed: "not loading" by itself would also hold if no load had ever begun,
    // and layers may be present while others are still on their way.
    ASSERT_TRUE(
        WaitFor([&] { return layers.HasDataLayers() && !layers.LayersLoading(); }, std::chrono::seconds(60)));
    EXPECT_EQ(gLayerLoadStatus, TLayerLoadStatus::llsNone);
    const TLayers* list = fForm->SettingsRoot()->Layers();
    // Two files were written, so two layers are expected. This is fatal because with an empty list
    // the loop below would pass without checking anything.
    ASSERT_EQ(list->Count(), 2);
    for (const TLayer* layer : list->Layers()) {
        EXPECT_TRUE(layer->Loaded()) << layer->Filename().toStdString();
        EXPECT_NE(layer->Shapes(), nullptr);
    }

    TECNativeMap* map = FrameMap->Map;
    // The picture is compared by colour, so it is taken after the tiles have come to rest; an
    // earlier one could miss what is still to be drawn.
    ASSERT_TRUE(WaitFor([&] { return map->TilesSettled(); }, std::chrono::seconds(60)));
    const QImage shot = map->ScreenShot();
    // The pixel is worked out from the coordinates through the map itself, so the test does not
    // depend on the window's size or the exact centre.
    const QPoint lock = map->MapToControl(map->LatLngToXY(52.10, 5.10)).toPoint();
    const QPoint bridge = map->MapToControl(map->LatLngToXY(52.20, 5.40)).toPoint();
    EXPECT_TRUE(AnyNear(shot, lock, 6, cLockColour));
    EXPECT_TRUE(AnyNear(shot, bridge, 6, cBridgeColour));
    // The counter-check: the lock's spot must lack the bridge colour, otherwise a chart coloured
    // all over would satisfy the two checks above.
    EXPECT_FALSE(AnyNear(shot, lock, 6, cBridgeColour));
}

// A note saved in an earlier session is on the chart after the start, without being searched
// for first.
TEST_F(MapLayerLoadingTest, TheStartUpPutsTheSavedNotesOnTheChart) {
    QDir().mkpath(gNotesDir);
    {
        // This collection lives in its own block and is gone before the window starts, so the note
        // can reach the chart only by way of the saved file.
        TUserNotes notes;
        notes.SetFilename(gNotesDir + QStringLiteral("_usernotes.nte"));
        notes.SetVisible(true); // as taking the first note on the chart leaves it
        TNote* note = notes.Add();
        note->SetLatitude(52.10);
        note->SetLongitude(5.10);
        note->SetTitle(QStringLiteral("Ankerplek"));
        ASSERT_TRUE(notes.SaveToFile());
    }
    InstallMapLayerLoading();
    StartMainWindow(fForm);
    ASSERT_NE(FrameMap, nullptr);
    TNoteCollections* collections = fForm->SettingsRoot()->Collections();
    // The collection appears some time after the start, so its pointer is polled first; the note
    // count is read once it is there.
    ASSERT_TRUE(WaitFor([&] { return collections->UserNotes() != nullptr; }, std::chrono::seconds(60)));
    TUserNotes* notes = collections->UserNotes();
    ASSERT_EQ(notes->Count(), 1);
    ASSERT_TRUE(notes->Visible());
    // A separate wait from the one for the collection: having the notes in memory does not yet
    // mean that their markers have been made.
    ASSERT_TRUE(
        WaitFor([&] { return FrameMap->Notes().GroupOf(notes) != nullptr; }, std::chrono::seconds(60)))
        << "the notes' marker group is on the chart";
    const TECShapes* group = FrameMap->Notes().GroupOf(notes);
    EXPECT_TRUE(group->getVisible());
    EXPECT_EQ(group->Markers().Count(), 1);

    // As the user sees it, zoomed in on the note: its marker over the chart.
    TECNativeMap* map = FrameMap->Map;
    // Without animation the new zoom applies at once, so the grab below cannot catch the map
    // halfway between two levels.
    map->SetZoomAnimation(false);
    map->setCenter(52.10, 5.10);
    map->SetZoom(10); // notes show from zoom 9; the chart's tiles there do not matter
    QApplication::processEvents();
    map->Repaint();
    QApplication::processEvents();
    const QImage shot = map->grab().toImage();
    const QPoint at = map->MapToControl(map->LatLngToXY(52.10, 5.10)).toPoint();
    // Counts the pixels around the note that differ from the one at (2, 2), which stands for the
    // plain background. The square runs from -12 to 12 both ways, so 25 x 25 = 625 pixels are
    // looked at; the bounds test keeps pixel() within the image.
    int drawn = 0;
    for (int dy = -12; dy <= 12; ++dy)
        for (int dx = -12; dx <= 12; ++dx)
            if (shot.rect().contains(at + QPoint(dx, dy)) &&
                QColor(shot.pixel(at + QPoint(dx, dy))).rgb() != QColor(shot.pixel(2, 2)).rgb())
                ++drawn;
    // At least 21 of the 625 must differ, so a few stray pixels do not count as a marker.
    EXPECT_GT(drawn, 20) << "the note's marker shows where the note is";
}

namespace {

const QRgb cRestaurantColour = qRgb(0x8E, 0x2E, 0xB0);

// Returns the bytes by value. Callers that take constData() from the result must use it within the
// same statement, as the temporary ends there.
QByteArray Keyword(TGroupType aKind) {
    return TGroupTypeHelper::ToString(aKind).toLatin1();
}

// The chooser's row of a layer kind, scrolled into view.
QListWidgetItem* RowOf(TDlgTestLayers* aChooser, TGroupType aKind) {
    // Rows are matched on the kind stored in their user data, not on their text, so the display
    // language does not matter. Returns null if no row has the kind.
    for (int i = 0; i < aChooser->Listbox->count(); ++i)
        if (QListWidgetItem* row = aChooser->Listbox->item(i);
            row->data(Qt::UserRole).toInt() == int(aKind)) {
            // ClickRow aims at the row's place in the viewport, so a row outside the visible part
            // has to be brought into it first.
            aChooser->Listbox->scrollToItem(row);
            return row;
        }
    return nullptr;
}

// A left click as the user makes it on a row: on its tick box, or on its text.
void ClickRow(TDlgTestLayers* aChooser, QListWidgetItem* aRow, bool aOnTheBox) {
    // Lets pending layout and scrolling finish before the row's rectangle is read; otherwise the
    // click could land where the row used to be.
    QApplication::processEvents();
    const QRect rect = aChooser->Listbox->visualItemRect(aRow);
    // Ten pixels in from the left edge falls on the tick box, the middle of the row on its text.
    const QPointF at(aOnTheBox ? rect.left() + 10 : rect.center().x(), rect.center().y());
    // An item view gets its mouse events through its viewport, and visualItemRect is in viewport
    // coordinates too, so the point needs no conversion.
    QWidget* viewport = aChooser->Listbox->viewport();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt passes the button that changed and the buttons still held separately: on press both
        // are the left button, on release the second is none.
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
}

} // namespace

// Started with the switch "test", the chooser comes up over the window before any layer loads,
// with the kinds chosen the last time ticked. What the user ticks, on a row's box or on its
// text, is what loads, and it is kept for the next start; closing the chooser loads nothing.
TEST_F(MapLayerLoadingTest, TheTestModeLoadsOnlyTheKindsTheUserTicks) {
    QDir().mkpath(gLayerDir);
    WriteFile(gLayerDir + "sluizen.txt", LayerText("LOCK", "Sluizen", cLockColour, 52.10, 5.10));
    WriteFile(gLayerDir + "bruggen.txt", LayerText(Keyword(TGroupType::gtBridgesFixed).constData(), "Bruggen",
                                                   cBridgeColour, 52.20, 5.40));
    WriteFile(gLayerDir + "eten.txt", LayerText(Keyword(TGroupType::gtRestaurants).constData(), "Eten",
                                                cRestaurantColour, 52.05, 5.35));
    // An empty Loaded goes with Confirm false and stands for what loads, not for what is kept; the
    // kept choice is then still the locks.
    const struct {
        const char* Why;
        bool Confirm;
        std::vector<TGroupType> Loaded; // and kept
    } cases[] = {
        {"the locks of last time unticked, bridges and restaurants ticked, OK",
         true,
         {TGroupType::gtBridgesFixed, TGroupType::gtRestaurants}},
        {"closed: nothing loads, the last choice stays", false, {}},
    };
    paramTestModus = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        {
            TIniFile ini(gIniFilename); // the choice of the last run
            // The first round leaves bridges and restaurants in this section. Without erasing it
            // the second round would open with those ticked instead of the locks alone.
            ini.EraseSection(TDlgTestLayers::cSection);
            ini.WriteString(TDlgTestLayers::cSection, QString::fromLatin1(Keyword(TGroupType::gtLocks)),
                            "use");
            ini.UpdateFile();
        }
        InstallMapLayerLoading();
        StartMainWindow(fForm);
        ASSERT_TRUE(
            WaitFor([] { return TDlgTestLayers::Current() && TDlgTestLayers::Current()->isVisible(); }));
        TDlgTestLayers* chooser = TDlgTestLayers::Current();
        EXPECT_EQ(chooser->parentWidget(), fForm.get()) << "over the main window";
        TFrameMapLayers& layers = FrameMap->DataLayers();
        EXPECT_TRUE(layers.LayersLoading()) << "the load waits for the answer";
        EXPECT_FALSE(layers.HasDataLayers());
        // A second load asked for meanwhile (a data update's reload) asks nothing more.
        layers.LoadLayers_Async(fForm->SettingsRoot()->Layers());
        int choosers = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            choosers += dynamic_cast<TDlgTestLayers*>(w) && w->isVisible() ? 1 : 0;
        EXPECT_EQ(choosers, 1);
        EXPECT_EQ(RowOf(chooser, TGroupType::gtLocks)->checkState(), Qt::Checked);
        EXPECT_EQ(RowOf(chooser, TGroupType::gtBridgesFixed)->checkState(), Qt::Unchecked);

        if (c.Confirm) {
            // Three clicks cover both directions and both targets: locks go off through the text,
            // bridges on through the box, restaurants on through the text. A click handled twice
            // would flip a row back to its old state, which the loop after them catches.
            ClickRow(chooser, RowOf(chooser, TGroupType::gtLocks), false);
            ClickRow(chooser, RowOf(chooser, TGroupType::gtBridgesFixed), true);
            ClickRow(chooser, RowOf(chooser, TGroupType::gtRestaurants), false);
            for (TGroupType kind :
                 {TGroupType::gtLocks, TGroupType::gtBridgesFixed, TGroupType::gtRestaurants})
                EXPECT_EQ(RowOf(chooser, kind)->checkState() == Qt::Checked, kind != TGroupType::gtLocks)
                    << "one click, one tick: " << Keyword(kind).constData();
            chooser->btnOK->click();
        } else {
            chooser->btnClose->click();
        }
        // Serves both answers: after OK it waits for the load to finish, after closing for the
        // pending load to be dropped. The chooser itself must be gone as well.
        ASSERT_TRUE(WaitFor([&] { return !TDlgTestLayers::Current() && !layers.LayersLoading(); },
                            std::chrono::seconds(60)));
        EXPECT_EQ(layers.HasDataLayers(), !c.Loaded.empty());
        // The list is expected to name layers that were not chosen too, so each is checked against
        // the choice. After closing, Loaded is empty and none may be loaded.
        for (const TLayer* layer : fForm->SettingsRoot()->Layers()->Layers()) {
            const TGroupType kind = TGroupTypeHelper::FromString(layer->GroupType());
            const bool wanted = std::find(c.Loaded.begin(), c.Loaded.end(), kind) != c.Loaded.end();
            EXPECT_EQ(layer->Loaded(), wanted) << layer->Filename().toStdString();
        }

        TECNativeMap* map = FrameMap->Map;
        ASSERT_TRUE(WaitFor([&] { return map->TilesSettled(); }, std::chrono::seconds(60)));
        const QImage shot = map->ScreenShot();
        const auto shown = [&](double aLat, double aLng, QRgb aColour) {
            return AnyNear(shot, map->MapToControl(map->LatLngToXY(aLat, aLng)).toPoint(), 6, aColour);
        };
        // Not tied to Confirm like the two below: locks are unticked in the first round and
        // nothing loads in the second.
        EXPECT_FALSE(shown(52.10, 5.10, cLockColour));
        EXPECT_EQ(shown(52.20, 5.40, cBridgeColour), c.Confirm);
        EXPECT_EQ(shown(52.05, 5.35, cRestaurantColour), c.Confirm);

        // Read back through a new TIniFile, so what counts is what reached the file. After OK that
        // is bridges and restaurants, after closing just the locks written at the top of the
        // round.
        const QStringList kept = TIniFile(gIniFilename).ReadSection(TDlgTestLayers::cSection);
        QStringList expected;
        for (TGroupType kind : c.Confirm ? c.Loaded : std::vector<TGroupType>{TGroupType::gtLocks})
            expected << QString::fromLatin1(Keyword(kind));
        // Compared as sets, because the order of the keys in the section carries no meaning here.
        EXPECT_EQ(QSet<QString>(kept.begin(), kept.end()), QSet<QString>(expected.begin(), expected.end()));
        // Ends the window within the loop so that the next round goes through a complete start-up
        // of its own.
        EndMainWindow(fForm);
    }
    paramTestModus = false;
}
