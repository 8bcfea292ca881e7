/*
 * Lays out the card of a report dialog and runs the building of a report. SetSettings stores the
 * settings and calls Display, in which the derived AddReport appends its pieces through the Add
 * methods. The shell's functions sit in one record shared by the report dialogs. They are read
 * while a report is built, so they must be installed before SetSettings to have an effect on it.
 */
#include "uDlgInfoCustom.h"

#include "uDM_Language.h"
#include "uGlobalParams.h"
#include "uPalette.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TDlgInfoShell& Shell() {
    // Created at first use, so the record exists whatever the order in which static objects are
    // set up.
    static TDlgInfoShell shell;
    return shell;
}

// The family where it is installed, else the DejaVu face of the same kind.
QFont ReportFont(const QString& aFamily, const QString& aFallback, int aPixelSize) {
    QFont font(QFontDatabase::hasFamily(aFamily) ? aFamily : aFallback);
    font.setPixelSize(aPixelSize);
    return font;
}

} // namespace

void SetDlgInfoShell(TDlgInfoShell aShell) {
    // Replaces the whole record: a function left out of aShell is empty afterwards, so readers
    // test each one before calling it.
    Shell() = std::move(aShell);
}

const TDlgInfoShell& DlgInfoShell() {
    return Shell();
}

bool InfoServiceAvailable(const QString& aService) {
    if (Shell().ServiceAvailable)
        return Shell().ServiceAvailable(aService);
    return !gAreaTilesOnlyLocal.load();
}

TDlgInfoCustom::TDlgInfoCustom(QWidget* aOwner, int aClientWidth, int aClientHeight)
    : TDialogCard(aOwner, aClientWidth, aClientHeight) {
    auto* card = new QVBoxLayout(rectBkGnd);
    card->setContentsMargins(16, 8, 8, 12);
    auto* title = new QHBoxLayout;
    lblTitle = new QLabel(rectBkGnd);
    lblTitle->setTextFormat(Qt::PlainText);
    lblTitle->setStyleSheet(QStringLiteral("color: %1; font-size: 20px;").arg(CssColor(TPalette::TitleText)));
    btnClose = new QToolButton(rectBkGnd);
    btnClose->setText(QStringLiteral("\u2715"));
    btnClose->setAutoRaise(true);
    btnClose->setFixedSize(28, 28);
    title->addWidget(lblTitle, 1);
    title->addWidget(btnClose);
    card->addLayout(title);

    RE = new QTextEdit(rectBkGnd);
    RE->setObjectName(QStringLiteral("RE"));
    RE->setReadOnly(true);
    RE->setAcceptRichText(false);
    RE->setFrameShape(QFrame::NoFrame);
    // Without wrapping, long lines scroll sideways and the padded columns of the commands report
    // stay intact.
    RE->setLineWrapMode(QTextEdit::NoWrap);
    RE->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; color: %1; }")
                          .arg(CssColor(TPalette::DarkText)));
    RE->viewport()->setAutoFillBackground(false);
    card->addWidget(RE, 1);

    auto* bottom = new QHBoxLayout;
    txtClipboard = new QLabel(rectBkGnd);
    txtClipboard->setTextFormat(Qt::PlainText);
    txtClipboard->setStyleSheet(QStringLiteral("color: grey;"));
    btnOK = new QPushButton(QStringLiteral("OK"), rectBkGnd);
    btnOK->setDefault(true);
    SetButtonStyle(btnOK, QStringLiteral("pro_btnroundrect"));
    // The label and the stretch behind the button share the spare width with equal factors, which
    // keeps OK near the middle.
    bottom->addWidget(txtClipboard, 1);
    bottom->addWidget(btnOK);
    bottom->addStretch(1);
    card->addLayout(bottom);

    SetButtonResult(btnOK, TModalResult::mrOk);
    SetButtonResult(btnClose, TModalResult::mrCancel);

    fHdrFont = ReportFont(QStringLiteral("Roboto"), QStringLiteral("DejaVu Sans"), 18);
    fHdrFont.setBold(true);
    fTxtFont = ReportFont(QStringLiteral("Roboto"), QStringLiteral("DejaVu Sans"), 12);
    fKeyValueFont = ReportFont(QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono"), 12);
    // Asks Qt for another typewriter-like font if the family can't be matched, since padding with
    // spaces only lines up in a fixed pitch.
    fKeyValueFont.setStyleHint(QFont::TypeWriter);
    // A virtual call in a constructor stays in this class, so a derived dialog calls TranslateForm
    // again to set its title.
    TranslateForm();
}

void TDlgInfoCustom::TranslateForm() {
    txtClipboard->setText(InlineText(QStringLiteral("Tekst beschikbaar op plakbord")));
    btnClose->setToolTip(InlineText(QStringLiteral("Sluit venster")));
}

void TDlgInfoCustom::SetSettings(TSettings* aSettings) {
    fSettings = aSettings;
    Display();
}

void TDlgInfoCustom::Display() {
    if (fShowing)
        return; // built when the settings came; showing it changes nothing
    TranslateForm();
    RE->setUpdatesEnabled(false);
    RE->clear();
    // Without settings the report stays empty, and that empty text still goes to the clipboard.
    if (fSettings)
        AddReport();
    RE->moveCursor(QTextCursor::Start);
    RE->setUpdatesEnabled(true);
    // Plain text only: whoever pastes the report into a mail or a ticket gets what they see.
    QGuiApplication::clipboard()->setText(ReportText());
}

void TDlgInfoCustom::showEvent(QShowEvent* aEvent) {
    // Covers the time in which the base handles the show event, so that a Display call from there
    // returns before it clears the report and writes the clipboard again.
    fShowing = true;
    TDialogCard::showEvent(aEvent);
    fShowing = false;
}

QString TDlgInfoCustom::ReportText() const {
    return RE->toPlainText();
}

void TDlgInfoCustom::Add(const QString& aText, const QFont& aFont) {
    QTextCursor cursor(RE->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setFont(aFont);
    // Passing the format along with the text keeps the font of the preceding piece from carrying
    // over.
    cursor.insertText(aText, format);
}

void TDlgInfoCustom::AddHeader(const QString& aText) {
    Add(aText + u'\n', fHdrFont);
}

void TDlgInfoCustom::AddEntry(const QString& aText) {
    Add(aText, fTxtFont);
}

void TDlgInfoCustom::AddLine(const QString& aText) {
    Add(aText + u'\n', fKeyValueFont);
}

void TDlgInfoCustom::AddBlock(const QString& aText) {
    Add(aText, fKeyValueFont);
}

void TDlgInfoCustom::AddBreak() {
    Add(QStringLiteral("\n"), fTxtFont);
}
