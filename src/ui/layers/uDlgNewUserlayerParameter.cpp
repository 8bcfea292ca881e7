/*
 * Edits one field definition, with its name, kind, description and default value, in fField, an
 * object of the dialog's own. SetField copies a field in and Display spreads it over the widgets;
 * GetField gathers the widgets back into fField and returns it. Each offered kind has its own page
 * in tcDefault for the default value, and PageOf links the two. The text form of that value is
 * written in GetField and read in Display, so those two methods have to change together.
 */
#include "uDlgNewUserlayerParameter.h"

#include "uDM_Language.h"
#include "uFMX.Base64Utils.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uMarkerBitmapUtils.h"
#include "uPalette.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The order here is the order in the combo box, and the first kind is the one a new field starts
// with.
constexpr TNoteFieldType cOfferedKinds[] = {TNoteFieldType::nftText, TNoteFieldType::nftTextBlock,
                                            TNoteFieldType::nftNumber, TNoteFieldType::nftImages,
                                            TNoteFieldType::nftYesNo};

// The unnamed namespace gives this function internal linkage, so it does not clash with the one of
// the same name in uDlgNewUserLayer.cpp.
QLabel* RequiredDot(QWidget* aParent) {
    auto* dot = new QLabel(QStringLiteral("\u25CF"), aParent);
    dot->setStyleSheet(QStringLiteral("color: %1; font-size: 9px;").arg(CssColor(TPalette::DangerFill)));
    return dot;
}

} // namespace

// Names a kind for the combo box here and for the field list of the layer dialog. A kind that is
// not offered gets a dash.
QString ToString(TNoteFieldType aKind) {
    switch (aKind) {
    case TNoteFieldType::nftText:
        return HelperText(QStringLiteral("Tekst regel"));
    case TNoteFieldType::nftTextBlock:
        return HelperText(QStringLiteral("Tekst blok"));
    case TNoteFieldType::nftNumber:
        return HelperText(QStringLiteral("Getal"));
    case TNoteFieldType::nftImages:
        return HelperText(QStringLiteral("Afbeeldingen"));
    case TNoteFieldType::nftYesNo:
        return HelperText(QStringLiteral("Ja of Nee"));
    default:
        return QStringLiteral("-");
    }
}

