/*
 * Types into a search bar as a user would and checks the result list, the history, the commands
 * and the calls it makes to its owner. The fixture links one group of markers through a map source
 * to a real search engine, and the bar searches that engine on typing or Enter. Keys are sent to
 * the text box one at a time, so each letter passes through the search-as-you-type path. Clicks on
 * entries are handled on a later turn of the event loop, so those tests process events before
 * checking. Some checks read pixels from a picture of the bar to see what is really drawn.
 */
#include "uFrameSearchbar.h"

#include "uChartViewGlobals.h"
#include "uECShapes.h"
#include "uGroupSettings.h"
#include "uLayers.h"
#include "uMarkerFields.h"
#include "uSearchSources.h"
#include "uecNativeShapeHelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A harbour layer of twelve "Amsterdam …" markers and a lock, searched by a real engine, with
// the bar on a parent as big as a chart.
struct TSearchbarFixture {
    // The order of the members matters, as they are destroyed in reverse: Parent with the bar goes
    // before Engine, and Engine before the Group its source points at. Settings and Layer outlast
    // the Group that refers to them.
    TLayer Layer;
    TGroupSettings Settings;
    TECShapes Group{"Havens"};
    TSearchEngine Engine;
    QWidget Parent;
    // Made as a child of Parent, which deletes it.
    TFrameSearchbar* Bar = nullptr;
    // Command lines the bar passed on, oldest first.
    std::vector<QString> Commands;

    TSearchbarFixture() {
        Settings.StoreGroupType(TGroupType::gtHarbours);
        Settings.CanSearch = true;
        Settings.Layer = &Layer;
        Group.SetData(&Settings);
        // Two digits padded with a zero give "Amsterdam 01" to "Amsterdam 12", so the names have
        // equal length and sort in number order.
        for (int i = 1; i <= 12; ++i)
            Add(QStringLiteral("Amsterdam %1").arg(i, 2, 10, QChar(u'0')));
        Add("Oranjesluis");
        auto source = std::make_unique<TMapSource>();
        // Called when the engine wants the groups, so markers added or cleared later in a test
        // count in the next search.
        source->Map = [this] { return std::vector<TECShapes*>{&Group}; };
        Engine.RegisterSearchSource(std::move(source));
        Parent.resize(800, 700);
        Bar = new TFrameSearchbar(&Parent);
        Bar->setGeometry(8, 8, 400, 52);
        Bar->SetSearchEngine(&Engine);
        Bar->OnRunCommand = [this](const QString& aLine) { Commands.push_back(aLine); };
        Parent.show();
        // The window's activation focuses the text box now, not in the middle of a test.
        QApplication::processEvents();
    }
    // Markers share one position, as the tests tell them apart by name.
    TECShapeMarker* Add(const QString& aName) {
        TECShapeMarker* marker = Group.Markers().Add(52.37, 4.89);
        TECShapeHelper::SetPropertyValue(*marker, TPOIField::fldName, aName);
        return marker;
    }
    // Goes straight to the text box, whatever has the focus, and is handled before the call
    // returns.
    void Key(int aKey, const QString& aText = QString()) {
        QKeyEvent press(QEvent::KeyPress, aKey, Qt::NoModifier, aText);
        QApplication::sendEvent(Bar->editSearch, &press);
    }
    // Adds to the text already in the box. Key code 0 is enough because the line edit inserts the
    // text that the event carries.
    void Type(const QString& aText) {
        for (QChar c : aText)
            Key(0, QString(c));
    }
    // Clears by program first, so the new text does not end up behind the old.
    void Retype(const QString& aText) {
        Bar->editSearch->clear();
        Type(aText);
    }
    // Pending layout and show events are handled first, or the picture could show the bar in its
    // former size.
    QImage Shot() {
        QApplication::processEvents();
        return Bar->grab().toImage();
    }
};

// Dark text pixels inside a box of the bar's picture.
int DarkPixels(const QImage& aImage, const QRect& aBox) {
    int count = 0;
    for (int y = aBox.top(); y <= aBox.bottom() && y < aImage.height(); ++y)
        for (int x = aBox.left(); x <= aBox.right() && x < aImage.width(); ++x)
            if (qGray(aImage.pixel(x, y)) < 100)
                ++count;
    return count;
}

