/*
 * Builds the settings page of one ship and keeps its widgets and the TMyShip behind it in step.
 * Display copies the ship into the widgets under a guard, and the widgets' handlers write user
 * input straight back into the ship once CanUpdate agrees. The page calls SaveProperties itself
 * after a harbour is chosen or cleared, after a cloud download and after a picture arrives. Cloud
 * transfers run in worker objects that the page owns in fWorkers; their callbacks hold a plain
 * pointer to the page, so the destructor detaches them before it frees them. A download fills the
 * ship, shows it again and may then start a separate picture request, whose answer counts only for
 * the same ship and the latest ticket.
 */
#include "uFrameSettings_myship.h"

#include "uCheckInternet.h"
#include "uDM_Language.h"
#include "uECShapes.h"
#include "uFormat.h"
#include "uFormatSettings.h"
#include "uGeneralSettings.h"
#include "uHttpRequest.h"
#include "uLogging.h"
#include "uMyShip.h"
#include "uPalette.h"
#include "uSearchEngine.h"
#include "uSearchSources.h"
#include "uSettingsFactory.h"
#include "uShipPicture.h"
#include "uVesselType_Helper.h"
#include "uWaypoint.h"
#include "uZevroAPIDataModule.h"
#include "uZevroAPI_ShipData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The ship keeps its speeds in knots; this factor is applied only at the edge, when a speed is
// shown or typed in km/h. 10 knots are shown as 18.5 and a typed 18.52 is stored as 10.
constexpr double cKnotsToKMH = 1.852;
// The look-ahead bar runs from -0.8 to 0.8 in steps of a hundredth.
constexpr int cLookAheadScale = 100;
const QColor cOrange = TPalette::BoatOrange;
const QColor cGreen = TPalette::BoatGreen;
const QColor cBlue = TPalette::BoatBlue;
const QColor cCenteredOn = TPalette::ShipCenteredFill;
const QColor cCenteredOff = TPalette::StripBlue;

// Picture indexes follow SetShipColor: 3 is orange, 4 blue and 5 green. Any other index falls back
// to orange.
QColor PictureColour(int aIndex) {
    return aIndex == 4 ? cBlue : aIndex == 5 ? cGreen : cOrange;
}

// The ship of the boat image list in the colour of picture aIndex.
QPixmap ShipGlyph(int aIndex) {
    QPixmap pixmap(48, 24);
    // A new QPixmap has undefined contents, so it must be filled before the hull is drawn, or the
    // area around the hull would show garbage.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(PictureColour(aIndex));
    painter.setPen(Qt::NoPen);
    // The hull is a rectangle with a point on the right, its bow at (46, 12), halfway down the 24
    // pixel height.
    const QPointF hull[] = {{2, 4}, {34, 4}, {46, 12}, {34, 20}, {2, 20}};
    painter.drawPolygon(hull, 5);
    return pixmap;
}

// Draws one colour square. The style sheet is replaced as a whole on each call, and the check mark
// is simply the button's text, so an unmarked square has an empty text.
void SetSquare(QPushButton* aSquare, const QColor& aColour, bool aMarked) {
    aSquare->setText(aMarked ? QStringLiteral("✓") : QString());
    aSquare->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                          "font-weight: bold; }")
                               .arg(aColour.name()));
}

// The ship's sizes are in centimetres: 1250 is formatted as 12.5 metres, with the program's own
// number format and a precision of 2.
QString Metres(float aCentimetres) {
    return ProgramNumber(aCentimetres / 100.0, 2);
}

// Uses the program's format settings, the counterpart of ProgramNumber, so that a shown number can
// be read back. Empty or blank text is no number and gives false; callers then leave the ship's
// value as it was, so emptying a field does not set it to zero.
bool ReadNumber(const QString& aText, double& aValue) {
    return !aText.trimmed().isEmpty() && TryStrToFloat(aText.trimmed(), aValue, ProgramFormatSettings());
}

} // namespace

TFrameSettings_MyShip::TFrameSettings_MyShip(QWidget* aOwner) : TFrameSettings_CustomScrollbox(aOwner) {
    SetSettingsType(TSettingsType::stMyShipSettings);
    // The layout must exist before the Build methods run: each of them fetches it from
    // ScrollContent and appends its part, so the order of the calls is the order on the page.
    auto* v = new QVBoxLayout(ScrollContent);
    BuildDimensions(ScrollContent);
    BuildIdentification(ScrollContent);
    BuildAppearance(ScrollContent);
    BuildLookAhead(ScrollContent);
    v->addStretch(1);
    rowVesselType->hide();
    layoutNoAccount->hide();
    btnCloudDownload->setEnabled(false);
    btnCloudUpload->setEnabled(false);
    fSearchEngine_HomeHarbour = std::make_unique<TSearchEngine>();
    // The single source of the harbour search. SearchHomeHarbour takes the first registered source
    // and relies on this one being there.
    auto source = std::make_unique<TMapGroupSource>(QStringLiteral("HomeHarbours"));
    fSearchEngine_HomeHarbour->RegisterSearchSource(std::move(source));
    connect(ScrollBox->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { lbHomeHarbours->hide(); });
}

TFrameSettings_MyShip::~TFrameSettings_MyShip() {
    BeginDestroy();
    // Its answer finds the page gone and is dropped.
    if (fPictureRequest)
        fPictureRequest->Abort();
    for (auto& worker : fWorkers) {
        // The callbacks captured this page as a plain pointer. They are taken away before
        // Terminate, so that a worker ending now cannot call into a page that is being destroyed.
        worker->SetOnTerminate({});
        worker->SetOnLog({});
        // The result callbacks belong to the concrete worker classes, so the kind of each worker
        // has to be found out first.
        if (auto* download = dynamic_cast<TZevroAPI_DownloadShipData*>(worker.get()))
            download->SetOnShipDataDownloaded({});
        if (auto* upload = dynamic_cast<TZevroAPI_UploadShipData*>(worker.get()))
            upload->SetOnShipDataUploaded({});
        worker->Terminate();
    }
    // Freeing a worker waits for its thread; its queued calls are dropped once it is gone.
    fWorkers.clear();
}

