// Note collections on a real map frame over a plain chart from a loopback tile server, with the
// notes folder of a fresh profile: group names, the markers of the notes, taking a note from the
// map, moving a marker by a long press and a drag (the chart's note-placing tool), and markers
// that outlive their notes.

#include "SeaChartFixture.h"
#include "uECMapShapes.h"
#include "uECShapes.h"
#include "uFrameFloat_NoteCollection.h"
#include "uFrameMap.h"
#include "uFrameMapNotes.h"
#include "uFrameSearchbar.h"
#include "uMapTools.h"
#include "uNoteCollection.h"
#include "uNoteCollections.h"
#include "uNoteShapeLink.h"
#include "uNotes.h"
#include "uSettingsObject.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QToolButton>

#include <cmath>

namespace {

class FrameMapNotesTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteSeaChart(fDir, fServer, TSeaChartBounds{30, 20, 10, 0}, false);
        QDir().mkpath(fDir.File("notes"));
        QFile ini(fDir.File("main.ini"));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(("[notes]\nRootDir=" + fDir.File("notes") + "\n").toUtf8());
        ini.close();
        // What the main window does when a collection is made visible: it puts it on the map.
        Settings = new TSettings(fDir.File("main.ini"), [this](TObject* Sender, TPropID aProperty) {
            auto* collection = dynamic_cast<TNoteCollection*>(Sender);
            if (fFrame && collection && aProperty == TPropID::pidNoteCollection_Visible &&
                collection->Visible() && !fFrame->Notes().GroupOf(collection))
                fFrame->Notes().LoadNotesToGroup(collection);
        });
        // The settings are not loaded here, so the notes folder is set as loading would.
        Settings->Collections()->SetRootDir(fDir.File("notes"));
        fFrame = MakeShownFrame({800, 600}, 20, 10, 12);
        fFrame->Map->SetLongClickTime(150);
    }
    void TearDown() override {
        fFrame.reset();
        delete Settings;
        Settings = nullptr;
    }
    TFrameMapNotes& Notes() { return fFrame->Notes(); }
    QPointF AtControl(double aLat, double aLng) {
        return fFrame->Map->MapToControl(fFrame->Map->LatLngToXY(aLat, aLng));
    }
    // aLayer, saved as notes/layer.nte, with one note at 20° N 10° E, on the chart.
    TNote* OneNoteOnTheChart(TUserLayer& aLayer) {
        aLayer.SetFilename(fDir.File("notes/layer.nte"));
        aLayer.SetName(QStringLiteral("Steigers"));
        TNote* note = aLayer.Add();
        note->SetPosition(20, 10);
        Notes().LoadNotesToGroup(&aLayer);
        return note;
    }
    // Just above the position: inside the marker, which stands on it.
    QPointF OnMarker(const TNote* aNote) {
        return AtControl(aNote->Latitude(), aNote->Longitude()) - QPointF(0, 6);
    }
    void LongPressDrag(QPointF aFrom, QPointF aTo) {
        QWidget* map = fFrame->Map;
        Mouse(map, QEvent::MouseButtonPress, aFrom, Qt::LeftButton);
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < 400)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (int i = 1; i <= 8; ++i)
            Mouse(map, QEvent::MouseMove, aFrom + (aTo - aFrom) * (i / 8.0), Qt::LeftButton);
        Mouse(map, QEvent::MouseButtonRelease, aTo, Qt::NoButton);
        QCoreApplication::processEvents();
    }
    void Click(QPointF aAt) {
        Mouse(fFrame->Map, QEvent::MouseButtonPress, aAt, Qt::LeftButton);
        Mouse(fFrame->Map, QEvent::MouseButtonRelease, aAt, Qt::NoButton);
        QCoreApplication::processEvents();
    }
    // A press on aAt held past the long press.
    void PressAndHold(QPointF aAt) {
        Mouse(fFrame->Map, QEvent::MouseButtonPress, aAt, Qt::LeftButton);
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < 400)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // The held mouse from aFrom towards aTo, the first aSteps of eight steps.
    void DragSteps(QPointF aFrom, QPointF aTo, int aSteps) {
        for (int i = 1; i <= aSteps; ++i)
            Mouse(fFrame->Map, QEvent::MouseMove, aFrom + (aTo - aFrom) * (i / 8.0), Qt::LeftButton);
    }
    void Release(QPointF aAt) {
        Mouse(fFrame->Map, QEvent::MouseButtonRelease, aAt, Qt::NoButton);
        QCoreApplication::processEvents();
    }
    void Escape() {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(fFrame->Map, &escape);
    }
    // A search result on show, which the default tool's click closes.
    TFrameSearchbar* ShowSearchResults() {
        TFrameSearchbar* bar = fFrame->SearchBar();
        if (!bar)
            return nullptr;
        new QListWidgetItem(QStringLiteral("Jachthaven Stavoren"), bar->lbResults);
        bar->ShowResults();
        return bar;
    }
    QImage Render() {
        QCoreApplication::processEvents();
        fFrame->Map->Repaint();
        QCoreApplication::processEvents();
        return fFrame->Map->grab().toImage();
    }
    // The pixels of the chart just above a position that are not plain sea: where a note's
    // marker stands on it, most of them.
    int DrawnAbove(const QImage& aShot, QPointF aPosition) {
        int drawn = 0;
        const QPoint at = aPosition.toPoint();
        for (int y = at.y() - 16; y <= at.y() - 4; ++y)
            for (int x = at.x() - 4; x <= at.x() + 4; ++x)
                drawn += aShot.pixel(x, y) != cSeaChartColour ? 1 : 0;
        return drawn;
    }
    bool WindowShown() {
        TFrameFloat_NoteCollection* window = Notes().Window();
        return window && window->isVisible();
    }

    TTempDir fDir;
    THttpTestServer fServer;
    std::unique_ptr<TFrameMap> fFrame;
};

} // namespace

