/*
 * Sets up a read-only text view with a thin progress bar under it, and offers calls that write to
 * either. The print calls append plain text and finish in ScrollToEnd, so the newest line is in
 * view after each of them. The bar has its own cycle: the constructor leaves it hidden,
 * ProgressStart shows it at zero, Progress moves it and its label, and ProgressEnd empties and
 * hides it again.
 */
#include "uFrameFloat_Terminal.h"

#include "uDM_Language.h"
#include "uFormat.h"
#include "uPalette.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor cTerminalGreen(0x90, 0xEE, 0x90); // light green

// "Courier New" where it is installed, else the system's fixed-width font (DejaVu Sans Mono
// on the Linux desktops we ship for).
QFont TerminalFont() {
    QFont font(QStringLiteral("Courier New"));
    if (!QFontDatabase::hasFamily(font.family()))
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Size and hint are set after the choice of family, so they hold for the fallback font too.
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(12);
    return font;
}

} // namespace

// The first test also keeps a zero maximum out of the division. With aMax 200 and aValue 50 the
// result is 25; with aMax 0 it is 0 whatever the value.
double TerminalPercentage(std::int64_t aMax, std::int64_t aValue) {
    if (aMax < 1 || aValue < 1)
        return 0;
    if (aValue < aMax)
        return std::clamp(static_cast<double>(aValue) / static_cast<double>(aMax) * 100.0, 0.0, 100.0);
    return 100;
}

TFrameFloat_Terminal::TFrameFloat_Terminal(QWidget* aOwner, const QString& aName, const QString& aIniFilename)
    : TFrameFloatCustom(aOwner, aName, aIniFilename) {
    rectBackground->setStyleSheet(
        QStringLiteral("#rectBackground { background: black; border-radius: 8px; }"));
    rectTitle->setStyleSheet(QStringLiteral(
        "#rectTitle { background: black; border-top-left-radius: 8px; border-top-right-radius: 8px; }"));
    lblTitle->setStyleSheet(
        QStringLiteral("color: %1; font-size: 18px;").arg(CssColor(TPalette::LabelActive)));
    lblTitle->setText(QStringLiteral("TERMINAL"));
    // The title bar's buttons would be dark on the black bar.
    layoutButtons->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; }").arg(CssColor(TPalette::LabelActive)));

    auto* page = new QVBoxLayout(tiFullSize);
    page->setContentsMargins(4, 0, 4, 4);
    page->setSpacing(0);
    memoTerminal = new QPlainTextEdit(tiFullSize);
    memoTerminal->setObjectName(QStringLiteral("memoTerminal"));
    memoTerminal->setReadOnly(true);
    memoTerminal->setFrameShape(QFrame::NoFrame);
    memoTerminal->setFont(TerminalFont());
    // The palette is changed in a copy, which takes effect only once it is set on the memo again.
    QPalette palette = memoTerminal->palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, cTerminalGreen);
    memoTerminal->setPalette(palette);
    memoTerminal->viewport()->setAutoFillBackground(true);
    page->addWidget(memoTerminal, 1);

    ProgressBar = new QProgressBar(tiFullSize);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setFixedHeight(19);
    ProgressBar->setRange(0, 100);
    // The bar's own text is off because lblPercentage, laid over it, shows the message together
    // with the percentage.
    ProgressBar->setTextVisible(false);
    ProgressBar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; }"
                                              "QProgressBar::chunk { background: %2; }")
                                   .arg(CssColor(TPalette::DarkText), CssColor(TPalette::ActiveGreen)));
    page->addWidget(ProgressBar);
    lblPercentage = new QLabel(ProgressBar);
    lblPercentage->setAlignment(Qt::AlignCenter);
    // Messages come from callers, so a "<" in one must show as typed and not be read as markup.
    lblPercentage->setTextFormat(Qt::PlainText);
    lblPercentage->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(CssColor(TPalette::LabelActive)));
    lblPercentage->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* onBar = new QHBoxLayout(ProgressBar);
    onBar->setContentsMargins(0, 0, 0, 0);
    onBar->addWidget(lblPercentage);

    memoTerminal->clear();
    // Hides the bar explicitly, so it stays hidden when the window is shown, until ProgressStart.
    ProgressEnd();
}

// The base runs first, so that whatever it puts in these four fields is replaced by the terminal's
// own sizes.
void TFrameFloat_Terminal::SetDefaultDimensions() {
    TFrameFloatCustom::SetDefaultDimensions();
    fMinWidth = 300;
    fMinHeight = 555;
    fDefMaxHeight = 560;
    fDefMinHeight = 230;
}

// Moving the cursor also drops a selection the user has made in the text.
void TFrameFloat_Terminal::ScrollToEnd() {
    memoTerminal->moveCursor(QTextCursor::End);
    memoTerminal->verticalScrollBar()->setValue(memoTerminal->verticalScrollBar()->maximum());
}

TFrameFloat_Terminal& TFrameFloat_Terminal::Print(const QString& aMessage) {
    memoTerminal->appendPlainText(aMessage);
    ScrollToEnd();
    return *this;
}

TFrameFloat_Terminal& TFrameFloat_Terminal::PrintHdr(const QString& aText) {
    memoTerminal->appendPlainText(aText);
    // "Area" gets "----" under it. The length is counted in UTF-16 units, and an empty text gives
    // two empty lines.
    memoTerminal->appendPlainText(QString(aText.size(), u'-'));
    ScrollToEnd();
    return *this;
}

TFrameFloat_Terminal& TFrameFloat_Terminal::PrintCRLF() {
    // A line holding only the line break: an empty line between blocks.
    memoTerminal->appendPlainText(QString());
    ScrollToEnd();
    return *this;
}

void TFrameFloat_Terminal::ProgressStart() {
    ProgressBar->setValue(0);
    lblPercentage->clear();
    ProgressBar->show();
}

void TFrameFloat_Terminal::Progress(const QString& aMessage, std::int64_t aMax, std::int64_t aValue) {
    const double percentage = TerminalPercentage(aMax, aValue);
    // The bar takes whole steps, so the share is rounded: 249 of 250 is 99.6 and already fills it
    // to 100.
    ProgressBar->setValue(static_cast<int>(std::lround(percentage)));
    lblPercentage->setText(Format(QStringLiteral("%s: %.0f%%"), {aMessage, percentage}));
}

void TFrameFloat_Terminal::ProgressEnd() {
    ProgressBar->setValue(0);
    lblPercentage->clear();
    ProgressBar->hide();
}
