// The side-panel factory and the panel bases: which panel class each object gets, what a
// marker panel does with its marker, and that answers arriving after a panel closed leave
// it alone.

#include "TestSupport.h"
#include "uContentFrameFactory.h"
#include "uMainThread.h"
#include "uMarkerAccess.h"
#include "uRoute.h"
#include "uTrack.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Panels of each kind of the decision table, as the folders that build them register theirs.
template <TMarkerPanelKind Kind> class TKindPanel : public TCustomContentMarkerFrame {
public:
    // The label goes into the layout of layoutContent, so the base constructor must already have
    // created both. It stays empty until Display runs.
    TKindPanel(QWidget* aOwner, TECShapeMarker* aMarker) : TCustomContentMarkerFrame(aOwner, aMarker) {
        title = new QLabel(layoutContent);
        layoutContent->layout()->addWidget(title);
    }
    // Both overrides log their name, so a test can check the order in which the base calls them. A
    // call from the base constructor wouldn't reach them, because virtual calls there don't
    // dispatch to the derived class.
    void LoadPreferences() override { Steps.push_back(QStringLiteral("LoadPreferences")); }
    void Display() override {
        Steps.push_back(QStringLiteral("Display"));
        // Marker() is null once the panel has been detached from its marker.
        if (Marker())
            title->setText(Marker()->Name());
    }
    static constexpr TMarkerPanelKind PanelKind = Kind;
    QStringList Steps;
    QLabel* title = nullptr;
};

// Adds nothing to the base; it is a type of its own so that a dynamic_cast can tell which
// registered creator made the panel.
class TRoutePanel : public TCustomContentFrame {
public:
    using TCustomContentFrame::TCustomContentFrame;
};
class TTrackPanel : public TCustomContentFrame {
public:
    using TCustomContentFrame::TCustomContentFrame;
};
// Derives from TTrackPanel, so a cast to TTrackPanel would match both track panels. The tests cast
// to this class to tell them apart.
class TTrackPlaybackPanel : public TTrackPanel {
public:
    using TTrackPanel::TTrackPanel;
    // Filled by the registered creator, which lets a test check that the factory passed on the
    // right track.
    TTrack* Track = nullptr;
};
// An object class of another folder that has a panel (as the notices list has).
class TNoticeList : public TObject {};
class TNoticeListPanel : public TCustomContentFrame {
public:
    using TCustomContentFrame::TCustomContentFrame;
};

// Constructs in two steps: AfterConstruction runs when the object is complete, so its virtual
// calls reach the overrides in T. A creator that skips it leaves the panel without loaded
// preferences and without a display.
template <typename T> TCustomContentMarkerFrame* MakeMarkerPanel(QWidget* aOwner, TECShapeMarker* aMarker) {
    auto* panel = new T(aOwner, aMarker);
    panel->AfterConstruction();
    return panel;
}

// A factory with a creator for each marker kind that KindOf can recognise, plus routes, tracks and
// one foreign object class. The MapModus callback holds the fixture's address, so a fixture must
// not be copied or moved.
struct TFactoryFixture {
    TContentFrameFactory Factory;
    int MapModus = 0;
    TFactoryFixture() {
        // Reads the field on every call, so a test can switch the map mode after the creators are
        // registered.
        Factory.MapModus = [this] { return MapModus; };
        Factory.RegisterMarkerPanel(TMarkerPanelKind::mpkLock,
                                    MakeMarkerPanel<TKindPanel<TMarkerPanelKind::mpkLock>>);
        Factory.RegisterMarkerPanel(TMarkerPanelKind::mpkBridge,
                                    MakeMarkerPanel<TKindPanel<TMarkerPanelKind::mpkBridge>>);
        Factory.RegisterMarkerPanel(TMarkerPanelKind::mpkHarbour,
                                    MakeMarkerPanel<TKindPanel<TMarkerPanelKind::mpkHarbour>>);
        Factory.RegisterMarkerPanel(TMarkerPanelKind::mpkGeneral,
                                    MakeMarkerPanel<TKindPanel<TMarkerPanelKind::mpkGeneral>>);
        Factory.RegisterMarkerPanel(TMarkerPanelKind::mpkVDJS,
                                    MakeMarkerPanel<TKindPanel<TMarkerPanelKind::mpkVDJS>>);
        Factory.RegisterMarkerPanel(TMarkerPanelKind::mpkNotice,
                                    MakeMarkerPanel<TKindPanel<TMarkerPanelKind::mpkNotice>>);
        // The creator ignores the route. When the route's tag object later points to the panel,
        // the factory has set it.
        Factory.RegisterRoutePanel([](QWidget* aOwner, TRoute*) { return new TRoutePanel(aOwner); });
        Factory.RegisterTrackPanel([](QWidget* aOwner, TTrack*) { return new TTrackPanel(aOwner); });
        Factory.RegisterTrackPlaybackPanel([](QWidget* aOwner, TTrack* aTrack) {
            auto* panel = new TTrackPlaybackPanel(aOwner);
            panel->Track = aTrack;
            return panel;
        });
        // A pair of functions: the first decides whether an object belongs to this panel, the
        // second builds it. With the dynamic_cast, objects of classes derived from TNoticeList are
        // accepted too.
        Factory.RegisterObjectPanel(
            [](TObject* aObject) { return dynamic_cast<TNoticeList*>(aObject) != nullptr; },
            [](QWidget* aOwner, TObject*) { return new TNoticeListPanel(aOwner); });
    }
};