TEST_F(FrameMapNotesTest, UserLayersOfOneNameGetTheirOwnGroups) {
    TUserLayer first, second;
    first.SetName(QStringLiteral("N"));
    second.SetName(QStringLiteral("N"));
    first.Add()->SetTitle(QStringLiteral("a"));
    second.Add();
    second.Add();
    TECShapes* a = Notes().LoadNotesToGroup(&first);
    TECShapes* b = Notes().LoadNotesToGroup(&second);
    EXPECT_EQ(first.GroupName, "_userlayer_N");
    EXPECT_EQ(second.GroupName, "_userlayer_N_1");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Data(), &first);
    EXPECT_TRUE(a->Clusterable());
    EXPECT_EQ(a->MinZoom(), 9);
    EXPECT_EQ(a->MaxZoom(), 20);
    EXPECT_EQ(a->Markers().Count(), 1);
    EXPECT_EQ(b->Markers().Count(), 2);
    // Reloading keeps the name while no other group took it; the markers are made anew.
    Notes().UserLayerChanged(&first);
    EXPECT_EQ(first.GroupName, "_userlayer_N");
    ASSERT_TRUE(Notes().GroupOf(&first));
    EXPECT_EQ(Notes().GroupOf(&first)->Markers().Count(), 1);
    TECShapeMarker* marker = TNoteShapeLink::MarkerOf(first.First());
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->getItem(), first.First());
    EXPECT_EQ(marker->Name(), "a");
    // The built-in picture is small: it keeps its own size instead of shrinking to a dot.
    EXPECT_DOUBLE_EQ(marker->Scale(), std::max(TFrameMapNotes::cMarkerScale, 24.0 / marker->Height()));
    EXPECT_EQ(marker->XAnchor(), marker->Width() / 2);
    EXPECT_EQ(marker->YAnchor(), marker->Height());
    EXPECT_FALSE(marker->Draggable());
    EXPECT_TRUE(Notes().RemoveNoteCollectionFromMap(&first));
    EXPECT_EQ(first.First()->Marker(), nullptr);
    EXPECT_FALSE(Notes().RemoveNoteCollectionFromMap(&first)) << "no group any more";
    EXPECT_EQ(Notes().LoadNotesToGroup(nullptr), nullptr);
    EXPECT_EQ(Notes().NewUserNoteMarker(b, nullptr), nullptr);
}

