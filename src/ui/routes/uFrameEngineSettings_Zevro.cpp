/*
 * Puts the shared URL and key rows on a single general tab and decides at each Display which of
 * them is visible.
 */
#include "uFrameEngineSettings_Zevro.h"

#include "uGlobalParams.h"
#include "uRouteUiSettings.h"

#include <QTabWidget>
#include <QVBoxLayout>

TFrameEngineSettings_Zevro::TFrameEngineSettings_Zevro(QWidget* aOwner)
    : TFrameEngineSettings_Custom(aOwner) {
    TabControl = new QTabWidget(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    tiGeneral = new QWidget(TabControl);
    fGeneralLayout = new QVBoxLayout(tiGeneral);
    CreateURLAndKeyRows(tiGeneral, fGeneralLayout);
    // Derived frames that add rows must insert them before this stretch.
    fGeneralLayout->addStretch(1);
    TabControl->addTab(tiGeneral, RouteText("Algemeen"));
    fLayout->addWidget(TabControl);
}

void TFrameEngineSettings_Zevro::Display() {
    TFrameEngineSettings_Custom::Display();
    if (!RouteService())
        return;
    TDisplaying displaying(*this);
    // Read again on each Display, so a changed mode shows only after the next one.
    layoutURL->setVisible(paramExpertModus);
    layoutAPIKey->setVisible(false);
    DisplayURLAndKey();
}
