/*
 * Shows the notices as a grouped list that can be searched, or a page with an update button when
 * there is no list or an empty one. SetNotices() loads the list if needed and calls Display(),
 * which throws the rows away and builds them again. Rows are found and reported by hash, both when
 * the host selects one and when the user picks one. InitializeUpdate(), UpdateProgress() and
 * FinalizeUpdate() are the steps of an update run: the first locks the list, the last rebuilds and
 * unlocks it. The update button merely asks the service to fetch; new notices appear when
 * Display() next runs.
 */
#include "uContentFrameNotices.h"

#include "uDM_Language.h"
#include "uDM_UpdateService.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uLanguageUtils.h"
#include "uNotices.h"
#include "uPalette.h"
#include "uSharedUtils.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int cHeaderHeight = 30;
constexpr int cRowHeight = 60;

// The empty page's clock, drawn: no font on every desktop has a clock character.
QPixmap ClockPicture() {
    // The pixmap is made in device pixels and told its ratio, so all drawing below stays in
    // device-independent units: at a ratio of 2 it holds 128 by 128 pixels while the painter still
    // works on 64 by 64.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(TContentFrameNotices::cClockSize, TContentFrameNotices::cClockSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal size = TContentFrameNotices::cClockSize;
    const QPointF centre(size / 2, size / 2);
    // With a size of 64 the centre is (32, 32) and the radius 28. Half of the pen's width of 4
    // lies outside the circle, so the ring reaches to 30 and is not cut off at the edge.
    const qreal radius = size / 2 - 4;
    painter.setPen(QPen(TPalette::EmptyGlyph, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
    // The hands point to three o'clock: one 16.8 long straight up (y grows downwards, hence the
    // minus) and one 12.6 long to the right.
    painter.drawLine(centre, centre + QPointF(0, -radius * 0.6));
    painter.drawLine(centre, centre + QPointF(radius * 0.45, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(TPalette::EmptyGlyph);
    painter.drawEllipse(centre, 3.5, 3.5);
    return pixmap;
}

} // namespace

TContentFrameNotices::TContentFrameNotices(QWidget* aOwner) : TCustomContentFrame(aOwner) {
    auto* content = new QVBoxLayout;
    content->setContentsMargins(12, 8, 12, 8);
    layoutTitle = new QWidget(this);
    auto* title = new QVBoxLayout(layoutTitle);
    title->setContentsMargins(0, 0, 0, 0);
    lblTitle = new QLabel(InlineText(QStringLiteral("Scheepvaartberichten")), layoutTitle);
    lblTitle->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold; color: %1;")
                                .arg(CssColor(TPalette::NoticeHeadingText)));
    lblLastUpdated = new QLabel(layoutTitle);
    lblLastUpdated->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::LastUpdatedText)));
    title->addWidget(lblTitle);
    title->addWidget(lblLastUpdated);
    content->addWidget(layoutTitle);

    TabControl = new QStackedWidget(this);
    tiNotices = new QWidget(TabControl);
    auto* list = new QVBoxLayout(tiNotices);
    list->setContentsMargins(0, 0, 0, 0);
    SearchBox1 = new QLineEdit(tiNotices);
    SearchBox1->setClearButtonEnabled(true);
    SearchBox1->setPlaceholderText(InlineText(QStringLiteral("Zoeken")));
    ListBox = new QListWidget(tiNotices);
    ListBox->setProperty("styleLookup", QStringLiteral("transparentlistboxstyle"));
    ListBox->setFrameShape(QFrame::NoFrame);
    list->addWidget(SearchBox1);
    list->addWidget(ListBox, 1);
    TabControl->addWidget(tiNotices);

    tiNoNotices = new QWidget(TabControl);
    auto* none = new QVBoxLayout(tiNoNotices);
    // One part of the free height goes above the group and two parts below it, by the stretch at
    // the end, so the group sits above the middle.
    none->addStretch(1);
    imgClock = new QLabel(tiNoNotices);
    imgClock->setAlignment(Qt::AlignCenter);
    imgClock->setPixmap(ClockPicture());
    lblNoItems1 = new QLabel(InlineText(QStringLiteral("Geen nieuws op dit moment")), tiNoNotices);
    lblNoItems1->setAlignment(Qt::AlignCenter);
    lblNoItems1->setStyleSheet(
        QStringLiteral("font-weight: bold; color: %1;").arg(CssColor(TPalette::NoticeHeadingText)));
    lblNoItems2 = new QLabel(
        InlineText(QStringLiteral("Kom later nog eens terug voor updates of controleer dat nu direct.")),
        tiNoNotices);
    lblNoItems2->setAlignment(Qt::AlignCenter);
    lblNoItems2->setWordWrap(true);
    btnUpdate = new QPushButton(InlineText(QStringLiteral("Berichten bijwerken")), tiNoNotices);
    btnUpdate->setProperty("styleLookup", QStringLiteral("pro_btnDownload"));
    aniUpdate = new QProgressBar(tiNoNotices);
    // An empty range turns the bar into a busy indicator without a percentage.
    aniUpdate->setRange(0, 0);
    aniUpdate->setTextVisible(false);
    aniUpdate->setFixedHeight(6);
    aniUpdate->hide();
    lblUpdate = new QLabel(tiNoNotices);
    lblUpdate->setAlignment(Qt::AlignCenter);
    lblUpdate->setWordWrap(true);
    for (QWidget* w :
         std::initializer_list<QWidget*>{imgClock, lblNoItems1, lblNoItems2, btnUpdate, aniUpdate, lblUpdate})
        none->addWidget(w);
    none->addStretch(2);
    TabControl->addWidget(tiNoNotices);
    content->addWidget(TabControl, 1);
    static_cast<QVBoxLayout*>(layoutContent->layout())->addLayout(content, 1);
    // The list has no hint to give: an empty strip would only show its close button.
    rectHint->hide();

    // The change of the current row covers the keyboard, the click covers a row that is current
    // already. A click on another row can raise both, so OnLocateOnMap must cope with the same
    // hash twice.
    connect(ListBox, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* aCurrent, QListWidgetItem*) { DoLocateOnMap(aCurrent); });
    connect(ListBox, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* aItem) { DoLocateOnMap(aItem); });
    connect(SearchBox1, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    connect(btnUpdate, &QPushButton::clicked, this, [this] { btnUpdateClick(); });
}

