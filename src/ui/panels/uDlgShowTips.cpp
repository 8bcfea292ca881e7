/*
 * Builds the tip card and walks through the list in fTips by the position kept in fCurrTip.
 * Display starts at tip 0 and the arrows shift the position by one; DisplayTip then fills in the
 * texts and SetButtons matches the arrows to the new position. Showing a tip is also what marks it
 * read. The list has to be set before the card is displayed, because Display decides from its
 * count whether the arrows appear.
 */
#include "uDlgShowTips.h"

#include "uHTMLText.h"
#include "uPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TDlgShowTips::TDlgShowTips(QWidget* aOwner) : TDialogCard(aOwner, 400, 296) {
    auto* card = new QVBoxLayout(rectBkGnd);
    card->setContentsMargins(12, 8, 12, 8);
    layoutTop = new QWidget(rectBkGnd);
    auto* top = new QHBoxLayout(layoutTop);
    top->setContentsMargins(0, 0, 0, 0);
    lblTitle = new QLabel(layoutTop);
    lblTitle->setTextFormat(Qt::PlainText);
    lblTitle->setWordWrap(true);
    lblTitle->setStyleSheet(QStringLiteral("color: %1; font-size: 18px;").arg(CssColor(TPalette::TitleText)));
    top->addWidget(lblTitle);
    card->addWidget(layoutTop);
    Body = new THTMLText(rectBkGnd);
    Body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    card->addWidget(Body, 1);

    auto* bottom = new QHBoxLayout;
    btnPrev = new QToolButton(rectBkGnd);
    btnPrev->setArrowType(Qt::LeftArrow);
    btnPrev->setProperty("styleLookup", QStringLiteral("arrowlefttoolbutton"));
    btnNext = new QToolButton(rectBkGnd);
    btnNext->setArrowType(Qt::RightArrow);
    btnNext->setProperty("styleLookup", QStringLiteral("arrowrighttoolbutton"));
    btnOK = new QPushButton(QStringLiteral("OK"), rectBkGnd);
    btnOK->setDefault(true);
    SetButtonStyle(btnOK, QStringLiteral("pro_btnroundrect"));
    bottom->addWidget(btnPrev);
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addStretch(1);
    bottom->addWidget(btnNext);
    card->addLayout(bottom);
    SetButtonResult(btnOK, TModalResult::mrOk);
    connect(btnPrev, &QToolButton::clicked, this, [this] { btnPrevClick(); });
    connect(btnNext, &QToolButton::clicked, this, [this] { btnNextClick(); });
    // The arrows start hidden; Display shows them only for a list of more than one tip.
    btnPrev->setVisible(false);
    btnNext->setVisible(false);
}

void TDlgShowTips::Display() {
    fCurrTip = 0;
    if (fTips) {
        const bool several = fTips->Count() > 1;
        btnPrev->setVisible(several);
        btnNext->setVisible(several);
        DisplayTip(0);
    }
    SetButtons();
}

// An index outside the list, such as 0 in an empty one, leaves the texts and marks alone. The
// position is the caller's to keep: fCurrTip is not changed here. The badge event comes after the
// mark, so that its handler already finds this tip read.
void TDlgShowTips::DisplayTip(int aIndex) {
    if (!fTips || aIndex < 0 || aIndex >= fTips->Count())
        return;
    lblTitle->setText(fTips->Title(aIndex));
    Body->SetHTML(fTips->Body(aIndex));
    fTips->SetMarkAsRead(aIndex, true);
    if (OnUpdateBadges)
        OnUpdateBadges(this);
}

// With 3 tips, position 0 enables only the next arrow, 1 both and 2 only the previous one. Without
// tips the last test is 0 < -1, so both are disabled.
void TDlgShowTips::SetButtons() {
    const int count = fTips ? fTips->Count() : 0;
    btnPrev->setEnabled(fCurrTip > 0);
    btnNext->setEnabled(fCurrTip < count - 1);
}

void TDlgShowTips::btnPrevClick() {
    if (fCurrTip <= 0)
        return;
    --fCurrTip;
    DisplayTip(fCurrTip);
    SetButtons();
}

void TDlgShowTips::btnNextClick() {
    if (!fTips || fCurrTip >= fTips->Count() - 1)
        return;
    ++fCurrTip;
    DisplayTip(fCurrTip);
    SetButtons();
}