// Builds the form for a new field: the first kind selected, the text page in front and no yes/no
// answer chosen. OK stays off until a name is typed.
TDlgNewUserlayerParameter::TDlgNewUserlayerParameter(QWidget* aOwner)
    : TDlgCustom(aOwner, 480, 440), fField(std::make_unique<TNoteField>()) {
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft);
    editFieldName = new QLineEdit(rectBackground);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(editFieldName, 1);
    nameRow->addWidget(RequiredDot(rectBackground));
    form->addRow(InlineText(QStringLiteral("Naam")), nameRow);
    cbFieldType = new QComboBox(rectBackground);
    // The kind is stored as item data, so finding and reading a kind do not depend on its row or
    // its translated text.
    for (TNoteFieldType kind : cOfferedKinds)
        cbFieldType->addItem(ToString(kind), static_cast<int>(kind));
    form->addRow(InlineText(QStringLiteral("Type")), cbFieldType);
    memoDescription = new QPlainTextEdit(rectBackground);
    memoDescription->setFixedHeight(70);
    form->addRow(InlineText(QStringLiteral("Omschrijving")), memoDescription);

    tcDefault = new QStackedWidget(rectBackground);
    // An empty page, shown for a kind without an editor for its default.
    tiNone = new QWidget;
    tiText = new QWidget;
    editText = new QLineEdit(tiText);
    (new QVBoxLayout(tiText))->addWidget(editText, 0, Qt::AlignTop);
    tiTextBlock = new QWidget;
    memoTextBlock = new QPlainTextEdit(tiTextBlock);
    (new QVBoxLayout(tiTextBlock))->addWidget(memoTextBlock);
    tiNumber = new QWidget;
    editNumber = new QLineEdit(tiNumber);
    // Accepts digits and commas while typing, and an empty text too, since a default is optional.
    // "12,5" can be typed, but "-3" and "1.5" cannot.
    editNumber->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), editNumber));
    (new QVBoxLayout(tiNumber))->addWidget(editNumber, 0, Qt::AlignTop);
    tiImages = new QWidget;
    imgPicture = new QLabel(tiImages);
    imgPicture->setFixedSize(64, 64);
    imgPicture->setAlignment(Qt::AlignCenter);
    imgPicture->setStyleSheet(QStringLiteral("border: 1px solid %1; background: %2;")
                                  .arg(CssColor(TPalette::PictureBorder), CssColor(TPalette::ReadOnlyFill)));
    btnChoosePicture = new QPushButton(tiImages);
    SetButtonStyle(btnChoosePicture, QStringLiteral("pro_btnroundrect_white"));
    auto* images = new QHBoxLayout(tiImages);
    images->addWidget(imgPicture);
    images->addWidget(btnChoosePicture);
    images->addStretch(1);
    images->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    tiYesNo = new QWidget;
    // The three buttons share a parent, which makes them exclusive: choosing one clears the
    // others. The third lets the user go back to having no default.
    rbYes = new QRadioButton(tiYesNo);
    rbNo = new QRadioButton(tiYesNo);
    rbNoValue = new QRadioButton(tiYesNo);
    auto* yesNo = new QHBoxLayout(tiYesNo);
    yesNo->addWidget(rbYes);
    yesNo->addWidget(rbNo);
    yesNo->addWidget(rbNoValue);
    yesNo->addStretch(1);
    yesNo->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    for (QWidget* page : {tiNone, tiText, tiTextBlock, tiNumber, tiImages, tiYesNo})
        tcDefault->addWidget(page);
    form->addRow(InlineText(QStringLiteral("Standaard waarde")), tcDefault);
    rectBackgroundLayout->addLayout(form);

    editFieldName->setPlaceholderText(InlineText(QStringLiteral("Naam voor dit nieuwe veld")));
    editText->setPlaceholderText(InlineText(QStringLiteral("Standaard waarde voor deze tekst regel")));
    memoTextBlock->setPlaceholderText(InlineText(QStringLiteral("Standaard waarde voor dit tekst blok")));
    editNumber->setPlaceholderText(InlineText(QStringLiteral("Standaard waarde voor dit getal")));
    btnChoosePicture->setText(InlineText(QStringLiteral("Kies een afbeelding...")));
    rbYes->setText(InlineText(QStringLiteral("Ja")));
    rbNo->setText(InlineText(QStringLiteral("Nee")));
    rbNoValue->setText(InlineText(QStringLiteral("Geen waarde")));
    rbNoValue->setChecked(true);

    // Kept in a member because Display writes the title again; SetField replaces it with the title
    // for editing.
    fTitle = InlineText(QStringLiteral("Nieuw veld"));
    lblTitle->setText(fTitle);
    cbFieldType->setCurrentIndex(0);
    tcDefault->setCurrentWidget(tiText);
    InitTabNavigation(this, {editFieldName, cbFieldType, rbYes, rbNo, memoDescription});

    connect(editFieldName, &QLineEdit::textChanged, this, [this] { UpdateOKButton(); });
    // Brings the page for the chosen kind forward. The other pages keep what was entered, so
    // switching the kind and back loses nothing, and GetField reads only the page of the final
    // kind.
    connect(cbFieldType, &QComboBox::currentIndexChanged, this, [this] {
        if (!fDisplaying)
            tcDefault->setCurrentWidget(PageOf(SelectedKind()));
    });
    connect(btnChoosePicture, &QPushButton::clicked, this, [this] { btnChoosePictureClick(); });
    UpdateOKButton();
}

// New kinds with an editable default need a case here as well as in Display and GetField.
QWidget* TDlgNewUserlayerParameter::PageOf(TNoteFieldType aKind) const {
    switch (aKind) {
    case TNoteFieldType::nftText:
        return tiText;
    case TNoteFieldType::nftTextBlock:
        return tiTextBlock;
    case TNoteFieldType::nftNumber:
        return tiNumber;
    case TNoteFieldType::nftImages:
        return tiImages;
    case TNoteFieldType::nftYesNo:
        return tiYesNo;
    default:
        return tiNone;
    }
}

// Without a selection in the combo box the field's own kind is used, because there is no item data
// to read.
TNoteFieldType TDlgNewUserlayerParameter::SelectedKind() const {
    return cbFieldType->currentIndex() < 0 ? fField->Kind()
                                           : static_cast<TNoteFieldType>(cbFieldType->currentData().toInt());
}

// Takes a copy, so the caller's field is not changed by what the user does here.
void TDlgNewUserlayerParameter::SetField(const TNoteField* Value) {
    fField->CopyFrom(Value);
    fTitle = InlineText(QStringLiteral("Bewerk veld"));
    Display();
}