void TFrameSettings_MyShip::BuildDimensions(QWidget* aParent) {
    auto* v = qobject_cast<QVBoxLayout*>(aParent->layout());
    auto* header = Caption(new QLabel(aParent),
                           QStringLiteral("Voer hieronder de belangrijkste afmetingen van je schip in meters "
                                          "in. De software kan dan rekening houden met de minimaal benodigde "
                                          "doorvaarthoogte, breedte, etc."));
    header->setWordWrap(true);
    v->addWidget(header);
    auto* cloud = new QHBoxLayout;
    btnCloudDownload = Caption(new QPushButton(aParent), QStringLiteral("Haal op"));
    btnCloudDownload->setToolTip(InlineText(QStringLiteral("Haal op uit de cloud")));
    btnCloudUpload = Caption(new QPushButton(aParent), QStringLiteral("Bewaar"));
    btnCloudUpload->setToolTip(InlineText(QStringLiteral("Bewaar in de cloud")));
    cloud->addWidget(btnCloudDownload);
    cloud->addWidget(btnCloudUpload);
    auto* cloudText =
        Caption(new QLabel(aParent), QStringLiteral("Gebruik de Quillmeres cloud om de gemarkeerde "
                                                    "gegevens met je laptop, tablet en smartphone te "
                                                    "delen."));
    cloudText->setWordWrap(true);
    cloud->addWidget(cloudText, 1);
    v->addLayout(cloud);
    layoutNoAccount =
        Caption(new QLabel(aParent), QStringLiteral("Geen geldig account gevonden. Controleer je gegevens."));
    layoutNoAccount->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::ErrorRed)));
    v->addWidget(layoutNoAccount);
    connect(btnCloudDownload, &QPushButton::clicked, this, [this] { btnCloudDownloadClick(); });
    connect(btnCloudUpload, &QPushButton::clicked, this, [this] { btnCloudUploadClick(); });

    auto* form = new QFormLayout;
    v->addLayout(form);
    // Adds one labelled row to the form and returns its editor. The label is handed out through
    // aLabelOut where later code has to hide it or change its text.
    auto field = [&](const char* aName, const QString& aLabel, QLabel** aLabelOut = nullptr) {
        auto* edit = new QLineEdit(aParent);
        edit->setObjectName(QString::fromLatin1(aName));
        auto* label = Caption(new QLabel(aParent), aLabel);
        if (aLabelOut)
            *aLabelOut = label;
        form->addRow(label, edit);
        return edit;
    };
    editLength = field("editLength", QStringLiteral("Lengte (m)"));
    editWidth = field("editWidth", QStringLiteral("Breedte (m)"));
    editDepth = field("editDepth", QStringLiteral("Diepgang (m)"));
    QLabel* minHeightLabel = nullptr;
    editMinHeight =
        field("editMinHeight", QStringLiteral("Minimale hoogte, bijvoorbeeld met gestreken mast (cm)"),
              &minHeightLabel);
    // In a form layout the label and the editor are separate widgets, so hiding a row means hiding
    // both; the row member holds the label only.
    rowMinHeight = minHeightLabel;
    editHeight = field("editHeight", QStringLiteral("Hoogte (m)"));
    editWeight = field("editWeight", QStringLiteral("Gewicht (kg)"));
    QLabel* marginLabel = nullptr;
    editSafetyMargin = field("editSafetyMargin", QStringLiteral("Veiligheidsmarge (cm)"), &marginLabel);
    rowSafetyMargin = marginLabel;
    editMaxSpeed = field("editMaxSpeed", QStringLiteral("Maximale snelheid (knopen)"), &lblMaxSpeed);
    editNominalSpeed =
        field("editNominalSpeed", QStringLiteral("Nominale snelheid (knopen)"), &lblNominalSpeed);
    editMinHeight->hide();
    editSafetyMargin->hide();
    ConnectMetres(editLength, [](TMyShip& aShip, float aValue) { aShip.SetLength(aValue); });
    ConnectMetres(editWidth, [](TMyShip& aShip, float aValue) { aShip.SetWidth(aValue); });
    ConnectMetres(editDepth, [](TMyShip& aShip, float aValue) { aShip.SetDepth(aValue); });
    ConnectMetres(editHeight, [](TMyShip& aShip, float aValue) { aShip.SetHeight(aValue); });
    // The minimum height is kept in centimetres like the others, typed as metres.
    ConnectMetres(editMinHeight, [](TMyShip& aShip, float aValue) { aShip.SetMinHeight(aValue); });
    ConnectInteger(editWeight, [](TMyShip& aShip, float aValue) { aShip.SetWeight(aValue); });
    ConnectInteger(editSafetyMargin, [](TMyShip& aShip, float aValue) { aShip.SetSafetyMargin(aValue); });
    ConnectSpeed(editMaxSpeed, [](TMyShip& aShip, float aValue) { aShip.SetMaxSpeed(aValue); });
    ConnectSpeed(editNominalSpeed, [](TMyShip& aShip, float aValue) { aShip.SetNominalSpeed(aValue); });
}

void TFrameSettings_MyShip::ConnectMetres(QLineEdit* aEdit, std::function<void(TMyShip&, float)> aSetter) {
    // textEdited comes from typing only, not from setText, so filling the fields in Display does
    // not pass through here. The setter is captured by value because the connection outlives this
    // call. A typed 12.5 is stored as 1250 centimetres.
    connect(aEdit, &QLineEdit::textEdited, this, [this, aEdit, aSetter] {
        double value = 0;
        if (CanUpdate() && fShip && ReadNumber(aEdit->text(), value))
            aSetter(*fShip, static_cast<float>(value * 100));
    });
}

void TFrameSettings_MyShip::ConnectSpeed(QLineEdit* aEdit, std::function<void(TMyShip&, float)> aSetter) {
    connect(aEdit, &QLineEdit::textEdited, this, [this, aEdit, aSetter] {
        double value = 0;
        if (!CanUpdate() || !fShip || !ReadNumber(aEdit->text(), value))
            return;
        // The unit is looked up at each edit, not when the connection is made, so a change of unit
        // applies at once. In km/h a typed 18.52 is stored as 10 knots.
        if (UnitSpeed() == TUnitSpeed::suKMH)
            value /= cKnotsToKMH;
        aSetter(*fShip, static_cast<float>(value));
    });
}

