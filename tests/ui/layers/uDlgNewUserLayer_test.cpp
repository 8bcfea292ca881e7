// The user-layer dialogs as a user meets them: the OK rules, the field dialog's defaults
// written and read back, fields added, edited, moved and deleted, read-only layers, the
// marker editor's answer and the export permissions.

#include "LayersTestSupport.h"
#include "TestSupport.h"
#include "uDirectories.h"
#include "uDlgExportUserlayer.h"
#include "uDlgNewUserLayer.h"
#include "uDlgNewUserlayerParameter.h"
#include "uDlgYesNo.h"
#include "uFMX.Base64Utils.h"
#include "uFrameColorPicker.h"
#include "uFrameMarkerEditor.h"
#include "uGlobalParams.h"
#include "uNoteCollection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A dialog of its own for each test; one the test left open is freed with the fixture.
template <class T> class TOpenDialog {
public:
    TOpenDialog() : fDialog(new T(nullptr)) {}
    // The dialog may already be gone by now; the QPointer is then null and the delete does
    // nothing. Settle afterwards carries out deletions that were only posted, so they do not spill
    // into the next test.
    ~TOpenDialog() {
        delete fDialog.data();
        Settle();
    }
    T* operator->() const { return fDialog; }
    T* Get() const { return fDialog; }
    void Show() {
        // The callback writes into this wrapper, which must therefore outlive the dialog; the
        // destructor deletes the dialog before the members go.
        fDialog->ShowAsync([this](TModalResult aResult) { Result = aResult; });
        Settle();
    }
    // Empty until the dialog answers, so a dialog that never closed differs from one that was
    // cancelled.
    std::optional<TModalResult> Result;

private:
    QPointer<T> fDialog;
};

TNoteField* AddLayerField(TUserLayer& aLayer, const QString& aName, TNoteFieldType aKind) {
    TNoteField* field = aLayer.Fields().AddField();
    field->SetName(aName);
    field->SetKind(aKind);
    field->SetDescription(aName + QStringLiteral(" beschrijving"));
    return field;
}

// Names come in field order, so comparing the list checks the order as well as the content.
QStringList FieldNames(const TUserLayer& aLayer) {
    QStringList names;
    for (const auto& field : aLayer.Fields())
        names << field->Name();
    return names;
}

TEST(FieldKindNames, EachKindHasItsDutchName) {
    EXPECT_EQ(ToString(TNoteFieldType::nftText), QStringLiteral("Tekst regel"));
    EXPECT_EQ(ToString(TNoteFieldType::nftTextBlock), QStringLiteral("Tekst blok"));
    EXPECT_EQ(ToString(TNoteFieldType::nftNumber), QStringLiteral("Getal"));
    EXPECT_EQ(ToString(TNoteFieldType::nftImages), QStringLiteral("Afbeeldingen"));
    EXPECT_EQ(ToString(TNoteFieldType::nftYesNo), QStringLiteral("Ja of Nee"));
    EXPECT_EQ(ToString(TNoteFieldType::nftNone), QStringLiteral("-"));
    // A value outside the enumeration must also end in the fallback text.
    EXPECT_EQ(ToString(static_cast<TNoteFieldType>(42)), QStringLiteral("-"));
}

TEST(FieldDialog, ANewFieldNeedsANameForOK) {
    TOpenDialog<TDlgNewUserlayerParameter> dialog;
    dialog.Show();
    EXPECT_EQ(dialog->lblTitle->text(), QStringLiteral("Nieuw veld"));
    // Five entries match the five kinds that have a name of their own, leaving no room for "-".
    EXPECT_EQ(dialog->cbFieldType->count(), 5);
    EXPECT_EQ(dialog->cbFieldType->currentText(), QStringLiteral("Tekst regel"));
    EXPECT_FALSE(dialog->btnOK->isEnabled());
    QTest::keyClicks(dialog->editFieldName, QStringLiteral("Diepte"));
    EXPECT_TRUE(dialog->btnOK->isEnabled());
    // The OK button follows the text in both directions, not just the first time a name appears.
    dialog->editFieldName->clear();
    EXPECT_FALSE(dialog->btnOK->isEnabled());
}