TEST_F(FrameMapNotesTest, FirstNoteOfAFreshProfileHasOneMarker) {
    TNote* note = Notes().TakeNoteAt(20.1234567, 10.1);
    ASSERT_TRUE(note);
    TUserNotes* notes = Settings->Collections()->GetUserNotes();
    EXPECT_EQ(notes->Name(), "De notities op de kaart");
    EXPECT_EQ(note->Title(), "Nieuwe notitie");
    EXPECT_DOUBLE_EQ(note->Latitude(), 20.123457);
    TECShapes* group = Notes().GroupOf(notes);
    ASSERT_TRUE(group) << "making the collection visible put it on the map";
    EXPECT_EQ(group->Markers().Count(), 1) << "one marker per note";
    // The note opens alone for editing.
    TFrameFloat_NoteCollection* window = Notes().Window();
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_EQ(window->CurrentNote(), note);
    EXPECT_FALSE(window->btnBack->isVisibleTo(window));
    EXPECT_FALSE(window->editTitle->isReadOnly());

    // Deleting it in the window takes its marker off the map; a click there does nothing.
    const QPointF at = OnMarker(note);
    window->btnDeleteClick();
    EXPECT_EQ(notes->Count(), 0);
    EXPECT_EQ(group->Markers().Count(), 0);
    window->hide();
    Click(at);
    EXPECT_FALSE(WindowShown());
}

// A note taken near the chart's right or bottom edge: its window opens whole on the chart, not
// cut off by the edge it was placed against.
TEST_F(FrameMapNotesTest, ANoteNearTheEdgeOpensItsWindowWholeOnTheChart) {
    const QSize chart = fFrame->Map->size();
    struct TCase {
        QPointF At;
        const char* Why;
    } cases[] = {
        {{chart.width() - 20.0, chart.height() / 2.0}, "near the right edge"},
        {{chart.width() / 2.0, chart.height() - 20.0}, "near the bottom"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        const TLatLng at = fFrame->Map->ControlToLatLng(c.At);
        TNote* note = Notes().TakeNoteAt(at.Latitude, at.Longitude);
        ASSERT_TRUE(note);
        TFrameFloat_NoteCollection* window = Notes().Window();
        ASSERT_TRUE(window && window->isVisible());
        const QRect shown(fFrame->mapFromGlobal(window->mapToGlobal(QPoint(0, 0))), window->size());
        EXPECT_TRUE(fFrame->rect().contains(shown))
            << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
        window->hide();
    }
}

TEST_F(FrameMapNotesTest, DetachedMarkerOfADeletedNoteLeadsNowhere) {
    TNote* note = Notes().TakeNoteAt(20, 10);
    TUserNotes* notes = Settings->Collections()->GetUserNotes();
    Notes().Window()->hide();
    Notes().HideNotes(notes);
    TECShapes* group = Notes().GroupOf(notes);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->Markers().Count(), 1) << "the marker stays until the group is reloaded";
    EXPECT_EQ(group->Markers().Item(0)->getItem(), nullptr);
    const QPointF at = OnMarker(note);
    notes->Remove(note);
    Click(at);
    EXPECT_FALSE(WindowShown());
}

TEST_F(FrameMapNotesTest, ClickShowsNoteLongPressAndDragMovesIt) {
    TUserLayer layer;
    layer.SetFilename(fDir.File("notes/layer.nte"));
    layer.SetName(QStringLiteral("Steigers"));
    TNote* note = layer.Add();
    note->SetTitle(QStringLiteral("Steiger"));
    note->SetPosition(20, 10);
    Notes().LoadNotesToGroup(&layer);
    QCoreApplication::processEvents();
    Click(OnMarker(note));
    ASSERT_TRUE(WindowShown());
    EXPECT_EQ(Notes().Window()->CurrentNote(), note);
    EXPECT_TRUE(Notes().Window()->editTitle->isReadOnly()) << "a click shows the note read-only";
    Notes().Window()->hide();

    const QPointF from = OnMarker(note);
    LongPressDrag(from, from + QPointF(60, 40));
    EXPECT_FALSE(TNoteShapeLink::MarkerOf(note)->Draggable()) << "fixed again after the drop";
    EXPECT_EQ(fFrame->Shapes().DragShape(), nullptr);
    EXPECT_LT(note->Latitude(), 20);
    EXPECT_GT(note->Longitude(), 10);
    EXPECT_DOUBLE_EQ(note->Latitude(), std::round(note->Latitude() * 1e6) / 1e6) << "six decimals";
    TUserLayer back;
    back.LoadFromFile(fDir.File("notes/layer.nte"));
    ASSERT_EQ(back.Count(), 1);
    EXPECT_DOUBLE_EQ(back.First()->Latitude(), note->Latitude()) << "the move is saved";
    Notes().RemoveNoteCollectionFromMap(&layer);
}