// Accepts null: every dynamic_cast on it gives null and the result is mpkNone, the same as for a
// panel of another class. The TKindPanel instances don't derive from each other, so the order of
// the checks doesn't matter.
TMarkerPanelKind KindOf(TCustomContentFrame* aFrame) {
    using K = TMarkerPanelKind;
    if (dynamic_cast<TKindPanel<K::mpkLock>*>(aFrame))
        return K::mpkLock;
    if (dynamic_cast<TKindPanel<K::mpkBridge>*>(aFrame))
        return K::mpkBridge;
    if (dynamic_cast<TKindPanel<K::mpkHarbour>*>(aFrame))
        return K::mpkHarbour;
    if (dynamic_cast<TKindPanel<K::mpkGeneral>*>(aFrame))
        return K::mpkGeneral;
    if (dynamic_cast<TKindPanel<K::mpkVDJS>*>(aFrame))
        return K::mpkVDJS;
    if (dynamic_cast<TKindPanel<K::mpkNotice>*>(aFrame))
        return K::mpkNotice;
    return K::mpkNone;
}

} // namespace

// Each layer kind is put to CreateFrame, FrameExists and MarkerPanelKindOf, which must agree. For
// gtWatersports that means a harbour panel, true and mpkHarbour; for gtCompanies it means null,
// false and mpkNone.
TEST(TContentFrameFactory, MarkerPanelClassPerLayerKind) {
    using G = TGroupType;
    using K = TMarkerPanelKind;
    const struct {
        G Kind;
        K Panel;
    } cases[] = {
        {G::gtLocks, K::mpkLock},
        {G::gtBridgesFixed, K::mpkBridge},
        {G::gtBridgesMovable, K::mpkBridge},
        {G::gtHarbours, K::mpkHarbour},
        {G::gtWatersports, K::mpkHarbour},
        {G::gtFacilities, K::mpkGeneral},
        {G::gtSchools, K::mpkGeneral},
        {G::gtStores, K::mpkGeneral},
        {G::gtRentals, K::mpkGeneral},
        {G::gtShipyards, K::mpkGeneral},
        {G::gtFuelStations, K::mpkGeneral},
        {G::gtSlipways, K::mpkGeneral},
        {G::gtRecreation, K::mpkGeneral},
        {G::gtRestaurants, K::mpkGeneral},
        {G::gtLighthouse, K::mpkGeneral},
        {G::gtVDJS, K::mpkVDJS},
        {G::gtNotifications, K::mpkNotice},
        {G::gtCompanies, K::mpkNone},
        {G::gtVHFChannel, K::mpkNone},
        {G::gtNone, K::mpkNone},
    };
    TFactoryFixture fixture;
    QWidget page;
    for (const auto& c : cases) {
        const QString keyword = TGroupTypeHelper::ToString(c.Kind);
        SCOPED_TRACE(keyword.toStdString());
        // The marker has no kind of its own here; its group gets one through the keyword, so each
        // row also depends on the keyword being recognised again as the same group type.
        TECShapes group(keyword);
        TECShapeMarker* marker = group.Markers().Add(52, 5);
        marker->SetName(QStringLiteral("Punt"));
        TCustomContentFrame* frame = fixture.Factory.CreateFrame(&page, marker);
        EXPECT_EQ(KindOf(frame), c.Panel);
        EXPECT_EQ(fixture.Factory.FrameExists(marker), c.Panel != K::mpkNone);
        EXPECT_EQ(MarkerPanelKindOf(c.Kind), c.Panel);
        if (frame) {
            // The page passed in becomes the Qt parent, so a panel that isn't deleted goes down
            // with its page.
            EXPECT_EQ(frame->parentWidget(), &page);
            EXPECT_EQ(frame->DefaultWidth(), 600);
            // Deleted before the group at the end of the iteration, because closing a panel still
            // touches its marker and the group owns that marker.
            delete frame;
        }
    }
    // The cast gives the null a static type. Both the marker and the plain object type are tried,
    // and both must give no panel.
    EXPECT_EQ(fixture.Factory.CreateFrame(&page, static_cast<TECShapeMarker*>(nullptr)), nullptr);
    EXPECT_EQ(fixture.Factory.CreateFrame(&page, static_cast<TObject*>(nullptr)), nullptr);
}

