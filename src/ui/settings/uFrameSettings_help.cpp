/*
 * Shows link rows and a card that steps through the tips held by the application settings.
 * SetAppSettings leads to Display, which sorts the tips, makes the first one current and hands it
 * to DisplayTip. DisplayTip fills the card, marks the tip as read, saves that and reports it to
 * the badge handler. The arrow buttons move fCurrTip to a neighbour and use DisplayTip again,
 * after which SetButtons matches the arrows to the new position. Links carry their Dutch wording
 * with them, so TranslateDesignTexts can rebuild them in another language.
 */
#include "uFrameSettings_help.h"

#include "uAppSettings.h"
#include "uConnectivityUtils.h"
#include "uDM_Language.h"
#include "uFrameSettings_about.h"
#include "uGuardedCall.h"
#include "uNewsItems.h"
#include "uPalette.h"
#include "uSettingsFactory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Builds the widgets only; title and body stay empty until DisplayTip has a tip.
TFrameSettings_Help::TFrameSettings_Help(QWidget* aOwner) : TFrameSettings_CustomScrollbox(aOwner) {
    SetSettingsType(TSettingsType::stHelpOnline);
    auto* v = new QVBoxLayout(ScrollContent);
    v->setSpacing(10);
    layoutTermsAndConditions = LinkRow(QStringLiteral("Gebruiksvoorwaarden"), cDefaultTermsURL);
    layoutPrivacyStatement = LinkRow(QStringLiteral("Privacy beleid"), cDefaultPrivacyURL);
    v->addWidget(layoutTermsAndConditions);
    v->addWidget(layoutPrivacyStatement);

    rectTip = new QWidget(ScrollContent);
    rectTip->setObjectName(QStringLiteral("rectTip"));
    rectTip->setAttribute(Qt::WA_StyledBackground, true);
    // The #rectTip selector relies on the object name set above and keeps the white background
    // from spreading to the child widgets.
    rectTip->setStyleSheet(QStringLiteral("#rectTip { background: white; border-radius: 8px; }"));
    auto* card = new QVBoxLayout(rectTip);
    card->setContentsMargins(10, 8, 10, 8);
    layoutTitle = new QWidget(rectTip);
    auto* title = new QHBoxLayout(layoutTitle);
    title->setContentsMargins(0, 0, 0, 0);
    lblTitle = new QLabel(layoutTitle);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    // Plain text makes any markup in a tip's title appear literally.
    lblTitle->setTextFormat(Qt::PlainText);
    lblTitle->setWordWrap(true);
    lblTitle->setStyleSheet(
        QStringLiteral("font-weight: bold; color: %1;").arg(CssColor(TPalette::TitleText)));
    title->addWidget(lblTitle, 1);
    rectNew = Caption(new QLabel(layoutTitle), QStringLiteral("Nieuw"));
    rectNew->setObjectName(QStringLiteral("rectNew"));
    rectNew->setAlignment(Qt::AlignCenter);
    rectNew->setStyleSheet(
        QStringLiteral("background: %1; color: white; border-radius: 8px; padding: 2px 8px;")
            .arg(CssColor(TPalette::HelpBadgeFill)));
    title->addWidget(rectNew);
    card->addWidget(layoutTitle);
    Body = new TServerTextBrowser(rectTip);
    Body->setObjectName(QStringLiteral("Body"));
    // The height is fixed because DisplayTip adds it into the height of the whole card.
    Body->setFixedHeight(140);
    card->addWidget(Body);
    layoutTipButtons = new QWidget(rectTip);
    auto* buttons = new QHBoxLayout(layoutTipButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    btnPrev = new QToolButton(layoutTipButtons);
    btnPrev->setArrowType(Qt::LeftArrow);
    btnNext = new QToolButton(layoutTipButtons);
    btnNext->setArrowType(Qt::RightArrow);
    buttons->addWidget(btnPrev);
    buttons->addStretch(1);
    buttons->addWidget(btnNext);
    card->addWidget(layoutTipButtons);
    v->addWidget(rectTip);

    layoutQuickStart = LinkRow(QStringLiteral("Snel aan de slag"), cDefaultQuickStartURL);
    v->addWidget(layoutQuickStart);
    layoutPortal = LinkRow(QStringLiteral("Mijn Quillmere OnLine"), cDefaultPortalURL);
    v->addWidget(layoutPortal);
    v->addStretch(1);

    connect(btnPrev, &QToolButton::clicked, this,
            [this] { RunLogged("TFrameSettings_Help.btnPrevClick", [this] { btnPrevClick(); }); });
    connect(btnNext, &QToolButton::clicked, this,
            [this] { RunLogged("TFrameSettings_Help.btnNextClick", [this] { btnNextClick(); }); });
}

QWidget* TFrameSettings_Help::LinkRow(const QString& aDutch, const QString& aURL) {
    auto* row = new QWidget(ScrollContent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(QStringLiteral("\u2197"), row));
    auto* link = new QLabel(row);
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // Keeps the untranslated wording on the label; TranslateDesignTexts recognises link labels by
    // this property.
    link->setProperty("dutch", aDutch);
    // Escaping keeps a quote in the address from ending the href early, and TranslateDesignTexts
    // depends on that when it cuts the address out again.
    link->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                      .arg(aURL.toHtmlEscaped(), InlineText(aDutch).toHtmlEscaped()));
    // A QLabel does not open links by itself by default, so the activated address is passed to
    // OpenLink.
    connect(link, &QLabel::linkActivated, row,
            [](const QString& aLink) { TServerTextBrowser::OpenLink(QUrl(aLink)); });
    h->addWidget(link, 1);
    return row;
}