void TFrameSettings_MyShip::ConnectInteger(QLineEdit* aEdit, std::function<void(TMyShip&, float)> aSetter) {
    connect(aEdit, &QLineEdit::textEdited, this, [this, aEdit, aSetter] {
        bool ok = false;
        // Accepts whole numbers only: with "12.5" or an empty field toInt fails and the ship keeps
        // its value.
        const int value = aEdit->text().trimmed().toInt(&ok);
        if (CanUpdate() && fShip && ok)
            aSetter(*fShip, static_cast<float>(value));
    });
}

void TFrameSettings_MyShip::BuildIdentification(QWidget* aParent) {
    auto* v = qobject_cast<QVBoxLayout*>(aParent->layout());
    auto* header =
        Caption(new QLabel(aParent),
                QStringLiteral("Voer hieronder de gegevens in waarmee je schip wordt geïdentificeerd."));
    header->setWordWrap(true);
    v->addWidget(header);
    auto* form = new QFormLayout;
    v->addLayout(form);
    editShipname = new QLineEdit(aParent);
    form->addRow(Caption(new QLabel(aParent), QStringLiteral("Scheepsnaam")), editShipname);
    cbVesselType = new QComboBox(aParent);
    auto* vesselLabel = Caption(new QLabel(aParent), QStringLiteral("Type schip"));
    rowVesselType = vesselLabel;
    form->addRow(vesselLabel, cbVesselType);
    auto* harbourRow = new QHBoxLayout;
    editHomeHarbour = new QLineEdit(aParent);
    editHomeHarbour->setObjectName(QStringLiteral("editHomeHarbour"));
    btnClearHomeHarbour = new QPushButton(QStringLiteral("✕"), aParent);
    btnClearHomeHarbour->setToolTip(InlineText(QStringLiteral("Wis thuishaven")));
    harbourRow->addWidget(editHomeHarbour, 1);
    harbourRow->addWidget(btnClearHomeHarbour);
    form->addRow(Caption(new QLabel(aParent), QStringLiteral("Thuishaven")), harbourRow);
    lbHomeHarbours = new QListWidget(aParent);
    lbHomeHarbours->setObjectName(QStringLiteral("lbHomeHarbours"));
    lbHomeHarbours->hide();
    form->addRow(QString(), lbHomeHarbours);
    editCallsign = new QLineEdit(aParent);
    form->addRow(Caption(new QLabel(aParent), QStringLiteral("Radioroepnaam (Call sign)")), editCallsign);
    editATIS = new QLineEdit(aParent);
    form->addRow(Caption(new QLabel(aParent), QStringLiteral("ATIS code")), editATIS);
    editMMSI = new QLineEdit(aParent);
    editMMSI->setObjectName(QStringLiteral("editMMSI"));
    editMMSI->setMaxLength(9);
    // Nothing but digits, and at most nine of them, so the largest value is 999999999, which still
    // fits in an int. Empty text passes the validator too and is dealt with in the handler below.
    editMMSI->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), editMMSI));
    form->addRow(Caption(new QLabel(aParent), QStringLiteral("MMSI code")), editMMSI);
    vesselLabel->hide();
    cbVesselType->hide();

    // Free texts go into the ship unchanged at each keystroke, and unlike the numbers an emptied
    // field is stored as an empty text.
    auto text = [this](QLineEdit* aEdit, std::function<void(TMyShip&, const QString&)> aSetter) {
        connect(aEdit, &QLineEdit::textEdited, this, [this, aEdit, aSetter] {
            if (CanUpdate() && fShip)
                aSetter(*fShip, aEdit->text());
        });
    };
    text(editShipname, [](TMyShip& aShip, const QString& aText) { aShip.SetShipname(aText); });
    text(editCallsign, [](TMyShip& aShip, const QString& aText) { aShip.SetCallsign(aText); });
    text(editATIS, [](TMyShip& aShip, const QString& aText) { aShip.SetATIS(aText); });
    // Text that does not convert, which with this validator is the empty text, turns the field red
    // and leaves the ship's number alone. The return at the top keeps Display's own setText from
    // writing back.
    connect(editMMSI, &QLineEdit::textChanged, this, [this] {
        if (!CanUpdate() || !fShip)
            return;
        bool ok = false;
        const int value = editMMSI->text().toInt(&ok);
        editMMSI->setStyleSheet(ok ? QStringLiteral("color: %1;").arg(CssColor(TPalette::NormalText))
                                   : QStringLiteral("color: %1;").arg(CssColor(TPalette::ErrorRed)));
        if (ok)
            fShip->SetMMSI(value);
    });
    // activated is sent for a choice by the user only, so refilling the list in Display does not
    // trigger it. The type comes from the item's data, not from its position in the list.
    connect(cbVesselType, &QComboBox::activated, this, [this] {
        if (CanUpdate() && fShip && cbVesselType->currentIndex() >= 0)
            fShip->SetVesselType(static_cast<TVesselType>(cbVesselType->currentData().toInt()));
    });
    // textChanged also fires for setText and clear. fProgrammaticHarbour marks those changes made
    // by the page itself, which must not start a search.
    connect(editHomeHarbour, &QLineEdit::textChanged, this, [this](const QString& aText) {
        if (CanUpdate() && !fProgrammaticHarbour)
            SearchHomeHarbour(aText);
    });
    connect(lbHomeHarbours, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* aItem) { ChooseHarbour(lbHomeHarbours->row(aItem)); });
    connect(btnClearHomeHarbour, &QPushButton::clicked, this, [this] { btnClearHomeHarbourClick(); });
    connect(editHomeHarbour, &QLineEdit::editingFinished, this, [this] { editHomeHarbourExit(); });
}