TEST(TFrameSearchbar, TypingSearchesFromThreeLettersAndListsFivePerGroup) {
    TSearchbarFixture f;
    f.Type("Am");
    EXPECT_EQ(f.Bar->lbResults->count(), 0) << "two letters start nothing";
    EXPECT_EQ(f.Engine.PrevArgument(), "");
    // Taken before the third letter, as the height check below measures growth from here.
    const int collapsed = f.Bar->height();
    f.Type("s");
    EXPECT_TRUE(f.Bar->ShowingResults());
    // The group reports 12 matches in NrOfResultItems while the list stops at the limit per group.
    EXPECT_EQ(f.Bar->lbResults->count(), cSearchResultLimit);
    EXPECT_EQ(f.Engine.SearchResults().Groups[0]->NrOfResultItems, 12);
    EXPECT_EQ(f.Bar->height(), collapsed + 4 + 5 * TFrameSearchbar::cEntryHeight + 5);

    // What the user sees: the titles of the entries under the search row, white between them.
    const QImage image = f.Shot();
    // Top of the first entry inside the bar. Entries follow each other every 60 pixels, so the
    // fifth starts 4 * 60 lower.
    const int firstEntry = 4 + TFrameSearchbar::cSearchRowHeight + 5;
    EXPECT_GT(DarkPixels(image, QRect(60, firstEntry + 8, 200, 24)), 20) << "the first title is drawn";
    EXPECT_GT(DarkPixels(image, QRect(60, firstEntry + 4 * 60 + 8, 200, 24)), 20) << "the fifth too";
    EXPECT_EQ(image.pixelColor(300, firstEntry + 5 * 60 - 4), QColor(Qt::white));
    EXPECT_EQ(f.Bar->HistoryItems().Items(0)->Argument, "Ams") << "typing ahead keeps one entry";

    // Enter searches a short text as well; Escape empties and collapses.
    f.Retype("Or");
    f.Key(Qt::Key_Return);
    EXPECT_EQ(f.Bar->lbResults->count(), 1);
    f.Key(Qt::Key_Escape);
    EXPECT_FALSE(f.Bar->ShowingResults());
    EXPECT_EQ(f.Bar->editSearch->text(), "");
}

TEST(TFrameSearchbar, EnterOnAPositionMovesTheChartOnlyWithinRange) {
    TSearchbarFixture f;
    // Empty means the handler was not called, which a pair of zeros could not tell.
    std::optional<std::pair<double, double>> located;
    f.Bar->OnLocateOnMap = [&](QObject*, double aLat, double aLng) { located = {aLat, aLng}; };
    // Fills the list first, so that finding it empty after the position is typed means something.
    f.Type("Amsterdam");
    ASSERT_GT(f.Bar->lbResults->count(), 0);
    f.Retype("52.37N 4.89E");
    EXPECT_EQ(f.Bar->lbResults->count(), 0) << "a position empties the list";
    EXPECT_FALSE(f.Bar->ShowingResults());
    EXPECT_FALSE(located) << "not before Enter";
    f.Key(Qt::Key_Return);
    ASSERT_TRUE(located);
    // The position passes through single precision: 52.37f widened to double is about 52.3699989,
    // so an exact comparison with 52.37 would fail.
    EXPECT_EQ(located->first, static_cast<double>(52.37f));
    EXPECT_EQ(located->second, static_cast<double>(4.89f));

    // Forgets the first position, or it would pass for a call made by the second.
    located.reset();
    // Readable as a position, but latitude ends at 90 and longitude at 180, so Enter must not move
    // the chart.
    f.Retype("lat 91 lon 200");
    f.Key(Qt::Key_Return);
    EXPECT_FALSE(located) << "no such place on the chart";
}

TEST(TFrameSearchbar, CommandsRunOnEnterAndKeysStayOutOfTheHistory) {
    TSearchbarFixture f;
    f.Type("/help");
    EXPECT_TRUE(f.Commands.empty()) << "not run while typed";
    f.Key(Qt::Key_Return);
    EXPECT_EQ(f.Commands, std::vector<QString>{"/help"});
    EXPECT_EQ(f.Bar->editSearch->text(), "");
    // The command handler gets the whole line including its argument, while the history must keep
    // nothing of it. An ordinary command such as /help is remembered.
    f.Retype("/ENCODE geheim");
    f.Key(Qt::Key_Return);
    EXPECT_EQ(f.Commands.back(), "/ENCODE geheim");
    EXPECT_FALSE(f.Bar->GetSearchHistory().contains("geheim"));
    EXPECT_TRUE(f.Bar->GetSearchHistory().contains("/help"));
}

TEST(TFrameSearchbar, UpAndDownWalkTheHistoryWithoutSearching) {
    TSearchbarFixture f;
    // The raw strings join into one JSON text with the most recently used entry first, the order
    // in which Down walks through them.
    f.Bar->SetSearchHistory(
        R"({"listHelper":[{"dateLastUsed":"2026-01-03T10:00:00.000Z","argument":"Oranje"},)"
        R"({"dateLastUsed":"2026-01-02T10:00:00.000Z","argument":"Amsterdam 03"}]})");
    f.Key(Qt::Key_Down);
    EXPECT_EQ(f.Bar->editSearch->text(), "Oranje");
    // The cursor stands behind the six letters, ready for typing on.
    EXPECT_EQ(f.Bar->editSearch->cursorPosition(), 6);
    f.Key(Qt::Key_Down);
    EXPECT_EQ(f.Bar->editSearch->text(), "Amsterdam 03");
    EXPECT_EQ(f.Bar->lbResults->count(), 0) << "recalling searches nothing";
    f.Key(Qt::Key_Up);
    EXPECT_EQ(f.Bar->editSearch->text(), "Oranje");
    // Enter searches the recalled text as if it had been typed, and finds the one lock.
    f.Key(Qt::Key_Return);
    EXPECT_EQ(f.Bar->lbResults->count(), 1);
}