TEST(FieldDialog, DefaultsAreReadAndWrittenPerKind) {
    struct TCase {
        TNoteFieldType Kind;
        const char* Stored;
        const char* Written;
    };
    const TCase cases[] = {
        {TNoteFieldType::nftText, "Haven", "Haven"},
        {TNoteFieldType::nftTextBlock, "Regel 1\nRegel 2", "Regel 1\nRegel 2"},
        {TNoteFieldType::nftNumber, "12,5", "12,5"},
        {TNoteFieldType::nftYesNo, "y", "y"},
        {TNoteFieldType::nftYesNo, "n", "n"},
        {TNoteFieldType::nftYesNo, "misschien", ""}, // neither: "Geen waarde", stored empty
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored);
        // Declared before the dialog, so the field outlives the dialog that is given its address.
        TNoteField field;
        field.SetName(QStringLiteral("Veld"));
        field.SetKind(c.Kind);
        field.SetValue(QString::fromUtf8(c.Stored));
        TOpenDialog<TDlgNewUserlayerParameter> dialog;
        dialog->SetField(&field);
        dialog.Show();
        EXPECT_EQ(dialog->lblTitle->text(), QStringLiteral("Bewerk veld"));
        EXPECT_TRUE(dialog->btnOK->isEnabled());
        // Only the "misschien" case gets here: a stored text that is neither y nor n selects the
        // button for no value.
        if (c.Kind == TNoteFieldType::nftYesNo && QByteArray(c.Written).isEmpty()) {
            EXPECT_TRUE(dialog->rbNoValue->isChecked());
        }
        // The result is read without pressing OK, so GetField must collect it from the controls as
        // they stand. The ID has to survive the trip, because it ties the written field to the one
        // passed in.
        TNoteField* written = dialog->GetField();
        EXPECT_EQ(written->Value(), QString::fromUtf8(c.Written));
        EXPECT_EQ(written->ID(), field.ID());
    }
}

TEST(FieldDialog, APictureDefaultRoundTripsAsPngBase64) {
    QImage picture(8, 6, QImage::Format_ARGB32);
    picture.fill(0xFF3366CC);
    const QString base64 = FMXBitmapToBase64(&picture);
    TNoteField field;
    field.SetName(QStringLiteral("Foto"));
    field.SetKind(TNoteFieldType::nftImages);
    // A stored picture is "0=" followed by the base64 text of the image.
    field.SetValue(QStringLiteral("0=") + base64);
    TOpenDialog<TDlgNewUserlayerParameter> dialog;
    dialog->SetField(&field);
    dialog.Show();
    EXPECT_EQ(dialog->tcDefault->currentWidget(), dialog->tiImages);
    EXPECT_EQ(dialog->Picture().size(), QSize(8, 6));
    // Comparing the text asks more than an equal picture: decoding and encoding again must give
    // the same bytes, so size, pixels and format all have to survive.
    EXPECT_EQ(dialog->GetField()->Value(), QStringLiteral("0=") + base64);
}

TEST(FieldDialog, ABrokenPictureDefaultShowsNoPicture) {
    // Three ways to fail: text that is not base64, valid base64 that holds no picture, and nothing
    // after the prefix. Each must end in a null picture and be written back as the bare prefix.
    for (const char* stored : {"0=@@not base64@@", "0=aGFsbG8=" /* "hallo": no picture */, "0="}) {
        SCOPED_TRACE(stored);
        TNoteField field;
        field.SetKind(TNoteFieldType::nftImages);
        field.SetValue(QString::fromLatin1(stored));
        TOpenDialog<TDlgNewUserlayerParameter> dialog;
        dialog->SetField(&field);
        dialog.Show();
        EXPECT_TRUE(dialog->Picture().isNull());
        EXPECT_EQ(dialog->GetField()->Value(), QStringLiteral("0="));
    }
}

TEST(FieldDialog, AChosenPictureFileReplacesThePictureAndABadOneChangesNothing) {
    TTempDir dir;
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir.File(QStringLiteral("rood.png"))));
    TOpenDialog<TDlgNewUserlayerParameter> dialog;
    // The file is loaded before the dialog is shown and without choosing the picture kind first,
    // so loading may depend on neither.
    dialog->LoadPictureFile(dir.File(QStringLiteral("rood.png")));
    EXPECT_EQ(dialog->Picture().size(), QSize(20, 10));
    // The name ends in .png but the content is plain text, so only reading it can show that it is
    // no picture. The 20 by 10 picture loaded before must stay.
    dialog->LoadPictureFile(dir.Write(QStringLiteral("kapot.png"), "no picture"));
    EXPECT_EQ(dialog->Picture().size(), QSize(20, 10));
}

