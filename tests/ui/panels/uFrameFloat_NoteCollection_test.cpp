// The note-collection window over a real collection file in a temporary folder: the list, a
// note read-only and editable, the rights of the collection with and without the expert mode,
// deleting notes, the placeholder of an empty text and what the window drops before a reload.

#include "TestSupport.h"
#include "uFrameFloat_NoteCollection.h"
#include "uFrameNoteProperty.h"
#include "uGlobalParams.h"
#include "uNoteCollection.h"
#include "uNotes.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Exercises the note window against a layer that is saved to a real file. The fixture creates the
// host, the layer and the window; tests add notes to the layer, then enter through ShowNotes for
// the list or EditNote for one note. The window edits the layer's own notes, so results are read
// from the widgets, from the note objects and, for stored changes, from a second layer loaded from
// the file. Some handlers are called directly, others are reached through simulated clicks and
// keys.
class TestWindow : public TFrameFloat_NoteCollection {
public:
    using TFrameFloat_NoteCollection::TFrameFloat_NoteCollection;
};

// The window works on notes in fLayer, and members are destroyed in reverse order, so the layer
// goes before the host. TearDown therefore deletes the window explicitly while the layer and its
// notes still exist.
class NoteWindowTest : public ::testing::Test {
protected:
    TTempDir fDir;
    QWidget fHost;
    TUserLayer fLayer;
    TestWindow* fWindow = nullptr;
    int fClosed = 0;

    void SetUp() override {
        fHost.resize(900, 700);
        fHost.show();
        // The layer needs its file name before a test changes notes through the window, because
        // tests load this same file again to see what was stored.
        fLayer.SetFilename(fDir.File("layer.nte"));
        fLayer.SetName(QStringLiteral("Ankerplekken"));
        fWindow = TFrameFloatCustom::Create<TestWindow>(&fHost, QStringLiteral("FrameNoteCollection_t"),
                                                        fDir.File("QuillmereFMX.ini"));
        fWindow->OnClose = [this](TObject*) { ++fClosed; };
        fWindow->resize(460, 420);
        fWindow->show();
    }
    void TearDown() override {
        delete fWindow;
        // The expert mode is a global that outlives the fixture; left on, it would give later
        // tests editing rights they do not expect.
        paramExpertModus = false;
    }
    // The default position is deliberately not 0,0, for which the window hides the position label.
    // The tests never free the returned note; after the window has deleted it the pointer must not
    // be used.
    TNote* AddNote(const QString& aTitle, double aLat = 52.1, double aLng = 4.3) {
        TNote* note = fLayer.Add();
        note->SetTitle(aTitle);
        note->SetPosition(aLat, aLng);
        return note;
    }
    // Handling one event can queue another, so a single round may leave the list or page half
    // updated. Three rounds let such follow-up work run before the checks.
    static void Settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Qt can keep a current item that is not selected, so both are tested. The item carries its
    // note as an untyped pointer, and the cast is valid only as long as the list stores a TNote
    // there.
    TNote* Selected() const {
        QListWidgetItem* item = fWindow->lbNotes->currentItem();
        return item && item->isSelected() ? static_cast<TNote*>(item->data(Qt::UserRole).value<void*>())
                                          : nullptr;
    }
};

} // namespace

TEST_F(NoteWindowTest, EmptyWindowAndList) {
    EXPECT_EQ(fWindow->CalcHeight(), 8) << "no items, no search box";
    fWindow->ShowNotes(&fLayer);
    Settle();
    EXPECT_EQ(fWindow->tcNoteCollection->currentWidget(), fWindow->tiNoContent);
    EXPECT_EQ(fWindow->lblTitle->text(), "Ankerplekken");
    AddNote(QStringLiteral("Een"));
    AddNote(QStringLiteral("Twee"));
    fWindow->ShowNotes(&fLayer);
    fWindow->RefreshContent(&fLayer);
    Settle();
    EXPECT_EQ(fWindow->tcNoteCollection->currentWidget(), fWindow->tiNotes);
    EXPECT_EQ(fWindow->lbNotes->count(), 2);
    // The list follows the order in which the notes were added.
    EXPECT_EQ(fWindow->lbNotes->item(1)->text(), "Twee");
    // isVisibleTo asks whether the box would show inside the window, so the result does not depend
    // on the window itself being on screen.
    EXPECT_FALSE(fWindow->SearchBox->isVisibleTo(fWindow)) << "two notes fit";
}