TEST(TContentFrameFactory, RoutesTracksAndOtherObjects) {
    TFactoryFixture fixture;
    QWidget page;
    {
        SCOPED_TRACE("a route keeps its panel in its tag object");
        TRoute route;
        TCustomContentFrame* frame = fixture.Factory.CreateFrame(&page, &route);
        EXPECT_NE(dynamic_cast<TRoutePanel*>(frame), nullptr);
        EXPECT_EQ(route.TagObject(), frame);
        delete frame;
    }
    // Mode is what the MapModus callback reports. Mode 4 gives a plain track panel, 5 the playback
    // panel, 3 and 0 none.
    const struct {
        const char* Why;
        int Mode;
        bool Panel, Playback;
    } modes[] = {
        {"track page", 4, true, false},
        {"track playback page", 5, true, true},
        {"route page open: no track panel", 3, false, false},
        {"normal map", 0, false, false},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.Why);
        // Must be set before CreateFrame, which chooses the track panel by the mode.
        fixture.MapModus = m.Mode;
        TTrack track;
        track.SetTagObject(&track); // a stale reference that must be replaced
        TCustomContentFrame* frame = fixture.Factory.CreateFrame(&page, &track);
        EXPECT_EQ(frame != nullptr, m.Panel);
        // Holds without a panel as well: frame is then null, so the tag object must have been
        // cleared and may not still point to the old value.
        EXPECT_EQ(track.TagObject(), frame);
        // Null both for no frame and for a plain track panel, so one check covers every row of the
        // table.
        auto* playback = dynamic_cast<TTrackPlaybackPanel*>(frame);
        EXPECT_EQ(playback != nullptr, m.Playback);
        if (playback) {
            EXPECT_EQ(playback->Track, &track);
        }
        // FrameExists doesn't look at the mode. In modes 3 and 0 it returns true while CreateFrame
        // returns null, so a caller can't skip the null check on the strength of FrameExists.
        EXPECT_TRUE(fixture.Factory.FrameExists(&track)) << "a track has a panel in every mode";
        delete frame;
    }
    TNoticeList notices;
    TCustomContentFrame* frame = fixture.Factory.CreateFrame(&page, &notices);
    EXPECT_NE(dynamic_cast<TNoticeListPanel*>(frame), nullptr);
    EXPECT_TRUE(fixture.Factory.FrameExists(&notices));
    delete frame;
    // A plain TObject is neither marker, route nor track, and the registered predicate rejects it,
    // so both questions get a negative answer.
    TObject other;
    EXPECT_EQ(fixture.Factory.CreateFrame(&page, &other), nullptr);
    EXPECT_FALSE(fixture.Factory.FrameExists(&other));
}

// A missing creator must lead to null and not to a call of an empty function, both for a marker
// and for a route.
TEST(TContentFrameFactory, UnregisteredKindsGiveNoPanel) {
    TContentFrameFactory factory; // nothing registered yet
    QWidget page;
    TECShapes group(TGroupTypeHelper::ToString(TGroupType::gtLocks));
    TECShapeMarker* marker = group.Markers().Add(52, 5);
    EXPECT_EQ(factory.CreateFrame(&page, marker), nullptr);
    EXPECT_TRUE(factory.FrameExists(marker)) << "the kind has a panel; its class is just not there yet";
    TRoute route;
    EXPECT_EQ(factory.CreateFrame(&page, &route), nullptr);
}

