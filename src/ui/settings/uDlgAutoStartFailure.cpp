#include "uDlgAutoStartFailure.h"

#include "uDM_Language.h"
#include "uFormat.h"
#include "uNMEASourceKinds.h"
#include "uNMEASource_COM.h"
#include "uPalette.h"

#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel* TextLabel(const QString& aText, QWidget* aParent, const QString& aStyle) {
    auto* label = new QLabel(aText, aParent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(aStyle);
    return label;
}

} // namespace

TDlgAutoStartFailure::TDlgAutoStartFailure(QWidget* aOwner) : TDlgCustom(aOwner, 540, 364) {
    const QString title = InlineText(QStringLiteral("Koppeling kon niet worden gestart"));
    setWindowTitle(title);
    lblTitle->setText(title);
    const QString body = QStringLiteral("color: %1; font-size: 15px;").arg(CssColor(TPalette::TitleText));

    tcMain = new QStackedWidget(rectBackground);
    tiOneSource = new QWidget(tcMain);
    auto* one = new QVBoxLayout(tiOneSource);
    one->setContentsMargins(14, 10, 14, 10);
    one->addWidget(TextLabel(InlineText(QStringLiteral("Deze koppeling kon niet automatisch worden gestart. "
                                                       "Controleer of deze goed is aangesloten.")),
                             tiOneSource, body));
    lblOneSource = TextLabel(QString(), tiOneSource,
                             QStringLiteral("color: %1; font-size: 18px;").arg(CssColor(TPalette::Accent)));
    one->addWidget(lblOneSource);
    lblOneSource_Port = TextLabel(QString(), tiOneSource, body);
    one->addWidget(lblOneSource_Port);
    one->addStretch(1);

    tiMultipleSources = new QWidget(tcMain);
    auto* more = new QVBoxLayout(tiMultipleSources);
    more->setContentsMargins(14, 10, 14, 10);
    more->addWidget(TextLabel(InlineText(QStringLiteral("Deze koppelingen konden niet automatisch worden "
                                                        "gestart. Controleer of ze goed zijn aangesloten.")),
                              tiMultipleSources, body));
    lbSources = new QListWidget(tiMultipleSources);
    lbSources->setFrameShape(QFrame::NoFrame);
    lbSources->setSelectionMode(QAbstractItemView::NoSelection);
    more->addWidget(lbSources, 1);
    tcMain->addWidget(tiOneSource);
    tcMain->addWidget(tiMultipleSources);
    rectBackgroundLayout->addWidget(tcMain, 1);

    btnOK->setText(InlineText(QStringLiteral("Ga door")));
    btnRetry = new QPushButton(InlineText(QStringLiteral("Probeer opnieuw")), layoutBottom);
    SetButtonStyle(btnRetry, QStringLiteral("pro_btnroundrect_white"));
    btnDisableAutoStart =
        new QPushButton(InlineText(QStringLiteral("Zet automatisch starten uit")), layoutBottom);
    SetButtonStyle(btnDisableAutoStart, QStringLiteral("pro_btnroundrect_white"));
    layoutBottomLayout->insertWidget(2, btnRetry);
    layoutBottomLayout->insertWidget(3, btnDisableAutoStart);
    // OK and the close cross keep the first answer, asrContinue; the other two set theirs
    // before the dialog closes.
    QObject::connect(btnRetry, &QPushButton::clicked, this, [this] {
        fResponse = TAutoStartResponse::asrRetry;
        Done(TModalResult::mrRetry);
    });
    QObject::connect(btnDisableAutoStart, &QPushButton::clicked, this, [this] {
        fResponse = TAutoStartResponse::asrDisableAutoStart;
        Done(TModalResult::mrCancel);
    });
}

void TDlgAutoStartFailure::SetSources(const std::vector<TNMEASource*>& aSources) {
    if (aSources.size() == 1) {
        TNMEASource* source = aSources.front();
        const QString title = InlineText(QStringLiteral("Koppeling kon niet worden gestart"));
        lblTitle->setText(title);
        setWindowTitle(title);
        lblOneSource->setText(Format(QStringLiteral("'%s'"), {source->DisplayName()}));
        if (auto* com = dynamic_cast<TNMEASource_COM*>(source))
            lblOneSource_Port->setText(
                Format(InlineText(QStringLiteral("Werd verwacht op poort '%s'")), {com->COMPort()}));
        else if (auto* tcp = dynamic_cast<TNMEASource_TCP*>(source))
            lblOneSource_Port->setText(
                Format(InlineText(QStringLiteral("Werd verwacht op adres '%s', port %d")),
                       {tcp->Host(), tcp->Port()}));
        else
            lblOneSource_Port->clear();
        tcMain->setCurrentWidget(tiOneSource);
        return;
    }
    const QString title = InlineText(QStringLiteral("Koppelingen konden niet worden gestart"));
    lblTitle->setText(title);
    setWindowTitle(title);
    lbSources->setUpdatesEnabled(false);
    lbSources->clear();
    QFont font = lbSources->font();
    font.setPixelSize(16);
    for (TNMEASource* source : aSources) {
        QString text;
        if (auto* com = dynamic_cast<TNMEASource_COM*>(source))
            text = Format(InlineText(QStringLiteral("'%s' (verwacht op '%s')")),
                          {source->DisplayName(), com->COMPort()});
        else if (auto* tcp = dynamic_cast<TNMEASource_TCP*>(source))
            text = Format(InlineText(QStringLiteral("'%s' (verwacht op '%s' port %d)")),
                          {source->DisplayName(), tcp->Host(), tcp->Port()});
        else
            text = source->DisplayName();
        auto* item = new QListWidgetItem(text, lbSources);
        item->setForeground(TPalette::StripBlue);
        item->setFont(font);
        item->setTextAlignment(Qt::AlignCenter);
    }
    lbSources->setUpdatesEnabled(true);
    tcMain->setCurrentWidget(tiMultipleSources);
}

TDlgAutoStartFailure* TDlgAutoStartFailure::ShowDialog(const std::vector<TNMEASource*>& aSources,
                                                       std::function<void(TAutoStartResponse)> aOnResponse) {
    if (aSources.empty()) {
        if (aOnResponse)
            aOnResponse(TAutoStartResponse::asrContinue);
        return nullptr;
    }
    auto* dialog = new TDlgAutoStartFailure(nullptr);
    dialog->SetSources(aSources);
    dialog->ShowAsync([dialog, onResponse = std::move(aOnResponse)](TModalResult) {
        if (onResponse)
            onResponse(dialog->fResponse);
    });
    return dialog;
}
