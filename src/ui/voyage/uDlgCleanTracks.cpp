/*
 * Repairs the stored tracks once per dialog on a worker thread and then turns from a progress page
 * to a results page. Start hands over the tracks and opens the dialog; the first Display creates
 * the worker, whose callbacks arrive in DoCleanProgress and DoCleanFinished. The worker pointer is
 * also the state: while fCleanThread is set, Cleaning() is true and done() refuses to close.
 * DoCleanFinished takes the results out of the worker before freeing it, and fResultFiles then
 * feeds DisplayResults, also when the dialog is displayed again later.
 */
#include "uDlgCleanTracks.h"

#include "uCleanTracksThread.h"
#include "uDM_Language.h"
#include "uGuardedCall.h"
#include "uPalette.h"
#include "uTracks.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// All sizes follow from aSize: at 96 the pen is 9.6 wide and the check mark runs from about (27,
// 50) through (42, 65) to (71, 33). The disc stays one pixel inside the pixmap, which leaves room
// for its antialiased edge.
QPixmap CleanTracksImage(int aSize) {
    QPixmap pixmap(aSize, aSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = aSize;
    painter.setPen(Qt::NoPen);
    painter.setBrush(TPalette::ConfirmFill);
    painter.drawEllipse(QRectF(1, 1, s - 2, s - 2));
    painter.setPen(QPen(Qt::white, s / 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(
        QPolygonF({QPointF(s * 0.28, s * 0.52), QPointF(s * 0.44, s * 0.68), QPointF(s * 0.74, s * 0.34)}));
    return pixmap;
}

TDlgCleanTracks::TDlgCleanTracks(QWidget* aOwner) : TDlgCustom(aOwner, 480, 320) {
    setObjectName(QStringLiteral("DlgCleanTracks"));
    tcMain = new QStackedWidget(rectBackground);

    tiCleaning = new QWidget(tcMain);
    auto* cleaning = new QVBoxLayout(tiCleaning);
    cleaning->setContentsMargins(0, 0, 0, 0);
    cleaning->addStretch(1);
    ProgressBar = new QProgressBar(tiCleaning);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    ProgressBar->setFixedHeight(12);
    cleaning->addWidget(ProgressBar);
    lblFilename = new QLabel(tiCleaning);
    lblFilename->setObjectName(QStringLiteral("lblFilename"));
    // Plain text keeps a file name with markup characters in it from being shown as rich text.
    lblFilename->setTextFormat(Qt::PlainText);
    lblFilename->setAlignment(Qt::AlignCenter);
    lblFilename->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::TitleText)));
    cleaning->addWidget(lblFilename);
    cleaning->addStretch(1);

    tiResults = new QWidget(tcMain);
    auto* results = new QVBoxLayout(tiResults);
    results->setContentsMargins(0, 0, 0, 0);
    imgClean = new QLabel(tiResults);
    imgClean->setObjectName(QStringLiteral("imgClean"));
    imgClean->setAlignment(Qt::AlignCenter);
    imgClean->setPixmap(CleanTracksImage(96));
    results->addWidget(imgClean, 1);
    memoResults = new QPlainTextEdit(tiResults);
    memoResults->setObjectName(QStringLiteral("memoResults"));
    memoResults->setReadOnly(true);
    memoResults->setFrameShape(QFrame::NoFrame);
    memoResults->setStyleSheet(
        QStringLiteral("color: %1; background: white;").arg(CssColor(TPalette::TitleText)));
    results->addWidget(memoResults, 1);

    tcMain->addWidget(tiCleaning);
    tcMain->addWidget(tiResults);
    rectBackgroundLayout->addWidget(tcMain, 1);
}

TDlgCleanTracks::~TDlgCleanTracks() {
    // Only reached while cleaning when the owner goes with the dialog: the walk stops after
    // its current track, and its queued events are dropped with it.
    fCleanThread.reset();
}

TDlgCleanTracks* TDlgCleanTracks::Start(TTracks* aTracks, QWidget* aOwner, std::function<void()> aOnClosed) {
    auto* dialog = new TDlgCleanTracks(aOwner);
    // Must come before ShowAsync: the first Display gives fTracks to the worker and takes the
    // bar's range from it.
    dialog->SetTracks(aTracks);
    dialog->ShowAsync([onClosed = std::move(aOnClosed)](TModalResult) {
        if (onClosed)
            onClosed();
    });
    return dialog;
}

