// Floating windows on a real map-controls layer with their layout in a real ini file: moving,
// resizing, minimising, closing themselves after a time, and what a damaged layout gives.

#include "TestSupport.h"
#include "uFrameFloatCustom.h"
#include "uIniFile.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Drives floating windows through their public surface and checks the geometry, options and ini
// entries that result. A test builds a TLayer, may write the ini file first, and opens a window
// that reads its layout on creation. Synthetic presses report a move type through OnStartMoveSize;
// the test then plays the host, feeding that type to ApplyMoveSize and applying the returned
// rectangle. Deleting a window and opening it again under the same name shows what was really
// stored. The last test puts both window classes in one registry, where a query for the base class
// also finds the descendant.
class TFrameFloat_Test : public TFrameFloatCustom {
public:
    using TFrameFloatCustom::TFrameFloatCustom;
    bool MultipleInstancesAllowed() const override { return false; }
};

// A second class derived from the first, for the registry's class queries.
class TFrameFloat_TestDetails : public TFrameFloat_Test {
public:
    using TFrameFloat_Test::TFrameFloat_Test;
    bool MultipleInstancesAllowed() const override { return true; }
    // The inherited defaults have to be set first, because they would overwrite the two changes
    // made here. Raising only the minimum width is enough to widen the window: the default of 200
    // is lifted to 300, which the registry test checks.
    void SetDefaultDimensions() override {
        TFrameFloat_Test::SetDefaultDimensions();
        fMinWidth = 300;
        fDefPsnX = 40;
    }
};

// Gives a test its own folder, a shown 1000 by 800 host and an ini path. Dir must stay declared
// before Ini, whose initialiser uses it; destruction runs in reverse, so the host goes while the
// folder still exists. The host is shown at once because isVisible() is false for a child of a
// hidden widget.
struct TLayer {
    TTempDir Dir;
    QWidget Host;
    QString Ini;
    TLayer() : Ini(Dir.File(QStringLiteral("QuillmereFMX.ini"))) {
        Host.resize(1000, 800);
        Host.show();
    }
    // The name doubles as the ini section, so a second window opened under the same name finds the
    // layout of the first. A layout under test must be written before this call.
    template <typename T = TFrameFloat_Test>
    T* Open(const QString& aName = QStringLiteral("TFrameFloat_Test")) {
        T* frame = TFrameFloatCustom::Create<T>(&Host, aName, Ini);
        frame->show();
        return frame;
    }
};

// Delivers the press straight to the widget and returns once it is handled. No hit testing takes
// place, so a hidden widget receives it as well, and aAt is in the widget's own coordinates. No
// release follows; a test ends the gesture itself with FinalizeMove.
void Press(QWidget* aWidget, const QPoint& aAt) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(aAt), aWidget->mapToGlobal(QPointF(aAt)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(aWidget, &press);
}

} // namespace

TEST(TFrameFloatCustom, WithoutStoredLayoutUsesTheDefaults) {
    TLayer layer;
    // The file exists but lacks the window's section, so the defaults come from the missing
    // section and not from a missing file.
    WriteFile(layer.Ini, "[Other]\nx=1\n");
    TFrameFloat_Test* frame = layer.Open();
    EXPECT_FALSE(frame->HasStoredPosition());
    EXPECT_EQ(frame->geometry(), QRect(100, 100, 200, 500));
    EXPECT_EQ(frame->IniSection(), QStringLiteral("TFrameFloat_Test"));
    EXPECT_TRUE(frame->Options().CanMove());
    EXPECT_TRUE(frame->btnFrameSize->isVisible());
    EXPECT_EQ(frame->btnFrameSizeImage, 1) << "full size shows the minimise picture";
    // What the user sees: the grey title bar at the top of the white card.
    QApplication::processEvents();
    const QImage image = frame->grab().toImage();
    EXPECT_EQ(image.pixelColor(40, 20), QColor(0xF4, 0xF5, 0xF7));
    EXPECT_EQ(image.pixelColor(40, 200), QColor(Qt::white));
}

