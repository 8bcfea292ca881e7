/*
 * Shows the news items held by the app settings as a list, and one opened item with its text, on a
 * stack that also has a notice for an empty list. Display rebuilds the rows, each carrying a raw
 * pointer to its news item, which a click reads back to open it. fCurrItem is the open item;
 * marking and deleting do nothing while it is null, and each saves the change before announcing it
 * through OnBadgeUpdate. While an item is open the host's back button and title are replaced, and
 * GotoItems or the destructor puts them back.
 */
#include "uFrameSettings_news.h"

#include "uAppSettings.h"
#include "uDM_Language.h"
#include "uFrameSettings_about.h"
#include "uGuardedCall.h"
#include "uNewsItems.h"
#include "uPalette.h"
#include "uSettingsFactory.h"
#include "uSharedUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Falls back to Dutch when the language module does not exist, so dates can still be formatted.
QString CurrentLanguageISO() {
    return DM_Language ? DM_Language->LangManEngine.CurrentLanguageCode() : QStringLiteral("nl");
}

// The rows of the style "pro_listboxitemnews": title, date below it, the badge and the
// "more" arrow at the right.
class TNewsRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex&) const override {
        return {aOption.rect.width(), TFrameSettings_News::cItemHeight};
    }
    void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
               const QModelIndex& aIndex) const override {
        // The view paints its rows with the same painter, so the font, pen, brush and antialiasing
        // set below must be undone by the restore at the end.
        aPainter->save();
        const QRect r = aOption.rect;
        aPainter->fillRect(r,
                           (aOption.state & QStyle::State_Selected) ? TPalette::NewsSelectedFill : Qt::white);
        aPainter->setPen(TPalette::NewsDivider);
        // Drawn after the fill, which would otherwise cover the divider on the row's last pixel
        // line.
        aPainter->drawLine(r.bottomLeft(), r.bottomRight());
        QFont bold = aOption.font;
        bold.setBold(true);
        aPainter->setFont(bold);
        aPainter->setPen(TPalette::TitleText);
        // The 60 pixels kept free at the right hold the badge and the arrow. In a row 300 wide
        // starting at x 0, text runs from 10 to 239, the badge from 249 to 268 and the arrow from
        // 275 to 290. In a row 60 high the title ends at y 29 and the date begins at y 32.
        const QRect text = r.adjusted(10, 4, -60, -r.height() / 2);
        aPainter->drawText(text, Qt::AlignLeft | Qt::AlignBottom,
                           aPainter->fontMetrics().elidedText(aIndex.data(Qt::DisplayRole).toString(),
                                                              Qt::ElideRight, text.width()));
        aPainter->setFont(aOption.font);
        aPainter->setPen(TPalette::SubtitleText);
        aPainter->drawText(r.adjusted(10, r.height() / 2 + 2, -60, -4), Qt::AlignLeft | Qt::AlignTop,
                           aIndex.data(cNewsDetailRole).toString());
        if (aIndex.data(cNewsBadgeVisibleRole).toBool()) {
            const QRect badge(r.right() - 50, r.center().y() - 10, 20, 20);
            aPainter->setRenderHint(QPainter::Antialiasing);
            aPainter->setPen(Qt::NoPen);
            aPainter->setBrush(QColor::fromRgba(aIndex.data(cNewsBadgeFillRole).toUInt()));
            aPainter->drawEllipse(badge);
            aPainter->setPen(Qt::white);
            aPainter->setFont(bold);
            aPainter->drawText(badge, Qt::AlignCenter, aIndex.data(cNewsBadgeTextRole).toString());
        }
        aPainter->setPen(TPalette::SubtitleText);
        aPainter->drawText(QRect(r.right() - 24, r.top(), 16, r.height()), Qt::AlignCenter,
                           QStringLiteral("\u203a"));
        aPainter->restore();
    }
};

// The clock of the empty list: a dial with its hands at ten past ten.
QPixmap ClockPicture(int aSize) {
    QPixmap pixmap(aSize, aSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(TPalette::SubtitleText, 3));
    p.drawEllipse(QRectF(2, 2, aSize - 4, aSize - 4));
    const QPointF c(aSize / 2.0, aSize / 2.0);
    p.drawLine(c, c + QPointF(-aSize * 0.18, -aSize * 0.14));
    p.drawLine(c, c + QPointF(aSize * 0.2, -aSize * 0.24));
    return pixmap;
}

