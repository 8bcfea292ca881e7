/*
 * Imports a list of route files one after another, driven by a timer on the main thread. Display
 * starts the first file; StartFile makes a worker whose thread fills a route, and tmrProgressTimer
 * polls that worker until it has finished. A route that was read waits in fPendingRoute for one
 * tick before SavePendingRoute hands it to the collection, while a failed one goes to
 * RecordFailure. Both paths meet in CompleteFile, which starts the next file or switches to the
 * result page. fFileNumber counts the files started, and fRunning keeps the dialog open until the
 * last one is done.
 */
#include "uDlgImportRoutes.h"

#include "uFormat.h"
#include "uLogging.h"
#include "uRoute.h"
#include "uRouteUiSettings.h"
#include "uRoutes.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// --- The worker ----------------------------------------------------------------------------

// The route is made here, on the main thread, so that its objects belong to that thread; the
// worker only fills it.
TDlgImportRoutes::TRouteImportThread::TRouteImportThread(const QString& aFilename)
    : fFilename(aFilename), fRoute(std::make_unique<TRoute>()) {}

// Blocks until the import has returned, since nothing here cuts it short. Destroying a std::thread
// that is still joinable would end the program, and Execute writes to the members up to its last
// line.
TDlgImportRoutes::TRouteImportThread::~TRouteImportThread() {
    if (fThread.joinable())
        fThread.join();
}

void TDlgImportRoutes::TRouteImportThread::Start() {
    // Start may run only once per object: assigning to fThread while it is still joinable would
    // end the program.
    fThread = std::thread([this] { Execute(); });
}

void TDlgImportRoutes::TRouteImportThread::Execute() {
    // The route sits in a local while it is filled and goes back to fRoute afterwards, whether or
    // not the import worked.
    std::unique_ptr<TRoute> route = std::move(fRoute);
    route->OnImportRoute_Progress = [this](TObject*, TRoute*, int32_t aCount, int32_t aPosition) {
        // For a route of 250 points the call for position 1 stores 250, and the later calls only
        // move the position on.
        if (aPosition == 1)
            fPointCount.exchange(aCount, std::memory_order_acq_rel);
        fProcessedPoints.exchange(aPosition, std::memory_order_acq_rel);
    };
    bool ok = false;
    // An exception that leaves a thread function ends the program, so it is caught here and kept
    // as text for the main thread to log. In that case ok stays false and the file counts as
    // failed.
    try {
        ok = route->Import(fFilename);
    } catch (const std::exception& e) {
        fFatalException = QString::fromUtf8(e.what());
    } catch (...) {
        fFatalException = QStringLiteral("unknown exception");
    }
    // The callback captures this worker, and the route outlives it once the dialog has taken it,
    // so the callback is cleared before the route is handed over.
    route->OnImportRoute_Progress = nullptr;
    if (!ok) {
        // Copied out of the route because TakeRoute gives no route for a failed import, while the
        // dialog still needs the reason and the title.
        fImportError = route->ImportError();
        fFailedRouteTitle = route->Title();
    }
    // A failed route is freed by the main thread, which made it.
    fSucceeded = ok;
    fRoute = std::move(route);
    // This has to stay the last write: the release store pairs with the acquire load in
    // Finished(), so a reader that sees true also sees the results written above.
    fFinished.store(true, std::memory_order_release);
}

void TDlgImportRoutes::TRouteImportThread::ReadProgress(int32_t& aCount, int32_t& aPosition) const {
    aCount = fPointCount.load(std::memory_order_acquire);
    aPosition = fProcessedPoints.load(std::memory_order_acquire);
}

// Joins first, so that nothing is read while Execute may still be writing. After a failure the
// route stays in fRoute and is freed with this object. A second call after a success gives null,
// because the route has been moved out.
std::unique_ptr<TRoute> TDlgImportRoutes::TRouteImportThread::TakeRoute() {
    if (fThread.joinable())
        fThread.join();
    if (!fSucceeded)
        return nullptr;
    return std::move(fRoute);
}

// --- The dialog ----------------------------------------------------------------------------