// The help of the empty window in a narrow window: every line of it shows, none cut at the top or
// the bottom.
TEST_F(NoteWindowTest, TheEmptyWindowsHelpShowsWhole) {
    fWindow->resize(300, 420);
    fWindow->ShowNotes(&fLayer);
    Settle();
    ASSERT_EQ(fWindow->tcNoteCollection->currentWidget(), fWindow->tiNoContent);
    QLabel* help = fWindow->lblNoContent2;
    ASSERT_FALSE(help->text().isEmpty());
    ASSERT_TRUE(help->isVisible());
    // Measures the text wrapped to the label's real width. The result may be taller than the
    // rectangle passed in, which is how cut lines would be noticed.
    const QRect lines = help->fontMetrics().boundingRect(help->contentsRect(),
                                                         Qt::TextWordWrap | Qt::AlignHCenter, help->text());
    EXPECT_GE(help->contentsRect().height(), lines.height()) << "the wrapped lines fit the label";
    // Without this check a help text fitting on one line would pass the height test and prove
    // nothing about wrapping.
    EXPECT_GT(lines.height(), help->fontMetrics().height()) << "the help wraps at this width";
}

TEST_F(NoteWindowTest, SingleNoteFromTheMap) {
    TNote* note = AddNote(QStringLiteral("Boei"));
    // True opens the note on its own: it is editable at once and has no way back to a list.
    // Deleting it then leaves nothing to show, so the window asks to be closed.
    fWindow->EditNote(note, true);
    Settle();
    EXPECT_EQ(fWindow->tcNoteCollection->currentWidget(), fWindow->tiNote);
    EXPECT_FALSE(fWindow->btnBack->isVisibleTo(fWindow));
    EXPECT_FALSE(fWindow->Memo->isReadOnly());
    EXPECT_TRUE(fWindow->lblPosition->isVisibleTo(fWindow));
    fWindow->btnDeleteClick();
    EXPECT_EQ(fLayer.Count(), 0);
    EXPECT_EQ(fWindow->CurrentNote(), nullptr);
    EXPECT_EQ(fClosed, 1) << "deleting the single note closes the window";
    // The file holds the deletion.
    TUserLayer back;
    // Loading into a fresh layer shows that the deletion was saved without a separate call, and
    // not only made in memory.
    back.LoadFromFile(fDir.File("layer.nte"));
    EXPECT_EQ(back.Count(), 0);
}

TEST_F(NoteWindowTest, DeletingFirstAndThirdNote) {
    TNote* a = AddNote(QStringLiteral("A"));
    AddNote(QStringLiteral("B"));
    TNote* c = AddNote(QStringLiteral("C"));
    AddNote(QStringLiteral("D"));
    fWindow->ShowNotes(&fLayer);
    // False opens the note as part of the list, so the back button shows and a deletion returns to
    // the list instead of closing the window.
    fWindow->EditNote(a, false);
    EXPECT_TRUE(fWindow->btnBack->isVisibleTo(fWindow));
    fWindow->btnDeleteClick();
    Settle();
    EXPECT_EQ(Selected(), nullptr) << "deleting the first note selects nothing";
    EXPECT_EQ(fWindow->tcNoteCollection->currentWidget(), fWindow->tiNotes);
    EXPECT_EQ(fClosed, 0);
    fLayer.Notes()[0];                           // B C D
    // The layer now holds B, C and D. Opening D and then C makes the window change notes before
    // deleting, so the deletion must hit the note opened last. B and D remain, and B, the
    // predecessor of C, becomes selected.
    fWindow->EditNote(fLayer.Notes()[2], false); // D
    fWindow->EditNote(c, false);
    fWindow->btnDeleteClick();
    Settle();
    ASSERT_EQ(fLayer.Count(), 2);
    EXPECT_EQ(Selected(), fLayer.Notes()[0]) << "the note before the deleted one is selected";
    EXPECT_EQ(fWindow->lbNotes->count(), 2);
}

