/*
 * Adds a spin box for the number of alternatives to the inherited general tab, loads it from the
 * service in Display and writes each change back.
 */
#include "uFrameEngineSettings_Zevro_2.h"

#include "uRouteUiSettings.h"
#include "uRoutingService_Zevro_2.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

TFrameEngineSettings_Zevro_2::TFrameEngineSettings_Zevro_2(QWidget* aOwner)
    : TFrameEngineSettings_Zevro(aOwner) {
    auto* row = new QWidget(tiGeneral);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    lblNrOfAlternativeRoutes = new QLabel(RouteText("Aantal alternatieve routes:"), row);
    lblNrOfAlternativeRoutes->setObjectName(QStringLiteral("lblNrOfAlternativeRoutes"));
    sbNrOfAlternativeRoutes = new QDoubleSpinBox(row);
    sbNrOfAlternativeRoutes->setObjectName(QStringLiteral("sbNrOfAlternativeRoutes"));
    // The box limits what it is given: a stored 5 would be shown as 2.
    sbNrOfAlternativeRoutes->setRange(0, 2);
    sbNrOfAlternativeRoutes->setDecimals(0);
    sbNrOfAlternativeRoutes->setSingleStep(1);
    h->addWidget(lblNrOfAlternativeRoutes);
    h->addWidget(sbNrOfAlternativeRoutes);
    h->addStretch(1);
    // Before the stretch that closes the tab's rows.
    fGeneralLayout->insertWidget(fGeneralLayout->count() - 1, row);
    connect(sbNrOfAlternativeRoutes, &QDoubleSpinBox::valueChanged, this,
            [this] { sbNrOfAlternativeRoutesChange(); });
}

void TFrameEngineSettings_Zevro_2::Display() {
    TFrameEngineSettings_Zevro::Display();
    auto* service = dynamic_cast<TRouteService_Zevro_2*>(RouteService());
    if (!service)
        return;
    // The scope opened by the base Display has ended by now, and setValue emits valueChanged when
    // the number differs, so a new one is needed here.
    TDisplaying displaying(*this);
    sbNrOfAlternativeRoutes->setValue(service->NrOfAlternativeRoutes());
}

void TFrameEngineSettings_Zevro_2::sbNrOfAlternativeRoutesChange() {
    if (!CanUpdate())
        return;
    // The spin box works in doubles; rounding gives the whole number the service takes.
    if (auto* service = dynamic_cast<TRouteService_Zevro_2*>(RouteService()))
        service->SetNrOfAlternativeRoutes(static_cast<int>(std::lround(sbNrOfAlternativeRoutes->value())));
}
