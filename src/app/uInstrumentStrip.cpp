/*
 * Builds a strip of instrument panels and manages their order, colours, hints, values and
 * visibility. The constructor creates the panels as plain children, then colours them, hands them
 * to the flow layout in their reading order and shows the default set. Widgets carry state in
 * dynamic properties: SetFill leaves the colour that Fill reads back, SetHint the Dutch text that
 * Translate starts from. The compass is a picture drawn anew for an angle, either directly or at
 * the steps of an animation. UpdateMask cuts the strip to the area its visible children cover.
 */
#include "uInstrumentStrip.h"

#include "uAISRectangle.h"
#include "uDM_Language.h"
#include "uFMXLEDIndicator.h"
#include "uFlowLayout.h"
#include "uPalette.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Writes a colour as a style sheet term. fromRgba keeps the alpha byte: 0x80FF0000 becomes
// rgba(255, 0, 0, 128).
QString Css(unsigned aColour) {
    const QColor c = QColor::fromRgba(aColour);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Holds the panel's colour as a number, so that Fill need not parse the style sheet.
const char* const cFillProperty = "qfmxFill";

// The ship-centre glyph: a ring with a cross, in the strip's blue.
QIcon CentreIcon() {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(TPalette::Accent, 2));
    // The ring's centre is 5 + 14 / 2 = 12 both ways, the point where the two lines cross.
    painter.drawEllipse(QRectF(5, 5, 14, 14));
    painter.drawLine(QPointF(12, 1), QPointF(12, 23));
    painter.drawLine(QPointF(1, 12), QPointF(23, 12));
    return QIcon(pixmap);
}

// In logical pixels; CompassPicture scales it to device pixels.
constexpr int cCompassSize = 34;

