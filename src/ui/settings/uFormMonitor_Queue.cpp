/*
 * Shows a message queue in two tabs: the pushed messages with the queue's counters, and a table of
 * the sources. SetQueue hooks the push and metadata handlers of the queue, which feed DoItemPushed
 * and DoMetadataChange. SetSources registers the window as observer of the source list, whose
 * changes arrive in SourcesChanged and refill the table or one row. Finalize removes the hooks and
 * makes later calls return at once; the destructor also ends the observing.
 */
#include "uFormMonitor_Queue.h"

#include "uDM_Language.h"
#include "uNMEASource_COM.h"
#include "uPalette.h"
#include "uSentenceTypes.h"
#include "uTrafficTypes.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The order must follow the column constants that FillRow writes to. A missing entry would be a
// null pointer and give a blank heading.
const char* const ColumnHeaders[TFormMonitor_Queue::ColumnCount] = {
    "ID",           "Source",           "Active",      "Port",
    "Available",    "Detected traffic", "Sentences",   "Has expected traffic",
    "For NAV",      "For AIS",          "Nav (VDO)",   "Delivers NAV",
    "Delivers AIS", "Autostart",        "Restart NAV", "Restart AIS"};

QTableWidgetItem* TextItem(const QString& aText) {
    auto* item = new QTableWidgetItem(aText);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QTableWidgetItem* CheckItem(bool aValue) {
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(aValue ? Qt::Checked : Qt::Unchecked);
    return item;
}

} // namespace

TFormMonitor_Queue::TFormMonitor_Queue(QWidget* aOwner) : TFormMonitorCustom(aOwner) {
    tcMain = new QTabWidget(this);
    tiQueue = new QWidget;
    tiSources = new QWidget;
    tcMain->addTab(tiQueue, QStringLiteral("Queue"));
    tcMain->addTab(tiSources, QStringLiteral("Sources"));
    Body()->addWidget(tcMain);
    // The base class put the memo in the body; it moves to the queue page here.
    PlaceMemo(tiQueue);

    Grid = new QTableWidget(0, ColumnCount, tiSources);
    QStringList headers;
    for (const char* h : ColumnHeaders)
        headers << QString::fromLatin1(h);
    Grid->setHorizontalHeaderLabels(headers);
    Grid->verticalHeader()->setVisible(false);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* sourcesLayout = new QVBoxLayout(tiSources);
    sourcesLayout->setContentsMargins(0, 0, 0, 0);
    sourcesLayout->addWidget(Grid);

    rectIndicator = new QFrame(this);
    rectIndicator->setFixedSize(14, 14);
    // The indicator has no content of its own: its colour is the Window colour of its palette,
    // which is painted only with the background fill on.
    rectIndicator->setAutoFillBackground(true);
    lblOverflow = new QLabel(QStringLiteral("OVERFLOW"), this);
    lblOverflow->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold;").arg(CssColor(TPalette::Alarm)));
    lblQueueSize_Value = new QLabel(this);
    lblEnqueued_Value = new QLabel(this);
    lblDequeued_Value = new QLabel(this);
    btnRefreshGrid = new QToolButton(this);
    btnRefreshGrid->setText(QStringLiteral("Refresh"));
    btnRefreshGrid->setToolTip(QStringLiteral("Refresh table"));
    StatusBar()->addWidget(rectIndicator);
    StatusBar()->addWidget(lblOverflow);
    StatusBar()->addWidget(new QLabel(QStringLiteral("Queued items:"), this));
    StatusBar()->addWidget(lblQueueSize_Value);
    StatusBar()->addWidget(new QLabel(QStringLiteral("Enqueued:"), this));
    StatusBar()->addWidget(lblEnqueued_Value);
    StatusBar()->addWidget(new QLabel(QStringLiteral("Dequeued:"), this));
    StatusBar()->addWidget(lblDequeued_Value);
    StatusBar()->addWidget(btnRefreshGrid);

    // The button acts on the table only, so the next handler shows it just on the sources page.
    // With no current page the index is -1, the widget is null and the button is hidden.
    connect(btnRefreshGrid, &QToolButton::clicked, this, [this] { RefreshGrid(); });
    connect(tcMain, &QTabWidget::currentChanged, this,
            [this](int aIndex) { btnRefreshGrid->setVisible(tcMain->widget(aIndex) == tiSources); });
    lblOverflow->setVisible(false);
    // Both pages stay hidden until there is something to show: SetQueue reveals the first and
    // SetSources the second.
    tcMain->setTabVisible(0, false);
    tcMain->setTabVisible(1, false);
    ShowCounters(false);
}