// Can still be null when neither service is there, so callers test the result.
TDM_UpdateService* TContentFrameNotices::Service() const {
    return fUpdateService ? fUpdateService : DM_UpdateService;
}

void TContentFrameNotices::SetNotices(TNotices* aValue) {
    // Only the pointer is kept and every later Display() reads through it, so the list must
    // outlive the panel or be replaced here by null first.
    fNotices = aValue;
    if (fNotices && !fNotices->Loaded())
        RunLogged("TContentFrameNotices.SetNotices", [&] { fNotices->LoadFromFile(); });
    lblUpdate->clear();
    Display();
}

void TContentFrameNotices::UpdateLanguage() {
    TCustomContentFrame::UpdateLanguage();
    Display();
}

void TContentFrameNotices::Display() {
    TDM_UpdateService* service = Service();
    // True only with a service present, which is why LastMessage() below needs no test of its own.
    // When nothing is running, the line under the button is emptied, along with any earlier
    // message in it.
    const bool updating = service && service->IsUpdating();
    btnUpdate->setEnabled(!updating);
    lblUpdate->setText(updating ? service->LastMessage() : QString());
    aniUpdate->setVisible(updating);

    if (!fNotices || fNotices->IsEmpty()) {
        lblLastUpdated->clear();
        lblLastUpdated->hide();
        TabControl->setCurrentWidget(tiNoNotices);
        ListBox->clear();
        return;
    }
    lblTitle->setText(InlineText(QStringLiteral("Scheepvaartberichten")));
    lblLastUpdated->setText(
        Format(InlineText(QStringLiteral("Laatst bijgewerkt op %s")),
               {GetDateTimeStr(fNotices->LastUpdated(), TLanguageHelper::AsISO(ProgramLanguage()), false)}));
    lblLastUpdated->show();
    TabControl->setCurrentWidget(tiNotices);

    // Must precede the groups, whose headings and whose test for being empty both use these
    // counters.
    fNotices->UpdateCounters();
    ListBox->setUpdatesEnabled(false);
    // Clearing and refilling can change the current row, and without the blocker that would send
    // the host to a notice nobody picked. It holds until the method returns.
    const QSignalBlocker blocker(ListBox);
    ListBox->clear();
    struct TGroup {
        const char* Header;
        int Count;
        std::function<bool(const TNotice*)> Member;
    };
    // Each heading's number comes from the list's counters but its rows from the test beside it,
    // so a change to what one of them counts has to be made in both.
    const TGroup groups[] = {
        {"%d nieuwe berichten", fNotices->CountNewNotices(), [](const TNotice* n) { return n->IsNew(); }},
        {"%d berichten", fNotices->CountNotices(),
         [](const TNotice* n) { return !n->IsNew() && !n->MarkDeleted(); }},
        {"%d verlopen berichten", fNotices->CountDeletedNotices(),
         [](const TNotice* n) { return n->MarkDeleted(); }},
    };
    for (const TGroup& group : groups) {
        // A group without notices gets no heading: with 2 new, 0 current and 1 expired notice the
        // list has two headings and three rows.
        if (group.Count <= 0)
            continue;
        AddHeader(Format(InlineText(QString::fromLatin1(group.Header)), {group.Count}));
        // Within a group the rows keep the order of the stored list.
        for (int i = 0; i < fNotices->Count(); ++i)
            if (group.Member(fNotices->Item(i)))
                AddRow(fNotices->Item(i));
    }
    // The new rows all start out visible, while the search box may still hold a text.
    ApplyFilter();
    ListBox->setUpdatesEnabled(true);
}