TDlgImportRoutes::TDlgImportRoutes(QWidget* aOwner, TRoutes* aRoutes, const QStringList& aFiles)
    : TDlgCustom(aOwner, 472, 284), fRoutes(aRoutes), fFiles(aFiles) {
    setObjectName(QStringLiteral("DlgImportRoutes"));
    setWindowTitle(RouteText("Routes importeren"));
    lblTitle->setText(RouteText("Routes importeren"));

    layoutProgress = new QWidget(rectBackground);
    auto* pv = new QVBoxLayout(layoutProgress);
    lblFile = new QLabel(layoutProgress);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setWordWrap(true);
    // Room for "Bestand %d van %d" and the name below it.
    lblFile->setMinimumHeight(2 * lblFile->fontMetrics().lineSpacing() + 4);
    pbFiles = new QProgressBar(layoutProgress);
    pbFiles->setObjectName(QStringLiteral("pbFiles"));
    pbFiles->setTextVisible(false);
    lblPointStatus = new QLabel(layoutProgress);
    lblPointStatus->setObjectName(QStringLiteral("lblPointStatus"));
    pbPoints = new QProgressBar(layoutProgress);
    pbPoints->setObjectName(QStringLiteral("pbPoints"));
    pbPoints->setTextVisible(false);
    for (QWidget* w : std::initializer_list<QWidget*>{lblFile, pbFiles, lblPointStatus, pbPoints})
        pv->addWidget(w);
    pv->addStretch(1);
    rectBackgroundLayout->addWidget(layoutProgress);

    // Takes the place of layoutProgress at the end: it stays hidden until CompleteFile swaps the
    // two.
    layoutResult = new QWidget(rectBackground);
    auto* rv = new QVBoxLayout(layoutResult);
    lblResult = new QLabel(layoutResult);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    memoFailures = new QPlainTextEdit(layoutResult);
    memoFailures->setObjectName(QStringLiteral("memoFailures"));
    memoFailures->setReadOnly(true);
    memoFailures->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    rv->addWidget(lblResult);
    rv->addWidget(memoFailures, 1);
    layoutResult->hide();
    rectBackgroundLayout->addWidget(layoutResult, 1);

    tmrProgress = new QTimer(this);
    // Ten polls a second at most. The timer is started in Display, after the first file has its
    // worker.
    tmrProgress->setInterval(100);
    connect(tmrProgress, &QTimer::timeout, this, [this] { tmrProgressTimer(); });
}

// Deleting the dialog during an import blocks the main thread until the current file has been
// read. The files after it are not started, and a route still waiting in fPendingRoute is freed
// unsaved.
TDlgImportRoutes::~TDlgImportRoutes() {
    tmrProgress->stop();
    fWorker.reset(); // waits for it
}

TDlgImportRoutes* TDlgImportRoutes::Import(QWidget* aOwner, TRoutes* aRoutes, const QStringList& aFiles,
                                           TImportDone aDone) {
    if (aFiles.isEmpty()) {
        if (aDone)
            aDone(QUuid());
        return nullptr;
    }
    auto* dialog = new TDlgImportRoutes(aOwner, aRoutes, aFiles);
    dialog->ShowAsync([dialog, aDone](TModalResult) {
        if (aDone)
            aDone(dialog->LastImportedRouteID());
    });
    return dialog;
}

void TDlgImportRoutes::Display() {
    TDlgCustom::Display();
    if (fStarted)
        return; // a re-translation while shown starts nothing again
    fStarted = true;
    fRunning = true;
    // There is no way out by button until CompleteFile gives both back.
    btnOK->setEnabled(false);
    layoutClose->setVisible(false);
    // This must be set before StartFile, which looks at the visibility of this bar to choose
    // between the numbered text and the bare file name.
    pbFiles->setVisible(fFiles.size() > 1);
    pbFiles->setRange(0, static_cast<int>(fFiles.size()));
    pbFiles->setValue(0);
    StartFile();
    tmrProgress->start();
}

void TDlgImportRoutes::done(int aResult) {
    // The request is dropped, not kept for later: the user closes the dialog again once the result
    // page is shown.
    if (fRunning)
        return;
    TDlgCustom::done(aResult);
}

void TDlgImportRoutes::closeEvent(QCloseEvent* aEvent) {
    if (fRunning) {
        aEvent->ignore();
        return;
    }
    TDlgCustom::closeEvent(aEvent);
}

