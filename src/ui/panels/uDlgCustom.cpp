/*
 * Builds the card dialogs: a translucent frameless window holding one styled frame, to which
 * TDlgCustom adds a title row, a body and a bottom row. Bound buttons and Escape end in Done,
 * which stores the modal result and then lets QDialog emit finished; the handler connected by
 * ShowAsync picks the result up there and passes it on. Tab order runs on a separate path:
 * InitTabNavigation writes numbers into widget properties, TabOrderControls reads them back as a
 * sorted list, and focusNextPrevChild walks that list.
 */
#include "uDlgCustom.h"

#include "uLogging.h"
#include "uPalette.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// An unknown name, like the plain "pro_btnroundrect", falls through to the defaults: title colour
// behind white text. The border follows the background except in the white style, where it needs a
// colour of its own to be seen.
QString ButtonStyleSheet(const QString& aStyleName) {
    QString background = CssColor(TPalette::TitleText), text = QStringLiteral("white"), border = background;
    if (aStyleName == QLatin1String("pro_btnroundrect_green"))
        background = border = CssColor(TPalette::ConfirmFill);
    else if (aStyleName == QLatin1String("pro_btnroundrect_red"))
        background = border = CssColor(TPalette::DangerFill);
    else if (aStyleName == QLatin1String("pro_btnroundrect_white")) {
        background = QStringLiteral("white");
        text = CssColor(TPalette::TitleText);
        border = CssColor(TPalette::SecondaryBorder);
    }
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 14px;"
               " padding: 4px 16px; min-height: 20px; }"
               "QPushButton:disabled { background: %4; border-color: %4; }")
        .arg(background, text, border, CssColor(TPalette::Border));
}

} // namespace

void SetButtonStyle(QAbstractButton* aButton, const QString& aStyleName) {
    aButton->setProperty("styleLookup", aStyleName);
    aButton->setStyleSheet(ButtonStyleSheet(aStyleName));
    aButton->setCursor(Qt::PointingHandCursor);
}

// Only builds the button; the caller still has to connect it, for instance with SetButtonResult.
QPushButton* AddCentredOKButton(QWidget* aParent, QBoxLayout* aCard) {
    auto* button = new QPushButton(QStringLiteral("OK"), aParent);
    button->setDefault(true);
    SetButtonStyle(button, QStringLiteral("pro_btnroundrect"));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(button);
    row->addStretch(1);
    aCard->addLayout(row);
    return button;
}