// Either right is enough: the buttons disappear only when the collection forbids editing and the
// expert mode is off. Both rights are set before EditNote opens the note. The last case leaves the
// expert mode on, and TearDown resets it.
TEST_F(NoteWindowTest, RightsOfTheCollection) {
    struct TCase {
        bool CanEditItems, Expert, Buttons;
    } cases[] = {{true, false, true}, {false, false, false}, {false, true, true}, {true, true, true}};
    for (const TCase& c : cases) {
        paramExpertModus = c.Expert;
        fLayer.SetCanEditItems(c.CanEditItems);
        TNote* note = AddNote(QStringLiteral("R"));
        fWindow->EditNote(note, true);
        EXPECT_EQ(fWindow->btnEdit->isVisibleTo(fWindow), c.Buttons) << c.CanEditItems << c.Expert;
        EXPECT_EQ(fWindow->btnDelete->isVisibleTo(fWindow), c.Buttons) << c.CanEditItems << c.Expert;
    }
}

TEST_F(NoteWindowTest, ListClickOpensReadOnlyAndEditMakesEditable) {
    TNote* note = AddNote(QStringLiteral("Haven"));
    // The field has to exist before the note is opened, because it supplies both the property row
    // and the second tab checked below.
    TNoteField* field = note->Fields().NewField();
    field->SetName(QStringLiteral("Diepte"));
    field->SetKind(TNoteFieldType::nftText);
    fWindow->ShowNotes(&fLayer);
    Settle();
    int selected = 0;
    fWindow->OnNoteSelected = [&](TObject*) { ++selected; };
    fWindow->lbNotesItemClick(fWindow->lbNotes->item(0));
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(fWindow->Memo->isReadOnly());
    EXPECT_TRUE(fWindow->editTitle->isReadOnly());
    ASSERT_EQ(fWindow->ListedProperties().Count(), 1);
    EXPECT_TRUE(fWindow->ListedProperties().Items(0)->ReadOnly());
    EXPECT_TRUE(fWindow->tcContent->tabBar()->isVisibleTo(fWindow)) << "a note with fields shows both tabs";
    EXPECT_TRUE(fWindow->btnBack->isVisibleTo(fWindow));
    // One click must release the memo as well as the property rows, which were both read-only
    // after the click in the list.
    QTest::mouseClick(fWindow->btnEdit, Qt::LeftButton);
    EXPECT_FALSE(fWindow->Memo->isReadOnly());
    EXPECT_FALSE(fWindow->ListedProperties().Items(0)->ReadOnly());
    // Typed text reaches the field as it is entered; nothing is confirmed or saved before the
    // value is read.
    QTest::keyClicks(fWindow->ListedProperties().Items(0)->editTextValue, QStringLiteral("4 m"));
    EXPECT_EQ(note->Fields()[0]->Value(), "4 m");
    // The title typed reaches the note and, back in the list, its item.
    fWindow->editTitle->selectAll();
    // The old title is selected first so that typing replaces it; otherwise the new text would be
    // added to "Haven".
    QTest::keyClicks(fWindow->editTitle, QStringLiteral("Jachthaven"));
    EXPECT_EQ(note->Title(), "Jachthaven");
    fWindow->btnBackClick();
    Settle();
    EXPECT_EQ(fWindow->lbNotes->item(0)->text(), "Jachthaven");
    EXPECT_EQ(fWindow->tcNoteCollection->currentWidget(), fWindow->tiNotes);
}

