// The map frame's floating windows, info pane pages, info boxes, status bar and message relay,
// on a real frame rendered offscreen.

#include "TestSupport.h"
#include "uCustomContentFrame.h"
#include "uDirectories.h"
#include "uFrameInfobox.h"
#include "uFrameMap.h"
#include "uFrameStatusbar.h"
#include "uGeneralSettings.h"
#include "uMarkerAccess.h"
#include "uSettingsObject.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include <optional>

namespace {

// Drives a real TFrameMap through its public calls and synthetic mouse events, then checks widget
// state, callbacks and pixels of the grabbed frame. The fixture builds a fresh frame on temporary
// settings for each test; test windows and side panels are filled with one flat colour, so a
// single pixel tells whether they are in sight. Closing and sliding end later, on a timer, an
// animation or a deferred delete. Tests therefore hold such widgets in a QPointer and poll with
// WaitFor until it turns null, instead of expecting the object to be gone right after the call.
const QRgb cWindowColour = qRgb(255, 0, 255);
const QRgb cPageColour = qRgb(0, 160, 0);

class TFrameFloat_One : public TFrameFloatCustom {
public:
    // The constructor takes owner, name and ini so that FrameFloatFactory can create the class.
    // The style sheet finds its target by object name, and its colour must stay equal to
    // cWindowColour, or the pixel checks fail.
    TFrameFloat_One(QWidget* aOwner, const QString& aName, const QString& aIni)
        : TFrameFloatCustom(aOwner, aName, aIni) {
        rectBackground->setStyleSheet(QStringLiteral("#rectBackground { background: rgb(255, 0, 255); }"));
    }
    // With false the factory hands back the window that already exists, hidden or not, instead of
    // making a second one.
    bool MultipleInstancesAllowed() const override { return false; }
};
// This and the next two classes add nothing but a type of their own. Behaviour is registered per
// typeid and through a static call, not per frame, so each test that registers something uses its
// own class and leaves the plain TFrameFloat_One untouched.
class TFrameFloat_Kept : public TFrameFloat_One {
public:
    using TFrameFloat_One::TFrameFloat_One;
};
class TFrameFloat_Asking : public TFrameFloat_One {
public:
    using TFrameFloat_One::TFrameFloat_One;
};
class TFrameFloat_Note : public TFrameFloat_One {
public:
    using TFrameFloat_One::TFrameFloat_One;
};

// A side panel painted in one colour whose close check answers when the test says so.
class TTestPanel : public TCustomContentFrame {
public:
    explicit TTestPanel(TPageType aType) : TCustomContentFrame(nullptr), Type(aType) {
        // A plain QWidget subclass does not paint a style sheet background without this attribute.
        // The colour below must match cPageColour.
        setAttribute(Qt::WA_StyledBackground, true);
        setStyleSheet(QStringLiteral("TTestPanel, QFrame { background-color: rgb(0, 160, 0); }"));
    }
    // Stores the callback instead of answering, so a test decides when the answer comes and
    // whether it is yes or no. An empty Pending means the panel has not been asked; a new question
    // replaces the stored one.
    void CanCloseAsync(bool, std::function<void(bool)> aOnResult) override { Pending = std::move(aOnResult); }
    void Finalize() override { ++Finalized; }
    TPageType Type;
    std::function<void(bool)> Pending;
    int Finalized = 0;
};

// Markers().Add returns a raw pointer, while the frame's show calls are given a shared one.
// Locking the shape's own weak reference joins the existing ownership; building a new shared_ptr
// from the raw pointer would delete the shape twice.
std::shared_ptr<TECShape> Shared(TECShape* aShape) {
    return aShape->WeakRef().lock();
}

class FrameMapPanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The ini file, Settings and gIniFilename are in place before the frame is constructed.
        // The old gIniFilename is kept, as it is a global that outlives the test.
        fDir.Write("main.ini", "[general]\n");
        Settings = new TSettings(fDir.File("main.ini"), nullptr);
        fSavedIni = gIniFilename;
        gIniFilename = fDir.File("main.ini");
        fFrame = std::make_unique<TFrameMap>();
        fFrame->resize(900, 600);
        fFrame->tcMain->setCurrentWidget(fFrame->tiMain);
        fFrame->show();
        // Gives the frame the page type of a panel. A test chooses it through the TTestPanel
        // constructor; a panel of another class counts as ptNone.
        fFrame->InfoPane().OnPageTypeOf = [](TCustomContentFrame* aFrame) {
            auto* panel = dynamic_cast<TTestPanel*>(aFrame);
            return panel ? panel->Type : TPageType::ptNone;
        };
        // Lets the pending show and layout events run, so that sizes and positions are real before
        // a test reads them.
        QApplication::processEvents();
    }
    void TearDown() override {
        // The frame goes first, while Settings still exists; the globals are put back after it.
        fFrame.reset();
        gIniFilename = fSavedIni;
        delete Settings;
        Settings = nullptr;
    }
    QImage Shot() { return fFrame->grab().toImage(); }
    // Builds a left-button event at a point in aTarget's own coordinates and delivers it
    // synchronously, so its effect can be checked right after the call. aButtons holds the buttons
    // still down after the event: left for press and move, none for release.
    void Send(QWidget* aTarget, QEvent::Type aType, QPoint aAt, Qt::MouseButtons aButtons) {
        QMouseEvent event(aType, QPointF(aAt), aTarget->mapToGlobal(QPointF(aAt)), Qt::LeftButton, aButtons,
                          Qt::NoModifier);
        QApplication::sendEvent(aTarget, &event);
    }
    // Drags from a point of aPressed to a point of layoutMain.
    void Drag(QWidget* aPressed, QPoint aFrom, QPoint aTo) {
        Send(aPressed, QEvent::MouseButtonPress, aFrom, Qt::LeftButton);
        // The move and the release go to layoutMain, not to the pressed widget, and aTo is in
        // layoutMain's coordinates. There is one single move, so the whole distance arrives in one
        // step.
        Send(fFrame->layoutMain, QEvent::MouseMove, aTo, Qt::LeftButton);
        Send(fFrame->layoutMain, QEvent::MouseButtonRelease, aTo, Qt::NoButton);
    }

    TTempDir fDir;
    QString fSavedIni;
    std::unique_ptr<TFrameMap> fFrame;
};

