/*
 * Puts a barometer dial on a black card and gives its five zones their texts in the current
 * language. The constructor fills the page that the base class made, sets up the dial and then
 * calls UpdateLanguage, which can be called again later to renew the title and zone texts.
 */
#include "uFrameFloat_Barometer.h"

#include "uBarometerDial.h"
#include "uDM_Language.h"

#include <QLabel>
#include <QVBoxLayout>

TFrameFloat_Barometer::TFrameFloat_Barometer(QWidget* aOwner, const QString& aName,
                                             const QString& aIniFilename)
    : TFrameFloatCustom(aOwner, aName, aIniFilename) {
    rectBackground->setStyleSheet(
        QStringLiteral("#rectBackground { background: black; border-radius: 8px; }"));
    auto* page = new QVBoxLayout(tiFullSize);
    page->setContentsMargins(0, 0, 0, 0);
    BarometerDial = new TBarometerDial(tiFullSize);
    BarometerDial->setObjectName(QStringLiteral("BarometerDial"));
    BarometerDial->setFixedSize(cDialWidth, cDialHeight);
    page->addWidget(BarometerDial, 0, Qt::AlignTop | Qt::AlignHCenter);
    page->addStretch(1);
    BarometerDial->SetStaleAfterSeconds(90);
    BarometerDial->SetNeedleFollowSpeed(10);
    BarometerDial->SetAnimationDuration(0.3f);
    UpdateLanguage();
}

void TFrameFloat_Barometer::SetDefaultDimensions() {
    TFrameFloatCustom::SetDefaultDimensions();
    // Set after the base class defaults so that these values win. The width leaves 300 - 276 = 24
    // pixels beside the fixed-size dial, the height 320 - 265 = 55.
    fMinWidth = 300;
    fMinHeight = 320;
}

void TFrameFloat_Barometer::UpdateLanguage() {
    TFrameFloatCustom::UpdateLanguage();
    lblTitle->setText(InlineText(QStringLiteral("Barometer")));
    // The pointer is null until the constructor has made the dial.
    if (!BarometerDial)
        return;
    BarometerDial->SetZoneText(TBarometerDial::zsStorm, InlineText(QStringLiteral("Storm")));
    BarometerDial->SetZoneText(TBarometerDial::zsRain, InlineText(QStringLiteral("Regen")));
    BarometerDial->SetZoneText(TBarometerDial::zsChange, InlineText(QStringLiteral("Veranderlijk")));
    BarometerDial->SetZoneText(TBarometerDial::zsFair, InlineText(QStringLiteral("Mooi weer")));
    BarometerDial->SetZoneText(TBarometerDial::zsVeryDry, InlineText(QStringLiteral("Erg droog")));
}
