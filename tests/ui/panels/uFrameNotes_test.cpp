// The notes frame of the track pages over a real collection file: the list, opening and
// deleting notes, the placeholder of an empty text and the field rows.

#include "TestSupport.h"
#include "uFrameNoteProperty.h"
#include "uFrameNotes.h"
#include "uNoteCollection.h"
#include "uNotes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Gives each test a fresh collection with its own file and a shown notes frame. The order of the
// members matters: the frame holds plain pointers to notes, so it is declared after the collection
// and destroyed before it, and the folder outlives both.
class FrameNotesTest : public ::testing::Test {
protected:
    TTempDir fDir;
    TTrackNotes fNotes;
    TFrameNotes fFrame;
    int fFilled = 0;
    void SetUp() override {
        fNotes.SetFilename(fDir.File("track.nte"));
        fFrame.OnAfterFill = [this](TObject*) { ++fFilled; };
        fFrame.resize(380, 500);
        fFrame.show();
    }
    // The returned pointer belongs to the collection. The frame is not told of the new note; its
    // list changes on the next fill.
    TNote* Add(const QString& aTitle, double aLat = 52, double aLng = 5) {
        TNote* note = fNotes.Add();
        note->SetTitle(aTitle);
        note->SetPosition(aLat, aLng);
        return note;
    }
    // Handling an event can post another, so several rounds are run to let such follow-up work
    // finish before the checks.
    static void Settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Qt keeps the current row and the selection apart, so a current row that is not selected
    // counts as no selection. The row carries its note as a void pointer in the user role, hence
    // the cast back.
    TNote* Selected() const {
        QListWidgetItem* item = fFrame.lbNotes->currentItem();
        return item && item->isSelected() ? static_cast<TNote*>(item->data(Qt::UserRole).value<void*>())
                                          : nullptr;
    }
};

} // namespace

TEST_F(FrameNotesTest, EmptyAndFilledList) {
    // Without notes only the fixed 8 pixels remain; each row adds at least cItemHeight to them, as
    // checked below for two.
    EXPECT_EQ(fFrame.CalcHeight(), 8);
    fFrame.ShowNotes(&fNotes);
    Settle();
    EXPECT_EQ(fFrame.tcMain->currentWidget(), fFrame.tiNoContent);
    EXPECT_EQ(fFilled, 1);
    Add(QStringLiteral("Sluis"));
    Add(QStringLiteral("Brug"));
    fFrame.RefreshContent();
    Settle();
    EXPECT_EQ(fFrame.tcMain->currentWidget(), fFrame.tiNotes);
    EXPECT_EQ(fFrame.lbNotes->count(), 2);
    EXPECT_GE(fFrame.CalcHeight(), 2 * TFrameNotes::cItemHeight + 8);
}

TEST_F(FrameNotesTest, DeletingFirstAndThirdNote) {
    TNote* a = Add(QStringLiteral("A"));
    Add(QStringLiteral("B"));
    TNote* c = Add(QStringLiteral("C"));
    fFrame.ShowNotes(&fNotes);
    fFrame.EditNote(a);
    EXPECT_TRUE(fFrame.btnBack->isVisibleTo(&fFrame));
    // Deletes the note being edited, so the plain pointer to it must not be used afterwards.
    fFrame.btnDeleteClick();
    Settle();
    // The first note has no note before it, so nothing is selected after its deletion.
    EXPECT_EQ(Selected(), nullptr);
    EXPECT_EQ(fFrame.CurrentNote(), nullptr);
    Add(QStringLiteral("D"));
    fFrame.EditNote(c); // B C D
    fFrame.btnDeleteClick();
    Settle();
    ASSERT_EQ(fNotes.Count(), 2);
    // C stood at index 1 of B, C, D, and the selection goes to the note before it, B at index 0.
    EXPECT_EQ(Selected(), fNotes.Notes()[0]);
    EXPECT_EQ(fFrame.tcMain->currentWidget(), fFrame.tiNotes);
}

