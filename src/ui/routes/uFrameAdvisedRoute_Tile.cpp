/*
 * Draws one route alternative as a clickable tile and keeps its title, summary line and state
 * circle in step with what its owner reports. Display resets the tile for an alternative, after
 * which SetPassabilityState and RefreshPointsOnRouteSummary bring it up to date as results arrive.
 * The tile starts no calculation itself and does not change its own selection on a click: it
 * raises OnSelect, and the owner answers with SetSelected. Changes of summary or selection end in
 * OnRefreshPointsOnRouteSummary, where the owner can replace the line.
 */
#include "uFrameAdvisedRoute_Tile.h"

#include "uAdvisedRoutesTexts.h"
#include "uDM_Language.h"
#include "uFormat.h"
#include "uPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr std::uint32_t cContentColor = 0xFFF2F3F7;
constexpr std::uint32_t cSelectedTitleColor = 0xFF424F78;
constexpr std::uint32_t cUnselectedTextColor = 0xFF7783AC;

QString L(const char* aDutch) {
    return InlineText(QString::fromUtf8(aDutch));
}

// Drops the alpha byte, giving the style sheet plain RGB: 0xFF424F78 becomes "#424f78".
QString ColorCss(std::uint32_t aArgb) {
    return QColor::fromRgba(aArgb).name(QColor::HexRgb);
}

// The small round state mark; a click on it is a click on the tile.
class TStateCircle : public QWidget {
public:
    explicit TStateCircle(QWidget* aParent) : QWidget(aParent) {
        setFixedSize(12, 12);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // A plain field, so whoever changes it has to call update() to have the circle repainted.
    std::uint32_t Color = TFrameAdvisedRoute_Tile::cPendingColor;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(Color));
        // One pixel is kept free on each side so that the smoothed edge is not cut off: the 12 by
        // 12 widget holds a circle of 10 by 10.
        p.drawEllipse(rect().adjusted(1, 1, -1, -1));
    }
};

} // namespace

TFrameAdvisedRoute_Tile::TFrameAdvisedRoute_Tile(QWidget* aParent) : QFrame(aParent) {
    setCursor(Qt::PointingHandCursor);
    auto* content = new QHBoxLayout(this);
    content->setContentsMargins(8, 6, 8, 6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblPointsOnRouteSummary = new QLabel(this);
    lblPointsOnRouteSummary->setObjectName(QStringLiteral("lblPointsOnRouteSummary"));
    // Length and travel time may take two lines in a narrow tile.
    lblPointsOnRouteSummary->setWordWrap(true);
    texts->addWidget(lblTitle);
    texts->addWidget(lblPointsOnRouteSummary);
    content->addLayout(texts, 1);
    circleState = new TStateCircle(this);
    content->addWidget(circleState, 0, Qt::AlignTop);
    // With the labels letting the mouse through, a press on the text arrives at the tile's own
    // mousePressEvent.
    for (QLabel* l : {lblTitle, lblPointsOnRouteSummary})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Gives the labels their first colours. No handler can be attached yet, so the refresh raised
    // in it reaches nobody.
    SetSelected(false);
}

void TFrameAdvisedRoute_Tile::SetRoute(TAdvisedRoute* aRoute) {
    fRoute = aRoute;
    RefreshPointsOnRouteSummary();
}

void TFrameAdvisedRoute_Tile::Display(int aRouteIndex, TAdvisedRoute* aRoute) {
    // The earlier verdict belonged to another summary, so the circle returns to pending; a known
    // passability has to be set after Display, not before it.
    fStateColor = cPendingColor;
    static_cast<TStateCircle*>(circleState)->Color = fStateColor;
    circleState->setToolTip(L("Passeerbaarheid wordt bepaald"));
    circleState->update();
    // Raises the refresh event while the title and selection are still the old ones;
    // SetSelected(false) below raises it again. A handler therefore runs twice for each Display
    // and must be able to bear that.
    SetRoute(aRoute);
    lblTitle->setText(Format(L("Route %s"), {AdvisedRouteLetter(aRouteIndex)}));
    SetSelected(false);
    if (aRoute && aRoute->IsFallback)
        setToolTip(L("Let op!") + QLatin1Char('\n') + L("Route niet bevaarbaar met dit schip."));
    else
        setToolTip(QString());
}

void TFrameAdvisedRoute_Tile::SetPassabilityState(TRoutePassabilityState aState) {
    // A state outside these three leaves colour and hint as they were.
    switch (aState) {
    case TRoutePassabilityState::rpsPassable:
        fStateColor = cPassableColor;
        circleState->setToolTip(L("Geen niet-passeerbare bruggen of sluizen gevonden"));
        break;
    case TRoutePassabilityState::rpsIncomplete:
        fStateColor = cIncompleteColor;
        circleState->setToolTip(L("De passeerbaarheid van deze route kon niet volledig worden beoordeeld"));
        break;
    case TRoutePassabilityState::rpsNotPassable:
        fStateColor = cNotPassableColor;
        circleState->setToolTip(L("Deze route bevat een of meer niet-passeerbare bruggen of sluizen"));
        break;
    }
    static_cast<TStateCircle*>(circleState)->Color = fStateColor;
    circleState->update();
}

void TFrameAdvisedRoute_Tile::RefreshPointsOnRouteSummary() {
    QString text;
    if (fRoute) {
        const TPointsOnRouteSummary& s = fRoute->PointsOnRouteSummary;
        switch (s.State) {
        case TPointsOnRouteSummaryState::porsPending:
            text = L("Aandachtspunten wachten...");
            break;
        case TPointsOnRouteSummaryState::porsCalculating:
            text = L("Aandachtspunten bepalen...");
            break;
        case TPointsOnRouteSummaryState::porsReady:
            // With points present the line is left empty for the refresh handler, which can fill
            // it through SetSummaryLine. Without an alternative it is empty as well.
            text = s.TotalCount > 0 ? QString() : L("Geen aandachtspunten");
            break;
        case TPointsOnRouteSummaryState::porsFailed:
            text = L("Aandachtspunten niet beschikbaar");
            break;
        }
    }
    lblPointsOnRouteSummary->setText(text);
    // Has to follow setText, which would otherwise overwrite the line the handler has just
    // written.
    RaiseRefresh();
}

void TFrameAdvisedRoute_Tile::SetSelected(bool aValue) {
    fSelected = aValue;
    lblTitle->setStyleSheet(
        QStringLiteral("color: %1;").arg(ColorCss(aValue ? cSelectedTitleColor : cUnselectedTextColor)));
    lblPointsOnRouteSummary->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(aValue ? CssColor(TPalette::NormalText) : ColorCss(cUnselectedTextColor)));
    update();
    // Raised even if the value did not change, so a handler must not call SetSelected on this tile
    // without a stop of its own, or the two would keep calling each other.
    RaiseRefresh();
}

