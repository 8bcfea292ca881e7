/*
 * Builds a two-page pane once and then fills it from one AIS target at a time. The constructor
 * creates the labels and buttons and ends with a call of Display without a target; later calls of
 * Display rewrite texts, hide rows whose value is not available and pick the page. Display passes
 * the badge to UpdateHiddenOnMap and the last-seen line to DisplayLifespan, which can also be
 * called on their own. No target pointer is kept between calls. Pin, show-on-map and link clicks
 * go out through the callbacks, while the copy button acts by itself.
 */
#include "uAISTargetCard.h"

#include "uAISIcons.h"
#include "uAISLifespan.h"
#include "uBlueBoardControl.h"
#include "uDM_Language.h"
#include "uFMX.ClipboardUtils.h"
#include "uFormat.h"
#include "uPalette.h"
#include "uSharedUtils.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Plain text matters because names and destinations come from the target: with QLabel's automatic
// format a text that looks like markup would be rendered instead of shown. The dash stands until
// Display fills in a value.
QLabel* NewValue(QWidget* aParent, const char* aName) {
    auto* label = new QLabel(QStringLiteral("-"), aParent);
    label->setObjectName(QString::fromLatin1(aName));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true); // a narrow card wraps a long position instead of cutting it off
    return label;
}

// A position as "lat  lng" with the blanks inside each coordinate unbreakable: a narrow card
// puts the longitude on a line of its own instead of breaking it after its degrees.
QString UnbrokenCoordinates(const QString& aPosition) {
    // A text such as "52 05.1 N  005 07.2 E" is cut at the double blank into "52 05.1 N" and "005
    // 07.2 E". The blanks inside become no-break spaces, so the double blank put back by the join
    // is the one place left to wrap. Without a double blank the whole text becomes unbreakable.
    QStringList halves = aPosition.split(QStringLiteral("  "));
    for (QString& half : halves)
        half.replace(u' ', QChar(0x00A0));
    return halves.join(QStringLiteral("  "));
}

QLabel* NewSection(QWidget* aParent, const QString& aDutch) {
    auto* label = new QLabel(InlineText(aDutch), aParent);
    label->setStyleSheet(
        QStringLiteral("font-weight: bold; color: %1; margin-top: 6px;").arg(CssColor(TPalette::TitleText)));
    return label;
}

// A caption with its value on one line; the row is hidden as a whole.
QWidget* NewRow(QWidget* aParent, const QString& aDutch, QLabel*& aValue, const char* aName) {
    // The label comes back through aValue and the row as the result. Callers keep the row in a
    // member where Display must hide it, and otherwise just the label.
    auto* row = new QWidget(aParent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 1, 0, 1);
    auto* caption = new QLabel(InlineText(aDutch), row);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::CaptionText)));
    caption->setFixedWidth(92);
    aValue = NewValue(row, aName);
    layout->addWidget(caption);
    layout->addWidget(aValue, 1);
    return row;
}

QToolButton* NewButton(QWidget* aParent, const QIcon& aIcon, const QString& aHint, const char* aName) {
    auto* button = new QToolButton(aParent);
    button->setObjectName(QString::fromLatin1(aName));
    button->setIcon(aIcon);
    button->setIconSize(QSize(16, 16));
    button->setToolTip(InlineText(aHint));
    button->setAutoRaise(true);
    return button;
}

struct TMoreInfoSite {
    const char* Name;
    const char* Address; // %s: the MMSI
};
// An entry's position is its tag minus one. A fourth entry would also need the range check in
// MoreInfoURL, the loop in the constructor and a label member, since each of those counts to three
// by itself.
constexpr TMoreInfoSite cMoreInfoSites[] = {
    {"MyShipTracking", "https://www.myshiptracking.com/vessels/%s"},
    {"VesselFinder", "https://www.vesselfinder.com/vessels/details/%s"},
    {"MarineTraffic", "https://www.marinetraffic.com/en/ais/details/ships/%s"},
};

} // namespace

QString TAISTargetCard::MoreInfoURL(int aTag, std::int32_t aMMSI) {
    // The check comes before the table is read, because tags 0 and 4 would index outside it. Tag 2
    // reads entry 1 and puts, say, 123456789 in place of its %s.
    if (aTag < 1 || aTag > 3)
        return {};
    return QString::fromLatin1(cMoreInfoSites[aTag - 1].Address)
        .replace(QStringLiteral("%s"), QString::number(aMMSI));
}

