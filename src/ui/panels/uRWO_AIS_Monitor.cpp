/*
 * Shows AIS log entries as they arrive, in one chronological and one grouped list, with filters,
 * search and counters. A subscriber feeds fModel; the model owns the two lists that the tabs
 * display and reports back through callbacks such as OnAfterArrival. The controls only pass their
 * state to the model and then refresh the buttons. Construction order matters: widgets first, then
 * callbacks, then the subscriber, and the destructor starts by detaching the subscriber.
 * ShowViewer keeps a single window through gViewer.
 */
#include "uRWO_AIS_Monitor.h"

#include "uAISLogRowView.h"
#include "uAISLogRows.h"
#include "uAISStatsBarChart.h"
#include "uGuardedCall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A QPointer turns null by itself when the window is deleted, so closing the viewer lets
// ShowViewer build a new one.
QPointer<TFormAISLogViewer> gViewer;

const QString cCaption = QStringLiteral("AIS Log Viewer");
const QSize cViewerSize(1400, 900);
// What the desktop's window frame (title bar and borders) may take around the viewer.
const QSize cWindowFrameRoom(40, 60);

// The type filter's whole text, as its check box shows it where there is room.
constexpr const char* cFullTextProperty = "qfmxFullText";

// An aPixelSize of 0 keeps the label's inherited font size.
QLabel* BoldLabel(const QString& aText, int aHeight, QWidget* aParent, int aPixelSize = 0) {
    auto* label = new QLabel(aText, aParent);
    QFont font = label->font();
    font.setBold(true);
    if (aPixelSize > 0)
        font.setPixelSize(aPixelSize);
    label->setFont(font);
    label->setFixedHeight(aHeight);
    return label;
}

// Runs a control's handler with its failure logged, never passed into Qt's event loop.
template <class F> auto Logged(const char* aWhere, F aCall) {
    // The generic parameter pack accepts and drops whatever a signal sends, so the same wrapper
    // fits clicked(bool), textChanged(QString) and currentIndexChanged(int). A handler that needs
    // the argument cannot use it.
    return [aWhere, aCall](auto&&...) { RunLogged(aWhere, aCall); };
}

} // namespace

// The viewer opens at its own size in the middle of the screen. A screen too small for it (a
// laptop's 1024 x 768) gives it the free area less room for the frame the desktop draws around
// a window, so that its title bar and its filter list stay on the screen; a viewer that cannot
// be made that small keeps its top left corner on the screen.
void TFormAISLogViewer::PlaceOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        resize(cViewerSize);
        return;
    }
    const QRect area = screen->availableGeometry();
    // On a free area of 1024 x 728 this gives 984 x 668, which then limits the viewer; on 1920 x
    // 1080 the room exceeds 1400 x 900 and the viewer keeps its own size. expandedTo keeps the
    // result positive on a tiny area.
    const QSize room = (area.size() - cWindowFrameRoom).expandedTo(QSize(1, 1));
    resize(cViewerSize.boundedTo(room).expandedTo(minimumSizeHint()));
    // A 984 x 668 window in a 1024 x 728 area at the origin is placed at (19, 29).
    const QPoint centred = area.center() - QPoint(width() / 2, height() / 2);
    move(std::max(centred.x(), area.left()), std::max(centred.y(), area.top()));
}