// The long press hands the chart to the note-placing tool, which keeps it until the drop: a click
// on the chart in between closes nothing; the drop saves the new place, draws the marker there
// and gives the chart back to the default tool. The map's mode stays what it was.
TEST_F(FrameMapNotesTest, ThePlacingToolHasTheChartFromTheLongPressToTheDrop) {
    TUserLayer layer;
    TNote* note = OneNoteOnTheChart(layer);
    TECShapeMarker* marker = TNoteShapeLink::MarkerOf(note);
    ASSERT_TRUE(marker);
    TFrameSearchbar* bar = ShowSearchResults();
    ASSERT_TRUE(bar && bar->ShowingResults());
    TMapTools& tools = fFrame->MapTools();
    const TMapModus modus = gMapModus;
    const QPointF from = OnMarker(note);
    const QPointF old = AtControl(20, 10);

    PressAndHold(from);
    Release(from);
    EXPECT_TRUE(tools.IsActive(fFrame->PlaceNoteTool()));
    EXPECT_EQ(fFrame->PlaceNoteTool()->Marker(), marker);
    EXPECT_EQ(gMapModus, modus);
    Click(QPointF(100, 100));
    EXPECT_TRUE(bar->ShowingResults()) << "no click of the default tool while placing";
    EXPECT_TRUE(tools.IsActive(fFrame->PlaceNoteTool()));

    // The marker follows the pressed mouse (no second long press needed) and stays at the drop.
    Mouse(fFrame->Map, QEvent::MouseButtonPress, from, Qt::LeftButton);
    DragSteps(from, from + QPointF(80, 50), 8);
    Release(from + QPointF(80, 50));
    EXPECT_TRUE(tools.IsActive(&tools.Default()));
    EXPECT_EQ(fFrame->PlaceNoteTool()->Marker(), nullptr);
    EXPECT_FALSE(marker->Draggable());
    EXPECT_EQ(fFrame->Shapes().DragShape(), nullptr);
    EXPECT_LT(note->Latitude(), 20);
    EXPECT_GT(note->Longitude(), 10);
    const QPointF placed = AtControl(note->Latitude(), note->Longitude());
    EXPECT_NEAR(placed.x() - old.x(), 80, 1.5);
    EXPECT_NEAR(placed.y() - old.y(), 50, 1.5);
    const QImage shot = Render();
    EXPECT_GT(DrawnAbove(shot, placed), 40) << "the marker stands on its new place";
    EXPECT_EQ(DrawnAbove(shot, old), 0) << "and no longer on the old one";
    TUserLayer back;
    back.LoadFromFile(fDir.File("notes/layer.nte"));
    ASSERT_EQ(back.Count(), 1);
    EXPECT_DOUBLE_EQ(back.First()->Latitude(), note->Latitude()) << "the new place is saved";
    EXPECT_DOUBLE_EQ(back.First()->Longitude(), note->Longitude());

    Click(QPointF(100, 100));
    EXPECT_FALSE(bar->ShowingResults()) << "the default tool has the click again";
    Notes().RemoveNoteCollectionFromMap(&layer);
}