TAISTargetCard::TAISTargetCard(QWidget* aParent) : QWidget(aParent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    tcCard = new QStackedWidget(this);
    outer->addWidget(tcCard);
    tiCard_NoContent = new QWidget(tcCard);
    auto* none = new QVBoxLayout(tiCard_NoContent);
    auto* choose = new QLabel(InlineText(QStringLiteral("Kies een schip")), tiCard_NoContent);
    choose->setObjectName(QStringLiteral("lblChooseTarget"));
    choose->setAlignment(Qt::AlignCenter);
    choose->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::CaptionText)));
    none->addWidget(choose);
    tcCard->addWidget(tiCard_NoContent);

    tiCard = new QWidget(tcCard);
    tcCard->addWidget(tiCard);
    auto* card = new QVBoxLayout(tiCard);
    card->setContentsMargins(8, 4, 4, 4);
    // The name bar sits outside the scroll area, so the vessel name and its two buttons stay in
    // view when the values below are scrolled.
    auto* nameBar = new QHBoxLayout;
    lblVesselName = NewValue(tiCard, "lblVesselName");
    lblVesselName->setStyleSheet(
        QStringLiteral("font-size: 16px; font-weight: bold; color: %1;").arg(CssColor(TPalette::TitleText)));
    btnPin = NewButton(tiCard, AISPinIcon(), QStringLiteral("Volg dit schip op de kaart"), "btnPin");
    btnShowOnMap =
        NewButton(tiCard, AISShowOnMapIcon(), QStringLiteral("Toon schip op de kaart"), "btnShowOnMap");
    nameBar->addWidget(lblVesselName, 1);
    nameBar->addWidget(btnPin);
    nameBar->addWidget(btnShowOnMap);
    card->addLayout(nameBar);

    auto* scroll = new QScrollArea(tiCard);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    card->addWidget(scroll, 1);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    layoutMoreInfo = new QWidget(content);
    auto* more = new QVBoxLayout(layoutMoreInfo);
    more->setContentsMargins(0, 0, 0, 0);
    more->addWidget(NewSection(layoutMoreInfo, QStringLiteral("Meer informatie")));
    QLabel** links[] = {&lblMoreInfo_1, &lblMoreInfo_2, &lblMoreInfo_3};
    for (int tag = 1; tag <= 3; ++tag) {
        auto* link = new QLabel(layoutMoreInfo);
        link->setObjectName(QStringLiteral("lblMoreInfo_%1").arg(tag));
        link->setTextFormat(Qt::RichText);
        // The href holds just the tag, not a web address. The label does not open links itself, as
        // setOpenExternalLinks is not set, so a click arrives as linkActivated and the receiver of
        // OnMoreInfo decides what to do with the tag.
        link->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                          .arg(tag)
                          .arg(QString::fromLatin1(cMoreInfoSites[tag - 1].Name)));
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(link, &QLabel::linkActivated, this, [this, tag](const QString&) {
            if (OnMoreInfo)
                OnMoreInfo(tag);
        });
        more->addWidget(link);
        *links[tag - 1] = link;
    }
    body->addWidget(layoutMoreInfo);

    rectHiddenOnMap = new QLabel(InlineText(QStringLiteral("Niet getoond op de kaart")), content);
    rectHiddenOnMap->setObjectName(QStringLiteral("rectHiddenOnMap"));
    rectHiddenOnMap->setStyleSheet(
        QStringLiteral(
            "#rectHiddenOnMap { background: %1; color: white; border-radius: 4px; padding: 2px 6px; }")
            .arg(CssColor(TPalette::WarningOrange)));
    rectHiddenOnMap->setVisible(false);
    body->addWidget(rectHiddenOnMap, 0, Qt::AlignLeft);

    body->addWidget(NewSection(content, QStringLiteral("Identificatie")));
    auto* ident = new QHBoxLayout;
    auto* identRows = new QVBoxLayout;
    auto* mmsiRow = NewRow(content, QStringLiteral("MMSI"), lblMMSIValue, "lblMMSIValue");
    btnCopyMMSI = NewButton(mmsiRow, AISCopyIcon(), QStringLiteral("Kopieer naar klembord"), "btnCopyMMSI");
    // NewRow put the caption at position 0 and the value at 1, so 2 places the button after them.
    // The cast relies on NewRow giving its row a QHBoxLayout.
    static_cast<QHBoxLayout*>(mmsiRow->layout())->insertWidget(2, btnCopyMMSI);
    identRows->addWidget(mmsiRow);
    identRows->addWidget(NewRow(content, QStringLiteral("Call sign"), lblCallsignValue, "lblCallsignValue"));
    ident->addLayout(identRows, 1);
    BlueBoard = new TBlueBoardControl(content);
    BlueBoard->setObjectName(QStringLiteral("BlueBoard"));
    // The control sized itself in its constructor. Fixing that size keeps the layout from
    // stretching it, which would scale the board with the width.
    BlueBoard->setFixedSize(BlueBoard->size());
    BlueBoard->setToolTip(InlineText(QStringLiteral("Stuurboord-over-stuurboord")));
    // A new board counts as active while its light is steady, and SetBoardActive returns early
    // when the state does not change. Without this call a first target that shows the blue sign
    // would get a light that does not flash; a first target without the sign stops the flashing
    // again.
    BlueBoard->SetLightFlashing(true);
    BlueBoard->setVisible(false);
    ident->addWidget(BlueBoard);
    body->addLayout(ident);

    layoutTrip = new QWidget(content);
    layoutTrip->setObjectName(QStringLiteral("layoutTrip"));
    auto* trip = new QVBoxLayout(layoutTrip);
    trip->setContentsMargins(0, 0, 0, 0);
    trip->setSpacing(0);
    trip->addWidget(NewSection(layoutTrip, QStringLiteral("Reis")));
    trip->addWidget(layoutCourse =
                        NewRow(layoutTrip, QStringLiteral("Koers"), lblCourseValue, "lblCourseValue"));
    trip->addWidget(layoutSpeed =
                        NewRow(layoutTrip, QStringLiteral("Snelheid"), lblSpeedValue, "lblSpeedValue"));
    trip->addWidget(layoutPosition =
                        NewRow(layoutTrip, QStringLiteral("Positie"), lblPositionValue, "lblPositionValue"));
    trip->addWidget(
        NewRow(layoutTrip, QStringLiteral("Bestemming"), lblDestinationValue, "lblDestinationValue"));
    trip->addWidget(layoutHeading =
                        NewRow(layoutTrip, QStringLiteral("Heading"), lblHeadingValue, "lblHeadingValue"));
    trip->addWidget(layoutRoT =
                        NewRow(layoutTrip, QStringLiteral("Rate of turn"), lblRoTValue, "lblRoTValue"));
    body->addWidget(layoutTrip);

    body->addWidget(NewSection(content, QStringLiteral("AIS")));
    auto* seen = new QHBoxLayout;
    rectLifespan = new QFrame(content);
    rectLifespan->setObjectName(QStringLiteral("rectLifespan"));
    rectLifespan->setFixedSize(6, 18);
    seen->addWidget(rectLifespan);
    auto* seenCaption = new QLabel(InlineText(QStringLiteral("Laatst gezien")), content);
    seenCaption->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::CaptionText)));
    seenCaption->setFixedWidth(86);
    seen->addWidget(seenCaption);
    lblLastSeenValue = NewValue(content, "lblLastSeenValue");
    seen->addWidget(lblLastSeenValue, 1);
    body->addLayout(seen);
    body->addStretch();

    connect(btnPin, &QToolButton::clicked, this, [this] {
        if (OnPin)
            OnPin();
    });
    connect(btnShowOnMap, &QToolButton::clicked, this, [this] {
        if (OnShowOnMap)
            OnShowOnMap();
    });
    connect(btnCopyMMSI, &QToolButton::clicked, this, [this] { CopyToClipboard(lblMMSIValue->text()); });
    // This comes last because ClearValues writes to labels that must exist by then. It opens the
    // pane on its empty page.
    Display(nullptr, {}, false);
}

