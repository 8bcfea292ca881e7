/*
 * Keeps a list widget in step with a note collection and carries out the actions on one note. A
 * row stores its note's address next to the texts that are drawn and searched, so filtering and
 * lookup work on the rows alone and a changed note shows only after UpdateItem or Fill. Fill
 * builds the rows first, then applies the typed filter, then settles the search box's visibility,
 * which CalcHeight in turn reads.
 */
#include "uNotesList.h"

#include "uAccountSettings.h"
#include "uAppVersionInfo.h"
#include "uDM_Language.h"
#include "uDateTime.h"
#include "uFeedback.h"
#include "uFormat.h"
#include "uNoteCollection.h"
#include "uNotesListDelegate.h"
#include "uSettingsObject.h"
#include "uSharedUtils.h"
#include "uVersionInfo.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

TNotesList::TNotesList(QListWidget* aList, QLineEdit* aSearchBox, int aItemHeight)
    : fList(aList), fSearchBox(aSearchBox), fItemHeight(aItemHeight) {}

void TNotesList::Fill(const TNoteCollection* aCollection, const TNote* aSelected, const QString& aISO) {
    fList->setUpdatesEnabled(false);
    fList->clear();
    if (aCollection)
        for (const auto& note : aCollection->Notes()) {
            auto* item = new QListWidgetItem(fList);
            item->setSizeHint(QSize(0, fItemHeight));
            UpdateItem(item, note.get(), aISO);
            if (note.get() == aSelected) {
                fList->setCurrentItem(item);
                item->setSelected(true);
            }
        }
    fList->setUpdatesEnabled(true);
    // New rows start out visible, so the typed search has to be applied again after a rebuild.
    if (!fSearchBox->text().isEmpty())
        Filter(fSearchBox->text());
    UpdateSearchBox();
}

void TNotesList::UpdateItem(QListWidgetItem* aItem, TNote* aNote, const QString& aISO) const {
    // The row keeps a bare address and does not own the note; NoteOf casts it back to TNote, so
    // exactly that pointer type must go in. The address must not be used once the note is freed.
    aItem->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(aNote)));
    aItem->setText(aNote->Title());
    aItem->setData(TNotesListDelegate::cDetailRole, aNote->Text());
    aItem->setData(TNotesListDelegate::cDateRole, GetDateTimeStr(aNote->DateCreated(), aISO, false));
}

QListWidgetItem* TNotesList::ItemOf(const TNote* aNote) const {
    for (int i = 0; i < fList->count(); ++i)
        if (NoteOf(fList->item(i)) == aNote)
            return fList->item(i);
    return nullptr;
}

TNote* TNotesList::NoteOf(const QListWidgetItem* aItem) {
    return aItem ? static_cast<TNote*>(aItem->data(Qt::UserRole).value<void*>()) : nullptr;
}

void TNotesList::Filter(const QString& aText) {
    for (int i = 0; i < fList->count(); ++i) {
        QListWidgetItem* item = fList->item(i);
        const bool match =
            aText.isEmpty() || item->text().contains(aText, Qt::CaseInsensitive) ||
            item->data(TNotesListDelegate::cDetailRole).toString().contains(aText, Qt::CaseInsensitive);
        item->setHidden(!match);
    }
}

void TNotesList::UpdateSearchBox() {
    const int count = fList->count();
    // Rounds to whole rows: a viewport 200 high with rows of 60 gives 3.33, so 3, and 5 notes
    // bring up the search box while 3 do not. At 230 high a fourth row that is mostly visible
    // counts as fitting. fItemHeight must be above zero.
    const int visible = std::min(
        static_cast<int>(std::lround(static_cast<double>(fList->viewport()->height()) / fItemHeight)), count);
    fSearchBox->setVisible(visible != count || !fSearchBox->text().isEmpty());
}

int TNotesList::CalcHeight(int aExtra) const {
    const int count = fList->count();
    int height = count * fItemHeight;
    if (count > 0)
        height += fList->contentsMargins().top() + fList->contentsMargins().bottom();
    // isHidden tells whether the box itself was hidden, so the height is right even before the
    // window is shown. Rows hidden by the filter stay in the count, which keeps the height steady
    // during a search.
    if (!fSearchBox->isHidden())
        height += fSearchBox->sizeHint().height();
    return height + aExtra;
}

TNote* DeleteNote(TNote* aNote) {
    // Read before the removal, as aNote may not be touched after Remove.
    TNoteCollection* collection = aNote->Parent();
    if (TNoteMarker* marker = aNote->Marker())
        marker->RemoveFromMap();
    aNote->DetachMarker();
    const int index = collection ? collection->Remove(aNote) : -1;
    // Removing index 2 selects the note now at 1; index 0, or the -1 that stands for no
    // collection, gives null.
    return collection && index > 0 && index - 1 < collection->Count() ? collection->Notes()[index - 1]
                                                                      : nullptr;
}

QString AccountEMail() {
    return ::Settings && ::Settings->AccountSettings() ? ::Settings->AccountSettings()->EMail() : QString();
}

QString NoteShareURL(const TNote& aNote, const QString& aText, const QString& aISO) {
    return CreateFeedbackURL(
        AccountEMail(), XAID.ToString(), ProductName(), FileVersion(), aNote.Latitude(), aNote.Longitude(),
        aNote.GUID().toString(),
        Format(InlineText(QStringLiteral("Notitie datum: %s")), {GetDateStr(aNote.DateCreated(), aISO)}),
        aText);
}

QString NoteShareHint(const QString& aEMail, bool aServiceAvailable) {
    // The missing account is reported first, even when the internet is down as well.
    if (aEMail.isEmpty())
        return InlineText(QStringLiteral("Kan bericht niet versturen. Vul je accountgegevens "
                                         "in op de accountpagina van de instellingen."));
    if (!aServiceAvailable)
        return InlineText(QStringLiteral("Kan bericht niet versturen. Internet niet beschikbaar."));
    return QString();
}

void FillNoteInfo(const TNote& aNote, const QString& aISO, QLabel* aAuthor, QLabel* aCreated,
                  QLabel* aChanged) {
    aAuthor->setText(aNote.Author());
    aAuthor->setVisible(!aNote.Author().isEmpty());
    aCreated->setText(Format(InlineText(QStringLiteral("Gemaakt: %s")),
                             {GetDateTimeStr(aNote.DateCreated(), aISO, false)}));
    aChanged->setText(Format(InlineText(QStringLiteral("Gewijzigd: %s")),
                             {GetDateTimeStr(aNote.DateChanged(), aISO, false)}));
}

void FocusNoteText(QLineEdit* aTitle, QPlainTextEdit* aMemo) {
    // Only a title still equal to the translated default counts as new.
    if (aTitle->text() != InlineText(QStringLiteral("Nieuwe notitie"))) {
        QTextCursor cursor = aMemo->textCursor();
        cursor.movePosition(QTextCursor::End);
        aMemo->setTextCursor(cursor);
        aMemo->setFocus();
    } else {
        aTitle->selectAll();
        aTitle->setFocus();
    }
}