// The widgets must exist before the rest runs: PlaceOnScreen asks the finished layout for its
// minimum size, and the callbacks use fListLog and the buttons.
TFormAISLogViewer::TFormAISLogViewer(QWidget* aOwner, TRWOSubscriptionManager* aRWOSubscriptionManager)
    : QWidget(aOwner, Qt::Window), fModel(new TAISLogModel(this)) {
    setWindowTitle(cCaption);
    _BuildUI();
    PlaceOnScreen();
    _UpdateStatisticsUI();

    // The position has to be read before the entries are added; afterwards the new rows lie below
    // the view, and a list that was following the log would no longer count as near its end.
    fModel->OnBeforeArrival = [this] { fWasNearBottom = fListLog->IsNearBottom(); };
    fModel->OnAfterArrival = [this] {
        if (fWasNearBottom)
            fListLog->ScrollToBottom();
        _UpdateActionStates();
    };
    // This timer and OnStatisticsChanged limit the redraws together. For changes at 0, 30 and 60
    // ms the counters are drawn at 0 and once more at 100 ms, with the latest numbers. At 200 ms
    // nothing is pending, the timer is not restarted, and the next change shows at once again.
    fStatisticsTimer.setSingleShot(true);
    fStatisticsTimer.setInterval(100);
    connect(&fStatisticsTimer, &QTimer::timeout, this, [this] {
        if (!fStatisticsPending)
            return;
        fStatisticsPending = false;
        _UpdateStatisticsUI();
        fStatisticsTimer.start();
    });
    fModel->OnStatisticsChanged = [this] {
        // Redrawing the counters with every message of a busy channel would cost more than
        // the rest of the arrival; the first change shows at once, later ones within 100 ms.
        if (fStatisticsTimer.isActive()) {
            fStatisticsPending = true;
            return;
        }
        _UpdateStatisticsUI();
        fStatisticsTimer.start();
    };
    // A rebuild can change the number of grouped rows, on which the expand and collapse buttons
    // depend.
    fModel->GroupedList().OnRebuilt = [this] { _UpdateActionStates(); };
    // The window is not visible yet, so this starts the grouped list as not live; showEvent
    // corrects it.
    _UpdateGroupedLive();

    // Comes last, so that the first entry already finds the views and callbacks in place.
    fSubscriber = TAISLogSubscriber::Create(aRWOSubscriptionManager, fModel);
}

TFormAISLogViewer::~TFormAISLogViewer() {
    // No entry may reach the model from here on.
    fSubscriber->Detach();
    // The callbacks capture this form and use its widgets, so they are removed before those are
    // destroyed.
    fModel->OnBeforeArrival = nullptr;
    fModel->OnAfterArrival = nullptr;
    fModel->OnStatisticsChanged = nullptr;
    fModel->GroupedList().OnRebuilt = nullptr;
    // The views point at lists inside the model. Letting go of them here means it does not matter
    // whether the views or the model are destroyed first.
    fListLog->SetModel(nullptr);
    fListGroupedLog->SetModel(nullptr);
}

// While a viewer is open, both arguments are ignored and the existing window is brought to the
// front. The window deletes itself when closed, so a caller should not keep the returned pointer.
TFormAISLogViewer* TFormAISLogViewer::ShowViewer(QWidget* aOwner,
                                                 TRWOSubscriptionManager* aRWOSubscriptionManager) {
    if (!gViewer) {
        gViewer = new TFormAISLogViewer(aOwner, aRWOSubscriptionManager);
        gViewer->setAttribute(Qt::WA_DeleteOnClose);
    }
    gViewer->show();
    gViewer->raise();
    gViewer->activateWindow();
    return gViewer;
}

// Null when no viewer is open; unlike ShowViewer it never creates one.
TFormAISLogViewer* TFormAISLogViewer::Instance() {
    return gViewer;
}

void TFormAISLogViewer::_BuildUI() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    _BuildTopBar(this);
    root->addWidget(fTopBar);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    _BuildFilterPanel(body);
    bodyLayout->addWidget(fFilterPanel);
    _BuildTabs(body);
    bodyLayout->addWidget(fTabs, 1);
    root->addWidget(body, 1);
    // Touches buttons of the top bar and of the tabs as well as both lists, so it can only run
    // after all parts are built.
    _UpdateActionStates();
}