void TFrameSettings_MyShip::BuildAppearance(QWidget* aParent) {
    auto* v = qobject_cast<QVBoxLayout*>(aParent->layout());
    v->addWidget(Caption(new QLabel(aParent), QStringLiteral("Hoe ziet je boot eruit op de kaart ?")));
    rbBoat1 =
        Caption(new QRadioButton(aParent), QStringLiteral("Als punt met een pijl voor de koers indicatie"));
    rbBoat2 = Caption(new QRadioButton(aParent), QStringLiteral("Als blauwe punt"));
    auto* shipRow = new QHBoxLayout;
    rbBoat3 = Caption(new QRadioButton(aParent), QStringLiteral("Als schip"));
    glyphBoat3 = new QLabel(aParent);
    glyphBoat3->setObjectName(QStringLiteral("glyphBoat3"));
    rectOrange = new QPushButton(aParent);
    rectGreen = new QPushButton(aParent);
    rectBlue = new QPushButton(aParent);
    shipRow->addWidget(rbBoat3);
    shipRow->addWidget(glyphBoat3);
    for (QPushButton* square : {rectOrange, rectGreen, rectBlue}) {
        square->setFixedSize(24, 24);
        shipRow->addWidget(square);
    }
    shipRow->addStretch(1);
    v->addWidget(rbBoat1);
    v->addWidget(rbBoat2);
    v->addLayout(shipRow);
    auto* vectorRow = new QHBoxLayout;
    cbVector = Caption(new QCheckBox(aParent), QStringLiteral("Toon vector"));
    tbVectorLength = new QSlider(Qt::Horizontal, aParent);
    tbVectorLength->setRange(250, 25000);
    tbVectorLength->setTickInterval(250);
    tbVectorLength->setSingleStep(250);
    tbVectorLength->setTickPosition(QSlider::TicksBelow);
    lblVectorLength = new QLabel(aParent);
    lblVectorLength->setObjectName(QStringLiteral("lblVectorLength"));
    vectorRow->addWidget(cbVector);
    vectorRow->addWidget(tbVectorLength, 1);
    vectorRow->addWidget(lblVectorLength);
    v->addLayout(vectorRow);
    // Gives fShipPictureIndex a valid colour from the start, so that choosing "as ship" before a
    // coloured ship has been shown stores orange. The glyph and the three squares must exist by
    // now.
    SetShipColor(TBoatAppearance::baBoatOrange);

    // toggled is sent to the button that goes off as well as to the one that goes on; the test of
    // aOn lets only the newly chosen one write to the ship.
    connect(rbBoat1, &QRadioButton::toggled, this, [this](bool aOn) {
        if (aOn && CanUpdate() && fShip)
            fShip->SetBoatAppearance(TBoatAppearance::baArrow);
    });
    connect(rbBoat2, &QRadioButton::toggled, this, [this](bool aOn) {
        if (aOn && CanUpdate() && fShip)
            fShip->SetBoatAppearance(TBoatAppearance::baCircle);
    });
    // The ship appearance exists once per colour, so this button stores the colour last chosen, as
    // kept in fShipPictureIndex.
    connect(rbBoat3, &QRadioButton::toggled, this, [this](bool aOn) {
        if (!aOn || !CanUpdate() || !fShip)
            return;
        if (fShipPictureIndex == 3)
            fShip->SetBoatAppearance(TBoatAppearance::baBoatOrange);
        else if (fShipPictureIndex == 4)
            fShip->SetBoatAppearance(TBoatAppearance::baBoatBlue);
        else if (fShipPictureIndex == 5)
            fShip->SetBoatAppearance(TBoatAppearance::baBoatGreen);
    });
    connect(rectOrange, &QPushButton::clicked, this,
            [this] { ColorSquareClick(TBoatAppearance::baBoatOrange); });
    connect(rectBlue, &QPushButton::clicked, this, [this] { ColorSquareClick(TBoatAppearance::baBoatBlue); });
    connect(rectGreen, &QPushButton::clicked, this,
            [this] { ColorSquareClick(TBoatAppearance::baBoatGreen); });
    connect(cbVector, &QCheckBox::toggled, this, [this](bool aOn) {
        if (CanUpdate() && fShip)
            fShip->SetShowVector(aOn);
    });
    connect(tbVectorLength, &QSlider::valueChanged, this, [this](int aValue) {
        // The ship is changed first because GetLabelVectorLength reads the length from the ship,
        // not from the slider.
        if (!CanUpdate() || !fShip)
            return;
        fShip->SetVectorLengthMeter(aValue);
        lblVectorLength->setText(GetLabelVectorLength());
    });
}

void TFrameSettings_MyShip::BuildLookAhead(QWidget* aParent) {
    auto* v = qobject_cast<QVBoxLayout*>(aParent->layout());
    auto* header =
        Caption(new QLabel(aParent), QStringLiteral("Soms is het prettig om op de kaart verder vooruit of "
                                                    "achteruit te kunnen kijken. Dit kun je hieronder "
                                                    "instellen."));
    header->setWordWrap(true);
    v->addWidget(header);
    layoutLookAheadControl = new QWidget(aParent);
    auto* lv = new QVBoxLayout(layoutLookAheadControl);
    lv->setContentsMargins(0, 0, 0, 0);
    tbLookAhead = new QSlider(Qt::Horizontal, layoutLookAheadControl);
    // Slider positions are whole numbers, so the range is -80 to 80, and position 80 stands for a
    // look-ahead of 0.8.
    tbLookAhead->setRange(-8 * cLookAheadScale / 10, 8 * cLookAheadScale / 10);
    lv->addWidget(tbLookAhead);
    auto* labels = new QHBoxLayout;
    auto* back = Caption(new QPushButton(layoutLookAheadControl), QStringLiteral("Verder naar achteren"));
    auto* centre =
        Caption(new QPushButton(layoutLookAheadControl), QStringLiteral("Gecentreerd op de kaart"));
    auto* ahead = Caption(new QPushButton(layoutLookAheadControl), QStringLiteral("Verder naar voren"));
    // Texts under the slider, as plain as labels.
    for (QPushButton* label : {back, centre, ahead}) {
        label->setFlat(true);
        label->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px 1px; }"));
    }
    // The ends under the slider's ends; the centre under its middle on a line of its own, as the
    // three side by side are wider than the side panel.
    labels->addWidget(back);
    labels->addStretch(1);
    labels->addWidget(ahead);
    lv->addLayout(labels);
    lv->addWidget(centre, 0, Qt::AlignHCenter);
    v->addWidget(layoutLookAheadControl);
    rectShipCenter = new QWidget(aParent);
    rectShipCenter->setObjectName(QStringLiteral("rectShipCenter"));
    rectShipCenter->setAttribute(Qt::WA_StyledBackground);
    auto* cv = new QHBoxLayout(rectShipCenter);
    btnShipCenter = Caption(new QPushButton(rectShipCenter), QStringLiteral("Schip in het midden"));
    btnShipCenter->setToolTip(InlineText(QStringLiteral("Houdt het schip gecentreerd op de kaart")));
    btnShipCenter->setCheckable(true);
    cv->addWidget(btnShipCenter);
    v->addWidget(rectShipCenter);
    // The three texts only move the slider; its valueChanged handler below is the one place where
    // the look-ahead is written to the ship.
    connect(back, &QPushButton::clicked, this, [this] { tbLookAhead->setValue(tbLookAhead->minimum()); });
    connect(centre, &QPushButton::clicked, this, [this] { tbLookAhead->setValue(0); });
    connect(ahead, &QPushButton::clicked, this, [this] { tbLookAhead->setValue(tbLookAhead->maximum()); });
    connect(tbLookAhead, &QSlider::valueChanged, this, [this](int aValue) {
        if (CanUpdate() && fShip)
            fShip->SetLookAhead(static_cast<double>(aValue) / cLookAheadScale);
    });
    connect(btnShipCenter, &QPushButton::clicked, this, [this] { btnShipCenterClick(); });
}

