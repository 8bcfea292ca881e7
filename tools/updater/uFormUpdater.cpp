/*
 * Shows the progress of an update run and keeps the program alive until that run is over.
 * RunWithWindow starts the run on a worker thread, and its stage and failure reports come back as
 * queued calls to ShowStage and ShowFailure, so widgets are touched only on the GUI thread. A
 * failure is final for the display: it sets fFailed, which blocks later stage changes and holds
 * the window open. The event loop ends through one condition, tested both when the run ends and
 * when the window is closed.
 */
#include "uFormUpdater.h"

#include "QfmxVersion.h"
#include "uDM_Language.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

const QString cWindowTitle = QStringLiteral("QuillmereFMX bijwerken");
const QString cTitle = QStringLiteral("QuillmereFMX wordt bijgewerkt");
const QString cFailedTitle = QStringLiteral("De update is niet gelukt");
const QString cClose = QStringLiteral("Sluiten");

// ShowStage uses the enum value itself as a row number, so this order has to match the values of
// TUpdaterStage, counted from 0.
constexpr TUpdaterStage cStages[] = {TUpdaterStage::usWaiting, TUpdaterStage::usChecking,
                                     TUpdaterStage::usInstalling, TUpdaterStage::usRestarting};

// HexRgb leaves out the alpha byte, so 0xFF30B495 becomes "#30b495", a form style sheets accept.
QString Colour(unsigned aArgb) {
    return QColor::fromRgba(aArgb).name(QColor::HexRgb);
}

// A platform on which nobody can close a window.
bool NobodyToAnswer() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

} // namespace

TFormUpdater::TFormUpdater(QWidget* aParent) : QWidget(aParent) {
    // The texts are registered before InlineText asks for them; without a DM_Language this step is
    // skipped.
    for (const QString& text : {cWindowTitle, cTitle, cFailedTitle, cClose})
        if (DM_Language)
            DM_Language->InlineLexicon.DefineItem(text);
    setObjectName(QStringLiteral("FormUpdater"));
    setWindowTitle(InlineText(cWindowTitle));
    setWindowIcon(QIcon::fromTheme(QStringLiteral(QFMX_ICON_NAME)));
    // RunWithWindow keeps the window on its stack, and ShowFailure may show it again after a
    // close, so closing must only hide it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setStyleSheet(QStringLiteral("QWidget#FormUpdater { background: #FFFFFF; } QLabel { color: #424F78; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    lblTitle = new QLabel(InlineText(cTitle), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    layout->addWidget(lblTitle);

    auto* steps = new QGridLayout;
    steps->setHorizontalSpacing(10);
    steps->setVerticalSpacing(6);
    for (int i = 0; i < 4; ++i) {
        lblMarks[i] = new QLabel(this);
        lblMarks[i]->setObjectName(QStringLiteral("lblMark%1").arg(i));
        lblMarks[i]->setFixedWidth(20);
        lblMarks[i]->setAlignment(Qt::AlignCenter);
        lblSteps[i] = new QLabel(InlineText(TUpdaterRun::StageText(cStages[i])), this);
        lblSteps[i]->setObjectName(QStringLiteral("lblStep%1").arg(i));
        steps->addWidget(lblMarks[i], i, 0);
        steps->addWidget(lblSteps[i], i, 1);
        SetMark(i, QStringLiteral("○"), cToComeColour, false);
    }
    layout->addLayout(steps);

    barBusy = new QProgressBar(this);
    barBusy->setObjectName(QStringLiteral("barBusy"));
    // An empty range makes the bar a moving busy indicator, as the run reports stages and no
    // percentage.
    barBusy->setRange(0, 0);
    barBusy->setTextVisible(false);
    barBusy->setFixedHeight(6);
    layout->addWidget(barBusy);

    lblFailure = new QLabel(this);
    lblFailure->setObjectName(QStringLiteral("lblFailure"));
    lblFailure->setWordWrap(true);
    // Plain text keeps characters such as "<" in an error message from being read as markup.
    lblFailure->setTextFormat(Qt::PlainText);
    lblFailure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblFailure->setStyleSheet(QStringLiteral("color: %1;").arg(Colour(cFailedColour)));
    lblFailure->hide();
    layout->addWidget(lblFailure);

    btnClose = new QPushButton(InlineText(cClose), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->hide();
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
    layout->addWidget(btnClose, 0, Qt::AlignRight);

    setMinimumWidth(440);
    adjustSize();
}

void TFormUpdater::SetMark(int aIndex, const QString& aMark, unsigned aColour, bool aBold) {
    lblMarks[aIndex]->setText(aMark);
    lblMarks[aIndex]->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold; font-size: 16px;").arg(Colour(aColour)));
    QFont font = lblSteps[aIndex]->font();
    font.setBold(aBold);
    lblSteps[aIndex]->setFont(font);
    // Only a stage still to come has grey text; done, busy and failed rows share the dark colour,
    // and the mark alone tells them apart.
    lblSteps[aIndex]->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(aColour == cToComeColour ? Colour(cToComeColour) : QStringLiteral("#424F78")));
}

