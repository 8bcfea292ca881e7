/*
 * Shows the two permissions of a collection as check boxes and writes a change to that collection
 * as soon as a box is toggled, without waiting for OK. SetCollection stores the caller's pointer
 * and has Display refresh the captions, the title and the boxes. The fUpdating flag separates that
 * refresh from a click by the user.
 */
#include "uDlgExportUserlayer.h"

#include "uDM_Language.h"
#include "uNoteCollection.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TDlgExportUserlayer::TDlgExportUserlayer(QWidget* aOwner) : TDlgCustom(aOwner, 460, 300) {
    lblInfo = new QLabel(rectBackground);
    lblInfo->setWordWrap(true);
    lblInfo->setTextFormat(Qt::PlainText);
    cbCanEditStructure = new QCheckBox(rectBackground);
    cbCanEditItems = new QCheckBox(rectBackground);
    rectBackgroundLayout->addWidget(lblInfo);
    rectBackgroundLayout->addSpacing(8);
    rectBackgroundLayout->addWidget(cbCanEditStructure);
    rectBackgroundLayout->addWidget(cbCanEditItems);
    rectBackgroundLayout->addStretch(1);
    InitTabNavigation(this, {cbCanEditStructure, cbCanEditItems});
    // toggled also fires when Display sets the box from code, so the handler writes only outside a
    // refresh and only when there is a collection.
    connect(cbCanEditStructure, &QCheckBox::toggled, this, [this](bool aChecked) {
        if (!fUpdating && fCollection)
            fCollection->SetCanEditStructure(aChecked);
    });
    connect(cbCanEditItems, &QCheckBox::toggled, this, [this](bool aChecked) {
        if (!fUpdating && fCollection)
            fCollection->SetCanEditItems(aChecked);
    });
    // No collection is set yet, so this first call fills in the captions and stops before the
    // title and the boxes.
    Display();
}

void TDlgExportUserlayer::SetCollection(TNoteCollection* Value) {
    fCollection = Value;
    Display();
}

void TDlgExportUserlayer::Display() {
    TDlgCustom::Display();
    lblInfo->setText(
        InlineText(QStringLiteral("Pas de instellingen naar wens aan, exporteer de collectie en deel deze "
                                  "via je favoriete kanaal, bijvoorbeeld via eMail.")));
    cbCanEditStructure->setText(
        InlineText(QStringLiteral("Ontvangers mogen de structuur van je collectie wijzigen")));
    cbCanEditItems->setText(
        InlineText(QStringLiteral("Ontvangers mogen items toevoegen, wijzigen of verwijderen")));
    btnOK->setText(InlineText(QStringLiteral("Exporteer")));
    if (!fCollection)
        return;
    // A box left checked for one collection would emit toggled(false) when the next one lacks the
    // permission; the flag keeps that from being written back as an edit.
    fUpdating = true;
    lblTitle->setText(QStringLiteral("Exporteer %1").arg(fCollection->Name()));
    cbCanEditStructure->setChecked(fCollection->CanEditStructure());
    cbCanEditItems->setChecked(fCollection->CanEditItems());
    fUpdating = false;
}