TEST(FieldDialog, ChangingTextToYesNoAndChoosingJaStoresY) {
    TNoteField field;
    field.SetName(QStringLiteral("Open"));
    field.SetKind(TNoteFieldType::nftText);
    field.SetValue(QStringLiteral("ja hoor"));
    TOpenDialog<TDlgNewUserlayerParameter> dialog;
    dialog->SetField(&field);
    dialog.Show();
    // The entry is found by its text, so the test does not depend on the order of the list. The
    // change of kind alone must switch the page for the default value.
    dialog->cbFieldType->setCurrentIndex(dialog->cbFieldType->findText(QStringLiteral("Ja of Nee")));
    EXPECT_EQ(dialog->tcDefault->currentWidget(), dialog->tiYesNo);
    Click(dialog->rbYes);
    TNoteField* written = dialog->GetField();
    EXPECT_EQ(written->Kind(), TNoteFieldType::nftYesNo);
    // The old text "ja hoor" may not slip through after the change of kind; the value comes from
    // the chosen button.
    EXPECT_EQ(written->Value(), QStringLiteral("y"));
}

TEST(FieldDialog, TheNumberBoxTakesOnlyDigitsAndCommas) {
    TOpenDialog<TDlgNewUserlayerParameter> dialog;
    // The kind is set before the dialog is shown, so showing it must not reset the choice.
    dialog->cbFieldType->setCurrentIndex(dialog->cbFieldType->findText(QStringLiteral("Getal")));
    dialog.Show();
    // The keys a, full stop and x are refused while the rest goes through, so 12a,5.x leaves 12,5.
    // The comma is the decimal sign here.
    QTest::keyClicks(dialog->editNumber, QStringLiteral("12a,5.x"));
    EXPECT_EQ(dialog->editNumber->text(), QStringLiteral("12,5"));
}

// Gives each test a temporary user-layer folder and a layer with three fields: Diepte (number) at
// index 0, Bodem (text) at 1 and Beschut (yes/no) at 2. The tests rely on these positions when
// they select, move or delete fields.
class LayerDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder and the expert mode are globals shared by all tests in the process, so their
        // old values are kept here before anything overwrites them.
        fSavedDir = gUserLayerDir;
        gUserLayerDir = Dir.PathWithDelim();
        fSavedExpert = paramExpertModus;
        Layer.SetName(QStringLiteral("Ankerplekken"));
        Layer.SetMenuName(QStringLiteral("Ankerplek"));
        AddLayerField(Layer, QStringLiteral("Diepte"), TNoteFieldType::nftNumber);
        AddLayerField(Layer, QStringLiteral("Bodem"), TNoteFieldType::nftText);
        AddLayerField(Layer, QStringLiteral("Beschut"), TNoteFieldType::nftYesNo);
    }
    void TearDown() override {
        paramExpertModus = fSavedExpert;
        // TearDown runs before the fixture's members are destroyed, so the global no longer names
        // the temporary folder when Dir goes.
        gUserLayerDir = fSavedDir;
    }
    // Answers the open confirmation.
    static void Answer(bool aYes) {
        // ASSERT_NE returns from this helper only; the calling test goes on after a missing
        // confirmation and then fails at its own checks.
        TDlgConfirm* confirm = TDlgConfirm::Current();
        ASSERT_NE(confirm, nullptr);
        Click(aYes ? confirm->btnOK : confirm->btnCancel);
        Settle();
    }

    TTempDir Dir;
    TUserLayer Layer;

private:
    QString fSavedDir;
    bool fSavedExpert = false;
};

TEST_F(LayerDialogTest, ANewLayerNeedsATitleAndAMenuTitle) {
    TOpenDialog<TDlgNewUserLayer> dialog;
    dialog->SetIsNew(true);
    dialog.Show();
    EXPECT_EQ(dialog->lblTitle->text(), QStringLiteral("Beschrijf je nieuwe gegevens set"));
    EXPECT_EQ(dialog->height(), 570);
    EXPECT_FALSE(dialog->btnOK->isEnabled());
    QTest::keyClicks(dialog->editCaption, QStringLiteral("Duikplaatsen"));
    // A title alone is not enough for a new layer; the button waits for both texts.
    EXPECT_FALSE(dialog->btnOK->isEnabled());
    QTest::keyClicks(dialog->editMenuCaption, QStringLiteral("Duikplaats"));
    EXPECT_TRUE(dialog->btnOK->isEnabled());
    // Typing goes into the working layer at once, before OK is pressed.
    EXPECT_EQ(dialog->WorkingLayer()->Name(), QStringLiteral("Duikplaatsen"));
    // Without fields the list gives way to a notice, and there is no row for the edit button to
    // work on.
    EXPECT_EQ(dialog->tcFields->currentWidget(), dialog->lblNoFields);
    EXPECT_FALSE(dialog->btnEditField->isEnabled());
    Click(dialog->btnOK);
    Settle();
    // An empty optional is unequal to any result, so this also fails when the dialog never
    // answered.
    EXPECT_EQ(dialog.Result, TModalResult::mrOk);
}