TFrameSettings_Help* TFrameSettings_Help::Edit(QWidget* aOwner, TAppSettings* aAppSettings) {
    auto* page = new TFrameSettings_Help(aOwner);
    if (aOwner && aOwner->layout())
        aOwner->layout()->addWidget(page);
    page->SetAppSettings(aAppSettings);
    page->show();
    return page;
}

void TFrameSettings_Help::Register() {
    RegisterSettingsPage(
        TSettingsType::stHelpOnline, [](QObject* aOwner, TObject* aObject) -> TSettingsPage* {
            return Edit(qobject_cast<QWidget*>(aOwner), dynamic_cast<TAppSettings*>(aObject));
        });
}

void TFrameSettings_Help::TranslateDesignTexts() {
    fTexts.Apply();
    // The search also returns labels that are no links, such as the title and the arrow signs;
    // they lack the property, give an empty string and are skipped.
    for (QLabel* link : ScrollContent->findChildren<QLabel*>()) {
        const QString dutch = link->property("dutch").toString();
        if (dutch.isEmpty())
            continue;
        // Splitting <a href="X">Y</a> at the quotes gives <a href=, X and >Y</a>, so field 1 is
        // the address. It is still escaped and goes back as it is; escaping it again would turn
        // &amp; into &amp;amp;.
        const QString href = link->text().section(u'"', 1, 1);
        link->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(href, InlineText(dutch).toHtmlEscaped()));
    }
}

void TFrameSettings_Help::SetAppSettings(TAppSettings* aValue) {
    fAppSettings = aValue;
    Display();
}

void TFrameSettings_Help::SetOnBadgeUpdate(std::function<void(TObject* Sender)> aValue) {
    // An empty function is accepted and ends the notifications.
    fOnBadgeUpdate = std::move(aValue);
    // The first tip was marked read before the handler was there.
    if (fCurrTip && fOnBadgeUpdate)
        fOnBadgeUpdate(this);
}

// Looked up afresh on each call; null without settings or when the object is not a TNewsItems, so
// callers test the result.
TNewsItems* TFrameSettings_Help::Tips() const {
    return fAppSettings ? dynamic_cast<TNewsItems*>(fAppSettings->Tips()) : nullptr;
}

void TFrameSettings_Help::Display() {
    TDisplayingGuard guard(*this);
    layoutTermsAndConditions->hide();
    layoutPortal->hide();
    TNewsItems* tips = Tips();
    if (!tips || tips->IsEmpty()) {
        // Cleared so that no later click or handler call works with a tip from an earlier list.
        fCurrTip = nullptr;
        rectTip->hide();
        return;
    }
    // Sorting must precede FirstItem. As showing a tip marks it as read, a later Display may start
    // with a different one.
    tips->SortOnUnread();
    fCurrTip = tips->FirstItem();
    rectTip->show();
    btnPrev->setVisible(tips->Count() > 1);
    btnNext->setVisible(tips->Count() > 1);
    DisplayTip(fCurrTip);
    SetButtons();
}

void TFrameSettings_Help::DisplayTip(TNewsItem* aTip) {
    if (!aTip)
        return;
    lblTitle->setText(aTip->Title());
    Body->setHtml(aTip->Body());
    // Reads the mark before it is set further down; the other way round the badge would never
    // appear.
    rectNew->setVisible(!aTip->MarkAsRead());
    const auto outer = [](QWidget* aWidget) {
        return aWidget->sizeHint().height() + aWidget->contentsMargins().top() +
               aWidget->contentsMargins().bottom();
    };
    const QMargins m = rectTip->layout()->contentsMargins();
    // Three stacked parts have two gaps, hence twice the spacing. With a title row of 20, buttons
    // of 24 and spacing 6, this gives 20 + 140 + 24 + 8 + 8 + 12 = 212. It is computed after the
    // title and badge are set, as both affect the title row's size hint.
    rectTip->setFixedHeight(outer(layoutTitle) + Body->height() + outer(layoutTipButtons) + m.top() +
                            m.bottom() + 2 * rectTip->layout()->spacing());
    // Saved at once, so the mark survives a crash.
    aTip->SetMarkAsRead(true);
    if (fAppSettings) {
        fAppSettings->SetHasChanged(true);
        fAppSettings->SaveProperties();
    }
    // Comes after the mark is set, so the handler sees this tip as read.
    if (fOnBadgeUpdate)
        fOnBadgeUpdate(this);
}

// Finds the current tip by pointer. Of three tips, index 0 enables only next and index 2 only
// previous; with no match the index stays -1 and both are disabled.
void TFrameSettings_Help::SetButtons() {
    TNewsItems* tips = Tips();
    int index = -1;
    if (tips)
        for (int i = 0; i < tips->Count(); ++i)
            if (tips->Item(i) == fCurrTip)
                index = i;
    btnPrev->setEnabled(index > 0);
    btnNext->setEnabled(tips && index >= 0 && index < tips->Count() - 1);
}

void TFrameSettings_Help::btnPrevClick() {
    if (TNewsItems* tips = Tips(); tips && fCurrTip) {
        // Without a previous tip the current one stays and is not displayed again; the buttons are
        // refreshed either way.
        if (TNewsItem* prev = tips->PrevItem(fCurrTip)) {
            fCurrTip = prev;
            DisplayTip(fCurrTip);
        }
    }
    SetButtons();
}

void TFrameSettings_Help::btnNextClick() {
    if (TNewsItems* tips = Tips(); tips && fCurrTip) {
        // fCurrTip moves only when a neighbour is found, so it does not become null at the end of
        // the list.
        if (TNewsItem* next = tips->NextItem(fCurrTip)) {
            fCurrTip = next;
            DisplayTip(fCurrTip);
        }
    }
    SetButtons();
}