TEST(TFrameFloatCustom, MoveAndResizeRoundTripThroughTheIniFile) {
    TLayer layer;
    TFrameFloat_Test* frame = layer.Open();
    std::optional<TFrameFloatMoveType> started;
    frame->OnStartMoveSize = [&](TObject*, float, float, TFrameFloatMoveType aType) { started = aType; };

    // A move, as the chart view does it: the title bar starts it, the host follows the mouse.
    Press(frame->rectTitle, QPoint(30, 10));
    ASSERT_EQ(started, TFrameFloatMoveType::ffmtMove);
    frame->InitializeMove();
    // From the default 100,100 a delta of 150,60 gives 250,160, with the size still 200 by 500.
    frame->setGeometry(ApplyMoveSize(*frame, *started, frame->geometry(), QPoint(150, 60)));
    frame->FinalizeMove();

    // A resize at the bottom-right handle, which stops at the minimum size.
    started.reset();
    // The reset above matters: without it the type left from the move would hide a handle that
    // reports nothing.
    Press(frame->layoutSizeBottomRight, QPoint(3, 3));
    ASSERT_EQ(started, TFrameFloatMoveType::ffmtBottomRight);
    // The width becomes 200 + 90 = 290. The height would be 500 - 400 = 100 and is held at 300,
    // while the top-left corner stays at 250,160.
    frame->setGeometry(ApplyMoveSize(*frame, *started, frame->geometry(), QPoint(90, -400)));
    EXPECT_EQ(frame->geometry(), QRect(250, 160, 290, 300)) << "the height stops at MinHeight";
    frame->FinalizeMove();

    // A separate reader sees what FinalizeMove stored. The fallback of 0 differs from the expected
    // values, so an absent key fails the check.
    TIniFile ini(layer.Ini);
    EXPECT_EQ(ini.ReadFloat(QStringLiteral("TFrameFloat_Test"), QStringLiteral("psnX"), 0), 250);
    EXPECT_EQ(ini.ReadFloat(QStringLiteral("TFrameFloat_Test"), QStringLiteral("width"), 0), 290);
    EXPECT_EQ(ini.ReadSection(QStringLiteral("TFrameFloat_Test")).size(), 12);
    // With the first window gone, the next one can take its state only from the ini file.
    delete frame;

    TFrameFloat_Test* again = layer.Open();
    EXPECT_TRUE(again->HasStoredPosition());
    EXPECT_EQ(again->pos(), QPoint(250, 160));
    EXPECT_EQ(again->width(), 290);
    EXPECT_EQ(again->height(), 500) << "the height applied last is the full-size height";
}

// The start rectangle has its right and bottom edges at 500, and a handle on the left or top must
// leave them there even when the minimum size of 200 by 300 cuts the drag short. Dragging the left
// edge by 390 would leave a width of 10; it becomes 200, so x is 500 - 200 = 300. Likewise the top
// ends at 500 - 300 = 200.
TEST(TFrameFloatCustom, ResizeHandlesKeepTheOppositeEdge) {
    TLayer layer;
    TFrameFloat_Test* frame = layer.Open();
    const QRect start(100, 100, 400, 400);
    const struct {
        const char* Why;
        TFrameFloatMoveType Type;
        QPoint Delta;
        QRect Expected;
    } cases[] = {
        {"left edge grows to the left", TFrameFloatMoveType::ffmtLeft, {-50, 0}, {50, 100, 450, 400}},
        {"left edge stops at MinWidth, right edge stays",
         TFrameFloatMoveType::ffmtLeft,
         {390, 0},
         {300, 100, 200, 400}},
        {"top-left corner", TFrameFloatMoveType::ffmtTopLeft, {10, 20}, {110, 120, 390, 380}},
        {"top stops at MinHeight", TFrameFloatMoveType::ffmtTop, {0, 350}, {100, 200, 400, 300}},
        {"bottom-left corner", TFrameFloatMoveType::ffmtBottomLeft, {-10, 30}, {90, 100, 410, 430}},
        {"right edge", TFrameFloatMoveType::ffmtRight, {25, 99}, {100, 100, 425, 400}},
        {"a move keeps the size", TFrameFloatMoveType::ffmtMove, {-70, 5}, {30, 105, 400, 400}},
    };
    // The delta is always applied to the same start rectangle, so the cases do not build on one
    // another. For the right edge the vertical part, 99, is ignored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(ApplyMoveSize(*frame, c.Type, start, c.Delta), c.Expected);
    }
}