void TFormAISLogViewer::_BuildTopBar(QWidget* aParent) {
    fTopBar = new QWidget(aParent);
    fTopBar->setFixedHeight(44);
    auto* bar = new QHBoxLayout(fTopBar);
    bar->setContentsMargins(4, 4, 4, 4);
    fBtnClear = new QPushButton(QStringLiteral("Clear"), fTopBar);
    fBtnClear->setFixedWidth(90);
    bar->addWidget(fBtnClear);
    bar->addSpacing(8);
    fCmbRetention = new QComboBox(fTopBar);
    fCmbRetention->setFixedWidth(150);
    // _FilterChanged passes the index of the chosen entry to RetentionFromIndex, so the order of
    // these texts carries meaning and must stay in step with that function.
    fCmbRetention->addItems(
        {QStringLiteral("Unlimited"), QStringLiteral("Last 1000"), QStringLiteral("Last 10,000")});
    // Set before the signal is connected below. Otherwise _FilterChanged would run here, while the
    // check boxes and the log list it reads do not exist yet.
    fCmbRetention->setCurrentIndex(1);
    bar->addWidget(fCmbRetention);
    bar->addStretch(1);
    fLblSearch = new QLabel(QStringLiteral("Search"), fTopBar);
    fLblSearch->setFixedWidth(50);
    fLblSearch->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
    bar->addWidget(fLblSearch);
    bar->addSpacing(6);
    fEditSearch = new QLineEdit(fTopBar);
    fEditSearch->setFixedWidth(220);
    fEditSearch->setPlaceholderText(QStringLiteral("Search in visible log output"));
    bar->addWidget(fEditSearch);
    bar->addSpacing(6);
    fBtnSearch = new QPushButton(QStringLiteral("Search"), fTopBar);
    fBtnSearch->setFixedWidth(80);
    bar->addWidget(fBtnSearch);
    fBtnSearchNext = new QPushButton(QStringLiteral("Search next"), fTopBar);
    fBtnSearchNext->setFixedWidth(110);
    bar->addWidget(fBtnSearchNext);

    connect(fBtnClear, &QPushButton::clicked, this,
            Logged("TFormAISLogViewer._BtnClearClick", [this] { _BtnClearClick(); }));
    connect(fCmbRetention, &QComboBox::currentIndexChanged, this,
            Logged("TFormAISLogViewer._FilterChanged", [this] { _FilterChanged(); }));
    connect(fEditSearch, &QLineEdit::textChanged, this,
            Logged("TFormAISLogViewer._SearchEditChangeTracking", [this] { _SearchEditChangeTracking(); }));
    // The Return key reaches this handler even when the Search button is disabled, so the button's
    // state is checked here.
    connect(fEditSearch, &QLineEdit::returnPressed, this, Logged("TFormAISLogViewer._BtnSearchClick", [this] {
                if (fBtnSearch->isEnabled())
                    _BtnSearchClick();
            }));
    connect(fBtnSearch, &QPushButton::clicked, this,
            Logged("TFormAISLogViewer._BtnSearchClick", [this] { _BtnSearchClick(); }));
    connect(fBtnSearchNext, &QPushButton::clicked, this,
            Logged("TFormAISLogViewer._BtnSearchNextClick", [this] { _BtnSearchNextClick(); }));
}

void TFormAISLogViewer::_BuildFilterPanel(QWidget* aParent) {
    fFilterPanel = new QWidget(aParent);
    fFilterPanel->setFixedWidth(280);
    auto* panel = new QVBoxLayout(fFilterPanel);
    panel->setContentsMargins(8, 8, 8, 8);
    panel->setSpacing(0);
    fLblFilterHeader = BoldLabel(QStringLiteral("Filters"), 28, fFilterPanel);
    panel->addWidget(fLblFilterHeader);
    fChkVDM = new QCheckBox(QStringLiteral("Show VDM"), fFilterPanel);
    fChkVDO = new QCheckBox(QStringLiteral("Show VDO"), fFilterPanel);
    for (QCheckBox* box : {fChkVDM, fChkVDO}) {
        box->setFixedHeight(28);
        // Checked before the toggled signal is connected at the end of this method, because the
        // tabs that _FilterChanged needs are built later.
        box->setChecked(true);
        panel->addWidget(box);
    }
    fListFilterTypes = new QListWidget(fFilterPanel);
    // A scroll bar that is always there keeps the viewport's width steady, and with it the room
    // for the filter texts.
    fListFilterTypes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fListFilterTypes->setSelectionMode(QAbstractItemView::NoSelection);
    panel->addWidget(fListFilterTypes, 1);
    _BuildStatsPanel(fFilterPanel);
    panel->addWidget(fStatsPanel);
    _LoadTypeFilters();
    // The texts are fitted to the viewport's width, so its resize events are the ones to watch,
    // not those of the list widget around it.
    fListFilterTypes->viewport()->installEventFilter(this);

    for (QCheckBox* box : {fChkVDM, fChkVDO})
        connect(box, &QCheckBox::toggled, this,
                Logged("TFormAISLogViewer._FilterChanged", [this] { _FilterChanged(); }));
}