void TAISTargetCard::ClearValues() {
    const QString dash = QStringLiteral("-");
    for (QLabel* label : {lblVesselName, lblMMSIValue, lblCallsignValue, lblCourseValue, lblHeadingValue,
                          lblSpeedValue, lblRoTValue, lblDestinationValue, lblLastSeenValue})
        label->setText(dash);
    layoutMoreInfo->setVisible(false);
}

void TAISTargetCard::Display(const TAISTarget* aTarget, const TUnitsAndFormatsRec& aFormats,
                             bool aNonMovingHidden) {
    if (!aTarget) {
        ClearValues();
        tcCard->setCurrentWidget(tiCard_NoContent);
        return;
    }
    const TAISTarget& t = *aTarget;
    const TUnitsAndFormatsRec& f = aFormats;
    // A row whose flag is off is hidden, and its label keeps the old text unseen. Name, call sign
    // and destination are tested for an empty text instead and then show a dash.
    const TAvailable& a = t.Available();
    // The state is set first and the visibility read back from it, so this pane hides an inactive
    // board instead of showing it grey.
    BlueBoard->SetBoardActive(t.BlueSign());
    BlueBoard->setVisible(BlueBoard->BoardActive());
    const QString dash = QStringLiteral("-");
    lblVesselName->setText(t.VesselName().isEmpty() ? dash : t.VesselName());
    lblMMSIValue->setText(QString::number(t.MMSI()));
    lblCallsignValue->setText(t.Callsign().isEmpty() ? dash : t.Callsign());
    lblDestinationValue->setText(t.Destination().isEmpty() ? dash : t.Destination());
    layoutCourse->setVisible(a.fCoG);
    if (a.fCoG)
        lblCourseValue->setText(BearingToString(t.CoG(), f.FormatCourse, f.Language));
    layoutHeading->setVisible(a.fHeading);
    if (a.fHeading)
        lblHeadingValue->setText(BearingToString(t.Heading(), f.FormatCourse, f.Language));
    layoutSpeed->setVisible(a.fSoG);
    if (a.fSoG)
        lblSpeedValue->setText(SpeedToString(t.SoG(), f.FormatSpeed, f.UnitSpeed, f.Language));
    // With only one of the two coordinates there is no position to show, so the row needs both
    // flags.
    layoutPosition->setVisible(a.fLatitude && a.fLongitude);
    if (a.fLatitude && a.fLongitude)
        lblPositionValue->setText(UnbrokenCoordinates(
            PositionAsString(t.Latitude(), t.Longitude(), f.FormatLat, f.FormatLng, f.Language)));
    layoutRoT->setVisible(a.fRoT);
    if (a.fRoT) {
        // The values 9999 and -9999 mean a fast turn to starboard and to port. They are caught
        // before the last branch, which would print them as degrees per minute. Zero also gets
        // words; an ordinary rate such as 12.4 is shown without decimals.
        if (t.RoT() == 0)
            lblRoTValue->setText(InlineText(QStringLiteral("Rechtdoor varend")));
        else if (t.RoT() == 9999)
            lblRoTValue->setText(InlineText(QStringLiteral("Draait snel naar stuurboord")));
        else if (t.RoT() == -9999)
            lblRoTValue->setText(InlineText(QStringLiteral("Draait snel naar bakboord")));
        else
            lblRoTValue->setText(Format(InlineText(QStringLiteral("%3.0f °/minuut")), {t.RoT()}));
    }
    UpdateHiddenOnMap(aTarget, aNonMovingHidden);
    DisplayLifespan(aTarget, aFormats);
    layoutMoreInfo->setVisible(t.IsValidMMSI());
    tcCard->setCurrentWidget(tiCard);
}