// The colour shows only while the tile is selected; otherwise it is kept for later.
void TFrameAdvisedRoute_Tile::SetSelectedColor(std::uint32_t aValue) {
    fSelectedColor = aValue;
    update();
}

QString TFrameAdvisedRoute_Tile::Title() const {
    return lblTitle->text();
}

QString TFrameAdvisedRoute_Tile::SummaryLine() const {
    return lblPointsOnRouteSummary->text();
}

// Raises no event, which lets a refresh handler call it without starting another refresh. The text
// lasts until the next RefreshPointsOnRouteSummary.
void TFrameAdvisedRoute_Tile::SetSummaryLine(const QString& aText) {
    lblPointsOnRouteSummary->setText(aText);
}

// The tile reacts to the press itself, not to the release; other buttons go to the base class.
void TFrameAdvisedRoute_Tile::mousePressEvent(QMouseEvent* aEvent) {
    if (aEvent->button() == Qt::LeftButton) {
        rectMainClick();
        aEvent->accept();
        return;
    }
    QFrame::mousePressEvent(aEvent);
}

// A selected tile is filled with the selection colour and open at the bottom, so that it
// joins the details below; the others are closed all round.
void TFrameAdvisedRoute_Tile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The half pixel puts one-pixel lines on pixel centres: a tile of 200 by 60 gets its border
    // from 0.5 to 199.5 and from 0.5 to 59.5, inside the widget on all sides.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillRect(rect(), QColor::fromRgba(fSelected ? fSelectedColor : cContentColor));
    p.setPen(TPalette::TileBorder);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.drawLine(r.topRight(), r.bottomRight());
    if (!fSelected)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

// Passes on fRoute as it is, so a handler gets null when no alternative has been set.
void TFrameAdvisedRoute_Tile::rectMainClick() {
    if (OnSelect)
        OnSelect(this, fRoute);
}

void TFrameAdvisedRoute_Tile::RaiseRefresh() {
    if (OnRefreshPointsOnRouteSummary)
        OnRefreshPointsOnRouteSummary(this, fRoute);
}
