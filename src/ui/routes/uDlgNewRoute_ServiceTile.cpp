/*
 * Draws one route service as a tile with a start button that works only after the service has
 * proved available and enabled. Display fills in the texts and the service, CheckServiceAvailable
 * asks the service on a pool thread, and ShowResult brings the answer to the screen on the main
 * thread. The tile and its task share a TProbe, held by shared pointers so that it outlives
 * whichever ends first. Its lock guards both flags, and the destructor uses them to hold back a
 * late result and to wait for the task.
 */
#include "uDlgNewRoute_ServiceTile.h"

#include "uConnectivityUtils.h"
#include "uDM_Language.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uPalette.h"
#include "uRoutingService.h"
#include "uRoutingService_Manual.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

#include <condition_variable>
#include <mutex>

// What the tile and its probe task share: the mark the tile sets when it goes, and whether
// the task has ended (the tile's destructor waits for that).
struct TServiceTile::TProbe {
    // Guards TerminateTask and Running, which the main thread and the pool thread both use.
    std::mutex Lock;
    std::condition_variable Ended;
    bool TerminateTask = false;
    // True from the start, not from the moment the task begins, so a task still waiting for a pool
    // thread also counts as running.
    bool Running = true;
};

TServiceTile::TServiceTile(QWidget* aOwner) : QFrame(aOwner) {
    setFixedSize(230, 230);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(5, 5, 5, 5);
    rectMain = new QFrame(this);
    rectMain->setObjectName(QStringLiteral("rectMain"));
    rectMain->setStyleSheet(QStringLiteral("#rectMain { background: white; border-radius: 6px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(rectMain);
    shadow->setOffset(1.5, 1.5);
    shadow->setBlurRadius(5);
    shadow->setColor(TPalette::TileShadow);
    rectMain->setGraphicsEffect(shadow);
    outer->addWidget(rectMain);

    auto* layout = new QVBoxLayout(rectMain);
    layout->setContentsMargins(12, 10, 12, 12);
    lblTitle = new QLabel(rectMain);
    lblTitle->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px; color: %1;")
                                .arg(CssColor(TPalette::ServiceTitleText)));
    layout->addWidget(lblTitle);
    layoutServiceDetails = new QWidget(rectMain);
    auto* details = new QHBoxLayout(layoutServiceDetails);
    details->setContentsMargins(0, 0, 0, 0);
    imgServiceImage = new QLabel(layoutServiceDetails);
    imgServiceImage->setFixedSize(32, 32);
    imgServiceImage->setScaledContents(true);
    lblServiceTitle = new QLabel(layoutServiceDetails);
    details->addWidget(imgServiceImage);
    details->addWidget(lblServiceTitle, 1);
    layout->addWidget(layoutServiceDetails);
    lblDescription = new QLabel(rectMain);
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(lblDescription, 1);

    auto* bottom = new QHBoxLayout();
    btnStart = new QPushButton(InlineText(QStringLiteral("Start")), rectMain);
    btnStart->setObjectName(QStringLiteral("pro_btnroundrect_green"));
    btnStart->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border-radius: 14px; padding: 6px 18px; }"
                       "QPushButton:disabled { background: %2; color: %3; }")
            .arg(CssColor(TPalette::ServiceFill), CssColor(TPalette::ServiceFillDisabled),
                 CssColor(TPalette::ServiceTextDisabled)));
    aniIndicator = new QProgressBar(rectMain);
    aniIndicator->setRange(0, 0); // runs while the probe does
    aniIndicator->setFixedWidth(40);
    aniIndicator->setTextVisible(false);
    bottom->addWidget(btnStart, 1);
    bottom->addWidget(aniIndicator);
    layout->addLayout(bottom);

    rectWarning = new QFrame(rectMain);
    rectWarning->setObjectName(QStringLiteral("rectWarning"));
    rectWarning->setStyleSheet(
        QStringLiteral("#rectWarning { background: rgba(255, 236, 200, 179); border-radius: 4px; }"));
    auto* warning = new QVBoxLayout(rectWarning);
    lblWarning = new QLabel(rectWarning);
    lblWarning->setWordWrap(true);
    lblWarning->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::ServiceWarningText)));
    warning->addWidget(lblWarning);
    // Inserted at place 1, so the warning appears right below the title although it is made last.
    layout->insertWidget(1, rectWarning);

    // The handler gets the button, not the tile, because the service is attached to the button as
    // a property.
    connect(btnStart, &QPushButton::clicked, this, [this] {
        if (fOnStart)
            fOnStart(btnStart);
    });
    aniIndicator->hide();
    rectWarning->hide();
    btnStart->setEnabled(false);
}

