/*
 * Shows one AIS target in a floating card and lets the user step through a list of them.
 * SetTargets takes the list and picks fCurrTarget; a step moves it, then calls Display for the
 * values and UpdateNavigation for the counter and arrows. Registry reports refresh the card, and
 * DoBeforeTargetDelete must run before a target is freed, as the list and fCurrTarget hold bare
 * pointers. A card is attached to one marker or to a cluster, and a cluster card does not follow
 * updates of its targets.
 */
#include "uFrameFloat_AISDetails.h"

#include "uAISIcons.h"
#include "uAISLifespan.h"
#include "uBlueBoardControl.h"
#include "uDM_Language.h"
#include "uECCluster.h"
#include "uECShapes.h"
#include "uFMX.ClipboardUtils.h"
#include "uFormat.h"
#include "uPalette.h"
#include "uSharedUtils.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace {

QLabel* Caption(const QString& aDutch, QWidget* aParent) {
    auto* label = new QLabel(InlineText(aDutch), aParent);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::CaptionText)));
    return label;
}

QLabel* Value(QWidget* aParent, const char* aName) {
    auto* label = new QLabel(QStringLiteral("-"), aParent);
    label->setObjectName(QString::fromLatin1(aName));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QToolButton* SmallButton(QWidget* aParent, const QIcon& aIcon, const QString& aHint, const char* aName) {
    auto* button = new QToolButton(aParent);
    button->setObjectName(QString::fromLatin1(aName));
    button->setIcon(aIcon);
    button->setIconSize(QSize(14, 14));
    button->setToolTip(InlineText(aHint));
    button->setAutoRaise(true);
    button->setFixedSize(24, 24);
    return button;
}

} // namespace

TFrameFloat_AISDetails::TFrameFloat_AISDetails(QWidget* aOwner, const QString& aName,
                                               const QString& aIniFilename)
    : TFrameFloatCustom(aOwner, aName, aIniFilename) {
    CreateControls();
    lblTitle->setText(QStringLiteral("[vesselname]"));
    resize(400, 156);
}

TFrameFloat_AISDetails::~TFrameFloat_AISDetails() {
    // Unsubscribe may already have run from DoDeleteAllTargets, so it has to bear a second call.
    Unsubscribe();
}