// Of the 180 pixels, 12 go to the top margin, 28, 22 and 30 to the labels and 8 to the spacing,
// which leaves 80 for the chart.
void TFormAISLogViewer::_BuildStatsPanel(QWidget* aParent) {
    fStatsPanel = new QWidget(aParent);
    fStatsPanel->setFixedHeight(180);
    auto* stats = new QVBoxLayout(fStatsPanel);
    stats->setContentsMargins(0, 12, 0, 0);
    stats->setSpacing(0);
    fLblStatsHeader = BoldLabel(QStringLiteral("Statistics"), 28, fStatsPanel);
    stats->addWidget(fLblStatsHeader);
    fLblStatsTotalCaption = new QLabel(QStringLiteral("Total AIS messages"), fStatsPanel);
    fLblStatsTotalCaption->setFixedHeight(22);
    stats->addWidget(fLblStatsTotalCaption);
    fLblStatsTotalValue = BoldLabel(QStringLiteral("0"), 30, fStatsPanel, 20);
    stats->addWidget(fLblStatsTotalValue);
    stats->addSpacing(8);
    fStatsChart = new TAISStatsBarChart(fStatsPanel);
    stats->addWidget(fStatsChart, 1);
}

// Adds one check box per entry of C_TYPES, in that order. _FilterChanged matches boxes to filter
// entries by position alone, so the order must not be changed on one side only.
void TFormAISLogViewer::_LoadTypeFilters() {
    for (const std::int32_t type : C_TYPES) {
        auto* item = new QListWidgetItem(fListFilterTypes);
        item->setSizeHint(QSize(0, 30));
        const QString text = QStringLiteral("%1 - %2").arg(type).arg(AISMessageDescription(type));
        auto* box = new QCheckBox(text);
        box->setChecked(true);
        box->setProperty("Tag", type);
        // The visible text may later be broken or shortened, so the full text is kept here for
        // every new fit.
        box->setProperty(cFullTextProperty, text);
        // The box was created without a parent; from here on the list owns it.
        fListFilterTypes->setItemWidget(item, box);
        fFilterCheckBoxes.push_back(box);
        connect(box, &QCheckBox::toggled, this,
                Logged("TFormAISLogViewer._FilterChanged", [this] { _FilterChanged(); }));
    }
}

// Works from the stored full text each time, not from what is shown, so widening the list brings
// shortened texts back. Runs whenever the list's viewport is resized.
void TFormAISLogViewer::_FitTypeFilterTexts() {
    if (!fListFilterTypes)
        return;
    for (QCheckBox* box : fFilterCheckBoxes) {
        const QString text = box->property(cFullTextProperty).toString();
        QStyleOptionButton option;
        option.initFrom(box);
        const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, box) +
                              box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, box);
        // What remains beside the tick box: with a viewport of 244 and 20 for indicator and
        // spacing, 220 pixels are left for the text.
        const int room = fListFilterTypes->viewport()->width() - indicator - 4;
        const QFontMetrics metrics(box->font());
        QString shown = text;
        if (room > 0 && metrics.horizontalAdvance(text) > room) {
            // The longest start that fits, broken at a blank; the rest on the second line.
            qsizetype cut = text.lastIndexOf(u' ');
            // Steps back one blank at a time. For a text such as "5 - Static and voyage data" it
            // tries "5 - Static and voyage", then "5 - Static and", which leaves "voyage data" for
            // the second line. Testing cut > 0 also keeps cut - 1 from going negative, which
            // lastIndexOf would count from the end.
            while (cut > 0 && metrics.horizontalAdvance(text.left(cut)) > room)
                cut = text.lastIndexOf(u' ', cut - 1);
            // If no start fits, the text stays on one line and the tooltip is the way to read it
            // whole.
            if (cut > 0)
                shown = text.left(cut) + u'\n' + metrics.elidedText(text.mid(cut + 1), Qt::ElideRight, room);
            box->setToolTip(text);
        } else {
            box->setToolTip(QString());
        }
        // Skips boxes whose text is already right, which avoids a needless layout and repaint.
        if (box->text() != shown)
            box->setText(shown);
    }
}

// Only observes the resize; the event still goes on to the viewport.
bool TFormAISLogViewer::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (fListFilterTypes && aWatched == fListFilterTypes->viewport() && aEvent->type() == QEvent::Resize)
        _FitTypeFilterTexts();
    return QWidget::eventFilter(aWatched, aEvent);
}