TEST(TFrameFloatCustom, ResizeOptionControlsHandlesAndDoubleClick) {
    TLayer layer;
    TFrameFloat_Test* frame = layer.Open();
    int starts = 0;
    frame->OnStartMoveSize = [&](TObject*, float, float, TFrameFloatMoveType) { ++starts; };
    frame->resize(350, 520);
    frame->Options().SetCanResize(false);
    for (QWidget* handle : {frame->layoutSizeBottomRight, frame->layoutSizeTop, frame->layoutSizeLeft})
        EXPECT_FALSE(handle->isVisible());
    // The hidden handle still gets this press, so a count of 0 shows that the option itself blocks
    // the resize, not merely the handle being out of sight.
    Press(frame->layoutSizeBottomRight, QPoint(2, 2));
    EXPECT_EQ(starts, 0);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(20, 10),
                    frame->rectTitle->mapToGlobal(QPointF(20, 10)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(frame->rectTitle, &dbl);
    EXPECT_EQ(frame->size(), QSize(350, 520)) << "no size reset without CanResize";
    frame->Options().SetCanResize(true);
    EXPECT_TRUE(frame->layoutSizeBottomRight->isVisible());
    // The handle sits in the corner of the current size: 350 - 12 = 338 and 520 - 12 = 508.
    EXPECT_EQ(frame->layoutSizeBottomRight->geometry(), QRect(338, 508, 12, 12));
    // The same double click now takes effect and shrinks the window to its minimum size, not to
    // the default height of 500.
    QApplication::sendEvent(frame->rectTitle, &dbl);
    EXPECT_EQ(frame->size(), QSize(200, 300));
    frame->Options().SetCanMove(false);
    Press(frame->rectTitle, QPoint(20, 10));
    EXPECT_EQ(starts, 0);
}

TEST(TFrameFloatCustom, SizeButtonWritesTheWholeSection) {
    TLayer layer;
    TFrameFloat_Test* frame = layer.Open();
    frame->btnFrameSize->click();
    EXPECT_TRUE(frame->Minimized());
    // The minimised height lies below the 300 at which a resize stops, so that limit must not be
    // applied to a minimised window.
    EXPECT_EQ(frame->height(), 200);
    EXPECT_EQ(frame->btnFrameSizeImage, 0);
    TIniFile ini(layer.Ini);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("TFrameFloat_Test"), QStringLiteral("minimized"), false));
    // The button stores the same 12 entries as a finished move, not just the minimised flag.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("TFrameFloat_Test")).size(), 12);
    delete frame;
    TFrameFloat_Test* again = layer.Open();
    EXPECT_TRUE(again->Minimized()) << "the minimised state survives a restart";
    EXPECT_EQ(again->height(), 200);
}

