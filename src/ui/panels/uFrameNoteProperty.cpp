/*
 * Shows one note field on the stacked page for its kind and writes the user's changes straight
 * back to it. SetField stores the field and Display copies its value into the page under
 * fUpdating, which keeps the resulting change signals from writing. Pictures are decoded into
 * fImages, shown one at a time by ShowImage, and encoded again as a whole by SaveImages after an
 * addition or deletion. The event filter lays out the picture page and fits the picture again on a
 * resize. Read-only state sits on the widgets, so SetReadOnly and SetField may come in either
 * order.
 */
#include "uFrameNoteProperty.h"

#include "uDM_Language.h"
#include "uDlgImageViewer.h"
#include "uLogging.h"
#include "uNotes.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int cNameWidth = 110;
constexpr int cArrowWidth = 24;

// Pairs of text and patterns, separated by "|"; QtFilter depends on this alternation, so a new
// file type needs both parts.
const QString cFilter = QStringLiteral(
    "Afbeeldingen (*.BMP, *.PNG. *.JPEG, *.GIF)|*.BMP; *.PNG; *.JPEG; *.GIF|Alle bestanden (*.*)|*.*");

// The dialog's filter in Qt's form: "text (patterns);;text (patterns)".
QString QtFilter(const QString& aFilter) {
    const QStringList parts = aFilter.split(QLatin1Char('|'));
    QStringList result;
    // Takes two parts at a time; a last part without a partner is dropped. The four parts of
    // cFilter give two entries.
    for (int i = 0; i + 1 < parts.count(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QStringList both;
        // File name matching can be case-sensitive, so each pattern is added in lower case as
        // well, and JPEG also gets the short extension: "*.JPEG" yields "*.JPEG", "*.jpeg" and
        // "*.jpg". The patterns were separated by "; ", which is now two blanks, hence
        // SkipEmptyParts.
        for (const QString& pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            both << pattern << pattern.toLower()
                 << (pattern.endsWith(QLatin1String(".JPEG")) ? QStringLiteral("*.jpg") : QString());
        // The patterns other than JPEG added an empty string above; left in, it would put stray
        // blanks in the joined list.
        both.removeAll(QString());
        QString text = InlineText(parts[i]);
        // Qt takes the patterns from the parentheses, so those in the text become brackets and the
        // pattern list is the only part in parentheses: "Alle bestanden (*.*)" turns into "Alle
        // bestanden [*.*]" before its patterns are appended.
        text.replace(QLatin1Char('('), QLatin1Char('[')).replace(QLatin1Char(')'), QLatin1Char(']'));
        result << text + QStringLiteral(" (") + both.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result.join(QStringLiteral(";;"));
}

QToolButton* ToolButton(QWidget* aParent, const QString& aName, const QString& aText, const QString& aHint) {
    auto* button = new QToolButton(aParent);
    button->setObjectName(aName);
    button->setText(aText);
    button->setToolTip(InlineText(aHint));
    button->setAutoRaise(true);
    return button;
}

} // namespace

// Cancelling the dialog gives an empty list, which AddImage takes as nothing to do; a replacement
// can signal the same that way.
std::function<QStringList(QWidget*, const QString&)> TFrameNoteProperty::ChooseImageFiles =
    [](QWidget* aParent, const QString& aFolder) {
        return QFileDialog::getOpenFileNames(aParent, QString(), aFolder, QtFilter(cFilter));
    };

// The list is passed by reference, so the viewer is given the row's own pictures and not a copy
// made here.
std::function<void(QWidget*, TProImageList&, int, const QString&)> TFrameNoteProperty::ShowViewer =
    [](QWidget* aOwner, TProImageList& aImages, int aIndex, const QString& aTitle) {
        TDlgImageViewer::ShowImages(aOwner, &aImages, aIndex, aTitle);
    };

TFrameNoteProperty::TFrameNoteProperty(QWidget* aOwner) : QWidget(aOwner) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblName->setFixedWidth(cNameWidth);
    lblName->setWordWrap(true);
    row->addWidget(lblName);

    tcValues = new QStackedWidget(this);
    tcValues->setObjectName(QStringLiteral("tcValues"));
    row->addWidget(tcValues, 1);

    auto page = [this](const QString& aName) {
        auto* widget = new QWidget(tcValues);
        widget->setObjectName(aName);
        auto* layout = new QVBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        tcValues->addWidget(widget);
        return widget;
    };
    tiText = page(QStringLiteral("tiText"));
    editTextValue = new QLineEdit(tiText);
    editTextValue->setObjectName(QStringLiteral("editTextValue"));
    tiText->layout()->addWidget(editTextValue);
    tiTextBlock = page(QStringLiteral("tiTextBlock"));
    memoTextBlockValue = new QPlainTextEdit(tiTextBlock);
    memoTextBlockValue->setObjectName(QStringLiteral("memoTextBlockValue"));
    memoTextBlockValue->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    tiTextBlock->layout()->addWidget(memoTextBlockValue);
    tiNumber = page(QStringLiteral("tiNumber"));
    editNumberValue = new QLineEdit(tiNumber);
    editNumberValue->setObjectName(QStringLiteral("editNumberValue"));
    // The validator restrains typing only. QLineEdit::setText does not consult it, so Display
    // shows a stored value even if it holds other characters.
    editNumberValue->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), editNumberValue));
    tiNumber->layout()->addWidget(editNumberValue);

    // Pictures: the picture box with the arrows on its sides and the button bar over it.
    tiImages = page(QStringLiteral("tiImages"));
    tcImages = new QStackedWidget(tiImages);
    tcImages->setObjectName(QStringLiteral("tcImages"));
    tiImages->layout()->addWidget(tcImages);
    tiHasImages = new QWidget(tcImages);
    tiHasImages->setObjectName(QStringLiteral("tiHasImages"));
    tcImages->addWidget(tiHasImages);
    Image = new QLabel(tiHasImages);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAlignment(Qt::AlignCenter);
    // The box never gets smaller than 1 by 1, so ShowImage always has a real size to scale to,
    // even while the page has no height.
    Image->setMinimumSize(1, 1);
    // Both filters are needed: a resize of the page sets the geometry of Image, and the resize of
    // Image that follows fits the picture. The filter on Image also turns a mouse release into a
    // click, a signal QLabel lacks.
    Image->installEventFilter(this);
    tiHasImages->installEventFilter(this);
    btnPrev = ToolButton(tiHasImages, QStringLiteral("btnPrev"), QStringLiteral("‹"), QString());
    btnNext = ToolButton(tiHasImages, QStringLiteral("btnNext"), QStringLiteral("›"), QString());
    rectImageButtons = new QWidget(tiHasImages);
    rectImageButtons->setObjectName(QStringLiteral("rectImageButtons"));
    // A child widget is see-through by default; without its own background the buttons would be
    // drawn over the picture.
    rectImageButtons->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(rectImageButtons);
    bar->setContentsMargins(4, 2, 4, 2);
    btnZoomImage = ToolButton(rectImageButtons, QStringLiteral("btnZoomImage"), QStringLiteral("⤢"),
                              QStringLiteral("Vergroot de afbeelding"));
    bar->addWidget(btnZoomImage);
    bar->addStretch(1);
    layoutEditButtons = new QWidget(rectImageButtons);
    layoutEditButtons->setObjectName(QStringLiteral("layoutEditButtons"));
    auto* edits = new QHBoxLayout(layoutEditButtons);
    edits->setContentsMargins(0, 0, 0, 0);
    btnAddImage = ToolButton(layoutEditButtons, QStringLiteral("btnAddImage"), QStringLiteral("+"),
                             QStringLiteral("Voeg een nieuw veld toe"));
    btnDeleteImage = ToolButton(layoutEditButtons, QStringLiteral("btnDeleteImage"), QString(),
                                QStringLiteral("Verwijder geselecteerde item"));
    btnDeleteImage->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    edits->addWidget(btnAddImage);
    edits->addWidget(btnDeleteImage);
    bar->addWidget(layoutEditButtons);
    // Stays hidden until the picture is clicked, see layoutImgMainClick.
    rectImageButtons->hide();
    tiNoImages = new QWidget(tcImages);
    tiNoImages->setObjectName(QStringLiteral("tiNoImages"));
    auto* none = new QVBoxLayout(tiNoImages);
    btnAddImage2 = new QPushButton(InlineText(QStringLiteral("Voeg een afbeelding toe")), tiNoImages);
    btnAddImage2->setObjectName(QStringLiteral("btnAddImage2"));
    none->addWidget(btnAddImage2, 0, Qt::AlignCenter);
    tcImages->addWidget(tiNoImages);

    tiYesNo = page(QStringLiteral("tiYesNo"));
    tcYesNo = new QStackedWidget(tiYesNo);
    tcYesNo->setObjectName(QStringLiteral("tcYesNo"));
    tiYesNo->layout()->addWidget(tcYesNo);
    tiYesNo_RW = new QWidget(tcYesNo);
    tiYesNo_RW->setObjectName(QStringLiteral("tiYesNo_RW"));
    auto* radios = new QHBoxLayout(tiYesNo_RW);
    radios->setContentsMargins(0, 0, 0, 0);
    rbNo = new QRadioButton(tiYesNo_RW);
    rbNo->setObjectName(QStringLiteral("rbNo"));
    rbYes = new QRadioButton(tiYesNo_RW);
    rbYes->setObjectName(QStringLiteral("rbYes"));
    // The explicit group gives Display something to switch exclusivity off on, which it needs to
    // show a field that has no answer yet.
    auto* group = new QButtonGroup(tiYesNo_RW);
    group->setObjectName(QStringLiteral("rgYesNo"));
    group->addButton(rbNo);
    group->addButton(rbYes);
    radios->addWidget(rbNo);
    radios->addWidget(rbYes);
    radios->addStretch(1);
    tcYesNo->addWidget(tiYesNo_RW);
    tiYesNo_R = new QWidget(tcYesNo);
    tiYesNo_R->setObjectName(QStringLiteral("tiYesNo_R"));
    auto* label = new QHBoxLayout(tiYesNo_R);
    label->setContentsMargins(0, 0, 0, 0);
    lblYesNoValue = new QLabel(tiYesNo_R);
    lblYesNoValue->setObjectName(QStringLiteral("lblYesNoValue"));
    label->addWidget(lblYesNoValue);
    tcYesNo->addWidget(tiYesNo_R);

    imgInfo = new QLabel(this);
    imgInfo->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    imgInfo->setObjectName(QStringLiteral("imgInfo"));
    imgInfo->setFixedWidth(16);
    imgInfo->setAlignment(Qt::AlignTop);
    imgInfo->hide();
    row->addWidget(imgInfo);

    // A change from the user reaches the field; showing a value does not (fUpdating).
    connect(editTextValue, &QLineEdit::textChanged, this, [this](const QString& aText) {
        if (!fUpdating && fField)
            fField->SetValue(aText);
    });
    connect(editNumberValue, &QLineEdit::textChanged, this, [this](const QString& aText) {
        if (!fUpdating && fField)
            fField->SetValue(aText);
    });
    connect(memoTextBlockValue, &QPlainTextEdit::textChanged, this, [this] {
        if (!fUpdating && fField)
            fField->SetValue(memoTextBlockValue->toPlainText());
    });
    // Choosing one button unticks the other and both emit toggled; testing aChecked leaves one
    // write for each choice.
    connect(rbYes, &QRadioButton::toggled, this, [this](bool aChecked) {
        if (aChecked && !fUpdating)
            SetYesNo(true);
    });
    connect(rbNo, &QRadioButton::toggled, this, [this](bool aChecked) {
        if (aChecked && !fUpdating)
            SetYesNo(false);
    });
    connect(btnPrev, &QToolButton::clicked, this, [this] { ShowImage(fImageIndex - 1); });
    connect(btnNext, &QToolButton::clicked, this, [this] { ShowImage(fImageIndex + 1); });
    connect(btnZoomImage, &QToolButton::clicked, this, [this] { ZoomImage(); });
    // The bar is hidden before the file dialog opens, so it is gone even when the user cancels and
    // no picture is shown anew.
    connect(btnAddImage, &QToolButton::clicked, this, [this] {
        SetImageButtons(false);
        AddImage();
    });
    connect(btnAddImage2, &QPushButton::clicked, this, [this] { AddImage(); });
    connect(btnDeleteImage, &QToolButton::clicked, this, [this] { DeleteImage(); });
    setFixedHeight(cHeightLine);
}