TFormMonitor_Queue::~TFormMonitor_Queue() {
    Finalize();
    // The list would otherwise keep a pointer to a destroyed window. The list itself must still
    // exist at this moment.
    if (fSources)
        fSources->UnRegisterObserver(this);
}

void TFormMonitor_Queue::showEvent(QShowEvent* aEvent) {
    TFormMonitorCustom::showEvent(aEvent);
    if (aEvent->spontaneous())
        return;
    tcMain->setCurrentWidget(tiQueue);
    // Set by hand, because currentChanged is not sent when the queue page was already the current
    // one.
    btnRefreshGrid->setVisible(false);
}

// Removes both hooks but keeps fQueue. The queue must still exist, as its handlers are read and
// set here.
void TFormMonitor_Queue::Detach() {
    if (!fQueue)
        return;
    // The lambdas capture this local pointer, so they stay tied to this queue and not to the
    // member, which SetQueue changes.
    TNMEADataMessageQueue* queue = fQueue;
    std::lock_guard guard(FLock);
    fHook_ItemPushed.Remove([queue] { return queue->GetOnItemPushed(); },
                            [queue](TNMEADataMessageEvent e) { queue->SetOnItemPushed(std::move(e)); });
    fHook_DataChanged.Remove([queue] { return queue->GetOnMetadataChange(); },
                             [queue](TQueueMetadataEvent e) { queue->SetOnMetadataChange(std::move(e)); });
}

// Null detaches and hides the queue page. The same queue again leaves the hooks alone, so they are
// not installed twice, and only the lines at the end run.
void TFormMonitor_Queue::SetQueue(TNMEADataMessageQueue* aQueue) {
    if (aQueue != fQueue && !fFinalized) {
        Detach();
        fQueue = aQueue;
        tcMain->setTabVisible(0, fQueue != nullptr);
        if (fQueue) {
            TNMEADataMessageQueue* queue = fQueue;
            QPointer<TFormMonitor_Queue> self(this);
            // Taken after Detach has returned, because Detach holds the same lock itself.
            std::lock_guard guard(FLock);
            fHook_ItemPushed.Install(
                [queue] { return queue->GetOnItemPushed(); },
                [queue](TNMEADataMessageEvent e) { queue->SetOnItemPushed(std::move(e)); },
                [self](TObject* Sender, const TNMEADataMessage& aMsg) {
                    if (self)
                        self->DoItemPushed(Sender, aMsg);
                });
            fHook_DataChanged.Install(
                [queue] { return queue->GetOnMetadataChange(); },
                [queue](TQueueMetadataEvent e) { queue->SetOnMetadataChange(std::move(e)); },
                [self](TObject* Sender, std::uint32_t aSize, std::uint32_t aEnq, std::uint32_t aDeq) {
                    if (self)
                        self->DoMetadataChange(Sender, aSize, aEnq, aDeq);
                });
        }
    }
    lblLineNr->clear();
    lblOverflow->setVisible(false);
    // Shows dashes until the next metadata change brings numbers.
    ShowCounters(false);
}