void TFrameFloat_AISDetails::CreateControls() {
    // The title bar must already exist and have a QHBoxLayout for this cast. The inserts at 1, 2
    // and 3 further down put the new controls behind its first item.
    auto* title = static_cast<QHBoxLayout*>(rectTitle->layout());
    btnShowOnMap =
        SmallButton(rectTitle, AISShowOnMapIcon(), QStringLiteral("Toon schip op de kaart"), "btnShowOnMap");
    cbSelect = new QCheckBox(rectTitle);
    cbSelect->setObjectName(QStringLiteral("cbSelect"));
    cbSelect->setToolTip(InlineText(QStringLiteral("Selecteer deze target")));
    layoutNavigation = new QWidget(rectTitle);
    layoutNavigation->setObjectName(QStringLiteral("layoutNavigation"));
    auto* nav = new QHBoxLayout(layoutNavigation);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(0);
    btnPrevItem =
        SmallButton(layoutNavigation, AISPrevIcon(), QStringLiteral("Vorig bericht"), "btnPrevItem");
    lblNavigation = new QLabel(layoutNavigation);
    lblNavigation->setObjectName(QStringLiteral("lblNavigation"));
    lblNavigation->setAlignment(Qt::AlignCenter);
    lblNavigation->setMinimumWidth(40);
    btnNextItem =
        SmallButton(layoutNavigation, AISNextIcon(), QStringLiteral("Volgend bericht"), "btnNextItem");
    nav->addWidget(btnPrevItem);
    nav->addWidget(lblNavigation);
    nav->addWidget(btnNextItem);
    title->insertWidget(1, btnShowOnMap);
    title->insertWidget(2, cbSelect);
    title->insertWidget(3, layoutNavigation);
    layoutNavigation->setVisible(false);
    btnShowOnMap->setVisible(!fAttached);

    auto* body = new QHBoxLayout(tiFullSize);
    body->setContentsMargins(0, 0, 8, 4);
    body->setSpacing(8);
    rectLifespan = new QFrame(tiFullSize);
    rectLifespan->setObjectName(QStringLiteral("rectLifespan"));
    rectLifespan->setFixedWidth(6);
    SetLifespanBarColor(TPalette::OkGreen);
    body->addWidget(rectLifespan);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    lblCourseSpeedValue = Value(tiFullSize, "lblCourseSpeedValue");
    lblDateTime = Value(tiFullSize, "lblDateTime");
    lblMMSIValue = Value(tiFullSize, "lblMMSIValue");
    lblCallSignValue = Value(tiFullSize, "lblCallSignValue");
    lblPositionValue = Value(tiFullSize, "lblPositionValue");
    btnCopyMMSI =
        SmallButton(tiFullSize, AISCopyIcon(), QStringLiteral("Kopieer naar klembord"), "btnCopyMMSI");
    grid->addWidget(Caption(QStringLiteral("Koers / Snelheid"), tiFullSize), 0, 0);
    grid->addWidget(lblCourseSpeedValue, 0, 1, 1, 2);
    grid->addWidget(lblDateTime, 1, 0, 1, 3);
    grid->addWidget(Caption(QStringLiteral("MMSI"), tiFullSize), 2, 0);
    auto* mmsi = new QHBoxLayout;
    mmsi->setSpacing(2);
    mmsi->addWidget(lblMMSIValue);
    mmsi->addWidget(btnCopyMMSI);
    mmsi->addStretch();
    grid->addLayout(mmsi, 2, 1);
    grid->addWidget(Caption(QStringLiteral("Roepnaam"), tiFullSize), 3, 0);
    grid->addWidget(lblCallSignValue, 3, 1);
    grid->addWidget(Caption(QStringLiteral("Positie"), tiFullSize), 4, 0);
    grid->addWidget(lblPositionValue, 4, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    body->addLayout(grid, 1);

    BlueBoard = new TBlueBoardControl(tiFullSize);
    BlueBoard->setObjectName(QStringLiteral("BlueBoard"));
    BlueBoard->setFixedSize(BlueBoard->size());
    BlueBoard->setToolTip(InlineText(QStringLiteral("Stuurboord-over-stuurboord")));
    BlueBoard->SetBorderColor(0xFFFFFFFF);
    // Of the colours and radii set here, two differ from the control's own defaults: corner radius
    // 2 instead of 4 and light radius 3 instead of 5.
    BlueBoard->SetCornerRadius(2);
    BlueBoard->SetFillColor(0xFF003399);
    BlueBoard->SetInactiveFillColor(0xFF808080);
    BlueBoard->SetLightColor(0xFFFFFFFF);
    BlueBoard->SetLightRadius(3);
    BlueBoard->SetLightVisible(true);
    // The board starts as active, so SetBoardActive(true) for a first target with the blue sign
    // changes nothing and would leave the light steady. The flashing is started here for that
    // case.
    BlueBoard->SetLightFlashing(true);
    BlueBoard->setVisible(false);
    body->addWidget(BlueBoard, 0, Qt::AlignVCenter);

    connect(btnPrevItem, &QToolButton::clicked, this, [this] { GotoPrev(); });
    connect(btnNextItem, &QToolButton::clicked, this, [this] { GotoNext(); });
    connect(cbSelect, &QCheckBox::toggled, this, [this](bool aChecked) { cbSelectChange(aChecked); });
    connect(btnCopyMMSI, &QToolButton::clicked, this, [this] { CopyToClipboard(lblMMSIValue->text()); });
    connect(btnShowOnMap, &QToolButton::clicked, this, [this] {
        if (fCurrTarget && OnShowOnMap)
            OnShowOnMap(this, fCurrTarget);
    });
}

void TFrameFloat_AISDetails::SetDefaultDimensions() {
    TFrameFloatCustom::SetDefaultDimensions();
    fMinWidth = 400;
    fMinHeight = 156;
    fDefMaxHeight = 156;
    fDefMinHeight = 156;
    if (width() < fMinWidth)
        resize(static_cast<int>(fMinWidth), height());
}

void TFrameFloat_AISDetails::UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats) {
    TFrameFloatCustom::UpdateUnitsAndFormats(aUnitsAndFormats);
    // The redraw follows the inherited call because the values are formatted with Settings(). Once
    // the target has gone, the texts on the card stay as they were.
    if (fCurrTarget)
        Display();
}