// The cast holds only because Display stores exactly a TNewsItem pointer as void* under this role.
// A null row, or one without that data, gives null.
TNewsItem* NewsItemOf(const QListWidgetItem* aItem) {
    return aItem ? static_cast<TNewsItem*>(aItem->data(cNewsItemRole).value<void*>()) : nullptr;
}

} // namespace

TFrameSettings_News::TFrameSettings_News(QWidget* aOwner) : TFrameSettings_CustomScrollbox(aOwner) {
    SetSettingsType(TSettingsType::stNews);
    auto* v = new QVBoxLayout(ScrollContent);
    TabControl = new QStackedWidget(ScrollContent);
    v->addWidget(TabControl, 1);

    tiItems = new QWidget(TabControl);
    auto* items = new QVBoxLayout(tiItems);
    items->setContentsMargins(0, 0, 0, 0);
    lbNewsItems = new QListWidget(tiItems);
    lbNewsItems->setObjectName(QStringLiteral("lbNewsItems"));
    lbNewsItems->setItemDelegate(new TNewsRowDelegate(lbNewsItems));
    lbNewsItems->setMinimumHeight(5 * cItemHeight);
    items->addWidget(lbNewsItems);
    TabControl->addWidget(tiItems);

    tiItem = new QWidget(TabControl);
    auto* item = new QVBoxLayout(tiItem);
    item->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    layoutPrio = new QWidget(tiItem);
    auto* prio = new QHBoxLayout(layoutPrio);
    prio->setContentsMargins(0, 0, 0, 0);
    circlePrio = new QLabel(QStringLiteral("!"), layoutPrio);
    circlePrio->setObjectName(QStringLiteral("circlePrio"));
    circlePrio->setAlignment(Qt::AlignCenter);
    // Must stay twice the 11px border radius set in SetMessageBadge, or the badge is no longer a
    // circle.
    circlePrio->setFixedSize(22, 22);
    prio->addWidget(circlePrio);
    top->addWidget(layoutPrio);
    lblTitle = new QLabel(tiItem);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    // Markup characters in a title are shown as they are, unlike the body, which DisplayItem sets
    // as HTML.
    lblTitle->setTextFormat(Qt::PlainText);
    lblTitle->setWordWrap(true);
    lblTitle->setStyleSheet(
        QStringLiteral("font-weight: bold; color: %1;").arg(CssColor(TPalette::TitleText)));
    top->addWidget(lblTitle, 1);
    imgMarkAsRead = new QToolButton(tiItem);
    imgMarkAsRead->setObjectName(QStringLiteral("imgMarkAsRead"));
    imgMarkAsRead->setText(QStringLiteral("\u2709"));
    imgMarkAsRead->setAutoRaise(true);
    top->addWidget(imgMarkAsRead);
    btnDelete = new QToolButton(tiItem);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnDelete->setText(QStringLiteral("\U0001f5d1"));
    btnDelete->setAutoRaise(true);
    top->addWidget(btnDelete);
    item->addLayout(top);
    lblSubTitle = new QLabel(tiItem);
    lblSubTitle->setObjectName(QStringLiteral("lblSubTitle"));
    lblSubTitle->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::SubtitleText)));
    item->addWidget(lblSubTitle);
    Body = new TServerTextBrowser(tiItem);
    Body->setObjectName(QStringLiteral("Body"));
    Body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    Body->setMinimumHeight(200);
    item->addWidget(Body, 1);
    TabControl->addWidget(tiItem);

    tiNoItems = new QWidget(TabControl);
    auto* none = new QVBoxLayout(tiNoItems);
    auto* clock = new QLabel(tiNoItems);
    clock->setAlignment(Qt::AlignCenter);
    clock->setPixmap(ClockPicture(48));
    none->addWidget(clock);
    auto* noNews = Caption(new QLabel(tiNoItems), QStringLiteral("Geen nieuws op dit moment"));
    noNews->setObjectName(QStringLiteral("lblNoNews"));
    noNews->setAlignment(Qt::AlignCenter);
    noNews->setStyleSheet(QStringLiteral("font-weight: bold;"));
    none->addWidget(noNews);
    auto* later =
        Caption(new QLabel(tiNoItems),
                QStringLiteral("Kom later nog eens terug voor updates of controleer dat nu direct."));
    later->setAlignment(Qt::AlignCenter);
    later->setWordWrap(true);
    none->addWidget(later);
    none->addStretch(1);
    TabControl->addWidget(tiNoItems);

    btnReadNewsOnline = Caption(new QPushButton(ScrollContent), QStringLiteral("Quillmeres Niewsbrief"));
    btnReadNewsOnline->setObjectName(QStringLiteral("btnReadNewsOnline"));
    v->addWidget(btnReadNewsOnline);

    btnBack = Caption(new QToolButton(ScrollContent), QStringLiteral("Terug"));
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->setArrowType(Qt::LeftArrow);
    btnBack->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnBack->hide();
    // Created last but inserted at index 0, so it sits above the stack; it stays hidden until an
    // item is opened.
    v->insertWidget(0, btnBack, 0, Qt::AlignLeft);

    timerMarkAsRead = new QTimer(this);
    timerMarkAsRead->setInterval(cMarkAsReadMs);
    // The timer repeats by itself; it fires once per opened item because its handler stops it
    // first.
    timerMarkAsRead->setSingleShot(false);

    connect(lbNewsItems, &QListWidget::itemClicked, this, [this](QListWidgetItem* aItem) {
        RunLogged("TFrameSettings_News.lbNewsItemsItemClick", [&] { lbNewsItemsItemClick(aItem); });
    });
    connect(btnBack, &QToolButton::clicked, this,
            [this] { RunLogged("TFrameSettings_News.btnBackClick", [this] { btnBackClick(); }); });
    connect(btnDelete, &QToolButton::clicked, this,
            [this] { RunLogged("TFrameSettings_News.btnDeleteClick", [this] { btnDeleteClick(); }); });
    connect(imgMarkAsRead, &QToolButton::clicked, this, [this] {
        RunLogged("TFrameSettings_News.imgMarkAsReadClick", [this] { imgMarkAsReadClick(); });
    });
    connect(timerMarkAsRead, &QTimer::timeout, this, [this] {
        RunLogged("TFrameSettings_News.timerMarkAsReadTimer", [this] { timerMarkAsReadTimer(); });
    });
    connect(btnReadNewsOnline, &QPushButton::clicked, this, [this] { btnReadNewsOnlineClick(); });
    // Has to come after the widgets are built, since it dereferences imgMarkAsRead and btnDelete.
    TranslateDesignTexts();
}