void TFormUpdater::ShowStage(TUpdaterStage aStage) {
    // A stage report arriving after the failure would otherwise paint over the failed mark.
    if (fFailed)
        return;
    fCurrent = static_cast<int>(aStage);
    // With fCurrent at 2, rows 0 and 1 are ticked, row 2 is busy and row 3 is still to come.
    for (int i = 0; i < 4; ++i) {
        if (i < fCurrent)
            SetMark(i, QStringLiteral("✓"), cDoneColour, false);
        else if (i == fCurrent)
            SetMark(i, QStringLiteral("●"), cBusyColour, true);
        else
            SetMark(i, QStringLiteral("○"), cToComeColour, false);
    }
}

void TFormUpdater::ShowFailure(const QString& aText) {
    fFailed = true;
    // fCurrent is still -1 when the run fails before its first stage; then no row is marked.
    if (fCurrent >= 0)
        SetMark(fCurrent, QStringLiteral("!"), cFailedColour, true);
    lblTitle->setText(InlineText(cFailedTitle));
    barBusy->hide();
    lblFailure->setText(aText);
    lblFailure->show();
    btnClose->show();
    adjustSize();
    // Closed earlier while the run went on, the window comes back with what failed.
    show();
    raise();
}

// The callback is queued because the window still counts as visible inside this event. By the time
// it runs the window is hidden, which the end condition in RunWithWindow relies on.
void TFormUpdater::closeEvent(QCloseEvent* aEvent) {
    aEvent->accept();
    if (OnClosed)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Tested again, since OnClosed can be cleared between the queueing and this call.
                if (OnClosed)
                    OnClosed();
            },
            Qt::QueuedConnection);
}

int TFormUpdater::RunWithWindow(TUpdaterRun& aRun) {
    // The run goes on when the user closes the window; the program ends with the run.
    QApplication::setQuitOnLastWindowClosed(false);
    TFormUpdater window;
    window.show();
    std::atomic<int> code{TUpdaterRun::ecInstallFailed};
    bool ended = false;
    const auto endWhenDone = [&] {
        // A successful run quits at once, even with the window open. After a failure the first
        // test, at the end of the run, finds the window visible and leaves the loop running;
        // closing the window then tests again and quits. Closing it during the run does nothing
        // here, as ended is still false.
        if (ended && (!window.Failed() || !window.isVisible() || NobodyToAnswer()))
            QCoreApplication::quit();
    };
    window.OnClosed = endWhenDone;
    std::thread worker([&] {
        code = aRun.Execute(
            [&window](const QString& aText) {
                std::fprintf(stderr, "%s\n", qPrintable(aText));
                // The text is captured by value, because the worker's string may be gone when the
                // GUI thread gets to this call.
                QMetaObject::invokeMethod(
                    &window, [&window, aText] { window.ShowFailure(aText); }, Qt::QueuedConnection);
            },
            [&window](TUpdaterStage aStage) {
                QMetaObject::invokeMethod(
                    &window, [&window, aStage] { window.ShowStage(aStage); }, Qt::QueuedConnection);
            });
        // Queued after every report of the run: the window has shown them all when it ends.
        QMetaObject::invokeMethod(
            &window,
            [&] {
                // Set and read on the GUI thread only, so unlike code it needs no atomic.
                ended = true;
                endWhenDone();
            },
            Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    // The worker's lambda refers to locals of this function and to aRun, so the thread must have
    // ended before they go.
    worker.join();
    // The callback refers to locals declared after the window, which are destroyed before it.
    window.OnClosed = nullptr;
    return code;
}