void TDlgNewUserlayerParameter::Display() {
    TDlgCustom::Display();
    // Keeps the combo box handler from choosing a page during the filling; the page is set once,
    // further down, from the field's kind.
    fDisplaying = true;
    lblTitle->setText(fTitle);
    editFieldName->setText(fField->Name());
    const int index = cbFieldType->findData(static_cast<int>(fField->Kind()));
    if (index >= 0)
        cbFieldType->setCurrentIndex(index);
    memoDescription->setPlainText(fField->Description());
    const QString& value = fField->Value();
    switch (fField->Kind()) {
    case TNoteFieldType::nftText:
        editText->setText(value);
        break;
    case TNoteFieldType::nftTextBlock:
        memoTextBlock->setPlainText(value);
        break;
    case TNoteFieldType::nftNumber:
        editNumber->setText(value);
        break;
    case TNoteFieldType::nftImages:
        // Cleared first, so that a field without a picture does not show the one from before.
        fPicture = QImage();
        // GetField puts two characters in front of the encoded picture, and mid(2) takes them off:
        // "0=abcd" is decoded as "abcd". A value of two characters or fewer holds no picture data.
        if (value.size() > 2) {
            // A stored default that is no picture shows none; the user is not troubled with it.
            if (!RunLogged("TDlgNewUserlayerParameter.Display",
                           [&] { FMXBitmapFromBase64(value.mid(2), &fPicture); }))
                fPicture = QImage();
        }
        ShowPicture();
        break;
    case TNoteFieldType::nftYesNo:
        // Anything other than "y" or "n", including an empty value, counts as no answer.
        if (value == QLatin1String("y"))
            rbYes->setChecked(true);
        else if (value == QLatin1String("n"))
            rbNo->setChecked(true);
        else
            rbNoValue->setChecked(true);
        break;
    default:
        break;
    }
    tcDefault->setCurrentWidget(PageOf(fField->Kind()));
    fDisplaying = false;
    // Called directly because setText emits textChanged only when the name really changes.
    UpdateOKButton();
}

// The name is the one required entry; the description and the default may stay empty.
void TDlgNewUserlayerParameter::UpdateOKButton() {
    btnOK->setEnabled(!editFieldName->text().isEmpty());
}

// Scales fPicture for the preview only, so the picture that is saved keeps its full size. The
// label of 64 by 64 leaves 60 by 60 after the margin, so a picture of 300 by 150 is shown as 60 by
// 30.
void TDlgNewUserlayerParameter::ShowPicture() {
    if (fPicture.isNull()) {
        imgPicture->clear();
        return;
    }
    imgPicture->setPixmap(QPixmap::fromImage(
        fPicture.scaled(imgPicture->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// When loading fails, the picture chosen earlier stays in place, because the result goes into a
// local image first.
void TDlgNewUserlayerParameter::LoadPictureFile(const QString& aFileName) {
    QImage picture;
    if (!LoadUserPicture(aFileName, picture))
        return;
    fPicture = picture;
    ShowPicture();
}

// Opens the file dialog without waiting for it. Cancelling emits no fileSelected, so the picture
// then stays as it was, and the dialog deletes itself on closing.
void TDlgNewUserlayerParameter::btnChoosePictureClick() {
    // The extensions are listed in both cases because name filters can be case-sensitive,
    // depending on the platform.
    const QString filter = InlineText(QStringLiteral("Afbeeldingen")) +
                           QStringLiteral(" (*.BMP *.PNG *.JPEG *.GIF *.bmp *.png *.jpeg *.gif);;") +
                           InlineText(QStringLiteral("Alle bestanden")) + QStringLiteral(" (*)");
    auto* dialog = new QFileDialog(this, QString(), fStartDir, filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TDlgNewUserlayerParameter> self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self](const QString& aFile) {
        if (!self)
            return;
        // Remembered even if the picture cannot be loaded, so the next choice starts in the same
        // folder.
        self->fStartDir = QFileInfo(aFile).absolutePath();
        self->LoadPictureFile(aFile);
    });
    dialog->open();
}

// Writes the widgets into fField and returns that object, which the dialog keeps owning; the
// caller has to copy it while the dialog still exists, as AddField and EditField do.
TNoteField* TDlgNewUserlayerParameter::GetField() {
    fField->SetName(editFieldName->text());
    // The kind has to be set before the switch, which uses it to decide which page supplies the
    // value.
    if (cbFieldType->currentIndex() >= 0)
        fField->SetKind(SelectedKind());
    fField->SetDescription(memoDescription->toPlainText());
    switch (fField->Kind()) {
    case TNoteFieldType::nftText:
        fField->SetValue(editText->text());
        break;
    case TNoteFieldType::nftTextBlock:
        fField->SetValue(memoTextBlock->toPlainText());
        break;
    case TNoteFieldType::nftNumber:
        fField->SetValue(editNumber->text());
        break;
    case TNoteFieldType::nftImages:
        // With an empty encoding the value is just "0=", which Display's length check treats as no
        // picture.
        fField->SetValue(QStringLiteral("0=") + FMXBitmapToBase64(&fPicture));
        break;
    case TNoteFieldType::nftYesNo:
        // No answer is stored as an empty value, which Display turns back into the third button.
        fField->SetValue(rbYes->isChecked()  ? QStringLiteral("y")
                         : rbNo->isChecked() ? QStringLiteral("n")
                                             : QString());
        break;
    default:
        // A kind without an editor gets an empty default, so no value of an earlier kind is left
        // behind.
        fField->SetValue(QString());
        break;
    }
    return fField.get();
}
