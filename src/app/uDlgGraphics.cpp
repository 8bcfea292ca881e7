#include "uDlgGraphics.h"

#include "uDM_Language.h"
#include "uGraphicsSettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TDlgGraphics::TDlgGraphics(bool aCommandLineActive, bool aAlternativeGraphics)
    : fCommandLineActive(aCommandLineActive), fInitialAlternativeGraphics(aAlternativeGraphics) {
    setObjectName(QStringLiteral("DlgGraphics"));
    setWindowTitle(InlineText(QStringLiteral("Grafische weergave")));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(InlineText(QStringLiteral("Grafische weergave")), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    lblExplanation =
        new QLabel(InlineText(QStringLiteral(
                       "Op sommige computers kunnen problemen ontstaan door de grafische mogelijkheden van "
                       "de computer. Schakel onderstaande optie in wanneer Quillmeres vastloopt, "
                       "bijvoorbeeld bij het weergeven van een route. ")) +
                       QStringLiteral("\n\n") +
                       InlineText(QStringLiteral(
                           "Als deze optie is ingeschakeld, gebruikt Quillmeres een alternatieve grafische "
                           "weergave. Na het wijzigen van de optie wordt Quillmeres opnieuw gestart om de "
                           "wijziging toe te passen.")),
                   this);
    lblExplanation->setWordWrap(true);
    cbAlternativeGraphics =
        new QCheckBox(InlineText(QStringLiteral("Alternatieve grafische weergave gebruiken")), this);
    auto* notice =
        new QLabel(InlineText(QStringLiteral(
                       "De alternatieve grafische weergave is voor deze sessie al ingeschakeld via de "
                       "commandline. De instelling kan daarom tijdens deze sessie niet worden gewijzigd.")),
                   this);
    notice->setWordWrap(true);
    rectCommandLineNotice = notice;
    btnOK = new QPushButton(fCommandLineActive ? InlineText(QStringLiteral("OK"))
                                               : InlineText(QStringLiteral("Opslaan en opnieuw starten")),
                            this);
    btnCancel = new QPushButton(InlineText(QStringLiteral("Annuleren")), this);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOK);
    if (fCommandLineActive)
        buttons->addStretch(1); // OK alone, in the middle
    layout->addWidget(title);
    layout->addWidget(lblExplanation);
    layout->addWidget(cbAlternativeGraphics);
    layout->addWidget(rectCommandLineNotice);
    layout->addLayout(buttons);

    fUpdating = true;
    cbAlternativeGraphics->setChecked(fCommandLineActive || fInitialAlternativeGraphics);
    fUpdating = false;
    cbAlternativeGraphics->setEnabled(!fCommandLineActive);
    btnCancel->setVisible(!fCommandLineActive);
    rectCommandLineNotice->setVisible(fCommandLineActive);
    if (!fCommandLineActive) {
        setTabOrder(cbAlternativeGraphics, btnCancel);
        setTabOrder(btnCancel, btnOK);
    }
    connect(cbAlternativeGraphics, &QCheckBox::toggled, this, [this] {
        if (!fUpdating)
            UpdateOKButton();
    });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject); // Escape rejects too
    UpdateOKButton();
    resize(460, 300);
}

bool TDlgGraphics::Changed() const {
    return cbAlternativeGraphics->isChecked() != fInitialAlternativeGraphics;
}

void TDlgGraphics::UpdateOKButton() {
    btnOK->setEnabled(fCommandLineActive || Changed());
}

bool TDlgGraphics::Accepted(int aModalResult) const {
    return aModalResult == QDialog::Accepted && !fCommandLineActive && Changed();
}

bool TDlgGraphics::SaveWhenAccepted(int aModalResult) {
    if (!Accepted(aModalResult))
        return false;
    SetAlternativeGraphicsEnabled(cbAlternativeGraphics->isChecked());
    return true;
}

bool TDlgGraphics::Execute(bool aCommandLineActive) {
    TDlgGraphics dialog(aCommandLineActive, AlternativeGraphicsEnabled());
    return dialog.SaveWhenAccepted(dialog.exec());
}

TDlgGraphics* TDlgGraphics::ExecuteAsync(bool aCommandLineActive, QWidget* aParent,
                                         std::function<void(bool)> aOnDone) {
    auto* dialog = new TDlgGraphics(aCommandLineActive, AlternativeGraphicsEnabled());
    if (aParent)
        dialog->setParent(aParent, dialog->windowFlags());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, dialog, [dialog, onDone = std::move(aOnDone)](int aResult) {
        const bool changed = dialog->SaveWhenAccepted(aResult);
        if (onDone)
            onDone(changed);
    });
    dialog->open();
    return dialog;
}
