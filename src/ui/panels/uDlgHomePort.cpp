/*
 * Asks for a name to go with a given chart position, which is shown but cannot be edited. The
 * position text is made once, in SetLatLng, from the formats held at that moment, while Display
 * supplies only the captions.
 */
#include "uDlgHomePort.h"

#include "uDM_Language.h"
#include "uPalette.h"
#include "uSharedUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TDlgHomePort::TDlgHomePort(QWidget* aOwner) : TDlgCustom(aOwner, 396, 200) {
    // Fills the two members through reference parameters and returns the row's layout, so the
    // caller can append the value widget next to the caption.
    auto makeRow = [this](QWidget*& aRow, QLabel*& aLabel) {
        aRow = new QWidget(rectBackground);
        auto* row = new QHBoxLayout(aRow);
        row->setContentsMargins(0, 2, 0, 2);
        aLabel = new QLabel(aRow);
        aLabel->setFixedWidth(70);
        aLabel->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::TitleText)));
        row->addWidget(aLabel);
        rectBackgroundLayout->addWidget(aRow);
        return row;
    };
    QHBoxLayout* nameRow = makeRow(layoutName, lblName);
    editName = new QLineEdit(layoutName);
    nameRow->addWidget(editName, 1);
    QHBoxLayout* positionRow = makeRow(layoutPosition, lblPosition);
    lblPosition_Value = new QLabel(layoutPosition);
    lblPosition_Value->setTextFormat(Qt::PlainText);
    positionRow->addWidget(lblPosition_Value, 1);
    setFixedHeight(200);
}

void TDlgHomePort::SetFormats(TMask aFormatLat, TMask aFormatLng, TLanguage aLanguage) {
    fFormatLat = aFormatLat;
    fFormatLng = aFormatLng;
    fLanguage = aLanguage;
}

// Changing the formats later does not refresh the label; this has to be called again.
void TDlgHomePort::SetLatLng(const TLatLng& aValue) {
    fLatLng = aValue;
    lblPosition_Value->setText(
        PositionAsString(aValue.Latitude, aValue.Longitude, fFormatLat, fFormatLng, fLanguage));
}

QString TDlgHomePort::GetHomePort() const {
    return editName->text();
}

void TDlgHomePort::Display() {
    TDlgCustom::Display();
    lblTitle->setText(InlineText(QStringLiteral("Stel de thuishaven in")));
    lblName->setText(InlineText(QStringLiteral("Naam")));
    lblPosition->setText(InlineText(QStringLiteral("Positie")));
    // Only the placeholder is set, so a name already typed survives a language change.
    editName->setPlaceholderText(InlineText(QStringLiteral("de naam van je thuishaven")));
    editName->setFocus();
}