TDialogCard::TDialogCard(QWidget* aOwner, int aClientWidth, int aClientHeight) : QDialog(aOwner) {
    // A frameless, transparent window: what the user sees is the card with its shadow.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Without this the margin around the card would be painted as an opaque window edge and the
    // shadow would not blend with what lies behind.
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    resize(aClientWidth, aClientHeight);

    auto* outer = new QVBoxLayout(this);
    // Leaves room for the shadow, which is drawn outside the card: an offset of 2.1 plus a blur of
    // 6 reaches about 8 pixels.
    outer->setContentsMargins(8, 8, 8, 8);
    rectBkGnd = new QFrame(this);
    rectBkGnd->setObjectName(QStringLiteral("rectBkGnd"));
    // The selector names this one frame, so the fill and border do not spread to the child widgets
    // that inherit the style sheet.
    rectBkGnd->setStyleSheet(
        QStringLiteral("#rectBkGnd { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(CssColor(TPalette::CardFill), CssColor(TPalette::CardBorder)));
    auto* shadow = new QGraphicsDropShadowEffect(rectBkGnd);
    shadow->setOffset(2.1, 2.1); // distance 3 in direction 45
    shadow->setBlurRadius(6);
    shadow->setColor(TPalette::DialogShadow);
    rectBkGnd->setGraphicsEffect(shadow);
    outer->addWidget(rectBkGnd);
}

// The result must be stored before done() is called, because done() emits finished synchronously
// and the handler in ShowAsync reads fModalResult there.
void TDialogCard::Done(TModalResult aResult) {
    fModalResult = aResult;
    // QDialog's own code is only a vehicle; the modal result is what callers read.
    done(aResult == TModalResult::mrOk || aResult == TModalResult::mrYes ? QDialog::Accepted
                                                                         : QDialog::Rejected);
}

// Each call adds a connection and replaces none. Binding a button a second time leaves the first
// result in force, since its handler runs first.
void TDialogCard::SetButtonResult(QAbstractButton* aButton, TModalResult aResult) {
    connect(aButton, &QAbstractButton::clicked, this, [this, aResult] { Done(aResult); });
}

// Meant for one call per dialog: fReported is never reset, so a later call would get no answer,
// and the dialog is already due for deletion once it has closed.
void TDialogCard::ShowAsync(TModalResultProc aOnResult) {
    fOnResult = std::move(aOnResult);
    // The finished handler frees the dialog with deleteLater; deletion on close would be a second
    // owner of the same step.
    setAttribute(Qt::WA_DeleteOnClose, false);
    connect(this, &QDialog::finished, this, [this](int) {
        if (fReported)
            return;
        fReported = true;
        if (fModalResult == TModalResult::mrNone)
            fModalResult = TModalResult::mrCancel; // closed by the window system or Escape
        // Callback and result are moved to locals so that the call below reads no member of the
        // dialog, and whatever the callback captured is released when this handler ends.
        TModalResultProc onResult = std::move(fOnResult);
        const TModalResult result = fModalResult;
        deleteLater();
        if (onResult)
            onResult(result);
    });
    setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    open();
}

void TDialogCard::showEvent(QShowEvent* aEvent) {
    // The base class may place the dialog itself, so it has to run before the move below.
    QDialog::showEvent(aEvent);
    if (parentWidget()) {
        // Centred on the owner's window, as the main form centres its dialogs.
        const QWidget* window = parentWidget()->window();
        const QPoint centre = window->mapToGlobal(window->rect().center());
        // Example: with the owner's centre at (800, 450), a dialog of 540 by 364 gets its top left
        // corner at (800 - 270, 450 - 182) = (530, 268).
        move(centre - QPoint(width() / 2, height() / 2));
    }
    // Called here and not in the constructor, where a virtual call would not yet reach the
    // descendant's override.
    Display();
}

// Hidden and disabled controls are included; focusNextPrevChild drops them at the moment of the
// key press. Example: if the search meets A's child 1, B's child 0 and A's child 0, the result is
// A0, A1, B0, because A was met first.
std::vector<QWidget*> TDialogCard::TabOrderControls() const {
    std::vector<QWidget*> controls;
    std::vector<QObject*> parents;
    for (QWidget* child : findChildren<QWidget*>()) {
        if (!child->property("TabOrder").isValid() || child->focusPolicy() == Qt::NoFocus)
            continue;
        controls.push_back(child);
        if (std::find(parents.begin(), parents.end(), child->parent()) == parents.end())
            parents.push_back(child->parent());
    }
    auto rank = [&parents](QWidget* aWidget) {
        return std::make_pair(std::find(parents.begin(), parents.end(), aWidget->parent()) - parents.begin(),
                              aWidget->property("TabOrder").toInt());
    };
    // Stable, so controls with the same parent and the same number keep the order in which they
    // were found.
    std::stable_sort(controls.begin(), controls.end(),
                     [&rank](QWidget* aLeft, QWidget* aRight) { return rank(aLeft) < rank(aRight); });
    return controls;
}

// Replaces Qt's own focus chain whenever at least one numbered control can take the focus. The
// list is rebuilt on each call, so controls shown, hidden or disabled in the meantime are taken
// into account.
bool TDialogCard::focusNextPrevChild(bool aNext) {
    std::vector<QWidget*> controls = TabOrderControls();
    std::erase_if(controls, [](QWidget* aWidget) { return !aWidget->isVisible() || !aWidget->isEnabled(); });
    // Dialogs that never called InitTabNavigation end up here and keep Qt's default order.
    if (controls.empty())
        return QDialog::focusNextPrevChild(aNext);
    const auto current = std::find(controls.begin(), controls.end(), focusWidget());
    const int count = static_cast<int>(controls.size());
    // When the focus is outside the list, the start value is chosen so that the step below lands
    // on an end: forward gives -1 + 1 = 0, the first; backward with three controls gives 0 + 2 =
    // 2, the last.
    int index = current == controls.end() ? (aNext ? -1 : 0) : static_cast<int>(current - controls.begin());
    // Adding count - 1 steps back without going negative. With three controls, forward from 2
    // gives 3 % 3 = 0 and backward from 0 gives 2 % 3 = 2.
    index = (index + (aNext ? 1 : count - 1)) % count;
    controls[static_cast<std::size_t>(index)]->setFocus(aNext ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void TDialogCard::keyPressEvent(QKeyEvent* aEvent) {
    // Handled here so that the result becomes mrCancel explicitly; other keys, such as Enter for
    // the default button, go to QDialog.
    if (aEvent->key() == Qt::Key_Escape) {
        Done(TModalResult::mrCancel);
        return;
    }
    QDialog::keyPressEvent(aEvent);
}

void TDialogCard::changeEvent(QEvent* aEvent) {
    QDialog::changeEvent(aEvent);
    // A hidden dialog needs no refresh, since showEvent calls Display anyway.
    if (aEvent->type() == QEvent::LanguageChange && isVisible())
        Display();
}

// The title and bottom rows are fixed at 50 pixels and the body takes the rest: of the default
// height of 364, the outer margins use 16 and the rows 100, leaving roughly 248.
TDlgCustom::TDlgCustom(QWidget* aOwner, int aClientWidth, int aClientHeight)
    : TDialogCard(aOwner, aClientWidth, aClientHeight) {
    auto* card = new QVBoxLayout(rectBkGnd);
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(0);

    layoutTitle = new QWidget(rectBkGnd);
    layoutTitle->setFixedHeight(50);
    auto* title = new QHBoxLayout(layoutTitle);
    title->setContentsMargins(8, 8, 8, 8);
    Image1 = new QLabel(layoutTitle);
    Image1->setFixedSize(50, 50);
    Image1->setVisible(false); // shown by the dialogs that have an icon
    lblTitle = new QLabel(layoutTitle);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    // Titles are shown literally, even when the text contains something that looks like markup.
    lblTitle->setTextFormat(Qt::PlainText);
    lblTitle->setStyleSheet(QStringLiteral("color: %1; font-size: 20px;").arg(CssColor(TPalette::TitleText)));
    layoutClose = new QWidget(layoutTitle);
    auto* close = new QHBoxLayout(layoutClose);
    close->setContentsMargins(0, 0, 0, 0);
    btnClose = new QToolButton(layoutClose);
    btnClose->setProperty("styleLookup", QStringLiteral("stoptoolbutton"));
    btnClose->setText(QStringLiteral("\u2715"));
    btnClose->setAutoRaise(true);
    close->addWidget(btnClose);
    title->addWidget(Image1);
    title->addWidget(lblTitle, 1);
    title->addWidget(layoutClose);
    card->addWidget(layoutTitle);

    layoutMain = new QWidget(rectBkGnd);
    auto* main = new QVBoxLayout(layoutMain);
    main->setContentsMargins(0, 0, 0, 0);
    rectBackground = new QFrame(layoutMain);
    rectBackground->setObjectName(QStringLiteral("rectBackground"));
    rectBackground->setStyleSheet(QStringLiteral("#rectBackground { background: white; border: none; }"));
    rectBackgroundLayout = new QVBoxLayout(rectBackground);
    rectBackgroundLayout->setContentsMargins(16, 8, 16, 8);
    main->addWidget(rectBackground);
    card->addWidget(layoutMain, 1);

    layoutBottom = new QWidget(rectBkGnd);
    layoutBottom->setFixedHeight(50);
    layoutBottomLayout = new QHBoxLayout(layoutBottom);
    layoutBottomLayout->setContentsMargins(8, 8, 8, 8);
    btnOK = new QPushButton(QStringLiteral("OK"), layoutBottom);
    btnOK->setDefault(true);
    SetButtonStyle(btnOK, QStringLiteral("pro_btnroundrect"));
    layoutBottomLayout->addStretch(1);
    layoutBottomLayout->addWidget(btnOK);
    layoutBottomLayout->addStretch(1);
    card->addWidget(layoutBottom);

    // Both ways out go through Done, so a descendant's caller can tell OK from the cross by the
    // modal result alone.
    SetButtonResult(btnOK, TModalResult::mrOk);
    SetButtonResult(btnClose, TModalResult::mrCancel);
}

void TDlgCustom::Display() {
    // The form's texts are set by each descendant's Display through the lexicon.
}

// Works in two passes: clear every descendant, then number the listed ones. Example: for {a, c,
// null, b} with a and b in one parent and c in another, a gets 0, c gets 0 and b gets 1. Controls
// created afterwards have no number, so Tab passes them by until this is called again.
void TDlgCustom::InitTabNavigation(QWidget* aOwner, std::initializer_list<QWidget*> aControls) {
    if (!aOwner)
        return;
    for (QWidget* child : aOwner->findChildren<QWidget*>()) {
        child->setFocusPolicy(Qt::NoFocus);
        // An invalid QVariant removes the dynamic property, which is what TabOrderControls tests
        // for; numbers from an earlier call would otherwise survive.
        child->setProperty("TabOrder", QVariant());
    }
    QMap<QObject*, int> next;
    for (QWidget* control : aControls) {
        if (!control)
            continue;
        control->setFocusPolicy(Qt::StrongFocus);
        QObject* parent = control->parent();
        if (!parent)
            continue;
        const int number = next.value(parent, 0);
        control->setProperty("TabOrder", number);
        next[parent] = number + 1;
    }
}