void TFrameFloat_AISDetails::DoInfoClick() {
    if (OnShowAISDetails)
        OnShowAISDetails(this, fCurrTarget);
}

void TFrameFloat_AISDetails::InitializeMove() {
    TFrameFloatCustom::InitializeMove();
    // Starting to move the card detaches it: the show-on-map button appears and DoTargetUpdated no
    // longer asks for a new position. The reference to the marker is kept.
    SetAttached(false);
}

// Targets and attachment ----------------------------------------------------------------------

void TFrameFloat_AISDetails::SetTargets(const TAISTargetsList& aTargets) {
    fTargets = aTargets;
    if (fTargets.empty()) {
        fCurrTarget = nullptr;
        UpdateNavigation();
        return;
    }
    // A current target that is also in the new list stays current, whatever its new place;
    // otherwise the card starts at the first one. IndexOf compares addresses and does not read the
    // old target.
    if (IndexOf(fCurrTarget) >= 0)
        GotoCurrTarget();
    else {
        fCurrTarget = nullptr;
        GotoFirst();
    }
}

void TFrameFloat_AISDetails::SetAttached(bool aValue) {
    fAttached = aValue;
    btnShowOnMap->setVisible(!aValue);
}

void TFrameFloat_AISDetails::SetAttachedMarker(const std::shared_ptr<TECShape>& aMarker) {
    // Only a weak reference is stored, so the card does not keep a marker alive that the map
    // removes. fHasAttachedObject is a flag of its own and does not change when the marker goes by
    // itself.
    fAttachedShape = aMarker;
    fHasAttachedObject = aMarker != nullptr;
    fIsClusterCard = false;
}

void TFrameFloat_AISDetails::SetAttachedCluster(const TECCluster* aCluster) {
    fAttachedShape.reset();
    fHasAttachedObject = aCluster != nullptr;
    fIsClusterCard = aCluster != nullptr;
    if (!aCluster)
        return;
    // The first shape that is present stands in for the whole cluster, so that SetVisibility has a
    // group to ask. If there is none, the card still counts as attached but SetVisibility leaves
    // it alone.
    for (int i = 0; i < aCluster->Count(); ++i)
        if (TECShape* shape = aCluster->Shape(i)) {
            fAttachedShape = shape->WeakRef();
            break;
        }
}

TECShape* TFrameFloat_AISDetails::AttachedMarker() const {
    // A cluster card does hold a shape, but that is merely one member of the cluster, so it is not
    // given out as the card's marker.
    if (fIsClusterCard)
        return nullptr;
    return fAttachedShape.lock().get(); // the map's group keeps it alive
}

void TFrameFloat_AISDetails::SetVisibility() {
    const std::shared_ptr<TECShape> shape = fAttachedShape.lock();
    if (!shape)
        return;
    if (const TECShapes* group = shape->getGroup())
        setVisible(group->getVisible());
}

// Showing -------------------------------------------------------------------------------------

int TFrameFloat_AISDetails::IndexOf(const TAISTarget* aTarget) const {
    // The result -1 means "not in the list"; stepping and the counter treat it as having no
    // current target.
    if (!aTarget)
        return -1;
    const auto it = std::find(fTargets.begin(), fTargets.end(), aTarget);
    return it == fTargets.end() ? -1 : static_cast<int>(it - fTargets.begin());
}

bool TFrameFloat_AISDetails::IsCurrent(const TAISTarget* aTarget) const {
    // Targets are matched by MMSI here, while IndexOf goes by address.
    return fCurrTarget && aTarget && aTarget->MMSI() == fCurrTarget->MMSI();
}

void TFrameFloat_AISDetails::Display() {
    if (!fCurrTarget)
        return;
    lblMMSIValue->setText(QString::number(fCurrTarget->MMSI()));
    UpdateContent();
    // UpdateLifespan has to come after this call: both write lblDateTime, and the later one adds
    // the colour and, near the end, the note that the target will soon leave the map.
    UpdateDateTime();
    UpdateLifespan();
}