// The speed labels are built with their text for knots, so they are set again after Apply to match
// the unit in use. The vector label is put together from a number and a unit, so it has to be made
// anew.
void TFrameSettings_MyShip::TranslateDesignTexts() {
    fTexts.Apply();
    ShowSpeedLabels();
    if (fShip)
        lblVectorLength->setText(GetLabelVectorLength());
}

// Without an owner, or with an owner that has no layout, the page is created but not placed in a
// layout. It is filled before it is shown.
TFrameSettings_MyShip* TFrameSettings_MyShip::Edit(QWidget* aOwner, TMyShip* aShip) {
    auto* page = new TFrameSettings_MyShip(aOwner);
    if (aOwner && aOwner->layout())
        aOwner->layout()->addWidget(page);
    page->SetShip(aShip);
    page->show();
    return page;
}

void TFrameSettings_MyShip::Register() {
    RegisterSettingsPage(TSettingsType::stMyShipSettings,
                         [](QObject* aOwner, TObject* aObject) -> TSettingsPage* {
                             // A cast that fails gives null. An owner that is no widget means a
                             // page without a parent, and an object that is no ship means a page
                             // without a ship, on which edits are ignored.
                             return Edit(qobject_cast<QWidget*>(aOwner), dynamic_cast<TMyShip*>(aObject));
                         });
}

// Does not take ownership. With null, Display returns at once, so the fields keep what they showed
// while their handlers stop writing.
void TFrameSettings_MyShip::SetShip(TMyShip* aValue) {
    fShip = aValue;
    Display();
}

// These groups last until the next search when fHomeHarbourGroups is set, as SearchHomeHarbour
// then replaces them with what that function returns.
void TFrameSettings_MyShip::SetHomeHarbourGroups(std::vector<TECShapes*> aGroups) {
    for (const auto& source : fSearchEngine_HomeHarbour->Sources())
        if (auto* groups = dynamic_cast<TMapGroupSource*>(source.get()))
            groups->Groups = aGroups;
}

// From this call on the page uses its own units and no longer looks at the general settings.
// Display has to run again because speeds and the vector length are shown converted.
void TFrameSettings_MyShip::SetUnits(TUnitSpeed aSpeed, TUnitDistance aDistance) {
    fUnitsSet = true;
    fUnitSpeed = aSpeed;
    fUnitDistance = aDistance;
    Display();
}

// Units given through SetUnits win; otherwise the general settings are read at each call, and
// without those the unit is knots.
TUnitSpeed TFrameSettings_MyShip::UnitSpeed() const {
    if (!fUnitsSet && Settings && Settings->GeneralSettings())
        return Settings->GeneralSettings()->UnitSpeed();
    return fUnitsSet ? fUnitSpeed : TUnitSpeed::suKnots;
}

TUnitDistance TFrameSettings_MyShip::UnitDistance() const {
    if (!fUnitsSet && Settings && Settings->GeneralSettings())
        return Settings->GeneralSettings()->UnitDistance();
    return fUnitsSet ? fUnitDistance : TUnitDistance::duMile;
}

TZevroAPIDataModule* TFrameSettings_MyShip::Module() const {
    return fModule ? fModule : ZevroAPIDataModule;
}

// Returns a reference, so without a ship it needs an image that outlives the call; the static
// empty one serves for that.
const QImage& TFrameSettings_MyShip::ShipPicture() const {
    static const QImage none;
    return fShip ? fShip->ShipImage() : none;
}

// The notice about the account is the opposite of the buttons: it is visible exactly when they are
// off. The waiting state in CheckForValidAccount needs both hidden and off, so it does not go
// through here.
void TFrameSettings_MyShip::SetButtonStates(bool aValue) {
    btnCloudDownload->setEnabled(aValue);
    btnCloudUpload->setEnabled(aValue);
    layoutNoAccount->setVisible(!aValue);
}

void TFrameSettings_MyShip::CheckForValidAccount() {
    TZevroAPIDataModule* module = Module();
    if (!module || !module->LoggedIn()) {
        fAccountCheck.Forget();
        SetButtonStates(false);
        return;
    }
    // Until the answer the buttons are off and no notice is shown: nothing is known yet.
    btnCloudDownload->setEnabled(false);
    btnCloudUpload->setEnabled(false);
    layoutNoAccount->setVisible(false);
    fAccountCheck.Ask(CheckInternet, TInternetService::isZevroMyShipSyncService, this,
                      [this](bool aAvailable) {
                          // The module is fetched and asked again when the answer comes, because
                          // the user may have logged out while the check was under way.
                          TZevroAPIDataModule* current = Module();
                          SetButtonStates(aAvailable && current && current->LoggedIn());
                      });
}

// An arrow or a circle has no colour of its own: the index and the glyph keep the last colour
// while all three squares lose their mark. Going back to "as ship" then brings that colour back.
void TFrameSettings_MyShip::SetShipColor(TBoatAppearance aAppearance) {
    if (aAppearance == TBoatAppearance::baBoatOrange)
        fShipPictureIndex = 3;
    else if (aAppearance == TBoatAppearance::baBoatBlue)
        fShipPictureIndex = 4;
    else if (aAppearance == TBoatAppearance::baBoatGreen)
        fShipPictureIndex = 5;
    glyphBoat3->setPixmap(ShipGlyph(fShipPictureIndex));
    SetSquare(rectOrange, cOrange, aAppearance == TBoatAppearance::baBoatOrange);
    SetSquare(rectBlue, cBlue, aAppearance == TBoatAppearance::baBoatBlue);
    SetSquare(rectGreen, cGreen, aAppearance == TBoatAppearance::baBoatGreen);
}