// Floating windows ----------------------------------------------------------------------------

TEST_F(FrameMapPanelsTest, FactoryReusesASingleInstanceWindowAndShowsItAgain) {
    auto* first = fFrame->FrameFloatFactory<TFrameFloat_One>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parentWidget(), fFrame->layoutMapControls);
    // Hiding is not closing: the window stays registered, so the next factory call finds it, shows
    // it and the count stays at one.
    first->hide();
    EXPECT_EQ(fFrame->FrameFloatFactory<TFrameFloat_One>(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(fFrame->FloatingFrames().Count(), 1);
}

TEST_F(FrameMapPanelsTest, ClosedWindowIsFreedByTheTimerNotInItsOwnEvent) {
    QPointer<TFrameFloatCustom> frame = fFrame->FrameFloatFactory<TFrameFloat_One>();
    frame->move(100, 100);
    QApplication::processEvents();
    // The window's geometry is relative to layoutMapControls, so its centre is mapped from there
    // to the frame before the pixel is read.
    EXPECT_EQ(Shot().pixel(fFrame->layoutMapControls->mapTo(fFrame.get(), frame->geometry().center())),
              cWindowColour);
    frame->Close();
    ASSERT_TRUE(frame) << "still alive right after its close event";
    EXPECT_FALSE(frame->isVisible());
    // Close hides the window and leaves the freeing to this timer, because deleting the window
    // inside its own event would destroy an object whose code is still running.
    EXPECT_TRUE(fFrame->FloatingFrames().timerCloseFloatingFrame.isActive());
    EXPECT_TRUE(WaitFor([&] { return frame.isNull(); }, std::chrono::seconds(10)));
    EXPECT_EQ(fFrame->FloatingFrames().Count(), 0);
}

TEST_F(FrameMapPanelsTest, WindowTakenOutOfTheRegistryElsewhereIsNotFreedByTheTimer) {
    QPointer<TFrameFloatCustom> frame = fFrame->FrameFloatFactory<TFrameFloat_One>();
    frame->Close();
    // Close has already handed the window to the timer. Calling the timer's handler directly then
    // shows that it frees just windows still found in the registry.
    fFrame->FloatingFrames().Remove(frame);
    fFrame->timerCloseFloatingFrameTimer();
    EXPECT_FALSE(frame.isNull());
    // Taken out of the registry and skipped by the timer, the window is deleted here by hand.
    delete frame.data();
}

TEST_F(FrameMapPanelsTest, RegisteredClassesKeepOrAskBeforeClosing) {
    TFloatFrameClass keptClass;
    keptClass.NamePrefix = QStringLiteral("FrameKept_%s");
    keptClass.CanResize = true;
    keptClass.HideOnClose = true;
    TFrameMap::RegisterFloatFrameClass(typeid(TFrameFloat_Kept), keptClass);
    auto* kept = fFrame->FrameFloatFactory<TFrameFloat_Kept>();
    EXPECT_TRUE(kept->objectName().startsWith(QStringLiteral("FrameKept_")));
    // The %s of the prefix is filled with 32 characters, which keeps the names of separate windows
    // apart.
    EXPECT_EQ(kept->objectName().size(), QStringLiteral("FrameKept_").size() + 32);
    kept->Close();
    // Runs the handler at once instead of waiting. Had Close queued the window for freeing, it
    // would be gone here and the reuse check below would fail.
    fFrame->timerCloseFloatingFrameTimer();
    EXPECT_FALSE(kept->isVisible());
    EXPECT_EQ(fFrame->FrameFloatFactory<TFrameFloat_Kept>(), kept) << "hidden, reused";

    std::function<void(bool)> answer;
    TFloatFrameClass asking;
    asking.NamePrefix = QStringLiteral("FrameAsking_%s");
    // Keeps the callback and returns without an answer, so the window has to stay open until the
    // test calls it. The lambda refers to a local of this test, so no other test may create this
    // class.
    asking.CloseQueryAsync = [&](TFrameFloatCustom*, std::function<void(bool)> aOnResult) {
        answer = aOnResult;
    };
    TFrameMap::RegisterFloatFrameClass(typeid(TFrameFloat_Asking), asking);
    QPointer<TFrameFloatCustom> frame = fFrame->FrameFloatFactory<TFrameFloat_Asking>();
    frame->Close();
    ASSERT_TRUE(answer);
    answer(false);
    EXPECT_TRUE(frame->isVisible()) << "a no keeps the window open";
    // A refused close leaves nothing behind: the second Close asks again and stores a new
    // callback, and the yes to that one hides the window and lets the timer free it.
    frame->Close();
    answer(true);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(WaitFor([&] { return frame.isNull(); }, std::chrono::seconds(10)));
}

TEST_F(FrameMapPanelsTest, KeepingAWindowInsideTheMap) {
    auto* frame = fFrame->FrameFloatFactory<TFrameFloat_One>();
    const QMargins m = frame->contentsMargins();
    const QSize area = fFrame->layoutMapControls->size();
    // The margins lie outside the window's rectangle and must stay inside the map too. Second
    // case: with a map 800 wide and a right margin of 10, a window of 300 starting at x 700 is
    // moved to 800 - 300 - 10 = 490, and y stays 20. In the third case both edges cannot fit, and
    // the top-left one wins.
    struct {
        QRect Start;
        QPoint Expected;
        const char* Why;
    } cases[] = {
        {QRect(m.left(), m.top(), 300, 300), QPoint(m.left(), m.top()),
         "touches the edge with its margins: fits"},
        {QRect(area.width() - 100, 20, 300, 300), QPoint(area.width() - 300 - m.right(), 20),
         "off the right edge"},
        {QRect(-50, -50, area.width() + 200, area.height() + 200), QPoint(m.left(), m.top()),
         "larger than the map: top-left corner in sight"},
    };
    for (const auto& c : cases) {
        frame->setGeometry(c.Start);
        fFrame->RePositionFloatFrame(frame);
        EXPECT_EQ(frame->pos(), c.Expected) << c.Why;
    }
}

TEST_F(FrameMapPanelsTest, DraggingTheTitleBarMovesTheWindowOnTheChart) {
    auto* frame = fFrame->FrameFloatFactory<TFrameFloat_One>();
    frame->Options().SetCanMove(true);
    frame->setGeometry(50, 50, 300, 320);
    QApplication::processEvents();
    const QPoint grab(20, 10);
    // The grab point in layoutMain's coordinates, as Drag expects its target there.
    const QPoint grabInMain = frame->rectTitle->mapTo(fFrame->layoutMain, grab);
    // The window starts at (50, 50) and the mouse travels (200, 100), so it must end at (250,
    // 150).
    Drag(frame->rectTitle, grab, grabInMain + QPoint(200, 100));
    QApplication::processEvents();
    EXPECT_EQ(frame->pos(), QPoint(250, 150)) << "the grab point stays under the mouse";
    // After the release no window is being dragged any more.
    EXPECT_EQ(fFrame->FloatingFrame(), nullptr);
    const QImage shot = Shot();
    const QPoint centre = fFrame->layoutMapControls->mapTo(fFrame.get(), frame->geometry().center());
    EXPECT_EQ(shot.pixel(centre), cWindowColour);
    // The point (70, 70) was inside the window before the drag and lies left of and above it now,
    // so the chart must show there again.
    EXPECT_NE(shot.pixel(fFrame->layoutMapControls->mapTo(fFrame.get(), QPoint(70, 70))), cWindowColour);

    // The place is kept: the window opened again after its close comes back there.
    QPointer<TFrameFloatCustom> closed = frame;
    frame->Close();
    // The old window has to be really gone before the factory is called. Only then is the next one
    // a new object, whose place can come from nothing but the stored position.
    ASSERT_TRUE(WaitFor([&] { return closed.isNull(); }, std::chrono::seconds(10)));
    frame = fFrame->FrameFloatFactory<TFrameFloat_One>();
    frame->Options().SetCanMove(true);
    EXPECT_TRUE(frame->HasStoredPosition());
    fFrame->PositionFloatFrame(frame);
    // At its full-size height it may reach below the map: then it is lifted just inside.
    const int maxY =
        fFrame->layoutMapControls->height() - frame->height() - frame->contentsMargins().bottom();
    EXPECT_EQ(frame->pos(), QPoint(250, std::min(150, maxY)));

    // A move beyond the right edge is held at the edge.
    Drag(frame->rectTitle, grab, QPoint(5000, grabInMain.y()));
    EXPECT_EQ(frame->x() + frame->width(), fFrame->layoutMain->width());
}

TEST_F(FrameMapPanelsTest, ResizingFromTheLeftAndTheRightEdge) {
    auto* frame = fFrame->FrameFloatFactory<TFrameFloat_One>();
    frame->Options().SetCanResize(true);
    frame->setGeometry(300, 50, 320, 400);
    QApplication::processEvents();
    QWidget* left = frame->layoutSizeLeft;
    const QPoint at(left->width() / 2, left->height() / 2);
    const QPoint inMain = left->mapTo(fFrame->layoutMain, at);
    // Pulling the left edge 40 to the left widens the window from 320 to 360 and moves x from 300
    // to 260, so the right edge stays at 620.
    Drag(left, at, inMain + QPoint(-40, 0));
    EXPECT_EQ(frame->width(), 360);
    EXPECT_EQ(frame->x(), 260);
    // Narrower than the minimum: neither width nor position change.
    const QRect before = frame->geometry();
    // The handle moved along with the left edge, so its place is mapped anew.
    const QPoint inMain2 = left->mapTo(fFrame->layoutMain, at);
    // Aims at 20 less than the minimum width. With a minimum of 300 and a width of 360 the drag is
    // 80, which would give 280; such a step is refused as a whole, not cut off at the minimum.
    Drag(left, at, inMain2 + QPoint(static_cast<int>(frame->width() - frame->MinWidth()) + 20, 0));
    EXPECT_EQ(frame->geometry(), before);
    QWidget* right = frame->layoutSizeRight;
    const QPoint r(right->width() / 2, right->height() / 2);
    Drag(right, r, right->mapTo(fFrame->layoutMain, r) + QPoint(30, 0));
    EXPECT_EQ(frame->width(), before.width() + 30);
}

TEST_F(FrameMapPanelsTest, DroppingANoteWindowNearItsNoteAttachesItFarAwayDetaches) {
    std::optional<bool> attached;
    // Centre and zoom are set before XYToLatLng, as the position belonging to a point depends on
    // both.
    fFrame->Map->setCenter(52.37, 4.9);
    fFrame->Map->SetZoom(12);
    // The note lies in the upper left part of the chart, so every drop stays inside it.
    const TLatLng notePosition = fFrame->Map->XYToLatLng(250, 100);
    TFloatFrameClass note;
    // Returns the note's position through the two references; true says there is one.
    note.AttachPosition = [&](TFrameFloatCustom*, double& aLat, double& aLng) {
        aLat = notePosition.Latitude;
        aLng = notePosition.Longitude;
        return true;
    };
    note.SetAttached = [&](TFrameFloatCustom*, bool aValue) { attached = aValue; };
    TFrameMap::RegisterFloatFrameClass(typeid(TFrameFloat_Note), note);
    auto* frame = fFrame->FrameFloatFactory<TFrameFloat_Note>();
    frame->setGeometry(20, 20, 200, 300);
    QApplication::processEvents();
    // Takes the note from its position to map, control and global coordinates, and from there into
    // those of layoutMapControls, in which the window's pos() is given.
    const QPoint notePoint = fFrame->layoutMapControls->mapFromGlobal(fFrame->Map->mapToGlobal(
        fFrame->Map->MapToControl(fFrame->Map->LatLngToXY(notePosition.Latitude, notePosition.Longitude))
            .toPoint()));
    const QPoint grab(20, 10);
    // Distance is applied to x and y alike, from the note to the window's top-left corner.
    // Attaching and detaching have different limits, so at 60, between 30 and 100, SetAttached
    // must not be called at all; an empty optional stands for that.
    struct {
        int Distance;
        std::optional<bool> Expected;
        const char* Why;
    } cases[] = {{20, true, "inside the square of 30"},
                 {60, std::nullopt, "between the squares: unchanged"},
                 {150, false, "outside the square of 100"}};
    for (const auto& c : cases) {
        attached.reset();
        // The mouse holds a point in the title bar, not the window's corner. Adding that offset to
        // the target puts the corner itself at note plus distance. It also relies on layoutMain
        // and layoutMapControls having the same origin.
        const QPoint grabInFrame = frame->rectTitle->mapTo(frame, grab);
        Drag(frame->rectTitle, grab, notePoint + QPoint(c.Distance, c.Distance) + grabInFrame);
        EXPECT_EQ(frame->pos(), notePoint + QPoint(c.Distance, c.Distance)) << c.Why;
        EXPECT_EQ(attached, c.Expected) << c.Why;
    }
}

// Info pane -----------------------------------------------------------------------------------

TEST_F(FrameMapPanelsTest, PageShowsBesideTheChartAndTheLastCloseHidesThePane) {
    auto* panel = new TTestPanel(TPageType::ptAlmanac);
    QPointer<QWidget> page = fFrame->AddPage(panel, QStringLiteral("Haven"));
    fFrame->ShowInfoPane(true, false, false, nullptr);
    QApplication::processEvents();
    const int width = fFrame->PaneWidthOf(TMapModus::mmNone);
    EXPECT_EQ(fFrame->InfoPane().layoutInfoPane->width(), width);
    EXPECT_TRUE(fFrame->InfoPaneVisible());
    // The middle of the page beside the tab strip. With a pane of 400 and a strip of 40 the page
    // runs from 40 to 400, and 200 + 20 = 220 is its centre.
    EXPECT_EQ(Shot().pixel(width / 2 + TFrameMap::cTabStripWidth / 2, 300), cPageColour);
    EXPECT_GE(fFrame->layoutMain->mapTo(fFrame.get(), QPoint(0, 0)).x(), width)
        << "the chart lies right of it";

    // The tab's own close button.
    QTabBar* tabs = fFrame->InfoPane().PageControl->tabBar();
    // The widget style decides on which side of the tab the close button sits, so both sides are
    // tried.
    QWidget* close = tabs->tabButton(0, QTabBar::RightSide) ? tabs->tabButton(0, QTabBar::RightSide)
                                                            : tabs->tabButton(0, QTabBar::LeftSide);
    ASSERT_NE(qobject_cast<QAbstractButton*>(close), nullptr);
    qobject_cast<QAbstractButton*>(close)->click();
    // The panel is finalized at once, though its page widget lives on until the pane has slid out.
    EXPECT_EQ(panel->Finalized, 1);
    EXPECT_TRUE(fFrame->InfoPaneAnimating());
    EXPECT_TRUE(fFrame->InfoPane().imgInfoPaneSnapshot->isVisible()) << "the page's picture slides out";
    EXPECT_TRUE(page) << "removed only when the animation ends";
    EXPECT_TRUE(WaitFor([&] { return page.isNull(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(
        WaitFor([&] { return !fFrame->InfoPane().layoutInfoPane->isVisible(); }, std::chrono::seconds(10)));
    EXPECT_EQ(fFrame->PageCount(), 0);
    EXPECT_FALSE(fFrame->InfoPane().imgInfoPaneSnapshot->isVisible());
    EXPECT_NE(Shot().pixel(width / 2, 300), cPageColour);
}

TEST_F(FrameMapPanelsTest, TheSplitterDragsThePaneNoNarrowerThanItsMinimum) {
    fFrame->AddPage(new TTestPanel(TPageType::ptAlmanac), QStringLiteral("Haven"));
    fFrame->ShowInfoPane(true, false, false, nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(fFrame->InfoPane().Splitter->isVisible());
    // The user drags the splitter to the left, a mouse move at a time.
    auto drag = [&](int aDx) {
        const QPointF at(aDx, 10);
        QMouseEvent move(QEvent::MouseMove, at, fFrame->InfoPane().Splitter->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(fFrame->InfoPane().Splitter, &move);
        QApplication::processEvents();
    };
    struct TCase {
        int MinSize;
        int Dx;
        int Width; // the pane's width after the drag
    };
    // A Width of 0 means the pane simply follows the mouse, as in +60. The cases build on each
    // other: the second pushes the pane down to its minimum of 400, and the third, starting there
    // with a minimum of 403, must end at 403 although the mouse moves left.
    const TCase cases[] = {{400, +60, 0}, {400, -300, 400}, {403, -300, 403}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.MinSize);
        fFrame->SetSplitterMinSize(c.MinSize);
        const int before = fFrame->InfoPane().layoutInfoPane->width();
        drag(c.Dx);
        EXPECT_EQ(fFrame->InfoPane().layoutInfoPane->width(), c.Width ? c.Width : before + c.Dx);
    }
}

TEST_F(FrameMapPanelsTest, RequestsDuringAnAnimationRunAfterItOnlyTheLastOne) {
    fFrame->AddPage(new TTestPanel(TPageType::ptAlmanac), QStringLiteral("A"));
    int first = 0, second = 0, done = 0;
    // The third argument asks for the animation, and the callback runs when it has ended.
    fFrame->ShowInfoPane(true, false, true, [&] { ++done; });
    ASSERT_TRUE(fFrame->InfoPaneAnimating());
    fFrame->ShowInfoPane(false, false, true, [&] { ++first; });
    // Only one request is kept while the pane moves, so this one replaces the one before it, whose
    // callback is dropped and never runs.
    fFrame->ShowInfoPane(false, false, true, [&] { ++second; });
    EXPECT_TRUE(
        WaitFor([&] { return second == 1 && !fFrame->InfoPaneAnimating(); }, std::chrono::seconds(10)));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(fFrame->InfoPaneCollapsed()) << "collapsed to the tab strip";
    // A click on the tab strip opens a collapsed pane again, animated as well.
    fFrame->PageControlClick();
    EXPECT_TRUE(WaitFor([&] { return fFrame->InfoPaneVisible() && !fFrame->InfoPaneAnimating(); },
                        std::chrono::seconds(10)));
}

TEST_F(FrameMapPanelsTest, ClosingTheMiddlePageActivatesTheOneToItsRight) {
    QWidget* a = fFrame->AddPage(new TTestPanel(TPageType::ptAlmanac), QStringLiteral("A"));
    QWidget* b = fFrame->AddPage(new TTestPanel(TPageType::ptAlmanac), QStringLiteral("B"));
    QWidget* c = fFrame->AddPage(new TTestPanel(TPageType::ptAlmanac), QStringLiteral("C"));
    fFrame->InfoPane().PageControl->setCurrentWidget(b);
    fFrame->ShowInfoPane(true, false, false, nullptr);
    // Index 1 is B, the active page. C moves from 2 to 1 and becomes active, and A keeps index 0.
    // The page goes without its panel being asked; a TTestPanel that was asked would still hold it
    // open here.
    fFrame->PageControlBeforeClosePage(1);
    EXPECT_EQ(fFrame->ActivePage(), c);
    EXPECT_EQ(fFrame->PageCount(), 2);
    EXPECT_EQ(fFrame->InfoPane().PageControl->indexOf(a), 0);
}

TEST_F(FrameMapPanelsTest, DeferredCloseRemovesThePageAfterTheCurrentEvent) {
    fFrame->AddPage(new TTestPanel(TPageType::ptAlmanac), QStringLiteral("A"));
    QPointer<QWidget> b = fFrame->AddPage(new TTestPanel(TPageType::ptAlmanac), QStringLiteral("B"));
    // With true the page is just marked as closing and stays in the control, so a panel can close
    // its own page from within one of its event handlers.
    fFrame->ClosePage(b, true);
    EXPECT_TRUE(fFrame->IsPageClosing(b));
    EXPECT_EQ(fFrame->PageCount(), 2) << "still in the control during the event";
    EXPECT_EQ(fFrame->PageByType(TPageType::ptAlmanac), fFrame->InfoPane().PageControl->widget(0))
        << "lookups skip it";
    EXPECT_TRUE(WaitFor([&] { return b.isNull(); }, std::chrono::seconds(10)));
    EXPECT_EQ(fFrame->PageCount(), 1);
}

TEST_F(FrameMapPanelsTest, CloseCheckAnsweringAfterThePageIsGoneTouchesNothing) {
    fFrame->AddPage(new TTestPanel(TPageType::ptAlmanac), QStringLiteral("A"));
    auto* route = new TTestPanel(TPageType::ptRoute);
    QPointer<QWidget> page = fFrame->AddPage(route, QStringLiteral("Route"));
    fFrame->ShowInfoPane(true, false, false, nullptr);
    // The route page was added last and is active, which puts the map in route editing.
    EXPECT_EQ(gMapModus, TMapModus::mmEditRoute);
    fFrame->PageControlBeforeClosePage(1);
    ASSERT_TRUE(route->Pending) << "the route panel is asked first";
    EXPECT_FALSE(fFrame->IsPageClosing(page));
    // A copy is needed, as the panel and its Pending are destroyed together with the page.
    auto answer = route->Pending;
    fFrame->ClosePage(page, false); // closed another way meanwhile
    EXPECT_TRUE(WaitFor(
        [&] {
            // Objects given to deleteLater are not freed by a plain processEvents at this level,
            // so the deferred deletes are delivered explicitly, for all objects.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return page.isNull();
        },
        std::chrono::seconds(10)));
    // The late yes must find that its page is gone. Acting on the old index or pointer would hit
    // page A or freed memory, so A must remain and the map mode stay at none.
    answer(true);
    EXPECT_EQ(fFrame->PageCount(), 1);
    EXPECT_EQ(gMapModus, TMapModus::mmNone);
}

TEST_F(FrameMapPanelsTest, ConflictingPagesAskTrackAndPlaybackBoth) {
    auto* track = new TTestPanel(TPageType::ptTrack);
    auto* playback = new TTestPanel(TPageType::ptTrackPlayback);
    fFrame->AddPage(track, QStringLiteral("Track"));
    QPointer<QWidget> playbackPage = fFrame->AddPage(playback, QStringLiteral("Playback"));
    int answers = 0;
    bool result = true;
    // Asks one panel after the other and reports once, when both have answered. The result is yes
    // only if both agree: here no and yes give no.
    fFrame->ConflictingPagesClosedAsync([&](bool aValue) {
        ++answers;
        result = aValue;
    });
    ASSERT_TRUE(track->Pending);
    track->Pending(false);
    ASSERT_TRUE(playback->Pending) << "asked although the track page refused";
    playback->Pending(true);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(result);
    // Each page follows its own answer, whatever the joint result is: playback is closed, track
    // stays.
    EXPECT_LT(fFrame->InfoPane().PageControl->indexOf(playbackPage), 0) << "the playback page said yes";
    EXPECT_EQ(fFrame->PageCount(), 1);
}

TEST_F(FrameMapPanelsTest, CloseOtherTabsClosesOnlyMarkerPages) {
    fFrame->AddPage(new TTestPanel(TPageType::ptAlmanac), QStringLiteral("A"));
    QWidget* route = fFrame->AddPage(new TTestPanel(TPageType::ptRoute), QStringLiteral("Route"));
    fFrame->AddPage(new TTestPanel(TPageType::ptAlmanac), QStringLiteral("B"));
    QWidget* active = fFrame->AddPage(new TTestPanel(TPageType::ptAlmanac), QStringLiteral("C"));
    // Of the four pages C is active, A and B are marker pages and go, and the route page stays,
    // which leaves two.
    fFrame->itemCloseOtherTabsClick();
    EXPECT_TRUE(WaitFor([&] { return fFrame->PageCount() == 2; }, std::chrono::seconds(10)));
    EXPECT_GE(fFrame->InfoPane().PageControl->indexOf(route), 0);
    EXPECT_EQ(fFrame->ActivePage(), active);
}

// Info boxes, status bar, messages ------------------------------------------------------------

TEST_F(FrameMapPanelsTest, InfoBoxByLayerKind) {
    TECShapes* harbours = fFrame->ShapesGroup(TGroupTypeHelper::ToString(TGroupType::gtHarbours));
    TECShapes* targets = fFrame->ShapesGroup(TGroupTypeHelper::ToString(TGroupType::gtTargets));
    TECShapeMarker* a = harbours->Markers().Add(52.37, 4.90);
    a->SetName(QStringLiteral("Haven A"));
    TECShapeMarker* b = harbours->Markers().Add(52.38, 4.91);
    b->SetName(QStringLiteral("Haven B"));
    TECShapeMarker* ship = targets->Markers().Add(52.39, 4.92);
    fFrame->Map->setCenter(52.38, 4.91);
    fFrame->Map->SetZoom(12);
    fFrame->InfoboxShow(Shared(a));
    TFrameInfoboxCustom* box = fFrame->Infobox();
    ASSERT_NE(dynamic_cast<TFrameInfobox*>(box), nullptr);
    EXPECT_FALSE(box->Options().fHasInfo) << "no info button outside expert mode";
    fFrame->InfoboxShow(Shared(b));
    EXPECT_EQ(fFrame->Infobox(), box) << "same kind, same box";
    EXPECT_EQ(box->lblTitle->text(), QStringLiteral("Haven B"));
    // The call is ignored: neither the box nor its title changes.
    fFrame->InfoboxShow(Shared(ship));
    EXPECT_EQ(fFrame->Infobox(), box) << "an AIS target leaves the box unchanged";
    EXPECT_EQ(box->lblTitle->text(), QStringLiteral("Haven B"));

    // A notice after a harbour: the harbour box goes, a box of the notices' class comes.
    struct TNoticeBox : TFrameInfoboxCustom {
        using TFrameInfoboxCustom::TFrameInfoboxCustom;
    };
    fFrame->RegisterInfoboxClass(
        TGroupType::gtNotifications, typeid(TNoticeBox),
        [](QWidget* aOwner) -> TFrameInfoboxCustom* { return new TNoticeBox(aOwner); });
    TECShapes* notices = fFrame->ShapesGroup(TGroupTypeHelper::ToString(TGroupType::gtNotifications));
    TECShapeMarker* notice = notices->Markers().Add(52.375, 4.905);
    QPointer<TFrameInfoboxCustom> harbourBox = box;
    fFrame->InfoboxShow(Shared(notice));
    EXPECT_NE(dynamic_cast<TNoticeBox*>(fFrame->Infobox()), nullptr);
    EXPECT_TRUE(WaitFor(
        [&] {
            // The replaced box is freed through a deferred delete, which has to be delivered
            // explicitly here.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return harbourBox.isNull();
        },
        std::chrono::seconds(10)));
    fFrame->InfoboxShow(Shared(a));
    box = fFrame->Infobox();
    ASSERT_NE(dynamic_cast<TFrameInfobox*>(box), nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(box->isVisible());
    const QImage shot = Shot();
    // What the user sees there is the box itself, over the chart.
    const QPoint inBox = box->rectTop ? box->rectTop->mapTo(box, QPoint(4, 4)) : QPoint(12, 12);
    // Compares the frame's picture with the box grabbed on its own. If the chart or another widget
    // covered the box, the two pixels would differ.
    EXPECT_EQ(shot.pixel(box->mapTo(fFrame.get(), inBox)), box->grab().toImage().pixel(inBox));
    fFrame->InfoboxHide();
}

TEST_F(FrameMapPanelsTest, StatusBarEscapesTheMarkerName) {
    // Wide enough for the status bar to have room.
    fFrame->resize(1200, 600);
    QApplication::processEvents();
    TECShapes* locks = fFrame->ShapesGroup(TGroupTypeHelper::ToString(TGroupType::gtLocks));
    TECShapeMarker* marker = locks->Markers().Add(52.37, 4.9);
    marker->SetName(QStringLiteral("<img src=x>Sluis & co"));
    fFrame->StatusbarShow(Shared(marker));
    ASSERT_NE(fFrame->Statusbar(), nullptr);
    EXPECT_TRUE(fFrame->StatusbarCanDisplay());
    // The text is rich text with its own bold and line break tags, so the characters <, > and & of
    // a marker name must be escaped, or the name would be read as markup.
    EXPECT_TRUE(
        fFrame->Statusbar()->Text().startsWith(QStringLiteral("<b>&lt;img src=x&gt;Sluis &amp; co</b><br>")));
    EXPECT_TRUE(fFrame->Statusbar()->isVisible());
    // Hiding also drops the marker, so the bar no longer refers to it.
    fFrame->StatusbarHide();
    EXPECT_EQ(fFrame->Statusbar()->Marker(), nullptr);
}

TEST_F(FrameMapPanelsTest, StatusBarWithoutRoomIsMadeButNeverShown) {
    fFrame->resize(300, 400);
    QApplication::processEvents();
    TECShapes* locks = fFrame->ShapesGroup(TGroupTypeHelper::ToString(TGroupType::gtLocks));
    TECShapeMarker* marker = locks->Markers().Add(52.37, 4.9);
    marker->SetName(QStringLiteral("Sluis"));
    // At a width of 300 the bar object is created and filled, but there is no room for it, so it
    // stays hidden.
    fFrame->StatusbarShow(Shared(marker));
    ASSERT_NE(fFrame->Statusbar(), nullptr);
    EXPECT_FALSE(fFrame->StatusbarCanDisplay());
    EXPECT_FALSE(fFrame->Statusbar()->isVisible());
}

TEST_F(FrameMapPanelsTest, MessagesAndQuestionsReachTheHandlers) {
    int asked = 0;
    fFrame->NotifyAsk(TMsgDlgType::mtConfirmation, QStringLiteral("Zeker?"), [&](int) { ++asked; });
    QApplication::processEvents();
    EXPECT_EQ(asked, 0) << "no handler: the question never answers";

    // The start values differ from what is expected below, so the checks cannot pass without the
    // handler being called.
    TMsgDlgType kind = TMsgDlgType::mtError;
    QString text;
    bool autoHide = false;
    fFrame->OnNotify = [&](QObject*, TMsgDlgType aType, const QString& aText, TAudioType, const QString&,
                           bool aAutoHide, int&) {
        kind = aType;
        text = aText;
        autoHide = aAutoHide;
    };
    // With the text alone the message counts as information and hides by itself.
    fFrame->Notify(QStringLiteral("Klaar"));
    EXPECT_EQ(kind, TMsgDlgType::mtInformation);
    EXPECT_EQ(text, QStringLiteral("Klaar"));
    EXPECT_TRUE(autoHide);

    // A panel's message and question go the same way.
    auto* panel = new TTestPanel(TPageType::ptAlmanac);
    // The panel is added to the frame before it speaks, as its messages are expected at the
    // frame's own handlers.
    fFrame->AddPage(panel, QStringLiteral("A"));
    panel->Notify(TMsgDlgType::mtWarning, QStringLiteral("Let op"));
    EXPECT_EQ(kind, TMsgDlgType::mtWarning);
    // Answers at once. The value 6 just has to come back unchanged through the frame to the
    // panel's callback.
    fFrame->OnNotifyAsk = [](QObject*, TMsgDlgType, const QString&, std::function<void(int)> aOnResult,
                             TAudioType, const QString&) { aOnResult(6); };
    int answer = 0;
    panel->NotifyAsk(TMsgDlgType::mtConfirmation, QStringLiteral("Zeker?"),
                     [&](int aButton) { answer = aButton; });
    EXPECT_EQ(answer, 6);
}

} // namespace