void TFrameFloat_AISDetails::UpdateContent() {
    if (!fCurrTarget || fIsUpdating)
        return;
    fIsUpdating = true;
    const TAISTarget& t = *fCurrTarget;
    const TUnitsAndFormatsRec& f = Settings();
    // setChecked emits toggled when the tick changes, and that runs cbSelectChange at once. It
    // writes the same value back to fCurrTarget, which must therefore already be the target being
    // shown. Should that lead to another UpdateContent, fIsUpdating ends the inner call at its
    // first test.
    cbSelect->setChecked(t.Selected());
    BlueBoard->SetBoardActive(t.BlueSign());
    BlueBoard->setVisible(BlueBoard->BoardActive());
    lblTitle->setText(t.DisplayName());
    lblCallSignValue->setText(t.Callsign());
    lblPositionValue->setText(
        PositionAsString(t.Latitude(), t.Longitude(), f.FormatLat, f.FormatLng, f.Language));
    // Course and speed each fall back to a dash of their own, so a target without a course still
    // shows its speed, as "- / speed (status)".
    const QString course =
        t.Available().fCoG ? BearingToString(t.CoG(), f.FormatCourse, f.Language) : QStringLiteral("-");
    const QString speed = t.Available().fSoG ? SpeedToString(t.SoG(), f.FormatSpeed, f.UnitSpeed, f.Language)
                                             : QStringLiteral("-");
    lblCourseSpeedValue->setText(
        Format(QStringLiteral("%s / %s (%s)"), {course, speed, ToString(t.NavStatus())}));
    fIsUpdating = false;
}

void TFrameFloat_AISDetails::UpdateDateTime() {
    if (!fCurrTarget)
        return;
    lblDateTime->setText(Format(InlineText(QStringLiteral("Laatst gezien %s")),
                                {AISLastSeenText(fCurrTarget->DateTimeUTC(), Settings().Language)}));
}

void TFrameFloat_AISDetails::SetLifespanBarColor(const QColor& aColor) {
    rectLifespan->setStyleSheet(QStringLiteral("#rectLifespan { background: %1; border-top-left-radius: 3px; "
                                               "border-bottom-left-radius: 3px; }")
                                    .arg(aColor.name(QColor::HexArgb)));
}

void TFrameFloat_AISDetails::UpdateLifespan() {
    if (!fCurrTarget)
        return;
    const TAISLifespanState state = AISLifespanState(fCurrTarget->Lifespan());
    SetLifespanBarColor(state.BarColor);
    rectLifespan->setToolTip(state.BarHint);
    const QString when = AISLastSeenText(fCurrTarget->DateTimeUTC(), Settings().Language);
    const QString line =
        state.Ending ? InlineText(QStringLiteral("Laatst gezien %s, binnenkort niet meer op de kaart"))
                     : InlineText(QStringLiteral("Laatst gezien %s"));
    lblDateTime->setText(Format(line, {when}));
    lblDateTime->setStyleSheet(QStringLiteral("color: %1;").arg(state.TextColor.name(QColor::HexArgb)));
}

void TFrameFloat_AISDetails::UpdateNavigation() {
    // Painting is held back so that the arrows and the counter change in one go.
    layoutNavigation->setUpdatesEnabled(false);
    const int count = static_cast<int>(fTargets.size());
    layoutNavigation->setVisible(count > 1);
    const int index = IndexOf(fCurrTarget);
    // With three targets, index 0 gives "1/3" with only the next arrow enabled, and index 2 gives
    // "3/3" with only the previous one. At -1 the text is "--/3" and both arrows work, as GotoNext
    // then goes to the first target and GotoPrev to the last.
    btnPrevItem->setEnabled(index != 0);
    btnNextItem->setEnabled(index < 0 || index != count - 1);
    lblNavigation->setText(index >= 0 ? Format(QStringLiteral("%d/%d"), {index + 1, count})
                                      : Format(QStringLiteral("--/%d"), {count}));
    layoutNavigation->setUpdatesEnabled(true);
}

void TFrameFloat_AISDetails::ClearDisplay() {
    const QString dash = QStringLiteral("-");
    lblTitle->setText(dash);
    lblMMSIValue->setText(dash);
    lblCallSignValue->setText(dash);
    lblPositionValue->setText(dash);
    lblCourseSpeedValue->setText(dash);
    lblDateTime->setText(dash);
}

// Stepping ------------------------------------------------------------------------------------

void TFrameFloat_AISDetails::GotoFirst() {
    if (fTargets.empty())
        return;
    if (fCurrTarget != fTargets.front())
        fCurrTarget = fTargets.front();
    Display();
    UpdateNavigation();
}

