// Note collections on a real map frame over a plain chart from a loopback tile server, with the
// notes folder of a fresh profile: group names, the markers of the notes, taking a note from the
// map, moving a marker by a long press and a drag, and markers that outlive their notes.

#include "SeaChartFixture.h"
#include "uECMapShapes.h"
#include "uECShapes.h"
#include "uFrameFloat_NoteCollection.h"
#include "uFrameMap.h"
#include "uFrameMapNotes.h"
#include "uNoteCollection.h"
#include "uNoteCollections.h"
#include "uNoteShapeLink.h"
#include "uNotes.h"
#include "uSettingsObject.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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