// A stored value is repaired on its own where possible: the first case loses its position but
// keeps its width of 250. The height is 500 throughout, even where 400 is stored. In the third
// case 100 of the 250 pixels remain on the 1000 wide layer, which is enough to leave the position
// alone.
TEST(TFrameFloatCustom, DamagedLayoutIsMadeUsable) {
    const struct {
        const char* Why;
        const char* Section;
        QRect Expected;
    } cases[] = {
        {"a position far off the layer comes back to the default place",
         "psnX=5000\npsnY=-3000\nwidth=250\nheight=400\n",
         {100, 100, 250, 500}},
        {"a size below the minimum is raised to it",
         "psnX=20\npsnY=30\nwidth=50\nheight=10\n",
         {20, 30, 200, 500}},
        {"a window half off the right edge stays where the user put it",
         "psnX=900\npsnY=50\nwidth=250\nheight=400\n",
         {900, 50, 250, 500}},
        {"text where numbers belong gives the defaults",
         "psnX=abc\npsnY=\nwidth=x\nheight=nan\n",
         {100, 100, 200, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TLayer layer;
        WriteFile(layer.Ini, QByteArray("[TFrameFloat_Test]\n") + c.Section);
        TFrameFloat_Test* frame = layer.Open();
        EXPECT_EQ(frame->geometry(), c.Expected);
    }
}

TEST(TFrameFloatCustom, UnreadableIniIsLoggedNotRaised) {
    TLayer layer;
    // A folder at this path can be neither read nor written as a file, so loading and saving both
    // fail. An exception from either would fail the test.
    QDir().mkpath(layer.Ini); // a folder where the ini file should be
    TFrameFloat_Test* frame = layer.Open();
    EXPECT_EQ(frame->geometry(), QRect(100, 100, 200, 500));
    frame->SaveProperties(); // logged, nothing raised
    EXPECT_TRUE(QFileInfo(layer.Ini).isDir());
}

TEST(TFrameFloatCustom, AutoCloseRaisesOnCloseAfterItsDuration) {
    TLayer layer;
    WriteFile(layer.Ini, "[TFrameFloat_Test]\nautocloseduration=300\nautoclose=0\n");
    TFrameFloat_Test* frame = layer.Open();
    int closes = 0;
    frame->OnClose = [&](TObject*) { ++closes; };
    EXPECT_EQ(frame->Options().AutoCloseDurationMSec(), 300u);
    EXPECT_FALSE(frame->timerAutoClose.isActive());
    frame->Options().SetAutoClose(true);
    EXPECT_TRUE(frame->timerAutoClose.isActive());
    EXPECT_EQ(frame->timerAutoClose.interval(), 300);
    // WaitFor has to keep events running, since the timer fires only from the event loop.
    ASSERT_TRUE(WaitFor([&] { return closes > 0; }));
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(frame->timerAutoClose.isActive()) << "Close stops the timer";
    EXPECT_TRUE(frame->isVisible()) << "the host hides and frees the window, not the window itself";

    // A new duration while the timer runs restarts the countdown with it.
    frame->Options().SetAutoClose(false);
    frame->Options().SetAutoClose(true);
    // A minute is long enough that the timer does not add a close to the count during the
    // remaining checks.
    frame->Options().SetAutoCloseDurationMSec(60000);
    EXPECT_TRUE(frame->timerAutoClose.isActive());
    EXPECT_EQ(frame->timerAutoClose.interval(), 60000);
    // Setting the current value reports nothing and restarts nothing.
    int changes = 0;
    // The handler already installed is kept and called from the counting one, so its reaction to
    // option changes is not lost. It is called without a check and must therefore be set.
    auto previous = frame->Options().OnChange;
    frame->Options().OnChange = [&](TObject* s, TDisplayOption o) {
        ++changes;
        previous(s, o);
    };
    frame->Options().SetAutoClose(true);
    EXPECT_EQ(changes, 0);
    frame->Options().SetCanMinimize(frame->Options().CanMinimize());
    EXPECT_EQ(changes, 1) << "the button options report also an unchanged value";
    frame->btnClose->click();
    EXPECT_EQ(closes, 2);
}

// Queries return the first match in the order of adding, which is why plain must be added before
// details. The registry is declared after the layer and so is destroyed first, while plain still
// exists.
TEST(TFloatingFrames, QueriesMatchTheClassAndItsDescendants) {
    TLayer layer;
    TFloatingFrameList frames;
    TFrameFloat_Test* plain = layer.Open();
    auto* details = layer.Open<TFrameFloat_TestDetails>(QStringLiteral("TFrameFloat_TestDetails"));
    frames.Add(plain);
    frames.Add(details);
    EXPECT_EQ(frames.InstanceOf<TFrameFloatCustom>(), plain)
        << "the base matches the first window of any class";
    EXPECT_EQ(frames.InstanceOf<TFrameFloat_TestDetails>(), details);
    EXPECT_EQ(frames.CountOf<TFrameFloat_Test>(), 2);
    EXPECT_EQ(details->x(), 40) << "a descendant's own default dimensions";
    EXPECT_EQ(details->width(), 300);
    frames.HideFrames<TFrameFloat_TestDetails>();
    EXPECT_FALSE(details->isVisible());
    EXPECT_TRUE(frames.HasInstance<TFrameFloat_TestDetails>());
    EXPECT_FALSE(frames.FrameVisible<TFrameFloat_TestDetails>());
    EXPECT_TRUE(frames.FrameVisible<TFrameFloat_Test>());
    // Both windows match this class, but only the first one found is removed; details stays
    // registered although it is hidden.
    frames.RemoveInstance<TFrameFloat_Test>();
    EXPECT_EQ(frames.InstanceOf<TFrameFloat_Test>(), details);
    EXPECT_TRUE(plain->isVisible()) << "removing does not free or hide";
    delete details;
    EXPECT_EQ(frames.Count(), 0) << "a freed window drops out of the registry";
    int asked = 0;
    plain->OnRequestUnitsAndFormats = [&](TObject*, TUnitsAndFormatsRec& aRec) {
        ++asked;
        aRec.Language = TLanguage::lngGerman;
    };
    // Removed above, the window must be registered again or the update would not reach it. The
    // handler fills the record and the window keeps the result in its settings.
    frames.Add(plain);
    frames.UpdateUnitsAndFormats({TUnitAndFormat::uafLanguage});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(plain->Settings().Language, TLanguage::lngGerman);
}