TFrameSettings_News::~TFrameSettings_News() {
    BeginDestroy();
    // The host's back button and title come back when the page goes with an item open.
    if (fCurrItem || !btnBack->isHidden()) {
        if (fBackButton)
            fBackButton->show();
        if (fTitleLabel && !fOldText.isNull())
            fTitleLabel->setText(fOldText);
    }
}

TFrameSettings_News* TFrameSettings_News::Edit(QWidget* aOwner, TAppSettings* aAppSettings) {
    auto* page = new TFrameSettings_News(aOwner);
    if (aOwner && aOwner->layout())
        aOwner->layout()->addWidget(page);
    // Fills the list before the page is shown.
    page->SetAppSettings(aAppSettings);
    page->show();
    return page;
}

void TFrameSettings_News::Register() {
    // A settings object of another type becomes null through the cast; the page then opens with
    // the empty notice.
    RegisterSettingsPage(TSettingsType::stNews, [](QObject* aOwner, TObject* aObject) -> TSettingsPage* {
        return Edit(qobject_cast<QWidget*>(aOwner), dynamic_cast<TAppSettings*>(aObject));
    });
}

void TFrameSettings_News::TranslateDesignTexts() {
    // Tooltips are not among the texts kept in fTexts, so they are set again here on each
    // translation.
    fTexts.Apply();
    imgMarkAsRead->setToolTip(InlineText(QStringLiteral("Markeer als ongelezen")));
    btnDelete->setToolTip(InlineText(QStringLiteral("Verwijder dit bericht")));
}

void TFrameSettings_News::SetAppSettings(TAppSettings* aValue) {
    fAppSettings = aValue;
    Display();
}