// With aKnown false all three labels show "-", whatever the numbers are, so an unknown count is
// not taken for zero.
void TFormMonitor_Queue::ShowCounters(bool aKnown, std::uint32_t aSize, std::uint32_t aEnqueued,
                                      std::uint32_t aDequeued) {
    const auto text = [aKnown](std::uint32_t v) { return aKnown ? QString::number(v) : QStringLiteral("-"); };
    lblQueueSize_Value->setText(text(aSize));
    lblEnqueued_Value->setText(text(aEnqueued));
    lblDequeued_Value->setText(text(aDequeued));
}

void TFormMonitor_Queue::DoItemPushed(TObject* Sender, const TNMEADataMessage& aMsg) {
    // While paused, the message is neither shown nor passed on to the handler that was there
    // before.
    if (fFinalized || fIsPausing)
        return;
    const QString name = fSources ? fSources->SourceDisplayName(aMsg.SourceID) : QString();
    // For a source named "GPS" with ID 3 the line starts with "GPS (3): ". Without a source list
    // the name is empty and the ID still identifies the source.
    DisplayMessage(QStringLiteral("%1 (%2): %3").arg(name).arg(aMsg.SourceID).arg(aMsg.Sentence));
    fHook_ItemPushed.CallSaved(Sender, aMsg);
}

// The limits are fixed and do not depend on the queue's capacity: 49 still gives the first colour,
// 50 to 149 the second, and 150 or more the red one.
QColor TFormMonitor_Queue::IndicatorColor(std::uint32_t aQueueSize) {
    if (aQueueSize < 50)
        return TPalette::QueueRoom;
    if (aQueueSize < 150)
        return TPalette::QueueFilling;
    return TPalette::ErrorRed;
}

// Pausing is not tested here, so the counters, the indicator and the overflow label stay current
// while the messages stand still.
void TFormMonitor_Queue::DoMetadataChange(TObject*, std::uint32_t aQueueSize, std::uint32_t aEnqueuedCount,
                                          std::uint32_t aDequeuedCount) {
    if (fFinalized)
        return;
    ShowCounters(true, aQueueSize, aEnqueuedCount, aDequeuedCount);
    QPalette palette = rectIndicator->palette();
    palette.setColor(QPalette::Window, IndicatorColor(aQueueSize));
    rectIndicator->setPalette(palette);
    // A full queue refuses new sentences once its push time-out has passed: that is the
    // overflow the label warns of.
    const std::uint32_t capacity = fQueue ? static_cast<std::uint32_t>(fQueue->Capacity()) : 0;
    // A capacity of zero, also used when there is no queue, keeps the warning hidden; otherwise
    // every size would count as full. With a capacity of 200 it appears at 200 and disappears at
    // 199.
    lblOverflow->setVisible(capacity > 0 && aQueueSize >= capacity);
}

// Null is ignored, so a list can be exchanged for another but not taken away. The list must
// outlive this window or be exchanged first, since the destructor still calls it.
void TFormMonitor_Queue::SetSources(TNMEASources* aSources) {
    if (aSources == nullptr || fFinalized)
        return;
    // Changes in the former list must no longer reach this table.
    if (fSources && fSources != aSources)
        fSources->UnRegisterObserver(this);
    fSources = aSources;
    fSources->RegisterObserver(this);
    Grid->setRowCount(0);
    tcMain->setTabVisible(1, true);
    FillGrid();
    Grid->viewport()->update();
}