// The owner passed in is two levels below the tab widget's own page area, so the factory has to
// search up the chain of parents instead of looking at the direct one. The tab widget then grows
// from 300 to the panel's default width of 600.
TEST(TContentFrameFactory, PageControlGetsThePanelWidth) {
    TFactoryFixture fixture;
    QTabWidget pages;
    pages.resize(300, 500);
    auto* sheet = new QWidget;
    pages.addTab(sheet, QStringLiteral("Sluis"));
    auto* holder = new QWidget(sheet);
    TRoute route;
    // Deletes the panel at once; the new width of the tab widget must remain after the panel is
    // gone.
    delete fixture.Factory.CreateFrame(holder, &route);
    EXPECT_EQ(pages.width(), 600);

    QWidget plain;
    plain.resize(300, 500);
    auto* owner = new QWidget(&plain);
    delete fixture.Factory.CreateFrame(owner, &route);
    EXPECT_EQ(plain.width(), 300) << "without a page control no width changes";
}

// A second initialisation keeps the existing factory instead of replacing it. Calls aren't
// counted: after two initialisations a single finalisation clears the global.
TEST(TContentFrameFactory, SingletonLifecycle) {
    InitializeContentFrameFactory();
    TContentFrameFactory* first = ContentFrameFactory;
    ASSERT_NE(first, nullptr);
    InitializeContentFrameFactory();
    EXPECT_EQ(ContentFrameFactory, first);
    FinalizeContentFrameFactory();
    EXPECT_EQ(ContentFrameFactory, nullptr);
}

TEST(TCustomContentMarkerFrame, BindsTheMarkerInConstructionOrder) {
    TECShapes group(TGroupTypeHelper::ToString(TGroupType::gtLocks));
    TECShapeMarker* marker = group.Markers().Add(52.1, 5.2);
    marker->SetName(QStringLiteral("Prinses Beatrixsluis"));
    TECShapeMarker* located = nullptr;
    QWidget page;
    page.resize(600, 800);
    // Created with new instead of MakeMarkerPanel, because OnLocateOnMap has to be connected
    // between the constructor and AfterConstruction. Connected later, the handler would miss the
    // call that is checked below.
    auto* panel = new TKindPanel<TMarkerPanelKind::mpkLock>(&page, marker);
    panel->OnLocateOnMap = [&](TObject*, TECShapeMarker* aMarker) { located = aMarker; };
    panel->AfterConstruction();
    EXPECT_EQ(panel->Steps, (QStringList{QStringLiteral("LoadPreferences"), QStringLiteral("Display")}));
    // Nothing has been clicked yet, so the marker can only have been reported during
    // AfterConstruction.
    EXPECT_EQ(located, marker);
    EXPECT_EQ(panel->ContentType(), TContentType::ctNone);
    EXPECT_EQ(panel->btnRoute->text(), QStringLiteral("Route"));
    EXPECT_EQ(panel->btnRoute->toolTip(), QStringLiteral("Navigeer naar dit punt"));

    // What the user sees: the marker's name in the panel.
    panel->resize(600, 400);
    page.show();
    QApplication::processEvents();
    EXPECT_EQ(panel->title->text(), QStringLiteral("Prinses Beatrixsluis"));

    TECShapeMarker* routed = nullptr;
    panel->OnRouteClick = [&](TObject*, TECShapeMarker* aMarker) { routed = aMarker; };
    // click() runs the handler before it returns, so routed can be checked on the next line.
    panel->btnRoute->click();
    EXPECT_EQ(routed, marker);

    // Gives the marker a telephone number and no e-mail address. HasData is true when at least one
    // of the listed fields is filled, so the pair succeeds, the e-mail field alone fails, and an
    // empty list gives false.
    marker->setProperty(MarkerKey(TPOIField::fldTelefoon), QStringLiteral("0294 123456"));
    EXPECT_TRUE(panel->HasData({TPOIField::fldEmail, TPOIField::fldTelefoon}));
    EXPECT_FALSE(panel->HasData({TPOIField::fldEmail}));
    EXPECT_FALSE(panel->HasData({}));

    // The marker is shown again as it was when the panel closes, also twice.
    marker->SetVisible(false);
    // Finalize is called by hand here and runs again through the delete below. The marker is
    // hidden in between, so the second run must restore it once more; a guard that lets Finalize
    // work only once would break this.
    panel->Finalize();
    EXPECT_TRUE(marker->Visible());
    marker->SetVisible(false);
    delete panel;
    EXPECT_TRUE(marker->Visible());
}