TFrameNoteProperty::~TFrameNoteProperty() = default;

// Null is accepted: the row then has no field, and the handlers that write test for that first.
// The pointer is kept, so a field about to be freed must be replaced here or its row deleted
// beforehand.
void TFrameNoteProperty::SetField(TNoteField* aField) {
    fField = aField;
    Display();
}

void TFrameNoteProperty::Display() {
    rbNo->setText(InlineText(QStringLiteral("Nee")));
    rbYes->setText(InlineText(QStringLiteral("Ja")));
    btnAddImage2->setText(InlineText(QStringLiteral("Voeg een afbeelding toe")));
    // Returns before fUpdating is set, so the flag cannot stay on and silence later edits. The
    // captions above are refreshed even without a field.
    if (!fField) {
        lblName->clear();
        return;
    }
    lblName->setText(fField->Name());
    // Stays on for the whole switch, because setText, setPlainText and setChecked emit their
    // signals before they return.
    fUpdating = true;
    const QString value = fField->Value();
    switch (fField->Kind()) {
    case TNoteFieldType::nftTextBlock:
        tcValues->setCurrentWidget(tiTextBlock);
        memoTextBlockValue->setPlainText(value);
        setFixedHeight(cHeightBlock);
        break;
    case TNoteFieldType::nftNumber:
        tcValues->setCurrentWidget(tiNumber);
        editNumberValue->setText(value);
        setFixedHeight(cHeightLine);
        break;
    case TNoteFieldType::nftImages:
        tcValues->setCurrentWidget(tiImages);
        SetImageButtons(false);
        // The list and index are reset before decoding, so pictures of an earlier field cannot
        // show up or be saved into this one.
        fImages.Clear();
        fImageIndex = -1;
        fImages.FromBase64(value);
        setFixedHeight(cHeightImages);
        // An empty list still needs SetImageNavigation to bring up the page for adding a picture;
        // ShowImage calls it by itself.
        if (fImages.IsEmpty())
            SetImageNavigation();
        else
            ShowImage(0);
        break;
    case TNoteFieldType::nftYesNo: {
        tcValues->setCurrentWidget(tiYesNo);
        // Unticking both needs the group's exclusivity off for a moment.
        auto* group = rbYes->group();
        // An exclusive group refuses to untick its ticked button. Going from a field with "y" to
        // one with an empty value would otherwise leave Yes ticked.
        group->setExclusive(false);
        rbYes->setChecked(value == QLatin1String("y"));
        rbNo->setChecked(value == QLatin1String("n"));
        group->setExclusive(true);
        // The read-only page is filled too, since SetReadOnly only switches between the two pages
        // and does not read the field. A value other than "y" or "n" shows as "-".
        lblYesNoValue->setText(value == QLatin1String("y")   ? InlineText(QStringLiteral("Ja"))
                               : value == QLatin1String("n") ? InlineText(QStringLiteral("Nee"))
                                                             : QStringLiteral("-"));
        setFixedHeight(cHeightLine);
        break;
    }
    case TNoteFieldType::nftText:
        tcValues->setCurrentWidget(tiText);
        editTextValue->setText(value);
        setFixedHeight(cHeightLine);
        break;
    default:
        // Other kinds are shown as a line of text, and the height stays as it was, cHeightLine for
        // a new row.
        tcValues->setCurrentWidget(tiText);
        editTextValue->setText(value);
        break;
    }
    fUpdating = false;
    // Trimmed for the test only: a description of nothing but blanks gets no icon, while the hint
    // keeps the text as stored.
    const QString description = fField->Description().trimmed();
    imgInfo->setVisible(!description.isEmpty());
    imgInfo->setToolTip(fField->Description());
}

