#pragma once

// The search bar at the top left of the chart: a text box for a search text, a position or a
// typed command, the list of results below it, a menu button with a count badge, find, clear
// and route buttons, and a row that starts a route to the home harbour.
//
// Typed lines are told apart as they change: a command ("/…") runs only on Enter, a position
// moves the chart on Enter (only when it lies within ±90° / ±180°), a search text of three or
// more characters searches as the user types. Commands and search texts go into the history
// (Up and Down walk it), except commands that carry a key.
//
// The listed results belong to the shared search engine. The bar hears when the engine frees
// them and empties its list; a click on an entry is handled after the click itself has
// returned (the handling empties the list, and so frees the clicked entry) and does nothing
// when the result has gone stale meanwhile.

#include "uHistoryItems.h"
#include "uSearchEngine.h"

#include <QFrame>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

class TFrameSearchbar : public QFrame {
    Q_OBJECT
public:
    using TResultEvent = std::function<void(QObject* Sender, TSearchResult* aSearchResult)>;
    using TNotifyEvent = std::function<void(QObject* Sender)>;
    using TLocateEvent = std::function<void(QObject* Sender, double aLat, double aLng)>;
    using TCommandEvent = std::function<void(const QString& aCommand)>;

    static constexpr int cMinSizeSpeedsearch = 3;
    static constexpr int cSearchRowHeight = 44;
    static constexpr int cHomeRowHeight = 40;
    static constexpr int cEntryHeight = 60;

    explicit TFrameSearchbar(QWidget* aOwner = nullptr);
    ~TFrameSearchbar() override;

    TSearchEngine* SearchEngine() const { return fSearchEngine; }
    void SetSearchEngine(TSearchEngine* Value);

    void SearchFor(const QString& Value);
    void StartSearch();
    void FillResults();
    void ShowResults();
    void HideResults();
    void ResizeResults();
    void ClearResults();   // the list and the text box
    void EmptySearchbar(); // the text box only
    void LocateCoordinate(const QString& Value);
    void SetMenuItems();
    void SetBadgeValue(int Value);
    QString GetSearchHistory() const { return fHistoryItems.AsJSON(); }
    void SetSearchHistory(const QString& Value) { fHistoryItems.FromJSON(Value); }
    QString GetTextPrompt() const;
    void SetTextPrompt(const QString& Value);
    // Whether the home-harbour row shows; the chart view asks the ship settings on focus.
    void SetHomeHarbourVisible(bool aValue);

    bool ShowingResults() const { return fShowingResults; }
    int MinSizeSpeedsearch = cMinSizeSpeedsearch;
    const THistoryItems& HistoryItems() const { return fHistoryItems; }
    TSearchResult* RouteClone() const { return fSRClone.get(); }

    TResultEvent OnItemClick;
    TResultEvent OnRouteBtnClick;
    TNotifyEvent OnHomePortBtnClick;
    TNotifyEvent OnAfterSearch;
    TNotifyEvent OnAfterCommand;
    TLocateEvent OnLocateOnMap;
    // A typed command line ("/…"): the main window's command engine runs it.
    TCommandEvent OnRunCommand;
    // Asked when the text box takes the focus: is a home harbour set?
    std::function<bool()> OnQueryHomeHarbour;

    QFrame* rectSearchBar = nullptr;
    QWidget* layoutSearchbar = nullptr;
    QToolButton* btnMenu = nullptr;
    QFrame* circleBadge = nullptr;
    QLabel* lblBadge = nullptr;
    QLineEdit* editSearch = nullptr;
    QToolButton* btnClear = nullptr;
    QToolButton* btnFind = nullptr;
    QFrame* Line1 = nullptr;
    QToolButton* btnRoute = nullptr;
    QWidget* layoutHomeHarbour = nullptr;
    QToolButton* btnHomeHarbour = nullptr;
    QWidget* layoutResults = nullptr;
    QListWidget* lbResults = nullptr;
    QFrame* Line2 = nullptr;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    void editSearchChangeTracking(const QString& aText);
    bool editSearchKeyDown(int aKey);
    void SetTextQuietly(const QString& aText);
    void EmptyList();
    void ResultClicked(int aRow);
    void btnRouteClick();
    int NeededHeight() const;
    void PlaceChildren();

    TSearchEngine* fSearchEngine = nullptr;
    std::weak_ptr<int> fEngineAlive;
    TSearchResults* fSearchResults = nullptr;
    std::vector<TSearchResult*> fListed; // the list's entries, row by row; not owned
    THistoryItems fHistoryItems;
    std::unique_ptr<TSearchResult> fSRClone;
    bool fShowingResults = false;
};
