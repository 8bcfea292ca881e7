#pragma once

// The AIS log viewer: a diagnostic window that records every AIS message the boat-data engine
// publishes, own (VDO) and received (VDM), and shows it as a chronological log and grouped by
// MMSI and message type, with filters, a retention limit, a search and a count per type.
// The log and its rules live in TAISLogModel; this window builds its controls in code, draws
// the rows through delegates and keeps the chronological list at its bottom while messages
// arrive, unless the user has scrolled up.
//
// The program has one viewer at a time (ShowViewer). Closing it destroys it, which ends its
// subscription; hiding it does not stop the logging.

#include "uAISLogModel.h"
#include "uAISLogSubscriber.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class TAISGroupedRowListItem;
class TAISLogListItem;
class TAISLogRowView;
class TAISStatsBarChart;
class TRWOSubscriptionManager;

class TFormAISLogViewer : public QWidget {
public:
    // Subscribes to the AIS keys of aRWOSubscriptionManager (none when it is null) as the last
    // step. aOwner, when given, owns the window, which still stands as a window of its own.
    TFormAISLogViewer(QWidget* aOwner, TRWOSubscriptionManager* aRWOSubscriptionManager);
    ~TFormAISLogViewer() override;

    // The one viewer: made, shown and raised; one that is open already is shown and raised.
    static TFormAISLogViewer* ShowViewer(QWidget* aOwner, TRWOSubscriptionManager* aRWOSubscriptionManager);
    static TFormAISLogViewer* Instance();

    TAISLogModel& Model() { return *fModel; }
    // What the publisher calls; the same path the subscription manager takes.
    IRWODataSubscriber& Subscriber() { return *fSubscriber; }

    // The actions of the controls.
    void _FilterChanged();
    void _BtnClearClick();
    void _BtnSearchClick();
    void _BtnSearchNextClick();
    void _SearchEditChangeTracking();
    void _BtnExpandAllGroupedClick();
    void _BtnCollapseAllGroupedClick();
    void _GroupedRowItemClick(int aRow);
    void _UpdateActionStates();
    void _UpdateStatisticsUI();

    // Controls, in the order they are built.
    QWidget* fTopBar = nullptr;
    QPushButton* fBtnClear = nullptr;
    QComboBox* fCmbRetention = nullptr;
    QLabel* fLblSearch = nullptr;
    QLineEdit* fEditSearch = nullptr;
    QPushButton* fBtnSearch = nullptr;
    QPushButton* fBtnSearchNext = nullptr;
    QWidget* fFilterPanel = nullptr;
    QLabel* fLblFilterHeader = nullptr;
    QCheckBox* fChkVDM = nullptr;
    QCheckBox* fChkVDO = nullptr;
    QListWidget* fListFilterTypes = nullptr;
    std::vector<QCheckBox*> fFilterCheckBoxes; // in the order of C_TYPES
    QWidget* fStatsPanel = nullptr;
    QLabel* fLblStatsHeader = nullptr;
    QLabel* fLblStatsTotalCaption = nullptr;
    QLabel* fLblStatsTotalValue = nullptr;
    TAISStatsBarChart* fStatsChart = nullptr;
    QTabWidget* fTabs = nullptr;
    QWidget* fTabChronological = nullptr;
    QWidget* fTabGrouped = nullptr;
    QPushButton* fBtnExpandAllGrouped = nullptr;
    QPushButton* fBtnCollapseAllGrouped = nullptr;
    TAISLogRowView* fListLog = nullptr;
    TAISLogRowView* fListGroupedLog = nullptr;

protected:
    void showEvent(QShowEvent* aEvent) override;
    void hideEvent(QHideEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void _BuildUI();
    void PlaceOnScreen();
    void _BuildTopBar(QWidget* aParent);
    void _BuildFilterPanel(QWidget* aParent);
    void _BuildStatsPanel(QWidget* aParent);
    void _LoadTypeFilters();
    // A type's text that is wider than its row is broken over the row's two lines, so the whole
    // description can be read in the narrow filter panel.
    void _FitTypeFilterTexts();
    void _BuildTabs(QWidget* aParent);
    void _ShowMessage(const QString& aText);
    void _UpdateGroupedLive();

    TAISLogModel* fModel; // child of this window
    TAISLogListItem* fLogRows = nullptr;
    TAISGroupedRowListItem* fGroupedRows = nullptr;
    std::shared_ptr<TAISLogSubscriber> fSubscriber;
    bool fWasNearBottom = false;
    // The total and the chart follow the arrivals at most ten times a second.
    QTimer fStatisticsTimer;
    bool fStatisticsPending = false;
};