// Stores the same "y" and "n" that Display compares with. The label of the read-only page is
// updated as well, so a later SetReadOnly(true) shows the new answer.
void TFrameNoteProperty::SetYesNo(bool aYes) {
    if (fField)
        fField->SetValue(aYes ? QStringLiteral("y") : QStringLiteral("n"));
    lblYesNoValue->setText(InlineText(aYes ? QStringLiteral("Ja") : QStringLiteral("Nee")));
}

// Pictures can still be browsed and zoomed in a read-only row; only adding and deleting disappear.
// Display leaves these settings alone, so they hold for the next field too.
void TFrameNoteProperty::SetReadOnly(bool aReadOnly) {
    fReadOnly = aReadOnly;
    layoutEditButtons->setVisible(!aReadOnly);
    btnAddImage2->setVisible(!aReadOnly);
    editTextValue->setReadOnly(aReadOnly);
    editNumberValue->setReadOnly(aReadOnly);
    memoTextBlockValue->setReadOnly(aReadOnly);
    const QString transparent = QStringLiteral("background: transparent; border: none;");
    // An empty style sheet removes the transparent look again when the row becomes editable.
    editTextValue->setStyleSheet(aReadOnly ? transparent : QString());
    editNumberValue->setStyleSheet(aReadOnly ? transparent : QString());
    memoTextBlockValue->setStyleSheet(aReadOnly ? transparent : QString());
    editTextValue->setProperty("styleLookup", aReadOnly ? QStringLiteral("transparentedit") : QString());
    editNumberValue->setProperty("styleLookup", aReadOnly ? QStringLiteral("transparentedit") : QString());
    memoTextBlockValue->setProperty("styleLookup",
                                    aReadOnly ? QStringLiteral("pro_memostyle_transparent") : QString());
    tcYesNo->setCurrentWidget(aReadOnly ? tiYesNo_R : tiYesNo_RW);
}