TEST_F(NoteWindowTest, PlaceholderIsNeverPartOfTheText) {
    TNote* note = AddNote(QStringLiteral("Leeg"));
    fWindow->EditNote(note, true);
    EXPECT_EQ(fWindow->Memo->toPlainText(), QString());
    EXPECT_EQ(fWindow->Memo->placeholderText(), "je notities");
    EXPECT_FALSE(fWindow->tcContent->tabBar()->isVisibleTo(fWindow)) << "no fields, no tabs";
    // What a user sees: the placeholder in grey in the memo.
    const QImage shot = fWindow->Memo->viewport()->grab().toImage();
    // Looks for one neutral pixel darker than the background near the top left, where the first
    // line starts. White has a red value of 255 and fails the limit of 220; a strongly coloured
    // pixel fails the comparison of red and blue. The bounds keep the scan inside a smaller image.
    bool grey = false;
    for (int y = 0; y < std::min(30, shot.height()) && !grey; ++y)
        for (int x = 0; x < std::min(120, shot.width()) && !grey; ++x) {
            const QColor c = shot.pixelColor(x, y);
            grey = c.red() < 220 && std::abs(c.red() - c.blue()) < 20;
        }
    EXPECT_TRUE(grey) << "the placeholder is drawn";
    fWindow->Memo->setFocus();
    fWindow->btnInsertDateTimeClick();
    EXPECT_FALSE(note->Text().contains("notities"));
    // The inserted date and time end in a space, so the word typed next stands apart from them.
    EXPECT_TRUE(note->Text().endsWith(' '));
    QTest::keyClicks(fWindow->Memo, QStringLiteral("wind"));
    EXPECT_TRUE(note->Text().endsWith(" wind"));
    TUserLayer back;
    back.LoadFromFile(fDir.File("layer.nte"));
    ASSERT_EQ(back.Count(), 1);
    EXPECT_FALSE(back.Notes()[0]->Text().contains("notities"));
}

TEST_F(NoteWindowTest, PositionLabel) {
    TNote* zero = AddNote(QStringLiteral("Nul"), 0, 0);
    fWindow->EditNote(zero, true);
    // A position of exactly 0,0 counts as no position.
    EXPECT_FALSE(fWindow->lblPosition->isVisibleTo(fWindow)) << "no label at 0,0";
    TNote* note = AddNote(QStringLiteral("Ergens"), 52.5, 4.5);
    fWindow->EditNote(note, true);
    const QString before = fWindow->lblPosition->text();
    EXPECT_TRUE(fWindow->lblPosition->isVisibleTo(fWindow));
    // The window listens to the open note, so the label changes within this call, without opening
    // the note again or processing events.
    note->SetPosition(53.25, 5.5);
    EXPECT_NE(fWindow->lblPosition->text(), before) << "the note moved: the label follows";
}

TEST_F(NoteWindowTest, BeforeNotesReloadDropsEverything) {
    TNote* note = AddNote(QStringLiteral("X"));
    // The field gives the window a property row, so the count of 0 below shows that rows were
    // really dropped.
    note->Fields().NewField()->SetKind(TNoteFieldType::nftYesNo);
    fWindow->EditNote(note, false);
    // False drops the note and its rows but keeps the collection; true, used further down, also
    // lets go of the collection and empties the list.
    fWindow->BeforeNotesReload(false);
    EXPECT_EQ(fWindow->CurrentNote(), nullptr);
    EXPECT_EQ(fWindow->Collection(), &fLayer);
    EXPECT_EQ(fWindow->ListedProperties().Count(), 0);
    note->SetPosition(1, 1); // the window no longer listens to the note
    // The notes were not actually reloaded, so the old pointer is still valid and can be opened
    // again for the second variant.
    fWindow->EditNote(note, false);
    fWindow->BeforeNotesReload(true);
    EXPECT_EQ(fWindow->Collection(), nullptr);
    EXPECT_EQ(fWindow->lbNotes->count(), 0);
    // Even after the full drop the window is usable: showing the layer again fills the list from
    // the beginning.
    fWindow->ShowNotes(&fLayer);
    Settle();
    EXPECT_EQ(fWindow->lbNotes->count(), 1);
    EXPECT_EQ(fWindow->tcNoteCollection->currentWidget(), fWindow->tiNotes);
}