// Placing ends without moving the note when the user presses Escape, also with the marker half
// way and the button still held, or switches the measuring on: the marker is fixed again and
// drawn on the note, the rest of the drag moves nothing, and the next click on the chart is the
// default tool's again.
TEST_F(FrameMapNotesTest, EscapeOrAnotherToolEndsThePlacingWithTheNoteWhereItWas) {
    TUserLayer layer;
    TNote* note = OneNoteOnTheChart(layer);
    TECShapeMarker* marker = TNoteShapeLink::MarkerOf(note);
    ASSERT_TRUE(marker);
    TMapTools& tools = fFrame->MapTools();
    enum class TEnd { Escape, Measure };
    struct TCase {
        const char* Why;
        TEnd End;
        int StepsBefore; // of the drag, before the end; 0: the button was let go after the long press
    };
    const TCase cases[] = {
        {"Escape after the long press", TEnd::Escape, 0},
        {"Escape in the middle of the drag", TEnd::Escape, 4},
        {"the measuring switched on", TEnd::Measure, 0},
        {"the measuring switched on in the middle of the drag", TEnd::Measure, 4},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TFrameSearchbar* bar = ShowSearchResults();
        ASSERT_TRUE(bar && bar->ShowingResults());
        const QPointF from = OnMarker(note);
        const QPointF to = from + QPointF(80, 50);
        PressAndHold(from);
        if (c.StepsBefore == 0)
            Release(from);
        DragSteps(from, to, c.StepsBefore);
        ASSERT_TRUE(tools.IsActive(fFrame->PlaceNoteTool()));
        if (c.End == TEnd::Escape) {
            Escape();
            EXPECT_TRUE(tools.IsActive(&tools.Default()));
        } else {
            fFrame->actMeasureDistance->trigger();
            EXPECT_TRUE(fFrame->Measuring());
        }
        EXPECT_EQ(fFrame->PlaceNoteTool()->Marker(), nullptr);
        EXPECT_FALSE(marker->Draggable());
        EXPECT_EQ(fFrame->Shapes().DragShape(), nullptr);
        if (c.StepsBefore > 0) {
            Mouse(fFrame->Map, QEvent::MouseMove, to, Qt::LeftButton);
            EXPECT_GT(DrawnAbove(Render(), AtControl(20, 10)), 40) << "the held mouse drags it no more";
            Release(to);
        }
        EXPECT_DOUBLE_EQ(note->Latitude(), 20);
        EXPECT_DOUBLE_EQ(note->Longitude(), 10);
        EXPECT_DOUBLE_EQ(marker->Latitude(), 20);
        EXPECT_DOUBLE_EQ(marker->Longitude(), 10);
        const QImage shot = Render();
        EXPECT_GT(DrawnAbove(shot, AtControl(20, 10)), 40) << "the marker stands where it stood";
        EXPECT_EQ(DrawnAbove(shot, to + QPointF(0, 6)), 0) << "not where the drag went";
        TUserLayer back;
        back.LoadFromFile(fDir.File("notes/layer.nte"));
        ASSERT_EQ(back.Count(), 1);
        EXPECT_DOUBLE_EQ(back.First()->Latitude(), 20) << "the saved place stays";
        EXPECT_DOUBLE_EQ(back.First()->Longitude(), 10);
        if (c.End == TEnd::Measure)
            fFrame->actMeasureDistance->trigger();
        ASSERT_TRUE(tools.IsActive(&tools.Default()));
        Click(QPointF(100, 100));
        EXPECT_FALSE(bar->ShowingResults()) << "the default tool's click";
        EXPECT_DOUBLE_EQ(note->Latitude(), 20) << "the click placed nothing";
    }
    Notes().RemoveNoteCollectionFromMap(&layer);
}

TEST_F(FrameMapNotesTest, ReadOnlyCollectionStartsNoDrag) {
    TUserLayer layer;
    layer.SetName(QStringLiteral("Vast"));
    TNote* note = layer.Add();
    note->SetPosition(20, 10);
    layer.SetCanEditItems(false);
    Notes().LoadNotesToGroup(&layer);
    QCoreApplication::processEvents();
    const QPointF from = OnMarker(note);
    LongPressDrag(from, from + QPointF(60, 40));
    EXPECT_DOUBLE_EQ(note->Latitude(), 20);
    EXPECT_DOUBLE_EQ(note->Longitude(), 10);
    EXPECT_FALSE(TNoteShapeLink::MarkerOf(note)->Draggable());
    Notes().RemoveNoteCollectionFromMap(&layer);
}

TEST_F(FrameMapNotesTest, NewUserLayerItem) {
    TUserLayer* layer =
        dynamic_cast<TUserLayer*>(Settings->Collections()->Add(TNoteCollectionKind::ncUserLayer));
    ASSERT_TRUE(layer);
    layer->SetName(QStringLiteral("Bruggen"));
    layer->SetMenuName(QStringLiteral("Brug"));
    TNote* note = Notes().DoNewUserLayerItem(layer, 21, 11);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->Title(), "Nieuw: Brug 0");
    EXPECT_TRUE(layer->Visible());
    ASSERT_TRUE(Notes().GroupOf(layer));
    EXPECT_EQ(Notes().GroupOf(layer)->Markers().Count(), 1);
    EXPECT_EQ(Notes().DoNewUserLayerItem(Settings->Collections()->GetUserNotes(), 21, 11), nullptr)
        << "only user layers take new items";
    TNote* second = Notes().DoNewUserLayerItem(layer, 21.5, 11);
    EXPECT_EQ(second->Title(), "Nieuw: Brug 1");
    EXPECT_EQ(Notes().GroupOf(layer)->Markers().Count(), 2);
    Notes().DetachAllNotes();
    EXPECT_EQ(Notes().Window()->CurrentNote(), nullptr);
    EXPECT_EQ(Notes().Window()->Collection(), nullptr);
}