QString TFrameSettings_MyShip::GetLabelVectorLength() const {
    if (!fShip)
        return QStringLiteral("-");
    const int metres = fShip->VectorLengthMeter();
    const TFormatSettings& format = ProgramFormatSettings();
    // In miles the result is always in NM, however short: 5000 metres give 2.7 NM. Otherwise the
    // unit changes above 999 metres, so 999 stays in metres and 1500 becomes 1.5 KM.
    if (UnitDistance() == TUnitDistance::duMile)
        return Format(InlineText(QStringLiteral("%.1f NM")), {metres / 1000.0 * 0.539956803}, format);
    if (metres > 999)
        return Format(InlineText(QStringLiteral("%.1f KM")), {metres / 1000.0}, format);
    return Format(InlineText(QStringLiteral("%d mtr")), {metres}, format);
}

// Shows the ship's own setting. Looking ahead is open to the user only while the ship is kept
// centred, so the slider and its texts are switched along with it.
void TFrameSettings_MyShip::ShowShipCenter() {
    const bool centred = fShip && fShip->KeepCentered();
    // HexArgb keeps the alpha of the colour in the style sheet; the plain name would drop it. The
    // selector limits the background to this widget, so that the button inside keeps its own look.
    rectShipCenter->setStyleSheet(QStringLiteral("#rectShipCenter { background: %1; }")
                                      .arg((centred ? cCenteredOn : cCenteredOff).name(QColor::HexArgb)));
    btnShipCenter->setChecked(centred);
    layoutLookAheadControl->setEnabled(centred);
}

void TFrameSettings_MyShip::ShowSpeedLabels() {
    const bool kmh = UnitSpeed() == TUnitSpeed::suKMH;
    lblMaxSpeed->setText(InlineText(kmh ? QStringLiteral("Maximale snelheid (km/u)")
                                        : QStringLiteral("Maximale snelheid (knopen)")));
    lblNominalSpeed->setText(InlineText(kmh ? QStringLiteral("Nominale snelheid (km/u)")
                                            : QStringLiteral("Nominale snelheid (knopen)")));
}

// Fills the page from the ship, and runs again after a change of ship or units, a download and a
// new picture. Without a ship it changes nothing.
void TFrameSettings_MyShip::Display() {
    if (!fShip)
        return;
    // Must be in place before the first widget is filled: setChecked, setValue and some of the
    // setText calls below emit the same signals as the user's input, and the handlers ask
    // CanUpdate before they write to the ship.
    TDisplayingGuard guard(*this);
    rowMinHeight->hide();
    editMinHeight->hide();
    rowSafetyMargin->hide();
    editSafetyMargin->hide();
    // The account is checked again at each display, so the cloud buttons are off until the answer
    // is in, even if they were on before.
    CheckForValidAccount();
    cbVesselType->clear();
    for (TVesselType type : {TVesselType::vtCargoShip, TVesselType::vtYacht, TVesselType::vtCruiser,
                             TVesselType::vtOpenBoat, TVesselType::vtCanoe})
        cbVesselType->addItem(TVesselTypeHelper::ToString(type), static_cast<int>(type));

    const TBoatAppearance appearance = fShip->BoatAppearance();
    rbBoat1->setChecked(appearance == TBoatAppearance::baArrow);
    rbBoat2->setChecked(appearance == TBoatAppearance::baCircle);
    // An appearance other than arrow or circle counts as a ship, so exactly one of the three
    // buttons is asked to be on.
    rbBoat3->setChecked(appearance != TBoatAppearance::baArrow && appearance != TBoatAppearance::baCircle);
    SetShipColor(appearance);
    cbVector->setChecked(fShip->ShowVector());
    // The slider limits the value to its range while the label shows the ship's own length: with
    // 100 metres the slider stands at 250 and the label still tells 100.
    tbVectorLength->setValue(fShip->VectorLengthMeter());
    lblVectorLength->setText(GetLabelVectorLength());
    ShowShipCenter();
    // Rounded, not cut off: 0.29 times 100 is slightly under 29 in floating point, and a plain
    // cast would put the slider at 28.
    tbLookAhead->setValue(static_cast<int>(std::lround(fShip->LookAhead() * cLookAheadScale)));

    editLength->setText(Metres(fShip->Length()));
    editWidth->setText(Metres(fShip->Width()));
    editHeight->setText(Metres(fShip->Height()));
    editDepth->setText(Metres(fShip->Depth()));
    editMinHeight->setText(Metres(fShip->MinHeight()));
    editSafetyMargin->setText(QString::number(static_cast<int>(fShip->SafetyMargin())));
    editWeight->setText(QString::number(static_cast<int>(fShip->Weight())));
    const double factor = UnitSpeed() == TUnitSpeed::suKMH ? cKnotsToKMH : 1.0;
    editMaxSpeed->setText(ProgramNumber(fShip->MaxSpeed() * factor, 1));
    editNominalSpeed->setText(ProgramNumber(fShip->NominalSpeed() * factor, 1));
    ShowSpeedLabels();

    editShipname->setText(fShip->Shipname());
    // Looks the type up by the number stored with the item. A type that is not among the five
    // gives -1, and the box then shows no choice.
    cbVesselType->setCurrentIndex(cbVesselType->findData(static_cast<int>(fShip->VesselType())));
    fProgrammaticHarbour = true;
    editHomeHarbour->setText(fShip->HomeHarbourPoint() ? fShip->HomeHarbourPoint()->Name() : QString());
    fProgrammaticHarbour = false;
    editCallsign->setText(fShip->Callsign());
    editATIS->setText(fShip->ATIS());
    editMMSI->setText(QString::number(fShip->MMSI()));
}