TEST_F(FrameNotesTest, EmptyTextShowsPlaceholderOnly) {
    TNote* note = Add(QStringLiteral("Nieuwe notitie"));
    fFrame.EditNote(note);
    EXPECT_TRUE(fFrame.Memo->toPlainText().isEmpty());
    // The hint is the memo's placeholder and not its content, so typing cannot mix it into the
    // note's text.
    EXPECT_EQ(fFrame.Memo->placeholderText(), "Je notities");
    fFrame.btnInsertDateTimeClick();
    QTest::keyClicks(fFrame.Memo, QStringLiteral("regen"));
    // Only "regen" was typed. The space before it comes from the inserted date and time, which
    // leaves the cursor behind itself.
    EXPECT_TRUE(note->Text().endsWith(" regen"));
    EXPECT_FALSE(note->Text().contains("notities"));
    fFrame.SetFocusToNote();
    EXPECT_EQ(fFrame.editTitle->selectedText(), "Nieuwe notitie") << "a new note's title is selected";
}

TEST_F(FrameNotesTest, ShowNoteIsReadOnlyAndRowsFollowFields) {
    // Position 0,0 stands for no position, which is why the position label must stay hidden.
    TNote* note = Add(QStringLiteral("Haven"), 0, 0);
    TNoteField* field = note->Fields().NewField();
    field->SetKind(TNoteFieldType::nftYesNo);
    field->SetValue(QStringLiteral("y"));
    fFrame.ShowNote(note);
    EXPECT_TRUE(fFrame.Memo->isReadOnly());
    EXPECT_FALSE(fFrame.btnDelete->isVisibleTo(&fFrame));
    EXPECT_FALSE(fFrame.btnInsertDateTime->isVisibleTo(&fFrame));
    EXPECT_FALSE(fFrame.lblPosition->isVisibleTo(&fFrame)) << "no label at 0,0";
    ASSERT_EQ(fFrame.RowCount(), 1);
    EXPECT_TRUE(fFrame.Row(0)->rbYes->isChecked());
    // Detaching removes the field rows, so none is left that refers to a field of this note.
    fFrame.DetachNote();
    EXPECT_EQ(fFrame.RowCount(), 0);
}

// A typed search stays applied when the list is filled again (a note deleted, back from a
// note): only the notes that match show.
TEST_F(FrameNotesTest, ASearchStaysAppliedWhenTheListIsFilledAgain) {
    Add(QStringLiteral("Sluis Enkhuizen"));
    Add(QStringLiteral("Brug Lemmer"));
    TNote* stavoren = Add(QStringLiteral("Sluis Stavoren"));
    fFrame.ShowNotes(&fNotes);
    Settle();
    fFrame.SearchBox->setText(QStringLiteral("sluis"));
    // Reads the titles the user can see. The search hides rows that do not match but leaves them
    // in the list, so count() alone would include them.
    const auto shown = [this] {
        QStringList titles;
        for (int i = 0; i < fFrame.lbNotes->count(); ++i)
            if (!fFrame.lbNotes->item(i)->isHidden())
                titles << fFrame.lbNotes->item(i)->text();
        return titles;
    };
    // Upper and lower case make no difference: "sluis" finds "Sluis". The filter works as soon as
    // the text is set, with no events to wait for.
    EXPECT_EQ(shown(), QStringList({"Sluis Enkhuizen", "Sluis Stavoren"}));
    fFrame.EditNote(stavoren);
    fFrame.btnDeleteClick();
    Settle();
    // Deleting fills the list again with new rows, and "Brug Lemmer" must be hidden anew for this
    // to hold.
    EXPECT_EQ(shown(), QStringList({"Sluis Enkhuizen"}));
    EXPECT_TRUE(fFrame.SearchBox->isVisibleTo(&fFrame));
}
