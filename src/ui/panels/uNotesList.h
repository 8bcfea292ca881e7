#pragma once

// What the notes of a collection look like wherever they are listed (the notes of a track on
// its page, the notes window over the chart): one row a note with its title, text and date,
// a search box over the list that shows once the list does not fit or a search is typed, and
// the actions on the open note that both places offer (deleting it, sharing it, its info).
//
// TNotesList works on the list and search box its owner made and laid out; it holds no note
// beyond the rows' references, which Fill replaces. Main thread only.

#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class TNote;
class TNoteCollection;

class TNotesList {
public:
    TNotesList(QListWidget* aList, QLineEdit* aSearchBox, int aItemHeight);

    // The rows of aCollection's notes (none without one), aSelected current; a typed search
    // stays applied. aISO: the language of the dates.
    void Fill(const TNoteCollection* aCollection, const TNote* aSelected, const QString& aISO);
    void UpdateItem(QListWidgetItem* aItem, TNote* aNote, const QString& aISO) const;
    QListWidgetItem* ItemOf(const TNote* aNote) const;
    static TNote* NoteOf(const QListWidgetItem* aItem);
    // Hides the rows whose title and text both lack aText (case ignored); none for an empty text.
    void Filter(const QString& aText);
    // The search box shows when the rows do not all fit, or a search is typed.
    void UpdateSearchBox();
    // The height that shows every row and the search box where it shows, plus aExtra.
    int CalcHeight(int aExtra) const;

private:
    QListWidget* fList;
    QLineEdit* fSearchBox;
    int fItemHeight;
};

// Takes aNote out of its collection with its marker and frees it; the note to select after,
// the one before it (null when it was the first or had no collection). Whoever shows the note
// lets go of it first.
TNote* DeleteNote(TNote* aNote);
// The user's account e-mail address, empty without one.
QString AccountEMail();
// The feedback address that shares aNote with aText as its content.
QString NoteShareURL(const TNote& aNote, const QString& aText, const QString& aISO);
// Why sharing is not possible (no account, no internet), empty when it is.
QString NoteShareHint(const QString& aEMail, bool aServiceAvailable);
// The info pop-up's author and dates of aNote.
void FillNoteInfo(const TNote& aNote, const QString& aISO, QLabel* aAuthor, QLabel* aCreated,
                  QLabel* aChanged);
// A new note's title is selected for typing over; another note's text gets the cursor at its end.
void FocusNoteText(QLineEdit* aTitle, QPlainTextEdit* aMemo);
