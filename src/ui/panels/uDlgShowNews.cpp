/*
 * Shows one news item at a time and steps through the list. SetNewsItemIndex only chooses the
 * item; Display and the arrow buttons bring it on screen through DisplayItem, which also sets the
 * timer and the arrows and fits the height. The methods share fCurrItem, where null stands for no
 * news. OK and a link in the text mark the item as read and close the viewer, while the cross
 * closes it without marking.
 */
#include "uDlgShowNews.h"

#include "uDM_Language.h"
#include "uGuardedCall.h"
#include "uHTMLText.h"
#include "uNewsItems.h"
#include "uPalette.h"
#include "uSharedUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString CurrentLanguageISO() {
    // Falls back to Dutch, the language of the texts in the code, when there is no language
    // module.
    return DM_Language ? DM_Language->LangManEngine.CurrentLanguageCode() : QStringLiteral("nl");
}

int OuterHeight(const QWidget* aWidget, int aHeight) {
    // Adds the widget's own top and bottom margins: a height of 30 with margins of 4 and 4 becomes
    // 38.
    const QMargins m = aWidget->contentsMargins();
    return aHeight + m.top() + m.bottom();
}

} // namespace

TDlgShowNews::TDlgShowNews(QWidget* aOwner) : TDialogCard(aOwner, 492, 300) {
    // Appended to the style that the card already has, so the rules set there are kept.
    rectBkGnd->setStyleSheet(
        rectBkGnd->styleSheet() +
        QStringLiteral(" QFrame#rectBkGnd { background: %1; }").arg(CssColor(TPalette::CardFill)));
    auto* card = new QVBoxLayout(rectBkGnd);
    card->setContentsMargins(12, 8, 12, 8);
    layoutTop = new QWidget(rectBkGnd);
    auto* top = new QHBoxLayout(layoutTop);
    top->setContentsMargins(0, 0, 0, 0);
    layoutPrio = new QWidget(layoutTop);
    auto* prio = new QHBoxLayout(layoutPrio);
    prio->setContentsMargins(0, 0, 0, 0);
    auto* circle = new QLabel(QStringLiteral("!"), layoutPrio);
    circle->setAlignment(Qt::AlignCenter);
    circle->setFixedSize(22, 22);
    circle->setStyleSheet(
        QStringLiteral("background: %1; color: white; border-radius: 11px; font-weight: bold;")
            .arg(CssColor(TPalette::ErrorRed)));
    prio->addWidget(circle);
    top->addWidget(layoutPrio);
    lblTitle = new QLabel(layoutTop);
    lblTitle->setTextFormat(Qt::PlainText);
    lblTitle->setWordWrap(true);
    lblTitle->setStyleSheet(QStringLiteral("color: %1; font-size: 18px;").arg(CssColor(TPalette::TitleText)));
    top->addWidget(lblTitle, 1);
    imgMarkAsRead = new QLabel(QStringLiteral("\u2709"), layoutTop);
    top->addWidget(imgMarkAsRead);
    btnClose = new QToolButton(layoutTop);
    btnClose->setText(QStringLiteral("\u00d7"));
    btnClose->setAutoRaise(true);
    top->addWidget(btnClose);
    card->addWidget(layoutTop);
    lblSubTitle = new QLabel(rectBkGnd);
    lblSubTitle->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::SubtitleText)));
    card->addWidget(lblSubTitle);
    Body = new THTMLText(rectBkGnd);
    Body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Body->setWordWrap(true);
    // The viewer's height follows the text within its limits, not the text's own size.
    Body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    card->addWidget(Body, 1);
    layoutBottom = new QWidget(rectBkGnd);
    auto* bottom = new QHBoxLayout(layoutBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    btnPrev = new QToolButton(layoutBottom);
    btnPrev->setArrowType(Qt::LeftArrow);
    btnNext = new QToolButton(layoutBottom);
    btnNext->setArrowType(Qt::RightArrow);
    btnOK = new QPushButton(QStringLiteral("OK"), layoutBottom);
    btnOK->setDefault(true);
    bottom->addWidget(btnPrev);
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addStretch(1);
    bottom->addWidget(btnNext);
    card->addWidget(layoutBottom);

    timerMarkAsRead = new QTimer(this);
    // The timer is not single-shot: it repeats until something stops it, as MarkAsRead and both
    // ways of closing do.
    timerMarkAsRead->setInterval(cMarkAsReadMs);
    connect(timerMarkAsRead, &QTimer::timeout, this,
            [this] { RunLogged("TDlgShowNews.timerMarkAsReadTimer", [this] { timerMarkAsReadTimer(); }); });
    connect(btnPrev, &QToolButton::clicked, this, [this] { btnPrevClick(); });
    connect(btnNext, &QToolButton::clicked, this, [this] { btnNextClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { CloseDlg(); });
    connect(btnClose, &QToolButton::clicked, this, [this] { btnCloseClick(); });
    // A link in the text is opened by the text control (web and mail only) and closes the viewer.
    connect(Body, &QLabel::linkActivated, this, [this](const QString&) { CloseDlg(); });
}

void TDlgShowNews::SetNewsItemIndex(int aIndex) {
    // A missing list or an index outside it selects no item: with three items 0 to 2 are valid,
    // while -1 and 3 give null. The screen does not change until Display is called.
    fCurrItem =
        fNewsItems && aIndex >= 0 && aIndex < fNewsItems->Count() ? fNewsItems->Item(aIndex) : nullptr;
}

void TDlgShowNews::Display() {
    DisplayItem(fCurrItem);
}

void TDlgShowNews::DisplayItem(TNewsItem* aItem) {
    fCurrItem = aItem;
    if (aItem) {
        setWindowTitle(aItem->Title());
        lblTitle->setText(aItem->Title());
        lblSubTitle->setText(GetDateStr(aItem->Date(), CurrentLanguageISO()));
        Body->SetHTML(aItem->Body());
        layoutPrio->setVisible(aItem->HighPriority());
        imgMarkAsRead->setVisible(aItem->MarkAsRead());
        // Starting a running timer begins its interval anew, so the time spent on the previous
        // item does not count for this one.
        timerMarkAsRead->start();
    } else {
        setWindowTitle(InlineText(QStringLiteral("Geen nieuws beschikbaar")));
        lblTitle->clear();
        lblSubTitle->clear();
        Body->SetHTML(QString());
        layoutPrio->hide();
        imgMarkAsRead->hide();
        timerMarkAsRead->stop();
    }
    SetButtons();
    // Comes last, because the height is measured from the texts and the visible widgets set above.
    BodyResize();
}

void TDlgShowNews::SetButtons() {
    // The count and the lookups below all take fPrioOnly, so they agree on which items take part.
    // Without a list this is false, which also keeps the two calls below from using a null
    // pointer.
    const bool several = fNewsItems && fNewsItems->ItemCount(fPrioOnly) > 1;
    btnPrev->setVisible(several);
    btnNext->setVisible(several);
    btnPrev->setEnabled(several && fNewsItems->HasPrevItem(fCurrItem, fPrioOnly));
    btnNext->setEnabled(several && fNewsItems->HasNextItem(fCurrItem, fPrioOnly));
}

// Stays on the current item when there is no earlier one. Stepping away does not itself mark the
// item as read.
void TDlgShowNews::btnPrevClick() {
    if (fNewsItems)
        if (TNewsItem* prev = fNewsItems->PrevItem(fCurrItem, fPrioOnly))
            DisplayItem(prev);
}

void TDlgShowNews::btnNextClick() {
    if (fNewsItems)
        if (TNewsItem* next = fNewsItems->NextItem(fCurrItem, fPrioOnly))
            DisplayItem(next);
}

void TDlgShowNews::MarkAsRead() {
    if (!fCurrItem)
        return;
    timerMarkAsRead->stop();
    fCurrItem->SetMarkAsRead(true);
    // Shown directly, since the item is not displayed anew after the change.
    imgMarkAsRead->show();
    // Runs last, when the item and its picture already have the new state; it also runs for an
    // item that was read before.
    if (OnRead)
        OnRead(this);
}

void TDlgShowNews::CloseDlg() {
    // Needed although MarkAsRead stops the timer too: without a current item that method returns
    // before it gets there.
    timerMarkAsRead->stop();
    MarkAsRead();
    Done(TModalResult::mrOk);
}

void TDlgShowNews::btnCloseClick() {
    timerMarkAsRead->stop();
    Done(TModalResult::mrCancel);
}

void TDlgShowNews::BodyResize() {
    // The 24 is the card's left and right margin of 12 each: a card 492 wide leaves 468 for the
    // text. The floor of 100 keeps the measurement from using a tiny or negative width while the
    // card is still narrow.
    const int width = std::max(100, rectBkGnd->width() - 24);
    // The text wraps, so its height depends on the width; an empty text counts as 0.
    const int body = Body->text().isEmpty() ? 0 : Body->heightForWidth(width);
    const int height = OuterHeight(layoutTop, layoutTop->sizeHint().height()) +
                       OuterHeight(lblSubTitle, lblSubTitle->sizeHint().height()) +
                       OuterHeight(layoutBottom, layoutBottom->sizeHint().height()) + OuterHeight(Body, body);
    // Only the height changes: a sum below cMinHeight or above cMaxHeight is replaced by that
    // limit. OnResized follows the resize, so its receiver can read the new size.
    resize(this->width(), std::clamp(height, cMinHeight, cMaxHeight));
    if (OnResized)
        OnResized(this);
}