// Each tab gets a TAISLogRowView with its own delegate and a pointer to one of the model's lists,
// so both tabs show the same log without copying it.
void TFormAISLogViewer::_BuildTabs(QWidget* aParent) {
    fTabs = new QTabWidget(aParent);
    fTabs->setTabPosition(QTabWidget::North);

    fTabChronological = new QWidget(fTabs);
    auto* chronological = new QVBoxLayout(fTabChronological);
    chronological->setContentsMargins(0, 0, 0, 0);
    fListLog = new TAISLogRowView(fTabChronological);
    fLogRows = new TAISLogListItem(this);
    fListLog->SetDelegate(fLogRows);
    fListLog->SetModel(&fModel->VisibleList());
    chronological->addWidget(fListLog);
    fTabs->addTab(fTabChronological, QStringLiteral("Chronological log"));

    fTabGrouped = new QWidget(fTabs);
    auto* grouped = new QVBoxLayout(fTabGrouped);
    grouped->setContentsMargins(0, 0, 0, 0);
    grouped->setSpacing(0);
    auto* groupedBar = new QWidget(fTabGrouped);
    groupedBar->setFixedHeight(40);
    auto* bar = new QHBoxLayout(groupedBar);
    bar->setContentsMargins(4, 4, 4, 6);
    fBtnExpandAllGrouped = new QPushButton(QStringLiteral("Expand all"), groupedBar);
    fBtnExpandAllGrouped->setFixedWidth(110);
    bar->addWidget(fBtnExpandAllGrouped);
    bar->addSpacing(8);
    fBtnCollapseAllGrouped = new QPushButton(QStringLiteral("Collapse all"), groupedBar);
    fBtnCollapseAllGrouped->setFixedWidth(110);
    bar->addWidget(fBtnCollapseAllGrouped);
    bar->addStretch(1);
    grouped->addWidget(groupedBar);
    fListGroupedLog = new TAISLogRowView(fTabGrouped);
    fGroupedRows = new TAISGroupedRowListItem(this);
    fListGroupedLog->SetDelegate(fGroupedRows);
    fListGroupedLog->SetModel(&fModel->GroupedList());
    // Calls RunLogged directly because the Logged wrapper would drop the row number.
    fListGroupedLog->OnRowClicked = [this](int aRow) {
        RunLogged("TFormAISLogViewer._GroupedRowItemClick", [&] { _GroupedRowItemClick(aRow); });
    };
    grouped->addWidget(fListGroupedLog, 1);
    fTabs->addTab(fTabGrouped, QStringLiteral("Grouped log"));

    connect(fBtnExpandAllGrouped, &QPushButton::clicked, this,
            Logged("TFormAISLogViewer._BtnExpandAllGroupedClick", [this] { _BtnExpandAllGroupedClick(); }));
    connect(
        fBtnCollapseAllGrouped, &QPushButton::clicked, this,
        Logged("TFormAISLogViewer._BtnCollapseAllGroupedClick", [this] { _BtnCollapseAllGroupedClick(); }));
    // Connected after the tabs are added, so adding the first one does not call the handler; the
    // constructor sets the initial state itself.
    connect(fTabs, &QTabWidget::currentChanged, this,
            Logged("TFormAISLogViewer._UpdateGroupedLive", [this] { _UpdateGroupedLive(); }));
}

// Showing or hiding the window does not change the current tab, so the tab signal alone would miss
// it. That is why both events evaluate the live state again.
void TFormAISLogViewer::showEvent(QShowEvent* aEvent) {
    QWidget::showEvent(aEvent);
    _UpdateGroupedLive();
}

void TFormAISLogViewer::hideEvent(QHideEvent* aEvent) {
    QWidget::hideEvent(aEvent);
    _UpdateGroupedLive();
}

void TFormAISLogViewer::_UpdateGroupedLive() {
    // The grouped rows are laid out only while someone can see them; a hidden list catches up
    // when it is shown.
    fModel->GroupedList().SetLive(isVisible() && fTabs->currentWidget() == fTabGrouped);
}

