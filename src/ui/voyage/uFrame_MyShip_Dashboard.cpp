/*
 * Shows the ship's name, picture and three dimensions, and lets the user edit a dimension in place
 * with a single shared number box. A click on a value label arrives through eventFilter, and
 * DoShowEditor moves the box into that label; the box's parent then tells ApplyEditorText which
 * dimension to write. Typed text goes to the ship and the labels are rewritten from it, until
 * Enter, loss of focus or a click on the card ends the edit through EditorExit. fClosing is set
 * while the box is hidden or moved, so that the events this causes do not store anything.
 */
#include "uFrame_MyShip_Dashboard.h"

#include "uDM_Language.h"
#include "uFMXMaritimeEdit.h"
#include "uFormat.h"
#include "uFormatSettings.h"
#include "uLogging.h"
#include "uMyShip.h"
#include "uPalette.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int cPictureSize = 96;
constexpr float cCentimetresPerMetre = 100;
const char* const cLabelStyle = "color: white;";
} // namespace

// The ship's picture stretched over a circle, without an outline.
class TFrameMyShipDashboard::TCircleImage : public QWidget {
public:
    using QWidget::QWidget;
    void SetImage(const QImage& aImage) {
        fImage = aImage;
        update();
    }
    const QImage& Image() const { return fImage; }

protected:
    // The image is stretched to the widget's rectangle without keeping its proportions, so a
    // picture twice as wide as high is squeezed to half its width. The clip path cuts off the
    // corners. Without an image the circle is filled with a plain colour.
    void paintEvent(QPaintEvent*) override {
        QPainter canvas(this);
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        canvas.setClipPath(circle);
        if (fImage.isNull())
            canvas.fillPath(circle, TPalette::DashboardGlow);
        else
            canvas.drawImage(QRectF(rect()), fImage);
    }

private:
    QImage fImage;
};