// Null without settings, or when their news object is not a TNewsItems; Display treats that as an
// empty list.
TNewsItems* TFrameSettings_News::News() const {
    return fAppSettings ? dynamic_cast<TNewsItems*>(fAppSettings->News()) : nullptr;
}

void TFrameSettings_News::Display() {
    TDisplayingGuard guard(*this);
    // Holds back repainting while the rows are cleared and added one by one.
    lbNewsItems->setUpdatesEnabled(false);
    lbNewsItems->clear();
    if (TNewsItems* news = News())
        for (int i = 0; i < news->Count(); ++i) {
            TNewsItem* n = news->Item(i);
            // Deleted items stay in the collection but get no row, so row numbers and item indexes
            // can differ: with items 0, 1 and 2 and item 1 deleted, item 2 is in row 1. ListItemOf
            // therefore searches by pointer.
            if (n->MarkAsDeleted())
                continue;
            auto* row = new QListWidgetItem(n->Title(), lbNewsItems);
            // The row does not own the item. The pointer is good only as long as the item lives,
            // so the rows must be rebuilt when items are removed from the collection.
            row->setData(cNewsItemRole, QVariant::fromValue(static_cast<void*>(n)));
            row->setData(Qt::UserRole, QStringLiteral("pro_listboxitemnews"));
            row->setData(cNewsDetailRole, GetDateStr(n->Date(), CurrentLanguageISO()));
            row->setSizeHint(QSize(0, cItemHeight));
            SetItemBadge(row);
        }
    lbNewsItems->setUpdatesEnabled(true);
    // A refresh while an item is open leaves the reader on it. Otherwise the row count decides
    // between the list and the empty notice.
    if (TabControl->currentWidget() != tiItem || !fCurrItem)
        TabControl->setCurrentWidget(lbNewsItems->count() == 0 ? tiNoItems : tiItems);
}

// A high-priority item keeps its "!" badge after reading and only changes colour. An ordinary item
// shows "1" while unread and no badge once read.
void TFrameSettings_News::SetItemBadge(QListWidgetItem* aListItem) {
    const TNewsItem* n = NewsItemOf(aListItem);
    if (!n)
        return;
    if (n->HighPriority()) {
        aListItem->setData(cNewsBadgeTextRole, QStringLiteral("!"));
        aListItem->setData(cNewsBadgeFillRole, n->MarkAsRead() ? cBadgeRead : cBadgeUnread);
        aListItem->setData(cNewsBadgeVisibleRole, true);
    } else {
        aListItem->setData(cNewsBadgeTextRole, QStringLiteral("1"));
        aListItem->setData(cNewsBadgeFillRole, cBadgeUnread);
        aListItem->setData(cNewsBadgeVisibleRole, !n->MarkAsRead());
    }
}

void TFrameSettings_News::SetMessageBadge() {
    // Without high priority the circle is hidden by DisplayItem, so there is nothing to colour.
    if (!fCurrItem || !fCurrItem->HighPriority())
        return;
    circlePrio->setStyleSheet(
        QStringLiteral("background: %1; color: white; border-radius: 11px; font-weight: bold;")
            .arg(QColor::fromRgba(fCurrItem->MarkAsRead() ? cBadgeRead : cBadgeUnread).name()));
}

// Returns null when the item has no row, which callers must check.
QListWidgetItem* TFrameSettings_News::ListItemOf(const TNewsItem* aItem) const {
    for (int i = 0; i < lbNewsItems->count(); ++i)
        if (NewsItemOf(lbNewsItems->item(i)) == aItem)
            return lbNewsItems->item(i);
    return nullptr;
}

void TFrameSettings_News::lbNewsItemsItemClick(QListWidgetItem* aItem) {
    TNewsItem* n = NewsItemOf(aItem);
    if (!n)
        return;
    // The page's own back button stands in for the host's (it stays the page's child, at the
    // top of the page, so it goes with the page).
    if (fBackButton)
        fBackButton->hide();
    btnBack->show();
    if (fTitleLabel) {
        // The host's title has to be kept before it is overwritten; GotoItems and the destructor
        // restore it from here.
        fOldText = fTitleLabel->text();
        fTitleLabel->setText(InlineText(QStringLiteral("Nieuwsbericht")));
    }
    DisplayItem(n);
    TabControl->setCurrentWidget(tiItem);
}