// StartFile has already raised fFileNumber, so the current file lies one place before it:
// fFileNumber 2 means index 1. Before the first file the answer is empty.
QString TDlgImportRoutes::CurrentFile() const {
    return fFileNumber > 0 ? fFiles.at(fFileNumber - 1) : QString();
}

// Needs fFileNumber below the number of files, because at() requires a valid index. Import turns
// away an empty list, and CompleteFile checks before it calls.
void TDlgImportRoutes::StartFile() {
    const QString file = fFiles.at(fFileNumber);
    ++fFileNumber;
    const QString name = QFileInfo(file).fileName();
    // isVisibleTo tells whether the bar would show along with the dialog, so the answer is right
    // even when the dialog itself is not on screen yet. The second of three files gives "Bestand 2
    // van 3" with the name below it.
    if (pbFiles->isVisibleTo(this))
        lblFile->setText(
            Format(RouteText("Bestand %d van %d"), {fFileNumber, static_cast<int>(fFiles.size())}) + u'\n' +
            name);
    else
        lblFile->setText(name);
    // A provisional range, replaced by the real point count as soon as tmrProgressTimer sees a
    // position above 0.
    pbPoints->setRange(0, 100);
    pbPoints->setValue(0);
    const bool kmz = QFileInfo(file).suffix().compare(QStringLiteral("KMZ"), Qt::CaseInsensitive) == 0;
    lblPointStatus->setText(RouteText(kmz ? "Uitpakken..." : "Bestand lezen..."));
    fWorker = std::make_unique<TRouteImportThread>(file);
    fWorker->Start();
}

void TDlgImportRoutes::tmrProgressTimer() {
    // Second step for a file that was read: the previous tick only showed "Opslaan...", and
    // returning to the event loop in between let that text be painted before the save occupies the
    // main thread.
    if (fPendingRoute) {
        SavePendingRoute();
        CompleteFile();
        return;
    }
    if (!fWorker)
        return;
    int32_t count = 0;
    int32_t position = 0;
    fWorker->ReadProgress(count, position);
    // Position 0 means that no point has been reported yet, so the text set by StartFile stays. An
    // unchanged position needs no repaint.
    if (position > 0 && position != pbPoints->value()) {
        pbPoints->setRange(0, count);
        pbPoints->setValue(position);
        lblPointStatus->setText(Format(RouteText("%d van %d punten"), {position, count}));
    }
    if (!fWorker->Finished())
        return;
    if (!fWorker->FatalException().isEmpty())
        LogError(Format(QStringLiteral("Unexpected error importing %s: %s"),
                        {CurrentFile(), fWorker->FatalException()}));
    // The failure text must be built before the worker is reset below, since the error and the
    // title are references into the worker.
    fPendingRoute = fWorker->TakeRoute();
    QString failure;
    if (!fPendingRoute)
        failure = DescribeImportError(fWorker->ImportError(), fWorker->FailedRouteTitle());
    fWorker.reset();
    if (fPendingRoute) {
        const int points = fPendingRoute->RoutePoints() ? fPendingRoute->RoutePoints()->Count() : 0;
        pbPoints->setRange(0, points);
        pbPoints->setValue(points);
        lblPointStatus->setText(RouteText("Opslaan..."));
        return;
    }
    RecordFailure(failure);
    CompleteFile();
}

void TDlgImportRoutes::SavePendingRoute() {
    // Emptying fPendingRoute first means that the next tick cannot save the same route again, even
    // when the save fails.
    std::unique_ptr<TRoute> route = std::move(fPendingRoute);
    const QString file = CurrentFile();
    try {
        if (!fRoutes)
            throw EQuillError("no route collection");
        if (route->Title().isEmpty())
            route->SetTitle(RouteText("Geimporteerde route"));
        TWaypoints* waypoints = route->Waypoints();
        if (!waypoints || waypoints->IsEmpty())
            throw EQuillError("the route has no waypoints");
        // The names in the file for the two ends are replaced; the waypoints between them keep
        // theirs.
        waypoints->First()->SetName(RouteText("Vertrek punt"));
        waypoints->Last()->SetName(RouteText("Bestemming"));
        TRoute* saved = fRoutes->SaveImportedRoute(std::move(route));
        // Set only after a successful save, so a later file that fails leaves the id of the last
        // good one in place.
        fLastImportedRouteID = saved->GUID();
        ++fImportedCount;
        Log(Format(QStringLiteral("Imported %s: %s"), {QFileInfo(file).suffix().toUpper(), file}),
            TLogLevel::llInfo);
    } catch (const std::exception& e) {
        // A failed save counts as a failed file, and the caller goes on with the next one. An
        // exception let through here would leave a slot called by Qt, which Qt does not support.
        LogError(Format(QStringLiteral("Unable to save imported route %s: %s"),
                        {file, QString::fromUtf8(e.what())}));
        RecordFailure(RouteText("De route kon niet worden opgeslagen."));
    }
}