// The colour is set first, because switching rbBoat3 on runs its toggled handler, which reads the
// new index and stores the appearance. If rbBoat3 is on already, no signal would follow, so the
// ship is written here directly.
void TFrameSettings_MyShip::ColorSquareClick(TBoatAppearance aAppearance) {
    SetShipColor(aAppearance);
    if (rbBoat3->isChecked()) {
        if (CanUpdate() && fShip)
            fShip->SetBoatAppearance(aAppearance);
    } else {
        rbBoat3->setChecked(true);
    }
}

// A click has already flipped the checkable button by itself. The ship's setting decides: it is
// turned over and ShowShipCenter sets the button to match. The button is connected to clicked,
// which setChecked does not emit, so this does not run twice.
void TFrameSettings_MyShip::btnShipCenterClick() {
    if (!fShip)
        return;
    fShip->SetKeepCentered(!fShip->KeepCentered());
    ShowShipCenter();
}

// Runs at each change the user makes to the harbour text. Up to two characters only close the
// list; from three on the ship's harbour is cleared, since the text no longer stands for a chosen
// one, until ChooseHarbour sets it again.
void TFrameSettings_MyShip::SearchHomeHarbour(const QString& aText) {
    if (aText.length() <= 2) {
        lbHomeHarbours->hide();
        return;
    }
    if (fShip)
        fShip->ClearHomeHarbourPoint();
    auto* source = dynamic_cast<TMapGroupSource*>(fSearchEngine_HomeHarbour->Sources().front().get());
    // The groups are asked for at each search, so the list follows the shapes as they are now and
    // not as they were when the page opened.
    if (source && fHomeHarbourGroups)
        source->Groups = fHomeHarbourGroups();
    if (!source || source->Groups.empty()) {
        lbHomeHarbours->hide();
        return;
    }
    // Room for four rows of 21 pixels plus 4 more, 88 in all; further hits are reached by
    // scrolling. The row height set on the items below has to stay equal to the 21 used here.
    lbHomeHarbours->setFixedHeight(21 * 4 + 4);
    const TSearchResults& results = fSearchEngine_HomeHarbour->Search(aText, 5);
    lbHomeHarbours->clear();
    // The hits of all groups go into one flat list. ChooseHarbour counts through the same results
    // in the same order, so a hit skipped or sorted here would make it pick the wrong harbour.
    for (const auto& group : results.Groups)
        for (const auto& hit : group->Data) {
            auto* item = new QListWidgetItem(hit->Title, lbHomeHarbours);
            item->setSizeHint(QSize(item->sizeHint().width(), 21));
        }
    lbHomeHarbours->setVisible(lbHomeHarbours->count() > 0);
}

void TFrameSettings_MyShip::ChooseHarbour(int aRow) {
    if (CanUpdate() && fShip && aRow >= 0) {
        const TSearchResult* chosen = nullptr;
        int row = 0;
        // Turns the row of the list back into a hit by counting on across the groups. With groups
        // of 2 and 3 hits, rows 0 and 1 are in the first group and row 3 is the second hit of the
        // second. A row past the end finds nothing.
        for (const auto& group : fSearchEngine_HomeHarbour->SearchResults().Groups)
            for (const auto& hit : group->Data)
                if (row++ == aRow)
                    chosen = hit.get();
        if (chosen) {
            // Without the flag this text would start a new search, which clears the harbour point,
            // opens the list again and replaces the results that chosen points into.
            fProgrammaticHarbour = true;
            editHomeHarbour->setText(chosen->Title);
            fProgrammaticHarbour = false;
            fShip->HomeHarbourPoint()->SetName(chosen->Title);
            // A hit without a marker gives the harbour a name only; its position stays as it was.
            if (const TECShape* shape = chosen->Marker())
                fShip->HomeHarbourPoint()->SetPosition(shape->Latitude(), shape->Longitude());
        }
    }
    if (fShip)
        fShip->SaveProperties();
    lbHomeHarbours->hide();
}

// Clears the harbour and saves at once. The field is then filled from the cleared point, with the
// flag set so that this does not count as typing.
void TFrameSettings_MyShip::btnClearHomeHarbourClick() {
    if (!fShip)
        return;
    fShip->ClearHomeHarbourPoint();
    fShip->SaveProperties();
    fProgrammaticHarbour = true;
    editHomeHarbour->setText(fShip->HomeHarbourPoint()->Name());
    fProgrammaticHarbour = false;
}

// Runs on Enter and when the field loses the focus. An emptied field clears the harbour; a
// position of exactly 0, 0 counts as no harbour chosen, so text that was typed without a choice
// from the list is removed.
void TFrameSettings_MyShip::editHomeHarbourExit() {
    if (!fShip)
        return;
    TWaypoint* point = fShip->HomeHarbourPoint();
    if (editHomeHarbour->text().isEmpty())
        fShip->ClearHomeHarbourPoint();
    else if (point && point->Lat() == 0 && point->Lng() == 0) {
        // A click in the list takes the focus and so comes through here before the list reports
        // it. Without the flag the empty text would make SearchHomeHarbour hide the list, and the
        // click would be lost.
        fProgrammaticHarbour = true;
        editHomeHarbour->clear();
        fProgrammaticHarbour = false;
    }
}

// The button goes off so that no second download starts beside this one; it comes on again with
// the data or, after a failure, when the worker ends.
void TFrameSettings_MyShip::btnCloudDownloadClick() {
    btnCloudDownload->setEnabled(false);
    auto worker = std::make_unique<TZevroAPI_DownloadShipData>(true, Module());
    TZevroAPI_DownloadShipData* raw = worker.get();
    raw->SetOnLog([this](const QString& aMsg, TLogLevel aLevel) { Log(aMsg, aLevel); });
    raw->SetOnShipDataDownloaded(
        [this](TObject*, const TZevroShipData& aData) { DoShipDataDownloaded(aData); });
    raw->SetOnTerminate([this, raw](TObject*) { DoShipDataThreadTerminated(raw); });
    // The raw pointer stays good after the move, as the object itself stays where it is. Start
    // comes last, when the callbacks are set and the worker is in the list that owns it.
    fDownloadShipDataThread = raw;
    fWorkers.push_back(std::move(worker));
    raw->Start();
}

