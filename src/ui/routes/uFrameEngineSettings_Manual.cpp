/*
 * Adds two check box rows and a wrapped note below the name made by the base frame, and writes
 * each toggle straight to the manual service.
 */
#include "uFrameEngineSettings_Manual.h"

#include "uRouteUiSettings.h"
#include "uRoutingService_Manual.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

TFrameEngineSettings_Manual::TFrameEngineSettings_Manual(QWidget* aOwner)
    : TFrameEngineSettings_Custom(aOwner) {
    // Takes the members by reference, so one call fills both the row and its box. Each box sits in
    // a row widget of its own, which lets Display hide it without leaving a gap.
    auto boxRow = [this](QWidget*& aRow, QCheckBox*& aBox, const char* aRowName, const char* aName,
                         const char* aCaption) {
        aRow = new QWidget(this);
        aRow->setObjectName(QString::fromLatin1(aRowName));
        auto* layout = new QVBoxLayout(aRow);
        layout->setContentsMargins(0, 0, 0, 0);
        aBox = AddCheckBox(layout, aName, aCaption);
        fLayout->addWidget(aRow);
    };
    boxRow(layoutAccountForShipDimensions, cbAccountForShipDimensions, "layoutAccountForShipDimensions",
           "cbAccountForShipDimensions", "Hou rekening met afmetingen van het schip");
    boxRow(layoutAllowMastDown, cbAllowMastDown, "layoutAllowMastDown", "cbAllowMastDown",
           "Bereid om de mast te strijken");
    txtInfo = new QLabel(RouteText("Wanneer je een route handmatig samenstelt, hou dan zelf rekening met de "
                                   "afmetingen van je ship op die route."),
                         this);
    txtInfo->setObjectName(QStringLiteral("txtInfo"));
    txtInfo->setWordWrap(true);
    fLayout->addWidget(txtInfo);
    fLayout->addStretch(1);
    connect(cbAccountForShipDimensions, &QCheckBox::toggled, this, [this](bool aChecked) {
        // The cast gives null when there is no service or it is of another kind; the toggle is
        // then dropped, as it is when CanUpdate refuses.
        if (auto* service = dynamic_cast<TRouteService_Manual*>(RouteService()); service && CanUpdate())
            service->SetAccountForShipDimensions(aChecked);
    });
    connect(cbAllowMastDown, &QCheckBox::toggled, this, [this](bool aChecked) {
        if (auto* service = dynamic_cast<TRouteService_Manual*>(RouteService()); service && CanUpdate())
            service->SetLoweringMastAllowed(aChecked);
    });
}

void TFrameEngineSettings_Manual::Display() {
    TFrameEngineSettings_Custom::Display();
    // Done on every Display, even without a service: the base version then returns early, but only
    // from itself.
    layoutAccountForShipDimensions->setVisible(false);
    layoutAllowMastDown->setVisible(false);
}
