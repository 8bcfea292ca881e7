#include "uDesignTexts.h"

#include "uDM_Language.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

QString TDesignTexts::Set(QWidget* aControl, const QString& aDutch) {
    fEntries.push_back({aControl, aDutch});
    const QString text = InlineText(aDutch);
    Put(aControl, text);
    return text;
}

void TDesignTexts::Apply() const {
    for (const TEntry& entry : fEntries)
        if (entry.Control)
            Put(entry.Control, InlineText(entry.Dutch));
}

void TDesignTexts::Put(QWidget* aControl, const QString& aText) {
    if (auto* label = qobject_cast<QLabel*>(aControl))
        label->setText(aText);
    else if (auto* button = qobject_cast<QAbstractButton*>(aControl))
        button->setText(aText);
    else if (auto* edit = qobject_cast<QLineEdit*>(aControl))
        edit->setPlaceholderText(aText);
}