// Covers a host that destroys its markers while a panel is still open. The group is held by a
// unique_ptr so that the test can free it at exactly that moment.
TEST(TCustomContentMarkerFrame, DetachedMarkerIsLeftAlone) {
    auto group = std::make_unique<TECShapes>(TGroupTypeHelper::ToString(TGroupType::gtNotifications));
    TECShapeMarker* marker = group->Markers().Add(52, 5);
    // There is no parent, so nothing else deletes this panel and the test has to.
    auto* panel = new TKindPanel<TMarkerPanelKind::mpkNotice>(nullptr, marker);
    panel->AfterConstruction();
    marker->SetVisible(false);
    // Must come before the group is freed. Afterwards the panel would still hold the address of a
    // destroyed marker, and closing it would write to that address.
    panel->DetachMarker();
    group.reset(); // the host rebuilds its notice markers
    EXPECT_EQ(panel->Marker(), nullptr);
    delete panel; // Finalize must not reach the freed marker
}

// The host may keep an answer callback longer than the panel lives. The callback that reaches
// OnNotifyAsk must therefore check for itself that the panel still exists before it passes the
// answer on.
TEST(TCustomContentFrame, AnswersAfterClosingDoNotReachThePanel) {
    auto* panel = new TCustomContentFrame(nullptr);
    panel->AfterConstruction();
    // Declared outside the panel, as a host would hold it, so it can still be called after the
    // delete.
    TNotificationResultProc pending;
    panel->OnNotifyAsk = [&](TObject*, TMsgDlgType, const QString&, TNotificationResultProc aOnResult,
                             TAudioType, const QString&) { pending = std::move(aOnResult); };
    int answered = 0;
    panel->NotifyAsk(TMsgDlgType::mtConfirmation, QStringLiteral("Route opslaan?"), [&](int) { ++answered; });
    ASSERT_TRUE(pending);
    // First proves that the callback works while the panel is open; without this the unchanged
    // count after closing would say nothing.
    pending(1);
    EXPECT_EQ(answered, 1);
    int queued = 0;
    // Only queued: the function hasn't run when the panel is deleted on the next line, so the
    // event processing below must drop it.
    panel->QueueToPanel([&] { ++queued; });
    delete panel;
    pending(1); // the host answers after the panel closed
    QApplication::processEvents();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(queued, 0);

    // The counterpart: with the panel left open the queued function does run, once. That ties the
    // dropped call above to the closing.
    auto* open = new TCustomContentFrame(nullptr);
    open->QueueToPanel([&] { ++queued; });
    ASSERT_TRUE(WaitFor([&] { return queued == 1; }));
    delete open;
}

TEST(TCustomContentFrame, BaseAnswersAndNotifications) {
    TCustomContentFrame panel(nullptr);
    // An empty optional tells "no answer yet" apart from the answer false. No events are processed
    // before the check, so the base has to answer inside the call.
    std::optional<bool> canClose;
    panel.CanCloseAsync(false, [&](bool a) { canClose = a; });
    EXPECT_EQ(canClose, true);
    // A caller without interest in the answer may pass null.
    panel.CanCloseAsync(true, nullptr);
    EXPECT_TRUE(panel.GetCloseWarningText().isEmpty());
    // The result is passed by reference and a host may overwrite it. Starting at 7 instead of 0
    // would reveal a default value written by Notify itself.
    int result = 7;
    panel.Notify(TMsgDlgType::mtWarning, QStringLiteral("x"), TAudioType::atNone, QString(), true, result);
    EXPECT_EQ(result, 7) << "without a host nothing changes";
    QString shown;
    bool autoHide = false;
    panel.OnNotify = [&](TObject*, TMsgDlgType, const QString& aText, TAudioType, const QString&,
                         bool aAutoHide, int&) {
        shown = aText;
        autoHide = aAutoHide;
    };
    // The short form leaves the remaining arguments to their defaults. autoHide started as false,
    // so the true seen below shows that hiding is the default.
    panel.Notify(TMsgDlgType::mtInformation, QStringLiteral("Route berekend"));
    EXPECT_EQ(shown, QStringLiteral("Route berekend"));
    EXPECT_TRUE(autoHide);
    int hides = 0;
    panel.OnHideClick = [&](TObject*) { ++hides; };
    panel.btnHide->click();
    EXPECT_EQ(hides, 1);
    panel.rectHint->show();
    panel.btnCloseHint->click();
    // The panel itself is never shown, so isVisible() would be false for the hint in any case.
    // isHidden() looks at the hint's own state and does detect the click.
    EXPECT_TRUE(panel.rectHint->isHidden());
}