void TFrameSettings_MyShip::btnCloudUploadClick() {
    if (!fShip)
        return;
    btnCloudUpload->setEnabled(false);
    auto worker = std::make_unique<TZevroAPI_UploadShipData>(true, Module());
    TZevroAPI_UploadShipData* raw = worker.get();
    raw->SetOnLog([this](const QString& aMsg, TLogLevel aLevel) { Log(aMsg, aLevel); });
    raw->SetOnShipDataUploaded([this](TObject*) { DoShipDataUploaded(); });
    raw->SetOnTerminate([this, raw](TObject*) { DoShipDataThreadTerminated(raw); });
    // The upload gets a copy of the values as they are at the click, in metres where the ship has
    // centimetres. Weight, speeds, callsign, ATIS, harbour and picture are not filled in. The data
    // has to be handed over before Start.
    TZevroShipData data;
    data.BoatName = fShip->Shipname();
    data.BoatLength = fShip->Length() / 100;
    data.BoatWidth = fShip->Width() / 100;
    data.BoatDraft = fShip->Depth() / 100;
    data.BoatHeight = fShip->Height() / 100;
    data.BoatMinimalHeight = fShip->MinHeight() / 100;
    data.BoatMarge = fShip->SafetyMargin() / 100;
    data.BoatMMSI = fShip->MMSI();
    raw->SetShipData(data);
    fUploadShipDataThread = raw;
    fWorkers.push_back(std::move(worker));
    raw->Start();
}

// Overwrites the ship with the cloud's values, saves it and shows it again. The ship is tested
// here because the page may have been given another one, or none, since the click.
void TFrameSettings_MyShip::DoShipDataDownloaded(const TZevroShipData& aData) {
    btnCloudDownload->setEnabled(true);
    if (!fShip)
        return;
    // The ship counts in centimetres: 3.85 metres become 385. Rounding takes away the small error
    // that a decimal fraction has as a float.
    auto cm = [](float aMetres) {
        return static_cast<float>(std::lround(static_cast<double>(aMetres) * 100));
    };
    fShip->SetShipname(aData.BoatName);
    fShip->SetLength(cm(aData.BoatLength));
    fShip->SetWidth(cm(aData.BoatWidth));
    fShip->SetDepth(cm(aData.BoatDraft));
    fShip->SetHeight(cm(aData.BoatHeight));
    fShip->SetMinHeight(cm(aData.BoatMinimalHeight));
    fShip->SetSafetyMargin(cm(aData.BoatMarge));
    fShip->SetMMSI(aData.BoatMMSI);
    fShip->SetHasChanged(true);
    fShip->SaveProperties();
    Display();
    // The picture comes separately and later, so the sizes are saved and shown without waiting for
    // it. Without a file name the ship keeps the picture it has.
    if (!aData.BoatImageFilename.isEmpty())
        LoadShipPicture(aData.BoatImagePath);
}

void TFrameSettings_MyShip::LoadShipPicture(const QString& aURL) {
    // The last download's picture is the one wanted: an earlier one still on its way is
    // stopped and its answer dropped.
    if (fPictureRequest)
        fPictureRequest->Abort();
    const int ticket = ++fPictureTicket;
    // The answer may come when the page no longer exists, so the callback holds a guarded pointer
    // that turns null by itself, and tests it before anything else.
    const QPointer<TFrameSettings_MyShip> page(this);
    TMyShip* ship = fShip;
    TShipPictureAnswer refusal;
    fPictureRequest = RequestShipPicture(
        aURL,
        [page, ship, ticket](const TShipPictureAnswer& aAnswer) {
            // A page that has gone, shows another ship by now or wants a later picture is left
            // alone.
            if (page && page->fShip == ship && page->fPictureTicket == ticket)
                page->ShipPictureArrived(aAnswer);
        },
        refusal);
    // No request means it was refused on the spot and the callback will not report it, so the
    // refusal goes the same way as an answer that arrives later.
    if (!fPictureRequest)
        ShipPictureArrived(refusal);
}

// There are three outcomes: a refusal is logged with its reason, an answer that is neither refused
// nor taken is passed over silently, and a picture that was taken goes into the ship, which is
// then saved and shown.
void TFrameSettings_MyShip::ShipPictureArrived(const TShipPictureAnswer& aAnswer) {
    if (aAnswer.Refused) {
        Log(Format(QStringLiteral("Ship picture not taken: %s"), {aAnswer.Error}), TLogLevel::llWarning);
        return;
    }
    if (!aAnswer.Taken || !fShip)
        return;
    fShip->SetShipImage(aAnswer.Picture);
    fShip->SetHasChanged(true);
    fShip->SaveProperties();
    Display();
}

void TFrameSettings_MyShip::DoShipDataUploaded() {
    btnCloudUpload->setEnabled(true);
}

// Runs at the end of a worker, whether it succeeded or failed. After a failure no result callback
// has switched the button on again, so that is done here.
void TFrameSettings_MyShip::DoShipDataThreadTerminated(TZevroAPI_Custom* aWorker) {
    if (aWorker == fDownloadShipDataThread)
        btnCloudDownload->setEnabled(true);
    else if (aWorker == fUploadShipDataThread)
        btnCloudUpload->setEnabled(true);
    const QString error = aWorker->FatalError();
    // An empty text means the worker ended without a fatal error. Otherwise the service's known
    // state is given up as well, as the failure may mean that it can no longer be reached.
    if (!error.isEmpty()) {
        Log(Format(QStringLiteral("Ship data sync failed: %s"), {error}), TLogLevel::llInfo);
        if (CheckInternet)
            CheckInternet->InvalidateService(TInternetService::isZevroMyShipSyncService);
    }
    // This is called from the worker's own callback, so the worker must not be freed here. The
    // zero timer does it once control is back in the event loop, and with the page as its context
    // it does not fire after the page has gone.
    QTimer::singleShot(0, this, [this, aWorker] { ForgetWorker(aWorker); });
}

// The pointers are compared before they are reset, because a new transfer may have started since
// the timer was set and its pointer must stay.
void TFrameSettings_MyShip::ForgetWorker(TZevroAPI_Custom* aWorker) {
    if (aWorker == fDownloadShipDataThread)
        fDownloadShipDataThread = nullptr;
    if (aWorker == fUploadShipDataThread)
        fUploadShipDataThread = nullptr;
    // Erasing the entry also destroys the worker, so this comes last, when neither member points
    // to it any more.
    std::erase_if(fWorkers, [aWorker](const auto& aKept) { return aKept.get() == aWorker; });
}