// Without a probe there is nothing to wait for. Otherwise the mark is set under the lock, so the
// task either sees it and queues no result, or has queued one that finds the mark later.
TServiceTile::~TServiceTile() {
    const std::shared_ptr<TProbe> probe = fProbe;
    if (!probe)
        return;
    std::unique_lock lock(probe->Lock);
    probe->TerminateTask = true;
    if (probe->Running) {
        TConnectivityUtils::CancelRequest(); // the probe returns quickly
        // The wait gives up the lock while it sleeps, which the task needs in order to clear
        // Running. The condition is tested again after each wake-up, so a spurious one does no
        // harm.
        probe->Ended.wait(lock, [&] { return !probe->Running; });
    }
}

bool TServiceTile::Checking() const {
    if (!fProbe)
        return false;
    std::lock_guard lock(fProbe->Lock);
    return fProbe->Running;
}

// Sets up the tile for a service but does not check it: the button stays disabled until
// CheckServiceAvailable has led to a ShowResult.
void TServiceTile::Display(const QString& aTitle, const QString& aDescription, TRouteService* aService,
                           bool aShowServiceDetails) {
    fService = aService;
    btnStart->setProperty("TagObject", QVariant::fromValue(static_cast<void*>(aService)));
    lblTitle->setText(aTitle);
    lblDescription->setText(aDescription);
    layoutServiceDetails->setVisible(aShowServiceDetails);
    if (aShowServiceDetails && aService) {
        const bool manual = dynamic_cast<TRouteService_Manual*>(aService) != nullptr;
        // The manual service shows only its picture, centred; another service shows its picture on
        // the left with the name beside it.
        lblServiceTitle->setVisible(!manual);
        auto* details = static_cast<QHBoxLayout*>(layoutServiceDetails->layout());
        details->setAlignment(imgServiceImage, manual ? Qt::AlignHCenter : Qt::AlignLeft);
        lblServiceTitle->setText(aService->DisplayName());
        imgServiceImage->setPixmap(QPixmap::fromImage(aService->Bitmap()));
    }
    btnStart->setEnabled(false);
    rectWarning->hide();
}

void TServiceTile::CheckServiceAvailable() {
    // One check at a time. After an earlier check has ended a new one may start, with a fresh
    // TProbe.
    if (!fService || Checking())
        return;
    aniIndicator->setEnabled(true);
    aniIndicator->show();
    auto probe = std::make_shared<TProbe>();
    fProbe = probe;
    QPointer<TServiceTile> self(this);
    // Copied so that the task works with the service alone and never touches the tile from the
    // pool thread.
    TRouteService* service = fService;
    QThreadPool::globalInstance()->start([probe, self, service] {
        bool available = false;
        RunLogged("TServiceTile.CheckServiceAvailable", [&] { available = service->IsAvailable(); });
        // Held from here to the end of the task, so the destructor cannot set its mark between the
        // test and the clearing of Running.
        std::lock_guard lock(probe->Lock);
        if (!probe->TerminateTask) {
            // Queued, never waited for: the main thread may be destroying the tile now.
            QueueToMain([probe, self, available] {
                {
                    // Tested again because the tile may have gone while the call was queued. The
                    // inner block releases the lock before ShowResult runs; the mutex is not
                    // recursive, so a call to Checking() from there would otherwise block.
                    std::lock_guard again(probe->Lock);
                    if (probe->TerminateTask)
                        return;
                }
                if (self)
                    self->ShowResult(available);
            });
        }
        // The queued call needs the lock this task still holds, so by the time the result is shown
        // Checking() already answers false.
        probe->Running = false;
        probe->Ended.notify_all();
    });
}

// Being unavailable goes before being disabled: a service that is both gets the availability text.
// An available but disabled one gets the hint about the route settings, and only an available and
// enabled one gets a working button and no warning.
void TServiceTile::ShowResult(bool aAvailable) {
    const bool enabled = fService && fService->Enabled();
    rectWarning->setVisible(!aAvailable || !enabled);
    if (!aAvailable)
        lblWarning->setText(fService && fService->ErrorCode() == QLatin1String("503")
                                ? InlineText(QStringLiteral("Deze service is momenteel in onderhoud."))
                                : InlineText(QStringLiteral("Deze service is momenteel niet beschikbaar.")));
    else if (!enabled)
        lblWarning->setText(
            InlineText(QStringLiteral("Deze service is uitgeschakeld. Zie route instellingen.")));
    btnStart->setEnabled(aAvailable && enabled);
    aniIndicator->setEnabled(false);
    aniIndicator->hide();
}
