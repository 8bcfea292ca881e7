#include "uFrameSettings_customscrollbox.h"

#include "uDM_Language.h"

#include <QComboBox>
#include <QScrollArea>
#include <QVBoxLayout>

TFrameSettings_CustomScrollbox::TFrameSettings_CustomScrollbox(QWidget* aOwner)
    : TFrameSettings_Custom(aOwner) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setWidgetResizable(true);
    ScrollContent = new QWidget(ScrollBox);
    ScrollBox->setWidget(ScrollContent);
    layout->addWidget(ScrollBox);
}

void TFrameSettings_CustomScrollbox::TranslateColorPicker(QComboBox* aPicker) {
    if (!aPicker)
        return;
    for (int i = 0; i < aPicker->count(); ++i) {
        const QString text = aPicker->itemText(i);
        if (text.isEmpty())
            continue;
        if (text == QStringLiteral("Automatic"))
            aPicker->setItemText(i, InlineText(QStringLiteral("Automatisch")));
        else if (text == QStringLiteral("More Colors..."))
            aPicker->setItemText(i, InlineText(QStringLiteral("Meer kleuren...")));
    }
}