void TContentFrameNotices::AddHeader(const QString& aText) {
    // Giving the list as parent also appends the item to it, so the order of the calls is the
    // order on screen.
    auto* item = new QListWidgetItem(aText, ListBox);
    item->setData(cHeaderRole, true);
    // Enabled but not selectable, so a heading is drawn normally and cannot be selected like a
    // row.
    item->setFlags(Qt::ItemIsEnabled);
    item->setSizeHint(QSize(0, cHeaderHeight));
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
    item->setBackground(TPalette::NoticeItemFill);
}

void TContentFrameNotices::AddRow(const TNotice* aNotice) {
    // The name and, below it, the category as stored; a notice without a position says so.
    QString text = aNotice->Name() + QStringLiteral("\n") + aNotice->Category();
    // Only both values at zero count as no position; latitude 0 with longitude 5 is a place on the
    // equator.
    if (aNotice->Lat() == 0 && aNotice->Lng() == 0)
        text += QStringLiteral("  ") + InlineText(QStringLiteral("(geen positie)"));
    // Category and position mark are part of the item's text, so the search box finds rows by them
    // as well as by name.
    auto* item = new QListWidgetItem(text + QStringLiteral("  \u203A"), ListBox);
    item->setData(cHashRole, aNotice->HashMD5());
    item->setSizeHint(QSize(0, cRowHeight));
}

void TContentFrameNotices::ApplyFilter() {
    // A filter of spaces alone counts as empty and shows every row.
    const QString filter = SearchBox1->text().trimmed();
    for (int i = 0; i < ListBox->count(); ++i) {
        QListWidgetItem* item = ListBox->item(i);
        // Headings are left out of the filter and stay visible even when all rows below them are
        // hidden.
        if (!item->data(cHeaderRole).toBool())
            item->setHidden(!filter.isEmpty() && !item->text().contains(filter, Qt::CaseInsensitive));
    }
}

void TContentFrameNotices::InitializeUpdate() {
    btnUpdate->setEnabled(false);
    aniUpdate->show();
    // Keeps the user from picking rows that FinalizeUpdate() is about to replace; that method must
    // follow to enable the list again.
    ListBox->setEnabled(false);
}

void TContentFrameNotices::FinalizeUpdate() {
    // Comes before the lines below because it sets the button and the bar from the service's
    // state. Should the service still report an update at this moment, those lines put both back
    // to idle.
    Display();
    ListBox->setEnabled(true);
    btnUpdate->setEnabled(true);
    aniUpdate->hide();
}

void TContentFrameNotices::UpdateProgress(const QString& aMsg, bool) {
    // The label lies on the empty page, so the progress is not seen while the list page is up. The
    // second argument makes no difference here.
    lblUpdate->setText(aMsg);
}

void TContentFrameNotices::SelectNotice(const QString& aNoticeHashMD5) {
    // Headings carry no hash and read back as an empty string, so an empty hash would select the
    // first heading.
    if (aNoticeHashMD5.isEmpty())
        return;
    for (int i = 0; i < ListBox->count(); ++i) {
        QListWidgetItem* item = ListBox->item(i);
        if (item->data(cHashRole).toString() == aNoticeHashMD5) {
            // The host asked for this selection; without the blocker it would come back to it as a
            // request through OnLocateOnMap.
            const QSignalBlocker blocker(ListBox);
            ListBox->setCurrentItem(item);
            ListBox->scrollToItem(item);
            return;
        }
    }
}

void TContentFrameNotices::SelectNotice(const TNotice* aNotice) {
    if (aNotice)
        SelectNotice(aNotice->HashMD5());
}

void TContentFrameNotices::DoLocateOnMap(QListWidgetItem* aItem) {
    if (!aItem || !OnLocateOnMap)
        return;
    // Empty for a heading, which therefore asks nothing of the host.
    const QString hash = aItem->data(cHashRole).toString();
    if (!hash.isEmpty())
        OnLocateOnMap(this, hash);
}

void TContentFrameNotices::btnUpdateClick() {
    TDM_UpdateService* service = Service();
    if (!service)
        return;
    // Asked off the main thread, so the panel stays live meanwhile. The fetch asked for goes on
    // when the panel has gone by the answer (the service answers only while it lives); the
    // panel's own text does not.
    const QPointer<TContentFrameNotices> panel(this);
    service->RequestAvailable(nullptr, [panel, service](bool aAvailable) {
        // The panel is tested only on the branch that touches its label; the QPointer turns null
        // once the panel is destroyed.
        if (aAvailable)
            service->FetchUpdates(TUpdateTypes{TUpdateType::utNtM});
        else if (panel)
            panel->lblUpdate->setText(InlineText(QStringLiteral("Geen internet beschikbaar")));
    });
}