TEST(TFrameSearchbar, BadgeShowsTheCountAndHidesAtZero) {
    TSearchbarFixture f;
    const struct {
        int Value;
        const char* Text;
        bool Visible;
    } cases[] = {{0, "0", false}, {7, "7", true}, {99, "99", true}, {150, "99+", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        f.Bar->SetBadgeValue(c.Value);
        // The text is kept up to date at zero as well; it is the drawing that disappears. Above 99
        // it stops at "99+".
        EXPECT_EQ(f.Bar->lblBadge->text(), c.Text);
        const QImage image = f.Shot();
        // A spot near the left edge of the circle, away from the digits in its middle.
        const QPoint badge = f.Bar->circleBadge->mapTo(f.Bar, QPoint(3, 9));
        const QColor colour = image.pixelColor(badge);
        // Strong red with little green means the badge is painted there. At zero the same pixel
        // must show something else.
        EXPECT_EQ(colour.red() > 180 && colour.green() < 80, c.Visible) << colour.name().toStdString();
    }
}

TEST(TFrameSearchbar, EntryClicksOpenLiveResultsOnlyAndAfterTheClickReturned) {
    TSearchbarFixture f;
    // Borrowed from the bar, so the test reads it before starting another search.
    TSearchResult* opened = nullptr;
    int clicks = 0;
    f.Bar->OnItemClick = [&](QObject*, TSearchResult* aResult) {
        opened = aResult;
        ++clicks;
    };
    f.Type("Oranje");
    ASSERT_EQ(f.Bar->lbResults->count(), 1);
    // Emits the list's signal in place of a mouse click; the bar should note the click and act on
    // it later.
    emit f.Bar->lbResults->itemClicked(f.Bar->lbResults->item(0));
    EXPECT_EQ(clicks, 0) << "handled after the click";
    QApplication::processEvents();
    ASSERT_EQ(clicks, 1);
    EXPECT_EQ(opened->Title, "Oranjesluis");
    EXPECT_EQ(f.Bar->lbResults->count(), 0);
    EXPECT_FALSE(f.Bar->ShowingResults());

    // The layer reloads while the entry is listed: its click does nothing.
    f.Retype("Oranje");
    ASSERT_EQ(f.Bar->lbResults->count(), 1);
    emit f.Bar->lbResults->itemClicked(f.Bar->lbResults->item(0));
    // Cleared between the click and its handling. By the time the click is dealt with its marker
    // is gone, so the count stays at 1.
    f.Group.Markers().Clear();
    QApplication::processEvents();
    EXPECT_EQ(clicks, 1);

    // Another holder's search frees the results: the bar's list empties at once.
    f.Add("Amstel");
    f.Retype("Amstel");
    ASSERT_EQ(f.Bar->lbResults->count(), 1);
    // Searches the shared engine behind the bar's back. The list has to be empty on return,
    // without processing events, as its entries refer to results that are gone.
    f.Engine.Search("iets anders", 5);
    EXPECT_EQ(f.Bar->lbResults->count(), 0);
}

TEST(TFrameSearchbar, RouteButtonStartsANewRouteOrARouteToTheChosenResult) {
    TSearchbarFixture f;
    // Keeps null pointers too: null asks for a new route, a result for a route to that place.
    std::vector<TSearchResult*> routes;
    f.Bar->OnRouteBtnClick = [&](QObject*, TSearchResult* aResult) { routes.push_back(aResult); };

    f.Bar->ShowResults(); // expanded, no entries
    f.Bar->btnRoute->click();
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0], nullptr);

    f.Type("Oranje");
    // With one result listed the button takes it without a selection.
    f.Bar->btnRoute->click();
    ASSERT_EQ(routes.size(), 2u);
    ASSERT_NE(routes[1], nullptr);
    EXPECT_EQ(routes[1]->Title, "Oranjesluis");
    // The owner is handed the very object that RouteClone returns, so it can be compared by
    // address.
    EXPECT_EQ(routes[1], f.Bar->RouteClone());

    // Collapsed: with text nothing, with an empty box a new route.
    f.Type("Ams");
    f.Bar->HideResults();
    f.Bar->btnRoute->click();
    EXPECT_EQ(routes.size(), 2u);
    f.Bar->EmptySearchbar();
    f.Bar->btnRoute->click();
    EXPECT_EQ(routes.size(), 3u);

    // A global that other tests share, so it is put back below. The check in between is an EXPECT,
    // since a failing ASSERT would return before the reset.
    gMapModus = TMapModus::mmEditRoute;
    f.Bar->SetMenuItems();
    EXPECT_FALSE(f.Bar->btnRoute->isEnabled());
    gMapModus = TMapModus::mmNone;
}

} // namespace