void TFormMonitor_Queue::FillRow(int aRow, TNMEASource* aSource) {
    const QString na = InlineText(QStringLiteral("n.a."));
    // Null for a source that is not a COM port; its port and availability cells then read "n.a.".
    auto* com = dynamic_cast<TNMEASource_COM*>(aSource);
    const auto& o = aSource->Options();
    const auto& h = aSource->Helpers();
    // RowOf finds a row by this text, so both must write the ID in the same way. The table owns
    // the items, and setting a cell again deletes the old one, which lets a single row be
    // refilled.
    Grid->setItem(aRow, colID, TextItem(QString::number(aSource->ID())));
    Grid->setItem(aRow, colName, TextItem(aSource->DisplayName()));
    Grid->setItem(aRow, colActive, CheckItem(aSource->GetIsRunning()));
    Grid->setItem(aRow, colPort, com ? TextItem(com->COMPort()) : TextItem(na));
    Grid->setItem(aRow, colAvailable, com ? CheckItem(com->PortAvailable()) : TextItem(na));
    Grid->setItem(aRow, colDetectedTraffic,
                  TextItem(TTrafficTypesHelper::ToString(aSource->DetectedTraffic())));
    const TSentenceTypes types = aSource->SentenceTypes();
    Grid->setItem(aRow, colSentences,
                  TextItem(types.IsEmpty() ? QStringLiteral("-") : TSentenceTypesHelper::ToString(types)));
    Grid->setItem(aRow, colExpectedTraffic, CheckItem(aSource->GetExpectedTrafficAvailable()));
    Grid->setItem(aRow, colForNAV, CheckItem(o.ForNavigationData()));
    Grid->setItem(aRow, colForAIS, CheckItem(o.ForAISData()));
    Grid->setItem(aRow, colForNavVDO, CheckItem(o.ForNavigationData_VDO()));
    Grid->setItem(aRow, colDeliversNAV, CheckItem(h.fDeliversNavigationData));
    Grid->setItem(aRow, colDeliversAIS, CheckItem(h.fDeliversAISData));
    Grid->setItem(aRow, colAutoStart, CheckItem(o.StartWithApp()));
    Grid->setItem(aRow, colRestartNav, CheckItem(h.fRestartForNavigationData));
    Grid->setItem(aRow, colRestartAIS, CheckItem(h.fRestartForAISData));
}

// Rebuilds the whole table with painting switched off, so the half-filled state is not drawn. It
// leaves no row selected and no current cell; a caller that wants a selection must make it
// afterwards.
void TFormMonitor_Queue::FillGrid() {
    Grid->setUpdatesEnabled(false);
    Grid->setRowCount(0);
    if (fSources) {
        Grid->setRowCount(fSources->Count());
        for (int i = 0; i < fSources->Count(); ++i)
            FillRow(i, fSources->Items(i));
    }
    Grid->clearSelection();
    Grid->setCurrentCell(-1, -1);
    Grid->setUpdatesEnabled(true);
}

// Searches by ID and not by position, and gives -1 when the source has no row.
int TFormMonitor_Queue::RowOf(int aSourceID) const {
    const QString id = QString::number(aSourceID);
    for (int r = 0; r < Grid->rowCount(); ++r)
        if (Grid->item(r, colID) && Grid->item(r, colID)->text() == id)
            return r;
    return -1;
}

void TFormMonitor_Queue::SelectRow(int aRow) {
    Grid->selectRow(aRow);
    if (QTableWidgetItem* item = Grid->item(aRow, colID))
        Grid->scrollToItem(item);
}

// Goes through SetSources, so without a list it does nothing.
void TFormMonitor_Queue::RefreshGrid() {
    SetSources(fSources);
}
void TFormMonitor_Queue::RefreshSources() {
    RefreshGrid();
}

// An added source is selected after the refill, because FillGrid clears the selection. A change
// rewrites only the row of that source, and is ignored when the source has no row.
void TFormMonitor_Queue::SourcesChanged(TNMEASource* aSource, TNMEASourceAction aAction) {
    if (aSource == nullptr || fFinalized)
        return;
    switch (aAction) {
    case TNMEASourceAction::saAdd:
        FillGrid();
        if (const int row = RowOf(aSource->ID()); row >= 0)
            SelectRow(row);
        break;
    case TNMEASourceAction::saDelete:
        FillGrid();
        break;
    case TNMEASourceAction::saChange:
        if (const int row = RowOf(aSource->ID()); row >= 0) {
            SelectRow(row);
            FillRow(row, aSource);
        }
        break;
    }
}

void TFormMonitor_Queue::Finalize() {
    if (fFinalized)
        return;
    // The base version sets the flag first, so a call from the queue during Detach returns without
    // touching the controls.
    TFormMonitorCustom::Finalize();
    Detach();
}