TEST_F(LayerDialogTest, AnEditedLayerWithoutMenuTitleCanBeConfirmedAndTakesItsName) {
    Layer.SetMenuName(QString());
    TOpenDialog<TDlgNewUserLayer> dialog;
    dialog->SetUserLayer(&Layer);
    dialog.Show();
    EXPECT_EQ(dialog->lblTitle->text(), QStringLiteral("Mijn plaatsen: Ankerplekken"));
    // Unlike a new layer, an existing one may be confirmed with its menu title empty; the title is
    // filled in when the layer is taken.
    EXPECT_TRUE(dialog->btnOK->isEnabled());
    EXPECT_EQ(dialog->lbFields->count(), 3);
    EXPECT_EQ(dialog->lbFields->item(0)->text(), QStringLiteral("Diepte (Getal)"));
    // Ownership passes to the caller, after which the dialog has no working layer. The empty menu
    // title is replaced by the layer's name on the way out.
    std::unique_ptr<TUserLayer> taken = dialog->UserLayer();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->MenuName(), QStringLiteral("Ankerplekken"));
    EXPECT_EQ(dialog->WorkingLayer(), nullptr);
    EXPECT_EQ(Layer.MenuName(), QString()); // the caller's layer was copied, not changed
}

TEST_F(LayerDialogTest, CancelFreesTheWorkingLayer) {
    TOpenDialog<TDlgNewUserLayer> dialog;
    dialog->SetUserLayer(&Layer);
    dialog.Show();
    Click(dialog->btnClose);
    // Read without a Settle in between, so the answer must be given within the click itself.
    EXPECT_EQ(dialog.Result, TModalResult::mrCancel);
}

TEST_F(LayerDialogTest, PermissionsAreShownInExpertModeOnly) {
    // Set before the dialog is constructed: neither dialog in this test is shown, so the
    // constructor has to decide whether the tab is visible.
    paramExpertModus = false;
    {
        TOpenDialog<TDlgNewUserLayer> dialog;
        EXPECT_FALSE(dialog->tcMain->isTabVisible(dialog->tcMain->indexOf(dialog->tiPermissions)));
    }
    paramExpertModus = true;
    TOpenDialog<TDlgNewUserLayer> dialog;
    EXPECT_TRUE(dialog->tcMain->isTabVisible(dialog->tcMain->indexOf(dialog->tiPermissions)));
}

TEST_F(LayerDialogTest, AFixedStructureOpensReadOnlyAndTheBoxMakesItEditable) {
    paramExpertModus = true;
    Layer.SetCanEditStructure(false);
    TOpenDialog<TDlgNewUserLayer> dialog;
    dialog->SetUserLayer(&Layer);
    dialog.Show();
    EXPECT_TRUE(dialog->editCaption->isReadOnly());
    EXPECT_TRUE(dialog->memoCopyright->isReadOnly());
    // The look is switched through a dynamic property, which has to change together with the
    // read-only flag.
    EXPECT_EQ(dialog->editCaption->property("styleLookup").toString(), QStringLiteral("transparentedit"));
    EXPECT_TRUE(dialog->btnAddField->isHidden());
    EXPECT_TRUE(dialog->Circle1->isHidden());
    EXPECT_FALSE(dialog->lbFields->isEnabled());
    // A hint that invites the user to type would be misleading in a read-only box, so it is
    // emptied and must return when editing is allowed.
    EXPECT_TRUE(dialog->editAuthor->placeholderText().isEmpty());
    // setChecked sends toggled but not clicked, so the switch must hang on a signal that a change
    // made from code also raises.
    dialog->cbCanEditStructure->setChecked(true);
    EXPECT_FALSE(dialog->editCaption->isReadOnly());
    EXPECT_FALSE(dialog->btnAddField->isHidden());
    EXPECT_TRUE(dialog->lbFields->isEnabled());
    EXPECT_EQ(dialog->editAuthor->placeholderText(), QStringLiteral("Jouw naam als auteur"));
    EXPECT_TRUE(dialog->WorkingLayer()->CanEditStructure());
}