void TFrameSettings_News::DisplayItem(TNewsItem* aItem) {
    // Set before the rest because SetMessageBadge reads fCurrItem, not the argument.
    fCurrItem = aItem;
    if (aItem) {
        layoutPrio->setVisible(aItem->HighPriority());
        SetMessageBadge();
        lblTitle->setText(aItem->Title());
        lblSubTitle->setText(GetDateStr(aItem->Date(), CurrentLanguageISO()));
        Body->setHtml(aItem->Body());
        // The button turns a read item back to unread, so it is hidden until the item counts as
        // read.
        imgMarkAsRead->setVisible(aItem->MarkAsRead());
        // Starting a running timer begins its interval again, so each opened item gets the full
        // cMarkAsReadMs.
        timerMarkAsRead->start();
    } else {
        layoutPrio->hide();
        lblTitle->setText(InlineText(QStringLiteral("Geen bericht")));
        lblSubTitle->clear();
        Body->clear();
        imgMarkAsRead->hide();
    }
}

void TFrameSettings_News::btnBackClick() {
    // Cleared first, so that a later Display no longer takes an item to be open and is free to
    // switch pages.
    fCurrItem = nullptr;
    GotoItems();
}

void TFrameSettings_News::GotoItems() {
    // Going back before the interval ends leaves an unread item unread.
    timerMarkAsRead->stop();
    btnBack->hide();
    if (fBackButton)
        fBackButton->show();
    if (fTitleLabel && !fOldText.isNull()) {
        fTitleLabel->setText(fOldText);
        // Null means that no host title is being held, so a second call, or the destructor, does
        // not write an outdated title over the host's.
        fOldText = QString();
    }
    TabControl->setCurrentWidget(lbNewsItems->count() == 0 ? tiNoItems : tiItems);
}

// Without settings nothing is written, though the change on the item itself remains.
void TFrameSettings_News::Save() {
    if (!fAppSettings)
        return;
    fAppSettings->SetHasChanged(true);
    fAppSettings->SaveProperties();
}

void TFrameSettings_News::RaiseBadgeUpdate() {
    if (OnBadgeUpdate)
        OnBadgeUpdate(this);
}

void TFrameSettings_News::timerMarkAsReadTimer() {
    // Needed because the timer repeats; otherwise the item would be marked and saved again at
    // every interval.
    timerMarkAsRead->stop();
    MarkAsRead();
}

// Marks the item first, since both badge updates read their colour from it. The row may be
// missing, and then only the badge on the item page changes.
void TFrameSettings_News::MarkAsRead() {
    if (!fCurrItem)
        return;
    fCurrItem->SetMarkAsRead(true);
    Save();
    imgMarkAsRead->show();
    if (QListWidgetItem* row = ListItemOf(fCurrItem))
        SetItemBadge(row);
    SetMessageBadge();
    RaiseBadgeUpdate();
}

void TFrameSettings_News::imgMarkAsReadClick() {
    // A timer still running would mark the item as read again shortly after the click. With it
    // stopped, the item stays unread until it is opened again.
    timerMarkAsRead->stop();
    MarkAsUnRead();
}

void TFrameSettings_News::MarkAsUnRead() {
    if (!fCurrItem)
        return;
    fCurrItem->SetMarkAsRead(false);
    Save();
    imgMarkAsRead->hide();
    if (QListWidgetItem* row = ListItemOf(fCurrItem))
        SetItemBadge(row);
    SetMessageBadge();
    RaiseBadgeUpdate();
}

void TFrameSettings_News::MarkAsDeleted() {
    if (!fCurrItem)
        return;
    fCurrItem->SetMarkAsDeleted(true);
    Save();
    RaiseBadgeUpdate();
    // Has to be null before Display, which would otherwise keep the deleted item's page in front.
    fCurrItem = nullptr;
    // Runs before GotoItems, which chooses its page by the row count: deleting the last remaining
    // item leaves 0 rows and leads to the empty notice.
    Display();
    GotoItems();
}

void TFrameSettings_News::btnReadNewsOnlineClick() {
    TServerTextBrowser::OpenLink(QUrl(NewsURL));
}