// Writes the file name and the reason on lines of their own, with a blank line before each entry
// but the first. Uses CurrentFile, so it must run before CompleteFile moves on to the next file.
void TDlgImportRoutes::RecordFailure(const QString& aReason) {
    if (!memoFailures->document()->isEmpty())
        memoFailures->appendPlainText(QString());
    memoFailures->appendPlainText(QFileInfo(CurrentFile()).fileName());
    memoFailures->appendPlainText(aReason);
}

void TDlgImportRoutes::CompleteFile() {
    pbFiles->setValue(fFileNumber);
    // With 3 files, fFileNumber 1 and 2 lead to another start, and 3 falls through to the result
    // page.
    if (fFileNumber < fFiles.size()) {
        StartFile();
        return;
    }
    tmrProgress->stop();
    // Has to be cleared before the user can leave, as done and closeEvent refuse while it is set.
    fRunning = false;
    layoutProgress->hide();
    layoutResult->show();
    // The inner text fills the %s: 2 of 3 files give "2 van 3 bestanden geimporteerd".
    lblResult->setText(
        Format(RouteText("%s bestanden geimporteerd"),
               {Format(QStringLiteral("%d van %d"), {fImportedCount, static_cast<int>(fFiles.size())})}));
    // The memo doubles as the record of failures: when it is empty, each file was imported and
    // there is nothing to show.
    memoFailures->setVisible(!memoFailures->document()->isEmpty());
    btnOK->setEnabled(true);
    layoutClose->setVisible(true);
}

QString TDlgImportRoutes::DescribeImportError(const TRouteImportError& aError,
                                              const QString& aFailedRouteTitle) {
    using K = TRouteImportErrorKind;
    switch (aError.Kind) {
    case K::rieFileNotFound:
        return RouteText("Bestand niet gevonden");
    case K::rieUnsupportedFormat:
        return RouteText("Het bestandsformaat wordt niet ondersteund.");
    case K::rieReadFailed:
        return RouteText("Het bestand kon niet worden gelezen.");
    case K::rieInvalidKMZ:
        return RouteText("Het KMZ-bestand kon niet als archief worden geopend.");
    case K::rieKMLMissing:
        return RouteText("Het KMZ-bestand bevat geen KML-bestand.");
    case K::rieKMLNotFirst:
        return RouteText("Het KML-bestand staat niet als eerste in het KMZ-archief.");
    case K::rieNoRoute:
        return RouteText("Geen herkenbare route of track gevonden.");
    case K::rieNoPoints:
        // The title is quoted only when the route had one, which avoids a sentence with empty
        // quotation marks.
        return aFailedRouteTitle.isEmpty()
                   ? RouteText("De route bevat geen routepunten.")
                   : Format(RouteText("De route \"%s\" bevat geen routepunten."), {aFailedRouteTitle});
    case K::rieTooFewPoints:
        return RouteText("De route bevat maar 1 punt. Er zijn minstens twee punten nodig.");
    case K::rieInvalidPoint:
        return Format(RouteText("Routepunt %d bevat ongeldige coördinaten."), {aError.PointIndex});
    case K::rieTooLarge:
        return RouteText("Het bestand is te groot om als route te lezen.");
    case K::rieInvalidXML:
        return RouteText("Het bestand is geen geldig XML-document.");
    // These kinds have no reason of their own and end at the general text below. Without a default
    // label, a compiler can warn when a new kind is not handled here.
    case K::rieNone:
    case K::rieUnknown:
        break;
    }
    return RouteText("Het bestand kon niet worden geïmporteerd.");
}