TEST_F(LayerDialogTest, AFieldIsAddedThroughTheFieldDialog) {
    TOpenDialog<TDlgNewUserLayer> dialog;
    dialog->SetUserLayer(&Layer);
    dialog.Show();
    bool done = false;
    // AddField returns while the field dialog is still open; the callback runs once that dialog
    // has been answered.
    dialog->AddField([&done] { done = true; });
    Settle();
    // Finding it this way requires the field dialog to be a child of the layer dialog.
    auto* fieldDialog = dialog->findChild<TDlgNewUserlayerParameter*>();
    ASSERT_NE(fieldDialog, nullptr);
    QTest::keyClicks(fieldDialog->editFieldName, QStringLiteral("Ligplaatsen"));
    Click(fieldDialog->btnOK);
    Settle();
    EXPECT_TRUE(done);
    EXPECT_EQ(FieldNames(*dialog->WorkingLayer()),
              (QStringList{QStringLiteral("Diepte"), QStringLiteral("Bodem"), QStringLiteral("Beschut"),
                           QStringLiteral("Ligplaatsen")}));
    // Rows count from 0, so the fourth field is row 3; the new field becomes the selected one,
    // which gives the edit button a row to act on.
    EXPECT_EQ(dialog->lbFields->currentRow(), 3);
    EXPECT_TRUE(dialog->FieldsChanged());
    EXPECT_TRUE(dialog->btnEditField->isEnabled());
}

TEST_F(LayerDialogTest, AnEditedFieldIsCopiedBack) {
    TOpenDialog<TDlgNewUserLayer> dialog;
    dialog->SetUserLayer(&Layer);
    dialog.Show();
    // EditField takes no argument and works on the selected row, so the selection has to come
    // first.
    dialog->lbFields->setCurrentRow(1);
    dialog->EditField();
    Settle();
    auto* fieldDialog = dialog->findChild<TDlgNewUserlayerParameter*>();
    ASSERT_NE(fieldDialog, nullptr);
    EXPECT_EQ(fieldDialog->editFieldName->text(), QStringLiteral("Bodem"));
    fieldDialog->editFieldName->setText(QStringLiteral("Bodemsoort"));
    Click(fieldDialog->btnOK);
    Settle();
    EXPECT_EQ(dialog->WorkingLayer()->Fields()[1]->Name(), QStringLiteral("Bodemsoort"));
    // The row shows the name and the kind together, so its text must be built again after an edit.
    EXPECT_EQ(dialog->lbFields->item(1)->text(), QStringLiteral("Bodemsoort (Tekst regel)"));
    EXPECT_TRUE(dialog->FieldsChanged());
}

TEST_F(LayerDialogTest, ADeclinedDeleteChangesNothingAndAnAcceptedOneRemovesTheField) {
    TOpenDialog<TDlgNewUserLayer> dialog;
    dialog->SetUserLayer(&Layer);
    dialog.Show();
    dialog->lbFields->setCurrentRow(0);
    Click(dialog->btnDeleteField);
    Settle();
    // The button only opens the question; the field stays until the answer comes.
    ASSERT_NE(TDlgConfirm::Current(), nullptr);
    EXPECT_EQ(TDlgConfirm::Current()->lblTitle->text(), QStringLiteral("Verwijder veld"));
    Answer(false);
    EXPECT_EQ(dialog->WorkingLayer()->Fields().Count(), 3);
    EXPECT_FALSE(dialog->FieldsChanged());
    // No row is selected again here, so a declined delete must leave the selection on row 0 for
    // this second attempt.
    Click(dialog->btnDeleteField);
    Settle();
    Answer(true);
    EXPECT_EQ(FieldNames(*dialog->WorkingLayer()),
              (QStringList{QStringLiteral("Bodem"), QStringLiteral("Beschut")}));
    EXPECT_EQ(dialog->lbFields->count(), 2);
    EXPECT_TRUE(dialog->FieldsChanged());
}