// Serves the check boxes and the retention choice alike. It collects the complete state on each
// call, so no handler needs to know which control changed.
void TFormAISLogViewer::_FilterChanged() {
    TAISLogFilters filters;
    filters.ShowVDM = fChkVDM->isChecked();
    filters.ShowVDO = fChkVDO->isChecked();
    // The second limit keeps the index inside filters.Types should there be more boxes than
    // entries.
    for (std::size_t i = 0; i < fFilterCheckBoxes.size() && i < filters.Types.size(); ++i)
        filters.Types[i] = fFilterCheckBoxes[i]->isChecked();
    // Read before the model applies the filters, for the same reason as in OnBeforeArrival:
    // afterwards the list has other rows.
    const bool nearBottom = fListLog->IsNearBottom();
    fModel->SetFiltersAndRetention(filters, TAISLogModel::RetentionFromIndex(fCmbRetention->currentIndex()));
    if (nearBottom)
        fListLog->ScrollToBottom();
    _UpdateActionStates();
}

void TFormAISLogViewer::_BtnClearClick() {
    fModel->Clear();
    // The counters are redrawn right here, so a redraw still waiting for the timer is no longer
    // needed.
    fStatisticsPending = false;
    _UpdateStatisticsUI();
    fEditSearch->clear();
    fListLog->ClearSelection();
    fListGroupedLog->ClearSelection();
    // Clearing the search field already updates the buttons through textChanged, but an empty
    // field sends no signal, so the call is repeated here.
    _UpdateActionStates();
}

void TFormAISLogViewer::_ShowMessage(const QString& aText) {
    // A plain message box that does not wait: the log keeps running behind it.
    auto* box = new QMessageBox(QMessageBox::NoIcon, cCaption, aText, QMessageBox::Ok, this);
    // The box frees itself when closed, since open() returns at once and nobody here waits to
    // delete it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// Search returns a row of the visible list, or a negative number for no match. An empty term,
// checked after the call, ends without a message. The match is selected in the chronological list,
// and the current tab does not change.
void TFormAISLogViewer::_BtnSearchClick() {
    const int found = fModel->Search(fEditSearch->text());
    if (fModel->SearchTerm().isEmpty())
        return;
    if (found < 0)
        _ShowMessage(QStringLiteral("No match found in the visible log."));
    else
        fListLog->SelectRow(found);
}

// Goes on from the model's own search position; otherwise it handles the result like
// _BtnSearchClick.
void TFormAISLogViewer::_BtnSearchNextClick() {
    const int found = fModel->SearchNext(fEditSearch->text());
    if (fModel->SearchTerm().isEmpty())
        return;
    if (found < 0)
        _ShowMessage(QStringLiteral("No more matches found in the visible log."));
    else
        fListLog->SelectRow(found);
}

// Tells the model that the text was edited and updates the buttons, since the search buttons
// depend on whether the field holds any text.
void TFormAISLogViewer::_SearchEditChangeTracking() {
    fModel->SearchEditChanged();
    _UpdateActionStates();
}

void TFormAISLogViewer::_BtnExpandAllGroupedClick() {
    fModel->SetAllGroupedExpanded(true);
}

void TFormAISLogViewer::_BtnCollapseAllGroupedClick() {
    fModel->SetAllGroupedExpanded(false);
}

// aRow is a position in the grouped list as displayed, so it only holds until that list is
// rebuilt.
void TFormAISLogViewer::_GroupedRowItemClick(int aRow) {
    fModel->ToggleGroupedRowExpansion(aRow);
}

// Clear depends on all stored entries, search only on the visible ones. When the filters hide
// everything, the log can still be cleared but not searched. A search text of blanks counts as
// empty.
void TFormAISLogViewer::_UpdateActionStates() {
    fBtnClear->setEnabled(fModel->Count() > 0);
    const bool canSearch = fListLog->RowCount() > 0 && !fEditSearch->text().trimmed().isEmpty();
    fBtnSearch->setEnabled(canSearch);
    fBtnSearchNext->setEnabled(canSearch);
    const bool grouped = fListGroupedLog->RowCount() > 0;
    fBtnExpandAllGrouped->setEnabled(grouped);
    fBtnCollapseAllGrouped->setEnabled(grouped);
}

// Reads the totals from the model on every call and keeps no copy, so skipping calls during a
// burst loses nothing.
void TFormAISLogViewer::_UpdateStatisticsUI() {
    if (fLblStatsTotalValue)
        fLblStatsTotalValue->setText(QString::number(fModel->TotalMessageCount()));
    if (fStatsChart)
        fStatsChart->UpdateFromDictionary(&fModel->MessageTypeCounts());
}