void TFrameNoteProperty::SetImageButtons(bool aVisible) {
    rectImageButtons->setVisible(aVisible);
    if (aVisible)
        rectImageButtons->raise();
}

// An index out of range empties the box but leaves fImageIndex unchanged, so a caller that needs
// it changed must set it, as DeleteImage does.
void TFrameNoteProperty::ShowImage(int aIndex) {
    if (aIndex < 0 || aIndex >= fImages.Count()) {
        Image->clear();
        fFitted = false;
    } else {
        fImageIndex = aIndex;
        const QImage& image = fImages.Image(aIndex);
        const QSize box = Image->size();
        // An entry without image data leaves the box empty and counts as not fitted, so it gets no
        // zoom button.
        if (image.isNull()) {
            Image->clear();
            // A picture smaller than the box in both directions keeps its size and is never
            // enlarged; otherwise it is scaled. In a box of 300 by 196, a picture of 200 by 100
            // stays as it is, and one of 600 by 300 becomes 300 by 150 and can be zoomed.
            fFitted = false;
        } else if (box.width() > image.width() && box.height() > image.height()) {
            Image->setPixmap(QPixmap::fromImage(image));
            fFitted = false;
        } else {
            Image->setPixmap(
                QPixmap::fromImage(image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            fFitted = true;
        }
    }
    SetImageNavigation();
    SetImageButtons(false);
}

void TFrameNoteProperty::SetImageNavigation() {
    tcImages->setCurrentWidget(fImages.IsEmpty() ? tiNoImages : tiHasImages);
    // With three pictures, index 0 shows only the next arrow, 1 shows both and 2 only the previous
    // one. An empty list has index -1 and count 0, and -1 < -1 is false, so both stay hidden.
    btnPrev->setVisible(fImageIndex > 0);
    btnNext->setVisible(fImageIndex < fImages.Count() - 1);
}

void TFrameNoteProperty::layoutImgMainClick() {
    if (rectImageButtons->isVisible()) {
        SetImageButtons(false);
        return;
    }
    btnZoomImage->setVisible(fFitted);
    // The bar is still hidden here, so isVisible would be false for its children; isVisibleTo
    // tells whether they would show once the bar does. A small picture in a read-only row has
    // neither button and gets no bar.
    SetImageButtons(btnZoomImage->isVisibleTo(rectImageButtons) ||
                    layoutEditButtons->isVisibleTo(rectImageButtons));
}

void TFrameNoteProperty::ZoomImage() {
    if (ShowViewer)
        ShowViewer(this, fImages, fImageIndex, fField ? fField->Name() : QString());
}

void TFrameNoteProperty::AddImage() {
    const QStringList files = ChooseImageFiles ? ChooseImageFiles(this, fImageFolder) : QStringList();
    if (files.isEmpty())
        return;
    // Remembered in the row itself, so the next dialog of this row opens in the same folder; a new
    // row starts without one.
    fImageFolder = QFileInfo(files.first()).absolutePath();
    AddImageFiles(files);
}

void TFrameNoteProperty::AddImageFiles(const QStringList& aFiles) {
    for (const QString& file : aFiles) {
        int index = -1;
        try {
            // The exception is caught for each file separately, so one unreadable file does not
            // stop the files after it.
            index = fImages.AddFromFile(file);
        } catch (const std::exception& e) {
            LogWarning(QStringLiteral("TFrameNoteProperty.AddImage: %1 skipped: %2")
                           .arg(file, QString::fromUtf8(e.what())));
            continue;
        }
        if (index < 0)
            continue;
        tcImages->setCurrentWidget(tiHasImages);
        ShowImage(index);
        // Saved after each file, so pictures already added are in the field whatever happens to
        // the next file. The last one added stays on show.
        SaveImages();
    }
}

void TFrameNoteProperty::DeleteImage() {
    const int next = fImages.DeleteImage(fImageIndex);
    // Set before ShowImage, which keeps the old index when the new one is out of range, as it is
    // once the list is empty.
    fImageIndex = next;
    ShowImage(next);
    SaveImages();
    SetImageButtons(false);
}

void TFrameNoteProperty::SaveImages() {
    if (fField)
        fField->SetValue(fImages.AsBase64());
}

bool TFrameNoteProperty::eventFilter(QObject* aWatched, QEvent* aEvent) {
    // The arrows are centred on the sides: a page of 300 by 196 puts them at y = (196 - 40) / 2 =
    // 78, the right one at x = 300 - 24 = 276. Both are raised to stay above the picture.
    if (aWatched == tiHasImages && aEvent->type() == QEvent::Resize) {
        const QSize size = tiHasImages->size();
        Image->setGeometry(0, 0, size.width(), size.height());
        btnPrev->setGeometry(0, (size.height() - 40) / 2, cArrowWidth, 40);
        btnNext->setGeometry(size.width() - cArrowWidth, (size.height() - 40) / 2, cArrowWidth, 40);
        rectImageButtons->setGeometry(0, 0, size.width(), 30);
        btnPrev->raise();
        btnNext->raise();
    } else if (aWatched == Image && aEvent->type() == QEvent::Resize) {
        // The picture is fitted again to the new box; the button bar keeps its state.
        const bool bar = rectImageButtons->isVisible();
        if (fImageIndex >= 0 && fImageIndex < fImages.Count()) {
            // Scales from the full picture in fImages and not from the pixmap on show, so repeated
            // resizing costs no quality.
            ShowImage(fImageIndex);
            // ShowImage has just hidden the bar, so the state read before it is put back.
            SetImageButtons(bar);
        }
    } else if (aWatched == Image && aEvent->type() == QEvent::MouseButtonRelease) {
        layoutImgMainClick();
        // Only the click is consumed; the resize events go on to the normal handling below.
        return true;
    }
    return QWidget::eventFilter(aWatched, aEvent);
}