TFrameMyShipDashboard::TFrameMyShipDashboard(QWidget* aOwner) : QFrame(aOwner) {
    setObjectName(QStringLiteral("FrameMyShipDashboard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    rectShip = new QFrame(this);
    rectShip->setObjectName(QStringLiteral("rectShip"));
    rectShip->setStyleSheet(
        QStringLiteral("#rectShip { background: %1; border: none; }").arg(CssColor(TPalette::Accent)));
    outer->addWidget(rectShip);
    auto* column = new QVBoxLayout(rectShip);
    column->setContentsMargins(8, 12, 8, 12);
    column->setSpacing(6);

    layoutImage = new QWidget(rectShip);
    layoutImage->setObjectName(QStringLiteral("layoutImage"));
    layoutImage->setFixedHeight(cPictureSize);
    auto* imageRow = new QHBoxLayout(layoutImage);
    imageRow->setContentsMargins(0, 0, 0, 0);
    auto* circle = new TCircleImage(layoutImage);
    circle->setObjectName(QStringLiteral("circleImage"));
    circle->setFixedSize(cPictureSize, cPictureSize);
    // Held as a plain QWidget because TCircleImage is defined in the source file; Refresh casts it
    // back, so nothing else may be put here.
    circleImage = circle;
    imageRow->addWidget(circleImage, 0, Qt::AlignCenter);
    column->addWidget(layoutImage);

    lblShipName = new QLabel(rectShip);
    lblShipName->setObjectName(QStringLiteral("lblShipName"));
    lblShipName->setAlignment(Qt::AlignCenter);
    lblShipName->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 16px;"));
    column->addWidget(lblShipName);

    layoutDimensions = new QWidget(rectShip);
    layoutDimensions->setObjectName(QStringLiteral("layoutDimensions"));
    // MakeBlock creates the labels and fills in the pointers, so their object names can be set
    // only after these calls.
    layoutWidth = MakeBlock(QStringLiteral("Breedte"), lblWidthTitle, lblWidthValue);
    layoutLength = MakeBlock(QStringLiteral("Lengte"), lblLengthTitle, lblLengthValue);
    layoutHeight = MakeBlock(QStringLiteral("Hoogte"), lblHeightTitle, lblHeightValue);
    layoutWidth->setObjectName(QStringLiteral("layoutWidth"));
    layoutLength->setObjectName(QStringLiteral("layoutLength"));
    layoutHeight->setObjectName(QStringLiteral("layoutHeight"));
    lblWidthValue->setObjectName(QStringLiteral("lblWidthValue"));
    lblLengthValue->setObjectName(QStringLiteral("lblLengthValue"));
    lblHeightValue->setObjectName(QStringLiteral("lblHeightValue"));
    // layoutDimensions has no layout of its own to work out a height, so it takes that of a
    // finished block. For the same reason its Resize events are watched: layoutDimensionsResize
    // places the blocks by hand.
    layoutDimensions->setFixedHeight(layoutLength->sizeHint().height());
    layoutDimensions->installEventFilter(this);
    column->addWidget(layoutDimensions);

    Editor = new TFMXMaritimeNumberBox(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setDecimals(2);
    Editor->setMinimum(0);
    Editor->setMaximum(500);
    Editor->setAlignment(Qt::AlignCenter);
    Editor->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The box and its inner text field are both watched, since a key press can be delivered to
    // either; loss of focus is handled for the text field.
    Editor->installEventFilter(this);
    EditorLine()->installEventFilter(this);
    // textEdited is not emitted for text set by the program, so filling the box in DoShowEditor
    // does not count as typing.
    QObject::connect(EditorLine(), &QLineEdit::textEdited, this, [this] { EditorTyping(); });
    Editor->hide();
    // 3 * 84 + 2 * 4 + 16 = 276: three blocks, two gaps and the column's side margins of 8 each.
    setMinimumWidth(3 * cBlockWidth + 2 * cBlockGap + 16);
}

// Builds a title above a value and returns both labels through the reference parameters.
// layoutDimensions must exist already, as it becomes the parent. The filter on the value label is
// what makes it clickable.
QWidget* TFrameMyShipDashboard::MakeBlock(const QString& aName, QLabel*& aTitle, QLabel*& aValue) {
    auto* block = new QWidget(layoutDimensions);
    block->setFixedWidth(cBlockWidth);
    auto* lines = new QVBoxLayout(block);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    aTitle = new QLabel(InlineText(aName), block);
    aTitle->setAlignment(Qt::AlignCenter);
    aTitle->setStyleSheet(QString::fromLatin1(cLabelStyle));
    aValue = new QLabel(block);
    aValue->setAlignment(Qt::AlignCenter);
    aValue->setStyleSheet(QStringLiteral("color: white; font-size: 15px;"));
    aValue->setMinimumHeight(24);
    aValue->setCursor(Qt::PointingHandCursor);
    aValue->installEventFilter(this);
    lines->addWidget(aTitle);
    lines->addWidget(aValue);
    return block;
}

// Searches the box's children on each call; the pointer belongs to the box.
QLineEdit* TFrameMyShipDashboard::EditorLine() const {
    return Editor->findChild<QLineEdit*>();
}

// Works without a ship too: the name is then empty, the default picture is shown and the
// dimensions read 0.00. Call it after SetMyShip, which only stores the pointer.
void TFrameMyShipDashboard::Refresh() {
    lblShipName->setText(fMyShip ? fMyShip->Shipname() : QString());
    QImage image = fMyShip ? fMyShip->ShipImage().copy() : QImage();
    if (image.isNull())
        image = TMyShip::DefaultShipImage();
    static_cast<TCircleImage*>(circleImage)->SetImage(image);
    RefreshDimensions();
}

// DoShowEditor reads these texts back, so the number must stay first, followed by a space, and use
// the same format settings in both places.
void TFrameMyShipDashboard::RefreshDimensions() {
    auto text = [](float aCentimetres) {
        return Format(QStringLiteral("%0.2f m"), {static_cast<double>(aCentimetres) / cCentimetresPerMetre},
                      ProgramFormatSettings());
    };
    lblWidthValue->setText(text(fMyShip ? fMyShip->Width() : 0));
    lblLengthValue->setText(text(fMyShip ? fMyShip->Length() : 0));
    lblHeightValue->setText(text(fMyShip ? fMyShip->Height() : 0));
}

// Hides the box without storing its text. Hiding takes the focus away, and without fClosing the
// FocusOut would run EditorExit.
void TFrameMyShipDashboard::HideEditor() {
    fClosing = true;
    Editor->hide();
    fClosing = false;
}

void TFrameMyShipDashboard::DoShowEditor(QObject* aSender) {
    HideEditor();
    auto* label = qobject_cast<QLabel*>(aSender);
    if (!label)
        return;
    // The part before the first space: "12.50 m" gives "12.50". The editor therefore starts from
    // the two decimals on show, not from the ship's own value.
    const QString number = label->text().section(u' ', 0, 0).trimmed();
    double value = 0;
    if (!TryStrToFloat(number, value, ProgramFormatSettings())) {
        LogWarning(
            Format(QStringLiteral("TFrameMyShipDashboard.DoShowEditor: onverwacht label-formaat \"%s\""),
                   {label->text()}));
        return;
    }
    // The box may still hold the text of the previous dimension while it already sits in the new
    // label. Anything stored at this moment would put, say, the width into the length.
    fClosing = true;
    Editor->setUpdatesEnabled(false);
    Editor->setParent(label);
    Editor->setGeometry(label->rect());
    Editor->setValue(value);
    Editor->setUpdatesEnabled(true);
    fClosing = false;
    // setParent hides a widget, so it has to be shown again. With the text selected, the first key
    // typed replaces the old number.
    Editor->show();
    Editor->setFocus();
    Editor->selectAll();
}

// Writes the text to the dimension whose label hosts the box; with any other parent nothing is
// written. Empty or unreadable text, as can occur halfway through typing, leaves the ship's value
// alone.
void TFrameMyShipDashboard::ApplyEditorText() {
    if (!fMyShip)
        return;
    const QString text = EditorLine()->text().trimmed();
    if (text.isEmpty())
        return;
    double value = 0;
    if (!TryStrToFloat(text, value, ProgramFormatSettings()))
        return;
    const float centimetres = static_cast<float>(value * cCentimetresPerMetre);
    QWidget* host = Editor->parentWidget();
    if (host == lblWidthValue)
        fMyShip->SetWidth(centimetres);
    else if (host == lblLengthValue)
        fMyShip->SetLength(centimetres);
    else if (host == lblHeightValue)
        fMyShip->SetHeight(centimetres);
}

void TFrameMyShipDashboard::EditorTyping() {
    if (fClosing)
        return;
    ApplyEditorText();
    // Rewrites the labels beneath the box, not the box's own text, so the cursor and a half-typed
    // number are left undisturbed.
    RefreshDimensions();
}

bool TFrameMyShipDashboard::EditorKeyDown(int aKey, const QString& aKeyChar) {
    if (aKey == Qt::Key_Return || aKey == Qt::Key_Enter) {
        EditorExit();
        return true;
    }
    // Deleting, arrows and other keys without a printable character go on to the editor.
    if (aKey == Qt::Key_Backspace || aKey == Qt::Key_Delete || aKeyChar.isEmpty() ||
        !aKeyChar.at(0).isPrint())
        return false;
    if (aKeyChar == QStringLiteral(".") || aKeyChar == QStringLiteral(",")) {
        const QChar sep = ProgramFormatSettings().DecimalSeparator;
        // Either key gives the user's separator: with a decimal comma, typing "8.5" yields "8,5".
        // The typed key itself is swallowed, so the text is inserted and processed here.
        EditorLine()->insert(QString(sep.isNull() ? u'.' : sep));
        EditorTyping();
        return true;
    }
    if (aKeyChar.size() == 1 && aKeyChar.at(0).isDigit())
        return false;
    // This includes the minus sign, so a negative size cannot be typed.
    return true; // any other character is dropped
}

// Stores the text and puts the box away. isHidden tells whether the box itself was hidden, so an
// edit still counts as open when a parent widget is not visible.
void TFrameMyShipDashboard::EditorExit() {
    if (fClosing || Editor->isHidden())
        return;
    // Must come before setParent, because the hosting label decides which dimension is written,
    // and before fClosing is set, because EditorTyping does nothing while it is.
    EditorTyping();
    fClosing = true;
    Editor->hide();
    Editor->setParent(this);
    fClosing = false;
    RefreshDimensions();
}

void TFrameMyShipDashboard::FrameClick() {
    if (!Editor->isHidden())
        EditorExit();
}

// Centres the length block and puts width to its left and height to its right. At a width of 260
// the length starts at 130 - 42 = 88, the width at 88 - 84 - 4 = 0 and the height at 130 + 42 + 4
// = 176, which ends exactly at 260.
void TFrameMyShipDashboard::layoutDimensionsResize() {
    const int w = layoutDimensions->width();
    const int block = layoutLength->width();
    const int lengthX = w / 2 - block / 2;
    layoutLength->move(lengthX, 0);
    layoutWidth->move(lengthX - layoutWidth->width() - cBlockGap, 0);
    layoutHeight->move(w / 2 + block / 2 + cBlockGap, 0);
}

bool TFrameMyShipDashboard::eventFilter(QObject* aWatched, QEvent* aEvent) {
    switch (aEvent->type()) {
    case QEvent::MouseButtonRelease:
        if (aWatched == lblWidthValue || aWatched == lblLengthValue || aWatched == lblHeightValue) {
            DoShowEditor(aWatched);
            // Taking the event keeps it from travelling up to mouseReleaseEvent, where FrameClick
            // would close the editor that was just opened.
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (aWatched == Editor || aWatched == EditorLine()) {
            const auto* key = static_cast<QKeyEvent*>(aEvent);
            // True stops the key here, false lets the editor handle it as usual.
            return EditorKeyDown(key->key(), key->text());
        }
        break;
    case QEvent::FocusOut:
        if (aWatched == EditorLine() && !fClosing && !Editor->isHidden())
            EditorExit();
        break;
    case QEvent::Resize:
        if (aWatched == layoutDimensions)
            layoutDimensionsResize();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(aWatched, aEvent);
}

// Receives releases that the child widgets did not take, so a click elsewhere on the card ends an
// open edit and stores it.
void TFrameMyShipDashboard::mouseReleaseEvent(QMouseEvent* aEvent) {
    FrameClick();
    QFrame::mouseReleaseEvent(aEvent);
}