void TAISTargetCard::UpdateHiddenOnMap(const TAISTarget* aTarget, bool aNonMovingHidden) {
    // The pointer is tested first, so null just hides the badge. A target needs a speed of exactly
    // 0: at 0.1 it does not get the badge, even with the setting on.
    rectHiddenOnMap->setVisible(aTarget && aNonMovingHidden && aTarget->SoG() == 0);
}

void TAISTargetCard::DisplayLifespan(const TAISTarget* aTarget, const TUnitsAndFormatsRec& aFormats) {
    if (!aTarget)
        return;
    lblLastSeenValue->setText(AISLastSeenText(aTarget->DateTimeUTC(), aFormats.Language));
    const TAISLifespanState state = AISLifespanState(aTarget->Lifespan());
    // HexArgb keeps the alpha of the colour, which the plain colour name would drop. The selector
    // holds the rule to the bar, so its tooltip does not take over the background.
    rectLifespan->setStyleSheet(QStringLiteral("#rectLifespan { background: %1; border-radius: 2px; }")
                                    .arg(state.BarColor.name(QColor::HexArgb)));
    rectLifespan->setToolTip(state.BarHint);
    lblLastSeenValue->setStyleSheet(QStringLiteral("color: %1;").arg(state.TextColor.name(QColor::HexArgb)));
}