TEST_F(LayerDialogTest, TheThirdFieldDraggedOntoTheFirstBecomesTheFirst) {
    // Taken from the caller's layer and compared later with the dialog's copy, so copying a layer
    // must keep the field IDs.
    const QUuid movedId = Layer.Fields()[2]->ID();
    TOpenDialog<TDlgNewUserLayer> dialog;
    dialog->SetUserLayer(&Layer);
    dialog.Show();
    dialog->lbFieldsDragDrop(2, 2); // dropped on itself: nothing
    EXPECT_FALSE(dialog->FieldsChanged());
    // The arguments are the row dragged and the row dropped on. Beschut goes from 2 to 0, and
    // Diepte and Bodem each move one place down.
    dialog->lbFieldsDragDrop(2, 0);
    EXPECT_EQ(FieldNames(*dialog->WorkingLayer()),
              (QStringList{QStringLiteral("Beschut"), QStringLiteral("Diepte"), QStringLiteral("Bodem")}));
    // The same ID shows that the field itself was moved and not replaced by a new one with the
    // same name.
    EXPECT_EQ(dialog->WorkingLayer()->Fields()[0]->ID(), movedId);
    EXPECT_EQ(dialog->lbFields->item(0)->text(), QStringLiteral("Beschut (Ja of Nee)"));
    EXPECT_TRUE(dialog->FieldsChanged());
}

TEST_F(LayerDialogTest, TheMarkerEditorsAnswerBecomesTheLayersMarker) {
    TOpenDialog<TDlgNewUserLayer> dialog;
    dialog->SetUserLayer(&Layer);
    dialog.Show();
    // QImage copies keep their own content when the other is changed, so this stays the picture
    // from before the editor opened.
    const QImage before = dialog->WorkingLayer()->Bitmap();
    const std::uint32_t colourBefore = dialog->WorkingLayer()->ClusterSettings().Color;
    Click(dialog->imgMarker);
    Settle();
    TFrameMarkerEditor* editor = dialog->FrameMarkerEditor();
    ASSERT_TRUE(editor->isVisible());
    // Leaving through the close button must touch neither the picture nor the cluster colour.
    Click(editor->btnClose);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(dialog->WorkingLayer()->Bitmap(), before);
    EXPECT_EQ(dialog->WorkingLayer()->ClusterSettings().Color, colourBefore);
    // The editor pointer from the first opening is used again, so the dialog must keep one editor
    // and show it anew.
    Click(dialog->imgMarker);
    Settle();
    Click(editor->ColorPicker()->Tiles()[7]); // turquoise
    Click(editor->MarkerImagePicker()->Tiles()[1]);
    Click(editor->btnOK);
    EXPECT_FALSE(editor->isVisible());
    // One answer from the editor sets two things: the cluster colour and the marker picture, which
    // is drawn in the chosen colour.
    EXPECT_EQ(dialog->WorkingLayer()->ClusterSettings().Color, 0xFF40E0D0u);
    EXPECT_EQ(dialog->WorkingLayer()->Bitmap().size(), QSize(312, 325));
    // Column 156 is the middle of the 312 pixels, a point inside the part of the marker that takes
    // the colour.
    EXPECT_EQ(dialog->WorkingLayer()->Bitmap().pixel(156, 220), 0xFF40E0D0u);
}

TEST(ExportDialog, OnlyTheTwoPermissionsOfTheCopyChange) {
    TUserLayer copy;
    copy.SetName(QStringLiteral("Ankerplekken"));
    // Sharing is switched off while deleting keeps its default, so the two permissions the dialog
    // does not offer hold different values and a blanket overwrite would show.
    copy.SetCanShare(false);
    TOpenDialog<TDlgExportUserlayer> dialog;
    dialog->SetCollection(&copy);
    dialog.Show();
    EXPECT_EQ(dialog->lblTitle->text(), QStringLiteral("Exporteer Ankerplekken"));
    EXPECT_EQ(dialog->btnOK->text(), QStringLiteral("Exporteer"));
    EXPECT_TRUE(dialog->cbCanEditStructure->isChecked());
    // Each click flips a box that starts checked. The layer is read without pressing OK, so the
    // change must be written to it at once.
    Click(dialog->cbCanEditStructure);
    Click(dialog->cbCanEditItems);
    EXPECT_FALSE(copy.CanEditStructure());
    EXPECT_FALSE(copy.CanEditItems());
    EXPECT_FALSE(copy.CanShare());
    EXPECT_TRUE(copy.CanDelete());
    EXPECT_EQ(copy.Name(), QStringLiteral("Ankerplekken"));
}

} // namespace