void TFrameFloat_AISDetails::GotoNext() {
    if (fTargets.empty())
        return;
    const int index = IndexOf(fCurrTarget);
    if (index >= 0 && index == static_cast<int>(fTargets.size()) - 1)
        return;
    Options().SetAutoClose(false);
    fCurrTarget = fTargets[static_cast<std::size_t>(index + 1)]; // the first without a current one
    Display();
    UpdateNavigation();
}

void TFrameFloat_AISDetails::GotoPrev() {
    if (fTargets.empty())
        return;
    const int index = IndexOf(fCurrTarget);
    if (index == 0)
        return;
    Options().SetAutoClose(false);
    // Without a current target (its target went) the step back starts at the end.
    fCurrTarget = index > 0 ? fTargets[static_cast<std::size_t>(index - 1)] : fTargets.back();
    Display();
    UpdateNavigation();
}

void TFrameFloat_AISDetails::GotoNone() {
    if (!fCurrTarget)
        return;
    fCurrTarget = nullptr;
    UpdateNavigation();
}

void TFrameFloat_AISDetails::GotoCurrTarget() {
    if (!fCurrTarget)
        return;
    Display();
    UpdateNavigation();
}

void TFrameFloat_AISDetails::cbSelectChange(bool aChecked) {
    if (!fCurrTarget)
        return;
    // This also runs when UpdateContent changes the tick, so showing a selected target after an
    // unselected one turns auto-close off as well.
    fCurrTarget->SetSelected(aChecked);
    Options().SetAutoClose(!aChecked);
}

// Registry reports ----------------------------------------------------------------------------

void TFrameFloat_AISDetails::DoTargetAdded(TObject*, TAISTarget*) {}

void TFrameFloat_AISDetails::DoTargetUpdated(TObject*, TAISTarget* aTarget) {
    // A cluster card keeps the values from the last time its target was displayed; a step, a new
    // list or new units bring them up to date.
    if (fIsClusterCard || !IsCurrent(aTarget))
        return;
    UpdateContent();
    UpdateDateTime();
    // InitializeMove clears fAttached, so a card the user has moved stays where it is while its
    // target sails on.
    if (OnReposition && fAttached)
        OnReposition(this, fCurrTarget);
}

void TFrameFloat_AISDetails::DoTargetLifespan(TObject*, TAISTarget* aTarget) {
    if (fIsClusterCard || !IsCurrent(aTarget))
        return;
    UpdateLifespan();
}

void TFrameFloat_AISDetails::DoBeforeTargetDelete(TObject*, TAISTarget* aTarget) {
    if (!aTarget)
        return;
    const bool current = IsCurrent(aTarget) || fCurrTarget == aTarget;
    // The target leaves the list first, so that UpdateNavigation counts what remains. On a cluster
    // card at "3/3", losing the first target gives "2/2", and losing the third gives "--/2".
    fTargets.erase(std::remove(fTargets.begin(), fTargets.end(), aTarget), fTargets.end());
    if (fIsClusterCard) {
        if (current) {
            fCurrTarget = nullptr; // the shown values stay
        }
        UpdateNavigation();
        return;
    }
    if (!current)
        return;
    // ClearDisplay comes first because it also writes the title and the date line, which get their
    // final texts below. Name and time are read from aTarget, which still exists during this call.
    ClearDisplay();
    lblTitle->setText(Format(InlineText(QStringLiteral("%s - Niet meer gezien")), {aTarget->DisplayName()}));
    lblDateTime->setText(Format(InlineText(QStringLiteral("Laatst gezien %s: niet meer op de kaart")),
                                {AISLastSeenText(aTarget->DateTimeUTC(), Settings().Language)}));
    lblDateTime->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(AISLifespanState(aTarget->Lifespan()).BarColor.name(QColor::HexArgb)));
    // The card stays open with its last message but lets go of marker and target, so
    // AttachedMarker gives null from here on and SetVisibility does nothing.
    fAttachedShape.reset();
    fHasAttachedObject = false;
    fCurrTarget = nullptr;
    UpdateNavigation();
}

void TFrameFloat_AISDetails::DoDeleteAllTargets() {
    // The pointers are dropped before Close, so that nothing which closing sets off can reach a
    // target through this card.
    fTargets.clear();
    fCurrTarget = nullptr;
    Unsubscribe();
    Close();
}