// The compass: a ring with a needle whose red half points to north, turned by aAngle degrees
// clockwise.
QPixmap CompassPicture(double aAngle, qreal aPixelRatio) {
    // The pixmap is sized in device pixels but drawn in logical ones. At a ratio of 2 it is 68 by
    // 68, and setting the ratio before the painter opens lets the drawing below keep counting in
    // 34.
    QPixmap pixmap(QSize(cCompassSize, cCompassSize) * aPixelRatio);
    pixmap.setDevicePixelRatio(aPixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal half = cCompassSize / 2.0;
    painter.translate(half, half);
    painter.setPen(QPen(TPalette::Accent, 1.5));
    painter.setBrush(Qt::white);
    // The radius is 17 - 1 = 16; half of the 1.5 wide pen falls outside it and reaches 16.75,
    // still within the picture.
    painter.drawEllipse(QPointF(0, 0), half - 1, half - 1);
    // Turns what is drawn from here on, with the origin already in the centre. The y axis points
    // down, so a positive angle is clockwise: at 90 the red tip, drawn at (0, -14), ends up
    // pointing right.
    painter.rotate(aAngle);
    const qreal tip = half - 3, width = 5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(TPalette::SignalRed);
    painter.drawPolygon(QPolygonF{QPointF(0, -tip), QPointF(width, 0), QPointF(-width, 0)});
    painter.setBrush(TPalette::Accent);
    painter.drawPolygon(QPolygonF{QPointF(0, tip), QPointF(width, 0), QPointF(-width, 0)});
    return pixmap;
}

// Calls fClick for a left-button release on an enabled panel. The panel is the filter's parent, so
// the filter is deleted together with it.
class TClickFilter : public QObject {
public:
    TClickFilter(QWidget* aPanel, std::function<void()> aClick)
        : QObject(aPanel), fClick(std::move(aClick)) {}
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
        // Holds because OnClick installs the filter on the same widget it passes as the panel.
        auto* panel = static_cast<QWidget*>(aWatched);
        if (aEvent->type() == QEvent::MouseButtonRelease && panel->isEnabled()) {
            const auto* mouse = static_cast<QMouseEvent*>(aEvent);
            // After a press the panel keeps receiving the mouse, so a release outside it arrives
            // here as well. The position is relative to the panel, and the test lets the user
            // cancel a click by dragging off it.
            if (mouse->button() == Qt::LeftButton && panel->rect().contains(mouse->position().toPoint())) {
                fClick();
                // The click is used up: neither the panel's own handler nor its parent sees this
                // release.
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> fClick;
};

} // namespace

// The order of the steps matters. SetGPSGlyph needs glyphGPS, SetCompassRotation needs imgCompass,
// and the fills, the ordering and ShowPanels at the end go through the panel pointers, so the
// widgets must exist by then.
TInstrumentStrip::TInstrumentStrip(QWidget* aOwner) : QWidget(aOwner) {
    setObjectName(QStringLiteral("layoutControls"));
    // Each panel has 2 px beside it and 4 px above and below: a line of 44 px panels is
    // cHeight high.
    fFlow = new TFlowLayout(this);
    fFlow->SetDirection(TFlowDirection::fdRightToLeft);
    fFlow->SetJustify(TFlowJustify::fjRight);
    fFlow->setContentsMargins(2, cPanelTop, 2, cPanelTop);
    fFlow->SetSpacings(4, 2 * cPanelTop);

    rectUpdate = NewPanel(QStringLiteral("rectUpdate"), 42, QStringLiteral("Update in uitvoering..."));
    rectUpdate->layout()->addWidget(new QLabel(QStringLiteral("Update"), rectUpdate));

    // Not made by NewPanel, so its name, size and colours are set here. ControlByInstrument
    // answers null for it, which means that ShowPanels leaves its visibility alone.
    rectAIS = new TAISRectangle(this);
    rectAIS->setObjectName(QStringLiteral("rectAIS"));
    rectAIS->setFixedSize(70, 44);
    // Sea green while the AIS targets show on the chart, white while they are hidden.
    rectAIS->SetGroupVisible_Color(QColor::fromRgba(cCentered));
    rectAIS->SetGroupInVisible_Color(QColor::fromRgba(cWhite));
    rectAIS->SetStrokeColor(QColor::fromRgba(cBorder));
    rectAISWarning = new QFrame(rectAIS);
    rectAISWarning->setObjectName(QStringLiteral("rectAISWarning"));
    // Placed by hand as a bar along the lower edge: 41 + 3 is the full height of 44, and 4 + 62
    // leaves 4 px free at the right of 70.
    rectAISWarning->setGeometry(4, 41, 62, 3);
    rectAISWarning->setStyleSheet(QStringLiteral("background-color: orange;"));
    SetHint(rectAISWarning, QStringLiteral("Alleen varende schepen worden getoond"));
    rectAISWarning->hide();

    rectShipCenter = NewPanel(QStringLiteral("rectShipCenter"), 42,
                              QStringLiteral("Houdt het schip gecentreerd op de kaart"));
    btnShipCenter = new QToolButton(rectShipCenter);
    btnShipCenter->setObjectName(QStringLiteral("btnShipCenter"));
    btnShipCenter->setIcon(CentreIcon());
    SetHint(btnShipCenter, QStringLiteral("Schip in het midden"));
    btnShipCenter->setAutoRaise(true);
    rectShipCenter->layout()->addWidget(btnShipCenter);

    rectMouseCoords =
        NewPanel(QStringLiteral("rectMouseCoords"), 140, QStringLiteral("Positie van de muis cursor"));
    auto* mouseColumn = new QVBoxLayout;
    lblMouseLatitude = NewValueLabel(rectMouseCoords, QStringLiteral("lblMouseLatitude"),
                                     QStringLiteral("00° 00.00' N"), TMask::DDMMmm);
    lblMouseLongitude = NewValueLabel(rectMouseCoords, QStringLiteral("lblMouseLongitude"),
                                      QStringLiteral("000° 00.00' E"), TMask::DDDMMmm);
    mouseColumn->addWidget(lblMouseLatitude);
    mouseColumn->addWidget(lblMouseLongitude);
    // The cast relies on NewPanel giving the panel a QHBoxLayout; QLayout itself has no addLayout.
    static_cast<QHBoxLayout*>(rectMouseCoords->layout())->addLayout(mouseColumn);

    rectGPS = NewPanel(QStringLiteral("rectGPS"), 140, QStringLiteral("Klik toont deze positie op de kaart"));
    circleGPS = new TFMXLEDIndicator(rectGPS);
    circleGPS->setObjectName(QStringLiteral("circleGPS"));
    // Stands outside the panel's layout, so showing or hiding it does not shift the coordinates.
    circleGPS->setGeometry(6, 6, 4, 4);
    circleGPS->SetFillColor(TPalette::LabelActive);
    circleGPS->hide();
    glyphGPS = new QLabel(rectGPS);
    glyphGPS->setObjectName(QStringLiteral("glyphGPS"));
    // With cPanelTop at 4 px, 52 - 8 is the panel's height of 44, so the glyph ends 4 px above the
    // lower edge whatever its size.
    glyphGPS->setGeometry(4, 52 - 2 * cPanelTop - cGPSGlyphSize - 4, cGPSGlyphSize, cGPSGlyphSize);
    // 4 has no case of its own in GPSGlyphColour and maps to the colour for an unknown state.
    SetGPSGlyph(4);
    auto* gpsColumn = new QVBoxLayout;
    lblGPSLatitude = NewValueLabel(rectGPS, QStringLiteral("lblGPSLatitude"), QStringLiteral("00° 00.00' N"),
                                   TMask::DDMMmm);
    lblGPSLongitude = NewValueLabel(rectGPS, QStringLiteral("lblGPSLongitude"),
                                    QStringLiteral("000° 00.00' E"), TMask::DDDMMmm);
    gpsColumn->addWidget(lblGPSLatitude);
    gpsColumn->addWidget(lblGPSLongitude);
    static_cast<QHBoxLayout*>(rectGPS->layout())->addLayout(gpsColumn);
    // The two labels were created after the glyph and would lie over it.
    glyphGPS->raise();
    // Replaces the centring done by NewValueLabel: latitude has two degree digits and longitude
    // three, and aligned right their minutes stand below each other.
    for (QLabel* l : {lblMouseLatitude, lblMouseLongitude, lblGPSLatitude, lblGPSLongitude})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    rectSoG = NewPanel(QStringLiteral("rectSoG"), 83, QStringLiteral("Snelheid over de grond"));
    lblSoG = NewValueLabel(rectSoG, QStringLiteral("lblSoG"), QStringLiteral("00.0"), TMask::CCc);
    circleSoG = NewCircle(rectSoG);
    AddValueColumn(rectSoG, QStringLiteral("SoG"), lblSoG, circleSoG);

    rectCtS = NewPanel(QStringLiteral("rectCtS"), 70, QStringLiteral("Te sturen koers"));
    lblCtS = NewValueLabel(rectCtS, QStringLiteral("lblCtS"), QStringLiteral("000.0 °"), TMask::DDDd);
    AddValueColumn(rectCtS, QStringLiteral("CtS"), lblCtS, nullptr);

    rectCoG = NewPanel(QStringLiteral("rectCoG"), 112, QStringLiteral("Koers over de grond"));
    rectMapUpMode = new QFrame(rectCoG);
    rectMapUpMode->setObjectName(QStringLiteral("rectMapUpMode"));
    rectMapUpMode->setFixedWidth(40);
    auto* compassLayout = new QVBoxLayout(rectMapUpMode);
    compassLayout->setContentsMargins(0, 0, 0, 0);
    imgCompass = new QLabel(rectMapUpMode);
    imgCompass->setObjectName(QStringLiteral("imgCompass"));
    imgCompass->setAlignment(Qt::AlignCenter);
    imgCompass->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    compassLayout->addWidget(imgCompass);
    aniCompass = new QVariantAnimation(imgCompass);
    aniCompass->setObjectName(QStringLiteral("aniCompass"));
    aniCompass->setDuration(cCompassAnimationMs);
    // The steps of the animation go through SetCompassRotation, so fCompassRotation keeps up with
    // what is drawn. With imgCompass as context the connection ends when the label goes.
    QObject::connect(aniCompass, &QVariantAnimation::valueChanged, imgCompass,
                     [this](const QVariant& aValue) { SetCompassRotation(aValue.toDouble()); });
    // Draws the first picture directly, because TurnCompassTo draws nothing when the angle asked
    // for is the present one.
    SetCompassRotation(0);
    rectCoG->layout()->addWidget(rectMapUpMode);
    lblCoG = NewValueLabel(rectCoG, QStringLiteral("lblCoG"), QStringLiteral("000.0 °"), TMask::DDDd);
    circleCoG = NewCircle(rectCoG);
    AddValueColumn(rectCoG, QStringLiteral("CoG"), lblCoG, circleCoG);

    rectInternet = NewPanel(
        QStringLiteral("rectInternet"), 42,
        QStringLiteral("Kaart werkt offline. Klik om de achtergrond weer van Internet te ontvangen."));
    rectInternet->layout()->addWidget(new QLabel(QStringLiteral("Offline"), rectInternet));

    // These two panels are not covered by SetValueFills and get their first colour here.
    SetFill(rectInternet, cWhite);
    SetFill(rectShipCenter, cWhite);
    SetValueFills();
    OrderInstruments();
    ShowPanels(DefaultInstruments);
}

// Sets the update panel and the five value panels to their basic colours. rectInternet and
// rectShipCenter are left out, so a later call does not touch the colour they have at that time.
void TInstrumentStrip::SetValueFills() {
    SetFill(rectUpdate, cSeaGreen);
    for (QFrame* panel : {rectMouseCoords, rectGPS, rectCtS, rectSoG, rectCoG})
        SetFill(panel, cWhite);
}

int TInstrumentStrip::HeightForWidth(int aWidth) const {
    return fFlow->heightForWidth(aWidth);
}

int TInstrumentStrip::LineCount(int aWidth) const {
    return fFlow->LineCount(aWidth);
}

// Makes a panel of fixed size with an empty horizontal layout for the caller to fill. It becomes a
// child of the strip but enters the flow only in OrderInstruments. The object name is required,
// since SetFill builds its style selector from it.
QFrame* TInstrumentStrip::NewPanel(const QString& aName, int aWidth, const QString& aHint) {
    auto* panel = new QFrame(this);
    panel->setObjectName(aName);
    panel->setFixedSize(aWidth, 44);
    SetHint(panel, aHint);
    panel->setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    return panel;
}

TFMXMaritimeLabel* TInstrumentStrip::NewValueLabel(QWidget* aOwner, const QString& aName,
                                                   const QString& aText, TMask aMask) {
    auto* label = new TFMXMaritimeLabel(aOwner);
    label->SetMask(aMask); // the mask before any setting is applied; the text stays as given
    label->setText(aText);
    label->setObjectName(aName);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 14pt; background: transparent; border: none;")
                             .arg(CssColor(TPalette::Accent)));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget* TInstrumentStrip::NewCircle(QWidget* aOwner) {
    auto* circle = new QWidget(aOwner);
    circle->setFixedSize(8, 8);
    circle->setAttribute(Qt::WA_StyledBackground, true);
    // A radius of 4 is half of the 8 px side, which makes the square a disc.
    circle->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 4px; border: none;")
                              .arg(CssColor(TPalette::Accent)));
    // Starts hidden; a hidden widget takes no room in the title row.
    circle->hide();
    return circle;
}

// Puts the value above a row with the title and, when aCircle is not null, the circle at the lower
// right. The title's stretch of 1 gives it the remaining width. Its object name is built from the
// text: "SoG" gives lblSoGTitle.
void TInstrumentStrip::AddValueColumn(QFrame* aPanel, const QString& aTitle, QLabel* aValue,
                                      QWidget* aCircle) {
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(aValue);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(aTitle, aPanel);
    title->setObjectName(QStringLiteral("lbl%1Title").arg(aTitle));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    titleRow->addWidget(title, 1);
    if (aCircle)
        titleRow->addWidget(aCircle, 0, Qt::AlignRight | Qt::AlignBottom);
    column->addLayout(titleRow);
    static_cast<QHBoxLayout*>(aPanel->layout())->addLayout(column);
}

// Colours the panel and records the colour. The selector by object name confines background and
// border to the panel itself; without it the labels inside would take them over as well. The panel
// must therefore have its name before the first call.
void TInstrumentStrip::SetFill(QFrame* aPanel, unsigned aColour) {
    aPanel->setProperty(cFillProperty, aColour);
    aPanel->setStyleSheet(
        QStringLiteral("#%1 { background-color: %2; border: 1px solid %3; border-radius: 4px; }")
            .arg(aPanel->objectName(), Css(aColour), Css(cBorder)));
}

// Answers 0 for a panel that SetFill has not coloured, as a missing property converts to 0.
unsigned TInstrumentStrip::Fill(const QFrame* aPanel) {
    return aPanel->property(cFillProperty).toUInt();
}

// Judges by the shown text alone, so it depends on the label showing exactly cNoValue when it has
// nothing to tell.
bool TInstrumentStrip::HasValue(const QLabel* aLabel) {
    return aLabel->text() != cNoValue;
}

// Adds a filter and does not replace an earlier one. Qt asks the filter installed last first, and
// that one uses up the click, so after a second call for the same panel the newer action is the
// one that runs.
void TInstrumentStrip::OnClick(QWidget* aPanel, std::function<void()> aClick) {
    aPanel->installEventFilter(new TClickFilter(aPanel, std::move(aClick)));
    aPanel->setCursor(Qt::PointingHandCursor);
}

// Records and draws the angle at once. It does not stop a running animation, whose next step would
// overwrite the angle set here.
void TInstrumentStrip::SetCompassRotation(double aAngle) {
    fCompassRotation = aAngle;
    imgCompass->setPixmap(CompassPicture(aAngle, imgCompass->devicePixelRatioF()));
}

// Gives the angle to turn to so that the needle takes the shorter way. From 350 to 10 the
// remainder of -340 is 20, so the result is 370: 20 degrees clockwise through north instead of 340
// back. Results may thus lie outside 0 to 360, which the drawing accepts. An angle that is not
// finite yields the current one, so no turn follows.
double TInstrumentStrip::ShortWayAngle(double aCurrent, double aAngle) {
    if (!std::isfinite(aAngle) || !std::isfinite(aCurrent))
        return aCurrent;
    // Whole turns off, at most half a turn either way.
    return aCurrent + std::remainder(aAngle - aCurrent, 360.0);
}

// Animates from the drawn angle to aAngle exactly as given. Passing 10 while the needle stands at
// 350 would swing it back through 340 degrees, so a caller who wants the short way passes the
// result of ShortWayAngle.
void TInstrumentStrip::TurnCompassTo(double aAngle) {
    if (aniCompass->state() == QAbstractAnimation::Running) {
        // A repeated request for the same angle must not restart the animation, or a steady stream
        // of equal values would keep stretching the turn.
        if (aniCompass->endValue().toDouble() == aAngle)
            return; // already on its way there
        // fCompassRotation now holds the angle of the last step, so the new turn starts there and
        // the needle does not jump.
        aniCompass->stop();
    }
    if (fCompassRotation == aAngle)
        return;
    aniCompass->setStartValue(fCompassRotation);
    aniCompass->setEndValue(aAngle);
    aniCompass->start();
}

// Maps an instrument to its panel. Callers must expect null: ShowPanels skips it, and
// OrderInstruments puts rectAIS in its place.
QFrame* TInstrumentStrip::ControlByInstrument(TInstrument aInstrument) const {
    switch (aInstrument) {
    case TInstrument::instrMouseCoords:
        return rectMouseCoords;
    case TInstrument::instrGPSCoords:
        return rectGPS;
    case TInstrument::instrCoG:
        return rectCoG;
    case TInstrument::instrSoG:
        return rectSoG;
    case TInstrument::instrCtS:
        return rectCtS;
    case TInstrument::instrInternet:
        return rectInternet;
    case TInstrument::instrUpdate:
        return rectUpdate;
    case TInstrument::instrShipCenter:
        return rectShipCenter;
    case TInstrument::instrAIS:
        return nullptr; // the AIS button is no plain panel; see rectAIS
    }
    // Reached for a number cast to TInstrument that matches none of the cases.
    return nullptr;
}

void TInstrumentStrip::OrderInstruments() {
    // Right to left, the first child stands rightmost: each panel in turn goes to the front, so
    // that the last of the order ends up at the right. Either way they read in the order.
    const bool fromRight = fFlow->Direction() == TFlowDirection::fdRightToLeft;
    // Take the order A, B, C. From the right, moving each to the front gives A, then B A, then C B
    // A, and with the first child rightmost this reads A B C. From the left, moving each to the
    // end gives A B C directly.
    for (TInstrument instrument : InstrumentsOrder) {
        QWidget* w = instrument == TInstrument::instrAIS ? static_cast<QWidget*>(rectAIS)
                                                         : ControlByInstrument(instrument);
        // The first call fills the flow; later calls find the widgets there and just move them, so
        // the method can be run again after a change of direction.
        if (fFlow->indexOf(w) < 0)
            fFlow->addWidget(w);
        fFlow->MoveWidget(w, fromRight ? 0 : fFlow->count() - 1);
    }
}

// Shows the panels in the set and hides the others. The loop takes instrUpdate as the highest
// number, so an instrument placed after it in the enumeration would not be reached.
void TInstrumentStrip::ShowPanels(TInstruments aInstruments) {
    for (int i = 0; i <= static_cast<int>(TInstrument::instrUpdate); ++i) {
        const auto instrument = static_cast<TInstrument>(i);
        if (QFrame* panel = ControlByInstrument(instrument))
            panel->setVisible(aInstruments.Contains(instrument));
    }
}

// Keeps the Dutch source next to the tooltip, because Translate has to start from it and not from
// a text that is translated already.
void TInstrumentStrip::SetHint(QWidget* aWidget, const QString& aDutch) {
    aWidget->setProperty(cDutchHint, aDutch);
    aWidget->setToolTip(InlineText(aDutch));
}

// Renews the tooltips from their Dutch source. findChildren looks at all depths, so widgets inside
// a panel, such as btnShipCenter, are included. Widgets without the property keep the tooltip they
// have.
void TInstrumentStrip::Translate() {
    for (QWidget* w : findChildren<QWidget*>())
        if (const QVariant dutch = w->property(cDutchHint); dutch.isValid())
            w->setToolTip(InlineText(dutch.toString()));
}

// Indexes other than 5 and 6 share one colour, so an unexpected index still gives a visible dot.
QColor TInstrumentStrip::GPSGlyphColour(int aImageIndex) {
    switch (aImageIndex) {
    case 5:
        return TPalette::WarningOrange;
    case 6:
        return TPalette::UpdatePanelFill;
    default:
        return TPalette::UnknownGlyph;
    }
}

void TInstrumentStrip::SetGPSGlyph(int aImageIndex) {
    // Compares the index, so repeated reports of the same state cost no painting.
    if (aImageIndex == fGPSGlyphIndex)
        return;
    fGPSGlyphIndex = aImageIndex;
    QPixmap dot(cGPSGlyphSize, cGPSGlyphSize);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(GPSGlyphColour(aImageIndex));
    painter.drawEllipse(QRectF(0, 0, cGPSGlyphSize, cGPSGlyphSize));
    // Finishes the painting before the label takes its copy of the pixmap; the painter itself
    // lives on until the method ends.
    painter.end();
    glyphGPS->setPixmap(dot);
}

// Clears the value labels of the instruments in the set. Members without a value label, such as
// instrInternet or instrShipCenter, have no effect. Visibility of the panels stays as it is, and
// the GPS indicator is hidden together with its coordinates.
void TInstrumentStrip::ClearInstruments(TInstruments aInstruments) {
    if (aInstruments.Contains(TInstrument::instrMouseCoords)) {
        lblMouseLatitude->Clear();
        lblMouseLongitude->Clear();
    }
    if (aInstruments.Contains(TInstrument::instrGPSCoords)) {
        lblGPSLatitude->Clear();
        lblGPSLongitude->Clear();
        circleGPS->hide();
    }
    if (aInstruments.Contains(TInstrument::instrCoG))
        lblCoG->Clear();
    if (aInstruments.Contains(TInstrument::instrSoG))
        lblSoG->Clear();
    if (aInstruments.Contains(TInstrument::instrCtS))
        lblCtS->Clear();
}

// Limits the strip to its panels, so that the gaps between them neither paint nor catch the mouse
// and clicks there reach what lies beneath. The mask is a snapshot: it has to be renewed after
// panels are shown, hidden or moved.
void TInstrumentStrip::UpdateMask() {
    // Carries out pending layout work first; otherwise the region would be taken from the old
    // positions.
    if (layout())
        layout()->activate();
    // Hidden children are not part of this region.
    const QRegion panels = childrenRegion();
    // An empty region would mean no mask at all: then the strip takes nothing but one pixel.
    setMask(panels.isEmpty() ? QRegion(0, 0, 1, 1) : panels);
}

// Picks the instruments for a map set: 1 gives the tracking set, any other number the default one.
// Whether the update panel shows is taken from aCurrent and not from the preset, so changing sets
// in the middle of an update neither hides that panel nor brings it up without cause.
TInstruments InstrumentsForMapSet(int aSet, TInstruments aCurrent) {
    TInstruments wanted = aSet == 1 ? TrackingInstruments : DefaultInstruments;
    if (aCurrent.Contains(TInstrument::instrUpdate))
        wanted.Include(TInstrument::instrUpdate);
    else
        wanted.Exclude(TInstrument::instrUpdate);
    return wanted;
}