void TDlgCleanTracks::Display() {
    TDlgCustom::Display();
    // Shown again (a new language): the texts only; the repair runs once.
    if (fStarted) {
        // The title depends on the phase. After the repair DisplayResults builds it again from
        // fResultFiles, so nothing is asked of the worker, which is gone by then.
        if (Cleaning())
            lblTitle->setText(InlineText(QStringLiteral("Schoon de tracks")));
        else
            DisplayResults();
        return;
    }
    // Set before the worker starts, so that a further Display takes the branch above and cannot
    // start a second one.
    fStarted = true;
    lblTitle->setText(InlineText(QStringLiteral("Schoon de tracks")));
    lblFilename->clear();
    ProgressBar->setValue(0);
    // A first range only; each progress call brings its own maximum. With no tracks the range is 0
    // to 0, which Qt shows as a busy bar.
    if (fTracks)
        ProgressBar->setMaximum(fTracks->Tracks().Count());
    imgClean->hide();
    memoResults->hide();
    memoResults->clear();
    layoutClose->hide();
    btnOK->setEnabled(false);
    tcMain->setCurrentWidget(tiCleaning);
    fCleanedFiles = std::make_unique<QStringList>();
    fCleanThread = std::make_unique<TCleanTracksThread>(fTracks);
    // Both callbacks are in place before Start, so the first event already finds its handler.
    fCleanThread->SetOnThreadProgress(
        [this](TObject* aSender, int aValue, int aMax, const QString& aFilename) {
            DoCleanProgress(aSender, aValue, aMax, aFilename);
        });
    fCleanThread->SetOnThreadFinished([this](TObject* aSender) { DoCleanFinished(aSender); });
    fCleanThread->Start();
}

void TDlgCleanTracks::DoCleanProgress(TObject*, int aValue, int aMax, const QString& aFilename) {
    // The range goes first, because QProgressBar ignores a value that lies outside it.
    ProgressBar->setMaximum(aMax);
    ProgressBar->setValue(aValue);
    lblFilename->setText(aFilename);
}

void TDlgCleanTracks::DoCleanFinished(TObject*) {
    // Without a worker there is nothing left to collect, so a second finish call does nothing.
    if (!fCleanThread)
        return;
    if (fCleanedFiles)
        *fCleanedFiles = fCleanThread->CleanedFiles();
    // The worker must have ended before its repaired tracks are read below and before it is
    // destroyed.
    fCleanThread->WaitFor();
    // The listed tracks follow their repaired files here, on the main thread.
    if (fTracks)
        RunLogged("TDlgCleanTracks.DoCleanFinished",
                  [&] { ApplyCleanedTracks(*fTracks, fCleanThread->CleanedTracks()); });
    // From here Cleaning() is false and the dialog can close. It has to follow the last use of
    // CleanedTracks.
    fCleanThread.reset();
    fResultFiles = fCleanedFiles ? *fCleanedFiles : QStringList();
    DisplayResults();
    fCleanedFiles.reset();
    btnOK->setEnabled(true);
    btnOK->setFocus();
}

void TDlgCleanTracks::DisplayResults() {
    // The count picks both the title and the widget: 0 shows the picture, 1 the singular title
    // with one line, 3 the plural title with three lines.
    const int count = static_cast<int>(fResultFiles.size());
    if (count == 0)
        lblTitle->setText(InlineText(QStringLiteral("Alle tracks zijn gezond")));
    else if (count == 1)
        lblTitle->setText(InlineText(QStringLiteral("Deze track is opgeschoond")));
    else
        lblTitle->setText(InlineText(QStringLiteral("Deze tracks zijn opgeschoond")));
    imgClean->setVisible(count == 0);
    memoResults->setVisible(count > 0);
    memoResults->setPlainText(fResultFiles.join(QLatin1Char('\n')));
    tcMain->setCurrentWidget(tiResults);
}

void TDlgCleanTracks::done(int aResult) {
    if (Cleaning())
        return;
    TDlgCustom::done(aResult);
}
